// The run time's file statements: numbered files opened for Input, Output or Append and the
// text lines through them, Dir with its attributes, the statements on names and folders
// and the current folder. Paths are texts in either separator, a drive letter dropped
// (sys::fromText); the folders on the way are found whatever their case. Failures raise the
// run time's numbers: 52 a bad file number or name, 53 file not found, 54 bad file mode, 55
// file already open, 62 input past the end, 67 too many files, 68 an unknown drive, 75
// path/file access error, 76 path not found, 5 Dir() with no pattern left.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vb/export.h"

namespace platform::vb {

enum class OpenMode { Input, Output, Append };

// What GetAttr answers and Dir is asked for. Hidden names are those that begin with ".";
// read-only files are those their owner may not write; nothing is a system file or a volume.
enum FileAttribute : std::int32_t {
    vbNormal = 0, vbReadOnly = 1, vbHidden = 2, vbSystem = 4, vbVolume = 8, vbDirectory = 16, vbArchive = 32
};

// The lowest number from 1 to 255 that no open file holds; 67 when every one is taken.
PLATFORM_VB_API std::int16_t FreeFile();
// Numbers from 1 to 511. A file may be open for Input under several numbers, otherwise
// only once (55). Output empties the file, Append writes after its end; both create it.
// Only regular files open (a folder, pipe or device raises 75, never waited on).
PLATFORM_VB_API void Open(std::string_view path, OpenMode mode, std::int16_t number);
// Closing a number that is not open does nothing.
PLATFORM_VB_API void Close(std::int16_t number);
PLATFORM_VB_API void Close();  // every open file
// Print #: the text and CR LF (Output and Append files).
PLATFORM_VB_API void Print(std::int16_t number, std::string_view text);
// Line Input #: up to CR or CR LF, which are dropped; a lone LF is part of the line.
PLATFORM_VB_API std::string LineInput(std::int16_t number);
PLATFORM_VB_API bool Eof(std::int16_t number);

// Every normal file the pattern matches (wildcards in its name); a read-only one raises 75.
PLATFORM_VB_API void Kill(std::string_view pattern);
// One folder level; 75 when the name is taken, 76 when the folder above is missing.
PLATFORM_VB_API void MkDir(std::string_view path);
// Replaces the destination only once the whole copy is written; a failure leaves it as it was.
PLATFORM_VB_API void FileCopy(std::string_view source, std::string_view destination);

// The first name (without its folder) that matches the pattern's last component, DOS
// wildcards, whatever the case ("*.*" also matches names without a dot; an empty name
// matches everything); normal and read-only files, with hidden files and folders only when
// asked ("." and ".." never). Names come in byte order; "" when none is left or the folder
// does not exist. Dir() gives the next name of the last pattern.
PLATFORM_VB_API std::string Dir(std::string_view pattern, std::int32_t attributes = vbNormal);
PLATFORM_VB_API std::string Dir();
// 53 when nothing is there.
PLATFORM_VB_API std::int32_t GetAttr(std::string_view path);

PLATFORM_VB_API void ChDir(std::string_view path);
// Every drive letter names the one tree, so a letter, or a path without one, changes
// nothing; any other text raises 68.
PLATFORM_VB_API void ChDrive(std::string_view drive);
// The current folder with '/' separators (the drive is ignored).
PLATFORM_VB_API std::string CurDir(std::string_view drive = {});

}  // namespace platform::vb
