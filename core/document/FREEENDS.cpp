/*
 * Works out what happens at the ends of lines inside a rectangle and writes the answers as
 * fixed-size records to one table shared by the process. InitEndJunctions has to make the table
 * first, and SetEndJunctionArea chooses the area whose coverage edge and neighbours the analysis
 * uses. ComputeEndJunctions then gives each end a junction number and sorts it into not free, on
 * the area's edge, or free. Edge ends go to FindEdgeContinuations, which queries the neighbouring
 * areas for lines that carry on. Records of one end follow one another and share its number.
 */
#include "core/document/FREEENDS.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/FREEENDS_internal.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/PREGION.h"
#include "core/storage/PROGRESS.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "orbel/BASEKITS_BLOCK.h"
#include "orbel/BASEKITS_LIST.h"

namespace {

// The table starts holding no record: what a reader would get from records never written is
// nothing anyone can use.
constexpr std::int32_t TABLE_INITIAL_ROOM = 500;
constexpr std::int16_t TABLE_GROWTH = 100;

// One analysis at a time, for the whole process.
struct EndJunctionState {
    std::unique_ptr<clsBlockArray> table;
    std::unique_ptr<std::vector<std::int32_t>> neighbours;  // area IDs, the current area's first
    // Kept for whoever reads the table: reading a record does not move it, and emptying the table
    // sets it back to 0.
    std::int32_t cursor = 0;
    std::uint16_t counter = 1;
    std::int16_t relationMode = 0;
    std::int16_t progressBase = 0;
    // A span of 0 means the analysis reports no progress.
    std::int16_t progressSpan = 0;
    std::int32_t areaID = UNASSIGNED_LONG;
    clsPolyRegion coverage;
};

// The state is built at the first call, so it does not depend on the order in which other static
// objects are set up. Nothing here locks it.
EndJunctionState& State() {
    static EndJunctionState state;
    return state;
}

// The next junction number. 65535 would be written as -1, which the batch reader takes for
// "same end as before": after 65534 the numbers start again at 1 (0 is never one).
std::int16_t TakeJunctionNumber() {
    EndJunctionState& s = State();
    const std::uint16_t number = s.counter;
    // At 65534 the counter goes back to 1 and the number is returned as the signed value -2. A
    // number is therefore unique only within 65534 ends after a reset; beyond that, position in
    // the table has to tell two ends apart.
    s.counter = number >= END_JUNCTION_LAST_NUMBER ? 1 : static_cast<std::uint16_t>(number + 1);
    return static_cast<std::int16_t>(number);
}

void AddRecord(const clsEndJunction& record) {
    EndJunctionState& s = State();
    if (!s.table) return;
    std::uint8_t bytes[END_JUNCTION_RECORD_SIZE];
    EncodeEndJunction(record, bytes);
    // A failed add is reported but not passed back, so the analysis carries on with that record
    // left out.
    if (!s.table->Add(bytes)) CORE_REPORT(CORE_ERROR, "End junction table is full");
}

// Writes the lowest byte first, whatever the machine's own byte order: 0x1234 in two bytes becomes
// 34 12.
void PutLe(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetLe(const std::uint8_t* at, int bytes) {
    std::uint32_t value = 0;
    // The cast comes before the shift because a byte would otherwise widen to a signed int, and a
    // top byte of 0x80 or more shifted by 24 would not fit it.
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return value;
}

clsDPoint VertexOf(const clsDrawnObject* object, std::int32_t index) {
    clsDPoint point;
    // The answer of GetVertex is not looked at, so callers keep the index between 0 and the count
    // less one.
    object->GetVertex(index, &point);
    return point;
}

// Whether the end (vertex 0 or the last) is no free end: the line closes, comes back to
// its start, or passes the end point again beyond the end's neighbour.
bool EndIsNotFree(const clsDrawnObject* line, bool atStart) {
    const std::int32_t n = line->GetCount();
    const clsDPoint start = VertexOf(line, 0);
    const clsDPoint end = VertexOf(line, n - 1);
    if (line->IsClosed() || start == end) return true;
    // Vertex 0 is the end itself and vertex 1 its neighbour, so the search starts at 2.
    if (atStart) return freeends::FindVertex(line, start, 2) >= 0;
    // The search can start at 1 because a match at 0 was answered above. It gives the lowest
    // match: with five vertices, 1 or 2 means the line passes its end earlier, while 3 is the
    // neighbour and 4 the end itself.
    const std::int32_t again = freeends::FindVertex(line, end, 1);
    return again >= 0 && again < n - 2;
}

// Shifting as unsigned keeps the sign bit from spreading: 0xFFFF0001 gives 65535, not -1.
std::int32_t HighWord(std::int32_t areaID) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(areaID) >> 16); }

}  // namespace

