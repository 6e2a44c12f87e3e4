// The region, shape and operation members of MapDocument: the writeable regions of the
// document's sources, region objects made of taps, points or text, the shape dictionaries
// and shape variables, notification sinks, progress and the operation bracket. Each member
// converts units and hands over to the core document.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OADOC_internal.h"
#include "core/automation/OAFEATURES.h"
#include "core/automation/OAHAD.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPLYRGN.h"
#include "core/automation/OASHAPES.h"
#include "core/document/COREDOC.h"
#include "core/objects/PREGION.h"
#include "core/objects/PROXYSHP.h"
#include "core/storage/CNTNRDS.h"
#include "core/view/CREGION.h"
#include "orbel/COREVAR.h"
#include "platform/com/bstr.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oadocregions {
namespace {

constexpr com::VARTYPE kPointArray = com::VT_ARRAY | com::VT_DISPATCH;

// The dataset serving the source, or none.
clsDataset* DatasetOfSource(const clsCoreDoc& doc, std::int32_t source) {
    if (source < 0 || source > 0xFFFF) return nullptr;
    const auto* world = dynamic_cast<const clsContainerDataset*>(doc.GetWorldDataSource());
    return world ? world->FindDatasetOfSource(static_cast<std::uint16_t>(source)) : nullptr;
}

// One of the dataset's two writeable regions as it answers it.
const clsPolyRegion* RegionOf(clsDataset& dataset, bool textAndSymbols) {
    return textAndSymbols ? dataset.GetWriteableRegionTextAndSymbols() : dataset.GetWriteableRegion();
}

// The source's writeable region as its dataset answers it; none without the dataset.
const clsPolyRegion* RegionOfSource(const clsCoreDoc& doc, std::int32_t source, bool textAndSymbols) {
    clsDataset* dataset = DatasetOfSource(doc, source);
    return dataset ? RegionOf(*dataset, textAndSymbols) : nullptr;
}

// The same region to be written; none when the dataset keeps no region of its own (it then
// answers the empty one every dataset shares, which must stay empty).
clsPolyRegion* WritableRegionOfSource(const clsCoreDoc& doc, std::int32_t source, bool textAndSymbols) {
    clsDataset* dataset = DatasetOfSource(doc, source);
    if (!dataset) return nullptr;
    const clsPolyRegion* own = RegionOf(*dataset, textAndSymbols);
    const clsPolyRegion* shared = textAndSymbols ? dataset->clsDataset::GetWriteableRegionTextAndSymbols()
                                                 : dataset->clsDataset::GetWriteableRegion();
    return own == shared ? nullptr : const_cast<clsPolyRegion*>(own);
}

// Unions the rectangle (interface units) into the region of source 0.
void AddRectangle(const clsCoreDoc& doc, bool textAndSymbols, double x, double y, double width, double height) {
    clsPolyRegion* region = WritableRegionOfSource(doc, 0, textAndSymbols);
    if (!region) return;
    const double f = GetUnitFactor();
    region->UnionRing(clsPointRing(Rectangle(x * f, y * f, width * f, height * f)));
}

// The points of a client's array of MapPoints: false for anything but a one-dimensional
// VT_ARRAY | VT_DISPATCH of pointers within bounds, with at least minimum elements, each a
// MapPoint of this engine.
bool ReadPointArray(const VARIANT& value, std::int32_t minimum, std::vector<clsDPoint>* out) {
    if (value.vt != kPointArray) return false;
    SAFEARRAY* array = value.parray;
    std::int32_t lower = 0, upper = -1;
    if (ValidateHAD(array, sizeof(void*), minimum, &lower, &upper) != HAD_OK) return false;
    out->clear();
    for (std::int32_t i = lower; i <= upper; ++i) {
        auto* const* slot = static_cast<IDispatch* const*>(HADElementPtr(array, i));
        if (!slot || !*slot) return false;
        IMapPoint* point = nullptr;
        if (FAILED((*slot)->QueryInterface(IID_IMapPoint, reinterpret_cast<void**>(&point))) || !point) return false;
        clsDPoint p;
        const bool read = MapPointToPoint(point, &p);
        point->Release();
        if (!read) return false;
        out->push_back(p);
    }
    return true;
}

// Hands the new region out as a MapPolyRegion that owns it; the region goes when no object
// can be made.
HRESULT HandOwnedRegion(clsPolyRegion* region, IMapPolyRegion** pVal) {
    *pVal = region ? NewMapPolyRegion(region, true) : nullptr;
    if (*pVal) return S_OK;
    delete region;
    return com::E_OUTOFMEMORY;
}

// A new owned region object of one ring through the points; null with fewer than three.
HRESULT RingRegion(const std::vector<clsDPoint>& points, IMapPolyRegion** pVal) {
    *pVal = nullptr;
    if (points.size() < 3) return S_OK;
    const clsPointRing ring(points.data(), static_cast<std::int32_t>(points.size()));
    return HandOwnedRegion(new (std::nothrow) clsPolyRegion(ring), pVal);
}

// A view of the region of the source `srcID` names (0 when missing) that looks it up on every
// member, so it never outlives the dataset or the document behind it.
HRESULT SourceRegionView(clsCoreDoc& doc, const VARIANT& srcID, bool textAndSymbols, IMapPolyRegion** pVal) {
    std::int32_t source = 0;
    if (!ReadOptionalLong(srcID, 0, &source)) return com::E_FAIL;
    *pVal = NewMapPolyRegionOf([link = clsWeakLink<clsCoreDoc>(&doc), source, textAndSymbols]() -> clsPolyRegion* {
        const clsCoreDoc* doc = link.Get();
        return doc ? const_cast<clsPolyRegion*>(RegionOfSource(*doc, source, textAndSymbols)) : nullptr;
    });
    return *pVal ? S_OK : com::E_OUTOFMEMORY;
}

// The engine's value of a client's: empty, texts and numbers; false for other types. The
// variables hold reals, so a boolean goes in as the integer -1 or 0 and a byte widened: the
// engine's own byte would be kept as it is and read back as nothing.
bool ToCoreVariant(const VARIANT& in, clsVariant* out) {
    const VARIANT& v = in.vt == (com::VT_BYREF | com::VT_VARIANT) && in.pvarVal ? *in.pvarVal : in;
    switch (v.vt) {
        case com::VT_BOOL:
            *out = MakeShortVariant(v.boolVal);
            return true;
        case com::VT_UI1:
            *out = MakeShortVariant(v.bVal);
            return true;
        case com::VT_R4:
            *out = MakeDoubleVariant(v.fltVal);
            return true;
        default:
            *out = VariantToClsVariant(v);
            return out->GetType() != CV_NONE;
    }
}

// The dictionary is the document's: the object asks for it through a weak link.
HRESULT HandShapes(clsCoreDoc& doc, std::int32_t select, IMapShapes** pVal) {
    *pVal = NewMapShapesOf([link = clsWeakLink<clsCoreDoc>(&doc), select]() -> clsShapeDictionary* {
        clsCoreDoc* doc = link.Get();
        return doc ? doc->GetShapeDictionary(select) : nullptr;
    });
    return *pVal ? S_OK : com::E_OUTOFMEMORY;
}

}  // namespace
}  // namespace oadocregions

