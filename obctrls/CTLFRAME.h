// The framework the form controls share: the library's identity (classes, interfaces, the
// FormWidgets type library, the registry scripts), its loading (the line pattern, the pen
// link), the control base every control derives from (its interface set and the answers of
// the standard parts, window creation, message routing tables, event firing, persistence by
// property map, verbs, the ambient UserMode and Font, SetData), and the property-set reader
// that SetData uses.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "obctrls/ITEMPAINT.h"
#include "platform/com/automation.h"
#include "platform/com/connpt.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/ole.h"
#include "platform/com/persist.h"
#include "platform/com/site.h"
#include "platform/com/typelib.h"
#include "platform/com/variant.h"
#include "platform/gdi/gdi.h"
#include "platform/ole/font.h"
#include "platform/ole/objectstream.h"
#include "platform/window/control.h"
#include "platform/window/messages.h"
#include "platform/window/stdcontrols.h"

namespace ctlframe_types {
using namespace platform::com;
}

using platform::com::GUID;
using platform::com::HRESULT;

// ---- identity ----

inline constexpr GUID LIBID_FormWidgets{0xED0E22B9, 0xF752, 0x1A15, {0xF1, 0xFA, 0xC2, 0xFF, 0x9C, 0x8A, 0x69, 0xC9}};

inline constexpr GUID CLSID_ObCombo{0xED0E22C7, 0xF752, 0x1A15, {0xF1, 0xFA, 0xC2, 0xFF, 0x9C, 0x8A, 0x69, 0xC9}};
inline constexpr GUID IID_IObCombo{0xED0E22C6, 0xF752, 0x1A15, {0xF1, 0xFA, 0xC2, 0xFF, 0x9C, 0x8A, 0x69, 0xC9}};
inline constexpr GUID DIID__ObComboEvents{0x7C893DB5, 0x3D73, 0xDCC3, {0xF1, 0xFA, 0xC2, 0xFF, 0x9C, 0x8A, 0x69, 0xC9}};
inline constexpr GUID CLSID_ObList{0xF22600B6, 0x27BB, 0x339A, {0xF1, 0xFA, 0xC2, 0xFF, 0x9C, 0x8A, 0x69, 0xC9}};
inline constexpr GUID IID_IObList{0xFEE34375, 0xCD5F, 0x2140, {0xF1, 0xFA, 0xC2, 0xFF, 0x9C, 0x8A, 0x69, 0xC9}};
inline constexpr GUID DIID__ObListEvents{0xFEE34376, 0xCD5F, 0x2140, {0xF1, 0xFA, 0xC2, 0xFF, 0x9C, 0x8A, 0x69, 0xC9}};
inline constexpr GUID CLSID_ObGrid{0x5E536276, 0xA78E, 0x982C, {0xF1, 0xFA, 0xC2, 0xFF, 0x9C, 0x8A, 0x69, 0xC9}};
inline constexpr GUID IID_IObGrid{0x5E536275, 0xA78E, 0x982C, {0xF1, 0xFA, 0xC2, 0xFF, 0x9C, 0x8A, 0x69, 0xC9}};
inline constexpr GUID DIID__ObGridEvents{0x86749975, 0xB8EE, 0x4EE6, {0xF1, 0xFA, 0xC2, 0xFF, 0x9C, 0x8A, 0x69, 0xC9}};
inline constexpr GUID CLSID_ObEdit{0x77A54D62, 0x0C71, 0x819B, {0xAE, 0xEA, 0x19, 0x1A, 0x02, 0x45, 0x19, 0xAF}};
inline constexpr GUID IID_IObEdit{0x77A54D61, 0x0C71, 0x819B, {0xAE, 0xEA, 0x19, 0x1A, 0x02, 0x45, 0x19, 0xAF}};
inline constexpr GUID DIID__ObEditEvents{0x77A54D60, 0x0C71, 0x819B, {0xAE, 0xEA, 0x19, 0x1A, 0x02, 0x45, 0x19, 0xAF}};
inline constexpr GUID CLSID_ObSpin{0x1F2882D6, 0x6160, 0x2E4A, {0x15, 0x4C, 0x27, 0xCC, 0x02, 0x64, 0x13, 0x6E}};
inline constexpr GUID IID_IObSpin{0x1F2882D5, 0x6160, 0x2E4A, {0x15, 0x4C, 0x27, 0xCC, 0x02, 0x64, 0x13, 0x6E}};
inline constexpr GUID DIID__ObSpinEvents{0x1F2882D4, 0x6160, 0x2E4A, {0x15, 0x4C, 0x27, 0xCC, 0x02, 0x64, 0x13, 0x6E}};

