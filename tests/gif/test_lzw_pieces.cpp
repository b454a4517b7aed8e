// The LZW decoder against a plain one kept here (a string per code, one
// byte at a time), on code streams made to reach the decoder's edges: long
// strings cut by small rooms, the last entries of a full table, a clear put
// off after the table is full, damage at the end of a piece. Every stream
// is fed in pieces of many sizes into rooms of many sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gif/LzwBufferDecoder.h"
#include "gif/LzwDecoder.h"
#include "gif/LzwPackedDecoder.h"
#include "test_bit_packer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Status = TLzwDecoder::TStatus;

struct Result {
    Bytes out;
    Status status = Status::NeedInput;
    std::size_t used = 0;  // bytes up to the last bit of the last code read
};

// The plain decoder: the whole stream at once, into room enough.
Result Reference(const Bytes& codes, int literalWidth) {
    const unsigned clear = 1u << literalWidth, endCode = clear + 1;
    std::vector<Bytes> table;
    auto reset = [&] {
        table.assign(clear + 2, {});
        for (unsigned i = 0; i < clear; ++i) table[i] = {static_cast<std::uint8_t>(i)};
    };
    reset();
    int width = literalWidth + 1;
    std::size_t bitPos = 0;
    int prev = -1;
    Result r;
    for (;;) {
        if (bitPos + static_cast<std::size_t>(width) > codes.size() * 8) {
            r.used = codes.size();
            return r;
        }
        unsigned code = 0;
        for (int i = 0; i < width; ++i, ++bitPos)
            code |= static_cast<unsigned>((codes[bitPos / 8] >> (bitPos % 8)) & 1) << i;
        r.used = (bitPos + 7) / 8;
        if (code == endCode) {
            r.status = Status::End;
            return r;
        }
        if (code == clear) {
            reset();
            width = literalWidth + 1;
            prev = -1;
            continue;
        }
        const bool known = code < table.size() && (code < clear || code > endCode);
        if (prev < 0) {
            if (code >= clear) {
                r.status = Status::Damaged;
                return r;
            }
        } else if (!known && code != table.size()) {
            r.status = Status::Damaged;
            return r;
        }
        Bytes s;
        if (known) {
            s = table[code];
        } else if (prev >= 0 && table.size() < 4096) {
            s = table[static_cast<std::size_t>(prev)];
            s.push_back(s[0]);
        } else {
            r.status = Status::Damaged;
            return r;
        }
        if (prev >= 0 && table.size() < 4096) {
            Bytes entry = table[static_cast<std::size_t>(prev)];
            entry.push_back(s[0]);
            table.push_back(entry);
            if (table.size() >= (1u << width) && width < 12) ++width;
        }
        r.out.insert(r.out.end(), s.begin(), s.end());
        prev = static_cast<int>(code);
    }
}

// Decoded `piece` bytes of code at a time into rooms of `room` bytes, each
// call checked against what its status promises. Nothing past a room is
// written; past what was made, only zeros.
Result Pieces(const Bytes& codes, int literalWidth, std::size_t piece, std::size_t room, std::size_t most) {
    constexpr std::uint8_t kUntouched = 0xEE;
    TLzwDecoder d(literalWidth);
    Bytes out(most + 64, kUntouched);
    std::size_t at = 0, made = 0;
    Result r;
    for (int calls = 0;; ++calls) {
        const std::size_t give = std::min(piece, codes.size() - at);
        const std::size_t space = std::min(room, out.size() - made);
        std::size_t used = 99, got = 99;
        r.status = d.Decode(codes.data() + at, give, used, out.data() + made, space, got);
        EXPECT_LE(used, give);
        EXPECT_LE(got, space);
        if (r.status == Status::NeedInput) {
            EXPECT_EQ(used, give) << "call " << calls;
        }
        if (r.status == Status::OutputFull) {
            EXPECT_EQ(got, space) << "call " << calls;
        }
        for (std::size_t i = made + space; i < std::min(made + space + 32, out.size()); ++i)
            if (out[i] != kUntouched) {
                ADD_FAILURE() << "call " << calls << " wrote past its room, at " << i - made - space;
                break;
            }
        at += used;
        made += got;
        if (r.status == Status::End || r.status == Status::Damaged) break;
        if (r.status == Status::NeedInput && at == codes.size()) break;
        if (r.status == Status::OutputFull && made == out.size()) break;
    }
    for (std::size_t i = made; i < out.size(); ++i)
        if (out[i] != kUntouched && out[i] != 0) {
            ADD_FAILURE() << "byte " << i << " past the output was written: " << int(out[i]);
            break;
        }
    out.resize(made);
    r.out = std::move(out);
    r.used = at;
    return r;
}

