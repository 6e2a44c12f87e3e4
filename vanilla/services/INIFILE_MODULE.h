// The main INI file (ORBELGIS.INI, at TREVAST_MODULE::MainIniPath) and plain access to any
// other INI file. Main-file values come back with the path macros $tmp, $app, $cur and $home
// replaced; nothing is cached, every read asks the file as it stands. Failures other than
// the ones named below pass to the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com/variant.h"

namespace platform::vb {
class Collection;
}

namespace INIFILE_MODULE {

// Buffer sizes in bytes: a value holds at most one less, a key list two less.
inline constexpr std::uint32_t kValueBuffer = 2048;
inline constexpr std::uint32_t kKeyListBuffer = 2048;
inline constexpr std::uint32_t kKeyCollectionBuffer = 4096;
inline constexpr std::uint32_t kNamedFileBuffer = 256;

// The value in the main file, else the default; either with the macros replaced, in this
// order and matching case: $tmp, $app, $cur, $home. Makes the home folder the current
// folder first, so $cur reads as the home folder; when it cannot be made current the read
// goes on and $cur is the current folder as it stands.
std::string GetINIFileString(std::string_view section, std::string_view key, std::string_view defaultValue);
// Stores the value as given (no macros); non-zero when it was written.
std::int32_t SetINIFileString(std::string_view section, std::string_view key, std::string_view value);
// The key names of the section, each followed by a NUL, in file order, cut to what the
// buffer holds; the main file when `file` is empty. No macros.
std::string GetINIRawString(std::string_view section, std::string_view file);
std::string GetINIKeyList(std::string_view section);
// Moves the text before the first NUL of `buffer` into `token` (the whole buffer when
// there is none) and drops it with the NUL; true when the token is not empty.
bool NextNulToken(std::string& buffer, std::string& token);
// The key names as a collection (strings, no keys), the main file when `file` is empty.
// A list the buffer had to cut is refused: "Warning: INI file buffer is too small." is
// shown and no collection comes back.
std::unique_ptr<platform::vb::Collection> GetINISectionKeys(std::string_view section, std::string_view file);
// A value of a named file, as a string Variant; no macros.
platform::com::Variant QuilGetINIFileValue(std::string_view file, std::string_view section, std::string_view key,
                                           std::string_view defaultValue);
// Writes the value's text (numbers in the English format); a failed write is dropped.
void QuilSetINIFileValue(std::string_view file, std::string_view section, std::string_view key,
                         const platform::com::VARIANT& value);
// Removes the whole section. The name is taken in the home folder when a file of that name
// is there, else as given (a bare name then lives in the data folder). The write's success
// as a 16-bit integer.
platform::com::Variant DeleteINISection(std::string_view section, std::string_view fileName);

// A value of a named file read through a buffer of `bufferBytes` bytes, else the default;
// what the buffer cuts ends at a whole character.
std::string ReadINIValue(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view defaultValue, std::uint32_t bufferBytes);

// The text a Variant is stored as: numbers in the English format, anything else as the
// run time converts it (an error value as "Error n"; Null raises 94).
std::string INIValueText(const platform::com::VARIANT& value);

}  // namespace INIFILE_MODULE
