// Placing features in the areas of the world data source, and the edit checks that guard
// the areas' writeable regions and the features' locks.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/COREDOC_internal.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/AREA.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/PREGION.h"
#include "core/storage/DATASET.h"
#include "core/storage/WORLDDS.h"
#include "core/view/CREGION.h"
#include "orbel/BASEKITS.h"
#include "platform/sys/sys.h"

namespace {

// Zero and UNASSIGNED_LONG both mean that no ID has been given. The copies made below are set to 0
// so that AddFeature numbers them afresh.
bool NeedsNewID(std::int32_t id) { return id == 0 || id == UNASSIGNED_LONG; }

// An entry that cannot be read comes back as UNASSIGNED_LONG, since the result is preset and the
// status of GetAt is not looked at.
std::int32_t AreaAt(const clsList& list, std::int32_t i) {
    std::int32_t id = UNASSIGNED_LONG;
    list.GetAt(i, &id);
    return id;
}

bool ListsArea(const clsList& list, std::int32_t areaID) {
    for (std::int32_t i = 0; i < list.GetCount(); ++i)
        if (AreaAt(list, i) == areaID) return true;
    return false;
}

void AppendArea(clsList& list, std::int32_t areaID) { list.Add(&areaID); }

// A list that holds the base area comes down to the base area alone.
bool ReduceToBaseArea(clsList& list) {
    // For example, a list of areas 5, 9 and the base area becomes the base area alone; without the
    // base area, 5 and 9 stay and the result is false.
    if (!ListsArea(list, SYSTEM_AREA_ID)) return false;
    list.RemoveAll();
    AppendArea(list, SYSTEM_AREA_ID);
    return true;
}

bool IsTextOrSymbol(const clsDrawnObject* f) { return f->IsKindOf(CLASSID_TEXT) || f->IsKindOf(CLASSID_SYMBOL); }

Rectangle BoundsOf(const clsDrawnObject* f) {
    Rectangle r;
    f->GetBounds(&r);
    return r;
}

// Whether the feature falls in an area whose coverage region is not empty.
bool InCoverage(const clsPolyRegion& coverage, const clsDrawnObject* f) {
    // Text is tested by its bounding rectangle, symbols and polylines by their own geometry. Other
    // classes never count as inside a coverage.
    const clsClipRegion region(&coverage);
    if (f->IsKindOf(CLASSID_TEXT)) return region.RectTouchesRegion(BoundsOf(f));
    if (f->IsKindOf(CLASSID_SYMBOL) || f->IsKindOf(CLASSID_POLYLINE)) return region.FeatureTouchesRegion(f);
    return false;
}

// Whether a segment between consecutive vertices of the polyline meets the sheet.
bool SegmentMeetsSheet(const Rectangle& sheet, const clsDrawnObject* f) {
    // Overlapping bounds are not enough for a line: one running (0,10), (0,0), (10,0) has bounds
    // that enclose a sheet from (5,5) to (8,8), yet neither segment meets it. A line without
    // readable points gives false, and a single point counts when the sheet contains it.
    const std::int32_t n = f->GetCount();
    clsDPoint previous;
    if (n <= 0 || f->GetPoint(0, &previous) != 0) return false;
    if (n == 1) return sheet.Contains(previous);
    for (std::int32_t i = 1; i < n; ++i) {
        clsDPoint next;
        if (f->GetPoint(i, &next) != 0) return false;
        if (sheet.SegmentIntersects(previous, next)) return true;
        previous = next;
    }
    return false;
}

// The sheet's rectangle as a region, for clipping to an area without a coverage.
std::unique_ptr<clsPolyRegion> SheetRegion(const Rectangle& sheet) {
    // The corners run round the rectangle in order, for a 9 by 5 sheet (0,0), (0,5), (9,5), (9,0),
    // so the ring does not cross itself.
    clsDPoint corners[4] = {clsDPoint(sheet.MinX(), sheet.MinY()), clsDPoint(sheet.MinX(), sheet.MaxY()),
                            clsDPoint(sheet.MaxX(), sheet.MaxY()), clsDPoint(sheet.MaxX(), sheet.MinY())};
    PointRun ring;
    ring.points = corners;
    ring.count = 4;
    return std::make_unique<clsPolyRegion>(ring);
}

}  // namespace

