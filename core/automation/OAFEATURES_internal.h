// IMapFeatures' members once, for every face that begins with them: MapFeatures here and
// MapSelection (OASEL), whose selection is both its source and its feature list. The cursor,
// the lookups, the edits, the filters and the searches live in clsFeatureCollection; a class
// over it gives its error record, its identity and Add's lookup. Its late-bound entries
// (FeaturesMemberEntries) begin the table of every such face.
//
// A collection made over a document's features is tied to that document by a watched link:
// the document's end withdraws the collection's lists (its own ones let go of their features
// while they all still live), and from then on every member answers as one over nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/automation/OABASE.h"
#include "core/automation/OAFEATURES.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OASEL.h"
#include "core/automation/OAWRAP.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/view/MAPOBJ.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"

class clsCoreDoc;

namespace oafeatures {

template <class Face>
class clsFeatureCollection : public Face {
public:
    HRESULT Item(std::int32_t AID, std::int32_t FID, IMapFeature** pVal) override;
    HRESULT ItemByIndex(std::int32_t Index, IMapFeature** pVal) override;
    HRESULT get_Count(std::int32_t* pVal) override;
    HRESULT Remove(std::int32_t AID, std::int32_t FID) override;
    HRESULT RemoveFeature(IMapFeature* Feature) override;
    HRESULT RemoveAll() override;
    HRESULT Add(std::int32_t AID, std::int32_t FID) override;
    HRESULT Next(IMapFeature** pVal) override;
    HRESULT NextIDs(std::int32_t* AID, std::int32_t* FID) override;
    HRESULT Previous(IMapFeature** pVal) override;
    HRESULT get_Bookmark(std::int32_t* pVal) override;
    HRESULT put_Bookmark(std::int32_t newVal) override;
    HRESULT First() override;
    HRESULT Last() override;
    HRESULT MoveTo(std::int32_t AID, std::int32_t FID, IMapFeature** pVal) override;
    HRESULT IncludesFeature(std::int32_t AID, std::int32_t FID, VARIANT_BOOL* pVal) override;
    HRESULT RejectByClass(std::int32_t ClassID) override;
    HRESULT SelectByClass(std::int32_t ClassID) override;
    HRESULT RejectByAreaID(std::int32_t AreaID) override;
    HRESULT SelectByAreaID(std::int32_t AreaID) override;
    HRESULT FindNearestVertex(double X, double Y, IMapFeature** pVal) override;
    HRESULT FindCoincidentVertex(double X, double Y, IMapFeature** pVal) override;
    HRESULT FindCoincidentVertices(double X, double Y, IMapFeatures** pVal) override;
    HRESULT FindCoincidentEndVertex(double X, double Y, IMapFeature** pVal) override;
    HRESULT FindNearCoincidentVertices(double X, double Y, double tol, IMapFeatures** pVal) override;
    HRESULT FindNearestSegment(double X, double Y, VARIANT* dist, IMapFeature** pVal) override;
    HRESULT AddObject(IMapObject* mapObj) override;
    HRESULT AddFeature(IMapFeature* mapFtr) override;
    HRESULT get__NewEnum(IUnknown** pVal) override;
    HRESULT SelectFrom(IMapFeatures* mapFtrs) override;
    HRESULT AsPolyRegion(IMapPolyRegion** pVal) override;

    // The feature list, built now for a deferred collection; null once the list is gone.
    clsFeatureList* GetFeatureList();

protected:
    clsFeatureCollection() = default;
    // Deletes a separate feature list, and the source list when owned.
    ~clsFeatureCollection();

    // Over a feature list that is its own source, tied to the document given (null: none).
    void Init(clsFeatureList* list, bool owns, std::int32_t mode, clsCoreDoc* document);
    // Over any list of drawn objects; the feature list is built at first use.
    void InitDeferred(clsList* list, bool owns, std::int32_t mode, clsCoreDoc* document);
    // The source list while it lives; null for a collection over nothing.
    clsList* Source() const;

