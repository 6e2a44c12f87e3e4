// The line level of text DXF files and their typed reads: lines ended by CR, LF, CR LF or
// LF CR, trimmed of blanks unless raw, no longer than a limit; numbers in the C locale. The
// engine's DXF parser and the drawing toolkit of the import modules both read through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/export.h"
#include "platform/sys/file.h"

class ORBEL_API clsDXFLineReader {
public:
    clsDXFLineReader() = default;
    clsDXFLineReader(const clsDXFLineReader&) = delete;
    clsDXFLineReader& operator=(const clsDXFLineReader&) = delete;

    // False when the file cannot be opened.
    bool Open(const std::string& path);
    // Bytes in memory, shared with the caller (who may seek back over them).
    void OpenBytes(std::shared_ptr<const std::string> bytes);

    // The next line into Text(); false at the end of the input and for a line longer than
    // the limit (TooLong() then). Raw keeps the line's blanks.
    bool ReadLine(bool raw = false);
    const std::string& Text() const { return m_strLine; }
    bool TooLong() const { return m_bTooLong; }

    // The longest line read; a longer one fails.
    void SetMaxLineLength(std::size_t length) { m_nMaxLineLength = length; }
    std::size_t MaxLineLength() const { return m_nMaxLineLength; }

    // Lines read so far (the number of the line in Text()), bytes taken, the input's length.
    std::int32_t Line() const { return m_nLine; }
    std::uint64_t Position() const { return m_nPosition - (m_nPending >= 0 ? 1 : 0); }
    std::uint64_t Length() const { return m_nLength; }
    // Back (or on) to a position Position() gave, counted as the given line. Bytes only.
    void Seek(std::uint64_t position, std::int32_t line);

private:
    int Next();

    std::unique_ptr<platform::sys::File> m_pFile;
    std::shared_ptr<const std::string> m_pBytes;
    std::uint64_t m_nLength = 0;
    std::uint64_t m_nPosition = 0;
    std::vector<char> m_Buffer;
    std::size_t m_nBufferStart = 0;
    std::size_t m_nBufferEnd = 0;
    int m_nPending = -1;  // a byte read ahead past a lone CR or LF
    std::int32_t m_nLine = 0;
    std::size_t m_nMaxLineLength = 254;
    bool m_bTooLong = false;
    std::string m_strLine;
};

namespace dxfparse {

// An optional sign, then the longest number the text starts with; text that starts with none
// is 0. A real too small for a double is 0, one too large infinite; an integer beyond 32 bits
// is held at the nearest end.
ORBEL_API double ParseReal(std::string_view text);
ORBEL_API std::int32_t ParseInteger(std::string_view text);
// Whether the whole text (after an optional "+") is an integer.
ORBEL_API bool IsInteger(std::string_view text);

}  // namespace dxfparse
