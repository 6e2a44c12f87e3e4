/*
 * Lets a list entry's text act as a check box and keeps a spin and its text box in agreement. The
 * checked state lives in the entry's text alone, so both list functions go through the list's List
 * property. SetSpinValue reads the box, clamps the number and writes only the side that disagrees,
 * with SetSpinText doing the text side.
 */
#include "vanilla/mainwin/OBCTRLS_MODULE.h"

#include <string>

#include "phrasebook/TYPECONV.h"
#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

namespace OBCTRLS_MODULE {

namespace {

constexpr char kUnchecked = '\x01';
constexpr char kChecked = '\x02';

std::string Entry(platform::forms::Object& list, std::int16_t index) {
    return vb::CStr(list.get("List", {Variant(index)}));
}

// An error raised while testing counts as no number, so SetSpinValue falls back on the spin's own
// value.
bool IsNumber(const std::string& text) {
    try {
        return vb::IsNumeric(Variant::from_utf8(text));
    } catch (const vb::VbError&) {
        return false;
    }
}

}  // namespace

bool IsListItemChecked(platform::forms::Object& list, std::int16_t index) {
    const std::string entry = Entry(list, index);
    // An empty entry counts as checked, and so does one that carries no mark.
    return entry.empty() || entry[0] != kUnchecked;
}

void SetListItemChecked(platform::forms::Object& list, std::int16_t index, bool checked) {
    std::string entry = Entry(list, index);
    const char mark = checked ? kChecked : kUnchecked;
    // A non-empty entry must already carry a mark, because its first character is overwritten
    // whatever it is.
    if (entry.empty())
        entry.assign(1, mark);
    else
        entry[0] = mark;
    list.put("List", Variant::from_utf8(entry), {Variant(index)});
}

void SetSpinText(platform::forms::TextBox& box, float value) {
    const float single = phrasebook::TypeConversion().XSng(Variant(value));
    box.setText(vb::Trim(vb::CStr(Variant(single))));
}

void SetSpinValue(platform::forms::Object& spin, platform::forms::TextBox& box) {
    const std::string text = box.Text();
    if (!IsNumber(text)) {
        SetSpinText(box, vb::CSng(spin.get("Value")));
        return;
    }
    const double number = phrasebook::TypeConversion().xval(Variant::from_utf8(text));
    double result = number;
    const double lowest = vb::CDbl(spin.get("MinValue")), highest = vb::CDbl(spin.get("MaxValue"));
    if (result < lowest)
        result = lowest;
    else if (result > highest)
        result = highest;
    // With bounds 0 to 10, a typed 12 becomes 10 and the box is rewritten; a typed 7 stays as the
    // user wrote it.
    if (result != number) SetSpinText(box, static_cast<float>(result));
    if (result != vb::CDbl(spin.get("Value"))) spin.put("Value", Variant(static_cast<float>(result)));
}

}  // namespace OBCTRLS_MODULE
