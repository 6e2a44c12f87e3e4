// MapView's magnifier and transformation point; its pen, pictures, shapes and renderers; its
// display records, raster markup, the objects and ink the control's events hand out, and
// the refresh and busy-cursor members.
#include <cstdint>
#include <string>

#include "core/automation/OAAREAPROP.h"
#include "core/automation/OABASE.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAFEATURES.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAMARKPROP.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPLYRGN.h"
#include "core/automation/OARENDER.h"
#include "core/automation/OASOURCE.h"
#include "core/automation/OASRCPROP.h"
#include "core/automation/OAVIEW_internal.h"
#include "core/automation/OAWRAP.h"
#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/storage/DATASRC.h"
#include "core/storage/RASTER.h"
#include "core/view/BUSY.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/OCX.h"
#include "core/view/RENDERER_EXT.h"
#include "platform/com/bstr.h"

namespace oaviewdisplay {

namespace com = platform::com;

// A view point: whole pixels as they came, no height, precision 3.
clsDPoint ViewPoint(std::int32_t x, std::int32_t y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 3); }

// What a pen mode outside 0..3 is stored as.
constexpr std::int32_t PEN_MODE_OTHER = 3;

}  // namespace oaviewdisplay

namespace com = platform::com;

// ---- Magnifier and transformation point ----

HRESULT clsMapView::get_Magnification(double* pVal) {
    // The lambda runs only with a live core view in hand. Without one Member answers "Invalid
    // object", so no body that goes through Member tests for a view itself.
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = view.GetMagnification();
        return S_OK;
    });
}

HRESULT clsMapView::put_Magnification(double newVal) {
    return Member([&](clsCoreView& view) {
        // The factor goes to the view unchanged, with no range check on this side, and S_OK tells
        // only that the view was reached.
        view.SetMagnification(newVal);
        return S_OK;
    });
}

HRESULT clsMapView::MagnifyAt(double X, double Y) {
    return Member([&](clsCoreView& view) {
        // X and Y are map coordinates, not the whole view pixels that IsPointInMagnifier takes, so
        // they are turned into a core point first.
        view.MagnifyAt(CorePointFromXY(X, Y));
        return S_OK;
    });
}

HRESULT clsMapView::get_MagnifierX(double* pVal) {
    // The centre is kept in core units and is divided by the unit factor on the way out. With a
    // factor of 100, a core x of 2500 would read as 25.
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToInterfaceUnits(view.GetMagnifierCentre().x);
        return S_OK;
    });
}

HRESULT clsMapView::get_MagnifierY(double* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToInterfaceUnits(view.GetMagnifierCentre().y);
        return S_OK;
    });
}

HRESULT clsMapView::MagnifyAtPointer() {
    return Member([&](clsCoreView& view) {
        view.MagnifyAtPointer();
        return S_OK;
    });
}

HRESULT clsMapView::IsPointInMagnifier(std::int32_t X, std::int32_t Y, VARIANT_BOOL* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToVariantBool(view.IsPointInMagnifier(oaviewdisplay::ViewPoint(X, Y)));
        return S_OK;
    });
}

HRESULT clsMapView::ShowTransformationPoint() {
    return Member([&](clsCoreView& view) {
        // Null means that no position is given. SetTransformationPoint calls the same view method
        // with the address of a converted point, so the two members differ only in this argument.
        view.SetTransformationPoint(nullptr);
        return S_OK;
    });
}

HRESULT clsMapView::HideTransformationPoint() {
    return Member([&](clsCoreView& view) {
        view.HideTransformationPoint();
        return S_OK;
    });
}

HRESULT clsMapView::SetTransformationPoint(std::int32_t X, std::int32_t Y) {
    return Member([&](clsCoreView& view) {
        // As ToMapXAt and ToMapYAt convert: inside the magnifier by its transform.
        const clsDPoint point = view.ToMapAt(oaviewdisplay::ViewPoint(X, Y));
        // The view gets the converted map point, not the pixels. The address is that of a local,
        // good only for the length of this call.
        view.SetTransformationPoint(&point);
        return S_OK;
    });
}