// ---- Adding and inserting ----

std::int32_t clsCoreDoc::AddFeature(clsDrawnObject* feature, clsDrawnObject* parent) {
    // The area must be set and known before this call, because IDs are handed out per area. This
    // method settles the ID; InsertFeature does the storing.
    if (!feature) return DOC_FAILED;
    clsArea* area = GetArea(feature->GetAreaID());
    if (!area) return DOC_REFUSED;
    const std::int32_t id = feature->GetID();
    // There are three cases: a feature without an ID gets the area's next one; with a pool, an ID
    // that cannot be reserved is replaced by a new one; without a pool, a given positive ID is
    // kept and the counter set past it.
    if (NeedsNewID(id)) {
        feature->SetID(static_cast<std::int32_t>(area->NextFeatureID()));
    } else if (area->HasFeatureIDPool()) {
        if (area->ReserveFeatureID(static_cast<std::uint32_t>(id)) != 0)
            feature->SetID(static_cast<std::int32_t>(area->NextFeatureID()));
    } else if (id > 0 && id < UNASSIGNED_LONG) {
        // The counter must not hand this ID out again later.
        area->SetNextFeatureID(static_cast<std::uint32_t>(id) + 1);
    }
    // An exhausted pool leaves no ID to store the feature under.
    if (feature->GetID() == UNASSIGNED_LONG) return DOC_FAILED;
    return InsertFeature(feature, parent);
}

// Stores the feature under the ID it already carries and never chooses one, so the ID must be
// settled beforehand. Bounds are widened first; list entries and notices follow only once the
// world has accepted the feature.
std::int32_t clsCoreDoc::InsertFeature(clsDrawnObject* feature, clsDrawnObject* parent) {
    if (!feature) return DOC_FAILED;
    clsArea* area = GetArea(feature->GetAreaID());
    if (!area || !m_pWorld) return DOC_REFUSED;
    // The document's current properties fill in only for a feature that has none, so one that
    // brings its own keeps them.
    if (feature->GetPropertyRef()->GetCount() == 0 && m_pPropertyMap) feature->SetProperties(*m_pPropertyMap);
    feature->SetCharSize(static_cast<std::int8_t>(area->GetCharacteristicSize()));
    const Rectangle bounds = BoundsOf(feature);
    Rectangle grown = area->GetFeatureBounds();
    grown.Union(bounds);
    area->SetFeatureBounds(grown);
    // The base area's sheet must also take in the feature, whichever area it belongs to.
    if (clsArea* base = GetArea(SYSTEM_AREA_ID)) {
        Rectangle sheet = base->GetSheetBounds();
        sheet.Union(bounds);
        base->SetSheetBounds(sheet);
    }
    // A refusal by the world is passed on unchanged, so callers should compare with DOC_DONE and
    // not expect only the DOC_ codes.
    const std::int32_t status = m_pWorld->AddFeature(feature);
    if (status != DS_OK) return status;
    // A feature refused before waits on the pending list, however it comes in now: the world
    // owns it from here, and the disposal of that list must not take it out again.
    std::erase(m_Pending, feature);
    // The test keeps a dimension from being listed twice when it is inserted again.
    if (feature->IsKindOf(CLASSID_DIMENSION) && !m_pDimensions->Contains(feature)) m_pDimensions->Add(feature);
    if (m_pAttributeBlock->table && platform::sys::equalsNoCase(m_pAttributeBlock->table, "LAYERS") &&
        InOperation(OPERATION_TEMPLATE_FEATURE)) {
        // A template feature: its layer attribute goes first.
        clsAttributeBlock layer{"TEMPLATEFEATURELAYER", m_pAttributeBlock->text, m_pAttributeBlock->length, UNASSIGNED_LONG};
        Notify(IMPORT_NOTIFY_ATTRIBUTES, &layer);
    }
    clsFeatureAdded added{feature, parent};
    NotifySelf(NOTIFY_FEATURE_ADDED, &added);
    if (m_pAttributeBlock->table) {
        // The ID is filled in only now, when it is final, so the attribute notice names the stored
        // feature.
        m_pAttributeBlock->id = feature->GetID();
        Notify(IMPORT_NOTIFY_ATTRIBUTES, m_pAttributeBlock.get());
    }
    return DOC_DONE;
}

