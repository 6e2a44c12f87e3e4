// The demand manager, its tile bag and its area cursor.
#include "core/storage/DMNDMGR.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/storage/BLKFILE.h"
#include "core/storage/CDFILE.h"
#include "core/storage/DATASRC.h"
#include "core/storage/DEMANDDS.h"
#include "core/storage/DLDREAD.h"
#include "core/storage/QUERY.h"
#include "core/storage/RASTERDS.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "orbel/BASEKITS.h"
#include "orbel/STRUTIL.h"
#include "platform/com/bstr.h"
#include "platform/dao/dao.h"
#include "platform/sys/clock.h"
#include "platform/sys/file.h"
#include "platform/sys/sys.h"

namespace {

// The profile section that Read and SetOption take the tile limits from.
constexpr const char* SWAPPING = "Swapping";
// The renderer's drawing query, which the page-in limit bounds.
constexpr std::int32_t DRAWING_QUERY_TYPE = 0x2B0000;
// Counts for drawing queries alone: RunQuery ignores it on a query of another type.
constexpr std::int16_t QUERY_LIMITED_FLAG = 0x40;
// Makes RunQuery turn on the bag's size filter with the query's scale.
constexpr std::int16_t QUERY_SCALE_FLAG = 0x80;
// Tiles never move in the bag, and every search tests the tiles it gets: the bag passes over
// those whose bounds miss without the caller reading them.
constexpr std::int16_t BAG_SEARCH_FLAGS = 0x80 | SPATIAL_SEARCH_ITEM_BOUNDS;
// Walk modes and query flags: what is not paged in (tiles, or a child's quadrants) waits
// until what is was walked, or is passed over; -1 asks for the first.
constexpr std::int16_t USE_DEFAULT = -1;
// Tested as bits. ForEachFeature tests the skip first, so with both set (3) a tile that is not
// paged in is passed over; with neither set (0) it is paged in at its place in the walk.
constexpr std::int16_t DEFER_NOT_PAGED_IN = 1;
constexpr std::int16_t SKIP_NOT_PAGED_IN = 2;
constexpr int ANSWER_YES = 6;
// Catalogue tables give metres.
constexpr double MICRONS_PER_TABLE_UNIT = 1e6;
// Table tiles are numbered from 0, so a table can give at most 65536 tiles.
constexpr std::uint32_t LAST_TABLE_TILE_ID = 0xFFFF;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t SkipBlanks(const std::string& text, std::size_t at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    return at;
}

// Gives an empty string when nothing but blanks is left. The start may equal the text's length,
// but must not lie beyond it, or substr would throw.
std::string FirstWordAt(const std::string& text, std::size_t at) {
    at = SkipBlanks(text, at);
    std::size_t end = at;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    return text.substr(at, end - at);
}

// A point or a line meets a tile it touches; a window must overlap it with some area, so that
// a neighbouring tile is not paged in for an edge it shares.
bool MeetsTile(const Rectangle& sheet, const Rectangle& rect) {
    // With a tile spanning x 0 to 10 and its neighbour 10 to 20, a window from 10 to 15 meets the
    // second alone, while a point at x 10 meets both.
    if (rect.Width() > 0 && rect.Height() > 0) return sheet.OverlapsStrictly(rect);
    return sheet.Touches(rect);
}

// A locked child does not expire. Otherwise it expires once the ticks since PageIn or
// ResolveDataset last stamped it exceed its lifetime: a last use of 0xFFFFFFF0 and a tick count of
// 0x10 give an age of 0x20, not a huge one.
bool IsExpired(clsDataset* child) {
    if (child->IsLocked()) return false;
    // Unsigned, so the difference holds across the wrap of the tick count.
    return platform::sys::GetTickCount() - child->GetLastUse() > child->GetLifetime();
}

// The field's value as a number; false for a Null or a value that is not one.
bool NumberOf(const platform::dao::Variant& value, double* out) {
    // The conversion below works in place, so it is done on a copy and the caller's value keeps
    // its type.
    platform::dao::Variant copy(value);
    // Turned away before the conversion, so that a missing coordinate cannot pass for a number.
    if (copy.vt == platform::com::VT_NULL || copy.vt == platform::com::VT_EMPTY) return false;
    if (copy.change_type(platform::com::VT_R8) < 0) return false;
    *out = copy.dblVal;
    return true;
}

// Null, empty and inconvertible values all give an empty string. ConnectTable then skips the row,
// since an empty path is refused and an empty type matches neither tile kind.
std::string TextOf(const platform::dao::Variant& value) {
    platform::dao::Variant copy(value);
    if (copy.vt == platform::com::VT_NULL || copy.vt == platform::com::VT_EMPTY) return {};
    if (copy.change_type(platform::com::VT_BSTR) < 0) return {};
    return platform::com::bstr_to_utf8(copy.bstrVal);
}

}  // namespace

// ===================================================================================
// clsTileBag
// ===================================================================================

clsTileBag::clsTileBag(const Rectangle& catalogueBounds) : clsSpatialBag(SquareOver(catalogueBounds), DEPTH, CELLS, CELLS) {}

clsTileBag::~clsTileBag() = default;

// Keeps the lower corner and takes the longer side for both directions: bounds of 4000 by 1000
// give a square of 4000 by 4000. The floor of 1.0 keeps an empty catalogue from giving a square
// with no size.
Rectangle clsTileBag::SquareOver(const Rectangle& bounds) {
    const double side = std::max({bounds.Width(), bounds.Height(), 1.0});
    return Rectangle(bounds.MinX(), bounds.MinY(), side, side);
}

// The bounds recorded by AppendTile win over the area's own, which an import may rewrite; searches
// and MakeTileDatasource thus keep working with the catalogue's bounds. An item that was not
// recorded falls back to its sheet bounds, and a null one to an empty rectangle.
Rectangle& clsTileBag::GetItemBounds(Rectangle& out, void* item) {
    auto it = m_TileBounds.find(item);
    if (it != m_TileBounds.end()) out = it->second;
    else out = item ? static_cast<clsArea*>(item)->GetSheetBounds() : Rectangle(0, 0, 0, 0);
    return out;
}

bool clsTileBag::AppendTile(clsArea* tile, const Rectangle& bounds) {
    if (!tile) return false;
    // Recorded before the item goes in, so that a call of GetItemBounds during the insertion
    // already gets the catalogue's bounds. The bag does not own the tile: the manager's DropTiles
    // releases it.
    m_TileBounds[tile] = bounds;
    return AppendItem(tile);
}

