// The MapDocument members of the active selection: what it holds, its mode and handles, the
// modification object, and the edits that act on every selected feature. The core document
// performs each edit and names its undo step; a member converts units and texts and hands
// results out.
#include <cstdint>

#include "core/automation/OADOC_internal.h"
#include "core/automation/OAEVENT.h"
#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/objects/DRAWNOBJ.h"
#include "orbel/COMUTIL.h"
#include "orbel/DRECT.h"
#include "orbel/LINE.h"
#include "platform/com/bstr.h"

namespace oadocselect {
namespace {

// The selected feature of that key, or none.
clsDrawnObject* SelectedByKey(const clsCoreDoc& doc, std::int32_t areaID, std::int32_t id) {
    // The selection is fetched anew on each call because there may be none; a missing selection
    // and a key that isn't in it both come back as null.
    const clsSelection* active = doc.GetActiveSelection();
    // FindObject takes the feature ID first and the area second, the reverse of this helper's
    // parameters. Both are 32-bit integers, so a swapped pair would compile and look up the wrong
    // key.
    return active ? active->FindObject(id, areaID) : nullptr;
}

// A member that only runs the core's operation.
template <auto Operation>
HRESULT Runs(clsMapDocument& self) {
    // The operation is a template argument, a pointer to a core member taking no arguments, so the
    // lambda has nothing to capture. An edit that needs arguments or hands back a result has to
    // write out its own body, as SelectionSquare does.
    return self.Member([](clsCoreDoc& doc) {
        (doc.*Operation)();
        // Whatever the operation returns is dropped, so S_OK says that it ran, not that any
        // feature changed.
        return S_OK;
    });
}

}  // namespace
}  // namespace oadocselect

using oadocselect::Runs;
using oadocselect::SelectedByKey;
using platform::com::bstr_to_utf8;

// ---- What is selected ----

HRESULT clsMapDocument::get_SelectionSize(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // Having no active selection is a normal state and counts as 0 rather than as an error.
        const clsSelection* active = doc.GetActiveSelection();
        *pVal = active ? active->GetCount() : 0;
        return S_OK;
    });
}

// With no active selection the client gets a null object together with S_OK, so it must test the
// pointer and not just the result code. The object is made over the active selection itself, not
// over a copy made here.
HRESULT clsMapDocument::get_Selection(IMapFeatures** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        clsSelection* active = doc.GetActiveSelection();
        *pVal = active ? NewMapFeatures(active, false, MAPFEATURES_READ_ONLY, &doc) : nullptr;
        return S_OK;
    });
}

HRESULT clsMapDocument::SelectionDelete() { return Runs<&clsCoreDoc::SelectionDelete>(*this); }

HRESULT clsMapDocument::SelectionDeleteFromArea(std::int32_t AID) {
    return Member([&](clsCoreDoc& doc) {
        doc.SelectionDeleteFromArea(AID);
        return S_OK;
    });
}

HRESULT clsMapDocument::SelectFeature(std::int32_t AID, std::int32_t FID) {
    return Member([&](clsCoreDoc& doc) {
        // The document's silent look-up falls back on the import batch; a feature still
        // waiting there is not the document's yet and is not selected.
        clsDrawnObject* found = doc.TryFindFeature(FID, AID, nullptr);
        // The look-up result comes here untested, so HoldsFeature also has to answer for a null. A
        // feature that isn't held leaves the selection as it was, still with S_OK;
        // FeatureIsSelected tells a client whether the call took effect.
        if (doc.HoldsFeature(found)) doc.SelectFeature(found);
        return S_OK;
    });
}

HRESULT clsMapDocument::DeselectFeature(std::int32_t AID, std::int32_t FID) {
    return Member([&](clsCoreDoc& doc) {
        // The search is in the active selection, not in the whole document. A feature that exists
        // but isn't selected therefore reaches the core as null, and this member relies on the
        // core accepting that.
        doc.DeselectFeature(SelectedByKey(doc, AID, FID));
        return S_OK;
    });
}

HRESULT clsMapDocument::FeatureIsSelected(std::int32_t AID, std::int32_t FID, VARIANT_BOOL* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = ToVariantBool(SelectedByKey(doc, AID, FID) != nullptr);
        return S_OK;
    });
}

HRESULT clsMapDocument::SelectionClear() { return Runs<&clsCoreDoc::ClearSelection>(*this); }

