/*
 * Reads a DXF drawing as pairs of lines, a group code and its value, and passes what it finds to
 * an IDXFParserOutput. Read() walks the sections, and the methods below it pull pairs through
 * ReadPair(). They share one convention: a method ends with the next code 0 pair already read, so
 * m_nCode and the reader's text name what follows. Finished entities go through Place(), which
 * stores them in the open block or sends them out. If the output does not keep blocks itself, they
 * are held in m_Blocks and Explode() copies them out at each insert. A false return ends the whole
 * reading.
 */
#include "core/exchange/DXFPARSE.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "orbel/GEORECT_ARC.h"

namespace dxfparse {

constexpr std::int32_t PROGRESS_LINES = 750;
constexpr std::int16_t CIRCLE_POINTS = 64;
constexpr std::int16_t ARC_POINTS = 32;

// The order matches the enum below and is also the order Read() demands of a file: sections may be
// absent, but none may follow one with a higher index.
constexpr const char* SECTIONS[] = {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};
enum { HEADER, CLASSES, TABLES, BLOCKS, ENTITIES, OBJECTS, SECTION_COUNT };

// A half turn is 2147483648 units, so a full turn is 2 to the power 32 and unsigned 32-bit sums
// wrap round the circle by themselves.
constexpr double BINARY_PER_RADIAN = 2147483648.0 / std::numbers::pi;

// The sweep from start to end degrees: the difference when end is past start, else one
// binary unit less than the counter-clockwise way round (equal angles: all but one unit).
std::uint32_t SweepOf(double startDegrees, double endDegrees) {
    const auto start = static_cast<std::uint32_t>(DegreesToBinaryAngle(startDegrees));
    const auto end = static_cast<std::uint32_t>(DegreesToBinaryAngle(endDegrees));
    // The degrees are compared, not the binary values, which wrap: -90 to 90 is 0xC0000000 to
    // 0x40000000, and the unsigned difference is still the right 0x80000000.
    if (endDegrees > startDegrees) return end - start;
    // The complement equals end - start - 1 modulo 2 to the power 32. From 270 to 90 degrees,
    // start - end is 0x80000000 and the sweep 0x7FFFFFFF; equal angles give 0xFFFFFFFF, not 0.
    return ~(start - end);
}

// Text control codes: underline toggles, overline marks dropped, the diameter, degree,
// plus-minus and percent signs.
void DecodeControlCodes(std::string& text, bool* underline) {
    std::size_t at = 0;
    while ((at = text.find("%%", at)) != std::string::npos) {
        // A "%%" at the very end has no letter to decode and stays in the text.
        if (at + 2 >= text.size()) break;
        const char c = text[at + 2];
        const char* replacement = nullptr;
        switch (c) {
            case 'u':
            case 'U':
                *underline = !*underline;
                replacement = "";
                break;
            case 'o':
            case 'O':
                replacement = "";
                break;
            case 'c':
            case 'C':
                replacement = "#";
                break;
            case 'd':
            case 'D':
                replacement = "'";
                break;
            case 'p':
            case 'P':
                replacement = "+-";
                break;
            case '%':
                replacement = "%";
                break;
            default:
                // An unknown code stays as written; the search only moves past its two percent
                // signs.
                at += 2;
                continue;
        }
        text.replace(at, 3, replacement);
        // The search goes on behind the replacement, so a percent sign just produced cannot join
        // with the next one: "%%%%d" becomes "%%d" and is not decoded again into a degree sign.
        at += std::strlen(replacement);
    }
}

}  // namespace dxfparse

clsDXFParser::clsDXFParser(const clsDXFParserOptions& options) : m_Options(options) {}

clsDXFParser::~clsDXFParser() = default;

bool clsDXFParser::Open(const std::string& path) { return m_Reader.Open(path); }

void clsDXFParser::OpenBytes(std::string bytes) {
    m_Reader.OpenBytes(std::make_shared<const std::string>(std::move(bytes)));
}

std::string clsDXFParser::ErrorText() const {
    char head[64];
    // The line is the reader's counter, which may be past the fault: an entity is judged only
    // after the first pair of the next one has been read.
    std::snprintf(head, sizeof head, "Error reading DXF on or before line %ld:\n", static_cast<long>(m_Reader.Line()));
    return head + m_strMessage + "\n";
}

// Returns false so that a caller can end with it in one statement. An empty message stores
// nothing, so when the output refuses an entity without giving a reason, Read() still supplies the
// name of the section.
bool clsDXFParser::Fail(const std::string& message) {
    // The first, most particular, message is the one told.
    if (m_strMessage.empty()) m_strMessage = message;
    return false;
}

// ---- Line level ----

bool clsDXFParser::ReadLine(bool raw) {
    // The test is made before the read, so the output first hears of progress with 749 lines read,
    // then every 750 lines.
    if (m_Reader.Line() % dxfparse::PROGRESS_LINES == dxfparse::PROGRESS_LINES - 1 && m_pOutput)
        m_pOutput->Progress(m_Reader.Position(), m_Reader.Length());
    return m_Reader.ReadLine(raw);
}

