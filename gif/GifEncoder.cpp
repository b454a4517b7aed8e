/*
 * Writes GIF files: the header and logical screen descriptor, an optional global colour table and
 * loop block, then each frame's extensions, image descriptor, local table and image data, then an
 * optional comment and the trailer. A frame's image data is either copied from bytes it already
 * holds or LZW-encoded from its rows through EncodeImageData. The one-frame helpers build a
 * TGifFile pointing at a TGifFrameSource's table and rows, so the source and its image must stay
 * alive until EncodeGifFile returns. EncodeGif rolls the output stream back to its old size when
 * anything throws.
 */
#include "gif/GifEncoder.h"

#include <algorithm>

#include "gif/GifConsts.h"
#include "gif/GifFrameSource.h"
#include "platform/Errors.h"

namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;

// These are the GIF89a extension labels; a kind outside the four cases falls back to the comment
// label.
std::uint8_t LabelOf(TExtensionKind kind) {
    switch (kind) {
        case ekGraphicControl: return 0xF9;
        case ekPlainText: return 0x01;
        case ekApplication: return 0xFF;
        case ekComment: return 0xFE;
    }
    return 0xFE;
}

// The application block layout: introducer, label and block size 11, the 11-byte identifier, then
// one 3-byte sub-block (id 1, repeat count low byte first) and the terminator; a count of 300 is
// written as 0x2C, 0x01.
void WriteLoopBlock(TStream& out, std::uint16_t repeatCount) {
    static const char Identifier[] = "NETSCAPE2.0";
    std::uint8_t head[3] = {kExtensionIntroducer, 0xFF, 11};
    out.WriteBuffer(head, 3);
    out.WriteBuffer(Identifier, 11);
    std::uint8_t data[5] = {3, 1, static_cast<std::uint8_t>(repeatCount & 0xFF),
                            static_cast<std::uint8_t>(repeatCount >> 8), 0};
    out.WriteBuffer(data, 5);
}

// A colour table of 2^bits entries; entries past count go out as zero.
void WriteColorTable(TStream& out, const TColorTable& table, int bits) {
    // With count 5 and bits 3, five entries are copied and three zero entries follow. A count
    // larger than 2^bits is cut to 2^bits entries, so the size the flags announce always matches.
    int entries = 1 << bits;
    int count = std::clamp(table.Count, 0, 256);
    out.WriteBuffer(table.Entries, static_cast<std::int64_t>(std::min(count, entries)) * 3);
    static const std::uint8_t Zero[3] = {0, 0, 0};
    for (int i = count; i < entries; ++i) out.WriteBuffer(Zero, 3);
}

void WriteExtension(TStream& out, const TGifExtensionBlock& ext) {
    out.WriteByte(kExtensionIntroducer);
    out.WriteByte(LabelOf(ext.Kind));
    switch (ext.Kind) {
        // The 6 graphic control bytes already end with the block terminator, so no sub-blocks are
        // written for it; plain text and application blocks carry their fixed part and then their
        // sub-blocks.
        case ekGraphicControl: out.WriteBuffer(ext.BlockBytes.data(), 6); break;
        case ekPlainText:
            out.WriteBuffer(ext.BlockBytes.data(), 13);
            WriteSubBlocks(out, ext.Strings.get());
            break;
        case ekApplication:
            out.WriteBuffer(ext.BlockBytes.data(), 12);
            WriteSubBlocks(out, ext.Strings.get());
            break;
        case ekComment: WriteSubBlocks(out, ext.Strings.get()); break;
    }
}

}  // namespace

void WriteSubBlocks(TStream& stream, const TStringList* strings) {
    if (strings) {
        for (const std::string& s : *strings) {
            std::size_t n = std::min<std::size_t>(s.size(), 255);
            // An empty string is skipped because a zero length byte would read as the block
            // terminator and end the block early.
            if (n == 0) continue;
            std::uint8_t len = static_cast<std::uint8_t>(n);
            stream.WriteBuffer(&len, 1);
            stream.WriteBuffer(s.data(), static_cast<std::int64_t>(n));
        }
    }
    stream.WriteByte(0);
}

