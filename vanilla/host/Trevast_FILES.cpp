#include "vanilla/host/Trevast.h"

#include <optional>
#include <string>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/attribforms/IPSUPP_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/host/COMM_MODULE.h"
#include "vanilla/host/TrevastSupport.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/EXPORT_MODULE.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;
using namespace trevast_support;
namespace m = TREVAST_MODULE;

// Named: the folder's sources are built as one unit.
namespace trevast_files {

constexpr std::int16_t kExclamation = 48;

// The registered main window, else the main window's default instance (made on first use).
frmTrevast& mainWindow() {
    if (auto* main = dynamic_cast<frmTrevast*>(m::CurrentMainForm)) return *main;
    return platform::forms::ThisModule().instance<frmTrevast>();
}

// The main window's control of that name; none when there is none (or no main window).
platform::forms::Control* mainWindowControl(const std::string& name) {
    platform::forms::Control* found = nullptr;
    platform::vb::resumeNext([&] { found = &mainWindow().Controls().Item(name); });
    return found;
}

}  // namespace trevast_files

namespace tfi = trevast_files;

// ---- documents, files and transactions ----

HRESULT Trevast::OpenFile(BSTR FileName, std::int16_t* ReadOnly, VARIANT_BOOL* result) {
    *result = VARIANT_FALSE;
    return run([&] {
        // The File menu's opening: the file checked, the document closed (the user may refuse),
        // then opened; a failed opening is told and unloads the main window.
        if (!tfi::mainWindow().OpenChosenDocument(text(FileName))) return;
        m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, *ReadOnly);
        *result = VARIANT_TRUE;
    });
}

HRESULT Trevast::CreateNewFile(VARIANT_BOOL* result) {
    *result = VARIANT_FALSE;
    return run([&] {
        frmTrevast& window = tfi::mainWindow();
        if (!window.CloseDocument(false)) return;
        const std::string name = m::StatePath + "untitled.qdf";
        std::int16_t mode = frmTrevast::kOpenCreate | frmTrevast::kOpenDeleteFirst;
        if (window.OpenDocument(name, mode)) {
            *result = VARIANT_TRUE;
            return;
        }
        // An opening that told the user why it stopped is not told again.
        if (!window.initErrorReported)
            m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Unable to create new document ^n^1", {Variant::from_utf8(name)}),
                         tfi::kExclamation);
        // No document can be open: the main window goes, as the File menu's New has it.
        window.Unload();
    });
}

HRESULT Trevast::ImportFiles(BSTR* FileName, BSTR* DataSource, std::int16_t* ReadOnly, std::int16_t* AddToGazetteer,
                             VARIANT Object, VARIANT_BOOL* result) {
    *result = VARIANT_FALSE;
    return run([&] {
        // Held for the call, not used.
        const Late held = object(Object);
        if (m::GPSEnabled) m::GPSMessage("DISABLEGPS");
        m::AddTextOnImport = *AddToGazetteer != 0;
        m::NoChkDupLayer = INIFILE_MODULE::GetINIFileString("General", "NoChkDupLayer", "0") == "1";
        IMPORT_MODULE::ImpSource = text(DataSource);
        IMPORT_MODULE::ImportTotal = 1;
        IMPORT_MODULE::ImportDone = 0;
        IMPORT_MODULE::ImportLoaded = 0;
        const std::string file = text(FileName);
        const bool imported = IMPORT_MODULE::ImportFile(file, *ReadOnly != 0, false) == 0;
        // The folder is kept whether or not the file came in.
        INIFILE_MODULE::SetINIFileString("General", "DefaultFilePath", FILEPATH_MODULE::ExtractFilePath(file));
        // The focus is a courtesy: a view that cannot take it (hidden, say) must neither turn
        // the file that came in into a failure nor leave the please-wait window up.
        if (m::CurrentMainForm) platform::vb::resumeNext([] { m::CurrentMainForm->SetFocus(); });
        std::int32_t constructions = LAYERS_MODULE::ConstructionsLayerID;
        LAYERS_MODULE::SetDefaultLayer(constructions);
        PLEASEWAIT_MODULE::PleaseWaitEnd();
        *result = boolean(imported);
    });
}

HRESULT Trevast::ImportFile(BSTR* FileName, std::int16_t* ReadOnly, std::int16_t* Flag, std::int32_t* result) {
    *result = 0;
    return run([&] { *result = IMPORT_MODULE::ImportFile(text(FileName), *ReadOnly != 0, *Flag != 0); });
}

HRESULT Trevast::ExportAreas(std::int32_t* AreaID, BSTR FileName, VARIANT_BOOL* result) {
    *result = VARIANT_FALSE;
    return run([&] { *result = boolean(EXPORT_MODULE::ExportAreas(*AreaID, text(FileName))); });
}

HRESULT Trevast::GetFilenamePathAndExtension(BSTR FileName, BSTR* Path, BSTR* Name, BSTR* Extension) {
    return run([&] {
        // The outputs keep what they hold where the split writes nothing (an empty name).
        std::string name = text(Name), folder = text(Path), extension = text(Extension);
        FILEPATH_MODULE::GetFilenamePathAndExtension(text(FileName), name, folder, extension);
        setText(Path, folder);
        setText(Name, name);
        setText(Extension, extension);
    });
}

