/*
 * Keeps a table of extension entries read from the INI file and carries calls to them by name,
 * ignoring case. Names are resolved through Entry; Load and SetupFire bring an extension's object
 * into being, and Fire, Broadcast, sendMsg and GetResult then call it late-bound. Such calls run
 * foreign code that may come back to this manager and change table_, so the loops that make them
 * walk a copy, and single calls hold a counted reference to the object.
 */
#include "vanilla/host/clsShellExtensionManager.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/com/late.h"
#include "platform/forms/form.h"
#include "platform/vb/collection.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

namespace {

// With both ends given, std::equal also compares the lengths, so "Las" does not match "Laser". The
// bytes go to tolower as unsigned char because a negative value is undefined there.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The extensions whose main window is an instrument's tool window: one open at a time.
bool IsToolExtension(std::string_view extension) {
    return SameName(extension, "TotalStation") || SameName(extension, "Laser");
}

void Message(std::string_view text, std::string_view name) {
    TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(text, {Variant::from_utf8(name)}), 0);
}

}  // namespace

clsShellExtensionManager::clsShellExtensionManager() {
    const std::unique_ptr<vb::Collection> keys = INIFILE_MODULE::GetINISectionKeys("Shell Extensions", "");
    if (!keys) return;
    for (const Variant& item : *keys) {
        const std::string key = vb::CStr(item);
        const std::string value = INIFILE_MODULE::GetINIFileString("Shell Extensions", key, "");
        if (value.empty()) {
            Message("Incomplete shell module configuration for module ^1", key);
            continue;
        }
        // The table's names are unique: the first line of a key holds.
        if (Entry(key)) {
            Message("Duplicate shell module configuration for module ^1", key);
            continue;
        }
        com::Ptr<ShellExtensionInfo> entry = com::make_object<ShellExtensionInfo>();
        entry->Name = key;
        // Without a comma find gives npos and substr takes the whole value; "Lib.Tool,1" gives
        // "Lib.Tool".
        entry->ProgID = value.substr(0, value.find(','));
        table_.push_back(std::move(entry));
    }
}

clsShellExtensionManager::~clsShellExtensionManager() { UnloadAll(); }

ShellExtensionInfo* clsShellExtensionManager::Entry(std::string_view extension) const {
    for (const com::Ptr<ShellExtensionInfo>& entry : table_)
        if (SameName(entry->Name, extension)) return entry.get();
    return nullptr;
}

void clsShellExtensionManager::AppResume() {
    // Copies: a load may reach the manager again.
    const auto table = table_;
    for (const com::Ptr<ShellExtensionInfo>& entry : table) {
        if (!entry->ReloadOnResume) continue;
        // This is the entry's own Load, so the already-active notices and the tool window check of
        // the manager's Load do not apply here.
        entry->Load(false);
        entry->ReloadOnResume = false;
    }
}

void clsShellExtensionManager::UnloadAll() {
    const auto table = table_;
    for (const com::Ptr<ShellExtensionInfo>& entry : table) {
        // Asked before Unload, which takes away the state in question. The mark is assigned, not
        // added to, so a second UnloadAll before AppResume replaces the record of the first.
        const bool active = entry->IsActive();
        entry->Unload();
        entry->ReloadOnResume = active;
    }
}

// Works in three stages: find the entry, reuse its object or make one, then for an active tool
// extension settle its window. A refused window turns a successful load into none.
com::Ptr<com::IDispatch> clsShellExtensionManager::Load(std::string_view extension, bool quiet) {
    const com::Ptr<ShellExtensionInfo> entry = GetFullInstance(extension);
    if (!entry) {
        if (!quiet) Message("Shell module ^1 could not be loaded.", extension);
        return {};
    }
    // These notices do not end the call: control goes on and the object already held is answered.
    if (entry->IsActive()) {
        if (SameName(extension, "Photo"))
            TREVAST_MODULE::MsgBoxSub(
                STDFMT_MODULE::StdFmtMsg("The Image Interface form is already active (Perhaps minimised?)."), 0);
        else if (SameName(extension, "Laser"))
            TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Only one laser interface can be active at one time."),
                                      0);
    }
    com::Ptr<com::IDispatch> object = entry->isLoaded() ? entry->Instance : entry->Load(quiet);
    if (!object || !IsToolExtension(extension) || !entry->IsActive()) return object;
    bool allowed = false;
    try {
        forms::Form* window = MainFormOf(object.get());
        // A null window, from an extension whose MainForm matches no loaded form, counts as a
        // refusal, and CheckToolFormClosed is then not asked.
        allowed = window && TREVAST_MODULE::CheckToolFormClosed(*window);
        if (allowed && entry->isLoaded()) window->Show();
    } catch (const vb::VbError&) {
        if (!quiet) Message("Shell module ^1 could not be loaded.", extension);
        allowed = false;
    }
    if (allowed) return object;
    entry->Unload();
    return {};
}

