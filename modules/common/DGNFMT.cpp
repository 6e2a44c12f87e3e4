/*
 * Turns the raw bytes of design-file elements into numbers, names and plain structures, and
 * converts numbers and names back. The number codes feed clsElementView, whose accessors check the
 * element's length before they decode; the Read functions build on these accessors, with offsets
 * counted from the first byte of the header. Readers that return bool fill a local or check the
 * whole range first, so on false the caller's output is left as it was. The unit and angle
 * functions then bring the values to the engine's scale and to 32-bit angles.
 */
#include "modules/common/DGNFMT.h"

#include <bit>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace dgn {

// ---- number codes ----

std::uint16_t GetWord(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The high word comes first, yet each word has its low byte first: bytes 01 00 02 00 give
// 0x00010002, or 65538. GetLELong reads the same bytes as 131073.
std::int32_t GetLong(const std::uint8_t* p) {
    const std::uint32_t high = GetWord(p), low = GetWord(p + 2);
    return static_cast<std::int32_t>((high << 16) | low);
}

std::int32_t GetLELong(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetWord(p)) |
                                     (static_cast<std::uint32_t>(GetWord(p + 2)) << 16));
}

void PutWord(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutLong(std::uint8_t* p, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    PutWord(p, static_cast<std::uint16_t>(v >> 16));
    PutWord(p + 2, static_cast<std::uint16_t>(v));
}

void PutLELong(std::uint8_t* p, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    PutWord(p, static_cast<std::uint16_t>(v));
    PutWord(p + 2, static_cast<std::uint16_t>(v >> 16));
}

double AngleToDegrees(std::uint32_t stored) {
    // The code is sign and magnitude, not two's complement: the low 31 bits count 1/360000 degree
    // and the top bit is the sign. 32400000 gives 90, and the same with the top bit set gives -90.
    const double degrees = static_cast<double>(stored & 0x7FFFFFFFu) * 2.777777777777778e-06;
    return (stored & 0x80000000u) ? -degrees : degrees;
}

std::uint32_t DegreesToAngle(double degrees) {
    double magnitude = std::round(std::fabs(degrees) * 360000.0);
    // The negated comparison also catches NaN, which becomes 0. Larger values and infinities are
    // held at 2147483647, about 5965 degrees, so the magnitude never runs into the sign bit.
    if (!(magnitude <= 2147483647.0)) magnitude = std::isnan(magnitude) ? 0.0 : 2147483647.0;
    auto stored = static_cast<std::uint32_t>(magnitude);
    // A tiny negative angle that rounds to 0 gets no sign bit, so zero has a single code.
    if (degrees < 0.0 && stored != 0) stored |= 0x80000000u;
    return stored;
}

namespace {

// Joins four words with the first as the most significant, which leaves the sign in bit 63, the
// exponent in bits 62 to 55 and the fraction below.
std::uint64_t GetVaxBits(const std::uint8_t* p) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = (bits << 16) | GetWord(p + 2 * i);
    return bits;
}

}  // namespace

double VaxToIEEE(const std::uint8_t* p) {
    const std::uint64_t vax = GetVaxBits(p);
    const std::uint64_t exponent = (vax >> 55) & 0xFF;
    // A zero exponent gives 0.0 whatever the sign and fraction bits hold.
    if (exponent == 0) return 0.0;
    const std::uint64_t fraction = (vax & ((std::uint64_t{1} << 55) - 1)) >> 3;
    // 1.0 has exponent 129 in the VAX format and 1023 in IEEE, hence the shift by 894. The VAX
    // fraction is 3 bits wider; those bits are cut off, not rounded.
    const std::uint64_t ieee = (vax & (std::uint64_t{1} << 63)) | ((exponent + 894) << 52) | fraction;
    return std::bit_cast<double>(ieee);
}

