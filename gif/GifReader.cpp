// TGIFImage's load: a front over ParseGif (GifDecoder.h), each frame the
// parser reads taken into the model as it comes. Only frame 0 is decoded by
// a load.
#include <memory>
#include <span>

#include "gif/GifImage.h"

namespace {

// What the model costs beside the bytes it copies, for the memory limit:
// each heap block is counted with about 16 bytes of bookkeeping.
constexpr std::int64_t kHeapBlock = 16;
constexpr TGifParseCosts kModelCosts{
    static_cast<std::int64_t>(sizeof(TGIFFrame) + sizeof(TGIFItem) + sizeof(TMemoryStream) +
                              sizeof(std::unique_ptr<TGIFFrame>)) + 4 * kHeapBlock,
    static_cast<std::int64_t>(sizeof(TExtension) + sizeof(std::unique_ptr<TExtension>)) + kHeapBlock,
    static_cast<std::int64_t>(sizeof(TExtensionList) + sizeof(TStringList)) + 2 * kHeapBlock};

[[noreturn]] void Truncated() { throw EReadError(PlatformMsg::ReadError); }

void TakeFrame(TGIFImage& image, TGifParsedFrame&& parsed) {
    auto frame = std::make_unique<TGIFFrame>(&image);
    TGIFItem& item = *frame->Item;
    item.EncodedData = std::move(parsed.Encoded);
    item.FrameWidth = parsed.Width;
    item.FrameHeight = parsed.Height;
    item.DescriptorFlags = parsed.DescriptorFlags;
    item.BitsPerPixel = parsed.BitsPerPixel;
    item.ColorTable = std::move(parsed.Table);
    frame->Origin = TPoint{parsed.Left, parsed.Top};
    frame->Interlaced = parsed.Interlaced;
    frame->LocalColors = parsed.LocalColors;
    frame->Corrupted = parsed.CutShort;
    frame->TransparentColor = parsed.TransparentColor;
    frame->DelayMs = parsed.DelayMs;
    frame->Disposal = parsed.Disposal;
    if (!parsed.Extensions.empty()) {
        frame->Extensions = std::make_unique<TExtensionList>();
        frame->Extensions->reserve(parsed.Extensions.size());
        for (auto& block : parsed.Extensions) frame->Extensions->push_back(std::make_unique<TExtension>(std::move(block)));
    }
    image.FrameList.push_back(std::move(frame));
}

// The screen-level data read so far, into the model.
void TakeScreen(TGIFImage& image, TGifScreen& screen) {
    TGIFData& data = *image.Data;
    image.Version = screen.Version;
    image.ScreenWidth = screen.Width;
    image.ScreenHeight = screen.Height;
    image.BackgroundColor = screen.Background;
    image.Looping = screen.Looping;
    image.RepeatCount = screen.RepeatCount;
    image.ModelBytes = screen.HeldBytes;
    data.AspectRatio = screen.AspectRatio;
    data.BitsPerPixel = screen.BitsPerPixel;
    data.ColorResolution = screen.ColorResolution;
    data.ColorTable = screen.GlobalTable;
    data.Comment = std::move(screen.Comment);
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
        TGifScreen screen;
        try {
            ParseGif(std::span(input, size), ReadOptions, kModelCosts, screen,
                     [&image](TGifParsedFrame&& frame) { TakeFrame(image, std::move(frame)); });
        } catch (...) {
            TakeScreen(image, screen);  // the frames read so far stay
            throw;
        }
        TakeScreen(image, screen);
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

