// The paged quadtree: the spatial index and in-memory cache of the features of one native
// data set. Every feature lives in exactly one quadrant; a quadrant's features are held in
// memory (paged in) or only in the quadrant's own stream (paged out). Walks, lookups and
// drawing page quadrants in on demand; a recently-used list and the Swapping settings decide
// which are written back and dropped. The tree's shape is saved separately (SaveState).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/export.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/FTRINDEX.h"
#include "orbel/DRECT.h"
#include "orbel/NOTIFY.h"

class clsCoreDoc;
class clsDrawnObject;
class clsFeatureList;
class clsQuery;
class clsQuadtree;
class clsStorageManager;
class clsTvxFile;

// ---- Notification codes ----
inline constexpr std::int32_t QTN_FEATURE_ADDED = 0xE0001;    // the feature (sent by the tree)
inline constexpr std::int32_t QTN_FEATURE_REMOVED = 0xE0002;  // the feature
inline constexpr std::int32_t QTN_TOUCHED = 0xE0003;
inline constexpr std::int32_t QTN_PAGED_IN = 0xE0005;
inline constexpr std::int32_t QTN_PAGED_OUT = 0xE0006;        // paged out or freed
inline constexpr std::int32_t QTN_TREE_REQUEST = 0xE0007;     // clsQuadtree** answered
inline constexpr std::int32_t QTN_STORAGE_REQUEST = 0x750001; // clsStorageRequest*
inline constexpr std::int32_t QTN_DEBUG_TEXT = 7;             // const char*
inline constexpr std::int32_t QTN_ROOT_CHANGED = 0xD0001;     // sent by the tree

// The walk's marker, and the status of a walk or drawing run stopped early.
inline constexpr std::int32_t QT_WALK_MARKER = static_cast<std::int32_t>(0xF78DFFFF);

// Iterator flags.
inline constexpr std::uint16_t QTI_DEFER_PAGED_OUT = 0x01;
inline constexpr std::uint16_t QTI_SKIP_PAGED_OUT = 0x02;
inline constexpr std::uint16_t QTI_SKIP_PAGED_IN = 0x04;
inline constexpr std::uint16_t QTI_PREORDER = 0x08;
inline constexpr std::uint16_t QTI_POSTORDER = 0x20;
inline constexpr std::uint16_t QTI_MARKER = 0x40;
inline constexpr std::uint16_t QTI_WIDTH_RANGE = 0x80;
// A window walk's flag (ForEachFeature), not the iterator's: the callback holds no feature
// past its call without a reference of its own, so a quadrant paged out may build for the
// walk only the features that meet the window (see clsQuadrant::ForEachFeatureIn).
inline constexpr std::uint16_t QTW_LEND = 0x100;

// PageOut modes.
inline constexpr std::int16_t QT_PAGEOUT_FREE = 0;
inline constexpr std::int16_t QT_PAGEOUT_SAVE = 1;
inline constexpr std::int16_t QT_PAGEOUT_FLUSH = 2;

// Settings defaults (section Swapping).
inline constexpr std::int16_t QT_DEFAULT_MIN_PAGED_IN = 60;
inline constexpr std::int16_t QT_DEFAULT_MAX_PAGED_IN = 120;
inline constexpr std::int16_t QT_DEFAULT_MAX_DIRTY_PAGES = 5;
inline constexpr std::int16_t QT_DEFAULT_PAGE_IN_QUERY_LIMIT = 60;

// Sizes of the placement rule, in document units.
inline constexpr double QT_CELL_UNIT = 1000000000.0;
inline constexpr double QT_SMALLEST_HALVING = 15625.0;

// The record of a storage request: the asker is filled in by the tree, the manager by the
// listener that answers.
struct clsStorageRequest {
    void* asker = nullptr;
    clsStorageManager* manager = nullptr;
};

// The callback of the feature walks: anything but 0 stops the walk and is answered.
using QuadtreeFeatureFunc = std::int32_t (*)(clsDrawnObject* feature, void* context);

