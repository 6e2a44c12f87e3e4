// Compaction, storage conversion, moving and deleting documents: the names of the temporary
// storages (made through SetStorageMaker's maker, CDFILE.h). The operations are members of
// clsCoreDoc (core/document/COREDOC.h), built in core/document/COREDOC_MAINT.cpp.
#pragma once

#include "core/storage/CDFILE.h"

// The state folder's temporary names of a compaction are with the state folder's other
// names (CDFILE.h).

// Beside a converted storage: the copy being built, and the source while the copy takes its
// place.
inline constexpr const char* CONVERT_NEW_NAME = "CONVERT.$$$";
inline constexpr const char* CONVERT_OLD_NAME = "ORIGINAL.$$$";
