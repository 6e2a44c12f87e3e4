// Display properties: how, when and whether an object is drawn and edited, one property per
// property set, kept by drawn objects and the document in property lists.
//
// So far the value with its fields, the reference and null states, the sequence and the
// list with its lookups; the colour and scale helpers, the field setters and the node-mark
// operations come with the rest of the display-property code.
#pragma once

#include <cstdint>

#include "core/export.h"

// The state word's fields.
inline constexpr std::uint16_t PROPERTY_SEQUENCE_MASK = 0x003F;
inline constexpr std::uint16_t PROPERTY_REFERENCE = 0x1000;
inline constexpr std::uint16_t PROPERTY_CHANGED = 0x2000;
inline constexpr std::uint16_t PROPERTY_NULL = 0x4000;
inline constexpr std::uint16_t PROPERTY_INLINE_MARKS = 0x8000;
// A sequence that matches every sequence of its property set.
inline constexpr std::uint8_t PROPERTY_ANY_SEQUENCE = 63;

// The style word's fields.
inline constexpr std::uint16_t PROPERTY_FILL_STYLE_SHIFT = 4;
inline constexpr std::uint16_t PROPERTY_FILL_STYLE_MASK = 0x01F0;
inline constexpr std::uint16_t PROPERTY_VISIBLE = 0x0200;
inline constexpr std::uint16_t PROPERTY_HITABLE = 0x0400;
inline constexpr std::uint16_t PROPERTY_SELECTABLE = 0x0800;
inline constexpr std::uint16_t PROPERTY_LOCKED = 0x1000;
inline constexpr std::uint16_t PROPERTY_SNAP_REQUIRED = 0x2000;
// Fill style 15: no fill.
inline constexpr std::uint16_t PROPERTY_NO_FILL = 15;
// Bit 15 of a packed colour: transparent.
inline constexpr std::uint16_t PACKED_TRANSPARENT = 0x8000;

// A flat value copied freely; it owns only its node-mark array (none while the marks are
// inline, which is the only form so far).
class ORBEL_API clsProperty {
public:
    // All defaults, sequence 0.
    clsProperty();
    // A reference property for a non-zero style ID: defaults, the ID in place of colour and
    // thickness, sequence 63.
    explicit clsProperty(std::uint32_t styleID);
    // The fields, marks included, and the sequence; Changed clear. The scale limits are
    // copied too (a copy draws at the same scales).
    clsProperty(const clsProperty& other);
    // The fields and the sequence; the target keeps its scale limits. A target that was a
    // reference gets Changed unless it is still a reference to the same ID.
    clsProperty& operator=(const clsProperty& other);
    ~clsProperty();

    // The defaults; the sequence and Changed stay as they are.
    void Reset();
    // Every field but the scale limits, the sequence and Changed; the node marks unless kept.
    void AssignFields(const clsProperty& source, bool keepNodeMarks);
    // Empties this property's marks, then copies the source's.
    void CopyNodeMarks(const clsProperty& source);

    bool IsReference() const { return (m_State & PROPERTY_REFERENCE) != 0; }
    // The referenced style ID; 0 for a plain property.
    std::uint32_t GetReference() const;
    // 0 makes the property plain (the ID's halves read as colour and thickness); another ID
    // makes it a reference to that style, not Null, sequence 63.
    void SetReference(std::uint32_t styleID);
    // The entry the current document's reference-property registry holds for a reference's
    // ID; none when absent, without a current document, and for a plain property.
    const clsProperty* GetReferenced() const;
    // The property a reference resolves to through the current document's registry,
    // following chains of references; the registry's default property for an absent ID or
    // without a current document; none for a plain property.
    const clsProperty* Resolve() const;

    std::uint8_t GetSequence() const { return static_cast<std::uint8_t>(m_State & PROPERTY_SEQUENCE_MASK); }
    // Keeps the value's low six bits; 0 written to a reference also sets Changed.
    void SetSequence(std::uint16_t sequence);

    bool IsNull() const { return (m_State & PROPERTY_NULL) != 0; }
    // True marks the property as having no values of its own and makes a reference plain.
    void SetNull(bool isNull);
    bool IsChanged() const { return (m_State & PROPERTY_CHANGED) != 0; }
    void SetChanged(bool changed);

