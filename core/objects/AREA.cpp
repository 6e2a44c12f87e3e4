/*
 * Keeps one sheet's data and answers which other sheets it borders, by rectangle or by coverage.
 * Rectangle questions compare sheet edges exactly; coverage questions put this area's rings and
 * those of the others into one clsCoverageSweep, between BeginBatch and EndBatch, then call
 * ResolveCrossings and sort the results by owner tag. Searches take their candidates from
 * CreateAreaIterator, while questions about one area look it up by ID. Feature IDs come from the
 * pool if the area has one, else from a counter, and the annotation tile mask is built on demand
 * and cached.
 */
#include "core/objects/AREA.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/storage/AREAITER.h"
#include "core/storage/DATASET.h"
#include "core/storage/INFOBLK.h"
#include "core/view/COREAPP.h"
#include "orbel/GEORECT.h"

namespace {

constexpr std::int32_t SYSTEM_AREA = 1;
constexpr std::uint32_t POOL_LOW = 1;
constexpr std::uint32_t POOL_HIGH = 2147483647u;
// Neighbour searches look this far (10 m) past the sheet.
constexpr double NEIGHBOUR_MARGIN = 10.0 * 1e6;

// The first side among the flags, in the order north, south, west, east, on which the
// other sheet touches this one; 0 when none. Coordinates compare exactly.
std::int16_t TouchingSide(const Rectangle& mine, const Rectangle& other, std::int16_t flags) {
    const double L = mine.MinX(), R = mine.MaxX(), B = mine.MinY(), T = mine.MaxY();
    const double l = other.MinX(), r = other.MaxX(), b = other.MinY(), t = other.MaxY();
    const bool xOverlap = IntervalsOverlap(L, R, l, r);
    const bool yOverlap = IntervalsOverlap(B, T, b, t);
    // The y axis points north, so the other sheet lies north when its lower edge equals this upper
    // edge: with y from 0 to 100 here and 100 to 200 there, T == b gives noNorth if the x ranges
    // overlap. A sheet that touches on two of the sides asked for reports just the first.
    if ((flags & noNorth) && xOverlap && T == b) return noNorth;
    if ((flags & noSouth) && xOverlap && B == t) return noSouth;
    if ((flags & noWest) && yOverlap && L == r) return noWest;
    if ((flags & noEast) && yOverlap && R == l) return noEast;
    return 0;
}

// The caller's list emptied, or a new one of the element size when the caller gave none.
clsList* EmptiedOrNewList(clsList* list, std::size_t elementSize) {
    // A list passed in must already be made for this element size, as nothing here checks it: the
    // callers add clsArea pointers or clsSegment values.
    if (!list) return new clsList(static_cast<std::int16_t>(elementSize), nullptr);
    list->RemoveAll();
    return list;
}

std::int32_t TileCount(std::int16_t x, std::int16_t y) {
    if (x < 1 || y < 1) return 0;
    // Widened before multiplying; even 32767 by 32767 is 1073676289 and fits in 32 bits.
    return static_cast<std::int32_t>(x) * y;
}

}  // namespace

// ---- Construction ----

clsArea::clsArea(const std::string& fileName, std::int32_t areaID, bool withPool)
    : m_strFileName(fileName), m_nAreaID(areaID), m_bSystemArea(areaID == SYSTEM_AREA) {
    m_cRef = 1;
    if (withPool) m_pIDPool = std::make_unique<clsIDPool>(POOL_LOW, POOL_HIGH);
    m_Timestamp.SetNow();
}

clsArea::~clsArea() {
    m_Liveness.Clear();
    // Dropped by hand, as the member order would otherwise let it outlive the members declared
    // after it, such as the tile mask.
    m_pInfoObject.reset();
}

HRESULT clsArea::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    // The area inherits IUnknown along two paths, so the cast must name one of them. Going through
    // clsUnknown makes each query for IUnknown answer the same pointer.
    if (iid == IID_IUnknown || iid == IID_MapTransferObject) {
        *out = static_cast<IUnknown*>(static_cast<clsUnknown*>(this));
    } else if (iid == IID_IMapTransferArea) {
        *out = static_cast<IMapTransferArea*>(this);
    } else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

