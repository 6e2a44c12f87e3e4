// What the library's units share among themselves: its boxes and the unit paths they name.
#pragma once

#include <string>

#include "platform/ui/prompter.h"

namespace datumshift::detail {

// Every box of the library: no owner, its own caption, an exclamation and OK.
inline void Message(const std::string& text) {
    platform::ui::messageBox(text, "DATUMSHIFT", platform::ui::MB_OK | platform::ui::MB_ICONEXCLAMATION);
}

// The out-of-memory box names the unit by its path in the repository, never the machine's.
inline void OutOfMemory(const char* unitPath) {
    Message(std::string("Out of memory when construction a transform object - ") + unitPath);
}

}  // namespace datumshift::detail
