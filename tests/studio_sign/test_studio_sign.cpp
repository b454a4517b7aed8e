// Signing a PDF from the studio through the real dialog, judged by pdfsig
// over the test CA, and a document's signatures shown with their marks.
// The signers come from data/sign/make-pki.sh (the SignPki fixture under
// ctest; made here when the program runs alone).
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <filesystem>

#include "TestData.h"
#include "stamp/PdfTestUtil.h"
#include "studio/StudioFixture.h"
#include "ui/studio/StudioSign.h"

namespace {

// Made once a program; removed at exit when made here.
struct TPki {
    std::string dir;
    bool own = false;
    TPki() {
        if (std::filesystem::exists(std::string(SIGIL_SIGN_PKI) + "/nss/cert9.db")) {
            dir = SIGIL_SIGN_PKI;
            return;
        }
        dir = (std::filesystem::temp_directory_path() / ("sigil_studio_pki_" + std::to_string(::getpid()))).string();
        own = true;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::string log;
        if (RunTool("sh '" + TestDataDir() + "/sign/make-pki.sh' '" + dir + "'", &log) != 0)
            ADD_FAILURE() << "make-pki.sh failed:\n" << log;
    }
    ~TPki() {
        if (own) std::filesystem::remove_all(dir);
    }
};
std::string Pki() {
    static TPki pki;
    return pki.dir;
}
QString PkiFile(const char* name) { return QString::fromStdString(Pki() + "/" + name); }

std::string PdfSig(const QString& file) {
    std::string out;
    RunTool("pdfsig -nssdir 'sql:" + Pki() + "/nss' '" + file.toStdString() + "'", &out);
    return out;
}
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

QByteArray Read(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The signer as the dialog takes it: a .p12 (key), or a PEM key and certificate.
struct TSigner {
    bool pem;
    const char *key, *cert, *password;
};
const TSigner RsaP12{false, "rsa.p12", "", "secret"};

class StudioSignTest : public StudioTest {
protected:
    void SetUp() override {
        StudioTest::SetUp();
        ASSERT_FALSE(Pki().empty());
        w->NewDesign(StudioPreset("contract"));
        in = File("contract.pdf");
        WriteBytes(in.toStdString(), MakeTextPdf(2));
        w->AskOpenName = [this](const QString&, const QString&) { return open.isEmpty() ? in : open; };
    }

    // Fills the dialog as a user would and presses Sign; the dialog's result.
    int FillAndSign(TSignDialog& d, const TSigner& s, const QString& out) {
        const auto file = [](const char* name) { return *name ? PkiFile(name) : QString(); };
        (s.pem ? d.UsePem : d.UseP12)->click();
        (s.pem ? d.KeyFile : d.P12File)->setText(file(s.key));
        d.CertFile->setText(file(s.cert));
        d.Password->setFocus();
        QTest::keyClicks(d.Password, s.password);
        d.Reason->setText(QStringLiteral("同意"));
        d.Location->setText(QStringLiteral("Beijing"));
        d.Output->setText(out);
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return d.result();
    }

    // Signs in.pdf to out through the studio's command; the dialog's result.
    int SignThroughTheDialog(const QString& out, const TSigner& signer) {
        int result = -1;
        w->RunSignDialog = [&](TSignDialog& d) {
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            QTest::mouseClick(d.View, Qt::LeftButton, {}, d.View->FromMm(QPointF(140, 230)).toPoint());
            return result = FillAndSign(d, signer, out);
        };
        w->ActSign->trigger();
        return result;
    }

    QString in, open;
};

// Each kind of key signs; pdfsig, over the test CA, finds the signature
// valid and the signer named, and the seal is where it was clicked.
struct TGoodSigner {
    const char* name;
    TSigner signer;
    const char* cn;
};
void PrintTo(const TGoodSigner& r, std::ostream* os) { *os << r.name; }
class SignsWith : public StudioSignTest, public testing::WithParamInterface<TGoodSigner> {};

TEST_P(SignsWith, SealWhereClickedAndPdfsigAcceptsIt) {
    const TGoodSigner& row = GetParam();
    const QString out = File("signed.pdf");
    bool hidden = false, masked = false, listShown = true;
    QPointF at;
    w->RunSignDialog = [&](TSignDialog& d) {
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        listShown = d.SignaturesBox->isVisible();
        hidden = !d.Across->isVisible() && !d.InPlaceBox->isChecked();
        QTest::mouseClick(d.View, Qt::LeftButton, {}, d.View->FromMm(QPointF(140, 230)).toPoint());
        at = {d.X->value(), d.Y->value()};
        const int r = FillAndSign(d, row.signer, out);
        masked = d.Password->echoMode() == QLineEdit::Password && d.Password->displayText() != "secret";
        return r;
    };
    w->ActSign->trigger();
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_FALSE(listShown) << "an unsigned document has no signatures to list";
    EXPECT_TRUE(hidden) << "one seal at one point; the original is not replaced";
    EXPECT_TRUE(masked);
    EXPECT_NEAR(at.x(), 140, 1.5);
    EXPECT_NEAR(at.y(), 230, 1.5);

    const std::string report = PdfSig(out);
    EXPECT_TRUE(Has(report, "Signature is Valid")) << report;
    EXPECT_TRUE(Has(report, "Certificate is Trusted")) << report;
    EXPECT_TRUE(Has(report, "Total document signed")) << report;
    EXPECT_TRUE(Has(report, "ETSI.CAdES.detached")) << report;
    EXPECT_TRUE(Has(report, row.cn)) << report;

    // The seal is the signature's appearance, on the last page (where the
    // dialog opens), centred where it was clicked.
    constexpr int dpi = 50;
    const InkStats last = Ink(RenderPage(out.toStdString(), 2, dpi));
    const InkStats first = Ink(RenderPage(out.toStdString(), 1, dpi));
    ASSERT_GT(last.count, 200);
    EXPECT_EQ(first.count, 0);
    EXPECT_NEAR(PxToMm(last.cx, dpi), at.x(), 2);
    EXPECT_NEAR(PxToMm(last.cy, dpi), at.y(), 2);
    EXPECT_NEAR(PxToMm(last.x1 - last.x0 + 1, dpi), w->Seal().Layout.Width, 2);

    // The certificate and the words are remembered; the password nowhere.
    w->Settings().sync();
    QFile ini(File("studio.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray settings = ini.readAll();
    EXPECT_TRUE(settings.contains(row.signer.key));
    EXPECT_FALSE(settings.contains("secret"));
}

INSTANTIATE_TEST_SUITE_P(Keys, SignsWith,
                         testing::Values(TGoodSigner{"rsaP12", RsaP12, "Zhang Wei"},
                                         TGoodSigner{"ecPem", {true, "ec.key", "ec.crt", ""}, "Li Na"},
                                         TGoodSigner{"encryptedPem", {true, "rsa-encrypted.key", "rsa.crt", "secret"},
                                                     "Zhang Wei"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each refusal shows its message through the error guard, keeps the dialog
// open, and writes nothing.
struct TRefusal {
    const char* name;
    TSigner signer;
    const char* message;
};
void PrintTo(const TRefusal& r, std::ostream* os) { *os << r.name; }
class SignRefusals : public StudioSignTest, public testing::WithParamInterface<TRefusal> {};

TEST_P(SignRefusals, ShowTheErrorAndWriteNothing) {
    const TRefusal& r = GetParam();
    const QString out = File("signed.pdf");
    const QByteArray before = Read(in);
    ASSERT_FALSE(before.isEmpty());
    int result = -1;
    w->RunSignDialog = [&](TSignDialog& d) { return result = FillAndSign(d, r.signer, out); };
    w->ActSign->trigger();
    EXPECT_NE(result, int(QDialog::Accepted));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(r.message)) << errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(Read(in), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignRefusals,
    testing::Values(TRefusal{"wrongPassword", {false, "rsa.p12", "", "wrong"}, "wrong password"},
                    TRefusal{"wrongPemPassword", {true, "rsa-encrypted.key", "rsa.crt", "wrong"}, "wrong password"},
                    TRefusal{"expired", {false, "expired.p12", "", "secret"}, "expired on"},
                    TRefusal{"notYetValid", {false, "future.p12", "", "secret"}, "is not valid before"},
                    TRefusal{"notForSigning", {false, "encipher.p12", "", "secret"}, "does not allow signing"},
                    TRefusal{"keyNotTheCertificates", {true, "ec.key", "rsa.crt", ""}, "does not belong"},
                    TRefusal{"noCertificateChosen", {false, "", "", "secret"}, "certificate"}),
    [](const auto& info) { return std::string(info.param.name); });

// A signed document's signature is marked good once its CA is trusted, and
// bad after a byte of it changed; the signing dialog lists them for a second signer.
struct TMarkCase {
    const char* name;
    bool tampered;
    bool trustCa;
    TSignatureList::TVerdict verdict;
    const char* mark;
};

class SignatureMark : public StudioSignTest, public testing::WithParamInterface<TMarkCase> {};

// A file signed through the dialog, and a copy with one signed byte changed.
TEST_P(SignatureMark, ShowsWhetherTheSignatureHolds) {
    const TMarkCase& row = GetParam();
    const QString good = File("signed.pdf"), bad = File("tampered.pdf");
    ASSERT_EQ(SignThroughTheDialog(good, RsaP12), int(QDialog::Accepted));
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    // A byte of the header's comment line, inside the first signed range.
    QByteArray bytes = Read(good);
    ASSERT_EQ(bytes[9], '%');
    bytes[10] = char(bytes[10] ^ 0x01);
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const std::string oracle = PdfSig(bad);
    EXPECT_TRUE(Has(oracle, "Signature #1") && !Has(oracle, "Signature is Valid")) << oracle;

    const QString file = row.tampered ? bad : good;
    open = file;
    w->Settings().setValue("studio/trust", row.trustCa ? QStringList{PkiFile("ca.crt")} : QStringList{});
    int count = -1;
    TSignatureList::TVerdict verdict{};
    QString mark, integrity;
    w->RunSignaturesDialog = [&](TSignaturesDialog& d) {
        count = d.Signatures->topLevelItemCount();
        if (count > 0) {
            verdict = d.Signatures->Verdict(0);
            mark = d.Signatures->topLevelItem(0)->text(0);
            integrity = d.Signatures->topLevelItem(0)->text(5);
        }
        return int(QDialog::Accepted);
    };
    w->ActSignatures->trigger();
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    ASSERT_EQ(count, 1) << file.toStdString();
    EXPECT_EQ(verdict, row.verdict) << file.toStdString() << " " << row.trustCa;
    EXPECT_TRUE(mark.startsWith(QString::fromUtf8(row.mark))) << mark.toStdString();
    EXPECT_EQ(integrity, row.tampered ? "Broken" : "Intact");

    // The signing dialog shows the same, for whoever signs next, and
    // its page shows the seal signed before.
    bool shown = false;
    int redBefore = 0;
    TSignatureList::TVerdict inSign{};
    w->RunSignDialog = [&](TSignDialog& d) {
        shown = !d.SignaturesBox->isHidden();
        if (d.Signatures->topLevelItemCount() == 1) inSign = d.Signatures->Verdict(0);
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        d.X->setValue(40);
        d.Y->setValue(50);
        const QImage view = d.View->grab().toImage();
        const QPointF c = d.View->FromMm(QPointF(140, 230));
        const double r = d.View->FromMm(QPointF(10, 0)).x() - d.View->FromMm(QPointF(0, 0)).x();
        for (int y = int(c.y() - r); y <= int(c.y() + r); ++y)
            for (int x = int(c.x() - r); x <= int(c.x() + r); ++x)
                redBefore += IsInk(view.pixel(x * view.width() / d.View->width(), y * view.height() / d.View->height()));
        return int(QDialog::Rejected);
    };
    w->ActSign->trigger();
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_TRUE(shown);
    EXPECT_EQ(inSign, row.verdict);
    EXPECT_GT(redBefore, 20) << "the first signer's seal is on the page shown";
}

INSTANTIATE_TEST_SUITE_P(
    Marks, SignatureMark,
    testing::Values(TMarkCase{"SignedUntrusted", false, false, TSignatureList::TVerdict::Untrusted, "⚠"},
                    TMarkCase{"SignedTrusted", false, true, TSignatureList::TVerdict::Good, "✔"},
                    TMarkCase{"TamperedTrusted", true, true, TSignatureList::TVerdict::Bad, "✘"}),
    [](const auto& info) { return std::string(info.param.name); });

// Trusting the CA from the signatures dialog re-verifies, and is remembered.
TEST_F(StudioSignTest, TrustingTheCaTurnsTheMarkGood) {
    const QString good = File("signed.pdf");
    ASSERT_EQ(SignThroughTheDialog(good, RsaP12), int(QDialog::Accepted));
    open = good;
    std::vector<TSignatureList::TVerdict> seen;
    w->RunSignaturesDialog = [&](TSignaturesDialog& d) {
        seen.push_back(d.Signatures->Verdict(0));
        d.AskTrustFile = [] { return PkiFile("ca.crt"); };
        d.TrustButton->click();
        seen.push_back(d.Signatures->Verdict(0));
        return int(QDialog::Accepted);
    };
    w->ActSignatures->trigger();
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_EQ(seen, (std::vector{TSignatureList::TVerdict::Untrusted, TSignatureList::TVerdict::Good}));
    EXPECT_EQ(w->Settings().value("studio/trust").toStringList(), QStringList{PkiFile("ca.crt")});
}

// A document that needs a password to open is refused before the dialog,
// through the same guard, and nothing is written.
TEST_F(StudioSignTest, AnEncryptedDocumentIsRefusedBeforeTheDialog) {
    open = File("locked.pdf");
    ASSERT_EQ(RunTool("qpdf --encrypt user owner 256 -- '" + in.toStdString() + "' '" + open.toStdString() + "'"), 0);
    bool ran = false;
    w->RunSignDialog = [&](TSignDialog&) {
        ran = true;
        return int(QDialog::Accepted);
    };
    w->ActSign->trigger();
    EXPECT_FALSE(ran);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains("encrypted")) << errors[0].toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({"*signed*"}), QStringList{});
}

struct TDropCase {
    const char* name;
    bool signs;  // a signed document; else the unsigned one
};

class DroppedDocument : public StudioSignTest, public testing::WithParamInterface<TDropCase> {};

// A signed document dropped on the studio opens for signing: stamping it
// would break its signature.
TEST_P(DroppedDocument, SignedOpensForSigningOtherwiseForStamping) {
    QString file = in;
    if (GetParam().signs) {
        file = File("signed.pdf");
        ASSERT_EQ(SignThroughTheDialog(file, RsaP12), int(QDialog::Accepted));
    }
    bool signs = false, stamps = false;
    w->RunSignDialog = [&](TSignDialog&) {
        signs = true;
        return int(QDialog::Rejected);
    };
    w->RunStampDialog = [&](TStampDialog&) {
        stamps = true;
        return int(QDialog::Rejected);
    };
    w->OpenDropped(file);
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_EQ(signs, GetParam().signs) << file.toStdString();
    EXPECT_EQ(stamps, !GetParam().signs) << file.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Drops, DroppedDocument,
                         testing::Values(TDropCase{"Unsigned", false}, TDropCase{"Signed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
