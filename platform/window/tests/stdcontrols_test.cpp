// The standard list and combo boxes: owner drawing (measure, draw, compare, delete), the LB_
// and CB_ answers, selection modes, notifications, top index, horizontal extent, redraw,
// the combo's field, edit child and drop-down, the focus within a combo and its field's
// selection, and the filters controls route through.
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/golden.h"
#include "platform/win/keystate.h"
#include "platform/window/stdcontrols.h"
#include "platform/window/tests/window_testing.h"
#include "platform/window/widget.h"

namespace stdcontrolstest {

using namespace wintest;

// Packs a client position as mouse messages carry it, x in the low word and y in the high word.
// The masks keep a negative x from spilling into y. For example at(5, 21) is 5 + 21 * 65536 =
// 1376261.
constexpr std::intptr_t at(int x, int y) {
    return (x & 0xFFFF) | (static_cast<std::intptr_t>(y & 0xFFFF) << 16);
}

// What the owner heard: one line per message, in order.
class StandardControls : public Windows {
protected:
    void SetUp() override {
        Windows::SetUp();
        // Plays the owner of the controls: it answers the owner-draw messages and writes down what
        // it hears as short lines, so that a test can compare a whole exchange, order included, in
        // one check. Messages without a case go on to the parent's usual handling.
        onMessage = [this](HWND, const Message& m, bool& handled) -> std::intptr_t {
            handled = true;
            switch (m.id) {
            case WM_MEASUREITEM: {
                auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(m.lParam);
                // The cast to int makes the combo's field, whose item number is all ones, read as
                // -1 in the line.
                heard.push_back("measure " + std::to_string(static_cast<int>(mi->itemID)) + " data " +
                                std::to_string(mi->itemData) + type(mi->CtlType));
                // Each measure request gets the current measuredHeight. A test that wants another
                // height for a fixed list has to set it before the list is created.
                mi->itemHeight = static_cast<std::uint32_t>(measuredHeight);
                return 1;
            }
            case WM_DRAWITEM: {
                auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(m.lParam);
                std::string line = "draw " + std::to_string(static_cast<int>(di->itemID)) + " data " +
                                   std::to_string(di->itemData) + type(di->CtlType);
                if (di->itemState & ODS_SELECTED) line += " selected";
                if (di->itemState & ODS_COMBOBOXEDIT) line += " field";
                if (drawLog) heard.push_back(line);
                // Recorded even when drawLog is off, and not emptied by take(), so the rectangles
                // pile up over a whole test.
                rects.push_back(di->rcItem);
                return 1;
            }
            case WM_COMPAREITEM: {
                auto* ci = reinterpret_cast<COMPAREITEMSTRUCT*>(m.lParam);
                ++compares;
                // Orders the items by their data as numbers, which is what gives the sorted list
                // without strings its order.
                return ci->itemData1 < ci->itemData2 ? -1 : (ci->itemData1 > ci->itemData2 ? 1 : 0);
            }
            case WM_DELETEITEM: {
                auto* di = reinterpret_cast<DELETEITEMSTRUCT*>(m.lParam);
                heard.push_back("delete " + std::to_string(di->itemID) + " data " + std::to_string(di->itemData) +
                                type(di->CtlType));
                return 1;
            }
            case WM_COMMAND:
                // The notification code is in the high word of wParam. The line leaves out which
                // control sent it, so tests with several controls cannot tell them apart by it.
                heard.push_back("notify " + std::to_string((m.wParam >> 16) & 0xFFFF));
                return 0;
            default:
                handled = false;
                return 0;
            }
        };
        parent = make(WS_VISIBLE, 200, 160);
    }
    static std::string type(std::uint32_t t) { return t == ODT_COMBOBOX ? " combo" : ""; }
    // Makes a visible list at the parent's top left corner. Its item data and notices reach the
    // hook set in SetUp, as the parent is its owner.
    HWND list(std::uint32_t style, int w = 100, int h = 64) {
        const HWND l = CreateWindowEx(0, LISTBOX_CLASS, WS_CHILD | WS_VISIBLE | style, 0, 0, w, h, parent);
        EXPECT_NE(l, 0u);
        return l;
    }
    // Hands over what was heard and empties the log. Calling it between steps, even without using
    // the result, keeps one step's messages out of the next step's check.
    std::vector<std::string> take() { return std::exchange(heard, {}); }

