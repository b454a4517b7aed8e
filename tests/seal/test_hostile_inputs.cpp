// Designs and emblems made to hurt: text that is not text or is far too
// long, text that is markup, emblem files that are not files, are too
// large, or paint thousands of overlapping shapes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <sys/stat.h>
#include <cmath>
#include <functional>
#include <string>

#include "seal/model/DesignJson.h"
#include "seal/model/SealPresets.h"
#include "seal/render/EmblemFile.h"
#include "seal/render/PreparedSeal.h"
#include "seal/render/SealFiles.h"
#include "seal/render/SealLayout.h"

namespace {

// Runs f and returns the EDesignError message, or "" when nothing is thrown. Any other exception
// type escapes and fails the calling test.
std::string Refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const EDesignError& e) {
        return e.Message();
    }
    return "";
}

// ---------------------------------------------------------------- text

struct BadText {
    const char* name;
    const char* field;  // a SetDesignField path
    std::string value;
    const char* message;  // the refusal, after "field: "
};
std::ostream& operator<<(std::ostream& os, const BadText& b) { return os << b.name; }

class TextThatIsNotText : public testing::TestWithParam<BadText> {};

// Besides the exact message, the refused SetDesignField must leave the design equal to its value
// before the call.
TEST_P(TextThatIsNotText, IsRefusedNamingTheField) {
    const BadText& b = GetParam();
    TSealDesign d = LoadPreset("company");
    const TSealDesign before = d;
    EXPECT_EQ(Refusal([&] { SetDesignField(d, b.field, b.value); }), std::string(b.field) + ": " + b.message);
    EXPECT_EQ(d, before);
}