// ===================================================================================
// clsDemandAreaCursor
// ===================================================================================

clsDemandAreaCursor::clsDemandAreaCursor(clsDemandManager* owner, const Rectangle* rect)
    : clsDatasetCursor(owner, rect) {
    // An unconnected manager has no bag, and the cursor then ends at once. The search works on the
    // manager's own bag, which Disconnect destroys, so a cursor must not be advanced after that.
    if (owner && owner->GetTileBag())
        m_pSearch = std::make_unique<clsSpatialBagSearch>(owner->GetTileBag(), rect, SPATIAL_SEARCH_ITEM_BOUNDS);
}

clsDemandAreaCursor::~clsDemandAreaCursor() = default;

// Gives tiles whether or not they are paged in, and pages none in. The area is borrowed: no
// reference is added for the caller. A null argument merely advances the cursor.
std::int32_t clsDemandAreaCursor::Next(clsArea** area) {
    if (area) *area = nullptr;
    if (!m_pSearch) return AREA_CURSOR_END;
    clsSpatialBagEntry entry;
    while (m_pSearch->Next(&entry) == 0) {
        auto* tile = static_cast<clsArea*>(entry.item);
        if (!tile) continue;
        Rectangle bounds;
        // The same edge rule as in ForEachFeature and RunQuery, so that the cursor and the queries
        // agree on the tiles a window meets. Without a rectangle no tile is turned away.
        if (GetRect() && !MeetsTile(m_pSearch->GetBag()->GetItemBounds(bounds, tile), *GetRect())) continue;
        if (area) *area = tile;
        return DS_OK;
    }
    return AREA_CURSOR_END;
}

// ===================================================================================
// Settings
// ===================================================================================

clsTileSettings clsTileSettings::Read() {
    clsTileSettings s;
    // PageIn makes room at the maximum and idle work trims down to the minimum, so the maximum is
    // held at least one above the minimum: a minimum of 10 with the default maximum of 8 gives 10
    // and 11.
    s.minPagedIn = std::max<std::int16_t>(ReadProfileInt(SWAPPING, "TileMinPagedIn", 1), 1);
    s.maxPagedIn = std::max<std::int16_t>(ReadProfileInt(SWAPPING, "TileMaxPagedIn", 8),
                                          static_cast<std::int16_t>(s.minPagedIn + 1));
    s.pageInQueryLimit = std::max<std::int32_t>(ReadProfileInt(SWAPPING, "TilePageInQueryLimit", 4), 1);
    // The profile gives seconds, at least 15; the lifetime is compared with tick counts, so the
    // default of 45 becomes 45000.
    s.nominalLifetime =
        static_cast<std::uint32_t>(std::max<std::int32_t>(ReadProfileInt(SWAPPING, "TileNominalLifetime", 45), 15)) *
        1000u;
    // Turning this off affects view queries alone: RunQuery then passes over tiles that are not
    // paged in. Other calls still page in.
    s.autoPageIn = ReadProfileInt(SWAPPING, "TileAutoPageIn", 1) != 0;
    return s;
}

// ===================================================================================
// clsDemandManager: life
// ===================================================================================

struct clsDemandManager::CatalogueTile {
    // The tile's number within its source. BuildTiles joins it with the source ID to make the area
    // ID, and of several tiles with one number keeps the first.
    std::uint16_t id;
    std::int32_t kind;
    std::string path;
    Rectangle bounds;
};

// The settings are read once, here. A later profile change does not reach a living manager, except
// that SetOption can read the query limit again.
clsDemandManager::clsDemandManager(std::uint32_t id) : clsContainerDataset(id), m_Settings(clsTileSettings::Read()) {}

clsDemandManager::~clsDemandManager() {
    // The order matters: paging a child out puts its area back in this manager's charge, and
    // DropTiles needs the record to give back the reserved area numbers, so the record goes last.
    DropAllChildren();
    DropTiles();
    m_pDatasource.reset();
}

// PageOut takes the child off the list, which is what ends the loop. Locks are not looked at here,
// unlike in FreeOneTile.
void clsDemandManager::DropAllChildren() {
    while (clsDataset* child = GetMRUTail()) PageOut(child);
}

void clsDemandManager::DropTiles() {
    for (auto& [areaID, entry] : m_TileByID) {
        // A number is given back only if BuildTiles got the reservation itself; one that was
        // already taken is left to its holder.
        if (m_pDatasource && entry.reserved) m_pDatasource->ReleaseAreaNumber(AreaNumberOfArea(areaID));
        // Gives up the reference the manager has held since BuildTiles made the area.
        entry.area->Release();
    }
    m_TileByID.clear();
    m_pTiles.reset();
    m_Bounds = Rectangle(0, 0, 0, 0);
}

std::uint16_t clsDemandManager::SourceID() const { return m_pDatasource ? m_pDatasource->GetSourceID() : NO_SOURCE_ID; }

std::int16_t clsDemandManager::Priority() const { return m_pDatasource ? m_pDatasource->GetPriority() : 0; }

const char* clsDemandManager::GetTypeName() const { return "DSDMgr"; }
std::uint32_t clsDemandManager::GetTypeID() const { return DSCLASS_DEMAND_MANAGER; }
bool clsDemandManager::IsKindOf(std::uint32_t typeID) const {
    return typeID == DSCLASS_DEMAND_MANAGER || clsContainerDataset::IsKindOf(typeID);
}

Rectangle clsDemandManager::GetBounds() { return m_Bounds; }

// While a tile is not paged in, its area maps to this manager; while it is, to its child dataset.
// The first case becomes null here, so the answer tells whether the tile is resident. Nothing is
// paged in, and the child's place among the recently used does not change.
clsDataset* clsDemandManager::GetChildOfArea(std::int32_t areaID) const {
    clsDataset* child = FindDatasetOfArea(areaID);
    return child == this ? nullptr : child;
}

// ===================================================================================
// Paging
// ===================================================================================