    HWND parent = 0;
    std::vector<std::string> heard;
    std::vector<RECT> rects;
    int compares = 0;
    int measuredHeight = 20;
    // Switches off only the "draw" lines, for steps where painting may happen but its order is not
    // the point.
    bool drawLog = true;
};

TEST_F(StandardControls, OwnerDrawnListMeasuresComparesDrawsAndDeletes) {
    const HWND l = list(LBS_OWNERDRAWVARIABLE | LBS_SORT);
    EXPECT_EQ(take(), std::vector<std::string>{}) << "a variable list measures per item";
    // The answer is the position the item took: 30 goes to 0, then 10 goes before it to 0, then 20
    // between them to 1. The measure lines carry these same positions.
    EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, 30), 0);
    EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, 10), 0);
    EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, 20), 1);
    EXPECT_GT(compares, 0) << "sorted without strings: the owner compares";
    EXPECT_EQ(take(), (std::vector<std::string>{"measure 0 data 30", "measure 0 data 10", "measure 1 data 20"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, i, 0), 10 * (i + 1));
    // Not sorted: an insert goes where it is asked.
    EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 0, 99), 0);
    // Drops the measure line of the item just inserted.
    take();

    // The list now holds 99, 10, 20 and 30, so index 2 is the item with data 20.
    SendMessage(l, LB_SETCURSEL, 2, 0);
    UpdateWindow(l);
    EXPECT_EQ(take(), (std::vector<std::string>{"draw 0 data 99", "draw 1 data 10", "draw 2 data 20 selected",
                                                "draw 3 data 30"}));
    // Exactly four rectangles since the list was made means that it painted once. The fourth item
    // starts at 60, inside the 64 pixels of the list, so it is drawn although it does not fit
    // whole.
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[1], (RECT{0, 20, 100, 40})) << "each item at its measured height";

    // The answer is the number of items left.
    EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 1, 0), 3);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1) << "the selection follows its item";
    SendMessage(l, LB_RESETCONTENT, 0, 0);
    // The first line is from the single deletion. The other three are from the reset, with the
    // positions the items had after that deletion and in ascending order.
    EXPECT_EQ(take(), (std::vector<std::string>{"delete 1 data 10", "delete 0 data 99", "delete 1 data 20",
                                                "delete 2 data 30"}));
    // One item is left in on purpose, to be found by the destruction below.
    SendMessage(l, LB_ADDSTRING, 0, 5);
    take();
    DestroyWindow(l);
    EXPECT_EQ(take(), (std::vector<std::string>{"delete 0 data 5"})) << "the window's end deletes what is left";

    // A fixed height is measured once, when the list is made.
    const HWND fixed = list(LBS_OWNERDRAWFIXED);
    EXPECT_EQ(take(), (std::vector<std::string>{"measure 0 data 0"}));
    SendMessage(fixed, LB_ADDSTRING, 0, 7);
    // Adding an item asks for no height, because the one measured at creation holds for all of
    // them.
    EXPECT_EQ(take(), std::vector<std::string>{});
    EXPECT_EQ(SendMessage(fixed, LB_GETITEMHEIGHT, 0, 0), 20);
    DestroyWindow(fixed);
}

