// The GIF parser (87a and 89a) and the decoder over it. Each block is read by
// one function that first checks the block is whole, and fails there with
// one message and its kind. Frames stay encoded; a frame decodes on request.
#include "gif/GifDecoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "gif/GifConsts.h"
#include "platform/Errors.h"
#include "platform/Message.h"

namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;  // '!'
constexpr std::uint8_t kImageSeparator = 0x2C;       // ','
constexpr std::uint8_t kTrailer = 0x3B;              // ';'

constexpr std::uint8_t kLabelGraphicControl = 0xF9;
constexpr std::uint8_t kLabelComment = 0xFE;
constexpr std::uint8_t kLabelPlainText = 0x01;
constexpr std::uint8_t kLabelApplication = 0xFF;

// Each heap block is counted with about 16 bytes of bookkeeping.
constexpr std::int64_t kHeapBlock = 16;
std::int64_t StringCost(std::size_t n) {
    // Short strings live inside the string object.
    return static_cast<std::int64_t>(sizeof(std::string)) +
           (n < sizeof(std::string) ? 0 : static_cast<std::int64_t>(n) + 1 + kHeapBlock);
}

[[noreturn]] void Truncated() { throw EReadError(PlatformMsg::ReadError); }

using TPending = std::vector<TGifExtensionBlock>;

// One read: the whole input in memory.
class GifParser {
public:
    GifParser(std::span<const std::uint8_t> input, const TGifReadOptions& limits, const TGifParseCosts& costs,
              TGifScreen& screen, const std::function<void(TGifParsedFrame&&)>& onFrame)
        : limits_(limits), costs_(costs), screen_(screen), onFrame_(onFrame), in_(input.data()), size_(input.size()) {}

    void Parse();

private:
    bool AtEnd() const { return pos_ >= size_; }
    std::size_t Left() const { return size_ - pos_; }
    // The next n bytes must be there; "Stream read error" otherwise.
    void Need(std::size_t n) const {
        if (Left() < n) Truncated();
    }
    std::uint8_t Byte() { return in_[pos_++]; }
    std::uint16_t Word() {
        std::uint16_t w = static_cast<std::uint16_t>(in_[pos_] | (in_[pos_ + 1] << 8));
        pos_ += 2;
        return w;
    }
    // The byte after a block; ';' at the end of the input.
    std::uint8_t NextBlockByte() { return AtEnd() ? kTrailer : in_[pos_++]; }
    // Counts bytes the reader is about to hold against the memory limit.
    void Hold(std::int64_t bytes);

    // One per block.
    void ReadHeader();
    void ReadScreenDescriptor();
    void ReadColorTable(TColorTable& table, int bits);
    TGifExtensionBlock ReadExtension();
    std::unique_ptr<TStringList> ReadSubBlockStrings();
    void ReadImageDescriptor(TGifParsedFrame& frame);
    void ReadImageData(TGifParsedFrame& frame);

    TPending GatherExtensions(std::uint8_t& blockByte);
    void TakeImageComment(TPending& pending);
    void ReadFrame(TGifParsedFrame& frame);

    const TGifReadOptions& limits_;
    const TGifParseCosts& costs_;
    TGifScreen& screen_;
    const std::function<void(TGifParsedFrame&&)>& onFrame_;
    const std::uint8_t* in_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::int64_t held_ = 0;
    TColorTableRef sharedTable_;  // what frames without a local table use
};

void GifParser::Hold(std::int64_t bytes) {
    held_ += bytes;
    screen_.HeldBytes = held_ - static_cast<std::int64_t>(size_);
    if (held_ > limits_.MaxMemoryBytes)
        throw EInvalidGraphicOperation(GifMemoryLimitMessage(limits_.MaxMemoryBytes), TErrorKind::MemoryLimit);
}

