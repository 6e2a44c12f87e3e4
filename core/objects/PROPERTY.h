// Display properties: how, when and whether an object is drawn and edited, one property per
// property set, kept by drawn objects and the document in property lists; the packed colour,
// the shared scale-step table, and the override tables through which a data source or a
// selection imposes chosen fields on the properties of what it draws.
#pragma once

#include <cstdint>

#include "core/export.h"

// The state word's fields.
inline constexpr std::uint16_t PROPERTY_SEQUENCE_MASK = 0x003F;
inline constexpr std::uint16_t PROPERTY_NODE_BITMAP_SHIFT = 6;
inline constexpr std::uint16_t PROPERTY_NEAR_NODE_BITMAP_SHIFT = 8;
inline constexpr std::uint16_t PROPERTY_FAR_NODE_BITMAP_SHIFT = 10;
inline constexpr std::uint16_t PROPERTY_REFERENCE = 0x1000;
inline constexpr std::uint16_t PROPERTY_CHANGED = 0x2000;
inline constexpr std::uint16_t PROPERTY_NULL = 0x4000;
inline constexpr std::uint16_t PROPERTY_INLINE_MARKS = 0x8000;
// A sequence that matches every sequence of its property set.
inline constexpr std::uint8_t PROPERTY_ANY_SEQUENCE = 63;

// The style word's fields.
inline constexpr std::uint16_t PROPERTY_LINE_STYLE_MASK = 0x000F;
inline constexpr std::uint16_t PROPERTY_FILL_STYLE_SHIFT = 4;
inline constexpr std::uint16_t PROPERTY_FILL_STYLE_MASK = 0x01F0;
inline constexpr std::uint16_t PROPERTY_VISIBLE = 0x0200;
inline constexpr std::uint16_t PROPERTY_HITABLE = 0x0400;
inline constexpr std::uint16_t PROPERTY_SELECTABLE = 0x0800;
inline constexpr std::uint16_t PROPERTY_LOCKED = 0x1000;
inline constexpr std::uint16_t PROPERTY_SNAP_REQUIRED = 0x2000;
// Fill style 15: no fill.
inline constexpr std::uint16_t PROPERTY_NO_FILL = 15;

// ---- Colours ----
// Outside the property a colour is 0x00BBGGRR; any bit of the top byte makes it transparent.
// Inside, it is packed to 16 bits: the top five bits of red, green and blue in bits 0-4, 5-9
// and 10-14, and bit 15 for transparent.
inline constexpr std::uint32_t rgbTransparent = 0xFF000000u;
inline constexpr std::uint16_t PACKED_TRANSPARENT = 0x8000;

ORBEL_API std::uint16_t RGBToPackedColour(std::uint32_t rgb);
// A channel of 31 widens to 255, so white comes back white; the top byte is 0xFF when
// transparent.
ORBEL_API std::uint32_t PackedColourToRGB(std::uint16_t packed);
inline bool IsTransparentColour(std::uint16_t packed) { return (packed & PACKED_TRANSPARENT) != 0; }
inline std::uint16_t SetTransparentColourBit(std::uint16_t packed, bool transparent) {
    return transparent ? static_cast<std::uint16_t>(packed | PACKED_TRANSPARENT)
                       : static_cast<std::uint16_t>(packed & ~PACKED_TRANSPARENT);
}
inline std::uint32_t SetTransparentRGB(std::uint32_t rgb, bool transparent) {
    return transparent ? (rgb | rgbTransparent) : (rgb & ~rgbTransparent);
}
inline bool HasHighByte(std::uint32_t rgb) { return (rgb & rgbTransparent) != 0; }
// The colour of three bytes, red in the low one.
inline std::uint32_t RGBOfBytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return std::uint32_t{red} | std::uint32_t{green} << 8 | std::uint32_t{blue} << 16;
}
// A true colour with every byte below 16.
inline bool IsNearBlack(std::uint32_t rgb) { return (rgb & 0xFFF0F0F0u) == 0; }

