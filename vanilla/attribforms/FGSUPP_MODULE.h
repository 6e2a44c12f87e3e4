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

namespace platform::forms {
class Control;
class ListControl;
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

}  // namespace FGSUPP_MODULE
