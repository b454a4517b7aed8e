/*
 * Holds the TGIFImage model: an image owns its frames, each frame holds a back pointer to its
 * owner, and image-wide data (TGIFData) and a frame's encoded part (TGIFItem) sit behind shared
 * pointers, so copies made by Assign share them rather than duplicate them. Assign converts
 * between frames, images and other graphics; most paths end by making the owner recompute its
 * screen size from frame sizes and origins. ResetFrame and ResetImage give fresh shared parts, so
 * resetting one object leaves those it shared with untouched.
 */
#include "gif/GifImage.h"

#include <algorithm>
#include <cstring>

// ---- free helpers ----------------------------------------------------------

TExtension* FindExtension(const TExtensionList* list, TExtensionKind kind) {
    if (!list) return nullptr;
    // The search runs from the end, so with several extensions of one kind the last one wins.
    for (auto it = list->rbegin(); it != list->rend(); ++it)
        if (*it && (*it)->Kind == kind) return it->get();
    return nullptr;
}

void FreeExtensions(std::unique_ptr<TExtensionList>& list) {
    if (!list) return;
    while (!list->empty()) list->erase(list->begin());
    list.reset();
}

std::string GifTooManyFramesMessage(std::int64_t limit) {
    return "GIF has too many frames (the limit is " + std::to_string(limit) + ")";
}

std::string GifMemoryLimitMessage(std::int64_t limit) {
    // 64 MiB (67108864) is shown as "64 MB"; 1000000, or any non-positive limit, is shown in
    // bytes.
    const bool wholeMb = limit > 0 && limit % (std::int64_t(1) << 20) == 0;
    return "GIF needs more memory than the limit of " +
           (wholeMb ? std::to_string(limit >> 20) + " MB" : std::to_string(limit) + " bytes");
}

const TGifReadOptions& TGIFFrame::Options() const {
    static const TGifReadOptions defaults;
    // A frame with no owner reads with one static set of defaults.
    return Owner ? Owner->ReadOptions : defaults;
}

// ---- shared parts ----------------------------------------------------------

void TGIFItem::FreeHandle() {
    // Only the encoded bytes are emptied; the stream object itself stays.
    if (EncodedData) EncodedData->SetSize(0);
}

void TGIFData::FreeHandle() { Comment.clear(); }

// ---- TExtension ------------------------------------------------------------

void TExtension::Assign(TPersistent* source) {
    if (auto* src = dynamic_cast<TExtension*>(source)) {
        if (src == this) return;
        Kind = src->Kind;
        BlockBytes = src->BlockBytes;
        // A source without strings leaves this block's own strings in place.
        if (src->Strings) {
            if (!Strings) Strings = std::make_unique<TStringList>();
            *Strings = *src->Strings;
        }
        return;
    }
    TPersistent::Assign(source);
}

// ---- TGIFFrame -------------------------------------------------------------

TGIFFrame::TGIFFrame(TGIFImage* owner) : Owner(owner) { ResetFrame(); }

TGIFFrame::~TGIFFrame() = default;

void TGIFFrame::ResetFrame() {
    // A new item is made rather than the current one cleared, since the current one may be shared
    // with other frames through Assign.
    Item = std::make_shared<TGIFItem>();
    Grayscale = false;
    Corrupted = false;
    TransparentColor = clWhite;
    Origin = TPoint{};
    Interlaced = false;
    LocalColors = false;
    DelayMs = 0;
    Disposal = 0;
}

void TGIFFrame::NewBitmap() { Bitmap = std::make_unique<TBitmap>(); }


