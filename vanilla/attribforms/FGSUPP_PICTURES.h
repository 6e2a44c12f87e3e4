// The pictures the attribute forms put on their field buttons, taken from the never-shown
// frmResources (loaded on first use).
#pragma once

#include <string>
#include <string_view>

#include "platform/gdi/image.h"

namespace platform::forms {
class Control;
}

namespace FGSUPP_MODULE {

// A counter field's picture: counting up for the flag "A", down for "D", none otherwise.
platform::gdi::Image FG_AutoIncPicture(std::string_view flag);
// The date picture for a date field, the date-and-time picture otherwise.
platform::gdi::Image FG_DatePicture(bool dateOnly);
// The same pictures put into a picture box or image: the counter picture of the field's mode
// in the table, and the date picture.
void FG_AutoIncPicture(platform::forms::Control& PicCtrl, const std::string& FormName, const std::string& fieldName);
void FG_DatePicture(platform::forms::Control& PicCtrl, bool DateOnly);

}  // namespace FGSUPP_MODULE
