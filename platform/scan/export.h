// The export mark of platform_scan (hidden visibility elsewhere).
#pragma once

#define PLATFORM_SCAN_API __attribute__((visibility("default")))