// The stream name of a quadrant: "<ID div 100>\<ID mod 100>".
ORBEL_API std::string QuadrantStreamName(std::int32_t id);
// The process-wide quadrant ID counter (the next new quadrant's ID).
ORBEL_API std::int32_t GetNextQuadrantID();
ORBEL_API void SetNextQuadrantID(std::int32_t id);
// The process-wide quadrant-outline drawing switch (the document's debug command sets it).
ORBEL_API bool SetQuadrantOutlineDebug(bool on);
ORBEL_API bool GetQuadrantOutlineDebug();

class ORBEL_API clsQuadrant : public clsIndexHolder {
public:
    // id -1: a new quadrant (next ID, empty list, paged in, dirty). Any other ID: a stored
    // quadrant, paged out, with that ID and feature count. The property summary starts as a
    // copy of the owner's property map (when an owner is given).
    clsQuadrant(std::int32_t id, std::int32_t storedCount, clsQuadtree* owner = nullptr);
    // A paged-in quadrant sends QTN_PAGED_OUT first; children and held features go with it.
    virtual ~clsQuadrant();
    clsQuadrant(const clsQuadrant&) = delete;
    clsQuadrant& operator=(const clsQuadrant&) = delete;

    virtual void OnNotify(std::int32_t code, void* param, void* sender, bool* stop);
    static void HandlerThunk(std::int32_t code, void* param, void* sender, void* context, bool* stop);

    // ---- Paging ----
    bool PageIn();
    bool PageOut(std::int16_t mode);
    bool IsPagedIn() const { return m_pFeatures != nullptr; }

    // ---- Features ----
    // 0, or -1 (refused: page-in failed or the key is held already).
    std::int32_t AddFeature(clsDrawnObject* feature);
    std::int32_t RemoveFeature(clsDrawnObject* feature);
    std::int32_t RemoveFeatureByKey(std::int32_t featureID, std::int32_t areaID);
    clsDrawnObject* FindFeature(std::int32_t featureID, std::int32_t areaID);
    std::int32_t ForEachFeature(QuadtreeFeatureFunc callback, void* context);
    // The same for the held features whose bounds meet the rectangle (inclusive), tested on
    // the bounds kept beside the list, so that features that miss are never touched.
    // With lend, a quadrant paged out is not paged in for the walk: only the features whose
    // stored bounds meet are built, each handed on while the walk is in the quadrant and let
    // go after, unless its first notice (another reference, a change) made the quadrant
    // page in with it as its own.
    std::int32_t ForEachFeatureIn(QuadtreeFeatureFunc callback, void* context, const Rectangle& rect,
                                  bool lend = false);
    // False only when none of the quadrant's features can meet the rectangle (inclusive), as
    // far as the quadrant knows without reading its stream: the extent of its features is
    // known from its last page-in on (or its making) and kept while it is paged out.
    bool MayHoldIn(const Rectangle& rect);
    // Offers each held feature to the query's Examine: 0, -1 when one answered true or the
    // page-in failed. Under a candidate window only those whose bounds meet it, and the
    // loose ones, in list order.
    std::int32_t Query(clsQuery* query);
    // Records every held feature's ID with this quadrant's ID in its area's index.
    bool Reindex(bool markDirty);
    // The held list while paged in, else none.
    clsFeatureList* GetFeatures() const { return m_pFeatures.get(); }

    // ---- Shape ----
    clsQuadrant* CreateChild(std::int16_t slot);
    // A null quadrant over a held child destroys the child's stream first (refused without
    // a storage manager).
    bool SetChild(std::int16_t slot, clsQuadrant* quadrant);
    clsQuadrant* GetChild(std::int16_t slot) const;
    bool HasChildren() const;
    const Rectangle& GetBounds() const { return m_Bounds; }
    void SetBounds(const Rectangle& bounds) { m_Bounds = bounds; }
    // The bounds of a child slot, and the slot of a point.
    Rectangle GetChildBounds(std::int16_t slot) const;
    std::int16_t GetChildSlot(const clsDPoint& point) const;

