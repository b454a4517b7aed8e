// sigilcraft-cli speaks the locale's language for messages: Chinese under a
// Chinese locale (LC_ALL, then LC_MESSAGES, then LANG), English otherwise,
// and --json and files stay English whatever the locale.
#include <gtest/gtest.h>

#include "CliRunner.h"

class CliLanguage : public CliTest {};

struct LanguageCase {
    const char* name;
    const char* env;
    bool chinese;
};
std::ostream& operator<<(std::ostream& os, const LanguageCase& c) { return os << c.name; }

class CliLanguageRows : public CliTest, public ::testing::WithParamInterface<LanguageCase> {};

// A warning (a face not installed) and an error (a design file's bad
// field), each in the language the environment picks.
TEST_P(CliLanguageRows, WarningsAndErrorsFollowTheLocale) {
    const LanguageCase& c = GetParam();
    ASSERT_EQ(Run("make --font 'No Such Face' -o '" + Path("s.png") + "'", c.env), 0) << err_;
    const std::string englishWarning = "sigilcraft-cli: warning: The face 'No Such Face' is not installed; using '";
    const std::string chineseWarning = "sigilcraft-cli: warning: 字体“No Such Face”未安装；改用“";
    EXPECT_EQ(err_.find(c.chinese ? chineseWarning : englishWarning), 0u) << err_;
    EXPECT_EQ(err_.find(c.chinese ? englishWarning : chineseWarning), std::string::npos) << err_;

    {
        std::ofstream f(Path("bad.json"));
        f << R"({"format": "sigilcraft-seal-design", "version": 1, "title": {"height": "tall"}})";
    }
    ASSERT_EQ(Run("make --design '" + Path("bad.json") + "' -o '" + Path("t.png") + "'", c.env), 1);
    const std::string english = "sigilcraft-cli: " + Path("bad.json") + ": title.height: expected a number, got a text\n";
    const std::string chinese = "sigilcraft-cli: " + Path("bad.json") + ": title.height: 应为数字，实为 文字\n";
    EXPECT_EQ(err_, c.chinese ? chinese : english);
    EXPECT_FALSE(std::filesystem::exists(Path("t.png")));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliLanguageRows,
    ::testing::Values(LanguageCase{"LangC", "LC_ALL= LC_MESSAGES= LANG=C", false},
                      LanguageCase{"LangChinese", "LC_ALL= LC_MESSAGES= LANG=zh_CN.UTF-8", true},
                      LanguageCase{"MessagesOverLang", "LC_ALL= LC_MESSAGES=zh_CN.UTF-8 LANG=en_US.UTF-8", true},
                      LanguageCase{"AllOverMessages", "LC_ALL=C LC_MESSAGES=zh_CN.UTF-8 LANG=zh_CN.UTF-8", false},
                      LanguageCase{"Unset", "LC_ALL= LC_MESSAGES= LANG=", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The strict refusal and the pixel cap: the refusals a script meets most.
TEST_F(CliLanguage, RefusalsInChinese) {
    const std::string zh = "LC_ALL= LC_MESSAGES= LANG=zh_CN.UTF-8";
    ASSERT_EQ(Run("make --set shape.diameter=150 --dpi 2350 -o '" + Path("big.png") + "'", zh), 1);
    EXPECT_NE(err_.find("150 × 150 毫米的印章在 2350 DPI 下为 13971 × 13971 像素"), std::string::npos) << err_;
    ASSERT_EQ(Run("make --title 一二三四五六七八九十一二三四五六七八九十一二三四 --set title.arc=-135,135 --code 1101080012345 "
                  "--strict -o '" + Path("s.png") + "'", zh),
              1);
    EXPECT_NE(err_.find("sigilcraft-cli: --strict: 印章的内容重叠或靠得太近"), std::string::npos) << err_;
    EXPECT_FALSE(std::filesystem::exists(Path("s.png")));
}

// Machine-readable output stays English under a Chinese locale.
TEST_F(CliLanguage, LayoutJsonStaysEnglish) {
    ASSERT_EQ(Run("make --font 'No Such Face' --title 一二三四五六七八九十一二三四五六七八九十 --layout '" +
                      Path("l.json") + "'",
                  "LC_ALL= LC_MESSAGES= LANG=zh_CN.UTF-8"),
              0)
        << err_;
    const std::string layout = ReadText(Path("l.json"));
    EXPECT_NE(layout.find("title: 20 characters do not fit over"), std::string::npos) << layout;
    EXPECT_EQ(layout.find("个字"), std::string::npos) << layout;
}
