// Which face a seal is drawn in, and which characters no face can draw.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QStringList>

#include "TestRows.h"
#include "seal/render/FontResolve.h"
#include "seal/classic/SealSettings.h"

namespace {

struct ChoiceCase {
    const char* name;
    std::string requested;
    std::vector<std::string> installed;
    std::string family;
    bool substituted;
};

class FaceChoice : public ::testing::TestWithParam<ChoiceCase> {};

// Fallback order for every row. "FirstPreferredWins" installs these faces in the opposite order
// and still expects the first entry here, so this list's order decides the choice, not the
// installed list's order.
const std::vector<std::string> kPreferred{"宋体", "Noto Serif CJK SC"};

}  // namespace

// ChooseFace receives the requested face, the installed families, the preference list and a
// last-resort family. The rows show three rules. A request is matched case-insensitively and the
// installed spelling is returned. An empty request takes the first installed preferred face
// without counting as a substitution. "System Sans" is returned only when no preferred face is
// installed.
TEST_P(FaceChoice, PicksAnInstalledFace) {
    const ChoiceCase& c = GetParam();
    const TFaceChoice got = ChooseFace(c.requested, c.installed, kPreferred, "System Sans");
    // Requested is expected back exactly as asked, even when Family differs from it.
    EXPECT_EQ(got.Requested, c.requested);
    EXPECT_EQ(got.Family, c.family);
    EXPECT_EQ(got.Substituted, c.substituted);
}

INSTANTIATE_TEST_SUITE_P(
    Seal, FaceChoice,
    ::testing::Values(
        ChoiceCase{"InstalledAsSpelledThere", "dejavu SANS", {"DejaVu Sans", "Noto Serif CJK SC"}, "DejaVu Sans", false},
        ChoiceCase{"MissingTakesThePreferredOrder", "方正小标宋简体", {"DejaVu Sans", "noto serif cjk sc"},
                   "noto serif cjk sc", true},
        ChoiceCase{"FirstPreferredWins", "Gone", {"Noto Serif CJK SC", "宋体"}, "宋体", true},
        ChoiceCase{"NoneAskedIsNoSubstitution", "", {"Noto Serif CJK SC"}, "Noto Serif CJK SC", false},
        ChoiceCase{"NothingPreferredInstalled", "Gone", {"DejaVu Sans"}, "System Sans", true},
        ChoiceCase{"NothingAtAll", "", {}, "System Sans", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The warning quotes the requested face and the face used. It is empty whenever Substituted is
// false.
TEST(SealFaces, WarningNamesBothFaces) {
    EXPECT_EQ(SubstitutionWarning({"Gone", "Noto Serif CJK SC", true}),
              "The face 'Gone' is not installed; using 'Noto Serif CJK SC'");
    EXPECT_EQ(SubstitutionWarning({"DejaVu Sans", "DejaVu Sans", false}), "");
}

// Runs against the real font database. A missing face falls back to DefaultSealFace(), and that
// face must itself be installed.
TEST(SealFaces, ResolveUsesTheInstalledFaces) {
    const TFaceChoice missing = ResolveFace("No Such Face 123");
    EXPECT_TRUE(missing.Substituted);
    EXPECT_EQ(missing.Family, DefaultSealFace());
    EXPECT_TRUE(QFontDatabase::families().contains(QString::fromStdString(missing.Family)));
    const TFaceChoice none = ResolveFace("");
    EXPECT_FALSE(none.Substituted);
    EXPECT_FALSE(none.Family.empty());
}

namespace {

// An empty family stands for the default seal face.
struct TMissingCase {
    const char* name;
    std::string text, family;
    std::vector<std::string> missing;
};

class MissingCharacterRows : public ::testing::TestWithParam<TMissingCase> {};

// An empty family in a row is replaced by the default seal face before MissingCharacters is
// called.
TEST_P(MissingCharacterRows, AreThoseNoFaceHas) {
    const TMissingCase& c = GetParam();
    const std::string face = DefaultSealFace();
    ASSERT_FALSE(face.empty());
    EXPECT_EQ(MissingCharacters(c.text, c.family.empty() ? face : c.family), c.missing) << c.text;
}

// The rows show which characters are reported. A character counts as missing only when no
// installed face draws it, not merely the named one. Duplicates are reported once, in first-seen
// order. Blanks, joiners and controls are never reported.
INSTANTIATE_TEST_SUITE_P(
    SealFaces, MissingCharacterRows,
    ::testing::Values(TMissingCase{"DefaultTitleAndDate", "预祝砚舟论坛改革圆满成功 2026年12月", "", {}},
                      // Not in DejaVu Sans, but another installed face draws them.
                      TMissingCase{"AnotherFaceDraws", "专用章", "DejaVu Sans", {}},
                      // Unassigned and private code points; each reported once, in order.
                      TMissingCase{"UnassignedOnceInOrder", "印\u0378章\U0010FFFD\u0378", "", {"\u0378", "\U0010FFFD"}},
                      // Blanks, joiners and controls need no glyph.
                      TMissingCase{"BlanksJoinersControls", "\u3000\u200D\t\u00A0", "", {}},
                      TMissingCase{"Empty", "", "", {}}),
    RowName());

}  // namespace

// With one character the message uses "character", with more it uses "characters". Each entry
// gives U+ and the hex code point, then the character in quotes, and entries are comma-separated.
TEST(SealFaces, MissingCharactersMessageGivesCodePoints) {
    EXPECT_EQ(MissingCharactersMessage({"\u0378"}), "No installed face has the character U+0378 \"\u0378\"");
    EXPECT_EQ(MissingCharactersMessage({"\u0378", "\U0010FFFD"}),
              "No installed face has the characters U+0378 \"\u0378\", U+10FFFD \"\U0010FFFD\"");
}
