// The combo box control through its dispatch, hosted offscreen in the platform's container
// with its events recorded: rebuilds, the drop-down list's rows and clicks, the arrow, F4 and
// Alt+Down opening and closing the list, the field's caret and selection under clicks and
// keys, sorted inserts and replacements, Text in each style, icons, ItemWidth, property sets
// and their fonts, keys, the item colours, the open list's picture and the library's class
// table.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QPainter>

#include "obctrls/CTLFRAME.h"
#include "obctrls/OBCOMBO.h"
#include "obctrls/tests/obctrls_testing.h"
#include "platform/com/bstr.h"
#include "platform/com/loader.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/syscolours.h"
#include "platform/testing/golden.h"
#include "platform/win/display.h"
#include "platform/window/control.h"
#include "platform/window/stdcontrols.h"
#include "platform/window/widget.h"
#include "platform/window/window.h"

namespace obcombo_test {

using namespace obtest;
namespace win = platform::win;
namespace gdi = platform::gdi;
using com::HRESULT;
using com::Ptr;
using com::Variant;

// The negative numbers are the standard identifiers of stock properties, the others are the
// control's own. They are written out so that a changed number in the control fails here.
constexpr com::DISPID kText = -517, kFont = -512, kEnabled = -514, kForeColor = -513;
constexpr com::DISPID kList = 1, kItemData = 2, kNewIndex = 3, kListCount = 4, kListIndex = 5, kSorted = 6,
                      kIcons = 7, kIconWidth = 8, kIconHeight = 9, kColumnCount = 11, kColumnWidth = 12,
                      kStyle = 13, kFixedHeight = 14, kDropDownRows = 15, kAddItem = 17, kDropDown = 20,
                      kAddItemAndData = 21, kItemWidth = 22;

// One dispatch call, the arguments first to last; a put passes its value last.
HRESULT Invoke(com::IDispatch* d, com::DISPID id, com::WORD flags, std::vector<Variant> args, Variant* out = nullptr) {
    // Arguments travel in reverse order, so the first one ends up last and a put's new value lands
    // at index 0. The copies are plain structures that own nothing: args keeps the strings and
    // objects alive until the call has returned.
    std::vector<com::VARIANT> reversed;
    for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(*it);
    // A put has to mark its value as a named argument with this identifier, or it would look like
    // one more index.
    com::DISPID named = com::DISPID_PROPERTYPUT;
    const bool put = flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF);
    com::DISPPARAMS params{reversed.data(), put ? &named : nullptr, static_cast<com::UINT>(reversed.size()),
                           put ? 1u : 0u};
    // A result nobody asked for still needs a place, and as a Variant it is released when this
    // function ends.
    Variant ignored;
    return d->Invoke(id, com::IID_NULL, 0, flags, &params, out ? out : &ignored, nullptr, nullptr);
}

Variant S(const char* text) {
    return Variant::from_utf8(text);
}
Variant I2(int v) {
    return Variant(static_cast<std::int16_t>(v));
}
Variant I4(std::int32_t v) {
    return Variant(v);
}
Variant B(bool v) {
    return Variant(v);
}
Variant Obj(com::IDispatch* d) {
    // The Variant takes over a reference and releases it later, so one is added first and the
    // caller keeps its own.
    d->AddRef();
    return Variant::adopt(d);
}

// A combo box in its own container, its events recorded.
struct Hosted {
    // The control is created but gets no window until Embed. That leaves tests free to set
    // properties or load a property set in between. The sink is a member and so exists by the time
    // Advise needs it.
    explicit Hosted(int width = 160, int height = 120) : container(width, height) {
        com::IUnknown* unknown = nullptr;
        EXPECT_EQ(CreateControl<ObCombo>(module(), nullptr, &unknown), com::S_OK);
        // The interface pointer is cast back to the class so that tests can reach members that are
        // not on an interface. Adopting takes the reference CreateControl gave, without adding a
        // second one.
        control = Ptr<ObCombo>::adopt(static_cast<ObCombo*>(static_cast<com::IOleObject*>(unknown)));
        Advise();
    }
    void Advise() {
        auto points =
            Ptr<com::IConnectionPointContainer>::query(control->identity(), com::IID_IConnectionPointContainer);
        points->FindConnectionPoint(DIID__ObComboEvents, point.put());
        point->Advise(sink->identity(), &cookie);
    }
    void Embed() { ASSERT_EQ(container.embed(control->identity()), com::S_OK); }
    ~Hosted() {
        // The pointer is null if no connection point was found, and then there is nothing to
        // disconnect.
        if (point) point->Unadvise(cookie);
    }
    // One module state serves every hosted control and lasts until the program ends. Its class
    // table is empty, since the controls are made here directly and not through a class object.
    static com::ModuleState& module() {
        static com::ModuleState m{std::span<const com::ModuleClass>{}};
        return m;
    }

    com::IDispatch* dispatch() { return static_cast<com::IDispatch*>(static_cast<IObCombo*>(control.get())); }
    // A property that succeeds without writing a result leaves the Variant empty, which some tests
    // check for through vt.
    Variant Get(com::DISPID id, std::vector<Variant> args = {}) {
        Variant out;
        EXPECT_EQ(Invoke(dispatch(), id, com::DISPATCH_PROPERTYGET, std::move(args), &out), com::S_OK) << id;
        return out;
    }
    HRESULT Put(com::DISPID id, std::vector<Variant> args) {
        return Invoke(dispatch(), id, com::DISPATCH_PROPERTYPUT, std::move(args));
    }
    HRESULT Call(com::DISPID id, std::vector<Variant> args) {
        return Invoke(dispatch(), id, com::DISPATCH_METHOD, std::move(args));
    }
    std::string Text(com::DISPID id = kText, std::vector<Variant> args = {}) {
        Variant v = Get(id, std::move(args));
        // A result that is not a string comes back as its type number in angle brackets, so the
        // comparison fails with a useful text and no foreign union member is read as a string.
        return v.vt == com::VT_BSTR ? com::bstr_to_utf8(v.bstrVal) : "<" + std::to_string(v.vt) + ">";
    }
    int Count() { return Get(kListCount).iVal; }
    std::vector<std::string> Items() {
        std::vector<std::string> out;
        for (int i = 0; i < Count(); ++i) out.push_back(Text(kList, {I2(i)}));
        return out;
    }
    void Add(std::vector<const char*> texts) {
        for (const char* t : texts) EXPECT_EQ(Call(kAddItem, {S(t)}), com::S_OK);
    }
    std::vector<com::DISPID> Events() {
        std::vector<com::DISPID> ids;
        for (const auto& e : sink->events) ids.push_back(e.id);
        return ids;
    }
    int Clicks() {
        int n = 0;
        for (const auto& e : sink->events) n += e.id == DISPID_COMBO_CLICK ? 1 : 0;
        return n;
    }

    // Members are destroyed from the last to the first, so the control's reference goes before the
    // container that hosts it. Moving the container down would reverse that.
    win::ControlContainer container;
    Ptr<ObCombo> control;
    Ptr<EventSink> sink = com::make_object<EventSink>();
    Ptr<com::IConnectionPoint> point;
    com::DWORD cookie = 0;
};

