/*
 * Splits and trims delimited text using 1-based character positions, where a search result of 0
 * means not found. NextToken and TakeQuoted consume the caller's string, so repeated calls walk
 * through it. StopKeySet relies on this to loop until nothing is left, while UnpackKeyValString
 * moves its own index over an unchanged view.
 */
#include "panelkit/STRINGTOOLS.h"

#include <utility>

#include "panelkit/CONFIG.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace panelkit {

namespace vb = platform::vb;
using platform::com::Variant;

std::string NextToken(std::string& text, std::string_view find) {
    const auto at = vb::InStr(text, find);
    // Emptying text here is what ends a caller's loop after the last token.
    if (at == 0) return std::exchange(text, {});
    std::string token = vb::Left(text, at - 1);
    text = vb::Mid(text, at + vb::Len(find));
    return token;
}

std::string TakeQuoted(std::string& text) {
    text = TrimBlanks(text);
    if (text.empty() || (text.front() != '\'' && text.front() != '"')) return {};
    // The search starts at 2 to skip the opening quote, and only the same quote character closes:
    // 'a"b' gives a"b.
    const auto close = vb::InStr(2, text, std::string_view(text.data(), 1));
    if (close == 0) return {};
    std::string quoted = vb::Mid(text, 2, close - 2);
    text = vb::Mid(text, close + 1);
    return quoted;
}

CollectionPtr UnpackKeyValString(std::string_view text) {
    auto result = std::make_shared<vb::Collection>();
    const std::int64_t length = vb::Len(text);
    std::int64_t start = 1;
    while (start <= length) {
        auto end = static_cast<std::int64_t>(vb::InStr(start, text, ";"));
        // The last pair needs no ";": the end is set one past the text.
        if (end == 0) end = length + 1;
        const auto eq = static_cast<std::int64_t>(vb::InStr(start, text, "="));
        // In "a;b=1" the first "=" is at 4, beyond the ";" at 2, so it belongs to the next pair.
        if (eq == 0 || eq > end)
            throw vb::VbError(vb::err::App, "UnpackKeyValString", "Malformed key=value in source string");
        result->Add(Variant::from_utf8(vb::Mid(text, eq + 1, end - eq - 1)),
                    Variant::from_utf8(vb::Mid(text, start, eq - start)));
        start = end + 1;
    }
    return result;
}

CollectionPtr StopKeySet(std::string_view text) {
    auto result = std::make_shared<vb::Collection>();
    std::string rest(text);
    while (!rest.empty()) {
        const std::string part = NextToken(rest, ";");
        // An empty key would raise; "a;;b" and a trailing ";" name no stop key.
        if (!part.empty() && !CollectionIncludesKey(*result, part))
            result->Add(Variant(), Variant::from_utf8(part));
    }
    return result;
}

std::string TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    // Without this return, substr would throw on blank text.
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

}  // namespace panelkit
