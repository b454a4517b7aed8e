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

void CheckRange(const std::string& field, double v, const TDesignRange& r) {
    if (!std::isfinite(v) || v < r.Min - 1e-9 || v > r.Max + 1e-9)
        throw EDesignError(field, RangeProblem(Num(v), r));
    if (r.Step > 0) {
        const double steps = v / r.Step;
        if (std::abs(steps - std::round(steps)) > 1e-6)
            throw EDesignError(field, TMessageKind::NotMultiple, {Num(v), Num(r.Step), r.Unit, Num(r.Min), Num(r.Max)});
    }
}

TFieldRef Text(std::string& s) { return {&s, nullptr, nullptr, nullptr}; }
TFieldRef Number(double& v) { return {nullptr, &v, nullptr, nullptr}; }
TFieldRef Whole(int& v) { return {nullptr, nullptr, &v, nullptr}; }
TFieldRef Bool(bool& v) { return {nullptr, nullptr, nullptr, &v}; }
TFieldRef None(TSealDesign&, std::size_t) { return {}; }

constexpr TDesignRange NoRange{0, 0, 0, ""};

bool Sizes(const TSealDesign& d, unsigned s) { return (ShapeKindInfo(d.Shape.Kind).Sizes & s) != 0; }

// ------------------------------------------------------------ codecs

const TFieldCodec ShapeKindCodec{
    [](const TSealDesign& d) { return QJsonValue(QString::fromLatin1(ShapeKindInfo(d.Shape.Kind).Name)); },
    [](TSealDesign& d, const QJsonValue& v, const std::string& path) {
        if (!v.isString()) throw EDesignError(path, TMessageKind::ExpectedText, {JsonTypeName(v)});
        const std::string name = v.toString().toStdString();
        const TShapeKindInfo* k = FindShapeKind(name);
        if (!k) throw EDesignError(path, TMessageKind::ShapeUnknown, {name});
        // The size carries over; a kind without a field starts it afresh.
        d.Shape.Kind = k->Kind;
        if (!(k->Sizes & SizeWidthHeight)) d.Shape.HeightMm = d.Shape.WidthMm;
        if (!(k->Sizes & SizeCorner)) d.Shape.CornerMm = 0;
    },
};

// A round seal's one size is its width and its height.
const TFieldCodec DiameterCodec{
    [](const TSealDesign& d) { return QJsonValue(d.Shape.WidthMm); },
    [](TSealDesign& d, const QJsonValue& v, const std::string& path) {
        if (!v.isDouble()) throw EDesignError(path, TMessageKind::ExpectedNumber, {JsonTypeName(v)});
        d.Shape.WidthMm = d.Shape.HeightMm = v.toDouble();
    },
};

const TFieldCodec ArcCodec{
    [](const TSealDesign& d) {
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
        if (!v.isObject())
            throw EDesignError(path, TMessageKind::ExpectedArc,
                               {v.isString() ? "'" + v.toString().toStdString() + "'" : std::string(JsonTypeName(v))});
        d.Title.AutoArc = false;
        ReadDesignFields(v.toObject(), path, "title.arc", d, 0, true);
    },
};

const TFieldCodec SuffixCodec{
    [](const TSealDesign& d) {
        return QJsonValue(d.Name.AutoSuffix ? QStringLiteral("auto") : QString::fromStdString(d.Name.Suffix));
    },
    [](TSealDesign& d, const QJsonValue& v, const std::string& path) {
        std::string suffix;
        ReadJsonText(v, path, suffix);
        d.Name.AutoSuffix = suffix == "auto";
        d.Name.Suffix = d.Name.AutoSuffix ? std::string() : suffix;
    },
};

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
    if (d.Shape.Kind == TSealShape::Round && d.Shape.WidthMm != d.Shape.HeightMm)
        throw EDesignError("shape.height", TMessageKind::RoundTwoDiameters, {Num(d.Shape.WidthMm), Num(d.Shape.HeightMm)});
}

void CheckCorner(const TSealDesign& d, const std::string& path) {
    const TDesignShape& s = d.Shape;
    if (ShapeKindInfo(s.Kind).Sizes & SizeCorner) {
        TDesignRange corner = Limits::Corner;
        corner.Max = std::floor(std::min(s.WidthMm, s.HeightMm) / 2 / corner.Step + 1e-9) * corner.Step;
        CheckRange(path, s.CornerMm, corner);
    } else if (s.CornerMm != 0) {
        throw EDesignError(path, TMessageKind::CornersOnlyOnRect);
    }
}