// Decoded `piece` bytes of code at a time by the buffer decoder into one
// buffer of `size` bytes, each call checked against what its status
// promises. Nothing past the buffer is written.
Result IntoBuffer(const Bytes& codes, int literalWidth, std::size_t piece, std::size_t size) {
    constexpr std::uint8_t kUntouched = 0xEE;
    TLzwBufferDecoder d(literalWidth);
    Bytes out(size + 64, kUntouched);
    std::size_t at = 0, made = 0;
    Result r;
    for (int calls = 0;; ++calls) {
        const std::size_t give = std::min(piece, codes.size() - at);
        const std::size_t before = made;
        std::size_t used = 99;
        r.status = d.Decode(codes.data() + at, give, used, out.data(), size, made);
        EXPECT_LE(used, give);
        EXPECT_GE(made, before);
        EXPECT_LE(made, size);
        if (r.status == Status::NeedInput) {
            EXPECT_EQ(used, give) << "call " << calls;
        }
        if (r.status == Status::OutputFull) {
            EXPECT_EQ(made, size) << "call " << calls;
        }
        at += used;
        if (r.status != Status::NeedInput || at == codes.size()) break;
    }
    for (std::size_t i = size; i < out.size(); ++i)
        if (out[i] != kUntouched) {
            ADD_FAILURE() << "wrote past the buffer, at " << i - size;
            break;
        }
    out.resize(made);
    r.out = std::move(out);
    r.used = at;
    return r;
}

// Codes a sound decoder accepts, chosen at random: literals and table codes
// up to the one being defined; `recent` in 16 picks one of the newest codes
// (long strings). After the table fills, `fullFor` codes at 12 bits, then a
// clear; from `damageAt` on, the first code that can be past the next free
// one is.
struct Recipe {
    const char* name;
    int literalWidth;
    int count;
    int recent;
    int fullFor;
    int damageAt;  // -1: none
    bool endCode;
};

Bytes Make(const Recipe& r, unsigned seed) {
    std::mt19937 rng(seed);
    const unsigned clear = 1u << r.literalWidth;
    TestBitPacker w;
    int width = r.literalWidth + 1;
    unsigned nextFree = clear + 2;
    bool havePrev = false;
    int sinceFull = 0;
    w.Put(clear, width);
    for (int i = 0; i < r.count; ++i) {
        if (r.damageAt >= 0 && i >= r.damageAt && nextFree + 1 < (1u << width)) {
            w.Put(nextFree + 1, width);
            return w.Finish();
        }
        unsigned code;
        if (!havePrev) {
            code = rng() % clear;
        } else if (static_cast<int>(rng() % 16) < r.recent) {
            code = nextFree >= 4096 ? 4095 : nextFree - std::min<unsigned>(rng() % 3, nextFree - clear - 2);
        } else {
            const unsigned pick = rng() % (nextFree - 2 + (nextFree < 4096 ? 1 : 0));
            code = pick < clear ? pick : pick + 2;
        }
        w.Put(code, width);
        if (havePrev && nextFree < 4096) {
            ++nextFree;
            if (nextFree >= (1u << width) && width < 12) ++width;
        }
        havePrev = true;
        if (nextFree >= 4096 && ++sinceFull > r.fullFor) {
            w.Put(clear, width);
            width = r.literalWidth + 1;
            nextFree = clear + 2;
            havePrev = false;
            sinceFull = 0;
        }
    }
    if (r.endCode) w.Put(clear + 1, width);
    return w.Finish();
}

const Recipe kRecipes[] = {
    // Every code one of the newest: strings grow a byte a code, to 4,000
    // bytes and more.
    {"long_runs_2bit", 2, 12000, 16, 40, -1, true},
    {"long_runs_8bit", 8, 9000, 15, 300, -1, true},
    // Short strings at random: the table fills, stays full for a while and
    // starts over, three times.
    {"noise_4bit", 4, 14000, 2, 500, -1, true},
    // A clear code right as the table fills, and one put off for 3,000 codes.
    {"clear_at_full_2bit", 2, 9000, 8, 0, -1, true},
    {"clear_put_off_8bit", 8, 8000, 6, 3000, -1, true},
    // A code beyond the next free one after the strings grew long.
    {"damage_after_long_strings", 3, 3000, 14, 0, 2500, true},
    {"damage_early", 2, 200, 4, 0, 37, true},
    // No end code: the stream stops in the middle of the table's growth.
    {"cut_without_end", 5, 2500, 8, 0, -1, false},
};

