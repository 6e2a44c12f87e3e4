/*
 * Publishes points of interest, and lists of them, to automation clients through wrapper objects
 * that look up their core object anew on every member call and answer the invalid-object error
 * when there is none. Lists hold bare pointers and enter themselves in a process-wide registry,
 * which lets Forget strip a point from every list alive. The collection walks its list with one
 * built-in cursor or hands out separate enumerators, and both ways wrap each point through
 * NewMapPointOfInterest. The member tables near the end drive both the type descriptions and the
 * late-bound calls.
 */
#include "core/automation/OAPOI.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAENUM.h"
#include "core/automation/OAINVOKE.h"
#include "core/storage/MARKSTG.h"
#include "platform/com/automation.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

namespace {

// Every list alive. Never freed: a list may outlive the statics at exit.
std::vector<clsPointOfInterestList*>& LiveLists() {
    // Created on first use, so a list constructed during static initialisation in another source
    // file still finds the registry ready.
    static auto* lists = new std::vector<clsPointOfInterestList*>();
    return *lists;
}

}  // namespace

// An element is the pointer itself, not a point. Code that exchanges elements with the list
// therefore passes the address of a pointer, as Forget does and PointOfInterestToVariant expects.
clsPointOfInterestList::clsPointOfInterestList()
    : clsList(static_cast<std::int16_t>(sizeof(clsPointOfInterest*)), nullptr) {
    LiveLists().push_back(this);
}

clsPointOfInterestList::~clsPointOfInterestList() {
    // Cleared while the list is still whole: its members and the clsList base are destroyed only
    // after this body ends.
    m_Liveness.Clear();
    std::vector<clsPointOfInterestList*>& lists = LiveLists();
    // Without this, a later Forget would call Remove on a destroyed list.
    lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
}

// Removes the point from each registered list, repeating until Remove finds no more, so duplicates
// go too: a list of A, B, A is left with B after Forget(A). The pointer is only compared, not
// followed. Nothing called in the loop may create or destroy a list, since that would change the
// vector being walked.
void clsPointOfInterestList::Forget(const clsPointOfInterest* point) {
    for (clsPointOfInterestList* list : LiveLists())
        while (list->Remove(&point) == LIST_DONE) {
        }
}

