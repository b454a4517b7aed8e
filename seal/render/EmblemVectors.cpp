#include "seal/render/EmblemVectors.h"

#include <QColor>
#include <QGradient>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/Errors.h"

namespace {

// Qt flattens curves to within about half a unit when it intersects paths;
// drawn this many times larger, the error is an eighth of a picture unit
// (0.02 mm on a 14 mm emblem).
constexpr double kDetail = 4;

struct TShape {
    QPainterPath Path;  // in device units (kDetail a picture unit)
    int Level = 0;      // ink 0..255
};

QColor BrushColour(const QBrush& b) {
    if (b.style() == Qt::NoBrush) return Qt::transparent;
    if (const QGradient* g = b.gradient()) {
        // A gradient emblem has no single ink; its stops' mean stands in.
        double r = 0, gr = 0, bl = 0, a = 0;
        const auto stops = g->stops();
        for (const auto& s : stops) r += s.second.redF(), gr += s.second.greenF(), bl += s.second.blueF(), a += s.second.alphaF();
        const double n = std::max<double>(1, stops.size());
        return QColor::fromRgbF(r / n, gr / n, bl / n, a / n);
    }
    return b.color();
}

// Records what an SVG renderer paints as filled areas with their ink.
class TCaptureEngine : public QPaintEngine {
public:
    TCaptureEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& s) override {
        const auto dirty = s.state();
        if (dirty & DirtyPen) pen_ = s.pen();
        if (dirty & DirtyBrush) brush_ = s.brush();
        if (dirty & DirtyTransform) transform_ = s.transform();
        if (dirty & DirtyOpacity) opacity_ = s.opacity();
    }

    void drawPath(const QPainterPath& path) override { Add(path, true); }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        QPolygonF polygon;
        polygon.reserve(count);
        for (int i = 0; i < count; ++i) polygon << points[i];
        QPainterPath p;
        p.addPolygon(polygon);
        if (mode != PolylineMode) p.closeSubpath();
        p.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        Add(p, mode != PolylineMode);
    }

    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {
        // Pictures inside the SVG have no vector form; the built-in emblems
        // have none, and a user's SVG loses them in vector output only.
    }

    std::vector<TShape> shapes;

private:
    int Level(const QColor& c) const {
        return static_cast<int>(std::lround(InkStrengthOf(c) * c.alphaF() * opacity_ * 255));
    }

    void Add(const QPainterPath& local, bool fill) {
        if (fill && brush_.style() != Qt::NoBrush) {
            const QColor c = BrushColour(brush_);
            if (c.alpha() > 0) shapes.push_back({transform_.map(local), Level(c)});
        }
        if (pen_.style() != Qt::NoPen && pen_.brush().style() != Qt::NoBrush) {
            const QColor c = BrushColour(pen_.brush());
            if (c.alpha() == 0) return;
            QPainterPath outline;
            if (pen_.isCosmetic() || pen_.widthF() == 0) {
                QPen p = pen_;
                p.setCosmetic(false);
                p.setWidthF(pen_.widthF() == 0 ? 1 : pen_.widthF());
                QPainterPathStroker stroker(p);
                outline = stroker.createStroke(transform_.map(local));
            } else {
                QPainterPathStroker stroker(pen_);
                outline = transform_.map(stroker.createStroke(local));
            }
            outline.setFillRule(Qt::WindingFill);
            shapes.push_back({outline, Level(c)});
        }
    }

    QPen pen_;
    QBrush brush_;
    QTransform transform_;
    double opacity_ = 1;
};

class TCaptureDevice : public QPaintDevice {
public:
    explicit TCaptureDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    TCaptureEngine& Engine() { return engine_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return 0;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize size_;
    mutable TCaptureEngine engine_;
};

TInkPicture Flatten(const QSizeF& size, std::vector<TShape>& shapes) {
    // Later paint covers earlier paint: each shape cuts itself out of the
    // areas of other strengths below it. Only areas it touches are cut, so
    // the work stays local however many shapes a picture has. Full ink may
    // overlap itself; a tint joins the tint areas it touches, so that no
    // spot of it is inked twice.
    struct TArea {
        QPainterPath Path;
        QRectF Box;
        int Level;
    };
    std::vector<TArea> areas;
    for (TShape& s : shapes) {
        const QRectF box = s.Path.boundingRect();
        TArea mine{s.Path, box, s.Level};
        std::vector<TArea> kept;
        kept.reserve(areas.size() + 1);
        for (TArea& a : areas) {
            if (!a.Box.intersects(box)) {
                kept.push_back(std::move(a));
            } else if (a.Level != s.Level) {
                a.Path = a.Path.subtracted(s.Path);
                a.Box = a.Path.boundingRect();
                if (!a.Path.isEmpty()) kept.push_back(std::move(a));
            } else if (s.Level < 255) {
                mine.Path = mine.Path.united(a.Path);
                mine.Box = mine.Path.boundingRect();
            } else {
                kept.push_back(std::move(a));
            }
        }
        if (s.Level > 0) kept.push_back(std::move(mine));
        areas = std::move(kept);
    }
    TInkPicture out;
    out.Size = size;
    const QTransform back = QTransform::fromScale(1 / kDetail, 1 / kDetail);
    std::stable_sort(areas.begin(), areas.end(), [](const TArea& x, const TArea& y) { return x.Level > y.Level; });
    for (const TArea& a : areas) out.Areas.push_back({back.map(a.Path), a.Level / 255.0});
    return out;
}

}  // namespace

double InkStrengthOf(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 1 - std::min({rgb.redF(), rgb.greenF(), rgb.blueF()});
}

std::shared_ptr<const TInkPicture> InkPictureFromSvg(const QString& fileName) {
    // Built-in pictures never change; a user's file might, so it is read anew.
    static std::mutex lock;
    static std::map<QString, std::shared_ptr<const TInkPicture>> kept;
    const bool builtIn = fileName.startsWith(QLatin1String(":/"));
    if (builtIn) {
        std::lock_guard<std::mutex> hold(lock);
        if (auto it = kept.find(fileName); it != kept.end()) return it->second;
    }
    QSvgRenderer svg(fileName);
    if (!svg.isValid()) throw EInvalidGraphic("Cannot read '" + fileName.toStdString() + "' as an SVG picture");
    const QSizeF size = svg.viewBoxF().size();
    if (size.isEmpty()) throw EInvalidGraphic("The SVG picture '" + fileName.toStdString() + "' has no size");
    TCaptureDevice device(QSize(static_cast<int>(std::ceil(size.width() * kDetail)),
                                static_cast<int>(std::ceil(size.height() * kDetail))));
    {
        QPainter p(&device);
        svg.render(&p, QRectF(0, 0, size.width() * kDetail, size.height() * kDetail));
    }
    auto picture = std::make_shared<const TInkPicture>(Flatten(size, device.Engine().shapes));
    if (builtIn) {
        std::lock_guard<std::mutex> hold(lock);
        kept.emplace(fileName, picture);
    }
    return picture;
}
