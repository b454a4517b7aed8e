// Emblems as one-ink vector areas show what the picture shows on white.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

#include "seal/render/EmblemSource.h"
#include "seal/render/EmblemVectors.h"

namespace {

constexpr int kSide = 368;  // four times the pictures' own size

QString EmblemFile(int index) {
    // Emblems are indexed by their position in the name-sorted list of .svg resources;
    // QStringList::value yields an empty string for an index past the end.
    const QStringList files = QDir(":/emblems").entryList({"*.svg"}, QDir::Files, QDir::Name);
    return ":/emblems/" + files.value(index);
}

// Ink 0..255 of every pixel: the picture drawn on white, as the raster
// renderer sees it.
std::vector<int> InkOnWhite(const QString& file) {
    QImage paper(kSide, kSide, QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter p(&paper);
        p.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer(file).render(&p, QRectF(0, 0, kSide, kSide));
    }
    std::vector<int> ink;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            QRgb c = paper.pixel(x, y);
            // Same ink measure as the raster comparison: 255 minus the darkest channel.
            ink.push_back(255 - std::min({qRed(c), qGreen(c), qBlue(c)}));
        }
    return ink;
}

std::vector<int> InkOfAreas(const TInkPicture& pic) {
    QImage cover(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    cover.fill(Qt::transparent);
    {
        QPainter p(&cover);
        p.setRenderHint(QPainter::Antialiasing);
        // Scales the picture's own size up to kSide, a factor of 4 for a 92-unit picture.
        p.scale(kSide / pic.Size.width(), kSide / pic.Size.height());
        // Each area is black at alpha strength × 255, so overlapping areas build up ink as the
        // painter composites them.
        for (const TInkArea& a : pic.Areas) p.fillPath(a.Path, QColor(0, 0, 0, std::lround(a.Strength * 255)));
    }
    std::vector<int> ink;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) ink.push_back(qAlpha(cover.pixel(x, y)));
    return ink;
}

class EmblemAsVectors : public testing::TestWithParam<int> {};

TEST_P(EmblemAsVectors, ShowWhatThePictureShowsOnWhite) {
    const QString file = EmblemFile(GetParam());
    auto pic = InkPictureFromSvg(file);
    ASSERT_EQ(pic->Size, QSizeF(92, 92));
    // Areas must come in order of non-increasing strength.
    for (std::size_t i = 1; i < pic->Areas.size(); ++i) EXPECT_LE(pic->Areas[i].Strength, pic->Areas[i - 1].Strength);
    const std::vector<int> want = InkOnWhite(file), got = InkOfAreas(*pic);
    long both = 0, either = 0, off = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        both += want[i] > 127 && got[i] > 127;
        either += want[i] > 127 || got[i] > 127;
        // A pixel is off when the two ink values differ by more than 64, a quarter of full ink.
        off += std::abs(want[i] - got[i]) > 64;
    }
    // No ink anywhere in either image is accepted only for a picture with no areas; returning here
    // also avoids dividing by zero.
    if (either == 0) {
        EXPECT_TRUE(pic->Areas.empty());  // the empty emblem
        return;
    }
    EXPECT_GE(double(both) / either, 0.97);
    // Tints keep their strength: few pixels off by more than a quarter.
    EXPECT_LT(off, long(want.size() / 100));
}

// Indexes 0 to 24, the 25 emblems.
INSTANTIATE_TEST_SUITE_P(Emblems, EmblemAsVectors, testing::Range(0, 25));

TEST(EmblemAsVectors, TintsAreLightInkAndWhiteIsNone) {
    EXPECT_DOUBLE_EQ(InkStrengthOf(QColor("#ff0000")), 1);
    // 99 is 255 minus the darkest channel 0x9c (156), the same measure InkOnWhite uses.
    EXPECT_NEAR(InkStrengthOf(QColor("#ff9c9c")), 99 / 255.0, 1e-6);
    EXPECT_DOUBLE_EQ(InkStrengthOf(Qt::white), 0);
    // A missing file throws EInvalidGraphic rather than returning an empty picture.
    EXPECT_THROW(InkPictureFromSvg("/no/such/picture.svg"), EInvalidGraphic);
}

}  // namespace