class Combo : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        // The control's default picture is read from these resources, so they have to be attached
        // before any control is made.
        FormWidgetsAttach();  // resource 204, the default icons
    }
};

// These properties can be changed just by making the combo box again, which loses its items.
// Setting the value it already has must therefore do nothing at all.
TEST_F(Combo, RuntimeChangeOfARebuildingPropertyEmptiesTheListAndTheSameValueKeepsIt) {
    struct Case {
        const char* name;
        com::DISPID id;
        Variant same, changed;
    } cases[] = {
        {"Style", kStyle, I4(ocComboDropDown), I4(ocComboDropDownList)},
        {"Sorted", kSorted, B(false), B(true)},
        {"FixedHeight", kFixedHeight, B(true), B(false)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hosted h;
        h.Embed();
        h.Add({"one", "two", "three"});
        // Filling the list may have touched the flag, so it is cleared here and afterwards shows
        // the effect of the put alone.
        h.control->set_dirty(false);
        EXPECT_EQ(h.Put(c.id, {c.same}), com::S_OK);
        EXPECT_EQ(h.Count(), 3);
        EXPECT_FALSE(h.control->dirty());
        EXPECT_EQ(h.Put(c.id, {c.changed}), com::S_OK);
        EXPECT_EQ(h.Count(), 0) << "the combo box was made again";
        EXPECT_TRUE(h.control->dirty());
        // The window is asked for again because the rebuild replaced it, so a handle kept from
        // before would be out of date.
        ASSERT_TRUE(win::IsWindow(h.control->ComboWindow()));
        EXPECT_EQ(win::GetParent(h.control->ComboWindow()), h.control->window());
        // The new window is routed and works as the old one did.
        h.Add({"b", "a"});
        EXPECT_EQ(h.Count(), 2);
    }
    // The drop-down list has no edit field; the others find theirs.
    Hosted h;
    h.Embed();
    EXPECT_NE(h.control->EditWindow(), 0u);
    // Each of these puts makes a new combo box, so the handle of the edit field has to be looked
    // up anew as well, and is 0 where the style has none.
    h.Put(kStyle, {I4(ocComboDropDownList)});
    EXPECT_EQ(h.control->EditWindow(), 0u);
    h.Put(kStyle, {I4(ocComboSimple)});
    EXPECT_NE(h.control->EditWindow(), 0u);
}

// The size of the number sets the height of the list and its sign the way of clicking. A negative
// one reports a click on the press, on both moves and on the release, 4 in all, a positive one
// just on the release.
TEST_F(Combo, NegativeDropDownRowsSizeTheListAndClickAtEveryMoveInsideIt) {
    struct Case {
        const char* name;
        int rows;
        int clicks;  // button down on 0, moves to 1 and 2, button up
    } cases[] = {{"minus eight", -8, 4}, {"plus eight", 8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hosted h(160, 30);
        h.Embed();
        h.Put(kStyle, {I4(ocComboDropDownList)});
        h.Put(kDropDownRows, {I2(c.rows)});
        h.Add({"a", "b", "c", "d", "e"});
        // The handle is taken after the style was put, since that replaced the combo box.
        const win::HWND combo = h.control->ComboWindow();
        win::RECT before{};
        win::GetWindowRect(combo, &before);
        h.sink->events.clear();
        EXPECT_EQ(h.Put(kDropDown, {B(true)}), com::S_OK);
        EXPECT_TRUE(h.Get(kDropDown).boolVal);
        EXPECT_EQ(h.Events(), std::vector<com::DISPID>{DISPID_COMBO_DROPDOWN});
        win::RECT dropped{};
        win::SendMessage(combo, win::CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<std::intptr_t>(&dropped));
        // Both -8 and 8 give nine item heights, one more than the number of rows without its sign.
        // With 2 rows it is three, as checked below.
        EXPECT_EQ(dropped.bottom - dropped.top, (before.bottom - before.top) + 9 * h.control->ItemHeight() + 8)
            << "the field and nine item heights and eight pixels";

        // Fewer rows drop a shorter list.
        h.Put(kDropDown, {B(false)});
        h.Put(kDropDownRows, {I2(2)});
        h.Put(kDropDown, {B(true)});
        win::SendMessage(combo, win::CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<std::intptr_t>(&dropped));
        EXPECT_EQ(dropped.bottom - dropped.top, (before.bottom - before.top) + 3 * h.control->ItemHeight() + 8);
        h.Put(kDropDownRows, {I2(c.rows)});

        const win::HWND list = win::GetComboListWindow(combo);
        const int step = static_cast<int>(win::SendMessage(combo, win::CB_GETITEMHEIGHT, 0, 0));
        // A mouse position is packed with y in the high word and x in the low one. With a step of
        // 16, for instance, item 1 is hit at 16 + 8 = 24, the middle of its row.
        auto at = [&](int item) { return static_cast<std::intptr_t>((item * step + step / 2) << 16 | 5); };
        // The events of opening and closing the list are dropped here, so the count holds the
        // clicks of this one gesture.
        h.sink->events.clear();
        win::SendMessage(list, win::WM_LBUTTONDOWN, win::MK_LBUTTON, at(0));
        win::SendMessage(list, win::WM_MOUSEMOVE, win::MK_LBUTTON, at(1));
        win::SendMessage(list, win::WM_MOUSEMOVE, win::MK_LBUTTON, at(2));
        win::SendMessage(list, win::WM_LBUTTONUP, 0, at(2));
        EXPECT_EQ(h.Clicks(), c.clicks);
        EXPECT_EQ(h.Get(kListIndex).iVal, 2);
        EXPECT_EQ(h.Text(), "c");
    }
}

TEST_F(Combo, PressOnTheArrowF4AndAltDownOpenTheListAndCloseItAgain) {
    struct Case {
        const char* name;
        int gesture;  // 0 a click on the arrow, 1 F4, 2 Alt+Down
    } cases[] = {{"press on the arrow", 0}, {"F4", 1}, {"Alt+Down", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hosted h;
        h.Embed();
        h.Add({"one", "two", "three"});
        drain();
        const win::HWND combo = h.control->ComboWindow();
        const win::HWND edit = h.control->EditWindow();
        win::RECT field{};
        win::GetClientRect(combo, &field);
        auto gesture = [&] {
            switch (c.gesture) {
            // Five pixels from the right edge of the client area lie on the arrow button at any
            // width of the combo box.
            case 0: Click(combo, field.right - 5, field.bottom / 2); break;
            case 1: KeyStroke(Qt::Key_F4); break;
            default: KeyStroke(Qt::Key_Down, Qt::AltModifier); break;
            }
        };
        // For the arrow the focus starts outside, so that the click itself has to bring it into
        // the field. The two keys go to the focused window, so there the field is clicked first.
        if (c.gesture == 0) win::SetFocus(h.container.window());
        else Click(edit, 2, 2);
        h.sink->events.clear();
        gesture();
        EXPECT_TRUE(h.Get(kDropDown).boolVal);
        const std::vector<com::DISPID> events = h.Events();
        // Opening may report other events too, but the drop-down event has to come exactly once.
        EXPECT_EQ(std::count(events.begin(), events.end(), DISPID_COMBO_DROPDOWN), 1);
        EXPECT_EQ(win::GetFocus(), edit) << "the field has the focus";
        EXPECT_EQ(h.Get(kListIndex).iVal, -1) << "opening chooses nothing";
        // The same gesture is made three times, so the list is seen to open, close and open again,
        // and is left open for the focus checks below.
        gesture();
        EXPECT_FALSE(h.Get(kDropDown).boolVal);
        EXPECT_EQ(win::GetFocus(), edit);
        gesture();
        EXPECT_TRUE(h.Get(kDropDown).boolVal) << "and again";

        // The focus moving into the combo box (as the window system's focus follows the
        // click) or its field keeps the list open; leaving the combo box closes it.
        for (win::HWND to : {combo, edit, win::GetComboListWindow(combo)}) {
            win::SetFocus(to);
            drain();
            EXPECT_TRUE(h.Get(kDropDown).boolVal);
        }
        // The container lies outside the combo box, so moving the focus there counts as leaving.
        win::SetFocus(h.container.window());
        EXPECT_FALSE(h.Get(kDropDown).boolVal);
    }
}

TEST_F(Combo, FieldTakesACaretAnywhereInItsTextAndSelects) {
    Hosted h;
    h.Embed();
    h.Put(kText, {S("Hello world")});
    drain();
    const win::HWND combo = h.control->ComboWindow();
    const win::HWND edit = h.control->EditWindow();
    auto selection = [&] {
        // The message writes through both pointers and also returns the two numbers packed in one.
        // The lambda checks that they agree, and the 99 would show if a pointer was not written.
        std::uint32_t start = 99, end = 99;
        const std::intptr_t packed = win::SendMessage(combo, win::CB_GETEDITSEL, reinterpret_cast<std::uintptr_t>(&start),
                                                      reinterpret_cast<std::intptr_t>(&end));
        EXPECT_EQ(packed, win::MAKELPARAM(static_cast<int>(start), static_cast<int>(end)));
        return std::make_pair(start, end);
    };
    // Where "world" begins in the field, in the font the control gave it.
    const win::HDC dc = win::GetDC(edit);
    gdi::DeviceContext* d = gdi::DeviceContext::fromHandle(dc);
    // A fresh context has a default font, so the field's own font is selected to make the measured
    // width match what is on the screen.
    d->SelectObject(static_cast<gdi::Handle>(win::SendMessage(edit, win::WM_GETFONT, 0, 0)));
    // The field's text begins one pixel in, so this is the left edge of the w. The click one pixel
    // further is nearest to position 6, after "Hello ".
    const int world = 1 + d->GetTextExtentPoint("Hello ").cx;
    win::ReleaseDC(edit, dc);

    Click(edit, world + 1, 4);
    EXPECT_EQ(win::GetFocus(), edit);
    EXPECT_EQ(selection(), std::make_pair(6u, 6u)) << "the caret where the click was";
    h.sink->events.clear();
    KeyStroke(Qt::Key_B, Qt::NoModifier, "b");
    KeyStroke(Qt::Key_I, Qt::NoModifier, "i");
    KeyStroke(Qt::Key_G, Qt::NoModifier, "g");
    KeyStroke(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(h.Text(), "Hello big world");
    int changes = 0;
    for (com::DISPID id : h.Events()) changes += id == DISPID_COMBO_CHANGE ? 1 : 0;
    // Each of the four characters typed is a change of its own, the blank included.
    EXPECT_EQ(changes, 4);
    // After "big " the caret is at 10, so the selection covers "Hello big " and the letter typed
    // next leaves "Aworld", with the caret at 1.
    KeyStroke(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(selection(), std::make_pair(0u, 10u)) << "Shift+Home selects back to the start";
    KeyStroke(Qt::Key_A, Qt::ShiftModifier, "A");
    EXPECT_EQ(h.Text(), "Aworld") << "typing replaces the selection";
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        // The expected pair after each key, starting from the caret at 1. Shift+Left from the end
        // selects 5 to 6, and Right without Shift then just drops that selection at its right end
        // and stays at 6.
        std::pair<std::uint32_t, std::uint32_t> selected;
    } steps[] = {{Qt::Key_Left, Qt::NoModifier, {0, 0}},
                 {Qt::Key_End, Qt::NoModifier, {6, 6}},
                 {Qt::Key_Left, Qt::ShiftModifier, {5, 6}},
                 {Qt::Key_Right, Qt::NoModifier, {6, 6}},
                 {Qt::Key_Home, Qt::NoModifier, {0, 0}},
                 {Qt::Key_Right, Qt::NoModifier, {1, 1}}};
    for (const Step& step : steps) {
        KeyStroke(step.key, step.modifiers);
        EXPECT_EQ(selection(), step.selected) << step.key;
    }
    // A Shift+click extends the selection from the caret.
    Click(edit, 200, 4, Qt::ShiftModifier);
    EXPECT_EQ(selection(), std::make_pair(1u, 6u));
    EXPECT_EQ(h.Text(), "Aworld");
}

TEST_F(Combo, SortedListSortsAddsButKeepsPlacedAndReplacedItemsWhereTheyAre) {
    Hosted h;
    h.Embed();
    h.Put(kSorted, {B(true)});
    h.Add({"b", "a", "B", "c"});
    // Capitals come before small letters, as 'B' is 0x42 and 'a' is 0x61.
    EXPECT_EQ(h.Items(), (std::vector<std::string>{"B", "a", "b", "c"})) << "plain byte order";
    // An explicit index wins over the sorting: "zz" goes to place 1, ahead of "a".
    EXPECT_EQ(h.Call(kAddItem, {S("zz"), I4(1)}), com::S_OK);
    EXPECT_EQ(h.Get(kNewIndex).iVal, 1);
    h.Put(kItemData, {I2(2), I4(42)});
    // "0" would sort to the front, but a replaced item keeps its place. The 42 stored before
    // belongs to the item and has to survive the change of its text.
    EXPECT_EQ(h.Put(kList, {I2(2), S("0")}), com::S_OK);
    EXPECT_EQ(h.Items(), (std::vector<std::string>{"B", "zz", "0", "b", "c"}));
    EXPECT_EQ(h.Get(kItemData, {I2(2)}).lVal, 42) << "the text replaced, the data kept";
    h.Put(kItemData, {I2(3), I4(7)});
    EXPECT_EQ(h.Text(kList, {I2(3)}), "b") << "the data replaced, the text kept";
    EXPECT_EQ(h.Get(kItemData, {I2(3)}).lVal, 7);

    // A selected item stays selected through its replacement.
    h.Put(kListIndex, {I2(3)});
    h.Put(kList, {I2(3), S("bb")});
    EXPECT_EQ(h.Get(kListIndex).iVal, 3);

    // An index the combo refuses adds nothing.
    EXPECT_EQ(h.Call(kAddItem, {S("far"), I4(50)}), com::S_OK);
    EXPECT_EQ(h.Get(kNewIndex).iVal, -1);
    EXPECT_EQ(h.Call(kAddItem, {S("bad"), S("x")}), com::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(h.Count(), 5);
}

// Putting a text at -1 or at the count, here 2, adds a third item. At 7 the call still succeeds
// but the list stays at two.
TEST_F(Combo, ListPutAtTheCountOrMinusOneAppendsAndElsewhereIsRefused) {
    struct Case {
        const char* name;
        int index;  // -2 stands for the count
        int count;
    } cases[] = {{"minus one", -1, 3}, {"the count", -2, 3}, {"past the count", 7, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hosted h;
        h.Embed();
        h.Add({"x", "y"});
        // The count is read after the items are in, since the table cannot know it beforehand.
        const int index = c.index == -2 ? h.Count() : c.index;
        EXPECT_EQ(h.Put(kList, {I2(index), S("new")}), com::S_OK);
        ASSERT_EQ(h.Count(), c.count);
        if (c.count == 3) {
            EXPECT_EQ(h.Text(kList, {I2(2)}), "new");
            // An item appended this way starts with data 0.
            EXPECT_EQ(h.Get(kItemData, {I2(2)}).lVal, 0);
        }
        EXPECT_EQ(h.Text(kList, {I2(9)}), "") << "no item: empty";
        EXPECT_EQ(h.Get(kItemData, {I2(9)}).vt, com::VT_EMPTY) << "no item: nothing written";
    }
}

TEST_F(Combo, TextFollowsTheStyle) {
    // Design mode: the drop-down list's Text is a fixed text, list-type reads are refused.
    {
        com::IUnknown* unknown = nullptr;
        ASSERT_EQ(CreateControl<ObCombo>(Hosted::module(), nullptr, &unknown), com::S_OK);
        auto control = Ptr<ObCombo>::adopt(static_cast<ObCombo*>(static_cast<com::IOleObject*>(unknown)));
        // A site that answers the ambient user mode with false puts the control in design mode,
        // where there is no list to read from.
        auto site = com::make_object<FakeSite>();
        site->hasUserMode = true;
        site->userMode = false;
        control->SetClientSite(site.get());
        auto* d = static_cast<com::IDispatch*>(static_cast<IObCombo*>(control.get()));
        Invoke(d, kStyle, com::DISPATCH_PROPERTYPUT, {I4(ocComboDropDownList)});
        Variant text;
        ASSERT_EQ(Invoke(d, kText, com::DISPATCH_PROPERTYGET, {}, &text), com::S_OK);
        EXPECT_EQ(com::bstr_to_utf8(text.bstrVal), "(not available)");
        // Reads that need a live list. They fail with their own error and leave the result empty,
        // so a property window can pass over them.
        const std::vector<std::pair<com::DISPID, std::vector<Variant>>> refused = {
            {kList, {I2(0)}},   {kItemData, {I2(0)}}, {kNewIndex, {}},         {kListCount, {}},
            {kListIndex, {}}, {kColumnCount, {}},   {kColumnWidth, {I2(0)}}};
        for (const auto& [id, args] : refused) {
            Variant out;
            EXPECT_EQ(Invoke(d, id, com::DISPATCH_PROPERTYGET, args, &out), com::CTL_E_GETNOTSUPPORTED) << id;
            EXPECT_EQ(out.vt, com::VT_EMPTY);
        }
        // The control lets go of the site here, while both still exist.
        control->SetClientSite(nullptr);
    }
    // Run time: the drop-down list reads and replaces the selected item.
    Hosted list;
    list.Embed();
    list.Put(kStyle, {I4(ocComboDropDownList)});
    list.Add({"one", "two"});
    EXPECT_EQ(list.Text(), "") << "nothing selected";
    // The drop-down list has no field of its own to hold a text, so with nothing selected the put
    // changes no item and adds none.
    list.Put(kText, {S("ignored")});
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"one", "two"}));
    list.Put(kItemData, {I2(1), I4(9)});
    list.Put(kListIndex, {I2(1)});
    EXPECT_EQ(list.Text(), "two");
    // With an item selected the put replaces the text of that item. Its data and the selection
    // have to stay as they were.
    list.Put(kText, {S("deux")});
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"one", "deux"}));
    EXPECT_EQ(list.Get(kItemData, {I2(1)}).lVal, 9);
    EXPECT_EQ(list.Get(kListIndex).iVal, 1);

    // The drop-down combo's Text is its edit field.
    Hosted drop;
    drop.Embed();
    drop.Add({"alpha"});
    drop.Put(kText, {S("typed")});
    EXPECT_EQ(drop.Text(), "typed");
    drop.Put(kListIndex, {I2(0)});
    EXPECT_EQ(drop.Text(), "alpha");
    // Selecting an index that does not exist clears the selection, and the edit field is emptied
    // with it.
    drop.Put(kListIndex, {I2(5)});
    EXPECT_EQ(drop.Text(), "") << "no such item: empty";
}

