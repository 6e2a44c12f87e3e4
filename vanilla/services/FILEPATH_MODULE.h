// File and path routines: paths taken apart as text, and the few that ask the file system
// (files, folders, copies into the state folder, the state folder's drive and free space).
// The text routines take '\' and '/' alike as separators. Those marked "scan" look for the
// last separator from the second-to-last character back, so a separator at the very end
// stays part of the name. Texts count characters; the file routines reach files through the
// run time's file statements, which find names whatever their case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace FILEPATH_MODULE {

// `\` or `/`.
bool IsSeparator(char c);
// The folder without one separator at its end.
std::string WithoutTrailingSeparator(std::string_view folder);

// Scan: the text after the separator found; the whole path when none; "" for "".
std::string ExtractFileName(std::string_view path);
// The text after the last separator; "" when there is none or it is the last character.
std::string NameAfterLastBackslash(std::string_view path);
// Scan: the name as ExtractFileName gives it; `folder` gets the text before that separator
// without it ("" when none).
std::string SplitPath(std::string_view path, std::string& folder);
// The text before the first NUL when there is one (a multiple-selection answer of the file
// dialog); otherwise scan: the text up to and including the separator found, "" when none.
std::string ExtractFilePath(std::string_view path);
// The text up to and including the last separator; "" when none.
std::string ParentDirectory(std::string_view path);
// The name without everything up to and including its first "."; "" with no ".".
std::string ExtractFileExt(std::string_view path);
// The name up to its first "."; the whole name with no ".".
std::string ExtractFileStem(std::string_view path);
// Cuts the full name at its first "." of the whole text (folders included): the extension
// is after it; of the text before it, scan: the name after the separator found, the folder up
// to and including it. Nothing changes for an empty full name.
void GetFilenamePathAndExtension(std::string_view fullName, std::string& name, std::string& folder,
                                 std::string& extension);
// For a length of 16 or more and a longer path: its first (length - 16) characters, "...\"
// and its name. Otherwise the path.
std::string ShortenPath(std::string_view path, std::int16_t length);
// The text between the first "(" and the first ")" after it; "*.*" when either is missing.
std::string PatternFromFilterDesc(std::string_view desc);

// A normal file matches the path (wildcards allowed in its name); hidden files and folders do
// not count, and any failure answers False.
bool FileExists(std::string_view path);
// Whether "temp.txt" can be opened for appending in the folder; a probe file made for the
// test is deleted again, one that was there before is kept.
bool DirIsWritable(std::string_view folder);
// Makes every missing folder along the path (a leading separator starts at the root). False at
// the first failure (a name held by a file included); folders made before it stay.
bool MakePath(std::string_view path);
// When the file exists, copies it into the state folder under its own name; False when it does
// not exist. A failed copy raises the run time's error to the caller.
bool CopyToStateFolder(std::string_view path);
bool CopyToStateFolderAs(std::string_view source, std::string_view targetName);
// The state folder's drive letter when it has one, else the mount point that holds it.
std::string StateFolderDrive();
// The bytes free to the user on a drive: a letter (every letter names the one tree, so its
// root) or a path, then the file system holding it. 0 when it cannot be read.
double DiskFreeSpace(std::string_view drive);

}  // namespace FILEPATH_MODULE