void TGIFFrame::Assign(TPersistent* source) {
    if (!source) {
        ResetFrame();
        Bitmap.reset();
    } else if (auto* frame = dynamic_cast<TGIFFrame*>(source)) {
        if (frame == this) return;
        Item = frame->Item;
        // A frame from another image cannot use this image's global table, so its colours are
        // marked local.
        LocalColors = frame->Owner == Owner ? frame->LocalColors : true;
        Origin = frame->Origin;
        Interlaced = frame->Interlaced;
        if (frame->Bitmap) {
            NewBitmap();
            Bitmap->Assign(frame->Bitmap.get());
        }
        TransparentColor = frame->TransparentColor;
        DelayMs = frame->DelayMs;
        Disposal = frame->Disposal;
        Grayscale = frame->Grayscale;
        Corrupted = frame->Corrupted;
        // The comment is copied only when the source has a non-empty one.
        if (TStringList* lines = frame->CommentStrings(false); lines && !lines->empty()) SetComment(*lines);
    } else if (auto* image = dynamic_cast<TGIFImage*>(source)) {
        if (image->Count() == 0) {
            Assign(nullptr);
        } else {
            // An out-of-range frame index falls back to the first frame.
            int index = image->FrameIndex;
            if (index < 0 || index >= image->Count()) index = 0;
            Assign(image->Frames(index));
        }
        // The nested Assign ends by updating the owner's screen size, so it is not repeated here.
        return;  // the nested Assign has updated the owner
    } else if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
        if (graphic->Empty()) {
            Assign(nullptr);
            return;
        }
        ResetFrame();
        NewBitmap();
        TColor brush = clWhite;
        try {
            Bitmap->Assign(graphic);
        } catch (const Exception&) {
            // A graphic the bitmap cannot take over is drawn instead.
            brush = clFuchsia;
            Bitmap->SetSize(graphic->Width(), graphic->Height());
            Bitmap->Fill(brush);
            graphic->Draw(*Bitmap, TRect{0, 0, graphic->Width(), graphic->Height()});
        }
        if (graphic->Transparent()) {
            if (auto* bmp = dynamic_cast<TBitmap*>(graphic))
                TransparentColor = bmp->TransparentColor();
            else
                TransparentColor = Bitmap->NearestColor(brush);
        }
    } else {
        TPersistent::Assign(source);
        return;
    }
    // The frame's size or origin may have changed, so the owner's screen size is recomputed from
    // all its frames.
    if (Owner) Owner->UpdateScreenSize();
}

void TGIFFrame::AssignTo(TPersistent* dest) {
    if (dynamic_cast<TGIFFrame*>(dest) || dynamic_cast<TGIFImage*>(dest)) {
        dest->Assign(this);
    } else if (auto* graphic = dynamic_cast<TGraphic*>(dest)) {
        graphic->Assign(GetBitmap());
        // Only bitmaps take the transparent colour, matched to the nearest colour the bitmap has.
        if (auto* bmp = dynamic_cast<TBitmap*>(graphic); bmp && TransparentColor != clNone) {
            bmp->SetTransparentColor(bmp->NearestColor(TransparentColor));
            bmp->SetTransparent(true);
        }
    } else {
        TPersistent::AssignTo(dest);
    }
}

int TGIFFrame::Width() {
    bool hasData = Item && Item->EncodedData && Item->EncodedData->Size() > 0;
    // A frame with neither a bitmap nor encoded bytes has size 0; otherwise the size is read from
    // GetBitmap().
    if (!Bitmap && !hasData) return 0;
    return GetBitmap()->Width();
}

int TGIFFrame::Height() {
    bool hasData = Item && Item->EncodedData && Item->EncodedData->Size() > 0;
    if (!Bitmap && !hasData) return 0;
    return GetBitmap()->Height();
}

TStringList* TGIFFrame::CommentStrings(bool create) {
    TExtension* ext = FindExtension(Extensions.get(), ekComment);
    // With create, a comment extension is appended when there is none and given an empty string
    // list.
    if (!ext && create) {
        auto made = std::make_unique<TExtension>(ekComment);
        if (!Extensions) Extensions = std::make_unique<TExtensionList>();
        ext = made.get();
        Extensions->push_back(std::move(made));
    }
    if (!ext) return nullptr;
    if (!ext->Strings && create) ext->Strings = std::make_unique<TStringList>();
    return ext->Strings.get();
}

