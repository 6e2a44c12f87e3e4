/*
 * Lets extensions read, and in part set, the program's own state: open databases, the map document
 * and views, area and layer ids, mode flags and scratch values. Apart from BadCommFlag and a few
 * constants, the state lives in the modules, so a put is seen at once by the rest of the program
 * and a get shows the value at that moment. Plain values mostly go through give, while objects and
 * strings go through giveObject, giveDatabase, giveTable and setText. Setters that merely assign a
 * number or flag skip run, since nothing in them can throw.
 */
#include "vanilla/host/Trevast.h"

#include "panelkit/FACES.h"
#include "phrasebook/PHRASEBOOK.h"
#include "platform/dao/faces.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/editing/VERIFY_MODULE.h"
#include "vanilla/host/TrevastSupport.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;
using namespace trevast_support;
namespace m = TREVAST_MODULE;

namespace {

namespace dao = platform::dao;

// Kept for the extensions alone: nothing in the program reads it.
bool BadCommFlag = false;

// The program's own open database or table, shared with the extension (none while closed).
void giveDatabase(IDispatch** out, const std::shared_ptr<dao::Database>& database) {
    *out = database ? dao::DatabaseObject::make(database).detach() : nullptr;
}
// detach gives up the local reference, so the extension owns the one it receives and must release
// it. A closed table is no error: the call succeeds with a null object.
void giveTable(IDispatch** out, const std::shared_ptr<dao::Recordset>& table) {
    *out = table ? dao::RecordsetObject::make(table).detach() : nullptr;
}

// A value result, written only once it has been read.
template <class T, class F>
HRESULT give(T* result, F&& read) {
    // Checked before read runs, so a null result pointer costs no work and has no side effects.
    if (!result) return E_POINTER;
    // If read throws, the assignment never happens and the caller's variable keeps its old
    // content.
    return run([&] { *result = read(); });
}

}  // namespace