TEST_F(Combo, SelectingCopiesTheWholeItemTextIntoTheEditField) {
    Hosted h;
    h.Embed();
    // The literal is split after the escape so that the letters following it are not taken for
    // hexadecimal digits.
    const std::string coded = "\x01" "Tick\x19" "col\x18" "FG255,0,0.red";
    h.Add({"plain", coded.c_str()});
    h.sink->events.clear();
    // The user moves down twice in the field: two selection changes.
    const win::HWND combo = h.control->ComboWindow();
    // Nothing is selected at first, so the first key goes to item 0 and the second to item 1, with
    // one click event for each.
    win::SendMessage(combo, win::WM_KEYDOWN, win::VK_DOWN, 0);
    win::SendMessage(combo, win::WM_KEYDOWN, win::VK_DOWN, 0);
    EXPECT_EQ(h.Text(), coded) << "commands and all";
    EXPECT_EQ(h.Clicks(), 2);
}

TEST_F(Combo, KeysAreReportedAndGoOnUnchanged) {
    // A sink that zeroes every by-reference argument it is given.
    class Zeroing final : public com::ObjectBase<Zeroing, com::InvokeOnlyDispatch> {
    public:
        static com::InterfaceMap interface_map() {
            static constexpr com::InterfaceEntry map[] = {com::own<Zeroing, com::IDispatch>(com::IID_IDispatch)};
            return map;
        }
        std::vector<std::pair<com::DISPID, std::vector<int>>> seen;
        HRESULT Invoke(com::DISPID id, com::REFIID, com::LCID, com::WORD, com::DISPPARAMS* p, com::VARIANT*,
                       com::EXCEPINFO*, com::UINT*) override {
            std::vector<int> values;
            // The arguments are stored in reverse, so counting down from cArgs gives them in their
            // declared order. The index is compared before it is lowered, which lets an unsigned
            // number stop at 0.
            for (com::UINT i = p ? p->cArgs : 0; i-- > 0;) {
                // The keys arrive as references to short integers that a sink may overwrite. The
                // value is noted first and then set to 0, to see whether the control takes that
                // back.
                if (p->rgvarg[i].vt == (com::VT_BYREF | com::VT_I2)) {
                    values.push_back(*p->rgvarg[i].piVal);
                    *p->rgvarg[i].piVal = 0;
                }
            }
            seen.emplace_back(id, values);
            return com::S_OK;
        }
    };
    Hosted h;
    auto zeroing = com::make_object<Zeroing>();
    com::DWORD cookie = 0;
    // This sink is connected beside the recording one, which stays in place.
    h.point->Advise(zeroing->identity(), &cookie);
    h.Embed();
    const win::HWND edit = h.control->EditWindow();
    ASSERT_NE(edit, 0u);
    // The three messages a real key stroke sends, in their order. The change event has to fall
    // between the key press and the key up, since the character message is what alters the text.
    win::SendMessage(edit, win::WM_KEYDOWN, 'A', 0);
    win::SendMessage(edit, win::WM_CHAR, 'a', 0);
    win::SendMessage(edit, win::WM_KEYUP, 'A', 0);
    EXPECT_EQ(zeroing->seen, (std::vector<std::pair<com::DISPID, std::vector<int>>>{
                                 {DISPID_COMBO_KEYDOWN, {'A', 0}},
                                 {DISPID_COMBO_KEYPRESS, {'a'}},
                                 {DISPID_COMBO_CHANGE, {}},
                                 {DISPID_COMBO_KEYUP, {'A', 0}},
                             }));
    EXPECT_EQ(h.Text(), "a") << "the character reached the field though the sink wrote 0";
    // The sink is disconnected while it still exists, and before the rebuild below sends anything
    // more.
    h.point->Unadvise(cookie);

    // The drop-down list has no field and no key events.
    h.Put(kStyle, {I4(ocComboDropDownList)});
    h.sink->events.clear();
    // The message goes to the combo box itself, as this style has no edit field that could receive
    // it.
    win::SendMessage(h.control->ComboWindow(), win::WM_CHAR, 'a', 0);
    EXPECT_TRUE(h.sink->events.empty());
}

