// Signing a PDF from the studio: the stamp dialog's page view places the
// seal, and the signer's key, password and reason go beside it; the core's
// SignPdfFile does the signing, as the command line's sign does. And the
// signatures a document carries, as verify sees them, each marked good or bad.
#pragma once
#include <QDialog>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "stamp/PdfVerify.h"
#include "ui/studio/StudioStamp.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;

// The signatures of a document, one row each, the first column its mark.
class TSignatureList : public QTreeWidget {
    Q_OBJECT
public:
    enum class TVerdict { Good, Untrusted, Bad };
    // Good: intact, trusted, valid at signing and nothing changed since.
    // Untrusted: intact and unchanged, but the chain reaches no anchor or the
    // certificate was not valid then. Bad: broken, or modified after signing.
    static TVerdict VerdictOf(const TSignatureReport& report);
    static constexpr int VerdictRole = Qt::UserRole + 1;

    explicit TSignatureList(QWidget* parent = nullptr);
    void Show(const std::vector<TSignatureReport>& reports);
    TVerdict Verdict(int row) const;
};

// Verifies the file with the anchors given besides the system store.
std::vector<TSignatureReport> VerifyPdfFile(const QString& pdfFile, const QStringList& trustFiles);

class TSignDialog : public TStampDialog {
    Q_OBJECT
public:
    TSignDialog(QWidget* parent, const QString& pdfFile, const QImage& seal, QSizeF sealMm);

    // The seal's one-page PDF (the appearance) and the field name taken
    // when the user gives none.
    void SetSealPdf(std::vector<std::uint8_t> sealPdf, const QString& fieldFallback);
    // The signatures already in the document, verified with these anchors;
    // the list shows only when there are some.
    void ShowSignatures(const QStringList& trustFiles);

    // Loads the key and signs into OutputFile(); raises what the core raises.
    void Sign();
    // Signs, through the error guard; the dialog closes only when it signed.
    void accept() override;

    QRadioButton *UseP12, *UsePem;
    QLineEdit *P12File, *KeyFile, *CertFile, *Password, *Reason, *Location, *Field;
    QPushButton *P12Browse, *KeyBrowse, *CertBrowse;
    QGroupBox* SignaturesBox;
    TSignatureList* Signatures;

    std::function<QString(const QString& caption, const QString& filter)> AskFile;

private:
    void UpdateKeyKind();
    std::vector<std::uint8_t> sealPdf_;
    QString fieldFallback_;
};

// A document's signatures on their own, with a way to trust a CA certificate.
class TSignaturesDialog : public QDialog {
    Q_OBJECT
public:
    TSignaturesDialog(QWidget* parent, const QString& pdfFile, const QStringList& trustFiles);
    // Verifies again (after the anchors changed).
    void Refresh();
    const QStringList& TrustFiles() const { return trust_; }

    TSignatureList* Signatures;
    QPushButton* TrustButton;
    std::function<QString()> AskTrustFile;

private:
    QString file_;
    QStringList trust_;
};