TEST_F(StandardControls, ListAnswersErrorsAsTheSystemDoes) {
    const HWND single = list(0);
    const HWND multi = list(LBS_MULTIPLESEL);
    for (HWND l : {single, multi})
        for (const char* text : {"b", "a"}) SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<std::intptr_t>(text));
    char buffer[16] = {};
    // The rows run in order on two shared lists. The multiple list refuses LB_SETCURSEL first,
    // then LB_SETSEL selects item 1, and only then is the selection count 1. "Select nothing"
    // answers LB_ERR although it does what was asked, so that answer alone does not mean failure.
    struct Case {
        const char* name;
        HWND window;
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        std::intptr_t answer;
    } cases[] = {
        {"text past the end", single, LB_GETTEXT, 2, reinterpret_cast<std::intptr_t>(buffer), LB_ERR},
        {"length past the end", single, LB_GETTEXTLEN, 5, 0, LB_ERR},
        {"delete past the end", single, LB_DELETESTRING, 2, 0, LB_ERR},
        {"insert past the end", single, LB_INSERTSTRING, 3, reinterpret_cast<std::intptr_t>("x"), LB_ERR},
        {"select past the end", single, LB_SETCURSEL, 2, 0, LB_ERR},
        {"select nothing", single, LB_SETCURSEL, static_cast<std::uintptr_t>(-1), 0, LB_ERR},
        {"set selection of a single list", single, LB_SETSEL, 1, 0, LB_ERR},
        {"count selection of a single list", single, LB_GETSELCOUNT, 0, 0, LB_ERR},
        {"current selection in a multiple list", multi, LB_SETCURSEL, 0, 0, LB_ERR},
        {"set selection of a multiple list", multi, LB_SETSEL, 1, 1, LB_OKAY},
        {"selection count", multi, LB_GETSELCOUNT, 0, 0, 1},
        {"top index past the end", single, LB_SETTOPINDEX, 2, 0, LB_ERR},
        {"item data past the end", single, LB_GETITEMDATA, 2, 0, LB_ERR},
        {"sorted without the style", single, LB_GETCOUNT, 0, 0, 2},
        {"item height above 255", single, LB_SETITEMHEIGHT, 0, 256, LB_ERR},
    };
    for (const Case& c : cases) EXPECT_EQ(SendMessage(c.window, c.message, c.wParam, c.lParam), c.answer) << c.name;
    EXPECT_EQ(SendMessage(multi, LB_GETSEL, 0, 0), 0) << "LB_SETCURSEL selected nothing";
    EXPECT_EQ(SendMessage(multi, LB_GETSEL, 1, 0), 1);
    // Neither the index past the end nor the -1 left anything selected.
    EXPECT_EQ(SendMessage(single, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(StandardControls, StringsSortFindAndSelectWithoutRegardToCase) {
    const HWND l = list(LBS_SORT | LBS_NOTIFY);
    for (const char* text : {"pear", "Apple", "banana", "apricot"})
        SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<std::intptr_t>(text));
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        char buffer[32] = {};
        // Both messages answer with the length of the text, without its terminator.
        EXPECT_EQ(SendMessage(l, LB_GETTEXT, i, reinterpret_cast<std::intptr_t>(buffer)),
                  SendMessage(l, LB_GETTEXTLEN, i, 0));
        order.push_back(buffer);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Apple", "apricot", "banana", "pear"}));
    // The search begins after the given item, so -1 starts it at the top. In the next line a start
    // of 0 skips "Apple" and finds "apricot" at 1.
    EXPECT_EQ(SendMessage(l, LB_FINDSTRING, static_cast<std::uintptr_t>(-1), reinterpret_cast<std::intptr_t>("AP")), 0);
    EXPECT_EQ(SendMessage(l, LB_FINDSTRING, 0, reinterpret_cast<std::intptr_t>("ap")), 1) << "after the start";
    EXPECT_EQ(SendMessage(l, LB_FINDSTRINGEXACT, static_cast<std::uintptr_t>(-1),
                          reinterpret_cast<std::intptr_t>("BANANA")),
              2);
    // An exact search does not accept a beginning: "ban" is not "banana".
    EXPECT_EQ(SendMessage(l, LB_FINDSTRINGEXACT, static_cast<std::uintptr_t>(-1), reinterpret_cast<std::intptr_t>("ban")),
              LB_ERR);
    // This one does accept a beginning, and it selects the item that it finds.
    EXPECT_EQ(SendMessage(l, LB_SELECTSTRING, static_cast<std::uintptr_t>(-1), reinterpret_cast<std::intptr_t>("pe")), 3);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(take(), std::vector<std::string>{}) << "programmatic selection does not notify";
}

TEST_F(StandardControls, MouseSelectsByModeAndNotifiesOnlyWhenAsked) {
    // Each case lists its clicks, the items that must be selected afterwards and how many
    // selection notices the owner must get. In "simple toggles" item 1 goes on, 3 goes on and 1
    // goes off, leaving 3 after three notices. In the extended modes Shift takes the range from
    // the item clicked before, Control adds one item, and a plain click drops all the others.
    struct Case {
        const char* name;
        std::uint32_t style;
        std::vector<std::pair<int, std::uintptr_t>> clicks;  // item, MK_ keys
        std::vector<int> selected;
        std::size_t notices;
    } cases[] = {
        {"single", LBS_NOTIFY, {{1, 0}, {3, 0}}, {3}, 2},
        {"single, quiet", 0, {{1, 0}, {3, 0}}, {3}, 0},
        {"simple toggles", LBS_NOTIFY | LBS_MULTIPLESEL, {{1, 0}, {3, 0}, {1, 0}}, {3}, 3},
        {"extended range", LBS_NOTIFY | LBS_EXTENDEDSEL, {{1, 0}, {3, MK_SHIFT}}, {1, 2, 3}, 2},
        {"extended control", LBS_NOTIFY | LBS_EXTENDEDSEL, {{0, 0}, {2, MK_CONTROL}}, {0, 2}, 2},
        {"extended plain click", LBS_NOTIFY | LBS_EXTENDEDSEL, {{0, 0}, {2, MK_CONTROL}, {1, 0}}, {1}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND l = list(c.style, 100, 120);
        for (int i = 0; i < 5; ++i) SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<std::intptr_t>("item"));
        // Asked of the list, since the height is the control's own choice here. A click at item *
        // h + 1 then falls just inside the top of the wanted item.
        const int h = static_cast<int>(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
        // Empties the log so that only the clicks are counted.
        take();
        for (const auto& [item, keys] : c.clicks) {
            SendMessage(l, WM_LBUTTONDOWN, MK_LBUTTON | keys, at(5, item * h + 1));
            SendMessage(l, WM_LBUTTONUP, keys, at(5, item * h + 1));
        }
        std::vector<int> selected;
        // An error answer is negative, so testing for more than 0 counts selected items only.
        for (int i = 0; i < 5; ++i)
            if (SendMessage(l, LB_GETSEL, i, 0) > 0) selected.push_back(i);
        EXPECT_EQ(selected, c.selected);
        std::size_t notices = 0;
        // Only the selection notice is counted; other notices, such as those about the focus, may
        // be in the log too.
        for (const auto& line : take()) notices += line == "notify 1" ? 1 : 0;
        EXPECT_EQ(notices, c.notices);
        DestroyWindow(l);
    }
}

TEST_F(StandardControls, KeysMoveTheSelectionAndDoubleClicksNotify) {
    const HWND l = list(LBS_NOTIFY, 100, 200);
    for (int i = 0; i < 6; ++i) SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<std::intptr_t>("item"));
    // Down with nothing selected takes the first item, and Up on the first item stays there. That
    // makes six keys but five changes, hence the five notices below.
    struct Step {
        int key;
        int selected;
    } steps[] = {{VK_DOWN, 0}, {VK_DOWN, 1}, {VK_END, 5}, {VK_UP, 4}, {VK_HOME, 0}, {VK_UP, 0}};
    for (const Step& step : steps) {
        SendMessage(l, WM_KEYDOWN, static_cast<std::uintptr_t>(step.key), 0);
        EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), step.selected) << step.key;
    }
    EXPECT_EQ(take(), (std::vector<std::string>(5, "notify 1"))) << "no notice when nothing changed";
    SendMessage(l, WM_LBUTTONDBLCLK, MK_LBUTTON, at(2, 2));
    EXPECT_EQ(take(), (std::vector<std::string>{"notify 2"}));
    DestroyWindow(l);
}