TEST_F(Combo, IconSizesAndPicturesKeepWhatIsSet) {
    Hosted h;
    // Nothing is embedded in this test, so the values have to be kept by the control and not by
    // its window.
    h.Put(kIconWidth, {I2(20)});
    h.Put(kIconHeight, {I2(18)});
    EXPECT_EQ(h.Get(kIconWidth).iVal, 20);
    EXPECT_EQ(h.Get(kIconHeight).iVal, 18);

    // The default picture is resource 204: three 16 x 15 icons.
    Variant icons = h.Get(kIcons);
    ASSERT_EQ(icons.vt, com::VT_DISPATCH);
    auto picture = Ptr<com::IPicture>::query(icons.pdispVal, com::IID_IPicture);
    ASSERT_TRUE(picture);
    com::OLE_HANDLE handle = 0;
    // The handle still belongs to the picture and is just looked at here, so it is not deleted.
    picture->get_Handle(&handle);
    gdi::BitmapInfo info;
    ASSERT_TRUE(gdi::GetObject(static_cast<gdi::Handle>(handle), info));
    EXPECT_EQ(info.bmWidth, 48);
    EXPECT_EQ(info.bmHeight, 15);

    // Put keeps a copy, putref the picture itself; an empty picture is refused.
    const gdi::Handle bitmap = gdi::CreateBitmap(32, 16, 1, 32, nullptr);
    com::PICTDESC desc;
    desc.picType = com::PICTYPE_BITMAP;
    desc.bmp.hbitmap = bitmap;
    Ptr<com::IDispatch> mine;
    // The 1 hands the bitmap over to the picture, which frees it, so the test does not delete it.
    ASSERT_EQ(com::OleCreatePictureIndirect(&desc, com::IID_IPictureDisp, 1, mine.put_void()), com::S_OK);
    EXPECT_EQ(h.Put(kIcons, {Obj(mine.get())}), com::S_OK);
    EXPECT_NE(h.Get(kIcons).pdispVal, mine.get()) << "a copy";
    // By reference the control has to hold the very object it was given, so the pointers are
    // compared.
    EXPECT_EQ(Invoke(h.dispatch(), kIcons, com::DISPATCH_PROPERTYPUTREF, {Obj(mine.get())}), com::S_OK);
    EXPECT_EQ(h.Get(kIcons).pdispVal, mine.get());
    Ptr<com::IDispatch> empty;
    // Without a description the result is a picture object with no image in it. Refusing it must
    // leave the present picture in use.
    ASSERT_EQ(com::OleCreatePictureIndirect(nullptr, com::IID_IPictureDisp, 1, empty.put_void()), com::S_OK);
    EXPECT_EQ(Invoke(h.dispatch(), kIcons, com::DISPATCH_PROPERTYPUT, {Obj(empty.get())}), com::E_FAIL);
    EXPECT_EQ(h.Get(kIcons).pdispVal, mine.get()) << "kept";
}

