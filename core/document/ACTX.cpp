#include "core/document/ACTX.h"

#include "core/objects/DRAWNOBJ.h"
#include "core/objects/PROXYSHP.h"
#include "core/storage/DATASRC.h"
#include "orbel/COREVAR.h"

namespace {
// A limit of 0 (or less) leaves that side open.
bool ScaleInside(std::int32_t scale, std::int32_t low, std::int32_t high) {
    return (low <= 0 || scale >= low) && (high <= 0 || scale <= high);
}
}  // namespace

void clsQueryContext::ResetFilters() {
    m_nVisible = m_nHitable = m_nSelectable = m_nEditable = m_nScaleFilter = -1;
}

void clsQueryContext::SetScale(std::int32_t scale) {
    m_nScale = scale;
    if (clsShapeVariables* variables = GetCurrentDocShapeVariables())
        variables->Set(SHAPE_VARIABLE_SCALE, scale == -1 ? clsVariant() : MakeDoubleVariant(scale));
}

std::int32_t clsQueryContext::TestArea(std::int32_t) { return qryMatch; }

std::int32_t clsQueryContext::TestDatasource(const clsDatasource* source) const {
    if (!source) return qryMatch;
    if (!source->IsEnabled() || !Passes(source->IsVisible(), m_nVisible)) return qryNoMatch;
    if (m_nScale != -1 &&
        !Passes(ScaleInside(m_nScale, source->GetMinScale(), source->GetMaxScale()), m_nScaleFilter))
        return qryNoMatch;
    return qryMatch;
}

std::int32_t clsQueryContext::TestProperty(clsDrawnObject* object, std::int32_t propertySet,
                                           std::int16_t sequence) const {
    if (propertySet == UNASSIGNED_LONG) return qryMatch;
    if (!object) return qryNoMatch;
    const clsProperty* property = object->GetEffectiveProperty(propertySet);
    const std::uint16_t own = property->GetSequence();
    if (own != static_cast<std::uint16_t>(sequence) && own != ANY_SEQUENCE) return qryOtherSequence;
    if (!Passes(property->IsVisible(), m_nVisible) || !Passes(property->IsHitable(), m_nHitable) ||
        !Passes(property->IsSelectable(), m_nSelectable) || !Passes(!property->IsLocked(), m_nEditable))
        return qryNoMatch;
    if (m_nScale != -1 &&
        !Passes(ScaleInside(m_nScale, property->GetMinScale(), property->GetMaxScale()), m_nScaleFilter))
        return qryNoMatch;
    return qryMatch;
}

std::int32_t clsQueryContext::CompareDataSources(const clsDatasource* first, const clsDatasource* second) const {
    std::int32_t order = 0;
    if (first && second) {
        const std::int16_t a = first->GetPriority(), b = second->GetPriority();
        order = a > b ? -1 : (a < b ? 1 : 0);
    } else if (first != second) {
        order = first ? -1 : 1;
    }
    return m_nOrder == -1 ? -order : order;
}
