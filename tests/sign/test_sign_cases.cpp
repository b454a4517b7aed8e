// What sign refuses, each with its message, exit status 1, no output and
// the input untouched; the time-stamp (B-T) and its refusals; the seal as
// the signature's appearance against the stamp of the same seal;
// certification; and stamp refusing a signed file.
#include <gtest/gtest.h>

#include "sign/SignFixture.h"

namespace {

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

enum class TDoc { Plain, Encrypted, Damaged };

struct TRefusal {
    const char* name;
    TDoc doc;
    const char* signer;  // PKI/ for the test PKI's folder
    const char* extra;
    const char* message;
};
void PrintTo(const TRefusal& r, std::ostream* os) { *os << r.name; }

class SignRefuses : public SignTest, public testing::WithParamInterface<TRefusal> {};

TEST_P(SignRefuses, WithItsMessageAndNothingWritten) {
    const TRefusal& c = GetParam();
    Bytes doc = XrefTablePdf();
    if (c.doc == TDoc::Encrypted) {
        WriteBytes(Path("plain.pdf"), doc);
        std::string log;
        ASSERT_EQ(RunTool("qpdf --encrypt '' owner 256 -- " + Q(Path("plain.pdf")) + " " + Q(Path("doc.pdf")), &log), 0)
            << log;
        doc = ReadBytes(Path("doc.pdf"));
    } else if (c.doc == TDoc::Damaged) {
        doc.resize(doc.size() * 2 / 3);
    }
    WriteBytes(Path("doc.pdf"), doc);
    std::string signer = c.signer;
    for (std::string::size_type at; (at = signer.find("PKI/")) != std::string::npos;) signer.replace(at, 4, pki_ + "/");
    EXPECT_EQ(Sign(Path("doc.pdf"), Path("out.pdf"), signer, std::string("--at 150,240 ") + c.extra), 1) << err_;
    EXPECT_TRUE(Has(err_, c.message)) << err_;
    EXPECT_FALSE(std::filesystem::exists(Path("out.pdf")));
    EXPECT_EQ(ReadBytes(Path("doc.pdf")), doc);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignRefuses,
    testing::Values(
        TRefusal{"wrongPassword", TDoc::Plain, "--p12 PKI/rsa.p12 --pass-file PKI/wrong-pass.txt", "",
                 "wrong password for"},
        TRefusal{"wrongPemPassword", TDoc::Plain,
                 "--key PKI/rsa-encrypted.key --cert PKI/rsa.crt --pass-file PKI/wrong-pass.txt", "",
                 "wrong password for"},
        TRefusal{"keyNotTheCertificates", TDoc::Plain, "--key PKI/ec.key --cert PKI/rsa.crt", "",
                 "the private key does not belong to the certificate of Zhang Wei, Example Trading Co"},
        TRefusal{"expired", TDoc::Plain, "--p12 PKI/expired.p12 --pass-file PKI/pass.txt", "",
                 "the certificate of Old Signer expired on 2021-01-01"},
        TRefusal{"notYetValid", TDoc::Plain, "--p12 PKI/future.p12 --pass-file PKI/pass.txt", "",
                 "the certificate of Future Signer is not valid before 2099-01-01"},
        TRefusal{"keyUsage", TDoc::Plain, "--p12 PKI/encipher.p12 --pass-file PKI/pass.txt", "",
                 "does not allow signing: its key usage has neither digitalSignature nor nonRepudiation"},
        TRefusal{"encryptedPdf", TDoc::Encrypted, "--p12 PKI/rsa.p12 --pass-file PKI/pass.txt", "", "is encrypted"},
        TRefusal{"damagedPdf", TDoc::Damaged, "--p12 PKI/rsa.p12 --pass-file PKI/pass.txt", "", "is damaged"},
        TRefusal{"timestampUnreachable", TDoc::Plain, "--p12 PKI/rsa.p12 --pass-file PKI/pass.txt",
                 "--tsa http://127.0.0.1:9/ --tsa-timeout 5", "the time-stamp failed: no usable answer from"},
        TRefusal{"passwordVariableUnset", TDoc::Plain, "--p12 PKI/rsa.p12 --pass-env SIGIL_NO_SUCH_VARIABLE", "",
                 "the environment variable SIGIL_NO_SUCH_VARIABLE is not set"},
        TRefusal{"fieldNameWithDot", TDoc::Plain, "--p12 PKI/rsa.p12 --pass-file PKI/pass.txt", "--field a.b",
                 "the field name 'a.b' has a '.'"},
        TRefusal{"offPage", TDoc::Plain, "--p12 PKI/rsa.p12 --pass-file PKI/pass.txt", "--page 2 --at 400,10",
                 "is off page 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignTest, TheCommandLineNeverTakesAPassword) {
    WriteBytes(Path("doc.pdf"), XrefTablePdf());
    EXPECT_EQ(Sign(Path("doc.pdf"), Path("out.pdf"), "--p12 " + Q(Pki("rsa.p12")) + " --pass secret", "--at 150,240"), 2);
    EXPECT_TRUE(Has(err_, "unknown option '--pass'")) << err_;
    EXPECT_FALSE(std::filesystem::exists(Path("out.pdf")));
}

struct TKeyInput {
    const char* name;
    const char* signer;  // PKI/ for the test PKI's folder
};
void PrintTo(const TKeyInput& r, std::ostream* os) { *os << r.name; }

class SignKeyInput : public SignTest, public testing::WithParamInterface<TKeyInput> {};

TEST_P(SignKeyInput, SignsAndPdfsigTrustsIt) {
    WriteBytes(Path("doc.pdf"), XrefTablePdf());
    std::string signer = GetParam().signer;
    for (std::string::size_type at; (at = signer.find("PKI/")) != std::string::npos;) signer.replace(at, 4, pki_ + "/");
    ASSERT_EQ(Sign(Path("doc.pdf"), Path("out.pdf"), signer, "--at 150,240"), 0) << err_;
    const std::string report = PdfSig(Path("out.pdf"));
    EXPECT_TRUE(Has(report, "Signature is Valid")) << report;
    EXPECT_TRUE(Has(report, "Certificate is Trusted")) << report;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SignKeyInput,
    testing::Values(TKeyInput{"legacyRc2P12", "--p12 'PKI/legacy.p12' --pass-file 'PKI/pass.txt'"},
                    TKeyInput{"encryptedPemKey", "--key 'PKI/rsa-encrypted.key' --cert 'PKI/rsa.crt' "
                                                 "--chain 'PKI/ca.crt' --pass-file 'PKI/pass.txt'"},
                    TKeyInput{"plainPemKey", "--key 'PKI/ec.key' --cert 'PKI/ec.crt' --chain 'PKI/ca.crt'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignTest, P12PasswordFromTheEnvironment) {
    WriteBytes(Path("doc.pdf"), XrefTablePdf());
    ::setenv("SIGIL_TEST_P12_PASS", "secret", 1);
    ASSERT_EQ(Sign(Path("doc.pdf"), Path("env.pdf"), "--p12 " + Q(Pki("rsa.p12")) + " --pass-env SIGIL_TEST_P12_PASS",
                   "--at 150,240"),
              0)
        << err_;
}

// The token's imprint, checked by openssl ts -verify against the signature
// value it should cover, both cut out of the CMS that pdfsig dumps.
struct TDer {
    int tag;
    std::size_t header, begin, end;  // the item at header; its content [begin, end)
};
std::vector<TDer> Children(const Bytes& d, std::size_t begin, std::size_t end) {
    std::vector<TDer> out;
    for (std::size_t i = begin; i + 2 <= end;) {
        const int tag = d[i];
        std::size_t len = d[i + 1], j = i + 2;
        if (len & 0x80) {
            const std::size_t n = len & 0x7f;
            len = 0;
            for (std::size_t k = 0; k < n; ++k) len = len << 8 | d[j + k];
            j += n;
        }
        out.push_back({tag, i, j, j + len});
        i = j + len;
    }
    return out;
}

TEST_F(SignTest, TimestampCoversTheSignatureValue) {
    const std::string tsa = StartTsa();
    WriteBytes(Path("doc.pdf"), XrefTablePdf());
    ASSERT_EQ(Sign(Path("doc.pdf"), Path("bt.pdf"), P12("ec"), "--at 150,240 --tsa " + tsa + "/ok"), 0) << err_;
    std::string log;
    ASSERT_EQ(RunTool("cd " + Q(dir_.string()) + " && pdfsig -dump bt.pdf", &log), 0) << log;
    const Bytes cms = ReadBytes(Path("bt.pdf.sig0"));
    ASSERT_FALSE(cms.empty());
    // ContentInfo > [0] > SignedData > signerInfos (the last SET) > SignerInfo.
    auto info = Children(cms, 0, cms.size());
    auto content = Children(cms, info[0].begin, info[0].end);
    auto explicit0 = Children(cms, content[1].begin, content[1].end);
    auto signedData = Children(cms, explicit0[0].begin, explicit0[0].end);
    auto signerInfos = Children(cms, signedData.back().begin, signedData.back().end);
    auto signer = Children(cms, signerInfos[0].begin, signerInfos[0].end);
    ASSERT_EQ(signer.back().tag, 0xa1) << "unsigned attributes";
    const TDer& value = signer[signer.size() - 2];
    ASSERT_EQ(value.tag, 0x04);
    auto attr = Children(cms, Children(cms, signer.back().begin, signer.back().end)[0].begin,
                         Children(cms, signer.back().begin, signer.back().end)[0].end);
    auto tokenSet = Children(cms, attr[1].begin, attr[1].end);
    WriteBytes(Path("value.bin"), Bytes(cms.begin() + value.begin, cms.begin() + value.end));
    WriteBytes(Path("token.der"), Bytes(cms.begin() + tokenSet[0].header, cms.begin() + tokenSet[0].end));
    EXPECT_EQ(RunTool("openssl ts -verify -data " + Q(Path("value.bin")) + " -in " + Q(Path("token.der")) +
                          " -token_in -CAfile " + Q(Pki("ca.crt")) + " -untrusted " + Q(Pki("tsa.crt")),
                      &log),
              0)
        << log;
    EXPECT_TRUE(Has(log, "Verification: OK")) << log;

    EXPECT_EQ(Verify(Path("bt.pdf")), 0) << out_;
    EXPECT_TRUE(Has(out_, "PAdES B-T")) << out_;
    EXPECT_TRUE(Has(out_, "by Sigilcraft Test TSA, Sigilcraft Tests (trusted)")) << out_;
    const std::string report = PdfSig(Path("bt.pdf"));
    EXPECT_TRUE(Has(report, "Signature is Valid")) << report;
}

struct TBadTsa {
    const char* path;
    const char* message;
};
void PrintTo(const TBadTsa& t, std::ostream* os) { *os << t.path; }
class SignBadTsa : public SignTest, public testing::WithParamInterface<TBadTsa> {};

TEST_P(SignBadTsa, IsRefusedAndNothingWritten) {
    const std::string tsa = StartTsa();
    const Bytes doc = XrefTablePdf();
    WriteBytes(Path("doc.pdf"), doc);
    EXPECT_EQ(Sign(Path("doc.pdf"), Path("out.pdf"), P12("rsa"), "--at 150,240 --tsa " + tsa + "/" + GetParam().path), 1);
    EXPECT_TRUE(Has(err_, GetParam().message)) << err_;
    EXPECT_FALSE(std::filesystem::exists(Path("out.pdf")));
    EXPECT_EQ(ReadBytes(Path("doc.pdf")), doc);
}
INSTANTIATE_TEST_SUITE_P(
    Replies, SignBadTsa,
    testing::Values(TBadTsa{"wrong-nonce", "the reply's nonce is not the one sent"},
                    TBadTsa{"wrong-imprint", "the token's imprint is not the hash of this signature"},
                    TBadTsa{"rejection", "the authority refused (status 2)"},
                    TBadTsa{"garbage", "the time-stamp failed: no usable answer"}),
    [](const auto& info) {
        std::string n = info.param.path;
        std::replace(n.begin(), n.end(), '-', '_');
        return n;
    });

TEST_F(SignTest, TheSignedPageLooksLikeTheStampedPage) {
    WriteBytes(Path("doc.pdf"), XrefTablePdf());
    // Both take make's seal options; a title other than the preset's shows it.
    const std::string seal = " --preset contract --title 乙方贸易有限公司 --code 1101080012345";
    ASSERT_EQ(Run("stamp " + Q(Path("doc.pdf")) + seal + " --page 2 --at 120,200 --rotate -15 -o " +
                  Q(Path("stamped.pdf"))),
              0)
        << err_;
    ASSERT_EQ(Sign(Path("doc.pdf"), Path("signed.pdf"), P12("rsa"), "--page 2 --at 120,200 --rotate -15" + seal), 0)
        << err_;
    const QImage a = RenderPage(Path("stamped.pdf"), 2, 100), b = RenderPage(Path("signed.pdf"), 2, 100);
    ASSERT_EQ(a.size(), b.size());
    long ink = 0, differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            ink += IsInk(p);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            differ += d > 64;
        }
    EXPECT_GT(ink, 2000);
    // Anti-aliasing may differ at the edges, nothing more.
    EXPECT_LT(differ, ink / 100) << differ << " of " << ink << " ink pixels differ";
}

TEST_F(SignTest, StampRefusesASignedFileNamingItsSignatures) {
    WriteBytes(Path("doc.pdf"), XrefTablePdf());
    ASSERT_EQ(Sign(Path("doc.pdf"), Path("one.pdf"), P12("rsa"), "--at 150,240 --field Seller"), 0) << err_;
    ASSERT_EQ(Sign(Path("one.pdf"), Path("two.pdf"), P12("ec"), "--at 50,240 --field Buyer"), 0) << err_;
    const Bytes before = ReadBytes(Path("two.pdf"));
    EXPECT_EQ(Run("stamp " + Q(Path("two.pdf")) + " --page 1 --at 100,100 --in-place"), 1);
    EXPECT_TRUE(Has(err_, "is signed; stamping would break the signatures 'Seller', 'Buyer'")) << err_;
    EXPECT_EQ(ReadBytes(Path("two.pdf")), before);
}

TEST_F(SignTest, CertificationLimitsLaterSigners) {
    WriteBytes(Path("doc.pdf"), XrefTablePdf());
    ASSERT_EQ(Sign(Path("doc.pdf"), Path("locked.pdf"), P12("rsa"), "--at 150,240 --certify no-changes"), 0) << err_;
    EXPECT_EQ(Verify(Path("locked.pdf")), 0) << out_;
    EXPECT_TRUE(Has(out_, "certification (P=1)")) << out_;
    EXPECT_EQ(Sign(Path("locked.pdf"), Path("more.pdf"), P12("ec"), "--at 50,240"), 1);
    EXPECT_TRUE(Has(err_, "is certified with no changes allowed")) << err_;
    EXPECT_FALSE(std::filesystem::exists(Path("more.pdf")));

    ASSERT_EQ(Sign(Path("doc.pdf"), Path("open.pdf"), P12("rsa"), "--at 150,240 --certify form-fill"), 0) << err_;
    ASSERT_EQ(Sign(Path("open.pdf"), Path("more.pdf"), P12("ec"), "--at 50,240"), 0) << err_;
    EXPECT_EQ(Verify(Path("more.pdf")), 0) << out_;
    // Only the first signature may certify.
    EXPECT_EQ(Sign(Path("more.pdf"), Path("third.pdf"), P12("ec"), "--at 50,100 --certify form-fill"), 1);
    EXPECT_TRUE(Has(err_, "only the first signature can certify")) << err_;
}

TEST_F(SignTest, InPlaceAppendsToTheInput) {
    const Bytes doc = XrefStreamPdf();
    WriteBytes(Path("doc.pdf"), doc);
    ASSERT_EQ(Run("sign " + Q(Path("doc.pdf")) + " --preset contract --at 150,240 " + P12("rsa") + " --in-place"), 0)
        << err_;
    const Bytes after = ReadBytes(Path("doc.pdf"));
    ASSERT_GT(after.size(), doc.size());
    EXPECT_TRUE(std::equal(doc.begin(), doc.end(), after.begin()));
    EXPECT_EQ(Verify(Path("doc.pdf")), 0) << out_;
    // Without --in-place the input is never the output.
    EXPECT_EQ(Sign(Path("doc.pdf"), Path("doc.pdf"), P12("ec"), "--at 50,240"), 1);
    EXPECT_TRUE(Has(err_, "is the input; give --in-place")) << err_;
    EXPECT_EQ(ReadBytes(Path("doc.pdf")), after);
}

}  // namespace
