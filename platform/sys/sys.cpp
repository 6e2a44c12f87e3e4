/*
 * Wraps the environment, working folder, stat data and path text of the process in calls that
 * mostly report trouble by return value: an empty optional, an errno or a fallback path. fromText
 * turns component text into a path with one kind of separator, and findPath can then match such a
 * path against the names on disk, using equalsNoCase where the exact name is absent. The mutable
 * state held here is the debug sink, which setDebugSink swaps and debugOutput consults on each
 * call.
 */
#include "platform/sys/sys.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>

namespace platform::sys {

// Copies the value, so later changes to the environment leave the result alone. A variable set to
// nothing gives an empty string, not nullopt.
std::optional<std::string> getEnv(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

void setEnv(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }
void unsetEnv(const char* name) { ::unsetenv(name); }

fs::path tempFolder() {
    std::error_code ec;
    fs::path p = fs::temp_directory_path(ec);
    if (ec || p.empty()) p = "/tmp";
    // The size test keeps a lone "/" from being stripped to nothing: "/tmp//" becomes "/tmp",
    // while "/" stays.
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

fs::path programFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

fs::path currentFolder() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? fs::path() : cwd;
}

int setCurrentFolder(const fs::path& folder) {
    if (folder.empty()) return ENOENT;
    return ::chdir(folder.c_str()) == 0 ? 0 : errno;
}

// Compares text only, so "/tmp/" does not match a current folder of "/tmp".
bool isCurrentFolder(std::string_view folder) {
    char current[PATH_MAX];
    return ::getcwd(current, sizeof current) && folder == current;
}

fs::path absolutePath(const fs::path& path) {
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    return ec ? path : full;
}

fs::path dataFolder() {
    fs::path p;
    // An ORBEL_HOME that is set but empty counts as unset.
    if (auto home = getEnv("ORBEL_HOME"); home && !home->empty()) {
        p = *home;
    } else {
        auto user = getEnv("HOME");
        p = fs::path(user ? *user : std::string("/tmp")) / ".local/share/orbel";
    }
    std::error_code ec;
    fs::create_directories(p, ec);
    return p;
}

// Writes to out only once stat has succeeded, so a failure leaves the caller's values as they
// were. stat follows symbolic links: a link reports its target.
int fileStatus(const std::string& path, FileStatus& out) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno ? errno : ENOENT;
    out.isDirectory = S_ISDIR(st.st_mode);
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.modified = st.st_mtime;
    out.accessed = st.st_atime;
    out.created = st.st_ctime;
    out.mode = st.st_mode;
    return 0;
}

std::string normalizeSeparators(std::string_view text) {
    // "C:\Work\a.txt" becomes "/Work/a.txt", and "C:a.txt" becomes the relative "a.txt".
    if (text.size() >= 2 && text[1] == ':' &&
        ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
        text.remove_prefix(2);
    std::string s(text);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

fs::path fromText(std::string_view text) { return fs::path(normalizeSeparators(text)); }

// The result is a view into the caller's text and lives no longer than it. A trailing separator
// gives an empty view.
std::string_view lastComponent(std::string_view path) {
    auto pos = path.find_last_of("/\\");
    return pos == std::string_view::npos ? path : path.substr(pos + 1);
}

namespace {
char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerChar(a[i]) != lowerChar(b[i])) return false;
    return true;
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lowerChar(c);
    return out;
}

// With report.txt on disk, "/data/Report.TXT" fails the exact test, so /data is listed and
// "/data/report.txt" comes back. An exact name wins over one that differs in case. symlink_status
// is used so that a dangling link still counts as present.
fs::path findPath(const fs::path& path) {
    std::error_code ec;
    if (path.empty() || fs::exists(fs::symlink_status(path, ec))) return path;
    fs::path result = path.root_path();
    bool searching = true;
    for (const auto& part : path.relative_path()) {
        if (searching && part != "." && part != "..") {
            fs::path exact = result / part;
            if (!fs::exists(fs::symlink_status(exact, ec))) {
                fs::path dir = result.empty() ? fs::path(".") : result;
                bool found = false;
                for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
                    if (equalsNoCase(it->path().filename().string(), part.string())) {
                        result /= it->path().filename();
                        found = true;
                        break;
                    }
                }
                if (!found) {
                    result /= part;
                    // Nothing can exist below a missing component, so the rest is appended without
                    // further lookups.
                    searching = false;
                }
                continue;
            }
        }
        result /= part;
    }
    return result;
}

namespace {
DebugSink& debugSink() {
    static DebugSink sink;
    return sink;
}
}  // namespace

void debugOutput(std::string_view text) {
    if (auto& sink = debugSink()) {
        sink(text);
        return;
    }
    // Read once, at the first call that finds no sink; later changes to the variable have no
    // effect.
    static const bool toStderr = std::getenv("ORBEL_DEBUG_OUTPUT") != nullptr;
    if (toStderr) std::cerr << text << std::flush;
}

// Passing the returned sink back in restores it; an empty function leaves debugOutput to the
// environment variable.
DebugSink setDebugSink(DebugSink sink) {
    DebugSink previous = std::move(debugSink());
    debugSink() = std::move(sink);
    return previous;
}

}  // namespace platform::sys
