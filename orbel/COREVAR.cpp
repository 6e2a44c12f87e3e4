/*
 * Holds typed values and named records, converts them to and from text and automation VARIANTs,
 * and keeps arrays of them that free what their records own. Ownership is a flag beside each
 * pointer: copies made by the constructors share text and name, moves hand the flag over, and
 * destructors free only what is flagged. The array stores records as raw bytes through its
 * block-array base, so its own methods construct, deep-copy and destroy them, nearly all stores
 * passing through InsertAt. ToString and FormatNamedValues each write into one static buffer, so a
 * result must be used before the next call, and neither suits several threads at once.
 */
#include "orbel/COREVAR.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/com/bstr.h"

namespace {

// The copy comes from malloc and has to go back through FreeText. Null comes back for a null text
// and also when memory runs out.
char* CopyText(const char* text) { return text ? ::strdup(text) : nullptr; }

void FreeText(const char* text) { std::free(const_cast<char*>(text)); }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names compare without regard to case; only ASCII letters fold, so UTF-8 bytes stay as they are.
bool EqualsNoCase(const char* a, const char* b) {
    // Two null names are equal; a null and a real name are not, even when the real one is empty.
    if (!a || !b) return a == b;
    for (; *a && *b; ++a, ++b)
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
    // The loop stops at the shorter text's end, so "ab" against "abc" compares the terminator with
    // 'c' and gives false.
    return *a == *b;
}

}  // namespace

// The one record lookups hand out when they find nothing; constant-initialised, so it is
// there before any other static code runs.
constinit const clsNamedValue NullNamedValue("ERROR", CV_NONE);

// ---- clsVariant ----

void clsVariant::ReleaseOwnedText() {
    // Both conditions count: a CV_TEXT2 is left alone even if the flag is set.
    if (Type == CV_TEXT && OwnsText == 1) {
        FreeText(Value.Text);
        Value.Text = nullptr;
        OwnsText = 0;
    }
}

clsVariant& clsVariant::operator=(const clsVariant& other) {
    if (this == &other) return *this;
    // Freed last: the other may share the text this variant owns.
    const char* owned = Type == CV_TEXT && OwnsText == 1 ? Value.Text : nullptr;
    // The flag tested is this variant's own, not the other's: a variant that owned its text goes
    // on owning, so it copies. One that only shared goes on sharing, and the other's text must
    // then outlive it.
    if (other.Type == CV_TEXT && OwnsText == 1) {
        char* copy = CopyText(other.Value.Text);
        Type = CV_TEXT;
        Value = ValueArea();
        Value.Text = copy;
        OwnsText = 1;
    } else {
        Type = other.Type;
        Value = other.Value;
        OwnsText = 0;
    }
    FreeText(owned);
    return *this;
}

clsVariant& clsVariant::operator=(clsVariant&& other) noexcept {
    if (this == &other) return *this;
    // With no owned text to take over, the cast picks the copying assignment; without it this line
    // would call itself without end.
    if (other.Type != CV_TEXT || other.OwnsText != 1) return *this = static_cast<const clsVariant&>(other);
    const char* owned = Type == CV_TEXT && OwnsText == 1 ? Value.Text : nullptr;
    Type = other.Type;
    Value = other.Value;
    OwnsText = 1;
    other.OwnsText = 0;
    // After Assign two variants can own the same pointer. It is then kept here and the other has
    // given it up, so it is freed once.
    if (owned != Value.Text) FreeText(owned);
    return *this;
}

// Nothing is converted from text or double: a double of 3.7 gives 0, not 3.
std::int32_t clsVariant::AsLong() const {
    switch (Type) {
    case CV_LONG: return Value.Long;
    case CV_SHORT: return Value.Short;
    case CV_BYTE: return Value.Byte;
    default: return 0;
    }
}

// Larger numbers wrap: a long of 300 gives 44, and -1 gives 255.
std::uint8_t clsVariant::AsByte() const {
    if (Type == CV_BYTE) return Value.Byte;
    return static_cast<std::uint8_t>(AsLong());
}

