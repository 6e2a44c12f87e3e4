// The export mark of the toolbar library (built with hidden visibility).
#pragma once

#define BARKIT_API __attribute__((visibility("default")))
