// Packs LZW codes least significant bit first, as GIF stores them; the
// tests build their code streams with it.
#pragma once
#include <cstdint>
#include <vector>

class TestBitPacker {
public:
    void Put(unsigned code, int width) {
        acc_ |= static_cast<std::uint64_t>(code) << bits_;
        bits_ += width;
        while (bits_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_));
            acc_ >>= 8;
            bits_ -= 8;
        }
    }
    // The bytes so far, the last one padded with 0 bits.
    std::vector<std::uint8_t> Finish() {
        if (bits_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_));
        acc_ = 0;
        bits_ = 0;
        return out_;
    }

private:
    std::vector<std::uint8_t> out_;
    std::uint64_t acc_ = 0;
    int bits_ = 0;
};
