// Reading a whole input file into memory: regular files, and pipes read as
// streams to their end, under one size limit.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/Stream.h"

namespace {

std::vector<std::uint8_t> ReadDescriptor(int fd, const std::string& message, std::int64_t limit) {
    struct stat st;
    if (::fstat(fd, &st) != 0) throw EFOpenError(message, PlatformMsg::SystemReason(errno));
    // A directory reads as an error, a device (/dev/zero) as an endless or
    // empty stream: neither is a picture file.
    if (S_ISDIR(st.st_mode)) throw EFOpenError(message, PlatformMsg::SystemReason(EISDIR));
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) throw EFOpenError(message, "Is a device, not a file");
    const std::string tooLarge = "Larger than " + std::to_string(limit >> 20) + " MB, the most read";
    if (S_ISREG(st.st_mode) && st.st_size > limit) throw EFOpenError(message, tooLarge, TErrorKind::TooLarge);

    // A regular file's size is only a first guess (it may be growing); a
    // pipe tells none. Either is read to its end.
    std::vector<std::uint8_t> bytes;
    std::size_t used = 0;
    bytes.resize(S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : std::size_t(1) << 16);
    for (;;) {
        if (used == bytes.size()) {
            if (static_cast<std::int64_t>(used) > limit) throw EFOpenError(message, tooLarge, TErrorKind::TooLarge);
            bytes.resize(std::min<std::size_t>(bytes.size() * 2, static_cast<std::size_t>(limit) + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EFOpenError(message, PlatformMsg::SystemReason(errno));
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (static_cast<std::int64_t>(used) > limit) throw EFOpenError(message, tooLarge, TErrorKind::TooLarge);
    bytes.resize(used);
    bytes.shrink_to_fit();
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName, std::int64_t limit) {
    const std::string message = PlatformMsg::OpenFile(fileName);
    // Devices are refused before they are opened: opening some waits.
    struct stat st;
    if (::stat(fileName.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)))
        throw EFOpenError(message, "Is a device, not a file");
    // A named pipe waits for its writer here, as any reader of one would.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw EFOpenError(message, PlatformMsg::SystemReason(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    return ReadDescriptor(fd, message, limit);
}

std::vector<std::uint8_t> ReadRegularFile(const std::string& fileName, std::int64_t limit) {
    const std::string message = PlatformMsg::OpenFile(fileName);
    struct stat st;
    if (::stat(fileName.c_str(), &st) != 0) throw EFOpenError(message, PlatformMsg::SystemReason(errno));
    if (S_ISDIR(st.st_mode)) throw EFOpenError(message, PlatformMsg::SystemReason(EISDIR));
    if (!S_ISREG(st.st_mode)) throw EFOpenError(message, "Not a regular file");
    // Non-blocking, in case the name was swapped for a pipe since the stat:
    // the open then returns at once and the fstat below refuses it.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw EFOpenError(message, PlatformMsg::SystemReason(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0) throw EFOpenError(message, PlatformMsg::SystemReason(errno));
    if (!S_ISREG(st.st_mode)) throw EFOpenError(message, "Not a regular file");
    return ReadDescriptor(fd, message, limit);
}

std::vector<std::uint8_t> ReadStandardInput(std::int64_t limit) {
    return ReadDescriptor(STDIN_FILENO, "Cannot read standard input", limit);
}