std::int32_t clsCoreDoc::AddAssignedFeature(clsDrawnObject* feature, clsDrawnObject* parent) {
    const std::int32_t result = AddFeature(feature, parent);
    // Only a feature that went in: the key of a refused one may be another feature's.
    if (result != DOC_DONE) return result;
    // The undo record comes before the selection step and is made only for a stored feature.
    m_pUndo->Add(new clsAddUndo(this, feature));
    // Mode 1 replaces the selection, 2 and 3 add to it, and 4 adds the feature only if its parent
    // is selected. Other modes leave the selection alone.
    switch (m_nNewSelectMode) {
        case 1: SelectOnly(feature, true); break;
        case 2:
        case 3: SelectFeature(feature); break;
        case 4: {
            clsSelection* active = GetActiveSelection();
            if (parent && active && active->Contains(parent)) SelectFeature(feature);
            break;
        }
        default: break;
    }
    return result;
}

// ---- Assigning ----

std::unique_ptr<clsList> clsCoreDoc::FindCandidateAreas(clsDrawnObject* feature, clsDrawnObject* parent) {
    // The list holds area IDs by value, which is why the element size is that of a 32-bit integer
    // and entries are added by address.
    auto list = std::make_unique<clsList>(static_cast<std::int16_t>(sizeof(std::int32_t)), nullptr);
    if (!feature) return list;
    const Rectangle b = BoundsOf(feature);
    // The search has a lasting effect: the base area's sheet is widened to enclose the feature
    // even if the feature is later refused.
    if (clsArea* base = GetArea(SYSTEM_AREA_ID)) {
        Rectangle sheet = base->GetSheetBounds();
        if (!sheet.Encloses(b)) {
            sheet.Union(b);
            base->SetSheetBounds(sheet);
        }
    }
    const bool polyline = feature->IsKindOf(CLASSID_POLYLINE);
    for (clsArea* area = m_pWorld ? m_pWorld->GetNextArea(nullptr) : nullptr; area;
         area = m_pWorld->GetNextArea(area)) {
        const std::int32_t areaID = area->GetAreaID();
        if (areaID == SYSTEM_AREA_ID) continue;
        const Rectangle s = area->GetSheetBounds();
        // A feature that passes without strict overlap got in through Encloses alone; that is the
        // touching case handled further down.
        if (!s.OverlapsStrictly(b) && !s.Encloses(b)) continue;
        bool in;
        // A coverage, where there is one, decides in place of the sheet. Without it, overlapping
        // bounds suffice for other classes, while a polyline needs a segment that meets the sheet.
        if (!area->GetCoverage().IsEmpty())
            in = InCoverage(area->GetCoverage(), feature);
        else
            in = !polyline || SegmentMeetsSheet(s, feature);
        // A line that only touches the sheet belongs there only when it, or its parent,
        // already does (or the line has no area yet).
        if (in && polyline && !s.OverlapsStrictly(b)) {
            if (!parent) {
                const std::int32_t own = feature->GetAreaID();
                in = own == UNASSIGNED_LONG || own == SYSTEM_AREA_ID || own == areaID;
            } else {
                // Here the parent's area decides alone. With a parent in area 7, a line touching
                // the sheets of areas 7 and 8 is listed for 7 only.
                const std::int32_t of = parent->GetAreaID();
                in = of == SYSTEM_AREA_ID || of == areaID;
            }
        }
        if (in) AppendArea(*list, areaID);
    }
    // The base area is added for every feature, so ReduceToBaseArea shortens the list unless a
    // receiver of the notice below takes the base area out.
    AppendArea(*list, SYSTEM_AREA_ID);
    // The notice points at the list and the feature themselves, so receivers can edit the
    // candidates or set the feature's area. AssignFeature therefore reads the area again after
    // this call.
    clsAssignmentNotice notice{list.get(), feature, parent};
    Notify(NOTIFY_ASSIGN_FEATURE, &notice);
    return list;
}