using platform::com::IID_IPropertyNotifySink;

// One class of the library: its identity and what its registry script writes.
struct ControlClassInfo {
    const char* name;        // "ObCombo"
    const GUID* clsid;
    const GUID* iid;         // default interface
    const GUID* events;      // event interface
    int scriptResource;      // the REGISTRY resource number
    int toolboxBitmap;
};

// The five classes, in the order of the library's class table.
std::span<const ControlClassInfo> FormWidgetsClasses();
// The registry script of a class (RegScript syntax), made once.
const char* ControlRegistryScript(const ControlClassInfo& info);

// The type library: its entries in the library's order (enumerations first; then, per
// control, its event interface, its own enumerations, its interface and its class). The
// control units give the members; here each interface is listed with those known so far.
extern const platform::com::TypeLibDesc FormWidgetsLibrary;
// The entry names in the library's order, one list across kinds.
std::span<const char* const> FormWidgetsTypeOrder();

// ---- module resources and loading ----

inline constexpr char FORMWIDGETS_MODULE[] = "formwidgets";

// The library's resource table: the item painter's bitmaps (202, 204); the other units add
// theirs here.
platform::win::ResourceTable FormWidgetsResources();
// Process attach: registers the resources, loads the line pattern and keeps it, links the pen
// services (the answer is not used); the item painter draws with the pattern. Detach:
// deletes the pattern, drops the resources.
void FormWidgetsAttach();
void FormWidgetsDetach();
// The 8 x 8 monochrome checkerboard, 0 while the library is not attached.
platform::gdi::Handle FormWidgetsPattern();
// The default icons of the list-like controls: a picture of the interface asked for that
// owns a new bitmap of resource 204. Answers the bitmap (0 and no picture when either
// cannot be made).
platform::gdi::Handle LoadDefaultIcons(const platform::com::IID& iid, void** picture);
// The strip draws the default icons, whose picture (an IPicture) the caller keeps in holder.
void UseDefaultIcons(clsIconStrip& strip, void** holder);

// ---- property sets ----

// One named value of a property set. The data block holds the elements packed: 2 bytes
// each for I2 and BOOL, 4 for I4 and R4, 8 for R8 and CY; for BSTR and LPSTR a 32-bit byte
// length L then L bytes per element.
class PropertySetEntry {
public:
    std::string m_strName;
    std::uint32_t m_nPropId = 0;
    std::int32_t m_nCount = 0;
    platform::com::VARTYPE m_vt = 0;
    std::vector<std::uint8_t> m_Data;

    // Element i: VT_EMPTY out of range; BSTR a new string for the caller (bytes widened up
    // to the first zero); LPSTR points into m_Data while the set lives.
    platform::com::VARIANT GetAt(std::int32_t i) const;
};

// The named values read from an OLE serialized property set. Every count, size and offset
// the stream gives is checked against the stream's length before it is used: a damaged set
// keeps what was sound before the damage and never reads or allocates past the stream.
class PropertySetData {
public:
    PropertySetData() = default;
    virtual ~PropertySetData() = default;
    PropertySetData(const PropertySetData&) = delete;
    PropertySetData& operator=(const PropertySetData&) = delete;

    // Reads from the stream's current position. S_OK when the whole set was read, else the
    // first failure (entries read before it stay).
    HRESULT Load(platform::com::IStream* stream);

    std::span<const std::unique_ptr<PropertySetEntry>> Entries() const { return m_Entries; }
    PropertySetEntry* FindById(std::uint32_t id) const;
    const PropertySetEntry* FindByName(std::string_view name) const;

private:
    HRESULT ReadDictionary(platform::com::IStream* stream, std::uint64_t end);
    HRESULT ReadValue(platform::com::IStream* stream, std::uint32_t id, std::uint64_t end);