bool clsDXFParser::ReadPair(bool rawText) {
    // A number that was no finite value ends the reading at the next pair.
    if (m_bBadNumber) return false;
    // ReadExtended() can hand back a pair it could not use. The code and text are still in place,
    // so giving it again only means not reading on.
    if (m_bHeld) {
        m_bHeld = false;
        return true;
    }
    if (!ReadLine(false)) return false;
    m_nCode = static_cast<std::int16_t>(dxfparse::ParseInteger(m_Reader.Text()));
    // Only the value of group 1 may keep its blanks, and only where the caller asks; names and
    // numbers are trimmed in any case.
    return ReadLine(rawText && m_nCode == 1);
}

// Catches infinity and NaN as well as ordinates too large for the map. The caller gets 0 and needs
// no test of its own: its loop must read another pair before it can end, and that read fails, so
// the 0 does not get as far as Place().
double clsDXFParser::Checked(double value) const {
    if (!std::isfinite(value) || std::fabs(value) >= MAX_ORDINATE) {
        m_bBadNumber = true;
        return 0.0;
    }
    return value;
}
double clsDXFParser::Real() const { return Checked(dxfparse::ParseReal(m_Reader.Text())); }
std::int32_t clsDXFParser::Integer() const { return dxfparse::ParseInteger(m_Reader.Text()); }
// Scaled first, then moved: with a scale of 2 and a translation of 100, a 5 in the file becomes
// 110. The result is checked again because a valid number can leave the range by scaling.
double clsDXFParser::X() const { return Checked(Real() * m_Options.scale + m_Options.translation.x); }
double clsDXFParser::Y() const { return Checked(Real() * m_Options.scale + m_Options.translation.y); }
// A height is scaled but not moved. When heights are not wanted it gets the unassigned mark, which
// later steps test for before they calculate with z.
double clsDXFParser::Z() const { return m_Options.readZ ? Checked(Real() * m_Options.scale) : UNASSIGNED_DOUBLE; }

// Reads hexadecimal digits of either case and passes over other characters, so "2F" gives 47. Each
// digit shifts the value by four bits, so of more than eight digits the last eight remain.
std::uint32_t clsDXFParser::Handle() const {
    std::uint32_t value = 0;
    for (char ch : m_Reader.Text()) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (c >= '0' && c <= '9')
            value = (value << 4) | static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            value = (value << 4) | static_cast<std::uint32_t>(c - 'A' + 10);
    }
    return value;
}

// ---- Sections ----

bool clsDXFParser::FindSection() {
    // Reads past whatever stands before the next code 0 pair. On success the text is either "EOF"
    // or the section's name, and Read() tells the two apart by the text alone.
    do {
        if (!ReadPair()) return false;
    } while (m_nCode != 0);
    if (m_Reader.Text() == "EOF") return true;
    if (m_Reader.Text() != "SECTION") return false;
    if (!ReadPair()) return false;
    return m_nCode == 2;
}

bool clsDXFParser::Read(IDXFParserOutput& output) {
    m_pOutput = &output;
    m_strMessage.clear();
    m_Reader.SetMaxLineLength(m_Options.maxLineLength);
    bool done[dxfparse::SECTION_COUNT] = {};
    int last = -1;
    if (!FindSection()) return Fail("Can't find start of section");
    for (;;) {
        if (m_Reader.Text() == "EOF") return true;
        int index = -1;
        for (int i = 0; i < dxfparse::SECTION_COUNT; ++i)
            if (m_Reader.Text() == dxfparse::SECTIONS[i]) index = i;
        if (index < 0) return Fail("Unrecognised section type");
        if (done[index]) return Fail("Section type aready read");
        if (index < last) return Fail("Section in incorrect order");
        done[index] = true;
        last = index;
        bool ok = false;
        switch (index) {
            case dxfparse::HEADER: ok = ReadHeader(); break;
            case dxfparse::TABLES: ok = ReadTables(); break;
            case dxfparse::BLOCKS:
                // ReadBlock() and ReadEndBlock() refuse to work without this flag, so a BLOCK
                // inside ENTITIES is an error although both sections share ReadEntities().
                m_bInBlocksSection = true;
                ok = ReadEntities();
                m_bInBlocksSection = false;
                break;
            case dxfparse::ENTITIES: ok = ReadEntities(); break;
            default: ok = SkipSection(); break;
        }
        // Fail() keeps an earlier message, so this one is told only when nothing below has given a
        // more exact reason.
        if (!ok) return Fail(std::string("Error reading section ") + dxfparse::SECTIONS[index]);
        m_pOutput->SectionDone(dxfparse::SECTIONS[index]);
        if (!FindSection()) return Fail("Can't find start of section");
    }
}

bool clsDXFParser::SkipSection() {
    // Code and text are both tested, since "ENDSEC" may also occur as the value of another group.
    do {
        if (!ReadPair()) return false;
    } while (m_nCode != 0 || m_Reader.Text() != "ENDSEC");
    return true;
}