HRESULT Trevast::GetDocumentProperty(BSTR* Section, BSTR* Key, VARIANT* Default, VARIANT* result) {
    return run([&] {
        giveValue(result, m::GetDocumentProperty(text(Section), text(Key), platform::vb::CStr(value(Default))));
    });
}
HRESULT Trevast::SetDocumentProperty(BSTR* Section, BSTR* Key, VARIANT Value) {
    return run([&] { m::SetDocumentProperty(text(Section), text(Key), platform::vb::CStr(value(Value))); });
}

HRESULT Trevast::GetSourcesSupporting(VARIANT* Capability, VARIANT* result) {
    return run([&] {
        giveValue(result, Variant::from_utf8(m::GetSourcesSupporting(platform::vb::CInt(value(Capability)))));
    });
}

HRESULT Trevast::ObCommitTrans(BSTR* Tag) {
    return run([&] { m::ObCommitTrans(text(Tag)); });
}
HRESULT Trevast::ObBeginTrans(BSTR* Tag) {
    return run([&] { m::ObBeginTrans(text(Tag)); });
}
HRESULT Trevast::ObRollback(VARIANT Tag) {
    return run([&] { m::ObRollback(platform::vb::CStr(value(Tag))); });
}

HRESULT Trevast::SetReadOnlyFlag(std::int32_t a, std::int16_t b) {
    return run([&] { m::SetReadOnlyFlag(a, b); });
}

// ---- map views ----

HRESULT Trevast::ClearMarkers() {
    return run([&] { m::ClearMarkers(); });
}

HRESULT Trevast::GetDistanceUnits(std::int16_t* result) {
    *result = 0;
    return run([&] { *result = platform::vb::CInt(Late(m::MapDocument).get("ImportUnits")); });
}

HRESULT Trevast::FloatingViewCreate(IDispatch** result) {
    *result = nullptr;
    return run([&] { giveObject(result, &m::FloatingViewCreate()); });
}

HRESULT Trevast::ZoomToShow(IDispatch* View, double X1, double Y1, double X2, double Y2) {
    return run([&] { m::ZoomToShow(object(View), X1, Y1, X2, Y2, false); });
}

// ---- windows and forms ----

HRESULT Trevast::ShowTopmost(IDispatch* Form) {
    return run([&] { TOPMOST_MODULE::ShowTopmost(requireForm(Form)); });
}
HRESULT Trevast::ShowTopmostModal(IDispatch* Form) {
    return run([&] { TOPMOST_MODULE::ShowTopmostModal(requireForm(Form)); });
}
HRESULT Trevast::ShowTopmostModal2(IDispatch* Form, IDispatch* Second) {
    return run([&] { TOPMOST_MODULE::ShowTopmostModal2(requireForm(Form), formOf(Second)); });
}
HRESULT Trevast::HideTopmost(IDispatch* Form) {
    return run([&] { TOPMOST_MODULE::HideTopmost(requireForm(Form)); });
}
HRESULT Trevast::StayOnTop(IDispatch* Form) {
    return run([&] { TOPMOST_MODULE::StayOnTop(requireForm(Form), nullptr); });
}

HRESULT Trevast::SavePosition(IDispatch** Form, BSTR Name) {
    return run([&] { m::SavePosition(requireForm(*Form), text(Name), ""); });
}
HRESULT Trevast::position(IDispatch** Form, BSTR Name) {
    return run([&] {
        std::string further;
        m::Position(requireForm(*Form), text(Name), further);
    });
}

// Both ignore errors: an unknown name gives Nothing, or no change.
HRESULT Trevast::GetMainMenu(BSTR Name, IDispatch** result) {
    *result = nullptr;
    platform::vb::resumeNext([&] {
        if (platform::forms::Control* control = tfi::mainWindowControl(text(Name))) giveObject(result, control);
    });
    return S_OK;
}
HRESULT Trevast::SetMainMenu(BSTR Name, IDispatch* MenuItem) {
    platform::vb::resumeNext([&] {
        auto* target = dynamic_cast<platform::forms::Menu*>(tfi::mainWindowControl(text(Name)));
        SCREEN_MODULE::SetMainMenu(target, object(MenuItem));
    });
    return S_OK;
}

HRESULT Trevast::QuilFindFormTagged(BSTR* Tag, VARIANT_BOOL* result) {
    *result = VARIANT_FALSE;
    return run([&] { *result = boolean(m::FindFormTagged(text(Tag), "FindFormTagged")); });
}

// ---- settings files ----

