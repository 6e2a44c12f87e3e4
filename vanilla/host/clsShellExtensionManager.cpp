#include "vanilla/host/clsShellExtensionManager.h"

std::int32_t clsShellExtensionManager::Fire(std::string_view, std::string_view, platform::com::Variant*, int) {
    return -1;
}

void clsShellExtensionManager::Broadcast(std::string_view, std::string_view) {}

clsShellExtensionManager& ShellExtensionManager() {
    static clsShellExtensionManager manager;
    return manager;
}
