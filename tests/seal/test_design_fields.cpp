// Each row of the design's field table: a value set by path lands in the
// field and survives the file; a value out of range, of the wrong type or
// of no known form is refused, from a file as from a path, naming the field.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "seal/model/DesignFields.h"
#include "seal/model/DesignJson.h"

namespace {

// Designs a field may apply to: the default (round, automatic arc), a
// rectangle with an explicit arc, and one whose emblem is a file.
std::vector<TSealDesign> Bases() {
    TSealDesign round;
    round.Lines = {TDesignLine{"专用章"}};
    round.Emblem.Kind = TEmblemKind::Builtin;
    TSealDesign rect = round;
    rect.Shape = {TSealShape::Rect, 30, 24, 1};
    rect.Title.AutoArc = false;
    rect.Title.StartDeg = -100;
    rect.Title.EndDeg = 100;
    TSealDesign file = rect;
    file.Emblem.Kind = TEmblemKind::File;
    file.Emblem.File = "a.svg";
    return {round, rect, file};
}

std::string Text(double v) { return QString::number(v, 'g', 12).toStdString(); }

// Values a field may be given, as text, other than the one it has.
std::vector<std::string> Candidates(const TDesignField& f, const TSealDesign& d) {
    switch (f.Type) {
    case TFieldType::Number:
    case TFieldType::Whole: {
        const double step = f.Range.Step > 0 ? f.Range.Step : f.Type == TFieldType::Whole ? 1 : 0.5;
        const double v = FieldNumber(f, d);
        return {Text(v + step), Text(v - step)};
    }
    case TFieldType::Bool: return {*f.RefIn(const_cast<TSealDesign&>(d)).Bool ? "false" : "true"};
    case TFieldType::Text: return {"星河 7", "#102030", "b.svg"};
    case TFieldType::Choice: {
        std::vector<std::string> c;
        for (const TShapeKindInfo& k : ShapeKinds) c.push_back(k.Name);
        for (const char* s : {"auto", "yin"}) c.push_back(s);
        return c;
    }
    }
    return {};
}

struct TSetOne {
    TSealDesign Base, Set;
    std::string Value;
};

// The first base and value that the field takes and that change the design.
bool SetSomehow(const TDesignField& f, TSetOne& out) {
    for (const TSealDesign& base : Bases()) {
        if (!f.AppliesTo(base)) continue;
        for (const std::string& value : Candidates(f, base)) {
            TSealDesign d = base;
            try {
                SetDesignField(d, f.PathFor(0), value);
            } catch (const EDesignError&) {
                continue;
            }
            if (d == base) continue;
            out = {base, d, value};
            return true;
        }
    }
    return false;
}

// The field a refusal names: shape.diameter is checked as the width.
std::string Named(const TDesignField& f) { return f.Flags & FieldNoCheck ? "shape.width" : f.PathFor(0); }

class DesignFieldRow : public ::testing::TestWithParam<std::size_t> {
protected:
    const TDesignField& Field() const { return DesignFields()[GetParam()]; }
};

TEST_P(DesignFieldRow, SetByPathLandsInTheFieldAndSurvivesTheFile) {
    const TDesignField& f = Field();
    TSetOne one;
    ASSERT_TRUE(SetSomehow(f, one)) << "no design takes a new value for " << f.Path;
    // The value is the field's, in the file's form.
    const QJsonValue written = FieldJson(f, one.Set);
    if (f.Type == TFieldType::Number || f.Type == TFieldType::Whole)
        EXPECT_DOUBLE_EQ(written.toDouble(), std::stod(one.Value)) << f.Path;
    else if (f.Type == TFieldType::Bool)
        EXPECT_EQ(written.toBool(), one.Value == "true") << f.Path;
    else
        EXPECT_EQ(written.toString().toStdString(), one.Value) << f.Path;
    EXPECT_EQ(DesignFromJsonText(DesignToJsonText(one.Set)), one.Set) << f.Path;
}

TEST_P(DesignFieldRow, RefusesAValueOfNoFormNamingTheField) {
    const TDesignField& f = Field();
    TSetOne one;
    ASSERT_TRUE(SetSomehow(f, one));
    // Each bad value and the field its refusal names: a value of the wrong
    // type is refused as given, one out of range where it is checked.
    const std::string path = f.PathFor(0);
    std::vector<std::pair<std::string, std::string>> bad;
    switch (f.Type) {
    case TFieldType::Number:
    case TFieldType::Whole:
        bad = {{"many", path},
               {Text(f.Range.Max > f.Range.Min ? f.Range.Max + 1 : Limits::LastEmblem + 1), Named(f)},
               {Text(f.Range.Max > f.Range.Min ? f.Range.Min - 1 : -1), Named(f)}};
        if (f.Type == TFieldType::Whole) bad.emplace_back("1.5", path);
        break;
    case TFieldType::Bool: bad = {{"yes", path}, {"1", path}}; break;
    case TFieldType::Text: bad = {{std::string(f.MaxChars + 1, 'a'), path}}; break;
    case TFieldType::Choice: bad = {{"nonesuch", path}}; break;
    }
    for (const auto& [value, named] : bad) {
        TSealDesign d = one.Base;
        try {
            SetDesignField(d, path, value);
            ADD_FAILURE() << f.Path << " took '" << value.substr(0, 20) << "'";
        } catch (const EDesignError& e) {
            EXPECT_EQ(e.Field(), named) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind(named + ": ", 0), 0u) << e.what();
        }
        EXPECT_EQ(d, one.Base) << f.Path << ": a refused value changed the design";
    }
}

