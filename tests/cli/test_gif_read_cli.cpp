// sigilcraft-cli info and decode, run as a user would.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CliRunner.h"
#include "TestData.h"
#include "TestRows.h"
#include "gif/GifImage.h"
#include "gif/test_gif_read_util.h"

namespace fs = std::filesystem;

namespace {

class CliGifRead : public CliTest {
protected:
    // The suite path is wrapped in single quotes, like every other path handed to Run in these
    // tests.
    static std::string Suite(const std::string& name) { return "'" + GifSuiteDir() + "/" + name + "'"; }
};

}  // namespace

TEST_F(CliGifRead, InfoTellsWhatTheReaderFound) {
    ASSERT_EQ(Run("info " + Suite("animation.gif")), 0) << err_;
    EXPECT_NE(out_.find("version: 89a\n"), std::string::npos) << out_;
    EXPECT_NE(out_.find("screen: 2 x 2\n"), std::string::npos) << out_;
    EXPECT_NE(out_.find("loop: yes, repeat count 0\n"), std::string::npos) << out_;
    EXPECT_NE(out_.find("frames: 4\n"), std::string::npos) << out_;
    // Frames are numbered from 0, so with "frames: 4" this is the last frame.
    EXPECT_NE(out_.find("frame 3: 2 x 2 at (0, 0), interlaced no, local table no (2 colours), transparent none, "
                        "delay 500 ms, disposal 0, damaged no\n"),
              std::string::npos)
        << out_;

    // invalid-code.gif still loads with exit status 0. Its one frame is marked damaged, matching
    // the listed conformance difference for that file.
    ASSERT_EQ(Run("info --json " + Suite("invalid-code.gif")), 0) << err_;
    QJsonParseError perr;
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out_), &perr);
    ASSERT_EQ(perr.error, QJsonParseError::NoError) << out_;
    QJsonObject root = doc.object();
    EXPECT_EQ(root["version"].toString(), "89a");
    EXPECT_EQ(root["screen"].toObject()["width"].toInt(), 2);
    EXPECT_FALSE(root["looping"].toBool());
    QJsonArray frames = root["frames"].toArray();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_TRUE(frames[0].toObject()["damaged"].toBool());
    // No graphic control block: nothing is transparent.
    EXPECT_TRUE(frames[0].toObject()["transparent"].isNull());

    // A comment whose bytes are not UTF-8 still gives valid JSON.
    ASSERT_EQ(Run("info --json " + Suite("invalid-utf8-comment.gif")), 0) << err_;
    // perr is reused, so a parse error here is not masked by the first parse.
    doc = QJsonDocument::fromJson(QByteArray::fromStdString(out_), &perr);
    ASSERT_EQ(perr.error, QJsonParseError::NoError) << out_;
    // The comment is kept as one entry rather than dropped.
    EXPECT_EQ(doc.object()["frames"].toArray()[0].toObject()["comment"].toArray().size(), 1);
}

TEST_F(CliGifRead, DecodeWritesTheFrameRectangleAsBmp) {
    // The written BMP is compared pixel by pixel with the reader's own decoding of the same frame.
    // That checks the decode command's output against the reader, not the decoder against the
    // suite.
    ASSERT_EQ(Run("decode " + Suite("animation.gif") + " --frame 2 -o '" + Path("f2.bmp") + "'"), 0) << err_;
    TBitmap written;
    written.LoadFromFile(Path("f2.bmp"));
    TGIFImage img;
    img.LoadFromFile(GifSuiteDir() + "/animation.gif");
    TBitmap* frame = img.Frames(2)->GetBitmap();
    ASSERT_EQ(written.Width(), frame->Width());
    ASSERT_EQ(written.Height(), frame->Height());
    for (int y = 0; y < frame->Height(); ++y)
        for (int x = 0; x < frame->Width(); ++x) EXPECT_EQ(written.Pixel(x, y), frame->Pixel(x, y));

    // A frame smaller than the screen keeps its own size.
    ASSERT_EQ(Run("decode " + Suite("dispose-none.gif") + " --frame 1 -o '" + Path("small.bmp") + "'"), 0) << err_;
    TBitmap small;
    small.LoadFromFile(Path("small.bmp"));
    TGIFImage dn;
    dn.LoadFromFile(GifSuiteDir() + "/dispose-none.gif");
    EXPECT_EQ(small.Width(), dn.Frames(1)->Item->FrameWidth);
}

