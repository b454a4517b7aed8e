// The design file: round trip, every kind of bad field, and setting fields
// by path as the command line and batch tables do.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include <string>

#include "seal/model/DesignJson.h"

namespace {

// Fills every section of the design so the round trip checks each member; the brace lists rely on
// the members' declaration order.
TSealDesign Everything() {
    TSealDesign d;
    d.Convention = "a test of every field";
    d.Shape = {TSealShape::Rect, 30.5, 22.25, 2.5};
    d.Border = {0.85, 0.6, 0.3};
    d.Title = {"北京星河科技有限公司", "Noto Serif CJK SC", 5.5, 0.66, 1.1, 4.5, false, -110, 95.5};
    d.Code = {"1101080012345", "DejaVu Sans", 2.1, 0.5, 64.5, 0.45};
    d.Lines = {{"合同专用章", "", 4.5, 0.8, 6.2}, {"№ 7", "DejaVu Sans", 2, 1.25, -7.5}};
    d.Emblem = {TEmblemKind::File, 0, "/tmp/emblem.svg", 9.5, -0.75};
    d.Ink = "#A0102F";
    d.Bold = false;
    d.Name = {"王明", "", false, "私印", 0.65, true};
    d.Aged = {35, 123456789};
    return d;
}

// A minimal valid file with one extra member spliced into `section`
// (or at the top when section is empty).
std::string With(const std::string& section, const std::string& member) {
    // The head is left open so a section can be spliced in: With("title", "\"text\": \"x\"") gives
    // the head, then "title": {"text": "x"}}; an empty section puts the member directly at the top
    // level.
    std::string head = R"({"format": "sigilcraft-seal-design", "version": 1)";
    if (section.empty()) return head + ", " + member + "}";
    return head + ", \"" + section + "\": {" + member + "}}";
}

}  // namespace

TEST(DesignJson, RoundTripKeepsEveryField) {
    const TSealDesign d = Everything();
    EXPECT_EQ(DesignFromJsonText(DesignToJsonText(d)), d);
    // A second design covers the oval shape and a builtin emblem, which the first leaves out.
    TSealDesign round;
    round.Title.Text = "预祝圆满成功";
    round.Emblem = {TEmblemKind::Builtin, 24, "", 12, 1};
    round.Shape = {TSealShape::Oval, 40, 30, 0};
    EXPECT_EQ(DesignFromJsonText(DesignToJsonText(round)), round);
}

TEST(DesignJson, MissingFieldsTakeTheirDefaults) {
    const TSealDesign d = DesignFromJsonText(With("title", R"("text": "星河")"));
    // Only the title text was given, so every other member must equal a default-constructed
    // design.
    TSealDesign want;
    want.Title.Text = "星河";
    EXPECT_EQ(d, want);
}

struct BadField {
    const char* name;
    std::string json;
    const char* message;
};

class DesignJsonRejects : public ::testing::TestWithParam<BadField> {};