bool clsShellExtensionManager::isLoaded(std::string_view extension) const {
    const ShellExtensionInfo* entry = Entry(extension);
    return entry && entry->isLoaded();
}

bool clsShellExtensionManager::IsAvailable(std::string_view extension) const { return Entry(extension) != nullptr; }

com::Ptr<com::IDispatch> clsShellExtensionManager::GetInstance(std::string_view extension) const {
    const ShellExtensionInfo* entry = Entry(extension);
    return entry ? entry->Instance : com::Ptr<com::IDispatch>();
}

void clsShellExtensionManager::Broadcast(std::string_view message, std::string_view parameters) {
    // The copied pointers keep the entries alive and the iteration valid even if a Signal ends in
    // Attach, which can add to table_ or erase from it.
    const auto table = table_;
    for (const com::Ptr<ShellExtensionInfo>& entry : table) {
        // Read now: an earlier Signal may have unloaded it.
        const com::Ptr<com::IDispatch> object = entry->Instance;
        if (!object) continue;
        com::failure_of([&] {
            com::Late(object).call("Signal", {Variant::from_utf8(message), Variant::from_utf8(parameters)});
        });
    }
}

void clsShellExtensionManager::DeactivateAll() {
    const auto table = table_;
    for (const com::Ptr<ShellExtensionInfo>& entry : table) {
        const com::Ptr<com::IDispatch> object = entry->Instance;
        if (!object) continue;
        com::failure_of([&] { com::Late(object).call("Deactivate"); });
        // Cleared whether or not Deactivate succeeded; the local object still holds a reference,
        // so the extension outlives its own call.
        entry->Instance = {};
    }
}

void clsShellExtensionManager::AppSuspend() {
    const auto table = table_;
    for (const com::Ptr<ShellExtensionInfo>& entry : table)
        if (entry->isLoaded()) entry->Unload();
}

void clsShellExtensionManager::sendMsg(std::string_view extension, std::string_view message) {
    const com::Ptr<ShellExtensionInfo> entry = GetFullInstance(extension);
    if (!entry || !entry->IsActive()) return;
    const com::Ptr<com::IDispatch> object = entry->Instance;
    com::failure_of(
        [&] { com::Late(object).call("Signal", {Variant::from_utf8(message), Variant::from_utf8("")}); });
}

void clsShellExtensionManager::Unload(std::string_view extension) {
    const com::Ptr<ShellExtensionInfo> entry = GetFullInstance(extension);
    if (!entry) return;
    if (IsToolExtension(extension) && entry->IsActive()) {
        try {
            // Must come before the entry's Unload, since MainFormOf finds the form by asking the
            // live object. The argument is null when no loaded form matches.
            TREVAST_MODULE::ToolFormUnloaded(MainFormOf(entry->Instance.get()));
        } catch (const vb::VbError&) {
            // The extension goes all the same.
        }
    }
    entry->Unload();
}

com::Ptr<ShellExtensionInfo> clsShellExtensionManager::GetFullInstance(std::string_view extension) const {
    ShellExtensionInfo* entry = Entry(extension);
    // retain_raw adds a reference of the caller's own, so the entry outlives a removal from table_
    // while the caller still works on it. The pointer Entry gives is merely borrowed.
    return entry ? com::Ptr<ShellExtensionInfo>::retain_raw(entry) : com::Ptr<ShellExtensionInfo>();
}

// Load's answer is not used: the table is read again afterwards, so a tool extension whose window
// was refused, and which was therefore unloaded, comes out as none.
com::Ptr<com::IDispatch> clsShellExtensionManager::SetupFire(std::string_view extension) {
    if (!isLoaded(extension)) Load(extension, true);
    return GetInstance(extension);
}

