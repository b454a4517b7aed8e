/*
 * Helpers for colour tables and extension blocks: colour lookup and bit-count conversions, a
 * shared copy-on-write holder for tables, a cached grey ramp, and loop-block detection.
 * TColorTableRef shares one table among holders until Edit or an assignment gives a holder its
 * own.
 */
#include "gif/GifFileBlocks.h"

#include <algorithm>
#include <cstring>

#include "gif/GifConsts.h"
#include "platform/Errors.h"

TColor TableEntryColor(const std::uint8_t entry[3]) {
    // Red goes to the low byte, then green and blue, the same layout ColorToRGB gives, so the two
    // compare directly.
    return static_cast<TColor>(entry[0] | (entry[1] << 8) | (entry[2] << 16));
}

int FindColorIndex(const TColorTable& table, TColor color) {
    if (color == clNone) return -1;
    TColor rgb = ColorToRGB(color);
    int count = std::clamp(table.Count, 0, 256);
    for (int i = 0; i < count; ++i)
        if (TableEntryColor(table.Entries[i]) == rgb) return i;
    return -1;
}

int ColorCountToBits(int count) {
    // Only exact powers of two from 2 to 256 map to bits: 16 gives 4, while 0, 1, 3 or 300 raise.
    for (int bits = 1; bits <= 8; ++bits)
        if (count == (1 << bits)) return bits;
    throw EInvalidGraphicOperation(GifMsg::WrongGIFColors, TErrorKind::WrongColorCount);
}

std::uint8_t BitsForColorCount(int count) {
    std::uint8_t bits = 1;
    while (bits < 8 && (1 << bits) < count) ++bits;
    return bits;
}


namespace {
const std::shared_ptr<TColorTable>& EmptyTable() {
    // Every default holder shares this one empty table, so its use count is never 1 and Edit on
    // such a holder always copies first.
    static const std::shared_ptr<TColorTable> empty = std::make_shared<TColorTable>();
    return empty;
}
}  // namespace

TColorTableRef::TColorTableRef() : table_(EmptyTable()) {}

TColorTableRef::TColorTableRef(const TColorTable& table) : table_(std::make_shared<TColorTable>(table)) {}

TColorTableRef& TColorTableRef::operator=(const TColorTable& table) {
    // table may be this holder's own.
    table_ = std::make_shared<TColorTable>(table);
    return *this;
}

TColorTable& TColorTableRef::Edit() {
    if (table_.use_count() != 1) table_ = std::make_shared<TColorTable>(*table_);
    return *table_;
}

TColorTableRef GreyRampColorTable() {
    static const TColorTableRef ramp = [] {
        TColorTable t;
        t.Count = 256;
        for (int i = 0; i < 256; ++i) t.Entries[i][0] = t.Entries[i][1] = t.Entries[i][2] = static_cast<std::uint8_t>(i);
        return TColorTableRef(t);
    }();
    return ramp;
}

bool TGifExtensionBlock::IsLoopBlock() const {
    if (Kind != ekApplication || !Strings || Strings->empty()) return false;
    // The identifier is compared only as far as its recorded block size, at most 11 bytes; the
    // first sub-block must hold at least the id byte 1 and two count bytes.
    std::size_t n = std::min<std::size_t>(BlockBytes[0], 11);
    auto same = [&](const char* id) { return std::memcmp(BlockBytes.data() + 1, id, n) == 0; };
    if (!same("NETSCAPE2.0") && !same("ANIMEXTS1.0")) return false;
    const std::string& first = Strings->front();
    return first.size() >= 3 && static_cast<std::uint8_t>(first[0]) == 1;
}

