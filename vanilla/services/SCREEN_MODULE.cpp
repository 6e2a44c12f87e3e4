/*
 * Holds screen measurements and tables shared by the program, forces waiting paint work through at
 * once, and changes menus. InitMiscGlobals fills the shared values and has to run before code that
 * calculates with them directly. The repaint functions call each other: the handle form of
 * UpdateWindowTree paints one window and gives its first child to UpdateSiblingWindows, which
 * calls back for each sibling. The form overload joins that walk at each hosted control's window.
 */
#include "vanilla/services/SCREEN_MODULE.h"

#include <cmath>
#include <vector>

#include "phrasebook/TRANSLATOR.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"
#include "platform/forms/menubar.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/win/metrics.h"
#include "platform/win/resources.h"
#include "platform/window/window.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace SCREEN_MODULE {

// Zero means not measured yet; the inline TwipsPerPixelX and TwipsPerPixelY test for it and answer
// 15 instead.
std::int16_t ScreenTwipsPerPixelX = 0;
std::int16_t ScreenTwipsPerPixelY = 0;
std::int16_t VScrollBarWidth = 0;
std::int16_t HScrollBarHeight = 0;
std::int16_t DialogBaseUnitX = 0;
std::int16_t DialogBaseUnitY = 0;
std::string AllCharacters;
// Thirteen entries, so that a month number from 1 to 12 is the index without a subtraction.
std::array<std::string, 13> MonthAbbreviations;
std::array<platform::win::HCURSOR, kMapCursorCount> MapCursors{};

namespace {

// A value as a 16-bit Integer takes it: rounded half to even, 6 (overflow) beyond the range.
std::int16_t Integer16(double value) {
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(value);
    // The test is written as a negation so that a NaN, for which both comparisons are false,
    // raises as well.
    if (!(r >= -32768 && r <= 32767)) platform::vb::raise(6);
    return static_cast<std::int16_t>(r);
}

}  // namespace

void InitMiscGlobals() {
    namespace win = platform::win;
    platform::forms::ScreenObject& screen = platform::forms::Screen();
    ScreenTwipsPerPixelX = Integer16(screen.TwipsPerPixelX());
    ScreenTwipsPerPixelY = Integer16(screen.TwipsPerPixelY());
    // The twips per pixel must already be set here. At 15 twips a bar 17 pixels wide gives 255.
    // The product is formed as a double, so a large one reaches the range check in Integer16
    // instead of wrapping.
    VScrollBarWidth = Integer16(double(ScreenTwipsPerPixelX) * win::GetSystemMetrics(win::SM_CXVSCROLL));
    HScrollBarHeight = Integer16(double(ScreenTwipsPerPixelY) * win::GetSystemMetrics(win::SM_CYHSCROLL));
    // Made unsigned so that the shift brings in no sign bits: 0x00100008 splits into 8 for X and
    // 16 for Y.
    const auto units = static_cast<std::uint32_t>(win::GetDialogBaseUnits());
    DialogBaseUnitX = static_cast<std::int16_t>(units & 0xFFFF);
    DialogBaseUnitY = static_cast<std::int16_t>(units >> 16);
    LoadAppCursors();
    TREVAST_MODULE::InDoEvents = false;
    TREVAST_MODULE::InMsgBox = false;
    // Made afresh: start-up and every document's settings run this, and the table stays
    // one of each character.
    AllCharacters.clear();
    // Code 0 is left out, so the character of code n is the nth one added.
    for (int code = 1; code <= 255; ++code) AllCharacters += platform::vb::Chr(code);
    static constexpr const char* months[12] = {" Jan ", " Feb ", " Mar ", " Apr ", " May ", " Jun ",
                                               " Jul ", " Aug ", " Sep ", " Oct ", " Nov ", " Dec "};
    // The array of templates counts from 0 and the table from 1, so months[0] lands in entry 1.
    // The spaces around each name belong to the text that is looked up.
    for (int n = 1; n <= 12; ++n) MonthAbbreviations[n] = STDFMT_MODULE::StdFmtMsg(months[n - 1]);
}

void LoadAppCursors() {
    namespace win = platform::win;
    // GetModuleHandle finds only a module already in the process. Until the engine is loaded the
    // first four cursors are 0, and a later run can fill them.
    const win::HINSTANCE engine = win::GetModuleHandle(kEngineModuleName);
    static constexpr int ids[] = {105, 106, 108, 109};
    for (int i = 0; i < 4; ++i) MapCursors[i] = engine ? win::LoadCursor(engine, ids[i]) : 0;
    // The arrow belongs to the system and is loaded even without the engine.
    MapCursors[4] = win::LoadCursor(win::IDC_ARROW);
}

std::int16_t OrbelDoEvents() {
    TREVAST_MODULE::InDoEvents = true;
    std::int16_t count = 0;
    try {
        count = platform::forms::doEvents();
    } catch (...) {
        // Without this an error out of an event handler would leave the flag set, and other code
        // would believe that events were still being run.
        TREVAST_MODULE::InDoEvents = false;
        throw;
    }
    TREVAST_MODULE::InDoEvents = false;
    return count;
}

void UpdateWindowTree(platform::win::HWND window) {
    namespace win = platform::win;
    // This also ends the recursion: a window without children passes 0 on, and the sibling loop
    // then does nothing.
    if (window == 0) return;
    // The parent is painted before its children. UpdateWindow paints only what is already marked
    // as needing it, so an up-to-date window costs little.
    win::UpdateWindow(window);
    UpdateSiblingWindows(win::GetWindow(window, win::GW_CHILD));
}