std::int32_t clsCoreDoc::AssignFeature(clsDrawnObject* feature, clsDrawnObject* parent, std::int32_t skipProtection) {
    if (!feature) return DOC_FAILED;
    // A feature that already has an area keeps it and no candidates are sought. Outside the base
    // area it must still pass the region check, and skipProtection has no say here.
    if (feature->GetAreaID() != UNASSIGNED_LONG) {
        if (feature->GetAreaID() != SYSTEM_AREA_ID && CheckEditRegion(feature, Rectangle(), 0, 1) != DOC_DONE)
            return DOC_REFUSED;
        return AddAssignedFeature(feature, parent);
    }
    std::unique_ptr<clsList> areas = FindCandidateAreas(feature, parent);
    // A receiver of the notice has chosen the area itself, so the candidate list is dropped.
    if (feature->GetAreaID() != UNASSIGNED_LONG) return AddAssignedFeature(feature, parent);
    // The search adds the base area, so the list is empty here only when a receiver emptied it.
    if (areas->GetCount() == 0) {
        Notify(NOTIFY_NO_AREA, feature);
        return DOC_REFUSED;
    }
    // The reduction stands first in the condition so that it runs even when protection is skipped.
    // A feature that comes down to the base area needs no region check.
    if (!ReduceToBaseArea(*areas) && !skipProtection && CheckEditRegion(feature, Rectangle(), 0, 1) != DOC_DONE)
        return DOC_REFUSED;
    // A polyline with one candidate is stored whole only if it lies fully inside that area. One
    // that reaches beyond it goes on to the split below, which reports the clipped pieces.
    if (areas->GetCount() == 1 && feature->IsKindOf(CLASSID_POLYLINE)) {
        std::int32_t target = AreaAt(*areas, 0);
        clsArea* area = GetArea(target);
        if (!area && target != SYSTEM_AREA_ID) {
            CORE_REPORT(CORE_ERROR, "Non-existant area specified in AssignFeature");
            target = SYSTEM_AREA_ID;
        }
        bool inside = target == SYSTEM_AREA_ID;
        if (!inside && area) {
            if (area->GetCoverage().IsEmpty())
                inside = area->GetSheetBounds().Encloses(BoundsOf(feature));
            else
                inside = clsClipRegion(&area->GetCoverage()).FeatureInUpdateRegion(feature) == CLIP_INSIDE;
        }
        if (inside) {
            feature->SetAreaID(target);
            return AddAssignedFeature(feature, parent);
        }
    }
    // The exact class is compared here, so a class derived from polyline is placed whole as well.
    // A symbol over areas 5 and 9 goes to the base area, since it cannot be divided.
    if (feature->GetClassID() != CLASSID_POLYLINE) {
        feature->SetAreaID(areas->GetCount() > 1 ? SYSTEM_AREA_ID : AreaAt(*areas, 0));
        return AddAssignedFeature(feature, parent);
    }
    return SplitPolylineAmongAreas(feature, parent, areas.get());
}

// A refused feature loses its area, joins the pending list and can be tried again, so it is not
// the caller's to release. After any other failure the caller still has to dispose of the feature.
std::int32_t clsCoreDoc::AssignFeatureUndoable(clsDrawnObject* feature, clsDrawnObject* parent, std::int32_t undoLabel,
                                               std::int32_t skipProtection) {
    if (!feature) return DOC_FAILED;
    // Joining a caller's open transaction, a failure takes back this step's records only:
    // aborting or undoing would throw away the caller's work with them.
    const bool joined = m_pUndo->IsTransactionOpen();
    // Begin is matched by the single End below on every path, after an Abort too. The mark taken
    // next separates this step's records from those a caller made earlier.
    m_pUndo->Begin(undoLabel);
    const std::int32_t mark = m_pUndo->GetOpenMark();
    const std::int32_t result = AssignFeature(feature, parent, skipProtection);
    if (result == DOC_REFUSED) {
        if (!joined) m_pUndo->Abort();
        feature->SetAreaID(UNASSIGNED_LONG);
        AddPending(feature);
        // Still part of the operation: the bracket a change opened must see it to close.
        RecordChanged(feature);
    }
    if (result != DOC_DONE && joined) m_pUndo->RollBackTo(mark);
    m_pUndo->End();
    // A transaction opened here that failed without a refusal is closed first and then undone as a
    // whole.
    if (result != DOC_DONE && result != DOC_REFUSED && !joined) m_pUndo->Undo();
    return result;
}

