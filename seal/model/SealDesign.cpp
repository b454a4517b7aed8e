#include "seal/model/SealDesign.h"

#include <cmath>
#include <cstdio>

#include "seal/model/DesignLimits.h"
#include "seal/model/DisplayChars.h"

TColor DesignInkColor(const std::string& ink) {
    if (ink == "red") return RGBColor(255, 0, 0);
    if (ink == "green") return RGBColor(0, 128, 0);
    if (ink == "blue") return RGBColor(0, 0, 255);
    if (ink == "purple") return RGBColor(128, 0, 128);
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    bool ok = ink.size() == 7 && ink[0] == '#';
    for (std::size_t i = 1; ok && i < 7; ++i) ok = hex(ink[i]) >= 0;
    if (!ok)
        throw EDesignError("ink", TMessageKind::InkUnknown, {ink});
    auto byte = [&](std::size_t i) { return hex(ink[i]) * 16 + hex(ink[i + 1]); };
    return RGBColor(byte(1), byte(3), byte(5));
}

std::string NameSealText(const TDesignName& name) {
    if (!name.AutoSuffix) return name.Text + name.Suffix;
    const std::size_t n = SplitDisplayChars(name.Text).size();
    if (n == 2) return name.Text + "之印";
    if (n == 3) return name.Text + "印";
    return name.Text;
}

EConvertError EDesignError::Rebased(const std::string& field, const EDesignError& inner) {
    if (const TMessage* said = inner.Said()) {
        TMessage m = *said;
        m.Field = field;
        return EConvertError(m);
    }
    return EConvertError(field + ": " + std::string(inner.what()).substr(inner.Field().size() + 2));
}

namespace {

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

void Check(const std::string& field, double v, const TDesignRange& r) {
    if (!std::isfinite(v) || v < r.Min - 1e-9 || v > r.Max + 1e-9)
        throw EDesignError(field, RangeProblem(Num(v), r));
    if (r.Step > 0) {
        const double steps = v / r.Step;
        if (std::abs(steps - std::round(steps)) > 1e-6)
            throw EDesignError(field, TMessageKind::NotMultiple, {Num(v), Num(r.Step), r.Unit, Num(r.Min), Num(r.Max)});
    }
}


}  // namespace

void CheckDesignText(const std::string& field, const std::string& text, std::size_t maxChars) {
    // Checked on bytes first: a text far too long is refused unread.
    if (text.size() > 4 * maxChars)
        throw EDesignError(field, TMessageKind::TextTooManyBytes, {std::to_string(text.size()), std::to_string(maxChars)});
    std::size_t bad = 0;
    const std::size_t chars = Utf8Chars(text, bad);
    if (chars == std::string::npos) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(text[bad]));
        throw EDesignError(field, TMessageKind::TextNotUtf8, {hex, std::to_string(bad)});
    }
    if (chars > maxChars)
        throw EDesignError(field, TMessageKind::TextTooManyChars, {std::to_string(chars), std::to_string(maxChars)});
}

std::pair<TMessageKind, std::vector<std::string>> RangeProblem(const std::string& value, const TDesignRange& r) {
    if (r.Step > 0) return {TMessageKind::OutOfRangeSteps, {value, Num(r.Min), Num(r.Max), r.Unit, Num(r.Step)}};
    if (*r.Unit) return {TMessageKind::OutOfRangeUnit, {value, Num(r.Min), Num(r.Max), r.Unit}};
    return {TMessageKind::OutOfRange, {value, Num(r.Min), Num(r.Max)}};
}

std::string DescribeRange(const TDesignRange& r) {
    std::string s = Num(r.Min) + " to " + Num(r.Max);
    if (*r.Unit) s += std::string(" ") + r.Unit;
    if (r.Step > 0) s += " in " + Num(r.Step) + " " + r.Unit + " steps";
    return s;
}

