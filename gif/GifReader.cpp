// Reading GIF files (87a and 89a) into the model: screen data, frames with
// their encoded image data, and the extension blocks the model keeps.
// Frames stay encoded; only frame 0 is decoded by a load.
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

[[noreturn]] void ReadError() { throw EReadError(PlatformMsg::ReadError); }

// One load: the whole input in memory, parsed into the image.
class GifParser {
public:
    GifParser(TGIFImage& image, std::vector<std::uint8_t> input) : image_(image), in_(std::move(input)) {}

    void Parse();

private:
    bool AtEnd() const { return pos_ >= in_.size(); }
    std::size_t Left() const { return in_.size() - pos_; }
    std::uint8_t Byte() {
        if (AtEnd()) ReadError();
        return in_[pos_++];
    }
    std::uint16_t Word() {
        std::uint16_t lo = Byte();
        return static_cast<std::uint16_t>(lo | (Byte() << 8));
    }
    void Bytes(void* dest, std::size_t n) {
        if (Left() < n) ReadError();
        std::memcpy(dest, in_.data() + pos_, n);
        pos_ += n;
    }
    // The byte after a block; ';' at the end of the input.
    std::uint8_t NextBlockByte() { return AtEnd() ? kTrailer : in_[pos_++]; }

    void ReadColorTable(TColorTable& table, int count) {
        table.Count = count;
        Bytes(table.Entries, static_cast<std::size_t>(count) * 3);
    }

    std::unique_ptr<TExtensionList> GatherExtensions(std::uint8_t& blockByte);
    std::unique_ptr<TExtension> ParseExtensionBlock();
    std::unique_ptr<TStringList> CollectSubBlocks();
    void ParseFrame(TGIFFrame& frame);
    void CopyImageBlock(TMemoryStream& out, TGIFFrame& frame, TGIFItem& item);

    TGIFImage& image_;
    std::vector<std::uint8_t> in_;
    std::size_t pos_ = 0;
};

