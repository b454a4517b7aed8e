// Hand-made GIF files for the reading tests: each part of a file as bytes,
// put together with <<, so that a test's file reads as its recipe.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gif/GifImage.h"
#include "platform/Stream.h"

namespace gifr {

using Bytes = std::vector<std::uint8_t>;

// The left vector is taken by value and returned, so a chain like b << x << y appends each part in
// turn and yields a new file.
inline Bytes operator<<(Bytes b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
    return b;
}
inline Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Writes a 16-bit value low byte first, as GIF stores all words. For example, W(300) gives {0x2C,
// 0x01}.
inline Bytes W(unsigned v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; }

// Colour of entry i in the tables of the hand-made files.
inline std::uint8_t R(int i) { return static_cast<std::uint8_t>(10 + 20 * i); }
// Together with R and B this gives entry 3 the colour (70, 170, 21). The entries differ from one
// another, so a wrong index shows up as a wrong colour.
inline std::uint8_t G(int i) { return static_cast<std::uint8_t>(200 - 10 * i); }
inline std::uint8_t B(int i) { return static_cast<std::uint8_t>(7 * i); }

// A table of `bits` bits has 1 << bits entries of three bytes each. Table(2) is therefore 12
// bytes: entries 0 to 3.
inline Bytes Table(int bits) {
    Bytes t;
    for (int i = 0; i < (1 << bits); ++i) t = t << Bytes{R(i), G(i), B(i)};
    return t;
}

// Header and screen descriptor; globalBits 0 means no global table.
inline Bytes Header(int w, int h, int globalBits = 2, int background = 0, const std::string& sig = "GIF89a") {
    Bytes b = Str(sig);
    b = b << W(static_cast<unsigned>(w)) << W(static_cast<unsigned>(h));
    // 0x80 marks a global table, 0x70 sets all colour-resolution bits, and the low three bits hold
    // the table size as bits - 1. For example, globalBits 2 gives 0xF1, and no table gives 0x70.
    std::uint8_t flags = globalBits ? static_cast<std::uint8_t>(0x80 | 0x70 | (globalBits - 1)) : 0x70;
    // Background index, then a pixel aspect byte of 0.
    b = b << Bytes{flags, static_cast<std::uint8_t>(background), 0};
    if (globalBits) b = b << Table(globalBits);
    return b;
}

// A graphic control block is always 8 bytes: introducer 0x21, label 0xF9, block size 4, packed
// flags, delay (low byte first), transparent index, and a zero terminator.
inline Bytes Gce(int flags, unsigned delay, int transparent) {
    Bytes b{0x21, 0xF9, 4, static_cast<std::uint8_t>(flags)};
    return b << W(delay) << Bytes{static_cast<std::uint8_t>(transparent), 0};
}

inline Bytes SubBlocks(const std::vector<std::string>& strings) {
    Bytes b;
    // Each string becomes one sub-block preceded by its length, and a zero byte closes the run. An
    // empty string therefore writes a zero length byte, which a reader takes as the terminator.
    for (auto& s : strings) b = b << Bytes{static_cast<std::uint8_t>(s.size())} << Str(s);
    b.push_back(0);
    return b;
}

inline Bytes Comment(const std::vector<std::string>& strings) { return Bytes{0x21, 0xFE} << SubBlocks(strings); }

inline Bytes Loop(unsigned count, const std::string& id = "NETSCAPE2.0") {
    Bytes b = Bytes{0x21, 0xFF, 11} << Str(id);
    // The loop sub-block is 1 followed by the repeat count, low byte first. For example, count
    // 0x1234 gives {1, 0x34, 0x12}.
    std::string data{'\x01', static_cast<char>(count & 0xFF), static_cast<char>(count >> 8)};
    return b << SubBlocks({data});
}

// Packs codes least significant bit first into data sub-blocks.
inline Bytes DataBlock(int codeSize, const std::vector<std::pair<unsigned, int>>& codes, bool terminator = true) {
    Bytes data;
    std::uint64_t acc = 0;
    int bits = 0;
    for (auto [c, w] : codes) {
        // Each code is placed above the bits still pending, and whole bytes are flushed as soon as
        // eight have gathered. For example, codes (4,3), (0,3), (1,3) fill bits 0 to 8: the first
        // byte is 0x44 and one zero bit stays pending.
        acc |= std::uint64_t(c) << bits;
        bits += w;
        while (bits >= 8) {
            data.push_back(static_cast<std::uint8_t>(acc));
            acc >>= 8;
            bits -= 8;
        }
    }
    // The last partial byte keeps its unused high bits at zero.
    if (bits) data.push_back(static_cast<std::uint8_t>(acc));
    Bytes b{static_cast<std::uint8_t>(codeSize)};
    // The packed data is cut into sub-blocks of at most 255 bytes, each preceded by its length.
    // For example, 300 bytes become 255 and 45.
    for (std::size_t i = 0; i < data.size(); i += 255) {
        std::size_t n = std::min<std::size_t>(255, data.size() - i);
        b.push_back(static_cast<std::uint8_t>(n));
        b.insert(b.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
    }
    // Leaving out the terminator lets a test build a file whose image data never ends.
    if (terminator) b.push_back(0);
    return b;
}

// 2x2 picture with the indices 0 1 / 2 3 (code size 2).
inline Bytes Pixels0123() { return DataBlock(2, {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {5, 4}}); }

// An image descriptor is 10 bytes: separator 0x2C, then left, top, width and height as words, then
// a flags byte. The local table, if any, comes next, and the data block goes last.
inline Bytes Image(int w, int h, const Bytes& data, int localBits = 0, bool interlaced = false, int left = 0, int top = 0) {
    Bytes b{0x2C};
    b = b << W(static_cast<unsigned>(left)) << W(static_cast<unsigned>(top)) << W(static_cast<unsigned>(w))
      << W(static_cast<unsigned>(h));
    // Flag 0x80 with the size as localBits - 1 marks a local table, and 0x40 marks interlacing.
    // For example, localBits 3 with interlacing gives 0xC2.
    std::uint8_t flags = static_cast<std::uint8_t>((localBits ? 0x80 | (localBits - 1) : 0) | (interlaced ? 0x40 : 0));
    b.push_back(flags);
    if (localBits) b = b << Table(localBits);
    return b << data;
}

inline void Load(TGIFImage& img, const Bytes& file) {
    TMemoryStream s(file);
    img.LoadFromStream(s);
}

// Returns the message of the first std::exception the load raises, or an empty string when loading
// succeeds. Exceptions of other types pass through.
inline std::string LoadError(const Bytes& file) {
    TGIFImage img;
    try {
        Load(img, file);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The TColor that a decoder should produce for index i of any table built by Table.
inline TColor Entry(int i) { return RGBColor(R(i), G(i), B(i)); }

}  // namespace gifr
