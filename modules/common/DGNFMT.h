// The layout of DGN design files as the DGN import and export modules share it: the number
// codes, the element framing, the fields of every element type that becomes a map object or
// steers an import, the element type names, the unit table and scale, the conversions to the
// engine's coordinates and angles, and the walk over an element's attribute linkages.
//
// Offsets are bytes from the element's first byte. Every field is read through
// clsElementView, which checks it against the element's length: a field that does not fit
// reads as absent (false), never outside the element.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dgn {

inline constexpr std::uint32_t HEADER_SIZE = 28;          // word 0, words to follow, range
inline constexpr std::uint32_t INITIAL_BODY_SIZE = 2048;  // the body buffer to start with
inline constexpr std::int32_t END_OF_DESIGN = 127;
inline constexpr std::uint16_t FILE_HEADER_WORDS = 766;
inline constexpr std::uint16_t DIGITISER_SETUP_WORDS = 176;
inline constexpr std::uint16_t LEVEL_SYMBOLOGY_WORDS = 76;
inline constexpr double UNASSIGNED = 1e308;  // the engine's unassigned ordinate

// Element types the readers name in code.
enum ElementType : std::int32_t {
    CELL_LIBRARY = 1, CELL = 2, LINE = 3, LINE_STRING = 4, GROUP_DATA = 5, SHAPE = 6,
    TEXT_NODE = 7, DIGITISER_SETUP = 8, DESIGN_FILE = 9, LEVEL_SYMBOLOGY = 10, CURVE = 11,
    COMPLEX_CHAIN = 12, COMPLEX_SHAPE = 14, ELLIPSE = 15, ARC = 16, TEXT = 17,
    SHARED_CELL_DEFINITION = 34, SHARED_CELL = 35, TAG_VALUE = 37, APPLICATION = 66,
};

// ---- number codes (p points at the field's first byte) ----

std::uint16_t GetWord(const std::uint8_t* p);
// The middle-endian long: two words, the more significant first.
std::int32_t GetLong(const std::uint8_t* p);
std::int32_t GetLELong(const std::uint8_t* p);
void PutWord(std::uint8_t* p, std::uint16_t value);
void PutLong(std::uint8_t* p, std::int32_t value);
void PutLELong(std::uint8_t* p, std::int32_t value);

// A sign-and-magnitude angle (1/360000 degree) in degrees, and back (rounded to the unit).
double AngleToDegrees(std::uint32_t stored);
std::uint32_t DegreesToAngle(double degrees);

// VAX D-floating (four words, the most significant first) to IEEE and back. An exponent of
// 0 is 0.0. IEEE values beyond the VAX range become the largest VAX value of their sign,
// values below it (and NaN) 0.
double VaxToIEEE(const std::uint8_t* p);
void IEEEToVax(double value, std::uint8_t* p);

// A six-character cell name packed as radix-40 digits. Code 0 ends the name, unless
// `numbered` (duplicate-cell numbering), where it is "_" and all six places are written.
std::string DecodeName6(std::uint32_t value, bool numbered);
// "A"-"Z" 1-26, "0"-"9" 30-39, anything else 27; at most six characters, missing ones 0.
std::uint32_t EncodeName6(std::string_view name);

// ---- element framing ----

struct ElementHeader {
    std::uint16_t word0 = 0;
    std::uint16_t wordsToFollow = 0;
    std::int32_t Level() const { return word0 & 0x3F; }
    bool IsComplex() const { return (word0 & 0x80) != 0; }
    std::int32_t Type() const { return (word0 >> 8) & 0x7F; }
    bool IsDeleted() const { return (word0 & 0x8000) != 0; }
    // Bytes after the 28-byte header; negative for a malformed count below 12.
    std::int32_t BodyLength() const { return 2 * (static_cast<std::int32_t>(wordsToFollow) - 12); }
};
ElementHeader ParseHeader(const std::uint8_t* header);

// One element: its header and body, read through bounds-checked fields.
class clsElementView {
public:
    clsElementView(const std::uint8_t* header, const std::uint8_t* body, std::uint32_t bodyLength)
        : m_pHeader(header), m_pBody(body), m_nBodyLength(bodyLength) {}
    // A whole element in one block (header and body); shorter than a header, it is empty.
    static clsElementView FromBytes(const std::uint8_t* bytes, std::size_t length);

    ElementHeader Header() const { return ParseHeader(m_pHeader); }
    std::int32_t Type() const { return Header().Type(); }
    std::int32_t Level() const { return Header().Level(); }
    std::uint32_t Length() const { return HEADER_SIZE + m_nBodyLength; }
    bool Has(std::uint32_t offset, std::uint32_t count) const {
        return offset <= Length() && count <= Length() - offset;
    }