std::int32_t clsCoreDoc::TakeOutUndoable(clsDrawnObject* feature) {
    // Outside a transaction nothing would keep the feature once it is out.
    // While undoing a record would be destroyed as it is added, and the feature with it.
    if (!feature || !m_pUndo->IsTransactionOpen() || m_pUndo->IsUndoing() || !HoldsFeature(feature))
        return DOC_FAILED;
    // The record is made while the feature is still in the world. The pointer is kept because a
    // failed removal must make the record forget the feature.
    auto* deleted = new clsDeleteUndo(this, feature);
    m_pUndo->Add(deleted);
    feature->NotifyRemoved();
    const std::int32_t result = RemoveFromWorld(feature);
    if (result != DOC_DONE) {
        // The world kept it: it stays the world's, and the record may not destroy it.
        deleted->Forget(feature);
        CORE_REPORT(CORE_ERROR, "Feature %ld,%ld could not be deleted", static_cast<long>(feature->GetAreaID()),
                    static_cast<long>(feature->GetID()));
        return result;
    }
    // Added only once the removal has worked, so undo does not insert a feature the world never
    // let go.
    m_pUndo->Add(new clsReinsertUndo(this, feature));
    return result;
}

// Gives each listed area its own polyline, then reports the parts clipped to each area. A polyline
// already in the world needs an open transaction, since it may have to be taken out at the end.
std::int32_t clsCoreDoc::SplitPolylineAmongAreas(clsDrawnObject* polyline, clsDrawnObject* parent, clsList* areas) {
    if (!polyline || !areas) return DOC_FAILED;
    const std::int32_t own = polyline->GetAreaID();
    const bool placed = own != UNASSIGNED_LONG;
    // The polyline's own area moves to the end so that the original has the last turn. With own
    // area 4, the list 4, 7, 9 becomes 7, 9, 4: copies go to 7 and 9, and the original stays in 4.
    if (placed && ListsArea(*areas, own)) {
        std::int32_t index = 0;
        for (; index < areas->GetCount(); ++index)
            if (AreaAt(*areas, index) == own) break;
        areas->RemoveAt(index);
        AppendArea(*areas, own);
    }
    bool kept = false;
    std::vector<clsDrawnObject*> pieces;
    const std::int32_t count = areas->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t areaID = AreaAt(*areas, i);
        clsDrawnObject* taken = nullptr;
        // An unplaced polyline is itself used for the last area. A placed one is used only for its
        // own area; if that is not listed, every area gets a copy and the original is taken out
        // after the loop.
        if (i == count - 1 && (!placed || areaID == own)) {
            taken = polyline;
            kept = true;
            if (!placed) {
                polyline->SetAreaID(areaID);
                polyline->SetID(0);
                if (m_pPropertyMap) polyline->SetProperties(*m_pPropertyMap);
                if (AddAssignedFeature(polyline, parent) != DOC_DONE) {
                    // Not stored: the caller still has it, unplaced.
                    polyline->SetAreaID(UNASSIGNED_LONG);
                    kept = false;
                    continue;
                }
            }
        } else {
            clsDrawnObject* copy = polyline->Clone(nullptr);
            if (!copy) continue;
            copy->SetAreaID(areaID);
            copy->SetID(0);
            if (m_pPropertyMap) copy->SetProperties(*m_pPropertyMap);
            if (AddAssignedFeature(copy, parent) != DOC_DONE) {
                // Nobody else has taken a copy that was not stored, so it is released here.
                ReleaseFeature(copy);
                continue;
            }
            taken = copy;
        }
        clsArea* area = GetArea(areaID);
        if (!area) {
            pieces.push_back(taken);
            continue;
        }
        // Declared outside the branch so that a region built from the sheet outlives the clipping,
        // as region only borrows it.
        std::unique_ptr<clsPolyRegion> sheet;
        const clsPolyRegion* region = &area->GetCoverage();
        if (region->IsEmpty()) {
            sheet = SheetRegion(area->GetSheetBounds());
            region = sheet.get();
        }
        clsFeatureList inside;
        clsClipRegion(region).ClipFeature(taken, &inside);
        for (std::int32_t k = 0; k < inside.GetCount(); ++k) {
            clsDrawnObject* piece = nullptr;
            if (inside.GetAt(k, &piece) == 0 && piece) pieces.push_back(piece);
        }
        // The list is emptied before it goes out of scope; the pieces live on through the vector.
        inside.RemoveAll();
    }
    // Pieces are announced after the loop, once all areas have been dealt with.
    for (clsDrawnObject* piece : pieces) Notify(NOTIFY_POLYLINE_PIECE, piece);
    if (!kept && placed) TakeOutUndoable(polyline);
    return DOC_DONE;
}

