// The plot programs' toolbar configuration as they ship it: PLOTBARS.INI with the bar set
// "Navigate" and the pictures its bars name, built into the programs from plot/PLOTBARS.INI
// and plot/bitmaps/, and put into a folder for the toolbar library to read.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace plot::PLOTBARS {

struct ShippedFile {
    std::string_view name;   // the file's name in the folder
    std::string_view bytes;  // its content
};

// PLOTBARS.INI first, then the pictures.
std::span<const ShippedFile> ShippedFiles();

// Writes each shipped file the folder lacks (a file already there is the user's and stays);
// false, with the reason, when one cannot be written.
bool InstallBarSets(const std::filesystem::path& folder, std::string* error = nullptr);

}  // namespace plot::PLOTBARS