std::int32_t clsShellExtensionManager::Fire(std::string_view extension, std::string_view event, Variant* values,
                                            int count) {
    const com::Ptr<com::IDispatch> instance = SetupFire(extension);
    if (!instance) return -1;
    constexpr int kValues = 5;
    Variant missing[kValues];
    Variant args[1 + kValues];
    args[0] = Variant::from_utf8(event);
    for (int i = 0; i < kValues; ++i) {
        // The five slots after the event are always filled, by reference. With count 2, args[1]
        // and args[2] point to values[0] and values[1], and args[3] to args[5] point to missing[2]
        // to missing[4]; a value past the fifth is not passed. The missing array must outlive the
        // call, which is why it is declared beside args.
        Variant& target = i < count && values ? values[i] : (missing[i] = Variant::missing());
        args[1 + i].vt = VT_BYREF | VT_VARIANT;
        args[1 + i].pvarVal = &target;
    }
    std::int32_t number = 0;
    std::string text;
    try {
        const Variant answer = com::Late(instance).call("Fire", com::Late::Args(args, 1 + kValues));
        // Converted inside the try, so an answer CLng rejects with a VbError is traced and
        // declined like a failed call.
        return vb::CLng(answer);
    } catch (const com::ComError& e) {
        number = vb::numberOf(e.hr());
        text = e.description();
    } catch (const vb::VbError& e) {
        number = e.number();
        text = e.description();
    }
    // A sink's failure is no answer: it declines, and the failure is kept for whoever looks.
    std::string trace = "SINKS.TXT";
    TREVAST_MODULE::WriteTraceLine(trace, std::string(extension) + " Fire " + std::string(event) + ": error " +
                                              std::to_string(number) + " " + text);
    return -1;
}

Variant clsShellExtensionManager::GetResult(std::string_view extension) {
    const com::Ptr<com::IDispatch> instance = GetInstance(extension);
    if (!instance) return Variant();
    try {
        return com::Late(instance).call("GetResult");
    } catch (const com::ComError& e) {
        TREVAST_MODULE::MsgBoxSub(
            STDFMT_MODULE::StdFmtMsg("Error in GetReturn. ^1", {Variant::from_utf8(e.description() + "\n")}), 0);
        return Variant();
    }
}

bool clsShellExtensionManager::CanBeLoaded(std::string_view extension) {
    return static_cast<bool>(Load(extension, true));
}

// The extension's window object is foreign, so it is matched to a form through the window handle
// alone. A null instance, a MainForm that is no object, a failed call and a zero handle all end in
// null.
forms::Form* clsShellExtensionManager::MainFormOf(com::IDispatch* instance) {
    if (!instance) return nullptr;
    platform::win::HWND handle = 0;
    try {
        const Variant window = com::Late(instance).get("MainForm");
        if (window.vt != VT_DISPATCH || !window.pdispVal) return nullptr;
        handle = static_cast<platform::win::HWND>(vb::CLng(com::Late(window.pdispVal).get("hWnd")));
    } catch (const com::ComError&) {
        return nullptr;
    } catch (const vb::VbError&) {
        return nullptr;
    }
    if (handle == 0) return nullptr;
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i)
        if (loaded.Item(i).hWnd() == handle) return &loaded.Item(i);
    return nullptr;
}

int clsShellExtensionManager::LoadedCount() const {
    return static_cast<int>(std::count_if(table_.begin(), table_.end(), [](const auto& e) { return e->isLoaded(); }));
}

// The reference stays good when table_ grows, since the vector holds pointers and the entry itself
// does not move. A new entry is given its Name here; the ProgID is left to Configure.
ShellExtensionInfo& clsShellExtensionManager::EntryOrNew(std::string_view extension) {
    if (ShellExtensionInfo* entry = Entry(extension)) return *entry;
    com::Ptr<ShellExtensionInfo> made = com::make_object<ShellExtensionInfo>();
    made->Name = std::string(extension);
    table_.push_back(made);
    return *made;
}

void clsShellExtensionManager::Attach(std::string_view extension, com::Ptr<com::IDispatch> object) {
    if (object) {
        EntryOrNew(extension).Instance = std::move(object);
        return;
    }
    // For an unknown name entry is null and, as the table holds no null pointers, nothing is
    // erased.
    const ShellExtensionInfo* entry = Entry(extension);
    table_.erase(std::remove_if(table_.begin(), table_.end(), [&](const auto& e) { return e.get() == entry; }),
                 table_.end());
}

void clsShellExtensionManager::Configure(std::string_view extension, std::string_view progID) {
    EntryOrNew(extension).ProgID = std::string(progID);
}

namespace {

// A static inside the function exists from the first call on, whatever order the program's files
// initialise in, and at process exit its destructor unloads what is left.
std::unique_ptr<clsShellExtensionManager>& TheManager() {
    static std::unique_ptr<clsShellExtensionManager> manager;
    return manager;
}

}  // namespace

// The reference is good until NewShellExtensionManager replaces the manager, so it should be asked
// for afresh rather than kept.
clsShellExtensionManager& ShellExtensionManager() {
    std::unique_ptr<clsShellExtensionManager>& manager = TheManager();
    if (!manager) manager = std::make_unique<clsShellExtensionManager>();
    return *manager;
}

clsShellExtensionManager& NewShellExtensionManager() {
    std::unique_ptr<clsShellExtensionManager>& manager = TheManager();
    // The old one unloads its extensions as it goes, before the settings are read again.
    manager.reset();
    manager = std::make_unique<clsShellExtensionManager>();
    return *manager;
}