clsDatasource* clsDemandManager::MakeTileDatasource(clsArea* tile) const {
    // The caller owns the record that comes back. There is none without a record of the manager's
    // own, or for an area that is neither a vector nor a raster tile.
    if (!tile || !m_pDatasource) return nullptr;
    const std::int32_t kind = tile->GetTileKind();
    if (kind != AREA_TILE_VECTOR && kind != AREA_TILE_RASTER) return nullptr;
    // What the catalogue gave the tile: an import rewrites the area's own file name (to its
    // title), sheet name and bounds, and a tile paged in again must find its file.
    Rectangle sheet = tile->GetSheetBounds();
    if (m_pTiles) m_pTiles->GetItemBounds(sheet, tile);
    auto entry = m_TileByID.find(tile->GetAreaID());
    const std::string file =
        entry != m_TileByID.end() && entry->second.area == tile ? entry->second.path : tile->GetFileName();
    auto* source = new clsDatasource(m_pDatasource.get());
    source->SetSourceName(GetFileTitle(file));
    source->SetParentSourceID(SourceID());
    // The quotes keep a path with blanks in one piece. The four numbers after it are the tile's
    // corner and size, scaled from micro-units to connection units.
    const char* format = "\"%s\" %.3f %.3f %.3f %.3f";
    const double values[4] = {sheet.MinX() / MICRONS_PER_CONNECTION_UNIT, sheet.MinY() / MICRONS_PER_CONNECTION_UNIT,
                              sheet.Width() / MICRONS_PER_CONNECTION_UNIT, sheet.Height() / MICRONS_PER_CONNECTION_UNIT};
    // The first call only measures. The buffer gets one character more for the closing zero, which
    // the resize takes off again: a length of 40 means a buffer of 41 and a string of 40. A
    // negative length, which reports a failure, ends as an empty string.
    const int length = std::snprintf(nullptr, 0, format, file.c_str(), values[0], values[1], values[2], values[3]);
    std::string connection(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    std::snprintf(connection.data(), connection.size(), format, file.c_str(), values[0], values[1], values[2],
                  values[3]);
    connection.resize(static_cast<std::size_t>(std::max(length, 0)));
    source->SetConnectString(connection);
    const bool raster = kind == AREA_TILE_RASTER;
    source->SetMetrics(raster ? DSTYPE_DEMAND_RASTER : DSTYPE_DEMAND_VECTOR, m_pDatasource->GetAttributes(),
                       m_pDatasource->GetCapabilities());
    source->SetRenderMetrics(0, 0, 0, static_cast<std::int16_t>(Priority() + (raster ? 1 : 0)));
    // Last: a record with its ID takes no other change.
    source->SetSourceID(AreaNumberOfArea(tile->GetAreaID()));
    return source;
}

// Makes and connects the child dataset of a tile and puts the tile's area in its charge. The
// caller must know that the tile is not paged in yet, as ResolveDataset does. On failure the area
// still maps to this manager, so a later call tries again.
clsDataset* clsDemandManager::PageIn(clsArea* tile) {
    if (!tile) return nullptr;
    clsDataset* child = nullptr;
    if (tile->GetTileKind() == AREA_TILE_VECTOR) child = new clsDemandDataset();
    else if (tile->GetTileKind() == AREA_TILE_RASTER) child = new clsDemandRaster();
    if (!child) return nullptr;
    // Attached before the connection, because a connecting child may ask for its tile's area, and
    // OnNotify answers that with the existing one.
    child->AddHandler(this, GetNotifyCallback());
    std::unique_ptr<clsDatasource> source(MakeTileDatasource(tile));
    if (!source || child->Connect(source.get()) != DS_OK) {
        // A refused record stays ours.
        child->RemoveHandler(this);
        delete child;
        return nullptr;
    }
    // The connected child now has the record; keeping it in the pointer as well would destroy it a
    // second time.
    source.release();
    child->SetLifetime(m_Settings.nominalLifetime);
    child->SetLastUse(platform::sys::GetTickCount());
    // PageOut and FreeOneTile find the way back from the child to its area through this word.
    child->SetManagerWord(static_cast<std::uint32_t>(tile->GetAreaID()));
    SetAreaDataset(tile->GetAreaID(), child);
    // Room is made before the new child joins the list, so it cannot be the one freed. With a
    // maximum of 8 and 8 paged in, one goes and the new one makes 8 again. If the others are all
    // locked none goes, and the count rises to 9.
    if (GetMRUCount() >= m_Settings.maxPagedIn) FreeOneTile(true);
    TouchMRU(child);
    return child;
}

// The area goes back to the manager first, so that lookups no longer find the child while it is
// taken down. The handler stays until the child has disconnected; OnNotify keeps the child's own
// area and source notices from the listeners. The pointer is dead afterwards.
void clsDemandManager::PageOut(clsDataset* child) {
    if (!child) return;
    SetAreaDataset(static_cast<std::int32_t>(child->GetManagerWord()), this);
    RemoveFromMRU(child);
    child->Disconnect();
    child->RemoveHandler(this);
    delete child;
}

// Walks from the least recently used child to the newer ones and frees the first that is unlocked
// and, unless forced, expired. False means that nothing could be freed.
bool clsDemandManager::FreeOneTile(bool forced) {
    for (clsDataset* child = GetMRUTail(); child; child = NewerInMRU(child)) {
        if (child->IsLocked() || !(forced || IsExpired(child))) continue;
        if (CoreTraceFlags & TRACE_PAGING) {
            clsArea* tile = GetArea(static_cast<std::int32_t>(child->GetManagerWord()));
            CORE_REPORT(CORE_NOTE, "FREEING Tile (%s) %s", tile ? tile->GetSheetName().c_str() : "",
                        forced ? "forced" : "background");
        }
        PageOut(child);
        // The walk must stop here: the child is deleted, and asking for its newer neighbour would
        // read freed memory.
        return true;
    }
    return false;
}

// Pages the tile in when needed, and otherwise marks its child as just used, which puts off its
// expiry. Paging in may free another unlocked child, so a child pointer from an earlier call must
// not be kept across this one. Null means an unknown area or a failed page-in.
clsDataset* clsDemandManager::ResolveDataset(std::int32_t areaID) {
    clsDataset* child = FindDatasetOfArea(areaID);
    if (!child) return nullptr;
    if (child == this) return PageIn(GetArea(areaID));
    TouchMRU(child);
    child->SetLastUse(platform::sys::GetTickCount());
    return child;
}

// Frees at most one expired tile a call, to keep idle steps short. The answer says whether more
// than the minimum are still paged in, even when none had expired. With a minimum of 1 and three
// expired tiles, two calls bring the count to 2 (true) and then 1 (false).
bool clsDemandManager::DoIdleWork() {
    if (GetMRUCount() > m_Settings.minPagedIn) FreeOneTile(false);
    return GetMRUCount() > m_Settings.minPagedIn;
}

// ===================================================================================
// Features
// ===================================================================================

std::int32_t clsDemandManager::GetFeatureCount(std::int32_t areaID) {
    // Counts in the resident children alone and pages nothing in, so the sum changes as tiles come
    // and go. A child that answers -1 has no count to give and is left out.
    std::int32_t sum = 0;
    for (clsDataset* child = GetMRUHead(); child; child = OlderInMRU(child)) {
        const std::int32_t count = child->GetFeatureCount(areaID);
        if (count != -1) sum += count;
    }
    return sum;
}

clsDrawnObject* clsDemandManager::FindFeature(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    clsDataset* child = ResolveDataset(areaID);
    if (!child) return nullptr;
    Rectangle bounds;
    GetAreaBounds(&bounds, areaID, hint);
    return child->FindFeature(id, areaID, &bounds);
}

// Null can mean that the tile is not paged in as well as that the feature does not exist;
// FindFeature tells the two apart by paging the tile in.
clsDrawnObject* clsDemandManager::FindFeatureResident(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    clsDataset* child = GetChildOfArea(areaID);
    return child ? child->FindFeatureResident(id, areaID, hint) : nullptr;
}

std::int32_t clsDemandManager::ForEachFeature(DatasetFeatureFunc callback, void* context, const Rectangle& region,
                                              std::int16_t mode) {
    // Works in three steps: collect the tiles the region meets, walk those that are resident, then
    // page in and walk the deferred ones. The first result other than 0 ends the walk and is
    // returned. A manager without tiles has nothing to walk, which is a success.
    if (!m_pTiles) return DS_OK;
    if (mode == USE_DEFAULT) mode = DEFER_NOT_PAGED_IN;
    std::vector<std::int32_t> found;
    clsSpatialBagSearch search(m_pTiles.get(), &region, BAG_SEARCH_FLAGS);
    clsSpatialBagEntry entry;
    while (search.Next(&entry) == 0) {
        auto* tile = static_cast<clsArea*>(entry.item);
        Rectangle bounds;
        if (tile && MeetsTile(m_pTiles->GetItemBounds(bounds, tile), region)) found.push_back(tile->GetAreaID());
    }
    // Tiles are named by area ID: a callback may page tiles in and out, or disconnect.
    std::vector<std::int32_t> pending;
    for (std::int32_t areaID : found) {
        // A callback may have disconnected the manager in the meantime; the remaining area IDs
        // then have no tiles, and the walk ends quietly.
        if (!m_pTiles) return DS_OK;
        // Asked at the tile's turn and not while collecting, since the walk so far may have paged
        // it in or out.
        clsDataset* child = GetChildOfArea(areaID);
        if (!child) {
            if (mode & SKIP_NOT_PAGED_IN) continue;
            if (mode & DEFER_NOT_PAGED_IN) {
                pending.push_back(areaID);
                continue;
            }
        }
        child = ResolveDataset(areaID);
        // A tile that cannot be paged in fails the whole walk here, whereas RunQuery passes over
        // it.
        if (!child) return DS_FAILED;
        const std::int32_t result = child->ForEachFeature(callback, context, region, mode);
        if (result != 0) return result;
    }
    while (!pending.empty()) {
        if (!m_pTiles) return DS_OK;
        const std::int32_t areaID = pending.back();
        // Taken off before it is walked, so each deferred tile gets one turn. Taking from the back
        // reverses the order: deferred tiles 1, 2, 3 are walked as 3, 2, 1.
        pending.pop_back();
        clsDataset* child = ResolveDataset(areaID);
        if (!child) return DS_FAILED;
        const std::int32_t result = child->ForEachFeature(callback, context, region, mode);
        if (result != 0) return result;
    }
    return DS_OK;
}

// Collects the tiles the query's rectangle meets, sorts them, and hands the query to one child
// after another, paging in as the flags and settings allow. A tile that is not paged in is counted
// against the limit only once it has been paged in.
std::int32_t clsDemandManager::RunQuery(clsQuery* query, std::int16_t flags) {
    if (!query) return DS_FAILED;
    if (!m_pTiles) return DS_OK;
    if (flags == USE_DEFAULT) flags = DEFER_NOT_PAGED_IN;
    const Rectangle rect = query->GetRect();
    // The bag's size filter works only with its own flag on: 0x80 alone would leave it off.
    const bool scaled = (flags & QUERY_SCALE_FLAG) != 0;
    clsSpatialBagSearch search(m_pTiles.get(), &rect,
                               static_cast<std::int16_t>(BAG_SEARCH_FLAGS | (scaled ? SPATIAL_SEARCH_SIZE_FILTER : 0)));
    if (scaled) search.SetFilter(1e308, query->GetScale());

    struct Entry {
        std::int32_t areaID;
        std::int32_t order;
        bool pagedIn;
    };
    std::vector<Entry> entries;
    const std::int32_t priority = Priority();
    clsSpatialBagEntry found;
    while (search.Next(&found) == 0) {
        auto* tile = static_cast<clsArea*>(found.item);
        Rectangle bounds;
        if (!tile || !MeetsTile(m_pTiles->GetItemBounds(bounds, tile), rect)) continue;
        const bool raster = tile->GetTileKind() == AREA_TILE_RASTER;
        // Rasters sort one step below the vectors and so run first: with a priority of 5, rasters
        // get 4 and vectors 5.
        entries.push_back({tile->GetAreaID(), raster ? priority - 1 : priority, GetChildOfArea(tile->GetAreaID()) != nullptr});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.order != b.order) return a.order < b.order;
        // Within one order the resident tiles come first, so a limited query uses what is at hand
        // before page-ins can stop it.
        if (a.pagedIn != b.pagedIn) return a.pagedIn;
        // Compared unsigned, so an area ID with its top bit set sorts after the others and not
        // before them as a negative number. It also gives ties a fixed order.
        return static_cast<std::uint32_t>(a.areaID) < static_cast<std::uint32_t>(b.areaID);
    });

    const std::int32_t type = query->GetType();
    const bool limited = type == DRAWING_QUERY_TYPE && (flags & QUERY_LIMITED_FLAG);
    // With automatic page-in off, a view query is answered from the resident tiles alone.
    const bool noPageIn = !m_Settings.autoPageIn && type == VIEW_QUERY_TYPE;
    // The tiles this run paged in, which the limit bounds.
    std::int32_t pagedIn = 0;
    std::set<std::int32_t> asked;
    std::int32_t result = DS_OK;
    for (const Entry& e : entries) {
        if (query->IsCancelled()) {
            result = DS_STOP;
            break;
        }
        if (!m_pTiles) break;
        // Asked again, because page-ins earlier in this run may have pushed the tile out since the
        // list was made. The flag in the entry serves the sort alone.
        const bool resident = GetChildOfArea(e.areaID) != nullptr;
        if (!resident) {
            if (noPageIn) continue;
            // With a limit of 4, the fifth tile that would have to be paged in ends the run.
            // DS_STOP tells the caller that the answer is incomplete; entries after this one are
            // not asked.
            if (limited && pagedIn >= m_Settings.pageInQueryLimit) {
                result = DS_STOP;
                break;
            }
        }
        clsDataset* child = ResolveDataset(e.areaID);
        // A tile that fails to page in is left out without ending the query or using up the limit.
        if (!child) continue;
        if (!resident) ++pagedIn;
        // A tile listed twice is asked once, so its features are not reported twice.
        if (!asked.insert(e.areaID).second) continue;
        result = child->RunQuery(query, flags);
        if (result != 0) break;
    }
    return result;
}

