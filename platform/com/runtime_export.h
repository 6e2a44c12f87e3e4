// The export mark of platform_com_runtime (class factories, registry scripts, the module
// loader and the runtime that creates components). Every library is built with hidden
// visibility: only what carries this mark is its interface.
#pragma once

#define PLATFORM_COM_RUNTIME_API __attribute__((visibility("default")))
