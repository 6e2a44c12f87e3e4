// The form controls' test builders: one QApplication with the Qt loop host, the user's
// clicks and keys as Qt events, a sink that records the events it is called with, a client
// site whose ambients a test sets, and property-set bytes put together field by field.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "obctrls/CTLFRAME.h"
#include "platform/com/connpt.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/com/ole.h"
#include "platform/com/persist.h"
#include "platform/com/site.h"
#include "platform/com/variant.h"
#include "platform/sys/bytes.h"
#include "platform/win/loop.h"
#include "platform/window/host.h"
#include "platform/window/widget.h"
#include "platform/window/window.h"

namespace obtest {

namespace com = platform::com;

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "obctrls_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        auto* created = new QApplication(argc, argv);
        platform::win::installQtLoopHost();
        return created;
    }();
    return *a;
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override { app(); }
    static void drain() {
        for (int i = 0; i < 5; ++i) platform::win::MessageLoop::pumpOnce();
    }

    // The user, through the events Qt hands a window: a left click at a point of its client
    // area (Qt gives the widget the focus first, as it does for a real click), and a key
    // stroke, which goes to the window holding the focus. The modifiers are let go with the
    // button or the key, so that none stays down for what follows. Each runs what it queued.
    static void Click(platform::win::HWND window, int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        platform::win::POINT at{x, y};
        platform::win::ClientToScreen(window, &at);
        QWidget* w = platform::win::Window::fromHandle(window);
        ASSERT_NE(w, nullptr);
        const QPointF global(at.x, at.y);
        for (bool down : {true, false}) {
            QMouseEvent e(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, w->mapFromGlobal(global), global,
                          Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, down ? modifiers : Qt::NoModifier);
            QApplication::sendEvent(w, &e);
            drain();
        }
    }
    static void KeyStroke(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
        QWidget* w = platform::win::Window::fromHandle(platform::win::GetFocus());
        ASSERT_NE(w, nullptr) << "no window holds the focus";
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            const bool press = type == QEvent::KeyPress;
            QKeyEvent e(type, qtKey, press ? modifiers : Qt::NoModifier, press ? text : QString());
            QApplication::sendEvent(w, &e);
            drain();
        }
    }
};

