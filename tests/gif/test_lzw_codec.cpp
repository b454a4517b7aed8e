// The LZW codec on its own: golden pairs of indexes and code streams in both
// directions, whole and fed in pieces, and the decoder's statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "TestData.h"
#include "gif/LzwBufferDecoder.h"
#include "gif/LzwDecoder.h"
#include "gif/LzwEncoder.h"
#include "TestRows.h"
#include "test_bit_packer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Status = TLzwDecoder::TStatus;

Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    EXPECT_TRUE(f.good()) << path;
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct Golden {
    std::string name;
    int literalWidth;
    Bytes indexes, codes;
};

// Five runs of one colour then another colour, literal width 2. By hand:
// clear 4, 1, 6 ("11", made as it is read), 6, then 2 in four bits (code 8
// was just assigned) and end 5: 100 001 110 110 0010 0101, least
// significant bit first.
Golden HandMade() { return {"hand", 2, {1, 1, 1, 1, 1, 2}, {0x8C, 0x2D, 0x05}}; }

Golden FromFiles(const std::string& name, int literalWidth) {
    const std::string base = TestDataDir() + "/lzw/" + name;
    return {name, literalWidth, ReadFile(base + ".indexes"), ReadFile(base + ".lzw")};
}

Golden Load(const std::string& name) {
    if (name == "hand") return HandMade();
    const int width = name.find("8bit") != std::string::npos ? 8 : name.find("4bit") != std::string::npos ? 4 : 2;
    return FromFiles(name, width);
}

Bytes Encode(const Golden& g, std::size_t piece) {
    TLzwEncoder e(g.literalWidth);
    for (std::size_t at = 0; at < g.indexes.size(); at += piece)
        e.Write(g.indexes.data() + at, std::min(piece, g.indexes.size() - at));
    e.Finish();
    return e.Output();
}

// Code bytes fed `piece` at a time, into room of `room` bytes a call.
Bytes Decode(const Golden& g, std::size_t piece, std::size_t room, Status& last, std::size_t& consumed) {
    TLzwDecoder d(g.literalWidth);
    Bytes out(g.indexes.size() + 64);
    std::size_t at = 0, made = 0;
    consumed = 0;
    for (;;) {
        const std::size_t give = std::min(piece, g.codes.size() - at);
        const std::size_t space = std::min(room, out.size() - made);
        std::size_t used = 0, got = 0;
        last = d.Decode(g.codes.data() + at, give, used, out.data() + made, space, got);
        at += used;
        made += got;
        if (last == Status::End || last == Status::Damaged) break;
        if (last == Status::NeedInput && at == g.codes.size()) break;
        if (last == Status::OutputFull && made == out.size()) break;
    }
    consumed = at;
    out.resize(made);
    return out;
}

// Code bytes fed `piece` at a time to the buffer decoder, into one buffer of
// exactly the indexes' size.
Bytes DecodeIntoBuffer(const Golden& g, std::size_t piece, Status& last, std::size_t& consumed) {
    TLzwBufferDecoder d(g.literalWidth);
    Bytes out(g.indexes.size());
    std::size_t at = 0, made = 0;
    for (;;) {
        const std::size_t give = std::min(piece, g.codes.size() - at);
        std::size_t used = 0;
        last = d.Decode(g.codes.data() + at, give, used, out.data(), out.size(), made);
        at += used;
        if (last != Status::NeedInput || at == g.codes.size()) break;
    }
    consumed = at;
    out.resize(made);
    return out;
}

class LzwGolden : public ::testing::TestWithParam<std::tuple<std::string, std::size_t>> {};

TEST_P(LzwGolden, EncodesToTheCodeStream) {
    const auto [name, piece] = GetParam();
    const Golden g = Load(name);
    ASSERT_FALSE(g.indexes.empty());
    EXPECT_TRUE(Encode(g, piece) == g.codes) << name << " in pieces of " << piece;
}