TEST_F(Combo, ItemWidthMeasuresTheRangeAndChecksIt) {
    Hosted h;
    h.Embed();
    const win::HWND combo = h.control->ComboWindow();
    // An extent that no measuring would give, so that the 0 read afterwards shows that the empty
    // list reset it.
    win::SendMessage(combo, win::CB_SETHORIZONTALEXTENT, 77, 0);
    Variant none;
    EXPECT_EQ(Invoke(h.dispatch(), kItemWidth, com::DISPATCH_PROPERTYGET, {}, &none), com::S_OK);
    EXPECT_EQ(none.vt, com::VT_EMPTY) << "an empty list writes no result";
    EXPECT_EQ(win::SendMessage(combo, win::CB_GETHORIZONTALEXTENT, 0, 0), 0);

    h.Add({"i", "a much longer item", "mid item"});
    const int whole = h.Get(kItemWidth).lVal;
    // The part is asked for after the whole list. A part starts from the current extent, so its
    // smaller result also shows that the first question did not leave its width behind.
    const int first = h.Get(kItemWidth, {I4(0), I4(0)}).lVal;
    EXPECT_GT(whole, first);
    EXPECT_EQ(h.Get(kItemWidth, {I4(-1), I4(-1)}).lVal, whole);
    // A part of the list starts from the current extent.
    win::SendMessage(combo, win::CB_SETHORIZONTALEXTENT, 500, 0);
    EXPECT_EQ(h.Get(kItemWidth, {I4(0), I4(0)}).lVal, 500);
    // The range 0 to 2 covers all three items and counts as the whole list, so the 500 set above
    // has no influence.
    EXPECT_EQ(h.Get(kItemWidth, {I4(0), I4(2)}).lVal, whole) << "the whole list starts from 0";

    // With three items the last valid index is 2. A range that is reversed or out of bounds fails
    // as a whole and is not cut to fit.
    struct Case {
        const char* name;
        Variant first, last;
        HRESULT hr;
    } cases[] = {{"reversed", I4(2), I4(1), com::E_FAIL},
                 {"past the end", I4(0), I4(3), com::E_FAIL},
                 {"below -1", I4(-2), I4(1), com::E_FAIL},
                 {"not a number", S("x"), I4(1), com::DISP_E_TYPEMISMATCH}};
    for (Case& c : cases) {
        Variant out;
        EXPECT_EQ(Invoke(h.dispatch(), kItemWidth, com::DISPATCH_PROPERTYGET, {c.first, c.last}, &out), c.hr) << c.name;
    }
}

