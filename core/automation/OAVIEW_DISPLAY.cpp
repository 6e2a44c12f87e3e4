#include <cstdint>

#include "core/automation/OAAREAPROP.h"
#include "core/automation/OABASE.h"
#include "core/automation/OAMARKPROP.h"
#include "core/automation/OASOURCE.h"
#include "core/automation/OASRCPROP.h"
#include "core/automation/OAVIEW_internal.h"
#include "core/document/COREDOC.h"
#include "core/storage/DATASRC.h"
#include "core/view/COREVIEW.h"
#include "core/view/GLOBALS.h"
#include "core/view/RENDERER_EXT.h"

// ---- Magnifier and transformation point ----

HRESULT clsMapView::get_Magnification(double* pVal) {
    clsMemberFrame frame;
    (void)pVal;
    return E_NOTIMPL;
}

HRESULT clsMapView::put_Magnification(double newVal) {
    clsMemberFrame frame;
    (void)newVal;
    return E_NOTIMPL;
}

HRESULT clsMapView::MagnifyAt(double X, double Y) {
    clsMemberFrame frame;
    (void)X, (void)Y;
    return E_NOTIMPL;
}

HRESULT clsMapView::get_MagnifierX(double* pVal) {
    clsMemberFrame frame;
    (void)pVal;
    return E_NOTIMPL;
}

HRESULT clsMapView::get_MagnifierY(double* pVal) {
    clsMemberFrame frame;
    (void)pVal;
    return E_NOTIMPL;
}

HRESULT clsMapView::MagnifyAtPointer() {
    clsMemberFrame frame;
    return E_NOTIMPL;
}

HRESULT clsMapView::IsPointInMagnifier(std::int32_t X, std::int32_t Y, VARIANT_BOOL* pVal) {
    clsMemberFrame frame;
    (void)X, (void)Y, (void)pVal;
    return E_NOTIMPL;
}

HRESULT clsMapView::ShowTransformationPoint() {
    clsMemberFrame frame;
    return E_NOTIMPL;
}

HRESULT clsMapView::HideTransformationPoint() {
    clsMemberFrame frame;
    return E_NOTIMPL;
}

HRESULT clsMapView::SetTransformationPoint(std::int32_t X, std::int32_t Y) {
    clsMemberFrame frame;
    (void)X, (void)Y;
    return E_NOTIMPL;
}

HRESULT clsMapView::GetTransformationPoint(IMapPoint** pVal) {
    clsMemberFrame frame;
    (void)pVal;
    return E_NOTIMPL;
}

// ---- Pen, pictures, shapes and renderers ----

HRESULT clsMapView::get_PenMode(std::int32_t* pVal) {
    clsMemberFrame frame;
    (void)pVal;
    return E_NOTIMPL;
}

HRESULT clsMapView::put_PenMode(std::int32_t newVal) {
    clsMemberFrame frame;
    (void)newVal;
    return E_NOTIMPL;
}

HRESULT clsMapView::SetPictureBounds(double X, double Y, double Width, double Height) {
    clsMemberFrame frame;
    (void)X, (void)Y, (void)Width, (void)Height;
    return E_NOTIMPL;
}

HRESULT clsMapView::SetPictureSize(std::int32_t Width, std::int32_t Height) {
    clsMemberFrame frame;
    (void)Width, (void)Height;
    return E_NOTIMPL;
}

HRESULT clsMapView::get_MinRenderSize(double* pVal) {
    clsMemberFrame frame;
    (void)pVal;
    return E_NOTIMPL;
}

HRESULT clsMapView::put_MinRenderSize(double newVal) {
    clsMemberFrame frame;
    (void)newVal;
    return E_NOTIMPL;
}

HRESULT clsMapView::RenderShape(BSTR ShapeName, double X, double Y, double Scale, double Rotation,
                                VARIANT_BOOL MapUnits, IMapProperty* Property) {
    clsMemberFrame frame;
    (void)ShapeName, (void)X, (void)Y, (void)Scale, (void)Rotation, (void)MapUnits, (void)Property;
    return E_NOTIMPL;
}

