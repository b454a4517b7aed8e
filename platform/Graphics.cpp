#include "platform/Graphics.h"

#include "platform/BmpFormat.h"

#include <algorithm>
#include <cstring>
#include <mutex>

// ---- TPersistent / TGraphic ------------------------------------------------

void TPersistent::Assign(TPersistent* source) {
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

TBitmap::TBitmap(int width, int height, TPixelFormat format) { Allocate(width, height, format); }

TBitmap::TBitmap(const TBitmap& o)
    : TGraphic(), width_(o.width_), height_(o.height_), stride_(o.stride_), format_(o.format_),
      monochrome_(o.monochrome_), fixedTransparent_(o.fixedTransparent_), transparentColor_(o.transparentColor_),
      palette_(o.palette_), data_(o.data_) {
    transparent_ = o.transparent_;
}

TBitmap& TBitmap::operator=(const TBitmap& o) {
    if (this != &o) {
        width_ = o.width_; height_ = o.height_; stride_ = o.stride_; format_ = o.format_;
        monochrome_ = o.monochrome_; palette_ = o.palette_; data_ = o.data_;
        fixedTransparent_ = o.fixedTransparent_; transparentColor_ = o.transparentColor_;
        transparent_ = o.transparent_;
    }
    return *this;
}

void TBitmap::Assign(TPersistent* source) {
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
    data_.assign(bytes, 0);
    if (bytes) Fill(clWhite);
}

void TBitmap::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    TBitmap old(*this);
    Allocate(width, height, format_);
    int w = std::min(width, old.width_), h = std::min(height, old.height_);
    int bytes = (w * BitsPerPixel()) / 8;  // whole bytes of the kept columns
    for (int y = 0; y < h; ++y) {
        std::memcpy(ScanLine(y), old.ScanLine(y), static_cast<std::size_t>(bytes));
        for (int x = (bytes * 8) / BitsPerPixel(); x < w; ++x) SetPixel(x, y, old.Pixel(x, y));
    }
    Changed();
}

int TBitmap::NearestIndex(TColor c) const {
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
    for (int y = 1; y < height_; ++y) std::memcpy(ScanLine(y), ScanLine(0), static_cast<std::size_t>(stride_));
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == format_) return;
    TBitmap old(*this);
    palette_.clear();
    Allocate(width_, height_, format);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel(x, y, old.Pixel(x, y));
    Changed();
}

TColor TBitmap::TransparentColor() const {
    if (fixedTransparent_) return transparentColor_;
    if (width_ == 0 || height_ == 0) return static_cast<TColor>(clWhite | TransparentColorFlag);
    return static_cast<TColor>(Pixel(0, height_ - 1) | TransparentColorFlag);
}

void TBitmap::SetTransparentColor(TColor color) {
    fixedTransparent_ = true;
    transparentColor_ = static_cast<TColor>(ColorToRGB(color) | TransparentColorFlag);
    Changed();
}

