// A form's menus by position, as the system's menu calls walk them: the bar, the number of
// its entries, an entry's text, its drop-down menu and the enabled state of its items.
// Forms have no window handles here, so the bar is taken from the form itself. A menu
// handle names a form's bar or one of its menus; once the form unloads or the menu goes it
// finds nothing (0 or -1 as a bad handle answers). Positions count the visible entries,
// separators included, from 0.
#pragma once

#include <cstdint>

#include "platform/forms/export.h"

namespace platform::forms {

class Form;

using HMENU = std::uint32_t;

inline constexpr unsigned MF_ENABLED = 0x0;
inline constexpr unsigned MF_GRAYED = 0x1;
inline constexpr unsigned MF_DISABLED = 0x2;
inline constexpr unsigned MF_BYPOSITION = 0x400;

// The form's menu bar; 0 when it has no menu.
PLATFORM_FORMS_API HMENU GetMenu(Form& form);
// The number of entries; -1 for a handle that finds nothing.
PLATFORM_FORMS_API int GetMenuItemCount(HMENU menu);
// The text of the entry at `item` (flags MF_BYPOSITION; by command is not offered), as the
// menu shows it, accelerator ampersands included; "" for a separator. Copies at most
// size - 1 bytes, ending at a whole character, and a terminating zero; answers the bytes
// copied, 0 (an empty buffer) when there is no such entry.
PLATFORM_FORMS_API int GetMenuStringA(HMENU menu, unsigned item, char* buffer, int size, unsigned flags);
// The drop-down menu of the entry at `position`; 0 when the entry has none.
PLATFORM_FORMS_API HMENU GetSubMenu(HMENU menu, int position);
// Enables (MF_ENABLED) or greys (MF_GRAYED or MF_DISABLED) the entry at `item`, with
// MF_BYPOSITION; answers its earlier state (MF_ENABLED or MF_GRAYED), -1 when there is no
// such entry or the flags do not name it by position.
PLATFORM_FORMS_API std::int32_t EnableMenuItem(HMENU menu, unsigned item, unsigned flags);

}  // namespace platform::forms
