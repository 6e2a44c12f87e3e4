// The notices that readers of outside data (import modules through the import sink, the
// NTF reader, the image tiler) send to the dataset or document that listens to them.
#pragma once

#include <cstdint>

class clsDrawnObject;

// A feature was read: the parameter is a clsNewFeatureNotice. The listener takes it in.
inline constexpr std::int32_t IMPORT_NOTIFY_NEW_FEATURE = 0x60001;
struct clsNewFeatureNotice {
    clsDrawnObject* feature;
    // Always 0 from the engine's readers.
    std::int32_t flag;
};

// A row for an attribute table: the parameter is a clsAttributeBlock.
inline constexpr std::int32_t IMPORT_NOTIFY_ATTRIBUTES = 0x3D0002;
struct clsAttributeBlock {
    const char* table;
    // The row: "Name=value" items joined by the list separator, or a criterion such as
    // "Name=<layer>".
    const char* text;
    // Bytes of text that count; 0 when the text is zero-terminated and read whole.
    std::int32_t length;
    // The feature the row belongs to; 0x7FFFFFFF for none.
    std::int32_t id;
};

// A table of the document's attribute database is asked for: the parameter is a
// clsTableRequest, whose recordset a listener fills.
inline constexpr std::int32_t IMPORT_NOTIFY_OPEN_TABLE = 0x3D000B;
