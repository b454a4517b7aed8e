// The seal's PNG files and the canvas they are drawn on: the pictures as
// they were drawn before (pixel hashes), decoded back exactly through every
// filter and compression, and a canvas reused without leaking one seal's
// pixels into the next or drawing over an image still held.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QImage>

#include <algorithm>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "seal/model/SealPresets.h"
#include "seal/render/PreparedSeal.h"
#include "seal/render/SealExport.h"
#include "seal/render/SealPng.h"
#include "seal/render/SealRaster.h"

namespace {

QImage Decode(const std::vector<std::uint8_t>& bytes) {
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
}

// SHA-256 of the pixels as R, G, B, A bytes, row after row: what
// `pngtopam -alphapam FILE.png` writes after its header.
std::string PixelHash(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (int y = 0; y < rgba.height(); ++y)
        h.addData(QByteArrayView(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4));
    return h.result().toHex().toStdString();
}

struct Drawn {
    const char* name;
    const char* preset;
    double dpi;
    void (*change)(TSealDesign&);
    const char* hash;
};

void Same(TSealDesign&) {}
void YinInBlue(TSealDesign& d) {
    d.Name.Intaglio = true;
    d.Ink = "blue";
}
void Aged(TSealDesign& d) { d.Aged = {70, 5}; }

// The hashes are of the files `sigilcraft-cli make --preset P --dpi D` wrote
// before the canvas and the writer changed (yin: --set name.style=yin --ink
// blue; aged: --set aged.strength=70 --set aged.seed=5). A change meant to
// alter the drawing updates them the same way.
const Drawn kDrawn[] = {
    {"classic150", "classic", 150, Same, "1d8394c74df703c1a5bbda5fdddc45dca9af8a2bcce54da600c0b3f4289015e2"},
    {"company150", "company", 150, Same, "585bb195be456a624ed835f9504405ada93dac20cb7d5c1d416f2651db37edfe"},
    {"contract150", "contract", 150, Same, "aed63baa740b9db0b9ae0ae4424440a1af7fb4a3305427b74c257a5edd51dc53"},
    {"finance150", "finance", 150, Same, "d06fccc725a305a0e81220c316079ead032ef7288320a2836557af0414711eca"},
    {"invoice150", "invoice", 150, Same, "6b26b298d8cef51653e11e82d15f6a80160f850d5bb88352c817de4ecb89e949"},
    {"name150", "name", 150, Same, "f51f6f40ee5f180cf569dc95ac09892f3c78e8a4bbc2dc1f6bcd6c2d9d13d54e"},
    {"company96", "company", 96, Same, "5b0549c40311a0084de35ab72c7306555659b293e05d7ee1d400b9ec165d3bb5"},
    {"company600", "company", 600, Same, "13fe8626f86cd225a1c414450d8cdc7bbbb9e615cca31bd496f33e56e3916a63"},
    {"nameYinBlue600", "name", 600, YinInBlue, "2f9dc37082d918b34449301050c5c0b57a059dea6764790c9e1da068f75ecc0c"},
    {"classicAged300", "classic", 300, Aged, "941609312871da1bf09abdbffab098bd7238ca3b56da97e8e234e7bf27f7a4bd"},
};

class SealPngDrawn : public ::testing::TestWithParam<Drawn> {};

TEST_P(SealPngDrawn, FileDecodesToThePicturesAsDrawnBefore) {
    const Drawn& c = GetParam();
    TSealDesign d = LoadPreset(c.preset);
    c.change(d);
    const QImage seal = TPreparedSeal::Prepare(d)->Raster(c.dpi);
    const QImage file = Decode(EncodeSeal(seal, TSealFileFormat::Png));
    ASSERT_FALSE(file.isNull());
    EXPECT_EQ(PixelHash(file), c.hash);
    EXPECT_EQ(file.dotsPerMeterX(), seal.dotsPerMeterX());
    EXPECT_EQ(file.dotsPerMeterY(), seal.dotsPerMeterY());
}

INSTANTIATE_TEST_SUITE_P(Presets, SealPngDrawn, ::testing::ValuesIn(kDrawn),
                         [](const auto& info) { return std::string(info.param.name); });

// Every pixel value a seal can hold, and some it cannot: each alpha over
// the ink and over other colours, runs, steps down and across, clear white.
QImage Fixture() {
    QImage img(301, 67, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int a = (x * 7 + y * 13) & 0xFF;
            if (y % 5 == 0) row[x] = kClearPixel;
            else if (x < 120) row[x] = qRgba(0xC8, 0x10, 0x2E, x < 60 ? 255 : a);
            else row[x] = qRgba((x * 31) & 0xFF, (y * 17) & 0xFF, (x ^ y) & 0xFF, a);
        }
    }
    img.setDotsPerMeterX(11811);
    img.setDotsPerMeterY(23622);
    return img;
}