std::int32_t clsCoreDoc::ReassignFeature(clsDrawnObject* feature, std::int32_t skipProtection) {
    // One the world does not hold has no place to move from: a copy would be stored for it.
    if (!HoldsFeature(feature)) return DOC_FAILED;
    std::unique_ptr<clsList> areas = FindCandidateAreas(feature, nullptr);
    if (areas->GetCount() == 0) {
        Notify(NOTIFY_NO_AREA, feature);
        return DOC_REFUSED;
    }
    if (!ReduceToBaseArea(*areas) && !skipProtection && CheckEditRegion(feature, Rectangle(), 0, 1) != DOC_DONE)
        return DOC_REFUSED;
    // Already in the right area: the change is recorded, but nothing moves.
    if (areas->GetCount() == 1 && AreaAt(*areas, 0) == feature->GetAreaID()) {
        RecordChanged(feature);
        return DOC_DONE;
    }
    // This transaction encloses both storing the copy and removing the original.
    // AssignFeatureUndoable joins it, so a failure there rolls back only its own records and the
    // abort is left to this method.
    m_pUndo->Begin(UNDO_REASSIGN_AREA);
    clsDrawnObject* copy = feature->Clone(nullptr);
    std::int32_t result = DOC_FAILED;
    // The clone is brought down to no references, so it starts as a feature that nobody holds.
    if (copy) {
        while (copy->GetRefCount() > 0) copy->Release();
        copy->SetAreaID(UNASSIGNED_LONG);
        copy->SetID(0);
        if (m_pPropertyMap) copy->SetProperties(*m_pPropertyMap);
        // The original is passed as parent, so its area settles the touching case, and in
        // selection mode 4 the copy is selected if the original was.
        result = AssignFeatureUndoable(copy, feature, UNDO_REASSIGN_AREA, skipProtection);
        // A copy refused with -22 waits on the pending list; one that failed otherwise is no
        // one's.
        if (result != DOC_DONE && result != DOC_REFUSED) ReleaseFeature(copy);
    }
    // The original goes out only after its copy is stored, so a refused move leaves it in place.
    if (result == DOC_DONE)
        result = TakeOutUndoable(feature);
    else
        m_pUndo->Abort();
    m_pUndo->End();
    return result;
}

std::int32_t clsCoreDoc::CommitFeatureChange(clsDrawnObject* feature, std::int32_t skipProtection) {
    if (!HoldsFeature(feature)) return DOC_FAILED;
    const std::int32_t own = feature->GetAreaID();
    std::unique_ptr<clsList> areas = FindCandidateAreas(feature, nullptr);
    ReduceToBaseArea(*areas);
    // Several areas including the present one: the feature stays where it is and the others get
    // copies. All other cases go to ReassignFeature, which searches for candidates again.
    if (areas->GetCount() > 1 && ListsArea(*areas, own)) {
        m_pUndo->Begin(UNDO_REASSIGN_AREA);
        const std::int32_t result = SplitPolylineAmongAreas(feature, feature, areas.get());
        if (result != DOC_DONE) m_pUndo->Abort();
        m_pUndo->End();
        return result;
    }
    return ReassignFeature(feature, skipProtection);
}

