#include "seal/classic/CellMetrics.h"

#include <QByteArray>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>
#include <QString>

#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

namespace {

// Ascender and descender in ems (descender negative, as stored).
struct TypoEms {
    double Ascender = 0, Descender = 0;
};

std::int16_t BigEndian16(const QByteArray& b, int at) {
    return static_cast<std::int16_t>((static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]));
}

std::optional<TypoEms> ReadTypoEms(const QFont& font) {
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid() || raw.unitsPerEm() <= 0) return std::nullopt;
    // sTypoAscender and sTypoDescender sit at bytes 68 and 70 of every
    // version but Apple's 68-byte original, which ends just before them.
    const QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() < 72) return std::nullopt;
    const int ascender = BigEndian16(os2, 68), descender = BigEndian16(os2, 70);
    if (ascender - descender <= 0) return std::nullopt;
    return TypoEms{ascender / raw.unitsPerEm(), descender / raw.unitsPerEm()};
}

// Reading a table costs more than the drawing it serves; a face's ems do
// not change while the program runs.
std::optional<TypoEms> CachedTypoEms(const QFont& font) {
    using Key = std::tuple<QString, QString, bool>;
    static std::mutex lock;
    static std::map<Key, std::optional<TypoEms>> cache;
    const QFontInfo info(font);
    const Key key{info.family(), info.styleName(), info.bold()};
    {
        std::lock_guard<std::mutex> hold(lock);
        auto it = cache.find(key);
        if (it != cache.end()) return it->second;
    }
    const std::optional<TypoEms> ems = ReadTypoEms(font);
    std::lock_guard<std::mutex> hold(lock);
    cache.emplace(key, ems);
    return ems;
}

}  // namespace

TCellMetrics CellMetrics(const QFont& font) {
    const double px = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    if (const std::optional<TypoEms> ems = CachedTypoEms(font)) {
        // Rounded as a whole, so an em-box face has a cell of exactly one em.
        return {static_cast<int>(std::lround(ems->Ascender * px)),
                static_cast<int>(std::lround((ems->Ascender - ems->Descender) * px)), true};
    }
    const QFontMetrics fm(font);
    return {fm.ascent(), fm.ascent() + fm.descent(), false};
}
