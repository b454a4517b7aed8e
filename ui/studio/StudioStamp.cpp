/*
 * The stamp and sign dialogs' shared page view and controls. The constructors read page sizes
 * through the core, then Build loads the pages into a QPdfDocument for display, checks that its
 * page count agrees, and wires the controls. Edits to the position, mode or page call UpdateMark,
 * which puts the seal being placed into TStampPageView. Kept placements live in placed_, and
 * ShowPlaced draws them under it. Placements, Job and SavePlan turn the controls' state into
 * stamping input or a JSON plan. The view maps between widget pixels and page millimetres through
 * PageRect, so it needs a page size before it can draw.
 */
#include "ui/studio/StudioStamp.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "pdf/PdfDocument.h"
#include "pdf/PdfFlatten.h"
#include "platform/Errors.h"
#include "stamp/PdfStamp.h"
#include "stamp/StampPlan.h"
#include "platform/Stream.h"
#include "seal/model/DesignJson.h"
#include "ui/common/ErrorGuard.h"
#include "ui/studio/StudioEngine.h"

// ---------------------------------------------------------------- page view

TStampPageView::TStampPageView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(360, 460);
    setCursor(Qt::CrossCursor);
}

void TStampPageView::SetPage(const QImage& page, QSizeF pageMm) {
    page_ = page;
    pageMm_ = pageMm;
    update();
}

void TStampPageView::SetSeal(const QImage& seal, QSizeF sealMm) {
    seal_ = seal;
    sealMm_ = sealMm;
    update();
}

// Clearing across_ makes the next paint draw the whole seal, turned, rather than a strip.
void TStampPageView::SetMark(QPointF centreMm, double rotateDeg) {
    mark_ = centreMm;
    across_ = false;
    rotate_ = rotateDeg;
    update();
}

// The count is raised to at least 1 so the strip width never divides by zero. Only the y of mark_
// is used in this mode, because the strip always sits against the right edge.
void TStampPageView::SetStrip(int index, int count, double yMm) {
    across_ = true;
    strip_ = index;
    strips_ = std::max(1, count);
    mark_ = QPointF(0, yMm);
    update();
}

// Fits the page into the widget less an 8 px margin, keeping its aspect ratio and centring it. For
// example, a 376×476 widget gives a 360×460 area; an A4 page of 210×297 mm gives scale min(1.714,
// 1.549) = 1.549, so the page is about 325×460 px with its left edge near x 25. With no page size
// the result is an empty rect.
QRectF TStampPageView::PageRect() const {
    if (pageMm_.isEmpty()) return {};
    const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
    const double scale = std::min(area.width() / pageMm_.width(), area.height() / pageMm_.height());
    const QSizeF size = pageMm_ * scale;
    return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

// This is the inverse of the linear map in FromMm. It gives the origin when there is no page rect.
QPointF TStampPageView::ToMm(QPointF p) const {
    const QRectF r = PageRect();
    if (r.isEmpty()) return {};
    return {(p.x() - r.left()) / r.width() * pageMm_.width(), (p.y() - r.top()) / r.height() * pageMm_.height()};
}

QPointF TStampPageView::FromMm(QPointF mm) const {
    const QRectF r = PageRect();
    // Without a page size there is no scale to apply, so this returns the empty rect's corner
    // instead of dividing by zero.
    if (pageMm_.isEmpty()) return r.topLeft();
    return {r.left() + mm.x() / pageMm_.width() * r.width(), r.top() + mm.y() / pageMm_.height() * r.height()};
}

void TStampPageView::SetOthers(std::vector<TOther> others) {
    others_ = std::move(others);
    update();
}

// Only paintEvent calls this, and only after it has found PageRect non-empty, so pageMm_ has a
// non-zero width here. The scale is pixels per millimetre.
void TStampPageView::Draw(QPainter& p, const QImage& seal, QSizeF sealMm, QPointF centre, double rotate, int strip,
                          int strips) const {
    const QRectF r = PageRect();
    if (seal.isNull() || sealMm.isEmpty()) return;
    const double scale = r.width() / pageMm_.width();
    const QSizeF size = sealMm * scale;
    // Saving and restoring the painter keeps one seal's translation and rotation from carrying
    // over to the next seal drawn.
    p.save();
    if (strips > 0) {
        // This page's strip, against the right edge.
        if (strip >= 0 && strip < strips) {
            // The seal picture is cut into equal vertical slices, and slice number strip is drawn
            // flush with the page's right edge, centred vertically on centre.y. For example, a 40
            // mm seal at 1.5 px/mm with 4 strips is 60 px wide, so each strip is 15 px. Page index
            // 2 takes source x from 2×srcW. Rotation does not apply to strips.
            const double stripW = size.width() / strips;
            const QRectF target(r.right() - stripW, FromMm({0, centre.y()}).y() - size.height() / 2, stripW,
                                size.height());
            const double srcW = double(seal.width()) / strips;
            p.drawImage(target, seal, QRectF(strip * srcW, 0, srcW, seal.height()));
        }
    } else {
        // Moving the origin to the centre first means the rotation turns the seal about its own
        // centre. With Qt's y axis pointing down, a positive angle turns it clockwise.
        p.translate(FromMm(centre));
        p.rotate(rotate);
        p.drawImage(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()), seal);
    }
    p.restore();
}

