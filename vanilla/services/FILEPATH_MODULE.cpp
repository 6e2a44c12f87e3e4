#include "vanilla/services/FILEPATH_MODULE.h"

#include <cstdint>

#include "lib/string/STRING_MODULE.h"
#include "platform/sys/disk.h"
#include "platform/sys/folder.h"
#include "platform/sys/sys.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace FILEPATH_MODULE {

namespace vb = platform::vb;
namespace sys = platform::sys;

namespace {

constexpr std::string_view kSeparators = "\\/";

// The last separator at or before the second-to-last character; npos when none.
std::size_t scanBack(std::string_view path, std::string_view also = {}) {
    if (path.size() < 2) return std::string_view::npos;
    std::string stops(kSeparators);
    stops += also;
    return path.find_last_of(stops, path.size() - 2);
}

// The entry a path text names, found whatever its case; false when nothing is there.
bool entryOf(std::string_view text, sys::EntryStatus& st) {
    return !text.empty() && sys::entryStatus(sys::findPath(sys::fromText(text)), st) == 0;
}

}  // namespace

bool IsSeparator(char c) { return kSeparators.find(c) != std::string_view::npos; }

std::string WithoutTrailingSeparator(std::string_view folder) {
    if (!folder.empty() && IsSeparator(folder.back())) folder.remove_suffix(1);
    return std::string(folder);
}

std::string ExtractFileName(std::string_view path) {
    const std::size_t at = scanBack(path);
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string NameAfterLastBackslash(std::string_view path) {
    const std::size_t at = path.find_last_of(kSeparators);
    return at == std::string_view::npos ? std::string() : std::string(path.substr(at + 1));
}

std::string SplitPath(std::string_view path, std::string& folder) {
    const std::size_t at = scanBack(path);
    if (at == std::string_view::npos) {
        folder.clear();
        return std::string(path);
    }
    folder = std::string(path.substr(0, at));
    return std::string(path.substr(at + 1));
}

std::string ExtractFilePath(std::string_view path) {
    if (const std::size_t nul = path.find('\0'); nul != std::string_view::npos) return std::string(path.substr(0, nul));
    const std::size_t at = scanBack(path, std::string_view("\0", 1));
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string ParentDirectory(std::string_view path) {
    const std::size_t at = path.find_last_of(kSeparators);
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string ExtractFileExt(std::string_view path) {
    const std::string name = ExtractFileName(path);
    const std::size_t dot = name.find('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string ExtractFileStem(std::string_view path) {
    const std::string name = ExtractFileName(path);
    return name.substr(0, name.find('.'));
}

void GetFilenamePathAndExtension(std::string_view fullName, std::string& name, std::string& folder,
                                 std::string& extension) {
    if (fullName.empty()) return;
    const std::size_t dot = fullName.find('.');
    extension = dot == std::string_view::npos ? std::string() : std::string(fullName.substr(dot + 1));
    const std::string_view base = fullName.substr(0, dot);
    const std::size_t at = scanBack(base);
    if (at == std::string_view::npos) {
        name = std::string(base);
        folder.clear();
    } else {
        name = std::string(base.substr(at + 1));
        folder = std::string(base.substr(0, at + 1));
    }
}

std::string ShortenPath(std::string_view path, std::int16_t length) {
    if (length < 16 || vb::Len(path) <= length) return std::string(path);
    return vb::Left(path, length - 16) + "...\\" + ExtractFileName(path);
}

std::string PatternFromFilterDesc(std::string_view desc) {
    const std::size_t open = desc.find('(');
    const std::size_t close = desc.find(')');
    // A ")" before the "(" is no pattern either.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return "*.*";
    return std::string(desc.substr(open + 1, close - open - 1));
}

bool FileExists(std::string_view path) {
    const std::string_view name = sys::lastComponent(path);
    // A folder's text names no file (Dir would list what it holds).
    if (name.empty()) return false;
    if (name.find_first_of("*?") == std::string_view::npos) {
        // Without wildcards the file is looked at directly, so a Dir loop of the caller goes on.
        sys::EntryStatus st;
        return entryOf(path, st) && st.isRegular && name[0] != '.';
    }
    try {
        return !vb::Dir(path, vb::vbNormal).empty();
    } catch (const vb::VbError&) {
        return false;
    }
}

bool DirIsWritable(std::string_view folder) {
    const std::int16_t n = vb::FreeFile();
    const std::string probe = stringlib::WithTrailingBackslash(folder) + "temp.txt";
    sys::EntryStatus st;
    const bool existed = entryOf(probe, st);
    try {
        vb::Open(probe, vb::OpenMode::Append, n);
    } catch (const vb::VbError&) {
        return false;
    }
    vb::Close(n);
    if (!existed) vb::Kill(probe);
    return true;
}

bool MakePath(std::string_view path) {
    std::string rest(path);
    for (char& c : rest)
        if (c == '/') c = '\\';
    std::string text;
    if (!rest.empty() && rest[0] == '\\') {
        text = "\\";
        rest.erase(0, rest.find_first_not_of('\\'));
    }
    try {
        while (!rest.empty()) {
            text += stringlib::Token2(rest, "\\");
            if (!text.empty() && text.back() == ':') text += '\\';
            sys::EntryStatus st;
            if (!entryOf(text, st)) vb::MkDir(text);
            else if (!st.isDirectory) return false;
            if (text.empty() || text.back() != '\\') text += '\\';
        }
    } catch (const vb::VbError&) {
        return false;
    }
    return true;
}

bool CopyToStateFolderAs(std::string_view source, std::string_view targetName) {
    if (!FileExists(source)) return false;
    vb::FileCopy(source, TREVAST_MODULE::StatePath + std::string(targetName));
    return true;
}

bool CopyToStateFolder(std::string_view path) {
    // A bare name is its own name (with none the copy would aim at the folder itself).
    std::string name = NameAfterLastBackslash(path);
    if (name.empty() && path.find_last_of(kSeparators) == std::string_view::npos) name = path;
    return CopyToStateFolderAs(path, name);
}

std::string StateFolderDrive() {
    const std::string& state = TREVAST_MODULE::StatePath;
    if (state.size() >= 2 && state[1] == ':') return state.substr(0, 1);
    return sys::mountPoint(state.empty() ? sys::currentFolder() : sys::fromText(state)).string();
}

double DiskFreeSpace(std::string_view drive) {
    std::string text(drive);
    const bool letter = !text.empty() && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
    if (letter && text.size() == 1) text += ":\\";
    else if (letter && text.size() == 2 && text[1] == ':') text += "\\";
    std::uint64_t bytes = 0;
    if (text.empty() || sys::freeSpace(sys::fromText(text), bytes) != 0) return 0;
    return static_cast<double>(bytes);
}

}  // namespace FILEPATH_MODULE
