// The in-memory GIF image: a graphic of the picture framework holding an
// ordered list of frames (bitmap, encoded image data, extension blocks) and
// the screen-level data a GIF file carries once. It loads through the
// decoder's parser and frame decoder (GifDecoder.h) and saves through the
// encoder's file writer (GifEncoder.h); new code uses those. The BMP
// streams, clipboard formats and picture registry are the classic face, in
// gif/classic/ and platform/classic/, kept for the designer window alone.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gif/GifConsts.h"
#include "gif/GifDecoder.h"
#include "gif/GifEncoder.h"
#include "gif/GifFileBlocks.h"
#include "gif/GifFrameSource.h"
#include "gif/GifImageData.h"
#include "gif/GifReadOptions.h"
#include "platform/Errors.h"
#include "platform/Graphics.h"
#include "platform/IndexedImage.h"
#include "platform/Stream.h"
#include "platform/Types.h"

class TGIFImage;
class TClipboardStore;


// One extension block of a frame: the block as read, in the model's
// object tree.
class TExtension : public TPersistent, public TGifExtensionBlock {
public:
    TExtension() = default;
    explicit TExtension(TExtensionKind kind) { Kind = kind; }
    explicit TExtension(TGifExtensionBlock&& block) : TGifExtensionBlock(std::move(block)) {}
    std::string ClassName() const override { return "TExtension"; }
    void Assign(TPersistent* source) override;
};

// Slots may be empty (null); searches skip them.
using TExtensionList = std::vector<std::unique_ptr<TExtension>>;

// Encoded image and colour table of a frame; shared by frames assigned
// from each other.
class TGIFItem {
public:
    virtual ~TGIFItem() = default;
    virtual void FreeHandle();  // empties EncodedData

    std::unique_ptr<TMemoryStream> EncodedData;  // code size byte, sub-blocks, terminator
    std::int32_t FrameWidth = 0, FrameHeight = 0;
    std::uint8_t DescriptorFlags = 0;
    std::uint8_t BitsPerPixel = 0;  // colour-table size exponent, 1..8
    TColorTableRef ColorTable;
};

// Screen-level data; shared by images assigned from each other.
class TGIFData {
public:
    virtual ~TGIFData() = default;
    virtual void FreeHandle();  // clears Comment

    TStringList Comment;
    std::uint8_t AspectRatio = 0;
    std::uint8_t BitsPerPixel = 0;
    std::uint8_t ColorResolution = 0;
    TColorTable ColorTable;  // global table; Count 0 means none
};

class TGIFFrame : public TPersistent {
public:
    explicit TGIFFrame(TGIFImage* owner);
    ~TGIFFrame() override;
    TGIFFrame(const TGIFFrame&) = delete;
    TGIFFrame& operator=(const TGIFFrame&) = delete;

    std::string ClassName() const override { return "TGIFFrame"; }
    void Assign(TPersistent* source) override;
    void AssignTo(TPersistent* dest) override;

    void ResetFrame();
    void NewBitmap();
    // Never null after the call; decodes the encoded data when needed.
    TBitmap* GetBitmap();
    // The frame's pixels decoded afresh into an indexed image of its own (1,
    // 4 or 8 bits, a palette of 1 << bits entries, those past the frame's
    // table mid grey); marks Corrupted when the data is damaged. Checked
    // against the read options before any buffer is made.
    TIndexedImage DecodeIndexed();
    // Classic face (gif/classic/): a BMP file image of the decoded frame in
    // stream, its table entries past the frame's four bytes of 128.
    void DecodeToBmpStream(TMemoryStream& stream);
    // The owner's read options; the defaults for a frame without an owner.
    const TGifReadOptions& Options() const;
    int Width();
    int Height();

    TStringList& Comment();
    void SetComment(const TStringList& lines);
    TStringList* CommentStrings(bool create);

    void Draw(TBitmap& canvas, const TRect& rect, bool transparent);

    // Encoding (the writer calls these).
    void EncodeBitmap();
    // The rows and table the bitmap is encoded from: its own when it has a
    // palette, else its colour reduction (which may tell the owner's notice
    // and set Grayscale).
    TGifFrameSource SourceOf(TBitmap& bitmap);
    // Table, size and the owner's global table (when it has none yet) as
    // encoding the source sets them, without making the codes.
    void TakeTable(const TGifFrameSource& source);
    // The frame's encoded data, table and size from an indexed image (the
    // image's global table when it has none yet).
    void EncodeIndexed(const TIndexedImage& image);
    // The rows of a 1, 4 or 8-bit picture with its colour table: the frame's
    // encoded data, table and size, and the owner's global table when it has
    // none. A cancel from the owner's progress resets the frame.
    void EncodeRows(const TColorTable& table, const TGifRows& info, const std::uint8_t* rows);
    // Classic face (gif/classic/): the frame encoded from a 1, 4 or 8-bit BMP
    // file image in stream.
    void EncodeBmpStream(TMemoryStream& stream);
    void SyncExtensions();

    TGIFImage* const Owner;
    std::unique_ptr<TBitmap> Bitmap;             // may be absent
    std::shared_ptr<TGIFItem> Item;
    std::unique_ptr<TExtensionList> Extensions;  // may be absent
    TPoint Origin;                               // left, top
    bool Interlaced = false;
    bool Corrupted = false;
    bool Grayscale = false;
    TColor TransparentColor = clWhite;
    std::uint16_t DelayMs = 0;
    std::uint8_t Disposal = 0;
    bool LocalColors = false;
};

