/*
 * Puts a map view behind the IMapView automation interface. The members defined here, Paint
 * excepted, hand a lambda to Member, which supplies the core view; the lambda converts units and
 * types, calls the view and maps the outcome to an HRESULT. Map coordinates are scaled between
 * interface units and core units on the way through, while view coordinates pass as plain pixels.
 * Late-bound calls enter through kViewMembers, whose entries unpack the arguments and call the
 * same C++ members. The functions at the end create the wrapper, point it at a view and number the
 * live views through one shared list.
 */
#include "core/automation/OAVIEW.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "core/automation/OAAREAPROP.h"
#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAFEATURES.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAMARKPROP.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPLYRGN.h"
#include "core/automation/OARENDER.h"
#include "core/automation/OASRCPROP.h"
#include "core/automation/OAVIEW_internal.h"
#include "core/objects/FLIST.h"
#include "core/view/COREVIEW.h"
#include "core/view/OCX.h"
#include "orbel/COMUTIL.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "platform/com/automation.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oaview {
namespace {

// The optional property-set flag of the selection members: 1 when missing, otherwise the
// value as a 16-bit number; false when it does not convert.
bool ReadUseFlagsPS(const VARIANT& value, bool* flag) {
    // A caller that omits the argument gets the same result as one that passes a nonzero number,
    // so the selection members need no default of their own.
    if (VariantIsMissing(value)) {
        *flag = true;
        return true;
    }
    // The conversion goes into a local Variant, so the caller's argument keeps its type and value.
    // A string "2" or a Boolean True (-1 as a 16-bit number) yields true, 0 yields false, and
    // 70000 fails because it exceeds 16 bits; on failure *flag is left as it was.
    com::Variant number;
    if (FAILED(com::VariantChangeType(&number, &value, 0, com::VT_I2))) return false;
    *flag = number.iVal != 0;
    return true;
}

// A view ordinate or size truncated toward zero; a value no 32-bit number holds (or no
// number at all) is refused rather than wrapped.
HRESULT TruncatedPixels(double value, std::int32_t* out) {
    // Truncation comes before the range test, so 2147483647.9 becomes 2147483647 and is accepted,
    // while 2147483648.0 is refused. Both 0.7 and -0.7 give 0.
    const double whole = std::trunc(value);
    // The test is written as a negated "inside the range" because comparisons with NaN are false:
    // NaN therefore ends up in the refusal. Casting an out-of-range double to an integer would be
    // undefined behaviour, so this must stay ahead of the cast. *out is untouched on refusal.
    if (!(whole >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
          whole <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        return com::DISP_E_OVERFLOW;
    *out = static_cast<std::int32_t>(whole);
    return S_OK;
}

// Wraps integer view pixels as the point type the view's functions take. The pixels are not scaled
// to core units, unlike map coordinates, which go through CorePointFromXY. The third ordinate is
// passed as unassigned, not as 0.
clsDPoint ViewPoint(std::int32_t x, std::int32_t y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 3); }

// Maps a view point to core map coordinates with the view's transform alone. ToMapX and ToMapY use
// this, whereas ToMapXAt and ToMapYAt ask the view itself through ToMapAt. The result is still in
// core units, so callers apply ToInterfaceUnits.
clsDPoint ThroughInverse(const clsCoreView& view, const clsDPoint& point) {
    clsDPoint out;
    view.GetTransform().DeviceToWorld(&out, point);
    return out;
}

// A feature list from the view in a collection that owns it, tied to the view's document.
HRESULT OwnedFeatures(const clsCoreView& view, std::unique_ptr<clsFeatureList> list, IMapFeatures** pVal) {
    *pVal = NewMapFeatures(list.get(), true, 1, view.GetDocument());
    // On this path the unique_ptr still holds the list and frees it on return. Ownership is given
    // up only once the collection exists; releasing earlier would leak the list when creation
    // fails.
    if (!*pVal) return E_OUTOFMEMORY;
    list.release();
    return S_OK;
}

}  // namespace
}  // namespace oaview

using oaview::OwnedFeatures;
using oaview::ReadUseFlagsPS;
using oaview::ThroughInverse;
using oaview::TruncatedPixels;
using oaview::ViewPoint;

// ---- The object ----

clsViewControl* clsMapView::ControlOf(const clsCoreView& view) { return clsViewControl::OwnerOf(&view); }

// ---- Identity, document and extent ----

HRESULT clsMapView::get_ID(std::int32_t* pVal) {
    // The identifier comes from the numbering at the end of the file and is assigned when first
    // asked for, not when the view is created. Asking again for the same live view returns the
    // same number.
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = LiveViewID(&view);
        return S_OK;
    });
}

HRESULT clsMapView::get_Document(IMapDocument** pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        // A view without a document is not an error: the result is null with S_OK. E_OUTOFMEMORY
        // is kept for the case where a document exists but its wrapper could not be made.
        clsCoreDoc* doc = view.GetDocument();
        *pVal = doc ? NewMapDocument(doc) : nullptr;
        return doc && !*pVal ? E_OUTOFMEMORY : S_OK;
    });
}

HRESULT clsMapView::put_Document(IMapDocument* newVal) {
    return Member([&](clsCoreView& view) {
        // The target is resolved before the view is touched, so an argument with no core document
        // behind it gives E_FAIL and leaves the view with the document it had.
        clsCoreDoc* doc = MapDocumentTarget(newVal);
        if (!doc) return E_FAIL;
        // Leaving the document it has would destroy it when this is its last view, before
        // it is attached again.
        if (doc != view.GetDocument()) view.SetDocument(doc);
        // The repaint is requested only for a view that belongs to a control, and it happens even
        // when the document assigned is the one already shown.
        if (ControlOf(view)) view.InvalidateAll(true);
        return S_OK;
    });
}

HRESULT clsMapView::get_Left(double* pVal) {
    // The extent is held in core units, and the four extent getters convert just the ordinate or
    // size they return.
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToInterfaceUnits(view.GetViewExtent().MinX());
        return S_OK;
    });
}

