/*
 * Turns a query's scale and tri-state filters into verdicts: the tests gather an item's limits and
 * flags, for data sources with the view's override laid over them, and stop at the first refusal.
 * Area verdicts are kept in six slots and a default slot, while the other tests judge afresh at
 * each call. Kept verdicts do not follow later changes of scale, filters or lists, so ResetCache
 * must run between such a change and the next TestArea. The lists are borrowed and must outlive
 * their use here.
 */
#include "core/document/ACTX.h"

#include <climits>
#include <set>
#include <tuple>
#include <utility>

#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/PROXYSHP.h"
#include "core/objects/SHAPE.h"
#include "core/storage/DATASRC.h"
#include "orbel/BASEKITS.h"
#include "orbel/COREVAR.h"

namespace {
// Every context's TestArea that consults an area list counts here.
std::int32_t g_nAreaTests = 0;

bool InRange(std::int32_t v, std::int32_t low, std::int32_t high) { return low <= v && v <= high; }

// A limit of 0 (or less) leaves that side open.
bool ScaleInside(std::int32_t scale, std::int32_t low, std::int32_t high) {
    return (low <= 0 || scale >= low) && (high <= 0 || scale <= high);
}

// A data source's scale limits, visibility and activity as a view shows it: the view's
// record replaces the values its mask names. The tiles of a demand manager share the
// manager's record.
struct SourceValues {
    std::int32_t low, high;
    bool visible, active;
};

SourceValues AsViewed(const clsDatasource* source, const clsSortedList* records) {
    // A default entry has an empty mask, so a source without a record falls through to its own
    // four values. With only omVisible set, the record's visibility counts and its scales are
    // ignored, whatever they hold.
    clsDatasourcePropertyEntry entry;
    entry.SourceID = source->HasParentSource() ? source->GetParentSourceID() : source->GetSourceID();
    if (records) {
        clsDatasourcePropertyEntry found;
        if (records->Lookup(&entry, &found) == LIST_DONE) entry = found;
    }
    const clsDatasourceProperty& over = entry.Property;
    const std::uint32_t mask = over.OverrideMask;
    return {(mask & omMinVScl) ? over.MinScale : source->GetMinScale(),
            (mask & omMaxVScl) ? over.MaxScale : source->GetMaxScale(),
            (mask & omVisible) ? over.Visible != 0 : source->IsVisible(),
            (mask & omActive) ? over.Active != 0 : source->IsActive()};
}

template <typename T>
int CompareKeys(T a, T b) {
    // Compares instead of subtracting, since the difference of two unsigned keys would wrap.
    return a < b ? -1 : (a > b ? 1 : 0);
}

void CopyElements(const clsSortedSet& from, clsSortedSet* to) {
    std::int32_t value = 0;
    for (std::int32_t i = 0; from.GetAt(i, &value) == LIST_DONE; ++i) to->Add(&value);
}

// A record with a bad attribute word is asked about at every redraw: one box per record is
// enough. The ID and the word are part of the key, so a new record at a freed one's address
// or a record given another bad word is reported again.
bool FirstReportOf(const clsDatasource* source) {
    static std::set<std::tuple<const clsDatasource*, std::uint16_t, std::uint16_t>> reported;
    return reported.emplace(source, source->GetSourceID(), source->GetAttributes()).second;
}
}  // namespace

int CompareAreaPropertyEntries(const void* a, const void* b, std::intptr_t) {
    // As unsigned, area -1 sorts after the default key 0x7fffffff instead of before 0. A list
    // built in signed order could make Lookup miss entries.
    return CompareKeys(static_cast<std::uint32_t>(static_cast<const clsAreaPropertyEntry*>(a)->AreaID),
                       static_cast<std::uint32_t>(static_cast<const clsAreaPropertyEntry*>(b)->AreaID));
}

