// The font map: the document's table from font codes to a logical font name (what users
// and the object model see) and a physical font name (the typeface really used), with, for
// each code, the typeface's metrics and character widths measured once at height 1000 on the
// application's reference surface, so that text is laid out and measured without a drawing
// surface.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/export.h"
#include "orbel/DRECT.h"

// Map units per unit of scaled font size: a text's font size in map units divided by this,
// rounded, is the size the font map and the drawing surface work with.
inline constexpr double FONT_SIZE_SCALE = 22048.6111111;

// The height the definitions are measured at (the surface's font units).
inline constexpr double FONT_MEASURE_SIZE = 1000.0;

// The code of the default entry, and the code that asks MapFont for a new one.
inline constexpr std::int32_t DEFAULT_FONT_CODE = -1;
inline constexpr std::int32_t NEW_FONT_CODE = 0x7FFFFFFF;

// The default logical and physical names.
extern ORBEL_API const char* const DEFAULT_LOGICAL_FONT;
extern ORBEL_API const char* const DEFAULT_PHYSICAL_FONT;

// Five lengths and three characters of a font at a size (map units).
struct clsFontMetrics {
    double height = 0.0;
    double ascent = 0.0;
    double descent = 0.0;
    double averageCharWidth = 0.0;
    double maximumCharWidth = 0.0;
    std::uint16_t firstChar = 0;
    std::uint16_t lastChar = 0;
    std::uint16_t breakChar = 0;
};

namespace platform::gdi {
struct TextMetric;
}
// A font's metrics with every length times the factor.
ORBEL_API clsFontMetrics ScaledFontMetrics(const platform::gdi::TextMetric& tm, double factor);

// One entry of the map: both names and the physical font measured at height 1000 on the
// application's reference surface (GetAppSurface), with the surface's text scale. Its
// lengths are in map units for a height of 1000; the 256 widths are those of the surface's
// measuring font, which the width factor turns into map units per unit of height.
class ORBEL_API clsFontDef {
public:
    // Measures the physical font; a font that cannot be read, or no reference surface, is
    // reported and measures as nothing (IsMeasured false).
    clsFontDef(std::string logicalName, std::string physicalName);

    const std::string& GetLogicalName() const { return m_strLogical; }
    const std::string& GetPhysicalName() const { return m_strPhysical; }
    bool IsMeasured() const { return m_bMeasured; }

    // The five lengths x s / 1000, the three characters as they are.
    clsFontMetrics GetMetrics(double scaledSize) const;
    // Width: the sum of the characters' widths x s x width factor; height: s x height / 1000.
    // Characters are the code points of the UTF-8 text (a byte that begins no well-formed
    // sequence is the character of its own number); U+0000 to U+00FF take their entry of the
    // table, any higher one measures as the average character width.
    clsDSize MeasureText(std::string_view text, double scaledSize) const;

    // The metrics at size 1000, the measuring font's width of a code 0 to 255 (0 for any
    // other) and the width factor.
    const clsFontMetrics& GetBaseMetrics() const { return m_Metrics; }
    std::uint16_t GetCharWidth(std::uint32_t code) const { return code < 256 ? m_Widths[code] : 0; }
    double GetWidthFactor() const { return m_dWidthFactor; }

private:
    std::string m_strLogical;
    std::string m_strPhysical;
    clsFontMetrics m_Metrics;
    std::uint16_t m_Widths[256] = {};
    double m_dWidthFactor = 0.0;
    // The average character width in the measuring font's units, for code points above U+00FF.
    double m_dAverageWidth = 0.0;
    bool m_bMeasured = false;
};

class ORBEL_API clsFontMap {
public:
    // An empty map with the default entry (-1, "Roman", "Times New Roman").
    clsFontMap();
    ~clsFontMap();
    clsFontMap(const clsFontMap&) = delete;
    clsFontMap& operator=(const clsFontMap&) = delete;

    // Enters the code with both names, replacing an entry of the same code (deleted before the
    // new one is measured). NEW_FONT_CODE takes the largest of 1 and every code held, plus 1.
    // Answers the code entered.
    std::int32_t MapFont(std::int32_t code, const std::string& logicalName, const std::string& physicalName);
    // Removes the code's entry; nothing when absent.
    void RemoveFontCode(std::int32_t code);

    // Names of the code; the defaults when the code is absent.
    const char* GetFontName(std::int32_t code) const;
    const char* GetPhysicalName(std::int32_t code) const;
    const char* GetPhysicalFontName(std::int32_t code) const { return GetPhysicalName(code); }
    // The code of the first entry (in code order) with the name, ignoring letter case; 0
    // when none.
    std::int32_t FindFontCode(std::string_view logicalName) const;
    std::int32_t GetPhysicalFontCode(std::string_view physicalName) const;
    // Appends every logical name, in code order.
    void GetLogicalFonts(std::vector<std::string>* out) const;
    // The code's definition, else the default code's; when neither exists the failure is
    // reported and the answer is null.
    const clsFontDef* GetDefaultFont(std::int32_t code) const;
    // The entry's text size and metrics at the height (the entry's own MeasureText and
    // GetMetrics); nothing without an entry.
    static clsDSize MeasureString(const clsFontDef* entry, std::string_view text, double height);
    static clsFontMetrics GetScaledMetrics(const clsFontDef* entry, double height);
    std::size_t GetCount() const { return m_Entries.size(); }

private:
    std::map<std::int32_t, std::unique_ptr<clsFontDef>> m_Entries;
};

// The number of characters of a UTF-8 text as the font definitions and the drawing surface
// count them (a byte that begins no well-formed sequence is one character).
ORBEL_API std::size_t CountTextCharacters(std::string_view text);

// The current document's font map (made on its first use), or null without a document.
ORBEL_API clsFontMap* GetCurrentFontMap();
