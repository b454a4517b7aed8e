// Reading GIF files (87a and 89a) into the model: screen data, frames with
// their encoded image data, and the extension blocks the model keeps.
// Frames stay encoded; only frame 0 is decoded by a load. Each block is read
// by one function that first checks the block is whole, and fails there with
// one message and its kind.
#include <algorithm>
#include <cstring>
#include <memory>

#include "gif/GifImage.h"

namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;  // '!'
constexpr std::uint8_t kImageSeparator = 0x2C;       // ','
constexpr std::uint8_t kTrailer = 0x3B;              // ';'

constexpr std::uint8_t kLabelGraphicControl = 0xF9;
constexpr std::uint8_t kLabelComment = 0xFE;
constexpr std::uint8_t kLabelPlainText = 0x01;
constexpr std::uint8_t kLabelApplication = 0xFF;

// What the model costs beside the bytes it copies, for the memory limit:
// each heap block is counted with about 16 bytes of bookkeeping.
constexpr std::int64_t kHeapBlock = 16;
constexpr std::int64_t kFrameCost = sizeof(TGIFFrame) + sizeof(TGIFItem) + sizeof(TMemoryStream) +
                                    sizeof(std::unique_ptr<TGIFFrame>) + 4 * kHeapBlock;
constexpr std::int64_t kExtensionCost = sizeof(TExtension) + sizeof(std::unique_ptr<TExtension>) + kHeapBlock;
constexpr std::int64_t kListCost = sizeof(TExtensionList) + sizeof(TStringList) + 2 * kHeapBlock;
std::int64_t StringCost(std::size_t n) {
    // Short strings live inside the string object.
    return static_cast<std::int64_t>(sizeof(std::string)) +
           (n < sizeof(std::string) ? 0 : static_cast<std::int64_t>(n) + 1 + kHeapBlock);
}

[[noreturn]] void Truncated() { throw EReadError(PlatformMsg::ReadError); }

// One load: the whole input in memory, parsed into the image.
class GifParser {
public:
    GifParser(TGIFImage& image, const std::uint8_t* input, std::size_t size)
        : image_(image), limits_(image.ReadOptions), in_(input), size_(size) {}

    void Parse();
    // The model's estimated size once parsed.
    std::int64_t ModelBytes() const { return held_ - static_cast<std::int64_t>(size_); }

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
    // Counts bytes the model is about to hold against the memory limit.
    void Hold(std::int64_t bytes);

    // One per block.
    void ReadHeader();
    void ReadScreenDescriptor();
    void ReadColorTable(TColorTable& table, int bits);
    std::unique_ptr<TExtension> ReadExtension();
    std::unique_ptr<TStringList> ReadSubBlockStrings();
    void ReadImageDescriptor(TGIFFrame& frame, TGIFItem& item);
    void ReadImageData(TGIFFrame& frame, TGIFItem& item);

    std::unique_ptr<TExtensionList> GatherExtensions(std::uint8_t& blockByte);
    void TakeImageComment(TExtensionList& pending);
    void ReadFrame(TGIFFrame& frame);

    TGIFImage& image_;
    const TGifReadOptions& limits_;
    const std::uint8_t* in_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::int64_t held_ = 0;
    TColorTableRef sharedTable_;  // what frames without a local table use
};

void GifParser::Hold(std::int64_t bytes) {
    held_ += bytes;
    if (held_ > limits_.MaxMemoryBytes)
        throw EInvalidGraphicOperation(GifMemoryLimitMessage(limits_.MaxMemoryBytes), TErrorKind::MemoryLimit);
}

