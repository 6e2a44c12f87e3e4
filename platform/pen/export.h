// The export mark of platform_pen (built with hidden visibility).
#pragma once

#define PLATFORM_PEN_API __attribute__((visibility("default")))
