// The list box control through its dispatch, in the hosting container offscreen, its events
// recorded by a sink: selection, mouse and keys, item texts, rebuilding properties, extents
// and heights, integral height, grid lines, redraw, property sets and a golden image.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "obctrls/OBLIST.h"
#include "obctrls/tests/obctrls_testing.h"
#include "platform/com/bstr.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/syscolours.h"
#include "platform/testing/golden.h"
#include "platform/window/control.h"
#include "platform/window/window.h"

namespace oblist_test {

using namespace obtest;
namespace win = platform::win;
namespace gdi = platform::gdi;
using com::HRESULT;
using com::Ptr;
using com::Variant;

// The function-local static is built on the first call and then shared by the tests of this
// process. Its class table is an empty span, because the lists here are made directly through
// CreateControl and not looked up by class identifier.
com::ModuleState& listModule() {
    static com::ModuleState module{std::span<const com::ModuleClass>{}};
    return module;
}

// Fixture shared by the list tests. NewList makes a bare control with no window; Placed also
// embeds it in container_ and connects sink, so tests that read events or need a list box start
// there. Get, Put and Call go through Invoke, which exercises the dispatch path instead of calling
// the C++ members.
class ObListTest : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        FormWidgetsAttach();
    }
    // The sink is disconnected while the connection point is still held, then the point is
    // released, and the container goes last. The check on point_ is for tests that use NewList
    // alone and so have no connection to undo.
    void TearDown() override {
        if (point_) point_->Unadvise(cookie_);
        point_.reset();
        container_.reset();
    }

    Ptr<ObList> NewList() {
        com::IUnknown* unknown = nullptr;
        EXPECT_EQ(CreateControl<ObList>(listModule(), nullptr, &unknown), com::S_OK);
        // adopt takes over the reference that CreateControl handed out, without adding another.
        // The cast goes down through IOleObject because a control with several COM interfaces has
        // more than one IUnknown base, which makes a direct static_cast ambiguous. It relies on
        // the returned pointer being the IUnknown of the IOleObject base.
        return Ptr<ObList>::adopt(static_cast<ObList*>(static_cast<com::IOleObject*>(unknown)));
    }
    // A list in place in a container measured in pixels, its events recorded.
    Ptr<ObList> Placed(int width = 160, int height = 120) {
        auto list = NewList();
        container_ = std::make_unique<win::ControlContainer>(width, height, win::ContainerUnits::pixels);
        // Embedding comes before the sink is connected, so whatever the control fires while it is
        // being placed is not recorded, and a test starts with an empty event list.
        EXPECT_EQ(container_->embed(list->identity()), com::S_OK);
        auto points = Ptr<com::IConnectionPointContainer>::query(list->identity(), com::IID_IConnectionPointContainer);
        points->FindConnectionPoint(DIID__ObListEvents, point_.put());
        // The cookie identifies this connection and is what TearDown passes back to Unadvise.
        point_->Advise(sink->identity(), &cookie_);
        return list;
    }

    // Looks the name up in the member table and calls the control's IDispatch::Invoke with the
    // arguments in dispatch order. The HRESULT is returned unchecked, so that tests can expect
    // failures as well as successes. An unknown name is reported with its text, but the call still
    // goes ahead.
    static HRESULT Invoke(ObList& c, const char16_t* name, com::WORD flags, std::vector<Variant> args, Variant* out) {
        const com::DISPID id = ObList::member_table().id_of(name);
        EXPECT_NE(id, com::DISPID_UNKNOWN) << com::utf8_from_utf16(name);
        // DISPPARAMS holds arguments last first. Selected(3) = True arrives here as {3, True} and
        // is passed as {True, 3}. The copies are plain VARIANTs that free nothing, so args remains
        // the owner of strings and objects and has to live until the call returns.
        std::vector<com::VARIANT> reversed(args.rbegin(), args.rend());
        com::DISPID named = com::DISPID_PROPERTYPUT;
        // A property put must name its new value DISPID_PROPERTYPUT. Named arguments come first in
        // the array, which is why the value has to be the last element of args. Gets and methods
        // pass no named argument.
        const bool put = flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF);
        com::DISPPARAMS params{reversed.data(), put ? &named : nullptr, static_cast<com::UINT>(reversed.size()),
                               put ? 1u : 0u};
        return c.Invoke(id, com::IID_NULL, 0, flags, &params, out, nullptr, nullptr);
    }
    // For reads expected to succeed. A failure is recorded with the property's name and the test
    // runs on with whatever is in out, an empty Variant if nothing was written. Reads that should
    // fail call Invoke directly.
    static Variant Get(ObList& c, const char16_t* name, std::vector<Variant> args = {}) {
        Variant out;
        EXPECT_EQ(Invoke(c, name, com::DISPATCH_PROPERTYGET, std::move(args), &out), com::S_OK)
            << com::utf8_from_utf16(name);
        return out;
    }
    static HRESULT Put(ObList& c, const char16_t* name, Variant value, std::vector<Variant> args = {}) {
        // Index arguments come first and the value last. After the reversal in Invoke the value is
        // element 0, the place the named DISPID_PROPERTYPUT argument refers to.
        args.push_back(std::move(value));
        return Invoke(c, name, com::DISPATCH_PROPERTYPUT, std::move(args), nullptr);
    }
    static HRESULT Call(ObList& c, const char16_t* name, std::vector<Variant> args = {}) {
        // Gives the method somewhere to write a result, which is then dropped; the HRESULT is what
        // callers check.
        Variant out;
        return Invoke(c, name, com::DISPATCH_METHOD, std::move(args), &out);
    }
    // Coerces the result to VT_I4 before reading lVal, so properties that return a 16-bit integer
    // and those that return a 32-bit one can be compared in the same way.
    static std::int32_t Long(ObList& c, const char16_t* name, std::vector<Variant> args = {}) {
        Variant v = Get(c, name, std::move(args));
        EXPECT_EQ(v.change_type(com::VT_I4), com::S_OK);
        return v.lVal;
    }
    static std::string Text(ObList& c, std::int16_t i) {
        // The index is passed as a 16-bit integer. The returned BSTR belongs to v, so it is
        // converted to a std::string before v goes out of scope.
        Variant v = Get(c, u"List", {Variant(i)});
        return com::bstr_to_utf8(v.bstrVal);
    }
    static void Add(ObList& c, const std::string& text) {
        EXPECT_EQ(Call(c, u"AddItem", {Variant::from_utf8(text)}), com::S_OK);
    }
    static void Fill(ObList& c, int n) {
        // Gives the texts "item 0", "item 1" and so on, so an item's number equals its index in an
        // unsorted list.
        for (int i = 0; i < n; ++i) Add(c, "item " + std::to_string(i));
    }

    // Held by reference count, because the connection point is given a COM identity to call and
    // the test needs the same object to read the recorded events.
    Ptr<EventSink> sink = com::make_object<EventSink>();
    std::unique_ptr<win::ControlContainer> container_;
    Ptr<com::IConnectionPoint> point_;
    com::DWORD cookie_ = 0;
};