void GifParser::Parse() {
    Hold(static_cast<std::int64_t>(size_));
    ReadHeader();
    ReadScreenDescriptor();
    // A file without a global table may still give every frame a local one;
    // frames with neither show their indexes as greys.
    sharedTable_ = screen_.GlobalTable.Count > 0 ? TColorTableRef(screen_.GlobalTable) : GreyRampColorTable();

    std::uint8_t blockByte = NextBlockByte();
    while (blockByte != 0 && blockByte != kTrailer && !AtEnd()) {
        TPending pending = GatherExtensions(blockByte);
        if (blockByte == kImageSeparator) {
            if (screen_.FrameCount >= limits_.MaxFrames)
                throw EInvalidGraphicOperation(GifTooManyFramesMessage(limits_.MaxFrames), TErrorKind::TooManyFrames);
            Hold(costs_.Frame);
            TGifParsedFrame frame;
            if (screen_.GlobalTable.Count > 0)
                frame.BitsPerPixel = static_cast<std::uint8_t>(ColorCountToBits(screen_.GlobalTable.Count));
            frame.Extensions = std::move(pending);
            ReadFrame(frame);
            ++screen_.FrameCount;
            onFrame_(std::move(frame));
            if (AtEnd()) {
                blockByte = kTrailer;
            } else {
                // Zero bytes between blocks are skipped; any other stray byte ends the reading quietly.
                do blockByte = in_[pos_++];
                while (blockByte == 0 && !AtEnd());
                if (blockByte != kExtensionIntroducer && blockByte != kImageSeparator && blockByte != kTrailer)
                    blockByte = 0;
            }
        } else if (screen_.Comment.empty() && !pending.empty()) {
            TakeImageComment(pending);
        } else if (blockByte != 0 && blockByte != kTrailer) {
            throw EReadError(PlatformMsg::ReadError, TErrorKind::BadBlock);
        }
    }
}

void GifParser::ReadHeader() {
    // Signature and version, letter case ignored.
    if (size_ < 6) throw EInvalidGraphicOperation(GifMsg::UnknownGIFVersion, TErrorKind::BadSignature);
    auto lower = [](std::uint8_t c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    char head[6];
    for (int i = 0; i < 6; ++i) head[i] = lower(in_[i]);
    pos_ = 6;
    if (std::memcmp(head, "gif", 3) != 0)
        throw EInvalidGraphicOperation(GifMsg::UnknownGIFVersion, TErrorKind::BadSignature);
    if (std::memcmp(head + 3, "87a", 3) == 0)
        screen_.Version = fv87a;
    else if (std::memcmp(head + 3, "89a", 3) == 0)
        screen_.Version = fv89a;
    else
        throw EInvalidGraphicOperation(GifMsg::UnknownGIFVersion, TErrorKind::UnknownVersion);
}

void GifParser::ReadScreenDescriptor() {
    Need(7);
    screen_.Width = Word();
    screen_.Height = Word();
    std::uint8_t flags = Byte();
    std::uint8_t background = Byte();
    screen_.AspectRatio = Byte();
    screen_.BitsPerPixel = static_cast<std::uint8_t>((flags & 7) + 1);
    screen_.ColorResolution = static_cast<std::uint8_t>(((flags >> 4) & 7) + 1);
    if (flags & 0x80) {
        ReadColorTable(screen_.GlobalTable, screen_.BitsPerPixel);
        if (background < screen_.GlobalTable.Count)
            screen_.Background = TableEntryColor(screen_.GlobalTable.Entries[background]);
    }
}

void GifParser::ReadColorTable(TColorTable& table, int bits) {
    const int count = 1 << bits;
    Need(static_cast<std::size_t>(count) * 3);
    table.Count = count;
    std::memcpy(table.Entries, in_ + pos_, static_cast<std::size_t>(count) * 3);
    pos_ += static_cast<std::size_t>(count) * 3;
}

TPending GifParser::GatherExtensions(std::uint8_t& blockByte) {
    TPending pending;
    while (blockByte == kExtensionIntroducer) {
        TGifExtensionBlock ext = ReadExtension();
        if (ext.Kind == ekPlainText) pending.clear();  // they belonged to the plain-text block
        if (ext.Kind == ekPlainText || ext.Kind == ekApplication) {
            if (ext.IsLoopBlock()) {
                const std::string& s = ext.Strings->front();
                unsigned count = static_cast<std::uint8_t>(s[1]) | (static_cast<std::uint8_t>(s[2]) << 8);
                screen_.Looping = true;
                screen_.RepeatCount = static_cast<std::uint16_t>(std::min(30000u, count));
            }
        } else {
            pending.push_back(std::move(ext));
        }
        blockByte = NextBlockByte();
    }
    return pending;
}

TGifExtensionBlock GifParser::ReadExtension() {
    Need(1);
    const std::uint8_t label = Byte();
    // The fixed part after the label, from its block-size byte on.
    std::size_t fixed;
    TExtensionKind kind;
    switch (label) {
        case kLabelGraphicControl: kind = ekGraphicControl; fixed = 6; break;
        case kLabelComment: kind = ekComment; fixed = 0; break;
        case kLabelPlainText: kind = ekPlainText; fixed = 13; break;
        case kLabelApplication: kind = ekApplication; fixed = 12; break;
        default:
            throw EInvalidGraphicOperation(GifMsg::UnrecognizedExtension(label), TErrorKind::UnknownExtension);
    }
    Need(fixed);
    Hold(costs_.Extension);
    TGifExtensionBlock ext;
    ext.Kind = kind;
    std::memcpy(ext.BlockBytes.data(), in_ + pos_, fixed);
    pos_ += fixed;
    // A graphic control block's terminator is part of its fixed bytes.
    if (kind != ekGraphicControl) ext.Strings = ReadSubBlockStrings();
    return ext;
}

std::unique_ptr<TStringList> GifParser::ReadSubBlockStrings() {
    // Counted first, so that a long run of tiny sub-blocks is held against
    // the memory limit before it is made, and takes one allocation.
    std::size_t count = 0;
    std::int64_t cost = costs_.StringList;
    for (std::size_t at = pos_; at < size_;) {
        const std::size_t n = std::min<std::size_t>(in_[at], size_ - at - 1);
        if (n == 0) break;
        ++count;
        cost += StringCost(n);
        at += 1 + n;
    }
    Hold(cost);
    auto list = std::make_unique<TStringList>();
    list->reserve(count);
    while (!AtEnd()) {
        std::size_t n = in_[pos_++];
        if (n == 0) break;
        // A sub-block cut short by the end of the input keeps the bytes present.
        n = std::min(n, Left());
        list->emplace_back(reinterpret_cast<const char*>(in_ + pos_), n);
        pos_ += n;
    }
    return list;
}

// The comment blocks gathered before the trailer become the file's comment,
// blocks apart by an empty line. The strings move rather than copy: a
// comment of millions of sub-blocks is never held twice.
void GifParser::TakeImageComment(TPending& pending) {
    std::vector<TStringList*> blocks;
    std::size_t total = 0;
    for (auto& ext : pending) {
        if (ext.Kind != ekComment || !ext.Strings) continue;
        blocks.push_back(ext.Strings.get());
        total += ext.Strings->size() + 1;
    }
    TStringList& comment = screen_.Comment;
    if (blocks.size() == 1) {
        comment = std::move(*blocks.front());
        return;
    }
    comment.reserve(total);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0) comment.emplace_back("\r\n\r\n");
        for (auto& s : *blocks[i]) comment.push_back(std::move(s));
        TStringList().swap(*blocks[i]);
    }
}

