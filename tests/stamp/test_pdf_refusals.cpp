// What stamping refuses: documents it cannot read faithfully and
// placements that do not fit; in every case nothing is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include <sys/resource.h>
#include <sys/stat.h>

#include "PdfTestUtil.h"
#include "TestRows.h"
#include "stamp/PdfStamp.h"

namespace {

using K = TErrorKind;

Bytes Replace(Bytes b, const std::string& from, const std::string& to) {
    auto it = std::search(b.begin(), b.end(), from.begin(), from.end());
    EXPECT_NE(it, b.end()) << from;
    if (it == b.end()) return b;
    it = b.erase(it, it + static_cast<std::ptrdiff_t>(from.size()));
    b.insert(it, to.begin(), to.end());
    return b;
}

Bytes Encrypted(const char* user) {
    return EditPdf(MakeTextPdf(2), [](QPDF&) {}, [&](QPDFWriter& w) {
        w.setR6EncryptionParameters(user, "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
    });
}

struct BadDoc {
    const char* name;
    std::function<Bytes()> make;
    K kind;
    const char* message;
};
void PrintTo(const BadDoc& c, std::ostream* os) { *os << c.name; }

class StampRefuses : public testing::TestWithParam<BadDoc> {};

TEST_P(StampRefuses, DocumentWithAClearErrorAndNoOutput) {
    const BadDoc& c = GetParam();
    TempDir dir;
    std::string in = dir.Path("in.pdf"), out = dir.Path("out.pdf");
    WriteBytes(in, c.make());
    try {
        StampPdfFile(in, out, MakeSealPdf(), {{{1, 50, 50, 0}}, {}}, false);
        FAIL() << "stamped";
    } catch (const EPdfError& e) {
        EXPECT_EQ(e.Kind(), c.kind) << e.what();
        EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.what();
        EXPECT_NE(e.Message().find(in), std::string::npos) << "names the file: " << e.what();
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), 1) << "something was written";
}

INSTANTIATE_TEST_SUITE_P(
    Documents, StampRefuses,
    testing::Values(
        // A PNG signature and header: a picture, not a document.
        BadDoc{"png", [] { return Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13}; }, K::NotPdf,
               "is not a PDF file"},
        BadDoc{"empty", [] { return Bytes{}; }, K::NotPdf, "is not a PDF file"},
        // The first 60% of a good file: no cross-reference table, no trailer.
        BadDoc{"truncated",
               [] {
                   Bytes b = MakeTextPdf(2);
                   b.resize(b.size() * 6 / 10);
                   return b;
               },
               K::DamagedFile, "is damaged"},
        // startxref pointing into the middle of the file.
        BadDoc{"startxrefWrong",
               [] {
                   Bytes b = MakeTextPdf(2);
                   std::string tail(b.end() - 40, b.end());
                   std::string num = tail.substr(tail.find("startxref") + 10);
                   num = num.substr(0, num.find('\n'));
                   return Replace(b, "startxref\n" + num, "startxref\n" + std::to_string(std::stol(num) / 2));
               },
               K::DamagedFile, "is damaged"},
        // The page tree's kids pointing at an object that is not a page.
        BadDoc{"noPages",
               [] {
                   return EditPdf(MakeTextPdf(1), [](QPDF& q) {
                       q.getRoot().getKey("/Pages").replaceKey("/Kids", QPDFObjectHandle::newArray());
                       q.getRoot().getKey("/Pages").replaceKey("/Count", QPDFObjectHandle::newInteger(0));
                   });
               },
               K::DamagedFile, "has no pages"},
        BadDoc{"userPassword", [] { return Encrypted("secret"); }, K::Encrypted,
               "needs a password to open; give it in a file with --password-file FILE"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadJob {
    const char* name;
    TStampJob job;
    K kind;
    const char* message;
};
void PrintTo(const BadJob& c, std::ostream* os) { *os << c.name; }

class StampRefusesJob : public testing::TestWithParam<BadJob> {};

TEST_P(StampRefusesJob, PlacementWithAClearError) {
    const BadJob& c = GetParam();
    try {
        StampPdf(MakeTextPdf(2), "doc.pdf", MakeSealPdf(), c.job);
        FAIL() << "stamped";
    } catch (const EPdfError& e) {
        EXPECT_EQ(e.Kind(), c.kind) << e.what();
        EXPECT_EQ(e.Message(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, StampRefusesJob,
    testing::Values(
        BadJob{"pageZero", {{{0, 50, 50, 0}}, {}}, K::NoSuchPage, "doc.pdf has no page 0; it has 2 pages"},
        BadJob{"pagePastEnd", {{{3, 50, 50, 0}}, {}}, K::NoSuchPage, "doc.pdf has no page 3; it has 2 pages"},
        BadJob{"pageBeforeStart", {{{-3, 50, 50, 0}}, {}}, K::NoSuchPage, "doc.pdf has no page -3; it has 2 pages"},
        // A good placement first: the bad one after it still stops the job.
        BadJob{"offRight",
               {{{1, 50, 50, 0}, {2, 211, 50, 0}}, {}},
               K::OffPage,
               "the seal's centre 211.0,50.0 mm is off page 2, which is 209.9 x 297.0 mm"},
        BadJob{"offTop", {{{1, 50, -1, 0}}, {}}, K::OffPage,
               "the seal's centre 50.0,-1.0 mm is off page 1, which is 209.9 x 297.0 mm"},
        BadJob{"acrossOnePage", {{}, {{2, 2, 100}}}, K::NoSuchPage,
               "a cross-page seal needs at least two pages; pages 2-2 are 1"},
        BadJob{"acrossBackwards", {{}, {{2, 1, 100}}}, K::NoSuchPage,
               "a cross-page seal needs at least two pages; pages 2-1 are 0"},
        BadJob{"acrossOffPage", {{}, {{1, 2, 300}}}, K::OffPage,
               "the seal's centre 300.0 mm from the top is off page 1, which is 297.0 mm high"},
        BadJob{"turnNotFinite", {{{1, 50, 50, std::numeric_limits<double>::infinity()}}, {}}, K::OffPage,
               "the seal's turn on page 1 is not a number of degrees"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StampRefusesSeal, SealThatIsNoPdf) {
    try {
        StampPdf(MakeTextPdf(1), "doc.pdf", Bytes{'h', 'i'}, {{{1, 50, 50, 0}}, {}});
        FAIL() << "stamped";
    } catch (const EPdfError& e) {
        EXPECT_EQ(e.Kind(), K::BadSeal);
        EXPECT_STREQ(e.what(), "the seal is not a PDF file");
    }
}

struct TSameFileCase {
    const char* name;
    const char* out;  // in the test's folder, where in.pdf and its link link.pdf are
};

class StampOverItsInput : public testing::TestWithParam<TSameFileCase> {};

TEST_P(StampOverItsInput, IsRefusedWithoutInPlace) {
    TempDir dir;
    std::string in = dir.Path("in.pdf");
    Bytes doc = MakeTextPdf(2);
    WriteBytes(in, doc);
    std::filesystem::create_symlink(in, dir.Path("link.pdf"));
    const std::string out = dir.Path(GetParam().out);
    try {
        StampPdfFile(in, out, MakeSealPdf(), {{{1, 50, 50, 0}}, {}}, false);
        ADD_FAILURE() << "stamped over " << out;
    } catch (const EPdfError& e) {
        EXPECT_EQ(e.Kind(), K::SameFile);
        EXPECT_NE(e.Message().find("--in-place"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadBytes(in), doc);
}

INSTANTIATE_TEST_SUITE_P(StampFile, StampOverItsInput,
                         testing::Values(TSameFileCase{"SameName", "in.pdf"}, TSameFileCase{"Link", "link.pdf"},
                                         TSameFileCase{"DotPath", "./in.pdf"}),
                         RowName());

TEST(StampFile, InPlaceThroughALinkReplacesTheFileAndKeepsTheLink) {
    TempDir dir;
    std::string in = dir.Path("in.pdf");
    WriteBytes(in, MakeTextPdf(2));
    std::filesystem::create_symlink(in, dir.Path("link.pdf"));
    // In place through the link: the file itself is replaced, the link stays a link.
    StampPdfFile(dir.Path("link.pdf"), dir.Path("link.pdf"), MakeSealPdf(), {{{1, 50, 50, 0}}, {}}, true);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.pdf")));
    EXPECT_GT(Ink(RenderPage(in, 1, 50)).count, 100);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), 2) << "a temporary file is left";
}

// Files that are no PDF are refused from their first bytes or their kind:
// a gigabyte that is not a PDF is never read whole, and a FIFO does not
// block.
struct NotPdfFile {
    const char* name;
    std::function<void(const std::string&)> make;
};
void PrintTo(const NotPdfFile& c, std::ostream* os) { *os << c.name; }

class StampFileRefuses : public testing::TestWithParam<NotPdfFile> {};

TEST_P(StampFileRefuses, BeforeReadingIt) {
    TempDir dir;
    const std::string in = dir.Path("in.pdf"), out = dir.Path("out.pdf");
    GetParam().make(in);
    struct rusage before, after;
    ::getrusage(RUSAGE_SELF, &before);
    try {
        StampPdfFile(in, out, MakeSealPdf(), {{{1, 50, 50, 0}}, {}}, false);
        FAIL() << "stamped";
    } catch (const EPdfError& e) {
        EXPECT_EQ(e.Kind(), K::NotPdf) << e.what();
        EXPECT_NE(e.Message().find(in + " is not a PDF file"), std::string::npos) << e.what();
    }
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB more at the peak";
    EXPECT_FALSE(std::filesystem::exists(out));
}

INSTANTIATE_TEST_SUITE_P(
    Files, StampFileRefuses,
    testing::Values(NotPdfFile{"gigabyteGif",
                               [](const std::string& f) {
                                   WriteBytes(f, Bytes{'G', 'I', 'F', '8', '9', 'a'});
                                   std::filesystem::resize_file(f, std::uintmax_t(1) << 30);  // sparse
                               }},
                    NotPdfFile{"fifo", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
                    NotPdfFile{"folder", [](const std::string& f) { std::filesystem::create_directory(f); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Protected documents are stamped with their protection as it was: the
// same passwords open them and the same permissions hold.
struct ProtectedCase {
    const char* name;
    const char* user;      // "" for none
    const char* given;     // the password stamping is given; "" for none
    int method;            // 6: AES-256 (R6), 4: AES-128 (R4), 3: RC4-128 (R3)
    const char* refusal;   // nullptr when it stamps
};
void PrintTo(const ProtectedCase& c, std::ostream* os) { *os << c.name; }

class StampProtected : public testing::TestWithParam<ProtectedCase> {};

Bytes Protected(const char* user, int method) {
    return EditPdf(MakeTextPdf(2), [](QPDF&) {}, [&](QPDFWriter& w) {
        // Printing allowed, copying text out not.
        if (method == 6)
            w.setR6EncryptionParameters(user, "owner", true, false, true, true, true, true, qpdf_r3p_full, true);
        else if (method == 4)
            w.setR4EncryptionParametersInsecure(user, "owner", true, false, true, true, true, true, qpdf_r3p_full,
                                                true, true);
        else
            w.setR3EncryptionParametersInsecure(user, "owner", true, false, true, true, true, true, qpdf_r3p_full);
    });
}

TEST_P(StampProtected, KeepsItsProtection) {
    const ProtectedCase& c = GetParam();
    const Bytes doc = Protected(c.user, c.method);
    TStampJob job{{{2, 100, 100, 0}}, {}, c.given};
    if (c.refusal) {
        try {
            StampPdf(doc, "doc.pdf", MakeSealPdf(), job);
            FAIL() << "stamped";
        } catch (const EPdfError& e) {
            EXPECT_EQ(e.Kind(), K::Encrypted);
            EXPECT_NE(e.Message().find(c.refusal), std::string::npos) << e.what();
        }
        return;
    }
    const Bytes out = StampPdf(doc, "doc.pdf", MakeSealPdf(), job);
    QPDF before, after;
    before.processMemoryFile("in", reinterpret_cast<const char*>(doc.data()), doc.size(), c.user);
    after.processMemoryFile("out", reinterpret_cast<const char*>(out.data()), out.size(), c.user);
    ASSERT_TRUE(after.isEncrypted());
    int R0, P0, V0, R1, P1, V1;
    QPDF::encryption_method_e s0, f0, e0, s1, f1, e1;
    before.isEncrypted(R0, P0, V0, s0, f0, e0);
    after.isEncrypted(R1, P1, V1, s1, f1, e1);
    EXPECT_EQ(R1, R0);
    EXPECT_EQ(P1, P0);
    EXPECT_EQ(V1, V0);
    EXPECT_EQ(s1, s0);
    EXPECT_FALSE(after.allowExtractAll());
    EXPECT_TRUE(after.allowPrintHighRes());
    // The owner password opens it as the owner.
    QPDF owner;
    owner.processMemoryFile("out", reinterpret_cast<const char*>(out.data()), out.size(), "owner");
    EXPECT_TRUE(owner.ownerPasswordMatched());
    if (*c.user) {
        QPDF none;
        none.setSuppressWarnings(true);
        EXPECT_THROW(none.processMemoryFile("out", reinterpret_cast<const char*>(out.data()), out.size()), QPDFExc);
    }
    TempDir dir;
    WriteBytes(dir.Path("out.pdf"), out);
    std::string log;
    EXPECT_EQ(RunTool(std::string("qpdf --check --password=") + (*c.user ? c.user : "") + " '" + dir.Path("out.pdf") + "'", &log),
              0)
        << log;
    const std::string png = dir.Path("p2");
    ASSERT_EQ(RunTool(std::string("pdftoppm -r 50 -png -singlefile -f 2 -l 2 ") + (*c.user ? "-upw " : "") + c.user +
                          " '" + dir.Path("out.pdf") + "' '" + png + "'"),
              0);
    EXPECT_GT(Ink(QImage(QString::fromStdString(png + ".png")).convertToFormat(QImage::Format_RGB32)).count, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, StampProtected,
    testing::Values(ProtectedCase{"ownerOnlyAes256", "", "", 6, nullptr},
                    ProtectedCase{"ownerOnlyAes128", "", "", 4, nullptr},
                    ProtectedCase{"ownerOnlyRc4", "", "", 3, nullptr},
                    ProtectedCase{"userPasswordGiven", "secret", "secret", 6, nullptr},
                    ProtectedCase{"userPasswordGivenRc4", "secret", "secret", 3, nullptr},
                    ProtectedCase{"userPasswordMissing", "secret", "", 6, "needs a password to open; give it in a file with --password-file FILE"},
                    ProtectedCase{"userPasswordWrong", "secret", "guess", 6, "the password given does not open doc.pdf"}),
    [](const auto& info) { return std::string(info.param.name); });

// Replacing a file in place that has other hard links says so: they keep
// the old document.
TEST(StampFile, InPlaceOverHardLinksWarns) {
    TempDir dir;
    const std::string in = dir.Path("in.pdf"), other = dir.Path("other.pdf");
    const Bytes doc = MakeTextPdf(1);
    WriteBytes(in, doc);
    std::vector<std::string> warnings;
    StampPdfFile(in, in, MakeSealPdf(), {{{1, 50, 50, 0}}, {}}, true, &warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    std::filesystem::create_hard_link(in, other);
    StampPdfFile(in, in, MakeSealPdf(), {{{1, 50, 50, 0}}, {}}, true, &warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(in + " has 1 other hard link;"), std::string::npos) << warnings[0];
    EXPECT_NE(ReadBytes(in), ReadBytes(other));
}

// A page listed twice in the page tree is stamped as two pages: the copy
// takes its own seal, the other keeps none.
TEST(StampFile, PageListedTwiceIsCopied) {
    Bytes doc = MakeTextPdf(2);
    QPDF q;
    q.processMemoryFile("doc", reinterpret_cast<const char*>(doc.data()), doc.size());
    QPDFObjectHandle firstPage = q.getAllPages().front();
    const std::string first = firstPage.unparse();
    // The page tree's kids rewritten in place, padded to the same length so
    // that the file's offsets hold.
    const std::string kids = "/Kids";
    auto at = std::find(std::search(doc.begin(), doc.end(), kids.begin(), kids.end()), doc.end(), '[');
    ASSERT_NE(at, doc.end());
    ++at;
    auto end = std::find(at, doc.end(), ']');
    ASSERT_NE(end, doc.end());
    std::string twice = first + " " + first;
    ASSERT_LE(twice.size(), std::size_t(end - at));
    twice.resize(end - at, ' ');
    std::copy(twice.begin(), twice.end(), at);
    TempDir dir;
    const std::string out = dir.Path("out.pdf");
    WriteBytes(out, StampPdf(doc, "doc", MakeSealPdf(), {{{2, 100, 100, 0}}, {}}));
    std::string log;
    EXPECT_EQ(RunTool("qpdf --check '" + out + "'", &log), 0) << log;
    EXPECT_EQ(Ink(RenderPage(out, 1, 50)).count, 0);
    EXPECT_GT(Ink(RenderPage(out, 2, 50)).count, 100);
    for (int n : {1, 2}) EXPECT_NE(PageText(out, n).find("Contract page 1 of 2"), std::string::npos) << n;
}

TEST(StampFile, UnwritableOutputLeavesNothing) {
    TempDir dir;
    std::string in = dir.Path("in.pdf");
    WriteBytes(in, MakeTextPdf(1));
    EXPECT_THROW(StampPdfFile(in, dir.Path("no/such/folder/out.pdf"), MakeSealPdf(), {{{1, 50, 50, 0}}, {}}, false),
                 EFCreateError);
    EXPECT_THROW(StampPdfFile(dir.Path("missing.pdf"), dir.Path("out.pdf"), MakeSealPdf(), {{{1, 50, 50, 0}}, {}},
                              false),
                 EFOpenError);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), 1);
}

}  // namespace