TEST_F(ObListTest, MembersAreTheLibrarysAndEachHasItsWork) {
    const com::InterfaceDesc* itf = ObList::member_table().interface_desc();
    ASSERT_NE(itf, nullptr);
    EXPECT_STREQ(itf->name, "IObList");
    // Comparing with an empty vector, instead of testing for emptiness, makes a failure print the
    // differences found.
    EXPECT_EQ(com::member_table_differences(ObList::member_table(), *itf), std::vector<std::string>{});
    for (const com::Member& m : ObList::member_table().members()) EXPECT_NE(m.invoke, nullptr) << m.name;
    // The property map's identifiers are the interface's.
    for (const com::PropertyMapEntry& e : ObList::property_map())
        EXPECT_EQ(ObList::member_table().id_of(com::utf16_from_utf8(e.name)), e.id) << e.name;
}

TEST_F(ObListTest, SelectionFollowsTheSelectionMode) {
    struct Case {
        std::int32_t multi;
        // Used as a flag: 1 when assigning ListIndex also selects the item, 0 when it does not.
        std::int32_t afterListIndex;  // Selected(3) after ListIndex = 3
    } cases[] = {{ocMultiSelectNone, 1}, {ocMultiSelectSimple, 0}, {ocMultiSelectExtended, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multi);
        auto list = Placed();
        // Set before the items are added, because changing MultiSelect on a placed list rebuilds
        // the list box and empties it.
        ASSERT_EQ(Put(*list, u"MultiSelect", Variant(c.multi)), com::S_OK);
        Fill(*list, 5);
        Put(*list, u"ListIndex", Variant(std::int16_t(3)));
        EXPECT_EQ(Get(*list, u"Selected", {Variant(3)}).boolVal != 0, c.afterListIndex == 1)
            << "LB_SETCURSEL selects only in a single-selection list";
        // In the single-selection case item 3 is already selected and this changes nothing; in the
        // other two modes it is the first selection. SelCount is therefore 1 in all three.
        ASSERT_EQ(Put(*list, u"Selected", Variant(true), {Variant(3)}), com::S_OK);
        EXPECT_NE(Get(*list, u"Selected", {Variant(3)}).boolVal, 0);
        EXPECT_EQ(Long(*list, u"SelCount"), 1);
        EXPECT_EQ(Get(*list, u"Selected", {Variant(7)}).boolVal, 0) << "outside the list reads false";
        // With five items the valid indexes are 0 to 4, so 5 is the first one past the end.
        // Writing outside the list fails, while the read of index 7 above succeeds and gives
        // False.
        EXPECT_EQ(Put(*list, u"Selected", Variant(true), {Variant(5)}), com::E_FAIL);
        // LB_SETSEL takes -1 to mean the whole list. The property refuses it, so the count of 1
        // cannot turn into 5 by this route.
        EXPECT_EQ(Put(*list, u"Selected", Variant(true), {Variant(-1)}), com::E_FAIL);
        if (c.multi != ocMultiSelectNone) {
            // Items 3 and 1 are now both selected, which makes 2. Deselecting item 1 has to leave
            // item 3 alone, which makes 1.
            Put(*list, u"Selected", Variant(true), {Variant(1)});
            EXPECT_EQ(Long(*list, u"SelCount"), 2);
            Put(*list, u"Selected", Variant(false), {Variant(1)});
            EXPECT_EQ(Long(*list, u"SelCount"), 1) << "only that item";
        } else {
            // Item 3 is the selected one here, yet setting item 0 to False removes that selection:
            // a single-selection list has one selection to clear, whichever index is named.
            Put(*list, u"Selected", Variant(false), {Variant(0)});
            EXPECT_EQ(Long(*list, u"SelCount"), 0) << "any item set false clears the selection";
            EXPECT_EQ(Long(*list, u"ListIndex"), -1);
        }
    }
}

TEST_F(ObListTest, ClickFiresMouseDownUpClickAndTheSelectionsClick) {
    auto list = Placed();
    Fill(*list, 4);
    const win::HWND lb = list->ListWindow();
    // Asked of the list box instead of assumed, since the height depends on the font. The click
    // positions below are computed from it.
    const int itemHeight = static_cast<int>(win::SendMessage(lb, win::LB_GETITEMHEIGHT, 0, 0));
    struct Case {
        const char* name;
        int item;
        std::vector<com::DISPID> events;
    } cases[] = {
        {"new selection", 1, {OBLIST_MOUSEDOWN, OBLIST_MOUSEUP, OBLIST_CLICK, OBLIST_CLICK}},
        {"same item again", 1, {OBLIST_MOUSEDOWN, OBLIST_MOUSEUP, OBLIST_CLICK}},
    };
    // The cases run in order on one list. The second expects no selection Click because the first
    // has already left item 1 selected.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink->events.clear();
        // Two pixels below the top of the item's row. If rows were 16 pixels high, item 1 would be
        // clicked at y = 18, inside the row from 16 to 31.
        const std::intptr_t at = win::MAKELPARAM(10, c.item * itemHeight + 2);
        // SendMessage returns after the message has been handled, so capture and recorded events
        // can be checked without pumping the queue.
        win::SendMessage(lb, win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
        EXPECT_EQ(win::GetCapture(), lb) << "captured for the list box";
        win::SendMessage(lb, win::WM_LBUTTONUP, 0, at);
        EXPECT_NE(win::GetCapture(), lb);
        EXPECT_EQ(sink->ids(), c.events);
        EXPECT_EQ(Long(*list, u"ListIndex"), c.item);
        // Stops the test before events[0] is read from a list that is too short.
        ASSERT_GE(sink->events.size(), 2u);
        // Button, Shift, X, Y: pixels here, the container's units.
        const auto& down = sink->events[0].values;
        ASSERT_EQ(down.size(), 4u);
        EXPECT_EQ(down[0], 1);
        EXPECT_EQ(down[1], 0);
        // One unit of slack allows for rounding when the coordinates are converted to the
        // container's units and handed over as numbers.
        EXPECT_NEAR(down[2], 10, 1);
        EXPECT_NEAR(down[3], c.item * itemHeight + 2, 1);
    }

    // The right and middle buttons; a move reports the buttons held; a double click.
    sink->events.clear();
    win::SendMessage(lb, win::WM_RBUTTONDOWN, win::MK_RBUTTON, win::MAKELPARAM(5, 5));
    win::SendMessage(lb, win::WM_MOUSEMOVE, win::MK_RBUTTON | win::MK_MBUTTON, win::MAKELPARAM(6, 5));
    win::SendMessage(lb, win::WM_RBUTTONUP, 0, win::MAKELPARAM(6, 5));
    win::SendMessage(lb, win::WM_MBUTTONDBLCLK, 0, win::MAKELPARAM(6, 5));
    // Four messages give five events. The move is reported between the press and the release,
    // although the middle button it carries had no press message of its own.
    EXPECT_EQ(sink->ids(), (std::vector<com::DISPID>{OBLIST_MOUSEDOWN, OBLIST_MOUSEMOVE, OBLIST_MOUSEUP, OBLIST_CLICK,
                                                     OBLIST_DBLCLICK}));
    EXPECT_EQ(sink->events[0].values[0], 2);
    // The button argument of a move is a sum of bits: 2 for the right button and 4 for the middle
    // one make 6. A press or release reports the single button concerned, hence the 2 on either
    // side.
    EXPECT_EQ(sink->events[1].values[0], 6);
    EXPECT_EQ(sink->events[2].values[0], 2);
}