TEST_F(StandardControls, TopIndexAndHorizontalExtentMoveTheView) {
    const HWND l = list(WS_VSCROLL | WS_HSCROLL | LBS_OWNERDRAWFIXED, 100, 100);
    measuredHeight = 16;  // already measured at creation: set it again
    SendMessage(l, LB_SETITEMHEIGHT, 0, 16);
    for (int i = 0; i < 20; ++i) SendMessage(l, LB_ADDSTRING, 0, i + 1);
    take();
    RECT client{};
    GetClientRect(l, &client);
    // Taken from the client area, not from the 100 pixels asked for, because the scroll bar and
    // the cut to whole items can make it smaller.
    const int visible = client.bottom / 16;
    EXPECT_EQ(SendMessage(l, LB_SETTOPINDEX, 10, 0), LB_OKAY);
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 10);
    // The vertical scroll position counts items, not pixels, so it equals the top index.
    EXPECT_EQ(GetScrollPos(l, SB_VERT), 10);
    EXPECT_EQ(SendMessage(l, LB_SETTOPINDEX, 19, 0), LB_OKAY);
    // The last page starts at 20 less the visible items, so a request for 19 is accepted but stops
    // there.
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 20 - visible) << "no further than the last page";
    SendMessage(l, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 0);
    SendMessage(l, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 1);

    // Selecting an item brings it into view.
    SendMessage(l, LB_SETCURSEL, 15, 0);
    const int top = static_cast<int>(SendMessage(l, LB_GETTOPINDEX, 0, 0));
    // The exact top item is left open: all that is asked is that item 15 lies among the visible
    // ones.
    EXPECT_TRUE(top <= 15 && 15 < top + visible);

    int minimum = -1, maximum = -1;
    GetScrollRange(l, SB_HORZ, &minimum, &maximum);
    EXPECT_EQ(maximum, 0) << "nothing to scroll sideways yet";
    SendMessage(l, LB_SETHORIZONTALEXTENT, 300, 0);
    EXPECT_EQ(SendMessage(l, LB_GETHORIZONTALEXTENT, 0, 0), 300);
    GetClientRect(l, &client);
    GetScrollRange(l, SB_HORZ, &minimum, &maximum);
    // Sideways the range is in pixels: the extent less what already shows. A client 100 wide would
    // give 200, and at that position the right edge of the items meets the edge of the window.
    EXPECT_EQ(maximum, 300 - client.right);
    SendMessage(l, WM_HSCROLL, SB_LINERIGHT, 0);
    RECT item{};
    SendMessage(l, LB_GETITEMRECT, 15, reinterpret_cast<std::intptr_t>(&item));
    // One step to the right is 8 pixels, which moves the item's left edge to -8.
    EXPECT_EQ(item.left, -8);
    EXPECT_EQ(item.right, 300 - 8) << "items are as wide as the extent";
    DestroyWindow(l);
}

TEST_F(StandardControls, ListCutsItselfToWholeItemsUnlessAskedNot) {
    // Has to be set before the lists are made, as a fixed height is measured at creation.
    measuredHeight = 20;
    const HWND integral = list(LBS_OWNERDRAWFIXED, 100, 70);
    const HWND free = list(LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, 100, 70);
    RECT client{};
    GetClientRect(integral, &client);
    // Three whole items of 20 fit into 70, so the list shrinks to 60. With LBS_NOINTEGRALHEIGHT it
    // keeps the full 70.
    EXPECT_EQ(client.bottom, 60);
    GetClientRect(free, &client);
    EXPECT_EQ(client.bottom, 70);
    MoveWindow(integral, 0, 0, 100, 95, true);
    GetClientRect(integral, &client);
    // The cut is made again on every resize: 95 holds four whole items, 80 pixels.
    EXPECT_EQ(client.bottom, 80);
    DestroyWindow(integral);
    DestroyWindow(free);
}

TEST_F(StandardControls, SetRedrawHoldsPaintingUntilItIsOn) {
    const HWND l = list(LBS_OWNERDRAWFIXED);
    // Paints the empty list first, so that no earlier paint request can be mistaken for one caused
    // by the items added below.
    UpdateWindow(l);
    take();
    SendMessage(l, WM_SETREDRAW, 0, 0);
    for (int i = 1; i <= 3; ++i) SendMessage(l, LB_ADDSTRING, 0, i);
    UpdateWindow(l);
    // The paint asked for while redrawing is off draws nothing, though three items were added.
    EXPECT_EQ(take(), std::vector<std::string>{});
    SendMessage(l, WM_SETREDRAW, 1, 0);
    UpdateWindow(l);
    // Switching it on is enough to bring up all that was held back, and each item is drawn once.
    EXPECT_EQ(take(), (std::vector<std::string>{"draw 0 data 1", "draw 1 data 2", "draw 2 data 3"}));
    DestroyWindow(l);
}

