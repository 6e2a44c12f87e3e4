// The pictures the attribute forms put on their field buttons, taken from the never-shown
// frmResources (loaded on first use).
#pragma once

#include <string_view>

#include "platform/gdi/image.h"

namespace FGSUPP_MODULE {

// A counter field's picture: counting up for the flag "A", down for "D", none otherwise.
platform::gdi::Image FG_AutoIncPicture(std::string_view flag);
// The date picture for a date field, the date-and-time picture otherwise.
platform::gdi::Image FG_DatePicture(bool dateOnly);

}  // namespace FGSUPP_MODULE