void IEEEToVax(double value, std::uint8_t* p) {
    const auto ieee = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t sign = ieee & (std::uint64_t{1} << 63);
    const auto exponent = static_cast<std::int64_t>((ieee >> 52) & 0x7FF);
    std::uint64_t vax = 0;
    if (std::isnan(value) || exponent - 894 <= 0) {
        vax = 0;  // zero, NaN and values below the VAX range
    } else if (exponent - 894 > 255) {
        // Infinities land here as well, since their exponent 2047 less 894 is 1153. The result is
        // the largest VAX magnitude with the value's sign.
        vax = sign | (std::uint64_t{0xFF} << 55) | ((std::uint64_t{1} << 55) - 1);
    } else {
        // All 52 fraction bits fit, so a value in this range comes back unchanged from VaxToIEEE.
        vax = sign | (static_cast<std::uint64_t>(exponent - 894) << 55) | ((ieee & ((std::uint64_t{1} << 52) - 1)) << 3);
    }
    for (int i = 0; i < 4; ++i) PutWord(p + 2 * i, static_cast<std::uint16_t>(vax >> (48 - 16 * i)));
}

namespace {

// A name is six base-40 digits, three in each 16-bit half: 1600, 40 and 1, with the upper three
// multiplied by 65536.
constexpr std::uint32_t NAME6_DIVISORS[6] = {104857600u, 2621440u, 65536u, 1600u, 40u, 1u};

// Only the first and fourth digits can reach 40, when their 16-bit half is 64000 or more; that
// code comes out as '#'.
char Name6Char(std::uint32_t code) {
    if (code >= 1 && code <= 26) return static_cast<char>('A' + code - 1);
    if (code >= 30 && code <= 39) return static_cast<char>('0' + code - 30);
    switch (code) {
        case 27: return '<';
        case 28: return '>';
        case 29: return '?';
        default: return '#';  // a code outside the name alphabet
    }
}

}  // namespace

std::string DecodeName6(std::uint32_t value, bool numbered) {
    std::string name;
    std::uint32_t rest = value;
    for (std::uint32_t divisor : NAME6_DIVISORS) {
        const std::uint32_t code = rest / divisor;
        rest %= divisor;
        // Code 0 is an empty place. It ends a plain name, while a numbered one shows it and keeps
        // all six places: 110100480 is 1 * 104857600 + 2 * 2621440 and reads as "AB" or "AB____".
        if (code == 0) {
            if (!numbered) break;
            name += '_';
        } else {
            name += Name6Char(code);
        }
    }
    return name;
}

std::uint32_t EncodeName6(std::string_view name) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < name.size() && i < 6; ++i) {
        const char c = name[i];
        // Code 27 is given to every character outside A to Z and 0 to 9, lower-case letters and
        // blanks included, and decodes as '<'. Characters after the sixth are dropped, and a short
        // name leaves its last places 0.
        std::uint32_t code = 27;
        if (c >= 'A' && c <= 'Z') code = static_cast<std::uint32_t>(c - 'A' + 1);
        else if (c >= '0' && c <= '9') code = static_cast<std::uint32_t>(c - '0' + 30);
        value += code * NAME6_DIVISORS[i];
    }
    return value;
}

// ---- framing ----

ElementHeader ParseHeader(const std::uint8_t* header) { return {GetWord(header), GetWord(header + 2)}; }

clsElementView clsElementView::FromBytes(const std::uint8_t* bytes, std::size_t length) {
    // Null or short input still yields a view that can be queried, with a zeroed header and no
    // body. The array is static because its address outlives this call.
    static const std::uint8_t empty[HEADER_SIZE] = {};
    if (!bytes || length < HEADER_SIZE) return {empty, empty, 0};
    // The cap keeps header plus body within 32 bits, the width of the view's offsets.
    const std::size_t body = std::min<std::size_t>(length - HEADER_SIZE, std::numeric_limits<std::uint32_t>::max() - HEADER_SIZE);
    return {bytes, bytes + HEADER_SIZE, static_cast<std::uint32_t>(body)};
}

bool clsElementView::Bytes(std::uint32_t offset, std::uint32_t count, std::uint8_t* out) const {
    if (!Has(offset, count)) return false;
    // Copied byte by byte through At because the header and the body are given to the view as
    // separate pointers and need not be adjacent in memory.
    for (std::uint32_t i = 0; i < count; ++i) out[i] = *At(offset + i);
    return true;
}

bool clsElementView::Byte(std::uint32_t offset, std::uint8_t& out) const { return Bytes(offset, 1, &out); }

bool clsElementView::Word(std::uint32_t offset, std::uint16_t& out) const {
    std::uint8_t b[2];
    if (!Bytes(offset, 2, b)) return false;
    out = GetWord(b);
    return true;
}

bool clsElementView::Long(std::uint32_t offset, std::int32_t& out) const {
    std::uint8_t b[4];
    if (!Bytes(offset, 4, b)) return false;
    out = GetLong(b);
    return true;
}

