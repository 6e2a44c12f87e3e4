// The marker store: groups by serial, the grid of cell bags, tracking, the array calls.
#include "core/storage/MARKSTG.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/automation/OAHAD.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAWRAP.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/view/BMPFILE.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"

namespace {

constexpr double CELL_SIZE = 1e9;  // one kilometre in micro-units
constexpr double CELL_OFFSET = 32767.5;
// Large enough to stand for no limit, while twice the value, used as a width, is still a finite
// double.
constexpr double UNBOUNDED = 1e307;
constexpr std::int16_t BAG_DEPTH = 5;
constexpr std::size_t SHAPE_NAME_MAX = 512;

// Converting a double outside the range of int32 is undefined, so far positions are held at the
// limits and share the outermost cells. NaN fails every comparison and is caught first.
std::int32_t ClampToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

// The flag counts only on tracking markers. A pending marker has a target but has not been placed
// on it yet, and stays out of the grid.
bool IsPending(const clsMarker* marker) { return marker->IsTracking() && (marker->GetFlags() & TRACK_PENDING); }

// Needs n of at least 1, which the callers check first: with n 0 an index of 0 would come out as
// -1.
std::int32_t Clamp(std::int32_t index, std::int32_t n) { return index < 0 ? 0 : index > n - 1 ? n - 1 : index; }

// A position that is not finite would give the grid an origin or a cell it cannot use.
bool IsPlaceable(const clsDPoint& point) { return std::isfinite(point.x) && std::isfinite(point.y); }

}  // namespace

// ---- Cell bags ----

clsMarkerBag::clsMarkerBag(const Rectangle& cell) : clsSpatialBag(cell, BAG_DEPTH, 2, 2) {}

// Gives the rectangle under which a bag files a marker. The grid and the search ask here too, so
// that filing, reach and hit test agree on the same bounds.
Rectangle& clsMarkerBag::GetItemBounds(Rectangle& out, void* item) {
    const auto* marker = static_cast<const clsMarker*>(item);
    clsShape* shape = marker->GetShape();
    if (shape && shape->GetClassID() == CLASSID_BITMAP_SHAPE) {
        // A bitmap's world extent depends on the view; only a bitmap rectangle that starts
        // at its own origin gives bounds worth filing under.
        const clsBitmapTriple* bitmap = static_cast<clsBitmapShape*>(shape)->GetBitmap();
        const bool sound = bitmap && bitmap->GetRect().Left() == 0 && bitmap->GetRect().Top() == 0 &&
                           bitmap->GetRect().Width() >= 0 && bitmap->GetRect().Height() >= 0;
        if (!sound) {
            // Unbounded bounds touch any finite search rectangle, so such a marker is always a
            // candidate. Once one is filed, the reach of the grid grows to this size and later
            // searches take in every cell.
            out = Rectangle(-UNBOUNDED, -UNBOUNDED, 2 * UNBOUNDED, 2 * UNBOUNDED);
            return out;
        }
    }
    return marker->GetExtent(out);
}

// ---- Grid ----

clsMarkerGrid::clsMarkerGrid()
    : m_dCellWidth(std::round(CELL_SIZE)),
      m_dCellHeight(std::round(CELL_SIZE)),
      m_dInverseWidth(1.0 / m_dCellWidth),
      m_dInverseHeight(1.0 / m_dCellHeight) {}

clsMarkerGrid::~clsMarkerGrid() = default;

clsMarkerCell clsMarkerGrid::CellOf(double x, double y) const {
    // floor keeps cells one kilometre wide on both sides of the origin, however far out.
    return clsMarkerCell{ClampToInt32(std::floor((x - m_dOriginX) * m_dInverseWidth + CELL_OFFSET)),
                         ClampToInt32(std::floor((y - m_dOriginY) * m_dInverseHeight + CELL_OFFSET))};
}

// The inverse of CellOf: column 32768 starts at (32768 - 32767.5) * 1e9, half a cell to the right
// of the origin. Both must use the same offset, or markers would be filed in bags whose bounds do
// not hold them.
Rectangle clsMarkerGrid::CellRect(const clsMarkerCell& cell) const {
    return Rectangle((cell.column - CELL_OFFSET) * m_dCellWidth + m_dOriginX,
                     (cell.row - CELL_OFFSET) * m_dCellHeight + m_dOriginY, m_dCellWidth, m_dCellHeight);
}

// Looks up with find, because operator[] would leave an empty entry behind for each cell probed.
clsMarkerBag* clsMarkerGrid::FindCell(const clsMarkerCell& cell) const {
    const auto it = m_Cells.find(cell);
    return it == m_Cells.end() ? nullptr : it->second.get();
}

bool clsMarkerGrid::Add(clsMarker* marker) {
    const clsDPoint pos = marker->GetPosition();
    // The origin may move only while there are no cells. Later it would change what CellOf answers
    // for markers already filed, and Remove and the searches would look in the wrong bags. Remove
    // leaves emptied cells in the map, so the origin stays after the last marker has gone.
    if (m_Cells.empty()) {
        m_dOriginX = pos.x;
        m_dOriginY = pos.y;
    }
    const clsMarkerCell cell = CellOf(pos.x, pos.y);
    auto& bag = m_Cells[cell];
    if (!bag) bag = std::make_unique<clsMarkerBag>(CellRect(cell));
    if (!bag->Add(marker)) return false;
    Rectangle bounds;
    bag->GetItemBounds(bounds, marker);
    const Rectangle& within = bag->GetBounds();
    // The reach is the farthest that a filed marker has stuck out of its cell on any side: one
    // ending 2e6 beyond the right edge raises it to at least 2e6. Searches widen their rectangle
    // by it, since a marker is filed only in the cell of its position. It grows here and is not
    // lowered when markers leave.
    m_dReach = std::max({m_dReach, within.MinX() - bounds.MinX(), bounds.MaxX() - within.MaxX(),
                         within.MinY() - bounds.MinY(), bounds.MaxY() - within.MaxY()});
    return true;
}

// Finds the cell from the marker's present position, so a marker has to be taken out before it is
// moved. Afterwards the look-up would go to the new cell and leave the old entry behind.
bool clsMarkerGrid::Remove(clsMarker* marker) {
    const clsDPoint pos = marker->GetPosition();
    clsMarkerBag* bag = FindCell(CellOf(pos.x, pos.y));
    if (!bag) return false;
    return bag->RemoveByKey(marker) || bag->Remove(marker);
}

