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
#include <numbers>
#include <string>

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
    long long elements = 0;  // of every path met, kept or not
    long long mostElements = MaxEmblemPathElements;

private:
    int Level(const QColor& c) const {
        return static_cast<int>(std::lround(InkStrengthOf(c) * c.alphaF() * opacity_ * 255));
    }

    void Add(const QPainterPath& local, bool fill) {
        // Past the cap nothing more is kept: the picture is refused after
        // the renderer returns, since no exception may cross Qt's painting.
        if (elements > mostElements) return;
        if (fill && brush_.style() != Qt::NoBrush) {
            const QColor c = BrushColour(brush_);
            if (c.alpha() > 0) Keep({transform_.map(local), Level(c)});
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
            Keep({outline, Level(c)});
        }
    }

    void Keep(TShape&& shape) {
        elements += shape.Path.elementCount();
        if (elements <= mostElements) shapes.push_back(std::move(shape));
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

double SignedArea(const QPolygonF& ring) {
    double twice = 0;
    for (qsizetype i = 0, n = ring.size(); i < n; ++i) {
        const QPointF& p = ring[i];
        const QPointF& q = ring[(i + 1) % n];
        twice += p.x() * q.y() - q.x() * p.y();
    }
    return twice / 2;
}

// Path elements the cuts between shapes may visit, all told: the built-in
// pictures need at most 150 thousand; a picture past this many
// is refused rather than worked on for minutes.
constexpr long long kMostWork = 600000;
constexpr const char* kTooComplex = "its shapes cut each other too often to be drawn as vectors";

// One closed ring that turns one way all along, once round: a circle, an
// ellipse, a rectangle, any convex polygon.
bool IsConvexRing(const QPolygonF& ring) {
    const qsizetype n = ring.size() - (ring.size() > 1 && ring.front() == ring.back() ? 1 : 0);
    if (n < 3) return false;
    int sign = 0;
    double turning = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = ring[i], b = ring[(i + 1) % n], c = ring[(i + 2) % n];
        const QPointF u = b - a, v = c - b;
        const double cross = u.x() * v.y() - u.y() * v.x();
        if (cross != 0) {
            const int s = cross > 0 ? 1 : -1;
            if (sign != 0 && s != sign) return false;
            sign = s;
        }
        turning += std::atan2(cross, u.x() * v.x() + u.y() * v.y());
    }
    return sign != 0 && std::abs(std::abs(turning) - 2 * std::numbers::pi) < 0.1;
}

// The same area as rings that never cross, each turned so that the winding
// number is 1 inside and 0 outside (outer rings one way, holes the other).
// Such paths, put together and filled by the winding rule, fill their
// union once, with no boolean operation between them. The work is the
// shape's own: nothing else is looked at.
QPainterPath WindingForm(const QPainterPath& path) {
    const QList<QPolygonF> flat = path.toSubpathPolygons();
    if (flat.size() == 1 && IsConvexRing(flat.front())) {
        // Kept with its curves, only turned the right way.
        QPainterPath out = SignedArea(flat.front()) > 0 ? path : path.toReversed();
        out.setFillRule(Qt::WindingFill);
        return out;
    }
    const QList<QPolygonF> rings = path.simplified().toSubpathPolygons();
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    for (qsizetype i = 0; i < rings.size(); ++i) {
        // Rings do not cross, so any corner tells whether one lies inside another.
        int depth = 0;
        for (qsizetype j = 0; j < rings.size(); ++j)
            if (j != i && !rings[i].isEmpty() && rings[j].containsPoint(rings[i].front(), Qt::OddEvenFill)) ++depth;
        QPolygonF ring = rings[i];
        if ((SignedArea(ring) > 0) != (depth % 2 == 0)) std::reverse(ring.begin(), ring.end());
        out.addPolygon(ring);
        out.closeSubpath();
    }
    return out;
}

// An area: one shape as painted, or a tint's shapes in their winding form,
// kept apart until the end, so that joining one more never copies the rest.
struct TArea {
    std::vector<QPainterPath> Parts;
    QRectF Box;
    int Level = 0;
    bool Winding = false;  // every part is in its winding form

    QPainterPath Path() const {
        if (Parts.size() == 1) return Parts.front();
        QPainterPath all;
        all.setFillRule(Qt::WindingFill);
        qsizetype n = 0;
        for (const QPainterPath& p : Parts) n += p.elementCount();
        all.reserve(n);
        for (const QPainterPath& p : Parts) all.addPath(p);
        return all;
    }
    void ToWinding() {
        if (Winding) return;
        for (QPainterPath& p : Parts) p = WindingForm(p);
        Winding = true;
    }
};

