// The base of every spatial query. A query carries its rectangle, its document, a query
// context deciding what it may see, the property set and sequence that display properties
// must match, and the size bounds of the spatial-bag filter. Containers offer it their
// objects one by one (Examine); what a query keeps for later sits in two collections that
// End delivers: objects held back for a second look (their property belongs to another
// sequence) and objects ordered by drawing priority, delivered from priority 0 up. A run:
// Begin, each data set's AcceptQuery (which calls RunOn), End. The view query wraps another
// query in the view's own filters.
#pragma once

#include <cstdint>
#include <memory>

#include "core/document/ACTX.h"
#include "core/export.h"
#include "orbel/DRECT.h"

class clsBucketArray;
class clsCoreDoc;
class clsDataset;
class clsDatasource;
class clsDrawnObject;
class clsFeatureList;

inline constexpr std::int32_t QUERY_TYPE = 0x2A0000;
inline constexpr std::int32_t VIEW_QUERY_TYPE = 0x420000;
inline constexpr std::int32_t DRAWING_PRIORITIES = 256;

// What a container may leave out of the offering (GetCandidateWindow): nothing, the objects
// whose bounds miss the window, or those but symbols.
inline constexpr std::int32_t CANDIDATES_ALL = 0;
inline constexpr std::int32_t CANDIDATES_MEETING = 1;
inline constexpr std::int32_t CANDIDATES_MEETING_AND_SYMBOLS = 2;

class ORBEL_API clsQuery {
public:
    clsQuery();
    // Both collections go, their references dropped.
    virtual ~clsQuery();
    clsQuery(const clsQuery&) = delete;
    clsQuery& operator=(const clsQuery&) = delete;

    // ---- Virtual operations, in slot order ----
    virtual std::int32_t GetType() const { return QUERY_TYPE; }
    virtual bool IsCancelled() { return false; }
    // Makes or empties both collections (dropping their references), forgets the context's
    // per-area verdicts and clears the no-finish flag.
    virtual void Begin();
    // Finish unless the no-finish flag is set; then both collections are emptied.
    virtual void End();
    // 0 without asking the data set when its first data source record is refused
    // (TestDatasource); else the data set's RunQuery.
    virtual std::int32_t RunOn(clsDataset* dataset, std::int16_t flags);
    // An object offered by a container; true stops the offering. The base stops at once.
    virtual bool Examine(clsDrawnObject* object);
    // A held-back object offered again after its properties were brought up to date.
    virtual bool ExamineAgain(clsDrawnObject* object) { return Examine(object); }
    // A collected object handed over at the end of the run; true ends the delivery.
    virtual bool Deliver(clsDrawnObject* object);
    // With a property set: the document brings the held-back objects' display properties
    // up to date (RefreshProperties) and they go to ExamineAgain. Then the ordered objects
    // to Deliver, priority 0 first. Each pass ends at the first true answer; both emptied.
    virtual void Finish();
    virtual bool ExamineOther(clsDrawnObject* object) { return Examine(object); }
    // Unless CANDIDATES_ALL, Examine does nothing with an object whose bounds do not meet
    // the window (touching meets), symbols aside under CANDIDATES_MEETING_AND_SYMBOLS: a
    // container that keeps its objects' bounds at hand may offer only the others, in its
    // usual order. The base offers everything.
    virtual std::int32_t GetCandidateWindow(Rectangle* window) const;

    // ---- Settings ----
    clsCoreDoc* GetDocument() const { return m_pDocument; }
    void SetDocument(clsCoreDoc* document) { m_pDocument = document; }
    Rectangle GetRect() const { return m_Rect; }
    void SetRect(Rectangle rect) { m_Rect = rect; }
    void AssignRect(const Rectangle& rect) { m_Rect = rect; }
    clsQueryContext& GetContext() { return m_Context; }
    const clsQueryContext& GetContext() const { return m_Context; }
    // The property set (0x7fffffff when none), and its sequence when asked.
    std::int32_t GetPropertyFilter(std::int16_t* sequence = nullptr) const {
        if (sequence) *sequence = m_nSequence;
        return m_nPropertySet;
    }
    void SetPropertyFilter(std::int32_t set, std::int16_t sequence) {
        m_nPropertySet = set;
        m_nSequence = sequence;
        m_bFilterKept = false;
    }
    // As SetPropertyFilter, but Begin keeps it even when it is none: for a caller that
    // chooses the filter after Begin, which the document's RunQuery calls itself.
    void KeepPropertyFilter(std::int32_t set, std::int16_t sequence) {
        SetPropertyFilter(set, sequence);
        m_bFilterKept = true;
    }
    // The upper size bound (1e308 at first) and the lower one (0), the two sizes of the
    // spatial-bag filter.
    void GetSizeLimits(double* first, double* second) const {
        if (first) *first = m_dScaleLimit;
        if (second) *second = m_dScale;
    }
    double GetScale() const { return m_dScale; }
    void SetScale(double scale) { m_dScale = scale; }
    double GetScaleLimit() const { return m_dScaleLimit; }
    void SetScaleLimit(double limit) { m_dScaleLimit = limit; }
    void SetOverrideMask(std::uint32_t mask) { m_nOverrideMask = mask; }
    std::uint32_t GetOverrideMask() const { return m_nOverrideMask; }
    void SetNoFinish(bool on) { m_bNoFinish = on; }
    bool GetNoFinish() const { return m_bNoFinish; }
    // While raised, collected objects are delivered at once instead of being ordered.
    void RaiseDirect() { ++m_nDirect; }
    void LowerDirect() {
        if (m_nDirect > 0) --m_nDirect;
    }
    std::int16_t GetDirect() const { return m_nDirect; }

