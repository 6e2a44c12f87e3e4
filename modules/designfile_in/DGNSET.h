// The DGN importer's settings: the [DGN] keys of the settings file, the colour table and its
// file, the symbol font codes, the line-style map and the level symbology words with the
// colour, style and weight they give.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace designfile {

inline constexpr const char* SETTINGS_SECTION = "DGN";
inline constexpr std::size_t MAX_SYMBOL_FONTS = 10;

using ColourTable = std::array<std::uint32_t, 256>;  // red + 256 green + 65536 blue

// The engine's line-style value of a DGN line style (0-7): the map's code with bits 4-7 set.
std::int32_t LineStyleValue(std::int32_t dgnStyle);

// What a symbology word gives a level or layer record.
struct DerivedSymbology {
    std::int32_t colourIndex = 0;  // 0-255
    std::uint32_t colour = 0;
    std::int32_t dgnStyle = 0;  // 0-7
    std::int32_t style = 240;   // the engine's value
    std::int32_t weight = 0;    // 0-31
};
DerivedSymbology Derive(std::uint16_t word, const ColourTable& colours);

// The colour table file: 256 triples, the first the background (index 255), triple k index
// k - 1. False, and the table left as it was, when nothing can be read; a short file fills
// the triples it holds.
bool LoadColourTableFile(const std::string& path, ColourTable& colours);

// Font numbers split at commas (empty pieces skipped), each its leading decimal digits (0
// without), the first ten kept.
std::vector<std::int32_t> ParseSymbolFontCodes(std::string_view text);

// The 64 level symbology words; level n's word is at (n + 63) mod 64, so level 1 is word 0.
class clsLevelSymbology {
public:
    std::uint16_t Word(std::int32_t level) const { return m_Words[Index(level)]; }
    void SetWord(std::int32_t level, std::uint16_t word) { m_Words[Index(level)] = word; }
    // A level symbology element's words, in its order.
    void Replace(const std::array<std::uint16_t, 64>& words) { m_Words = words; }
    const std::array<std::uint16_t, 64>& Words() const { return m_Words; }
    void Reset() { m_Words.fill(0); }

private:
    static std::size_t Index(std::int32_t level) { return static_cast<std::size_t>(((level & 63) + 63) % 64); }
    std::array<std::uint16_t, 64> m_Words{};
};

class clsDGNSettings {
public:
    clsDGNSettings() = default;
    // Under DuplicateCells the next cell number goes back to the settings file.
    ~clsDGNSettings();
    clsDGNSettings(const clsDGNSettings&) = delete;
    clsDGNSettings& operator=(const clsDGNSettings&) = delete;

    // Reads every key in the table's order, remembers the path, clears the colour table and
    // loads its file, and parses the symbol font codes.
    void Load(const std::string& settingsPath);
    // NextCellID in decimal.
    void WriteNextCellID() const;

    // Micro-units per UOR when the file header names no known unit.
    double FallbackScale() const { return 1000.0 / UORsPerMillimetre; }

    const std::string& Path() const { return m_strPath; }

    // Not a positive number: 1.0, so the fallback scale stays 1000.
    double UORsPerMillimetre = 1.0;
    std::string DefaultColourTable;
    std::string SymbolFontCodes;
    bool UseLevelSymbology = false;
    bool OverrideLevelSymbology = false;
    bool RegisterEmptyLevels = false;
    bool WarnUnknown = true;
    bool WarnUnsupported = true;
    bool WarnZeroTransform = true;
    bool UseCellFeatureLevel = false;
    std::int16_t ImportAttributes = 1;
    bool DuplicateCells = false;
    std::int32_t NextCellID = 1;
    bool StoreUnknown66Elements = true;

    ColourTable Colours{};
    std::vector<std::int32_t> SymbolFonts;

private:
    std::string m_strPath;
    bool m_bLoaded = false;
};

}  // namespace designfile
