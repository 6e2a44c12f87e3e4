// MapFeatures: the collection of features the engine hands out wherever a member answers a
// set of them (queries, the selection, new and changed features, events). A client walks it
// with a cursor, looks members up by key (area ID, feature ID) or index, narrows it by class
// or area and searches it geometrically.
//
// A collection works over a source list of drawn objects and a feature list (a clsFeatureList,
// ordered by key) on which lookups, filters and searches run. Over a feature list the two are
// the same; a deferred collection over any list of drawn objects builds its feature list at
// the first member that needs it and writes changes back to the source list. A collection
// over a list it does not own links to it weakly when the list carries a liveness token (the
// active selection, a document's new or changed features): once the list is gone every member
// answers "Invalid object" (0x80040200), as one made over no list does. A collection is tied to
// the document whose features it lists: the document's end withdraws its lists (those it
// owns or built let go of their features while they all still live), and it answers the same.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsCoreDoc;
class clsFeatureList;
class clsList;
struct IMapFeature;
struct IMapObject;
struct IMapPolyRegion;

// MapFeatures has no identifiers in the type library: these are our own.
inline constexpr IID IID_IMapFeatures{0x3C0B7E43, 0x52A9, 0x4D1E, {0x9F, 0x21, 0x6A, 0x84, 0x0D, 0x17, 0xB5, 0x01}};
inline constexpr CLSID CLSID_MapFeatures{0x3C0B7E44, 0x52A9, 0x4D1E, {0x9F, 0x21, 0x6A, 0x84, 0x0D, 0x17, 0xB5, 0x01}};

// How a collection takes new members.
enum MapFeaturesMode : std::int32_t {
    MAPFEATURES_READ_ONLY = 0,  // Add, AddObject and AddFeature answer E_FAIL
    MAPFEATURES_BY_REFERENCE = 1,
    MAPFEATURES_COPIES = 2,  // each added object is replaced by its clone
};

// The members in interface order. Features go out as their wrappers' IMapFeature; no feature:
// null and S_FALSE. X, Y and tolerances are interface units.
struct IMapFeatures : IDispatch {
    virtual HRESULT Item(std::int32_t AID, std::int32_t FID, IMapFeature** pVal) = 0;
    // Zero-based, in key order.
    virtual HRESULT ItemByIndex(std::int32_t Index, IMapFeature** pVal) = 0;
    virtual HRESULT get_Count(std::int32_t* pVal) = 0;
    // Absent keys are ignored; the cursor goes back before the first.
    virtual HRESULT Remove(std::int32_t AID, std::int32_t FID) = 0;
    // E_FAIL for null or an object that is no feature of this engine.
    virtual HRESULT RemoveFeature(IMapFeature* Feature) = 0;
    // The cursor stays where it was.
    virtual HRESULT RemoveAll() = 0;
    // The feature of that key in the current document; none found changes nothing.
    virtual HRESULT Add(std::int32_t AID, std::int32_t FID) = 0;
    virtual HRESULT Next(IMapFeature** pVal) = 0;
    // Both 0x7fffffff at the end.
    virtual HRESULT NextIDs(std::int32_t* AID, std::int32_t* FID) = 0;
    // From before the first to the last.
    virtual HRESULT Previous(IMapFeature** pVal) = 0;
    // The cursor's position: -1 before the first.
    virtual HRESULT get_Bookmark(std::int32_t* pVal) = 0;
    // Puts the cursor at the position (below -1: before the first; past the end: on the
    // last, so that Next answers null).
    virtual HRESULT put_Bookmark(std::int32_t newVal) = 0;
    virtual HRESULT First() = 0;
    virtual HRESULT Last() = 0;
    // The cursor on the feature; not there: null, S_FALSE and the cursor reset.
    virtual HRESULT MoveTo(std::int32_t AID, std::int32_t FID, IMapFeature** pVal) = 0;
    virtual HRESULT IncludesFeature(std::int32_t AID, std::int32_t FID, VARIANT_BOOL* pVal) = 0;
    // By IsKindOf: the class and those derived from it.
    virtual HRESULT RejectByClass(std::int32_t ClassID) = 0;
    virtual HRESULT SelectByClass(std::int32_t ClassID) = 0;
    virtual HRESULT RejectByAreaID(std::int32_t AreaID) = 0;
    virtual HRESULT SelectByAreaID(std::int32_t AreaID) = 0;
    // The vertex searches pass over the feature the cursor last delivered.
    virtual HRESULT FindNearestVertex(double X, double Y, IMapFeature** pVal) = 0;
    virtual HRESULT FindCoincidentVertex(double X, double Y, IMapFeature** pVal) = 0;
    // With none: a collection over nothing.
    virtual HRESULT FindCoincidentVertices(double X, double Y, IMapFeatures** pVal) = 0;
    virtual HRESULT FindCoincidentEndVertex(double X, double Y, IMapFeature** pVal) = 0;
    // Nearest vertices strictly nearer than tol; none: null and S_OK.
    virtual HRESULT FindNearCoincidentVertices(double X, double Y, double tol, IMapFeatures** pVal) = 0;
    // dist (optional, by reference) receives the distance when a feature is found.
    virtual HRESULT FindNearestSegment(double X, double Y, VARIANT* dist, IMapFeature** pVal) = 0;
    virtual HRESULT AddObject(IMapObject* mapObj) = 0;
    virtual HRESULT AddFeature(IMapFeature* mapFtr) = 0;
    // For Each: the members as their IDispatch, apart from the cursor.
    virtual HRESULT get__NewEnum(IUnknown** pVal) = 0;
    // Keeps the members mapFtrs includes; E_FAIL for null or a foreign collection.
    virtual HRESULT SelectFrom(IMapFeatures* mapFtrs) = 0;
    // The union of the members' areas.
    virtual HRESULT AsPolyRegion(IMapPolyRegion** pVal) = 0;
};

// Makers: one reference for the caller; null when no object can be made. A collection that
// owns its list deletes it with its last reference; one that does not reads and edits the
// owner's live list. The collection is tied to the document given (null: untied); the
// forms without one tie it to the current document.
ORBEL_API IMapFeatures* NewMapFeatures(clsFeatureList* list, bool ownsList, std::int32_t mode);
ORBEL_API IMapFeatures* NewMapFeatures(clsFeatureList* list, bool ownsList, std::int32_t mode, clsCoreDoc* document);
// Over any list of drawn-object pointers; the feature list is built at first use.
ORBEL_API IMapFeatures* NewMapFeaturesDeferred(clsList* list, bool ownsList, std::int32_t mode);
ORBEL_API IMapFeatures* NewMapFeaturesDeferred(clsList* list, bool ownsList, std::int32_t mode,
                                                clsCoreDoc* document);

// The feature list behind a collection the engine made (built now for a deferred one); null
// for anything else and once the collection's list is gone.
ORBEL_API clsFeatureList* MapFeaturesList(IUnknown* collection);
