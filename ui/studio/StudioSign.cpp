/*
 * Shows the signatures of a PDF and adds a signature to one. VerifyPdfFile reads the file and
 * checks each signature against the chosen trust files. TSignatureList turns each report into a
 * row with a verdict, and keeps that verdict in the row for later reading. TSignDialog builds on
 * the stamp dialog: it adds a group for the signer's key and the signature's words, and it signs
 * only when accepted. TSignaturesDialog lists the signatures of a file and can add CA certificates
 * to trust. The window's commands fill both dialogs from the saved settings and write the settings
 * back once they close.
 */
#include "ui/studio/StudioSign.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QSettings>
#include <QStatusBar>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "pdf/PdfDocument.h"
#include "stamp/PdfSign.h"
#include "stamp/SignKeys.h"
#include "ui/common/ErrorGuard.h"
#include "ui/studio/StudioEngine.h"
#include "ui/studio/StudioWindow.h"

// ---------------------------------------------------------------- the list

namespace {
enum TColumn { ColMark, ColField, ColSigner, ColTime, ColLevel, ColIntegrity, ColModified, ColCount };

// Zero is taken as no time at all and shows as an empty cell. Any other value is read as seconds
// since the epoch and shown in local time.
QString Time(std::time_t t) {
    if (t == 0) return {};
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Joins the strings one per line. An empty list gives an empty string.
QString Lines(const std::vector<std::string>& list) {
    QStringList out;
    for (const std::string& s : list) out << QString::fromStdString(s);
    return out.join(u'\n');
}
}  // namespace

// The checks run in order. Broken integrity, any change made after signing, or a time-stamp that
// fails to verify each make the verdict Bad. Only a signature that passes all of these is Good or
// Untrusted, as r.Ok() decides. A missing time-stamp does not count against a signature.
TSignatureList::TVerdict TSignatureList::VerdictOf(const TSignatureReport& r) {
    if (!r.Valid() || !r.modifications.empty()) return TVerdict::Bad;
    if (r.hasTimestamp && !r.timestampValid) return TVerdict::Bad;
    return r.Ok() ? TVerdict::Good : TVerdict::Untrusted;
}

TSignatureList::TSignatureList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setColumnCount(ColCount);
    setHeaderLabels({tr("Status"), tr("Field"), tr("Signer"), tr("Signed at"), tr("Level"), tr("Integrity"),
                     tr("Modified after signing")});
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setAccessibleName(tr("Signatures"));
}

void TSignatureList::Show(const std::vector<TSignatureReport>& reports) {
    // Every call rebuilds the list from nothing, one top-level row per report and in the order of
    // the reports.
    clear();
    for (const TSignatureReport& r : reports) {
        auto* item = new QTreeWidgetItem(this);
        const TVerdict v = VerdictOf(r);
        const bool intact = r.Valid();
        QString mark;
        QColor colour;
        switch (v) {
        case TVerdict::Good: mark = tr("✔ Valid"), colour = QColor(0x1a, 0x7f, 0x37); break;
        case TVerdict::Untrusted: mark = tr("⚠ Valid, signer not trusted"), colour = QColor(0xa8, 0x6a, 0x00); break;
        case TVerdict::Bad:
            // A Bad verdict on an intact signature can only come from changes after signing or a
            // failed time-stamp. Both of these show as "Modified after signing". Only broken
            // integrity shows as "Invalid".
            mark = intact ? tr("✘ Modified after signing") : tr("✘ Invalid");
            colour = QColor(0xc0, 0x10, 0x10);
            break;
        }
        item->setText(ColMark, mark);
        item->setForeground(ColMark, colour);
        // The verdict is stored in the row under VerdictRole, so Verdict() reads back the result
        // that was shown and never has to parse the text.
        item->setData(ColMark, VerdictRole, static_cast<int>(v));
        item->setText(ColField, QString::fromStdString(r.field));
        item->setText(ColSigner, QString::fromStdString(r.signer));
        // The verified time-stamp's time is the one to trust; /M is the signer's word.
        item->setText(ColTime, r.hasTimestamp && r.timestampValid ? tr("%1 (time-stamped)").arg(Time(r.timestampTime))
                                                                   : Time(r.signedAt));
        // When the report has no level, the signature's subFilter is shown in its place.
        item->setText(ColLevel, r.level.empty() ? QString::fromStdString(r.subFilter) : QString::fromStdString(r.level));
        item->setText(ColIntegrity, intact ? tr("Intact") : tr("Broken"));
        item->setForeground(ColIntegrity, intact ? QColor(0x1a, 0x7f, 0x37) : QColor(0xc0, 0x10, 0x10));
        // Only the first change is named in the cell. The tooltip lists all of them.
        item->setText(ColModified, r.modifications.empty()
                                       ? tr("No")
                                       : tr("Yes: %1").arg(QString::fromStdString(r.modifications.front())));
        if (!r.modifications.empty()) item->setForeground(ColModified, QColor(0xc0, 0x10, 0x10));

        QStringList detail;
        detail << tr("Algorithm: %1").arg(QString::fromStdString(r.algorithm));
        if (!r.reason.empty()) detail << tr("Reason: %1").arg(QString::fromStdString(r.reason));
        if (!r.location.empty()) detail << tr("Location: %1").arg(QString::fromStdString(r.location));
        detail << (r.chainTrusted ? tr("The signer's chain is trusted.")
                                  : tr("The signer's chain is not trusted: %1").arg(QString::fromStdString(r.chainProblem)));
        if (!r.certValidAtSigning) detail << tr("The certificate was not valid at signing time.");
        if (!r.problems.empty()) detail << Lines(r.problems);
        if (!r.modifications.empty()) detail << Lines(r.modifications);
        if (!r.allowedChanges.empty()) detail << tr("Allowed since: %1").arg(Lines(r.allowedChanges));
        // Each column gets the same tooltip, so pointing anywhere on the row shows the full
        // details.
        for (int c = 0; c < ColCount; ++c) item->setToolTip(c, detail.join(u'\n'));
    }
}

