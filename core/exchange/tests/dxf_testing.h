// DXF text for the tests: group-code and value pairs, sections, and a file of them.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace dxftest {

inline std::string Dxf(const std::vector<std::pair<int, std::string>>& pairs) {
    std::string text;
    for (const auto& [code, value] : pairs) text += std::to_string(code) + "\n" + value + "\n";
    return text;
}

inline std::string Section(const std::string& name, const std::string& body) {
    return Dxf({{0, "SECTION"}, {2, name}}) + body + Dxf({{0, "ENDSEC"}});
}

inline std::string WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

}  // namespace dxftest
