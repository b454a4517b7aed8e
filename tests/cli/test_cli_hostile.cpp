// sigilcraft-cli given odd files and hostile bytes: what it reads, what it
// refuses, and that its output stays valid text and JSON.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "TestRows.h"
#include "TestData.h"
#include "gif/GifImage.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Recipe: a 2 x 1 GIF89a, global table black and white, one frame whose
// pixels are 1 and 0; `extensions` go before the frame.
Bytes TinyGif(const Bytes& extensions = {}) {
    Bytes b{'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    // The extensions go between the global colour table and the image descriptor, ahead of the
    // frame they apply to.
    b.insert(b.end(), extensions.begin(), extensions.end());
    // Descriptor, code size 2, codes clear 1 0 end at 3 bits: 0x0C 0x0A.
    const Bytes frame{',', 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x0C, 0x0A, 0, ';'};
    b.insert(b.end(), frame.begin(), frame.end());
    return b;
}

// A comment extension with one sub-block of these bytes.
Bytes Comment(const std::string& text) {
    // The text's length is the sub-block's single size byte, so it must be at most 255 bytes.
    Bytes b{0x21, 0xFE, static_cast<std::uint8_t>(text.size())};
    b.insert(b.end(), text.begin(), text.end());
    // A zero-length sub-block ends the extension.
    b.push_back(0);
    return b;
}

// Fixture for files written byte by byte, plus runs through bash for pipes.
class CliHostile : public CliTest {
protected:
    // Returns the path already wrapped in single quotes, ready to join into a Run command line.
    std::string Put(const std::string& name, const Bytes& bytes) {
        std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
        return "'" + Path(name) + "'";
    }
    // Runs a bash script with $CLI set; its output as Run gives it.
    int Sh(const std::string& script) {
        const std::string o = Path(".stdout"), e = Path(".stderr");
        const std::string cmd = "CLI='" + cli_ + "' QT_QPA_PLATFORM=offscreen bash -c '" + script + "' >'" + o +
                                "' 2>'" + e + "'";
        const int status = std::system(cmd.c_str());
        out_ = ReadText(o);
        err_ = ReadText(e);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The first four bytes of the file, or fewer for a shorter file; used to check the signature
    // of the written format.
    std::string Start(const std::string& name) { return ReadText(Path(name)).substr(0, 4); }
};

TEST_F(CliHostile, CommentBytesComeOutAsValidUtf8WithControlsEscaped) {
    // F5..FF are no UTF-8 lead; C2 9B is U+009B (CSI), 9B alone a raw CSI;
    // E4 B8 AD is U+4E2D, which stays.
    const std::string comment = "a\xF5\x80\x80" "b\xFF\xC2\x9B[2J\x9B" "c\x1B" "d\xE4\xB8\xAD";
    const std::string gif = Put("c.gif", TinyGif(Comment(comment)));
    ASSERT_EQ(Run("info " + gif), 0) << err_;
    // In text output each invalid byte appears as \x with two lowercase hex digits. The valid but
    // control character C2 9B and the ESC byte are escaped as their bytes too. E4 B8 AD (中) is
    // printed as it is.
    EXPECT_NE(out_.find("  comment: a\\xf5\\x80\\x80b\\xff\\xc2\\x9b[2J\\x9bc\\x1bd\xE4\xB8\xAD\n"), std::string::npos)
        << out_;

    ASSERT_EQ(Run("info --json " + gif), 0) << err_;
    QJsonParseError perr;
    const QByteArray json = QByteArray::fromStdString(out_);
    const QJsonDocument doc = QJsonDocument::fromJson(json, &perr);
    ASSERT_EQ(perr.error, QJsonParseError::NoError) << out_;
    // Every byte not valid UTF-8 is escaped (as the Latin-1 character).
    EXPECT_TRUE(QString::fromUtf8(json).toUtf8() == json) << out_;
    // Each frame's "comment" is an array; this reads the first entry of the first frame.
    const QString read = doc.object()["frames"].toArray()[0].toObject()["comment"].toArray()[0].toString();
    // Each invalid byte becomes the code point of its value, e.g. F5 as U+00F5. The valid C2 9B
    // and the lone raw 9B both come out as U+009B.
    EXPECT_EQ(read, QString::fromUtf8("a\u00F5\u0080\u0080b\u00FF\u009B[2J\u009Bc\u001Bd\u4E2D"));
}

struct TTransparencyCase {
    const char* name;
    Bytes extensions;
    // A substring of info's text output for the frame.
    const char* text;
};

class CliTransparency : public CliHostile, public testing::WithParamInterface<TTransparencyCase> {};

TEST_P(CliTransparency, OnlyWhereTheFileDeclaresIt) {
    const TTransparencyCase& c = GetParam();
    const std::string gif = Put("t.gif", TinyGif(c.extensions));
    ASSERT_EQ(Run("info " + gif), 0) << err_;
    EXPECT_NE(out_.find(c.text), std::string::npos) << out_;
    ASSERT_EQ(Run("info --json " + gif), 0) << err_;
    const QJsonObject frame =
        QJsonDocument::fromJson(QByteArray::fromStdString(out_)).object()["frames"].toArray()[0].toObject();
    // JSON "transparent" must be null exactly when the text says "transparent none". For example,
    // IndexPastTheTable points past the two-colour table and is reported as none.
    EXPECT_EQ(frame["transparent"].isNull(), std::string(c.text) == "transparent none") << out_;
}

// Graphic control: size 4, flags, delay lo, hi, transparent index, end.
INSTANTIATE_TEST_SUITE_P(
    Files, CliTransparency,
    testing::Values(TTransparencyCase{"NoControlBlock", {}, "transparent none"},
                    TTransparencyCase{"FlagSetIndex1", {0x21, 0xF9, 4, 1, 0, 0, 1, 0}, "transparent #ffffff"},
                    TTransparencyCase{"FlagSetIndex0", {0x21, 0xF9, 4, 1, 0, 0, 0, 0}, "transparent #000000"},
                    TTransparencyCase{"FlagClear", {0x21, 0xF9, 4, 0, 0, 0, 1, 0}, "transparent none"},
                    TTransparencyCase{"IndexPastTheTable", {0x21, 0xF9, 4, 1, 0, 0, 7, 0}, "transparent none"}),
    RowName());

// Replaces every "DIR/" with the test's folder.
std::string InDir(std::string text, const std::string& dir) {
    // Example: "info 'DIR/folder'" with dir /tmp/t becomes "info '/tmp/t/folder'".
    for (std::size_t at; (at = text.find("DIR/")) != std::string::npos;) text.replace(at, 4, dir + "/");
    return text;
}

struct TStreamCase {
    const char* name;
    const char* script;  // GIF stands for the quoted file
};

class CliStreams : public CliHostile, public testing::WithParamInterface<TStreamCase> {};

TEST_P(CliStreams, AreReadAsStreams) {
    Put("p.gif", TinyGif());
    std::string script = GetParam().script;
    const std::string gif = "\"" + Path("p.gif") + "\"";
    // The file is put in double quotes, because Sh already wraps the whole script in single
    // quotes.
    for (std::size_t at; (at = script.find("GIF")) != std::string::npos;) script.replace(at, 3, gif);
    EXPECT_EQ(Sh(script), 0) << err_;
    // All four ways of feeding the file must give the same text report for the one 2 x 1 frame.
    EXPECT_NE(out_.find("frames: 1\nframe 0: 2 x 1"), std::string::npos) << out_;
}

// The file reaches info as a redirected standard input, a pipe, /dev/stdin, or a bash process
// substitution, which hands the program a /dev/fd path.
INSTANTIATE_TEST_SUITE_P(Pipes, CliStreams,
                         testing::Values(TStreamCase{"StandardInput", "\"$CLI\" info - < GIF"},
                                         TStreamCase{"Pipe", "cat GIF | \"$CLI\" info -"},
                                         TStreamCase{"DevStdin", "cat GIF | \"$CLI\" info /dev/stdin"},
                                         TStreamCase{"ProcessSubstitution", "\"$CLI\" info <(cat GIF)"}),
                         RowName());

TEST_F(CliHostile, PipesAndStandardInputAreReadAsStreams) {
    Put("p.gif", TinyGif());
    const std::string gif = "\"" + Path("p.gif") + "\"";
    // decode and convert read standard input too.
    ASSERT_EQ(Sh("cat " + gif + " | \"$CLI\" decode - -o \"" + Path("f.bmp") + "\""), 0) << err_;
    EXPECT_EQ(QImage(QString::fromStdString(Path("f.bmp"))).size(), QSize(2, 1));
    // The BMP that decode just wrote is fed back to convert through standard input.
    ASSERT_EQ(Sh("\"$CLI\" convert - -o \"" + Path("g.gif") + "\" < \"" + Path("f.bmp") + "\""), 0) << err_;
    EXPECT_EQ(Run("info '" + Path("g.gif") + "'"), 0) << err_;
    // An empty pipe is named as standard input.
    EXPECT_EQ(Sh(": | \"$CLI\" info -"), 1);
    EXPECT_EQ(err_, "sigilcraft-cli: Cannot read standard input: The file is empty\n");
}

struct TOpenCase {
    const char* name;
    const char* command;  // DIR/ is the test's folder
    const char* message;
};

class CliUnreadable : public CliHostile, public testing::WithParamInterface<TOpenCase> {};

// Every case exits 1 with the reason, prints nothing to stdout, and writes no x.gif or x.bmp.
TEST_P(CliUnreadable, FoldersDevicesAndEmptyFilesAreErrorsNamingThem) {
    fs::create_directory(Path("folder"));
    // A zero-byte file, for the empty-file cases.
    Put("empty.gif", {});
    EXPECT_EQ(Run(InDir(GetParam().command, dir_.string())), 1);
    EXPECT_NE(err_.find("sigilcraft-cli: " + InDir(GetParam().message, dir_.string())), std::string::npos) << err_;
    EXPECT_TRUE(out_.empty()) << out_;
    EXPECT_FALSE(fs::exists(Path("x.gif")));
    EXPECT_FALSE(fs::exists(Path("x.bmp")));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CliUnreadable,
    testing::Values(
        TOpenCase{"InfoOfAFolder", "info 'DIR/folder'", "Cannot open file DIR/folder: Is a directory"},
        TOpenCase{"ConvertOfAFolder", "convert 'DIR/folder' -o 'DIR/x.gif'", "Cannot open file DIR/folder: Is a directory"},
        TOpenCase{"DecodeOfAFolder", "decode 'DIR/folder' -o 'DIR/x.bmp'", "Cannot open file DIR/folder: Is a directory"},
        TOpenCase{"InfoOfADevice", "info /dev/zero", "Cannot open file /dev/zero: Is a device, not a file"},
        TOpenCase{"InfoOfAnEmptyFile", "info 'DIR/empty.gif'", "Cannot open file DIR/empty.gif: The file is empty"},
        TOpenCase{"ConvertOfAnEmptyFile", "convert 'DIR/empty.gif' -o 'DIR/x.gif'",
                  "Cannot open file DIR/empty.gif: The file is empty"},
        TOpenCase{"InfoOfAMissingFile", "info 'DIR/missing.gif'", "Cannot open file DIR/missing.gif: No such file"}),
    RowName());

TEST_F(CliHostile, OutputExtensionPicksTheFormatOrIsRefused) {
    const std::string gif = Put("in.gif", TinyGif());
    ASSERT_EQ(Run("decode " + gif + " -o '" + Path("a.png") + "'"), 0) << err_;
    // The format follows the extension: .png gives a PNG signature.
    EXPECT_EQ(Start("a.png"), "\x89PNG");
    // The frame's first pixel uses colour index 1, which is white in the tiny GIF's table.
    EXPECT_EQ(QImage(QString::fromStdString(Path("a.png"))).pixel(0, 0), qRgb(255, 255, 255));
    // An upper-case extension still picks the format.
    ASSERT_EQ(Run("decode " + gif + " -o '" + Path("a.BMP") + "'"), 0) << err_;
    EXPECT_EQ(Start("a.BMP").substr(0, 2), "BM");
    ASSERT_EQ(Run("emblems --scale 1 -o '" + Path("e.bmp") + "'"), 0) << err_;
    EXPECT_EQ(Start("e.bmp").substr(0, 2), "BM");
    ASSERT_EQ(Run("emblems --scale 1 -o '" + Path("e.png") + "'"), 0) << err_;
    EXPECT_EQ(Start("e.png"), "\x89PNG");
}

struct TRefusedCase {
    const char* name;
    const char* command;  // DIR/ is the test's folder
    const char* message;
    const char* output;
};

class CliOutputFormat : public CliHostile, public testing::WithParamInterface<TRefusedCase> {};

// a.BMP is written with Qt as convert's input. Each command then gets an extension it does not
// write.
TEST_P(CliOutputFormat, UnknownExtensionIsRefused) {
    const TRefusedCase& c = GetParam();
    Put("in.gif", TinyGif());
    ASSERT_TRUE(QImage(2, 1, QImage::Format_RGB32).save(QString::fromStdString(Path("a.BMP")), "BMP"));
    EXPECT_EQ(Run(InDir(c.command, dir_.string())), 1);
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    // A refused format must leave no file at the requested path.
    EXPECT_FALSE(fs::exists(Path(c.output))) << c.output;
}

// Each command's message lists only its own formats: decode bmp and png, convert gif, emblems png
// and bmp.
INSTANTIATE_TEST_SUITE_P(
    Outputs, CliOutputFormat,
    testing::Values(TRefusedCase{"DecodeToJpeg", "decode 'DIR/in.gif' -o 'DIR/x.jpg'",
                                 "unknown output format '.jpg'; use .bmp, .png", "x.jpg"},
                    TRefusedCase{"DecodeWithoutExtension", "decode 'DIR/in.gif' -o 'DIR/x'",
                                 "unknown output format (no extension); use .bmp, .png", "x"},
                    TRefusedCase{"ConvertToPng", "convert 'DIR/a.BMP' -o 'DIR/x.png'",
                                 "unknown output format '.png'; use .gif", "x.png"},
                    TRefusedCase{"EmblemsToGif", "emblems -o 'DIR/x.gif'",
                                 "unknown output format '.gif'; use .png, .bmp", "x.gif"}),
    RowName());

struct TEmblemCase {
    const char* name;
    const char* value;
    int status;
};

class CliEmblemRange : public CliHostile, public testing::WithParamInterface<TEmblemCase> {};

// A value out of range exits 2 with the range message and leaves no picture. -1 and 24 are
// accepted and drawn.
TEST_P(CliEmblemRange, OutsideItIsAnError) {
    const TEmblemCase& c = GetParam();
    const int status = Run(std::string("render --emblem ") + c.value + " -o '" + Path("s.png") + "'");
    EXPECT_EQ(status, c.status) << err_;
    if (c.status == 2) {
        EXPECT_NE(err_.find(std::string("--emblem must be -1..24, not '") + c.value + "'"), std::string::npos) << err_;
        EXPECT_FALSE(fs::exists(Path("s.png")));
    }
}

// One value just below each end of the range, one just past it, one far past it, and both ends
// themselves.
INSTANTIATE_TEST_SUITE_P(Values, CliEmblemRange,
                         testing::Values(TEmblemCase{"BelowNone", "-2", 2}, TEmblemCase{"OnePast", "25", 2},
                                         TEmblemCase{"FarPast", "99", 2}, TEmblemCase{"None", "-1", 0},
                                         TEmblemCase{"Last", "24", 0}),
                         RowName());

TEST_F(CliHostile, PngBeyondQtsDefaultCapIsReadAndOneBeyondOurLimitsIsTooLarge) {
    // 6000 x 6000 needs 137 MB as ARGB, past Qt's 128 MB default; one colour
    // keeps the file small.
    QImage big(6000, 6000, QImage::Format_RGB32);
    big.fill(qRgb(200, 0, 0));
    ASSERT_TRUE(big.save(QString::fromStdString(Path("big.png"))));
    // Frees the large image before the program runs.
    big = QImage();
    EXPECT_EQ(Run("convert --method levels666 '" + Path("big.png") + "' -o '" + Path("big.gif") + "'"), 0) << err_;
    EXPECT_EQ(Run("info '" + Path("big.gif") + "'"), 0) << err_;
    // The converted GIF keeps the full size, so the large PNG was read whole.
    EXPECT_NE(out_.find("frame 0: 6000 x 6000"), std::string::npos) << out_;

    // Recipe: a PNG signature, an IHDR declaring 40000 x 10, an empty IDAT
    // and IEND.
    Bytes png{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
              0,    0,   0x9C, 0x40, 0, 0, 0, 10, 8, 2, 0, 0, 0};
    png.insert(png.end(), {0x58, 0xC5, 0xAC, 0x10});  // the chunk's CRC
    png.insert(png.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E});
    png.insert(png.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    Put("wide.png", png);
    // The PNG holds no pixel data; the message must quote the header's declared 40000 x 10.
    EXPECT_EQ(Run("convert '" + Path("wide.png") + "' -o '" + Path("wide.gif") + "'"), 1);
    EXPECT_NE(err_.find("is too large (40000 x 10)"), std::string::npos) << err_;
}

}  // namespace