// A seal's kind of picture: one ink at every alpha, clear pixels white,
// with runs, steps down and across, and every alpha once at least.
QImage OneInkFixture() {
    QImage img(263, 71, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int a = y % 7 == 0 ? 0 : x < 40 ? 255 : (x + y * 11) & 0xFF;
            row[x] = a ? qRgba(0x1E, 0x50, 0xA0, a) : kClearPixel;
        }
    }
    img.setDotsPerMeterX(11811);
    img.setDotsPerMeterY(23622);
    return img;
}

std::vector<std::uint8_t> Chunk(const std::vector<std::uint8_t>& png, const char* type) {
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t len = (std::size_t(png[at]) << 24) | (std::size_t(png[at + 1]) << 16) |
                                (std::size_t(png[at + 2]) << 8) | png[at + 3];
        if (std::equal(type, type + 4, png.begin() + static_cast<long>(at) + 4))
            return {png.begin() + static_cast<long>(at) + 8, png.begin() + static_cast<long>(at + 8 + len)};
        at += 12 + len;
    }
    return {};
}

struct Packing {
    const char* name;
    TPngSettings settings;
};

const Packing kPackings[] = {
    {"NoneRle", {TPngFilter::None, 1, TPngStrategy::Rle}},
    {"SubRle", {TPngFilter::Sub, 1, TPngStrategy::Rle}},
    {"UpRle", {TPngFilter::Up, 1, TPngStrategy::Rle}},
    {"AverageFiltered", {TPngFilter::Average, 3, TPngStrategy::Filtered}},
    {"PaethRle", {TPngFilter::Paeth, 1, TPngStrategy::Rle}},
    {"PaethLevel9", {TPngFilter::Paeth, 9, TPngStrategy::Default}},
    {"AdaptiveLevel6", {TPngFilter::Adaptive, 6, TPngStrategy::Default}},
    {"SubOrUpStored", {TPngFilter::SubOrUp, 0, TPngStrategy::Default}},
};

class SealPngPacking : public ::testing::TestWithParam<Packing> {};

TEST_P(SealPngPacking, DecodesToEveryPixelAndTheResolution) {
    const QImage img = Fixture();
    const QImage back = Decode(SealPngBytes(img, GetParam().settings));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), img);
    EXPECT_EQ(back.dotsPerMeterX(), 11811);
    EXPECT_EQ(back.dotsPerMeterY(), 23622);
}

TEST_P(SealPngPacking, OneInkIsWrittenAsIndexesAndDecodesToEveryPixel) {
    const QImage img = OneInkFixture();
    const std::vector<std::uint8_t> png = SealPngBytes(img, GetParam().settings);
    const std::vector<std::uint8_t> ihdr = Chunk(png, "IHDR");
    ASSERT_EQ(ihdr.size(), 13u);
    EXPECT_EQ(ihdr[9], 3) << "colour type palette";
    const QImage back = Decode(png);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), img);
    EXPECT_EQ(back.dotsPerMeterX(), 11811);
    EXPECT_EQ(back.dotsPerMeterY(), 23622);
}

