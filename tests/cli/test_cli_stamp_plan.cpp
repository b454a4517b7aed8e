// stamp with several seals in one go: a contract's two parties on its last
// page and the cross-page seal, from a plan file and from --place options.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CliRunner.h"
#include "TestRows.h"
#include "stamp/PdfTestUtil.h"
#include "stamp/StampPlan.h"

namespace {

// Blue means a blue channel above 150 with red and green both below 110.
bool IsBlue(QRgb c) { return qBlue(c) > 150 && qRed(c) < 110 && qGreen(c) < 110; }

// Ink of one colour inside a window of the page, in mm.
struct Found {
    long count = 0;
    double cxMm = 0, cyMm = 0;
};
// Converts the window from mm to pixels at dpi/25.4 per mm and clips it to the image. It counts
// each pixel the ink test accepts and sums their positions in mm. At 50 dpi, for example, x from
// 30 to 90 mm scans columns 59 to 176.
Found Find(const QImage& page, int dpi, bool (*ink)(QRgb), double x0, double y0, double x1, double y1) {
    Found f;
    const double px = dpi / 25.4;
    for (int y = std::max(0, int(y0 * px)); y < std::min(page.height(), int(y1 * px)); ++y)
        for (int x = std::max(0, int(x0 * px)); x < std::min(page.width(), int(x1 * px)); ++x)
            if (ink(page.pixel(x, y))) ++f.count, f.cxMm += x / px, f.cyMm += y / px;
    // The centre is divided out only when something was found, so an empty window reports a count
    // of 0 and a centre of 0,0.
    if (f.count) f.cxMm /= f.count, f.cyMm /= f.count;
    return f;
}

class CliStampPlan : public CliTest {
protected:
    // Each test gets a three-page contract.pdf and b.json, a contract-preset design with another
    // title and blue ink. That design stands for the second party's seal.
    void SetUp() override {
        CliTest::SetUp();
        if (IsSkipped()) return;
        WriteBytes(Path("contract.pdf"), MakeTextPdf(3));
        ASSERT_EQ(Run("make --preset contract --title 乙方贸易有限公司 --ink blue --save-design '" + Path("b.json") + "'"),
                  0)
            << err_;
    }
    // Opened in binary so the UTF-8 text is written unchanged. Each call replaces plan.json.
    void WritePlan(const std::string& text) { std::ofstream(Path("plan.json"), std::ios::binary) << text; }
};

TEST_F(CliStampPlan, BothPartiesAndTheCrossPageSealInOnePass) {
    // Design paths in a plan are the plan's own folder's: run from elsewhere.
    WritePlan(R"({"placements": [
        {"preset": "contract", "set": {"title": "甲方科技有限公司"}, "page": -1, "at": [60, 230]},
        {"design": "b.json", "page": -1, "at": [150, 230], "rotate": -10},
        {"preset": "contract", "across": true, "y": 140}]})");
    // The plan names b.json without a folder, and the run's working directory is not the test
    // folder, so the plan's folder decides where b.json is found.
    ASSERT_EQ(Run("stamp '" + Path("contract.pdf") + "' --plan '" + Path("plan.json") + "' -o '" + Path("plan.pdf") +
                  "'"),
              0)
        << err_;
    // The same three placements given as --place options. The design path must be given in full
    // here, because no plan folder applies.
    ASSERT_EQ(Run("stamp '" + Path("contract.pdf") + "' --place 'preset=contract,title=甲方科技有限公司,page=-1,at=60,230' "
                  "--place 'design=" + Path("b.json") + ",page=-1,at=150,230,rotate=-10' "
                  "--place 'preset=contract,across,y=140' -o '" + Path("place.pdf") + "'"),
              0)
        << err_;
    std::string log;
    EXPECT_EQ(RunTool("qpdf --check '" + Path("plan.pdf") + "'", &log), 0) << log;

    const int dpi = 50;
    for (int n = 1; n <= 3; ++n) {
        const QImage plan = RenderPage(Path("plan.pdf"), n, dpi), place = RenderPage(Path("place.pdf"), n, dpi);
        // The plan file and the --place options must render identically on every page.
        EXPECT_EQ(plan, place) << "page " << n << ": the two routes differ";
        // The cross-page seal's strip on every page, against the right edge.
        const Found strip = Find(plan, dpi, IsInk, 180, 110, 210, 170);
        EXPECT_GT(strip.count, 30) << "page " << n;
        EXPECT_NEAR(strip.cyMm, 140, 3) << "page " << n;
        EXPECT_GT(strip.cxMm, 195) << "page " << n;
        // Nothing else red or blue on the page.
        EXPECT_EQ(Ink(plan).count, strip.count + (n == 3 ? Find(plan, dpi, IsInk, 0, 0, 180, 297).count : 0))
            << "page " << n;
        // Blue ink belongs only to the second party's seal on the last page, so pages 1 and 2 have
        // none.
        if (n < 3) EXPECT_EQ(Find(plan, dpi, IsBlue, 0, 0, 210, 297).count, 0) << "page " << n;
        EXPECT_NE(PageText(Path("plan.pdf"), n).find("Contract page"), std::string::npos) << "page " << n;
    }
    const QImage last = RenderPage(Path("plan.pdf"), 3, dpi);
    // 60 mm windows around the expected centres at (60,230) and (150,230). The second window
    // counts only blue.
    const Found first = Find(last, dpi, IsInk, 30, 200, 90, 260), second = Find(last, dpi, IsBlue, 120, 200, 180, 260);
    EXPECT_GT(first.count, 200);
    EXPECT_NEAR(first.cxMm, 60, 1.5);
    EXPECT_NEAR(first.cyMm, 230, 1.5);
    EXPECT_GT(second.count, 200);
    EXPECT_NEAR(second.cxMm, 150, 1.5);
    EXPECT_NEAR(second.cyMm, 230, 1.5);
    // No blue ink left of 120 mm shows the blue design did not land on the first party's place.
    EXPECT_EQ(Find(last, dpi, IsBlue, 0, 0, 120, 297).count, 0) << "each party's seal in its own place";
}

