// The plot view in a hosted control: the transform and zoom, panning by scrolling or
// repainting, the scroll bars, notices turned into events, tool installation and the
// component categories.
#include <gtest/gtest.h>

#include <cmath>

#include "pagecomposer/RECTGR.h"
#include "pagecomposer/tests/control_testing.h"
#include "platform/com/bstr.h"
#include "platform/com/categories.h"
#include "platform/com/persist.h"
#include "platform/registry/registry.h"

using namespace pagecomposer;
using namespace pagecomposer_testing;
using platform::com::BStr;

namespace {

// Drives a hosted plot view through its COM interface, window messages and the template behind it,
// then reads the outcome back from the view, the scroll positions, the pending update rectangle or
// the recorded events. Before each test the fixture gives the template a 210 by 297 mm page and
// lets the painting finish. Within a test the steps build on the state left by earlier ones, so
// their order matters. Paper y grows upwards, while pixel rows grow downwards.
class HostedView : public HostedControl {
protected:
    void Configure() override {}
    void SetUp() override {
        HostedControl::SetUp();
        plot->GetTemplate().New("");
        // A paper change centres the view on the template.
        plot->GetTemplate().GetPage()->SetPaperExtent(210, 297);
        // Lets the painting caused by the new page finish, so that the tests don't find leftovers
        // of the set-up in the update region.
        win::waitForPaint(container->window());
    }
    double Get(HRESULT (IPageshow::*get)(double*)) {
        double v = 0;
        EXPECT_EQ((view.get()->*get)(&v), com::S_OK);
        return v;
    }
    double Centre(bool x) {
        const clsDPoint c = plot->ViewCentre();
        return x ? c.x : c.y;
    }
    int Position(int bar) { return win::GetScrollPos(Window(), bar); }
    // Clears pending damage before a pan is measured; a later GetUpdateRect then reports only what
    // the pan itself invalidated.
    void Paint() {
        win::UpdateWindow(Window());
        win::waitForPaint(container->window());
    }
};

}  // namespace

TEST_F(HostedView, PixelsAreScreenMillimetresAtZoom100AndZoomKeepsTheCentre) {
    double a = 0, b = 0;
    view->get_ToPaperX(96, &b);
    // At zoom 100, 96 pixels make one inch, 25.4 mm. Taking the difference of two points removes
    // the position of the origin from the check.
    view->get_ToPaperX(0, &a);
    EXPECT_NEAR(b - a, 25.4, 1e-9);
    view->get_ToPaperY(96, &b);
    view->get_ToPaperY(0, &a);
    EXPECT_NEAR(a - b, 25.4, 1e-9);
    EXPECT_DOUBLE_EQ(Get(&IPageshow::get_Zoom), 100.0);

    // Centred on the page by its paper change.
    EXPECT_NEAR(Centre(true), 105.0, 0.3);
    EXPECT_NEAR(Centre(false), 148.5, 0.3);
    const double width = Get(&IPageshow::get_Right) - Get(&IPageshow::get_Left);
    const double height = Get(&IPageshow::get_Top) - Get(&IPageshow::get_Bottom);
    // Half the zoom shows twice the paper in the same window. A pixel grows from 0.26 to 0.53 mm,
    // so the centre's tolerance grows from 0.3 to 0.6.
    ASSERT_EQ(view->put_Zoom(50), com::S_OK);
    EXPECT_DOUBLE_EQ(Get(&IPageshow::get_Zoom), 50.0);
    EXPECT_NEAR(Get(&IPageshow::get_Right) - Get(&IPageshow::get_Left), 2 * width, 1e-9);
    EXPECT_NEAR(Get(&IPageshow::get_Top) - Get(&IPageshow::get_Bottom), 2 * height, 1e-9);
    EXPECT_NEAR(Centre(true), 105.0, 0.6);
    EXPECT_NEAR(Centre(false), 148.5, 0.6);

    // No zoom of 0 or below or no number: refused, nothing changes.
    for (double bad : {0.0, -10.0, std::nan(""), HUGE_VAL, 1e-320}) EXPECT_EQ(view->put_Zoom(bad), com::E_INVALIDARG) << bad;
    // Still the 50 set above, so none of the refused values was stored, not even the tiny positive
    // 1e-320.
    EXPECT_DOUBLE_EQ(Get(&IPageshow::get_Zoom), 50.0);
}

