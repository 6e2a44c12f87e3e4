/*
 * Packs an object's display attributes into a compact value, keeps arrays of such values keyed by
 * set number, and lays masked overrides over them. The colour and thickness slots double as the
 * two halves of a style ID, so the Reference bit decides how they read, and code that moves one
 * must move the other. The mark union depends on the inline bit in the same way. Scale limits are
 * stored as indexes into one table shared by the module, which must exist before scales are
 * converted. An override goes from list lookup to mask to the target's ordinary setters, so the
 * setters' limits apply to overrides too.
 */
#include "core/objects/PROPERTY.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/document/COREDOC.h"
#include "core/objects/PMAP.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS.h"

namespace {

// The style word of a new property: fill style 15 (no fill), Visible, Hitable, Selectable.
constexpr std::uint16_t DEFAULT_STYLE_WORD =
    (PROPERTY_NO_FILL << PROPERTY_FILL_STYLE_SHIFT) | PROPERTY_VISIBLE | PROPERTY_HITABLE | PROPERTY_SELECTABLE;

// The fields AssignFields copies out of the style and state words.
constexpr std::uint16_t ASSIGNED_STYLE_BITS = 0x3FFF;
// Node bitmap numbers, Reference and Null; not the sequence, Changed or the marks' form.
constexpr std::uint16_t ASSIGNED_STATE_BITS = 0x0FC0 | PROPERTY_REFERENCE | PROPERTY_NULL;

// Bytes of an owned mark block: the 16-bit count, then count / 4 + 1 bytes of marks.
std::size_t MarkBlockSize(std::uint16_t count) { return 2 + count / 4 + 1; }

// The count is stored low byte first and read byte by byte, so it does not depend on alignment or
// host byte order: 300 is kept as 0x2C, 0x01.
std::uint16_t MarkBlockCount(const std::uint8_t* block) {
    return static_cast<std::uint16_t>(block[0] | (block[1] << 8));
}

}  // namespace

// ---- Colours ----

std::uint16_t RGBToPackedColour(std::uint32_t rgb) {
    // Each channel loses its low three bits. 0x00FF8040 has red 0x40, green 0x80 and blue 0xFF,
    // which become 8, 16 and 31 and pack to 0x7E08.
    std::uint16_t packed = static_cast<std::uint16_t>(((rgb >> 9) & 0x7C00) | ((rgb >> 6) & 0x3E0) | ((rgb >> 3) & 0x1F));
    if (HasHighByte(rgb)) packed |= PACKED_TRANSPARENT;
    return packed;
}

std::uint32_t PackedColourToRGB(std::uint16_t packed) {
    // Only 31 is stretched; 30 widens to 240. Packing the widened colour again gives the same 16
    // bits, so repeated conversions do not drift: 0x7E08 becomes 0x00FF8040 and packs back to
    // 0x7E08.
    auto widen = [](std::uint32_t c) -> std::uint32_t { return c == 31 ? 255 : c << 3; };
    std::uint32_t rgb = widen(packed & 0x1F) | (widen((packed >> 5) & 0x1F) << 8) | (widen((packed >> 10) & 0x1F) << 16);
    if (IsTransparentColour(packed)) rgb |= rgbTransparent;
    return rgb;
}

// ---- Scale steps ----

namespace {

// Scale limits are held in eight bits, so 256 entries is exactly what an index can reach.
// SetMaxScale also relies on this number to wrap 256 round to 0.
constexpr int SCALE_STEPS = 256;
// Plain global: the engine reads it on the one UI thread.
std::int32_t* g_pScaleTable = nullptr;

// The table lives as long as the module.
struct ScaleTableForTheModule {
    // The order in which globals of different source files are constructed is not fixed. One
    // constructed before this object finds no table, and its scale lookups answer 0.
    ScaleTableForTheModule() { InitScaleTable(); }
    ~ScaleTableForTheModule() { FreeScaleTable(); }
} g_ScaleTableForTheModule;

}  // namespace

