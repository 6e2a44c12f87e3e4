// Fonts and pictures in the property stream (persist.h's object form): after VT_DISPATCH,
// the object's class identifier (16 bytes: the standard font's or picture's), then a font's
// description as typed values (name, size, weight, character set, and a word of italic 1,
// underline 2, strike-through 4) or a picture's bitmap as a 32-bit byte count and a packed
// DIB of 24 bits a pixel. Reading checks every field and makes a new object that owns what
// it holds; a damaged value gives an error and no object.
#pragma once

#include "platform/com/persist.h"
#include "platform/ole/export.h"

namespace platform::com {

inline constexpr CLSID CLSID_StdFont{0x0BE35203, 0x8F91, 0x11CE, {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
inline constexpr CLSID CLSID_StdPicture{0x0BE35204, 0x8F91, 0x11CE, {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};

// The form for save_to_stream, load_from_stream and PersistImpl::set_object_stream_form.
PLATFORM_OLE_API const ObjectStreamForm* ole_object_stream_form();

}  // namespace platform::com
