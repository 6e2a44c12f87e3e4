// The notices that readers of outside data (import modules through the import sink, the
// NTF reader, the image tiler) send to the dataset or document that listens to them, and
// those the DXF and NTF writers send to the document that exports through them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class clsDrawnObject;
namespace platform::dao {
class Recordset;
}
namespace platform::com {
class IUnknown;
}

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
struct clsTableRequest {
    const char* table;
    // A listener that opens the table puts a new recordset here; it becomes the asker's.
    platform::dao::Recordset* recordset = nullptr;
    // Or the listener hands over an object that owns the recordset (one reference, which
    // becomes the asker's): the recordset is then borrowed and lives while the keeper does.
    platform::com::IUnknown* keeper = nullptr;
};

// ---- The writers' notices ----
// The rows of a table are asked for: the parameter is a clsRowsRequest.
inline constexpr std::int32_t EXPORT_NOTIFY_ROWS = 0x3D0005;
struct clsRowsRequest {
    // The table asked for. A request for whatever table comes next ("?", then the name last
    // answered) is answered by writing the name of the table answered for here; a name
    // shorter than two characters means no table is left.
    std::string table;
    // Listeners append rows: KEY=value items divided by the character 0x01.
    std::vector<std::string> rows;
    // The feature whose rows are asked for; 0x7FFFFFFF for the whole table.
    std::int32_t id = 0x7FFFFFFF;
};
// The export reached a feature of another area than the one before: the parameter is a
// clsAreaNotice (core/storage/TVXFILE.h).
inline constexpr std::int32_t EXPORT_NOTIFY_AREA = 0x20006;
