#include "vanilla/host/Trevast.h"

#include "vanilla/host/TrevastSupport.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;
using namespace trevast_support;
namespace m = TREVAST_MODULE;

HRESULT Trevast::AttribsDB(IDispatch**) { return E_NOTIMPL; }
HRESULT Trevast::TrevastDB(IDispatch**) { return E_NOTIMPL; }
HRESULT Trevast::AreasTable(IDispatch**) { return E_NOTIMPL; }
HRESULT Trevast::ConfigDB(IDispatch**) { return E_NOTIMPL; }
HRESULT Trevast::ReadOnly(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::put_BadComm(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT Trevast::get_BadComm(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::Shapes(IDispatch**) { return E_NOTIMPL; }
HRESULT Trevast::put_OpMode(std::int16_t value) {
    m::OpMode = value;
    return S_OK;
}
HRESULT Trevast::get_OpMode(std::int16_t* result) {
    *result = m::OpMode;
    return S_OK;
}
HRESULT Trevast::ReDimVerifyID(std::int16_t*, std::int16_t*) { return E_NOTIMPL; }
HRESULT Trevast::get_VerifyAreaID(std::int16_t*, std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::put_VerifyAreaID(std::int16_t*, std::int32_t) { return E_NOTIMPL; }
HRESULT Trevast::get_VerifyID(std::int16_t*, std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::put_VerifyID(std::int16_t*, std::int32_t) { return E_NOTIMPL; }
HRESULT Trevast::get_VerifyNum(std::int16_t*) { return E_NOTIMPL; }
HRESULT Trevast::put_VerifyNum(std::int16_t) { return E_NOTIMPL; }
HRESULT Trevast::SJCLEARBKGNDPANEL(BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::GetCurrentLayer(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::undoMgr(IDispatch**) { return E_NOTIMPL; }
HRESULT Trevast::Document(IDispatch**) { return E_NOTIMPL; }
HRESULT Trevast::MainForm(IDispatch**) { return E_NOTIMPL; }
HRESULT Trevast::MapSymbolsToLayer(std::int16_t*) { return E_NOTIMPL; }
HRESULT Trevast::MainView(IDispatch** result) {
    return run([&] { giveObject(result, m::MainMapView()); });
}
HRESULT Trevast::tvxView(IDispatch** result) {
    return run([&] { giveObject(result, m::MainMapControl()); });
}
HRESULT Trevast::put_LoadedArea(std::int32_t) { return E_NOTIMPL; }
HRESULT Trevast::get_LoadedArea(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::DebugState(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::GetCurrentArea(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::SetCurrentArea(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::ActiveView(IDispatch**) { return E_NOTIMPL; }
HRESULT Trevast::Importing(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::put_anAreaID(std::int32_t) { return E_NOTIMPL; }
HRESULT Trevast::get_anAreaID(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::put_anID(std::int32_t) { return E_NOTIMPL; }
HRESULT Trevast::get_anID(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::putref_aForm(IDispatch*) { return E_NOTIMPL; }
HRESULT Trevast::get_aForm(IDispatch**) { return E_NOTIMPL; }
HRESULT Trevast::InMsgBox(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::put_ImpSource(BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::get_ImpSource(BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::theConstructionsLayer(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::theAnnotationsLayer(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::theBacksightsLayer(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::theDeletionsLayer(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::theLasersLayer(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::theRastersLayer(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::theRefLinesLayer(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::theStationsLayer(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::theCameraLayer(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::theSketchesLayer(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::put_Shutdown(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT Trevast::get_Shutdown(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::get_InDoEvents(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::put_InDoEvents(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::get_DocDBIsReadOnly(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::put_DocDBIsReadOnly(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Trevast::ApplicationDirectory(BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::StateDirectory(BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::Separator(BSTR* result) {
    return run([&] { setText(result, m::Separator); });
}
HRESULT Trevast::HOSTCSI(BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::HOSTTAB(BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::sfxBlink(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::sfxNone(std::int32_t*) { return E_NOTIMPL; }
HRESULT Trevast::GetBitmap(IDispatch** result) {
    return run([&] { giveObject(result, m::SymbolPaletteEditPicture()); });
}
HRESULT Trevast::get_aString(BSTR*) { return E_NOTIMPL; }
HRESULT Trevast::put_aString(BSTR) { return E_NOTIMPL; }
HRESULT Trevast::get_aValue(VARIANT*) { return E_NOTIMPL; }
HRESULT Trevast::put_aValue(VARIANT) { return E_NOTIMPL; }
HRESULT Trevast::get_aCmdFlag(std::int16_t*) { return E_NOTIMPL; }
HRESULT Trevast::put_aCmdFlag(std::int16_t) { return E_NOTIMPL; }
HRESULT Trevast::XDict(IDispatch**) { return E_NOTIMPL; }
HRESULT Trevast::GeneralSaveLayout(VARIANT_BOOL*) { return E_NOTIMPL; }
