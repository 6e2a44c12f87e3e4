// Settings files for documents under test: a document given its settings file reads its
// three symbol files, and reports each one it cannot find. These helpers make empty ones in
// the test's home and name their folder in the settings.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

// The settings text with [Paths] Symbols naming that folder: inserted under its own [Paths]
// header when it has one (the first section of a name is the one read), else in a [Paths]
// section put first.
inline std::string WithSymbolFiles(const std::string& settings) {
    const std::string line = "Symbols=" + SymbolFolder();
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