// The row must be an existing top-level row. The value is read from the data that Show() stored.
TSignatureList::TVerdict TSignatureList::Verdict(int row) const {
    return static_cast<TVerdict>(topLevelItem(row)->data(ColMark, VerdictRole).toInt());
}

// Reads the whole file, then verifies it. The file name is passed on as well.
std::vector<TSignatureReport> VerifyPdfFile(const QString& pdfFile, const QStringList& trustFiles) {
    TVerifyOptions options;
    for (const QString& f : trustFiles) options.trustFiles.push_back(f.toStdString());
    const std::string name = pdfFile.toStdString();
    return VerifyPdf(ReadPdfFile(name), name, options);
}

// ---------------------------------------------------------------- signing

TSignDialog::TSignDialog(QWidget* parent, const QString& pdfFile, const QImage& seal, QSizeF sealMm)
    : TStampDialog(parent, pdfFile, seal, sealMm, TSigning{}) {
    auto* signer = new QGroupBox(tr("Signer"), this);
    auto* f = new QFormLayout(signer);
    UseP12 = new QRadioButton(tr("PKCS#12 file (.p12, .pfx)"), this);
    UsePem = new QRadioButton(tr("PEM key and certificate"), this);
    UseP12->setChecked(true);
    // Adds a labelled row with a line edit and a Browse button. The new widgets are returned
    // through the pointer references, and the label is tied to the edit as its buddy.
    const auto fileRow = [this, f](const QString& label, QLineEdit*& edit, QPushButton*& browse) {
        edit = new QLineEdit(this);
        edit->setAccessibleName(label);
        browse = new QPushButton(tr("Browse…"), this);
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(browse);
        auto* l = new QLabel(label, this);
        l->setBuddy(edit);
        f->addRow(l, row);
    };
    f->addRow(UseP12);
    fileRow(tr("Certificate"), P12File, P12Browse);
    f->addRow(UsePem);
    fileRow(tr("Key"), KeyFile, KeyBrowse);
    fileRow(tr("Certificate (PEM)"), CertFile, CertBrowse);
    const auto textRow = [this, f](const QString& label, QLineEdit*& edit) {
        edit = new QLineEdit(this);
        edit->setAccessibleName(label);
        auto* l = new QLabel(label, this);
        l->setBuddy(edit);
        f->addRow(l, edit);
    };
    textRow(tr("Password"), Password);
    // Never shown, and never offered to input methods or the clipboard.
    Password->setEchoMode(QLineEdit::Password);
    Password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    textRow(tr("Reason"), Reason);
    textRow(tr("Location"), Location);
    textRow(tr("Field name"), Field);
    Field->setPlaceholderText(tr("the seal's name"));
    // The signer group goes in just above the output section of the side panel.
    Side()->insertWidget(SideIndexOfOutput(), signer);

    SignaturesBox = new QGroupBox(tr("Signatures in this document"), this);
    auto* sv = new QVBoxLayout(SignaturesBox);
    Signatures = new TSignatureList(this);
    Signatures->setMaximumHeight(120);
    sv->addWidget(Signatures);
    // The box starts hidden. ShowSignatures reveals it only when the input already carries
    // signatures.
    SignaturesBox->setVisible(false);
    Side()->insertWidget(SideIndexOfOutput(), SignaturesBox);

    // When AskFile is unset, or the user cancels, the edit is left unchanged.
    const auto browse = [this](QLineEdit* edit, const QString& caption, const QString& filter) {
        if (!AskFile) return;
        const QString file = AskFile(caption, filter);
        if (!file.isEmpty()) edit->setText(file);
    };
    connect(P12Browse, &QPushButton::clicked, this, [this, browse] {
        browse(P12File, tr("The signer's PKCS#12 file"), tr("PKCS#12 files (*.p12 *.pfx)"));
    });
    connect(KeyBrowse, &QPushButton::clicked, this,
            [this, browse] { browse(KeyFile, tr("The signer's key"), tr("PEM keys (*.pem *.key)")); });
    connect(CertBrowse, &QPushButton::clicked, this, [this, browse] {
        browse(CertFile, tr("The signer's certificate"), tr("PEM certificates (*.pem *.crt *.cer)"));
    });
    // Each toggle of either radio button re-runs UpdateKeyKind, so only the fields for the chosen
    // kind of key can be edited.
    for (QRadioButton* r : {UseP12, UsePem}) connect(r, &QRadioButton::toggled, this, [this] { UpdateKeyKind(); });
    UpdateKeyKind();
}

