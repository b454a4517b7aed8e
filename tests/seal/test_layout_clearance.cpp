// Layouts judged by their ink, with the installed faces: titles of every
// length on every preset in every shape keep their items apart, or say so.
#include <gtest/gtest.h>

#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "TestRows.h"
#include "seal/model/DisplayChars.h"
#include "seal/model/SealPresets.h"
#include "seal/render/EmblemSource.h"
#include "seal/render/EmblemVectors.h"
#include "seal/render/SealFonts.h"
#include "seal/render/SealLayout.h"

namespace {

// The ink of one item (a run of text, one line, the emblem) as polygons in mm.
struct Ink {
    std::vector<QPolygonF> polygons;
    QRectF bounds;
};

QTransform GlyphTransform(const TPlacedGlyph& g, const TGlyphShape& shape) {
    QTransform t;
    t.translate(g.X, g.Y);
    t.rotate(g.Rotation);
    t.scale(g.Width / shape.Advance, g.Height);
    t.translate(-shape.Advance / 2, -shape.MiddleY);
    return t;
}

void Add(Ink& ink, const QPainterPath& path, const QTransform& t) {
    for (const QPolygonF& p : path.toFillPolygons(t)) {
        ink.polygons.push_back(p);
        ink.bounds = ink.bounds.isNull() ? p.boundingRect() : ink.bounds.united(p.boundingRect());
    }
}

std::string ItemOf(const TPlacedGlyph& g) {
    switch (g.Role) {
    case TGlyphRole::Title: return "title";
    case TGlyphRole::Code: return "code";
    case TGlyphRole::Line: return "lines[" + std::to_string(g.Run) + "]";
    case TGlyphRole::Name: return "name";
    }
    return "";
}

// Each item's ink; the name grid gives one item a character.
std::map<std::string, Ink> InkOfItems(const TSealLayout& l, const TDesignFaces& faces) {
    std::map<std::string, Ink> items;
    int cell = 0;
    for (const TPlacedGlyph& g : l.Glyphs) {
        const TGlyphShape shape = faces.Shape(g.Face, g.Char);
        if (shape.Outline.isEmpty()) continue;
        const std::string key = g.Role == TGlyphRole::Name ? "name" + std::to_string(cell++) : ItemOf(g);
        Add(items[key], shape.Outline, GlyphTransform(g, shape));
    }
    if (l.Emblem.Kind == TEmblemKind::Builtin) {
        const auto picture = InkPictureFromSvg(QString::fromStdString(EmblemSvgPath(l.Emblem.Index)));
        const double k = l.Emblem.Size / std::max(picture->Size.width(), picture->Size.height());
        QTransform t;
        t.translate(l.Emblem.X - picture->Size.width() * k / 2, l.Emblem.Y - picture->Size.height() * k / 2);
        t.scale(k, k);
        for (const TInkArea& a : picture->Areas) Add(items["emblem"], a.Path, t);
    }
    return items;
}

double SegmentDistance(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a, ap = p - a;
    const double len = QPointF::dotProduct(ab, ab);
    const double f = len > 0 ? std::clamp(QPointF::dotProduct(ap, ab) / len, 0.0, 1.0) : 0;
    const QPointF d = ap - f * ab;
    return std::hypot(d.x(), d.y());
}

double PolygonDistance(const QPolygonF& p, const QPolygonF& q) {
    for (const QPointF& v : p)
        if (q.containsPoint(v, Qt::OddEvenFill)) return 0;
    for (const QPointF& v : q)
        if (p.containsPoint(v, Qt::OddEvenFill)) return 0;
    double best = std::numeric_limits<double>::max();
    for (int pass = 0; pass < 2; ++pass) {
        const QPolygonF& from = pass ? q : p;
        const QPolygonF& to = pass ? p : q;
        for (const QPointF& v : from)
            for (qsizetype i = 0; i + 1 < to.size(); ++i) best = std::min(best, SegmentDistance(v, to[i], to[i + 1]));
    }
    return best;
}

// The smallest distance between two items' ink, or `far` when their
// bounds are farther apart than that.
double InkDistance(const Ink& a, const Ink& b, double far) {
    const QRectF grown = a.bounds.adjusted(-far, -far, far, far);
    if (!grown.intersects(b.bounds)) return far;
    double best = far;
    for (const QPolygonF& p : a.polygons) {
        const QRectF pg = p.boundingRect().adjusted(-far, -far, far, far);
        for (const QPolygonF& q : b.polygons)
            if (pg.intersects(q.boundingRect())) best = std::min(best, PolygonDistance(p, q));
    }
    return best;
}

struct Closest {
    double mm = 1e9;
    std::string a, b;
};

// Pairs the layout places: the title against everything, the lines
// against the code. Where a line and the emblem sit is the design's own
// choice (the classic seal's 专用章 is 0.25 mm under its star).
bool LayoutPlaces(const std::string& a, const std::string& b) {
    auto line = [](const std::string& s) { return s.rfind("lines[", 0) == 0; };
    return a == "title" || b == "title" || (a == "code" && line(b)) || (b == "code" && line(a)) ||
           (a.rfind("name", 0) == 0 && b.rfind("name", 0) == 0);
}

Closest ClosestItems(const std::map<std::string, Ink>& items, double far) {
    Closest c;
    for (auto i = items.begin(); i != items.end(); ++i)
        for (auto j = std::next(i); j != items.end(); ++j) {
            if (!LayoutPlaces(i->first, j->first)) continue;
            const double d = InkDistance(i->second, j->second, far);
            if (d < c.mm) c = {d, i->first, j->first};
        }
    return c;
}

std::string Repeat(const char* const* pool, int poolSize, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += pool[i % poolSize];
    return s;
}

// A company name of n characters ending in 有限公司, as real ones do.
std::string CjkTitle(int n) {
    static const char* const pool[] = {"深", "圳", "市", "腾", "达", "电", "子", "科", "技", "发", "展",
                                       "贸", "易", "国", "际", "物", "流", "信", "息", "网", "络", "文"};
    if (n <= 4) return Repeat(pool, 22, n);
    return Repeat(pool, 22, n - 4) + "有限公司";
}

std::string LatinTitle(int n) {
    const std::string words = "SIGILCRAFT TRADING AND WORKSHOP COMPANY LIMITED OF SHENZHEN";
    std::string s = words.substr(0, static_cast<std::size_t>(n));
    if (!s.empty() && s.back() == ' ') s.back() = 'S';
    return s;
}

enum class Shape { Preset, Round, Oval, Rect };

struct Case {
    std::string preset;
    Shape shape;
    std::string title;
    std::string label;
};

std::vector<Case> Cases() {
    std::vector<Case> out;
    const std::vector<std::pair<Shape, const char*>> shapes{
        {Shape::Preset, "Own"}, {Shape::Round, "Round"}, {Shape::Oval, "Oval"}, {Shape::Rect, "Rect"}};
    std::vector<std::pair<std::string, std::string>> titles;
    for (int n : {2, 4, 8, 10, 12, 14, 16, 18, 20, 22, 24}) titles.push_back({CjkTitle(n), "Cjk" + std::to_string(n)});
    for (int n : {6, 16, 28, 40}) titles.push_back({LatinTitle(n), "Latin" + std::to_string(n)});
    for (const char* preset : {"company", "contract", "finance", "invoice", "classic"})
        for (const auto& [shape, shapeName] : shapes) {
            // The classic seal's tall line below the star needs a round seal.
            if (std::string(preset) == "classic" && (shape == Shape::Oval || shape == Shape::Rect)) continue;
            for (const auto& [title, name] : titles)
                out.push_back({preset, shape, title, std::string(preset) + "_" + shapeName + "_" + name});
        }
    return out;
}

TSealDesign DesignOf(const Case& c) {
    TSealDesign d = LoadPreset(c.preset);
    d.Title.Text = c.title;
    switch (c.shape) {
    case Shape::Preset: break;
    case Shape::Round: d.Shape = {TSealShape::Round, 40, 40, 0}; break;
    case Shape::Oval: d.Shape = {TSealShape::Oval, 45, 30, 0}; break;
    case Shape::Rect: d.Shape = {TSealShape::Rect, 50, 30, 1}; break;
    }
    return d;
}

class LayoutClearance : public ::testing::TestWithParam<Case> {};

}  // namespace

