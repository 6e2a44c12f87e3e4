#include "core/automation/OADOC_internal.h"

HRESULT clsMapDocument::TapsClear(std::int32_t*) { return E_NOTIMPL; }
HRESULT clsMapDocument::TapsClearLast(std::int32_t*) { return E_NOTIMPL; }
HRESULT clsMapDocument::TapsReverse(std::int32_t*) { return E_NOTIMPL; }
HRESULT clsMapDocument::TapsRetrieve(std::int32_t, IMapPoint**) { return E_NOTIMPL; }
HRESULT clsMapDocument::TapsLeft(double*) { return E_NOTIMPL; }
HRESULT clsMapDocument::TapsBottom(double*) { return E_NOTIMPL; }
HRESULT clsMapDocument::TapsWidth(double*) { return E_NOTIMPL; }
HRESULT clsMapDocument::TapsHeight(double*) { return E_NOTIMPL; }
HRESULT clsMapDocument::TapsGetHitRectangle(std::int32_t, IMapRectangle**) { return E_NOTIMPL; }
HRESULT clsMapDocument::TapsToPolyline(std::int32_t*) { return E_NOTIMPL; }
HRESULT clsMapDocument::TapsToCurve(VARIANT, std::int32_t*) { return E_NOTIMPL; }
HRESULT clsMapDocument::TapsToCircle(std::int32_t, double, std::int32_t*) { return E_NOTIMPL; }
HRESULT clsMapDocument::TapsToNTPolygon(std::int32_t*) { return E_NOTIMPL; }
HRESULT clsMapDocument::TapsToNTPolygonRing(IUnknown*, std::int32_t*) { return E_NOTIMPL; }
HRESULT clsMapDocument::PointsToNTPolygon(IUnknown*, std::int32_t*) { return E_NOTIMPL; }
HRESULT clsMapDocument::TapsToArc(std::int32_t*) { return E_NOTIMPL; }
HRESULT clsMapDocument::TapsToMapPoints(IUnknown**) { return E_NOTIMPL; }
HRESULT clsMapDocument::TapsSelectionReflect(std::int32_t*) { return E_NOTIMPL; }
HRESULT clsMapDocument::TapsSelect(std::int32_t, std::int32_t*) { return E_NOTIMPL; }
HRESULT clsMapDocument::get_TapSnappingModes(std::int32_t*) { return E_NOTIMPL; }
HRESULT clsMapDocument::put_TapSnappingModes(std::int32_t) { return E_NOTIMPL; }
