// The standard "ListBox" and "ComboBox" windows: made by CreateWindowEx under those class
// names (the system owns them), answering the LB_ and CB_ messages with the system's
// numbers and answers, notifying their parent with WM_COMMAND (LBN_, CBN_) and, when owner
// drawn, asking it to measure (on insert; once for a fixed height), draw (ODS_SELECTED,
// ODS_FOCUS), compare (sorted inserts) and delete (every removal, a reset and the window's
// end) items through WM_MEASUREITEM, WM_DRAWITEM, WM_COMPAREITEM and WM_DELETEITEM. Owner
// drawn lists without LBS_HASSTRINGS keep the caller's data word as each item.
//
// Like every window here they draw on their retained image: the items are painted through
// the window's device context, the owner's drawing through the same one, so window device
// contexts, scrolling and grabs see one picture.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/export.h"
#include "platform/window/widget.h"

namespace platform::win {

// ---- messages and answers ----
inline constexpr std::uint32_t WM_SETTEXT = 0x000C;
inline constexpr std::uint32_t WM_GETTEXT = 0x000D;
inline constexpr std::uint32_t WM_GETTEXTLENGTH = 0x000E;
inline constexpr std::uint32_t WM_SETREDRAW = 0x000B;
inline constexpr std::uint32_t WM_SETFONT = 0x0030;
inline constexpr std::uint32_t WM_GETFONT = 0x0031;
inline constexpr std::uint32_t WM_DRAWITEM = 0x002B;
inline constexpr std::uint32_t WM_MEASUREITEM = 0x002C;
inline constexpr std::uint32_t WM_DELETEITEM = 0x002D;
inline constexpr std::uint32_t WM_COMPAREITEM = 0x0039;
inline constexpr std::uint32_t WM_COMMAND = 0x0111;
inline constexpr std::uint32_t WM_CTLCOLOREDIT = 0x0133;
inline constexpr std::uint32_t WM_CTLCOLORLISTBOX = 0x0134;

// Owner drawing.
inline constexpr std::uint32_t ODT_LISTBOX = 2;
inline constexpr std::uint32_t ODT_COMBOBOX = 3;
inline constexpr std::uint32_t ODA_DRAWENTIRE = 0x1;
inline constexpr std::uint32_t ODA_SELECT = 0x2;
inline constexpr std::uint32_t ODA_FOCUS = 0x4;
inline constexpr std::uint32_t ODS_SELECTED = 0x1;
inline constexpr std::uint32_t ODS_DISABLED = 0x4;
inline constexpr std::uint32_t ODS_FOCUS = 0x10;
inline constexpr std::uint32_t ODS_COMBOBOXEDIT = 0x1000;

struct MEASUREITEMSTRUCT {
    std::uint32_t CtlType;
    std::uint32_t CtlID;
    std::uint32_t itemID;
    std::uint32_t itemWidth;
    std::uint32_t itemHeight;
    std::uintptr_t itemData;
};
struct DRAWITEMSTRUCT {
    std::uint32_t CtlType;
    std::uint32_t CtlID;
    std::uint32_t itemID;  // -1 (as unsigned) for an empty list or selection field
    std::uint32_t itemAction;
    std::uint32_t itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    std::uintptr_t itemData;
};
struct COMPAREITEMSTRUCT {
    std::uint32_t CtlType;
    std::uint32_t CtlID;
    HWND hwndItem;
    std::uint32_t itemID1;
    std::uintptr_t itemData1;
    std::uint32_t itemID2;
    std::uintptr_t itemData2;
    std::uint32_t dwLocaleId;
};
struct DELETEITEMSTRUCT {
    std::uint32_t CtlType;
    std::uint32_t CtlID;
    std::uint32_t itemID;
    HWND hwndItem;
    std::uintptr_t itemData;
};

// WM_COMMAND: wParam = the control's id in the low word, the code in the high word;
// lParam = the control's window.
constexpr std::uintptr_t MAKEWPARAM(std::uint32_t low, std::uint32_t high) {
    return (low & 0xFFFF) | (static_cast<std::uintptr_t>(high & 0xFFFF) << 16);
}

// List box styles.
inline constexpr std::uint32_t LBS_NOTIFY = 0x0001;
inline constexpr std::uint32_t LBS_SORT = 0x0002;
inline constexpr std::uint32_t LBS_NOREDRAW = 0x0004;
inline constexpr std::uint32_t LBS_MULTIPLESEL = 0x0008;
inline constexpr std::uint32_t LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr std::uint32_t LBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr std::uint32_t LBS_HASSTRINGS = 0x0040;
inline constexpr std::uint32_t LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr std::uint32_t LBS_EXTENDEDSEL = 0x0800;
inline constexpr std::uint32_t LBS_DISABLENOSCROLL = 0x1000;

// List box messages.
inline constexpr std::uint32_t LB_ADDSTRING = 0x0180;
inline constexpr std::uint32_t LB_INSERTSTRING = 0x0181;
inline constexpr std::uint32_t LB_DELETESTRING = 0x0182;
inline constexpr std::uint32_t LB_RESETCONTENT = 0x0184;
inline constexpr std::uint32_t LB_SETSEL = 0x0185;
inline constexpr std::uint32_t LB_SETCURSEL = 0x0186;
inline constexpr std::uint32_t LB_GETSEL = 0x0187;
inline constexpr std::uint32_t LB_GETCURSEL = 0x0188;
inline constexpr std::uint32_t LB_GETTEXT = 0x0189;
inline constexpr std::uint32_t LB_GETTEXTLEN = 0x018A;
inline constexpr std::uint32_t LB_GETCOUNT = 0x018B;
inline constexpr std::uint32_t LB_SELECTSTRING = 0x018C;
inline constexpr std::uint32_t LB_GETTOPINDEX = 0x018E;
inline constexpr std::uint32_t LB_FINDSTRING = 0x018F;
inline constexpr std::uint32_t LB_GETSELCOUNT = 0x0190;
inline constexpr std::uint32_t LB_GETSELITEMS = 0x0191;
inline constexpr std::uint32_t LB_GETHORIZONTALEXTENT = 0x0193;
inline constexpr std::uint32_t LB_SETHORIZONTALEXTENT = 0x0194;
inline constexpr std::uint32_t LB_SETTOPINDEX = 0x0197;
inline constexpr std::uint32_t LB_GETITEMRECT = 0x0198;
inline constexpr std::uint32_t LB_GETITEMDATA = 0x0199;
inline constexpr std::uint32_t LB_SETITEMDATA = 0x019A;
inline constexpr std::uint32_t LB_SELITEMRANGE = 0x019B;
inline constexpr std::uint32_t LB_SETANCHORINDEX = 0x019C;
inline constexpr std::uint32_t LB_GETANCHORINDEX = 0x019D;
inline constexpr std::uint32_t LB_SETCARETINDEX = 0x019E;
inline constexpr std::uint32_t LB_GETCARETINDEX = 0x019F;
inline constexpr std::uint32_t LB_SETITEMHEIGHT = 0x01A0;
inline constexpr std::uint32_t LB_GETITEMHEIGHT = 0x01A1;
inline constexpr std::uint32_t LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr std::uint32_t LB_ITEMFROMPOINT = 0x01A9;
inline constexpr std::intptr_t LB_OKAY = 0;
inline constexpr std::intptr_t LB_ERR = -1;
inline constexpr std::intptr_t LB_ERRSPACE = -2;

// List box notifications (with LBS_NOTIFY).
inline constexpr std::uint32_t LBN_SELCHANGE = 1;
inline constexpr std::uint32_t LBN_DBLCLK = 2;
inline constexpr std::uint32_t LBN_SELCANCEL = 3;
inline constexpr std::uint32_t LBN_SETFOCUS = 4;
inline constexpr std::uint32_t LBN_KILLFOCUS = 5;

// Combo box styles.
inline constexpr std::uint32_t CBS_SIMPLE = 0x0001;
inline constexpr std::uint32_t CBS_DROPDOWN = 0x0002;
inline constexpr std::uint32_t CBS_DROPDOWNLIST = 0x0003;
inline constexpr std::uint32_t CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr std::uint32_t CBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr std::uint32_t CBS_AUTOHSCROLL = 0x0040;
inline constexpr std::uint32_t CBS_SORT = 0x0100;
inline constexpr std::uint32_t CBS_HASSTRINGS = 0x0200;
inline constexpr std::uint32_t CBS_NOINTEGRALHEIGHT = 0x0400;
inline constexpr std::uint32_t CBS_DISABLENOSCROLL = 0x0800;

// Combo box messages.
inline constexpr std::uint32_t CB_GETEDITSEL = 0x0140;
inline constexpr std::uint32_t CB_LIMITTEXT = 0x0141;
inline constexpr std::uint32_t CB_SETEDITSEL = 0x0142;
inline constexpr std::uint32_t CB_ADDSTRING = 0x0143;
inline constexpr std::uint32_t CB_DELETESTRING = 0x0144;
inline constexpr std::uint32_t CB_GETCOUNT = 0x0146;
inline constexpr std::uint32_t CB_GETCURSEL = 0x0147;
inline constexpr std::uint32_t CB_GETLBTEXT = 0x0148;
inline constexpr std::uint32_t CB_GETLBTEXTLEN = 0x0149;
inline constexpr std::uint32_t CB_INSERTSTRING = 0x014A;
inline constexpr std::uint32_t CB_RESETCONTENT = 0x014B;
inline constexpr std::uint32_t CB_FINDSTRING = 0x014C;
inline constexpr std::uint32_t CB_SELECTSTRING = 0x014D;
inline constexpr std::uint32_t CB_SETCURSEL = 0x014E;
inline constexpr std::uint32_t CB_SHOWDROPDOWN = 0x014F;
inline constexpr std::uint32_t CB_GETITEMDATA = 0x0150;
inline constexpr std::uint32_t CB_SETITEMDATA = 0x0151;
inline constexpr std::uint32_t CB_GETDROPPEDCONTROLRECT = 0x0152;
inline constexpr std::uint32_t CB_SETITEMHEIGHT = 0x0153;
inline constexpr std::uint32_t CB_GETITEMHEIGHT = 0x0154;
inline constexpr std::uint32_t CB_GETDROPPEDSTATE = 0x0157;
inline constexpr std::uint32_t CB_FINDSTRINGEXACT = 0x0158;
inline constexpr std::uint32_t CB_GETTOPINDEX = 0x015B;
inline constexpr std::uint32_t CB_SETTOPINDEX = 0x015C;
inline constexpr std::uint32_t CB_GETHORIZONTALEXTENT = 0x015D;
inline constexpr std::uint32_t CB_SETHORIZONTALEXTENT = 0x015E;
inline constexpr std::intptr_t CB_OKAY = 0;
inline constexpr std::intptr_t CB_ERR = -1;
inline constexpr std::intptr_t CB_ERRSPACE = -2;

// Combo box notifications.
inline constexpr std::uint32_t CBN_SELCHANGE = 1;
inline constexpr std::uint32_t CBN_DBLCLK = 2;
inline constexpr std::uint32_t CBN_SETFOCUS = 3;
inline constexpr std::uint32_t CBN_KILLFOCUS = 4;
inline constexpr std::uint32_t CBN_EDITCHANGE = 5;
inline constexpr std::uint32_t CBN_EDITUPDATE = 6;
inline constexpr std::uint32_t CBN_DROPDOWN = 7;
inline constexpr std::uint32_t CBN_CLOSEUP = 8;
inline constexpr std::uint32_t CBN_SELENDOK = 9;

// The class names CreateWindowEx knows without registration.
inline constexpr char LISTBOX_CLASS[] = "ListBox";
inline constexpr char COMBOBOX_CLASS[] = "ComboBox";
// The combo box's edit child (a one-line text field).
inline constexpr char COMBOEDIT_CLASS[] = "Edit";

// The "ListBox" window. Its items, selection, top index and horizontal extent are its
// own; inside a combo box it answers through the combo (records and notifications).
class PLATFORM_WINDOW_API ListBoxCore : public Window {
public:
    ListBoxCore();
    ~ListBoxCore() override;
    std::intptr_t windowProc(const Message& m, bool& handled) override;

