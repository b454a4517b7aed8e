// GIF files nobody here wrote (those Debian packages ship: perl-tk's demo
// images and icons, documentation pictures) decode to the same palette
// indices as giflib gives, frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestPixels.h"
#include "gif/GifImage.h"

#ifdef SIGIL_HAVE_GIFLIB
#include <gif_lib.h>

namespace {

namespace fs = std::filesystem;

// Gathers every regular file ending in ".gif" under a fixed set of system roots. A root that does
// not exist, or is not a directory, is skipped.
std::vector<fs::path> OutsideGifs() {
    std::vector<fs::path> files;
    for (const char* root : {"/usr/lib/x86_64-linux-gnu/perl5", "/usr/lib/aarch64-linux-gnu/perl5", "/usr/share/perl5",
                             "/usr/share/doc"}) {
        std::error_code ec;
        // The error_code overloads never throw, so an unreadable or missing root simply yields no
        // files.
        if (!fs::is_directory(root, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // An error while walking stops only the rest of this root. Files already collected are
            // kept, and the next root is still walked.
            if (ec) break;
            if (it->is_regular_file(ec) && it->path().extension() == ".gif") files.push_back(it->path());
        }
    }
    // Directory enumeration order is not fixed, so sorting keeps the order of comparisons, and
    // therefore the first failing path, the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(GifReadOracle, OutsideFilesDecodeAsGiflibDecodesThem) {
    auto files = OutsideGifs();
    // Fewer than five files means the images to compare against are not installed, and the test
    // stops here instead of passing vacuously.
    ASSERT_GE(files.size(), 5u) << "no outside GIF files found (is perl-tk installed?)";
    int compared = 0, frames = 0;
    long pixels = 0;
    for (const auto& path : files) {
        int err = 0;
        GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
        // giflib is the oracle, so a file it cannot open or fully read is left out. It counts
        // neither as compared nor as a failure.
        if (!gif) continue;
        bool slurped = DGifSlurp(gif) == GIF_OK;
        if (!slurped || gif->ImageCount == 0) {
            DGifCloseFile(gif, &err);
            continue;
        }
        TGIFImage img;
        ASSERT_NO_THROW(img.LoadFromFile(path.string())) << path;
        // Both decoders must see the same number of frames before indices can be paired frame by
        // frame.
        ASSERT_EQ(img.Count(), gif->ImageCount) << path;
        ++compared;
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& saved = gif->SavedImages[i];
            const GifImageDesc& d = saved.ImageDesc;
            TGIFFrame* f = img.Frames(i);
            TBitmap* bmp = f->GetBitmap();
            ASSERT_EQ(bmp->Width(), d.Width) << path << " frame " << i;
            ASSERT_EQ(bmp->Height(), d.Height) << path << " frame " << i;
            EXPECT_EQ(f->Origin, (TPoint{d.Left, d.Top})) << path << " frame " << i;
            EXPECT_FALSE(f->Corrupted) << path << " frame " << i;
            int wrong = 0;
            for (int y = 0; y < d.Height; ++y)
                for (int x = 0; x < d.Width; ++x)
                    wrong += IndexAt(*bmp, x, y) != saved.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
            EXPECT_EQ(wrong, 0) << path << " frame " << i;
            pixels += static_cast<long>(d.Width) * d.Height;
            ++frames;
        }
        DGifCloseFile(gif, &err);
    }
    EXPECT_GE(compared, 5);
    // The totals are printed so a run shows how much real-world data was actually checked.
    std::cout << "giflib agreement: " << compared << " files, " << frames << " frames, " << pixels << " pixels\n";
}
#endif
