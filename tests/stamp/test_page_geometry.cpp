// Displayed points to user space, worked by hand for each quarter turn:
// the raster tests cover what poppler shows, this covers /UserUnit, which
// poppler ignores and other readers honour.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "TestRows.h"
#include "pdf/PageGeometry.h"

namespace {

struct MapCase {
    const char* name;
    int rotate;
    double userUnit;
    double widthPt, heightPt;  // displayed
    double x, y;               // displayed point, y down
    double ux, uy;             // where it is in user space
};
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class DisplayToUser : public testing::TestWithParam<MapCase> {};

TEST_P(DisplayToUser, MapsTheDisplayedPoint) {
    const MapCase& c = GetParam();
    TPageView v{{10, 20, 110, 220}, c.rotate, c.userUnit};  // 100 x 200 units
    EXPECT_DOUBLE_EQ(v.WidthPt(), c.widthPt);
    EXPECT_DOUBLE_EQ(v.HeightPt(), c.heightPt);
    TAffine m = v.DisplayToUser();
    EXPECT_NEAR(m.a * c.x + m.c * c.y + m.e, c.ux, 1e-9);
    EXPECT_NEAR(m.b * c.x + m.d * c.y + m.f, c.uy, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, DisplayToUser,
    testing::Values(MapCase{"upright", 0, 1, 100, 200, 5, 7, 15, 213},
                    // Turned a quarter clockwise: the displayed top-left is the box's bottom-left.
                    MapCase{"quarter", 90, 1, 200, 100, 5, 7, 17, 25},
                    MapCase{"half", 180, 1, 100, 200, 5, 7, 105, 27},
                    MapCase{"threeQuarters", 270, 1, 200, 100, 5, 7, 103, 215},
                    MapCase{"minusQuarter", -90, 1, 200, 100, 5, 7, 103, 215},
                    // Two points a unit: 10 points in is 5 units in.
                    MapCase{"userUnit2", 0, 2, 200, 400, 10, 14, 15, 213},
                    MapCase{"userUnit2Quarter", 90, 2, 400, 200, 10, 14, 17, 25}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Affine, ThenAppliesInOrderAndCmIsPlain) {
    // Turn a quarter (counter-clockwise, y up), then move: (1,0) -> (0,1) -> (10,21).
    TAffine m = TAffine::Rotate(90).Then(TAffine::Translate(10, 20));
    EXPECT_NEAR(m.a * 1 + m.c * 0 + m.e, 10, 1e-12);
    EXPECT_NEAR(m.b * 1 + m.d * 0 + m.f, 21, 1e-12);
    EXPECT_EQ(m.ToCm(), "0 1 -1 0 10 20 cm");
    EXPECT_EQ(TAffine::Scale(0.5, -1.25).Then(TAffine::Translate(-3.0000001, 1e-9)).ToCm(),
              "0.5 0 0 -1.25 -3.0000001 0.000000001 cm");
    // Rounding noise beside a unit entry goes; it is not a digit of the turn.
    EXPECT_EQ(TAffine::Rotate(90.0 + 1e-15).ToCm(), "0 1 -1 0 0 0 cm");
}

// The placement matrix as written reads back as computed, to twelve
// digits, at any user unit, and never in exponent notation, which PDF
// content does not have.
class CmAtAnyUnit : public testing::TestWithParam<double> {};

TEST_P(CmAtAnyUnit, ReadsBackAsComputed) {
    const double unit = GetParam();
    TPageView v{{0, 0, 595 / unit, 842 / unit}, 90, unit};
    TAffine m = TAffine::Translate(-56, -56)
                    .Then(TAffine::Scale(1, -1))
                    .Then(TAffine::Rotate(-17))
                    .Then(TAffine::Translate(300, 400))
                    .Then(v.DisplayToUser());
    std::string cm = m.ToCm();
    ASSERT_EQ(cm.find_first_of("eEn"), std::string::npos) << cm;  // no exponent, inf or nan
    std::istringstream in(cm);
    double got[6];
    for (double& g : got) ASSERT_TRUE(in >> g) << cm;
    const double want[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    const double scale = std::max(std::fabs(m.a), std::fabs(m.b));
    for (int i = 0; i < 6; ++i) {
        double tol = 1e-11 * (i < 4 ? scale : std::max(std::fabs(want[i]), scale));
        EXPECT_NEAR(got[i], want[i], tol) << "entry " << i << " of " << cm;
    }
    EXPECT_GT(scale, 0);
}

INSTANTIATE_TEST_SUITE_P(Units, CmAtAnyUnit, testing::Values(1.0, 2.0, 1.0 / 64, 75000.0, 3e6, 1e12));

struct TTurnCase {
    const char* name;
    double degrees, same;
};

class AffineTurn : public testing::TestWithParam<TTurnCase> {};

TEST_P(AffineTurn, IsFiniteAndTakenModulo360) {
    const TTurnCase& c = GetParam();
    TAffine a = TAffine::Rotate(c.degrees), b = TAffine::Rotate(c.same);
    for (double v : {a.a, a.b, a.c, a.d}) EXPECT_TRUE(std::isfinite(v)) << c.degrees;
    EXPECT_NEAR(a.a, b.a, 1e-9) << c.degrees;
    EXPECT_NEAR(a.b, b.b, 1e-9) << c.degrees;
    EXPECT_NEAR(std::hypot(a.a, a.b), 1, 1e-12) << c.degrees;
}

INSTANTIATE_TEST_SUITE_P(Affine, AffineTurn,
                         testing::Values(TTurnCase{"MoreThanATurn", 370, 10}, TTurnCase{"NegativeTurn", -350, 10},
                                         TTurnCase{"BillionTurns", 360.0 * 1e9 + 90, 90},
                                         TTurnCase{"TwoTurnsBack", -720, 0},
                                         TTurnCase{"Huge", 6e307, std::fmod(6e307, 360.0)},
                                         TTurnCase{"HugeNegative", -1.7e308, 360 + std::fmod(-1.7e308, 360.0)}),
                         RowName());

}  // namespace