TEST_F(ObListTest, KeysFireAndGoOnUnchanged) {
    auto list = Placed();
    Fill(*list, 3);
    // With item 0 selected, Down moves the selection to 1, while Up would leave it at 0 and fire
    // no Click. The result therefore tells which key the list box received. The events are not
    // cleared afterwards, so the test also requires that filling and this assignment fire nothing.
    Put(*list, u"ListIndex", Variant(std::int16_t(0)));
    // A handler that changes the key: the list box still gets the one that came.
    sink->onEvent = [](com::DISPID, com::DISPPARAMS* p) {
        // Arguments arrive last first, so the element at cArgs - 1 is the first parameter, the key
        // code passed by reference. Click has no arguments, and without the check the index would
        // fall outside the array.
        if (p->cArgs) *p->rgvarg[p->cArgs - 1].piVal = win::VK_UP;
    };
    win::SendMessage(list->ListWindow(), win::WM_KEYDOWN, win::VK_DOWN, 0);
    win::SendMessage(list->ListWindow(), win::WM_CHAR, 'a', 0);
    win::SendMessage(list->ListWindow(), win::WM_KEYUP, win::VK_DOWN, 0);
    const std::vector<com::DISPID> keys{OBLIST_KEYDOWN, OBLIST_CLICK, OBLIST_KEYPRESS, OBLIST_KEYUP};
    EXPECT_EQ(sink->ids(), keys) << "the selection moved down: its Click";
    // The recorded value is the key as it was fired, not the VK_UP that the handler wrote over it.
    EXPECT_EQ(sink->events[0].values, (std::vector<double>{win::VK_DOWN, 0}));
    EXPECT_EQ(sink->events[2].values, (std::vector<double>{'a'}));
    // Down moved the selection from 0 to 1. The typed letter and the key release did not move it
    // again.
    EXPECT_EQ(Long(*list, u"ListIndex"), 1);
}

TEST_F(ObListTest, ItemTextsDataAndReplacement) {
    auto list = Placed();
    Fill(*list, 3);
    EXPECT_EQ(Long(*list, u"ListCount"), 3);
    EXPECT_EQ(Long(*list, u"NewIndex"), 2);
    // Text with nothing selected appends an item with ItemData 0.
    ASSERT_EQ(Long(*list, u"ListIndex"), -1);
    // An empty string may be returned as a null BSTR, so both forms are accepted here.
    EXPECT_EQ(Get(*list, u"Text").bstrVal ? com::bstr_to_utf8(Get(*list, u"Text").bstrVal) : "", "");
    ASSERT_EQ(Put(*list, u"Text", Variant::from_utf8("appended")), com::S_OK);
    EXPECT_EQ(Long(*list, u"ListCount"), 4);
    EXPECT_EQ(Text(*list, 3), "appended");
    EXPECT_EQ(Long(*list, u"ItemData", {Variant(std::int16_t(3))}), 0);

    // ItemData replaced keeps the text; List replaced keeps the data, the place and the selection.
    Put(*list, u"ItemData", Variant(77), {Variant(std::int16_t(1))});
    Put(*list, u"ListIndex", Variant(std::int16_t(1)));
    // The literal is split after the escape because a hex escape takes in as many hex digits as
    // follow it. Ending the string piece ends the escape, whatever letter comes next.
    Put(*list, u"List",
        Variant::from_utf8("\x01"
                           "one"),
        {Variant(std::int16_t(1))});
    EXPECT_EQ(Text(*list, 1),
              "\x01"
              "one");
    EXPECT_EQ(Long(*list, u"ItemData", {Variant(std::int16_t(1))}), 77);
    EXPECT_EQ(Long(*list, u"ListIndex"), 1);
    // Item 1 is still selected after its text was replaced, so Text reads the new string.
    EXPECT_EQ(com::bstr_to_utf8(Get(*list, u"Text").bstrVal),
              "\x01"
              "one");
    EXPECT_EQ(Text(*list, 9), "") << "an index without an item";
    Variant none = Get(*list, u"ItemData", {Variant(std::int16_t(9))});
    EXPECT_EQ(none.vt, com::VT_EMPTY) << "nothing written";

    // AddItem at an index; a refused index; one that is not a number.
    EXPECT_EQ(Call(*list, u"AddItem", {Variant::from_utf8("first"), Variant(0)}), com::S_OK);
    EXPECT_EQ(Text(*list, 0), "first");
    // A refused index is not an error to the caller: the method returns S_OK and adds nothing, and
    // the -1 in NewIndex is what shows it. A value that cannot be converted to a number does fail
    // the call, as the next AddItem shows.
    EXPECT_EQ(Call(*list, u"AddItem", {Variant::from_utf8("far"), Variant(40)}), com::S_OK);
    EXPECT_EQ(Long(*list, u"NewIndex"), -1);
    EXPECT_EQ(Call(*list, u"AddItem", {Variant::from_utf8("x"), Variant::from_utf8("abc")}), com::DISP_E_TYPEMISMATCH);
    // Three filled items, the appended one and "first" make 5. Neither "far" nor "x" was added.
    EXPECT_EQ(Long(*list, u"ListCount"), 5);

    // Removing.
    EXPECT_EQ(Call(*list, u"RemoveItem", {Variant(std::int16_t(0))}), com::S_OK);
    EXPECT_EQ(Call(*list, u"RemoveItem", {Variant(std::int16_t(30))}), com::E_FAIL);
    EXPECT_EQ(Call(*list, u"Clear"), com::S_OK);
    EXPECT_EQ(Long(*list, u"ListCount"), 0);
}

// AddItemAndData gives the data to the item it added; when nothing was added (a refused
// index, or an index that is no number) no item's data changes and no item appears.
TEST_F(ObListTest, AddItemAndDataNeverTouchesAnotherItem) {
    auto list = Placed();
    ASSERT_EQ(Call(*list, u"AddItemAndData", {Variant::from_utf8("a"), Variant(5)}), com::S_OK);
    // Inserted at 0, "b" pushes "a" to index 1. The data has to go to the new item at 0 and the 5
    // has to move along with "a".
    ASSERT_EQ(Call(*list, u"AddItemAndData", {Variant::from_utf8("b"), Variant(6), Variant(0)}), com::S_OK);
    EXPECT_EQ(Text(*list, 0), "b");
    EXPECT_EQ(Long(*list, u"ItemData", {Variant(std::int16_t(0))}), 6);
    EXPECT_EQ(Long(*list, u"ItemData", {Variant(std::int16_t(1))}), 5);
    // Both bad indexes give S_OK here, including the text that is not a number, for which AddItem
    // returns DISP_E_TYPEMISMATCH. The unchanged count and data are what show that nothing was
    // added.
    for (Variant bad : {Variant(50), Variant::from_utf8("no number")}) {
        EXPECT_EQ(Call(*list, u"AddItemAndData", {Variant::from_utf8("c"), Variant(9), bad}), com::S_OK);
        EXPECT_EQ(Long(*list, u"ListCount"), 2);
        EXPECT_EQ(Long(*list, u"ItemData", {Variant(std::int16_t(0))}), 6);
        EXPECT_EQ(Long(*list, u"ItemData", {Variant(std::int16_t(1))}), 5);
    }
}