bool clsDXFParser::ReadHeader() {
    clsDPoint lower(0.0, 0.0), upper(0.0, 0.0);
    std::int32_t handling = 0;
    std::uint32_t seed = 0;
    if (!ReadPair()) return false;
    while (m_nCode != 0) {
        if (m_nCode != 9) {
            if (!ReadPair()) return false;
            continue;
        }
        const std::string variable = m_Reader.Text();
        const bool isLower = variable == "$EXTMIN" || variable == "$LIMMIN";
        const bool isUpper = variable == "$EXTMAX";
        // Takes the groups of one variable. A code 9 pair ends it and is not lost: the outer loop
        // finds it as the current pair and starts the next variable with it.
        for (;;) {
            if (!ReadPair()) return false;
            if (m_nCode == 0 || m_nCode == 9) break;
            if (isLower || isUpper) {
                clsDPoint& p = isLower ? lower : upper;
                if (m_nCode == 10) p.x = X();
                if (m_nCode == 20) p.y = Y();
            } else if (variable == "$HANDLING" && m_nCode == 70) {
                handling = Integer();
            } else if (variable == "$HANDSEED" && m_nCode == 5) {
                seed = Handle();
            }
        }
    }
    if (m_Reader.Text() != "ENDSEC") return false;
    // Equal corners, as when the header gives no extents at all, say nothing about the drawing's
    // size, so none is reported.
    if (lower.x != upper.x || lower.y != upper.y) {
        const double s = std::max(upper.x - lower.x, upper.y - lower.y);
        long n = 0;
        // This is the base 2 logarithm of the extent over 1e9, rounded. An extent of 1e9 gives n =
        // 0 and size -2, and 4e9 gives n = 2 and size 0; below about 3.5e8 the clamp holds the
        // size at -4. The test on s keeps log10 away from zero and negative extents, for which n
        // stays 0.
        if (s > 0) n = std::lround(std::log10(s / 1e9) / std::log10(2.0));
        const long size = std::clamp(n - 2, -4L, 1L);
        m_pOutput->CharacteristicSize(static_cast<std::int16_t>(size));
    }
    m_pOutput->Header(handling, seed);
    return true;
}

bool clsDXFParser::ReadTables() {
    for (;;) {
        if (!ReadPair()) return false;
        if (m_nCode == 0) {
            // The table's name comes in a group 2 of its own, so the loop goes on to fetch it. Any
            // other code 0 text must be the section's end.
            if (m_Reader.Text() == "TABLE") continue;
            return m_Reader.Text() == "ENDSEC";
        }
        if (m_nCode == 2) {
            if (!(m_Reader.Text() == "LAYER" ? ReadLayerTable() : SkipTable())) return false;
        }
    }
}

bool clsDXFParser::SkipTable() {
    do {
        if (!ReadPair()) return false;
    } while (m_nCode != 0 || m_Reader.Text() != "ENDTAB");
    return true;
}

bool clsDXFParser::ReadLayerTable() {
    // Reads past the table's own head groups to the first entry; in an empty table this is already
    // ENDTAB and the loop below does not run.
    do {
        if (!ReadPair()) return false;
    } while (m_nCode != 0);
    while (m_Reader.Text() == "LAYER") {
        clsDXFLayer layer;
        for (;;) {
            if (!ReadPair()) return false;
            // This pair already names the next entry or ENDTAB, and the outer loop tests it
            // without reading again.
            if (m_nCode == 0) break;
            switch (m_nCode) {
                case 2: layer.name = m_Reader.Text(); break;
                case 62: layer.colour = Integer(); break;
                case 6: layer.lineType = m_Reader.Text(); break;
                case 70: layer.flags = Integer(); break;
                default: break;
            }
        }
        m_pOutput->Layer(layer);
    }
    return m_Reader.Text() == "ENDTAB";
}

// ---- Entities ----

bool clsDXFParser::ReadEntities() {
    // Reads up to the first entity. From then on ReadEntity() has to leave the next code 0 pair
    // behind, or the loop below would test the wrong text.
    do {
        if (!ReadPair()) return false;
    } while (m_nCode != 0);
    while (m_Reader.Text() != "ENDSEC") {
        if (!ReadEntity()) return false;
    }
    return true;
}

bool clsDXFParser::SkipEntity() {
    do {
        if (!ReadPair()) return false;
    } while (m_nCode != 0);
    return true;
}