void EncodeGifFile(const TGifFile& file, TMemoryStream& out, const TGifProgress& progress,
                   const std::function<void(std::size_t, std::int64_t)>& madeCodes) {
    out.WriteBuffer(file.Version89a ? "GIF89a" : "GIF87a", 6);
    out.WriteWord(file.ScreenWidth);
    out.WriteWord(file.ScreenHeight);
    if (file.GlobalTable) {
        // Packed field: the global-table flag in bit 7, ColorResolution - 1 in bits 4 to 6 and
        // GlobalBits - 1 in bits 0 to 2; resolution 8 with 8 bits gives 0xF7.
        out.WriteByte(static_cast<std::uint8_t>(0x80 | ((file.ColorResolution - 1) << 4) | (file.GlobalBits - 1)));
        out.WriteByte(file.BackgroundIndex);
    } else {
        // No global table: both the packed byte and the background index are written as zero.
        out.WriteByte(0);
        out.WriteByte(0);
    }
    out.WriteByte(file.AspectRatio);
    if (file.GlobalTable) WriteColorTable(out, *file.GlobalTable, file.GlobalBits);
    // The loop block must follow the global table and come before the first frame.
    if (file.Loop) WriteLoopBlock(out, file.RepeatCount);

    for (std::size_t i = 0; i < file.Frames.size(); ++i) {
        const TGifFileFrame& frame = file.Frames[i];
        for (const TGifExtensionBlock* ext : frame.Extensions)
            if (ext) WriteExtension(out, *ext);
        out.WriteByte(kImageSeparator);
        out.WriteWord(static_cast<std::uint16_t>(frame.Left));
        out.WriteWord(static_cast<std::uint16_t>(frame.Top));
        out.WriteWord(static_cast<std::uint16_t>(frame.Width));
        out.WriteWord(static_cast<std::uint16_t>(frame.Height));
        std::uint8_t flags = 0;
        if (frame.LocalTable) flags = static_cast<std::uint8_t>(0x80 | (frame.LocalBits - 1));
        if (frame.Interlaced) flags |= 0x40;
        out.WriteByte(flags);
        if (frame.LocalTable) WriteColorTable(out, *frame.LocalTable, frame.LocalBits);
        // Codes already held are written as they are; only a frame without them needs Pixels, and
        // the offset passed to madeCodes is where its fresh codes start.
        if (!frame.Codes.empty()) {
            out.WriteBuffer(frame.Codes.data(), static_cast<std::int64_t>(frame.Codes.size()));
        } else {
            if (!frame.Pixels) throw EInvalidGraphicOperation(GifMsg::NoGIFData);
            const std::int64_t at = out.Position();
            EncodeImageData(out, frame.Rows, frame.Interlaced, progress, frame.Pixels);
            if (madeCodes) madeCodes(i, at);
        }
    }

    if (file.Comment && !file.Comment->empty()) {
        out.WriteByte(kExtensionIntroducer);
        out.WriteByte(0xFE);
        WriteSubBlocks(out, file.Comment);
    }
    out.WriteByte(kTrailer);
}

TColorTable GifColorTable(const std::vector<TRGBQuad>& palette, int bits) {
    TColorTable table;
    // Count is always 2^bits, whatever the palette's size; entries past the palette keep the zero
    // the table starts with, so a 3-colour palette at 4 bits gives 16 entries, 13 of them black.
    table.Count = 1 << bits;
    for (int i = 0; i < table.Count && i < static_cast<int>(palette.size()); ++i) {
        table.Entries[i][0] = palette[static_cast<std::size_t>(i)].rgbRed;
        table.Entries[i][1] = palette[static_cast<std::size_t>(i)].rgbGreen;
        table.Entries[i][2] = palette[static_cast<std::size_t>(i)].rgbBlue;
    }
    return table;
}

TGifFrameSource IndexedFrameSource(const TIndexedImage& image) {
    const int bits = image.BitsPerPixel;
    // The rows must hold at least RowBytes() times Height bytes, since the encoder reads that many
    // from the pointer without further checks.
    if ((bits != 1 && bits != 4 && bits != 8) || image.Width <= 0 || image.Height <= 0 || image.Width > 0xFFFF ||
        image.Height > 0xFFFF ||
        image.Rows.size() < static_cast<std::size_t>(image.RowBytes()) * static_cast<std::size_t>(image.Height))
        throw EInvalidGraphicOperation(GifMsg::GIFEncodeError);
    TGifFrameSource source;
    source.Info = TGifRows{image.Width, image.Height, bits};
    source.Info.TopDown = true;
    // The pointer goes into the image's own vector: the image must outlive any use of the source.
    source.Rows = image.Rows.data();
    source.Table = GifColorTable(image.Palette, bits);
    return source;
}