std::int32_t clsDemandManager::AddFeature(clsDrawnObject* feature) {
    clsDataset* child = feature ? ResolveDataset(feature->GetAreaID()) : nullptr;
    return child ? child->AddFeature(feature) : DS_FAILED;
}

// If CommonDatasetOf settles on an area, the list goes to that tile's child in one call. Otherwise
// each feature goes to the child of its own area.
std::int32_t clsDemandManager::AddFeatures(clsFeatureList* features) {
    if (!features) return DS_FAILED;
    std::int32_t areaID = UNASSIGNED_AREA_ID;
    CommonDatasetOf(features, &areaID);
    if (areaID != UNASSIGNED_AREA_ID) {
        clsDataset* child = ResolveDataset(areaID);
        return child ? child->AddFeatures(features) : DS_FAILED;
    }
    std::int32_t result = DS_OK;
    for (std::int32_t i = 0; i < features->GetCount(); ++i) {
        clsDrawnObject* feature = nullptr;
        if (features->GetAt(i, &feature) != LIST_DONE || !feature) continue;
        const std::int32_t status = AddFeature(feature);
        // The first failure is what the caller gets, but the features after it are still added; a
        // failed result does not mean that nothing changed.
        if (status != DS_OK && result == DS_OK) result = status;
    }
    return result;
}

