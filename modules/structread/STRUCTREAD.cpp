// The structread module: LineBuffer, TokenReader and StructuredFileReader as COM classes
// with their custom and dual faces, the type library STRUCTREAD and the registry scripts.
#include "modules/structread/STRUCTREAD.h"

#include <memory>
#include <string>

#include "platform/com/automation.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"
#include "platform/sys/file.h"

using namespace platform::com;

namespace structread {
namespace {

// ---- the type library ----

constexpr ParamDesc inName[] = {{"Filename", VT_BSTR}};
// These lists describe the parameters both for the type library and for the Member tables further
// down, so a change here reaches both.
constexpr ParamDesc inStream[] = {{"Stream", VT_I4}};
// An entry with PARAM_RETVAL is the call's result, not an argument: the Member functions write it
// through c.result and number only the entries before it.
constexpr ParamDesc retBool[] = {{"pVal", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc retText[] = {{"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc retLong[] = {{"pVal", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc retVariant[] = {{"pVal", VT_VARIANT, PARAM_RETVAL}};
// Flags is argument 0 and Tokens argument 1 in tokenReaderMembers; the token type goes out as the
// result.
constexpr ParamDesc nextToken[] = {{"Flags", VT_I4}, {"Tokens", VT_BSTR}, {"pVal", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc inKey[] = {{"key", VT_BSTR}};
// Differs from inStream in the parameter name alone, which callers can see in the type library.
constexpr ParamDesc inLpStream[] = {{"lpStream", VT_I4}};
constexpr ParamDesc indexText[] = {{"Index", VT_I4}, {"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc indexVariant[] = {{"Index", VT_I4}, {"pVal", VT_VARIANT, PARAM_RETVAL}};
constexpr ParamDesc inText[] = {{"pVal", VT_BSTR}};

// lineBufferMembers repeats these names, invoke kinds and parameters in the same order. This list
// describes the interface and that one carries out the calls, so a new member goes into both.
constexpr FuncDesc lineBufferFuncs[] = {
    {"Open", DISPID_AUTO, INVOKE_FUNC, inName},       {"Attach", DISPID_AUTO, INVOKE_FUNC, inStream},
    {"Close", DISPID_AUTO, INVOKE_FUNC},              {"ReadLine", DISPID_AUTO, INVOKE_FUNC, retText},
    {"AtEOF", DISPID_AUTO, INVOKE_FUNC, retBool},
};
constexpr FuncDesc tokenReaderFuncs[] = {
    {"Open", DISPID_AUTO, INVOKE_FUNC, inName},
    {"Attach", DISPID_AUTO, INVOKE_FUNC, inStream},
    {"Close", DISPID_AUTO, INVOKE_FUNC},
    {"NextLine", DISPID_AUTO, INVOKE_FUNC, retBool},
    {"NextToken", DISPID_AUTO, INVOKE_FUNC, nextToken},
    {"KeywordIndex", DISPID_AUTO, INVOKE_PROPERTYGET, retLong},
    {"Value", DISPID_AUTO, INVOKE_PROPERTYGET, retVariant},
};
// Bookmark stands twice, once for reading and once for writing; the invoke kind tells the two
// apart, as in readerMembers.
constexpr FuncDesc readerFuncs[] = {
    {"Open", DISPID_AUTO, INVOKE_FUNC, inName},
    {"Attach", DISPID_AUTO, INVOKE_FUNC, inLpStream},
    {"Close", DISPID_AUTO, INVOKE_FUNC},
    {"MoveNext", DISPID_AUTO, INVOKE_FUNC, retLong},
    {"SeekKey", DISPID_AUTO, INVOKE_FUNC, inKey},
    {"ResetSection", DISPID_AUTO, INVOKE_FUNC},
    {"EnterSection", DISPID_AUTO, INVOKE_FUNC},
    {"LeaveSection", DISPID_AUTO, INVOKE_FUNC},
    {"Count", DISPID_AUTO, INVOKE_PROPERTYGET, retLong},
    {"key", DISPID_AUTO, INVOKE_PROPERTYGET, indexText},
    {"Value", DISPID_AUTO, INVOKE_PROPERTYGET, indexVariant},
    {"Bookmark", DISPID_AUTO, INVOKE_PROPERTYGET, retText},
    {"Bookmark", DISPID_AUTO, INVOKE_PROPERTYPUT, inText},
};

constexpr InterfaceDesc lineBufferInterface{"IDLineBuffer", IID_IDLineBuffer, InterfaceKind::Dual, lineBufferFuncs};
constexpr InterfaceDesc tokenReaderInterface{"IDTokenReader", IID_IDTokenReader, InterfaceKind::Dual,
                                             tokenReaderFuncs};
constexpr InterfaceDesc readerInterface{"IDStructuredFileReader", IID_IDStructuredFileReader, InterfaceKind::Dual,
                                        readerFuncs};
// The default flag marks the interface a client gets when it uses the class without naming one.
constexpr ImplDesc lineBufferImpls[] = {{&lineBufferInterface, IMPLTYPEFLAG_FDEFAULT}};
constexpr ImplDesc tokenReaderImpls[] = {{&tokenReaderInterface, IMPLTYPEFLAG_FDEFAULT}};
constexpr ImplDesc readerImpls[] = {{&readerInterface, IMPLTYPEFLAG_FDEFAULT}};
constexpr CoClassDesc coclasses[] = {
    {"LineBuffer", CLSID_LineBuffer, true, lineBufferImpls, "LineBuffer Class"},
    {"TokenReader", CLSID_TokenReader, true, tokenReaderImpls, "TokenReader Class"},
    {"StructuredFileReader", CLSID_StructuredFileReader, true, readerImpls, "StructuredFileReader Class"},
};
constexpr const InterfaceDesc* interfaces[] = {&lineBufferInterface, &tokenReaderInterface, &readerInterface};
constexpr EnumValue tokenTypes[] = {{"ttError", ttError}, {"ttEOLN", ttEOLN}, {"ttEOF", ttEOF},
                                    {"ttNone", ttNone},   {"ttValue", ttValue}, {"ttKeyword", ttKeyword},
                                    {"ttUpTo", ttUpTo}};
constexpr EnumValue tokenFlags[] = {{"trKeywordOnly", trKeywordOnly},
                                    {"trValueOnly", trValueOnly},
                                    {"trAnonKeywordsOk", trAnonKeywordsOk},
                                    {"trPeek", trPeek},
                                    {"trUpTo", trUpTo}};
constexpr EnumValue elementTypes[] = {{"etBOF", etBOF},         {"etEOF", etEOF},
                                      {"etNone", etNone},       {"etKeyValArray", etKeyValArray},
                                      {"etSubSection", etSubSection}, {"etEndSection", etEndSection}};
constexpr EnumDesc enums[] = {{"TRTokenType", tokenTypes}, {"TRFlags", tokenFlags}, {"ElementType", elementTypes}};
constexpr TypeLibDesc library{"STRUCTREAD", LIBID_STRUCTREAD, 1, 0, 0x409, "STRUCTREAD 1.0 Type Library",
                              coclasses, interfaces, enums};

// ---- conversions of the dual faces ----

// Automation texts reach the custom members as ANSI (UTF-8) text; a null BSTR stays null.
struct Ansi {
    // A std::string cannot hold null, so the flag keeps a null BSTR apart from an empty text for
    // callees that check for null.
    explicit Ansi(BSTR text) : null(text == nullptr), value(bstr_to_utf8(text)) {}
    // The pointer lives only as long as this object. A call such as Open(Ansi(fileName).get())
    // works because the temporary lasts to the end of the full expression, but the pointer must
    // not be stored.
    const char* get() const { return null ? nullptr : value.c_str(); }
    bool null;
    std::string value;
};

// Overwrites the type and the value without clearing what was there, so out must come in owning
// nothing. A type without a case leaves out untouched and gives E_FAIL.
HRESULT ToVariantOut(const clsVariant& value, VARIANT* out) {
    switch (value.Type) {
        case CV_EMPTY: out->vt = VT_EMPTY; return S_OK;
        case CV_TEXT:
        case CV_TEXT2:
            out->vt = VT_BSTR;
            out->bstrVal = bstr_from_utf8(value.Value.Text ? value.Value.Text : "");
            return S_OK;
        case CV_LONG: out->vt = VT_I4; out->lVal = value.Value.Long; return S_OK;
        case CV_SHORT: out->vt = VT_I2; out->iVal = value.Value.Short; return S_OK;
        case CV_DOUBLE: out->vt = VT_R8; out->dblVal = value.Value.Double; return S_OK;
        // A byte goes out as a Boolean, so 1 and 5 both become true and the number itself is not
        // passed on.
        case CV_BYTE: out->vt = VT_BOOL; out->boolVal = variant_bool(value.Value.Byte != 0); return S_OK;
        default: return E_FAIL;
    }
}

// ---- LineBuffer ----

class LineBuffer final : public ObjectBase<LineBuffer, ILineBuffer, DispatchImpl<LineBuffer, IDLineBuffer>> {
public:
    explicit LineBuffer(ModuleState& module) : lock_(module) {}

    // The dual interface derives from IDispatch, so a request for IDispatch gets the same
    // IDLineBuffer face, while ILineBuffer has a vtable of its own.
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {
            own<LineBuffer, ILineBuffer>(IID_ILineBuffer),
            own<LineBuffer, IDLineBuffer>(IID_IDLineBuffer),
            own<LineBuffer, IDLineBuffer>(IID_IDispatch),
        };
        return map;
    }
    static const MemberTable& member_table();

    // The old file is closed before the name is looked at, so a failed open leaves no file rather
    // than the earlier one. The structured reader differs: it refuses to open while a file is
    // open.
    HRESULT Open(const char* fileName) override {
        Close();
        if (!fileName) return E_FAIL;
        file_ = clsLineFile::OpenForReading(fileName);
        return file_ ? S_OK : E_FAIL;
    }
    HRESULT Attach(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Close() override {
        file_.reset();
        return S_OK;
    }
    // E_FAIL stands for no file, the end of the file and a read error alike. The exception is
    // caught because a COM caller can only take an HRESULT. A line longer than size - 1 bytes
    // comes in pieces over several calls.
    HRESULT ReadLine(char* buffer, std::int32_t size) override {
        if (!file_) return E_FAIL;
        if (!buffer || size < 2) return E_INVALIDARG;
        try {
            return file_->ReadLine(buffer, size) ? S_OK : E_FAIL;
        } catch (const platform::sys::FileException&) {
            return E_FAIL;
        }
    }
    // S_OK means the end is reached and S_FALSE that data is left. Both count as success, so
    // callers must compare the code itself; SUCCEEDED does not tell them apart.
    HRESULT AtEOF() override {
        if (!file_) return E_FAIL;
        try {
            // Peek(0) fills the buffer if need be but consumes nothing, so a following ReadLine
            // still starts at the same byte.
            return file_->Peek(0) ? S_FALSE : S_OK;
        } catch (const platform::sys::FileException&) {
            // A read error is told as the end, so a loop that reads until AtEOF stops.
            return S_OK;
        }
    }

    // get() returns const char*, which selects the custom Open above; passing the BSTR on would
    // call this overload again.
    HRESULT Open(BSTR fileName) override { return Open(Ansi(fileName).get()); }
    HRESULT Attach(std::int32_t) override { return E_NOTIMPL; }
    HRESULT ReadLine(BSTR* line) override {
        if (!line) return E_POINTER;
        *line = nullptr;
        // Longer lines reach the caller in pieces of at most 1023 bytes, as the last byte is for
        // the terminator. The out value was nulled first, so a failed read leaves no stray pointer
        // to free.
        char buffer[1024];
        HRESULT hr = ReadLine(buffer, sizeof buffer);
        if (SUCCEEDED(hr)) *line = bstr_from_utf8(buffer);
        return hr;
    }
    // Turns the two success codes into a Boolean: with data left, S_FALSE becomes false and S_OK
    // is returned; at the end, S_OK becomes true. Without a file the flag is true as well, but
    // E_FAIL is returned.
    HRESULT AtEOF(VARIANT_BOOL* atEnd) override {
        if (!atEnd) return E_POINTER;
        HRESULT hr = AtEOF();
        *atEnd = variant_bool(hr != S_FALSE);
        return FAILED(hr) ? hr : S_OK;
    }

private:
    // Members are destroyed in reverse order, so file_ is released before lock_ goes.
    ModuleLock lock_;
    std::unique_ptr<clsLineFile> file_;
};

// p has to be the LineBuffer pointer itself: a cast from void* adjusts nothing, so a pointer to
// one of the interface faces could give a wrong address.
LineBuffer& lineBuffer(void* p) { return *static_cast<LineBuffer*>(p); }

// The functions capture nothing and so convert to plain pointers, which lets the table be
// constexpr. They take arguments by position, in the order of the shared parameter lists.
constexpr Member lineBufferMembers[] = {
    {"Open", DISPID_AUTO, INVOKE_FUNC, inName,
     [](void* s, const Call& c) { return lineBuffer(s).Open(c.arg(0).bstrVal); }},
    {"Attach", DISPID_AUTO, INVOKE_FUNC, inStream,
     [](void* s, const Call& c) { return lineBuffer(s).Attach(c.i4(0)); }},
    {"Close", DISPID_AUTO, INVOKE_FUNC, {}, [](void* s, const Call&) { return lineBuffer(s).Close(); }},
    {"ReadLine", DISPID_AUTO, INVOKE_FUNC, retText,
     [](void* s, const Call& c) {
         // The type is set before the call, and ReadLine nulls bstrVal before reading, so even a
         // failure leaves a well-formed empty text in the result.
         c.result->vt = VT_BSTR;
         return lineBuffer(s).ReadLine(&c.result->bstrVal);
     }},
    {"AtEOF", DISPID_AUTO, INVOKE_FUNC, retBool,
     [](void* s, const Call& c) {
         c.result->vt = VT_BOOL;
         return lineBuffer(s).AtEOF(&c.result->boolVal);
     }},
};

// Defined after lineBufferMembers because it needs the whole table. The static is built at the
// first call and shared by all objects of the class.
const MemberTable& LineBuffer::member_table() {
    static const MemberTable table(lineBufferMembers, &lineBufferInterface);
    return table;
}

// ---- TokenReader ----

class TokenReader final : public ObjectBase<TokenReader, ITokenReader, DispatchImpl<TokenReader, IDTokenReader>> {
public:
    explicit TokenReader(ModuleState& module) : lock_(module) {}

    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {
            own<TokenReader, ITokenReader>(IID_ITokenReader),
            own<TokenReader, IDTokenReader>(IID_IDTokenReader),
            own<TokenReader, IDTokenReader>(IID_IDispatch),
        };
        return map;
    }
    static const MemberTable& member_table();

    HRESULT Open(const char* fileName) override { return reader_.Open(fileName); }
    HRESULT Attach(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Close() override { return reader_.Close(); }
    HRESULT NextLine(std::int32_t* line, std::int32_t* offset) override { return reader_.NextLine(line, offset); }
    // Fills the caller's token and leaves token_ alone, so the KeywordIndex and Value properties
    // do not follow calls made through this face, although both faces move the same reader_.
    HRESULT NextToken(TRToken* token, std::int32_t flags, const char* tokens) override {
        return reader_.NextToken(token, flags, tokens);
    }

    HRESULT Open(BSTR fileName) override { return Open(Ansi(fileName).get()); }
    HRESULT Attach(std::int32_t) override { return E_NOTIMPL; }
    // more is false just for TR_S_NOMORELINES. Any other code, an error included, gives true, so
    // the caller looks at the HRESULT first. Line and offset are not asked for, as this face has
    // no place for them.
    HRESULT NextLine(VARIANT_BOOL* more) override {
        HRESULT hr = reader_.NextLine(nullptr, nullptr);
        if (more) *more = variant_bool(hr != TR_S_NOMORELINES);
        return hr;
    }
    // The token is kept in token_ because this face returns only its type; KeywordIndex and Value
    // read the rest until the next call replaces it. The type is written on failure too.
    HRESULT NextToken(std::int32_t flags, BSTR tokens, std::int32_t* type) override {
        HRESULT hr = reader_.NextToken(&token_, flags, Ansi(tokens).get());
        if (type) *type = token_.type;
        return hr;
    }
    HRESULT get_KeywordIndex(std::int32_t* index) override {
        if (!index) return E_POINTER;
        *index = token_.keywordIndex;
        return S_OK;
    }
    HRESULT get_Value(VARIANT* value) override {
        if (!value) return E_POINTER;
        if (token_.type != ttValue && token_.type != ttKeyword && token_.type != ttError) return E_FAIL;
        const std::int32_t type = token_.value.Type;
        // Narrower than ToVariantOut: empty, short and byte values are turned down here, though
        // that function would convert them.
        if (type != CV_TEXT && type != CV_TEXT2 && type != CV_LONG && type != CV_DOUBLE) return E_FAIL;
        return ToVariantOut(token_.value, value);
    }

private:
    ModuleLock lock_;
    clsTokenReader reader_;
    TRToken token_;
};

TokenReader& tokenReader(void* p) { return *static_cast<TokenReader*>(p); }

// Value sets no type before its call, since ToVariantOut chooses it from the token; the members
// with a fixed result type set vt themselves.
constexpr Member tokenReaderMembers[] = {
    {"Open", DISPID_AUTO, INVOKE_FUNC, inName,
     [](void* s, const Call& c) { return tokenReader(s).Open(c.arg(0).bstrVal); }},
    {"Attach", DISPID_AUTO, INVOKE_FUNC, inStream,
     [](void* s, const Call& c) { return tokenReader(s).Attach(c.i4(0)); }},
    {"Close", DISPID_AUTO, INVOKE_FUNC, {}, [](void* s, const Call&) { return tokenReader(s).Close(); }},
    {"NextLine", DISPID_AUTO, INVOKE_FUNC, retBool,
     [](void* s, const Call& c) {
         c.result->vt = VT_BOOL;
         return tokenReader(s).NextLine(&c.result->boolVal);
     }},
    {"NextToken", DISPID_AUTO, INVOKE_FUNC, nextToken,
     [](void* s, const Call& c) {
         c.result->vt = VT_I4;
         return tokenReader(s).NextToken(c.i4(0), c.arg(1).bstrVal, &c.result->lVal);
     }},
    {"KeywordIndex", DISPID_AUTO, INVOKE_PROPERTYGET, retLong,
     [](void* s, const Call& c) {
         c.result->vt = VT_I4;
         return tokenReader(s).get_KeywordIndex(&c.result->lVal);
     }},
    {"Value", DISPID_AUTO, INVOKE_PROPERTYGET, retVariant,
     [](void* s, const Call& c) { return tokenReader(s).get_Value(c.result); }},
};

// Pairs the call table with tokenReaderInterface, the same description the type library publishes.
const MemberTable& TokenReader::member_table() {
    static const MemberTable table(tokenReaderMembers, &tokenReaderInterface);
    return table;
}

// ---- StructuredFileReader ----

class StructuredFileReader final
    : public ObjectBase<StructuredFileReader, IStructuredFileReader,
                        DispatchImpl<StructuredFileReader, IDStructuredFileReader>> {
public:
    explicit StructuredFileReader(ModuleState& module) : lock_(module) {}

    // The custom and dual faces share reader_, so a MoveNext through one changes what the other
    // sees.
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {
            own<StructuredFileReader, IStructuredFileReader>(IID_IStructuredFileReader),
            own<StructuredFileReader, IDStructuredFileReader>(IID_IDStructuredFileReader),
            own<StructuredFileReader, IDStructuredFileReader>(IID_IDispatch),
        };
        return map;
    }
    static const MemberTable& member_table();

    HRESULT Open(const char* fileName) override { return reader_.Open(fileName); }
    HRESULT Attach(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Close() override { return reader_.Close(); }
    HRESULT MoveNext(std::int32_t* type) override { return reader_.MoveNext(type); }
    HRESULT SeekKey(const char* key) override { return reader_.SeekKey(key); }
    HRESULT ResetSection() override { return reader_.ResetSection(); }
    HRESULT EnterSection() override { return reader_.EnterSection(); }
    HRESULT LeaveSection() override { return reader_.LeaveSection(); }
    HRESULT Count(std::int32_t* count) override { return reader_.Count(count); }
    HRESULT GetElement(std::int32_t index, clsNamedValue* item) override { return reader_.GetElement(index, item); }

    HRESULT Open(BSTR fileName) override { return Open(Ansi(fileName).get()); }
    HRESULT Attach(std::int32_t) override { return E_NOTIMPL; }
    // A local is passed because some failures return before the type is written, for instance when
    // the first token of a line is bad; the caller then gets etNone and not a leftover value.
    HRESULT MoveNext(ElementType* type) override {
        std::int32_t value = etNone;
        HRESULT hr = reader_.MoveNext(&value);
        if (type) *type = static_cast<ElementType>(value);
        return hr;
    }
    // Reopens the file and searches from its start, so the position before the call is lost even
    // when the key is not found.
    HRESULT SeekKey(BSTR key) override { return SeekKey(Ansi(key).get()); }
    HRESULT get_Count(std::int32_t* count) override { return reader_.Count(count); }
    // index counts from 0. An item without a name gives an empty text and S_OK, while an index out
    // of range gives E_FAIL and a null BSTR.
    HRESULT get_key(std::int32_t index, BSTR* key) override {
        if (!key) return E_POINTER;
        *key = nullptr;
        const clsNamedValue* item = reader_.Item(index);
        if (!item) return E_FAIL;
        *key = bstr_from_utf8(item->Name ? item->Name : "");
        return S_OK;
    }
    // The item is itself a clsVariant with a name added, so it is passed as its own value. A
    // failure leaves the caller's VARIANT untouched.
    HRESULT get_Value(std::int32_t index, VARIANT* value) override {
        if (!value) return E_POINTER;
        const clsNamedValue* item = reader_.Item(index);
        if (!item) return E_FAIL;
        return ToVariantOut(*item, value);
    }
    HRESULT get_Bookmark(BSTR* bookmark) override {
        if (!bookmark) return E_POINTER;
        *bookmark = bstr_from_utf8(reader_.GetBookmark());
        return S_OK;
    }
    // The items stay those of the element read before the jump; MoveNext is needed to load new
    // ones.
    HRESULT put_Bookmark(BSTR bookmark) override { return reader_.PutBookmark(Ansi(bookmark).get()); }

private:
    ModuleLock lock_;
    clsStructuredFileReader reader_;
};

StructuredFileReader& fileReader(void* p) { return *static_cast<StructuredFileReader*>(p); }

constexpr Member readerMembers[] = {
    {"Open", DISPID_AUTO, INVOKE_FUNC, inName,
     [](void* s, const Call& c) { return fileReader(s).Open(c.arg(0).bstrVal); }},
    {"Attach", DISPID_AUTO, INVOKE_FUNC, inLpStream,
     [](void* s, const Call& c) { return fileReader(s).Attach(c.i4(0)); }},
    {"Close", DISPID_AUTO, INVOKE_FUNC, {}, [](void* s, const Call&) { return fileReader(s).Close(); }},
    {"MoveNext", DISPID_AUTO, INVOKE_FUNC, retLong,
     [](void* s, const Call& c) {
         c.result->vt = VT_I4;
         // ElementType is an enum over std::int32_t, so it has the size of lVal, and its values,
         // from -2 to 3, can be written straight into the VT_I4 field.
         return fileReader(s).MoveNext(reinterpret_cast<ElementType*>(&c.result->lVal));
     }},
    {"SeekKey", DISPID_AUTO, INVOKE_FUNC, inKey,
     [](void* s, const Call& c) { return fileReader(s).SeekKey(c.arg(0).bstrVal); }},
    {"ResetSection", DISPID_AUTO, INVOKE_FUNC, {}, [](void* s, const Call&) { return fileReader(s).ResetSection(); }},
    {"EnterSection", DISPID_AUTO, INVOKE_FUNC, {}, [](void* s, const Call&) { return fileReader(s).EnterSection(); }},
    {"LeaveSection", DISPID_AUTO, INVOKE_FUNC, {}, [](void* s, const Call&) { return fileReader(s).LeaveSection(); }},
    {"Count", DISPID_AUTO, INVOKE_PROPERTYGET, retLong,
     [](void* s, const Call& c) {
         c.result->vt = VT_I4;
         return fileReader(s).get_Count(&c.result->lVal);
     }},
    {"key", DISPID_AUTO, INVOKE_PROPERTYGET, indexText,
     [](void* s, const Call& c) {
         c.result->vt = VT_BSTR;
         return fileReader(s).get_key(c.i4(0), &c.result->bstrVal);
     }},
    {"Value", DISPID_AUTO, INVOKE_PROPERTYGET, indexVariant,
     [](void* s, const Call& c) { return fileReader(s).get_Value(c.i4(0), c.result); }},
    {"Bookmark", DISPID_AUTO, INVOKE_PROPERTYGET, retText,
     [](void* s, const Call& c) {
         c.result->vt = VT_BSTR;
         return fileReader(s).get_Bookmark(&c.result->bstrVal);
     }},
    {"Bookmark", DISPID_AUTO, INVOKE_PROPERTYPUT, inText,
     [](void* s, const Call& c) { return fileReader(s).put_Bookmark(c.arg(0).bstrVal); }},
};

const MemberTable& StructuredFileReader::member_table() {
    static const MemberTable table(readerMembers, &readerInterface);
    return table;
}

// ---- creation and registration ----

template <class T>
HRESULT makeObject(ModuleState& module, IUnknown*, IUnknown** object) {
    *object = (new T(module))->identity();
    (*object)->AddRef();
    // The reference added above is the caller's to release. The outer object in the second
    // parameter is ignored, so no aggregation takes place.
    return S_OK;
}

// Registration replaces the class and ProgID keys; unregistration leaves the product's
// SOFTWARE, Orbel, Modules and Categories keys in place.
#define STRUCTREAD_LIBID "{192FAD13-8C73-A949-32D2-A26E66BAC24F}"
// The arguments must be string literals, as they are joined with the text at compile time. For
// "LineBuffer" the script holds the ProgID LineBuffer.1, the plain LineBuffer whose CurVer names
// it, the CLSID entry leading back to both, and a value named LineBuffer under MODULE_KEY and
// under Library. With the Apartment model COM calls an object on the thread that created it; the
// classes above take no locks around their state and depend on that.
#define STRUCTREAD_SCRIPT(NAME, CLSID, MODULE_KEY)                                   \
    "HKCR\n"                                                                         \
    "{\n"                                                                            \
    "    ForceRemove " NAME ".1 = s '" NAME " Class'\n"                              \
    "    {\n"                                                                        \
    "        CLSID = s '" CLSID "'\n"                                                \
    "    }\n"                                                                        \
    "    ForceRemove " NAME " = s '" NAME " Class'\n"                                \
    "    {\n"                                                                        \
    "        CLSID = s '" CLSID "'\n"                                                \
    "        CurVer = s '" NAME ".1'\n"                                              \
    "    }\n"                                                                        \
    "    NoRemove CLSID\n"                                                           \
    "    {\n"                                                                        \
    "        ForceRemove " CLSID " = s '" NAME " Class'\n"                           \
    "        {\n"                                                                    \
    "            ProgID = s '" NAME ".1'\n"                                          \
    "            VersionIndependentProgID = s '" NAME "'\n"                          \
    "            InprocServer32 = s '%MODULE%'\n"                                    \
    "            {\n"                                                                \
    "                val ThreadingModel = s 'Apartment'\n"                           \
    "            }\n"                                                                \
    "            TypeLib = s '" STRUCTREAD_LIBID "'\n"                               \
    "        }\n"                                                                    \
    "    }\n"                                                                        \
    "}\n"                                                                            \
    "HKLM\n"                                                                         \
    "{\n"                                                                            \
    "    NoRemove SOFTWARE\n"                                                        \
    "    {\n"                                                                        \
    "        NoRemove Orbel\n"                                                       \
    "        {\n"                                                                    \
    "            NoRemove Modules\n"                                                 \
    "            {\n"                                                                \
    "                " MODULE_KEY "\n"                                               \
    "                {\n"                                                            \
    "                    val " NAME " = s '" CLSID "'\n"                             \
    "                }\n"                                                            \
    "            }\n"                                                                \
    "            NoRemove Categories\n"                                              \
    "            {\n"                                                                \
    "                Library\n"                                                      \
    "                {\n"                                                            \
    "                    val " NAME " = s '" CLSID "'\n"                             \
    "                }\n"                                                            \
    "            }\n"                                                                \
    "        }\n"                                                                    \
    "    }\n"                                                                        \
    "}\n"

// The class id is spelled out as text here and given as CLSID_LineBuffer in classes below. The two
// have to agree, or the registry would lead to an id that no entry creates.
constexpr const char* kLineBufferScript =
    STRUCTREAD_SCRIPT("LineBuffer", "{4727B9FE-7B7B-DB16-3749-6AF9CB2185F4}", "RDRLIB");
constexpr const char* kTokenReaderScript =
    STRUCTREAD_SCRIPT("TokenReader", "{FBCC3B98-0362-D88E-6A8F-FFEBFF35F913}", "RDRLIB");
constexpr const char* kReaderScript =
    STRUCTREAD_SCRIPT("StructuredFileReader", "{EC91D948-CD44-CC3B-6A8F-FFEBFF35F913}", "STRUCTREAD");

// Ties each class id to the function that creates its object and the script that registers it. A
// new class needs an entry here, and one in coclasses to appear in the type library.
const ModuleClass classes[] = {
    {CLSID_LineBuffer, &makeObject<LineBuffer>, false, kLineBufferScript},
    {CLSID_TokenReader, &makeObject<TokenReader>, false, kTokenReaderScript},
    {CLSID_StructuredFileReader, &makeObject<StructuredFileReader>, false, kReaderScript},
};

}  // namespace
}  // namespace structread

// Stands outside the namespace, so the names are qualified; members of the unnamed namespace are
// found through structread.
ORB_COM_MODULE(structread::classes, &structread::library)