    // False (and nothing written) when the field runs past the element.
    bool Byte(std::uint32_t offset, std::uint8_t& out) const;
    bool Word(std::uint32_t offset, std::uint16_t& out) const;
    bool Long(std::uint32_t offset, std::int32_t& out) const;
    bool LELong(std::uint32_t offset, std::int32_t& out) const;
    bool Real(std::uint32_t offset, double& out) const;
    // Degrees of the sign-and-magnitude angle.
    bool Angle(std::uint32_t offset, double& out) const;
    // Copies count bytes (false when they do not fit).
    bool Bytes(std::uint32_t offset, std::uint32_t count, std::uint8_t* out) const;
    // A NUL-ended text of at most maxLength bytes; it ends at the element's end too. `next`
    // is the offset after its terminator (or the element's end).
    std::string CText(std::uint32_t offset, std::uint32_t maxLength, std::uint32_t* next = nullptr) const;

    // Graphic elements: the symbology word (offset 34) and whether linkages follow.
    bool Symbology(std::uint16_t& out) const { return Word(34, out); }
    bool HasLinkages() const;

private:
    const std::uint8_t* At(std::uint32_t offset) const {
        return offset < HEADER_SIZE ? m_pHeader + offset : m_pBody + (offset - HEADER_SIZE);
    }

    const std::uint8_t* m_pHeader;
    const std::uint8_t* m_pBody;
    std::uint32_t m_nBodyLength;
};

// The name of an element type in messages; empty for types without one (and outside 0-127).
const char* ElementTypeName(std::int32_t type);

// A symbology word's parts.
inline std::int32_t SymbologyStyle(std::uint16_t w) { return w & 7; }
inline std::int32_t SymbologyWeight(std::uint16_t w) { return (w >> 3) & 31; }
inline std::int32_t SymbologyColour(std::uint16_t w) { return w >> 8; }

// ---- units and placement ----

// Micro-units in one unit of the file header's two-character name (upper-cased first), 0
// when the table has no such unit.
double UnitMicroUnits(const char name[2]);

struct FileHeader {
    std::int32_t subunitsPerMaster = 0;
    std::int32_t uorsPerSubunit = 0;
    char masterName[2] = {0, 0};
    char subName[2] = {0, 0};
    bool is3D = false;
    double originX = 0.0, originY = 0.0, originZ = 0.0;
};
// The fields of a type-9 element; false when the element is too short to hold them.
bool ReadFileHeader(const clsElementView& element, FileHeader& out);

// The `UORsPerMillimetre` key's text as a number: its leading decimal real; a value that is
// 0, negative or not a number (or that makes 1000 / value infinite) counts as 1.0, the default.
double UORsPerMillimetreOf(std::string_view text);

// Micro-units per UOR: by the master unit, else the subunit, else 1000 / UORs per
// millimetre. A rule that would divide by zero (or give no finite, positive scale) passes to
// the next; a UORs per millimetre that is not a positive number counts as 1.
double ComputeScale(const FileHeader& header, double uorsPerMillimetre);

// Micro-units per UOR and origin (UORs) of a design file; a cell library shifts both.
struct Placement {
    double scale = 1000.0;
    double originX = 0.0, originY = 0.0;
    void UseCellLibrary() {
        scale = 10000.0;
        originX += 3000.0;
        originY += 3000.0;
    }
};

struct EnginePoint {
    double x = 0.0, y = 0.0, z = UNASSIGNED;
};
// A position in UORs as the engine's; inside a shared cell definition the origin stays.
EnginePoint ToEngine(const Placement& placement, double x, double y, bool inSharedDefinition = false);

// Binary angles (2^31 to 180 degrees). A direction goes into [-180, 180), rounded half away
// from zero; a sweep into [0, 360), so 360 gives 0.
std::int32_t DirectionToBinary(double degrees);
std::uint32_t SweepToBinary(double degrees);

// ---- element fields ----