TEST_P(LzwGolden, DecodesToTheIndexes) {
    const auto [name, piece] = GetParam();
    const Golden g = Load(name);
    Status last;
    std::size_t consumed = 0;
    // The room handed out in the same pieces: strings cut at any point resume.
    const Bytes out = Decode(g, piece, piece, last, consumed);
    EXPECT_EQ(last, Status::End);
    EXPECT_EQ(consumed, g.codes.size()) << "the end code is in the last byte";
    EXPECT_TRUE(out == g.indexes) << name << " in pieces of " << piece << ": " << out.size() << " of "
                                  << g.indexes.size() << " indexes";
}

TEST_P(LzwGolden, DecodesIntoOneBuffer) {
    const auto [name, piece] = GetParam();
    const Golden g = Load(name);
    Status last;
    std::size_t consumed = 0;
    const Bytes out = DecodeIntoBuffer(g, piece, last, consumed);
    // Filled by the last index: full before the end code is read.
    EXPECT_EQ(last, Status::OutputFull);
    EXPECT_LE(consumed, g.codes.size());
    EXPECT_TRUE(out == g.indexes) << name << " in pieces of " << piece << ": " << out.size() << " of "
                                  << g.indexes.size() << " indexes";
}

INSTANTIATE_TEST_SUITE_P(Pairs, LzwGolden,
                         ::testing::Combine(::testing::Values("hand", "checks-2bit", "drawing-4bit", "noise-8bit"),
                                            ::testing::Values(1u, 7u, 255u, 1u << 20)),
                         [](const auto& info) {
                             std::string n = std::get<0>(info.param) + "_" + std::to_string(std::get<1>(info.param));
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// Packs codes least significant bit first.
Bytes Pack(const std::vector<std::pair<unsigned, int>>& codes) {
    TestBitPacker packer;
    for (auto [c, w] : codes) packer.Put(c, w);
    return packer.Finish();
}

struct Decoded {
    Status status;
    Bytes out;
    std::size_t used;
};

// Decoded whole in one call; the buffer decoder, given the same room, must
// give the same status, indexes and input used.
Decoded DecodeAll(const Bytes& codes, int literalWidth, bool suspect = false, std::size_t room = 64) {
    TLzwDecoder d(literalWidth, suspect);
    Decoded r{Status::NeedInput, Bytes(room), 0};
    std::size_t got = 0;
    r.status = d.Decode(codes.data(), codes.size(), r.used, r.out.data(), r.out.size(), got);
    r.out.resize(got);

    TLzwBufferDecoder b(literalWidth, suspect);
    Bytes buffer(room);
    std::size_t used = 0, made = 0;
    EXPECT_EQ(b.Decode(codes.data(), codes.size(), used, buffer.data(), buffer.size(), made), r.status);
    buffer.resize(made);
    EXPECT_EQ(buffer, r.out);
    EXPECT_EQ(used, r.used);
    return r;
}

namespace {

struct LzwDamagedCodesCase {
    const char* recipe;
    std::vector<std::pair<unsigned, int>> codes;
    Bytes want;
};

std::vector<LzwDamagedCodesCase> LzwDamagedCodesRows() {
    return {
        // clear, 1, then 7: two beyond the next free code (6).
        {"code-beyond-next-free", {{4, 3}, {1, 3}, {7, 3}}, {1}},
        // clear, then 6: nothing to build a string from.
        {"string-code-after-clear", {{4, 3}, {6, 3}}, {}},
        // The first code a string code: no clear needed, still no prefix.
        {"string-code-first", {{6, 3}}, {}},
    };
}

class LzwDamagedCodes : public ::testing::TestWithParam<LzwDamagedCodesCase> {};

}  // namespace

TEST_P(LzwDamagedCodes, StopWithWhatWasMade) {
    const LzwDamagedCodesCase& c = GetParam();
    const Decoded r = DecodeAll(Pack(c.codes), 2);
    EXPECT_EQ(r.status, Status::Damaged) << c.recipe;
    EXPECT_EQ(r.out, c.want) << c.recipe;
}

INSTANTIATE_TEST_SUITE_P(Recipes, LzwDamagedCodes, ::testing::ValuesIn(LzwDamagedCodesRows()),
                         [](const auto& info) { return TestCaseName(info.param.recipe); });

TEST(LzwDecoderStatus, AfterEndOrDamageNothingMoreIsRead) {
    TLzwDecoder d(2);
    const Bytes codes = Pack({{4, 3}, {2, 3}, {5, 3}, {1, 3}});
    Bytes out(8);
    std::size_t used = 0, got = 0;
    EXPECT_EQ(d.Decode(codes.data(), codes.size(), used, out.data(), out.size(), got), Status::End);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(d.Decode(codes.data(), codes.size(), used, out.data(), out.size(), got), Status::End);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(got, 0u);
}

TEST(LzwDecoderStatus, CutStreamAsksForMoreAndResumesMidCode) {
    const Bytes codes = HandMade().codes;
    TLzwDecoder d(2);
    Bytes out(16);
    std::size_t used = 0, got = 0, made = 0;
    // Half of the second byte ends inside a code.
    EXPECT_EQ(d.Decode(codes.data(), 1, used, out.data(), out.size(), got), Status::NeedInput);
    EXPECT_EQ(used, 1u);
    made += got;
    EXPECT_EQ(d.Decode(codes.data() + 1, 2, used, out.data() + made, out.size() - made, got), Status::End);
    made += got;
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(made)), HandMade().indexes);
}

