// The engine's own small value (clsVariant), named values and their arrays, the constant
// named value that lookups give when they find nothing, and the exceptions the containers
// throw.
#pragma once

#include <cstdint>
#include <cstring>

#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_BLOCK.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/export.h"
#include "platform/com/variant.h"

// ---- Exceptions ----

// Base of the engine's exceptions. They are thrown by pointer to a new object; the catcher
// calls Delete.
class ORBEL_CORE_API CException {
public:
    CException() = default;
    virtual ~CException() = default;
    CException(const CException&) = delete;
    CException& operator=(const CException&) = delete;
    void Delete() { delete this; }
};

// An index outside an array.
class ORBEL_CORE_API clsBadIndexException : public CException {
public:
    clsBadIndexException() = default;
    ~clsBadIndexException() override = default;
};

// ---- Variant ----

// The separator of entries in texts of named values (and of key=value texts).
inline constexpr char DefaultSeparator = '\x01';

// Type codes.
inline constexpr std::int32_t CV_NONE = -1;
inline constexpr std::int32_t CV_EMPTY = 0;
inline constexpr std::int32_t CV_TEXT = 1;
inline constexpr std::int32_t CV_LONG = 2;
inline constexpr std::int32_t CV_SHORT = 3;
inline constexpr std::int32_t CV_DOUBLE = 4;
inline constexpr std::int32_t CV_BYTE = 5;
inline constexpr std::int32_t CV_POINT = 7;
inline constexpr std::int32_t CV_RECTANGLE = 9;
inline constexpr std::int32_t CV_WORD = 11;
inline constexpr std::int32_t CV_ANY = 12;  // a 32-bit word; any type in lookups
inline constexpr std::int32_t CV_TEXT2 = 13;  // a text the variant never frees

// Size of the buffer ToString writes into (terminator included).
inline constexpr std::size_t CV_STRING_BUFFER = 64;

// A type code and a value. Copies are shallow: a copied text variant shares the text. A
// variant frees its text only when it is a CV_TEXT that owns it (OwnsText set); texts it owns
// or duplicates come from malloc.
class ORBEL_CORE_API clsVariant {
public:
    union ValueArea {
        constexpr ValueArea() : Raw{} {}
        unsigned char Raw[sizeof(Rectangle)];
        const char* Text;  // CV_TEXT and CV_TEXT2
        std::int32_t Long;
        std::int16_t Short;
        double Double;
        std::uint8_t Byte;
        std::uint32_t Word;  // CV_WORD and CV_ANY
        clsDPoint Point;
        Rectangle Rect;
    };

    std::int32_t Type;
    ValueArea Value;
    // Apart from the value, so that it never reads a piece of a number.
    std::int32_t OwnsText;

    constexpr explicit clsVariant(std::int32_t type = CV_EMPTY) : Type(type), Value(), OwnsText(0) {}
    ~clsVariant() { ReleaseOwnedText(); }
    // A shallow copy: a text is shared, never owned by the copy.
    clsVariant(const clsVariant& other) : Type(other.Type), Value(other.Value), OwnsText(0) {}
    // Takes over what the other owns.
    clsVariant(clsVariant&& other) noexcept : Type(other.Type), Value(other.Value), OwnsText(other.OwnsText) {
        other.OwnsText = 0;
    }
    // Takes the other's type and value. When this variant owned its text, a text of the other
    // is copied; otherwise it is shared.
    clsVariant& operator=(const clsVariant& other);
    // As above, but an owned text of the other is taken over instead of shared.
    clsVariant& operator=(clsVariant&& other) noexcept;

    std::int32_t GetType() const { return Type; }
    // Long or short; a byte widened; 0 for other types.
    std::int32_t AsLong() const;
    // The byte; the low byte of a long or short; 0 for other types.
    std::uint8_t AsByte() const;
    // The text of CV_TEXT and CV_TEXT2 (null for other types).
    const char* GetText() const { return IsText() ? Value.Text : nullptr; }
    bool IsText() const { return Type == CV_TEXT || Type == CV_TEXT2; }