TInkPicture Flatten(const QSizeF& size, std::vector<TShape>& shapes) {
    // Later paint covers earlier paint: each shape cuts itself out of the
    // areas of other strengths below it. Only areas it touches are cut, so
    // the work stays local however many shapes a picture has. Full ink may
    // overlap itself. A tint joins the tint areas of its strength it
    // touches, so that no spot of it is inked twice: the shapes are put
    // together in their winding form and filled by the winding rule, which
    // takes time in proportion to the shapes, where uniting them one by one
    // took time in proportion to their square.
    std::vector<TArea> areas;
    long long work = 0;
    for (TShape& s : shapes) {
        const QRectF box = s.Path.boundingRect();
        TArea mine{{s.Path}, box, s.Level, false};
        // Areas are changed where they lie; those cut away or joined into
        // this shape's are left empty and swept out after.
        std::vector<std::size_t> joined;
        bool emptied = false;
        for (std::size_t i = 0; i < areas.size(); ++i) {
            TArea& a = areas[i];
            if (!a.Box.intersects(box)) continue;
            if (a.Level != s.Level) {
                // Part by part: what the shape cuts from a union is what it
                // cuts from each member, and most members it does not touch.
                std::vector<QPainterPath> parts;
                parts.reserve(a.Parts.size());
                QRectF rest;
                for (QPainterPath& p : a.Parts) {
                    if (p.boundingRect().intersects(box)) {
                        work += p.elementCount() + s.Path.elementCount();
                        if (work > kMostWork) throw EInvalidGraphic(kTooComplex);
                        p = p.subtracted(s.Path);
                        if (p.isEmpty()) continue;
                        if (a.Winding) p = WindingForm(p);
                    }
                    rest = rest.united(p.boundingRect());
                    parts.push_back(std::move(p));
                }
                a.Parts = std::move(parts);
                a.Box = rest;
                emptied = emptied || a.Parts.empty();
            } else if (s.Level < 255) {
                joined.push_back(i);
            }
        }
        if (!joined.empty()) {
            // Into the one of most parts, which then only grows.
            const std::size_t into = *std::max_element(joined.begin(), joined.end(), [&](std::size_t x, std::size_t y) {
                return areas[x].Parts.size() < areas[y].Parts.size();
            });
            TArea& all = areas[into];
            all.ToWinding();
            for (std::size_t i : joined) {
                if (i == into) continue;
                TArea& a = areas[i];
                a.ToWinding();
                all.Parts.insert(all.Parts.end(), std::make_move_iterator(a.Parts.begin()),
                                 std::make_move_iterator(a.Parts.end()));
                all.Box = all.Box.united(a.Box);
                a.Parts.clear();
                emptied = true;
            }
            mine.ToWinding();
            all.Parts.push_back(std::move(mine.Parts.front()));
            all.Box = all.Box.united(box);
        } else if (s.Level > 0) {
            areas.push_back(std::move(mine));
        }
        if (emptied)
            areas.erase(std::remove_if(areas.begin(), areas.end(), [](const TArea& a) { return a.Parts.empty(); }),
                        areas.end());
    }
    TInkPicture out;
    out.Size = size;
    const QTransform back = QTransform::fromScale(1 / kDetail, 1 / kDetail);
    std::stable_sort(areas.begin(), areas.end(), [](const TArea& x, const TArea& y) { return x.Level > y.Level; });
    for (const TArea& a : areas) out.Areas.push_back({back.map(a.Path()), a.Level / 255.0});
    return out;
}

}  // namespace

double InkStrengthOf(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 1 - std::min({rgb.redF(), rgb.greenF(), rgb.blueF()});
}

namespace {

// Raises EInvalidGraphic with the reason alone ("not an SVG picture").
std::shared_ptr<const TInkPicture> Capture(QSvgRenderer& svg, long long mostElements) {
    if (!svg.isValid()) throw EInvalidGraphic("not an SVG picture");
    const QSizeF size = svg.viewBoxF().size();
    if (size.isEmpty()) throw EInvalidGraphic("the SVG picture has no size");
    TCaptureDevice device(QSize(static_cast<int>(std::ceil(size.width() * kDetail)),
                                static_cast<int>(std::ceil(size.height() * kDetail))));
    {
        device.Engine().mostElements = mostElements;
        QPainter p(&device);
        svg.render(&p, QRectF(0, 0, size.width() * kDetail, size.height() * kDetail));
    }
    if (device.Engine().elements > mostElements)
        throw EInvalidGraphic("its outlines have more than " + std::to_string(mostElements) +
                              " points and curves, the most this file may give (text counts as the outlines of "
                              "its letters; " + std::to_string(EmblemPathElementsPerFile) +
                              " and one a byte of the file are allowed, " +
                              std::to_string(MaxEmblemPathElements) + " at most)");
    return std::make_shared<const TInkPicture>(Flatten(size, device.Engine().shapes));
}

}  // namespace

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
    std::shared_ptr<const TInkPicture> picture;
    try {
        picture = Capture(svg, MaxEmblemPathElements);
    } catch (const EInvalidGraphic& e) {
        throw EInvalidGraphic("Cannot read '" + fileName.toStdString() + "': " + e.Message());
    }
    if (builtIn) {
        std::lock_guard<std::mutex> hold(lock);
        kept.emplace(fileName, picture);
    }
    return picture;
}

std::shared_ptr<const TInkPicture> InkPictureFromSvgData(const QByteArray& data) {
    QSvgRenderer svg(data);
    return Capture(svg, std::min(MaxEmblemPathElements, EmblemPathElementsPerFile + data.size()));
}
