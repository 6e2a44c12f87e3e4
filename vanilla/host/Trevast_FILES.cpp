#include "vanilla/host/Trevast.h"

#include "platform/vb/convert.h"
#include "vanilla/host/TrevastSupport.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;
using namespace trevast_support;
namespace m = TREVAST_MODULE;

HRESULT Trevast::OpenFile(BSTR, std::int16_t*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::ClearMarkers() { return E_NOTIMPL; }
HRESULT Trevast::ExportAreas(std::int32_t*, BSTR, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::GetDistanceUnits(std::int16_t*) { return E_NOTIMPL; }
HRESULT Trevast::FloatingViewCreate(IDispatch**) { return E_NOTIMPL; }
HRESULT Trevast::GetINIFileString(BSTR, BSTR, BSTR, BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::SetINIFileString(BSTR, BSTR, BSTR, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::QuilGetINIFileValue(BSTR, BSTR, BSTR, BSTR, BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::QuilSetINIFileValue(BSTR, BSTR, BSTR, BSTR, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::GetCommPortCount(std::int16_t*) { return E_NOTIMPL; }
HRESULT Trevast::GetCommPortSettings(std::int16_t*, BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::SetCommPortSettings(std::int16_t*, BSTR*, VARIANT*) { return E_NOTIMPL; }
HRESULT Trevast::SelectCommPort(std::int16_t*, std::int16_t*) { return E_NOTIMPL; }
HRESULT Trevast::GetCommPortFor(std::int16_t*, std::int16_t*) { return E_NOTIMPL; }
HRESULT Trevast::GetCommPortOwner(std::int16_t*, std::int16_t*) { return E_NOTIMPL; }
HRESULT Trevast::PortOwnerToString(std::int16_t*, BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::CommPortInUse(std::int16_t, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::CommPortInUseByOrbelGIS(std::int16_t, std::int16_t*) { return E_NOTIMPL; }
HRESULT Trevast::GetFilenamePathAndExtension(BSTR, BSTR*, BSTR*, BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::ImportFile(BSTR*, std::int16_t*, std::int16_t*, std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::ZoomToShow(IDispatch*, double, double, double, double) { return E_NOTIMPL; }
HRESULT Trevast::ShowTopmost(IDispatch*) { return E_NOTIMPL; }
HRESULT Trevast::ShowTopmostModal(IDispatch*) { return E_NOTIMPL; }
HRESULT Trevast::ShowTopmostModal2(IDispatch*, IDispatch*) { return E_NOTIMPL; }
HRESULT Trevast::HideTopmost(IDispatch*) { return E_NOTIMPL; }
HRESULT Trevast::StayOnTop(IDispatch*) { return E_NOTIMPL; }
HRESULT Trevast::GetDocumentProperty(BSTR* Section, BSTR* Key, VARIANT* Default, VARIANT* result) {
    return run([&] {
        giveValue(result, m::GetDocumentProperty(text(Section), text(Key), platform::vb::CStr(value(Default))));
    });
}
HRESULT Trevast::SetDocumentProperty(BSTR* Section, BSTR* Key, VARIANT Value) {
    return run([&] { m::SetDocumentProperty(text(Section), text(Key), platform::vb::CStr(value(Value))); });
}
HRESULT Trevast::GetMainMenu(BSTR, IDispatch**) { return E_NOTIMPL; }
HRESULT Trevast::SetMainMenu(BSTR, IDispatch*) { return E_NOTIMPL; }
HRESULT Trevast::CreateNewFile(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::ImportFiles(BSTR*, BSTR*, std::int16_t*, std::int16_t*, VARIANT, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::PopupDate(std::int16_t*, std::int16_t*, VARIANT, std::int16_t*, BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::PopupNumeric(std::int16_t*, std::int16_t*, VARIANT, VARIANT, VARIANT, std::int16_t*, BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::PopupResult(VARIANT*) { return E_NOTIMPL; }
HRESULT Trevast::PopupText(std::int16_t*, std::int16_t*, VARIANT, std::int16_t*, BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::ReturnValue(VARIANT) { return E_NOTIMPL; }
HRESULT Trevast::GetSourcesSupporting(VARIANT*, VARIANT*) { return E_NOTIMPL; }
HRESULT Trevast::SavePosition(IDispatch**, BSTR) { return E_NOTIMPL; }
HRESULT Trevast::position(IDispatch**, BSTR) { return E_NOTIMPL; }
HRESULT Trevast::CreateCommPortTable() { return E_NOTIMPL; }
HRESULT Trevast::ObCommitTrans(BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::ObBeginTrans(BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::ObRollback(VARIANT) { return E_NOTIMPL; }
HRESULT Trevast::SetReadOnlyFlag(std::int32_t, std::int16_t) { return E_NOTIMPL; }
HRESULT Trevast::NotifyPortBeingUsed(std::int16_t*, std::int16_t*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::QuilFindFormTagged(BSTR*, VARIANT_BOOL*) { return E_NOTIMPL; }