void clsVariant::SetString(const char* text) {
    char* copy = CopyText(text);  // before freeing: the text may be the one owned now
    ReleaseOwnedText();
    Type = CV_TEXT;
    Value = ValueArea();
    Value.Text = copy;
    OwnsText = 1;
}

// OwnsText stays as it was. A shared CV_TEXT or a CV_TEXT2 therefore holds a copy that the
// destructor will not free, and FreeString must be called for it. When memory runs out the old
// text stays in place.
void clsVariant::DuplicateString() {
    if (!IsText() || !Value.Text) return;
    char* copy = CopyText(Value.Text);
    if (!copy) return;
    // An owned text is replaced, not leaked; the copy stays owned.
    if (Type == CV_TEXT && OwnsText == 1) FreeText(Value.Text);
    Value.Text = copy;
}

// Frees without looking at OwnsText, so the text must come from malloc, as after SetString or
// DuplicateString; a literal must not get here. Clearing the pointer makes the destructor's later
// free harmless.
void clsVariant::FreeString() {
    if (!IsText()) return;
    FreeText(Value.Text);
    Value.Text = nullptr;
}

const char* clsVariant::ToString() const {
    static char buffer[CV_STRING_BUFFER];
    // One byte is held back because to_chars writes no terminator; it is added after the switch.
    char* const end = buffer + sizeof buffer - 1;
    std::to_chars_result r{buffer, std::errc()};
    switch (Type) {
    case CV_TEXT:
    case CV_TEXT2:
        return Value.Text ? Value.Text : "";
    case CV_LONG: r = std::to_chars(buffer, end, Value.Long); break;
    case CV_SHORT: r = std::to_chars(buffer, end, Value.Short); break;
    case CV_BYTE: r = std::to_chars(buffer, end, static_cast<unsigned>(Value.Byte)); break;
    // printf's %.20g, whatever the locale.
    case CV_DOUBLE: r = std::to_chars(buffer, end, Value.Double, std::chars_format::general, 20); break;
    default: return "<unknown>";
    }
    *(r.ec == std::errc() ? r.ptr : buffer) = '\0';
    return buffer;
}

bool clsVariant::ToLong() {
    if (Type == CV_SHORT) {
        // Long and Short share storage, so the number is read out before the area is cleared.
        // Bytes are not converted here, although AsLong widens them.
        const std::int32_t v = Value.Short;
        Value = ValueArea();
        Value.Long = v;
        Type = CV_LONG;
    }
    return Type == CV_LONG;
}

bool clsVariant::ToDouble() {
    if (Type == CV_LONG || Type == CV_SHORT) {
        // Every 32-bit integer fits a double exactly, so nothing is lost.
        const double v = Type == CV_LONG ? Value.Long : Value.Short;
        Value = ValueArea();
        Value.Double = v;
        Type = CV_DOUBLE;
    }
    return Type == CV_DOUBLE;
}

bool clsVariant::ToVARIANT(VARIANT* out) const {
    if (!out) return false;
    // Done before the type is looked at, so a type without an automation form leaves a valid
    // VT_EMPTY behind the false result.
    VariantInit(out);
    switch (Type) {
    case CV_TEXT:
    case CV_TEXT2:
        out->bstrVal = platform::com::bstr_from_utf8(Value.Text ? Value.Text : "");
        out->vt = VT_BSTR;
        return true;
    case CV_LONG: out->vt = VT_I4; out->lVal = Value.Long; return true;
    case CV_SHORT: out->vt = VT_I2; out->iVal = Value.Short; return true;
    case CV_DOUBLE: out->vt = VT_R8; out->dblVal = Value.Double; return true;
    case CV_EMPTY: return true;
    default: return false;
    }
}