TEST_F(ObListTest, RebuildingPropertiesEmptyTheListUnlessUnchanged) {
    struct Case {
        const char16_t* name;
        // current has to equal the value a newly made list starts with, or the first assignment
        // below would itself be a change and empty the list.
        Variant current, changed;
    } cases[] = {
        {u"MultiSelect", Variant(0), Variant(2)},        {u"Sorted", Variant(false), Variant(true)},
        {u"FixedHeight", Variant(true), Variant(false)}, {u"IntegralHeight", Variant(true), Variant(false)},
        {u"ScrollBars", Variant(0), Variant(3)},         {u"BorderStyle", Variant(1), Variant(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(com::utf8_from_utf16(c.name));
        auto list = Placed();
        Fill(*list, 3);
        // Cleared after the setup, so that the flag read below reflects the assignment under test
        // and not the steps before it.
        list->set_dirty(false);
        ASSERT_EQ(Put(*list, c.name, c.current), com::S_OK);
        EXPECT_EQ(Long(*list, u"ListCount"), 3) << "the current value keeps the items";
        EXPECT_FALSE(list->dirty());
        // Kept for comparison: these settings correspond to list box styles fixed at creation, so
        // a change replaces the window. Handles obtained from ListWindow before such a change must
        // not be used afterwards.
        const win::HWND before = list->ListWindow();
        ASSERT_EQ(Put(*list, c.name, c.changed), com::S_OK);
        EXPECT_EQ(Long(*list, u"ListCount"), 0) << "a change at run time empties the list";
        EXPECT_TRUE(list->dirty());
        EXPECT_TRUE(win::IsWindow(list->ListWindow()));
        EXPECT_NE(list->ListWindow(), before);
    }
    // The styles of the new window follow the properties.
    auto list = Placed();
    // Three changes in a row, each of which rebuilds the list box. The last window has to carry
    // the combined result, not just the latest setting.
    Put(*list, u"MultiSelect", Variant(2));
    Put(*list, u"ScrollBars", Variant(3));
    Put(*list, u"IntegralHeight", Variant(false));
    const auto style = static_cast<std::uint32_t>(win::GetWindowLong(list->ListWindow(), win::GWL_STYLE));
    // The low 16 bits of a window style belong to the window class, here the LBS_ flags, and the
    // WS_ flags lie above them. Comparing the whole low half also catches a flag that should not
    // be there.
    EXPECT_EQ(style & 0xFFFF, win::LBS_NOTIFY | win::LBS_MULTIPLESEL | win::LBS_EXTENDEDSEL | win::LBS_OWNERDRAWFIXED |
                                  win::LBS_NOINTEGRALHEIGHT | win::LBS_DISABLENOSCROLL);
    EXPECT_TRUE(style & win::WS_HSCROLL);
    EXPECT_TRUE(style & win::WS_VSCROLL);
    EXPECT_TRUE(style & win::WS_BORDER);
    // Without this style an owner-drawn list box stores one value per item and no text, so texts,
    // drawing and comparison depend on the control's own records.
    EXPECT_FALSE(style & win::LBS_HASSTRINGS);
}

TEST_F(ObListTest, ExtentsAndHeightsComeFromTheMeasuredItems) {
    auto list = Placed();
    const win::HWND lb = list->ListWindow();
    // Starts from a non-zero extent, so the 0 read afterwards must have been written by
    // UpdateListExtent.
    win::SendMessage(lb, win::LB_SETHORIZONTALEXTENT, 40, 0);
    EXPECT_EQ(Call(*list, u"UpdateListExtent", {Variant::missing(), Variant::missing()}), com::S_OK);
    EXPECT_EQ(win::SendMessage(lb, win::LB_GETHORIZONTALEXTENT, 0, 0), 0) << "an empty list";
    Variant none;
    // Calls Invoke instead of Long, because there is no value to convert: the call succeeds and
    // leaves the result empty.
    EXPECT_EQ(Invoke(*list, u"ItemHeights", com::DISPATCH_PROPERTYGET, {Variant::missing(), Variant::missing()}, &none),
              com::S_OK);
    EXPECT_EQ(none.vt, com::VT_EMPTY) << "no result for an empty list";

    Add(*list, "short");
    // The split is needed here: D is a hex digit, so in one piece the escape would read on as
    // \x18D and the drawing text would lose its first letter.
    Add(*list,
        "\x18"
        "DRM250,0.");  // measures 250 wide
    Add(*list,
        "two\x1A"
        "lines");
    EXPECT_EQ(Call(*list, u"UpdateListExtent", {Variant::missing(), Variant::missing()}), com::S_OK);
    // The widest item measures 250 and the extent is set 6 more than that. ItemWidth over the
    // whole list reports the bare 250.
    EXPECT_EQ(win::SendMessage(lb, win::LB_GETHORIZONTALEXTENT, 0, 0), 256);
    EXPECT_EQ(Long(*list, u"ItemWidth", {Variant::missing(), Variant::missing()}), 250);
    // Item 0 is the narrow "short", yet the answer is 256: for a part of the list the measuring
    // starts from the current extent and can only grow from there.
    EXPECT_EQ(Long(*list, u"ItemWidth", {Variant(0), Variant(0)}), 256) << "a part starts from the extent";

    // The sum of the measured heights, the fixed item height notwithstanding.
    const gdi::RectL one = list->Measure("short");
    const int line = one.bottom - one.top;
    ASSERT_GT(line, 0);
    // Item 0 is one line high, item 1 as high as its drawing measures, and item 2 two lines
    // because \x1A breaks it. With a line of 13 the last term would be 26.
    EXPECT_EQ(Long(*list, u"ItemHeights", {Variant(0), Variant(2)}), line +
                                                                         list->Measure("\x18"
                                                                                       "DRM250,0.")
                                                                             .bottom +
                                                                         2 * line);
    // A missing last index means the end of the list, so this covers item 2 alone.
    EXPECT_EQ(Long(*list, u"ItemHeights", {Variant(2), Variant::missing()}), 2 * line);

    // The list has items 0 to 2. The ranges fail for a first index beyond the last, a last index
    // one past the end, a negative first index, and a first index that is not a number. The three
    // members have to give the same result for each.
    struct Case {
        Variant first, last;
        HRESULT hr;
    } failures[] = {{Variant(2), Variant(1), com::E_FAIL},
                    {Variant(0), Variant(3), com::E_FAIL},
                    {Variant(-2), Variant(1), com::E_FAIL},
                    {Variant::from_utf8("x"), Variant(1), com::DISP_E_TYPEMISMATCH}};
    for (const Case& c : failures) {
        Variant out;
        EXPECT_EQ(Invoke(*list, u"ItemHeights", com::DISPATCH_PROPERTYGET, {c.first, c.last}, &out), c.hr);
        EXPECT_EQ(Invoke(*list, u"ItemWidth", com::DISPATCH_PROPERTYGET, {c.first, c.last}, &out), c.hr);
        EXPECT_EQ(Call(*list, u"UpdateListExtent", {c.first, c.last}), c.hr);
    }
}

TEST_F(ObListTest, IntegralHeightMakesTheControlFollowTheListBox) {
    for (bool integral : {true, false}) {
        SCOPED_TRACE(integral);
        auto list = Placed(160, 200);
        // Without a border the list box's window height is just its rows, so the expected value
        // can be written as 4 * item. Both this and IntegralHeight can replace the list box, so
        // the item height is asked for afterwards.
        Put(*list, u"BorderStyle", Variant(ocBorderNone));
        Put(*list, u"IntegralHeight", Variant(integral));
        const int item = static_cast<int>(win::SendMessage(list->ListWindow(), win::LB_GETITEMHEIGHT, 0, 0));
        ASSERT_GT(item, 2);
        // Four and a half rows. With 16-pixel rows that is 72, which integral height cuts to 64
        // and the other case keeps at 72. The assertion above makes item / 2 at least 1, so the
        // two results differ.
        const int asked = 4 * item + item / 2;
        const com::RECTL r{0, 0, 150, asked};
        ASSERT_EQ(list->SetObjectRects(&r, &r), com::S_OK);
        win::RECT control{};
        win::GetWindowRect(list->window(), &control);
        const int expected = integral ? 4 * item : asked;
        EXPECT_EQ(control.bottom - control.top, expected);
        if (integral) {
            // The control shrank itself inside the rectangle it was given. The container's record
            // of the position has to shrink with it, or the two would disagree about the control's
            // size.
            EXPECT_EQ(container_->site().position().bottom - container_->site().position().top, expected)
                << "the site was told";
        }
        win::RECT lb{};
        win::GetWindowRect(list->ListWindow(), &lb);
        // The inner list box has to fill the control exactly in both cases; width is not subject
        // to the rounding.
        EXPECT_EQ(lb.bottom - lb.top, expected);
        EXPECT_EQ(lb.right - lb.left, 150);
    }
}

// The line at the bottom of each item: 1 on every pixel with ocGridLineSolid, every other
// pixel with ocGridLineDotted.
TEST_F(ObListTest, GridLineStylesDrawAsTheirNamesSay) {
    struct Case {
        std::int32_t style;
        bool solid;
    } cases[] = {{ocGridLineSolid, true}, {ocGridLineDotted, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto list = Placed(120, 80);
        Put(*list, u"BorderStyle", Variant(0));
        Put(*list, u"HGridLineStyle", Variant(c.style));
        // Colours are stored as 0x00BBGGRR, so 0x0000FF is pure red, which is what the pixel test
        // below looks for.
        Put(*list, u"HGridLineColor", Variant(0x0000FF));
        EXPECT_EQ(Long(*list, u"HGridLineStyle"), c.style) << "the value is kept as given";
        // An empty text draws no characters that could cover or colour the row being sampled.
        Add(*list, "");
        const int item = static_cast<int>(win::SendMessage(list->ListWindow(), win::LB_GETITEMHEIGHT, 0, 0));
        drain();
        const QImage shot = win::Window::fromHandle(list->ListWindow())->grab().toImage();
        int red = 0;
        // Samples 40 neighbouring pixels, x from 10 to 49, in the bottom row of item 0. A solid
        // line colours all 40. A line with every other pixel set colours 20 of them, whether it
        // starts on an odd or an even pixel.
        for (int x = 10; x < 50; ++x) red += shot.pixelColor(x, item - 1) == QColor(255, 0, 0) ? 1 : 0;
        EXPECT_EQ(red, c.solid ? 40 : 20);
    }
}

TEST_F(ObListTest, AutoRedrawHoldsThePaintingUntilSetBack) {
    auto list = Placed(120, 80);
    Put(*list, u"BorderStyle", Variant(0));
    // Lets pending painting finish, so that the picture taken next shows the settled empty list
    // and is a fair reference for both comparisons.
    drain();
    list->set_dirty(false);
    auto* lb = win::Window::fromHandle(list->ListWindow());
    const QImage empty = lb->grab().toImage();
    ASSERT_EQ(Put(*list, u"AutoRedraw", Variant(false)), com::S_OK);
    EXPECT_FALSE(list->dirty());
    Add(*list,
        "\x02"
        "shown later");
    drain();
    // The item is in the list by now; what is held back is its painting. Setting the property back
    // to True has to bring it onto the screen without another change to the list.
    EXPECT_EQ(lb->grab().toImage(), empty) << "not repainted";
    Put(*list, u"AutoRedraw", Variant(true));
    drain();
    EXPECT_NE(lb->grab().toImage(), empty);
    EXPECT_NE(Get(*list, u"AutoRedraw").boolVal, 0);
}

TEST_F(ObListTest, BeforeItsWindowEnabledIsLostAndAutoRedrawOnlyStored) {
    auto list = NewList();
    // The assignment reports success although there is no window to disable yet, and its value is
    // gone by the time the control is embedded.
    ASSERT_EQ(Put(*list, u"Enabled", Variant(false)), com::S_OK);
    ASSERT_EQ(Put(*list, u"AutoRedraw", Variant(false)), com::S_OK);
    EXPECT_FALSE(list->dirty());
    // An item added before there is a list box: refused, its record not kept.
    EXPECT_EQ(Call(*list, u"AddItem", {Variant::from_utf8("early")}), com::S_OK);
    EXPECT_EQ(Long(*list, u"NewIndex"), -1);
    // A container of the test's own, since TearDown looks after container_ only. The control is
    // taken out of it explicitly at the end.
    win::ControlContainer container(120, 80, win::ContainerUnits::pixels);
    ASSERT_EQ(container.embed(list->identity()), com::S_OK);
    EXPECT_NE(Get(*list, u"Enabled").boolVal, 0) << "not kept";
    EXPECT_EQ(Long(*list, u"ListCount"), 0);
    EXPECT_EQ(Get(*list, u"AutoRedraw").boolVal, 0) << "stored";
    // It reaches the list box only with the next assignment: the list still paints.
    drain();
    auto* lb = win::Window::fromHandle(list->ListWindow());
    const QImage empty = lb->grab().toImage();
    // AutoRedraw reads False at this point, yet the new item shows: embedding does not pass the
    // stored value on to the list box.
    Add(*list, "painted");
    drain();
    EXPECT_NE(lb->grab().toImage(), empty);
    // The same assignment that was lost before now has a window to act on, so it takes effect and
    // marks the control as changed.
    Put(*list, u"Enabled", Variant(false));
    EXPECT_FALSE(win::IsWindowEnabled(list->ListWindow()));
    EXPECT_TRUE(list->dirty());
    container.remove();
}

TEST_F(ObListTest, ListReadsFailInDesignMode) {
    auto list = NewList();
    auto site = com::make_object<FakeSite>();
    site->hasUserMode = true;
    // The site answers the control's question about user mode with False, which is how a control
    // learns that it is being designed and not run.
    site->userMode = false;
    list->SetClientSite(site.get());
    struct Case {
        const char16_t* name;
        std::vector<Variant> args;
    } cases[] = {{u"List", {Variant(std::int16_t(0))}},
                 {u"ItemData", {Variant(std::int16_t(0))}},
                 {u"NewIndex", {}},
                 {u"ListCount", {}},
                 {u"ListIndex", {}},
                 {u"ColumnCount", {}},
                 {u"ColumnWidth", {Variant(std::int16_t(0))}},
                 {u"AutoRedraw", {}},
                 {u"Text", {}}};
    for (const Case& c : cases) {
        Variant out;
        EXPECT_EQ(Invoke(*list, c.name, com::DISPATCH_PROPERTYGET, c.args, &out), com::CTL_E_GETNOTSUPPORTED)
            << com::utf8_from_utf16(c.name);
    }
    Variant out;
    EXPECT_EQ(Invoke(*list, u"Sorted", com::DISPATCH_PROPERTYGET, {}, &out), com::S_OK) << "not a list read";
    // A write that fails with the error code of a read: putting Text first looks up the selected
    // item, and that read is refused in design mode.
    EXPECT_EQ(Put(*list, u"Text", Variant::from_utf8("x")), com::CTL_E_GETNOTSUPPORTED) << "through ListIndex";
    // Makes the control let go of the site before the test's own reference to it goes.
    list->SetClientSite(nullptr);
}

// A property set: the list's names, stored without rebuilding and without the dirty flag,
// then a new font from the set's own description.
TEST_F(ObListTest, PropertySetNamesApplyAndGiveANewFont) {
    // A 16-bit property value: a 32-bit type tag, the value, and two bytes of padding that keep
    // the next entry on a 4-byte boundary. i2(-1) is written as 0xFFFF, the usual form of True.
    auto i2 = [](std::int16_t v) {
        Bytes b;
        b.u32(com::VT_I2).u16(static_cast<std::uint16_t>(v)).u16(0);
        return b;
    };
    auto i4 = [](std::uint32_t v) {
        Bytes b;
        b.u32(com::VT_I4).u32(v);
        return b;
    };
    // Entry 0 is the dictionary that gives the other identifiers their names. The numbers 2 to 12
    // mean something only within this set; the control has to find its properties by name.
    const Bytes set = PropertySetBytes({{0, Dictionary({{2, "FixedHeight"},
                                                        {3, "Sorted"},
                                                        {4, "ForeColor"},
                                                        {5, "BackColor"},
                                                        {6, "HGridLineStyle"},
                                                        {7, "VGridLineColor"},
                                                        {8, "HorizontalScrollBar"},
                                                        {9, "NoIntegralHeight"},
                                                        {10, "MultiSelect"},
                                                        {11, "FontSize"},
                                                        {12, "FontBold"}})},
                                        {2, i2(0)},
                                        {3, i2(-1)},
                                        {4, i4(0x0000FF)},
                                        {5, i4(0x00FFFF)},
                                        {6, i2(ocGridLineDotted)},
                                        {7, i4(0x00FF00)},
                                        {8, i2(0)},
                                        {9, i2(1)},
                                        {10, i2(2)},
                                        {11, i2(9)},
                                        {12, i2(1)}});
    auto list = Placed();
    Fill(*list, 2);
    // The load must not mark the control as changed, so the flag is cleared first and checked
    // after SetData.
    list->set_dirty(false);
    auto stream = StreamOf(set);
    com::STGMEDIUM medium{com::TYMED_ISTREAM, static_cast<com::IStream*>(stream.get()), nullptr};
    ASSERT_EQ(list->SetData(nullptr, &medium, 1), com::S_OK);
    EXPECT_EQ(Get(*list, u"FixedHeight").boolVal, 0);
    EXPECT_NE(Get(*list, u"Sorted").boolVal, 0);
    EXPECT_EQ(Long(*list, u"ForeColor"), 0x0000FF);
    EXPECT_EQ(Long(*list, u"BackColor"), 0x00FFFF);
    EXPECT_EQ(Long(*list, u"HGridLineStyle"), ocGridLineDotted);
    EXPECT_EQ(Long(*list, u"VGridLineColor"), 0x00FF00);
    EXPECT_EQ(Long(*list, u"ScrollBars"), ocScrollBarBoth) << "HorizontalScrollBar False still gives both";
    // The set stores the opposite sense: NoIntegralHeight 1 has to arrive as IntegralHeight False.
    EXPECT_EQ(Get(*list, u"IntegralHeight").boolVal, 0);
    EXPECT_EQ(Long(*list, u"MultiSelect"), ocMultiSelectExtended);
    // The two items survive although MultiSelect, Sorted and others now have different values.
    // Assigned one by one through the properties, such changes would have emptied the list.
    EXPECT_EQ(Long(*list, u"ListCount"), 2) << "not rebuilt";
    EXPECT_FALSE(list->dirty());
    auto fontOf = [&](ObList& l) {
        Variant f = Get(l, u"Font");
        // The query takes a reference of its own, so the font stays alive after f, which owns the
        // dispatch pointer, is gone.
        return Ptr<com::IFont>::query(f.pdispVal, com::IID_IFont);
    };
    auto font = fontOf(*list);
    ASSERT_TRUE(font);
    com::BSTR face = nullptr;
    font->get_Name(&face);
    // The set names no face, so the new font gets the default one; size and weight come from the
    // set.
    EXPECT_EQ(com::bstr_to_utf8(face), "Helv");
    com::SysFreeString(face);
    com::CY size{};
    font->get_Size(&size);
    // CY is a fixed-point number scaled by 10000, so 9 points read as 90000, and 12 points as
    // 120000 further down.
    EXPECT_EQ(size.int64, 90000);
    std::int32_t bold = 0;
    font->get_Bold(&bold);
    EXPECT_NE(bold, 0);

    // A set with "Sorted" only: a new 12-point "Helv", not the earlier load's font.
    const Bytes sortedOnly = PropertySetBytes({{0, Dictionary({{2, "Sorted"}})}, {2, i2(0)}});
    auto second = StreamOf(sortedOnly);
    com::STGMEDIUM again{com::TYMED_ISTREAM, static_cast<com::IStream*>(second.get()), nullptr};
    ASSERT_EQ(list->SetData(nullptr, &again, 0), com::S_OK);
    auto fresh = fontOf(*list);
    ASSERT_TRUE(fresh);
    // Comparing addresses is meaningful because font still holds the earlier object; its memory
    // cannot have been reused for the new one.
    EXPECT_NE(fresh.get(), font.get());
    fresh->get_Size(&size);
    EXPECT_EQ(size.int64, 120000);
    fresh->get_Bold(&bold);
    // The earlier set made the font bold. This one says nothing about weight, so bold goes back to
    // off and is not carried over.
    EXPECT_EQ(bold, 0);
    EXPECT_EQ(Get(*list, u"Sorted").boolVal, 0);
}

TEST_F(ObListTest, UserDrawReportsTheItemBeingDrawn) {
    auto list = Placed(120, 80);
    Add(*list, "a");
    Add(*list,
        "b\x18"
        "UD.");
    drain();
    // The first painting may already have fired events. They are dropped, so that the count below
    // comes from the one repaint forced here.
    sink->events.clear();
    win::InvalidateRect(list->ListWindow(), nullptr, true);
    // Paints at once instead of waiting for the message queue, so the events are recorded when the
    // call returns.
    win::UpdateWindow(list->ListWindow());
    std::vector<double> indexes;
    for (const auto& e : sink->events)
        if (e.id == OBLIST_USERDRAW) {
            ASSERT_EQ(e.values.size(), 6u);
            indexes.push_back(e.values[1]);
            EXPECT_GT(e.values[5], e.values[3]) << "the item's rectangle";
        }
    // Both items are repainted, but just the one with the drawing command fires, and it fires
    // once.
    EXPECT_EQ(indexes, std::vector<double>{1});
}

// Icons, two columns with solid column lines, dotted row lines and a selected item.
TEST_F(ObListTest, GoldenListWithIconsColumnsAndGridLines) {
    auto list = Placed(220, 96);
    Put(*list, u"ColumnCount", Variant(std::int16_t(2)));
    Put(*list, u"ColumnWidth", Variant(std::int16_t(90)), {Variant(std::int16_t(0))});
    Put(*list, u"ColumnWidth", Variant(std::int16_t(70)), {Variant(std::int16_t(1))});
    Put(*list, u"HGridLineStyle", Variant(ocGridLineDotted));
    Put(*list, u"VGridLineStyle", Variant(ocGridLineSolid));
    Put(*list, u"VGridLineColor", Variant(0x808000));
    // The pieces end right after the escapes because hex digits follow some of them: \x19 joined
    // to 1250, or \x18 joined to FG200, would be read as one longer escape.
    Add(*list,
        "\x01"
        "Roads\x19"
        "1250\x19"
        "lines");
    Add(*list,
        "\x02"
        "Rivers\x19"
        "84\x19"
        "lines");
    Add(*list,
        "\x02"
        "Towns\x19"
        "\x18"
        "FG200,0,0.312\x19"
        "points");
    Put(*list, u"ListIndex", Variant(std::int16_t(1)));
    drain();
    // Grabs the container's top-level window, so the stored picture also covers the control's
    // border and its place in the container, not just the items.
    EXPECT_TRUE(platform::testing::matchesGolden(
        platform::testing::grabTopLevel(win::Window::fromHandle(container_->window())), "oblist_icons_columns"));
}

TEST_F(ObListTest, SortedListsOrderByBytesAndIndexedInsertsStayPut) {
    auto list = Placed();
    // Has to come before the items, since changing Sorted at run time empties the list.
    Put(*list, u"Sorted", Variant(true));
    for (const char* t : {"b", "B", "a",
                          "\x01"
                          "z"})
        Add(*list, t);
    // The bytes are 0x01, then B at 0x42, a at 0x61 and b at 0x62. An order that ignored case
    // would have put "a" ahead of "B".
    EXPECT_EQ((std::vector<std::string>{Text(*list, 0), Text(*list, 1), Text(*list, 2), Text(*list, 3)}),
              (std::vector<std::string>{"\x01"
                                        "z",
                                        "B", "a", "b"}))
        << "plain byte order, case-sensitive";
    // By its byte value, 0x30, this text would belong at index 1, between the control character
    // and "B". An explicit index overrides the sorting.
    EXPECT_EQ(Call(*list, u"AddItem", {Variant::from_utf8("0"), Variant(2)}), com::S_OK);
    EXPECT_EQ(Text(*list, 2), "0");
    // "zz" would sort to the end, but replacing a text does not move the item.
    Put(*list, u"List", Variant::from_utf8("zz"), {Variant(std::int16_t(0))});
    EXPECT_EQ(Text(*list, 0), "zz") << "a replaced item keeps its place";
}

TEST_F(ObListTest, VariableHeightItemsAreMeasuredEach) {
    auto list = Placed();
    Put(*list, u"FixedHeight", Variant(false));
    Add(*list, "one");
    Add(*list,
        "two\x1A"
        "lines");
    const gdi::RectL one = list->Measure("one");
    const win::HWND lb = list->ListWindow();
    // The item is its measured height plus 1. The extra pixel is added once per item and not per
    // line: with a 13-pixel line the two items are 14 and 27 high, not 14 and 28.
    EXPECT_EQ(win::SendMessage(lb, win::LB_GETITEMHEIGHT, 0, 0), one.bottom - one.top + 1);
    EXPECT_EQ(win::SendMessage(lb, win::LB_GETITEMHEIGHT, 1, 0), 2 * (one.bottom - one.top) + 1);
}

TEST_F(ObListTest, StreamCarriesTheMappedPropertiesIconsAndFont) {
    auto list = Placed();
    com::FONTDESC desc;
    desc.lpstrName = u"Arial";
    desc.cySize.int64 = 100000;
    Ptr<com::IDispatch> font;
    ASSERT_EQ(com::OleCreateFontIndirect(&desc, com::IID_IDispatch, font.put_void()), com::S_OK);
    // detach gives the reference to the Variant, so it is released once. PROPERTYPUTREF passes the
    // font object itself, not a value to be copied.
    ASSERT_EQ(Invoke(*list, u"Font", com::DISPATCH_PROPERTYPUTREF, {Variant::adopt(font.detach())}, nullptr),
              com::S_OK);
    Put(*list, u"HGridLineStyle", Variant(ocGridLineSolid));
    Put(*list, u"TabWidth", Variant(std::int16_t(24)));
    Put(*list, u"IconWidth", Variant(std::int16_t(20)));
    Put(*list, u"HighlightSelection", Variant(false));
    auto stream = com::MemStream::make();
    auto persist = Ptr<com::IPersistStreamInit>::query(list->identity(), com::IID_IPersistStreamInit);
    ASSERT_EQ(persist->Save(stream.get(), 1), com::S_OK);

    auto other = NewList();
    // Saving leaves the stream position at the end of the written data; loading reads from the
    // current position, so it has to be wound back.
    stream->Seek(0, com::STREAM_SEEK_SET, nullptr);
    auto otherPersist = Ptr<com::IPersistStreamInit>::query(other->identity(), com::IID_IPersistStreamInit);
    ASSERT_EQ(otherPersist->Load(stream.get()), com::S_OK);
    // These values are read from a control that has no window yet, so loading cannot depend on one
    // being there.
    EXPECT_EQ(Long(*other, u"HGridLineStyle"), ocGridLineSolid);
    EXPECT_EQ(Long(*other, u"TabWidth"), 24);
    EXPECT_EQ(Long(*other, u"IconWidth"), 20);
    EXPECT_EQ(Get(*other, u"HighlightSelection").boolVal, 0);
    EXPECT_FALSE(other->dirty());
    auto loaded = Ptr<com::IFont>::query(Get(*other, u"Font").pdispVal, com::IID_IFont);
    ASSERT_TRUE(loaded);
    com::CY size{};
    loaded->get_Size(&size);
    EXPECT_EQ(size.int64, 100000);
    // The icons came as a picture of the same size.
    auto icons = Ptr<com::IPicture>::query(Get(*other, u"Icons").pdispVal, com::IID_IPicture);
    ASSERT_TRUE(icons);
    std::int32_t width = 0;
    icons->get_Width(&width);
    auto mine = Ptr<com::IPicture>::query(Get(*list, u"Icons").pdispVal, com::IID_IPicture);
    std::int32_t myWidth = 0;
    mine->get_Width(&myWidth);
    EXPECT_EQ(width, myWidth);
    // Equal widths would prove nothing if both were 0, so the width is also required to be
    // positive.
    EXPECT_GT(width, 0);
}

TEST_F(ObListTest, IconsTakeBitmapPicturesOnly) {
    auto list = NewList();
    auto mine = Ptr<com::IPicture>::query(Get(*list, u"Icons").pdispVal, com::IID_IPicture);
    ASSERT_TRUE(mine) << "the default icons";
    Ptr<com::IDispatch> none;
    // A null description gives a picture with no image in it. It is a valid picture object but not
    // a bitmap, and that is the ground on which Icons has to refuse it.
    ASSERT_EQ(com::OleCreatePictureIndirect(nullptr, com::IID_IDispatch, true, none.put_void()), com::S_OK);
    EXPECT_EQ(Put(*list, u"Icons", Variant::adopt(none.detach())), com::E_FAIL);
    auto kept = Ptr<com::IPicture>::query(Get(*list, u"Icons").pdispVal, com::IID_IPicture);
    EXPECT_EQ(kept.get(), mine.get()) << "Icons keeps its value";
    // By value: a private copy; by reference: the picture itself.
    auto disp = Ptr<com::IDispatch>::query(mine.get(), com::IID_IDispatch);
    // Copies disp and detaches the copy, so the Variant gets a reference of its own and disp can
    // still be used for the by-reference assignment below.
    ASSERT_EQ(Put(*list, u"Icons", Variant::adopt(Ptr<com::IDispatch>(disp).detach())), com::S_OK);
    auto copy = Ptr<com::IPicture>::query(Get(*list, u"Icons").pdispVal, com::IID_IPicture);
    // mine keeps the first picture alive, so a different address does mean a different object.
    EXPECT_NE(copy.get(), mine.get());
    ASSERT_EQ(Invoke(*list, u"Icons", com::DISPATCH_PROPERTYPUTREF, {Variant::adopt(disp.detach())}, nullptr),
              com::S_OK);
    auto same = Ptr<com::IPicture>::query(Get(*list, u"Icons").pdispVal, com::IID_IPicture);
    EXPECT_EQ(same.get(), mine.get());
    EXPECT_TRUE(list->dirty());
}

// Takes the route an outside client takes: load the module, get its class factory, create the
// control and talk to it through IDispatch. The other tests build the list directly from the
// class.
TEST_F(ObListTest, TheLibraryCreatesTheList) {
    std::string error;
    platform::sys::NativeLibrary* module = com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);
    ASSERT_NE(module, nullptr) << error;
    auto get = module->function<com::DllGetClassObjectFunction>("DllGetClassObject");
    ASSERT_NE(get, nullptr);
    Ptr<IClassFactory> factory;
    ASSERT_EQ(get(CLSID_ObList, IID_IClassFactory, factory.put_void()), com::S_OK);
    Ptr<com::IDispatch> list;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IObList, list.put_void()), com::S_OK);
    win::ControlContainer container(100, 60, win::ContainerUnits::pixels);
    ASSERT_EQ(container.embed(list.get()), com::S_OK);
    com::OLE_HWND window = 0;
    auto inPlace = Ptr<com::IOleInPlaceObject>::query(list.get(), com::IID_IOleInPlaceObject);
    ASSERT_EQ(inPlace->GetWindow(&window), com::S_OK);
    // Its hWnd is the contained list box, the control window's child.
    std::u16string name = u"hWnd";
    com::LPOLESTR names[] = {name.data()};
    com::DISPID id = 0;
    ASSERT_EQ(list->GetIDsOfNames(com::IID_NULL, names, 1, 0, &id), com::S_OK);
    com::DISPPARAMS none{};
    Variant handle;
    ASSERT_EQ(list->Invoke(id, com::IID_NULL, 0, com::DISPATCH_PROPERTYGET, &none, &handle, nullptr, nullptr),
              com::S_OK);
    EXPECT_NE(handle.lVal, 0);
    // A window handle travels through dispatch as a 32-bit integer. Comparing it with the first
    // child of the control's window shows that hWnd is the inner list box and not the control.
    EXPECT_EQ(static_cast<win::HWND>(handle.lVal), win::GetWindow(window, win::GW_CHILD));
    container.remove();
}

