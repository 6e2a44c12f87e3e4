// MapPointOfInterest and MapPointsOfInterest: one point of interest of a document's marker
// store published to clients, and a forward-only collection of them with a standard
// enumerator. The control hands a collection to its host with each markup gesture.
//
// Neither object owns what it shows. A point of interest object holds its marker weakly, so
// once the store has removed it every member answers "Invalid object"; a collection holds
// its list weakly (and owns it only when asked to), so a collection kept past the event that
// lent it answers the same. A point of interest the store removes while a list holds it is
// taken out of that list, so no walk ever reaches it.
#pragma once

#include <cstdint>

#include "core/automation/OABASE_LIVE.h"
#include "core/export.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsPointOfInterest;

inline constexpr IID IID_IMapPointOfInterest{0x9BF1E6CB, 0x1023, 0x7EF2, {0xC6, 0x2B, 0x8B, 0x1D, 0x1A, 0x4F, 0x75, 0x6E}};
inline constexpr CLSID CLSID_MapPointOfInterest{
    0x9BF1E6CA, 0x1023, 0x7EF2, {0xC6, 0x2B, 0x8B, 0x1D, 0x1A, 0x4F, 0x75, 0x6E}};
inline constexpr IID IID_IMapPointsOfInterest{
    0xE2F8E91A, 0x2C7C, 0x6059, {0xC6, 0x2B, 0x8B, 0x1D, 0x1A, 0x4F, 0x75, 0x6E}};
inline constexpr CLSID CLSID_MapPointsOfInterest{
    0xE2F8E91B, 0x2C7C, 0x6059, {0xC6, 0x2B, 0x8B, 0x1D, 0x1A, 0x4F, 0x75, 0x6E}};

// In the published slot order.
struct IMapPointOfInterest : IDispatch {
    // The full serial, group byte (255) included: a negative long.
    virtual HRESULT get_Serial(std::int32_t* pVal) = 0;
    virtual HRESULT get_MarkupFilter(std::int32_t* pVal) = 0;
    virtual HRESULT put_MarkupFilter(std::int32_t value) = 0;
    virtual HRESULT get_Tag(std::int32_t* pVal) = 0;
    virtual HRESULT put_Tag(std::int32_t value) = 0;
};

struct IMapPointsOfInterest : IDispatch {
    virtual HRESULT get_Count(std::int32_t* pVal) = 0;
    // The next element as a new object; null (S_OK) past the last, until First.
    virtual HRESULT Next(IMapPointOfInterest** pVal) = 0;
    // Back to before the first element.
    virtual HRESULT First() = 0;
    // _NewEnum (For Each): each element as VT_DISPATCH, apart from the cursor.
    virtual HRESULT NewEnum(IUnknown** pVal) = 0;
};

// The list a collection walks: its elements are clsPointOfInterest pointers (add the address
// of one). Collections hold it weakly; a point of interest its store destroys is removed from
// every such list alive, so their iterators step past it.
class ORBEL_API clsPointOfInterestList : public clsList {
public:
    clsPointOfInterestList();
    ~clsPointOfInterestList() override;

    clsLiveness& GetLiveness() { return m_Liveness; }

    // Called by the point of interest as it is destroyed.
    static void Forget(const clsPointOfInterest* point);

private:
    clsLiveness m_Liveness;
};

// A new object over the point of interest, one reference for the caller; null for none or
// when it cannot be made.
ORBEL_API IMapPointOfInterest* NewMapPointOfInterest(clsPointOfInterest* point);
// A new collection over the list (null: every member answers Invalid object), its cursor
// before the first element; with ownsList the list is the collection's from the call on,
// deleted with its last reference or at once when none can be made (the points of interest
// stay). One reference for the caller; null when it cannot be made.
ORBEL_API IMapPointsOfInterest* NewMapPointsOfInterest(clsPointOfInterestList* list, bool ownsList);
// The enumerator's element rule: the element is the address of a clsPointOfInterest pointer;
// out becomes VT_DISPATCH with a new MapPointOfInterest. E_INVALIDARG, nothing written, for a
// null element, pointer or out.
ORBEL_API HRESULT PointOfInterestToVariant(const void* element, VARIANT* out);