namespace {

// status is the exit code expected from Run. The cases use 1 for errors in opening or reading a
// file and 2 for errors in the command line.
struct TReadErrorCase {
    const char* name;
    const char* args;  // DIR/ is the test's folder, SUITE/ the conformance files'
    int status;
    const char* message;
};

class CliGifReadError : public CliGifRead, public testing::WithParamInterface<TReadErrorCase> {};

TEST_P(CliGifReadError, GoesToStderrWithItsStatus) {
    // Written fresh for each case; its version bytes are not 87a or 89a.
    std::ofstream(Path("bad.gif")) << "GIF88a not really";
    const auto fill = [&](std::string text) {
        // Every occurrence of each placeholder is replaced, in the arguments and in the expected
        // message alike. The message is then looked for as a substring of stderr.
        for (std::size_t at; (at = text.find("DIR/")) != std::string::npos;) text.replace(at, 4, dir_.string() + "/");
        for (std::size_t at; (at = text.find("SUITE/")) != std::string::npos;) text.replace(at, 6, GifSuiteDir() + "/");
        return text;
    };
    const std::string args = fill(GetParam().args);
    EXPECT_EQ(Run(args), GetParam().status) << args;
    EXPECT_NE(err_.find(fill(GetParam().message)), std::string::npos) << args << "\n" << err_;
    EXPECT_FALSE(fs::exists(Path("x.bmp"))) << "no output after a failure";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, CliGifReadError,
    testing::Values(TReadErrorCase{"FramePastTheEnd", "decode 'SUITE/animation.gif' --frame 4 -o 'DIR/x.bmp'", 1,
                                   "sigilcraft-cli: Frame 4 does not exist: the file has 4 frames"},
                    TReadErrorCase{"UnknownVersion", "decode 'DIR/bad.gif' -o 'DIR/x.bmp'", 1,
                                   "sigilcraft-cli: Unknown GIF version"},
                    TReadErrorCase{"MissingFile", "info 'DIR/missing.gif'", 1,
                                   "sigilcraft-cli: Cannot open file DIR/missing.gif"},
                    TReadErrorCase{"UnknownExtension", "info 'SUITE/unknown-extension.gif'", 1,
                                   "sigilcraft-cli: Unrecognized extension block: 2A"},
                    TReadErrorCase{"NoOutput", "decode 'SUITE/animation.gif'", 2, "no output file given"},
                    TReadErrorCase{"NegativeFrame", "decode 'SUITE/animation.gif' --frame -1 -o x.bmp", 2,
                                   "--frame wants a frame number"},
                    TReadErrorCase{"NoFile", "info", 2, "no GIF file given"},
                    TReadErrorCase{"UnknownOption", "info --xml 'SUITE/animation.gif'", 2, "unknown option --xml"}),
    RowName());

}  // namespace

using gifr::operator<<;

namespace {

// An empty file means nothing is written, so the path does not exist. The test then derives the
// message and reason itself.
struct InfoFailure {
    const char* name;
    gifr::Bytes file;  // empty: no file at all
    std::string kind, message;
};

class CliInfoFailure : public CliTest, public testing::WithParamInterface<InfoFailure> {};

}  // namespace

// A file that cannot be read gives, under --json, an object with the message
// and its kind; stderr and the exit status stay as without --json.
TEST_P(CliInfoFailure, JsonNamesTheKind) {
    const InfoFailure& c = GetParam();
    const std::string file = Path("in.gif");
    if (!c.file.empty()) std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(c.file.data()),
                                                                     static_cast<std::streamsize>(c.file.size()));
    // A missing file's message is "Cannot open file <path>" and its reason is the system's text.
    // Only then does stderr gain a ": reason" suffix, for example "sigilcraft-cli: Cannot open
    // file …/in.gif: No such file or directory".
    const std::string message = c.file.empty() ? "Cannot open file " + file : c.message;
    const std::string reason = c.file.empty() ? "No such file or directory" : "";
    // Exit status 1 even with --json, while stdout still carries the JSON object checked below.
    ASSERT_EQ(Run("info --json '" + file + "'"), 1);
    EXPECT_EQ(err_, "sigilcraft-cli: " + message + (reason.empty() ? "" : ": " + reason) + "\n");
    QJsonParseError perr;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(out_), &perr).object();
    ASSERT_EQ(perr.error, QJsonParseError::NoError) << out_;
    EXPECT_EQ(root["file"].toString().toStdString(), file);
    EXPECT_EQ(root["errorKind"].toString().toStdString(), c.kind);
    EXPECT_EQ(root["error"].toString().toStdString(), message);
    EXPECT_EQ(root["reason"].toString().toStdString(), reason);
    // Without --json nothing goes to stdout.
    ASSERT_EQ(Run("info '" + file + "'"), 1);
    EXPECT_EQ(out_, "");
}