    // ---- State ----
    std::int32_t GetID() const { return m_nID; }
    std::int32_t GetFeatureCount() const;
    std::int32_t GetStoredCount() const { return m_nStoredCount; }
    std::int32_t GetNumLocked() const { return m_nNumLocked; }
    clsPropertyList& GetPropertySummary() { return m_PropertySummary; }
    const clsPropertyList& GetPropertySummary() const { return m_PropertySummary; }
    bool IsDirty() const { return m_bDirty; }
    void SetDirty(bool dirty = true) { m_bDirty = dirty; }
    bool IsFromState() const { return m_bFromState; }
    const clsTimestamp& GetLastPageIn() const { return m_LastPageIn; }
    // Sends QTN_TOUCHED unless this is the most recently used quadrant.
    void Touch();
    clsQuadtree* GetOwner() const { return m_pOwner; }
    void SetOwner(clsQuadtree* owner);
    std::string GetStreamName() const { return QuadrantStreamName(m_nID); }

    // The storage manager the tree's listeners give; none when nobody answers.
    bool GetStorage(clsStorageManager** out);
    clsIndexStreams* GetIndexStreams() override;

    void AddHandler(void* listener, NotifyCallback callback) { m_Notifier.AddHandler(listener, callback); }
    void RemoveHandler(void* listener) { m_Notifier.RemoveHandler(listener); }
    bool Notify(std::int32_t code, void* param) { return m_Notifier.Notify(code, param, this); }

private:
    friend class clsQuadtree;
    bool ReadStream(clsStorageManager* manager, std::unique_ptr<clsFeatureList>& list, const char** failure);
    bool WriteStream(clsStorageManager* manager);
    void MergeChangedMarks();
    void Listen(clsDrawnObject* feature);
    void StopListening(clsDrawnObject* feature);
    void FreeFeatures();
    void SeriousError(const char* message);
    // The held features' bounds, in list order, and their extent: rebuilt from the list after
    // any change of the list or of a feature (ForgetBounds), when a walk needs them and when
    // the features are let go.
    void RefreshBounds();
    void ForgetBounds() { m_bBoxesValid = false; }
    // For a paged-out quadrant: true when its stream's stored bounds show that none of its
    // features meets the rectangle (inclusive), read without building them; the extent is
    // then learned from those bounds as a page-in would. False when paged in, when any
    // feature meets, or when the stream cannot tell (a record without stored bounds).
    bool StoredMisses(const Rectangle& rect);
    // The extent learned from a paged-out quadrant's stored bounds, as a page-in would.
    void LearnExtent(const std::vector<Rectangle>& stored);
    // A window walk of a paged-out quadrant that builds only the features whose stored
    // bounds meet the window and hands those on (lent, see m_pLent). False, nothing handed
    // on, when the stream cannot tell (the caller then pages the quadrant in whole).
    bool WalkStored(QuadtreeFeatureFunc callback, void* context, const Rectangle& rect, std::int32_t* result);
    // A page-in's list takes the lent features in place of the ones it read.
    void TakeBackLent(clsFeatureList& list);
    void FreeLent();
    static void LentThunk(std::int32_t code, void* param, void* sender, void* context, bool* stop);

