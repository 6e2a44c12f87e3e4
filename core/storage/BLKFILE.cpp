/*
 * Buffers file access in two separate ways. clsBlockFile borrows an open File and keeps one buffer
 * that serves either reading or writing at a time; EnterReading and EnterWriting switch it and
 * first bring the inner file to the position callers see. Reads drain the buffer and refill it,
 * while writes gather until it is full or Flush runs. clsTextBlockFile adds a line counter through
 * CountLine and Seek. clsLineFile opens its own path, takes its direction from Open and remembers
 * a write failure until the file is closed, aborted or opened again.
 */
#include "core/storage/BLKFILE.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

using platform::sys::FileException;

namespace {

// The shared block buffer: most of the time one buffered file is open, and it needs no
// allocation.
alignas(64) std::uint8_t g_SharedBlock[BLOCK_BUFFER_SIZE];
// True while a block file owns g_SharedBlock. It is atomic because TakeBuffer tests and claims it
// in one step, so two block files cannot end up with the same memory.
std::atomic<bool> g_SharedBlockHeld{false};

// Scratch buffers for runs below this size get 4096 bytes to spare, so that a reader of
// growing runs does not allocate at each one.
constexpr std::uint32_t SCRATCH_SPARE_BELOW = 28671;
constexpr std::uint32_t SCRATCH_SPARE = 4096;

// The width of the line buffer SeekToLine reads through.
constexpr std::int32_t SEEK_LINE_BUFFER = 1024;

// A last line of just this byte is the end-of-text mark of old text files, not a line.
constexpr std::uint8_t END_OF_TEXT_MARK = 0x1A;

[[noreturn]] void ThrowBadSeek(const std::string& name) { throw FileException(FileException::badSeek, 0, name); }

}  // namespace

// ---- clsBlockFile ----

clsBlockFile::clsBlockFile(File* inner, std::int32_t bufferSize) { Attach(inner, bufferSize); }

clsBlockFile::~clsBlockFile() {
    // The inner file outlives this one: it gets the bytes still buffered for it, and is left
    // where reading stopped. A failed write-out is reported; a failed seek is not (the inner
    // file may be closed already, and then there is nothing to put right).
    if (m_pInner) {
        try {
            Settle();
        } catch (const FileException& e) {
            // m_bDirty tells the two failures apart: Flush leaves it set when the write fails,
            // while in reading mode it is false and only the seek can have failed.
            if (m_bDirty) CORE_REPORT(CORE_ERROR, "Buffered bytes could not be written: %s", e.what());
        }
    }
    ReleaseBuffers();
}

// Turns a detached state into an invalidFile exception that carries the name from SetFilePath.
// Methods that answer 0, -1 or none when detached test m_pInner themselves before they get here.
File& clsBlockFile::Inner() const {
    if (!m_pInner) throw FileException(FileException::invalidFile, 0, m_strFileName);
    return *m_pInner;
}

// The previous buffer must be released already, since the pointers are simply overwritten. A
// request above BLOCK_BUFFER_SIZE, or one that finds the shared block taken, allocates instead.
void clsBlockFile::TakeBuffer(std::int32_t size) {
    if (size < 1) size = BLOCK_BUFFER_SIZE;
    bool expected = false;
    if (size <= BLOCK_BUFFER_SIZE && g_SharedBlockHeld.compare_exchange_strong(expected, true))
        m_pStart = g_SharedBlock;
    else
        m_pStart = new std::uint8_t[static_cast<std::size_t>(size)];
    m_nBufferSize = size;
    // m_pLast is the last usable byte, not one past it, so the buffer is full when m_pCurrent >
    // m_pLast.
    m_pLast = m_pStart + size - 1;
    m_pCurrent = m_pValidEnd = m_pStart;
}

// Drops whatever is still buffered, so Settle has to run first. The address decides between giving
// the shared block back and delete[]; clearing the flag for a buffer that is not the shared one
// would let two files use the block together.
void clsBlockFile::ReleaseBuffers() {
    if (m_pStart == g_SharedBlock) g_SharedBlockHeld.store(false);
    else delete[] m_pStart;
    delete[] m_pScratch;
    m_pStart = m_pLast = m_pCurrent = m_pValidEnd = nullptr;
    m_pScratch = nullptr;
    m_nScratchSize = 0;
    m_nBufferSize = 0;
}

