// The export mark of platform_unzip. Every library is built with hidden visibility: only what
// carries this mark (public classes, free functions, shared variables) is its interface.
#pragma once

#define PLATFORM_UNZIP_API __attribute__((visibility("default")))
