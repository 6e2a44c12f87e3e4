// The paged quadtree: placement, paging, the recently-used list and the walks.
#include "core/storage/QUADTREE.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <limits>

#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/FLIST.h"
#include "core/storage/DATASET.h"
#include "core/storage/MARKSTG.h"
#include "core/storage/QUERY.h"
#include "core/storage/STGMGR.h"
#include "core/storage/TVXFILE.h"
#include "core/view/FMAP.h"
#include "core/view/GLOBALS.h"
#include "core/view/SURFACE.h"
#include "orbel/BASEKITS.h"
#include "platform/sys/file.h"
#include "platform/ui/prompter.h"

using platform::sys::File;
using platform::sys::FileException;

namespace {
// Kept beside each tree's own count; a tree that goes takes its quadrants off.
std::atomic<std::int32_t> g_nPagedInQuadrants{0};
}  // namespace

namespace {

// Next ID to hand out. A new quadrant takes it and adds one; a quadrant read with a stored ID
// lifts it past that ID, so reading #57 while it stands at 12 makes the next new one #58.
std::int32_t g_nNextQuadrantID = 0;
bool g_bOutlineDebug = false;

constexpr const char* FATAL_TEXT =
    "\nCannot continue without potentially serious data loss.\nPlease reboot your computer NOW and then revert to "
    "the\nlast saved state.\n\nIf this error persists, please make a backup of the\ncurrent state, and contact "
    "technical support, and then\nrevert to a previous backup.";

void QtReport(std::int32_t line, CoreErrorLevel level, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The text is cut at 511 characters. It is handed on as an argument to "%s", not as the format
// itself, so a percent sign in the finished message is not interpreted a second time.
void QtReport(std::int32_t line, CoreErrorLevel level, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    CoreError("QUADTREE", line, level, "%s", text);
}

// Shows a box through the prompter with the reporter's box flag up meanwhile.
int ShowBox(const std::string& text, unsigned style) {
    // The old value is put back rather than zero, so when one box opens while another is up the
    // flag stays raised until the outer one returns.
    const std::uint8_t previous = CoreErrorShowing;
    CoreErrorShowing = 1;
    const int answer = platform::ui::messageBox(text, CORE_ERROR_CAPTION, style);
    CoreErrorShowing = previous;
    return answer;
}

// The format has to take a long and then a string, in that order. It arrives as a variable, so a
// mismatch may go unnoticed at build time.
std::string QuadrantText(const char* format, std::int32_t id, const char* message) {
    char text[1024];
    std::snprintf(text, sizeof text, format, static_cast<long>(id), message);
    return text;
}

// FindQuadrantFor asks this before it places anything: no cell encloses an infinite box, and the
// root would be doubled over and over for it until its width overflowed.
bool Finite(const Rectangle& r) {
    return std::isfinite(r.MinX()) && std::isfinite(r.MinY()) && std::isfinite(r.Width()) &&
           std::isfinite(r.Height());
}

// Inclusive: a feature on an edge counts for both sides.
bool Meets(const Rectangle& a, const Rectangle& b) { return a.Touches(b); }

// A symbol's bounds follow its shape (a proxy's variables, the dictionary's edits), a user
// object's its component: either may change without the feature telling its quadrant.
bool HasLooseBounds(clsDrawnObject* feature) {
    return feature->IsKindOf(CLASSID_SYMBOL) || feature->IsKindOf(CLASSID_USER_OBJECT);
}

// The narrowest cell the feature may be placed in: the cell unit times two to the power of its
// char size, so a size of 3 gives eight units and a size of -1 half a unit.
double MinimumCell(clsDrawnObject* feature) {
    return std::ldexp(QT_CELL_UNIT, feature->GetCharSize());
}

// Yields the cell unit scaled by a power of two that covers the extent, but not less than the
// minimum. An extent of 3 units doubles 1 to 2 to 4. One of 0.3 units halves to 0.25 and doubles
// back to 0.5, if the halving limit lets it get that far. An extent too large to cover ends as
// infinity, which FindQuadrantFor refuses.
double SizeExtent(double extent, double minimum) {
    double s = QT_CELL_UNIT;
    while (s > extent && s > QT_SMALLEST_HALVING) s /= 2;
    while (s < extent && std::isfinite(s)) s *= 2;
    return std::max(s, minimum);
}

// The manager's members the feature index uses.
class ManagerIndexStreams : public clsIndexStreams {
public:
    // Holds a plain pointer and does not own the manager, which is why
    // clsQuadtree::GetIndexStreams makes a new object as soon as a different manager answers.
    explicit ManagerIndexStreams(clsStorageManager* manager) : m_pManager(manager) {}
    std::unique_ptr<File> OpenStreamForRead(const std::string& path, std::unique_ptr<clsStreamRef>* ref) override {
        return m_pManager->OpenStreamForRead(path, ref);
    }
    std::unique_ptr<File> OpenWorkStream(const std::string& path, std::unique_ptr<clsStreamRef>* ref) override {
        return m_pManager->OpenWorkStream(path, ref);
    }
    std::unique_ptr<File> CreateStream(const std::string& path, std::unique_ptr<clsStreamRef>* ref) override {
        return m_pManager->CreateStream(path, ref);
    }
    bool DestroyRef(const clsStreamRef& ref) override { return m_pManager->DestroyRef(ref); }
    bool RenameRef(const clsStreamRef& ref, const std::string& newName) override {
        return m_pManager->RenameRef(ref, newName);
    }
    bool DestroyStream(const std::string& path) override { return m_pManager->DestroyStream(path); }
    std::string GetName() const override { return m_pManager->GetName(); }
    clsStorageManager* Manager() const { return m_pManager; }

private:
    clsStorageManager* m_pManager;
};

// The search rectangle of an area: its feature bounds widened by 1,000 units; none without area.
bool AreaSearchRect(std::int32_t areaID, Rectangle* out) {
    // On false the callers search without a rectangle rather than give up. Only an empty box lying
    // exactly at 0,0 counts as unmeasured; an empty box elsewhere is widened and used.
    clsArea* area = GetAreaInCurrentDoc(areaID);
    if (!area) return false;
    Rectangle bounds = area->GetFeatureBounds();
    // An area that has not measured its features yet gives no rectangle to search within.
    if (bounds.IsEmpty() && bounds.MinX() == 0 && bounds.MinY() == 0) return false;
    bounds.Inflate(1000.0, 1000.0);
    *out = bounds;
    return true;
}

// The paging trace of the Debug settings: "<what> quadrant #<ID>" to the quadrant's listeners.
void TracePaging(clsQuadrant& quadrant, const char* what) {
    // The text goes out as a notice on the quadrant itself. The tree has no case of its own for it
    // and passes it on to its own listeners.
    if (!(CoreTraceFlags & TRACE_PAGING)) return;
    char text[128];
    std::snprintf(text, sizeof text, "QueryType=CoreError;;;Level=0;Message=%s quadrant #%ld", what,
                  static_cast<long>(quadrant.GetID()));
    quadrant.Notify(QTN_DEBUG_TEXT, text);
}

// What a feature's notice means to the quadrant holding it.
enum class NoticeEffect { none, lock, unlock, dirty };

// A code not listed falls to dirty, so a notice this table does not know costs at worst an extra
// write and a bounds check, not a lost change.
NoticeEffect EffectOf(std::int32_t code) {
    switch (code) {
    case 0x20001: case 0x20002: case 0x20003: case 0x20004: case 0x20006: case 0x20007: case 0x20065:
    case 0x30003: case 0x50003: case 0x60001: case 0x60009: case 0x6000A: case 0x6000E: case 0x60011:
    case 0x60018: case 0x510001: case 0x510002: case 0x730007: case 0x840001:
        return NoticeEffect::none;
    case NOTIFY_REFERENCED: return NoticeEffect::lock;
    case NOTIFY_UNREFERENCED: return NoticeEffect::unlock;
    default: return NoticeEffect::dirty;
    }
}

// The pointer starts as null, so a position for which GetAt stores nothing comes back as null, and
// loops over a quadrant's list skip it as a gap.
clsDrawnObject* ObjectAt(clsFeatureList* list, std::int32_t index) {
    clsDrawnObject* object = nullptr;
    list->GetAt(index, &object);
    return object;
}

}  // namespace

// Groups the streams by hundreds without padding: 1234 becomes "12\34", 1205 becomes "12\5" and 7
// becomes "0\7". Quadrants already stored are found by this name, so the scheme cannot change
// without losing them.
std::string QuadrantStreamName(std::int32_t id) {
    return std::to_string(id / 100) + "\\" + std::to_string(id % 100);
}
std::int32_t GetNextQuadrantID() { return g_nNextQuadrantID; }
void SetNextQuadrantID(std::int32_t id) { g_nNextQuadrantID = id; }
// Returns the former setting so that a caller can put it back afterwards.
bool SetQuadrantOutlineDebug(bool on) {
    const bool previous = g_bOutlineDebug;
    g_bOutlineDebug = on;
    return previous;
}
bool GetQuadrantOutlineDebug() { return g_bOutlineDebug; }

// ===================================================================================
// clsQuadrant
// ===================================================================================

clsQuadrant::clsQuadrant(std::int32_t id, std::int32_t storedCount, clsQuadtree* owner) : m_pOwner(owner) {
    // An ID of -1 makes a new quadrant that is paged in from the start with an empty list. Any
    // other ID describes a stored one: it starts paged out, knowing only its ID and how many
    // features its stream should hold, and PageIn does the rest on first use.
    if (id == -1) {
        m_nID = g_nNextQuadrantID++;
        m_pFeatures.reset(new clsFeatureList());
        // A new quadrant has no stream yet. Being dirty makes its first PageOut write one, even
        // when it is still empty, so that a later PageIn has something to read.
        m_bDirty = true;
        m_bBoxesValid = true;
        m_bExtentKnown = true;
    } else {
        m_nID = id;
        if (g_nNextQuadrantID <= id) g_nNextQuadrantID = id + 1;
        m_nStoredCount = storedCount;
        m_bFromState = true;
    }
    if (owner && owner->GetPropertyMap()) m_PropertySummary.Assign(*owner->GetPropertyMap());
    // emplace leaves an entry that already exists alone. When a state is read again while the old
    // tree still holds the same IDs, the old quadrants keep their entries until SetRoot overwrites
    // them.
    if (owner) owner->m_Quadrants.emplace(m_nID, this);
}

clsQuadrant::~clsQuadrant() {
    // Told while the features and the links are still in place, so that the tree can lower its
    // paged-in count and take the quadrant off the recently-used list. A quadrant that is out was
    // taken off when it was paged out and must not be counted twice.
    if (m_pFeatures) Notify(QTN_PAGED_OUT, nullptr);
    if (m_pOwner) {
        auto it = m_pOwner->m_Quadrants.find(m_nID);
        // The entry may belong to another quadrant with the same ID, so it is erased only when it
        // points here.
        if (it != m_pOwner->m_Quadrants.end() && it->second == this) m_pOwner->m_Quadrants.erase(it);
    }
    // The children are owned; deleting one runs this same destructor down its whole branch.
    for (clsQuadrant*& child : m_pChildren) {
        delete child;
        child = nullptr;
    }
    FreeLent();
    FreeFeatures();
}

void clsQuadrant::SetOwner(clsQuadtree* owner) {
    if (owner == m_pOwner) return;
    if (m_pOwner) {
        auto it = m_pOwner->m_Quadrants.find(m_nID);
        if (it != m_pOwner->m_Quadrants.end() && it->second == this) m_pOwner->m_Quadrants.erase(it);
    }
    m_pOwner = owner;
    if (owner) owner->m_Quadrants.emplace(m_nID, this);
    // The tree's property map is copied only into an empty summary, so a change of owner does not
    // wipe the changed marks already gathered.
    if (owner && owner->GetPropertyMap() && m_PropertySummary.GetCount() == 0)
        m_PropertySummary.Assign(*owner->GetPropertyMap());
}

void clsQuadrant::HandlerThunk(std::int32_t code, void* param, void* sender, void* context, bool* stop) {
    // The context is the quadrant that registered itself in Listen. The same pointer is the key by
    // which StopListening finds the handler again.
    static_cast<clsQuadrant*>(context)->OnNotify(code, param, sender, stop);
}

void clsQuadrant::Listen(clsDrawnObject* feature) { feature->AddHandler(this, &clsQuadrant::HandlerThunk); }
void clsQuadrant::StopListening(clsDrawnObject* feature) { feature->RemoveHandler(this); }

void clsQuadrant::SeriousError(const char* message) {
    ShowBox(QuadrantText("A SERIOUS ERROR HAS OCCURRED IN QUADRANT #%ld:\n%s", m_nID, message),
            platform::ui::MB_OK | platform::ui::MB_SYSTEMMODAL);
}

bool clsQuadrant::GetStorage(clsStorageManager** out) {
    // The quadrant knows no storage. It sends an empty request as a notice, the tree passes it to
    // its own listeners, and one of them fills in the manager. If nobody does, the pointer stays
    // null and the answer is false.
    clsStorageRequest request;
    request.asker = this;
    Notify(QTN_STORAGE_REQUEST, &request);
    if (out) *out = request.manager;
    return request.manager != nullptr;
}

clsIndexStreams* clsQuadrant::GetIndexStreams() { return m_pOwner ? m_pOwner->GetIndexStreams() : nullptr; }

// Answers without paging in: a quadrant that is out reports the count recorded at its last write
// or read from the state. PruneEmpty relies on this to judge stored quadrants without loading
// them.
std::int32_t clsQuadrant::GetFeatureCount() const {
    return m_pFeatures ? m_pFeatures->GetCount() : m_nStoredCount;
}

// A quadrant already at the head needs no move, so repeated use of the same one sends no notice.
void clsQuadrant::Touch() {
    if (m_pOwner && m_pOwner->GetMruHead() == this) return;
    Notify(QTN_TOUCHED, nullptr);
}

// Collects which properties were changed in the features into the quadrant's summary. It is used
// on the paths of PageOut that write nothing; WriteStream clears the marks instead.
void clsQuadrant::MergeChangedMarks() {
    if (!m_pFeatures) return;
    for (std::int32_t i = 0; i < m_pFeatures->GetCount(); ++i)
        if (clsDrawnObject* feature = ObjectAt(m_pFeatures.get(), i))
            m_PropertySummary.MarkChangedFrom(*feature->GetPropertyRef());
}

// Lays an 8 by 8 grid over the extent and returns one bit for each cell the box covers, bit 8 *
// row + column. An extent without width or height gets a scale of 0, which puts everything in
// column or row 0.
std::uint64_t clsQuadrant::OccupiedCells(double minX, double minY, double maxX, double maxY) const {
    // One mapping for features and windows alike, monotonic in each coordinate, so a point
    // both meet lies in a cell both mark.
    const double sx = m_ExtentMaxX > m_ExtentMinX ? 8.0 / (m_ExtentMaxX - m_ExtentMinX) : 0.0;
    const double sy = m_ExtentMaxY > m_ExtentMinY ? 8.0 / (m_ExtentMaxY - m_ExtentMinY) : 0.0;
    // Clamped before the cast, because converting a double outside the range of int is undefined.
    // The far edge, which works out as 8, goes into cell 7, and a NaN goes into cell 0.
    auto cell = [](double offset, double scale) {
        const double c = std::floor(offset * scale);
        return c <= 0 || !(c == c) ? 0 : c >= 7 ? 7 : static_cast<int>(c);
    };
    const int c0 = cell(minX - m_ExtentMinX, sx), c1 = cell(maxX - m_ExtentMinX, sx);
    const int r0 = cell(minY - m_ExtentMinY, sy), r1 = cell(maxY - m_ExtentMinY, sy);
    // The columns c0 to c1 as bits of one row. For an extent of 0 to 80 and a box from 15 to 34,
    // c0 is 1 and c1 is 3: 0xFF >> 4 is 0x0F, 0xFF << 1 clears bit 0, and 0x0E remains. The loop
    // below repeats that byte for each row covered.
    const std::uint64_t columns = (0xFFull >> (7 - c1)) & (0xFFull << c0) & 0xFFull;
    std::uint64_t cells = 0;
    for (int r = r0; r <= r1; ++r) cells |= columns << (8 * r);
    return cells;
}

// Rebuilds the boxes, the loose list, the extent and the occupied cells from the features as they
// are now. The packed tree over the boxes is only marked stale; BoxesMeeting makes it when it is
// next needed.
void clsQuadrant::RefreshBounds() {
    m_Boxes.clear();
    m_Loose.clear();
    m_bBoxTreeValid = false;
    // Counts the rebuilds. VisitMeeting compares it to find out that the boxes it is walking were
    // replaced under it.
    ++m_nBoxesMade;
    if (m_pFeatures) m_Boxes.reserve(static_cast<std::size_t>(m_pFeatures->GetCount()));
    m_bExtentEmpty = true;
    for (std::int32_t i = 0, n = m_pFeatures ? m_pFeatures->GetCount() : 0; i < n; ++i) {
        clsDrawnObject* feature = ObjectAt(m_pFeatures.get(), i);
        if (!feature) {
            // A gap in the list still gets an entry, so that a position in m_Boxes is also the
            // position in the feature list. VisitMeeting depends on that when it carries on by
            // position.
            m_Boxes.push_back({0, 0, 0, 0, nullptr});
            continue;
        }
        Rectangle bounds;
        feature->GetBounds(&bounds);
        const FeatureBox box{bounds.MinX(), bounds.MinY(), bounds.MaxX(), bounds.MaxY(), feature};
        if (HasLooseBounds(feature)) m_Loose.push_back(static_cast<std::uint32_t>(m_Boxes.size()));
        m_Boxes.push_back(box);
        if (m_bExtentEmpty) {
            m_ExtentMinX = box.minX;
            m_ExtentMinY = box.minY;
            m_ExtentMaxX = box.maxX;
            m_ExtentMaxY = box.maxY;
            m_bExtentEmpty = false;
        } else {
            m_ExtentMinX = std::min(m_ExtentMinX, box.minX);
            m_ExtentMinY = std::min(m_ExtentMinY, box.minY);
            m_ExtentMaxX = std::max(m_ExtentMaxX, box.maxX);
            m_ExtentMaxY = std::max(m_ExtentMaxY, box.maxY);
        }
    }
    // This needs a second pass, since the grid is laid over the finished extent and an earlier
    // feature's cells would shift as the extent grew.
    m_nOccupied = 0;
    if (!m_bExtentEmpty)
        for (const FeatureBox& box : m_Boxes)
            if (box.feature) m_nOccupied |= OccupiedCells(box.minX, box.minY, box.maxX, box.maxY);
    m_bBoxesValid = m_pFeatures != nullptr;
    m_bExtentKnown = true;
}

// False means that, by the recorded boxes, no feature meets the rectangle; true only means that
// one might. ForEachFeature uses it to pass over quadrants without reading them.
bool clsQuadrant::MayHoldIn(const Rectangle& rect) {
    if (m_pFeatures && !m_bBoxesValid) RefreshBounds();
    // Nothing is known yet of a stored quadrant that was never read, so it has to be looked at.
    if (!m_bExtentKnown) return true;
    if (m_bExtentEmpty) return false;
    if (!(m_ExtentMaxX >= rect.MinX() && rect.MaxX() >= m_ExtentMinX && m_ExtentMaxY >= rect.MinY() &&
          rect.MaxY() >= m_ExtentMinY))
        return false;
    // Catches windows in the gaps between features. With an extent of 0 to 80 each way and
    // features only in two opposite corners, bits 0 and 63 are set; a window from 35 to 45 covers
    // rows and columns 3 to 4, and the two masks share no bit.
    return (OccupiedCells(rect.MinX(), rect.MinY(), rect.MaxX(), rect.MaxY()) & m_nOccupied) != 0;
}

void clsQuadrant::FreeFeatures() {
    if (!m_pFeatures) return;
    // The extent outlives the features, so that walks pass over the quadrant while it is out.
    if (!m_bBoxesValid) RefreshBounds();
    // The containers are replaced or shrunk and not just cleared, because clearing keeps their
    // capacity and the point of paging out is to give memory back.
    m_Boxes.clear();
    m_Boxes.shrink_to_fit();
    m_bBoxesValid = false;
    std::vector<LeafBox>().swap(m_LeafBoxes);
    std::vector<BoxNode>().swap(m_BoxNodes);
    std::vector<std::uint32_t>().swap(m_Loose);
    std::vector<Candidate>().swap(m_Found);
    m_bBoxTreeValid = false;
    // The handlers come off before the list lets go, so that notices sent by a feature on its way
    // out do not reach a quadrant half taken apart.
    for (std::int32_t i = 0; i < m_pFeatures->GetCount(); ++i)
        if (clsDrawnObject* feature = ObjectAt(m_pFeatures.get(), i)) StopListening(feature);
    m_pFeatures->SetOwnsObjects(true);
    m_pFeatures->DetachAll();
    m_pFeatures.reset();
    // The count speaks of features in memory only. PageIn expects zero and counts afresh.
    m_nNumLocked = 0;
}

// Reads the whole stream into a new list. The caller's list is set only on success; on failure it
// is untouched and the failure text names the step that went wrong, for PageIn to show.
bool clsQuadrant::ReadStream(clsStorageManager* manager, std::unique_ptr<clsFeatureList>& list,
                             const char** failure) {
    std::unique_ptr<File> stream = manager->OpenStreamForRead(GetStreamName());
    if (!stream) {
        *failure = "Pagein failed - missing quadrant stream";
        return false;
    }
    clsFeatureList* read = nullptr;
    bool ok = false;
    try {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(stream.get());
        if (!file) {
            *failure = "Pagein failed - unreadable quadrant";
            stream->Close();
            return false;
        }
        ok = file->ReadFeaturesIntoNewList(&read);
    } catch (const FileException&) {
        ok = false;
    }
    try {
        // An error on closing is ignored here: whether the features were read is already settled
        // in ok.
        stream->Close();
    } catch (const FileException&) {
    }
    if (!ok) {
        // A read that broke off may have left a partly filled list, whose features are let go with
        // it.
        if (read) {
            read->SetOwnsObjects(true);
            read->DetachAll();
            delete read;
        }
        *failure = "Pagein failed - unreadable features";
        return false;
    }
    list.reset(read);
    return true;
}

// On true the features are in memory and the quadrant has been reported as used. On false there
// may be no list, so callers must not touch m_pFeatures.
bool clsQuadrant::PageIn() {
    if (m_pFeatures) {
        Touch();
        return true;
    }
    // Once a read was given up the tree is halted, and no further quadrant is brought in.
    if (m_pOwner && m_pOwner->IsHalted()) return false;
    if (m_nNumLocked != 0) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        QtReport(376, CORE_WARNING, "I thought some were locked and they were paged out");
        m_nNumLocked = 0;
    }
    TracePaging(*this, "Paging IN");
    clsStorageManager* manager = nullptr;
    if (!GetStorage(&manager)) {
        SeriousError("Attempted pagein without storages");
        return false;
    }
    std::unique_ptr<clsFeatureList> list;
    // Asks again for as long as the user chooses to retry. Giving up halts the whole tree, after
    // which paging in, adding features and saving the state are refused, so that a state with this
    // quadrant unread does not replace the saved one.
    for (;;) {
        const char* failure = nullptr;
        if (ReadStream(manager, list, &failure)) break;
        const int answer = ShowBox(
            QuadrantText("A SERIOUS ERROR HAS OCCURRED IN QUADRANT #%ld:\n%s\nDo you want to retry?", m_nID, failure),
            platform::ui::MB_RETRYCANCEL | platform::ui::MB_SYSTEMMODAL);
        if (answer == platform::ui::IDRETRY) continue;
        SeriousError(FATAL_TEXT);
        if (m_pOwner) m_pOwner->Halt();
        return false;
    }
    // Done before the list becomes the quadrant's own, so that callers still holding a lent
    // feature hold the very object that ends up in the list.
    if (m_pLent) TakeBackLent(*list);
    m_pFeatures = std::move(list);
    m_bDirty = false;
    m_LastPageIn.SetNow();
    // The tree may trim while it hears of this page-in; it never picks the quadrant being paged in.
    clsQuadrant* previous = nullptr;
    if (m_pOwner) {
        // The former value is kept because listeners of the notice below may page in another
        // quadrant before this one is finished.
        previous = m_pOwner->m_pPagingIn;
        m_pOwner->m_pPagingIn = this;
    }
    // Sent with m_pFeatures already set. The tree counts the quadrant, moves it to the head of its
    // list and may page out others to make room.
    Notify(QTN_PAGED_IN, nullptr);
    if (m_pOwner) m_pOwner->m_pPagingIn = previous;

