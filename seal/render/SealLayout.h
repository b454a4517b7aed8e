// The layout: a pure function from a design to placed items in millimetres.
// Every renderer (raster, SVG, PDF) draws the same layout.
//
// Coordinates: origin at the seal's centre, x right, y down, mm. Rotations
// in degrees clockwise (0: upright). A glyph box is the character's em
// height by its advance times the width ratio; the glyph is drawn filling
// that box, centred on (X, Y), and turned by Rotation about its centre.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "seal/model/SealDesign.h"

enum class TGlyphRole { Title, Code, Line, Name };

struct TPlacedGlyph {
    std::string Char;          // one character, UTF-8
    std::string Face;          // the face asked for (empty: the default seal face)
    TGlyphRole Role = TGlyphRole::Title;
    int Run = 0;               // line index for Line glyphs, else 0
    double X = 0, Y = 0;       // centre
    double Rotation = 0;       // clockwise; a title glyph's top faces outward
    double Width = 0, Height = 0;
};

// A ring or frame, stroked along its centre line.
struct TPlacedRing {
    TSealShape Shape = TSealShape::Round;
    double Width = 0, Height = 0;  // of the centre line
    double CornerRadius = 0;       // of the centre line (rectangles)
    double StrokeWidth = 0;
};

struct TPlacedEmblem {
    TEmblemKind Kind = TEmblemKind::None;
    int Index = 0;
    std::string File;
    double X = 0, Y = 0;       // centre of the square box
    double Size = 0;           // side of the box
    // The picture once read (seal/render/EmblemFile.h); null: read when drawn.
    std::shared_ptr<const struct TEmblemPicture> Picture;
};

struct TSealLayout {
    TSealShape Shape = TSealShape::Round;
    double Width = 0, Height = 0;   // outline (outer edge of the outer ring)
    double CornerRadius = 0;        // of the outline
    TColor Ink = 0;
    std::vector<TPlacedRing> Rings; // outer first
    TPlacedEmblem Emblem;           // Kind None: no emblem
    std::vector<TPlacedGlyph> Glyphs;
    // 阴文: the frame's inside (the innermost ring's inner edge) is ink and
    // the name's characters are cut out of it.
    bool Intaglio = false;
    double GroundWidth = 0, GroundHeight = 0, GroundCorner = 0;
    // The title's arc as placed: polar angles of the first and last
    // character's centres (both 0 for a straight or empty title). With an
    // automatic arc this is the arc the layout chose.
    double TitleStartDeg = 0, TitleEndDeg = 0;
    // Things the layout had to do to the design ("title compressed ...").
    std::vector<TMessage> Warnings;
    // Some warning says that items overlap, come closer than ItemGapMm,
    // or that characters are narrower than the readable floor.
    bool Collides = false;
};

// Advance of a character in the face, in ems (1 for a CJK ideograph in
// most faces). The layout asks for each character it places.
using TAdvanceFn = std::function<double(const std::string& face, const std::string& ch)>;

// Every character 1 em wide: layouts that do not depend on installed faces.
double UnitAdvance(const std::string& face, const std::string& ch);

// Checks the design (EDesignError), then places everything. A title or
// code that would overlap at its height is compressed, a line wider than
// the border allows is compressed, each with a warning; text that cannot be
// placed at all raises EDesignError.
TSealLayout LayoutSeal(const TSealDesign& design, const TAdvanceFn& advance = UnitAdvance);
// How many layouts this process has begun: what lets a test see that an
// edit lays the seal out once.
long LayoutsBegun();

// The auto arc's wish: the angle from the first character's centre to the
// last's for n ideographs (0 for one), centred on the top. The layout
// takes less where the ends would come within ItemGapMm of the code, a
// line or the emblem, and then narrows, then lowers the characters.
double AutoTitleSpan(int count);

// The smallest gap kept between neighbouring glyph boxes, mm.
inline constexpr double MinGlyphGapMm = 0.15;
// The gap kept between different items (title, code, each line, emblem)
// where the layout chooses their place, mm.
inline constexpr double ItemGapMm = 1.0;
// Narrowest width ratio an automatic title is given before its height is
// lowered: narrower characters stop reading as characters.
inline constexpr double TitleRatioFloor = 0.5;
// A title of letters only starts at this share of the design's height.
inline constexpr double LatinTitleHeightShare = 0.7;