void ValidateDesign(const TSealDesign& d) {
    // Texts first: a later message may quote one.
    CheckDesignText("convention", d.Convention, Limits::MaxConventionChars);
    CheckDesignText("title.text", d.Title.Text, Limits::MaxTitleChars);
    CheckDesignText("title.face", d.Title.Face, Limits::MaxFaceChars);
    CheckDesignText("code.text", d.Code.Text, Limits::MaxCodeChars);
    CheckDesignText("code.face", d.Code.Face, Limits::MaxFaceChars);
    for (std::size_t i = 0; i < d.Lines.size() && i <= Limits::MaxLines; ++i) {
        const std::string p = "lines[" + std::to_string(i) + "].";
        CheckDesignText(p + "text", d.Lines[i].Text, Limits::MaxLineChars);
        CheckDesignText(p + "face", d.Lines[i].Face, Limits::MaxFaceChars);
    }
    if (d.Emblem.Kind == TEmblemKind::File) CheckDesignText("emblem.file", d.Emblem.File, Limits::MaxFileNameChars);
    CheckDesignText("ink", d.Ink, Limits::MaxFaceChars);
    CheckDesignText("name.text", d.Name.Text, Limits::MaxNameChars);
    CheckDesignText("name.face", d.Name.Face, Limits::MaxFaceChars);
    CheckDesignText("name.suffix", d.Name.Suffix, Limits::MaxSuffixChars);

    const TDesignShape& s = d.Shape;
    Check("shape.width", s.WidthMm, Limits::ShapeSide);
    Check("shape.height", s.HeightMm, Limits::ShapeSide);
    if (s.Kind == TSealShape::Round && s.WidthMm != s.HeightMm)
        throw EDesignError("shape.height", TMessageKind::RoundTwoDiameters, {Num(s.WidthMm), Num(s.HeightMm)});
    if (s.Kind == TSealShape::Rect) {
        TDesignRange corner = Limits::Corner;
        corner.Max = std::floor(std::min(s.WidthMm, s.HeightMm) / 2 / corner.Step + 1e-9) * corner.Step;
        Check("shape.cornerRadius", s.CornerMm, corner);
    } else if (s.CornerMm != 0) {
        throw EDesignError("shape.cornerRadius", TMessageKind::CornersOnlyOnRect);
    }

    Check("border.width", d.Border.WidthMm, Limits::BorderWidth);
    Check("border.innerGap", d.Border.InnerGapMm, Limits::InnerGap);
    Check("border.innerWidth", d.Border.InnerWidthMm, Limits::InnerWidth);
    const double inner = d.Border.WidthMm + d.Border.InnerGapMm + d.Border.InnerWidthMm;
    if (2 * inner >= std::min(s.WidthMm, s.HeightMm))
        throw EDesignError("border.width", TMessageKind::RingsLeaveNoRoom,
                           {Num(inner), Num(std::min(s.WidthMm, s.HeightMm))});

    Check("title.height", d.Title.HeightMm, Limits::TextHeight);
    Check("title.widthRatio", d.Title.WidthRatio, Limits::WidthRatio);
    Check("title.inset", d.Title.InsetMm, Limits::Inset);
    Check("title.tilt", d.Title.TiltDeg, Limits::Tilt);
    if (!d.Title.AutoArc) {
        Check("title.arc.start", d.Title.StartDeg, Limits::ArcAngle);
        Check("title.arc.end", d.Title.EndDeg, Limits::ArcAngle);
        if (d.Title.EndDeg < d.Title.StartDeg)
            throw EDesignError("title.arc.end", TMessageKind::ArcEndBeforeStart,
                               {Num(d.Title.EndDeg), Num(d.Title.StartDeg), Num(d.Title.StartDeg)});
    }

    Check("code.height", d.Code.HeightMm, Limits::CodeHeight);
    Check("code.widthRatio", d.Code.WidthRatio, Limits::WidthRatio);
    Check("code.span", d.Code.SpanDeg, Limits::CodeSpan);
    Check("code.inset", d.Code.InsetMm, Limits::Inset);

    if (d.Lines.size() > Limits::MaxLines)
        throw EDesignError("lines", TMessageKind::TooManyLines,
                           {std::to_string(d.Lines.size()), std::to_string(Limits::MaxLines)});
    for (std::size_t i = 0; i < d.Lines.size(); ++i) {
        const std::string p = "lines[" + std::to_string(i) + "].";
        Check(p + "height", d.Lines[i].HeightMm, Limits::TextHeight);
        Check(p + "widthRatio", d.Lines[i].WidthRatio, Limits::WidthRatio);
        Check(p + "offset", d.Lines[i].OffsetMm, Limits::Offset);
    }

    if (d.Emblem.Kind == TEmblemKind::Builtin && (d.Emblem.Index < 0 || d.Emblem.Index > Limits::LastEmblem))
        throw EDesignError("emblem.builtin", TMessageKind::IndexOutOfRange,
                           {std::to_string(d.Emblem.Index), std::to_string(Limits::LastEmblem)});
    if (d.Emblem.Kind == TEmblemKind::File && d.Emblem.File.empty())
        throw EDesignError("emblem.file", TMessageKind::EmblemFileEmpty);
    Check("emblem.size", d.Emblem.SizeMm, Limits::EmblemSize);
    Check("emblem.offset", d.Emblem.OffsetMm, Limits::Offset);

    DesignInkColor(d.Ink);

    if (!d.Name.Text.empty() && s.Kind != TSealShape::Rect)
        throw EDesignError("name.text", TMessageKind::NameNeedsRect);
    Check("name.margin", d.Name.MarginMm, Limits::Inset);

    Check("aged.strength", d.Aged.Strength, Limits::AgedStrength);
    Check("aged.seed", d.Aged.Seed, Limits::AgedSeed);
}