namespace {
void StretchInto(const TBitmap& src, TBitmap& dest, const TRect& rect, bool keyed, TColor key) {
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

// BMP file image: 14-byte file header, 40-byte info header, colour table,
// rows bottom-up.
void TBitmap::SaveToStream(TStream& stream) {
    if (width_ == 0 || height_ == 0) return;
    int bits = BitsPerPixel();
    int colors = format_ == TPixelFormat::pf24bit ? 0 : (1 << bits);
    std::uint32_t offset = 14 + 40 + 4 * colors;
    std::uint32_t image = static_cast<std::uint32_t>(stride_) * static_cast<std::uint32_t>(height_);
    std::vector<std::uint8_t> head(offset, 0);
    std::uint8_t* h = head.data();
    WriteBmpFileHeader(h, offset + image, offset);
    Put32(h + 14, 40);
    Put32(h + 18, static_cast<std::uint32_t>(width_));
    Put32(h + 22, static_cast<std::uint32_t>(height_));
    Put16(h + 26, 1);
    Put16(h + 28, static_cast<std::uint32_t>(bits));
    Put32(h + 34, image);
    for (int i = 0; i < colors; ++i) {
        const TRGBQuad& q = i < static_cast<int>(palette_.size()) ? palette_[i] : TRGBQuad{};
        head[54 + 4 * i] = q.rgbBlue;
        head[55 + 4 * i] = q.rgbGreen;
        head[56 + 4 * i] = q.rgbRed;
    }
    stream.WriteBuffer(head.data(), offset);
    for (int y = height_ - 1; y >= 0; --y) stream.WriteBuffer(ScanLine(y), stride_);
}

void TBitmap::LoadFromStream(TStream& stream) {
    auto bad = []() { throw EInvalidGraphic(PlatformMsg::InvalidBitmap); };
    std::int64_t start = stream.Position();
    std::int64_t avail = stream.Size() - start;
    if (avail == 0) {
        Allocate(0, 0, TPixelFormat::pf24bit);
        Changed();
        return;
    }
    std::uint8_t fh[14];
    if (avail < 14 + 40) bad();
    stream.ReadBuffer(fh, 14);
    if (fh[0] != 'B' || fh[1] != 'M') bad();
    std::uint32_t pixelOffset = Get32(fh + 10);
    std::uint32_t infoSize = stream.ReadDWord();
    if (infoSize < 40 || infoSize > 1024) bad();
    std::vector<std::uint8_t> info(infoSize);
    std::memcpy(info.data(), &infoSize, 4);
    stream.ReadBuffer(info.data() + 4, infoSize - 4);
    auto get16 = [&](std::size_t at) { return Get16(info.data() + at); };
    auto get32 = [&](std::size_t at) { return Get32(info.data() + at); };
    std::int32_t width = static_cast<std::int32_t>(get32(4));
    std::int32_t rawHeight = static_cast<std::int32_t>(get32(8));
    std::uint32_t bits = get16(14), compression = get32(16), used = get32(32);
    if (width < 0 || rawHeight == INT32_MIN) bad();
    bool topDown = rawHeight < 0;
    int height = topDown ? -rawHeight : rawHeight;
    if (width > MaxSide || height > MaxSide || std::int64_t(width) * height > MaxPixels) bad();
    if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32))) bad();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) bad();

    std::uint32_t rMask = 0x7C00, gMask = 0x03E0, bMask = 0x001F;
    if (bits == 32) { rMask = 0xFF0000; gMask = 0xFF00; bMask = 0xFF; }
    std::int64_t tablePos = start + 14 + infoSize;
    if (compression == 3) {
        if (infoSize >= 52) {
            rMask = get32(40); gMask = get32(44); bMask = get32(48);
        } else {
            stream.SetPosition(tablePos);
            rMask = stream.ReadDWord(); gMask = stream.ReadDWord(); bMask = stream.ReadDWord();
            tablePos += 12;
        }
    }
    std::vector<TRGBQuad> pal;
    if (bits <= 8) {
        std::uint32_t n = used == 0 || used > (1u << bits) ? (1u << bits) : used;
        std::vector<std::uint8_t> table(4 * n);
        stream.SetPosition(tablePos);
        stream.ReadBuffer(table.data(), static_cast<std::int64_t>(table.size()));
        pal.resize(std::size_t(1) << bits);
        for (std::uint32_t i = 0; i < n; ++i) pal[i] = TRGBQuad{table[4 * i], table[4 * i + 1], table[4 * i + 2], 0};
    }
    int srcStride = DibRowBytes(width, static_cast<int>(bits));
    if (avail < static_cast<std::int64_t>(pixelOffset) + std::int64_t(srcStride) * height) bad();
    stream.SetPosition(start + pixelOffset);

    TPixelFormat fmt = bits <= 8 ? static_cast<TPixelFormat>(bits) : TPixelFormat::pf24bit;
    palette_ = pal;
    Allocate(width, height, fmt);
    if (bits <= 8) palette_ = pal;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(srcStride));
    auto channel = [](std::uint32_t v, std::uint32_t mask) -> std::uint8_t {
        if (!mask) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        std::uint32_t max = mask >> shift;
        return static_cast<std::uint8_t>(((v & mask) >> shift) * 255 / max);
    };
    for (int i = 0; i < height; ++i) {
        int y = topDown ? i : height - 1 - i;
        std::uint8_t* dst = ScanLine(y);
        if (bits <= 8 || bits == 24) {
            stream.ReadBuffer(dst, srcStride);
            continue;
        }
        stream.ReadBuffer(row.data(), srcStride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t v = bits == 16 ? Get16(row.data() + 2 * x) : Get32(row.data() + 4 * x);
            dst[3 * x] = channel(v, bMask);
            dst[3 * x + 1] = channel(v, gMask);
            dst[3 * x + 2] = channel(v, rMask);
        }
    }
    monochrome_ = bits == 1;
    Changed();
}

// ---- TPicture --------------------------------------------------------------

namespace {
struct ClipFormat {
    std::uint32_t Format;
    std::string ClassName;
    TGraphicFactory Create;
};
std::mutex& RegistryLock() { static std::mutex m; return m; }
std::vector<TFileFormat>& FileFormatList() {
    static std::vector<TFileFormat> list{
        {"bmp", "Bitmaps", "TBitmap", [] { return std::unique_ptr<TGraphic>(new TBitmap()); }}};
    return list;
}
std::vector<ClipFormat>& ClipFormatList() { static std::vector<ClipFormat> list; return list; }

std::string LowerExtension(const std::string& fileName) {
    auto dot = fileName.find_last_of('.');
    auto slash = fileName.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = fileName.substr(dot + 1);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}
}  // namespace

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  const std::string& className, TGraphicFactory factory) {
    std::lock_guard lock(RegistryLock());
    auto& list = FileFormatList();
    std::string ext = extension;
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    list.erase(std::remove_if(list.begin(), list.end(), [&](const TFileFormat& f) { return f.Extension == ext; }),
               list.end());
    list.push_back({ext, description, className, std::move(factory)});
}

void TPicture::UnregisterGraphicClass(const std::string& className) {
    std::lock_guard lock(RegistryLock());
    auto& list = FileFormatList();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const TFileFormat& f) { return f.ClassName == className; }),
               list.end());
    auto& clips = ClipFormatList();
    clips.erase(std::remove_if(clips.begin(), clips.end(), [&](const ClipFormat& f) { return f.ClassName == className; }),
                clips.end());
}

const TFileFormat* TPicture::FindFileFormat(const std::string& extension) {
    std::lock_guard lock(RegistryLock());
    std::string ext = extension;
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& f : FileFormatList())
        if (f.Extension == ext) return &f;
    return nullptr;
}

std::vector<TFileFormat> TPicture::FileFormats() {
    std::lock_guard lock(RegistryLock());
    return FileFormatList();
}

void TPicture::RegisterClipboardFormat(std::uint32_t format, const std::string& className, TGraphicFactory factory) {
    std::lock_guard lock(RegistryLock());
    ClipFormatList().push_back({format, className, std::move(factory)});
}

void TPicture::LoadFromFile(const std::string& fileName) {
    std::string ext = LowerExtension(fileName);
    const TFileFormat* f = FindFileFormat(ext);
    if (!f) throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
    auto g = f->Create();
    g->LoadFromFile(fileName);
    graphic_ = std::move(g);
}

void TPicture::SaveToFile(const std::string& fileName) {
    if (graphic_) graphic_->SaveToFile(fileName);
}