bool clsElementView::LELong(std::uint32_t offset, std::int32_t& out) const {
    std::uint8_t b[4];
    if (!Bytes(offset, 4, b)) return false;
    out = GetLELong(b);
    return true;
}

bool clsElementView::Real(std::uint32_t offset, double& out) const {
    std::uint8_t b[8];
    if (!Bytes(offset, 8, b)) return false;
    out = VaxToIEEE(b);
    return true;
}

bool clsElementView::Angle(std::uint32_t offset, double& out) const {
    std::int32_t stored = 0;
    if (!Long(offset, stored)) return false;
    out = AngleToDegrees(static_cast<std::uint32_t>(stored));
    return true;
}

std::string clsElementView::CText(std::uint32_t offset, std::uint32_t maxLength, std::uint32_t* next) const {
    std::string text;
    std::uint32_t at = offset;
    // Text ends at a zero byte, at maxLength or at the element's end, so a missing terminator is
    // no error. `next` lands behind the zero byte when one was read; an offset past the end gives
    // empty text and leaves `next` at that offset.
    while (at < Length() && text.size() < maxLength) {
        const char c = static_cast<char>(*At(at++));
        if (c == '\0') break;
        text += c;
    }
    if (next) *next = at;
    return text;
}

bool clsElementView::HasLinkages() const {
    std::uint16_t properties = 0;
    return Word(32, properties) && (properties & 0x0800) != 0;
}

const char* ElementTypeName(std::int32_t type) {
    switch (type) {
        case 1: return "Cell Library";
        case 2: return "Cell";
        case 3: return "Line";
        case 4: return "Line String";
        case 5: return "Group Data";
        case 6: return "Shape";
        case 7: return "Text Node";
        case 8: return "Digitiser Setup Data";
        case 9: return "Design File";
        case 10: return "Level Symbology";
        case 11: return "Curve";
        case 12: return "Complex Chain";
        case 13: return "Conic";
        case 14: return "Complex Shape";
        case 15: return "Ellipse";
        case 16: return "Arc";
        case 17: return "Text";
        case 18: return "3D Surface";
        case 19: return "3D Solid";
        case 21: return "BSpline Pole";
        case 22: return "Point String";
        case 23: return "Cone";
        case 24: return "BSpline Surface";
        case 25: return "BSpline Surface Boundary";
        case 26: return "BSpline Knot";
        case 27: return "BSpline Curve";
        case 28: return "BSpline Weight Factor";
        case 33: return "Dimension";
        case 34: return "Shared Cell Definition";
        case 35: return "Shared Cell";
        case 36: return "Multi Line";
        case 37: return "Tag";
        case 56: return "ieds-wms";
        case 66: return "MicroStation Application";
        case 87: return "Raster";
        case 88: return "Raster Data";
        case 90: return "Raster Reference Attachment";
        // A number without a name, such as 20, gives an empty string and never null, so the result
        // can be used as text directly.
        default: return "";
    }
}

// ---- units ----

double UnitMicroUnits(const char name[2]) {
    // The result is the unit's length in micrometres, or 0 for an unknown name. The cast to
    // unsigned char is needed because toupper is undefined for negative values other than EOF.
    char up[3] = {static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))),
                  static_cast<char>(std::toupper(static_cast<unsigned char>(name[1]))), 0};
    // A zero byte shortens the name, so M followed by a zero byte and M followed by a blank both
    // match the metre.
    const std::string_view unit(up, up[0] == 0 ? 0 : (up[1] == 0 ? 1 : 2));
    if (unit == "KM") return 1e9;
    if (unit == "M " || unit == "M" || unit == "MT") return 1e6;
    if (unit == "CM") return 10000.0;
    if (unit == "MM") return 1000.0;
    if (unit == "FT") return 304800.0;
    if (unit == "IN") return 25400.0;
    return 0.0;
}

bool ReadFileHeader(const clsElementView& element, FileHeader& out) {
    FileHeader h;
    std::uint8_t names[4], flags = 0;
    // The last field ends at byte 1264, so any shorter element is refused.
    if (!element.Long(1112, h.subunitsPerMaster) || !element.Long(1116, h.uorsPerSubunit) ||
        !element.Bytes(1120, 4, names) || !element.Byte(1214, flags) || !element.Real(1240, h.originX) ||
        !element.Real(1248, h.originY) || !element.Real(1256, h.originZ))
        return false;
    std::memcpy(h.masterName, names, 2);
    std::memcpy(h.subName, names + 2, 2);
    h.is3D = (flags & 0x40) != 0;
    out = h;
    return true;
}