HRESULT clsMapView::get_Bottom(double* pVal) {
    // Bottom is the smallest y of the extent: map y grows upward here, so the top edge is Bottom
    // plus Height.
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToInterfaceUnits(view.GetViewExtent().MinY());
        return S_OK;
    });
}

HRESULT clsMapView::get_Width(double* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToInterfaceUnits(view.GetViewExtent().Width());
        return S_OK;
    });
}

HRESULT clsMapView::get_Height(double* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToInterfaceUnits(view.GetViewExtent().Height());
        return S_OK;
    });
}

HRESULT clsMapView::get_PropertySet(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = view.GetPropertySet();
        return S_OK;
    });
}

HRESULT clsMapView::put_PropertySet(std::int32_t newVal) {
    return Member([&](clsCoreView& view) {
        view.SetPropertySet(newVal);
        return S_OK;
    });
}

// ---- Coordinate conversion ----

HRESULT clsMapView::HitWidthAtViewPt(std::int32_t X, std::int32_t Y, double* pVal) {
    // The question is asked in view pixels, but the answer is a map distance: the width of the
    // returned size, converted to interface units.
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToInterfaceUnits(view.HitWidthAtViewPt(ViewPoint(X, Y)).Width());
        return S_OK;
    });
}

HRESULT clsMapView::ToMapX(std::int32_t X, double* pVal) {
    // The missing ordinate is filled with 0, so the answer holds for view row 0. Where map x also
    // depends on the row, ToMapXAt is the member that takes both ordinates.
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToInterfaceUnits(ThroughInverse(view, ViewPoint(X, 0)).x);
        return S_OK;
    });
}

HRESULT clsMapView::ToMapY(std::int32_t Y, double* pVal) {
    // The counterpart of ToMapX, with the column fixed at 0.
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToInterfaceUnits(ThroughInverse(view, ViewPoint(0, Y)).y);
        return S_OK;
    });
}

HRESULT clsMapView::ToMapXAt(std::int32_t X, std::int32_t Y, double* pVal) {
    // Both ordinates go to ToMapAt, so the view can answer for that exact spot. A client wanting
    // the whole point makes two calls, this one and ToMapYAt, with the same X and Y.
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToInterfaceUnits(view.ToMapAt(ViewPoint(X, Y)).x);
        return S_OK;
    });
}

HRESULT clsMapView::ToMapYAt(std::int32_t X, std::int32_t Y, double* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToInterfaceUnits(view.ToMapAt(ViewPoint(X, Y)).y);
        return S_OK;
    });
}

HRESULT clsMapView::FromMapX(double X, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        // TruncatedPixels writes pVal and supplies the HRESULT, so a coordinate that lands beyond
        // 32-bit pixels is reported as DISP_E_OVERFLOW. The y of 0 is a filler, as in ToMapX.
        return TruncatedPixels(view.FromMapUnmagnified(CorePointFromXY(X, 0)).x, pVal);
    });
}

HRESULT clsMapView::FromMapY(double Y, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        return TruncatedPixels(view.FromMapUnmagnified(CorePointFromXY(0, Y)).y, pVal);
    });
}

HRESULT clsMapView::FromMap(double X, double Y, IMapPoint** pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        // Unlike FromMapX and FromMapY, this uses the view's own FromMap and does not truncate: a
        // view x of 12.7 reads 12.7 from the returned point, where truncation would give 12.
        const clsDPoint v = view.FromMap(CorePointFromXY(X, Y));
        // Scaled up so that the point's X and Y read the view coordinates themselves.
        *pVal = NewMapPoint(CorePointFromXY(v.x, v.y));
        // The point is a new object handed to the caller, so null can only mean that it could not
        // be made.
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT clsMapView::ToMapW(std::int32_t Width, double* pVal) {
    // A size is converted, not a position, so the view's origin plays no part. The other dimension
    // is passed as 0 and ignored in the result.
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToInterfaceUnits(view.ToMapSize(clsDSize(Width, 0)).Width());
        return S_OK;
    });
}

HRESULT clsMapView::ToMapH(std::int32_t Height, double* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToInterfaceUnits(view.ToMapSize(clsDSize(0, Height)).Height());
        return S_OK;
    });
}

HRESULT clsMapView::FromMapW(double Width, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        // The width is scaled to core units first because the transform works on those; the size
        // transform then yields pixels. TransformSize is used so that the scroll position does not
        // shift the result, as it would for a point.
        const clsDSize size = view.GetTransform().GetTransform().TransformSize(clsDSize(ToCoreUnits(Width), 0));
        return TruncatedPixels(size.Width(), pVal);
    });
}

HRESULT clsMapView::FromMapH(double Height, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        // Same steps as FromMapW with the roles of the two dimensions exchanged; the truncated
        // height is what the client receives.
        const clsDSize size = view.GetTransform().GetTransform().TransformSize(clsDSize(0, ToCoreUnits(Height)));
        return TruncatedPixels(size.Height(), pVal);
    });
}

// ---- Scale, centre and drawing ----

HRESULT clsMapView::get_Zoom(double* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = view.GetZoom();
        return S_OK;
    });
}

HRESULT clsMapView::put_Zoom(double newVal) {
    return Member([&](clsCoreView& view) {
        // The number is handed to the view as it is, with no range check and no unit conversion at
        // this level.
        view.SetZoom(newVal);
        return S_OK;
    });
}

HRESULT clsMapView::ZoomTo(double Scale, double X, double Y) {
    return Member([&](clsCoreView& view) {
        // Scale is passed through unchanged while X and Y are map coordinates and need scaling to
        // core units.
        view.ZoomTo(Scale, CorePointFromXY(X, Y));
        return S_OK;
    });
}

HRESULT clsMapView::PanTo(double X, double Y) {
    return Member([&](clsCoreView& view) {
        // The second argument is the sole difference from PanToWithoutUndo: true here, false
        // there. Keep the two in step when changing how the point is built.
        view.PanTo(CorePointFromXY(X, Y), true);
        return S_OK;
    });
}

