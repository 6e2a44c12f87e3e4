/*
 * Keeps one App per module path, found from an address inside the module, and supplies its title
 * to message and input boxes that are given none. appOf goes from address to path to App and
 * remembers the answer; its maps and the titles share one mutex. Separately, the program's
 * arguments are stored under a lock of their own and joined into one command line on request.
 */
#include "platform/vb/interaction.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/com/loader.h"
#include "platform/ui/prompter.h"

namespace platform::vb {

namespace fs = std::filesystem;

namespace {

// byPath owns the objects and byAddress only points at them. The unique_ptr keeps each App in
// place while the maps grow, so references from appOf stay valid.
struct Apps {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<AppObject>> byPath;
    std::map<const void*, AppObject*> byAddress;
};

Apps& apps() {
    static Apps a;
    return a;
}

std::string programPath() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.string();
}

}  // namespace

AppObject::AppObject(std::string modulePath) {
    fs::path path(modulePath);
    path_ = path.parent_path().string();
    // stem drops only the last extension: libgrid.so.2 gives libgrid.so.
    exeName_ = path.stem().string();
    title_ = exeName_;
}

std::string AppObject::Title() const {
    std::lock_guard lock(apps().mutex);
    return title_;
}

void AppObject::setTitle(std::string title) {
    std::lock_guard lock(apps().mutex);
    title_ = std::move(title);
}

AppObject& appOf(const void* address) {
    auto& a = apps();
    {
        std::lock_guard lock(a.mutex);
        auto it = a.byAddress.find(address);
        if (it != a.byAddress.end()) return *it->second;
    }
    // The lock is not held during this lookup, so two threads may both get here; the second lock
    // and the test for an empty slot let only one create the App.
    std::string path = com::module_path_of(address);
    if (path.empty()) path = programPath();
    std::lock_guard lock(a.mutex);
    auto& app = a.byPath[path];
    if (!app) app = std::make_unique<AppObject>(path);
    a.byAddress[address] = app.get();
    return *app;
}

int messageBoxFor(AppObject& app, std::string_view prompt, unsigned buttons, std::string_view title) {
    std::string caption = title.empty() ? app.Title() : std::string(title);
    return ui::messageBox(std::string(prompt), caption, buttons);
}

std::string inputBoxFor(AppObject& app, std::string_view prompt, std::string_view title, std::string_view defaultText) {
    ui::InputBoxRequest request;
    request.prompt = prompt;
    request.title = title.empty() ? app.Title() : std::string(title);
    request.defaultText = defaultText;
    return ui::prompter().inputBox(request).value_or(std::string());
}

namespace {

struct ProgramArguments {
    std::mutex mutex;
    std::vector<std::string> words;
};

ProgramArguments& programArguments() {
    static ProgramArguments a;
    return a;
}

}  // namespace

void setProgramArguments(int argc, const char* const* argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc && argv; ++i) words.emplace_back(argv[i] ? argv[i] : "");
    ProgramArguments& a = programArguments();
    std::lock_guard lock(a.mutex);
    a.words = std::move(words);
}

std::string Command() {
    ProgramArguments& a = programArguments();
    std::lock_guard lock(a.mutex);
    std::string out;
    for (const std::string& word : a.words) {
        // An empty argument adds two quotes, so out is empty only before the first word.
        if (!out.empty()) out += ' ';
        // Tabs count as blanks too, so a tab inside an argument is quoted as well.
        if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) {
            out += word;
            continue;
        }
        out += '"';
        for (char c : word) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

}  // namespace platform::vb
