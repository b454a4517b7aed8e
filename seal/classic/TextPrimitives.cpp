#include "seal/classic/TextPrimitives.h"

#include <cstdint>

namespace {

// Measures in the font's current font, then puts the slot back as it was.
TSize ExtentIn(TSealCanvas& surface, const std::string& text, const TSealFont& font) {
    TSealFont saved = surface.Font();
    surface.SetFont(font);
    TSize size = surface.TextExtent(text);
    surface.SetFont(saved);
    return size;
}

// A new current font of width w and the given escapement, also put into the
// surface's slot together with the font's colour.
void SelectDerived(TSealCanvas& surface, TSealFont& font, int w, int escapement) {
    font.Derive(w, escapement);
    surface.SetFont(font);
}

}  // namespace

int MeasureTextWidth(TSealCanvas& surface, const std::string& text, TSealFont& font) {
    return ExtentIn(surface, text, font).cx;
}

int MeasureTextHeight(TSealCanvas& surface, const std::string& text, TSealFont& font) {
    return ExtentIn(surface, text, font).cy;
}

int MeasureNarrowedWidth(TSealCanvas& surface, const std::string& text, TSealFont& font, int w) {
    SelectDerived(surface, font, w, 0);
    return surface.TextExtent(text).cx;
}

void DrawNarrowedText(TSealCanvas& surface, int x, int y, int w, const std::string& text, TSealFont& font) {
    SelectDerived(surface, font, w, 0);
    surface.TextOut(x, y, text);
}

void DrawRotatedText(TSealCanvas& surface, int r, int x, int y, const std::string& text, TSealFont& font,
                     int w) {
    // Escapement counts tenths of a degree counterclockwise; whole turns
    // are dropped first so that no turn overflows it.
    SelectDerived(surface, font, w, -10 * (r % 360));
    surface.TextOut(x, y, text);
}
