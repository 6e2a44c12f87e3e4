#include "vanilla/host/Trevast.h"

#include "vanilla/host/TrevastSupport.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;
using namespace trevast_support;
namespace m = TREVAST_MODULE;

HRESULT Trevast::AreaTableName(std::int32_t*, BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::AreaIsReadOnly(std::int32_t*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::GetAreaName(std::int32_t, BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::GetAreaByName(BSTR*, std::int16_t*, std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::GetFeatureFlags(VARIANT, std::int32_t*, std::int32_t*, std::int16_t*) { return E_NOTIMPL; }
HRESULT Trevast::GetFeatureLayer(VARIANT*, std::int32_t*, std::int32_t*, std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::SetFeatureLayer(VARIANT*, std::int32_t*, std::int32_t*, std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::FeatureGetTimestamp(std::int32_t, std::int32_t, DATE*) { return E_NOTIMPL; }
HRESULT Trevast::RefreshFeature(VARIANT*, std::int32_t*, std::int32_t*, std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::GetFeatureBounds(std::int32_t, std::int32_t, double*, double*, double*, double*, VARIANT) { return E_NOTIMPL; }
HRESULT Trevast::OpenAreaTable(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::ExtractSymbolDetails(BSTR*, BSTR*, BSTR*, BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::GetFormForFeature(std::int32_t*, std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::AssignAttributesToFeature(BSTR*, BSTR*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::ShowEnquiryFor(std::int32_t*, std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::DeleteBacksight(std::int32_t*, std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::DeleteFeature(std::int32_t*, std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::FeatureIsDeleted(VARIANT*, std::int32_t, std::int32_t, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::EnquiryTag(std::int32_t, std::int32_t, BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::LoadLayers(VARIANT*, std::int32_t) { return E_NOTIMPL; }
HRESULT Trevast::GetLayerName(std::int32_t, BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::ShowSymbolCreateEdit(IDispatch**, BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::GetLayerByName(BSTR*, std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::CreateSymbols(BSTR, double, double, double, std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::CreateLayer(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::GetLayersName(std::int32_t, BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::IsReadOnlyFeature(VARIANT*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::SerialiseFeature(std::int32_t*, std::int32_t*, BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::UndoExtractField(VARIANT, VARIANT, VARIANT, VARIANT) { return E_NOTIMPL; }
HRESULT Trevast::CreateAreaOK(BSTR*, VARIANT*, VARIANT*) { return E_NOTIMPL; }
HRESULT Trevast::UpdateAreaExported(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::LayerIsHitable(std::int32_t*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::SetupClassProperties() {
    return run([] { m::SetupClassProperties(); });
}
HRESULT Trevast::UpdateDeletionsReferenceProperty() { return E_NOTIMPL; }
HRESULT Trevast::GetRendererStyles(BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::AddToStations(VARIANT*, VARIANT*) { return E_NOTIMPL; }
HRESULT Trevast::StoreLayerConfig(VARIANT_BOOL*) { return E_NOTIMPL; }
