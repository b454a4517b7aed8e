// Replacing files: what the replacement keeps of the old file, what it
// refuses, and the reason each refusal carries.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/fsuid.h>
#include <sys/wait.h>
#include <csignal>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/Stream.h"
#include "TestRows.h"

namespace fs = std::filesystem;

namespace {

// Used as the owner and group in the root-only case, and as the filesystem uid the permission case
// drops to.
constexpr uid_t kNobody = 65534;

std::string Read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The file is created under the process umask, so callers that need an exact mode chmod it
// afterwards.
void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// lstat does not follow links, so a symlink reports its own mode; 0 stands for any stat failure.
mode_t Mode(const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
}

class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override {
        // The pid in the folder name keeps concurrent test processes apart, and remove_all clears
        // what an aborted earlier run left behind.
        dir = fs::temp_directory_path() / ("sigil_atomic_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Open to the identity the permission cases drop to.
        ::chmod(dir.c_str(), 0777);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Every case ends by counting the folder's entries, so a leftover temporary file or a stray
    // link makes the count too high.
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
    // The refusal's message and reason, or "" when the write went through.
    static std::string Refusal(const fs::path& target, const std::string& bytes = "new") {
        try {
            WriteFileAtomically(target.string(), bytes.data(), static_cast<std::int64_t>(bytes.size()));
            return "";
        } catch (const EFCreateError& e) {
            return e.Message() + " | " + e.Reason();
        }
    }

    fs::path dir;
};

class AtomicWriteMode : public AtomicWrite, public ::testing::WithParamInterface<mode_t> {};

TEST_P(AtomicWriteMode, ReplacementKeepsTheOldFilesMode) {
    const mode_t mode = GetParam();
    const fs::path target = dir / "kept";
    Put(target, "old");
    // The mode is set after Put because Put's mode comes from the umask; 0604 gives others read
    // access without group access.
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    EXPECT_EQ(Refusal(target), "");
    EXPECT_EQ(Read(target), "new");
    // Masking with 07777 keeps the permission and special bits and drops the file-type bits before
    // comparing.
    EXPECT_EQ(Mode(target) & 07777, mode);
    EXPECT_EQ(Entries(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Modes, AtomicWriteMode, ::testing::Values(0600, 0640, 0755, 0604), [](const auto& info) {
    char octal[16];
    // Gives row names such as "Mode0640".
    std::snprintf(octal, sizeof octal, "Mode%04o", static_cast<unsigned>(info.param));
    return std::string(octal);
});

TEST_F(AtomicWrite, NewFileGetsWhatTheUmaskLeaves) {
    // A new file gets what the umask leaves of 0666.
    const mode_t mask = ::umask(022);
    // The umask is set to 022 only around the write and restored at once; 0666 & ~022 = 0644.
    EXPECT_EQ(Refusal(dir / "fresh"), "");
    ::umask(mask);
    EXPECT_EQ(Mode(dir / "fresh") & 07777, 0644u);
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(AtomicWrite, ReplacementKeepsOwnerAndGroupWherePermitted) {
    // Giving a file to another owner needs privilege, so the case is skipped elsewhere.
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
    const fs::path target = dir / "theirs";
    Put(target, "old");
    ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0660), 0);
    EXPECT_EQ(Refusal(target), "");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
}

TEST_F(AtomicWrite, ReadOnlyFileIsRefusedWithTheReasonAndKept) {
    const fs::path target = dir / "locked";
    Put(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    // Root writes anything: the write then runs as nobody.
    const bool root = ::geteuid() == 0;
    // setfsuid changes only the identity used for file-permission checks, and the call after the
    // write puts it back to 0. The folder is 0777, so the refusal can come only from the file's
    // own 0444 mode.
    if (root) setfsuid(kNobody);
    const std::string refusal = Refusal(target);
    if (root) setfsuid(0);
    EXPECT_EQ(refusal, "Cannot create file " + target.string() + " | Permission denied");
    // The refused write must leave the old contents in place and no temporary file beside them.
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(AtomicWrite, SymbolicLinksAreWrittenThroughAndStay) {
    fs::create_directory(dir / "real");
    Put(dir / "real" / "a.gif", "old");
    // The relative link resolves against the link's own folder, so "relative" points at
    // real/a.gif.
    fs::create_symlink("real/a.gif", dir / "relative");
    fs::create_symlink(dir / "relative", dir / "chain");
    fs::create_symlink("real/b.gif", dir / "dangling");
    // chain → relative → real/a.gif: the write goes through two links, and both stay links
    // afterwards.
    EXPECT_EQ(Refusal(dir / "chain", "one"), "");
    EXPECT_EQ(Read(dir / "real" / "a.gif"), "one");
    EXPECT_TRUE(fs::is_symlink(dir / "chain"));
    EXPECT_TRUE(fs::is_symlink(dir / "relative"));
    // A dangling link is written through as well, so its missing target real/b.gif is created.
    EXPECT_EQ(Refusal(dir / "dangling", "two"), "");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(Read(dir / "real" / "b.gif"), "two");
    // Expected entries: real, relative, chain and dangling; inside real there are a.gif and b.gif.
    EXPECT_EQ(Entries(), 4u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 2);
}

namespace {

struct RefusedTarget {
    const char* name;
    // In the test's folder ("/dev/null" as it is); set up by the fixture:
    // a folder "folder", a link "to-folder" to it and a link "loop" to itself.
    const char* target;
    std::string reason;
};

class AtomicWriteRefusal : public AtomicWrite, public ::testing::WithParamInterface<RefusedTarget> {};

}  // namespace

TEST_P(AtomicWriteRefusal, TargetsThatAreNoRegularFileAreRefused) {
    fs::create_directory(dir / "folder");
    fs::create_symlink("folder", dir / "to-folder");
    fs::create_symlink("loop", dir / "loop");
    const RefusedTarget& c = GetParam();
    // A target starting with '/' is used as it is; every other target is resolved inside the test
    // folder.
    const fs::path target = c.target[0] == '/' ? fs::path(c.target) : dir / c.target;
    EXPECT_EQ(Refusal(target), "Cannot create file " + target.string() + " | " + c.reason);
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    // Three entries: folder, to-folder and loop. No refusal may leave a temporary file or create
    // the target.
    EXPECT_EQ(Entries(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Targets, AtomicWriteRefusal,
                         ::testing::Values(RefusedTarget{"folder", "folder", "Is a directory"},
                                           RefusedTarget{"link to a folder", "to-folder", "Is a directory"},
                                           RefusedTarget{"device", "/dev/null", "Not a regular file"},
                                           RefusedTarget{"link loop", "loop", "Too many levels of symbolic links"},
                                           RefusedTarget{"missing folder", "missing/a.gif", "No such file or directory"}),
                         NamedRow());

class AtomicWriteNameLength : public AtomicWrite, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(AtomicWriteNameLength, NamesOfTheFullLengthCanBeWritten) {
    // Each row writes a name made only of 'n' repeated to that length.
    const fs::path target = dir / std::string(GetParam(), 'n');
    EXPECT_EQ(Refusal(target), "");
    // The second write replaces the file the first one created, so both the new-file and replace
    // paths run at each length.
    EXPECT_EQ(Refusal(target, "again"), "");
    EXPECT_EQ(Read(target), "again");
    fs::remove(target);
    EXPECT_EQ(Entries(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, AtomicWriteNameLength, ::testing::Values(200u, 248u, 255u),
                         [](const auto& info) { return std::to_string(info.param) + "Bytes"; });

// rfind with position 0 acts as a prefix test on each entry name.
bool AnyTemporary(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(".sigil-", 0) == 0) return true;
    return false;
}

// A signal that ends the process while it writes takes the temporary file
// with it. The child writes a large file over and over, so the signal lands
// while a temporary file is there almost every time.
class AtomicWriteSignal : public AtomicWrite, public ::testing::WithParamInterface<int> {};

TEST_P(AtomicWriteSignal, DuringTheWriteRemovesTheTemporaryFile) {
    const int sig = GetParam();
    const fs::path target = dir / "big.bin";
    fs::remove(target);
    // The child never returns from the loop; it ends only when the signal arrives.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 64 << 20 is 67,108,864 bytes, so each write lasts long enough to be interrupted.
        const std::vector<char> bytes(64 << 20, 'x');
        for (;;) WriteFileAtomically(target.string(), bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }
    while (!fs::exists(target)) ::usleep(1000);
    ::usleep(20000);
    ASSERT_EQ(::kill(child, sig), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must die by the signal itself rather than exit, and status is printed if it did
    // not.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_FALSE(AnyTemporary(dir)) << "signal " << sig;
    // The target still has the full size, so it holds a completed earlier write and not a partial
    // one.
    EXPECT_EQ(fs::file_size(target), std::uintmax_t(64) << 20);
}

INSTANTIATE_TEST_SUITE_P(Signals, AtomicWriteSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(AtomicWrite, FileSetReplacesAllOrNone) {
    Put(dir / "a", "old a");
    Put(dir / "b", "old b");
    {
        // Add stages each file as a temporary file straight away, and the destructor without
        // Commit discards every staged file.
        TFileSet set;
        set.Add((dir / "a").string(), "new a", 5);
        set.Add((dir / "b").string(), "new b", 5);
        EXPECT_TRUE(AnyTemporary(dir));
        // Not committed: a later step failed.
    }
    EXPECT_EQ(Read(dir / "a"), "old a");
    EXPECT_EQ(Read(dir / "b"), "old b");
    EXPECT_FALSE(AnyTemporary(dir));
    {
        TFileSet set;
        set.Add((dir / "a").string(), "new a", 5);
        // A failing Add throws EFCreateError, and leaving the scope also discards the file "a"
        // that was staged before it.
        EXPECT_THROW(set.Add((dir / "no" / "c").string(), "c", 1), EFCreateError);
    }
    EXPECT_EQ(Read(dir / "a"), "old a");
    EXPECT_FALSE(AnyTemporary(dir));
    // Only a and b exist; the failed "no/c" left nothing behind.
    EXPECT_EQ(Entries(), 2u);
    TFileSet set;
    set.Add((dir / "a").string(), "new a", 5);
    // Commit replaces "a" and creates "c", which did not exist before.
    set.Add((dir / "c").string(), "new c", 5);
    set.Commit();
    EXPECT_EQ(Read(dir / "a"), "new a");
    EXPECT_EQ(Read(dir / "c"), "new c");
    EXPECT_FALSE(AnyTemporary(dir));
}

}  // namespace
