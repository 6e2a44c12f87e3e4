// What the map control's tests share: a late-bound sink that records every event with its
// arguments as they stood during the call, and a fixture that makes controls (optionally in
// place in an offscreen container) with the sink advised, on a fresh application each test;
// and a fixture of one hosted control whose view shows a pixel a millimetre.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/OCX.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/com/connpt.h"
#include "platform/com/variant.h"
#include "platform/testing/com_testing.h"
#include "platform/testing/testing.h"
#include "platform/win/display.h"
#include "platform/win/keystate.h"
#include "platform/window/control.h"

namespace ocxtest {

namespace com = platform::com;
namespace win = platform::win;

// Records each event: its identifier and its arguments first to last, read through their
// cells during the call (a by-reference cell is the control's variable, gone afterwards).
struct RecordingSink final : com::fakes::StackDispatch {
    struct Event {
        com::DISPID id;
        std::vector<com::Variant> args;
        std::vector<com::VARTYPE> types;  // as passed, VT_BYREF included
    };
    std::vector<Event> events;
    // Called after recording with the event's own arguments (last first); it may write them.
    std::function<void(com::DISPID, com::DISPPARAMS*)> onEvent;

    com::HRESULT Invoke(com::DISPID id, com::REFIID, com::LCID, com::WORD, com::DISPPARAMS* params, com::VARIANT*,
                        com::EXCEPINFO*, com::UINT*) override {
        Event e{id, {}, {}};
        for (com::UINT i = params ? params->cArgs : 0; i-- > 0;) {
            const com::VARIANT& v = params->rgvarg[i];
            com::Variant read;
            com::VariantChangeType(&read, &v, 0, static_cast<com::VARTYPE>(v.vt & ~com::VT_BYREF));
            e.args.push_back(std::move(read));
            e.types.push_back(v.vt);
        }
        events.push_back(std::move(e));
        if (onEvent) onEvent(id, params);
        return com::S_OK;
    }
    std::vector<com::DISPID> ids() const {
        std::vector<com::DISPID> out;
        for (const Event& e : events) out.push_back(e.id);
        return out;
    }
    std::size_t count(com::DISPID id) const {
        std::size_t n = 0;
        for (const Event& e : events) n += e.id == id;
        return n;
    }
    const Event* last(com::DISPID id) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->id == id) return &*it;
        return nullptr;
    }
};

// The argument cell i (first to last) of an event's parameters.
inline com::VARIANT& Arg(com::DISPPARAMS* params, com::UINT i) { return params->rgvarg[params->cArgs - 1 - i]; }
// A Short argument, by value or by reference.
inline std::int16_t Short(const com::VARIANT& v) { return v.vt & com::VT_BYREF ? *v.piVal : v.iVal; }

// A control with a sink advised; it leaves before the sink.
struct AdvisedControl {
    com::Ptr<clsViewControl> control;
    com::Ptr<com::IConnectionPoint> point;
    com::DWORD cookie = 0;
    ~AdvisedControl() {
        if (point) point->Unadvise(cookie);
    }
};

inline com::Ptr<clsViewControl> NewControl() {
    com::IUnknown* unknown = nullptr;
    EXPECT_EQ(clsViewControl::Create(nullptr, &unknown), com::S_OK);
    return com::Ptr<clsViewControl>::adopt(static_cast<clsViewControl*>(static_cast<com::IOleObject*>(unknown)));
}

// A new control with the sink advised on its one connection point.
inline std::unique_ptr<AdvisedControl> Advised(RecordingSink& sink) {
    auto made = std::make_unique<AdvisedControl>();
    made->control = NewControl();
    made->control->FindConnectionPoint(DIID__OrbelViewEvents, made->point.put());
    EXPECT_TRUE(made->point);
    if (made->point) {
        EXPECT_EQ(made->point->Advise(&sink, &made->cookie), com::S_OK);
    }
    return made;
}

