/*
 * Implements the fakes and input helpers behind the toolbar tests. A fake control answers
 * late-bound member calls through one static member map whose entries act on the property map,
 * list and list index stored in the object itself, so a test can read back what the code under
 * test wrote. Controls handed out by the recording bar or by the fixture's factory are kept in a
 * vector as well, which lets a test reach them in the order they were asked for. The free
 * functions build Qt events and send them synchronously, so their effects are in place on return,
 * while a screen grab first has to let pending events run.
 */
#include "panelkit_testing.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "platform/vb/error.h"

namespace panelkit::testing {

namespace vb = platform::vb;

namespace {

// The cast is unchecked. It holds because the accessors using it are placed only in FakeControl's
// own member map.
FakeControl& self(forms::Object& o) { return static_cast<FakeControl&>(o); }

// The property name is a template argument, so each instance is a plain function that needs no
// captured state. Reading goes through find, not operator[], so asking for a property that was
// never set yields an empty Variant and leaves no entry in props.
template <const char* Name>
Variant getProp(forms::Object& o, forms::Args) {
    auto& p = self(o).props;
    const auto it = p.find(Name);
    return it == p.end() ? Variant() : it->second;
}
template <const char* Name>
void putProp(forms::Object& o, forms::Args, const Variant& v) {
    self(o).props[Name] = v;
}

// These are named arrays because a string literal cannot be a template argument, whereas an array
// with static storage can.
constexpr char kTag[] = "Tag", kVisible[] = "Visible", kTip[] = "ToolTipText",
               kMin[] = "MinValue", kMax[] = "MaxValue", kClick[] = "ClickChange",
               kRepeat[] = "RepeatChange", kDp[] = "DPChange", kValue[] = "Value",
               kLeft[] = "Left", kTop[] = "Top", kWidth[] = "Width", kHeight[] = "Height";

// Turns the first argument into a zero-based list position. With two items, 0 and 1 pass, while 2
// or -1 raises InvalidCall before the list is touched.
std::size_t at(forms::Object& o, forms::Args a) {
    const auto i = vb::CLng(forms::argument(a, 0));
    if (i < 0 || static_cast<std::size_t>(i) >= self(o).list.size()) vb::raise(vb::err::InvalidCall);
    return static_cast<std::size_t>(i);
}

}  // namespace

// Built once and shared by all fakes, which works because the entries keep no state and act on the
// object passed in. Names not listed here are left to the base class's map, to which this one is
// chained.
const forms::MemberMap& FakeControl::members() const {
    static const forms::MemberMap map(&forms::Object::classMembers(), {
        {kTag, getProp<kTag>, putProp<kTag>},
        {kVisible, getProp<kVisible>, putProp<kVisible>},
        {kTip, getProp<kTip>, putProp<kTip>},
        {kMin, getProp<kMin>, putProp<kMin>},
        {kMax, getProp<kMax>, putProp<kMax>},
        {kClick, getProp<kClick>, putProp<kClick>},
        {kRepeat, getProp<kRepeat>, putProp<kRepeat>},
        {kDp, getProp<kDp>, putProp<kDp>},
        {kValue, getProp<kValue>, putProp<kValue>},
        {kLeft, getProp<kLeft>, putProp<kLeft>},
        {kTop, getProp<kTop>, putProp<kTop>},
        {kWidth, getProp<kWidth>, putProp<kWidth>},
        {kHeight, getProp<kHeight>, putProp<kHeight>},
        {"Clear", nullptr, nullptr, [](forms::Object& o, forms::Args) {
             self(o).list.clear();
             // The selection is dropped with the items, as an old index would point into a list
             // that is now empty.
             self(o).listIndex = -1;
             return Variant();
         }},
        {"AddItem", nullptr, nullptr, [](forms::Object& o, forms::Args a) {
             // Item data starts at 0 until ItemData is put. Adding an item does not move the
             // selection.
             self(o).list.emplace_back(vb::CStr(forms::argument(a, 0)), 0);
             return Variant();
         }},
        {"ListCount", [](forms::Object& o, forms::Args) {
             return Variant(static_cast<std::int32_t>(self(o).list.size()));
         }},
        {"NewIndex", [](forms::Object& o, forms::Args) {
             // AddItem appends, so the newest item is the last one: after three additions this is
             // 2, and for an empty list it is -1.
             return Variant(static_cast<std::int32_t>(self(o).list.size()) - 1);
         }},
        {"List", [](forms::Object& o, forms::Args a) {
             return Variant::from_utf8(self(o).list[at(o, a)].first);
         }},
        {"ItemData",
         [](forms::Object& o, forms::Args a) { return Variant(self(o).list[at(o, a)].second); },
         [](forms::Object& o, forms::Args a, const Variant& v) {
             self(o).list[at(o, a)].second = vb::CLng(v);
         }},
        {"ListIndex", [](forms::Object& o, forms::Args) { return Variant(self(o).listIndex); },
         [](forms::Object& o, forms::Args, const Variant& v) { self(o).listIndex = vb::CLng(v); }},
    });
    return map;
}

void RecordingBar::ButtonChanged(Button& b, const std::string& property, const Variant& oldValue) {
    // Recorded before the refusal below, so a refused change still appears in changes.
    changes.push_back({&b, property, oldValue});
    if (property == refuse) throw vb::VbError(vb::err::App, "ObToolbar", "refused");
}

EmbeddedPtr RecordingBar::hand() {
    // The vector and the caller share ownership, so a test can still inspect the control after the
    // entry has let go of it.
    controls.push_back(std::make_shared<FakeControl>());
    return controls.back();
}

ObToolbar& ToolbarTest::make(formstest::frmBare& f, const char* name) {
    auto& bar = f.add<ObToolbar>(name);
    // Move takes 15 units to the pixel here, so 400 x 30 pixels become 6000 x 450.
    bar.Move(0, 0, 400 * 15, 30 * 15);
    // The factory captures this fixture, so the bar must not ask for a control after the fixture
    // is gone. The size is set before the control is returned, so the bar finds it from the first
    // read.
    bar.setEmbeddedFactory([this](ControlTypes, const std::string&) {
        controls.push_back(std::make_shared<FakeControl>());
        controls.back()->props["Width"] = Variant(60);
        controls.back()->props["Height"] = Variant(21);
        return controls.back();
    });
    return bar;
}

void mouse(QWidget* w, QEvent::Type type, int x, int y) {
    // The buttons state describes the moment after the event, so a release reports none held while
    // a press reports the left one.
    QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void hover(QWidget* w, int x, int y) {
    // With no button in the state, Qt withholds the move from a widget that has mouse tracking
    // off.
    QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

QImage shown(QWidget* w) {
    // Handling one event may post another, such as a repaint after a layout, so the queue is run
    // several times.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QWidget* top = w->window();
    // The grab is taken from the top-level window, so the widget's origin must be given in that
    // window's coordinates.
    const QPoint at = w->mapTo(top, QPoint(0, 0));
    return top->screen()->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

void key(QWidget* w, QEvent::Type type, int qtKey, const char* text) {
    // The text is read as Latin-1, so a character beyond ASCII must be passed as its single
    // Latin-1 byte, not as UTF-8.
    QKeyEvent e(type, qtKey, Qt::NoModifier, QString::fromLatin1(text));
    QCoreApplication::sendEvent(w, &e);
}

}  // namespace panelkit::testing
