/*
 * Shows the sections of a registry file as data sources, connects and disconnects them through the
 * map document, and exchanges signals with a separately started registration program. Loading
 * reads the registry path first, then fills the list. An entry's text carries its state and type
 * as leading control characters, which SourceName strips before the document is asked about the
 * source. The started program signals back with a left-button-down on one of three published
 * windows, whose handlers update the link, rebuild the list or drop the link. StartedPid guards
 * that channel: a window handle counts only while it belongs to that process.
 */
#include "vanilla/services/frmConnections.h"

#include <filesystem>
#include <future>
#include <vector>

#include "phrasebook/TRANSLATOR.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/forms/app.h"
#include "platform/ini/ini.h"
#include "platform/sys/process.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/win/loop.h"
#include "platform/win/metrics.h"
#include "vanilla/mainwin/frmBitmaps.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace vb = platform::vb;
namespace win = platform::win;

namespace {

// Used in both directions: the signal targets react to this message alone, and Form_Unload sends
// it to the linked program.
constexpr std::uint32_t kLeftButtonDown = 513;

// A registry value through a buffer of 1,024 characters.
std::string ConnRegistryString(const std::string& file, const std::string& section, const char* key,
                               const char* defaultValue) {
    std::vector<char> buffer(1024);
    // The returned count leaves out the closing NUL, so the string is built from pointer and
    // length. A longer value arrives cut to what the buffer holds.
    const std::uint32_t n = GetPrivateProfileString(section.c_str(), key, defaultValue, buffer.data(),
                                                    static_cast<std::uint32_t>(buffer.size()), file.c_str());
    return std::string(buffer.data(), n);
}

// The section names, each ended by a NUL, as far as 1,024 characters hold them.
std::string ConnRegistrySections(const std::string& file) {
    std::vector<char> buffer(1024);
    const std::uint32_t n =
        GetPrivateProfileSectionNames(buffer.data(), static_cast<std::uint32_t>(buffer.size()), file.c_str());
    // The length must be passed here: the text has NULs inside it, and building from the pointer
    // alone would stop after the first section name.
    return std::string(buffer.data(), n);
}

// A new list control of the form controls' library; none when its class is not registered.
com::Ptr<com::IUnknown> MakeConnectionsList() {
    com::Ptr<com::IUnknown> control;
    if (com::Runtime::create_by_progid("ObList.ObList", nullptr, com::IID_IUnknown,
                                       reinterpret_cast<void**>(control.put())) != com::S_OK)
        control = {};
    return control;
}

// The numeric value of a text of the registry or the INI file as a 32-bit integer, whole
// numbers only; a value out of range counts as 0.
std::int32_t ConnNumber(const std::string& text) {
    // Val reads the leading number and gives 0 for text without one. The cast then drops any
    // fraction, so "4.7" becomes 4.
    const double v = vb::Val(text);
    // Written as a negated range test so that a NaN, which fails both comparisons, also ends as 0.
    // The test has to come before the cast, because casting a double outside the 32-bit range is
    // undefined.
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) return 0;
    return static_cast<std::int32_t>(v);
}

}  // namespace

// A signal button as the registration program addresses it: a window of its own whose
// left-button-down runs the button's handler, published to the user's other processes.
class frmConnections::SignalTarget final : public win::WindowTarget {
public:
    explicit SignalTarget(std::function<void()> handler) : handler_(std::move(handler)) {
        // Registers with this process first, then publishes that window. If publishing yields 0,
        // handle() falls back to the local window instead of reporting none.
        local_ = win::registerWindowTarget(this);
        published_ = local_ ? win::PublishWindow(local_) : 0;
        if (!published_) published_ = local_;
    }
    ~SignalTarget() override {
        // Undoes the constructor in reverse order. When the fallback made both handles equal,
        // nothing was published and there is nothing to withdraw.
        if (published_ && published_ != local_) win::WithdrawWindow(published_);
        if (local_) win::unregisterWindowTarget(local_);
    }
    SignalTarget(const SignalTarget&) = delete;
    SignalTarget& operator=(const SignalTarget&) = delete;

