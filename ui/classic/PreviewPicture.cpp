#include "ui/classic/PreviewPicture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>

#include "gif/GifImage.h"
#include "platform/Graphics.h"
#include "platform/Stream.h"
#include "seal/classic/BitmapImage.h"
#include "platform/classic/PictureRegistry.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("TPicturePane", text); }

bool OverBudget(std::int64_t width, std::int64_t height, std::int64_t budget) {
    return width > TBitmap::MaxSide || height > TBitmap::MaxSide || width * height > budget;
}

QString TooLarge(std::int64_t width, std::int64_t height) {
    return Tr("%1 × %2: too large to preview").arg(width).arg(height);
}

// A 24-bit bitmap as a QImage (deep copy).
QImage BitmapToImage(TBitmap& bmp) {
    if (bmp.PixelFormat() != TPixelFormat::pf24bit) bmp.SetPixelFormat(TPixelFormat::pf24bit);
    return BitmapImage(bmp).copy();
}

// Draws what a graphic shows at its own size, as the picture registry would.
QImage Drawn(TGraphic& g) {
    if (g.Empty()) return {};
    TBitmap bmp(g.Width(), g.Height());
    g.Draw(bmp, TRect{0, 0, g.Width(), g.Height()});
    return BitmapToImage(bmp);
}

// GIF: the frames are parsed without decoding, so the first frame's size is
// known before any pixel buffer exists; the decoder's progress reports are
// where a cancel takes effect.
TPreviewResult ReadGif(const QString& fileName, std::int64_t budget, const std::function<bool()>& cancelled) {
    TGIFImage gif;
    TMemoryStream file(ReadWholeFile(fileName.toStdString()));
    gif.ParseGifData(file, file.Size(), false);
    if (gif.Count() == 0) return {};
    const TGIFItem& item = *gif.Frames(0)->Item;
    TPreviewResult r;
    r.Size = QSize(item.FrameWidth, item.FrameHeight);
    if (OverBudget(item.FrameWidth, item.FrameHeight, budget)) {
        r.Refusal = TooLarge(item.FrameWidth, item.FrameHeight);
        return r;
    }
    if (cancelled()) return {};
    gif.OnProgress = [&](TGraphic&, TProgressStage stage, int, const std::string&) {
        if (stage == TProgressStage::psRunning && cancelled()) throw EAbort();
    };
    r.Picture = Drawn(gif);
    return r;
}

}  // namespace

TPreviewResult ReadPreviewPicture(const QString& fileName, std::int64_t budget,
                                  const std::function<bool()>& cancelled) {
    const QFileInfo info(fileName);
    if (!info.isFile() || cancelled()) return {};
    const std::string ext = info.suffix().toLower().toStdString();
    try {
        if (ext == "gif") return ReadGif(fileName, budget, cancelled);
        // Every other format: the size from the header first.
        QImageReader reader(fileName);
        const QSize declared = reader.size();
        TPreviewResult r;
        r.Size = declared;
        if (declared.isValid() && OverBudget(declared.width(), declared.height(), budget)) {
            r.Refusal = TooLarge(declared.width(), declared.height());
            return r;
        }
        if (TPicture::FindFileFormat(ext)) {
            TPicture picture;
            picture.LoadFromFile(fileName.toStdString());
            if (cancelled() || !picture.Graphic()) return {};
            r.Picture = Drawn(*picture.Graphic());
        } else {
            // Four bytes a pixel at most, in megabytes, as the reader counts.
            reader.setAllocationLimit(static_cast<int>(budget * 4 / (1024 * 1024)) + 1);
            r.Picture = reader.read();
        }
        if (r.Picture.isNull() || cancelled()) return {};
        r.Size = r.Picture.size();
        return r;
    } catch (const std::exception&) {
        return {};  // an unreadable file shows no picture and no error
    }
}

QImage LoadPreviewPicture(const QString& fileName) {
    return ReadPreviewPicture(fileName, PreviewPixelBudget, [] { return false; }).Picture;
}
