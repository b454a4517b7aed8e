// Colour reduction: a bitmap becomes an indexed image at 1, 4 or 8 bits a
// pixel (or, for callers that want one, a BMP file image in memory). For 8
// bits one of six methods builds the colour table and the index rows; the
// most-frequent-colours method is the default and runs on every saved seal.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/BmpFormat.h"
#include "platform/Graphics.h"
#include "platform/IndexedImage.h"
#include "platform/Stream.h"

enum TRasterFormat : std::uint8_t {
    rfDevice, rf1Bit, rf4Bit, rf8Bit, rf15Bit, rf16Bit, rf24Bit, rf32Bit, rfCustom
};

enum TReductionMethod : std::uint8_t {
    rmFrequentColors, rmMedianCut, rmLevels784, rmLevels666, rmChannelMosaic, rmGrayRamp
};

// The method every 8-bit conversion without an explicit choice uses.
inline constexpr TReductionMethod DefaultReductionMethod = rmFrequentColors;

// Told the message before an unsupported conversion is abandoned with
// EAbort. A window passes one that shows an information box; headless
// callers pass none.
using TInformationNotice = std::function<void(const std::string&)>;

namespace PaletteMsg {
inline constexpr const char* NotImplemented = "Function not yet implemented";
}

// 256 entries of blue, green, red, reserved.
using TDibPalette = std::array<TRGBQuad, 256>;
static_assert(sizeof(TDibPalette) == 1024, "a colour table is written as it lies in memory");

// Size of the 8-bit result's head.
inline constexpr int Dib8HeadSize = BmpFileHeaderSize + BmpInfoHeaderSize + 256 * 4;  // 1078

// The bitmap as an indexed image at the target format (rf1Bit, rf4Bit or
// rf8Bit), with the pixels and table BitmapToDibStream would store. Raises
// EInvalidGraphic "Bitmap image is not valid" for a bitmap without an
// image; any other target tells the notice "Function not yet implemented"
// and raises EAbort.
TIndexedImage ReduceToIndexed(const TBitmap& bitmap, TRasterFormat target, TReductionMethod method,
                              const TInformationNotice& notice = {});

// A new memory stream at position 0 holding the bitmap as a BMP file image
// at the target format. Raises EInvalidGraphic "Bitmap image is not valid"
// for a bitmap without an image; an unsupported target tells the notice
// "Function not yet implemented" and raises EAbort.
std::unique_ptr<TMemoryStream> BitmapToDibStream(TBitmap* bitmap, TRasterFormat target, TReductionMethod method,
                                                 const TInformationNotice& notice = {});
// As above with the target chosen from a colour count (2, 16, 256, more)
// and DefaultReductionMethod.
std::unique_ptr<TMemoryStream> BitmapToDibStreamForColors(TBitmap* bitmap, int colors,
                                                          const TInformationNotice& notice = {});

// rf1Bit, rf4Bit, rf8Bit or rf24Bit by the bitmap's bits a pixel; rfDevice
// for a null bitmap or one without an image.
TRasterFormat QueryRasterFormat(TBitmap* bitmap);
// 2, 16, 256 for the indexed formats, 0 otherwise.
int PaletteSizeOfFormat(TRasterFormat f);

struct TDibDescription {
    TBitmapInfoHeader Header;
    std::uint32_t InfoSize = 0;   // info header plus colour table or masks
    std::uint32_t ImageSize = 0;  // pixel rows
};
// The bitmap's info header as stored at the target format, with its sizes.
TDibDescription DescribeDib(TBitmap* bitmap, TRasterFormat target);
// A BMP file image of the bitmap at the target format: file header, info
// header, colour table (up to 8 bits), bottom-up rows. Pixels go to 1, 4 or
// 8 bits by the nearest colour of that depth's default palette unless the
// bitmap already has the depth; a target without a layout of its own
// (rfDevice, rf15Bit, ...) captures the bitmap at its own depth.
std::vector<std::uint8_t> CaptureDib(TBitmap* bitmap, TRasterFormat target);

// ---- The six 8-bit methods -------------------------------------------------
// Each reads the width and height of header, the 24-bit stored rows at rows24
// and writes the colour table and one index byte per pixel at rows8 (which
// may be the same memory: a pixel is read before its index is written and
// rows go in stored order). Filler bytes of rows8 are not written unless a
// method says so.

void ReduceToFrequentColors(const TBitmapInfoHeader& header, TDibPalette& palette, const std::uint8_t* rows24,
                            std::uint8_t redMask, std::uint8_t greenMask, std::uint8_t blueMask, int wanted,
                            std::uint8_t* rows8);
// colors: wanted on entry (1 to 256), produced on return. Zeroes the whole
// index area, filler bytes included.
void ReduceByMedianCut(const TBitmapInfoHeader& header, const std::uint8_t* rows24, std::uint8_t* rows8,
                       TDibPalette& palette, int& colors);

void FillLevels784Palette(TDibPalette& palette);
void ReduceToLevels784(const TBitmapInfoHeader& header, const std::uint8_t* rows24, std::uint8_t* rows8);
void FillLevels666Palette(TDibPalette& palette);
void ReduceToLevels666(const TBitmapInfoHeader& header, const std::uint8_t* rows24, std::uint8_t* rows8);
void FillGrayPalette(TDibPalette& palette);
void ReduceToGray(const TBitmapInfoHeader& header, const std::uint8_t* rows24, std::uint8_t* rows8);
void FillMosaicPalette(TDibPalette& palette);
void ReduceToMosaic(const TBitmapInfoHeader& header, const std::uint8_t* rows24, std::uint8_t* rows8);
