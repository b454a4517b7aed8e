// LZW decompression as GIF uses it, straight into pixels of 1 or 4 bits
// packed most significant first, one after another with no row breaks. As
// in TLzwBufferDecoder, every string the table holds was written before, so
// a code keeps only where its string starts (in pixels) and its length, and
// writing it is one bit-shifted copy from there. The packed pixels are the
// only memory the strings need: a 1-bit frame is decoded in an eighth of
// the room index bytes would take, with no table of bytes beside it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "gif/LzwDecoder.h"

class TLzwPackedDecoder {
public:
    using TStatus = TLzwDecoder::TStatus;

    // literalWidth and suspect as for TLzwDecoder; pixelBits 1 or 4. A
    // literal keeps its low pixelBits bits.
    TLzwPackedDecoder(int literalWidth, int pixelBits, bool suspect = false);
    ~TLzwPackedDecoder();
    TLzwPackedDecoder(const TLzwPackedDecoder&) = delete;
    TLzwPackedDecoder& operator=(const TLzwPackedDecoder&) = delete;

    // Decodes codes from in[0, inCount) into pixels [made, count) of buffer,
    // which holds `bytes` bytes, at least count pixels' worth, and moves made
    // on. Every call gets the same buffer, untouched between calls. Bits past
    // pixel made may be written with anything, up to the buffer's end; the
    // statuses and pixels are those of TLzwBufferDecoder given count bytes.
    // ELzwError when the buffer is another or too small.
    TStatus Decode(const std::uint8_t* in, std::size_t inCount, std::size_t& inUsed, std::uint8_t* buffer,
                   std::size_t bytes, std::size_t count, std::size_t& made);

private:
    struct State;
    std::unique_ptr<State> state_;
};
