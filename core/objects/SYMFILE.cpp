/*
 * Turns line-based symbol files into the shapes of a dictionary and writes such shapes back as
 * text. Read takes lines through NextLine and RunStatement, whose handlers work on the definition
 * opened by DEFINE and pass finished elements to AddElement until END closes it. Shape names that
 * may be defined later are only noted while reading; SettleRules and SettleUnresolved bind them
 * after the last line. Write and BeginAppend send everything through WriteShape, WriteElement and
 * PutFormatted, where one failed line sets m_bWriteFailed. When a file is being replaced, that
 * flag decides at Close whether the temporary takes the target's place or is removed. Coordinates
 * are held in micro-units, 1000 to the millimetre.
 */
#include "core/objects/SYMFILE.h"


#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <memory>

#include "core/objects/CIRCARC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SCANNER.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/view/BMPFILE.h"
#include "orbel/BASEKITS.h"
#include "orbel/STRUTIL.h"
#include "platform/gdi/objects.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/folder.h"
#include "platform/sys/sys.h"

using platform::sys::FileException;

namespace {

// Statement codes.
enum : std::int32_t {
    ST_NONE = 0, ST_REM = 1, ST_DEFINE = 2, ST_END = 3, ST_BREAK = 4, ST_CLOSE = 5, ST_UNITS = 6,
    ST_POLYLINE = 7, ST_ARC = 8, ST_CIRCLE = 9, ST_TEXT = 10, ST_INSERT = 11, ST_STYLE = 12,
    ST_STYLE2 = 13, ST_BITMAP = 14, ST_VECTOR = 15, ST_EXTERNAL = 16, ST_INTERNAL = 17,
    ST_TRANSPARENT = 18, ST_FONTUNITS = 19, ST_TEMPLATE = 20, ST_BASELINE = 21, ST_ATTR = 22,
    ST_PROXY = 23, ST_USE = 24, ST_IF = 25, ST_VARIABLE = 26, ST_VALUE = 27, ST_POLYGON = 28,
};

struct Keyword {
    const char* word;
    std::int32_t code;
};

// In order: the first keyword the line starts with wins, so STYLE2 comes before STYLE.
constexpr Keyword KEYWORDS[] = {
    {"REM", ST_REM},           {"#", ST_REM},          {"DEFINE", ST_DEFINE},     {"END", ST_END},
    {"BREAK", ST_BREAK},       {"UNITS", ST_UNITS},    {"CLOSE", ST_CLOSE},       {"POLYLINE", ST_POLYLINE},
    {"ARC", ST_ARC},           {"CIRCLE", ST_CIRCLE},  {"TEXT", ST_TEXT},         {"INSERT", ST_INSERT},
    {"STYLE2", ST_STYLE2},     {"STYLE", ST_STYLE},    {"BITMAP", ST_BITMAP},     {"VECTOR", ST_VECTOR},
    {"EXTERNAL", ST_EXTERNAL}, {"INTERNAL", ST_INTERNAL}, {"TRANSPARENT", ST_TRANSPARENT},
    {"FONTUNITS", ST_FONTUNITS}, {"TEMPLATE", ST_TEMPLATE}, {"ATTR", ST_ATTR}, {"BASELINE", ST_BASELINE},
    {"PROXY", ST_PROXY},       {"USE", ST_USE},        {"IF", ST_IF},             {"VARIABLE", ST_VARIABLE},
    {"VALUE", ST_VALUE},       {"POLYGON", ST_POLYGON},
};

// Through the C locale's toupper, not the ASCII compare DLD catalogues use.
bool StartsWithNoCaseLocale(const char* text, const char* prefix) {
    // A text shorter than the prefix ends the loop by itself: its terminator differs from the
    // prefix character still to be matched, so nothing after it is read.
    for (; *prefix; ++prefix, ++text) {
        if (std::toupper(static_cast<unsigned char>(*text)) != std::toupper(static_cast<unsigned char>(*prefix)))
            return false;
    }
    return true;
}

// The statement code of the line and the keyword's length; ST_NONE for a point line.
std::int32_t KeywordOf(const char* line, std::size_t* length = nullptr) {
    // Only the start of the line is compared and no word end is asked for, so "ENDING" also counts
    // as END. A new keyword that begins with an older one must stand before it in the table.
    for (const Keyword& k : KEYWORDS) {
        if (StartsWithNoCaseLocale(line, k.word)) {
            if (length) *length = std::strlen(k.word);
            return k.code;
        }
    }
    if (length) *length = 0;
    return ST_NONE;
}

// One unit name and the number of micro-units it stands for: an inch is 25.4 mm, so its scale is
// 25400.
struct Unit {
    const char* name;
    double scale;
};

constexpr Unit UNITS[] = {
    {"MILLIMETERS", 1000.0}, {"MM", 1000.0},         {"CENTIMETERS", 10000.0}, {"CM", 10000.0},
    {"METERS", 1000000.0},   {"M", 1000000.0},       {"FEET", 304800.0},       {"FT", 304800.0},
    {"INCHES", 25400.0},     {"IN", 25400.0},        {"TWIPS", 25400.0 / 1440.0},
    {"POINTS", 25400.0 / 72.0}, {"PTS", 25400.0 / 72.0},
};

// Empty text is refused, and so are signs and decimal points: "25" passes, "2.5" and "-3" do not
// and are then looked up as unit names.
bool IsAllDigits(const char* text) {
    if (!*text) return false;
    for (; *text; ++text)
        if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    return true;
}

// The whole word must match, in either case. An unknown name gives 0.0, which the callers refuse
// because they accept only scales above zero.
double UnitNameScale(const char* word) {
    for (const Unit& u : UNITS)
        if (platform::sys::equalsNoCase(word, u.name)) return u.scale;
    return 0.0;
}

// The style of elements before any STYLE line: an unassigned display property.
clsProperty DefaultStyle() {
    clsProperty style;
    style.SetSequence(PROPERTY_ANY_SEQUENCE);
    return style;
}

// Numbers that are no numbers (atof reads "inf" and "nan") or that overflow when scaled make
// elements nothing can measure: the statement is refused.
bool AllFinite(std::initializer_list<double> values) {
    for (const double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Micro-units as the whole millimetres the writer gives, never as "-0".
double Mm(double microUnits) {
    // The limit includes 0.5 itself because "%.0f" rounds a half to the even number: -500
    // micro-units are -0.5 mm and would print as "-0", while -600 print as "-1" and pass through.
    const double mm = microUnits / 1000.0;
    return std::fabs(mm) <= 0.5 ? 0.0 : mm;
}

// A value written with three decimals, never as "-0.000".
double Fixed3(double value) { return std::fabs(value) <= 0.0005 ? 0.0 : value; }

// The unsigned sweep in degrees.
double SweepToDegrees(std::uint32_t sweep) { return static_cast<double>(sweep) * (360.0 / 4294967296.0); }

// The 8 x 8 question mark shown for a bitmap file that cannot be read.
clsBitmapTriple* NewMissingBitmap() {
    static const std::uint8_t rows[8] = {0x7C, 0x66, 0x06, 0x0C, 0x18, 0x00, 0x18, 0x18};
    std::uint8_t bits[16] = {};
    // Each row of a device bitmap fills a whole 16-bit word, so the eight pixels go in the first
    // byte of the pair and the second stays zero.
    for (int i = 0; i < 8; ++i) bits[2 * i] = rows[i];
    auto* holder = new clsBitmapTriple;
    holder->Attach(platform::gdi::CreateBitmap(8, 8, 1, 1, bits));
    return holder;
}

// The C library's ctime text without its line end, in English whatever the locale.
std::string EnglishTime(std::time_t now) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The names come from the tables above because strftime would follow the locale. "%3d" pads
    // the day as ctime does, giving "Thu Jan  1 00:00:00 1970", which is exactly the 24 characters
    // kept at the end.
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", days[local.tm_wday % 7],
                  months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    return std::string(text).substr(0, 24);
}

// Control characters count as blank too, and so does an empty line.
bool IsBlankLine(const char* text) {
    for (; *text; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text)) && !std::iscntrl(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

// Returns a pointer into the same text. Only blanks and tabs are passed over, not line ends.
const char* SkipWhite(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

std::string TrimRight(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

// A name for the temporary that replaces the file, beside it and used by nobody else.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
    // A status of 0 means that an entry of that name exists, so another name is tried until the
    // lookup fails.
    for (;;) {
        std::filesystem::path candidate = platform::sys::temporaryBeside(target);
        platform::sys::EntryStatus status;
        if (platform::sys::entryStatus(candidate, status) != 0) return candidate;
    }
}

// Whether the shape leads to the target through the shapes its symbols place and its rules
// choose (the shape itself included).
bool Reaches(const clsShape* shape, const clsShape* target, std::vector<const clsShape*>& seen) {
    // Walks depth first. The seen list ends the walk when shapes already lead round to each other
    // and saves going twice through a shape used in several places. If A places B and B places C,
    // asking whether A reaches C gives true at the third call.
    if (!shape) return false;
    if (shape == target) return true;
    if (std::find(seen.begin(), seen.end(), shape) != seen.end()) return false;
    seen.push_back(shape);
    if (shape->IsKindOf(CLASSID_VECTOR_SHAPE)) {
        const auto* vector = static_cast<const clsVectorShape*>(shape);
        for (std::int32_t i = 0; i < vector->Elements().GetCount(); ++i) {
            clsDrawnObject* element = nullptr;
            if (vector->Elements().GetAt(i, &element) != 0 || !element || !element->IsKindOf(CLASSID_SYMBOL)) continue;
            // The held shape is followed, not GetShape, which would put the document's default
            // shape in place of an unresolved one and so follow a link the file does not contain.
            if (Reaches(static_cast<const clsSymbol*>(element)->GetHeldShape(), target, seen)) return true;
        }
    } else if (shape->GetClassID() == CLASSID_PROXY_SHAPE) {
        const auto* proxy = static_cast<const clsProxyShape*>(shape);
        for (std::int32_t i = 0; i < proxy->GetRuleCount(); ++i) {
            clsShapeRule rule;
            if (proxy->GetRule(i, &rule) == 0 && Reaches(rule.shape, target, seen)) return true;
        }
    }
    return false;
}

// Starts each question with an empty seen list; a list kept from an earlier question would hide
// shapes that were walked for another target.
bool Reaches(const clsShape* shape, const clsShape* target) {
    std::vector<const clsShape*> seen;
    return Reaches(shape, target, seen);
}

}  // namespace

// Gives the text Read puts in its warnings. A code without a case here comes out as "Unknown
// error."; the strings are constants that the caller must not free.
const char* SymbolFileMessage(std::int32_t code) {
    switch (code) {
    case SYMFILE_UNSUPPORTED: return "Use of unsupported statement.";
    case SYMFILE_BITMAP_NOT_FOUND: return "External bitmap file not found.";
    case SYMFILE_MALFORMED: return "Unrecognized or malformed statement.";
    case SYMFILE_OUTSIDE_DEFINITION: return "Statement illegal outside shape definition.";
    case SYMFILE_BAD_STYLE: return "Bad values in STYLE or STYLE2 statement.";
    case SYMFILE_NESTED_DEFINE: return "DEFINE statements cannot be nested.";
    case SYMFILE_BAD_ARGUMENTS: return "Wrong number or malformed statement arguments.";
    case SYMFILE_LINE_TOO_LONG: return "Line is too long (>1024 characters).";
    case SYMFILE_BAD_UNITS: return "Bad values in UNITS or FONTUNITS statement.";
    case SYMFILE_CIRCULAR: return "Shape would contain itself.";
    default: return "Unknown error.";
    }
}

// A word of digits only is a count of millimetres, so "25" gives 25000 micro-units; any other word
// is a unit name. Null, an unknown name and "0" all give 0.0, which the statement handlers turn
// into SYMFILE_BAD_UNITS.
double SymbolFileUnitScale(const char* word) {
    if (!word) return 0.0;
    if (IsAllDigits(word)) return ParseLeadingDouble(word) * 1000.0;
    return UnitNameScale(word);
}

// ---- Construction ----

clsSymbolFile::clsSymbolFile() : clsLineFile(SYMFILE_BUFFER_SIZE), m_pVariables(GetCurrentDocShapeVariables()) {
    // The list has a single slot, under SYMFILE_PROPERTY_SET. AddElement stores the current style
    // in it before copying the list's properties to an element, and WriteShape looks the style up
    // again under the same ID.
    const std::int32_t ids[1] = {SYMFILE_PROPERTY_SET};
    m_PropertyList.SetSize(1, ids);
    m_CurrentStyle = DefaultStyle();
}

// Closes a file that is still open, which is also when a pending replacement is carried out. The
// exception is caught and reported because one leaving a destructor would end the program. Callers
// who need to know the outcome call Close themselves first.
clsSymbolFile::~clsSymbolFile() {
    if (m_hFile == hFileNull) return;
    try {
        Close();
    } catch (const FileException& e) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("SYMFILE", 248, CORE_ERROR, "Symbol file %s could not be written: %s", m_strFileName.c_str(),
                  e.what());
    }
}

// Clears what belongs to one file. The shape pointers are only dropped, not deleted, because the
// dictionary took the shapes when they were defined. The bitmap folder is left alone, so it may be
// set before Open.
void clsSymbolFile::ResetFileState() {
    m_Line[0] = '\0';
    m_pVector = nullptr;
    m_pBitmap = nullptr;
    m_pTemplate = nullptr;
    m_pProxy = nullptr;
    m_pVariable = nullptr;
    m_nLineNumber = 0;
    m_bInDefinition = false;
    m_bCollecting = false;
    m_bRefused = false;
    m_Points.clear();
    m_bPointsClosed = false;
    m_bWriteFailed = false;
    m_strReplaceTarget.clear();
}

bool clsSymbolFile::Open(const std::string& fileName, unsigned openFlags, FileException* error) {
    // The previous file must be closed before the reset: Close still needs m_strReplaceTarget and
    // m_bWriteFailed, and without them the earlier temporary would never take its target's place.
    if (m_hFile != hFileNull) Close();
    ResetFileState();
    m_strFileName = fileName;
    const unsigned access = openFlags & 3;
    const bool writing = access == modeWrite || access == modeReadWrite;
    // Only a writing open that creates and truncates goes through a temporary. Reading, and
    // writing with modeNoTruncate, open the named file itself.
    if (writing && (openFlags & modeCreate) && !(openFlags & modeNoTruncate)) {
        // Replacing: the old file stays untouched until the new one is whole.
        const std::filesystem::path target = platform::sys::linkedFile(platform::sys::normalizeSeparators(fileName));
        const std::filesystem::path temporary = TemporaryBeside(target);
        if (!clsLineFile::Open(temporary.string(), openFlags | modeNoFollow, error)) return false;
        // Set only once the temporary is open. If that open fails the target stays empty, and no
        // later Close or Abort tries to finish a replacement.
        m_strReplaceTarget = target.string();
        return true;
    }
    return clsLineFile::Open(platform::sys::normalizeSeparators(fileName), openFlags, error);
}

// Ends a replacement after the temporary has been closed: a sound one takes the target's place,
// otherwise it is removed and the target stays as it was. Both paths are copied and the member
// cleared first, so that a second Close or Abort cannot run the replacement again.
void clsSymbolFile::FinishReplacement(bool sound) {
    const std::string temporary = GetFilePath();
    const std::string target = m_strReplaceTarget;
    m_strReplaceTarget.clear();
    if (sound) {
        // The new file keeps the old one's permissions; a new one those it was made with.
        const int err = platform::sys::replaceFileWith(target, temporary);
        if (err == 0) return;
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("SYMFILE", 2029, CORE_ERROR, "Error renaming temporary file: %d", err);
        // A failed rename is not thrown. It is left in this flag, which RewriteSymbolFile looks at
        // after Close, and the temporary is then removed below.
        m_bWriteFailed = true;
    }
    platform::sys::removeFile(temporary);
}

// Does nothing when no file is open. A file opened in place is simply closed; a temporary is
// closed first and then replaces the target only if no write has failed. When the closing itself
// fails, the temporary is removed and the exception goes on to the caller.
void clsSymbolFile::Close() {
    if (m_hFile == hFileNull) return;
    if (m_strReplaceTarget.empty()) {
        clsLineFile::Close();
        return;
    }
    try {
        clsLineFile::Close();
    } catch (const FileException&) {
        m_bWriteFailed = true;
        FinishReplacement(false);
        throw;
    }
    // One line that failed earlier is enough to drop the whole temporary, even though the close
    // went well.
    FinishReplacement(!m_bWriteFailed);
}

void clsSymbolFile::Abort() {
    // Worked out before the base Abort, because the test needs the handle as it is while the file
    // is still open.
    const bool replacing = !m_strReplaceTarget.empty() && m_hFile != hFileNull;
    clsLineFile::Abort();
    if (replacing) FinishReplacement(false);
}

// Must be called before Read, since EXTERNAL statements load their bitmaps from this folder as
// soon as they are met.
void clsSymbolFile::SetBitmapFolder(const std::string& folder) { m_strBitmapFolder = AddTrailingBackslash(folder); }

// ---- Reading ----

std::int32_t clsSymbolFile::NextLine() {
    const std::int32_t result = ReadLine(m_Line, SYMFILE_MAX_LINE + 2);
    // A last line that the file ends without a line end is not read.
    if (result == LINE_LAST) return LINE_LAST;
    // Counts every line that ended or was cut, blank ones included, so the reports give the line
    // number an editor would show.
    ++m_nLineNumber;
    if (result == LINE_CUT) {
        char rest[256];
        // The rest of an overlong line is read and thrown away. Otherwise its tail would come back
        // from the next call as a statement of its own and the line numbers would run ahead.
        while (ReadLine(rest, sizeof rest) == LINE_CUT) {
        }
    }
    return result;
}

// Returns the code of the reported error that stands first in the file, SYMFILE_END when there is
// none, or -1 when the dictionary is null or no file is open. An error outside a definition costs
// just its own line; one inside costs the rest of the definition up to END. The fallback
// dictionary is asked for inserted shapes, not for the shapes named by proxy rules.
std::int32_t clsSymbolFile::Read(clsShapeDictionary* dictionary, clsShapeDictionary* fallback) {
    if (!dictionary || m_hFile == hFileNull) return -1;
    m_pDictionary = dictionary;
    m_Reports.clear();
    std::int32_t first = SYMFILE_END;
    for (;;) {
        const std::int32_t got = NextLine();
        if (got == LINE_LAST) break;
        std::int32_t result;
        if (got == LINE_CUT) {
            result = SYMFILE_LINE_TOO_LONG;
        } else {
            // An empty line is skipped here; as a statement it would be taken for a point line
            // without a comma and reported as malformed.
            if (m_Line[0] == '\0') continue;
            result = RunStatement(m_Line);
        }
        if (result == 0) continue;
        // Reports are held back until the end because settling the names can still add some for
        // earlier lines.
        m_Reports.push_back({result, m_nLineNumber});
        if (first == SYMFILE_END) first = result;
        // False for an error between definitions, and also when PolygonStatement met the END
        // itself and closed the definition. Passing over lines then would swallow the next
        // definition.
        if (!m_bInDefinition) continue;
        // The rest of the broken definition is passed over; what it made so far stays.
        m_Points.clear();
        // The points were cleared first because EndDefinition flushes them and would otherwise add
        // half a polyline. Only a whole line is tested for END, not the start of a cut one.
        while (m_bInDefinition) {
            const std::int32_t next = NextLine();
            if (next == LINE_LAST) break;
            if (next == LINE_END && KeywordOf(m_Line) == ST_END) EndDefinition();
        }
    }
    // Rules come before inserts so that the second step can see circles through proxies. Suppose
    // vector A inserts P, and P is a later proxy with "USE A". The rule is accepted, as A still
    // holds a placeholder; then P reaches A through that rule, and the INSERT is reported as
    // circular.
    SettleRules();
    SettleUnresolved(fallback);
    std::stable_sort(m_Reports.begin(), m_Reports.end(),
                     [](const Report& a, const Report& b) { return a.line < b.line; });
    if (!m_Reports.empty()) first = m_Reports.front().code;
    for (const Report& report : m_Reports) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("SYMFILE", 179, CORE_WARNING, "Error in symbol file\n '%s' line %ld:\n %s", m_strFileName.c_str(),
                  static_cast<long>(report.line), SymbolFileMessage(report.code));
    }
    m_Reports.clear();
    return first;
}

// Turns the noted USE and IF lines into rules, in the order of the file. Each proxy is collected
// once, and its bounds are worked out after all its rules are in. A shape the dictionary lacks
// makes its rule drop out without a report.
void clsSymbolFile::SettleRules() {
    std::vector<clsProxyShape*> proxies;
    for (const RuleLine& rule : m_Rules) {
        if (!rule.proxy) continue;
        if (std::find(proxies.begin(), proxies.end(), rule.proxy) == proxies.end()) proxies.push_back(rule.proxy);
        clsShape* shape = m_pDictionary->Find(rule.shapeName.c_str());
        if (!shape) continue;
        // A rule that leads back to its proxy would choose for ever.
        if (Reaches(shape, rule.proxy)) {
            m_Reports.push_back({SYMFILE_CIRCULAR, rule.line});
            continue;
        }
        rule.proxy->AddRule(shape, rule.condition);
    }
    // The entries hold bare proxy pointers and must not be applied again by a later Read.
    m_Rules.clear();
    for (clsProxyShape* proxy : proxies) proxy->UpdateBounds();
}

// Replaces the placeholders that InsertStatement made. The dictionary being read comes before the
// fallback. A name found in neither keeps its placeholder, so WriteElement can still write the
// name back, and so does an insert that would close a circle.
void clsSymbolFile::SettleUnresolved(clsShapeDictionary* fallback) {
    if (m_Unresolved.empty()) return;
    for (const UnresolvedInsert& insert : m_Unresolved) {
        // GetShape would not do here: for an unresolved name it gives the document's default
        // shape, whose name is not the one to look up.
        clsShape* placeholder = insert.symbol->GetHeldShape();
        if (!placeholder) continue;
        clsShape* shape = m_pDictionary->Find(placeholder->GetName());
        if (!shape && fallback) shape = fallback->Find(placeholder->GetName());
        if (!shape) continue;
        if (Reaches(shape, insert.owner)) {
            m_Reports.push_back({SYMFILE_CIRCULAR, insert.line});
            continue;
        }
        // The symbol lets go of the placeholder, which goes with its last holder.
        insert.symbol->SetShape(shape);
    }
    m_Unresolved.clear();
    // A symbol that has just got its real shape changes the extent of the vector shape holding it,
    // so the bounds are computed anew. With no unresolved inserts the early return above skips
    // this.
    for (std::int32_t i = 0; i < m_pDictionary->GetCount(); ++i) {
        clsShape* shape = m_pDictionary->ShapeAt(i);
        if (shape && shape->GetClassID() == CLASSID_VECTOR_SHAPE) static_cast<clsVectorShape*>(shape)->ComputeBounds();
    }
}

// Runs one line and returns 0 or an error code for Read to report. The operands start right behind
// the keyword, with the blank that the scan formats expect.
std::int32_t clsSymbolFile::RunStatement(char* line) {
    std::size_t length = 0;
    const std::int32_t code = KeywordOf(line, &length);
    const char* operands = line + length;
    const bool inside = m_bInDefinition;
    switch (code) {
    case ST_REM: return 0;
    case ST_DEFINE: return Define(line);
    case ST_END:
        if (!inside) return SYMFILE_OUTSIDE_DEFINITION;
        EndDefinition();
        return 0;
    case ST_BREAK: return FlushPolyline();
    case ST_CLOSE:
        // Set before the flush, which passes the flag to the new polyline and then clears it.
        m_bPointsClosed = true;
        return FlushPolyline();
    case ST_POLYLINE:
        // Points not yet ended by BREAK, CLOSE or END are dropped here, so a file needs a BREAK
        // between one open polyline and the next.
        m_Points.clear();
        m_bPointsClosed = false;
        m_bCollecting = true;
        return 0;
    case ST_POLYGON: return inside ? PolygonStatement(operands) : SYMFILE_OUTSIDE_DEFINITION;
    case ST_ARC: return inside ? ArcStatement(operands, false) : SYMFILE_OUTSIDE_DEFINITION;
    case ST_CIRCLE: return inside ? ArcStatement(operands, true) : SYMFILE_OUTSIDE_DEFINITION;
    case ST_TEXT: return inside ? TextStatement(line, operands) : SYMFILE_OUTSIDE_DEFINITION;
    case ST_INSERT: return inside ? InsertStatement(operands) : SYMFILE_OUTSIDE_DEFINITION;
    case ST_STYLE:
    case ST_STYLE2:
        // A style is refused while points are being collected. The polyline is made only at the
        // flush, so it would take the new style although its points came before it.
        if (!inside || m_bCollecting) return SYMFILE_OUTSIDE_DEFINITION;
        return StyleStatement(operands, code == ST_STYLE2);
    case ST_UNITS: return UnitsStatement(operands);
    case ST_FONTUNITS: return FontUnitsStatement(operands);
    case ST_BASELINE: return BaselineStatement(operands);
    case ST_ATTR: return AttrStatement(operands);
    case ST_TRANSPARENT: {
        if (!inside) return SYMFILE_OUTSIDE_DEFINITION;
        std::int32_t colour = 0;
        if (ScanLine(operands, " 0x%lx", &colour) != 1) return SYMFILE_BAD_ARGUMENTS;
        // Kept until the EXTERNAL statement of the same bitmap uses it, so TRANSPARENT has to come
        // first.
        m_nTransparent = static_cast<std::uint32_t>(colour);
        return 0;
    }
    case ST_EXTERNAL: return inside ? ExternalStatement(operands) : SYMFILE_OUTSIDE_DEFINITION;
    case ST_INTERNAL: return SYMFILE_UNSUPPORTED;
    case ST_USE: return UseStatement(line);
    case ST_IF: return IfStatement(line);
    case ST_VALUE: return ValueStatement(operands);
    case ST_BITMAP:
    case ST_VECTOR:
    case ST_TEMPLATE:
    case ST_PROXY:
    // These words only have a meaning directly after DEFINE; at the start of a line they are
    // malformed.
    case ST_VARIABLE: return SYMFILE_MALFORMED;
    default: break;
    }
    // A point line.
    clsDPoint point;
    const std::int32_t result = ReadPointLine(line, &point);
    if (result != 0) return result;
    m_Points.push_back(point);
    // A point line starts collecting even without a POLYLINE before it.
    m_bCollecting = true;
    return 0;
}

// Reads "x,y" in the units in force: under UNITS mm, "10,20" becomes 10000 and 20000 micro-units.
// The height stays unassigned. The output is untouched on failure. An unknown word ends up here as
// well and, having no comma, is reported as malformed.
std::int32_t clsSymbolFile::ReadPointLine(const char* line, clsDPoint* out) const {
    const char* comma = std::strchr(line, ',');
    if (!comma) return SYMFILE_MALFORMED;
    const double x = ParseLeadingDouble(line) * m_dUnitScale;
    const double y = ParseLeadingDouble(comma + 1) * m_dUnitScale;
    if (!AllFinite({x, y})) return SYMFILE_MALFORMED;
    *out = clsDPoint(x, y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
    return 0;
}

// Opens a definition and sets the pointer that the following statements work on. The shape is
// handed to the dictionary at once, which makes it visible to its own statements: a shape that
// inserts itself is found and refused as circular.
std::int32_t clsSymbolFile::Define(const char* line) {
    if (m_bInDefinition) return SYMFILE_NESTED_DEFINE;
    // Whatever follows belongs to this definition, sound or not.
    m_bInDefinition = true;
    // Each scanned word is part of the line, so buffers as long as the whole line can take any of
    // them. The other handlers size theirs in the same way.
    const std::size_t size = std::strlen(line) + 1;
    std::unique_ptr<char[]> first(new char[size]);
    std::unique_ptr<char[]> second(new char[size]);
    if (ScanLine(line, "DEFINE %s", first.get()) < 1) return SYMFILE_BAD_ARGUMENTS;
    const std::int32_t words = ScanLine(line, "DEFINE %s %s", first.get(), second.get());
    std::int32_t kind = KeywordOf(first.get());
    std::string name;
    if (kind == ST_BITMAP || kind == ST_VECTOR || kind == ST_TEMPLATE || kind == ST_PROXY || kind == ST_VARIABLE) {
        if (words >= 2) name = second.get();
    } else {
        // Without a kind word the definition is a vector shape and all the text after the six
        // letters of DEFINE is its name. "DEFINE Arc1" comes this way too: its first word starts
        // with a keyword, but not with one of the five kinds.
        kind = ST_VECTOR;
        name = SkipWhite(line + 6);
    }
    if (name.empty()) return -1;

    clsShape* shape = nullptr;
    switch (kind) {
    case ST_BITMAP:
        // Each bitmap starts again from white, so a colour given for an earlier one does not carry
        // over.
        m_nTransparent = 0xFFFFFF;
        shape = new clsBitmapShape(name.c_str());
        break;
    case ST_VECTOR:
        // Each vector, template or proxy definition starts with the unassigned style. WriteShape
        // counts on this when it leaves out a style that has not changed.
        m_CurrentStyle = DefaultStyle();
        shape = new clsVectorShape(name.c_str());
        break;
    case ST_TEMPLATE:
        m_CurrentStyle = DefaultStyle();
        m_strPendingAttribute.clear();
        shape = new clsTemplateShape(name.c_str());
        break;
    case ST_PROXY:
        m_CurrentStyle = DefaultStyle();
        shape = new clsProxyShape(name.c_str());
        break;
    case ST_VARIABLE: {
        auto* variable = new clsNamedVariant(name.c_str(), clsVariant());
        // The variable table owns the variable only if Add returns 0; otherwise it is deleted
        // here. Without a document's table no variable can be defined.
        if (!m_pVariables || m_pVariables->Add(m_pDictionary->GetName().c_str(), variable) != 0) {
            delete variable;
            return SYMFILE_UNKNOWN;
        }
        m_pVariable = variable;
        return 0;
    }
    default: return -1;
    }
    // A name already taken: the definition is read and dropped.
    if (m_pDictionary->Add(shape) != 0) {
        delete shape;
        // All shape pointers stay null, so the statements that follow are still checked but make
        // nothing. The flag lets USE and IF tell this case from a rule outside a proxy, which is
        // an error.
        m_bRefused = true;
        return 0;
    }
    switch (kind) {
    case ST_BITMAP: m_pBitmap = static_cast<clsBitmapShape*>(shape); break;
    case ST_VECTOR: m_pVector = static_cast<clsVectorShape*>(shape); break;
    case ST_TEMPLATE:
        m_pTemplate = static_cast<clsTemplateShape*>(shape);
        // A template takes elements as any vector shape does. Setting both pointers lets the
        // element handlers test m_pVector alone.
        m_pVector = m_pTemplate;
        break;
    case ST_PROXY: m_pProxy = static_cast<clsProxyShape*>(shape); break;
    default: break;
    }
    return 0;
}

// The flush must come first, while m_pVector is still set; a last polyline that no BREAK ended
// would be lost otherwise.
void clsSymbolFile::EndDefinition() {
    FlushPolyline();
    m_pVector = nullptr;
    m_pBitmap = nullptr;
    m_pTemplate = nullptr;
    m_pProxy = nullptr;
    m_pVariable = nullptr;
    m_bInDefinition = false;
    m_bRefused = false;
}

// Makes one polyline of the collected points if a vector shape is open, and otherwise just drops
// them. It returns 0 in either case. The element is made with ID 0 and gets its real one in
// AddElement.
std::int32_t clsSymbolFile::FlushPolyline() {
    if (m_bCollecting && !m_Points.empty() && m_pVector) {
        AddElement(new clsPolyline(0, static_cast<std::int32_t>(m_Points.size()), m_Points.data(), m_bPointsClosed));
    }
    m_Points.clear();
    m_bPointsClosed = false;
    m_bCollecting = false;
    return 0;
}

// Takes over the element: the open vector shape holds it on success, and it is deleted on failure,
// so a caller must not touch it after -1. Needs m_pVector to be set. The element is given the next
// ID, the current style and, in a template, the attribute that is waiting.
std::int32_t clsSymbolFile::AddElement(clsDrawnObject* element) {
    element->SetID(m_nNextID++);
    if (clsProperty* style = m_PropertyList.Set(SYMFILE_PROPERTY_SET, &m_CurrentStyle)) style->SetNull(false);
    element->SetProperties(m_PropertyList);
    const bool attributed = m_pTemplate && !m_strPendingAttribute.empty();
    if (attributed) m_pTemplate->SetElementAttribute(element, m_strPendingAttribute.c_str());
    // An attribute belongs to one element. It is cleared whether or not it was used, so it cannot
    // stick to the next one.
    m_strPendingAttribute.clear();
    if (m_pVector->AddElement(element) != 0) {
        // Not taken (its key is there already): it is nobody's but ours.
        if (attributed) m_pTemplate->RemoveElementAttribute(element);
        delete element;
        return -1;
    }
    return 0;
}

// The style holds for the elements that follow, until the next STYLE or the next definition. STYLE
// takes colour, thickness, line style and fill style; STYLE2 puts the fill's fore and back colours
// after the first colour.
std::int32_t clsSymbolFile::StyleStatement(const char* operands, bool style2) {
    std::int32_t colour = 0, fore = 0, back = 0, thickness = 0, lineStyle = 0, fillStyle = 0;
    const std::int32_t n = style2 ? ScanLine(operands, " 0x%lx 0x%lx 0x%lx %d %u %u", &colour, &fore, &back,
                                             &thickness, &lineStyle, &fillStyle)
                                  : ScanLine(operands, " 0x%lx %d %u %u", &colour, &thickness, &lineStyle, &fillStyle);
    // A STYLE without readable operands goes back to the unassigned style and is no error.
    if (n == 0) {
        m_CurrentStyle = DefaultStyle();
        return 0;
    }
    if (n != (style2 ? 6 : 4)) return SYMFILE_BAD_ARGUMENTS;
    // As unsigned numbers, negative styles become very large and fail the upper limits below, so
    // no separate test for them is needed.
    const auto line = static_cast<std::uint32_t>(lineStyle);
    const auto fill = static_cast<std::uint32_t>(fillStyle);
    if (HasHighByte(static_cast<std::uint32_t>(colour))) return SYMFILE_BAD_STYLE;
    if (line > 4 && line != 15) return SYMFILE_BAD_STYLE;
    // STYLE2 allows the fill styles 0 to 31, the range that the writer's mask 0x1F also keeps to;
    // STYLE allows 0 to 6 and 15.
    if (style2 ? fill > 31 : (fill > 6 && fill != 15)) return SYMFILE_BAD_STYLE;
    clsProperty style(static_cast<std::uint32_t>(colour), static_cast<std::int16_t>(thickness),
                      static_cast<std::uint16_t>(line), static_cast<std::uint16_t>(fill), 0, 0, 0, clsPropertyFlags{});
    if (style2) {
        style.SetFillForeColor(static_cast<std::uint32_t>(fore));
        style.SetFillBackColor(static_cast<std::uint32_t>(back));
    }
    style.SetSequence(PROPERTY_ANY_SEQUENCE);
    m_CurrentStyle = style;
    return 0;
}

std::int32_t clsSymbolFile::UnitsStatement(const char* operands) {
    std::unique_ptr<char[]> word(new char[std::strlen(operands) + 1]);
    if (ScanLine(operands, " %s", word.get()) != 1) return SYMFILE_BAD_ARGUMENTS;
    const double scale = SymbolFileUnitScale(word.get());
    // Written as a negation so that a scale that is no number is refused too. A very long row of
    // digits can overflow to infinity, which the second test catches. The old scale stays in force
    // after an error.
    if (!(scale > 0.0) || !std::isfinite(scale)) return SYMFILE_BAD_UNITS;
    m_dUnitScale = scale;
    return 0;
}

std::int32_t clsSymbolFile::FontUnitsStatement(const char* operands) {
    const std::size_t size = std::strlen(operands) + 1;
    std::unique_ptr<char[]> word(new char[size]);
    std::unique_ptr<char[]> number(new char[size]);
    const std::int32_t n = ScanLine(operands, " %s@%s", word.get(), number.get());
    double scale = 0.0;
    if (n == 1) {
        scale = SymbolFileUnitScale(word.get());
    } else if (n == 2) {
        // In the form "unit@number" the first part must be a name and the second digits only.
        // "mm@500" gives 1000 * 500 = 500000 micro-units for each unit of font size, while
        // "10@500" is refused.
        if (IsAllDigits(word.get()) || !IsAllDigits(number.get())) return SYMFILE_BAD_UNITS;
        scale = UnitNameScale(word.get()) * ParseLeadingDouble(number.get());
    } else {
        return SYMFILE_BAD_ARGUMENTS;
    }
    if (!(scale > 0.0) || !std::isfinite(scale)) return SYMFILE_BAD_UNITS;
    m_dFontUnitScale = scale;
    return 0;
}

// Reads the header and then the point lines themselves. "POLYGON 2 4 3" gives two rings of four
// and three points, the ranges (0, 4) and (4, 3), and seven lines to read. Those lines go straight
// to ReadPointLine, so neither a comment nor an empty line may stand between them.
std::int32_t clsSymbolFile::PolygonStatement(const char* operands) {
    // The ring count and the rings' point counts, each after one blank.
    std::vector<std::int32_t> counts;
    const char* p = operands;
    std::int64_t rings = -1;
    std::int64_t total = 0;
    // A count of -1 means that the ring count has not been read yet: the first number sets it and
    // each later one is a ring's size. Two blanks in a row fail the test, since a digit must
    // follow the first.
    while (rings < 0 || static_cast<std::int64_t>(counts.size()) < rings) {
        if (*p != ' ' || !std::isdigit(static_cast<unsigned char>(p[1]))) return SYMFILE_BAD_ARGUMENTS;
        ++p;
        std::int64_t value = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            value = value * 10 + (*p++ - '0');
            // Checked after each digit, which keeps the 64-bit value far from overflowing however
            // long the number is. The check on the total below does the same for the 32-bit ring
            // starts.
            if (value > INT32_MAX) return SYMFILE_BAD_ARGUMENTS;
        }
        if (rings < 0) {
            rings = value;
        } else {
            counts.push_back(static_cast<std::int32_t>(value));
            total += value;
            if (total > INT32_MAX) return SYMFILE_BAD_ARGUMENTS;
        }
    }
    std::vector<clsRingRange> table;
    std::int32_t first = 0;
    for (const std::int32_t count : counts) {
        table.emplace_back(first, count);
        first += count;
    }
    m_Points.clear();
    m_bPointsClosed = false;
    m_bCollecting = false;
    std::vector<clsDPoint> points;
    // The vector grows with the lines really read, so a header claiming millions of points
    // reserves nothing before the file has delivered them.
    for (std::int64_t i = 0; i < total; ++i) {
        const std::int32_t got = NextLine();
        if (got == LINE_LAST) return SYMFILE_BAD_ARGUMENTS;
        if (got == LINE_CUT) return SYMFILE_LINE_TOO_LONG;
        clsDPoint point;
        if (ReadPointLine(m_Line, &point) != 0) {
            // The definition's own END cut the points short: it still closes the definition,
            // so reading goes on with the next one rather than passing it over.
            if (KeywordOf(m_Line) == ST_END) EndDefinition();
            return SYMFILE_BAD_ARGUMENTS;
        }
        points.push_back(point);
    }
    // Tested only after the points are read. Had the lines been left in the file, Read would run
    // them as statements and collect them for a polyline.
    if (!m_pVector) return 0;
    AddElement(new clsNTPolygon(0, table.data(), static_cast<std::int32_t>(table.size()),
                                static_cast<std::int32_t>(points.size()), points.data()));
    return 0;
}

// CIRCLE gives a centre and a radius, ARC also a start and an end angle in degrees. The lengths
// follow UNITS, the angles do not.
std::int32_t clsSymbolFile::ArcStatement(const char* operands, bool circle) {
    double x = 0, y = 0, radius = 0, start = 0, end = 0;
    if (circle) {
        if (ScanLine(operands, " %f,%f %f", &x, &y, &radius) != 3) return SYMFILE_BAD_ARGUMENTS;
    } else if (ScanLine(operands, " %f,%f %f %f %f", &x, &y, &radius, &start, &end) != 5) {
        return SYMFILE_BAD_ARGUMENTS;
    }
    // The scaled values are tested, and the difference of the angles too, because finite operands
    // can still overflow when multiplied or subtracted.
    if (!AllFinite({x * m_dUnitScale, y * m_dUnitScale, radius * m_dUnitScale, start, end, end - start}))
        return SYMFILE_BAD_ARGUMENTS;
    // Placed after the checks, here and in the other element handlers, so a malformed line is
    // reported even where its element would be dropped.
    if (!m_pVector) return 0;
    const clsDPoint centre(x * m_dUnitScale, y * m_dUnitScale, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
    const BinaryAngle first = circle ? 0 : DegreesToBinaryAngle(start);
    // A circle is passed as start 0 and sweep 0. For an arc the sweep is end minus start as an
    // unsigned binary angle, so 90 to 390, as the writer puts it, comes back as 300 degrees even
    // though that is more than half a turn.
    const auto sweep = circle ? 0u : static_cast<std::uint32_t>(DegreesToBinaryAngle(end - start));
    AddElement(new clsCircularArc(0, centre, radius * m_dUnitScale, first, sweep));
    return 0;
}

std::int32_t clsSymbolFile::TextStatement(const char* line, const char* operands) {
    double x = 0, y = 0, size = 0, angle = 0;
    std::int32_t fontCode = 0, vertical = 0, horizontal = 0, start = 0;
    // ScanLine counts the %n as an item, so a complete line gives 8. The last value is the offset
    // just behind the opening quote.
    const std::int32_t n = ScanLine(operands, " %f,%f %ld %f %f %ld %ld '%n", &x, &y, &fontCode, &size, &angle,
                                    &vertical, &horizontal, &start);
    if (n != 8) return SYMFILE_BAD_ARGUMENTS;
    // The text runs to the last quote of the line, so that it may hold quotes itself.
    const char* from = operands + start;
    const char* last = std::strrchr(line, '\'');
    // In 'O'Brien' the last quote is the closing one and the text is O'Brien. When the closing
    // quote is missing, the last quote found is the opening one, which lies before the text, and
    // the text then runs to the end of the line.
    const std::string text = last && last >= from ? std::string(from, last) : std::string(from);
    if (!AllFinite({x * m_dUnitScale, y * m_dUnitScale, size * m_dFontUnitScale, angle})) return SYMFILE_BAD_ARGUMENTS;
    if (!m_pVector) return 0;
    clsTextStyle style;
    style.angle = DegreesToBinaryAngle(angle);
    style.vAlignment = vertical;
    style.hAlignment = horizontal;
    // The font size follows FONTUNITS while the position follows UNITS; the two scales are kept
    // apart.
    style.fontSize = size * m_dFontUnitScale;
    const clsDPoint at(x * m_dUnitScale, y * m_dUnitScale, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
    AddElement(new clsText(0, text.c_str(), "", at, fontCode, style));
    return 0;
}

std::int32_t clsSymbolFile::InsertStatement(const char* operands) {
    double x = 0, y = 0, scaleX = 0, scaleY = 0, angle = 0;
    std::unique_ptr<char[]> name(new char[std::strlen(operands) + 1]);
    if (ScanLine(operands, " %f,%f %f %f %f %s", &x, &y, &scaleX, &scaleY, &angle, name.get()) != 6)
        return SYMFILE_BAD_ARGUMENTS;
    if (!AllFinite({x * m_dUnitScale, y * m_dUnitScale, scaleX, scaleY, angle})) return SYMFILE_BAD_ARGUMENTS;
    if (!m_pVector) return 0;
    const clsDPoint at(x * m_dUnitScale, y * m_dUnitScale, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
    clsShape* shape = m_pDictionary->Find(name.get());
    // The vector shape being read would contain itself if the inserted shape leads back to it,
    // directly or through others, and drawing or measuring it would not end.
    if (shape && Reaches(shape, m_pVector)) return SYMFILE_CIRCULAR;
    const bool unresolved = shape == nullptr;
    // The shape may be defined further down or in the fallback dictionary, so a placeholder
    // carries the name until SettleUnresolved looks again.
    if (unresolved) shape = new clsUnresolvedShape(name.get());
    auto* symbol = new clsSymbol(0, at, shape, scaleX, scaleY, DegreesToBinaryAngle(angle));
    // Inserted symbols carry no colour of their own.
    const std::uint32_t colour = m_CurrentStyle.GetColor();
    // AddElement stamps the current style on the element, so the colour is exchanged for this one
    // call and put back for the elements after it.
    m_CurrentStyle.SetColor(0xFFFFFFFF);
    const std::int32_t added = AddElement(symbol);
    m_CurrentStyle.SetColor(colour);
    // Noted only if the element was taken; AddElement has deleted it otherwise, and the entry
    // would point to a dead symbol.
    if (added == 0 && unresolved) m_Unresolved.push_back({symbol, m_pVector, m_nLineNumber});
    return 0;
}

std::int32_t clsSymbolFile::BaselineStatement(const char* operands) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (ScanLine(operands, " %f,%f %f,%f", &x1, &y1, &x2, &y2) != 4) return SYMFILE_BAD_ARGUMENTS;
    // Two equal points give no direction to a baseline. WriteShape leaves such a line out for this
    // reason.
    if (x1 == x2 && y1 == y2) return SYMFILE_BAD_ARGUMENTS;
    if (!AllFinite({x1 * m_dUnitScale, y1 * m_dUnitScale, x2 * m_dUnitScale, y2 * m_dUnitScale}))
        return SYMFILE_BAD_ARGUMENTS;
    // The operands are checked everywhere but used only in a template; in any other place a sound
    // BASELINE has no effect.
    if (m_pTemplate) {
        m_pTemplate->SetAnchorSegment(clsSegment(clsDPoint(x1 * m_dUnitScale, y1 * m_dUnitScale),
                                                 clsDPoint(x2 * m_dUnitScale, y2 * m_dUnitScale)));
    }
    return 0;
}

std::int32_t clsSymbolFile::AttrStatement(const char* operands) {
    const std::size_t size = std::strlen(operands) + 1;
    std::unique_ptr<char[]> name(new char[size]);
    std::unique_ptr<char[]> value(new char[size]);
    if (ScanLine(operands, " '%s' %s", name.get(), value.get()) != 2) return SYMFILE_BAD_ARGUMENTS;
    // Waits for the next AddElement; a second ATTR before that replaces the first. The bar between
    // name and value is where WriteShape splits the text again.
    m_strPendingAttribute = std::string(name.get()) + "|" + value.get();
    return 0;
}

std::int32_t clsSymbolFile::ExternalStatement(const char* operands) {
    std::int32_t hotX = 0, hotY = 0;
    std::unique_ptr<char[]> name(new char[std::strlen(operands) + 1]);
    if (ScanLine(operands, " %ld,%ld %s", &hotX, &hotY, name.get()) != 3) return SYMFILE_BAD_ARGUMENTS;
    if (!m_pBitmap) return 0;
    // A bitmap shape takes one image; a second EXTERNAL in the same definition is an error.
    if (m_pBitmap->GetBitmap()) return -1;
    const std::string path = platform::sys::normalizeSeparators(MakeFullPath(m_strBitmapFolder, name.get()));
    auto* holder = new clsBitmapTriple;
    holder->SetTransparentColour(m_nTransparent);
    // A file that is not there is not handed to the loader, which would report it again.
    platform::sys::EntryStatus status;
    const bool loaded = platform::sys::entryStatus(path, status) == 0 && status.isRegular &&
                        clsBmpFile(path).LoadBitmap(holder) == 0;
    if (!loaded) {
        // The placeholder keeps the name, hot spot and transparent colour as written, so
        // that saving writes the reference back whole.
        delete holder;
        holder = NewMissingBitmap();
        holder->SetTransparentColour(m_nTransparent);
    }
    // Shifts the image so that its hot spot falls on the origin: a hot spot of 8,16 moves the
    // rectangle by -8,-16, and WriteShape gets 8,16 back by negating left and top. The subtraction
    // is unsigned because negating the smallest 32-bit number would overflow.
    holder->OffsetRect(static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(hotX)),
                       static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(hotY)));
    m_pBitmap->SetBitmap(holder);
    // The name is kept as the file gave it, without the bitmap folder, so that saving writes the
    // same reference.
    m_pBitmap->SetFileName(name.get());
    return loaded ? 0 : SYMFILE_BITMAP_NOT_FOUND;
}

std::int32_t clsSymbolFile::UseStatement(const char* line) {
    // The rules of a proxy whose name was taken go with it, as any refused definition's do.
    if (!m_pProxy) return m_bRefused ? 0 : -1;
    std::unique_ptr<char[]> name(new char[std::strlen(line) + 1]);
    if (ScanLine(line, "USE %s", name.get()) != 1 || name[0] == '\0') return -1;
    // The shape may be defined later in the file, so the rule is only noted, with an empty
    // condition and its line number for a report of a circle.
    m_Rules.push_back({m_pProxy, clsShapeRuleCondition(), name.get(), m_nLineNumber});
    return 0;
}

// Reads "IF variable operator value USE shape". The variable must already exist when this line is
// read, unlike the shape, which SettleRules looks up at the end.
std::int32_t clsSymbolFile::IfStatement(const char* line) {
    if (!m_pProxy) return m_bRefused ? 0 : -1;
    const std::size_t size = std::strlen(line) + 1;
    std::unique_ptr<char[]> variableName(new char[size]);
    std::unique_ptr<char[]> opName(new char[size]);
    std::unique_ptr<char[]> valueText(new char[size]);
    std::int32_t nameAt = 0;
    // The fourth item is the %n, the offset where the shape's name begins.
    if (ScanLine(line, "IF %s %s %s USE %n", variableName.get(), opName.get(), valueText.get(), &nameAt) != 4)
        return SYMFILE_BAD_ARGUMENTS;
    const std::int32_t op = OpCodeOf(opName.get());
    if (op == SHAPE_OP_NONE) return SYMFILE_BAD_ARGUMENTS;
    double low = 0, high = 0;
    if (op == SHAPE_OP_IN || op == SHAPE_OP_OUT) {
        const char* text = valueText.get();
        const char* comma = std::strchr(text, ',');
        if (!comma) return SYMFILE_BAD_ARGUMENTS;
        // The range operators take "(low,high)", with the opening bracket optional. The limits are
        // put in order, so "(5,1)" stands for 1 to 5. Every other operator stores its single value
        // as both limits.
        if (*text == '(') ++text;
        low = ParseLeadingDouble(text);
        high = ParseLeadingDouble(comma + 1);
        if (high < low) std::swap(low, high);
    } else {
        low = high = ParseLeadingDouble(valueText.get());
    }
    if (!AllFinite({low, high})) return SYMFILE_BAD_ARGUMENTS;
    clsNamedVariant* variable = m_pVariables ? m_pVariables->Find(variableName.get()) : nullptr;
    if (!variable) return SYMFILE_BAD_ARGUMENTS;
    // Kept whole, however long.
    m_Rules.push_back({m_pProxy, clsShapeRuleCondition(variable, op, low, high), line + nameAt, m_nLineNumber});
    return 0;
}

std::int32_t clsSymbolFile::ValueStatement(const char* operands) {
    if (!m_pVariable) return -1;
    clsVariant value(CV_DOUBLE);
    value.Value.Double = ParseLeadingDouble(operands);
    // Assigned through the base class so that only the value changes and the variable keeps its
    // name.
    static_cast<clsVariant&>(*m_pVariable) = value;
    return 0;
}

// ---- Writing ----

std::int32_t clsSymbolFile::PutLine(const char* text) { return WriteLine(text); }

// Writes one formatted line of any length and counts it. The first vsnprintf only measures, on a
// copy, because an argument list cannot be walked twice. A format that fails to print gives an
// empty line. After a failed write m_bWriteFailed stays set, whatever is written later.
bool clsSymbolFile::PutFormatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    // The size plus one makes room for the terminator, which falls on the string's own closing
    // zero.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    ++m_nLineNumber;
    if (PutLine(text.c_str()) == WRITE_DONE) return true;
    m_bWriteFailed = true;
    return false;
}