// Works on a snapshot, because reassigning changes the selection. The first result other than zero
// ends the loop, which relies on DOC_DONE being zero; features handled before it are not taken
// back here.
std::int32_t clsCoreDoc::ReassignSelection(std::int32_t skipProtection) {
    for (clsDrawnObject* feature : SelectedFeatures())
        if (const std::int32_t result = ReassignFeature(feature, skipProtection)) return result;
    return DOC_DONE;
}

std::int32_t clsCoreDoc::CommitSelectionChanges(std::int32_t skipProtection) {
    for (clsDrawnObject* feature : SelectedFeatures())
        if (const std::int32_t result = CommitFeatureChange(feature, skipProtection)) return result;
    return DOC_DONE;
}

// The vector holds plain pointers without adding references; null or unreadable entries are left
// out.
std::vector<clsDrawnObject*> clsCoreDoc::SelectedFeatures() const {
    std::vector<clsDrawnObject*> features;
    if (clsSelection* active = GetActiveSelection())
        for (std::int32_t i = 0; i < active->GetCount(); ++i) {
            clsDrawnObject* feature = nullptr;
            if (active->GetAt(i, &feature) == 0 && feature) features.push_back(feature);
        }
    return features;
}

// ---- Edit protection ----

const clsProperty* coredoc::CurrentProperty(clsCoreDoc* doc, clsDrawnObject* feature, std::int32_t propertySet) {
    // A property is out of date when its sequence differs from the document's, say 3 against 4. It
    // is then refreshed for this one feature and read again, since the first pointer may be stale.
    // An unknown document sequence or a property valid for any sequence skips this.
    const clsProperty* property = feature->GetEffectiveProperty(propertySet);
    const std::int16_t current = doc->GetCurrentSequence(propertySet);
    if (property && current != UNKNOWN_SEQUENCE && property->GetSequence() != current &&
        property->GetSequence() != PROPERTY_ANY_SEQUENCE) {
        clsFeatureList stale;
        stale.Add(feature);
        doc->RefreshProperties(propertySet, &stale);
        stale.RemoveAll();
        property = feature->GetEffectiveProperty(propertySet);
    }
    return property;
}

std::int32_t clsCoreDoc::CanModifyFeature(clsDrawnObject* feature, std::int32_t report) {
    if (!feature) return 0;
    const clsProperty* property = coredoc::CurrentProperty(this, feature, LOCK_PROPERTY_SET);
    // A feature without a lock property counts as modifiable.
    if (!property || !property->IsLocked()) return 1;
    if (report) Notify(NOTIFY_LOCKED_REFUSED, feature);
    return 0;
}

const clsPolyRegion* clsCoreDoc::GetWriteableRegion(const clsDrawnObject* feature) const {
    return WriteableRegionFor(feature, false);
}

const clsPolyRegion* clsCoreDoc::GetWriteableRegionTextAndSymbols(const clsDrawnObject* feature) const {
    return WriteableRegionFor(feature, true);
}

const clsPolyRegion* clsCoreDoc::WriteableRegionFor(const clsDrawnObject* feature, bool textAndSymbols) const {
    static const clsPolyRegion none;
    clsWorldDataset* world = World();
    auto regionOf = [&](std::uint16_t source) -> const clsPolyRegion* {
        const clsDataset* dataset = world ? world->FindDatasetOfSource(source) : nullptr;
        if (!dataset) return nullptr;
        return textAndSymbols ? dataset->GetWriteableRegionTextAndSymbols() : dataset->GetWriteableRegion();
    };
    if (feature && feature->GetAreaID() != UNASSIGNED_LONG) {
        // The upper 16 bits of an area ID give its data source: 0x00030005 belongs to source 3.
        // The cast to unsigned comes first so that the shift brings in zeros for a negative ID.
        const clsPolyRegion* own = regionOf(static_cast<std::uint16_t>(static_cast<std::uint32_t>(feature->GetAreaID()) >> 16));
        if (own && !own->IsEmpty()) return own;
    }
    // Source 0 supplies the general region when the feature has no area, or when its own source
    // has no region or an empty one.
    const clsPolyRegion* general = regionOf(0);
    return general ? general : &none;
}