std::int32_t freeends::FindVertex(const clsDrawnObject* object, const clsDPoint& point, std::int32_t from) {
    const std::int32_t n = object->GetCount();
    // A negative start counts as 0, and a start at or past the count finds nothing. The lowest
    // matching index wins.
    for (std::int32_t i = std::max(from, 0); i < n; ++i)
        if (VertexOf(object, i) == point) return i;
    return -1;
}

void EncodeEndJunction(const clsEndJunction& record, std::uint8_t out[END_JUNCTION_RECORD_SIZE]) {
    PutLe(out, static_cast<std::uint16_t>(record.junction), 2);
    // Bytes 2 and 3 carry no value and DecodeEndJunction skips them. AddRecord's buffer starts
    // uninitialised, so they are zeroed to keep equal records equal byte for byte.
    PutLe(out + 2, 0, 2);
    PutLe(out + 4, static_cast<std::uint32_t>(record.areaID), 4);
    PutLe(out + 8, static_cast<std::uint32_t>(record.featureID), 4);
    PutLe(out + 12, static_cast<std::uint16_t>(record.vertex), 2);
    PutLe(out + 14, static_cast<std::uint16_t>(record.flag), 2);
}

clsEndJunction DecodeEndJunction(const std::uint8_t in[END_JUNCTION_RECORD_SIZE]) {
    clsEndJunction record;
    // Going through a 16-bit signed type brings the sign back: FE FF reads as 65534 and becomes
    // -2, as it was before encoding.
    record.junction = static_cast<std::int16_t>(GetLe(in, 2));
    record.areaID = static_cast<std::int32_t>(GetLe(in + 4, 4));
    record.featureID = static_cast<std::int32_t>(GetLe(in + 8, 4));
    record.vertex = static_cast<std::int16_t>(GetLe(in + 12, 2));
    record.flag = static_cast<std::int16_t>(GetLe(in + 14, 2));
    return record;
}

// ---- The module state ----

void InitEndJunctions(const char* settingsFile) {
    EndJunctionState& s = State();
    // Read again at each call, whereas a table that already exists keeps its records, cursor and
    // counter.
    s.relationMode = ReadProfileInt("Debug", "EJPolicy", 0, settingsFile);
    if (!s.table) {
        s.table = std::make_unique<clsBlockArray>(static_cast<std::int16_t>(END_JUNCTION_RECORD_SIZE), 0,
                                                  TABLE_GROWTH, false);
        s.table->Reserve(TABLE_INITIAL_ROOM);
        s.cursor = 0;
        s.counter = 1;
    }
    if (!s.neighbours) s.neighbours = std::make_unique<std::vector<std::int32_t>>();
}

void ReleaseEndJunctions() {
    EndJunctionState& s = State();
    s.table.reset();
    s.neighbours.reset();
    s.cursor = 0;
    s.counter = 1;
    s.areaID = UNASSIGNED_LONG;
    s.coverage.Empty();
}

// The pointer is only lent: ReleaseEndJunctions destroys the table, and a pointer kept beyond that
// is dangling.
clsBlockArray* GetEndJunctionTable() { return State().table.get(); }

std::int32_t GetEndJunctionCount() {
    const clsBlockArray* table = State().table.get();
    // -1 tells a missing table from an empty one, which gives 0.
    return table ? table->GetCount() : -1;
}

bool GetEndJunction(std::int32_t index, clsEndJunction* out) {
    const clsBlockArray* table = State().table.get();
    if (!out || !table || index < 0 || index >= table->GetCount()) return false;
    *out = DecodeEndJunction(static_cast<const std::uint8_t*>(table->ElementPtr(index)));
    return true;
}

std::int32_t GetEndJunctionReadCursor() { return State().cursor; }
void SetEndJunctionReadCursor(std::int32_t cursor) { State().cursor = cursor; }
std::int16_t GetEndJunctionRelationMode() { return State().relationMode; }

void SetEndJunctionProgress(std::int16_t base, std::int16_t span) {
    State().progressBase = base;
    State().progressSpan = span;
}

std::int32_t GetEndJunctionArea() { return State().areaID; }

void freeends::ResetTable() {
    EndJunctionState& s = State();
    // Records and numbering restart together, so new numbers cannot be confused with those of old
    // records. The chosen area, its coverage and its neighbours stay.
    if (s.table) s.table->RemoveAll();
    s.cursor = 0;
    s.counter = 1;
}