double UORsPerMillimetreOf(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // from_chars takes neither leading blanks nor a plus sign, so both are removed first. It
    // ignores what follows the number: "12.5 x" gives 12.5.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) value = 0.0;
    // The reciprocal is tested too because ComputeScale divides 1000 by this value: 1e-306 is
    // positive and finite, but its quotient overflows. Everything unusable becomes 1.
    if (!std::isfinite(value) || !(value > 0.0) || !std::isfinite(1000.0 / value)) value = 1.0;
    return value;
}

// Gives micrometres per stored unit, from the master unit if possible, then the subunit, then the
// caller's figure. A master unit of "M " with 1000 subunits of 1000 units each gives 1e6 / 1e6 =
// 1.
double ComputeScale(const FileHeader& header, double uorsPerMillimetre) {
    const auto usable = [](double scale) { return std::isfinite(scale) && scale > 0.0; };
    const double master = UnitMicroUnits(header.masterName);
    // Multiplied as doubles, since the product of two 32-bit counts can overflow an integer of
    // that size.
    const double perMaster = static_cast<double>(header.subunitsPerMaster) * static_cast<double>(header.uorsPerSubunit);
    // A zero count makes the quotient infinite and a negative product makes it negative; `usable`
    // rejects both and the next source is tried.
    if (master != 0.0 && usable(master / perMaster)) return master / perMaster;
    const double sub = UnitMicroUnits(header.subName);
    if (sub != 0.0 && usable(sub / static_cast<double>(header.uorsPerSubunit)))
        return sub / static_cast<double>(header.uorsPerSubunit);
    if (!usable(uorsPerMillimetre) || !usable(1000.0 / uorsPerMillimetre)) uorsPerMillimetre = 1.0;
    return 1000.0 / uorsPerMillimetre;
}

EnginePoint ToEngine(const Placement& placement, double x, double y, bool inSharedDefinition) {
    // Inside a shared definition the origin is not subtracted. With origin 1000 and scale 0.5, x =
    // 3000 gives 1500 here and 1000 otherwise.
    if (inSharedDefinition) return {x * placement.scale, y * placement.scale, UNASSIGNED};
    return {(x - placement.originX) * placement.scale, (y - placement.originY) * placement.scale, UNASSIGNED};
}

namespace {

// Half a turn is 2^31 units, so a full turn is exactly the range of 32 bits.
constexpr double UNITS_PER_DEGREE = 2147483648.0 / 180.0;

double RoundHalfAway(double v) { return v < 0.0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

}  // namespace

std::int32_t DirectionToBinary(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    double d = std::fmod(degrees, 360.0);
    // Brings the angle into -180 up to but not including 180, to suit the signed result: 270
    // becomes -90 and then -1073741824.
    if (d >= 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    const auto units = static_cast<std::int64_t>(RoundHalfAway(d * UNITS_PER_DEGREE));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(units));  // 2^31 wraps to -2^31
}

std::uint32_t SweepToBinary(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0) d += 360.0;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which has to become 0.
    // Sweeps are kept unsigned: -90 becomes 270 and then 3221225472, and a full 360 gives 0.
    if (d >= 360.0) d -= 360.0;
    const auto units = static_cast<std::int64_t>(RoundHalfAway(d * UNITS_PER_DEGREE));
    return static_cast<std::uint32_t>(units);  // low 32 bits
}

// ---- element fields ----

bool ReadLine(const clsElementView& e, LineElement& out) {
    LineElement l;
    if (!e.Long(36, l.x1) || !e.Long(40, l.y1) || !e.Long(44, l.x2) || !e.Long(48, l.y2)) return false;
    out = l;
    return true;
}