    std::intptr_t deliver(std::uint32_t message, std::uintptr_t, std::intptr_t) override {
        if (message != kLeftButtonDown) return 0;
        // The other process waits for the answer: an error ends here, reported like any
        // uncaught error of a form's handler.
        try {
            handler_();
        } catch (const vb::VbError& e) {
            forms::reportUncaught(e);
        } catch (const std::exception& e) {
            // An exception that is not a VbError has no error number of its own, so it is wrapped
            // under 440 with its text kept.
            forms::reportUncaught(vb::VbError(440, "frmConnections", e.what()));
        }
        return 0;
    }
    std::intptr_t deliverFromOtherThread(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        const win::HWND window = local_;
        std::promise<std::intptr_t> answer;
        auto future = answer.get_future();
        // Moves the message to the loop's thread, where the handler can touch the form's controls,
        // and blocks until it has been handled. Capturing answer by reference works because this
        // frame stays alive until get() returns. The loop's own thread must not call this: it
        // would wait for work it has to run itself.
        win::MessageLoop::post([&answer, window, message, wParam, lParam] {
            answer.set_value(win::SendMessage(window, message, wParam, lParam));
        });
        return future.get();
    }
    win::HWND handle() const { return published_; }

private:
    std::function<void()> handler_;
    win::HWND local_ = 0, published_ = 0;
};

frmConnections::frmConnections(forms::Module& module) : Form("frmConnections", module) {}
// Defined here and not in the header because the unique_ptr members need the complete SignalTarget
// to delete it.
frmConnections::~frmConnections() = default;

// The pointers in c_ are null until createControls fills them, so this accessor and the button
// accessors call touch() before dereferencing.
forms::HostedControl& frmConnections::lstConnections() { touch(); return *c_.lstConnections; }

std::int16_t frmConnections::EntryCount() { return vb::CInt(lstConnections().get("ListCount")); }
std::string frmConnections::Entry(std::int16_t index) {
    return vb::CStr(lstConnections().get("List", {com::Variant(index)}));
}
std::int32_t frmConnections::EntryFlags(std::int16_t index) {
    return vb::CLng(lstConnections().get("ItemData", {com::Variant(index)}));
}
std::int16_t frmConnections::SelectedEntry() { return vb::CInt(lstConnections().get("ListIndex")); }
void frmConnections::setSelectedEntry(std::int16_t index) { lstConnections().put("ListIndex", com::Variant(index)); }
forms::CommandButton& frmConnections::cmdConnect() { touch(); return *c_.cmdConnect; }
forms::CommandButton& frmConnections::cmdDisconnect() { touch(); return *c_.cmdDisconnect; }
forms::CommandButton& frmConnections::cmdNew() { touch(); return *c_.cmdNew; }
forms::CommandButton& frmConnections::cmdClose() { touch(); return *c_.cmdClose; }
forms::CommandButton& frmConnections::cmdNotify() { touch(); return *c_.cmdNotify; }
forms::CommandButton& frmConnections::cmdRefresh() { touch(); return *c_.cmdRefresh; }
forms::CommandButton& frmConnections::cmdShutdown() { touch(); return *c_.cmdShutdown; }

win::HWND frmConnections::NotifyHandle() const { return notify_ ? notify_->handle() : 0; }
win::HWND frmConnections::RefreshHandle() const { return refresh_ ? refresh_->handle() : 0; }
win::HWND frmConnections::ShutdownHandle() const { return shutdown_ ? shutdown_->handle() : 0; }