void InitScaleTable() {
    // Makes a repeated call harmless: an existing table, with any entries changed by SetVisScale,
    // is kept.
    if (g_pScaleTable) return;
    struct Run {
        int last;
        std::int32_t step;
    };
    // Each run gives the last index it covers, inclusive, and the increment between neighbours.
    // Entries 1 to 30 go from 50 to 1500, entry 31 is 1600 and entry 65 is 5000. The steps must
    // stay positive, because the binary search needs ascending entries.
    static constexpr Run runs[] = {{30, 50},      {65, 100},     {90, 200},     {110, 250},
                                   {130, 500},    {155, 1000},   {175, 2500},   {205, 5000},
                                   {230, 10000},  {250, 25000},  {253, 500000}, {255, 2500000}};
    auto* table = new (std::nothrow) std::int32_t[SCALE_STEPS];
    if (!table) return;
    table[0] = 0;
    int i = 1;
    for (const Run& run : runs)
        for (; i <= run.last; ++i) table[i] = table[i - 1] + run.step;
    // The pointer is set only once the table is full, so a lookup sees either no table or a
    // complete one.
    g_pScaleTable = table;
}

void FreeScaleTable() {
    delete[] g_pScaleTable;
    // Clearing the pointer makes a second call harmless, such as the one at module unload after an
    // explicit call, and lets InitScaleTable build a new table.
    g_pScaleTable = nullptr;
}

std::int32_t GetVisScale(std::int32_t index) {
    if (!g_pScaleTable || index < 0 || index >= SCALE_STEPS) return 0;
    return g_pScaleTable[index];
}

// The order of the entries is not checked here. FindScaleIndex needs entries 1 to 255 ascending,
// so a new value has to lie between its neighbours.
void SetVisScale(std::int32_t index, std::int32_t scale) {
    if (!g_pScaleTable || index < 0 || index >= SCALE_STEPS) return;
    g_pScaleTable[index] = scale;
}

// Zero means no limit and sits at index 0, which the search never visits, so it is answered apart.
std::int32_t GetVisScaleIndex(std::int32_t scale) { return scale == 0 ? 0 : FindScaleIndex(scale); }

std::int32_t FindScaleIndex(std::int32_t scale) {
    if (!g_pScaleTable) return 0;
    std::int32_t low = 1, high = SCALE_STEPS - 1, mid = 0;
    while (low <= high) {
        mid = (low + high) / 2;
        const std::int32_t v = g_pScaleTable[mid];
        // With one candidate left the search stops there whether or not it matches. For 120 it
        // ends at index 3, which holds 150, so callers that need a given side compare the entry
        // and adjust.
        if (low == high) break;
        if (v > scale)
            high = mid - 1;
        else if (v < scale)
            low = mid + 1;
        else
            break;
    }
    return mid;
}

// ---- Properties ----

clsProperty::clsProperty() : m_State(PROPERTY_INLINE_MARKS), m_InlineMarks(0) { Reset(); }

clsProperty::clsProperty(std::uint32_t styleID) : clsProperty() {
    if (styleID != 0) SetReference(styleID);
    m_State &= static_cast<std::uint16_t>(~PROPERTY_CHANGED);
}

clsProperty::clsProperty(std::uint32_t rgb, std::int16_t lineThickness, std::uint16_t lineStyle,
                         std::uint16_t fillStyle, std::uint16_t nodeBitmap, std::uint16_t nearNodeBitmap,
                         std::uint16_t farNodeBitmap, const clsPropertyFlags& flags)
    : clsProperty() {
    m_Color = RGBToPackedColour(rgb);
    m_LineThickness = lineThickness;
    SetLineStyle(lineStyle);
    SetFillStyle(fillStyle);
    SetVisible(flags.visible);
    SetNodeBitmap(nodeBitmap);
    SetNearNodeBitmap(nearNodeBitmap);
    SetFarNodeBitmap(farNodeBitmap);
    SetHitable(flags.hitable);
    SetSelectable(flags.selectable);
    SetLocked(flags.locked);
    SetSnapRequired(flags.snapRequired);
}

// AssignFields merges into the old style and state words and releases the old marks, so everything
// it reads needs a value first. The inline bit in particular stops it from freeing an
// uninitialised pointer.
clsProperty::clsProperty(const clsProperty& other)
    : m_Style(0), m_Color(0), m_LineThickness(0), m_FillForeColor(0), m_FillBackColor(0),
      m_MinScale(other.m_MinScale), m_MaxScale(other.m_MaxScale), m_StyleWord(0), m_State(PROPERTY_INLINE_MARKS),
      m_Priority(0), m_InlineMarks(0) {
    AssignFields(other, false);
    // The sequence is not among the bits AssignFields copies, so it is carried over separately.
    // Changed is left out and stays clear in the new object.
    m_State = static_cast<std::uint16_t>((m_State & ~PROPERTY_SEQUENCE_MASK) | other.GetSequence());
}