std::int32_t clsDemandManager::RemoveFeature(clsDrawnObject* feature) {
    clsDataset* child = feature ? ResolveDataset(feature->GetAreaID()) : nullptr;
    // A null feature gets the same answer as one whose tile cannot be resolved.
    return child ? child->RemoveFeature(feature) : DS_NO_DATASET;
}

std::int32_t clsDemandManager::RemoveFeatureByID(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    clsDataset* child = ResolveDataset(areaID);
    return child ? child->RemoveFeatureByID(id, areaID, hint) : DS_NO_DATASET;
}

std::int32_t clsDemandManager::RemoveFeatures(clsFeatureList* features) {
    if (!features) return DS_NO_DATASET;
    std::int32_t areaID = UNASSIGNED_AREA_ID;
    CommonDatasetOf(features, &areaID);
    if (areaID != UNASSIGNED_AREA_ID) {
        clsDataset* child = ResolveDataset(areaID);
        return child ? child->RemoveFeatures(features) : DS_NO_DATASET;
    }
    // A removal takes the object out of the list: walk a copy.
    std::vector<clsDrawnObject*> copy;
    // Walking the list itself by index would miss features: with number 0 removed, the old number
    // 1 moves to 0 while the index goes on to 1.
    for (std::int32_t i = 0; i < features->GetCount(); ++i) {
        clsDrawnObject* feature = nullptr;
        if (features->GetAt(i, &feature) == LIST_DONE && feature) copy.push_back(feature);
    }
    std::int32_t result = DS_OK;
    for (clsDrawnObject* feature : copy) {
        const std::int32_t status = RemoveFeature(feature);
        if (status != DS_OK && result == DS_OK) result = status;
    }
    return result;
}

// ===================================================================================
// Areas and data sources
// ===================================================================================

clsDatasetCursor* clsDemandManager::NewAreaCursor(const Rectangle* rect) { return new clsDemandAreaCursor(this, rect); }

// Counts the catalogue's tiles, paged in or not.
std::int32_t clsDemandManager::GetAreaCount() { return m_pTiles ? m_pTiles->GetCount() : 0; }

// Finds the area of a tile whether or not it is paged in. The pointer is borrowed, and an ID of
// another source gives null.
clsArea* clsDemandManager::GetArea(std::int32_t areaID) {
    if (!m_pTiles || SourceIDOfArea(areaID) != SourceID()) return nullptr;
    auto it = m_TileByID.find(areaID);
    return it == m_TileByID.end() ? nullptr : it->second.area;
}

// The manager has at most one record, so the walk is short: null gives the record, and the record
// gives null.
clsDatasource* clsDemandManager::GetNextDatasource(clsDatasource* source) {
    return source != m_pDatasource.get() ? m_pDatasource.get() : nullptr;
}

clsDatasource* clsDemandManager::GetDatasource(std::uint16_t sourceID) {
    return m_pDatasource && m_pDatasource->GetSourceID() == sourceID ? m_pDatasource.get() : nullptr;
}

std::int32_t clsDemandManager::AcceptsDatasource(const clsDatasource* source) {
    return source && source->GetType() == DSTYPE_DEMAND_MANAGER ? DS_OK : DS_WRONG_SOURCE;
}

std::int32_t clsDemandManager::CanConnect(clsDatasource* source) {
    if (m_pTiles) return DS_ALREADY_CONNECTED;
    return AcceptsDatasource(source);
}

// The tile bag is the mark of a connection: BuildTiles makes it and DropTiles destroys it. A
// record alone, as after Disconnect or LoadStateFrom, is not a connection.
std::int32_t clsDemandManager::GetConnectionStatus() { return m_pTiles ? DS_OK : DS_NOT_SUPPORTED; }

