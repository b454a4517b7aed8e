// Every field of a seal design, one row each: its path in the design file,
// type, range, default, command-line short name and help, and the studio's
// label. The file reader and writer, SetDesignField, ValidateDesign's range
// checks, the command line's help and the studio's rows all read it.
// Also the ink and shape-kind tables.
#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "seal/model/DesignLimits.h"
#include "seal/model/SealDesign.h"

enum class TFieldType { Text, Number, Whole, Bool, Choice };

// Where a field's value lives in one design; one pointer is set, of the
// field's type. Choice fields have none: their codec reads and writes them.
struct TFieldRef {
    std::string* Text = nullptr;
    double* Number = nullptr;
    int* Whole = nullptr;
    bool* Bool = nullptr;
};

struct TDesignField;

// A field whose file form is not its value (title.arc "auto" or
// {start, end}, name.suffix "auto", shape.kind, name.style).
struct TFieldCodec {
    QJsonValue (*Write)(const TSealDesign& d);
    // Raises EDesignError naming path when the value is not one of the field's forms.
    void (*Read)(TSealDesign& d, const QJsonValue& value, const std::string& path);
};

enum TFieldFlags : unsigned {
    FieldOmitDefault = 1,  // written only when it differs from the default
    FieldNoCheck = 2,      // another name for fields checked under their own (shape.diameter)
    FieldCheckAlways = 4,  // range-checked even where it is not in the file (a round seal's width)
};

struct TDesignField {
    // "title.height"; a field of each text line is "lines[].height", one in
    // an object inside a field "title.arc.start".
    const char* Path;
    TFieldType Type;
    TDesignRange Range = {0, 0, 0, ""};  // Number and Whole: allowed values; Step 0: any
    std::size_t MaxChars = 0;            // Text: characters at most
    TFieldRef (*Ref)(TSealDesign& d, std::size_t line);
    // nullptr: always. A field that does not apply is neither read, written
    // nor checked (a round seal has no width, an automatic arc no start).
    bool (*Applies)(const TSealDesign& d) = nullptr;
    const TFieldCodec* Codec = nullptr;
    unsigned Flags = 0;
    // Other fields this one must agree with; run after its range check.
    void (*Agree)(const TSealDesign& d) = nullptr;
    // Replaces the range check (a corner radius at most half the shorter side).
    void (*Check)(const TSealDesign& d, const std::string& path) = nullptr;
    // Run before a value is set by path (choosing a built-in emblem makes
    // the emblem a built-in one).
    void (*BeforeSet)(TSealDesign& d) = nullptr;
    // The command line's short name, its value's form and help; nullptr: none.
    const char* Option = nullptr;
    const char* OptionValue = nullptr;
    const char* Help = nullptr;
    // The studio's row label and its name of an edit, as source texts of
    // the TStudioProperties translation context; nullptr: no row.
    const char* Label = nullptr;
    const char* Undo = nullptr;
    double StudioStep = 0;    // a spin box's step
    // The value's form in the command line's help when it is a choice ("round|oval|rect").
    std::string (*Choices)() = nullptr;

    bool InLines() const { return std::string_view(Path).starts_with("lines[]."); }
    // The last part of the path: the field's key in its object.
    std::string_view Key() const;
    // The path of one line's field: "lines[2].height".
    std::string PathFor(std::size_t line) const;
    TFieldRef RefIn(TSealDesign& d, std::size_t line = 0) const { return Ref(d, line); }
    bool AppliesTo(const TSealDesign& d) const { return !Applies || Applies(d); }
};

// Every field, in the file's order.
std::span<const TDesignField> DesignFields();
// The field of a path ("title.height", "lines[].height"); nullptr when none.
const TDesignField* FindDesignField(std::string_view path);
// The field of a path; a missing one is a programming error (throws std::logic_error).
const TDesignField& DesignField(std::string_view path);
// The field of a command-line short name ("title"); nullptr when none.
const TDesignField* FindDesignOption(std::string_view option);

// The path of the object holding a field: "title" for "title.height",
// "lines[]" for "lines[].height", "" at the top.
std::string_view FieldParent(const TDesignField& f);
// The field's value in its file form (its codec's, or the plain value).
QJsonValue FieldJson(const TDesignField& f, const TSealDesign& d, std::size_t line = 0);

// For the codecs and the reader: a JSON value's type as messages name it
// ("a number"), and the fields under parent read from an object (every
// one required when requireAll); raise EDesignError naming the field.
const char* JsonTypeName(const QJsonValue& v);
void ReadJsonText(const QJsonValue& v, const std::string& path, std::string& out);
void ReadDesignFields(const QJsonObject& o, const std::string& path, std::string_view parent, TSealDesign& d,
                      std::size_t line, bool requireAll = false);

// The value of a number field in a design (a line's for a lines field).
double FieldNumber(const TDesignField& f, const TSealDesign& d, std::size_t line = 0);
void SetFieldNumber(const TDesignField& f, TSealDesign& d, double v, std::size_t line = 0);

// ---------------------------------------------------------------- inks

struct TSealInk {
    const char* Name;   // the design's "ink" and the command line's
    TColor Color;
    const char* Label;  // the studio's, in the TStudioProperties context
};
// The named inks, in the order the windows show them.
inline constexpr std::array<TSealInk, 4> SealInks{{
    {"red", RGBColor(255, 0, 0), QT_TRANSLATE_NOOP("TStudioProperties", "Red")},
    {"green", RGBColor(0, 128, 0), QT_TRANSLATE_NOOP("TStudioProperties", "Green")},
    {"blue", RGBColor(0, 0, 255), QT_TRANSLATE_NOOP("TStudioProperties", "Blue")},
    {"purple", RGBColor(128, 0, 128), QT_TRANSLATE_NOOP("TStudioProperties", "Purple")},
}};
// "red|green|blue|purple|#RRGGBB"
std::string InkChoices();

// ---------------------------------------------------------------- shape kinds

// Which size fields a shape kind has in the design file.
enum TShapeSizes : unsigned { SizeDiameter = 1, SizeWidthHeight = 2, SizeCorner = 4 };

struct TShapeKindInfo {
    TSealShape Kind;
    const char* Name;   // the file's and the command line's
    const char* Label;  // the studio's, in the TStudioProperties context
    unsigned Sizes;     // TShapeSizes
};
inline constexpr std::array<TShapeKindInfo, 3> ShapeKinds{{
    {TSealShape::Round, "round", QT_TRANSLATE_NOOP("TStudioProperties", "Round"), SizeDiameter},
    {TSealShape::Oval, "oval", QT_TRANSLATE_NOOP("TStudioProperties", "Oval"), SizeWidthHeight},
    {TSealShape::Rect, "rect", QT_TRANSLATE_NOOP("TStudioProperties", "Rectangle"), SizeWidthHeight | SizeCorner},
}};
const TShapeKindInfo& ShapeKindInfo(TSealShape kind);
// nullptr when no kind has that name.
const TShapeKindInfo* FindShapeKind(std::string_view name);
// "round|oval|rect"
std::string ShapeKindChoices();
