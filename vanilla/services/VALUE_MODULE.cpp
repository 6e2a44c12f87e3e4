#include "vanilla/services/VALUE_MODULE.h"

#include <cmath>

#include "lib/string/STRING_MODULE.h"
#include "platform/forms/object.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "platform/vb/strings.h"
#include "vanilla/services/STDFMT_MODULE.h"

namespace VALUE_MODULE {

namespace vb = platform::vb;
using platform::forms::Object;

namespace {

constexpr double kPi = 3.14159265358979;

bool isNull(const Variant& v) { return v.vt == VT_NULL; }

// a > b (sign 1) or a < b (sign -1) as the run time's If takes it: Null is not true.
bool compares(const Variant& a, const Variant& b, int sign) {
    const std::optional<int> c = vb::Compare(a, b);
    return c && *c == sign;
}

std::int32_t count(Object& list) { return vb::CLng(list.get("ListCount")); }
std::int32_t itemData(Object& list, std::int32_t i) { return vb::CLng(list.get("ItemData", {Variant(i)})); }

void selectIndex(Object& list, std::int32_t index) {
    if (vb::CLng(list.get("ListIndex")) != index) list.put("ListIndex", Variant(index));
}

void internalError(std::string_view text, std::initializer_list<Variant> args = {}) {
    vb::MsgBox(STDFMT_MODULE::StdFmtMsg(text, args), 0, "Internal Error");
}

}  // namespace

Variant IfThenElse(const Variant& condition, const Variant& a, const Variant& b) {
    return !isNull(condition) && vb::CBool(condition) ? a : b;
}

Variant IfNull(const Variant& value, const Variant& defaultValue) { return isNull(value) ? defaultValue : value; }

bool IsNullOrEmpty(const Variant& value) { return value.vt == VT_NULL || value.vt == VT_EMPTY; }

std::string ChangeNul(const Variant& value) { return isNull(value) ? std::string() : vb::CStr(value); }

Variant ChangeNull(const Variant& value) { return isNull(value) ? Variant(static_cast<std::int16_t>(0)) : value; }

std::string NonEmpty(std::string_view a, std::string_view b) { return std::string(a.empty() ? b : a); }

Variant Clamp(const Variant& value, const Variant& lower, const Variant& upper) {
    if (compares(value, lower, -1)) return lower;
    if (compares(value, upper, 1)) return upper;
    return value;
}

Variant MaxOf(const Variant& a, const Variant& b) { return compares(a, b, 1) ? a : b; }
Variant MinOf(const Variant& a, const Variant& b) { return compares(a, b, -1) ? a : b; }

double Atn2(double y, double x) {
    double angle;
    if (x == 0) angle = y < 0 ? -kPi / 2 : kPi / 2;
    else if (x > 0) angle = std::atan(y / x);
    else angle = std::atan(y / x) + kPi;
    // Both ends belong to the range here, unlike the units library's NormAngle, whose upper
    // end is the lower one again: (0, -1) stays π.
    while (angle < -kPi) angle += 2 * kPi;
    while (angle > kPi) angle -= 2 * kPi;
    return angle;
}

double Distance2D(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

void NormaliseRect(double& x1, double& y1, double& x2, double& y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
}

std::int16_t HiWord(std::int32_t value) { return static_cast<std::int16_t>(value / 65536); }

std::int16_t LoWord(std::int32_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu));
}

Variant MakeWord(std::int16_t high, std::int16_t low) {
    const std::int32_t word = static_cast<std::int32_t>(high) * 256 + low;
    if (high < -128 || high > 127 || word < -32768 || word > 32767) vb::raise(vb::err::Overflow);
    return Variant(static_cast<std::int16_t>(word));
}

std::int32_t SplitToArray(std::string_view text, std::string_view delimiter, std::vector<std::string>& parts) {
    // With nothing to look for the search would never move on.
    if (delimiter.empty()) vb::raise(vb::err::InvalidCall);
    parts.clear();
    const std::int32_t step = vb::Len(delimiter);
    std::int64_t start = 1;
    for (std::int32_t at = vb::InStr(start, text, delimiter, vb::CompareMethod::Text); at > 0;
         at = vb::InStr(start, text, delimiter, vb::CompareMethod::Text)) {
        if (at > start) parts.push_back(vb::Mid(text, start, at - start));
        start = at + step;
    }
    parts.push_back(vb::Mid(text, start));
    return static_cast<std::int32_t>(parts.size());
}

std::string KeepAlphanumeric(std::string_view text, std::string_view extra) {
    std::string kept;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;  // one character: its lead byte and the continuation bytes after it
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        const std::string_view c = text.substr(i, n);
        if (stringlib::IsAlphaNum(c) || extra.find(c) != std::string_view::npos) kept += c;
        i += n;
    }
    return kept;
}

std::string BracketName(std::string_view name) {
    if (name.find(' ') == std::string_view::npos) return std::string(name);
    return "[" + std::string(name) + "]";
}

std::int32_t FindListItemData(Object& list, std::int32_t value) {
    const std::int32_t n = count(list);
    for (std::int32_t i = 0; i < n; ++i)
        if (itemData(list, i) == value) return i;
    return -1;
}

void SelectListItemData(Object& list, std::int32_t value) {
    if (count(list) == 0) return;
    const std::int32_t found = FindListItemData(list, value);
    selectIndex(list, found < 0 ? 0 : found);
}

void SelectListText(Object& list, std::string_view text) {
    const std::int32_t n = count(list);
    if (n == 0) return;
    std::int32_t found = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        if (platform::forms::fromVariant<std::string>(list.get("List", {Variant(i)})) == text) {
            found = i;
            break;
        }
    }
    selectIndex(list, found);
}

void SelectListItemsByData(Object& list, std::int32_t value) {
    const std::int32_t n = count(list);
    for (std::int32_t i = 0; i < n; ++i) list.put("Selected", Variant(itemData(list, i) == value), {Variant(i)});
}

void SetCheck(Object& control, std::int16_t state) {
    const std::int16_t value = state == 0 || state == 2 ? state : 1;
    control.put("Value", Variant(value));
}

bool GetCheck(Object& control, const Variant& state) {
    const std::string kind = platform::forms::TypeName(control);
    if (kind != "CheckBox" && kind != "OptionButton") {
        internalError("GetCheck: Tried to use GetCheck() with an inappropriate control.");
        return false;
    }
    const Variant value = control.get("Value");
    if (kind == "CheckBox" && vb::CLng(value) == 2) {
        if (platform::com::is_missing(state)) {
            internalError("GetCheck: ^1 Tristate control value not provided.", {control.get("Name")});
            return false;
        }
        return vb::CBool(state);
    }
    return vb::CBool(value);
}

}  // namespace VALUE_MODULE