clsProperty& clsProperty::operator=(const clsProperty& other) {
    if (this == &other) return *this;
    // The old ID lives in the colour and thickness fields, so it has to be read before
    // AssignFields overwrites them.
    const bool wasReference = IsReference();
    const std::uint32_t oldID = GetReference();
    AssignFields(other, false);
    m_State = static_cast<std::uint16_t>((m_State & ~PROPERTY_SEQUENCE_MASK) | other.GetSequence());
    // A reference to 5 that receives another reference to 5 gains no Changed mark; one that
    // receives a plain property or a reference to 6 does. A Changed mark already set survives
    // either way.
    if (wasReference && !(IsReference() && GetReference() == oldID && !IsNull())) m_State |= PROPERTY_CHANGED;
    return *this;
}

clsProperty::~clsProperty() { FreeNodeMarks(); }

void clsProperty::Reset() {
    m_Style = 0;
    m_Color = 0;
    m_LineThickness = 0;
    m_FillForeColor = PACKED_TRANSPARENT;
    m_FillBackColor = PACKED_TRANSPARENT;
    m_MinScale = 0;
    m_MaxScale = 0;
    m_StyleWord = DEFAULT_STYLE_WORD;
    m_Priority = 0;
    FreeNodeMarks();
    // Clears Reference, Null and the three node bitmap numbers. The inline bit may be kept because
    // FreeNodeMarks has just set it.
    m_State &= PROPERTY_SEQUENCE_MASK | PROPERTY_CHANGED | PROPERTY_INLINE_MARKS;
}

void clsProperty::AssignFields(const clsProperty& source, bool keepNodeMarks) {
    if (this == &source) return;
    m_Style = source.m_Style;
    m_Color = source.m_Color;
    m_LineThickness = source.m_LineThickness;
    m_FillForeColor = source.m_FillForeColor;
    m_FillBackColor = source.m_FillBackColor;
    m_Priority = source.m_Priority;
    m_StyleWord = static_cast<std::uint16_t>((m_StyleWord & ~ASSIGNED_STYLE_BITS) | (source.m_StyleWord & ASSIGNED_STYLE_BITS));
    // Reference and Null travel together with the colour and thickness copied above; without the
    // Reference bit an ID would read as a colour and a thickness.
    m_State = static_cast<std::uint16_t>((m_State & ~ASSIGNED_STATE_BITS) | (source.m_State & ASSIGNED_STATE_BITS));
    if (!keepNodeMarks) CopyNodeMarks(source);
}

void clsProperty::CopyNodeMarks(const clsProperty& source) {
    if (this == &source) return;
    FreeNodeMarks();
    if (source.m_State & PROPERTY_INLINE_MARKS) {
        m_InlineMarks = source.m_InlineMarks;
        return;
    }
    // The block carries its own count, so its size can be worked out from the source and the
    // header and marks copied in one go. Each property ends up owning a separate block.
    const std::size_t size = MarkBlockSize(MarkBlockCount(source.m_pMarks));
    auto* block = static_cast<std::uint8_t*>(std::malloc(size));
    if (!block) return;  // the marks stay inline and empty
    std::memcpy(block, source.m_pMarks, size);
    m_pMarks = block;
    m_State &= static_cast<std::uint16_t>(~PROPERTY_INLINE_MARKS);
}

// Leaves the marks inline and all zero, whatever form they had. Blocks must come from malloc or
// calloc to match the free here. The inline bit has to be valid on entry, which is why the default
// constructor sets it before calling Reset.
void clsProperty::FreeNodeMarks() {
    if (!(m_State & PROPERTY_INLINE_MARKS)) std::free(m_pMarks);
    m_InlineMarks = 0;
    m_State |= PROPERTY_INLINE_MARKS;
}

std::uint32_t clsProperty::GetReference() const {
    if (!IsReference()) return 0;
    // Joins the halves SetReference split: ID 0x00020005 is held as colour 0x0005 and thickness 2.
    return static_cast<std::uint32_t>(m_Color) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(m_LineThickness)) << 16);
}

