// The resource monitor ("Free Resources"): the machine's memory, its swap space as the page
// file, and the free space of the mount point chosen in its drive list. Its timer drives the
// program's periodic low-disk-space check while the main module's monitoring is on (the
// main module sets the interval: MonitorResources). Close only hides the window, so the
// timer goes on ticking; the window's placement is kept under [Dialogs] "Resources".
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/forms/drivelist.h"
#include "platform/forms/form.h"

namespace platform::forms {
class Module;
}

class frmResourcesFree : public platform::forms::Form {
public:
    explicit frmResourcesFree(platform::forms::Module& module);

    // Each touches the form (loading it).
    platform::forms::Frame& Frame1();
    platform::forms::ControlArray<platform::forms::Label>& Label10();
    platform::forms::Label& lblTotalMemory();
    platform::forms::Label& lblFreeMemory();
    platform::forms::Label& lblTotalPageFile();
    platform::forms::Label& lblFreePageFile();
    platform::forms::Frame& Frame2();
    platform::forms::DriveListBox& Drive1();
    platform::forms::Label& Label6();
    platform::forms::Label& labFreeSpace();
    platform::forms::CommandButton& cmdRefresh();
    platform::forms::CommandButton& cmdClose();
    platform::forms::Timer& resourceTimer();

    // Reads the memory figures and the chosen drive's free space into the labels.
    void RefreshFigures();
    // "n bytes" below 1024, "n.nn Kb" below 1048576, "n.nnn Mb" from there (through the
    // message formatter, so translated and in the user's number format).
    static std::string FormatByteCount(const platform::com::Variant& bytes);
    // A free figure with its share of the total: FormatByteCount(available) + " = " + the
    // whole percentage + "%"; a share that rounds to nothing shows "<1", a zero total "0".
    static std::string FormatFreeFigure(std::uint64_t available, std::uint64_t total);

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    void resourceTimer_Timer();

    struct Made {
        platform::forms::Frame* Frame1 = nullptr;
        platform::forms::ControlArray<platform::forms::Label>* Label10 = nullptr;
        platform::forms::Label* lblTotalMemory = nullptr;
        platform::forms::Label* lblFreeMemory = nullptr;
        platform::forms::Label* lblTotalPageFile = nullptr;
        platform::forms::Label* lblFreePageFile = nullptr;
        platform::forms::Frame* Frame2 = nullptr;
        platform::forms::DriveListBox* Drive1 = nullptr;
        platform::forms::Label* Label6 = nullptr;
        platform::forms::Label* labFreeSpace = nullptr;
        platform::forms::CommandButton* cmdRefresh = nullptr;
        platform::forms::CommandButton* cmdClose = nullptr;
        platform::forms::Timer* resourceTimer = nullptr;
    } c_;
};
