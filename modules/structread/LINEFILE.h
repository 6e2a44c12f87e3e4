// The line file both readers of the module share: a buffered file read line by line, with a
// count of the lines it returned. The engine's `clsLineFile` (`core/storage/BLKFILE`) is its
// twin by design: a module may not reach the engine's folders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "modules/common/BUFFILE.h"

namespace structread {

class clsLineFile : public clsBufferedFile {
public:
    // Opens the file for reading; null when it cannot be opened. The name may use '\' or '/'
    // and any case of an existing name.
    static std::unique_ptr<clsLineFile> OpenForReading(const std::string& fileName);
    ~clsLineFile() override;

    // The next n bytes, consumed; null when they are not there. Peek(0) tests for data.
    const char* Peek(std::uint32_t n);
    // The next line without its line feed (and a carriage return before it), in pieces of
    // size - 1 bytes when longer; *ended tells whether a line feed ended it. A last line
    // without a line feed is returned. Null at the end of the file. *length gets the bytes
    // stored.
    char* ReadLine(char* buffer, std::int32_t size, bool* ended = nullptr, std::int32_t* length = nullptr);
    // Offset -1: counts lines from wherever it must to reach the line; else seeks to the
    // offset and takes the line as the count. The count, or -1.
    std::int32_t SeekLine(std::int32_t line, std::int64_t offset);
    const std::string& GetFileName() const { return m_strFullName; }

    // Lines returned since opening or the last SeekLine; -1 stops counting.
    std::int32_t m_nLineCount = 0;

private:
    clsLineFile(std::unique_ptr<platform::sys::File> file, std::string fullName);

    std::unique_ptr<platform::sys::File> m_pFile;
    std::string m_strFullName;
    char* m_pSpare = nullptr;
    std::uint32_t m_nSpareSize = 0;
};

}  // namespace structread
