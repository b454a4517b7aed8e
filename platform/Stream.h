// Byte streams: the memory stream that carries BMP and GIF images between
// subsystems, and the file stream behind LoadFromFile/SaveToFile.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to count bytes; returns how many were read.
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
    virtual std::int64_t Size();
    virtual void SetSize(std::int64_t size);

    // Exactly count bytes or EReadError "Stream read error".
    void ReadBuffer(void* buffer, std::int64_t count);
    // Exactly count bytes or EWriteError "Stream write error".
    void WriteBuffer(const void* buffer, std::int64_t count);
    // Copies count bytes from source's position (count 0: from its start to its end).
    std::int64_t CopyFrom(TStream& source, std::int64_t count);

    std::uint8_t ReadByte();
    std::uint16_t ReadWord();   // little-endian
    std::uint32_t ReadDWord();  // little-endian
    void WriteByte(std::uint8_t b) { WriteBuffer(&b, 1); }
    void WriteWord(std::uint16_t w);
    void WriteDWord(std::uint32_t d);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
    void SetSize(std::int64_t size) override;
    void Clear() { data_.clear(); pos_ = 0; }
    // Room for bytes in all without moving.
    void Reserve(std::int64_t bytes);
    // The same for a size about to be filled: a large room asks the system for
    // large pages, since first touching fresh memory a small page at a time
    // costs more than writing it. (Not for a worst-case guess: large pages
    // behind room never filled could still cost memory.)
    void ReserveToFill(std::int64_t bytes);

    std::uint8_t* Memory() { return data_.data(); }
    const std::uint8_t* Memory() const { return data_.data(); }
    const std::vector<std::uint8_t>& Bytes() const { return data_; }
    std::vector<std::uint8_t>& Bytes() { return data_; }

    void LoadFromStream(TStream& source);  // whole source from its start
    void SaveToStream(TStream& dest) { dest.WriteBuffer(data_.data(), Size()); }
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName);

private:
    std::vector<std::uint8_t> data_;
    std::int64_t pos_ = 0;
};

enum class TFileMode { fmOpenRead, fmCreate };

class TFileStream : public TStream {
public:
    // fmCreate failures raise EFCreateError "Cannot create file %s",
    // fmOpenRead failures EFOpenError "Cannot open file %s"; both carry the
    // system's reason.
    TFileStream(const std::string& fileName, TFileMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    const std::string& FileName() const { return name_; }

private:
    std::FILE* file_ = nullptr;
    std::string name_;
};

// The most bytes an input file may have: a BMP of the largest bitmap fits.
inline constexpr std::int64_t MaxInputFileBytes = std::int64_t(1) << 30;

// The whole content of a file. A regular file, or a pipe or socket read as
// a stream to its end; a directory, a device, an unreadable file or one
// past the limit raises EFOpenError "Cannot open file %s" with the reason.
std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName, std::int64_t limit = MaxInputFileBytes);
// A regular file only: a pipe, a device or a directory is refused at once,
// never waited on ("Not a regular file", "Is a directory"), as is a file
// past the limit (kind TooLarge). For files named inside other files
// (designs, their emblems), where nothing should ever be streamed.
std::vector<std::uint8_t> ReadRegularFile(const std::string& fileName, std::int64_t limit);
// Standard input the same way, "Cannot read standard input" when it fails.
std::vector<std::uint8_t> ReadStandardInput(std::int64_t limit = MaxInputFileBytes);

// Writes bytes to fileName so that a failure leaves an existing file as it
// was and no partial file behind: a temporary file in the target's folder,
// flushed, then renamed over the target. A symbolic link is written through
// and stays; the replacement keeps the old file's mode, and its owner and
// group where the process may set them. A target that is not a regular file,
// or that the process may not write, is refused. Raises EFCreateError
// "Cannot create file %s" with the system's reason beside it.
// The temporary file goes when SIGINT, SIGTERM or SIGHUP ends the process
// during the write (unless the program handles the signal itself).
void WriteFileAtomically(const std::string& fileName, const void* data, std::int64_t size);

// Several files replaced all together or not at all: each is written whole
// under its temporary name by Add, and only Commit renames them over their
// targets. A set destroyed before Commit (a later step failed) removes its
// temporary files and leaves every target as it was.
class TFileSet {
public:
    TFileSet();
    ~TFileSet();
    TFileSet(const TFileSet&) = delete;
    TFileSet& operator=(const TFileSet&) = delete;
    // Raises EFCreateError as WriteFileAtomically does.
    void Add(const std::string& fileName, const void* data, std::int64_t size);
    void Commit();

private:
    struct TFiles;
    std::unique_ptr<TFiles> files_;
};