// The layers go from the bottom up: dark background, white page, the rendered page stretched to
// PageRect, then the kept seals at 85% opacity, and the current seal last so it is on top.
void TStampPageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const QRectF r = PageRect();
    if (r.isEmpty()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(r, Qt::white);
    if (!page_.isNull()) p.drawImage(r, page_);
    p.setOpacity(0.85);
    for (const TOther& o : others_) Draw(p, o.seal, o.sealMm, o.centreMm, o.rotateDeg, o.strip, o.strips);
    // A strip count of 0 tells Draw to use point mode, which is how across_ chooses between the
    // two kinds of drawing.
    Draw(p, seal_, sealMm_, mark_, rotate_, strip_, across_ ? strips_ : 0);
}

void TStampPageView::mousePressEvent(QMouseEvent* event) {
    // Clicks outside the page, or with any button but the left one, are ignored.
    if (event->button() != Qt::LeftButton || !PageRect().contains(event->position())) return;
    emit Clicked(ToMm(event->position()));
}

void TStampPageView::resizeEvent(QResizeEvent*) { update(); }

// ---------------------------------------------------------------- dialog

TStampDialog::TStampDialog(QWidget* parent, const QString& pdfFile, const QImage& seal, QSizeF sealMm)
    : QDialog(parent), file_(pdfFile), doc_(new QPdfDocument(this)) {
    setWindowTitle(tr("Stamp a PDF — %1").arg(QFileInfo(pdfFile).fileName()));
    // The document is checked as stamping checks it, and its page sizes
    // (user unit and all) come from there: Qt's PDF module only draws it.
    try {
        // A document the core refuses is not fatal here. The reason goes into error_, Loaded()
        // becomes false, and Build still lays out the controls.
        pageMm_ = ReadStampablePdf(pdfFile.toStdString());
    } catch (const Exception& e) {
        error_ = ErrorText(e);
    }
    Build(seal, sealMm, false);
}

TStampDialog::TStampDialog(QWidget* parent, const QString& pdfFile, const QImage& seal, QSizeF sealMm, TSigning)
    : QDialog(parent), file_(pdfFile), doc_(new QPdfDocument(this)) {
    setWindowTitle(tr("Sign a PDF — %1").arg(QFileInfo(pdfFile).fileName()));
    // Signing appends to the file, so a signed document is no refusal here;
    // an encrypted or damaged one still is.
    try {
        const std::vector<std::uint8_t> bytes = ReadPdfFile(pdfFile.toStdString());
        pageMm_ = ReadPdfPages(bytes, pdfFile.toStdString());
        // Qt's PDF module leaves form widgets out, and the seals signed
        // before are widgets: it is shown a copy with them drawn in.
        const std::vector<std::uint8_t> shown = FlattenedForDisplay(bytes, pdfFile.toStdString());
        // The flattened bytes are copied into a buffer owned by the dialog, so the QPdfDocument
        // can keep reading from it. shownFrom_ is set only once that succeeds, so after a failure
        // nothing is loaded from it.
        auto* buffer = new QBuffer(this);
        buffer->setData(reinterpret_cast<const char*>(shown.data()), qsizetype(shown.size()));
        buffer->open(QIODevice::ReadOnly);
        shownFrom_ = buffer;
    } catch (const Exception& e) {
        error_ = ErrorText(e);
    }
    Build(seal, sealMm, true);
}

