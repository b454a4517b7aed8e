// The render pass: the whole seal from the settings, drawn at 1x into the
// preview and at 3x into a work bitmap, then filtered 3 x 3 into the preview.
#pragma once
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "seal/classic/SealSettings.h"

// Largest preview side the pass will draw; larger ones are refused before
// any surface is made (the 3x work bitmap grows with the square of it).
inline constexpr int MaxSealSidePx = 4096;

// One title character as laid out on one scale.
struct TTitleGlyph {
    float Angle = 0;  // a, degrees counterclockwise, 90 at the top
    float X = 0, Y = 0;  // reference point after the pull toward the centre
    int Left = 0, Top = 0;  // RoundHalfUp of X and Y: the cell's top-left corner
    int Rotation = 0;  // degrees clockwise
};

struct TTitleLayout {
    int Scale = 1;
    float Radius = 0, Step = 0, Total = 0, Start = 0;
    int CharWidth = 0;
    std::vector<TTitleGlyph> Glyphs;
};

// Title positions for n characters on scale k (1 or 3), on the circle of
// the geometry's RadiusMm at its resolution; the ring pen, character width
// and circle space are pixel quantities, scaled by its PixelScale.
TTitleLayout LayoutTitle(const TSealGeometry& geometry, int scale, int count, int wordWidth, int wordSpace,
                         int circleSpace);

// What a pass measured and where it put things, for callers that want to
// see it (tests, diagnostics).
struct TRenderTrace {
    int Width = 0, Height = 0;
    TRect Ring1x, Ring3x;
    int EmblemSide = 0, EmblemLeft = 0, EmblemTop = 0;  // d, L, T at 1x
    bool RidersPlaced = false;
    int Baseline = 0;  // B
    int Rider1Top = 0, Rider1Height = 0, Rider1Width = 0, Rider1Left = 0;
    int Rider2Top = 0, Rider2Width = 0, Rider2Left = 0;
    std::vector<std::string> TitleChars;
    TTitleLayout Title1x, Title3x;
    TSpacingCopies Spacing;  // WordSpace, CircleSpace and WordWidth as the pass read them
    bool Completed = false;
};

// Runs one pass with W = H = geometry.SidePx, the title radius from
// geometry.RadiusMm, point sizes at geometry.DpiY and every pixel quantity
// (ring pen and inset, character widths, circle space, shifts, the
// baseline offset) times geometry.PixelScale. Everything the pass
// reads is in its arguments, so passes on several threads do not meet. The
// preview is replaced by a W x H 24-bit bitmap; on success it holds the
// filtered seal with its transparent flag set. When the pass stops with an
// error (a shift that is not an integer: EConvertError), the preview keeps
// the unfiltered 1x drawing made so far. A side below 1 pixel (a diameter
// below 1 mm) leaves an empty preview and raises nothing; a side above
// MaxSealSidePx raises EOutOfResources and leaves an empty preview.
void RenderSeal(const TSealSettings& settings, const TSealGeometry& geometry, TBitmap& preview,
                TRenderTrace* trace = nullptr);

// Every pixel that is not pure white becomes the colour; the bitmap is
// converted to 24 bits first.
void RecolorEmblem(TBitmap& bitmap, TColor color);

// Every preview pixel := the per-channel 3 x 3 box average of the work
// bitmap (fraction dropped). work is 3W x 3H, preview W x H, both 24 bits.
void Downsample3x3(int W, int H, const TBitmap& work, TBitmap& preview);