bool ReadVertices(const clsElementView& e, std::vector<Vertex>& out) {
    std::uint16_t count = 0;
    if (!e.Word(36, count)) return false;
    std::uint32_t first = 38, drawn = count;
    // A curve carries two extra points at each end that are not drawn. With a count of 6, the 2
    // drawn vertices start at 38 + 2 * 8 = 54.
    if (e.Type() == CURVE) {
        if (count < 4) return false;
        first = 54;
        drawn = count - 4u;
    }
    // This one check covers all the vertices, which is why the results of the Long calls in the
    // loop are not tested. A count of 0 passes for other types and gives an empty list.
    if (!e.Has(first, drawn * 8u)) return false;
    out.clear();
    out.reserve(drawn);
    for (std::uint32_t i = 0; i < drawn; ++i) {
        Vertex v;
        e.Long(first + 8 * i, v.x);
        e.Long(first + 8 * i + 4, v.y);
        out.push_back(v);
    }
    return true;
}

bool ReadEllipse(const clsElementView& e, EllipseElement& out) {
    EllipseElement el;
    if (!e.Real(36, el.primary) || !e.Real(44, el.secondary) || !e.Angle(52, el.rotation) ||
        !e.Real(56, el.originX) || !e.Real(64, el.originY))
        return false;
    out = el;
    return true;
}

bool ReadArc(const clsElementView& e, ArcElement& out) {
    ArcElement a;
    if (!e.Angle(36, a.start) || !e.Angle(40, a.sweep) || !e.Real(44, a.primary) || !e.Real(52, a.secondary) ||
        !e.Angle(60, a.rotation) || !e.Real(64, a.originX) || !e.Real(72, a.originY))
        return false;
    out = a;
    return true;
}

bool ReadText(const clsElementView& e, TextElement& out) {
    TextElement t;
    std::int32_t width = 0, height = 0;
    std::uint8_t count = 0;
    if (!e.Byte(36, t.font) || !e.Byte(37, t.justification) || !e.Long(38, width) || !e.Long(42, height) ||
        !e.Angle(46, t.rotation) || !e.Long(50, t.originX) || !e.Long(54, t.originY) || !e.Byte(58, count))
        return false;
    t.width = width * 0.006;
    t.height = height * 0.006;
    // The stored count is cut to the bytes present: a count of 20 in an element of 70 bytes gives
    // 10 characters. An element that ends before byte 60 yields empty text, not a failure.
    const std::uint32_t fits = e.Length() > 60 ? std::min<std::uint32_t>(count, e.Length() - 60) : 0;
    t.text.resize(fits);
    if (fits) e.Bytes(60, fits, reinterpret_cast<std::uint8_t*>(t.text.data()));
    out = std::move(t);
    return true;
}

// Codes 0 to 2, 6 to 8 and 12 to 14 give 0, 1 and 2 as the first number, and the place within each
// group gives 3, 2 or 0 as the second. Everything else, 3 to 5 and 9 to 11 included, becomes {0,
// 1}.
Justification MapJustification(std::uint8_t code) {
    switch (code) {
        case 0: return {0, 3};
        case 1: return {0, 2};
        case 2: return {0, 0};
        case 6: return {1, 3};
        case 7: return {1, 2};
        case 8: return {1, 0};
        case 12: return {2, 3};
        case 13: return {2, 2};
        case 14: return {2, 0};
        default: return {0, 1};
    }
}

bool ReadCell(const clsElementView& e, CellElement& out) {
    CellElement c;
    std::int32_t name = 0, t[4] = {};
    if (!e.Long(38, name) || !e.Long(68, t[0]) || !e.Long(72, t[1]) || !e.Long(76, t[2]) || !e.Long(80, t[3]) ||
        !e.Long(84, c.originX) || !e.Long(88, c.originY))
        return false;
    constexpr double factor = 4.656666666666666e-06;
    // Kept unsigned, as DecodeName6 takes it: a name that starts with U already sets the top bit
    // and would be negative as a signed number.
    c.name = static_cast<std::uint32_t>(name);
    c.t11 = t[0] * factor;
    c.t12 = t[1] * factor;
    c.t21 = t[2] * factor;
    c.t22 = t[3] * factor;
    out = c;
    return true;
}

bool ReadSharedCellName(const clsElementView& e, std::string& out) {
    std::uint8_t name[6];
    // The name is always six characters; blanks and zero bytes within the field are kept.
    if (!e.Bytes(164, 6, name)) return false;
    out.assign(reinterpret_cast<const char*>(name), 6);
    return true;
}

