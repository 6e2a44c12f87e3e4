// Fixture files for the structread tests, written into the test's own folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/testing/testing.h"

namespace structread_testing {

// Writes the bytes to a file under the test's folder (folders made as needed); its path.
inline std::string writeFile(const std::string& name, std::string_view bytes) {
    std::filesystem::path path = platform::testing::testHome() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

}  // namespace structread_testing
