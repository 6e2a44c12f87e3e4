// The export mark of platform_print (built with hidden visibility).
#pragma once

#define PLATFORM_PRINT_API __attribute__((visibility("default")))
