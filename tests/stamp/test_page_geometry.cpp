// Displayed points to user space, worked by hand for each quarter turn:
// the raster tests cover what poppler shows, this covers /UserUnit, which
// poppler ignores and other readers honour.
#include <gtest/gtest.h>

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
    EXPECT_EQ(TAffine::Scale(0.5, -1.25).Then(TAffine::Translate(-3.0000001, 1e-9)).ToCm(), "0.5 0 0 -1.25 -3 0 cm");
}

}  // namespace