bool ReadSharedCell(const clsElementView& e, SharedCellElement& out) {
    SharedCellElement s;
    // Unlike in ReadCell, the matrix is stored as reals that need no factor, and the origin has
    // its low word first.
    if (!e.Real(76, s.t11) || !e.Real(84, s.t12) || !e.Real(92, s.t21) || !e.Real(100, s.t22) ||
        !e.LELong(148, s.originX) || !e.LELong(152, s.originY) || !ReadSharedCellName(e, s.name))
        return false;
    out = std::move(s);
    return true;
}

bool ReadTagValue(const clsElementView& e, TagValueElement& out) {
    TagValueElement t;
    if (!e.LELong(44, t.associationID) || !e.LELong(68, t.tagSetID) || !e.Word(72, t.tagID) || !e.Word(74, t.type))
        return false;
    switch (t.type) {
        case 1:
            // CText returns empty text for an offset past the end, so this check tells an empty
            // value from a missing one. Types other than 1, 3 and 4 succeed with only the common
            // fields set.
            if (!e.Has(154, 1)) return false;
            t.text = e.CText(154, e.Length());
            break;
        case 3:
            if (!e.LELong(154, t.integer)) return false;
            break;
        case 4:
            if (!e.Real(154, t.real)) return false;
            break;
        default:
            break;
    }
    out = std::move(t);
    return true;
}

bool ReadColourTable(const clsElementView& e, std::array<std::uint32_t, 256>& out) {
    std::uint8_t rgb[768];
    if (!e.Bytes(38, 768, rgb)) return false;
    const auto colour = [&](int triple) {
        return static_cast<std::uint32_t>(rgb[3 * triple] | (rgb[3 * triple + 1] << 8) | (rgb[3 * triple + 2] << 16));
    };
    // The first stored triple goes to index 255 and the others move down by one, so triple 1 is
    // entry 0. The first byte of a triple is the lowest: 10 20 30 in hex gives 0x302010.
    out[255] = colour(0);
    for (int k = 1; k < 256; ++k) out[static_cast<std::size_t>(k - 1)] = colour(k);
    return true;
}

bool ReadLevelSymbology(const clsElementView& e, std::array<std::uint16_t, 64>& out) {
    // Checks all 64 words at once, so the reads in the loop cannot fail.
    if (!e.Has(HEADER_SIZE, 128)) return false;
    for (std::uint32_t i = 0; i < 64; ++i) e.Word(HEADER_SIZE + 2 * i, out[i]);
    return true;
}

std::vector<LevelName> ReadLevelNames(const clsElementView& e) {
    std::vector<LevelName> names;
    std::uint8_t count = 0;
    if (!e.Byte(40, count)) return names;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t at = 42 + 104 * i;
        std::uint8_t entry[104];
        if (!e.Bytes(at, 104, entry)) break;
        // The first entry with a level above 63 or a nonzero second byte ends the list; the names
        // read so far are still returned.
        if (entry[0] > 63 || entry[1] != 0) break;
        LevelName n;
        n.level = entry[0];
        // The fields have fixed widths, 2 + 34 + 68 = 104 bytes, and a full one has no zero byte,
        // so strnlen bounds the length.
        n.name.assign(reinterpret_cast<const char*>(entry + 2), strnlen(reinterpret_cast<const char*>(entry + 2), 34));
        n.comment.assign(reinterpret_cast<const char*>(entry + 36), strnlen(reinterpret_cast<const char*>(entry + 36), 68));
        names.push_back(std::move(n));
    }
    return names;
}

bool ReadTagSetDefinition(const clsElementView& e, TagSetDefinition& out) {
    TagSetDefinition set;
    std::uint8_t count = 0;
    if (!e.LELong(40, set.number) || !e.Byte(44, count) || !e.Has(48, 1)) return false;
    std::uint32_t at = 48;
    set.name = e.CText(at, e.Length(), &at);
    std::uint8_t after = 0;
    // After the set's name comes either a single zero byte or one more string; both are stepped
    // over so that `at` stands on the first tag.
    if (e.Byte(at, after)) {
        if (after == 0) ++at;
        else e.CText(at, e.Length(), &at);
    }
    // Each tag has a variable length, so `at` must pass every field in order, or all later tags
    // are misread. A tag that is cut short ends the loop, and the set is returned with the tags
    // completed before it.
    for (std::uint32_t i = 0; i < count; ++i) {
        TagDefinition tag;
        if (!e.Has(at, 1)) break;
        tag.name = e.CText(at, e.Length(), &at);
        if (!e.Word(at, tag.id)) break;
        at += 2;
        tag.prompt = e.CText(at, e.Length(), &at);
        if (!e.LELong(at, tag.type) || !e.Byte(at + 4, tag.flags) || !e.Has(at + 5, 2)) break;
        // Four bytes of type, one of flags and two that are skipped.
        at += 7;
        bool ok = true;
        switch (tag.type) {
            case 1:
                ok = e.Has(at, 1);
                tag.text = e.CText(at, e.Length(), &at);
                break;
            case 3:
                ok = e.LELong(at, tag.integer);
                at += 4;
                break;
            case 4:
                ok = e.Real(at, tag.real);
                at += 8;
                break;
            default:
                break;
        }
        if (!ok) break;
        set.tags.push_back(std::move(tag));
    }
    out = std::move(set);
    return true;
}