void RingsLeaveRoom(const TSealDesign& d) {
    const double inner = d.Border.WidthMm + d.Border.InnerGapMm + d.Border.InnerWidthMm;
    const double side = std::min(d.Shape.WidthMm, d.Shape.HeightMm);
    if (2 * inner >= side) throw EDesignError("border.width", TMessageKind::RingsLeaveNoRoom, {Num(inner), Num(side)});
}

void ArcInOrder(const TSealDesign& d) {
    if (d.Title.EndDeg < d.Title.StartDeg)
        throw EDesignError("title.arc.end", TMessageKind::ArcEndBeforeStart,
                           {Num(d.Title.EndDeg), Num(d.Title.StartDeg), Num(d.Title.StartDeg)});
}

void CheckEmblemIndex(const TSealDesign& d, const std::string& path) {
    if (d.Emblem.Index < 0 || d.Emblem.Index > Limits::LastEmblem)
        throw EDesignError(path, TMessageKind::IndexOutOfRange,
                           {std::to_string(d.Emblem.Index), std::to_string(Limits::LastEmblem)});
}

void EmblemFileGiven(const TSealDesign& d) {
    if (d.Emblem.File.empty()) throw EDesignError("emblem.file", TMessageKind::EmblemFileEmpty);
}

void InkKnown(const TSealDesign& d) { DesignInkColor(d.Ink); }

void NameNeedsRect(const TSealDesign& d) {
    if (!d.Name.Text.empty() && d.Shape.Kind != TSealShape::Rect)
        throw EDesignError("name.text", TMessageKind::NameNeedsRect);
}

// Setting a part of the emblem when there is none starts a built-in one.
void SomeEmblem(TSealDesign& d) {
    if (d.Emblem.Kind == TEmblemKind::None) d.Emblem = TDesignEmblem(), d.Emblem.Kind = TEmblemKind::Builtin;
}

// ------------------------------------------------------------ the table

using D = TSealDesign;
using L = std::size_t;