// Fills every pointer in c_ and creates the three signal targets; the handlers below use c_
// directly and rely on this having run.
void frmConnections::createControls() {
    setCaption("Data Source Connections");
    Move(forms::kOmitted, forms::kOmitted, 5400, 4200);
    c_.lstConnections = &add<forms::HostedControl>("lstConnections", nullptr, MakeConnectionsList);
    c_.lstConnections->setTypeName("ObList");
    c_.lstConnections->Move(120, 120, 3600, 3480);
    c_.lstConnections->ObjectEvent = [this](const std::string& event, std::vector<com::Variant>&) {
        // Event names are compared without regard to case; events other than these two are
        // ignored.
        if (vb::StrComp(event, "Click", vb::CompareMethod::Text) == 0) lstConnections_Click();
        else if (vb::StrComp(event, "DblClick", vb::CompareMethod::Text) == 0) lstConnections_DblClick();
    };
    // slot is a reference to the field in c_, so one call both creates the button and stores its
    // pointer.
    const auto button = [this](forms::CommandButton*& slot, const char* name, const char* caption, double top) {
        slot = &add<forms::CommandButton>(name);
        slot->setCaption(caption);
        slot->Move(3840, top, 1335, 375);
    };
    button(c_.cmdConnect, "cmdConnect", "C&onnect", 120);
    button(c_.cmdDisconnect, "cmdDisconnect", "&Disconnect", 600);
    button(c_.cmdNew, "cmdNew", "&Edit Connections...", 1080);
    button(c_.cmdClose, "cmdClose", "&Close", 3225);
    // The three signal buttons share one position, which does not matter because they are hidden
    // just below. They get no Click handler: their work arrives through the SignalTarget objects.
    button(c_.cmdNotify, "cmdNotify", "Noti", 1560);
    button(c_.cmdRefresh, "cmdRefresh", "ReF", 1560);
    button(c_.cmdShutdown, "cmdShutdown", "S.D.", 1560);
    // Addressed by the registration program only.
    for (forms::CommandButton* b : {c_.cmdNotify, c_.cmdRefresh, c_.cmdShutdown}) b->setVisible(false);
    c_.cmdConnect->Click = [this] { cmdConnect_Click(); };
    c_.cmdDisconnect->Click = [this] { cmdDisconnect_Click(); };
    c_.cmdNew->Click = [this] { cmdNew_Click(); };
    c_.cmdClose->Click = [this] { cmdClose_Click(); };
    // Makes the Escape key act as Close.
    c_.cmdClose->setCancel(true);
    notify_ = std::make_unique<SignalTarget>([this] { cmdNotify_MouseDown(); });
    refresh_ = std::make_unique<SignalTarget>([this] { cmdRefresh_MouseDown(); });
    shutdown_ = std::make_unique<SignalTarget>([this] { cmdShutdown_MouseDown(); });
}

void frmConnections::Form_Load() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    // Must be read before InitConnectionList, which takes the sections from this path. An empty
    // path gives an empty list.
    RegistryPath = INIFILE_MODULE::GetINIFileString("Connections", "Registry", "");
    LinkHandle = 0;
    // With no process id, verifiedLink refuses every handle, so a program left from an earlier
    // load of the dialog is not linked again.
    StartedPid = 0;
    InitConnectionList();
    std::string further;
    TREVAST_MODULE::Position(*this, "Connections", further);
}

void frmConnections::Form_Unload(std::int16_t&) {
    if (LinkHandle > 0) {
        // Closes the registration program; its Shutdown comes back inside this call.
        const win::HWND link = verifiedLink(LinkHandle);
        // A handle that no longer passes the check becomes 0 and no message is sent. The program
        // may have ended since it linked itself.
        LinkHandle = link;
        if (link) win::SendMessage(link, kLeftButtonDown, 0, 0);
    }
    TOPMOST_MODULE::HideTopmost(*this);
    TREVAST_MODULE::SavePosition(*this, "Connections", "");
    // The targets go only after the SendMessage above, since the program's answer arrives at
    // shutdown_ while that call is still running.
    notify_.reset();
    refresh_.reset();
    shutdown_.reset();
}

