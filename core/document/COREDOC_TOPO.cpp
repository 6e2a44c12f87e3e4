// The document's topology edits: structuring lines and polygons, merging two lines at a
// common end, taking the overlaps out of a polygon's neighbours, and polygons with holes
// bridged from the host's arrays.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/automation/OAHAD.h"
#include "core/document/COREDOC.h"
#include "core/document/COREDOC_internal.h"
#include "core/document/FQUERY.h"
#include "core/document/POLYFEAT.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/PREGION.h"
#include "core/objects/STRCTRER.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"

namespace {

// The query's overlap test misses an object along the rectangle's top or right edge: with a
// tolerance of 0 a level or upright line would not even meet its own rectangle.
constexpr double STRUCTURE_QUERY_MARGIN = 1.0;

// Features no larger than this share of the common bounds each are structured one
// neighbourhood at a time.
constexpr double FEATURE_BY_FEATURE_SHARE = 1.2;

Rectangle BoundsOf(const clsDrawnObject* object) {
    Rectangle bounds;
    object->GetBounds(&bounds);
    return bounds;
}

Rectangle Grown(Rectangle rect, double by) {
    rect.Inflate(by, by);
    return rect;
}

clsDPoint VertexOf(const clsDrawnObject* object, std::int32_t index) {
    clsDPoint point;
    object->GetVertex(index, &point);
    return point;
}

bool IsOpenLine(const clsDrawnObject* object) {
    return object->IsKindOf(CLASSID_POLYLINE) && !object->IsClosed() && object->GetCount() >= 2;
}

// The index of the line's end at the point (its first vertex equal to the point being its
// first or last), or -1.
std::int32_t EndAt(const clsDrawnObject* line, const clsDPoint& point) {
    const std::int32_t n = line->GetCount();
    for (std::int32_t i = 0; i < n; ++i)
        if (VertexOf(line, i) == point) return i == 0 || i == n - 1 ? i : -1;
    return -1;
}

// Every step a structurer opens on its own becomes part of the first one, so that one undo
// takes a run of neighbourhoods back. Nothing is merged into a caller's open step, which
// the structurers join anyway.
class StepGatherer {
public:
    explicit StepGatherer(clsUndoManager& undo) : m_Undo(undo) {}
    void AfterStep(std::int32_t serialBefore) {
        const std::int32_t serial = m_Undo.GetSerial();
        if (serial == serialBefore || m_Undo.IsTransactionOpen()) return;
        const std::int32_t count = m_Undo.GetCount();
        if (m_nFirst != 0 && count >= 2 && m_Undo.GetAt(count - 2)->GetSerial() == m_nFirst)
            m_Undo.MergeTransactions();
        else
            m_nFirst = serial;
    }

private:
    clsUndoManager& m_Undo;
    std::int32_t m_nFirst = 0;
};

// While a region operation runs, the pieces it adds as new features take the area of the
// feature they were cut from, unless a host gave them one.
class PieceArea {
public:
    PieceArea(clsCoreDoc* doc, clsDrawnObject* source) : m_pDoc(doc), m_pSource(source) {
        doc->AddHandler(this, &Hear);
    }
    ~PieceArea() { m_pDoc->RemoveHandler(this); }
    PieceArea(const PieceArea&) = delete;
    PieceArea& operator=(const PieceArea&) = delete;

private:
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* notice = static_cast<clsAssignmentNotice*>(parameter);
        auto* self = static_cast<PieceArea*>(context);
        if (code != NOTIFY_ASSIGN_FEATURE || !notice || notice->parent != self->m_pSource || !notice->feature ||
            notice->feature->GetAreaID() != UNASSIGNED_LONG)
            return;
        notice->feature->SetAreaID(self->m_pSource->GetAreaID());
    }

    clsCoreDoc* m_pDoc;
    clsDrawnObject* m_pSource;
};

}  // namespace

// ---- The structuring query ----

// A feature query over the document's editable objects (property set 2 at its current
// sequence when the document knows the set) that keeps polylines and NT polygons,
// whatever else the base query takes.
class clsStructureQuery : public clsFeatureQuery {
public:
    // The results go to the caller's list.
    clsStructureQuery(clsCoreDoc* doc, clsFeatureList* results, const Rectangle& rect);
    bool Examine(clsDrawnObject* object) override;
};

clsStructureQuery::clsStructureQuery(clsCoreDoc* doc, clsFeatureList* results, const Rectangle& rect)
    : clsFeatureQuery(results, FQ_BOUNDS_MEET) {
    SetDocument(doc);
    SetRect(rect);
    GetContext().SetEditableFilter(1);
}

bool clsStructureQuery::Examine(clsDrawnObject* object) {
    if (!clsStructurer::Takes(object)) return false;
    return clsFeatureQuery::Examine(object);
}

// ---- Structuring ----

