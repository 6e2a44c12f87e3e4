// A stand-in for the layer control dialog's library built as an in-process server of its own,
// registered under the library's program name ("ObLayerDialog.StyleEditorLib"). Initialise
// keeps the shell it is handed; when the test asks, the module calls the shell through its
// slots as the dialog does (every slot from 7 to 44 but 23 and 28) and answers what each gave,
// one line each, "<slot> <member>: <HRESULT> <what came back>".
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/automation/OADOC.h"
#include "ifaces/LAYERDLG.h"
#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/factory.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/sys/library.h"

namespace {

using namespace platform::com;

int g_initialised = 0;
Ptr<IOrbelShell> g_shell;

std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(hr));
    return text;
}

// A BSTR result taken over.
std::string Taken(BSTR& text) {
    std::string value = bstr_to_utf8(text);
    SysFreeString(text);
    text = nullptr;
    return value;
}

std::string Object(IDispatch*& object) {
    const std::string value = object ? "object" : "Nothing";
    if (object) object->Release();
    object = nullptr;
    return value;
}

// A text of the caller's own for one call.
struct Text {
    explicit Text(const std::string& value) : bstr(bstr_from_utf8(value)) {}
    ~Text() { SysFreeString(bstr); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    BSTR bstr;
};

class TestLayerDialogLibrary final
    : public ObjectBase<TestLayerDialogLibrary, DispatchImpl<TestLayerDialogLibrary, IStyleEditorLibrary>> {
public:
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {
            own<TestLayerDialogLibrary, IStyleEditorLibrary>(IID_IStyleEditorLibrary),
            own<TestLayerDialogLibrary, IStyleEditorLibrary>(IID_IDispatch)};
        return map;
    }
    static const MemberTable& member_table() {
        static const MemberTable table({});
        return table;
    }
    HRESULT Initialise(IOrbelShell* shell) override {
        ++g_initialised;
        g_shell = Ptr<IOrbelShell>::retain_raw(shell);
        return S_OK;
    }
    HRESULT GetStyleEditor(BSTR, IStyleEditor** editor) override {
        *editor = nullptr;
        return S_OK;
    }
    HRESULT NewStyleEditor(BSTR, IStyleEditor** editor) override {
        *editor = nullptr;
        return E_NOTIMPL;
    }
};

HRESULT makeLibrary(ModuleState&, IUnknown*, IUnknown** object) {
    *object = make_object<TestLayerDialogLibrary>().detach()->identity();
    return S_OK;
}

constexpr CLSID kLibraryClass{0x2C71D0A4, 0x5E93, 0x4B6F, {0x8A, 0x14, 0x3D, 0x90, 0x6B, 0x2E, 0x71, 0xC5}};

constexpr const char* kScript = R"(
HKCR
{
    ObLayerDialog.StyleEditorLib = s 'Host Test Layer Dialog'
    {
        CLSID = s '{2C71D0A4-5E93-4B6F-8A14-3D906B2E71C5}'
    }
    NoRemove CLSID
    {
        ForceRemove {2C71D0A4-5E93-4B6F-8A14-3D906B2E71C5} = s 'Host Test Layer Dialog'
        {
            ProgID = s 'ObLayerDialog.StyleEditorLib'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
    }
}
)";

const ModuleClass classes[] = {{kLibraryClass, &makeLibrary, false, kScript}};

}  // namespace

ORB_COM_MODULE(classes)

// How many Initialise calls the module's libraries took since the last look; they start again.
PLATFORM_MODULE_ENTRY int HostTestLayerDialogInitialised() {
    const int count = g_initialised;
    g_initialised = 0;
    return count;
}

// The shell the last Initialise kept (borrowed; null none).
PLATFORM_MODULE_ENTRY IOrbelShell* HostTestLayerDialogShell() { return g_shell.get(); }

// Lets go of the shell.
PLATFORM_MODULE_ENTRY void HostTestLayerDialogForget() { g_shell = {}; }

