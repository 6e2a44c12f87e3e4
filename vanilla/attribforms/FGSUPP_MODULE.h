// Form generation support: the routines the attribute forms' fields and pages share. Here the
// page cards of multi-page forms: one container per page, the page shown lying in front of the
// others at the form's top left corner; and the field values: their check against the input
// type and limits, their text for a control and their value for the record; the tokens of the
// layout lists; and the pick lists. The field buttons' pictures are in FGSUPP_PICTURES.h.
//
// Input types: 0 text, 1 and 2 whole numbers, 3 real, 4 date, 5 date and time; any other
// code has no check, shows an empty text and stores Null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/variant.h"
#include "platform/gdi/image.h"

namespace platform::forms {
class Control;
class ListControl;
class OptionButton;
class TextBox;
class VScrollBar;
}

namespace FGSUPP_MODULE {

// Shows `card` in front of `previous` (hidden unless it is the card itself) at the top left
// corner of its form. With a scroll bar the card's width ends where the bar begins, so that
// the bar stays beside the page; without one the card keeps its size.
void FG_ShowCard(platform::forms::Control& card, platform::forms::Control* previous,
                 platform::forms::Control* scrollBar);

// Fills the list with the entries of the attribute database's list ListID (ListData) in their
// Order, each item (Null as "") with its key as item data. The list is cleared first; any
// failure ends the filling quietly with the entries added so far.
void FG_LoadPicklist(platform::forms::ListControl& ListCtrl, std::int32_t ListID);

// The text before the first `t` in `a` (exact case), which loses that text and `t`; with no
// `t` the whole of `a`, which becomes empty.
std::string FG_Token(std::string& a, std::string_view t);

// Whether the control's value is bad for its field's input type and inclusive limits (for text
// `ULimit` is the greatest length). A bad value is told as "Field: '<field>'" and the reason in
// the system message box (information icon) and a text box or drop-down gets the focus with
// its text selected. The field is the control's Tag (an option button's frame's). An empty
// value is never bad. Limits that are no number raise, as the conversion does.
bool FG_BadValue(platform::forms::Control& c, std::int16_t iptype, const platform::com::VARIANT& LLimit,
                 const platform::com::VARIANT& ULimit);

// The text a control shows for a stored value: "" for Null, an unknown type or a failure;
// dates with a four-digit year, and the long time for type 5.
std::string FG_Format(const platform::com::VARIANT& v, std::int16_t iptype);

// The value a control's text stores: Null for "", an unknown type or a text that is no date
// for a date or time field; the text itself for the other field types. `iptype` is the form
// definitions' stored field type code.
platform::com::Variant FG_Variant(std::string_view t, std::int16_t iptype);

// ---- pick lists: index type -1 stores the item, 0 the key, 1 the mnemonic ----

// Shows a stored value: the entry that holds it selected; otherwise an editable list shows
// the value as its text (the empty text for keys) and a fixed one its first entry. Null is key 0
// or the empty text; a mnemonic is first turned into its item.
void FG_RefreshList(platform::forms::ListControl& ListCtrl, const platform::com::VARIANT& fld, bool editable,
                    std::int16_t IndexType, std::int32_t ListID);
// The value to store for the list's text: the text itself, the key of the last entry of that
// text (-1 for none), or the entry's mnemonic ("" for none).
platform::com::Variant FG_CommitList(platform::forms::ListControl& ListCtrl, std::int16_t IndexType,
                                     std::int32_t ListID);
// Selects the option button when it stands for the stored value (its Tag as key, else its
// caption); a button that does not match is left as it is.
void FG_RefreshOption(platform::forms::OptionButton& OptCtrl, const platform::com::VARIANT& fld,
                      std::int16_t IndexType, std::int32_t ListID);
// The item of the list's entry with that mnemonic, and the mnemonic of the entry with that
// item; "" for none (texts are bound as parameters).
std::string FG_ItemForMnemonic(std::int32_t ListID, const std::string& mnemonic);
std::string FG_MnemonicForItem(std::int32_t ListID, const std::string& item);

// ---- field presentation ----

// Applies "name,bold,italic,underline,strikethru,colour" (numbers read as their leading
// number, missing ones 0); each font property only when it differs. Errors leave the rest.
void FG_SetFont(platform::forms::Control& c, const std::string& Font);
// Loads the picture file into a picture box or image; a file that cannot be read, or a control
// without a picture, is left as it was.
void FG_LoadBmp(platform::forms::Control& c, const std::string& bmp);
// Puts the picture into a picture box or image; other controls show none.
void SetControlPicture(platform::forms::Control& c, const platform::gdi::Image& picture);
// Steps the field's counter mode A -> D -> C -> A (other modes stay) and renews the button's
// picture; only when Index equals MyIndex.
void FG_NextAutoIncMode(std::int16_t Index, std::int16_t MyIndex, platform::forms::Control& AutoIncCtrl,
                        const std::string& TableName, const std::string& fieldName);
// Widens the bar's form by the bar, places the bar at its right edge over its height and sets
// the range, a quarter and a tenth of it (at least 1) as the large and small steps, and the
// value to the minimum. A range the bar cannot hold raises 380.
void FG_ShowScroll(platform::forms::VScrollBar& SBar, std::int32_t minVal, std::int32_t maxVal);
void FG_HideScroll(platform::forms::VScrollBar& SBar);

// ---- companion controls: each acts only when Index equals MyIndex ----

// Today's date (type 4's text), or the date and the long time, into the field.
void FG_DateStamp(std::int16_t Index, std::int16_t MyIndex, platform::forms::Control& parent, bool DateOnly);
// The field's number, rounded, plus delta, kept within MinV and MaxV.
void FG_Spin(std::int16_t Index, std::int16_t MyIndex, platform::forms::TextBox& parent,
             const platform::com::VARIANT& delta, std::int32_t MinV, std::int32_t MaxV);
// The input pop-up of the field's type centred over the field; only OK writes the entry back.
void FG_FloatIP(std::int16_t Index, std::int16_t MyIndex, platform::forms::Control& parent, std::int16_t iptype,
                const platform::com::VARIANT& LLimit, const platform::com::VARIANT& ULimit);

}  // namespace FGSUPP_MODULE