TStringList& TGIFFrame::Comment() { return *CommentStrings(true); }

void TGIFFrame::SetComment(const TStringList& lines) {
    // The copy guards against lines being the very list about to be replaced.
    TStringList copy = lines;  // lines may be this frame's own list
    *CommentStrings(true) = std::move(copy);
}

void TGIFFrame::Draw(TBitmap& canvas, const TRect& rect, bool transparent) {
    TBitmap* bmp = GetBitmap();
    // The transparent path is taken only when asked and when the frame has a transparent colour.
    if (transparent && TransparentColor != clNone)
        bmp->DrawTransparent(canvas, rect, TransparentColor);
    else
        bmp->Draw(canvas, rect);
}

// ---- TGIFImage -------------------------------------------------------------

TGIFImage::TGIFImage() {
    ResetImage();
    transparent_ = true;
}

TGIFImage::~TGIFImage() {
    OnChange = nullptr;
    Data.reset();
    FrameList.clear();
}

void TGIFImage::ResetImage() {
    // A new data object is made so that images sharing the old one through Assign keep theirs.
    Data = std::make_shared<TGIFData>();
    FrameList.clear();
    Corrupted = false;
    FrameIndex = -1;
    BackgroundColor = clWhite;
    RepeatCount = 1;
    Looping = false;
    Version = fvUnknown;
    ModelBytes = 0;
}

void TGIFImage::ClearFrames() { FrameList.clear(); }

int TGIFImage::AddFrame(TGraphic* graphic) {
    int previousIndex = FrameIndex;
    FrameList.push_back(std::make_unique<TGIFFrame>(this));
    // The index points at the new frame before its Assign runs, and goes back to the old value if
    // that throws.
    FrameIndex = Count() - 1;
    try {
        FrameList.back()->Assign(graphic);
    } catch (...) {
        // A frame that could not take the graphic is not kept.
        FrameList.pop_back();
        FrameIndex = previousIndex;
        UpdateScreenSize();
        throw;
    }
    // A single frame gives GIF87a, more than one GIF89a; a version already set is kept for one
    // frame.
    if (Version == fvUnknown) Version = fv87a;
    if (Count() > 1) Version = fv89a;
    return FrameIndex;
}

void TGIFImage::Assign(TPersistent* source) {
    if (!source) {
        ResetImage();
    } else if (auto* image = dynamic_cast<TGIFImage*>(source)) {
        if (image == this) return;
        // Data is shared, not copied; Equals treats two images with the same data object as equal.
        Data = image->Data;
        Version = image->Version;
        BackgroundColor = image->BackgroundColor;
        RepeatCount = image->RepeatCount;
        Looping = image->Looping;
        Corrupted = image->Corrupted;
        FrameList.clear();
        for (auto& src : image->FrameList) {
            auto frame = std::make_unique<TGIFFrame>(this);
            frame->Assign(src.get());
            // Set after Assign, which marks colours local for a frame from another owner; here the
            // global table is shared, so the source's choice holds.
            frame->LocalColors = src->LocalColors;
            FrameList.push_back(std::move(frame));
        }
        // Taken from the source after the frames are copied, since each frame's Assign recomputes
        // the screen size from frames alone.
        ScreenWidth = image->ScreenWidth;
        ScreenHeight = image->ScreenHeight;
        FrameIndex = image->FrameIndex;
    } else if (auto* frame = dynamic_cast<TGIFFrame*>(source)) {
        ResetImage();
        if (frame->Owner) {
            const TGIFData& src = *frame->Owner->Data;
            Data->AspectRatio = src.AspectRatio;
            Data->BitsPerPixel = src.BitsPerPixel;
            Data->ColorResolution = src.ColorResolution;
            // The frame's owner's global table and its settings come along, so the new image
            // starts with the same global colours.
            Data->ColorTable = src.ColorTable;
        }
        FrameList.push_back(std::make_unique<TGIFFrame>(this));
        FrameIndex = Count() - 1;
        FrameList.back()->Assign(frame);
        if (Version == fvUnknown) Version = fv87a;
    } else if (dynamic_cast<TBitmap*>(source)) {
        ResetImage();
        AddFrame(static_cast<TBitmap*>(source));
    } else {
        TGraphic::Assign(source);
        return;
    }
    Changed();
}

