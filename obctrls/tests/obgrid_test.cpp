// The grid: its cells, row and column settings, list members, sizing, suspended updates and
// legacy property set through the dispatch; its view: hit test, selection, mouse, scroll bars,
// the deferred SelChanged and the drawn picture.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "obctrls/OBGRID.h"
#include "obctrls/tests/obctrls_testing.h"
#include "platform/com/bstr.h"
#include "platform/com/errorinfo.h"
#include "platform/testing/golden.h"
#include "platform/window/control.h"
#include "platform/window/window.h"

namespace obgrid_test {

using namespace obtest;
namespace win = platform::win;
using com::HRESULT;
using com::Ptr;

// Fixture that drives an ObGrid mostly through its IDispatch, as a script or form would, and looks
// at the object's own fields where no property shows the state. A test first calls embed() if it
// needs a window or events, sets properties with put(), and reads them back with get(), number()
// or text(). Events land in sink; deferred ones arrive only after drain().
class Grid : public Controls {
protected:
    // Builds a grid that has no container yet. The returned IUnknown is cast down through
    // IOleObject, so the cast is right only for the identity pointer that comes from that base.
    // adopt() takes over the reference CreateControl handed out, without adding another.
    void SetUp() override {
        Controls::SetUp();
        FormWidgetsAttach();
        com::IUnknown* unknown = nullptr;
        ASSERT_EQ(CreateControl<ObGrid>(module(), nullptr, &unknown), com::S_OK);
        grid = Ptr<ObGrid>::adopt(static_cast<ObGrid*>(static_cast<com::IOleObject*>(unknown)));
    }
    // The container lets go of the control before the fixture drops its own reference, so the grid
    // outlives its embedding. The form widgets are detached last, when neither of them uses the
    // grid any more.
    void TearDown() override {
        container.reset();
        grid = nullptr;
        FormWidgetsDetach();
    }
    // One module state with an empty class list, built on first use and shared by every grid these
    // tests create, including the second one in the stream test.
    static com::ModuleState& module() {
        static com::ModuleState m{std::span<const com::ModuleClass>{}};
        return m;
    }
    // Embeds the grid in a container of that size, with a sink on its events.
    void embed(int width = 300, int height = 200) {
        // Pixel units keep the container's size in the same scale as the mouse and pixel
        // coordinates in the tests.
        container = std::make_unique<win::ControlContainer>(width, height, win::ContainerUnits::pixels);
        ASSERT_EQ(container->embed(grid->identity()), com::S_OK);
        sink = com::make_object<EventSink>();
        // The sink is connected after the embedding, so events fired while the control is being
        // embedded are not counted. The closing drain() empties the queue, so a test starts
        // without leftovers from the set-up.
        auto points = Ptr<com::IConnectionPointContainer>::query(grid->identity(), com::IID_IConnectionPointContainer);
        Ptr<com::IConnectionPoint> point;
        points->FindConnectionPoint(DIID__ObGridEvents, point.put());
        com::DWORD cookie = 0;
        point->Advise(sink->identity(), &cookie);
        drain();
    }

