#include "core/objects/PROPERTY.h"

#include <cstdlib>
#include <cstring>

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

std::uint16_t MarkBlockCount(const std::uint8_t* block) {
    return static_cast<std::uint16_t>(block[0] | (block[1] << 8));
}

}  // namespace

clsProperty::clsProperty() : m_State(PROPERTY_INLINE_MARKS), m_InlineMarks(0) { Reset(); }

clsProperty::clsProperty(std::uint32_t styleID) : clsProperty() {
    if (styleID != 0) SetReference(styleID);
    m_State &= static_cast<std::uint16_t>(~PROPERTY_CHANGED);
}

clsProperty::clsProperty(const clsProperty& other)
    : m_Style(0), m_Color(0), m_LineThickness(0), m_FillForeColor(0), m_FillBackColor(0),
      m_MinScale(other.m_MinScale), m_MaxScale(other.m_MaxScale), m_StyleWord(0), m_State(PROPERTY_INLINE_MARKS),
      m_Priority(0), m_InlineMarks(0) {
    AssignFields(other, false);
    m_State = static_cast<std::uint16_t>((m_State & ~PROPERTY_SEQUENCE_MASK) | other.GetSequence());
}

clsProperty& clsProperty::operator=(const clsProperty& other) {
    if (this == &other) return *this;
    const bool wasReference = IsReference();
    const std::uint32_t oldID = GetReference();
    AssignFields(other, false);
    m_State = static_cast<std::uint16_t>((m_State & ~PROPERTY_SEQUENCE_MASK) | other.GetSequence());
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
    const std::size_t size = MarkBlockSize(MarkBlockCount(source.m_pMarks));
    auto* block = static_cast<std::uint8_t*>(std::malloc(size));
    if (!block) return;  // the marks stay inline and empty
    std::memcpy(block, source.m_pMarks, size);
    m_pMarks = block;
    m_State &= static_cast<std::uint16_t>(~PROPERTY_INLINE_MARKS);
}

void clsProperty::FreeNodeMarks() {
    if (!(m_State & PROPERTY_INLINE_MARKS)) std::free(m_pMarks);
    m_InlineMarks = 0;
    m_State |= PROPERTY_INLINE_MARKS;
}

std::uint32_t clsProperty::GetReference() const {
    if (!IsReference()) return 0;
    return static_cast<std::uint32_t>(m_Color) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(m_LineThickness)) << 16);
}

void clsProperty::SetReference(std::uint32_t styleID) {
    if (styleID == 0) {
        if (IsReference()) m_State |= PROPERTY_CHANGED;
        m_State &= static_cast<std::uint16_t>(~PROPERTY_REFERENCE);
        return;
    }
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
    if (value == 0 && IsReference()) m_State |= PROPERTY_CHANGED;
    m_State = static_cast<std::uint16_t>((m_State & ~PROPERTY_SEQUENCE_MASK) | value);
}

void clsProperty::SetNull(bool isNull) {
    if (isNull) {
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

void clsProperty::SetLocked(bool locked) {
    if (locked)
        m_StyleWord |= PROPERTY_LOCKED;
    else
        m_StyleWord &= static_cast<std::uint16_t>(~PROPERTY_LOCKED);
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
    if (count != m_nCount) {
        if (m_nCount > 0) CORE_REPORT(CORE_ERROR, "Resized property list!");
        FreeEntries();
        if (count > 0) {
            m_pEntries = new clsPropertyEntry[static_cast<std::size_t>(count)];
            m_nCount = count;
        }
    }
    for (std::int16_t i = 0; i < m_nCount && ids; ++i) m_pEntries[i].id = ids[i];
}

void clsPropertyList::Assign(const clsPropertyList& other) {
    if (this == &other) return;
    SetSize(other.m_nCount, nullptr);
    for (std::int16_t i = 0; i < m_nCount; ++i) {
        m_pEntries[i].id = other.m_pEntries[i].id;
        m_pEntries[i].property = other.m_pEntries[i].property;
    }
}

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
        if (force && p.IsReference()) p.SetReference(0);
        if (force || p.GetSequence() != PROPERTY_ANY_SEQUENCE) p.SetSequence(sequence);
        return;
    }
}

void clsPropertyList::SetSequence(std::uint16_t sequence, bool force) {
    for (std::int16_t i = 0; i < m_nCount; ++i) {
        clsProperty& p = m_pEntries[i].property;
        if (force || p.GetSequence() != PROPERTY_ANY_SEQUENCE) p.SetSequence(sequence);
        if (force && p.IsReference()) p.SetReference(0);
    }
}
