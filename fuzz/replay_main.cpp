// Runs the fuzz target over files and folders named on the command line, so
// the corpus, the regressions and any GIF collection replay in a normal
// build and under CTest.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Feeds each file named on the command line, or every regular file under a named folder, to the
// fuzz entry point, reading each one whole into memory. Files in a folder are walked recursively,
// skipping names starting with a dot and .md, .txt, .sh and .py files.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

// Returns false only when the file cannot be opened; the target's return value is ignored.
static bool RunFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    int files = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        fs::path arg(argv[i]);
        std::error_code ec;
        // With ec, a missing path is not thrown as an error here; it falls to RunFile, which
        // reports it.
        if (fs::is_directory(arg, ec)) {
            std::vector<fs::path> paths;
            for (auto& entry : fs::recursive_directory_iterator(arg))
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.' &&
                    entry.path().extension() != ".md" && entry.path().extension() != ".txt" &&
                    entry.path().extension() != ".sh" && entry.path().extension() != ".py")
                    paths.push_back(entry.path());
            // Sorted so that replay order is the same on every run.
            std::sort(paths.begin(), paths.end());
            // RunFile comes before && ok, so one unreadable file does not skip the rest.
            for (auto& p : paths) ok = RunFile(p) && ok, ++files;
        } else {
            ok = RunFile(arg) && ok;
            ++files;
        }
    }
    std::printf("replayed %d files\n", files);
    // Returns 1 when any file was unreadable or nothing ran, such as for an empty folder.
    return ok && files > 0 ? 0 : 1;
}