void GifParser::Parse() {
    TGIFData& data = *image_.Data;
    Hold(static_cast<std::int64_t>(size_));
    ReadHeader();
    ReadScreenDescriptor();
    // A file without a global table may still give every frame a local one;
    // frames with neither show their indexes as greys.
    sharedTable_ = data.ColorTable.Count > 0 ? TColorTableRef(data.ColorTable) : GreyRampColorTable();

    std::uint8_t blockByte = NextBlockByte();
    while (blockByte != 0 && blockByte != kTrailer && !AtEnd()) {
        auto pending = GatherExtensions(blockByte);
        if (blockByte == kImageSeparator) {
            if (image_.Count() >= limits_.MaxFrames)
                throw EInvalidGraphicOperation(GifTooManyFramesMessage(limits_.MaxFrames), TErrorKind::TooManyFrames);
            Hold(kFrameCost);
            auto frame = std::make_unique<TGIFFrame>(&image_);
            if (data.ColorTable.Count > 0)
                frame->Item->BitsPerPixel = static_cast<std::uint8_t>(ColorCountToBits(data.ColorTable.Count));
            frame->Extensions = std::move(pending);
            ReadFrame(*frame);
            image_.FrameList.push_back(std::move(frame));
            if (AtEnd()) {
                blockByte = kTrailer;
            } else {
                // Zero bytes between blocks are skipped; any other stray byte ends the reading quietly.
                do blockByte = in_[pos_++];
                while (blockByte == 0 && !AtEnd());
                if (blockByte != kExtensionIntroducer && blockByte != kImageSeparator && blockByte != kTrailer)
                    blockByte = 0;
            }
        } else if (data.Comment.empty() && pending) {
            TakeImageComment(*pending);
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
        image_.Version = fv87a;
    else if (std::memcmp(head + 3, "89a", 3) == 0)
        image_.Version = fv89a;
    else
        throw EInvalidGraphicOperation(GifMsg::UnknownGIFVersion, TErrorKind::UnknownVersion);
}

void GifParser::ReadScreenDescriptor() {
    TGIFData& data = *image_.Data;
    Need(7);
    image_.ScreenWidth = Word();
    image_.ScreenHeight = Word();
    std::uint8_t flags = Byte();
    std::uint8_t background = Byte();
    data.AspectRatio = Byte();
    data.BitsPerPixel = static_cast<std::uint8_t>((flags & 7) + 1);
    data.ColorResolution = static_cast<std::uint8_t>(((flags >> 4) & 7) + 1);
    if (flags & 0x80) {
        ReadColorTable(data.ColorTable, data.BitsPerPixel);
        if (background < data.ColorTable.Count) image_.BackgroundColor = TableEntryColor(data.ColorTable.Entries[background]);
    }
}

void GifParser::ReadColorTable(TColorTable& table, int bits) {
    const int count = 1 << bits;
    Need(static_cast<std::size_t>(count) * 3);
    table.Count = count;
    std::memcpy(table.Entries, in_ + pos_, static_cast<std::size_t>(count) * 3);
    pos_ += static_cast<std::size_t>(count) * 3;
}

std::unique_ptr<TExtensionList> GifParser::GatherExtensions(std::uint8_t& blockByte) {
    std::unique_ptr<TExtensionList> pending;
    while (blockByte == kExtensionIntroducer) {
        auto ext = ReadExtension();
        if (ext->Kind == ekPlainText) pending.reset();  // they belonged to the plain-text block
        if (ext->Kind == ekPlainText || ext->Kind == ekApplication) {
            if (ext->IsLoopBlock()) {
                const std::string& s = ext->Strings->front();
                unsigned count = static_cast<std::uint8_t>(s[1]) | (static_cast<std::uint8_t>(s[2]) << 8);
                image_.Looping = true;
                image_.RepeatCount = static_cast<std::uint16_t>(std::min(30000u, count));
            }
        } else {
            if (!pending) pending = std::make_unique<TExtensionList>();
            pending->push_back(std::move(ext));
        }
        blockByte = NextBlockByte();
    }
    return pending;
}

std::unique_ptr<TExtension> GifParser::ReadExtension() {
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
    Hold(kExtensionCost);
    auto ext = std::make_unique<TExtension>(kind);
    std::memcpy(ext->BlockBytes.data(), in_ + pos_, fixed);
    pos_ += fixed;
    // A graphic control block's terminator is part of its fixed bytes.
    if (kind != ekGraphicControl) ext->Strings = ReadSubBlockStrings();
    return ext;
}

std::unique_ptr<TStringList> GifParser::ReadSubBlockStrings() {
    // Counted first, so that a long run of tiny sub-blocks is held against
    // the memory limit before it is made, and takes one allocation.
    std::size_t count = 0;
    std::int64_t cost = kListCost;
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

// The comment blocks gathered before the trailer become the image's comment,
// blocks apart by an empty line. The strings move rather than copy: a
// comment of millions of sub-blocks is never held twice.
void GifParser::TakeImageComment(TExtensionList& pending) {
    std::vector<TStringList*> blocks;
    std::size_t total = 0;
    for (auto& ext : pending) {
        if (!ext || ext->Kind != ekComment || !ext->Strings) continue;
        blocks.push_back(ext->Strings.get());
        total += ext->Strings->size() + 1;
    }
    TStringList& comment = image_.Data->Comment;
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

void GifParser::ReadFrame(TGIFFrame& frame) {
    TGIFItem& item = *frame.Item;
    ReadImageDescriptor(frame, item);
    item.EncodedData = std::make_unique<TMemoryStream>();
    ReadImageData(frame, item);
    item.EncodedData->SetPosition(0);

    if (!frame.LocalColors) {
        item.ColorTable = sharedTable_;
        // No table at all: the indexes as they are, over 256 greys.
        if (image_.Data->ColorTable.Count == 0) item.BitsPerPixel = 8;
    }

    frame.DelayMs = 0;
    if (frame.Extensions) {
        for (auto& ext : *frame.Extensions) {
            if (!ext || ext->Kind != ekGraphicControl) continue;
            const auto& b = ext->BlockBytes;  // size, flags, delay lo, delay hi, transparent index, terminator
            std::uint8_t flags = b[1];
            if (flags & 1) {
                if (b[4] < item.ColorTable->Count) frame.TransparentColor = TableEntryColor(item.ColorTable->Entries[b[4]]);
            } else {
                frame.TransparentColor = clNone;
            }
            // Hundredths of a second to milliseconds, held at the 16-bit maximum.
            std::uint32_t delay = (b[2] | (b[3] << 8)) * 10u;
            frame.DelayMs = static_cast<std::uint16_t>(std::min<std::uint32_t>(std::max<std::uint32_t>(delay, frame.DelayMs), 0xFFFF));
            frame.Disposal = static_cast<std::uint8_t>((flags >> 2) & 7);
        }
    }
}

void GifParser::ReadImageDescriptor(TGIFFrame& frame, TGIFItem& item) {
    Need(9);
    std::uint16_t left = Word(), top = Word(), width = Word(), height = Word();
    std::uint8_t flags = Byte();
    frame.Origin = TPoint{left, top};
    item.FrameWidth = width ? width : image_.ScreenWidth;
    item.FrameHeight = height ? height : image_.ScreenHeight;
    item.DescriptorFlags = flags;
    frame.Interlaced = (flags & 0x40) != 0;
    if (flags & 0x80) {
        item.BitsPerPixel = static_cast<std::uint8_t>((flags & 7) + 1);
        frame.LocalColors = true;
        Hold(static_cast<std::int64_t>(sizeof(TColorTable)) + kHeapBlock);
        TColorTable table;
        ReadColorTable(table, item.BitsPerPixel);
        item.ColorTable = table;
    } else {
        frame.LocalColors = false;
        item.ColorTable = TColorTableRef();
    }
}

void GifParser::ReadImageData(TGIFFrame& frame, TGIFItem& item) {
    frame.Corrupted = false;
    // Code size byte, then the sub-blocks as they stand, up to and with the terminator.
    Need(1);
    const std::size_t start = pos_++;
    for (;;) {
        // A length byte missing, or more bytes announced than are left: the
        // block keeps its whole sub-blocks only and the frame is damaged.
        if (AtEnd() || Left() - 1 < in_[pos_]) {
            frame.Corrupted = true;
            break;
        }
        std::size_t n = in_[pos_];
        pos_ += 1 + n;
        if (n == 0 || AtEnd()) break;
    }
    Hold(static_cast<std::int64_t>(pos_ - start));
    item.EncodedData->WriteBuffer(in_ + start, static_cast<std::int64_t>(pos_ - start));
}

}  // namespace

void TGIFImage::ParseGifData(TStream& stream, std::int64_t size, bool decodeFirst) {
    // A read that fails before parsing still leaves the image empty.
    ResetImage();
    if (size < 0) Truncated();
    // Never trust a size from the data before the stream shows it has the bytes.
    const std::int64_t at = stream.Position();
    if (size > 0 && size > stream.Size() - at) Truncated();
    // A memory stream is read in place; anything else through a copy.
    std::vector<std::uint8_t> copy;
    const std::uint8_t* input = nullptr;
    if (size > 0) {
        if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
            input = memory->Memory() + at;
            stream.SetPosition(at + size);
        } else {
            copy.resize(static_cast<std::size_t>(size));
            stream.ReadBuffer(copy.data(), size);
            input = copy.data();
        }
    }
    ParseGifBytes(input, static_cast<std::size_t>(size), decodeFirst);
}

void TGIFImage::ParseGifBytes(const std::uint8_t* input, std::size_t size, bool decodeFirst) {
    TGIFImage& image = *this;
    image.ResetImage();
    if (size > 0) {
        GifParser parser(image, input, size);
        try {
            parser.Parse();
        } catch (...) {
            image.ModelBytes = parser.ModelBytes();  // the frames read so far stay
            throw;
        }
        image.ModelBytes = parser.ModelBytes();
    }
    if (image.Count() > 0) {
        image.FrameIndex = 0;
        if (decodeFirst) {
            try {
                image.CurrentBitmap();
            } catch (...) {
                image.FrameList.erase(image.FrameList.begin());
                if (image.Count() == 0) image.FrameIndex = -1;
                throw;
            }
        }
    }
    Changed();
}

void TGIFImage::ReadGIFStream(TStream& stream, std::int64_t size) { ParseGifData(stream, size, true); }

void TGIFImage::LoadFromStream(TStream& stream) {
    std::int64_t size = stream.Size() - stream.Position();
    ParseGifData(stream, size < 0 ? 0 : size, true);
}

void TGIFImage::LoadFromFile(const std::string& fileName) {
    TMemoryStream file(ReadWholeFile(fileName));
    LoadFromStream(file);
}

