// Value, text and list routines: choices between variants (Null-safe), limits, angle and
// distance arithmetic, 16-bit word packing, splitting and filtering texts, quoting database
// names, and the list, combo and check controls reached by member name. Variants compare as
// the run time compares them; a comparison with Null is not true.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/variant.h"

namespace platform::forms {
class Object;
}

namespace VALUE_MODULE {

using platform::com::Variant;

// A copy of a when the condition is True (Null counts as False), else of b.
Variant IfThenElse(const Variant& condition, const Variant& a, const Variant& b);
Variant IfNull(const Variant& value, const Variant& defaultValue);
// Whether a field or argument holds nothing: Null or Empty.
bool IsNullOrEmpty(const Variant& value);
// "" for Null, else the value as text.
std::string ChangeNul(const Variant& value);
// 0 (16-bit) for Null, else the value.
Variant ChangeNull(const Variant& value);
std::string NonEmpty(std::string_view a, std::string_view b);
Variant Clamp(const Variant& value, const Variant& lower, const Variant& upper);
// a when a > b (a < b), else b: equal values give the second.
Variant MaxOf(const Variant& a, const Variant& b);
Variant MinOf(const Variant& a, const Variant& b);

// The angle of (x, y) in radians, in -π..π with both ends included: (0, -1) gives π.
double Atn2(double y, double x);
double Distance2D(double dx, double dy);
void NormaliseRect(double& x1, double& y1, double& x2, double& y2);
// The value divided by 65536, truncated towards zero.
std::int16_t HiWord(std::int32_t value);
// The low 16 bits as a signed value (32768 gives -32768).
std::int16_t LoWord(std::int32_t value);
// high × 256 + low as a 16-bit integer; a high byte outside -128..127 or a sum outside the
// 16-bit range raises 6.
Variant MakeWord(std::int16_t high, std::int16_t low);

// Splits at the delimiter, found whatever its case: consecutive delimiters give no empty
// part, a delimiter at the end an empty last part, "" one empty part. The number of parts.
// An empty delimiter raises 5.
std::int32_t SplitToArray(std::string_view text, std::string_view delimiter, std::vector<std::string>& parts);
// The ASCII letters and digits of the text and the characters among `extra`, in order.
std::string KeepAlphanumeric(std::string_view text, std::string_view extra);
// "[name]" when the name holds a blank.
std::string BracketName(std::string_view name);

// Lists and combos by ListCount, List, ItemData, ListIndex and Selected.
// The index of the first entry whose ItemData is the value; -1 when none.
std::int32_t FindListItemData(platform::forms::Object& list, std::int32_t value);
// Selects the first entry with the ItemData, else entry 0; nothing for an empty list.
// ListIndex is written only when it changes.
void SelectListItemData(platform::forms::Object& list, std::int32_t value);
// The same by the entry's exact text.
void SelectListText(platform::forms::Object& list, std::string_view text);
// Every entry selected exactly when its ItemData is the value (a multi-select list).
void SelectListItemsByData(platform::forms::Object& list, std::int32_t value);
// Value 0 for 0, 2 for 2, 1 for anything else.
void SetCheck(platform::forms::Object& control, std::int16_t state);
// The check box's or option button's value as a Boolean; a grey box (2) answers the state
// given. A control of another kind, or a grey box without a state, is reported in a message
// box titled "Internal Error" and answers False.
bool GetCheck(platform::forms::Object& control, const Variant& state = Variant::missing());

}  // namespace VALUE_MODULE
