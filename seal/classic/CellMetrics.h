// The text cell of a face: how tall a line of it is and where its baseline
// sits below the cell's top. Faces with typographic metrics (the OS/2
// table's ascender and descender; for CJK faces the ideographic em box) are
// measured by them, others by their ascent plus descent.
#pragma once

class QFont;

struct TCellMetrics {
    int Ascent = 0;  // cell top to baseline, pixels
    int Height = 0;  // cell height, pixels
    bool Typographic = false;  // measured by the OS/2 ascender and descender
};

// At the font's pixel size (a font sized in points is measured at the
// size Qt gives it). Safe to call from several threads.
TCellMetrics CellMetrics(const QFont& font);
