#include "core/document/ACTX.h"

#include "core/objects/DRAWNOBJ.h"

void clsQueryContext::ResetFilters() {
    m_nVisible = m_nHitable = m_nSelectable = m_nEditable = m_nScaleFilter = -1;
}

std::int32_t clsQueryContext::TestArea(std::int32_t) { return qryMatch; }

std::int32_t clsQueryContext::TestProperty(clsDrawnObject* object, std::int32_t propertySet,
                                           std::int16_t sequence) const {
    if (propertySet == UNASSIGNED_LONG) return qryMatch;
    if (!object) return qryNoMatch;
    const clsProperty* property = object->GetEffectiveProperty(propertySet);
    const std::uint16_t own = property->GetSequence();
    if (own != static_cast<std::uint16_t>(sequence) && own != ANY_SEQUENCE) return qryOtherSequence;
    // The display property carries no visible, hitable or selectable bits yet: every
    // object counts as visible, hitable and selectable; a locked one is not editable.
    if (!Passes(true, m_nVisible) || !Passes(true, m_nHitable) || !Passes(true, m_nSelectable) ||
        !Passes(!property->IsLocked(), m_nEditable))
        return qryNoMatch;
    return qryMatch;
}
