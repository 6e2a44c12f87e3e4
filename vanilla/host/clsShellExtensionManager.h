// The shell extensions the program has loaded, and the calls the rest of the program makes
// on them by name. No extension is loaded yet: every call finds none.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/com/variant.h"

class clsShellExtensionManager {
public:
    // Calls the extension's Fire late-bound with the event and five values (by reference)
    // and answers its answer; -1 when there is no such extension.
    std::int32_t Fire(std::string_view extension, std::string_view event, platform::com::Variant* values = nullptr,
                      int count = 0);
    // Passes the message and its parameters to every loaded extension's Signal.
    void Broadcast(std::string_view message, std::string_view parameters = {});
    // The number of extensions loaded.
    int LoadedCount() const { return 0; }
};

// The one manager of the process.
clsShellExtensionManager& ShellExtensionManager();