void GifParser::ReadFrame(TGifParsedFrame& frame) {
    ReadImageDescriptor(frame);
    frame.Encoded = std::make_unique<TMemoryStream>();
    ReadImageData(frame);
    frame.Encoded->SetPosition(0);

    if (!frame.LocalColors) {
        frame.Table = sharedTable_;
        // No table at all: the indexes as they are, over 256 greys.
        if (screen_.GlobalTable.Count == 0) frame.BitsPerPixel = 8;
    }

    frame.DelayMs = 0;
    for (const auto& ext : frame.Extensions) {
        if (ext.Kind != ekGraphicControl) continue;
        const auto& b = ext.BlockBytes;  // size, flags, delay lo, delay hi, transparent index, terminator
        std::uint8_t flags = b[1];
        if (flags & 1) {
            if (b[4] < frame.Table->Count) frame.TransparentColor = TableEntryColor(frame.Table->Entries[b[4]]);
        } else {
            frame.TransparentColor = clNone;
        }
        // Hundredths of a second to milliseconds, held at the 16-bit maximum.
        std::uint32_t delay = (b[2] | (b[3] << 8)) * 10u;
        frame.DelayMs =
            static_cast<std::uint16_t>(std::min<std::uint32_t>(std::max<std::uint32_t>(delay, frame.DelayMs), 0xFFFF));
        frame.Disposal = static_cast<std::uint8_t>((flags >> 2) & 7);
    }
}

void GifParser::ReadImageDescriptor(TGifParsedFrame& frame) {
    Need(9);
    std::uint16_t left = Word(), top = Word(), width = Word(), height = Word();
    std::uint8_t flags = Byte();
    frame.Left = left;
    frame.Top = top;
    frame.Width = width ? width : screen_.Width;
    frame.Height = height ? height : screen_.Height;
    frame.DescriptorFlags = flags;
    frame.Interlaced = (flags & 0x40) != 0;
    if (flags & 0x80) {
        frame.BitsPerPixel = static_cast<std::uint8_t>((flags & 7) + 1);
        frame.LocalColors = true;
        Hold(static_cast<std::int64_t>(sizeof(TColorTable)) + kHeapBlock);
        TColorTable table;
        ReadColorTable(table, frame.BitsPerPixel);
        frame.Table = table;
    } else {
        frame.LocalColors = false;
    }
}