    std::vector<std::unique_ptr<PropertySetEntry>> m_Entries;
};

// ---- message routing ----

// One entry of a control's routing table: a message and its handler. The handler is called
// with handled set to true and answers the message's result; clearing handled passes the
// message on to the window's default processing.
template <class D>
struct MessageRoute {
    std::uint32_t message;
    std::intptr_t (*handler)(D& control, const platform::win::Message& m, bool& handled);
};

// Tests the table in order; the first entry for the message decides. Answers whether it
// was handled.
template <class D>
bool RouteMessage(D& control, std::span<const MessageRoute<D>> table, const platform::win::Message& m,
                  std::intptr_t& result) {
    for (const MessageRoute<D>& r : table)
        if (r.message == m.id) {
            bool handled = true;
            result = r.handler(control, m, handled);
            return handled;
        }
    return false;
}

// ---- member tables ----

// A control's members from its type-library entries (name, DISPID, kind, parameters) and
// one invoker each, in the same order, so that the two lists cannot disagree.
template <std::size_t N>
constexpr std::array<platform::com::Member, N> MembersOf(const platform::com::FuncDesc (&funcs)[N],
                                                         const platform::com::Invoker (&invokers)[N]) {
    std::array<platform::com::Member, N> m{};
    for (std::size_t i = 0; i < N; ++i) m[i] = {funcs[i].name, funcs[i].id, funcs[i].kind, funcs[i].params, invokers[i]};
    return m;
}

// ---- ambient properties ----

// The container's ambient UserMode through a client site: S_OK and the value when it is
// there as a VT_BOOL, else the site's failure (E_FAIL without a site or with another type).
HRESULT AmbientUserMode(platform::com::IOleClientSite* site, bool* userMode);
// A clone of the container's ambient font; null when there is none.
platform::com::Ptr<platform::com::IFont> CloneAmbientFont(platform::com::IOleClientSite* site);

// ---- what the control units share ----

// The library's description of one of its interfaces; null for another identifier.
const platform::com::InterfaceDesc* FormWidgetsInterface(const platform::com::IID& iid);
// A control's member table entries: the interface's members in type-library order, each
// with the invoker at its position (missing invokers answer E_NOTIMPL).
std::vector<platform::com::Member> MembersOf(const platform::com::InterfaceDesc& itf,
                                             std::span<const platform::com::Invoker> invokers);

// ---- the control base ----

inline constexpr platform::com::LONG OLEIVERB_DISCARDUNDOSTATE = -6;
inline constexpr platform::com::LONG OLEIVERB_PROPERTIES = -7;

