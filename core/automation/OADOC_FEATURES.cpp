// The MapDocument members that make features and helper collections, hand callers' features
// to the document, delete and destroy features, and make, merge, list, empty and unload
// areas. The core document does the work; a member picks the class, resolves the data
// source and wraps what comes back.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/automation/OAAREA.h"
#include "core/automation/OADOC_internal.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAPOINTS.h"
#include "core/automation/OASOURCE.h"
#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/view/MAPOBJ.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_AUTOLINK.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/com/bstr.h"

namespace oadocfeatures {
namespace {

namespace com = platform::com;

// A new, empty object of the class, belonging to no area; none for another class (told to
// the user).
clsDrawnObject* MakeEmptyFeature(std::int32_t classID) {
    switch (classID) {
        // Symbols and arcs start at the empty point: coordinates of 1e308 would give an arc
        // no radius, and either object bounds that swallow the document's extent when added.
        case CLASSID_SYMBOL: return new clsSymbol();
        case CLASSID_POLYLINE: return new clsPolyline();
        case CLASSID_TEXT: {
            auto* text = new clsText();
            text->SetID(UNASSIGNED_LONG);
            return text;
        }
        case CLASSID_CIRCULAR_ARC: return new clsCircularArc();
        case CLASSID_NT_POLYGON: return new clsNTPolygon();
        case CLASSID_OBSOLETE_CIRCLE:
            // The file and line shown are fixed, not this source's: users know the report by them.
            ::CoreError("OADOC", 52, CORE_ERROR, "OBSOLETE call with cidCircle; use cidCircularArc");
            return nullptr;
        default:
            // The file and line shown are fixed, not this source's: users know the report by them.
            ::CoreError("OADOC", 55, CORE_ERROR, "MapDocument::NewFeature() - Unknown feature class");
            return nullptr;
    }
}

bool NeedsID(std::int32_t id) { return id == 0 || id == UNASSIGNED_LONG; }

// A caller's object into the document. What the core answers is not passed on: it tells of
// refusals itself (its messages and the control's events).
void HandOver(clsCoreDoc& doc, clsDrawnObject* object) {
    // One the document holds already would go into its dataset a second time.
    if (doc.HoldsFeature(object)) return;
    if (clsObjectWrapper* wrapper = ObjectWrapperOf(object)) wrapper->HandedOver();
    if (object->GetAreaID() == UNASSIGNED_LONG) {
        // A refused feature is left unassigned (and pending); it is tried once more as it is.
        if (doc.AssignFeatureUndoable(object, nullptr, UNDO_CREATE_FEATURE, 0) == DOC_REFUSED)
            doc.AssignFeatureUndoable(object, nullptr, UNDO_CREATE_FEATURE, 0);
    } else if (NeedsID(object->GetID())) {
        doc.AddFeature(object);
    } else {
        doc.InsertFeature(object, nullptr);
    }
}

IMapArea* AreaObject(clsCoreDoc& doc, std::int32_t areaID) {
    clsArea* area = doc.GetArea(areaID);
    return area ? NewMapArea(&doc, area) : nullptr;
}

// A new collection over a new list it owns; the list goes again when none can be made.
template <class List, class Face, class Make>
Face* OwnedCollection(Make&& make) {
    auto list = std::make_unique<List>();
    Face* made = make(list.get(), true);
    if (made) list.release();
    return made;
}

}  // namespace
}  // namespace oadocfeatures

using oadocfeatures::AreaObject;

HRESULT clsMapDocument::AddObject(IMapObject* MapObject, VARIANT) {
    return Member([&](clsCoreDoc& doc) -> HRESULT {
        clsDrawnObject* object = DrawnObjectBehind(MapObject);
        if (!object) return E_FAIL;
        oadocfeatures::HandOver(doc, object);
        return S_OK;
    });
}

HRESULT clsMapDocument::AddFeature(IUnknown* MapFeature, VARIANT) {
    return Member([&](clsCoreDoc& doc) -> HRESULT {
        clsDrawnObject* feature = FeatureBehind(MapFeature);
        if (!feature) return E_FAIL;
        oadocfeatures::HandOver(doc, feature);
        return S_OK;
    });
}