void freeends::GetProgress(std::int16_t* base, std::int16_t* span) {
    *base = State().progressBase;
    *span = State().progressSpan;
}

void SetEndJunctionArea(std::int32_t areaID) {
    EndJunctionState& s = State();
    clsArea* area = GetAreaInCurrentDoc(areaID);
    // The old area's coverage and neighbours are cleared before the early return, so an ID that
    // finds no area leaves nothing of the previous one behind.
    s.areaID = area ? area->GetAreaID() : UNASSIGNED_LONG;
    s.coverage.Empty();
    if (s.neighbours) s.neighbours->clear();
    if (!area) return;
    if (!s.coverage.Assign(area->GetCoverage())) CORE_REPORT(CORE_ERROR, "Out of memory for the coverage of area %ld",
                                                              static_cast<long>(areaID));
    // Kept by ID: an area unloaded before the analysis runs is then simply not found.
    std::unique_ptr<clsList> touching(area->NeighboursOfCoverage(nullptr));
    if (!touching || !s.neighbours) return;
    for (std::int32_t i = 0; i < touching->GetCount(); ++i) {
        clsArea* neighbour = nullptr;
        if (touching->GetAt(i, &neighbour) == 0 && neighbour) s.neighbours->push_back(neighbour->GetAreaID());
    }
}

// ---- The end-junction query ----

clsEndJunctionQuery::clsEndJunctionQuery(std::int32_t areaFilter, std::int16_t relationMode)
    : m_nAreaFilter(areaFilter), m_nRelationMode(relationMode) {}

clsEndJunctionQuery::~clsEndJunctionQuery() { m_Results.RemoveAll(); }

void clsEndJunctionQuery::Begin() {
    // The excluded IDs are left as they are and still apply to the new run.
    m_Results.RemoveAll();
    clsQuery::Begin();
}

bool clsEndJunctionQuery::Examine(clsDrawnObject* object) {
    if (!object || !object->IsKindOf(CLASSID_POLYLINE)) return false;
    if (m_nAreaFilter != UNASSIGNED_LONG && object->GetAreaID() != m_nAreaFilter) return false;
    if (m_Excluded.count(static_cast<std::uint32_t>(object->GetID()))) return false;
    Rectangle bounds;
    object->GetBounds(&bounds);
    const Rectangle rect = GetRect();
    bool related;
    // Any value other than 1 or 2, including the default 0 of the setting, selects Touches.
    switch (m_nRelationMode) {
        case 1: related = rect.Overlaps(bounds); break;
        case 2: related = rect.OverlapsStrictly(bounds); break;
        default: related = rect.Touches(bounds); break;
    }
    if (related) m_Results.Add(object);
    return false;
}

// ---- The analysis ----

void FindEdgeContinuations(clsCoreDoc* doc, const clsDPoint& end, clsEndJunction* record) {
    if (!record) return;
    EndJunctionState& s = State();
    // The search overwrites the caller's record with each line it finds. This copy lets it
    // recognise the starting end when the current area is searched, which would otherwise be
    // recorded twice.
    const clsEndJunction own = *record;
    record->flag = EJ_EDGE_OPEN;
    bool added = false;
    const std::int32_t current = s.areaID;
    std::vector<std::int32_t> walk;
    if (doc && current != UNASSIGNED_LONG) {
        // The current area stands in front of its neighbours for this call.
        walk.push_back(current);
        if (s.neighbours) walk.insert(walk.end(), s.neighbours->begin(), s.neighbours->end());
    }
    const auto searched = [&](std::int32_t areaID) {
        // The current area alone does not make an end continued: it is refused until a neighbour
        // has changed the flag. An end that no neighbour accepts therefore stays EJ_EDGE_OPEN.
        if (areaID == current && record->flag == EJ_EDGE_OPEN) return false;
        clsArea* area = GetAreaInDoc(doc, areaID);
        if (!area || area->IsReadOnly() || HighWord(areaID) != HighWord(current)) return false;
        return area->GetCoverage().ContainsPointInclusive(end);
    };
    const auto search = [&](std::int32_t areaID) {
        record->areaID = areaID;
        clsEndJunctionQuery query(areaID, s.relationMode);
        query.SetDocument(doc);
        query.SetRect(Rectangle(end.x - END_JUNCTION_EDGE_HALF_SIDE, end.y - END_JUNCTION_EDGE_HALF_SIDE,
                                2 * END_JUNCTION_EDGE_HALF_SIDE, 2 * END_JUNCTION_EDGE_HALF_SIDE));
        query.SetPropertyFilter(UNASSIGNED_LONG, doc->GetCurrentSequence(UNASSIGNED_LONG));
        doc->RunQuery(&query, -1);
        clsDrawnObject* feature = nullptr;
        for (std::int32_t k = 0; query.GetResults()->GetAt(k, &feature) == 0; ++k) {
            if (!feature) continue;
            // The query only compares bounds with a small square centred on the end, so a line
            // found by it still needs a vertex equal to the end.
            const std::int32_t vertex = freeends::FindVertex(feature, end, 0);
            if (vertex < 0) continue;
            record->featureID = feature->GetID();
            record->vertex = static_cast<std::int16_t>(vertex);
            if (record->areaID == own.areaID && record->featureID == own.featureID && record->vertex == own.vertex)
                continue;
            AddRecord(*record);
        }
    };
    // The walk goes from the last neighbour towards the front. With a current area and neighbours
    // N1 and N2, where only N1 holds the end, N2 is passed over, N1 sets the flag, and the end's
    // own record is written before N1's lines. The current area is searched next, which the
    // changed flag now permits, and the loop stops. The own record must come before the search,
    // which overwrites its fields.
    for (std::size_t i = walk.size(); i-- > 0;) {
        if (!searched(walk[i])) continue;
        record->flag = EJ_EDGE_CONTINUED;
        if (!added) AddRecord(*record);
        added = true;
        search(walk[i]);
        // Then the current area, at the front, the same way; and the walk ends.
        if (i > 0 && searched(walk[0])) search(walk[0]);
        break;
    }
    if (!added) AddRecord(*record);
}

