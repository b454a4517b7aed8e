#include "seal/render/PreparedSeal.h"

#include <QPainter>

#include "platform/Errors.h"
#include "seal/render/AgedLook.h"
#include "seal/render/EmblemFile.h"
#include "seal/render/SealRaster.h"

std::shared_ptr<const TPreparedSeal> TPreparedSeal::Prepare(const TSealDesign& design, TEmblemTrouble trouble) {
    auto seal = std::make_shared<TPreparedSeal>();
    seal->Design = design;
    auto faces = std::make_shared<const TDesignFaces>(design);
    seal->Layout = LayoutSeal(design, faces->Advance());
    seal->Faces = std::move(faces);
    seal->CanvasMm = QSizeF(seal->Layout.Width + 2 * CanvasMarginMm, seal->Layout.Height + 2 * CanvasMarginMm);
    seal->Warnings = seal->Faces->Warnings();
    seal->Warnings.insert(seal->Warnings.end(), seal->Layout.Warnings.begin(), seal->Layout.Warnings.end());
    // The emblem is read once, here: the seal draws without it, and says
    // why, when its file cannot be read, and keeps drawing it at any zoom
    // should the file go away later.
    if (seal->Layout.Emblem.Kind != TEmblemKind::None) {
        try {
            seal->Layout.Emblem.Picture = LoadEmblemPicture(seal->Layout.Emblem);
        } catch (const Exception& e) {
            if (trouble == TEmblemTrouble::Refuse) throw;
            seal->Warnings.insert(seal->Warnings.begin(),
                                  e.Said() ? *e.Said()
                                           : TMessage(TMessageKind::EmblemUnreadable,
                                                      {seal->Layout.Emblem.File, e.Message()}, "emblem.file"));
            seal->Layout.Emblem = TPlacedEmblem();
        }
    }
    return seal;
}

std::string TPreparedSeal::FileBaseName() const {
    std::string name = Title();
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            c = '_';
    }
    // A leading dot would hide the file; surrounding blanks are slips.
    const auto first = name.find_first_not_of(" .");
    const auto last = name.find_last_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    return name.empty() ? std::string("Seal") : name;
}

QImage TPreparedSeal::Raster(double dpi, TSealCanvas* canvas) const {
    QImage img = canvas ? canvas->Rasterize(Layout, *Faces, dpi) : RasterizeSeal(Layout, *Faces, dpi);
    ApplyAgedLook(img, Design.Aged, dpi / 25.4);
    return img;
}

void TPreparedSeal::DrawRegion(QImage& target, const QRect& region, double dpi) const {
    CheckSealDpi(dpi);
    if (target.size() != region.size() || target.format() != QImage::Format_ARGB32_Premultiplied) {
        target = QImage(region.size(), QImage::Format_ARGB32_Premultiplied);
        if (target.isNull() && !region.isEmpty())
            throw EOutOfResources("Cannot make a picture of " + std::to_string(region.width()) + " x " +
                                  std::to_string(region.height()) + " pixels");
    }
    if (region.isEmpty()) return;
    // In pixels, whatever screen the picture was last shown on: a painter
    // on a picture of ratio 2 would draw everything twice as large.
    target.setDevicePixelRatio(1);
    target.fill(Qt::transparent);
    // The same transform as the whole raster's, moved by whole pixels, so
    // that every pixel is covered as it is there.
    const double pxPerMm = dpi / 25.4;
    {
        QPainter painter(&target);
        painter.translate(QPointF((Layout.Width / 2 + CanvasMarginMm) * pxPerMm - region.x(),
                                  (Layout.Height / 2 + CanvasMarginMm) * pxPerMm - region.y()));
        painter.scale(pxPerMm, pxPerMm);
        PaintSeal(painter, Layout, *Faces, Qt::black);
    }
    const TColor ink = ColorToRGB(Layout.Ink);
    const QRgb rgb = qRgb(GetRValue(ink), GetGValue(ink), GetBValue(ink)) & 0x00FFFFFFu;
    const bool aged = Design.Aged.Strength != 0;
    // Coverage to pure ink; when worn, unpremultiplied for the aged look
    // (as the whole raster is worn) and premultiplied after.
    for (int y = 0; y < target.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < target.width(); ++x) {
            const QRgb a = row[x] & 0xFF000000u;
            row[x] = a ? (aged ? rgb | a : qPremultiply(rgb | a)) : 0;
        }
    }
    if (!aged) return;
    target.reinterpretAsFormat(QImage::Format_ARGB32);
    ApplyAgedLook(target, Design.Aged, pxPerMm, region.topLeft());
    for (int y = 0; y < target.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < target.width(); ++x) row[x] = qPremultiply(row[x]);
    }
    target.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
}

std::vector<std::uint8_t> TPreparedSeal::FileBytes(TSealFileFormat format, double dpi, TSealCanvas* canvas) const {
    return EncodeSeal(Raster(dpi, canvas), format);
}

std::vector<std::uint8_t> TPreparedSeal::VectorBytes(TSealVectorFormat format) const {
    return SealVectorBytes(Layout, *Faces, Design.Aged, format, Title());
}
