// The engine's file: open with mode and share flags, read, write, seek, set length,
// lock a range, duplicate; failures throw FileException carrying the cause.
// Storage streams and archive members derive from it. Creating opens, writes, length changes
// and flushes are fault points of the test hook (faults.h).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/sys/export.h"

namespace platform::sys {

class PLATFORM_SYS_API FileException : public std::runtime_error {
public:
    enum Cause {
        none, genericException, fileNotFound, badPath, tooManyOpenFiles, accessDenied,
        invalidFile, removeCurrentDir, directoryFull, badSeek, hardIO, sharingViolation,
        lockViolation, diskFull, endOfFile
    };
    FileException(Cause cause = none, int osError = 0, std::string fileName = {});
    static Cause causeFromErrno(int err);

    Cause m_cause;
    int m_lOsError;
    std::string m_strFileName;
};

class PLATFORM_SYS_API File {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000, modeWrite = 0x0001, modeReadWrite = 0x0002,
        shareCompat = 0x0000, shareExclusive = 0x0010, shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030, shareDenyNone = 0x0040, modeNoInherit = 0x0080,
        // The open fails (badPath) when the name itself is a symbolic link.
        modeNoFollow = 0x0100,
        modeCreate = 0x1000, modeNoTruncate = 0x2000, typeText = 0x4000, typeBinary = 0x8000,
        // Every write goes to the end of the file, wherever another writer left it.
        modeAppend = 0x10000
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };
    static constexpr std::intptr_t hFileNull = -1;

    File() = default;
    virtual ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // False (with the cause in *error when given) when the file cannot be opened.
    virtual bool Open(const std::string& fileName, unsigned openFlags, FileException* error = nullptr);
    virtual std::uint32_t Read(void* buffer, std::uint32_t count);  // bytes read; 0 at the end
    // Reads at the position in one call, without moving the file's position; bytes read, short
    // only at the end. A file that reads from elsewhere than its handle overrides it.
    virtual std::uint32_t ReadAt(void* buffer, std::uint32_t count, std::uint64_t position);
    virtual void Write(const void* buffer, std::uint32_t count);
    // Writes at the position in one call, without moving the file's position; a fault point
    // as Write is (a cut one keeps the whole sectors it reached from the position).
    virtual void WriteAt(const void* buffer, std::uint32_t count, std::uint64_t position);
    virtual std::uint64_t Seek(std::int64_t offset, SeekPosition from);
    void SeekToBegin() { Seek(0, begin); }
    std::uint64_t SeekToEnd() { return Seek(0, end); }
    virtual std::uint64_t GetPosition() const;
    virtual std::uint64_t GetLength() const;
    virtual void SetLength(std::uint64_t length);
    virtual void Flush();
    virtual void LockRange(std::uint64_t position, std::uint64_t count);
    virtual void UnlockRange(std::uint64_t position, std::uint64_t count);
    virtual std::unique_ptr<File> Duplicate() const;
    virtual void Close();
    virtual void Abort();  // close, ignoring failures
    const std::string& GetFilePath() const { return m_strFileName; }

    std::intptr_t m_hFile = hFileNull;

protected:
    [[noreturn]] void throwErrno(int err) const;
    std::string m_strFileName;

private:
    void writeAll(const char* bytes, std::uint32_t count);
    void writeAllAt(const char* bytes, std::uint32_t count, std::uint64_t position);
};

}  // namespace platform::sys
