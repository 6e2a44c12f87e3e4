/*
 * Reads a file by lines or by runs of bytes through the buffer inherited from clsBufferedFile.
 * OpenForReading hands out the object, which owns its file until destruction. Peek gives bytes
 * from the buffer or from a spare block; ReadLine searches the buffer directly and falls back on
 * Peek byte by byte; SeekLine rereads lines or jumps to a given offset, and sets m_nLineCount to
 * match.
 */
#include "modules/structread/LINEFILE.h"

#include <cstdlib>
#include <cstring>

#include "platform/sys/sys.h"

namespace structread {

using platform::sys::File;
using platform::sys::FileException;

namespace {

// Spare blocks below this size get 4096 bytes to spare, so that growing requests do not
// reallocate each time.
constexpr std::uint32_t SPARE_ROOM_BELOW = 0x6FFF;
constexpr std::uint32_t SPARE_ROOM = 4096;
constexpr std::int32_t SEEK_PIECE = 1024;

}  // namespace

std::unique_ptr<clsLineFile> clsLineFile::OpenForReading(const std::string& fileName) {
    if (fileName.empty()) return nullptr;
    std::string path = platform::sys::absolutePath(platform::sys::findPath(platform::sys::fromText(fileName))).string();
    platform::sys::FileStatus status;
    // Only regular files: a device or a pipe named by an INCLUDE could be read for ever.
    constexpr std::uint32_t FILE_TYPE_MASK = 0170000, REGULAR_FILE = 0100000;
    if (platform::sys::fileStatus(path, status) != 0 || (status.mode & FILE_TYPE_MASK) != REGULAR_FILE)
        return nullptr;
    auto file = std::make_unique<File>();
    if (!file->Open(path, File::modeRead | File::shareDenyWrite | File::typeBinary)) return nullptr;
    return std::unique_ptr<clsLineFile>(new clsLineFile(std::move(file), path));
}

// The base class is built before the members, so file.get() is read before file is moved into
// m_pFile.
clsLineFile::clsLineFile(std::unique_ptr<File> file, std::string fullName)
    : clsBufferedFile(file.get(), FILE_BUFFER_SIZE), m_pFile(std::move(file)), m_strFullName(std::move(fullName)) {}

clsLineFile::~clsLineFile() {
    try {
        // m_pFile is destroyed before the base destructor runs, so the base lets go of the file
        // here, while it still exists. An exception may not leave a destructor.
        Detach();
    } catch (const FileException&) {
    }
    std::free(m_pSpare);
}

const char* clsLineFile::Peek(std::uint32_t n) {
    SetReading();
    if (m_nNext == m_nFill && !FillBuffer()) return nullptr;
    std::uint32_t buffered = m_nFill - m_nNext;
    if (n <= buffered) {
        const char* at = reinterpret_cast<const char*>(m_pBuffer + m_nNext);
        m_nNext += n;
        return at;
    }
    if (n > m_nSpareSize) {
        // A request for 100 bytes allocates 4196; from 0x6FFF up the block is exactly n bytes.
        // When realloc fails, the old block stays valid and owned by m_pSpare.
        std::uint32_t size = n < SPARE_ROOM_BELOW ? n + SPARE_ROOM : n;
        char* grown = static_cast<char*>(std::realloc(m_pSpare, size));
        if (!grown) return nullptr;
        m_pSpare = grown;
        m_nSpareSize = size;
    }
    return Read(m_pSpare, n) == n ? m_pSpare : nullptr;
}

char* clsLineFile::ReadLine(char* buffer, std::int32_t size, bool* ended, std::int32_t* length) {
    if (ended) *ended = false;
    if (length) *length = 0;
    if (!buffer || size < 2 || !Peek(0)) return nullptr;
    std::int32_t stored = 0;
    bool sawFeed = false;
    const char* start = reinterpret_cast<const char*>(m_pBuffer + m_nNext);
    const void* feed = std::memchr(start, '\n', m_nFill - m_nNext);
    auto at = feed ? static_cast<std::int32_t>(static_cast<const char*>(feed) - start) : 0;
    // With "abc" CR LF in the buffer, at is 4: four bytes are copied, five are passed, and the CR
    // is dropped below, leaving a length of 3.
    if (feed && at > 0 && at < size - 1) {
        std::memcpy(buffer, start, static_cast<std::size_t>(at));
        stored = at;
        m_nNext += static_cast<std::uint32_t>(at) + 1;
        sawFeed = true;
    } else {
        // The line runs past the buffered bytes, is empty or is longer than the buffer.
        while (stored < size - 1) {
            const char* byte = Peek(1);
            if (!byte) break;
            if (*byte == '\n') {
                sawFeed = true;
                break;
            }
            buffer[stored++] = *byte;
        }
        if (!sawFeed && stored == 0) return nullptr;
        // A piece that stops just before a CR LF ends the line after all.
        if (!sawFeed && stored == size - 1 && buffer[stored - 1] == '\r') {
            // With size 5 and "abc" CR LF, the four stored bytes end in CR. The LF is looked at
            // first and consumed only if it is there, so no empty line follows.
            const char* next = Peek(0);
            if (next && *next == '\n') {
                Peek(1);
                sawFeed = true;
            }
        }
    }
    if (sawFeed && stored > 0 && buffer[stored - 1] == '\r') --stored;
    buffer[stored] = 0;
    if (ended) *ended = sawFeed;
    if (length) *length = stored;
    // Each piece returned counts, so a line handed out in three pieces adds three.
    if (m_nLineCount != -1) ++m_nLineCount;
    return buffer;
}

std::int32_t clsLineFile::SeekLine(std::int32_t line, std::int64_t offset) {
    try {
        if (offset == -1) {
            if (line < m_nLineCount) {
                Seek(0, begin);
                m_nLineCount = 0;
            }
            char piece[SEEK_PIECE];
            while (m_nLineCount < line)
                if (!ReadLine(piece, SEEK_PIECE)) return -1;
            return m_nLineCount;
        }
        if (offset < 0 || static_cast<std::uint64_t>(offset) > GetLength()) return -1;
        Seek(offset, begin);
        m_nLineCount = line;
        return line;
    } catch (const FileException&) {
        return -1;
    }
}

}  // namespace structread