// A one-section set of named values (first name gets identifier 2).
Bytes NamedSet(const std::vector<std::pair<std::string, Bytes>>& values) {
    std::vector<std::pair<std::uint32_t, std::string>> names;
    std::vector<Property> properties;
    for (std::size_t i = 0; i < values.size(); ++i)
        names.emplace_back(static_cast<std::uint32_t>(i + 2), values[i].first);
    properties.push_back({0, Dictionary(names)});
    for (std::size_t i = 0; i < values.size(); ++i)
        properties.push_back({static_cast<std::uint32_t>(i + 2), values[i].second});
    return PropertySetBytes(properties);
}
Bytes I2Value(std::int16_t v) {
    Bytes b;
    // The type takes four bytes and the value two, and the zero after it fills the value up to a
    // multiple of four.
    b.u32(com::VT_I2).u16(static_cast<std::uint16_t>(v)).u16(0);
    return b;
}
Bytes I4Value(std::uint32_t v) {
    Bytes b;
    b.u32(com::VT_I4).u32(v);
    return b;
}
Bytes TextValue(const std::string& s) {
    Bytes b;
    // The length counts the closing zero, so "Arial" is written with 6.
    b.u32(com::VT_LPSTR).u32(static_cast<std::uint32_t>(s.size() + 1)).text(s);
    return b;
}

// Hands the set over as a stream, with no format given, the way a container passes stored
// properties to a control.
HRESULT Load(ObCombo& control, const Bytes& set) {
    auto stream = StreamOf(set);
    com::STGMEDIUM medium{com::TYMED_ISTREAM, static_cast<com::IStream*>(stream.get()), nullptr};
    return control.SetData(nullptr, &medium, 1);
}

struct FontSeen {
    std::string face;
    // The size is a currency value in ten-thousandths of a point, so 12 points read as 120000.
    std::int64_t size;
    std::int32_t bold, italic;
};
FontSeen FontOf(Hosted& h) {
    Variant font = h.Get(kFont);
    auto f = Ptr<com::IFont>::query(font.pdispVal, com::IID_IFont);
    // All members start at zero, so a control without a usable font returns an empty face and size
    // 0, and the comparison fails without a crash.
    FontSeen seen{};
    if (!f) return seen;
    com::BSTR name = nullptr;
    f->get_Name(&name);
    seen.face = com::bstr_to_utf8(name);
    // The name was allocated for the caller, who has to free it once it is converted.
    com::SysFreeString(name);
    com::CY size{};
    f->get_Size(&size);
    seen.size = size.int64;
    f->get_Bold(&seen.bold);
    f->get_Italic(&seen.italic);
    return seen;
}

TEST_F(Combo, PropertySetsApplyTheirNamesAndAlwaysGiveANewFont) {
    Hosted h;
    h.Embed();
    h.Add({"kept"});
    h.control->set_dirty(false);
    // True is stored as -1 in a short integer, the usual form of an automation boolean.
    ASSERT_EQ(Load(*h.control, NamedSet({{"Sorted", I2Value(-1)}})), com::S_OK);
    EXPECT_TRUE(h.Get(kSorted).boolVal);
    // The same property put at run time would have emptied the list. Loading writes the value
    // without that, so the item is still there.
    EXPECT_EQ(h.Count(), 1) << "stored directly: no rebuild";
    EXPECT_FALSE(h.control->dirty());
    FontSeen f = FontOf(h);
    // The set names no font at all, and the control still gets a new one with the default
    // description: Helv, 12 points, not bold.
    EXPECT_EQ(f.face, "Helv");
    EXPECT_EQ(f.size, 120000);
    EXPECT_FALSE(f.bold);

    // This control is never embedded, so the set is applied without any window. The last name
    // differs from the first in its case alone and comes later, so it would win if case were
    // ignored.
    Hosted styled;
    ASSERT_EQ(Load(*styled.control, NamedSet({{"FontName", TextValue("Arial")},
                                               {"FontBold", I2Value(1)},
                                               {"FontItalic", I2Value(1)},
                                               {"FontSize", I2Value(9)},
                                               {"DropDownRows", I2Value(-3)},
                                               {"Style", I2Value(2)},
                                               {"FixedHeight", I2Value(0)},
                                               {"ForeColor", I4Value(0x0000FF)},
                                               {"BackColor", I4Value(0x80000000u | gdi::COLOR_INFOBK)},
                                               {"fontname", TextValue("Courier")}})),
              com::S_OK);
    f = FontOf(styled);
    EXPECT_EQ(f.face, "Arial") << "names are case-sensitive";
    EXPECT_EQ(f.size, 90000);
    EXPECT_TRUE(f.bold);
    EXPECT_TRUE(f.italic);
    EXPECT_EQ(styled.Get(kDropDownRows).iVal, -3);
    EXPECT_EQ(styled.Get(kStyle).lVal, ocComboDropDownList);
    EXPECT_FALSE(styled.Get(kFixedHeight).boolVal);
    EXPECT_EQ(styled.Get(kForeColor).lVal, 0x0000FF);

    // A later load without font names starts from the default description again.
    ASSERT_EQ(Load(*styled.control, NamedSet({{"Sorted", I2Value(0)}})), com::S_OK);
    f = FontOf(styled);
    EXPECT_EQ(f.face, "Helv");
    EXPECT_EQ(f.size, 120000);
    EXPECT_FALSE(f.bold);
}

TEST_F(Combo, EnabledAndTextSetBeforeTheWindowAreNotKept) {
    Hosted h;
    // Both puts report success, but there is no window to pass the values to, and they are not
    // saved up for the one made later.
    EXPECT_EQ(h.Put(kEnabled, {B(false)}), com::S_OK);
    EXPECT_EQ(h.Put(kText, {S("early")}), com::S_OK);
    EXPECT_FALSE(h.Get(kEnabled).boolVal) << "no window";
    h.Embed();
    EXPECT_TRUE(h.Get(kEnabled).boolVal);
    EXPECT_EQ(h.Text(), "");
    // Once the window exists the put takes effect. It disables the inner combo box and leaves the
    // control's own window enabled.
    h.Put(kEnabled, {B(false)});
    EXPECT_FALSE(win::IsWindowEnabled(h.control->ComboWindow()));
    EXPECT_TRUE(win::IsWindowEnabled(h.control->window())) << "the combo box, not the control";
}