// The writer puts out millimetres throughout. An appended shape needs these lines again, as the
// file may have set other units further up and those would still be in force.
bool clsSymbolFile::WriteHeaderUnits() {
    return PutFormatted("UNITS     mm") && PutFormatted("FONTUNITS mm");
}

// Writes the header and every shape and stops at the first failed line. When a file is being
// replaced, true only means that the lines reached the temporary; the target changes at Close.
bool clsSymbolFile::Write(clsShapeDictionary* dictionary) {
    if (!dictionary || m_hFile == hFileNull) return false;
    m_pDictionary = dictionary;
    bool sound = PutFormatted("# OrbelGIS symbol file v4.0") &&
                 PutFormatted("# Written %s", EnglishTime(std::time(nullptr)).c_str()) &&
                 PutFormatted("# Units are mm, font size in plot mm") && PutFormatted("#") && PutFormatted("%s", "") &&
                 WriteHeaderUnits() && PutFormatted("%s", "");
    for (std::int32_t i = 0; sound && i < dictionary->GetCount(); ++i) sound = WriteShape(dictionary->ShapeAt(i));
    return FlushWritten(sound);
}

// Flushing at once lets a full disk show in the result here and not only at Close. A failure of
// any kind is also kept in m_bWriteFailed.
bool clsSymbolFile::FlushWritten(bool sound) {
    if (sound) {
        try {
            Flush();
        } catch (const FileException&) {
            sound = false;
        }
    }
    if (!sound) m_bWriteFailed = true;
    return sound;
}

