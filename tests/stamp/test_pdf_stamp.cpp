// Stamping: the seal lands where asked on the page asked, as the page is
// displayed, and the rest of the document reads as before.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "PdfTestUtil.h"
#include "stamp/PdfStamp.h"

namespace {

constexpr int kDpi = 100;

// Every page's /Rotate and /CropBox set as given.
Bytes WithPageGeometry(const Bytes& in, int rotate, const char* cropBox) {
    return EditPdf(in, [&](QPDF& q) {
        for (auto page : q.getAllPages()) {
            if (rotate) page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotate));
            if (cropBox) page.replaceKey("/CropBox", QPDFObjectHandle::parse(cropBox));
        }
    });
}

struct PlaceCase {
    const char* name;
    int rotate;
    const char* cropBox;  // nullptr: the media box
    int page;  // as asked; may count from the end
    int expectPage;
    double x, y, turn;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class StampPlacement : public testing::TestWithParam<PlaceCase> {};

TEST_P(StampPlacement, InkAtTheSpotOnThatPageOnly) {
    const PlaceCase& c = GetParam();
    TempDir dir;
    Bytes doc = WithPageGeometry(MakeTextPdf(3), c.rotate, c.cropBox);
    std::string in = dir.Path("in.pdf"), out = dir.Path("out.pdf");
    WriteBytes(in, doc);
    const double sealMm = 30;
    StampPdfFile(in, out, MakeSealPdf(sealMm), {{{c.page, c.x, c.y, c.turn}}, {}}, false);

    std::string log;
    EXPECT_EQ(RunTool("qpdf --check '" + out + "'", &log), 0) << log;
    EXPECT_EQ(ReadPdfPages(ReadBytes(out), "out").size(), 3u);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_NE(PageText(out, n).find("Contract page " + std::to_string(n) + " of 3"), std::string::npos)
            << "text of page " << n;
        QImage img = RenderPage(out, n, kDpi);
        InkStats ink = Ink(img);
        if (n != c.expectPage) {
            EXPECT_EQ(ink.count, 0) << "seal ink on page " << n;
            continue;
        }
        ASSERT_GT(ink.count, 1000) << "no seal on page " << n;
        // The ring's box is centred on the point asked for and as big as the ring.
        double bx = PxToMm((ink.x0 + ink.x1 + 1) / 2.0, kDpi), by = PxToMm((ink.y0 + ink.y1 + 1) / 2.0, kDpi);
        EXPECT_NEAR(bx, c.x, 0.6);
        EXPECT_NEAR(by, c.y, 0.6);
        EXPECT_NEAR(PxToMm(ink.x1 - ink.x0 + 1, kDpi), sealMm * (0.9 + 0.06), 0.8);
        EXPECT_NEAR(PxToMm(ink.y1 - ink.y0 + 1, kDpi), sealMm * (0.9 + 0.06), 0.8);
        // The block at the seal's top turns with it, clockwise as seen:
        // the ink's centroid lies off the ring's centre in that direction.
        double dx = PxToMm(ink.cx + 0.5, kDpi) - bx, dy = PxToMm(ink.cy + 0.5, kDpi) - by;
        ASSERT_GT(std::hypot(dx, dy), 1.0);
        double seen = std::atan2(dx, -dy) * 180 / M_PI;
        EXPECT_NEAR(std::remainder(seen - c.turn, 360.0), 0, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, StampPlacement,
    testing::Values(PlaceCase{"plain", 0, nullptr, 2, 2, 150, 200, 0},
                    PlaceCase{"lastFromEnd", 0, nullptr, -1, 3, 60, 250, 0},
                    PlaceCase{"firstFromEnd", 0, nullptr, -3, 1, 100, 40, 0},
                    PlaceCase{"turned30", 0, nullptr, 1, 1, 105, 148, 30},
                    PlaceCase{"turnedMinus90", 0, nullptr, 1, 1, 105, 148, -90},
                    PlaceCase{"rotate90", 90, nullptr, 2, 2, 220, 60, 0},
                    PlaceCase{"rotate180", 180, nullptr, 2, 2, 40, 30, 0},
                    PlaceCase{"rotate270", 270, nullptr, 2, 2, 220, 150, 15},
                    PlaceCase{"rotateMinus90", -90, nullptr, 2, 2, 50, 150, 0},
                    PlaceCase{"cropBoxOffset", 0, "[40 60 560 800]", 2, 2, 100, 100, 0},
                    PlaceCase{"cropBoxAndRotate90", 90, "[40 60 560 800]", 2, 2, 120, 80, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Several placements, on one page and on many, draw one shared form.
TEST(Stamp, OneSharedFormForEveryPlacement) {
    TStampJob job;
    for (int page = 1; page <= 12; ++page) job.placements.push_back({page, 105, 148, 0});
    job.placements.push_back({1, 40, 40, 0});
    job.across.push_back({1, 0, 200});
    Bytes out = StampPdf(MakeTextPdf(12), "doc", MakeSealPdf(), job);

    QPDF q;
    q.processMemoryFile("out", reinterpret_cast<const char*>(out.data()), out.size());
    std::set<QPDFObjGen> forms;
    for (auto& obj : q.getAllObjects())
        if (obj.isStream() && obj.getDict().getKey("/Subtype").isNameAndEquals("/Form")) forms.insert(obj.getObjGen());
    ASSERT_EQ(forms.size(), 1u);
    for (auto page : q.getAllPages()) {
        auto xobjects = page.getKey("/Resources").getKey("/XObject");
        int used = 0;
        for (auto& key : xobjects.getKeys())
            if (forms.count(xobjects.getKey(key).getObjGen())) ++used;
        EXPECT_EQ(used, 1);
    }
}

// Pages without a seal keep their content streams and resources as they were.
TEST(Stamp, UnstampedPagesKeepTheirContent) {
    Bytes doc = MakeTextPdf(3);
    Bytes out = StampPdf(doc, "doc", MakeSealPdf(), {{{2, 100, 100, 0}}, {}});
    QPDF a, b;
    a.processMemoryFile("in", reinterpret_cast<const char*>(doc.data()), doc.size());
    b.processMemoryFile("out", reinterpret_cast<const char*>(out.data()), out.size());
    auto raw = [](QPDFObjectHandle page) {
        auto s = page.getKey("/Contents").getRawStreamData();
        return std::string(reinterpret_cast<const char*>(s->getBuffer()), s->getSize());
    };
    std::vector<QPDFObjectHandle> before = a.getAllPages(), after = b.getAllPages();
    for (int i : {0, 2}) {
        EXPECT_EQ(raw(before[i]), raw(after[i])) << "page " << i + 1;
        EXPECT_EQ(before[i].getKey("/Resources").getKeys(), after[i].getKey("/Resources").getKeys());
    }
    // The stamped page keeps its own stream too, between ours.
    auto contents = after[1].getKey("/Contents");
    ASSERT_TRUE(contents.isArray());
    EXPECT_EQ(raw(before[1]), [&] {
        auto s = contents.getArrayItem(1).getRawStreamData();
        return std::string(reinterpret_cast<const char*>(s->getBuffer()), s->getSize());
    }());
}

// A page that leaves its graphics state scaled and red still gets the
// seal at the right size and colour, and the page's own content is
// unchanged by it.
TEST(Stamp, PageStateDoesNotLeakIntoTheSeal) {
    Bytes doc = EditPdf(MakeTextPdf(1), [](QPDF& q) {
        QPDFPageObjectHelper(q.getAllPages()[0]).addPageContents(q.newStream("0.5 0 0 0.5 0 0 cm 0 1 0 rg\n"), false);
    });
    TempDir dir;
    std::string out = dir.Path("out.pdf");
    WriteBytes(out, StampPdf(doc, "doc", MakeSealPdf(30), {{{1, 100, 120, 0}}, {}}));
    InkStats ink = Ink(RenderPage(out, 1, kDpi));
    ASSERT_GT(ink.count, 1000);
    EXPECT_NEAR(PxToMm((ink.x0 + ink.x1 + 1) / 2.0, kDpi), 100, 0.6);
    EXPECT_NEAR(PxToMm(ink.x1 - ink.x0 + 1, kDpi), 30 * 0.96, 0.8);
}

// What stamping adds a page beyond the one shared seal form, whether the
// pages have resources of their own, share one dictionary, or inherit it
// from the page tree; pages that shared resources still share them.
struct SharingCase {
    const char* name;
    std::function<void(QPDF&)> arrange;
    bool shared;
};
void PrintTo(const SharingCase& c, std::ostream* os) { *os << c.name; }

class StampBytesPerPage : public testing::TestWithParam<SharingCase> {};

TEST_P(StampBytesPerPage, AtMost200) {
    const int pages = 40;
    Bytes doc = EditPdf(MakeTextPdf(pages), GetParam().arrange);
    TStampJob one{{{1, 150, 240, 0}}, {}}, all;
    for (int n = 1; n <= pages; ++n) all.placements.push_back({n, 150, 240, 0});
    Bytes once = StampPdf(doc, "doc", MakeSealPdf(), one), every = StampPdf(doc, "doc", MakeSealPdf(), all);
    const double perPage = (double(every.size()) - double(once.size())) / (pages - 1);
    EXPECT_LE(perPage, 200) << "bytes a stamped page";
    RecordProperty("bytes_per_page", std::to_string(perPage));

    TempDir dir;
    const std::string out = dir.Path("out.pdf");
    WriteBytes(out, every);
    std::string log;
    EXPECT_EQ(RunTool("qpdf --check '" + out + "'", &log), 0) << log;
    for (int n : {1, pages}) {
        EXPECT_GT(Ink(RenderPage(out, n, 50)).count, 100) << "page " << n;
        EXPECT_NE(PageText(out, n).find("Contract page " + std::to_string(n) + " of"), std::string::npos) << n;
    }
    QPDF q;
    q.processMemoryFile("out", reinterpret_cast<const char*>(every.data()), every.size());
    std::set<QPDFObjGen> resources;
    for (auto& page : q.getAllPages()) {
        QPDFObjectHandle res = QPDFPageObjectHelper(page).getAttribute("/Resources", false);
        resources.insert(res.isIndirect() ? res.getObjGen() : QPDFObjGen());
    }
    if (GetParam().shared) EXPECT_EQ(resources.size(), 1u);
}

void ShareResources(QPDF& q, bool inherit) {
    auto pages = q.getAllPages();
    QPDFObjectHandle res = pages[0].getKey("/Resources");
    if (!res.isIndirect()) res = q.makeIndirectObject(res);
    for (auto& p : pages) {
        if (inherit) p.removeKey("/Resources");
        else p.replaceKey("/Resources", res);
    }
    if (inherit) q.getRoot().getKey("/Pages").replaceKey("/Resources", res);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, StampBytesPerPage,
    testing::Values(SharingCase{"ownResources", [](QPDF&) {}, false},
                    SharingCase{"oneSharedDictionary", [](QPDF& q) { ShareResources(q, false); }, true},
                    SharingCase{"inheritedFromThePageTree", [](QPDF& q) { ShareResources(q, true); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// PDF/A input and old headers: a PDF/A-1 document keeps its claim with a
// seal drawn without blend modes, or drops it when the seal needs
// transparency, with a warning either way; later parts allow blending.
// The header rises to 1.4, what blending needs.
std::string Xmp(const char* ident) {
    return std::string("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                       "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                       "<rdf:Description rdf:about='' xmlns:pdfaid='http://www.aiim.org/pdfa/ns/id/'") +
           ident + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
}

struct ConformCase {
    const char* name;
    const char* version;  // the input's header
    const char* xmp;      // pdfaid identification, closing the Description's start tag; nullptr for none
    bool transparentSeal;
    const char* expectVersion;
    bool expectMultiply, expectClaim;
    const char* warning;  // nullptr for none
};
void PrintTo(const ConformCase& c, std::ostream* os) { *os << c.name; }

class StampConformance : public testing::TestWithParam<ConformCase> {};

TEST_P(StampConformance, ClaimHeaderAndBlending) {
    const ConformCase& c = GetParam();
    Bytes doc = EditPdf(
        MakeTextPdf(2),
        [&](QPDF& q) {
            if (c.xmp) {
                QPDFObjectHandle meta = q.newStream(Xmp(c.xmp));
                meta.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
                meta.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
                q.getRoot().replaceKey("/Metadata", meta);
            }
        },
        [&](QPDFWriter& w) { w.forcePDFVersion(c.version); });
    Bytes seal = MakeSealPdf(30);
    if (c.transparentSeal)
        seal = EditPdf(seal, [](QPDF& q) {
            QPDFObjectHandle page = q.getAllPages()[0];
            page.replaceKey("/Group", QPDFObjectHandle::parse("<< /S /Transparency /CS /DeviceRGB >>"));
        });
    std::vector<std::string> warnings;
    Bytes out = StampPdf(doc, "doc.pdf", seal, {{{2, 100, 100, 0}}, {}}, &warnings);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 8), std::string("%PDF-") + c.expectVersion);

    QPDF q;
    q.processMemoryFile("out", reinterpret_cast<const char*>(out.data()), out.size());
    // Anywhere in the document, direct objects within others included.
    bool multiply = false;
    std::set<QPDFObjGen> seen;
    std::function<void(QPDFObjectHandle)> visit = [&](QPDFObjectHandle h) {
        if (h.isIndirect() && !seen.insert(h.getObjGen()).second) return;
        QPDFObjectHandle d = h.isStream() ? h.getDict() : h;
        if (d.isArray())
            for (auto& item : d.getArrayAsVector()) visit(item);
        if (!d.isDictionary()) return;
        if (d.getKey("/BM").isNameAndEquals("/Multiply")) multiply = true;
        for (auto& key : d.getKeys()) visit(d.getKey(key));
    };
    visit(q.getTrailer());
    EXPECT_EQ(multiply, c.expectMultiply);
    if (c.xmp) {
        auto data = q.getRoot().getKey("/Metadata").getStreamData(qpdf_dl_generalized);
        std::string xmp(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        EXPECT_EQ(xmp.find("pdfaid:part") != std::string::npos, c.expectClaim) << xmp;
        EXPECT_EQ(xmp.find("pdfaid:conformance") != std::string::npos, c.expectClaim) << xmp;
        EXPECT_NE(xmp.find("<x:xmpmeta"), std::string::npos) << "the rest of the metadata stays";
    }
    if (c.warning) {
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("doc.pdf"), std::string::npos) << warnings[0];
    } else {
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
    // Whatever the route, the seal is on the page.
    TempDir dir;
    WriteBytes(dir.Path("out.pdf"), out);
    EXPECT_GT(Ink(RenderPage(dir.Path("out.pdf"), 2, 50)).count, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, StampConformance,
    testing::Values(
        ConformCase{"pdf12", "1.2", nullptr, false, "1.4", true, false, nullptr},
        ConformCase{"pdf17KeepsItsVersion", "1.7", nullptr, false, "1.7", true, false, nullptr},
        ConformCase{"pdfa1bAttributes", "1.4", " pdfaid:part='1' pdfaid:conformance='B'>", false, "1.4", false, true,
                    "forbids blend modes"},
        ConformCase{"pdfa1bElements", "1.3", "><pdfaid:part>1</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>",
                    false, "1.4", false, true, "forbids blend modes"},
        ConformCase{"pdfa1bTransparentSeal", "1.4", " pdfaid:part=\"1\" pdfaid:conformance=\"B\">", true, "1.4",
                    true, false, "no longer claims PDF/A"},
        ConformCase{"pdfa2b", "1.7", " pdfaid:part='2' pdfaid:conformance='B'>", true, "1.7", true, true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Content that leaves the graphics state stack unbalanced: the seal is
// still drawn in the page's default space, at its place and size, and the
// page looks as it did everywhere else.
struct StackCase {
    const char* name;
    const char* before;  // a content stream put before the page's own; "" for none
    const char* after;   // one put after it
};
void PrintTo(const StackCase& c, std::ostream* os) { *os << c.name; }

class StampOverUnbalancedContent : public testing::TestWithParam<StackCase> {};

TEST_P(StampOverUnbalancedContent, SealInTheDefaultSpace) {
    const StackCase& c = GetParam();
    Bytes doc = EditPdf(MakeTextPdf(1), [&](QPDF& q) {
        QPDFPageObjectHelper page(q.getAllPages()[0]);
        if (*c.before) page.addPageContents(q.newStream(c.before), true);
        if (*c.after) page.addPageContents(q.newStream(c.after), false);
    });
    TempDir dir;
    std::string in = dir.Path("in.pdf"), out = dir.Path("out.pdf");
    WriteBytes(in, doc);
    const double x = 120, y = 150, sealMm = 30;
    WriteBytes(out, StampPdf(doc, "doc", MakeSealPdf(sealMm), {{{1, x, y, 0}}, {}}));
    std::string log;
    EXPECT_EQ(RunTool("qpdf --check '" + out + "'", &log), 0) << log;

    QImage plain = RenderPage(in, 1, kDpi), img = RenderPage(out, 1, kDpi);
    ASSERT_EQ(plain.size(), img.size());
    InkStats ink = Ink(img);
    ASSERT_GT(ink.count, 1000) << "no seal";
    EXPECT_NEAR(PxToMm((ink.x0 + ink.x1 + 1) / 2.0, kDpi), x, 0.6);
    EXPECT_NEAR(PxToMm((ink.y0 + ink.y1 + 1) / 2.0, kDpi), y, 0.6);
    EXPECT_NEAR(PxToMm(ink.x1 - ink.x0 + 1, kDpi), sealMm * 0.96, 0.8);
    EXPECT_NEAR(PxToMm(ink.y1 - ink.y0 + 1, kDpi), sealMm * 0.96, 0.8);
    // Outside the seal's square the page is pixel for pixel what it was.
    const QRect seal(QPoint(ink.x0 - 2, ink.y0 - 2), QPoint(ink.x1 + 2, ink.y1 + 2));
    long changed = 0;
    for (int py = 0; py < img.height(); ++py)
        for (int px = 0; px < img.width(); ++px)
            if (!seal.contains(px, py) && img.pixel(px, py) != plain.pixel(px, py)) ++changed;
    EXPECT_EQ(changed, 0);
    EXPECT_NE(PageText(out, 1).find("Contract page 1 of 1"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Content, StampOverUnbalancedContent,
    testing::Values(StackCase{"scaledAndLeftOpen", "", "0.1 0 0 0.1 0 0 cm q\n"},
                    StackCase{"strayRestores", "", "Q Q Q\n"},
                    StackCase{"strayThenScaledAndOpen", "", "Q Q 0.1 0 0 0.1 0 0 cm q q\n"},
                    StackCase{"openedInOneStreamScaledInAnother", "q\n", "0.1 0 0 0.1 0 0 cm\n"},
                    // Qs inside an inline image's data, a string and a
                    // comment are no operators: counted, they would close
                    // the qs left open.
                    StackCase{"qInDataIsNoOperator", "",
                              "0.2 0 0 0.2 0 0 cm q q BI /W 4 /H 1 /BPC 8 /CS /G ID Q Q EI (Q) pop % Q Q\n"},
                    StackCase{"qInStringsNamesAndDictionaries", "",
                              "0.2 0 0 0.2 0 0 cm q /Span << /ActualText (a\\) Q (q) Q) /Q <5151> /q [/Q] >> BDC EMC\n"},
                    StackCase{"imageDataWithEIInside", "",
                              "0.2 0 0 0.2 0 0 cm q q BI /W 8 /H 1 /BPC 8 /CS /G ID QEIQ Q Q EI\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The seal multiplies with the page, as ink does: where the ring crosses
// the black signature rule, the rule stays black.
TEST(Stamp, RuleUnderTheRingStaysBlack) {
    TempDir dir;
    std::string out = dir.Path("out.pdf");
    // The rule runs 200 pt from the top; the ring's left side (radius 13.5
    // mm, pen 1.8 mm) crosses it at 46.5 mm.
    const double ruleMm = 200 * 25.4 / 72;
    WriteBytes(out, StampPdf(MakeTextPdf(1), "doc", MakeSealPdf(30), {{{1, 60, ruleMm, 0}}, {}}));
    QImage img = RenderPage(out, 1, 300);
    const int x = static_cast<int>(std::lround(46.5 / 25.4 * 300)), row = static_cast<int>(std::lround(ruleMm / 25.4 * 300));
    // The hairline darkens the ring's red (220) where it runs under it;
    // painted over, it would be ring red there.
    bool black = false;
    for (int y = row - 3; y <= row + 3; ++y) black |= qRed(img.pixel(x, y)) < 170 && qGreen(img.pixel(x, y)) < 60;
    EXPECT_TRUE(black) << "the rule is hidden under the ring";
    EXPECT_TRUE(IsInk(img.pixel(x, row + 12))) << "no ring beside the rule";
    EXPECT_TRUE(IsInk(img.pixel(x, row - 12))) << "no ring beside the rule";
}

}  // namespace
