/*
 * Builds a column of grouped controls for editing a TSealDesign without changing the design
 * itself. Each control's change goes through Emit, which applies a setter to a copy and emits
 * Edited with an undo text and a key only when the copy differs. design_ changes only through
 * SetDesign, which runs every loader the Build functions registered to push its values into the
 * controls. While it does so, loading_ is set, so the control signals that loading triggers emit
 * no edits. EditFinished separately marks the end of one edit: on editingFinished, after a combo
 * or checkbox choice, and when the slider is released.
 */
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

// A 16-pixel square of the colour with a translucent dark outline along its inner edge, used for
// ink buttons.
QIcon Swatch(const QColor& c) {
    QPixmap pm(16, 16);
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawRect(0, 0, 15, 15);
    return QIcon(pm);
}

// An ink that DesignInkColor rejects with any std::exception shows as red rather than failing.
QColor InkQColor(const std::string& ink) {
    try {
        const TColor c = DesignInkColor(ink);
        return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
    } catch (const std::exception&) {
        return Qt::red;
    }
}

}  // namespace

// ChooseColour is a replaceable hook that opens the colour dialog by default. The installed font
// families are read once here, so every face list offers the same faces for the panel's lifetime.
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
        // Entry 0 is a prompt with no data. Any other choice emits its stored name, then the combo
        // goes back to the prompt, so it works like a menu and the same preset can be chosen
        // again.
        connect(Preset, &QComboBox::activated, this, [this](int i) {
            if (i > 0) emit PresetChosen(Preset->itemData(i).toString());
            Preset->setCurrentIndex(0);
        });
    }
    for (QGroupBox* g : {BuildShape(), BuildBorder(), BuildTitle(), BuildCode(), BuildLines(), BuildEmblem(),
                         BuildInk(), BuildAged(), BuildName()})
        column->addWidget(g);
    column->addStretch(1);
    // Fills every control from the current design through the loaders collected by the Build
    // functions above.
    SetDesign(design_);
}

void TStudioProperties::SetPresets(const QStringList& names) {
    Preset->clear();
    // The prompt entry has no item data. Each preset shows its translated title and keeps its
    // internal name as data.
    Preset->addItem(tr("New from preset…"));
    for (const QString& n : names) Preset->addItem(PresetTitle(n), n);
}

void TStudioProperties::AddRow(QFormLayout* form, const QString& label, QWidget* field) {
    auto* l = new QLabel(label, this);
    // The buddy is also what labelForField finds later, when the shape group renames its width
    // label.
    l->setBuddy(field);
    form->addRow(l, field);
}

// Edits made while loading are dropped. The setter runs on a copy, and an edit that changes
// nothing emits nothing. design_ itself is not updated, so until SetDesign is called, every
// following edit still starts from the old design.
void TStudioProperties::Emit(const QString& what, int key, const Setter& change) {
    if (loading_) return;
    TSealDesign d = design_;
    change(d);
    if (d == design_) return;
    emit Edited(d, what, key);
}

// The field's undo text, translated.
QString TStudioProperties::Undo(const TDesignField& field) { return tr(field.Undo); }

void TStudioProperties::AddRow(QFormLayout* form, const TDesignField& field, QWidget* control) {
    AddRow(form, tr(field.Label), control);
}

// Without a setter, the value is written through SetFieldNumber. Degree fields show one decimal
// and a degree sign, millimetre fields two decimals and " mm". The undo text is fixed when the box
// is built.
QDoubleSpinBox* TStudioProperties::Spin(const TDesignField& field, int key, std::function<void(TSealDesign&, double)> set) {
    if (!set) set = [&field](TSealDesign& d, double v) { SetFieldNumber(field, d, v); };
    const TDesignRange& range = field.Range;
    auto* s = new QDoubleSpinBox(this);
    s->setRange(range.Min, range.Max);
    s->setSingleStep(field.StudioStep);
    s->setDecimals(QString(range.Unit) == QLatin1String("degrees") ? 1 : 2);
    s->setAccelerated(true);
    if (QString(range.Unit) == QLatin1String("mm")) s->setSuffix(tr(" mm"));
    else if (QString(range.Unit) == QLatin1String("degrees")) s->setSuffix(tr("°"));
    // Every value change, typed or stepped, produces an Edited signal. editingFinished then closes
    // the edit.
    connect(s, &QDoubleSpinBox::valueChanged, this, [this, key, what = Undo(field), set](double v) {
        Emit(what, key, [&](TSealDesign& d) { set(d, v); });
    });
    connect(s, &QDoubleSpinBox::editingFinished, this, &TStudioProperties::EditFinished);
    return s;
}

