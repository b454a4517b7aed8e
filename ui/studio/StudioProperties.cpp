#include "ui/studio/StudioProperties.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "seal/classic/SealSettings.h"

namespace {

// The default face shows as the first entry of every face list.
const char* const DefaultFaceEntry = QT_TRANSLATE_NOOP("TStudioProperties", "(default)");

QIcon Swatch(const QColor& c) {
    QPixmap pm(16, 16);
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawRect(0, 0, 15, 15);
    return QIcon(pm);
}

QColor InkQColor(const std::string& ink) {
    try {
        const TColor c = DesignInkColor(ink);
        return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
    } catch (const std::exception&) {
        return Qt::red;
    }
}

}  // namespace

TStudioProperties::TStudioProperties(QWidget* parent) : QWidget(parent) {
    ChooseColour = [this](const QColor& c) { return QColorDialog::getColor(c, this, tr("Ink colour")); };
    faces_ = QFontDatabase::families();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    {
        auto* row = new QFormLayout;
        Preset = new QComboBox(this);
        AddRow(row, tr("Preset"), Preset);
        column->addLayout(row);
        connect(Preset, &QComboBox::activated, this, [this](int i) {
            if (i > 0) emit PresetChosen(Preset->itemData(i).toString());
            Preset->setCurrentIndex(0);
        });
    }
    for (QGroupBox* g : {BuildShape(), BuildBorder(), BuildTitle(), BuildCode(), BuildLines(), BuildEmblem(),
                         BuildInk(), BuildAged(), BuildName()})
        column->addWidget(g);
    column->addStretch(1);
    SetDesign(design_);
}

void TStudioProperties::SetPresets(const QStringList& names) {
    Preset->clear();
    Preset->addItem(tr("New from preset…"));
    for (const QString& n : names) Preset->addItem(PresetTitle(n), n);
}

void TStudioProperties::AddRow(QFormLayout* form, const QString& label, QWidget* field) {
    auto* l = new QLabel(label, this);
    l->setBuddy(field);
    form->addRow(l, field);
}

void TStudioProperties::Emit(const QString& what, int key, const Setter& change) {
    if (loading_) return;
    TSealDesign d = design_;
    change(d);
    if (d == design_) return;
    emit Edited(d, what, key);
}

QDoubleSpinBox* TStudioProperties::Spin(const TDesignRange& range, double step, int key, const QString& what,
                                        std::function<void(TSealDesign&, double)> set) {
    auto* s = new QDoubleSpinBox(this);
    s->setRange(range.Min, range.Max);
    s->setSingleStep(step);
    s->setDecimals(QString(range.Unit) == QLatin1String("degrees") ? 1 : 2);
    s->setAccelerated(true);
    if (QString(range.Unit) == QLatin1String("mm")) s->setSuffix(tr(" mm"));
    else if (QString(range.Unit) == QLatin1String("degrees")) s->setSuffix(tr("°"));
    connect(s, &QDoubleSpinBox::valueChanged, this, [this, key, what, set](double v) {
        Emit(what, key, [&](TSealDesign& d) { set(d, v); });
    });
    connect(s, &QDoubleSpinBox::editingFinished, this, &TStudioProperties::EditFinished);
    return s;
}

QLineEdit* TStudioProperties::Text(int key, const QString& what,
                                   std::function<void(TSealDesign&, const std::string&)> set) {
    auto* e = new QLineEdit(this);
    connect(e, &QLineEdit::textEdited, this, [this, key, what, set](const QString& t) {
        Emit(what, key, [&](TSealDesign& d) { set(d, t.toStdString()); });
    });
    connect(e, &QLineEdit::editingFinished, this, &TStudioProperties::EditFinished);
    return e;
}

QComboBox* TStudioProperties::Face(int key, const QString& what,
                                   std::function<void(TSealDesign&, const std::string&)> set) {
    auto* c = new QComboBox(this);
    c->addItem(tr(DefaultFaceEntry), QString());
    for (const QString& f : faces_) c->addItem(f, f);
    connect(c, &QComboBox::activated, this, [this, c, key, what, set](int i) {
        Emit(what, key, [&](TSealDesign& d) { set(d, c->itemData(i).toString().toStdString()); });
        emit EditFinished();
    });
    return c;
}

void ShowValue(QDoubleSpinBox* s, double v) {
    if (s->value() != v) s->setValue(v);
}

