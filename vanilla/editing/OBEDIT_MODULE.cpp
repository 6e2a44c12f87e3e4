/*
 * Passes text to and from a hosted edit control through its late-bound Text property, testing for
 * the object first so that an empty host is not called.
 */
#include "vanilla/editing/OBEDIT_MODULE.h"

#include "platform/com/variant.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"

namespace OBEDIT_MODULE {

std::string Text(platform::forms::HostedControl& edit) {
    if (!edit.object()) return {};
    return platform::vb::CStr(edit.get("Text"));
}

void SetText(platform::forms::HostedControl& edit, const std::string& text) {
    if (edit.object()) edit.put("Text", platform::com::Variant::from_utf8(text));
}

}  // namespace OBEDIT_MODULE