void GifParser::Parse() {
    TGIFData& data = *image_.Data;
    // Header: signature and version, letter case ignored.
    if (in_.size() < 6) throw EInvalidGraphicOperation(GifMsg::UnknownGIFVersion);
    auto lower = [](std::uint8_t c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    char head[6];
    for (int i = 0; i < 6; ++i) head[i] = lower(in_[static_cast<std::size_t>(i)]);
    pos_ = 6;
    if (std::memcmp(head, "gif", 3) != 0) throw EInvalidGraphicOperation(GifMsg::UnknownGIFVersion);
    if (std::memcmp(head + 3, "87a", 3) == 0)
        image_.Version = fv87a;
    else if (std::memcmp(head + 3, "89a", 3) == 0)
        image_.Version = fv89a;
    else
        throw EInvalidGraphicOperation(GifMsg::UnknownGIFVersion);

    // Logical screen descriptor.
    image_.ScreenWidth = Word();
    image_.ScreenHeight = Word();
    std::uint8_t flags = Byte();
    std::uint8_t background = Byte();
    data.AspectRatio = Byte();
    data.BitsPerPixel = static_cast<std::uint8_t>((flags & 7) + 1);
    data.ColorResolution = static_cast<std::uint8_t>(((flags >> 4) & 7) + 1);
    if (flags & 0x80) {
        ReadColorTable(data.ColorTable, 1 << data.BitsPerPixel);
        if (background < data.ColorTable.Count) image_.BackgroundColor = TableEntryColor(data.ColorTable.Entries[background]);
    }

    std::uint8_t blockByte = NextBlockByte();
    while (blockByte != 0 && blockByte != kTrailer && !AtEnd()) {
        auto pending = GatherExtensions(blockByte);
        if (blockByte == kImageSeparator) {
            auto frame = std::make_unique<TGIFFrame>(&image_);
            if (data.ColorTable.Count > 0)
                frame->Item->BitsPerPixel = static_cast<std::uint8_t>(ColorCountToBits(data.ColorTable.Count));
            frame->Extensions = std::move(pending);
            ParseFrame(*frame);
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
            bool first = true;
            for (auto& ext : *pending) {
                if (!ext || ext->Kind != ekComment || !ext->Strings) continue;
                if (!first) data.Comment.emplace_back("\r\n\r\n");
                first = false;
                for (auto& s : *ext->Strings) data.Comment.push_back(s);
            }
        } else if (blockByte != 0 && blockByte != kTrailer) {
            ReadError();
        }
    }
}

std::unique_ptr<TExtensionList> GifParser::GatherExtensions(std::uint8_t& blockByte) {
    std::unique_ptr<TExtensionList> pending;
    while (blockByte == kExtensionIntroducer) {
        auto ext = ParseExtensionBlock();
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

std::unique_ptr<TExtension> GifParser::ParseExtensionBlock() {
    std::uint8_t label = Byte();
    auto ext = std::make_unique<TExtension>();
    switch (label) {
        case kLabelGraphicControl:
            ext->Kind = ekGraphicControl;
            Bytes(ext->BlockBytes.data(), 6);
            break;
        case kLabelComment:
            ext->Kind = ekComment;
            ext->Strings = CollectSubBlocks();
            break;
        case kLabelPlainText:
            ext->Kind = ekPlainText;
            Bytes(ext->BlockBytes.data(), 13);
            ext->Strings = CollectSubBlocks();
            break;
        case kLabelApplication:
            ext->Kind = ekApplication;
            Bytes(ext->BlockBytes.data(), 12);
            ext->Strings = CollectSubBlocks();
            break;
        default:
            throw EInvalidGraphicOperation(GifMsg::UnrecognizedExtension(label));
    }
    return ext;
}

std::unique_ptr<TStringList> GifParser::CollectSubBlocks() {
    auto list = std::make_unique<TStringList>();
    while (!AtEnd()) {
        std::size_t n = in_[pos_++];
        if (n == 0) break;
        // A sub-block cut short by the end of the input keeps the bytes present.
        n = std::min(n, Left());
        list->emplace_back(reinterpret_cast<const char*>(in_.data() + pos_), n);
        pos_ += n;
    }
    return list;
}

void GifParser::ParseFrame(TGIFFrame& frame) {
    TGIFItem& item = *frame.Item;
    item.EncodedData = std::make_unique<TMemoryStream>();
    try {
        CopyImageBlock(*item.EncodedData, frame, item);
    } catch (...) {
        item.EncodedData.reset();
        throw;
    }
    item.EncodedData->SetPosition(0);

    if (!frame.LocalColors) item.ColorTable = image_.Data->ColorTable;

    frame.DelayMs = 0;
    if (frame.Extensions) {
        for (auto& ext : *frame.Extensions) {
            if (!ext || ext->Kind != ekGraphicControl) continue;
            const auto& b = ext->BlockBytes;  // size, flags, delay lo, delay hi, transparent index, terminator
            std::uint8_t flags = b[1];
            if (flags & 1) {
                if (b[4] < item.ColorTable.Count) frame.TransparentColor = TableEntryColor(item.ColorTable.Entries[b[4]]);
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

void GifParser::CopyImageBlock(TMemoryStream& out, TGIFFrame& frame, TGIFItem& item) {
    frame.Corrupted = false;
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
        ReadColorTable(item.ColorTable, 1 << item.BitsPerPixel);
    } else {
        frame.LocalColors = false;
        item.ColorTable = TColorTable{};
    }

    // Code size byte, then the sub-blocks as they stand, up to and with the terminator.
    std::size_t start = pos_;
    Byte();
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
    out.WriteBuffer(in_.data() + start, static_cast<std::int64_t>(pos_ - start));
}

}  // namespace

void TGIFImage::ParseGifData(TStream& stream, std::int64_t size, bool decodeFirst) {
    TGIFImage& image = *this;
    image.ResetImage();
    if (size < 0) ReadError();
    if (size > 0) {
        // Never trust a size from the data before the stream shows it has the bytes.
        std::int64_t available = stream.Size() - stream.Position();
        if (size > available) ReadError();
        std::vector<std::uint8_t> input(static_cast<std::size_t>(size));
        stream.ReadBuffer(input.data(), size);
        GifParser(image, std::move(input)).Parse();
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

void TGIFImage::ReadData(TStream& stream) {
    std::uint32_t size = stream.ReadDWord();
    ParseGifData(stream, size, true);
}

void TGIFImage::LoadFromClipboardFormat(std::uint32_t format, TClipboardStore& clipboard) {
    const std::uint32_t gifFormat = GifClipboardFormat();
    if (auto gif = clipboard.GetData(gifFormat)) {
        TMemoryStream stream(std::move(*gif));
        std::uint32_t size = stream.ReadDWord();
        ParseGifData(stream, size, false);
        if (Count() > 0) {
            FrameIndex = 0;
            if (format != gifFormat) {
                if (auto bmp = clipboard.GetData(format)) {
                    TMemoryStream bmpStream(std::move(*bmp));
                    Frames(0)->NewBitmap();
                    Frames(0)->Bitmap->LoadFromStream(bmpStream);
                }
            }
        }
        return;
    }
    auto bmp = clipboard.GetData(format);
    if (!bmp) throw EInvalidGraphic(PlatformMsg::InvalidBitmap);
    TMemoryStream bmpStream(std::move(*bmp));
    TBitmap bitmap;
    bitmap.LoadFromStream(bmpStream);
    Assign(&bitmap);
}
