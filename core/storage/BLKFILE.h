// Buffered files. A block file sits in front of another open file (a file on disk or a
// storage stream) and turns many small reads and writes into few large ones; it is itself a
// File, so it can be handed to anything that takes one. A line file opens its file itself
// and reads and writes text lines through a buffer of its own. The filter modules keep their
// own pair (`modules/common/BUFFILE`, `modules/structread/LINEFILE`) by design: a module may
// not reach the engine's folders, and its files keep the module's buffer rules.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "core/export.h"
#include "orbel/BASEKITS.h"

// The size of the one shared block buffer; a block file asking for no more than this takes
// it while no other block file holds it.
inline constexpr std::int32_t BLOCK_BUFFER_SIZE = 16384;

class ORBEL_API clsBlockFile : public File {
public:
    enum Mode : std::int32_t { modeNone = 0, modeReading = 1, modeWriting = 2 };

    // Attaches the file (none leaves the block file detached). A size below 1 takes
    // BLOCK_BUFFER_SIZE.
    explicit clsBlockFile(File* inner = nullptr, std::int32_t bufferSize = BLOCK_BUFFER_SIZE);
    // Writes the buffered bytes out and detaches; a failure is reported, as it cannot be
    // thrown from here. Call Flush first to have it thrown.
    ~clsBlockFile() override;

    // Writes out what is buffered for the file attached now and lets it go, then attaches
    // the new one (none: detached) at its current position. True when a file was given.
    bool Attach(File* file, std::int32_t bufferSize);
    // The file let go, after writing out what was buffered for it.
    File* Detach();
    File* GetInnerFile() const { return m_pInner; }

    // Bytes read (fewer at the end of the file; 0 when detached). Bytes already buffered
    // for reading are copied here: records read value by value make one call per value.
    std::uint32_t ReadBytes(void* target, std::uint32_t count) {
        if (m_nMode == modeReading && count <= Buffered() && count > 0) {
            std::memcpy(target, m_pCurrent, count);
            m_pCurrent += count;
            return count;
        }
        return ReadBytesRefilling(target, count);
    }
    // The next count bytes where they lie in the buffer, moving past them, when they are
    // buffered for reading already; else none and nothing moves.
    const std::uint8_t* TakeBuffered(std::uint32_t count) {
        if (m_nMode != modeReading || count > Buffered()) return nullptr;
        const std::uint8_t* p = m_pCurrent;
        m_pCurrent += count;
        return p;
    }
    void WriteBytes(const void* source, std::uint32_t count);
    // The next count bytes, in the buffer where they lie or copied into a scratch buffer,
    // and moves past them; valid until the next operation on this file. None when fewer
    // than count bytes are left (the position then stays). ReadPointer(0) answers the next
    // byte's place, none at the end.
    const std::uint8_t* ReadPointer(std::uint32_t count);
    // The next line in the buffer, without its line feed and a carriage return before it,
    // ended by a zero; at most max - 1 bytes with the line feed, so a longer line comes in
    // pieces, all but the last marked not complete. The last line of the file needs no line
    // feed (a last line that is a lone 0x1A is not a line). None at the end of the file.
    char* ReadLine(char* buffer, std::int32_t max, bool* complete);
    // Writes the text and CR LF.
    void WriteLine(const char* text);
    // The offset from the next byte of the first such byte among the bytes buffered for
    // reading, or -1.
    std::int32_t FindInBuffer(std::uint8_t byte) const;
    // Like FindInBuffer; when it is not there, moves the unread bytes to the front of the
    // buffer, reads more behind them and looks once more.
    std::int32_t FindByte(std::uint8_t byte);
    // Whether the last transfer from the inner file delivered bytes (false also after a
    // failed write-out).
    bool IsGood() const { return m_bGood; }
    Mode GetMode() const { return m_nMode; }
    std::int32_t GetBufferSize() const { return m_nBufferSize; }
    // Whether this file's buffer is the shared block buffer.
    bool HoldsSharedBuffer() const;
    // Records the name only.
    void SetFilePath(const std::string& name) { m_strFileName = name; }