HRESULT clsMapView::SetShapePictureInfo(std::int32_t Width, std::int32_t Height, std::int16_t BorderWidth,
                                        std::uint32_t BackgroundColor, BSTR ShapeName, std::int32_t ShapeDictionary) {
    clsMemberFrame frame;
    (void)Width, (void)Height, (void)BorderWidth, (void)BackgroundColor, (void)ShapeName, (void)ShapeDictionary;
    return E_NOTIMPL;
}

HRESULT clsMapView::get_Renderers(IDispatch** pVal) {
    return Member(pVal, [&](clsCoreView& view) -> HRESULT {
        *pVal = nullptr;
        clsRendererCollection* collection = view.GetRenderers();
        if (!collection) return E_FAIL;
        return collection->QueryInterface(platform::com::IID_IDispatch, reinterpret_cast<void**>(pVal));
    });
}

// ---- Display records, markup, ink and refresh ----

HRESULT clsMapView::get_MarkerGroupProperty(std::int16_t GroupIndex, IMapMarkerProperty** pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = NewMapMarkerProperty(view.GetMarkerGroupRecord(GroupIndex), &view);
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT clsMapView::get_DatasourceProperty(VARIANT SourceNameOrID, IMapDatasourceProperty** pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = nullptr;
        // Named in the current document, as the document's own members name sources.
        const clsCoreDoc* doc = GetCurrentDoc();
        const std::uint16_t id = doc ? ResolveDatasourceID(*doc, SourceNameOrID) : NO_SOURCE_ID;
        if (id == NO_SOURCE_ID) return S_OK;
        clsDatasourceProperty record;
        view.FindDatasourceProperty(&record, id);
        *pVal = NewMapDatasourceProperty(id, record, &view);
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT clsMapView::get_AreaProperty(std::int32_t AreaID, IMapAreaProperty** pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        clsAreaProperty record;
        view.FindAreaProperty(&record, AreaID);
        *pVal = NewMapAreaProperty(AreaID, record, &view);
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT clsMapView::get_DefaultAreaProperty(IMapAreaProperty** pVal) {
    return get_AreaProperty(clsCoreView::DEFAULT_AREA_PROPERTY, pVal);
}

HRESULT clsMapView::ClearAreaProperties() {
    clsMemberFrame frame;
    return E_NOTIMPL;
}

HRESULT clsMapView::MarkupRaster(IMapFeatures* Features, IMapPolyRegion* region, IMapFeature* Raster) {
    clsMemberFrame frame;
    (void)Features, (void)region, (void)Raster;
    return E_NOTIMPL;
}

HRESULT clsMapView::LongToObject(std::int32_t lpObject, IDispatch** pVal) {
    clsMemberFrame frame;
    (void)lpObject, (void)pVal;
    return E_NOTIMPL;
}

HRESULT clsMapView::InkToPolylines(std::int32_t hInk, VARIANT_BOOL Snap) {
    clsMemberFrame frame;
    (void)hInk, (void)Snap;
    return E_NOTIMPL;
}

HRESULT clsMapView::InkToSelectionLasso(std::int32_t hInk, VARIANT UseFlagsPS) {
    clsMemberFrame frame;
    (void)hInk, (void)UseFlagsPS;
    return E_NOTIMPL;
}

HRESULT clsMapView::InkToRegion(std::int32_t hInk, IMapPolyRegion** pVal) {
    clsMemberFrame frame;
    (void)hInk, (void)pVal;
    return E_NOTIMPL;
}

HRESULT clsMapView::get_GestureX(std::int16_t* pVal) {
    clsMemberFrame frame;
    (void)pVal;
    return E_NOTIMPL;
}

HRESULT clsMapView::get_GestureY(std::int16_t* pVal) {
    clsMemberFrame frame;
    (void)pVal;
    return E_NOTIMPL;
}

HRESULT clsMapView::SetClientDataArray(std::intptr_t pClientDataArray, std::int16_t numElems) {
    clsMemberFrame frame;
    (void)pClientDataArray, (void)numElems;
    return E_NOTIMPL;
}

HRESULT clsMapView::Refresh() {
    clsMemberFrame frame;
    return E_NOTIMPL;
}

HRESULT clsMapView::UpdateNow() {
    clsMemberFrame frame;
    return E_NOTIMPL;
}

HRESULT clsMapView::StartBusyManager() {
    clsMemberFrame frame;
    return E_NOTIMPL;
}