void frmConnections::Signal_Change() {
    const std::string word = vb::UCase(Signal().Text());
    // Also absorbs any change event raised by clearing the text at the end of this method.
    if (word.empty()) return;
    if (word == "REFRESH")
        LoadConnectionList();
    else
        TREVAST_MODULE::UnhandledSignal(Name(), *this);
    Signal().setText("");
}

void frmConnections::InitConnectionList() {
    // The list's icon strip is the picture holder's; the icon characters pick from it.
    if (c_.lstConnections->object()) {
        // The icon strip is set before the entries are loaded, and only if the list object exists
        // and the picture really is an object.
        const com::Variant icons = forms::ThisModule().instance<frmBitmaps>().PictureObject("imgSrcTypes");
        if (icons.vt == com::VT_DISPATCH) c_.lstConnections->put("Icons", icons);
    }
    c_.lstConnections->call("Clear");
    LoadConnectionList();
}

std::string frmConnections::AddTypeIcon(std::string_view name, std::int32_t type) {
    std::string text;
    switch (type) {
    // Types 1 and 2 share one icon. For example, type 4 with the name "Roads" gives character 4
    // followed by "Roads".
    case 1:
    case 2: text += '\x03'; break;
    case 4: text += '\x04'; break;
    case 5: text += '\x05'; break;
    default: break;
    }
    return text + std::string(name);
}

std::string frmConnections::SourceName(std::string_view entry) {
    // Skips leading characters below 32, so characters 1 and 3 before "Roads" leave "Roads". The
    // cast to unsigned matters: bytes of multi-byte characters can be negative as plain char and
    // would be skipped as icons. An empty entry returns empty.
    std::size_t i = 0;
    while (i + 1 < entry.size() && static_cast<unsigned char>(entry[i]) < 32) ++i;
    return std::string(entry.substr(i));
}

bool frmConnections::isConnected(const std::string& name) const {
    const com::Late document(TREVAST_MODULE::MapDocument);
    // Without a map document every source counts as disconnected.
    if (!document) return false;
    return ENGINECALL::Engine([&] {
        return vb::CBool(document.call("IsConnected", {com::Variant::from_utf8(name)}));
    });
}

void frmConnections::LoadConnectionList() {
    c_.lstConnections->call("Clear");
    std::string remaining = RegistryPath.empty() ? std::string() : ConnRegistrySections(RegistryPath);
    // Takes one NUL-ended name per round: "A", NUL, "B", NUL gives "A", then "B", then an empty
    // rest that ends the loop. A last name without its NUL is still taken, because the rest is
    // then set to empty.
    while (!remaining.empty() && remaining != std::string(1, '\0')) {
        const std::size_t nul = remaining.find('\0');
        const std::string name = remaining.substr(0, nul);
        remaining = nul == std::string::npos ? std::string() : remaining.substr(nul + 1);
        if (name.empty()) continue;
        // A source without a Type key counts as type 1.
        const std::int32_t type = ConnNumber(ConnRegistryString(RegistryPath, name, "Type", "1"));
        std::string text = AddTypeIcon(name, type);
        // The state character goes in front of the type icon, because setStateIcon later replaces
        // exactly the first character. A disconnected source of type 5 becomes character 2,
        // character 5, then the name.
        text.insert(text.begin(), isConnected(name) ? kConnectedIcon : kDisconnectedIcon);
        c_.lstConnections->call("AddItem", {com::Variant::from_utf8(text)});
        // Read straight after AddItem, so the flags below are attached to the entry just added,
        // whatever place the list gave it.
        const com::Variant added = c_.lstConnections->get("NewIndex");
        const std::int32_t flags = ConnNumber(ConnRegistryString(RegistryPath, name, "Private", "0"));
        c_.lstConnections->put("ItemData", com::Variant(flags), {added});
    }
    UpdateButtons();
}