std::int32_t clsDemandManager::Flush() { return DS_OK; }

// ===================================================================================
// Connection
// ===================================================================================

bool clsDemandManager::ParseConnection(const std::string& text, Catalogue* out) {
    // Takes a path, quoted or plain, and an optional entity after it: "maps/town.dld" roads gives
    // the file maps/town.DLD and the entity roads. An empty entity is allowed. The output may be
    // null when only the form is to be checked.
    std::string path;
    std::size_t after = 0;
    std::size_t at = SkipBlanks(text, 0);
    // A quote anywhere means that the text must begin with a quoted path, so a plain path followed
    // by a quoted entity is refused.
    if (text.find('"') != std::string::npos) {
        if (at >= text.size() || text[at] != '"') return false;
        const std::size_t close = text.find('"', at + 1);
        if (close == std::string::npos) return false;
        path = text.substr(at + 1, close - at - 1);
        after = close + 1;
    } else {
        // A plain path ends at the first blank; one that contains blanks has to be quoted.
        path = FirstWordAt(text, at);
        after = at + path.size();
    }
    if (path.empty()) return false;
    // The extension belongs to the file name: a dotted folder is part of the base name.
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    std::string base = path;
    std::string extension;
    // In maps.v2/town the dot lies before the name, which starts at 8, so the whole path is the
    // base and there is no extension.
    if (dot != std::string::npos && dot >= nameStart) {
        base = path.substr(0, dot);
        extension = path.substr(dot + 1);
    }
    // A name that is nothing but an extension is refused: maps/.dld leaves the base maps/, whose
    // length of 5 is where the name starts.
    if (base.empty() || base.size() == nameStart) return false;
    if (out) {
        // The extension need only contain the letters, in either case. Whatever else it is, even
        // none, means a database table, and the file's extension is replaced to match: town.txt
        // becomes town.MDB.
        out->isDLD = StrStrNoCase(extension.c_str(), "DLD") != nullptr;
        out->file = base + (out->isDLD ? ".DLD" : ".MDB");
        out->entity = FirstWordAt(text, after);
    }
    return true;
}

void clsDemandManager::TakeRecord(clsDatasource* source) {
    // Reconnect passes the record that is already held; resetting the pointer to its own record
    // would destroy it. Any other record is owned from here on, and the old one is destroyed.
    if (source == m_pDatasource.get()) return;
    m_pDatasource.reset(source);
}

std::int32_t clsDemandManager::Connect(clsDatasource* source) {
    if (AcceptsDatasource(source) != DS_OK) return DS_WRONG_SOURCE;
    if (m_pTiles) return DS_ALREADY_CONNECTED;
    // The finer statuses end here as DS_FAILED. On failure the source still belongs to the caller,
    // because the record is taken in BuildTiles, after the last step that can fail.
    return ConnectCatalogue(source) == DS_OK ? DS_OK : DS_FAILED;
}

std::int32_t clsDemandManager::ConnectCatalogue(clsDatasource* source) {
    Catalogue catalogue;
    if (!ParseConnection(source->GetConnectString(), &catalogue)) {
        CORE_REPORT(CORE_WARNING,
                    "Error in Connect String (%s) of Data-Source (%s), should be of the form \"dldfile [entity]\"",
                    source->GetConnectString().c_str(), source->GetSourceName().c_str());
        return DS_WRONG_SOURCE;
    }
    const std::int32_t status = catalogue.isDLD ? ConnectDLD(catalogue.file, catalogue.entity, source)
                                                : ConnectTable(catalogue.file, catalogue.entity, source);
    if (status != DS_OK) return status;
    bool handled = false;
    OnNotify(DSN_EXCHANGE_AREA_MAPS, nullptr, this, &handled);
    // The map reaches the listeners' area maps only; those that keep the areas themselves (the
    // document, through the world) take each tile from its notice. After the map, so that a
    // listener's map already holds the tile and is not given it twice.
    for (const auto& [areaID, entry] : m_TileByID) {
        clsDatasetPair tile{this, entry.area};
        Notify(DSN_AREA_ADDED, &tile);
    }
    // Sent last, when the listeners have been told of the tiles. The pair lives on the stack, so a
    // listener must not keep its address.
    clsDatasetPair pair{this, m_pDatasource.get()};
    Notify(DSN_SOURCE_CONNECTED, &pair);
    return DS_OK;
}

std::int32_t clsDemandManager::ConnectDLD(const std::string& file, const std::string& entity, clsDatasource* source) {
    const char* name = source->GetSourceName().c_str();
    clsDLDCatalogueReader reader;
    if (!reader.Open(file, 0)) {
        CORE_REPORT(CORE_WARNING, "DLD File (%s) was not found for Data-Source '%s'", file.c_str(), name);
        return DS_WRONG_SOURCE;
    }
    // Without an entity name the first entity of the DLD kind is taken, searched from the start of
    // the catalogue.
    std::int32_t status =
        entity.empty() ? reader.FindEntityOfKind(DLD_ENTITY_DLD, false) : reader.FindEntity(entity, false);
    if (status == DLD_BAD_BOUNDS) {
        CORE_REPORT(CORE_WARNING,
                    "Failed to retreive bounds information for entity '%s' in DLD file '%s' for Data-Source '%s'",
                    entity.c_str(), file.c_str(), name);
        return DS_WRONG_SOURCE;
    }
    if (status != DLD_OK) {
        CORE_REPORT(CORE_WARNING, "Failed to find entity '%s' in DLD file '%s' for Data-Source '%s'", entity.c_str(),
                    file.c_str(), name);
        return DS_WRONG_SOURCE;
    }
    // A search by name does not look at the kind, so a named entity may still be of another one.
    if (reader.GetEntityKind() != DLD_ENTITY_DLD) {
        CORE_REPORT(CORE_WARNING, "DLD File for Data-Source '%s' contains non-DLD entity.", name);
        return DS_WRONG_SOURCE;
    }
    // Reads one tile as a trial, so that a catalogue with no tiles or a bad first tile is refused
    // before the manager changes.
    status = reader.NextTile();
    if (status == DLD_BAD_LINE)
        CORE_REPORT(CORE_WARNING, "DLD File for Data-Source '%s' contains malformed line.", name);
    else if (status == DLD_END)
        CORE_REPORT(CORE_WARNING, "No files found in DLD File for Data-Source '%s'", name);
    if (status != DLD_OK) return DS_WRONG_SOURCE;

    const Rectangle bounds = reader.GetEntityBounds();
    // The trial read used up the first tile; going back to the start of the body brings it again,
    // with the same ID.
    reader.RestartEntity();
    clsCoreDoc* doc = GetCurrentDoc();
    bool checkFiles = !(doc && doc->GetDontCheckDLDFiles());
    bool asked = false;
    std::vector<CatalogueTile> tiles;
    // A status other than DLD_OK ends the list, and the tiles read before it are kept.
    while (reader.NextTile() == DLD_OK) {
        const std::string path = reader.GetTileFilePath();
        if (checkFiles && !PathExists(path.c_str())) {
            CORE_REPORT(CORE_WARNING, "'%s' does not exist - ignoring", path.c_str());
            if (!asked) {
                asked = true;
                if (NotImplementedStub("Do you wish to suppress subsequent warnings while connecting to this DLD?") ==
                    ANSWER_YES)
                    checkFiles = false;
            }
            continue;
        }
        const std::int16_t kind = reader.GetTileKind();
        if (kind != DLD_TILE_VECTOR && kind != DLD_TILE_RASTER) {
            CORE_REPORT(CORE_WARNING, "'%s' has type '%d' - ignoring", path.c_str(), static_cast<int>(kind));
            continue;
        }
        tiles.push_back({reader.GetTileID(), kind == DLD_TILE_RASTER ? AREA_TILE_RASTER : AREA_TILE_VECTOR, path,
                         reader.GetTileBounds()});
    }
    BuildTiles(source, bounds, tiles);
    return DS_OK;
}