    // The failure of every member while the list is missing, with the class's error record.
    virtual HRESULT InvalidCollection() = 0;
    // What an enumerator holds while it walks.
    virtual IUnknown* CollectionIdentity() = 0;
    // Add's look-up of a key in the current document.
    virtual clsDrawnObject* FindToAdd(std::int32_t AID, std::int32_t FID);

private:
    // The document's end: the lists the collection keeps go, their references dropped; a
    // list someone else keeps is forgotten untouched.
    struct DocumentTie final : clsWatchedLink<clsCoreDoc> {
        explicit DocumentTie(clsFeatureCollection& owner) : collection(owner) {}
        void Ended() override { collection.Withdraw(); }
        clsFeatureCollection& collection;
    };

    void Take(clsList* list, bool owns, std::int32_t mode, clsCoreDoc* document);
    void Withdraw();
    void EnsureFeatureList();
    void WriteBackToSource();
    clsFeatureList& Features();
    template <class F>
    HRESULT Member(F&& body);
    template <class F>
    HRESULT Narrow(F&& filter);
    void Probe(double x, double y, clsDrawnObject* skip);
    template <class F>
    HRESULT Search(double x, double y, bool skipCursor, IMapFeature** out, F&& run);

    // ---- The cursor ----
    void Reset();
    clsListIterator* Cursor(clsList& source);
    clsDrawnObject* Step(clsList& source, bool forward);
    void Place(clsList& source, std::int32_t index);
    HRESULT Deliver(clsDrawnObject* object, IMapFeature** out);
    clsDrawnObject* Seek(clsList& source, std::int32_t area, std::int32_t id);

    // ---- Changes ----
    HRESULT RemoveKey(std::int32_t area, std::int32_t id);
    void DropKey(std::int32_t area, std::int32_t id);
    bool TakeIn(clsDrawnObject* object, bool toSource);
    HRESULT AddBehind(IUnknown* face, clsDrawnObject* (*behind)(IUnknown*));

