// What the document file's own units share (COREDOC_FILE, COREDOC_STATE, COREDOC_CHKPT,
// COREDOC_MAINT), included by them only; other code uses core/storage/CDFILE.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/CDFILE.h"

class clsStorage;
namespace platform::sys {
class File;
struct EntryStatus;
}

// ---- Shared by the units of the document file ----
namespace cdfile {
// Whether a file or folder is at the path (through a symbolic link).
bool Exists(const std::string& path);
// Whether anything is at the path itself, a dangling symbolic link included; its status in
// *status when given.
bool EntryExists(const std::string& path, platform::sys::EntryStatus* status = nullptr);
// Creates an empty marker file (or empties one); false when it cannot be written.
bool MakeMarker(const std::string& path);
// Closes a storage without writing what was changed since its last commit.
void CloseUncommitted(clsStorage* storage);
// Commits and closes an open storage (reporting a failed commit); false when it failed.
bool CloseCommitted(clsStorage* storage);
// The external file list with the state folder's symbol file added (when [Paths] State of
// the settings file holds one), unless an entry before the first empty one already names a
// file of that name.
std::string WithStateSymbol(const std::string& list, const std::string& iniFile);
// Writes the whole stream (created or cut to 0 first); false when any of it failed.
bool WriteStreamBytes(clsStorage* storage, const char* name, const std::string& bytes, std::int32_t hint);
// The names of the storage's elements, in its order.
std::vector<std::string> ElementNames(clsStorage* storage);
// "External" or "ExtFiles": the packed external files, whatever their case.
bool IsPacking(std::string_view name);
// Gives the elements of a document storage that carry older names their present ones.
void RenameLegacyElements(clsStorage* doc);
// The file name a "Document" stream holds: an i16 count, then that many bytes, the name
// ending at the first zero. False when the count or the bytes cannot be read whole.
bool ReadDocumentName(platform::sys::File& stream, std::string& name);
}  // namespace cdfile