std::vector<clsMarkerBag*> clsMarkerGrid::CellsIn(const clsMarkerCell& first, const clsMarkerCell& last) const {
    std::vector<clsMarkerBag*> cells;
    if (first.column > last.column || first.row > last.row) return cells;
    // Probing costs a look-up per cell of the range, walking one step per cell made: the
    // cheaper is taken, so a wide search costs no more than the cells that exist.
    const double count =
        (static_cast<double>(last.column) - first.column + 1) * (static_cast<double>(last.row) - first.row + 1);
    // A range of 3 by 2 cells is probed with 6 look-ups when 100 cells exist, but walked when only
    // 4 do. The count is a double because a range clamped to the int32 limits holds up to 2^64
    // cells, too many for a 64-bit integer.
    if (count <= static_cast<double>(m_Cells.size())) {
        // The counters are 64 bits wide because last may be INT32_MAX: a 32-bit counter would
        // overflow on the step past it and the loop could not end.
        for (std::int64_t row = first.row; row <= last.row; ++row)
            for (std::int64_t column = first.column; column <= last.column; ++column)
                if (clsMarkerBag* bag = FindCell(clsMarkerCell{static_cast<std::int32_t>(column),
                                                               static_cast<std::int32_t>(row)}))
                    cells.push_back(bag);
        return cells;
    }
    // The map runs rows ascending, then columns: the order the probes would give.
    for (const auto& [cell, bag] : m_Cells)
        if (cell.column >= first.column && cell.column <= last.column && cell.row >= first.row && cell.row <= last.row)
            cells.push_back(bag.get());
    return cells;
}

// ---- Search ----

clsMarkerSearch::clsMarkerSearch(const clsMarkerGrid& grid, const Rectangle& rect) : m_Rect(rect) {
    // CellsIn answers nothing for a reversed range, so a rectangle given with negative sizes has
    // to be put in order first.
    m_Rect.Normalize();
    // A unit more, so that a symbol whose edge lies on the cell's still meets the cell.
    const double reach = grid.GetReach() + 1.0;
    m_Reached = Rectangle(m_Rect.MinX() - reach, m_Rect.MinY() - reach, m_Rect.Width() + 2 * reach,
                          m_Rect.Height() + 2 * reach);
    // The cells are chosen here, once. A cell made after the search was constructed is not
    // visited.
    m_Cells = grid.CellsIn(grid.CellOf(m_Reached.MinX(), m_Reached.MinY()),
                           grid.CellOf(m_Reached.MaxX(), m_Reached.MaxY()));
}

clsMarkerSearch::~clsMarkerSearch() = default;

// Goes through the chosen cells one bag at a time, opening a bag search when the previous one has
// run out. After the last cell each further call answers LIST_END again.
std::int32_t clsMarkerSearch::Next(clsMarker** out) {
    while (true) {
        if (!m_pSearch) {
            if (m_nCell >= m_Cells.size()) return LIST_END;
            // Symbols reaching out of the cell are filed at its root, which only a rectangle
            // meeting the cell reaches.
            m_pSearch = std::make_unique<clsSpatialBagSearch>(m_Cells[m_nCell++], &m_Reached, 0);
        }
        clsSpatialBagEntry entry;
        while (m_pSearch->Next(&entry) == 0) {
            Rectangle bounds;
            m_pSearch->GetBag()->GetItemBounds(bounds, entry.item);
            // The bag was asked with the widened rectangle, which also finds markers that lie
            // wholly outside the one wanted. This test against the caller's own rectangle drops
            // them.
            if (bounds.Touches(m_Rect)) {
                if (out) *out = static_cast<clsMarker*>(entry.item);
                return 0;
            }
        }
        m_pSearch.reset();
    }
}

// ---- Group iterator ----

clsMarkerGroupIterator::clsMarkerGroupIterator(const clsMarkStore& store, std::int32_t groups)
    : m_Store(store), m_nGroups(std::clamp<std::int32_t>(groups, 0, MARKER_GROUP_COUNT)) {}

// The position is a serial, not a map iterator, and is looked up afresh at each call, so markers
// may be removed between calls without breaking the walk. The high bits of m_nNext choose the
// group and the low bits the number in it.
std::int32_t clsMarkerGroupIterator::Next(clsMarker** out) {
    while (m_nNext < (static_cast<std::uint64_t>(m_nGroups) << MARKER_GROUP_SHIFT)) {
        const auto& group = m_Store.m_Groups[m_nNext >> MARKER_GROUP_SHIFT];
        const auto it = group.lower_bound(static_cast<std::uint32_t>(m_nNext));
        if (it == group.end()) {
            // Nothing is left in this group: the position jumps to number 0 of the next one.
            m_nNext = ((m_nNext >> MARKER_GROUP_SHIFT) + 1) << MARKER_GROUP_SHIFT;
            continue;
        }
        // In 64 bits the step past the highest 32-bit serial does not wrap to 0, which would start
        // the walk again.
        m_nNext = static_cast<std::uint64_t>(it->first) + 1;
        if (out) *out = it->second;
        return 0;
    }
    return LIST_END;
}

// ---- Store ----

clsMarkStore::clsMarkStore() = default;

clsMarkStore::~clsMarkStore() {
    // Listeners may be going too: nothing is announced any more.
    m_Notifier.Suspend();
    // The store owns its markers: UnmarkGroup ends in Discard, which deletes each of them.
    for (std::uint32_t group = 0; group < MARKER_GROUP_COUNT; ++group) UnmarkGroup(group << MARKER_GROUP_SHIFT);
}

std::int32_t clsMarkStore::GetMarkerCount() const {
    std::size_t n = 0;
    for (const Group& group : m_Groups) n += group.size();
    return static_cast<std::int32_t>(n);
}

std::int32_t clsMarkStore::GetPendingCount(const clsObjectKey& feature) const {
    const auto it = m_PendingFeatures.find(FeatureKey(feature.GetAreaID(), feature.GetID()));
    return it == m_PendingFeatures.end() ? 0 : it->second;
}

// The address is compared as well as the serial, so another marker object with an equal serial
// does not pass for the detached one.
bool clsMarkStore::IsDetached(const clsMarker* marker) const {
    const auto it = m_Detached.find(marker->GetID());
    return it != m_Detached.end() && it->second == marker;
}