    // Copies every field, ownership included: one of the two must then give it up.
    void Assign(const clsVariant& other) { std::memcpy(static_cast<void*>(this), &other, sizeof *this); }
    // CV_TEXT with a private copy of the text (null for a null text).
    void SetString(const char* text);
    // CV_TEXT and CV_TEXT2: a private copy in place of a non-null text, for FreeString to free.
    void DuplicateString();
    // CV_TEXT and CV_TEXT2: frees the text and clears the pointer.
    void FreeString();

    // The value as text in a buffer shared by all variants (overwritten by the next call);
    // texts come back as they are.
    const char* ToString() const;
    // Short to long; true for long or short.
    bool ToLong();
    // Long or short to double; true for these and for double.
    bool ToDouble();
    // An automation VARIANT of the value (the caller clears it); false, and VT_EMPTY, for
    // types that have none.
    bool ToVARIANT(VARIANT* out) const;

    // Types must match; texts compare by content. Unknown types are reported and unequal.
    bool operator==(const clsVariant& other) const;
    bool operator!=(const clsVariant& other) const { return !(*this == other); }

private:
    void ReleaseOwnedText();
};

ORBEL_CORE_API clsVariant MakeTextVariant(const char* text);  // shares the text
ORBEL_CORE_API clsVariant MakeOwnedTextVariant(const char* text);  // keeps a copy of it
ORBEL_CORE_API clsVariant MakeLongVariant(std::int32_t value);
ORBEL_CORE_API clsVariant MakeShortVariant(std::int16_t value);
ORBEL_CORE_API clsVariant MakeDoubleVariant(double value);
ORBEL_CORE_API clsVariant MakeBoolVariant(bool value);  // CV_BYTE: 1 or 0

// An automation VARIANT as a variant: VT_EMPTY, VT_I2, VT_I4, VT_R8, VT_BOOL (1 or 0) and
// VT_BSTR (an owned copy of the text); anything else gives CV_NONE.
ORBEL_CORE_API clsVariant VariantToClsVariant(const VARIANT& value);

// ---- Named values ----

// Duplicate/Free flags.
inline constexpr std::int32_t NAMEDVALUE_NAME = 1;
inline constexpr std::int32_t NAMEDVALUE_TEXT = 2;

// A variant with a name. Arrays of them ended by a record without a name carry option
// lists as plain memory.
class ORBEL_CORE_API clsNamedValue : public clsVariant {
public:
    const char* Name;
    std::int32_t OwnsName;  // non-zero when the record owns its name

    constexpr clsNamedValue() : clsVariant(CV_EMPTY), Name(nullptr), OwnsName(0) {}
    clsNamedValue(const char* name, const clsVariant& value)
        : clsVariant(value), Name(name), OwnsName(0) {}
    constexpr clsNamedValue(const char* name, std::int32_t type) : clsVariant(type), Name(name), OwnsName(0) {}
    ~clsNamedValue() { ReleaseOwnedName(); }
    // Shallow: name and text are shared, never owned by the copy.
    clsNamedValue(const clsNamedValue& other) : clsVariant(other), Name(other.Name), OwnsName(0) {}
    clsNamedValue(clsNamedValue&& other) noexcept
        : clsVariant(static_cast<clsVariant&&>(other)), Name(other.Name), OwnsName(other.OwnsName) {
        other.OwnsName = 0;
    }
    // The value as clsVariant's assignment does it, the name as CopyName.
    clsNamedValue& operator=(const clsNamedValue& other);
    // As above, but what the other owns is taken over.
    clsNamedValue& operator=(clsNamedValue&& other) noexcept;

    const char* GetName() const { return Name; }
    // NAMEDVALUE_NAME: an owned copy of the text; any other mode keeps the pointer as it is.
    // A name the record owned before is freed.
    void SetName(const char* text, std::int32_t mode);
    // Takes the other's name: copied when the other owns its own, else shared.
    void CopyName(const clsNamedValue& other);
    // NAMEDVALUE_NAME: a private copy of the name; NAMEDVALUE_TEXT: DuplicateString of the value.
    void Duplicate(std::int32_t flags);
    // Undoes Duplicate: NAMEDVALUE_NAME frees the name and clears it; NAMEDVALUE_TEXT FreeString.
    void Free(std::int32_t flags);

    // Names match ignoring case, values as variants do.
    bool operator==(const clsNamedValue& other) const;
    bool operator!=(const clsNamedValue& other) const { return !(*this == other); }

private:
    void ReleaseOwnedName();
};