class TGIFImage : public TGraphic {
public:
    TGIFImage();
    ~TGIFImage() override;
    TGIFImage(const TGIFImage&) = delete;
    TGIFImage& operator=(const TGIFImage&) = delete;

    std::string ClassName() const override { return "TGIFImage"; }
    void Assign(TPersistent* source) override;
    void AssignTo(TPersistent* dest) override;

    void Draw(TBitmap& dest, const TRect& rect) override;
    // True when other is a TGIFImage sharing the same Data.
    bool Equals(TGraphic* other) const;
    bool Empty() override;
    int Width() override;
    int Height() override;
    void SetWidth(int w) override;   // raises: a GIF image has no settable size
    void SetHeight(int h) override;
    bool Transparent() override;

    void LoadFromStream(TStream& stream) override;  // a GIF file from the position to the end
    void SaveToStream(TStream& stream) override;    // a GIF file
    void LoadFromFile(const std::string& fileName) override;
    void SaveToFile(const std::string& fileName) override;
    // Classic face (gif/classic/), for the windows' picture framework and
    // clipboard only. Length-prefixed GIF (4-byte little-endian size, then
    // the file).
    void ReadData(TStream& stream);
    void WriteData(TStream& stream);
    void LoadFromClipboardFormat(std::uint32_t format, TClipboardStore& clipboard);
    // Puts the first frame's bitmap (BMP form) under format and, when every
    // frame is encoded, the length-prefixed GIF under GifClipboardFormat().
    void SaveToClipboardFormat(std::uint32_t format, TClipboardStore& clipboard);

    virtual int AddFrame(TGraphic* graphic);
    int Count() const { return static_cast<int>(FrameList.size()); }
    TGIFFrame* Frames(int index) { return FrameList.at(static_cast<std::size_t>(index)).get(); }
    void ResetImage();
    void ClearFrames();
    TBitmap* CurrentBitmap();
    void UpdateScreenSize();

    // Writer. Frames without codes have them made from their bitmaps
    // straight into the file and kept by the frames (a bitmap with more than
    // 256 colours is reduced and encoded into its frame first, then copied).
    void WriteGIFStream(TStream& stream, bool withLengthPrefix);
    // Header to trailer, laid out for EncodeGifFile. sources[i], when not
    // null, gives frame i's codes, which the frame keeps.
    void WriteFileBody(TMemoryStream& out, const std::vector<const TGifFrameSource*>& sources);
    // Brings every frame's table and extensions up to date. A frame without
    // codes has its table set up from its bitmap: its rows are returned at
    // its index when they can be encoded as they stand, else it is encoded
    // here.
    std::vector<TGifFrameSource> EncodeFrames();
    // The bitmap as a one-frame file, the bytes Assign and SaveToStream
    // give, written by EncodeGif's writer from the bitmap's rows (or its
    // reduction) without a copy of the bitmap or of the codes in the frame.
    // The image keeps the frame without bitmap or codes, its table and
    // graphic control block set as a save sets them.
    void SaveBitmap(TBitmap& bitmap, TStream& stream, bool opaque);

    // Reader: parses a whole GIF file held in memory into this image.
    void ReadGIFStream(TStream& stream, std::int64_t size);
    // Reads size bytes of stream as a GIF file; decodes frame 0 when asked.
    // Fails at the first block that is cut short or malformed, and at the
    // first limit of ReadOptions passed.
    void ParseGifData(TStream& stream, std::int64_t size, bool decodeFirst);
    // The same over bytes in memory, read in place.
    void ParseGifBytes(const std::uint8_t* data, std::size_t size, bool decodeFirst);

    // Told the message of an unsupported colour reduction before saving is
    // abandoned; a window shows it in a box.
    std::function<void(const std::string&)> OnNotice;

    // Passes encoder and decoder progress to OnProgress.
    void NotifyProgress(TProgressStage stage, int percent, const std::string& msg) {
        Progress(stage, percent, msg);
    }

    std::shared_ptr<TGIFData> Data;
    TGIFFormatVersion Version = fvUnknown;
    std::vector<std::unique_ptr<TGIFFrame>> FrameList;
    std::int32_t FrameIndex = -1;
    std::uint16_t ScreenWidth = 0, ScreenHeight = 0;
    TColor BackgroundColor = clWhite;
    bool Looping = false;
    bool Corrupted = false;
    std::uint16_t RepeatCount = 1;
    // Limits of the reads and decodes of this image; kept across loads.
    TGifReadOptions ReadOptions;
    // Estimate of the memory the last read's model holds (frames, encoded
    // data, extensions), counted against ReadOptions.MaxMemoryBytes.
    std::int64_t ModelBytes = 0;
};

// Last extension of that kind (searching from the end), or null.
TExtension* FindExtension(const TExtensionList* list, TExtensionKind kind);
// Frees every extension, then the list.
void FreeExtensions(std::unique_ptr<TExtensionList>& list);

// The classic face's registration (gif/classic/GifClassic.h, where they are
// defined), named here too so that the model's users need not reach into
// that folder.
void RegisterGifImage();
std::uint32_t GifClipboardFormat();