void clsProperty::SetReference(std::uint32_t styleID) {
    if (styleID == 0) {
        if (IsReference()) m_State |= PROPERTY_CHANGED;
        m_State &= static_cast<std::uint16_t>(~PROPERTY_REFERENCE);
        return;
    }
    // Compared before the new ID overwrites the old one. A plain property that becomes a reference
    // is not marked Changed here; only a switch from one ID to another is.
    if (IsReference() && GetReference() != styleID) m_State |= PROPERTY_CHANGED;
    m_Color = static_cast<std::uint16_t>(styleID & 0xFFFF);
    m_LineThickness = static_cast<std::int16_t>(static_cast<std::uint16_t>(styleID >> 16));
    m_State |= PROPERTY_REFERENCE;
    m_State &= static_cast<std::uint16_t>(~PROPERTY_NULL);
    m_State = static_cast<std::uint16_t>((m_State & ~PROPERTY_SEQUENCE_MASK) | PROPERTY_ANY_SEQUENCE);
}

const clsProperty* clsProperty::GetReferenced() const {
    if (!IsReference()) return nullptr;
    clsCoreDoc* doc = GetCurrentDoc();
    return doc ? doc->GetReferenceProperties()->Lookup(GetReference()) : nullptr;
}

// Differs from GetReferenced in following chains and in falling back to a default, so for a
// reference without a current document it still answers a property.
const clsProperty* clsProperty::Resolve() const {
    if (!IsReference()) return nullptr;
    if (clsCoreDoc* doc = GetCurrentDoc()) return doc->GetReferenceProperties()->LookupChained(GetReference());
    // Without a document nothing is registered: the answer of a registry that lacks the ID.
    static const clsProperty registryDefault = [] {
        clsProperty p;
        p.SetSequence(PROPERTY_ANY_SEQUENCE);
        return p;
    }();
    return &registryDefault;
}

void clsProperty::SetSequence(std::uint16_t sequence) {
    const std::uint16_t value = sequence & PROPERTY_SEQUENCE_MASK;
    // Tests the masked value, so 64, whose low six bits are 0, also marks a reference as Changed.
    if (value == 0 && IsReference()) m_State |= PROPERTY_CHANGED;
    m_State = static_cast<std::uint16_t>((m_State & ~PROPERTY_SEQUENCE_MASK) | value);
}

void clsProperty::SetNull(bool isNull) {
    if (isNull) {
        // Dropping the reference first keeps Null and Reference from being set together;
        // SetReference keeps the same rule by clearing Null. It also marks a former reference as
        // Changed. The other field values stay in place and count again after SetNull(false).
        SetReference(0);
        m_State |= PROPERTY_NULL;
    } else {
        m_State &= static_cast<std::uint16_t>(~PROPERTY_NULL);
    }
}

void clsProperty::SetChanged(bool changed) {
    if (changed)
        m_State |= PROPERTY_CHANGED;
    else
        m_State &= static_cast<std::uint16_t>(~PROPERTY_CHANGED);
}

void clsProperty::Dereference(bool keepNodeMarks) {
    if (!IsReference()) return;
    const clsProperty* found = GetReferenced();
    if (!found) {
        // The ID is unknown, so nothing can be copied. Reset also clears this property's scale
        // limits, whereas the path for a found entry leaves them alone.
        Reset();
        m_State |= PROPERTY_CHANGED;
        // Reset keeps the sequence, and a reference normally carries 63, which matches every
        // sequence. The plain default gets 0 instead; a sequence set explicitly to another value
        // stays.
        if (GetSequence() == PROPERTY_ANY_SEQUENCE) SetSequence(0);
        return;
    }
    const std::uint32_t oldID = GetReference();
    AssignFields(*found, keepNodeMarks);
    // The entry was itself a reference, so this property now carries that entry's ID. An entry
    // that names its own ID leaves the ID as it was and adds no Changed mark.
    if (IsReference()) {
        if (GetReference() != oldID) m_State |= PROPERTY_CHANGED;
        SetSequence(PROPERTY_ANY_SEQUENCE);
    } else {
        m_State |= PROPERTY_CHANGED;
    }
}

// ---- Fields ----