TEST_F(HostedView, PanToScrollsThePixelsWithinAWindowAndRepaintsBeyond) {
    Paint();
    win::RECT client{}, pending{};
    win::GetClientRect(Window(), &client);
    ASSERT_FALSE(win::GetUpdateRect(Window(), &pending, false));
    // 10 mm is about 38 pixels, so the old picture can be moved and a narrow strip is left to
    // paint.
    view->PanTo(Centre(true) + 10.0, Centre(false));
    ASSERT_TRUE(win::GetUpdateRect(Window(), &pending, false));
    EXPECT_LT(pending.right - pending.left, client.right / 4);  // the uncovered strip only
    EXPECT_NEAR(Centre(true), 115.0, 0.3);
    Paint();
    // 500 mm is about 1890 pixels, farther than the window is wide, so no old pixel can be reused.
    view->PanTo(Centre(true) + 500.0, Centre(false));
    ASSERT_TRUE(win::GetUpdateRect(Window(), &pending, false));
    EXPECT_EQ(pending.right - pending.left, client.right);
    // The origin stays on whole pixels whatever the zoom.
    view->put_Zoom(137);
    view->PanTo(12.3456, 78.9);
    // At zoom 137 a millimetre is about 5.18 pixels and 12.3456 mm comes to about 63.9, so a
    // whole-pixel origin has to come from rounding.
    const clsDPoint device = plot->PaperToDevice(plot->GetViewTransform().GetOrigin());
    EXPECT_NEAR(device.x, std::round(device.x), 1e-6);
}

TEST_F(HostedView, ScrollBarsFollowTheTable) {
    // Centred on the page, within the pixel the origin is rounded to.
    EXPECT_NEAR(Position(win::SB_HORZ), 5000, 12);
    EXPECT_NEAR(Position(win::SB_VERT), 5000, 12);
    // Puts both bars at exactly 5000, so the steps below need no tolerance. The low word carries
    // the scroll code, the high word the thumb position.
    for (auto m : {win::WM_HSCROLL, win::WM_VSCROLL}) Send(m, static_cast<std::uintptr_t>(win::SB_THUMBPOSITION | (5000 << 16)));
    view->put_ScrollTracking(0);
    struct Step {
        int bar, code, thumb, position;
    };
    // Each row starts where the previous row of the same bar ended. A line moves 500 and a page
    // 2000; from 9000 a page right would give 11000 and stops at 10000. With tracking off,
    // THUMBTRACK leaves the bar at 7500.
    const Step steps[] = {
        {win::SB_HORZ, win::SB_LINERIGHT, 0, 5500},  {win::SB_HORZ, win::SB_PAGERIGHT, 0, 7500},
        {win::SB_HORZ, win::SB_THUMBTRACK, 9000, 7500}, {win::SB_HORZ, win::SB_THUMBPOSITION, 9000, 9000},
        {win::SB_HORZ, win::SB_PAGERIGHT, 0, 10000}, {win::SB_HORZ, win::SB_LINERIGHT, 0, 10000},
        {win::SB_HORZ, win::SB_LEFT, 0, 0},          {win::SB_HORZ, win::SB_LINELEFT, 0, 0},
        {win::SB_VERT, win::SB_PAGEDOWN, 0, 7000},   {win::SB_VERT, win::SB_LINEUP, 0, 6500},
        {win::SB_VERT, win::SB_BOTTOM, 0, 10000},    {win::SB_VERT, win::SB_ENDSCROLL, 0, 10000},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.code * 100000 + s.thumb);
        Send(s.bar == win::SB_HORZ ? win::WM_HSCROLL : win::WM_VSCROLL,
             static_cast<std::uintptr_t>(s.code | (s.thumb << 16)));
        // Horizontal 5500 means a centre at 210 * 0.55 = 115.5 mm; vertical 7000 means 297 * 0.3 =
        // 89.1 mm, because that bar counts from the top.
        EXPECT_EQ(Position(s.bar), s.position);
        // The centre follows: across from the left, up from the top.
        if (s.bar == win::SB_HORZ)
            EXPECT_NEAR(Centre(true), 210.0 * s.position / 10000, 0.3);
        else
            EXPECT_NEAR(Centre(false), 297.0 * (10000 - s.position) / 10000, 0.3);
    }
    view->put_ScrollTracking(-1);
    Send(win::WM_HSCROLL, static_cast<std::uintptr_t>(win::SB_THUMBTRACK | (2500 << 16)));
    EXPECT_EQ(Position(win::SB_HORZ), 2500);

    // A page narrower than 0.1 mm keeps its bar in the middle.
    plot->GetTemplate().GetPage()->SetPaperExtent(0.05, 297);
    view->PanTo(40, 100);
    EXPECT_EQ(Position(win::SB_HORZ), 5000);
    // Only the width is too small: y = 100 on a height of 297 gives about 6633 here.
    EXPECT_NE(Position(win::SB_VERT), 5000);
}

