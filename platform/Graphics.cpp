/*
 * Gives the graphic classes their shared behaviour and implements the raster bitmap. Assign is
 * double dispatch: the target calls the source's AssignTo, whose default throws. Files are read
 * whole into a memory stream before LoadFromStream decodes them. TBitmap holds top-down rows of
 * stride_ bytes in data_, plus a palette below 24 bits. SetSize and SetPixelFormat copy the
 * bitmap, rebuild it through Allocate, carry pixels back through Pixel and SetPixel, and then fire
 * Changed.
 */
#include "platform/Graphics.h"

#include <algorithm>
#include <cstring>
#include <mutex>

// ---- TPersistent / TGraphic ------------------------------------------------

void TPersistent::Assign(TPersistent* source) {
    // The source decides whether it can copy itself here; if no override knows this pair, the base
    // AssignTo's EConvertError names the source's class first.
    if (source) {
        source->AssignTo(this);
        return;
    }
    throw EConvertError(PlatformMsg::CannotAssign("nil", ClassName()));
}

void TPersistent::AssignTo(TPersistent* dest) {
    throw EConvertError(PlatformMsg::CannotAssign(ClassName(), dest ? dest->ClassName() : "nil"));
}

void TGraphic::SetTransparent(bool value) {
    // Only an actual change stores the flag and notifies, so setting the same value twice fires
    // OnChange once.
    if (value != transparent_) {
        transparent_ = value;
        Changed();
    }
}

void TGraphic::Changed() {
    if (OnChange) OnChange(*this);
}

void TGraphic::Progress(TProgressStage stage, int percent, const std::string& msg) {
    if (OnProgress) OnProgress(*this, stage, percent, msg);
}

// A read failure or size refusal throws before LoadFromStream runs, so the graphic is left
// unchanged.
void TGraphic::LoadFromFile(const std::string& fileName) {
    // Whole into memory first: a pipe has no size to seek to.
    TMemoryStream m(ReadWholeFile(fileName));
    LoadFromStream(m);
}

void TGraphic::SaveToFile(const std::string& fileName) {
    // Built in memory first so a failure never leaves a half-written file.
    TMemoryStream m;
    SaveToStream(m);
    WriteFileAtomically(fileName, m.Memory(), m.Size());
}

// ---- palettes --------------------------------------------------------------

namespace {
constexpr std::uint8_t Standard16[16][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

TRGBQuad Quad(int r, int g, int b) {
    return TRGBQuad{static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(r), 0};
}
TColor QuadColor(const TRGBQuad& q) { return RGBColor(q.rgbRed, q.rgbGreen, q.rgbBlue); }
}  // namespace

// The sizes match Allocate's 1 << format check: 2, 16, and at 8 bits 16 + 216 + 24 = 256. Cube
// levels are 0, 51, ..., 255, and the grey ramp runs 8, 18, ..., 238. At 24 bits the palette is
// empty.
std::vector<TRGBQuad> DefaultPalette(TPixelFormat format) {
    std::vector<TRGBQuad> p;
    switch (format) {
        case TPixelFormat::pf1bit:
            p = {Quad(0, 0, 0), Quad(255, 255, 255)};
            break;
        case TPixelFormat::pf4bit:
            for (auto& c : Standard16) p.push_back(Quad(c[0], c[1], c[2]));
            break;
        case TPixelFormat::pf8bit:
            for (auto& c : Standard16) p.push_back(Quad(c[0], c[1], c[2]));
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 6; ++g)
                    for (int b = 0; b < 6; ++b) p.push_back(Quad(r * 51, g * 51, b * 51));
            for (int i = 0; i < 24; ++i) p.push_back(Quad(8 + i * 10, 8 + i * 10, 8 + i * 10));
            break;
        case TPixelFormat::pf24bit:
            break;
    }
    return p;
}

// ---- TBitmap ---------------------------------------------------------------

namespace {
// One block copy: the rows' allocator would otherwise copy byte by byte.
void CopyRows(TPixelRows& to, const TPixelRows& from) {
    to.resize(from.size());
    if (!from.empty()) std::memcpy(to.data(), from.data(), from.size());
}
}  // namespace

TBitmap::TBitmap(int width, int height, TPixelFormat format) { Allocate(width, height, format); }

// TGraphic is default-constructed, so OnChange and OnProgress are not copied; transparent_ belongs
// to the base and is set in the body.
TBitmap::TBitmap(const TBitmap& o)
    : TGraphic(), width_(o.width_), height_(o.height_), stride_(o.stride_), format_(o.format_),
      monochrome_(o.monochrome_), fixedTransparent_(o.fixedTransparent_), transparentColor_(o.transparentColor_),
      palette_(o.palette_) {
    CopyRows(data_, o.data_);
    transparent_ = o.transparent_;
}

