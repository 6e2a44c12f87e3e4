// The export mark of platform_serial (built with hidden visibility).
#pragma once

#define PLATFORM_SERIAL_API __attribute__((visibility("default")))
