// The text of the form controls' edit box (ObEdit) as the editing windows read and write it:
// "" while the box has no control behind it, and nothing written then.
#pragma once

#include <string>

namespace platform::forms {
class HostedControl;
}

namespace OBEDIT_MODULE {

std::string Text(platform::forms::HostedControl& edit);
void SetText(platform::forms::HostedControl& edit, const std::string& text);

}  // namespace OBEDIT_MODULE