bool clsBlockFile::HoldsSharedBuffer() const { return m_pStart && m_pStart == g_SharedBlock; }

// Settle runs before anything is released, so if it throws, the old file stays attached with its
// unwritten bytes. m_pInner is set only once GetPosition and TakeBuffer have succeeded; a throw
// from either leaves this object detached.
bool clsBlockFile::Attach(File* file, std::int32_t bufferSize) {
    if (m_pInner) {
        // The file let go is left where this one's position is.
        Settle();
        ReleaseBuffers();
        m_pInner = nullptr;
    }
    m_nMode = modeNone;
    m_bDirty = false;
    m_nBufferPosition = 0;
    if (!file) {
        m_bGood = false;
        return false;
    }
    m_nBufferPosition = static_cast<std::int64_t>(file->GetPosition());
    TakeBuffer(bufferSize);
    m_pInner = file;
    m_bGood = true;
    return true;
}

File* clsBlockFile::Detach() {
    // Taken before Attach clears the member. If writing out throws, nothing is returned and the
    // file stays attached.
    File* inner = m_pInner;
    Attach(nullptr, 0);
    return inner;
}

// Overwrites the buffer, so its bytes must be used up or unwanted. The position is noted before
// the read because Read moves the inner file on: a refill at 100 that gets 50 bytes leaves
// m_nBufferPosition at 100 and the inner file at 150.
bool clsBlockFile::Refill() {
    File& inner = Inner();
    m_nBufferPosition = static_cast<std::int64_t>(inner.GetPosition());
    const std::uint32_t got = inner.Read(m_pStart, static_cast<std::uint32_t>(m_nBufferSize));
    m_bGood = got > 0;
    m_pCurrent = m_pStart;
    m_pValidEnd = m_pStart + got;
    return got > 0;
}

void clsBlockFile::EnterReading() {
    if (m_nMode == modeReading) return;
    if (m_nMode == modeWriting) Flush();
    m_nBufferPosition = static_cast<std::int64_t>(Inner().GetPosition());
    m_pCurrent = m_pValidEnd = m_pStart;
    m_nMode = modeReading;
}

void clsBlockFile::EnterWriting() {
    if (m_nMode == modeWriting) return;
    // The inner file stands behind the bytes read ahead, and writing there would leave a gap. With
    // 50 bytes buffered from 100 and 10 of them consumed, this takes it from 150 back to 110.
    if (m_nMode == modeReading) Inner().Seek(ReadPosition(), begin);
    m_pCurrent = m_pValidEnd = m_pStart;
    m_nMode = modeWriting;
}

void clsBlockFile::Settle() {
    if (m_nMode == modeWriting) Flush();
    else if (m_nMode == modeReading) Inner().Seek(ReadPosition(), begin);
    m_pCurrent = m_pValidEnd = m_pStart;
    m_nMode = modeNone;
}

void clsBlockFile::WriteOut(const void* source, std::uint32_t count) {
    try {
        Inner().Write(source, count);
    } catch (...) {
        m_bGood = false;
        throw;
    }
}

// Uses up the buffered bytes first, then refills or reads directly. With a 16384-byte buffer
// holding 100 unread bytes, a request for 20000 copies those 100 and reads the other 19900
// straight into the target. A direct read is not repeated, so it may come back short.
std::uint32_t clsBlockFile::ReadBytesRefilling(void* target, std::uint32_t count) {
    if (!m_pInner || count == 0) return 0;
    EnterReading();
    auto* out = static_cast<std::uint8_t*>(target);
    std::uint32_t done = 0;
    while (done < count) {
        if (m_pCurrent == m_pValidEnd) {
            const std::uint32_t rest = count - done;
            if (rest >= static_cast<std::uint32_t>(m_nBufferSize)) {
                // A run as large as the buffer goes straight to the caller.
                File& inner = Inner();
                m_nBufferPosition = static_cast<std::int64_t>(inner.GetPosition());
                const std::uint32_t got = inner.Read(out + done, rest);
                // Moved past the bytes just read, so that ReadPosition, with the buffer empty,
                // still matches the inner file's position.
                m_nBufferPosition += got;
                m_pCurrent = m_pValidEnd = m_pStart;
                m_bGood = got > 0;
                done += got;
                break;
            }
            if (!Refill()) break;
        }
        const std::uint32_t k = std::min(Buffered(), count - done);
        std::memcpy(out + done, m_pCurrent, k);
        m_pCurrent += k;
        done += k;
    }
    return done;
}

