// Every GIF the tests can reach (the conformance suite, the fuzz corpus and
// regressions, the files Debian packages install under /usr) decoded by our
// reader and by giflib: where giflib reads a file whole and we read it too,
// the frames match in number, place, size and every palette index. Each
// collection reports on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestData.h"
#include "TestPixels.h"
#include "gif/GifImage.h"

#ifdef SIGIL_HAVE_GIFLIB
#include <gif_lib.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Collection {
    const char* Name;
    std::vector<std::string> Roots;
    bool GifExtensionOnly;  // fuzz inputs carry no extension
    std::size_t AtLeast;    // files expected, so a missing folder is noticed
    bool FramesExpected;    // whether some file must be read whole by both
};

void PrintTo(const Collection& c, std::ostream* os) { *os << c.Name; }

std::vector<fs::path> FilesUnder(const Collection& c) {
    std::vector<fs::path> files;
    for (const auto& root : c.Roots) {
        std::error_code ec;
        if (!fs::is_directory(root, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (!it->is_regular_file(ec)) continue;
            const fs::path& p = it->path();
            std::string ext = p.extension().string();
            if (c.GifExtensionOnly ? ext != ".gif" : (ext == ".md" || ext == ".txt" || p.filename().string()[0] == '.'))
                continue;
            files.push_back(p);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

Bytes ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct MemReader {
    const Bytes* Data;
    std::size_t Pos;
};

int ReadMem(GifFileType* gif, GifByteType* buf, int n) {
    auto* r = static_cast<MemReader*>(gif->UserData);
    std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), r->Data->size() - r->Pos);
    std::memcpy(buf, r->Data->data() + r->Pos, k);
    r->Pos += k;
    return static_cast<int>(k);
}

struct Tally {
    int Files = 0, GiflibRefuses = 0, OursRefuses = 0, Compared = 0, Frames = 0, OursDamaged = 0;
    long Pixels = 0, Wide = 0;
};

// Compares one file; failures name the file and frame.
void CompareFile(const fs::path& path, Tally& tally) {
    ++tally.Files;
    Bytes bytes = ReadAll(path);
    MemReader reader{&bytes, 0};
    int err = 0;
    GifFileType* gif = DGifOpen(&reader, ReadMem, &err);
    if (!gif) {
        ++tally.GiflibRefuses;
        return;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        ++tally.GiflibRefuses;
        DGifCloseFile(gif, &err);
        return;
    }
    TGIFImage img;
    try {
        TMemoryStream s(bytes);
        img.LoadFromStream(s);
        for (int i = 0; i < img.Count(); ++i) img.Frames(i)->GetBitmap();
    } catch (const std::exception&) {
        // Our reader is stricter in places (its size rule, block checks).
        ++tally.OursRefuses;
        DGifCloseFile(gif, &err);
        return;
    }
    ++tally.Compared;
    EXPECT_EQ(img.Count(), gif->ImageCount) << path;
    for (int i = 0; i < std::min(img.Count(), gif->ImageCount); ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        const GifImageDesc& d = saved.ImageDesc;
        TGIFFrame* f = img.Frames(i);
        TBitmap* bmp = f->GetBitmap();
        if (f->Corrupted) {
            // Damage giflib let pass; the pixels after it are ours to choose.
            ++tally.OursDamaged;
            continue;
        }
        ++tally.Frames;
        EXPECT_EQ(f->Origin, (TPoint{d.Left, d.Top})) << path << " frame " << i;
        if (bmp->Width() != d.Width || bmp->Height() != d.Height) {
            ADD_FAILURE() << path << " frame " << i << ": " << bmp->Width() << " x " << bmp->Height()
                          << ", giflib " << d.Width << " x " << d.Height;
            continue;
        }
        // A value beyond what the frame's bitmap holds keeps its low bits.
        const int mask = (1 << bmp->BitsPerPixel()) - 1;
        long wrong = 0, first = -1;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                long at = static_cast<long>(y) * d.Width + x;
                tally.Wide += saved.RasterBits[at] > mask;
                if (IndexAt(*bmp, x, y) != (saved.RasterBits[at] & mask)) {
                    if (first < 0) first = at;
                    ++wrong;
                }
            }
        EXPECT_EQ(wrong, 0) << path << " frame " << i << ", first at pixel " << first;
        tally.Pixels += static_cast<long>(d.Width) * d.Height;
    }
    DGifCloseFile(gif, &err);
}

class GifDifferential : public testing::TestWithParam<Collection> {};

TEST_P(GifDifferential, FramesEqualGiflibs) {
    const Collection& c = GetParam();
    auto files = FilesUnder(c);
    ASSERT_GE(files.size(), c.AtLeast) << "too few files found for " << c.Name;
    Tally t;
    for (const auto& p : files) CompareFile(p, t);
    std::cout << c.Name << ": " << t.Files << " files, giflib refuses " << t.GiflibRefuses << ", we refuse "
              << t.OursRefuses << ", compared " << t.Compared << " (" << t.Frames << " frames, " << t.Pixels
              << " pixels, " << t.Wide << " beyond the colour table), frames we mark damaged " << t.OursDamaged << "\n";
    if (c.FramesExpected) {
        EXPECT_GT(t.Frames, 0) << c.Name;
    }
}

std::string FuzzDir() { return TestDataDir() + "/../../fuzz"; }

INSTANTIATE_TEST_SUITE_P(
    Collections, GifDifferential,
    testing::Values(Collection{"conformance_suite", {GifSuiteDir()}, true, 50, true},
                    Collection{"fuzz_corpus", {FuzzDir() + "/corpus"}, false, 100, true},
                    Collection{"fuzz_regressions", {FuzzDir() + "/regressions"}, false, 1, false},
                    Collection{"installed_files",
                               {"/usr/share", "/usr/lib/x86_64-linux-gnu/perl5", "/usr/lib/aarch64-linux-gnu/perl5"},
                               true, 5, true}),
    [](const testing::TestParamInfo<Collection>& info) { return std::string(info.param.Name); });

}  // namespace
#endif
