// A seal described in physical units: what the user asks for, before any
// layout. Lengths are millimetres, angles degrees. Plain value: copy it,
// compare it, hand it to another thread.
//
// Coordinates used by the layout and the renderers: origin at the seal's
// centre, x to the right, y downward. Arc angles are measured clockwise
// from the top (0 = 12 o'clock, 90 = 3 o'clock, -90 = 9 o'clock).
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/Errors.h"
#include "platform/Types.h"

// A design field that is unknown, of the wrong type or out of range. The
// message starts with the field's path ("title.height: ...").
class EDesignError : public EConvertError {
public:
    EDesignError(const std::string& field, const std::string& problem)
        : EConvertError(field + ": " + problem), field_(field) {}
    // The problem as an engine message; its field is the one named.
    EDesignError(const std::string& field, TMessageKind kind, std::vector<std::string> args = {})
        : EConvertError(TMessage(kind, std::move(args), field)), field_(field) {}
    EDesignError(const std::string& field, std::pair<TMessageKind, std::vector<std::string>> problem)
        : EDesignError(field, problem.first, std::move(problem.second)) {}
    // The same problem, its field put under another path ("FILE: title.height").
    EDesignError(const std::string& field, const EDesignError& inner)
        : EConvertError(Rebased(field, inner)), field_(field) {}
    const std::string& Field() const { return field_; }

private:
    static EConvertError Rebased(const std::string& field, const EDesignError& inner);
    std::string field_;
};

enum class TSealShape { Round, Oval, Rect };

struct TDesignShape {
    TSealShape Kind = TSealShape::Round;
    double WidthMm = 42;   // the diameter of a round seal
    double HeightMm = 42;  // equal to the width for a round seal
    double CornerMm = 0;   // rectangle only
    bool operator==(const TDesignShape&) const = default;
};

struct TDesignBorder {
    double WidthMm = 1.2;       // outer ring or frame; its outer edge is the outline
    double InnerGapMm = 0;      // from the outer ring's inner edge to the inner ring
    double InnerWidthMm = 0;    // 0: no inner ring
    bool operator==(const TDesignBorder&) const = default;
};

// The run of text along the upper arc.
struct TDesignTitle {
    std::string Text;
    std::string Face;            // empty: the default seal face
    double HeightMm = 6.5;       // em height of each character
    double WidthRatio = 0.75;    // character width over height (compression)
    double InsetMm = 0.8;        // from the innermost ring's inner edge to the glyph tops
    double TiltDeg = 0;          // extra clockwise turn of every glyph beyond facing outward
    bool AutoArc = true;         // span chosen from the character count, centred on the top
    double StartDeg = -125;      // explicit arc: centre angle of the first character
    double EndDeg = 125;         //               and of the last
    bool operator==(const TDesignTitle&) const = default;
};

// An optional number along the lower arc, read left to right, upright.
struct TDesignCode {
    std::string Text;
    std::string Face;
    double HeightMm = 2.4;
    double WidthRatio = 0.9;
    double SpanDeg = 70;         // from the first character's centre to the last's
    double InsetMm = 0.6;
    bool operator==(const TDesignCode&) const = default;
};

// A horizontal line of text.
struct TDesignLine {
    std::string Text;
    std::string Face;
    double HeightMm = 5;
    double WidthRatio = 0.8;
    double OffsetMm = 0;         // of the line's centre below the seal's centre (negative: above)
    bool operator==(const TDesignLine&) const = default;
};

enum class TEmblemKind { None, Builtin, File };

struct TDesignEmblem {
    TEmblemKind Kind = TEmblemKind::None;
    int Index = 0;               // builtin: 0..24
    std::string File;            // file: an SVG or PNG picture
    double SizeMm = 14;          // side of the square box the picture is fitted into
    double OffsetMm = 0;         // of the box's centre below the seal's centre
    bool operator==(const TDesignEmblem&) const = default;
};

// A personal name seal: the characters in a grid inside a rectangle, read
// right column first, top to bottom.
struct TDesignName {
    std::string Text;            // empty: not a name seal
    std::string Face;
    bool AutoSuffix = true;      // 2 characters + 之印, 3 characters + 印
    std::string Suffix;          // used when AutoSuffix is false (may be empty)
    double MarginMm = 0.8;       // inside the frame, and between cells
    bool Intaglio = false;       // 阴文: the characters cut white out of a ground of ink filling the frame
    bool operator==(const TDesignName&) const = default;
};

// The aged look (seal/AgedLook.h): uneven ink, small breaks, paper grain.
// Strength 0 is the clean seal; the same seed wears the same way.
struct TDesignAged {
    int Strength = 0;            // 0..100
    int Seed = 1;
    bool operator==(const TDesignAged&) const = default;
};

struct TSealDesign {
    std::string Convention;      // one line: what this design follows (presets state it)
    TDesignShape Shape;
    TDesignBorder Border;
    TDesignTitle Title;
    TDesignCode Code;
    std::vector<TDesignLine> Lines;
    TDesignEmblem Emblem;
    std::string Ink = "red";     // "red", "green", "blue", "purple" or "#RRGGBB"
    bool Bold = true;            // every text in the bold weight of its face
    TDesignName Name;
    TDesignAged Aged;
    bool operator==(const TSealDesign&) const = default;
};

// The ink's colour; raises EDesignError (field "ink") for a text that is
// neither a named ink nor #RRGGBB.
TColor DesignInkColor(const std::string& ink);

// The characters of the name seal: the name plus its suffix.
std::string NameSealText(const TDesignName& name);

// A text field must be UTF-8 (no stray bytes, no surrogate halves) of at
// most maxChars characters; raises EDesignError naming the field.
void CheckDesignText(const std::string& field, const std::string& text, std::size_t maxChars);

// Checks every field's range and the fields' agreement with each other
// (a round seal's width equals its height, a name seal is a rectangle...).
// Raises EDesignError naming the first field at fault.
void ValidateDesign(const TSealDesign& design);
