// MapView, the published face of one core view: its scale and centre, the conversions
// between view pixels and map coordinates, selection and hit tests at view points, the
// magnifier, the transformation point, the pen, the busy cursor and the view's display
// records. The control's View property and the renderer make them; a MapView holds its view
// weakly and never keeps it alive.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "platform/com/com.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsCoreView;

struct IMapAreaProperty;
struct IMapDatasourceProperty;
struct IMapDocument;
struct IMapFeature;
struct IMapFeatures;
struct IMapMarkerProperty;
struct IMapPoint;
struct IMapPolyRegion;
struct IMapProperty;
struct IUndoManager;

inline constexpr IID IID_IMapView{0x06B79891, 0x22D2, 0x9179, {0x69, 0xF5, 0xCA, 0x7F, 0x4B, 0x1A, 0x89, 0x67}};
inline constexpr IID CLSID_MapView{0x453A8A00, 0xA256, 0x4F94, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};

// In the type library's order. View coordinates are whole pixels; map coordinates, widths
// and heights are interface units (times the unit factor in, divided by it out). The
// optional UseFlagsPS is a 16-bit number, 1 when missing; one that does not convert gives
// E_FAIL. Without a core view every member but Paint and StartBusyManager answers
// "Invalid object".
struct IMapView : platform::com::IDispatch {
    // ---- Identity, document and extent ----
    // The same number for every MapView of the view while it lives.
    virtual HRESULT get_ID(std::int32_t* pVal) = 0;
    // A new MapDocument on each read; null and S_OK without a document.
    virtual HRESULT get_Document(IMapDocument** pVal) = 0;
    // Only a MapDocument of this engine over a live document; anything else E_FAIL.
    virtual HRESULT put_Document(IMapDocument* newVal) = 0;
    virtual HRESULT get_Left(double* pVal) = 0;
    virtual HRESULT get_Bottom(double* pVal) = 0;
    virtual HRESULT get_Width(double* pVal) = 0;
    virtual HRESULT get_Height(double* pVal) = 0;
    virtual HRESULT get_PropertySet(std::int32_t* pVal) = 0;
    virtual HRESULT put_PropertySet(std::int32_t newVal) = 0;

    // ---- Coordinate conversion ----
    virtual HRESULT HitWidthAtViewPt(std::int32_t X, std::int32_t Y, double* pVal) = 0;
    // Single ordinates through the view transform alone; the ...At forms through the
    // magnifier's transform inside the magnifier.
    virtual HRESULT ToMapX(std::int32_t X, double* pVal) = 0;
    virtual HRESULT ToMapY(std::int32_t Y, double* pVal) = 0;
    virtual HRESULT ToMapXAt(std::int32_t X, std::int32_t Y, double* pVal) = 0;
    virtual HRESULT ToMapYAt(std::int32_t X, std::int32_t Y, double* pVal) = 0;
    // Truncated toward zero (12.7 gives 12, -12.7 gives -12).
    virtual HRESULT FromMapX(double X, std::int32_t* pVal) = 0;
    virtual HRESULT FromMapY(double Y, std::int32_t* pVal) = 0;
    // Magnifier allowed for; the point's X and Y read the view coordinates unrounded.
    virtual HRESULT FromMap(double X, double Y, IMapPoint** pVal) = 0;
    virtual HRESULT ToMapW(std::int32_t Width, double* pVal) = 0;
    virtual HRESULT ToMapH(std::int32_t Height, double* pVal) = 0;
    virtual HRESULT FromMapW(double Width, std::int32_t* pVal) = 0;
    virtual HRESULT FromMapH(double Height, std::int32_t* pVal) = 0;

