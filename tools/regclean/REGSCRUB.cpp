#include "tools/regclean/REGSCRUB.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "orbel/STRLIST.h"
#include "platform/ini/ini.h"
#include "platform/registry/registry.h"
#include "platform/sys/sys.h"
#include "platform/ui/prompter.h"

namespace {

namespace reg = platform::registry;
namespace ui = platform::ui;
using reg::HKEY_CLASSES_ROOT;
using reg::Key;

constexpr const char* kCaption = "Registry Component Scrubber";
constexpr const char* kUsage =
    "Usage: regscrub [/t] [/n] [/s] [/?] progid\n"
    "or regscrub /a INIFileName Section\n"
    "t - scrub any typelibrary entries associated with component\n"
    "n - DON'T actually delete keys, just show them\n"
    "s - silent operation\n"
    "a - scrub all entries in [Section] in file 'INIFileName'\n"
    "? - display this notice\n";

// The options, reset by every command line.
bool g_showOnly = false;
bool g_silent = false;

void box(const std::string& text, unsigned icon) {
    if (!g_silent) ui::messageBox(text, kCaption, icon);
}
void warn(const std::string& text) { box(text, ui::MB_ICONEXCLAMATION); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAlnum(char c) { return isAlpha(c) || (c >= '0' && c <= '9'); }

// A registered name against the ProgID p: a name with one dot is p itself; one with more is
// p, or p followed by a dot and a version number (A.B.1 goes with A.B, A.B.C stays).
bool matches(std::string_view name, std::string_view p) {
    if (name.find('.') == std::string_view::npos) return false;
    if (platform::sys::equalsNoCase(name, p)) return true;
    const auto dots = std::count(name.begin(), name.end(), '.');
    if (dots < 2 || name.size() < p.size() + 2) return false;
    if (!platform::sys::equalsNoCase(name.substr(0, p.size()), p) || name[p.size()] != '.') return false;
    const std::string_view version = name.substr(p.size() + 1);
    return std::all_of(version.begin(), version.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One scrub: the keys it has shown or deleted, so that each is met once.
class Scrub {
public:
    explicit Scrub(std::string progId) : p_(std::move(progId)) {}

    void run(bool typeLibraries) {
        progIds();
        classes();
        if (typeLibraries) libraries();
    }

private:
    // The default value of a key below a place; nothing when the key is absent. An entry whose
    // value cannot be read is skipped with a warning, and the walk goes on.
    std::optional<std::string> defaultOf(const Key& place, const std::string& placePath, const std::string& name,
                                         const char* sub, bool& failed) {
        failed = false;
        auto key = place.openSub(name + "\\" + sub);
        if (!key) return std::nullopt;
        reg::LONG size = 0;
        if (reg::RegQueryValue(key->handle(), "", nullptr, &size) != reg::ERROR_SUCCESS) {
            warn("Skipped: [" + placePath + "\\" + name + "]");
            failed = true;
            return std::nullopt;
        }
        return key->getString().value_or("");
    }

    void progIds() {
        auto root = Key::open(HKEY_CLASSES_ROOT, "");
        if (!root) return;
        clsStringArray names;
        for (const auto& name : root->subkeys())
            if (matches(name, p_)) names.Add(name.c_str());
        deleteAt("", names);
    }

    void classes() {
        auto place = Key::open(HKEY_CLASSES_ROOT, "CLSID");
        if (!place) return;
        clsStringArray names;
        for (const auto& name : place->subkeys()) {
            bool failed = false;
            auto progId = defaultOf(*place, "CLSID", name, "ProgID", failed);
            if (!progId || !matches(*progId, p_)) continue;
            names.Add(name.c_str());
            if (auto library = defaultOf(*place, "CLSID", name, "Typelib", failed); library && !library->empty())
                addLibrary(*library);
        }
        deleteAt("CLSID", names);
    }

    void libraries() {
        clsStringArray listed;
        for (const auto& library : libraries_)
            if (Key::exists(HKEY_CLASSES_ROOT, "Typelib\\" + library)) listed.Add(library.c_str());
        deleteAt("Typelib", listed);
        for (const char* place : {"CLSID", "Interface"}) {
            auto key = Key::open(HKEY_CLASSES_ROOT, place);
            if (!key) continue;
            clsStringArray names;
            for (const auto& name : key->subkeys()) {
                bool failed = false;
                auto library = defaultOf(*key, place, name, "Typelib", failed);
                if (library && libraries_.count(*library)) names.Add(name.c_str());
            }
            deleteAt(place, names);
        }
    }

    void addLibrary(const std::string& library) { libraries_.insert(library); }

    // Deletes (or, showing only, shows) the named keys at a place of HKEY_CLASSES_ROOT.
    void deleteAt(const std::string& path, const clsStringArray& names) {
        if (names.GetCount() == 0) return;
        auto place = Key::open(HKEY_CLASSES_ROOT, path);
        if (!place) {
            warn("Unexpected error.");
            return;
        }
        for (std::int32_t i = 0; i < names.GetCount(); ++i) {
            const char* name = nullptr;
            names.GetAt(i, &name);
            const std::string full = path.empty() ? std::string(name) : path + "\\" + name;
            if (!met_.insert(platform::sys::lowerAscii(full)).second) continue;
            const std::string text = "Deleting: [" + (path.empty() ? std::string("<root>") : path) + "\\" + name + "]";
            if (g_showOnly) {
                box(text, ui::MB_ICONINFORMATION);
                continue;
            }
            const reg::LONG r = reg::RegDeleteKey(place->handle(), name);
            if (r != reg::ERROR_SUCCESS && r != reg::ERROR_FILE_NOT_FOUND) warn(text);
        }
    }

    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const {
            return platform::sys::lowerAscii(a) < platform::sys::lowerAscii(b);
        }
    };

    std::string p_;
    std::set<std::string, NoCase> libraries_;
    std::set<std::string> met_;
};

void scrub(const char* progId, bool typeLibraries) {
    if (!progId || !*progId) return;
    Scrub(progId).run(typeLibraries);
}

bool scrubAll(const char* iniFile, const char* section);

void parseAndRun(const std::string& line) {
    g_showOnly = false;
    g_silent = false;
    bool typeLibraries = false, help = false;
    std::string progId;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '/' && i + 1 < line.size() && (line[i + 1] == 'a' || line[i + 1] == 'A')) {
            // "/a" and one blank, then the file and the section, each up to a blank.
            std::size_t at = std::min(line.size(), i + 3);
            auto word = [&] {
                const std::size_t start = at;
                while (at < line.size() && !isBlank(line[at])) ++at;
                std::string out = line.substr(start, at - start);
                if (at < line.size()) ++at;
                return out;
            };
            const std::string file = word();
            const std::string section = word();
            // The list's entries set their own options; the /a line's silence decides the end.
            const bool silent = g_silent;
            scrubAll(file.c_str(), section.c_str());
            g_silent = silent;
            box("Process complete.", ui::MB_ICONEXCLAMATION);
            return;
        }
        if (c == '/' && i + 1 < line.size() && (isAlpha(line[i + 1]) || line[i + 1] == '?')) {
            switch (line[i + 1]) {
            case '?': help = true; break;
            case 'n': case 'N': g_showOnly = true; break;
            case 's': case 'S': g_silent = true; break;
            case 't': case 'T': typeLibraries = true; break;
            default: break;
            }
            i += 2;
        } else if (isAlnum(c)) {
            std::size_t end = i;
            while (end < line.size() && !isBlank(line[end])) ++end;
            progId = line.substr(i, end - i);
            i = end;
        } else {
            ++i;
        }
    }
    if (help || progId.empty())
        ui::messageBox(kUsage, kCaption, ui::MB_ICONINFORMATION);
    else
        scrub(progId.c_str(), typeLibraries);
}

bool scrubAll(const char* iniFile, const char* section) {
    if (!iniFile || !*iniFile || !section || !*section) {
        warn("Unspecified ini file or section");
        return false;
    }
    const auto keys = platform::ini::keyNames(iniFile, section);
    if (keys.empty()) {
        warn("Can't access ini file or section");
        return false;
    }
    for (const auto& key : keys) {
        const std::string value = platform::ini::readString(iniFile, section, key);
        if (!value.empty()) parseAndRun(value);
    }
    return true;
}

}  // namespace

void RegScrubCmdLine(const char* commandLine) {
    if (!commandLine) return;
    try {
        parseAndRun(commandLine);
    } catch (const std::bad_alloc&) {
    }
}

void RegScrub(const char* progId, std::int16_t typeLibraries) {
    try {
        scrub(progId, typeLibraries != 0);
    } catch (const std::bad_alloc&) {
    }
}

std::uint8_t RegScrubAll(const char* iniFile, const char* section) {
    try {
        return scrubAll(iniFile, section) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
