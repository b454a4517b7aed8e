/*
 * Describes every seal design field as one row of a table and walks that table to read, write,
 * look up and check a design. Each row's Ref lambda turns a design and a line index into a
 * TFieldRef pointing at the field's member, and FieldJson, FieldNumber and SetFieldNumber read or
 * write through that pointer. A row with a TFieldCodec uses the codec's Write and Read instead,
 * for file forms such as "auto" that differ from the stored value. ValidateDesign makes two passes
 * over the rows: first every text, then range, Check and Agree checks. Fields of the text lines
 * have one row each, visited once per line of the design.
 */
#include "seal/model/DesignFields.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The isfinite test is needed because every comparison with NaN is false, so NaN would pass the
// bounds. Each bound allows 1e-9 of slack for rounding. With Step 0.05, v = 0.15 gives
// 3.0000000000000004 steps and passes, while 0.17 gives 3.4 and raises NotMultiple. The steps are
// counted from zero, not from Min. The message arguments are the value, the step, the unit, the
// minimum and the maximum, in that order.
void CheckRange(const std::string& field, double v, const TDesignRange& r) {
    if (!std::isfinite(v) || v < r.Min - 1e-9 || v > r.Max + 1e-9)
        throw EDesignError(field, RangeProblem(Num(v), r));
    if (r.Step > 0) {
        const double steps = v / r.Step;
        if (std::abs(steps - std::round(steps)) > 1e-6)
            throw EDesignError(field, TMessageKind::NotMultiple, {Num(v), Num(r.Step), r.Unit, Num(r.Min), Num(r.Max)});
    }
}

// These four set exactly one pointer of the TFieldRef. FieldJson, FieldNumber and SetFieldNumber
// pick the field's type by which pointer is set.
TFieldRef Text(std::string& s) { return {&s, nullptr, nullptr, nullptr}; }
TFieldRef Number(double& v) { return {nullptr, &v, nullptr, nullptr}; }
TFieldRef Whole(int& v) { return {nullptr, nullptr, &v, nullptr}; }
TFieldRef Bool(bool& v) { return {nullptr, nullptr, nullptr, &v}; }
// None has the exact signature of TDesignField::Ref, so a row can name it directly. It sets no
// pointer, so only a codec can read or write such a field. FieldNumber on it throws
// std::logic_error.
TFieldRef None(TSealDesign&, std::size_t) { return {}; }

// Tests the current kind's row in ShapeKinds. A rect has SizeWidthHeight | SizeCorner, so Sizes(d,
// SizeCorner) is true for it. A round seal has only SizeDiameter.
bool Sizes(const TSealDesign& d, unsigned s) { return (ShapeKindInfo(d.Shape.Kind).Sizes & s) != 0; }

// ------------------------------------------------------------ codecs

const TFieldCodec ShapeKindCodec{
    [](const TSealDesign& d) { return QJsonValue(QString::fromLatin1(ShapeKindInfo(d.Shape.Kind).Name)); },
    [](TSealDesign& d, const QJsonValue& v, const std::string& path) {
        // Only a JSON string naming a row of ShapeKinds is accepted. Any other type raises
        // ExpectedText, and an unknown name raises ShapeUnknown with the name quoted.
        if (!v.isString()) throw EDesignError(path, TMessageKind::ExpectedText, {JsonTypeName(v)});
        const std::string name = v.toString().toStdString();
        const TShapeKindInfo* k = FindShapeKind(name);
        if (!k) throw EDesignError(path, TMessageKind::ShapeUnknown, {name});
        // The size carries over; a kind without a field starts it afresh.
        d.Shape.Kind = k->Kind;
        // An oval of 40 x 30 read as "round" becomes 40 x 40, which keeps RoundHasOneDiameter from
        // failing on the stale height.
        if (!(k->Sizes & SizeWidthHeight)) d.Shape.HeightMm = d.Shape.WidthMm;
        // Clearing the corner keeps CheckCorner, which runs for every kind, from raising
        // CornersOnlyOnRect after a rect becomes round or oval.
        if (!(k->Sizes & SizeCorner)) d.Shape.CornerMm = 0;
    },
};