void clsProperty::SetStyleFlag(std::uint16_t bit, bool on) {
    if (on)
        m_StyleWord |= bit;
    else
        m_StyleWord &= static_cast<std::uint16_t>(~bit);
}

void clsProperty::SetStateField(std::uint16_t shift, std::uint16_t value) {
    // Each bitmap number has two bits. Masking the value stops a large one from spilling into the
    // next field: 5 is stored as 1, and without the mask a far bitmap number of 4 would set
    // Reference.
    const std::uint16_t mask = static_cast<std::uint16_t>(3u << shift);
    m_State = static_cast<std::uint16_t>((m_State & ~mask) | ((value & 3u) << shift));
}

void clsProperty::SetColor(std::uint32_t rgb) {
    // While the property is a reference the write is silently dropped, since it would turn the ID
    // into a different one. SetLineThickness guards the other half in the same way.
    if (!IsReference()) m_Color = RGBToPackedColour(rgb);
}

void clsProperty::SetLineThickness(std::int16_t thickness) {
    if (!IsReference()) m_LineThickness = thickness;
}

void clsProperty::SetStyleBits(std::uint16_t bits) {
    constexpr std::uint16_t mask = PROPERTY_LINE_STYLE_MASK | PROPERTY_FILL_STYLE_MASK;
    m_StyleWord = static_cast<std::uint16_t>((m_StyleWord & ~mask) | (bits & mask));
}

void clsProperty::SetLineStyle(std::uint16_t lineStyle) {
    m_StyleWord = static_cast<std::uint16_t>((m_StyleWord & ~PROPERTY_LINE_STYLE_MASK) | (lineStyle & PROPERTY_LINE_STYLE_MASK));
}

void clsProperty::SetFillStyle(std::uint16_t fillStyle) {
    // The mask is applied after the shift, so a style above 31 loses its high bits instead of
    // reaching Visible: 33 shifts to 0x210 and is stored as fill style 1.
    m_StyleWord = static_cast<std::uint16_t>((m_StyleWord & ~PROPERTY_FILL_STYLE_MASK) |
                                             ((fillStyle << PROPERTY_FILL_STYLE_SHIFT) & PROPERTY_FILL_STYLE_MASK));
}

void clsProperty::SetMinScale(std::int32_t scale) {
    std::int32_t i = 0;
    if (scale != 0) {
        i = FindScaleIndex(scale);
        const std::int32_t v = GetVisScale(i);
        // Steps down when the search stopped above the scale. For 120 the search gives index 3
        // (150), so index 2 (100) is stored. A scale below 50 drops to index 0 and thus sets no
        // lower limit.
        if (v != scale && v > scale) --i;
    }
    // The index can fall below 0 only for a negative scale without a table, where the search
    // answers 0 and the step down gives -1.
    m_MinScale = static_cast<std::uint8_t>(i < 0 ? 0 : i);
}

void clsProperty::SetMaxScale(std::int32_t scale) {
    std::int32_t i = 0;
    if (scale != 0) {
        i = FindScaleIndex(scale);
        const std::int32_t v = GetVisScale(i);
        // Steps up when the search stopped below the scale. For 120 index 3 (150) already lies
        // above and is kept. For 8,000,000 the search ends at 255, the step gives 256, and the
        // remainder below turns that into 0.
        if (v != scale && v < scale) ++i;
    }
    // Past the last step: no upper limit.
    m_MaxScale = static_cast<std::uint8_t>(i % SCALE_STEPS);
}

// ---- Node marks ----

std::int32_t clsProperty::GetNodeMarkArraySize() const {
    if (m_State & PROPERTY_INLINE_MARKS) return 16;
    return m_pMarks ? MarkBlockCount(m_pMarks) : 0;
}

std::uint8_t clsProperty::GetNodeMark(std::int32_t i) const {
    if (i < 0 || i >= GetNodeMarkArraySize()) return 0;
    if (m_State & PROPERTY_INLINE_MARKS) return static_cast<std::uint8_t>((m_InlineMarks >> (2 * i)) & 3);
    // Skips the two count bytes, then takes four marks to a byte, lowest bits first. Mark 18 is in
    // byte 6, bits 4 and 5.
    return static_cast<std::uint8_t>((m_pMarks[2 + i / 4] >> (2 * (i % 4))) & 3);
}

