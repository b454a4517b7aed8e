// Variable-length-code LZW compression as GIF uses it: index bytes in, the
// code stream out (codes packed least significant bit first, the code width
// growing from literal width + 1 to 12 bits, a clear code when the table is
// full). Knows nothing of rows, pictures or files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "gif/LzwError.h"

class TLzwEncoder {
public:
    // literalWidth: bits of one index, 2..8; the stream starts with a clear code.
    explicit TLzwEncoder(int literalWidth);
    ~TLzwEncoder();
    TLzwEncoder(const TLzwEncoder&) = delete;
    TLzwEncoder& operator=(const TLzwEncoder&) = delete;

    // Compresses the next indexes; each must be below 1 << literalWidth.
    void Write(const std::uint8_t* indexes, std::size_t count);
    // The pending string and the end code; the last byte is padded with 0 bits.
    void Finish();

    // Whole code bytes made so far. The caller may take bytes from the front
    // (erase them) between calls.
    std::vector<std::uint8_t>& Output() { return out_; }

    // Code bytes handed to a sink instead of Output(): in order, in batches
    // of a few kilobytes, the last of them by the end of Finish. Set before
    // the first Write.
    using TSink = void (*)(void* context, const std::uint8_t* bytes, std::size_t count);
    void SetSink(TSink sink, void* context);

private:
    struct State;
    std::unique_ptr<State> state_;
    std::vector<std::uint8_t> out_;
};

// Codes, and the last code assigned before the table starts over.
inline constexpr int LzwTableSize = 4096;
inline constexpr int LzwLastCode = 4094;