// A --place without its own preset or design uses the command's own seal, here the blue contract
// design. A place with its own preset uses that preset instead.
TEST_F(CliStampPlan, ThePlacesJoinTheCommandsOwnSeal) {
    ASSERT_EQ(Run("stamp '" + Path("contract.pdf") + "' --preset contract --ink blue --page 1 --at 60,60 "
                  "--place page=-1,at=60,230 --place preset=contract,page=-1,at=150,230 -o '" + Path("o.pdf") + "'"),
              0)
        << err_;
    const QImage p1 = RenderPage(Path("o.pdf"), 1, 50), p3 = RenderPage(Path("o.pdf"), 3, 50);
    EXPECT_NEAR(Find(p1, 50, IsBlue, 0, 0, 210, 297).cxMm, 60, 1.5) << "--page/--at: the command's seal";
    EXPECT_NEAR(Find(p3, 50, IsBlue, 0, 0, 210, 297).cxMm, 60, 1.5) << "a place without a seal: the command's";
    EXPECT_NEAR(Find(p3, 50, IsInk, 0, 0, 210, 297).cxMm, 150, 1.5) << "a place with its own preset";
}

struct PlanRefusal {
    const char* label;
    const char* plan;  // written as plan.json; empty: none
    const char* args;  // after "stamp contract.pdf"; DIR/ is the test's folder
    int status;
    const char* message;
};
void PrintTo(const PlanRefusal& r, std::ostream* os) { *os << r.label; }

class CliStampPlanRefuses : public CliStampPlan, public testing::WithParamInterface<PlanRefusal> {};

TEST_P(CliStampPlanRefuses, WithItsStatusAndNoOutput) {
    const PlanRefusal& r = GetParam();
    // An empty plan string (its first character is the terminator) writes no plan.json, for cases
    // that use --place or a missing plan.
    if (*r.plan) WritePlan(r.plan);
    std::string args = r.args;
    for (std::size_t at; (at = args.find("DIR/")) != std::string::npos;) args.replace(at, 4, dir_.string() + "/");
    // -o is always appended, so every refusal is also checked for writing no out.pdf.
    EXPECT_EQ(Run("stamp '" + Path("contract.pdf") + "' " + args + " -o '" + Path("out.pdf") + "'"), r.status) << err_;
    EXPECT_NE(err_.find(r.message), std::string::npos) << r.message << "\n" << err_;
    EXPECT_FALSE(std::filesystem::exists(Path("out.pdf")));
}

