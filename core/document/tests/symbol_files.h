// Settings files for documents under test: a document given its settings file reads its
// three symbol files and its system bitmaps, and reports each one it cannot find. These
// helpers make empty symbol files and small bitmaps in the test's home and name their
// folders in the settings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/testing.h"

namespace symtest {

// The folder of three empty symbol files (made on first use in the test's home).
inline std::string SymbolFolder() {
    const std::filesystem::path folder = platform::testing::testHome() / "symbols";
    std::filesystem::create_directories(folder);
    for (const char* name : {"orbelgis.sym", "markers.sym", "template.sym"})
        if (!std::filesystem::exists(folder / name)) std::ofstream(folder / name, std::ios::binary);
    return folder.string();
}

// A BMP file of width x height pixels of the colour (0x00BBGGRR), 24 bits a pixel.
inline void WriteBmp(const std::filesystem::path& path, std::int32_t width, std::int32_t height,
                     std::uint32_t colour = 0) {
    const std::uint32_t row = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    const std::uint32_t size = 54 + row * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> bytes(size, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, row * static_cast<std::uint32_t>(height));
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            const std::size_t at = 54 + y * row + x * 3;
            bytes[at] = static_cast<std::uint8_t>(colour >> 16);
            bytes[at + 1] = static_cast<std::uint8_t>(colour >> 8);
            bytes[at + 2] = static_cast<std::uint8_t>(colour);
        }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), size);
}

// A BMP file of one pixel of the colour (0x00BBGGRR), 24 bits a pixel.
inline void WriteOnePixelBmp(const std::filesystem::path& path, std::uint32_t colour = 0) {
    WriteBmp(path, 1, 1, colour);
}

// The default file names of the system bitmaps.
inline const std::vector<std::string>& SystemBitmapFiles() {
    static const std::vector<std::string> files = {
        "tap3.bmp",   "node.bmp",     "hotpoint.bmp", "ufe.bmp",      "rfe.bmp",      "netdim.bmp",  "scale.bmp",
        "rot_tl.bmp", "rot_tr.bmp",   "rot_br.bmp",   "rot_bl.bmp",   "rotsc_tl.bmp", "rotsc_tr.bmp",
        "rotsc_br.bmp", "rotsc_bl.bmp", "rot_pnt.bmp"};
    return files;
}

// The folder of the default system bitmaps (made on first use in the test's home).
inline std::string BitmapFolder() {
    const std::filesystem::path folder = platform::testing::testHome() / "bitmaps";
    std::filesystem::create_directories(folder);
    for (const std::string& name : SystemBitmapFiles())
        if (!std::filesystem::exists(folder / name)) WriteOnePixelBmp(folder / name);
    return folder.string();
}

// The settings text with [Paths] Symbols and Bitmaps naming those folders: inserted under its own [Paths]
// header when it has one (the first section of a name is the one read), else in a [Paths]
// section put first.
inline std::string WithSymbolFiles(const std::string& settings) {
    const std::string line = "Symbols=" + SymbolFolder() + "\nBitmaps=" + BitmapFolder();
    const std::size_t header = settings.find("[Paths]");
    if (header == std::string::npos) return "[Paths]\n" + line + "\n" + settings;
    const std::size_t end = settings.find('\n', header);
    if (end == std::string::npos) return settings + "\n" + line + "\n";
    std::string text = settings;
    text.insert(end + 1, line + "\n");
    return text;
}

// A file's bytes, and a file made to hold these.
inline std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
inline void Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace symtest
