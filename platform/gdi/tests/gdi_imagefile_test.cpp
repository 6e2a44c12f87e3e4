#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdi/imagefile.h"
#include "platform/testing/testing.h"

using namespace platform::gdi;
namespace fs = std::filesystem;

namespace {

fs::path bytesFile(const std::string& name, const std::string& bytes) {
    const fs::path path = platform::testing::testHome() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A small bitmap of varied pixels at the given depth, its table the default one.
Dib patternDib(int width, int height, int bitCount) {
    Dib dib;
    dib.header.biWidth = width;
    dib.header.biHeight = height;
    dib.header.biBitCount = static_cast<std::uint16_t>(bitCount);
    dib.colours = defaultDibColours(bitCount);
    dib.bits.assign(dib.rowBytes() * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (std::size_t i = 0; i < dib.rowBytes(); ++i) dib.row(y)[i] = static_cast<std::uint8_t>(y * 31 + i * 7);
    return dib;
}

}  // namespace

TEST(ImageFileFront, FormatOfNameIgnoresCase) {
    const std::vector<std::pair<const char*, ImageFormat>> cases = {
        {"a.bmp", ImageFormat::Bmp},   {"a.DIB", ImageFormat::Bmp},   {"a.Png", ImageFormat::Png},
        {"a.jpg", ImageFormat::Jpeg},  {"a.JPEG", ImageFormat::Jpeg}, {"a.tif", ImageFormat::Tiff},
        {"b.TIFF", ImageFormat::Tiff}, {"a.gif", ImageFormat::Unknown}, {"png", ImageFormat::Unknown},
    };
    for (const auto& [name, format] : cases) EXPECT_EQ(imageFormatOfName(name), format) << name;
}

TEST(ImageFileFront, OpenRefusesWhatIsNoImage) {
    const fs::path home = platform::testing::testHome();
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {home / "missing.png", "No such file"},
        {home, "not a file"},
        {bytesFile("empty.png", ""), "empty"},
        {bytesFile("garbage.png", "this is no picture at all"), "not a BMP, PNG, JPEG or TIFF file"},
    };
    for (const auto& [path, reason] : cases) {
        ImageFile file;
        std::string error;
        EXPECT_FALSE(file.open(path, &error)) << path;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.info().width, 0);
        Dib dib;
        EXPECT_FALSE(file.readAll(dib, &error));
        int w = -1;
        EXPECT_FALSE(imageFileSize(path, &w, nullptr));
    }
}

TEST(ImageFileFront, WriteRefusesUnknownExtensionAndInvalidBitmap) {
    const fs::path home = platform::testing::testHome();
    std::string error;
    EXPECT_FALSE(writeImageFile(home / "out.gif", patternDib(5, 3, 8), &error));
    EXPECT_NE(error.find("\".gif\""), std::string::npos) << error;
    Dib bad = patternDib(5, 3, 8);
    bad.colours.pop_back();
    EXPECT_FALSE(writeImageFile(home / "out.png", bad, &error));
    EXPECT_NE(error.find("colour table"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(home)) << "nothing is left behind";
}
