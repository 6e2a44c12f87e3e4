// Private-profile (INI) files: "[section]" headers and "key=value" lines, read and written
// with the profile calls' rules. Sections and keys match without regard to ASCII case;
// values are trimmed and lose one pair of surrounding quotes; the first of duplicate keys
// wins. A file named without a folder lives in the data folder; paths take '\' and '/' and
// are found whatever their case. Every call sees the file as it stands: a parsed file is
// kept only while its size, modification time and inode stay the same (a file changed
// within the grain of file times is read again and compared), or, for a file named by its
// full path on a local file system, while the watch on its folder reports no change; a
// write keeps what it wrote. A write rewrites the whole file atomically (temporary file, then rename), keeping
// comments and lines that are no section or key as they stand. Texts are UTF-8; sizes and counts are in bytes.
//
// The profile calls keep their names and argument order, and are also visible at global
// scope, so callers read as they were written for the original platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ini/export.h"

namespace platform::ini {

// The value of key in section, or the default (null reads as empty, trailing blanks
// dropped) when the file, the section or the key is missing; cut to size - 1 bytes and
// ended by a zero. A null section lists the file's section names, a null key the section's
// key names (the default is not used then): each name ended by a zero and the list by a
// further zero; a list that does not fit is cut to size - 2 bytes and ended by two zeros.
// Answers the bytes copied, without the final zero. A null file is WIN.INI.
PLATFORM_INI_API std::uint32_t GetPrivateProfileString(const char* section, const char* key,
                                                       const char* defaultValue, char* buffer,
                                                       std::uint32_t size, const char* file);

// The value read as a decimal integer: optional blanks, an optional sign, then the leading
// digits (what follows is ignored; wraps in 32 bits). The default, widened with its sign,
// when the key is missing or its value does not start with a number.
PLATFORM_INI_API std::uint32_t GetPrivateProfileInt(const char* section, const char* key,
                                                    int defaultValue, const char* file);

// GetPrivateProfileString with a null section.
PLATFORM_INI_API std::uint32_t GetPrivateProfileSectionNames(char* buffer, std::uint32_t size,
                                                             const char* file);

// The lines of section, each ended by a zero and the list by a further zero, over every
// block of the section: "key=value" (both trimmed, quotes kept) for keys, other lines that
// are no comment as they stand, trimmed; blank lines and comments are left out. A list that
// does not fit is cut to size - 2 bytes and ended by two zeros. Answers the bytes copied,
// without the final zero.
PLATFORM_INI_API std::uint32_t GetPrivateProfileSection(const char* section, char* buffer,
                                                        std::uint32_t size, const char* file);

// Sets key in section (creating the file, the section and the key as needed); a null value
// deletes the key (each of its lines), a null key deletes the section (each of its blocks,
// with the lines inside). Non-zero on success, deleting what is not there included; zero
// for a null section, a file that cannot be read or replaced, and for names or values that
// would not read back (line breaks; '=' or a leading ';' or '[' in a key; ']' in a section).
PLATFORM_INI_API int WritePrivateProfileString(const char* section, const char* key,
                                               const char* value, const char* file);

// The same on WIN.INI of the data folder.
PLATFORM_INI_API std::uint32_t GetProfileString(const char* section, const char* key,
                                                const char* defaultValue, char* buffer,
                                                std::uint32_t size);
PLATFORM_INI_API std::uint32_t GetProfileInt(const char* section, const char* key,
                                             int defaultValue);
PLATFORM_INI_API int WriteProfileString(const char* section, const char* key, const char* value);

// Our own code's shorthand: whole texts, no buffers.
PLATFORM_INI_API std::string readString(std::string_view file, std::string_view section,
                                        std::string_view key, std::string_view defaultValue = {});
PLATFORM_INI_API std::vector<std::string> sectionNames(std::string_view file);
// Sets several keys of one section in a single atomic rewrite of the file, with the rules
// of WritePrivateProfileString (every name and value checked before anything is written).
PLATFORM_INI_API int writeStrings(std::string_view file, std::string_view section,
                                  const std::vector<std::pair<std::string, std::string>>& values);
PLATFORM_INI_API std::vector<std::string> keyNames(std::string_view file,
                                                   std::string_view section);

}  // namespace platform::ini

using platform::ini::GetPrivateProfileInt;
using platform::ini::GetPrivateProfileSection;
using platform::ini::GetPrivateProfileSectionNames;
using platform::ini::GetPrivateProfileString;
using platform::ini::GetProfileInt;
using platform::ini::GetProfileString;
using platform::ini::WritePrivateProfileString;
using platform::ini::WriteProfileString;