bool clsDXFParser::ReadEntity() {
    // A copy, because the reader's text changes with the next line read.
    const std::string type = m_Reader.Text();
    clsDXFEntity e;
    if (type == "LINE") return ReadLineEntity(e);
    if (type == "POINT") return ReadPoint(e, false);
    if (type == "VERTEX") return ReadPoint(e, true);
    if (type == "CIRCLE") return ReadCircle(e, false);
    if (type == "ARC") return ReadCircle(e, true);
    if (type == "TEXT") return ReadText(e);
    if (type == "POLYLINE") return ReadPolyline(e);
    if (type == "BLOCK") return ReadBlock();
    if (type == "ENDBLK") return ReadEndBlock();
    if (type == "INSERT") return ReadInsert();
    // TRACE, SOLID, SHAPE, ATTDEF, ATTRIB, SEQEND, 3DFACE, VIEWPORT and types not known.
    static constexpr const char* READ_PAST[] = {"TRACE", "SOLID", "SHAPE", "ATTDEF", "ATTRIB", "SEQEND", "3DFACE", "VIEWPORT"};
    // Types known but not drawn are skipped silently; m_nSkipped counts only those not in the
    // list.
    if (std::none_of(std::begin(READ_PAST), std::end(READ_PAST), [&](const char* known) { return type == known; }))
        ++m_nSkipped;
    return SkipEntity();
}

bool clsDXFParser::ReadExtended(clsDXFEntity& e) {
    e.hasExtended = true;
    e.application = m_Reader.Text();
    e.extended.clear();
    // {, the 1000 values, }: a group out of this form ends the data and is read again.
    if (!ReadPair()) return false;
    if (m_nCode != 1002 || m_Reader.Text() != "{") {
        // The pair is kept for the entity's own loop. It may be the code 0 that starts the next
        // entity, and losing it would make this entity swallow the following one.
        m_bHeld = true;
        return true;
    }
    for (;;) {
        if (!ReadPair()) return false;
        // Only the 1000 strings are collected. Another code, such as a 1070, ends the collecting,
        // is held, and then falls through the entity's loop with the groups after it.
        if (m_nCode == 1000) {
            e.extended.push_back(m_Reader.Text());
            continue;
        }
        if (m_nCode != 1002 || m_Reader.Text() != "}") m_bHeld = true;
        return true;
    }
}

// True means the pair is used up and the caller goes on to the next; false leaves it to the
// caller's own switch.
bool clsDXFParser::ReadCommon(clsDXFEntity& e) {
    switch (m_nCode) {
        case 5:
            e.handle = Handle();
            e.hasHandle = true;
            return true;
        case 8:
            e.layer = m_Reader.Text();
            return true;
        default:
            return false;
    }
}

bool clsDXFParser::ReadLineEntity(clsDXFEntity& e) {
    clsDPoint a(0.0, 0.0), b(0.0, 0.0);
    for (;;) {
        if (!ReadPair()) return false;
        // Nothing is built until the entity's last group has been read, so its groups may come in
        // any order.
        if (m_nCode == 0) break;
        if (ReadCommon(e)) continue;
        switch (m_nCode) {
            case 10: a.x = X(); break;
            case 20: a.y = Y(); break;
            case 30: a.z = Z(); break;
            case 11: b.x = X(); break;
            case 21: b.y = Y(); break;
            case 31: b.z = Z(); break;
            case 1001:
                if (!ReadExtended(e)) return false;
                break;
            default: break;
        }
    }
    e.kind = clsDXFEntity::Kind::Polyline;
    e.points = {a, b};
    return Place(e);
}

bool clsDXFParser::ReadPoint(clsDXFEntity& e, bool vertex) {
    clsDPoint p(0.0, 0.0);
    std::int32_t flags = 0;
    for (;;) {
        if (!ReadPair()) return false;
        if (m_nCode == 0) break;
        if (ReadCommon(e)) continue;
        switch (m_nCode) {
            case 10: p.x = X(); break;
            case 20: p.y = Y(); break;
            case 30: p.z = Z(); break;
            case 70: flags = Integer(); break;
            case 1001:
                // A vertex does not collect extended data; its groups are simply passed over in
                // the default case.
                if (!vertex && !ReadExtended(e)) return false;
                break;
            default: break;
        }
    }
    // Bit 16 marks a control point of a spline's frame, which is no point of the drawing. Leaving
    // here is still a success, with the next pair ready.
    if (vertex && (flags & 16)) return true;
    e.kind = clsDXFEntity::Kind::Symbol;
    e.position = p;
    return Place(e);
}

