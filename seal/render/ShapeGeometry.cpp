/*
 * Gives each seal shape kind a row of plain functions (outline, half width at a height, inside
 * test), found by kind through ShapeGeometry. Round and Oval share the ellipse functions. Rect
 * uses the rounded-rectangle ones.
 */
#include "seal/render/ShapeGeometry.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

#include "seal/model/DesignFields.h"

namespace {

void EllipseOutline(QPainterPath& p, double w, double h, double) { p.addEllipse(QRectF(-w / 2, -h / 2, w, h)); }

void RectOutline(QPainterPath& p, double w, double h, double corner) {
    p.addRoundedRect(QRectF(-w / 2, -h / 2, w, h), corner, corner);
}

double EllipseHalfWidth(double a, double b, double, double y) { return a * std::sqrt(1 - (y / b) * (y / b)); }

double RectHalfWidth(double a, double b, double corner, double y) {
    const double dy = std::abs(y) - (b - corner);
    if (dy <= 0 || corner <= 0) return a;
    // Past the straight sides, the width follows the corner circle. For example, a=10, b=5,
    // corner=2, y=4.5 gives dy=1.5 and 8+sqrt(1.75), about 9.32.
    return a - corner + std::sqrt(std::max(0.0, corner * corner - dy * dy));
}

bool InsideEllipse(double a, double b, double x, double y) { return !(std::pow(x / a, 2) + std::pow(y / b, 2) > 1); }

bool InsideRect(double a, double b, double x, double y) { return !(std::abs(x) > a || std::abs(y) > b); }

constexpr TShapeGeometry Geometries[] = {
    {TSealShape::Round, true, EllipseOutline, EllipseHalfWidth, InsideEllipse},
    {TSealShape::Oval, true, EllipseOutline, EllipseHalfWidth, InsideEllipse},
    {TSealShape::Rect, false, RectOutline, RectHalfWidth, InsideRect},
};
static_assert(std::size(Geometries) == std::tuple_size_v<decltype(ShapeKinds)>, "every shape kind has its geometry");

}  // namespace

const TShapeGeometry& ShapeGeometry(TSealShape kind) {
    for (const TShapeGeometry& g : Geometries)
        if (g.Kind == kind) return g;
    // A kind with no row falls back to the first row, the round shape.
    return Geometries[0];
}