HRESULT Trevast::AttribsDB(IDispatch** result) {
    return run([&] { giveDatabase(result, ATTRMGR_MODULE::AttribsDB); });
}
HRESULT Trevast::TrevastDB(IDispatch** result) {
    return run([&] { giveDatabase(result, DBMGR_MODULE::TrevastDB); });
}
HRESULT Trevast::AreasTable(IDispatch** result) {
    return run([&] { giveTable(result, DBMGR_MODULE::AreasTable); });
}
HRESULT Trevast::ConfigDB(IDispatch** result) {
    return run([&] { giveDatabase(result, DBMGR_MODULE::ConfigDB); });
}
// The document's flag, which extensions cannot set here. DocDBIsReadOnly is a separate flag, kept
// by DBMGR_MODULE, and does have a setter.
HRESULT Trevast::ReadOnly(VARIANT_BOOL* result) {
    return give(result, [] { return boolean(m::DocumentReadOnly); });
}
HRESULT Trevast::put_BadComm(VARIANT_BOOL value) {
    // Stored as a bool, so the exact number is lost: an extension that puts 1 reads back
    // VARIANT_TRUE, which is -1.
    BadCommFlag = value != VARIANT_FALSE;
    return S_OK;
}
HRESULT Trevast::get_BadComm(VARIANT_BOOL* result) {
    return give(result, [] { return boolean(BadCommFlag); });
}
HRESULT Trevast::Shapes(IDispatch** result) {
    // ShapeDictionary is a property with an argument, found by name at run time. Renaming it in
    // the document breaks this call without any compile error.
    return run([&] { giveObject(result, Late(m::MapDocument).get("ShapeDictionary", {Variant(std::int32_t{1})})); });
}
HRESULT Trevast::put_OpMode(std::int16_t value) {
    m::OpMode = value;
    return S_OK;
}
HRESULT Trevast::get_OpMode(std::int16_t* result) {
    *result = m::OpMode;
    return S_OK;
}
HRESULT Trevast::ReDimVerifyID(std::int16_t* a, std::int16_t* b) {
    return run([&] { VERIFY_MODULE::ReDimVerifyID(*a, *b); });
}
HRESULT Trevast::get_VerifyAreaID(std::int16_t* Index, std::int32_t* result) {
    // Index comes by pointer, as VB passes arguments by default, and is only read. If the module
    // raises an error for it, *result is left alone.
    return give(result, [&] { return VERIFY_MODULE::VerifyAreaID(*Index); });
}
HRESULT Trevast::put_VerifyAreaID(std::int16_t* Index, std::int32_t value) {
    return run([&] { VERIFY_MODULE::SetVerifyAreaID(*Index, value); });
}
HRESULT Trevast::get_VerifyID(std::int16_t* Index, std::int32_t* result) {
    return give(result, [&] { return VERIFY_MODULE::VerifyID(*Index); });
}
HRESULT Trevast::put_VerifyID(std::int16_t* Index, std::int32_t value) {
    return run([&] { VERIFY_MODULE::SetVerifyID(*Index, value); });
}
HRESULT Trevast::get_VerifyNum(std::int16_t* result) {
    return give(result, [] { return VERIFY_MODULE::VerifyNum(); });
}
HRESULT Trevast::put_VerifyNum(std::int16_t value) {
    return run([&] { VERIFY_MODULE::SetVerifyNum(value); });
}
// The scheduler's job that clears the status panels "Activity" and "Msg".
HRESULT Trevast::SJCLEARBKGNDPANEL(BSTR* result) {
    // The job number is handed out as text, while SJAdd takes a 16-bit number, so "5" has to
    // become 5 on the way there.
    return run([&] { setText(result, "5"); });
}
HRESULT Trevast::GetCurrentLayer(std::int32_t* result) {
    return give(result, [] { return LAYERS_MODULE::GetCurrentLayer(); });
}
HRESULT Trevast::undoMgr(IDispatch** result) {
    return run([&] { giveObject(result, Late(m::MapDocument).get("Undo")); });
}
HRESULT Trevast::Document(IDispatch** result) {
    return run([&] { giveObject(result, Late(m::MapDocument)); });
}
HRESULT Trevast::MainForm(IDispatch** result) {
    // ToolbarWindow wraps the form in an object that extensions can hold; the C++ form itself is
    // not handed out.
    return run([&] { giveObject(result, m::ToolbarWindow(m::MainForm())); });
}
HRESULT Trevast::MapSymbolsToLayer(std::int16_t* result) {
    // A VARIANT_BOOL is already 16 bits wide, so the cast keeps the value: -1 when symbols are
    // mapped, 0 when not.
    return give(result, [] { return static_cast<std::int16_t>(boolean(m::MapSymbolsToLayers)); });
}
HRESULT Trevast::MainView(IDispatch** result) {
    // The view object; tvxView gives the control instead, and ActiveView asks for the active view,
    // so the three are not interchangeable.
    return run([&] { giveObject(result, m::MainMapView()); });
}
HRESULT Trevast::tvxView(IDispatch** result) {
    return run([&] { giveObject(result, m::MainMapControl()); });
}
HRESULT Trevast::put_LoadedArea(std::int32_t value) {
    // Assigns the import module's variable and nothing more; the area is not loaded by this, nor
    // does the current area change. SetCurrentArea is the call for the latter.
    IMPORT_MODULE::LoadedArea = value;
    return S_OK;
}
HRESULT Trevast::get_LoadedArea(std::int32_t* result) {
    return give(result, [] { return IMPORT_MODULE::LoadedArea; });
}
HRESULT Trevast::DebugState(VARIANT_BOOL* result) {
    return give(result, [] { return boolean(m::DebugState()); });
}
HRESULT Trevast::GetCurrentArea(std::int32_t* result) {
    return give(result, [] { return AREAS_MODULE::GetCurrentArea(); });
}
HRESULT Trevast::SetCurrentArea(std::int32_t* AreaID) {
    // Goes through the module's function rather than a variable, so it can fail, and run reports
    // that to the extension.
    return run([&] { AREAS_MODULE::SetCurrentArea(*AreaID); });
}
HRESULT Trevast::ActiveView(IDispatch** result) {
    return run([&] { giveObject(result, m::ActiveView()); });
}
HRESULT Trevast::Importing(VARIANT_BOOL* result) {
    return give(result, [] { return boolean(IMPORT_MODULE::Importing); });
}
HRESULT Trevast::put_anAreaID(std::int32_t value) {
    // One variable serves the whole program. A later put from anywhere replaces it, so an
    // extension should read it back before other code gets a turn; the same goes for anID,
    // aString, aValue and aCmdFlag.
    m::anAreaID = value;
    return S_OK;
}
HRESULT Trevast::get_anAreaID(std::int32_t* result) {
    return give(result, [] { return m::anAreaID; });
}
HRESULT Trevast::put_anID(std::int32_t value) {
    m::anID = value;
    return S_OK;
}
HRESULT Trevast::get_anID(std::int32_t* result) {
    return give(result, [] { return m::anID; });
}
// The form travels as its face; anything that is not one of the program's forms is Nothing.
HRESULT Trevast::putref_aForm(IDispatch* value) {
    // dynamic_cast yields null for a forms object of another kind, such as a control. That clears
    // any form set earlier, and the call still reports success.
    return run([&] { m::aForm = dynamic_cast<platform::forms::Form*>(panelkit::formsObjectBehind(value)); });
}
HRESULT Trevast::get_aForm(IDispatch** result) {
    return run([&] {
        *result = nullptr;
        // With no form set, giveObject is skipped and the null written above is the answer.
        if (m::aForm) giveObject(result, m::ToolbarWindow(*m::aForm));
    });
}
// In spite of its name this is a setter: it reads *value and stores it in the program's flag.
HRESULT Trevast::InMsgBox(VARIANT_BOOL* value) {
    return run([&] { m::InMsgBox = *value != VARIANT_FALSE; });
}
HRESULT Trevast::put_ImpSource(BSTR* value) {
    return run([&] { IMPORT_MODULE::ImpSource = text(value); });
}
HRESULT Trevast::get_ImpSource(BSTR* result) {
    return run([&] { setText(result, IMPORT_MODULE::ImpSource); });
}
HRESULT Trevast::theConstructionsLayer(std::int32_t* result) {
    // The layer ids are variables of LAYERS_MODULE, read on each call, not constants that an
    // extension could build in.
    return give(result, [] { return LAYERS_MODULE::ConstructionsLayerID; });
}
HRESULT Trevast::theAnnotationsLayer(std::int32_t* result) {
    return give(result, [] { return LAYERS_MODULE::AnnotationsLayerID; });
}
HRESULT Trevast::theBacksightsLayer(std::int32_t* result) {
    return give(result, [] { return LAYERS_MODULE::BackSightsLayerID; });
}
HRESULT Trevast::theDeletionsLayer(std::int32_t* result) {
    return give(result, [] { return LAYERS_MODULE::DeletionsLayerID; });
}
HRESULT Trevast::theLasersLayer(std::int32_t* result) {
    return give(result, [] { return LAYERS_MODULE::LasersLayerID; });
}
HRESULT Trevast::theRastersLayer(std::int32_t* result) {
    return give(result, [] { return LAYERS_MODULE::RastersLayerID; });
}
HRESULT Trevast::theRefLinesLayer(std::int32_t* result) {
    // The names differ across the boundary here: extensions say RefLines, the module
    // ReferenceLines.
    return give(result, [] { return LAYERS_MODULE::ReferenceLinesLayerID; });
}
HRESULT Trevast::theStationsLayer(std::int32_t* result) {
    return give(result, [] { return LAYERS_MODULE::StationsLayerID; });
}
HRESULT Trevast::theCameraLayer(std::int32_t* result) {
    // Extensions know this layer as Camera, the module as CameraImage.
    return give(result, [] { return LAYERS_MODULE::CameraImageLayerID; });
}
HRESULT Trevast::theSketchesLayer(std::int32_t* result) {
    return give(result, [] { return LAYERS_MODULE::SketchesLayerID; });
}
// The program closing its forms itself, so that they skip their prompts.
HRESULT Trevast::put_Shutdown(VARIANT_BOOL value) {
    m::ClosingDown = value != VARIANT_FALSE;
    return S_OK;
}
HRESULT Trevast::get_Shutdown(VARIANT_BOOL* result) {
    return give(result, [] { return boolean(m::ClosingDown); });
}
HRESULT Trevast::get_InDoEvents(VARIANT_BOOL* result) {
    return give(result, [] { return boolean(m::InDoEvents); });
}
HRESULT Trevast::put_InDoEvents(VARIANT_BOOL* value) {
    // The flag comes by pointer, unlike in put_Shutdown, so it is read inside run.
    return run([&] { m::InDoEvents = *value != VARIANT_FALSE; });
}
HRESULT Trevast::get_DocDBIsReadOnly(VARIANT_BOOL* result) {
    return give(result, [] { return boolean(DBMGR_MODULE::DocDBReadOnly); });
}
HRESULT Trevast::put_DocDBIsReadOnly(VARIANT_BOOL* value) {
    // Changes only the flag that DBMGR_MODULE keeps; a database object already handed to an
    // extension is not replaced.
    return run([&] { DBMGR_MODULE::DocDBReadOnly = *value != VARIANT_FALSE; });
}
// The databases folder.
HRESULT Trevast::ApplicationDirectory(BSTR* result) {
    return run([&] { setText(result, m::TrevastDir); });
}
HRESULT Trevast::StateDirectory(BSTR* result) {
    return run([&] { setText(result, m::StatePath); });
}
HRESULT Trevast::Separator(BSTR* result) {
    return run([&] { setText(result, m::Separator); });
}
// The list controls' marker characters.
HRESULT Trevast::HOSTCSI(BSTR* result) {
    // The string constructor takes the count first, then the character: one control character with
    // code 24. HOSTTAB is the next one, code 25.
    return run([&] { setText(result, std::string(1, '\x18')); });
}
HRESULT Trevast::HOSTTAB(BSTR* result) {
    return run([&] { setText(result, std::string(1, '\x19')); });
}
// The selection effects: blinking and none.
HRESULT Trevast::sfxBlink(std::int32_t* result) {
    // Extensions get these numbers by name at run time, so 2 and 1 must stay what the selection
    // code expects.
    return give(result, [] { return 2; });
}
HRESULT Trevast::sfxNone(std::int32_t* result) {
    return give(result, [] { return 1; });
}
HRESULT Trevast::GetBitmap(IDispatch** result) {
    return run([&] { giveObject(result, m::SymbolPaletteEditPicture()); });
}
HRESULT Trevast::get_aString(BSTR* result) {
    return run([&] { setText(result, m::aString); });
}
HRESULT Trevast::put_aString(BSTR value) {
    return run([&] { m::aString = text(value); });
}
HRESULT Trevast::get_aValue(VARIANT* result) {
    // Copies the program's value first, so handing the result over leaves m::aValue intact for the
    // next reader.
    return run([&] { giveValue(result, Variant(m::aValue)); });
}
HRESULT Trevast::put_aValue(VARIANT value) {
    // The parameter hides the helper of the same name, so the helper must be called with its
    // namespace.
    return run([&] { m::aValue = trevast_support::value(value); });
}
HRESULT Trevast::get_aCmdFlag(std::int16_t* result) {
    return give(result, [] { return m::aCmdFlag; });
}
HRESULT Trevast::put_aCmdFlag(std::int16_t value) {
    m::aCmdFlag = value;
    return S_OK;
}
HRESULT Trevast::XDict(IDispatch** result) {
    // TranslatorFace is a temporary; detach keeps its reference alive past the end of the
    // statement and leaves the release to the extension.
    return run([&] { *result = phrasebook::TranslatorFace(m::AppTranslator).detach(); });
}
// The setting counts as a number after a "0", so an empty or non-numeric one is 0.
HRESULT Trevast::GeneralSaveLayout(VARIANT_BOOL* result) {
    return run([&] {
        const Variant setting = CONFIG_MODULE::GetConfigProperty("GeneralSaveLayout");
        // Null is turned into an empty string before CStr can see it. With the leading "0", a
        // setting of "1" is read as "01" and gives true, while an empty one is read as "0" and
        // "abc" as "0abc", both giving false.
        const std::string digits = setting.vt == VT_NULL ? std::string() : platform::vb::CStr(setting);
        *result = boolean(platform::vb::Val("0" + digits) != 0);
    });
}