TEST_F(StandardControls, ComboRoutesToItsListAndDrawsItsFieldThroughTheOwner) {
    const HWND c = CreateWindowEx(0, COMBOBOX_CLASS,
                                  WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL, 0, 0,
                                  120, 150, parent);
    ASSERT_NE(c, 0u);
    SetWindowLong(c, GWL_ID, 42);
    EXPECT_EQ(take(), (std::vector<std::string>{"measure -1 data 0 combo", "measure 0 data 0 combo"}))
        << "the field, then the fixed items";
    EXPECT_EQ(GetComboEditWindow(c), 0u) << "a drop-down list has no edit child";
    const HWND l = GetComboListWindow(c);
    ASSERT_NE(l, 0u);
    EXPECT_FALSE(IsWindowVisible(l));
    RECT client{};
    GetClientRect(c, &client);
    // The 150 pixels given at creation do not show in the closed window.
    EXPECT_EQ(client.bottom, 20) << "the window is the field's height";

    // Each call answers with the new item's index, and the data 100, 200 and 300 marks the items
    // in the lines checked later.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(SendMessage(c, CB_ADDSTRING, 0, i * 100), i - 1);
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 1, 0), 200);
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 7, 0), CB_ERR);
    // Selects again, so that the drawing checked below does not depend on what the refused index 7
    // left behind.
    SendMessage(c, CB_SETCURSEL, 1, 0);
    take();
    UpdateWindow(c);
    // Only the field is drawn, as the list is still hidden.
    EXPECT_EQ(take(), (std::vector<std::string>{"draw 1 data 200 combo field"}));

    // Height of the field and of items; a top index and extent through the list.
    EXPECT_EQ(SendMessage(c, CB_SETITEMHEIGHT, static_cast<std::uintptr_t>(-1), 24), CB_OKAY);
    // An item number of -1 stands for the field, so the new height changes the combo's window. The
    // items keep a height of their own, set with item number 0 below.
    GetClientRect(c, &client);
    EXPECT_EQ(client.bottom, 24);
    EXPECT_EQ(SendMessage(c, CB_GETITEMHEIGHT, static_cast<std::uintptr_t>(-1), 0), 24);
    EXPECT_EQ(SendMessage(c, CB_SETITEMHEIGHT, 0, 18), CB_OKAY);
    EXPECT_EQ(SendMessage(c, CB_GETITEMHEIGHT, 0, 0), 18);
    SendMessage(c, CB_SETHORIZONTALEXTENT, 250, 0);
    EXPECT_EQ(SendMessage(c, CB_GETHORIZONTALEXTENT, 0, 0), 250);

    // Dropping down, a choice in the list, closing up.
    SendMessage(c, CB_SHOWDROPDOWN, 1, 0);
    EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), 1);
    EXPECT_TRUE(IsWindowVisible(l));
    // Opening the list may make it paint, and the checks below are about the notices only.
    drawLog = false;
    take();
    // Items are now 18 high, so 2 * 18 + 2 = 38 falls into item 2.
    SendMessage(l, WM_LBUTTONDOWN, MK_LBUTTON, at(3, 2 * 18 + 2));
    SendMessage(l, WM_LBUTTONUP, 0, at(3, 2 * 18 + 2));
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(take(), (std::vector<std::string>{"notify 1", "notify 8"})) << "CBN_SELCHANGE, CBN_CLOSEUP";
    EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_FALSE(IsWindowVisible(l));
    SendMessage(c, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    // The focus notice comes before the drop-down notice. A press on the field itself opens the
    // list here, as there is no edit child to take it.
    EXPECT_EQ(take(), (std::vector<std::string>{"notify 3", "notify 7"})) << "CBN_SETFOCUS, CBN_DROPDOWN";
    // A quick second press comes as a double click (the class asks for them): it closes.
    SendMessage(c, WM_LBUTTONDBLCLK, MK_LBUTTON, at(5, 5));
    EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(take(), (std::vector<std::string>{"notify 8"})) << "CBN_CLOSEUP";

    // Two items stay, and they move up: at destruction below, 200 is deleted as item 0 and 300 as
    // item 1.
    EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(take(), (std::vector<std::string>{"delete 0 data 100 combo"}));
    DestroyWindow(c);
    EXPECT_EQ(take(), (std::vector<std::string>{"delete 0 data 200 combo", "delete 1 data 300 combo"}));
}

