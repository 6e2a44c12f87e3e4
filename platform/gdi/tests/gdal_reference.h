// Reference windows of the image-file tests, cut by GDAL in the test's own process with the
// options gdal_translate takes: the drivers are registered once, where a run of the program
// paid GDAL's start-up for every window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/imagefile.h"

namespace gdaltest {

// A window cut to memory: bytes interleaved by pixel, the top row first.
struct GdalPixels {
    int width = 0;
    int height = 0;
    int bands = 0;
    std::vector<std::uint8_t> bytes;
};

// The options that cut the window by the nearest pixel, bands 1 to `bands` (all when 0); a
// window not wholly inside the source is refused. GDAL's rows run from the top whatever the
// sign of outHeight.
std::vector<std::string> windowOptions(const platform::gdi::ImageWindow& w, int bands = 0);

// gdal_translate's options, file names aside, run from source to the target file. An error
// or a warning fails with GDAL's words.
::testing::AssertionResult gdalTranslate(const std::string& source, const std::string& target,
                                         const std::vector<std::string>& options);

// The same to GDAL's memory driver (options without -of), its pixels read back. Bands of
// anything but bytes are refused: read as bytes, their values would be clamped.
::testing::AssertionResult gdalTranslate(const std::string& source, const std::vector<std::string>& options,
                                         GdalPixels& out);

}  // namespace gdaltest