    bool IsLocked() const { return (m_StyleWord & PROPERTY_LOCKED) != 0; }
    void SetLocked(bool locked);
    std::uint16_t GetFillStyle() const { return (m_StyleWord & PROPERTY_FILL_STYLE_MASK) >> PROPERTY_FILL_STYLE_SHIFT; }
    std::uint16_t GetStyleWord() const { return m_StyleWord; }
    std::uint16_t GetStateWord() const { return m_State; }
    std::uint32_t GetStyle() const { return m_Style; }
    void SetStyle(std::uint32_t style) { m_Style = style; }
    // The packed colour; while a reference, the low half of the style ID.
    std::uint16_t GetPackedColor() const { return m_Color; }
    std::uint16_t GetPackedFillForeColor() const { return m_FillForeColor; }

private:
    void FreeNodeMarks();

    std::uint32_t m_Style;
    std::uint16_t m_Color;           // packed; with Reference: low half of the style ID
    std::int16_t m_LineThickness;    // with Reference: high half of the style ID
    std::uint16_t m_FillForeColor;   // packed
    std::uint16_t m_FillBackColor;   // packed
    std::uint8_t m_MinScale;         // scale-step index
    std::uint8_t m_MaxScale;         // scale-step index
    std::uint16_t m_StyleWord;
    std::uint16_t m_State;
    std::uint8_t m_Priority;
    // Inline: 16 marks of two bits. Otherwise an owned block: a 16-bit count, then the
    // marks four to a byte.
    union {
        std::uint32_t m_InlineMarks;
        std::uint8_t* m_pMarks;
    };
};

// One entry of a property list: a property-set number (a style ID in the document's
// registry) and its property. A new entry has ID 0 and a Null property.
struct ORBEL_API clsPropertyEntry {
    clsPropertyEntry();
    std::int32_t id;
    clsProperty property;
};

// An owned array of entries, one per property set. Entries are made by SetSize or Assign;
// Set never adds one. Lookups treat a Null entry as absent.
class ORBEL_API clsPropertyList {
public:
    static constexpr std::int16_t NOT_FOUND = 32767;

    clsPropertyList() = default;
    ~clsPropertyList();
    clsPropertyList(const clsPropertyList&) = delete;
    clsPropertyList& operator=(const clsPropertyList&) = delete;

    std::int16_t GetCount() const { return m_nCount; }
    // The entry at 0 <= i < count; none otherwise.
    clsPropertyEntry* EntryAt(std::int32_t i);
    const clsPropertyEntry* EntryAt(std::int32_t i) const;
    // A new count drops the old entries (reported when there were any) and makes new Null
    // entries; then entry i takes ids[i] (ids may be none when count is 0).
    void SetSize(std::int16_t count, const std::int32_t* ids);
    // Resizes to the other's count as SetSize does, then copies each ID and assigns each
    // property.
    void Assign(const clsPropertyList& other);
    // The property of the first entry with that ID; none when absent or Null.
    clsProperty* Find(std::int32_t id);
    const clsProperty* Find(std::int32_t id) const;
    // The property at 0 <= index < count with its ID; none otherwise.
    clsProperty* GetAt(std::int32_t index, std::int32_t* id);
    // Index of the first entry with that ID; NOT_FOUND when absent or Null.
    std::int16_t IndexOf(std::int32_t id) const;
    // Assigns the property to the entry of that ID and answers the stored one; with no
    // property the entry becomes Null and none is answered; none when the ID has no entry.
    clsProperty* Set(std::int32_t id, const clsProperty* property);
    // For the entry of that ID: with force a reference is made plain first; then its
    // sequence is set unless it is 63 and force is clear.
    void SetEntrySequence(std::int32_t id, std::uint16_t sequence, bool force);
    // The same for every entry (the reference dropped after the sequence).
    void SetSequence(std::uint16_t sequence, bool force);
    // Drops every entry; the list is empty afterwards.
    void FreeEntries();

private:
    clsPropertyEntry* m_pEntries = nullptr;
    std::int16_t m_nCount = 0;
};