    clsQuadtree* m_pOwner;
    Rectangle m_Bounds;
    clsQuadrant* m_pChildren[4] = {nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<clsFeatureList> m_pFeatures;
    // While a window walk of the quadrant paged out runs: the features it built and handed on
    // (not owning, key order). The quadrant listens to each: the first notice one sends that
    // tells of a change or of another holder pages the quadrant in, and a page-in takes the
    // lent features in place of the ones it reads, so that a feature handed on that anyone
    // keeps or changes is the quadrant's own. Freed when the walk leaves the quadrant.
    std::unique_ptr<clsFeatureList> m_pLent;
    clsQuadrant* m_pNext = nullptr;  // older in the recently-used list
    clsQuadrant* m_pPrev = nullptr;  // newer
    std::int32_t m_nID;
    bool m_bDirty = false;
    clsPropertyList m_PropertySummary;
    bool m_bFromState = false;
    std::int32_t m_nStoredCount = 0;
    std::int32_t m_nNumLocked = 0;
    clsTimestamp m_LastPageIn;
    clsNotifier m_Notifier;
    struct FeatureBox {
        double minX, minY, maxX, maxY;
        clsDrawnObject* feature;
    };
    std::vector<FeatureBox> m_Boxes;
    bool m_bBoxesValid = false;
    std::uint32_t m_nBoxesMade = 0;  // counts RefreshBounds, so a walk sees the boxes change under it
    // A packed tree over the boxes (memory only), made when a window walk first needs it and
    // gone with the boxes: nodes of up to 16 boxes, then of up to 16 nodes, each with their
    // extent, so that a small window reads a few nodes instead of every box. The nodes' boxes
    // are floats rounded outward (half the memory to read); the leaves hold a copy of their
    // features' boxes side by side, so the walk never reads the list-ordered boxes.
    struct BoxNode {
        float minX, minY, maxX, maxY;
        std::uint32_t first, count;  // into m_LeafBoxes for a leaf, into m_BoxNodes above
    };
    struct LeafBox {
        double minX, minY, maxX, maxY;
        clsDrawnObject* feature;
        std::uint32_t index;  // into m_Boxes
    };
    struct Candidate {
        std::uint32_t index;  // into m_Boxes
        clsDrawnObject* feature;
        bool operator<(const Candidate& other) const { return index < other.index; }
        bool operator==(const Candidate& other) const { return index == other.index; }
    };
    std::vector<LeafBox> m_LeafBoxes;  // the boxes of features in leaf order
    std::vector<BoxNode> m_BoxNodes;   // the leaves first, the root last
    std::uint32_t m_nLeafNodes = 0;
    bool m_bBoxTreeValid = false;
    // Features whose bounds follow something that changes without a notice of theirs (a
    // symbol's shape, a user object's component), ascending: a query is offered them
    // whatever their kept box says.
    std::vector<std::uint32_t> m_Loose;
    std::vector<Candidate> m_Found;  // the walk's candidates (a walk within a walk has its own)
    bool m_bFinding = false;
    void MakeBoxTree();
    // The features whose boxes meet the window (inclusive), with the loose ones when asked,
    // in list order.
    void BoxesMeeting(const Rectangle& rect, bool loose, std::vector<Candidate>& out);
    // Visits, in list order, the held features whose bounds meet the rectangle (and the loose
    // ones when asked); a visit that answers non-zero stops the walk with its answer.
    template <class Visit>
    std::int32_t VisitMeeting(const Rectangle& rect, bool loose, Visit visit);
    // The extent of the features (none held: empty), a superset after removals; unknown for
    // a quadrant read from the state until its first page-in.
    bool m_bExtentKnown = false;
    bool m_bExtentEmpty = true;
    double m_ExtentMinX = 0, m_ExtentMinY = 0, m_ExtentMaxX = 0, m_ExtentMaxY = 0;
    // The extent cut into 8 x 8 cells, bit 8 * row + column set when a feature's bounds meet
    // the cell: a window over the extent's empty cells alone finds nothing either.
    std::uint64_t m_nOccupied = 0;
    std::uint64_t OccupiedCells(double minX, double minY, double maxX, double maxY) const;
};

class ORBEL_API clsQuadtree : public clsIndexHolder {
public:
    // Reads the Swapping settings (from the given settings file, else the current
    // document's); no root.
    explicit clsQuadtree(const char* settingsFile = nullptr);
    virtual ~clsQuadtree();
    clsQuadtree(const clsQuadtree&) = delete;
    clsQuadtree& operator=(const clsQuadtree&) = delete;

    virtual void OnNotify(std::int32_t code, void* param, void* sender, bool* stop);
    static void HandlerThunk(std::int32_t code, void* param, void* sender, void* context, bool* stop);