TBitmap& TBitmap::operator=(const TBitmap& o) {
    if (this != &o) {
        width_ = o.width_; height_ = o.height_; stride_ = o.stride_; format_ = o.format_;
        monochrome_ = o.monochrome_; palette_ = o.palette_;
        CopyRows(data_, o.data_);
        fixedTransparent_ = o.fixedTransparent_; transparentColor_ = o.transparentColor_;
        transparent_ = o.transparent_;
    }
    return *this;
}

void TBitmap::Assign(TPersistent* source) {
    // A null source empties the bitmap to 0 x 0 in its current format. Classes other than TBitmap
    // go to the base, which lets their AssignTo try.
    if (!source) {
        Allocate(0, 0, format_);
        Changed();
        return;
    }
    if (auto* b = dynamic_cast<TBitmap*>(source)) {
        *this = *b;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

void TBitmap::Allocate(int width, int height, TPixelFormat format) {
    if (width < 0 || height < 0) throw EInvalidGraphic(PlatformMsg::InvalidBitmap);
    width_ = width;
    height_ = height;
    format_ = format;
    stride_ = DibRowBytes(width, static_cast<int>(format));
    if (format == TPixelFormat::pf24bit) {
        palette_.clear();
    } else if (palette_.size() != (std::size_t(1) << static_cast<int>(format))) {
        palette_ = DefaultPalette(format);
    }
    std::size_t bytes = static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height);
    data_.resize(bytes);
    // Zeroing gives defined padding bytes past each row's last pixel, which SetPixel never writes.
    // At indexed formats, Fill's white becomes the nearest palette entry.
    if (bytes) std::memset(data_.data(), 0, bytes);
    if (bytes) Fill(clWhite);
}

void TBitmap::Adopt(TIndexedImage&& image) {
    const int bits = image.BitsPerPixel;
    // Rows too short for Height full rows are refused; longer rows are accepted and trimmed below.
    if (image.Width < 0 || image.Height < 0 || (bits != 1 && bits != 4 && bits != 8) ||
        image.Rows.size() < static_cast<std::size_t>(image.RowBytes()) * static_cast<std::size_t>(image.Height))
        throw EInvalidGraphic(PlatformMsg::InvalidBitmap);
    width_ = image.Width;
    height_ = image.Height;
    format_ = static_cast<TPixelFormat>(bits);
    stride_ = DibRowBytes(width_, bits);
    palette_ = std::move(image.Palette);
    // New entries are all-zero TRGBQuads, the black the header promises; entries beyond 1 << bits
    // are dropped.
    palette_.resize(std::size_t(1) << bits);
    data_ = std::move(image.Rows);
    data_.resize(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_));
    monochrome_ = bits == 1;
    image = TIndexedImage();
    Changed();
}

void TBitmap::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    TBitmap old(*this);
    Allocate(width, height, format_);
    // Whole bytes of the overlap are copied as a block, and the pixels of a last partial byte one
    // by one. At 4 bits with w = 5, bytes = 20 / 8 = 2 covers x 0 to 3, and x = 4 goes through
    // SetPixel. At 24 bits no pixel loop runs.
    int w = std::min(width, old.width_), h = std::min(height, old.height_);
    int bytes = (w * BitsPerPixel()) / 8;  // whole bytes of the kept columns
    for (int y = 0; y < h; ++y) {
        std::memcpy(ScanLine(y), old.ScanLine(y), static_cast<std::size_t>(bytes));
        for (int x = (bytes * 8) / BitsPerPixel(); x < w; ++x) SetPixel(x, y, old.Pixel(x, y));
    }
    Changed();
}

int TBitmap::NearestIndex(TColor c) const {
    // Uses squared RGB distance. The strict < keeps the lower index on a tie, and an exact match
    // ends the search. An empty palette gives 0.
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    int best = 0;
    long bestD = -1;
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        const auto& q = palette_[i];
        long d = (q.rgbRed - r) * (q.rgbRed - r) + (q.rgbGreen - g) * (q.rgbGreen - g) +
                 (q.rgbBlue - b) * (q.rgbBlue - b);
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
            if (d == 0) break;
        }
    }
    return best;
}

TColor TBitmap::NearestColor(TColor color) const {
    color = ColorToRGB(color);
    if (palette_.empty()) return color;
    return QuadColor(palette_[NearestIndex(color)]);
}