void clsBlockFile::WriteBytes(const void* source, std::uint32_t count) {
    Inner();
    if (count == 0) return;
    EnterWriting();
    const auto* in = static_cast<const std::uint8_t*>(source);
    if (count >= static_cast<std::uint32_t>(m_nBufferSize)) {
        // The buffered bytes belong before this run, so they have to reach the inner file first.
        Flush();
        WriteOut(in, count);
        return;
    }
    while (count > 0) {
        // Zero when an earlier Flush failed on a full buffer. Nothing is copied in that round, and
        // the Flush at the end of the loop tries the old bytes again before new ones are taken.
        const auto room = static_cast<std::uint32_t>(m_pLast + 1 - m_pCurrent);
        const std::uint32_t k = std::min(room, count);
        std::memcpy(m_pCurrent, in, k);
        m_pCurrent += k;
        m_bDirty = true;
        in += k;
        count -= k;
        if (m_pCurrent > m_pLast) Flush();
    }
}

const std::uint8_t* clsBlockFile::ReadPointer(std::uint32_t count) {
    if (!m_pInner) return nullptr;
    EnterReading();
    if (m_pCurrent == m_pValidEnd && !Refill()) return nullptr;
    // ReadLine relies on ReadPointer(0) reaching this point: the file is then in reading mode with
    // at least one byte buffered, and nothing has been consumed.
    if (count <= Buffered()) {
        const std::uint8_t* p = m_pCurrent;
        m_pCurrent += count;
        return p;
    }
    // Past the buffer: only a run the file holds whole is read, so that a damaged count
    // neither allocates wildly nor hands out bytes that were never read.
    const std::uint64_t position = GetPosition();
    const std::uint64_t length = Inner().GetLength();
    // The first test keeps the unsigned subtraction from wrapping when the position lies past the
    // end. Subtracting, rather than adding count to position, avoids an overflow as well.
    if (length < position || length - position < count) return nullptr;
    if (m_nScratchSize < count) {
        // Computed in 64 bits so that the sum cannot wrap. A run of 1000 bytes allocates 5096, so
        // a following run of 5000 reuses the same scratch buffer.
        const std::uint64_t size = std::uint64_t{count} + (count < SCRATCH_SPARE_BELOW ? SCRATCH_SPARE : 0);
        auto* scratch = new (std::nothrow) std::uint8_t[size];
        if (!scratch) return nullptr;
        // The old scratch buffer goes only after the new one exists, so a failed allocation leaves
        // m_pScratch and m_nScratchSize in agreement.
        delete[] m_pScratch;
        m_pScratch = scratch;
        m_nScratchSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, UINT32_MAX));
    }
    if (ReadBytes(m_pScratch, count) < count) return nullptr;
    return m_pScratch;
}