// Listeners get the address of a copy, so one that writes to the rectangle cannot change the
// caller's.
void clsMarkStore::Announce(const Rectangle& rect) {
    Rectangle copy = rect;
    Notify(NOTIFY_MARKERS_CHANGED, &copy);
}

// Reads the serial from the marker before comparing addresses, so the pointer must be null or lead
// to a live marker. A marker already deleted cannot be tested this way.
bool clsMarkStore::Holds(const clsMarker* marker) const {
    return marker && FindMarker(marker->GetID()) == marker;
}

clsMarker* clsMarkStore::FindMarker(std::uint32_t serial) const {
    const Group& group = m_Groups[serial >> MARKER_GROUP_SHIFT];
    const auto it = group.find(serial);
    return it == group.end() ? nullptr : it->second;
}

// Pending and detached markers are not in the grid, and GridAdd and GridRemove both skip them by
// their state at the time of the call. That makes the order binding: clear TRACK_PENDING or the
// m_Detached entry before GridAdd, and set either only after GridRemove.
void clsMarkStore::GridAdd(clsMarker* marker) {
    if (IsPending(marker) || IsDetached(marker)) return;
    m_Grid.Add(marker);
}

void clsMarkStore::GridRemove(clsMarker* marker) {
    if (IsPending(marker) || IsDetached(marker)) return;
    m_Grid.Remove(marker);
}

// Answers the serial to use, or 0 for a refusal. A number part of 0 asks for the next number of
// the group: 1 in an empty group, or 8 when the highest is 7, even if lower numbers are free. Any
// other number is taken as it stands, provided no marker has it. Points of interest number
// themselves in CreatePointOfInterest, so their group is refused here.
std::uint32_t clsMarkStore::ChooseSerial(std::uint32_t serial) const {
    const std::uint32_t group = serial >> MARKER_GROUP_SHIFT;
    if (group == POI_GROUP) return 0;
    if ((serial & MARKER_NUMBER_MASK) == 0) {
        const Group& markers = m_Groups[group];
        if (markers.empty()) return serial + 1;
        const std::uint32_t last = markers.rbegin()->first;
        // A full group takes no more: the next number would fall into the next group.
        if ((last & MARKER_NUMBER_MASK) == MARKER_NUMBER_MASK) return 0;
        return last + 1;
    }
    return FindMarker(serial) ? 0 : serial;
}

// Takes over the marker, files it in the grid and in its group, and announces its extent. Shape,
// scale and angle must be final by now, because the grid files the marker under the bounds it has
// at this moment. Tracking markers go through Target instead.
std::uint32_t clsMarkStore::AddNew(clsMarker* marker, clsMarker** out) {
    if (out) *out = marker;
    GridAdd(marker);
    m_Groups[marker->GetGroup()][marker->GetID()] = marker;
    Rectangle extent;
    Announce(marker->GetExtent(extent));
    return marker->GetID();
}

std::uint32_t clsMarkStore::CreateSimpleMarker(std::uint32_t serial, const clsDPoint& point, clsMarker** out) {
    // Position and serial are both checked before the marker is made, so a refusal changes nothing
    // in the store and leaves out untouched.
    if (!IsPlaceable(point)) return 0;
    serial = ChooseSerial(serial);
    if (serial == 0) return 0;
    return AddNew(new clsMarker(serial, point), out);
}

std::uint32_t clsMarkStore::CreateMarker(std::uint32_t serial, const clsDPoint& point, clsShape* shape,
                                         clsMarker** out) {
    if (!IsPlaceable(point)) return 0;
    serial = ChooseSerial(serial);
    if (serial == 0) return 0;
    return AddNew(new clsShapedMarker(serial, point, shape), out);
}

std::uint32_t clsMarkStore::CreateExtendedMark(std::uint32_t serial, const clsDPoint& point, double scale,
                                               BinaryAngle angle, clsShape* shape, clsMarker** out) {
    if (!IsPlaceable(point)) return 0;
    serial = ChooseSerial(serial);
    if (serial == 0) return 0;
    auto* marker = new clsExtendedMarker(serial, point, shape);
    // Set before AddNew, so that the marker is filed and announced with its final extent.
    marker->SetScale(scale);
    marker->SetAngle(angle);
    return AddNew(marker, out);
}

// Needs no position: the marker starts at 0, 0 and takes its place from the feature. If the
// feature cannot be found yet, or flags ask for TRACK_PENDING, the serial is valid but the marker
// stays out of the grid until PlacePending reaches it.
std::uint32_t clsMarkStore::CreateTrackingMark(std::uint32_t serial, const clsObjectKey& feature,
                                               std::int32_t pointIndex, std::uint16_t flags, clsShape* shape,
                                               clsMarker** out) {
    serial = ChooseSerial(serial);
    if (serial == 0) return 0;
    auto* marker = new clsTrackingMarker(serial, clsDPoint(0.0, 0.0), shape);
    if (out) *out = marker;
    Target(marker, feature, pointIndex, flags, true);
    return serial;
}

// The group part of the caller's serial is ignored: a serial with number 12 in any group becomes
// number 12 of POI_GROUP. Number 0 asks for one above the highest in use. The answer is 0 when the
// number is taken, when the highest possible number is in use and a next one is asked for, or when
// the position is not finite.
std::uint32_t clsMarkStore::CreatePointOfInterest(std::uint32_t serial, const clsDPoint& point,
                                                  std::int32_t markupFilter, std::int32_t tag) {
    if (!IsPlaceable(point)) return 0;
    const Group& group = m_Groups[POI_GROUP];
    if ((serial & MARKER_NUMBER_MASK) == 0) {
        if (group.empty()) {
            serial = (POI_GROUP << MARKER_GROUP_SHIFT) | 1;
        } else {
            const std::uint32_t last = group.rbegin()->first;
            if (last == ((POI_GROUP << MARKER_GROUP_SHIFT) | MARKER_NUMBER_MASK)) return 0;
            serial = last + 1;
        }
    } else {
        serial = (POI_GROUP << MARKER_GROUP_SHIFT) | (serial & MARKER_NUMBER_MASK);
        if (FindMarker(serial)) return 0;
    }
    auto* poi = new clsPointOfInterest(serial, point);
    poi->SetMarkupFilter(markupFilter);
    poi->SetTag(tag);
    return AddNew(poi, nullptr);
}

