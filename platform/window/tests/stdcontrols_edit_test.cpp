// The "EDIT" window: its text and selection messages, typing and keys within the styles and
// the limit, EN_CHANGE, clicks and drags, and the selection it shows.
#include <string>
#include <vector>

#include "platform/gdi/syscolours.h"
#include "platform/window/stdcontrols.h"
#include "platform/window/tests/window_testing.h"

namespace editcoretest {

using namespace wintest;
namespace gdi = platform::gdi;

// Each test gets a fresh visible parent, puts edit windows in it through edit() and counts the
// EN_CHANGE notices the parent receives. The count covers all children together.
class EditWindow : public Windows {
protected:
    void SetUp() override {
        Windows::SetUp();
        // The hook only listens: handled stays false, so the parent deals with each message as
        // usual.
        onMessage = [this](HWND, const Message& m, bool& handled) -> std::intptr_t {
            if (m.id == WM_COMMAND && ((m.wParam >> 16) & 0xFFFF) == EN_CHANGE) ++changes;
            handled = false;
            return 0;
        };
        parent = make(WS_VISIBLE, 200, 100);
    }
    // The count is cleared after the text is set, because a one-line field tells its parent about
    // that too. It also means that making a second field restarts the count for the first.
    HWND edit(std::uint32_t style, const char* text = "") {
        const HWND e = CreateWindowEx(0, EDIT_CLASS, WS_CHILD | WS_VISIBLE | style, 0, 0, 160, 60, parent);
        EXPECT_NE(e, 0u);
        SetWindowText(e, text);
        changes = 0;
        return e;
    }
    static std::string text(HWND e) {
        char buffer[256];
        GetWindowText(e, buffer, sizeof buffer);
        return buffer;
    }
    // Asks for the selection both ways at once, through the two pointers and as the packed answer,
    // and checks that they agree. The packed form has 16 bits for each end, so it suits short
    // texts only.
    static std::pair<std::uint32_t, std::uint32_t> sel(HWND e) {
        std::uint32_t s = 99, t = 99;
        const auto packed = SendMessage(e, EM_GETSEL, reinterpret_cast<std::uintptr_t>(&s), reinterpret_cast<std::intptr_t>(&t));
        EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(packed)), s);
        EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(packed)), t);
        return {s, t};
    }
    // The cast keeps characters above 127 from being sign-extended into a huge wParam.
    static void type(HWND e, const std::string& keys) {
        for (char c : keys) SendMessage(e, WM_CHAR, static_cast<unsigned char>(c), 0);
    }

    HWND parent = 0;
    int changes = 0;
};

TEST_F(EditWindow, SelectionMessagesClampSwapAndDeselect) {
    const HWND e = edit(0, "abcdef");
    EXPECT_EQ(GetClassLong(e, GCL_HCURSOR), static_cast<std::intptr_t>(LoadCursor(IDC_ARROW)));
    struct Case {
        int start, end;
        std::uint32_t s, t;
    } cases[] = {{1, 4, 1, 4}, {4, 1, 1, 4}, {0, -1, 0, 6}, {2, 99, 2, 6}, {3, 3, 3, 3}, {-1, 5, 3, 3}};
    // The cases share one window and their order counts. A start of -1 only drops the selection
    // and leaves the caret, so the last row gives 3, 3 because the row before put it there. An end
    // of 99 is cut to the length, 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.end));
        SendMessage(e, EM_SETSEL, static_cast<std::uintptr_t>(c.start), c.end);
        EXPECT_EQ(sel(e), std::make_pair(c.s, c.t));
    }
    EXPECT_EQ(changes, 0);

    // Replacing: the selection goes, the caret follows the new text, the parent hears.
    SendMessage(e, EM_SETSEL, 1, 3);
    // The range 1 to 3 is "bc", so the result is "a" + "XYZ" + "def" and the caret lands at 1 + 3
    // = 4.
    SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<std::intptr_t>("XYZ"));
    EXPECT_EQ(text(e), "aXYZdef");
    EXPECT_EQ(sel(e), std::make_pair(4u, 4u));
    EXPECT_EQ(changes, 1);
    // Nothing to replace and nothing given: no change.
    SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<std::intptr_t>(""));
    EXPECT_EQ(changes, 1);

    // The limit cuts what is typed or replaced, not what is set.
    SendMessage(e, EM_LIMITTEXT, 8, 0);
    SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<std::intptr_t>("123"));
    // The text had 7 characters and the limit is 8, so only the "1" of "123" fits. The "9" typed
    // next finds the field full and is dropped.
    EXPECT_EQ(text(e), "aXYZ1def");
    type(e, "9");
    EXPECT_EQ(text(e), "aXYZ1def");
    SetWindowText(e, "0123456789");
    EXPECT_EQ(text(e), "0123456789");
    EXPECT_EQ(sel(e), std::make_pair(0u, 0u)) << "setting the text puts the caret at the start";
    EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 10);
}