bool clsVariant::operator==(const clsVariant& other) const {
    // No conversion takes place: a long 5 differs from a short 5, and a CV_TEXT from a CV_TEXT2
    // with the same characters.
    if (Type != other.Type) return false;
    switch (Type) {
    case CV_NONE:
    case CV_EMPTY:
        return true;
    case CV_TEXT:
    case CV_TEXT2:
        // By content: two copies of one text are the same value. A null text reads as empty.
        return std::strcmp(Value.Text ? Value.Text : "", other.Value.Text ? other.Value.Text : "") == 0;
    case CV_LONG: return Value.Long == other.Value.Long;
    case CV_SHORT: return Value.Short == other.Value.Short;
    case CV_DOUBLE: return Value.Double == other.Value.Double;
    case CV_BYTE: return Value.Byte == other.Value.Byte;
    case CV_POINT: return Value.Point == other.Value.Point;
    case CV_WORD:
    case CV_ANY:
        return Value.Word == other.Value.Word;
    default:
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("COREVAR", 388, CORE_ERROR, "clsVaraint - unknown type for comparison");
        return false;
    }
}

// The pointer is stored as it is, so the text must outlive the variant and the shallow copies made
// of it.
clsVariant MakeTextVariant(const char* text) {
    clsVariant v(CV_TEXT);
    v.Value.Text = text;
    return v;
}

clsVariant MakeOwnedTextVariant(const char* text) {
    clsVariant v(CV_TEXT);
    v.SetString(text);
    return v;
}

clsVariant MakeLongVariant(std::int32_t value) {
    clsVariant v(CV_LONG);
    v.Value.Long = value;
    return v;
}

clsVariant MakeShortVariant(std::int16_t value) {
    clsVariant v(CV_SHORT);
    v.Value.Short = value;
    return v;
}

clsVariant MakeDoubleVariant(double value) {
    clsVariant v(CV_DOUBLE);
    v.Value.Double = value;
    return v;
}

clsVariant MakeBoolVariant(bool value) {
    clsVariant v(CV_BYTE);
    v.Value.Byte = value ? 1 : 0;
    return v;
}

clsVariant VariantToClsVariant(const VARIANT& value) {
    switch (value.vt) {
    case VT_EMPTY: return clsVariant(CV_EMPTY);
    case VT_I2: return MakeShortVariant(value.iVal);
    case VT_I4: return MakeLongVariant(value.lVal);
    case VT_R8: return MakeDoubleVariant(value.dblVal);
    // Automation's true is -1; the test against 0 turns it into 1.
    case VT_BOOL: return MakeBoolVariant(value.boolVal != 0);
    // The converted string is a temporary that dies with this statement, so the variant has to
    // keep its own copy.
    case VT_BSTR: return MakeOwnedTextVariant(platform::com::bstr_to_utf8(value.bstrVal).c_str());
    default: return clsVariant(CV_NONE);
    }
}

// ---- clsNamedValue ----

void clsNamedValue::ReleaseOwnedName() {
    if (OwnsName) FreeText(Name);
    Name = nullptr;
    OwnsName = 0;
}

clsNamedValue& clsNamedValue::operator=(const clsNamedValue& other) {
    if (this == &other) return *this;
    clsVariant::operator=(other);
    CopyName(other);
    return *this;
}

clsNamedValue& clsNamedValue::operator=(clsNamedValue&& other) noexcept {
    if (this == &other) return *this;
    // Only the value moves here; the other's name and its flag are untouched and are dealt with
    // below.
    clsVariant::operator=(static_cast<clsVariant&&>(other));
    if (!other.OwnsName) {
        CopyName(other);
        return *this;
    }
    const char* owned = OwnsName ? Name : nullptr;
    Name = other.Name;
    OwnsName = other.OwnsName;
    other.OwnsName = 0;
    if (owned != Name) FreeText(owned);
    return *this;
}

void clsNamedValue::CopyName(const clsNamedValue& other) {
    if (this == &other) return;
    const char* owned = OwnsName ? Name : nullptr;
    OwnsName = other.OwnsName;
    // Ownership follows the other record: an owned name is copied, so each record frees its own,
    // while a shared one is passed on as a pointer.
    Name = OwnsName ? CopyText(other.Name) : other.Name;
    FreeText(owned);
}

