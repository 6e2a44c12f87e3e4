#include "vanilla/host/OrbelShellInterface.h"

#include <array>
#include <string>

#include "panelkit/FACES.h"
#include "platform/com/method_invoker.h"
#include "platform/dao/faces.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/REFPROPS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/host/TrevastSupport.h"
#include "vanilla/services/TEXTIP_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/themes/SCHEMES_MODULE.h"

using namespace platform::com;
using trevast_support::boolean;
using trevast_support::requireForm;
using trevast_support::setText;
using trevast_support::text;

// Named: the folder's sources are built as one unit.
namespace shell_members {

namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using S = OrbelShellInterface;

template <class F>
HRESULT run(F&& body) {
    return phrasebook::guarded("OrbelShellInterface", std::forward<F>(body));
}

// The map document's members as the program reaches them.
Late document() { return Late(m::MapDocument); }

// The program's object behind a face the library hands back: 91 for Nothing, 13 for any
// other object.
template <class T>
T& behind(IDispatch* face, T* (*find)(IDispatch*)) {
    if (!face) vb::raise(vb::err::ObjectNotSet);
    T* object = find(face);
    if (!object) vb::raise(vb::err::TypeMismatch);
    return *object;
}

// A control the library hands in; none for Nothing or what is no control of the program.
platform::forms::Control* controlOf(IDispatch* face) {
    return face ? dynamic_cast<platform::forms::Control*>(panelkit::formsObjectBehind(face)) : nullptr;
}

constexpr ParamDesc pLayer[] = {{"LayerID", VT_I4}};
constexpr ParamDesc pObject[] = {{"result", VT_DISPATCH, PARAM_RETVAL}};
constexpr ParamDesc pScaleIndex[] = {{"Scale", VT_R8}, {"result", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc pScale[] = {{"Index", VT_I4}, {"result", VT_R8, PARAM_RETVAL}};
constexpr ParamDesc pLayerName[] = {{"LayerID", VT_I4}, {"result", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc pLayerCode[] = {{"LayerID", VT_I4}, {"result", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc pCurrentScheme[] = {{"Locked", VT_I2, PARAM_BYREF}, {"result", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc pName[] = {{"Name", VT_BSTR}};
constexpr ParamDesc pNameAnswer[] = {{"Name", VT_BSTR}, {"result", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc pText[] = {{"result", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc pReference[] = {{"Reference", VT_I4}};
constexpr ParamDesc pPropertySet[] = {{"PropertySet", VT_I4}};
constexpr ParamDesc pShort[] = {{"result", VT_I2, PARAM_RETVAL}};
constexpr ParamDesc pNewDefault[] = {
    {"Name", VT_BSTR}, {"a", VT_VARIANT}, {"b", VT_VARIANT}, {"c", VT_VARIANT}, {"result", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc pRename[] = {{"LayerID", VT_I4}, {"NewName", VT_BSTR}};
constexpr ParamDesc pLong[] = {{"result", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc pRenameGroup[] = {{"GroupID", VT_I4}, {"NewName", VT_BSTR}};
constexpr ParamDesc pRow[] = {{"DB", VT_DISPATCH}, {"Tbl", VT_DISPATCH}};
constexpr ParamDesc pForm[] = {{"Form", VT_DISPATCH}};
constexpr ParamDesc pPopup[] = {{"Caption", VT_BSTR},
                                {"Format", VT_BSTR},
                                {"Lower", VT_R8},
                                {"Upper", VT_R8},
                                {"Target", VT_VARIANT, PARAM_BYREF},
                                {"FirstControl", VT_DISPATCH},
                                {"SecondControl", VT_DISPATCH},
                                {"result", VT_I2, PARAM_RETVAL}};
constexpr ParamDesc pPosition[] = {{"Form", VT_DISPATCH}, {"Name", VT_BSTR}, {"Default", VT_BSTR, PARAM_BYREF}};
constexpr ParamDesc pSavePosition[] = {{"Form", VT_DISPATCH}, {"Name", VT_BSTR}, {"Further", VT_BSTR}};
constexpr ParamDesc pCode[] = {{"Code", VT_VARIANT}, {"result", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc pPopupCtrl[] = {{"a", VT_BSTR},    {"b", VT_BSTR},    {"c", VT_VARIANT}, {"d", VT_VARIANT},
                                    {"e", VT_VARIANT}, {"f", VT_VARIANT}, {"g", VT_VARIANT}, {"h", VT_VARIANT},
                                    {"i", VT_VARIANT}, {"result", VT_I2, PARAM_RETVAL}};
constexpr ParamDesc pBoolean[] = {{"result", VT_BOOL, PARAM_RETVAL}};

constexpr std::array<ParamDesc, 0> none{};

#define SHELL_MEMBER(name, params) {#name, DISPID_AUTO, INVOKE_FUNC, params, &call_method<&S::name, params>}
#define SHELL_PLAIN(name) {#name, DISPID_AUTO, INVOKE_FUNC, none, &call_method<&S::name, none>}
const Member members[] = {
    SHELL_MEMBER(UpdateLayerRefProp, pLayer),
    SHELL_PLAIN(SaveColourSchemesToStartupDB),
    SHELL_MEMBER(Renderers, pObject),
    SHELL_MEMBER(VisScaleIndex, pScaleIndex),
    SHELL_MEMBER(VisScale, pScale),
    SHELL_MEMBER(TrevastDB, pObject),
    SHELL_MEMBER(LayersTable, pObject),
    SHELL_MEMBER(LayerName, pLayerName),
    SHELL_MEMBER(LayerCode, pLayerCode),
    SHELL_MEMBER(GetCurrentLayerScheme, pCurrentScheme),
    SHELL_MEMBER(SetLayerScheme, pName),
    SHELL_MEMBER(NewLayerScheme, pNameAnswer),
    SHELL_MEMBER(SaveLayerScheme, pName),
    SHELL_MEMBER(DeleteLayerScheme, pNameAnswer),
    SHELL_MEMBER(GetLayerSchemes, pText),
    SHELL_PLAIN(RefreshLayerProperties),
    SHELL_PLAIN(UpdateSelection),
    SHELL_MEMBER(DocGrid, pObject),
    SHELL_MEMBER(DocAreaAnnotationPropertyReference, pReference),
    SHELL_MEMBER(PropertyChanged, pPropertySet),
    SHELL_MEMBER(UserLevel, pShort),
    SHELL_MEMBER(OSNewDefaultLayer, pNewDefault),
    SHELL_MEMBER(DeleteLayer, pLayer),
    SHELL_MEMBER(RenameLayer, pRename),
    SHELL_MEMBER(CreateLayer, pLong),
    SHELL_MEMBER(RenameLayerGroup, pRenameGroup),
    SHELL_MEMBER(EditRecord, pRow),
    SHELL_MEMBER(ShowTopmost, pForm),
    SHELL_MEMBER(ShowTopmostModal, pForm),
    SHELL_MEMBER(HideTopmost, pForm),
    SHELL_MEMBER(PopupIP, pPopup),
    SHELL_MEMBER(Position, pPosition),
    SHELL_MEMBER(SavePosition, pSavePosition),
    SHELL_MEMBER(CodeInUse, pCode),
    SHELL_MEMBER(PopupIPCtrl, pPopupCtrl),
    SHELL_MEMBER(HOSTCSI, pText),
    SHELL_MEMBER(TheDoc, pObject),
    SHELL_MEMBER(SupportsQuickModes, pBoolean),
    SHELL_PLAIN(StoreLayerConfig),
};
#undef SHELL_MEMBER
#undef SHELL_PLAIN

}  // namespace shell_members

namespace sm = shell_members;

InterfaceMap OrbelShellInterface::interface_map() {
    static const InterfaceEntry map[] = {own<OrbelShellInterface, IOrbelShell>(IID_IOrbelShell),
                                         own<OrbelShellInterface, IOrbelShell>(IID_IDispatch)};
    return map;
}

const MemberTable& OrbelShellInterface::member_table() {
    static const MemberTable table(sm::members);
    return table;
}

std::string OrbelShellInterface::ConfigDatabasePath() { return TREVAST_MODULE::HomeDir + "CONFIG.MDB"; }

// ---- layers and their reference properties ----

HRESULT OrbelShellInterface::UpdateLayerRefProp(std::int32_t LayerID) {
    return sm::run([&] {
        platform::dao::Recordset& layers = DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable);
        // The dialog asks for the row it has just edited: a seek would drop that edit.
        const bool onRow = !layers.eof() && !layers.bof() && platform::vb::CLng(layers["LayerID"].value()) == LayerID;
        // By the id's own index: the table may be left on the name's or the code's, where the
        // id would find another layer, or none.
        if (!onRow) {
            layers.set_index("LayerIDIDX");
            layers.seek("=", Variant(LayerID));
        }
        REFPROPS_MODULE::UpdateLayerRefProp();
    });
}

HRESULT OrbelShellInterface::LayerName(std::int32_t LayerID, BSTR* result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return sm::run([&] { setText(result, LAYERS_MODULE::GetLayerName(LayerID)); });
}

HRESULT OrbelShellInterface::LayerCode(std::int32_t LayerID, std::int32_t* result) {
    if (!result) return E_POINTER;
    *result = 0;
    return sm::run([&] { *result = LAYERS_MODULE::GetLayerCode(LayerID); });
}

HRESULT OrbelShellInterface::DeleteLayer(std::int32_t LayerID) {
    return sm::run([&] { LAYERS_MODULE::DeleteLayer(LayerID); });
}

HRESULT OrbelShellInterface::RenameLayer(std::int32_t LayerID, BSTR NewName) {
    return sm::run([&] { LAYERS_MODULE::RenameLayer(LayerID, text(NewName)); });
}

HRESULT OrbelShellInterface::CreateLayer(std::int32_t* result) {
    if (!result) return E_POINTER;
    *result = 0;
    return sm::run([&] { *result = LAYERS_MODULE::CreateLayer(); });
}

HRESULT OrbelShellInterface::RenameLayerGroup(std::int32_t GroupID, BSTR NewName) {
    return sm::run([&] { LAYERS_MODULE::RenameLayerGroup(GroupID, text(NewName)); });
}

HRESULT OrbelShellInterface::CodeInUse(VARIANT Code, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    return sm::run([&] { *result = boolean(LAYERS_MODULE::CodeInUse(platform::vb::CInt(phrasebook::valueOf(Code)))); });
}

HRESULT OrbelShellInterface::StoreLayerConfig() {
    return sm::run([] { LAYERS_MODULE::StoreLayerConfig(); });
}

// The document's property sets 100 and 2 changed, then every form and extension hears it.
HRESULT OrbelShellInterface::RefreshLayerProperties() {
    return sm::run([] {
        const Late document = sm::document();
        ENGINECALL::Engine([&] {
            document.call("PropertyChanged", {Variant(std::int32_t{100})});
            document.call("PropertyChanged", {Variant(std::int32_t{2})});
        });
        TREVAST_MODULE::Broadcast("REFRESHLAYERS");
    });
}

// ---- layer schemes ----

HRESULT OrbelShellInterface::SaveColourSchemesToStartupDB() {
    return sm::run([] { SCHEMES_MODULE::SaveColourSchemesToStartupDB(); });
}

HRESULT OrbelShellInterface::GetCurrentLayerScheme(std::int16_t* Locked, BSTR* result) {
    if (!Locked || !result) return E_POINTER;
    *result = nullptr;
    return sm::run([&] { setText(result, SCHEMES_MODULE::GetCurrentLayerScheme(*Locked)); });
}

HRESULT OrbelShellInterface::SetLayerScheme(BSTR Name) {
    return sm::run([&] { SCHEMES_MODULE::SetLayerScheme(text(Name), true); });
}

HRESULT OrbelShellInterface::NewLayerScheme(BSTR Name, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    return sm::run([&] { *result = boolean(SCHEMES_MODULE::NewLayerScheme(text(Name))); });
}

HRESULT OrbelShellInterface::SaveLayerScheme(BSTR Name) {
    return sm::run([&] { SCHEMES_MODULE::SaveLayerScheme(text(Name)); });
}

HRESULT OrbelShellInterface::DeleteLayerScheme(BSTR Name, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    return sm::run([&] { *result = boolean(SCHEMES_MODULE::DeleteLayerScheme(text(Name))); });
}

HRESULT OrbelShellInterface::GetLayerSchemes(BSTR* result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return sm::run([&] { setText(result, SCHEMES_MODULE::GetLayerSchemes()); });
}

// ---- the document, its databases and the current view ----

HRESULT OrbelShellInterface::Renderers(IDispatch** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return sm::run([&] {
        const Late view = TREVAST_MODULE::ActiveView();
        if (!view) platform::vb::raise(platform::vb::err::ObjectNotSet);
        const Late renderers = ENGINECALL::Engine([&] { return ENGINECALL::ObjectOf(view.get("Renderers")); });
        trevast_support::giveObject(result, renderers);
    });
}

HRESULT OrbelShellInterface::VisScaleIndex(double Scale, std::int32_t* result) {
    if (!result) return E_POINTER;
    *result = 0;
    return sm::run([&] {
        const Late document = sm::document();
        *result =
            ENGINECALL::Engine([&] { return platform::vb::CLng(document.get("VisScaleIndex", {Variant(Scale)})); });
    });
}

HRESULT OrbelShellInterface::VisScale(std::int32_t Index, double* result) {
    if (!result) return E_POINTER;
    *result = 0;
    return sm::run([&] {
        const Late document = sm::document();
        *result = ENGINECALL::Engine([&] { return platform::vb::CDbl(document.get("VisScale", {Variant(Index)})); });
    });
}

HRESULT OrbelShellInterface::TrevastDB(IDispatch** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return sm::run([&] {
        if (DBMGR_MODULE::TrevastDB) *result = platform::dao::DatabaseObject::make(DBMGR_MODULE::TrevastDB).detach();
    });
}

HRESULT OrbelShellInterface::LayersTable(IDispatch** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return sm::run([&] {
        if (DBMGR_MODULE::LayersTable)
            *result = platform::dao::RecordsetObject::make(DBMGR_MODULE::LayersTable).detach();
    });
}

HRESULT OrbelShellInterface::DocGrid(IDispatch** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return sm::run([&] {
        const Late document = sm::document();
        const Late grid = ENGINECALL::Engine([&] { return ENGINECALL::ObjectOf(document.get("Grid")); });
        trevast_support::giveObject(result, grid);
    });
}

HRESULT OrbelShellInterface::DocAreaAnnotationPropertyReference(std::int32_t Reference) {
    return sm::run([&] {
        const Late document = sm::document();
        ENGINECALL::Engine([&] {
            const Late property = ENGINECALL::ObjectOf(document.get("AreaAnnotationProperty"));
            property.put("Reference", Variant(Reference));
        });
    });
}

HRESULT OrbelShellInterface::PropertyChanged(std::int32_t PropertySet) {
    return sm::run([&] {
        const Late document = sm::document();
        ENGINECALL::Engine([&] { document.call("PropertyChanged", {Variant(PropertySet)}); });
    });
}

HRESULT OrbelShellInterface::TheDoc(IDispatch** result) {
    if (!result) return E_POINTER;
    *result = TREVAST_MODULE::MapDocument.get();
    if (*result) (*result)->AddRef();
    return S_OK;
}

HRESULT OrbelShellInterface::EditRecord(IDispatch* DB, IDispatch* Tbl) {
    return sm::run([&] {
        UNDO_MODULE::EditRecord(sm::behind(DB, &platform::dao::databaseBehind),
                                sm::behind(Tbl, &platform::dao::recordsetBehind));
    });
}

HRESULT OrbelShellInterface::UpdateSelection() {
    return sm::run([] { TREVAST_MODULE::MainForm().Signal().setText("UpdateSel"); });
}

// ---- windows and input ----

HRESULT OrbelShellInterface::ShowTopmost(IDispatch* Form) {
    return sm::run([&] { TOPMOST_MODULE::ShowTopmost(requireForm(Form)); });
}

HRESULT OrbelShellInterface::ShowTopmostModal(IDispatch* Form) {
    return sm::run([&] { TOPMOST_MODULE::ShowTopmostModal(requireForm(Form)); });
}

HRESULT OrbelShellInterface::HideTopmost(IDispatch* Form) {
    return sm::run([&] { TOPMOST_MODULE::HideTopmost(requireForm(Form)); });
}

// The panel opens beside the second control, offset by the first: the library hands them in
// the other order.
HRESULT OrbelShellInterface::PopupIP(BSTR Caption, BSTR Format, double Lower, double Upper, VARIANT* Target,
                                     IDispatch* FirstControl, IDispatch* SecondControl, std::int16_t* result) {
    if (!Target || !result) return E_POINTER;
    *result = 0;
    return sm::run([&] {
        std::string format = text(Format);
        platform::forms::Control* first = sm::controlOf(FirstControl);
        platform::forms::Control* second = sm::controlOf(SecondControl);
        VARIANT& cell = Target->vt == (VT_BYREF | VT_VARIANT) ? *Target->pvarVal : *Target;
        platform::forms::Control* control =
            cell.vt == VT_DISPATCH ? sm::controlOf(cell.pdispVal) : nullptr;
        bool answered = false;
        if (control) {
            answered = TEXTIP_MODULE::TextIP(text(Caption), format, Lower, Upper, *control, second, first);
        } else {
            Variant value(cell);
            answered = TEXTIP_MODULE::TextIP(text(Caption), format, Lower, Upper, value, second, first);
            if (answered) {
                VariantClear(&cell);
                value.detach(&cell);
            }
        }
        *result = answered ? std::int16_t{-1} : std::int16_t{0};
    });
}

HRESULT OrbelShellInterface::Position(IDispatch* Form, BSTR Name, BSTR* Default) {
    if (!Default) return E_POINTER;
    return sm::run([&] {
        std::string further = text(*Default);
        TREVAST_MODULE::Position(requireForm(Form), text(Name), further);
        setText(Default, further);
    });
}

HRESULT OrbelShellInterface::SavePosition(IDispatch* Form, BSTR Name, BSTR Further) {
    return sm::run([&] { TREVAST_MODULE::SavePosition(requireForm(Form), text(Name), text(Further)); });
}

// ---- the constant members ----

HRESULT OrbelShellInterface::UserLevel(std::int16_t* result) {
    if (!result) return E_POINTER;
    *result = 0;
    return S_OK;
}

HRESULT OrbelShellInterface::OSNewDefaultLayer(BSTR, VARIANT, VARIANT, VARIANT, std::int32_t* result) {
    if (!result) return E_POINTER;
    *result = 0;
    return S_OK;
}

HRESULT OrbelShellInterface::PopupIPCtrl(BSTR, BSTR, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT,
                                         std::int16_t* result) {
    if (!result) return E_POINTER;
    *result = 0;
    return S_OK;
}

HRESULT OrbelShellInterface::HOSTCSI(BSTR* result) {
    if (!result) return E_POINTER;
    *result = bstr_from_utf8(std::string(1, '\x18'));
    return S_OK;
}

HRESULT OrbelShellInterface::SupportsQuickModes(VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    return S_OK;
}