void TSignDialog::UpdateKeyKind() {
    const bool pem = UsePem->isChecked();
    // A PKCS#12 key needs only its file. A PEM key needs both a key file and a certificate file.
    // The unused set of fields is greyed out.
    for (QWidget* w : {static_cast<QWidget*>(P12File), static_cast<QWidget*>(P12Browse)}) w->setEnabled(!pem);
    for (QWidget* w : {static_cast<QWidget*>(KeyFile), static_cast<QWidget*>(KeyBrowse),
                       static_cast<QWidget*>(CertFile), static_cast<QWidget*>(CertBrowse)})
        w->setEnabled(pem);
}

// Keeps the seal's PDF bytes and the field name to use when the user leaves the field name empty.
// Sign() later uses both.
void TSignDialog::SetSealPdf(std::vector<std::uint8_t> sealPdf, const QString& fieldFallback) {
    sealPdf_ = std::move(sealPdf);
    fieldFallback_ = fieldFallback;
}

void TSignDialog::ShowSignatures(const QStringList& trustFiles) {
    // Verifies the input file against the given trust files. An input without signatures hides the
    // box.
    const auto reports = VerifyPdfFile(InputFile(), trustFiles);
    Signatures->Show(reports);
    SignaturesBox->setVisible(!reports.empty());
}

void TSignDialog::Sign() {
    // A blank path throws a CannotOpen error that carries the hint for the user. Otherwise the
    // path is returned with its surrounding spaces trimmed.
    const auto need = [](const QLineEdit* edit, const QString& what) {
        const std::string file = edit->text().trimmed().toStdString();
        if (file.empty()) throw ESignError(TErrorKind::CannotOpen, what.toStdString());
        return file;
    };
    // Read once, when the key turns out to be encrypted; kept nowhere else.
    const std::string password = Password->text().toStdString();
    const TPasswordSource source = [password] { return password; };
    // The key is loaded before the output file is checked. A missing or unreadable key is
    // therefore reported first.
    const TSigningKey key =
        UsePem->isChecked()
            ? LoadPemKey(need(KeyFile, tr("Choose the signer's key file")),
                         need(CertFile, tr("Choose the signer's certificate file")), {}, source)
            : LoadPkcs12(need(P12File, tr("Choose the signer's certificate: a .p12 or .pfx file")), source);
    // Missing output is reported as an error creating the file, with a hint about what to choose.
    if (OutputFile().isEmpty()) throw EFCreateError(tr("Choose the file to write the signed document to").toStdString());

    TSignJob job;
    // The placement comes from the stamp dialog's page, position and rotation controls.
    job.place = {Page->value(), X->value(), Y->value(), Rotate->value()};
    job.field = Field->text().trimmed().toStdString();
    job.fieldFallback = fieldFallback_.toStdString();
    job.reason = Reason->text().trimmed().toStdString();
    job.location = Location->text().trimmed().toStdString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor whether SignPdfFile returns or throws.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    SignPdfFile(InputFile().toStdString(), OutputFile().toStdString(), sealPdf_, key, job, InPlace());
}

void TSignDialog::accept() {
    bool done = false;
    // The dialog closes only when Sign() has run to the end. If it throws, done stays false and
    // the dialog stays open with the user's entries intact.
    Guarded(this, [&] {
        Sign();
        done = true;
    });
    if (done) QDialog::accept();
}

// ---------------------------------------------------------------- on its own