// textEdited fires only for user typing, not for setText, so the loaders can refill the box
// without producing edits. By default the text goes into the field's text reference in the design.
QLineEdit* TStudioProperties::Text(const TDesignField& field, int key,
                                   std::function<void(TSealDesign&, const std::string&)> set) {
    if (!set) set = [&field](TSealDesign& d, const std::string& t) { *field.RefIn(d).Text = t; };
    auto* e = new QLineEdit(this);
    connect(e, &QLineEdit::textEdited, this, [this, key, what = Undo(field), set](const QString& t) {
        Emit(what, key, [&](TSealDesign& d) { set(d, t.toStdString()); });
    });
    connect(e, &QLineEdit::editingFinished, this, &TStudioProperties::EditFinished);
    return e;
}

// The first entry stands for the default face and stores an empty string. A choice is a whole
// edit, so EditFinished follows at once.
QComboBox* TStudioProperties::Face(const TDesignField& field, int key,
                                   std::function<void(TSealDesign&, const std::string&)> set) {
    if (!set) set = [&field](TSealDesign& d, const std::string& t) { *field.RefIn(d).Text = t; };
    auto* c = new QComboBox(this);
    c->addItem(tr(DefaultFaceEntry), QString());
    for (const QString& f : faces_) c->addItem(f, f);
    connect(c, &QComboBox::activated, this, [this, c, key, what = Undo(field), set](int i) {
        Emit(what, key, [&](TSealDesign& d) { set(d, c->itemData(i).toString().toStdString()); });
        emit EditFinished();
    });
    return c;
}

// Sets the value only when it differs, so a box holding the same value keeps its text and cursor.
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

// titleArc is the arc the title currently occupies. It is shown while the arc is automatic, and it
// is the arc kept when automatic spreading is turned off.
void TStudioProperties::SetDesign(const TSealDesign& design, std::pair<double, double> titleArc) {
    design_ = design;
    titleArc_ = titleArc;
    loading_ = true;
    for (auto& load : loaders_) load();
    loading_ = false;
}

// A name with no entry here is shown as it is. Titles are translated in the TStudioProperties
// context.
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
    for (const TShapeKindInfo& k : ShapeKinds) ShapeKind->addItem(tr(k.Label), int(k.Kind));
    // When the kind changes, the height follows the width if the new kind has no separate height.
    // An oval gets three quarters of the width rounded to 0.05 mm, so a 42 mm width gives 630/20 =
    // 31.5 mm, never below the minimum side. The corner is zeroed when the kind has none.
    connect(ShapeKind, &QComboBox::activated, this, [this](int i) {
        Emit(Undo(DesignField("shape.kind")), KeyShapeKind, [&](TSealDesign& d) {
            const auto kind = TSealShape(ShapeKind->itemData(i).toInt());
            // Choosing the current kind leaves the copy equal, so Emit emits nothing, though
            // EditFinished still follows.
            if (kind == d.Shape.Kind) return;
            d.Shape.Kind = kind;
            // Each shape starts from proportions of its own kind.
            const unsigned sizes = ShapeKindInfo(kind).Sizes;
            if (!(sizes & SizeWidthHeight)) d.Shape.HeightMm = d.Shape.WidthMm;
            if (kind == TSealShape::Oval) d.Shape.HeightMm = std::max(Limits::ShapeSide.Min, std::round(d.Shape.WidthMm * 15) / 20);
            if (!(sizes & SizeCorner)) d.Shape.CornerMm = 0;
        });
        emit EditFinished();
    });
    // A round seal keeps both sides equal, whichever box changed.
    ShapeWidth = Spin(DesignField("shape.width"), KeyShapeWidth, [](TSealDesign& d, double v) {
        d.Shape.WidthMm = v;
        if (d.Shape.Kind == TSealShape::Round) d.Shape.HeightMm = v;
    });
    ShapeHeight = Spin(DesignField("shape.height"), KeyShapeHeight, [](TSealDesign& d, double v) {
        d.Shape.HeightMm = v;
        if (d.Shape.Kind == TSealShape::Round) d.Shape.WidthMm = v;
    });
    Corner = Spin(DesignField("shape.cornerRadius"), KeyCorner);
    AddRow(f, DesignField("shape.kind"), ShapeKind);
    AddRow(f, DesignField("shape.width"), ShapeWidth);
    AddRow(f, DesignField("shape.height"), ShapeHeight);
    AddRow(f, DesignField("shape.cornerRadius"), Corner);
    // Besides the values, the loader switches the width label to the diameter's for kinds that
    // have one, and hides the height and corner rows when the kind has no such size.
    loaders_.push_back([this, f] {
        const auto& s = design_.Shape;
        ShapeKind->setCurrentIndex(ShapeKind->findData(int(s.Kind)));
        ShowValue(ShapeWidth, s.WidthMm);
        ShowValue(ShapeHeight, s.HeightMm);
        ShowValue(Corner, s.CornerMm);
        // A round seal has one size: its diameter.
        const unsigned sizes = ShapeKindInfo(s.Kind).Sizes;
        const TDesignField& width = DesignField(sizes & SizeDiameter ? "shape.diameter" : "shape.width");
        if (auto* l = qobject_cast<QLabel*>(f->labelForField(ShapeWidth))) l->setText(tr(width.Label));
        f->setRowVisible(ShapeHeight, (sizes & SizeWidthHeight) != 0);
        f->setRowVisible(Corner, (sizes & SizeCorner) != 0);
    });
    return g;
}

