// A component of its own for the App tests: its App and its message box.
#include "platform/sys/library.h"
#include "platform/vb/interaction.h"

PLATFORM_MODULE_ENTRY platform::vb::AppObject* vb_test_module_app() { return &platform::vb::App(); }

PLATFORM_MODULE_ENTRY int vb_test_module_msgbox(const char* prompt, unsigned buttons) {
    return platform::vb::MsgBox(prompt, buttons);
}