HRESULT clsMapView::PanToWithoutUndo(double X, double Y) {
    return Member([&](clsCoreView& view) {
        view.PanTo(CorePointFromXY(X, Y), false);
        return S_OK;
    });
}

HRESULT clsMapView::BlinkFeature(std::int32_t AID, std::int32_t FID, std::int32_t Delay, std::int32_t Count) {
    return Member([&](clsCoreView& view) {
        view.BlinkFeature(AID, FID, Delay, Count);
        return S_OK;
    });
}

HRESULT clsMapView::get_SelectionOnly(VARIANT_BOOL* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToVariantBool(view.GetSelectionOnly());
        return S_OK;
    });
}

HRESULT clsMapView::put_SelectionOnly(VARIANT_BOOL newVal) {
    return Member([&](clsCoreView& view) {
        view.SetSelectionOnly(FromVariantBool(newVal));
        return S_OK;
    });
}

HRESULT clsMapView::get_Undo(IUndoManager** pVal) {
    // A new wrapper is made at each call around the view's own undo manager, so two reads give two
    // objects that act on the same history. The owning control is passed along with it.
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = NewUndoManager(&view.GetUndoManager(), ControlOf(view));
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT clsMapView::Paint(std::int32_t Timeout) {
    // No frame: a host paints whether or not the view is still there.
    if (clsCoreView* view = GetTarget()) view->Paint(Timeout);
    // S_OK is returned in both cases; a client cannot tell from the result whether a view was
    // there to paint.
    return S_OK;
}

HRESULT clsMapView::get_DoubleBuffer(VARIANT_BOOL* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToVariantBool(view.IsDoubleBuffered());
        return S_OK;
    });
}

HRESULT clsMapView::put_DoubleBuffer(VARIANT_BOOL newVal) {
    return Member([&](clsCoreView& view) {
        view.SetDoubleBuffer(FromVariantBool(newVal));
        return S_OK;
    });
}

HRESULT clsMapView::get_ByteAlign(VARIANT_BOOL* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToVariantBool(view.GetByteAlign());
        return S_OK;
    });
}

HRESULT clsMapView::put_ByteAlign(VARIANT_BOOL newVal) {
    return Member([&](clsCoreView& view) {
        view.SetByteAlign(FromVariantBool(newVal));
        return S_OK;
    });
}

HRESULT clsMapView::get_Backdrop(VARIANT_BOOL* pVal) {
    // The getter reports whether the view holds an offscreen at this moment, as a nonzero value.
    // The setter does not store a flag but has the view reset its offscreen.
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToVariantBool(view.GetOffscreen() != 0);
        return S_OK;
    });
}

HRESULT clsMapView::put_Backdrop(VARIANT_BOOL newVal) {
    return Member([&](clsCoreView& view) {
        view.ResetOffscreen(FromVariantBool(newVal));
        return S_OK;
    });
}

// ---- Selection and hit tests ----

HRESULT clsMapView::TapAt(std::int32_t X, std::int32_t Y, VARIANT UseFlagsPS, double* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        // The initial value is never used by the view: ReadUseFlagsPS either overwrites it or the
        // call ends with E_FAIL. An argument such as the text "abc" fails here, before the view is
        // asked to do anything.
        bool flag = true;
        if (!ReadUseFlagsPS(UseFlagsPS, &flag)) return E_FAIL;
        *pVal = view.TapAt(ViewPoint(X, Y), true, flag, false);
        return S_OK;
    });
}

HRESULT clsMapView::SelectAt(std::int32_t X, std::int32_t Y, VARIANT UseFlagsPS, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        bool flag = true;
        // The check precedes the selection so that a bad flag cannot leave the selection half
        // changed.
        if (!ReadUseFlagsPS(UseFlagsPS, &flag)) return E_FAIL;
        *pVal = view.SelectAt(ViewPoint(X, Y), flag);
        return S_OK;
    });
}

HRESULT clsMapView::SelectIn(std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                             VARIANT UseFlagsPS, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        // The flag is read first; the X, Y, Width and Height that follow are view pixels turned
        // into one rectangle for the view.
        bool flag = true;
        if (!ReadUseFlagsPS(UseFlagsPS, &flag)) return E_FAIL;
        *pVal = view.SelectIn(Rectangle(X, Y, Width, Height), flag);
        return S_OK;
    });
}

HRESULT clsMapView::FeaturesIn(std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                               VARIANT UseFlagsPS, IMapFeatures** pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        bool flag = true;
        if (!ReadUseFlagsPS(UseFlagsPS, &flag)) return E_FAIL;
        // The view returns the list as a unique_ptr, which is moved into OwnedFeatures; from there
        // the collection owns it, or it is destroyed if no collection can be made. The selection
        // is not what is returned: that is SelectIn's task.
        return OwnedFeatures(view, view.FeaturesIn(Rectangle(X, Y, Width, Height), flag), pVal);
    });
}

HRESULT clsMapView::FeaturesContained(std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                                      VARIANT UseFlagsPS, IMapFeatures** pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        bool flag = true;
        if (!ReadUseFlagsPS(UseFlagsPS, &flag)) return E_FAIL;
        // Differs from FeaturesIn and FeaturesIntersecting just in the view function called. The
        // three share signature, rectangle and ownership handling, and also one parameter
        // description in the table below.
        return OwnedFeatures(view, view.FeaturesContained(Rectangle(X, Y, Width, Height), flag), pVal);
    });
}

HRESULT clsMapView::FeaturesIntersecting(std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                                         VARIANT UseFlagsPS, IMapFeatures** pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        bool flag = true;
        if (!ReadUseFlagsPS(UseFlagsPS, &flag)) return E_FAIL;
        return OwnedFeatures(view, view.FeaturesIntersecting(Rectangle(X, Y, Width, Height), flag), pVal);
    });
}

