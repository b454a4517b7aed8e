// The engine's messages in Chinese: every kind has its translation, and the
// studio shows the layout's warnings and the engine's refusals translated.
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <set>

#include "StudioFixture.h"
#include "seal/model/MessageText.h"
#include "ui/common/Translations.h"
#include "ui/studio/StudioEngine.h"

namespace {

TMessageKind KindAt(int k) { return static_cast<TMessageKind>(k); }

QSet<QString> Placeholders(const QString& text) {
    QSet<QString> found;
    for (const auto& m : QRegularExpression(QStringLiteral("%[1-9]")).globalMatch(text)) found << m.captured();
    return found;
}

}  // namespace

// A kind added without a Chinese text, or one whose text lost or gained a
// %N, fails here by name.
TEST(EngineMessages, EveryKindHasAChineseTextWithTheSameArguments) {
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/i18n/sigilcraft_zh_CN.qm")));
    std::set<std::string> names;
    for (int k = 0; k < MessageKindCount; ++k) {
        const TMessageKind kind = KindAt(k);
        const std::string name = MessageKindName(kind);
        SCOPED_TRACE(name);
        EXPECT_NE(name, "unknown");
        EXPECT_TRUE(names.insert(name).second) << "two kinds share the name";
        const QString source = QString::fromUtf8(MessageSource(kind));
        ASSERT_FALSE(source.isEmpty());
        const QString chinese = zh.translate(MessageContext, MessageSource(kind));
        EXPECT_FALSE(chinese.isEmpty()) << "no Chinese for: " << source.toStdString();
        EXPECT_NE(chinese, source);
        EXPECT_TRUE(chinese.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))))
            << chinese.toStdString();
        EXPECT_EQ(Placeholders(chinese), Placeholders(source)) << chinese.toStdString();
    }
}

TEST(EngineMessages, ArgumentsGoInOnceAndTheFieldStaysInFront) {
    // An argument holding "%2" is text, not a place for the next one.
    EXPECT_EQ(FillMessage("%1 and %2 overlap", {"a%2", "b"}), "a%2 and b overlap");
    EXPECT_EQ(TMessage(TMessageKind::ItemsOverlap, {"title", "code"}).English(), "title and code overlap");
    EXPECT_EQ(TMessage(TMessageKind::TextTallerThanFrame, {"9.00"}, "title.height").English(),
              "title.height: 9.00 mm does not fit inside the frame");
    // Errors raised with a message keep it, and their text is its English.
    try {
        throw EDesignError("ink", TMessageKind::InkUnknown, {"mauve"});
    } catch (const Exception& e) {
        ASSERT_NE(e.Said(), nullptr);
        EXPECT_EQ(e.Said()->Kind, TMessageKind::InkUnknown);
        EXPECT_STREQ(e.what(), "ink: 'mauve' is not an ink; allowed red, green, blue, purple or #RRGGBB");
        EXPECT_EQ(ErrorText(e).toStdString(), e.what());  // no translator: English
    }
}

// The studio in Chinese, with designs the engine warns about or refuses:
// what the status bar says is Chinese, the field names as the file has them.
struct ChineseCase {
    const char* name;
    void (*change)(TSealDesign&);
    bool refused;
    const char* chinese;  // a piece of the translation
    const char* english;  // a piece of the English that must not show
};
std::ostream& operator<<(std::ostream& os, const ChineseCase& c) { return os << c.name; }

class StudioInChinese : public StudioTest, public ::testing::WithParamInterface<ChineseCase> {
protected:
    void SetUp() override {
        InstallTranslations(*qApp, ChooseLanguage(QStringLiteral("zh_CN")));
        StudioTest::SetUp();
    }
    void TearDown() override {
        StudioTest::TearDown();
        InstallTranslations(*qApp, ChooseLanguage(QStringLiteral("en")));
    }
};

TEST_P(StudioInChinese, ShowsTheEngineMessageInChinese) {
    const ChineseCase& c = GetParam();
    w->NewDesign(StudioPreset("company"));
    TSealDesign d = w->Design();
    c.change(d);
    EXPECT_EQ(w->Edit(d, "test"), !c.refused);
    Settle();
    const QString said = w->WarningLabel->text();
    EXPECT_TRUE(said.contains(QString::fromUtf8(c.chinese))) << said.toStdString();
    EXPECT_FALSE(said.contains(QString::fromUtf8(c.english))) << said.toStdString();
    EXPECT_TRUE(errors.empty());
}

const ChineseCase ChineseCases[] = {
    {"TitleOverTheCode",
     [](TSealDesign& d) {
         d.Code.Text = "1101080012345";
         d.Code.SpanDeg = 140;
         d.Title.AutoArc = false;
         d.Title.StartDeg = -135;
         d.Title.EndDeg = 135;
     },
     false, "title 与 code 重叠", "overlap"},
    {"FaceNotInstalled", [](TSealDesign& d) { d.Title.Face = "No Such Face 123"; }, false,
     "字体“No Such Face 123”未安装", "is not installed"},
    {"CharacterNoFaceHas", [](TSealDesign& d) { d.Title.Text = "\u0378"; }, true,
     "title.text: 已安装的字体中没有字符 U+0378", "No installed face"},
    {"RingsTooDeep",
     [](TSealDesign& d) {
         d.Shape.WidthMm = d.Shape.HeightMm = 30;
         d.Border.WidthMm = 5, d.Border.InnerGapMm = 10, d.Border.InnerWidthMm = 3;
     },
     true, "border.width: 边环共 18 毫米宽，30 毫米的印章内已没有余地", "leave no room"},
    // The unit, an argument, in Chinese too.
    {"RingOutOfRange", [](TSealDesign& d) { d.Border.WidthMm = 7; }, true,
     "border.width: 7 超出范围；允许 0 到 5 毫米，步长 0.05 毫米", "out of range"},
    // A user's text that spells a unit stays as typed.
    {"InkNamedLikeAUnit", [](TSealDesign& d) { d.Ink = "mm"; }, true, "ink: “mm”不是印色", "is not an ink"},
};
INSTANTIATE_TEST_SUITE_P(Studio, StudioInChinese, ::testing::ValuesIn(ChineseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StudioTest, ADesignFileErrorIsShownInChinese) {
    InstallTranslations(*qApp, ChooseLanguage(QStringLiteral("zh_CN")));
    QFile f(File("bad.sigil.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"format": "sigilcraft-seal-design", "version": 1, "title": {"height": "tall"}})");
    f.close();
    w->OpenDesign(File("bad.sigil.json"));
    InstallTranslations(*qApp, ChooseLanguage(QStringLiteral("en")));
    ASSERT_EQ(errors.size(), 1u);
    // The kind of value found is a word of the message too.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("title.height: 应为数字，实为 文字"))) << errors[0].toStdString();
}