class LzwPieces : public ::testing::TestWithParam<Recipe> {};

TEST_P(LzwPieces, MatchTheReferenceInAnyPiecesAndRooms) {
    const Recipe& recipe = GetParam();
    for (unsigned seed : {1u, 2u}) {
        const Bytes codes = Make(recipe, seed);
        const Result want = Reference(codes, recipe.literalWidth);
        ASSERT_FALSE(want.out.empty()) << recipe.name;
        const Status expected = recipe.damageAt >= 0 ? Status::Damaged
                                : recipe.endCode      ? Status::End
                                                      : Status::NeedInput;
        EXPECT_EQ(want.status, expected) << recipe.name;
        for (std::size_t piece : {1u, 7u, 8u, 9u, 255u, 1u << 20})
            for (std::size_t room : {1u, 5u, 16u, 17u, 1920u, 1u << 24}) {
                const Result got = Pieces(codes, recipe.literalWidth, piece, room, want.out.size());
                const std::string where = std::string(recipe.name) + " seed " + std::to_string(seed) +
                                          ", pieces of " + std::to_string(piece) + ", room " +
                                          std::to_string(room);
                EXPECT_EQ(got.status, want.status) << where;
                EXPECT_EQ(got.used, want.used) << where;
                ASSERT_EQ(got.out.size(), want.out.size()) << where;
                EXPECT_TRUE(got.out == want.out) << where;
            }
    }
}

// The buffer decoder, fed in pieces, into buffers as large as the whole
// output and shorter ones cut mid-string; a cut output must stop where the
// piece-wise decoder stops, given the same room in one call.
TEST_P(LzwPieces, BufferDecoderMatchesTheReference) {
    const Recipe& recipe = GetParam();
    for (unsigned seed : {1u, 2u}) {
        const Bytes codes = Make(recipe, seed);
        const Result want = Reference(codes, recipe.literalWidth);
        const std::size_t all = want.out.size();
        for (std::size_t piece : {1u, 7u, 8u, 9u, 255u, 1u << 20})
            for (std::size_t size : {all, all + 1, all + 100, all - 1, all / 2, all / 3 + 17, std::size_t(1)}) {
                const std::string where = std::string(recipe.name) + " seed " + std::to_string(seed) +
                                          ", pieces of " + std::to_string(piece) + ", buffer " +
                                          std::to_string(size) + " of " + std::to_string(all);
                const Result got = IntoBuffer(codes, recipe.literalWidth, piece, size);
                if (size >= all) {
                    // A buffer filled by the last pixel is reported full
                    // before anything after it.
                    const Status status = size == all ? Status::OutputFull : want.status;
                    EXPECT_EQ(got.status, status) << where;
                    if (size > all) {
                        EXPECT_EQ(got.used, want.used) << where;
                    }
                    EXPECT_TRUE(got.out == want.out) << where;
                    continue;
                }
                TLzwDecoder oneRoom(recipe.literalWidth);
                Bytes room(size);
                std::size_t cutUsed = 0, cutMade = 0;
                ASSERT_EQ(oneRoom.Decode(codes.data(), codes.size(), cutUsed, room.data(), size, cutMade),
                          Status::OutputFull);
                EXPECT_EQ(got.status, Status::OutputFull) << where;
                EXPECT_EQ(got.used, cutUsed) << where;
                ASSERT_EQ(got.out.size(), size) << where;
                EXPECT_TRUE(std::equal(got.out.begin(), got.out.end(), want.out.begin())) << where;
            }
    }
}