using namespace oadocregions;

HRESULT clsMapDocument::get_Shapes(IMapShapes** pVal) {
    // Any kind but markers and templates is the vector dictionary.
    return Member(pVal, [&](clsCoreDoc& doc) { return HandShapes(doc, 0, pVal); });
}

HRESULT clsMapDocument::get_ShapeDictionary(std::int32_t Select, IMapShapes** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) { return HandShapes(doc, Select, pVal); });
}

HRESULT clsMapDocument::ClearUpdateRegion() {
    return Member([&](clsCoreDoc& doc) {
        for (const bool text : {false, true})
            if (clsPolyRegion* region = WritableRegionOfSource(doc, 0, text)) region->Empty();
        return S_OK;
    });
}

HRESULT clsMapDocument::AddToUpdateRegion(double X, double Y, double Width, double Height) {
    return Member([&](clsCoreDoc& doc) {
        if (Width != 0 || Height != 0) AddRectangle(doc, false, X, Y, Width, Height);
        return S_OK;
    });
}

HRESULT clsMapDocument::AddToUpdateRegionTextAndSymbols(double X, double Y, double Width, double Height) {
    return Member([&](clsCoreDoc& doc) {
        AddRectangle(doc, true, X, Y, Width, Height);
        return S_OK;
    });
}

