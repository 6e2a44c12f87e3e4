/*
 * Reads sections and items of an INI file through the profile functions, from the path kept by
 * ConfigStorage. GetSection grows its buffer until the whole section fits, cuts it into entries
 * and collects their values, asking CollectionIncludesKey which keys to leave out. GetItem reads a
 * single value.
 */
#include "panelkit/CONFIG.h"

#include <vector>

#include "platform/ini/ini.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace panelkit {

namespace vb = platform::vb;
using platform::com::Variant;

// Membership is found out by trying: a VbError from Item counts as absent, whatever its number.
bool CollectionIncludesKey(const vb::Collection& coll, std::string_view key) {
    try {
        coll.Item(Variant::from_utf8(key));
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

Variant Config::ConfigStorage() const { return Variant::from_utf8(storage_); }

void Config::ConfigStorage(const VARIANT& path) { storage_ = vb::CStr(path); }

CollectionPtr Config::GetSection(std::string_view sectionName, std::int32_t flags,
                                 std::string_view stopKeys) const {
    // The whole section, however long: a fixed buffer would cut its last value.
    const std::string section(sectionName);
    std::vector<char> buffer(4096);
    std::uint32_t n = 0;
    for (;;) {
        n = GetPrivateProfileSection(section.c_str(), buffer.data(),
                                     static_cast<std::uint32_t>(buffer.size()), storage_.c_str());
        // A section that doesn't fit is reported as the buffer size less 2: 4094 for 4096 bytes,
        // so the test fails and the next try has 8192.
        if (n + 2 < buffer.size()) break;
        buffer.resize(buffer.size() * 2);
    }
    const auto stops = StopKeySet(stopKeys);
    auto result = std::make_shared<vb::Collection>();
    std::string_view rest(buffer.data(), n);
    while (!rest.empty()) {
        const auto zero = rest.find('\0');
        const std::string_view entry = rest.substr(0, zero);
        // An entry without a closing zero takes all that is left, which ends the loop.
        rest.remove_prefix(zero == std::string_view::npos ? rest.size() : zero + 1);
        // Only the first = divides: path=a=b gives the key path and the value a=b.
        const auto eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        const auto key = entry.substr(0, eq);
        if (CollectionIncludesKey(*stops, key)) continue;
        const auto value = Variant::from_utf8(entry.substr(eq + 1));
        if (flags == 1)
            result->Add(value);
        else
            result->Add(value, Variant::from_utf8(key));
    }
    return result;
}

std::string Config::GetItem(std::string_view sectionName, std::string_view itemKey,
                            std::string_view defaultValue) const {
    constexpr std::int64_t kChars = 1024;
    // Bytes enough for 1023 characters of UTF-8, cut by characters afterwards.
    std::vector<char> buffer(kChars * 4);
    const std::string section(sectionName), key(itemKey), fallback(defaultValue);
    const auto n = GetPrivateProfileString(section.c_str(), key.c_str(), fallback.c_str(),
                                           buffer.data(), static_cast<std::uint32_t>(buffer.size()),
                                           storage_.c_str());
    return vb::Left(std::string_view(buffer.data(), n), kChars - 1);
}

}  // namespace panelkit