    const std::int32_t count = m_pFeatures->GetCount();
    if (count < m_nStoredCount) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        QtReport(411, CORE_FATAL, "Paged in LESS features than expected (%ld < %ld)", static_cast<long>(count),
                 static_cast<long>(m_nStoredCount));
        // The features found are kept as they are. Being dirty makes the next PageOut write them,
        // and WriteStream then records the true count, so the same difference is not reported
        // again.
        m_bDirty = true;
    } else if (count > m_nStoredCount) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        QtReport(415, CORE_FATAL, "Paged in MORE features than expected (%ld > %ld)", static_cast<long>(count),
                 static_cast<long>(m_nStoredCount));
        m_bDirty = true;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        clsDrawnObject* feature = ObjectAt(m_pFeatures.get(), i);
        if (!feature) continue;
        Listen(feature);
        // The list itself accounts for one reference, so two or more mean that somebody outside
        // holds the feature and the quadrant has to stay in memory.
        if (feature->GetRefCount() >= 2) ++m_nNumLocked;
        m_PropertySummary.MarkChangedFrom(*feature->GetPropertyRef());
        if (m_bFromState) feature->SetMarkupFilter(NormalizeMarkupFilter(feature->GetMarkupFilter()));
    }
    m_bFromState = false;
    // Comes after the lent features are back in the list, so the boxes point at the objects that
    // stay.
    RefreshBounds();
    return true;
}