// The rows with a range of their own.
std::vector<std::size_t> RangedRows() {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < DesignFields().size(); ++i) {
        const TDesignField& f = DesignFields()[i];
        if ((f.Type == TFieldType::Number || f.Type == TFieldType::Whole) && f.Range.Max > f.Range.Min) rows.push_back(i);
    }
    return rows;
}

class RangedFieldRow : public DesignFieldRow {};

TEST_P(RangedFieldRow, AFileOutOfRangeIsRefusedNamingTheField) {
    const TDesignField& f = Field();
    TSetOne one;
    ASSERT_TRUE(SetSomehow(f, one));
    // The file of the design, the field's value replaced by one past its maximum.
    QJsonObject o = DesignToJson(one.Set);
    const std::string path = f.PathFor(0);
    std::vector<QString> keys;
    for (const QString& k : QString::fromStdString(path).split('.')) keys.push_back(k);
    std::function<QJsonValue(QJsonValue, std::size_t)> put = [&](QJsonValue node, std::size_t i) -> QJsonValue {
        QString key = keys[i];
        const bool line = key.startsWith("lines[");
        if (line) key = "lines";
        QJsonObject obj = node.toObject();
        QJsonValue next = obj[key];
        if (line) {
            QJsonArray a = next.toArray();
            a[0] = i + 1 == keys.size() ? QJsonValue(f.Range.Max + 1) : put(a[0], i + 1);
            next = a;
        } else {
            next = i + 1 == keys.size() ? QJsonValue(f.Range.Max + 1) : put(next, i + 1);
        }
        obj[key] = next;
        return obj;
    };
    o = put(o, 0).toObject();
    try {
        DesignFromJson(o);
        FAIL() << "file took " << f.Path << " = " << f.Range.Max + 1;
    } catch (const EDesignError& e) {
        EXPECT_EQ(e.Field(), Named(f)) << e.what();
    }
}

std::string RowName(const ::testing::TestParamInfo<std::size_t>& info) {
    std::string name;
    for (const char c : std::string(DesignFields()[info.param].Path))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(EachField, DesignFieldRow, ::testing::Range<std::size_t>(0, DesignFields().size()), RowName);
INSTANTIATE_TEST_SUITE_P(EachRangedField, RangedFieldRow, ::testing::ValuesIn(RangedRows()), RowName);

TEST(DesignFieldTable, EachPathAndShortNameOnce) {
    std::vector<std::string> seen;
    for (const TDesignField& f : DesignFields()) {
        std::vector<std::string> names{f.Path};
        if (f.Option) names.push_back(std::string("--") + f.Option);
        for (const std::string& n : names) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), n), 0) << n;
            seen.push_back(n);
        }
        // A studio row names its edits for the undo stack.
        if (f.Label) EXPECT_NE(f.Undo, nullptr) << f.Path;
    }
}

TEST(DesignFieldTable, EveryShapeKindAndInkByItsName) {
    for (const TShapeKindInfo& k : ShapeKinds) {
        TSealDesign d;
        d.Shape.WidthMm = d.Shape.HeightMm = 30;
        SetDesignField(d, "shape.kind", k.Name);
        EXPECT_EQ(d.Shape.Kind, k.Kind) << k.Name;
        EXPECT_EQ(DesignFromJsonText(DesignToJsonText(d)), d) << k.Name;
        EXPECT_EQ(&ShapeKindInfo(k.Kind), &k);
    }
    for (const TSealInk& ink : SealInks) EXPECT_EQ(DesignInkColor(ink.Name), ink.Color) << ink.Name;
    EXPECT_EQ(InkChoices(), "red|green|blue|purple|#RRGGBB");
    EXPECT_EQ(ShapeKindChoices(), "round|oval|rect");
}

}  // namespace
