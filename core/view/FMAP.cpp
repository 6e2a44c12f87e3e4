/*
 * Measures each mapped typeface once, when its entry is made, and answers later text sizes by
 * scaling the stored numbers. MapFont builds a clsFontDef, whose constructor asks the
 * application's surface for metrics and character widths; the measuring functions then need no
 * surface. The surface must therefore exist before a map is made, as an entry is not measured
 * again unless MapFont replaces it. Lookups of an absent code fall back on default names or the
 * default entry.
 */
#include "core/view/FMAP.h"

#include <algorithm>
#include <cmath>

#include "core/document/COREDOC.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "core/view/SURFACE.h"
#include "orbel/BASEKITS.h"
#include "platform/gdi/font.h"
#include "platform/sys/sys.h"

const char* const DEFAULT_LOGICAL_FONT = "Roman";
const char* const DEFAULT_PHYSICAL_FONT = "Times New Roman";

// Uses the same decoding as MeasureText, so the count agrees with the characters that are
// measured.
std::size_t CountTextCharacters(std::string_view text) {
    return platform::gdi::decodeText(text).size();
}

// ---- clsFontDef ----

clsFontMetrics ScaledFontMetrics(const platform::gdi::TextMetric& tm, double factor) {
    // Only the lengths take the factor; the three characters are codes and stay as they are.
    clsFontMetrics m;
    m.height = tm.tmHeight * factor;
    m.ascent = tm.tmAscent * factor;
    m.descent = tm.tmDescent * factor;
    m.averageCharWidth = tm.tmAveCharWidth * factor;
    m.maximumCharWidth = tm.tmMaxCharWidth * factor;
    m.firstChar = tm.tmFirstChar;
    m.lastChar = tm.tmLastChar;
    m.breakChar = tm.tmBreakChar;
    return m;
}

// Either early return leaves the entry usable by name but with zero metrics and widths, so its
// text measures as nothing.
clsFontDef::clsFontDef(std::string logicalName, std::string physicalName)
    : m_strLogical(std::move(logicalName)), m_strPhysical(std::move(physicalName)) {
    clsGdiSurface* surface = GetAppSurface();
    if (!surface) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("FMAP", 40, CORE_ERROR, "Font mapper unable to measure font \"%s\": no reference surface",
                  m_strPhysical.c_str());
        return;
    }
    // The surface falls back on its context's own font when the face cannot be made: that
    // would measure another typeface under this name.
    platform::gdi::LogFont probe;
    probe.lfHeight = static_cast<std::int32_t>(FONT_MEASURE_SIZE);
    // The name is cut to leave room for the terminator within LF_FACESIZE. This font only proves
    // that the face can be made; the surface is given the full name below.
    probe.lfFaceName = m_strPhysical.substr(0, platform::gdi::LF_FACESIZE - 1);
    const platform::gdi::FontInstance face(probe);
    if (!face.valid()) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("FMAP", 51, CORE_ERROR, "Font mapper unable to measure font \"%s\": %s",
                  m_strPhysical.c_str(), face.error().c_str());
        return;
    }
    SurfaceFontDescription font;
    font.face = m_strPhysical;
    font.height = static_cast<std::int32_t>(FONT_MEASURE_SIZE);
    surface->SetFont(font);
    m_Metrics = surface->GetTextMetrics();
    std::int16_t widths[256] = {};
    double factor = 0.0;
    surface->GetCharWidths(widths, 0, 255, &factor);
    for (int c = 0; c < 256; ++c) m_Widths[c] = static_cast<std::uint16_t>(widths[c]);
    // The factor turns table widths into map units at height 1000; dividing by 1000 makes it serve
    // any height by multiplication.
    m_dWidthFactor = factor / FONT_MEASURE_SIZE;
    // The metrics are already in map units while m_Widths is not, so the average is divided back
    // into table units. MeasureText can then add both kinds and apply the factor once; a zero
    // factor would make the division fail.
    m_dAverageWidth = factor > 0.0 ? std::max(m_Metrics.averageCharWidth, 0.0) / factor : 0.0;
    m_bMeasured = true;
}

clsFontMetrics clsFontDef::GetMetrics(double scaledSize) const {
    const double f = scaledSize / FONT_MEASURE_SIZE;
    // Works on a copy, so the metrics at 1000 stay the base for every size: at size 500 the
    // lengths are halved.
    clsFontMetrics out = m_Metrics;
    out.height *= f;
    out.ascent *= f;
    out.descent *= f;
    out.averageCharWidth *= f;
    out.maximumCharWidth *= f;
    return out;
}

