// The GIF decoder conformance suite in tests/data/: every file goes through the
// reader; where the expected frames fit a reader that decodes each image on
// its own, the decoded image rectangle must show the expected pixels.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestData.h"
#include "TestPixels.h"
#include "gif/GifImage.h"

namespace {

namespace fs = std::filesystem;

// Tests where this reader's behaviour differs from the suite's expectation
// on purpose (or by the model it fills), with the reason.
const std::map<std::string, std::string>& KnownDifferences() {
    // Built once on first call. A suite test named here inverts the check in
    // DecodedImagesMatchTheExpectedFrames: it must still report a mismatch, and the reason text is
    // printed when it does.
    static const std::map<std::string, std::string> table = {
        {"no-data", "a file without any image gives an image without frames; the suite expects one empty frame"},
        {"image-zero-width", "the image has no data block (its code size byte is the trailer): the frame shows "
                             "index 0 and is marked damaged, where the suite expects a transparent pixel"},
        {"image-zero-height", "the descriptor announces a local colour table the file does not hold: "
                              "\"Stream read error\""},
        {"image-zero-size", "the descriptor announces a local colour table the file does not hold: "
                            "\"Stream read error\""},
        {"invalid-code", "a code beyond the next free one ends the decoding and marks the frame damaged; the "
                         "frame is kept, where the suite expects none"},
        {"invalid-colors", "pixel indices beyond the colour table are kept (they show the grey filler entry); "
                           "the frame is kept, where the suite expects none"},
        {"max-width", "a 65535-pixel side is more than a bitmap may hold: refused before decoding"},
        {"max-height", "a 65535-pixel side is more than a bitmap may hold: refused before decoding"},
        {"max-codes", "minimum code size 11 is outside 2..9: the frame is marked damaged and only the pixels "
                      "right after clear codes are decoded"},
        {"overflow-codes", "minimum code size 12 is outside 2..9: the frame is kept and marked damaged, where "
                           "the suite expects none"},
        {"overflow-codes-max", "minimum code size 255 is outside 2..9: the frame is kept and marked damaged, "
                               "where the suite expects none"},
        {"plain-text", "a plain-text block is read and dropped; the image after it is a frame, where the suite "
                       "expects none"},
        {"unknown-extension", "an extension label other than F9, FE, 01 and FF stops the load: "
                              "\"Unrecognized extension block: 2A\""},
    };
    return table;
}

// Holds a parsed .conf file as section → key → value. Get returns a reference to a function-static
// empty string when the section or key is absent, so a missing key and an empty value look the
// same, and the returned reference never dangles.
struct Conf {
    std::map<std::string, std::map<std::string, std::string>> sections;
    const std::string& Get(const std::string& sec, const std::string& key) const {
        static const std::string none;
        auto s = sections.find(sec);
        if (s == sections.end()) return none;
        auto k = s->second.find(key);
        return k == s->second.end() ? none : k->second;
    }
};

// Trailing space, CR and tab are removed, but only leading space and tab, so CRLF line endings
// vanish. For example, "  a b \r" becomes "a b".
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
    std::size_t b = 0;
    while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
    return s.substr(b);
}

// Lines that are empty after trimming, or start with '#', are skipped. "[name]" switches the
// current section. "key = value" is split at the first '=' and both sides are trimmed. Pairs
// before any header land in section "", a repeated key keeps its last value, and an unreadable
// file gives an empty Conf.
Conf ReadConf(const fs::path& path) {
    Conf c;
    std::ifstream in(path);
    std::string line, section;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[') {
            // Takes the text between '[' and the first ']'. Without a ']', find gives npos, and
            // the huge length takes the rest of the line.
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        c.sections[section][Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
    return c;
}

// Comma-separated list with each item trimmed and blank items dropped: "a, ,b" gives {"a", "b"}.
std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ','))
        if (!Trim(item).empty()) out.push_back(Trim(item));
    return out;
}

// An expected frame: RGBA of the whole logical screen.
struct Rgba {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    // Pixels are row-major, 4 bytes each, at offset (y·w + x)·4; with w = 2, pixel (1,1) starts at
    // byte 12. There is no bounds check, so callers keep x < w and y < h.
    const std::uint8_t* At(int x, int y) const { return px.data() + (static_cast<std::size_t>(y) * w + x) * 4; }
};

