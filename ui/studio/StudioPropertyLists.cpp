// The property panel's list groups: the text lines and the emblem grid.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <type_traits>

#include "seal/render/EmblemSource.h"
#include "ui/studio/StudioProperties.h"

// ---------------------------------------------------------------- lines

int TStudioProperties::CurrentLine() const {
    // The list can lag behind the design, or have no row selected. A row counts only when it
    // indexes an existing line; in every other case the result is -1.
    const int row = Lines->currentRow();
    return (row >= 0 && row < static_cast<int>(design_.Lines.size())) ? row : -1;
}

// Builds the list of text lines, its Add, Remove, Up and Down buttons, and a form for editing the
// selected line. Every edit goes through Emit, so it reaches the design as a whole new design.
QGroupBox* TStudioProperties::BuildLines() {
    auto* g = new QGroupBox(tr("Lines"), this);
    auto* v = new QVBoxLayout(g);
    Lines = new QListWidget(this);
    Lines->setMaximumHeight(96);
    Lines->setAccessibleName(tr("Lines"));
    v->addWidget(Lines);
    auto* buttons = new QHBoxLayout;
    LineAdd = new QPushButton(tr("Add"), this);
    LineRemove = new QPushButton(tr("Remove"), this);
    LineUp = new QPushButton(tr("Up"), this);
    LineDown = new QPushButton(tr("Down"), this);
    for (QPushButton* b : {LineAdd, LineRemove, LineUp, LineDown}) buttons->addWidget(b);
    v->addLayout(buttons);
    auto* f = new QFormLayout;
    v->addLayout(f);

    // Each line field edits the selected line.
    const auto line = [this](const TDesignField& field) {
        // Returns a setter for one field of the selected line. When no line is selected, the
        // setter does nothing.
        return [this, &field](TSealDesign& d, auto value) {
            const int i = CurrentLine();
            if (i < 0) return;
            const TFieldRef r = field.RefIn(d, static_cast<std::size_t>(i));
            // Spin hands over a double, while Text and Face hand over a string. The type of value
            // chooses whether the number or the text of the field reference is written.
            if constexpr (std::is_same_v<decltype(value), double>) *r.Number = value;
            else *r.Text = value;
        };
    };
    const TDesignField &text = DesignField("lines[].text"), &face = DesignField("lines[].face"),
                       &height = DesignField("lines[].height"), &ratio = DesignField("lines[].widthRatio"),
                       &offset = DesignField("lines[].offset");
    LineText = Text(text, KeyLineText, line(text));
    LineFace = Face(face, KeyLineFace, line(face));
    LineHeight = Spin(height, KeyLineHeight, line(height));
    LineRatio = Spin(ratio, KeyLineRatio, line(ratio));
    LineOffset = Spin(offset, KeyLineOffset, line(offset));
    AddRow(f, text, LineText);
    AddRow(f, face, LineFace);
    AddRow(f, height, LineHeight);
    AddRow(f, ratio, LineRatio);
    AddRow(f, offset, LineOffset);

    // Filling the fields for the newly selected line changes their values. With loading_ set,
    // those changes are not handed on as edits. The earlier value is restored so that a fill
    // already in progress stays a fill.
    connect(Lines, &QListWidget::currentRowChanged, this, [this] {
        const bool was = loading_;
        loading_ = true;
        LoadLine();
        loading_ = was;
    });
    connect(LineAdd, &QPushButton::clicked, this, [this] {
        // Adding, removing and reordering use KeyNone, so each of these is an undo step of its
        // own.
        Emit(tr("add line"), KeyNone, [this](TSealDesign& d) {
            // The first place that fits, of: below the last line, above the
            // first, across the centre; each in its size and a smaller one.
            TDesignLine l;
            l.Text = "专用章";
            std::vector<double> offsets;
            if (!d.Lines.empty()) {
                const TDesignLine &first = d.Lines.front(), &last = d.Lines.back();
                l.HeightMm = last.HeightMm;
                // If the last line has offset 5 and height 4, the first place tried is an offset
                // of 10.2. After that comes the first line's offset less 1.3 of its height, and
                // then 0.
                offsets = {last.OffsetMm + last.HeightMm * 1.3, first.OffsetMm - first.HeightMm * 1.3, 0};
            } else {
                // With no lines yet, a design 40 high tries offsets 10 and then 0.
                offsets = {d.Shape.HeightMm * 0.25, 0};
            }
            const double height = l.HeightMm;
            TSealDesign tried = d;
            for (double h : {height, height * 0.7})
                for (double o : offsets) {
                    // Heights and offsets are rounded to 0.05 mm, and offsets are also clamped to
                    // the offset limits. For example, 3.3 × 0.7 = 2.31 rounds to 2.3.
                    l.HeightMm = std::round(h * 20) / 20;
                    l.OffsetMm = std::clamp(std::round(o * 20) / 20, Limits::Offset.Min, Limits::Offset.Max);
                    tried.Lines = d.Lines;
                    tried.Lines.push_back(l);
                    // When Accepts is unset, the first place tried is taken.
                    if (!Accepts || Accepts(tried)) {
                        d = tried;
                        return;
                    }
                }
            // When no place fits, the line from the last try is appended anyway: the smaller
            // height at the last offset.
            d.Lines.push_back(l);  // refused, with the engine's reason
        });
        // The new line goes at the end, so the last row is selected.
        Lines->setCurrentRow(Lines->count() - 1);
    });
    connect(LineRemove, &QPushButton::clicked, this, [this] {
        const int i = CurrentLine();
        if (i < 0) return;
        Emit(tr("remove line"), KeyNone, [i](TSealDesign& d) { d.Lines.erase(d.Lines.begin() + i); });
        // The same index stays selected, pulled back onto the last row when the line removed was
        // the last one.
        Lines->setCurrentRow(std::min(i, Lines->count() - 1));
    });
    const auto move = [this](int by) {
        const int i = CurrentLine(), j = i + by;
        // Up on the first line, Down on the last, or no selection does nothing.
        if (i < 0 || j < 0 || j >= static_cast<int>(design_.Lines.size())) return;
        Emit(tr("reorder lines"), KeyNone, [i, j](TSealDesign& d) { std::swap(d.Lines[i], d.Lines[j]); });
        Lines->setCurrentRow(j);
    };
    connect(LineUp, &QPushButton::clicked, this, [move] { move(-1); });
    connect(LineDown, &QPushButton::clicked, this, [move] { move(+1); });
    loaders_.push_back([this] { LoadLines(); });
    return g;
}

