// The query context: what a spatial query may see. It holds the display scale, five
// tri-state filters (visible, hitable, selectable, editable, inside the scale range), the
// view flag, the order of data sources, a filter on data-source IDs and the display
// overrides a view lends it (per data source, per area, client data), and answers whether a
// data source, an area, an object's display property or a marker group passes. Every query
// embeds one.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "orbel/BASEKITS_SORTED.h"

class clsCoreDoc;
class clsDatasource;
class clsDrawnObject;
class clsShape;

// Verdicts of the query tests.
inline constexpr std::int32_t qryMatch = 0;
inline constexpr std::int32_t qryNoMatch = static_cast<std::int32_t>(0xF77DFFFFu);
inline constexpr std::int32_t qryOtherSequence = static_cast<std::int32_t>(0xF77DFFFEu);
inline constexpr std::int32_t qryOverview = static_cast<std::int32_t>(0xF77DFFFDu);

// The sequence of a display property that matches every sequence of its property set.
inline constexpr std::uint16_t ANY_SEQUENCE = 63;

// The attribute word of a data source.
enum DatasourceAttrs : std::int16_t {
    dsrcAttrUnknown = -1,
    dsrcAttrBackdrop = 1,
    dsrcAttrReadOnly = 2,
    dsrcAttrEditable = 3,
};

// A view's display override of one area. A limit of 0 is open.
struct clsAreaProperty {
    std::int32_t MinScale = 0;
    std::int32_t MaxScale = 0;
    std::uint8_t Visible = 1;
    std::uint8_t Active = 1;

    void SetVisible(bool on) { Visible = on ? 1 : 0; }
};

// The key 0x7fffffff holds the default of every area without an entry of its own.
struct clsAreaPropertyEntry {
    std::int32_t AreaID = 0;
    clsAreaProperty Property;
};

// A view's display override of one data source: a field counts only when its bit of
// OverrideMask is set (omMinVScl, omMaxVScl, omVisible, omActive of OverrideFlags).
struct clsDatasourceProperty {
    std::int32_t MinScale = 0;
    std::int32_t MaxScale = 0;
    std::int32_t Reserved = 0;
    std::int16_t Priority = 0;
    std::uint8_t Visible = 0;
    std::uint8_t Active = 0;
    std::uint32_t OverrideMask = 0;
};

struct clsDatasourcePropertyEntry {
    std::uint16_t SourceID = 0;
    clsDatasourceProperty Property;
};

// The order of the sorted lists of entries a view lends the context: by key, unsigned.
ORBEL_API int CompareAreaPropertyEntries(const void* a, const void* b, std::intptr_t context);
ORBEL_API int CompareDatasourcePropertyEntries(const void* a, const void* b, std::intptr_t context);

// A view's record of one marker group: the scale word holds the minimum (low byte) and
// maximum (high byte) step of the shared visible-scale table (0: open), the flag word
// visible (bit 0) and hitable (bit 1).
inline constexpr std::int32_t MARKER_GROUPS = 256;
inline constexpr std::uint16_t MARKER_VISIBLE = 0x1;
inline constexpr std::uint16_t MARKER_HITABLE = 0x2;
struct clsMarkerProperty {
    std::uint16_t ScaleWord = 0;
    std::uint16_t FlagWord = MARKER_VISIBLE;
    // The shape the group's markers without one of their own are drawn with (none at first).
    // Set through SetShape, the record holds it: the dictionary it came from may go first.
    clsShape* Shape = nullptr;

    clsShape* GetShape() const { return Shape; }
    // Takes a core reference on the new shape and lets go of the old one; the record's owner
    // sets none before the record goes.
    ORBEL_API void SetShape(clsShape* shape);
    void SetVisible(bool on) {
        FlagWord = static_cast<std::uint16_t>(on ? FlagWord | MARKER_VISIBLE : FlagWord & ~MARKER_VISIBLE);
    }
};

