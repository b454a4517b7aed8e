#include "seal/render/SealPng.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/Errors.h"

namespace {

struct TSink {
    std::vector<std::uint8_t>* Out;
    char Error[200] = "";
};

void OnError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<TSink*>(png_get_error_ptr(png));
    std::strncpy(sink->Error, message ? message : "unknown error", sizeof sink->Error - 1);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t size) {
    auto* sink = static_cast<TSink*>(png_get_io_ptr(png));
    bool full = false;
    try {
        sink->Out->insert(sink->Out->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        full = true;
    }
    // Outside the handler: png_error leaves by longjmp.
    if (full) png_error(png, "out of memory for the file's bytes");
}

void OnFlush(png_structp) {}

int FilterFlags(TPngFilter f) {
    switch (f) {
    case TPngFilter::None: return PNG_FILTER_NONE;
    case TPngFilter::Sub: return PNG_FILTER_SUB;
    case TPngFilter::Up: return PNG_FILTER_UP;
    case TPngFilter::Average: return PNG_FILTER_AVG;
    case TPngFilter::Paeth: return PNG_FILTER_PAETH;
    case TPngFilter::Adaptive: return PNG_ALL_FILTERS;
    case TPngFilter::SubOrUp: return PNG_FILTER_SUB | PNG_FILTER_UP;
    }
    return PNG_ALL_FILTERS;
}

int StrategyFlag(TPngStrategy s) {
    switch (s) {
    case TPngStrategy::Default: return Z_DEFAULT_STRATEGY;
    case TPngStrategy::Filtered: return Z_FILTERED;
    case TPngStrategy::Rle: return Z_RLE;
    }
    return Z_DEFAULT_STRATEGY;
}

// A picture whose every pixel of one alpha has one colour (a seal: pure
// ink at its coverage, clear pixels white) is written as palette indexes
// equal to the alpha, so that the filters see the coverage as they would
// the alpha channel, at a quarter of the bytes. IndexByAlpha fills the
// palette, or says false when some alpha carries two colours.
struct TAlphaPalette {
    QRgb Colours[256] = {};
    int Count = 0;  // entries up to the highest alpha used
};

bool IndexByAlpha(const QImage& image, TAlphaPalette& out) {
    // Each entry starts as a value no pixel of its alpha can hold: unused.
    for (unsigned a = 0; a < 256; ++a) out.Colours[a] = (a ^ 0xFFu) << 24;
    const auto used = [&](unsigned a) { return out.Colours[a] >> 24 == a; };
    const int w = image.width(), h = image.height();
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = row[x];
            const unsigned a = p >> 24;
            if (out.Colours[a] != p) {
                if (used(a)) return false;
                out.Colours[a] = p;
            }
        }
    }
    out.Count = 256;
    while (out.Count > 0 && !used(static_cast<unsigned>(out.Count - 1))) --out.Count;
    // Entries below the highest that no pixel uses are written as black.
    for (int a = 0; a < out.Count; ++a)
        if (!used(static_cast<unsigned>(a))) out.Colours[a] = 0;
    return true;
}

// Everything between setjmp and a longjmp is C data only, so that leaving
// by longjmp skips no destructor. palette: null for RGBA; indexes: a row
// of them, for a palette.
bool WriteImage(png_structp png, png_infop info, const QImage& image, const TAlphaPalette* palette,
                std::uint8_t* indexes, const TPngSettings& s) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        png_color colours[256];
        png_byte alphas[256];
        for (int i = 0; i < palette->Count; ++i) {
            const QRgb c = palette->Colours[i];
            colours[i] = {static_cast<png_byte>(qRed(c)), static_cast<png_byte>(qGreen(c)), static_cast<png_byte>(qBlue(c))};
            alphas[i] = static_cast<png_byte>(i);
        }
        png_set_PLTE(png, info, colours, palette->Count);
        // Entries past the table are opaque: the last one, 255, needs none.
        const int translucent = palette->Count < 256 ? palette->Count : 255;
        if (translucent > 0) png_set_tRNS(png, info, alphas, translucent, nullptr);
    }
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(image.dotsPerMeterX()),
                     static_cast<png_uint_32>(image.dotsPerMeterY()), PNG_RESOLUTION_METER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, FilterFlags(s.Filter));
    png_set_compression_level(png, s.Level);
    png_set_compression_strategy(png, StrategyFlag(s.Strategy));
    png_write_info(png, info);
    if (palette) {
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) indexes[x] = static_cast<std::uint8_t>(row[x] >> 24);
            png_write_row(png, indexes);
        }
    } else {
        // An ARGB32 pixel is one 32-bit word: B, G, R, A in memory on a
        // little-endian machine, A, R, G, B on a big-endian one.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        png_set_bgr(png);
#else
        png_set_swap_alpha(png);
#endif
        for (int y = 0; y < image.height(); ++y) png_write_row(png, image.constScanLine(y));
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

TPngSettings SealPngSettings(QSize size) {
    if (static_cast<long long>(size.width()) * size.height() < kSmallPngPixels)
        return {TPngFilter::Adaptive, 6, TPngStrategy::Default};
    return {};
}

std::vector<std::uint8_t> SealPngBytes(const QImage& image) { return SealPngBytes(image, SealPngSettings(image.size())); }

std::vector<std::uint8_t> SealPngBytes(const QImage& source, const TPngSettings& settings) {
    const QImage image = source.format() == QImage::Format_ARGB32 ? source : source.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) throw EInvalidGraphic("Cannot encode an empty picture as PNG");
    if (settings.Level < 0 || settings.Level > 9)
        throw EInvalidGraphic("PNG compression level " + std::to_string(settings.Level) + " is out of range; allowed 0 to 9");
    std::vector<std::uint8_t> bytes;
    // Seals compress to a few percent of their pixels; one reservation covers most.
    bytes.reserve(static_cast<std::size_t>(image.sizeInBytes() / 16) + 1024);
    TSink sink{&bytes};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
    if (!png) throw EOutOfResources("Cannot start the PNG writer");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw EOutOfResources("Cannot start the PNG writer");
    }
    png_set_write_fn(png, &sink, OnWrite, OnFlush);
    auto palette = std::make_unique<TAlphaPalette>();
    if (!settings.Palette || !IndexByAlpha(image, *palette)) palette.reset();
    std::vector<std::uint8_t> indexes(palette ? static_cast<std::size_t>(image.width()) : 0);
    const bool ok = WriteImage(png, info, image, palette.get(), indexes.data(), settings);
    png_destroy_write_struct(&png, &info);
    if (!ok) throw EInvalidGraphic(std::string("Cannot encode the seal as PNG: ") + sink.Error);
    return bytes;
}