int CompareDatasourcePropertyEntries(const void* a, const void* b, std::intptr_t) {
    return CompareKeys(static_cast<const clsDatasourcePropertyEntry*>(a)->SourceID,
                       static_cast<const clsDatasourcePropertyEntry*>(b)->SourceID);
}

clsQueryContext::clsQueryContext() = default;

clsQueryContext::clsQueryContext(const clsQueryContext& other) { CopySettings(other); }

clsQueryContext& clsQueryContext::operator=(const clsQueryContext& other) {
    // Without this test a self-assignment would empty both sets before copying them.
    if (this == &other) return *this;
    m_SourceFilter.RemoveAll();
    m_ExtraSet.RemoveAll();
    CopySettings(other);
    return *this;
}

clsQueryContext::~clsQueryContext() = default;

// After an assignment the slots still hold verdicts reached under the target's former settings, so
// ResetCache has to run before the next TestArea.
void clsQueryContext::CopySettings(const clsQueryContext& other) {
    CopyElements(other.m_SourceFilter, &m_SourceFilter);
    CopyElements(other.m_ExtraSet, &m_ExtraSet);
    m_pDatasourceProperties = other.m_pDatasourceProperties;
    m_pAreaProperties = other.m_pAreaProperties;
    m_nScale = other.m_nScale;
    m_pClientData = other.m_pClientData;
    m_nVisible = other.m_nVisible;
    m_nHitable = other.m_nHitable;
    m_nSelectable = other.m_nSelectable;
    m_nEditable = other.m_nEditable;
    m_nScaleFilter = other.m_nScaleFilter;
    m_nOrder = other.m_nOrder;
    m_nViewFlag = other.m_nViewFlag;
}

void clsQueryContext::ResetFilters() {
    m_nVisible = m_nHitable = m_nSelectable = m_nEditable = m_nScaleFilter = -1;
}

void clsQueryContext::SetScale(std::int32_t scale) {
    m_nScale = scale;
    if (clsShapeVariables* variables = GetCurrentDocShapeVariables())
        variables->Set(SHAPE_VARIABLE_SCALE, scale == -1 ? clsVariant() : MakeDoubleVariant(scale));
}

std::int32_t clsQueryContext::GetAreaTestCount() { return g_nAreaTests; }

void clsQueryContext::ResetCache() {
    m_DefaultSlot.result = qryMatch;
    if (m_pAreaProperties) {
        clsAreaPropertyEntry key;
        key.AreaID = UNASSIGNED_LONG;
        clsAreaPropertyEntry found;
        // TestArea stores this verdict in the default slot and never in the six, so clearing those
        // afterwards cannot let an old answer in here. The call adds one to the shared count.
        if (m_pAreaProperties->Lookup(&key, &found) == LIST_DONE) m_DefaultSlot.result = TestArea(UNASSIGNED_LONG);
    }
    for (AreaSlot& slot : m_Slots) slot = AreaSlot{0, qryMatch};
}

bool clsQueryContext::PassesScale(std::int32_t low, std::int32_t high) const {
    if (m_nScaleFilter == -1 || m_nScale < 1) return true;
    // A limit of 0 becomes the end of the integer range: with 0 and 5000, scale 3000 is inside, so
    // a scale filter of 1 passes it and 0 refuses it.
    return Passes(InRange(m_nScale, low == 0 ? INT_MIN : low, high == 0 ? INT_MAX : high), m_nScaleFilter);
}