class ORBEL_API clsQueryContext {
public:
    // Every filter -1 (anything passes), no scale, order 0, nothing attached. The scale
    // variable of the current document is left alone: a context made while a view draws
    // (the world data source makes one) must not empty the scale the drawing set.
    clsQueryContext();
    // Copies the filters, the scale (not into "_SCALE"), the order, the view flag, both
    // sets' elements and the borrowed pointers; never the area cache, which stays the
    // target's own (empty for a new context).
    clsQueryContext(const clsQueryContext& other);
    clsQueryContext& operator=(const clsQueryContext& other);
    ~clsQueryContext();

    // Tri-state pass test: -1 passes anything, 1 wants the flag set, 0 wants it clear, any
    // other value passes nothing.
    static bool Passes(bool flag, std::int32_t filter) {
        return filter == -1 || (filter == 1 && flag) || (filter == 0 && !flag);
    }

    // Also sets the current document's shape variable "_SCALE" to the scale (empty for -1),
    // which proxy shape rules read.
    void SetScale(std::int32_t scale);
    std::int32_t GetScale() const { return m_nScale; }
    void SetVisibleFilter(std::int32_t value) { m_nVisible = value; }
    void SetHitableFilter(std::int32_t value) { m_nHitable = value; }
    void SetSelectableFilter(std::int32_t value) { m_nSelectable = value; }
    void SetEditableFilter(std::int32_t value) { m_nEditable = value; }
    void SetScaleFilter(std::int32_t value) { m_nScaleFilter = value; }
    std::int32_t GetVisibleFilter() const { return m_nVisible; }
    std::int32_t GetHitableFilter() const { return m_nHitable; }
    std::int32_t GetSelectableFilter() const { return m_nSelectable; }
    std::int32_t GetEditableFilter() const { return m_nEditable; }
    std::int32_t GetScaleFilter() const { return m_nScaleFilter; }
    // All five filters back to -1.
    void ResetFilters();
    // Non-zero while the context runs for the view.
    void SetViewFlag(std::int32_t value) { m_nViewFlag = value; }
    std::int32_t GetViewFlag() const { return m_nViewFlag; }
    // -1 reverses the order of CompareDataSources.
    void SetOrder(std::int16_t order) { m_nOrder = order; }
    std::int16_t GetOrder() const { return m_nOrder; }

    // Source IDs (32-bit) the queries may search; empty: every data source.
    clsSortedSet& GetSourceFilter() { return m_SourceFilter; }
    const clsSortedSet& GetSourceFilter() const { return m_SourceFilter; }
    // A second set of 32-bit values, copied with the context and emptied on assignment;
    // no test reads it.
    clsSortedSet& GetExtraSet() { return m_ExtraSet; }
    // Borrowed from a view (never freed here), null for none. The entry lists must be
    // ordered by CompareDatasourcePropertyEntries and CompareAreaPropertyEntries; the client
    // data is a sorted list of 32-bit values. Changing them calls for a ResetCache.
    void SetDatasourcePropertyList(const clsSortedList* list) { m_pDatasourceProperties = list; }
    const clsSortedList* GetDatasourcePropertyList() const { return m_pDatasourceProperties; }
    void SetAreaPropertyList(const clsSortedList* list) { m_pAreaProperties = list; }
    const clsSortedList* GetAreaPropertyList() const { return m_pAreaProperties; }
    void SetClientDataFilter(const clsSortedList* list) { m_pClientData = list; }
    const clsSortedList* GetClientDataFilter() const { return m_pClientData; }

    // Empties the six area slots and works out the verdict of the areas without an entry of
    // their own (TestArea of 0x7fffffff when the area list holds that entry, else qryMatch).
    // Owners call it when a run begins and after changing the scale, filters or lists.
    void ResetCache();
    // The query's name for ResetCache.
    void ClearCache() { ResetCache(); }

