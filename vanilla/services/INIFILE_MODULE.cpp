#include "vanilla/services/INIFILE_MODULE.h"

#include <algorithm>
#include <array>

#include "phrasebook/TYPECONV.h"
#include "platform/ini/ini.h"
#include "platform/sys/sys.h"
#include "platform/vb/collection.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace INIFILE_MODULE {
namespace {

namespace vb = platform::vb;
using platform::com::Variant;

std::string mainFileOr(std::string_view file) {
    return file.empty() ? TREVAST_MODULE::MainIniPath : std::string(file);
}

// Drops the start of a character that a cut at the end of `text` left incomplete.
void dropPartialCharacter(std::string& text) {
    std::size_t lead = text.size();
    while (lead > 0 && text.size() - lead < 4 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead == 0) return;
    const auto c = static_cast<unsigned char>(text[lead - 1]);
    const std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (text.size() - (lead - 1) < length) text.resize(lead - 1);
}

// A profile read into a buffer of `size` bytes; a null key reads the key list. A value's
// buffer is on the stack, and none is filled with zeros first: the call ends what it copies.
std::string readProfile(const std::string& section, const std::string* key, const std::string& defaultValue,
                        std::uint32_t size, const std::string& file) {
    std::array<char, kValueBuffer> onStack;
    std::unique_ptr<char[]> onHeap;
    char* buffer = onStack.data();
    if (size > onStack.size()) {
        onHeap.reset(new char[size]);
        buffer = onHeap.get();
    }
    const std::uint32_t n = GetPrivateProfileString(section.c_str(), key ? key->c_str() : nullptr,
                                                    defaultValue.c_str(), buffer, size, file.c_str());
    return std::string(buffer, n);
}

std::string readValue(const std::string& file, std::string_view section, std::string_view key,
                      std::string_view defaultValue, std::uint32_t bufferBytes) {
    const std::string k(key);
    std::string value = readProfile(std::string(section), &k, std::string(defaultValue), bufferBytes, file);
    if (value.size() + 1 >= bufferBytes) dropPartialCharacter(value);
    return value;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

// Every occurrence replaced, left to right, as Replace does for texts of whole characters.
void replaceAll(std::string& value, std::string_view macro, std::string_view with) {
    std::string out;
    std::size_t at = 0;
    for (auto hit = value.find(macro); hit != std::string::npos; hit = value.find(macro, at)) {
        out.append(value, at, hit - at);
        out += with;
        at = hit + macro.size();
    }
    out.append(value, at);
    value = std::move(out);
}

// Makes the home folder the current drive and folder. A home that cannot be made current
// (gone, not a folder, not reachable) leaves the current folder as it is: the setting is
// still read.
void enterHomeFolder() {
    const std::string home = FILEPATH_MODULE::WithoutTrailingSeparator(TREVAST_MODULE::HomeDir);
    if (home.empty()) return;
    // A home named as it stands, with no drive, is entered with one call, or none when it is
    // current already: every read makes it current, so the lookups of other spellings are
    // left to a home not found that way.
    if (home.front() == '/' && home.find('\\') == std::string::npos) {
        // A home the system spells otherwise (through a link, say) is never found current.
        thread_local std::string spelledOtherwise;
        if (home != spelledOtherwise && platform::sys::isCurrentFolder(home)) return;
        if (platform::sys::setCurrentFolder(home) == 0) {
            if (!platform::sys::isCurrentFolder(home)) spelledOtherwise = home;
            return;
        }
    }
    try {
        vb::ChDrive(home.substr(0, 2));
        vb::ChDir(home);
    } catch (const vb::VbError&) {
    }
}

}  // namespace

std::string ReadINIValue(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view defaultValue, std::uint32_t bufferBytes) {
    return readValue(std::string(file), section, key, defaultValue, bufferBytes);
}

std::string GetINIFileString(std::string_view section, std::string_view key, std::string_view defaultValue) {
    std::string value = readValue(TREVAST_MODULE::MainIniPath, section, key, defaultValue, kValueBuffer);
    enterHomeFolder();
    // An ASCII value without a macro comes back as it is, and the current folder is asked for
    // only when "$cur" is there. An ASCII folder goes into an ASCII value byte for byte, which
    // is what Replace's round trip through characters would give.
    const bool ascii = isAscii(value);
    auto expand = [&](std::string_view macro, auto with) {
        if (ascii && value.find(macro) == std::string::npos) return;
        const std::string text = with();
        if (ascii && isAscii(text))
            replaceAll(value, macro, text);
        else
            value = vb::Replace(value, macro, text);
    };
    expand("$tmp", [] { return FILEPATH_MODULE::WithoutTrailingSeparator(TREVAST_MODULE::tmpDir); });
    expand("$app", [] { return FILEPATH_MODULE::WithoutTrailingSeparator(TREVAST_MODULE::ExeDir); });
    expand("$cur", [] { return vb::CurDir(); });
    expand("$home", [] { return FILEPATH_MODULE::WithoutTrailingSeparator(TREVAST_MODULE::HomeDir); });
    return value;
}

std::int32_t SetINIFileString(std::string_view section, std::string_view key, std::string_view value) {
    return WritePrivateProfileString(std::string(section).c_str(), std::string(key).c_str(),
                                     std::string(value).c_str(), TREVAST_MODULE::MainIniPath.c_str());
}

std::string GetINIRawString(std::string_view section, std::string_view file) {
    return readProfile(std::string(section), nullptr, "", kKeyListBuffer, mainFileOr(file));
}

std::string GetINIKeyList(std::string_view section) { return GetINIRawString(section, ""); }

bool NextNulToken(std::string& buffer, std::string& token) {
    const std::size_t nul = buffer.find('\0');
    if (nul == std::string::npos) {
        token = std::move(buffer);
        buffer.clear();
    } else {
        token = buffer.substr(0, nul);
        buffer.erase(0, nul + 1);
    }
    return !token.empty();
}

std::unique_ptr<vb::Collection> GetINISectionKeys(std::string_view section, std::string_view file) {
    const std::string list = readProfile(std::string(section), nullptr, "0", kKeyCollectionBuffer, mainFileOr(file));
    // A key list that did not fit comes back exactly two bytes short of the buffer.
    if (list.size() == kKeyCollectionBuffer - 2) {
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Warning: INI file buffer is too small."), 0);
        return nullptr;
    }
    auto keys = std::make_unique<vb::Collection>();
    std::string rest = list, key;
    while (NextNulToken(rest, key)) keys->Add(Variant::from_utf8(key));
    return keys;
}

Variant QuilGetINIFileValue(std::string_view file, std::string_view section, std::string_view key,
                            std::string_view defaultValue) {
    return Variant::from_utf8(ReadINIValue(file, section, key, defaultValue, kNamedFileBuffer));
}

void QuilSetINIFileValue(std::string_view file, std::string_view section, std::string_view key,
                         const platform::com::VARIANT& value) {
    WritePrivateProfileString(std::string(section).c_str(), std::string(key).c_str(), INIValueText(value).c_str(),
                              std::string(file).c_str());
}

Variant DeleteINISection(std::string_view section, std::string_view fileName) {
    std::string path(fileName);
    const std::string& home = TREVAST_MODULE::HomeDir;
    if (!home.empty() && !(home.size() == 1 && FILEPATH_MODULE::IsSeparator(home[0]))) {
        const std::filesystem::path inHome = platform::sys::findPath(platform::sys::fromText(home + path));
        platform::sys::FileStatus status;
        if (platform::sys::fileStatus(inHome.string(), status) == 0 && !status.isDirectory) path = inHome.string();
    }
    const int written = WritePrivateProfileString(std::string(section).c_str(), nullptr, nullptr, path.c_str());
    return Variant(static_cast<std::int16_t>(written));
}

std::string INIValueText(const platform::com::VARIANT& value) {
    if (value.vt == (VT_BYREF | VT_VARIANT) && value.pvarVal) return INIValueText(*value.pvarVal);
    const VARTYPE type = static_cast<VARTYPE>(value.vt & ~VT_BYREF);
    if (type == VT_R4 || type == VT_R8 || type == platform::com::VT_CY) {
        thread_local phrasebook::TypeConversion conversion;
        return conversion.CStr_EnglishFormat(value);
    }
    return vb::CStr(value);
}

}  // namespace INIFILE_MODULE
