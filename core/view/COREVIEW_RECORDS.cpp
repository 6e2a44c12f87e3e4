// The view's display records of data sources and areas, its marker groups' largest marker
// size and its client data list, and how every query the view runs is given them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/automation/OAHAD.h"
#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/objects/SHAPE.h"
#include "core/storage/MARKSTG.h"
#include "core/view/COREVIEW.h"
#include "orbel/BASEKITS.h"

namespace {

// A copy of the record under the key into out (answered); a key not there yet joins the
// table with the default record first.
template <class Entry, class Key, class Record>
Record* FindRecord(clsSortedTable& table, Key key, Record* out) {
    // The entry starts out with the default record, so a key that is missing is stored with it and
    // the caller gets the same values. A mere look-up can therefore grow the table.
    Entry entry{key, Record{}};
    std::int32_t status = 0;
    const std::int32_t at = table.FindPosition(&entry, &status);
    if (status == 0) table.GetAt(at, &entry);
    else table.Add(&entry);
    // This comes after the search and the adding, so a null out still enters the key, and null is
    // returned.
    if (out) *out = entry.Property;
    return out;
}

// Replaces the entry of its key, or adds it in key order.
template <class Entry>
void StoreRecord(clsSortedTable& table, const Entry& entry) {
    std::int32_t status = 0;
    const std::int32_t at = table.FindPosition(&entry, &status);
    if (status == 0) table.SetAt(&entry, at);
    else table.Add(&entry);
}

}  // namespace

// The order comes from comparisons and not from x - y, which would overflow for a pair such as
// -2147483648 and 1.
int clsCoreView::CompareClientData(const void* a, const void* b, std::intptr_t) {
    const std::int32_t x = *static_cast<const std::int32_t*>(a);
    const std::int32_t y = *static_cast<const std::int32_t*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The caller gets a copy, so a change to it reaches the table only through SetDatasourceProperty.
clsDatasourceProperty* clsCoreView::FindDatasourceProperty(clsDatasourceProperty* out, std::uint16_t sourceID) {
    return FindRecord<clsDatasourcePropertyEntry>(m_DatasourceProperties, sourceID, out);
}

void clsCoreView::SetDatasourceProperty(std::uint16_t sourceID, const clsDatasourceProperty& record) {
    StoreRecord(m_DatasourceProperties, clsDatasourcePropertyEntry{sourceID, record});
}

clsAreaProperty* clsCoreView::FindAreaProperty(clsAreaProperty* out, std::int32_t areaID) {
    return FindRecord<clsAreaPropertyEntry>(m_AreaProperties, areaID, out);
}

// Only the table changes; no redraw is asked for. RenderView uses this to swap the records around
// a single run.
void clsCoreView::SetAreaProperty(std::int32_t areaID, const clsAreaProperty& record) {
    StoreRecord(m_AreaProperties, clsAreaPropertyEntry{areaID, record});
}

void clsCoreView::ClearAreaProperties() { m_AreaProperties.RemoveAll(); }

void clsCoreView::SetMarkerGroupProperty() {
    // The two maxima are independent and may come from different groups: visible shapes of 4 x 10
    // and 8 x 3 give 8 x 10. With no visible shape the size is 0 x 0.
    double width = 0, height = 0;
    for (std::int32_t group = 0; group < MARKER_GROUP_COUNT; ++group) {
        const clsMarkerProperty& record = m_pMarkerGroups[group];
        const clsShape* shape = record.GetShape();
        if (!shape || (record.FlagWord & MARKER_VISIBLE) == 0) continue;
        const Rectangle bounds = shape->GetBounds();
        width = std::max(width, std::abs(bounds.Width()));
        height = std::max(height, std::abs(bounds.Height()));
    }
    m_MaxMarkerSize = clsDSize(width, height);
    Rectangle extent = GetViewExtent();
    bool stop = false;
    OnNotify(NOTIFY_MARKERS_CHANGED, &extent, this, &stop);
}

void clsCoreView::SetClientDataArray(SAFEARRAY* array, std::int16_t count) {
    // The old list goes before the array is checked, so an array that fails validation leaves the
    // list empty.
    m_ClientData.RemoveAll();
    std::int32_t lower = 0, upper = 0;
    // Elements are 32-bit, as an object's client data is.
    if (ValidateHAD(array, sizeof(std::int32_t), 0, &lower, &upper) < 0) return;
    // The count can only shorten the range. With bounds 0 to 9, a count of 4 reads 0 to 3, a count
    // of 20 reads all ten, and 0 reads none.
    if (lower + count <= upper) upper = lower + count - 1;
    for (std::int32_t index = lower; index <= upper; ++index) {
        const void* element = HADElementPtr(array, index);
        if (!element) {
            CORE_REPORT(CORE_ERROR, "SetClientDataArray: Array access error!");
            // Values added before the failing element stay in the list.
            return;
        }
        std::int32_t value = 0;
        std::memcpy(&value, element, sizeof value);
        m_ClientData.Add(&value);
    }
    InvalidateAll(true);
}

// The context receives pointers to the view's own tables, so the view must outlive its use of
// them. The cache is reset last, once all three lists are in place.
void clsCoreView::LendDisplayRecords(clsQueryContext& context) const {
    context.SetDatasourcePropertyList(&m_DatasourceProperties);
    context.SetAreaPropertyList(&m_AreaProperties);
    context.SetClientDataFilter(&m_ClientData);
    context.ResetCache();
}

void clsCoreView::RedrawSelection() {
    clsSelection* selection = m_pDoc ? m_pDoc->GetActiveSelection() : nullptr;
    if (!selection) return;
    Rectangle bounds;
    selection->GetBounds(&bounds);
    selection->Notify(NOTIFY_SELECTION_REGION, &bounds);
}
