// The export mark of the units library (built with hidden visibility).
#pragma once

#define UNITS_API __attribute__((visibility("default")))