HRESULT clsMapDocument::PolylineInUpdateRegion(VARIANT MapPoints, std::int32_t NumPoints, VARIANT_BOOL IsClosed,
                                               VARIANT_BOOL* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        std::vector<clsDPoint> points;
        if (!ReadPointArray(MapPoints, NumPoints, &points)) return com::E_FAIL;
        *pVal = com::VARIANT_FALSE;
        if (NumPoints < 1) return S_OK;
        const clsPointRing run(points.data(), NumPoints);
        const clsClipRegion clip(doc.GetWriteableRegion(nullptr));
        *pVal = ToVariantBool(clip.PolylineInUpdateRegion(run, IsClosed ? 1 : 0) == CLIP_INSIDE);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_WriteableRegion(VARIANT srcID, IMapPolyRegion** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) { return SourceRegionView(doc, srcID, false, pVal); });
}

HRESULT clsMapDocument::get_WriteableRegionTextAndSymbols(VARIANT srcID, IMapPolyRegion** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) { return SourceRegionView(doc, srcID, true, pVal); });
}

HRESULT clsMapDocument::TapsToRegion(IMapPolyRegion** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        std::vector<clsDPoint> points;
        for (std::int32_t i = 0; i < doc.TapCount(); ++i) points.push_back(doc.TapsRetrieve(i));
        return RingRegion(points, pVal);
    });
}

HRESULT clsMapDocument::StringToRegion(BSTR PointsStr, IMapPolyRegion** pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        *pVal = nullptr;
        const std::string text = PointsStr ? com::bstr_to_utf8(PointsStr) : std::string();
        if (text.empty()) return S_OK;
        return HandOwnedRegion(new (std::nothrow) clsPolyRegion(std::string_view(text)), pVal);
    });
}

HRESULT clsMapDocument::PointsToRegion(VARIANT Points, IMapPolyRegion** pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        *pVal = nullptr;
        std::vector<clsDPoint> points;
        if (!ReadPointArray(Points, 0, &points)) return com::E_FAIL;
        return RingRegion(points, pVal);
    });
}

HRESULT clsMapDocument::RegisterNotificationSinks(IUnknown* pSinkObj) {
    return Member([&](clsCoreDoc& doc) {
        // An object without the sink face is ignored.
        if (pSinkObj) doc.RegisterNotificationSink(pSinkObj);
        return S_OK;
    });
}

HRESULT clsMapDocument::DeregisterNotificationSinks(IUnknown* pSinkObj) {
    return Member([&](clsCoreDoc& doc) {
        if (pSinkObj) doc.DeregisterNotificationSink(pSinkObj);
        return S_OK;
    });
}

HRESULT clsMapDocument::UpdateAllViews() {
    return Member([&](clsCoreDoc& doc) {
        doc.UpdateAllViews();
        return S_OK;
    });
}

HRESULT clsMapDocument::get_ShapeVariable(BSTR Name, VARIANT* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        com::VariantInit(pVal);
        clsShapeVariables* variables = doc.GetShapeVariables();
        if (!variables) return S_OK;
        // A missing variable or a type without a VARIANT leaves it empty.
        variables->Get(com::bstr_to_utf8(Name).c_str()).ToVARIANT(pVal);
        return S_OK;
    });
}