// ---- Transfer interface ----

HRESULT clsArea::SetName(const char* text) {
    // A null text becomes the empty name, since a std::string must not be assigned from null.
    m_strFileName = text ? text : "";
    return S_OK;
}

HRESULT clsArea::GetName(const char** text) {
    if (!text) return E_POINTER;
    *text = m_strFileName.c_str();
    return S_OK;
}

HRESULT clsArea::SetAreaID(std::int32_t id) {
    m_nAreaID = id;
    return S_OK;
}

HRESULT clsArea::GetAreaID(std::int32_t* id) {
    if (!id) return E_POINTER;
    *id = m_nAreaID;
    return S_OK;
}

HRESULT clsArea::SetSheetBounds(Rectangle bounds) {
    m_SheetBounds = bounds;
    return S_OK;
}

HRESULT clsArea::GetSheetBounds(Rectangle* bounds) {
    if (!bounds) return E_POINTER;
    *bounds = m_SheetBounds;
    return S_OK;
}

HRESULT clsArea::SetFeatureBounds(Rectangle bounds) {
    m_FeatureBounds = bounds;
    return S_OK;
}

HRESULT clsArea::GetFeatureBounds(Rectangle* bounds) {
    if (!bounds) return E_POINTER;
    *bounds = m_FeatureBounds;
    return S_OK;
}

void clsArea::SetInfoBlocks(clsTypeTag* info) {
    (void)m_pInfoObject.release();
    // The old block was let go with release() first; reset() alone would run clsInfoObjectDrop on
    // it.
    m_pInfoObject.reset(info);
}

void clsInfoObjectDrop::operator()(clsTypeTag* info) const {
    if (auto* container = dynamic_cast<clsInfoBlocks*>(info))
        container->Release();
    else
        delete info;
}

HRESULT clsArea::SetInfoObject(IUnknown* object) {
    void* typed = nullptr;
    // A null object and one without a typed part both end as null here, which clears the area's
    // info block and still answers S_OK.
    if (object && FAILED(object->QueryInterface(IID_TypedInfoBlock, &typed))) typed = nullptr;
    // The query answers a void pointer, so this cast holds only if IID_TypedInfoBlock hands out
    // exactly a clsInfoBlock pointer.
    auto* part = static_cast<clsInfoBlock*>(typed);
    // Handing the area the object it already keeps must not let go of it first.
    if (part != nullptr && static_cast<clsTypeTag*>(part) == m_pInfoObject.get()) return S_OK;
    // The giver keeps its own reference to a container (and releases it as it likes).
    if (auto* container = dynamic_cast<clsInfoBlocks*>(part)) container->AddRef();
    // Lets go of the block held before, through clsInfoObjectDrop.
    m_pInfoObject.reset(part);
    return S_OK;
}

HRESULT clsArea::GetInfoObject(void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!m_pInfoObject) return E_FAIL;
    // A block that is not a container is a normal case: the caller gets E_FAIL and a null pointer.
    if (m_pInfoObject->GetType() != INFO_BLOCKS_TYPE) return E_FAIL;
    auto* container = dynamic_cast<clsInfoBlocks*>(m_pInfoObject.get());
    if (!container) return E_FAIL;
    container->QueryInterface(IID_IMapInfoBlocks, object);
    return S_OK;
}

// ---- Feature IDs ----

std::uint32_t clsArea::NextFeatureID() {
    if (m_pIDPool) {
        std::uint32_t id = 0;
        return m_pIDPool->TakeNext(&id) ? id : NO_FEATURE_ID;
    }
    // NO_FEATURE_ID marks a counter not yet used, so a fresh area without a pool gives 1, then 2.
    if (m_nFeatureIDCounter == NO_FEATURE_ID) m_nFeatureIDCounter = 1;
    return m_nFeatureIDCounter++;
}

std::uint32_t clsArea::PeekNextFeatureID() const {
    if (m_pIDPool) {
        std::uint32_t id = 0;
        return m_pIDPool->PeekNext(&id) ? id : NO_FEATURE_ID;
    }
    // Unlike NextFeatureID this does not start an unused counter: a fresh area answers
    // NO_FEATURE_ID here, though the next ID taken will be 1.
    return m_nFeatureIDCounter;
}

