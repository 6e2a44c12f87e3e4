// A plug-in module for the component-state tests: it links its own copy of the core
// library (orbel_module) and offers entry points that reach that copy's state and the
// platform services.
#include "orbel/BASEKITS.h"
#include "platform/sys/library.h"
#include "platform/ui/prompter.h"

PLATFORM_MODULE_ENTRY char* module_alloc_char_buffer(std::uint32_t n) { return AllocCharBuffer(n); }
PLATFORM_MODULE_ENTRY void module_free_char_buffer(char* buffer) { FreeCharBuffer(buffer); }
PLATFORM_MODULE_ENTRY int module_char_buffer_pool_of(const char* buffer) { return CharBufferPoolOf(buffer); }

PLATFORM_MODULE_ENTRY void module_set_trace(int on) { TraceEnabled = on ? 1 : 0; }
PLATFORM_MODULE_ENTRY int module_trace_enabled() { return TraceEnabled; }
PLATFORM_MODULE_ENTRY void module_trace(const char* text) { DebugTrace("%s", text); }

PLATFORM_MODULE_ENTRY int module_message_box(const char* text) {
    return platform::ui::messageBox(text, "Module", platform::ui::MB_OKCANCEL);
}
