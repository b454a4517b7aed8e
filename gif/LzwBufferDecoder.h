// LZW decompression as GIF uses it, into one buffer that receives the whole
// output. Every string the table holds was written to that buffer before, so
// a code keeps only where its string sits and how long it is, and writing it
// is one copy from there: no per-code table of bytes to build, no prefix
// chain to walk. The code stream may still come in any pieces.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "gif/LzwDecoder.h"

class TLzwBufferDecoder {
public:
    using TStatus = TLzwDecoder::TStatus;

    // literalWidth and suspect as for TLzwDecoder.
    explicit TLzwBufferDecoder(int literalWidth, bool suspect = false);
    ~TLzwBufferDecoder();
    TLzwBufferDecoder(const TLzwBufferDecoder&) = delete;
    TLzwBufferDecoder& operator=(const TLzwBufferDecoder&) = delete;

    // Decodes codes from in[0, inCount) into buffer[made, size) and moves
    // made on; inUsed says how much input was used. Every call gets the same
    // buffer and size, untouched between calls: later strings are copied
    // from the bytes made earlier. Bytes past made may be written with
    // anything. The statuses mean what TLzwDecoder's do, with OutputFull
    // once made reaches size; the bytes made are those TLzwDecoder makes
    // into rooms adding up to size. ELzwError when the buffer is another.
    TStatus Decode(const std::uint8_t* in, std::size_t inCount, std::size_t& inUsed, std::uint8_t* buffer,
                   std::size_t size, std::size_t& made);

private:
    struct State;
    std::unique_ptr<State> state_;
};