void clsProperty::SetNodeMark(std::int32_t i, std::uint8_t mark) {
    if (i < 0 || i >= GetNodeMarkArraySize()) return;
    const std::uint32_t value = mark & 3u;
    if (m_State & PROPERTY_INLINE_MARKS) {
        const int shift = 2 * i;
        m_InlineMarks = (m_InlineMarks & ~(3u << shift)) | (value << shift);
        return;
    }
    std::uint8_t& byte = m_pMarks[2 + i / 4];
    const int shift = 2 * (i % 4);
    byte = static_cast<std::uint8_t>((byte & ~(3u << shift)) | (value << shift));
}

void clsProperty::ResetNodeMarks(std::uint8_t mark) {
    const std::uint32_t value = mark & 3u;
    // Multiplying by 0x55 repeats the two bits four times: mark 2 gives 0xAA. The 32-bit constant
    // does the same for the 16 inline marks.
    const std::uint8_t fourMarks = static_cast<std::uint8_t>(value * 0x55u);
    if (m_State & PROPERTY_INLINE_MARKS) {
        m_InlineMarks = value * 0x55555555u;
        return;
    }
    const std::uint16_t count = MarkBlockCount(m_pMarks);
    // Fills the whole mark area, including the spare positions past the count. Those are never
    // read as marks, because reads and resizes stop at the count.
    std::memset(m_pMarks + 2, fourMarks, count / 4 + 1);
}

bool clsProperty::HasNodeMarks() const {
    // An owned block counts as having marks even when each of them is 0; inline marks count only
    // when at least one is set.
    return !(m_State & PROPERTY_INLINE_MARKS) || m_InlineMarks != 0;
}

void clsProperty::SetNodeMarkArraySize(std::int32_t n) {
    if (n > 0xFFFF) return;  // the count is 16 bits
    const std::int32_t old = GetNodeMarkArraySize();
    const std::int32_t kept = std::min(old, n);
    // Also takes zero and negative sizes, which keep no marks. The size reads back as 16
    // afterwards: after a call with 10, marks 10 to 15 exist and are 0.
    if (n <= 16) {
        std::uint32_t word = 0;
        for (std::int32_t i = 0; i < kept; ++i) word |= static_cast<std::uint32_t>(GetNodeMark(i)) << (2 * i);
        // The kept marks were gathered first because this call wipes them, and the new word is
        // stored after it for the same reason.
        FreeNodeMarks();
        m_InlineMarks = word;
        return;
    }
    const auto count = static_cast<std::uint16_t>(n);
    // The zeroed block gives the added marks the value 0 and lets the loop below simply OR the
    // kept ones in. The old marks are released only after they have been copied.
    auto* block = static_cast<std::uint8_t*>(std::calloc(MarkBlockSize(count), 1));
    if (!block) return;  // the old marks stay
    block[0] = static_cast<std::uint8_t>(count & 0xFF);
    block[1] = static_cast<std::uint8_t>(count >> 8);
    for (std::int32_t i = 0; i < kept; ++i) block[2 + i / 4] |= static_cast<std::uint8_t>(GetNodeMark(i) << (2 * (i % 4)));
    FreeNodeMarks();
    m_pMarks = block;
    // Cleared only once the pointer is in place, since from here on the union is read as a block.
    m_State &= static_cast<std::uint16_t>(~PROPERTY_INLINE_MARKS);
}

// ---- Entries and lists ----

clsPropertyEntry::clsPropertyEntry() : id(0) { property.SetNull(true); }

clsPropertyList::~clsPropertyList() { FreeEntries(); }

clsPropertyEntry* clsPropertyList::EntryAt(std::int32_t i) {
    return (i >= 0 && i < m_nCount) ? &m_pEntries[i] : nullptr;
}

const clsPropertyEntry* clsPropertyList::EntryAt(std::int32_t i) const {
    return (i >= 0 && i < m_nCount) ? &m_pEntries[i] : nullptr;
}

void clsPropertyList::FreeEntries() {
    delete[] m_pEntries;
    m_pEntries = nullptr;
    m_nCount = 0;
}