// Writes the features in memory to the quadrant's stream. A failure is shown to the user and
// leaves the quadrant dirty, with its changed marks in place.
bool clsQuadrant::WriteStream(clsStorageManager* manager) {
    std::unique_ptr<File> stream = manager->CreateStream(GetStreamName());
    if (!stream) {
        SeriousError("Pageout failed - unable to create stream.");
        return false;
    }
    bool ok = false;
    try {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(stream.get());
        if (file && m_pOwner && m_pOwner->GetDocument())
            file->SetCompressionLevel(m_pOwner->GetDocument()->GetCompression());
        ok = file && file->WriteFeatures(m_pFeatures.get());
        // The order counts: the data is flushed, then the wrapper that writes to the stream is
        // destroyed, and only then is the stream closed.
        if (ok) file->Flush();
        file.reset();
        stream->Close();
    } catch (const FileException&) {
        ok = false;
    }
    if (!ok) {
        SeriousError("Pageout failed - failed to write features.");
        return false;
    }
    // From here on the stream is complete and memory agrees with it, so the stored count, the
    // changed marks and the dirty flag are brought into line. None of this may happen before the
    // write has succeeded.
    m_nStoredCount = m_pFeatures->GetCount();
    for (std::int32_t i = 0; i < m_PropertySummary.GetCount(); ++i)
        if (clsPropertyEntry* entry = m_PropertySummary.EntryAt(i)) entry->property.SetChanged(false);
    for (std::int32_t i = 0; i < m_pFeatures->GetCount(); ++i) {
        clsDrawnObject* feature = ObjectAt(m_pFeatures.get(), i);
        if (!feature) continue;
        clsPropertyList* properties = feature->GetPropertyRef();
        for (std::int32_t k = 0; k < properties->GetCount(); ++k)
            if (clsPropertyEntry* entry = properties->EntryAt(k)) entry->property.SetChanged(false);
    }
    m_bDirty = false;
    return true;
}

// QT_PAGEOUT_SAVE writes if needed and keeps the features, even when some are held outside.
// QT_PAGEOUT_FLUSH writes a dirty quadrant and keeps it. QT_PAGEOUT_FREE writes if needed and
// drops the features. The last two refuse when a feature is held outside, since its holder may
// still change it.
bool clsQuadrant::PageOut(std::int16_t mode) {
    if (!m_pFeatures) return mode == QT_PAGEOUT_SAVE;
    if (m_pOwner && m_pOwner->IsHalted()) return false;
    if (!m_bDirty && mode != QT_PAGEOUT_FREE) {
        // A flush with nothing to write answers false, because Trim takes true to mean that
        // something was gained.
        if (mode == QT_PAGEOUT_FLUSH) return false;
        MergeChangedMarks();
        return true;
    }
    if (m_nNumLocked != 0 && mode != QT_PAGEOUT_SAVE) return false;
    bool locked = false;
    // The count kept from notices is checked against the features' own reference counts. The
    // references decide, and the count is nudged towards them after a report.
    for (std::int32_t i = 0; i < m_pFeatures->GetCount() && !locked; ++i) {
        clsDrawnObject* feature = ObjectAt(m_pFeatures.get(), i);
        locked = feature && feature->GetRefCount() > 1;
    }
    if (locked && m_nNumLocked == 0) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        QtReport(483, CORE_ERROR, "Features referenced without me knowing");
        ++m_nNumLocked;
    } else if (!locked && m_nNumLocked != 0) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        QtReport(486, CORE_ERROR, "Features not Referenced, and I thought they were!");
        --m_nNumLocked;
    }
    if (locked && mode != QT_PAGEOUT_SAVE) return false;
    clsStorageManager* manager = nullptr;
    if (!GetStorage(&manager)) {
        SeriousError("Attempted pageout without storages");
        return false;
    }
    bool written = false;
    // A clean quadrant is written as well when the present storage has no stream for it; freeing
    // it otherwise would leave nothing to read back.
    if (m_bDirty || !manager->StreamExists(GetStreamName())) {
        TracePaging(*this, "Paging OUT");
        if (!WriteStream(manager)) return false;
        written = true;
    }
    // Reached when a clean quadrant is about to be freed: its features take their changed marks
    // with them, so the marks are saved in the summary first.
    if (!written && mode != QT_PAGEOUT_FLUSH) MergeChangedMarks();
    if (mode == QT_PAGEOUT_FREE && !locked) {
        if (!written) TracePaging(*this, "FREEING");
        // The file and line shown are fixed, not this source's: users know the report by them.
        if (m_nNumLocked != 0) QtReport(504, CORE_ERROR, "NumLocked should be 0");
        // The tree is told once the features are gone; it then lowers its count and unlinks the
        // quadrant.
        FreeFeatures();
        Notify(QTN_PAGED_OUT, nullptr);
    }
    return true;
}

// Does not check that the feature belongs in this cell and makes no index entry.
// clsQuadtree::AddFeature and ReplaceFeature choose the quadrant and keep the index.
std::int32_t clsQuadrant::AddFeature(clsDrawnObject* feature) {
    if (!feature || !PageIn()) return -1;
    if (m_pFeatures->Add(feature) != 0) return -1;
    ForgetBounds();
    Listen(feature);
    m_bDirty = true;
    if (feature->GetRefCount() >= 2) ++m_nNumLocked;
    return 0;
}

std::int32_t clsQuadrant::RemoveFeature(clsDrawnObject* feature) {
    if (!feature || !PageIn()) return -1;
    if (!m_pFeatures->Contains(feature)) return -1;
    // Not listening while the list lets go, so its reference change is counted once, here.
    StopListening(feature);
    if (m_pFeatures->Remove(feature) != 0) {
        // The list refused, so the feature stays and must be heard again.
        Listen(feature);
        return -1;
    }
    ForgetBounds();
    Notify(QTN_FEATURE_REMOVED, feature);
    // The list's own reference is gone by now, so one that is left means a holder outside, where
    // AddFeature and PageIn look for two. Such a feature had been counted as locked.
    if (feature->GetRefCount() >= 1 && m_nNumLocked > 0) --m_nNumLocked;
    m_bDirty = true;
    return 0;
}

std::int32_t clsQuadrant::RemoveFeatureByKey(std::int32_t featureID, std::int32_t areaID) {
    if (!PageIn()) return -1;
    clsDrawnObject* feature = m_pFeatures->FindObject(featureID, areaID);
    if (!feature) return -1;
    return RemoveFeature(feature);
}

// Pages the quadrant in when it is out. A caller that wants to stay in memory has to ask IsPagedIn
// first, as clsQuadtree::FindFeature does.
clsDrawnObject* clsQuadrant::FindFeature(std::int32_t featureID, std::int32_t areaID) {
    if (!PageIn()) return nullptr;
    clsDrawnObject* feature = m_pFeatures->FindObject(featureID, areaID);
    if (feature) Touch();
    return feature;
}

std::int32_t clsQuadrant::ForEachFeature(QuadtreeFeatureFunc callback, void* context) {
    if (!PageIn()) return -1;
    // The list and its length are looked at anew on every round, since the callback may change the
    // list or cause the quadrant to be paged out.
    for (std::int32_t i = 0; m_pFeatures && i < m_pFeatures->GetCount(); ++i) {
        clsDrawnObject* feature = ObjectAt(m_pFeatures.get(), i);
        if (!feature) continue;
        if (const std::int32_t result = callback(feature, context)) return result;
    }
    return 0;
}