// Compares the message numbers of both tables as ordered vectors, so an entry added, dropped or
// moved in either table fails here and has to be matched in this list.
TEST_F(ObListTest, RoutingTablesListTheirMessagesInOrder) {
    auto ids = [](std::span<const MessageRoute<ObList>> map) {
        std::vector<std::uint32_t> out;
        for (const auto& r : map) out.push_back(r.message);
        return out;
    };
    EXPECT_EQ(ids(ObList::main_map()),
              (std::vector<std::uint32_t>{win::WM_PAINT, win::WM_SETFOCUS, win::WM_KILLFOCUS, win::WM_CREATE,
                                          win::WM_MEASUREITEM, win::WM_DRAWITEM, win::WM_COMPAREITEM,
                                          win::WM_DELETEITEM, win::WM_CTLCOLORLISTBOX, win::WM_COMMAND}));
    EXPECT_EQ(ids(ObList::list_map()),
              (std::vector<std::uint32_t>{win::WM_LBUTTONDOWN, win::WM_MBUTTONDOWN, win::WM_RBUTTONDOWN,
                                          win::WM_LBUTTONDBLCLK, win::WM_MBUTTONDBLCLK, win::WM_RBUTTONDBLCLK,
                                          win::WM_LBUTTONUP, win::WM_MBUTTONUP, win::WM_RBUTTONUP, win::WM_MOUSEMOVE,
                                          win::WM_KEYDOWN, win::WM_CHAR, win::WM_KEYUP}));
}