std::int32_t clsQueryContext::ProcessQuery(const clsDatasource* source) const {
    if (!source) return qryNoMatch;
    // Widened to 32 bits because the filter set holds four-byte elements and reads the value
    // through the pointer.
    const std::int32_t sourceID = source->GetSourceID();
    if (!m_SourceFilter.IsEmpty() && !m_SourceFilter.Contains(&sourceID)) return qryNoMatch;

    const SourceValues own = AsViewed(source, m_pDatasourceProperties);
    const std::int32_t low = own.low, high = own.high;
    const bool visible = own.visible;
    // A view's record can replace the source's activity but cannot make a disabled source active.
    const bool active = own.active && source->IsEnabled();

    if (m_nScaleFilter != -1 && m_nScale >= 1) {
        if (!Passes(InRange(m_nScale, low, high), m_nScaleFilter)) return qryNoMatch;
        // With limits 1000 and 50000 and an overview scale of 20000, scale 30000 answers
        // qryOverview and scale 10000 goes on to the tests below.
        if (InRange(m_nScale, source->GetOverviewScale(), high)) return qryOverview;
    }
    // One active flag answers three filters, so a query wanting hitable 1 and editable 0 gets no
    // match here.
    if (!Passes(visible, m_nVisible) || !Passes(active, m_nHitable) || !Passes(active, m_nEditable) ||
        !Passes(active, m_nSelectable))
        return qryNoMatch;

    // The kind fixes what a source can offer: a backdrop none of the three, read-only hitable
    // alone, editable all. A filter of -1 asks nothing, so hitable 1 with the others at -1 refuses
    // a backdrop and admits the other two.
    switch (static_cast<std::int16_t>(source->GetAttributes())) {
        case dsrcAttrBackdrop:
            return m_nHitable == 1 || m_nEditable == 1 || m_nSelectable == 1 ? qryNoMatch : qryMatch;
        case dsrcAttrReadOnly:
            return m_nHitable == 0 || m_nEditable == 1 || m_nSelectable == 1 ? qryNoMatch : qryMatch;
        case dsrcAttrEditable:
            return m_nHitable == 0 || m_nEditable == 0 || m_nSelectable == 0 ? qryNoMatch : qryMatch;
        default:
            if (FirstReportOf(source)) CORE_REPORT(CORE_ERROR, "Bad value in ProcessQuery switch");
            return qryNoMatch;
    }
}

std::int32_t clsQueryContext::TestDatasource(const clsDatasource* source) const {
    if (!source) return qryMatch;
    // A view's record hides or shows the source for its searches as for its drawing.
    const SourceValues own = AsViewed(source, m_pDatasourceProperties);
    if (!source->IsEnabled() || !Passes(own.visible, m_nVisible)) return qryNoMatch;
    if (m_nScale != -1 && !Passes(ScaleInside(m_nScale, own.low, own.high), m_nScaleFilter)) return qryNoMatch;
    return qryMatch;
}

std::int32_t clsQueryContext::JudgeArea(const clsAreaProperty& property) const {
    if (!PassesScale(property.MinScale, property.MaxScale)) return qryNoMatch;
    const bool active = property.Active != 0;
    if (!Passes(property.Visible != 0, m_nVisible) || !Passes(active, m_nHitable) ||
        !Passes(active, m_nSelectable) || !Passes(active, m_nEditable))
        return qryNoMatch;
    return qryMatch;
}

std::int32_t clsQueryContext::TestArea(std::int32_t areaID) {
    if (!m_pAreaProperties) return qryMatch;
    g_nAreaTests = static_cast<std::int32_t>(static_cast<std::uint32_t>(g_nAreaTests) + 1u);

    // The first key of 0 ends the search and names the place for a new verdict; stop stays at 6
    // when all slots are taken.
    int stop = AREA_SLOTS;
    for (int i = 0; i < AREA_SLOTS; ++i) {
        if (m_Slots[i].key == 0) {
            stop = i;
            break;
        }
        if (m_Slots[i].key == areaID) return m_Slots[i].result;
    }

    clsAreaPropertyEntry key, entry;
    key.AreaID = areaID;
    // An area without an entry takes no slot: its lookup is repeated each time and answered with
    // the default.
    if (m_pAreaProperties->Lookup(&key, &entry) != LIST_DONE) return m_DefaultSlot.result;

    // The counter read as unsigned: once it wraps past 2^31 a signed remainder would be
    // negative and name no slot.
    AreaSlot* slot = areaID == UNASSIGNED_LONG ? &m_DefaultSlot
                     : stop < AREA_SLOTS      ? &m_Slots[stop]
                                              : &m_Slots[static_cast<std::uint32_t>(g_nAreaTests) % AREA_SLOTS];
    // With the slots full and the count at 20, the verdict replaces slot 2 (20 % 6).
    slot->key = areaID;
    slot->result = JudgeArea(entry.Property);
    return slot->result;
}