struct LineElement {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
bool ReadLine(const clsElementView& element, LineElement& out);

struct Vertex {
    std::int32_t x = 0, y = 0;
};
// Line strings, shapes and curves: the vertices the element draws (a curve's four tangent
// points left out). False when the count runs past the element (or a curve has fewer than 4).
bool ReadVertices(const clsElementView& element, std::vector<Vertex>& out);

struct EllipseElement {
    double primary = 0.0, secondary = 0.0, rotation = 0.0, originX = 0.0, originY = 0.0;
};
bool ReadEllipse(const clsElementView& element, EllipseElement& out);

struct ArcElement {
    double start = 0.0, sweep = 0.0, primary = 0.0, secondary = 0.0, rotation = 0.0, originX = 0.0, originY = 0.0;
};
bool ReadArc(const clsElementView& element, ArcElement& out);

struct TextElement {
    std::uint8_t font = 0;
    std::uint8_t justification = 0;
    double width = 0.0, height = 0.0;  // UORs
    double rotation = 0.0;
    std::int32_t originX = 0, originY = 0;
    std::string text;
};
// The characters stop at the element's end when the count says more.
bool ReadText(const clsElementView& element, TextElement& out);

// The engine's origin codes of a justification code (others: left, vertical 1).
struct Justification {
    std::int32_t horizontal = 0;  // 0 left, 1 centre, 2 right
    std::int32_t vertical = 1;    // 3 top, 2 centre, 0 bottom
};
Justification MapJustification(std::uint8_t code);

struct CellElement {
    std::uint32_t name = 0;  // name6
    double t11 = 0.0, t12 = 0.0, t21 = 0.0, t22 = 0.0;
    std::int32_t originX = 0, originY = 0;
};
bool ReadCell(const clsElementView& element, CellElement& out);

// A shared cell definition's name (type 34) or an instance's (type 35), six characters.
bool ReadSharedCellName(const clsElementView& element, std::string& out);

struct SharedCellElement {
    double t11 = 0.0, t12 = 0.0, t21 = 0.0, t22 = 0.0;
    std::int32_t originX = 0, originY = 0;
    std::string name;
};
bool ReadSharedCell(const clsElementView& element, SharedCellElement& out);

struct TagValueElement {
    std::int32_t associationID = 0;
    std::int32_t tagSetID = 0;
    std::uint16_t tagID = 0;
    std::uint16_t type = 0;  // 1 string, 3 long, 4 real
    std::string text;
    std::int32_t integer = 0;
    double real = 0.0;
};
// False when the fixed fields or the value of a known type run past the element.
bool ReadTagValue(const clsElementView& element, TagValueElement& out);

// Colour table (type 5, level 1): 256 colours red + 256 green + 65536 blue, the background
// at 255.
bool ReadColourTable(const clsElementView& element, std::array<std::uint32_t, 256>& out);
// Level symbology (type 10): word i for level i + 1, word 63 for level 0, kept in that order.
bool ReadLevelSymbology(const clsElementView& element, std::array<std::uint16_t, 64>& out);

struct LevelName {
    std::int32_t level = 0;
    std::string name, comment;
};
// Level names (type 66, level 6); stops at the first bad entry and at the element's end.
std::vector<LevelName> ReadLevelNames(const clsElementView& element);

struct TagDefinition {
    std::string name;
    std::uint16_t id = 0;
    std::string prompt;
    std::int32_t type = 0;
    std::uint8_t flags = 0;
    std::string text;
    std::int32_t integer = 0;
    double real = 0.0;
};
struct TagSetDefinition {
    std::int32_t number = 0;
    std::string name;
    std::vector<TagDefinition> tags;
};
// A tag set definition (type 66, level 24): the definitions that fit in the element.
bool ReadTagSetDefinition(const clsElementView& element, TagSetDefinition& out);

// ---- linkages ----

enum LinkageKind : std::int32_t { GENERIC = 1, DATABASE = 2, ASSOCIATION = 3, DMRS = 4, FRAMME = 5 };
inline constexpr std::uint16_t USER_ASSOCIATION = 0x7D2F;
inline constexpr std::uint16_t USER_DATABASE_A = 0x1971;
inline constexpr std::uint16_t USER_DATABASE_B = 0x3948;
inline constexpr std::uint16_t USER_FRAMME = 0x0020;
inline constexpr std::uint16_t USER_LINE_STYLE = 0x79F9;

struct Linkage {
    std::int32_t kind = GENERIC;
    std::uint32_t offset = 0;  // in the element
    std::uint32_t length = 0;
    std::uint8_t type = 0;  // byte 0 (DMRS: its type)
    std::uint8_t classAndFlags = 0;
    std::uint16_t userID = 0;
    std::vector<std::uint8_t> userData;  // from linkage offset 4 (user-data linkages)
    // Fields of the kinds; those past the linkage's end read 0.
    std::int32_t associationID = 0;
    std::uint16_t secondaryID = 0, entityNumber = 0;
    std::int32_t msLink = 0;
    std::uint8_t reuseCounter = 0;
    std::int32_t frammeSecondary = 0;
    std::int32_t lineStyle = 0;
    bool hasFeatureNumber = false;  // at least 6 bytes of user data
    std::uint8_t featureNumber = 0;
};
// The element's linkages from byte 2 x (attribute index + 16), when bit 11 of its properties
// is set; a linkage that runs past the element ends the walk.
std::vector<Linkage> WalkLinkages(const clsElementView& element);

}  // namespace dgn
