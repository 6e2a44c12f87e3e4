// The tap members of MapDocument: the tap stack read and trimmed, the taps made into new
// features, selection and reflection by taps, and the status codes the editing members
// answer. Each member hands its arguments to the core document's own operation, which
// decides the code; the member only converts units and checks the objects it is given.
#include <cstdint>
#include <vector>

#include "core/automation/OADOC_internal.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPOINTS.h"
#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_SNAP.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/PLHOLDER.h"
#include "core/view/COREAPP.h"
#include "orbel/COMUTIL.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

namespace {

// Status codes with a name of their own, in the published order.
constexpr struct {
    // The key of the row. StatusCodeName compares it for equality, so the rows may stand in any
    // order and the codes may have gaps.
    std::int32_t code;
    // A string literal, which lives as long as the program, so StatusCodeName can hand out the
    // pointer without copying.
    const char* name;
} kStatusNames[] = {
    {stsOK, "stsOK"},
    {stsRequestDenied, "stsRequestDenied"},
    {stsFailed, "stsFailed"},
    {stsMatch, "stsMatch"},
    {stsNoMatch, "stsNoMatch"},
    {stsEndOfData, "stsEndOfData"},
    {stsBadParam, "stsBadParam"},
    {stsAmbiguous, "stsAmbiguous"},
    {stsCircle1TapRequired, "stsCircle1TapRequired"},
    {stsCircle2TapsRequired, "stsCircle2TapsRequired"},
    {stsCircle3TapsRequired, "stsCircle3TapsRequired"},
    {stsArc3TapsRequired, "stsArc3TapsRequired"},
    {stsCurve3TapsRequired, "stsCurve3TapsRequired"},
    {stsMergeFeatureNotFound, "stsMergeFeatureNotFound"},
    {stsMergeNotCoincident, "stsMergeNotCoincident"},
    {stsMergeBadLayer, "stsMergeBadLayer"},
    {stsNotEnoughTaps, "stsNotEnoughTaps"},
    {stsMergeTooFew, "stsMergeTooFew"},
    {stsBadFeatureType, "stsBadFeatureType"},
    {stsBadFeaturePoint, "stsBadFeaturePoint"},
    {stsFeatureNotFound, "stsFeatureNotFound"},
};

// The snapping modes as the type library publishes them.
constexpr com::EnumValue kSnappingModeValues[] = {
    {"snapFree", snapFree},           {"snapVertex", snapVertex},
    {"snapMidpoint", snapMidpoint},   {"snapSegment", snapSegment},
    {"snapIntersection", snapIntersection}, {"snapPreview", snapPreview},
};
// Ties the published enumeration name to the value table above; a mode added to that table is
// picked up here without another edit.
constexpr com::EnumDesc kTapSnappingModes{"TapSnappingModes", kSnappingModeValues};
// Nothing in these members uses this object by name; what counts is its construction during static
// initialisation. The descriptor it is given is constexpr and therefore already in place by then.
const clsOrbelCoreEntry kTapSnappingModesEntry(kTapSnappingModes);

// A bound of the rectangle round every tap, in interface units; no value without taps.
double TapsBound(const clsCoreDoc& doc, double core) {
    // The bound is computed by the caller before this test runs, so the core is asked for it even
    // with no taps; its answer is then dropped. The sentinel is returned as it stands, since
    // passing it through the unit conversion would make it unrecognisable.
    return doc.TapCount() == 0 ? UNASSIGNED_DOUBLE : ToInterfaceUnits(core);
}

}  // namespace

// The result is never null and must not be freed. A code without a row gives "unknown", so callers
// can print the answer without a check.
const char* StatusCodeName(std::int32_t code) {
    // A plain scan from the top; if two constants had the same value, the earlier row would give
    // the name.
    for (const auto& row : kStatusNames)
        if (row.code == code) return row.name;
    return "unknown";
}

// ALL_TAPS is 2147483647, the largest 32-bit signed value, so it exceeds any smaller stack; adding
// to it would overflow.
HRESULT clsMapDocument::TapsClear(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.ClearTaps(ALL_TAPS);
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsClearLast(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.TapsClearLast();
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsReverse(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.TapsReverse();
        return S_OK;
    });
}

// The index goes to the core unchecked, and whatever point comes back is wrapped.
HRESULT clsMapDocument::TapsRetrieve(std::int32_t Index, IMapPoint** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = NewMapPoint(doc.TapsRetrieve(Index));
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsLeft(double* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = TapsBound(doc, doc.TapsLeft());
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsBottom(double* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = TapsBound(doc, doc.TapsBottom());
        return S_OK;
    });
}

