// A module for the loader's tests: two entry points and nothing else visible.
#include "platform/sys/library.h"

namespace {
int calls = 0;
}

PLATFORM_MODULE_ENTRY int platform_test_module_answer(int x) {
    ++calls;
    return x * 2 + 1;
}

PLATFORM_MODULE_ENTRY int platform_test_module_calls() { return calls; }

// Built with hidden visibility: not offered to the loader.
extern "C" int platform_test_module_hidden() { return 7; }