void WriteOneFrameGif(TMemoryStream& out, const TGifFrameSource& source, const TGifEncodeOptions& options) {
    const TColorTable& table = source.Table;
    // Room for the worst the codes can take (12 bits a pixel, and the
    // length bytes), so the file is built without moving.
    const std::size_t most =
        static_cast<std::size_t>(source.Info.Width) * static_cast<std::size_t>(source.Info.Height) * 3 / 2 + 64;
    // The fixed parts, two full 768-byte tables, the extension blocks and the worst-case code
    // bytes with one length byte per 255 are reserved up front, counted from the current position
    // because the file is appended.
    out.Reserve(out.Position() + static_cast<std::int64_t>(4 + 13 + 768 + 20 + 32 + 768 + most + most / 255));

    TGifFile file;
    // A file is marked GIF89a only when a transparent colour is asked for, since only then is a
    // graphic control block written.
    file.Version89a = options.Transparent != clNone;
    file.ScreenWidth = static_cast<std::uint16_t>(source.Info.Width);
    file.ScreenHeight = static_cast<std::uint16_t>(source.Info.Height);
    // One table, the global one: its size is also the colour resolution.
    file.GlobalTable = &table;
    // The table from GifColorTable always has 2^bits entries, so ColorCountToBits does not raise
    // here.
    file.ColorResolution = ColorCountToBits(table.Count);
    file.GlobalBits = BitsForColorCount(table.Count);
    file.BackgroundIndex = static_cast<std::uint8_t>(std::max(FindColorIndex(table, options.Background), 0));
    TGifExtensionBlock control;
    TGifFileFrame& frame = file.Frames.emplace_back();
    if (file.Version89a) {
        const int index = FindColorIndex(table, options.Transparent);
        // Packed byte 1 sets the transparent flag; with transparent index 5 the block is {4, 1, 0,
        // 0, 5, 0}. A colour missing from the table keeps the block with the flag clear.
        control.BlockBytes = {4, static_cast<std::uint8_t>(index >= 0 ? 1 : 0), 0, 0,
                              static_cast<std::uint8_t>(index >= 0 ? index : 0), 0};
        // control is local: the frame only holds its address, which is valid because EncodeGifFile
        // runs before this function returns.
        frame.Extensions.push_back(&control);
    }
    frame.Width = source.Info.Width;
    frame.Height = source.Info.Height;
    frame.Rows = source.Info;
    frame.Pixels = source.Rows;
    EncodeGifFile(file, out, options.Progress);
}

void EncodeGif(const TIndexedImage& image, const TGifEncodeOptions& options, TMemoryStream& out) {
    // Writing starts at the stream's end, whatever its position was, and start is kept so a
    // failure can cut the stream back to it.
    const std::int64_t start = out.Size();
    out.SetPosition(start);
    try {
        WriteOneFrameGif(out, IndexedFrameSource(image), options);
    } catch (...) {
        // Whatever part of the file was written is removed before the exception passes on, leaving
        // out as the caller gave it.
        out.SetSize(start);
        throw;
    }
}

std::vector<std::uint8_t> EncodeGif(const TIndexedImage& image, const TGifEncodeOptions& options) {
    TMemoryStream out;
    EncodeGif(image, options, out);
    return std::move(out.Bytes());
}

TIndexedImage GifIndexedImage(const TBitmap& picture, TReductionMethod method, const TInformationNotice& notice) {
    if (picture.Width() == 0 || picture.Height() == 0) throw EInvalidGraphicOperation(GifMsg::NoGIFData);
    switch (picture.PixelFormat()) {
        // Already indexed: its own palette, whatever the method.
        case TPixelFormat::pf1bit: return ReduceToIndexed(picture, rf1Bit, DefaultReductionMethod, notice);
        case TPixelFormat::pf4bit: return ReduceToIndexed(picture, rf4Bit, DefaultReductionMethod, notice);
        case TPixelFormat::pf8bit: return ReduceToIndexed(picture, rf8Bit, DefaultReductionMethod, notice);
        // Every other pixel format, 24-bit included, is reduced to 8 bits by the method given.
        case TPixelFormat::pf24bit: break;
    }
    return ReduceToIndexed(picture, rf8Bit, method, notice);
}

TColor IndexedPixelColor(const TIndexedImage& image, int x, int y) {
    const unsigned index = image.Index(x, y);
    // An index beyond the palette yields 0, black, rather than reading past the palette.
    if (index >= image.Palette.size()) return 0;
    const TRGBQuad& q = image.Palette[index];
    return RGBColor(q.rgbRed, q.rgbGreen, q.rgbBlue);
}
