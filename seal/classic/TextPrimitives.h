// The six text operations every glyph of the seal goes through.
#pragma once
#include <string>
#include <vector>

#include "seal/classic/SealCanvas.h"

// Width / cell height of the text in the font's current font; neither the
// font nor the canvas's font slot changes.
int MeasureTextWidth(TSealCanvas& surface, const std::string& text, TSealFont& font);
int MeasureTextHeight(TSealCanvas& surface, const std::string& text, TSealFont& font);

// The next three derive a new current font of character width w (by its
// magnitude; 0 keeps the face's own) and put it into the surface's slot.
int MeasureNarrowedWidth(TSealCanvas& surface, const std::string& text, TSealFont& font, int w);
// Draws with the top-left corner of the first character cell at (x, y).
void DrawNarrowedText(TSealCanvas& surface, int x, int y, int w, const std::string& text, TSealFont& font);
// As DrawNarrowedText, the text turned r degrees clockwise about (x, y).
void DrawRotatedText(TSealCanvas& surface, int r, int x, int y, const std::string& text, TSealFont& font,
                     int w);