HRESULT Trevast::GetINIFileString(BSTR Section, BSTR Key, BSTR Default, BSTR* result) {
    *result = nullptr;
    return run([&] { setText(result, INIFILE_MODULE::GetINIFileString(text(Section), text(Key), text(Default))); });
}
HRESULT Trevast::SetINIFileString(BSTR Section, BSTR Key, BSTR Value, VARIANT_BOOL* result) {
    *result = VARIANT_FALSE;
    return run([&] { *result = boolean(INIFILE_MODULE::SetINIFileString(text(Section), text(Key), text(Value)) != 0); });
}
HRESULT Trevast::QuilGetINIFileValue(BSTR File, BSTR Section, BSTR Key, BSTR Default, BSTR* result) {
    *result = nullptr;
    return run([&] {
        setText(result, platform::vb::CStr(
                            INIFILE_MODULE::QuilGetINIFileValue(text(File), text(Section), text(Key), text(Default))));
    });
}
HRESULT Trevast::QuilSetINIFileValue(BSTR File, BSTR Section, BSTR Key, BSTR Value, VARIANT_BOOL* result) {
    *result = VARIANT_FALSE;
    return run([&] {
        INIFILE_MODULE::QuilSetINIFileValue(text(File), text(Section), text(Key), Variant::from_utf8(text(Value)));
        *result = VARIANT_TRUE;
    });
}

// ---- COM ports ----

HRESULT Trevast::GetCommPortCount(std::int16_t* result) {
    *result = 0;
    return run([&] { *result = COMM_MODULE::GetCommPortCount(); });
}
HRESULT Trevast::GetCommPortSettings(std::int16_t* Port, BSTR* result) {
    *result = nullptr;
    return run([&] { setText(result, COMM_MODULE::GetCommPortSettings(*Port)); });
}
HRESULT Trevast::SetCommPortSettings(std::int16_t* Port, BSTR* Settings, VARIANT* Owner) {
    return run([&] {
        // An omitted owner leaves the port's owner as it is.
        std::optional<std::int16_t> owner;
        if (Owner && !is_missing(*Owner)) {
            const Variant given = value(Owner);
            if (!is_missing(given)) owner = platform::vb::CInt(given);
        }
        COMM_MODULE::SetCommPortSettings(*Port, text(Settings), owner);
    });
}
HRESULT Trevast::SelectCommPort(std::int16_t* Owner, std::int16_t* result) {
    *result = 0;
    return run([&] { *result = COMM_MODULE::SelectCommPort(*Owner); });
}
HRESULT Trevast::GetCommPortFor(std::int16_t* Owner, std::int16_t* result) {
    *result = 0;
    return run([&] { *result = COMM_MODULE::GetCommPortFor(*Owner); });
}
HRESULT Trevast::GetCommPortOwner(std::int16_t* Port, std::int16_t* result) {
    *result = 0;
    return run([&] { *result = COMM_MODULE::GetCommPortOwner(*Port); });
}
HRESULT Trevast::PortOwnerToString(std::int16_t* Owner, BSTR* result) {
    *result = nullptr;
    return run([&] { setText(result, COMM_MODULE::PortOwnerToString(*Owner)); });
}
HRESULT Trevast::CommPortInUse(std::int16_t Port, VARIANT_BOOL* result) {
    *result = VARIANT_FALSE;
    return run([&] { *result = boolean(COMM_MODULE::CommPortInUse(Port)); });
}
HRESULT Trevast::CommPortInUseByOrbelGIS(std::int16_t Port, std::int16_t* result) {
    *result = 0;
    // The owner codes (0 to 3) fit the interface's 16 bits.
    return run([&] { *result = static_cast<std::int16_t>(COMM_MODULE::CommPortInUseByOrbelGIS(Port)); });
}
HRESULT Trevast::CreateCommPortTable() {
    return run([&] { COMM_MODULE::CreateCommPortTable(); });
}
HRESULT Trevast::NotifyPortBeingUsed(std::int16_t* Owner, std::int16_t* Port, VARIANT_BOOL* InUse) {
    return run([&] { COMM_MODULE::NotifyPortBeingUsed(*Owner, *Port, *InUse != 0); });
}

// ---- input pop-ups ----

HRESULT Trevast::PopupDate(std::int16_t* X, std::int16_t* Y, VARIANT Value, std::int16_t* Mode, BSTR* result) {
    return run([&] { setText(result, IPSUPP_MODULE::PopupDate(*X, *Y, value(Value), *Mode)); });
}
HRESULT Trevast::PopupNumeric(std::int16_t* X, std::int16_t* Y, VARIANT Value, VARIANT Low, VARIANT High,
                              std::int16_t* Mode, BSTR* result) {
    return run([&] {
        setText(result, IPSUPP_MODULE::PopupNumeric(*X, *Y, value(Value), value(Low), value(High), *Mode));
    });
}
HRESULT Trevast::PopupResult(VARIANT* result) {
    return run([&] { giveValue(result, IPSUPP_MODULE::PopupResult()); });
}
HRESULT Trevast::PopupText(std::int16_t* X, std::int16_t* Y, VARIANT Value, std::int16_t* Mode, BSTR* result) {
    return run([&] { setText(result, IPSUPP_MODULE::PopupText(*X, *Y, value(Value), *Mode)); });
}
HRESULT Trevast::ReturnValue(VARIANT Value) {
    return run([&] { IPSUPP_MODULE::ReturnValue(value(Value)); });
}
