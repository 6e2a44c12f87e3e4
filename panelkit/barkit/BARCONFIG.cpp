// Configuration access, the bar property string and the library's messages.
#include "panelkit/barkit/BARCONFIG.h"
#include "panelkit/barkit/BARCONFIG_internal.h"

#include <array>
#include <string>

#include "lib/string/STDFMT_MODULE.h"
#include "phrasebook/TRANSLATOR.h"
#include "platform/com/late.h"
#include "platform/ini/ini.h"
#include "platform/vb/convert.h"
#include "platform/vb/interaction.h"
#include "platform/vb/strings.h"

namespace barkit {

namespace com = platform::com;
namespace vb = platform::vb;
using detail::text;

namespace {

// A value keeps at most 255 characters; the profile calls count bytes, so the buffer has
// room for 255 characters of any length and the cut is made by characters, never inside one.
constexpr std::int64_t kValueCharacters = 255;
constexpr std::uint32_t kValueBuffer = 4 * kValueCharacters + 1;

}  // namespace

std::string GetConfigValue(std::string_view file, std::string_view section, std::string_view item,
                           std::string_view def) {
    std::array<char, kValueBuffer> buffer{};
    const auto n = GetPrivateProfileString(text(section).c_str(), text(item).c_str(), text(def).c_str(),
                                           buffer.data(), kValueBuffer, text(file).c_str());
    const std::string_view value(buffer.data(), n);
    // No more bytes than the characters allowed: nothing to count.
    return n <= kValueCharacters ? std::string(value) : vb::Left(value, kValueCharacters);
}

std::int16_t SetConfigValue(std::string_view file, std::string_view section, std::string_view key,
                            std::string_view value) {
    return static_cast<std::int16_t>(WritePrivateProfileString(text(section).c_str(), text(key).c_str(),
                                                               text(value).c_str(), text(file).c_str()));
}

std::int16_t ClearConfigSection(std::string_view file, std::string_view section) {
    return static_cast<std::int16_t>(
        WritePrivateProfileString(text(section).c_str(), nullptr, nullptr, text(file).c_str()));
}

std::int16_t GetConfigCount(std::string_view file, std::string_view section, std::string_view key,
                            std::string_view def) {
    return vb::CInt(com::Variant::from_utf8(GetConfigValue(file, section, key, def)));
}

bool GetIconSetNumber(std::string_view file, std::string_view iconSetName, std::int16_t& iconSetNumber) {
    const auto last = GetConfigCount(file, "Functions", "IconSetCount", "-1");
    for (std::int32_t n = 0; n <= last; ++n) {
        if (GetConfigValue(file, "Functions", "IconSet" + std::to_string(n), "!NONE") == iconSetName) {
            iconSetNumber = static_cast<std::int16_t>(n);
            return true;
        }
    }
    iconSetNumber = static_cast<std::int16_t>(last + 1);
    return false;
}

namespace {

// Where key's "key=" item starts in tag: at the start or after a ";" and the blanks after
// it, so that a key is never found inside a longer one.
std::optional<std::size_t> findProperty(std::string_view tag, std::string_view key) {
    std::size_t start = 0;
    while (start <= tag.size()) {
        while (start < tag.size() && (tag[start] == ' ' || tag[start] == '\t')) ++start;
        if (tag.substr(start).starts_with(key) && tag.substr(start + key.size()).starts_with('='))
            return start;
        const auto semi = tag.find(';', start);
        if (semi == std::string_view::npos) break;
        start = semi + 1;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> GetBarProperty(std::string_view tag, std::string_view key) {
    const auto p = findProperty(tag, key);
    if (!p) return std::nullopt;
    const auto from = *p + key.size() + 1;
    return std::string(tag.substr(from, tag.find(';', from) - from));
}

std::string SetBarProperty(std::string_view tag, std::string_view key, std::string_view value) {
    const std::string item = text(key) + "=" + text(value);
    if (const auto p = findProperty(tag, key)) {
        const auto q = tag.find(';', *p);
        return text(tag.substr(0, *p)) + item + (q == std::string_view::npos ? "" : text(tag.substr(q)));
    }
    return text(tag) + (tag == ";" ? "" : ";") + item;
}

void SystemMessage(std::string_view prompt) { vb::MsgBox(prompt, 0, "barkit"); }

void HostMessage(com::IDispatch* application, std::string_view templ, std::span<const com::Variant> args,
                 std::int16_t style) {
    // Never given a database: the templates are shown as written.
    static phrasebook::Translator messages;
    const auto prompt = stringlib::StdFmtMsg(messages, templ, args);
    if (!application) return SystemMessage(prompt);
    com::Late(application).call("MsgBoxSub", {com::Variant::from_utf8(prompt), com::Variant(style)});
}

}  // namespace barkit