namespace {
// Boxes in a leaf node, and nodes under an upper node. A thousand boxes make 63 leaf nodes, 4
// above them and 1 root.
constexpr std::uint32_t BOX_FANOUT = 16;
// Fewer boxes than this are tested one by one.
constexpr std::size_t BOX_TREE_MINIMUM = 64;

// Edges that only touch do meet. The comparisons are written so that a NaN on either side makes
// the answer false.
template <class Box>
bool BoxMeets(const Box& box, double x0, double y0, double x1, double y1) {
    return box.maxX >= x0 && x1 >= box.minX && box.maxY >= y0 && y1 >= box.minY;
}

// The float at or below (at or above) the value; a NaN stays one, so it meets nothing.
float FloatBelow(double v) {
    // A double beyond the range of float must not be cast, so the largest float stands in for it.
    // That is still at or below the value.
    if (v >= std::numeric_limits<float>::max()) return std::numeric_limits<float>::max();
    if (v <= -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    const auto f = static_cast<float>(v);
    return f > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}
float FloatAbove(double v) {
    if (v <= -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::max();
    if (v >= std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    // The cast rounds to the nearest float and may land inside the box. 16777217 becomes 16777216,
    // and the step outwards makes it 16777218, so a node's box is not smaller than what it holds.
    const auto f = static_cast<float>(v);
    return f < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}
}  // namespace

// Packs the boxes for searching: m_LeafBoxes gets them in an order where neighbours lie together,
// and m_BoxNodes gets nodes of sixteen over them, level upon level. With few boxes only the leaf
// array is made.
void clsQuadrant::MakeBoxTree() {
    m_LeafBoxes.clear();
    m_BoxNodes.clear();
    m_nLeafNodes = 0;
    m_bBoxTreeValid = true;
    std::vector<std::uint32_t> order;
    order.reserve(m_Boxes.size());
    for (std::size_t i = 0; i < m_Boxes.size(); ++i)
        if (m_Boxes[i].feature) order.push_back(static_cast<std::uint32_t>(i));
    const std::size_t n = order.size();
    if (n >= BOX_TREE_MINIMUM) {
        // Sort-tile-recursive packing: vertical slices by centre x, each slice by centre y.
        const auto byCentre = [this](bool x) {
            return [this, x](std::uint32_t a, std::uint32_t b) {
                const FeatureBox &p = m_Boxes[a], &q = m_Boxes[b];
                // Minimum plus maximum is twice the centre, which sorts the same way without the
                // halving.
                const double u = x ? p.minX + p.maxX : p.minY + p.maxY, v = x ? q.minX + q.maxX : q.minY + q.maxY;
                // Equal centres fall back on the position in the list, so that the order is the
                // same each time.
                return u < v || (u == v && a < b);
            };
        };
        std::sort(order.begin(), order.end(), byCentre(true));
        const std::size_t leaves = (n + BOX_FANOUT - 1) / BOX_FANOUT;
        const auto slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(leaves))));
        // Whole leaves per slice, counted in boxes. For 1000 boxes there are 63 leaves, the root
        // of 63 rounds up to 8 slices, and each slice gets 8 leaves or 128 boxes; the eighth slice
        // holds the remaining 104.
        const std::size_t perSlice = ((leaves + slices - 1) / slices) * BOX_FANOUT;
        for (std::size_t start = 0; start < n; start += perSlice)
            std::sort(order.begin() + static_cast<std::ptrdiff_t>(start),
                      order.begin() + static_cast<std::ptrdiff_t>(std::min(n, start + perSlice)), byCentre(false));
    }
    m_LeafBoxes.reserve(n);
    for (const std::uint32_t i : order) {
        const FeatureBox& box = m_Boxes[i];
        m_LeafBoxes.push_back({box.minX, box.minY, box.maxX, box.maxY, box.feature, i});
    }
    // Without nodes, BoxesMeeting sees an empty m_BoxNodes and tests the leaf boxes one after
    // another.
    if (n < BOX_TREE_MINIMUM) return;
    const auto extentOf = [](BoxNode& node, const auto& box, bool first) {
        const float minX = FloatBelow(box.minX), minY = FloatBelow(box.minY);
        const float maxX = FloatAbove(box.maxX), maxY = FloatAbove(box.maxY);
        // The first box replaces the zeros the node was made with; taking the minimum with them
        // would stretch the node to the origin.
        node.minX = first ? minX : std::min(node.minX, minX);
        node.minY = first ? minY : std::min(node.minY, minY);
        node.maxX = first ? maxX : std::max(node.maxX, maxX);
        node.maxY = first ? maxY : std::max(node.maxY, maxY);
    };
    for (std::size_t start = 0; start < n; start += BOX_FANOUT) {
        BoxNode node{0, 0, 0, 0, static_cast<std::uint32_t>(start),
                     static_cast<std::uint32_t>(std::min<std::size_t>(BOX_FANOUT, n - start))};
        for (std::uint32_t k = 0; k < node.count; ++k) extentOf(node, m_LeafBoxes[start + k], k == 0);
        m_BoxNodes.push_back(node);
    }
    // Nodes below this position hold places in m_LeafBoxes as their first, those at or above it
    // places in m_BoxNodes. The search tells them apart by this number alone.
    m_nLeafNodes = static_cast<std::uint32_t>(m_BoxNodes.size());
    // Upper levels until one node is left: the root, last.
    for (std::size_t level = 0, end = m_BoxNodes.size(); end - level > 1; level = end, end = m_BoxNodes.size()) {
        // One pass groups the nodes of one level into the next and appends them. With 63 leaf
        // nodes at 0 to 62, the first pass adds 63 to 66 and the second adds the root at 67.
        for (std::size_t start = level; start < end; start += BOX_FANOUT) {
            BoxNode node{0, 0, 0, 0, static_cast<std::uint32_t>(start),
                         static_cast<std::uint32_t>(std::min<std::size_t>(BOX_FANOUT, end - start))};
            for (std::uint32_t k = 0; k < node.count; ++k) extentOf(node, m_BoxNodes[start + k], k == 0);
            m_BoxNodes.push_back(node);
        }
    }
}

