#include "vanilla/host/Trevast.h"

#include "platform/vb/convert.h"
#include "vanilla/host/TrevastSupport.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;
using namespace trevast_support;
namespace m = TREVAST_MODULE;

HRESULT Trevast::SJAdd(VARIANT, std::int16_t*) { return E_NOTIMPL; }
HRESULT Trevast::Broadcast(BSTR* Message) {
    return run([&] { m::Broadcast(text(Message)); });
}
HRESULT Trevast::ClearConfigurationSection(VARIANT, VARIANT*) { return E_NOTIMPL; }
HRESULT Trevast::ObSetFunctionState(VARIANT, VARIANT) { return E_NOTIMPL; }
HRESULT Trevast::ObTBeginScanFunction(VARIANT) { return E_NOTIMPL; }
HRESULT Trevast::ObTNextScanFunction(VARIANT*) { return E_NOTIMPL; }
HRESULT Trevast::ObTBuildBar(VARIANT) { return E_NOTIMPL; }
HRESULT Trevast::ObTGetProperty(VARIANT, VARIANT, VARIANT*) { return E_NOTIMPL; }
HRESULT Trevast::MsgBoxSub(VARIANT Prompt, std::int16_t* Buttons) {
    return run([&] { m::MsgBoxSub(platform::vb::CStr(value(Prompt)), *Buttons); });
}
HRESULT Trevast::MsgBoxFn(VARIANT, std::int16_t*, VARIANT*) { return E_NOTIMPL; }
HRESULT Trevast::SelectGazetteerConfiguration() { return E_NOTIMPL; }
HRESULT Trevast::SetConfigurationValue(VARIANT, VARIANT, VARIANT, VARIANT*) { return E_NOTIMPL; }
HRESULT Trevast::StandardErrorHandler(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::StatusMsg(VARIANT, VARIANT) { return E_NOTIMPL; }
HRESULT Trevast::GPSMessage(BSTR) { return E_NOTIMPL; }
HRESULT Trevast::PleaseWaitBegin(BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::PleaseWaitCancelCheck(VARIANT*) { return E_NOTIMPL; }
HRESULT Trevast::PleaseWaitCaption(BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::PleaseWaitEnd() { return E_NOTIMPL; }
HRESULT Trevast::PleaseWaitProgress(VARIANT) { return E_NOTIMPL; }
HRESULT Trevast::PleaseWaitShowCancel(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::MsgBoxTitleFn(VARIANT, std::int16_t*, VARIANT*, std::int16_t*) { return E_NOTIMPL; }
HRESULT Trevast::StartDelicateOperation() { return E_NOTIMPL; }
HRESULT Trevast::EndDelicateOperation() { return E_NOTIMPL; }
HRESULT Trevast::EnableResourceMonitoring(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::GetConfigProperty(VARIANT, VARIANT*) { return E_NOTIMPL; }
HRESULT Trevast::LoadCurrentConfigSet(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::SetConfigProperty(VARIANT*, VARIANT) { return E_NOTIMPL; }
HRESULT Trevast::CommitConfig() { return E_NOTIMPL; }
HRESULT Trevast::InitialiseConfig() { return E_NOTIMPL; }
HRESULT Trevast::CreateConfig(BSTR*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::DeleteConfig(BSTR*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::DeleteStoredConfig(BSTR*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::LoadConfigSet(BSTR*, VARIANT*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::GetCurrentConfigSetName(BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::StoreCommSettings(std::int16_t*, BSTR*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::StoreConfig(BSTR*, std::int16_t*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::LoadStoredConfigSets(VARIANT*) { return E_NOTIMPL; }
HRESULT Trevast::LoadConfigSets(VARIANT*) { return E_NOTIMPL; }
HRESULT Trevast::DefaultConfig() { return E_NOTIMPL; }
HRESULT Trevast::InitAutoSave() { return E_NOTIMPL; }
HRESULT Trevast::ObTBeginScan() { return E_NOTIMPL; }
HRESULT Trevast::ObTNextScan(VARIANT*) { return E_NOTIMPL; }
HRESULT Trevast::aBar(IDispatch**) { return E_NOTIMPL; }
HRESULT Trevast::ChangeNul(VARIANT, BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::ChangeNull(VARIANT, VARIANT*) { return E_NOTIMPL; }
HRESULT Trevast::ErrorFatal(BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::Assert(VARIANT_BOOL, BSTR) { return E_NOTIMPL; }