bool clsDXFParser::ReadCircle(clsDXFEntity& e, bool arc) {
    clsDPoint centre(0.0, 0.0);
    double radius = 0.0, startDegrees = 0.0, endDegrees = 0.0;
    for (;;) {
        if (!ReadPair()) return false;
        if (m_nCode == 0) break;
        if (ReadCommon(e)) continue;
        switch (m_nCode) {
            case 10: centre.x = X(); break;
            case 20: centre.y = Y(); break;
            case 30: centre.z = Z(); break;
            // A length is scaled but not moved. Place() makes the final check that the product is
            // finite.
            case 40: radius = Real() * m_Options.scale; break;
            case 50: startDegrees = arc ? Real() : 0.0; break;
            case 51: endDegrees = arc ? Real() : 0.0; break;
            case 1001:
                if (!ReadExtended(e)) return false;
                break;
            default: break;
        }
    }
    const BinaryAngle start = arc ? DegreesToBinaryAngle(startDegrees) : 0;
    // A circle goes out with a sweep of 0, whereas an arc with equal angles gets 0xFFFFFFFF from
    // SweepOf(), so the two stay distinct.
    const std::uint32_t sweep = arc ? dxfparse::SweepOf(startDegrees, endDegrees) : 0;
    if (m_Options.trueArcs) {
        e.kind = clsDXFEntity::Kind::Arc;
        e.position = centre;
        e.radius = radius;
        e.start = start;
        e.sweep = sweep;
        return Place(e);
    }
    CircularArcRequest request;
    request.centre = centre;
    request.radius = radius;
    request.start = static_cast<double>(start) / dxfparse::BINARY_PER_RADIAN;
    // The end is built from the sweep, not from the end angle, so it does not fall below the start
    // when the arc passes 0 degrees. From 270 to 90 degrees the sweep adds just under pi.
    request.end = request.start + (arc ? static_cast<double>(sweep) / dxfparse::BINARY_PER_RADIAN : 2.0 * std::numbers::pi);
    request.byCount = 1;
    request.count = arc ? dxfparse::ARC_POINTS : dxfparse::CIRCLE_POINTS;
    // There is room for one point more than is asked for. The call leaves the number of points in
    // request.count, and the vector is cut to that below.
    std::vector<clsDPoint> points(static_cast<std::size_t>(request.count) + 1);
    request.points = points.data();
    if (CircularArcToPoints(&request) != 0 || request.count <= 0) return true;  // nothing to draw
    points.resize(static_cast<std::size_t>(request.count));
    // The circle is computed in the plane, so its points take their height from the centre.
    for (clsDPoint& p : points) p.z = centre.z;
    e.kind = clsDXFEntity::Kind::Polyline;
    e.points = std::move(points);
    e.closed = !arc;
    return Place(e);
}

bool clsDXFParser::ReadText(clsDXFEntity& e) {
    clsDPoint first(0.0, 0.0), second(0.0, 0.0);
    bool secondGiven = false;
    double rotation = 0.0;
    std::int32_t h = 0, v = 0;
    for (;;) {
        // Asks for raw text, so leading and trailing blanks in the string itself survive.
        if (!ReadPair(true)) return false;
        if (m_nCode == 0) break;
        if (ReadCommon(e)) continue;
        switch (m_nCode) {
            case 1: e.text = m_Reader.Text(); break;
            case 10: first.x = X(); break;
            case 20: first.y = Y(); break;
            case 30: first.z = Z(); break;
            case 11: second.x = X(); secondGiven = true; break;
            case 21: second.y = Y(); secondGiven = true; break;
            case 31: second.z = Z(); break;
            case 40: e.height = Real() * m_Options.scale; break;
            case 50: rotation = Real(); break;
            case 51: e.italic = Real() != 0.0; break;
            case 72: h = Integer(); break;
            case 73: v = Integer(); break;
            default: break;
        }
    }
    e.kind = clsDXFEntity::Kind::Text;
    e.angle = DegreesToBinaryAngle(rotation);
    e.hAlignment = (h == 1 || h == 2) ? h : 0;
    // DXF counts baseline 0, bottom 1, middle 2 and top 3. Bottom becomes 0 and top stays 3, while
    // baseline and middle both become 1.
    e.vAlignment = v == 1 ? 0 : (v == 3 ? 3 : 1);
    dxfparse::DecodeControlCodes(e.text, &e.underline);
    // DXF gives the second point a meaning only when an alignment is set. With h = 1 and a second
    // point of (50, 20) the text stands there; without that point it falls back to the first.
    e.position = ((h != 0 || v != 0) && secondGiven) ? second : first;
    return Place(e);
}

bool clsDXFParser::ReadPolyline(clsDXFEntity& e) {
    std::int32_t flags = 0;
    for (;;) {
        if (!ReadPair()) return false;
        if (m_nCode == 0) break;
        if (ReadCommon(e)) continue;
        if (m_nCode == 70) flags = Integer();
    }
    std::vector<clsDPoint> points;
    // The head's loop has stopped at the first VERTEX or at SEQEND. Another entity before SEQEND
    // means the polyline was broken off, and reading fails.
    while (m_Reader.Text() != "SEQEND") {
        if (m_Reader.Text() != "VERTEX") return false;
        // Starts unassigned so that a vertex without a position can be told from one given at 0.
        clsDPoint p(UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE);
        std::int32_t vertexFlags = 0;
        for (;;) {
            if (!ReadPair()) return false;
            if (m_nCode == 0) break;
            switch (m_nCode) {
                case 10: p.x = X(); break;
                case 20: p.y = Y(); break;
                case 30: p.z = Z(); break;
                case 70: vertexFlags = Integer(); break;
                default: break;
            }
        }
        // A spline's frame point is not on the line.
        if (vertexFlags & 16) continue;
        // A vertex that gave no position stands at the origin, never at the unassigned mark.
        if (IsNullOrdinate(p.x)) p.x = m_Options.translation.x;
        if (IsNullOrdinate(p.y)) p.y = m_Options.translation.y;
        points.push_back(p);
    }
    // The SEQEND's own groups, its extended data dropped.
    if (!SkipEntity()) return false;
    // Tested only after SEQEND has been read past, so a polyline with no usable points adds
    // nothing and still leaves the next entity ready.
    if (points.empty()) return true;
    e.kind = clsDXFEntity::Kind::Polyline;
    e.points = std::move(points);
    e.closed = (flags & 1) != 0;
    return Place(e);
}

