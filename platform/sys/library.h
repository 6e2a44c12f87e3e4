// Native libraries (shared objects) loaded at run time: plug-in modules, in-process servers
// and optional system services. Opened by name or path, symbols looked up by name, closed
// when the owning object goes. Failures never throw: they are kept as text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sys/export.h"

// Marks a function that a loadable module offers by name to NativeLibrary::symbol: C
// linkage, visible although the module is built with hidden visibility.
#define PLATFORM_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

namespace platform::sys {

class PLATFORM_SYS_API NativeLibrary {
public:
    NativeLibrary() noexcept = default;
    // Opens at once (see open); isOpen and error tell how it went.
    explicit NativeLibrary(const std::string& nameOrPath);
    ~NativeLibrary();
    NativeLibrary(NativeLibrary&& other) noexcept;
    NativeLibrary& operator=(NativeLibrary&& other) noexcept;
    NativeLibrary(const NativeLibrary&) = delete;
    NativeLibrary& operator=(const NativeLibrary&) = delete;

    // Closes what is held, then opens the library: a name without '/' is searched as the
    // system searches libraries, anything else is a path. Every symbol is bound now, so a
    // library missing one of its own dependencies fails here, not on a later call. The
    // library's symbols are not offered to libraries opened after it. False (with the
    // reason in error) when it cannot be opened or the name is empty.
    bool open(const std::string& nameOrPath);
    // Unloads the library (a library opened twice stays until both are closed).
    void close() noexcept;
    bool isOpen() const noexcept { return handle_ != nullptr; }
    // What was asked for on the last open.
    const std::string& name() const noexcept { return name_; }
    // The address of the symbol, or null with the reason in error.
    void* symbol(const char* symbolName);
    template <class Function>
    Function function(const char* symbolName) {
        return reinterpret_cast<Function>(symbol(symbolName));
    }
    // Why the last open or lookup failed; empty after a success.
    const std::string& error() const noexcept { return error_; }

    // How many times open has been called in this process, so that tests can show that
    // nothing was loaded.
    static std::uint64_t openCount() noexcept;

private:
    void* handle_ = nullptr;
    std::string name_;
    std::string error_;
};

}  // namespace platform::sys