// A round seal's one size is its width and its height.
const TFieldCodec DiameterCodec{
    [](const TSealDesign& d) { return QJsonValue(d.Shape.WidthMm); },
    [](TSealDesign& d, const QJsonValue& v, const std::string& path) {
        // Setting both sides at once is what lets shape.diameter carry FieldNoCheck: the range is
        // then checked through shape.width and shape.height, which carry FieldCheckAlways.
        if (!v.isDouble()) throw EDesignError(path, TMessageKind::ExpectedNumber, {JsonTypeName(v)});
        d.Shape.WidthMm = d.Shape.HeightMm = v.toDouble();
    },
};

const TFieldCodec ArcCodec{
    [](const TSealDesign& d) {
        // A manual arc is written as an object built from every row whose path starts with
        // "title.arc.". Each value goes under its Key ("start", "end"), so a new such row joins
        // the object with no change here.
        if (d.Title.AutoArc) return QJsonValue(QStringLiteral("auto"));
        QJsonObject o;
        for (const TDesignField& f : DesignFields())
            if (std::string_view(f.Path).starts_with("title.arc."))
                o[QString::fromUtf8(f.Key().data(), qsizetype(f.Key().size()))] = FieldNumber(f, d);
        return QJsonValue(o);
    },
    [](TSealDesign& d, const QJsonValue& v, const std::string& path) {
        if (v.isString() && v.toString() == QLatin1String("auto")) {
            // The file keeps no arc beside "auto": neither does the design.
            const TDesignTitle fresh;
            d.Title.AutoArc = true;
            d.Title.StartDeg = fresh.StartDeg;
            d.Title.EndDeg = fresh.EndDeg;
            return;
        }
        // Anything other than the string "auto" or an object raises ExpectedArc. Another string is
        // quoted in the message; any other type is named by its JSON type.
        if (!v.isObject())
            throw EDesignError(path, TMessageKind::ExpectedArc,
                               {v.isString() ? "'" + v.toString().toStdString() + "'" : std::string(JsonTypeName(v))});
        // With requireAll set, the object must hold every field under "title.arc". A manual arc
        // read from the file therefore always has both start and end.
        d.Title.AutoArc = false;
        ReadDesignFields(v.toObject(), path, "title.arc", d, 0, true);
    },
};

const TFieldCodec SuffixCodec{
    [](const TSealDesign& d) {
        // Only the AutoSuffix flag writes "auto". An own suffix is written as it is stored, and
        // the empty string is written for an empty one.
        return QJsonValue(d.Name.AutoSuffix ? QStringLiteral("auto") : QString::fromStdString(d.Name.Suffix));
    },
    [](TSealDesign& d, const QJsonValue& v, const std::string& path) {
        // Any text other than "auto", the empty text included, is stored as an own suffix. Reading
        // "auto" clears Suffix, so the pair never holds a stale own suffix.
        std::string suffix;
        ReadJsonText(v, path, suffix);
        d.Name.AutoSuffix = suffix == "auto";
        d.Name.Suffix = d.Name.AutoSuffix ? std::string() : suffix;
    },
};

// Maps Intaglio true to "yin" and false to "yang". Only these two texts are read back; any other
// raises StyleUnknown.
const TFieldCodec StyleCodec{
    [](const TSealDesign& d) { return QJsonValue(d.Name.Intaglio ? QStringLiteral("yin") : QStringLiteral("yang")); },
    [](TSealDesign& d, const QJsonValue& v, const std::string& path) {
        std::string style;
        ReadJsonText(v, path, style);
        if (style != "yang" && style != "yin") throw EDesignError(path, TMessageKind::StyleUnknown, {style});
        d.Name.Intaglio = style == "yin";
    },
};

// ------------------------------------------------------------ agreement

