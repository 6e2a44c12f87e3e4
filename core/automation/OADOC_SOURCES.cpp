// The data-source members of MapDocument.
#include "core/automation/OADOC_internal.h"

namespace com = platform::com;

// ---- to be built ----
HRESULT clsMapDocument::Datasource(VARIANT, IMapDatasource**) { return com::E_NOTIMPL; }
HRESULT clsMapDocument::DatasourceFor(std::int32_t, IMapDatasource**) { return com::E_NOTIMPL; }
HRESULT clsMapDocument::DBPathForDatasource(BSTR, BSTR*) { return com::E_NOTIMPL; }
HRESULT clsMapDocument::DBPathForArea(std::int32_t, BSTR*) { return com::E_NOTIMPL; }
HRESULT clsMapDocument::get_Datasources(IIntegers**) { return com::E_NOTIMPL; }
HRESULT clsMapDocument::ConnectTo(BSTR, std::int32_t*) { return com::E_NOTIMPL; }
HRESULT clsMapDocument::DisconnectFrom(VARIANT, std::int32_t*) { return com::E_NOTIMPL; }
HRESULT clsMapDocument::IsConnected(VARIANT, VARIANT_BOOL*) { return com::E_NOTIMPL; }