    // ---- Scale, centre and drawing ----
    virtual HRESULT get_Zoom(double* pVal) = 0;
    // A value outside 1e-30..1e30 changes nothing and still succeeds.
    virtual HRESULT put_Zoom(double newVal) = 0;
    virtual HRESULT ZoomTo(double Scale, double X, double Y) = 0;
    virtual HRESULT PanTo(double X, double Y) = 0;
    virtual HRESULT PanToWithoutUndo(double X, double Y) = 0;
    virtual HRESULT BlinkFeature(std::int32_t AID, std::int32_t FID, std::int32_t Delay, std::int32_t Count) = 0;
    virtual HRESULT get_SelectionOnly(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_SelectionOnly(VARIANT_BOOL newVal) = 0;
    // The view's own undo manager (zooms and pans).
    virtual HRESULT get_Undo(IUndoManager** pVal) = 0;
    // Paints what is pending now; Timeout is not used. S_OK also without a view.
    virtual HRESULT Paint(std::int32_t Timeout) = 0;
    // True opens one more double-buffering request, False closes one.
    virtual HRESULT get_DoubleBuffer(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_DoubleBuffer(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_ByteAlign(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_ByteAlign(VARIANT_BOOL newVal) = 0;
    // Whether the view holds a backdrop copy of its window; True takes a new one.
    virtual HRESULT get_Backdrop(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Backdrop(VARIANT_BOOL newVal) = 0;

    // ---- Selection and hit tests (view coordinates) ----
    virtual HRESULT TapAt(std::int32_t X, std::int32_t Y, VARIANT UseFlagsPS, double* pVal) = 0;
    virtual HRESULT SelectAt(std::int32_t X, std::int32_t Y, VARIANT UseFlagsPS, std::int32_t* pVal) = 0;
    virtual HRESULT SelectIn(std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                             VARIANT UseFlagsPS, std::int32_t* pVal) = 0;
    // New collections that own their lists.
    virtual HRESULT FeaturesIn(std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                               VARIANT UseFlagsPS, IMapFeatures** pVal) = 0;
    virtual HRESULT FeaturesContained(std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                                      VARIANT UseFlagsPS, IMapFeatures** pVal) = 0;
    virtual HRESULT FeaturesIntersecting(std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                                         VARIANT UseFlagsPS, IMapFeatures** pVal) = 0;
    virtual HRESULT FeaturesAt(std::int32_t X, std::int32_t Y, VARIANT UseFlagsPS, IMapFeatures** pVal) = 0;
    virtual HRESULT FeaturesNearTap(std::int32_t tapNumber, VARIANT UseFlagsPS, IMapFeatures** pVal) = 0;
    virtual HRESULT IsSelectionHitAt(std::int32_t X, std::int32_t Y, std::int32_t* pVal) = 0;
    virtual HRESULT IsSelectionHandlesHitAt(std::int32_t X, std::int32_t Y, std::int32_t* pVal) = 0;
    virtual HRESULT IsTransformationPointHitAt(std::int32_t X, std::int32_t Y, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT IsMarkerHitAt(std::int32_t X, std::int32_t Y, std::int32_t* pVal) = 0;
    virtual HRESULT SelectModObjAt(std::int32_t X, std::int32_t Y, VARIANT UseFlagsPS, std::int32_t* pVal) = 0;
    virtual HRESULT DeselectAll() = 0;
    virtual HRESULT DragAt(std::int32_t X, std::int32_t Y, std::int32_t* pVal) = 0;
    virtual HRESULT EndDrag() = 0;

    // ---- Magnifier and transformation point ----
    virtual HRESULT get_Magnification(double* pVal) = 0;
    virtual HRESULT put_Magnification(double newVal) = 0;
    virtual HRESULT MagnifyAt(double X, double Y) = 0;
    virtual HRESULT get_MagnifierX(double* pVal) = 0;
    virtual HRESULT get_MagnifierY(double* pVal) = 0;
    virtual HRESULT MagnifyAtPointer() = 0;
    virtual HRESULT IsPointInMagnifier(std::int32_t X, std::int32_t Y, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT ShowTransformationPoint() = 0;
    virtual HRESULT HideTransformationPoint() = 0;
    virtual HRESULT SetTransformationPoint(std::int32_t X, std::int32_t Y) = 0;
    virtual HRESULT GetTransformationPoint(IMapPoint** pVal) = 0;

    // ---- Pen, pictures, shapes and renderers ----
    // 0 to 3 stored as given, anything else as 3.
    virtual HRESULT get_PenMode(std::int32_t* pVal) = 0;
    virtual HRESULT put_PenMode(std::int32_t newVal) = 0;
    virtual HRESULT SetPictureBounds(double X, double Y, double Width, double Height) = 0;
    virtual HRESULT SetPictureSize(std::int32_t Width, std::int32_t Height) = 0;
    virtual HRESULT get_MinRenderSize(double* pVal) = 0;
    virtual HRESULT put_MinRenderSize(double newVal) = 0;
    // Property may be null; otherwise a MapProperty of this engine, else E_FAIL. Draws only
    // with MapUnits True.
    virtual HRESULT RenderShape(BSTR ShapeName, double X, double Y, double Scale, double Rotation,
                                VARIANT_BOOL MapUnits, IMapProperty* Property) = 0;
    virtual HRESULT SetShapePictureInfo(std::int32_t Width, std::int32_t Height, std::int16_t BorderWidth,
                                        std::uint32_t BackgroundColor, BSTR ShapeName,
                                        std::int32_t ShapeDictionary) = 0;
    // The view's external renderer collection (IDRenderers) through its IDispatch.
    virtual HRESULT get_Renderers(IDispatch** pVal) = 0;

    // ---- Display records, markup, ink and refresh ----
    // A group outside 0..255: null and S_OK.
    virtual HRESULT get_MarkerGroupProperty(std::int16_t GroupIndex, IMapMarkerProperty** pVal) = 0;
    // A source named as the document's members name one, in the current document; null and
    // S_OK when none resolves.
    virtual HRESULT get_DatasourceProperty(VARIANT SourceNameOrID, IMapDatasourceProperty** pVal) = 0;
    // The view's display record of the area (0x7FFFFFFF: the default one).
    virtual HRESULT get_AreaProperty(std::int32_t AreaID, IMapAreaProperty** pVal) = 0;
    virtual HRESULT get_DefaultAreaProperty(IMapAreaProperty** pVal) = 0;
    virtual HRESULT ClearAreaProperties() = 0;
    // region is accepted and not used.
    virtual HRESULT MarkupRaster(IMapFeatures* Features, IMapPolyRegion* region, IMapFeature* Raster) = 0;
    // Only numbers the control's events handed out resolve; 0 gives null.
    virtual HRESULT LongToObject(std::int32_t lpObject, IDispatch** pVal) = 0;
    // The ink and gesture members go to the control that owns the view; E_FAIL without one.
    virtual HRESULT InkToPolylines(std::int32_t hInk, VARIANT_BOOL Snap) = 0;
    virtual HRESULT InkToSelectionLasso(std::int32_t hInk, VARIANT UseFlagsPS) = 0;
    virtual HRESULT InkToRegion(std::int32_t hInk, IMapPolyRegion** pVal) = 0;
    virtual HRESULT get_GestureX(std::int16_t* pVal) = 0;
    virtual HRESULT get_GestureY(std::int16_t* pVal) = 0;
    // A host array handle (a SAFEARRAY* of 32-bit Longs as a number) and a count.
    virtual HRESULT SetClientDataArray(std::intptr_t pClientDataArray, std::int16_t numElems) = 0;
    virtual HRESULT Refresh() = 0;
    virtual HRESULT UpdateNow() = 0;
    // E_FAIL, nothing started, without a view or without a control owning it.
    virtual HRESULT StartBusyManager() = 0;
};

// A MapView over the core view (not owned; null until set), one reference.
ORBEL_API IMapView* NewMapView(clsCoreView* view = nullptr);
// Binds a MapView of this engine to the view; false for any other object.
ORBEL_API bool SetMapViewTarget(IUnknown* view, clsCoreView* target);
// The core view of a MapView of this engine; null for an unbound one or any other object.
ORBEL_API clsCoreView* MapViewTarget(IUnknown* view);
// The view's number, the same for every MapView over it while it lives; 0 for none.
ORBEL_API std::int32_t LiveViewID(clsCoreView* view);