// Width and height share the empty-stack rule of the left and bottom edges: no taps gives
// UNASSIGNED_DOUBLE, not 0. A caller must test for that value before doing sums with any of the
// four.
HRESULT clsMapDocument::TapsWidth(double* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = TapsBound(doc, doc.TapsWidth());
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsHeight(double* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = TapsBound(doc, doc.TapsHeight());
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsGetHitRectangle(std::int32_t Index, IMapRectangle** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = NewMapRectangle(doc.TapsGetHitRectangle(Index));
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsToPolyline(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.TapsToPolyline(ALL_TAPS);
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsToCurve(VARIANT filter, std::int32_t* pVal) {
    // The return type is written out because the lambda returns different constants, which need
    // not deduce to one type.
    return Member(pVal, [&](clsCoreDoc& doc) -> HRESULT {
        // An omitted filter leaves -1 here, and the core receives that as the level; a given
        // number replaces it.
        std::int32_t level = NO_FILTER;
        // A filter that is no number is refused, as a tap size that is none.
        if (!ReadOptionalLong(filter, NO_FILTER, &level)) return E_FAIL;
        *pVal = doc.TapsToCurve(ALL_TAPS, level);
        return S_OK;
    });
}

// Unlike the polyline and polygon members, this one passes the caller's own tap count on. Only the
// radius needs converting, because the taps are already held by the core.
HRESULT clsMapDocument::TapsToCircle(std::int32_t NumberOfTaps, double Radius, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.TapsToCircle(NumberOfTaps, ToCoreUnits(Radius));
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsToNTPolygon(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.TapsToNTPolygon(ALL_TAPS);
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsToNTPolygonRing(IUnknown* Polygon, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) -> HRESULT {
        clsDrawnObject* feature = FeatureBehind(Polygon);
        // Covers an argument with no feature behind it, and must come before GetClassID(), which
        // would otherwise be called through a null pointer.
        if (!feature) return E_FAIL;
        // The static_cast below checks nothing at run time, so this test is what makes it valid. A
        // feature of another class gets E_INVALIDARG, distinct from the E_FAIL for no feature at
        // all.
        if (feature->GetClassID() != CLASSID_NT_POLYGON) return E_INVALIDARG;
        *pVal = doc.TapsToNTPolygonRing(static_cast<clsNTPolygon*>(feature), ALL_TAPS);
        return S_OK;
    });
}

HRESULT clsMapDocument::PointsToNTPolygon(IMapPoints* Points, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) -> HRESULT {
        // Starts null because the lookup can succeed without yielding a holder; the core is then
        // given a null list instead of a dereferenced null pointer.
        clsPointListHolder* holder = nullptr;
        if (!GetPointListOfMapPoints(Points, &holder)) return E_FAIL;
        *pVal = doc.PointsToNTPolygon(holder ? holder->GetList() : nullptr);
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsToArc(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.TapsToArc();
        return S_OK;
    });
}

// The taps are those of the application's current document, which is this one whenever the
// application holds a single document.
HRESULT clsMapDocument::TapsToMapPoints(IMapPoints** pVal) {
    // The document parameter is unnamed because only its existence matters: a dead object is still
    // refused by Member, although the points are read elsewhere.
    return Member(pVal, [&](clsCoreDoc&) -> HRESULT {
        *pVal = nullptr;
        const clsCoreDoc* current = GetCurrentDoc();
        // No current document is told apart from no taps: this answers S_FALSE with null, while an
        // empty stack goes on with an empty vector.
        if (!current) return S_FALSE;
        std::vector<clsDPoint> points;
        // Indices run from 0 to TapCount() - 1, so three taps are read as 0, 1 and 2, and the
        // collection keeps that order.
        for (std::int32_t i = 0; i < current->TapCount(); ++i) points.push_back(current->TapsRetrieve(i));
        *pVal = NewOwnedMapPoints(points);
        // A null collection at this point is taken as a failed allocation, since the case without
        // a document has already returned.
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT clsMapDocument::TapsSelectionReflect(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.TapsSelectionReflect();
        return S_OK;
    });
}

HRESULT clsMapDocument::TapsSelect(std::int32_t Mode, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.TapsSelect(Mode);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_TapSnappingModes(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.GetTapSnappingModes();
        return S_OK;
    });
}

HRESULT clsMapDocument::put_TapSnappingModes(std::int32_t value) {
    // With no result pointer to check, this uses the one-argument Member, which still guards
    // against a dead document.
    return Member([&](clsCoreDoc& doc) {
        // The value is passed on as it is, without a check against the published modes, and S_OK
        // follows whatever the core makes of it.
        doc.SetTapSnappingModes(value);
        return S_OK;
    });
}
