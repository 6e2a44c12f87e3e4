// The readers behind ImageFile, one per decoder: Qt's image readers for BMP, PNG and JPEG
// (imagefile_qt.cpp), libtiff for TIFF (imagefile_tiff.cpp). Internal to platform_gdi.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/gdi/imagefile.h"

namespace platform::gdi::detail {

class ImageReader {
public:
    virtual ~ImageReader() = default;
    virtual const ImageFileInfo& info() const = 0;
    // The window is checked against the image and the sizes before the call.
    virtual bool readRegion(const ImageWindow& window, Dib& out, std::string* error) = 0;
};

// The format of a file by its first bytes; Unknown for none of the four.
ImageFormat sniffImageFormat(const std::filesystem::path& path);

std::unique_ptr<ImageReader> openQtImage(const std::filesystem::path& path, ImageFormat format, std::string* error);
std::unique_ptr<ImageReader> openTiffImage(const std::filesystem::path& path, std::string* error);

bool writeQtImage(const std::filesystem::path& path, const Dib& dib, ImageFormat format, std::string* error);
bool writeTiffImage(const std::filesystem::path& path, const Dib& dib, const ImageWriteOptions& options,
                    std::string* error);

}  // namespace platform::gdi::detail
