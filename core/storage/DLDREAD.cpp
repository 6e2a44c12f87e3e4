/*
 * Reads a text catalogue of vector and raster tiles line by line, where tile lines stand between
 * an ENTITY and an END line. A caller moves to an entity with FirstEntity, NextEntity or one of
 * the Find methods, calls NextTile until it answers something other than DLD_OK, and takes each
 * tile through GetTileFilePath and WriteTileOptions. Both loops pass their lines from ReadLine to
 * Dispatch, whose parsers store settings that the tiles after them share. Starting an entity first
 * scans ahead to its END and seeks back, so explicit tile IDs are claimed before automatic numbers
 * are given out. clsRasterListReader treats a whole file without ENTITY lines as one such entity.
 */
#include "core/storage/DLDREAD.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/storage/BLKFILE.h"
#include "core/storage/CDFILE.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS.h"
#include "orbel/COREVAR.h"
#include "orbel/STRUTIL.h"
#include "platform/sys/sys.h"

namespace {

// Matching is by prefix, ignoring case, with no check for a word end: a line beginning with
// "REMARK" counts as REM. A new word that begins with an existing one must therefore stand before
// it.
struct KeywordEntry {
    const char* word;
    std::int16_t code;
};

// Order matters: the first entry the line begins with wins.
constexpr KeywordEntry KEYWORDS[] = {
    {"VECTOR", DLDKW_VECTOR},   {"RASTER", DLDKW_RASTER}, {"BOUNDS", DLDKW_BOUNDS},
    {"TRANSLATE", DLDKW_TRANSLATE}, {"PLOTSCALE", DLDKW_PLOTSCALE}, {"PATH", DLDKW_PATH},
    {"ENTITY", DLDKW_ENTITY},   {"END", DLDKW_END},       {"DLD", DLDKW_DLD},
    {"ICF", DLDKW_ICF},         {"COLOR", DLDKW_COLOR},   {"REM", DLDKW_REM},
    {"#", DLDKW_REM},           {"UNITS", DLDKW_UNITS},   {"LAYER", DLDKW_LAYER},
    {"NOTE", DLDKW_NOTE},       {"FILEUNITS", DLDKW_FILEUNITS}};

// The factor is the number of micro-units in one unit: 1000 for a millimetre, 304800 for a foot.
struct UnitEntry {
    const char* word;
    double factor;
};

constexpr UnitEntry UNITS[] = {{"MILLIMETERS", 1000}, {"MM", 1000},     {"CENTIMETERS", 10000},
                               {"CM", 10000},         {"METERS", 1e6},  {"M", 1e6},
                               {"FEET", 304800},      {"FT", 304800},   {"INCHES", 25400},
                               {"IN", 25400}};

// Where each handler's argument starts in the trimmed line.
constexpr std::size_t NOTE_ARGUMENT = 5;
constexpr std::size_t FILEUNITS_ARGUMENT = 10;
// "ENTITY" is six letters, so the type is expected right after exactly one blank. A second blank
// there makes the type empty, and the header is refused.
constexpr std::size_t ENTITY_ARGUMENT = 7;

// A tile line is split into at most this many words.
constexpr std::size_t MAX_TILE_WORDS = 100;

// All six C blanks (\v and \f too): wider than the attribute map's Trim.
std::string TrimSpace(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsAsciiSpace(text[b])) ++b;
    while (e > b && IsAsciiSpace(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && platform::sys::equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// A bare keyword is no longer than its offset and gives an empty argument. Calling substr past the
// end would throw instead.
std::string_view ArgumentAt(const std::string& line, std::size_t offset) {
    return offset < line.size() ? std::string_view(line).substr(offset) : std::string_view();
}

// The first word (a run of non-blank characters) of the text, empty when there is none.
std::string FirstWord(std::string_view text) {
    std::size_t b = 0;
    while (b < text.size() && IsAsciiSpace(text[b])) ++b;
    std::size_t e = b;
    while (e < text.size() && !IsAsciiSpace(text[e])) ++e;
    return std::string(text.substr(b, e - b));
}

// Reads up to count numbers in the English format, each after optional blanks; answers
// how many were read. A value that is not finite is no number.
std::size_t ReadNumbers(std::string_view text, double* out, std::size_t count) {
    std::size_t n = 0, at = 0;
    while (n < count) {
        while (at < text.size() && IsAsciiSpace(text[at])) ++at;
        // std::from_chars takes a minus sign but no leading plus, so the plus is stepped over
        // here.
        if (at < text.size() && text[at] == '+') ++at;
        const char* first = text.data() + at;
        const char* last = text.data() + text.size();
        double value = 0;
        const auto result = std::from_chars(first, last, value, std::chars_format::general);
        // Reading stops at the first thing that is no number, and the callers compare the count.
        // "0,0,10,10" gives only one number because of the comma, so a BOUNDS line written that
        // way is refused.
        if (result.ec != std::errc() || !std::isfinite(value)) break;
        out[n++] = value;
        at = static_cast<std::size_t>(result.ptr - text.data());
    }
    return n;
}

// Changes only a to z; bytes of accented or other non-ASCII letters stay as they are.
void UpperAscii(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

}  // namespace

// Applies at most one substitution pair: the first that replaces something ends the search. With
// the pairs A to B and B to C, "A/x" becomes "B/x", not "C/x". Without a current document the path
// stays unchanged.
void SubstitutePath(std::string& path) {
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc) return;
    for (const auto& pair : doc->GetPathSubstitutions()) {
        if (!pair || pair->from.empty()) continue;
        if (ReplaceAll(path, pair->from.c_str(), pair->to.c_str()) > 0) break;
    }
}

// Unlike keywords, the whole word must match, so "MMS" is unknown. Answers -1 for an unknown or
// empty word, which callers detect as a negative factor.
double DLDUnitFactor(const std::string& word) {
    for (const UnitEntry& unit : UNITS)
        if (platform::sys::equalsNoCase(word, unit.word)) return unit.factor;
    return -1;
}

clsDLDReader::clsDLDReader(bool autoNumberTiles) : m_bAutoNumberTiles(autoNumberTiles) { Reset(); }

// The qualified call names this class's own Close. After a derived destructor has closed the file,
// it finds no file and returns at once.
clsDLDReader::~clsDLDReader() { clsDLDReader::Close(); }

std::int16_t clsDLDReader::LookupKeyword(const std::string& line) const {
    for (const KeywordEntry& entry : KEYWORDS)
        if (StartsWithNoCase(line, entry.word)) return entry.code;
    return DLDKW_NONE;
}

// Leaves the line reader unopened on failure, though the path is already stored. It does not reset
// the parse state; FirstEntity does that.
bool clsDLDReader::Open(const std::string& path, unsigned openFlags) {
    Close();
    m_strFilePath = path;
    // Catalogues here have no drives: a relative PATH stays relative to the current folder.
    m_strDrive.clear();
    const std::string found = platform::sys::findPath(platform::sys::fromText(path)).string();
    platform::sys::FileStatus status;
    if (found.empty() || platform::sys::fileStatus(found, status) != 0 || status.isDirectory) return false;
    auto file = std::make_unique<platform::sys::File>();
    if (!file->Open(found, openFlags)) return false;
    // The file is kept only once it is open, so a non-null m_pFile means an open file, as Close
    // expects. The line file works on a raw pointer to it.
    m_pFile = std::move(file);
    m_pLineFile = std::make_unique<clsTextBlockFile>(m_pFile.get(), FILE_BUFFER);
    return true;
}

void clsDLDReader::Close() {
    if (!m_pFile) return;
    // The line file goes first because it points into m_pFile.
    m_pLineFile.reset();
    try {
        m_pFile->Close();
    } catch (const platform::sys::FileException&) {
        // Closing a file only read cannot lose anything.
    }
    m_pFile.reset();
}

// Clears the parse state without moving in the file, so FirstEntity pairs it with Rewind. The
// defaults mean: millimetres for UNITS, no colour (-1) and a plot scale of -1.
void clsDLDReader::Reset() {
    m_nLineNumber = 0;
    m_bInEntity = false;
    m_strEntityName.clear();
    m_nEntityKind = DLD_ENTITY_NONE;
    m_strPath.clear();
    m_strTilePath.clear();
    m_TileBounds = Rectangle();
    m_EntityBounds = Rectangle();
    m_Translate = clsDPoint(0.0, 0.0, UNASSIGNED_DOUBLE, 3);
    m_strLayerName.clear();
    m_dPlotScale = -1.0;
    m_bPrescanning = false;
    m_nTileID = 0;
    m_dUnitFactor = 1000.0;
    m_nColor = -1;
}

std::uint64_t clsDLDReader::FilePosition() const { return m_pLineFile ? m_pLineFile->GetPosition() : 0; }

void clsDLDReader::Rewind() {
    if (m_pLineFile && m_pLineFile->GetPosition() != 0) SeekTo(0);
}

void clsDLDReader::SeekTo(std::uint64_t position) {
    if (!m_pLineFile) return;
    try {
        m_pLineFile->Seek(static_cast<std::int64_t>(position), File::begin);
    } catch (const platform::sys::FileException&) {
        // The next read fails in its turn.
    }
}

// Answers the next line that is not blank, trimmed. Blank lines are skipped but still counted in
// m_nLineNumber.
std::int32_t clsDLDReader::ReadLine(std::string& line) {
    if (!m_pLineFile) return DLD_END;
    char buffer[LINE_BUFFER];
    for (;;) {
        ++m_nLineNumber;
        bool complete = true;
        const char* text = nullptr;
        try {
            text = m_pLineFile->ReadLine(buffer, LINE_BUFFER, &complete);
        } catch (const platform::sys::FileException&) {
            return DLD_BAD_LINE;
        }
        if (!text) return DLD_END;
        // A line too long for the buffer is refused rather than cut, since a cut path would name
        // another file.
        if (!complete) return DLD_BAD_LINE;
        // Trimming puts the keyword at offset 0, which the fixed argument offsets of the parsers
        // rely on.
        line = TrimSpace(text);
        if (!line.empty()) return DLD_OK;
    }
}

// Tile and END lines are valid only inside an entity and ENTITY only outside one, while the
// setting lines may stand in either place. Codes without a case, such as a bare DLD or ICF line,
// answer DLD_BAD_LINE.
std::int32_t clsDLDReader::Dispatch(const std::string& line) {
    switch (LookupKeyword(line)) {
    case DLDKW_REM:
        return DLD_OK;
    case DLDKW_UNITS:
        return ParseUnits(line);
    case DLDKW_VECTOR:
    case DLDKW_RASTER:
        return m_bInEntity ? ParseTileLine(line) : DLD_OUTSIDE_ENTITY;
    case DLDKW_ENTITY:
        return m_bInEntity ? DLD_NESTED_ENTITY : BeginEntity(line);
    case DLDKW_END:
        return m_bInEntity ? EndEntity() : DLD_OUTSIDE_ENTITY;
    case DLDKW_BOUNDS:
        return ParseBounds(line);
    case DLDKW_PATH:
        return ParsePath(line);
    case DLDKW_TRANSLATE:
        return ParseTranslate(line);
    case DLDKW_PLOTSCALE:
        return ParsePlotScale(line);
    case DLDKW_COLOR:
        return ParseColor(line);
    case DLDKW_LAYER:
        return ParseLayer(line);
    case DLDKW_NOTE:
        // The text was taken when the entity began.
        return m_bInEntity ? DLD_OK : DLD_BAD_LINE;
    case DLDKW_FILEUNITS:
        return ParseFileUnits(line);
    default:
        return DLD_BAD_LINE;
    }
}

// Reset must clear m_bInEntity before reading starts again, or the first ENTITY line would be
// answered as nested.
std::int32_t clsDLDReader::FirstEntity() {
    Reset();
    Rewind();
    return NextEntity();
}

// When called inside an entity, it reads on through the remaining tiles and the END line before it
// meets the next ENTITY. Any failing line on the way ends the search with that line's status.
std::int32_t clsDLDReader::NextEntity() {
    std::string line;
    for (;;) {
        std::int32_t status = ReadLine(line);
        if (status != DLD_OK) return status;
        const bool entity = IsEntityLine(line);
        status = Dispatch(line);
        if (status != DLD_OK) return status;
        if (entity) return DLD_OK;
    }
}

// Starts from the top unless continueSearch is set, in which case the current entity is passed
// over. When no name matches, the status is that of the failed read, DLD_END at the end of the
// file.
std::int32_t clsDLDReader::FindEntity(const std::string& name, bool continueSearch) {
    std::int32_t status = continueSearch ? NextEntity() : FirstEntity();
    while (status == DLD_OK && !platform::sys::equalsNoCase(m_strEntityName, name)) status = NextEntity();
    return status;
}

// kindMask may combine several kinds; one shared bit is enough to match.
std::int32_t clsDLDReader::FindEntityOfKind(std::int16_t kindMask, bool continueSearch) {
    std::int32_t status = continueSearch ? NextEntity() : FirstEntity();
    while (status == DLD_OK && (m_nEntityKind & kindMask) == 0) status = NextEntity();
    return status;
}

// Goes back to the first line after the header and restores the ID pool as it stood after the
// look-ahead, so automatic numbers are given out afresh. Answers -1 once END has been read,
// because the entity is then over.
std::int32_t clsDLDReader::RestartEntity() {
    if (!m_bInEntity) return -1;
    SeekTo(m_nEntityBodyPosition);
    m_TileIDs = m_EntityTileIDs;
    return DLD_OK;
}

std::int16_t clsDLDReader::TileKindOf(const std::string& line) const {
    switch (LookupKeyword(line)) {
    case DLDKW_VECTOR: return DLD_TILE_VECTOR;
    case DLDKW_RASTER: return DLD_TILE_RASTER;
    default: return 0;
    }
}

// Setting lines before the tile are applied on the way. An END line clears m_bInEntity, which ends
// the loop with DLD_END; an error in any line is answered as it is.
std::int32_t clsDLDReader::NextTile() {
    std::string line;
    while (m_bInEntity) {
        std::int32_t status = ReadLine(line);
        if (status != DLD_OK) return status;
        const bool tile = TileKindOf(line) != 0;
        status = Dispatch(line);
        if (status != DLD_OK) return status;
        if (tile) return DLD_OK;
    }
    return DLD_END;
}

std::int32_t clsDLDReader::EndEntity() {
    m_bInEntity = false;
    return DLD_OK;
}

// Splits "ENTITY DLD North Side" into the type "DLD" and the name "North Side"; the name may be
// missing. The body position is taken here, before the look-ahead moves the file, because
// RestartEntity returns to it.
std::int32_t clsDLDReader::ParseEntityHeader(const std::string& line) {
    const std::string argument(ArgumentAt(line, ENTITY_ARGUMENT));
    const std::size_t blank = argument.find(' ');
    const std::string type = argument.substr(0, blank);
    m_nEntityBodyPosition = FilePosition();
    if (type.empty()) return DLD_BAD_LINE;
    switch (LookupKeyword(type)) {
    case DLDKW_DLD: m_nEntityKind = DLD_ENTITY_DLD; break;
    case DLDKW_ICF: m_nEntityKind = DLD_ENTITY_ICF; break;
    default: return DLD_BAD_ENTITY_TYPE;
    }
    m_strEntityName = blank == std::string::npos ? std::string() : TrimSpace(std::string_view(argument).substr(blank + 1));
    return DLD_OK;
}

// Reads the header, then looks ahead to END to claim explicit tile IDs, gather the bounds and take
// the note. A bad tile anywhere in the entity thus fails its ENTITY line, and a file that stops
// before END answers DLD_END.
std::int32_t clsDLDReader::BeginEntity(const std::string& line) {
    m_bInEntity = true;
    m_nTileID = 0;
    m_TileIDs.Reset();
    std::int32_t status = ParseEntityHeader(line);
    if (status != DLD_OK) return status;

    const std::uint64_t position = FilePosition();
    m_bPrescanning = true;
    std::string ahead;
    for (;;) {
        status = ReadLine(ahead);
        if (status != DLD_OK) break;
        const std::int16_t code = LookupKeyword(ahead);
        if (code == DLDKW_END) break;
        // Other setting lines are left for the real pass. The tile path formed here is
        // provisional, since PATH lines inside the entity have not been applied; the real pass
        // builds it again.
        if (code == DLDKW_VECTOR || code == DLDKW_RASTER) status = ParseTileLine(ahead);
        else if (code == DLDKW_BOUNDS) status = ParseBounds(ahead);
        else if (code == DLDKW_NOTE) status = ParseNote(ahead);
        if (status != DLD_OK) break;
    }
    m_bPrescanning = false;
    SeekTo(position);
    // This copy holds just the explicit IDs, before any automatic number is taken.
    m_EntityTileIDs = m_TileIDs;
    return status;
}

// Splits "VECTOR city.dat ID 12" into the file name "city.dat" and the ID 12. "ID" must be in
// capitals and have a name before it: "VECTOR ID 5" has only two words, so its file name is "ID
// 5". Digits decide the number, and anything after them in the last word is ignored.
std::int32_t clsDLDReader::ParseTileLine(const std::string& line) {
    m_nTileKind = TileKindOf(line);
    // Both tile keywords are six letters long; the argument begins at the first blank.
    std::size_t from = 6;
    while (from < line.size() && !IsAsciiSpace(line[from])) ++from;
    const std::string_view argument = ArgumentAt(line, from);
    const std::string text = TrimSpace(argument);

    std::vector<std::string> words;
    // Splitting at each single blank yields empty words for runs of blanks. Joining with one blank
    // later restores those runs, so a file name keeps its inner spacing.
    std::size_t at = 0;
    for (;;) {
        const std::size_t blank = text.find(' ', at);
        words.push_back(text.substr(at, blank == std::string::npos ? std::string::npos : blank - at));
        if (blank == std::string::npos) break;
        at = blank + 1;
    }

    std::string fileName = text;
    bool explicitID = false;
    unsigned long number = 0;
    // A line of more words than a tile line holds has no explicit ID.
    if (words.size() >= 3 && words.size() <= MAX_TILE_WORDS && words[words.size() - 2] == "ID") {
        const std::string& last = words.back();
        if (!last.empty() && last[0] >= '0' && last[0] <= '9') {
            const auto result = std::from_chars(last.data(), last.data() + last.size(), number, 10);
            // On overflow from_chars leaves number untouched at 0; the largest value is put in its
            // place so that it counts as past 65535.
            if (result.ec == std::errc::result_out_of_range) number = static_cast<unsigned long>(-1);
            explicitID = true;
            fileName.clear();
            for (std::size_t i = 0; i + 2 < words.size(); ++i) {
                if (i) fileName += ' ';
                fileName += words[i];
            }
        }
    }

    std::uint16_t id = DLD_NO_TILE_ID;
    if (explicitID) {
        // The whole number is checked, so an ID past 65535 never stands for another tile's.
        if (m_bPrescanning && (number < 1 || number > 65535 || !m_TileIDs.Take(static_cast<std::uint32_t>(number))))
            return DLD_BAD_TILE_ID;
        // Range and duplicates were checked in the look-ahead, the only pass that claims explicit
        // IDs. Claiming them again in the real pass would fail on each one.
        id = static_cast<std::uint16_t>(number);
    } else if (!m_bPrescanning && m_bAutoNumberTiles) {
        // Reached only in the real pass, when the explicit IDs are already taken. If the second
        // tile says ID 1, the first, unnumbered tile cannot be given 1.
        std::uint32_t next = 0;
        if (!m_TileIDs.TakeNext(&next)) return DLD_BAD_TILE_ID;
        id = static_cast<std::uint16_t>(next);
    }

    m_nTileID = id;
    m_strTilePath = MakeFullPath(m_strPath, fileName.c_str());
    // Substitution comes before the slashes are turned and the letters raised, so the pairs are
    // compared with the path as the catalogue spells it.
    SubstitutePath(m_strTilePath);
    for (char& c : m_strTilePath)
        if (c == '\\') c = '/';
    UpperAscii(m_strTilePath);
    // The argument still has its leading blank, so at least three characters must follow it: " ab"
    // is short, " abc" is accepted.
    return argument.size() <= 3 ? DLD_SHORT_TILE : DLD_OK;
}

// Sets the factor for the BOUNDS and TRANSLATE lines that follow; values already read keep their
// scale. An unknown unit leaves the old factor.
std::int32_t clsDLDReader::ParseUnits(const std::string& line) {
    const double factor = DLDUnitFactor(FirstWord(ArgumentAt(line, 5)));
    if (factor < 0) return DLD_BAD_UNITS;
    m_dUnitFactor = factor;
    return DLD_OK;
}

// This factor does not scale BOUNDS or TRANSLATE; it is only passed on as the UNITS option of the
// tiles.
std::int32_t clsDLDReader::ParseFileUnits(const std::string& line) {
    const double factor = DLDUnitFactor(FirstWord(ArgumentAt(line, FILEUNITS_ARGUMENT)));
    if (factor < 0) return DLD_BAD_UNITS;
    m_dFileUnitFactor = factor;
    return DLD_OK;
}

// Converts the four numbers to micro-units: after "UNITS FT", a 10 becomes 3048000. The rectangle
// replaces the current tile bounds and widens those of the entity.
std::int32_t clsDLDReader::ParseBounds(const std::string& line) {
    double v[4];
    if (ReadNumbers(ArgumentAt(line, 6), v, 4) < 4) return DLD_BAD_BOUNDS;
    for (double& value : v) {
        value *= m_dUnitFactor;
        // Finite input can still overflow when multiplied, so the product is checked as well.
        if (!std::isfinite(value)) return DLD_BAD_BOUNDS;
    }
    m_TileBounds = Rectangle(v[0], v[1], v[2], v[3]);
    m_EntityBounds.Union(m_TileBounds);
    return DLD_OK;
}

std::int32_t clsDLDReader::ParseTranslate(const std::string& line) {
    double v[2];
    if (ReadNumbers(ArgumentAt(line, 9), v, 2) < 2) return DLD_BAD_TRANSLATE;
    for (double& value : v) {
        value *= m_dUnitFactor;
        if (!std::isfinite(value)) return DLD_BAD_TRANSLATE;
    }
    m_Translate = clsDPoint(v[0], v[1], UNASSIGNED_DOUBLE, 3);
    return DLD_OK;
}

// The scale is stored as written; the unit factor does not apply to it.
std::int32_t clsDLDReader::ParsePlotScale(const std::string& line) {
    double v = 0;
    if (ReadNumbers(ArgumentAt(line, 9), &v, 1) < 1) return DLD_BAD_PLOTSCALE;
    m_dPlotScale = v;
    return DLD_OK;
}

// Expects hexadecimal digits after a lower-case "0x"; "0xFF8000" gives 16744448. Reading stops at
// the first other character, and "0x" alone is refused.
std::int32_t clsDLDReader::ParseColor(const std::string& line) {
    std::string_view text = ArgumentAt(line, 5);
    std::size_t at = 0;
    while (at < text.size() && IsAsciiSpace(text[at])) ++at;
    if (text.substr(at, 2) != "0x") return DLD_BAD_COLOR;
    at += 2;
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (; at < text.size(); ++at, ++digits) {
        const char c = text[at];
        std::uint32_t d;
        if (c >= '0' && c <= '9') d = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<std::uint32_t>(c - 'A' + 10);
        else break;
        value = (value << 4) | d;
    }
    if (digits == 0) return DLD_BAD_COLOR;
    m_nColor = static_cast<std::int32_t>(value);
    return DLD_OK;
}

// Keeps one word only: "LAYER Main Roads" gives "Main". The old name is cleared first, so a line
// without a name leaves no layer set.
std::int32_t clsDLDReader::ParseLayer(const std::string& line) {
    m_strLayerName.clear();
    std::string word = FirstWord(ArgumentAt(line, 5));
    if (word.empty()) return DLD_BAD_LAYER;
    m_strLayerName = std::move(word);
    return DLD_OK;
}

// Called from the look-ahead only, so the note is known as soon as the entity has begun. A later
// NOTE replaces an earlier one, and text past NOTE_MAX is cut.
std::int32_t clsDLDReader::ParseNote(const std::string& line) {
    m_strNote = std::string(ArgumentAt(line, NOTE_ARGUMENT).substr(0, NOTE_MAX));
    return DLD_OK;
}

// Sets the folder that later tile names are joined to; a bare PATH empties it.
std::int32_t clsDLDReader::ParsePath(const std::string& line) {
    m_strPath = TrimSpace(ArgumentAt(line, 4));
    SubstitutePath(m_strPath);
    if (m_strPath.find(':') == std::string::npos && m_strPath.find("\\\\") == std::string::npos)
        m_strPath = m_strDrive + m_strPath;
    return DLD_OK;
}

// The stored path has been upper-cased, so it is looked up through findPath instead of being
// handed out as it stands. Empty when no tile has been read.
std::string clsDLDReader::GetTileFilePath() const {
    if (m_strTilePath.empty()) return {};
    return platform::sys::findPath(platform::sys::fromText(m_strTilePath)).string();
}

// Writes the settings in force at the current tile, so call it before NextTile moves on. Bounds
// and translation are already in micro-units.
void clsDLDReader::WriteTileOptions(clsNamedValueArray& values) const {
    values.SetValue(clsNamedValue("PLOTSCALE", MakeDoubleVariant(m_dPlotScale)));
    clsVariant point(CV_POINT);
    point.Value.Point = m_Translate;
    values.SetValue(clsNamedValue("TRANSLATE", point));
    clsVariant rect(CV_RECTANGLE);
    rect.Value.Rect = m_TileBounds;
    values.SetValue(clsNamedValue("BOUNDS", rect));
    clsNamedValue layer("LAYER", CV_EMPTY);
    layer.SetString(m_strLayerName.c_str());
    values.SetValue(layer);
    if (m_nColor != -1) values.SetValue(clsNamedValue("COLOR", MakeLongVariant(m_nColor)));
    // Zero means that no FILEUNITS factor is set, as the factors in the table are all positive.
    // Otherwise an existing UNITS record gives way to a new one at the front of the array.
    if (m_dFileUnitFactor != 0) {
        for (std::int32_t i = 0, n = values.GetCount(); i < n; ++i) {
            clsNamedValue& record = values.ElementAt(i);
            if (record.Name && platform::sys::equalsNoCase(record.Name, "UNITS")) {
                // The array hands what the record owns to whoever removes it.
                clsNamedValue taken(std::move(record));
                values.Remove("UNITS");
                // The loop must stop here: after the removal, the count n and the reference no
                // longer fit the array.
                break;
            }
        }
        values.InsertAt(0, clsNamedValue("UNITS", MakeDoubleVariant(m_dFileUnitFactor)));
    }
}

clsRasterListReader::~clsRasterListReader() { clsRasterListReader::Close(); }

// Dispatch has no case for the refused code, so an ENTITY or END line in a raster list is a bad
// line and cannot end the implied entity.
std::int16_t clsRasterListReader::LookupKeyword(const std::string& line) const {
    const std::int16_t code = clsDLDReader::LookupKeyword(line);
    return code == DLDKW_ENTITY || code == DLDKW_END ? static_cast<std::int16_t>(DLDKW_REFUSED) : code;
}

// Begins an unnamed ICF entity at the top of the file, so a caller can go straight to NextTile.
// The status of BeginEntity is not used: with no END to stop at, the look-ahead runs to the end of
// the file and answers DLD_END even for a good list.
bool clsRasterListReader::Open(const std::string& path, unsigned openFlags) {
    if (!clsDLDReader::Open(path, openFlags)) return false;
    (void)BeginEntity("ENTITY ICF");
    return true;
}

void clsRasterListReader::Close() {
    // The base Close leaves m_bInEntity alone, so the implied entity is ended here; otherwise a
    // closed list would still count as inside one.
    if (IsInEntity()) EndEntity();
    clsDLDReader::Close();
}
