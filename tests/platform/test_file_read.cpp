// Reading whole input files: pipes as streams, one size limit for every
// kind, and the reason beside each refusal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/Stream.h"

namespace fs = std::filesystem;

namespace {

std::string Refusal(const std::string& name, std::int64_t limit = MaxInputFileBytes) {
    try {
        ReadWholeFile(name, limit);
        return "";
    } catch (const EFOpenError& e) {
        return e.Message() + " | " + e.Reason();
    }
}

TEST(ReadWholeFile, FilesAndPipesUnderOneLimit) {
    const fs::path dir = fs::temp_directory_path() / ("sigil_read_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "f.bin").string(), fifo = (dir / "pipe").string();
    std::ofstream(file, std::ios::binary) << std::string(100, 'x');
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The writer outlives a reader that stopped early.
    ::signal(SIGPIPE, SIG_IGN);

    EXPECT_EQ(ReadWholeFile(file).size(), 100u);
    EXPECT_EQ(ReadWholeFile(file, 100).size(), 100u);
    EXPECT_EQ(Refusal(file, 99), "Cannot open file " + file + " | Larger than 0 MB, the most read");
    // A pipe has no size to check first: it is cut off once past the limit.
    for (const std::int64_t limit : {std::int64_t(200000), std::int64_t(150000)}) {
        std::thread writer([&] {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            const std::string chunk(50000, 'y');
            for (int i = 0; i < 4; ++i)
                if (::write(fd, chunk.data(), chunk.size()) < 0) break;
            ::close(fd);
        });
        const std::string refusal = Refusal(fifo, limit);
        writer.join();
        EXPECT_EQ(refusal.empty(), limit == 200000) << refusal;
    }
    EXPECT_EQ(Refusal(dir.string()), "Cannot open file " + dir.string() + " | Is a directory");
    EXPECT_EQ(Refusal("/dev/zero"), "Cannot open file /dev/zero | Is a device, not a file");
    fs::remove_all(dir);
}

}  // namespace