// ---- Scale steps ----
// One table of 256 scale denominators shared by the engine, made when the module loads;
// property scale limits are indexes into it (0: no limit). Entry 0 is 0, the last 7,500,000.
ORBEL_API void InitScaleTable();
ORBEL_API void FreeScaleTable();
// The entry at 0..255; 0 for any other index or without a table.
ORBEL_API std::int32_t GetVisScale(std::int32_t index);
// Stores the entry at 0..255; any other index, or no table, changes nothing.
ORBEL_API void SetVisScale(std::int32_t index, std::int32_t scale);
// 0 for scale 0, else FindScaleIndex.
ORBEL_API std::int32_t GetVisScaleIndex(std::int32_t scale);
// Binary search over entries 1..255 for the scale: the index where the search stopped, which
// holds the scale when an entry does and is otherwise next to where it would go (either
// side). 0 without a table.
ORBEL_API std::int32_t FindScaleIndex(std::int32_t scale);

// The flags of the fields constructor.
struct clsPropertyFlags {
    bool visible = true;
    bool hitable = true;
    bool selectable = true;
    bool locked = false;
    bool snapRequired = false;
};

// A flat value copied freely; it owns only its node-mark array, and only when it holds more
// than 16 marks.
class ORBEL_API clsProperty {
public:
    // All defaults, sequence 0.
    clsProperty();
    // A reference property for a non-zero style ID: defaults, the ID in place of colour and
    // thickness, sequence 63.
    explicit clsProperty(std::uint32_t styleID);
    // From the given fields (colour as 0x00BBGGRR); every other field its default, sequence 0.
    clsProperty(std::uint32_t rgb, std::int16_t lineThickness, std::uint16_t lineStyle, std::uint16_t fillStyle,
                std::uint16_t nodeBitmap, std::uint16_t nearNodeBitmap, std::uint16_t farNodeBitmap,
                const clsPropertyFlags& flags);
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
    // Empties this property's marks, then copies the source's. When a long array cannot be
    // had the marks stay inline and empty.
    void CopyNodeMarks(const clsProperty& source);

    // ---- Reference, null, sequence ----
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
    // Turns a reference into the fields of the entry it names (one step: an entry that is a
    // reference leaves this a reference to the entry's ID), Changed set; an ID the registry
    // lacks gives the defaults. A plain property stays as it is.
    void Dereference(bool keepNodeMarks);

    std::uint8_t GetSequence() const { return static_cast<std::uint8_t>(m_State & PROPERTY_SEQUENCE_MASK); }
    // Keeps the value's low six bits; 0 written to a reference also sets Changed.
    void SetSequence(std::uint16_t sequence);
    // The names the automation objects use: the low flags are the sequence, and the override
    // bit is the inverse of Null (an entry that overrides nothing is Null).
    void SetLowFlags(std::uint16_t value) { SetSequence(value); }
    void SetOverride(bool on) { SetNull(!on); }
    // The fields into the target, which keeps its sequence, Changed and scale limits.
    void CopyTo(clsProperty* target) const {
        if (target) target->AssignFields(*this, false);
    }
    bool IsNull() const { return (m_State & PROPERTY_NULL) != 0; }
    // True marks the property as having no values of its own and makes a reference plain.
    void SetNull(bool isNull);
    bool IsChanged() const { return (m_State & PROPERTY_CHANGED) != 0; }
    void SetChanged(bool changed);

    // ---- Fields ----
    std::uint32_t GetStyle() const { return m_Style; }
    void SetStyle(std::uint32_t style) { m_Style = style; }
    // Colours as 0x00BBGGRR. The line colour and thickness cannot be written while the
    // property is a reference: they hold its ID.
    std::uint32_t GetColor() const { return PackedColourToRGB(m_Color); }
    void SetColor(std::uint32_t rgb);
    std::int16_t GetLineThickness() const { return m_LineThickness; }
    void SetLineThickness(std::int16_t thickness);
    std::uint32_t GetFillForeColor() const { return PackedColourToRGB(m_FillForeColor); }
    void SetFillForeColor(std::uint32_t rgb) { m_FillForeColor = RGBToPackedColour(rgb); }
    std::uint32_t GetFillBackColor() const { return PackedColourToRGB(m_FillBackColor); }
    void SetFillBackColor(std::uint32_t rgb) { m_FillBackColor = RGBToPackedColour(rgb); }
    // The packed colours as stored; while a reference, the line colour is the ID's low half.
    std::uint16_t GetPackedColor() const { return m_Color; }
    std::uint16_t GetPackedFillForeColor() const { return m_FillForeColor; }
    std::uint16_t GetPackedFillBackColor() const { return m_FillBackColor; }