HRESULT clsMapView::FeaturesAt(std::int32_t X, std::int32_t Y, VARIANT UseFlagsPS, IMapFeatures** pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        bool flag = true;
        if (!ReadUseFlagsPS(UseFlagsPS, &flag)) return E_FAIL;
        // Takes a single view point instead of a rectangle; the resulting list is owned in the
        // same way.
        return OwnedFeatures(view, view.FeaturesAt(ViewPoint(X, Y), flag), pVal);
    });
}

HRESULT clsMapView::FeaturesNearTap(std::int32_t tapNumber, VARIANT UseFlagsPS, IMapFeatures** pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        bool flag = true;
        if (!ReadUseFlagsPS(UseFlagsPS, &flag)) return E_FAIL;
        // The place is given by a tap number instead of view coordinates, and the number is passed
        // on without a check here.
        return OwnedFeatures(view, view.FeaturesNearTap(tapNumber, flag), pVal);
    });
}

HRESULT clsMapView::IsSelectionHitAt(std::int32_t X, std::int32_t Y, std::int32_t* pVal) {
    // The view's hit result is returned as a number, not reduced to a Boolean, so its value
    // reaches the client intact.
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = view.IsSelectionHitAt(ViewPoint(X, Y));
        return S_OK;
    });
}

HRESULT clsMapView::IsSelectionHandlesHitAt(std::int32_t X, std::int32_t Y, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = view.IsSelectionHandlesHitAt(ViewPoint(X, Y));
        return S_OK;
    });
}

HRESULT clsMapView::IsTransformationPointHitAt(std::int32_t X, std::int32_t Y, VARIANT_BOOL* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = ToVariantBool(view.IsTransformationPointHitAt(ViewPoint(X, Y)));
        return S_OK;
    });
}

HRESULT clsMapView::IsMarkerHitAt(std::int32_t X, std::int32_t Y, std::int32_t* pVal) {
    // The view's result has another type than the interface's 32-bit integer, hence the explicit
    // cast below.
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = static_cast<std::int32_t>(view.IsMarkerHitAt(ViewPoint(X, Y)));
        return S_OK;
    });
}

HRESULT clsMapView::SelectModObjAt(std::int32_t X, std::int32_t Y, VARIANT UseFlagsPS, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreView& view) {
        bool flag = true;
        // Same flag rule as SelectAt: missing counts as true, and a value that does not convert to
        // 16 bits gives E_FAIL with nothing selected.
        if (!ReadUseFlagsPS(UseFlagsPS, &flag)) return E_FAIL;
        *pVal = view.SelectModObjAt(ViewPoint(X, Y), flag);
        return S_OK;
    });
}

HRESULT clsMapView::DeselectAll() {
    return Member([&](clsCoreView& view) {
        view.DeselectAll();
        return S_OK;
    });
}

HRESULT clsMapView::DragAt(std::int32_t X, std::int32_t Y, std::int32_t* pVal) {
    // DragAt reports a number from the view for the given pixel, and EndDrag takes no position, so
    // the view itself keeps what it needs between the two calls.
    return Member(pVal, [&](clsCoreView& view) {
        *pVal = view.DragAt(ViewPoint(X, Y));
        return S_OK;
    });
}

HRESULT clsMapView::EndDrag() {
    return Member([&](clsCoreView& view) {
        view.EndDrag();
        return S_OK;
    });
}

// ---- The member table ----