// --place mistakes in form are wrong calls (2); a bad field, an off-page point and a missing page
// give 1. Problems inside a plan file give 1, with messages naming the file and the placement's
// number, counted from 1.
INSTANTIATE_TEST_SUITE_P(
    Plans, CliStampPlanRefuses,
    testing::Values(
        PlanRefusal{"PlaceWithoutAt", "", "--place preset=company,page=-1", 2, "no at=X,Y"},
        PlanRefusal{"PlaceNotKeyValue", "", "--place company", 2, "'company' is not KEY=VALUE"},
        PlanRefusal{"PlaceBadPage", "", "--place page=0,at=1,1", 2, "'0' is not a page"},
        PlanRefusal{"PlaceAcrossWithAt", "", "--place across,y=100,at=1,1", 2, "the cross-page seal takes y, not at"},
        PlanRefusal{"PlaceBothSources", "", "--place preset=company,design=x.json,at=1,1", 2,
                    "give a preset or a design, not both"},
        PlanRefusal{"PlaceBadField", "", "--place preset=company,ink=pink,at=50,50", 1, "ink: 'pink' is not an ink"},
        PlanRefusal{"PlaceOffPage", "", "--place preset=company,page=-1,at=50,50 --place preset=name,page=-1,at=500,50",
                    1, "is off page 3"},
        PlanRefusal{"PlaceNoSuchPage", "", "--place preset=company,page=5,at=50,50", 1, "has no page 5"},
        PlanRefusal{"PlanNotJson", "{", "--plan DIR/plan.json", 1, "plan.json: not JSON"},
        PlanRefusal{"PlanEmpty", R"({"placements": []})", "--plan DIR/plan.json", 1, "with one placement at least"},
        PlanRefusal{"PlanUnknownKey", R"({"placements": [{"preset": "company", "at": [1, 1], "colour": "red"}]})",
                    "--plan DIR/plan.json", 1, "plan.json placement 1: unknown key 'colour'"},
        PlanRefusal{"PlanAtNotAPair", R"({"placements": [{"at": [1]}]})", "--plan DIR/plan.json", 1,
                    "plan.json placement 1: at is [X, Y] in mm"},
        PlanRefusal{"PlanMissingDesign", R"({"placements": [{"design": "none.json", "at": [50, 50]}]})",
                    "--plan DIR/plan.json", 1, "plan.json placement 1: Cannot open file"},
        PlanRefusal{"PlanMissing", "", "--plan DIR/none.json", 1, "Cannot open file"},
        PlanRefusal{"PlanInlineDesignAndPreset",
                    R"({"placements": [{"preset": "company", "design": {"shape": {"kind": "round"}}, "at": [50, 50]}]})",
                    "--plan DIR/plan.json", 1, "plan.json placement 1: give a preset or a design, not both"},
        PlanRefusal{"PlanInlineDesignBad", R"({"placements": [{"design": {"ink": "pink"}, "at": [50, 50]}]})",
                    "--plan DIR/plan.json", 1, "plan.json placement 1: format: missing; expected \"sigilcraft-seal-design\""}),
    [](const auto& info) { return std::string(info.param.label); });

struct TStampedNameCase {
    const char* name;
    std::string in, out;
};

// Tests StampedFileName directly, with no program run.
class StampedName : public testing::TestWithParam<TStampedNameCase> {};

TEST_P(StampedName, AddsTheSuffixOnce) {
    EXPECT_EQ(StampedFileName(GetParam().in, "-已盖章"), GetParam().out) << GetParam().in;
}

// The cases show the suffix going before the extension only once. Repeated suffixes collapse to
// one, the extension's case is kept, and only the last dot starts the extension. A name without an
// extension gets .pdf, and a name that is only the suffix stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Names, StampedName,
    testing::Values(TStampedNameCase{"Plain", "/d/contract.pdf", "/d/contract-已盖章.pdf"},
                    TStampedNameCase{"AlreadyStamped", "/d/contract-已盖章.pdf", "/d/contract-已盖章.pdf"},
                    TStampedNameCase{"StampedTwiceUpperCase", "/d/contract-已盖章-已盖章.PDF", "/d/contract-已盖章.PDF"},
                    TStampedNameCase{"DotInTheName", "/d/合同.v2.pdf", "/d/合同.v2-已盖章.pdf"},
                    TStampedNameCase{"NoExtension", "/d/contract", "/d/contract-已盖章.pdf"},
                    TStampedNameCase{"OnlyTheSuffix", "/d/-已盖章.pdf", "/d/-已盖章.pdf"}),
    RowName());

}  // namespace