char* clsBlockFile::ReadLine(char* buffer, std::int32_t max, bool* complete) {
    if (complete) *complete = false;
    if (!buffer || max < 2 || !ReadPointer(0)) return nullptr;

    // The whole line is buffered: copy it at once.
    if (const void* lf = std::memchr(m_pCurrent, '\n', Buffered())) {
        const std::int64_t p = static_cast<const std::uint8_t*>(lf) - m_pCurrent;
        // p counts the bytes before the line feed. With max 8, "abcde" plus CR LF gives p = 6,
        // which is below 7, and 5 bytes are copied once the CR is dropped. An empty line has p = 0
        // and goes to the loop below, as there is no byte before the line feed to test for CR.
        if (p >= 1 && p < max - 1) {
            std::int64_t n = p;
            if (m_pCurrent[n - 1] == '\r') --n;
            std::memcpy(buffer, m_pCurrent, static_cast<std::size_t>(n));
            buffer[n] = '\0';
            m_pCurrent += p + 1;
            if (complete) *complete = true;
            CountLine();
            return buffer;
        }
    }

    // Byte by byte, across refills: the line feed counts within max - 1.
    std::int32_t n = 0;
    bool lineFeed = false, ended = false;
    // With max 4, "abc" and a line feed stop the loop after three bytes, so the piece comes back
    // as not complete. The next call finds the line feed and returns an empty, complete piece.
    while (n < max - 1) {
        if (m_pCurrent == m_pValidEnd && !Refill()) {
            ended = true;
            break;
        }
        const std::uint8_t c = *m_pCurrent++;
        if (c == '\n') {
            lineFeed = true;
            break;
        }
        buffer[n++] = static_cast<char>(c);
    }
    if (lineFeed) {
        if (n >= 1 && buffer[n - 1] == '\r') --n;
    } else if (ended) {
        if (n == 0 || (n == 1 && static_cast<std::uint8_t>(buffer[0]) == END_OF_TEXT_MARK)) return nullptr;
    } else {
        // Cut at max - 1 bytes: the piece is the whole last line when the file ends here.
        ended = m_pCurrent == m_pValidEnd && !Refill();
    }
    buffer[n] = '\0';
    const bool whole = lineFeed || ended;
    if (complete) *complete = whole;
    // Only the piece that finishes a line is counted, so a line read in several pieces counts
    // once.
    if (whole) CountLine();
    return buffer;
}

// A null text writes just the line end. The line is counted after both writes, so one that throws
// is not counted.
void clsBlockFile::WriteLine(const char* text) {
    if (text) WriteBytes(text, static_cast<std::uint32_t>(std::strlen(text)));
    WriteBytes("\r\n", 2);
    CountLine();
}

// In writing mode the buffer holds outgoing bytes, so the search is refused there.
std::int32_t clsBlockFile::FindInBuffer(std::uint8_t byte) const {
    if (m_nMode != modeReading || m_pCurrent == m_pValidEnd) return -1;
    const void* found = std::memchr(m_pCurrent, byte, Buffered());
    return found ? static_cast<std::int32_t>(static_cast<const std::uint8_t*>(found) - m_pCurrent) : -1;
}

std::int32_t clsBlockFile::FindByte(std::uint8_t byte) {
    if (!m_pInner) return -1;
    EnterReading();
    const std::int32_t found = FindInBuffer(byte);
    if (found >= 0) return found;
    const std::uint32_t unread = Buffered();
    // With the buffer full of unread bytes there is no room to read more behind them, so -1 here
    // does not mean that the byte is absent from the rest of the file.
    if (unread >= static_cast<std::uint32_t>(m_nBufferSize)) return -1;
    std::memmove(m_pStart, m_pCurrent, unread);
    // Has to use the old m_pCurrent, before it is reset below. If the buffer began at 100 and 10
    // bytes were consumed, its first byte now belongs to position 110.
    m_nBufferPosition += m_pCurrent - m_pStart;
    // The inner file stands right behind the last buffered byte, so the new bytes join the moved
    // ones without a gap.
    const std::uint32_t got = Inner().Read(m_pStart + unread, static_cast<std::uint32_t>(m_nBufferSize) - unread);
    m_pCurrent = m_pStart;
    m_pValidEnd = m_pStart + unread + got;
    m_bGood = unread + got > 0;
    return FindInBuffer(byte);
}

bool clsBlockFile::Open(const std::string&, unsigned, FileException*) { return false; }

std::uint32_t clsBlockFile::Read(void* buffer, std::uint32_t count) { return ReadBytes(buffer, count); }

void clsBlockFile::Write(const void* buffer, std::uint32_t count) { WriteBytes(buffer, count); }