void TStudioProperties::LoadLines() {
    // Existing items are reused. Only the surplus is deleted, since takeItem leaves the item for
    // the caller to free, and only the shortfall is added.
    const int keep = Lines->currentRow();
    const int n = static_cast<int>(design_.Lines.size());
    while (Lines->count() > n) delete Lines->takeItem(Lines->count() - 1);
    while (Lines->count() < n) Lines->addItem(QString());
    for (int i = 0; i < n; ++i) {
        const QString t = QString::fromStdString(design_.Lines[i].Text);
        Lines->item(i)->setText(t.isEmpty() ? tr("(empty line)") : t);
    }
    // The old selection is kept but clamped into range. A row of 4 with 3 lines becomes row 2, and
    // no selection with 3 lines becomes row 0.
    Lines->setCurrentRow(n == 0 ? -1 : std::clamp(keep, 0, n - 1));
    // Called directly as well, because setCurrentRow does not signal when the row stays the same.
    LoadLine();
}

void TStudioProperties::LoadLine() {
    const int i = CurrentLine();
    const bool has = i >= 0;
    for (QWidget* w : std::initializer_list<QWidget*>{LineText, LineFace, LineHeight, LineRatio, LineOffset, LineRemove})
        w->setEnabled(has);
    // Add is offered only while the design holds fewer than Limits::MaxLines lines.
    LineAdd->setEnabled(design_.Lines.size() < Limits::MaxLines);
    LineUp->setEnabled(has && i > 0);
    LineDown->setEnabled(has && i + 1 < static_cast<int>(design_.Lines.size()));
    if (!has) {
        LineText->clear();
        return;
    }
    const TDesignLine& l = design_.Lines[i];
    // The text is set only when it differs, so a user typing in the field does not lose the
    // cursor.
    if (LineText->text().toStdString() != l.Text) LineText->setText(QString::fromStdString(l.Text));
    const int face = LineFace->findData(QString::fromStdString(l.Face));
    // A face that is not in the combo box is added, with its name as both text and data, so the
    // line's face is always shown.
    if (face >= 0) LineFace->setCurrentIndex(face);
    else LineFace->addItem(QString::fromStdString(l.Face), QString::fromStdString(l.Face)),
         LineFace->setCurrentIndex(LineFace->count() - 1);
    ShowValue(LineHeight, l.HeightMm);
    ShowValue(LineRatio, l.WidthRatio);
    ShowValue(LineOffset, l.OffsetMm);
}

