// Small text routines: replacing text, joining and taking apart file names, interface IDs
// as text, and texts of KEY=value entries divided by a separator character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "orbel/COREVAR.h"
#include "orbel/export.h"
#include "platform/com/com.h"

// Replaces every non-overlapping occurrence of a non-empty old text, left to right. The
// answer counts occurrences stepping one character past each match, so overlapping ones
// count too ("aa" in "aaa": 2, while one replacement is made).
ORBEL_CORE_API std::int32_t ReplaceAll(std::string& text, const char* oldText, const char* newText);

// Paths: "\" and "/" both separate; what is added is "/".
// A separator appended unless the text is empty or already ends in one.
ORBEL_CORE_API std::string AddTrailingBackslash(const std::string& text);
// The file name after the directory; a name with a drive ("D:..."), a network name (two
// separators first) or an absolute Linux path ("/...") comes back as it is; a null name
// gives "".
ORBEL_CORE_API std::string MakeFullPath(const std::string& directory, const char* fileName);
// After the last separator.
ORBEL_CORE_API std::string GetFileNamePart(const std::string& path);
// The file name up to its first ".".
ORBEL_CORE_API std::string GetFileTitle(const std::string& path);
// The extension, or "." and the kind named after a "|" that follows the last dot
// ("a.dat|dxf" gives ".dxf"); "" when the last dot belongs to a directory.
ORBEL_CORE_API std::string GetExtensionAlternative(const std::string& path);
// The number at the start of the text as the C library's atof reads it in the "C" locale:
// leading white space, one optional sign, the English decimal point; 0 when no number stands
// there; too large gives infinity and too small 0. Never follows the process locale.
ORBEL_CORE_API double ParseLeadingDouble(std::string_view text);
// The whole text as a number read so, white space around it allowed: false (the value left
// as it was) when no number stands there or anything else follows it.
ORBEL_CORE_API bool ParseWholeDouble(std::string_view text, double* value);
// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, upper case.
ORBEL_CORE_API std::string GuidToString(const GUID& id);

// Size of the buffer NextToken hands out (terminator included); longer tokens are cut.
inline constexpr std::size_t KEYVALUE_TOKEN_BUFFER = 1024;

// A text of KEY=value entries divided by Separator. Keys match without regard to case and
// only as whole keys at the start of an entry; values are handed out as written.
class ORBEL_CORE_API clsKeyValueText {
public:
    std::string Text;
    char Separator = DefaultSeparator;
    // The key of the entry iteration; empty before the first entry.
    std::string CurrentKey;
    // Where the next token starts; -1 for the beginning.
    std::int64_t TokenCursor = -1;

    clsKeyValueText() = default;
    explicit clsKeyValueText(const char* text) : Text(text ? text : "") {}
    explicit clsKeyValueText(const std::string& text) : Text(text) {}

    // The central lookup. An empty key gives the first entry, "KEY+++" the entry after the
    // entry KEY (the key found is written back into key), any other key its own entry.
    bool GetValue(std::string& key, std::string& value);
    // These four set CurrentKey to the key first, so a running entry iteration goes on
    // after it.
    bool GetString(const char* key, std::string& value);
    // atol of the value (saturating at the 32-bit range); 0 when absent.
    std::int32_t GetLong(const char* key);
    // atof of the value, in the English format; 0.0 when absent.
    double GetDouble(const char* key);
    bool HasKey(const char* key);

    void ResetEntries();
    // The next entry in order (keys in upper case); false after the last, and the call
    // after that begins again with the first entry.
    bool NextEntry(std::string& key, std::string& value);

    void ResetTokens() { TokenCursor = -1; }
    // The text up to the next separator (a non-zero argument replaces Separator), in a
    // buffer shared by all objects that the next call overwrites; "" at the end.
    const char* NextToken(char separator = 0);

    // ASCII letters to upper case, in place.
    static void UpperCase(std::string& text);
    // Where the key starts an entry (at the start of the text or after a separator) and is
    // followed by "="; -1 when it does not.
    std::int64_t FindKey(const std::string& upperText, const std::string& key) const;

private:
    // Position of the entry whose key is CurrentKey, so that iteration steps over
    // repeated keys; -1 when not known.
    std::int64_t m_nEntry = -1;

    bool Lookup(const char* key, std::string& value);
    bool EntryFrom(const std::string& upper, std::size_t from, std::string& key, std::size_t& entry) const;
    bool GetValueFrom(std::string& key, std::string& value, std::int64_t hint);
};
