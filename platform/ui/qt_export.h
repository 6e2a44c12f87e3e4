// The export mark of platform_ui_qt. Every library is built with hidden visibility: only what
// carries this mark (public classes, free functions, shared variables) is its interface.
#pragma once

#define PLATFORM_UI_QT_API __attribute__((visibility("default")))