namespace {

// The elements of the set are marker pointers, so each argument is the address of a pointer.
// Comparing with < avoids the wrap that subtracting unsigned serials would bring.
int CompareMarkerSerials(const void* a, const void* b, std::intptr_t) {
    const auto x = (*static_cast<clsMarker* const*>(a))->GetID(), y = (*static_cast<clsMarker* const*>(b))->GetID();
    return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

std::unique_ptr<clsSortedSet> clsMarkStore::MarkersInRange(std::uint32_t first, std::uint32_t last,
                                                           bool asMarkers) const {
    auto set = asMarkers ? std::make_unique<clsSortedSet>(static_cast<std::int16_t>(sizeof(clsMarker*)),
                                                          CompareMarkerSerials)
                         : std::make_unique<clsSortedSet>(static_cast<std::int16_t>(sizeof(std::uint32_t)),
                                                          CompareUInt32);
    // For a range from group 1 to group 3, lower_bound starts at first in group 1 and at the first
    // marker in groups 2 and 3, whose serials all lie above it. The test of first against last
    // leaves the set empty for a reversed range.
    for (std::uint32_t g = first >> MARKER_GROUP_SHIFT; g <= (last >> MARKER_GROUP_SHIFT) && first <= last; ++g) {
        const Group& group = m_Groups[g];
        for (auto it = group.lower_bound(first); it != group.end() && it->first <= last; ++it) {
            if (asMarkers) set->Add(&it->second);
            else set->Add(&it->first);
        }
    }
    return set;
}

std::unique_ptr<clsMarkerSearch> clsMarkStore::SearchMarkers(const Rectangle& rect) const {
    return std::make_unique<clsMarkerSearch>(m_Grid, rect);
}

namespace {

// The markers of a list taken when the search was made, in that order.
class clsMarkerListSearch : public clsMarkerSearch {
public:
    // Uses nothing of the grid search it derives from: the vector is moved in and Next only steps
    // through it. The pointers are not owned, so a marker must not be deleted before the search
    // has passed it.
    explicit clsMarkerListSearch(std::vector<clsMarker*> markers) : m_Markers(std::move(markers)) {}
    std::int32_t Next(clsMarker** out) override {
        if (m_nNext >= m_Markers.size()) return LIST_END;
        if (out) *out = m_Markers[m_nNext];
        ++m_nNext;
        return 0;
    }

private:
    std::vector<clsMarker*> m_Markers;
    std::size_t m_nNext = 0;
};

}  // namespace

// Detached markers are out of the grid, so SearchMarkers cannot find them. This search lists them
// by ascending serial as they are at the time of the call.
std::unique_ptr<clsMarkerSearch> clsMarkStore::SearchSeparateMarkers() const {
    std::vector<clsMarker*> markers;
    markers.reserve(m_Detached.size());
    for (const auto& [serial, marker] : m_Detached) markers.push_back(marker);
    return std::make_unique<clsMarkerListSearch>(std::move(markers));
}

// ---- Removal ----

void clsMarkStore::Discard(clsMarker* marker, Rectangle* unionOut) {
    // The order matters. Untargeting needs the pending flag as it stands to settle the count, and
    // GridRemove needs the m_Detached entry to know that a detached marker is not in the grid. The
    // extent is read before the marker is deleted, and after the delete no table of the store
    // holds the pointer.
    UntargetMarker(marker);
    GridRemove(marker);
    m_Detached.erase(marker->GetID());
    m_Groups[marker->GetGroup()].erase(marker->GetID());
    if (unionOut) {
        Rectangle extent;
        unionOut->Union(marker->GetExtent(extent));
    }
    delete marker;
}

std::int32_t clsMarkStore::RemoveMarker(clsMarker* marker) {
    if (!Holds(marker)) return 0;
    Rectangle extent;
    // Taken first, because Discard deletes the marker, and announced last, when listeners no
    // longer find it in the store.
    marker->GetExtent(extent);
    Discard(marker, nullptr);
    Announce(extent);
    return 1;
}

std::int32_t clsMarkStore::UnmarkRange(std::uint32_t first, std::uint32_t last) {
    if (first > last) return 0;
    // Tracking entries go first, so that no removal finds another marker half taken out.
    std::vector<clsMarker*> markers;
    // The markers are collected before any is removed, because Discard erases from the very maps
    // this loop walks.
    for (std::uint32_t g = first >> MARKER_GROUP_SHIFT; g <= (last >> MARKER_GROUP_SHIFT); ++g) {
        const Group& group = m_Groups[g];
        for (auto it = group.lower_bound(first); it != group.end() && it->first <= last; ++it)
            markers.push_back(it->second);
    }
    if (markers.empty()) return 0;
    for (clsMarker* marker : markers) UntargetMarker(marker);
    Rectangle all;
    // Discard untargets again, but the entry is already gone, so the pending count is not lowered
    // twice. The extents are gathered into one rectangle and announced once for the whole range.
    for (clsMarker* marker : markers) Discard(marker, &all);
    Announce(all);
    return static_cast<std::int32_t>(markers.size());
}

// Only the group part of the serial counts. The range runs from number 0 to the highest number, so
// the whole group goes.
std::int32_t clsMarkStore::UnmarkGroup(std::uint32_t serial) {
    const std::uint32_t group = serial >> MARKER_GROUP_SHIFT;
    return UnmarkRange(group << MARKER_GROUP_SHIFT, (group << MARKER_GROUP_SHIFT) | MARKER_NUMBER_MASK);
}

// ---- Changes ----

std::int32_t clsMarkStore::PositionMarker(clsMarker* marker, const clsDPoint& point) {
    if (!Holds(marker) || !IsPlaceable(point)) return 0;
    Rectangle before, after;
    marker->GetExtent(before);
    // Taken out at the old position and filed again at the new one, since the grid finds a
    // marker's cell from its position. Old and new extents are announced separately, so a long
    // move does not report everything in between as changed.
    GridRemove(marker);
    marker->SetPosition(point);
    GridAdd(marker);
    Announce(before);
    Announce(marker->GetExtent(after));
    return 1;
}

std::int32_t clsMarkStore::ChangeMarker(clsMarker* marker, clsShape* shape) {
    if (!Holds(marker)) return 0;
    Rectangle both, after;
    marker->GetExtent(both);
    // The bounds the marker is filed under depend on its shape, so it leaves the grid before the
    // change and is filed afresh after it. One rectangle covering the old and the new look is
    // announced.
    GridRemove(marker);
    marker->SetShape(shape);
    GridAdd(marker);
    both.Union(marker->GetExtent(after));
    Announce(both);
    return 1;
}

std::int32_t clsMarkStore::SetMarkerScaleAndAngle(clsMarker* marker, double scale, BinaryAngle angle) {
    if (!Holds(marker)) return 0;
    Rectangle before, after;
    marker->GetExtent(before);
    // Scale and angle alter the extent, so the marker is refiled around the change just as for a
    // new shape.
    GridRemove(marker);
    marker->SetScale(scale);
    marker->SetAngle(angle);
    GridAdd(marker);
    Announce(before);
    Announce(marker->GetExtent(after));
    return 1;
}

// ---- Tracking ----

std::vector<clsMarker*> clsMarkStore::TrackersOf(const FeatureKey& key) const {
    std::vector<clsMarker*> markers;
    const auto [from, to] = m_Tracking.equal_range(key);
    for (auto it = from; it != to; ++it) markers.push_back(it->second);
    return markers;
}

// Callers ask this for each marker of a TrackersOf list before touching it, as an announcement may
// have led a listener to remove a later one. Only addresses are compared, so it is sound to ask
// even for a marker already deleted.
bool clsMarkStore::Tracks(const FeatureKey& key, clsMarker* marker) const {
    const auto [from, to] = m_Tracking.equal_range(key);
    for (auto it = from; it != to; ++it)
        if (it->second == marker) return true;
    return false;
}

// The table is ordered by feature, so finding the feature of a marker means walking all entries.
// The key holds the area ID first, then the feature ID.
bool clsMarkStore::GetTarget(const clsMarker* marker, clsObjectKey* out) const {
    if (!marker->IsTracking()) return false;
    for (const auto& [key, tracked] : m_Tracking)
        if (tracked == marker) {
            if (out) out->Set(key.first, key.second);
            return true;
        }
    return false;
}

std::int32_t clsMarkStore::UntargetMarker(clsMarker* marker) {
    // Only tracking markers have entries: the others are spared the walk.
    if (!marker->IsTracking()) return 0;
    for (auto it = m_Tracking.begin(); it != m_Tracking.end(); ++it) {
        if (it->second != marker) continue;
        // Copied, because erasing the entry destroys the key that is needed for the pending count
        // below.
        const FeatureKey key = it->first;
        m_Tracking.erase(it);
        if (IsPending(marker)) {
            // A pending marker gives up its count; a placed one gave it up when placed.
            const auto pending = m_PendingFeatures.find(key);
            if (pending != m_PendingFeatures.end() && --pending->second == 0) m_PendingFeatures.erase(pending);
        }
        return 1;
    }
    return 0;
}

std::int32_t clsMarkStore::TargetMark(std::uint32_t serial, const clsObjectKey& feature, std::int32_t pointIndex,
                                      std::uint16_t flags) {
    clsMarker* marker = FindMarker(serial);
    if (!marker || !marker->IsTracking()) return 0;
    return Target(marker, feature, pointIndex, flags, false);
}

std::int32_t clsMarkStore::TargetMarkIndex(std::uint32_t serial, std::int32_t pointIndex, std::uint16_t flags) {
    clsMarker* marker = FindMarker(serial);
    clsObjectKey target;
    // The target is copied out first, because Target begins by erasing the entry it was read from.
    if (!marker || !marker->IsTracking() || !GetTarget(marker, &target)) return 0;
    return Target(marker, target, pointIndex, flags, false);
}

// Each marker, new or retargeted, enters as pending: it is counted, stored in its group, and then
// placed by PlacePending if the feature was found. For a feature not found, or when the caller
// asks for TRACK_PENDING, it stays pending until a later notification about the feature places it.
std::int32_t clsMarkStore::Target(clsMarker* marker, const clsObjectKey& feature, std::int32_t pointIndex,
                                  std::uint16_t flags, bool isNew) {
    Rectangle before;
    bool wasPlaced = false;
    if (!isNew) {
        // Read before the steps below erase the m_Detached entry and change the flags, after which
        // it could no longer be told whether the marker had been in the grid.
        wasPlaced = !IsPending(marker) && !IsDetached(marker);
        marker->GetExtent(before);
        UntargetMarker(marker);
        GridRemove(marker);
        m_Detached.erase(marker->GetID());
        m_Groups[marker->GetGroup()].erase(marker->GetID());
    }
    clsDrawnObject* object = nullptr;
    if (!(flags & TRACK_PENDING)) object = TryFindFeatureInCurrentDoc(feature.GetID(), feature.GetAreaID());
    marker->SetPointIndex(pointIndex);
    marker->SetFlags(static_cast<std::uint16_t>(flags | TRACK_PENDING));
    const FeatureKey key(feature.GetAreaID(), feature.GetID());
    m_Tracking.emplace(key, marker);
    std::uint16_t& count = m_PendingFeatures[key];
    if (count < UINT16_MAX) ++count;
    m_Groups[marker->GetGroup()][marker->GetID()] = marker;
    if (object) PlacePending(object);
    // PlacePending works with the notifier suspended, so the changes are announced from here: the
    // old extent if the marker was in the grid, the new one if it has been placed.
    if (wasPlaced) Announce(before);
    if (!IsPending(marker)) {
        Rectangle after;
        Announce(marker->GetExtent(after));
    }
    return 1;
}

// Places all the pending markers of the feature, not just one. The look-up in m_PendingFeatures
// spares features without any the walk through their trackers.
void clsMarkStore::PlacePending(clsDrawnObject* feature) {
    if (!feature) return;
    const FeatureKey key(feature->GetAreaID(), feature->GetID());
    if (m_PendingFeatures.find(key) == m_PendingFeatures.end()) return;
    m_Notifier.Suspend();
    for (clsMarker* marker : TrackersOf(key)) {
        if (!Tracks(key, marker) || !IsPending(marker)) continue;
        const auto pending = m_PendingFeatures.find(key);
        if (pending != m_PendingFeatures.end() && --pending->second == 0) m_PendingFeatures.erase(pending);
        const std::int32_t n = feature->GetCount();
        // The clamped index is stored in the marker: asking for vertex 9 of a feature with 4
        // points leaves it on vertex 3.
        if (n > 0) marker->SetPointIndex(Clamp(marker->GetPointIndex(), n));
        PlaceOnFeature(marker, feature);
        // Cleared only after PlaceOnFeature, whose own grid calls skip a pending marker. The
        // GridAdd below then files it once; with the flag cleared earlier it would be filed twice.
        marker->SetFlags(static_cast<std::uint16_t>(marker->GetFlags() & ~TRACK_PENDING));
        GridAdd(marker);
    }
    m_Notifier.Resume();
}

// Moves a marker to its vertex and, unless the mode is TRACK_MODE_KEEP, turns it along the
// feature. A feature without points leaves position and angle alone. Pending or detached markers
// are moved too, only the grid calls pass them over.
void clsMarkStore::PlaceOnFeature(clsMarker* marker, clsDrawnObject* feature) {
    Rectangle before, after;
    marker->GetExtent(before);
    GridRemove(marker);
    const std::int32_t n = feature->GetCount();
    if (n > 0) {
        const std::int32_t i = Clamp(marker->GetPointIndex(), n);
        const bool closed = feature->IsClosed();
        clsDPoint p, next, previous;
        feature->GetPoint(i, &p);
        // A neighbour that does not exist stays equal to p, which the code below reads as having
        // no direction on that side.
        next = p;
        previous = p;
        // On a closed feature the neighbours wrap round: with 4 points, vertex 3 is followed by (3
        // + 1) % 4 = 0 and vertex 0 is preceded by (0 - 1 + 4) % 4 = 3.
        if (i < n - 1 || closed) feature->GetPoint((i + 1) % n, &next);
        if (i >= 1 || closed) feature->GetPoint((i - 1 + n) % n, &previous);
        std::int32_t mode = marker->GetFlags() & TRACK_MODE_MASK;
        if (mode != TRACK_MODE_KEEP) {
            if (feature->IsKindOf(CLASSID_TEXT) || feature->IsKindOf(CLASSID_SYMBOL)) {
                if (auto* text = dynamic_cast<clsText*>(feature)) marker->SetAngle(text->GetAngle());
                else if (auto* symbol = dynamic_cast<clsSymbol*>(feature)) marker->SetAngle(symbol->GetAngle());
            } else {
                const bool previousSame = previous == p, nextSame = next == p;
                // Two equal points give no direction, so the side that has one is used. At the
                // first vertex of an open line the previous mode becomes the next mode; if both
                // neighbours coincide with the vertex, the marker keeps its angle.
                if (previousSame && nextSame) mode = TRACK_MODE_KEEP;
                else if (previousSame) mode = TRACK_MODE_NEXT;
                else if (nextSame) mode = TRACK_MODE_PREVIOUS;
                const BinaryAngle forward = p.BinaryAngleTo(next), backward = previous.BinaryAngleTo(p);
                if (mode == TRACK_MODE_NEXT) marker->SetAngle(forward);
                else if (mode == TRACK_MODE_PREVIOUS) marker->SetAngle(backward);
                else if (mode == TRACK_MODE_BISECTOR) {
                    // Added as unsigned values, which wrap, because overflow of a signed sum would
                    // be undefined. Angles of 1000 and 3000 give 2000.
                    const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(forward) +
                                                               static_cast<std::uint32_t>(backward));
                    marker->SetAngle(sum / 2);
                }
            }
        }
        marker->SetPosition(p);
    }
    GridAdd(marker);
    Announce(before);
    Announce(marker->GetExtent(after));
}

// Answers the vertex nearest to where the marker stands now, so it must be asked before the marker
// is moved. Markers with TRACK_KEEP_INDEX, dimensions, objects that are not a clsFeature and
// searches without a usable result keep their index, clamped to the points there are.
std::int32_t clsMarkStore::NearestIndex(clsDrawnObject* feature, clsMarker* marker) const {
    const std::int32_t n = feature->GetCount();
    if (n <= 0) return 0;
    const bool keep = (marker->GetFlags() & TRACK_KEEP_INDEX) || feature->IsKindOf(CLASSID_DIMENSION);
    auto* asFeature = dynamic_cast<clsFeature*>(feature);
    if (!keep && asFeature) {
        clsPointPair query;
        query.target = marker->GetPosition();
        asFeature->IndexOfNearest(&query, UNASSIGNED_LONG);
        if (query.index != UNASSIGNED_LONG && query.index >= 0 && query.index < n) return query.index;
    }
    return Clamp(marker->GetPointIndex(), n);
}

// Handles changes after which the old index may name another vertex. When 5 points are reversed,
// the vertex a marker held as number 1 is number 3; the search by position finds it there and the
// marker stays in place.
void clsMarkStore::Replace(clsDrawnObject* feature) {
    const FeatureKey key(feature->GetAreaID(), feature->GetID());
    for (clsMarker* marker : TrackersOf(key)) {
        if (!Tracks(key, marker)) continue;
        if (IsPending(marker)) {
            PlacePending(feature);
            continue;
        }
        marker->SetPointIndex(NearestIndex(feature, marker));
        PlaceOnFeature(marker, feature);
    }
}

void clsMarkStore::PointsMoved(clsDrawnObject* feature, std::int32_t first, std::int32_t count) {
    const FeatureKey key(feature->GetAreaID(), feature->GetID());
    for (clsMarker* marker : TrackersOf(key)) {
        if (!Tracks(key, marker)) continue;
        if (IsPending(marker)) {
            PlacePending(feature);
            continue;
        }
        const std::int64_t index = marker->GetPointIndex();
        // One vertex more on either side, because a marker's angle depends on its neighbours: when
        // vertices 4 and 5 move, markers on 3 to 6 are placed again. A count of 0 means all
        // vertices. The sums are made in 64 bits so that they cannot overflow.
        if (count == 0 || (index >= static_cast<std::int64_t>(first) - 1 && index <= static_cast<std::int64_t>(first) + count))
            PlaceOnFeature(marker, feature);
    }
}

// Runs after the vertices have gone, with first and count in the old numbering. With vertices 3
// and 4 deleted, end is 5: a marker on 2 keeps its index, one on 7 goes to 5, and one on 4 is
// removed or moves to another vertex, depending on its flags.
void clsMarkStore::PointsDeleted(clsDrawnObject* feature, std::int32_t first, std::int32_t count) {
    PlacePending(feature);
    const FeatureKey key(feature->GetAreaID(), feature->GetID());
    const std::int32_t n = feature->GetCount();
    const std::int64_t end = static_cast<std::int64_t>(first) + count;  // one past the deleted range
    for (clsMarker* marker : TrackersOf(key)) {
        if (!Tracks(key, marker) || IsPending(marker)) continue;
        const std::int64_t index = marker->GetPointIndex();
        const bool inRange = count == 0 || (index >= first && index < end);
        if (inRange && (marker->GetFlags() & TRACK_DELETE_WITH_VERTEX)) {
            // RemoveMarker deletes the marker, so nothing may use the pointer afterwards.
            RemoveMarker(marker);
            continue;
        }
        if (inRange) {
            marker->SetPointIndex(NearestIndex(feature, marker));
        } else {
            // Vertices after the deleted ones moved down: the marker keeps its own vertex.
            std::int64_t shifted = index >= end ? index - count : index;
            if (n > 0) shifted = std::clamp<std::int64_t>(shifted, 0, n - 1);
            marker->SetPointIndex(static_cast<std::int32_t>(shifted));
        }
        PlaceOnFeature(marker, feature);
    }
}

// The feature is going: its markers go with it unless they carry TRACK_KEEP_ON_DESTROY. Those lose
// their target but remain in the store at their present position.
void clsMarkStore::Drop(clsDrawnObject* feature) {
    const FeatureKey key(feature->GetAreaID(), feature->GetID());
    for (clsMarker* marker : TrackersOf(key)) {
        if (!Tracks(key, marker)) continue;
        if (!(marker->GetFlags() & TRACK_KEEP_ON_DESTROY)) {
            RemoveMarker(marker);
            continue;
        }
        const bool pending = IsPending(marker);
        // Must run while the pending flag is still set, as only then is the count in
        // m_PendingFeatures given up. Clearing the flag first would leave a count for a marker
        // that no longer tracks.
        UntargetMarker(marker);
        if (pending) {
            // Never placed: it becomes an ordinary marker where it stands, so it is seen.
            marker->SetFlags(static_cast<std::uint16_t>(marker->GetFlags() & ~TRACK_PENDING));
            GridAdd(marker);
        }
    }
}

void clsMarkStore::RemoveTrackers(clsDrawnObject* feature, std::int16_t group) {
    const FeatureKey key(feature->GetAreaID(), feature->GetID());
    const bool everyGroup = group == TRACKING_MARKS_ALL_GROUPS;
    // Tracks stands first in the condition below, so the group is read only from markers that
    // still exist.
    for (clsMarker* marker : TrackersOf(key))
        if (Tracks(key, marker) && (everyGroup || marker->GetGroup() == static_cast<std::uint32_t>(group)))
            RemoveMarker(marker);
}

void clsMarkStore::OnFeatureNotify(std::int32_t code, void* parameter) {
    if (m_Tracking.empty() || !parameter) return;
    clsDrawnObject* feature = nullptr;
    std::int32_t first = 0, count = 0;
    std::int16_t group = 0;
    // The code decides what parameter points to, so this switch unpacks the object and its values,
    // and the next one acts on them. A new code belongs in the case with its own record type;
    // codes not listed here are ignored.
    switch (code) {
    case NOTIFY_REMOVING:
    case NOTIFY_COMMITTED:
    case NOTIFY_MOVED:
    case NOTIFY_TRANSFORMED:
    case NOTIFY_SYMBOL_CHANGED:
    case NOTIFY_DIMENSION_CHANGED:
        feature = static_cast<clsDrawnObject*>(parameter);
        break;
    case NOTIFY_WRAPPER_REATTACH:
        feature = static_cast<clsObjectReplacement*>(parameter)->oldObject;
        break;
    case NOTIFY_POINT_MOVED:
    case NOTIFY_POINTS_REMOVED:
    case NOTIFY_POINTS_ADDED:
    case NOTIFY_REVERSED:
    case NOTIFY_ROTATED:
    case NOTIFY_REBIND:
    case NOTIFY_CLOSED_CHANGED: {
        const auto* record = static_cast<clsFeatureChangeRecord*>(parameter);
        feature = record->object;
        first = record->first;
        count = record->count;
        break;
    }
    case NOTIFY_NTPOLYGON_MERGED:
        feature = static_cast<clsNTPolygonMergeRecord*>(parameter)->polygon;
        break;
    case NOTIFY_TRACKING_MARKS: {
        const auto* record = static_cast<clsTrackingMarks*>(parameter);
        feature = record->object;
        group = record->group;
        break;
    }
    default:
        return;
    }
    // Features that no marker tracks end here, before any list is built.
    if (!feature || m_Tracking.count(FeatureKey(feature->GetAreaID(), feature->GetID())) == 0) return;
    switch (code) {
    case NOTIFY_REMOVING:
    case NOTIFY_WRAPPER_REATTACH:
        Drop(feature);
        break;
    case NOTIFY_POINT_MOVED:
        PointsMoved(feature, first, count);
        break;
    case NOTIFY_POINTS_REMOVED:
        PointsDeleted(feature, first, count);
        break;
    case NOTIFY_TRACKING_MARKS:
        RemoveTrackers(feature, group);
        break;
    // Reached only by codes the first switch let through, such as commits, moves and reversals:
    // the markers look for their vertex again.
    default:
        Replace(feature);
        break;
    }
}

void clsMarkStore::DetachMarkersOf(const clsFeatureList& features) {
    Rectangle all;
    bool any = false;
    for (std::int32_t i = 0; i < features.GetCount(); ++i) {
        clsDrawnObject* feature = nullptr;
        if (features.GetAt(i, &feature) != 0 || !feature) continue;
        const FeatureKey key(feature->GetAreaID(), feature->GetID());
        // Pending markers are placed first, so that they have a position on the feature and are
        // detached along with the others.
        PlacePending(feature);
        for (clsMarker* marker : TrackersOf(key)) {
            if (IsDetached(marker) || IsPending(marker)) continue;
            // Before the entry in m_Detached is made, since GridRemove skips detached markers and
            // would leave this one in the grid. The marker keeps its group and its tracking entry,
            // so it can still be found by serial and follows its feature.
            GridRemove(marker);
            m_Detached[marker->GetID()] = marker;
            Rectangle extent;
            all.Union(marker->GetExtent(extent));
            any = true;
        }
    }
    if (any) Announce(all);
}

void clsMarkStore::ReattachMarkers() {
    std::map<std::uint32_t, clsMarker*> detached;
    // Emptied before the markers are filed, because GridAdd skips any that m_Detached still lists.
    // Each is filed at its present position, even if its feature moved in the meantime.
    detached.swap(m_Detached);
    for (const auto& [serial, marker] : detached) GridAdd(marker);
}

// ---- The array calls ----

namespace {

constexpr const char* MARK_ARRAY_ERROR = "NewMarkersFromHAD: Array access error!";
constexpr const char* POI_ARRAY_ERROR = "NewPointsOfInterestFromHAD: Array access error!";

// The indexes to read, lower..last: at most count elements from the lower bound on. False,
// with the report given, for an array that is not one of records of that size.
bool RecordRange(SAFEARRAY* array, std::size_t recordSize, std::int32_t count, std::int32_t* lower,
                 std::int32_t* last, const char* report) {
    std::int32_t upper = 0;
    if (ValidateHAD(array, recordSize, 1, lower, &upper) != HAD_OK) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("MARKSTG", 810, CORE_ERROR, "%s", report);
        return false;
    }
    *last = count <= 0 ? *lower - 1
                       : static_cast<std::int32_t>(std::min<std::int64_t>(upper, std::int64_t{*lower} + count - 1));
    // With bounds 1 to 10, a count of 3 gives last 3 and a count of 50 gives 10. A count of 0 or
    // less gives last 0, below lower, so the callers' loops do not run.
    return true;
}

}  // namespace