// The colours items are drawn in: BackColor, the highlight only with HighlightSelection,
// and in a disabled control the inactive-caption colour for the text.
TEST_F(ObListTest, ItemColoursFollowSelectionHighlightAndTheDisabledWindow) {
    auto list = Placed(120, 80);
    Put(*list, u"BorderStyle", Variant(ocBorderNone));
    Put(*list, u"BackColor", Variant(0x00FFFF));
    Add(*list,
        "\x18"
        "DRB:C:F0,0,8,0,8,8,0,8.");  // a filled square in the text colour
    Add(*list, "plain");
    const int item = static_cast<int>(win::SendMessage(list->ListWindow(), win::LB_GETITEMHEIGHT, 0, 0));
    auto* lb = win::Window::fromHandle(list->ListWindow());
    // Lets pending painting finish and takes a new picture on each call, so a value reflects the
    // state at that moment. The result is put back into the platform's colour form for comparison
    // with GetSysColor.
    auto pixel = [&](int x, int y) {
        drain();
        const QColor c = lb->grab().toImage().pixelColor(x, y);
        return gdi::RGB(c.red(), c.green(), c.blue());
    };
    // BackColor was given as 0x00FFFF, blue first, which is red 255 and green 255: yellow. At x =
    // 100 the point lies clear of the square and of the short text.
    EXPECT_EQ(pixel(100, item + 2), gdi::RGB(255, 255, 0)) << "BackColor behind the items";
    EXPECT_EQ(pixel(100, 3 * item), gdi::RGB(255, 255, 0)) << "and below them";
    Put(*list, u"ListIndex", Variant(std::int16_t(0)));
    // (100, 2) lies in item 0 beside the square and shows the background; (5, 4) lies inside the
    // square, which spans 0 to 8, and shows the text colour. The pair is read again in the steps
    // below.
    EXPECT_EQ(pixel(100, 2), gdi::GetSysColor(gdi::COLOR_HIGHLIGHT));
    EXPECT_EQ(pixel(5, 4), gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT));
    Put(*list, u"HighlightSelection", Variant(false));
    // Forces a repaint, so the pixels read next come from drawing done under the new setting.
    win::InvalidateRect(list->ListWindow(), nullptr, true);
    EXPECT_EQ(pixel(100, 2), gdi::RGB(255, 255, 0)) << "selected, drawn as the others";
    EXPECT_EQ(pixel(5, 4), gdi::GetSysColor(gdi::COLOR_WINDOWTEXT));
    // Disables the control's window, not the list box inside it. The items still have to change
    // their text colour, so drawing goes by the state of the outer window.
    win::EnableWindow(list->window(), false);
    win::InvalidateRect(list->ListWindow(), nullptr, true);
    EXPECT_EQ(pixel(5, 4), gdi::GetSysColor(gdi::COLOR_INACTIVECAPTION));
}

}  // namespace oblist_test
