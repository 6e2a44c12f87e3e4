// The faces of the structread module's three classes: the custom interfaces (ANSI texts)
// that engine-side clients call and the dual interfaces that scripts call, with their class
// and interface identifiers.
#pragma once

#include <cstdint>

#include "modules/structread/SFREAD.h"
#include "modules/structread/TOKREAD.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

namespace structread {

using platform::com::BSTR;
using platform::com::CLSID;
using platform::com::GUID;
using platform::com::IDispatch;
using platform::com::IID;
using platform::com::IUnknown;
using platform::com::VARIANT;
using platform::com::VARIANT_BOOL;

inline constexpr GUID LIBID_STRUCTREAD{0x192FAD13, 0x8C73, 0xA949, {0x32, 0xD2, 0xA2, 0x6E, 0x66, 0xBA, 0xC2, 0x4F}};

// Clients find classes and interfaces by these values at run time. If one changes, requests for
// the old value fail there, while everything still compiles.
inline constexpr CLSID CLSID_LineBuffer{0x4727B9FE, 0x7B7B, 0xDB16, {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};
// Differs from the class identifier above only in the last digit of its first field, FD against
// FE. Several identifiers below also share their last eight bytes, so compare whole values when
// editing.
inline constexpr IID IID_IDLineBuffer{0x4727B9FD, 0x7B7B, 0xDB16, {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};
inline constexpr IID IID_ILineBuffer{0x130BABC5, 0x47EB, 0xA63F, {0x88, 0xE8, 0x12, 0xA3, 0xD8, 0x91, 0xDC, 0xB5}};

inline constexpr CLSID CLSID_TokenReader{0xFBCC3B98, 0x0362, 0xD88E, {0x6A, 0x8F, 0xFF, 0xEB, 0xFF, 0x35, 0xF9, 0x13}};
inline constexpr IID IID_IDTokenReader{0x59808929, 0x00C3, 0xED5C, {0x6A, 0x8F, 0xFF, 0xEB, 0xFF, 0x35, 0xF9, 0x13}};
inline constexpr IID IID_ITokenReader{0xFEB2627D, 0x0B74, 0xC203, {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};

inline constexpr CLSID CLSID_StructuredFileReader{0xEC91D948, 0xCD44, 0xCC3B,
                                                  {0x6A, 0x8F, 0xFF, 0xEB, 0xFF, 0x35, 0xF9, 0x13}};
inline constexpr IID IID_IDStructuredFileReader{0xF7002FE8, 0xF35F, 0xFC26,
                                                {0x6A, 0x8F, 0xFF, 0xEB, 0xFF, 0x35, 0xF9, 0x13}};
inline constexpr IID IID_IStructuredFileReader{0xF2885BDF, 0x1AAE, 0x8905,
                                               {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};

// The order of the virtual methods fixes their slots in the table that compiled clients call
// through. Moving or inserting one breaks callers that are not rebuilt, here and in the interfaces
// below.
class ILineBuffer : public IUnknown {
public:
    virtual HRESULT Open(const char* fileName) = 0;
    virtual HRESULT Attach(IUnknown* stream) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT ReadLine(char* buffer, std::int32_t size) = 0;
    // With no out parameter, the answer can travel only in the HRESULT, so callers must look at
    // the exact code. The dual interface returns it through a pointer instead.
    virtual HRESULT AtEOF() = 0;

protected:
    // Protected and not virtual, so a client cannot delete an object through the interface
    // pointer; it gives up its reference with Release.
    ~ILineBuffer() = default;
};

// Close has the same signature as in ILineBuffer, so in a class derived from both one override
// serves the two. Open, Attach, ReadLine and AtEOF differ in their parameters and need an override
// for each base.
class IDLineBuffer : public IDispatch {
public:
    virtual HRESULT Open(BSTR fileName) = 0;
    virtual HRESULT Attach(std::int32_t stream) = 0;
    virtual HRESULT Close() = 0;
    // By COM convention a BSTR handed out belongs to the caller, who frees it, while one passed in
    // stays the caller's own.
    virtual HRESULT ReadLine(BSTR* line) = 0;
    virtual HRESULT AtEOF(VARIANT_BOOL* atEnd) = 0;

protected:
    ~IDLineBuffer() = default;
};

class ITokenReader : public IUnknown {
public:
    virtual HRESULT Open(const char* fileName) = 0;
    virtual HRESULT Attach(IUnknown* stream) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT NextLine(std::int32_t* line, std::int32_t* offset) = 0;
    virtual HRESULT NextToken(TRToken* token, std::int32_t flags, const char* tokens) = 0;

protected:
    ~ITokenReader() = default;
};

class IDTokenReader : public IDispatch {
public:
    virtual HRESULT Open(BSTR fileName) = 0;
    virtual HRESULT Attach(std::int32_t stream) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT NextLine(VARIANT_BOOL* more) = 0;
    // Only the type comes back here. The keyword index and the value, which ITokenReader delivers
    // together in one TRToken, have their own getters below.
    virtual HRESULT NextToken(std::int32_t flags, BSTR tokens, std::int32_t* type) = 0;
    virtual HRESULT get_KeywordIndex(std::int32_t* index) = 0;
    virtual HRESULT get_Value(VARIANT* value) = 0;

protected:
    ~IDTokenReader() = default;
};

class IStructuredFileReader : public IUnknown {
public:
    virtual HRESULT Open(const char* fileName) = 0;
    virtual HRESULT Attach(IUnknown* stream) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT MoveNext(std::int32_t* type) = 0;
    virtual HRESULT SeekKey(const char* key) = 0;
    virtual HRESULT ResetSection() = 0;
    virtual HRESULT EnterSection() = 0;
    virtual HRESULT LeaveSection() = 0;
    virtual HRESULT Count(std::int32_t* count) = 0;
    // Fills one clsNamedValue per call; the dual interface splits the same access into get_key and
    // get_Value, each taking the index.
    virtual HRESULT GetElement(std::int32_t index, clsNamedValue* item) = 0;

protected:
    ~IStructuredFileReader() = default;
};

class IDStructuredFileReader : public IDispatch {
public:
    virtual HRESULT Open(BSTR fileName) = 0;
    virtual HRESULT Attach(std::int32_t stream) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT MoveNext(ElementType* type) = 0;
    virtual HRESULT SeekKey(BSTR key) = 0;
    virtual HRESULT ResetSection() = 0;
    virtual HRESULT EnterSection() = 0;
    virtual HRESULT LeaveSection() = 0;
    virtual HRESULT get_Count(std::int32_t* count) = 0;
    virtual HRESULT get_key(std::int32_t index, BSTR* key) = 0;
    virtual HRESULT get_Value(std::int32_t index, VARIANT* value) = 0;
    // The bookmark pair exists only in the dual interface and carries a position as a single
    // string.
    virtual HRESULT get_Bookmark(BSTR* bookmark) = 0;
    virtual HRESULT put_Bookmark(BSTR bookmark) = 0;

protected:
    ~IDStructuredFileReader() = default;
};

}  // namespace structread