void frmConnections::UpdateButtons() {
    const std::int16_t index = SelectedEntry();
    // With nothing selected both buttons keep their state, so the click handlers check the
    // selection again themselves.
    if (index < 0) return;
    const std::int32_t flags = EntryFlags(index);
    const bool connected = isConnected(SourceName(Entry(index)));
    // At most one of the two buttons is enabled, and a flag can leave neither. With flags 8 and a
    // connected source, Connect is off because it is connected and Disconnect is off because of
    // the flag.
    c_.cmdConnect->setEnabled((flags & kNoConnect) == 0 && !connected);
    c_.cmdDisconnect->setEnabled((flags & kNoDisconnect) == 0 && connected);
}

void frmConnections::setStateIcon(std::int16_t index, bool connected) {
    std::string text = Entry(index);
    if (text.empty()) return;
    // Only the state character changes; the type icon and the name behind it stay, so SourceName
    // still finds the same source.
    text[0] = connected ? kConnectedIcon : kDisconnectedIcon;
    lstConnections().put("List", com::Variant::from_utf8(text), {com::Variant(index)});
}

void frmConnections::lstConnections_Click() { UpdateButtons(); }

void frmConnections::lstConnections_DblClick() {
    const std::int16_t index = SelectedEntry();
    if (index < 0) return;
    // For a connected source whose Disconnect is disabled, the test falls through to Connect,
    // which UpdateButtons disables for connected sources, so the double click does nothing.
    if (isConnected(SourceName(Entry(index))) && c_.cmdDisconnect->Enabled())
        cmdDisconnect_Click();
    else if (c_.cmdConnect->Enabled())
        cmdConnect_Click();
}

void frmConnections::cmdConnect_Click() {
    const std::int16_t index = SelectedEntry();
    // The flag is tested here as well as in UpdateButtons, since this method is public and does
    // not depend on the button's enabled state.
    if (index < 0 || (EntryFlags(index) & kNoConnect) != 0) return;
    forms::Screen().setMousePointer(forms::vbHourglass);
    const std::string name = SourceName(Entry(index));
    try {
        const com::Late document(TREVAST_MODULE::MapDocument);
        std::int32_t code = ENGINECALL::Engine(
            [&] { return vb::CLng(document.call("ConnectTo", {com::Variant::from_utf8(name)})); });
        TREVAST_MODULE::StandardErrorHandler(code);
        // The icon follows what the document reports after the call, not the returned code, so a
        // failed attempt still shows the true state.
        setStateIcon(index, isConnected(name));
        UpdateButtons();
    } catch (...) {
        // The pointer must be restored on this path too, or an error would leave the hourglass on
        // the whole screen.
        forms::Screen().setMousePointer(forms::vbDefault);
        throw;
    }
    forms::Screen().setMousePointer(forms::vbDefault);
}

void frmConnections::cmdDisconnect_Click() {
    const std::int16_t index = SelectedEntry();
    // Same course as connecting, but guarded by the other flag and without the hourglass.
    if (index < 0 || (EntryFlags(index) & kNoDisconnect) != 0) return;
    const std::string name = SourceName(Entry(index));
    const com::Late document(TREVAST_MODULE::MapDocument);
    std::int32_t code = ENGINECALL::Engine(
        [&] { return vb::CLng(document.call("DisconnectFrom", {com::Variant::from_utf8(name)})); });
    TREVAST_MODULE::StandardErrorHandler(code);
    setStateIcon(index, isConnected(name));
    UpdateButtons();
}

