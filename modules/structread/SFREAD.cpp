/*
 * Steps through a structured text file one line, and so one element, at a time. MoveNext uses the
 * first token of a line to tell a section header, a section end and a list of items apart, and
 * ReadItems fills m_Items from the rest. What the next MoveNext does depends on m_nType, m_nSkip
 * and m_nSkipDepth, which the section methods set: a header's body is skipped unless EnterSection
 * comes first. Entered sections are kept on m_Sections as the positions of their header lines,
 * which ResetSection seeks back to.
 */
#include "modules/structread/SFREAD.h"

#include <charconv>
#include <cstring>

#include "platform/sys/sys.h"

namespace structread {

using platform::com::E_FAIL;
using platform::com::E_INVALIDARG;
using platform::com::S_OK;

namespace {

// WORD_BEGIN and WORD_END are the places of these words in the list, so a change of order must be
// made in both.
constexpr const char* SECTION_WORDS = "|Begin|End";
constexpr std::int32_t WORD_BEGIN = 0;
constexpr std::int32_t WORD_END = 1;

bool IsComma(const TRToken& token) { return token.type == ttKeyword && std::strcmp(token.text, ",") == 0; }

}  // namespace

clsStructuredFileReader::clsStructuredFileReader() = default;
clsStructuredFileReader::~clsStructuredFileReader() { Close(); }

HRESULT clsStructuredFileReader::Open(const char* fileName) {
    // A refused open leaves the name SeekKey reopens as it was.
    if (!fileName || m_Reader.IsOpen()) return E_FAIL;
    // Stored before the reader tries the file, so SeekKey retries this name even if the open
    // fails.
    m_strFileName = fileName;
    return m_Reader.Open(fileName);
}

HRESULT clsStructuredFileReader::Close() { return m_Reader.Close(); }

HRESULT clsStructuredFileReader::NextItemToken(TRToken& token) {
    HRESULT hr;
    do {
        hr = m_Reader.NextToken(&token, trAnonKeywordsOk, "");
    } while (SUCCEEDED(hr) && IsComma(token));
    return hr;
}

HRESULT clsStructuredFileReader::MoveNext(std::int32_t* type) {
    if (m_nSkip == 2) {
        m_nSkip = 1;
        // Lines are dropped until depth reaches 0. For Begin, x=1, Begin, End, End, skipped from
        // the first header, depth goes 1, 2, 1, 0, and the line after the last End is read next.
        // At an End nothing is left to skip.
        std::int32_t depth = m_nType == etEndSection ? 0 : m_nSkipDepth;
        m_nSkipDepth = 1;
        TRToken token;
        while (depth > 0) {
            HRESULT hr = m_Reader.NextLine(nullptr, nullptr);
            if (FAILED(hr)) {
                m_nType = etEOF;
                return hr;
            }
            if (hr != S_OK) break;
            if (SUCCEEDED(m_Reader.NextToken(&token, trAnonKeywordsOk, SECTION_WORDS))) {
                if (token.keywordIndex == WORD_BEGIN) ++depth;
                if (token.keywordIndex == WORD_END) --depth;
            }
        }
    } else if (m_nType == etEndSection && m_Sections.GetCount() > 0) {
        // The end of an entered section stands until the section is left.
        if (type) *type = m_nType;
        return S_OK;
    }
    m_nType = etKeyValArray;
    m_Items.SetSize(0);
    HRESULT hr = m_Reader.NextLine(&m_Bookmark.line, &m_Bookmark.offset);
    if (hr != S_OK) {
        m_nType = etEOF;
        if (type) *type = m_nType;
        // A bad directive is told; the end of the input (or no file) reads as the end.
        if (hr == TR_E_DEFINE || hr == TR_E_INCLUDE || (FAILED(hr) && hr != TR_E_SYNTAX)) return hr;
        return S_OK;
    }
    TRToken token;
    hr = m_Reader.NextToken(&token, trAnonKeywordsOk, SECTION_WORDS);
    if (FAILED(hr)) return hr;
    if (token.type == ttKeyword && token.keywordIndex == WORD_END) {
        m_nType = etEndSection;
        if (type) *type = m_nType;
        return S_OK;
    }
    if (token.type == ttKeyword && token.keywordIndex == WORD_BEGIN) {
        m_nType = etSubSection;
        // The body is passed over by default; EnterSection sets this back to 1.
        m_nSkip = 2;
        hr = NextItemToken(token);
        if (FAILED(hr)) return hr;
    }
    hr = ReadItems(token);
    if (type) *type = m_nType;
    return hr;
}

HRESULT clsStructuredFileReader::ReadItems(TRToken& token) {
    HRESULT hr = S_OK;
    // The first token of a plain item line came straight from the reader, so a leading comma can
    // still be here.
    if (IsComma(token)) hr = NextItemToken(token);
    while (SUCCEEDED(hr) && token.type >= 0) {
        clsNamedValue item;
        // Stays false after a name without "=", because the token read after it belongs to the
        // next item. With the keywords a, b=2 the token b ends item a and then names item b.
        bool consumed = false;
        if (token.type == ttKeyword) {
            item.SetName(token.text, NAMEDVALUE_NAME);
            hr = NextItemToken(token);
            if (FAILED(hr)) return hr;
            if (token.type == ttKeyword && std::strcmp(token.text, "=") == 0) {
                // Read directly and not through NextItemToken, so a comma after "=" is not skipped
                // to reach a later value.
                hr = m_Reader.NextToken(&token, 0, "");
                if (FAILED(hr)) return hr;
                if (token.type != ttValue) return E_FAIL;
                consumed = true;
            }
        } else {
            consumed = true;
        }
        if (token.type == ttValue) {
            // The other branch assigns only the clsVariant part, so the name set above is kept.
            if (token.value.IsText())
                item.SetString(token.value.GetText());
            else
                static_cast<clsVariant&>(item) = token.value;
        }
        if (!m_Items.SetValue(item)) return E_FAIL;
        if (consumed) hr = NextItemToken(token);
    }
    return hr;
}

void clsStructuredFileReader::InternalMoveNext(std::int32_t* type) {
    if (FAILED(MoveNext(type))) {
        m_nType = etEOF;
        if (type) *type = m_nType;
    }
}

HRESULT clsStructuredFileReader::EnterSection() {
    if (m_nType != etSubSection) return E_FAIL;
    m_Sections.Push(&m_Bookmark);
    m_nSkip = 1;
    return S_OK;
}

HRESULT clsStructuredFileReader::LeaveSection() {
    Bookmark top;
    if (m_Sections.Pop(&top) != 0) return E_FAIL;
    if (m_nType == etEndSection) {
        m_nSkip = 1;
        // With an outer section still on the stack, a standing etEndSection would make MoveNext
        // report the same end again.
        m_nType = etNone;
        return S_OK;
    }
    // A header not entered has its own body still to skip before the left section's end.
    m_nSkipDepth = (m_nType == etSubSection && m_nSkip == 2) ? 2 : 1;
    m_nSkip = 2;
    return S_OK;
}

HRESULT clsStructuredFileReader::ResetSection() {
    Bookmark top;
    if (m_Sections.Peek(0, &top) != 0) return E_FAIL;
    if (FAILED(m_Reader.SeekLine(top.line, top.offset))) return E_FAIL;
    // Reading the header again puts the reader on it, so the next MoveNext gives the first element
    // of the body.
    if (m_Reader.NextLine(&m_Bookmark.line, &m_Bookmark.offset) != S_OK) return E_FAIL;
    m_nType = etSubSection;
    m_nSkip = 1;
    return S_OK;
}

HRESULT clsStructuredFileReader::SeekKey(const char* key) {
    Close();
    HRESULT hr = Open(m_strFileName.c_str());
    if (FAILED(hr)) return hr;
    // A skip owed to the element before the reopen would run from the file's start.
    m_nSkip = 1;
    // A null key is sought as an empty name, which matches an element whose first item has no name
    // or which has no items.
    const std::string wanted = key ? key : "";
    for (;;) {
        std::int32_t type = etNone;
        hr = MoveNext(&type);
        if (FAILED(hr)) return hr;
        if (type == etEOF) return E_FAIL;
        const clsNamedValue* first = Item(0);
        const char* name = first && first->Name ? first->Name : "";
        if (platform::sys::equalsNoCase(name, wanted)) return S_OK;
        // Only a section's body is passed over: the next top-level element is looked at
        // (and an End stands no longer than once).
        if (type == etSubSection || type == etEndSection) m_nSkip = 2;
    }
}

HRESULT clsStructuredFileReader::Count(std::int32_t* count) const {
    if (!count) return E_FAIL;
    *count = m_Items.GetCount();
    return S_OK;
}

// The pointer leads into m_Items, which the next MoveNext empties; an index out of range gives
// null.
const clsNamedValue* clsStructuredFileReader::Item(std::int32_t index) const {
    if (index < 0 || index >= m_Items.GetCount()) return nullptr;
    return &const_cast<clsNamedValueArray&>(m_Items).ElementAt(index);
}

HRESULT clsStructuredFileReader::GetElement(std::int32_t index, clsNamedValue* item) const {
    const clsNamedValue* found = Item(index);
    if (!item || !found) return E_FAIL;
    *item = clsNamedValue(*found);
    return S_OK;
}

std::string clsStructuredFileReader::GetBookmark() const {
    return std::to_string(m_Bookmark.line) + " " + std::to_string(m_Bookmark.offset);
}

HRESULT clsStructuredFileReader::PutBookmark(const char* text) {
    if (!text) return E_INVALIDARG;
    const char* end = text + std::strlen(text);
    auto skip = [end](const char* p) {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        return p;
    };
    // Parsed into a local, so bad text leaves m_Bookmark untouched. "12 345" passes; "12,345"
    // fails for want of a blank, "12 345x" for the rest after the offset, and a number beyond 32
    // bits in from_chars.
    Bookmark mark{};
    const char* p = skip(text);
    auto first = std::from_chars(p, end, mark.line);
    if (first.ec != std::errc() || first.ptr == p) return E_INVALIDARG;
    p = skip(first.ptr);
    if (p == first.ptr) return E_INVALIDARG;
    auto second = std::from_chars(p, end, mark.offset);
    if (second.ec != std::errc() || second.ptr == p || skip(second.ptr) != end) return E_INVALIDARG;
    if (mark.line < 0 || mark.offset < 0) return E_INVALIDARG;
    // The bookmarked line is read again, so that the reader stands on it.
    if (FAILED(m_Reader.SeekLine(mark.line, mark.offset))) return E_FAIL;
    if (m_Reader.NextLine(&m_Bookmark.line, &m_Bookmark.offset) != S_OK) return E_FAIL;
    // The line counts as a header, so that EnterSection is accepted after the jump; m_nSkip of 1
    // lets MoveNext go on with the next line.
    m_nType = etSubSection;
    m_nSkip = 1;
    return S_OK;
}

}  // namespace structread
