// The run time's file statements: numbered files opened for Input, Output or Append and the
// text lines through them, Dir with its attributes, the statements on names and folders
// and the current folder. Paths are texts in either separator, a drive letter dropped
// (sys::fromText); the folders on the way are found whatever their case. Failures raise the
// run time's numbers: 52 a bad file number or name, 53 file not found, 54 bad file mode, 55
// file already open, 62 input past the end, 67 too many files, 68 an unknown drive, 75
// path/file access error, 76 path not found, 5 Dir() with no pattern left.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <string>
#include <string_view>

#include "platform/vb/export.h"

namespace platform::vb {

static_assert(std::endian::native == std::endian::little);

enum class OpenMode { Input, Output, Append, Binary };
// What a Binary file may do; the other modes ignore it.
enum class Access { ReadWrite, Read, Write };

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
// Binary: bytes at any position. Read access needs the file (53); Write and ReadWrite make
// it when missing and never empty it.
PLATFORM_VB_API void Open(std::string_view path, OpenMode mode, std::int16_t number, Access access);

// Put # and Get # on a Binary file: `position` from 1, none for the current one (a position
// below 1 raises 63); the file's position moves past the bytes. Values are little-endian as
// the language writes them; a write past the end grows the file, the gap zero-filled; a read
// past the end gives zeros. 54 for another mode or an access that does not allow it.
PLATFORM_VB_API void PutBytes(std::int16_t number, std::optional<std::int64_t> position, const void* bytes, std::size_t count);
PLATFORM_VB_API void GetBytes(std::int16_t number, std::optional<std::int64_t> position, void* bytes, std::size_t count);
// Byte, Integer, Long, Single, Double.
template <class T>
void Put(std::int16_t number, std::optional<std::int64_t> position, T value) {
    static_assert(std::is_arithmetic_v<T>);
    unsigned char b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));  // the machine is little-endian, as the format
    PutBytes(number, position, b, sizeof(T));
}
// A byte array or a fixed text: its bytes as they stand.
inline void Put(std::int16_t number, std::optional<std::int64_t> position, std::string_view bytes) {
    PutBytes(number, position, bytes.data(), bytes.size());
}
template <class T>
T Get(std::int16_t number, std::optional<std::int64_t> position) {
    static_assert(std::is_arithmetic_v<T>);
    T value{};
    GetBytes(number, position, &value, sizeof(T));
    return value;
}
// The next position (from 1) of an open file, and Seek #n, pos (63 below 1).
PLATFORM_VB_API std::int64_t Seek(std::int16_t number);
PLATFORM_VB_API void Seek(std::int16_t number, std::int64_t position);
// The file's length in bytes; the position of the last byte read or written (0 before any).
PLATFORM_VB_API std::int64_t LOF(std::int16_t number);
PLATFORM_VB_API std::int64_t Loc(std::int16_t number);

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
