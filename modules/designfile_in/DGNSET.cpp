/*
 * Loads the importer's settings from an ini file and turns level symbology words into colours,
 * line styles and weights. Load reads the keys first, then fills the colour table and the font
 * code list from the texts it got. NextCellID is the one value written back, by the destructor
 * when DuplicateCells is on, so a later load continues the numbering.
 */
#include "modules/designfile_in/DGNSET.h"

#include <charconv>
#include <cmath>

#include "modules/common/DGNFMT.h"
#include "platform/ini/ini.h"
#include "platform/sys/file.h"
#include "platform/sys/sys.h"

namespace designfile {

namespace {

// Indexed by the low three bits of a style, hence eight entries.
constexpr std::int32_t LINE_STYLE_MAP[8] = {0, 2, 1, 1, 3, 1, 4, 3};

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

// The leading decimal long of a text; 0 when it starts with none or leaves 32 bits.
std::int32_t DecimalLong(std::string_view text) {
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are removed first: "
    // +12abc" gives 12.
    text = SkipBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return 0;
    return value;
}

std::string Text(const char* key, const char* defaultValue, const std::string& file) {
    // Room for 255 characters and the ending zero, which bounds the length of a text setting.
    char buffer[256] = {};
    platform::ini::GetPrivateProfileString(SETTINGS_SECTION, key, defaultValue, buffer, sizeof buffer, file.c_str());
    return buffer;
}

std::uint32_t Integer(const char* key, int defaultValue, const std::string& file) {
    return platform::ini::GetPrivateProfileInt(SETTINGS_SECTION, key, defaultValue, file.c_str());
}

// On by the low 16 bits: 65536 is off.
bool Flag(const char* key, int defaultValue, const std::string& file) { return (Integer(key, defaultValue, file) & 0xFFFFu) != 0; }

}  // namespace

// Style 4 maps to 3 and gives 243; styles 2, 3 and 5 share 241.
std::int32_t LineStyleValue(std::int32_t dgnStyle) { return LINE_STYLE_MAP[dgnStyle & 7] + 240; }

// Colour index in the high byte, weight in bits 3 to 7, style in bits 0 to 2. Word 0x0A1C gives
// colour index 10, weight 3 and DGN style 4.
DerivedSymbology Derive(std::uint16_t word, const ColourTable& colours) {
    DerivedSymbology d;
    d.colourIndex = word >> 8;
    d.colour = colours[static_cast<std::size_t>(d.colourIndex)];
    d.dgnStyle = word & 7;
    d.style = LineStyleValue(d.dgnStyle);
    d.weight = (word >> 3) & 31;
    return d;
}

bool LoadColourTableFile(const std::string& path, ColourTable& colours) {
    platform::sys::File file;
    const std::string found = platform::sys::findPath(platform::sys::fromText(path)).string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(found, ec)) return false;
    if (!file.Open(found, platform::sys::File::modeRead | platform::sys::File::typeBinary)) return false;
    std::uint8_t rgb[768] = {};
    std::uint32_t got = 0;
    try {
        got = file.Read(rgb, sizeof rgb);
    } catch (const platform::sys::FileException&) {
        // A failed read counts as an empty file: the result is false and the table stays as it
        // was.
        got = 0;
    }
    if (got == 0) return false;
    const auto colour = [&](std::uint32_t t) {
        // The first byte lands in the low eight bits: bytes 1, 2, 3 give 0x030201.
        return static_cast<std::uint32_t>(rgb[3 * t] | (rgb[3 * t + 1] << 8) | (rgb[3 * t + 2] << 16));
    };
    const std::uint32_t triples = got / 3;
    // The file's first triple belongs to index 255 and the rest move down by one, so triple 1
    // becomes colour 0. A short file leaves the remaining entries unchanged.
    if (triples > 0) colours[255] = colour(0);
    for (std::uint32_t k = 1; k < triples; ++k) colours[k - 1] = colour(k);
    return true;
}

std::vector<std::int32_t> ParseSymbolFontCodes(std::string_view text) {
    std::vector<std::int32_t> codes;
    while (!text.empty() && codes.size() < MAX_SYMBOL_FONTS) {
        const std::size_t comma = text.find(',');
        const std::string_view piece = text.substr(0, comma);
        // Empty pieces are skipped, but one without a number counts as 0: "5,,x, 12" gives 5, 0,
        // 12.
        if (!piece.empty()) codes.push_back(DecimalLong(piece));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return codes;
}

clsDGNSettings::~clsDGNSettings() {
    // Without a Load there is no path or counter to save.
    if (m_bLoaded && DuplicateCells) WriteNextCellID();
}

void clsDGNSettings::Load(const std::string& settingsPath) {
    const std::string& f = settingsPath;
    m_strPath = settingsPath;
    m_bLoaded = true;
    UORsPerMillimetre = dgn::UORsPerMillimetreOf(Text("UORsPerMillimetre", "1.0", f));
    DefaultColourTable = Text("DefaultColourTable", "", f);
    SymbolFontCodes = Text("SymbolFontCodes", "", f);
    UseLevelSymbology = Flag("UseLevelSymbology", 0, f);
    OverrideLevelSymbology = Flag("OverrideLevelSymbology", 0, f);
    RegisterEmptyLevels = Flag("RegisterEmptyLevels", 0, f);
    WarnUnknown = Flag("WarnUnknown", 1, f);
    WarnUnsupported = Flag("WarnUnsupported", 1, f);
    WarnZeroTransform = Flag("WarnZeroTransform", 1, f);
    UseCellFeatureLevel = Flag("UseCellFeatureLevel", 0, f);
    // Keeps the low 16 bits as a signed number: -1 stays -1, while 65536 becomes 0 and turns
    // attributes off.
    ImportAttributes = static_cast<std::int16_t>(Integer("ImportAttributes", 1, f) & 0xFFFFu);
    DuplicateCells = Flag("DuplicateCells", 0, f);
    NextCellID = DecimalLong(Text("NextCellID", "1", f));
    StoreUnknown66Elements = Flag("StoreUnknown66Elements", 1, f);

    // Cleared first because the colour file may be missing or short; entries it does not supply
    // are then 0, not left from an earlier load.
    Colours.fill(0);
    if (!DefaultColourTable.empty()) LoadColourTableFile(DefaultColourTable, Colours);
    SymbolFonts = ParseSymbolFontCodes(SymbolFontCodes);
}

void clsDGNSettings::WriteNextCellID() const {
    if (m_strPath.empty()) return;
    const std::string value = std::to_string(NextCellID);
    platform::ini::WritePrivateProfileString(SETTINGS_SECTION, "NextCellID", value.c_str(), m_strPath.c_str());
}

}  // namespace designfile
