/*
 * Shows memory, page file and disk figures in a small window and keeps them current. The drive
 * list, the Refresh button, the timer and the "Refresh" signal all end in RefreshFigures, which
 * reads the figures anew and formats them through FormatByteCount and FormatFreeFigure. Each timer
 * tick also runs the main module's disk space check first. Loading translates the window, centres
 * it on the main window and then applies the placement kept under "Resources"; unloading saves
 * that placement again.
 */
#include "vanilla/services/frmResourcesFree.h"

#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "platform/sys/memory.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;


frmResourcesFree::frmResourcesFree(forms::Module& module) : Form("frmResourcesFree", module) {}

void frmResourcesFree::createControls() {
    setCaption("Free Resources");
    Move(forms::kOmitted, forms::kOmitted, 4290, 3660);

    c_.Frame1 = &add<forms::Frame>("Frame1");
    c_.Frame1->setCaption("My Computer");
    c_.Frame1->Move(120, 60, 3975, 1470);
    c_.Label10 = &addArray<forms::Label>("Label10", c_.Frame1);
    // The order here, in valueNames and in the c_ assignments below must agree, since the index
    // alone ties a name to its value and its row.
    const char* names[] = {"Total Memory:", "Free Memory:", "Total Page File:", "Free Page File:"};
    forms::Label* values[4] = {};
    for (std::int16_t i = 0; i < 4; ++i) {
        // Element 0 exists as soon as the array is added; the others have to be loaded. As in
        // Visual Basic, a loaded element may start out hidden, hence the setVisible below.
        forms::Label& name = i == 0 ? (*c_.Label10)(0) : c_.Label10->Load(i);
        name.setCaption(names[i]);
        // Rows are 285 twips apart: 270, 555, 840 and 1125. The value labels use the same formula
        // to stay level with their names.
        name.Move(120, 270 + 285 * i, 1335, 255);
        name.setVisible(true);
    }
    const char* valueNames[] = {"lblTotalMemory", "lblFreeMemory", "lblTotalPageFile", "lblFreePageFile"};
    for (int i = 0; i < 4; ++i) {
        values[i] = &add<forms::Label>(valueNames[i], c_.Frame1);
        values[i]->Move(1500, 270 + 285 * i, 2355, 255);
    }
    c_.lblTotalMemory = values[0];
    c_.lblFreeMemory = values[1];
    c_.lblTotalPageFile = values[2];
    c_.lblFreePageFile = values[3];

    c_.Frame2 = &add<forms::Frame>("Frame2");
    c_.Frame2->setCaption("Free Space");
    c_.Frame2->Move(120, 1590, 3975, 1035);
    c_.Drive1 = &add<forms::DriveListBox>("Drive1", c_.Frame2);
    c_.Drive1->Move(120, 270, 3735, 315);
    c_.Drive1->Change = [this] { RefreshFigures(); };
    c_.Label6 = &add<forms::Label>("Label6", c_.Frame2);
    c_.Label6->setCaption("Free Disk Space:");
    c_.Label6->Move(120, 660, 1335, 255);
    c_.labFreeSpace = &add<forms::Label>("labFreeSpace", c_.Frame2);
    c_.labFreeSpace->Move(1500, 660, 2355, 255);

    c_.cmdRefresh = &add<forms::CommandButton>("cmdRefresh");
    c_.cmdRefresh->setCaption("Refresh");
    c_.cmdRefresh->Move(1740, 2730, 1095, 375);
    c_.cmdRefresh->Click = [this] { RefreshFigures(); };
    c_.cmdClose = &add<forms::CommandButton>("cmdClose");
    c_.cmdClose->setCaption("Close");
    c_.cmdClose->Move(3000, 2730, 1095, 375);
    c_.cmdClose->Click = [this] { TOPMOST_MODULE::HideTopmost(*this); };

    // As designed: enabled with interval 0, silent until monitoring sets an interval. A window
    // unloaded through its close box and loaded again takes up the monitoring as it stands,
    // since the switch acts only on a change.
    c_.resourceTimer = &add<forms::Timer>("resourceTimer");
    c_.resourceTimer->setEnabled(true);
    c_.resourceTimer->setInterval(TREVAST_MODULE::ResourceMonitorOn() ? TREVAST_MODULE::ResourceMonitorIntervalMs : 0);
    c_.resourceTimer->Tick = [this] { resourceTimer_Timer(); };
}

void frmResourcesFree::Form_Load() {
    namespace m = TREVAST_MODULE;
    // Translation needs the controls and their captions in place, which createControls has seen to
    // by now. Without a translator the designed captions stay.
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    // The registered main window: asking for the default instance would load a second
    // window where the main window is another instance.
    forms::Form& main = m::CurrentMainForm ? *m::CurrentMainForm : forms::ThisModule().instance<frmTrevast>();
    // Puts the middle of this window on the middle of the main one: a main window at 1000 with
    // height 8000 and an own height of 3660 give 1000 + 4000 - 1830 = 3170.
    setTop(main.Top() + main.Height() / 2 - Height() / 2);
    setLeft(main.Left() + main.Width() / 2 - Width() / 2);
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
    std::string further;
    // Comes after the centring, which serves as the starting placement. The key must be the one
    // that Form_Unload saves under.
    m::Position(*this, "Resources", further);
}