bool clsDXFParser::ReadBlock() {
    // Definitions do not nest: a second BLOCK before ENDBLK is an error.
    if (!m_bInBlocksSection || m_bInBlock) return false;
    std::string name;
    clsDPoint base(0.0, 0.0);
    std::int32_t flags = 0;
    for (;;) {
        if (!ReadPair()) return false;
        if (m_nCode == 0) break;
        switch (m_nCode) {
            case 2: name = m_Reader.Text(); break;
            case 10: base.x = X(); break;
            case 20: base.y = Y(); break;
            case 30: base.z = Z(); break;
            case 70: flags = Integer(); break;
            default: break;
        }
    }
    // Set even for a block that is read past. With neither m_pBlock nor m_bOutputBlock set,
    // Place() then drops its members instead of drawing them.
    m_bInBlock = true;
    m_pBlock = nullptr;
    if (m_pOutput->KeepsBlocks()) {
        // The output decides (a shape of that name, defined already, is read past); an
        // external reference is read past in any case.
        m_bOutputBlock = !(flags & 4) && m_pOutput->BeginBlock(clsDXFBlock{name, base, flags});
        // Kept because m_pBlock stays null in this mode and Relative() still needs the base point.
        m_OutputBase = base;
        return true;
    }
    // An external reference, a block of a name defined already or a shape the map has:
    // its contents are read past.
    if ((flags & 4) || m_Blocks.count(name) || m_pOutput->HasShape(name)) return true;
    auto block = std::make_unique<Block>();
    block->base = base;
    block->flags = flags;
    // The pointer is taken before the move and stays good after it, since only the ownership
    // passes to the map and the block itself does not move.
    m_pBlock = block.get();
    m_Blocks.emplace(name, std::move(block));
    return true;
}

bool clsDXFParser::ReadEndBlock() {
    if (!m_bInBlocksSection || !m_bInBlock) return false;
    m_bInBlock = false;
    m_pBlock = nullptr;
    // EndBlock() answers only a BeginBlock() that returned true, so the output sees the two in
    // matched pairs.
    if (m_bOutputBlock) m_pOutput->EndBlock();
    m_bOutputBlock = false;
    return SkipEntity();
}

// Turns a map position into one measured from the open block's base: a base of (10, 5) and a point
// (12, 9) give (2, 4). Base and point have both been translated by X() and Y(), so the translation
// cancels here and enters once, through the insertion point. Outside a block, or in one read past,
// the point is returned unchanged.
clsDPoint clsDXFParser::Relative(const clsDPoint& p) const {
    if (!m_bInBlock || (!m_pBlock && !m_bOutputBlock)) return p;
    const clsDPoint& base = m_pBlock ? m_pBlock->base : m_OutputBase;
    clsDPoint q = p;
    q.x -= base.x;
    q.y -= base.y;
    if (!IsNullOrdinate(q.z) && !IsNullOrdinate(base.z)) q.z -= base.z;
    return q;
}

bool clsDXFParser::Place(clsDXFEntity& e, bool first, const std::vector<std::string>& attributes) {
    // A copy scaled far enough leaves the numbers the map can hold.
    const auto bad = [](const clsDPoint& p) {
        // Written as a negated "less than" so that NaN, for which every comparison is false,
        // counts as bad too.
        return (!IsNullOrdinate(p.x) && !(std::fabs(p.x) < MAX_ORDINATE)) ||
               (!IsNullOrdinate(p.y) && !(std::fabs(p.y) < MAX_ORDINATE));
    };
    if (bad(e.position) || std::any_of(e.points.begin(), e.points.end(), bad) || !std::isfinite(e.radius) ||
        !std::isfinite(e.height) || !std::isfinite(e.scaleX) || !std::isfinite(e.scaleY))
        return false;
    if (m_bInBlock && m_bOutputBlock) {
        // The entity goes on to the output below, but in block terms, because the output is
        // building the block itself.
        for (clsDPoint& p : e.points) p = Relative(p);
        e.position = Relative(e.position);
    } else if (m_bInBlock) {
        if (!m_pBlock) return true;  // a block read past
        for (clsDPoint& p : e.points) p = Relative(p);
        e.position = Relative(e.position);
        // The entity is moved away, so a caller must not use it after Place().
        m_pBlock->members.push_back(std::move(e));
        return true;
    }
    std::string message;
    if (m_pOutput->Entity(e, first, attributes, &message)) return true;
    return Fail(message);
}

namespace dxfparse {

// A block member copied into the drawing: scaled, turned about the block's origin, then
// moved to the insertion point.
struct Placement {
    clsDPoint at;
    double sx, sy;
    double rotation;  // degrees

