/*
 * Writes a placed seal layout as a JSON object with lengths in millimetres: the outer shape and
 * ink, each ring, the emblem, each glyph and the warnings. Each length goes through Mm, and the
 * ink is written as an RGB hex string. When a TDesignFaces is given, each glyph also carries the
 * family its face name stands for.
 */
#include "seal/render/LayoutJson.h"

#include "seal/model/DesignFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <cmath>
#include <cstdio>

namespace {

// Layout values are exact to far below a micrometre; four decimals keep the
// file readable.
double Mm(double v) {
    // For example, 12.345678 becomes 12.3457; a tiny negative value rounds to -0, which equals 0
    // and is replaced here, so the file never shows "-0".
    const double r = std::round(v * 1e4) / 1e4;
    return r == 0 ? 0 : r;
}

const char* ShapeName(TSealShape s) { return ShapeKindInfo(s).Name; }

const char* RoleName(TGlyphRole r) {
    switch (r) {
    case TGlyphRole::Title: return "title";
    case TGlyphRole::Code: return "code";
    case TGlyphRole::Line: return "line";
    case TGlyphRole::Name: return "name";
    }
    // Reached only by a value outside the four named roles.
    return "";
}

}  // namespace

QJsonObject LayoutToJson(const TSealLayout& l, const TDesignFaces* faces) {
    QJsonObject o{{"format", "sigilcraft-seal-layout"}, {"version", 1},       {"unit", "mm"},
                  {"shape", ShapeName(l.Shape)},        {"width", Mm(l.Width)}, {"height", Mm(l.Height)},
                  {"cornerRadius", Mm(l.CornerRadius)}};
    const TColor ink = ColorToRGB(l.Ink);
    char hex[8];
    // Eight bytes hold "#RRGGBB" and its terminator; the ink is converted to RGB first so that the
    // channels can be read.
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", GetRValue(ink), GetGValue(ink), GetBValue(ink));
    o["ink"] = hex;
    QJsonArray rings;
    for (const TPlacedRing& r : l.Rings)
        rings.append(QJsonObject{{"shape", ShapeName(r.Shape)},
                                 {"width", Mm(r.Width)},
                                 {"height", Mm(r.Height)},
                                 {"cornerRadius", Mm(r.CornerRadius)},
                                 {"stroke", Mm(r.StrokeWidth)}});
    o["rings"] = rings;
    // With no emblem the key is still written, as null.
    if (l.Emblem.Kind == TEmblemKind::None) {
        o["emblem"] = QJsonValue::Null;
    } else {
        QJsonObject e{{"x", Mm(l.Emblem.X)}, {"y", Mm(l.Emblem.Y)}, {"size", Mm(l.Emblem.Size)}};
        // A built-in emblem is written as its index; any other kind besides None is written as its
        // file path.
        if (l.Emblem.Kind == TEmblemKind::Builtin) e["builtin"] = l.Emblem.Index;
        else e["file"] = QString::fromStdString(l.Emblem.File);
        o["emblem"] = e;
    }
    QJsonArray glyphs;
    for (const TPlacedGlyph& g : l.Glyphs) {
        QJsonObject j{{"char", QString::fromStdString(g.Char)},
                      {"face", QString::fromStdString(g.Face)},
                      {"role", RoleName(g.Role)},
                      {"run", g.Run},
                      {"x", Mm(g.X)},
                      {"y", Mm(g.Y)},
                      {"rotation", Mm(g.Rotation)},
                      {"width", Mm(g.Width)},
                      {"height", Mm(g.Height)}};
        // The family is added only when faces were passed in.
        if (faces) j["family"] = QString::fromStdString(faces->Family(g.Face));
        glyphs.append(j);
    }
    o["glyphs"] = glyphs;
    QJsonArray warnings;
    // Only each warning's English text is kept; its kind and fields are not written.
    for (const TMessage& w : l.Warnings) warnings.append(QString::fromStdString(w.English()));
    o["warnings"] = warnings;
    return o;
}

std::string LayoutToJsonText(const TSealLayout& layout, const TDesignFaces* faces) {
    return QJsonDocument(LayoutToJson(layout, faces)).toJson(QJsonDocument::Indented).toStdString();
}