TEST(LzwDecoderStatus, SuspectStreamTrustsOnlyLiteralsAfterAClear) {
    // clear, 3, clear, 2, then 1 without a clear.
    const Bytes codes = Pack({{4, 3}, {3, 3}, {4, 3}, {2, 3}, {1, 3}});
    const Decoded suspect = DecodeAll(codes, 2, true);
    EXPECT_EQ(suspect.status, Status::Damaged);
    EXPECT_EQ(suspect.out, (Bytes{3, 2}));
    const Decoded trusted = DecodeAll(codes, 2, false);
    EXPECT_EQ(trusted.status, Status::NeedInput);
    EXPECT_EQ(trusted.out, (Bytes{3, 2, 1}));
    // Not even a literal is trusted before the first clear.
    const Decoded noClear = DecodeAll(Pack({{3, 3}, {4, 3}, {2, 3}}), 2, true);
    EXPECT_EQ(noClear.status, Status::Damaged);
    EXPECT_TRUE(noClear.out.empty());
}

TEST(LzwDecoderStatus, NoRoomIsOutputFullWithoutReading) {
    TLzwDecoder d(2);
    const Bytes codes = HandMade().codes;
    std::size_t used = 9, got = 9;
    std::uint8_t none = 0;
    EXPECT_EQ(d.Decode(codes.data(), codes.size(), used, &none, 0, got), Status::OutputFull);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(got, 0u);
}

TEST(LzwCodec, RejectsWhatItCannotServe) {
    EXPECT_THROW(TLzwEncoder(1), ELzwError);
    EXPECT_THROW(TLzwEncoder(9), ELzwError);
    EXPECT_THROW(TLzwDecoder(0), ELzwError);
    EXPECT_THROW(TLzwDecoder(12), ELzwError);
    EXPECT_THROW(TLzwBufferDecoder(0), ELzwError);
    EXPECT_THROW(TLzwBufferDecoder(12), ELzwError);
    // Its strings are copied from the buffer the earlier calls filled.
    TLzwBufferDecoder b(2);
    const Bytes codes = HandMade().codes;
    Bytes one(8), other(8);
    std::size_t used = 0, made = 0;
    EXPECT_EQ(b.Decode(codes.data(), 1, used, one.data(), one.size(), made), Status::NeedInput);
    EXPECT_THROW(b.Decode(codes.data() + 1, 2, used, other.data(), other.size(), made), ELzwError);
    TLzwEncoder e(2);
    const std::uint8_t tooLarge[] = {0, 4};
    EXPECT_THROW(e.Write(tooLarge, 2), ELzwError);
}

}  // namespace
