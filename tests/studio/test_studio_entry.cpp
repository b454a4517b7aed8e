// Ways into the studio and its languages: 更多… in the classic window, and
// the Chinese and English texts of the studio and of Qt's own dialogs.
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

#include <map>

#include "StudioFixture.h"
#include "TestRows.h"
#include "seal/classic/ClassicDesign.h"
#include "seal/render/SealLayout.h"
#include "ui/studio/StudioProperties.h"
#include "ui/classic/SavePictureDialog.h"
#include "ui/common/Translations.h"
#include "ui/WindowFixture.h"

namespace {

// The button's place and size are checked to the pixel, so any change to the window's layout must
// update this rectangle; its font must match Save's, and its right edge must end before Save's
// left edge.
TEST_F(WindowTest, MoreButtonSitsLeftOfSaveInTheSameRow) {
    EXPECT_EQ(frm->BtnMore->text(), "更多…");
    EXPECT_EQ(frm->BtnMore->geometry(), QRect(424, 297, 75, 25));
    EXPECT_EQ(frm->BtnMore->font(), frm->BtnSave->font());
    EXPECT_LT(frm->BtnMore->geometry().right(), frm->BtnSave->geometry().left());
    // A stop of its own after the window's own order.
    frm->ComboBoxEx1->setFocus();
    // Tab from the combo box lands on 更多…, so the button comes directly after the combo box in the
    // window's focus order.
    QTest::keyClick(frm->ComboBoxEx1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), frm->BtnMore);
}

TEST_F(WindowTest, MoreOpensTheStudioOnTheClassicSeal) {
    // Qt's test mode points standard locations at test folders, so the studio this opens reads and
    // writes nothing of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // The field is cleared first, so the typed title is the whole title rather than an addition to
    // the old text.
    Retype(frm->EdtSignTitle, "");
    TypeText(frm->EdtSignTitle, "测试科技有限公司");
    frm->Blue->click();
    QTest::mouseClick(frm->BtnMore, Qt::LeftButton);
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    ASSERT_FALSE(frm->Studio.isNull());
    TStudioWindow* s = frm->Studio;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s));
    // A short wait lets the queued layout and paint events run before the design and the preview
    // picture are read.
    QTest::qWait(10);
    // The studio starts on exactly what ClassicToDesign makes of the window's current settings and
    // geometry, with no later changes.
    EXPECT_EQ(s->Design(), ClassicToDesign(frm->CurrentSettings(), frm->Geometry()));
    EXPECT_EQ(s->Design().Title.Text, "测试科技有限公司");
    EXPECT_EQ(s->Design().Ink, "blue");
    EXPECT_EQ(s->Properties->TitleText->text(), "测试科技有限公司");
    // The diameter as the window sets it, not as its preview rounds it.
    EXPECT_DOUBLE_EQ(s->Design().Shape.WidthMm, 40);
    EXPECT_EQ(s->Properties->ShapeWidth->text(), "40.00 mm");
    EXPECT_GT(InkPixels(s->Preview->LastPicture()), 0);
    // The undo stack is marked clean before closing, so the window closes as a document with no
    // unsaved changes.
    s->Undo->setClean();
    s->close();
}

