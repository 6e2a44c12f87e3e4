// The MapView class, shared by its files: OAVIEW.cpp (the object, its member table, identity,
// extent, conversions, scale and drawing, selection and hit tests) and OAVIEW_DISPLAY.cpp
// (the magnifier and transformation point, the pen, pictures, shapes and renderers, the
// display records, markup, ink and refresh).
#pragma once

#include <cstdint>

#include "core/automation/OABASE.h"
#include "core/automation/OAVIEW.h"

// Only references and pointers to these two classes appear in the declarations below, so forward
// declarations are enough. A source that calls into the core view or the control needs their full
// definitions.
class clsCoreView;
class clsViewControl;

// The vtable slots come from the order in IMapView, not from the order of the declarations here,
// so members can be regrouped freely. The override on each one turns a signature that drifts from
// the interface into a compile error. A member reaches its core view through Member below instead
// of keeping a pointer of its own, since the view can be gone while a client still holds this
// object.
class clsMapView final
    : public clsLinkedObject<clsMapView, IMapView, IID_IMapView, CLSID_MapView, clsCoreView> {
public:
    // Static, so the table belongs to the class and can be had without a MapView object or a live
    // view.
    static const platform::com::MemberTable& member_table();

    // Every member's frame: runs body(clsCoreView&) and answers what it answers; without a
    // live view it answers "Invalid object" and runs nothing.
    template <class F>
    HRESULT Member(F&& body) {
        // Constructed before the target is looked up and destroyed after the answer is computed,
        // so the frame spans the lookup, the body and the "Invalid object" path alike.
        clsMemberFrame frame;
        // Looked up afresh on each call. The reference handed to the body is meant for that call
        // only and should not be stored.
        clsCoreView* view = GetTarget();
        if (!view) return InvalidObject();
        return body(*view);
    }
    // The same for a member with one result: E_POINTER for a null one.
    template <class T, class F>
    HRESULT Member(T* out, F&& body) {
        // Capturing by reference is sound because the inner Member runs the lambda before it
        // returns. The live-view check comes first: with no view and a null result pointer the
        // answer is "Invalid object", not E_POINTER.
        return Member([&](clsCoreView& view) -> HRESULT {
            // Only the pointer is checked; the value behind it is not preset. The body has to
            // write the result itself, and on the "Invalid object" path the caller's variable
            // keeps what it held.
            if (!out) return platform::com::E_POINTER;
            return body(view);
        });
    }
    // The control whose window the view is; null for a view of its own (the renderer's,
    // a test's).
    static clsViewControl* ControlOf(const clsCoreView& view);

    // ---- Identity, document and extent (OAVIEW.cpp) ----
    HRESULT get_ID(std::int32_t* pVal) override;
    // Under COM's rules an interface pointer answered through an out parameter carries a reference
    // that the caller releases. The same holds for the other members here that answer an
    // interface.
    HRESULT get_Document(IMapDocument** pVal) override;
    HRESULT put_Document(IMapDocument* newVal) override;
    HRESULT get_Left(double* pVal) override;
    HRESULT get_Bottom(double* pVal) override;
    HRESULT get_Width(double* pVal) override;
    HRESULT get_Height(double* pVal) override;
    HRESULT get_PropertySet(std::int32_t* pVal) override;
    HRESULT put_PropertySet(std::int32_t newVal) override;

    // ---- Coordinate conversion (OAVIEW.cpp) ----
    HRESULT HitWidthAtViewPt(std::int32_t X, std::int32_t Y, double* pVal) override;
    // These take whole-number view coordinates and answer doubles, while the FromMap members go
    // the other way. A round trip that starts from a map value can therefore lose its fraction,
    // because many map values share one integer position.
    HRESULT ToMapX(std::int32_t X, double* pVal) override;
    HRESULT ToMapY(std::int32_t Y, double* pVal) override;
    // Takes both coordinates, so the answer may depend on Y as well as X, which the one-argument
    // ToMapX has no means to express.
    HRESULT ToMapXAt(std::int32_t X, std::int32_t Y, double* pVal) override;
    HRESULT ToMapYAt(std::int32_t X, std::int32_t Y, double* pVal) override;
    HRESULT FromMapX(double X, std::int32_t* pVal) override;
    HRESULT FromMapY(double Y, std::int32_t* pVal) override;
    HRESULT FromMap(double X, double Y, IMapPoint** pVal) override;
    HRESULT ToMapW(std::int32_t Width, double* pVal) override;
    HRESULT ToMapH(std::int32_t Height, double* pVal) override;
    HRESULT FromMapW(double Width, std::int32_t* pVal) override;
    HRESULT FromMapH(double Height, std::int32_t* pVal) override;

    // ---- Scale, centre and drawing (OAVIEW.cpp) ----
    HRESULT get_Zoom(double* pVal) override;
    HRESULT put_Zoom(double newVal) override;
    HRESULT ZoomTo(double Scale, double X, double Y) override;
    HRESULT PanTo(double X, double Y) override;
    HRESULT PanToWithoutUndo(double X, double Y) override;
    HRESULT BlinkFeature(std::int32_t AID, std::int32_t FID, std::int32_t Delay, std::int32_t Count) override;
    // VARIANT_BOOL is a 16-bit type whose true is -1, not 1. A bool has to be converted to
    // VARIANT_TRUE or VARIANT_FALSE on the way out, or a client that compares with True gets a
    // mismatch.
    HRESULT get_SelectionOnly(VARIANT_BOOL* pVal) override;
    HRESULT put_SelectionOnly(VARIANT_BOOL newVal) override;
    HRESULT get_Undo(IUndoManager** pVal) override;
    HRESULT Paint(std::int32_t Timeout) override;
    HRESULT get_DoubleBuffer(VARIANT_BOOL* pVal) override;
    HRESULT put_DoubleBuffer(VARIANT_BOOL newVal) override;
    HRESULT get_ByteAlign(VARIANT_BOOL* pVal) override;
    HRESULT put_ByteAlign(VARIANT_BOOL newVal) override;
    HRESULT get_Backdrop(VARIANT_BOOL* pVal) override;
    HRESULT put_Backdrop(VARIANT_BOOL newVal) override;

    // ---- Selection and hit tests (OAVIEW.cpp) ----
    HRESULT TapAt(std::int32_t X, std::int32_t Y, VARIANT UseFlagsPS, double* pVal) override;
    // The VARIANT arrives by value but its contents remain the caller's, as for any COM input
    // argument, so an implementation reads it and does not clear it.
    HRESULT SelectAt(std::int32_t X, std::int32_t Y, VARIANT UseFlagsPS, std::int32_t* pVal) override;
    HRESULT SelectIn(std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                     VARIANT UseFlagsPS, std::int32_t* pVal) override;
    HRESULT FeaturesIn(std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                       VARIANT UseFlagsPS, IMapFeatures** pVal) override;
    HRESULT FeaturesContained(std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                              VARIANT UseFlagsPS, IMapFeatures** pVal) override;
    HRESULT FeaturesIntersecting(std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                                 VARIANT UseFlagsPS, IMapFeatures** pVal) override;
    HRESULT FeaturesAt(std::int32_t X, std::int32_t Y, VARIANT UseFlagsPS, IMapFeatures** pVal) override;
    HRESULT FeaturesNearTap(std::int32_t tapNumber, VARIANT UseFlagsPS, IMapFeatures** pVal) override;
    // Answers a 32-bit number, as the handle and marker tests do, whereas the transformation-point
    // test answers a VARIANT_BOOL. The two kinds of result should not be compared with the same
    // constant.
    HRESULT IsSelectionHitAt(std::int32_t X, std::int32_t Y, std::int32_t* pVal) override;
    HRESULT IsSelectionHandlesHitAt(std::int32_t X, std::int32_t Y, std::int32_t* pVal) override;
    HRESULT IsTransformationPointHitAt(std::int32_t X, std::int32_t Y, VARIANT_BOOL* pVal) override;
    HRESULT IsMarkerHitAt(std::int32_t X, std::int32_t Y, std::int32_t* pVal) override;
    HRESULT SelectModObjAt(std::int32_t X, std::int32_t Y, VARIANT UseFlagsPS, std::int32_t* pVal) override;
    HRESULT DeselectAll() override;
    HRESULT DragAt(std::int32_t X, std::int32_t Y, std::int32_t* pVal) override;
    HRESULT EndDrag() override;

    // ---- Magnifier and transformation point (OAVIEW_DISPLAY.cpp) ----
    HRESULT get_Magnification(double* pVal) override;
    HRESULT put_Magnification(double newVal) override;
    HRESULT MagnifyAt(double X, double Y) override;
    HRESULT get_MagnifierX(double* pVal) override;
    HRESULT get_MagnifierY(double* pVal) override;
    HRESULT MagnifyAtPointer() override;
    HRESULT IsPointInMagnifier(std::int32_t X, std::int32_t Y, VARIANT_BOOL* pVal) override;
    HRESULT ShowTransformationPoint() override;
    HRESULT HideTransformationPoint() override;
    HRESULT SetTransformationPoint(std::int32_t X, std::int32_t Y) override;
    HRESULT GetTransformationPoint(IMapPoint** pVal) override;

    // ---- Pen, pictures, shapes and renderers (OAVIEW_DISPLAY.cpp) ----
    HRESULT get_PenMode(std::int32_t* pVal) override;
    HRESULT put_PenMode(std::int32_t newVal) override;
    HRESULT SetPictureBounds(double X, double Y, double Width, double Height) override;
    HRESULT SetPictureSize(std::int32_t Width, std::int32_t Height) override;
    HRESULT get_MinRenderSize(double* pVal) override;
    HRESULT put_MinRenderSize(double newVal) override;
    // A BSTR input belongs to the caller, and a null one conventionally means an empty string, so
    // the name cannot be assumed to be non-null.
    HRESULT RenderShape(BSTR ShapeName, double X, double Y, double Scale, double Rotation,
                        VARIANT_BOOL MapUnits, IMapProperty* Property) override;
    HRESULT SetShapePictureInfo(std::int32_t Width, std::int32_t Height, std::int16_t BorderWidth,
                                std::uint32_t BackgroundColor, BSTR ShapeName, std::int32_t ShapeDictionary) override;
    HRESULT get_Renderers(IDispatch** pVal) override;

    // ---- Display records, markup, ink and refresh (OAVIEW_DISPLAY.cpp) ----
    HRESULT get_MarkerGroupProperty(std::int16_t GroupIndex, IMapMarkerProperty** pVal) override;
    // A VARIANT lets one parameter carry either a name or a number, so its type tag has to be
    // examined before its value is read.
    HRESULT get_DatasourceProperty(VARIANT SourceNameOrID, IMapDatasourceProperty** pVal) override;
    HRESULT get_AreaProperty(std::int32_t AreaID, IMapAreaProperty** pVal) override;
    HRESULT get_DefaultAreaProperty(IMapAreaProperty** pVal) override;
    HRESULT ClearAreaProperties() override;
    HRESULT MarkupRaster(IMapFeatures* Features, IMapPolyRegion* region, IMapFeature* Raster) override;
    HRESULT LongToObject(std::int32_t lpObject, IDispatch** pVal) override;
    HRESULT InkToPolylines(std::int32_t hInk, VARIANT_BOOL Snap) override;
    HRESULT InkToSelectionLasso(std::int32_t hInk, VARIANT UseFlagsPS) override;
    HRESULT InkToRegion(std::int32_t hInk, IMapPolyRegion** pVal) override;
    HRESULT get_GestureX(std::int16_t* pVal) override;
    HRESULT get_GestureY(std::int16_t* pVal) override;
    // The array address travels as an integer of pointer width, so it is not cut short in a 64-bit
    // process. The element count is a signed 16-bit value, which limits one call to 32767
    // elements.
    HRESULT SetClientDataArray(std::intptr_t pClientDataArray, std::int16_t numElems) override;
    HRESULT Refresh() override;
    HRESULT UpdateNow() override;
    HRESULT StartBusyManager() override;
};