    struct State;
    State& state() { return *s_; }

private:
    std::unique_ptr<State> s_;
};

// The "ComboBox" window: a selection field (an EditCore child for the simple and drop-down
// styles, drawn by the combo or its owner for the drop-down list), a drop button, and a
// ListBoxCore shown below the field (simple) or dropped as a pop-up. The combo box, its
// field and its list are one place for the focus: moves between them keep the list open and
// tell the owner nothing; the focus leaving all three closes it (CBN_KILLFOCUS). A press on
// the button (anywhere on a drop-down list) toggles the list as it was when the press came,
// F4 and Alt with an arrow toggle it too. CB_GETEDITSEL and CB_SETEDITSEL are the field's
// EM_GETSEL and EM_SETSEL; the scroll styles are the list's.
class PLATFORM_WINDOW_API ComboBoxCore : public Window {
public:
    ComboBoxCore();
    ~ComboBoxCore() override;
    std::intptr_t windowProc(const Message& m, bool& handled) override;

    struct State;
    State& state() { return *s_; }

private:
    std::unique_ptr<State> s_;
};

// ---- the "EDIT" window ----

// Edit styles.
inline constexpr std::uint32_t ES_LEFT = 0x0000;
inline constexpr std::uint32_t ES_CENTER = 0x0001;
inline constexpr std::uint32_t ES_RIGHT = 0x0002;
inline constexpr std::uint32_t ES_MULTILINE = 0x0004;
inline constexpr std::uint32_t ES_PASSWORD = 0x0020;
inline constexpr std::uint32_t ES_NOHIDESEL = 0x0100;
inline constexpr std::uint32_t ES_READONLY = 0x0800;
inline constexpr std::uint32_t ES_WANTRETURN = 0x1000;

// Edit messages: EM_GETSEL answers start in the low word and end in the high word (and
// stores them through wParam and lParam when they point somewhere); EM_SETSEL with a start
// of -1 removes the selection, an end of -1 means the end of the text.
inline constexpr std::uint32_t EM_GETSEL = 0x00B0;
inline constexpr std::uint32_t EM_SETSEL = 0x00B1;
inline constexpr std::uint32_t EM_REPLACESEL = 0x00C2;
inline constexpr std::uint32_t EM_LIMITTEXT = 0x00C5;
inline constexpr std::uint32_t EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr std::uint32_t EM_GETPASSWORDCHAR = 0x00D2;

// Edit notifications: the field took or lost the focus; the text changed by the user or by
// EM_REPLACESEL.
inline constexpr std::uint32_t EN_SETFOCUS = 0x0100;
inline constexpr std::uint32_t EN_KILLFOCUS = 0x0200;
inline constexpr std::uint32_t EN_CHANGE = 0x0300;

inline constexpr char EDIT_CLASS[] = "EDIT";

// The "EDIT" window: a one-line field, or with ES_MULTILINE lines split at line breaks
// ("\r\n" or "\n"). The text is bytes; positions count bytes from 0. Typing, Backspace,
// Delete, the arrows with Shift, Home and End edit and select; a click puts the caret, a
// drag selects. The parent colours it through WM_CTLCOLOREDIT (text colour, background mode
// and the brush it answers) and hears EN_SETFOCUS and EN_KILLFOCUS. As a combo box's field
// it hands the up and down arrows and F4 to the combo box and tells of no text set from
// outside.
class PLATFORM_WINDOW_API EditCore : public Window {
public:
    EditCore();
    ~EditCore() override;
    std::intptr_t windowProc(const Message& m, bool& handled) override;