// What every control of the library shares. D derives from clsOrbelControl<D, Itf> and gives:
//   static const CoClassDesc& coclass_desc(); static const CLSID& class_id(); static const IID& default_iid();
//   static const MemberTable& member_table(); static std::span<const PropertyMapEntry> property_map();
//   static std::span<const MessageRoute<D>> main_map();
// and, where it contains system windows, routes their messages with RouteAlternate.
template <class D, class Itf>
class clsOrbelControl
    : public platform::win::ControlObject<D, platform::com::DispatchImpl<D, Itf>, platform::com::PersistImpl<D>,
                                          platform::com::ProvideClassInfoImpl<D>,
                                          platform::com::IConnectionPointContainer> {
    using Base = platform::win::ControlObject<D, platform::com::DispatchImpl<D, Itf>, platform::com::PersistImpl<D>,
                                              platform::com::ProvideClassInfoImpl<D>,
                                              platform::com::IConnectionPointContainer>;

public:
    // `sources` are the outgoing interfaces: the event interface first.
    clsOrbelControl(platform::com::ModuleState& module, platform::com::IUnknown* outer,
                    std::initializer_list<platform::com::IID> sources)
        : m_Lock(module), m_pOuter(outer), m_Points(*this, sources) {
        this->set_object_stream_form(platform::com::ole_object_stream_form());
    }

    // The interface set every control answers, in this order.
    static platform::com::InterfaceMap interface_map() {
        namespace com = platform::com;
        using platform::win::control_face;
        static const com::InterfaceEntry map[] = {
            com::own<D, Itf>(D::default_iid()),
            com::own<D, Itf>(com::IID_IDispatch),
            control_face<D, com::IID_IViewObjectEx>(),
            control_face<D, com::IID_IViewObject2>(),
            control_face<D, com::IID_IViewObject>(),
            control_face<D, com::IID_IOleInPlaceObjectWindowless>(),
            control_face<D, com::IID_IOleInPlaceObject>(),
            control_face<D, com::IID_IOleWindow>(),
            control_face<D, com::IID_IOleInPlaceActiveObject>(),
            control_face<D, com::IID_IOleControl>(),
            control_face<D, IID_IOleObject>(),
            control_face<D, com::IID_IDataObject>(),
            com::own<D, com::IPersistPropertyBag>(com::IID_IPersistPropertyBag),
            com::own<D, com::IPersistStorage>(com::IID_IPersistStorage),
            com::own<D, com::IPersistStreamInit>(com::IID_IPersistStreamInit),
            com::own<D, com::IProvideClassInfo2>(com::IID_IProvideClassInfo),
            com::own<D, com::IProvideClassInfo2>(com::IID_IProvideClassInfo2),
            com::own<D, com::IConnectionPointContainer>(com::IID_IConnectionPointContainer),
        };
        return map;
    }

    // Aggregation: with an outer object every face passes its IUnknown calls there, and the
    // outer object holds the control through NonDelegating().
    HRESULT QueryInterface(platform::com::REFIID iid, void** out) override {
        return m_pOuter ? m_pOuter->QueryInterface(iid, out) : InnerQuery(iid, out);
    }
    platform::com::ULONG AddRef() override { return m_pOuter ? m_pOuter->AddRef() : this->core_add_ref(); }
    platform::com::ULONG Release() override { return m_pOuter ? m_pOuter->Release() : this->core_release(); }
    platform::com::IUnknown* NonDelegating() { return &m_Inner; }
    platform::com::IUnknown* ControllingUnknown() { return m_pOuter ? m_pOuter : this->identity(); }

    // ---- standard parts with the library's own answers ----

    HRESULT GetGUID(platform::com::DWORD kind, GUID* out) override {
        if (!out) return platform::com::E_POINTER;
        if (kind != platform::com::GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
            *out = GUID{};
            return platform::com::E_FAIL;
        }
        return platform::com::ProvideClassInfoImpl<D>::GetGUID(kind, out);
    }

    // No window yet: E_UNEXPECTED.
    HRESULT GetWindow(platform::com::OLE_HWND* window) override {
        if (!window) return platform::com::E_POINTER;
        *window = this->window();
        return *window ? platform::com::S_OK : platform::com::E_UNEXPECTED;
    }
    HRESULT TranslateAccelerator(std::uint32_t, std::uintptr_t, std::intptr_t) override {
        return platform::com::E_NOTIMPL;
    }
    // Opaque, on a solid background.
    HRESULT GetViewStatus(platform::com::DWORD* status) override {
        if (!status) return platform::com::E_POINTER;
        *status = platform::com::VIEWSTATUS_OPAQUE | 2 /* VIEWSTATUS_SOLIDBKGND */;
        return platform::com::S_OK;
    }
    // Ambient changes are not followed.
    void onAmbientChanged(platform::com::DISPID) override {}

    HRESULT FindConnectionPoint(platform::com::REFIID iid, platform::com::IConnectionPoint** out) override {
        return m_Points.find(iid, out);
    }
    HRESULT EnumConnectionPoints(platform::com::IEnumConnectionPoints** out) override {
        return m_Points.enumerate(out);
    }

    HRESULT DoVerb(platform::com::LONG verb, platform::com::IOleClientSite* site, platform::com::OLE_HWND parent,
                   const platform::com::RECTL* position) override {
        namespace com = platform::com;
        switch (verb) {
        case com::OLEIVERB_PRIMARY: {
            bool userMode = true;
            com::IOleClientSite* asked = this->clientSite() ? this->clientSite() : site;
            if (SUCCEEDED(AmbientUserMode(asked, &userMode)) && !userMode) return ShowProperties(asked);
            return Base::DoVerb(com::OLEIVERB_INPLACEACTIVATE, site, parent, position);
        }
        case com::OLEIVERB_SHOW:
        case com::OLEIVERB_UIACTIVATE:
        case com::OLEIVERB_INPLACEACTIVATE:
            return Base::DoVerb(verb, site, parent, position);
        case com::OLEIVERB_OPEN:
        case OLEIVERB_DISCARDUNDOSTATE:
            return com::S_OK;
        case com::OLEIVERB_HIDE:
            this->UIDeactivate();
            if (this->window()) platform::win::ShowWindow(this->window(), platform::win::SW_HIDE);
            return com::S_OK;
        case OLEIVERB_PROPERTIES:
            return ShowProperties(this->clientSite() ? this->clientSite() : site);
        default:
            return com::E_NOTIMPL;
        }
    }

    // The stream carries the framework's extent: the one the container sets.
    HRESULT Load(platform::com::IStream* stream) override {
        this->set_extent({ControlExtent().cx, ControlExtent().cy});
        const HRESULT hr = platform::com::PersistImpl<D>::Load(stream);
        if (SUCCEEDED(hr)) {
            const platform::com::SIZEL size{this->platform::com::PersistImpl<D>::extent().cx,
                                            this->platform::com::PersistImpl<D>::extent().cy};
            Base::SetExtent(platform::com::DVASPECT_CONTENT, &size);
        }
        return hr;
    }
    HRESULT Save(platform::com::IStream* stream, platform::com::BOOL clearDirty) override {
        this->set_extent({this->ControlExtent().cx, this->ControlExtent().cy});
        return platform::com::PersistImpl<D>::Save(stream, clearDirty);
    }
    using platform::com::PersistImpl<D>::Load;
    using platform::com::PersistImpl<D>::Save;

    // Properties from an OLE property set (a stream, or "Contents" of a storage). The
    // medium is never released, whatever the flag says; the answer is S_OK whenever the
    // medium was usable, also when the set could not be read whole.
    HRESULT SetData(const platform::com::FORMATETC*, platform::com::STGMEDIUM* medium, platform::com::BOOL) override {
        namespace com = platform::com;
        if (!medium) return com::E_FAIL;
        com::Ptr<com::IStream> stream;
        if (medium->tymed == com::TYMED_ISTREAM) {
            stream = com::Ptr<com::IStream>::retain_raw(static_cast<com::IStream*>(medium->handle));
        } else if (medium->tymed == com::TYMED_ISTORAGE) {
            auto* storage = static_cast<com::IStorage*>(medium->handle);
            if (!storage ||
                FAILED(storage->OpenStream(u"Contents", nullptr, com::STGM_SHARE_EXCLUSIVE | com::STGM_READ, 0,
                                           stream.put())))
                return com::E_FAIL;
        } else {
            return com::E_FAIL;
        }
        if (!stream) return com::E_FAIL;
        PropertySetData set;
        set.Load(stream.get());
        for (const auto& entry : set.Entries()) {
            com::VARIANT first = entry->GetAt(0);
            static_cast<D*>(this)->ApplyPropertySetValue(entry->m_strName, first);
            if (first.vt != com::VT_LPSTR) com::VariantClear(&first);
        }
        return com::S_OK;
    }
    // A named value of a property set: the control's own table applies it (nothing here).
    void ApplyPropertySetValue(const std::string&, const platform::com::VARIANT&) {}

    // ---- the routing ----

    std::intptr_t onMessage(const platform::win::Message& m, bool& handled) override {
        std::intptr_t result = 0;
        handled = RouteMessage<D>(*static_cast<D*>(this), D::main_map(), m, result);
        return result;
    }

    // A contained system window's messages go through one of the control's alternate
    // tables first; what a handler leaves unhandled reaches the window's own procedure.
    void RouteContainedWindow(platform::win::HWND child, std::span<const MessageRoute<D>> table) {
        platform::win::SetMessageFilter(child, [this, table](platform::win::HWND, const platform::win::Message& m,
                                                             bool& handled) {
            std::intptr_t result = 0;
            handled = RouteMessage<D>(*static_cast<D*>(this), table, m, result);
            return result;
        });
    }

    // ---- events ----

    // Calls the event on every connected sink of the event interface, frozen or not.
    void FireEvent(platform::com::DISPID id, platform::com::EventArgs& args) { m_Points[0].fire(id, args); }
    void FireEvent(platform::com::DISPID id) { m_Points[0].fire(id); }
    platform::com::ConnectionPoints& Points() { return m_Points; }

    // ---- ambients ----

    bool IsUserMode() {
        bool userMode = true;
        return FAILED(AmbientUserMode(this->clientSite(), &userMode)) || userMode;
    }
    // The control's font: the one set, else a clone of the ambient font taken once and kept.
    platform::com::IFont* CurrentFont() {
        if (!m_Font && !m_AmbientTaken) {
            m_Font = CloneAmbientFont(this->clientSite());
            m_AmbientTaken = static_cast<bool>(m_Font);
        }
        return m_Font.get();
    }
    void SetFont(platform::com::Ptr<platform::com::IFont> font) { m_Font = std::move(font); }

    const platform::com::SIZEL& ControlExtent() const { return platform::win::ControlBase::extent(); }

    // The framework's focus handlers: the window already told the site; the default
    // processing goes on.
    static std::intptr_t OnFocusMessage(D&, const platform::win::Message&, bool& handled) {
        handled = false;
        return 0;
    }

protected:
    // Class style 3 (redraw on both size changes), the arrow cursor, COLOR_WINDOW + 1.
    const platform::win::WindowClass& windowClass() const override {
        static const platform::win::WindowClass c{std::string("Orbel") + D::coclass_desc().name, 3,
                                                  platform::win::LoadCursor(platform::win::IDC_ARROW), 6};
        return c;
    }

private:
    HRESULT InnerQuery(platform::com::REFIID iid, void** out) {
        return platform::com::query_interface_map(static_cast<D*>(this), D::interface_map(), this->identity(), iid,
                                                  out);
    }
    HRESULT ShowProperties(platform::com::IOleClientSite* site) {
        namespace com = platform::com;
        auto control = com::Ptr<com::IOleControlSite>::query(site, com::IID_IOleControlSite);
        return control ? control->ShowPropertyFrame() : com::S_OK;
    }

    // The object's own IUnknown when it is aggregated.
    struct InnerUnknown final : platform::com::IUnknown {
        explicit InnerUnknown(clsOrbelControl* o) : owner(o) {}
        HRESULT QueryInterface(platform::com::REFIID iid, void** out) override {
            if (iid == platform::com::IID_IUnknown) {
                if (!out) return platform::com::E_POINTER;
                *out = static_cast<platform::com::IUnknown*>(this);
                AddRef();
                return platform::com::S_OK;
            }
            return platform::com::query_interface_map(static_cast<D*>(owner), D::interface_map(), this, iid, out);
        }
        platform::com::ULONG AddRef() override { return owner->core_add_ref(); }
        platform::com::ULONG Release() override { return owner->core_release(); }
        clsOrbelControl* owner;
    };

    platform::com::ModuleLock m_Lock;
    platform::com::IUnknown* m_pOuter;
    InnerUnknown m_Inner{this};
    platform::com::ConnectionPoints m_Points;
    platform::com::Ptr<platform::com::IFont> m_Font;
    bool m_AmbientTaken = false;
};

// A class object's creator for D (constructed as D(module, outer)): the aggregatable form
// with an outer object, the plain one without; E_OUTOFMEMORY when it cannot be made.
template <class D>
HRESULT CreateControl(platform::com::ModuleState& module, platform::com::IUnknown* outer,
                      platform::com::IUnknown** object) {
    if (!object) return platform::com::E_POINTER;
    *object = nullptr;
    D* control = new (std::nothrow) D(module, outer);
    if (!control) return platform::com::E_OUTOFMEMORY;
    platform::com::IUnknown* unknown = outer ? control->NonDelegating() : control->identity();
    unknown->AddRef();
    *object = unknown;
    return platform::com::S_OK;
}
