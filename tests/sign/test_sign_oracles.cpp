// Signed files as pdfsig, the openssl command line and qpdf see them: one
// signer and two, on each kind of cross-reference, with a byte flipped in
// each signed range, and under a forged content update.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "sign/SignFixture.h"

namespace {

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

void ExpectQpdfClean(const std::string& file) {
    std::string log;
    EXPECT_EQ(RunTool("qpdf --check '" + file + "'", &log), 0) << log;
    EXPECT_TRUE(Has(log, "No syntax or stream encoding errors")) << log;
}

// The signed bytes of a signature, and its CMS as pdfsig -dump writes it.
struct TDumped {
    std::string data, cms;
};
TDumped Dump(const std::string& file, const std::string& dir, const TRanges& r, int n) {
    Bytes b = ReadBytes(file);
    Bytes data(b.begin(), b.begin() + r.a);
    data.insert(data.end(), b.begin() + r.b, b.begin() + r.c);
    TDumped d{dir + "/signed" + std::to_string(n) + ".bin",
              dir + "/" + std::filesystem::path(file).filename().string() + ".sig" + std::to_string(n - 1)};
    WriteBytes(d.data, data);
    std::string log;
    RunTool("cd '" + dir + "' && pdfsig -dump '" + file + "'", &log);
    if (!std::filesystem::exists(d.cms)) ADD_FAILURE() << "pdfsig -dump wrote no " << d.cms << "\n" << log;
    return d;
}

class SignWithKey : public SignTest, public testing::WithParamInterface<const char*> {};

TEST_P(SignWithKey, PdfsigOpensslAndQpdfAcceptIt) {
    WriteBytes(Path("doc.pdf"), XrefTablePdf());
    ASSERT_EQ(Sign(Path("doc.pdf"), Path("signed.pdf"), P12(GetParam()), "--page -1 --at 150,240"), 0) << err_;
    const std::string report = PdfSig(Path("signed.pdf"));
    for (const char* line : {"Signature Type: ETSI.CAdES.detached", "Total document signed",
                             "Signature Validation: Signature is Valid.", "Certificate Validation: Certificate is Trusted."})
        EXPECT_TRUE(Has(report, line)) << line << "\n" << report;
    ExpectQpdfClean(Path("signed.pdf"));

    const auto ranges = SignedRanges(report);
    ASSERT_EQ(ranges.size(), 1u) << report;
    EXPECT_EQ(ranges[0].c, static_cast<long long>(std::filesystem::file_size(Path("signed.pdf"))));
    TDumped d = Dump(Path("signed.pdf"), dir_.string(), ranges[0], 1);
    std::string log;
    EXPECT_EQ(RunTool("openssl cms -verify -binary -inform DER -in '" + d.cms + "' -content '" + d.data + "' -CAfile '" +
                          Pki("ca.crt") + "' -purpose any -out /dev/null",
                      &log),
              0)
        << log;
    EXPECT_TRUE(Has(log, "Verification successful")) << log;
    RunTool("openssl cms -cmsout -print -inform DER -in '" + d.cms + "'", &log);
    EXPECT_TRUE(Has(log, "id-smime-aa-signingCertificateV2")) << log;
    EXPECT_TRUE(Has(log, "messageDigest")) << log;
    EXPECT_TRUE(Has(log, "contentType")) << log;
    EXPECT_FALSE(Has(log, "signingTime")) << log;
    const Bytes b = ReadBytes(Path("signed.pdf"));
    EXPECT_TRUE(Has(std::string(b.begin(), b.end()), "/M (D:")) << "the signing time goes in /M";

    EXPECT_EQ(Verify(Path("signed.pdf")), 0) << out_;
    EXPECT_TRUE(Has(out_, "PAdES B-B")) << out_;
}
INSTANTIATE_TEST_SUITE_P(Keys, SignWithKey, testing::Values("rsa", "ec"));

// A byte changed in the first range (the document's producer) or in the
// second (the update's trailer /ID), the file still readable.
struct TFlip {
    const char* name;
    const char* find;  // the byte after the last occurrence is changed
};
void PrintTo(const TFlip& f, std::ostream* os) { *os << f.name; }
class SignTampered : public SignTest, public testing::WithParamInterface<TFlip> {};

TEST_P(SignTampered, IsInvalidForPdfsigAndVerify) {
    WriteBytes(Path("doc.pdf"), XrefTablePdf());
    ASSERT_EQ(Sign(Path("doc.pdf"), Path("signed.pdf"), P12("rsa"), "--at 150,240"), 0) << err_;
    Bytes b = ReadBytes(Path("signed.pdf"));
    const auto ranges = SignedRanges(PdfSig(Path("signed.pdf")));
    ASSERT_EQ(ranges.size(), 1u);
    std::string text(b.begin(), b.end());
    std::size_t at = text.rfind(GetParam().find);
    ASSERT_NE(at, std::string::npos);
    at += std::string(GetParam().find).size();
    const bool inFirst = static_cast<long long>(at) < ranges[0].a;
    EXPECT_EQ(inFirst, std::string(GetParam().name) == "firstRange");
    b[at] = b[at] == 'A' ? 'B' : 'A';
    WriteBytes(Path("tampered.pdf"), b);

    const std::string report = PdfSig(Path("tampered.pdf"));
    EXPECT_FALSE(Has(report, "Signature is Valid")) << report;
    EXPECT_TRUE(Has(report, "Digest Mismatch")) << report;
    EXPECT_EQ(Verify(Path("tampered.pdf")), 1) << out_;
    EXPECT_TRUE(Has(out_, "digest DOES NOT MATCH")) << out_;
    EXPECT_TRUE(Has(out_, "result:       INVALID")) << out_;
}
INSTANTIATE_TEST_SUITE_P(Ranges, SignTampered,
                         testing::Values(TFlip{"firstRange", "/Producer "}, TFlip{"secondRange", "/ID [<"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TInput {
    const char* name;
    Bytes (*make)();
    bool xrefStream;
};
void PrintTo(const TInput& i, std::ostream* os) { *os << i.name; }
class SignTwice : public SignTest, public testing::WithParamInterface<TInput> {};

TEST_P(SignTwice, TheSecondSignerLeavesTheFirstValid) {
    const TInput& in = GetParam();
    WriteBytes(Path("doc.pdf"), in.make());
    ASSERT_EQ(Sign(Path("doc.pdf"), Path("one.pdf"), P12("rsa"), "--page -1 --at 150,240"), 0) << err_;
    ASSERT_EQ(Sign(Path("one.pdf"), Path("two.pdf"), P12("ec"), "--page -1 --at 60,240 --field Bank"), 0) << err_;
    const Bytes doc = ReadBytes(Path("doc.pdf")), one = ReadBytes(Path("one.pdf")), two = ReadBytes(Path("two.pdf"));
    // Appended: each file starts with the one before, byte for byte.
    ASSERT_GT(one.size(), doc.size());
    ASSERT_GT(two.size(), one.size());
    EXPECT_TRUE(std::equal(doc.begin(), doc.end(), one.begin()));
    EXPECT_TRUE(std::equal(one.begin(), one.end(), two.begin()));
    EXPECT_EQ(EndsWithXrefStream(one), in.xrefStream);
    EXPECT_EQ(EndsWithXrefStream(two), in.xrefStream);

    const std::string report = PdfSig(Path("two.pdf"));
    const std::string first = PdfSigOf(report, 1), second = PdfSigOf(report, 2);
    EXPECT_TRUE(Has(first, "Signature is Valid")) << report;
    EXPECT_TRUE(Has(first, "Certificate is Trusted")) << report;
    EXPECT_TRUE(Has(second, "Signature is Valid")) << report;
    EXPECT_TRUE(Has(second, "Total document signed")) << report;
    EXPECT_TRUE(Has(second, "Li Na")) << report;
    ExpectQpdfClean(Path("one.pdf"));
    ExpectQpdfClean(Path("two.pdf"));

    ASSERT_EQ(Verify(Path("two.pdf"), "--json"), 0) << out_ << err_;
    const QJsonObject doc2 = QJsonDocument::fromJson(QByteArray::fromStdString(out_)).object();
    const QJsonArray sigs = doc2["signatures"].toArray();
    ASSERT_EQ(sigs.size(), 2) << out_;
    EXPECT_TRUE(sigs[0].toObject()["modifications"].toArray().isEmpty()) << out_;
    EXPECT_EQ(sigs[0].toObject()["allowedChanges"].toArray().first().toString(),
              "signature field 'Bank' added on page 3")
        << out_;
    EXPECT_FALSE(sigs[0].toObject()["coversWholeFile"].toBool());
    EXPECT_TRUE(sigs[1].toObject()["coversWholeFile"].toBool());
    EXPECT_EQ(sigs[1].toObject()["signer"].toObject()["cn"].toString(), "Li Na");
    EXPECT_TRUE(sigs[1].toObject()["algorithm"].toString().startsWith("SHA-256 with ECDSA")) << out_;
    EXPECT_TRUE(doc2["ok"].toBool());
}
INSTANTIATE_TEST_SUITE_P(Inputs, SignTwice,
                         testing::Values(TInput{"xrefTable", XrefTablePdf, false},
                                         TInput{"xrefStream", XrefStreamPdf, true},
                                         TInput{"withForm", FormPdf, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An update appended by hand after signing, giving page 1 new content.
Bytes ForgeContent(const Bytes& signedPdf) {
    QPDF q;
    q.processMemoryFile("signed", reinterpret_cast<const char*>(signedPdf.data()), signedPdf.size());
    QPDFObjectHandle page = q.getAllPages().front();
    QPDFObjectHandle contents = page.getKey("/Contents");
    if (contents.isArray()) contents = contents.getArrayItem(0);
    const int id = contents.getObjGen().getObj();
    const std::string draw = "q 0.9 0 0 rg 100 400 200 100 re f Q";
    std::string text(signedPdf.begin(), signedPdf.end());
    const std::string prev = text.substr(text.rfind("startxref") + 10);
    std::string update = "\n";
    const std::size_t at = signedPdf.size() + update.size();
    update += std::to_string(id) + " 0 obj\n<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw +
              "\nendstream\nendobj\n";
    const std::size_t xref = signedPdf.size() + update.size();
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", at);
    update += "xref\n" + std::to_string(id) + " 1\n" + entry + "trailer\n<< /Size " +
              std::to_string(q.getTrailer().getKey("/Size").getIntValue()) + " /Root " +
              q.getTrailer().getKey("/Root").unparse() + " /Prev " + std::to_string(std::atoll(prev.c_str())) +
              " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    Bytes out = signedPdf;
    out.insert(out.end(), update.begin(), update.end());
    return out;
}

TEST_F(SignTest, AForgedContentUpdateIsReportedAsModified) {
    WriteBytes(Path("doc.pdf"), XrefTablePdf());
    ASSERT_EQ(Sign(Path("doc.pdf"), Path("signed.pdf"), P12("rsa"), "--page 1 --at 150,240"), 0) << err_;
    WriteBytes(Path("forged.pdf"), ForgeContent(ReadBytes(Path("signed.pdf"))));
    // The forged page shows a red block where the text was.
    // (the block spans 100..300 x 400..500 pt; its middle at 30 DPI)
    const QImage page = RenderPage(Path("forged.pdf"), 1, 30);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(IsInk(page.pixel(83, 163)));
    EXPECT_FALSE(Has(PageText(Path("forged.pdf"), 1), "Contract page 1"));
    // What the common checker says: valid, only not the whole document.
    const std::string report = PdfSig(Path("forged.pdf"));
    EXPECT_TRUE(Has(report, "Signature is Valid")) << report;
    EXPECT_TRUE(Has(report, "Not total document signed")) << report;

    EXPECT_EQ(Verify(Path("forged.pdf")), 1) << out_;
    EXPECT_TRUE(Has(out_, "MODIFIED:     page 1: content changed")) << out_;
    EXPECT_TRUE(Has(out_, "result:       MODIFIED after signing")) << out_;
    EXPECT_TRUE(Has(out_, "integrity:    digest matches, signature valid")) << out_;
}

TEST_F(SignTest, VerifyOfAnUnsignedFileExitsTwo) {
    WriteBytes(Path("doc.pdf"), XrefTablePdf());
    EXPECT_EQ(Verify(Path("doc.pdf")), 2) << err_;
    EXPECT_TRUE(Has(out_, "no signatures")) << out_;
    EXPECT_EQ(Verify(Path("doc.pdf"), "--json"), 2);
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(out_)).object();
    EXPECT_TRUE(o["signatures"].isArray() && o["signatures"].toArray().isEmpty()) << out_;
    EXPECT_FALSE(o["ok"].toBool());
}

TEST_F(SignTest, AnUntrustedSignerIsValidButNotOk) {
    WriteBytes(Path("doc.pdf"), XrefTablePdf());
    ASSERT_EQ(Sign(Path("doc.pdf"), Path("signed.pdf"), P12("rsa"), "--at 150,240"), 0) << err_;
    // No --trust: the test CA is in no store.
    EXPECT_EQ(Run("verify " + Q(Path("signed.pdf"))), 1);
    EXPECT_TRUE(Has(out_, "chain:        NOT trusted")) << out_;
    EXPECT_TRUE(Has(out_, "integrity:    digest matches, signature valid")) << out_;
}

}  // namespace