HRESULT clsMapDocument::NewFeature(std::int32_t ClassID, IUnknown** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        clsDrawnObject* made = oadocfeatures::MakeEmptyFeature(ClassID);
        if (made)
            if (clsPropertyList* map = doc.GetPropertyMap()) made->SetProperties(*map);
        const HRESULT hr = HandOutFeature(made, pVal);
        // Nobody else holds it until the script hands it to a document.
        if (clsObjectWrapper* wrapper = ObjectWrapperOf(made)) wrapper->KeepUntilHandedOver();
        return hr;
    });
}

HRESULT clsMapDocument::NewArea(BSTR Name, std::int32_t AreaID, IMapArea** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // An area already there under the ID is the answer too.
        doc.NewArea(platform::com::bstr_to_utf8(Name).c_str(), AreaID);
        *pVal = AreaObject(doc, AreaID);
        return S_OK;
    });
}

HRESULT clsMapDocument::NewAreaIn(BSTR Name, VARIANT SourceNameOrID, std::int32_t GroupID, IMapArea** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        clsArea* area = nullptr;
        const std::int32_t status = doc.NewAreaIn(platform::com::bstr_to_utf8(Name).c_str(),
                                                  ResolveDatasourceID(doc, SourceNameOrID),
                                                  static_cast<std::uint16_t>(GroupID), &area);
        doc.SetErrorStatus(status);
        *pVal = area ? NewMapArea(&doc, area) : nullptr;
        return S_OK;
    });
}

HRESULT clsMapDocument::MergeAreas(std::int32_t SrcAreaID, std::int32_t DestAreaID, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.MergeAreas(SrcAreaID, DestAreaID);
        return S_OK;
    });
}

HRESULT clsMapDocument::NewPointList(IMapPoints** pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        *pVal = NewOwnedMapPoints(std::span<const clsDPoint>());
        return S_OK;
    });
}

HRESULT clsMapDocument::NewStringList(IStrings** pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        *pVal = oadocfeatures::OwnedCollection<clsStringList, IStrings>(&NewStringsCollection);
        return S_OK;
    });
}

HRESULT clsMapDocument::NewFeatureList(IMapFeatures** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = oadocfeatures::OwnedCollection<clsFeatureList, IMapFeatures>([&doc](clsFeatureList* list, bool owns) {
            return NewMapFeatures(list, owns, MAPFEATURES_BY_REFERENCE, &doc);
        });
        return S_OK;
    });
}

HRESULT clsMapDocument::NewIntegerList(IIntegers** pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        *pVal = OwnedIntegers(new clsList(static_cast<std::int16_t>(sizeof(std::int32_t)), nullptr));
        return S_OK;
    });
}

HRESULT clsMapDocument::DeleteFeatures(IMapFeatures* Ftrs) {
    return Member([&](clsCoreDoc& doc) -> HRESULT {
        clsFeatureList* list = MapFeaturesList(Ftrs);
        if (!list) return E_FAIL;
        doc.DeleteFeatures(list);
        return S_OK;
    });
}

HRESULT clsMapDocument::DeleteFeature(IUnknown* Ftr) {
    return Member([&](clsCoreDoc& doc) -> HRESULT {
        clsDrawnObject* feature = FeatureBehind(Ftr);
        if (!feature) return E_FAIL;
        doc.DeleteFeature(feature);
        return S_OK;
    });
}

HRESULT clsMapDocument::DestroyFeature(std::int32_t AID, std::int32_t FID) {
    return Member([&](clsCoreDoc& doc) {
        doc.DestroyFeature(AID, FID);
        return S_OK;
    });
}

HRESULT clsMapDocument::UnloadArea(std::int32_t AID, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.UnloadArea(AID);
        return S_OK;
    });
}

HRESULT clsMapDocument::EmptyArea(std::int32_t AID, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.EmptyArea(AID);
        return S_OK;
    });
}

HRESULT clsMapDocument::AreaFIDs(std::int32_t AID, IIntegers** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = OwnedIntegers(doc.GetAreaFIDs(AID));
        return S_OK;
    });
}

HRESULT clsMapDocument::get_NextID(std::int32_t AID, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.NextFeatureID(AID);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_Area(std::int32_t AID, IMapArea** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = AreaObject(doc, AID);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_Areas(IIntegers** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = OwnedIntegers(doc.GetAreaIDs().release());
        return S_OK;
    });
}
