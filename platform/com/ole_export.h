// The export mark of platform_com_ole (the OLE objects drawn through platform/gdi: pictures).
// Every library is built with hidden visibility: only what carries this mark is its interface.
#pragma once

#define PLATFORM_COM_OLE_API __attribute__((visibility("default")))
