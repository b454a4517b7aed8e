// How sigilcraft-cli reads its command line: the wording of wrong calls, the
// exit statuses, and the forms a value may take.
#include <filesystem>
#include <string>

#include "CliRunner.h"

namespace {

// One row of the Calls table. `name` becomes the test's name through the lambda at the end of
// INSTANTIATE_TEST_SUITE_P. The rows use exit statuses 0, 1 and 2.
struct ArgsCase {
    const char* name;
    std::string args;  // after the program name; "@" stands for the test's folder
    // The expected exit status. A 2 also makes StatusAndMessage require the usage text somewhere
    // on stderr, beyond the exact first line in `err`.
    int status;
    std::string err;   // the first line of stderr, exactly ("" for none)
    std::string out;   // a line stdout must hold ("" for no check)
};

// GoogleTest calls this to print a parameter in failure output. Only the argument string is shown,
// not the expected status or messages.
void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.args; }

// CliTest supplies Run, dir_, out_ and err_ as used below. The parameter is one ArgsCase.
class CliArgs : public CliTest, public testing::WithParamInterface<ArgsCase> {};

// With no newline, find gives npos and substr keeps the whole string. An empty stderr gives "", so
// a row with `err` "" passes only when stderr is empty or begins with a newline.
std::string FirstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

// Replaces every '@' with the whole folder path. For example, "-o @/a.png" with dir /tmp/t becomes
// "-o /tmp/t/a.png".
std::string Expand(std::string s, const std::string& dir) {
    for (std::size_t at; (at = s.find('@')) != std::string::npos;) s.replace(at, 1, dir);
    return s;
}

TEST_P(CliArgs, StatusAndMessage) {
    const ArgsCase& c = GetParam();
    // The folder is substituted before the run. On a mismatch the whole stderr is streamed, so the
    // failure shows what the program actually said.
    const int status = Run(Expand(c.args, dir_.string()));
    EXPECT_EQ(status, c.status) << err_;
    EXPECT_EQ(FirstLine(err_), c.err) << err_;
    // A malformed call must show the usage line as well as its own message. Rows with status 0 or
    // 1 skip this check.
    if (c.status == 2) {
        EXPECT_NE(err_.find("Usage: sigilcraft-cli "), std::string::npos) << err_;
    }
    if (!c.out.empty()) {
        EXPECT_NE(out_.find(c.out), std::string::npos) << out_;
    }
}

// Single-quoted, like the other paths passed to Run, so a folder name with spaces stays one
// argument.
const std::string kGif = "'" + GifSuiteDir() + "/animation.gif'";

INSTANTIATE_TEST_SUITE_P(
    Calls, CliArgs,
    testing::Values(
        ArgsCase{"NoCommand", "", 2, "Usage: sigilcraft-cli COMMAND [options]", ""},
        ArgsCase{"Help", "--help", 0, "", "  render [options] -o FILE\n"},
        ArgsCase{"Version", "--version", 0, "", "sigilcraft-cli "},
        ArgsCase{"UnknownCommand", "stamp-it", 2, "sigilcraft-cli: unknown command 'stamp-it'", ""},
        ArgsCase{"CommandHelp", "decode --help", 0, "", "Usage: sigilcraft-cli decode FILE.gif -o OUT.bmp [--frame N]\n"},
        ArgsCase{"HelpAfterOptionWithoutValue", "render -o --help", 0, "", "  --rider2-shift PX"},
        // Unknown options and missing values, in each command's words.
        ArgsCase{"RenderUnknown", "render -o @/a.png --bogus=1", 2, "sigilcraft-cli: unknown option '--bogus=1'", ""},
        ArgsCase{"RenderStray", "render stray -o @/a.png", 2, "sigilcraft-cli: unknown option 'stray'", ""},
        ArgsCase{"RenderNoValue", "render -o @/a.png --dpi", 2, "sigilcraft-cli: option '--dpi' needs a value", ""},
        ArgsCase{"ShortNoValue", "emblems -o", 2, "sigilcraft-cli: option '-o' needs a value", ""},
        ArgsCase{"FlagWithValue", "convert x.bmp -o @/a.gif --opaque=1", 2, "sigilcraft-cli: unknown option '--opaque=1'", ""},
        ArgsCase{"InfoUnknown", "info --xml " + kGif, 2, "sigilcraft-cli: unknown option --xml", ""},
        ArgsCase{"InfoFlagWithValue", "info --json=yes " + kGif, 2, "sigilcraft-cli: unknown option --json=yes", ""},
        ArgsCase{"DecodeNoValue", "decode " + kGif + " --frame", 2, "sigilcraft-cli: --frame needs a value", ""},
        ArgsCase{"TwoFiles", "info " + kGif + " " + kGif, 2, "sigilcraft-cli: only one file, please", ""},
        // A value checked by the command: first bad one named, failure status.
        ArgsCase{"FirstBadNumber", "render --title-size 4.5 --dpi x -o @/a.png", 1,
                 "sigilcraft-cli: '4.5' is not a valid integer value", ""},
        ArgsCase{"EmptyByEquals", "render --rider2-shift= -o @/a.png", 1,
                 "sigilcraft-cli: '' is not a valid integer value", ""},
        ArgsCase{"EmptyFrame", "decode " + kGif + " --frame= -o @/a.bmp", 2,
                 "sigilcraft-cli: --frame wants a frame number from 0 on, not ''", ""},
        // Values by "=", negative numbers and dash-led text are taken as values.
        ArgsCase{"EqualsValue", "emblems --scale=1 --output=@/sheet.png", 0, "", ""},
        ArgsCase{"DecodeEquals", "decode " + kGif + " --frame=3 --output=@/f.bmp", 0, "", ""},
        ArgsCase{"NegativeValue", "render --emblem -1 --title -x -o @/a.bmp", 0, "", ""}),
    [](const testing::TestParamInfo<ArgsCase>& info) { return std::string(info.param.name); });

// Two -o options are given and only the later one is written. a.png must not exist afterwards.
TEST_F(CliTest, RepeatedOptionTakesTheLast) {
    ASSERT_EQ(Run("render -o '" + Path("a.png") + "' --title 甲 -o '" + Path("b.bmp") + "'"), 0) << err_;
    EXPECT_FALSE(std::filesystem::exists(Path("a.png")));
    EXPECT_TRUE(std::filesystem::exists(Path("b.bmp")));
}

// The parameter is a command name as typed on the command line.
class CliCommandHelp : public CliTest, public testing::WithParamInterface<const char*> {};

TEST_P(CliCommandHelp, AnswersHelp) {
    const std::string cmd = GetParam();
    ASSERT_EQ(Run("--help"), 0);
    // The general help must list the command on its own indented line, followed by a space.
    EXPECT_NE(out_.find("\n  " + cmd + " "), std::string::npos) << cmd;
    ASSERT_EQ(Run(cmd + " --help"), 0) << cmd;
    // rfind with position 0 is a starts-with test: the first line of stdout must begin with that
    // command's usage.
    EXPECT_EQ(FirstLine(out_).rfind("Usage: sigilcraft-cli " + cmd, 0), 0u) << out_;
    EXPECT_NE(out_.find("\nOptions"), std::string::npos) << cmd;
    // Help goes entirely to stdout; stderr must stay empty.
    EXPECT_EQ(err_, "") << cmd;
}

// Each listed command gets its own test, named after the command.
INSTANTIATE_TEST_SUITE_P(Commands, CliCommandHelp,
                         testing::Values("render", "convert", "info", "decode", "emblems"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