void clsArea::SetNextFeatureID(std::uint32_t id) {
    if (m_pIDPool) return;
    // The counter only rises, so IDs already given are not repeated: at 10, a 5 is ignored and a
    // 20 is taken. The unassigned value needs its own test because it is so large that an ordinary
    // ID would never exceed it.
    if (m_nFeatureIDCounter == NO_FEATURE_ID || id > m_nFeatureIDCounter) m_nFeatureIDCounter = id;
}

void clsArea::ResetNextFeatureID() {
    if (m_pIDPool)
        m_pIDPool->Reset();
    else
        m_nFeatureIDCounter = NO_FEATURE_ID;
}

std::int32_t clsArea::ReserveFeatureID(std::uint32_t id) { return m_pIDPool && m_pIDPool->Take(id) ? 0 : -1; }

// ---- Annotation ----

void clsArea::SetAnnotation(const std::string& text, std::int16_t tilesX, std::int16_t tilesY, double maxHeight,
                            double maxWidthFraction) {
    m_strText = text;
    m_nTilesX = tilesX;
    m_nTilesY = tilesY;
    m_dMaxHeight = maxHeight;
    m_dMaxWidthFraction = maxWidthFraction;
    // The cached mask was sized and filled for the old tile counts, and GetAnnotationTileMaskWords
    // already answers for the new ones.
    m_pTileMask.reset();
}

void clsArea::GetAnnotation(std::string* text, std::int16_t* tilesX, std::int16_t* tilesY, double* maxHeight,
                            double* maxWidthFraction) const {
    // Each out pointer may be null when the caller does not want that value.
    if (text) *text = m_strText;
    if (tilesX) *tilesX = m_nTilesX;
    if (tilesY) *tilesY = m_nTilesY;
    if (maxHeight) *maxHeight = m_dMaxHeight;
    if (maxWidthFraction) *maxWidthFraction = m_dMaxWidthFraction;
}

// One word more than the full ones, so there is always at least one: 0 or 31 tiles give 1 word, 32
// tiles give 2.
std::int32_t clsArea::GetAnnotationTileMaskWords() const { return TileCount(m_nTilesX, m_nTilesY) / 32 + 1; }

const std::uint32_t* clsArea::GetAnnotationTileMask() {
    // Must come before the cache test, or a mask built for an earlier coverage would be returned.
    if (m_Coverage.TakeDirtyFlag()) m_pTileMask.reset();
    if (m_pTileMask) return m_pTileMask.get();

    const std::int32_t tiles = TileCount(m_nTilesX, m_nTilesY);
    const std::int32_t words = GetAnnotationTileMaskWords();
    auto mask = std::make_unique<std::uint32_t[]>(static_cast<std::size_t>(words));
    if (m_Coverage.IsEmpty()) {
        // Sets the bits past the last tile too, so readers must stop at the tile count.
        std::memset(mask.get(), 0xFF, static_cast<std::size_t>(words) * sizeof(std::uint32_t));
    } else {
        std::memset(mask.get(), 0, static_cast<std::size_t>(words) * sizeof(std::uint32_t));
        const double w = m_SheetBounds.Width() / m_nTilesX;
        const double h = m_SheetBounds.Height() / m_nTilesY;
        // Tiles count row by row from the top left. On a sheet 300 wide and 200 high with its
        // corner at 0,0 and 3 by 2 tiles, tile 4 is column 1, row 1: x is 100, y is 200 - 2 * 100
        // = 0, and the centre tested is 150,50. With a tile count below 1 the loop does not run.
        for (std::int32_t i = 0; i < tiles; ++i) {
            const double x = m_SheetBounds.MinX() + (i % m_nTilesX) * w;
            const double y = m_SheetBounds.MaxY() - (i / m_nTilesX + 1) * h;
            if (m_Coverage.ContainsPoint(clsDPoint(x + w / 2, y + h / 2)))
                mask[static_cast<std::size_t>(i / 32)] |= 1u << (i % 32);
        }
    }
    m_pTileMask = std::move(mask);
    return m_pTileMask.get();
}