    // Line and fill style together: the line style in bits 0-3, the fill style in 4-8.
    std::uint16_t GetLineStyle() const { return m_StyleWord & (PROPERTY_LINE_STYLE_MASK | PROPERTY_FILL_STYLE_MASK); }
    void SetStyleBits(std::uint16_t bits);
    std::uint16_t GetLineStyleOnly() const { return m_StyleWord & PROPERTY_LINE_STYLE_MASK; }
    void SetLineStyle(std::uint16_t lineStyle);
    std::uint16_t GetFillStyle() const { return (m_StyleWord & PROPERTY_FILL_STYLE_MASK) >> PROPERTY_FILL_STYLE_SHIFT; }
    void SetFillStyle(std::uint16_t fillStyle);

    bool IsVisible() const { return (m_StyleWord & PROPERTY_VISIBLE) != 0; }
    void SetVisible(bool on) { SetStyleFlag(PROPERTY_VISIBLE, on); }
    bool IsHitable() const { return (m_StyleWord & PROPERTY_HITABLE) != 0; }
    void SetHitable(bool on) { SetStyleFlag(PROPERTY_HITABLE, on); }
    bool IsSelectable() const { return (m_StyleWord & PROPERTY_SELECTABLE) != 0; }
    void SetSelectable(bool on) { SetStyleFlag(PROPERTY_SELECTABLE, on); }
    bool IsLocked() const { return (m_StyleWord & PROPERTY_LOCKED) != 0; }
    void SetLocked(bool on) { SetStyleFlag(PROPERTY_LOCKED, on); }
    bool IsSnapRequired() const { return (m_StyleWord & PROPERTY_SNAP_REQUIRED) != 0; }
    void SetSnapRequired(bool on) { SetStyleFlag(PROPERTY_SNAP_REQUIRED, on); }

    // The numbers (0-3) of the node bitmaps drawn at nodes, near and far; writes keep two bits.
    std::uint16_t GetNodeBitmap() const { return StateField(PROPERTY_NODE_BITMAP_SHIFT); }
    void SetNodeBitmap(std::uint16_t n) { SetStateField(PROPERTY_NODE_BITMAP_SHIFT, n); }
    std::uint16_t GetNearNodeBitmap() const { return StateField(PROPERTY_NEAR_NODE_BITMAP_SHIFT); }
    void SetNearNodeBitmap(std::uint16_t n) { SetStateField(PROPERTY_NEAR_NODE_BITMAP_SHIFT, n); }
    std::uint16_t GetFarNodeBitmap() const { return StateField(PROPERTY_FAR_NODE_BITMAP_SHIFT); }
    void SetFarNodeBitmap(std::uint16_t n) { SetStateField(PROPERTY_FAR_NODE_BITMAP_SHIFT, n); }

    // Drawing priority: lower draws first.
    std::uint8_t GetPriority() const { return m_Priority; }
    void SetPriority(std::uint8_t priority) { m_Priority = priority; }

    // The visible-scale limits as scales (0: no limit). A write stores the step of the table
    // at or below the scale for the lower limit, at or above it for the upper; an upper
    // limit above the last step stores none.
    std::int32_t GetMinScale() const { return GetVisScale(m_MinScale); }
    void SetMinScale(std::int32_t scale);
    std::int32_t GetMaxScale() const { return GetVisScale(m_MaxScale); }
    void SetMaxScale(std::int32_t scale);
    std::uint8_t GetMinScaleIndex() const { return m_MinScale; }
    std::uint8_t GetMaxScaleIndex() const { return m_MaxScale; }

    std::uint16_t GetStyleWord() const { return m_StyleWord; }
    std::uint16_t GetStateWord() const { return m_State; }

    // The line colour does not carry the transparent bit (such a colour is used for symbols).
    bool IsColourOpaque() const { return !IsTransparentColour(m_Color); }
    // Whether an area's interior counts for drawing and hits: a fill style other than none
    // and an opaque line colour.
    bool IsFilled() const { return GetFillStyle() != PROPERTY_NO_FILL && IsColourOpaque(); }

