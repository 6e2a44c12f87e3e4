#include "platform/gdi/imagefile_reader.h"

namespace platform::gdi::detail {

std::unique_ptr<ImageReader> openQtImage(const std::filesystem::path&, ImageFormat, std::string* error) {
    if (error) *error = "BMP, PNG and JPEG reading is not built yet";
    return nullptr;
}

bool writeQtImage(const std::filesystem::path&, const Dib&, ImageFormat, std::string* error) {
    if (error) *error = "BMP, PNG and JPEG writing is not built yet";
    return false;
}

}  // namespace platform::gdi::detail