void clsNamedValue::SetName(const char* text, std::int32_t mode) {
    // The new name may be the one owned now: copy it before that goes.
    const char* owned = OwnsName ? Name : nullptr;
    if (mode != NAMEDVALUE_NAME && text && text == owned) return;  // kept, and still ours
    if (mode == NAMEDVALUE_NAME) {
        Name = CopyText(text);
        // A null text, or a copy that failed, leaves the record without a name and owning nothing.
        OwnsName = Name ? 1 : 0;
    } else {
        Name = text;
        OwnsName = 0;
    }
    FreeText(owned);
}

void clsNamedValue::Duplicate(std::int32_t flags) {
    if ((flags & NAMEDVALUE_NAME) && Name) {
        // The old name goes only once the copy exists. OwnsName is not changed, so the copy of a
        // shared name is freed by Free, not by the destructor.
        if (char* copy = CopyText(Name)) {
            if (OwnsName) FreeText(Name);
            Name = copy;
        }
    }
    if (flags & NAMEDVALUE_TEXT) DuplicateString();
}

void clsNamedValue::Free(std::int32_t flags) {
    if (flags & NAMEDVALUE_NAME) {
        // OwnsName is not consulted: the name must be a malloc copy, as Duplicate makes.
        FreeText(Name);
        Name = nullptr;
    }
    if (flags & NAMEDVALUE_TEXT) FreeString();
}

bool clsNamedValue::operator==(const clsNamedValue& other) const {
    return EqualsNoCase(Name, other.Name) && clsVariant::operator==(other);
}

// ---- Plain arrays ----

std::int32_t CountNamedValues(const clsNamedValue* array) {
    std::int32_t n = 0;
    // Only a null name ends the array; a record named "" is counted.
    if (array)
        while (array[n].Name) ++n;
    return n;
}

// CV_ANY is no wildcard here, unlike in clsNamedValueArray::Find: it matches only records of that
// very type.
const clsNamedValue* FindNamedValue(const clsNamedValue* array, const char* name, std::int32_t type) {
    if (!array || !name) return nullptr;
    for (; array->Name; ++array)
        if (EqualsNoCase(array->Name, name)) return array->Type == type ? array : nullptr;
    return nullptr;
}

const char* FormatNamedValues(const clsNamedValue* array, int separator, std::int32_t maxCount) {
    static std::string text;
    text.clear();
    const char sep = separator == -1 ? DefaultSeparator : static_cast<char>(separator);
    if (array) {
        // The limit is tested before the record is read, so an array of exactly maxCount records
        // needs no ending record. With ';' as separator, a long 1 named "a" and a text "x" named
        // "b" give "a=1;b=x".
        for (std::int32_t i = 0; i < maxCount && array[i].Name; ++i) {
            if (!text.empty()) text += sep;
            if (*array[i].Name) {
                text += array[i].Name;
                text += '=';
            }
            // Appended at once, because the next ToString may overwrite the shared buffer.
            text += array[i].ToString();
        }
    }
    return text.c_str();
}

// ---- clsNamedValueArray ----

clsNamedValueArray::clsNamedValueArray() : clsBlockArray(static_cast<std::int16_t>(sizeof(clsNamedValue))) {}

clsNamedValueArray::~clsNamedValueArray() {
    // The records were built in raw storage, so their destructors must be called by hand while
    // that storage still exists.
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i) Record(i)->~clsNamedValue();
}

bool clsNamedValueArray::SetValue(const clsNamedValue& record) { return InsertAt(GetCount(), &record); }

bool clsNamedValueArray::InsertAt(std::int32_t index, const void* element) {
    if (!element) return false;
    const auto& record = *static_cast<const clsNamedValue*>(element);
    // A copy with copies of what the record owns; the array takes its bytes over, or, when
    // the insert fails, the copy frees them as it goes.
    clsNamedValue copy(record);
    // The copy constructor above only shares. What the record does not own stays shared, so such a
    // name or text must outlive the array's record.
    if (record.OwnsName && record.Name) {
        copy.Name = CopyText(record.Name);
        copy.OwnsName = 1;
    }
    if (record.Type == CV_TEXT && record.OwnsText == 1 && record.Value.Text) {
        copy.Value.Text = CopyText(record.Value.Text);
        copy.OwnsText = 1;
    }
    if (!clsBlockArray::InsertAt(index, &copy)) return false;
    // The stored bytes now hold these pointers; with the flags still set, the local copy's
    // destructor would free them under the array.
    copy.OwnsName = 0;
    copy.OwnsText = 0;
    return true;
}

