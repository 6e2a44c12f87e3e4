// Single values of the system registry that tell which components are installed: where the
// in-process server of a class lies, and which file formats an import or export module
// declares in the module registry. Every result is a string, empty when the value is missing
// or does not fit the 500-byte buffer it is read into; nothing here raises.
#pragma once

#include <string>
#include <string_view>

#include "platform/registry/registry.h"

namespace REGISTRY_MODULE {

// The default value of the key `subKey` below `root`, without its terminating NUL.
std::string RegQueryDefaultValue(HKEY root, std::string_view subKey);
// The text before the first backslash; the whole name when it has none.
std::string ModulePart(std::string_view name);
// A name holding a backslash unchanged; otherwise the name, a backslash and the name.
std::string ModuleClassKey(std::string_view name);
// HKEY_CLASSES_ROOT\<ModulePart of the ProgID>\CLSID.
std::string ClassIDOfProgID(std::string_view progID);
// HKEY_CLASSES_ROOT\CLSID\<class id>\InProcServer32.
std::string InProcServerOfClassID(std::string_view classID);
// The path of the server file of the ProgID's class.
std::string GetClassServerPath(std::string_view progID);
// HKEY_LOCAL_MACHINE\SOFTWARE\Orbel\Modules\<ModuleClassKey of the name>\FileFormats: a
// filter list (a format name, a bar and a file pattern, pairs joined by bars).
std::string GetModuleFileFormats(std::string_view moduleName);

// The server file of a [MODULES] module: its class's, "STDRENDER" and "RDRLIB" standing for
// the classes "StandardExternalRenderer" and "StructuredFileReader".
std::string GetModuleServerPath(std::string_view moduleName);
// The file of a [COMPONENTS] component by its file name (any case): "PANELKIT.OCX" through the
// class "PANELKIT.ObLabel", "OBCTRLS.OCX" through "ObSpin.ObSpin.1", "TREVAST.OCX" as the
// splash window finds the map engine; "" for any other name, which counts as not registered.
std::string GetComponentServerPath(std::string_view fileName);

}  // namespace REGISTRY_MODULE