// A long title and two riders that the preview draws past the ring: the
// engine refuses that design as it is, and 更多… still opens the studio,
// with the lines brought inside and a notice saying so.
TEST_F(WindowTest, MoreNeverRefusesALineOutsideTheBorder) {
    QStandardPaths::setTestModeEnabled(true);
    Retype(frm->EdtSignTitle, "");
    TypeText(frm->EdtSignTitle, "深圳市腾达电子科技发展贸易国际物流有限公司");
    Retype(frm->EdtRider1, "");
    TypeText(frm->EdtRider1, "合同专用章");
    const TSealDesign raw = ClassicToDesign(frm->CurrentSettings(), frm->Geometry());
    // This first proves the raw design really fails in LayoutSeal; if it laid out without error,
    // the test would show nothing, so it fails outright.
    try {
        LayoutSeal(raw);
        FAIL() << "the engine takes the raw design; the case shows nothing";
    } catch (const EDesignError& e) {
        EXPECT_NE(std::string(e.what()).find("puts the line outside the border"), std::string::npos) << e.what();
    }
    QTest::mouseClick(frm->BtnMore, Qt::LeftButton);
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    ASSERT_FALSE(frm->Studio.isNull());
    TStudioWindow* s = frm->Studio;
    EXPECT_DOUBLE_EQ(s->Design().Shape.WidthMm, 40);
    EXPECT_EQ(s->Design().Title.Text, raw.Title.Text);
    ASSERT_EQ(s->Design().Lines.size(), raw.Lines.size());
    // The lines keep their count but differ from the raw ones: they are moved inside the border,
    // not dropped.
    EXPECT_NE(s->Design().Lines, raw.Lines);
    EXPECT_TRUE(s->statusBar()->currentMessage().contains("moved from")) << s->statusBar()->currentMessage().toStdString();
    s->Undo->setClean();
    s->close();
}

// The same carried-over notice in the Chinese window is Chinese, the
// line's field name as the design file spells it.
TEST_F(WindowTest, MoreSaysWhatItMovedInChinese) {
    QStandardPaths::setTestModeEnabled(true);
    // Chinese is installed only for the click that makes the notice; English is installed again
    // straight afterwards, so later tests run in English, while the message already shown stays
    // Chinese.
    ASSERT_TRUE(InstallTranslations(*QCoreApplication::instance(), ChooseLanguage("zh_CN")));
    Retype(frm->EdtSignTitle, "");
    TypeText(frm->EdtSignTitle, "深圳市腾达电子科技发展贸易国际物流有限公司");
    Retype(frm->EdtRider1, "");
    TypeText(frm->EdtRider1, "合同专用章");
    QTest::mouseClick(frm->BtnMore, Qt::LeftButton);
    InstallTranslations(*QCoreApplication::instance(), ChooseLanguage("en"));
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    ASSERT_FALSE(frm->Studio.isNull());
    TStudioWindow* s = frm->Studio;
    const QString said = s->statusBar()->currentMessage();
    // The notice names the line by its design-file path, lines[ followed by its index, and nothing
    // of the English wording may remain in it.
    EXPECT_TRUE(said.startsWith(QStringLiteral("已移入边框之内：lines["))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("以落在边框之内"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("moved from"))) << said.toStdString();
    s->Undo->setClean();
    s->close();
}

namespace {

// One row of the choice: asked is the requested language, empty when none is given; language and
// territory make the system locale; expected is the language ChooseLanguage must pick.
struct LanguageCase {
    const char* name;
    const char* asked;
    QLocale::Language language;
    QLocale::Territory territory;
    QLocale::Language expected;
};

class StudioLanguageChoice : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(StudioLanguageChoice, ChineseUnderAChineseLocaleEnglishOtherwise) {
    const LanguageCase& r = GetParam();
    const QLocale system(r.language, r.territory);
    EXPECT_EQ(ChooseLanguage(r.asked, system).language(), r.expected) << r.asked << " " << system.name().toStdString();
}

// An empty request follows the system, where Chinese in China or Taiwan gives Chinese and French
// or the C locale gives English; a request given by name wins over the system locale either way.
INSTANTIATE_TEST_SUITE_P(
    StudioLanguage, StudioLanguageChoice,
    ::testing::Values(LanguageCase{"China", "", QLocale::Chinese, QLocale::China, QLocale::Chinese},
                      LanguageCase{"Taiwan", "", QLocale::Chinese, QLocale::Taiwan, QLocale::Chinese},
                      LanguageCase{"France", "", QLocale::French, QLocale::France, QLocale::English},
                      LanguageCase{"CLocale", "", QLocale::C, QLocale::AnyTerritory, QLocale::English},
                      LanguageCase{"ChineseAskedUnderGerman", "zh_CN", QLocale::German, QLocale::AnyTerritory,
                                   QLocale::Chinese},
                      LanguageCase{"EnglishAskedUnderChinese", "en", QLocale::Chinese, QLocale::China,
                                   QLocale::English}),
    RowName());

}  // namespace

