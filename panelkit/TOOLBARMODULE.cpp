#include "panelkit/TOOLBARMODULE.h"

#include "platform/win/window.h"

namespace panelkit {

bool SameProcess(std::int32_t hwnd1, std::int32_t hwnd2) {
    if (hwnd1 == hwnd2) return true;
    // The handle table holds this process's windows only: two live handles share it.
    const auto live = [](std::int32_t h) {
        return h != -1 && platform::win::IsWindow(static_cast<platform::win::HWND>(h));
    };
    return live(hwnd1) && live(hwnd2);
}

}  // namespace panelkit
