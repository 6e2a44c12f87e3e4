// The MapDocument members that find features by key, the features and areas in a rectangle,
// a region or at a point, and the data points at a point. The core document searches; a
// member converts units, reads its argument objects and wraps what comes back.
#include <cstdint>
#include <memory>

#include "core/automation/OADOC_internal.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPLYRGN.h"
#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/storage/DATASET.h"
#include "core/storage/FTRINDEX.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/COMUTIL.h"
#include "orbel/DRECT.h"

namespace oadocfind {
namespace {

namespace com = platform::com;

// The feature the world holds under the key, its miss report off for the call; the import
// batch is not searched.
clsDrawnObject* HeldFeature(const clsCoreDoc& doc, std::int32_t areaID, std::int32_t id, const Rectangle* location) {
    // The world data source is asked directly, whereas clsMapDocument::Feature goes through the
    // document's own FindFeature.
    clsDataset* world = doc.GetWorldDataSource();
    // A key with either half unassigned never reaches the lookup, and neither does a document
    // without a world. Both come back as a plain miss.
    if (!world || id == UNASSIGNED_LONG || areaID == UNASSIGNED_LONG) return nullptr;
    // The call answers the previous setting, which is put back after the lookup. Writing a fixed
    // true there instead would switch reporting on for a caller that had already turned it off.
    const bool report = SetFeatureLookupReport(false);
    clsDrawnObject* found = world->FindFeature(id, areaID, location);
    SetFeatureLookupReport(report);
    return found;
}

// The class filter: every class when missing or no number.
std::int32_t ClassFilter(const VARIANT& cid) {
    if (VariantIsMissing(cid)) return ANY_CLASS;
    com::Variant number;
    // The value is converted, not merely checked for its type, so the text "12" filters on class
    // 12. Text such as "abc" does not fail the call but widens the search to every class.
    // FeatureEndsAt is stricter and answers E_FAIL for a filter it cannot read.
    if (FAILED(com::VariantChangeType(&number, &cid, 0, com::VT_I4))) return ANY_CLASS;
    return number.lVal;
}

// The last two values are extents and not a far corner, yet they need the same scaling as the
// position. Leaving one unconverted would mix two units in one rectangle.
Rectangle CoreRectangle(double x, double y, double width, double height) {
    return Rectangle(ToCoreUnits(x), ToCoreUnits(y), ToCoreUnits(width), ToCoreUnits(height));
}

// A collection that owns the core's list of the document's features; null for none.
IMapFeatures* OwningFeatures(clsFeatureList* list, clsCoreDoc& doc) {
    // The flag true hands the list over to the collection, so the core must give a list that
    // nobody else frees. A search without a list yields a null collection, and the callers still
    // answer S_OK.
    return list ? NewMapFeatures(list, true, MAPFEATURES_BY_REFERENCE, &doc) : nullptr;
}
// The release is fine here because OwnedIntegers takes charge of the raw list at once, including
// the case where no collection can be made.
IIntegers* OwningIntegers(std::unique_ptr<clsList> list) { return clsMapDocument::OwnedIntegers(list.release()); }

using Search = clsFeatureList* (clsCoreDoc::*)(const Rectangle&, std::int32_t, std::int32_t);

// The three rectangle members differ only in the core search they pass as a member pointer. Unit
// conversion, class filter and wrapping are shared, so a change here reaches all three.
HRESULT RectangleSearch(clsMapDocument& self, Search search, double x, double y, double width, double height,
                        std::int32_t propertySet, const VARIANT& cid, IMapFeatures** pVal) {
    return self.Member(pVal, [&](clsCoreDoc& doc) {
        const std::int32_t classID = ClassFilter(cid);
        *pVal = OwningFeatures((doc.*search)(CoreRectangle(x, y, width, height), propertySet, classID), doc);
        return S_OK;
    });
}

}  // namespace
}  // namespace oadocfind

using oadocfind::HeldFeature;

// The result is cleared first so that a failed request leaves null behind. A null feature is
// passed on as well, so GetObjectInterface decides which HRESULT a miss gives.
HRESULT clsMapDocument::HandOutFeature(clsDrawnObject* feature, IUnknown** out) {
    *out = nullptr;
    return GetObjectInterface(feature, IID_IUnknown, reinterpret_cast<void**>(out));
}

// The list belongs to this function from the call on: the collection takes it, or it is deleted
// here. A caller must not touch or free it afterwards, even when null comes back. A null list
// gives null and not an empty collection.
IIntegers* clsMapDocument::OwnedIntegers(clsList* list) {
    if (!list) return nullptr;
    IIntegers* made = NewIntegers(list, true);
    if (!made) delete list;
    return made;
}

