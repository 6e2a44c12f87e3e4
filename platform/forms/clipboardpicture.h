// Pictures on the session clipboard: a CF_DIB (24 bits) with a PNG of the same pixels beside
// it under the registered format "PNG", so other programs of the session and of the desktop
// can paste it. What is read back is outside input: a DIB that does not hold together, or a
// PNG that does not decode, is no picture.
#pragma once

#include <optional>

#include "platform/forms/export.h"
#include "platform/gdi/image.h"

namespace platform::forms {

// Replaces the clipboard's contents; false when it cannot be opened or written.
PLATFORM_FORMS_API bool putClipboardPicture(const gdi::Image& picture);
// The CF_DIB when it reads, else the PNG; nullopt for neither.
PLATFORM_FORMS_API std::optional<gdi::Image> clipboardPicture();

}  // namespace platform::forms