// Fills out with the boxes that meet the rectangle, each once and in list order. With loose set,
// the features whose bounds may have changed unheard are added whatever their recorded box says.
void clsQuadrant::BoxesMeeting(const Rectangle& rect, bool loose, std::vector<Candidate>& out) {
    out.clear();
    if (!m_bBoxTreeValid) MakeBoxTree();
    const double x0 = rect.MinX(), y0 = rect.MinY(), x1 = rect.MaxX(), y1 = rect.MaxY();
    if (m_BoxNodes.empty()) {
        for (const LeafBox& box : m_LeafBoxes)
            if (BoxMeets(box, x0, y0, x1, y1)) out.push_back({box.index, box.feature});
    } else {
        // Depth first; each level holds at most one node's children on the stack.
        std::uint32_t stack[BOX_FANOUT * 16];
        // There is room for sixteen levels. Positions have 32 bits and a node holds sixteen, so
        // eight levels already cover every box that can be numbered.
        std::size_t top = 0;
        stack[top++] = static_cast<std::uint32_t>(m_BoxNodes.size() - 1);
        while (top > 0) {
            const std::uint32_t at = stack[--top];
            const BoxNode& node = m_BoxNodes[at];
            if (!BoxMeets(node, x0, y0, x1, y1)) continue;
            if (at < m_nLeafNodes) {
                for (std::uint32_t k = node.first; k < node.first + node.count; ++k)
                    if (BoxMeets(m_LeafBoxes[k], x0, y0, x1, y1)) out.push_back({m_LeafBoxes[k].index, m_LeafBoxes[k].feature});
            } else {
                for (std::uint32_t k = 0; k < node.count; ++k) stack[top++] = node.first + k;
            }
        }
    }
    if (loose)
        for (const std::uint32_t i : m_Loose) out.push_back({i, m_Boxes[i].feature});
    // The tree yields boxes in packed order, and a loose feature may have been found by its box as
    // well. Sorting restores list order, which VisitMeeting needs to carry on by position, and
    // puts duplicates side by side.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Calls visit for the features that meet the rectangle until it returns something other than 0,
// and returns that. It works from the recorded boxes while they hold, then from the list itself
// once a visit has changed something.
template <class Visit>
std::int32_t clsQuadrant::VisitMeeting(const Rectangle& rect, bool loose, Visit visit) {
    if (!m_bBoxesValid) RefreshBounds();
    std::vector<Candidate> own;
    const bool nested = m_bFinding;
    // The shared buffer saves an allocation for each walk, but a visit may start another walk on
    // the same quadrant. That inner walk gets its own buffer, since the outer one is still reading
    // the shared one.
    std::vector<Candidate>& found = nested ? own : m_Found;
    m_bFinding = true;
    BoxesMeeting(rect, loose, found);
    const std::uint32_t made = m_nBoxesMade;
    // The visit may change the list: from then on each feature is asked for its bounds.
    std::int32_t next = 0;
    std::int32_t result = 0;
    for (const Candidate& candidate : found) {
        // The boxes were dropped or remade during the last visit, so the remaining candidates may
        // point at features that are gone or have moved.
        if (!m_bBoxesValid || m_nBoxesMade != made) break;
        // Noted before the visit, so that the loop further down starts behind this feature and
        // does not visit it twice when the list keeps its order.
        next = static_cast<std::int32_t>(candidate.index) + 1;
        result = visit(candidate.feature);
        if (result != 0) break;
    }
    if (!nested) m_bFinding = false;
    if (result != 0 || (m_bBoxesValid && m_nBoxesMade == made)) return result;
    // Goes on by list position from the last feature visited. The list is tested on each round
    // because the visit may have had the quadrant paged out.
    for (std::int32_t i = next; m_pFeatures && i < m_pFeatures->GetCount(); ++i) {
        clsDrawnObject* feature = ObjectAt(m_pFeatures.get(), i);
        if (!feature) continue;
        Rectangle bounds;
        feature->GetBounds(&bounds);
        if (!bounds.Touches(rect) && !(loose && HasLooseBounds(feature))) continue;
        if ((result = visit(feature)) != 0) return result;
    }
    return 0;
}

// True only when the stream could be read in full and none of its bounds touch the rectangle. Each
// failure answers false without a message, so the caller pages in as usual and PageIn does the
// reporting.
bool clsQuadrant::StoredMisses(const Rectangle& rect) {
    if (m_pFeatures || (m_pOwner && m_pOwner->IsHalted())) return false;
    clsStorageManager* manager = nullptr;
    if (!GetStorage(&manager)) return false;
    std::vector<Rectangle> stored;
    try {
        std::unique_ptr<File> stream = manager->OpenStreamForRead(GetStreamName());
        if (!stream) return false;
        bool read = false;
        if (std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(stream.get()))
            read = file->ReadFeatureListBounds(&stored);
        stream->Close();
        // A count that differs is the page-in's to report and mend.
        if (!read || static_cast<std::int32_t>(stored.size()) != m_nStoredCount) return false;
    } catch (const FileException&) {
        return false;
    }
    for (const Rectangle& r : stored)
        if (r.Touches(rect)) return false;
    // What was read is remembered, so MayHoldIn can pass over the quadrant next time without
    // opening its stream.
    LearnExtent(stored);
    return true;
}

// Builds the same extent and occupied cells as RefreshBounds, but from stored bounds while the
// features are out. With no bounds at all the extent is marked empty, and MayHoldIn then answers
// false.
void clsQuadrant::LearnExtent(const std::vector<Rectangle>& stored) {
    m_bExtentEmpty = stored.empty();
    for (const Rectangle& r : stored) {
        const bool first = &r == stored.data();
        m_ExtentMinX = first ? r.MinX() : std::min(m_ExtentMinX, r.MinX());
        m_ExtentMinY = first ? r.MinY() : std::min(m_ExtentMinY, r.MinY());
        m_ExtentMaxX = first ? r.MaxX() : std::max(m_ExtentMaxX, r.MaxX());
        m_ExtentMaxY = first ? r.MaxY() : std::max(m_ExtentMaxY, r.MaxY());
    }
    m_nOccupied = 0;
    for (const Rectangle& r : stored) m_nOccupied |= OccupiedCells(r.MinX(), r.MinY(), r.MaxX(), r.MaxY());
    m_bExtentKnown = true;
}

namespace {
// Frees a list of features no quadrant holds, as a quadrant lets its features go.
void FreeUnheld(std::unique_ptr<clsFeatureList>& list) {
    if (!list) return;
    list->SetOwnsObjects(true);
    list->DetachAll();
    list.reset();
}

// The feature list's order: area ID, then ID, each a 32-bit difference read as signed.
bool KeyAfter(std::int32_t areaID, std::int32_t id, std::int32_t afterArea, std::int32_t afterID) {
    // Subtracting as unsigned wraps round where a signed difference would overflow. So 2147483647
    // against -2147483648 gives -1 and counts as coming before it, which has to agree with the
    // list for WalkStored to go on at the right place.
    const auto diff = [](std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    };
    const std::int32_t byArea = diff(areaID, afterArea);
    return byArea != 0 ? byArea > 0 : diff(id, afterID) > 0;
}
}  // namespace

void clsQuadrant::LentThunk(std::int32_t code, void* param, void* sender, void* context, bool* stop) {
    // Hears features that are out on loan to a walk. Once a page-in has taken them back m_pLent is
    // null, and a notice arriving here late is ignored.
    auto* quadrant = static_cast<clsQuadrant*>(context);
    const NoticeEffect effect = EffectOf(code);
    if (effect == NoticeEffect::none || !quadrant->m_pLent) return;
    // Kept or changed: from now on the feature is the quadrant's own, paged in. The page-in
    // counts the holders; any other notice is heard as the quadrant hears its features'.
    if (!quadrant->PageIn()) return;
    if (effect == NoticeEffect::dirty) quadrant->OnNotify(code, param, sender, stop);
}

// Called by PageIn with the list just read. Each lent feature takes the place of its freshly read
// twin, so pointers and references handed out during the walk stay good.
void clsQuadrant::TakeBackLent(clsFeatureList& list) {
    // Emptying m_pLent first is also the signal to WalkStored that the quadrant was paged in under
    // it.
    std::unique_ptr<clsFeatureList> lent = std::move(m_pLent);
    // Copied out, because features are removed from the lent list in the loop below.
    std::vector<clsDrawnObject*> features;
    for (std::int32_t i = 0; i < lent->GetCount(); ++i)
        if (clsDrawnObject* feature = ObjectAt(lent.get(), i)) features.push_back(feature);
    for (clsDrawnObject* feature : features) {
        feature->RemoveHandler(this);
        clsDrawnObject* read = list.FindObject(feature->GetID(), feature->GetAreaID());
        if (!read || read == feature || list.Replace(read, feature) != 0) continue;
        // Replace has put the lent object in the twin's place; a twin that nobody refers to is
        // deleted here.
        if (read->GetRefCount() == 0) {
            read->Detach();
            delete read;
        }
        // Now held by the quadrant's list, so it must not be let go with the leftovers.
        lent->Remove(feature);
    }
    // A feature the stream no longer holds is let go as the walk would have.
    FreeUnheld(lent);
}

void clsQuadrant::FreeLent() {
    if (!m_pLent) return;
    // Handlers go first, so that letting the features go does not page the quadrant in through
    // LentThunk.
    for (std::int32_t i = 0; i < m_pLent->GetCount(); ++i)
        if (clsDrawnObject* feature = ObjectAt(m_pLent.get(), i)) feature->RemoveHandler(this);
    FreeUnheld(m_pLent);
}

// True means the walk is done and *result holds its outcome. False means that the callback was not
// called at all, so the caller can page in and start from the beginning.
bool clsQuadrant::WalkStored(QuadtreeFeatureFunc callback, void* context, const Rectangle& rect,
                             std::int32_t* result) {
    *result = 0;
    // There is nothing to gain when the features are in memory already, and only one set can be
    // lent at a time, so a walk started from within another takes the normal way.
    if (m_pFeatures || m_pLent || (m_pOwner && m_pOwner->IsHalted())) return false;
    clsStorageManager* manager = nullptr;
    if (!GetStorage(&manager)) return false;
    auto hits = std::make_unique<clsFeatureList>();
    hits->SetOwnsObjects(false);
    std::vector<Rectangle> stored;
    bool read = false;
    try {
        std::unique_ptr<File> stream = manager->OpenStreamForRead(GetStreamName());
        if (!stream) return false;
        if (std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(stream.get()))
            read = file->ReadFeaturesMeeting(rect, hits.get(), &stored);
        stream->Close();
    } catch (const FileException&) {
        read = false;
    }
    // A count that differs is the page-in's to report and mend.
    if (!read || static_cast<std::int32_t>(stored.size()) != m_nStoredCount) {
        FreeUnheld(hits);
        return false;
    }
    // The extent of a quadrant out does not change while it is out.
    if (!m_bExtentKnown) LearnExtent(stored);
    if (hits->GetCount() == 0) return true;
    for (std::int32_t i = 0; i < hits->GetCount(); ++i) {
        clsDrawnObject* feature = ObjectAt(hits.get(), i);
        // The quadrant is not paged in by this, so m_bFromState stays set for the real page-in and
        // the lent features are brought to the normal form on their own.
        if (m_bFromState) feature->SetMarkupFilter(NormalizeMarkupFilter(feature->GetMarkupFilter()));
        feature->AddHandler(this, &clsQuadrant::LentThunk);
    }
    // Has to be in place before the first callback, since LentThunk and PageIn look for the lent
    // features here.
    m_pLent = std::move(hits);
    std::int32_t lastArea = 0, lastID = 0;
    for (std::int32_t i = 0; m_pLent && i < m_pLent->GetCount(); ++i) {
        clsDrawnObject* feature = ObjectAt(m_pLent.get(), i);
        // The key is taken down before the callback, after which the feature may no longer be
        // there to ask.
        lastArea = feature->GetAreaID();
        lastID = feature->GetID();
        if ((*result = callback(feature, context)) != 0) break;
    }
    // Still lent, so nothing was kept or changed and the features can go again without the
    // quadrant ever counting as paged in.
    if (m_pLent) {
        FreeLent();
        return true;
    }
    // Paged in under the walk: the rest comes from the list, as a walk whose list changed
    // under it goes on.
    for (std::int32_t i = 0; *result == 0 && m_pFeatures && i < m_pFeatures->GetCount(); ++i) {
        clsDrawnObject* feature = ObjectAt(m_pFeatures.get(), i);
        // Passes over what was visited before the page-in. List positions are of no use here,
        // since the lent list held only the features that met the rectangle, so the key decides.
        if (!feature || !KeyAfter(feature->GetAreaID(), feature->GetID(), lastArea, lastID)) continue;
        Rectangle bounds;
        feature->GetBounds(&bounds);
        if (bounds.Touches(rect)) *result = callback(feature, context);
    }
    return true;
}

std::int32_t clsQuadrant::ForEachFeatureIn(QuadtreeFeatureFunc callback, void* context, const Rectangle& rect,
                                          bool lend) {
    // A quadrant out is read for the features that meet alone when the walk may borrow
    // them; otherwise it is paged in only when one meets (a walk's features live while their
    // quadrant is paged in, and callers rely on it).
    std::int32_t result = 0;
    // Either test can settle the walk without a page-in. StoredMisses leaves the result at 0, the
    // answer of a walk that met nothing.
    if (lend ? WalkStored(callback, context, rect, &result) : StoredMisses(rect)) return result;
    if (!PageIn()) return -1;
    return VisitMeeting(rect, false, [callback, context](clsDrawnObject* feature) { return callback(feature, context); });
}

std::int32_t clsQuadrant::Query(clsQuery* query) {
    Rectangle window;
    // Without a query there is no window to narrow by, so every feature is offered.
    const std::int32_t offer = query ? query->GetCandidateWindow(&window) : CANDIDATES_ALL;
    // Loose features have no stored bounds, so a quadrant holding any is paged in.
    if (offer != CANDIDATES_ALL && StoredMisses(window)) return 0;
    if (!PageIn()) return -1;
    if (offer == CANDIDATES_ALL) return m_pFeatures->Query(query);
    // Examine would do nothing with the others. The loose features include every symbol, so
    // CANDIDATES_MEETING_AND_SYMBOLS is served as well.
    return VisitMeeting(window, true, [query](clsDrawnObject* feature) { return query->Examine(feature) ? -1 : 0; });
}

// Writes an index entry for each feature that points to this quadrant. Marking dirty has the
// stream written anew as well. False means the page-in failed and nothing was entered.
bool clsQuadrant::Reindex(bool markDirty) {
    if (!PageIn()) return false;
    if (markDirty) m_bDirty = true;
    for (std::int32_t i = 0; i < m_pFeatures->GetCount(); ++i) {
        clsDrawnObject* feature = ObjectAt(m_pFeatures.get(), i);
        if (!feature) continue;
        // Made anew for each feature, because one quadrant can hold features of several areas and
        // the index goes by area.
        clsFeatureIndex index(feature->GetAreaID(), m_pOwner);
        index.SetQuadrant(this);
        index.SetEntry(feature->GetID(), m_nID);
    }
    return true;
}

// Slot 0 is low x and low y, 1 low x and high y, 2 high in both, 3 high x and low y. In a cell of
// 100 by 100 at the origin, slot 1 starts at 0,50 and slot 3 at 50,0. GetChildSlot and the growth
// of the root in FindQuadrantFor rely on the same numbering.
Rectangle clsQuadrant::GetChildBounds(std::int16_t slot) const {
    const double w = m_Bounds.Width() / 2;
    const double h = m_Bounds.Height() / 2;
    const double x = m_Bounds.MinX();
    const double y = m_Bounds.MinY();
    switch (slot) {
    case 1: return Rectangle(x, y + h, w, h);
    case 2: return Rectangle(x + w, y + h, w, h);
    case 3: return Rectangle(x + w, y, w, h);
    default: return Rectangle(x, y, w, h);
    }
}

// A point on a middle line belongs to the higher side: in a cell from 0 to 100 the point 50,50
// goes to slot 2.
std::int16_t clsQuadrant::GetChildSlot(const clsDPoint& point) const {
    const double midX = m_Bounds.MinX() + m_Bounds.Width() / 2;
    const double midY = m_Bounds.MinY() + m_Bounds.Height() / 2;
    if (point.x < midX) return point.y < midY ? 0 : 1;
    return point.y < midY ? 3 : 2;
}

// Returns the child that is already there, or makes an empty one with a new ID. A slot outside 0
// to 3 gives null.
clsQuadrant* clsQuadrant::CreateChild(std::int16_t slot) {
    if (slot < 0 || slot > 3) return nullptr;
    if (m_pChildren[slot]) return m_pChildren[slot];
    auto* child = new clsQuadrant(-1, 0, m_pOwner);
    child->SetBounds(GetChildBounds(slot));
    m_pChildren[slot] = child;
    if (m_pOwner) child->AddHandler(m_pOwner, &clsQuadtree::HandlerThunk);
    // The constructor could not tell the tree, as no handler was attached yet. Without this notice
    // the child would be missing from the paged-in count and the recently-used list.
    child->Notify(QTN_PAGED_IN, nullptr);
    return child;
}

// Takes ownership of the quadrant and deletes the one it replaces, with its branch. Passing null
// removes the child for good, stream included.
bool clsQuadrant::SetChild(std::int16_t slot, clsQuadrant* quadrant) {
    if (slot < 0 || slot > 3) return false;
    clsQuadrant* old = m_pChildren[slot];
    if (old == quadrant) return true;
    if (old && !quadrant) {
        clsStorageManager* manager = nullptr;
        if (!GetStorage(&manager)) {
            // The file and line shown are fixed, not this source's: users know the report by them.
            QtReport(772, CORE_ERROR, "Attempted quadrant delete without storage");
            // Refused before anything is changed, so the child stays where it was when its stream
            // cannot be removed.
            return false;
        }
        // This destroys the stream of the old child alone, not those of quadrants below it;
        // PruneEmpty hands in leaves only.
        manager->DestroyStream(old->GetStreamName());
    }
    delete old;
    m_pChildren[slot] = quadrant;
    return true;
}

clsQuadrant* clsQuadrant::GetChild(std::int16_t slot) const {
    return slot >= 0 && slot <= 3 ? m_pChildren[slot] : nullptr;
}

bool clsQuadrant::HasChildren() const {
    for (clsQuadrant* child : m_pChildren)
        if (child) return true;
    return false;
}

// Hears every notice of the features in this quadrant. It first updates the lock count and the
// dirty flag, then moves the feature to another quadrant if the change calls for it, and last
// passes the notice on to the quadrant's own listeners.
void clsQuadrant::OnNotify(std::int32_t code, void* param, void* sender, bool* stop) {
    using Effect = NoticeEffect;
    const Effect effect = EffectOf(code);
    clsDrawnObject* object = nullptr;
    switch (code) {
    case 0x60004: case 0x60005: case 0x60006: case 0x6000B: case 0x6000C: case 0x60017: case 0x6001E:
        // These codes pass the address of a pointer to the feature, where the default case takes
        // the parameter as the feature itself.
        object = param ? *static_cast<clsDrawnObject**>(param) : nullptr;
        break;
    case 0x940001:
        object = param ? *static_cast<clsDrawnObject**>(param) : nullptr;
        // With nothing behind the pointer, the parameter itself is taken as the feature. The
        // comparison with the sender further down decides whether it is used.
        if (!object) object = static_cast<clsDrawnObject*>(param);
        break;
    default:
        if (effect == Effect::dirty) object = static_cast<clsDrawnObject*>(param);
        break;
    }
    // A feature that spoke may have changed its bounds.
    if (effect != Effect::lock && effect != Effect::unlock) ForgetBounds();
    if (effect == Effect::lock) ++m_nNumLocked;
    // Kept from going below zero, since the reference may have been taken before the quadrant
    // began to listen.
    if (effect == Effect::unlock && m_nNumLocked > 0) --m_nNumLocked;
    if (effect == Effect::dirty) {
        if (!m_pFeatures) {
            // The file and line shown are fixed, not this source's: users know the report by them.
            QtReport(819, CORE_ERROR, "Received notification when paged out??");
            PageIn();
        }
        if (m_pFeatures) m_bDirty = true;
    }
    // Only the feature that spoke is ever moved: a parameter that is not the sender is no
    // object of ours to look into.
    if (effect == Effect::dirty && object && object == sender && m_pFeatures && m_pOwner) {
        // The look-up goes by key, so the pointer is compared as well: another object may carry
        // the same IDs.
        const auto ours = [&] { return m_pFeatures->FindObject(object->GetID(), object->GetAreaID()) == object; };
        // Only a feature that left this cell moves: one that shrank stays, since this cell
        // still encloses it.
        const auto misplaced = [&] {
            Rectangle bounds;
            object->GetBounds(&bounds);
            return !m_Bounds.Encloses(bounds);
        };
        bool move;
        // A new char size changes the smallest cell allowed and can call for another quadrant
        // while the bounds still fit. So the right place is worked out afresh, without creating
        // it; null, for a child not made yet, also counts as a move.
        if (code == NOTIFY_CHAR_SIZE_CHANGED)
            move = ours() && m_pOwner->FindQuadrantFor(object, false) != this;
        else if (code == NOTIFY_MOVED || code == NOTIFY_TRANSFORMED || code == NOTIFY_GEOMETRY_CHANGING)
            // A moved feature is whole, and so is one about to change: the cheap bounds test
            // first spares the look-up of each one that stays (every member, twice, at every
            // step of a drag).
            move = misplaced() && ours();
        else
            move = ours() && misplaced();
        if (move) m_pOwner->ReplaceFeature(this, object);
    }
    // Sent after the move, so listeners find the feature in its new quadrant.
    if (Notify(code, param) && stop) *stop = true;
}

// ===================================================================================
// clsQuadtree
// ===================================================================================

clsQuadtree::clsQuadtree(const char* settingsFile) {
    // A negative setting is read by its size, so -40 works as 40.
    m_nMinPagedIn = std::abs(static_cast<std::int32_t>(
        ReadProfileInt("Swapping", "MinPagedIn", QT_DEFAULT_MIN_PAGED_IN, settingsFile)));
    m_nMaxPagedIn = std::abs(static_cast<std::int32_t>(
        ReadProfileInt("Swapping", "MaxPagedIn", QT_DEFAULT_MAX_PAGED_IN, settingsFile)));
    m_nMaxDirtyPages =
        std::max<std::int32_t>(1, ReadProfileInt("Swapping", "MaxDirtyPages", QT_DEFAULT_MAX_DIRTY_PAGES, settingsFile));
    m_nPageInQueryLimit = std::max<std::int32_t>(
        25, ReadProfileInt("Swapping", "PageInQueryLimit", QT_DEFAULT_PAGE_IN_QUERY_LIMIT, settingsFile));
    // The upper limit must not lie below the lower one. With a minimum of 50 and a maximum of 20
    // the maximum becomes 60.
    if (m_nMaxPagedIn < m_nMinPagedIn) m_nMaxPagedIn = m_nMinPagedIn + 10;
}

clsQuadtree::~clsQuadtree() {
    clsQuadrant* root = m_pRoot;
    // Cleared before the delete, so that whatever runs during the teardown finds a tree without a
    // root and not one half destroyed.
    m_pRoot = nullptr;
    delete root;
    // The quadrants deleted above have already taken themselves off both counts; this removes what
    // is left of this tree's share from the total over all trees.
    g_nPagedInQuadrants -= m_nPagedInCount;
    m_nPagedInCount = 0;
    // Quadrants read but never installed outlive the tree without reaching back to it.
    for (auto& entry : m_Quadrants) {
        entry.second->m_pOwner = nullptr;
        entry.second->RemoveHandler(this);
    }
}

void clsQuadtree::HandlerThunk(std::int32_t code, void* param, void* sender, void* context, bool* stop) {
    static_cast<clsQuadtree*>(context)->OnNotify(code, param, sender, stop);
}

bool clsQuadtree::GetStorage(clsStorageManager** out) {
    clsStorageRequest request;
    request.asker = this;
    // Asks the tree's own listeners directly. A quadrant's request ends up at the same listeners
    // through OnNotify.
    m_Notifier.Notify(QTN_STORAGE_REQUEST, &request, this);
    if (out) *out = request.manager;
    return request.manager != nullptr;
}

// The tree keeps the object and hands out a plain pointer, which holds until a different manager
// answers the request. Null means there is no storage.
clsIndexStreams* clsQuadtree::GetIndexStreams() {
    clsStorageManager* manager = nullptr;
    if (!GetStorage(&manager)) return nullptr;
    if (!m_pIndexStreams || m_pIndexManager != manager) {
        m_pIndexStreams = std::make_unique<ManagerIndexStreams>(manager);
        m_pIndexManager = manager;
    }
    return m_pIndexStreams.get();
}

std::int32_t clsQuadtree::GetPagedInQuadrantCount() {
    return g_nPagedInQuadrants.load();
}

void clsQuadtree::OnNotify(std::int32_t code, void* param, void* sender, bool* stop) {
    // Only the cases for notices that quadrants send about their own paging use this pointer.
    auto* quadrant = static_cast<clsQuadrant*>(sender);
    switch (code) {
    case QTN_PAGED_IN:
        ++m_nPagedInCount;
        ++g_nPagedInQuadrants;
        // To the head first: Trim passes over the head, and the new arrival would otherwise be
        // open to being paged out at once.
        MoveToHead(quadrant);
        if (m_nPagedInCount > m_nMaxPagedIn) Trim();
        return;
    case QTN_TOUCHED: MoveToHead(quadrant); return;
    case QTN_PAGED_OUT:
        --m_nPagedInCount;
        --g_nPagedInQuadrants;
        Unlink(quadrant);
        return;
    case QTN_TREE_REQUEST:
        if (param) *static_cast<clsQuadtree**>(param) = this;
        if (stop) *stop = true;
        return;
    case QTN_STORAGE_REQUEST: {
        auto* request = static_cast<clsStorageRequest*>(param);
        if (!request) return;
        // To the outside the tree is the one asking, whichever quadrant began the request.
        request->asker = this;
        m_Notifier.Notify(code, param, this);
        if (request->manager && stop) *stop = true;
        return;
    }
    default:
        if (m_Notifier.Notify(code, param, this) && stop) *stop = true;
        return;
    }
}

// Harmless for a quadrant that is not in the list: its links are null and it is neither head nor
// tail, so nothing changes. MoveToHead relies on this for one that has just been paged in.
void clsQuadtree::Unlink(clsQuadrant* q) {
    if (q->m_pPrev) q->m_pPrev->m_pNext = q->m_pNext;
    else if (m_pMruHead == q) m_pMruHead = q->m_pNext;
    if (q->m_pNext) q->m_pNext->m_pPrev = q->m_pPrev;
    else if (m_pMruTail == q) m_pMruTail = q->m_pPrev;
    q->m_pNext = nullptr;
    q->m_pPrev = nullptr;
}

// The head is the quadrant used last. m_pNext leads to older ones and m_pPrev to newer ones.
void clsQuadtree::MoveToHead(clsQuadrant* q) {
    if (!m_pMruHead) {
        m_pMruHead = m_pMruTail = q;
        q->m_pNext = q->m_pPrev = nullptr;
        return;
    }
    if (q == m_pMruHead) return;
    Unlink(q);
    q->m_pNext = m_pMruHead;
    q->m_pPrev = nullptr;
    m_pMruHead->m_pPrev = q;
    m_pMruHead = q;
    if (!m_pMruTail) m_pMruTail = q;
}

void clsQuadtree::ResumeTrim() {
    // Suspensions nest, and only the last one to end may trim.
    if (--m_nTrimSuspend > 0) return;
    // A flush counts as success although it frees nothing. The loop still ends, because each flush
    // leaves one dirty quadrant fewer.
    while (m_nPagedInCount > m_nMaxPagedIn && Trim()) {
    }
}

// Takes one step and reports whether it gained anything. It goes from the oldest quadrant to the
// newest, frees the first one that allows it while enough remain, and otherwise writes out a dirty
// one when too many have piled up.
bool clsQuadtree::Trim() {
    if (m_nTrimSuspend > 0) return false;
    std::int32_t i = 0;
    std::int32_t dirty = 0;
    for (clsQuadrant* q = m_pMruTail; q; ++i) {
        // Fetched first, since paging the quadrant out unlinks it and clears its links.
        clsQuadrant* newer = q->m_pPrev;
        // The most recent quadrant is the one its caller is working in.
        if (q != m_pPagingIn && q != m_pPinned && q != m_pMruHead) {
            // Quadrants passed over count too, so only the oldest surplus is considered. With 60
            // paged in and a minimum of 50, the ten oldest may be freed and the eleventh, where 60
            // - 10 is no longer above 50, may not.
            if (m_nPagedInCount - i > m_nMinPagedIn && q->PageOut(QT_PAGEOUT_FREE)) return true;
            // The first m_nMaxDirtyPages dirty quadrants are left alone and those after them are
            // written, but kept in memory. A locked one refuses, and the walk moves on.
            if (q->IsPagedIn() && q->IsDirty() && ++dirty > m_nMaxDirtyPages && q->PageOut(QT_PAGEOUT_FLUSH))
                return true;
        }
        q = newer;
    }
    return false;
}

// Replaces the root pointer without deleting the old root, which FindQuadrantFor then hangs under
// the new one. Listeners hear of the new root before that has happened.
bool clsQuadtree::CreateRoot(const Rectangle& bounds) {
    auto* root = new clsQuadrant(-1, 0, this);
    root->SetBounds(bounds);
    root->AddHandler(this, &clsQuadtree::HandlerThunk);
    m_pRoot = root;
    root->Notify(QTN_PAGED_IN, nullptr);
    Notify(QTN_ROOT_CHANGED, root);
    return true;
}

// Takes ownership of the new root and deletes the old tree. Being given the present root again is
// allowed, and then only enters its quadrants afresh.
void clsQuadtree::SetRoot(clsQuadrant* root) {
    if (root != m_pRoot) {
        clsQuadrant* old = m_pRoot;
        m_pRoot = root;
        delete old;
    }
    if (root) root->SetOwner(this);
    // Quadrants read while the old root still held their IDs (the state read again into its
    // own tree) were not entered by ID; the new root's quadrants answer for their IDs now.
    for (std::vector<clsQuadrant*> open{root}; !open.empty();) {
        clsQuadrant* q = open.back();
        open.pop_back();
        if (!q) continue;
        // Overwrites, unlike the emplace in the constructor, so the entries pass to the new
        // quadrants even where an ID was still taken.
        m_Quadrants[q->m_nID] = q;
        open.insert(open.end(), std::begin(q->m_pChildren), std::end(q->m_pChildren));
    }
    Notify(QTN_ROOT_CHANGED, root);
}

void clsQuadtree::GetBounds(Rectangle* out) const {
    if (!out) return;
    *out = m_pRoot ? m_pRoot->GetBounds() : Rectangle(0, 0, 0, 0);
}

// Finds the one quadrant where a feature of these bounds and char size belongs: the smallest cell
// that encloses it and is not under the minimum. With create it makes or grows the root and adds
// the children on the way; without it, null means the tree has no such quadrant yet.
clsQuadrant* clsQuadtree::FindQuadrantFor(clsDrawnObject* feature, bool create) {
    if (!feature) return nullptr;
    Rectangle b;
    feature->GetBounds(&b);
    const double m = MinimumCell(feature);
    if (!Finite(b) || !std::isfinite(m)) return nullptr;
    if (!m_pRoot) {
        if (!create) return nullptr;
        double x0 = std::floor(b.MinX());
        double y0 = std::floor(b.MinY());
        double w = SizeExtent(std::max(m, std::ceil(b.Width())), m);
        double h = SizeExtent(std::max(m, std::ceil(b.Height())), m);
        // The first root is a square with the larger of the two sizes.
        w = h = std::max(w, h);
        if (!std::isfinite(w)) return nullptr;
        // Sets the root on a multiple of its own size: 130 with a size of 64 gives 128. A negative
        // start is moved up by one size, so -10 gives -64 and then 0; the loop below grows the
        // root back over the feature.
        y0 = std::floor(y0 / h) * h;
        if (y0 < 0) y0 += h;
        x0 = std::floor(x0 / w) * w;
        if (x0 < 0) x0 += w;
        if (!CreateRoot(Rectangle(x0, y0, w, h))) return nullptr;
    }
    while (!m_pRoot->GetBounds().Encloses(b)) {
        if (!create) return nullptr;
        const Rectangle r = m_pRoot->GetBounds();
        // Stops before a doubled size becomes infinite.
        if (!std::isfinite(2 * r.Width()) || !std::isfinite(2 * r.Height())) return nullptr;
        double x = r.MinX();
        double y = r.MinY();
        std::int16_t slot = 0;
        // The root doubles towards the side where the feature sticks out, and the old root takes
        // the opposite slot. A root of 64 by 64 at 0,0 and a feature at -10,5 give a root of 128
        // at -64,0, whose slot 3 is exactly the old cell. Sticking out on the high side needs no
        // shift, and the old root becomes slot 0.
        if (r.MinX() > b.MinX() && r.MinY() > b.MinY()) {
            x -= r.Width();
            y -= r.Height();
            slot = 2;
        } else if (r.MinX() > b.MinX()) {
            x -= r.Width();
            slot = 3;
        } else if (r.MinY() > b.MinY()) {
            y -= r.Height();
            slot = 1;
        }
        clsQuadrant* old = m_pRoot;
        if (!CreateRoot(Rectangle(x, y, 2 * r.Width(), 2 * r.Height()))) return nullptr;
        m_pRoot->SetChild(slot, old);
    }
    clsQuadrant* q = m_pRoot;
    for (;;) {
        const std::int16_t slot = q->GetChildSlot(b.Origin());
        const Rectangle c = q->GetChildBounds(slot);
        // A feature lying across a middle line stays in the parent however small it is. One of 2
        // units at 5,5 with a minimum of 32 goes down from 128 through 64 to 32 and stops there,
        // since 16 would be too narrow.
        if (!c.Encloses(b) || c.Width() < m || c.Height() < m) return q;
        clsQuadrant* child = q->GetChild(slot);
        if (!child) {
            if (!create) return nullptr;
            child = q->CreateChild(slot);
            if (!child) return nullptr;
        }
        q = child;
    }
}

// A feature with an unassigned area is reported but still added.
std::int32_t clsQuadtree::AddFeature(clsDrawnObject* feature) {
    if (!feature || m_bHalted) return -1;
    if (feature->GetAreaID() == UNASSIGNED_AREA_ID)
        // The file and line shown are fixed, not this source's: users know the report by them.
        QtReport(1079, CORE_ERROR, "Adding a feature with unassigned SheetID");
    clsQuadrant* q = FindQuadrantFor(feature, true);
    if (!q) return -1;
    if (q->AddFeature(feature) != 0) return -1;
    // Entered once the quadrant has the feature and before the notice, so a listener that looks it
    // up by ID finds it.
    clsFeatureIndex(feature->GetAreaID(), this).SetEntry(feature->GetID(), q->GetID());
    Notify(QTN_FEATURE_ADDED, feature);
    return 0;
}

// The feature has left its quadrant: placed anew first, let go by the old quadrant only then.
bool clsQuadtree::ReplaceFeature(clsQuadrant* from, clsDrawnObject* feature) {
    // The old quadrant is still telling of the change: it stays in memory until this is done.
    clsQuadrant* pinned = m_pPinned;
    m_pPinned = from;
    // Adding to the new quadrant may page it in and pass the limit; no other quadrant is to go in
    // the middle of the move.
    SuspendTrim();
    const bool locked = feature->GetRefCount() >= 2;
    // The old quadrant stops listening before the new list takes hold, so that it does not count
    // reference changes that belong to the other.
    from->StopListening(feature);
    if (locked && from->m_nNumLocked > 0) --from->m_nNumLocked;
    clsQuadrant* to = FindQuadrantFor(feature, true);
    bool placed = false;
    if (to && to != from && to->AddFeature(feature) == 0) {
        clsFeatureIndex(feature->GetAreaID(), this).SetEntry(feature->GetID(), to->GetID());
        placed = true;
    }
    if (placed) {
        // Removed straight from the list, not through RemoveFeature: that would send
        // QTN_FEATURE_REMOVED for a feature that has only moved.
        from->m_pFeatures->Remove(feature);
        from->ForgetBounds();
        from->m_bDirty = true;
        Notify(QTN_FEATURE_ADDED, feature);
    } else {
        // Not placed elsewhere, so the old quadrant keeps the feature and takes back its handler
        // and its lock. When the search led back to this same quadrant that is no failure, and
        // nothing is reported.
        from->Listen(feature);
        if (locked) ++from->m_nNumLocked;
        if (to != from)
            // The file and line shown are fixed, not this source's: users know the report by them.
            QtReport(1112, CORE_ERROR, "Failed to re-add %ld:%ld to quadtree",
                     static_cast<long>(feature->GetAreaID()), static_cast<long>(feature->GetID()));
    }
    // Comes before the pin is released, so the trimming that may happen here still passes over the
    // old quadrant.
    ResumeTrim();
    m_pPinned = pinned;
    return placed;
}

std::int32_t clsQuadtree::AddFeatures(clsFeatureList* list) {
    if (!list) return 0;
    // Stops at the first failure; the features added before it stay in the tree.
    for (std::int32_t i = 0; i < list->GetCount(); ++i)
        if (clsDrawnObject* feature = ObjectAt(list, i))
            if (const std::int32_t result = AddFeature(feature)) return result;
    return 0;
}

// First tries the quadrant that the present bounds point to. If the feature is not there, for
// instance because its bounds changed unheard, it is looked for by key.
std::int32_t clsQuadtree::RemoveFeature(clsDrawnObject* feature) {
    if (!feature) return -1;
    if (clsQuadrant* q = FindQuadrantFor(feature, false)) {
        if (q->RemoveFeature(feature) == 0) {
            clsFeatureIndex(feature->GetAreaID(), this).DeleteEntry(feature->GetID(), 25);
            return 0;
        }
    }
    return RemoveFeatureByKey(feature->GetID(), feature->GetAreaID(), nullptr);
}

// The index decides when it has an entry: if the feature is then not in the quadrant named, the
// answer is -1 with no further search. Only without an entry are the quadrants walked, those in
// memory first, and the rest paged in one by one.
std::int32_t clsQuadtree::RemoveFeatureByKey(std::int32_t featureID, std::int32_t areaID, const Rectangle* rect) {
    if (!m_pRoot) return -1;
    const std::int32_t indexed = clsFeatureIndex(areaID, this).Lookup(featureID);
    Rectangle area;
    if (!rect && AreaSearchRect(areaID, &area)) rect = &area;
    if (indexed != FIDX_NONE) {
        clsQuadrant* q = IndexedQuadrant(indexed, rect);
        if (!q || !q->FindFeature(featureID, areaID) || q->RemoveFeatureByKey(featureID, areaID) != 0) return -1;
        clsFeatureIndex(areaID, this).DeleteEntry(featureID, 25);
        return 0;
    }
    clsQuadrantIterator walk(this, QTI_DEFER_PAGED_OUT, rect);
    clsQuadrant* q = nullptr;
    while (walk.Next(&q) == 0) {
        if (!q->FindFeature(featureID, areaID)) continue;
        if (q->RemoveFeatureByKey(featureID, areaID) != 0) return -1;
        clsFeatureIndex(areaID, this).DeleteEntry(featureID, 25);
        return 0;
    }
    return -1;
}

std::int32_t clsQuadtree::RemoveFeatures(clsFeatureList* list) {
    if (!list) return 0;
    // Removing from the list itself would shift it under the walk: walk a copy of the pointers.
    std::vector<clsDrawnObject*> features;
    for (std::int32_t i = 0; i < list->GetCount(); ++i)
        if (clsDrawnObject* feature = ObjectAt(list, i)) features.push_back(feature);
    for (clsDrawnObject* feature : features)
        if (const std::int32_t result = RemoveFeature(feature)) return result;
    return 0;
}

clsDrawnObject* clsQuadtree::FindFeature(std::int32_t featureID, std::int32_t areaID, const Rectangle* rect,
                                         bool inMemoryOnly) {
    if (!m_pRoot) return nullptr;
    // Copied before the search, because finding a feature moves its quadrant to the head and would
    // reorder the list being followed. Five recent quadrants are tried in memory before the index
    // is consulted.
    std::vector<clsQuadrant*> recent;
    for (clsQuadrant* q = m_pMruHead; q && recent.size() < 5; q = q->m_pNext) recent.push_back(q);
    for (clsQuadrant* q : recent)
        if (q->IsPagedIn())
            if (clsDrawnObject* found = q->FindFeature(featureID, areaID)) return found;
    const std::int32_t indexed = clsFeatureIndex(areaID, this).Lookup(featureID);
    // Unlike RemoveFeatureByKey, a look-up does not search the tree for a feature the index does
    // not know.
    if (indexed == FIDX_NONE) return nullptr;
    Rectangle area;
    if (!rect && AreaSearchRect(areaID, &area)) rect = &area;
    clsQuadrant* q = IndexedQuadrant(indexed, rect);
    if (!q || (inMemoryOnly && !q->IsPagedIn())) return nullptr;
    return q->FindFeature(featureID, areaID);
}

clsQuadrant* clsQuadtree::GetQuadrant(std::int32_t id) const {
    auto it = m_Quadrants.find(id);
    return it == m_Quadrants.end() ? nullptr : it->second;
}

// Guards against an index entry that no longer fits: an unknown ID, or a quadrant outside the
// rectangle where the feature should be, gives null.
clsQuadrant* clsQuadtree::IndexedQuadrant(std::int32_t id, const Rectangle* rect) const {
    clsQuadrant* q = GetQuadrant(id);
    // A quadrant is in the tree only while its root is; a stray one (of a removed branch) is none.
    if (!q || !m_pRoot || (rect && !Meets(q->GetBounds(), *rect))) return nullptr;
    return q;
}

std::int32_t clsQuadtree::ForEachFeature(QuadtreeFeatureFunc callback, void* context, const Rectangle* rect,
                                         std::int16_t flags) {
    if (!callback) return 0;
    const auto bits = flags == -1 ? QTI_DEFER_PAGED_OUT : static_cast<std::uint16_t>(flags);
    const bool lend = (bits & QTW_LEND) != 0;
    // The lending bit is meant for the features and not for the choice of quadrants, so the
    // iterator does not get to see it.
    clsQuadrantIterator walk(this, static_cast<std::uint16_t>(bits & ~QTW_LEND), rect);
    clsQuadrant* q = nullptr;
    for (;;) {
        const std::int32_t step = walk.Next(&q);
        if (step == QT_WALK_MARKER) continue;
        // Any other code is the end of the walk, which counts as success.
        if (step != 0) return 0;
        // A window walk hands on the features whose bounds meet the window, and never reads a
        // quadrant none of whose features can.
        if (rect && !q->MayHoldIn(*rect)) continue;
        const std::int32_t result =
            rect ? q->ForEachFeatureIn(callback, context, *rect, lend) : q->ForEachFeature(callback, context);
        if (result) return result;
    }
}

// Returns 0 when all quadrants were queried, QT_WALK_MARKER when the query was cancelled, and
// otherwise the first result other than 0 from a quadrant.
std::int32_t clsQuadtree::QueryForDraw(clsQuery* query, std::int16_t flags) {
    if (!query) return -1;
    const Rectangle rect = query->GetRect();
    clsQuadrantIterator walk(this, flags == -1 ? 0xC1 : static_cast<std::uint16_t>(flags), &rect);
    // The range has an effect only when the flags include QTI_WIDTH_RANGE.
    walk.SetWidthRange(query->GetScaleLimit(), query->GetScale());
    // The test of the type is what permits the cast to clsDrawQuery below.
    const bool outline = g_bOutlineDebug && query->GetType() == DRAW_QUERY_TYPE;
    clsQuadrant* q = nullptr;
    for (;;) {
        const std::int32_t step = walk.Next(&q);
        // Asked before the quadrant is touched, so that a cancelled drawing does not page in one
        // more.
        if (query->IsCancelled()) return QT_WALK_MARKER;
        if (step == QT_WALK_MARKER) continue;
        if (step != 0) return 0;
        const std::int32_t result = q->Query(query);
        if (outline) {
            if (clsGdiSurface* surface = static_cast<clsDrawQuery*>(query)->GetSurface()) {
                const Rectangle& b = q->GetBounds();
                surface->SetPen(q->GetFeatureCount() > 0 ? SURFACE_PEN_SOLID : SURFACE_PEN_DOT, 0, 0x0000FF);
                // Drawn 5e6 inside the cell on each side, so that the outlines of neighbouring
                // cells do not fall on each other.
                surface->DrawRectangle(Rectangle(b.MinX() + 5e6, b.MinY() + 5e6, b.Width() - 1e7, b.Height() - 1e7));
                char id[16];
                // Converted through 32 bits first; where long is wider, a negative ID would
                // otherwise be extended to sixteen digits and not fit.
                std::snprintf(id, sizeof id, "%lx", static_cast<unsigned long>(static_cast<std::uint32_t>(q->GetID())));
                SurfaceFontDescription font;
                font.face = "Courier New";
                font.height = static_cast<std::int32_t>(2e7 / FONT_SIZE_SCALE);
                surface->SetFont(font);
                surface->SetTextAlignment(1, 1);  // baseline, centred
                surface->SetTextColour(PackedColourToRGB(RGBToPackedColour(0xAAAAAA)));
                clsDPoint end;
                surface->DrawText(&end, id, b.Centre(), 0);
            }
        }
        if (result != 0) return result;
    }
}

// Visits the quadrants without paging any in.
std::int32_t clsQuadtree::GetNumQuadrants() {
    clsQuadrantIterator walk(this, QTI_PREORDER, nullptr);
    clsQuadrant* q = nullptr;
    std::int32_t count = 0;
    while (walk.Next(&q) == 0) ++count;
    return count;
}

// Removes quadrants with neither features nor children. Children come before their parent, so a
// chain of three empty quadrants goes in a single walk and counts as 3. The root stays even when
// empty.
std::int32_t clsQuadtree::PruneEmpty() {
    clsQuadrantIterator walk(this, QTI_POSTORDER, nullptr);
    clsQuadrant* q = nullptr;
    std::int32_t removed = 0;
    while (walk.Next(&q) == 0) {
        if (q == m_pRoot || q->GetFeatureCount() != 0 || q->HasChildren()) continue;
        clsQuadrant* parent = nullptr;
        std::int16_t slot = -1;
        // Makes sure the slot really holds this quadrant before it is deleted through its parent.
        if (walk.GetParent(&parent, &slot) != 0 || parent->GetChild(slot) != q) {
            if (parent) parent->SeriousError("ParentAndIndex returned wrong quadrant");
            continue;
        }
        if (parent->SetChild(slot, nullptr)) ++removed;
    }
    return removed;
}

bool clsQuadtree::ReindexAll(bool markDirty) {
    // The look-up reports are off while the index is being rewritten, and the former setting comes
    // back at the end.
    const bool report = SetFeatureLookupReport(false);
    bool all = true;
    clsQuadrantIterator walk(this, QTI_DEFER_PAGED_OUT, nullptr);
    clsQuadrant* q = nullptr;
    for (;;) {
        const std::int32_t step = walk.Next(&q);
        if (step == QT_WALK_MARKER) continue;
        if (step != 0) break;
        // One quadrant that cannot be read does not stop the others; the result only tells that
        // something was left out.
        if (!q->Reindex(markDirty)) all = false;
    }
    SetFeatureLookupReport(report);
    return all;
}

bool clsQuadtree::SaveState(clsTvxFile* writer) {
    // A halted tree has a quadrant that could not be read, so its state is not written over the
    // last good one.
    if (!writer || m_bHalted || !writer->WriteQuadtree(m_pRoot)) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        QtReport(1295, CORE_ERROR, "State save failed - incomplete quadtree");
        return false;
    }
    return true;
}

