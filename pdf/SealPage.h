// Finishing the one-page seal PDF that Qt's PDF writer draws: the page's
// box to the exact size (Qt rounds page sizes to whole points), and the
// aged look as a soft mask over the vector drawing.
#pragma once
#include <cstdint>
#include <vector>

// An 8-bit grey picture, top row first: 255 keeps the ink, 0 takes it away.
struct TGreyMask {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Pixels;  // Width * Height
};

// pdf: a one-page PDF whose drawing hangs from its page's top-left corner.
// The page's box becomes widthPt x heightPt from that corner; a mask, when
// given, covers the whole new box. Raises EPdfError (BadSeal).
std::vector<std::uint8_t> FinishSealPage(const std::vector<std::uint8_t>& pdf, double widthPt, double heightPt,
                                         const TGreyMask* mask);