// This gives the subclass the place to insert its own controls above the Output group.
int TStampDialog::SideIndexOfOutput() const { return side_->indexOf(output_); }

void TStampDialog::Build(const QImage& seal, QSizeF sealMm, bool signing) {
    const QString& pdfFile = file_;
    // Nothing is loaded once an error has been recorded, so the first reason given is the one
    // kept.
    if (error_.isEmpty()) {
        if (shownFrom_) doc_->load(shownFrom_);
        // Loading from a QIODevice returns nothing, so its status is read through error(); loading
        // by file name returns the status directly. The viewer's page count must equal the core's,
        // otherwise page indices would select sizes from pageMm_ that belong to different pages.
        const auto status = shownFrom_ ? doc_->error() : doc_->load(pdfFile);
        if (status != QPdfDocument::Error::None || doc_->pageCount() != int(pageMm_.size()))
            error_ = tr("%1 cannot be shown: it is not a readable PDF, or it is encrypted").arg(QFileInfo(pdfFile).fileName());
    }
    // At least 1, so the spin box ranges stay valid when no page sizes could be read.
    const int pages = std::max(1, int(pageMm_.size()));

    auto* h = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* pageRow = new QHBoxLayout;
    Page = new QSpinBox(this);
    Page->setRange(1, pages);
    PageLabel = new QLabel(tr("of %1").arg(pages), this);
    auto* pl = new QLabel(tr("Page"), this);
    pl->setBuddy(Page);
    pageRow->addWidget(pl);
    pageRow->addWidget(Page);
    pageRow->addWidget(PageLabel);
    pageRow->addStretch(1);
    left->addLayout(pageRow);
    View = new TStampPageView(this);
    View->SetSeal(seal, sealMm);
    // The studio's own picture and size are kept apart from the current ones, so that UseSeal with
    // an empty name can switch back to them.
    ownImage_ = image_ = seal;
    ownMm_ = sealMm_ = sealMm;
    left->addWidget(View, 1);
    h->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* where = new QGroupBox(tr("Where"), this);
    auto* f = new QFormLayout(where);
    AtPoint = new QRadioButton(tr("At a point on the page (click the page)"), this);
    Across = new QRadioButton(tr("Across pages (cross-page seal)"), this);
    AtPoint->setChecked(true);
    f->addRow(AtPoint);
    X = new QDoubleSpinBox(this);
    Y = new QDoubleSpinBox(this);
    Rotate = new QDoubleSpinBox(this);
    for (QDoubleSpinBox* s : {X, Y}) {
        s->setRange(0, 5000);
        s->setDecimals(1);
        s->setSuffix(tr(" mm"));
    }
    Rotate->setRange(-180, 180);
    Rotate->setSuffix(tr("°"));
    const auto row = [this, f](const QString& text, QWidget* w) {
        auto* l = new QLabel(text, this);
        l->setBuddy(w);
        f->addRow(l, w);
    };
    row(tr("From the left"), X);
    row(tr("From the top"), Y);
    row(tr("Turned"), Rotate);
    f->addRow(Across);
    FirstPage = new QSpinBox(this);
    LastPage = new QSpinBox(this);
    FirstPage->setRange(1, pages);
    LastPage->setRange(1, pages);
    FirstPage->setValue(1);
    LastPage->setValue(pages);
    row(tr("First page"), FirstPage);
    row(tr("Last page"), LastPage);
    right->addWidget(where);
    // A signature's appearance is one seal at one point.
    if (signing)
        for (QWidget* w : {static_cast<QWidget*>(AtPoint), static_cast<QWidget*>(Across), static_cast<QWidget*>(FirstPage),
                           static_cast<QWidget*>(LastPage)})
            f->setRowVisible(w, false);

    auto* seals = new QGroupBox(tr("Seals"), this);
    auto* sv = new QVBoxLayout(seals);
    auto* sourceRow = new QHBoxLayout;
    SealSource = new QComboBox(this);
    SealSource->setAccessibleName(tr("Seal"));
    // The empty string as item data stands for the studio's own seal, matching what UseSeal treats
    // as its own.
    SealSource->addItem(tr("This design"), QString());
    OtherSealButton = new QPushButton(tr("Other Design…"), this);
    sourceRow->addWidget(SealSource, 1);
    sourceRow->addWidget(OtherSealButton);
    sv->addLayout(sourceRow);
    Placed = new QListWidget(this);
    Placed->setMaximumHeight(110);
    sv->addWidget(Placed);
    auto* listRow = new QHBoxLayout;
    AddButton = new QPushButton(tr("Keep, Place Another"), this);
    RemoveButton = new QPushButton(tr("Remove"), this);
    SavePlanButton = new QPushButton(tr("Save Plan…"), this);
    listRow->addWidget(AddButton);
    listRow->addWidget(RemoveButton);
    listRow->addStretch(1);
    listRow->addWidget(SavePlanButton);
    sv->addLayout(listRow);
    right->addWidget(seals);
    seals->setVisible(!signing);

    auto* out = new QGroupBox(tr("Output"), this);
    auto* of = new QVBoxLayout(out);
    auto* outRow = new QHBoxLayout;
    const QFileInfo in(pdfFile);
    // Stamping a stamped copy again names it as the first time, not "-stamped-stamped".
    Output = new QLineEdit(QString::fromStdString(StampedFileName(
                               in.absoluteFilePath().toStdString(),
                               (signing ? tr("-signed") : tr("-stamped")).toStdString())),
                           this);
    Output->setAccessibleName(tr("Output file"));
    BrowseButton = new QPushButton(tr("Browse…"), this);
    outRow->addWidget(Output, 1);
    outRow->addWidget(BrowseButton);
    of->addLayout(outRow);
    InPlaceBox = new QCheckBox(tr("Replace the original file"), this);
    of->addWidget(InPlaceBox);
    right->addWidget(out);
    right->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(signing ? tr("Sign") : tr("Stamp"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    side_ = right;
    output_ = out;
    buttons_ = buttons;
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    right->addWidget(buttons);
    h->addLayout(right);

    // A first placement: low on the right, where a signature line usually is.
    if (Loaded()) {
        X->setValue(pageMm_[0].widthMm * 0.7);
        Y->setValue(pageMm_[0].heightMm * 0.75);
    }

    connect(Page, &QSpinBox::valueChanged, this, [this] { ShowPage(); });
    connect(View, &TStampPageView::Clicked, this, [this](QPointF mm) {
        // In cross-page mode only the height matters, because the strip is pinned to the right
        // edge.
        if (Across->isChecked()) {
            Y->setValue(mm.y());
        } else {
            X->setValue(mm.x());
            Y->setValue(mm.y());
        }
    });
    // Every change to a control goes through UpdateMark, which also clears currentKept_, so a
    // placement edited after being kept is counted again.
    for (QDoubleSpinBox* s : {X, Y, Rotate}) connect(s, &QDoubleSpinBox::valueChanged, this, [this] { UpdateMark(); });
    for (QSpinBox* s : {FirstPage, LastPage}) connect(s, &QSpinBox::valueChanged, this, [this] { UpdateMark(); });
    for (QRadioButton* r : {AtPoint, Across}) connect(r, &QRadioButton::toggled, this, [this] { UpdateMode(); });
    connect(InPlaceBox, &QCheckBox::toggled, this, [this](bool on) {
        Output->setEnabled(!on);
        BrowseButton->setEnabled(!on);
    });
    connect(BrowseButton, &QPushButton::clicked, this, [this] {
        if (!Browse) return;
        const QString f = Browse(Output->text());
        if (!f.isEmpty()) Output->setText(f);
    });
    // UseSeal can throw on an unreadable design file; Guarded catches the exception and reports it
    // in the dialog.
    connect(SealSource, &QComboBox::currentIndexChanged, this, [this] {
        Guarded(this, [&] { UseSeal(SealSource->currentData().toString()); });
    });
    connect(OtherSealButton, &QPushButton::clicked, this, [this] {
        const QString f = AskDesign ? AskDesign() : QString();
        if (f.isEmpty()) return;
        int i = SealSource->findData(f);
        if (i < 0) {
            // When UseSeal fails, sealFile_ keeps its old value, and that is how this handler
            // tells that it failed and must not add the entry.
            Guarded(this, [&] { UseSeal(f); });
            if (sealFile_ != f) return;
            SealSource->addItem(QFileInfo(f).fileName(), f);
            i = SealSource->count() - 1;
        }
        // Changing the index fires currentIndexChanged, which calls UseSeal for this entry's file.
        SealSource->setCurrentIndex(i);
    });
    connect(AddButton, &QPushButton::clicked, this, [this] { AddPlacement(); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] {
        const int row = Placed->currentRow();
        // With no row selected, currentRow is -1, which this check rejects.
        if (row < 0 || row >= static_cast<int>(placed_.size())) return;
        placed_.erase(placed_.begin() + row);
        ShowPlaced();
    });
    connect(SavePlanButton, &QPushButton::clicked, this, [this] {
        const QString f = AskPlanName ? AskPlanName() : QString();
        if (!f.isEmpty()) Guarded(this, [&] { SavePlan(f); });
    });

    // A stamped copy stamped again is updated, not copied to a longer name.
    if (QFileInfo(Output->text()) == in) InPlaceBox->setChecked(true);
    // Signature lines are usually on the last page.
    Page->setValue(pages);
    UpdateMode();
    ShowPage();
}

TStampDialog::~TStampDialog() = default;

bool TStampDialog::Loaded() const { return error_.isEmpty(); }

// The result is 0 whenever an error was recorded, even if the page sizes were read before the
// error.
int TStampDialog::PageCount() const { return Loaded() ? int(pageMm_.size()) : 0; }

QSizeF TStampDialog::PageMm(int index) const {
    if (index < 0 || index >= int(pageMm_.size())) return {};
    return {pageMm_[index].widthMm, pageMm_[index].heightMm};
}

void TStampDialog::ShowPage() {
    if (!Loaded()) return;
    const int index = Page->value() - 1;
    // The page is drawn at most 1100 px wide and 1400 px high. For A4 the scale is min(1400/297,
    // 1100/210) ≈ 4.71 px/mm, which gives about 990×1400 px.
    const QSizeF mm = PageMm(index);
    // Enough pixels for the view on a 2x screen, no more; the picture is
    // stretched to the page's true size in the view.
    const double scale = std::min(1400.0 / mm.height(), 1100.0 / mm.width());
    // Annotations too: a signed document's seals are its widgets' appearances.
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    const QImage img = doc_->render(index, (mm * scale).toSize(), options);
    View->SetPage(img, mm);
    // The current strip index and the kept seals drawn both depend on the page shown, so both are
    // recomputed here.
    UpdateMark();
    ShowPlaced();
}

void TStampDialog::UpdateMode() {
    const bool across = Across->isChecked();
    // A cross-page strip has no x position and no rotation, so these controls are disabled in that
    // mode.
    X->setEnabled(!across);
    Rotate->setEnabled(!across);
    FirstPage->setEnabled(across);
    LastPage->setEnabled(across);
    UpdateMark();
}

void TStampDialog::UpdateMark() {
    currentKept_ = false;
    if (Across->isChecked()) {
        // The page's strip within its group, grouped as stamping groups them.
        const int first = FirstPage->value(), last = std::max(FirstPage->value(), LastPage->value());
        int start = first, index = -1, count = 1;
        for (int size : AcrossGroups(last - first + 1, 0)) {
            if (Page->value() >= start && Page->value() < start + size) index = Page->value() - start, count = size;
            start += size;
        }
        View->SetStrip(index, count, Y->value());
    } else {
        View->SetMark(QPointF(X->value(), Y->value()), Rotate->value());
    }
}

// This holds only the placement in the controls, not the kept list. The page range is clamped in
// the same way as in UpdateMark.
TStampJob TStampDialog::Job() const {
    TStampJob job;
    if (Across->isChecked()) {
        TAcrossPlacement a;
        a.firstPage = FirstPage->value();
        a.lastPage = std::max(FirstPage->value(), LastPage->value());
        a.yMm = Y->value();
        job.across.push_back(a);
    } else {
        TStampPlacement p;
        p.page = Page->value();
        p.xMm = X->value();
        p.yMm = Y->value();
        p.rotateDeg = Rotate->value();
        job.placements.push_back(p);
    }
    return job;
}

// When replacing in place, the output is the input file and the text field is ignored.
QString TStampDialog::OutputFile() const { return InPlace() ? file_ : Output->text().trimmed(); }

bool TStampDialog::InPlace() const { return InPlaceBox->isChecked(); }

void TStampDialog::SetOwnDesign(const TSealDesign& design) { own_ = design_ = design; }

void TStampDialog::UseSeal(const QString& designFile) {
    if (designFile.isEmpty()) {
        design_ = own_;
        image_ = ownImage_;
        sealMm_ = ownMm_;
    } else {
        // The reading and rendering happen before any member is assigned, so a throw leaves the
        // previous seal fully in place.
        const auto seal = PrepareSeal(ReadDesignFile(designFile));
        design_ = seal->Design;
        image_ = RenderSealImage(*seal, 12);
        sealMm_ = seal->CanvasMm;
    }
    sealFile_ = designFile;
    View->SetSeal(image_, sealMm_);
    UpdateMark();
}

TStampDialog::TPlaced TStampDialog::Current() const {
    TPlaced p;
    p.designFile = sealFile_;
    p.design = design_;
    p.image = image_;
    p.sealMm = sealMm_;
    p.across = Across->isChecked();
    p.page = Page->value();
    p.firstPage = FirstPage->value();
    p.lastPage = std::max(FirstPage->value(), LastPage->value());
    p.x = X->value();
    p.y = Y->value();
    p.rotate = Rotate->value();
    return p;
}

// currentKept_ stops Placements from adding the same snapshot a second time until a control
// changes.
void TStampDialog::AddPlacement() {
    placed_.push_back(Current());
    ShowPlaced();
    currentKept_ = true;
}

std::vector<TStampDialog::TPlaced> TStampDialog::Placements() const {
    std::vector<TPlaced> all = placed_;
    if (!currentKept_) all.push_back(Current());
    return all;
}

void TStampDialog::ShowPlaced() {
    Placed->clear();
    std::vector<TStampPageView::TOther> others;
    const int page = Page->value();
    // The list text is rebuilt for every kept placement, but only the seals that fall on the page
    // shown go to the view.
    for (const TPlaced& p : placed_) {
        const QString seal = p.designFile.isEmpty() ? tr("This design") : QFileInfo(p.designFile).fileName();
        Placed->addItem(p.across ? tr("%1: across pages %2-%3, %4 mm from the top")
                                       .arg(seal)
                                       .arg(p.firstPage)
                                       .arg(p.lastPage)
                                       .arg(p.y, 0, 'f', 1)
                                 : tr("%1: page %2 at %3, %4 mm").arg(seal).arg(p.page).arg(p.x, 0, 'f', 1).arg(p.y, 0, 'f', 1));
        if (p.across && page >= p.firstPage && page <= p.lastPage)
            others.push_back({p.image, p.sealMm, QPointF(0, p.y), 0, page - p.firstPage, p.lastPage - p.firstPage + 1});
        else if (!p.across && p.page == page)
            others.push_back({p.image, p.sealMm, QPointF(p.x, p.y), p.rotate, -1, 0});
    }
    RemoveButton->setEnabled(!placed_.empty());
    View->SetOthers(std::move(others));
}

void TStampDialog::SavePlan(const QString& fileName) const {
    QJsonArray list;
    for (const TPlaced& p : Placements()) {
        QJsonObject o;
        // The studio's own seal goes in whole: it may have no file.
        if (p.designFile.isEmpty()) o["design"] = DesignToJson(p.design);
        else o["design"] = QFileInfo(p.designFile).absoluteFilePath();
        if (p.across) {
            o["across"] = true;
            o["pages"] = QStringLiteral("%1-%2").arg(p.firstPage).arg(p.lastPage);
            o["y"] = p.y;
        } else {
            o["page"] = p.page;
            o["at"] = QJsonArray{p.x, p.y};
            // A zero turn is left out of the plan.
            if (p.rotate != 0) o["rotate"] = p.rotate;
        }
        list.append(o);
    }
    const QByteArray text = QJsonDocument(QJsonObject{{"placements", list}}).toJson();
    // WriteFileAtomically takes the JSON text and the file name, and failures reach the Guarded
    // caller.
    WriteFileAtomically(fileName.toStdString(), text.constData(), text.size());
}
