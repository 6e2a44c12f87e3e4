// The plotter command interpreter: the command table, the prologue search and the command
// loop, decimal and encoded parameters, coordinate lists and the commands' handlers.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "modules/penplot_in/HPGLIMP.h"
#include "orbel/DPOINT.h"

namespace penplot {

using Command = HPGLImporter::Command;

// commands is kept in name order for the binary search in FindCommand. powers32 and powers64 hold
// 32^i and 64^i, the place values of an encoded number's digits, lowest digit first.
struct CommandTable {
    std::vector<Command> commands;
    double tenths[37];  // 10^-i
    double powers32[20];
    double powers64[20];
};

namespace {

constexpr std::int32_t MAX_PAIRS = 32767;
constexpr std::size_t MAX_LABEL = 2047;
constexpr std::size_t NUMBER_BUFFER = 256;
constexpr double DEGREES_PER_RADIAN = 180.0 / 3.14159265358979323846;

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(int c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }
// Blanks and line breaks count as part of a number's run, so they do not end a parameter. A plus
// sign or an exponent letter is not in the set and does end it.
bool IsDigitRun(int c) { return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ' ' || (c >= 9 && c <= 13); }
// These characters all lie below 63, the lowest digit of an encoded number, so they can be told
// from digits even in the middle of a number.
bool IsEncodedFlag(int c) { return c == ':' || c == '<' || c == '>' || c == '7' || c == ';'; }

// Casting a double that does not fit the integer type is undefined, so the limits are tested
// before the cast. NaN is the one value unequal to itself and becomes 0; 2.9 becomes 2 and 40000
// becomes 32767.
std::int16_t Clamp16(double v) {
    if (!(v == v)) return 0;
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return static_cast<std::int16_t>(v);
}

std::int32_t Clamp32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Compares exactly two characters without regard to case and needs no terminating null;
// FindCommand passes a bare two-character array.
int CompareNames(const char* a, const char* b) {
    for (int i = 0; i < 2; ++i) {
        const char x = Upper(static_cast<unsigned char>(a[i])), y = Upper(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Built once, on the first call, and not changed afterwards. That is why FindCommand can hand out
// pointers into the vector and why threads can share it.
const CommandTable& Table() {
    static CommandTable table;
    static std::once_flag built;
    std::call_once(built, [] {
        table.commands = HPGLImporter::CommandList();
        // The sort must use the same comparison as the lower_bound in FindCommand, or lookups
        // would miss commands that are present.
        std::sort(table.commands.begin(), table.commands.end(),
                  [](const Command& a, const Command& b) { return CompareNames(a.name, b.name) < 0; });
        double p = 1.0;
        for (double& t : table.tenths) {
            t = p;
            p /= 10.0;
        }
        for (int i = 0; i < 20; ++i) {
            // ldexp gives exact powers of two: 2^(5i) is 32^i and 2^(6i) is 64^i, so no rounding
            // creeps into the place values.
            table.powers32[i] = std::ldexp(1.0, 5 * i);
            table.powers64[i] = std::ldexp(1.0, 6 * i);
        }
    });
    return table;
}

}  // namespace

// The order here is free, since Table sorts its copy, but a name should occur once because the
// search returns a single entry. RA and RR share the handlers of EA and ER and so give the same
// closed outline.
std::vector<Command> HPGLImporter::CommandList() {
    using H = HPGLImporter;
    constexpr std::int16_t E = H::EMITS, S = H::SKIPS;
    return {
        {"IN", E, &H::DoIN},      {"DF", E, &H::DoDF},      {"IP", E, &H::DoIP},      {"SC", E, &H::DoSC},
        {"RO", E, &H::DoRO},      {"PS", E, &H::DoPS},      {"CR", E, &H::DoCR},      {"NP", E, &H::DoNP},
        {"PC", E, &H::DoPC},      {"SP", E, &H::DoSP},      {"LT", E, &H::DoLT},
        {"PA", H::CONTINUES_ABSOLUTE, &H::DoPA},            {"PR", H::CONTINUES_RELATIVE, &H::DoPR},
        {"PU", E, &H::DoPU},      {"PD", E, &H::DoPD},      {"PM", H::CONTINUES, &H::DoPM},
        {"AA", E, &H::DoAA},      {"AR", E, &H::DoAR},      {"AT", E, &H::DoAT},      {"RT", E, &H::DoRT},
        {"CI", E, &H::DoCI},      {"EA", E, &H::DoEA},      {"ER", E, &H::DoER},      {"RA", E, &H::DoEA},
        {"RR", E, &H::DoER},      {"PE", E, &H::DoPE},      {"EP", E, &H::DoNothing}, {"FP", E, &H::DoNothing},
        {"LB", E, &H::DoLB},      {"DT", E, &H::DoDT},      {"SI", E, &H::DoSI},      {"SR", E, &H::DoSR},
        {"DI", E, &H::DoDI},      {"DR", E, &H::DoDR},      {"LO", E, &H::DoLO},      {"IW", E, &H::DoIW},
        {"CO", S, &H::DoComment}, {"TR", S, &H::DoSkip},    {"SV", S, &H::DoSkip},    {"EW", S, &H::DoSkip},
        {"WG", S, &H::DoSkip},    {"BP", S, &H::DoSkip},    {"VS", S, &H::DoSkip},    {"SL", S, &H::DoSkip},
        {"SM", S, &H::DoSkip},    {"SS", S, &H::DoSkip},    {"TL", S, &H::DoSkip},    {"XT", S, &H::DoSkip},
        {"YT", S, &H::DoSkip},
    };
}

// Returns null when the pair names no command. The pointer refers to the shared table, so the
// caller must not free it.
const Command* HPGLImporter::FindCommand(char a, char b) const {
    const std::vector<Command>& commands = Table().commands;
    const char name[2] = {a, b};
    const auto at = std::lower_bound(commands.begin(), commands.end(), name,
                                     [](const Command& c, const char* n) { return CompareNames(c.name, n) < 0; });
    return at != commands.end() && CompareNames(at->name, name) == 0 ? &*at : nullptr;
}

// ---- the loop ----

bool HPGLImporter::Run(const Command& command) {
    m_Command[0] = command.name[0];
    m_Command[1] = command.name[1];
    // Lets the handler's first ReadNumber read. After that ReadNumber itself keeps the flag, which
    // stays set only while a comma follows.
    m_bMore = true;
    // A pen-down run is drawn before the handler starts, because handlers such as DoPU, DoPD and
    // Arc clear or restart m_Points. A list of one point is no line and is left alone.
    if (command.kind >= EMITS && !m_bPenUp && m_Points.size() > 1) EmitPointList();
    return (this->*command.handler)();
}

// Looks for two adjacent letters that name a command, starting within the first m_nPrologue bytes,
// and runs that command. The result is the handler's own, so a first command with bad parameters
// also makes the search fail. With a limit of 0 nothing is found.
bool HPGLImporter::FindFirstCommand() {
    for (;;) {
        if (m_bEnd || Position() >= static_cast<std::uint64_t>(m_nPrologue)) return false;
        const int first = ReadChar();
        if (m_bEnd) return false;
        if (!IsLetter(first)) continue;
        for (;;) {
            const int partner = ReadChar();
            if (m_bEnd || !IsLetter(partner)) break;
            if (const Command* command = FindCommand(static_cast<char>(first), static_cast<char>(partner)))
                return Run(*command);
            // The first letter stays the candidate; the next character is tried as its partner.
            if (Position() >= static_cast<std::uint64_t>(m_nPrologue)) return false;
        }
    }
}

// Handler results are ignored here, so a command with bad parameters does not stop the plot.
// Whatever it leaves unread up to the next letter, such as digits, commas or a semicolon, is
// passed over by the letter test.
void HPGLImporter::RunCommands() {
    while (!m_bEnd) {
        const int c = ReadChar();
        if (m_bEnd) break;
        if (!IsLetter(c)) continue;
        const int d = ReadChar();
        const Command* command = FindCommand(static_cast<char>(c), static_cast<char>(d));
        if (!command) {
            // If the second character was a semicolon or a control character, the unknown command
            // has already ended. Skipping further would then eat into the command after it.
            if (d != ';' && d >= 32) SkipParameters();
            continue;
        }
        Run(*command);
    }
    // A pen-down run the file ends in is drawn too.
    if (!m_bPenUp && m_Points.size() > 1) EmitPointList();
}

// Ends behind a semicolon or control character, or in front of a letter. The letter is pushed back
// because it begins the next command.
void HPGLImporter::SkipParameters() {
    while (!m_bEnd) {
        const int c = ReadChar();
        if (m_bEnd) return;
        if (IsLetter(c)) {
            PushBack(c);
            return;
        }
        if (c < 32 || c == ';') return;
    }
}

// ---- parameters ----

bool HPGLImporter::ReadNumber(double* value) {
    if (!m_bMore) return false;
    char text[NUMBER_BUFFER];
    std::size_t n = 0;
    int c = 0;
    // The first 255 characters of an overlong run are kept; the rest is read past.
    for (;;) {
        c = ReadChar();
        if (m_bEnd || !IsDigitRun(c)) break;
        if (n < NUMBER_BUFFER - 1) text[n++] = static_cast<char>(c);
    }
    // A letter belongs to the next command and must be read again; other separators are used up
    // here.
    if (IsLetter(c)) PushBack(c);
    m_bMore = !m_bEnd && c == ',';
    std::size_t start = 0;
    while (start < n && (text[start] == ' ' || (text[start] >= 9 && text[start] <= 13))) ++start;
    double v = 0.0;
    // from_chars does not depend on the locale, so a point is the decimal sign everywhere. It
    // skips no leading blanks, hence the loop before it. An empty parameter or a number out of
    // range gives an error and so false.
    const auto result = std::from_chars(text + start, text + n, v);
    if (result.ec != std::errc() || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

bool HPGLImporter::ReadInt(std::int32_t* value) {
    double v = 0.0;
    if (!ReadNumber(&v)) return false;
    *value = Clamp32(std::trunc(v));
    return true;
}

// Relative moves start at m_Current, which is already in output coordinates, so only the offset is
// scaled. The quarter turn is counterclockwise: with scales of 1 and origin 0, the pair 10,20
// becomes -20,10.
clsDPoint HPGLImporter::Map(double x, double y, bool absolute) const {
    const double ox = absolute ? m_dOriginX : m_Current.x;
    const double oy = absolute ? m_dOriginY : m_Current.y;
    if (m_bQuarterTurn) return clsDPoint(ox - y * m_dScaleY, x * m_dScaleX + oy, UNASSIGNED_DOUBLE, 3);
    return clsDPoint(x * m_dScaleX + ox, y * m_dScaleY + oy, UNASSIGNED_DOUBLE, 3);
}

// Appends up to count points and returns how many were complete; an x without its y is dropped.
// m_Current moves with each pair, so relative pairs add up: 1,0,1,0 from the origin gives 1,0 and
// then 2,0.
std::int32_t HPGLImporter::ReadPairs(std::int32_t count, bool absolute) {
    std::int32_t n = 0;
    while (n < count) {
        double x = 0.0, y = 0.0;
        if (!ReadNumber(&x) || !m_bMore || !ReadNumber(&y)) break;
        m_Current = Map(x, y, absolute);
        m_Points.push_back(m_Current);
        ++n;
        if (!m_bMore) break;
    }
    return n;
}

// Digits come lowest first, and the last one is marked by lying in the upper range. The lowest bit
// of the whole number is the sign and the value sits above it, which a multiplier of 0.5 undoes.
// In base 64, 100 is sent as 200 = 8 + 3 * 64, so as bytes 71 and 194; -5 is sent as 11, the
// single byte 202.
bool HPGLImporter::ReadEncoded(double multiplier, double* value) {
    const CommandTable& table = Table();
    const bool base32 = m_nEncodedBase == 32;
    const double* powers = base32 ? table.powers32 : table.powers64;
    const int last = base32 ? 95 : 191;
    double n = 0.0;
    bool odd = false;
    int place = 0;
    for (;;) {
        const int c = ReadChar();
        if (m_bEnd) {
            // The semicolon put back makes the callers' loops see a normal end of the command.
            PushBack(';');
            return false;
        }
        // Must come before the test for characters below 63, which would swallow these flags as
        // blanks. The flag goes back so that DoPE can act on it, and the unfinished number is
        // lost.
        if (IsEncodedFlag(c) || c == '=') {
            PushBack(c);
            return false;
        }
        if (c < 63) continue;  // line breaks and blanks inside a number
        const int digit = c < last ? c - 63 : c - last;
        // Only the first digit can be odd in the whole number, since higher places are multiples
        // of 32 or 64.
        if (place == 0) odd = (digit & 1) != 0;
        // Digits past the twentieth are read past.
        if (place < 20) n += digit * powers[place];
        ++place;
        if (c >= last) break;
    }
    *value = odd ? -(n - 1.0) * multiplier : n * multiplier;
    return true;
}

// An equals sign makes this one pair absolute; without it the pair is relative to m_Current. False
// means a flag, the end of the data or a broken number, and in those cases neither m_Current nor
// m_Points has changed.
bool HPGLImporter::ReadEncodedPair(double multiplier) {
    int c = ReadChar();
    while (!m_bEnd && c < 63 && !IsEncodedFlag(c) && c != '=') c = ReadChar();
    if (m_bEnd) {
        PushBack(';');
        return false;
    }
    const bool absolute = c == '=';
    if (!absolute) {
        // Either the first digit of x, which ReadEncoded must see, or a flag that is left for the
        // loop in DoPE.
        PushBack(c);
        if (IsEncodedFlag(c)) return false;
    }
    double x = 0.0, y = 0.0;
    if (!ReadEncoded(multiplier, &x) || !ReadEncoded(multiplier, &y)) return false;
    m_Current = Map(x, y, absolute);
    m_Points.push_back(m_Current);
    return true;
}

// ---- state ----

void HPGLImporter::Defaults() {
    m_nTerminator = 3;
    m_dDirection = 0.0;
    m_nHOrigin = 0;
    m_nVOrigin = 1;
    m_bAbsolute = true;
    m_strStyle.clear();
}

void HPGLImporter::Initialise() {
    // Colours already held in slots 0 to 8 are kept; only newly added slots get palette entry 0.
    // After this the table has exactly nine slots.
    m_Pens.resize(9, 0);
    m_nPen = 0;
    m_nLineType = 0;
    SelectMapping();
    m_dCharWidth = 0.187;
    m_dCharHeight = 0.269;
    // A plotter unit is 0.025 mm, 40 to the millimetre. DoSC replaces these values with the size
    // of a user unit.
    m_dUnitX = m_dUnitY = 0.025;
    for (int i = 0; i < 3; ++i) {
        m_Black[i] = 0.0;
        m_White[i] = 255.0;
    }
    m_P1x = 623;
    m_P1y = 521;
    m_P2x = 10603;
    m_P2y = 7721;
    m_Current = clsDPoint(0.0, 0.0, UNASSIGNED_DOUBLE, 3);
    m_strStyle.clear();
    m_bPenUp = true;
}

// ---- handlers ----

bool HPGLImporter::DoIN() {
    Initialise();
    return true;
}

bool HPGLImporter::DoDF() {
    Defaults();
    return true;
}

// Takes all four corner values or, with fewer, the default frame. Scales already worked out stay
// as they are; the new frame is used by the next SC, SR or DR.
bool HPGLImporter::DoIP() {
    double v[4];
    int n = 0;
    while (n < 4 && ReadNumber(&v[n])) ++n;
    if (n < 4) {
        m_P1x = 623;
        m_P1y = 521;
        m_P2x = 10603;
        m_P2y = 7721;
    } else {
        m_P1x = v[0];
        m_P1y = v[1];
        m_P2x = v[2];
        m_P2y = v[3];
    }
    return true;
}

// Spreads the frame from P1 to P2 over the user's range. The default frame is 10603 - 623 = 9980
// units or 249.5 mm wide, so a range of 0 to 1000 makes one user unit 0.2495 mm. With fewer than
// four values the plain plotter unit returns, and type 2 changes nothing.
bool HPGLImporter::DoSC() {
    double v[4];
    int n = 0;
    while (n < 4 && ReadNumber(&v[n])) ++n;
    double type = 0.0;
    if (n == 4 && !ReadNumber(&type)) type = 0.0;
    if (type == 2.0) return true;
    double ux = 0.025, uy = 0.025;
    if (n == 4) {
        ux = (m_P2x - m_P1x) * 0.025 / (v[1] - v[0]);
        uy = (m_P2y - m_P1y) * 0.025 / (v[3] - v[2]);
        // An empty range (or frame) gives no scale at all.
        if (!std::isfinite(ux) || !std::isfinite(uy) || ux == 0.0 || uy == 0.0) return false;
        if (type == 1.0) ux = uy = std::max(ux, uy);
    }
    // Scale divided by unit is the factor set through PLOTSCALE, which must outlive the change of
    // unit. So the old unit has to be read here before the next line overwrites it, and it must
    // never be zero.
    m_dScaleX = ux * (m_dScaleX / m_dUnitX);
    m_dUnitX = ux;
    m_dScaleY = uy * (m_dScaleY / m_dUnitY);
    m_dUnitY = uy;
    return true;
}

bool HPGLImporter::DoRO() {
    double angle = 0.0;
    if (!ReadNumber(&angle)) angle = 0.0;
    if (angle != 0.0 && angle != 90.0 && angle != 180.0 && angle != 270.0) return false;
    SelectMapping();
    return true;
}

bool HPGLImporter::DoPS() {
    double a = 0.0, b = 0.0;
    if (!ReadNumber(&a) || !ReadNumber(&b)) return false;
    m_P1x = 623;
    m_P1y = 521;
    m_P2x = 623 + b;
    m_P2y = 521 + a;
    return true;
}

// The six values alternate black and white for one channel after another, red first. With none the
// range goes back to 0 to 255; one to five are refused and leave the old range in place.
bool HPGLImporter::DoCR() {
    double v[6];
    int n = 0;
    while (n < 6 && ReadNumber(&v[n])) ++n;
    if (n == 0) {
        for (int i = 0; i < 3; ++i) {
            m_Black[i] = 0.0;
            m_White[i] = 255.0;
        }
        return true;
    }
    if (n < 6) return false;
    for (int i = 0; i < 3; ++i) {
        m_Black[i] = v[2 * i];
        m_White[i] = v[2 * i + 1];
    }
    return true;
}

bool HPGLImporter::DoNP() {
    std::int32_t n = 8;
    if (!ReadInt(&n)) n = 8;
    for (std::int32_t pen = 1; pen < n && static_cast<std::size_t>(pen) < m_Pens.size(); ++pen) LoadPen(pen);
    return true;
}

// With no parameters pens 1 to 7 are reloaded from the settings, with a pen alone just that pen,
// and with three channels the pen is set from them. SelectStyle follows because the current pen
// may be the one that changed.
bool HPGLImporter::DoPC() {
    std::int32_t pen = 0;
    if (!ReadInt(&pen)) {
        for (std::int32_t p = 1; p <= 7; ++p) LoadPen(p);
        SelectStyle();
        return true;
    }
    if (pen < 0 || static_cast<std::size_t>(pen) >= m_Pens.size()) return false;
    double rgb[3];
    if (!ReadNumber(&rgb[0])) {
        LoadPen(pen);
        SelectStyle();
        return true;
    }
    if (!ReadNumber(&rgb[1]) || !ReadNumber(&rgb[2])) return false;
    std::uint32_t colour = 0;
    for (int i = 0; i < 3; ++i) {
        const double range = m_White[i] - m_Black[i];
        if (range == 0.0) return false;
        // Held within the channel, so one channel never spills into the next.
        const double channel = std::trunc((rgb[i] - m_Black[i]) * 255.0 / range);
        const auto byte = static_cast<std::uint32_t>(std::clamp(channel, 0.0, 255.0));
        colour |= byte << (8 * i);
    }
    m_Pens[static_cast<std::size_t>(pen)] = NearestPaletteEntry(colour);
    SelectStyle();
    return true;
}

// Pen 0, which is also the result of a missing parameter, lifts the pen and leaves the last style
// selected.
bool HPGLImporter::DoSP() {
    double pen = 0.0;
    if (!ReadNumber(&pen)) pen = 0.0;
    m_nPen = Clamp16(pen);
    if (m_nPen == 0) m_bPenUp = true;
    else SelectStyle();
    return true;
}

bool HPGLImporter::DoLT() {
    double type = 0.0;
    if (!ReadNumber(&type)) type = 0.0;
    double rest = 0.0;
    while (ReadNumber(&rest)) {
    }
    m_nLineType = Clamp16(type);
    SelectStyle();
    return true;
}

// The mode set here also governs later PU and PD pairs. m_Points is not cleared, so the pairs
// extend a run that is under way.
bool HPGLImporter::DoPA() {
    m_bAbsolute = true;
    ReadPairs(MAX_PAIRS, true);
    return true;
}

bool HPGLImporter::DoPR() {
    m_bAbsolute = false;
    ReadPairs(MAX_PAIRS, false);
    return true;
}

bool HPGLImporter::DoPU() {
    m_bPenUp = true;
    // Nothing drawn is lost, as Run has already emitted a pen-down run. The pairs read next move
    // the pen and are stored, but Run and RunCommands draw the list only while the pen is down.
    m_Points.clear();
    ReadPairs(MAX_PAIRS, m_bAbsolute);
    return true;
}

bool HPGLImporter::DoPD() {
    m_bPenUp = false;
    // The run starts where the pen stands, so the first pair yields a segment. Two PD commands in
    // a row give two polylines that meet at this point.
    m_Points.assign(1, m_Current);
    ReadPairs(MAX_PAIRS, m_bAbsolute);
    return true;
}

bool HPGLImporter::DoPM() {
    std::int32_t n = 0;
    if (!ReadInt(&n)) n = 0;
    // Repeating the first point closes the polygon; EmitPolyline recognises the equal ends and
    // turns them into its closed flag.
    if (n != 0 && !m_Points.empty()) m_Points.push_back(m_Points.front());
    return true;
}

bool HPGLImporter::Arc(bool absolute) {
    const clsDPoint from = m_Current;
    m_Points.clear();
    double sweep = 0.0;
    // ReadPairs moves m_Current to the centre, so the pen position is saved beforehand and put
    // back if a parameter is missing.
    if (ReadPairs(1, absolute) < 1 || !ReadNumber(&sweep)) {
        m_Current = from;
        return false;
    }
    const clsDPoint centre = m_Current;
    const double r = std::hypot(from.x - centre.x, from.y - centre.y);
    double start = std::atan2(from.y - centre.y, from.x - centre.x) * DEGREES_PER_RADIAN;
    if (start < 0.0) start += 360.0;
    // The extra turn keeps moderate negative sweeps above zero. From 300 with a sweep of 90 the
    // end is 750, and two turns off leave 30.
    double end = start + sweep + 360.0;
    // Whole turns off at once: the same as taking 360 away while the end passes it.
    if (end > 360.0) end -= 360.0 * std::ceil((end - 360.0) / 360.0);
    // The arc is handed over with a positive sweep, so a clockwise one is started from its end:
    // from 90 by -180 becomes 180 degrees starting at 270.
    if (!m_bPenUp) EmitArc(centre, r, sweep >= 0.0 ? start : end, std::fabs(sweep));
    const double radians = end / DEGREES_PER_RADIAN;
    m_Current = clsDPoint(centre.x + r * std::cos(radians), centre.y + r * std::sin(radians), UNASSIGNED_DOUBLE, 3);
    return true;
}

bool HPGLImporter::DoAA() { return Arc(true); }
bool HPGLImporter::DoAR() { return Arc(false); }

bool HPGLImporter::ThreePoint(bool absolute) {
    m_Points.clear();
    return ReadPairs(2, absolute) == 2;
}

bool HPGLImporter::DoAT() { return ThreePoint(true); }
bool HPGLImporter::DoRT() { return ThreePoint(false); }

bool HPGLImporter::DoCI() {
    double r = 0.0;
    if (!ReadNumber(&r)) return false;
    // The scale can be negative when SC reverses an axis, hence the absolute value. The circle is
    // drawn whether the pen is up or down, and m_Current stays at its centre.
    EmitArc(m_Current, std::fabs(r * m_dScaleX), 0.0, 360.0);
    return true;
}

bool HPGLImporter::Rectangle(bool absolute) {
    const clsDPoint from = m_Current;
    m_Points.clear();
    if (ReadPairs(1, absolute) < 1) return false;
    const clsDPoint c = m_Current;
    // Goes round the outline, so neighbours share an edge: from 0,0 to 10,5 it is 10,5, then 0,5,
    // then 0,0, then 10,0.
    const clsDPoint corners[4] = {c, clsDPoint(from.x, c.y, UNASSIGNED_DOUBLE, 3), from,
                                  clsDPoint(c.x, from.y, UNASSIGNED_DOUBLE, 3)};
    EmitPolyline(corners, 4, true);
    return true;
}

bool HPGLImporter::DoEA() { return Rectangle(true); }
bool HPGLImporter::DoER() { return Rectangle(false); }

// Letters are digits inside this command, so only a semicolon or the end of the file finishes it.
// Base 64 and the multiplier 0.5 are set anew for each PE; flags change them from there on.
bool HPGLImporter::DoPE() {
    m_nEncodedBase = 64;
    double multiplier = 0.5;
    for (;;) {
        const int c = ReadChar();
        if (m_bEnd || c == ';') break;
        if (c == '7') {
            m_nEncodedBase = 32;
        } else if (c == ':') {
            double pen = 0.0;
            if (ReadEncoded(0.5, &pen)) {
                m_nPen = Clamp16(std::trunc(pen));
                SelectStyle();
            }
        } else if (c == '<') {
            // The line so far is drawn before the pen-up move. The pair read next then becomes the
            // first point of the following run.
            if (m_Points.size() > 1) EmitPointList();
            m_Points.clear();
            ReadEncodedPair(multiplier);
        } else if (c == '>') {
            double n = 0.0;
            if (ReadEncoded(0.5, &n)) {
                const double k = std::ceil(n * 3.33);
                // Held to 0 to 36, the valid indices of tenths; a NaN is caught before the cast.
                const int digits = k <= 0.0 || !(k == k) ? 0 : (k >= 36.0 ? 36 : static_cast<int>(k));
                multiplier = 0.5 * Table().tenths[digits];
            }
        } else {
            PushBack(c);
            // A run goes on from where the pen stands.
            if (m_Points.empty()) m_Points.push_back(m_Current);
            while (ReadEncodedPair(multiplier)) {
            }
        }
        if (m_Points.size() > 1) EmitPointList();
    }
    return true;
}

// Text runs to the terminator, not to a semicolon, so labels may contain semicolons. The
// terminator is tested first because its default, 3, is itself a control character that the next
// test would drop. Text over the limit is still read, or its letters would run as commands.
bool HPGLImporter::DoLB() {
    std::string text;
    for (;;) {
        const int c = ReadChar();
        if (m_bEnd || c == m_nTerminator) break;
        if (c < 32 || c == 127) continue;
        if (text.size() < MAX_LABEL) text.push_back(static_cast<char>(c));
    }
    EmitText(text);
    return true;
}

// Read as a raw character, since a letter or digit can be the terminator too. At the end of the
// file the old one stays.
bool HPGLImporter::DoDT() {
    const int c = ReadChar();
    if (!m_bEnd) m_nTerminator = c;
    return true;
}

bool HPGLImporter::DoSI() {
    double w = 0.0, h = 0.0;
    if (ReadNumber(&w) && ReadNumber(&h)) {
        m_dCharWidth = w;
        m_dCharHeight = h;
    } else {
        m_dCharWidth = 0.187;
        m_dCharHeight = 0.269;
    }
    return true;
}

bool HPGLImporter::DoSR() {
    double w = 0.0, h = 0.0;
    if (!ReadNumber(&w)) {
        w = 0.75;
        h = 1.5;
    } else if (!ReadNumber(&h)) {
        return false;
    }
    // The parameters are percentages of the frame, and 0.0025 is a plotter unit in centimetres.
    // With the default frame, a height of 1.5 gives 7200 * 0.015 * 0.0025 = 0.27, close to the
    // default of DoSI.
    m_dCharWidth = (m_P2x - m_P1x) * w * 0.01 * 0.0025;
    m_dCharHeight = (m_P2y - m_P1y) * h * 0.01 * 0.0025;
    return true;
}

bool HPGLImporter::DoDI() {
    double run = 0.0, rise = 0.0;
    if (!ReadNumber(&run)) {
        m_dDirection = 0.0;
        return true;
    }
    if (!ReadNumber(&rise)) return false;
    // atan2 takes the rise first and handles a run of zero: 0,1 gives 90 degrees.
    m_dDirection = std::atan2(rise, run) * DEGREES_PER_RADIAN;
    return true;
}

bool HPGLImporter::DoDR() {
    double run = 0.0, rise = 0.0;
    if (!ReadNumber(&run) || !ReadNumber(&rise)) {
        m_dDirection = 0.0;
        return true;
    }
    // Run and rise are percentages of the frame's width and height, so the angle depends on its
    // shape: 1,1 on the default frame gives about 35.8 degrees, not 45.
    m_dDirection = std::atan2((m_P2y - m_P1y) * rise * 0.01, (m_P2x - m_P1x) * run * 0.01) * DEGREES_PER_RADIAN;
    return true;
}

bool HPGLImporter::DoLO() {
    std::int32_t n = 1;
    if (!ReadInt(&n)) n = 1;
    // Brings 11 to 21 onto 1 to 11, so the index below stays within the eleven entries; 10 itself
    // is refused. Origin 14 becomes 4 and gives horizontal 1 and vertical 1.
    if (n >= 11 && n <= 21) n -= 10;
    else if (n < 1 || n > 9) return false;
    static constexpr std::int32_t horizontal[11] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 0, 0};
    static constexpr std::int32_t vertical[11] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2};
    const auto i = static_cast<std::size_t>(n - 1);
    m_nHOrigin = horizontal[i];
    m_nVOrigin = vertical[i];
    return true;
}

bool HPGLImporter::DoIW() {
    double v = 0.0;
    for (int i = 0; i < 4; ++i)
        if (!ReadNumber(&v)) return false;
    return true;
}

bool HPGLImporter::DoComment() {
    int c = ReadChar();
    while (!m_bEnd && (c == ' ' || (c >= 9 && c <= 13))) c = ReadChar();
    if (m_bEnd) return true;
    if (c == '"' || c == '\'') {
        const int quote = c;
        // Quoted text is read to the same quote mark, since letters inside it would otherwise be
        // taken for commands.
        while (!m_bEnd && ReadChar() != quote) {
        }
        return true;
    }
    if (IsLetter(c)) PushBack(c);
    return true;
}

bool HPGLImporter::DoSkip() {
    SkipParameters();
    return true;
}

}  // namespace penplot