    clsDPoint Apply(const clsDPoint& p) const {
        // The unassigned mark has to pass untouched; scaled or moved it would look like an
        // ordinary position.
        if (IsNullOrdinate(p.x) || IsNullOrdinate(p.y)) return p;
        const double r = rotation * std::numbers::pi / 180.0;
        const double x = p.x * sx, y = p.y * sy;
        clsDPoint q = p;
        // The order is scale, turn, move. The point (2, 1) with scales 3 and 1, turned by 90
        // degrees and placed at (10, 10), is first (6, 1), then (-1, 6), and ends at (9, 16).
        q.x = at.x + x * std::cos(r) - y * std::sin(r);
        q.y = at.y + x * std::sin(r) + y * std::cos(r);
        if (!IsNullOrdinate(p.z) && !IsNullOrdinate(at.z)) q.z = p.z + at.z;
        return q;
    }
    void Apply(clsDXFEntity& e) const {
        const BinaryAngle turn = DegreesToBinaryAngle(rotation);
        for (clsDPoint& p : e.points) p = Apply(p);
        e.position = Apply(e.position);
        switch (e.kind) {
            case clsDXFEntity::Kind::Arc: {
                // The arc stays circular: its radius follows sx alone, and sy counts only through
                // its sign.
                e.radius *= std::fabs(sx);
                // A mirror runs the arc the other way: it starts where it ended.
                const auto end = static_cast<std::uint32_t>(e.start) + e.sweep;
                // A mirror in x takes angle a to 180 - a, so an arc from 0 to 90 degrees now
                // starts at 180 - 90 = 90 and keeps its sweep. A mirror in y takes a to -a, and
                // the same arc starts at 270. Both together are a half turn and reverse nothing.
                if (sx < 0 && sy >= 0) e.start = static_cast<BinaryAngle>(0x80000000u - end);
                else if (sy < 0 && sx >= 0) e.start = static_cast<BinaryAngle>(0u - end);
                else if (sx < 0 && sy < 0) e.start = static_cast<BinaryAngle>(static_cast<std::uint32_t>(e.start) + 0x80000000u);
                // The turn is added after the mirror, in the same order as for points; the other
                // way round a mirrored arc would turn backwards.
                e.start = static_cast<BinaryAngle>(static_cast<std::uint32_t>(e.start) + static_cast<std::uint32_t>(turn));
                break;
            }
            case clsDXFEntity::Kind::Text:
                e.height *= std::fabs(sy);
                e.angle = static_cast<BinaryAngle>(static_cast<std::uint32_t>(e.angle) + static_cast<std::uint32_t>(turn));
                break;
            case clsDXFEntity::Kind::Symbol:
                // The signs are kept here, unlike for radius and height, so a mirrored symbol
                // stays mirrored.
                e.scaleX *= sx;
                e.scaleY *= sy;
                e.angle = static_cast<BinaryAngle>(static_cast<std::uint32_t>(e.angle) + static_cast<std::uint32_t>(turn));
                break;
            case clsDXFEntity::Kind::Polyline: break;
        }
    }
};

}  // namespace dxfparse

// Applies in place the same transform that Explode() uses for block members; the rotation is in
// degrees and a negative scale mirrors.
void PlaceDXFEntity(clsDXFEntity& entity, const clsDPoint& at, double scaleX, double scaleY, double rotation) {
    dxfparse::Placement{at, scaleX, scaleY, rotation}.Apply(entity);
}

void clsDXFParser::Explode(const std::string& name, const clsDPoint& at, double sx, double sy, double rotation,
                           std::vector<const void*>& path, std::vector<clsDXFEntity>* out) const {
    const auto found = m_Blocks.find(name);
    // An unknown name adds nothing and is no error. The path holds the blocks being exploded at
    // the moment, so its length is the nesting depth.
    if (path.size() > MAX_BLOCK_DEPTH || found == m_Blocks.end()) return;
    const Block& block = *found->second;
    // A block that contains itself, directly or through others, would never end. Only the open
    // path is searched, so the same block may still be inserted several times side by side.
    if (std::find(path.begin(), path.end(), &block) != path.end()) return;
    path.push_back(&block);
    // Everything from this index on belongs to this call, and only that part is transformed at the
    // end.
    const std::size_t first = out->size();
    std::size_t nested = 0;
    // Runs one step past the last member to reach inserts that stood after it: with two members,
    // such an insert has before = 2. The limit on the total is needed because nesting multiplies:
    // six levels of ten inserts each make a million copies of one member.
    for (std::size_t i = 0; i <= block.members.size() && out->size() < MAX_EXPLODED; ++i) {
        // Inserts inside the block, each where it stood among the members, in block terms.
        for (; nested < block.inserts.size() && block.inserts[nested].before == i && out->size() < MAX_EXPLODED;
             ++nested) {
            const Block::Nested& n = block.inserts[nested];
            Explode(n.name, n.at, n.sx, n.sy, n.rotation, path, out);
        }
        if (i < block.members.size() && out->size() < MAX_EXPLODED) out->push_back(block.members[i]);
    }
    const dxfparse::Placement placement{at, sx, sy, rotation};
    // Copies from nested inserts are already in this block's terms and now get this block's
    // placement on top. A member at (1, 0), nested at (5, 0) in a block inserted at (100, 0) with
    // scale 2, goes to (6, 0) and then to (112, 0).
    for (std::size_t i = first; i < out->size(); ++i) placement.Apply((*out)[i]);
    path.pop_back();
}