// ---- Neighbours ----

std::int16_t clsArea::IsNeighbourOf(std::int32_t areaID) const {
    if (areaID == m_nAreaID || areaID == SYSTEM_AREA) return 0;
    const clsArea* other = GetAreaInCurrentDoc(areaID);
    if (!other) return 0;
    // The side is seen from this sheet: noNorth means that the other one lies to the north.
    return TouchingSide(m_SheetBounds, other->m_SheetBounds, noNorth | noSouth | noWest | noEast);
}

clsList* clsArea::NeighboursOf(std::int16_t flags, clsList* list) const {
    // Done before the early exits, so the caller gets an empty list, not null or old entries, when
    // there is no document or no flag.
    list = EmptiedOrNewList(list, sizeof(clsArea*));
    if (flags == 0) return list;
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc) return list;
    Rectangle search = m_SheetBounds;
    search.Inflate(NEIGHBOUR_MARGIN, NEIGHBOUR_MARGIN);
    clsAreaIterator it;
    CreateAreaIterator(doc, &it, search, 0);
    clsArea* area = nullptr;
    while (it.Next(&area) == 0) {
        if (area == this || area->m_nAreaID == SYSTEM_AREA) continue;
        // The inflated rectangle only narrows the candidates; this exact test decides.
        if (TouchingSide(m_SheetBounds, area->m_SheetBounds, flags) != 0) list->Add(&area);
    }
    return list;
}

std::vector<clsArea*> clsArea::NearbyAreas(const clsCoreDoc* doc) const {
    Rectangle search = m_SheetBounds;
    search.Inflate(NEIGHBOUR_MARGIN, NEIGHBOUR_MARGIN);
    clsAreaIterator it;
    CreateAreaIterator(doc, &it, search, 0);
    std::vector<clsArea*> out;
    clsArea* area = nullptr;
    while (it.Next(&area) == 0) {
        // Owner tag 0 stands for this area's own rings, so an area numbered 0 cannot be told apart.
        if (area == this || area->m_nAreaID == SYSTEM_AREA || area->m_nAreaID == 0) continue;
        if (search.Overlaps(area->m_SheetBounds)) out.push_back(area);
    }
    return out;
}

void clsArea::AddCoverageRings(clsCoverageSweep& sweep, bool side, std::int32_t owner) const {
    // Rings are entered as closed, with the side telling active (true) from passive (false). A
    // ring that GetRing cannot give is skipped.
    for (std::int32_t i = 0; i < m_Coverage.GetRingCount(); ++i) {
        PointRun ring;
        if (m_Coverage.GetRing(&ring, i)) sweep.AddRing(ring, true, side, owner);
    }
}

bool clsArea::IsNeighbourOfCoverage(std::int32_t areaID) const {
    // Area 0 is refused because its rings would carry the owner tag of this area's own.
    if (areaID == m_nAreaID || areaID == SYSTEM_AREA || areaID == 0) return false;
    const clsArea* other = GetAreaInCurrentDoc(areaID);
    if (!other || other == this) return false;
    clsCoverageSweep sweep;
    sweep.BeginBatch();
    AddCoverageRings(sweep, true, 0);
    other->AddCoverageRings(sweep, false, areaID);
    sweep.EndBatch();
    // One crossing or touch is enough. No distance is tested, so unlike NeighboursOfCoverage this
    // also answers for an area whose sheet lies far off.
    return sweep.ResolveCrossings() > 0;
}

clsList* clsArea::NeighboursOfCoverage(clsList* list) const {
    list = EmptiedOrNewList(list, sizeof(clsArea*));
    const clsCoreDoc* doc = GetCurrentDoc();
    if (!doc) return list;
    const std::vector<clsArea*> nearby = NearbyAreas(doc);
    std::map<std::int32_t, clsArea*> byOwner;
    clsCoverageSweep sweep;
    sweep.BeginBatch();
    AddCoverageRings(sweep, true, 0);
    for (clsArea* a : nearby) {
        byOwner.emplace(a->m_nAreaID, a);
        a->AddCoverageRings(sweep, false, a->m_nAreaID);
    }
    sweep.EndBatch();
    sweep.ResolveCrossings();
    for (const clsOwnedSegment& r : sweep.GetOwnedResults()) {
        // Each meeting also leaves a result on this area's own ring; skipping those counts it
        // once. If area 7 meets this one at two places, four results come back, two are skipped
        // and area 7 is listed twice.
        if (r.owner == 0) continue;
        auto it = byOwner.find(r.owner);
        if (it != byOwner.end()) list->Add(&it->second);
    }
    return list;
}

