/*
 * Implements the list box, the combo box and the edit box as window procedures over a State struct
 * each. A message goes first to the window's filter, if it has one, and what the filter leaves is
 * handled in windowProc through a short-lived accessor struct that holds the State and the window
 * handle. The combo box is built from the other two: it creates a list and, except for the
 * drop-down list style, an edit field, and writes its own handle into their State so that they
 * report to it. Item messages sent to the combo are passed on to the list, and a choice made in
 * the list comes back through onUserSelect, which updates the field before the owner hears of it.
 * Owners take part through messages that measure, compare, draw, colour and delete items, and
 * those calls may send messages back into the control. State is therefore brought up to date
 * before the owner is told wherever items are removed.
 */
#include "platform/window/stdcontrols.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/syscolours.h"
#include "platform/sys/sys.h"
#include "platform/win/keystate.h"
#include "platform/window/window_internal.h"

namespace platform::win {

namespace {

// The ids the combo gives its two children. The list's pick() uses the first when it reports a
// move to the combo.
constexpr int kComboListId = 1000;
constexpr int kComboEditId = 1001;
// Pixels at the right end of the combo's field taken by the drop button.
constexpr int kButtonWidth = 16;

// The word comes back signed: 0xFFFF gives -1, as a mouse left of or above the window needs.
// Callers that want 0 to 65535 mask the result again.
std::int16_t lowWord(std::intptr_t v) {
    return static_cast<std::int16_t>(v & 0xFFFF);
}
std::int16_t highWord(std::intptr_t v) {
    return static_cast<std::int16_t>((v >> 16) & 0xFFFF);
}

// ASCII letters folded: the list's own order and search rule.
int compareNoCase(const std::string& a, const std::string& b) {
    // Both sides are folded to lower case, so "B" sorts after "a", and '_' (0x5F) sorts before the
    // letters (from 0x61). The result is brought to -1, 0 or 1.
    const int c = sys::lowerAscii(a).compare(sys::lowerAscii(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// An empty prefix matches every text, so a search for it hits the first item tried.
bool startsNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && sys::equalsNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

// The size counts the closing zero: "Hello!" into 5 bytes stores "Hell" and returns 4. With no
// buffer or a size of 0 nothing is written.
std::intptr_t copyText(const std::string& text, std::uintptr_t size, char* buffer) {
    if (!buffer || size == 0) return 0;
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<std::intptr_t>(n);
}

int fontHeight(HWND window, gdi::Handle font) {
    const HDC dc = GetDC(window);
    gdi::DeviceContext* d = gdi::DeviceContext::fromHandle(dc);
    // The height used when there is no device context or no metrics.
    int h = 16;
    if (d) {
        // A font handle of 0 stands for the system font. The old font goes back before the device
        // context is released.
        const gdi::Handle old = d->SelectObject(font ? font : gdi::GetStockObject(gdi::SYSTEM_FONT));
        gdi::TextMetric tm;
        if (d->GetTextMetrics(tm)) h = tm.tmHeight;
        d->SelectObject(old);
    }
    ReleaseDC(window, dc);
    return h;
}

// One table for all three control types, keyed by window. Each control erases its entry on
// WM_NCDESTROY, so that the entry does not outlive the window.
std::map<HWND, MessageFilter>& filters() {
    static std::map<HWND, MessageFilter> f;
    return f;
}

// The filter first; what it leaves goes on. True (handled set) when it answered.
bool filtered(HWND window, const Message& m, bool& handled, std::intptr_t& result) {
    auto it = filters().find(window);
    if (it == filters().end() || !it->second) return false;
    MessageFilter f = it->second;  // it may remove itself
    // The filter starts with false, so one that does not set the flag lets the message go on to
    // the control.
    handled = false;
    result = f(window, m, handled);
    return handled;
}

// The background the owner picks through a WM_CTLCOLOR message (it may set the device
// context's colours too), or a solid brush of the system colour when it answers none.
void fillOwnerBackground(gdi::DeviceContext& d, HDC dc, HWND owner, std::uint32_t message, HWND self, const RECT& r,
                         int fallbackColour) {
    // The owner gets the device context in wParam and the control in lParam. A brush it returns
    // stays the owner's and is not deleted here, unlike the fallback brush below.
    const auto brush = static_cast<gdi::Handle>(
        SendMessage(owner, message, static_cast<std::uintptr_t>(dc), static_cast<std::intptr_t>(self)));
    if (brush && gdi::objectOf(brush)) {
        d.FillRect(r, brush);
        return;
    }
    const gdi::Handle own = gdi::CreateSolidBrush(gdi::GetSysColor(fallbackColour));
    d.FillRect(r, own);
    gdi::DeleteObject(own);
}

// A selected item's background, and its text colour.
void highlight(gdi::DeviceContext& d, const RECT& r) {
    // Leaves the highlight text colour selected, so callers put SaveDC and RestoreDC around it.
    const gdi::Handle hl = gdi::CreateSolidBrush(gdi::GetSysColor(gdi::COLOR_HIGHLIGHT));
    d.FillRect(r, hl);
    gdi::DeleteObject(hl);
    d.SetTextColor(gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT));
}

}  // namespace

// ---- the list box ----

struct ListBoxCore::State {
    // data is the item itself in an owner-drawn list without strings, and a value attached by the
    // owner otherwise. height counts just in lists of variable height, and selected just in those
    // of multiple selection.
    struct Item {
        std::string text;
        std::uintptr_t data = 0;
        int height = 0;
        bool selected = false;
    };
    std::vector<Item> items;
    std::uint32_t style = 0;
    // The index of the first item shown, kept between 0 and maxTop() by setTop and updateBars.
    int top = 0;
    // The item the keyboard acts from and the focus rectangle marks. It exists besides the
    // selection, as a list of multiple selection can move it without selecting.
    int caret = 0;
    // The fixed end of a range: Shift and dragging select from here to the item reached.
    int anchor = 0;
    // The selected item of a single-selection list, or -1. Lists of multiple selection use the
    // items' flags instead.
    int cursel = -1;
    int itemHeight = 16;
    // The width that can be scrolled to, in pixels; xOffset is how far it is scrolled now.
    int hExtent = 0;
    int xOffset = 0;
    gdi::Handle font = 0;
    // False holds back invalidate(), while items and selection still change.
    bool redraw = true;
    bool focused = false;
    bool tracking = false;
    bool changed = false;  // by the user since the button went down
    // Set while the list changes its own bars or size. Such a change can bring WM_SIZE back in,
    // which would start the same work again.
    bool inBars = false;
    // Inside a combo box: the combo answers for the list (records, notifications).
    HWND combo = 0;
    std::function<void(int)> onUserSelect;  // the combo's hook: a choice was made

    bool ownerDraw() const { return style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
    bool variable() const { return style & LBS_OWNERDRAWVARIABLE; }
    // Decides what an added lParam means: a string to copy, or the item's data itself.
    bool hasStrings() const { return !ownerDraw() || (style & LBS_HASSTRINGS); }
    bool multi() const { return style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
    bool extended() const { return style & LBS_EXTENDEDSEL; }
    int count() const { return static_cast<int>(items.size()); }
    // For lists of variable height the index must be valid, as it is not checked here.
    int heightOf(int i) const { return variable() ? items[i].height : itemHeight; }
};

ListBoxCore::ListBoxCore() : s_(std::make_unique<State>()) {}

// The window is destroyed from this body, while s_ still exists, because windowProc needs it to
// answer WM_DESTROY.
ListBoxCore::~ListBoxCore() {
    if (handle()) DestroyWindow(handle());
}

namespace {

// Made anew for each message; it owns nothing and works on the list's State by reference.
struct ListAccess {
    ListBoxCore& list;
    ListBoxCore::State& s;
    HWND self;

    // Inside a combo the messages about items go to the combo's parent and carry the combo's
    // handle, id and type, so the owner deals with one control, not with a hidden list.
    HWND owner() const { return s.combo ? GetParent(s.combo) : GetParent(self); }
    HWND itemWindow() const { return s.combo ? s.combo : self; }
    std::uint32_t ctlType() const { return s.combo ? ODT_COMBOBOX : ODT_LISTBOX; }
    std::uint32_t ctlId() const { return static_cast<std::uint32_t>(GetWindowLong(itemWindow(), GWL_ID)); }

    void notify(std::uint32_t code) {
        // A combo's list stays silent here: the combo learns of choices through onUserSelect and
        // the command sent in pick().
        if (s.combo || !(s.style & LBS_NOTIFY)) return;
        SendMessage(owner(), WM_COMMAND, MAKEWPARAM(ctlId(), code), static_cast<std::intptr_t>(self));
    }

    // With index -1 the answer becomes the height shared by all items, otherwise that of the one
    // item. The current height goes in as the default, so an owner that does not answer leaves it.
    // Heights are capped at 255.
    void measure(int index, std::uint32_t itemId) {
        MEASUREITEMSTRUCT mi{ctlType(), ctlId(), itemId, 0, static_cast<std::uint32_t>(s.itemHeight),
                             index >= 0 ? s.items[index].data : 0};
        SendMessage(owner(), WM_MEASUREITEM, ctlId(), reinterpret_cast<std::intptr_t>(&mi));
        if (index >= 0) s.items[index].height = static_cast<int>(std::min<std::uint32_t>(mi.itemHeight, 255));
        else s.itemHeight = static_cast<int>(std::min<std::uint32_t>(mi.itemHeight, 255));
    }

    // Negative when the new item goes before item i.
    int compare(const ListBoxCore::State::Item& item, int i) {
        // Lists with strings sort by text; others ask the owner to compare two data values.
        if (s.hasStrings()) return compareNoCase(item.text, s.items[i].text);
        // The new item has no index yet and is passed as -1; the existing one has its index i.
        COMPAREITEMSTRUCT ci{ctlType(), ctlId(), itemWindow(), static_cast<std::uint32_t>(-1), item.data,
                             static_cast<std::uint32_t>(i), s.items[i].data, 0x400};
        return static_cast<int>(SendMessage(owner(), WM_COMPAREITEM, ctlId(), reinterpret_cast<std::intptr_t>(&ci)));
    }

    // Gives the owner the chance to release what data refers to. A plain string item without data
    // has nothing to release and is skipped.
    void deleted(int index, const ListBoxCore::State::Item& item) {
        if (!s.ownerDraw() && item.data == 0) return;
        DELETEITEMSTRUCT di{ctlType(), ctlId(), static_cast<std::uint32_t>(index), itemWindow(), item.data};
        SendMessage(owner(), WM_DELETEITEM, ctlId(), reinterpret_cast<std::intptr_t>(&di));
    }

    RECT client() const {
        RECT r{};
        GetClientRect(self, &r);
        return r;
    }

    // Items from the top that fit whole (at least one).
    int visibleCount() const {
        const int h = client().bottom;
        // A client height of 100 with items 16 high gives 6. With variable heights the items are
        // counted from the current top, so the result changes as the list scrolls.
        if (!s.variable()) return std::max(1, h / std::max(1, s.itemHeight));
        int n = 0, y = 0;
        for (int i = s.top; i < s.count() && y + s.heightOf(i) <= h; ++i, ++n) y += s.heightOf(i);
        return std::max(1, n);
    }
    int maxTop() const {
        // Twenty items with six visible give 14: the last page then shows items 14 to 19.
        if (!s.variable()) return std::max(0, s.count() - visibleCount());
        // The first index from which the rest fits.
        const int h = client().bottom;
        // Walks back from the end while items fit. Heights 10, 40, 30, 20 in 55 pixels: 20 and 30
        // fit, 40 does not, so the answer is 2. If not even the last item fits, the bound below
        // still gives its index.
        int y = 0, i = s.count();
        while (i > 0 && y + s.heightOf(i - 1) <= h) y += s.heightOf(--i);
        return std::min(i, std::max(0, s.count() - 1));
    }

    // Positions are relative to the top item, so items above it get negative ones. With top 2 and
    // height 16, item 4 spans 32 to 48 and item 1 spans -16 to 0.
    RECT itemRect(int i) const {
        int y = 0;
        if (i >= s.top)
            for (int k = s.top; k < i; ++k) y += s.heightOf(k);
        else
            for (int k = i; k < s.top; ++k) y -= s.heightOf(k);
        const int width = std::max<int>(client().right, s.hExtent);
        return {-s.xOffset, y, width - s.xOffset, y + s.heightOf(i)};
    }

    // Gives the nearest item even for a miss and reports the miss through outside. A point above
    // the window gives the top item, one below the last item gives the last one, and an empty list
    // gives 0.
    int itemAt(int x, int y, bool* outside) const {
        *outside = false;
        const RECT c = client();
        if (x < 0 || x >= c.right || y < 0 || y >= c.bottom) *outside = true;
        if (s.count() == 0) {
            *outside = true;
            return 0;
        }
        int top = 0;
        // The walk does not stop at the window's lower edge. A drag below it therefore reaches
        // items further down, and pick() scrolls them into view.
        for (int i = s.top; i < s.count(); ++i) {
            const int h = s.heightOf(i);
            if (y < top + h) return y < 0 ? s.top : i;
            top += h;
        }
        *outside = true;
        return s.count() - 1;
    }

    void invalidate() {
        if (s.redraw) InvalidateRect(self, nullptr, true);
    }

    void updateBars() {
        if (s.inBars) return;
        // Taken before the bars are touched, since showing or hiding one resizes the client area
        // and sends WM_SIZE.
        s.inBars = true;
        const std::uint32_t style = static_cast<std::uint32_t>(GetWindowLong(self, GWL_STYLE));
        if (style & WS_VSCROLL) {
            // The range ends at the last usable top, not at the last item. With nothing to scroll
            // it is 0 to 0, or 0 to 1 when the style asks for the bar to stay.
            const int most = maxTop();
            if (most > 0) SetScrollRange(self, SB_VERT, 0, most, true);
            else if (s.style & LBS_DISABLENOSCROLL) SetScrollRange(self, SB_VERT, 0, 1, true);
            else SetScrollRange(self, SB_VERT, 0, 0, true);
            // maxTop() is asked again, because setting the range may have changed the client area.
            s.top = std::clamp(s.top, 0, std::max(0, maxTop()));
            SetScrollPos(self, SB_VERT, s.top, true);
        }
        if (style & WS_HSCROLL) {
            const int width = client().right;
            const int most = std::max(0, s.hExtent - width);
            if (most > 0) SetScrollRange(self, SB_HORZ, 0, most, true);
            else if (s.style & LBS_DISABLENOSCROLL) SetScrollRange(self, SB_HORZ, 0, 1, true);
            else SetScrollRange(self, SB_HORZ, 0, 0, true);
            // The client width is read again here for the same reason.
            s.xOffset = std::clamp(s.xOffset, 0, std::max(0, s.hExtent - client().right));
            SetScrollPos(self, SB_HORZ, s.xOffset, true);
        }
        s.inBars = false;
    }

    // Without LBS_NOINTEGRALHEIGHT a list of one item height cuts itself to whole items.
    void fitWholeItems() {
        if ((s.style & LBS_NOINTEGRALHEIGHT) || s.variable() || s.inBars || s.itemHeight <= 0) return;
        const int h = client().bottom;
        // A client height of 100 with items 16 high gives 96, so the window loses 4 pixels.
        const int whole = (h / s.itemHeight) * s.itemHeight;
        // Nothing is cut when the height is already whole, or when it is less than one item, which
        // would leave no list at all.
        if (whole == h || whole == 0) return;
        RECT w{};
        GetWindowRect(self, &w);
        s.inBars = true;
        // The surplus comes off the outer height, so the borders keep their size.
        SetWindowPos(self, 0, 0, 0, w.right - w.left, w.bottom - w.top - (h - whole),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        s.inBars = false;
    }

    void setTop(int top) {
        // Callers may pass values out of range, such as top - 1 or the item count. After the clamp
        // an unchanged top returns without a repaint.
        top = std::clamp(top, 0, std::max(0, maxTop()));
        if (top == s.top) return;
        s.top = top;
        updateBars();
        invalidate();
    }
    void ensureVisible(int i) {
        if (i < 0 || i >= s.count()) return;
        // An item above the view becomes the top one. One below it moves to the last row: item 10
        // with 6 rows gives top 5, showing 5 to 10.
        if (i < s.top) setTop(i);
        else if (i >= s.top + visibleCount()) setTop(i - visibleCount() + 1);
    }

    std::intptr_t insert(int index, const std::string& text, std::uintptr_t data, bool sorted) {
        // -1 stands for the end, and an index equal to the count is allowed too.
        if (index < -1 || index > s.count()) return LB_ERR;
        // With strings the text is copied and data starts at 0; without them the text stays empty
        // and data holds the value given.
        ListBoxCore::State::Item item{s.hasStrings() ? text : std::string(), s.hasStrings() ? 0 : data,
                                      s.itemHeight, false};
        int at = index < 0 ? s.count() : index;
        if (sorted && (s.style & LBS_SORT)) {
            at = s.count();
            // The new item goes before the first greater one, hence after its equals: "b" put into
            // a, b, c lands at index 2. The search is linear and assumes nothing about the order
            // of items already there.
            for (int i = 0; i < s.count(); ++i)
                if (compare(item, i) < 0) {
                    at = i;
                    break;
                }
        }
        s.items.insert(s.items.begin() + at, item);
        // After the insertion, because measure() reads and writes the item at its index.
        if (s.variable()) measure(at, static_cast<std::uint32_t>(at));
        // The stored indices move up with the items they mean. A cursel of -1 is below every
        // position and stays.
        if (s.cursel >= at) ++s.cursel;
        // The count is checked so that the first item of an empty list leaves caret and anchor at
        // 0 instead of pushing them to 1.
        if (s.caret >= at && s.count() > 1) ++s.caret;
        if (s.anchor >= at && s.count() > 1) ++s.anchor;
        updateBars();
        invalidate();
        return at;
    }

    std::intptr_t remove(int index) {
        if (index < 0 || index >= s.count()) return LB_ERR;
        // A copy, since the owner is told after the item has left the list and still gets its
        // data.
        const ListBoxCore::State::Item item = s.items[index];
        s.items.erase(s.items.begin() + index);
        deleted(index, item);
        // Removing the selected item leaves no selection; it does not pass to a neighbour.
        if (s.cursel == index) s.cursel = -1;
        else if (s.cursel > index) --s.cursel;
        // Follows its item down, and steps back when it would stand past the end: in five items a
        // caret at 4 becomes 3 after one removal.
        if (s.caret > index || s.caret >= s.count()) s.caret = std::max(0, s.caret - 1);
        if (s.anchor > index || s.anchor >= s.count()) s.anchor = std::max(0, s.anchor - 1);
        updateBars();
        invalidate();
        // The number of items left.
        return s.count();
    }

    void reset() {
        std::vector<ListBoxCore::State::Item> gone;
        // The list is emptied before the owner hears of the items, so a message it sends back
        // finds an empty list and not items already given up.
        gone.swap(s.items);
        s.cursel = -1;
        s.top = s.caret = s.anchor = 0;
        s.xOffset = 0;
        for (std::size_t i = 0; i < gone.size(); ++i) deleted(static_cast<int>(i), gone[i]);
        updateBars();
        invalidate();
    }

    // Single selection: one item or none.
    void selectOnly(int i) {
        if (s.multi()) {
            // With i = -1 no index matches and every flag is cleared.
            for (int k = 0; k < s.count(); ++k) s.items[k].selected = k == i;
        } else {
            s.cursel = i;
        }
        // Clearing the selection leaves the caret where it was.
        if (i >= 0) s.caret = i;
    }
    // The ends may come in either order and may lie outside the list; they are clipped to it.
    void selectRange(int from, int to, bool on) {
        if (from > to) std::swap(from, to);
        for (int k = std::max(0, from); k <= to && k < s.count(); ++k) s.items[k].selected = on;
    }
    bool isSelected(int i) const { return s.multi() ? s.items[i].selected : s.cursel == i; }

    // The user picked item i with the modifiers of the message.
    void pick(int i, bool shift, bool control, bool drag) {
        if (i < 0 || i >= s.count()) return;
        // The selection before and after is compared at the end, so that picking what was already
        // selected counts as no change.
        const auto before = snapshot();
        if (!s.multi()) {
            selectOnly(i);
        } else if (!s.extended()) {
            // In a plain multiple-selection list a click toggles the one item and leaves the rest.
            if (!drag) s.items[i].selected = !s.items[i].selected;
            s.caret = i;
        } else if (shift) {
            // Shift alone replaces the selection by the range, while Shift with Control adds the
            // range to it. The anchor stays: with anchor 2, item 5 gives 2 to 5, and item 1 after
            // that gives 1 to 2.
            if (!control)
                for (auto& item : s.items) item.selected = false;
            selectRange(s.anchor, i, true);
            s.caret = i;
        } else if (control && !drag) {
            s.items[i].selected = !s.items[i].selected;
            // Toggling also moves the anchor, so a following Shift range starts from this item.
            s.anchor = s.caret = i;
        } else if (drag) {
            // Built anew on each move, so that dragging back shrinks the range again.
            for (auto& item : s.items) item.selected = false;
            selectRange(s.anchor, i, true);
            s.caret = i;
        } else {
            selectOnly(i);
            // A plain click starts over: one item selected, and later ranges count from it.
            s.anchor = i;
        }
        // Before the comparison, so the list scrolls to the item even when the selection stays the
        // same.
        ensureVisible(i);
        if (snapshot() != before) {
            // Read on the button's release and after a key to decide whether the owner is told.
            s.changed = true;
            invalidate();
            // A combo's list tells the combo of every move, as the system's does.
            if (s.combo)
                SendMessage(s.combo, WM_COMMAND, MAKEWPARAM(kComboListId, LBN_SELCHANGE),
                            static_cast<std::intptr_t>(self));
        }
    }
    std::vector<bool> snapshot() const {
        std::vector<bool> v;
        for (int i = 0; i < s.count(); ++i) v.push_back(isSelected(i));
        return v;
    }

    void paint() {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(self, &ps);
        gdi::DeviceContext* d = gdi::DeviceContext::fromHandle(dc);
        // EndPaint is called on this path too, since each BeginPaint needs its partner.
        if (!d) {
            EndPaint(self, &ps);
            return;
        }
        const RECT c = client();
        // The whole client area is filled first, so the space below the last item is covered as
        // well.
        fillOwnerBackground(*d, dc, owner(), WM_CTLCOLORLISTBOX, self, c, gdi::COLOR_WINDOW);
        const bool enabled = IsWindowEnabled(self);
        int y = 0;
        // Draws from the top item until a row ends at or below the lower edge; the last row may be
        // cut off.
        for (int i = s.top; i < s.count() && y < c.bottom; ++i) {
            const RECT r = itemRect(i);
            y = r.bottom;
            const bool selected = isSelected(i);
            const bool focus = s.focused && i == s.caret;
            if (s.ownerDraw()) {
                DRAWITEMSTRUCT di{ctlType(),
                                  ctlId(),
                                  static_cast<std::uint32_t>(i),
                                  ODA_DRAWENTIRE,
                                  (selected ? ODS_SELECTED : 0u) | (focus ? ODS_FOCUS : 0u) | (enabled ? 0u : ODS_DISABLED),
                                  itemWindow(),
                                  dc,
                                  r,
                                  s.hasStrings() ? 0 : s.items[i].data};
                if (s.hasStrings()) di.itemData = s.items[i].data;
                // Saved for each item, so that fonts, colours or clipping the owner sets while
                // drawing do not carry over to the next one.
                const int saved = d->SaveDC();
                SendMessage(owner(), WM_DRAWITEM, ctlId(), reinterpret_cast<std::intptr_t>(&di));
                d->RestoreDC(saved);
                continue;
            }
            // Undoes the font and the highlight colour after each row.
            const int saved = d->SaveDC();
            if (selected) {
                highlight(*d, r);
            } else {
                d->SetTextColor(gdi::GetSysColor(enabled ? gdi::COLOR_WINDOWTEXT : gdi::COLOR_GRAYTEXT));
            }
            d->SetBkMode(gdi::TRANSPARENT);
            d->SelectObject(s.font ? s.font : gdi::GetStockObject(gdi::SYSTEM_FONT));
            d->TextOut(r.left + 2, r.top, s.items[i].text);
            // Last, so that the text does not cover the rectangle.
            if (focus) d->DrawFocusRect(r);
            d->RestoreDC(saved);
        }
        EndPaint(self, &ps);
    }

    // With a null buffer just the length is returned, which is how LB_GETTEXTLEN is answered. The
    // buffer's size is not known here: the caller must provide the length plus one byte for the
    // closing zero.
    std::intptr_t getText(int i, char* buffer) const {
        if (i < 0 || i >= s.count()) return LB_ERR;
        if (!s.hasStrings()) {
            // Without strings the "text" is the data value itself, and the length is that of a
            // pointer-sized integer.
            if (buffer) std::memcpy(buffer, &s.items[i].data, sizeof(std::uintptr_t));
            return sizeof(std::uintptr_t);
        }
        if (buffer) {
            std::memcpy(buffer, s.items[i].text.data(), s.items[i].text.size());
            buffer[s.items[i].text.size()] = 0;
        }
        return static_cast<std::intptr_t>(s.items[i].text.size());
    }

    std::intptr_t find(int start, std::intptr_t what, bool exact) const {
        const int n = s.count();
        if (n == 0) return LB_ERR;
        // A null pointer searches as an empty text. In a list without strings the value is
        // compared with each item's data instead.
        const std::string text = s.hasStrings() && what ? reinterpret_cast<const char*>(what) : "";
        for (int k = 1; k <= n; ++k) {
            // The search begins after start and wraps, trying start itself last: five items and
            // start 3 give 4, 0, 1, 2, 3. A start of -1 begins at item 0.
            const int i = ((start < 0 ? -1 : start) + k) % n;
            if (i < 0) continue;
            const bool hit = s.hasStrings()
                                 ? (exact ? compareNoCase(s.items[i].text, text) == 0 : startsNoCase(s.items[i].text, text))
                                 : s.items[i].data == static_cast<std::uintptr_t>(what);
            if (hit) return i;
        }
        return LB_ERR;
    }

    // The combo's hook and the notice to the owner exclude each other in effect, as notify() does
    // nothing inside a combo. A multiple-selection list passes its caret, since it has no single
    // choice.
    void userChoice() {
        if (s.onUserSelect) s.onUserSelect(s.multi() ? s.caret : s.cursel);
        notify(LBN_SELCHANGE);
    }

    std::intptr_t keyDown(int vk) {
        if (s.count() == 0) return 0;
        int target = s.caret;
        const int page = visibleCount();
        switch (vk) {
        case VK_UP: target = s.caret - 1; break;
        // In a single-selection list without a selection, Down picks the first item instead of the
        // one after the caret.
        case VK_DOWN: target = (s.multi() || s.cursel >= 0) ? s.caret + 1 : 0; break;
        case VK_HOME: target = 0; break;
        case VK_END: target = s.count() - 1; break;
        // A page is one row less than is visible, so one known row stays in view: with 6 rows the
        // step is 5.
        case VK_PRIOR: target = s.caret - std::max(1, page - 1); break;
        case VK_NEXT: target = s.caret + std::max(1, page - 1); break;
        case VK_SPACE:
            if (s.multi()) {
                s.changed = false;
                // Passed as if Control were down, so that an extended list toggles the item
                // instead of selecting it alone.
                pick(s.caret, false, true, false);
                if (s.changed) userChoice();
            }
            return 0;
        default: return 0;
        }
        // At either end the target stays the caret's item; the selection is then unchanged as a
        // rule, and no notice goes out.
        target = std::clamp(target, 0, s.count() - 1);
        s.changed = false;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        // Here the arrows move just the caret, and Space does the selecting.
        if (s.multi() && !s.extended()) {
            s.caret = target;
            ensureVisible(target);
            invalidate();
            return 0;
        }
        pick(target, shift, false, false);
        if (s.changed) userChoice();
        return 0;
    }
};

}  // namespace

// Answers the window messages and the LB_ messages of the list. Messages it does not know, and
// some it merely observes such as WM_SIZE, end with handled false, so that other processing can
// follow.
std::intptr_t ListBoxCore::windowProc(const Message& m, bool& handled) {
    std::intptr_t filteredResult = 0;
    if (filtered(handle(), m, handled, filteredResult)) return filteredResult;
    ListAccess a{*this, *s_, handle()};
    State& s = *s_;
    handled = true;
    switch (m.id) {
    case WM_CREATE:
        s.style = static_cast<std::uint32_t>(GetWindowLong(handle(), GWL_STYLE));
        if (s.style & LBS_NOREDRAW) s.redraw = false;
        // The font's height comes first, as it is the default the owner is offered when the items
        // are of one fixed height. Items of variable height are measured as they are inserted.
        s.itemHeight = fontHeight(handle(), s.font);
        if (s.style & LBS_OWNERDRAWFIXED) a.measure(-1, 0);  // once: every item is this high
        return 0;
    case WM_DESTROY:
        // Tells the owner of each item that needs releasing before the window is gone.
        a.reset();
        handled = false;
        return 0;
    case WM_NCDESTROY:
        filters().erase(handle());
        handled = false;
        return 0;
    case WM_SIZE:
        // The height is settled first, because the range of the vertical bar depends on it.
        a.fitWholeItems();
        a.updateBars();
        handled = false;
        return 0;
    case WM_PAINT:
        a.paint();
        return 0;
    case WM_SETREDRAW:
        s.redraw = m.wParam != 0;
        // Changes made while redrawing was off marked nothing for painting, so the whole list is
        // repainted when it comes back on.
        if (s.redraw) InvalidateRect(handle(), nullptr, true);
        return 0;
    case WM_SETFONT:
        s.font = static_cast<gdi::Handle>(m.wParam);
        // Owner-drawn lists keep the height the owner gave.
        if (!s.ownerDraw()) s.itemHeight = fontHeight(handle(), s.font);
        a.fitWholeItems();
        a.updateBars();
        if (m.lParam) a.invalidate();
        return 0;
    case WM_GETFONT:
        return static_cast<std::intptr_t>(s.font);
    case WM_SETFOCUS:
        // A combo box's list never keeps the focus: its combo box (its field) takes it back,
        // so that keys reach the field and the list stays open.
        if (s.combo && IsWindowEnabled(s.combo)) {
            SetFocus(s.combo);
            return 0;
        }
        s.focused = true;
        a.invalidate();
        a.notify(LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s.focused = false;
        a.invalidate();
        a.notify(LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        if (!s.combo) SetFocus(handle());
        // With the capture, moves and the release arrive even when the pointer has left the list.
        SetCapture(handle());
        s.tracking = true;
        // Cleared at the press and read at the release, so one notice covers the whole drag.
        s.changed = false;
        bool outside = false;
        const int i = a.itemAt(lowWord(m.lParam), highWord(m.lParam), &outside);
        // A press on the empty space below the items changes no selection.
        if (!outside) a.pick(i, m.wParam & MK_SHIFT, m.wParam & MK_CONTROL, false);
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (!s.tracking) return 0;
        bool outside = false;
        const int y = highWord(m.lParam);
        const int i = a.itemAt(std::max<int>(0, lowWord(m.lParam)), y, &outside);
        // Each move above the window scrolls up by one and picks the new top item. Below the
        // window the scrolling comes from pick(), which brings the item reached into view.
        if (y < 0) a.setTop(s.top - 1);
        if (!s.multi() || s.extended()) a.pick(y < 0 ? s.top : i, false, false, true);
        return 0;
    }
    case WM_LBUTTONUP:
        if (!s.tracking) return 0;
        s.tracking = false;
        if (GetCapture() == handle()) ReleaseCapture();
        // A combo's list reports the release even without a change, so clicking the item already
        // selected still closes the list.
        if (s.changed || s.combo) a.userChoice();
        return 0;
    case WM_LBUTTONDBLCLK:
        a.notify(LBN_DBLCLK);
        return 0;
    case WM_KEYDOWN:
        return a.keyDown(static_cast<int>(m.wParam));
    case WM_VSCROLL: {
        const int code = lowWord(static_cast<std::intptr_t>(m.wParam));
        int top = s.top;
        switch (code) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= a.visibleCount(); break;
        case SB_PAGEDOWN: top += a.visibleCount(); break;
        case SB_THUMBTRACK:
        // The position is 16 bits wide; the mask turns the signed word back into 0 to 65535.
        case SB_THUMBPOSITION: top = highWord(static_cast<std::intptr_t>(m.wParam)) & 0xFFFF; break;
        case SB_TOP: top = 0; break;
        // Past the last usable top on purpose: setTop cuts it down to maxTop().
        case SB_BOTTOM: top = s.count(); break;
        default: return 0;
        }
        a.setTop(top);
        return 0;
    }
    case WM_HSCROLL: {
        const int code = lowWord(static_cast<std::intptr_t>(m.wParam));
        int x = s.xOffset;
        switch (code) {
        case SB_LINELEFT: x -= 8; break;
        case SB_LINERIGHT: x += 8; break;
        case SB_PAGELEFT: x -= a.client().right; break;
        case SB_PAGERIGHT: x += a.client().right; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: x = highWord(static_cast<std::intptr_t>(m.wParam)) & 0xFFFF; break;
        default: return 0;
        }
        // Stays at 0 when the extent is no wider than the client area.
        s.xOffset = std::clamp(x, 0, std::max(0, s.hExtent - static_cast<int>(a.client().right)));
        a.updateBars();
        a.invalidate();
        return 0;
    }

    case LB_ADDSTRING:
        // The list may sort the new item in, and the result is the index where it landed.
        // LB_INSERTSTRING below keeps the place asked for, whatever the style.
        return a.insert(-1, s.hasStrings() && m.lParam ? reinterpret_cast<const char*>(m.lParam) : "",
                        static_cast<std::uintptr_t>(m.lParam), true);
    case LB_INSERTSTRING:
        return a.insert(static_cast<int>(static_cast<std::intptr_t>(m.wParam)),
                        s.hasStrings() && m.lParam ? reinterpret_cast<const char*>(m.lParam) : "",
                        static_cast<std::uintptr_t>(m.lParam), false);
    case LB_DELETESTRING:
        return a.remove(static_cast<int>(static_cast<std::intptr_t>(m.wParam)));
    case LB_RESETCONTENT:
        a.reset();
        return 0;
    case LB_GETCOUNT:
        return s.count();
    case LB_GETTEXT:
        return a.getText(static_cast<int>(static_cast<std::intptr_t>(m.wParam)), reinterpret_cast<char*>(m.lParam));
    case LB_GETTEXTLEN:
        return a.getText(static_cast<int>(static_cast<std::intptr_t>(m.wParam)), nullptr);
    case LB_GETITEMDATA: {
        const int i = static_cast<int>(static_cast<std::intptr_t>(m.wParam));
        return i >= 0 && i < s.count() ? static_cast<std::intptr_t>(s.items[i].data) : LB_ERR;
    }
    case LB_SETITEMDATA: {
        const int i = static_cast<int>(static_cast<std::intptr_t>(m.wParam));
        if (i < 0 || i >= s.count()) return LB_ERR;
        // The old value is just replaced; no WM_DELETEITEM goes out for it.
        s.items[i].data = static_cast<std::uintptr_t>(m.lParam);
        return LB_OKAY;
    }
    case LB_SETCURSEL: {
        const int i = static_cast<int>(static_cast<std::intptr_t>(m.wParam));
        if (s.multi()) return LB_ERR;
        // An index out of range clears the selection and returns LB_ERR.
        if (i < -1 || i >= s.count()) {
            s.cursel = -1;
            a.invalidate();
            return LB_ERR;
        }
        a.selectOnly(i);
        a.ensureVisible(i);
        a.invalidate();
        // Clearing with -1 also returns LB_ERR, although it has been done.
        return i < 0 ? LB_ERR : i;
    }
    case LB_GETCURSEL:
        // With multiple selection this is the caret's item, selected or not.
        if (s.multi()) return s.count() ? s.caret : LB_ERR;
        return s.cursel;
    case LB_SETSEL: {
        if (!s.multi()) return LB_ERR;
        const int i = static_cast<int>(m.lParam);
        // An index of -1 means every item; caret and anchor then stay where they are.
        if (i == -1) {
            a.selectRange(0, s.count() - 1, m.wParam != 0);
        } else {
            if (i < 0 || i >= s.count()) return LB_ERR;
            s.items[i].selected = m.wParam != 0;
            s.caret = s.anchor = i;
        }
        a.invalidate();
        return LB_OKAY;
    }
    case LB_GETSEL: {
        const int i = static_cast<int>(static_cast<std::intptr_t>(m.wParam));
        if (i < 0 || i >= s.count()) return LB_ERR;
        return a.isSelected(i) ? 1 : 0;
    }
    case LB_GETSELCOUNT: {
        if (!s.multi()) return LB_ERR;
        int n = 0;
        for (const auto& item : s.items) n += item.selected ? 1 : 0;
        return n;
    }
    case LB_GETSELITEMS: {
        if (!s.multi()) return LB_ERR;
        auto* out = reinterpret_cast<int*>(m.lParam);
        int n = 0;
        // wParam is the room in the caller's array, and no more indices than that are written.
        // With a null array they are just counted.
        for (int i = 0; i < s.count() && n < static_cast<int>(m.wParam); ++i)
            if (s.items[i].selected) {
                if (out) out[n] = i;
                ++n;
            }
        return n;
    }
    case LB_SELITEMRANGE:
        if (!s.multi()) return LB_ERR;
        // The two indices share lParam, 16 bits each, so this message reaches items up to 65535.
        // The part beyond the list is ignored.
        a.selectRange(lowWord(m.lParam) & 0xFFFF, highWord(m.lParam) & 0xFFFF, m.wParam != 0);
        a.invalidate();
        return LB_OKAY;
    case LB_SETANCHORINDEX:
    case LB_SETCARETINDEX: {
        const int i = static_cast<int>(static_cast<std::intptr_t>(m.wParam));
        if (i < 0 || i >= s.count()) return LB_ERR;
        (m.id == LB_SETANCHORINDEX ? s.anchor : s.caret) = i;
        // Moving the caret scrolls to it; moving the anchor does not.
        if (m.id == LB_SETCARETINDEX) a.ensureVisible(i);
        a.invalidate();
        return LB_OKAY;
    }
    case LB_GETANCHORINDEX:
        return s.anchor;
    case LB_GETCARETINDEX:
        return s.caret;
    case LB_GETTOPINDEX:
        return s.top;
    case LB_SETTOPINDEX: {
        const int i = static_cast<int>(static_cast<std::intptr_t>(m.wParam));
        // An empty list accepts 0 and nothing else.
        if (i < 0 || (s.count() > 0 && i >= s.count()) || (s.count() == 0 && i > 0)) return LB_ERR;
        a.setTop(i);
        return LB_OKAY;
    }
    case LB_GETHORIZONTALEXTENT:
        return s.hExtent;
    case LB_SETHORIZONTALEXTENT:
        s.hExtent = std::max(0, static_cast<int>(m.wParam));
        a.updateBars();
        a.invalidate();
        return 0;
    case LB_GETITEMHEIGHT: {
        const int i = static_cast<int>(static_cast<std::intptr_t>(m.wParam));
        // With variable heights an empty list answers the default height, while a wrong index in a
        // filled one is an error.
        if (s.variable()) return i >= 0 && i < s.count() ? s.items[i].height : (s.count() ? LB_ERR : s.itemHeight);
        return s.itemHeight;
    }
    case LB_SETITEMHEIGHT: {
        const int i = static_cast<int>(static_cast<std::intptr_t>(m.wParam));
        const int h = lowWord(m.lParam);
        // The same upper limit that measure() applies.
        if (h <= 0 || h > 255) return LB_ERR;
        if (s.variable()) {
            if (i < 0 || i >= s.count()) return LB_ERR;
            s.items[i].height = h;
        } else {
            s.itemHeight = h;
            // A new common height may leave part of an item at the bottom, so the window is cut
            // again.
            a.fitWholeItems();
        }
        a.updateBars();
        a.invalidate();
        return LB_OKAY;
    }
    case LB_GETITEMRECT: {
        const int i = static_cast<int>(static_cast<std::intptr_t>(m.wParam));
        // Index 0 is accepted in an empty list and gives the row its first item would take.
        if (i < 0 || i >= std::max(1, s.count()) || !m.lParam) return LB_ERR;
        *reinterpret_cast<RECT*>(m.lParam) = s.count() ? a.itemRect(i) : RECT{0, 0, a.client().right, s.itemHeight};
        return LB_OKAY;
    }
    case LB_ITEMFROMPOINT: {
        bool outside = false;
        const int i = a.itemAt(lowWord(m.lParam), highWord(m.lParam), &outside);
        // The index is in the low word and the miss in the high word: item 3 with the point
        // outside gives 0x10003.
        return (i & 0xFFFF) | ((outside ? 1 : 0) << 16);
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return a.find(static_cast<int>(static_cast<std::intptr_t>(m.wParam)), m.lParam, m.id == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        if (s.multi()) return LB_ERR;
        // Matches by prefix and starts after the index in wParam; on failure the selection stays
        // as it was.
        const std::intptr_t i = a.find(static_cast<int>(static_cast<std::intptr_t>(m.wParam)), m.lParam, false);
        if (i == LB_ERR) return LB_ERR;
        a.selectOnly(static_cast<int>(i));
        a.ensureVisible(static_cast<int>(i));
        a.invalidate();
        return i;
    }
    default:
        handled = false;
        return 0;
    }
}

// ---- the edit box's state: its own window's, or a combo box's field's ----

struct EditCore::State {
    // Bytes, not characters: widths, steps and positions all count single bytes.
    std::string text;
    std::uint32_t style = 0;
    // The end of the selection that stays put, as a byte offset from 0 to the text's size; caret
    // is the end that moves. When they are equal nothing is selected and the caret is drawn.
    std::size_t anchor = 0;
    std::size_t caret = 0;
    // The most bytes that typing or replacing may lead to; WM_SETTEXT does not apply it.
    std::size_t limit = 30000;
    // The character shown for each byte, or 0 to show the text itself.
    char password = 0;
    gdi::Handle font = 0;
    int lineHeight = 16;
    // Pixel width for each byte value in the current font, filled by measureFont(), so that
    // measuring text needs no device context.
    int widths[256] = {};
    int xOffset = 0;  // one line: pixels scrolled so that the caret stays in view
    // The first line shown, as a line index.
    int topLine = 0;
    bool focused = false;
    bool tracking = false;
    // The combo box whose field this is: it hears of the arrows and F4, and text it sets
    // brings no change notice.
    HWND combo = 0;

    std::size_t selStart() const { return std::min(anchor, caret); }
    std::size_t selEnd() const { return std::max(anchor, caret); }
    bool multi() const { return style & ES_MULTILINE; }
};

// ---- the combo box ----

struct ComboBoxCore::State {
    std::uint32_t style = 0;
    HWND edit = 0;
    HWND list = 0;
    // The same object that listOwned holds; both are cleared together on WM_DESTROY.
    ListBoxCore* listCore = nullptr;
    std::unique_ptr<ListBoxCore> listOwned;
    std::unique_ptr<EditCore> editOwned;
    int fieldHeight = 16;
    // Counts from the top of the field, as the creation height does; placeDropped() takes the
    // field's height off for the list.
    int dropHeight = 100;
    int ownHeight = 0;  // the window's height as the combo last set it
    bool dropped = false;
    // Set while layout() moves windows, because resizing the combo brings WM_SIZE, which calls
    // layout() again.
    bool sizing = false;
    bool focused = false;
    gdi::Handle font = 0;

    // The low two bits of the style hold the kind as a number, so it is compared as a whole and
    // not tested bit by bit.
    std::uint32_t kind() const { return style & 3; }
    bool ownerDraw() const { return style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE); }
    bool hasStrings() const { return !ownerDraw() || (style & CBS_HASSTRINGS); }
};

ComboBoxCore::ComboBoxCore() : s_(std::make_unique<State>()) {}

ComboBoxCore::~ComboBoxCore() {
    if (handle()) DestroyWindow(handle());
}

namespace {

struct ComboAccess {
    ComboBoxCore& combo;
    ComboBoxCore::State& s;
    HWND self;

    HWND owner() const { return GetParent(self); }
    std::uint32_t ctlId() const { return static_cast<std::uint32_t>(GetWindowLong(self, GWL_ID)); }
    void notify(std::uint32_t code) {
        SendMessage(owner(), WM_COMMAND, MAKEWPARAM(ctlId(), code), static_cast<std::intptr_t>(self));
    }
    std::intptr_t toList(std::uint32_t id, std::uintptr_t w, std::intptr_t l) {
        // CB_ERR before the list is created and after WM_DESTROY, so item messages at those times
        // fail quietly.
        return s.list ? SendMessage(s.list, id, w, l) : CB_ERR;
    }
    RECT client() const {
        RECT r{};
        GetClientRect(self, &r);
        return r;
    }
    // The selection field: the whole width less the button (none for the simple style).
    RECT field() const {
        RECT c = client();
        // A client width of 120 leaves 104 for the field and 16 for the button.
        RECT f{0, 0, c.right - (s.kind() == CBS_SIMPLE ? 0 : kButtonWidth), std::min<int>(c.bottom, s.fieldHeight)};
        return f;
    }
    std::string itemText(int i) {
        if (i < 0 || !s.hasStrings()) return {};
        // The length is asked for first and the buffer made one byte larger, as getText writes a
        // closing zero and does not check the room.
        const std::intptr_t n = toList(LB_GETTEXTLEN, static_cast<std::uintptr_t>(i), 0);
        if (n <= 0) return {};
        std::string text(static_cast<std::size_t>(n), '\0');
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
        toList(LB_GETTEXT, static_cast<std::uintptr_t>(i), reinterpret_cast<std::intptr_t>(buffer.data()));
        return std::string(buffer.data());
    }
    // The edit shows the selected item's text, all of it selected, so that typing replaces it.
    void showSelection() {
        const int sel = static_cast<int>(toList(LB_GETCURSEL, 0, 0));
        if (s.edit && s.hasStrings()) {
            // With no selection the text is empty, which clears the field. The edit sends no
            // change notice for this, since it knows it belongs to a combo.
            SendMessage(s.edit, WM_SETTEXT, 0, reinterpret_cast<std::intptr_t>(itemText(sel).c_str()));
            SendMessage(s.edit, EM_SETSEL, 0, -1);
        }
        InvalidateRect(self, nullptr, true);
    }

    void layout() {
        if (s.sizing) return;
        s.sizing = true;
        RECT c = client();
        const RECT f = field();
        if (s.edit) MoveWindow(s.edit, 0, 0, f.right, f.bottom, true);
        if (s.kind() == CBS_SIMPLE) {
            if (s.list) MoveWindow(s.list, 0, f.bottom, c.right, std::max<int>(0, c.bottom - f.bottom), true);
        } else {
            // Like the system's: the window is the field's height; the height asked for is
            // the dropped list's.
            RECT w{};
            GetWindowRect(self, &w);
            // What the frame adds to the client height. With a field of 18 and a frame of 4 the
            // window is to be 22 high.
            const int border = static_cast<int>(w.bottom - w.top - c.bottom);
            const int wanted = s.fieldHeight + border;
            const int height = static_cast<int>(w.bottom - w.top);
            if (height != wanted) {
                // Any height but the one the combo gave itself asks for the dropped list's,
                // smaller or larger; a new field height alone leaves it.
                if (height != s.ownHeight) s.dropHeight = height;
                // Recorded before the move. Created 120 high, the window becomes 22 and the list
                // keeps 120. If the field then grows to 24, the height 22 equals ownHeight, so the
                // 120 stays; a resize to 200 from outside becomes the new dropped height.
                s.ownHeight = wanted;
                // MoveWindow takes the parent's client coordinates, so the position is the
                // difference of the two client origins, less half the frame to get from the client
                // corner to the outer one.
                POINT at{0, 0};
                ClientToScreen(self, &at);
                POINT parentAt{0, 0};
                ClientToScreen(GetParent(self), &parentAt);
                MoveWindow(self, at.x - parentAt.x - border / 2, at.y - parentAt.y - border / 2, w.right - w.left, wanted,
                           true);
            }
            // Done even when the height was right already, because the width may have changed.
            placeDropped();
        }
        s.sizing = false;
    }
    void placeDropped() {
        if (!s.list || s.kind() == CBS_SIMPLE) return;
        RECT w{};
        GetWindowRect(self, &w);
        // The list starts at the combo's lower edge with the same width. A dropped height of 120
        // and a field of 18 leave 102, and at least one field height remains.
        MoveWindow(s.list, w.left, w.bottom, w.right - w.left, std::max(s.fieldHeight, s.dropHeight - s.fieldHeight),
                   true);
    }
    void drop(bool on) {
        // Asking for the state it already has sends no notices. The simple style has its list open
        // all the time.
        if (s.kind() == CBS_SIMPLE || on == s.dropped) return;
        if (on) {
            // Told before the list appears, so the owner can still fill it.
            notify(CBN_DROPDOWN);
            placeDropped();
            // Shown without being activated, so that the focus stays in the combo.
            ShowWindow(s.list, SW_SHOWNA);
            s.dropped = true;
            const int sel = static_cast<int>(toList(LB_GETCURSEL, 0, 0));
            // Scrolls the open list to the selected item.
            if (sel >= 0) toList(LB_SETTOPINDEX, static_cast<std::uintptr_t>(sel), 0);
        } else {
            ShowWindow(s.list, SW_HIDE);
            // Cleared before the notice, so an owner that asks for the state in answer to it finds
            // the list closed.
            s.dropped = false;
            notify(CBN_CLOSEUP);
        }
        InvalidateRect(self, nullptr, true);
    }

    // The combo box, its field and its list are one place for the focus: moves between
    // them neither tell the owner nor close the list.
    bool within(HWND w) const { return w && (w == self || w == s.edit || w == s.list); }
    void focusIn() {
        if (s.focused) return;
        // Set before the owner is told and before the focus goes on to the field, so the field's
        // own focus notice does not report it a second time.
        s.focused = true;
        InvalidateRect(self, nullptr, true);
        notify(CBN_SETFOCUS);
    }
    void focusOut(HWND to) {
        if (!s.focused || within(to)) return;
        s.focused = false;
        // The list closes first, so the owner hears CBN_CLOSEUP and then CBN_KILLFOCUS.
        drop(false);
        InvalidateRect(self, nullptr, true);
        notify(CBN_KILLFOCUS);
    }

    void keyDown(std::uintptr_t vk) {
        // F4, and Alt with an arrow, open or close the list; a plain arrow moves the selection.
        const bool alt = GetKeyState(VK_MENU) < 0;
        if (vk == static_cast<std::uintptr_t>(VK_F4) ||
            (alt && (vk == static_cast<std::uintptr_t>(VK_UP) || vk == static_cast<std::uintptr_t>(VK_DOWN)))) {
            drop(!s.dropped);
            return;
        }
        if (vk != static_cast<std::uintptr_t>(VK_UP) && vk != static_cast<std::uintptr_t>(VK_DOWN)) return;
        const int n = static_cast<int>(toList(LB_GETCOUNT, 0, 0));
        if (n == 0) return;
        const int sel = static_cast<int>(toList(LB_GETCURSEL, 0, 0));
        // With nothing selected (-1) both arrows arrive at item 0; at either end the result equals
        // sel and nothing is sent.
        const int next = std::clamp(sel + (vk == static_cast<std::uintptr_t>(VK_UP) ? -1 : 1), 0, n - 1);
        if (next == sel) return;
        toList(LB_SETCURSEL, static_cast<std::uintptr_t>(next), 0);
        // The field is filled before the owner is told, so the text it reads on CBN_SELCHANGE is
        // the new one.
        showSelection();
        notify(CBN_SELCHANGE);
    }

    void paint() {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(self, &ps);
        gdi::DeviceContext* d = gdi::DeviceContext::fromHandle(dc);
        if (!d) {
            EndPaint(self, &ps);
            return;
        }
        const RECT c = client();
        const RECT f = field();
        const gdi::Handle window = gdi::CreateSolidBrush(gdi::GetSysColor(gdi::COLOR_WINDOW));
        d->FillRect(c, window);
        gdi::DeleteObject(window);
        // Just the drop-down list draws its text itself; in the other kinds the edit window lies
        // over the field.
        if (s.kind() == CBS_DROPDOWNLIST) {
            const int sel = static_cast<int>(toList(LB_GETCURSEL, 0, 0));
            const bool enabled = IsWindowEnabled(self);
            if (s.ownerDraw()) {
                // With nothing selected the index is -1 cast to unsigned and the data is 0, and
                // the owner is still asked to draw the field.
                DRAWITEMSTRUCT di{ODT_COMBOBOX,
                                  ctlId(),
                                  static_cast<std::uint32_t>(sel),
                                  ODA_DRAWENTIRE,
                                  ODS_COMBOBOXEDIT | (s.focused ? ODS_SELECTED | ODS_FOCUS : 0u) |
                                      (enabled ? 0u : ODS_DISABLED),
                                  self,
                                  dc,
                                  f,
                                  sel >= 0 ? static_cast<std::uintptr_t>(toList(LB_GETITEMDATA, sel, 0)) : 0};
                // Keeps what the owner changes in the device context away from the button drawn
                // next.
                const int saved = d->SaveDC();
                SendMessage(owner(), WM_DRAWITEM, ctlId(), reinterpret_cast<std::intptr_t>(&di));
                d->RestoreDC(saved);
            } else {
                const int saved = d->SaveDC();
                if (s.focused) highlight(*d, f);
                d->SetBkMode(gdi::TRANSPARENT);
                d->SelectObject(s.font ? s.font : gdi::GetStockObject(gdi::SYSTEM_FONT));
                d->TextOut(f.left + 2, f.top, itemText(sel));
                d->RestoreDC(saved);
            }
        }
        if (s.kind() != CBS_SIMPLE) {
            // The drop button: a raised face with a small arrow.
            const RECT b{f.right, 0, c.right, f.bottom};
            const gdi::Handle face = gdi::CreateSolidBrush(gdi::GetSysColor(gdi::COLOR_BTNFACE));
            d->FillRect(b, face);
            gdi::DeleteObject(face);
            const gdi::Handle black = gdi::CreateSolidBrush(gdi::GetSysColor(gdi::COLOR_BTNTEXT));
            const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
            // Four rows of 7, 5, 3 and 1 pixels, each one lower and one narrower on both sides,
            // make the arrow.
            for (int row = 0; row < 4; ++row) d->FillRect({cx - 3 + row, cy - 2 + row, cx + 4 - row, cy - 1 + row}, black);
            gdi::DeleteObject(black);
        }
        EndPaint(self, &ps);
    }
};

// Combo messages that are the list's own under another number.
std::uint32_t listMessageOf(std::uint32_t cb) {
    // Returns 0 for messages the combo handles itself. CB_RESETCONTENT, CB_SETCURSEL and
    // CB_SELECTSTRING are not here, because the field must be updated along with the list.
    switch (cb) {
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_DELETESTRING: return LB_DELETESTRING;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_GETCURSEL: return LB_GETCURSEL;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
    case CB_GETITEMDATA: return LB_GETITEMDATA;
    case CB_SETITEMDATA: return LB_SETITEMDATA;
    case CB_FINDSTRING: return LB_FINDSTRING;
    case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
    case CB_GETTOPINDEX: return LB_GETTOPINDEX;
    case CB_SETTOPINDEX: return LB_SETTOPINDEX;
    case CB_GETHORIZONTALEXTENT: return LB_GETHORIZONTALEXTENT;
    case CB_SETHORIZONTALEXTENT: return LB_SETHORIZONTALEXTENT;
    default: return 0;
    }
}

}  // namespace

// Builds the combo's parts on WM_CREATE, takes them down on WM_DESTROY and between the two divides
// the messages among itself, the list and the field.
std::intptr_t ComboBoxCore::windowProc(const Message& m, bool& handled) {
    // A press toggles the list as it was when the press came: a filter that moves the focus
    // away on the press has closed it already, and the press must not open it again.
    const bool droppedAtPress = s_->dropped;
    std::intptr_t filteredResult = 0;
    if (filtered(handle(), m, handled, filteredResult)) return filteredResult;
    State& s = *s_;
    ComboAccess a{*this, s, handle()};
    handled = true;
    // Before the switch, so these reach the list unchanged and its result, errors included, is the
    // combo's.
    if (std::uint32_t lb = listMessageOf(m.id)) return a.toList(lb, m.wParam, m.lParam);
    switch (m.id) {
    case WM_CREATE: {
        s.style = static_cast<std::uint32_t>(GetWindowLong(handle(), GWL_STYLE));
        s.fieldHeight = fontHeight(handle(), 0) + 2;
        RECT w{};
        GetWindowRect(handle(), &w);
        // The height the window was created with is taken as the dropped height; layout() below
        // then shrinks the window to its field.
        s.dropHeight = w.bottom - w.top;
        // The item styles are translated for the list. It must not cut itself to whole items,
        // since the combo sets its size.
        std::uint32_t listStyle = WS_VSCROLL | LBS_NOTIFY | (s.style & CBS_SORT ? LBS_SORT : 0) |
                                  (s.style & CBS_OWNERDRAWFIXED ? LBS_OWNERDRAWFIXED : 0) |
                                  (s.style & CBS_OWNERDRAWVARIABLE ? LBS_OWNERDRAWVARIABLE : 0) |
                                  (s.style & CBS_HASSTRINGS ? LBS_HASSTRINGS : 0) |
                                  (s.style & CBS_DISABLENOSCROLL ? LBS_DISABLENOSCROLL : 0) | LBS_NOINTEGRALHEIGHT;
        if (s.ownerDraw()) {
            // The selection field first, then (fixed height) every item.
            MEASUREITEMSTRUCT mi{ODT_COMBOBOX, a.ctlId(), static_cast<std::uint32_t>(-1), 0,
                                 static_cast<std::uint32_t>(s.fieldHeight), 0};
            SendMessage(a.owner(), WM_MEASUREITEM, a.ctlId(), reinterpret_cast<std::intptr_t>(&mi));
            s.fieldHeight = static_cast<int>(std::min<std::uint32_t>(mi.itemHeight, 255));
        }
        s.listOwned = std::make_unique<ListBoxCore>();
        s.listCore = s.listOwned.get();
        // Before createWindow: while it is being created an owner-drawn list already asks for its
        // item height, and this handle leads that question to the combo's owner.
        s.listCore->state().combo = handle();
        // May hold this, as the list belongs to the combo's State. The field is filled first, then
        // the owner told, and the list closed last.
        s.listCore->state().onUserSelect = [this](int) {
            ComboAccess c{*this, *s_, handle()};
            c.showSelection();
            c.notify(CBN_SELCHANGE);
            if (s_->dropped) c.drop(false);
        };
        const bool simple = s.kind() == CBS_SIMPLE;
        RECT c{};
        GetClientRect(handle(), &c);
        // The simple style holds the list as a visible child; the others get a popup owned by the
        // combo, which can reach beyond the combo's window.
        if (!s.listCore->createWindow(LISTBOX_CLASS, listStyle | (simple ? WS_CHILD | WS_VISIBLE : WS_POPUP), WS_EX_CLIENTEDGE,
                                      0, s.fieldHeight, std::max<int>(1, c.right), std::max(1, s.dropHeight),
                                      simple ? handle() : 0, simple ? 0 : handle()))
            return -1;
        // Known once creation has finished; item messages that reach the combo earlier get CB_ERR.
        s.list = s.listCore->handle();
        SetWindowLong(s.list, GWL_ID, kComboListId);
        if (s.kind() != CBS_DROPDOWNLIST) {
            s.editOwned = std::make_unique<EditCore>();
            // Set before the field is created, so that it acts as a combo's field from its first
            // message on.
            s.editOwned->state().combo = handle();
            if (!s.editOwned->createWindow(COMBOEDIT_CLASS, WS_CHILD | WS_VISIBLE, 0, 0, 0, 1, s.fieldHeight, handle()))
                return -1;
            s.edit = s.editOwned->handle();
            SetWindowLong(s.edit, GWL_ID, kComboEditId);
        }
        // The scroll styles are the list's: a bar of the combo box's own would cover its arrow.
        ShowScrollBar(handle(), SB_BOTH, false);
        // Last, when both children exist to be placed.
        a.layout();
        return 0;
    }
    case WM_DESTROY:
        // The children go now, each through its own DestroyWindow: the list while the owner
        // is still there to hear of its items.
        s.listOwned.reset();
        s.list = 0;
        s.listCore = nullptr;
        s.editOwned.reset();
        s.edit = 0;
        handled = false;
        return 0;
    case WM_NCDESTROY:
        filters().erase(handle());
        handled = false;
        return 0;
    case WM_SIZE:
        a.layout();
        handled = false;
        return 0;
    case WM_PAINT:
        a.paint();
        return 0;
    case WM_SETREDRAW:
        // The list holds the flag; the combo itself goes on painting.
        a.toList(WM_SETREDRAW, m.wParam, 0);
        if (m.wParam) InvalidateRect(handle(), nullptr, true);
        return 0;
    case WM_SETFONT:
        s.font = static_cast<gdi::Handle>(m.wParam);
        a.toList(WM_SETFONT, m.wParam, m.lParam);
        if (s.edit) SendMessage(s.edit, WM_SETFONT, m.wParam, m.lParam);
        // An owner-drawn field keeps the height its owner gave; otherwise the field is the font's
        // height plus 2.
        if (!s.ownerDraw()) {
            s.fieldHeight = fontHeight(handle(), s.font) + 2;
            a.layout();
        }
        return 0;
    case WM_GETFONT:
        return static_cast<std::intptr_t>(s.font);
    case WM_SETFOCUS:
        a.focusIn();
        // This takes the focus from the combo at once, and focusOut() ignores it because the field
        // is within the combo.
        if (s.edit) SetFocus(s.edit);
        return 0;
    case WM_KILLFOCUS:
        // wParam names the window that gets the focus.
        a.focusOut(static_cast<HWND>(m.wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The second of two quick presses is a press like the first.
        const int x = static_cast<std::int16_t>(m.lParam & 0xFFFF);
        // When the field already has the focus it is left there.
        if (!a.within(GetFocus())) SetFocus(handle());
        // A drop-down list opens from its whole field, the other kinds just from the button.
        if (s.kind() == CBS_DROPDOWNLIST || x >= a.field().right) a.drop(!droppedAtPress);
        return 0;
    }
    case WM_KEYDOWN:
        a.keyDown(m.wParam);
        return 0;
    case WM_COMMAND:
        // Commands from the list also arrive here and are answered with 0; its choices come
        // through onUserSelect instead.
        if (static_cast<HWND>(m.lParam) == s.edit && s.edit) {
            switch (static_cast<std::uint32_t>(highWord(static_cast<std::intptr_t>(m.wParam))) & 0xFFFF) {
            case EN_CHANGE: a.notify(CBN_EDITCHANGE); break;
            case EN_SETFOCUS: a.focusIn(); break;
            // The command does not say where the focus went, so the window that has it now is
            // asked for.
            case EN_KILLFOCUS: a.focusOut(GetFocus()); break;
            default: break;
            }
        }
        return 0;
    case WM_CTLCOLOREDIT:
        // The field is coloured by the combo box's owner.
        return SendMessage(a.owner(), m.id, m.wParam, m.lParam);
    case WM_SETTEXT:
        // Without a field there is no text to set, as a drop-down list shows its selected item.
        if (s.edit) return SendMessage(s.edit, WM_SETTEXT, m.wParam, m.lParam);
        return CB_ERR;
    case WM_GETTEXT:
        if (s.edit) return SendMessage(s.edit, WM_GETTEXT, m.wParam, m.lParam);
        // The selected item's text stands in for the field's, and is empty when nothing is
        // selected.
        return copyText(a.itemText(static_cast<int>(a.toList(LB_GETCURSEL, 0, 0))), m.wParam,
                        reinterpret_cast<char*>(m.lParam));
    case WM_GETTEXTLENGTH:
        if (s.edit) return SendMessage(s.edit, WM_GETTEXTLENGTH, 0, 0);
        return static_cast<std::intptr_t>(a.itemText(static_cast<int>(a.toList(LB_GETCURSEL, 0, 0))).size());
    case CB_RESETCONTENT:
        a.toList(LB_RESETCONTENT, 0, 0);
        // The list drops its selection itself, but the field is a separate window and must be
        // cleared.
        if (s.edit) SendMessage(s.edit, WM_SETTEXT, 0, reinterpret_cast<std::intptr_t>(""));
        InvalidateRect(handle(), nullptr, true);
        return CB_OKAY;
    case CB_SETCURSEL: {
        const std::intptr_t r = a.toList(LB_SETCURSEL, m.wParam, 0);
        // Done even when the list refuses the index, since it has then cleared its selection and
        // the field must follow.
        a.showSelection();
        return r;
    }
    case CB_SELECTSTRING: {
        const std::intptr_t r = a.toList(LB_SELECTSTRING, m.wParam, m.lParam);
        // A search without a hit leaves both the selection and the field alone.
        if (r != CB_ERR) a.showSelection();
        return r;
    }
    case CB_SHOWDROPDOWN:
        a.drop(m.wParam != 0);
        return 1;
    case CB_GETDROPPEDSTATE:
        return s.dropped ? 1 : 0;
    case CB_SETITEMHEIGHT: {
        const int i = static_cast<int>(static_cast<std::intptr_t>(m.wParam));
        const int h = static_cast<int>(m.lParam & 0xFFFF);
        // Index -1 means the selection field, for which layout() also adjusts the window's height;
        // other indices go to the list.
        if (i == -1) {
            if (h <= 0 || h > 255) return CB_ERR;
            s.fieldHeight = h;
            a.layout();
            InvalidateRect(handle(), nullptr, true);
            return CB_OKAY;
        }
        return a.toList(LB_SETITEMHEIGHT, m.wParam, m.lParam);
    }
    case CB_GETITEMHEIGHT:
        if (static_cast<std::intptr_t>(m.wParam) == -1) return s.fieldHeight;
        return a.toList(LB_GETITEMHEIGHT, m.wParam, 0);
    case CB_LIMITTEXT:
        if (s.edit) SendMessage(s.edit, EM_LIMITTEXT, m.wParam, 0);
        return 1;
    case CB_GETEDITSEL:
        return s.edit ? SendMessage(s.edit, EM_GETSEL, m.wParam, m.lParam) : CB_ERR;
    case CB_SETEDITSEL:
        // The start in the low word, the end in the high word; -1 as in EM_SETSEL.
        if (!s.edit) return CB_ERR;
        // lowWord returns a signed value, so 0xFFFF reaches EM_SETSEL as -1 and not as 65535.
        SendMessage(s.edit, EM_SETSEL, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(lowWord(m.lParam))),
                    highWord(m.lParam));
        return 1;
    case CB_GETDROPPEDCONTROLRECT: {
        if (!m.lParam) return CB_ERR;
        RECT w{};
        GetWindowRect(handle(), &w);
        // The window itself is just the field high, so the lower edge is worked out from the
        // dropped height.
        w.bottom = w.top + std::max(s.dropHeight, s.fieldHeight);
        *reinterpret_cast<RECT*>(m.lParam) = w;
        return 1;
    }
    default:
        handled = false;
        return 0;
    }
}

// ---- the "EDIT" window ----


EditCore::EditCore() : s_(std::make_unique<State>()) {}

EditCore::~EditCore() {
    if (handle()) DestroyWindow(handle());
}

namespace {

// Works on the edit's State by reference, for one message at a time. Line breaks and positions are
// worked out from the text at each use, so no stored layout can fall out of step with it.
struct EditAccess {
    EditCore::State& s;
    HWND self;

    struct Line {
        std::size_t start, end;  // the bytes shown, the break after them left out
    };

    RECT client() const {
        RECT c{};
        GetClientRect(self, &c);
        return c;
    }
    void measureFont() {
        const HDC dc = GetDC(self);
        if (gdi::DeviceContext* d = gdi::DeviceContext::fromHandle(dc)) {
            const gdi::Handle old = d->SelectObject(s.font ? s.font : gdi::GetStockObject(gdi::SYSTEM_FONT));
            gdi::TextMetric tm;
            // At least 1, because posAt() and showCaret() divide by it.
            if (d->GetTextMetrics(tm)) s.lineHeight = std::max(1, static_cast<int>(tm.tmHeight));
            d->GetCharWidth(0, 255, s.widths);
            d->SelectObject(old);
        }
        ReleaseDC(self, dc);
    }
    // A password field shows its character for every byte (one-line fields only).
    char shownByte(std::size_t i) const {
        // Each width and each drawn byte goes through here, so a hidden field measures and paints
        // the same characters.
        return s.password && !s.multi() ? s.password : s.text[i];
    }
    int width(std::size_t from, std::size_t to) const {
        int w = 0;
        for (std::size_t i = from; i < to; ++i) w += s.widths[static_cast<unsigned char>(shownByte(i))];
        return w;
    }
    std::vector<Line> lines() const {
        std::vector<Line> out;
        std::size_t start = 0;
        if (s.multi()) {
            for (std::size_t i = 0; i < s.text.size(); ++i)
                if (s.text[i] == '\n') {
                    out.push_back({start, i > start && s.text[i - 1] == '\r' ? i - 1 : i});
                    start = i + 1;
                }
        }
        out.push_back({start, s.text.size()});
        return out;
    }
    // A position at the very end of a line belongs to that line, not to the next.
    int lineOf(const std::vector<Line>& ls, std::size_t pos) const {
        int i = 0;
        while (i + 1 < static_cast<int>(ls.size()) && pos > ls[i].end) ++i;
        return i;
    }
    // The x where the line's first byte is drawn: text 40 wide, centred in 100, starts at 30.
    // Horizontal scrolling applies to left-aligned fields of one line.
    int lineX(const Line& l) const {
        const int w = client().right;
        const int textWidth = width(l.start, l.end);
        if (s.style & ES_CENTER) return (w - textWidth) / 2;
        if (s.style & ES_RIGHT) return w - textWidth - 1;
        return 1 - (s.multi() ? 0 : s.xOffset);
    }
    std::size_t posAt(int x, int y) const {
        const std::vector<Line> ls = lines();
        // Rows above the view count as the line just before it, and points below the text as the
        // last line.
        const int row = std::clamp(s.topLine + (y < 0 ? -1 : y / s.lineHeight), 0, static_cast<int>(ls.size()) - 1);
        const Line& l = ls[row];
        int left = lineX(l);
        for (std::size_t i = l.start; i < l.end; ++i) {
            const int w = s.widths[static_cast<unsigned char>(shownByte(i))];
            // The nearer side of a character wins: one 8 pixels wide starting at 1 gives its own
            // position up to x 4, and the next from x 5.
            if (x < left + w / 2) return i;
            left += w;
        }
        return l.end;
    }
    // Keeps the caret's line and, on one line, its pixel in view.
    void showCaret() {
        const std::vector<Line> ls = lines();
        const int row = lineOf(ls, s.caret);
        const RECT c = client();
        const int rows = std::max(1, c.bottom / s.lineHeight);
        if (row < s.topLine) s.topLine = row;
        if (row >= s.topLine + rows) s.topLine = row - rows + 1;
        if (!s.multi() && !(s.style & (ES_CENTER | ES_RIGHT))) {
            const int x = width(0, s.caret);
            // Scrolls by just what is needed: a caret at 150 in a client width of 100 gives an
            // offset of 52, and moving left of the offset brings it back.
            if (x - s.xOffset > c.right - 2) s.xOffset = x - (c.right - 2);
            if (x < s.xOffset) s.xOffset = x;
        }
        // Callers rely on this repaint after changing the text, the caret or the selection.
        InvalidateRect(self, nullptr, true);
    }
    void notify(std::uint32_t code) {
        SendMessage(GetParent(self), WM_COMMAND, MAKEWPARAM(static_cast<std::uint32_t>(GetWindowLong(self, GWL_ID)), code),
                    static_cast<std::intptr_t>(self));
    }
    void notifyChange() { notify(EN_CHANGE); }
    // The selection replaced by the bytes, as many as the limit leaves room for; false when
    // nothing changed.
    bool replace(std::string_view with) {
        const std::size_t a = s.selStart(), b = s.selEnd();
        const std::size_t kept = s.text.size() - (b - a);
        // The replaced bytes free their room first: 10 bytes with 3 selected and a limit of 8
        // leave room for 1. The comparison keeps the unsigned difference from wrapping when the
        // text is already over the limit.
        const std::size_t room = s.limit > kept ? s.limit - kept : 0;
        if (with.size() > room) with = with.substr(0, room);
        // With a selection an empty replacement is still a change: it deletes.
        if (a == b && with.empty()) return false;
        s.text.replace(a, b - a, with);
        // The caret ends behind the new bytes with nothing selected.
        s.anchor = s.caret = a + with.size();
        showCaret();
        return true;
    }
    // One step left or right; a line break of two bytes is one step.
    std::size_t stepLeft(std::size_t p) const {
        if (p == 0) return 0;
        // In "a\\r\\nb" a step left from position 3 goes to 1, so the caret does not stop inside
        // the break.
        return p >= 2 && s.text[p - 1] == '\n' && s.text[p - 2] == '\r' ? p - 2 : p - 1;
    }
    std::size_t stepRight(std::size_t p) const {
        if (p >= s.text.size()) return s.text.size();
        return s.text[p] == '\r' && p + 1 < s.text.size() && s.text[p + 1] == '\n' ? p + 2 : p + 1;
    }
    void moveCaret(std::size_t to, bool extend) {
        // Cut to the text's size. Without extend the anchor comes along, which drops the
        // selection.
        s.caret = std::min(to, s.text.size());
        if (!extend) s.anchor = s.caret;
        showCaret();
    }
    bool readOnly() const { return s.style & ES_READONLY; }

    void keyDown(int vk) {
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        const std::vector<Line> ls = lines();
        const int row = lineOf(ls, s.caret);
        switch (vk) {
        // Without Shift an existing selection collapses to its left end, and to its right end for
        // the other arrow, instead of moving a step.
        case VK_LEFT: moveCaret(!shift && s.anchor != s.caret ? s.selStart() : stepLeft(s.caret), shift); break;
        case VK_RIGHT: moveCaret(!shift && s.anchor != s.caret ? s.selEnd() : stepRight(s.caret), shift); break;
        case VK_HOME: moveCaret(ls[row].start, shift); break;
        case VK_END: moveCaret(ls[row].end, shift); break;
        case VK_UP:
        case VK_DOWN: {
            if (!s.multi()) break;
            const int to = row + (vk == VK_UP ? -1 : 1);
            if (to < 0 || to >= static_cast<int>(ls.size())) break;
            // The caret keeps its pixel column, worked out afresh from where it stands now. After
            // passing a short line it therefore goes on from that line's end.
            const int x = lineX(ls[row]) + width(ls[row].start, s.caret);
            moveCaret(posAt(x, (to - s.topLine) * s.lineHeight), shift);
            break;
        }
        case VK_DELETE:
            if (readOnly()) break;
            // Without a selection the next step is selected first and then removed as one would
            // be. At the end of the text nothing is selected, replace() returns false and no
            // notice goes out.
            if (s.anchor == s.caret) s.anchor = stepRight(s.caret);
            if (replace({})) notifyChange();
            break;
        default: break;
        }
    }
    void typed(unsigned c) {
        // The text is made of bytes, so larger character codes are ignored.
        if (readOnly() || c > 255) return;
        std::string with;
        if (c == 8) {
            // Backspace selects the step before the caret; the empty replacement below then
            // deletes it.
            if (s.anchor == s.caret) s.anchor = stepLeft(s.caret);
        } else if (c == '\r') {
            if (!s.multi()) return;
            // Enter stores two bytes, which the step functions and lines() treat as one break. In
            // a field of one line it does nothing.
            with = "\r\n";
        } else if (c == '\t' ? !s.multi() : c < 32) {
            return;
        } else {
            with.push_back(static_cast<char>(c));
        }
        if (replace(with)) notifyChange();
    }

    void paint() {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(self, &ps);
        gdi::DeviceContext* d = gdi::DeviceContext::fromHandle(dc);
        if (!d) {
            EndPaint(self, &ps);
            return;
        }
        const RECT c = client();
        const bool enabled = IsWindowEnabled(self);
        // The default colours are set before the owner is asked for the background, so that the
        // owner can override them in the same device context.
        d->SetTextColor(gdi::GetSysColor(enabled ? gdi::COLOR_WINDOWTEXT : gdi::COLOR_GRAYTEXT));
        d->SetBkColor(gdi::GetSysColor(enabled ? gdi::COLOR_WINDOW : gdi::COLOR_BTNFACE));
        fillOwnerBackground(*d, dc, GetParent(self), WM_CTLCOLOREDIT, self, c,
                            enabled ? gdi::COLOR_WINDOW : gdi::COLOR_BTNFACE);
        d->SetBkMode(gdi::TRANSPARENT);
        const gdi::Handle oldFont = d->SelectObject(s.font ? s.font : gdi::GetStockObject(gdi::SYSTEM_FONT));
        // Read back after the owner's turn, since the highlight below changes the text colour and
        // each new line must start from the owner's.
        const gdi::Colour textColour = d->GetTextColor();
        // The selection is hidden while the field lacks the focus, unless the style keeps it
        // visible.
        const bool showSel = s.anchor != s.caret && (s.focused || (s.style & ES_NOHIDESEL));
        const std::vector<Line> ls = lines();
        std::string shown;
        for (int row = s.topLine; row < static_cast<int>(ls.size()); ++row) {
            const int y = (row - s.topLine) * s.lineHeight;
            if (y >= c.bottom) break;
            const Line& l = ls[row];
            const int x = lineX(l);
            shown.clear();
            for (std::size_t i = l.start; i < l.end; ++i) shown.push_back(shownByte(i));
            d->SetTextColor(textColour);
            d->TextOut(x, y, shown);
            // The part of the selection on this line; a is not below b when there is none.
            const std::size_t a = std::max(l.start, s.selStart()), b = std::min(l.end, s.selEnd());
            if (showSel && a < b) {
                const RECT r{x + width(l.start, a), y, x + width(l.start, b), y + s.lineHeight};
                const gdi::Handle hl = gdi::CreateSolidBrush(gdi::GetSysColor(gdi::COLOR_HIGHLIGHT));
                d->FillRect(r, hl);
                gdi::DeleteObject(hl);
                d->SetTextColor(gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT));
                // The selected bytes are drawn a second time, over the highlight.
                d->TextOut(r.left, y, std::string_view(shown).substr(a - l.start, b - a));
            }
            // The caret shows just when nothing is selected.
            if (s.focused && s.anchor == s.caret && s.caret >= l.start && s.caret <= l.end && row == lineOf(ls, s.caret)) {
                const int cx = x + width(l.start, s.caret);
                // Inverts a column one pixel wide, so the caret stands out on whatever is below
                // it.
                d->PatBlt(cx, y, 1, s.lineHeight, gdi::DSTINVERT);
            }
        }
        d->SelectObject(oldFont);
        EndPaint(self, &ps);
    }
};

}  // namespace

// Answers the window messages and the EM_ messages of the edit; changes made by typing or
// EM_REPLACESEL are reported with EN_CHANGE after the text has changed.
std::intptr_t EditCore::windowProc(const Message& m, bool& handled) {
    std::intptr_t filteredResult = 0;
    if (filtered(handle(), m, handled, filteredResult)) return filteredResult;
    State& s = *s_;
    EditAccess a{s, handle()};
    handled = true;
    switch (m.id) {
    case WM_CREATE:
        s.style = static_cast<std::uint32_t>(GetWindowLong(handle(), GWL_STYLE));
        // The password style is ignored in a field of several lines.
        if ((s.style & ES_PASSWORD) && !s.multi()) s.password = '*';
        a.measureFont();
        return 0;
    case WM_NCDESTROY:
        filters().erase(handle());
        handled = false;
        return 0;
    case WM_PAINT:
        a.paint();
        return 0;
    case WM_SETTEXT:
        // A null pointer clears the text. Caret, selection and scrolling all go back to the start,
        // as the old offsets may not fit the new text.
        s.text = m.lParam ? reinterpret_cast<const char*>(m.lParam) : "";
        s.anchor = s.caret = 0;
        s.xOffset = 0;
        s.topLine = 0;
        InvalidateRect(handle(), nullptr, true);
        // A multi-line field does not tell of text set from outside, nor does a combo box's
        // field (the combo box tells of what the user types).
        if (!s.multi() && !s.combo) a.notifyChange();
        return 1;
    case WM_GETTEXT:
        return copyText(s.text, m.wParam, reinterpret_cast<char*>(m.lParam));
    case WM_GETTEXTLENGTH:
        return static_cast<std::intptr_t>(s.text.size());
    case WM_SETFONT:
        s.font = static_cast<gdi::Handle>(m.wParam);
        // The widths and the line height belong to the font, so they are measured again before
        // anything is painted or hit-tested with it.
        a.measureFont();
        if (m.lParam) InvalidateRect(handle(), nullptr, true);
        return 0;
    case WM_GETFONT:
        return static_cast<std::intptr_t>(s.font);
    case EM_GETSEL: {
        // The pointers receive the full offsets, while the packed result caps each at 65535.
        const auto start = static_cast<std::uint32_t>(s.selStart()), end = static_cast<std::uint32_t>(s.selEnd());
        if (m.wParam) *reinterpret_cast<std::uint32_t*>(m.wParam) = start;
        if (m.lParam) *reinterpret_cast<std::uint32_t*>(m.lParam) = end;
        return static_cast<std::intptr_t>(MAKELPARAM(static_cast<int>(std::min(start, 0xFFFFu)),
                                                     static_cast<int>(std::min(end, 0xFFFFu))));
    }
    case EM_SETSEL: {
        const auto start = static_cast<std::int32_t>(m.wParam);
        const auto end = static_cast<std::int32_t>(m.lParam);
        // A negative start drops the selection and leaves the caret where it is.
        if (start < 0) {
            s.anchor = s.caret;
        } else {
            s.anchor = std::min<std::size_t>(static_cast<std::size_t>(start), s.text.size());
            // A negative end means the end of the text, so 0 and -1 select all of it; offsets past
            // the end are cut.
            s.caret = end < 0 ? s.text.size() : std::min<std::size_t>(static_cast<std::size_t>(end), s.text.size());
        }
        a.showCaret();
        return 0;
    }
    case EM_REPLACESEL:
        if (a.replace(m.lParam ? reinterpret_cast<const char*>(m.lParam) : "")) a.notifyChange();
        return 0;
    case EM_LIMITTEXT:
        // A length of 0 means practically unlimited. A text already longer stays whole, and it
        // just takes no further bytes.
        s.limit = m.wParam ? static_cast<std::size_t>(m.wParam) : 0x7FFFFFFE;
        return 0;
    case EM_SETPASSWORDCHAR:
        // A zero character turns the hiding off, and the style bit is kept in step with it.
        s.password = static_cast<char>(m.wParam & 0xFF);
        if (s.password) s.style |= ES_PASSWORD;
        else s.style &= ~ES_PASSWORD;
        InvalidateRect(handle(), nullptr, true);
        return 0;
    case EM_GETPASSWORDCHAR:
        return static_cast<unsigned char>(s.password);
    case WM_CHAR:
        a.typed(static_cast<unsigned>(m.wParam));
        return 0;
    case WM_KEYDOWN:
        // In a combo box the arrows move its selection and F4 opens its list.
        if (s.combo && (m.wParam == static_cast<std::uintptr_t>(VK_UP) || m.wParam == static_cast<std::uintptr_t>(VK_DOWN) ||
                        m.wParam == static_cast<std::uintptr_t>(VK_F4)))
            return SendMessage(s.combo, WM_KEYDOWN, m.wParam, m.lParam);
        a.keyDown(static_cast<int>(m.wParam));
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(handle());
        SetCapture(handle());
        s.tracking = true;
        // With Shift the anchor stays and the press extends the selection; otherwise it starts a
        // new one here.
        a.moveCaret(a.posAt(lowWord(m.lParam), highWord(m.lParam)), m.wParam & MK_SHIFT);
        return 0;
    case WM_MOUSEMOVE:
        // Dragging moves just the caret end, even outside the window, because the press took the
        // capture.
        if (s.tracking) a.moveCaret(a.posAt(lowWord(m.lParam), highWord(m.lParam)), true);
        return 0;
    case WM_LBUTTONUP:
        s.tracking = false;
        if (GetCapture() == handle()) ReleaseCapture();
        return 0;
    case WM_SETFOCUS:
        s.focused = true;
        InvalidateRect(handle(), nullptr, true);
        a.notify(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s.focused = false;
        // Losing the focus ends a drag, so later moves no longer change the selection.
        s.tracking = false;
        InvalidateRect(handle(), nullptr, true);
        a.notify(EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(handle(), nullptr, true);
        return 0;
    default:
        handled = false;
        return 0;
    }
}

// ---- made by class name ----

Window* detail::makeStandardWindow(std::string_view className) {
    // Runs at the first call, once for the process, so the classes are registered before the first
    // of these windows is made by name.
    static const bool registered = [] {
        RegisterClass({LISTBOX_CLASS, CS_DBLCLKS, LoadCursor(IDC_ARROW), 6 /* COLOR_WINDOW + 1 */});
        RegisterClass({COMBOBOX_CLASS, CS_DBLCLKS, LoadCursor(IDC_ARROW), 6});
        // "Edit" and "EDIT" are one class (names fold case), registered under the name the
        // system's class answers: double clicks for both.
        RegisterClass({COMBOEDIT_CLASS, CS_DBLCLKS, LoadCursor(IDC_ARROW), 6});
        return true;
    }();
    (void)registered;
    // Names are compared without regard to case, and one that is none of the three gives null.
    // Just the object is made here; its window is created later through createWindow.
    if (sys::equalsNoCase(className, LISTBOX_CLASS)) return new ListBoxCore;
    if (sys::equalsNoCase(className, COMBOBOX_CLASS)) return new ComboBoxCore;
    if (sys::equalsNoCase(className, EDIT_CLASS)) return new EditCore;
    return nullptr;
}

// Accepts windows of the three control types and returns false for others, since no other window
// procedure here asks the table. An empty filter removes the one in place, and a new one replaces
// it.
bool SetMessageFilter(HWND window, MessageFilter filter) {
    Window* w = Window::fromHandle(window);
    if (!dynamic_cast<ListBoxCore*>(w) && !dynamic_cast<ComboBoxCore*>(w) && !dynamic_cast<EditCore*>(w))
        return false;
    if (filter) filters()[window] = std::move(filter);
    else filters().erase(window);
    return true;
}

// 0 when the handle is not a combo box, or when its list does not exist yet or any more.
HWND GetComboListWindow(HWND combo) {
    auto* c = dynamic_cast<ComboBoxCore*>(Window::fromHandle(combo));
    return c ? c->state().list : 0;
}

// Also 0 for the drop-down list style, which has no edit field.
HWND GetComboEditWindow(HWND combo) {
    auto* c = dynamic_cast<ComboBoxCore*>(Window::fromHandle(combo));
    return c ? c->state().edit : 0;
}

int GetWindowText(HWND window, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Ends the buffer first, so the caller gets an empty string even when the window writes
    // nothing.
    buffer[0] = 0;
    return static_cast<int>(SendMessage(window, WM_GETTEXT, static_cast<std::uintptr_t>(size),
                                        reinterpret_cast<std::intptr_t>(buffer)));
}

bool SetWindowText(HWND window, const char* text) {
    return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<std::intptr_t>(text)) != 0;
}

}  // namespace platform::win
