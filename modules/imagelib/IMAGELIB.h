// Our image module (IMAGELIB.DLL, category "Image"): the image-module contract of
// core/view/IMAGEIO.h over the platform's image files (BMP, PNG, JPEG, TIFF), and a raster's
// full-resolution tiles written to one image file.
#pragma once

#include <cstdint>

#include "platform/com/com.h"

namespace imagelib {

inline constexpr platform::com::CLSID CLSID_IMAGELIB{0x68E10D79, 0x2892, 0x4D00,
                                                     {0xBC, 0x71, 0x99, 0xC3, 0x03, 0x5E, 0x3A, 0xC3}};

// The most bytes of pixel rows the module holds for one image it hands out or assembles;
// a larger read or export is refused rather than tried.
inline constexpr std::uint64_t MAX_IMAGE_BYTES = std::uint64_t{2} << 30;

}  // namespace imagelib
