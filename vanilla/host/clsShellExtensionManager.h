// The shell extensions the program has loaded, and the calls the rest of the program makes
// on them by name. Loading extensions from the settings comes with the extension host; until
// then an extension is loaded when a caller hands its object over (Attach), as the tests do.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace platform::com {
struct IDispatch;
}

class clsShellExtensionManager {
public:
    // Calls the extension's Fire late-bound with the event and five values (by reference: a
    // sink may hand values back through them; the values past `count` are missing) and
    // answers its answer as a whole number; -1 when there is no such extension, the error's
    // number when the call fails.
    std::int32_t Fire(std::string_view extension, std::string_view event, platform::com::Variant* values = nullptr,
                      int count = 0);
    // The value the extension's last event left (its GetResult); Empty when it is not loaded,
    // and Empty after a message when its GetResult fails.
    platform::com::Variant GetResult(std::string_view extension);
    // The extension's Signal with the message and an empty parameter text, while it is loaded
    // and says it is active; nothing otherwise.
    void sendMsg(std::string_view extension, std::string_view message);
    // Deactivates and terminates the extension and lets it go.
    void Unload(std::string_view extension);
    // Before a checkpoint: every loaded extension deactivated, terminated and let go.
    void AppSuspend();
    // After a suspension; the extensions come back with the host's loading from the
    // settings, so there is nothing to bring back yet.
    void AppResume();
    // Passes the message and its parameters to every loaded extension's Signal; failures are
    // ignored.
    void Broadcast(std::string_view message, std::string_view parameters = {});
    bool isLoaded(std::string_view extension) const;
    // The loaded extension's object; none when it is not loaded.
    platform::com::Ptr<platform::com::IDispatch> GetInstance(std::string_view extension) const;
    // The number of extensions loaded.
    int LoadedCount() const { return static_cast<int>(loaded_.size()); }

    // The object becomes the loaded extension of that name (none: the name is let go).
    void Attach(std::string_view extension, platform::com::Ptr<platform::com::IDispatch> object);

private:
    platform::com::IDispatch* Instance(std::string_view extension) const;
    // Names compare whatever their case.
    struct NoCase {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::map<std::string, platform::com::Ptr<platform::com::IDispatch>, NoCase> loaded_;
};

// The one manager of the process.
clsShellExtensionManager& ShellExtensionManager();