// Both the "PNG" and the "GIF88a" file give "Unknown GIF version", but the JSON kind tells them
// apart: bad-signature against unknown-version. A 4000 x 4000 first frame makes the whole info
// call fail with too-large.
INSTANTIATE_TEST_SUITE_P(
    Recipes, CliInfoFailure,
    testing::Values(
        InfoFailure{"missing", {}, "cannot-open", ""},
        InfoFailure{"not_a_gif", gifr::Str("PNG not really"), "bad-signature", "Unknown GIF version"},
        InfoFailure{"version_88a", gifr::Str("GIF88a not really"), "unknown-version", "Unknown GIF version"},
        InfoFailure{"cut_in_descriptor", gifr::Header(2, 2) << gifr::Bytes{0x2C, 0, 0, 0}, "truncated",
                    "Stream read error"},
        InfoFailure{"extension_2A", gifr::Header(2, 2) << gifr::Bytes{0x21, 0x2A, 0}, "unknown-extension",
                    "Unrecognized extension block: 2A"},
        InfoFailure{"first_frame_a_bomb",
                    gifr::Header(4000, 4000, 1) << gifr::Image(4000, 4000, gifr::DataBlock(2, {{4, 3}, {5, 3}})),
                    "too-large", "GIF frame too large to decode (4000 x 4000 pixels)"}),
    [](const testing::TestParamInfo<InfoFailure>& info) { return std::string(info.param.name); });

// A frame that cannot be decoded is reported in its place, with its kind;
// decode reaches a later frame without decoding the ones before it.
TEST_F(CliGifRead, LaterFramesOfAFileWithABombFrame) {
    using namespace gifr;
    // A 4000 x 4000 frame with a tiny data block, which the reader refuses as too large rather
    // than decode.
    const Bytes bomb = Image(4000, 4000, DataBlock(2, {{4, 3}, {5, 3}}));
    const Bytes file = Header(4000, 4000, 2) << bomb << Image(2, 2, Pixels0123()) << Bytes{0x3B};
    std::ofstream(Path("bomb.gif"), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Frame 1 decodes with exit status 0 even though frame 0 cannot be decoded.
    ASSERT_EQ(Run("decode '" + Path("bomb.gif") + "' --frame 1 -o '" + Path("f1.bmp") + "'"), 0) << err_;
    TBitmap f1;
    f1.LoadFromFile(Path("f1.bmp"));
    EXPECT_EQ(f1.Pixel(1, 1), Entry(3));

    // The bomb second: info reports it in its place.
    const Bytes later = Header(4000, 4000, 2) << Image(2, 2, Pixels0123()) << bomb << Bytes{0x3B};
    std::ofstream(Path("later.gif"), std::ios::binary)
        .write(reinterpret_cast<const char*>(later.data()), static_cast<std::streamsize>(later.size()));
    // With the oversized frame second, info exits 0 and marks only that frame, unlike
    // first_frame_a_bomb, where it exits 1.
    ASSERT_EQ(Run("info --json '" + Path("later.gif") + "'"), 0) << err_;
    const QJsonArray frames = QJsonDocument::fromJson(QByteArray::fromStdString(out_)).object()["frames"].toArray();
    ASSERT_EQ(frames.size(), 2) << out_;
    // A frame that decodes carries no errorKind key at all.
    EXPECT_FALSE(frames[0].toObject().contains("errorKind"));
    EXPECT_EQ(frames[1].toObject()["error"].toString(), "GIF frame too large to decode (4000 x 4000 pixels)");
    EXPECT_EQ(frames[1].toObject()["errorKind"].toString(), "too-large");
}
