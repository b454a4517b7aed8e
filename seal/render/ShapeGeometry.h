// What the renderers and the layout need of each kind of shape: its
// outline, whether text follows a curved edge or runs straight, the room
// across it at a height, and whether a point lies inside. The kinds
// themselves (names, size fields, labels) are the design's ShapeKinds; a
// new kind is one row there and one row here.
#pragma once
#include <QPainterPath>

#include "seal/model/SealDesign.h"

struct TShapeGeometry {
    TSealShape Kind;
    // Text along the edge follows an arc (true) or runs straight along the
    // top and bottom edges (false).
    bool ArcText;
    // The outline of a w x h shape centred on the origin.
    void (*Outline)(QPainterPath& path, double w, double h, double corner);
    // Half the width at height y (|y| < b) of the shape whose half sides
    // are a and b.
    double (*HalfWidthAt)(double a, double b, double corner, double y);
    // Whether (x, y) lies inside the shape of half sides a and b, its
    // corners taken as square.
    bool (*Inside)(double a, double b, double x, double y);
};

const TShapeGeometry& ShapeGeometry(TSealShape kind);

inline QPainterPath OutlinePath(TSealShape kind, double w, double h, double corner) {
    QPainterPath p;
    ShapeGeometry(kind).Outline(p, w, h, corner);
    return p;
}