std::int32_t clsCoreDoc::CheckEditRegion(clsDrawnObject* feature, const Rectangle& affected, std::int32_t lockCheck,
                                         std::int32_t report) {
    // The lock is tested first, and CanModifyFeature sends its own notice, so a locked feature is
    // not also reported as outside the region.
    if (lockCheck && feature && CanModifyFeature(feature, report) <= 0) return DOC_REFUSED;
    const clsPolyRegion* region = GetWriteableRegion(feature);
    Rectangle r = affected;
    if (feature && IsTextOrSymbol(feature)) {
        if (r.IsEmpty()) r = BoundsOf(feature);
        const clsPolyRegion* textRegion = GetWriteableRegionTextAndSymbols(feature);
        if (!textRegion->IsEmpty()) {
            // The suppress flag counts only here, for text and symbols with a region of their own;
            // other features are still tested.
            if (m_bSuppressUpdateRegion) return DOC_DONE;
            region = textRegion;
        }
    }
    const clsClipRegion clip(region);
    // The rectangle is tested if there is one, otherwise the geometry of a symbol or polyline.
    // With neither to test, the edit passes.
    bool inside = true;
    if (!r.IsEmpty())
        inside = clip.RectInUpdateRegion(r) == CLIP_INSIDE;
    else if (feature && (feature->IsKindOf(CLASSID_SYMBOL) || feature->IsKindOf(CLASSID_POLYLINE)))
        inside = clip.FeatureInUpdateRegion(feature) == CLIP_INSIDE;
    if (inside) return DOC_DONE;
    if (report) Notify(NOTIFY_OUTSIDE_WRITEABLE, feature);
    return DOC_REFUSED;
}

bool clsCoreDoc::CheckFeatureEditable(clsDrawnObject* feature, const Rectangle& affected, bool undoOnFailure) {
    bool allowed = false;
    if (feature) {
        // Offered for a change inside an operation: it counts as changed, refused or not.
        RecordChanged(feature);
        // Features in the base area answer only to their lock; all others must also pass the
        // writeable region.
        if (feature->GetAreaID() == SYSTEM_AREA_ID)
            allowed = CanModifyFeature(feature, 1) > 0;
        else
            allowed = CheckEditRegion(feature, affected, 1, 1) == DOC_DONE;
    }
    // A null feature counts as refused, so it too sets off the undo when the caller asks for one.
    if (!allowed && undoOnFailure) m_pUndo->Undo();
    return allowed;
}

// An empty selection passes. The loop ends at the first refusal, so undo runs at most once,
// however many features would fail.
bool clsCoreDoc::CheckSelectionEditable(bool undoOnFailure) {
    for (clsDrawnObject* feature : SelectedFeatures())
        if (!CheckFeatureEditable(feature, BoundsOf(feature), undoOnFailure)) return false;
    return true;
}

bool clsCoreDoc::CheckVertexMoveAllowed(clsDrawnObject* feature, std::int32_t vertex, const clsDPoint& oldPoint,
                                        const clsDPoint& newPoint, bool undoOnFailure) {
    Rectangle affected;
    if (feature) {
        const std::int32_t count = feature->GetCount();
        const bool closed = feature->IsClosed();
        // Moving a vertex also moves the segments on both sides, so the neighbours count as
        // affected. Their places start as the old point, which adds nothing if a neighbour cannot
        // be read.
        clsDPoint around[4] = {oldPoint, newPoint, oldPoint, oldPoint};
        if (count > 0) {
            const std::int32_t last = count - 1;
            // In a line of 5 vertices, moving vertex 0 uses vertex 4 as the one before if the line
            // is closed, and vertex 0 itself if it is open.
            const std::int32_t before = vertex > 0 ? vertex - 1 : (closed ? last : 0);
            const std::int32_t after = vertex < last ? vertex + 1 : (closed ? 0 : last);
            feature->GetPoint(before, &around[2]);
            feature->GetPoint(after, &around[3]);
        }
        // With old point (2,2), new point (6,8) and neighbours (0,0) and (4,0), the rectangle runs
        // from (0,0) to (6,8).
        affected = Rectangle(around, 4);
    }
    return CheckFeatureEditable(feature, affected, undoOnFailure);
}