clsList* clsArea::NeighboursOfCoverageEdges(std::int32_t areaID, clsList* list) const {
    list = EmptiedOrNewList(list, sizeof(clsSegment));
    const clsCoreDoc* doc = GetCurrentDoc();
    if (!doc) return list;
    std::vector<clsArea*> others;
    // Tested first, since ALL_AREAS is itself a number that would otherwise be looked up as an
    // area ID. A single area is taken wherever its sheet lies; only the search for all is limited
    // to nearby sheets.
    if (areaID == ALL_AREAS) {
        others = NearbyAreas(doc);
    } else if (areaID != m_nAreaID && areaID != SYSTEM_AREA && areaID != 0) {
        clsArea* other = GetAreaInDoc(doc, areaID);
        if (other && other != this) others.push_back(other);
    }
    if (others.empty()) return list;
    clsCoverageSweep sweep;
    sweep.BeginBatch();
    AddCoverageRings(sweep, true, 0);
    for (clsArea* a : others) a->AddCoverageRings(sweep, false, a->m_nAreaID);
    sweep.EndBatch();
    sweep.ResolveCrossings();
    for (const clsOwnedSegment& r : sweep.GetOwnedResults())
        if (r.owner != 0) list->Add(&r.segment);
    return list;
}

// ---- Coverage sweep ----

clsCoverageSweep::clsCoverageSweep() : clsCrossingFinder(CompareAlongRuns) {
    // Coverages side by side often share a border whose edges run along each other, so parallel
    // edges have to count as meetings. The next two settings keep an area's rings from reporting
    // one another.
    SetTestParallel(true);
    SetCheckSelfCrossings(false);
    SetActiveMeetEachOther(false);
}

std::int32_t clsCoverageSweep::AddRing(const PointRun& ring, bool closed, bool side, std::int32_t owner) {
    return AddPolyline(ring.points, ring.count, 0, closed, side, owner);
}

std::int32_t clsCoverageSweep::ResolveCrossings() {
    // Emptied first so that a second run does not repeat the earlier results. This also replaces
    // what a reference from GetOwnedResults shows.
    m_Owned.clear();
    // Named in full because this method hides the base one and would otherwise not reach it.
    clsCrossingFinder::ResolveCrossings(true);
    for (std::int32_t i = 0; i < GetCrossingCount(); ++i) {
        const clsSweepSegment& crossing = GetCrossing(i);
        m_Owned.push_back(clsOwnedSegment{crossing.segment, crossing.owner});
    }
    return static_cast<std::int32_t>(m_Owned.size());
}

// ---- Areas of a document ----

clsArea* GetAreaInDoc(const clsCoreDoc* doc, std::int32_t areaID) { return doc ? doc->GetArea(areaID) : nullptr; }

clsArea* GetAreaInCurrentDoc(std::int32_t areaID) { return GetAreaInDoc(GetCurrentDoc(), areaID); }

void CreateAreaIterator(const clsCoreDoc* doc, clsAreaIterator* iterator, const Rectangle& rect,
                        std::int32_t skipFlags) {
    if (!iterator) return;
    std::vector<clsArea*> meeting;
    clsDataset* world = doc ? doc->GetWorldDataSource() : nullptr;
    // The walk starts from null and passes each area back to get the next. Without a document or
    // world it does not run, and the iterator is still reset, to an empty list.
    for (clsArea* a = world ? world->GetNextArea(nullptr) : nullptr; a; a = world->GetNextArea(a))
        if (a->GetSheetBounds().Touches(rect)) meeting.push_back(a);
    // The iterator gets a list fixed at this moment, so an area added to the world later does not
    // turn up in it.
    iterator->Reset(std::move(meeting), skipFlags);
}