HRESULT clsMapDocument::put_ShapeVariable(BSTR Name, VARIANT value) {
    return Member([&](clsCoreDoc& doc) {
        clsVariant converted;
        if (!ToCoreVariant(value, &converted)) return com::DISP_E_TYPEMISMATCH;
        if (clsShapeVariables* variables = doc.GetShapeVariables())
            variables->Set(com::bstr_to_utf8(Name).c_str(), converted);
        return S_OK;
    });
}

HRESULT clsMapDocument::Progress(std::int16_t pct) {
    return Member([&](clsCoreDoc& doc) {
        clsProgressNotice notice{pct};
        doc.Notify(NOTIFY_DOCUMENT_PROGRESS, &notice);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_SuppressUpdateRegionTextAndSymbol(VARIANT_BOOL*) {
    return Member([&](clsCoreDoc&) { return com::E_NOTIMPL; });
}

HRESULT clsMapDocument::put_SuppressUpdateRegionTextAndSymbol(VARIANT_BOOL value) {
    return Member([&](clsCoreDoc& doc) {
        doc.SetSuppressUpdateRegion(FromVariantBool(value));
        return S_OK;
    });
}

HRESULT clsMapDocument::BeginOperation(std::int32_t opc) {
    return Member([&](clsCoreDoc& doc) {
        doc.BeginOperation(opc);
        return S_OK;
    });
}

HRESULT clsMapDocument::EndOperation() {
    return Member([&](clsCoreDoc& doc) {
        doc.EndOperation();
        return S_OK;
    });
}

HRESULT clsMapDocument::get_OuterOperation(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        std::int32_t inner = 0;
        doc.GetOperations(pVal, &inner);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_InnerOperation(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        std::int32_t outer = 0;
        doc.GetOperations(&outer, pVal);
        return S_OK;
    });
}

HRESULT clsMapDocument::InOperation(std::int32_t opc, VARIANT_BOOL* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = ToVariantBool(doc.InOperation(opc));
        return S_OK;
    });
}

HRESULT clsMapDocument::ResetOperationLists() {
    return Member([&](clsCoreDoc& doc) {
        doc.ResetOperationLists();
        return S_OK;
    });
}

HRESULT clsMapDocument::get_NewFeatures(IMapFeatures** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // The new features are the document's own, taken by reference.
        *pVal = NewMapFeatures(const_cast<clsFeatureList*>(&doc.GetNewFeatures()), false, MAPFEATURES_BY_REFERENCE,
                               &doc);
        return *pVal ? S_OK : com::E_OUTOFMEMORY;
    });
}

HRESULT clsMapDocument::get_ChangedFeatures(IMapFeatures** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // The list holds copies, so a feature added to it is copied too.
        *pVal = NewMapFeatures(const_cast<clsFeatureList*>(&doc.GetChangedFeatures()), false, MAPFEATURES_COPIES,
                               &doc);
        return *pVal ? S_OK : com::E_OUTOFMEMORY;
    });
}

HRESULT clsMapDocument::NewPolyRegion(IMapPolyRegion** pVal) {
    return Member(pVal, [&](clsCoreDoc&) { return HandOwnedRegion(new (std::nothrow) clsPolyRegion(), pVal); });
}

HRESULT clsMapDocument::InvokeShapes(void* self, const com::Call& call) {
    return oainvoke::Gives<&clsMapDocument::get_Shapes, com::VT_DISPATCH>(self, call);
}

HRESULT clsMapDocument::InvokeShapeDictionary(void* self, const com::Call& call) {
    return oainvoke::Calls<&clsMapDocument::get_ShapeDictionary, IMapShapes*, com::VT_DISPATCH, com::VT_I4>(self,
                                                                                                          call);
}

HRESULT clsMapDocument::InvokeShapeVariable(void* self, const com::Call& call) {
    // The result is a VARIANT of its own, moved into the call's.
    VARIANT value;
    com::VariantInit(&value);
    const HRESULT hr = static_cast<clsMapDocument*>(self)->get_ShapeVariable(call.arg(0).bstrVal, &value);
    if (SUCCEEDED(hr)) *call.result = value;
    else com::VariantClear(&value);
    return hr;
}
