// The shell extensions configured in [Shell Extensions] of the main INI file, and the calls
// the rest of the program makes on them by name. The table is read once, when the manager is
// made: one entry a line, in the section's order, keyed by the line's key whatever its case;
// the objects are made on first use. Tests also hand objects over directly (Attach).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "vanilla/host/ShellExtensionInfo.h"

namespace platform::com {
struct IDispatch;
}
namespace platform::forms {
class Form;
}

class clsShellExtensionManager {
public:
    // Reads the table: a line whose value is empty is passed over after "Incomplete shell
    // module configuration for module <key>", a second line of a key after "Duplicate shell
    // module configuration for module <key>". The program name is the value up to a first
    // ",", as it stands.
    clsShellExtensionManager();
    // Every extension unloaded (UnloadAll).
    ~clsShellExtensionManager();
    clsShellExtensionManager(const clsShellExtensionManager&) = delete;
    clsShellExtensionManager& operator=(const clsShellExtensionManager&) = delete;

    // The extensions the last UnloadAll found active loaded again (messages allowed); the
    // record cleared.
    void AppResume();
    // Every extension unloaded, each remembering whether it was active for AppResume.
    void UnloadAll();
    // The extension's object, loaded first when it is not (no second Activate for a loaded
    // one). Photo and Laser say so when they are active already. An active TotalStation or
    // Laser must have its MainForm allowed by CheckToolFormClosed, and that form is then
    // shown; when it is refused (or is no window of the program) the extension is unloaded
    // and none answered. A name not configured gives none, and unless quiet "Shell module
    // <name> could not be loaded.".
    platform::com::Ptr<platform::com::IDispatch> Load(std::string_view extension, bool quiet = false);
    bool isLoaded(std::string_view extension) const;
    // Whether the name is configured.
    bool IsAvailable(std::string_view extension) const;
    // The loaded extension's object; none when it is not loaded or not configured.
    platform::com::Ptr<platform::com::IDispatch> GetInstance(std::string_view extension) const;
    // The message and its parameters to every loaded extension's Signal, in the table's
    // order; failures ignored, one that an earlier Signal unloaded passed over.
    void Broadcast(std::string_view message, std::string_view parameters = {});
    // Every loaded extension deactivated and let go, without Terminate.
    void DeactivateAll();
    // Every loaded extension unloaded; nothing remembered for AppResume.
    void AppSuspend();
    // The extension's Signal with the message and an empty parameter text, while it is
    // configured and says it is active; nothing otherwise.
    void sendMsg(std::string_view extension, std::string_view message);
    // An active TotalStation or Laser first hands its MainForm to ToolFormUnloaded; then the
    // entry's Unload.
    void Unload(std::string_view extension);
    // The entry itself; none when the name is not configured.
    platform::com::Ptr<ShellExtensionInfo> GetFullInstance(std::string_view extension) const;
    // The extension's object, loaded quietly first when it is not.
    platform::com::Ptr<platform::com::IDispatch> SetupFire(std::string_view extension);
    // The extension's Fire with the event and five values (by reference: a sink may hand
    // values back through them; the values past `count` are missing), its answer as a whole
    // number. -1 when there is no such extension or it cannot be made, and -1 when the call
    // fails (declined, so that no caller takes an error's number for an answer): the failure
    // goes to the trace file SINKS.TXT with the sink, the event, the number and the text.
    std::int32_t Fire(std::string_view extension, std::string_view event, platform::com::Variant* values = nullptr,
                      int count = 0);
    // The value the extension's last event left (its GetResult); Empty when it is not loaded,
    // and Empty after "Error in GetReturn. <description>" when its GetResult fails.
    platform::com::Variant GetResult(std::string_view extension);
    // Whether the extension loads, quietly; one that does stays loaded and activated.
    bool CanBeLoaded(std::string_view extension);

    // The loaded form of the program that the extension's MainForm (a window object, by its
    // hWnd) is; null when it answers none.
    static platform::forms::Form* MainFormOf(platform::com::IDispatch* instance);
    // The number of extensions loaded.
    int LoadedCount() const;
    // The object becomes the loaded extension of that name, an entry of its own made for a
    // name not configured; none lets the object go uncalled and drops the entry, so that the
    // name is unknown until it is configured again (tests leave nothing for the next).
    void Attach(std::string_view extension, platform::com::Ptr<platform::com::IDispatch> object);
    // The entry of the name takes the program name, as if its line had been read at the
    // manager's making (an entry made for a name not there, unloaded); for tests that list an
    // extension after start-up.
    void Configure(std::string_view extension, std::string_view progID);

private:
    ShellExtensionInfo* Entry(std::string_view extension) const;
    // The name's entry, a new unloaded one at the table's end when there is none.
    ShellExtensionInfo& EntryOrNew(std::string_view extension);
    std::vector<platform::com::Ptr<ShellExtensionInfo>> table_;
};

// The manager of the process, made on first use when start-up has not made one.
clsShellExtensionManager& ShellExtensionManager();
// Start-up's: a new manager, its table read from the main INI file as it stands now; the one
// before is unloaded and gone.
clsShellExtensionManager& NewShellExtensionManager();
