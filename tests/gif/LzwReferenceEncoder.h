// The LZW encoder as it stood before its string table was rebuilt for speed,
// kept only as the reference the new one must match byte for byte: same
// codes, same clear after code 4094, same widths.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

class TLzwReferenceEncoder {
public:
    explicit TLzwReferenceEncoder(int literalWidth);
    ~TLzwReferenceEncoder();
    TLzwReferenceEncoder(const TLzwReferenceEncoder&) = delete;
    TLzwReferenceEncoder& operator=(const TLzwReferenceEncoder&) = delete;

    void Write(const std::uint8_t* indexes, std::size_t count);
    void Finish();
    std::vector<std::uint8_t>& Output() { return out_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::vector<std::uint8_t> out_;
};