// Decoded `piece` bytes of code at a time by the packed decoder into pixels
// of `bits` bits, `count` of them in a buffer just large enough; unpacked
// again for comparing. Nothing past the buffer is written.
Result IntoPacked(const Bytes& codes, int literalWidth, int bits, std::size_t piece, std::size_t count) {
    constexpr std::uint8_t kUntouched = 0xEE;
    const std::size_t bytes = (count * static_cast<std::size_t>(bits) + 7) / 8;
    TLzwPackedDecoder d(literalWidth, bits);
    Bytes buffer(bytes + 64, kUntouched);
    std::size_t at = 0, made = 0;
    Result r;
    for (;;) {
        const std::size_t give = std::min(piece, codes.size() - at);
        std::size_t used = 0;
        r.status = d.Decode(codes.data() + at, give, used, buffer.data(), bytes, count, made);
        at += used;
        if (r.status != Status::NeedInput || at == codes.size()) break;
    }
    for (std::size_t i = bytes; i < buffer.size(); ++i)
        if (buffer[i] != kUntouched) {
            ADD_FAILURE() << "wrote past the buffer, at " << i - bytes;
            break;
        }
    for (std::size_t i = 0; i < made; ++i) {
        const std::size_t bit = i * static_cast<std::size_t>(bits);
        r.out.push_back(static_cast<std::uint8_t>((buffer[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1)));
    }
    r.used = at;
    return r;
}

// The packed decoder gives the buffer decoder's status, input used and
// pixels (their low bits), at 1 and 4 bits, whole and cut mid-string.
TEST_P(LzwPieces, PackedDecoderMatchesTheBufferDecoder) {
    const Recipe& recipe = GetParam();
    for (unsigned seed : {1u, 2u}) {
        const Bytes codes = Make(recipe, seed);
        const std::size_t all = Reference(codes, recipe.literalWidth).out.size();
        for (int bits : {1, 4})
            for (std::size_t piece : {1u, 9u, 255u, 1u << 20})
                for (std::size_t count : {all, all + 100, all - 1, all / 2, all / 3 + 17, std::size_t(1)}) {
                    const std::string where = std::string(recipe.name) + " seed " + std::to_string(seed) + ", " +
                                              std::to_string(bits) + " bits, pieces of " + std::to_string(piece) +
                                              ", " + std::to_string(count) + " of " + std::to_string(all);
                    Result want = IntoBuffer(codes, recipe.literalWidth, piece, count);
                    for (std::uint8_t& v : want.out) v &= static_cast<std::uint8_t>((1u << bits) - 1);
                    const Result got = IntoPacked(codes, recipe.literalWidth, bits, piece, count);
                    EXPECT_EQ(got.status, want.status) << where;
                    EXPECT_EQ(got.used, want.used) << where;
                    ASSERT_EQ(got.out.size(), want.out.size()) << where;
                    EXPECT_TRUE(got.out == want.out) << where;
                }
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, LzwPieces, ::testing::ValuesIn(kRecipes),
                         [](const auto& info) { return std::string(info.param.name); });

// The longest string a GIF table can hold (literal width 2, every code the
// newest: entry 4095 is 4,091 bytes), twice, into rooms about its length.
TEST(LzwPiecesEdges, LongestStringAroundItsRoom) {
    TestBitPacker w;
    int width = 3;
    unsigned nextFree = 6;
    w.Put(4, width);
    w.Put(1, width);
    while (nextFree < 4096) {
        w.Put(nextFree, width);
        if (++nextFree == (1u << width) && width < 12) ++width;
    }
    w.Put(4095, 12);
    w.Put(5, 12);
    const Bytes codes = w.Finish();
    const Result want = Reference(codes, 2);
    ASSERT_EQ(want.status, Status::End);
    const std::size_t longest = 4091;
    ASSERT_EQ(want.out.size(), 1 + (2 + longest) * (longest - 1) / 2 + longest);
    for (std::size_t room : {longest - 1, longest, longest + 1, longest + 15, longest + 16}) {
        const Result got = Pieces(codes, 2, 3, room, want.out.size());
        EXPECT_EQ(got.status, Status::End) << room;
        EXPECT_TRUE(got.out == want.out) << "room " << room;
    }
    // The buffer decoder with the longest string ending at, or just before or
    // after, the end of its buffer, where whole chunks no longer fit.
    const std::size_t all = want.out.size();
    for (std::size_t size : {all - 16, all - 15, all - 1, all + 1, all + 15, all + 16}) {
        const Result got = IntoBuffer(codes, 2, 3, size);
        EXPECT_EQ(got.status, size > all ? Status::End : Status::OutputFull) << size;
        EXPECT_TRUE(std::equal(got.out.begin(), got.out.end(), want.out.begin())) << "buffer " << size;
    }
}

}  // namespace