// Makes one marker per record and writes the serial back into it, 0 where none was made; the
// return value counts those made. The serial in the record is thus both the request and the
// answer.
std::int32_t NewMarkersFromHAD(clsMarkStore& store, SAFEARRAY* array, std::int32_t count) {
    std::int32_t lower = 0, last = 0;
    if (!RecordRange(array, sizeof(MARK_INFO), count, &lower, &last, MARK_ARRAY_ERROR)) return 0;
    const double factor = GetUnitFactor();
    std::int32_t made = 0;
    Rectangle all;
    bool any = false;
    for (std::int32_t index = lower; index <= last; ++index) {
        auto* info = static_cast<MARK_INFO*>(HADElementPtr(array, index));
        // Markers made from the earlier elements stay in the store and are counted in the answer.
        if (!info) {
            // The file and line shown are fixed, not this source's: users know the report by them.
            CoreError("MARKSTG", 830, CORE_ERROR, "%s", MARK_ARRAY_ERROR);
            return made;
        }
        clsShape* shape = nullptr;
        if (info->classID == CLASSID_SHAPED_MARKER || info->classID == CLASSID_EXTENDED_MARKER ||
            info->classID == CLASSID_TRACKING_MARKER) {
            char name[SHAPE_NAME_MAX];
            CopyBstrToBuffer(info->shapeName, name, sizeof name);
            shape = FindMarkerShapeInCurrentDoc(name);
        }
        const clsDPoint point(info->x * factor, info->y * factor, UNASSIGNED_DOUBLE, 3);
        const BinaryAngle angle = DegreesToBinaryAngle(info->angle);
        clsMarker* marker = nullptr;
        std::uint32_t serial = 0;
        switch (info->classID) {
        case CLASSID_MARKER:
            serial = store.CreateSimpleMarker(info->serial, point, &marker);
            break;
        case CLASSID_SHAPED_MARKER:
            serial = store.CreateMarker(info->serial, point, shape, &marker);
            break;
        case CLASSID_EXTENDED_MARKER:
            serial = store.CreateExtendedMark(info->serial, point, info->scale, angle, shape, &marker);
            break;
        case CLASSID_TRACKING_MARKER:
            // The record's x and y are not used for a tracking marker: its place comes from the
            // vertex of the feature.
            serial = store.CreateTrackingMark(info->serial, clsObjectKey(info->areaID, info->featureID),
                                              info->pointIndex, info->trackingFlags, shape, &marker);
            break;
        case CLASSID_POINT_OF_INTEREST:
            // No marker pointer comes back here, so the scale step and the union below pass points
            // of interest by.
            serial = store.CreatePointOfInterest(info->serial, point, 0, 0);
            break;
        default:
            break;
        }
        info->serial = serial;
        if (serial != 0) ++made;
        if (serial != 0 && marker) {
            // When both values are 0 the marker keeps the scale and angle it was made with. If
            // either differs from 0, both are handed on.
            if (marker->IsScaleable() && (info->scale != 0.0 || info->angle != 0.0))
                store.SetMarkerScaleAndAngle(marker, info->scale, angle);
            Rectangle extent;
            all.Union(marker->GetExtent(extent));
            any = true;
        }
    }
    if (any) store.Notify(NOTIFY_MARKERS_CHANGED, &all);
    return made;
}

// Works like NewMarkersFromHAD, but leaves the announcing to CreatePointOfInterest, which does it
// for each point.
std::int32_t NewPointsOfInterestFromHAD(clsMarkStore& store, SAFEARRAY* array, std::int32_t count) {
    std::int32_t lower = 0, last = 0;
    if (!RecordRange(array, sizeof(POI_INFO), count, &lower, &last, POI_ARRAY_ERROR)) return 0;
    const double factor = GetUnitFactor();
    std::int32_t made = 0;
    for (std::int32_t index = lower; index <= last; ++index) {
        auto* info = static_cast<POI_INFO*>(HADElementPtr(array, index));
        if (!info) {
            // The file and line shown are fixed, not this source's: users know the report by them.
            CoreError("MARKSTG", 886, CORE_ERROR, "%s", POI_ARRAY_ERROR);
            return made;
        }
        const clsDPoint point(info->x * factor, info->y * factor, UNASSIGNED_DOUBLE, 3);
        // Serial 0 asks for the next number: two such records in an empty group get numbers 1 and
        // 2. A refused point gets 0 written back and is not counted.
        info->serial = store.CreatePointOfInterest(info->serial, point, info->markupFilter, info->tag);
        if (info->serial != 0) ++made;
    }
    return made;
}