void UpdateSiblingWindows(platform::win::HWND window) {
    namespace win = platform::win;
    // Each sibling with its whole tree: a walk that took only the first child's tree would
    // leave that child's later siblings unpainted.
    for (win::HWND h = window; h != 0; h = win::GetWindow(h, win::GW_HWNDNEXT)) UpdateWindowTree(h);
}

void UpdateWindowTree(platform::forms::Form& form) {
    namespace forms = platform::forms;
    // A form that is not loaded is left alone, and its controls are not touched.
    if (!form.loaded()) return;
    forms::ControlsCollection& controls = form.Controls();
    for (std::int16_t i = 0; i < controls.Count(); ++i) {
        forms::Control& control = controls.Item(i);
        control.Refresh();
        // A hosted control has windows of its own, so refreshing the control is followed by a walk
        // through that window tree.
        if (auto* hosted = dynamic_cast<forms::HostedControl*>(&control))
            UpdateWindowTree(static_cast<platform::win::HWND>(hosted->controlWindow()));
    }
}

void UpdateAllWindows() {
    namespace forms = platform::forms;
    UpdateWindowTree(platform::win::GetDesktopWindow());
    // The program's forms are no windows of that tree: each visible one is repainted too.
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    // The visible forms are gathered first, so no painting happens while the collection is still
    // being read by index.
    std::vector<forms::Form*> visible;
    for (std::int16_t i = 0; i < loaded.Count(); ++i)
        if (loaded.Item(i).Visible()) visible.push_back(&loaded.Item(i));
    for (forms::Form* form : visible) UpdateWindowTree(*form);
}

void EnableMenuByCaption(platform::forms::Form& form, std::string_view caption, std::int16_t enable) {
    namespace forms = platform::forms;
    std::string wanted(caption);
    // The menu shows translated text, so the caption is translated before the comparison. Without
    // a translator it is compared as given.
    if (TREVAST_MODULE::AppTranslator) wanted = TREVAST_MODULE::AppTranslator->Translate(wanted, 0);
    const forms::HMENU bar = forms::GetMenu(form);
    const int count = forms::GetMenuItemCount(bar);
    for (int i = 0; i < count; ++i) {
        // Holds 99 characters and the NUL. GetMenuStringA cuts a longer text, so a caption beyond
        // that length finds no match.
        char text[100];
        forms::GetMenuStringA(bar, static_cast<unsigned>(i), text, sizeof text, forms::MF_BYPOSITION);
        if (wanted != text) continue;
        const forms::HMENU drop = forms::GetSubMenu(bar, i);
        const int items = forms::GetMenuItemCount(drop);
        // Any nonzero enable counts as true. The items are addressed by position, so their command
        // ids are not needed.
        const unsigned state = enable ? forms::MF_ENABLED : forms::MF_GRAYED;
        for (int j = 0; j < items; ++j)
            forms::EnableMenuItem(drop, static_cast<unsigned>(j), state | forms::MF_BYPOSITION);
        // Only the first top-level entry with this text is changed.
        return;
    }
}

void SetMainMenu(platform::forms::Menu* target, platform::forms::Menu* source) {
    namespace vb = platform::vb;
    if (!target || !source) return;
    // Each property is copied in its own resumeNext, so one that fails does not keep the following
    // ones from being copied.
    vb::resumeNext([&] { target->setCaption(source->Caption()); });
    vb::resumeNext([&] { target->setChecked(source->Checked()); });
    vb::resumeNext([&] { target->setEnabled(source->Enabled()); });
    vb::resumeNext([&] { target->setVisible(source->Visible()); });
    const std::string& separator = TREVAST_MODULE::Separator;
    // With the separator written as |, the name mnuA, index 2 and tag T give mnuA|2|T. An entry
    // outside a control array gives mnuA||T: both separators stay, so the parts keep their places.
    std::string tag = source->Name() + separator;
    vb::resumeNext([&] { tag += std::to_string(source->Index()); });
    tag += separator + source->Tag();
    vb::resumeNext([&] { target->setTag(tag); });
}

void SetMainMenu(platform::forms::Menu* target, const platform::com::Late& menuEntry) {
    namespace vb = platform::vb;
    if (!target || !menuEntry) return;
    vb::resumeNext([&] { target->setCaption(vb::CStr(menuEntry.get("Caption"))); });
    vb::resumeNext([&] { target->setChecked(vb::CBool(menuEntry.get("Checked"))); });
    vb::resumeNext([&] { target->setEnabled(vb::CBool(menuEntry.get("Enabled"))); });
    vb::resumeNext([&] { target->setVisible(vb::CBool(menuEntry.get("Visible"))); });
    const std::string& separator = TREVAST_MODULE::Separator;
    // Name is read by name and may be missing here; the tag then starts with the separator.
    std::string tag;
    vb::resumeNext([&] { tag = vb::CStr(menuEntry.get("Name")); });
    tag += separator;
    // The index is read and converted before anything is appended, so a failure leaves the tag as
    // it was.
    vb::resumeNext([&] { tag += std::to_string(vb::CLng(menuEntry.get("Index"))); });
    // Read into its own string so that the second separator is added even when the entry has no
    // Tag.
    std::string own;
    vb::resumeNext([&] { own = vb::CStr(menuEntry.get("Tag")); });
    tag += separator + own;
    vb::resumeNext([&] { target->setTag(tag); });
}

}  // namespace SCREEN_MODULE
