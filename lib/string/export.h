// The export mark of the string library (built with hidden visibility).
#pragma once

#define STRING_API __attribute__((visibility("default")))
