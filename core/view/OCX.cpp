// The map control's shell: identity, type library entries, registration, properties and
// persistence, the window, drawing, the view it shows and the client undo records' owner.
#include "core/view/OCX.h"

#include <string>

#include "core/automation/OARENDER.h"
#include "core/document/COREDOC.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "platform/com/bstr.h"
#include "platform/com/regscript.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/ini/ini.h"
#include "platform/ole/picture.h"
#include "platform/window/window.h"

namespace com = platform::com;
namespace win = platform::win;
namespace gdi = platform::gdi;

// ---- the type library's entries ----

namespace {

using com::FuncDesc;
using com::ParamDesc;
// Short names for the invoke kinds in the table below. A property's get and put share one
// identifier there, so the kind is what tells the two entries apart.
constexpr com::WORD GET = com::INVOKE_PROPERTYGET;
constexpr com::WORD PUT = com::INVOKE_PROPERTYPUT;
constexpr com::WORD FUNC = com::INVOKE_FUNC;

// The shared parameter lists. A getter's only entry is its return value, marked PARAM_RETVAL; a
// setter's only entry is the new value. The invokers must fill the result with the type declared
// here.
constexpr ParamDesc retBool[] = {{"value", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr ParamDesc inBool[] = {{"value", com::VT_BOOL}};
constexpr ParamDesc retI4[] = {{"value", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc inI4[] = {{"value", com::VT_I4}};
constexpr ParamDesc retI2[] = {{"value", com::VT_I2, com::PARAM_RETVAL}};
constexpr ParamDesc retText[] = {{"value", com::VT_BSTR, com::PARAM_RETVAL}};
constexpr ParamDesc inText[] = {{"value", com::VT_BSTR}};
constexpr ParamDesc retView[] = {{"value", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr ParamDesc retPicture[] = {{"value", com::VT_DISPATCH, com::PARAM_RETVAL}};
// The optional argument stands before the return value, so the invoker finds it as argument 0.
constexpr ParamDesc pictureArgs[] = {{"Type", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                     {"value", com::VT_DISPATCH, com::PARAM_RETVAL}};
// Argument positions are fixed by this order: the invoker for InkToPolylines reads 0 as a long, 1
// as a VARIANT_BOOL and passes 2 on as a whole VARIANT, because an omitted filter still has to be
// recognisable.
constexpr ParamDesc polylineArgs[] = {
    {"hInk", com::VT_I4}, {"Snap", com::VT_BOOL}, {"filter", com::VT_VARIANT, com::PARAM_OPTIONAL}};
constexpr ParamDesc lassoArgs[] = {{"hInk", com::VT_I4}, {"UseFlagsPS", com::VT_VARIANT, com::PARAM_OPTIONAL}};
constexpr ParamDesc regionArgs[] = {{"hInk", com::VT_I4}, {"value", com::VT_DISPATCH, com::PARAM_RETVAL}};

// Persisted properties keep their identifiers: stored property bags and streams name them.
constexpr com::DISPID DISPID_VIEW = 1, DISPID_SCROLLBARS = 2, DISPID_TAPEVENTOFF = 3, DISPID_FILENAME = 4;
// Negative identifiers are OLE's stock ones, by which a host recognises these members whatever
// their names. The control's own members count up from 1.
constexpr com::DISPID DISPID_ENABLED = -514, DISPID_BORDERSTYLE = -504, DISPID_APPEARANCE = -520;
constexpr com::DISPID DISPID_HWND = -515, DISPID_REFRESH = -550;

// IOrbelView in slot order.
constexpr FuncDesc kViewFuncs[] = {
    {"View", DISPID_VIEW, GET, retView},
    {"ScrollBars", DISPID_SCROLLBARS, GET, retBool},
    {"ScrollBars", DISPID_SCROLLBARS, PUT, inBool},
    {"TapEventOff", DISPID_TAPEVENTOFF, GET, retBool},
    {"TapEventOff", DISPID_TAPEVENTOFF, PUT, inBool},
    {"FileName", DISPID_FILENAME, GET, retText},
    {"FileName", DISPID_FILENAME, PUT, inText},
    {"hWnd", DISPID_HWND, GET, retI4},
    {"Enabled", DISPID_ENABLED, GET, retBool},
    {"Enabled", DISPID_ENABLED, PUT, inBool},
    {"BorderStyle", DISPID_BORDERSTYLE, GET, retI4},
    {"BorderStyle", DISPID_BORDERSTYLE, PUT, inI4},
    {"Refresh", DISPID_REFRESH, FUNC},
    {"ShapePicture", 5, GET, retPicture},
    {"Picture", 6, GET, pictureArgs},
    {"Appearance", DISPID_APPEARANCE, GET, retI4},
    {"Appearance", DISPID_APPEARANCE, PUT, inI4},
    {"InkToPolylines", 7, FUNC, polylineArgs},
    {"InkToSelectionLasso", 8, FUNC, lassoArgs},
    {"InkToRegion", 9, FUNC, regionArgs},
    {"GestureX", 10, GET, retI2},
    {"GestureY", 11, GET, retI2},
};

const com::InterfaceDesc kViewInterface{"IOrbelView", IID_IOrbelView, com::InterfaceKind::Dual, kViewFuncs};

}  // namespace

// The events' entries are in OCX_EVENTS.cpp.
const com::InterfaceDesc& OrbelViewInterface() { return kViewInterface; }

namespace {

// The dual interface is the default one for callers; the events interface is the default source,
// the one the control calls out on. Only addresses are stored, so both descriptions must live as
// long as the module.
const com::ImplDesc kViewImpls[] = {
    {&kViewInterface, com::IMPLTYPEFLAG_FDEFAULT},
    {&OrbelViewEventsInterface(), com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE},
};
const com::CoClassDesc kViewClass{"OrbelView", CLSID_OrbelView, true, kViewImpls, "OrbelView Class"};

// Builds the registration script from the same identifiers as the type library entries, so a
// changed CLSID or LIBID needs no second edit here.
std::string MakeScript() {
    com::ClassScript script;
    script.clsid = CLSID_OrbelView.to_string();
    script.progId = "OrbelView.OrbelView";
    script.title = "OrbelView Class";
    script.typeLib = LIBID_OrbelView.to_string();
    // The identifier older hosts saved with their forms.
    script.aliases = {"OrbelView.TrevastView.1"};
    script.control = true;
    script.toolboxBitmap = 106;
    return com::class_registry_script(script);
}

}  // namespace

const com::CoClassDesc& OrbelViewClass() { return kViewClass; }

// The string is a function-local static: it is built on the first call, and the returned pointer
// stays valid afterwards. A plain local would leave the caller with a dangling pointer.
const char* OrbelViewRegistryScript() {
    static const std::string script = MakeScript();
    return script.c_str();
}

// The class entry from which controls are created, both for the module and for Create below. The
// creating function clears the output before anything can fail, and on success hands the caller
// one reference through the AddRef on the identity interface.
const com::ModuleClass& OrbelViewModuleClass() {
    static const com::ModuleClass entry{CLSID_OrbelView,
                                        [](com::ModuleState& module, com::IUnknown* outer, com::IUnknown** object) {
                                            if (!object) return com::E_POINTER;
                                            *object = nullptr;
                                            // Aggregation is refused: a caller that passes an
                                            // outer object gets an error and a null pointer, and
                                            // no control is constructed.
                                            if (outer) return com::CLASS_E_NOAGGREGATION;
                                            // The nothrow form gives null when memory runs out,
                                            // which becomes an HRESULT on the next line instead of
                                            // an exception crossing the COM boundary.
                                            auto* control = new (std::nothrow) clsViewControl(module);
                                            if (!control) return com::E_OUTOFMEMORY;
                                            *object = control->identity();
                                            (*object)->AddRef();
                                            return com::S_OK;
                                        },
                                        false, OrbelViewRegistryScript()};
    return entry;
}

// ---- dispatch and persistence ----

namespace {

using com::Call;
using com::HRESULT;
// A cast from void* adjusts nothing, so the pointer must have been a clsViewControl* when it
// became void*. A pointer to one of its interfaces would give a wrong address.
clsViewControl& Self(void* p) { return *static_cast<clsViewControl*>(p); }

// The value by reference: it is read after the get that fills it has run.
HRESULT ReturnBool(const Call& c, HRESULT hr, const com::VARIANT_BOOL& v) {
    // Any non-zero VARIANT_BOOL counts as true, so 1 and -1 give the same result. After a failed
    // get the result is left untouched.
    if (SUCCEEDED(hr)) c.return_bool(v != com::VARIANT_FALSE);
    return hr;
}
// By reference for the same reason as in ReturnBool: the get and the value are arguments of one
// call, whose evaluation order is not fixed, so a copy could be taken while it is still 0.
HRESULT ReturnI4(const Call& c, HRESULT hr, const std::int32_t& v) {
    if (SUCCEEDED(hr)) c.return_i4(v);
    return hr;
}
// Sets the variant's type and value by hand, as VT_I2, which is what the GestureX and GestureY
// entries declare.
HRESULT ReturnI2(const Call& c, HRESULT hr, const std::int16_t& v) {
    if (SUCCEEDED(hr)) {
        c.result->vt = com::VT_I2;
        c.result->iVal = v;
    }
    return hr;
}
// Passes on a reference that the getter has already counted. On success the result variant takes
// it over without another AddRef; on failure a non-null object is released here, so the reference
// is not leaked either way.
HRESULT ReturnObject(const Call& c, HRESULT hr, com::VARTYPE vt, com::IUnknown* object) {
    if (SUCCEEDED(hr)) {
        c.result->vt = vt;
        c.result->punkVal = object;  // the reference made for the caller
    } else if (object) {
        object->Release();
    }
    return hr;
}

// One thunk for each entry of kViewFuncs, in the same order, since ViewMembers pairs the two
// arrays by index. A new member must go to the same position in both.
const com::Invoker kViewInvokers[] = {
    [](void* s, const Call& c) {
        IMapView* view = nullptr;
        const HRESULT hr = Self(s).get_View(&view);
        return ReturnObject(c, hr, com::VT_DISPATCH, view);
    },
    [](void* s, const Call& c) { com::VARIANT_BOOL v = 0; return ReturnBool(c, Self(s).get_ScrollBars(&v), v); },
    [](void* s, const Call& c) { return Self(s).put_ScrollBars(c.arg(0).boolVal); },
    [](void* s, const Call& c) { com::VARIANT_BOOL v = 0; return ReturnBool(c, Self(s).get_TapEventOff(&v), v); },
    [](void* s, const Call& c) { return Self(s).put_TapEventOff(c.arg(0).boolVal); },
    [](void* s, const Call& c) {
        // The string made by get_FileName is moved into the result without a copy, so from then on
        // the holder of the variant frees it.
        com::BSTR name = nullptr;
        const HRESULT hr = Self(s).get_FileName(&name);
        if (SUCCEEDED(hr)) {
            c.result->vt = com::VT_BSTR;
            c.result->bstrVal = name;
        }
        return hr;
    },
    [](void* s, const Call& c) { return Self(s).put_FileName(c.arg(0).bstrVal); },
    [](void* s, const Call& c) { std::int32_t v = 0; return ReturnI4(c, Self(s).get_hWnd(&v), v); },
    [](void* s, const Call& c) { com::VARIANT_BOOL v = 0; return ReturnBool(c, Self(s).get_Enabled(&v), v); },
    [](void* s, const Call& c) { return Self(s).put_Enabled(c.arg(0).boolVal); },
    [](void* s, const Call& c) { std::int32_t v = 0; return ReturnI4(c, Self(s).get_BorderStyle(&v), v); },
    [](void* s, const Call& c) { return Self(s).put_BorderStyle(c.i4(0)); },
    [](void* s, const Call&) { return Self(s).Refresh(); },
    [](void* s, const Call& c) {
        com::IDispatch* picture = nullptr;
        const HRESULT hr = Self(s).get_ShapePicture(&picture);
        return ReturnObject(c, hr, com::VT_DISPATCH, picture);
    },
    [](void* s, const Call& c) {
        com::IDispatch* picture = nullptr;
        // The optional type goes through unconverted; get_Picture itself tells an omitted argument
        // from a given one.
        const HRESULT hr = Self(s).get_Picture(c.arg(0), &picture);
        return ReturnObject(c, hr, com::VT_DISPATCH, picture);
    },
    [](void* s, const Call& c) { std::int32_t v = 0; return ReturnI4(c, Self(s).get_Appearance(&v), v); },
    [](void* s, const Call& c) { return Self(s).put_Appearance(c.i4(0)); },
    [](void* s, const Call& c) { return Self(s).InkToPolylines(c.i4(0), c.arg(1).boolVal, c.arg(2)); },
    [](void* s, const Call& c) { return Self(s).InkToSelectionLasso(c.i4(0), c.arg(1)); },
    [](void* s, const Call& c) {
        com::IDispatch* region = nullptr;
        const HRESULT hr = Self(s).InkToRegion(c.i4(0), &region);
        return ReturnObject(c, hr, com::VT_DISPATCH, region);
    },
    [](void* s, const Call& c) { std::int16_t v = 0; return ReturnI2(c, Self(s).get_GestureX(&v), v); },
    [](void* s, const Call& c) { std::int16_t v = 0; return ReturnI2(c, Self(s).get_GestureY(&v), v); },
};
// Catches a missing or extra entry only. Two entries swapped in one of the arrays still compile
// and would answer to each other's names.
static_assert(std::size(kViewInvokers) == std::size(kViewFuncs));

// Joins description and thunk by index: entry 2, for instance, is the put of ScrollBars from
// kViewFuncs together with the third invoker.
std::vector<com::Member> ViewMembers() {
    std::vector<com::Member> members;
    for (std::size_t i = 0; i < std::size(kViewFuncs); ++i)
        members.push_back({kViewFuncs[i].name, kViewFuncs[i].id, kViewFuncs[i].kind, kViewFuncs[i].params,
                           kViewInvokers[i]});
    return members;
}

// Saved and loaded by name; stored documents of hosts hold these names.
constexpr com::PropertyMapEntry kPropertyMap[] = {
    {"ScrollBars", DISPID_SCROLLBARS}, {"TapEventOff", DISPID_TAPEVENTOFF}, {"Enabled", DISPID_ENABLED},
    {"BorderStyle", DISPID_BORDERSTYLE}, {"Appearance", DISPID_APPEARANCE}};

}  // namespace

// Both statics are built once, on the first call, and in this order, because the table is
// constructed from the member list. Being static, the list also outlives the table.
const com::MemberTable& clsViewControl::member_table() {
    static const std::vector<com::Member> members = ViewMembers();
    static const com::MemberTable table(members, &kViewInterface);
    return table;
}

// The five properties that are saved. FileName, hWnd and the pictures are not among them, so a
// stored control comes back without a document name.
std::span<const com::PropertyMapEntry> clsViewControl::property_map() { return kPropertyMap; }

// The interfaces the control answers to. Those marked own are implemented by this class, the
// control_face ones come from the window control base. A base interface is served by the pointer
// to the one derived from it: IDispatch by the dual IOrbelView, IProvideClassInfo by
// IProvideClassInfo2.
com::InterfaceMap clsViewControl::interface_map() {
    using win::control_face;
    static const com::InterfaceEntry map[] = {
        com::own<clsViewControl, IOrbelView>(IID_IOrbelView),
        com::own<clsViewControl, IOrbelView>(com::IID_IDispatch),
        control_face<clsViewControl, com::IID_IViewObjectEx>(),
        control_face<clsViewControl, com::IID_IViewObject2>(),
        control_face<clsViewControl, com::IID_IViewObject>(),
        control_face<clsViewControl, com::IID_IOleInPlaceObjectWindowless>(),
        control_face<clsViewControl, com::IID_IOleInPlaceObject>(),
        control_face<clsViewControl, com::IID_IOleWindow>(),
        control_face<clsViewControl, com::IID_IOleInPlaceActiveObject>(),
        control_face<clsViewControl, com::IID_IOleControl>(),
        control_face<clsViewControl, IID_IOleObject>(),
        com::own<clsViewControl, com::IPersistPropertyBag>(com::IID_IPersistPropertyBag),
        com::own<clsViewControl, com::IPersistStreamInit>(com::IID_IPersistStreamInit),
        com::own<clsViewControl, com::IPersistStorage>(com::IID_IPersistStorage),
        control_face<clsViewControl, com::IID_IDataObject>(),
        com::own<clsViewControl, com::IProvideClassInfo2>(com::IID_IProvideClassInfo),
        com::own<clsViewControl, com::IProvideClassInfo2>(com::IID_IProvideClassInfo2),
        com::own<clsViewControl, com::IConnectionPointContainer>(com::IID_IConnectionPointContainer),
    };
    return map;
}

// Creates a control through the class entry, so aggregation, null output and reference counting
// follow the same rules as for a host's own creation.
com::HRESULT clsViewControl::Create(com::IUnknown* outer, com::IUnknown** object) {
    return OrbelViewModuleClass().create(GetCoreModuleState(), outer, object);
}

// ---- construction and destruction ----

clsViewControl::clsViewControl() : clsViewControl(GetCoreModuleState()) {}

clsViewControl::clsViewControl(com::ModuleState& module)
    : m_Lock(module), m_Points(*this, {DIID__OrbelViewEvents}), m_pPenInk(std::make_unique<clsPenInk>()) {
    // 32000 applies when the setting is absent; it fits the 16-bit member, whose largest value is
    // 32767.
    m_nSelectTimeout =
        static_cast<std::int16_t>(platform::ini::GetPrivateProfileInt("Current", "SelectTimeout", 32000, "penwin.ini"));
    // Made from the pen width and colour as they stand at construction. The control owns the pen,
    // and the destructor deletes it.
    m_hInkPen = gdi::CreatePen(gdi::PS_SOLID, m_nInkPenWidth, m_nInkPenColour);
    // Registered last, so whoever finds the control among the live ones meets it with its members
    // and pen already set.
    RegisterLive(this, true);
}

// Takes the control off the live list before taking anything apart, so it cannot be found there
// half destroyed. The view goes next, while the members its notifications may reach still exist.
clsViewControl::~clsViewControl() {
    RegisterLive(this, false);
    ReleaseView();
    m_Accumulated.clear();
    if (m_hInkPen) gdi::DeleteObject(m_hInkPen);
    m_pStrokeInk.reset();
}

// ---- the view ----

bool clsViewControl::EnsureCoreView() {
    if (m_pCoreView) return true;
    // Must come before GetCoreApp, whose result is used unchecked below. ReleaseView gives this
    // hold back, once for each view made.
    AcquireCoreApp();
    m_pCoreView = new clsCoreView();
    clsCoreApp* app = GetCoreApp();
    // A document the application already has is reused, so controls living at the same time show
    // the same one; only the first finds none and creates it.
    if (!app->GetDoc()) app->SetDoc(new clsCoreDoc());
    m_pCoreView->SetDocument(app->GetDoc());
    // May still be 0 when the view is asked for before the window exists; onMessage then passes
    // the handle on at WM_CREATE.
    m_pCoreView->SetWindow(window());
    // The control itself is the context: NotifyCallback casts it back, and ReleaseView removes the
    // handler by the same pointer.
    m_pCoreView->AddHandler(this, &clsViewControl::NotifyCallback);
    // Applies the stored flag to the new view. It comes after SetWindow because the bars belong to
    // the window.
    ShowViewScrollBars();
    return true;
}

// Undoes EnsureCoreView and does nothing without a view, so it may be called repeatedly.
void clsViewControl::ReleaseView() {
    clsCoreView* view = m_pCoreView;
    // Cleared before the teardown starts, so a call that comes back into the control meanwhile
    // finds no view instead of one being destroyed.
    m_pCoreView = nullptr;
    if (!view) return;
    // Removed before the delete, so the view's destruction sends no notifications to the control.
    view->RemoveHandler(this);
    // The window is the control's: the view must not destroy it.
    view->SetWindow(0);
    delete view;
    // Last, because the view refers to the application's document until it is deleted.
    ReleaseCoreApp();
}

// One property drives both bars. Without a view nothing happens here; the flag is kept, and
// EnsureCoreView applies it later.
void clsViewControl::ShowViewScrollBars() {
    if (!m_pCoreView) return;
    m_pCoreView->ShowScrollBars(m_bScrollBars, m_bScrollBars);
    // The bars take their range (or lose it) at the next position.
    m_pCoreView->UpdateScrollBars();
}

// The notifier takes a plain function, so this static one turns the context back into the control
// and forwards the call with its stop flag.
void clsViewControl::NotifyCallback(std::int32_t code, void* parameter, void* sender, void* context, bool* stop) {
    static_cast<clsViewControl*>(context)->OnNotify(code, parameter, sender, stop);
}

// Hands copies to the event, so nothing done to its arguments reaches the caller's string.
void clsViewControl::RaiseUndo(std::int32_t code, const std::string& information) {
    std::int32_t tag = code;
    std::string text = information;
    FireUndo(tag, text);
}

// ---- IOrbelView ----

// Every member clears the floating-point status as it returns: a host never sees the
// engine's flags.

com::HRESULT clsViewControl::get_View(IMapView** view) {
    // The guard stands before the first return, so that error exits clear the status too.
    clsFPGuard fp;
    if (!view) return com::E_POINTER;
    *view = nullptr;
    // This is where a view comes into being: until View is first read, the control has none and
    // draws its placeholder text.
    EnsureCoreView();
    IMapView* made = NewMapView(m_pCoreView);
    if (!made) return com::E_FAIL;
    *view = made;
    return com::S_OK;
}

com::HRESULT clsViewControl::get_ScrollBars(com::VARIANT_BOOL* value) {
    clsFPGuard fp;
    if (!value) return com::E_POINTER;
    *value = com::variant_bool(m_bScrollBars);
    return com::S_OK;
}

// Compares as bool, so writing 1 over a stored -1 is no change. Only a real change marks the
// control as needing a save and updates the bars.
com::HRESULT clsViewControl::put_ScrollBars(com::VARIANT_BOOL value) {
    clsFPGuard fp;
    const bool on = value != com::VARIANT_FALSE;
    if (on != m_bScrollBars) {
        m_bScrollBars = on;
        set_dirty(true);
        ShowViewScrollBars();
    }
    return com::S_OK;
}

com::HRESULT clsViewControl::get_TapEventOff(com::VARIANT_BOOL* value) {
    clsFPGuard fp;
    if (!value) return com::E_POINTER;
    *value = com::variant_bool(m_bTapEventOff);
    return com::S_OK;
}

com::HRESULT clsViewControl::put_TapEventOff(com::VARIANT_BOOL value) {
    clsFPGuard fp;
    m_bTapEventOff = value != com::VARIANT_FALSE;
    return com::S_OK;
}

com::HRESULT clsViewControl::get_FileName(com::BSTR* name) {
    clsFPGuard fp;
    if (!name) return com::E_POINTER;
    std::string file;
    // Without a view or document the answer is an empty string and S_OK, not an error. The caller
    // owns the returned string.
    if (m_pCoreView && m_pCoreView->GetDocument()) file = m_pCoreView->GetDocument()->GetFileName();
    *name = com::bstr_from_utf8(file);
    return com::S_OK;
}

// Accepts only an empty name, which closes the view; any other name fails and leaves the view as
// it was. The next read of View makes a new one.
com::HRESULT clsViewControl::put_FileName(com::BSTR name) {
    clsFPGuard fp;
    if (!com::bstr_view(name).empty()) return com::E_FAIL;
    ReleaseView();
    // Repaints at once from the control's side, since the view that used to draw the window is
    // gone and the placeholder text has to appear.
    InvalidateWindow(true);
    return com::S_OK;
}

// Gives 0 with S_OK while there is no window, unlike GetWindow below, which reports that as an
// error.
com::HRESULT clsViewControl::get_hWnd(std::int32_t* value) {
    clsFPGuard fp;
    if (!value) return com::E_POINTER;
    *value = static_cast<std::int32_t>(window());
    return com::S_OK;
}

com::HRESULT clsViewControl::get_Enabled(com::VARIANT_BOOL* value) {
    clsFPGuard fp;
    if (!value) return com::E_POINTER;
    *value = com::variant_bool(m_bEnabled);
    return com::S_OK;
}

// Does not compare with the old value: writing the same one again also repaints and marks the
// control as changed.
com::HRESULT clsViewControl::put_Enabled(com::VARIANT_BOOL value) {
    clsFPGuard fp;
    m_bEnabled = value != com::VARIANT_FALSE;
    InvalidateWindow(true);
    set_dirty(true);
    return com::S_OK;
}

com::HRESULT clsViewControl::get_BorderStyle(std::int32_t* value) {
    clsFPGuard fp;
    if (!value) return com::E_POINTER;
    *value = m_nBorderStyle;
    return com::S_OK;
}

// The number is stored as given. windowStyles gives a border to BORDER_SINGLE alone, so any other
// value means none.
com::HRESULT clsViewControl::put_BorderStyle(std::int32_t value) {
    clsFPGuard fp;
    if (value != m_nBorderStyle) {
        m_nBorderStyle = value;
        set_dirty(true);
    }
    return com::S_OK;
}

com::HRESULT clsViewControl::get_Appearance(std::int32_t* value) {
    clsFPGuard fp;
    if (!value) return com::E_POINTER;
    *value = m_nAppearance;
    return com::S_OK;
}

// Has a visible effect only together with BORDER_SINGLE; see windowStyles.
com::HRESULT clsViewControl::put_Appearance(std::int32_t value) {
    clsFPGuard fp;
    if (value != m_nAppearance) {
        m_nAppearance = value;
        set_dirty(true);
    }
    return com::S_OK;
}

com::HRESULT clsViewControl::Refresh() {
    clsFPGuard fp;
    InvalidateWindow(true);
    // Invalidating only marks the area. UpdateWindow has the pending paint carried out now, so the
    // window is up to date when the caller gets control back.
    if (window()) win::UpdateWindow(window());
    return com::S_OK;
}

// ---- Pictures of the view ----

namespace {

// A picture owning the gdi object (deleted here when none can be made).
com::HRESULT WrapPicture(std::intptr_t handle, bool metafile, com::IDispatch** picture) {
    // A view that could make no bitmap or metafile returns 0, which ends here as E_FAIL with the
    // caller's pointer still null.
    if (!handle) return com::E_FAIL;
    com::PICTDESC desc;
    desc.picType = metafile ? com::PICTYPE_ENHMETAFILE : com::PICTYPE_BITMAP;
    // The handles share a union in the descriptor, so the member filled must match picType.
    if (metafile) desc.emf.hemf = handle;
    else desc.bmp.hbitmap = handle;
    // The 1 makes the picture the owner of the handle: it is deleted with the picture, and must
    // not be deleted here after success.
    const com::HRESULT hr =
        com::OleCreatePictureIndirect(&desc, com::IID_IPictureDisp, 1, reinterpret_cast<void**>(picture));
    // No picture took the handle over, so it is still ours. Metafiles have a delete function of
    // their own; DeleteObject does not take them.
    if (FAILED(hr)) {
        if (metafile) gdi::DeleteEnhMetaFile(handle);
        else gdi::DeleteObject(handle);
        *picture = nullptr;
    }
    return hr;
}

}  // namespace

// Fails without a view and does not create one, unlike get_View.
com::HRESULT clsViewControl::get_ShapePicture(com::IDispatch** picture) {
    clsFPGuard fp;
    if (!picture) return com::E_POINTER;
    *picture = nullptr;
    if (!m_pCoreView) return com::E_FAIL;
    return WrapPicture(m_pCoreView->MakeShapePicture(), false, picture);
}

// Type 0 (also when omitted) a bitmap of the picture bounds, 1 a metafile.
com::HRESULT clsViewControl::get_Picture(com::VARIANT type, com::IDispatch** picture) {
    clsFPGuard fp;
    if (!picture) return com::E_POINTER;
    *picture = nullptr;
    if (!m_pCoreView) return com::E_FAIL;
    // Preset to type 0, so an omitted argument needs no conversion and falls through to the
    // bitmap.
    com::VARIANT kind;
    com::VariantInit(&kind);
    kind.vt = com::VT_I2;
    kind.iVal = 0;
    // The missing test must come first: an omitted argument arrives as an error variant, which
    // does not convert to a number. A given one may have any convertible type: the string "1"
    // becomes 1 and yields the metafile, "abc" fails here, and 2 converts but fails at the end.
    if (!com::is_missing(type) && FAILED(com::VariantChangeType(&kind, &type, 0, com::VT_I2))) return com::E_FAIL;
    if (kind.iVal == 0) return WrapPicture(m_pCoreView->MakeMapBitmap(), false, picture);
    if (kind.iVal == 1) return WrapPicture(m_pCoreView->MakeMapMetafile(), true, picture);
    return com::E_FAIL;
}

// The ink conversions are in OCX_INK.cpp.

com::HRESULT clsViewControl::get_GestureX(std::int16_t* value) {
    clsFPGuard fp;
    if (!value) return com::E_POINTER;
    *value = static_cast<std::int16_t>(m_nGestureX);
    return com::S_OK;
}

com::HRESULT clsViewControl::get_GestureY(std::int16_t* value) {
    clsFPGuard fp;
    if (!value) return com::E_POINTER;
    *value = static_cast<std::int16_t>(m_nGestureY);
    return com::S_OK;
}

// ---- persistence ----

com::HRESULT clsViewControl::Load(com::IStream* stream) {
    // The persistence base and the window control base each keep an extent of their own. The
    // stream fills the first, so after a successful load it is copied to the second; otherwise the
    // control would keep its old size.
    const com::HRESULT hr = com::PersistImpl<clsViewControl>::Load(stream);
    if (SUCCEEDED(hr)) {
        const com::SIZEL size{com::PersistImpl<clsViewControl>::extent().cx,
                              com::PersistImpl<clsViewControl>::extent().cy};
        win::ControlBase::SetExtent(com::DVASPECT_CONTENT, &size);
    }
    return hr;
}

com::HRESULT clsViewControl::Save(com::IStream* stream, com::BOOL clearDirty) {
    // The reverse of Load, and needed before the base writes: a host's resize reaches the window
    // side's extent, and without this copy the stream would hold the earlier size.
    set_extent({win::ControlBase::extent().cx, win::ControlBase::extent().cy});
    return com::PersistImpl<clsViewControl>::Save(stream, clearDirty);
}

// ---- the standard faces' own answers ----

com::HRESULT clsViewControl::FindConnectionPoint(com::REFIID iid, com::IConnectionPoint** out) {
    return m_Points.find(iid, out);
}

com::HRESULT clsViewControl::EnumConnectionPoints(com::IEnumConnectionPoints** out) {
    return m_Points.enumerate(out);
}

// Only the default source interface can be asked for, which lets a host connect to the events
// without reading the type library. For another kind the output is zeroed before the error.
com::HRESULT clsViewControl::GetGUID(com::DWORD kind, com::GUID* out) {
    if (!out) return com::E_POINTER;
    if (kind != com::GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
        *out = com::GUID{};
        return com::E_INVALIDARG;
    }
    *out = DIID__OrbelViewEvents;
    return com::S_OK;
}

com::HRESULT clsViewControl::GetWindow(com::OLE_HWND* out) {
    if (!out) return com::E_POINTER;
    *out = window();
    // Before the window is created, or after it is gone, the output is 0 and the call fails.
    return *out ? com::S_OK : com::E_UNEXPECTED;
}

// Opaque tells the container that the control covers its whole rectangle, so it need not draw what
// lies behind.
com::HRESULT clsViewControl::GetViewStatus(com::DWORD* status) {
    if (!status) return com::E_POINTER;
    *status = com::VIEWSTATUS_OPAQUE;
    return com::S_OK;
}

// S_FALSE means the key was not used, so the container goes on to handle it itself.
com::HRESULT clsViewControl::TranslateAccelerator(std::uint32_t, std::uintptr_t, std::intptr_t) {
    return com::S_FALSE;
}

// ---- the window ----

const win::WindowClass& clsViewControl::windowClass() const {
    // Neither CS_HREDRAW nor CS_VREDRAW: a resize repaints only what it uncovers.
    static const win::WindowClass c{"OrbelView", 0, win::LoadCursor(win::IDC_ARROW), 6 /* COLOR_WINDOW + 1 */};
    return c;
}

// Adds bits and clears none. With BORDER_SINGLE, a flat appearance gives a thin WS_BORDER and a 3D
// one the sunken client edge; without it the appearance is ignored.
void clsViewControl::windowStyles(std::uint32_t& style, std::uint32_t& exStyle) const {
    if (m_nBorderStyle != BORDER_SINGLE) return;
    if (m_nAppearance == APPEARANCE_FLAT) style |= win::WS_BORDER;
    if (m_nAppearance == APPEARANCE_3D) exStyle |= win::WS_EX_CLIENTEDGE;
}

// A null rectangle stands for the whole client area. Without a window the call does nothing, so
// properties can be set before one exists.
void clsViewControl::InvalidateWindow(bool erase) {
    if (window()) win::InvalidateRect(window(), nullptr, erase);
}

std::intptr_t clsViewControl::onMessage(const win::Message& m, bool& handled) {
    // The view shares the window from its creation to its end.
    if (m.id == win::WM_CREATE && m_pCoreView) m_pCoreView->SetWindow(window());
    // Taken away before the message is handled further, so the view does not keep a handle that is
    // about to become invalid. The view itself lives on and gets the next window at WM_CREATE.
    if (m.id == win::WM_DESTROY && m_pCoreView) m_pCoreView->SetWindow(0);
    return OnWindowMessage(m.id, m.wParam, m.lParam, handled);
}

// With a view, the drawing is left to it entirely and the bounds are not used; they serve only to
// centre the placeholder text.
void clsViewControl::onDraw(win::HDC dc, const win::RECT& bounds) {
    if (m_pCoreView) {
        m_pCoreView->PaintDC(dc);
        return;
    }
    gdi::DeviceContext* context = gdi::DeviceContext::fromHandle(dc);
    if (!context) return;
    gdi::RectL r{bounds.left, bounds.top, bounds.right, bounds.bottom};
    // DT_VCENTER centres only a single line.
    context->DrawText("--- No View ---", &r, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
}