clsDSize clsFontDef::MeasureText(std::string_view text, double scaledSize) const {
    double sum = 0.0;
    // Widths are summed in table units and scaled once at the end. With widths 500 and 600, a
    // surface factor of 2 (width factor 0.002) and size 100, the width is 1100 * 100 * 0.002 =
    // 220. No pair spacing enters, so the order of characters does not matter.
    for (const char32_t c : platform::gdi::decodeText(text)) sum += c < 256 ? m_Widths[c] : m_dAverageWidth;
    return clsDSize(sum * scaledSize * m_dWidthFactor, scaledSize * m_Metrics.height / FONT_MEASURE_SIZE);
}

// ---- clsFontMap ----

clsFontMap::clsFontMap() { MapFont(DEFAULT_FONT_CODE, DEFAULT_LOGICAL_FONT, DEFAULT_PHYSICAL_FONT); }

clsFontMap::~clsFontMap() = default;

std::int32_t clsFontMap::MapFont(std::int32_t code, const std::string& logicalName, const std::string& physicalName) {
    // Destroys the old entry, so definitions and name pointers obtained earlier for this code are
    // no longer valid.
    RemoveFontCode(code);
    if (code == NEW_FONT_CODE) {
        // Starting from 1 keeps new codes at 2 or above: a map holding only -1 gives 2, one
        // holding -1 and 7 gives 8.
        std::int32_t largest = 1;
        // A code held at NEW_FONT_CODE was removed just above, so the largest one left is
        // below it and one more cannot overflow.
        if (!m_Entries.empty()) largest = std::max(largest, m_Entries.rbegin()->first);
        code = largest + 1;
    }
    m_Entries[code] = std::make_unique<clsFontDef>(logicalName, physicalName);
    return code;
}

void clsFontMap::RemoveFontCode(std::int32_t code) { m_Entries.erase(code); }

// The pointer belongs to the entry and lasts until the code is removed or mapped again.
const char* clsFontMap::GetFontName(std::int32_t code) const {
    const auto it = m_Entries.find(code);
    return it == m_Entries.end() ? DEFAULT_LOGICAL_FONT : it->second->GetLogicalName().c_str();
}

const char* clsFontMap::GetPhysicalName(std::int32_t code) const {
    const auto it = m_Entries.find(code);
    return it == m_Entries.end() ? DEFAULT_PHYSICAL_FONT : it->second->GetPhysicalName().c_str();
}

std::int32_t clsFontMap::FindFontCode(std::string_view logicalName) const {
    // The map runs in rising code order, so with a name held twice the lowest code wins, and the
    // default entry at -1 comes before positive codes.
    for (const auto& [code, entry] : m_Entries)
        if (platform::sys::equalsNoCase(entry->GetLogicalName(), logicalName)) return code;
    return 0;
}

std::int32_t clsFontMap::GetPhysicalFontCode(std::string_view physicalName) const {
    for (const auto& [code, entry] : m_Entries)
        if (platform::sys::equalsNoCase(entry->GetPhysicalName(), physicalName)) return code;
    return 0;
}

void clsFontMap::GetLogicalFonts(std::vector<std::string>* out) const {
    if (!out) return;
    // Names shared by several codes are appended once per code, and what the list already held
    // stays.
    for (const auto& [code, entry] : m_Entries) out->push_back(entry->GetLogicalName());
}

const clsFontDef* clsFontMap::GetDefaultFont(std::int32_t code) const {
    auto it = m_Entries.find(code);
    // The default entry can itself be missing, since RemoveFontCode accepts its code too; that is
    // the case reported below. The map keeps ownership of what is returned.
    if (it == m_Entries.end()) it = m_Entries.find(DEFAULT_FONT_CODE);
    if (it != m_Entries.end()) return it->second.get();
    // The file and line shown are fixed, not this source's: users know the report by them.
    CoreError("FMAP", 254, CORE_ERROR, "Font mapper unable to get default font definition to measure text with.");
    return nullptr;
}

clsDSize clsFontMap::MeasureString(const clsFontDef* entry, std::string_view text, double height) {
    // Accepts null, so the result of GetDefaultFont can be passed on directly.
    return entry ? entry->MeasureText(text, height) : clsDSize();
}

clsFontMetrics clsFontMap::GetScaledMetrics(const clsFontDef* entry, double height) {
    return entry ? entry->GetMetrics(height) : clsFontMetrics();
}

// ---- The document's map ----

clsFontMap* GetCurrentFontMap() {
    clsCoreDoc* doc = GetCurrentDoc();
    return doc ? doc->GetFontMap() : nullptr;
}