std::int32_t ComputeEndJunctions(const Rectangle& rect, clsFeatureList* candidates, clsFeatureList* companions,
                                 bool reset) {
    EndJunctionState& s = State();
    if (!s.table) return -1;
    clsCoreDoc* doc = GetCurrentDoc();
    const std::int32_t total = candidates ? candidates->GetCount() : 0;
    std::unique_ptr<clsProgressReporter> progress;
    if (s.progressSpan != 0) {
        progress = std::make_unique<clsProgressReporter>(total, s.progressBase, s.progressSpan);
        if (doc) progress->AddHandler(static_cast<clsNotifyObject*>(doc), clsNotifyObject::GetNotifyCallback());
    }
    // Without a reset the new records join the old ones and numbering carries on; the count
    // returned at the end covers both.
    if (reset) freeends::ResetTable();
    for (std::int32_t c = 0; c < total; ++c) {
        clsDrawnObject* line = nullptr;
        candidates->GetAt(c, &line);
        const std::int32_t n = line ? line->GetCount() : 0;
        // Each end is judged by itself, and one outside the rectangle takes no number. A line with
        // a single vertex is looked at twice, as start and as end, and gives two records.
        for (const bool atStart : {true, false}) {
            if (n == 0) break;
            const clsDPoint end = VertexOf(line, atStart ? 0 : n - 1);
            if (!rect.Contains(end)) continue;
            clsEndJunction record;
            record.junction = TakeJunctionNumber();
            record.areaID = line->GetAreaID();
            record.featureID = line->GetID();
            record.vertex = static_cast<std::int16_t>(atStart ? 0 : n - 1);
            record.flag = EJ_FREE;
            // This test comes first, so a line that closes or meets itself on the area's edge gets
            // one record and no search of the neighbours.
            if (EndIsNotFree(line, atStart)) {
                record.flag = EJ_NOT_FREE;
                AddRecord(record);
            } else if (s.coverage.IsPointOnEdge(end)) {
                FindEdgeContinuations(doc, end, &record);
            } else {
                // The end's own record goes first, and companions that share the point follow with
                // the same number and flag. EJ_FREE thus speaks of the line's own course; whether
                // other lines meet it there shows in the records that follow.
                AddRecord(record);
                clsDrawnObject* other = nullptr;
                for (std::int32_t k = 0; companions && companions->GetAt(k, &other) == 0; ++k) {
                    if (!other || other == line) continue;
                    const std::int32_t vertex = freeends::FindVertex(other, end, 0);
                    if (vertex < 0) continue;
                    clsEndJunction companion = record;
                    companion.featureID = other->GetID();
                    companion.vertex = static_cast<std::int16_t>(vertex);
                    AddRecord(companion);
                }
            }
        }
        // Stepped for missing and empty lines too, so the steps add up to the total given to the
        // reporter.
        if (progress) progress->Step();
    }
    // The document is taken off under the same conditions as it was added, while the reporter
    // still exists.
    if (progress && doc) progress->RemoveHandler(static_cast<clsNotifyObject*>(doc));
    return s.table->GetCount();
}