void clsQuadtree::EndBulk() {
    // The file and line shown are fixed, not this source's: users know the report by them.
    if (--m_nBulkCount < 0) QtReport(1302, CORE_ERROR, "BulkMode < 0 (%ld)", static_cast<long>(m_nBulkCount));
}

// ===================================================================================
// clsQuadrantIterator
// ===================================================================================

clsQuadrantIterator::clsQuadrantIterator(clsQuadtree* tree, std::uint16_t flags, const Rectangle* rect)
    : m_pTree(tree), m_nFlags(flags), m_bHasRect(rect != nullptr), m_Rect(rect ? *rect : Rectangle()) {
    // Without an order in the flags the walk would hand out nothing but deferred quadrants, so
    // parents first is assumed.
    if ((m_nFlags & (QTI_PREORDER | QTI_POSTORDER)) == 0) m_nFlags |= QTI_PREORDER;
    // Trimming rests for as long as the iterator lives, so quadrants do not leave memory under the
    // walk to make room. The destructor catches up on it.
    if (m_pTree) m_pTree->SuspendTrim();
}

clsQuadrantIterator::~clsQuadrantIterator() {
    if (m_pTree) m_pTree->ResumeTrim();
}

void clsQuadrantIterator::SetTree(clsQuadtree* tree) {
    // The suspension moves from the old tree to the new one, which keeps the count in each tree
    // balanced. The flags, the rectangle and the width range carry over.
    if (m_pTree) m_pTree->ResumeTrim();
    m_pTree = tree;
    if (m_pTree) m_pTree->SuspendTrim();
    m_Stack.clear();
    m_Deferred.clear();
    m_bStarted = false;
    m_pLast = m_pLastParent = nullptr;
}