void clsPropertyList::SetSize(std::int16_t count, const std::int32_t* ids) {
    if (count < 0) count = 0;
    // An unchanged count keeps the entries and their properties, so only the IDs are rewritten.
    if (count != m_nCount) {
        if (m_nCount > 0) CORE_REPORT(CORE_ERROR, "Resized property list!");
        FreeEntries();
        if (count > 0) {
            m_pEntries = new clsPropertyEntry[static_cast<std::size_t>(count)];
            // Set after the allocation, so if new throws, the list is left empty and consistent.
            m_nCount = count;
        }
    }
    // Without ids the entries keep the IDs they have, 0 for new ones; Assign relies on this and
    // fills them in itself.
    for (std::int16_t i = 0; i < m_nCount && ids; ++i) m_pEntries[i].id = ids[i];
}

void clsPropertyList::Assign(const clsPropertyList& other) {
    if (this == &other) return;
    SetSize(other.m_nCount, nullptr);
    for (std::int16_t i = 0; i < m_nCount; ++i) {
        m_pEntries[i].id = other.m_pEntries[i].id;
        // With equal counts the old entries are reused. Assignment then keeps their scale limits
        // and marks a former reference as Changed when it ends up otherwise; fresh entries start
        // with no limits.
        m_pEntries[i].property = other.m_pEntries[i].property;
    }
}

// The first entry with the ID decides: if it is Null the answer is NOT_FOUND, even when a later
// duplicate has values. The count is at most 32767, so a real index never reaches NOT_FOUND.
std::int16_t clsPropertyList::IndexOf(std::int32_t id) const {
    for (std::int16_t i = 0; i < m_nCount; ++i)
        if (m_pEntries[i].id == id) return m_pEntries[i].property.IsNull() ? NOT_FOUND : i;
    return NOT_FOUND;
}

clsProperty* clsPropertyList::Find(std::int32_t id) {
    const std::int16_t i = IndexOf(id);
    return i == NOT_FOUND ? nullptr : &m_pEntries[i].property;
}

const clsProperty* clsPropertyList::Find(std::int32_t id) const {
    const std::int16_t i = IndexOf(id);
    return i == NOT_FOUND ? nullptr : &m_pEntries[i].property;
}

clsProperty* clsPropertyList::GetAt(std::int32_t index, std::int32_t* id) {
    clsPropertyEntry* entry = EntryAt(index);
    if (!entry) return nullptr;
    if (id) *id = entry->id;
    return &entry->property;
}

const clsProperty* clsPropertyList::GetAt(std::int32_t index, std::int32_t* id) const {
    const clsPropertyEntry* entry = EntryAt(index);
    if (!entry) return nullptr;
    if (id) *id = entry->id;
    return &entry->property;
}

// Searches by ID itself instead of through IndexOf, because it must reach Null entries too; this
// is how a new entry first gets its values. The returned pointer is good until the list is resized
// or freed.
clsProperty* clsPropertyList::Set(std::int32_t id, const clsProperty* property) {
    for (std::int16_t i = 0; i < m_nCount; ++i) {
        if (m_pEntries[i].id != id) continue;
        if (!property) {
            m_pEntries[i].property.SetNull(true);
            return nullptr;
        }
        m_pEntries[i].property = *property;
        return &m_pEntries[i].property;
    }
    return nullptr;
}

void clsPropertyList::SetEntrySequence(std::int32_t id, std::uint16_t sequence, bool force) {
    for (std::int16_t i = 0; i < m_nCount; ++i) {
        if (m_pEntries[i].id != id) continue;
        clsProperty& p = m_pEntries[i].property;
        // SetReference marks the entry Changed and leaves the sequence at its old value, so the
        // sequence still has to be set afterwards.
        if (force && p.IsReference()) p.SetReference(0);
        if (force || p.GetSequence() != PROPERTY_ANY_SEQUENCE) p.SetSequence(sequence);
        return;
    }
}

// Dropping the reference after the sequence ends in the same state as the order in
// SetEntrySequence, because SetReference(0) does not touch the sequence. Without force, references
// normally stay as they are, since they carry 63.
void clsPropertyList::SetSequence(std::uint16_t sequence, bool force) {
    for (std::int16_t i = 0; i < m_nCount; ++i) {
        clsProperty& p = m_pEntries[i].property;
        if (force || p.GetSequence() != PROPERTY_ANY_SEQUENCE) p.SetSequence(sequence);
        if (force && p.IsReference()) p.SetReference(0);
    }
}