bool clsDXFParser::ReadInsert() {
    clsDXFEntity e;
    std::string name;
    clsDPoint at(0.0, 0.0);
    double sx = 1.0, sy = 1.0, rotation = 0.0;
    bool attributesFollow = false;
    for (;;) {
        if (!ReadPair()) return false;
        if (m_nCode == 0) break;
        if (ReadCommon(e)) continue;
        switch (m_nCode) {
            case 2: name = m_Reader.Text(); break;
            case 10: at.x = X(); break;
            case 20: at.y = Y(); break;
            case 30: at.z = Z(); break;
            // The factors are read as plain numbers, since the drawing's scale has already gone
            // into the members and the insertion point.
            case 41: sx = Real(); break;
            case 42: sy = Real(); break;
            case 50: rotation = Real(); break;
            case 66: attributesFollow = Integer() != 0; break;
            default: break;
        }
    }
    // The attributes come first: they go with the insert's first feature.
    std::vector<std::string> attributes;
    if (attributesFollow) {
        while (m_Reader.Text() == "ATTRIB") {
            std::string tag, value;
            for (;;) {
                if (!ReadPair()) return false;
                if (m_nCode == 0) break;
                if (m_nCode == 2) tag = m_Reader.Text();
                if (m_nCode == 1) value = m_Reader.Text();
            }
            attributes.push_back(tag + "=" + value);
        }
        // The attribute list must be closed by SEQEND, whose own groups are then read past to
        // reach the next entity.
        if (m_Reader.Text() != "SEQEND") return false;
        if (!SkipEntity()) return false;
    }

    if (m_pOutput->KeepsBlocks()) {
        if (m_bInBlock && !m_bOutputBlock) return true;  // a block read past
        clsDXFInsert insert;
        insert.name = name;
        insert.layer = e.layer;
        insert.handle = e.handle;
        insert.hasHandle = e.hasHandle;
        // Inside a block the point becomes relative to its base; in the drawing itself Relative()
        // leaves it alone.
        insert.at = Relative(at);
        insert.scaleX = sx;
        insert.scaleY = sy;
        insert.angle = DegreesToBinaryAngle(rotation);
        insert.attributesFollow = attributesFollow;
        insert.attributes = std::move(attributes);
        insert.inBlocksSection = m_bInBlocksSection;
        // An insert handed over whole does not pass through Place(), so the same limits are tested
        // here.
        const bool bad = !std::isfinite(sx) || !std::isfinite(sy) ||
                         (!IsNullOrdinate(insert.at.x) && !(std::fabs(insert.at.x) < MAX_ORDINATE)) ||
                         (!IsNullOrdinate(insert.at.y) && !(std::fabs(insert.at.y) < MAX_ORDINATE));
        if (bad) return false;
        std::string message;
        if (m_pOutput->Insert(insert, &message)) return true;
        return Fail(message);
    }
    const bool defined = m_Blocks.count(name) != 0;
    // The reference records how many members came before it, so Explode() can restore the drawing
    // order: an insert after two members gets 2 and comes out behind them.
    if (m_bInBlock) {
        // Inside a definition the insert stays a reference, resolved by name when the block
        // is exploded, so a block defined later is found then.
        if (m_pBlock)
            m_pBlock->inserts.push_back(Block::Nested{m_pBlock->members.size(), name, Relative(at), sx, sy, rotation});
        return true;
    }
    if (defined) {
        std::vector<clsDXFEntity> members;
        std::vector<const void*> path;
        Explode(name, at, sx, sy, rotation, path, &members);
        for (std::size_t i = 0; i < members.size(); ++i) {
            clsDXFEntity& m = members[i];
            // The copies take the insert's layer in place of their own.
            m.layer = e.layer;
            // A handle stands for one object, so only the first copy carries the insert's handle,
            // as it does the attributes.
            m.hasHandle = i == 0 && e.hasHandle;
            m.handle = i == 0 ? e.handle : DXF_NO_HANDLE;
            m.hasExtended = false;
            static const std::vector<std::string> none;
            // Place() tests each copy again, because scaling can push a valid member out of range.
            if (!Place(m, i == 0, i == 0 ? attributes : none)) return false;
        }
        return true;
    }
    // A shape the map has: a symbol of it. A block nobody defines: nothing.
    if (!m_pOutput->HasShape(name)) return true;
    // The insert's own entity becomes the symbol, with the layer and handle that ReadCommon() has
    // already put into it.
    e.kind = clsDXFEntity::Kind::Symbol;
    e.block = name;
    e.position = at;
    e.scaleX = sx;
    e.scaleY = sy;
    e.angle = DegreesToBinaryAngle(rotation);
    return Place(e, true, attributes);
}

