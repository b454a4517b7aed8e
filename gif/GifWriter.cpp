// The GIF file writer: brings every frame up to date, builds the whole file
// in memory and hands it to the destination in one write.
#include <algorithm>
#include <cstring>

#include "gif/GifImage.h"
#include "palette/ColorReduce.h"

namespace {

bool HasEncodedData(const TGIFFrame& frame) {
    return frame.Item && frame.Item->EncodedData && frame.Item->EncodedData->Size() > 0;
}

}  // namespace

void TGIFFrame::SyncExtensions() {
    TExtension* control = FindExtension(Extensions.get(), ekGraphicControl);
    if (!control && (DelayMs > 0 || TransparentColor != clNone || Disposal != 0)) {
        auto made = std::make_unique<TExtension>(ekGraphicControl);
        made->BlockBytes[0] = 4;
        if (!Extensions) Extensions = std::make_unique<TExtensionList>();
        control = made.get();
        Extensions->push_back(std::move(made));
    }
    if (control) {
        auto& b = control->BlockBytes;
        std::uint16_t delay = static_cast<std::uint16_t>(DelayMs / 10);
        b[2] = static_cast<std::uint8_t>(delay & 0xFF);
        b[3] = static_cast<std::uint8_t>(delay >> 8);
        int index = FindColorIndex(Item->ColorTable, TransparentColor);
        if (index >= 0) {
            b[4] = static_cast<std::uint8_t>(index);
            b[1] |= 0x01;
        } else {
            b[1] &= ~0x01;
        }
        b[1] = static_cast<std::uint8_t>((b[1] & 0xE3) | ((Disposal & 0x07) << 2));
    }
    if (Extensions) {
        for (std::size_t i = Extensions->size(); i-- > 0;) {
            TExtension* ext = (*Extensions)[i].get();
            if (ext && ext->Kind == ekComment && (!ext->Strings || ext->Strings->empty()))
                Extensions->erase(Extensions->begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (!Extensions->empty() && Owner) Owner->Version = fv89a;
    }
}

std::vector<TGifFrameSource> TGIFImage::EncodeFrames() {
    std::vector<TGifFrameSource> sources(FrameList.size());
    for (std::size_t i = 0; i < FrameList.size(); ++i) {
        TGIFFrame& frame = *FrameList[i];
        if (!HasEncodedData(frame)) {
            frame.Item->EncodedData.reset();
            // A bitmap with a palette is encoded from its own rows while the
            // file is written; any other is reduced, and encoded now.
            const TRasterFormat format = frame.Bitmap && !frame.Bitmap->Empty() ? QueryRasterFormat(frame.Bitmap.get())
                                                                                 : rfDevice;
            if (format == rf1Bit || format == rf4Bit || format == rf8Bit) {
                sources[i] = frame.SourceOf(*frame.Bitmap);
                frame.TakeTable(sources[i]);
            } else {
                frame.EncodeBitmap();
            }
        }
        frame.SyncExtensions();
    }
    return sources;
}

void TGIFImage::WriteGIFStream(TStream& stream, bool withLengthPrefix) {
    if (Count() == 0) throw EInvalidGraphicOperation(GifMsg::NoGIFData);
    // A global table the first frame's set-up gives is taken back if that
    // frame's codes are cancelled, as when frames were encoded before
    // writing: setter is that frame, if any.
    std::size_t setter = FrameList.size();
    if (Data->ColorTable.Count == 0)
        for (std::size_t i = 0; i < FrameList.size() && setter == FrameList.size(); ++i)
            if (!HasEncodedData(*FrameList[i])) setter = i;
    const std::uint8_t globalBits = Data->BitsPerPixel;
    const std::vector<TGifFrameSource> made = EncodeFrames();
    std::vector<const TGifFrameSource*> sources(FrameList.size());
    for (std::size_t i = 0; i < made.size(); ++i)
        if (made[i].Rows) sources[i] = &made[i];

    // Appended to a memory stream the file is built in place, saving a copy
    // of every frame's data; any other stream gets it in one write at the end.
    auto* target = dynamic_cast<TMemoryStream*>(&stream);
    if (target && target->Position() != target->Size()) target = nullptr;
    TMemoryStream built;
    TMemoryStream& out = target ? *target : built;
    const std::int64_t start = out.Position();
    std::size_t expected = 4 + 13 + 768 + 20 + 64 * Data->Comment.size();
    bool worstCase = false;
    for (std::size_t i = 0; i < FrameList.size(); ++i) {
        const TGIFFrame& frame = *FrameList[i];
        if (HasEncodedData(frame)) {
            expected += 32 + 768 + static_cast<std::size_t>(frame.Item->EncodedData->Size());
        } else if (sources[i]) {
            // The most the codes can take (12 bits a pixel, and the length
            // bytes): a worst case, so room without large pages, which would
            // hold memory that is never written.
            const std::size_t most = static_cast<std::size_t>(sources[i]->Info.Width) *
                                         static_cast<std::size_t>(sources[i]->Info.Height) * 3 / 2 + 64;
            expected += 32 + 768 + most + most / 255;
            worstCase = true;
        }
    }
    if (worstCase)
        out.Reserve(start + static_cast<std::int64_t>(expected));
    else
        out.ReserveToFill(start + static_cast<std::int64_t>(expected));
    try {
        if (withLengthPrefix) out.WriteDWord(0);  // the length, known at the end
        WriteFileBody(out, sources);
    } catch (const EAbort&) {
        if (target) target->SetSize(start);
        // The frame cancelled is the first made from its rows still without
        // codes (it was reset).
        std::size_t cancelled = FrameList.size();
        for (std::size_t i = 0; i < FrameList.size() && cancelled == FrameList.size(); ++i)
            if (sources[i] && !HasEncodedData(*FrameList[i])) cancelled = i;
        if (cancelled == setter && made.size() > setter && made[setter].Rows) {
            Data->ColorTable.Count = 0;
            Data->BitsPerPixel = globalBits;
        }
        throw;
    } catch (...) {
        if (target) target->SetSize(start);
        throw;
    }
    if (withLengthPrefix) {
        const std::int64_t end = out.Position();
        out.SetPosition(start);
        out.WriteDWord(static_cast<std::uint32_t>(end - start - 4));
        out.SetPosition(end);
    }
    if (!target) stream.WriteBuffer(built.Memory(), built.Size());
}

void TGIFImage::WriteFileBody(TMemoryStream& out, const std::vector<const TGifFrameSource*>& sources) {
    const TGIFData& data = *Data;
    if (!data.Comment.empty() || Count() > 1) Version = fv89a;
    if (Version == fvUnknown) Version = fv87a;
    UpdateScreenSize();

    TGifFile file;
    file.Version89a = Version == fv89a;
    file.ScreenWidth = ScreenWidth;
    file.ScreenHeight = ScreenHeight;
    if (data.ColorTable.Count > 0) {
        file.GlobalTable = &data.ColorTable;
        file.ColorResolution = ColorCountToBits(data.ColorTable.Count);
        file.GlobalBits = data.BitsPerPixel >= 1 && data.BitsPerPixel <= 8 ? data.BitsPerPixel
                                                                          : BitsForColorCount(data.ColorTable.Count);
        file.BackgroundIndex = static_cast<std::uint8_t>(std::max(FindColorIndex(data.ColorTable, BackgroundColor), 0));
    }
    file.AspectRatio = data.AspectRatio;
    file.Loop = Looping && Count() > 1;
    file.RepeatCount = RepeatCount;
    file.Comment = &data.Comment;
    file.Frames.resize(FrameList.size());
    for (std::size_t i = 0; i < FrameList.size(); ++i) {
        TGIFFrame& frame = *FrameList[i];
        TGifFileFrame& out = file.Frames[i];
        if (frame.Extensions)
            for (auto& ext : *frame.Extensions) out.Extensions.push_back(ext.get());
        TGIFItem& item = *frame.Item;
        out.Left = frame.Origin.X;
        out.Top = frame.Origin.Y;
        out.Width = item.FrameWidth;
        out.Height = item.FrameHeight;
        out.Interlaced = frame.Interlaced;
        // A frame whose table is not the global one needs its own, whatever
        // LocalColors says (frames assigned from another image before it
        // was encoded carry a stale flag).
        const TColorTable& globalTable = data.ColorTable;
        if (!frame.LocalColors && item.ColorTable->Count > 0 &&
            (item.ColorTable->Count != globalTable.Count ||
             std::memcmp(item.ColorTable->Entries, globalTable.Entries,
                         static_cast<std::size_t>(std::clamp(item.ColorTable->Count, 0, 256)) * 3) != 0))
            frame.LocalColors = true;
        if (frame.LocalColors) {
            item.BitsPerPixel = BitsForColorCount(item.ColorTable->Count);
            out.LocalTable = &*item.ColorTable;
            out.LocalBits = item.BitsPerPixel;
        }
        if (HasEncodedData(frame)) {
            out.Codes = std::span<const std::uint8_t>(item.EncodedData->Memory(),
                                                      static_cast<std::size_t>(item.EncodedData->Size()));
        } else if (const TGifFrameSource* source = sources[i]) {
            out.Rows = source->Info;
            out.Pixels = source->Rows;
        }
    }

    TGifProgress progress = [this](TProgressStage s, int pct, const std::string& msg) { NotifyProgress(s, pct, msg); };
    // The frames keep the codes made from their rows, as ones encoded on
    // their own would.
    auto keep = [&](std::size_t i, std::int64_t at) {
        auto codes = std::make_unique<TMemoryStream>();
        codes->WriteBuffer(out.Memory() + at, out.Position() - at);
        codes->SetPosition(0);
        FrameList[i]->Item->EncodedData = std::move(codes);
    };
    try {
        EncodeGifFile(file, out, progress, keep);
    } catch (const EAbort&) {
        // The frame cancelled is the first made from rows still without codes.
        for (std::size_t i = 0; i < FrameList.size(); ++i)
            if (sources[i] && !HasEncodedData(*FrameList[i])) {
                FrameList[i]->ResetFrame();
                break;
            }
        throw;
    }
}

void TGIFImage::SaveToStream(TStream& stream) { WriteGIFStream(stream, false); }

void TGIFImage::SaveBitmap(TBitmap& bitmap, TStream& stream, bool opaque) {
    // What Assign(&bitmap) leaves, less the copy of the bitmap.
    ResetImage();
    FrameList.push_back(std::make_unique<TGIFFrame>(this));
    FrameIndex = 0;
    Version = fv87a;
    ScreenWidth = ScreenHeight = 0;
    TGIFFrame& frame = *FrameList.back();
    if (bitmap.Transparent()) frame.TransparentColor = bitmap.TransparentColor();
    if (opaque) frame.TransparentColor = clNone;
    const TGifFrameSource source = frame.SourceOf(bitmap);
    frame.TakeTable(source);
    frame.SyncExtensions();
    TGifEncodeOptions options;
    options.Transparent = frame.TransparentColor;
    options.Background = BackgroundColor;
    options.Progress = [this](TProgressStage s, int pct, const std::string& msg) { NotifyProgress(s, pct, msg); };
    // Appended to a memory stream the file is built in place; any other
    // stream gets it in one write at the end.
    auto* target = dynamic_cast<TMemoryStream*>(&stream);
    if (target && target->Position() != target->Size()) target = nullptr;
    TMemoryStream built;
    TMemoryStream& out = target ? *target : built;
    const std::int64_t start = out.Position();
    try {
        WriteOneFrameGif(out, source, options);
    } catch (...) {
        if (target) target->SetSize(start);
        throw;
    }
    if (!target) stream.WriteBuffer(built.Memory(), built.Size());
}

void TGIFImage::SaveToFile(const std::string& fileName) {
    // The whole file is made in memory and then put in place atomically, so
    // a failed save leaves an existing file untouched.
    TMemoryStream bytes;
    WriteGIFStream(bytes, false);
    WriteFileAtomically(fileName, bytes.Memory(), bytes.Size());
}