bool clsPropertyList::MarkChangedFrom(const clsPropertyList& other) {
    bool marked = false;
    for (std::int16_t i = 0; i < m_nCount; ++i) {
        // Entries are paired by position and the IDs are not compared, so both lists need the same
        // layout. Positions the other list lacks are skipped.
        const clsPropertyEntry* theirs = other.EntryAt(i);
        if (!theirs || !theirs->property.IsChanged()) continue;
        m_pEntries[i].property.SetNull(true);
        // SetNull marks only a former reference as Changed, so the flag is set explicitly for
        // plain entries.
        m_pEntries[i].property.SetChanged(true);
        marked = true;
    }
    return marked;
}

// ---- Overrides ----

clsPropertyOverrides::clsPropertyOverrides() : clsPropertyOverrides(nullptr) {}

clsPropertyOverrides::clsPropertyOverrides(const clsPropertyList* list) {
    if (list) m_List.Assign(*list);
    const std::int16_t count = m_List.GetCount();
    if (count > 0) m_pMasks = new std::uint32_t[static_cast<std::size_t>(count)]();
    // Lookups treat Null entries as absent, so without this SetMask would refuse sets whose copied
    // property was Null. Masks are paired with entries by index, so the list must keep its size
    // from here on.
    for (std::int16_t i = 0; i < count; ++i) m_List.EntryAt(i)->property.SetNull(false);
}

clsPropertyOverrides::~clsPropertyOverrides() { delete[] m_pMasks; }

bool clsPropertyOverrides::SetMask(std::int32_t set, std::uint32_t mask) {
    const std::int16_t i = m_List.IndexOf(set);
    if (i == clsPropertyList::NOT_FOUND) return false;
    m_pMasks[i] = mask;
    return true;
}

std::uint32_t clsPropertyOverrides::GetMask(std::int32_t set) const {
    // Suspending hides the masks without erasing them, so they apply again once it ends.
    if (m_bSuspended) return 0;
    const std::int16_t i = m_List.IndexOf(set);
    return i == clsPropertyList::NOT_FOUND ? 0 : m_pMasks[i];
}

void clsPropertyOverrides::Apply(clsProperty* target, std::int32_t set) const {
    // A set that is missing gives no source property, and a suspended table gives mask 0; in both
    // cases the target stays as it is.
    ApplyMask(target, m_List.Find(set), GetMask(set));
}

void clsPropertyOverrides::ApplyMask(clsProperty* target, const clsProperty* source, std::uint32_t mask) {
    if (!target || !source) return;
    if (mask & omStyleID) target->SetStyle(source->GetStyle());
    if (mask & omColor) target->SetColor(source->GetColor());
    if (mask & omLineStyle) target->SetLineStyle(source->GetLineStyleOnly());
    if (mask & omFillStyle) target->SetFillStyle(source->GetFillStyle());
    if (mask & omLineThickness) target->SetLineThickness(source->GetLineThickness());
    if (mask & omFillForeColor) target->SetFillForeColor(source->GetFillForeColor());
    if (mask & omFillBackColor) target->SetFillBackColor(source->GetFillBackColor());
    // The source's limit is already a table step, so with an unchanged table the target gets the
    // same index. A source without a limit gives 0, which removes the target's.
    if (mask & omMinVScl) target->SetMinScale(source->GetMinScale());
    if (mask & omMaxVScl) target->SetMaxScale(source->GetMaxScale());
    if (mask & omVisible) target->SetVisible(source->IsVisible());
    if (mask & omHitable) target->SetHitable(source->IsHitable());
    if (mask & omSelectable) target->SetSelectable(source->IsSelectable());
    if (mask & omLocked) target->SetLocked(source->IsLocked());
    if (mask & omSnapRequired) target->SetSnapRequired(source->IsSnapRequired());
    if (mask & omNodeBitmap) target->SetNodeBitmap(source->GetNodeBitmap());
    if (mask & omNearNodeBitmap) target->SetNearNodeBitmap(source->GetNearNodeBitmap());
    if (mask & omFarNodeBitmap) target->SetFarNodeBitmap(source->GetFarNodeBitmap());
    if (mask & omPriority) target->SetPriority(source->GetPriority());
}
