#include "platform/com/loader.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/sys/sys.h"

namespace platform::com {

namespace fs = std::filesystem;

namespace {

// Windows module names whose file here is not the one the general rule gives.
struct Alias {
    std::string_view windowsName;
    std::string_view fileName;
};
constexpr Alias kAliases[] = {
    {"TREVAST.OCX", "liborbel.so"},  // the map engine control
};

bool endsWithNoCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && sys::equalsNoCase(text.substr(text.size() - end.size()), end);
}

bool isFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The file in the folder, whatever the case of its name on disk.
std::optional<fs::path> findIn(const fs::path& folder, std::string_view fileName) {
    if (fileName.empty()) return std::nullopt;
    fs::path found = sys::findPath(folder / fs::path(std::string(fileName)));
    if (!isFile(found)) return std::nullopt;
    std::error_code error;
    fs::path absolute = fs::absolute(found, error);
    return (error ? found : absolute).lexically_normal();
}

struct Loaded {
    std::mutex mutex;
    // By the file's canonical path; never freed, as modules stay loaded.
    std::map<std::string, std::unique_ptr<sys::NativeLibrary>> modules;
};

Loaded& loaded() {
    static Loaded* table = new Loaded;
    return *table;
}

}  // namespace

std::string ModuleLoader::alias(std::string_view fileName) {
    for (const auto& alias : kAliases)
        if (sys::equalsNoCase(fileName, alias.windowsName)) return std::string(alias.fileName);
    if (endsWithNoCase(fileName, ".dll") || endsWithNoCase(fileName, ".ocx"))
        return sys::lowerAscii(fileName.substr(0, fileName.size() - 4)) + ".so";
    return std::string(fileName);
}

std::optional<fs::path> ModuleLoader::resolve(std::string_view name) {
    fs::path path = sys::fromText(name);
    std::string fileName = path.filename().string();
    if (fileName.empty()) return std::nullopt;
    std::string aliasName = alias(fileName);
    if (path.has_parent_path()) {
        fs::path folder = path.parent_path();
        if (auto found = findIn(folder, fileName)) return found;
        return findIn(folder, aliasName);
    }
    if (auto list = sys::getEnv("ORBEL_MODULE_PATH")) {
        std::string_view folders = *list;
        while (!folders.empty()) {
            std::size_t colon = folders.find(':');
            std::string_view folder = folders.substr(0, colon);
            if (!folder.empty())
                if (auto found = findIn(fs::path(std::string(folder)), aliasName)) return found;
            if (colon == std::string_view::npos) break;
            folders.remove_prefix(colon + 1);
        }
    }
    return findIn(sys::programFolder(), aliasName);
}

sys::NativeLibrary* ModuleLoader::load(std::string_view name, std::string* error) {
    auto file = resolve(name);
    if (!file) {
        if (error) *error = "no module file for '" + std::string(name) + "'";
        return nullptr;
    }
    return open(*file, error);
}

sys::NativeLibrary* ModuleLoader::open(const fs::path& file, std::string* error) {
    std::error_code ignored;
    fs::path canonical = fs::weakly_canonical(file, ignored);
    std::string key = (canonical.empty() ? file : canonical).string();

    Loaded& table = loaded();
    std::lock_guard lock(table.mutex);
    auto& module = table.modules[key];
    if (module) return module.get();
    auto library = std::make_unique<sys::NativeLibrary>();
    if (!library->open(key)) {
        if (error) *error = library->error();
        table.modules.erase(key);
        return nullptr;
    }
    module = std::move(library);
    return module.get();
}

std::string module_path_of(const void* address) {
    Dl_info info{};
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) return {};
    std::error_code error;
    const fs::path named(info.dli_fname);
    // Only the program itself goes by a relative name (modules are loaded by full paths), the
    // name it was started by; once the current folder moves that name says nothing, so it is
    // the process's own executable, the same from every folder.
    if (named.is_relative()) {
        fs::path exe = fs::read_symlink("/proc/self/exe", error);
        if (!error) return exe.lexically_normal().string();
    }
    fs::path path = fs::absolute(named, error);
    return (error ? named : path).lexically_normal().string();
}

}  // namespace platform::com