// Where no warning says otherwise: no two items' ink within 1 mm, and no
// title character narrower than the readable floor (or the design's own
// ratio, where that is narrower). Where one does, the layout is marked so
// that --strict refuses it.
TEST_P(LayoutClearance, ItemsKeepApartOrAWarningSaysSo) {
    const TSealDesign d = DesignOf(GetParam());
    const TDesignFaces faces(d);
    const TAdvanceFn advance = faces.Advance();
    const TSealLayout l = LayoutSeal(d, advance);
    std::string said;
    for (const TMessage& w : l.Warnings) said += "\n  " + w.English();

    const Closest c = ClosestItems(InkOfItems(l, faces), ItemGapMm);
    double narrowest = 10;
    for (const TPlacedGlyph& g : l.Glyphs)
        if (g.Role == TGlyphRole::Title) narrowest = std::min(narrowest, g.Width / (advance(g.Face, g.Char) * g.Height));
    const double floor = std::min(d.Title.WidthRatio, TitleRatioFloor);
    const bool clean = c.mm >= ItemGapMm - 0.01 && narrowest >= floor - 0.005;
    if (!l.Collides) {
        EXPECT_TRUE(clean) << c.a << " and " << c.b << " ink " << c.mm << " mm apart; narrowest title ratio "
                           << narrowest << said;
    } else {
        EXPECT_FALSE(l.Warnings.empty());
    }
    // Every title character is placed and none is hidden in another.
    EXPECT_EQ(std::count_if(l.Glyphs.begin(), l.Glyphs.end(), [](const auto& g) { return g.Role == TGlyphRole::Title; }),
              static_cast<long>(SplitDisplayChars(d.Title.Text).size()));
}