// ---------------------------------------------------------------- emblem

QGroupBox* TStudioProperties::BuildEmblem() {
    // The default picker opens a file dialog. Tests can replace it after construction.
    ChooseEmblemFile = [this] {
        return QFileDialog::getOpenFileName(this, tr("Emblem picture"), QString(),
                                            tr("Pictures (*.svg *.png)"));
    };
    auto* g = new QGroupBox(tr("Emblem"), this);
    auto* v = new QVBoxLayout(g);
    Emblems = new QListWidget(this);
    Emblems->setViewMode(QListView::IconMode);
    Emblems->setIconSize(QSize(40, 40));
    Emblems->setGridSize(QSize(48, 48));
    Emblems->setMovement(QListView::Static);
    Emblems->setResizeMode(QListView::Adjust);
    // Tall enough for three rows of 48-pixel grid cells plus a margin.
    Emblems->setMinimumHeight(3 * 48 + 8);
    Emblems->setAccessibleName(tr("Emblem"));
    // Row 0 stands for no emblem. Built-in emblem i sits at row i + 1, and LoadEmblem relies on
    // this same mapping.
    auto* none = new QListWidgetItem(tr("None"), Emblems);
    none->setToolTip(tr("No emblem"));
    for (int i = 0; i < EmblemCount; ++i) {
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(EmblemImage(i))), QString(), Emblems);
        item->setToolTip(QString::fromStdString(EmblemName(i)));
    }
    v->addWidget(Emblems);
    auto* fileRow = new QHBoxLayout;
    EmblemFile = new QPushButton(tr("From file…"), this);
    EmblemFileName = new QLabel(this);
    fileRow->addWidget(EmblemFile);
    fileRow->addWidget(EmblemFileName, 1);
    v->addLayout(fileRow);
    auto* f = new QFormLayout;
    v->addLayout(f);
    EmblemSize = Spin(DesignField("emblem.size"), KeyEmblemSize);
    EmblemOffset = Spin(DesignField("emblem.offset"), KeyEmblemOffset);
    AddRow(f, DesignField("emblem.size"), EmblemSize);
    AddRow(f, DesignField("emblem.offset"), EmblemOffset);

    connect(Emblems, &QListWidget::currentRowChanged, this, [this](int row) {
        // A cleared selection gives row -1, which is not an edit.
        if (row < 0) return;
        Emit(tr("emblem"), KeyEmblem, [row](TSealDesign& d) {
            if (row == 0) {
                d.Emblem.Kind = TEmblemKind::None;
            } else {
                d.Emblem.Kind = TEmblemKind::Builtin;
                d.Emblem.Index = row - 1;
            }
        });
        // Each pick in the grid or from a file is followed by EditFinished, so it becomes an undo
        // step of its own and does not merge with the next pick.
        emit EditFinished();
    });
    connect(EmblemFile, &QPushButton::clicked, this, [this] {
        const QString file = ChooseEmblemFile ? ChooseEmblemFile() : QString();
        if (file.isEmpty()) return;
        Emit(tr("emblem"), KeyEmblem, [&](TSealDesign& d) {
            d.Emblem.Kind = TEmblemKind::File;
            d.Emblem.File = file.toStdString();
        });
        emit EditFinished();
    });
    loaders_.push_back([this] { LoadEmblem(); });
    return g;
}

void TStudioProperties::LoadEmblem() {
    const auto& e = design_.Emblem;
    int row = -1;
    // A file emblem has no row in the grid. It leaves row at -1 and clears the selection, and its
    // name shows in the label instead.
    if (e.Kind == TEmblemKind::None) row = 0;
    if (e.Kind == TEmblemKind::Builtin) row = e.Index + 1;
    Emblems->setCurrentRow(row);
    if (row < 0) Emblems->clearSelection();
    EmblemFileName->setText(e.Kind == TEmblemKind::File ? QFileInfo(QString::fromStdString(e.File)).fileName()
                                                        : QString());
    // The tooltip shows the full path from the design even when the label is empty.
    EmblemFileName->setToolTip(QString::fromStdString(e.File));
    ShowValue(EmblemSize, e.SizeMm);
    ShowValue(EmblemOffset, e.OffsetMm);
}