    // ---- Tests and collection ----
    std::int32_t TestArea(std::int32_t areaID) { return m_Context.TestArea(areaID); }
    // Non-zero: skip the data source.
    std::int32_t TestDatasource(const clsDatasource* source) const { return m_Context.TestDatasource(source); }
    std::int32_t TestProperty(clsDrawnObject* object) const {
        return m_Context.TestProperty(object, m_nPropertySet, m_nSequence);
    }
    // The record of the marker group in the view's table (the context's test).
    std::int32_t TestMarkerProperty(std::int16_t group, const clsMarkerProperty* table) const {
        return m_Context.TestMarkerProperty(group, table);
    }
    // Holds the object back for a second look (once; a reference is taken while held).
    void AddUnmatched(clsDrawnObject* object);
    // Direct: Deliver's answer. Otherwise the object joins its priority's bucket with a
    // core reference (a priority outside 0..255 is not collected) and the answer is false.
    bool AddByPriority(std::int32_t priority, clsDrawnObject* object);
    // The held-back objects, or null before Begin.
    clsFeatureList* GetResultList() const { return m_pResults.get(); }
    // The ordered objects, or null before they are first needed.
    clsBucketArray* GetOrdered() const { return m_pOrdered.get(); }
    // Objects held back and ordered now.
    std::int32_t GetCollectedCount() const;

protected:
    // Without a property filter (and none kept): property set 2 at the document's current
    // sequence. While the document does not know set 2 the filter stays none, since every
    // object would otherwise count as of another sequence and leave the results.
    void TakeDefaultPropertyFilter();

private:
    void EmptyCollections();

    clsCoreDoc* m_pDocument = nullptr;
    Rectangle m_Rect;
    clsQueryContext m_Context;
    std::unique_ptr<clsFeatureList> m_pResults;
    std::unique_ptr<clsBucketArray> m_pOrdered;
    std::int16_t m_nDirect = 0;
    std::int32_t m_nPropertySet = 0x7fffffff;
    std::int16_t m_nSequence = 0;
    double m_dScaleLimit = 1e308;
    double m_dScale = 0.0;
    bool m_bNoFinish = false;
    bool m_bFilterKept = false;
    std::uint32_t m_nOverrideMask = 0;
};

// The query the view points and selects with: it wraps a target query (not owned), hands
// it only objects whose bounds meet the rectangle and whose display property the context
// does not refuse, and after the run takes out of the target's results the held-back
// objects whose property still does not match.
class ORBEL_API clsViewQuery : public clsQuery {
public:
    explicit clsViewQuery(clsQuery* target);
    ~clsViewQuery() override;

    std::int32_t GetType() const override { return VIEW_QUERY_TYPE; }
    // Takes the default property filter; marks the context as the view's; gives the target
    // the document, the filter and the rectangle and begins it.
    void Begin() override;
    // Ends the target; then every object it had held back whose property this query's
    // TestProperty does not pass leaves the target's feature-query results.
    void End() override;
    bool Examine(clsDrawnObject* object) override;
    // The rectangle: the target sees nothing whose bounds miss it.
    std::int32_t GetCandidateWindow(Rectangle* window) const override;

    clsQuery* GetTarget() const { return m_pTarget; }
    // After End, for a hit-query target: walks its hits in order to the first node-topology
    // polygon filled under this query's property set. Found first, the hits after it leave
    // the target's results; found later, it and the hits after it leave. The number of
    // objects removed.
    std::int32_t DropHitsBelowFilledPolygon();

private:
    clsQuery* m_pTarget;
};