TEST(StudioLanguage, ChineseTranslatesTheStudioAndQtsDialogs) {
    QCoreApplication& app = *QCoreApplication::instance();
    ASSERT_TRUE(InstallTranslations(app, ChooseLanguage("zh_CN")));
    EXPECT_EQ(QCoreApplication::translate("TStudioWindow", "&File"), "文件(&F)");
    EXPECT_EQ(QCoreApplication::translate("TStudioProperties", "Shape"), "形状");
    // Qt's own file dialog, as the classic window's save dialog shows it.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "&Save"), "&Save");
    {
        // The classic save dialog's picture pane.
        TPicturePane pane;
        const auto buttons = pane.findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text(), "放大查看");
    }
    {
        QTemporaryDir dir;
        // The window's settings go to a file in a temporary folder, which is removed when this
        // scope ends.
        TStudioWindow s(nullptr, dir.filePath("s.ini"));
        EXPECT_EQ(s.ActOpen->text(), "打开(&O)…");
        EXPECT_EQ(s.ActSign->text(), "签章到 PDF(&G)…");
        s.Undo->setClean();
    }
    // Going back to English also drops Qt's Chinese dialog texts, as the last check shows.
    ASSERT_TRUE(InstallTranslations(app, ChooseLanguage("en")));
    EXPECT_EQ(QCoreApplication::translate("TStudioWindow", "&File"), "&File");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Save"), "&Save");
}

namespace {

class StudioMenuKeys : public ::testing::TestWithParam<const char*> {};

// In each language no two entries of one menu share an access key, so
// Alt and the letter always reach one entry.
TEST_P(StudioMenuKeys, NoTwoEntriesOfAMenuShareAnAccessKey) {
    QCoreApplication& app = *QCoreApplication::instance();
    const char* language = GetParam();
    ASSERT_TRUE(InstallTranslations(app, ChooseLanguage(language)));
    QTemporaryDir dir;
    TStudioWindow s(nullptr, dir.filePath("s.ini"));
    int menus = 0;
    // Only menu-bar entries that open a menu are checked; each menu gets its own key map, so two
    // different menus may use the same letter.
    for (QAction* top : s.menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!menu) continue;
        ++menus;
        std::map<QChar, QString> keys;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            const QString text = a->text();
            // The first ampersand marks the key, and the letter after it is upper-cased so f and F
            // count as one key; for 文件(&F) the ampersand is at index 3 and the key is F.
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            ASSERT_GE(amp, 0) << "no access key: " << text.toStdString();
            const QChar key = text.at(amp + 1).toUpper();
            // emplace leaves the map unchanged when the key is already there and returns false,
            // with it pointing at the earlier entry, which names both entries in the message.
            const auto [it, fresh] = keys.emplace(key, text);
            EXPECT_TRUE(fresh) << menu->title().toStdString() << ": " << it->second.toStdString() << " and "
                               << text.toStdString() << " share " << QString(key).toStdString();
        }
    }
    // At least four menus must be found, so a menu bar that came up empty cannot pass the test.
    EXPECT_GE(menus, 4);
    s.Undo->setClean();
}

INSTANTIATE_TEST_SUITE_P(StudioLanguage, StudioMenuKeys, ::testing::Values("zh_CN", "en"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Any parameter other than en is named Chinese.
                             return std::string(info.param) == "en" ? std::string("English") : std::string("Chinese");
                         });

}  // namespace

TEST(StudioLanguage, EveryStringHasItsChineseTranslation) {
    QFile ts(QStringLiteral(SIGIL_SOURCE_DIR "/ui/i18n/sigilcraft_zh_CN.ts"));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    const QByteArray text = ts.readAll();
    // A finished entry is written as a bare <translation> tag, while an unfinished one carries
    // type="unfinished", so the count counts only finished entries, and any unfinished entry at
    // all fails the test.
    EXPECT_GT(text.count("<translation>"), 100);
    EXPECT_EQ(text.count("type=\"unfinished\""), 0);
}

}  // namespace
