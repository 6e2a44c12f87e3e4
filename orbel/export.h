// The export mark of the core library (orbel_static). Every library is built with hidden
// visibility: only what carries this mark is the core library's interface. The engine links
// its own copy whole and exports it, so the engine's tests and the programs use the engine's
// copy; a plug-in module links its copy with its archive symbols hidden (orbel_module), so
// the module keeps a copy of its own that the engine's never replaces.
#pragma once

#define ORBEL_CORE_API __attribute__((visibility("default")))