TEST_P(DesignJsonRejects, NamingTheFieldAndWhatIsAllowed) {
    try {
        DesignFromJsonText(GetParam().json);
        FAIL() << "accepted " << GetParam().json;
    } catch (const EDesignError& e) {
        // The whole message must match: field path, colon, the fault, and what is allowed.
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

// NotJson's input is 11 bytes long, so byte 11 is the end of the input; OffStep shows a round
// seal's diameter checked as shape.width; RingsFillSeal's 18 mm is 5 + 10 + 3, the three ring
// values summed.
INSTANTIATE_TEST_SUITE_P(
    Messages, DesignJsonRejects,
    ::testing::Values(
        BadField{"NotJson", "{\"format\": ", "(file): not JSON: unterminated object at byte 11"},
        BadField{"NoFormat", R"({"version": 1})", "format: missing; expected \"sigilcraft-seal-design\""},
        BadField{"OtherFormat", R"({"format": "svg", "version": 1})",
                 "format: 'svg' is not a seal design; expected \"sigilcraft-seal-design\""},
        BadField{"Version2", R"({"format": "sigilcraft-seal-design", "version": 2})",
                 "version: 2 is not supported; allowed 1"},
        BadField{"UnknownTop", With("", R"("colour": "red")"),
                 "colour: unknown field; allowed format, version, convention, shape, border, title, code, lines, "
                 "emblem, ink, bold, name, aged"},
        BadField{"UnknownInTitle", With("title", R"("colour": "red")"),
                 "title.colour: unknown field; allowed text, face, height, widthRatio, inset, tilt, arc"},
        BadField{"WrongType", With("title", R"("height": "big")"), "title.height: expected a number, got a text"},
        BadField{"TextAsNumber", With("title", R"("text": 12)"), "title.text: expected a text, got a number"},
        BadField{"TooHigh", With("title", R"("height": 45)"),
                 "title.height: 45 is out of range; allowed 0.5 to 40 mm in 0.05 mm steps"},
        BadField{"OffStep", With("shape", R"("kind": "round", "diameter": 40.03)"),
                 "shape.width: 40.03 is not a multiple of 0.05 mm; allowed 5 to 150 mm in 0.05 mm steps"},
        BadField{"ShapeKind", With("shape", R"("kind": "star")"),
                 "shape.kind: 'star' is not a shape; allowed round, oval, rect"},
        BadField{"DiameterOnOval", With("shape", R"("kind": "oval", "diameter": 40)"),
                 "shape.diameter: unknown field; allowed kind, width, height"},
        BadField{"Corner", With("shape", R"("kind": "rect", "width": 20, "height": 16, "cornerRadius": 9)"),
                 "shape.cornerRadius: 9 is out of range; allowed 0 to 8 mm in 0.05 mm steps"},
        BadField{"Ratio", With("code", R"("widthRatio": 0)"),
                 "code.widthRatio: 0 is out of range; allowed 0.1 to 3"},
        BadField{"ArcBackwards", With("title", R"("arc": {"start": 10, "end": -10})"),
                 "title.arc.end: -10 is before the start 10; allowed 10 to 180 degrees"},
        BadField{"ArcWord", With("title", R"("arc": "wide")"),
                 "title.arc: expected \"auto\" or {\"start\", \"end\"}, got 'wide'"},
        BadField{"ArcHalf", With("title", R"("arc": {"start": 10})"),
                 "title.arc: an explicit arc needs both start and end, in degrees"},
        BadField{"LineOffset", With("", R"("lines": [{"text": "a"}, {"offset": 80}])"),
                 "lines[1].offset: 80 is out of range; allowed -75 to 75 mm in 0.05 mm steps"},
        BadField{"LineNotObject", With("", R"("lines": ["a"])"), "lines[0]: expected an object, got a text"},
        BadField{"Emblem25", With("emblem", R"("builtin": 25)"), "emblem.builtin: 25 is out of range; allowed 0 to 24"},
        BadField{"EmblemFraction", With("emblem", R"("builtin": 2.5)"),
                 "emblem.builtin: expected a whole number, got a fraction"},
        BadField{"EmblemBoth", With("emblem", R"("builtin": 1, "file": "a.svg")"),
                 "emblem.file: an emblem is builtin or a file, not both"},
        BadField{"BoldWord", With("", R"("bold": "yes")"), "bold: expected true or false, got a text"},
        BadField{"Ink", With("", R"("ink": "pink")"),
                 "ink: 'pink' is not an ink; allowed red, green, blue, purple or #RRGGBB"},
        BadField{"NameOnRound", With("name", R"("text": "王明")"),
                 "name.text: a name seal is a rectangle; allowed only with shape kind rect"},
        BadField{"RingsFillSeal", R"({"format": "sigilcraft-seal-design", "version": 1, "shape": {"diameter": 30},
                     "border": {"width": 5, "innerGap": 10, "innerWidth": 3}})",
                 "border.width: the rings are 18 mm deep and leave no room inside a 30 mm seal"},
        BadField{"NameStyle", With("name", R"("style": "relief")"),
                 "name.style: 'relief' is not a style; allowed yang (ink characters), yin (white characters on ink)"},
        BadField{"AgedStrength", With("aged", R"("strength": 101)"),
                 "aged.strength: 101 is out of range; allowed 0 to 100"},
        BadField{"AgedSeedFraction", With("aged", R"("seed": 1.5)"), "aged.seed: expected a whole number, got a fraction"},
        BadField{"AgedUnknown", With("aged", R"("level": 3)"), "aged.level: unknown field; allowed strength, seed"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each set goes through the same checks as a file, and setting lines[1] leaves the design with
// exactly two lines.
TEST(DesignJson, SetFieldByPathChecksLikeAFile) {
    TSealDesign d;
    SetDesignField(d, "title.text", "星河科技");
    EXPECT_EQ(d.Title.Text, "星河科技");
    SetDesignField(d, "lines[1].text", "专用章");
    ASSERT_EQ(d.Lines.size(), 2u);
    EXPECT_EQ(d.Lines[1].Text, "专用章");
    SetDesignField(d, "lines[1].offset", "8.5");
    EXPECT_DOUBLE_EQ(d.Lines[1].OffsetMm, 8.5);
    SetDesignField(d, "code.text", "0012");  // digits stay a text
    EXPECT_EQ(d.Code.Text, "0012");
    SetDesignField(d, "shape.kind", "oval");
    EXPECT_EQ(d.Shape.Kind, TSealShape::Oval);
    // Switching to oval leaves the height at 42 before it is set explicitly below.
    EXPECT_DOUBLE_EQ(d.Shape.HeightMm, 42);
    SetDesignField(d, "shape.height", "30");
    EXPECT_DOUBLE_EQ(d.Shape.HeightMm, 30);
    SetDesignField(d, "emblem.builtin", "3");
    EXPECT_EQ(d.Emblem.Kind, TEmblemKind::Builtin);
    EXPECT_EQ(d.Emblem.Index, 3);
    // The bare path "emblem" with "none" clears the emblem kind.
    SetDesignField(d, "emblem", "none");
    EXPECT_EQ(d.Emblem.Kind, TEmblemKind::None);

    // The snapshot is taken after the successful sets, so both refusals below must leave d exactly
    // as it is here.
    const TSealDesign before = d;
    EXPECT_THROW(
        {
            try {
                SetDesignField(d, "title.height", "tall");
            } catch (const EDesignError& e) {
                EXPECT_STREQ(e.what(), "title.height: expected a number, got a text");
                throw;
            }
        },
        EDesignError);
    EXPECT_THROW(SetDesignField(d, "title.colour", "red"), EDesignError);
    EXPECT_EQ(d, before) << "a failed set changes nothing";
}

// A stray byte in the file is refused naming the field it lies in, with its
// line and offset, before the JSON parser sees it.
struct StrayByte {
    const char* name;
    std::string json;  // holds the bad byte, its first of that value
    const char* field;
    const char* why;  // what the message says after the field
    int line;
};

class DesignJsonStrayByte : public ::testing::TestWithParam<StrayByte> {};

// The byte offset the message must report is derived from the fixture, not written in the row, so
// each row states only the field, the reason and the line.
TEST_P(DesignJsonStrayByte, NamesTheFieldLineAndByte) {
    const StrayByte& c = GetParam();
    // The stray byte is the one the row names, at its first place.
    const auto named = std::string(c.why).find("0x");
    ASSERT_NE(named, std::string::npos);
    // Parses the two hex digits after "0x" in the reason as base 16 to get the byte to look for.
    const char stray = static_cast<char>(std::stoi(std::string(c.why).substr(named + 2, 2), nullptr, 16));
    // The first occurrence of that byte is the offset the message must give.
    const std::size_t at = c.json.find(stray);
    ASSERT_NE(at, std::string::npos) << "the fixture holds the byte";
    try {
        DesignFromJsonText(c.json);
        FAIL() << "accepted";
    } catch (const EDesignError& e) {
        EXPECT_EQ(e.Field(), c.field) << e.what();
        const std::string what = e.what();
        // The message must begin with the field and the reason, and somewhere hold "at line L,
        // byte N of the file".
        EXPECT_EQ(what.rfind(std::string(c.field) + ": " + c.why, 0), 0u) << what;
        EXPECT_NE(what.find("at line " + std::to_string(c.line) + ", byte " + std::to_string(at) + " of the file"),
                  std::string::npos)
            << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, DesignJsonStrayByte,
    ::testing::Values(
        StrayByte{"Title", With("title", "\"height\": 5, \"text\": \"星\xFF河\""), "title.text",
                  "is not UTF-8 text: byte 0xFF", 1},
        StrayByte{"SecondLineOnThirdRow",
                  "{\"format\": \"sigilcraft-seal-design\", \"version\": 1,\n\"lines\": [{\"text\": \"a,b\"},\n"
                  "{\"face\": \"x\", \"text\": \"\\\"q\xC3(\"}]}",
                  "lines[1].text", "is not UTF-8 text: byte 0xC3", 3},
        StrayByte{"AfterAnEscapedQuoteInAnotherField",
                  "{\"format\": \"sigilcraft-seal-design\", \"version\": 1, \"emblem\": {\"file\": "
                  "\"a\\\"b.svg\", \"size\": 9}, \"convention\": \"\xE6\x98\"}",
                  "convention", "is not UTF-8 text: byte 0xE6", 1},
        StrayByte{"EncodedSurrogate", With("name", "\"text\": \"\xED\xA0\x80\""), "name.text",
                  "is not UTF-8 text: byte 0xED", 1},
        StrayByte{"Overlong", With("code", "\"text\": \"\xC0\xAF\""), "code.text",
                  "is not UTF-8 text: byte 0xC0", 1},
        StrayByte{"InAKey", With("title", "\"te\xFFxt\": \"a\""), "title",
                  "a field name is not UTF-8 text: byte 0xFF", 1},
        StrayByte{"OutsideAnyString", With("title", "\"height\": \xFF"), "title.height", "not JSON: byte 0xFF",
                  1}),
    [](const auto& info) { return std::string(info.param.name); });