void GifParser::ReadImageData(TGifParsedFrame& frame) {
    frame.CutShort = false;
    // Code size byte, then the sub-blocks as they stand, up to and with the terminator.
    Need(1);
    const std::size_t start = pos_++;
    for (;;) {
        // A length byte missing, or more bytes announced than are left: the
        // block keeps its whole sub-blocks only and the frame is damaged.
        if (AtEnd() || Left() - 1 < in_[pos_]) {
            frame.CutShort = true;
            break;
        }
        std::size_t n = in_[pos_];
        pos_ += 1 + n;
        if (n == 0 || AtEnd()) break;
    }
    Hold(static_cast<std::int64_t>(pos_ - start));
    frame.Encoded->WriteBuffer(in_ + start, static_cast<std::int64_t>(pos_ - start));
}

// The decoder's own objects, for its memory limit.
constexpr TGifParseCosts kDecoderCosts{
    static_cast<std::int64_t>(sizeof(TGifParsedFrame) + sizeof(TMemoryStream)) + 2 * kHeapBlock,
    static_cast<std::int64_t>(sizeof(TGifExtensionBlock)),
    static_cast<std::int64_t>(sizeof(TStringList)) + kHeapBlock};

}  // namespace

void ParseGif(std::span<const std::uint8_t> bytes, const TGifReadOptions& options, const TGifParseCosts& costs,
              TGifScreen& screen, const std::function<void(TGifParsedFrame&&)>& onFrame) {
    if (bytes.empty()) return;
    GifParser(bytes, options, costs, screen, onFrame).Parse();
}

// ---- decoding a frame -------------------------------------------------------

namespace {

// Refuse frames whose bitmap would be absurdly large before any buffer is
// made: a side or an area beyond the read options, more pixels than the
// encoded data could ever describe, or more memory than the read may hold.
// A decompression bomb of a few dozen bytes fails here at once, and the work
// of decoding every frame of a file stays proportional to its size.
void CheckFrameSize(const TGifReadOptions& limits, std::int64_t modelBytes, int width, int height, int bitCount,
                    std::int64_t encodedBytes) {
    const std::int64_t pixels = std::int64_t(width) * height;
    bool tooLarge = width > limits.MaxSide || height > limits.MaxSide || pixels > limits.MaxPixels ||
                    pixels > limits.FreePixels + limits.PixelsPerEncodedByte * encodedBytes;
    if (tooLarge)
        throw EInvalidGraphicOperation("GIF frame too large to decode (" + std::to_string(width) + " x " +
                                           std::to_string(height) + " pixels)",
                                       TErrorKind::TooLarge);
    const std::int64_t pixelBytes = DibRowBytes(width, bitCount) * std::int64_t(height);
    if (modelBytes + pixelBytes > limits.MaxMemoryBytes)
        throw EInvalidGraphicOperation(GifMemoryLimitMessage(limits.MaxMemoryBytes), TErrorKind::MemoryLimit);
}

// Bits of a stored pixel for the frame's colour-table size.
int StoredBits(int tableBits) {
    switch (tableBits) {
        case 1: return 1;
        case 2: case 3: case 4: return 4;
        case 5: case 6: case 7: case 8: return 8;
        default: throw EInvalidGraphicOperation(GifMsg::WrongGIFColors, TErrorKind::WrongColorCount);
    }
}

// The frame's image at its size, checked, with the frame's colours (the
// entries past its table mid grey); rows allocated, not yet written.
TIndexedImage NewFrameImage(const TGifFrameCode& code, const TGifReadOptions& limits, std::int64_t heldBytes) {
    const int bitCount = StoredBits(code.BitsPerPixel);
    const int width = std::max(code.Width, 0);
    const int height = std::max(code.Height, 0);
    CheckFrameSize(limits, heldBytes, width, height, bitCount, code.Encoded ? code.Encoded->Size() : 0);
    TIndexedImage image(width, height, bitCount);
    // Every frame builds its palette, so the loop is kept plain: the count
    // and the table read once, not through a holder at each entry.
    const std::size_t entries = static_cast<std::size_t>(std::clamp<int>(code.Table->Count, 0, std::min(256, 1 << bitCount)));
    const std::uint8_t(*table)[3] = code.Table->Entries;
    image.Palette.assign(std::size_t(1) << bitCount, TRGBQuad{128, 128, 128, 0});
    TRGBQuad* palette = image.Palette.data();
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Two entries a step: the eight bytes r0 g0 b0 r1 g1 b1 . . byte
        // reversed hold b0 g0 r0 and b1 g1 r1 in the order the palette
        // wants them. The table's last entry is left to the loop below, as
        // its eight bytes would reach past the table.
        for (; i + 2 < entries || (i + 2 == entries && entries < 256); i += 2) {
            std::uint64_t v;
            std::memcpy(&v, table[i], 8);
            v = __builtin_bswap64(v);
            const std::uint64_t two = (v >> 40 & 0xFFFFFF) | (v >> 16 & 0xFFFFFF) << 32;
            std::memcpy(static_cast<void*>(palette + i), &two, 8);
        }
    }
    for (; i < entries; ++i) palette[i] = TRGBQuad{table[i][2], table[i][1], table[i][0], 0};
    return image;
}

}  // namespace

