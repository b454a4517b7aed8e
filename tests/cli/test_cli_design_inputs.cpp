// make given design and emblem files that are not files, designs that name
// their emblem relative to themselves, text that is not text, and failures
// late in the work: it refuses at once, finds the emblem wherever it runs,
// and leaves no output of a failed run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CliRunner.h"

namespace fs = std::filesystem;

namespace {

const char* const kDisc =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20"><circle cx="10" cy="10" r="9" fill="#f00"/></svg>)";

class CliDesignInputs : public CliTest {
protected:
    std::string Put(const std::string& name, const std::string& text) {
        fs::create_directories(fs::path(Path(name)).parent_path());
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }
    static std::string Design(const std::string& fields) {
        return R"({"format": "sigilcraft-seal-design", "version": 1)" + (fields.empty() ? "" : ", " + fields) + "}";
    }
    // In the test's folder, under timeout(1): a read that waits shows as
    // 124, not as a hung test. Through bash, for $'' quoting.
    int RunWithin(const std::string& args) {
        const std::string o = Path(".stdout"), e = Path(".stderr");
        const std::string script = "cd '" + dir_.string() + "' && QT_QPA_PLATFORM=offscreen timeout 20 '" + cli_ +
                                   "' " + args + " >'" + o + "' 2>'" + e + "'";
        std::ofstream(Path(".run.sh")) << script << "\n";
        const std::string cmd = "bash '" + Path(".run.sh") + "'";
        const int status = std::system(cmd.c_str());
        out_ = ReadText(o);
        err_ = ReadText(e);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// A pipe, a device or a folder named as a design or an emblem is refused
// at once with the reason, never read or waited on.
TEST_F(CliDesignInputs, FilesThatAreNotFilesAreRefusedWithoutWaiting) {
    const std::string fifo = Path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(Path("folder.svg"));
    const struct {
        std::string args, message;
    } rows[] = {
        {"--design '" + fifo + "'", "Cannot open file " + fifo + ": Not a regular file"},
        {"--design /dev/zero", "Cannot open file /dev/zero: Not a regular file"},
        {"--design '" + dir_.string() + "'", "Cannot open file " + dir_.string() + ": Is a directory"},
        {"--emblem '" + fifo + "'", "emblem.file: cannot read '" + fifo + "': Not a regular file"},
        {"--emblem /dev/zero", "emblem.file: cannot read '/dev/zero': Not a regular file"},
        {"--emblem '" + Path("folder.svg") + "'", "emblem.file: cannot read '" + Path("folder.svg") + "': Is a directory"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(RunWithin("make " + r.args + " -o seal.png"), 1) << r.args;
        EXPECT_EQ(err_, "sigilcraft-cli: " + r.message + "\n") << r.args;
        EXPECT_FALSE(fs::exists(Path("seal.png")));
    }
}

// The same design draws the same seal from any working folder.
TEST_F(CliDesignInputs, RelativeEmblemIsFoundBesideTheDesign) {
    Put("designs/pictures/disc.svg", kDisc);
    const std::string design = Put("designs/d.json", Design(R"("emblem": {"file": "pictures/disc.svg", "size": 14})"));
    fs::create_directories(Path("elsewhere"));
    ASSERT_EQ(RunWithin("make --design designs/d.json -o a.png"), 0) << err_;
    ASSERT_EQ(RunWithin("make --design '" + design + "' --emblem '" + Path("designs/pictures/disc.svg") +
                        "' --set emblem.size=14 -o b.png"),
              0)
        << err_;
    // From a folder where pictures/disc.svg means nothing.
    const std::string cmd = "cd '" + Path("elsewhere") + "' && QT_QPA_PLATFORM=offscreen '" + cli_ +
                            "' make --design ../designs/d.json -o ../c.png";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(ReadBytes(Path("a.png")), ReadBytes(Path("b.png")));
    EXPECT_EQ(ReadBytes(Path("c.png")), ReadBytes(Path("b.png")));
    ASSERT_EQ(RunWithin("make --preset company --emblem none -o none.png"), 0) << err_;
    EXPECT_NE(ReadBytes(Path("a.png")), ReadBytes(Path("none.png")));
}

struct BadText {
    const char* name;
    std::string args;
    const char* message;
};
std::ostream& operator<<(std::ostream& os, const BadText& b) { return os << b.name; }

class CliBadText : public CliDesignInputs, public testing::WithParamInterface<BadText> {};

TEST_P(CliBadText, IsRefusedNamingTheField) {
    const BadText& b = GetParam();
    Put("lone.json", Design(R"("title": {"text": "\udc00\u5370"})"));
    Put("huge.json", Design(R"("title": {"text": ")" + std::string(3900000, 'x') + "\"}"));
    EXPECT_EQ(RunWithin("make " + b.args + " -o seal.svg --save-design d.json"), 1);
    EXPECT_EQ(err_, std::string("sigilcraft-cli: ") + b.message + "\n");
    EXPECT_FALSE(fs::exists(Path("seal.svg")));
    EXPECT_FALSE(fs::exists(Path("d.json")));
}

const BadText BadTexts[] = {
    {"TitleNotUtf8", "--title $'A\\xff'", "title.text: is not UTF-8 text: byte 0xFF at offset 1 starts no character"},
    {"LineNotUtf8", "--line $'\\xe5\\x8d'", "lines[0].text: is not UTF-8 text: byte 0xE5 at offset 0 starts no character"},
    {"FontNotUtf8", "--font $'Noto\\xa0'", "font: is not UTF-8 text: byte 0xA0 at offset 4 starts no character"},
    {"LoneSurrogate", "--design lone.json",
     "lone.json: title.text: holds half a character (a lone \\ud800-\\udfff escape); not text"},
    {"HugeTitle", "--design huge.json", "huge.json: title.text: 3900000 bytes of text; allowed at most 2000 characters"},
};
INSTANTIATE_TEST_SUITE_P(Make, CliBadText, testing::ValuesIn(BadTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// A make that fails late leaves none of its outputs: not the design, not
// the layout, not the picture, and files already there untouched.
TEST_F(CliDesignInputs, AFailedMakeWritesNothing) {
    Put("old.json", "old design");
    Put("old-layout.json", "old layout");
    const struct {
        const char* name;
        std::string args;
    } rows[] = {
        {"EmblemMissing", "--emblem missing.svg -o seal.png --save-design d.json --layout l.json"},
        {"EmblemMissingVector", "--emblem missing.svg -o seal.pdf --save-design d.json --layout l.json"},
        {"OutputFolderMissing", "-o no/such/folder/seal.png --save-design d.json --layout l.json"},
        {"OutputIsAFolder", "-o elsewhere --save-design d.json --layout l.json"},
        {"ReplacingOld", "--emblem missing.svg -o seal.png --save-design old.json --layout old-layout.json"},
    };
    fs::create_directories(Path("elsewhere"));
    for (const auto& r : rows) {
        EXPECT_EQ(RunWithin("make " + r.args), 1) << r.name;
        EXPECT_NE(err_, "") << r.name;
        for (const char* f : {"seal.png", "seal.pdf", "d.json", "l.json"}) EXPECT_FALSE(fs::exists(Path(f))) << r.name << " " << f;
        EXPECT_EQ(ReadText(Path("old.json")), "old design") << r.name;
        EXPECT_EQ(ReadText(Path("old-layout.json")), "old layout") << r.name;
        for (const auto& entry : fs::directory_iterator(dir_))
            EXPECT_NE(entry.path().filename().string().rfind(".sigil-", 0), 0u) << r.name << " " << entry.path();
    }
    // And a make that succeeds writes all three.
    ASSERT_EQ(RunWithin("make -o seal.png --save-design d.json --layout l.json"), 0) << err_;
    for (const char* f : {"seal.png", "d.json", "l.json"}) EXPECT_TRUE(fs::exists(Path(f))) << f;
}

}  // namespace