TEST_F(EditWindow, TypingKeepsToTheStyles) {
    // The last number is the count of EN_CHANGE notices: one for each key that altered the text,
    // none for a key that was ignored. In the multi-line row the last backspace takes back the
    // whole line break, leaving "a" after five changes.
    struct Case {
        const char* name;
        std::uint32_t style;
        std::string keys;
        std::string text;
        int changes;
    } cases[] = {
        {"plain", 0, "ab\bc", "ac", 4},
        {"enter and tab need several lines", 0, "a\r\tb", "ab", 2},
        {"several lines", ES_MULTILINE, "a\rb\b\b", "a", 5},
        {"read-only", ES_READONLY, "ab\b", "", 0},
        {"backspace at the start", 0, "\b", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND e = edit(c.style);
        type(e, c.keys);
        EXPECT_EQ(text(e), c.text);
        EXPECT_EQ(changes, c.changes);
        DestroyWindow(e);
    }

    // Keys: Home, End, arrows and Delete; a line break is one step.
    const HWND e = edit(ES_MULTILINE, "ab\r\ncd");
    // Position 4 is before the "c", as the break takes up positions 2 and 3. Left therefore goes
    // to 2, and Delete there removes both characters of the break.
    SendMessage(e, EM_SETSEL, 4, 4);
    SendMessage(e, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(sel(e), std::make_pair(2u, 2u));
    SendMessage(e, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(text(e), "abcd");
    SendMessage(e, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(sel(e), std::make_pair(4u, 4u));
    SendMessage(e, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(sel(e), std::make_pair(0u, 0u));
    // Of all these keys only Delete altered the text.
    EXPECT_EQ(changes, 1);
    // Setting the text of a multi-line field tells nobody; a one-line field tells its parent.
    SetWindowText(e, "new");
    EXPECT_EQ(changes, 1);
    const HWND one = edit(0);
    SetWindowText(one, "new");
    // edit() set the count back to 0, so this 1 comes from the one-line field alone.
    EXPECT_EQ(changes, 1);
}

TEST_F(EditWindow, PasswordCharacterAndClicks) {
    const HWND e = edit(ES_PASSWORD, "secret");
    EXPECT_EQ(SendMessage(e, EM_GETPASSWORDCHAR, 0, 0), '*');
    SendMessage(e, EM_SETPASSWORDCHAR, '#', 0);
    EXPECT_EQ(SendMessage(e, EM_GETPASSWORDCHAR, 0, 0), '#');
    EXPECT_EQ(text(e), "secret") << "the text stays as typed";

    // A click at the left puts the caret before the text, a drag to the far right selects it.
    SendMessage(e, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 5));
    EXPECT_EQ(GetFocus(), e);
    // The capture keeps the drag's moves coming even when the mouse leaves the window; it must be
    // gone once the button is up.
    EXPECT_EQ(GetCapture(), e);
    SendMessage(e, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 5));
    SendMessage(e, WM_LBUTTONUP, 0, MAKELPARAM(150, 5));
    // The point at 150 lies beyond the text, so the end of the drag is cut to the last position,
    // 6.
    EXPECT_EQ(sel(e), std::make_pair(0u, 6u));
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(EditWindow, SelectionShowsWhileFocusedOrWithNoHideSel) {
    const gdi::Colour highlight = gdi::GetSysColor(gdi::COLOR_HIGHLIGHT);
    // Repaints the window, then looks for the highlight colour along 40 pixels of one row near the
    // top. One match is enough, since the letters cover part of the background.
    auto shows = [&](HWND e) {
        UpdateWindow(e);
        const QImage& img = Window::fromHandle(e)->clientImage();
        int hl = 0;
        for (int x = 0; x < 40; ++x) {
            const QRgb v = img.pixel(x, 4);
            hl += gdi::RGB(qRed(v), qGreen(v), qBlue(v)) == highlight;
        }
        return hl > 0;
    };
    const HWND hides = edit(0, "WWWW");
    const HWND keeps = edit(ES_NOHIDESEL, "WWWW");
    for (HWND e : {hides, keeps}) SendMessage(e, EM_SETSEL, 0, -1);
    // With the focus on the parent neither field has it, so only the style can make a selection
    // show.
    SetFocus(parent);
    EXPECT_FALSE(shows(hides));
    EXPECT_TRUE(shows(keeps));
    SetFocus(hides);
    // Nothing was selected again in between: the hidden selection had been kept and the focus
    // brings it back.
    EXPECT_TRUE(shows(hides));
}

}  // namespace editcoretest
