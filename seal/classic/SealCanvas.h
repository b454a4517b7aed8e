// The drawing facility the seal is drawn through: a font with the size,
// character width and rotation model of the seal, and a canvas that paints
// onto a 24-bit TBitmap's own rows. Nothing is anti-aliased: the render
// pass smooths by its 3 x 3 filter, so one ink on white stays on the line
// from white to the ink.
#pragma once
#include <memory>
#include <string>

#include <QFont>

#include "platform/Graphics.h"
#include "seal/classic/SealSettings.h"

struct TSize {
    int cx = 0, cy = 0;
    bool operator==(const TSize&) const = default;
};

// Description (face, bold, colour, size) plus the current font derived from
// it. Setting the size makes a fresh current font of the face's own width
// and no rotation; Derive replaces the current font's width and escapement.
class TSealFont {
public:
    // Point sizes become pixels at dpiY vertical pixels per inch.
    explicit TSealFont(int dpiY = DefaultDpiY);

    const std::string& Name() const { return name_; }
    // An empty name keeps the face.
    void SetName(const std::string& name);
    bool Bold() const { return bold_; }
    void SetBold(bool bold);
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }

    // s points: height -(s * P / 72) rounded to nearest, halves away from zero.
    void SetSize(int points);
    // Negative: an em height of that many pixels.
    int Height() const { return height_; }
    // The em height in pixels the height asks for.
    int PixelHeight() const;
    int Resolution() const { return resolution_; }

    // Current font: character width (0: the face's own) and escapement in
    // tenths of a degree counterclockwise.
    int Width() const { return width_; }
    int Escapement() const { return escapement_; }
    // A new current font: the width is taken by its magnitude.
    void Derive(int width, int escapement);

    // The Qt font of the face, bold and em height, without width or rotation.
    const QFont& QtFont() const { return qfont_; }
    // Mean advance of a..z at the face's own width, measured when the face,
    // weight or size changes; copies carry it.
    double AverageCharWidth() const;
    // Horizontal scale the current width asks for (1 when the width is 0).
    double HorizontalScale() const;

private:
    void Refresh();

    std::string name_;
    bool bold_ = false;
    TColor color_ = clBlack;
    int resolution_;
    int height_ = 0;
    int width_ = 0;
    int escapement_ = 0;
    QFont qfont_;
    double averageCharWidth_ = 0;
};

// Paints on a bitmap's rows in place (a bitmap of fewer bits is converted to
// 24 first). The bitmap must outlive the canvas and keep its size meanwhile.
class TSealCanvas {
public:
    explicit TSealCanvas(TBitmap& bitmap);
    ~TSealCanvas();
    TSealCanvas(const TSealCanvas&) = delete;
    TSealCanvas& operator=(const TSealCanvas&) = delete;

    TBitmap& Bitmap() { return bitmap_; }
    TRect ClipRect() const { return {0, 0, bitmap_.Width(), bitmap_.Height()}; }

    // Text paints only its glyph pixels.
    void SetTransparentTextBackground();
    void SetPen(TColor color, int width);
    // Ellipse inscribed in r, outlined with the pen centred on its edge and
    // filled white inside.
    void Ellipse(const TRect& r);
    // Opaque copy into r, resampled by dropping or repeating rows and columns.
    void StretchDraw(const TRect& r, TBitmap& source);

    // The font slot: text is measured and drawn in this font and its colour.
    void SetFont(const TSealFont& font);
    const TSealFont& Font() const { return font_; }
    // Width and cell height of the text in the slot font (see CellMetrics).
    TSize TextExtent(const std::string& text);
    // (x, y) is the top-left corner of the first character's cell; under an
    // escapement the string turns about that point.
    void TextOut(int x, int y, const std::string& text);

private:
    struct Impl;
    TBitmap& bitmap_;
    TSealFont font_;
    TColor penColor_ = clBlack;
    int penWidth_ = 1;
    std::unique_ptr<Impl> impl_;
};
