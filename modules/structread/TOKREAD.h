// The token reader: logical lines of a structured text file (comments, continued lines,
// INCLUDE and DEFINE) and the tokens of each line. The COM classes of the module wrap it;
// the structured file reader holds one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modules/structread/LINEFILE.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/COREVAR.h"
#include "orbel/STRLIST.h"
#include "platform/com/com.h"

namespace structread {

using platform::com::HRESULT;

enum TRTokenType : std::int32_t {
    ttError = -3, ttEOLN = -2, ttEOF = -1, ttNone = 0, ttValue = 1, ttKeyword = 2, ttUpTo = 3
};
enum TRFlags : std::int32_t {
    trKeywordOnly = 1, trValueOnly = 2, trAnonKeywordsOk = 4, trPeek = 8, trUpTo = 16
};
// Identifiers and single characters all answer as keywords (trUpTo with a list).
inline constexpr std::int32_t trScanMode = 0x40000004;

// The reader's own codes (facility ITF).
inline constexpr HRESULT TR_S_NOMORELINES = platform::com::make_hresult(0x00040001u);
inline constexpr HRESULT TR_E_SYNTAX = platform::com::make_hresult(0x80040001u);    // also: no file open
inline constexpr HRESULT TR_E_EXCLUDED = platform::com::make_hresult(0x80040002u);  // a kind the flags exclude
inline constexpr HRESULT TR_E_DEFINE = platform::com::make_hresult(0x80040003u);
inline constexpr HRESULT TR_E_INCLUDE = platform::com::make_hresult(0x80040004u);

// Files may include files this deep; a deeper chain (a file that includes itself) fails.
inline constexpr std::int32_t MAX_INCLUDE_DEPTH = 32;

struct TRToken {
    const char* text = nullptr;  // in the reader's token buffer, valid until the next call
    std::int32_t type = ttNone;
    std::int32_t keywordIndex = -1;
    std::int32_t reserved = 0;
    clsVariant value;  // a text refers to `text` without owning it
};

class clsTokenReader {
public:
    clsTokenReader();
    ~clsTokenReader();
    clsTokenReader(const clsTokenReader&) = delete;
    clsTokenReader& operator=(const clsTokenReader&) = delete;

    // E_FAIL when a file is open or it cannot be opened. Definitions persist.
    HRESULT Open(const char* fileName);
    // Closes the file and every including file.
    HRESULT Close();
    bool IsOpen() const { return m_pFile != nullptr; }
    // The next logical line with its directives carried out; S_OK, TR_S_NOMORELINES at the
    // end of the outermost file, or an error code. The physical line number and line-start
    // offset of its last physical line go to the pointers given.
    HRESULT NextLine(std::int32_t* line, std::int32_t* offset);
    HRESULT NextToken(TRToken* token, std::int32_t flags, const char* tokens);
    // Positions the current file at a line (see clsLineFile::SeekLine); the next NextLine
    // reads it as that line.
    HRESULT SeekLine(std::int32_t line, std::int32_t offset);

    const char* GetLine() const { return m_Line.data(); }
    std::int32_t GetLineNumber() const { return m_nLine; }

private:
    struct SavedFile {
        clsLineFile* file;
        std::int32_t line;
        std::int64_t offset;
    };

    // Reads one physical line at `at`, growing the buffer for a long one; false at the end.
    bool ReadPhysicalLine(std::size_t at);
    void SkipBlanks();
    bool IsBlank(char c) const;
    bool StartsWithComment() const;
    HRESULT Include(const std::string& name);
    void Substitute();
    HRESULT Scan(TRToken* token, std::int32_t flags, const char* tokens);
    void SetTokenText(const char* text, std::size_t length);

    std::string m_strBlanks = " \t";
    bool m_bBlank[256] = {};  // the blank set by byte
    std::string m_strComments = "|#|;|//";
    char m_cContinuation = '\\';
    std::string m_strInclude = "INCLUDE";
    std::string m_strDefine = "DEFINE";
    std::string m_strDirectives;  // the token list of the two keywords
    bool m_bSubstitute = true;
    char m_cEscape = '\\';
    bool m_bEscapes = true;
    bool m_bJoinStrings = true;

    clsStringMap m_Macros;  // upper-case name -> owned text (malloc)
    clsStack m_Includes{static_cast<std::int16_t>(sizeof(SavedFile))};
    std::unique_ptr<clsLineFile> m_pFile;
    std::int32_t m_nLine = 0;
    std::int64_t m_nLineOffset = 0;
    std::vector<char> m_Line;  // the logical line, zero-ended
    std::int32_t m_nPos = -1;
    std::string m_strToken;
};

}  // namespace structread
