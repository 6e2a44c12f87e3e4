// Compaction, storage conversion, moving and deleting documents: the names of the temporary
// storages (made through SetStorageMaker's maker, CDFILE.h). The operations are members of
// clsCoreDoc (core/document/COREDOC.h), built in core/document/COREDOC_MAINT.cpp.
#pragma once

// In the state folder: the document being built by a compaction, and the old document while
// the new one takes its place.
inline constexpr const char* COMPACT_NEW_NAME = "$NEWCHK$.STG";
inline constexpr const char* COMPACT_OLD_NAME = "$OLDDOC$.STG";
// Beside a converted storage: the copy being built, and the source while the copy takes its
// place.
inline constexpr const char* CONVERT_NEW_NAME = "CONVERT.$$$";
inline constexpr const char* CONVERT_OLD_NAME = "ORIGINAL.$$$";