HRESULT clsMapView::GetTransformationPoint(IMapPoint** pVal) {
    return Member(pVal, [&](clsCoreView&) {
        *pVal = nullptr;
        // The point is the current document's, whichever document the view shows.
        const clsCoreDoc* doc = GetCurrentDoc();
        // A live view is not enough here: without a current document the result stays null and the
        // answer is E_FAIL, not "Invalid object".
        if (!doc) return E_FAIL;
        *pVal = NewMapPoint(doc->GetTransformationPointHeld());
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

// ---- Pen, pictures, shapes and renderers ----

HRESULT clsMapView::get_PenMode(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = view.GetPenMode();
        return S_OK;
    });
}

HRESULT clsMapView::put_PenMode(std::int32_t newVal) {
    return Member([&](clsCoreView& view) {
        // Out-of-range modes are not clamped to the nearest end: 2 is stored as 2, 7 as 3, and -1
        // also as 3 rather than 0.
        view.SetPenMode(newVal >= 0 && newVal <= 3 ? newVal : oaviewdisplay::PEN_MODE_OTHER);
        return S_OK;
    });
}

HRESULT clsMapView::SetPictureBounds(double X, double Y, double Width, double Height) {
    return Member([&](clsCoreView& view) {
        // All four numbers are in interface units, so width and height are scaled by the unit
        // factor just as the corner is. SetPictureSize takes whole numbers and passes them on
        // unscaled.
        view.SetPictureBounds(Rectangle(ToCoreUnits(X), ToCoreUnits(Y), ToCoreUnits(Width), ToCoreUnits(Height)));
        return S_OK;
    });
}

HRESULT clsMapView::SetPictureSize(std::int32_t Width, std::int32_t Height) {
    return Member([&](clsCoreView& view) {
        view.SetPictureSize(Width, Height);
        return S_OK;
    });
}

HRESULT clsMapView::get_MinRenderSize(double* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = view.GetMinRenderSize();
        return S_OK;
    });
}

HRESULT clsMapView::put_MinRenderSize(double newVal) {
    return Member([&](clsCoreView& view) {
        view.SetMinRenderSize(newVal);
        return S_OK;
    });
}

HRESULT clsMapView::RenderShape(BSTR ShapeName, double X, double Y, double Scale, double Rotation,
                                VARIANT_BOOL MapUnits, IMapProperty* Property) {
    return Member([&](clsCoreView& view) {
        const clsProperty* property = nullptr;
        // A null Property is allowed and reaches the view as null. An object that is given but has
        // no core property behind it ends the call before anything is drawn, so a wrong argument
        // is never mistaken for a missing one.
        if (Property) {
            property = MapPropertyTarget(Property);
            if (!property) return E_FAIL;
        }
        const std::string name = com::bstr_to_utf8(ShapeName);
        // Only the position is converted to core units; Scale and Rotation go through as given.
        // The name must stay in its local string, since c_str() points into it for the whole call.
        view.RenderShape(name.c_str(), ToCoreUnits(X), ToCoreUnits(Y), Scale, Rotation, FromVariantBool(MapUnits),
                         property);
        return S_OK;
    });
}

HRESULT clsMapView::SetShapePictureInfo(std::int32_t Width, std::int32_t Height, std::int16_t BorderWidth,
                                        std::uint32_t BackgroundColor, BSTR ShapeName, std::int32_t ShapeDictionary) {
    return Member([&](clsCoreView& view) {
        const std::string name = com::bstr_to_utf8(ShapeName);
        view.SetShapePictureInfo(Width, Height, BorderWidth, BackgroundColor, name.c_str(), ShapeDictionary);
        return S_OK;
    });
}