    // File: Read answers the bytes read, Write buffers; Seek keeps the buffer where it can;
    // the length counts bytes still buffered. Open answers false; SetLength, LockRange,
    // UnlockRange and Abort do nothing; Close writes out the buffer and leaves the inner
    // file open; Duplicate answers none. Flush writes the buffered bytes to the inner file.
    bool Open(const std::string& fileName, unsigned openFlags, platform::sys::FileException* error = nullptr) override;
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void Write(const void* buffer, std::uint32_t count) override;
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override;
    std::uint64_t GetPosition() const override;
    std::uint64_t GetLength() const override;
    void SetLength(std::uint64_t length) override;
    void Flush() override;
    void LockRange(std::uint64_t position, std::uint64_t count) override;
    void UnlockRange(std::uint64_t position, std::uint64_t count) override;
    std::unique_ptr<File> Duplicate() const override;
    void Close() override;
    void Abort() override;

    // Transfers between the inner file and memory past the buffer, at this file's position
    // (buffered writes go out first). WriteRaw answers the count, ReadRaw the bytes read.
    virtual std::uint32_t WriteRaw(const void* source, std::uint32_t count);
    virtual std::uint32_t ReadRaw(void* target, std::uint32_t count);

protected:
    // Called for each whole line read or written; the text block file counts them.
    virtual void CountLine() {}

private:
    File& Inner() const;
    void TakeBuffer(std::int32_t size);
    void ReleaseBuffers();
    bool Refill();
    std::uint32_t ReadBytesRefilling(void* target, std::uint32_t count);
    void EnterReading();
    void EnterWriting();
    // Leaves mode none with an empty buffer and the inner file at this file's position.
    void Settle();
    void WriteOut(const void* source, std::uint32_t count);
    std::uint32_t Buffered() const { return static_cast<std::uint32_t>(m_pValidEnd - m_pCurrent); }
    // While reading: the inner file's position of the next byte.
    std::int64_t ReadPosition() const { return m_nBufferPosition + (m_pCurrent - m_pStart); }

    File* m_pInner = nullptr;
    std::uint8_t* m_pStart = nullptr;
    std::uint8_t* m_pLast = nullptr;
    std::uint8_t* m_pCurrent = nullptr;
    std::uint8_t* m_pValidEnd = nullptr;
    std::int64_t m_nBufferPosition = 0;
    bool m_bGood = false;
    bool m_bDirty = false;
    Mode m_nMode = modeNone;
    std::int32_t m_nBufferSize = 0;
    std::uint32_t m_nScratchSize = 0;
    std::uint8_t* m_pScratch = nullptr;
};

// A block file that counts the lines read or written and can go to a line.
class ORBEL_API clsTextBlockFile : public clsBlockFile {
public:
    static constexpr std::uint32_t LINE_UNKNOWN = 0xFFFFFFFF;

    explicit clsTextBlockFile(File* inner = nullptr, std::int32_t bufferSize = BLOCK_BUFFER_SIZE);

    // The lines read or written since the counter was set; LINE_UNKNOWN when not known.
    std::uint32_t GetLineCount() const { return m_nLineCount; }
    void SetLineCount(std::uint32_t count) { m_nLineCount = count; }

    // With a known position: seeks there and takes the line number as given. With -1: reads
    // forward to the line (from the start when it lies behind). The line, or -1 when the
    // seek missed or the file ends first (the counter is then not known).
    virtual std::int32_t SeekToLine(std::int32_t line, std::int64_t position);

    // A seek loses the line count, except to the start.
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override;

protected:
    void CountLine() override;

private:
    std::uint32_t m_nLineCount = 0;
};

// A block file over a storage stream, carrying a compression level for its users.
class ORBEL_API clsStreamBlockFile : public clsBlockFile {
public:
    static constexpr std::int32_t DEFAULT_COMPRESSION = 99;

