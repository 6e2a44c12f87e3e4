#include "core/automation/OAFTR_PROPS.h"

#include <string>

#include "core/automation/OABASE.h"
#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/storage/RASTER.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS.h"
#include "platform/com/bstr.h"
#include "platform/com/com.h"

namespace com = platform::com;

namespace ftrprops {
namespace {

// The shape members go by the exact class, so that a class derived from the symbol does not
// pass; Shape and LastPosition take every kind of symbol.
clsSymbol* ExactSymbol(clsDrawnObject& object) {
    return object.GetClassID() == CLASSID_SYMBOL ? static_cast<clsSymbol*>(&object) : nullptr;
}
clsSymbol* SymbolKind(clsDrawnObject& object) {
    return object.IsKindOf(CLASSID_SYMBOL) ? static_cast<clsSymbol*>(&object) : nullptr;
}

}  // namespace

HRESULT GetProperty(clsDrawnObject& object, std::int32_t PropertySet, std::int16_t Sequence, IMapProperty** pVal) {
    *pVal = nullptr;
    // The core keeps the sequence's low six bits and marks a reference given 0 as changed.
    object.GetProperties(PropertySet, static_cast<std::uint16_t>(Sequence & 0x3F));
    // Over the object's entry, linked weakly to the object: a set without an entry gives an
    // object over no record, and one kept past the object finds none either.
    *pVal = NewMapPropertyOfObject(&object, PropertySet);
    return *pVal ? S_OK : E_FAIL;
}

HRESULT SetReferenceProperty(clsDrawnObject& object, std::int32_t PropertySet, std::int32_t Reference) {
    // Only an entry the object has is replaced; the client tells of the change itself.
    const clsProperty reference(static_cast<std::uint32_t>(Reference));
    object.SetReferenceProperty(PropertySet, reference);
    return S_OK;
}

HRESULT SetReferenceProperties(clsDrawnObject& object, const std::int32_t (&pairs)[10]) {
    for (int i = 0; i < 10; i += 2) {
        if (pairs[i] != 0 && pairs[i + 1] != 0) SetReferenceProperty(object, pairs[i], pairs[i + 1]);
    }
    return S_OK;
}

HRESULT GetShapeName(clsDrawnObject& object, BSTR* pVal) {
    *pVal = nullptr;
    clsSymbol* symbol = ExactSymbol(object);
    clsShape* shape = symbol ? symbol->GetShape() : nullptr;
    if (shape) *pVal = AnsiToBSTR(shape->GetNameRef());
    return S_OK;
}

HRESULT PutShapeName(clsDrawnObject& object, BSTR newVal) {
    clsSymbol* symbol = ExactSymbol(object);
    if (!symbol) return S_OK;
    const std::string name = com::bstr_to_utf8(newVal);
    clsCoreApp* app = GetCoreApp();
    clsCoreDoc* doc = app ? app->GetDoc() : nullptr;
    clsShape* shape = doc ? doc->FindShape(name.c_str()) : nullptr;
    if (!shape) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        ::CoreError("OAFTR", 73, CORE_ERROR, "No matching shape found: %s", name.c_str());
        // Without a document there is no default to fall back to: the symbol stays as it is.
        if (!doc) return S_OK;
        shape = doc->GetDefaultShape();
    }
    symbol->SetShape(shape);
    return S_OK;
}

HRESULT GetShape(clsDrawnObject& object, IUnknown** pVal) {
    *pVal = nullptr;
    clsSymbol* symbol = SymbolKind(object);
    if (!symbol) return com::E_NOTIMPL;
    clsShape* shape = symbol->GetShape();
    if (!shape) return E_FAIL;
    void* out = nullptr;
    if (FAILED(shape->QueryInterface(com::IID_IUnknown, &out)) || !out) return E_FAIL;
    *pVal = static_cast<IUnknown*>(out);
    return S_OK;
}

HRESULT PutShape(clsDrawnObject& object, IUnknown* newVal) {
    clsSymbol* symbol = SymbolKind(object);
    if (!symbol) return com::E_NOTIMPL;
    // Only the engine's own shapes answer the identity; a foreign object changes nothing.
    clsShape* shape = clsShape::FromInterface(newVal);
    if (!shape) return E_FAIL;
    symbol->SetShape(shape);
    return S_OK;
}

HRESULT GetScale(clsDrawnObject& object, bool y, double* pVal) {
    clsSymbol* symbol = ExactSymbol(object);
    *pVal = !symbol ? 1.0 : y ? symbol->GetScaleY() : symbol->GetScaleX();
    return S_OK;
}

HRESULT PutScale(clsDrawnObject& object, bool y, double newVal) {
    clsSymbol* symbol = ExactSymbol(object);
    if (!symbol) return S_OK;
    if (y) symbol->SetScaleY(newVal);
    else symbol->SetScaleX(newVal);
    return S_OK;
}

HRESULT LastPosition(clsDrawnObject& object, std::int32_t Index, IMapPoint** pVal) {
    *pVal = nullptr;
    clsSymbol* symbol = SymbolKind(object);
    clsDPoint position;
    if (symbol && Index == 0) {
        position = symbol->GetSparePoint();
    } else {
        // The file and line shown are fixed, not this source's: users know the report by them.
        ::CoreError("OAFTR", 125, CORE_ERROR, "clsIMapFeatureImpl::GetLastPoint called in illegal context.");
    }
    *pVal = NewMapPoint(position);
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT IsLocked(clsDrawnObject& object, VARIANT_BOOL* pVal) {
    if (!object.IsKindOf(CLASSID_FEATURE)) return com::E_NOTIMPL;
    *pVal = ToVariantBool(object.IsLocked());
    return S_OK;
}

HRESULT IsUpdatable(clsDrawnObject& object, VARIANT_BOOL* pVal) {
    if (!object.IsKindOf(CLASSID_FEATURE)) return com::E_NOTIMPL;
    *pVal = ToVariantBool(object.IsUpdatable());
    return S_OK;
}

HRESULT PutMarkupFilter(clsDrawnObject& object, std::int32_t newVal) {
    object.SetMarkupFilter(newVal);
    object.Notify(NOTIFY_MARKUP_FILTER_CHANGED, &object);
    return S_OK;
}

HRESULT DestroyTrackingMarks(clsDrawnObject& object, std::int16_t MarkerGroup) {
    object.DestroyTrackingMarks(MarkerGroup);
    return S_OK;
}

HRESULT Export(clsDrawnObject& object, BSTR FileName) {
    if (!object.IsKindOf(CLASSID_RASTER)) return E_FAIL;
    return static_cast<clsRaster&>(object).Export(com::bstr_to_utf8(FileName)) == 0 ? S_OK : E_FAIL;
}

}  // namespace ftrprops