HRESULT clsMapView::get_Renderers(IDispatch** pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = nullptr;
        clsRendererCollection* collection = view.GetRenderers();
        // A view without a collection is not an error: the caller gets null with S_OK and has to
        // test the pointer as well as the result.
        if (!collection) return S_OK;
        // QueryInterface adds the reference that the caller later releases, so none is added here.
        return collection->QueryInterface(com::IID_IDispatch, reinterpret_cast<void**>(pVal));
    });
}

// ---- Display records, markup, ink and refresh ----

HRESULT clsMapView::get_MarkerGroupProperty(std::int16_t GroupIndex, IMapMarkerProperty** pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = nullptr;
        clsMarkerProperty* record = view.GetMarkerGroupRecord(GroupIndex);
        // A group the view has no record for, such as 300, leaves the result null with S_OK. Only
        // a failure to make the property object gives E_OUTOFMEMORY.
        if (!record) return S_OK;
        *pVal = NewMapMarkerProperty(record, &view);
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT clsMapView::get_DatasourceProperty(VARIANT SourceNameOrID, IMapDatasourceProperty** pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = nullptr;
        // Named in the current document, as the document's own members name sources.
        const clsCoreDoc* doc = GetCurrentDoc();
        // A missing document and a name that does not resolve both end up as NO_SOURCE_ID, so the
        // one test below covers them.
        const std::uint16_t id = doc ? ResolveDatasourceID(*doc, SourceNameOrID) : NO_SOURCE_ID;
        if (id == NO_SOURCE_ID) return S_OK;
        clsDatasourceProperty record;
        // This copy only seeds the new object. Its members find the record again by id on each get
        // and put, so a later change made through another object is still seen.
        view.FindDatasourceProperty(&record, id);
        *pVal = NewMapDatasourceProperty(id, record, &view);
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT clsMapView::get_AreaProperty(std::int32_t AreaID, IMapAreaProperty** pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        clsAreaProperty record;
        // AreaID is not looked up in a document here, so a number is not refused for having no
        // area; the view supplies a record with the defaults when it holds none for that key.
        view.FindAreaProperty(&record, AreaID);
        *pVal = NewMapAreaProperty(AreaID, record, &view);
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT clsMapView::get_DefaultAreaProperty(IMapAreaProperty** pVal) {
    // Going through get_AreaProperty keeps the null and missing-view answers the same. The object
    // carries the default key, so its puts change the view's default record.
    return get_AreaProperty(clsCoreView::DEFAULT_AREA_PROPERTY, pVal);
}

HRESULT clsMapView::ClearAreaProperties() {
    return Member([&](clsCoreView& view) {
        // MapAreaProperty objects handed out earlier keep their key and read the view afresh, so
        // after this call they do not go on showing the values they held before.
        view.ClearAreaProperties();
        return S_OK;
    });
}

HRESULT clsMapView::MarkupRaster(IMapFeatures* Features, IMapPolyRegion*, IMapFeature* Raster) {
    return Member([&](clsCoreView& view) {
        clsFeatureList* list = MapFeaturesList(Features);
        if (!list) return E_FAIL;
        clsRaster* raster = nullptr;
        if (Raster) {
            // The cast gives null both when there is no feature behind the object and when that
            // feature is not a raster, so one test refuses both. A null Raster skips this and
            // reaches the view as null.
            raster = dynamic_cast<clsRaster*>(FeatureBehind(Raster));
            if (!raster) return E_FAIL;
        }
        view.MarkupRaster(list, nullptr, raster);
        return S_OK;
    });
}

// The global LongToObject does the lookup; its leading :: is needed because the plain name would
// find this member instead.
HRESULT clsMapView::LongToObject(std::int32_t lpObject, IDispatch** pVal) {
    return Member(pVal, [&](clsCoreView&) {
        *pVal = nullptr;
        if (lpObject == 0) return S_OK;
        // Only what a running event lent resolves: a number is never taken for an address.
        IUnknown* object = ::LongToObject(lpObject);
        // A number that no longer resolves is an error, unlike 0, which is a valid way to say "no
        // object" and succeeds with null.
        if (!object) return E_INVALIDARG;
        return object->QueryInterface(com::IID_IDispatch, reinterpret_cast<void**>(pVal));
    });
}

HRESULT clsMapView::InkToPolylines(std::int32_t hInk, VARIANT_BOOL Snap) {
    return Member([&](clsCoreView& view) {
        clsViewControl* control = ControlOf(view);
        // E_FAIL here means the view is alive but no control owns it; a view that is gone has
        // already been answered with "Invalid object".
        if (!control) return E_FAIL;
        // The control's method takes a third argument that this member has no parameter for, so a
        // default Variant fills it.
        return control->InkToPolylines(hInk, Snap, com::Variant());
    });
}

HRESULT clsMapView::InkToSelectionLasso(std::int32_t hInk, VARIANT UseFlagsPS) {
    return Member([&](clsCoreView& view) {
        clsViewControl* control = ControlOf(view);
        if (!control) return E_FAIL;
        return control->InkToSelectionLasso(hInk, UseFlagsPS);
    });
}

HRESULT clsMapView::InkToRegion(std::int32_t hInk, IMapPolyRegion** pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = nullptr;
        clsViewControl* control = ControlOf(view);
        if (!control) return E_FAIL;
        IDispatch* region = nullptr;
        const HRESULT hr = control->InkToRegion(hInk, &region);
        // Success without a region is passed on as it is, with the result still null. Past this
        // line region holds a reference that has to be released.
        if (FAILED(hr) || !region) return hr;
        const HRESULT found = region->QueryInterface(IID_IMapPolyRegion, reinterpret_cast<void**>(pVal));
        // The query took its own reference for the caller, so the one from the control is dropped
        // whether the query worked or not; otherwise the region would leak.
        region->Release();
        // A failed query wins. Otherwise the control's own success code is returned, which need
        // not be S_OK.
        return FAILED(found) ? found : hr;
    });
}

HRESULT clsMapView::get_GestureX(std::int16_t* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        clsViewControl* control = ControlOf(view);
        // The control writes straight into pVal, and its result is returned unchanged. Without a
        // control pVal is left untouched.
        return control ? control->get_GestureX(pVal) : E_FAIL;
    });
}

