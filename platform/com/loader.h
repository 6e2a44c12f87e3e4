// Component modules: found from the name a class's InprocServer32 gives (the path its
// registration wrote, or a Windows module name such as "TREVAST.OCX"), loaded through
// sys::NativeLibrary once per file and kept loaded for the rest of the process.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/runtime_export.h"
#include "platform/sys/library.h"

namespace platform::com {

class PLATFORM_COM_RUNTIME_API ModuleLoader {
public:
    // Our file name for a module's file name: the alias table's entry when it has one; else
    // a name ending in .dll or .ocx (any case) becomes its stem in lower case with ".so";
    // any other name stays as it is.
    static std::string alias(std::string_view fileName);
    // The existing file a module name stands for ('\' or '/' between folders, a drive
    // designator dropped, names matched whatever their case). A name with a folder is looked
    // for in that folder only, as given and then by its alias; a bare name, by its alias, in
    // the folders listed in ORBEL_MODULE_PATH (separated by ':') and then in the program's
    // folder. nullopt when there is none.
    static std::optional<std::filesystem::path> resolve(std::string_view name);
    // The module, loaded on first use and kept. Null, with the reason in *error, when it
    // cannot be found or loaded.
    static sys::NativeLibrary* load(std::string_view name, std::string* error = nullptr);
    // The same for a file resolve has already found.
    static sys::NativeLibrary* open(const std::filesystem::path& file, std::string* error = nullptr);
};

// The file of the loaded module that holds an address (a module finds its own path from
// one of its variables); empty when no module holds it.
PLATFORM_COM_RUNTIME_API std::string module_path_of(const void* address);

}  // namespace platform::com
