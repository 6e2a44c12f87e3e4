// The shell extensions the program has loaded, and the calls the rest of the program makes
// on them by name. An extension is loaded by its line in [Shell Extensions] of the main INI
// file (Load), or when a caller hands its object over (Attach), as the tests do.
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
namespace platform::forms {
class Form;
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
    // The extension's object, loaded first when it is not: [Shell Extensions] names its class
    // by program name (the value up to a first ","); the object is made through the component
    // runtime, handed the application object (ShellApplicationObject), activated and kept.
    // None when it is not listed or cannot be made, handed the object or activated.
    // TotalStation and Laser are tool windows: their MainForm must be allowed by
    // CheckToolFormClosed, and is then shown; when it is not (or is no window of the
    // program) the extension is unloaded again and none answered.
    platform::com::Ptr<platform::com::IDispatch> Load(std::string_view extension);
    // Deactivates and terminates the extension and lets it go. An active TotalStation or
    // Laser first tells ToolFormUnloaded that its MainForm goes.
    void Unload(std::string_view extension);
    // Every loaded extension unloaded as Unload does, one by one.
    void UnloadAll();
    // The loaded form of the program that the extension's MainForm (a window object, by its
    // hWnd) is; null when it answers none.
    static platform::forms::Form* MainFormOf(platform::com::IDispatch* instance);
    // Before a checkpoint: every loaded extension deactivated, terminated and let go.
    void AppSuspend();
    // After a suspension; the extensions come back with the host's loading from the
    // settings, so there is nothing to bring back yet.
    void AppResume();
    // Passes the message and its parameters to every loaded extension's Signal; failures are
    // ignored.
    void Broadcast(std::string_view message, std::string_view parameters = {});
    bool isLoaded(std::string_view extension) const;
    // Whether the extension is loaded, or its [Shell Extensions] class can be made now (the
    // object made to tell is let go again, never activated).
    bool CanBeLoaded(std::string_view extension) const;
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
