#include "core/view/MAPOBJ.h"

#include "core/objects/DRAWNOBJ.h"

template <class Face>
HRESULT clsMapObjectMembers<Face>::get_ID(std::int32_t* pVal) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::put_ID(std::int32_t value) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::get_AreaID(std::int32_t* pVal) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::put_AreaID(std::int32_t value) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::Reassign() {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::ChangeID(std::int32_t NewAreaID, std::int32_t NewFeatureID) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::get_Timestamp(double* pVal) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::put_Timestamp(double value) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::Touch(VARIANT notify) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::BeginChange() {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::EndChange() {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::Changed() {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::Properties(std::int32_t PropertySet, std::int16_t Sequence, IMapProperty** pVal) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::PropertyChanged(std::int32_t PropertySet) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::get_IsLocked(VARIANT_BOOL* pVal) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::get_IsUpdatable(VARIANT_BOOL* pVal) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::Annotate(BSTR Text, BSTR FontName, double FontSize, std::int16_t PositionFlags, double OffsetX, double OffsetY, IMapObject** pVal) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::Unannotate() {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::get_Annotation(IMapObject** pVal) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::get_IsAnnotated(VARIANT_BOOL* pVal) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::get_MarkupFilter(std::int32_t* pVal) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::put_MarkupFilter(std::int32_t value) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::DestroyTrackingMarks(std::int16_t MarkerGroup) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::get_Is3D(VARIANT_BOOL* pVal) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::MoveTo(double X, double Y) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::get_Position(IMapPoint** pVal) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::put_Position(IMapPoint* value) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::get_Bounds(IMapRectangle** pVal) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::GetType(GUID* clsid) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::GetState(clsTrevastObjectState** ppState, const GUID* pGUID) {
    return E_NOTIMPL;
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::FreeState(clsTrevastObjectState* pState) {
    return E_NOTIMPL;
}

template class clsMapObjectMembers<IMapObject>;
template class clsMapObjectMembers<IMapUserObject>;