// Every line of the registry store's files, each after its file's name.
inline std::set<std::string> RegistryLines() {
    std::set<std::string> lines;
    const std::filesystem::path folder = platform::testing::testHome() / "registry";
    if (!std::filesystem::exists(folder)) return lines;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) lines.insert(entry.path().filename().string() + ": " + line);
    }
    return lines;
}

// Every test starts with no current document.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewtest::QtApp();
        GetCoreApp()->SetDoc(nullptr);
    }
};

// A 200 x 100 control without border or scroll bars in a container on a 100 dpi screen, on
// the manual clock, its view at a pixel a millimetre: pixel (x, y) is the map point (x mm,
// (100 - y) mm). The document is the one the control's first View request made, with
// features in memory; the view shows set 5.
class MillimetreControl : public ControlTest {
protected:
    static constexpr std::int32_t VIEW_SET = 5;

    void SetUp() override {
        ControlTest::SetUp();
        win::DisplayProfile profile;
        profile.dpiX = profile.dpiY = 100;
        m_pScreen = win::installDisplaySource(std::make_unique<win::FixedDisplay>(profile));
        win::MessageLoop::useManualClock(true);
        control = MakeControl();
        ASSERT_EQ(control->put_BorderStyle(BORDER_NONE), com::S_OK);
        ASSERT_EQ(control->put_ScrollBars(com::VARIANT_FALSE), com::S_OK);
        container = std::make_unique<win::ControlContainer>(200, 100, win::ContainerUnits::pixels);
        ASSERT_EQ(container->embed(control->identity()), com::S_OK);
        ASSERT_TRUE(control->EnsureCoreView());
        view = control->GetCoreView();
        doc = view->GetDocument();
        ASSERT_NE(doc, nullptr);
        world = std::make_unique<memworld::MemoryWorld>(*doc);
        doc->RegisterPropertySet(VIEW_SET);
        view->SetPropertySet(VIEW_SET);
        viewtest::ShowAPixelAMillimetre(*view);
        viewtest::Drain();
    }
    void TearDown() override {
        win::injectedKeys().releaseAll();
        world.reset();
        container.reset();
        ReleaseControl();
        viewtest::Drain();
        win::MessageLoop::useManualClock(false);
        // The source before SetUp, null for the fixed profile: restored either way.
        win::installDisplaySource(std::move(m_pScreen));
    }
    // How the control is made, and let go of before the loop is drained.
    virtual com::Ptr<clsViewControl> MakeControl() { return NewControl(); }
    virtual void ReleaseControl() { control = {}; }

    // A line shown and hitable in the view's set, in the area when one is given.
    clsPolyline* AddLine(const std::vector<clsDPoint>& points, std::int32_t area = UNASSIGNED_LONG) {
        clsPolyline* line = NewLine(points);
        const std::int32_t set = VIEW_SET;
        line->GetPropertyRef()->SetSize(1, &set);
        clsProperty* property = line->GetProperties(VIEW_SET, doc->GetCurrentSequence(VIEW_SET));
        property->SetVisible(true);
        property->SetHitable(true);
        if (area != UNASSIGNED_LONG) line->SetAreaID(area);
        EXPECT_EQ(AddToDoc(*doc, *world, line), 0);
        return line;
    }

    com::Ptr<clsViewControl> control;
    std::unique_ptr<win::ControlContainer> container;
    clsCoreView* view = nullptr;
    clsCoreDoc* doc = nullptr;
    std::unique_ptr<memworld::MemoryWorld> world;

private:
    std::unique_ptr<win::DisplaySource> m_pScreen;
};

// The common control with the sink advised (set the sink's onEvent before SetUp).
class AdvisedMillimetreControl : public MillimetreControl {
protected:
    com::Ptr<clsViewControl> MakeControl() override {
        advised = Advised(sink);
        return advised->control;
    }
    void ReleaseControl() override {
        control = {};
        advised.reset();
    }

    RecordingSink sink;  // outlives the control that holds it: TearDown lets go of that
    std::unique_ptr<AdvisedControl> advised;
};

}  // namespace ocxtest