INSTANTIATE_TEST_SUITE_P(Settings, SealPngPacking, ::testing::ValuesIn(kPackings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SealPng, OtherFormatsAreWrittenAsTheirStraightColours) {
    // Premultiplied half-alpha red must come back as full red at half alpha,
    // not darkened; a one-pixel picture is written too.
    QImage pre(1, 1, QImage::Format_ARGB32_Premultiplied);
    pre.setPixel(0, 0, qRgba(0x80, 0, 0, 0x80));
    EXPECT_EQ(Decode(SealPngBytes(pre)).convertToFormat(QImage::Format_ARGB32).pixel(0, 0), qRgba(0xFF, 0, 0, 0x80));
}

TEST(SealPng, APictureThatFitsNoPaletteIsWrittenAsRgba) {
    // One alpha carrying two colours, at the last pixel: every pixel still
    // comes back, as does an opaque picture with a single colour at alpha 255
    // and a clear pixel that is not white.
    QImage twoInks = OneInkFixture();
    twoInks.setPixel(twoInks.width() - 1, twoInks.height() - 1, qRgba(0xC8, 0x10, 0x2E, 0x80));
    twoInks.setPixel(twoInks.width() - 2, twoInks.height() - 1, qRgba(0x1E, 0x50, 0xA0, 0x80));
    QImage clearBlack = OneInkFixture();
    clearBlack.setPixel(5, 0, qRgba(0, 0, 0, 0));
    for (const QImage& img : {twoInks, clearBlack}) {
        const std::vector<std::uint8_t> png = SealPngBytes(img);
        EXPECT_EQ(Chunk(png, "IHDR").at(9), 6) << "colour type RGBA";
        EXPECT_EQ(Decode(png).convertToFormat(QImage::Format_ARGB32), img);
    }
    QImage opaque(9, 5, QImage::Format_ARGB32);
    opaque.fill(qRgba(0x10, 0x20, 0x30, 0xFF));
    const std::vector<std::uint8_t> png = SealPngBytes(opaque);
    EXPECT_EQ(Chunk(png, "IHDR").at(9), 3);
    EXPECT_EQ(Decode(png).convertToFormat(QImage::Format_ARGB32), opaque);
}

TEST(SealPng, RefusesWhatCannotBeWritten) {
    EXPECT_THROW(SealPngBytes(QImage()), EInvalidGraphic);
    EXPECT_THROW(SealPngBytes(Fixture(), {TPngFilter::Sub, 10, TPngStrategy::Rle}), EInvalidGraphic);
}

TEST(SealPng, SealFilesAreNoLargerThanTheSmallPicturesTake) {
    // Against the settings kept for small pictures, the quick ones cost at
    // most a tenth more bytes on a print-size seal of each shape.
    for (const char* preset : {"company", "invoice", "name"}) {
        const QImage seal = TPreparedSeal::Prepare(LoadPreset(preset))->Raster(600);
        ASSERT_GE(static_cast<long long>(seal.width()) * seal.height(), kSmallPngPixels) << preset;
        const auto quick = SealPngBytes(seal).size();
        const auto tight = SealPngBytes(seal, {TPngFilter::Adaptive, 6, TPngStrategy::Default}).size();
        EXPECT_LE(quick * 10, tight * 11) << preset << ": " << quick << " bytes against " << tight;
    }
}

TEST(SealPng, SealFilesAreNoLargerThanTheirRgbaFiles) {
    // The palette's indexes against the RGBA file the same picture made
    // before (Paeth, run-length): never more than a tenth larger.
    for (const char* preset : {"company", "invoice", "name"})
        for (double dpi : {150.0, 600.0}) {
            const QImage seal = TPreparedSeal::Prepare(LoadPreset(preset))->Raster(dpi);
            const auto indexed = SealPngBytes(seal).size();
            const auto rgba = SealPngBytes(seal, {TPngFilter::Paeth, 1, TPngStrategy::Rle, false}).size();
            EXPECT_LE(indexed * 10, rgba * 11) << preset << " at " << dpi << ": " << indexed << " bytes against " << rgba;
        }
}

TEST(SealCanvas, ReusedMemoryHoldsOnlyTheNewSeal) {
    const TSealDesign big = LoadPreset("company"), small = LoadPreset("name");
    const TDesignFaces bigFaces(big), smallFaces(small);
    const TSealLayout bigLayout = LayoutSeal(big, bigFaces.Advance());
    const TSealLayout smallLayout = LayoutSeal(small, smallFaces.Advance());
    TSealCanvas canvas;
    const uchar* first = nullptr;
    {
        const QImage a = canvas.Rasterize(bigLayout, bigFaces, 300);
        first = a.constBits();
    }
    const QImage b = canvas.Rasterize(smallLayout, smallFaces, 300);
    EXPECT_EQ(b.constBits(), first) << "the canvas took new memory though the last seal was gone";
    EXPECT_EQ(b.format(), QImage::Format_ARGB32);
    EXPECT_EQ(b, RasterizeSeal(smallLayout, smallFaces, 300));
    EXPECT_EQ(b.dotsPerMeterX(), RasterizeSeal(smallLayout, smallFaces, 300).dotsPerMeterX());
}

TEST(SealCanvas, AnImageStillHeldIsNeverDrawnOver) {
    const TSealDesign a = LoadPreset("company"), b = LoadPreset("finance");
    const TDesignFaces aFaces(a), bFaces(b);
    const TSealLayout aLayout = LayoutSeal(a, aFaces.Advance()), bLayout = LayoutSeal(b, bFaces.Advance());
    const QImage expected = RasterizeSeal(aLayout, aFaces, 200);
    TSealCanvas canvas;
    QImage held = canvas.Rasterize(aLayout, aFaces, 200);
    const QImage next = canvas.Rasterize(bLayout, bFaces, 200);
    EXPECT_NE(next.constBits(), held.constBits());
    EXPECT_EQ(held, expected);
    EXPECT_EQ(next, RasterizeSeal(bLayout, bFaces, 200));
    // The held image outlives the canvas and stays writable.
    {
        TSealCanvas gone;
        held = gone.Rasterize(bLayout, bFaces, 200);
    }
    held.setPixel(0, 0, qRgba(1, 2, 3, 4));
    EXPECT_EQ(held.pixel(0, 0), qRgba(1, 2, 3, 4));
}

TEST(SealCanvas, APreviewHoldingTheLastSealGoesBackAndForthBetweenTwoBlocks) {
    const TSealDesign a = LoadPreset("company"), b = LoadPreset("invoice");
    const TDesignFaces aFaces(a), bFaces(b);
    const TSealLayout aLayout = LayoutSeal(a, aFaces.Advance()), bLayout = LayoutSeal(b, bFaces.Advance());
    const QImage aSeal = RasterizeSeal(aLayout, aFaces, 200), bSeal = RasterizeSeal(bLayout, bFaces, 200);
    TSealCanvas canvas;
    QImage shown = canvas.Rasterize(aLayout, aFaces, 200);
    const uchar* first = shown.constBits();
    shown = canvas.Rasterize(bLayout, bFaces, 200);
    const uchar* second = shown.constBits();
    EXPECT_NE(first, second);
    for (int edit = 0; edit < 2; ++edit) {
        shown = canvas.Rasterize(aLayout, aFaces, 200);
        EXPECT_EQ(shown.constBits(), first) << "edit " << edit;
        EXPECT_EQ(shown, aSeal) << "edit " << edit;
        shown = canvas.Rasterize(bLayout, bFaces, 200);
        EXPECT_EQ(shown.constBits(), second) << "edit " << edit;
        EXPECT_EQ(shown, bSeal) << "edit " << edit;
    }
}

TEST(SealCanvas, RefusalsLeaveTheCanvasUsable) {
    const TSealDesign d = LoadPreset("company");
    const TDesignFaces faces(d);
    const TSealLayout layout = LayoutSeal(d, faces.Advance());
    TSealCanvas canvas;
    EXPECT_THROW(canvas.Rasterize(layout, faces, 5), EConvertError);
    EXPECT_THROW(canvas.Rasterize(layout, faces, 4800), EOutOfResources);
    EXPECT_EQ(canvas.Rasterize(layout, faces, 100), RasterizeSeal(layout, faces, 100));
}

}  // namespace