INSTANTIATE_TEST_SUITE_P(TitlesPresetsShapes, LayoutClearance, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.label; });


namespace {

struct TInvoiceCase {
    const char* name;
    const char* title;
};

class InvoiceNumber : public ::testing::TestWithParam<TInvoiceCase> {};

// The invoice seal's taxpayer number is in a plain sans face, and an
// 18-character number of wide letters keeps 1 mm of paper from the
// title's ends, short title or long.
TEST_P(InvoiceNumber, IsSansAndClearOfTheTitle) {
    TSealDesign d = LoadPreset("invoice");
    d.Title.Text = GetParam().title;
    d.Lines[0].Text = "91440300MAWMWMWMWM";
    const TDesignFaces faces(d);
    EXPECT_NE(faces.Family(d.Lines[0].Face).find("Sans"), std::string::npos) << faces.Family(d.Lines[0].Face);
    EXPECT_TRUE(faces.Warnings().empty());
    const TSealLayout l = LayoutSeal(d, faces.Advance());
    EXPECT_FALSE(l.Collides);
    const auto items = InkOfItems(l, faces);
    EXPECT_GE(InkDistance(items.at("title"), items.at("lines[0]"), 5), ItemGapMm);
}

INSTANTIATE_TEST_SUITE_P(LayoutClearance, InvoiceNumber,
                         ::testing::Values(TInvoiceCase{"ShortTitle", "北京星河科技有限公司"},
                                           TInvoiceCase{"LongTitle",
                                                        "深圳市腾达电子科技发展贸易国际物流信息网络有限公司"}),
                         RowName());

}  // namespace

// A name's separating dot is a small round dot in a short cell, its
// neighbours taller than a third of the column; every cell's ink keeps
// 0.5 mm from the next.
TEST(LayoutClearance, NameDotIsARoundDotInAShortCell) {
    TSealDesign d = LoadPreset("name");
    d.Name.Text = "艾力·买买提";
    const TDesignFaces faces(d);
    const TSealLayout l = LayoutSeal(d, faces.Advance());
    ASSERT_EQ(l.Glyphs.size(), 6u);
    const TPlacedGlyph& dot = l.Glyphs[2];
    ASSERT_EQ(dot.Char, "·");
    const auto items = InkOfItems(l, faces);
    const QRectF ink = items.at("name2").bounds;
    EXPECT_NEAR(ink.width() / ink.height(), 1, 0.25) << "round, not a dash";
    EXPECT_LT(ink.width(), l.Glyphs[0].Width / 3);
    EXPECT_GT(l.Glyphs[0].Height, (20 - 2) / 3.0) << "the full cells take the room the dot leaves";
    const Closest c = ClosestItems(items, 0.5);
    EXPECT_GE(c.mm, 0.5) << c.a << " and " << c.b;
}