std::int32_t clsQueryContext::TestProperty(clsDrawnObject* object, std::int32_t propertySet,
                                           std::int32_t sequence) const {
    if (propertySet == UNASSIGNED_LONG) return qryMatch;
    if (!object) return qryNoMatch;
    const clsProperty* property = object->GetEffectiveProperty(propertySet);
    if (!property) return qryNoMatch;
    const std::uint16_t own = property->GetSequence();
    // Only 16 bits are compared, so a given 65541 matches a property of sequence 5. This comes
    // ahead of scale and flags, so qryOtherSequence is the answer even for a property those would
    // refuse.
    if (own != static_cast<std::uint16_t>(sequence) && own != ANY_SEQUENCE) return qryOtherSequence;
    if (!PassesScale(property->GetMinScale(), property->GetMaxScale())) return qryNoMatch;
    if (!Passes(property->IsVisible(), m_nVisible) || !Passes(property->IsHitable(), m_nHitable) ||
        !Passes(property->IsSelectable(), m_nSelectable) || !Passes(!property->IsLocked(), m_nEditable))
        return qryNoMatch;
    const std::int32_t data = object->GetClientData();
    if (m_pClientData && data != UNASSIGNED_LONG && !m_pClientData->IsEmpty() && !m_pClientData->Contains(&data))
        return qryNoMatch;
    return qryMatch;
}

void clsMarkerProperty::SetShape(clsShape* shape) {
    if (shape == Shape) return;
    if (shape) shape->CoreAddRef();
    // The record already points at the new shape when the old one is let go, so it is never left
    // naming a shape this call destroys.
    clsShape::ReleaseAndDestroy(std::exchange(Shape, shape));
}

std::int32_t clsQueryContext::TestMarkerProperty(std::int16_t index, const clsMarkerProperty* table) const {
    // A group index that would read outside the view's records is not wanted.
    if (!table || index < 0 || index >= MARKER_GROUPS) return qryNoMatch;
    const clsMarkerProperty& entry = table[index];
    // A ScaleWord of 0x0503 means step 3 for the minimum and step 5 for the maximum; GetVisScale
    // turns the steps into scales before the range test.
    if (!PassesScale(GetVisScale(entry.ScaleWord & 0xFF), GetVisScale(entry.ScaleWord >> 8))) return qryNoMatch;
    if (!Passes((entry.FlagWord & MARKER_VISIBLE) != 0, m_nVisible) ||
        !Passes((entry.FlagWord & MARKER_HITABLE) != 0, m_nHitable))
        return qryNoMatch;
    return qryMatch;
}

std::int32_t clsQueryContext::TestReadOnly(const clsCoreDoc* document) const {
    if (document && document->IsReadOnly() && (m_nSelectable == 1 || m_nEditable == 1)) return qryNoMatch;
    return qryMatch;
}

std::int32_t clsQueryContext::CompareDataSources(const clsDatasource* first, const clsDatasource* second) const {
    std::int32_t d = 0;
    if (first && second)
        d = std::int32_t{second->GetPriority()} - std::int32_t{first->GetPriority()};
    else if (first != second)
        d = first ? -1 : 1;
    if (m_nOrder == -1) d = -d;
    // Priorities 5 and 2 give d = -3 and so -1: the first comes first. With order -1 the same pair
    // gives 1.
    return d > 0 ? 1 : (d < 0 ? -1 : 0);
}
