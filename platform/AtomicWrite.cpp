// Replacing a file whole or not at all: the bytes go to a temporary file in
// the target's folder, which is flushed and renamed over the target.
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <cstdint>
#include <random>
#include <string>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/Stream.h"

namespace {

// Temporary files being written, for a signal that ends the process to
// remove: fixed slots, so that the handler touches no allocator.
constexpr int kSlots = 32;
std::atomic<int> slotState[kSlots];  // 0 free, 1 being filled, 2 holds a name
char slotName[kSlots][PATH_MAX];

extern "C" void RemoveTemporariesAndDie(int sig) {
    for (int i = 0; i < kSlots; ++i)
        if (slotState[i].load() == 2) ::unlink(slotName[i]);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Only where the signal would end the process as it stands: a program that
// handles a signal itself keeps its own handler.
void InstallCleanup() {
    static std::atomic<bool> done{false};
    if (done.exchange(true)) return;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction now {};
        now.sa_handler = RemoveTemporariesAndDie;
        sigemptyset(&now.sa_mask);
        ::sigaction(sig, &now, nullptr);
    }
}

int Remember(const std::string& name) {
    if (name.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (!slotState[i].compare_exchange_strong(expected, 1)) continue;
        std::memcpy(slotName[i], name.c_str(), name.size() + 1);
        slotState[i].store(2);
        return i;
    }
    return -1;  // more at once than slots: that one is not cleaned up on a signal
}

void Forget(int slot) {
    if (slot >= 0) slotState[slot].store(0);
}

[[noreturn]] void Refuse(const std::string& fileName, int error) {
    throw EFCreateError(PlatformMsg::CreateFile(fileName), PlatformMsg::SystemReason(error));
}

[[noreturn]] void Refuse(const std::string& fileName, const std::string& reason) {
    throw EFCreateError(PlatformMsg::CreateFile(fileName), reason);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path a write through fileName lands on: symbolic links are followed,
// also a dangling last one, so the link itself stays and its file changes.
std::string FollowLinks(const std::string& fileName) {
    std::string path = fileName;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> buf(PATH_MAX + 1);
        const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
        if (n < 0) Refuse(fileName, errno);
        std::string dest(buf.data(), static_cast<std::size_t>(n));
        path = dest.front() == '/' ? dest : FolderOf(path) + "/" + dest;
    }
    Refuse(fileName, ELOOP);
}

// A new file beside the target under a short name of its own: the target's
// name may already use the whole name length the file system allows.
int CreateTemporary(const std::string& folder, std::string& name, const std::string& fileName) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> pick(0, sizeof kChars - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "/.sigil-";
        for (int i = 0; i < 8; ++i) name += kChars[pick(random)];
        // 0666 so the process's umask and the folder's default ACL apply as
        // they would to any new file.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) Refuse(fileName, errno);
    }
    Refuse(fileName, EEXIST);
}

// The replacement takes over the old file's owner, group and mode where the
// process may set them; a private file stays private.
void KeepOwnerAndMode(int fd, const struct stat& old) {
    mode_t mode = old.st_mode & 07777;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        mode &= ~static_cast<mode_t>(S_ISUID);
        if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) mode &= ~static_cast<mode_t>(S_ISGID);
    }
    ::fchmod(fd, mode);
}

// A file written whole under its temporary name, not yet renamed.
struct TStagedFile {
    std::string FileName, Target, Temporary;
    int Slot = -1;
};

TStagedFile Stage(const std::string& fileName, const void* data, std::int64_t size) {
    InstallCleanup();
    TStagedFile f;
    f.FileName = fileName;
    f.Target = FollowLinks(fileName);
    struct stat old;
    const bool exists = ::stat(f.Target.c_str(), &old) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode)) Refuse(fileName, EISDIR);
        if (!S_ISREG(old.st_mode)) Refuse(fileName, "Not a regular file");
        // The user's right to write the file itself, not just its folder:
        // a read-only file is refused as a plain write would refuse it.
        const int probe = ::open(f.Target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0) Refuse(fileName, errno);
        ::close(probe);
    }

    const int fd = CreateTemporary(FolderOf(f.Target), f.Temporary, fileName);
    f.Slot = Remember(f.Temporary);
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(f.Temporary.c_str());
        Forget(f.Slot);
        Refuse(fileName, error);
    };
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::int64_t left = size;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<std::size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        p += n;
        left -= n;
    }
    if (exists) KeepOwnerAndMode(fd, old);
    if (::fsync(fd) != 0) fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(f.Temporary.c_str());
        Forget(f.Slot);
        Refuse(fileName, error);
    }
    return f;
}

void Discard(TStagedFile& f) {
    if (f.Temporary.empty()) return;
    ::unlink(f.Temporary.c_str());
    Forget(f.Slot);
    f.Temporary.clear();
}

void Rename(TStagedFile& f) {
    if (::rename(f.Temporary.c_str(), f.Target.c_str()) != 0) {
        const int error = errno;
        Discard(f);
        Refuse(f.FileName, error);
    }
    Forget(f.Slot);
    f.Temporary.clear();
    // The new name is durable once its folder is.
    const int dir = ::open(FolderOf(f.Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

void WriteFileAtomically(const std::string& fileName, const void* data, std::int64_t size) {
    TStagedFile f = Stage(fileName, data, size);
    Rename(f);
}

struct TFileSet::TFiles {
    std::vector<TStagedFile> Staged;
};

TFileSet::TFileSet() : files_(std::make_unique<TFiles>()) {}

TFileSet::~TFileSet() {
    for (TStagedFile& f : files_->Staged) Discard(f);
}

void TFileSet::Add(const std::string& fileName, const void* data, std::int64_t size) {
    files_->Staged.push_back(Stage(fileName, data, size));
}

void TFileSet::Commit() {
    for (TStagedFile& f : files_->Staged) Rename(f);
    files_->Staged.clear();
}