std::int32_t clsDemandManager::ConnectTable(const std::string& file, const std::string& table, clsDatasource* source) {
    namespace dao = platform::dao;
    std::vector<CatalogueTile> tiles;
    Rectangle bounds(0, 0, 0, 0);
    // Wider than the 16-bit tile ID on purpose: it can reach 65536 and be caught below, where a
    // 16-bit counter would wrap to 0 and repeat an ID.
    std::uint32_t nextID = 0;
    try {
        std::shared_ptr<dao::Database> db = dao::Engine::instance().open(file, dao::OpenFlags{.read_only = true});
        std::unique_ptr<dao::Recordset> records = db->open_recordset(table);
        // A table without the catalogue's fields is refused, even when empty.
        for (const char* field : {"X", "Y", "Width", "Height", "FileName", "FileType"}) records->fields().find(field);
        while (!records->eof()) {
            double v[4] = {0, 0, 0, 0};
            const bool placed = NumberOf((*records)["X"].value(), &v[0]) && NumberOf((*records)["Y"].value(), &v[1]) &&
                                NumberOf((*records)["Width"].value(), &v[2]) &&
                                NumberOf((*records)["Height"].value(), &v[3]);
            std::string path = TextOf((*records)["FileName"].value());
            const std::string type = TextOf((*records)["FileType"].value());
            // Moves on before the tests below, since a row they skip would otherwise be read again
            // without end. The row's fields have been copied out by then.
            records->move_next();
            const std::int32_t kind = StrStrNoCase(type.c_str(), "Raster")   ? AREA_TILE_RASTER
                                      : StrStrNoCase(type.c_str(), "Vector") ? AREA_TILE_VECTOR
                                                                             : AREA_TILE_ORDINARY;
            // A skipped row uses up no number, so the IDs count the accepted rows: if the second
            // of three rows is unusable, the tiles are 0 and 1.
            if (!placed || kind == AREA_TILE_ORDINARY || path.empty()) continue;
            if (nextID > LAST_TABLE_TILE_ID) {
                CORE_REPORT(CORE_WARNING, "Too many tiles in table '%s' for Data-Source '%s' - the rest is ignored",
                            table.c_str(), source->GetSourceName().c_str());
                break;
            }
            // Metres to micro-units in double arithmetic: 32 bits would overflow past 2 km.
            const Rectangle rect(v[0] * MICRONS_PER_TABLE_UNIT, v[1] * MICRONS_PER_TABLE_UNIT,
                                 v[2] * MICRONS_PER_TABLE_UNIT, v[3] * MICRONS_PER_TABLE_UNIT);
            bounds.Union(rect);
            SubstitutePath(path);
            path = platform::sys::findPath(platform::sys::fromText(path)).string();
            tiles.push_back({static_cast<std::uint16_t>(nextID++), kind, path, rect});
        }
        records->close();
        db->close();
    } catch (const dao::Error& e) {
        CORE_REPORT(CORE_ERROR, "Failed to open database: %s", e.description().c_str());
        // The manager is unchanged at this point: tiles collected before the error are dropped
        // with the vector.
        return DS_FAILED;
    }
    BuildTiles(source, bounds, tiles);
    return DS_OK;
}

void clsDemandManager::BuildTiles(clsDatasource* source, const Rectangle& bounds, const std::vector<CatalogueTile>& tiles) {
    // Both kinds of catalogue call this as their last step, since from here on the manager owns
    // the record and counts as connected. No tile is paged in; that waits for the first request
    // that needs one.
    TakeRecord(source);
    m_Bounds = bounds;
    m_pTiles = std::make_unique<clsTileBag>(bounds);
    const std::uint16_t sourceID = source->GetSourceID();
    for (const CatalogueTile& listed : tiles) {
        const std::int32_t areaID = MakeAreaID(sourceID, listed.id);
        // The first tile listed under a number keeps it, and later ones are dropped.
        if (m_TileByID.count(areaID)) continue;
        auto* tile = new clsArea(listed.path, areaID, false);
        tile->SetSheetName(GetFileTitle(listed.path));
        tile->SetTileKind(listed.kind);
        tile->SetSheetBounds(listed.bounds);
        tile->SetFeatureBounds(listed.bounds);
        // The answer is kept, so that DropTiles gives back only the numbers obtained here.
        const bool reserved = source->ReserveAreaNumber(listed.id);
        // Entered before the map and notice calls below, so that GetArea already finds the tile if
        // one of them asks. The path is kept apart from the area because an import rewrites the
        // area's file name.
        m_TileByID[areaID] = TileEntry{tile, reserved, listed.path};
        m_pTiles->AppendTile(tile, listed.bounds);
        // Maps the area to the manager itself, which marks the tile as not paged in.
        SetAreaDataset(areaID, this);
        clsDatasetPair pair{this, tile};
        bool handled = false;
        // Goes to this manager's own handling; the listeners hear of the tile later, from
        // ConnectCatalogue.
        OnNotify(DSN_AREA_ADDED, &pair, this, &handled);
    }
    // Done once, after the last tile, since it concerns the bag as a whole.
    m_pTiles->Resort();
}