void frmResourcesFree::Form_Unload(std::int16_t&) {
    TREVAST_MODULE::SavePosition(*this, "Resources", "");
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmResourcesFree::Signal_Change() {
    // Upper-casing makes the signal words case-insensitive. The return on an empty text also ends
    // the change that clearing the box at the end of this method can set off.
    const std::string word = platform::vb::UCase(Signal().Text());
    if (word.empty()) return;
    if (word == "REFRESH")
        RefreshFigures();
    else
        TREVAST_MODULE::UnhandledSignal("Resources", *this);
    // Cleared so that the same word sent again counts as a change.
    Signal().setText("");
}

void frmResourcesFree::resourceTimer_Timer() {
    TREVAST_MODULE::CheckDiskSpace();
    RefreshFigures();
}

void frmResourcesFree::RefreshFigures() {
    // The labels are used straight from c_ below, so the form has to be loaded first; the
    // accessors would do this by themselves.
    touch();
    platform::sys::MemoryFigures figures;
    // An unreadable meminfo shows zeros: the window has no error handling of its own.
    platform::sys::readMemoryFigures(figures);
    // The counts are passed on as doubles, which hold whole numbers exactly up to 2^53, far beyond
    // 32 bits.
    c_.lblTotalMemory->setCaption(FormatByteCount(com::Variant(static_cast<double>(figures.totalPhysical))));
    c_.lblFreeMemory->setCaption(FormatFreeFigure(figures.availablePhysical, figures.totalPhysical));
    c_.lblTotalPageFile->setCaption(FormatByteCount(com::Variant(static_cast<double>(figures.totalPageFile))));
    c_.lblFreePageFile->setCaption(FormatFreeFigure(figures.availablePageFile, figures.totalPageFile));
    c_.labFreeSpace->setCaption(FormatByteCount(com::Variant(FILEPATH_MODULE::DiskFreeSpace(c_.Drive1->Drive()))));
}

std::string frmResourcesFree::FormatByteCount(const com::Variant& bytes) {
    // Used for choosing the unit and for scaling. 1023 stays in bytes, 1536 gives 1.50 Kb and
    // 1572864 gives 1.500 Mb; there is no larger unit, so 8 GiB shows as 8192 Mb, grouped by the
    // format.
    const double v = platform::vb::CDbl(bytes);
    if (v < 1024) return STDFMT_MODULE::StdFmtMsg("^1 bytes", {bytes});
    if (v < 1048576) return STDFMT_MODULE::StdFmtMsg("^1{###,###,###,###,###.00} Kb", {com::Variant(v / 1024)});
    return STDFMT_MODULE::StdFmtMsg("^1{###,###,###,###,###.000} Mb", {com::Variant(v / 1048576)});
}

std::string frmResourcesFree::FormatFreeFigure(std::uint64_t available, std::uint64_t total) {
    // Stays as it is for a zero total, such as a machine without swap space, where the division
    // below has no meaning.
    std::string percent = "0";
    if (total != 0) {
        // From the 64-bit counts: a 32-bit count was wrong from 4 GiB on.
        const double share = static_cast<double>(available) * 100.0 / static_cast<double>(total);
        // The format "##" has no compulsory digit, so a share that rounds to 0 comes back as an
        // empty text: 0.3 becomes "<1", while 2 GiB free of 8 GiB gives "25".
        percent = phrasebook::TypeConversion().XFormat(com::Variant(share), "##");
        if (percent.empty()) percent = "<1";
    }
    return FormatByteCount(com::Variant(static_cast<double>(available))) + " = " + percent + "%";
}

// Loads the form before the dereference, as the pointers in c_ are null until createControls has
// filled them.
#define RESOURCES_ACCESSOR(type, name) \
    type& frmResourcesFree::name() {    \
        touch();                        \
        return *c_.name;                \
    }
RESOURCES_ACCESSOR(forms::Frame, Frame1)
RESOURCES_ACCESSOR(forms::ControlArray<forms::Label>, Label10)
RESOURCES_ACCESSOR(forms::Label, lblTotalMemory)
RESOURCES_ACCESSOR(forms::Label, lblFreeMemory)
RESOURCES_ACCESSOR(forms::Label, lblTotalPageFile)
RESOURCES_ACCESSOR(forms::Label, lblFreePageFile)
RESOURCES_ACCESSOR(forms::Frame, Frame2)
RESOURCES_ACCESSOR(forms::DriveListBox, Drive1)
RESOURCES_ACCESSOR(forms::Label, Label6)
RESOURCES_ACCESSOR(forms::Label, labFreeSpace)
RESOURCES_ACCESSOR(forms::CommandButton, cmdRefresh)
RESOURCES_ACCESSOR(forms::CommandButton, cmdClose)
RESOURCES_ACCESSOR(forms::Timer, resourceTimer)
#undef RESOURCES_ACCESSOR