void TGIFImage::AssignTo(TPersistent* dest) {
    if (dynamic_cast<TGIFImage*>(dest)) {
        dest->Assign(this);
    } else if (auto* graphic = dynamic_cast<TGraphic*>(dest)) {
        if (Empty())
            graphic->Assign(nullptr);
        else if (FrameIndex >= 0 && FrameIndex < Count())
            Frames(FrameIndex)->AssignTo(graphic);
        else
            graphic->Assign(CurrentBitmap());
    } else {
        TGraphic::AssignTo(dest);
    }
}

TBitmap* TGIFImage::CurrentBitmap() {
    if (Count() > 0) {
        int index = FrameIndex;
        if (index < 0 || index >= Count()) index = 0;
        return Frames(index)->GetBitmap();
    }
    // With no frames, an empty bitmap is assigned, which leaves one empty frame at index 0; the
    // temporary bitmap goes out of scope before that frame is used.
    FrameIndex = 0;
    {
        TBitmap empty;
        Assign(&empty);
    }
    return Frames(FrameIndex)->GetBitmap();
}

void TGIFImage::UpdateScreenSize() {
    ScreenWidth = 0;
    ScreenHeight = 0;
    for (auto& frame : FrameList) {
        if (!frame) continue;
        // A frame 100 by 50 at origin (10, 20) needs a screen of at least 110 by 70.
        int w = frame->Width() + frame->Origin.X;
        int h = frame->Height() + frame->Origin.Y;
        ScreenWidth = static_cast<std::uint16_t>(std::max<int>(ScreenWidth, w));
        ScreenHeight = static_cast<std::uint16_t>(std::max<int>(ScreenHeight, h));
    }
}

void TGIFImage::Draw(TBitmap& dest, const TRect& rect) {
    if (FrameIndex >= 0 && FrameIndex < Count()) Frames(FrameIndex)->Draw(dest, rect, Transparent());
}

bool TGIFImage::Equals(TGraphic* other) const {
    auto* image = dynamic_cast<TGIFImage*>(other);
    // Compares only the shared data object, not pixels.
    return image && image->Data == Data;
}

bool TGIFImage::Empty() {
    if (Count() == 0) return true;
    // A negative or too large index falls back to the first frame; any bitmap object counts as
    // content, otherwise the encoded bytes decide.
    int index = std::max(FrameIndex, 0);
    if (index >= Count()) index = 0;
    TGIFFrame* frame = Frames(index);
    if (frame->Bitmap) return false;
    return !frame->Item->EncodedData || frame->Item->EncodedData->Size() == 0;
}

int TGIFImage::Width() {
    // Unlike Empty, an out-of-range frame index gives 0 here instead of falling back to the first
    // frame.
    if (Empty() || FrameIndex < 0 || FrameIndex >= Count()) return 0;
    return Frames(FrameIndex)->GetBitmap()->Width();
}

int TGIFImage::Height() {
    if (Empty() || FrameIndex < 0 || FrameIndex >= Count()) return 0;
    return Frames(FrameIndex)->GetBitmap()->Height();
}

void TGIFImage::SetWidth(int) { throw EInvalidGraphicOperation(GifMsg::ChangeGIFSize); }
void TGIFImage::SetHeight(int) { throw EInvalidGraphicOperation(GifMsg::ChangeGIFSize); }

bool TGIFImage::Transparent() {
    // Both the image's own flag and at least one frame with a transparent colour are needed.
    if (!transparent_) return false;
    for (auto& frame : FrameList)
        if (frame && frame->TransparentColor != clNone) return true;
    return false;
}