const TDesignField Fields[] = {
    {"convention", TFieldType::Text, NoRange, Limits::MaxConventionChars,
     [](D& d, L) { return Text(d.Convention); }, nullptr, nullptr, FieldOmitDefault},

    {"shape.kind", TFieldType::Choice, NoRange, 0, None, nullptr, &ShapeKindCodec, 0, nullptr, nullptr, nullptr,
     "shape", nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Shape"), QT_TRANSLATE_NOOP("TStudioProperties", "shape"), 0, ShapeKindChoices},
    {"shape.diameter", TFieldType::Number, Limits::ShapeSide, 0,
     [](D& d, L) { return Number(d.Shape.WidthMm); }, [](const D& d) { return Sizes(d, SizeDiameter); }, &DiameterCodec,
     FieldNoCheck, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Diameter"), QT_TRANSLATE_NOOP("TStudioProperties", "width"), 0.5},
    {"shape.width", TFieldType::Number, Limits::ShapeSide, 0,
     [](D& d, L) { return Number(d.Shape.WidthMm); }, [](const D& d) { return Sizes(d, SizeWidthHeight); }, nullptr,
     FieldCheckAlways, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Width"), QT_TRANSLATE_NOOP("TStudioProperties", "width"), 0.5},
    {"shape.height", TFieldType::Number, Limits::ShapeSide, 0,
     [](D& d, L) { return Number(d.Shape.HeightMm); }, [](const D& d) { return Sizes(d, SizeWidthHeight); }, nullptr,
     FieldCheckAlways, RoundHasOneDiameter, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Height"), QT_TRANSLATE_NOOP("TStudioProperties", "height"), 0.5},
    {"shape.cornerRadius", TFieldType::Number, Limits::Corner, 0,
     [](D& d, L) { return Number(d.Shape.CornerMm); }, [](const D& d) { return Sizes(d, SizeCorner); }, nullptr,
     FieldCheckAlways, nullptr, CheckCorner, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Corner radius"), QT_TRANSLATE_NOOP("TStudioProperties", "corner radius"), 0.25},

    {"border.width", TFieldType::Number, Limits::BorderWidth, 0, [](D& d, L) { return Number(d.Border.WidthMm); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Ring width"), QT_TRANSLATE_NOOP("TStudioProperties", "border width"), 0.05},
    {"border.innerGap", TFieldType::Number, Limits::InnerGap, 0, [](D& d, L) { return Number(d.Border.InnerGapMm); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Inner ring gap"), QT_TRANSLATE_NOOP("TStudioProperties", "inner ring gap"), 0.1},
    {"border.innerWidth", TFieldType::Number, Limits::InnerWidth, 0, [](D& d, L) { return Number(d.Border.InnerWidthMm); },
     nullptr, nullptr, 0, RingsLeaveRoom, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Inner ring width"), QT_TRANSLATE_NOOP("TStudioProperties", "inner ring width"), 0.05},

    {"title.text", TFieldType::Text, NoRange, Limits::MaxTitleChars, [](D& d, L) { return Text(d.Title.Text); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, "title", "TEXT", "title along the upper arc", QT_TRANSLATE_NOOP("TStudioProperties", "Text"), QT_TRANSLATE_NOOP("TStudioProperties", "title")},
    {"title.face", TFieldType::Text, NoRange, Limits::MaxFaceChars, [](D& d, L) { return Text(d.Title.Face); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Face"), QT_TRANSLATE_NOOP("TStudioProperties", "title face")},
    {"title.height", TFieldType::Number, Limits::TextHeight, 0, [](D& d, L) { return Number(d.Title.HeightMm); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Height"), QT_TRANSLATE_NOOP("TStudioProperties", "title height"), 0.1},
    {"title.widthRatio", TFieldType::Number, Limits::WidthRatio, 0, [](D& d, L) { return Number(d.Title.WidthRatio); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Width ratio"), QT_TRANSLATE_NOOP("TStudioProperties", "title width ratio"), 0.05},
    {"title.inset", TFieldType::Number, Limits::Inset, 0, [](D& d, L) { return Number(d.Title.InsetMm); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "From ring"), QT_TRANSLATE_NOOP("TStudioProperties", "title distance from the ring"), 0.1},
    {"title.tilt", TFieldType::Number, Limits::Tilt, 0, [](D& d, L) { return Number(d.Title.TiltDeg); }},
    {"title.arc", TFieldType::Choice, NoRange, 0, [](D& d, L) { return Bool(d.Title.AutoArc); }, nullptr, &ArcCodec,
     0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Arc"), QT_TRANSLATE_NOOP("TStudioProperties", "title arc")},
    {"title.arc.start", TFieldType::Number, Limits::ArcAngle, 0, [](D& d, L) { return Number(d.Title.StartDeg); },
     [](const D& d) { return !d.Title.AutoArc; }, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     QT_TRANSLATE_NOOP("TStudioProperties", "Arc start"), QT_TRANSLATE_NOOP("TStudioProperties", "title arc start"), 1},
    {"title.arc.end", TFieldType::Number, Limits::ArcAngle, 0, [](D& d, L) { return Number(d.Title.EndDeg); },
     [](const D& d) { return !d.Title.AutoArc; }, nullptr, 0, ArcInOrder, nullptr, nullptr, nullptr, nullptr, nullptr,
     QT_TRANSLATE_NOOP("TStudioProperties", "Arc end"), QT_TRANSLATE_NOOP("TStudioProperties", "title arc end"), 1},

    {"code.text", TFieldType::Text, NoRange, Limits::MaxCodeChars, [](D& d, L) { return Text(d.Code.Text); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, "code", "TEXT", "code along the lower arc (the 13-digit seal code)",
     QT_TRANSLATE_NOOP("TStudioProperties", "Text"), QT_TRANSLATE_NOOP("TStudioProperties", "code")},
    {"code.face", TFieldType::Text, NoRange, Limits::MaxFaceChars, [](D& d, L) { return Text(d.Code.Face); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Face"), QT_TRANSLATE_NOOP("TStudioProperties", "code face")},
    {"code.height", TFieldType::Number, Limits::CodeHeight, 0, [](D& d, L) { return Number(d.Code.HeightMm); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Height"), QT_TRANSLATE_NOOP("TStudioProperties", "code height"), 0.1},
    {"code.widthRatio", TFieldType::Number, Limits::WidthRatio, 0, [](D& d, L) { return Number(d.Code.WidthRatio); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Width ratio"), QT_TRANSLATE_NOOP("TStudioProperties", "code width ratio"), 0.05},
    {"code.span", TFieldType::Number, Limits::CodeSpan, 0, [](D& d, L) { return Number(d.Code.SpanDeg); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Span"), QT_TRANSLATE_NOOP("TStudioProperties", "code span"), 1},
    {"code.inset", TFieldType::Number, Limits::Inset, 0, [](D& d, L) { return Number(d.Code.InsetMm); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "From ring"), QT_TRANSLATE_NOOP("TStudioProperties", "code distance from the ring"), 0.1},

    {"lines[].text", TFieldType::Text, NoRange, Limits::MaxLineChars, [](D& d, L i) { return Text(d.Lines[i].Text); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Text"), QT_TRANSLATE_NOOP("TStudioProperties", "line text")},
    {"lines[].face", TFieldType::Text, NoRange, Limits::MaxFaceChars, [](D& d, L i) { return Text(d.Lines[i].Face); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Face"), QT_TRANSLATE_NOOP("TStudioProperties", "line face")},
    {"lines[].height", TFieldType::Number, Limits::TextHeight, 0, [](D& d, L i) { return Number(d.Lines[i].HeightMm); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Height"), QT_TRANSLATE_NOOP("TStudioProperties", "line height"), 0.1},
    {"lines[].widthRatio", TFieldType::Number, Limits::WidthRatio, 0, [](D& d, L i) { return Number(d.Lines[i].WidthRatio); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Width ratio"), QT_TRANSLATE_NOOP("TStudioProperties", "line width ratio"), 0.05},
    {"lines[].offset", TFieldType::Number, Limits::Offset, 0, [](D& d, L i) { return Number(d.Lines[i].OffsetMm); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Below centre"), QT_TRANSLATE_NOOP("TStudioProperties", "line offset"), 0.25},

    {"emblem.builtin", TFieldType::Whole, NoRange, 0, [](D& d, L) { return Whole(d.Emblem.Index); },
     [](const D& d) { return d.Emblem.Kind == TEmblemKind::Builtin; }, nullptr, 0, nullptr, CheckEmblemIndex,
     [](D& d) { SomeEmblem(d), d.Emblem.Kind = TEmblemKind::Builtin, d.Emblem.File.clear(); }},
    {"emblem.file", TFieldType::Text, NoRange, Limits::MaxFileNameChars, [](D& d, L) { return Text(d.Emblem.File); },
     [](const D& d) { return d.Emblem.Kind == TEmblemKind::File; }, nullptr, 0, EmblemFileGiven, nullptr,
     [](D& d) { SomeEmblem(d), d.Emblem.Kind = TEmblemKind::File, d.Emblem.Index = 0; }},
    {"emblem.size", TFieldType::Number, Limits::EmblemSize, 0, [](D& d, L) { return Number(d.Emblem.SizeMm); },
     nullptr, nullptr, 0, nullptr, nullptr, SomeEmblem, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Size"), QT_TRANSLATE_NOOP("TStudioProperties", "emblem size"), 0.5},
    {"emblem.offset", TFieldType::Number, Limits::Offset, 0, [](D& d, L) { return Number(d.Emblem.OffsetMm); },
     nullptr, nullptr, 0, nullptr, nullptr, SomeEmblem, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Below centre"), QT_TRANSLATE_NOOP("TStudioProperties", "emblem offset"), 0.25},

    {"ink", TFieldType::Text, NoRange, Limits::MaxFaceChars, [](D& d, L) { return Text(d.Ink); },
     nullptr, nullptr, 0, InkKnown, nullptr, nullptr, "ink", nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "ink"), 0, InkChoices},
    {"bold", TFieldType::Bool, NoRange, 0, [](D& d, L) { return Bool(d.Bold); }},

    {"name.text", TFieldType::Text, NoRange, Limits::MaxNameChars, [](D& d, L) { return Text(d.Name.Text); },
     nullptr, nullptr, 0, NameNeedsRect, nullptr, nullptr, "name", "TEXT",
     "personal name seal (the name preset unless another is given); 之印 or 印 is added", QT_TRANSLATE_NOOP("TStudioProperties", "Name"), QT_TRANSLATE_NOOP("TStudioProperties", "name")},
    {"name.face", TFieldType::Text, NoRange, Limits::MaxFaceChars, [](D& d, L) { return Text(d.Name.Face); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Face"), QT_TRANSLATE_NOOP("TStudioProperties", "name face")},
    {"name.suffix", TFieldType::Text, NoRange, Limits::MaxSuffixChars, [](D& d, L) { return Text(d.Name.Suffix); },
     nullptr, &SuffixCodec, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Own suffix"), QT_TRANSLATE_NOOP("TStudioProperties", "name suffix")},
    {"name.margin", TFieldType::Number, Limits::Inset, 0, [](D& d, L) { return Number(d.Name.MarginMm); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Margin"), QT_TRANSLATE_NOOP("TStudioProperties", "name margin"), 0.1},
    {"name.style", TFieldType::Choice, NoRange, 0, [](D& d, L) { return Bool(d.Name.Intaglio); }, nullptr, &StyleCodec,
     FieldOmitDefault, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Style"), QT_TRANSLATE_NOOP("TStudioProperties", "name style")},

    {"aged.strength", TFieldType::Whole, Limits::AgedStrength, 0, [](D& d, L) { return Whole(d.Aged.Strength); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Strength"), QT_TRANSLATE_NOOP("TStudioProperties", "aged strength")},
    {"aged.seed", TFieldType::Whole, Limits::AgedSeed, 0, [](D& d, L) { return Whole(d.Aged.Seed); },
     nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("TStudioProperties", "Seed"), QT_TRANSLATE_NOOP("TStudioProperties", "aged seed")},
};

}  // namespace

std::string_view TDesignField::Key() const {
    const std::string_view p(Path);
    const std::size_t dot = p.rfind('.');
    return dot == std::string_view::npos ? p : p.substr(dot + 1);
}

std::string TDesignField::PathFor(std::size_t line) const {
    if (!InLines()) return Path;
    return "lines[" + std::to_string(line) + "]." + std::string(Key());
}

std::span<const TDesignField> DesignFields() { return Fields; }

const TDesignField* FindDesignField(std::string_view path) {
    for (const TDesignField& f : Fields)
        if (path == f.Path) return &f;
    return nullptr;
}

const TDesignField& DesignField(std::string_view path) {
    if (const TDesignField* f = FindDesignField(path)) return *f;
    throw std::logic_error("no design field " + std::string(path));
}

const TDesignField* FindDesignOption(std::string_view option) {
    for (const TDesignField& f : Fields)
        if (f.Option && option == f.Option) return &f;
    return nullptr;
}

std::string_view FieldParent(const TDesignField& f) {
    const std::string_view p(f.Path);
    const std::size_t dot = p.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : p.substr(0, dot);
}

QJsonValue FieldJson(const TDesignField& f, const TSealDesign& d, std::size_t line) {
    if (f.Codec) return f.Codec->Write(d);
    const TFieldRef r = f.Ref(const_cast<TSealDesign&>(d), line);
    if (r.Text) return QString::fromStdString(*r.Text);
    if (r.Number) return *r.Number;
    if (r.Whole) return *r.Whole;
    if (r.Bool) return *r.Bool;
    return QJsonValue();
}

double FieldNumber(const TDesignField& f, const TSealDesign& d, std::size_t line) {
    const TFieldRef r = f.Ref(const_cast<TSealDesign&>(d), line);
    if (r.Number) return *r.Number;
    if (r.Whole) return *r.Whole;
    throw std::logic_error(std::string(f.Path) + " is not a number");
}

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
            visit.BeforeLines();
            for (std::size_t i = 0; i < d.Lines.size() && i < lineLimit; ++i)
                for (std::size_t j = k; j < end; ++j) visit(Fields[j], i);
            k = end;
        }
    };
    struct TTexts {
        const TSealDesign& d;
        void BeforeLines() {}
        void operator()(const TDesignField& f, std::size_t line) {
            if (f.Type != TFieldType::Text || !f.AppliesTo(d)) return;
            CheckDesignText(f.PathFor(line), *f.Ref(const_cast<TSealDesign&>(d), line).Text, f.MaxChars);
        }
    };
    each(TTexts{d}, Limits::MaxLines + 1);
    struct TRanges {
        const TSealDesign& d;
        void BeforeLines() {
            if (d.Lines.size() > Limits::MaxLines)
                throw EDesignError("lines", TMessageKind::TooManyLines,
                                   {std::to_string(d.Lines.size()), std::to_string(Limits::MaxLines)});
        }
        void operator()(const TDesignField& f, std::size_t line) {
            if ((!f.AppliesTo(d) && !(f.Flags & FieldCheckAlways)) || (f.Flags & FieldNoCheck)) return;
            if (f.Check) f.Check(d, f.PathFor(line));
            else if (f.Type == TFieldType::Number || f.Type == TFieldType::Whole)
                CheckRange(f.PathFor(line), FieldNumber(f, d, line), f.Range);
            if (f.Agree) f.Agree(d);
        }
    };
    each(TRanges{d}, d.Lines.size());
}

// ---------------------------------------------------------------- inks, shapes

std::string InkChoices() {
    std::string s;
    for (const TSealInk& ink : SealInks) s += std::string(ink.Name) + "|";
    return s + "#RRGGBB";
}

const TShapeKindInfo& ShapeKindInfo(TSealShape kind) {
    for (const TShapeKindInfo& k : ShapeKinds)
        if (k.Kind == kind) return k;
    throw std::logic_error("shape kind without a row");
}

const TShapeKindInfo* FindShapeKind(std::string_view name) {
    for (const TShapeKindInfo& k : ShapeKinds)
        if (name == k.Name) return &k;
    return nullptr;
}

std::string ShapeKindChoices() {
    std::string s;
    for (const TShapeKindInfo& k : ShapeKinds) {
        if (!s.empty()) s += '|';
        s += k.Name;
    }
    return s;
}
