// The buffered file of the structured-file reader and the design-file filter modules: a file
// that reads and writes another open file through one buffer. Buffers come from the shared
// file buffer: the first user gets one static block, everyone else a heap block. The engine's
// `clsBlockFile` (`core/storage/BLKFILE`) is its twin by design: a module may not reach the
// engine's folders, and this one shares its buffer among the modules.
#pragma once

#include <cstdint>

#include "platform/sys/file.h"

inline constexpr std::int32_t FILE_BUFFER_SIZE = 16384;

// A buffer of at least `size` bytes (FILE_BUFFER_SIZE when below 1): the static block when it
// is free and large enough, else a heap block. Given back with ReleaseFileBuffer.
std::uint8_t* AcquireFileBuffer(std::int32_t& size);
void ReleaseFileBuffer(std::uint8_t* buffer);

class clsBufferedFile : public platform::sys::File {
public:
    enum Mode : std::int32_t { modeNone = 0, modeReading = 1, modeWriting = 2 };

    // Attaches the inner file (none: detached); the inner file stays the caller's.
    explicit clsBufferedFile(platform::sys::File* inner = nullptr, std::int32_t bufferSize = FILE_BUFFER_SIZE);
    // Writes out pending bytes (a failure is lost here: call Flush first to see it) and
    // gives the buffer back.
    ~clsBufferedFile() override;
    clsBufferedFile(const clsBufferedFile&) = delete;
    clsBufferedFile& operator=(const clsBufferedFile&) = delete;

    // Flushes and drops the current inner file, attaches the new one at its position and
    // takes a buffer; true when a file is attached.
    bool Attach(platform::sys::File* inner, std::int32_t bufferSize = FILE_BUFFER_SIZE);
    // Flushes, gives the buffer back and hands the inner file back.
    platform::sys::File* Detach();
    platform::sys::File* GetInnerFile() const { return m_pInner; }

    // Bytes read through the buffer; fewer at the end of the file, 0 when detached.
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void Write(const void* buffer, std::uint32_t count) override;
    // Reads the next buffer-full; false when nothing came (the more-data flag).
    bool FillBuffer();
    // Stays inside the buffer when it can; the new logical position.
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override;
    // The inner position of the buffer's start plus the bytes consumed (or pending).
    std::uint64_t GetPosition() const override;
    std::uint64_t GetLength() const override;
    void Flush() override;
    // Flushes, detaches and closes the inner file.
    void Close() override;
    void Abort() override;
    // Accepted and nothing done: the buffer stands for the file, which the owner locks.
    void LockRange(std::uint64_t, std::uint64_t) override {}
    void UnlockRange(std::uint64_t, std::uint64_t) override {}
    // None: a second object over one buffer would lose its bytes.
    std::unique_ptr<File> Duplicate() const override { return nullptr; }

    bool HasMoreData() const { return m_bMoreData; }

protected:
    // Pending output goes out first; reading then starts at the logical position.
    void SetReading();
    void SetWriting();
    void WritePending();

    platform::sys::File* m_pInner = nullptr;
    std::uint8_t* m_pBuffer = nullptr;
    std::int32_t m_nBufferSize = 0;
    std::uint64_t m_nBase = 0;   // inner position of the buffer's first byte
    std::uint32_t m_nFill = 0;   // bytes read into the buffer, or pending output
    std::uint32_t m_nNext = 0;   // reading: the next unread byte
    Mode m_nMode = modeNone;
    bool m_bMoreData = true;
};
