/*
 * Builds every TStream helper (exact reads and writes, copying, size, little-endian words) on
 * three virtual calls: Read, Write and Seek. TMemoryStream keeps a byte vector and its own
 * position, lets the position go past the end, and fills the gap when it next writes. TFileStream
 * wraps a stdio FILE opened once in its constructor and turns any failure to open into an
 * exception.
 */
#include "platform/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"

// Seeks to the end to learn the size, then restores the caller's position, so calling Size never
// moves the stream.
std::int64_t TStream::Size() {
    std::int64_t pos = Seek(0, TSeekOrigin::soCurrent);
    std::int64_t end = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return end;
}

// Resizing is refused unless a subclass allows it, and of these only TMemoryStream does.
void TStream::SetSize(std::int64_t) { throw EWriteError(PlatformMsg::WriteError); }

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    // A count of 0 never reaches Read, so an empty read succeeds even at the end. Any short read
    // throws.
    if (count != 0 && Read(buffer, count) != count) throw EReadError(PlatformMsg::ReadError);
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError(PlatformMsg::WriteError);
}

// A count of 0 means the whole source, which is rewound first. The buffer is capped at 64 KiB, so
// a count of 200000 moves in chunks of 65536, 65536, 65536 and 3392.
std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 16)));
    std::int64_t left = count;
    while (left > 0) {
        std::int64_t n = std::min<std::int64_t>(left, static_cast<std::int64_t>(buf.size()));
        source.ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        left -= n;
    }
    return count;
}

std::uint8_t TStream::ReadByte() {
    std::uint8_t b;
    ReadBuffer(&b, 1);
    return b;
}

std::uint16_t TStream::ReadWord() {
    std::uint8_t b[2];
    ReadBuffer(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t TStream::ReadDWord() {
    std::uint8_t b[4];
    ReadBuffer(b, 4);
    // b[3] is widened before the shift because a byte of 0x80 or more shifted 24 bits as an int
    // would overflow.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

void TStream::WriteWord(std::uint16_t w) {
    std::uint8_t b[2] = {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)};
    WriteBuffer(b, 2);
}

void TStream::WriteDWord(std::uint32_t d) {
    std::uint8_t b[4] = {static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(d >> 8),
                         static_cast<std::uint8_t>(d >> 16), static_cast<std::uint8_t>(d >> 24)};
    WriteBuffer(b, 4);
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
    // Reading at or past the end gives 0 rather than an error. ReadBuffer turns the shortfall into
    // EReadError.
    if (count <= 0 || pos_ >= Size()) return 0;
    std::int64_t n = std::min(count, Size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, static_cast<std::size_t>(n));
    pos_ += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    // Bytes past the end are appended, not zero-filled first and then
    // overwritten: whole files are built this way.
    if (pos_ > Size()) data_.resize(static_cast<std::size_t>(pos_));
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // inside is the part that overwrites existing bytes. With size 10, position 8 and count 5, two
    // bytes are overwritten and three appended, leaving size and position at 13.
    const std::int64_t inside = std::min(count, Size() - pos_);
    if (inside > 0) std::memcpy(data_.data() + pos_, bytes, static_cast<std::size_t>(inside));
    if (inside < count) data_.insert(data_.end(), bytes + inside, bytes + count);
    pos_ += count;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos_ : Size();
    // Seeking before the start clamps to 0. Seeking past the end is allowed.
    pos_ = std::max<std::int64_t>(0, base + offset);
    return pos_;
}

void TMemoryStream::Reserve(std::int64_t bytes) {
    // Capacity only grows. A smaller request leaves it alone.
    if (bytes > 0 && static_cast<std::uint64_t>(bytes) > data_.capacity()) data_.reserve(static_cast<std::size_t>(bytes));
}

void TMemoryStream::ReserveToFill(std::int64_t bytes) {
    if (bytes <= 0 || static_cast<std::uint64_t>(bytes) <= data_.capacity()) return;
    data_.reserve(static_cast<std::size_t>(bytes));
#ifdef MADV_HUGEPAGE
    // Only whole 2 MB pages inside the room can be large; a refusal is harmless.
    constexpr std::uintptr_t Large = std::uintptr_t(2) << 20, Page = 4096;
    const auto from = reinterpret_cast<std::uintptr_t>(data_.data());
    const std::uintptr_t to = from + data_.capacity();
    // madvise needs a page-aligned start, so the room is trimmed inward: the start is rounded up
    // and the end down. Advice is given only when at least 4 MB remain.
    const std::uintptr_t first = (from + Page - 1) & ~(Page - 1), last = to & ~(Page - 1);
    if (to - from >= 2 * Large && last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

void TMemoryStream::SetSize(std::int64_t size) {
    data_.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, size)));
    // A position past the new end moves back to it, so the next Write continues there.
    if (pos_ > size) pos_ = size;
}

// Rewinds the source and reads its whole size in one exact read, so a short source throws.
void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    std::int64_t n = source.Size();
    data_.resize(static_cast<std::size_t>(n));
    source.ReadBuffer(data_.data(), n);
    pos_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    data_ = ReadWholeFile(fileName);
    pos_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
    // Saves every byte whatever the current position.
    WriteFileAtomically(fileName, data_.data(), Size());
}

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : name_(fileName) {
    // "wb+" creates or truncates the file and allows reading it back. "rb" is read-only.
    file_ = std::fopen(fileName.c_str(), mode == TFileMode::fmCreate ? "wb+" : "rb");
    // A folder opens for reading but reads as nothing sensible (its size
    // from seeking is 2^63 - 1).
    struct stat st;
    if (file_ && mode == TFileMode::fmOpenRead && ::fstat(::fileno(file_), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file_);
        file_ = nullptr;
        // Setting errno lets the shared failure path below report a directory as the reason.
        errno = EISDIR;
    }
    if (!file_) {
        // The reason is taken from errno before anything else can change it.
        const std::string reason = PlatformMsg::SystemReason(errno);
        if (mode == TFileMode::fmCreate) throw EFCreateError(PlatformMsg::CreateFile(fileName), reason);
        throw EFOpenError(PlatformMsg::OpenFile(fileName), reason);
    }
}

TFileStream::~TFileStream() {
    if (file_) std::fclose(file_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    // This can return fewer bytes at the end of the file or on an error, and the two cases are not
    // told apart here.
    return static_cast<std::int64_t>(std::fread(buffer, 1, static_cast<std::size_t>(count), file_));
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    return static_cast<std::int64_t>(std::fwrite(buffer, 1, static_cast<std::size_t>(count), file_));
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    // A failed seek returns -1 instead of throwing. On success the new position comes from ftello.
    if (fseeko(file_, offset, whence) != 0) return -1;
    return ftello(file_);
}