namespace oapoi {
namespace {

class clsMapPointOfInterest final
    : public clsLinkedObject<clsMapPointOfInterest, IMapPointOfInterest, IID_IMapPointOfInterest,
                             CLSID_MapPointOfInterest, clsPointOfInterest> {
public:
    static const com::MemberTable& member_table();

    HRESULT get_Serial(std::int32_t* pVal) override {
        return Read(pVal, [](const clsPointOfInterest& p) { return static_cast<std::int32_t>(p.GetID()); });
    }
    HRESULT get_MarkupFilter(std::int32_t* pVal) override {
        return Read(pVal, [](const clsPointOfInterest& p) { return p.GetMarkupFilter(); });
    }
    HRESULT put_MarkupFilter(std::int32_t value) override {
        return Change([&](clsPointOfInterest& p) { p.SetMarkupFilter(value); });
    }
    HRESULT get_Tag(std::int32_t* pVal) override {
        return Read(pVal, [](const clsPointOfInterest& p) { return p.GetTag(); });
    }
    HRESULT put_Tag(std::int32_t value) override {
        return Change([&](clsPointOfInterest& p) { p.SetTag(value); });
    }

private:
    // Shared path of the getters. The target is checked before the result pointer, so a wrapper
    // whose point is gone answers the invalid-object error even for a null pVal, and *out is
    // written only on success.
    template <class F>
    HRESULT Read(std::int32_t* out, F&& read) {
        clsMemberFrame frame;
        clsPointOfInterest* point = GetTarget();
        if (!point) return InvalidObject();
        if (!out) return E_POINTER;
        *out = read(*point);
        return S_OK;
    }
    // Counterpart of Read for the setters: the change runs only when the point is still there, and
    // the value is passed on without a range check here.
    template <class F>
    HRESULT Change(F&& change) {
        clsMemberFrame frame;
        clsPointOfInterest* point = GetTarget();
        if (!point) return InvalidObject();
        change(*point);
        return S_OK;
    }
};

class clsMapPointsOfInterest final
    : public clsLinkedObject<clsMapPointsOfInterest, IMapPointsOfInterest, IID_IMapPointsOfInterest,
                             CLSID_MapPointsOfInterest, clsPointOfInterestList> {
public:
    static const com::MemberTable& member_table();

    // Must run before a client gets the object, which is why NewMapPointsOfInterest calls it from
    // the creation callback. The cursor and the link both refer to the same list; m_pOwned is set
    // only when this object is to delete it.
    void Attach(clsPointOfInterestList* list, bool ownsList) {
        SetTarget(list);
        if (ownsList) m_pOwned.reset(list);
        m_Cursor.SetList(list);
    }

    HRESULT get_Count(std::int32_t* pVal) override {
        return OnList([&](clsPointOfInterestList& list) {
            if (!pVal) return E_POINTER;
            *pVal = list.GetCount();
            return S_OK;
        });
    }
    // The end of the list is S_OK with a null result, not an error: over two points, the third
    // call gives null, and First makes the next call start over. The position belongs to this
    // object, so all clients holding it share it.
    HRESULT Next(IMapPointOfInterest** pVal) override {
        return OnList([&](clsPointOfInterestList&) {
            if (!pVal) return E_POINTER;
            *pVal = nullptr;
            clsPointOfInterest* point = nullptr;
            if (m_Cursor.Next(&point) != LIST_DONE || !point) return S_OK;
            *pVal = NewMapPointOfInterest(point);
            return *pVal ? S_OK : E_OUTOFMEMORY;
        });
    }
    HRESULT First() override {
        return OnList([&](clsPointOfInterestList&) {
            m_Cursor.Reset();
            return S_OK;
        });
    }
    // The enumerator is given the list and not m_Cursor, so a client's enumeration does not move
    // the position Next uses.
    HRESULT NewEnum(IUnknown** pVal) override {
        return OnList([&](clsPointOfInterestList& list) {
            if (!pVal) return E_POINTER;
            *pVal = NewEnumerator(&list, &PointOfInterestToVariant, identity());
            return *pVal ? S_OK : E_OUTOFMEMORY;
        });
    }

private:
    // Every member goes through here, so one called when the list is gone returns the error
    // without running its body and leaves *pVal untouched.
    template <class F>
    HRESULT OnList(F&& body) {
        clsMemberFrame frame;
        clsPointOfInterestList* list = GetTarget();
        return list ? body(*list) : InvalidObject();
    }

    // Before the cursor, so the cursor's iterator leaves the list before an owned list goes.
    std::unique_ptr<clsPointOfInterestList> m_pOwned;
    clsIteratorHolder m_Cursor{nullptr};
};

using oainvoke::params::kLong;
using oainvoke::params::kRetDispatch;
using oainvoke::params::kRetLong;
using oainvoke::params::kRetUnknown;
using oainvoke::Does;
using oainvoke::Gives;
using oainvoke::Takes;
using namespace oainvoke::kinds;

using P = clsMapPointOfInterest;
constexpr com::Member kPoiMembers[] = {
    {"Serial", AUTO, GET, kRetLong, &Gives<&P::get_Serial, com::VT_I4>},
    {"MarkupFilter", AUTO, GET, kRetLong, &Gives<&P::get_MarkupFilter, com::VT_I4>},
    {"MarkupFilter", AUTO, PUT, kLong, &Takes<&P::put_MarkupFilter, com::VT_I4>},
    {"Tag", AUTO, GET, kRetLong, &Gives<&P::get_Tag, com::VT_I4>},
    {"Tag", AUTO, PUT, kLong, &Takes<&P::put_Tag, com::VT_I4>},
};

using C = clsMapPointsOfInterest;
// DISPID_NEWENUM is the fixed id by which automation clients find the enumerator for a For Each
// loop, so that entry cannot take an automatic id like the others.
constexpr com::Member kCollectionMembers[] = {
    {"Count", AUTO, GET, kRetLong, &Gives<&C::get_Count, com::VT_I4>},
    {"Next", AUTO, FUNC, kRetDispatch, &Gives<&C::Next, com::VT_DISPATCH>},
    {"First", AUTO, FUNC, {}, &Does<&C::First>},
    {"_NewEnum", com::DISPID_NEWENUM, FUNC, kRetUnknown, &Gives<&C::NewEnum, com::VT_UNKNOWN>},
};

// Derived from the same tables that member_table uses, so a member added there reaches both the
// type description and the late-bound dispatch.
constexpr auto kPoiFuncs = com::describe_members(kPoiMembers);
constexpr auto kCollectionFuncs = com::describe_members(kCollectionMembers);
const com::InterfaceDesc kIMapPointOfInterestDesc{"IMapPointOfInterest", IID_IMapPointOfInterest,
                                                  com::InterfaceKind::Dual, kPoiFuncs};
const com::InterfaceDesc kIMapPointsOfInterestDesc{"IMapPointsOfInterest", IID_IMapPointsOfInterest,
                                                   com::InterfaceKind::Dual, kCollectionFuncs};
const com::ImplDesc kPoiFaces[] = {{&kIMapPointOfInterestDesc, com::IMPLTYPEFLAG_FDEFAULT}};
const com::ImplDesc kCollectionFaces[] = {{&kIMapPointsOfInterestDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: the control hands these out.
const com::CoClassDesc kMapPointOfInterestClassDesc{"MapPointOfInterest", CLSID_MapPointOfInterest, false,
                                                    kPoiFaces};
const com::CoClassDesc kMapPointsOfInterestClassDesc{"MapPointsOfInterest", CLSID_MapPointsOfInterest, false,
                                                     kCollectionFaces};

// Kept below the descriptions they refer to: namespace-scope objects in one source file are
// initialised in order of declaration.
const clsOrbelCoreEntry kIMapPointOfInterestEntry(kIMapPointOfInterestDesc, &clsMapPointOfInterest::member_table);
const clsOrbelCoreEntry kMapPointOfInterestClassEntry(kMapPointOfInterestClassDesc);
const clsOrbelCoreEntry kIMapPointsOfInterestEntry(kIMapPointsOfInterestDesc, &clsMapPointsOfInterest::member_table);
const clsOrbelCoreEntry kMapPointsOfInterestClassEntry(kMapPointsOfInterestClassDesc);

const com::MemberTable& clsMapPointOfInterest::member_table() {
    static const com::MemberTable table(kPoiMembers, &kIMapPointOfInterestDesc);
    return table;
}
const com::MemberTable& clsMapPointsOfInterest::member_table() {
    static const com::MemberTable table(kCollectionMembers, &kIMapPointsOfInterestDesc);
    return table;
}

}  // namespace
}  // namespace oapoi

IMapPointOfInterest* NewMapPointOfInterest(clsPointOfInterest* point) {
    if (!point) return nullptr;
    return NewLinkedObject<oapoi::clsMapPointOfInterest>(point);
}

// With ownsList the caller gives up the list whatever the outcome: the object holds it through
// m_pOwned, or the list is deleted here when no object could be made. Without it, the list stays
// the caller's in both cases.
IMapPointsOfInterest* NewMapPointsOfInterest(clsPointOfInterestList* list, bool ownsList) {
    IMapPointsOfInterest* made = NewAutomationObject<oapoi::clsMapPointsOfInterest>(
        [&](oapoi::clsMapPointsOfInterest& object) { object.Attach(list, ownsList); });
    if (!made && ownsList) delete list;
    return made;
}

// Converts one list element for the enumerator. The element is the address of a stored pointer,
// and a null entry is refused before out is touched.
HRESULT PointOfInterestToVariant(const void* element, VARIANT* out) {
    if (!element || !out) return E_INVALIDARG;
    clsPointOfInterest* point = nullptr;
    std::memcpy(&point, element, sizeof point);
    if (!point) return E_INVALIDARG;
    // Initialises without releasing earlier contents, so out must not hold a value that still
    // needs clearing. On success the new object's reference belongs to the variant, and
    // VariantClear releases it.
    VariantInit(out);
    out->vt = com::VT_DISPATCH;
    out->pdispVal = NewMapPointOfInterest(point);
    return out->pdispVal ? S_OK : E_OUTOFMEMORY;
}
