// The data-source connections dialog: every source of the registry file with its state in the
// map document, Connect and Disconnect (within what the source's Private flags allow), and the
// start of the registration program, with which it keeps a request channel over three signal
// buttons and two [General] keys of ORBELGIS.INI while both run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"
#include "platform/win/window.h"

namespace platform::forms {
class Module;
}

class frmConnections : public platform::forms::Form {
public:
    explicit frmConnections(platform::forms::Module& module);
    ~frmConnections() override;

    // The list (an ObList of the form controls); its entries through the accessors below.
    platform::forms::HostedControl& lstConnections();
    std::int16_t EntryCount();
    std::string Entry(std::int16_t index);
    std::int32_t EntryFlags(std::int16_t index);
    std::int16_t SelectedEntry();
    void setSelectedEntry(std::int16_t index);
    platform::forms::CommandButton& cmdConnect();
    platform::forms::CommandButton& cmdDisconnect();
    platform::forms::CommandButton& cmdNew();
    platform::forms::CommandButton& cmdClose();
    platform::forms::CommandButton& cmdNotify();
    platform::forms::CommandButton& cmdRefresh();
    platform::forms::CommandButton& cmdShutdown();

    // The handles the registration program addresses the signal buttons by (published to the
    // user's other processes); 0 while the dialog is not loaded.
    platform::win::HWND NotifyHandle() const;
    platform::win::HWND RefreshHandle() const;
    platform::win::HWND ShutdownHandle() const;
    // The window [General] DsEnrolhWnd names when it is a live window of the registration
    // program this dialog started; 0 otherwise.
    platform::win::HWND RegistrationWindow() const;
    // Message 1057 (a pointer to a 32-bit zero) to RegistrationWindow when there is one.
    void EndRegistrationProgram() const;

    // The registry file read at load, and the registration program's shutdown button while
    // linked (0: none).
    std::string RegistryPath;
    platform::win::HWND LinkHandle = 0;
    // The registration program this dialog started (0: none).
    std::int64_t StartedPid = 0;

    // Icon characters of the list's entries.
    static constexpr char kConnectedIcon = 1, kDisconnectedIcon = 2;
    static constexpr std::int32_t kNoConnect = 4, kNoDisconnect = 8;

    void InitConnectionList();
    void LoadConnectionList();
    void UpdateButtons();
    // The entry's text with its type icon character in front (none for unknown types).
    static std::string AddTypeIcon(std::string_view name, std::int32_t type);
    // An entry's text without its leading icon characters; one character is always kept.
    static std::string SourceName(std::string_view entry);

    void cmdConnect_Click();
    void cmdDisconnect_Click();
    void cmdNew_Click();
    void cmdClose_Click();
    void lstConnections_Click();
    void lstConnections_DblClick();
    void cmdNotify_MouseDown();
    void cmdRefresh_MouseDown();
    void cmdShutdown_MouseDown();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    class SignalTarget;
    bool isConnected(const std::string& name) const;
    void setStateIcon(std::int16_t index, bool connected);
    // The handle the registration program left, when it is a live window of the program this
    // dialog started; 0 otherwise.
    platform::win::HWND verifiedLink(std::int64_t candidate) const;

    struct Made {
        platform::forms::HostedControl* lstConnections = nullptr;
        platform::forms::CommandButton* cmdConnect = nullptr;
        platform::forms::CommandButton* cmdDisconnect = nullptr;
        platform::forms::CommandButton* cmdNew = nullptr;
        platform::forms::CommandButton* cmdClose = nullptr;
        platform::forms::CommandButton* cmdNotify = nullptr;
        platform::forms::CommandButton* cmdRefresh = nullptr;
        platform::forms::CommandButton* cmdShutdown = nullptr;
    } c_;
    std::unique_ptr<SignalTarget> notify_, refresh_, shutdown_;
};