std::int32_t clsCoreDoc::StructureFeatures(clsFeatureList* features, double cleanTolerance) {
    if (!features || !(cleanTolerance >= 0.0) || !std::isfinite(cleanTolerance)) return DOC_FAILED;
    clsStructurer structurer(this, cleanTolerance);
    structurer.Structure({}, coredoc::ObjectsOf(features));
    return DOC_DONE;
}

std::int32_t clsCoreDoc::StructureFeaturesWithExisting(clsFeatureList* features, double cleanTolerance) {
    if (!features || !(cleanTolerance >= 0.0) || !std::isfinite(cleanTolerance)) return DOC_FAILED;
    const std::vector<clsDrawnObject*> given = coredoc::ObjectsOf(features);
    if (given.empty()) return DOC_DONE;
    // Plain minimum and maximum: a union would take bounds of no size at the origin for none.
    double minX = 0, minY = 0, maxX = 0, maxY = 0, largest = 0;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const Rectangle b = BoundsOf(given[i]);
        minX = i == 0 ? b.MinX() : std::min(minX, b.MinX());
        minY = i == 0 ? b.MinY() : std::min(minY, b.MinY());
        maxX = i == 0 ? b.MaxX() : std::max(maxX, b.MaxX());
        maxY = i == 0 ? b.MaxY() : std::max(maxY, b.MaxY());
        largest = std::max(largest, b.Width() * b.Height());
    }
    const Rectangle common(minX, minY, maxX - minX, maxY - minY);
    const double reach = cleanTolerance + STRUCTURE_QUERY_MARGIN;
    const auto n = static_cast<double>(given.size());
    const bool byFeature =
        given.size() >= 2 && largest < FEATURE_BY_FEATURE_SHARE * common.Width() * common.Height() / n;

    if (!byFeature) {
        clsFeatureList found;
        clsStructureQuery query(this, &found, Grown(common, reach));
        RunQuery(&query, -1);
        clsStructurer structurer(this, cleanTolerance);
        structurer.Structure(coredoc::ObjectsOf(&found), given);
        return DOC_DONE;
    }

    const std::unordered_set<const clsDrawnObject*> listed(given.begin(), given.end());
    std::unordered_set<const clsDrawnObject*> waiting(given.begin(), given.end());
    StepGatherer steps(*m_pUndo);
    for (clsDrawnObject* feature : given) {
        if (!waiting.count(feature)) continue;
        clsFeatureList found;
        clsStructureQuery query(this, &found, Grown(BoundsOf(feature), reach));
        RunQuery(&query, -1);
        const std::vector<clsDrawnObject*> existing = coredoc::ObjectsOf(&found);
        std::vector<clsDrawnObject*> group;
        for (clsDrawnObject* object : existing)
            if (listed.count(object)) {
                group.push_back(object);
                waiting.erase(object);
            }
        const std::int32_t before = m_pUndo->GetSerial();
        clsStructurer structurer(this, cleanTolerance);
        structurer.Structure(existing, group);
        steps.AfterStep(before);
    }
    return DOC_DONE;
}

std::int32_t clsCoreDoc::StructureFeatureWithExisting(clsDrawnObject* feature, double cleanTolerance) {
    if (!feature) return DOC_FAILED;
    clsFeatureList list;
    list.Add(feature);
    return StructureFeaturesWithExisting(&list, cleanTolerance);
}

// ---- Merging two lines at a common end ----

