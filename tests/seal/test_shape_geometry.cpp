// Each shape kind's geometry agrees with its own outline: the inside test
// and the room across it at a height are what the drawn path holds, so a
// kind added with a slip in one of its functions fails here.
#include <gtest/gtest.h>

#include <QPainterPath>
#include <QPointF>

#include <string>

#include "seal/model/DesignFields.h"
#include "seal/render/ShapeGeometry.h"

namespace {

struct ShapeRow {
    TSealShape kind;
    double w, h, corner;
    std::string name;
};

class ShapeGeometryRows : public testing::TestWithParam<ShapeRow> {};

TEST_P(ShapeGeometryRows, InsideAndRoomMatchTheOutline) {
    const ShapeRow& r = GetParam();
    const TShapeGeometry& g = ShapeGeometry(r.kind);
    ASSERT_EQ(g.Kind, r.kind);
    const QPainterPath path = OutlinePath(r.kind, r.w, r.h, r.corner);
    const double a = r.w / 2, b = r.h / 2;
    EXPECT_NEAR(path.boundingRect().width(), r.w, 1e-9);
    EXPECT_NEAR(path.boundingRect().height(), r.h, 1e-9);
    // Points a little off the outline either way, so that the path's
    // flattening into lines cannot decide them.
    constexpr double kOff = 0.05;
    for (int i = -19; i <= 19; ++i) {
        const double y = b * i / 20.0;
        const double half = g.HalfWidthAt(a, b, r.corner, y);
        ASSERT_GT(half, 0) << "at y " << y;
        EXPECT_TRUE(path.contains(QPointF(half - kOff, y))) << "at y " << y << ", half width " << half;
        EXPECT_FALSE(path.contains(QPointF(half + kOff, y))) << "at y " << y << ", half width " << half;
        // The inside test takes corners as square.
        const double square = g.HalfWidthAt(a, b, 0, y);
        EXPECT_TRUE(g.Inside(a, b, square - kOff, y)) << "at y " << y;
        EXPECT_FALSE(g.Inside(a, b, square + kOff, y)) << "at y " << y;
        EXPECT_TRUE(g.Inside(a, b, -(square - kOff), y)) << "at y " << y;
    }
    EXPECT_FALSE(g.Inside(a, b, 0, b + kOff));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShapeGeometryRows,
    testing::Values(ShapeRow{TSealShape::Round, 42, 42, 0, "Round"}, ShapeRow{TSealShape::Oval, 40, 30, 0, "Oval"},
                    ShapeRow{TSealShape::Rect, 20, 20, 0, "SquareCorners"},
                    ShapeRow{TSealShape::Rect, 30, 20, 4, "RoundedCorners"}),
    [](const auto& info) { return info.param.name; });

TEST(ShapeGeometryTable, EveryKindOfTheDesignHasItsOwnRow) {
    for (const TShapeKindInfo& k : ShapeKinds) EXPECT_EQ(ShapeGeometry(k.Kind).Kind, k.Kind) << k.Name;
}

}  // namespace