    // ---- Node marks ----
    // One mark (0-3) per vertex picks the node bitmap drawn there. Up to 16 live inline.
    // 16 while inline, else the array's count.
    std::int32_t GetNodeMarkArraySize() const;
    // Up to 16 makes the marks inline (marks from n on read 0); more makes an array of n,
    // the marks below both sizes kept. Above 65535, or without memory, nothing changes.
    void SetNodeMarkArraySize(std::int32_t n);
    // 0 outside the size.
    std::uint8_t GetNodeMark(std::int32_t i) const;
    // Stores the mark's low two bits; an index outside the size changes nothing.
    void SetNodeMark(std::int32_t i, std::uint8_t mark);
    // Every mark of the array, or all 16 inline marks, set to the mark's low two bits.
    void ResetNodeMarks(std::uint8_t mark);
    bool HasNodeMarks() const;

private:
    void FreeNodeMarks();
    void SetStyleFlag(std::uint16_t bit, bool on);
    std::uint16_t StateField(std::uint16_t shift) const { return (m_State >> shift) & 3; }
    void SetStateField(std::uint16_t shift, std::uint16_t value);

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
    const clsProperty* GetAt(std::int32_t index, std::int32_t* id) const;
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
    // Each entry whose counterpart at the same index of the other list is Changed becomes
    // Null and Changed here; answers whether any did.
    bool MarkChangedFrom(const clsPropertyList& other);
    // Drops every entry; the list is empty afterwards.
    void FreeEntries();

private:
    clsPropertyEntry* m_pEntries = nullptr;
    std::int16_t m_nCount = 0;
};

// The override masks' bits: each names the field of the override property that replaces the
// target's.
enum OverrideFlags : std::uint32_t {
    omStyleID = 0x1,
    omColor = 0x2,
    omLineStyle = 0x4,
    omFillStyle = 0x8,
    omLineThickness = 0x10,
    omFillForeColor = 0x20,
    omFillBackColor = 0x40,
    omMinVScl = 0x80,
    omMaxVScl = 0x100,
    omVisible = 0x200,
    omHitable = 0x400,
    omSelectable = 0x800,
    omLocked = 0x1000,
    omSnapRequired = 0x2000,
    omNodeBitmap = 0x4000,
    omNearNodeBitmap = 0x8000,
    omFarNodeBitmap = 0x10000,
    omPriority = 0x20000,
    omActive = 0x40000,  // a data source's Active flag; no field here
};

// One override property and one mask per property set, over a copy of a property list.
class ORBEL_API clsPropertyOverrides {
public:
    // Over the current document's property list. The document keeps none yet, so the table
    // starts empty.
    clsPropertyOverrides();
    // Over a copy of the given list (none: empty), every entry made non-Null, masks 0.
    explicit clsPropertyOverrides(const clsPropertyList* list);
    ~clsPropertyOverrides();
    clsPropertyOverrides(const clsPropertyOverrides&) = delete;
    clsPropertyOverrides& operator=(const clsPropertyOverrides&) = delete;

    std::int16_t GetCount() const { return m_List.GetCount(); }
    clsProperty* GetAt(std::int32_t index, std::int32_t* set) { return m_List.GetAt(index, set); }
    clsProperty* GetProperty(std::int32_t set) { return m_List.Find(set); }
    // False for a set the table lacks.
    bool SetMask(std::int32_t set, std::uint32_t mask);
    // 0 while suspended or for a set the table lacks.
    std::uint32_t GetMask(std::int32_t set) const;
    void Suspend(bool suspended) { m_bSuspended = suspended; }
    bool IsSuspended() const { return m_bSuspended; }
    const clsProperty& GetDefaultProperty() const { return m_DefaultProperty; }

    // ApplyMask with the set's override property and mask.
    void Apply(clsProperty* target, std::int32_t set) const;
    // Copies the fields the mask names from source to target through the target's setters,
    // lowest bit first: a reference target keeps its ID, scale limits are rounded to steps.
    // Nothing without either property.
    static void ApplyMask(clsProperty* target, const clsProperty* source, std::uint32_t mask);

private:
    clsPropertyList m_List;
    std::uint32_t* m_pMasks = nullptr;  // one per entry of m_List
    clsProperty m_DefaultProperty;
    bool m_bSuspended = false;
};