    struct State;
    State& state() { return *s_; }

private:
    std::unique_ptr<State> s_;
};

// A window through which another window sees a child's messages first: the filter answers
// and sets handled, or clears handled and the child's own processing follows. The controls
// route their contained windows' messages this way.
using MessageFilter = std::function<std::intptr_t(HWND, const Message&, bool& handled)>;
// Installs (or with an empty filter removes) the filter of a standard window made here;
// false for any other window.
PLATFORM_WINDOW_API bool SetMessageFilter(HWND window, MessageFilter filter);

// The list a combo box holds and the combo box's edit child; 0 when there is none.
PLATFORM_WINDOW_API HWND GetComboListWindow(HWND combo);
PLATFORM_WINDOW_API HWND GetComboEditWindow(HWND combo);

// GetWindowText and SetWindowText (WM_GETTEXT / WM_SETTEXT).
PLATFORM_WINDOW_API int GetWindowText(HWND window, char* buffer, int size);
PLATFORM_WINDOW_API bool SetWindowText(HWND window, const char* text);

// The window's id as a child (GWL_ID): the id its parent sees in WM_COMMAND and the
// owner-draw records. Set by SetWindowLong(window, GWL_ID, id).
inline constexpr int GWL_ID = -12;

}  // namespace platform::win
