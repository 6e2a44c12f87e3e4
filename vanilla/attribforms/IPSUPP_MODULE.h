// Input pop-up support: what the input pop-ups share. Here the edit box they are built
// around, the result value (the value of the last confirmed pop-up, kept until the next one
// or ReturnValue changes it) and the three pop-ups that ask for one value: a text, a number,
// a date. Each is the input panel (frmPopupIP) set up for its kind of value, centred on a
// screen point given in twips, shown modally above the main window and unloaded before the
// call returns; each answers the panel's closing word, and OK leaves the entry, as text, in
// the result value.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/object.h"
#include "platform/com/variant.h"

class frmPopupIP;

namespace IPSUPP_MODULE {

// A new edit box of the form controls' library (ObEdit); none when its class is not registered.
platform::com::Ptr<platform::com::IUnknown> MakePopupEdit();

// A copy of the result value (Empty at start).
platform::com::Variant PopupResult();
// Replaces the result value with a copy of the value.
void ReturnValue(const platform::com::VARIANT& value);

// Numeric flags: whole numbers only, show the minimum, show the maximum.
inline constexpr std::int16_t kWholeNumbers = 1;
inline constexpr std::int16_t kShowMinimum = 2;
inline constexpr std::int16_t kShowMaximum = 4;
// Date flag: the date comes with its time (hours and minutes).
inline constexpr std::int16_t kWithTime = 1;
// Above this length the text is asked for in a box of several lines.
inline constexpr std::int16_t kLongestShortText = 32;

// A text of at most maxLength characters starting from the value as text: "OK" or "Cancel".
// The result value is left alone until OK.
std::string PopupText(std::int16_t x, std::int16_t y, const platform::com::VARIANT& value, std::int16_t maxLength);
// A number within the limits the flags show (a limit that is no number bounds nothing),
// starting from the value: "OK", "CANCEL" from the Cancel button, "Cancel" when the panel
// was closed otherwise. The result value is the starting value until OK.
std::string PopupNumeric(std::int16_t x, std::int16_t y, const platform::com::VARIANT& value,
                         const platform::com::VARIANT& minimum, const platform::com::VARIANT& maximum,
                         std::int16_t flags);
// A date (with the time for kWithTime) starting from the value, today when it is no date:
// "OK" or "Cancel". The result value is the starting value until OK.
std::string PopupDate(std::int16_t x, std::int16_t y, const platform::com::VARIANT& value, std::int16_t flags);

// The flags of the last PopupNumeric and PopupDate.
bool NumericFlagSet(std::int16_t mask);
bool DateFlagSet(std::int16_t mask);

// Centres the loaded panel on the point, shows it modally and unloads it; its closing word
// ("Cancel" when it was closed through its frame).
std::string ShowPopupAt(std::int16_t x, std::int16_t y, frmPopupIP& form);

}  // namespace IPSUPP_MODULE