TEST_F(StandardControls, ComboEditChildFollowsTheSelectionAndReportsTyping) {
    const HWND c = CreateWindowEx(0, COMBOBOX_CLASS, WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_SORT, 0, 0, 120, 150,
                                  parent);
    ASSERT_NE(c, 0u);
    const HWND edit = GetComboEditWindow(c);
    ASSERT_NE(edit, 0u);
    EXPECT_EQ(GetParent(edit), c);
    // Sorted, these become Alpha 0, charlie 1 and delta 2, so selecting index 2 below must show
    // "delta".
    for (const char* text : {"delta", "Alpha", "charlie"}) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<std::intptr_t>(text));
    char buffer[32] = {};
    SendMessage(c, CB_GETLBTEXT, 0, reinterpret_cast<std::intptr_t>(buffer));
    EXPECT_STREQ(buffer, "Alpha");
    SendMessage(c, CB_SETCURSEL, 2, 0);
    // The combo box has no text apart from its field, so asking it gives what the edit child
    // shows.
    GetWindowText(c, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "delta");
    take();

    // Arrow keys in the edit move the selection and select the text shown; typing changes it.
    SendMessage(edit, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
    GetWindowText(edit, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "charlie");
    // All seven letters of "charlie" are selected, so a character typed now would replace them.
    EXPECT_EQ(SendMessage(c, CB_GETEDITSEL, 0, 0), MAKELPARAM(0, 7));
    // End drops that selection, and so the "x" is added to the word and does not replace it.
    SendMessage(edit, WM_KEYDOWN, VK_END, 0);
    SendMessage(edit, WM_CHAR, 'x', 0);
    GetWindowText(c, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "charliex");
    EXPECT_EQ(take(), (std::vector<std::string>{"notify 1", "notify 5"})) << "CBN_SELCHANGE, CBN_EDITCHANGE";
    SendMessage(c, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
    // Emptying the list empties the field as well, including what was typed into it.
    EXPECT_EQ(GetWindowText(edit, buffer, sizeof buffer), 0);
    DestroyWindow(c);
}

TEST_F(StandardControls, ComboListStaysOpenWhileTheFocusIsWithinTheCombo) {
    const HWND c = CreateWindowEx(0, COMBOBOX_CLASS, WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 0, 0, 120, 150, parent);
    ASSERT_NE(c, 0u);
    for (const char* text : {"one", "two"}) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<std::intptr_t>(text));
    const HWND edit = GetComboEditWindow(c);
    const HWND l = GetComboListWindow(c);
    RECT client{};
    GetClientRect(c, &client);
    // Four pixels from the right edge at half height lies on the arrow, beside the edit child.
    const std::intptr_t arrow = at(client.right - 4, client.bottom / 2);
    auto dropped = [&] { return SendMessage(c, CB_GETDROPPEDSTATE, 0, 0) == 1; };
    // The focus starts outside the combo box, so that the first press has to bring it in and
    // report it.
    SetFocus(parent);
    take();

    // A press on the arrow takes the focus into the field and opens the list.
    SendMessage(c, WM_LBUTTONDOWN, MK_LBUTTON, arrow);
    SendMessage(c, WM_LBUTTONUP, 0, arrow);
    EXPECT_TRUE(dropped());
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(take(), (std::vector<std::string>{"notify 3", "notify 7"})) << "CBN_SETFOCUS, CBN_DROPDOWN";
    // Moves between the combo box, its field and its list leave it open and tell nobody.
    for (HWND to : {c, edit, l}) {
        // Each of the three is asked for in turn, and each time the combo box passes the focus on
        // to its field.
        SetFocus(to);
        EXPECT_TRUE(dropped());
        EXPECT_EQ(GetFocus(), edit) << "the field holds the focus";
    }
    EXPECT_EQ(take(), std::vector<std::string>{});
    // A second press on the arrow closes it, the focus staying in the field.
    SendMessage(c, WM_LBUTTONDOWN, MK_LBUTTON, arrow);
    EXPECT_FALSE(dropped());
    EXPECT_EQ(GetFocus(), edit);
    // No CBN_KILLFOCUS here: the list closed but the focus did not leave.
    EXPECT_EQ(take(), (std::vector<std::string>{"notify 8"})) << "CBN_CLOSEUP";
    // The focus leaving the combo box closes it.
    SendMessage(c, CB_SHOWDROPDOWN, 1, 0);
    // Drops the notice from opening the list, so that only the closing ones are checked.
    take();
    SetFocus(parent);
    EXPECT_FALSE(dropped());
    EXPECT_EQ(take(), (std::vector<std::string>{"notify 8", "notify 4"})) << "CBN_CLOSEUP, CBN_KILLFOCUS";

    // A control that takes the focus on each press before the combo box sees it (closing the
    // list that way) still has its presses open and close the list.
    ASSERT_TRUE(SetMessageFilter(c, [&](HWND, const Message& m, bool& handled) -> std::intptr_t {
        // With the list open, this closes it before the combo box handles the same press. The
        // filter then lets the press through.
        if (m.id == WM_LBUTTONDOWN) SetFocus(parent);
        handled = false;
        return 0;
    }));
    // The second press is the hard one: by the time the combo box sees it the list is already
    // closed, and taking that at face value would open it again. The press has to count as the one
    // that closes it.
    for (bool open : {true, false, true}) {
        SendMessage(c, WM_LBUTTONDOWN, MK_LBUTTON, arrow);
        SendMessage(c, WM_LBUTTONUP, 0, arrow);
        EXPECT_EQ(dropped(), open);
        EXPECT_EQ(GetFocus(), edit);
    }
    // An empty filter takes the old one away, so the steps below run without the focus being
    // moved.
    SetMessageFilter(c, {});

    // F4, and Alt with an arrow, in the field open and close it; a plain arrow moves the
    // selection.
    SendMessage(c, CB_SHOWDROPDOWN, 0, 0);
    SendMessage(edit, WM_KEYDOWN, VK_F4, 0);
    EXPECT_TRUE(dropped());
    SendMessage(edit, WM_KEYDOWN, VK_F4, 0);
    EXPECT_FALSE(dropped());
    SendMessage(edit, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_FALSE(dropped());
    // Nothing was selected before, so a plain Down takes the first item, index 0.
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
    auto alt = std::make_unique<KeyStateTable>();
    alt->press(VK_MENU);
    // Alt is read from the key state source and not from the message, so the test swaps in a table
    // with Alt held. The source that it replaces is kept and must go back, or later tests would
    // run with Alt down. For that reason the checks in between are EXPECTs: a failed ASSERT would
    // return before the source is restored.
    auto previous = installKeyStateSource(std::move(alt));
    SendMessage(edit, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_TRUE(dropped());
    SendMessage(edit, WM_KEYDOWN, VK_UP, 0);
    EXPECT_FALSE(dropped());
    installKeyStateSource(std::move(previous));
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0) << "Alt with an arrow leaves the selection";
    DestroyWindow(c);
}

TEST_F(StandardControls, ComboKeepsItsArrowUncoveredAndQtsFocusOnItsField) {
    const HWND c = CreateWindowEx(0, COMBOBOX_CLASS, WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, 0, 0, 120, 150,
                                  parent);
    RECT client{};
    GetClientRect(c, &client);
    EXPECT_EQ(client.right, 120) << "the scroll style is the list's: no bar over the arrow";
    EXPECT_TRUE(GetWindowLong(GetComboListWindow(c), GWL_STYLE) & WS_VSCROLL);
    // The combo box hands the focus to its field, and Qt's focus stays there: no focus-in
    // of the combo box's own widget comes back to take it again.
    SetFocus(c);
    // Runs the queued events, so that a focus event that came back to the combo box would have had
    // its effect before the checks.
    drain();
    EXPECT_EQ(GetFocus(), GetComboEditWindow(c));
    // Qt reports a focus widget only while the application has an active window, which is not
    // certain offscreen, so the check is made only when it can hold.
    if (Window::fromHandle(parent)->isActiveWindow()) {
        EXPECT_EQ(QApplication::focusWidget(), Window::fromHandle(GetComboEditWindow(c)));
    }
    // If the combo box and its field kept passing the focus to each other, events would still be
    // queued here.
    EXPECT_FALSE(MessageLoop::inputPending()) << "nothing left going round";
    DestroyWindow(c);
}

TEST_F(StandardControls, ComboAnswersItsFieldsSelection) {
    const HWND c = CreateWindowEx(0, COMBOBOX_CLASS, WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 0, 0, 120, 150, parent);
    SetWindowText(c, "abcdef");
    struct Case {
        int start, end;  // CB_SETEDITSEL's words; a start of -1 leaves the caret where it was
        std::uint32_t s, t;
    } cases[] = {{1, 4, 1, 4}, {4, 1, 1, 4}, {0, -1, 0, 6}, {2, 99, 2, 6}, {-1, 0, 6, 6}};
    // The rows share one combo box and run in order. In the last row the caret stays at 6, where
    // the row before left it. The ends travel as 16-bit words, so the -1 has to be recognised
    // again in its 16-bit form.
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.start) + "," + std::to_string(k.end));
        EXPECT_EQ(SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(k.start, k.end)), 1);
        std::uint32_t s = 99, t = 99;
        const std::intptr_t packed =
            SendMessage(c, CB_GETEDITSEL, reinterpret_cast<std::uintptr_t>(&s), reinterpret_cast<std::intptr_t>(&t));
        // The packed answer and the two pointers must tell the same, as they do for the edit
        // window itself.
        EXPECT_EQ(packed, MAKELPARAM(static_cast<int>(k.s), static_cast<int>(k.t)));
        EXPECT_EQ(std::make_pair(s, t), std::make_pair(k.s, k.t));
    }
    // What is typed replaces the selection, within the limit.
    SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(1, 3));
    SendMessage(GetComboEditWindow(c), WM_CHAR, 'X', 0);
    // "X" replaced "bc" and left "aXdef", five characters. A limit of 5 therefore cuts nothing,
    // but it leaves no room for the "Y" that follows.
    EXPECT_EQ(SendMessage(c, CB_LIMITTEXT, 5, 0), 1);
    SendMessage(GetComboEditWindow(c), WM_CHAR, 'Y', 0);
    char buffer[16] = {};
    GetWindowText(c, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "aXdef");
    // The refused character did not move the caret either.
    EXPECT_EQ(SendMessage(c, CB_GETEDITSEL, 0, 0), MAKELPARAM(2, 2));
    DestroyWindow(c);
    // A drop-down list has no field.
    const HWND list = CreateWindowEx(0, COMBOBOX_CLASS, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 120, 150, parent);
    EXPECT_EQ(SendMessage(list, CB_GETEDITSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessage(list, CB_SETEDITSEL, 0, MAKELPARAM(0, -1)), CB_ERR);
    DestroyWindow(list);
}