TEST_F(HostedView, TemplateNoticesBecomeEvents) {
    PlotTemplate& tpl = plot->GetTemplate();
    sink.events.clear();
    auto* rect = new clsRectGraphic(Rectangle(10, 10, 20, 20), "Box");
    ASSERT_TRUE(tpl.AddNewGraphic(rect, true));
    tpl.Select(rect, smReplace);
    ASSERT_TRUE(tpl.DeleteGraphic("Box"));
    std::vector<com::DISPID> names;
    for (const auto& e : sink.events)
        if (e.id == events::GraphicCreated || e.id == events::GraphicBeingDeleted) {
            names.push_back(e.id);
            // Copied first, because adopt takes ownership of the string it is given and the
            // original belongs to the event's argument.
            EXPECT_EQ(BStr::adopt(com::SysAllocString(e.args[0].bstrVal)).utf8(), "Box");
        }
    EXPECT_EQ(names, (std::vector<com::DISPID>{events::GraphicCreated, events::GraphicBeingDeleted}));
    const std::vector<com::DISPID> ids = sink.ids();
    EXPECT_GE(std::count(ids.begin(), ids.end(), events::SelectionChanged), 1);

    // Put: another library's object is refused; one of ours is taken and ignored.
    auto other = PlotTemplate::Create();
    EXPECT_EQ(view->put_Template(other.get()), com::S_OK);
    IPlotTemplate* own = nullptr;
    ASSERT_EQ(view->get_Template(&own), com::S_OK);
    // The accepted put replaced nothing: the view still answers with the plot's own template.
    EXPECT_EQ(PlotTemplate::FromUnknown(own), &tpl);
    own->Release();
    auto stranger = com::PropertyBag::make();
    EXPECT_EQ(view->put_Template(reinterpret_cast<IPlotTemplate*>(static_cast<com::IUnknown*>(stranger.get()))),
              com::E_NOINTERFACE);
}

// The handler writes 7 through the by-reference tool id, which makes 7 current without an install.
// InstallTool(7) then finds its id already current and neither replaces nor retires the tool
// object.
TEST_F(HostedView, AnActionEndHandlerThatChangesTheToolIdKeepsTheToolInstalled) {
    ASSERT_EQ(view->InstallTool(5), com::S_OK);
    clsTool* tool = plot->GetCurrentTool();
    sink.onEvent = [](com::DISPID id, com::DISPPARAMS* params) {
        // DISPPARAMS holds its arguments in reverse, so the first one, the tool id, is the last in
        // rgvarg.
        if (id == events::ActionEnd) *params->rgvarg[params->cArgs - 1].plVal = 7;
    };
    static_cast<RecordingTool*>(tool)->EndAction(12, 34);
    std::int32_t current = 0;
    view->get_CurrentTool(&current);
    EXPECT_EQ(current, 7);
    const std::size_t retired = plot->RetiredToolCount();
    ASSERT_EQ(view->InstallTool(7), com::S_OK);
    EXPECT_EQ(plot->GetCurrentTool(), tool);
    EXPECT_EQ(plot->RetiredToolCount(), retired);
    ASSERT_FALSE(sink.events.empty());
    EXPECT_FLOAT_EQ(sink.events.back().args[1].fltVal, 12.0f);
    EXPECT_FLOAT_EQ(sink.events.back().args[2].fltVal, 34.0f);
}

TEST_F(HostedView, ComponentCategoriesNameTheirClassesAndTheirUserTypes) {
    const auto category = com::GUID::parse("{5A1C0001-0000-4000-8000-00000000C0DE}");
    const auto first = com::GUID::parse("{5A1C0002-0000-4000-8000-00000000C0DE}");
    const auto second = com::GUID::parse("{5A1C0003-0000-4000-8000-00000000C0DE}");
    ASSERT_TRUE(category && first && second);
    // Writes both directions: from the class to its program name, and from the program name back
    // to the class.
    for (const auto& [clsid, progId] : {std::pair{*first, "Servers.First.1"}, std::pair{*second, "Servers.Second.1"}}) {
        auto key = platform::registry::Key::create(HKEY_CLASSES_ROOT,
                                                   "CLSID\\" + clsid.to_string() + "\\ProgID");
        ASSERT_TRUE(key);
        key->setString({}, progId);
        auto back = platform::registry::Key::create(HKEY_CLASSES_ROOT, std::string(progId) + "\\CLSID");
        ASSERT_TRUE(back);
        back->setString({}, clsid.to_string());
        const com::GUID cats[] = {*category};
        ASSERT_EQ(com::Categories::register_implemented(clsid, cats), com::S_OK);
    }
    com::Categories::set_user_type(*first, 2, "First server");

    BStr text;
    ASSERT_EQ(view->GetProgIDsImplementing(BStr::from_utf8(category->to_string()).get(), text.receive()), com::S_OK);
    // A comma follows the last name too, so splitting the list at commas leaves an empty tail.
    EXPECT_EQ(text.utf8(), "Servers.First.1,Servers.Second.1,");
    ASSERT_EQ(view->GetProgIDsImplementing(BStr::from_utf8("MetaText Servers").get(), text.receive()), com::S_OK);
    EXPECT_EQ(text.utf8(), "");
    ASSERT_EQ(view->GetProgIDUserType(BStr::from_utf8("Servers.First.1").get(), 2, text.receive()), com::S_OK);
    EXPECT_EQ(text.utf8(), "First server");
    ASSERT_EQ(view->GetProgIDUserType(BStr::from_utf8("Servers.Second.1").get(), 2, text.receive()), com::S_OK);
    // No user type was set for the second server; that is an empty text with S_OK, not an error.
    EXPECT_EQ(text.utf8(), "");
    ASSERT_EQ(view->GetProgIDUserType(BStr::from_utf8("No.Such.1").get(), 1, text.receive()), com::S_OK);
    EXPECT_EQ(text.utf8(), "");
}