namespace {
// Selects a face's entry; one not installed is added so it is not lost.
void ShowFace(QComboBox* c, const std::string& face) {
    const QString f = QString::fromStdString(face);
    int i = c->findData(f);
    if (i < 0) {
        c->addItem(f, f);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}
}  // namespace

void TStudioProperties::SetDesign(const TSealDesign& design, std::pair<double, double> titleArc) {
    design_ = design;
    titleArc_ = titleArc;
    loading_ = true;
    for (auto& load : loaders_) load();
    loading_ = false;
}

QString PresetTitle(const QString& name) {
    static const struct {
        const char* name;
        const char* title;
    } titles[] = {
        {"company", QT_TRANSLATE_NOOP("TStudioProperties", "Company seal")},
        {"contract", QT_TRANSLATE_NOOP("TStudioProperties", "Contract seal")},
        {"finance", QT_TRANSLATE_NOOP("TStudioProperties", "Finance seal")},
        {"invoice", QT_TRANSLATE_NOOP("TStudioProperties", "Invoice seal")},
        {"name", QT_TRANSLATE_NOOP("TStudioProperties", "Personal name seal")},
        {"classic", QT_TRANSLATE_NOOP("TStudioProperties", "Classic window's seal")},
    };
    for (const auto& t : titles)
        if (name == QLatin1String(t.name)) return TStudioProperties::tr(t.title);
    return name;
}

// ---------------------------------------------------------------- groups

QGroupBox* TStudioProperties::BuildShape() {
    auto* g = new QGroupBox(tr("Shape"), this);
    auto* f = new QFormLayout(g);
    ShapeKind = new QComboBox(this);
    ShapeKind->addItem(tr("Round"), int(TSealShape::Round));
    ShapeKind->addItem(tr("Oval"), int(TSealShape::Oval));
    ShapeKind->addItem(tr("Rectangle"), int(TSealShape::Rect));
    connect(ShapeKind, &QComboBox::activated, this, [this](int i) {
        Emit(tr("shape"), KeyShapeKind, [&](TSealDesign& d) {
            const auto kind = TSealShape(ShapeKind->itemData(i).toInt());
            if (kind == d.Shape.Kind) return;
            d.Shape.Kind = kind;
            // Each shape starts from proportions of its own kind.
            if (kind == TSealShape::Round) d.Shape.HeightMm = d.Shape.WidthMm;
            if (kind == TSealShape::Oval) d.Shape.HeightMm = std::max(Limits::ShapeSide.Min, std::round(d.Shape.WidthMm * 15) / 20);
            if (kind != TSealShape::Rect) d.Shape.CornerMm = 0;
        });
        emit EditFinished();
    });
    ShapeWidth = Spin(Limits::ShapeSide, 0.5, KeyShapeWidth, tr("width"), [](TSealDesign& d, double v) {
        d.Shape.WidthMm = v;
        if (d.Shape.Kind == TSealShape::Round) d.Shape.HeightMm = v;
    });
    ShapeHeight = Spin(Limits::ShapeSide, 0.5, KeyShapeHeight, tr("height"), [](TSealDesign& d, double v) {
        d.Shape.HeightMm = v;
        if (d.Shape.Kind == TSealShape::Round) d.Shape.WidthMm = v;
    });
    Corner = Spin(Limits::Corner, 0.25, KeyCorner, tr("corner radius"), [](TSealDesign& d, double v) { d.Shape.CornerMm = v; });
    AddRow(f, tr("Shape"), ShapeKind);
    AddRow(f, tr("Width"), ShapeWidth);
    AddRow(f, tr("Height"), ShapeHeight);
    AddRow(f, tr("Corner radius"), Corner);
    loaders_.push_back([this, f] {
        const auto& s = design_.Shape;
        ShapeKind->setCurrentIndex(ShapeKind->findData(int(s.Kind)));
        ShowValue(ShapeWidth, s.WidthMm);
        ShowValue(ShapeHeight, s.HeightMm);
        ShowValue(Corner, s.CornerMm);
        // A round seal has one size: its diameter.
        const bool round = s.Kind == TSealShape::Round;
        if (auto* l = qobject_cast<QLabel*>(f->labelForField(ShapeWidth))) l->setText(round ? tr("Diameter") : tr("Width"));
        f->setRowVisible(ShapeHeight, !round);
        f->setRowVisible(Corner, s.Kind == TSealShape::Rect);
    });
    return g;
}

QGroupBox* TStudioProperties::BuildBorder() {
    auto* g = new QGroupBox(tr("Border"), this);
    auto* f = new QFormLayout(g);
    BorderWidth = Spin(Limits::BorderWidth, 0.05, KeyBorderWidth, tr("border width"), [](TSealDesign& d, double v) { d.Border.WidthMm = v; });
    InnerGap = Spin(Limits::InnerGap, 0.1, KeyInnerGap, tr("inner ring gap"), [](TSealDesign& d, double v) { d.Border.InnerGapMm = v; });
    InnerWidth = Spin(Limits::InnerWidth, 0.05, KeyInnerWidth, tr("inner ring width"), [](TSealDesign& d, double v) { d.Border.InnerWidthMm = v; });
    InnerWidth->setSpecialValueText(tr("none"));
    AddRow(f, tr("Ring width"), BorderWidth);
    AddRow(f, tr("Inner ring gap"), InnerGap);
    AddRow(f, tr("Inner ring width"), InnerWidth);
    loaders_.push_back([this] {
        ShowValue(BorderWidth, design_.Border.WidthMm);
        ShowValue(InnerGap, design_.Border.InnerGapMm);
        ShowValue(InnerWidth, design_.Border.InnerWidthMm);
    });
    return g;
}

QGroupBox* TStudioProperties::BuildTitle() {
    auto* g = new QGroupBox(tr("Title"), this);
    auto* f = new QFormLayout(g);
    TitleText = Text(KeyTitleText, tr("title"), [](TSealDesign& d, const std::string& t) { d.Title.Text = t; });
    TitleFace = Face(KeyTitleFace, tr("title face"), [](TSealDesign& d, const std::string& t) { d.Title.Face = t; });
    TitleHeight = Spin(Limits::TextHeight, 0.1, KeyTitleHeight, tr("title height"), [](TSealDesign& d, double v) { d.Title.HeightMm = v; });
    TitleRatio = Spin(Limits::WidthRatio, 0.05, KeyTitleRatio, tr("title width ratio"), [](TSealDesign& d, double v) { d.Title.WidthRatio = v; });
    TitleInset = Spin(Limits::Inset, 0.1, KeyTitleInset, tr("title distance from the ring"), [](TSealDesign& d, double v) { d.Title.InsetMm = v; });
    TitleAutoArc = new QCheckBox(tr("Spread automatically"), this);
    connect(TitleAutoArc, &QCheckBox::clicked, this, [this](bool on) {
        // Leaving the automatic arc keeps the arc it had, to be edited from there.
        Emit(tr("title arc"), KeyTitleAuto, [&](TSealDesign& d) {
            d.Title.AutoArc = on;
            if (!on && titleArc_.first < titleArc_.second) {
                d.Title.StartDeg = std::round(titleArc_.first * 10) / 10;
                d.Title.EndDeg = std::round(titleArc_.second * 10) / 10;
            }
        });
        emit EditFinished();
    });
    TitleStart = Spin(Limits::ArcAngle, 1, KeyTitleStart, tr("title arc start"), [](TSealDesign& d, double v) { d.Title.StartDeg = v; });
    TitleEnd = Spin(Limits::ArcAngle, 1, KeyTitleEnd, tr("title arc end"), [](TSealDesign& d, double v) { d.Title.EndDeg = v; });
    AddRow(f, tr("Text"), TitleText);
    AddRow(f, tr("Face"), TitleFace);
    AddRow(f, tr("Height"), TitleHeight);
    AddRow(f, tr("Width ratio"), TitleRatio);
    AddRow(f, tr("From ring"), TitleInset);
    AddRow(f, tr("Arc"), TitleAutoArc);
    AddRow(f, tr("Arc start"), TitleStart);
    AddRow(f, tr("Arc end"), TitleEnd);
    loaders_.push_back([this] {
        const auto& t = design_.Title;
        if (TitleText->text().toStdString() != t.Text) TitleText->setText(QString::fromStdString(t.Text));
        ShowFace(TitleFace, t.Face);
        ShowValue(TitleHeight, t.HeightMm);
        ShowValue(TitleRatio, t.WidthRatio);
        ShowValue(TitleInset, t.InsetMm);
        TitleAutoArc->setChecked(t.AutoArc);
        const bool placed = t.AutoArc && titleArc_.first < titleArc_.second;
        ShowValue(TitleStart, placed ? titleArc_.first : t.StartDeg);
        ShowValue(TitleEnd, placed ? titleArc_.second : t.EndDeg);
        TitleStart->setEnabled(!t.AutoArc);
        TitleEnd->setEnabled(!t.AutoArc);
    });
    return g;
}

QGroupBox* TStudioProperties::BuildCode() {
    auto* g = new QGroupBox(tr("Code"), this);
    auto* f = new QFormLayout(g);
    CodeText = Text(KeyCodeText, tr("code"), [](TSealDesign& d, const std::string& t) { d.Code.Text = t; });
    CodeText->setPlaceholderText(tr("none"));
    CodeFace = Face(KeyCodeFace, tr("code face"), [](TSealDesign& d, const std::string& t) { d.Code.Face = t; });
    CodeHeight = Spin(Limits::CodeHeight, 0.1, KeyCodeHeight, tr("code height"), [](TSealDesign& d, double v) { d.Code.HeightMm = v; });
    CodeRatio = Spin(Limits::WidthRatio, 0.05, KeyCodeRatio, tr("code width ratio"), [](TSealDesign& d, double v) { d.Code.WidthRatio = v; });
    CodeSpan = Spin(Limits::CodeSpan, 1, KeyCodeSpan, tr("code span"), [](TSealDesign& d, double v) { d.Code.SpanDeg = v; });
    CodeInset = Spin(Limits::Inset, 0.1, KeyCodeInset, tr("code distance from the ring"), [](TSealDesign& d, double v) { d.Code.InsetMm = v; });
    AddRow(f, tr("Text"), CodeText);
    AddRow(f, tr("Face"), CodeFace);
    AddRow(f, tr("Height"), CodeHeight);
    AddRow(f, tr("Width ratio"), CodeRatio);
    AddRow(f, tr("Span"), CodeSpan);
    AddRow(f, tr("From ring"), CodeInset);
    loaders_.push_back([this] {
        const auto& c = design_.Code;
        if (CodeText->text().toStdString() != c.Text) CodeText->setText(QString::fromStdString(c.Text));
        ShowFace(CodeFace, c.Face);
        ShowValue(CodeHeight, c.HeightMm);
        ShowValue(CodeRatio, c.WidthRatio);
        ShowValue(CodeSpan, c.SpanDeg);
        ShowValue(CodeInset, c.InsetMm);
    });
    return g;
}

QGroupBox* TStudioProperties::BuildInk() {
    auto* g = new QGroupBox(tr("Colour"), this);
    auto* row = new QHBoxLayout(g);
    Inks = new QButtonGroup(this);
    const char* const names[] = {QT_TR_NOOP("Red"), QT_TR_NOOP("Green"), QT_TR_NOOP("Blue"), QT_TR_NOOP("Purple")};
    for (int i = 0; i < 4; ++i) {
        const TColor c = SealInks[i].Color;
        auto* b = new QRadioButton(tr(names[i]), this);
        b->setIcon(Swatch(QColor(GetRValue(c), GetGValue(c), GetBValue(c))));
        Inks->addButton(b, i);
        row->addWidget(b);
    }
    InkOther = new QPushButton(tr("Other…"), this);
    InkOther->setCheckable(true);
    Inks->addButton(InkOther, 4);
    row->addWidget(InkOther);
    row->addStretch(1);
    connect(Inks, &QButtonGroup::idClicked, this, [this](int id) {
        if (id < 4) {
            Emit(tr("ink"), KeyInk, [&](TSealDesign& d) { d.Ink = SealInks[id].Name; });
        } else {
            const QColor c = ChooseColour(InkQColor(design_.Ink));
            if (c.isValid())
                Emit(tr("ink"), KeyInk, [&](TSealDesign& d) { d.Ink = c.name(QColor::HexRgb).toUpper().toStdString(); });
        }
        emit EditFinished();
        LoadInk();
    });
    loaders_.push_back([this] { LoadInk(); });
    return g;
}

void TStudioProperties::LoadInk() {
    const bool was = loading_;
    loading_ = true;
    int id = 4;
    for (int i = 0; i < 4; ++i)
        if (design_.Ink == SealInks[i].Name) id = i;
    Inks->button(id)->setChecked(true);
    InkOther->setIcon(id == 4 ? Swatch(InkQColor(design_.Ink)) : QIcon());
    InkOther->setToolTip(id == 4 ? QString::fromStdString(design_.Ink) : QString());
    loading_ = was;
}

QGroupBox* TStudioProperties::BuildName() {
    auto* g = new QGroupBox(tr("Name seal"), this);
    auto* f = new QFormLayout(g);
    NameText = Text(KeyNameText, tr("name"), [](TSealDesign& d, const std::string& t) { d.Name.Text = t; });
    NameText->setPlaceholderText(tr("none"));
    NameFace = Face(KeyNameFace, tr("name face"), [](TSealDesign& d, const std::string& t) { d.Name.Face = t; });
    NameAutoSuffix = new QCheckBox(tr("Add 之印 or 印"), this);
    connect(NameAutoSuffix, &QCheckBox::clicked, this, [this](bool on) {
        Emit(tr("name suffix"), KeyNameAuto, [&](TSealDesign& d) { d.Name.AutoSuffix = on; });
        emit EditFinished();
    });
    NameSuffix = Text(KeyNameSuffix, tr("name suffix"), [](TSealDesign& d, const std::string& t) { d.Name.Suffix = t; });
    NameMargin = Spin(Limits::Inset, 0.1, KeyNameMargin, tr("name margin"), [](TSealDesign& d, double v) { d.Name.MarginMm = v; });
    NameIntaglio = new QCheckBox(tr("Cut out: white characters on ink (阴文)"), this);
    connect(NameIntaglio, &QCheckBox::clicked, this, [this](bool on) {
        Emit(tr("name style"), KeyNameIntaglio, [&](TSealDesign& d) { d.Name.Intaglio = on; });
        emit EditFinished();
    });
    AddRow(f, tr("Name"), NameText);
    AddRow(f, tr("Face"), NameFace);
    AddRow(f, tr("Suffix"), NameAutoSuffix);
    AddRow(f, tr("Own suffix"), NameSuffix);
    AddRow(f, tr("Margin"), NameMargin);
    AddRow(f, tr("Style"), NameIntaglio);
    loaders_.push_back([this] {
        const auto& n = design_.Name;
        if (NameText->text().toStdString() != n.Text) NameText->setText(QString::fromStdString(n.Text));
        ShowFace(NameFace, n.Face);
        NameAutoSuffix->setChecked(n.AutoSuffix);
        if (NameSuffix->text().toStdString() != n.Suffix) NameSuffix->setText(QString::fromStdString(n.Suffix));
        NameSuffix->setEnabled(!n.AutoSuffix);
        ShowValue(NameMargin, n.MarginMm);
        NameIntaglio->setChecked(n.Intaglio);
    });
    return g;
}

QGroupBox* TStudioProperties::BuildAged() {
    auto* g = new QGroupBox(tr("Aged look"), this);
    auto* f = new QFormLayout(g);
    AgedStrength = new QSlider(Qt::Horizontal, this);
    AgedStrength->setRange(static_cast<int>(Limits::AgedStrength.Min), static_cast<int>(Limits::AgedStrength.Max));
    AgedStrength->setPageStep(10);
    AgedSeed = new QSpinBox(this);
    AgedSeed->setRange(static_cast<int>(Limits::AgedSeed.Min), static_cast<int>(Limits::AgedSeed.Max));
    AgedNewSeed = new QPushButton(tr("New seed"), this);
    auto* seedRow = new QHBoxLayout;
    seedRow->addWidget(AgedSeed, 1);
    seedRow->addWidget(AgedNewSeed);
    AddRow(f, tr("Strength"), AgedStrength);
    auto* seedLabel = new QLabel(tr("Seed"), this);
    seedLabel->setBuddy(AgedSeed);
    f->addRow(seedLabel, seedRow);
    // A drag is one step: edits merge until the handle is let go. A key
    // press on the slider is a step of its own.
    connect(AgedStrength, &QSlider::valueChanged, this, [this](int v) {
        Emit(tr("aged strength"), KeyAgedStrength, [v](TSealDesign& d) { d.Aged.Strength = v; });
        if (!AgedStrength->isSliderDown()) emit EditFinished();
    });
    connect(AgedStrength, &QSlider::sliderReleased, this, &TStudioProperties::EditFinished);
    connect(AgedSeed, &QSpinBox::valueChanged, this, [this](int v) {
        Emit(tr("aged seed"), KeyAgedSeed, [v](TSealDesign& d) { d.Aged.Seed = v; });
    });
    connect(AgedSeed, &QSpinBox::editingFinished, this, &TStudioProperties::EditFinished);
    connect(AgedNewSeed, &QPushButton::clicked, this, [this] {
        const int seed = static_cast<int>(QRandomGenerator::global()->bounded(1, static_cast<int>(Limits::AgedSeed.Max)));
        Emit(tr("aged seed"), KeyNone, [seed](TSealDesign& d) { d.Aged.Seed = seed; });
    });
    loaders_.push_back([this] {
        if (AgedStrength->value() != design_.Aged.Strength) AgedStrength->setValue(design_.Aged.Strength);
        if (AgedSeed->value() != design_.Aged.Seed) AgedSeed->setValue(design_.Aged.Seed);
        AgedSeed->setEnabled(design_.Aged.Strength > 0);
        AgedNewSeed->setEnabled(design_.Aged.Strength > 0);
    });
    return g;
}