void clsQuadrantIterator::SetWidthRange(double maxWidth, double minWidth) {
    m_dMaxWidth = maxWidth;
    m_dMinWidth = minWidth;
}

// Tells whether a quadrant may be handed out now. False does not cut off its branch: Next has
// already put it on the stack or has finished its children.
bool clsQuadrantIterator::Accept(clsQuadrant* candidate) {
    const double width = candidate->GetBounds().Width();
    if ((m_nFlags & QTI_WIDTH_RANGE) && (width < m_dMinWidth || width > m_dMaxWidth)) return false;
    const bool in = candidate->IsPagedIn();
    if (!in && (m_nFlags & QTI_SKIP_PAGED_OUT)) return false;
    if (in && (m_nFlags & QTI_SKIP_PAGED_IN)) return false;
    if (!in && (m_nFlags & QTI_DEFER_PAGED_OUT)) {
        // Set aside until the walk has been through the tree, so that what is in memory is dealt
        // with before anything has to be read.
        m_Deferred.push_back(candidate);
        return false;
    }
    return true;
}

// Returns 0 with a quadrant, QT_WALK_MARKER once between the tree and the deferred quadrants if
// asked for, -1 when the rectangle misses the root, -3 at the end and -4 without a tree or root.
std::int32_t clsQuadrantIterator::Next(clsQuadrant** out) {
    if (out) *out = nullptr;
    if (!m_pTree || !m_pTree->GetRoot()) return -4;
    if (!m_bStarted) {
        m_bStarted = true;
        clsQuadrant* root = m_pTree->GetRoot();
        if (m_bHasRect && !Meets(root->GetBounds(), m_Rect)) return -1;
        // The position is the last slot looked at; -1 means none yet.
        m_Stack.push_back({root, -1});
        if ((m_nFlags & QTI_PREORDER) && Accept(root)) {
            m_pLast = root;
            m_pLastParent = nullptr;
            if (out) *out = root;
            return 0;
        }
    }
    while (!m_Stack.empty()) {
        Step& top = m_Stack.back();
        clsQuadrant* q = top.quadrant;
        if (top.position + 1 < 4) {
            // The position is advanced before the child is pushed: the push may move the stack's
            // storage, and the reference to the top is not valid after it.
            const std::int16_t slot = ++top.position;
            clsQuadrant* child = q->GetChild(slot);
            if (child && (!m_bHasRect || Meets(child->GetBounds(), m_Rect))) {
                m_Stack.push_back({child, -1});
                if ((m_nFlags & QTI_PREORDER) && Accept(child)) {
                    m_pLast = child;
                    m_pLastParent = q;
                    m_nLastSlot = slot;
                    if (out) *out = child;
                    return 0;
                }
            }
        } else {
            m_Stack.pop_back();
            if ((m_nFlags & QTI_POSTORDER) && Accept(q)) {
                m_pLast = q;
                // The quadrant itself is already off the stack, so the new top is its parent, and
                // the parent's position is the slot it came from.
                m_pLastParent = m_Stack.empty() ? nullptr : m_Stack.back().quadrant;
                m_nLastSlot = m_Stack.empty() ? -1 : m_Stack.back().position;
                if (out) *out = q;
                return 0;
            }
        }
    }
    if (m_nFlags & QTI_MARKER) {
        // Cleared so that the marker comes only once and the next call goes on to the deferred
        // quadrants.
        m_nFlags &= static_cast<std::uint16_t>(~QTI_MARKER);
        return QT_WALK_MARKER;
    }
    if (!m_Deferred.empty()) {
        // Handed out from the back, the last one set aside first. Their parents were not recorded,
        // which is why GetParent does not answer for such walks.
        clsQuadrant* q = m_Deferred.back();
        m_Deferred.pop_back();
        m_pLast = q;
        m_pLastParent = nullptr;
        if (out) *out = q;
        return 0;
    }
    return -3;
}