void RoundHasOneDiameter(const TSealDesign& d) {
    // The sides are compared exactly, with no tolerance. This holds because DiameterCodec and
    // ShapeKindCodec always copy the same value into both sides.
    if (d.Shape.Kind == TSealShape::Round && d.Shape.WidthMm != d.Shape.HeightMm)
        throw EDesignError("shape.height", TMessageKind::RoundTwoDiameters, {Num(d.Shape.WidthMm), Num(d.Shape.HeightMm)});
}

void CheckCorner(const TSealDesign& d, const std::string& path) {
    const TDesignShape& s = d.Shape;
    if (ShapeKindInfo(s.Kind).Sizes & SizeCorner) {
        TDesignRange corner = Limits::Corner;
        // The limit is half the shorter side, rounded down to a multiple of the step. For 25 x
        // 17.3 with a step of 0.25: 8.65 / 0.25 = 34.6, floored to 34, gives 8.5. The 1e-9 keeps
        // an exact multiple such as 34 from flooring to 33 when the division lands just under it.
        corner.Max = std::floor(std::min(s.WidthMm, s.HeightMm) / 2 / corner.Step + 1e-9) * corner.Step;
        CheckRange(path, s.CornerMm, corner);
    } else if (s.CornerMm != 0) {
        throw EDesignError(path, TMessageKind::CornersOnlyOnRect);
    }
}

void RingsLeaveRoom(const TSealDesign& d) {
    // inner is the depth from the edge to the inner side of the inner ring. The rings appear on
    // both sides, so twice that depth must stay below the shorter side. For 0.8 + 0.5 + 0.3 = 1.6
    // mm, a side of 3.2 or less raises. The error is reported under border.width although the
    // check sits on border.innerWidth.
    const double inner = d.Border.WidthMm + d.Border.InnerGapMm + d.Border.InnerWidthMm;
    const double side = std::min(d.Shape.WidthMm, d.Shape.HeightMm);
    if (2 * inner >= side) throw EDesignError("border.width", TMessageKind::RingsLeaveNoRoom, {Num(inner), Num(side)});
}

void ArcInOrder(const TSealDesign& d) {
    // An arc whose end equals its start passes. With an automatic arc, title.arc.end does not
    // apply, so TRanges never reaches this check.
    if (d.Title.EndDeg < d.Title.StartDeg)
        throw EDesignError("title.arc.end", TMessageKind::ArcEndBeforeStart,
                           {Num(d.Title.EndDeg), Num(d.Title.StartDeg), Num(d.Title.StartDeg)});
}

void CheckEmblemIndex(const TSealDesign& d, const std::string& path) {
    // Valid indices run from 0 to LastEmblem inclusive.
    if (d.Emblem.Index < 0 || d.Emblem.Index > Limits::LastEmblem)
        throw EDesignError(path, TMessageKind::IndexOutOfRange,
                           {std::to_string(d.Emblem.Index), std::to_string(Limits::LastEmblem)});
}

void EmblemFileGiven(const TSealDesign& d) {
    // The emblem.file row runs this only while the emblem kind is File, so a built-in emblem with
    // no file passes.
    if (d.Emblem.File.empty()) throw EDesignError("emblem.file", TMessageKind::EmblemFileEmpty);
}

// The colour DesignInkColor returns is discarded; this check rests only on what that call raises.
void InkKnown(const TSealDesign& d) { DesignInkColor(d.Ink); }

void NameNeedsRect(const TSealDesign& d) {
    // An empty name passes on every shape.
    if (!d.Name.Text.empty() && d.Shape.Kind != TSealShape::Rect)
        throw EDesignError("name.text", TMessageKind::NameNeedsRect);
}

// Setting a part of the emblem when there is none starts a built-in one.
void SomeEmblem(TSealDesign& d) {
    // The comma operator resets every emblem part to its default before setting the kind. An
    // emblem that already has a kind keeps all its parts.
    if (d.Emblem.Kind == TEmblemKind::None) d.Emblem = TDesignEmblem(), d.Emblem.Kind = TEmblemKind::Builtin;
}

// ------------------------------------------------------------ the table

using D = TSealDesign;
using L = std::size_t;