    // Calls a member by name the way a late-bound client does. The name goes through the member
    // table to a DISPID, and an unknown name fails the test with that name. The HRESULT is
    // returned unchecked so that tests can expect failures.
    HRESULT invoke(const char* name, com::WORD kind, std::vector<com::Variant> args, com::Variant* out = nullptr) {
        com::DISPID id = grid->member_table().id_of(com::utf16_from_utf8(name));
        EXPECT_NE(id, com::DISPID_UNKNOWN) << name;
        // DISPPARAMS holds arguments last to first: put("Cell", {0, 1, "B"}) arrives as "B", 1, 0.
        // args stays alive until Invoke has returned, and with it the strings and objects the
        // entries point to.
        std::vector<com::VARIANT> rev(args.rbegin(), args.rend());
        com::DISPID put = com::DISPID_PROPERTYPUT;
        com::DISPPARAMS p{rev.data(), nullptr, static_cast<com::UINT>(rev.size()), 0};
        // A property put must name its new value DISPID_PROPERTYPUT. After the reversal that value
        // is entry 0, where named arguments belong, and the indexes follow as positional ones.
        if (kind & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
            p.rgdispidNamedArgs = &put;
            p.cNamedArgs = 1;
        }
        com::Variant result;
        // No EXCEPINFO is passed, so a failing member's text is read from the thread's error
        // object by lastMessage().
        const HRESULT hr = grid->Invoke(id, com::IID_NULL, 0, kind, &p, &result, nullptr, nullptr);
        if (out) *out = result;
        return hr;
    }
    // The new value goes last in args, after any indexes.
    HRESULT put(const char* name, std::vector<com::Variant> args) {
        return invoke(name, com::DISPATCH_PROPERTYPUT, std::move(args));
    }
    // Expects success, so a read that should fail has to go through invoke().
    com::Variant get(const char* name, std::vector<com::Variant> args = {}) {
        com::Variant out;
        EXPECT_EQ(invoke(name, com::DISPATCH_PROPERTYGET, std::move(args), &out), com::S_OK) << name;
        return out;
    }
    HRESULT call(const char* name, std::vector<com::Variant> args) {
        return invoke(name, com::DISPATCH_METHOD, std::move(args));
    }
    // A result of another type gives a marker text, so the comparison fails visibly instead of
    // reading a wrong union member.
    std::string text(const char* name, std::vector<com::Variant> args = {}) {
        com::Variant v = get(name, std::move(args));
        return v.vt == com::VT_BSTR ? com::bstr_to_utf8(v.bstrVal) : "<not text>";
    }
    // Widens the small integer types to 32 bits. A true VT_BOOL comes out as -1, not 1, and a type
    // not tested for here is read as a 32-bit integer.
    std::int32_t number(const char* name, std::vector<com::Variant> args = {}) {
        com::Variant v = get(name, std::move(args));
        return v.vt == com::VT_I2 ? v.iVal : v.vt == com::VT_BOOL ? v.boolVal : v.lVal;
    }
    // Call it right after the failing member, before another call can replace the error object. It
    // gives an empty string when there is none.
    static std::string lastMessage() {
        auto info = com::take_error_info();
        return info ? com::read_error_info(info.get()).description : "";
    }
    // Counts since embed() connected the sink. The list is not cleared between steps, so later
    // steps compare with an earlier count or expect the running total.
    int events(com::DISPID id) const {
        int n = 0;
        for (const auto& e : sink->events) n += e.id == id;
        return n;
    }
    // Press and release at one point, with y in the high word and x in the low word as mouse
    // messages carry them. SendMessage returns after the grid has handled each message, so the
    // selection can be checked at once, while deferred events still need drain().
    void click(int x, int y) {
        const std::intptr_t at = (y << 16) | x;
        win::SendMessage(grid->window(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
        win::SendMessage(grid->window(), win::WM_LBUTTONUP, 0, at);
    }

    Ptr<ObGrid> grid;
    std::unique_ptr<win::ControlContainer> container;
    Ptr<EventSink> sink;
};

com::Variant V(std::int32_t v) {
    return com::Variant(v);
}
com::Variant S(const std::string& s) {
    return com::Variant::from_utf8(s);
}
// adopt() takes a reference over, so one is added first and the caller keeps its own.
com::Variant D(com::IDispatch* d) {
    d->AddRef();
    return com::Variant::adopt(d);
}
// A string rather than a char, so that it joins with + between cell texts. Reading a row gives one
// after each cell, the last included, while a write may leave the final one out.
const std::string sep(1, GRID_CELL_SEPARATOR);

// ---- data ----

TEST_F(Grid, NewGridHasThreeByThreeEmptyCellsWithVirtualRowLabels) {
    // Rows begin with virtual settings, so their labels are the row numbers from 1. Columns begin
    // with settings of their own, so their labels are empty.
    embed();
    EXPECT_EQ(number("Rows"), 3);
    EXPECT_EQ(number("Cols"), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(text("RowLabel", {V(i)}), std::to_string(i + 1));
        EXPECT_EQ(number("RowHeight", {V(i)}), 20);
        EXPECT_EQ(text("ColLabel", {V(i)}), "");
        EXPECT_EQ(number("ColWidth", {V(i)}), 50);
        EXPECT_EQ(text("Cell", {V(i), V(i)}), "");
    }
    EXPECT_EQ(number("HGridLineStyle"), ocGridLineSolid);
    EXPECT_EQ(number("FixedHeight"), -1) << "reads the virtual row flag";
    EXPECT_EQ(number("IntegralHeight"), 0);
    EXPECT_EQ(number("Sorted"), 0);
}

TEST_F(Grid, CellWritesFillRowsAsTheSeparatorsSay) {
    embed();
    ASSERT_EQ(put("List", {V(0), S("a" + sep + "b" + sep + "c")}), com::S_OK);
    EXPECT_EQ(text("Cell", {V(0), V(1)}), "b");
    ASSERT_EQ(put("Cell", {V(0), V(1), S("B")}), com::S_OK);
    EXPECT_EQ(text("List", {V(0)}), "a" + sep + "B" + sep + "c" + sep);
    // Cells in front of the written column read as empty but keep their separators, so "x" still
    // lands in column 2.
    ASSERT_EQ(put("Cell", {V(1), V(2), S("x")}), com::S_OK);
    EXPECT_EQ(text("List", {V(1)}), sep + sep + "x" + sep);
    // A write from column 1 spills into column 2 and drops what lies past the last column.
    ASSERT_EQ(put("Cell", {V(2), V(1), S("p" + sep + "q" + sep + "r")}), com::S_OK);
    EXPECT_EQ(text("List", {V(2)}), sep + "p" + sep + "q" + sep);
    // 0x81 inside a UTF-8 character is text, alone it separates.
    ASSERT_EQ(put("Cell", {V(1), V(0), S("\xC4\x81")}), com::S_OK);
    EXPECT_EQ(text("Cell", {V(1), V(0)}), "\xC4\x81");
    // Writing text without a separator changes its own cell and leaves the rest of the row.
    EXPECT_EQ(text("Cell", {V(1), V(2)}), "x");
    EXPECT_EQ(text("Cell", {V(0)}), "a" + sep + "B" + sep + "c" + sep) << "Row alone reads the row";
}

TEST_F(Grid, SuspendedWritesStoreAndOneFalseEndsEveryTrue) {
    embed();
    // Setting the flag to True twice does not nest: the single False further down must end the
    // suspension.
    ASSERT_EQ(put("DisableAutoUpdate", {com::Variant(true)}), com::S_OK);
    ASSERT_EQ(put("DisableAutoUpdate", {com::Variant(true)}), com::S_OK);
    ASSERT_EQ(put("List", {V(0), S("whole")}), com::S_OK);
    // Reads see suspended writes at once; it is the screen update that waits.
    ASSERT_EQ(put("Cell", {V(0), V(1), S("y")}), com::S_OK);
    EXPECT_EQ(text("Cell", {V(0), V(0)}), "whole");
    EXPECT_EQ(text("Cell", {V(0), V(1)}), "y");
    // Draining and then validating leaves the window with no dirty area, so the update rectangle
    // found below can come only from the False that follows.
    drain();
    win::ValidateRect(grid->window(), nullptr);
    ASSERT_EQ(put("DisableAutoUpdate", {com::Variant(false)}), com::S_OK);
    EXPECT_EQ(number("DisableAutoUpdate"), 0);
    win::RECT dirty{};
    EXPECT_TRUE(win::GetUpdateRect(grid->window(), &dirty, false)) << "updates resume with a repaint";
}

TEST_F(Grid, FewerColumnsHideCellsThatAWriteKeeps) {
    embed();
    for (int r = 0; r < 2; ++r) ASSERT_EQ(put("Cell", {V(r), V(2), S("z" + std::to_string(r))}), com::S_OK);
    ASSERT_EQ(put("Cols", {V(2)}), com::S_OK);
    // Cell is a property, so invoking it as a method is refused before its arguments matter.
    EXPECT_EQ(call("Cell", {}), com::DISP_E_MEMBERNOTFOUND);
    // Row 1 is written while its column 2 is hidden, and row 0 is left alone for comparison. Both
    // must show their old text when the third column comes back.
    ASSERT_EQ(put("Cell", {V(1), V(0), S("w")}), com::S_OK);
    ASSERT_EQ(put("Cols", {V(3)}), com::S_OK);
    EXPECT_EQ(text("Cell", {V(0), V(2)}), "z0");
    EXPECT_EQ(text("Cell", {V(1), V(2)}), "z1") << "kept through the write";
    EXPECT_EQ(text("Cell", {V(1), V(0)}), "w");
}

TEST_F(Grid, VirtualRowsRefuseWritesAndLeaveNoRecords) {
    embed();
    // The same write is refused in two ways. On a new grid it fails as a change to a virtual row;
    // after the settings have been switched off and on again it fails as a bad index, because row
    // 0 has no settings record left.
    EXPECT_EQ(put("RowHeight", {V(0), V(30)}), com::E_FAIL);
    EXPECT_EQ(lastMessage(), "Virtual row parameters cannot be modified");
    ASSERT_EQ(put("VirtualRowSettings", {com::Variant(false)}), com::S_OK);
    EXPECT_EQ(put("RowHeight", {V(0), V(30)}), com::S_OK);
    EXPECT_EQ(number("RowHeight", {V(0)}), 30);
    // With its own settings the row no longer shows its number, and no label has been stored for
    // it yet.
    EXPECT_EQ(text("RowLabel", {V(0)}), "");
    ASSERT_EQ(put("VirtualRowSettings", {com::Variant(true)}), com::S_OK);
    EXPECT_EQ(put("RowHeight", {V(0), V(30)}), com::E_INVALIDARG);
    EXPECT_EQ(lastMessage(), "Bad row or column index");
    // A width of 0 is accepted and then has no effect once the columns turn virtual: the width
    // reads as the virtual 100 and the label as the column number, 2 for index 1.
    EXPECT_EQ(put("ColWidth", {V(1), V(0)}), com::S_OK);
    ASSERT_EQ(put("VirtualColSettings", {com::Variant(true)}), com::S_OK);
    EXPECT_EQ(number("ColWidth", {V(1)}), 100);
    EXPECT_EQ(text("ColLabel", {V(1)}), "2");
    EXPECT_EQ(put("ColLabel", {V(0), S("x")}), com::E_INVALIDARG);
}

TEST_F(Grid, ListMembersTreatRowsAsItems) {
    embed();
    // Row labels and heights can be stored only when the rows have settings of their own.
    ASSERT_EQ(put("VirtualRowSettings", {com::Variant(false)}), com::S_OK);
    for (int r = 0; r < 3; ++r) {
        ASSERT_EQ(put("List", {V(r), S("row" + std::to_string(r))}), com::S_OK);
        ASSERT_EQ(put("ItemData", {V(r), V(100 + r)}), com::S_OK);
        ASSERT_EQ(put("RowLabel", {V(r), S("L" + std::to_string(r))}), com::S_OK);
        ASSERT_EQ(put("RowHeight", {V(r), V(21 + r)}), com::S_OK);
    }
    // Everything kept per row must move up together. Old row 2 becomes row 1 with its text, its
    // item data 102, its label L2 and its height 21 + 2 = 23.
    ASSERT_EQ(call("RemoveItem", {V(1)}), com::S_OK);
    EXPECT_EQ(number("ListCount"), 2);
    EXPECT_EQ(text("Cell", {V(1), V(0)}), "row2");
    EXPECT_EQ(number("ItemData", {V(1)}), 102);
    EXPECT_EQ(text("RowLabel", {V(1)}), "L2");
    EXPECT_EQ(number("RowHeight", {V(1)}), 23);
    // Without an index the item goes to the end: two rows become three and NewIndex reads 2.
    ASSERT_EQ(call("AddItem", {S("new")}), com::S_OK);
    EXPECT_EQ(number("Rows"), 3);
    EXPECT_EQ(number("NewIndex"), 2);
    // With the index of an existing row the count stays at 3 and that row reads the new text.
    ASSERT_EQ(call("AddItem", {S("again"), V(1)}), com::S_OK);
    EXPECT_EQ(number("Rows"), 3);
    EXPECT_EQ(text("Cell", {V(1), V(0)}), "again");
    EXPECT_EQ(call("AddItem", {S("x"), S("one")}), com::DISP_E_TYPEMISMATCH);
    // Column 5 does not exist in this grid, yet the read succeeds and answers -1.
    EXPECT_EQ(get("ColumnWidth", {V(5)}).lVal, -1);
}

TEST_F(Grid, IndexesOutsideTheGridFailAndChangeNothing) {
    embed();
    // A valid current row is set first, to show that the refused Row = 5 below does not disturb
    // it.
    ASSERT_EQ(put("Row", {V(1)}), com::S_OK);
    struct Case {
        const char* member;
        com::WORD kind;
        std::vector<com::Variant> args;
        HRESULT hr;
        const char* message;
    };
    // The grid is 3 by 3, so index 3 is the first one past the end. SelectedRows counts within the
    // selection instead: with nothing selected even 0 is out of range. Cell words its message
    // differently for a bad column than for a bad row.
    const Case cases[] = {
        {"Rows", com::DISPATCH_PROPERTYPUT, {V(-1)}, com::E_INVALIDARG, "Bad row or column count"},
        {"Cols", com::DISPATCH_PROPERTYPUT, {V(-2)}, com::E_INVALIDARG, "Bad row or column count"},
        {"Row", com::DISPATCH_PROPERTYPUT, {V(5)}, com::E_INVALIDARG, "Bad row or column index"},
        {"List", com::DISPATCH_PROPERTYGET, {V(3)}, com::E_INVALIDARG, "Bad row or column index"},
        {"ItemData", com::DISPATCH_PROPERTYGET, {V(-1)}, com::E_INVALIDARG, "Bad row or column index"},
        {"ItemData", com::DISPATCH_PROPERTYPUT, {V(7), V(1)}, com::E_INVALIDARG, "Bad row or column index"},
        {"Cell", com::DISPATCH_PROPERTYGET, {V(9)}, com::E_INVALIDARG, "Bad row or column index"},
        {"Cell", com::DISPATCH_PROPERTYGET, {V(0), V(3)}, com::E_INVALIDARG, "Bad row/column index"},
        {"RemoveItem", com::DISPATCH_METHOD, {V(3)}, com::E_INVALIDARG, "Bad row or column index"},
        {"ColorScheme", com::DISPATCH_PROPERTYPUT, {V(4)}, com::E_INVALIDARG, "Bad color scheme setting"},
        {"Selected", com::DISPATCH_PROPERTYPUT, {V(3), com::Variant(true)}, com::E_INVALIDARG, "Bad row index"},
        {"IsColSelected", com::DISPATCH_PROPERTYPUT, {V(-1), com::Variant(true)}, com::E_INVALIDARG,
         "Bad column index"},
        {"SelectedRows", com::DISPATCH_PROPERTYGET, {V(0)}, com::E_INVALIDARG, "Bad row index"},
    };
    for (const Case& c : cases) {
        com::Variant out;
        EXPECT_EQ(invoke(c.member, c.kind, c.args, &out), c.hr) << c.member;
        // Read within the loop, since the next failing case leaves its own message.
        EXPECT_EQ(lastMessage(), c.message) << c.member;
    }
    EXPECT_EQ(number("Rows"), 3);
    EXPECT_EQ(number("Cols"), 3);
    EXPECT_EQ(number("Row"), 1) << "the current cell stays";
    EXPECT_EQ(number("ColorScheme"), 0);
    EXPECT_EQ(number("SelectedRowCount"), 0);
    // Row accepts -1 although other negative indexes are refused: it stands for no current row.
    ASSERT_EQ(put("Row", {V(-1)}), com::S_OK);
    EXPECT_EQ(number("Row"), -1);
}

TEST_F(Grid, AutoSizeFitsColumnsToTheirWidestCell) {
    embed();
    ASSERT_EQ(put("List", {V(0), S("a" + sep + "wide wide wide text" + sep + "b")}), com::S_OK);
    ASSERT_EQ(put("ColWidth", {V(2), V(200)}), com::S_OK);
    // Four times -1 covers the whole grid. Under asgOnlyIncreaseWidth column 1 grows to its long
    // text, while column 2 keeps 200 although its cell holds just "b".
    ASSERT_EQ(call("AutoSize", {V(-1), V(-1), V(-1), V(-1), V(asgWidth | asgOnlyIncreaseWidth)}), com::S_OK);
    EXPECT_EQ(number("ColWidth", {V(2)}), 200) << "never narrowed";
    const std::int32_t wide = number("ColWidth", {V(1)});
    EXPECT_GT(wide, 50);
    ASSERT_EQ(call("AutoSize", {V(-1), V(-1), V(-1), V(-1), V(asgWidth)}), com::S_OK);
    EXPECT_EQ(number("ColWidth", {V(1)}), wide);
    EXPECT_LT(number("ColWidth", {V(2)}), 30) << "narrowed to its cell";
    // Here the range runs backwards, its first argument 2 lying past its third, 1. The next call
    // runs past the grid's edge and fails with another code. Neither may leave updates suspended.
    EXPECT_EQ(call("AutoSize", {V(2), V(0), V(1), V(0), V(asgWidth)}), com::E_INVALIDARG);
    EXPECT_EQ(call("AutoSize", {V(0), V(0), V(0), V(5), V(asgWidth)}), com::E_FAIL);
    EXPECT_EQ(number("DisableAutoUpdate"), 0);
}

TEST_F(Grid, OutsideSizesAndRangesStayBounded) {
    embed();
    ASSERT_EQ(put("VirtualColSettings", {com::Variant(true)}), com::S_OK);
    EXPECT_EQ(call("AutoSize", {V(0), V(0), V(0), V(2000000000), V(asgColLabels)}), com::E_FAIL)
        << "a range past the grid ends at once";
    ASSERT_EQ(put("VirtualRowSettings", {com::Variant(false)}), com::S_OK);
    // Sizes out of range are clamped, not refused: the largest 32-bit height is stored as
    // GRID_MAX_SIZE and -50 as 0. This bounds the sums of row positions that painting, hit testing
    // and paging work with.
    ASSERT_EQ(put("RowHeight", {V(0), V(2147483647)}), com::S_OK);
    ASSERT_EQ(put("RowHeight", {V(1), V(-50)}), com::S_OK);
    ASSERT_EQ(put("RowLabelWidth", {V(-3)}), com::S_OK);
    EXPECT_EQ(number("RowHeight", {V(0)}), GRID_MAX_SIZE);
    EXPECT_EQ(number("RowHeight", {V(1)}), 0);
    // Forces a paint at once with the extreme sizes in place.
    win::InvalidateRect(grid->window(), nullptr, true);
    win::UpdateWindow(grid->window());
    EXPECT_EQ(grid->HitTest(10, 30).row, 0);
    win::SendMessage(grid->window(), win::WM_VSCROLL, win::SB_PAGEDOWN, 0);
    EXPECT_EQ(number("TopRow"), 0) << "row 0 fills the page";
}

TEST_F(Grid, LegacyPropertySetAppliesItsNamesAndMakesTheFont) {
    // A property is its type as 32 bits followed by its value, here always 32 bits wide as well.
    auto value = [](std::uint32_t vt, std::uint32_t v) {
        Bytes b;
        b.u32(vt).u32(v);
        return b;
    };
    Bytes face;
    // The length 6 counts the five letters and the closing zero.
    face.u32(com::VT_LPSTR).u32(6).text("Arial");
    Bytes size;
    // A currency value is a 64-bit integer in units of 1/10000, low half first, so 100000 is a
    // font size of 10 points.
    size.u32(com::VT_CY).u32(100000).u32(0);
    Bytes virtualCols;
    // True is 0xFFFF in 16 bits, and two zero bytes pad the value to 32.
    virtualCols.u32(com::VT_BOOL).u16(0xFFFF).u16(0);
    // Property 0 is the dictionary that gives the other identifiers their names; the grid goes by
    // these names and not by the numbers.
    const Bytes set = PropertySetBytes({
        {0, Dictionary({{2, "ColorScheme"}, {3, "FontName"}, {4, "FontSize"}, {5, "VirtualColSettings"},
                        {6, "Rows"}, {7, "TranslateColor(BackColor)"}, {8, "ScrollBars"}})},
        {2, value(com::VT_I4, 2)},
        {3, face},
        {4, size},
        {5, virtualCols},
        {6, value(com::VT_I4, 40)},
        {7, value(com::VT_I4, 0x123456)},
        {8, value(com::VT_BSTR, 0)},  // another type: skipped
    });
    auto stream = StreamOf(set);
    com::STGMEDIUM medium{};
    medium.tymed = com::TYMED_ISTREAM;
    medium.handle = stream.get();
    ASSERT_EQ(grid->SetData(nullptr, &medium, 0), com::S_OK);
    EXPECT_EQ(grid->m_nColorScheme, 2);
    EXPECT_TRUE(grid->m_bVirtualCols);
    EXPECT_EQ(grid->m_ColSettings.size(), 3u) << "the flag alone";
    // The set asks for 40 rows, but this name is not applied and the grid keeps its three.
    EXPECT_EQ(grid->Rows(), 3);
    EXPECT_EQ(grid->m_clrBack, 0x123456u);
    EXPECT_EQ(grid->m_nScrollBars, ocGridScrollBarAutomatic);
    com::IFont* font = grid->GridFont();
    ASSERT_NE(font, nullptr);
    com::BSTR name = nullptr;
    font->get_Name(&name);
    EXPECT_EQ(com::bstr_to_utf8(name), "Arial");
    com::SysFreeString(name);
    com::CY cy{};
    font->get_Size(&cy);
    EXPECT_EQ(cy.int64, 100000);
    // The font name and size must end up as one font object, and the painter must hold a handle
    // made from it.
    EXPECT_NE(grid->m_pPainter->m_hFont, 0u);
}

// ---- view ----

TEST_F(Grid, HitTestNamesCellsLabelsAndResizeZones) {
    embed();
    ASSERT_EQ(put("VirtualRowSettings", {com::Variant(false)}), com::S_OK);
    // Labels 80 wide and 18 high; rows 20 high, columns 50 wide.
    struct Case {
        int x, y, code, row, col;
    };
    // Row 0 ends at y 38 and its resize zone runs from 35 to 43, so y 44 is already the label of
    // row 1. Column 0 ends at x 80 + 50 = 130, which puts x 128 in its zone. Past the last row or
    // column the code is "nowhere", but the index stays at the last one, as with y 150 and row 2.
    const Case cases[] = {
        {100, 30, GRID_HIT_CELL, 0, 0},        {140, 60, GRID_HIT_CELL, 2, 1},
        {10, 30, GRID_HIT_ROWLABEL, 0, 0},     {100, 5, GRID_HIT_COLLABEL, 0, 0},
        {10, 5, GRID_HIT_NOWHERE, 0, 0},       {10, 35, GRID_HIT_ROWRESIZE, 0, 0},
        {10, 43, GRID_HIT_ROWRESIZE, 0, 0},    {10, 44, GRID_HIT_ROWLABEL, 1, 0},
        {128, 5, GRID_HIT_COLRESIZE, 0, 0},    {100, 150, GRID_HIT_NOWHERE, 2, 0},
        {290, 30, GRID_HIT_NOWHERE, 0, 2},
    };
    for (const Case& c : cases) {
        const GridHit h = grid->HitTest(c.x, c.y);
        EXPECT_EQ(h.code, c.code) << c.x << "," << c.y;
        EXPECT_EQ(h.row, c.row) << c.x << "," << c.y;
        EXPECT_EQ(h.col, c.col) << c.x << "," << c.y;
    }
    ASSERT_EQ(put("ColFlags", {V(0), V(rcfFixedSize)}), com::S_OK);
    EXPECT_EQ(grid->HitTest(128, 5).code, GRID_HIT_COLLABEL) << "a fixed column has no zone";
}

TEST_F(Grid, ThreeSelectionChangesInOneTurnGiveOneSelChanged) {
    embed();
    ASSERT_EQ(put("Row", {V(0)}), com::S_OK);
    ASSERT_EQ(put("Col", {V(1)}), com::S_OK);
    ASSERT_EQ(put("Selected", {V(2), com::Variant(true)}), com::S_OK);
    // The event waits in the queue, so changes made before the next drain() share one.
    EXPECT_EQ(events(9), 0) << "deferred";
    drain();
    EXPECT_EQ(events(9), 1);
    ASSERT_EQ(put("Row", {V(-1)}), com::S_OK);
    drain();
    EXPECT_EQ(events(9), 2);
}

TEST_F(Grid, MouseSelectsCellsRowsAndLabelDrags) {
    embed();
    // Cell mode: press on (1, 1), drag to (3, 2) of five rows.
    ASSERT_EQ(put("Rows", {V(5)}), com::S_OK);
    // Cell positions come from the label sizes: y 45 - 18 = 27 is row 1 and x 140 - 80 = 60 is
    // column 1. The move to y 85 and x 190 gives 67 and 110, row 3 and column 2. The press sets
    // the anchor and the drag moves the current cell.
    win::SendMessage(grid->window(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, (45 << 16) | 140);
    win::SendMessage(grid->window(), win::WM_MOUSEMOVE, win::MK_LBUTTON, (85 << 16) | 190);
    win::SendMessage(grid->window(), win::WM_LBUTTONUP, 0, (85 << 16) | 190);
    EXPECT_EQ(grid->m_nAnchorRow, 1);
    EXPECT_EQ(grid->m_nAnchorCol, 1);
    EXPECT_EQ(grid->m_nCurRow, 3);
    EXPECT_EQ(grid->m_nCurCol, 2);
    EXPECT_TRUE(grid->IsCellSelected(2, 2));
    EXPECT_FALSE(grid->IsCellSelected(0, 1));
    EXPECT_EQ(events(3), 1);
    EXPECT_EQ(events(5), 1);
    EXPECT_EQ(events(1), 1);
    // Row mode: a click on a cell selects its row alone.
    ASSERT_EQ(put("SelMode", {V(ocGridSelModeRow)}), com::S_OK);
    ASSERT_EQ(put("MultiSelect", {V(0)}), com::S_OK);
    click(100, 65);
    EXPECT_EQ(grid->m_SelRows, (std::set<std::int32_t>{2}));
    EXPECT_EQ(grid->m_nCurRow, 2);
    // Row mode has no current column.
    EXPECT_EQ(grid->m_nCurCol, -1);
    // Extended: row labels 1 to 4 dragged, shown during the drag, stored at the release.
    ASSERT_EQ(put("MultiSelect", {V(2)}), com::S_OK);
    // Delivers the event still owed for the earlier changes, so that the count taken next belongs
    // to the drag alone.
    drain();
    const int before = events(9);
    win::SendMessage(grid->window(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, (45 << 16) | 10);
    win::SendMessage(grid->window(), win::WM_MOUSEMOVE, win::MK_LBUTTON, (105 << 16) | 10);
    EXPECT_TRUE(grid->IsCellSelected(3, 0));
    // During the drag the stored set holds only the pressed row; IsCellSelected() also takes in
    // the range being dragged.
    EXPECT_EQ(grid->m_SelRows, (std::set<std::int32_t>{1}));
    win::SendMessage(grid->window(), win::WM_LBUTTONUP, 0, (105 << 16) | 10);
    EXPECT_EQ(grid->m_SelRows, (std::set<std::int32_t>{1, 2, 3, 4}));
    drain();
    EXPECT_EQ(events(9), before + 1);
    // Simple: a click on a selected label removes it.
    ASSERT_EQ(put("MultiSelect", {V(1)}), com::S_OK);
    // y 65 lies in the label of row 2, past the resize zones of the rows around it.
    click(10, 65);
    EXPECT_EQ(grid->m_SelRows, (std::set<std::int32_t>{1, 3, 4}));
    // None mode: no MouseDown and no selection, but MouseUp and Click.
    ASSERT_EQ(put("SelMode", {V(ocGridSelModeNone)}), com::S_OK);
    const int downs = events(3), clicks = events(1);
    const std::int32_t row = grid->m_nCurRow, col = grid->m_nCurCol;
    click(100, 30);
    EXPECT_EQ(events(3), downs);
    EXPECT_EQ(events(1), clicks + 1);
    EXPECT_EQ(grid->m_nCurRow, row);
    EXPECT_EQ(grid->m_nCurCol, col);
    // The stored rows 1, 3 and 4 do not outlast the move to None mode.
    EXPECT_TRUE(grid->m_SelRows.empty());
}

TEST_F(Grid, DraggingARowEdgeResizesItDownToTen) {
    embed();
    ASSERT_EQ(put("VirtualRowSettings", {com::Variant(false)}), com::S_OK);
    // Row 0 spans 18..38: its zone is 35..43.
    win::SendMessage(grid->window(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, (36 << 16) | 10);
    EXPECT_EQ(grid->m_nMouseState, GRID_MOUSE_ROWRESIZE);
    // The height is the distance from the row's top to the pointer, 60 - 18 = 42, however far from
    // the edge the press was. At y 5 the pointer is above the row and the minimum of 10 applies.
    win::SendMessage(grid->window(), win::WM_MOUSEMOVE, win::MK_LBUTTON, (60 << 16) | 10);
    EXPECT_EQ(number("RowHeight", {V(0)}), 42);
    win::SendMessage(grid->window(), win::WM_MOUSEMOVE, win::MK_LBUTTON, (5 << 16) | 10);
    EXPECT_EQ(number("RowHeight", {V(0)}), 10);
    win::SendMessage(grid->window(), win::WM_LBUTTONUP, 0, (5 << 16) | 10);
    EXPECT_EQ(grid->m_nMouseState, GRID_MOUSE_IDLE);
    EXPECT_EQ(events(3), 0) << "a resize fires no MouseDown";
}

TEST_F(Grid, ScrollBarsRunOverTheWholeRangeAndTheThumbReachesTheLastRow) {
    embed();
    // A hundred rows of 20 need 2000 pixels in a window 200 high, so the bar appears; three rows
    // need only 60 and it goes away again.
    ASSERT_EQ(put("Rows", {V(100)}), com::S_OK);
    drain();
    EXPECT_TRUE(grid->m_bVBar);
    int lo = 0, hi = 0;
    win::GetScrollRange(grid->window(), win::SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, 32767);
    // The thumb position travels in the high word. The range is 0 to 32767 whatever the row count,
    // and its end means row 99, the last row itself and not the last full page.
    win::SendMessage(grid->window(), win::WM_VSCROLL, win::SB_THUMBTRACK | (32767u << 16), 0);
    EXPECT_EQ(number("TopRow"), 99);
    win::SendMessage(grid->window(), win::WM_VSCROLL, win::SB_TOP, 0);
    EXPECT_EQ(number("TopRow"), 0);
    win::SendMessage(grid->window(), win::WM_VSCROLL, win::SB_LINEDOWN, 0);
    EXPECT_EQ(number("TopRow"), 1);
    // Back from row to position, row 1 of 99 steps is 32767 / 99 = 330, rounded down.
    EXPECT_EQ(win::GetScrollPos(grid->window(), win::SB_VERT), 32767 / 99);
    ASSERT_EQ(put("Rows", {V(3)}), com::S_OK);
    drain();
    EXPECT_FALSE(grid->m_bVBar);
}

// Takes the pixel from the window's client image and drops the alpha byte, so colours compare as
// plain 0xRRGGBB.
QRgb Pixel(win::HWND window, int x, int y) {
    return win::Window::fromHandle(window)->clientImage().pixel(x, y) & 0xFFFFFF;
}

TEST_F(Grid, RowLabelsAlignVerticallyByTheirFlags) {
    embed(300, 120);
    ASSERT_EQ(put("VirtualRowSettings", {com::Variant(false)}), com::S_OK);
    ASSERT_EQ(put("RowHeight", {V(0), V(60)}), com::S_OK);
    ASSERT_EQ(put("RowLabel", {V(0), S("X")}), com::S_OK);
    struct Case {
        std::int32_t flags;
        int low, high;  // where the label's first dark pixel row may lie
    };
    // The label cell spans y 18 to 78.
    for (const Case& c : {Case{0, 18, 30}, Case{rcfVCentre, 38, 52}, Case{rcfBottom, 56, 78}}) {
        ASSERT_EQ(put("RowFlags", {V(0), V(c.flags)}), com::S_OK);
        win::InvalidateRect(grid->window(), nullptr, true);
        win::UpdateWindow(grid->window());
        int first = -1, right = 0;
        // Scans from the top, inside the label's borders, and stops after the first row with a
        // dark pixel. The inner loop finishes that row, so right ends at its rightmost dark pixel.
        // If no text was drawn, first stays -1 and the lower bound fails.
        for (int y = 19; y < 76 && first < 0; ++y)
            for (int x = 3; x < 76; ++x)
                if (qRed(Pixel(grid->window(), x, y)) < 80) {
                    first = y;
                    right = std::max(right, x);
                }
        EXPECT_GE(first, c.low) << c.flags;
        EXPECT_LE(first, c.high) << c.flags;
        EXPECT_LT(right, 30) << "still at the left";
    }
}

TEST_F(Grid, GridLinesDrawAsNamedAndThePictureSchemeFallsBackToBackColor) {
    embed(300, 120);
    // Property changes are checked on a full repaint done on the spot, without waiting for the
    // queue.
    const auto paint = [&] {
        win::InvalidateRect(grid->window(), nullptr, true);
        win::UpdateWindow(grid->window());
    };
    paint();
    // Row 0's line is at y 37, from the cells' left edge.
    for (int x = 81; x < 120; ++x) ASSERT_EQ(Pixel(grid->window(), x, 37), 0u) << "solid by default, x " << x;
    ASSERT_EQ(put("HGridLineStyle", {V(ocGridLineDotted)}), com::S_OK);
    paint();
    int gaps = 0;
    // The 39 pixels from 81 to 119 lie within column 0, so no vertical line is counted.
    for (int x = 81; x < 120; ++x) gaps += Pixel(grid->window(), x, 37) != 0u;
    EXPECT_GT(gaps, 10) << "dotted";
    // Pure green reads the same in red-first and blue-first order, so the colour set can be
    // compared with the pixel directly.
    ASSERT_EQ(put("BackColor", {V(0x00FF00)}), com::S_OK);
    ASSERT_EQ(put("ColorScheme", {V(3)}), com::S_OK);
    paint();
    EXPECT_EQ(Pixel(grid->window(), 100, 25), 0x00FF00u) << "no picture: the cells take BackColor";
}

TEST_F(Grid, StreamCarriesTheMappedPropertiesAndListReadsFailAtDesignTime) {
    embed();
    com::FONTDESC desc;
    desc.lpstrName = u"Arial";
    desc.cySize.int64 = 90000;
    Ptr<com::IDispatch> font;
    ASSERT_EQ(com::OleCreateFontIndirect(&desc, com::IID_IDispatch, font.put_void()), com::S_OK);
    // The font is an object and is handed over by reference, hence PROPERTYPUTREF.
    ASSERT_EQ(invoke("Font", com::DISPATCH_PROPERTYPUTREF, {D(font.get())}), com::S_OK);
    ASSERT_EQ(put("Rows", {V(7)}), com::S_OK);
    ASSERT_EQ(put("ColorScheme", {V(2)}), com::S_OK);
    ASSERT_EQ(put("HGridLineStyle", {V(ocGridLineDotted)}), com::S_OK);
    ASSERT_EQ(put("VirtualColSettings", {com::Variant(true)}), com::S_OK);
    auto stream = com::MemStream::make();
    auto persist = Ptr<com::IPersistStreamInit>::query(grid->identity(), com::IID_IPersistStreamInit);
    // The property puts above must have marked the grid as changed; S_FALSE would mean there is
    // nothing to save.
    EXPECT_EQ(persist->IsDirty(), com::S_OK);
    ASSERT_EQ(persist->Save(stream.get(), 1), com::S_OK);

    com::IUnknown* unknown = nullptr;
    ASSERT_EQ(CreateControl<ObGrid>(module(), nullptr, &unknown), com::S_OK);
    auto other = Ptr<ObGrid>::adopt(static_cast<ObGrid*>(static_cast<com::IOleObject*>(unknown)));
    // Saving leaves the position at the end of the data, so it goes back to the start before the
    // second grid reads it.
    stream->Seek(0, com::STREAM_SEEK_SET, nullptr);
    auto otherPersist = Ptr<com::IPersistStreamInit>::query(other->identity(), com::IID_IPersistStreamInit);
    ASSERT_EQ(otherPersist->Load(stream.get()), com::S_OK);
    EXPECT_EQ(other->Rows(), 7);
    EXPECT_EQ(other->m_nColorScheme, 2);
    EXPECT_EQ(other->m_HGridLines.nStyle, ocGridLineDotted);
    EXPECT_TRUE(other->m_bVirtualCols);
    ASSERT_NE(other->GridFont(), nullptr);
    // Loading must give the painter a usable font handle too, not just restore the font object.
    EXPECT_NE(other->m_pPainter->m_hFont, 0u);

    // Design mode: the list-type reads refuse, the others answer.
    auto site = com::make_object<FakeSite>();
    site->hasUserMode = true;
    site->userMode = false;
    other->SetClientSite(site.get());
    // The helpers work on grid, so the loaded control takes its place for these reads. Afterwards
    // the site is taken off the loaded control before the swap back, while the site object still
    // exists.
    std::swap(grid, other);
    com::Variant out;
    for (const char* member : {"ListCount", "Row", "Count", "SelectedRowCount"})
        EXPECT_EQ(invoke(member, com::DISPATCH_PROPERTYGET, {}, &out), static_cast<HRESULT>(0x800A018A)) << member;
    EXPECT_EQ(invoke("List", com::DISPATCH_PROPERTYGET, {V(0)}, &out), static_cast<HRESULT>(0x800A018A));
    EXPECT_EQ(number("Rows"), 7);
    grid->SetClientSite(nullptr);
    std::swap(grid, other);
}

TEST_F(Grid, IconsTakeBitmapsOnlyAndFontNeedsOne) {
    com::Variant out;
    EXPECT_EQ(invoke("Font", com::DISPATCH_PROPERTYGET, {}, &out), com::E_FAIL) << "no font, no ambient";
    Ptr<com::IDispatch> empty;
    // A picture made without a description holds no bitmap, which makes it a valid object of the
    // wrong kind for Icons.
    ASSERT_EQ(com::OleCreatePictureIndirect(nullptr, com::IID_IDispatch, 0, empty.put_void()), com::S_OK);
    com::Variant before = get("Icons");
    EXPECT_EQ(put("Icons", {D(empty.get())}), com::E_FAIL);
    EXPECT_EQ(get("Icons").pdispVal, before.pdispVal) << "nothing changed";
    ASSERT_NE(grid->m_pIconStrip->m_hBitmap, 0u) << "the default icon set";
    EXPECT_EQ(put("Icons", {before}), com::S_OK) << "a copy of a bitmap picture";
    // The grid keeps a copy and not the object passed in, so the pointer changes. before still
    // holds the old picture, so its address cannot have been reused for the new one.
    EXPECT_NE(get("Icons").pdispVal, before.pdispVal);
}

TEST_F(Grid, MemberTableAgreesWithTheTypeLibrary) {
    const com::InterfaceDesc* itf = ObGrid::member_table().interface_desc();
    ASSERT_NE(itf, nullptr);
    // Comparing with an empty list makes a failure print the differences themselves.
    EXPECT_EQ(com::member_table_differences(ObGrid::member_table(), *itf), std::vector<std::string>{});
}

// Colour schemes 1 and 2 with a cell range and labels.
TEST_F(Grid, ColourSchemesDrawAlternatingBandsWithTheSelection) {
    for (const int scheme : {1, 2}) {
        SCOPED_TRACE(scheme);
        // Each scheme gets a fresh grid, so nothing set for scheme 1 shows in the picture of
        // scheme 2. The old container goes before SetUp() replaces the grid it holds.
        container.reset();
        SetUp();
        embed(300, 110);
        ASSERT_EQ(put("VirtualColSettings", {com::Variant(true)}), com::S_OK);
        ASSERT_EQ(put("ColorScheme", {V(scheme)}), com::S_OK);
        // OLE colours keep red in the low byte, so the alternate rows are dark red on pale pink.
        ASSERT_EQ(put("AlternateForeColor", {V(0x0000C0)}), com::S_OK);
        ASSERT_EQ(put("AlternateBackColor", {V(0xE0E0FF)}), com::S_OK);
        for (int r = 0; r < 3; ++r)
            ASSERT_EQ(put("List", {V(r), S("r" + std::to_string(r) + "a" + sep + "r" + std::to_string(r) + "b")}),
                      com::S_OK);
        ASSERT_EQ(put("Row", {V(0)}), com::S_OK);
        ASSERT_EQ(put("Col", {V(0)}), com::S_OK);
        // The current cell is (0, 0), so an anchor at (0, 1) selects the first two cells of row 0.
        grid->SetAnchor(0, 1);
        drain();
        win::UpdateWindow(grid->window());
        // The picture is taken of the container's window with the grid inside it, and is compared
        // with one stored image per scheme.
        QWidget* top = win::Window::fromHandle(container->window());
        ASSERT_NE(top, nullptr);
        EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(top),
                                                     "obgrid_scheme" + std::to_string(scheme)));
    }
}

}  // namespace obgrid_test