namespace oaview {
namespace {

using namespace oainvoke::kinds;
using namespace oainvoke::params;
using com::Call;
using com::Member;
using com::ParamDesc;
using D = clsMapView;
using oainvoke::Calls;
using oainvoke::Does;
using oainvoke::Gives;
using oainvoke::Takes;

// Short names for the type codes keep the table rows readable. They are values, not types: within
// this namespace BOOL and TEXT name constants. The same code must be used in a parameter
// description and in the matching template argument of its row.
constexpr auto I2 = com::VT_I2;
constexpr auto I4 = com::VT_I4;
constexpr auto R8 = com::VT_R8;
constexpr auto BOOL = com::VT_BOOL;
constexpr auto TEXT = com::VT_BSTR;
constexpr auto VAR = com::VT_VARIANT;
constexpr auto OBJ = com::VT_DISPATCH;
// Marks the trailing pVal, which late-bound clients receive as the return value of the call and do
// not pass as an argument.
constexpr auto RET = com::PARAM_RETVAL;
// A client may leave out a parameter carrying this flag; the member then sees a missing VARIANT,
// the case ReadUseFlagsPS and ObjectArgument accept.
constexpr auto OPT = com::PARAM_OPTIONAL;

// The arrays from here on describe parameters in the order of the C++ signature, result last.
// Members of the same shape share one array, so changing a name or type in it changes the
// published description of all its users.
constexpr ParamDesc kDocument[] = {{"newVal", OBJ}};
constexpr ParamDesc kPointDouble[] = {{"X", I4}, {"Y", I4}, {"pVal", R8, RET}};
constexpr ParamDesc kXDouble[] = {{"X", I4}, {"pVal", R8, RET}};
constexpr ParamDesc kYDouble[] = {{"Y", I4}, {"pVal", R8, RET}};
// The conversion arrays differ by direction: to the map, integers go in and a double comes out
// (kXDouble); from the map, a double goes in and an integer comes out.
constexpr ParamDesc kMapX[] = {{"X", R8}, {"pVal", I4, RET}};
constexpr ParamDesc kMapY[] = {{"Y", R8}, {"pVal", I4, RET}};
constexpr ParamDesc kFromMap[] = {{"X", R8}, {"Y", R8}, {"pVal", OBJ, RET}};
constexpr ParamDesc kViewWidth[] = {{"Width", I4}, {"pVal", R8, RET}};
constexpr ParamDesc kViewHeight[] = {{"Height", I4}, {"pVal", R8, RET}};
constexpr ParamDesc kMapWidth[] = {{"Width", R8}, {"pVal", I4, RET}};
constexpr ParamDesc kMapHeight[] = {{"Height", R8}, {"pVal", I4, RET}};
constexpr ParamDesc kZoomTo[] = {{"Scale", R8}, {"X", R8}, {"Y", R8}};
constexpr ParamDesc kMapPoint[] = {{"X", R8}, {"Y", R8}};
constexpr ParamDesc kBlink[] = {{"AID", I4}, {"FID", I4}, {"Delay", I4}, {"Count", I4}};
constexpr ParamDesc kPaint[] = {{"Timeout", I4}};
constexpr ParamDesc kTapAt[] = {{"X", I4}, {"Y", I4}, {"UseFlagsPS", VAR, OPT}, {"pVal", R8, RET}};
constexpr ParamDesc kSelectAt[] = {{"X", I4}, {"Y", I4}, {"UseFlagsPS", VAR, OPT}, {"pVal", I4, RET}};
constexpr ParamDesc kSelectIn[] = {{"X", I4}, {"Y", I4}, {"Width", I4}, {"Height", I4}, {"UseFlagsPS", VAR, OPT},
                                   {"pVal", I4, RET}};
// Serves FeaturesIn, FeaturesContained and FeaturesIntersecting; an edit here affects the three of
// them.
constexpr ParamDesc kFeaturesIn[] = {{"X", I4}, {"Y", I4}, {"Width", I4}, {"Height", I4}, {"UseFlagsPS", VAR, OPT},
                                     {"pVal", OBJ, RET}};
constexpr ParamDesc kFeaturesAt[] = {{"X", I4}, {"Y", I4}, {"UseFlagsPS", VAR, OPT}, {"pVal", OBJ, RET}};
constexpr ParamDesc kFeaturesNearTap[] = {{"tapNumber", I4}, {"UseFlagsPS", VAR, OPT}, {"pVal", OBJ, RET}};
constexpr ParamDesc kPointLong[] = {{"X", I4}, {"Y", I4}, {"pVal", I4, RET}};
constexpr ParamDesc kPointBool[] = {{"X", I4}, {"Y", I4}, {"pVal", BOOL, RET}};
constexpr ParamDesc kViewPoint[] = {{"X", I4}, {"Y", I4}};
constexpr ParamDesc kPictureBounds[] = {{"X", R8}, {"Y", R8}, {"Width", R8}, {"Height", R8}};
constexpr ParamDesc kPictureSize[] = {{"Width", I4}, {"Height", I4}};
// Property is a VARIANT: left out or Nothing is no property.
constexpr ParamDesc kRenderShape[] = {{"ShapeName", TEXT}, {"X", R8}, {"Y", R8}, {"Scale", R8}, {"Rotation", R8},
                                      {"MapUnits", BOOL}, {"Property", VAR, OPT}};
constexpr ParamDesc kShapePictureInfo[] = {{"Width", I4}, {"Height", I4}, {"BorderWidth", I2},
                                           {"BackgroundColor", I4}, {"ShapeName", TEXT}, {"ShapeDictionary", I4}};
constexpr ParamDesc kMarkerGroup[] = {{"GroupIndex", I2}, {"pVal", OBJ, RET}};
constexpr ParamDesc kSourceRecord[] = {{"SourceNameOrID", VAR}, {"pVal", OBJ, RET}};
constexpr ParamDesc kAreaRecord[] = {{"AreaID", I4}, {"pVal", OBJ, RET}};
constexpr ParamDesc kMarkupRaster[] = {{"Features", OBJ}, {"region", OBJ}, {"Raster", OBJ}};
constexpr ParamDesc kLongToObject[] = {{"lpObject", I4}, {"pVal", OBJ, RET}};
constexpr ParamDesc kInkToPolylines[] = {{"hInk", I4}, {"Snap", BOOL}};
constexpr ParamDesc kInkToLasso[] = {{"hInk", I4}, {"UseFlagsPS", VAR, OPT}};
constexpr ParamDesc kInkToRegion[] = {{"hInk", I4}, {"pVal", OBJ, RET}};
// Array handles are addresses: late-bound they cross as doubles, as the document's do.
constexpr ParamDesc kClientData[] = {{"pClientDataArray", R8}, {"numElems", I2}};

// An object argument as the interface the member takes: null for Nothing; false for an
// object that does not have that face. The reference taken is kept by the caller's holder.
template <class I>
bool ObjectArgument(const VARIANT& value, const IID& iid, com::Ptr<I>* out) {
    IUnknown* object = ObjectInVariant(value);
    // Nothing or an omitted argument is accepted: the function succeeds and leaves *out as the
    // caller made it, empty in the callers below.
    if (!object) return true;
    void* face = nullptr;
    // A successful query has already added a reference, so the pointer is adopted below without
    // another AddRef. Taking it by ordinary assignment would leave one reference too many.
    if (FAILED(object->QueryInterface(iid, &face)) || !face) return false;
    *out = com::Ptr<I>::adopt(static_cast<I*>(face));
    return true;
}

HRESULT PutDocument(void* s, const Call& c) {
    // The holder keeps the document's interface alive through the call and gives the reference
    // back on return. put_Document turns an empty holder into E_FAIL, which is why the helper's
    // result can be ignored here.
    com::Ptr<IMapDocument> doc;
    // A foreign object reaches the member as no document, which refuses it.
    ObjectArgument(c.arg(0), IID_IMapDocument, &doc);
    return static_cast<D*>(s)->put_Document(doc.get());
}

HRESULT RenderShapeCall(void* s, const Call& c) {
    com::Ptr<IMapProperty> property;
    // Argument 6 is Property, the last in kRenderShape. Left out, it arrives as a null property
    // and drawing goes ahead; an object of another kind ends the call with E_FAIL.
    if (!ObjectArgument(c.arg(6), IID_IMapProperty, &property)) return E_FAIL;
    // The indexes follow kRenderShape: 0 the name, 1 to 4 the doubles, 5 MapUnits. Inserting a
    // parameter in that array means renumbering them here.
    return static_cast<D*>(s)->RenderShape(c.arg(0).bstrVal, c.r8(1), c.r8(2), c.r8(3), c.r8(4), c.arg(5).boolVal,
                                           property.get());
}

HRESULT MarkupRasterCall(void* s, const Call& c) {
    com::Ptr<IMapFeatures> features;
    com::Ptr<IMapPolyRegion> region;
    com::Ptr<IMapFeature> raster;
    // Features and Raster must be the right kind of object or Nothing. Nothing passes this test,
    // so the member itself may still receive null for either.
    if (!ObjectArgument(c.arg(0), IID_IMapFeatures, &features) || !ObjectArgument(c.arg(2), IID_IMapFeature, &raster))
        return E_FAIL;
    // The result is dropped on purpose: a region of the wrong kind becomes null and does not make
    // the call fail.
    ObjectArgument(c.arg(1), IID_IMapPolyRegion, &region);  // not used
    return static_cast<D*>(s)->MarkupRaster(features.get(), region.get(), raster.get());
}

// A handle that is no whole number in address range is refused with E_INVALIDARG.
HRESULT SetClientDataArrayCall(void* s, const Call& c) {
    const double handle = c.r8(0);
    // The limit is 2 to the power 53: below it a double holds whole numbers exactly, so the
    // address survives the trip. 4096.0 passes; 4096.5, -1.0 and NaN are refused, NaN because the
    // range test is negated. The cast that follows needs this check first.
    if (!(handle >= 0.0 && handle < 9007199254740992.0) || std::trunc(handle) != handle) return E_INVALIDARG;
    return static_cast<D*>(s)->SetClientDataArray(static_cast<std::intptr_t>(handle), c.i2(1));
}

// One row per accessor or method: name, id, kind, parameters, and the function that unpacks the
// call. Gives serves a lone result, Takes a property value, Does a call without result. Calls
// lists the result's C++ type and code, then the argument codes: for SelectIn, int32_t and I4,
// then four I4 and VAR, matching kSelectIn. Codes that disagree with the array would read the
// wrong VARIANT field. Object arguments needing a specific interface have handwritten functions
// instead.
constexpr Member kViewMembers[] = {
    // Identity, document and extent.
    {"ID", AUTO, GET, kRetLong, &Gives<&D::get_ID, I4>},
    {"Document", AUTO, GET, kRetDispatch, &Gives<&D::get_Document, OBJ>},
    {"Document", AUTO, PUT, kDocument, &PutDocument},
    {"Left", AUTO, GET, kRetDouble, &Gives<&D::get_Left, R8>},
    {"Bottom", AUTO, GET, kRetDouble, &Gives<&D::get_Bottom, R8>},
    {"Width", AUTO, GET, kRetDouble, &Gives<&D::get_Width, R8>},
    {"Height", AUTO, GET, kRetDouble, &Gives<&D::get_Height, R8>},
    {"PropertySet", AUTO, GET, kRetLong, &Gives<&D::get_PropertySet, I4>},
    {"PropertySet", AUTO, PUT, kLong, &Takes<&D::put_PropertySet, I4>},
    // Coordinate conversion.
    {"HitWidthAtViewPt", AUTO, FUNC, kPointDouble, &Calls<&D::HitWidthAtViewPt, double, R8, I4, I4>},
    {"ToMapX", AUTO, FUNC, kXDouble, &Calls<&D::ToMapX, double, R8, I4>},
    {"ToMapY", AUTO, FUNC, kYDouble, &Calls<&D::ToMapY, double, R8, I4>},
    {"ToMapXAt", AUTO, FUNC, kPointDouble, &Calls<&D::ToMapXAt, double, R8, I4, I4>},
    {"ToMapYAt", AUTO, FUNC, kPointDouble, &Calls<&D::ToMapYAt, double, R8, I4, I4>},
    {"FromMapX", AUTO, FUNC, kMapX, &Calls<&D::FromMapX, std::int32_t, I4, R8>},
    {"FromMapY", AUTO, FUNC, kMapY, &Calls<&D::FromMapY, std::int32_t, I4, R8>},
    {"FromMap", AUTO, FUNC, kFromMap, &Calls<&D::FromMap, IMapPoint*, OBJ, R8, R8>},
    {"ToMapW", AUTO, FUNC, kViewWidth, &Calls<&D::ToMapW, double, R8, I4>},
    {"ToMapH", AUTO, FUNC, kViewHeight, &Calls<&D::ToMapH, double, R8, I4>},
    {"FromMapW", AUTO, FUNC, kMapWidth, &Calls<&D::FromMapW, std::int32_t, I4, R8>},
    {"FromMapH", AUTO, FUNC, kMapHeight, &Calls<&D::FromMapH, std::int32_t, I4, R8>},
    // Scale, centre and drawing.
    {"Zoom", AUTO, GET, kRetDouble, &Gives<&D::get_Zoom, R8>},
    {"Zoom", AUTO, PUT, kDouble, &Takes<&D::put_Zoom, R8>},
    {"ZoomTo", AUTO, FUNC, kZoomTo, &Does<&D::ZoomTo, R8, R8, R8>},
    {"PanTo", AUTO, FUNC, kMapPoint, &Does<&D::PanTo, R8, R8>},
    {"PanToWithoutUndo", AUTO, FUNC, kMapPoint, &Does<&D::PanToWithoutUndo, R8, R8>},
    {"BlinkFeature", AUTO, FUNC, kBlink, &Does<&D::BlinkFeature, I4, I4, I4, I4>},
    {"SelectionOnly", AUTO, GET, kRetBool, &Gives<&D::get_SelectionOnly, BOOL>},
    {"SelectionOnly", AUTO, PUT, kBool, &Takes<&D::put_SelectionOnly, BOOL>},
    {"Undo", AUTO, GET, kRetDispatch, &Gives<&D::get_Undo, OBJ>},
    {"Paint", AUTO, FUNC, kPaint, &Does<&D::Paint, I4>},
    {"DoubleBuffer", AUTO, GET, kRetBool, &Gives<&D::get_DoubleBuffer, BOOL>},
    {"DoubleBuffer", AUTO, PUT, kBool, &Takes<&D::put_DoubleBuffer, BOOL>},
    {"ByteAlign", AUTO, GET, kRetBool, &Gives<&D::get_ByteAlign, BOOL>},
    {"ByteAlign", AUTO, PUT, kBool, &Takes<&D::put_ByteAlign, BOOL>},
    {"Backdrop", AUTO, GET, kRetBool, &Gives<&D::get_Backdrop, BOOL>},
    {"Backdrop", AUTO, PUT, kBool, &Takes<&D::put_Backdrop, BOOL>},
    // Selection and hit tests.
    {"TapAt", AUTO, FUNC, kTapAt, &Calls<&D::TapAt, double, R8, I4, I4, VAR>},
    {"SelectAt", AUTO, FUNC, kSelectAt, &Calls<&D::SelectAt, std::int32_t, I4, I4, I4, VAR>},
    {"SelectIn", AUTO, FUNC, kSelectIn, &Calls<&D::SelectIn, std::int32_t, I4, I4, I4, I4, I4, VAR>},
    {"FeaturesIn", AUTO, FUNC, kFeaturesIn, &Calls<&D::FeaturesIn, IMapFeatures*, OBJ, I4, I4, I4, I4, VAR>},
    {"FeaturesContained", AUTO, FUNC, kFeaturesIn,
     &Calls<&D::FeaturesContained, IMapFeatures*, OBJ, I4, I4, I4, I4, VAR>},
    {"FeaturesIntersecting", AUTO, FUNC, kFeaturesIn,
     &Calls<&D::FeaturesIntersecting, IMapFeatures*, OBJ, I4, I4, I4, I4, VAR>},
    {"FeaturesAt", AUTO, FUNC, kFeaturesAt, &Calls<&D::FeaturesAt, IMapFeatures*, OBJ, I4, I4, VAR>},
    {"FeaturesNearTap", AUTO, FUNC, kFeaturesNearTap, &Calls<&D::FeaturesNearTap, IMapFeatures*, OBJ, I4, VAR>},
    {"IsSelectionHitAt", AUTO, FUNC, kPointLong, &Calls<&D::IsSelectionHitAt, std::int32_t, I4, I4, I4>},
    {"IsSelectionHandlesHitAt", AUTO, FUNC, kPointLong,
     &Calls<&D::IsSelectionHandlesHitAt, std::int32_t, I4, I4, I4>},
    {"IsTransformationPointHitAt", AUTO, FUNC, kPointBool,
     &Calls<&D::IsTransformationPointHitAt, VARIANT_BOOL, BOOL, I4, I4>},
    {"IsMarkerHitAt", AUTO, FUNC, kPointLong, &Calls<&D::IsMarkerHitAt, std::int32_t, I4, I4, I4>},
    {"SelectModObjAt", AUTO, FUNC, kSelectAt, &Calls<&D::SelectModObjAt, std::int32_t, I4, I4, I4, VAR>},
    {"DeselectAll", AUTO, FUNC, {}, &Does<&D::DeselectAll>},
    {"DragAt", AUTO, FUNC, kPointLong, &Calls<&D::DragAt, std::int32_t, I4, I4, I4>},
    {"EndDrag", AUTO, FUNC, {}, &Does<&D::EndDrag>},
    // Magnifier and transformation point.
    {"Magnification", AUTO, GET, kRetDouble, &Gives<&D::get_Magnification, R8>},
    {"Magnification", AUTO, PUT, kDouble, &Takes<&D::put_Magnification, R8>},
    {"MagnifyAt", AUTO, FUNC, kMapPoint, &Does<&D::MagnifyAt, R8, R8>},
    {"MagnifierX", AUTO, GET, kRetDouble, &Gives<&D::get_MagnifierX, R8>},
    {"MagnifierY", AUTO, GET, kRetDouble, &Gives<&D::get_MagnifierY, R8>},
    {"MagnifyAtPointer", AUTO, FUNC, {}, &Does<&D::MagnifyAtPointer>},
    {"IsPointInMagnifier", AUTO, FUNC, kPointBool, &Calls<&D::IsPointInMagnifier, VARIANT_BOOL, BOOL, I4, I4>},
    {"ShowTransformationPoint", AUTO, FUNC, {}, &Does<&D::ShowTransformationPoint>},
    {"HideTransformationPoint", AUTO, FUNC, {}, &Does<&D::HideTransformationPoint>},
    {"SetTransformationPoint", AUTO, FUNC, kViewPoint, &Does<&D::SetTransformationPoint, I4, I4>},
    {"GetTransformationPoint", AUTO, FUNC, kRetDispatch, &Gives<&D::GetTransformationPoint, OBJ>},
    // Pen, pictures, shapes and renderers.
    {"PenMode", AUTO, GET, kRetLong, &Gives<&D::get_PenMode, I4>},
    {"PenMode", AUTO, PUT, kLong, &Takes<&D::put_PenMode, I4>},
    {"SetPictureBounds", AUTO, FUNC, kPictureBounds, &Does<&D::SetPictureBounds, R8, R8, R8, R8>},
    {"SetPictureSize", AUTO, FUNC, kPictureSize, &Does<&D::SetPictureSize, I4, I4>},
    {"MinRenderSize", AUTO, GET, kRetDouble, &Gives<&D::get_MinRenderSize, R8>},
    {"MinRenderSize", AUTO, PUT, kDouble, &Takes<&D::put_MinRenderSize, R8>},
    {"RenderShape", AUTO, FUNC, kRenderShape, &RenderShapeCall},
    {"SetShapePictureInfo", AUTO, FUNC, kShapePictureInfo,
     &Does<&D::SetShapePictureInfo, I4, I4, I2, I4, TEXT, I4>},
    {"Renderers", AUTO, GET, kRetDispatch, &Gives<&D::get_Renderers, OBJ>},
    // Display records, markup, ink and refresh.
    {"MarkerGroupProperty", AUTO, GET, kMarkerGroup, &Calls<&D::get_MarkerGroupProperty, IMapMarkerProperty*, OBJ, I2>},
    {"DatasourceProperty", AUTO, GET, kSourceRecord,
     &Calls<&D::get_DatasourceProperty, IMapDatasourceProperty*, OBJ, VAR>},
    {"AreaProperty", AUTO, GET, kAreaRecord, &Calls<&D::get_AreaProperty, IMapAreaProperty*, OBJ, I4>},
    {"DefaultAreaProperty", AUTO, GET, kRetDispatch, &Gives<&D::get_DefaultAreaProperty, OBJ>},
    {"ClearAreaProperties", AUTO, FUNC, {}, &Does<&D::ClearAreaProperties>},
    {"MarkupRaster", AUTO, FUNC, kMarkupRaster, &MarkupRasterCall},
    {"LongToObject", AUTO, FUNC, kLongToObject, &Calls<&D::LongToObject, IDispatch*, OBJ, I4>},
    {"InkToPolylines", AUTO, FUNC, kInkToPolylines, &Does<&D::InkToPolylines, I4, BOOL>},
    {"InkToSelectionLasso", AUTO, FUNC, kInkToLasso, &Does<&D::InkToSelectionLasso, I4, VAR>},
    {"InkToRegion", AUTO, FUNC, kInkToRegion, &Calls<&D::InkToRegion, IMapPolyRegion*, OBJ, I4>},
    {"GestureX", AUTO, GET, kRetShort, &Gives<&D::get_GestureX, I2>},
    {"GestureY", AUTO, GET, kRetShort, &Gives<&D::get_GestureY, I2>},
    {"SetClientDataArray", AUTO, FUNC, kClientData, &SetClientDataArrayCall},
    {"Refresh", AUTO, FUNC, {}, &Does<&D::Refresh>},
    {"UpdateNow", AUTO, FUNC, {}, &Does<&D::UpdateNow>},
    {"StartBusyManager", AUTO, FUNC, {}, &Does<&D::StartBusyManager>},
};

// The published description is derived at compile time from the same rows that serve the calls, so
// a member added to the table appears in both.
constexpr auto kViewFuncs = com::describe_members(kViewMembers);
// Shared by the member table, the class's interface list and the registry entry below, which refer
// to this one object instead of copies.
const com::InterfaceDesc kIMapViewDesc{"IMapView", IID_IMapView, com::InterfaceKind::Dual, kViewFuncs};
// IMapView is the sole interface listed and is flagged as the default one, the interface a client
// gets when it asks for the class without naming another.
const com::ImplDesc kMapViewFaces[] = {{&kIMapViewDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: MapViews come from the control and the renderer only.
const com::CoClassDesc kMapViewClassDesc{"MapView", CLSID_MapView, false, kMapViewFaces};

}  // namespace
}  // namespace oaview

const com::MemberTable& clsMapView::member_table() {
    // A function-local static is built at the first call, and C++ guarantees that this happens
    // once even with concurrent first calls. Later calls return the same table.
    static const com::MemberTable table(oaview::kViewMembers, &oaview::kIMapViewDesc);
    return table;
}

namespace oaview {
namespace {
// The address of member_table is passed, not its result, so making the entry does not itself build
// the table. Both entries stand after the descriptions they refer to, since objects in one source
// file are initialised in order of definition.
const clsOrbelCoreEntry kIMapViewEntry(kIMapViewDesc, &clsMapView::member_table);
const clsOrbelCoreEntry kMapViewClassEntry(kMapViewClassDesc);
}  // namespace
}  // namespace oaview

// ---- Makers and the live views ----

IMapView* NewMapView(clsCoreView* view) { return NewLinkedObject<clsMapView>(view); }

bool SetMapViewTarget(IUnknown* view, clsCoreView* target) {
    clsMapView* found = ObjectOfClass<clsMapView>(view);
    // An object that is not a clsMapView, as ObjectOfClass decides, is reported with false and
    // left alone. For a MapView the target is replaced with whatever was given, and the view it
    // pointed to before is not returned.
    if (!found) return false;
    found->SetTarget(target);
    return true;
}

clsCoreView* MapViewTarget(IUnknown* view) {
    clsMapView* found = ObjectOfClass<clsMapView>(view);
    // Null has two meanings here: the object is no MapView, or it is one that currently has no
    // view. SetMapViewTarget's result tells these apart, this function's does not.
    return found ? found->GetTarget() : nullptr;
}

std::int32_t LiveViewID(clsCoreView* view) {
    // 0 stands for "no view" and is kept out of the numbering, which starts at 1. Returning here
    // also leaves the list untouched.
    if (!view) return 0;
    struct Entry {
        // A weak link does not keep the view alive; it reads as empty once the view is gone, which
        // is how stale entries are recognised.
        clsWeakLink<clsCoreView> view;
        std::int32_t id;
    };
    // Numbers count up and skip those in use, so a destroyed view's number is not given to
    // the next one until the count wraps.
    static std::vector<Entry> live;
    // Remembers the last number given, not the highest in use. With views numbered 1 and 2,
    // destroying the first and asking for a third gives 3, not 1.
    static std::int32_t last = 0;
    // Entries of destroyed views go first, so their numbers count as free below and the list does
    // not grow with views long gone.
    std::erase_if(live, [](const Entry& entry) { return !entry.view; });
    // A view seen before keeps its number. Without this search a second request would add another
    // entry and the ID would change between reads.
    for (const Entry& entry : live)
        if (entry.view.Get() == view) return entry.id;
    auto inUse = [](std::int32_t id) {
        for (const Entry& entry : live)
            if (entry.id == id) return true;
        return false;
    };
    // Stepping from 2147483647 goes to 1, which avoids signed overflow and skips 0 and the
    // negatives. After a wrap the loop passes over numbers still held: if 1 and 2 are in use, it
    // settles on 3.
    do {
        last = last == std::numeric_limits<std::int32_t>::max() ? 1 : last + 1;
    } while (inUse(last));
    // The entry is stored before returning, so the next request for this view finds it and inUse
    // sees the number as taken.
    live.push_back({clsWeakLink<clsCoreView>(view), last});
    return last;
}