bool clsNamedValueArray::Add(const void* element) { return InsertAt(GetCount(), element); }

bool clsNamedValueArray::SetAt(std::int32_t index, const void* element) {
    if (!element || index < 0 || index >= GetCount()) return false;
    if (element == ElementPtr(index)) return true;
    // The copy goes in front of the old record, which then goes with what it owned.
    if (!InsertAt(index, element)) return false;
    Record(index + 1)->~clsNamedValue();
    return clsBlockArray::RemoveAt(index + 1);
}

bool clsNamedValueArray::SetAtGrow(std::int32_t index, const void* element) {
    const std::int32_t n = GetCount();
    if (!element || index < 0) return false;
    if (index < n) return SetAt(index, element);
    // The copy is taken before the array grows (the record may be one of ours).
    if (!InsertAt(n, element)) return false;
    const clsNamedValue empty;
    // Each empty record goes in at n and pushes the new one up. With n 2 and index 5, the record
    // lands at 2, and three inserts move it to 5, for a count of 6.
    for (std::int32_t k = n; k < index; ++k) {
        if (!InsertAt(n, &empty)) {
            // Takes back the new record and the empties inserted so far, so a failure leaves the
            // array at its old length.
            SetSize(n);
            return false;
        }
    }
    return true;
}

clsNamedValue& clsNamedValueArray::ElementAt(std::int32_t index) {
    if (index < 0 || index >= GetCount()) throw new clsBadIndexException;
    return *Record(index);
}

std::int32_t clsNamedValueArray::IndexOf(const char* name) const {
    if (!name) return -1;
    // A record without a name is passed over and does not end the search, unlike in the plain
    // arrays.
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i)
        if (const clsNamedValue* r = Record(i); r->Name && EqualsNoCase(r->Name, name)) return i;
    return -1;
}

const clsNamedValue* clsNamedValueArray::Find(const char* name, std::int32_t type) const {
    const std::int32_t i = IndexOf(name);
    // The result is never null, so callers can read it without a test: its type is CV_NONE, AsLong
    // gives 0 and GetText null.
    if (i < 0) return &NullNamedValue;
    const clsNamedValue* r = Record(i);
    return r->Type == type || type == CV_ANY ? r : &NullNamedValue;
}

// The caller must fetch the record's owned pointers first, since they can no longer be reached
// through the array afterwards.
bool clsNamedValueArray::Remove(const char* name) {
    const std::int32_t i = IndexOf(name);
    return i >= 0 && RemoveAt(i);
}

bool clsNamedValueArray::SetSize(std::int32_t n, bool /*zeroFill*/) {
    const std::int32_t count = GetCount();
    if (n < 0) return false;
    if (n < count) {
        // Dropped records are destroyed while they still count as elements, before the base
        // shortens the array.
        for (std::int32_t i = n; i < count; ++i) Record(i)->~clsNamedValue();
        return clsBlockArray::SetSize(n);
    }
    if (!clsBlockArray::SetSize(n, true)) return false;
    // New slots get a constructed empty record whatever the caller passed for zeroFill. When n
    // equals the count the loop does nothing.
    for (std::int32_t i = count; i < n; ++i) new (ElementPtr(i)) clsNamedValue();
    return true;
}

void clsNamedValueArray::DuplicateAll(std::int32_t flags) {
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i) Record(i)->Duplicate(flags);
}

// The records stay and the count does not change; those whose names were freed can no longer be
// found by name.
void clsNamedValueArray::FreeAll(std::int32_t flags) {
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i) Record(i)->Free(flags);
}
