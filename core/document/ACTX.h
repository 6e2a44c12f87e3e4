// The query context: what a spatial query may see. It holds the display scale, five
// tri-state filters (visible, hitable, selectable, editable, inside the scale range), the
// view flag and the order of data sources, and answers whether an area, a data source or an
// object's display property passes. Every query embeds one.
#pragma once

#include <cstdint>

#include "core/export.h"

class clsDatasource;
class clsDrawnObject;

// Verdicts of the query tests.
inline constexpr std::int32_t qryMatch = 0;
inline constexpr std::int32_t qryNoMatch = static_cast<std::int32_t>(0xF77DFFFFu);
inline constexpr std::int32_t qryOtherSequence = static_cast<std::int32_t>(0xF77DFFFEu);
inline constexpr std::int32_t qryOverview = static_cast<std::int32_t>(0xF77DFFFDu);

// The sequence of a display property that matches every sequence of its property set.
inline constexpr std::uint16_t ANY_SEQUENCE = 63;

class ORBEL_API clsQueryContext {
public:
    // Every filter -1 (anything passes), no scale.
    clsQueryContext() = default;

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
    // Forgets the verdicts kept per area (before each run).
    void ClearCache() {}
    // Non-zero while the context runs for the view.
    void SetViewFlag(std::int32_t value) { m_nViewFlag = value; }
    std::int32_t GetViewFlag() const { return m_nViewFlag; }
    // -1 reverses the order of CompareDataSources.
    void SetOrder(std::int16_t order) { m_nOrder = order; }
    std::int16_t GetOrder() const { return m_nOrder; }

    // qryMatch: no area display overrides can be attached yet, so every area passes.
    std::int32_t TestArea(std::int32_t areaID);
    // qryNoMatch for a disabled data source, an invisible one under a visible filter of 1,
    // and, with a scale set, one whose scale range (minimum to maximum, both included)
    // the scale filter refuses; else qryMatch (no record: qryMatch).
    std::int32_t TestDatasource(const clsDatasource* source) const;
    // With no property set (0x7fffffff) qryMatch. Else the object's effective display
    // property for the set: qryOtherSequence when its sequence is neither the given one nor
    // 63; qryNoMatch when a filter refuses its visible, hitable, selectable or locked flag
    // or, with a scale set, its scale range (0 for no limit); else qryMatch.
    std::int32_t TestProperty(clsDrawnObject* object, std::int32_t propertySet, std::int16_t sequence) const;
    // -1 when the first record comes first (its priority is higher), 1 when the second
    // does, 0 for equal priorities; reversed when the order is -1. A missing record comes
    // after any record.
    std::int32_t CompareDataSources(const clsDatasource* first, const clsDatasource* second) const;

private:
    std::int32_t m_nScale = -1;
    std::int32_t m_nVisible = -1;
    std::int32_t m_nHitable = -1;
    std::int32_t m_nSelectable = -1;
    std::int32_t m_nEditable = -1;
    std::int32_t m_nScaleFilter = -1;
    std::int32_t m_nViewFlag = 0;
    std::int16_t m_nOrder = 0;
};