std::int32_t clsDemandManager::ReleaseDatasource(clsDatasource* source) {
    if (!source || source != m_pDatasource.get()) return DS_NOT_MINE;
    // The record can leave only after Disconnect, as the tiles still need it to give back their
    // area numbers.
    if (m_pTiles) return DS_STILL_CONNECTED;
    (void)m_pDatasource.release();  // the caller takes the record back
    return DS_OK;
}

std::int32_t clsDemandManager::DisconnectSource(std::uint16_t sourceID) {
    if (m_pDatasource && m_pDatasource->GetSourceID() == sourceID) return Disconnect();
    return DS_WRONG_SOURCE;
}

// Pages the children out, announces the tiles as dropped while their areas still exist, destroys
// them, and then reports the source as disconnected. The record stays, so the pair is still valid
// for the last notice and Reconnect can use it again.
std::int32_t clsDemandManager::Disconnect() {
    if (!m_pDatasource) return DS_WRONG_SOURCE;
    if (!m_pTiles) return DS_NOT_SUPPORTED;
    DropAllChildren();
    bool handled = false;
    // Each tile leaves the listeners that took it from its notice before it is destroyed.
    for (const auto& [areaID, entry] : m_TileByID) {
        clsDatasetPair tile{this, entry.area};
        OnNotify(DSN_AREA_DROPPED, &tile, this, &handled);
    }
    clsDatasetPair pair{this, m_pDatasource.get()};
    OnNotify(DSN_SOURCE_AREAS_DROPPED, &pair, this, &handled);
    DropTiles();
    Notify(DSN_SOURCE_DISCONNECTED, &pair);
    return DS_OK;
}

std::int32_t clsDemandManager::ReconnectSource(std::uint16_t sourceID) {
    if (m_pDatasource && m_pDatasource->GetSourceID() == sourceID) return Reconnect();
    return DS_WRONG_SOURCE;
}

std::int32_t clsDemandManager::Reconnect() {
    if (!m_pDatasource) return DS_WRONG_SOURCE;
    // Reads the catalogue afresh from the record kept by Disconnect or loaded by LoadStateFrom.
    // While connected, it answers DS_ALREADY_CONNECTED.
    return Connect(m_pDatasource.get());
}

// ===================================================================================
// State, options and notices
// ===================================================================================

std::int32_t clsDemandManager::SaveStateTo(clsBlockFile* file) {
    if (clsContainerDataset::SaveStateTo(file) != DS_OK) return DS_FAILED;
    // The record follows the base state, and LoadStateFrom reads them in that order. The tiles are
    // not written: they come from the catalogue at the next connection.
    return WriteRecord(file, m_pDatasource.get());
}

std::int32_t clsDemandManager::LoadStateFrom(clsBlockFile* file) {
    // Loading replaces the record, which connected tiles depend on. Afterwards the manager has a
    // record but no tiles until Reconnect.
    if (m_pTiles) return DS_STILL_CONNECTED;
    if (clsContainerDataset::LoadStateFrom(file) != DS_OK) return DS_FAILED;
    std::unique_ptr<clsDatasource> source = ReadRecord(file);
    if (!source) return DS_FAILED;
    TakeRecord(source.release());
    return DS_OK;
}

void clsDemandManager::SetOption(const char* name, void* value) {
    if (!name || !platform::sys::equalsNoCase(name, "PageInQueryLimit")) return;
    // The value travels in the pointer.
    const auto limit = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(value));
    // A null pointer or -1 brings back the profile's limit. A limit of 0 therefore cannot be set,
    // since it is the null pointer.
    if (!value || limit == -1)
        m_Settings.pageInQueryLimit = std::max<std::int32_t>(ReadProfileInt(SWAPPING, "TilePageInQueryLimit", 4), 1);
    else
        m_Settings.pageInQueryLimit = limit;
}

void clsDemandManager::OnNotify(std::int32_t code, void* parameter, void* sender, bool* handled) {
    auto* pair = static_cast<clsDatasetPair*>(parameter);
    // Tells the manager's own notices from those of its children, which arrive here too because
    // PageIn attaches this manager as their handler.
    const bool mine = pair && pair->dataset == this;
    switch (code) {
        case DSN_BOUNDS_CHANGED:
            // The manager's bounds are the catalogue's and do not follow what a child has loaded.
            return;
        case DSN_SOURCE_CONNECTED:
        case DSN_SOURCE_DISCONNECTED:
        case DSN_AREA_ADDED:
            // A child's connection is mere paging. Its notices stop here, or listeners would see
            // sources and areas come and go with each tile.
            if (mine) clsContainerDataset::OnNotify(code, parameter, sender, handled);
            return;
        case DSN_AREA_DROPPED:
        case DSN_SOURCE_AREAS_DROPPED:
            if (mine) {
                clsContainerDataset::OnNotify(code, parameter, sender, handled);
                // The manager's own drops also go out to the listeners, so Disconnect reaches them
                // through this one call.
                Notify(code, parameter);
            }
            return;
        case DSN_CREATE_AREA: {
            // A child asks for the area of its tile: its source ID is the tile's number.
            auto* request = static_cast<clsAreaCreateRequest*>(parameter);
            if (!request) return;
            // With this manager as source 3 and a child made for tile 7, the child asks for an
            // area of source 7, and the answer is tile 7 of source 3. The child thus fills the
            // catalogue's area instead of making a second one.
            if (clsArea* tile = GetArea(MakeAreaID(SourceID(), SourceIDOfArea(request->areaID)))) {
                request->answer = tile;
                request->created = false;
            }
            return;
        }
        case DSN_EXCHANGE_AREA_MAPS:
            clsContainerDataset::OnNotify(code, parameter, sender, handled);
            return;
        default: {
            const bool taken = Notify(code, parameter);
            // Only ever set, so an earlier handler's answer is not lost when no listener takes the
            // notice.
            if (handled && taken) *handled = true;
            return;
        }
    }
}
