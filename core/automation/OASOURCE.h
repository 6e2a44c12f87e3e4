// A data source of a document named by a script: by its source ID or by its name, in a
// VARIANT as the document's members take it.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "platform/com/variant.h"

class clsCoreDoc;
class clsDatasource;

// The data source of the document that the value names: a 16- or 32-bit integer is a source
// ID, a text a name (any case); a value passed by reference counts as its value. None for
// any other type, an integer outside 0..65534, or no such source.
ORBEL_API clsDatasource* ResolveDatasource(const clsCoreDoc& doc, const VARIANT& sourceNameOrID);
// Its source ID; 65535 (no source) when none resolves.
ORBEL_API std::uint16_t ResolveDatasourceID(const clsCoreDoc& doc, const VARIANT& sourceNameOrID);
