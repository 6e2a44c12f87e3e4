// Controls of the hosting layer on a form: extender, arrays with Index, mouse coordinates in
// the form's scale.
#include <QMouseEvent>

#include "platform/window/widget.h"
#include "forms_testing.h"
#include "platform/forms/hosted.h"
#include "platform/window/control.h"

namespace formstest {
namespace {

namespace com = platform::com;
namespace win = platform::win;

// A control that paints nothing and counts its windows' messages.
class Blank final : public win::ControlObject<Blank> {
public:
    static com::InterfaceMap interface_map() {
        static constexpr com::InterfaceEntry map[] = {
            win::control_face<Blank, com::IID_IOleInPlaceObject>(),
            win::control_face<Blank, com::IID_IOleWindow>(),
            win::control_face<Blank, com::IID_IOleControl>(),
            win::control_face<Blank, IID_IOleObject>(),
        };
        return map;
    }
    void onDraw(win::HDC, const win::RECT&) override {}
};

com::Ptr<IUnknown> makeBlank() {
    auto b = com::make_object<Blank>();
    return com::Ptr<IUnknown>::retain_raw(b->identity());
}

using HostedTest = FormsTest;

TEST_F(HostedTest, PlacedWithExtenderAndMouseInTheFormsScale) {
    frmBare f(module, "frmMap");
    f.Load();
    auto& view = f.add<HostedControl>("tvxView", nullptr, makeBlank);
    view.setTypeName("View");
    ASSERT_NE(view.object(), nullptr);
    view.Move(1500, 750, 3000, 1500);  // twips
    const win::HWND cw = static_cast<win::HWND>(view.controlWindow());
    ASSERT_TRUE(win::IsWindow(cw));
    QWidget* control = win::Window::fromHandle(cw);
    EXPECT_EQ(view.widget()->parentWidget(), f.clientWidget());
    EXPECT_EQ(view.widget()->geometry(), QRect(100, 50, 200, 100));
    EXPECT_EQ(control->size(), QSize(200, 100));  // the control fills its site
    EXPECT_EQ(TypeName(view), "View");

    std::vector<std::pair<double, double>> downs;
    view.MouseDown = [&](std::int16_t button, std::int16_t, double x, double y) {
        EXPECT_EQ(button, 1);
        downs.emplace_back(x, y);
    };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 4), QPointF(10, 4), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &press);
    f.setScaleMode(vbPixels);
    QCoreApplication::sendEvent(control, &press);
    EXPECT_EQ(downs, (std::vector<std::pair<double, double>>{{1650, 810}, {110, 54}}));
    view.setVisible(false);
    EXPECT_FALSE(view.widget()->isVisible());
}

TEST_F(HostedTest, ArraysMakeANewControlPerElement) {
    frmBare f(module, "frmMap");
    f.Load();
    auto& views = f.addArray<HostedControl>("dsView");
    views(0).create(makeBlank);
    std::vector<std::int16_t> indexes;
    views.handle(&HostedControl::MouseUp, [&](std::int16_t index, std::int16_t, std::int16_t, double, double) {
        indexes.push_back(index);
    });
    HostedControl& v1 = views.Load(1);
    ASSERT_NE(v1.object(), nullptr);
    EXPECT_NE(v1.object(), views(0).object());
    EXPECT_FALSE(v1.Visible());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(win::Window::fromHandle(static_cast<win::HWND>(v1.controlWindow())), &release);
    EXPECT_EQ(indexes, (std::vector<std::int16_t>{1}));
    views.Unload(1);
}

}  // namespace
}  // namespace formstest