TEST_F(StandardControls, ComboHearsEveryMoveInsideItsListAndNamesItsChildren) {
    const HWND c = CreateWindowEx(0, COMBOBOX_CLASS, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 120, 150, parent);
    ASSERT_NE(c, 0u);
    for (const char* text : {"a", "b", "c"}) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<std::intptr_t>(text));
    int moves = 0;
    // The filter sits on the combo box, so it hears what the list reports to it, before the combo
    // box decides what to pass on to the owner.
    ASSERT_TRUE(SetMessageFilter(c, [&](HWND, const Message& m, bool& handled) -> std::intptr_t {
        if (m.id == WM_COMMAND && ((m.wParam >> 16) & 0xFFFF) == LBN_SELCHANGE) ++moves;
        handled = false;
        return 0;
    }));
    SendMessage(c, CB_SHOWDROPDOWN, 1, 0);
    const HWND l = GetComboListWindow(c);
    // Item 0 has its middle at h / 2 and item 1 at h + h / 2; the drag below goes from the one to
    // the other.
    const int h = static_cast<int>(SendMessage(c, CB_GETITEMHEIGHT, 0, 0));
    take();
    SendMessage(l, WM_LBUTTONDOWN, MK_LBUTTON, at(5, h / 2));
    SendMessage(l, WM_MOUSEMOVE, MK_LBUTTON, at(5, h + h / 2));
    SendMessage(l, WM_MOUSEMOVE, MK_LBUTTON, at(5, h + h / 2 + 1));  // the same item: no move
    SendMessage(l, WM_LBUTTONUP, 0, at(5, h + h / 2));
    EXPECT_EQ(moves, 2) << "each change of the selection inside the list";
    // The owner hears nothing while the button is down; the selection is reported at the release,
    // just before the list closes.
    EXPECT_EQ(take(), (std::vector<std::string>{"notify 1", "notify 8"})) << "the owner hears the choice once";
    SetMessageFilter(c, {});
    DestroyWindow(c);

    // Class names as registered; nothing for a handle that is no window.
    const HWND simple = CreateWindowEx(0, COMBOBOX_CLASS, WS_CHILD | WS_VISIBLE | CBS_SIMPLE, 0, 0, 120, 150, parent);
    char name[32] = "x";
    // The answer is the number of characters without the terminator.
    EXPECT_EQ(GetClassName(simple, name, sizeof name), 8);
    EXPECT_STREQ(name, "ComboBox");
    std::vector<std::string> children;
    // Walks the children in their window order, which puts the edit child before the list.
    for (HWND w = GetWindow(simple, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        GetClassName(w, name, sizeof name);
        children.push_back(name);
    }
    EXPECT_EQ(children, (std::vector<std::string>{"Edit", "ListBox"}));
    // Room for four characters holds three and the terminator, so the name is cut and the answer
    // is what was copied.
    EXPECT_EQ(GetClassName(simple, name, 4), 3);
    EXPECT_STREQ(name, "Com");
    DestroyWindow(simple);
    // The handle no longer names a window. The buffer is emptied too, so the "Com" from before
    // does not pass for an answer.
    EXPECT_EQ(GetClassName(simple, name, sizeof name), 0);
    EXPECT_STREQ(name, "");
}