// Fills out with the whole screen's RGBA for one expected frame. A raw "pixels" file is preferred
// and must hold exactly w·h·4 bytes (16 for a 2 x 2 screen). Otherwise an "image" file of exactly
// w x h is used. It returns false when neither key is set or the size is wrong.
bool LoadExpected(const Conf& conf, const std::string& frame, int w, int h, Rgba& out) {
    std::string pixels = conf.Get(frame, "pixels");
    std::string image = conf.Get(frame, "image");
    out.w = w;
    out.h = h;
    if (!pixels.empty()) {
        std::ifstream in(fs::path(GifSuiteDir()) / pixels, std::ios::binary);
        out.px.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return out.px.size() == static_cast<std::size_t>(w) * h * 4;
    }
    if (!image.empty()) {
        QImage img(QString::fromStdString((fs::path(GifSuiteDir()) / image).string()));
        if (img.isNull() || img.width() != w || img.height() != h) return false;
        // RGBA8888 lays each pixel out as R, G, B, A bytes, the order the comparison reads.
        // Scanlines may be padded, so rows are copied one at a time, w·4 bytes each.
        img = img.convertToFormat(QImage::Format_RGBA8888);
        out.px.resize(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y) std::memcpy(out.px.data() + static_cast<std::size_t>(y) * w * 4, img.constScanLine(y), w * 4);
        return true;
    }
    return false;
}

// Reads the frame's graphic control block: bit 0 of byte 1 is the transparency flag and byte 4 the
// index. It gives -1 when there is no block or the flag is clear.
int TransparentIndex(TGIFFrame& f) {
    TExtension* gce = FindExtension(f.Extensions.get(), ekGraphicControl);
    return gce && (gce->BlockBytes[1] & 1) ? gce->BlockBytes[4] : -1;
}

// loaded and error come from LoadFromFile, images is the reader's count even after a load error,
// mismatch holds the first difference, and compared counts checked pixels for the report.
struct Outcome {
    bool loaded = false;
    std::string error;
    int images = 0;
    std::string mismatch;  // empty when every compared pixel agrees
    long compared = 0;
};

// Reads <name>.conf, then loads its input. A load error is caught so that the images read before
// it are still counted and compared. Each decoded image rectangle is placed at its origin on the
// screen and checked against its expected frame, stopping at the first difference.
Outcome RunTest(const std::string& name) {
    Outcome o;
    Conf conf = ReadConf(fs::path(GifSuiteDir()) / (name + ".conf"));
    std::string input = conf.Get("config", "input");
    auto frames = Split(conf.Get("config", "frames"));
    TGIFImage img;
    try {
        img.LoadFromFile((fs::path(GifSuiteDir()) / input).string());
        o.loaded = true;
    } catch (const std::exception& e) {
        o.error = e.what();
    }
    o.images = img.Count();
    const int n = img.Count();
    // When either side is empty, only both empty passes. Zero images against one expected frame,
    // or two images against none, gives a count message.
    if (n == 0 || frames.empty()) {
        if ((n > 0) != !frames.empty())
            o.mismatch = std::to_string(n) + " images for " + std::to_string(frames.size()) + " expected frames" +
                         (o.error.empty() ? "" : " (" + o.error + ")");
        return o;
    }

    // Images are grouped into the expected frames: one each; else a frame
    // ends with an image that has a delay; else all go into one.
    std::vector<int> frameOf(static_cast<std::size_t>(n));
    // A group closes at an image with a delay, or at the last image. For delays 0, 100, 0 this
    // gives frameOf {0, 0, 1} and groups = 2.
    int groups = 0;
    for (int i = 0; i < n; ++i) {
        frameOf[static_cast<std::size_t>(i)] = groups;
        if (img.Frames(i)->DelayMs > 0 || i == n - 1) ++groups;
    }
    // A one-to-one count wins over grouping. If grouping does not match either, only a single
    // expected frame is accepted, and every image then belongs to it.
    if (static_cast<int>(frames.size()) == n) {
        for (int i = 0; i < n; ++i) frameOf[static_cast<std::size_t>(i)] = i;
    } else if (groups != static_cast<int>(frames.size())) {
        if (frames.size() != 1) {
            o.mismatch = std::to_string(n) + " images for " + std::to_string(frames.size()) + " expected frames";
            return o;
        }
        for (int i = 0; i < n; ++i) frameOf[static_cast<std::size_t>(i)] = 0;
    }
    const int sw = img.ScreenWidth, sh = img.ScreenHeight;
    for (int i = 0; i < n; ++i) {
        TGIFFrame* f = img.Frames(i);
        TBitmap* bmp;
        try {
            // Decoding happens here and may throw. The error ends the test as a mismatch naming
            // the image.
            bmp = f->GetBitmap();
        } catch (const std::exception& e) {
            o.mismatch = "image " + std::to_string(i) + ": " + e.what();
            return o;
        }
        Rgba exp;
        // The expected frame is loaded again for each image, even when the previous image mapped
        // to the same frame.
        if (!LoadExpected(conf, frames[static_cast<std::size_t>(frameOf[static_cast<std::size_t>(i)])], sw, sh, exp)) {
            o.mismatch = "expected pixels of image " + std::to_string(i) + " not readable";
            return o;
        }
        int transparent = TransparentIndex(*f);
        for (int y = 0; y < bmp->Height(); ++y) {
            for (int x = 0; x < bmp->Width(); ++x) {
                int sx = f->Origin.X + x, sy = f->Origin.Y + y;
                // Pixels beyond the screen's right or bottom edge have no expected value.
                if (sx >= sw || sy >= sh) continue;
                // A later image of the same expected frame may paint over this pixel.
                bool covered = false;
                // Only later images mapped to the same expected frame count, each over its
                // FrameWidth x FrameHeight rectangle at its origin.
                for (int k = i + 1; k < n && !covered; ++k) {
                    TGIFFrame* g = img.Frames(k);
                    covered = frameOf[static_cast<std::size_t>(k)] == frameOf[static_cast<std::size_t>(i)] &&
                              sx >= g->Origin.X && sx < g->Origin.X + g->Item->FrameWidth && sy >= g->Origin.Y &&
                              sy < g->Origin.Y + g->Item->FrameHeight;
                }
                // A transparent pixel shows whatever lies beneath it, which this image alone does
                // not decide, so it is not compared.
                if (covered || IndexAt(*bmp, x, y) == transparent) continue;
                TColor c = bmp->Pixel(x, y);
                const std::uint8_t* e = exp.At(sx, sy);
                ++o.compared;
                // The expected pixel must be fully opaque and have the same RGB. An expected
                // transparent pixel where the image decoded an opaque one is therefore a mismatch.
                if (e[3] != 255 || e[0] != GetRValue(c) || e[1] != GetGValue(c) || e[2] != GetBValue(c)) {
                    char buf[160];
                    // x and y in the message are coordinates inside the image, not on the screen.
                    std::snprintf(buf, sizeof buf, "image %d pixel (%d,%d): got %02x%02x%02x, expected %02x%02x%02x/%02x",
                                  i, x, y, GetRValue(c), GetGValue(c), GetBValue(c), e[0], e[1], e[2], e[3]);
                    o.mismatch = buf;
                    return o;
                }
            }
        }
    }
    return o;
}