std::uint64_t clsBlockFile::Seek(std::int64_t offset, SeekPosition from) {
    File& inner = Inner();
    // Outside reading mode the inner file does the arithmetic. The buffered writes go out first,
    // both to land at their own place and to make an offset from current count from this file's
    // position.
    if (m_nMode != modeReading) {
        Flush();
        return inner.Seek(offset, from);
    }
    std::int64_t base = 0;
    switch (from) {
    case begin: base = 0; break;
    case current: base = static_cast<std::int64_t>(GetPosition()); break;
    case end:
        // Reading, an offset from the end counts back whatever its sign: callers that pass a
        // positive count back and callers that count as any file does (negative) both land
        // before the end, where there is something to read.
        base = static_cast<std::int64_t>(inner.GetLength());
        if (offset > 0) offset = -offset;
        break;
    default: ThrowBadSeek(m_strFileName);
    }
    std::int64_t target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0) ThrowBadSeek(m_strFileName);
    // A target inside the buffered range only moves the pointer. With 50 bytes buffered from 100,
    // targets 100 to 149 stay in memory, while 150 seeks and refills.
    if (target >= m_nBufferPosition && target < m_nBufferPosition + (m_pValidEnd - m_pStart)) {
        m_pCurrent = m_pStart + (target - m_nBufferPosition);
        return static_cast<std::uint64_t>(target);
    }
    inner.Seek(target, begin);
    // The result is ignored on purpose: a seek to the end of the file succeeds although there is
    // nothing to read, but IsGood then answers false.
    Refill();
    return static_cast<std::uint64_t>(target);
}

// While reading, the inner file is ahead of the caller by the unread bytes; while writing, it is
// behind by the unwritten ones. In mode none the buffer is empty and both positions agree.
std::uint64_t clsBlockFile::GetPosition() const {
    if (m_nMode == modeReading) return static_cast<std::uint64_t>(ReadPosition());
    return Inner().GetPosition() + static_cast<std::uint64_t>(m_pCurrent - m_pStart);
}

std::uint64_t clsBlockFile::GetLength() const {
    const std::uint64_t length = Inner().GetLength();
    if (!m_bDirty) return length;
    // Buffered bytes lengthen the file only where they pass its end. With a length of 100 and the
    // inner file at 90, 5 buffered bytes leave 100, while 20 make it 110.
    return std::max(length, Inner().GetPosition() + static_cast<std::uint64_t>(m_pCurrent - m_pStart));
}

void clsBlockFile::SetLength(std::uint64_t) {}

void clsBlockFile::Flush() {
    if (!m_bDirty) return;
    File& inner = Inner();
    const std::uint64_t position = inner.GetPosition();
    try {
        inner.Write(m_pStart, static_cast<std::uint32_t>(m_pCurrent - m_pStart));
    } catch (...) {
        // Keep the bytes, and the inner file where they belong, for another try.
        m_bGood = false;
        try {
            inner.Seek(static_cast<std::int64_t>(position), begin);
        } catch (...) {
        }
        throw;
    }
    // Reset only after the write succeeded. The mode stays writing with an empty buffer, and the
    // inner file's own Flush is not called.
    m_bDirty = false;
    m_pCurrent = m_pValidEnd = m_pStart;
}

void clsBlockFile::LockRange(std::uint64_t, std::uint64_t) {}

void clsBlockFile::UnlockRange(std::uint64_t, std::uint64_t) {}

std::unique_ptr<File> clsBlockFile::Duplicate() const { return nullptr; }

void clsBlockFile::Close() {
    if (m_pInner) Flush();
}

void clsBlockFile::Abort() {}

std::uint32_t clsBlockFile::WriteRaw(const void* source, std::uint32_t count) {
    Settle();
    WriteOut(source, count);
    return count;
}

// Settle moves the inner file back over the bytes read ahead, which this read would otherwise
// skip. It leaves mode none, so the next buffered read starts from wherever this one ended.
std::uint32_t clsBlockFile::ReadRaw(void* target, std::uint32_t count) {
    Settle();
    return Inner().Read(target, count);
}

// ---- clsTextBlockFile ----

clsTextBlockFile::clsTextBlockFile(File* inner, std::int32_t bufferSize) : clsBlockFile(inner, bufferSize) {}

void clsTextBlockFile::CountLine() {
    // Adding one to LINE_UNKNOWN would wrap to 0 and look like the first line, so an unknown count
    // stays unknown.
    if (m_nLineCount != LINE_UNKNOWN) ++m_nLineCount;
}

// Compares positions before and after, so a seek that goes nowhere keeps the count. GetPosition
// throws when no file is attached.
std::uint64_t clsTextBlockFile::Seek(std::int64_t offset, SeekPosition from) {
    const std::uint64_t before = GetPosition();
    const std::uint64_t after = clsBlockFile::Seek(offset, from);
    if (after != before) m_nLineCount = after == 0 ? 0 : LINE_UNKNOWN;
    return after;
}

