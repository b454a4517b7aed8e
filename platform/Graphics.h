// The picture framework the system's graphics plug into: persistent objects
// that assign to each other, the abstract graphic with its notifications,
// the raster bitmap, and the registry of picture file formats.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/IndexedImage.h"
#include "platform/Stream.h"
#include "platform/Types.h"

class TPersistent {
public:
    virtual ~TPersistent() = default;
    virtual std::string ClassName() const = 0;
    // Copies source into this object; source may be null ("absent").
    // The default hands over to source->AssignTo(this).
    virtual void Assign(TPersistent* source);

protected:
    // The default raises EConvertError "Cannot assign a X to a Y".
    virtual void AssignTo(TPersistent* dest);
    friend class TPersistentAccess;
};

enum class TProgressStage { psStarting, psRunning, psEnding };

class TBitmap;

class TGraphic : public TPersistent {
public:
    using TNotifyEvent = std::function<void(TGraphic& sender)>;
    using TProgressEvent =
        std::function<void(TGraphic& sender, TProgressStage stage, int percent, const std::string& msg)>;

    virtual bool Empty() { return Width() == 0 || Height() == 0; }
    virtual int Width() = 0;
    virtual int Height() = 0;
    virtual void SetWidth(int w) = 0;
    virtual void SetHeight(int h) = 0;
    virtual bool Transparent() { return transparent_; }
    virtual void SetTransparent(bool value);

    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) = 0;
    virtual void LoadFromFile(const std::string& fileName);
    virtual void SaveToFile(const std::string& fileName);

    // Draws the picture stretched into rect of the destination bitmap.
    virtual void Draw(TBitmap& dest, const TRect& rect) = 0;

    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

protected:
    virtual void Changed();
    void Progress(TProgressStage stage, int percent, const std::string& msg);

    bool transparent_ = false;
};

enum class TPixelFormat { pf1bit = 1, pf4bit = 4, pf8bit = 8, pf24bit = 24 };

// A raster of 1, 4, 8 or 24 bits a pixel. Rows are held top-down, each
// DibRowBytes long, so a row is one contiguous run that painters can wrap;
// the BMP file image stores them bottom-up. New or enlarged area is white.
class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    TBitmap(int width, int height, TPixelFormat format = TPixelFormat::pf24bit);
    TBitmap(const TBitmap&);
    TBitmap& operator=(const TBitmap&);

    std::string ClassName() const override { return "TBitmap"; }
    void Assign(TPersistent* source) override;

    int Width() override { return width_; }
    int Height() override { return height_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int w) override { SetSize(w, height_); }
    void SetHeight(int h) override { SetSize(width_, h); }
    // Keeps the overlapping content; new area is white.
    void SetSize(int width, int height);
    bool Empty() override { return width_ == 0 || height_ == 0; }

    TPixelFormat PixelFormat() const { return format_; }
    int BitsPerPixel() const { return static_cast<int>(format_); }
    // Converts the pixels; to 24 bits the content is kept exactly, to fewer
    // bits each pixel takes the nearest colour of the new format's palette.
    void SetPixelFormat(TPixelFormat format);
    bool Monochrome() const { return monochrome_; }
    void SetMonochrome(bool value) { monochrome_ = value; }

    // 2, 16 or 256 entries for indexed formats, empty for 24 bits.
    std::vector<TRGBQuad>& Palette() { return palette_; }
    const std::vector<TRGBQuad>& Palette() const { return palette_; }

    // Row r, 0 at the top: DibRowBytes(Width, BitsPerPixel) bytes.
    std::uint8_t* ScanLine(int row) { return data_.data() + static_cast<std::size_t>(row) * stride_; }
    const std::uint8_t* ScanLine(int row) const { return data_.data() + static_cast<std::size_t>(row) * stride_; }
    int RowBytes() const { return stride_; }
    std::uint8_t* Bits() { return data_.data(); }

    // Takes over the image's rows as they are, without a copy, and its
    // palette (missing entries black); the bitmap becomes 1, 4 or 8 bits.
    void Adopt(TIndexedImage&& image);

    // The palette entry closest to the colour (lower index on a tie); the
    // colour itself, resolved to RGB, at 24 bits.
    TColor NearestColor(TColor color) const;
    TColor Pixel(int x, int y) const;          // resolved through the palette
    void SetPixel(int x, int y, TColor color);  // 24 bits: exact; indexed: nearest entry
    void Fill(TColor color);

    // Transparent colour: in automatic mode the bottom-left pixel, flagged
    // with TransparentColorFlag; once set, the fixed colour given.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color);
    void SetTransparentAuto() { fixedTransparent_ = false; }

    void LoadFromStream(TStream& stream) override;  // a BMP file image
    void SaveToStream(TStream& stream) override;    // a BMP file image
    void Draw(TBitmap& dest, const TRect& rect) override;
    // As Draw, leaving out every pixel of the given colour (RGB compared).
    void DrawTransparent(TBitmap& dest, const TRect& rect, TColor transparentColor);

    // Largest side and pixel count LoadFromStream accepts.
    static constexpr int MaxSide = 32768;
    static constexpr std::int64_t MaxPixels = std::int64_t(1) << 28;

private:
    void Allocate(int width, int height, TPixelFormat format);
    int NearestIndex(TColor c) const;

    int width_ = 0, height_ = 0, stride_ = 0;
    TPixelFormat format_ = TPixelFormat::pf24bit;
    bool monochrome_ = false;
    bool fixedTransparent_ = false;
    TColor transparentColor_ = clWhite;
    std::vector<TRGBQuad> palette_;
    TPixelRows data_;
};

// Default palettes of the indexed formats (black/white, the 16 standard
// colours, and a 256-entry palette with the 6x6x6 cube).
std::vector<TRGBQuad> DefaultPalette(TPixelFormat format);