    explicit clsStreamBlockFile(File* stream, std::int32_t bufferSize = BLOCK_BUFFER_SIZE);
    ~clsStreamBlockFile() override;

    File* GetStream() const { return m_pStream; }
    void SetCompressionLevel(std::int32_t level) { m_nCompressionLevel = level; }
    std::int32_t GetCompressionLevel() const { return m_nCompressionLevel; }

private:
    File* m_pStream;
    std::int32_t m_nCompressionLevel = DEFAULT_COMPRESSION;
};

// A file opened by path whose lines are read and written through a buffer of its own.
class ORBEL_API clsLineFile : public File {
public:
    enum Mode : std::int16_t { modeReading = 1, modeWriting = 2 };
    // ReadLine and ReadBlock answers.
    static constexpr std::int32_t LINE_END = 0;   // a line end was read
    static constexpr std::int32_t LINE_CUT = 1;   // max - 1 bytes taken, no line end yet
    static constexpr std::int32_t LINE_LAST = 2;  // the file ended first
    // WriteLine and WriteString answers.
    static constexpr std::int32_t WRITE_DONE = 0;
    static constexpr std::int32_t WRITE_FAILED = 3;

    // A size below MIN_BUFFER takes MIN_BUFFER.
    static constexpr std::uint32_t MIN_BUFFER = 16;
    explicit clsLineFile(std::uint32_t bufferSize);
    // Writes out what is buffered (a failure is reported) and closes the file.
    ~clsLineFile() override;

    // Write or read-write access selects writing, anything else reading.
    bool Open(const std::string& fileName, unsigned openFlags, platform::sys::FileException* error = nullptr) override;
    // Writes out the buffer, then closes; throws a failure of this or of an earlier write-out
    // (after closing the file).
    void Close() override;
    void Abort() override;

    // Appends the text and CR LF; a text too long for the buffer is written through. 3 when
    // writing failed now or earlier (the text is not added; Flush and Close then throw the
    // failure), else 0.
    std::int32_t WriteLine(const char* text);
    std::int32_t WriteString(const char* text);
    // The next line into the buffer (at most max - 1 bytes and a zero), without its line
    // end (CR, LF, CR LF or LF CR), leading and trailing spaces: LINE_END, LINE_CUT or
    // LINE_LAST (the file ended, the text is what was left).
    std::int32_t ReadLine(char* buffer, std::int32_t max);
    // The same, keeping the spaces.
    std::int32_t ReadBlock(char* buffer, std::int32_t max);
    Mode GetMode() const { return m_nMode; }

    // File: reads and writes go through the buffer; Seek, SetLength and the length see the
    // buffered bytes. Flush writes out the buffer and flushes the file.
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void Write(const void* buffer, std::uint32_t count) override;
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override;
    std::uint64_t GetPosition() const override;
    std::uint64_t GetLength() const override;
    void SetLength(std::uint64_t length) override;
    void Flush() override;

private:
    std::int32_t Take(char* buffer, std::int32_t max, bool trimSpaces);
    std::int32_t Append(const char* text, bool lineEnd);
    bool Fill();
    // Writes the buffer out; a failure is kept and thrown.
    void WriteOutBuffer();
    // Drops unread bytes (moving the file back over them) or writes out unwritten ones.
    void Settle();
    void ThrowIfFailed() const;

    std::uint8_t* m_pCurrent;
    std::unique_ptr<std::uint8_t[]> m_pBuffer;
    std::uint32_t m_nBufferSize;
    std::uint32_t m_nCount = 0;
    bool m_bEndReached = false;
    Mode m_nMode = modeReading;
    std::optional<platform::sys::FileException> m_Failure;
};

// A file's Read and Write, through its virtual table.
ORBEL_API std::uint32_t FileRead(File* file, void* buffer, std::uint32_t count);
ORBEL_API void FileWrite(File* file, const void* buffer, std::uint32_t count);