TEST_F(Combo, AddItemAndDataSetsTheNewItemsDataOnlyWhenItWasAdded) {
    Hosted h;
    h.Embed();
    h.Add({"a"});
    EXPECT_EQ(h.Call(kAddItemAndData, {S("b"), I4(5)}), com::S_OK);
    EXPECT_EQ(h.Get(kItemData, {I2(1)}).lVal, 5);
    // Refused adds leave the list as it was: no empty item, no other item's data changed.
    EXPECT_EQ(h.Call(kAddItemAndData, {S("c"), I4(6), I4(40)}), com::S_OK);
    // An index that is no number is passed over here without an error, unlike in AddItem, which
    // reports a type mismatch.
    EXPECT_EQ(h.Call(kAddItemAndData, {S("d"), I4(7), S("x")}), com::S_OK);
    EXPECT_EQ(h.Items(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(h.Get(kItemData, {I2(0)}).lVal, 0);
    EXPECT_EQ(h.Get(kItemData, {I2(1)}).lVal, 5);
}

TEST_F(Combo, ItemsDrawInTheControlsColoursAndReportUserDraw) {
    Hosted h;
    h.Embed();
    h.Put(kForeColor, {I4(0x00112233)});
    // The command makes every drawing of the item raise one user-draw event, so the event count
    // below shows that the item was drawn exactly once.
    h.Add({"\x18" "UD.x"});
    struct Case {
        const char* name;
        bool disabled;
        std::uint32_t state;
        gdi::Colour text, back;
    } cases[] = {
        {"plain", false, 0, 0x112233, gdi::GetSysColor(gdi::COLOR_WINDOW)},
        {"selected", false, win::ODS_SELECTED, gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT),
         gdi::GetSysColor(gdi::COLOR_HIGHLIGHT)},
        {"disabled control", true, win::ODS_SELECTED, gdi::GetSysColor(gdi::COLOR_INACTIVECAPTION),
         gdi::GetSysColor(gdi::COLOR_HIGHLIGHT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win::EnableWindow(h.control->window(), !c.disabled);
        auto dc = gdi::DeviceContext::memory();
        const gdi::Handle bitmap = gdi::CreateCompatibleBitmap(dc.get(), 60, 20);
        const gdi::Handle old = dc->SelectObject(bitmap);
        // The structure is filled in as the combo box would do it for item 0 and sent to the
        // control's window, which as the parent has to do the drawing. The item data goes along
        // because the drawing works from the stored item.
        win::DRAWITEMSTRUCT di{win::ODT_COMBOBOX, 0, 0, win::ODA_DRAWENTIRE, c.state, h.control->ComboWindow(),
                               dc->handle(), {0, 0, 60, 20},
                               static_cast<std::uintptr_t>(win::SendMessage(h.control->ComboWindow(),
                                                                            win::CB_GETITEMDATA, 0, 0))};
        h.sink->events.clear();
        win::SendMessage(h.control->window(), win::WM_DRAWITEM, 0, reinterpret_cast<std::intptr_t>(&di));
        EXPECT_EQ(dc->GetTextColor(), c.text);
        EXPECT_EQ(dc->GetBkColor(), c.back);
        // The events were cleared just before the message, so the single one left belongs to this
        // drawing.
        ASSERT_EQ(h.sink->events.size(), 1u);
        const auto& e = h.sink->events[0];
        EXPECT_EQ(e.id, DISPID_COMBO_USERDRAW);
        // The recorded arguments keep the reversed order of the call: index 5 is the first one,
        // the device context, index 4 the item, and index 0 the last, the bottom edge of the
        // 20-pixel rectangle.
        ASSERT_EQ(e.args.size(), 6u);
        EXPECT_EQ(e.args[5].lVal, static_cast<std::int32_t>(dc->handle())) << "the device context first";
        EXPECT_EQ(e.args[4].lVal, 0) << "the item drawn";
        EXPECT_EQ(e.args[0].lVal, 20) << "the bottom last";
        // The bitmap is taken out of the context first, as GDI does not delete one that is still
        // selected.
        dc->SelectObject(old);
        gdi::DeleteObject(bitmap);
    }
}

TEST_F(Combo, FontSetsTheHeightsAndTheSiteFollowsTheSelectionField) {
    Hosted h(160, 120);
    h.Embed();
    const win::HWND combo = h.control->ComboWindow();
    const int before = h.control->ItemHeight();
    com::FONTDESC desc;
    desc.lpstrName = u"Arial";
    // 200000 stands for 20 points, large enough to need higher rows than before.
    desc.cySize.int64 = 200000;
    Ptr<com::IDispatch> font;
    ASSERT_EQ(com::OleCreateFontIndirect(&desc, com::IID_IFontDisp, font.put_void()), com::S_OK);
    ASSERT_EQ(Invoke(h.dispatch(), kFont, com::DISPATCH_PROPERTYPUTREF, {Obj(font.get())}), com::S_OK);
    EXPECT_EQ(h.Get(kFont).pdispVal, font.get()) << "by reference: the object itself";
    EXPECT_GT(h.control->ItemHeight(), before);
    EXPECT_EQ(win::SendMessage(combo, win::CB_GETITEMHEIGHT, 0, 0), h.control->ItemHeight()) << "fixed height";
    auto ifont = Ptr<com::IFont>::query(font.get(), com::IID_IFont);
    gdi::Handle handle = 0;
    ifont->get_hFont(&handle);
    auto dc = gdi::DeviceContext::memory();
    dc->SelectObject(handle);
    gdi::TextMetric tm;
    dc->GetTextMetrics(tm);
    // Index -1 asks for the selection field and not for a list row. Its height is the font's
    // height with its external leading and two more pixels.
    EXPECT_EQ(win::SendMessage(combo, win::CB_GETITEMHEIGHT, static_cast<std::uintptr_t>(-1), 0),
              tm.tmHeight + tm.tmExternalLeading + 2);
    // The drop-down combo told the site its new rectangle: the control is as high as the combo.
    win::RECT r{};
    win::GetWindowRect(combo, &r);
    EXPECT_EQ(h.container.site().position().bottom - h.container.site().position().top, r.bottom - r.top);
    win::RECT own{};
    win::GetClientRect(h.control->window(), &own);
    EXPECT_EQ(own.bottom, r.bottom - r.top);

    // The extent: a drop-down combo keeps the field's height, a simple one what it is given.
    const com::SIZEL asked{4000, 9000};
    ASSERT_EQ(h.control->SetExtent(com::DVASPECT_CONTENT, &asked), com::S_OK);
    com::SIZEL got{};
    h.control->GetExtent(com::DVASPECT_CONTENT, &got);
    EXPECT_EQ(got.cx, 4000);
    EXPECT_EQ(got.cy, com::pixels_to_himetric(r.bottom - r.top, win::displayProfile().dpiY));
    h.Put(kStyle, {I4(ocComboSimple)});
    ASSERT_EQ(h.control->SetExtent(com::DVASPECT_CONTENT, &asked), com::S_OK);
    h.control->GetExtent(com::DVASPECT_CONTENT, &got);
    EXPECT_EQ(got, asked);
    // The combo box follows the control's rectangle.
    const com::RECTL moved{0, 0, 90, 70};
    ASSERT_EQ(h.control->SetObjectRects(&moved, &moved), com::S_OK);
    // The style was changed above, so the combo box is asked for again. In the simple style its
    // height follows the control's 70 pixels as well.
    win::GetWindowRect(h.control->ComboWindow(), &r);
    EXPECT_EQ(r.right - r.left, 90);
    EXPECT_EQ(r.bottom - r.top, 70);
}

TEST_F(Combo, RemovesItemsAndLeavesNoDrawingObjectsBehind) {
    // All objects live inside the lambda, so a control, its container and its windows are gone by
    // the time the count is taken.
    auto exercise = [] {
        Hosted h;
        h.Embed();
        EXPECT_EQ(static_cast<win::HWND>(h.Get(-515).lVal), h.control->ComboWindow()) << "hWnd is the combo's";
        h.Add({"a", "b", "c"});
        EXPECT_EQ(h.Call(19, {I2(1)}), com::S_OK);
        EXPECT_EQ(h.Items(), (std::vector<std::string>{"a", "c"}));
        // No item has index 5 after the removal, and here a bad index fails the call.
        EXPECT_EQ(h.Call(19, {I2(5)}), com::E_FAIL);
        h.Put(-501, {I4(0x00FF00)});
        // The contained windows paint on the control's brush and colours.
        auto dc = gdi::DeviceContext::memory();
        // The message is sent as the list window would send it before painting. It returns the
        // brush for the ground and sets the colours in the context on the way.
        const auto brush = static_cast<gdi::Handle>(win::SendMessage(
            h.control->window(), win::WM_CTLCOLORLISTBOX, static_cast<std::uintptr_t>(dc->handle()), 0));
        gdi::LogBrush lb;
        EXPECT_TRUE(gdi::GetObject(brush, lb));
        EXPECT_EQ(lb.lbColor, 0x00FF00u);
        EXPECT_EQ(dc->GetBkColor(), 0x00FF00u);
        EXPECT_EQ(dc->GetTextColor(), gdi::GetSysColor(gdi::COLOR_WINDOWTEXT));
        // The rebuild replaces the window, so this also checks that the objects of the first one
        // are given up.
        h.Put(kSorted, {B(true)});  // a rebuild on the way
        h.Add({"x"});
        win::UpdateWindow(h.control->ComboWindow());
    };
    exercise();  // the first run makes the shared objects that stay (stock objects, caches)
    // Work that is still queued is finished before counting, or it would appear as a difference.
    drain();
    const std::size_t objects = gdi::liveObjectCount();
    // The second run does exactly the same, so with the shared objects already made the number has
    // to stay equal.
    exercise();
    drain();
    EXPECT_EQ(gdi::liveObjectCount(), objects) << "brush, mask, icons, fonts and the windows' objects all went";
}

TEST_F(Combo, PersistsItsMapThroughAStream) {
    Hosted h;
    h.Embed();
    // The container offers no ambient font, and a combo without one cannot give its Font.
    com::FONTDESC desc;
    desc.lpstrName = u"Arial";
    desc.cySize.int64 = 100000;
    Ptr<com::IDispatch> font;
    ASSERT_EQ(com::OleCreateFontIndirect(&desc, com::IID_IFontDisp, font.put_void()), com::S_OK);
    Variant none;
    // Saving needs a font to write, so this first shows that there is none and then supplies one.
    EXPECT_EQ(Invoke(h.dispatch(), kFont, com::DISPATCH_PROPERTYGET, {}, &none), com::E_FAIL);
    EXPECT_EQ(Invoke(h.dispatch(), kFont, com::DISPATCH_PROPERTYPUT, {Obj(font.get())}), com::S_OK);
    h.Put(kStyle, {I4(ocComboSimple)});
    h.Put(kDropDownRows, {I2(9)});
    h.Put(kForeColor, {I4(0x123456)});
    h.Put(kSorted, {B(true)});
    auto stream = com::MemStream::make();
    auto persist = Ptr<com::IPersistStreamInit>::query(h.control->identity(), com::IID_IPersistStreamInit);
    ASSERT_EQ(persist->Save(stream.get(), 1), com::S_OK);
    Hosted other;
    // Saving left the position at the end, so the stream is rewound before it is read.
    stream->Seek(0, com::STREAM_SEEK_SET, nullptr);
    auto otherPersist = Ptr<com::IPersistStreamInit>::query(other.control->identity(), com::IID_IPersistStreamInit);
    // The second control has no window, so the values read back can come just from the stream.
    ASSERT_EQ(otherPersist->Load(stream.get()), com::S_OK);
    EXPECT_EQ(other.Get(kStyle).lVal, ocComboSimple);
    EXPECT_EQ(other.Get(kDropDownRows).iVal, 9);
    EXPECT_EQ(other.Get(kForeColor).lVal, 0x123456);
    EXPECT_TRUE(other.Get(kSorted).boolVal);
    EXPECT_EQ(FontOf(other).face, "Arial");
    EXPECT_FALSE(other.control->dirty());
}

// The screen under the control's container and its dropped list, each top-level window
// where it lies.
QImage ScreenOfOpenCombo(Hosted& h) {
    const win::HWND windows[] = {h.container.window(), win::GetComboListWindow(h.control->ComboWindow())};
    // The list is a window of its own and can reach beyond the container, so the first pass finds
    // the rectangle around both. An empty QRect joined with another one gives that other one.
    QRect area;
    for (win::HWND w : windows) {
        win::RECT r{};
        win::GetWindowRect(w, &r);
        area |= QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    QImage screen(area.size(), QImage::Format_RGB32);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    // The second pass has to wait for the full area, since each window is placed relative to its
    // corner. The list comes last and so covers the container where the two overlap.
    for (win::HWND w : windows) {
        win::RECT r{};
        win::GetWindowRect(w, &r);
        painter.drawImage(QPoint(r.left, r.top) - area.topLeft(),
                          platform::testing::grabTopLevel(win::Window::fromHandle(w)));
    }
    return screen;
}

TEST_F(Combo, GoldenDropDownOpenOnItsArrow) {
    Hosted h(160, 40);
    h.Embed();
    h.Add({"North", "\x02" "East", "South", "West", "\x01" "Centre"});
    // With "South" selected, the image shows the item in the field and highlighted in the list.
    // Two of the other items have icons.
    h.Put(kListIndex, {I2(2)});
    drain();
    const win::HWND combo = h.control->ComboWindow();
    win::RECT field{};
    win::GetClientRect(combo, &field);
    Click(combo, field.right - 5, field.bottom / 2);
    // If the click did not open the list there is nothing to compare, so the test stops here
    // before taking the picture.
    ASSERT_TRUE(h.Get(kDropDown).boolVal);
    EXPECT_TRUE(platform::testing::matchesGolden(ScreenOfOpenCombo(h), "obcombo_dropdown_open"));
}

TEST_F(Combo, LibraryMakesTheComboThroughItsClassObject) {
    std::string error;
    // Here the control comes out of the built library, so this covers the exported function and
    // the class table that the other tests go around.
    auto* module = com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);
    ASSERT_NE(module, nullptr) << error;
    auto get = module->function<com::DllGetClassObjectFunction>("DllGetClassObject");
    Ptr<IClassFactory> factory;
    ASSERT_EQ(get(CLSID_ObCombo, IID_IClassFactory, factory.put_void()), com::S_OK);
    Ptr<IObCombo> combo;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IObCombo, combo.put_void()), com::S_OK);
    com::DISPID id = 0;
    // The name is looked up at run time as a script would do it. The cast is needed because the
    // method's parameter is not declared const.
    const char16_t* name = u"AddItemAndData";
    EXPECT_EQ(combo->GetIDsOfNames(com::IID_NULL, const_cast<com::LPOLESTR*>(&name), 1, 0, &id), com::S_OK);
    // The number is the one that kAddItemAndData stands for in the tests above.
    EXPECT_EQ(id, 21);
}

}  // namespace obcombo_test
