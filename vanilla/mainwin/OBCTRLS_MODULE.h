// The helpers of the form controls' marked lists and spins that the program's forms share:
// an entry checked or not by its first character, and a spin with its text box beside it.
// The marked text itself is LISTMARKERS_MODULE::MarkedListText.
#pragma once

#include <cstdint>

namespace platform::forms {
class Object;
class TextBox;
}  // namespace platform::forms

namespace OBCTRLS_MODULE {

// Whether the list's entry is checked: true unless its first character is code 1.
bool IsListItemChecked(platform::forms::Object& list, std::int16_t index);
// The entry's first character becomes code 2 (checked) or 1, the rest kept.
void SetListItemChecked(platform::forms::Object& list, std::int16_t index, bool checked);
// The spin's value as the box's text: single precision, trimmed.
void SetSpinText(platform::forms::TextBox& box, float value);
// A box that holds no number gets the spin's value back; a number is brought within the
// spin's bounds, and the box and the spin each receive the result where it differs.
void SetSpinValue(platform::forms::Object& spin, platform::forms::TextBox& box);

}  // namespace OBCTRLS_MODULE
