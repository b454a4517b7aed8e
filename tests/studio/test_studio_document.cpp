// The studio's document and preview: an edit lays the seal out once, the
// design is remembered a moment after a change and on close rather than at
// every edit, and a zoomed, scrolled preview shows the whole raster's pixels.
#include <QDoubleSpinBox>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <functional>

#include "StudioFixture.h"
#include "seal/model/DesignJson.h"
#include "seal/render/SealLayout.h"
#include "ui/studio/StudioDocument.h"
#include "ui/studio/StudioProperties.h"

namespace {

struct EditRoute {
    const char* name;
    std::function<void(TStudioWindow&)> before;  // what comes first, not counted
    std::function<void(TStudioWindow&)> act;
};
std::ostream& operator<<(std::ostream& os, const EditRoute& r) { return os << r.name; }

void RetitleBy(TStudioWindow& w) {
    TSealDesign d = w.Design();
    d.Title.Text = "一次排版测试有限公司";
    ASSERT_TRUE(w.Edit(d, "title"));
}

class StudioEditRoutes : public StudioTest, public ::testing::WithParamInterface<EditRoute> {};

TEST_P(StudioEditRoutes, LayTheSealOutOnce) {
    const EditRoute& r = GetParam();
    w->NewDesign(StudioPreset("company"));
    Settle();
    if (r.before) r.before(*w);
    Settle();
    const TSealDesign start = w->Design();
    const int renders = w->Preview->RenderCount();
    const long layouts = LayoutsBegun();
    r.act(*w);
    w->Preview->viewport()->repaint();
    Settle();
    EXPECT_EQ(LayoutsBegun() - layouts, 1);
    EXPECT_NE(w->Design(), start);
    EXPECT_EQ(w->Seal().Design, w->Design());
    EXPECT_EQ(w->Preview->RenderCount(), renders + 1);
    EXPECT_TRUE(errors.empty());
}

const EditRoute EditRoutes[] = {
    {"PanelControl", nullptr,
     [](TStudioWindow& w) { w.Properties->TitleHeight->setValue(w.Properties->TitleHeight->value() + 0.5); }},
    {"Edit", nullptr, RetitleBy},
    {"Undo", RetitleBy, [](TStudioWindow& w) { w.Undo->undo(); }},
    {"Redo", [](TStudioWindow& w) { RetitleBy(w); w.Undo->undo(); }, [](TStudioWindow& w) { w.Undo->redo(); }},
    {"DroppedEmblem", nullptr,
     [](TStudioWindow& w) { w.OpenDropped(QStringLiteral(SIGIL_SOURCE_DIR "/seal/render/emblems/00-solid-star.svg")); }},
};
INSTANTIATE_TEST_SUITE_P(Studio, StudioEditRoutes, ::testing::ValuesIn(EditRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

QByteArray Remembered(TStudioWindow& w) { return w.Settings().value("studio/lastDesign").toByteArray(); }
QByteArray Json(const TSealDesign& d) { return QByteArray::fromStdString(DesignToJsonText(d)); }

TEST_F(StudioTest, RemembersTheDesignAMomentAfterAChangeAndOnClose) {
    const QByteArray before = Remembered(*w);
    TSealDesign d = w->Design();
    d.Title.Text = "记住的设计有限公司";
    ASSERT_TRUE(w->Edit(d, "title"));
    d.Title.HeightMm += 0.5;
    ASSERT_TRUE(w->Edit(d, "title height"));
    EXPECT_EQ(Remembered(*w), before);  // not at each edit
    EXPECT_TRUE(w->Document->RememberPending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Remembered(*w) == Json(d); }, TStudioDocument::RememberDelayMs + 3000))
        << Remembered(*w).left(200).toStdString();
    EXPECT_FALSE(w->Document->RememberPending());

    // Closed before the moment is up: kept all the same.
    d.Title.Text = "关闭时记住有限公司";
    ASSERT_TRUE(w->Edit(d, "title"));
    EXPECT_NE(Remembered(*w), Json(d));
    w->close();
    EXPECT_EQ(Remembered(*w), Json(d));
    w.reset();
    Open();
    EXPECT_EQ(w->Design(), d);
}

// The modified flag and the file name are the document's; the window's
// title follows them.
TEST_F(StudioTest, TitleFollowsTheDocumentsFileAndChanges) {
    TSealDesign d = w->Design();
    d.Title.Text = "标题跟随测试有限公司";
    ASSERT_TRUE(w->Edit(d, "title"));
    EXPECT_TRUE(w->Document->Modified());
    EXPECT_TRUE(w->isWindowModified());
    ASSERT_TRUE(w->SaveDesign(File("follow.json")));
    EXPECT_FALSE(w->Document->Modified());
    EXPECT_FALSE(w->isWindowModified());
    EXPECT_EQ(w->Document->FileName(), QFileInfo(File("follow.json")).absoluteFilePath());
    EXPECT_TRUE(w->windowTitle().contains("follow.json")) << w->windowTitle().toStdString();
    w->Undo->undo();
    EXPECT_TRUE(w->isWindowModified());
    w->NewDesign(StudioPreset("finance"));
    EXPECT_TRUE(w->Document->FileName().isEmpty());
    EXPECT_FALSE(w->isWindowModified());
    EXPECT_FALSE(w->Undo->canUndo());
}

// Zoomed in and scrolled, only the part in view is drawn, and what the
// viewport shows is the whole raster's pixels there over the paper.
TEST_F(StudioTest, ScrolledPreviewShowsTheWholeRastersPixels) {
    TSealDesign d = StudioPreset("company");
    d.Aged.Strength = 40;
    w->NewDesign(d);
    // A view well smaller than the seal at 400%, at any device pixel ratio.
    w->resize(700, 500);
    Settle();
    TStudioPreview& p = *w->Preview;
    for (double zoom : {4.0, 8.0}) {
        SCOPED_TRACE(zoom);
        p.SetZoom(zoom);
        p.horizontalScrollBar()->setValue(p.horizontalScrollBar()->maximum() / 3);
        p.verticalScrollBar()->setValue(p.verticalScrollBar()->maximum() * 2 / 3);
        // Drawn first, then again after an edit that keeps the canvas's size:
        // into the same pixels, which must hold nothing of the first seal.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass ? "after an edit" : "first");
            const uchar* before = p.LastPicture().constBits();
            if (pass) {
                TSealDesign e = w->Design();
                e.Aged.Seed += 1;
                ASSERT_TRUE(w->Edit(e, "aged seed"));
            }
            p.viewport()->repaint();
            const double dpr = p.viewport()->devicePixelRatioF();
            const double px = p.TruePxPerMm() * p.Zoom() * dpr;
            QImage whole = RenderSealImage(w->Seal(), px);
            ASSERT_FALSE(whole.isNull());
            const QRect region = p.PictureRegion();
            ASSERT_TRUE(whole.rect().contains(region));
            // Where the seal is larger than the view, the part in view and no more.
            const QSize view = p.viewport()->size() * dpr;
            if (whole.width() > view.width()) {
                EXPECT_LE(region.width(), view.width());
                EXPECT_GT(region.left(), 0);
            }
            if (whole.height() > view.height()) {
                EXPECT_LE(region.height(), view.height());
                EXPECT_GT(region.top(), 0);
            }
            if (zoom == 8) EXPECT_LT(region.width() * region.height(), whole.width() * whole.height() / 2);
            QImage picture = p.LastPicture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(1);
            EXPECT_TRUE(picture == whole.copy(region));

            const QImage shown = p.viewport()->grab().toImage();
            QImage expected(shown.size(), shown.format());
            expected.setDevicePixelRatio(1);
            // The ground as the viewport shows it, where the seal leaves it bare.
            QColor ground;
            for (int y = 0; y < region.height() && !ground.isValid(); ++y)
                for (int x = 0; x < region.width(); ++x)
                    if (qAlpha(whole.pixel(region.left() + x, region.top() + y)) == 0) {
                        const QPoint at = (p.CanvasRect().topLeft() * dpr).toPoint() + region.topLeft() + QPoint(x, y);
                        ground = shown.pixelColor(at);
                        break;
                    }
            ASSERT_TRUE(ground.isValid());
            expected.fill(ground);
            {
                QPainter e(&expected);
                e.drawImage((p.CanvasRect().topLeft() * dpr).toPoint(), whole);
            }
            int differing = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) differing += shown.pixel(x, y) != expected.pixel(x, y);
            EXPECT_EQ(differing, 0) << "of " << shown.width() << " x " << shown.height();
            if (pass) EXPECT_EQ(p.LastPicture().constBits(), before);
        }
    }
}

// Zooming keeps the point of the seal at the middle of the view there.
TEST_F(StudioTest, ZoomingKeepsTheMiddleOfTheView) {
    TStudioPreview& p = *w->Preview;
    p.SetZoom(4);
    p.horizontalScrollBar()->setValue(p.horizontalScrollBar()->maximum() / 4);
    const QPointF middle = QRectF(p.viewport()->rect()).center();
    const auto at = [&] {
        const QRectF c = p.CanvasRect();
        return QPointF((middle.x() - c.left()) / c.width(), (middle.y() - c.top()) / c.height());
    };
    const QPointF before = at();
    p.SetZoom(8);
    const QPointF after = at();
    EXPECT_NEAR(after.x(), before.x(), 0.01);
    EXPECT_NEAR(after.y(), before.y(), 0.01);
}

}  // namespace