// A named value that owns a copy of its name from the start, copies included. The record is
// a clsNamedValue and nothing more, so it goes into a clsNamedValueArray as one.
class ORBEL_CORE_API clsNamedVariant : public clsNamedValue {
public:
    clsNamedVariant() = default;
    // The value is copied as clsVariant copies (a text is shared), the name privately.
    clsNamedVariant(const char* name, const clsVariant& value) : clsNamedValue(nullptr, value) {
        SetName(name, NAMEDVALUE_NAME);
    }
    // From a temporary, an owned text is taken over rather than shared with a value that dies.
    clsNamedVariant(const char* name, clsVariant&& value) {
        clsVariant::operator=(static_cast<clsVariant&&>(value));
        SetName(name, NAMEDVALUE_NAME);
    }
    clsNamedVariant(const clsNamedVariant& other) : clsNamedValue(other) { SetName(other.Name, NAMEDVALUE_NAME); }
    clsNamedVariant(clsNamedVariant&& other) noexcept = default;
    clsNamedVariant& operator=(const clsNamedVariant& other) {
        if (this != &other) {
            clsVariant::operator=(other);
            SetName(other.Name, NAMEDVALUE_NAME);
        }
        return *this;
    }
    clsNamedVariant& operator=(clsNamedVariant&& other) noexcept = default;
    ~clsNamedVariant() = default;
};

// CV_NONE named "ERROR": what lookups give when they find nothing.
extern ORBEL_CORE_API const clsNamedValue NullNamedValue;

// Plain arrays ended by a record with no name.
ORBEL_CORE_API std::int32_t CountNamedValues(const clsNamedValue* array);
// The first record of that name (ignoring case) when it has the type; else null.
ORBEL_CORE_API const clsNamedValue* FindNamedValue(const clsNamedValue* array, const char* name, std::int32_t type);
// "name=value" for each record (just the value when it has no name), at most maxCount of
// them, divided by the separator (-1: DefaultSeparator). The text lives in a string that
// the next call overwrites.
ORBEL_CORE_API const char* FormatNamedValues(const clsNamedValue* array, int separator, std::int32_t maxCount);

// A block array of named-value records; it frees what its records own.
class ORBEL_CORE_API clsNamedValueArray : public clsBlockArray {
public:
    clsNamedValueArray();
    ~clsNamedValueArray() override;

    // Appends a copy; what the record owns (name, CV_TEXT text) the copy owns a copy of.
    bool SetValue(const clsNamedValue& record);
    // Inserts a copy before the index (0: first; the count: last), owning copies as SetValue's
    // does; false for an index outside 0 to the count. The untyped form takes a record's address.
    // The copies are made before the array moves, so the record may be one of the array's own.
    bool InsertAt(std::int32_t index, const void* record) override;
    bool InsertAt(std::int32_t index, const clsNamedValue& record) { return InsertAt(index, &record); }
    // The array's other untyped stores copy the same way, so a record given through the base
    // is never owned twice; SetAt frees what the replaced record owned, SetAtGrow fills a gap
    // with empty records.
    bool Add(const void* record) override;
    bool SetAt(std::int32_t index, const void* record) override;
    bool SetAtGrow(std::int32_t index, const void* record) override;
    // Throws a new clsBadIndexException for an index outside the array.
    clsNamedValue& ElementAt(std::int32_t index);
    // The first record of the name (ignoring case) when it has the type or the type is CV_ANY;
    // otherwise NullNamedValue. Later records of the name are not looked at.
    const clsNamedValue* Find(const char* name, std::int32_t type) const;
    // Removes the first record of the name, without freeing what it owned: the caller takes
    // that over.
    bool Remove(const char* name);
    // Grows with empty records; shrinking frees what the dropped records own.
    bool SetSize(std::int32_t n, bool zeroFill = false) override;
    void DuplicateAll(std::int32_t flags);
    void FreeAll(std::int32_t flags);

private:
    clsNamedValue* Record(std::int32_t i) { return static_cast<clsNamedValue*>(ElementPtr(i)); }
    const clsNamedValue* Record(std::int32_t i) const { return static_cast<const clsNamedValue*>(ElementPtr(i)); }
    std::int32_t IndexOf(const char* name) const;
};