std::int32_t clsTextBlockFile::SeekToLine(std::int32_t line, std::int64_t position) {
    if (line < 0) return -1;
    if (position != -1) {
        if (position < 0 || Seek(position, begin) != static_cast<std::uint64_t>(position)) return -1;
        // Set after the seek, because Seek itself resets the count when the position changes.
        m_nLineCount = static_cast<std::uint32_t>(line);
        return line;
    }
    // LINE_UNKNOWN is the largest 32-bit value, so an unknown count also passes this test and
    // reading restarts from the beginning.
    if (static_cast<std::uint32_t>(line) < m_nLineCount) {
        Seek(0, begin);
        // Needed even after the seek: when the file already stands at 0, Seek leaves the old count
        // as it is.
        m_nLineCount = 0;
    }
    char text[SEEK_LINE_BUFFER];
    bool complete = false;
    // ReadLine raises m_nLineCount through CountLine, and that is what ends the loop. A line of
    // 3000 bytes arrives as pieces of 1023, 1023 and 954 bytes but moves the count by one.
    while (m_nLineCount < static_cast<std::uint32_t>(line)) {
        if (!ReadLine(text, SEEK_LINE_BUFFER, &complete)) {
            m_nLineCount = LINE_UNKNOWN;
            return -1;
        }
    }
    return static_cast<std::int32_t>(m_nLineCount);
}

// ---- clsStreamBlockFile ----

clsStreamBlockFile::clsStreamBlockFile(File* stream, std::int32_t bufferSize)
    : clsBlockFile(stream, bufferSize), m_pStream(stream) {}

// The stream is borrowed and not deleted here; the base destructor writes out what is still
// buffered for it, so it must still exist then.
clsStreamBlockFile::~clsStreamBlockFile() = default;

// ---- clsLineFile ----

clsLineFile::clsLineFile(std::uint32_t bufferSize)
    : m_pBuffer(std::make_unique<std::uint8_t[]>(std::max(bufferSize, MIN_BUFFER))),
      m_nBufferSize(std::max(bufferSize, MIN_BUFFER)) {
    // Set in the body because m_pCurrent is declared before m_pBuffer and would be initialised
    // ahead of it.
    m_pCurrent = m_pBuffer.get();
}

clsLineFile::~clsLineFile() {
    if (m_hFile == hFileNull) return;
    try {
        Close();
    } catch (const FileException& e) {
        CORE_REPORT(CORE_ERROR, "Buffered lines could not be written: %s", e.what());
    }
}

bool clsLineFile::Open(const std::string& fileName, unsigned openFlags, FileException* error) {
    if (!File::Open(fileName, openFlags, error)) return false;
    const unsigned access = openFlags & 3;
    // Read-write access counts as writing, so ReadLine and ReadBlock answer LINE_LAST on such a
    // file, while Read goes past the buffer.
    m_nMode = access == modeWrite || access == modeReadWrite ? modeWriting : modeReading;
    m_nCount = 0;
    m_pCurrent = m_pBuffer.get();
    m_bEndReached = false;
    m_Failure.reset();
    return true;
}

void clsLineFile::ThrowIfFailed() const {
    if (m_Failure) throw *m_Failure;
}

// m_nCount means unwritten bytes in writing mode and unread bytes in reading mode; this may run
// only in the first. A failure is kept in m_Failure, so later calls throw it again and do not
// repeat the write.
void clsLineFile::WriteOutBuffer() {
    ThrowIfFailed();
    if (m_nCount == 0) return;
    try {
        File::Write(m_pBuffer.get(), m_nCount);
    } catch (const FileException& e) {
        m_Failure = e;
        throw;
    }
    m_nCount = 0;
    m_pCurrent = m_pBuffer.get();
}

void clsLineFile::Close() {
    if (m_hFile == hFileNull) return;
    try {
        Flush();
    } catch (...) {
        // The file is given up before the exception goes on, so a second Close returns at once and
        // the destructor does not report the same failure again.
        File::Abort();
        m_nCount = 0;
        m_pCurrent = m_pBuffer.get();
        m_Failure.reset();
        throw;
    }
    m_nCount = 0;
    m_pCurrent = m_pBuffer.get();
    File::Close();
}