TColor TBitmap::Pixel(int x, int y) const {
    const std::uint8_t* row = ScanLine(y);
    // 24-bit pixels lie in the order blue, green, red. At 4 bits an even x is the high nibble, so
    // x = 3 reads the low nibble of byte 1. At 1 bit, x = 10 reads byte 1, bit 7 - 2 = 5.
    switch (format_) {
        case TPixelFormat::pf24bit:
            return RGBColor(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        case TPixelFormat::pf8bit:
            return QuadColor(palette_[row[x]]);
        case TPixelFormat::pf4bit:
            return QuadColor(palette_[(row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F]);
        case TPixelFormat::pf1bit:
            return QuadColor(palette_[(row[x / 8] >> (7 - (x & 7))) & 1]);
    }
    return clBlack;
}

void TBitmap::SetPixel(int x, int y, TColor color) {
    color = ColorToRGB(color);
    std::uint8_t* row = ScanLine(y);
    // Indexed writes mask out only this pixel's bits, so neighbours sharing the byte are kept; the
    // positions mirror Pixel.
    switch (format_) {
        case TPixelFormat::pf24bit:
            row[3 * x] = static_cast<std::uint8_t>(GetBValue(color));
            row[3 * x + 1] = static_cast<std::uint8_t>(GetGValue(color));
            row[3 * x + 2] = static_cast<std::uint8_t>(GetRValue(color));
            break;
        case TPixelFormat::pf8bit:
            row[x] = static_cast<std::uint8_t>(NearestIndex(color));
            break;
        case TPixelFormat::pf4bit: {
            int shift = (x & 1) ? 0 : 4;
            row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & ~(0x0F << shift)) | (NearestIndex(color) << shift));
            break;
        }
        case TPixelFormat::pf1bit: {
            int bit = 7 - (x & 7);
            row[x / 8] = static_cast<std::uint8_t>((row[x / 8] & ~(1 << bit)) | (NearestIndex(color) << bit));
            break;
        }
    }
}

void TBitmap::Fill(TColor color) {
    if (width_ == 0 || height_ == 0) return;
    for (int x = 0; x < width_; ++x) SetPixel(x, 0, color);
    // Only row 0 pays a nearest-colour search per pixel; the other rows are copied from it whole,
    // padding included.
    for (int y = 1; y < height_; ++y) std::memcpy(ScanLine(y), ScanLine(0), static_cast<std::size_t>(stride_));
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == format_) return;
    TBitmap old(*this);
    // Clearing makes Allocate install the new format's default palette, even when the old palette
    // happened to have the right size.
    palette_.clear();
    Allocate(width_, height_, format);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel(x, y, old.Pixel(x, y));
    Changed();
}

TColor TBitmap::TransparentColor() const {
    if (fixedTransparent_) return transparentColor_;
    if (width_ == 0 || height_ == 0) return static_cast<TColor>(clWhite | TransparentColorFlag);
    // The bottom-left pixel: rows run top-down, so it lies in row height_ - 1.
    return static_cast<TColor>(Pixel(0, height_ - 1) | TransparentColorFlag);
}

void TBitmap::SetTransparentColor(TColor color) {
    fixedTransparent_ = true;
    transparentColor_ = static_cast<TColor>(ColorToRGB(color) | TransparentColorFlag);
    Changed();
}

namespace {
void StretchInto(const TBitmap& src, TBitmap& dest, const TRect& rect, bool keyed, TColor key) {
    // Nearest-neighbour scaling: dest x samples sx = (x - Left) * srcW / rw, with the product
    // taken in 64 bits. A 100-wide source in a 200-wide rect maps x - Left = 150 to sx = 75.
    // Clipping to dest keeps x - Left within 0 to rw - 1, so sx stays inside the source.
    int rw = rect.Width(), rh = rect.Height();
    if (rw <= 0 || rh <= 0 || src.Width() == 0 || src.Height() == 0) return;
    key = ColorToRGB(key);
    int x0 = std::max(rect.Left, 0), x1 = std::min(rect.Right, dest.Width());
    int y0 = std::max(rect.Top, 0), y1 = std::min(rect.Bottom, dest.Height());
    bool fast = src.PixelFormat() == TPixelFormat::pf24bit && dest.PixelFormat() == TPixelFormat::pf24bit;
    for (int y = y0; y < y1; ++y) {
        int sy = static_cast<int>(static_cast<std::int64_t>(y - rect.Top) * src.Height() / rh);
        for (int x = x0; x < x1; ++x) {
            int sx = static_cast<int>(static_cast<std::int64_t>(x - rect.Left) * src.Width() / rw);
            if (fast && !keyed) {
                std::memcpy(dest.ScanLine(y) + 3 * x, src.ScanLine(sy) + 3 * sx, 3);
                continue;
            }
            TColor c = src.Pixel(sx, sy);
            // The key is compared with the source pixel's RGB, before any snapping to dest's
            // palette.
            if (keyed && c == key) continue;
            dest.SetPixel(x, y, c);
        }
    }
}
}  // namespace

void TBitmap::Draw(TBitmap& dest, const TRect& rect) { StretchInto(*this, dest, rect, false, clNone); }

void TBitmap::DrawTransparent(TBitmap& dest, const TRect& rect, TColor transparentColor) {
    StretchInto(*this, dest, rect, true, transparentColor);
}