std::int32_t clsCoreDoc::MergeFeatures(clsDrawnObject* master, clsDrawnObject* other, double x, double y) {
    if (!master || !other || master == other || !IsOpenLine(master) || !IsOpenLine(other)) return DOC_FAILED;
    if (!HoldsFeature(master) || !HoldsFeature(other)) return DOC_FAILED;
    auto* masterLine = dynamic_cast<clsFeature*>(master);
    auto* otherLine = dynamic_cast<clsFeature*>(other);
    if (!masterLine || !otherLine) return DOC_FAILED;
    const clsDPoint at(x, y);
    const std::int32_t masterEnd = EndAt(master, at);
    const std::int32_t otherEnd = EndAt(other, at);
    if (masterEnd < 0 || otherEnd < 0) return DOC_FAILED;
    const bool atStart = masterEnd == 0;
    // Start to start or end to end: the other is turned round, all of it.
    const bool turn = (otherEnd == 0) == atStart;

    // The edit checks come before anything changes, as for any join of two lines.
    Rectangle affected(VertexOf(master, masterEnd), 1, 1);
    if (!CheckFeatureEditable(master, affected, false)) return DOC_REFUSED;
    if (turn) affected.Union(BoundsOf(other));
    if (!CheckFeatureEditable(other, affected, false)) return DOC_REFUSED;

    BeginOperation(OPERATION_MERGE_FEATURES);
    const bool joined = m_pUndo->IsTransactionOpen();
    m_pUndo->Begin(UNDO_MERGE_LINES);
    const std::int32_t mark = m_pUndo->GetOpenMark();
    m_pUndo->Add(new clsFeatureChangeUndo(this, master, 1));
    AddToChangedFeatures(master);
    if (turn) {
        m_pUndo->Add(new clsFeatureChangeUndo(this, other, 1));
        other->ReversePoints();
    }
    // Now the other runs towards the master's start, or away from its end.
    const std::int32_t n = other->GetCount();
    std::vector<clsDPoint> points(static_cast<std::size_t>(n));
    other->GetPoints(points.data(), 0, n);
    const std::int32_t first = atStart ? 0 : master->GetCount();
    // The common point is the master's, never doubled.
    master->SuspendNotifications();
    master->InsertPoints(first, points.data() + (atStart ? 0 : 1), n - 1, 1);
    master->ResumeNotifications();

    clsFeatureHandOverRecord handOver{};
    handOver.object = masterLine;
    handOver.first = first;
    handOver.count = n - 1;
    handOver.closed = master->IsClosed() ? 1 : 0;
    handOver.second = otherLine;
    other->Notify(NOTIFY_POINTS_TAKEN_OVER, &handOver);
    clsPointsAddedFrom added{};
    added.object = masterLine;
    added.first = first;
    added.count = n - 1;
    added.closed = handOver.closed;
    added.source = other;
    added.sourceIndex = atStart ? 0 : 1;
    master->Notify(NOTIFY_REBIND, &added);

    const std::int32_t result = TakeOutUndoable(other);
    if (result != DOC_DONE) {
        // A world that keeps the other would leave its points twice: both lines go back.
        m_pUndo->RollBackTo(mark);
        if (!joined) m_pUndo->Abort();
    }
    m_pUndo->End();
    EndOperation();
    return result == DOC_DONE ? DOC_DONE : DOC_FAILED;
}

// ---- Taking the overlaps out of a polygon's neighbours ----

namespace {

// Whether the polygon's outer ring holds every vertex of the other's outer ring (its
// boundary counts). Its holes do not count: another lying over a hole an earlier one made
// is taken out of the polygon too, or the two would go on overlapping.
bool HoldsOuterRing(const clsNTPolygon* polygon, const clsNTPolygon* other) {
    clsDPoint* buffer = nullptr;
    std::int32_t capacity = 0;
    const std::int32_t n = other->GetRingPoints(0, buffer, capacity);
    bool holds = n > 0;
    for (std::int32_t i = 0; holds && i < n; ++i) holds = polygon->RingContainsPoint(0, buffer[i]);
    clsPointRing::FreePoints(buffer);
    return holds;
}

}  // namespace

std::int32_t clsCoreDoc::RationalisePolygons(clsDrawnObject* polygonObject, clsFeatureList* others) {
    auto* polygon = dynamic_cast<clsNTPolygon*>(polygonObject);
    if (!polygon || !HoldsFeature(polygon)) return DOC_FAILED;
    if (!CheckFeatureEditable(polygon, BoundsOf(polygon), false)) return DOC_REFUSED;
    // The polygon's own ground, holes left out: a neighbour keeps what lies over a hole
    // nothing fills, or that part would be lost to both.
    const std::unique_ptr<clsPolyRegion> region(polygon->AsPolyRegion());
    if (!region) return DOC_FAILED;
    const std::vector<clsDrawnObject*> listed = coredoc::ObjectsOf(others);

    BeginOperation(OPERATION_RATIONALISE_POLYGONS);
    bool begun = false;
    bool polygonKept = false;
    const auto begin = [&] {
        if (!begun) m_pUndo->Begin(UNDO_RATIONALISE_POLYGONS);
        begun = true;
    };
    // The pieces a region operation adds are the current document's; with none current they
    // come back to the caller, and are added here.
    const auto keepPieces = [&](clsList* pieces, clsDrawnObject* source) {
        if (!pieces) return;
        if (!GetCurrentDoc()) {
            for (clsDrawnObject* piece : coredoc::ObjectsOf(pieces)) {
                piece->SetAreaID(source->GetAreaID());
                if (AssignFeatureUndoable(piece, source, UNDO_CREATE_FEATURE, 0) != DOC_DONE && !IsPending(piece))
                    delete piece;
            }
        }
        delete pieces;
    };
    for (clsDrawnObject* object : listed) {
        auto* other = dynamic_cast<clsNTPolygon*>(object);
        if (!other || other == polygon || !HoldsFeature(other)) continue;
        const bool inside = HoldsOuterRing(polygon, other);
        if (!inside && !other->Overlaps(polygon)) continue;
        if (!CheckFeatureEditable(other, BoundsOf(other), false)) continue;
        begin();
        clsList* pieces = nullptr;
        if (inside) {
            if (!polygonKept) m_pUndo->Add(new clsFeatureChangeUndo(this, polygon, 1));
            polygonKept = true;
            NTPolygonMergeResults result;
            {
                PieceArea area(this, polygon);
                result = polygon->Subtract(other, &pieces);
            }
            keepPieces(pieces, polygon);
            // Nothing of the polygon would be left: the two cover the same ground.
            if (result == pmrEmptyResult) TakeOutUndoable(other);
        } else {
            m_pUndo->Add(new clsFeatureChangeUndo(this, other, 1));
            {
                PieceArea area(this, other);
                other->SubtractRegion(region.get(), &pieces);
            }
            keepPieces(pieces, other);
        }
    }
    if (begun) m_pUndo->End();
    EndOperation();
    return DOC_DONE;
}