// Throws away buffered lines without writing them and forgets an earlier failure.
void clsLineFile::Abort() {
    File::Abort();
    m_nCount = 0;
    m_pCurrent = m_pBuffer.get();
    m_bEndReached = false;
    m_Failure.reset();
}

std::int32_t clsLineFile::Append(const char* text, bool lineEnd) {
    if (m_hFile == hFileNull || m_nMode != modeWriting || m_Failure) return WRITE_FAILED;
    const std::uint64_t length = text ? std::strlen(text) : 0;
    const std::uint64_t need = length + (lineEnd ? 2 : 0);
    // Keeps four bytes free, more than the CR LF needs. With the smallest buffer of 16, room is
    // 12: a 9-byte line needs 11, so with 2 bytes already buffered the sum of 13 forces a
    // write-out first.
    const std::uint64_t room = m_nBufferSize - 4;
    try {
        if (m_nCount + need > room) WriteOutBuffer();
        if (need > room) {
            // Too long for the buffer: the text goes straight to the file.
            try {
                for (std::uint64_t done = 0; done < length;) {
                    // File::Write takes a 32-bit count, so a longer text goes out in several
                    // parts.
                    const auto k = static_cast<std::uint32_t>(std::min<std::uint64_t>(length - done, UINT32_MAX));
                    File::Write(text + done, k);
                    done += k;
                }
            } catch (const FileException& e) {
                m_Failure = e;
                throw;
            }
        } else if (length > 0) {
            std::memcpy(m_pCurrent, text, length);
            m_pCurrent += length;
            m_nCount += static_cast<std::uint32_t>(length);
        }
    } catch (const FileException&) {
        return WRITE_FAILED;
    }
    // There is always space here: either the text fitted with its line end counted in need, or it
    // was too long and the buffer was emptied before it was written through.
    if (lineEnd) {
        m_pCurrent[0] = '\r';
        m_pCurrent[1] = '\n';
        m_pCurrent += 2;
        m_nCount += 2;
    }
    return WRITE_DONE;
}

std::int32_t clsLineFile::WriteLine(const char* text) { return Append(text, true); }

std::int32_t clsLineFile::WriteString(const char* text) { return Append(text, false); }

// Call only with the buffer used up, as its contents are replaced. Once a read delivers nothing,
// m_bEndReached stops further attempts until Open, Abort, Seek or SetLength clears it.
bool clsLineFile::Fill() {
    if (m_bEndReached) return false;
    const std::uint32_t got = File::Read(m_pBuffer.get(), m_nBufferSize);
    m_pCurrent = m_pBuffer.get();
    m_nCount = got;
    if (got == 0) m_bEndReached = true;
    return got > 0;
}

std::int32_t clsLineFile::Take(char* buffer, std::int32_t max, bool trimSpaces) {
    if (!buffer || max < 1) return LINE_LAST;
    // Gives the caller an empty text even when the call is refused just below.
    buffer[0] = '\0';
    if (m_hFile == hFileNull || m_nMode != modeReading) return LINE_LAST;
    std::int32_t n = 0, kept = 0;
    bool started = !trimSpaces;
    std::int32_t result = LINE_LAST;
    for (;;) {
        if (m_nCount == 0 && !Fill()) break;
        const std::uint8_t c = *m_pCurrent;
        if (c == '\r' || c == '\n') {
            ++m_pCurrent;
            --m_nCount;
            // CR LF and LF CR are one line end, even when the pair straddles a refill.
            const std::uint8_t pair = c == '\r' ? '\n' : '\r';
            if ((m_nCount > 0 || Fill()) && *m_pCurrent == pair) {
                ++m_pCurrent;
                --m_nCount;
            }
            result = LINE_END;
            break;
        }
        // Cut before a byte that does not fit, so that the next call starts with it.
        if (n == max - 1) {
            result = LINE_CUT;
            break;
        }
        ++m_pCurrent;
        --m_nCount;
        if (!started && c == ' ') continue;
        started = true;
        buffer[n++] = static_cast<char>(c);
        // kept is the length up to the last byte that is not a space. When trimming, two spaces,
        // "a b" and two more spaces store 5 bytes but keep 3. This holds at a cut too, so spaces
        // between two pieces are lost in ReadLine and preserved in ReadBlock.
        if (!trimSpaces || c != ' ') kept = n;
    }
    buffer[kept] = '\0';
    return result;
}

