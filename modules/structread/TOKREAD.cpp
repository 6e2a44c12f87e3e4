/*
 * Turns a text file into logical lines and then into typed tokens. NextLine joins continued lines,
 * drops blank and comment lines, carries out define and include directives and replaces macros, so
 * that NextToken works on one finished line in m_Line and moves m_nPos along it. Include puts the
 * current file on a stack and opens the next; NextLine takes it back when the included file ends.
 * Open must come first, then NextLine before the tokens of each line. A token's text lives in
 * m_strToken and holds only until the next token is read.
 */
#include "modules/structread/TOKREAD.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/sys/sys.h"

namespace structread {

using platform::com::E_FAIL;
using platform::com::E_INVALIDARG;
using platform::com::S_OK;
using platform::sys::FileException;

namespace {

// Both the starting size of the line buffer and the step by which it grows.
constexpr std::size_t LINE_STEP = 1024;

// These tests cover ASCII only and ignore the locale: bytes above 127 are neither letters nor word
// characters, and Upper leaves them as they are.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
// The terminating zero gives -1 like any other character that is no hex digit, which is what ends
// the digit loop in Scan.
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string UpperText(const char* text, std::size_t length) {
    std::string out(text, length);
    for (char& c : out) c = Upper(c);
    return out;
}
bool SameNoCase(const char* a, const char* b, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

// Token values are set in place: a record that owns no text needs no assignment.
void ReferText(clsVariant& value, const char* text) {
    if (value.OwnsText) value.FreeString();
    value.OwnsText = 0;
    value.Type = CV_TEXT;
    value.Value.Text = text;
}
void SetLong(clsVariant& value, std::int32_t number) {
    // Called only to release text the value may still own; type and content are then overwritten.
    ReferText(value, nullptr);
    value.Type = CV_LONG;
    value.Value.Long = number;
}
void SetDouble(clsVariant& value, double number) {
    ReferText(value, nullptr);
    value.Type = CV_DOUBLE;
    value.Value.Double = number;
}

}  // namespace

// The buffer starts with a full step, so writing m_Line[0] is valid even before a line is read.
clsTokenReader::clsTokenReader() : m_Line(LINE_STEP, 0) {
    // A zero is never marked as blank, since the loops that skip blanks rely on stopping at the
    // terminator. The cast keeps characters above 127 from becoming negative indexes.
    for (char c : m_strBlanks) m_bBlank[static_cast<unsigned char>(c)] = c != 0;
    // The define keyword is entry 0 when there is one, the include keyword after it.
    if (!m_strDefine.empty()) m_strDirectives += "|" + m_strDefine;
    if (!m_strInclude.empty()) m_strDirectives += "|" + m_strInclude;
}

// The map holds macro texts as plain integers and does not free them, so it is done here. Close
// leaves the macros alone, so they stay defined if another file is opened.
clsTokenReader::~clsTokenReader() {
    Close();
    clsStringMapEntry entry;
    for (std::int32_t i = 0; i < m_Macros.GetCount(); ++i)
        if (m_Macros.GetAt(i, &entry) == 0) std::free(reinterpret_cast<char*>(entry.value));
}

HRESULT clsTokenReader::Open(const char* fileName) {
    // A reader that is already open refuses a second file. Include gets past this test because it
    // has released m_pFile first.
    if (m_pFile || !fileName) return E_FAIL;
    m_pFile = clsLineFile::OpenForReading(fileName);
    if (!m_pFile) return E_FAIL;
    m_nLine = 0;
    m_nLineOffset = 0;
    // -1 means that no line has been read yet. With the empty buffer below, a token asked for
    // before NextLine answers as end of line.
    m_nPos = -1;
    m_Line[0] = 0;
    return S_OK;
}

// Can be called at any time, also when nothing is open. The stack holds raw pointers that it owns,
// so files still waiting behind an include are deleted here.
HRESULT clsTokenReader::Close() {
    m_pFile.reset();
    SavedFile saved;
    while (m_Includes.Pop(&saved) == 0) delete saved.file;
    m_nPos = -1;
    m_Line[0] = 0;
    return S_OK;
}

bool clsTokenReader::IsBlank(char c) const { return m_bBlank[static_cast<unsigned char>(c)]; }

void clsTokenReader::SkipBlanks() {
    if (m_nPos < 0) m_nPos = 0;
    while (IsBlank(m_Line[static_cast<std::size_t>(m_nPos)])) ++m_nPos;
}

// The first character of m_strComments is the separator: ";//;#" lists the marks "//" and "#".
// Case counts and empty entries are skipped. NextLine asks this only at the first nonblank
// character, so a mark later in a line is ordinary text.
bool clsTokenReader::StartsWithComment() const {
    if (m_strComments.empty()) return false;
    const char separator = m_strComments[0];
    const char* at = m_Line.data() + m_nPos;
    std::size_t from = 1;
    while (from <= m_strComments.size()) {
        std::size_t to = m_strComments.find(separator, from);
        if (to == std::string::npos) to = m_strComments.size();
        std::size_t length = to - from;
        if (length > 0 && std::strncmp(at, m_strComments.data() + from, length) == 0) return true;
        from = to + 1;
    }
    return false;
}

// Reads one line of the file into m_Line from index at, leaving what stands before it. False means
// that nothing could be read at all; if a later piece of a long line fails, the pieces already
// stored count as the line.
bool clsTokenReader::ReadPhysicalLine(std::size_t at) {
    std::size_t stored = 0;
    bool first = true;
    for (;;) {
        // Long lines grow the buffer: nothing is cut off.
        if (m_Line.size() - (at + stored) < 2) m_Line.resize(m_Line.size() + LINE_STEP, 0);
        auto room = static_cast<std::int32_t>(std::min<std::size_t>(m_Line.size() - (at + stored), 0x7FFFFFFF));
        bool ended = false;
        std::int32_t length = 0;
        if (!m_pFile->ReadLine(m_Line.data() + at + stored, room, &ended, &length)) {
            if (first) return false;
            break;
        }
        first = false;
        stored += static_cast<std::size_t>(length);
        // A piece of room - 1 characters without a line end means the line may go on. From an
        // empty 1024 byte buffer that is 1023 characters; one byte is then left, so the buffer
        // grows to 2048 and the next piece overwrites the terminator.
        if (ended || length < room - 1) break;
    }
    m_Line[at + stored] = 0;
    return true;
}

HRESULT clsTokenReader::NextLine(std::int32_t* line, std::int32_t* offset) {
    if (!m_pFile) return TR_E_SYNTAX;
    try {
        std::size_t write = 0;
        for (;;) {
            m_nPos = 0;
            m_nLineOffset = static_cast<std::int64_t>(m_pFile->GetPosition());
            if (offset) *offset = static_cast<std::int32_t>(m_nLineOffset);
            if (!ReadPhysicalLine(write)) {
                SavedFile saved;
                // End of the current file: go on in the file that included it, with its own line
                // count, or report the end when none is waiting.
                if (m_Includes.Pop(&saved) != 0) {
                    m_Line[0] = 0;
                    return TR_S_NOMORELINES;
                }
                m_pFile.reset(saved.file);
                m_nLine = saved.line;
                m_nLineOffset = saved.offset;
                continue;
            }
            ++m_nLine;
            if (line) *line = m_nLine;
            std::size_t length = write + std::strlen(m_Line.data() + write);
            while (length > 0 && IsBlank(m_Line[length - 1])) --length;
            m_Line[length] = 0;
            // Trailing blanks are already gone, so the mark counts even with blanks after it. The
            // length covers the text joined so far: a mark alone on its line continues only if
            // earlier text stands before it.
            if (length > 1 && m_Line[length - 1] == m_cContinuation) {
                // The next physical line is appended where the mark stood.
                m_Line[length - 1] = m_strBlanks.empty() ? ' ' : m_strBlanks[0];
                write = length - 1;
                continue;
            }
            write = 0;
            SkipBlanks();
            if (m_Line[static_cast<std::size_t>(m_nPos)] == 0 || StartsWithComment()) continue;

            const std::string& directives = m_strDirectives;
            const std::int32_t first = m_nPos;
            TRToken word;
            // A failure here is normal: a line that starts with a number, a quote or an unlisted
            // word is simply no directive, and the position is put back below.
            if (!directives.empty() && SUCCEEDED(NextToken(&word, trKeywordOnly, directives.c_str())) &&
                word.type == ttKeyword) {
                if (!m_strDefine.empty() && word.keywordIndex == 0) {
                    TRToken name;
                    if (FAILED(NextToken(&name, trKeywordOnly | trAnonKeywordsOk, ""))) return TR_E_DEFINE;
                    // The key is copied out at once, because reading the value overwrites the
                    // buffer that name.text points to. Upper case makes macro names independent of
                    // case.
                    std::string key = UpperText(name.text, std::strlen(name.text));
                    TRToken value;
                    if (FAILED(NextToken(&value, trUpTo, nullptr))) return TR_E_DEFINE;
                    // The first definition of a name wins and later ones are ignored. The map gets
                    // its own copy of the text, which is freed here only if it cannot be added.
                    if (!m_Macros.Contains(key.c_str())) {
                        char* text = strdup(value.text);
                        if (!text || m_Macros.Add(key.c_str(), reinterpret_cast<std::intptr_t>(text)) != 0)
                            std::free(text);
                    }
                    continue;
                }
                TRToken name;
                if (FAILED(NextToken(&name, trValueOnly, nullptr)) || !name.value.IsText()) return TR_E_INCLUDE;
                HRESULT hr = Include(name.text);
                if (FAILED(hr)) return hr;
                continue;
            }
            m_nPos = first;
            // Runs only on lines handed to the caller, so macro names inside define and include
            // lines are not replaced.
            Substitute();
            return S_OK;
        }
    } catch (const FileException&) {
        return E_FAIL;
    }
}

// Must be called with a file open. On failure the including file stays on the stack and no file is
// current, so NextLine gives errors until Close clears up.
HRESULT clsTokenReader::Include(const std::string& name) {
    SavedFile saved{m_pFile.release(), m_nLine, m_nLineOffset};
    m_Includes.Push(&saved);
    m_nPos = -1;
    m_Line[0] = 0;
    // A chain this deep is a file that includes itself, directly or not.
    if (m_Includes.GetCount() > MAX_INCLUDE_DEPTH) return TR_E_INCLUDE;
    // Relative names are taken from the including file's folder; the process's current
    // folder is never changed.
    std::string path = platform::sys::normalizeSeparators(name);
    if (path.empty()) return TR_E_INCLUDE;
    if (path[0] != '/') {
        // From "data/maps/a.txt" the name "b.txt" becomes "data/maps/b.txt". If the including name
        // has no slash, the new name is used as it stands.
        const std::string& including = saved.file->GetFileName();
        std::size_t slash = including.rfind('/');
        path = (slash == std::string::npos ? std::string() : including.substr(0, slash + 1)) + path;
    }
    if (FAILED(Open(path.c_str()))) return TR_E_INCLUDE;
    return S_OK;
}

// Rebuilds the line in one pass, replacing macros outside quotes and escapes inside them. Inserted
// macro text is not scanned again, so a macro that names another one yields that name, not its
// value.
void clsTokenReader::Substitute() {
    const char* line = m_Line.data();
    // Nothing can change: no names are defined and no escapes are written.
    if (m_Macros.GetCount() == 0 && (!m_bEscapes || !std::strchr(line, m_cEscape))) return;
    std::string out;
    out.reserve(std::strlen(line) + 16);
    bool changed = false;
    char quote = 0;
    for (std::size_t i = 0; line[i];) {
        const char c = line[i];
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else if (m_bEscapes && c == m_cEscape) {
                const char next = line[i + 1];
                // Quotes and doubled escapes stay pairs for the scan, so that an escaped
                // escape before a quote is never taken for an escaped quote.
                if (next == '\'' || next == '"' || next == m_cEscape) {
                    out += c;
                    out += next;
                    i += 2;
                    continue;
                }
                changed = true;
                out += next == 't' ? '\t' : next == 'r' ? '\r' : next == 'n' ? '\n' : '?';
                // An escape as the last character steps by one only, so the scan still meets the
                // terminator.
                i += next ? 2 : 1;
                continue;
            }
            out += c;
            ++i;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (m_bSubstitute && IsWordChar(c)) {
            // Whole words are looked up, so a macro MAX leaves MAXIMUM alone.
            std::size_t end = i;
            while (IsWordChar(line[end])) ++end;
            std::intptr_t value = 0;
            if (m_Macros.GetCount() > 0 && m_Macros.Lookup(UpperText(line + i, end - i).c_str(), &value) == 0) {
                out += reinterpret_cast<const char*>(value);
                changed = true;
            } else {
                out.append(line + i, end - i);
            }
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    if (!changed) return;
    // Rounds up to whole steps with room for the terminator: 1024 characters need 1025 bytes and
    // get 2048. The resize may move the buffer, so line must not be used after it.
    if (m_Line.size() < out.size() + 1) m_Line.resize((out.size() / LINE_STEP + 1) * LINE_STEP, 0);
    std::memcpy(m_Line.data(), out.c_str(), out.size() + 1);
}

void clsTokenReader::SetTokenText(const char* text, std::size_t length) { m_strToken.assign(text, length); }

HRESULT clsTokenReader::NextToken(TRToken* token, std::int32_t flags, const char* tokens) {
    if (!m_pFile) return TR_E_SYNTAX;
    if (!token) return E_INVALIDARG;
    SkipBlanks();
    const bool noList = !tokens || !*tokens;
    // Without a list, the rest of the line is the token, quotes included. At the end of the line
    // this gives an empty text, not ttEOLN.
    if ((flags & trUpTo) && noList) {
        const char* rest = m_Line.data() + m_nPos;
        std::size_t length = std::strlen(rest);
        SetTokenText(rest, length);
        m_nPos += static_cast<std::int32_t>(length);
        token->text = m_strToken.c_str();
        token->type = ttUpTo;
        token->keywordIndex = -1;
        ReferText(token->value, token->text);
        return S_OK;
    }
    if (flags & trUpTo) {
        // Scanning stops at the first token, which always answers as a keyword or the end.
        HRESULT hr = Scan(token, trScanMode, tokens);
        if (FAILED(hr)) return hr;
        SetTokenText("", 0);
        token->text = m_strToken.c_str();
        token->type = ttUpTo;
        token->keywordIndex = -1;
        ReferText(token->value, token->text);
        return S_OK;
    }
    return Scan(token, flags, tokens);
}

// Reads the token at m_nPos, which must already be past the blanks. The position moves only on
// success, so after an error the caller can try the same place again with other flags.
HRESULT clsTokenReader::Scan(TRToken* token, std::int32_t flags, const char* tokens) {
    const char* s = m_Line.data();
    const std::int32_t start = m_nPos;
    auto finish = [&](std::int32_t type, std::int32_t index, HRESULT hr) {
        token->text = m_strToken.c_str();
        token->type = type;
        token->keywordIndex = index;
        // For a value the caller of finish has already set the content, and referring to the text
        // again would wipe out its type.
        if (type != ttValue) ReferText(token->value, token->text);
        return hr;
    };
    const char c = s[start];
    // The end of the line succeeds whatever the flags and does not move on, so further calls keep
    // answering ttEOLN.
    if (c == 0) {
        m_strToken.assign(1, '\n');
        return finish(ttEOLN, -1, S_OK);
    }
    m_strToken.clear();
    const bool scanning = flags == trScanMode;
    // Quotes, digits and signs are handled before the keyword list, so outside scan mode a list
    // entry starting with one of them is never matched.
    if (!scanning && (c == '\'' || c == '"')) {
        if (flags & trKeywordOnly) return finish(ttError, -1, TR_E_EXCLUDED);
        std::string& text = m_strToken;
        std::int32_t i = start + 1;
        for (;;) {
            const char ch = s[i];
            if (ch == 0) {
                text.clear();
                return finish(ttError, -1, TR_E_SYNTAX);
            }
            if (ch == c) {
                ++i;
                if (m_bJoinStrings) {
                    std::int32_t k = i;
                    while (IsBlank(s[k])) ++k;
                    // Only strings in the same kind of quote are joined: "ab" "cd" becomes abcd,
                    // while "ab" 'cd' stays two tokens.
                    if (s[k] == c) {
                        i = k + 1;
                        continue;
                    }
                }
                break;
            }
            if (m_bEscapes && ch == m_cEscape && (s[i + 1] == '\'' || s[i + 1] == '"' || s[i + 1] == m_cEscape)) {
                text += s[i + 1];
                i += 2;
                continue;
            }
            text += ch;
            ++i;
        }
        m_nPos = i;
        // The pointer is taken once the text is complete, as appending may move the string's
        // buffer.
        ReferText(token->value, m_strToken.c_str());
        return finish(ttValue, -1, S_OK);
    }
    if (!scanning && (IsDigit(c) || c == '-' || c == '+')) {
        if (flags & trKeywordOnly) return finish(ttError, -1, TR_E_EXCLUDED);
        std::int32_t i = start;
        const bool negative = c == '-';
        if (c == '-' || c == '+') ++i;
        std::int32_t end = i;
        if (s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
            std::uint32_t digits = 0;
            end = i + 2;
            while (HexValue(s[end]) >= 0) digits = digits * 16u + static_cast<std::uint32_t>(HexValue(s[end++]));
            if (end == i + 2) return finish(ttError, -1, TR_E_SYNTAX);
            SetTokenText(s + start, static_cast<std::size_t>(end - start));
            // Unsigned arithmetic wraps, so 0xFFFFFFFF becomes -1 and -0x10 becomes -16.
            SetLong(token->value, static_cast<std::int32_t>(negative ? 0u - digits : digits));
        } else {
            // A sign with no digit after it (or a letter) is no number.
            if (!IsDigit(s[i])) return finish(ttError, -1, TR_E_SYNTAX);
            bool point = false;
            while (IsDigit(s[end]) || (s[end] == '.' && !point)) point |= s[end++] == '.';
            SetTokenText(s + start, static_cast<std::size_t>(end - start));
            double number = 0;
            // Starts after the sign because from_chars does not accept a plus.
            std::from_chars(s + i, s + end, number);
            if (negative) number = -number;
            // Whole numbers outside the long's range are doubles too.
            if (!point && number <= std::numeric_limits<std::int32_t>::max() &&
                number >= std::numeric_limits<std::int32_t>::min()) {
                // Read in 64 bits since the sign is applied afterwards: for -2147483648 the digits
                // alone exceed a 32-bit long.
                std::int64_t whole = 0;
                std::from_chars(s + i, s + end, whole);
                SetLong(token->value, static_cast<std::int32_t>(negative ? -whole : whole));
            } else {
                SetDouble(token->value, number);
            }
        }
        m_nPos = end;
        token->text = m_strToken.c_str();
        token->type = ttValue;
        token->keywordIndex = -1;
        return S_OK;
    }
    const bool anonymous = (flags & trAnonKeywordsOk) != 0;
    // Excluded means that the flags or the absent list rule out a keyword here; a word that is
    // merely not in the list gives TR_E_SYNTAX below.
    if (!anonymous && ((flags & trValueOnly) || !tokens)) return finish(ttError, -1, TR_E_EXCLUDED);
    const bool identifier = IsLetter(c) || c == '_';
    std::int32_t wordEnd = start + 1;
    if (identifier)
        while (IsWordChar(s[wordEnd])) ++wordEnd;
    const std::size_t wordLength = static_cast<std::size_t>(wordEnd - start);
    if (tokens && *tokens) {
        const char separator = tokens[0];
        std::int32_t index = 0;
        // The first character of the list is its separator, and empty entries still use up an
        // index. A word must match an entry completely, while other characters match as a prefix
        // and the first hit wins, so "<=" has to be listed before "<".
        for (const char* from = tokens + 1;; ++index) {
            const char* to = std::strchr(from, separator);
            const std::size_t length = to ? static_cast<std::size_t>(to - from) : std::strlen(from);
            bool match = false;
            if (length > 0) {
                if (identifier)
                    match = length == wordLength && SameNoCase(s + start, from, length);
                else
                    match = std::strlen(s + start) >= length && SameNoCase(s + start, from, length);
            }
            if (match) {
                // The text is the list's spelling in upper case, whatever the case in the line.
                m_strToken = UpperText(from, length);
                m_nPos = start + static_cast<std::int32_t>(identifier ? wordLength : length);
                return finish(ttKeyword, index, S_OK);
            }
            if (!to) break;
            from = to + 1;
        }
    }
    if (!anonymous) return finish(ttError, -1, TR_E_SYNTAX);
    // An unlisted word, or a single other character, is returned as written, with index -1 to tell
    // it from a listed keyword.
    SetTokenText(s + start, wordLength);
    m_nPos = wordEnd;
    return finish(ttKeyword, -1, S_OK);
}

// Moves within the current file only and leaves the include stack as it is. The buffer is emptied,
// so NextLine must run before tokens can be read.
HRESULT clsTokenReader::SeekLine(std::int32_t line, std::int32_t offset) {
    if (!m_pFile) return E_FAIL;
    if (m_pFile->SeekLine(line, offset) < 0) return E_FAIL;
    // By offset the next line read is that line; by counting, the one after it.
    m_nLine = offset == -1 ? line : line - 1;
    m_nPos = -1;
    m_Line[0] = 0;
    return S_OK;
}

}  // namespace structread
