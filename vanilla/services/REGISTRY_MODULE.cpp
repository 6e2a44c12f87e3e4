/*
 * Follows the registry from a ProgID to its class id and on to the path of its in-process server,
 * and reads the format list of a module. All reads go through RegQueryDefaultValue. A failed step
 * gives an empty string that the next step passes on, so a caller need test only the final result.
 * Nothing is cached, so each call sees the registry as it is now.
 */
#include "vanilla/services/REGISTRY_MODULE.h"

#include <array>

#include "platform/vb/strings.h"
#include "vanilla/services/frmSplash.h"

namespace REGISTRY_MODULE {

namespace {
// Room for 499 characters and the terminating NUL.
constexpr LONG kValueBuffer = 500;
}

std::string RegQueryDefaultValue(HKEY root, std::string_view subKey) {
    std::array<char, kValueBuffer> buffer{};
    LONG length = kValueBuffer;
    // A string_view need not end in a NUL, so the key is copied to get a proper C string.
    const std::string key(subKey);
    // A value that does not fit is not read at all: the look-up gives nothing.
    if (RegQueryValue(root, key.c_str(), buffer.data(), &length) != ERROR_SUCCESS) return {};
    // A length of 0 would make length - 1 negative, and the cast below would turn that into a huge
    // size.
    if (length <= 0 || length > kValueBuffer) return {};
    // The length reported counts the NUL: a 38-character class id comes back as 39, and 38
    // characters are kept.
    return std::string(buffer.data(), static_cast<std::size_t>(length - 1));
}

std::string ModulePart(std::string_view name) {
    // "A\B" gives "A", and a name that starts with a backslash gives an empty string.
    const auto slash = name.find('\\');
    return std::string(slash == std::string_view::npos ? name : name.substr(0, slash));
}

std::string ModuleClassKey(std::string_view name) {
    // "A" becomes "A\A", while "A\B" already names both levels and stays as it is.
    if (name.find('\\') != std::string_view::npos) return std::string(name);
    return std::string(name) + "\\" + std::string(name);
}

std::string ClassIDOfProgID(std::string_view progID) {
    // Empty parts of a key path are skipped, so an empty name would read another key.
    if (ModulePart(progID).empty()) return {};
    return RegQueryDefaultValue(HKEY_CLASSES_ROOT, ModulePart(progID) + "\\CLSID");
}

std::string InProcServerOfClassID(std::string_view classID) {
    // A ProgID that is not registered arrives here as an empty class id, and the chain ends.
    if (classID.empty()) return {};
    return RegQueryDefaultValue(HKEY_CLASSES_ROOT, "CLSID\\" + std::string(classID) + "\\InProcServer32");
}

std::string GetClassServerPath(std::string_view progID) {
    return InProcServerOfClassID(ClassIDOfProgID(ModulePart(progID)));
}

std::string GetModuleFileFormats(std::string_view moduleName) {
    return RegQueryDefaultValue(HKEY_LOCAL_MACHINE,
                                "SOFTWARE\\Orbel\\Modules\\" + ModuleClassKey(moduleName) + "\\FileFormats");
}

std::string GetModuleServerPath(std::string_view moduleName) {
    // These names are compared exactly, case included, unlike the file names in
    // GetComponentServerPath. Any other module name is itself taken as the ProgID.
    if (moduleName == "STDRENDER") return GetClassServerPath("StandardExternalRenderer");
    if (moduleName == "RDRLIB") return GetClassServerPath("StructuredFileReader");
    return GetClassServerPath(moduleName);
}

std::string GetComponentServerPath(std::string_view fileName) {
    const std::string name = platform::vb::UCase(fileName);
    if (name == "PANELKIT.OCX") return GetClassServerPath("PANELKIT.ObLabel");
    if (name == "OBCTRLS.OCX") return GetClassServerPath("ObSpin.ObSpin.1");
    // This component does not go through a ProgID here; the splash window supplies its path.
    if (name == "TREVAST.OCX") return frmSplash::GetCorePath();
    return {};
}

}  // namespace REGISTRY_MODULE
