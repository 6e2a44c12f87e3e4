// Compaction, storage conversion, moving and deleting documents: the names of the temporary
// storages and the test seam for the storages these operations make. The operations are
// members of clsCoreDoc (core/document/COREDOC.h), built in CDMAINT.cpp.
#pragma once

#include <functional>
#include <memory>

#include "core/export.h"
#include "core/storage/STG.h"

// In the state folder: the document being built by a compaction, and the old document while
// the new one takes its place.
inline constexpr const char* COMPACT_NEW_NAME = "$NEWCHK$.STG";
inline constexpr const char* COMPACT_OLD_NAME = "$OLDDOC$.STG";
// Beside a converted storage: the copy being built, and the source while the copy takes its
// place.
inline constexpr const char* CONVERT_NEW_NAME = "CONVERT.$$$";
inline constexpr const char* CONVERT_OLD_NAME = "ORIGINAL.$$$";

// Makes the new, closed storage of a type that a compaction, conversion or move writes into;
// none for an unknown type. By default NewStorageOfType; tests give storages that fail.
// Answers the maker it replaces; none puts the default back.
using MaintenanceStorageMaker = std::function<std::unique_ptr<clsStorage>(const char* typeName)>;
ORBEL_API MaintenanceStorageMaker SetMaintenanceStorageMaker(MaintenanceStorageMaker maker);