    clsList* m_pSource = nullptr;
    clsFeatureList* m_pLinked = nullptr;
    clsWeakLink<clsFeatureList> m_Link;
    bool m_bOwns = false;
    std::int32_t m_nMode = MAPFEATURES_BY_REFERENCE;
    clsIteratorHolder m_Cursor{nullptr};
    clsDrawnObject* m_pCursorObject = nullptr;
    clsFeatureList* m_pFeatures = nullptr;
    clsHitQuery m_Query;
    clsFeaturePoint m_Probe;
    DocumentTie m_Document{*this};
};

extern template class clsFeatureCollection<IMapFeatures>;
extern template class clsFeatureCollection<IMapSelection>;

// Whether the object is one of this engine's collections (a MapFeatures or a live
// MapSelection): SelectFrom walks only those.
bool IsEngineCollection(IUnknown* object);

// ---- Late binding of IMapFeatures' members ----
// The entries' parameters are those of the type library's IMapFeatures. Object arguments are
// described as VARIANTs, so that null and objects of any face reach the member, which
// refuses them.

namespace com = platform::com;

inline constexpr std::size_t kMemberCount = 31;

inline constexpr com::ParamDesc kKey[] = {{"AID", com::VT_I4}, {"FID", com::VT_I4}};
inline constexpr com::ParamDesc kKeyRet[] = {
    {"AID", com::VT_I4}, {"FID", com::VT_I4}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kKeyBool[] = {
    {"AID", com::VT_I4}, {"FID", com::VT_I4}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kKeyOut[] = {{"AID", com::VT_I4, com::PARAM_BYREF},
                                             {"FID", com::VT_I4, com::PARAM_BYREF}};
inline constexpr com::ParamDesc kIndexRet[] = {{"Index", com::VT_I4}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kFeature[] = {{"Feature", com::VT_VARIANT}};
inline constexpr com::ParamDesc kMapObject[] = {{"mapObj", com::VT_VARIANT}};
inline constexpr com::ParamDesc kMapFeature[] = {{"mapFtr", com::VT_VARIANT}};
inline constexpr com::ParamDesc kMapFeatures[] = {{"mapFtrs", com::VT_VARIANT}};
inline constexpr com::ParamDesc kClass[] = {{"ClassID", com::VT_I4}};
inline constexpr com::ParamDesc kArea[] = {{"AreaID", com::VT_I4}};
inline constexpr com::ParamDesc kXYRet[] = {
    {"X", com::VT_R8}, {"Y", com::VT_R8}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kXYTolRet[] = {
    {"X", com::VT_R8}, {"Y", com::VT_R8}, {"tol", com::VT_R8}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kXYDistRet[] = {{"X", com::VT_R8},
                                                {"Y", com::VT_R8},
                                                {"dist", com::VT_R8, com::PARAM_BYREF | com::PARAM_OPTIONAL},
                                                {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};

// The invokers of OAINVOKE.h reach the members through clsFeatureCollection, wherever that
// sits within D: the table hands D's address, which is moved to the base first.
template <class D>
using CollectionOf = typename oainvoke::ClassOf<decltype(&D::Item)>::Class;

template <class D>
CollectionOf<D>& CollectionAt(void* self) {
    return *static_cast<CollectionOf<D>*>(static_cast<D*>(self));
}

template <class D, com::Invoker Inner>
HRESULT On(void* self, const com::Call& c) {
    return Inner(&CollectionAt<D>(self), c);
}

// An object argument as the face the member takes; null when it has none.
template <class D, class Face, const IID& Iid, auto Method>
HRESULT TakesFace(void* self, const com::Call& c) {
    IUnknown* given = ObjectInVariant(c.arg(0));
    com::Ptr<Face> face = com::Ptr<Face>::query(given, Iid);
    return (CollectionAt<D>(self).*Method)(face.get());
}

template <class D>
constexpr std::array<com::Member, kMemberCount> Entries() {
    using namespace oainvoke::kinds;
    using namespace oainvoke::params;
    using oainvoke::Calls;
    using oainvoke::Does;
    using oainvoke::Gives;
    using oainvoke::Takes;
    using C = CollectionOf<D>;
    using com::VT_BOOL;
    using com::VT_DISPATCH;
    using com::VT_I4;
    using com::VT_R8;
    using com::VT_UNKNOWN;
    return {{
        {"Item", AUTO, FUNC, kKeyRet, &On<D, &Calls<&C::Item, IMapFeature*, VT_DISPATCH, VT_I4, VT_I4>>},
        {"ItemByIndex", AUTO, FUNC, kIndexRet, &On<D, &Calls<&C::ItemByIndex, IMapFeature*, VT_DISPATCH, VT_I4>>},
        {"Count", AUTO, GET, kRetLong, &On<D, &Gives<&C::get_Count, VT_I4>>},
        {"Remove", AUTO, FUNC, kKey, &On<D, &Does<&C::Remove, VT_I4, VT_I4>>},
        {"RemoveFeature", AUTO, FUNC, kFeature, &TakesFace<D, IMapFeature, IID_IMapFeature, &C::RemoveFeature>},
        {"RemoveAll", AUTO, FUNC, {}, &On<D, &Does<&C::RemoveAll>>},
        {"Add", AUTO, FUNC, kKey, &On<D, &Does<&C::Add, VT_I4, VT_I4>>},
        {"Next", AUTO, FUNC, kRetDispatch, &On<D, &Gives<&C::Next, VT_DISPATCH>>},
        {"NextIDs", AUTO, FUNC, kKeyOut,
         [](void* s, const com::Call& c) -> HRESULT {
             if (!c.arg(0).plVal || !c.arg(1).plVal) return com::E_POINTER;
             return CollectionAt<D>(s).NextIDs(c.arg(0).plVal, c.arg(1).plVal);
         }},
        {"Previous", AUTO, FUNC, kRetDispatch, &On<D, &Gives<&C::Previous, VT_DISPATCH>>},
        {"Bookmark", AUTO, GET, kRetLong, &On<D, &Gives<&C::get_Bookmark, VT_I4>>},
        {"Bookmark", AUTO, PUT, kLong, &On<D, &Takes<&C::put_Bookmark, VT_I4>>},
        {"First", AUTO, FUNC, {}, &On<D, &Does<&C::First>>},
        {"Last", AUTO, FUNC, {}, &On<D, &Does<&C::Last>>},
        {"MoveTo", AUTO, FUNC, kKeyRet, &On<D, &Calls<&C::MoveTo, IMapFeature*, VT_DISPATCH, VT_I4, VT_I4>>},
        {"IncludesFeature", AUTO, FUNC, kKeyBool,
         &On<D, &Calls<&C::IncludesFeature, VARIANT_BOOL, VT_BOOL, VT_I4, VT_I4>>},
        {"RejectByClass", AUTO, FUNC, kClass, &On<D, &Takes<&C::RejectByClass, VT_I4>>},
        {"SelectByClass", AUTO, FUNC, kClass, &On<D, &Takes<&C::SelectByClass, VT_I4>>},
        {"RejectByAreaID", AUTO, FUNC, kArea, &On<D, &Takes<&C::RejectByAreaID, VT_I4>>},
        {"SelectByAreaID", AUTO, FUNC, kArea, &On<D, &Takes<&C::SelectByAreaID, VT_I4>>},
        {"FindNearestVertex", AUTO, FUNC, kXYRet,
         &On<D, &Calls<&C::FindNearestVertex, IMapFeature*, VT_DISPATCH, VT_R8, VT_R8>>},
        {"FindCoincidentVertex", AUTO, FUNC, kXYRet,
         &On<D, &Calls<&C::FindCoincidentVertex, IMapFeature*, VT_DISPATCH, VT_R8, VT_R8>>},
        {"FindCoincidentVertices", AUTO, FUNC, kXYRet,
         &On<D, &Calls<&C::FindCoincidentVertices, IMapFeatures*, VT_DISPATCH, VT_R8, VT_R8>>},
        {"FindCoincidentEndVertex", AUTO, FUNC, kXYRet,
         &On<D, &Calls<&C::FindCoincidentEndVertex, IMapFeature*, VT_DISPATCH, VT_R8, VT_R8>>},
        {"FindNearCoincidentVertices", AUTO, FUNC, kXYTolRet,
         &On<D, &Calls<&C::FindNearCoincidentVertices, IMapFeatures*, VT_DISPATCH, VT_R8, VT_R8, VT_R8>>},
        {"FindNearestSegment", AUTO, FUNC, kXYDistRet,
         [](void* s, const com::Call& c) -> HRESULT {
             IMapFeature* found = nullptr;
             const HRESULT hr = CollectionAt<D>(s).FindNearestSegment(c.r8(0), c.r8(1), &c.arg(2), &found);
             if (SUCCEEDED(hr)) oainvoke::Store<VT_DISPATCH>(c, static_cast<com::IDispatch*>(found));
             else if (found) found->Release();
             return hr;
         }},
        {"AddObject", AUTO, FUNC, kMapObject, &TakesFace<D, IMapObject, IID_IMapObject, &C::AddObject>},
        {"AddFeature", AUTO, FUNC, kMapFeature, &TakesFace<D, IMapFeature, IID_IMapFeature, &C::AddFeature>},
        {"_NewEnum", com::DISPID_NEWENUM, FUNC, kRetUnknown, &On<D, &Gives<&C::get__NewEnum, VT_UNKNOWN>>},
        {"SelectFrom", AUTO, FUNC, kMapFeatures, &TakesFace<D, IMapFeatures, IID_IMapFeatures, &C::SelectFrom>},
        {"AsPolyRegion", AUTO, FUNC, kRetDispatch, &On<D, &Gives<&C::AsPolyRegion, VT_DISPATCH>>},
    }};
}

// The late-bound entries of IMapFeatures' members for a class D over clsFeatureCollection,
// in slot order; a table of D's own face begins with them.
template <class D>
std::span<const com::Member> FeaturesMemberEntries() {
    static constexpr auto entries = Entries<D>();
    return entries;
}

// IMapFeatures' members as the type library describes them, in slot order.
std::span<const com::FuncDesc> FeaturesFuncDescs();

}  // namespace oafeatures
