/*
 * Turns command-line design settings into changes on a TSealDesign. DesignFromOptions loads a
 * preset or a design file, then applies each --set FIELD=VALUE in order through ApplyDesignField.
 * That function tries, in turn, a field's short option, a composed option with a setter, a
 * numbered lineN, the title arc names, and finally the name as a field path. SetSize, SetLine,
 * SetEmblem and SetTitleArc edit a copy and assign it back only after ValidateDesign has run, so
 * if validation throws the design is left unchanged.
 */
#include "cli/DesignFields.h"

#include <QString>

#include <cmath>
#include <stdexcept>

#include "platform/Errors.h"
#include "seal/model/DesignFields.h"
#include "seal/model/DesignJson.h"
#include "seal/model/DesignLimits.h"
#include "seal/model/SealPresets.h"
#include "cli/Cli.h"

namespace cli {

namespace {

double ParseMm(const std::string& field, const std::string& text) {
    bool ok = false;
    const double v = QString::fromStdString(text).toDouble(&ok);
    if (!ok) throw EDesignError(field, TMessageKind::NotMillimetres, {text});
    return v;
}

void SetSize(TSealDesign& d, const std::string& value) {
    // A value containing x or X is width by height: "30x20" gives 30 and 20. Without one it is a
    // single side.
    const std::size_t x = value.find_first_of("xX");
    if (x == std::string::npos) {
        const double side = ParseMm("size", value);
        // Round seals pass the original text on as the diameter field; side was parsed only so
        // that a non-number fails with the size wording.
        if (d.Shape.Kind == TSealShape::Round) {
            SetDesignField(d, "shape.diameter", value);
        } else {
            TSealDesign t = d;
            t.Shape.WidthMm = t.Shape.HeightMm = side;
            ValidateDesign(t);
            d = t;
        }
        return;
    }
    const double w = ParseMm("size", value.substr(0, x)), h = ParseMm("size", value.substr(x + 1));
    // Round seals take only equal sides, so "40x40" passes and "40x30" is rejected.
    if (d.Shape.Kind == TSealShape::Round && w != h)
        throw EDesignError("size", TMessageKind::RoundOneSize, {value});
    TSealDesign t = d;
    t.Shape.WidthMm = w;
    t.Shape.HeightMm = h;
    ValidateDesign(t);
    d = t;
}

void SetLine(TSealDesign& d, std::size_t index, const std::string& text) {
    TSealDesign t = d;
    // Missing lines up to index are appended. The first sits at 6 mm, and each later one sits 1 mm
    // below the previous line's offset plus height; with 4 mm lines the offsets run 6, 11, 16.
    while (t.Lines.size() <= index) {
        TDesignLine line;
        line.OffsetMm = t.Lines.empty() ? 6 : t.Lines.back().OffsetMm + t.Lines.back().HeightMm + 1;
        t.Lines.push_back(line);
    }
    t.Lines[index].Text = text;
    ValidateDesign(t);
    d = t;
}

void SetEmblem(TSealDesign& d, const std::string& value) {
    TSealDesign t = d;
    int index = 0;
    // "none" clears the emblem, an integer picks a built-in emblem, and anything else is taken as
    // a file path.
    if (value == "none") {
        t.Emblem.Kind = TEmblemKind::None;
    } else if (TryStrToInt(value, index)) {
        t.Emblem.Kind = TEmblemKind::Builtin;
        t.Emblem.Index = index;
    } else {
        t.Emblem.Kind = TEmblemKind::File;
        t.Emblem.File = value;
    }
    // An emblem without a positive size gets a third of the smaller side; on a 42 × 30 shape that
    // is 10 mm. The negated test also catches NaN.
    if (t.Emblem.Kind != TEmblemKind::None && !(t.Emblem.SizeMm > 0))
        t.Emblem.SizeMm = std::min(t.Shape.WidthMm, t.Shape.HeightMm) / 3;
    ValidateDesign(t);
    d = t;
}

// The title's explicit arc from the command line: "title.arc=START,END" sets
// both ends at once; one end alone keeps the other, so that two --set
// options in a row work as one.
bool SetTitleArc(TSealDesign& d, const std::string& name, const std::string& value) {
    // Returns false for any other name, so ApplyDesignField falls through to the plain field path.
    if (name != "title.arc" && name != "title.arc.start" && name != "title.arc.end") return false;
    if (name == "title.arc" && value == "auto") {
        SetDesignField(d, name, value);
        return true;
    }
    TSealDesign t = d;
    auto degrees = [&](const std::string& text) {
        bool ok = false;
        const double v = QString::fromStdString(text).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            throw EDesignError(name, name == "title.arc" ? TMessageKind::NotArc : TMessageKind::NotDegrees, {value});
        return v;
    };
    if (name == "title.arc") {
        const std::size_t comma = value.find(',');
        // Without a comma, parsing the empty text throws NotArc, quoting the whole value; for
        // example "30" alone is rejected.
        if (comma == std::string::npos) degrees("");
        t.Title.StartDeg = degrees(value.substr(0, comma));
        t.Title.EndDeg = degrees(value.substr(comma + 1));
    } else if (name == "title.arc.start") {
        t.Title.StartDeg = degrees(value);
    } else {
        t.Title.EndDeg = degrees(value);
    }
    // Setting either end explicitly turns the automatic arc off.
    t.Title.AutoArc = false;
    ValidateDesign(t);
    d = t;
    return true;
}

void SetFont(TSealDesign& d, const std::string& value) {
    // The length is checked once, before the face is copied to the title, code, name and every
    // line.
    CheckDesignText("font", value, Limits::MaxFaceChars);
    d.Title.Face = d.Code.Face = d.Name.Face = value;
    for (TDesignLine& l : d.Lines) l.Face = value;
}

// This is defined before Composed, which keeps its c_str(). Within one translation unit they are
// initialised in this order.
const std::string EmblemValue = "none|0.." + std::to_string(Limits::LastEmblem) + "|FILE";

// Short names that set more than one field, or a field in a way of their own.
const TComposedOption Composed[] = {
    {"line", "TEXT", "text of the next line (repeat for more lines)", nullptr},
    {"size", "MM|WxH", "diameter, or width x height in mm", SetSize},
    {"font", "FACE", "face of every text", SetFont},
    {"emblem", EmblemValue.c_str(), "centre emblem: built in, or an SVG or PNG file", SetEmblem},
};

}  // namespace

const TComposedOption& ComposedOption(std::string_view name) {
    for (const TComposedOption& o : Composed)
        if (name == o.Name) return o;
    // Only names from the Composed table are expected here, so an unknown one is a programming
    // error.
    throw std::logic_error("no option " + std::string(name));
}

const std::vector<std::string>& ShortFieldNames() {
    // Built once on the first call. The "line" entry has no setter and is replaced by the numbered
    // range.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const TDesignField& f : DesignFields())
            if (f.Option) n.push_back(f.Option);
        for (const TComposedOption& o : Composed)
            if (o.Apply) n.push_back(o.Name);
        n.push_back("line1..line" + std::to_string(Limits::MaxLines));
        return n;
    }();
    return names;
}