TSignaturesDialog::TSignaturesDialog(QWidget* parent, const QString& pdfFile, const QStringList& trustFiles)
    : QDialog(parent), file_(pdfFile), trust_(trustFiles) {
    setWindowTitle(tr("Signatures — %1").arg(QFileInfo(pdfFile).fileName()));
    auto* v = new QVBoxLayout(this);
    Signatures = new TSignatureList(this);
    v->addWidget(Signatures, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    TrustButton = buttons->addButton(tr("Trust a CA Certificate…"), QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(TrustButton, &QPushButton::clicked, this, [this] {
        const QString f = AskTrustFile ? AskTrustFile() : QString();
        // A cancelled choice, or a file that is already trusted, changes nothing.
        if (f.isEmpty() || trust_.contains(f)) return;
        trust_ << f;
        bool ok = false;
        // The list is verified again with the new anchor. If that fails, Guarded handles the error
        // and ok stays false.
        Guarded(this, [&] {
            Refresh();
            ok = true;
        });
        // An anchor that cannot be read is not kept.
        if (!ok) trust_.removeAll(f);
    });
    v->addWidget(buttons);
    resize(820, 260);
    // When the file has no signatures, Refresh throws, so the constructor throws too.
    Refresh();
}

void TSignaturesDialog::Refresh() {
    const auto reports = VerifyPdfFile(file_, trust_);
    // A file without signatures is treated as an error rather than shown as an empty list.
    if (reports.empty())
        throw Exception(tr("%1 carries no signatures").arg(QFileInfo(file_).fileName()).toStdString());
    Signatures->Show(reports);
}

// ---------------------------------------------------------------- the window's commands

void TStudioWindow::OnSign() {
    const QString in = AskOpenName(tr("Sign a PDF"), tr("PDF documents (*.pdf)"));
    if (!in.isEmpty()) SignFile(in);
}

void TStudioWindow::SignFile(const QString& in) {
    // The dialog is given the rendered seal image and the seal's canvas size in millimetres. A
    // file that could not be loaded is raised as an open error before the dialog is shown.
    TSignDialog dialog(this, in, RenderSealImage(Seal(), 12), Seal().CanvasMm);
    if (!dialog.Loaded()) throw EFOpenError(dialog.Error().toStdString());
    const TSealDesign& d = Seal().Design;
    // The fallback field name is the name seal's text when the name has text. Otherwise it is the
    // title text.
    dialog.SetSealPdf(SealPdfBytes(Seal()),
                      QString::fromStdString(!d.Name.Text.empty() ? NameSealText(d.Name) : d.Title.Text));
    // The files and words of last time; the password is never kept.
    QSettings& s = *settings_;
    dialog.UsePem->setChecked(s.value("studio/sign/pem", false).toBool());
    dialog.P12File->setText(s.value("studio/sign/p12").toString());
    dialog.KeyFile->setText(s.value("studio/sign/key").toString());
    dialog.CertFile->setText(s.value("studio/sign/cert").toString());
    dialog.Reason->setText(s.value("studio/sign/reason").toString());
    dialog.Location->setText(s.value("studio/sign/location").toString());
    // Existing signatures are checked against the saved trust list, so the user sees them before
    // signing.
    dialog.ShowSignatures(s.value("studio/trust").toStringList());
    dialog.Browse = [this](const QString& current) {
        return AskSaveName(tr("Signed PDF"), tr("PDF documents (*.pdf)"), current);
    };
    dialog.AskFile = [this](const QString& caption, const QString& filter) { return AskOpenName(caption, filter); };
    // When RunSignDialog is set it runs the dialog in place of exec(). Any result other than
    // Accepted leaves the settings untouched.
    if (RunSignDialog ? RunSignDialog(dialog) != QDialog::Accepted : dialog.exec() != QDialog::Accepted) return;
    // The paths and words are saved only after a successful signing, trimmed the same way Sign()
    // read them. The password is not saved.
    s.setValue("studio/sign/pem", dialog.UsePem->isChecked());
    s.setValue("studio/sign/p12", dialog.P12File->text().trimmed());
    s.setValue("studio/sign/key", dialog.KeyFile->text().trimmed());
    s.setValue("studio/sign/cert", dialog.CertFile->text().trimmed());
    s.setValue("studio/sign/reason", dialog.Reason->text().trimmed());
    s.setValue("studio/sign/location", dialog.Location->text().trimmed());
    statusBar()->showMessage(tr("Signed %1").arg(QDir::toNativeSeparators(dialog.OutputFile())), 5000);
}

void TStudioWindow::OnSignatures() {
    const QString in = AskOpenName(tr("Signatures of a PDF"), tr("PDF documents (*.pdf)"));
    if (in.isEmpty()) return;
    // Each run starts from the saved trust list.
    TSignaturesDialog dialog(this, in, settings_->value("studio/trust").toStringList());
    dialog.AskTrustFile = [this] { return AskOpenName(tr("A CA certificate to trust"), tr("PEM certificates (*.pem *.crt *.cer)")); };
    if (RunSignaturesDialog) RunSignaturesDialog(dialog);
    else dialog.exec();
    // The list is written back however the dialog was closed. Anchors added in the dialog, and
    // kept because they verified, are therefore remembered.
    settings_->setValue("studio/trust", dialog.TrustFiles());
}
