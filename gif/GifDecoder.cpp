#include "gif/GifDecoder.h"

#include <stdexcept>

#include "gif/GifImage.h"

TGifDecoder::TGifDecoder(std::span<const std::uint8_t> bytes, const TGifReadOptions& options)
    : model_(std::make_unique<TGIFImage>()) {
    model_->ReadOptions = options;
    model_->ParseGifBytes(bytes.data(), bytes.size(), false);
    const TGIFImage& m = *model_;
    info_.Version = m.Version;
    info_.ScreenWidth = m.ScreenWidth;
    info_.ScreenHeight = m.ScreenHeight;
    info_.Background = m.BackgroundColor;
    info_.Looping = m.Looping;
    info_.RepeatCount = m.RepeatCount;
    info_.Comment = m.Data->Comment;
    info_.FrameCount = m.Count();
}

TGifDecoder::~TGifDecoder() = default;

TGifFrameInfo TGifDecoder::FrameInfo(int index) const {
    if (index < 0 || index >= info_.FrameCount) throw std::out_of_range("no GIF frame " + std::to_string(index));
    TGIFFrame& f = *model_->Frames(index);
    const TGIFItem& item = *f.Item;
    TGifFrameInfo fi;
    fi.Left = f.Origin.X;
    fi.Top = f.Origin.Y;
    fi.Width = item.FrameWidth;
    fi.Height = item.FrameHeight;
    fi.Interlaced = f.Interlaced;
    fi.LocalColors = f.LocalColors;
    fi.Colors = item.ColorTable->Count;
    fi.DelayMs = f.DelayMs;
    fi.Disposal = f.Disposal;
    fi.CutShort = f.Corrupted;
    // The model gives a frame without a graphic control block white; the
    // file declares no colour there.
    if (const TExtension* gce = FindExtension(f.Extensions.get(), ekGraphicControl);
        gce && (gce->BlockBytes[1] & 1) && gce->BlockBytes[4] < item.ColorTable->Count) {
        fi.TransparentIndex = gce->BlockBytes[4];
        fi.Transparent = TableEntryColor(item.ColorTable->Entries[fi.TransparentIndex]);
    }
    if (const TStringList* lines = f.CommentStrings(false)) fi.Comment = *lines;
    return fi;
}

TGifFrameImage TGifDecoder::Frame(int index) {
    if (index < 0 || index >= info_.FrameCount) throw std::out_of_range("no GIF frame " + std::to_string(index));
    TGIFFrame& f = *model_->Frames(index);
    TGifFrameImage out;
    if (!f.Item->EncodedData || f.Item->EncodedData->Size() == 0) return out;
    out.Image = f.DecodeIndexed();
    out.Damaged = f.Corrupted;
    return out;
}