std::int32_t clsLineFile::ReadLine(char* buffer, std::int32_t max) { return Take(buffer, max, true); }

std::int32_t clsLineFile::ReadBlock(char* buffer, std::int32_t max) { return Take(buffer, max, false); }

void clsLineFile::Settle() {
    if (m_nMode == modeWriting) {
        WriteOutBuffer();
    } else if (m_nCount > 0) {
        // Takes the file back to the next byte the caller would see: after a fill of 16 bytes with
        // 10 unread, it moves back by 10.
        File::Seek(-static_cast<std::int64_t>(m_nCount), current);
        m_nCount = 0;
        m_pCurrent = m_pBuffer.get();
    }
}

std::uint32_t clsLineFile::Read(void* buffer, std::uint32_t count) {
    if (m_nMode != modeReading) {
        Settle();
        return File::Read(buffer, count);
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint32_t done = 0;
    while (done < count) {
        if (m_nCount == 0) {
            if (m_bEndReached) break;
            // A request at least as large as the buffer skips the extra copy and is read once,
            // straight into the caller's memory.
            if (count - done >= m_nBufferSize) {
                const std::uint32_t got = File::Read(out + done, count - done);
                if (got == 0) m_bEndReached = true;
                done += got;
                break;
            }
            if (!Fill()) break;
        }
        const std::uint32_t k = std::min(m_nCount, count - done);
        std::memcpy(out + done, m_pCurrent, k);
        m_pCurrent += k;
        m_nCount -= k;
        done += k;
    }
    return done;
}

void clsLineFile::Write(const void* buffer, std::uint32_t count) {
    if (m_nMode != modeWriting) {
        Settle();
        File::Write(buffer, count);
        return;
    }
    ThrowIfFailed();
    // Added in 64 bits so that a large count cannot wrap. Unlike Append, this may fill the buffer
    // to its last byte, as no line end has to fit.
    if (std::uint64_t{m_nCount} + count > m_nBufferSize) WriteOutBuffer();
    // Nothing is buffered at this point, since any earlier bytes made the sum above exceed the
    // size and were written out. The direct write therefore keeps the order.
    if (count >= m_nBufferSize) {
        try {
            File::Write(buffer, count);
        } catch (const FileException& e) {
            m_Failure = e;
            throw;
        }
        return;
    }
    std::memcpy(m_pCurrent, buffer, count);
    m_pCurrent += count;
    m_nCount += count;
}

std::uint64_t clsLineFile::Seek(std::int64_t offset, SeekPosition from) {
    // Without this, an offset from current would count from the file's own position, which differs
    // from the caller's by the buffered bytes.
    Settle();
    m_bEndReached = false;
    return File::Seek(offset, from);
}

std::uint64_t clsLineFile::GetPosition() const {
    const std::uint64_t position = File::GetPosition();
    // If the file stands at 160 with 10 bytes unread, the caller is at 150; with 10 bytes
    // unwritten, at 170.
    return m_nMode == modeReading ? position - m_nCount : position + m_nCount;
}

std::uint64_t clsLineFile::GetLength() const {
    const std::uint64_t length = File::GetLength();
    if (m_nMode != modeWriting) return length;
    return std::max(length, File::GetPosition() + m_nCount);
}

void clsLineFile::SetLength(std::uint64_t length) {
    Settle();
    // The file may have grown, so an end seen earlier no longer holds.
    m_bEndReached = false;
    File::SetLength(length);
}

void clsLineFile::Flush() {
    // In reading mode there is nothing to write, which also lets Close call this for both modes.
    if (m_nMode != modeWriting) return;
    WriteOutBuffer();
    File::Flush();
}

// ---- Helpers ----

std::uint32_t FileRead(File* file, void* buffer, std::uint32_t count) { return file->Read(buffer, count); }

// The pointer is used without a test, here as in FileRead, so it must not be null.
void FileWrite(File* file, const void* buffer, std::uint32_t count) { file->Write(buffer, count); }