// Speaks of the quadrant Next handed out last. It answers -1, with null and -1 stored, for the
// root and for any walk that defers paged-out quadrants.
std::int32_t clsQuadrantIterator::GetParent(clsQuadrant** parent, std::int16_t* slot) const {
    if (parent) *parent = nullptr;
    if (slot) *slot = -1;
    if ((m_nFlags & QTI_DEFER_PAGED_OUT) || !m_pLastParent) return -1;
    if (parent) *parent = m_pLastParent;
    if (slot) *slot = m_nLastSlot;
    return 0;
}

// ===================================================================================
// clsFeatureScope
// ===================================================================================

clsFeatureScope::clsFeatureScope(clsCoreDoc* document, std::int32_t areaID, clsFeatureList* list)
    : m_pDocument(document), m_pList(list), m_nAreaID(areaID) {}

namespace {
struct AreaFilter {
    QuadtreeFeatureFunc callback;
    void* context;
    std::int32_t areaID;
};
std::int32_t PassAreaOnly(clsDrawnObject* feature, void* context) {
    auto* filter = static_cast<AreaFilter*>(context);
    // Features of other areas return 0, which keeps the walk going; any other value would end it.
    if (feature->GetAreaID() != filter->areaID) return 0;
    return filter->callback(feature, filter->context);
}
}  // namespace

std::int32_t clsFeatureScope::ForEach(QuadtreeFeatureFunc callback, void* context) {
    if (!callback) return 0;
    // A list given to the scope takes precedence, and the document is then not consulted.
    if (m_pList) {
        for (std::int32_t i = 0; i < m_pList->GetCount(); ++i)
            if (clsDrawnObject* feature = ObjectAt(m_pList, i))
                if (const std::int32_t result = callback(feature, context)) return result;
        return 0;
    }
    clsDataset* world = m_pDocument ? m_pDocument->GetWorldDataSource() : nullptr;
    if (!world) return 0;
    if (m_nAreaID == UNASSIGNED_AREA_ID) {
        // The document's extent: the sheet of its area 1, all zero without one.
        Rectangle extent(0, 0, 0, 0);
        if (clsArea* first = world->GetArea(1)) first->GetSheetBounds(&extent);
        return world->ForEachFeature(callback, context, extent, -1);
    }
    clsArea* area = world->GetArea(m_nAreaID);
    if (!area) return 0;
    Rectangle bounds;
    area->GetFeatureBounds(&bounds);
    // Lives on the stack, which is enough because the walk ends before this method returns. The
    // filter is needed since features of other areas can lie within this area's bounds.
    AreaFilter filter{callback, context, m_nAreaID};
    return world->ForEachFeature(&PassAreaOnly, &filter, bounds, -1);
}