TIndexedImage DecodeGifFrame(const TGifFrameCode& code, const TGifReadOptions& limits, std::int64_t heldBytes,
                             const TGifProgress& progress, bool& damaged) {
    TIndexedImage image = NewFrameImage(code, limits, heldBytes);
    if (!code.Encoded) {
        std::fill(image.Rows.begin(), image.Rows.end(), std::uint8_t(0));
        return image;
    }
    code.Encoded->SetPosition(0);
    TGifRows rows{image.Width, image.Height, image.BitsPerPixel};
    rows.TopDown = true;
    damaged = DecodeImageData(*code.Encoded, rows, code.Interlaced, progress, image.Rows.data(), code.BitsPerPixel,
                              limits.TolerateDamagedData);
    return image;
}

// ---- the decoder ------------------------------------------------------------

TGifDecoder::TGifDecoder(std::span<const std::uint8_t> bytes, const TGifReadOptions& options) : options_(options) {
    TGifScreen screen;
    ParseGif(bytes, options_, kDecoderCosts, screen, [this](TGifParsedFrame&& f) { frames_.push_back(std::move(f)); });
    heldBytes_ = screen.HeldBytes;
    info_.Version = screen.Version;
    info_.ScreenWidth = screen.Width;
    info_.ScreenHeight = screen.Height;
    info_.Background = screen.Background;
    info_.Looping = screen.Looping;
    info_.RepeatCount = screen.RepeatCount;
    info_.Comment = std::move(screen.Comment);
    info_.FrameCount = static_cast<int>(frames_.size());
}

TGifDecoder::~TGifDecoder() = default;

TGifFrameInfo TGifDecoder::FrameInfo(int index) const {
    if (index < 0 || index >= info_.FrameCount) throw std::out_of_range("no GIF frame " + std::to_string(index));
    const TGifParsedFrame& f = frames_[static_cast<std::size_t>(index)];
    TGifFrameInfo fi;
    fi.Left = f.Left;
    fi.Top = f.Top;
    fi.Width = f.Width;
    fi.Height = f.Height;
    fi.Interlaced = f.Interlaced;
    fi.LocalColors = f.LocalColors;
    fi.Colors = f.Table->Count;
    fi.DelayMs = f.DelayMs;
    fi.Disposal = f.Disposal;
    fi.CutShort = f.CutShort;
    // The last graphic control block rules; the file declares no colour
    // without one.
    for (auto it = f.Extensions.rbegin(); it != f.Extensions.rend(); ++it) {
        if (it->Kind != ekGraphicControl) continue;
        if ((it->BlockBytes[1] & 1) && it->BlockBytes[4] < f.Table->Count) {
            fi.TransparentIndex = it->BlockBytes[4];
            fi.Transparent = TableEntryColor(f.Table->Entries[fi.TransparentIndex]);
        }
        break;
    }
    for (auto it = f.Extensions.rbegin(); it != f.Extensions.rend(); ++it) {
        if (it->Kind != ekComment) continue;
        if (it->Strings) fi.Comment = *it->Strings;
        break;
    }
    return fi;
}

TGifFrameImage TGifDecoder::Frame(int index) {
    if (index < 0 || index >= info_.FrameCount) throw std::out_of_range("no GIF frame " + std::to_string(index));
    TGifParsedFrame& f = frames_[static_cast<std::size_t>(index)];
    TGifFrameImage out;
    if (!f.Encoded || f.Encoded->Size() == 0) return out;
    bool damaged = false;
    out.Image = DecodeGifFrame(TGifFrameCode{&*f.Table, f.BitsPerPixel, f.Width, f.Height, f.Interlaced, f.Encoded.get()},
                               options_, heldBytes_, {}, damaged);
    f.CutShort = f.CutShort || damaged;
    out.Damaged = f.CutShort;
    return out;
}
