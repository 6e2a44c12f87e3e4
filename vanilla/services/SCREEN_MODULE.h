// Screen metrics measured once at start-up, a yield to the message loop that other code can
// detect, repaints forced at once (long operations do not pump messages), menus greyed or
// enabled as a whole by their caption, and a shell extension's menu entry mirrored onto a
// placeholder entry of the main window's menu.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/late.h"

#include "platform/win/window.h"
#include "platform/window/messages.h"

namespace platform::forms {
class Form;
class Menu;
}

namespace SCREEN_MODULE {

// ---- set by InitMiscGlobals ----

// The screen's twips per pixel (15 at 96 dots per inch).
extern std::int16_t ScreenTwipsPerPixelX;
extern std::int16_t ScreenTwipsPerPixelY;
// The same, 15 until InitMiscGlobals has run: for converting event positions before it has.
inline double TwipsPerPixelX() { return ScreenTwipsPerPixelX > 0 ? ScreenTwipsPerPixelX : 15; }
inline double TwipsPerPixelY() { return ScreenTwipsPerPixelY > 0 ? ScreenTwipsPerPixelY : 15; }
// The scroll bars' width and height in twips.
extern std::int16_t VScrollBarWidth;
extern std::int16_t HScrollBarHeight;
// The low and high 16 bits of the dialog base units.
extern std::int16_t DialogBaseUnitX;
extern std::int16_t DialogBaseUnitY;
// The 255 characters of codes 1 to 255, in order.
extern std::string AllCharacters;
// Entries 1 to 12: the translated month templates " Jan " ... " Dec " (entry 0 unused).
extern std::array<std::string, 13> MonthAbbreviations;

// The engine's cursors 105, 106, 108 and 109 and the system arrow, in this order. The main
// module sets the map views' class cursor from them and destroys them at the end.
inline constexpr int kMapCursorCount = 5;
extern std::array<platform::win::HCURSOR, kMapCursorCount> MapCursors;
// The map engine's module, whose resources carry the map cursors.
inline constexpr const char* kEngineModuleName = "orbel";

// Fills the globals above and clears InDoEvents and InMsgBox; called during start-up and
// again when a document's settings load. A scroll-bar size beyond 16 bits raises 6.
void InitMiscGlobals();
// Loads the map cursors (0 for one the engine's module does not carry).
void LoadAppCursors();

// Lets pending events run with InDoEvents set; answers the number of open forms.
std::int16_t OrbelDoEvents();

// Repaint at once what is waiting to be painted, without a message loop, depth first:
// the window and its descendants; the window, its following siblings and their
// descendants; every window (the desktop's tree, then every visible form of the program).
// A handle of 0 does nothing.
void UpdateWindowTree(platform::win::HWND window);
void UpdateSiblingWindows(platform::win::HWND window);
void UpdateAllWindows();
// A form's controls and the windows of its hosted controls.
void UpdateWindowTree(platform::forms::Form& form);

// Enables or greys every item under the form's top-level menu whose text is, exactly, the
// caption translated (accelerator ampersands included); the top-level entry stays as it
// is. No such entry: nothing changes.
void EnableMenuByCaption(platform::forms::Form& form, std::string_view caption, std::int16_t enable);

// Copies the source entry's caption, check mark, enabled state and visibility onto the
// target and sets the target's Tag to the source's Name, the separator, its index in its
// control array (left out when it is in none) and, after a second separator, its Tag. Does
// nothing unless both are given; a step that fails is passed over.
void SetMainMenu(platform::forms::Menu* target, platform::forms::Menu* source);
// The same from a menu entry an extension hands over, its properties read by name (Caption,
// Checked, Enabled, Visible, Name, Index, Tag); a property it lacks is passed over.
void SetMainMenu(platform::forms::Menu* target, const platform::com::Late& menuEntry);

}  // namespace SCREEN_MODULE