// Adds one shape at the end of the open file, behind a comment with the name, the day and the
// time. RewriteSymbolFile looks for "# name Appended" to remove the comment and the unit lines
// together with the definition, so the two texts must stay alike.
bool clsSymbolFile::BeginAppend(clsShapeDictionary* dictionary, const char* shapeName, clsShape* shape) {
    if (m_hFile == hFileNull || !shape) return false;
    // The file is read line by line: a name across lines would cut the definition in two and
    // every definition after it would be misread.
    const auto oneLine = [](const char* text) { return !text || std::strpbrk(text, "\r\n") == nullptr; };
    if (!oneLine(shapeName) || !oneLine(shape->GetName())) return false;
    m_pDictionary = dictionary;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    bool sound = true;
    try {
        // Moves behind the last definition before anything is written; if that fails, no line is
        // written at all.
        SeekToEnd();
    } catch (const FileException&) {
        sound = false;
    }
    sound = sound &&
            PutFormatted("# %s Appended %02d/%02d/%02d %02d:%02d", shapeName ? shapeName : "", local.tm_mday,
                         local.tm_mon + 1, local.tm_year % 100, local.tm_hour, local.tm_min) &&
            WriteHeaderUnits() && WriteShape(shape);
    return FlushWritten(sound);
}

// Returns false only when a line could not be written. A null shape or one that has no text form
// is passed over with true, so the rest of the dictionary is still saved.
bool clsSymbolFile::WriteShape(clsShape* shape) {
    if (!shape) return true;
    const char* name = shape->GetName();
    switch (shape->GetClassID()) {
    case CLASSID_VECTOR_SHAPE: {
        auto* vector = static_cast<clsVectorShape*>(shape);
        if (!PutFormatted("DEFINE VECTOR %s", name)) return false;
        // Mirrors the style the reader holds after DEFINE, so a STYLE2 line is written only where
        // an element differs from the one in force.
        clsProperty last = DefaultStyle();
        for (std::int32_t i = 0; i < vector->Elements().GetCount(); ++i) {
            clsDrawnObject* element = nullptr;
            if (vector->Elements().GetAt(i, &element) != 0 || !element) continue;
            // The BREAK ends the polyline before it. Without it the reader would refuse a
            // following STYLE2, because it is still collecting, or drop the open polyline at the
            // next POLYLINE.
            if (i > 0 && !PutFormatted("BREAK")) return false;
            const clsProperty* style = element->GetPropertyRef()->Find(SYMFILE_PROPERTY_SET);
            // Symbols are left out because the reader gives them their colour itself.
            if (style && !element->IsKindOf(CLASSID_SYMBOL) &&
                (style->GetColor() != last.GetColor() || style->GetLineThickness() != last.GetLineThickness() ||
                 style->GetLineStyleOnly() != last.GetLineStyleOnly() || style->GetFillStyle() != last.GetFillStyle() ||
                 style->GetFillForeColor() != last.GetFillForeColor() ||
                 style->GetFillBackColor() != last.GetFillBackColor())) {
                // The masks keep the line style within 0 to 15 and the fill style within 0 to 31.
                if (!PutFormatted("  STYLE2 0x%lX 0x%lX 0x%lX %d %u %u", static_cast<unsigned long>(style->GetColor()),
                                  static_cast<unsigned long>(style->GetFillForeColor()),
                                  static_cast<unsigned long>(style->GetFillBackColor()), style->GetLineThickness(),
                                  static_cast<unsigned>(style->GetLineStyleOnly() & 0xF),
                                  static_cast<unsigned>(style->GetFillStyle() & 0x1F)))
                    return false;
                last = *style;
            }
            if (!WriteElement(element)) return false;
        }
        return PutFormatted("END") && PutFormatted("%s", "");
    }
    case CLASSID_TEMPLATE_SHAPE: {
        auto* shapeTemplate = static_cast<clsTemplateShape*>(shape);
        if (!PutFormatted("DEFINE TEMPLATE %s", name)) return false;
        // A segment whose ends meet at whole millimetres would not be read back: left out,
        // the reader takes the default anchor.
        const clsSegment anchor = shapeTemplate->GetAnchorSegment();
        char ends[2][64];
        std::snprintf(ends[0], sizeof ends[0], "%.0f,%.0f", Mm(anchor.GetStart().x), Mm(anchor.GetStart().y));
        std::snprintf(ends[1], sizeof ends[1], "%.0f,%.0f", Mm(anchor.GetEnd().x), Mm(anchor.GetEnd().y));
        // The ends are compared as printed, since that is what the reader sees: 1000,1000 and
        // 1200,1300 micro-units both come out as "1,1", and BaselineStatement would refuse the
        // line.
        if (std::strcmp(ends[0], ends[1]) != 0 && !PutFormatted("  BASELINE %s %s", ends[0], ends[1])) return false;
        for (std::int32_t i = 0; i < shapeTemplate->Elements().GetCount(); ++i) {
            clsDrawnObject* element = nullptr;
            if (shapeTemplate->Elements().GetAt(i, &element) != 0 || !element) continue;
            if (i > 0 && !PutFormatted("BREAK")) return false;
            const std::string attribute = shapeTemplate->GetElementAttribute(element);
            if (!attribute.empty()) {
                // The search starts at the second character, so the name has at least one letter.
                // An attribute without a usable bar is reported and left out, but its element is
                // still written.
                const std::size_t bar = attribute.find('|', 1);
                if (bar == std::string::npos) {
                    // The file and line shown are fixed, not this source's: users know the report by them.
                    CoreError("SYMFILE", 1586, CORE_ERROR, "Malformatted attribute string");
                } else if (!PutFormatted("  ATTR '%s' %s", attribute.substr(0, bar).c_str(),
                                         attribute.substr(bar + 1).c_str())) {
                    return false;
                }
            }
            if (!WriteElement(element)) return false;
        }
        return PutFormatted("END") && PutFormatted("%s", "");
    }
    case CLASSID_BITMAP_SHAPE: {
        auto* bitmap = static_cast<clsBitmapShape*>(shape);
        // A bitmap without a file name has nothing for EXTERNAL to refer to and is left out.
        if (bitmap->GetFileName().empty()) return true;
        const clsBitmapTriple* holder = bitmap->GetBitmap();
        const std::uint32_t transparent = holder ? holder->GetTransparentColour() : 0xFFFFFF;
        const clsLRect rect = holder ? holder->GetRect() : clsLRect();
        // TRANSPARENT goes before EXTERNAL because the reader uses the colour at the moment it
        // loads the file.
        return PutFormatted("DEFINE BITMAP %s", name) &&
               PutFormatted("  TRANSPARENT 0x%lX", static_cast<unsigned long>(transparent)) &&
               PutFormatted("  EXTERNAL %ld,%ld %s", -static_cast<long>(rect.Left()), -static_cast<long>(rect.Top()),
                            bitmap->GetFileName().c_str()) &&
               PutFormatted("END") && PutFormatted("%s", "");
    }
    case CLASSID_PROXY_SHAPE: {
        auto* proxy = static_cast<clsProxyShape*>(shape);
        if (!PutFormatted("DEFINE PROXY %s", name)) return false;
        // The rules go out in index order, which is the order SettleRules adds them in again. A
        // rule without a shape is left out.
        for (std::int32_t i = 0; i < proxy->GetRuleCount(); ++i) {
            clsShapeRule rule;
            if (proxy->GetRule(i, &rule) != 0 || !rule.shape) continue;
            const clsShapeRuleCondition& c = rule.condition;
            const char* variable = c.GetVariable() && c.GetVariable()->Name ? c.GetVariable()->Name : "";
            bool done;
            // A rule without an operator holds no condition and becomes a plain USE, the form
            // UseStatement reads.
            if (c.GetOpCode() == SHAPE_OP_NONE)
                done = PutFormatted("  USE %s", rule.shape->GetName());
            else if (c.GetOpCode() == SHAPE_OP_IN || c.GetOpCode() == SHAPE_OP_OUT)
                done = PutFormatted("  IF %s %s (%f,%f) USE %s", variable, OpCodeName(c.GetOpCode()), c.GetLow(),
                                    c.GetHigh(), rule.shape->GetName());
            else
                done = PutFormatted("  IF %s %s %f USE %s", variable, OpCodeName(c.GetOpCode()), c.GetLow(),
                                    rule.shape->GetName());
            if (!done) return false;
        }
        return PutFormatted("END") && PutFormatted("%s", "");
    }
    case CLASSID_UNRESOLVED_SHAPE:
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("SYMFILE", 1625, CORE_ERROR, "Unresolved shape kicking about in the shape dictionary!");
        return true;
    default:
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("SYMFILE", 1629, CORE_ERROR, "Unknown shape type!");
        return true;
    }
}