void frmConnections::cmdNew_Click() {
    // A link whose program has ended is no link.
    if (LinkHandle > 0 && !verifiedLink(LinkHandle)) LinkHandle = 0;
    // While a linked program is still running, a second one is not started; the user hears a beep.
    if (LinkHandle != 0) {
        win::MessageBeep(0);
        return;
    }
    const std::string path = INIFILE_MODULE::GetINIFileString("Connections", "DsEnrol",
                                                              TREVAST_MODULE::TrevastDir + "DSENROL.EXE");
    if (path.empty()) return;
    // With the error code passed in, a path that cannot be examined counts as no file and leads to
    // the message instead of an exception.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        TREVAST_MODULE::MsgBoxSub(
            STDFMT_MODULE::StdFmtMsg("DataSource Registration utility '^1' not found", {com::Variant::from_utf8(path)}),
            48);
        return;
    }
    // An argument list, never a shell: no text of the path or the folder can change what runs.
    const std::vector<std::string> args{path, std::to_string(NotifyHandle()), std::to_string(RefreshHandle()),
                                        std::to_string(ShutdownHandle()), TREVAST_MODULE::HomeDir};
    std::int64_t pid = 0;
    if (platform::sys::startProgram(args, pid) != 0) {
        TREVAST_MODULE::MsgBoxSub(
            STDFMT_MODULE::StdFmtMsg("DataSource Registration utility '^1' not found", {com::Variant::from_utf8(path)}),
            48);
        return;
    }
    // Set only after a successful start. From here on verifiedLink accepts windows of this
    // process.
    StartedPid = pid;
}

void frmConnections::cmdClose_Click() { Unload(); }

win::HWND frmConnections::verifiedLink(std::int64_t candidate) const {
    // Refuses zero, negative numbers and anything wider than 32 bits before the cast. It also
    // refuses everything while no program has been started.
    if (candidate <= 0 || candidate > 0xFFFFFFFFll || StartedPid <= 0) return 0;
    const auto handle = static_cast<win::HWND>(candidate);
    if (!platform::sys::processAlive(StartedPid)) return 0;
    // A live window is not enough: window handles are reused, so the owner must be the started
    // process.
    if (win::GetWindowProcessId(handle) != StartedPid) return 0;
    return win::IsWindow(handle) ? handle : 0;
}

win::HWND frmConnections::RegistrationWindow() const {
    const double handle = vb::Val(INIFILE_MODULE::GetINIFileString("General", "DsEnrolhWnd", ""));
    // The limits are tested on the double, before the conversion to an integer. An empty or
    // non-numeric key reads as 0 and gives no window.
    return handle > 0 && handle <= 4294967295.0 ? verifiedLink(static_cast<std::int64_t>(handle)) : 0;
}

// Leaves LinkHandle as it is; the link is dropped when the program signals its shutdown.
void frmConnections::EndRegistrationProgram() const {
    // Only the registration program this dialog started is told to end; any other handle is left.
    if (const win::HWND window = RegistrationWindow()) {
        std::int32_t zero = 0;
        win::SendMessage(window, 1057, 0, reinterpret_cast<std::intptr_t>(&zero));
    }
}

void frmConnections::cmdNotify_MouseDown() {
    const std::string text = INIFILE_MODULE::GetINIFileString("General", "DsEnrolhWnd", "");
    // Only the program this dialog started may link itself; anything else leaves the link none.
    // A handle is a 32-bit number; anything else is no handle.
    const double handle = vb::Val(text);
    LinkHandle = handle > 0 && handle <= 4294967295.0 ? verifiedLink(static_cast<std::int64_t>(handle)) : 0;
    const std::string signal = INIFILE_MODULE::GetINIFileString("General", "DsEnrolSignal", "");
    // The answer overwrites the request in the same key: "ICQ:Roads" becomes "1" if Roads is
    // connected, otherwise "0". It is written before the handler returns, so the waiting sender
    // can read it at once. A later signal without a new request finds no "ICQ:" and leaves the key
    // alone.
    if (signal.rfind("ICQ:", 0) == 0) {
        const std::string name = signal.substr(4);
        INIFILE_MODULE::SetINIFileString("General", "DsEnrolSignal", isConnected(name) ? "1" : "0");
    }
}

// Rebuilds the whole list from the registry file, so added, removed and changed sources and their
// states all show.
void frmConnections::cmdRefresh_MouseDown() { LoadConnectionList(); }

void frmConnections::cmdShutdown_MouseDown() {
    // Clearing the link lets cmdNew_Click start the program again. During Form_Unload this runs
    // inside its SendMessage call.
    LinkHandle = 0;
    if (Visible()) vb::resumeNext([this] { SetFocus(); });
}
