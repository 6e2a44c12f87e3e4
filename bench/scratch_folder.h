// A folder of the bench's own in the temporary folder, made on first use and removed with
// everything in it when the program ends.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

inline const std::filesystem::path& benchFolder(const std::string& name) {
    struct Scratch {
        explicit Scratch(const std::string& n)
            : path(std::filesystem::temp_directory_path() / (n + "." + std::to_string(::getpid()))) {
            std::filesystem::remove_all(path);
            std::filesystem::create_directories(path);
        }
        ~Scratch() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::filesystem::path path;
    };
    static const Scratch scratch(name);
    return scratch.path;
}
