// Reading a GIF file held in memory: what the file says (screen, loop,
// comment, each frame's place and table), and any frame decoded on its own
// into an indexed image. This is the one GIF parser: the picture-framework
// TGIFImage builds its model from the frames ParseGif hands out and decodes
// them through DecodeGifFrame.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gif/GifFileBlocks.h"
#include "gif/GifImageData.h"
#include "gif/GifReadOptions.h"
#include "platform/IndexedImage.h"
#include "platform/Stream.h"
#include "platform/Types.h"

enum TGIFFormatVersion : std::uint8_t { fvUnknown, fv87a, fv89a };

// ---- the parser -------------------------------------------------------------

// What the file says once, before and after its frames.
struct TGifScreen {
    TGIFFormatVersion Version = fvUnknown;
    std::uint16_t Width = 0, Height = 0;
    TColor Background = clWhite;  // the global table's entry; white without one
    std::uint8_t AspectRatio = 0;
    std::uint8_t BitsPerPixel = 0;     // the global table's exponent as declared
    std::uint8_t ColorResolution = 0;
    TColorTable GlobalTable;           // Count 0 means none
    bool Looping = false;
    std::uint16_t RepeatCount = 1;
    TStringList Comment;               // the comment after the last frame
    std::int64_t FrameCount = 0;
    // Estimate of what the reader holds beside the input (frames, encoded
    // data, extensions), counted against the memory limit.
    std::int64_t HeldBytes = 0;
};

// One frame as read, whole: its place, table and encoded data, and the
// extension blocks before it.
struct TGifParsedFrame {
    int Left = 0, Top = 0;
    int Width = 0, Height = 0;  // the screen's for a side of 0
    std::uint8_t DescriptorFlags = 0;
    bool Interlaced = false;
    bool LocalColors = false;
    std::uint8_t BitsPerPixel = 0;  // the table's exponent; 8 for a file without tables
    TColorTableRef Table;           // the local, global or grey table
    std::unique_ptr<TMemoryStream> Encoded;  // code size byte, sub-blocks, terminator
    bool CutShort = false;                   // the data ended inside a sub-block
    std::vector<TGifExtensionBlock> Extensions;
    // From the last graphic control block: the model's transparent colour
    // (white for a frame without a block, clNone when nothing is marked),
    // the delay held at 65535 ms and the disposal.
    TColor TransparentColor = clWhite;
    std::uint16_t DelayMs = 0;
    std::uint8_t Disposal = 0;
};

// What each kept object costs beside the bytes it copies, so that the
// memory limit counts what the caller's model really holds.
struct TGifParseCosts {
    std::int64_t Frame = 0;      // a frame and its encoded-data holder
    std::int64_t Extension = 0;  // one extension block
    std::int64_t StringList = 0; // one block's list of sub-block strings
};

// Parses the whole file. The screen fills as the blocks are read; each frame,
// once read whole, goes to onFrame in file order. On a raise, screen and the
// frames given so far are what was read. Raises "Unknown GIF version",
// "Stream read error" for a file cut inside a block, an unknown extension,
// and the read options' frame and memory limits.
void ParseGif(std::span<const std::uint8_t> bytes, const TGifReadOptions& options, const TGifParseCosts& costs,
              TGifScreen& screen, const std::function<void(TGifParsedFrame&&)>& onFrame);

// What a frame decodes from.
struct TGifFrameCode {
    const TColorTable* Table = nullptr;
    int BitsPerPixel = 0;  // the table's exponent, 1..8
    int Width = 0, Height = 0;
    bool Interlaced = false;
    TStream* Encoded = nullptr;  // null decodes to index 0
};

// The frame's own rectangle decoded into a new indexed image of 1, 4 or 8
// bits, its palette the table (entries past it mid grey). Checked against
// the limits, with heldBytes already held, before any buffer is made;
// damaged is set when the data did not decode to its end.
TIndexedImage DecodeGifFrame(const TGifFrameCode& code, const TGifReadOptions& limits, std::int64_t heldBytes,
                             const TGifProgress& progress, bool& damaged);

// ---- the decoder ------------------------------------------------------------

struct TGifFrameInfo {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Interlaced = false;
    bool LocalColors = false;  // the frame has a colour table of its own
    int Colors = 0;            // entries of the frame's table (256 greys for a file without any)
    // The transparent entry the frame's graphic control block declares, and
    // its colour; -1 and clNone when it declares none, or one past the table.
    int TransparentIndex = -1;
    TColor Transparent = clNone;
    int DelayMs = 0;
    int Disposal = 0;
    // The image data ended inside a sub-block: what is there decodes.
    bool CutShort = false;
    std::vector<std::string> Comment;  // the frame's comment block, one string a sub-block
};

struct TGifInfo {
    TGIFFormatVersion Version = fvUnknown;
    int ScreenWidth = 0, ScreenHeight = 0;
    TColor Background = clWhite;  // the global table's entry; white without one
    bool Looping = false;
    int RepeatCount = 1;
    std::vector<std::string> Comment;  // the comment after the last frame
    int FrameCount = 0;
};

struct TGifFrameImage {
    TIndexedImage Image;  // empty for a frame of no pixels
    bool Damaged = false; // the data did not decode to its end; the rest is index 0
};

class TGifDecoder {
public:
    // Parses the whole file; frames stay encoded. Raises what ParseGif
    // raises (and so TGIFImage's load): "Unknown GIF version", "Stream read
    // error" for a file cut inside a block, the read options' limits.
    explicit TGifDecoder(std::span<const std::uint8_t> bytes, const TGifReadOptions& options = {});
    ~TGifDecoder();
    TGifDecoder(const TGifDecoder&) = delete;
    TGifDecoder& operator=(const TGifDecoder&) = delete;

    const TGifInfo& Info() const { return info_; }
    int FrameCount() const { return info_.FrameCount; }
    // index from 0 to FrameCount() - 1; std::out_of_range otherwise.
    TGifFrameInfo FrameInfo(int index) const;
    // The frame's own rectangle, nothing composited: indexes at 1, 4 or 8
    // bits with the frame's table as palette (entries past it mid grey).
    // Damage found here is also the frame's CutShort mark from then on.
    // Raises the read options' limits and, when they do not tolerate
    // damage, "GIF image data is damaged".
    TGifFrameImage Frame(int index);

private:
    TGifReadOptions options_;
    std::int64_t heldBytes_ = 0;
    std::vector<TGifParsedFrame> frames_;
    TGifInfo info_;
};