// ---- Copy, move, open and close ----

HRESULT clsMapDocument::SelectionCopy(double DX, double DY) {
    return Member([&](clsCoreDoc& doc) {
        // DX and DY are a displacement but go through the conversion used for positions. That
        // holds as long as the conversion is a plain scaling; an origin shift added to it would
        // skew this member and SelectionMove.
        doc.SelectionCopy(CorePointFromXY(DX, DY));
        return S_OK;
    });
}

HRESULT clsMapDocument::SelectionMove(double DX, double DY) {
    return Member([&](clsCoreDoc& doc) {
        doc.SelectionMove(CorePointFromXY(DX, DY));
        return S_OK;
    });
}

HRESULT clsMapDocument::SelectionOpen() { return Runs<&clsCoreDoc::SelectionOpen>(*this); }

HRESULT clsMapDocument::SelectionClose() { return Runs<&clsCoreDoc::SelectionClose>(*this); }

// ---- Modes, handles, blinking and the transformation point ----

HRESULT clsMapDocument::get_SelectionMode(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.GetSelectionMode();
        return S_OK;
    });
}

HRESULT clsMapDocument::put_SelectionMode(std::int32_t value) {
    return Member([&](clsCoreDoc& doc) {
        // The mode goes to the core as the client gave it, with no range check here;
        // put_NewSelectMode does the same.
        doc.SetSelectionMode(value);
        return S_OK;
    });
}

HRESULT clsMapDocument::CycleSelectionMode() { return Runs<&clsCoreDoc::CycleSelectionMode>(*this); }

HRESULT clsMapDocument::get_NewSelectMode(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.GetNewSelectMode();
        return S_OK;
    });
}

HRESULT clsMapDocument::put_NewSelectMode(std::int32_t value) {
    return Member([&](clsCoreDoc& doc) {
        doc.SetNewSelectMode(value);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_SelectionHandlesVisible(VARIANT_BOOL* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = ToVariantBool(doc.GetSelectionHandlesVisible());
        return S_OK;
    });
}

HRESULT clsMapDocument::put_SelectionHandlesVisible(VARIANT_BOOL value) {
    return Member([&](clsCoreDoc& doc) {
        doc.SetSelectionHandlesVisible(FromVariantBool(value));
        return S_OK;
    });
}

HRESULT clsMapDocument::BlinkSelection(std::int32_t BlinkMode) {
    return Member([&](clsCoreDoc& doc) {
        // The active selection is passed on without a null test, so the redraw has to cope with
        // there being none.
        doc.RedrawSelectionPhase(doc.GetActiveSelection(), BlinkMode);
        return S_OK;
    });
}

HRESULT clsMapDocument::SetTransformationPoint(double X, double Y) {
    return Member([&](clsCoreDoc& doc) {
        // A rectangle of no size: its centre is the point.
        doc.SetTransformationPoint(true, Rectangle(CorePointFromXY(X, Y), 0.0, 0.0));
        return S_OK;
    });
}

// ---- The modification object ----

HRESULT clsMapDocument::get_ModObj(IUnknown** pVal) {
    // HandOutFeature both fills the result and supplies the return code, so a failure there
    // reaches the client instead of a fixed S_OK.
    return Member(pVal, [&](clsCoreDoc& doc) { return HandOutFeature(doc.GetModObject(), pVal); });
}

HRESULT clsMapDocument::SetModObj(std::int32_t AID, std::int32_t FID) {
    return Member([&](clsCoreDoc& doc) {
        // A key that isn't found leaves the present modification object in place. It doesn't clear
        // it; that takes ClearModObj.
        if (clsDrawnObject* feature = doc.FindFeature(FID, AID, nullptr)) doc.SetModObject(feature);
        return S_OK;
    });
}

HRESULT clsMapDocument::ClearModObj() {
    return Member([&](clsCoreDoc& doc) {
        // Null stands for no modification object. SetModObj can't pass it, because it skips the
        // call when the look-up fails.
        doc.SetModObject(nullptr);
        return S_OK;
    });
}

// ---- Flip, reflect, transform, thin and square ----

HRESULT clsMapDocument::SelectionFlip(VARIANT_BOOL Vertical) {
    return Member([&](clsCoreDoc& doc) {
        // The core takes an integer flag. VARIANT_TRUE is -1, so the value is first made a bool
        // and then 1 or 0; passing it straight through would give the core -1.
        doc.SelectionFlip(FromVariantBool(Vertical) ? 1 : 0);
        return S_OK;
    });
}

HRESULT clsMapDocument::SelectionReflect(double X1, double Y1, double X2, double Y2) {
    return Member([&](clsCoreDoc& doc) {
        doc.SelectionReflect(CorePointFromXY(X1, Y1), CorePointFromXY(X2, Y2));
        return S_OK;
    });
}

HRESULT clsMapDocument::SelectionTransform(double OldX1, double OldY1, double OldX2, double OldY2, double NewX1,
                                           double NewY1, double NewX2, double NewY2, VARIANT_BOOL Reflect,
                                           std::int32_t* pVal) {
    // The core expects both old points first and then both new ones, not old and new in pairs. Its
    // integer answer goes out through pVal, and the return code stays S_OK whatever that answer
    // is.
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.SelectionTransform(CorePointFromXY(OldX1, OldY1), CorePointFromXY(OldX2, OldY2),
                                       CorePointFromXY(NewX1, NewY1), CorePointFromXY(NewX2, NewY2),
                                       FromVariantBool(Reflect) ? 1 : 0);
        return S_OK;
    });
}