// The refusal names the first byte that starts no UTF-8 character and its zero-based offset, so
// "A\xFF" gives offset 1. Literals such as "A\xFF" "B" are split because a hex escape would
// otherwise swallow the hex digit B. The long row is judged by length, reporting 3900000 bytes
// against a 4096-character limit.
const BadText BadTexts[] = {
    {"StrayByte", "title.text", "A\xFF" "B", "is not UTF-8 text: byte 0xFF at offset 1 starts no character"},
    {"CutSequence", "code.text", "91\xE4\xB8", "is not UTF-8 text: byte 0xE4 at offset 2 starts no character"},
    {"Overlong", "lines[0].text", "a\xC0\xAF", "is not UTF-8 text: byte 0xC0 at offset 1 starts no character"},
    {"SurrogateHalf", "name.text", "\xED\xB0\x80", "is not UTF-8 text: byte 0xED at offset 0 starts no character"},
    {"PastUnicode", "title.face", "\xF4\x90\x80\x80", "is not UTF-8 text: byte 0xF4 at offset 0 starts no character"},
    {"Latin1", "convention", "caf\xE9", "is not UTF-8 text: byte 0xE9 at offset 3 starts no character"},
    {"TitleOfMegabytes", "title.text", std::string(3900000, 'x'),
     "3900000 bytes of text; allowed at most 4096 characters"},
};
INSTANTIATE_TEST_SUITE_P(Design, TextThatIsNotText, testing::ValuesIn(BadTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// ValidateDesign counts characters. 2000 copies of a three-byte character (6000 bytes) pass, and
// the 2001st is refused. The four-byte tile plus three three-byte characters is 16 bytes but only
// 4 characters.
TEST(DesignText, CapsPerFieldCountCharactersNotBytes) {
    TSealDesign d = LoadPreset("company");
    // 2000 three-byte characters is a title at its cap; one more is not.
    std::string title;
    for (int i = 0; i < 2000; ++i) title += "印";
    d.Title.Text = title;
    EXPECT_NO_THROW(ValidateDesign(d));
    d.Title.Text += "印";
    EXPECT_EQ(Refusal([&] { ValidateDesign(d); }), "title.text: 2001 characters; allowed at most 2000");
    d.Title.Text = "🀄有限公司";  // four bytes and three
    EXPECT_NO_THROW(ValidateDesign(d));
    d = LoadPreset("company");
    d.Name.Text = std::string(101, 'n');
    // The shape is switched to Rect before the name cap is checked, as the SVG test also does for
    // name.* fields.
    d.Shape.Kind = TSealShape::Rect;
    EXPECT_EQ(Refusal([&] { ValidateDesign(d); }), "name.text: 101 characters; allowed at most 100");
}

struct JsonText {
    const char* name;
    const char* json;  // the fields after format and version
    const char* refusal;
};
std::ostream& operator<<(std::ostream& os, const JsonText& b) { return os << b.name; }

class DesignFileText : public testing::TestWithParam<JsonText> {};

TEST_P(DesignFileText, HalfACharacterIsRefusedNamingTheField) {
    const JsonText& j = GetParam();
    // Every row is wrapped into a whole design document with the format and version keys in front.
    const std::string text = std::string(R"({"format": "sigilcraft-seal-design", "version": 1, )") + j.json + "}";
    EXPECT_EQ(Refusal([&] { DesignFromJsonText(text); }), j.refusal);
}

const JsonText JsonTexts[] = {
    {"LoneLow", R"("title": {"text": "A\udc00B"})",
     "title.text: holds half a character (a lone \\ud800-\\udfff escape); not text"},
    {"LoneHigh", R"("lines": [{"text": "x"}, {"text": "\ud83d"}])",
     "lines[1].text: holds half a character (a lone \\ud800-\\udfff escape); not text"},
    {"Reversed", R"("code": {"text": "\udc00\ud800"})",
     "code.text: holds half a character (a lone \\ud800-\\udfff escape); not text"},
    {"InFileName", R"("emblem": {"file": "\udfff.svg"})",
     "emblem.file: holds half a character (a lone \\ud800-\\udfff escape); not text"},
};
INSTANTIATE_TEST_SUITE_P(Design, DesignFileText, testing::ValuesIn(JsonTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// A high escape followed by a low one decodes into one four-byte character, followed by A.
TEST(DesignText, APairedEscapeIsOneCharacter) {
    const TSealDesign d = DesignFromJsonText(
        R"({"format": "sigilcraft-seal-design", "version": 1, "title": {"text": "\ud83c\udc04A"}})");
    EXPECT_EQ(d.Title.Text, "🀄A");
}

// ---------------------------------------------------------------- SVG text

struct MarkupText {
    const char* name;
    const char* field;
    const char* value;
    const char* title;  // the SVG's <title> as an XML reader gives it back; null: the preset's
};
std::ostream& operator<<(std::ostream& os, const MarkupText& b) { return os << b.name; }

class SvgOfHostileText : public testing::TestWithParam<MarkupText> {};

// Whatever the texts hold, the SVG is well-formed XML with no element but
// the writer's own, its title reads back as given, and rsvg-convert draws it.
TEST_P(SvgOfHostileText, IsValidXmlWithTheTextAsText) {
    const MarkupText& m = GetParam();
    TSealDesign d = LoadPreset("company");
    d.Aged.Strength = 30;  // the mask is put in after the writer's own defs
    const std::string presetTitle = d.Title.Text;
    // rfind with position 0 is a prefix test, so any name.* field is set only after the shape
    // becomes rect.
    if (std::string(m.field).rfind("name.", 0) == 0) SetDesignField(d, "shape.kind", "rect");
    SetDesignField(d, m.field, m.value);
    const std::vector<std::uint8_t> bytes = TPreparedSeal::Prepare(d)->VectorBytes(TSealVectorFormat::Svg);
    const QByteArray svg(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));

    // readElementText decodes entities and CDATA. That is why each expected title is the raw
    // input, not an escaped form.
    QXmlStreamReader xml(svg);
    QStringList elements;
    QString title;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        elements << xml.name().toString();
        if (xml.name() == QLatin1String("title")) title = xml.readElementText();
    }
    // hasError after the loop catches output that is not well-formed. The loop alone would simply
    // stop early.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    // Each of these element names is checked, including a plain link element "a".
    for (const char* foreign : {"script", "foreignObject", "iframe", "a"})
        EXPECT_FALSE(elements.contains(QLatin1String(foreign))) << foreign;
    EXPECT_EQ(title, QString::fromUtf8(m.title ? m.title : presetTitle.c_str()));

    // The test needs rsvg-convert on PATH and fails outright without it. It is given 60 seconds to
    // draw the written file.
    const QString rsvg = QStandardPaths::findExecutable("rsvg-convert");
    ASSERT_FALSE(rsvg.isEmpty()) << "rsvg-convert is not installed (librsvg2-bin)";
    QTemporaryDir dir;
    const QString in = dir.filePath("seal.svg"), out = dir.filePath("seal.png");
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(svg);
    f.close();
    QProcess p;
    p.start(rsvg, {"-o", out, in});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_FALSE(QImage(out).isNull());
}

// Every title must read back byte for byte as given. The one exception is the control characters
// 0x01 and 0x1B, which come back as the replacement character U+FFFD. The code and line rows leave
// the preset's title, hence nullptr.
const MarkupText MarkupTexts[] = {
    {"Ampersand", "title.text", "A&B有限公司", "A&B有限公司"},
    {"ClosesTitle", "title.text", "</title><script>alert(1)</script>", "</title><script>alert(1)</script>"},
    {"Entity", "title.text", "&amp;&#x41;&bogus;", "&amp;&#x41;&bogus;"},
    {"Cdata", "title.text", "]]><![CDATA[x", "]]><![CDATA[x"},
    {"Comment", "title.text", "<!-- -->--", "<!-- -->--"},
    {"Quotes", "title.text", "\"'\"<>", "\"'\"<>"},
    {"ClosesDefs", "title.text", "</defs></svg><svg>", "</defs></svg><svg>"},
    {"Control", "title.text", "A\x01" "B\x1B" "C", "A\xEF\xBF\xBD" "B\xEF\xBF\xBD" "C"},
    {"NameSeal", "name.text", "<&张", "<&张"},
    {"CodeMarkup", "code.text", "<script>1</script>", nullptr},
    {"LineMarkup", "lines[0].text", "]]>&<", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Design, SvgOfHostileText, testing::ValuesIn(MarkupTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- emblems

class EmblemFiles : public testing::Test {
protected:
    // Writes bytes under the fixture's temporary folder and returns the path. A failed open is
    // only an EXPECT, so the path is still returned. The QFile closes when it leaves scope.
    QString Put(const QString& name, const QByteArray& bytes) {
        const QString file = dir.filePath(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return file;
    }
    // Loads a File emblem at size 14 and returns the refusal text, or "" when the picture loads.
    static std::string Load(const QString& file) {
        TPlacedEmblem e;
        e.Kind = TEmblemKind::File;
        e.File = file.toStdString();
        e.Size = 14;
        return Refusal([&] { LoadEmblemPicture(e); });
    }
    QTemporaryDir dir;
};

// Circles of one tint, each shifted a little: every one overlaps the next.
QByteArray Circles(int n, const char* fill, bool mixTurns = false) {
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)";
    for (int i = 0; i < n; ++i) {
        const double a = i * 0.7, x = 50 + 20 * std::cos(a), y = 50 + 20 * std::sin(a);
        if (mixTurns && i % 2) {
            // The same circle drawn the other way round, as a path.
            svg += QStringLiteral(R"(<path fill="%1" d="M %2 %3 a 12 12 0 1 0 24 0 a 12 12 0 1 0 -24 0 z"/>)")
                       .arg(QLatin1String(fill))
                       .arg(x - 12)
                       .arg(y)
                       .toUtf8();
        } else {
            svg += QStringLiteral(R"(<circle cx="%1" cy="%2" r="12" fill="%3"/>)").arg(x).arg(y).arg(QLatin1String(fill)).toUtf8();
        }
    }
    return svg + "</svg>";
}

// Ink of every pixel, 0..255, of the SVG drawn on white and of its areas.
std::pair<std::vector<int>, std::vector<int>> InkBoth(const QByteArray& svg, const TInkPicture& pic, int side) {
    QImage paper(side, side, QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter p(&paper);
        p.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer(svg).render(&p, QRectF(0, 0, side, side));
    }
    QImage cover(side, side, QImage::Format_ARGB32);
    cover.fill(Qt::transparent);
    {
        QPainter p(&cover);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(side / pic.Size.width(), side / pic.Size.height());
        for (const TInkArea& a : pic.Areas) p.fillPath(a.Path, QColor(0, 0, 0, std::lround(a.Strength * 255)));
    }
    std::vector<int> want, got;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const QRgb c = paper.pixel(x, y);
            want.push_back(255 - std::min({qRed(c), qGreen(c), qBlue(c)}));
            got.push_back(qAlpha(cover.pixel(x, y)));
        }
    return {want, got};
}

struct Overlap {
    const char* name;
    int count;
    const char* fill;
    bool mixTurns;
};
std::ostream& operator<<(std::ostream& os, const Overlap& o) { return os << o.name; }

class OverlappingShapes : public EmblemFiles, public testing::WithParamInterface<Overlap> {};

// A tint is inked once where its shapes overlap, whichever way each turns.
TEST_P(OverlappingShapes, InkEachSpotOnceAtItsStrength) {
    const Overlap& o = GetParam();
    const QByteArray svg = Circles(o.count, o.fill, o.mixTurns);
    const QString file = Put("circles.svg", svg);
    TPlacedEmblem e;
    e.Kind = TEmblemKind::File;
    e.File = file.toStdString();
    const auto picture = LoadEmblemPicture(e);
    // Vectors must be present, so these files are expected to load as vector areas rather than be
    // refused or turned into pixels.
    ASSERT_TRUE(picture->Vectors);
    const auto [want, got] = InkBoth(svg, *picture->Vectors, 200);
    // A pixel is off when its ink differs by more than 40 of 255. It is inked when got exceeds 40.
    long off = 0, inked = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        off += std::abs(want[i] - got[i]) > 40;
        inked += got[i] > 40;
    }
    // At 200 × 200 pixels, at least 4000 pixels must be inked. Fewer than 200 may be off.
    EXPECT_GT(inked, 200 * 200 / 10);
    // Edges aside (a ring of antialiased pixels), every pixel as on white.
    EXPECT_LT(off, long(want.size() / 200)) << off << " of " << want.size();
}

// 300 circles in each row. HalfOpaque combines 50% alpha with mixed winding, so a stacked overlap
// must not darken beyond one layer.
const Overlap Overlaps[] = {
    {"FullInk", 300, "#d00000", false},
    {"Tint", 300, "#ff9999", false},
    {"TintTurningBothWays", 300, "#ff9999", true},
    {"HalfOpaque", 300, "rgba(255,0,0,0.5)", true},
};
INSTANTIATE_TEST_SUITE_P(Emblem, OverlappingShapes, testing::ValuesIn(Overlaps),
                         [](const auto& info) { return std::string(info.param.name); });

class EmblemRefusals : public EmblemFiles {};

// Each refused at once, naming the file and the reason.
TEST_F(EmblemRefusals, NameTheFileAndTheReason) {
    // 4096 × 2048 is 8,388,608 pixels, over the 4-megapixel cap. The 2048 × 2048 picture at the
    // end (4,194,304 pixels) must load with no refusal.
    QImage big(4096, 2048, QImage::Format_RGB32);
    big.fill(Qt::white);
    const QString bigPng = dir.filePath("big.png");
    ASSERT_TRUE(big.save(bigPng));
    const QString fifo = dir.filePath("pipe.svg");
    // mkfifo makes a named pipe, which is expected to be refused by its type ("Not a regular
    // file"), like /dev/zero below.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    QByteArray many = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)";
    // SvgElements groups plus the root svg element make one element more than the cap.
    for (int i = 0; i < EmblemCaps::SvgElements; ++i) many += "<g/>";
    many += "</svg>";
    // Full ink and a tint taking turns, each cutting into all below it.
    QByteArray layered = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)";
    // 1000 radius-12 circles on a radius-30 ring, alternating #f00 and #f99 so that each tint
    // overlaps the other repeatedly.
    for (int i = 0; i < 1000; ++i)
        layered += QStringLiteral(R"(<circle cx="%1" cy="%2" r="12" fill="%3"/>)")
                       .arg(50 + 30 * std::cos(i * 0.7))
                       .arg(50 + 30 * std::sin(i * 0.7))
                       .arg(i % 2 ? "#f00" : "#f99")
                       .toUtf8();
    layered += "</svg>";
    // About 100 KB of text: each letter becomes its outline, a dozen path
    // elements a byte.
    QByteArray text = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)";
    // 90 lines, each with 40 copies of a 28-character phrase, give 100,800 characters of text
    // inside the file.
    for (int i = 0; i < 90; ++i)
        text += QStringLiteral(R"(<text x="0" y="%1" font-size="2" fill="#c00">%2</text>)")
                    .arg(i + 1)
                    .arg(QString("Sigilcraft seal emblem text ").repeated(40))
                    .toUtf8();
    text += "</svg>";
    // The expected limit is a fixed allowance plus one per byte of this file, as the refusal
    // message spells out.
    const std::string textCap = std::to_string(EmblemPathElementsPerFile + text.size());

    const struct {
        QString file;
        std::string reason;
    } rows[] = {
        {dir.filePath("missing.svg"), "No such file or directory"},
        {dir.path(), "Is a directory"},
        {fifo, "Not a regular file"},
        {"/dev/zero", "Not a regular file"},
        {Put("huge.svg", QByteArray(EmblemCaps::FileBytes + 1, ' ')), "Larger than 8 MB, the most read"},
        {Put("many.svg", many), "more than 50000 SVG elements"},
        {Put("cut.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle"), "not an SVG picture (Premature end of document.)"},
        {Put("text.png", "not a picture"), "not a PNG or SVG picture"},
        {Put("layered.svg", layered), "its shapes cut each other too often to be drawn as vectors"},
        {Put("text.svg", text), "its outlines have more than " + textCap +
                                    " points and curves, the most this file may give (text counts as the outlines of "
                                    "its letters; 20000 and one a byte of the file are allowed, 500000 at most)"},
        {bigPng, "4096 x 2048 pixels; allowed at most 4 megapixels"},
    };
    // Each refusal has the form "emblem.file: cannot read '<path>': " followed by the reason,
    // using the path exactly as passed in.
    for (const auto& r : rows)
        EXPECT_EQ(Load(r.file), "emblem.file: cannot read '" + r.file.toStdString() + "': " + r.reason);
    QImage ok(2048, 2048, QImage::Format_RGB32);
    ok.fill(Qt::red);
    const QString okPng = dir.filePath("ok.png");
    ASSERT_TRUE(ok.save(okPng));
    EXPECT_EQ(Load(okPng), "");
}

struct EmblemPlace {
    const char* name;
    const char* shape;  // "42" round, "WxH" with a kind
    const char* kind;
    double size, offset;
    bool warns;
};
std::ostream& operator<<(std::ostream& os, const EmblemPlace& p) { return os << p.name; }

class EmblemPlacement : public testing::TestWithParam<EmblemPlace> {};

// All texts are cleared, so every warning counted comes from the emblem. Exactly one warning
// starting "emblem: " is expected when the row warns, and none otherwise.
TEST_P(EmblemPlacement, OutsideTheSealIsAWarning) {
    const EmblemPlace& p = GetParam();
    TSealDesign d = LoadPreset("company");
    d.Title.Text.clear();
    d.Code.Text.clear();
    d.Lines.clear();
    SetDesignField(d, "shape.kind", p.kind);
    const std::string shape = p.shape;
    const auto x = shape.find('x');
    if (x == std::string::npos) {
        SetDesignField(d, "shape.diameter", shape);
    } else {
        // Width and height are set directly on the shape rather than through SetDesignField.
        d.Shape.WidthMm = std::stod(shape.substr(0, x));
        d.Shape.HeightMm = std::stod(shape.substr(x + 1));
    }
    d.Emblem.Kind = TEmblemKind::Builtin;
    d.Emblem.Index = 0;
    d.Emblem.SizeMm = p.size;
    d.Emblem.OffsetMm = p.offset;
    const TSealLayout l = LayoutSeal(d);
    int emblemWarnings = 0;
    for (const TMessage& w : l.Warnings) emblemWarnings += w.English().rfind("emblem: ", 0) == 0;
    EXPECT_EQ(emblemWarnings, p.warns ? 1 : 0) << testing::PrintToString(EnglishTexts(l.Warnings));
}

// The rows are consistent with the offset moving the emblem's centre downward. On the 42 mm circle
// (radius 21), a 14 mm emblem offset by 20 reaches 27, which is outside. In the 30 × 30 oval
// (half-height 15), an offset of +5 reaches 12 and fits, while −10 reaches 17 and does not. A 22
// mm emblem exceeds the 20 mm rectangle height.
const EmblemPlace EmblemPlaces[] = {
    {"Centred", "42", "round", 14, 0, false},
    {"FillsTheCircle", "42", "round", 42, 0, false},
    {"WiderThanTheCircle", "42", "round", 44, 0, true},
    {"BelowTheCircle", "42", "round", 14, 20, true},
    {"FarAbove", "42", "round", 10, -75, true},
    {"InTheRectangle", "30x20", "rect", 20, 0, false},
    {"TallerThanTheRectangle", "30x20", "rect", 22, 0, true},
    {"OffTheOvalsTop", "40x30", "oval", 14, -10, true},
    {"InTheOval", "40x30", "oval", 14, 5, false},
};
INSTANTIATE_TEST_SUITE_P(Layout, EmblemPlacement, testing::ValuesIn(EmblemPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- design files

TEST(DesignFile, RelativeEmblemIsTakenFromTheDesignsFolder) {
    // A relative emblem path is resolved against the design file's own folder, with ".."
    // collapsed. So "pictures/../pictures/e.svg" becomes a/pictures/e.svg, and that file need not
    // exist.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("a/pictures"));
    const QString design = dir.filePath("a/d.json");
    QFile f(design);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"format": "sigilcraft-seal-design", "version": 1, "emblem": {"file": "pictures/../pictures/e.svg"}})");
    f.close();
    EXPECT_EQ(LoadDesignFile(design.toStdString()).Emblem.File, dir.filePath("a/pictures/e.svg").toStdString());
}

}  // namespace