// ---- Polygons with holes from the host's arrays ----

namespace {

std::int32_t ArrayAccessError() {
    CORE_REPORT(CORE_ERROR, "PolylineToFeatures: Array access error!");
    return 0;
}

// A validated host array and the room its count gives.
struct HostArray {
    SAFEARRAY* array;
    std::size_t elementSize;
    std::int32_t lower = 0;
    std::int32_t upper = -1;
    std::int32_t Elements() const { return upper - lower + 1; }
    void* At(std::int32_t i) const { return HADElementPtr(array, lower + i); }
};

}  // namespace

std::int32_t clsCoreDoc::PolygonToFeatures(SAFEARRAY* points, std::int32_t pointCount, SAFEARRAY* parts,
                                           std::int32_t partCount, SAFEARRAY* resultPoints,
                                           std::int32_t resultPointCount, SAFEARRAY* causewayPoints,
                                           std::int32_t causewayPointCount, SAFEARRAY* suggestions,
                                           std::int32_t suggestionCount) {
    HostArray in{points, 16}, starts{parts, 2}, out{resultPoints, 16}, positions{causewayPoints, 2},
        links{suggestions, sizeof(RingLink)};
    for (HostArray* a : {&in, &starts, &out, &positions, &links})
        if (ValidateHAD(a->array, a->elementSize, 0, &a->lower, &a->upper) != HAD_OK) return 0;
    if (pointCount < 0 || partCount < 0 || suggestionCount < 0) return ArrayAccessError();
    // Counts past what 16-bit indexes address cannot be converted.
    if (pointCount > INT16_MAX || partCount > INT16_MAX || suggestionCount > INT16_MAX) return -1;

    std::vector<double> xy(2 * static_cast<std::size_t>(pointCount));
    for (std::int32_t i = 0; i < pointCount; ++i) {
        const void* element = in.At(i);
        if (!element) return ArrayAccessError();
        std::memcpy(&xy[2 * static_cast<std::size_t>(i)], element, 16);
    }
    std::vector<std::int16_t> ringStarts(static_cast<std::size_t>(partCount));
    for (std::int32_t i = 0; i < partCount; ++i) {
        const void* element = starts.At(i);
        if (!element) return ArrayAccessError();
        std::memcpy(&ringStarts[static_cast<std::size_t>(i)], element, 2);
    }
    std::vector<RingLink> bridges(static_cast<std::size_t>(suggestionCount));
    for (std::int32_t i = 0; i < suggestionCount; ++i) {
        const void* element = links.At(i);
        if (!element) return ArrayAccessError();
        std::memcpy(&bridges[static_cast<std::size_t>(i)], element, sizeof(RingLink));
    }

    // What the result arrays can take: their counts, as far as the arrays reach.
    const std::int32_t pointRoom = std::clamp(resultPointCount, 0, out.Elements());
    const std::int32_t positionRoom = std::clamp(causewayPointCount, 0, positions.Elements());
    std::vector<double> written(2 * static_cast<std::size_t>(pointRoom) + 2);
    std::vector<std::int16_t> ringPositions(static_cast<std::size_t>(positionRoom) + 2);
    PolylineFeatureOutput output;
    output.points = written.data();
    output.pointRoom = pointRoom;
    output.ringPositions = ringPositions.data();
    output.ringRoom = positionRoom / 2;
    const std::int32_t result =
        PolylineToFeatures(xy.data(), pointCount, static_cast<std::int16_t>(pointCount), ringStarts.data(),
                           static_cast<std::int16_t>(partCount), &output, bridges.data(),
                           static_cast<std::int16_t>(suggestionCount));
    if (result != 0) return result;
    for (std::int32_t i = 0; i < output.pointsWritten; ++i)
        std::memcpy(out.At(i), &written[2 * static_cast<std::size_t>(i)], 16);
    for (std::int32_t i = 0; i < 2 * output.ringsWritten; ++i)
        std::memcpy(positions.At(i), &ringPositions[static_cast<std::size_t>(i)], 2);
    return 0;
}