    // May the data source be searched: qryMatch, qryNoMatch, or qryOverview when the scale
    // lies in its overview band (it is drawn in its overview form). The view's override of
    // the source (under its property source ID when it has one) replaces the scale limits,
    // visibility and activity its mask names. An attribute word other than backdrop,
    // read-only or editable is no match; it is reported once per record, since every
    // redraw asks again.
    std::int32_t ProcessQuery(const clsDatasource* source) const;
    // qryNoMatch for a disabled data source, an invisible one under a visible filter of 1,
    // and, with a scale set, one whose scale range (minimum to maximum, both included)
    // the scale filter refuses; else qryMatch (no record: qryMatch). Visibility and range
    // are the view's where its override names them, as in ProcessQuery. The data sets'
    // quick test before they are searched.
    std::int32_t TestDatasource(const clsDatasource* source) const;
    // May objects of the area be searched. Without an area list every area passes;
    // otherwise the area's entry decides (scale range, Visible, Active), an area without
    // one takes the default verdict of ResetCache. The last six verdicts are kept (area 0
    // never: it marks a free slot).
    std::int32_t TestArea(std::int32_t areaID);
    // With no property set (0x7fffffff) qryMatch. Else the object's effective display
    // property for the set: qryOtherSequence when its sequence is neither the low 16 bits
    // of the given one nor 63; qryNoMatch when a filter refuses its scale range (0: open)
    // or its visible, hitable, selectable or locked flag, or when the client-data filter is
    // not empty and lacks the object's client data (0x7fffffff, none, always passes).
    std::int32_t TestProperty(clsDrawnObject* object, std::int32_t propertySet, std::int32_t sequence) const;
    // The record of marker group index in a table of MARKER_GROUPS records: its scale
    // range, then its visible and hitable flags. A missing table or an index outside the
    // table is no match.
    std::int32_t TestMarkerProperty(std::int16_t index, const clsMarkerProperty* table) const;
    // qryNoMatch when the document is read-only and the query wants selectable or editable
    // objects (either filter 1). No write-permission object can be attached to a document
    // yet, so its read-only flag alone decides.
    std::int32_t TestReadOnly(const clsCoreDoc* document) const;
    // -1 when the first record comes first (its priority is higher), 1 when the second
    // does, 0 for equal priorities; reversed when the order is -1. A missing record comes
    // after any record.
    std::int32_t CompareDataSources(const clsDatasource* first, const clsDatasource* second) const;

    // The count of TestArea calls that consulted an area list, shared by every context; it
    // picks the slot a seventh area replaces.
    static std::int32_t GetAreaTestCount();

private:
    struct AreaSlot {
        std::int32_t key = 0;
        std::int32_t result = qryMatch;
    };
    static constexpr int AREA_SLOTS = 6;

    // TestArea's step after the cache: the entry's verdict under the scale and the filters.
    std::int32_t JudgeArea(const clsAreaProperty& property) const;
    // Scale inside [low, high] under the scale filter, with 0 limits open; true while no
    // scale test applies.
    bool PassesScale(std::int32_t low, std::int32_t high) const;
    void CopySettings(const clsQueryContext& other);

    clsSortedSet m_SourceFilter{4, nullptr};
    clsSortedSet m_ExtraSet{4, nullptr};
    const clsSortedList* m_pDatasourceProperties = nullptr;
    const clsSortedList* m_pAreaProperties = nullptr;
    AreaSlot m_Slots[AREA_SLOTS];
    AreaSlot m_DefaultSlot;
    std::int32_t m_nScale = -1;
    std::int32_t m_nVisible = -1;
    std::int32_t m_nHitable = -1;
    std::int32_t m_nSelectable = -1;
    std::int32_t m_nEditable = -1;
    std::int32_t m_nScaleFilter = -1;
    std::int32_t m_nViewFlag = 0;
    std::int16_t m_nOrder = 0;
    const clsSortedList* m_pClientData = nullptr;
};