// Row order is the file's order and the order of checks in ValidateDesign. Rows under "lines[]."
// must stay next to each other, or ValidateDesign's walk would split them into two runs and call
// BeforeLines twice. Designated initializers must follow the member order of TDesignField. A row
// without a Label gets no studio row.
const TDesignField Fields[] = {
    {.Path = "convention",
     .Type = TFieldType::Text,
     .MaxChars = Limits::MaxConventionChars,
     .Ref = [](D& d, L) { return Text(d.Convention); },
     .Flags = FieldOmitDefault},

    {.Path = "shape.kind",
     .Type = TFieldType::Choice,
     .Ref = None,
     .Codec = &ShapeKindCodec,
     .Option = "shape",
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Shape"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "shape"),
     .Choices = ShapeKindChoices},
    {.Path = "shape.diameter",
     .Type = TFieldType::Number,
     .Range = Limits::ShapeSide,
     .Ref = [](D& d, L) { return Number(d.Shape.WidthMm); },
     .Applies = [](const D& d) { return Sizes(d, SizeDiameter); },
     .Codec = &DiameterCodec,
     .Flags = FieldNoCheck,
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Diameter"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "width"),
     .StudioStep = 0.5},
    {.Path = "shape.width",
     .Type = TFieldType::Number,
     .Range = Limits::ShapeSide,
     .Ref = [](D& d, L) { return Number(d.Shape.WidthMm); },
     .Applies = [](const D& d) { return Sizes(d, SizeWidthHeight); },
     .Flags = FieldCheckAlways,
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Width"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "width"),
     .StudioStep = 0.5},
    {.Path = "shape.height",
     .Type = TFieldType::Number,
     .Range = Limits::ShapeSide,
     .Ref = [](D& d, L) { return Number(d.Shape.HeightMm); },
     .Applies = [](const D& d) { return Sizes(d, SizeWidthHeight); },
     .Flags = FieldCheckAlways,
     .Agree = RoundHasOneDiameter,
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Height"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "height"),
     .StudioStep = 0.5},
    {.Path = "shape.cornerRadius",
     .Type = TFieldType::Number,
     .Range = Limits::Corner,
     .Ref = [](D& d, L) { return Number(d.Shape.CornerMm); },
     .Applies = [](const D& d) { return Sizes(d, SizeCorner); },
     .Flags = FieldCheckAlways,
     .Check = CheckCorner,
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Corner radius"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "corner radius"),
     .StudioStep = 0.25},

    {.Path = "border.width",
     .Type = TFieldType::Number,
     .Range = Limits::BorderWidth,
     .Ref = [](D& d, L) { return Number(d.Border.WidthMm); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Ring width"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "border width"),
     .StudioStep = 0.05},
    {.Path = "border.innerGap",
     .Type = TFieldType::Number,
     .Range = Limits::InnerGap,
     .Ref = [](D& d, L) { return Number(d.Border.InnerGapMm); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Inner ring gap"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "inner ring gap"),
     .StudioStep = 0.1},
    {.Path = "border.innerWidth",
     .Type = TFieldType::Number,
     .Range = Limits::InnerWidth,
     .Ref = [](D& d, L) { return Number(d.Border.InnerWidthMm); },
     .Agree = RingsLeaveRoom,
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Inner ring width"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "inner ring width"),
     .StudioStep = 0.05},

    {.Path = "title.text",
     .Type = TFieldType::Text,
     .MaxChars = Limits::MaxTitleChars,
     .Ref = [](D& d, L) { return Text(d.Title.Text); },
     .Option = "title",
     .OptionValue = "TEXT",
     .Help = "title along the upper arc",
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Text"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "title")},
    {.Path = "title.face",
     .Type = TFieldType::Text,
     .MaxChars = Limits::MaxFaceChars,
     .Ref = [](D& d, L) { return Text(d.Title.Face); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Face"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "title face")},
    {.Path = "title.height",
     .Type = TFieldType::Number,
     .Range = Limits::TextHeight,
     .Ref = [](D& d, L) { return Number(d.Title.HeightMm); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Height"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "title height"),
     .StudioStep = 0.1},
    {.Path = "title.widthRatio",
     .Type = TFieldType::Number,
     .Range = Limits::WidthRatio,
     .Ref = [](D& d, L) { return Number(d.Title.WidthRatio); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Width ratio"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "title width ratio"),
     .StudioStep = 0.05},
    {.Path = "title.inset",
     .Type = TFieldType::Number,
     .Range = Limits::Inset,
     .Ref = [](D& d, L) { return Number(d.Title.InsetMm); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "From ring"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "title distance from the ring"),
     .StudioStep = 0.1},
    {.Path = "title.tilt",
     .Type = TFieldType::Number,
     .Range = Limits::Tilt,
     .Ref = [](D& d, L) { return Number(d.Title.TiltDeg); }},
    {.Path = "title.arc",
     .Type = TFieldType::Choice,
     .Ref = [](D& d, L) { return Bool(d.Title.AutoArc); },
     .Codec = &ArcCodec,
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Arc"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "title arc")},
    {.Path = "title.arc.start",
     .Type = TFieldType::Number,
     .Range = Limits::ArcAngle,
     .Ref = [](D& d, L) { return Number(d.Title.StartDeg); },
     .Applies = [](const D& d) { return !d.Title.AutoArc; },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Arc start"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "title arc start"),
     .StudioStep = 1},
    {.Path = "title.arc.end",
     .Type = TFieldType::Number,
     .Range = Limits::ArcAngle,
     .Ref = [](D& d, L) { return Number(d.Title.EndDeg); },
     .Applies = [](const D& d) { return !d.Title.AutoArc; },
     .Agree = ArcInOrder,
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Arc end"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "title arc end"),
     .StudioStep = 1},

    {.Path = "code.text",
     .Type = TFieldType::Text,
     .MaxChars = Limits::MaxCodeChars,
     .Ref = [](D& d, L) { return Text(d.Code.Text); },
     .Option = "code",
     .OptionValue = "TEXT",
     .Help = "code along the lower arc (the 13-digit seal code)",
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Text"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "code")},
    {.Path = "code.face",
     .Type = TFieldType::Text,
     .MaxChars = Limits::MaxFaceChars,
     .Ref = [](D& d, L) { return Text(d.Code.Face); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Face"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "code face")},
    {.Path = "code.height",
     .Type = TFieldType::Number,
     .Range = Limits::CodeHeight,
     .Ref = [](D& d, L) { return Number(d.Code.HeightMm); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Height"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "code height"),
     .StudioStep = 0.1},
    {.Path = "code.widthRatio",
     .Type = TFieldType::Number,
     .Range = Limits::WidthRatio,
     .Ref = [](D& d, L) { return Number(d.Code.WidthRatio); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Width ratio"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "code width ratio"),
     .StudioStep = 0.05},
    {.Path = "code.span",
     .Type = TFieldType::Number,
     .Range = Limits::CodeSpan,
     .Ref = [](D& d, L) { return Number(d.Code.SpanDeg); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Span"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "code span"),
     .StudioStep = 1},
    {.Path = "code.inset",
     .Type = TFieldType::Number,
     .Range = Limits::Inset,
     .Ref = [](D& d, L) { return Number(d.Code.InsetMm); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "From ring"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "code distance from the ring"),
     .StudioStep = 0.1},

    {.Path = "lines[].text",
     .Type = TFieldType::Text,
     .MaxChars = Limits::MaxLineChars,
     .Ref = [](D& d, L i) { return Text(d.Lines[i].Text); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Text"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "line text")},
    {.Path = "lines[].face",
     .Type = TFieldType::Text,
     .MaxChars = Limits::MaxFaceChars,
     .Ref = [](D& d, L i) { return Text(d.Lines[i].Face); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Face"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "line face")},
    {.Path = "lines[].height",
     .Type = TFieldType::Number,
     .Range = Limits::TextHeight,
     .Ref = [](D& d, L i) { return Number(d.Lines[i].HeightMm); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Height"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "line height"),
     .StudioStep = 0.1},
    {.Path = "lines[].widthRatio",
     .Type = TFieldType::Number,
     .Range = Limits::WidthRatio,
     .Ref = [](D& d, L i) { return Number(d.Lines[i].WidthRatio); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Width ratio"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "line width ratio"),
     .StudioStep = 0.05},
    {.Path = "lines[].offset",
     .Type = TFieldType::Number,
     .Range = Limits::Offset,
     .Ref = [](D& d, L i) { return Number(d.Lines[i].OffsetMm); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Below centre"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "line offset"),
     .StudioStep = 0.25},

    {.Path = "emblem.builtin",
     .Type = TFieldType::Whole,
     .Ref = [](D& d, L) { return Whole(d.Emblem.Index); },
     .Applies = [](const D& d) { return d.Emblem.Kind == TEmblemKind::Builtin; },
     .Check = CheckEmblemIndex,
     .BeforeSet = [](D& d) { SomeEmblem(d), d.Emblem.Kind = TEmblemKind::Builtin, d.Emblem.File.clear(); }},
    {.Path = "emblem.file",
     .Type = TFieldType::Text,
     .MaxChars = Limits::MaxFileNameChars,
     .Ref = [](D& d, L) { return Text(d.Emblem.File); },
     .Applies = [](const D& d) { return d.Emblem.Kind == TEmblemKind::File; },
     .Agree = EmblemFileGiven,
     .BeforeSet = [](D& d) { SomeEmblem(d), d.Emblem.Kind = TEmblemKind::File, d.Emblem.Index = 0; }},
    {.Path = "emblem.size",
     .Type = TFieldType::Number,
     .Range = Limits::EmblemSize,
     .Ref = [](D& d, L) { return Number(d.Emblem.SizeMm); },
     .BeforeSet = SomeEmblem,
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Size"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "emblem size"),
     .StudioStep = 0.5},
    {.Path = "emblem.offset",
     .Type = TFieldType::Number,
     .Range = Limits::Offset,
     .Ref = [](D& d, L) { return Number(d.Emblem.OffsetMm); },
     .BeforeSet = SomeEmblem,
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Below centre"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "emblem offset"),
     .StudioStep = 0.25},

    {.Path = "ink",
     .Type = TFieldType::Text,
     .MaxChars = Limits::MaxFaceChars,
     .Ref = [](D& d, L) { return Text(d.Ink); },
     .Agree = InkKnown,
     .Option = "ink",
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "ink"),
     .Choices = InkChoices},
    {.Path = "bold",
     .Type = TFieldType::Bool,
     .Ref = [](D& d, L) { return Bool(d.Bold); }},

    {.Path = "name.text",
     .Type = TFieldType::Text,
     .MaxChars = Limits::MaxNameChars,
     .Ref = [](D& d, L) { return Text(d.Name.Text); },
     .Agree = NameNeedsRect,
     .Option = "name",
     .OptionValue = "TEXT",
     .Help = "personal name seal (the name preset unless another is given); 之印 or 印 is added",
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Name"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "name")},
    {.Path = "name.face",
     .Type = TFieldType::Text,
     .MaxChars = Limits::MaxFaceChars,
     .Ref = [](D& d, L) { return Text(d.Name.Face); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Face"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "name face")},
    {.Path = "name.suffix",
     .Type = TFieldType::Text,
     .MaxChars = Limits::MaxSuffixChars,
     .Ref = [](D& d, L) { return Text(d.Name.Suffix); },
     .Codec = &SuffixCodec,
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Own suffix"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "name suffix")},
    {.Path = "name.margin",
     .Type = TFieldType::Number,
     .Range = Limits::Inset,
     .Ref = [](D& d, L) { return Number(d.Name.MarginMm); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Margin"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "name margin"),
     .StudioStep = 0.1},
    {.Path = "name.style",
     .Type = TFieldType::Choice,
     .Ref = [](D& d, L) { return Bool(d.Name.Intaglio); },
     .Codec = &StyleCodec,
     .Flags = FieldOmitDefault,
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Style"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "name style")},

    {.Path = "aged.strength",
     .Type = TFieldType::Whole,
     .Range = Limits::AgedStrength,
     .Ref = [](D& d, L) { return Whole(d.Aged.Strength); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Strength"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "aged strength")},
    {.Path = "aged.seed",
     .Type = TFieldType::Whole,
     .Range = Limits::AgedSeed,
     .Ref = [](D& d, L) { return Whole(d.Aged.Seed); },
     .Label = QT_TRANSLATE_NOOP("TStudioProperties", "Seed"),
     .Undo = QT_TRANSLATE_NOOP("TStudioProperties", "aged seed")},
};

}  // namespace

// "title.arc.start" gives "start", "lines[].height" gives "height", and a path without a dot such
// as "ink" is its own key.
std::string_view TDesignField::Key() const {
    const std::string_view p(Path);
    const std::size_t dot = p.rfind('.');
    return dot == std::string_view::npos ? p : p.substr(dot + 1);
}

std::string TDesignField::PathFor(std::size_t line) const {
    if (!InLines()) return Path;
    return "lines[" + std::to_string(line) + "]." + std::string(Key());
}

// The span views the static table, so it stays valid for the life of the program.
std::span<const TDesignField> DesignFields() { return Fields; }

// Matches the table path exactly, by linear search. "lines[2].height" finds nothing; pass
// "lines[].height".
const TDesignField* FindDesignField(std::string_view path) {
    for (const TDesignField& f : Fields)
        if (path == f.Path) return &f;
    return nullptr;
}

const TDesignField& DesignField(std::string_view path) {
    if (const TDesignField* f = FindDesignField(path)) return *f;
    throw std::logic_error("no design field " + std::string(path));
}

// Rows without an Option are skipped. The first row whose Option matches exactly is returned.
const TDesignField* FindDesignOption(std::string_view option) {
    for (const TDesignField& f : Fields)
        if (f.Option && option == f.Option) return &f;
    return nullptr;
}

// "title.arc.start" gives "title.arc", "lines[].height" gives "lines[]", and "ink" gives the empty
// view.
std::string_view FieldParent(const TDesignField& f) {
    const std::string_view p(f.Path);
    const std::size_t dot = p.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : p.substr(0, dot);
}

// A codec takes precedence over Ref. The const_cast is needed because Ref takes a mutable design;
// the pointer is only read here. A whole number becomes a JSON number, and a row with no codec and
// no pointer yields a null value.
QJsonValue FieldJson(const TDesignField& f, const TSealDesign& d, std::size_t line) {
    if (f.Codec) return f.Codec->Write(d);
    const TFieldRef r = f.Ref(const_cast<TSealDesign&>(d), line);
    if (r.Text) return QString::fromStdString(*r.Text);
    if (r.Number) return *r.Number;
    if (r.Whole) return *r.Whole;
    if (r.Bool) return *r.Bool;
    return QJsonValue();
}

// A Whole field is widened to double. Text, Bool and codec-only fields throw std::logic_error, so
// callers must pass a Number or Whole row.
double FieldNumber(const TDesignField& f, const TSealDesign& d, std::size_t line) {
    const TFieldRef r = f.Ref(const_cast<TSealDesign&>(d), line);
    if (r.Number) return *r.Number;
    if (r.Whole) return *r.Whole;
    throw std::logic_error(std::string(f.Path) + " is not a number");
}

// A Whole field is truncated toward zero: 2.9 stores 2 and -1.5 stores -1. Neither the range nor
// BeforeSet is applied here.
void SetFieldNumber(const TDesignField& f, TSealDesign& d, double v, std::size_t line) {
    const TFieldRef r = f.Ref(d, line);
    if (r.Number) *r.Number = v;
    else if (r.Whole) *r.Whole = static_cast<int>(v);
    else throw std::logic_error(std::string(f.Path) + " is not a number");
}

// ---------------------------------------------------------------- checks

void ValidateDesign(const TSealDesign& d) {
    // Texts first: a later message may quote one. The lines are checked
    // one line after another, each line's fields in the table's order.
    const auto each = [&](auto&& visit, std::size_t lineLimit) {
        for (std::size_t k = 0; k < std::size(Fields);) {
            if (!Fields[k].InLines()) {
                visit(Fields[k], 0);
                ++k;
                continue;
            }
            std::size_t end = k;
            while (end < std::size(Fields) && Fields[end].InLines()) ++end;
            // BeforeLines runs even when the design has no lines, so the line count is checked
            // before any line's fields.
            visit.BeforeLines();
            for (std::size_t i = 0; i < d.Lines.size() && i < lineLimit; ++i)
                for (std::size_t j = k; j < end; ++j) visit(Fields[j], i);
            k = end;
        }
    };
    // Checks every applying Text field's text against its MaxChars through CheckDesignText, under
    // the field's path for that line.
    struct TTexts {
        const TSealDesign& d;
        void BeforeLines() {}
        void operator()(const TDesignField& f, std::size_t line) {
            if (f.Type != TFieldType::Text || !f.AppliesTo(d)) return;
            CheckDesignText(f.PathFor(line), *f.Ref(const_cast<TSealDesign&>(d), line).Text, f.MaxChars);
        }
    };
    // With more lines than MaxLines, the texts of the first MaxLines + 1 lines are checked here. A
    // text error among them is raised before TRanges reports TooManyLines.
    each(TTexts{d}, Limits::MaxLines + 1);
    struct TRanges {
        const TSealDesign& d;
        void BeforeLines() {
            if (d.Lines.size() > Limits::MaxLines)
                throw EDesignError("lines", TMessageKind::TooManyLines,
                                   {std::to_string(d.Lines.size()), std::to_string(Limits::MaxLines)});
        }
        void operator()(const TDesignField& f, std::size_t line) {
            // A field that does not apply is skipped unless it is FieldCheckAlways; FieldNoCheck
            // skips it always. For a round seal, shape.width is still range-checked while
            // shape.diameter is skipped.
            if ((!f.AppliesTo(d) && !(f.Flags & FieldCheckAlways)) || (f.Flags & FieldNoCheck)) return;
            // Check replaces the range check entirely. Text, Bool and Choice fields without a
            // Check get only their Agree.
            if (f.Check) f.Check(d, f.PathFor(line));
            else if (f.Type == TFieldType::Number || f.Type == TFieldType::Whole)
                CheckRange(f.PathFor(line), FieldNumber(f, d, line), f.Range);
            // Agree runs after the field's own check, so it only sees values already inside their
            // range.
            if (f.Agree) f.Agree(d);
        }
    };
    // Every line is visited here; BeforeLines has already raised if there are more than MaxLines.
    each(TRanges{d}, d.Lines.size());
}

// ---------------------------------------------------------------- inks, shapes

std::string InkChoices() {
    // Every ink name is followed by '|', and the hex form comes last:
    // "red|green|blue|purple|#RRGGBB".
    std::string s;
    for (const TSealInk& ink : SealInks) s += std::string(ink.Name) + "|";
    return s + "#RRGGBB";
}

// A kind without a row in ShapeKinds is a programming error, so this throws std::logic_error
// rather than returning null.
const TShapeKindInfo& ShapeKindInfo(TSealShape kind) {
    for (const TShapeKindInfo& k : ShapeKinds)
        if (k.Kind == kind) return k;
    throw std::logic_error("shape kind without a row");
}

// The name must match exactly, case included.
const TShapeKindInfo* FindShapeKind(std::string_view name) {
    for (const TShapeKindInfo& k : ShapeKinds)
        if (name == k.Name) return &k;
    return nullptr;
}

std::string ShapeKindChoices() {
    std::string s;
    for (const TShapeKindInfo& k : ShapeKinds) {
        // The separator goes only between names, so the result has no leading or trailing '|'.
        if (!s.empty()) s += '|';
        s += k.Name;
    }
    return s;
}