// Writes one element in the form its statement handler reads, with coordinates and radii rounded
// to whole millimetres. Elements of other classes, and symbols without a shape, put out nothing
// and still return true.
bool clsSymbolFile::WriteElement(const clsDrawnObject* element) {
    switch (element->GetClassID()) {
    case CLASSID_POLYLINE: {
        if (!PutFormatted("  POLYLINE")) return false;
        const std::int32_t n = element->GetCount();
        for (std::int32_t i = 0; i < n; ++i) {
            clsDPoint p;
            element->GetPoint(i, &p);
            if (!PutFormatted("    %.0f,%.0f", Mm(p.x), Mm(p.y))) return false;
        }
        return !element->IsClosed() || PutFormatted("  CLOSE");
    }
    case CLASSID_NT_POLYGON: {
        const auto* polygon = static_cast<const clsNTPolygon*>(element);
        // The number of rings varies, so the header line is put together in a string first. The
        // counts must match the point lines below exactly, since the reader takes that many lines
        // without looking for an end.
        std::string line = "  POLYGON " + std::to_string(polygon->GetRingCount());
        for (std::int32_t i = 0; i < polygon->GetRingCount(); ++i) {
            line += ' ';
            line += std::to_string(polygon->GetRing(i).count);
        }
        if (!PutFormatted("%s", line.c_str())) return false;
        for (std::int32_t r = 0; r < polygon->GetRingCount(); ++r) {
            const clsRingRange ring = polygon->GetRing(r);
            // A ring's points lie together in the polygon's one list from its first index on.
            // Writing the rings in turn lets the reader find the starts again by adding up the
            // counts.
            for (std::int32_t i = ring.first; i < ring.first + ring.count; ++i) {
                clsDPoint p;
                polygon->GetPoint(i, &p);
                if (!PutFormatted("    %.0f,%.0f", Mm(p.x), Mm(p.y))) return false;
            }
        }
        return true;
    }
    case CLASSID_CIRCULAR_ARC: {
        const auto* arc = static_cast<const clsCircularArc*>(element);
        const clsDPoint c = arc->GetCentre();
        if (arc->IsCircle())
            return PutFormatted("  CIRCLE %.0f,%.0f %.0f", Mm(c.x), Mm(c.y), Mm(arc->GetRadius()));
        BinaryAngle start = 0;
        std::uint32_t sweep = 0;
        arc->GetAngles(&start, &sweep);
        const double first = BinaryAngleToDegrees(start);
        // The end is start plus sweep and may pass 360, for instance 90 and 390 for a sweep of
        // 300; the reader gets the sweep back by subtracting.
        return PutFormatted("  ARC %.0f,%.0f %.0f %.3f %.3f", Mm(c.x), Mm(c.y), Mm(arc->GetRadius()),
                            Fixed3(first), Fixed3(first + SweepToDegrees(sweep)));
    }
    case CLASSID_TEXT:
    case CLASSID_ANNOTATION: {
        const auto* text = static_cast<const clsText*>(element);
        clsDPoint p;
        text->GetInsertionPoint(&p);
        // The size goes out in millimetres: 2500 micro-units print as 2.500, which FONTUNITS mm
        // turns into 2500 again. Quotes in the text are written as they are, because the reader
        // ends it at the last quote.
        return PutFormatted("  TEXT %.0f,%.0f %d %.3f %.3f %d %d '%s'", Mm(p.x), Mm(p.y),
                            static_cast<int>(text->GetFontCode()), Fixed3(text->GetFontSize() / 1000.0),
                            Fixed3(BinaryAngleToDegrees(text->GetAngle())), static_cast<int>(text->GetVAlignment()),
                            static_cast<int>(text->GetHAlignment()), text->GetText().c_str());
    }
    case CLASSID_SYMBOL: {
        const auto* symbol = static_cast<const clsSymbol*>(element);
        // The shape as held, so an unresolved name is written back and not the name of the default
        // shape shown in its stead.
        const clsShape* shape = symbol->GetHeldShape();
        if (!shape) return true;
        clsDPoint p;
        symbol->GetPoint(0, &p);
        return PutFormatted("  INSERT %.0f,%.0f %.3f %.3f %.3f %s", Mm(p.x), Mm(p.y), Fixed3(symbol->GetScaleX()),
                            Fixed3(symbol->GetScaleY()), Fixed3(BinaryAngleToDegrees(symbol->GetAngle())), shape->GetName());
    }
    default: return true;
    }
}

