// A form clicked as a user clicks it, through XTest against a real X server (run under
// Xvfb): a double click on a label or a list item fires one DblClick after the first
// click's events, and a control of the hosting layer tells the form of both presses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QWidget>

#include "forms_testing.h"
#include "platform/forms/hosted.h"
#include "platform/testing/live_input.h"
#include "platform/window/control.h"

namespace formslive {

using namespace formstest;
namespace com = platform::com;
namespace win = platform::win;
using platform::testing::FakeUser;
using platform::testing::runLoopFor;

// A control that paints nothing: its window gets the presses.
class Plain final : public win::ControlObject<Plain> {
public:
    static com::InterfaceMap interface_map() {
        static constexpr com::InterfaceEntry map[] = {
            win::control_face<Plain, com::IID_IOleInPlaceObject>(),
            win::control_face<Plain, com::IID_IOleWindow>(),
            win::control_face<Plain, com::IID_IOleControl>(),
            win::control_face<Plain, com::IID_IOleObject>(),
        };
        return map;
    }
    void onDraw(win::HDC, const win::RECT&) override {}
};

struct frmClicks : Form {
    explicit frmClicks(Module& m) : Form("frmClicks", m) {}
    Label* lbl = nullptr;
    ListBox* lst = nullptr;
    HostedControl* ctl = nullptr;

protected:
    bool hasSignalBox() const override { return false; }
    void createControls() override {
        lbl = &add<Label>("lblName");
        lbl->setCaption("Name");
        lbl->Move(150, 150, 1500, 300);
        lst = &add<ListBox>("lstItems");
        lst->Move(150, 600, 1500, 1200);
        for (const char* item : {"one", "two", "three"}) lst->AddItem(item);
        ctl = &add<HostedControl>("ctlPlain", nullptr, [] {
            auto p = com::make_object<Plain>();
            return com::Ptr<com::IUnknown>::retain_raw(p->identity());
        });
        ctl->Move(1800, 150, 1500, 1500);
    }
};

using LiveForm = FormsTest;

TEST_F(LiveForm, ADoubleClickFiresOneDblClickAfterTheFirstClick) {
    FakeUser user;
    ASSERT_TRUE(user.connected());
    frmClicks f(module);
    f.Load();
    f.Move(600, 600, 5000, 3000);
    f.Show();
    ASSERT_TRUE(platform::testing::runLoopUntilExposed(f.widget()));
    // A first click on the bare form activates it (the list takes the focus and with it a
    // current item).
    const QPoint bare = f.clientWidget()->mapToGlobal(QPoint(5, f.clientWidget()->height() - 5));
    user.click(bare.x(), bare.y());
    auto logs = [this](std::string what) { return [this, what] { log.push_back(what); }; };
    f.lbl->Click = logs("lbl click");
    f.lbl->DblClick = logs("lbl dbl");
    f.lbl->MouseDown = [this](std::int16_t, std::int16_t, float, float) { log.push_back("lbl down"); };
    f.lbl->MouseUp = [this](std::int16_t, std::int16_t, float, float) { log.push_back("lbl up"); };
    f.lst->Click = logs("lst click");
    f.lst->DblClick = logs("lst dbl");
    f.ctl->MouseDown = [this](std::int16_t, std::int16_t, double, double) { log.push_back("ctl down"); };
    f.ctl->MouseUp = [this](std::int16_t, std::int16_t, double, double) { log.push_back("ctl up"); };

    struct Case {
        const char* name;
        QWidget* widget;
        QPoint at;
        Log events;
    };
    const Case cases[] = {
        {"label", f.lbl->widget(), {10, 5}, {"lbl down", "lbl up", "lbl click", "lbl dbl", "lbl up"}},
        {"list item", f.lst->widget(), {20, 25}, {"lst click", "lst dbl"}},
        {"hosted control", f.ctl->widget(), {30, 30}, {"ctl down", "ctl up", "ctl down", "ctl up"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runLoopFor(650);  // no earlier click counts
        log.clear();
        const QPoint p = c.widget->mapToGlobal(c.at);
        user.click(p.x(), p.y());
        runLoopFor(120);
        user.click(p.x(), p.y());
        runLoopFor(100);
        EXPECT_EQ(log, c.events);
    }
    EXPECT_EQ(f.lst->ListIndex(), 1);
    f.Unload();
}

}  // namespace formslive
