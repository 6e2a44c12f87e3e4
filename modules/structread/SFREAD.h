// The structured file reader: the elements of a structured text file (section headers,
// section ends, arrays of key/value items) one at a time, sections entered or skipped,
// top-level elements found by their first key, positions kept as bookmarks.
#pragma once

#include <cstdint>
#include <string>

#include "modules/structread/TOKREAD.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/COREVAR.h"

namespace structread {

enum ElementType : std::int32_t {
    etBOF = -2, etEOF = -1, etNone = 0, etKeyValArray = 1, etSubSection = 2, etEndSection = 3
};

class clsStructuredFileReader {
public:
    clsStructuredFileReader();
    ~clsStructuredFileReader();
    clsStructuredFileReader(const clsStructuredFileReader&) = delete;
    clsStructuredFileReader& operator=(const clsStructuredFileReader&) = delete;

    HRESULT Open(const char* fileName);
    HRESULT Close();
    HRESULT MoveNext(std::int32_t* type);
    HRESULT SeekKey(const char* key);
    HRESULT ResetSection();
    HRESULT EnterSection();
    HRESULT LeaveSection();
    HRESULT Count(std::int32_t* count) const;
    // A shallow copy of the item: its name and text live until the next MoveNext.
    HRESULT GetElement(std::int32_t index, clsNamedValue* item) const;
    const clsNamedValue* Item(std::int32_t index) const;

    // The bookmark as text: line and offset in decimal, one blank between.
    std::string GetBookmark() const;
    // E_INVALIDARG, changing nothing, for text that is not two numbers; E_FAIL when the
    // position cannot be reached. The next MoveNext reads the line after the bookmarked one.
    HRESULT PutBookmark(const char* text);

    // Variants that always answer S_OK (a failed MoveNext reads as the end of the file).
    void InternalClose() { Close(); }
    void InternalMoveNext(std::int32_t* type);
    void InternalResetSection() { ResetSection(); }
    void InternalEnterSection() { EnterSection(); }
    void InternalLeaveSection() { LeaveSection(); }

    clsTokenReader& Reader() { return m_Reader; }
    ElementType GetElementType() const { return m_nType; }

private:
    struct Bookmark {
        std::int32_t line;
        std::int32_t offset;
    };
    // The next token of an item line, commas dropped.
    HRESULT NextItemToken(TRToken& token);
    HRESULT ReadItems(TRToken& token);

    clsTokenReader m_Reader;
    std::string m_strFileName;
    ElementType m_nType = etBOF;
    std::int32_t m_nSkip = 1;  // 2: the body of the current element's section is skipped first
    std::int32_t m_nSkipDepth = 1;
    Bookmark m_Bookmark{0, 0};
    clsStack m_Sections{static_cast<std::int16_t>(sizeof(Bookmark))};
    clsNamedValueArray m_Items;
};

}  // namespace structread