// One test name per non-blank line of TESTS, trimmed. A missing file gives an empty list, which
// SuiteListsItsTests reports.
std::vector<std::string> SuiteTests() {
    std::vector<std::string> names;
    std::ifstream in(fs::path(GifSuiteDir()) / "TESTS");
    std::string line;
    while (std::getline(in, line))
        if (!Trim(line).empty()) names.push_back(Trim(line));
    return names;
}

}  // namespace

// Only Exception is caught, so any other exception type, or a crash, fails the test. Requiring
// more than 80 files keeps an empty or wrong folder from passing.
TEST(GifConformance, EveryFileOfTheSuiteLoadsOrFailsCleanly) {
    // No crash and only our own error kinds, for every file in the folder.
    int files = 0;
    for (auto& entry : fs::directory_iterator(GifSuiteDir())) {
        if (entry.path().extension() != ".gif") continue;
        ++files;
        TGIFImage img;
        try {
            img.LoadFromFile(entry.path().string());
            for (int i = 0; i < img.Count(); ++i) {
                try {
                    img.Frames(i)->GetBitmap();
                } catch (const Exception&) {
                }
            }
        } catch (const Exception&) {
        }
    }
    EXPECT_GT(files, 80);
}

TEST(GifConformance, SuiteListsItsTests) {
    EXPECT_GT(SuiteTests().size(), 80u) << "suite not found in " << GifSuiteDir();
}

namespace {

class GifSuiteTest : public testing::TestWithParam<std::string> {};

TEST_P(GifSuiteTest, DecodedImagesMatchTheExpectedFrames) {
    const std::string& name = GetParam();
    Outcome o = RunTest(name);
    // Stores the count of compared pixels as a property in the test report.
    RecordProperty("pixels_compared", std::to_string(o.compared));
    auto known = KnownDifferences().find(name);
    if (known == KnownDifferences().end()) {
        EXPECT_EQ(o.mismatch, "") << name << (o.error.empty() ? "" : " (load error: " + o.error + ")");
    } else {
        // Listed differences must still differ; one that starts to match leaves the table.
        EXPECT_NE(o.mismatch, "") << name << " now matches: " << known->second;
        std::cout << "  differs as listed: " << name << ": " << o.mismatch << "\n";
    }
}

// The name list is read when the suite is instantiated, before any test runs. Test names may hold
// only letters, digits and '_', so every other character becomes '_': "image-zero-width" becomes
// "image_zero_width".
INSTANTIATE_TEST_SUITE_P(Suite, GifSuiteTest, testing::ValuesIn(SuiteTests()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string id = info.param;
                             for (char& ch : id)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return id;
                         });

}  // namespace