    // ---- Root ----
    bool CreateRoot(const Rectangle& bounds);
    void SetRoot(clsQuadrant* root);
    clsQuadrant* GetRoot() const { return m_pRoot; }
    void GetBounds(Rectangle* out) const;

    // ---- Features ----
    clsQuadrant* FindQuadrantFor(clsDrawnObject* feature, bool create);
    // 0, or -1 (index left as it was) when no quadrant takes the feature.
    std::int32_t AddFeature(clsDrawnObject* feature);
    std::int32_t AddFeatures(clsFeatureList* list);
    std::int32_t RemoveFeature(clsDrawnObject* feature);
    std::int32_t RemoveFeatureByKey(std::int32_t featureID, std::int32_t areaID, const Rectangle* rect);
    std::int32_t RemoveFeatures(clsFeatureList* list);
    clsDrawnObject* FindFeature(std::int32_t featureID, std::int32_t areaID, const Rectangle* rect,
                                bool inMemoryOnly);
    // flags -1 means QTI_DEFER_PAGED_OUT; iterator flags, and QTW_LEND for a window walk.
    std::int32_t ForEachFeature(QuadtreeFeatureFunc callback, void* context, const Rectangle* rect,
                                std::int16_t flags);
    // flags -1 means 0xC1.
    std::int32_t QueryForDraw(clsQuery* query, std::int16_t flags);

    // ---- Shape and state ----
    std::int32_t GetNumQuadrants();
    std::int32_t PruneEmpty();
    bool ReindexAll(bool markDirty);
    bool SaveState(clsTvxFile* writer);
    bool Trim();
    void BeginBulk() { ++m_nBulkCount; }
    void EndBulk();
    std::int32_t GetBulkCount() const { return m_nBulkCount; }

    // ---- Settings and paging state ----
    void SetPageInQueryLimit(std::int32_t limit) { m_nPageInQueryLimit = limit; }
    std::int32_t GetPageInQueryLimit() const { return m_nPageInQueryLimit; }
    std::int32_t GetMinPagedIn() const { return m_nMinPagedIn; }
    std::int32_t GetMaxPagedIn() const { return m_nMaxPagedIn; }
    std::int32_t GetMaxDirtyPages() const { return m_nMaxDirtyPages; }
    std::int32_t GetPagedInCount() const { return m_nPagedInCount; }
    // Paged-in quadrants of every tree of the process.
    static std::int32_t GetPagedInQuadrantCount();
    // The most recently used quadrant and the least.
    clsQuadrant* GetMruHead() const { return m_pMruHead; }
    clsQuadrant* GetMruTail() const { return m_pMruTail; }
    void SuspendTrim() { ++m_nTrimSuspend; }
    // When the last suspension ends, quadrants paged in meanwhile are trimmed back to the
    // limit, so that walk after walk cannot pile them up.
    void ResumeTrim();
    std::int16_t GetTrimSuspend() const { return m_nTrimSuspend; }

    // After the user cancelled an unreadable quadrant, nothing more is paged in or out and
    // the state is not saved: the document keeps its last good state.
    bool IsHalted() const { return m_bHalted; }
    void Halt() { m_bHalted = true; }

    // The document's property map new quadrants copy into their summary (kept by the caller).
    void SetPropertyMap(const clsPropertyList* map) { m_pPropertyMap = map; }
    const clsPropertyList* GetPropertyMap() const { return m_pPropertyMap; }
    // The document whose settings and compression apply (may be none).
    void SetDocument(clsCoreDoc* document) { m_pDocument = document; }
    clsCoreDoc* GetDocument() const { return m_pDocument; }

    // The tree's quadrant of that ID, or none.
    clsQuadrant* GetQuadrant(std::int32_t id) const;

    bool GetStorage(clsStorageManager** out);
    clsIndexStreams* GetIndexStreams() override;

