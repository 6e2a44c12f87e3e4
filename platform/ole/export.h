// The export mark of platform_ole (the OLE objects drawn through platform/gdi: pictures).
// Every library is built with hidden visibility: only what carries this mark is its interface.
#pragma once

#define PLATFORM_OLE_API __attribute__((visibility("default")))