QGroupBox* TStudioProperties::BuildBorder() {
    auto* g = new QGroupBox(tr("Border"), this);
    auto* f = new QFormLayout(g);
    BorderWidth = Spin(DesignField("border.width"), KeyBorderWidth);
    InnerGap = Spin(DesignField("border.innerGap"), KeyInnerGap);
    InnerWidth = Spin(DesignField("border.innerWidth"), KeyInnerWidth);
    // The spin box shows "none" instead of its minimum value.
    InnerWidth->setSpecialValueText(tr("none"));
    AddRow(f, DesignField("border.width"), BorderWidth);
    AddRow(f, DesignField("border.innerGap"), InnerGap);
    AddRow(f, DesignField("border.innerWidth"), InnerWidth);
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
    TitleText = Text(DesignField("title.text"), KeyTitleText);
    TitleFace = Face(DesignField("title.face"), KeyTitleFace);
    TitleHeight = Spin(DesignField("title.height"), KeyTitleHeight);
    TitleRatio = Spin(DesignField("title.widthRatio"), KeyTitleRatio);
    TitleInset = Spin(DesignField("title.inset"), KeyTitleInset);
    TitleAutoArc = new QCheckBox(tr("Spread automatically"), this);
    // clicked comes only from the user, not from setChecked in the loader. Turning spreading off
    // with a valid arc (start before end) stores that arc rounded to 0.1°, so 12.34° becomes
    // 12.3°.
    connect(TitleAutoArc, &QCheckBox::clicked, this, [this](bool on) {
        // Leaving the automatic arc keeps the arc it had, to be edited from there.
        Emit(Undo(DesignField("title.arc")), KeyTitleAuto, [&](TSealDesign& d) {
            d.Title.AutoArc = on;
            if (!on && titleArc_.first < titleArc_.second) {
                d.Title.StartDeg = std::round(titleArc_.first * 10) / 10;
                d.Title.EndDeg = std::round(titleArc_.second * 10) / 10;
            }
        });
        emit EditFinished();
    });
    TitleStart = Spin(DesignField("title.arc.start"), KeyTitleStart);
    TitleEnd = Spin(DesignField("title.arc.end"), KeyTitleEnd);
    AddRow(f, DesignField("title.text"), TitleText);
    AddRow(f, DesignField("title.face"), TitleFace);
    AddRow(f, DesignField("title.height"), TitleHeight);
    AddRow(f, DesignField("title.widthRatio"), TitleRatio);
    AddRow(f, DesignField("title.inset"), TitleInset);
    AddRow(f, DesignField("title.arc"), TitleAutoArc);
    AddRow(f, DesignField("title.arc.start"), TitleStart);
    AddRow(f, DesignField("title.arc.end"), TitleEnd);
    loaders_.push_back([this] {
        const auto& t = design_.Title;
        if (TitleText->text().toStdString() != t.Text) TitleText->setText(QString::fromStdString(t.Text));
        ShowFace(TitleFace, t.Face);
        ShowValue(TitleHeight, t.HeightMm);
        ShowValue(TitleRatio, t.WidthRatio);
        ShowValue(TitleInset, t.InsetMm);
        TitleAutoArc->setChecked(t.AutoArc);
        // While spreading is automatic and the arc is known, the start and end boxes show the
        // placed arc, not the stored degrees, and are disabled.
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
    CodeText = Text(DesignField("code.text"), KeyCodeText);
    CodeText->setPlaceholderText(tr("none"));
    CodeFace = Face(DesignField("code.face"), KeyCodeFace);
    CodeHeight = Spin(DesignField("code.height"), KeyCodeHeight);
    CodeRatio = Spin(DesignField("code.widthRatio"), KeyCodeRatio);
    CodeSpan = Spin(DesignField("code.span"), KeyCodeSpan);
    CodeInset = Spin(DesignField("code.inset"), KeyCodeInset);
    // The rows are added in the order listed, one per field path.
    for (const auto& [path, control] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"code.text", CodeText}, {"code.face", CodeFace}, {"code.height", CodeHeight},
             {"code.widthRatio", CodeRatio}, {"code.span", CodeSpan}, {"code.inset", CodeInset}})
        AddRow(f, DesignField(path), control);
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
    // Ids 0 to 3 are the preset inks, and id 4 is the Other button for any colour.
    static_assert(SealInks.size() == 4, "the colour buttons' ids say 4 is any colour");
    for (int i = 0; i < 4; ++i) {
        const TColor c = SealInks[i].Color;
        auto* b = new QRadioButton(tr(SealInks[i].Label), this);
        b->setIcon(Swatch(QColor(GetRValue(c), GetGValue(c), GetBValue(c))));
        Inks->addButton(b, i);
        row->addWidget(b);
    }
    InkOther = new QPushButton(tr("Other…"), this);
    InkOther->setCheckable(true);
    Inks->addButton(InkOther, 4);
    row->addWidget(InkOther);
    row->addStretch(1);
    // Other opens the chooser at the current ink. Cancelling returns an invalid colour and makes
    // no edit. A chosen colour is stored as an upper-case #RRGGBB name.
    connect(Inks, &QButtonGroup::idClicked, this, [this](int id) {
        if (id < 4) {
            Emit(Undo(DesignField("ink")), KeyInk, [&](TSealDesign& d) { d.Ink = SealInks[id].Name; });
        } else {
            const QColor c = ChooseColour(InkQColor(design_.Ink));
            if (c.isValid())
                Emit(Undo(DesignField("ink")), KeyInk, [&](TSealDesign& d) { d.Ink = c.name(QColor::HexRgb).toUpper().toStdString(); });
        }
        emit EditFinished();
        // Clicking already checked the clicked button. LoadInk puts the check back on the button
        // that matches design_, which stays the old design until SetDesign runs.
        LoadInk();
    });
    loaders_.push_back([this] { LoadInk(); });
    return g;
}

