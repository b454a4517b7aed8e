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
#include "gif/GifImage.h"

namespace fs = std::filesystem;

namespace {

class CliGifRead : public CliTest {
protected:
    static std::string Suite(const std::string& name) { return "'" + GifSuiteDir() + "/" + name + "'"; }
};

}  // namespace

TEST_F(CliGifRead, InfoTellsWhatTheReaderFound) {
    ASSERT_EQ(Run("info " + Suite("animation.gif")), 0) << err_;
    EXPECT_NE(out_.find("version: 89a\n"), std::string::npos) << out_;
    EXPECT_NE(out_.find("screen: 2 x 2\n"), std::string::npos) << out_;
    EXPECT_NE(out_.find("loop: yes, repeat count 0\n"), std::string::npos) << out_;
    EXPECT_NE(out_.find("frames: 4\n"), std::string::npos) << out_;
    EXPECT_NE(out_.find("frame 3: 2 x 2 at (0, 0), interlaced no, local table no (2 colours), transparent none, "
                        "delay 500 ms, disposal 0, damaged no\n"),
              std::string::npos)
        << out_;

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
    doc = QJsonDocument::fromJson(QByteArray::fromStdString(out_), &perr);
    ASSERT_EQ(perr.error, QJsonParseError::NoError) << out_;
    EXPECT_EQ(doc.object()["frames"].toArray()[0].toObject()["comment"].toArray().size(), 1);
}

TEST_F(CliGifRead, DecodeWritesTheFrameRectangleAsBmp) {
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

TEST_F(CliGifRead, ErrorsGoToStderrWithTheirStatus) {
    std::ofstream(Path("bad.gif")) << "GIF88a not really";
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"decode " + Suite("animation.gif") + " --frame 4 -o '" + Path("x.bmp") + "'", 1,
         "sigilcraft-cli: Frame 4 does not exist: the file has 4 frames"},
        {"decode '" + Path("bad.gif") + "' -o '" + Path("x.bmp") + "'", 1, "sigilcraft-cli: Unknown GIF version"},
        {"info '" + Path("missing.gif") + "'", 1, "sigilcraft-cli: Cannot open file " + Path("missing.gif")},
        {"info " + Suite("unknown-extension.gif"), 1, "sigilcraft-cli: Unrecognized extension block: 2A"},
        {"decode " + Suite("animation.gif"), 2, "no output file given"},
        {"decode " + Suite("animation.gif") + " --frame -1 -o x.bmp", 2, "--frame wants a frame number"},
        {"info", 2, "no GIF file given"},
        {"info --xml " + Suite("animation.gif"), 2, "unknown option --xml"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Run(c.args), c.status) << c.args;
        EXPECT_NE(err_.find(c.message), std::string::npos) << c.args << "\n" << err_;
    }
    EXPECT_FALSE(fs::exists(Path("x.bmp"))) << "no output after a failure";
}
