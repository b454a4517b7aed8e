// Reading a GIF file held in memory: what the file says (screen, loop,
// comment, each frame's place and table), and any frame decoded on its own
// into an indexed image. The picture-framework TGIFImage reads through the
// same parser and frame decoder; new code reads GIF files here.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gif/GifReadOptions.h"
#include "platform/IndexedImage.h"
#include "platform/Types.h"

enum TGIFFormatVersion : std::uint8_t { fvUnknown, fv87a, fv89a };
class TGIFImage;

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
    // Parses the whole file; frames stay encoded. Raises what TGIFImage's
    // read raises for the same bytes: "Unknown GIF version", "Stream read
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
    // Raises the read options' limits and, when they do not tolerate
    // damage, "GIF image data is damaged".
    TGifFrameImage Frame(int index);

private:
    std::unique_ptr<TGIFImage> model_;
    TGifInfo info_;
};
