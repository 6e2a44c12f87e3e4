// The export mark of platform_forms. Every library is built with hidden visibility: only what
// carries this mark (public classes, free functions, shared variables) is its interface.
#pragma once

#define PLATFORM_FORMS_API __attribute__((visibility("default")))
