/*
 * Yields the lines of a DXF text from either a file, read in chunks, or a shared string in memory,
 * and turns line text into numbers. Next() hides which source is open and gives ReadLine() one
 * byte at a time, or -1 at the end. A single byte of read-ahead in m_nPending lets ReadLine() tell
 * a two-byte line end from two line ends. Open() or OpenBytes() has to come first, as a reader
 * with no source is at its end at once. The parsing functions keep no state.
 */
#include "core/exchange/DXFLINE.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {
constexpr std::size_t BUFFER_SIZE = 32768;

// std::from_chars takes a minus sign but no plus, so without this "+12.5" would read as 0.
std::string_view WithoutPlus(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    return text;
}
}  // namespace

bool clsDXFLineReader::Open(const std::string& path) {
    auto file = std::make_unique<platform::sys::File>();
    try {
        if (!file->Open(path, platform::sys::File::modeRead | platform::sys::File::shareDenyNone)) return false;
        m_nLength = file->GetLength();
    } catch (const platform::sys::FileException&) {
        return false;
    }
    // The members change only from here on, so a failed Open() leaves the earlier source and
    // position in use.
    m_pFile = std::move(file);
    m_pBytes.reset();
    m_Buffer.resize(BUFFER_SIZE);
    m_nBufferStart = m_nBufferEnd = 0;
    m_nPosition = 0;
    m_nPending = -1;
    m_nLine = 0;
    return true;
}

void clsDXFLineReader::OpenBytes(std::shared_ptr<const std::string> bytes) {
    // A null pointer becomes an empty string, because Next() and Seek() take a non-null m_pBytes
    // to mean memory input.
    m_pBytes = bytes ? std::move(bytes) : std::make_shared<const std::string>();
    m_pFile.reset();
    m_nLength = m_pBytes->size();
    m_nPosition = 0;
    m_nPending = -1;
    m_nLine = 0;
}

void clsDXFLineReader::Seek(std::uint64_t position, std::int32_t line) {
    if (!m_pBytes) return;
    m_nPosition = std::min<std::uint64_t>(position, m_nLength);
    // Position() has already left the pending byte out, so dropping it loses nothing: the byte is
    // read again.
    m_nPending = -1;
    m_nLine = line;
}

int clsDXFLineReader::Next() {
    if (m_nPending >= 0) {
        const int c = m_nPending;
        m_nPending = -1;
        return c;
    }
    if (m_pBytes) {
        if (m_nPosition >= m_pBytes->size()) return -1;
        // The unsigned cast keeps bytes from 128 up from turning negative and passing for the end.
        return static_cast<unsigned char>((*m_pBytes)[m_nPosition++]);
    }
    if (m_nBufferStart == m_nBufferEnd) {
        if (!m_pFile) return -1;
        std::uint32_t got = 0;
        try {
            got = m_pFile->Read(m_Buffer.data(), static_cast<std::uint32_t>(m_Buffer.size()));
        } catch (const platform::sys::FileException&) {
            got = 0;
        }
        if (got == 0) return -1;
        m_nBufferStart = 0;
        m_nBufferEnd = got;
    }
    ++m_nPosition;
    return static_cast<unsigned char>(m_Buffer[m_nBufferStart++]);
}

bool clsDXFLineReader::ReadLine(bool raw) {
    m_strLine.clear();
    m_bTooLong = false;
    ++m_nLine;
    bool ended = false;
    bool any = false;
    for (;;) {
        const int c = Next();
        if (c < 0) break;
        any = true;
        if (c == '\r' || c == '\n') {
            // CR LF and LF CR end one line.
            const int d = Next();
            // CR LF is swallowed whole, while in LF LF the second byte is kept as pending and
            // gives an empty line next.
            if (d >= 0 && d != c && (d == '\r' || d == '\n')) {
            } else if (d >= 0) {
                m_nPending = d;
            }
            ended = true;
            break;
        }
        if (m_strLine.size() >= m_nMaxLineLength) {
            m_bTooLong = true;
            return false;
        }
        m_strLine.push_back(static_cast<char>(c));
    }
    // A last line without a line end still counts, even an empty one; only no byte at all is the
    // end.
    if (!ended && !any) return false;
    if (!raw) {
        const std::size_t first = m_strLine.find_first_not_of(' ');
        if (first == std::string::npos) {
            m_strLine.clear();
        } else {
            m_strLine.erase(0, first);
            m_strLine.erase(m_strLine.find_last_not_of(' ') + 1);
        }
    }
    return true;
}

namespace dxfparse {

double ParseReal(std::string_view text) {
    text = WithoutPlus(text);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too small is 0; too large is no number the map can hold.
        if (text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos) return 0.0;
        return std::numeric_limits<double>::infinity();
    }
    return error == std::errc() ? value : 0.0;
}

std::int32_t ParseInteger(std::string_view text) {
    text = WithoutPlus(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // This is for values beyond 64 bits; 3000000000 still fits and is cut to 2147483647 by the
    // clamp below.
    if (error == std::errc::result_out_of_range) return (!text.empty() && text.front() == '-') ? INT32_MIN : INT32_MAX;
    if (error != std::errc()) return 0;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

bool IsInteger(std::string_view text) {
    text = WithoutPlus(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error != std::errc::invalid_argument && end == text.data() + text.size() && !text.empty();
}

}  // namespace dxfparse