// ---- Removing a definition ----

bool clsSymbolFile::RewriteSymbolFile(const std::string& path, const char* shapeName) {
    // Copies the file line by line without the first definition of that name, including the
    // comment and units written by BeginAppend. Returns true only if a definition was removed and
    // the new file took the old one's place; in all other cases the old file stays.
    const std::string name = shapeName ? shapeName : "";
    clsLineFile source(SYMFILE_BUFFER_SIZE);
    if (!source.Open(platform::sys::normalizeSeparators(path), modeRead)) return false;
    // Creating and writing makes Open use a temporary, so the source can be read to its end while
    // the copy is written.
    if (!Open(path, modeCreate | modeWrite)) return false;

    const std::string marker = "# " + name + " Appended";
    bool skipping = false;
    bool removed = false;
    bool sound = true;
    int blanks = 0;
    std::vector<char> line(SYMFILE_MAX_LINE + 1);
    try {
        for (;;) {
            const std::int32_t got = source.ReadBlock(line.data(), static_cast<std::int32_t>(line.size()));
            const char* text = line.data();
            // Unlike NextLine, this keeps a last line that has no line end: it is handled like any
            // other and the loop stops after it.
            if (got == LINE_LAST && *text == '\0') break;
            if (got == LINE_CUT) {
                // Longer than a line may be: copied through whole, never cut or tested.
                if (!skipping) {
                    std::string whole = text;
                    std::int32_t more;
                    do {
                        more = source.ReadBlock(line.data(), static_cast<std::int32_t>(line.size()));
                        whole += line.data();
                    } while (more == LINE_CUT);
                    blanks = 0;
                    ++m_nLineNumber;
                    if (PutLine(whole.c_str()) != WRITE_DONE) {
                        sound = false;
                        break;
                    }
                } else {
                    // A long line inside the removed definition is read to its end, so that its
                    // tail is not taken for a line of its own.
                    while (source.ReadBlock(line.data(), static_cast<std::int32_t>(line.size())) == LINE_CUT) {
                    }
                }
                continue;
            }
            const char* start = SkipWhite(text);
            // Once a definition is removed, nothing more is tested and a second one of the same
            // name is copied.
            if (!removed) {
                // Skipping begins at the comment, so the unit lines between it and the DEFINE go
                // as well.
                if (std::strncmp(start, marker.c_str(), marker.size()) == 0) skipping = true;
                if (StartsWithNoCaseLocale(start, "DEFINE")) {
                    const std::size_t size = std::strlen(start) + 1;
                    std::unique_ptr<char[]> kind(new char[size]);
                    std::unique_ptr<char[]> defined(new char[size]);
                    if (ScanLine(start + 6, " %s %s", kind.get(), defined.get()) == 2)
                        skipping = TrimRight(defined.get()) == name;
                }
            }
            if (!skipping) {
                const bool blank = IsBlankLine(text);
                blanks = blank ? blanks + 1 : 0;
                // At most two blank lines in a row are copied, so the gaps round a removed
                // definition do not add up.
                if (!blank || blanks <= 2) {
                    ++m_nLineNumber;
                    if (PutLine(text) != WRITE_DONE) {
                        sound = false;
                        break;
                    }
                }
            } else if (StartsWithNoCaseLocale(start, "END")) {
                // The END line itself is dropped, and copying goes on with the line after it.
                skipping = false;
                removed = true;
            }
            if (got == LINE_LAST) break;
        }
    } catch (const FileException&) {
        sound = false;
    }
    // The source was only read, so there is nothing to flush and no failure to handle.
    source.Abort();
    if (!sound) m_bWriteFailed = true;
    // Nothing removed: the file stays as it was.
    if (!removed) m_bWriteFailed = true;
    try {
        Close();
    } catch (const FileException&) {
        sound = false;
    }
    // The flag is asked again because a failed rename inside Close sets it without throwing.
    return sound && removed && !m_bWriteFailed;
}
