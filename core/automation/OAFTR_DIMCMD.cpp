/*
 * Runs construction, squaring and deletion commands on a dimension for automation callers. Most
 * members pass a small lambda to Status, which goes through OnDimension for the kind check and
 * stores the command's integer in *pVal; those with another kind of result, or none, call
 * OnDimension themselves. Lengths and coordinates are converted just before the core call, while
 * sides, types and counts pass unchanged. Two routes lead to a document: the tap command asks the
 * core application object, the deleting members ask GetCurrentDoc.
 */
#include "core/automation/OAFTR_DIMCMD.h"

#include <string>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR_DIM.h"
#include "core/document/COREDOC.h"
#include "core/document/TAPSTACK.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/view/COREAPP.h"
#include "orbel/DPOINT.h"
#include "platform/com/bstr.h"
#include "platform/com/com.h"

namespace com = platform::com;

namespace ftrdimcmd {
namespace {

using ftrdim::OnDimension;

// A command whose status is the member's result.
template <class F>
HRESULT Status(clsDrawnObject& object, std::int32_t* pVal, F&& command) {
    // Only the kind check can fail the call itself. A command that reports an error still answers
    // S_OK, so callers must look at *pVal as well.
    return OnDimension(object, [&](clsDimension& dimension) {
        *pVal = command(dimension);
        return S_OK;
    });
}

// The document of the core application object, whose taps the commands read.
clsCoreDoc* AppDocument() {
    // Either step may give null, when there is no application object or it has no document;
    // RectangleTap tests for that before it touches the tap stack.
    clsCoreApp* app = GetCoreApp();
    return app ? app->GetDoc() : nullptr;
}

}  // namespace

// ---- Parallels ----

HRESULT CreateParallel(clsDrawnObject& object, double Offset, std::int32_t Side, bool keepHeights,
                       std::int32_t* pVal) {
    return Status(object, pVal, [&](clsDimension& dimension) {
        return dimension.CreateParallel(ToCoreUnits(Offset), Side, keepHeights);
    });
}

HRESULT CreateParallelBetween(clsDrawnObject& object, double Offset, std::int32_t Side, double start, double end,
                              std::int32_t* pVal) {
    return Status(object, pVal, [&](clsDimension& dimension) {
        // Start and end are distances too, so all three values are converted; leaving one in
        // interface units would mix scales in a single command.
        return dimension.CreateParallelBetween(ToCoreUnits(Offset), Side, ToCoreUnits(start), ToCoreUnits(end));
    });
}

// ---- Plus measurements ----

HRESULT Plus(clsDrawnObject& object, double Measurement, std::int32_t Side) {
    return OnDimension(object, [&](clsDimension& dimension) {
        dimension.Plus(ToCoreUnits(Measurement), Side);
        return S_OK;
    });
}

HRESULT PlusPoint(clsDrawnObject& object, double Measurement, std::int32_t Side, IMapPoint** pVal) {
    return OnDimension(object, [&](clsDimension& dimension) -> HRESULT {
        // The core call comes first, so when the point object cannot be made the plus sequence has
        // already moved on, and a retry after E_OUTOFMEMORY gives the next point, not the same
        // one.
        IMapPoint* point = NewMapPoint(dimension.PlusPoint(ToCoreUnits(Measurement), Side));
        if (!point) return E_OUTOFMEMORY;
        *pVal = point;
        return S_OK;
    });
}

HRESULT GetPlusCount(clsDrawnObject& object, std::int32_t* pVal) {
    return Status(object, pVal, [](clsDimension& dimension) { return dimension.GetPlusCount(); });
}

HRESULT GetPlusTotalMeasurement(clsDrawnObject& object, double* pVal) {
    // Written out instead of using Status, which stores a 32-bit integer; the total is a double
    // and needs converting back to interface units.
    return OnDimension(object, [&](clsDimension& dimension) {
        *pVal = ToInterfaceUnits(dimension.GetPlusTotalMeasurement());
        return S_OK;
    });
}

HRESULT ResetPlusInfo(clsDrawnObject& object) {
    return OnDimension(object, [](clsDimension& dimension) {
        dimension.ResetPlusInfo();
        return S_OK;
    });
}

// ---- Rectangles and division ----

HRESULT Rectangle(clsDrawnObject& object, double Offset, std::int32_t Side, std::int32_t* pVal) {
    return Status(object, pVal,
                  [&](clsDimension& dimension) { return dimension.Rectangle(ToCoreUnits(Offset), Side); });
}

HRESULT RectangleTap(clsDrawnObject& object, std::int32_t* pVal) {
    return Status(object, pVal, [](clsDimension& dimension) {
        clsCoreDoc* doc = AppDocument();
        clsTap tap;
        // The null test must stay first, as the rest of the condition uses doc. GetAt answers 0
        // when it has filled tap, so any other answer means tap must not be read; the caller then
        // gets DIM_ERR_NO_TAP in *pVal, with S_OK.
        if (!doc || doc->GetTapStack()->GetAt(0, &tap) != 0) return DIM_ERR_NO_TAP;
        return dimension.RectangleTap(tap.GetPoint());
    });
}

HRESULT Divide(clsDrawnObject& object, std::int32_t NumberOfUnits, std::int32_t DivideType, BSTR ShapeName,
               std::int32_t* pVal) {
    return Status(object, pVal, [&](clsDimension& dimension) {
        // The converted name is kept in a local so that the pointer from c_str() stays valid while
        // Divide runs.
        const std::string shape = com::bstr_to_utf8(ShapeName);
        return dimension.Divide(NumberOfUnits, DivideType, shape.c_str());
    });
}

// ---- Checks and squaring ----

HRESULT Check(clsDrawnObject& object, std::int16_t CheckType, std::int32_t* pVal) {
    return Status(object, pVal, [&](clsDimension& dimension) { return dimension.Check(CheckType); });
}

HRESULT SquareToSelf(clsDrawnObject& object, std::int16_t SquareType, std::int32_t* pVal) {
    return Status(object, pVal, [&](clsDimension& dimension) { return dimension.SquareToSelf(SquareType); });
}

HRESULT SquareToAlignment(clsDrawnObject& object, std::int16_t SquareType, std::int32_t* pVal) {
    return Status(object, pVal, [&](clsDimension& dimension) { return dimension.SquareToAlignment(SquareType); });
}

HRESULT SquareToReference(clsDrawnObject& object, std::int16_t SquareType, double X1, double Y1, double X2, double Y2,
                          std::int32_t* pVal) {
    return Status(object, pVal, [&](clsDimension& dimension) {
        const clsDPoint reference1 = CorePointFromXY(X1, Y1);
        const clsDPoint reference2 = CorePointFromXY(X2, Y2);
        // Any nonzero SquareType, 1 or -1 alike, selects DIM_SQUARE_WHOLE, and 0 selects
        // DIM_SQUARE_PART. The reference-points flag goes with the two pointers passed below.
        const std::int32_t flags =
            DIM_SQUARE_REFERENCE_POINTS + (SquareType != 0 ? DIM_SQUARE_WHOLE : DIM_SQUARE_PART);
        return dimension.Square(flags, &reference1, &reference2);
    });
}

// ---- Deleting ----

HRESULT Del(clsDrawnObject& object) {
    return OnDimension(object, [](clsDimension& dimension) -> HRESULT {
        // The document is looked up after the kind check, so an object that is no dimension
        // answers E_NOTIMPL even when no document is current.
        clsCoreDoc* doc = GetCurrentDoc();
        if (!doc) return E_FAIL;
        // The undo record owns the dimension from then on.
        doc->DeleteDimension(&dimension);
        return S_OK;
    });
}

HRESULT Delete(clsDrawnObject& object) {
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc) return E_FAIL;
    // The kind is asked while the object is still in place and decides which document call takes
    // it. Here a missing document is reported first, whatever the object is.
    if (object.IsKindOf(CLASSID_DIMENSION))
        doc->DeleteDimension(&object);
    else
        doc->DeleteFeature(&object);
    return S_OK;
}

HRESULT MoveEnd(clsDrawnObject& object, std::int32_t* pVal) {
    return Status(object, pVal, [](clsDimension& dimension) { return dimension.MoveEnd(); });
}

}  // namespace ftrdimcmd
