#include "platform/sys/library.h"

#include <dlfcn.h>

#include <atomic>
#include <utility>

namespace platform::sys {

namespace {
std::atomic<std::uint64_t> opens{0};

// The loader's last message, or the fallback when it has none.
std::string loaderError(const char* fallback) {
    const char* message = ::dlerror();
    return message ? std::string(message) : std::string(fallback);
}
}  // namespace

NativeLibrary::NativeLibrary(const std::string& nameOrPath) { open(nameOrPath); }

NativeLibrary::~NativeLibrary() { close(); }

NativeLibrary::NativeLibrary(NativeLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      name_(std::move(other.name_)),
      error_(std::move(other.error_)) {}

NativeLibrary& NativeLibrary::operator=(NativeLibrary&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        name_ = std::move(other.name_);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool NativeLibrary::open(const std::string& nameOrPath) {
    close();
    ++opens;
    name_ = nameOrPath;
    error_.clear();
    // An empty name would give the running program itself.
    if (nameOrPath.empty()) {
        error_ = "no library name given";
        return false;
    }
    handle_ = ::dlopen(nameOrPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) error_ = loaderError("cannot open the library");
    return handle_ != nullptr;
}

void NativeLibrary::close() noexcept {
    if (handle_) ::dlclose(handle_);
    handle_ = nullptr;
}

void* NativeLibrary::symbol(const char* symbolName) {
    error_.clear();
    if (!handle_) {
        error_ = "no library is open";
        return nullptr;
    }
    if (!symbolName || !*symbolName) {
        error_ = "no symbol name given";
        return nullptr;
    }
    ::dlerror();  // drops a message left by an earlier call
    void* address = ::dlsym(handle_, symbolName);
    if (!address) error_ = loaderError("symbol not found");
    return address;
}

std::uint64_t NativeLibrary::openCount() noexcept { return opens.load(); }

}  // namespace platform::sys