// Records each event: its DISPID and its arguments as they came (last first).
class EventSink final : public com::ObjectBase<EventSink, com::InvokeOnlyDispatch> {
public:
    static com::InterfaceMap interface_map() {
        static constexpr com::InterfaceEntry map[] = {com::own<EventSink, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    struct Event {
        com::DISPID id;
        std::vector<com::Variant> args;
        // The numeric arguments first to last, read during the call: a by-reference cell
        // is the control's own variable, gone once the event returns.
        std::vector<double> values;
    };
    std::vector<Event> events;
    // Called after recording, with the event's own arguments (a handler may write them).
    std::function<void(com::DISPID, com::DISPPARAMS*)> onEvent;

    std::vector<com::DISPID> ids() const {
        std::vector<com::DISPID> out;
        for (const auto& e : events) out.push_back(e.id);
        return out;
    }

    com::HRESULT Invoke(com::DISPID id, com::REFIID, com::LCID, com::WORD, com::DISPPARAMS* params, com::VARIANT*,
                        com::EXCEPINFO*, com::UINT*) override {
        Event e{id, {}, {}};
        for (com::UINT i = 0; params && i < params->cArgs; ++i) e.args.emplace_back(params->rgvarg[i]);
        for (com::UINT i = params ? params->cArgs : 0; i-- > 0;) {
            const com::VARIANT& v = params->rgvarg[i];
            switch (v.vt) {
            case com::VT_BYREF | com::VT_I2: e.values.push_back(*v.piVal); break;
            case com::VT_BYREF | com::VT_R4: e.values.push_back(*v.pfltVal); break;
            case com::VT_I2: e.values.push_back(v.iVal); break;
            case com::VT_I4: e.values.push_back(v.lVal); break;
            default: break;
            }
        }
        events.push_back(std::move(e));
        if (onEvent) onEvent(id, params);
        return com::S_OK;
    }
};

// Each event's DISPID and its arguments as numbers (I2 and R4, by reference or not), read
// while the event is fired, first to last: what a by-reference cell held at that moment.
class ValueSink final : public com::ObjectBase<ValueSink, com::InvokeOnlyDispatch> {
public:
    static com::InterfaceMap interface_map() {
        static constexpr com::InterfaceEntry map[] = {com::own<ValueSink, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    std::vector<std::vector<double>> events;
    std::vector<com::DISPID> ids;
    com::HRESULT Invoke(com::DISPID id, com::REFIID, com::LCID, com::WORD, com::DISPPARAMS* params, com::VARIANT*,
                        com::EXCEPINFO*, com::UINT*) override {
        std::vector<double> v;
        for (com::UINT i = params ? params->cArgs : 0; i-- > 0;) {
            const com::VARIANT& a = params->rgvarg[i];
            if (a.vt == (com::VT_BYREF | com::VT_I2)) v.push_back(*a.piVal);
            else if (a.vt == (com::VT_BYREF | com::VT_R4)) v.push_back(*a.pfltVal);
            else if (a.vt == com::VT_I2) v.push_back(a.iVal);
            else if (a.vt == com::VT_R4) v.push_back(a.fltVal);
            else v.push_back(-999);
        }
        ids.push_back(id);
        events.push_back(std::move(v));
        return com::S_OK;
    }
};

// A client and control site with ambients of the test's choosing: UserMode (absent unless
// set) and Font; counts the property frames asked for.
class FakeSite final : public com::ObjectBase<FakeSite, com::IOleClientSite, com::IOleControlSite> {
public:
    static com::InterfaceMap interface_map() {
        static constexpr com::InterfaceEntry map[] = {
            com::own<FakeSite, com::IOleClientSite>(com::IID_IOleClientSite),
            com::own<FakeSite, com::IOleControlSite>(com::IID_IOleControlSite),
        };
        return map;
    }
    bool hasUserMode = false;
    bool userMode = true;
    com::Ptr<com::IDispatch> font;
    int propertyFrames = 0;

    com::HRESULT GetAmbientProperty(com::DISPID id, com::VARIANT* value) override {
        if (id == com::DISPID_AMBIENT_USERMODE && hasUserMode) {
            value->vt = com::VT_BOOL;
            value->boolVal = com::variant_bool(userMode);
            return com::S_OK;
        }
        if (id == com::DISPID_AMBIENT_FONT && font) {
            value->vt = com::VT_DISPATCH;
            value->pdispVal = font.get();
            font->AddRef();
            return com::S_OK;
        }
        return com::DISP_E_MEMBERNOTFOUND;
    }
    com::HRESULT TransformCoords(com::POINTL*, com::POINTF*, std::uint32_t) override { return com::E_NOTIMPL; }
    com::HRESULT ShowPropertyFrame() override {
        ++propertyFrames;
        return com::S_OK;
    }
};

// A module for controls made straight from their class, not through the class table.
inline com::ModuleState& ControlTestModule() {
    static com::ModuleState module{std::span<const com::ModuleClass>{}};
    return module;
}
template <class D>
com::Ptr<D> NewControl() {
    com::IUnknown* unknown = nullptr;
    EXPECT_EQ(CreateControl<D>(ControlTestModule(), nullptr, &unknown), com::S_OK);
    return com::Ptr<D>::adopt(static_cast<D*>(static_cast<com::IOleObject*>(unknown)));
}

// A property put and get through the control's IDispatch.
template <class D>
com::HRESULT PutProperty(D& c, com::DISPID id, com::Variant value) {
    com::DISPID named = com::DISPID_PROPERTYPUT;
    com::DISPPARAMS params{&value, &named, 1, 1};
    return c.Invoke(id, com::IID_NULL, 0, com::DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}
template <class D>
com::Variant GetProperty(D& c, com::DISPID id, com::HRESULT expected = com::S_OK) {
    com::DISPPARAMS none{};
    com::Variant out;
    EXPECT_EQ(c.Invoke(id, com::IID_NULL, 0, com::DISPATCH_PROPERTYGET, &none, &out, nullptr, nullptr), expected);
    return out;
}

// Bytes of an OLE serialized property set, little-endian, field by field.
struct Bytes {
    std::vector<std::uint8_t> b;
    Bytes& u16(std::uint16_t v) {
        b.push_back(std::uint8_t(v));
        b.push_back(std::uint8_t(v >> 8));
        return *this;
    }
    Bytes& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
        return *this;
    }
    Bytes& text(const std::string& s, bool zero = true) {
        b.insert(b.end(), s.begin(), s.end());
        if (zero) b.push_back(0);
        return *this;
    }
    Bytes& zeros(std::size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Bytes& put32(std::size_t at, std::uint32_t v) {
        platform::sys::putLE32(b.data() + at, v);
        return *this;
    }
    std::size_t size() const { return b.size(); }
};

// One property of a section: its identifier and the bytes of its value (type word first).
struct Property {
    std::uint32_t id;
    Bytes value;
};

// A one-section property set: header, the section entry, the section with its list and
// values in the order given.
inline Bytes PropertySetBytes(const std::vector<Property>& properties) {
    Bytes out;
    out.u16(0xFFFE).u16(0).u32(0x00020005).zeros(16).u32(1);
    out.zeros(16).u32(48);  // format identifier, section offset
    const std::size_t section = out.size();
    out.u32(0).u32(static_cast<std::uint32_t>(properties.size()));
    const std::size_t list = out.size();
    out.zeros(8 * properties.size());
    for (std::size_t i = 0; i < properties.size(); ++i) {
        out.put32(list + 8 * i, properties[i].id);
        out.put32(list + 8 * i + 4, static_cast<std::uint32_t>(out.size() - section));
        out.b.insert(out.b.end(), properties[i].value.b.begin(), properties[i].value.b.end());
    }
    out.put32(section, static_cast<std::uint32_t>(out.size() - section));
    return out;
}

// A dictionary value: (identifier, name) records.
inline Bytes Dictionary(const std::vector<std::pair<std::uint32_t, std::string>>& names) {
    Bytes d;
    d.u32(static_cast<std::uint32_t>(names.size()));
    for (const auto& [id, name] : names) d.u32(id).u32(static_cast<std::uint32_t>(name.size() + 1)).text(name);
    return d;
}

inline com::Ptr<com::MemStream> StreamOf(const Bytes& bytes) {
    return com::MemStream::make(std::make_shared<std::vector<std::uint8_t>>(bytes.b));
}

}  // namespace obtest