    void AddHandler(void* listener, NotifyCallback callback) { m_Notifier.AddHandler(listener, callback); }
    void RemoveHandler(void* listener) { m_Notifier.RemoveHandler(listener); }
    bool Notify(std::int32_t code, void* param) { return m_Notifier.Notify(code, param, this); }

private:
    friend class clsQuadrant;
    // The quadrant the index names, when it lies within the search rectangle.
    clsQuadrant* IndexedQuadrant(std::int32_t id, const Rectangle* rect) const;
    // Quadrants by ID, so that the one the index names is found without a walk.
    std::unordered_map<std::int32_t, clsQuadrant*> m_Quadrants;
    void MoveToHead(clsQuadrant* quadrant);
    void Unlink(clsQuadrant* quadrant);
    bool ReplaceFeature(clsQuadrant* from, clsDrawnObject* feature);
    bool GrowRoot(const Rectangle& bounds, bool create);
    std::unique_ptr<clsIndexStreams> m_pIndexStreams;
    clsStorageManager* m_pIndexManager = nullptr;

    clsQuadrant* m_pRoot = nullptr;
    clsQuadrant* m_pMruHead = nullptr;
    clsQuadrant* m_pMruTail = nullptr;
    std::int32_t m_nPagedInCount = 0;
    std::int16_t m_nTrimSuspend = 0;
    std::int32_t m_nMinPagedIn;
    std::int32_t m_nMaxDirtyPages;
    std::int32_t m_nMaxPagedIn;
    std::int32_t m_nPageInQueryLimit;
    std::int32_t m_nBulkCount = 0;
    bool m_bHalted = false;
    const clsPropertyList* m_pPropertyMap = nullptr;
    clsCoreDoc* m_pDocument = nullptr;
    // The quadrant whose page-in is being announced: trimming passes it over.
    clsQuadrant* m_pPagingIn = nullptr;
    // The quadrant a feature is leaving while it is placed anew: trimming passes it over too.
    clsQuadrant* m_pPinned = nullptr;
    clsNotifier m_Notifier;
};

class ORBEL_API clsQuadrantIterator {
public:
    // Holds the tree's trimming off while it lives.
    clsQuadrantIterator(clsQuadtree* tree, std::uint16_t flags, const Rectangle* rect);
    virtual ~clsQuadrantIterator();
    clsQuadrantIterator(const clsQuadrantIterator&) = delete;
    clsQuadrantIterator& operator=(const clsQuadrantIterator&) = delete;

    // 0 with a quadrant, QT_WALK_MARKER once (flag 0x40), -3 at the end, -4 without a root,
    // -1 when the root does not meet the rectangle.
    std::int32_t Next(clsQuadrant** out);
    // The parent and child slot of the quadrant last returned; -1 when deferring or at the root.
    std::int32_t GetParent(clsQuadrant** parent, std::int16_t* slot) const;
    void SetWidthRange(double maxWidth, double minWidth);
    // Moves the iterator to another tree (the walk starts again).
    void SetTree(clsQuadtree* tree);

private:
    struct Step {
        clsQuadrant* quadrant;  // null: the start marker
        std::int16_t position;
    };
    bool Accept(clsQuadrant* candidate);

    clsQuadtree* m_pTree;
    std::vector<Step> m_Stack;
    std::vector<clsQuadrant*> m_Deferred;
    std::uint16_t m_nFlags;
    bool m_bHasRect;
    Rectangle m_Rect;
    double m_dMinWidth = -1e308;
    double m_dMaxWidth = 1e308;
    bool m_bStarted = false;
    clsQuadrant* m_pLast = nullptr;
    clsQuadrant* m_pLastParent = nullptr;
    std::int16_t m_nLastSlot = -1;
};

// The features to visit: those of the list when one is given, else those of the area, else
// every feature of the document.
class ORBEL_API clsFeatureScope {
public:
    clsFeatureScope(clsCoreDoc* document, std::int32_t areaID, clsFeatureList* list = nullptr);
    std::int32_t ForEach(QuadtreeFeatureFunc callback, void* context);

private:
    clsCoreDoc* m_pDocument;
    clsFeatureList* m_pList;
    std::int32_t m_nAreaID;
};