// Saves and restores loading_, because LoadInk runs both inside the loaders and from the click
// handler. If two preset names matched, the last would win.
void TStudioProperties::LoadInk() {
    const bool was = loading_;
    loading_ = true;
    int id = 4;
    for (int i = 0; i < 4; ++i)
        if (design_.Ink == SealInks[i].Name) id = i;
    Inks->button(id)->setChecked(true);
    // Only a custom ink puts its swatch and name on the Other button. A preset ink clears both.
    InkOther->setIcon(id == 4 ? Swatch(InkQColor(design_.Ink)) : QIcon());
    InkOther->setToolTip(id == 4 ? QString::fromStdString(design_.Ink) : QString());
    loading_ = was;
}

QGroupBox* TStudioProperties::BuildName() {
    auto* g = new QGroupBox(tr("Name seal"), this);
    auto* f = new QFormLayout(g);
    NameText = Text(DesignField("name.text"), KeyNameText);
    NameText->setPlaceholderText(tr("none"));
    NameFace = Face(DesignField("name.face"), KeyNameFace);
    NameAutoSuffix = new QCheckBox(tr("Add 之印 or 印"), this);
    connect(NameAutoSuffix, &QCheckBox::clicked, this, [this](bool on) {
        // Toggling the automatic suffix is a whole edit, so EditFinished follows at once.
        Emit(Undo(DesignField("name.suffix")), KeyNameAuto, [&](TSealDesign& d) { d.Name.AutoSuffix = on; });
        emit EditFinished();
    });
    NameSuffix = Text(DesignField("name.suffix"), KeyNameSuffix);
    NameMargin = Spin(DesignField("name.margin"), KeyNameMargin);
    NameIntaglio = new QCheckBox(tr("Cut out: white characters on ink (阴文)"), this);
    connect(NameIntaglio, &QCheckBox::clicked, this, [this](bool on) {
        Emit(Undo(DesignField("name.style")), KeyNameIntaglio, [&](TSealDesign& d) { d.Name.Intaglio = on; });
        emit EditFinished();
    });
    AddRow(f, DesignField("name.text"), NameText);
    AddRow(f, DesignField("name.face"), NameFace);
    AddRow(f, tr("Suffix"), NameAutoSuffix);
    AddRow(f, DesignField("name.suffix"), NameSuffix);
    AddRow(f, DesignField("name.margin"), NameMargin);
    AddRow(f, DesignField("name.style"), NameIntaglio);
    loaders_.push_back([this] {
        const auto& n = design_.Name;
        if (NameText->text().toStdString() != n.Text) NameText->setText(QString::fromStdString(n.Text));
        ShowFace(NameFace, n.Face);
        NameAutoSuffix->setChecked(n.AutoSuffix);
        if (NameSuffix->text().toStdString() != n.Suffix) NameSuffix->setText(QString::fromStdString(n.Suffix));
        // The suffix box can be edited only while the automatic suffix is off.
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
    const TDesignField &strength = DesignField("aged.strength"), &seed = DesignField("aged.seed");
    // The slider's whole-number range comes from the field's range.
    AgedStrength->setRange(static_cast<int>(strength.Range.Min), static_cast<int>(strength.Range.Max));
    AgedStrength->setPageStep(10);
    AgedSeed = new QSpinBox(this);
    AgedSeed->setRange(static_cast<int>(seed.Range.Min), static_cast<int>(seed.Range.Max));
    AgedNewSeed = new QPushButton(tr("New seed"), this);
    auto* seedRow = new QHBoxLayout;
    seedRow->addWidget(AgedSeed, 1);
    seedRow->addWidget(AgedNewSeed);
    AddRow(f, strength, AgedStrength);
    auto* seedLabel = new QLabel(tr(seed.Label), this);
    seedLabel->setBuddy(AgedSeed);
    f->addRow(seedLabel, seedRow);
    // A drag is one step: edits merge until the handle is let go. A key
    // press on the slider is a step of its own.
    connect(AgedStrength, &QSlider::valueChanged, this, [this](int v) {
        Emit(Undo(DesignField("aged.strength")), KeyAgedStrength, [v](TSealDesign& d) { d.Aged.Strength = v; });
        // While the handle is held, each move emits Edited but not EditFinished. The release
        // signal closes the edit. Keys and page steps close it at once.
        if (!AgedStrength->isSliderDown()) emit EditFinished();
    });
    connect(AgedStrength, &QSlider::sliderReleased, this, &TStudioProperties::EditFinished);
    connect(AgedSeed, &QSpinBox::valueChanged, this, [this](int v) {
        Emit(Undo(DesignField("aged.seed")), KeyAgedSeed, [v](TSealDesign& d) { d.Aged.Seed = v; });
    });
    connect(AgedSeed, &QSpinBox::editingFinished, this, &TStudioProperties::EditFinished);
    connect(AgedNewSeed, &QPushButton::clicked, this, [this] {
        // bounded excludes its upper limit, so new seeds run from 1 to one below the field's
        // maximum. The edit passes KeyNone rather than the seed's key.
        const int seed = static_cast<int>(QRandomGenerator::global()->bounded(1, static_cast<int>(DesignField("aged.seed").Range.Max)));
        Emit(Undo(DesignField("aged.seed")), KeyNone, [seed](TSealDesign& d) { d.Aged.Seed = seed; });
    });
    loaders_.push_back([this] {
        if (AgedStrength->value() != design_.Aged.Strength) AgedStrength->setValue(design_.Aged.Strength);
        if (AgedSeed->value() != design_.Aged.Seed) AgedSeed->setValue(design_.Aged.Seed);
        // The seed controls are enabled only while the aged strength is above zero.
        AgedSeed->setEnabled(design_.Aged.Strength > 0);
        AgedNewSeed->setEnabled(design_.Aged.Strength > 0);
    });
    return g;
}