// ---- linkages ----

std::vector<Linkage> WalkLinkages(const clsElementView& e) {
    std::vector<Linkage> list;
    std::uint16_t index = 0;
    if (!e.HasLinkages() || !e.Word(30, index)) return list;
    // The index counts words from byte 32 on: an index of 4 puts the first linkage at byte 2 * (4
    // + 16) = 40.
    std::uint32_t at = 2u * (static_cast<std::uint32_t>(index) + 16u);
    const std::uint32_t end = e.Length();
    while (at < end && e.Has(at, 2)) {
        std::uint16_t first = 0;
        e.Word(at, first);
        Linkage l;
        l.offset = at;
        e.Byte(at, l.type);
        e.Byte(at + 1, l.classAndFlags);
        const bool userData = (first & 0x1000) != 0;
        // With the user-data bit set, the low byte counts the words after the first: 7 gives 16
        // bytes. The length is never below 2, so the walk always advances.
        l.length = userData ? 2u * (l.type + 1u) : 8u;
        // A linkage that runs past the element ends the walk; those before it are kept.
        if (!e.Has(at, l.length)) break;
        // Fields beyond the linkage's own length read 0.
        const auto word = [&](std::uint32_t off) {
            std::uint16_t w = 0;
            if (off + 2 <= l.length) e.Word(at + off, w);
            return w;
        };
        const auto leLong = [&](std::uint32_t off) {
            std::int32_t v = 0;
            if (off + 4 <= l.length) e.LELong(at + off, v);
            return v;
        };
        const auto byte = [&](std::uint32_t off) {
            std::uint8_t b = 0;
            if (off < l.length) e.Byte(at + off, b);
            return b;
        };
        if (userData) {
            l.userID = word(2);
            if (l.length > 4) {
                l.userData.resize(l.length - 4);
                e.Bytes(at + 4, l.length - 4, l.userData.data());
            }
            // Six bytes of user data mean a length of at least 10, the smallest even length that
            // includes byte 8, where the feature number is read. The flag depends on the length
            // alone and is also set for associations and database links, which leave the number
            // unread.
            l.hasFeatureNumber = l.userData.size() >= 6;
            switch (l.userID) {
                case USER_ASSOCIATION:
                    l.kind = ASSOCIATION;
                    l.associationID = leLong(4);
                    break;
                case USER_DATABASE_A:
                case USER_DATABASE_B:
                    l.kind = DATABASE;
                    l.secondaryID = word(4);
                    l.entityNumber = word(6);
                    l.msLink = word(8);
                    break;
                case USER_FRAMME:
                    l.kind = FRAMME;
                    l.frammeSecondary = leLong(4);
                    l.featureNumber = byte(8);
                    break;
                case USER_LINE_STYLE:
                    l.kind = GENERIC;
                    l.lineStyle = leLong(4);
                    l.featureNumber = byte(8);
                    break;
                default:
                    l.kind = GENERIC;
                    l.featureNumber = byte(8);
                    break;
            }
        } else {
            l.kind = DMRS;
            l.entityNumber = word(2);
            // The link number has 24 bits, the word at 4 below the byte at 6: 0x3412 and 0x01 give
            // 0x013412, or 78866.
            l.msLink = static_cast<std::int32_t>(word(4) | (static_cast<std::uint32_t>(byte(6)) << 16));
            l.reuseCounter = byte(7);
        }
        list.push_back(std::move(l));
        // The length is taken from the list because `l` has just been moved from.
        at += list.back().length;
    }
    return list;
}

}  // namespace dgn