TEST_F(StandardControls, FilterSeesTheMessagesFirst) {
    const HWND l = list(LBS_NOTIFY);
    SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<std::intptr_t>("one"));
    // Must outlive the list: the filter holds a reference to it and is still called while the
    // window is being destroyed.
    std::vector<std::uint32_t> seen;
    ASSERT_TRUE(SetMessageFilter(l, [&](HWND, const Message& m, bool& handled) -> std::intptr_t {
        seen.push_back(m.id);
        // For a swallowed message the filter's own 0 is the answer and the list does not act on
        // it.
        handled = m.id == WM_LBUTTONDOWN;  // swallowed; the rest goes on
        return 0;
    }));
    SendMessage(l, WM_LBUTTONDOWN, MK_LBUTTON, at(2, 2));
    // The question passes through the filter as well, which is why LB_GETCURSEL appears among the
    // messages seen.
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), LB_ERR) << "the list never saw the click";
    EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 0, 0), 0);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{WM_LBUTTONDOWN, LB_GETCURSEL, LB_SETCURSEL}));
    EXPECT_FALSE(SetMessageFilter(parent, {})) << "only the standard windows take filters";
    // Leaves only what the destruction sends.
    seen.clear();
    DestroyWindow(l);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{WM_DESTROY, WM_NCDESTROY})) << "the filter sees the window's end";
}

TEST_F(StandardControls, ListAndComboDrawTheirItemsAsTheGoldenImage) {
    const HWND l = list(WS_BORDER, 70, 62);
    const HWND c = CreateWindowEx(0, COMBOBOX_CLASS, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 90, 4, 90, 120, parent);
    // The helper places lists at the corner, so this one is moved to stand clear of the parent's
    // edge, beside the combo box.
    MoveWindow(l, 4, 4, 70, 62, true);
    for (const char* text : {"North", "East", "South", "West"}) {
        SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<std::intptr_t>(text));
        SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<std::intptr_t>(text));
    }
    // "East" is shown selected in the list and "South" in the combo's field, so the picture covers
    // selected and plain items as well as the field.
    SendMessage(l, LB_SETCURSEL, 1, 0);
    SendMessage(c, CB_SETCURSEL, 2, 0);
    // Queued work runs first, then the parent is painted, then whatever that caused is run, so
    // that the picture is taken of a window at rest.
    drain();
    UpdateWindow(parent);
    drain();
    // Compares with a stored picture, so an intended change to how these controls draw needs a new
    // one under this name.
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabTopLevel(Window::fromHandle(parent)),
                                                 "stdcontrols_list_combo"));
    DestroyWindow(c);
    DestroyWindow(l);
}

}  // namespace stdcontrolstest