// Callers name the area first, while the core's FindFeature takes the feature number first, so the
// two are swapped here. The lookup report is left as it is set, which is the difference from
// TryFindFeature.
HRESULT clsMapDocument::Feature(std::int32_t AID, std::int32_t FID, IUnknown** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) { return HandOutFeature(doc.FindFeature(FID, AID, nullptr), pVal); });
}

// HeldFeature keeps the order area, feature and swaps them itself, so the arguments must not be
// turned round here.
HRESULT clsMapDocument::TryFindFeature(std::int32_t AID, std::int32_t FID, IUnknown** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) { return HandOutFeature(HeldFeature(doc, AID, FID, nullptr), pVal); });
}

HRESULT clsMapDocument::FeatureNear(std::int32_t AID, std::int32_t FID, double X, double Y, double Width,
                                    IUnknown** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // Width serves for both extents, so the rectangle is square. X and Y go in unshifted: X
        // 100, Y 200 and Width 10 give the rectangle (100, 200, 10, 10) before conversion, with no
        // half width taken off.
        const Rectangle around = oadocfind::CoreRectangle(X, Y, Width, Width);
        return HandOutFeature(HeldFeature(doc, AID, FID, &around), pVal);
    });
}

HRESULT clsMapDocument::FeaturesIn(double X, double Y, double Width, double Height, std::int32_t PropertySet,
                                   VARIANT cid, IMapFeatures** pVal) {
    return oadocfind::RectangleSearch(*this, &clsCoreDoc::FeaturesIn, X, Y, Width, Height, PropertySet, cid, pVal);
}

HRESULT clsMapDocument::FeaturesContained(double X, double Y, double Width, double Height, std::int32_t PropertySet,
                                          VARIANT cid, IMapFeatures** pVal) {
    return oadocfind::RectangleSearch(*this, &clsCoreDoc::FeaturesContained, X, Y, Width, Height, PropertySet, cid,
                                      pVal);
}

HRESULT clsMapDocument::FeaturesIntersecting(double X, double Y, double Width, double Height,
                                             std::int32_t PropertySet, VARIANT cid, IMapFeatures** pVal) {
    return oadocfind::RectangleSearch(*this, &clsCoreDoc::FeaturesIntersecting, X, Y, Width, Height, PropertySet,
                                      cid, pVal);
}

HRESULT clsMapDocument::FeaturesInRegion(IMapPolyRegion* region, std::int32_t PropertySet, VARIANT cid,
                                         IMapFeatures** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) -> HRESULT {
        // The region is used as the wrapper holds it, without a unit conversion here. An object
        // that has no region behind it fails the call before the result is written.
        const clsPolyRegion* held = GetRegionOfMapPolyRegion(region);
        if (!held) return E_FAIL;
        *pVal = oadocfind::OwningFeatures(doc.FeaturesInRegion(*held, PropertySet, oadocfind::ClassFilter(cid)), doc);
        return S_OK;
    });
}

HRESULT clsMapDocument::AreasContaining(double X, double Y, IIntegers** pVal) {
    // The core gives the list in a unique_ptr, and OwningIntegers moves it into the collection. A
    // null list becomes a null result with S_OK, so callers must test the pointer and not just the
    // HRESULT.
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = oadocfind::OwningIntegers(doc.AreasContaining(ToCoreUnits(X), ToCoreUnits(Y)));
        return S_OK;
    });
}

HRESULT clsMapDocument::AreaCoveragesContaining(double X, double Y, IIntegers** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = oadocfind::OwningIntegers(doc.AreaCoveragesContaining(ToCoreUnits(X), ToCoreUnits(Y)));
        return S_OK;
    });
}

HRESULT clsMapDocument::AreasIntersecting(IMapRectangle* Rect, IIntegers** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) -> HRESULT {
        // Only the engine's own rectangles are read, in the core units they hold.
        Rectangle rect;
        // ToCoreUnits, which the members taking doubles apply, must stay away from this rectangle,
        // as it would scale the values a second time.
        if (!EngineRectangleOf(Rect, &rect)) return E_FAIL;
        *pVal = oadocfind::OwningIntegers(doc.AreasIntersecting(rect));
        return S_OK;
    });
}

// The arguments are unnamed because none is read. The call still succeeds, with null for the
// features, so an old script runs on and gets nothing selected.
HRESULT clsMapDocument::SelectIn(double, double, double, double, std::int32_t, IMapFeatures** pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        WarnObsoleteCall("Doc.SelectIn() is obsolete. Use Doc.FeaturesIn().");
        *pVal = nullptr;
        return S_OK;
    });
}

HRESULT clsMapDocument::CoincidentDataPoints(double X, double Y, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.CoincidentDataPoints(ToCoreUnits(X), ToCoreUnits(Y));
        return S_OK;
    });
}