// Every slot from 7 to 44 but 23 and 28, in slot order, on the kept shell. What the dialog
// hands the shell: a form of the program's (its face), a layer it edits, a layer group, a
// layer it deletes, the reference the area annotations take, the scheme it makes current and
// the one it adds.
PLATFORM_MODULE_ENTRY const char* HostTestLayerDialogDrive(IDispatch* form, std::int32_t layerID, std::int32_t groupID,
                                                           std::int32_t doomedLayerID, std::int32_t reference,
                                                           const char* currentScheme, const char* newScheme) {
    static std::string log;
    log.clear();
    IOrbelShell* shell = g_shell.get();
    if (!shell) return "no shell\n";
    auto line = [](int slot, const char* member, HRESULT hr, const std::string& value = {}) {
        log += std::to_string(slot) + " " + member + ": " + Hex(hr) + (value.empty() ? "" : " " + value) + "\n";
    };
    IDispatch* object = nullptr;
    BSTR text = nullptr;
    std::int32_t number = 0;
    std::int16_t shortValue = 0;
    VARIANT_BOOL answer = VARIANT_FALSE;
    double scale = 0;

    line(7, "UpdateLayerRefProp", shell->UpdateLayerRefProp(layerID));
    line(8, "SaveColourSchemesToStartupDB", shell->SaveColourSchemesToStartupDB());
    HRESULT hr = shell->Renderers(&object);
    line(9, "Renderers", hr, Object(object));
    hr = shell->VisScaleIndex(2500.0, &number);
    line(10, "VisScaleIndex", hr, std::to_string(number));
    hr = shell->VisScale(number, &scale);
    line(11, "VisScale", hr, std::to_string(static_cast<long>(scale)));
    hr = shell->TrevastDB(&object);
    std::string name = object ? bstr_to_utf8(Variant(Late(object).get("Name")).bstrVal) : "";
    line(12, "TrevastDB", hr, Object(object) + (name.empty() ? "" : " " + name.substr(name.find_last_of("/\\") + 1)));
    hr = shell->LayersTable(&object);
    name = object ? bstr_to_utf8(Variant(Late(object).get("Name")).bstrVal) : "";
    line(13, "LayersTable", hr, Object(object) + " " + name);
    hr = shell->LayerName(layerID, &text);
    line(14, "LayerName", hr, Taken(text));
    std::int32_t code = 0;
    hr = shell->LayerCode(layerID, &code);
    line(15, "LayerCode", hr, std::to_string(code));
    shortValue = 5;
    hr = shell->GetCurrentLayerScheme(&shortValue, &text);
    line(16, "GetCurrentLayerScheme", hr, Taken(text) + " " + std::to_string(shortValue));
    {
        Text scheme(currentScheme);
        line(17, "SetLayerScheme", shell->SetLayerScheme(scheme.bstr));
    }
    {
        Text scheme(newScheme);
        hr = shell->NewLayerScheme(scheme.bstr, &answer);
        line(18, "NewLayerScheme", hr, std::to_string(answer));
        line(19, "SaveLayerScheme", shell->SaveLayerScheme(scheme.bstr));
        Text current(currentScheme);
        hr = shell->DeleteLayerScheme(current.bstr, &answer);
        line(20, "DeleteLayerScheme", hr, std::to_string(answer));
    }
    hr = shell->GetLayerSchemes(&text);
    std::string schemes = Taken(text);
    for (char& c : schemes)
        if (c == '\x01') c = '|';
    line(21, "GetLayerSchemes", hr, schemes);
    line(22, "RefreshLayerProperties", shell->RefreshLayerProperties());
    hr = shell->DocGrid(&object);
    line(24, "DocGrid", hr, Object(object));
    line(25, "DocAreaAnnotationPropertyReference", shell->DocAreaAnnotationPropertyReference(reference));
    line(26, "PropertyChanged", shell->PropertyChanged(2));
    shortValue = 9;
    hr = shell->UserLevel(&shortValue);
    line(27, "UserLevel", hr, std::to_string(shortValue));
    line(29, "DeleteLayer", shell->DeleteLayer(doomedLayerID));
    {
        Text renamed("Kerb Lines");
        line(30, "RenameLayer", shell->RenameLayer(layerID, renamed.bstr));
    }
    number = 0;
    hr = shell->CreateLayer(&number);
    line(31, "CreateLayer", hr, number > 0 ? "new" : std::to_string(number));
    {
        Text renamed("Street Furniture");
        line(32, "RenameLayerGroup", shell->RenameLayerGroup(groupID, renamed.bstr));
    }
    {
        IDispatch* database = nullptr;
        IDispatch* table = nullptr;
        shell->TrevastDB(&database);
        shell->LayersTable(&table);
        line(33, "EditRecord", shell->EditRecord(database, table));
        if (database) database->Release();
        if (table) table->Release();
    }
    line(34, "ShowTopmost", shell->ShowTopmost(form));
    line(35, "ShowTopmostModal", shell->ShowTopmostModal(form));
    line(36, "HideTopmost", shell->HideTopmost(form));
    {
        Text caption("New Scheme");
        Text format("");
        VARIANT target;
        target.vt = VT_BSTR;
        target.bstrVal = bstr_from_utf8("");
        hr = shell->PopupIP(caption.bstr, format.bstr, 0, 20, &target, nullptr, nullptr, &shortValue);
        const std::string typed = bstr_to_utf8(target.vt == VT_BSTR ? target.bstrVal : nullptr);
        line(37, "PopupIP", hr, std::to_string(shortValue) + " " + typed);
        VariantClear(&target);
    }
    {
        Text key("LayerDialog");
        BSTR further = bstr_from_utf8("none");
        line(38, "Position", shell->Position(form, key.bstr, &further), bstr_to_utf8(further));
        SysFreeString(further);
        Text stored("wide");
        line(39, "SavePosition", shell->SavePosition(form, key.bstr, stored.bstr));
    }
    {
        VARIANT given;
        given.vt = VT_I4;
        given.lVal = code;
        hr = shell->CodeInUse(given, &answer);
        line(40, "CodeInUse", hr, std::to_string(answer));
    }
    {
        Text a("x"), b("y");
        VARIANT v;
        v.vt = VT_I4;
        v.lVal = 7;
        shortValue = 3;
        hr = shell->PopupIPCtrl(a.bstr, b.bstr, v, v, v, v, v, v, v, &shortValue);
        line(41, "PopupIPCtrl", hr, std::to_string(shortValue));
    }
    hr = shell->HOSTCSI(&text);
    const std::string csi = Taken(text);
    line(42, "HOSTCSI", hr, csi.size() == 1 ? std::to_string(static_cast<int>(csi[0])) : "?");
    {
        hr = shell->TheDoc(&object);
        std::string what = "Nothing";
        if (object) {
            IMapDocument* document = nullptr;
            if (SUCCEEDED(object->QueryInterface(IID_IMapDocument, reinterpret_cast<void**>(&document))) && document) {
                std::int32_t id = 0;
                what = SUCCEEDED(document->get_ID(&id)) && id != 0 ? "IMapDocument" : "IMapDocument without an id";
                document->Release();
            } else {
                what = "no IMapDocument";
            }
            object->Release();
            object = nullptr;
        }
        line(43, "TheDoc", hr, what);
    }
    answer = VARIANT_TRUE;
    hr = shell->SupportsQuickModes(&answer);
    line(44, "SupportsQuickModes", hr, std::to_string(answer));
    return log.c_str();
}