void ApplyDesignField(TSealDesign& d, const std::string& name, const std::string& value) {
    if (const TDesignField* f = FindDesignOption(name)) return SetDesignField(d, f->Path, value);
    for (const TComposedOption& o : Composed)
        if (o.Apply && name == o.Name) return o.Apply(d, value);
    // "line2" sets index 1. "line0", numbers above MaxLines or non-numbers fall through to the
    // later attempts.
    if (name.size() > 4 && name.compare(0, 4, "line") == 0) {
        int n = 0;
        if (TryStrToInt(name.substr(4), n) && n >= 1 && n <= static_cast<int>(Limits::MaxLines))
            return SetLine(d, static_cast<std::size_t>(n - 1), value);
    }
    if (SetTitleArc(d, name, value)) return;
    // Last resort: the name is taken as a full field path.
    SetDesignField(d, name, value);
}

TSealDesign DesignFromOptions(const std::string& preset, const std::string& designFile,
                              const std::vector<std::string>& sets) {
    TSealDesign design = designFile.empty() ? LoadPreset(preset) : ReadDesignFile(designFile);
    for (const std::string& s : sets) {
        const std::size_t eq = s.find('=');
        // The split is at the first '=', so "title.text=a=b" sets title.text to "a=b", and an
        // empty value is passed on as given.
        if (eq == std::string::npos || eq == 0) throw UsageError("--set takes FIELD=VALUE, not '" + s + "'");
        ApplyDesignField(design, s.substr(0, eq), s.substr(eq + 1));
    }
    return design;
}

TSealDesign ReadDesignFile(const std::string& path) { return LoadDesignFile(path); }

}  // namespace cli