HRESULT clsMapView::get_GestureY(std::int16_t* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        clsViewControl* control = ControlOf(view);
        return control ? control->get_GestureY(pVal) : E_FAIL;
    });
}

HRESULT clsMapView::SetClientDataArray(std::intptr_t pClientDataArray, std::int16_t numElems) {
    return Member([&](clsCoreView& view) {
        // The view checks the handle before it reads an element.
        view.SetClientDataArray(reinterpret_cast<SAFEARRAY*>(pClientDataArray), numElems);
        return S_OK;
    });
}

HRESULT clsMapView::Refresh() {
    return Member([&](clsCoreView& view) {
        // This marks the whole view for redrawing, while UpdateNow paints what is pending. Calling
        // Refresh and then UpdateNow redraws everything at once.
        view.InvalidateAll(true);
        return S_OK;
    });
}

HRESULT clsMapView::UpdateNow() {
    return Member([&](clsCoreView& view) {
        view.Paint(0);
        return S_OK;
    });
}

HRESULT clsMapView::StartBusyManager() {
    // No member frame: the busy cursor is started from the thread that calls.
    clsCoreView* view = GetTarget();
    clsViewControl* control = view ? ControlOf(*view) : nullptr;
    // One test covers both a view that is gone and a view without a control, so this member
    // answers E_FAIL where the others say "Invalid object".
    if (!control) return E_FAIL;
    // The busy cursor is tied to the control's window, which is why a view alone is not enough to
    // start it.
    BeginBusyFromSettings(control->window());
    return S_OK;
}