HRESULT clsMapDocument::SelectionFilterVertices() { return Runs<&clsCoreDoc::SelectionFilterVertices>(*this); }

HRESULT clsMapDocument::SelectionSquare(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.SelectionSquare();
        return S_OK;
    });
}

// ---- Conversions and merging ----

HRESULT clsMapDocument::SelectionToRectilinears(VARIANT_BOOL Closed, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.SelectionToRectilinear(FromVariantBool(Closed) ? 1 : 0, nullptr);
        return S_OK;
    });
}

// This conversion, the three after it and the merge hand back no result, unlike
// SelectionToRectilinears, so a client has to inspect the features to see what changed.
HRESULT clsMapDocument::SelectionToCircles() { return Runs<&clsCoreDoc::SelectionToCircles>(*this); }

HRESULT clsMapDocument::SelectionToArcs() { return Runs<&clsCoreDoc::SelectionToArcs>(*this); }

HRESULT clsMapDocument::SelectionToPolylines() { return Runs<&clsCoreDoc::SelectionToPolylines>(*this); }

HRESULT clsMapDocument::SelectionToPolygons() { return Runs<&clsCoreDoc::SelectionToPolygons>(*this); }

HRESULT clsMapDocument::SelectionMerge() { return Runs<&clsCoreDoc::SelectionMerge>(*this); }

// ---- Measuring, symbols and templates ----

HRESULT clsMapDocument::CalculateArea(VARIANT_BOOL includeOpenFeatures, double* pVal) {
    // An area scales with the square of the length factor, hence a conversion of its own. With a
    // factor of 1000 core units per interface unit, 5,000,000 square core units would be 5, where
    // the length factor alone would give 5000.
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = ToInterfaceArea(doc.CalculateArea(FromVariantBool(includeOpenFeatures)));
        return S_OK;
    });
}

HRESULT clsMapDocument::SelectionToSymbol(BSTR Name, VARIANT_BOOL UseTap, std::int32_t* pVal) {
    // The converted name is a temporary string that lives until the end of the full statement. The
    // pointer is good during the call, but the core must copy the text if it keeps it.
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.SelectionToSymbol(bstr_to_utf8(Name).c_str(), FromVariantBool(UseTap));
        return S_OK;
    });
}

HRESULT clsMapDocument::SelectionToTemplate(BSTR Name, double X0, double Y0, double X1, double Y1, BSTR AttrName,
                                            std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // Both ends are converted before the segment is built, so the core gets it in its own
        // units, running from (X0, Y0) to (X1, Y1).
        const clsSegment anchor(CorePointFromXY(X0, Y0), CorePointFromXY(X1, Y1));
        *pVal = doc.SelectionToTemplate(bstr_to_utf8(Name).c_str(), anchor, bstr_to_utf8(AttrName).c_str());
        return S_OK;
    });
}

HRESULT clsMapDocument::DeleteTemplate(BSTR ShapeName, VARIANT_BOOL* pVal) {
    // Whether a template was deleted is told through pVal alone; a false answer still comes with
    // S_OK.
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = ToVariantBool(doc.DeleteTemplate(bstr_to_utf8(ShapeName).c_str()));
        return S_OK;
    });
}
