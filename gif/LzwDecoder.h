// Variable-length-code LZW decompression as GIF uses it: the code stream in
// (any pieces), index bytes out (into any pieces of room). Knows nothing of
// rows, pictures or files; damaged codes are a status, not an exception.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "gif/LzwError.h"

class TLzwDecoder {
public:
    enum class TStatus {
        NeedInput,   // every code byte given is used; more may follow
        OutputFull,  // the room given is filled; call again with more room
        End,         // the end code
        Damaged,     // a code that cannot be: the rest of the stream means nothing
    };

    // literalWidth: bits of one index, 1..11 (GIF asks 2..8). A suspect
    // stream (its literal width was not believable) trusts only literals
    // straight after a clear code and stops at any other code.
    explicit TLzwDecoder(int literalWidth, bool suspect = false);
    ~TLzwDecoder();
    TLzwDecoder(const TLzwDecoder&) = delete;
    TLzwDecoder& operator=(const TLzwDecoder&) = delete;

    // Decodes codes from in[0, inCount) into out[0, outCount); inUsed and
    // outMade say how much of each was used. Bytes of the room past outMade
    // may be set to zero (a string is written in whole blocks). Once End or
    // Damaged is returned, later calls return the same and use nothing.
    TStatus Decode(const std::uint8_t* in, std::size_t inCount, std::size_t& inUsed, std::uint8_t* out,
                   std::size_t outCount, std::size_t& outMade);

private:
    struct State;
    std::unique_ptr<State> state_;
};
