// The studio's property panel: the design's fields in groups, each change
// handed on as a whole new design so the window can put it on the undo stack.
#pragma once
#include <QColor>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "seal/model/DesignFields.h"
#include "seal/model/DesignLimits.h"
#include "seal/model/SealDesign.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QVBoxLayout;

// The controls an edit can come through; edits through one merge on the undo stack.
enum TEditKey : int {
    KeyNone = 0, KeyPreset, KeyShapeKind, KeyShapeWidth, KeyShapeHeight, KeyCorner,
    KeyBorderWidth, KeyInnerGap, KeyInnerWidth,
    KeyTitleText, KeyTitleFace, KeyTitleHeight, KeyTitleRatio, KeyTitleInset, KeyTitleAuto, KeyTitleStart, KeyTitleEnd,
    KeyCodeText, KeyCodeFace, KeyCodeHeight, KeyCodeRatio, KeyCodeSpan, KeyCodeInset,
    KeyLineList, KeyLineText, KeyLineFace, KeyLineHeight, KeyLineRatio, KeyLineOffset,
    KeyEmblem, KeyEmblemSize, KeyEmblemOffset, KeyInk,
    KeyNameText, KeyNameFace, KeyNameAuto, KeyNameSuffix, KeyNameMargin,
    KeyAgedStrength, KeyAgedSeed, KeyNameIntaglio,
};

// Shows a value in a spin box. Only a value that differs is set: setting
// rewrites the box's text, under the cursor of someone typing in it.
void ShowValue(QDoubleSpinBox* box, double value);

// A preset's name as the menus show it ("company": "Company seal").
QString PresetTitle(const QString& name);

class TStudioProperties : public QWidget {
    Q_OBJECT
public:
    explicit TStudioProperties(QWidget* parent = nullptr);

    // Shows the design in the controls; raises no Edited. titleArc: the
    // title's arc as the layout placed it, shown in the greyed arc fields
    // while the arc is automatic.
    void SetDesign(const TSealDesign& design, std::pair<double, double> titleArc = {0, 0});
    const TSealDesign& Design() const { return design_; }
    void SetPresets(const QStringList& names);

    // Asked for a picture file for the emblem, and for a colour; tests replace them.
    std::function<QString()> ChooseEmblemFile;
    std::function<QColor(const QColor&)> ChooseColour;
    // Whether the engine takes a design; lets the panel choose a place for a new line.
    std::function<bool(const TSealDesign&)> Accepts;

    // Controls, by group.
    QComboBox* Preset;
    QComboBox* ShapeKind;
    QDoubleSpinBox *ShapeWidth, *ShapeHeight, *Corner;
    QDoubleSpinBox *BorderWidth, *InnerGap, *InnerWidth;
    QLineEdit* TitleText;
    QComboBox* TitleFace;
    QDoubleSpinBox *TitleHeight, *TitleRatio, *TitleInset, *TitleStart, *TitleEnd;
    QCheckBox* TitleAutoArc;
    QLineEdit* CodeText;
    QComboBox* CodeFace;
    QDoubleSpinBox *CodeHeight, *CodeRatio, *CodeSpan, *CodeInset;
    QListWidget* Lines;
    QPushButton *LineAdd, *LineRemove, *LineUp, *LineDown;
    QLineEdit* LineText;
    QComboBox* LineFace;
    QDoubleSpinBox *LineHeight, *LineRatio, *LineOffset;
    QListWidget* Emblems;  // item 0: none; item i + 1: built-in emblem i
    QPushButton* EmblemFile;
    QLabel* EmblemFileName;
    QDoubleSpinBox *EmblemSize, *EmblemOffset;
    QButtonGroup* Inks;  // ids 0..3: the named inks (SealInks); 4: any colour
    QPushButton* InkOther;
    QLineEdit* NameText;
    QComboBox* NameFace;
    QCheckBox* NameAutoSuffix;
    QLineEdit* NameSuffix;
    QDoubleSpinBox* NameMargin;
    QCheckBox* NameIntaglio;
    QSlider* AgedStrength;
    QSpinBox* AgedSeed;
    QPushButton* AgedNewSeed;

signals:
    // A new design from one control; key says which (TEditKey).
    void Edited(const TSealDesign& design, const QString& what, int key);
    // The control let go: its next change is an undo step of its own.
    void EditFinished();
    void PresetChosen(const QString& name);

private:
    using Setter = std::function<void(TSealDesign&)>;
    // Hands a change on unless the controls are being filled.
    void Emit(const QString& what, int key, const Setter& change);
    // A control for a field of the design's table: its range, step, unit
    // and name of the edit are the table's; set, when given, replaces
    // setting the field alone.
    QDoubleSpinBox* Spin(const TDesignField& field, int key, std::function<void(TSealDesign&, double)> set = {});
    QLineEdit* Text(const TDesignField& field, int key, std::function<void(TSealDesign&, const std::string&)> set = {});
    QComboBox* Face(const TDesignField& field, int key, std::function<void(TSealDesign&, const std::string&)> set = {});
    void AddRow(QFormLayout* form, const QString& label, QWidget* field);
    // A row labelled with the field's label.
    void AddRow(QFormLayout* form, const TDesignField& field, QWidget* control);
    // What an edit of the field is called on the undo stack.
    static QString Undo(const TDesignField& field);

    QGroupBox* BuildShape();
    QGroupBox* BuildBorder();
    QGroupBox* BuildTitle();
    QGroupBox* BuildCode();
    QGroupBox* BuildLines();
    QGroupBox* BuildEmblem();
    QGroupBox* BuildInk();
    QGroupBox* BuildName();
    QGroupBox* BuildAged();

    void LoadLines();
    void LoadLine();
    int CurrentLine() const;
    void LoadEmblem();
    void LoadInk();

    TSealDesign design_;
    std::pair<double, double> titleArc_;  // as laid out
    bool loading_ = false;
    QStringList faces_;
    std::vector<std::function<void()>> loaders_;
};
