/*
 * Reads DXF drawings, text or binary, from memory and serves their layers, application names,
 * blocks and entities through calls that take a small integer handle. Opening a drawing scans it
 * once from end to end: the tables are kept as records, while blocks and the ENTITIES section are
 * only remembered as positions. NextEntity later seeks back to such a position and parses one
 * entity per call, with a phase deciding what may come next. The open drawings, the reader
 * switches and the last open error live in one shared Toolkit, so Initialise and EnableDXFReader
 * must come before the first open.
 */
#include "modules/common/DWGKIT.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "platform/sys/atomicfile.h"

namespace dwgkit {

namespace {

// Names of the tables compare without regard to ASCII case.
std::string Upper(std::string text) {
    // Changes only a to z and does not depend on the locale, so the other bytes of a name must
    // match exactly for two names to be equal.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Strips blanks at both ends but no tabs; a text of nothing but blanks gives an empty view. The
// result points into the caller's text, so it must be copied before that text changes.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Values out of range stop at the nearest limit instead of wrapping: 3000000000 becomes
// 2147483647, where a plain cast would turn it negative.
std::int32_t Held32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}
std::int16_t Held16(std::int64_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX));
}

// Texts that are free text keep their blanks; names and other texts are trimmed.
bool IsFreeText(std::int16_t code) { return code == 1 || code == 1000; }

std::string Hex(std::string_view bytes) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The cast to unsigned char matters where char is signed: a byte such as 0xE9 would otherwise
    // be negative and index outside DIGITS. It gives "E9" here.
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        out.push_back(DIGITS[c >> 4]);
        out.push_back(DIGITS[c & 15]);
    }
    return out;
}

constexpr double RADIANS_PER_DEGREE = std::numbers::pi / 180.0;

}  // namespace

// The handle is held as eight bytes, most significant first, so the last four are its low 32 bits.
// Handle 1A3 has 01 in byte 6 and A3 in byte 7 and gives 0x1A3; larger handles lose their upper
// half.
std::uint32_t EntityHeader::LowHandle() const {
    return (std::uint32_t{handle[4]} << 24) | (std::uint32_t{handle[5]} << 16) | (std::uint32_t{handle[6]} << 8) |
           std::uint32_t{handle[7]};
}

// The match is exact and regards case. A name that is not in the table gives ENTITY_LATER rather
// than an error, so entities of unlisted kinds are still read and returned.
std::int16_t EntityTypeOf(std::string_view name) {
    struct Entry {
        const char* name;
        std::int16_t type;
    };
    static constexpr Entry TYPES[] = {
        {"LINE", ENTITY_LINE},       {"POINT", ENTITY_POINT},       {"CIRCLE", ENTITY_CIRCLE},
        {"SHAPE", ENTITY_SHAPE},     {"TEXT", ENTITY_TEXT},         {"ARC", ENTITY_ARC},
        {"TRACE", ENTITY_TRACE},     {"SOLID", ENTITY_SOLID},       {"BLOCK", ENTITY_BLOCK},
        {"ENDBLK", ENTITY_ENDBLK},   {"INSERT", ENTITY_INSERT},     {"ATTDEF", ENTITY_ATTDEF},
        {"ATTRIB", ENTITY_ATTRIB},   {"SEQEND", ENTITY_SEQEND},     {"POLYLINE", ENTITY_POLYLINE},
        {"VERTEX", ENTITY_VERTEX},   {"3DLINE", ENTITY_3DLINE},     {"3DFACE", ENTITY_3DFACE},
        {"DIMENSION", ENTITY_DIMENSION}, {"VIEWPORT", ENTITY_VIEWPORT},
    };
    for (const Entry& e : TYPES)
        if (name == e.name) return e.type;
    return ENTITY_LATER;
}

// Both readers and AddExtended rely on this one mapping. In binary DXF it also decides how many
// bytes a value takes, so a code put in the wrong range would throw the reader out of step for
// every pair after it. Codes outside the ranges, such as 0 to 9, 100 or 1000 to 1003, are text.
GroupValue ValueKindOf(std::int16_t code) {
    const int c = code;
    if (c >= 10 && c <= 59) return GroupValue::Real;
    if (c >= 60 && c <= 79) return GroupValue::Integer16;
    if (c >= 90 && c <= 99) return GroupValue::Integer32;
    if (c >= 110 && c <= 149) return GroupValue::Real;
    if (c >= 160 && c <= 169) return GroupValue::Integer32;  // 64-bit, held to 32
    if (c >= 170 && c <= 179) return GroupValue::Integer16;
    if (c >= 210 && c <= 239) return GroupValue::Real;
    if (c >= 270 && c <= 289) return GroupValue::Integer16;
    if (c >= 290 && c <= 299) return GroupValue::Integer8;
    if (c >= 310 && c <= 319) return GroupValue::Binary;
    if (c >= 370 && c <= 389) return GroupValue::Integer16;
    if (c >= 400 && c <= 409) return GroupValue::Integer16;
    if (c >= 420 && c <= 429) return GroupValue::Integer32;
    if (c >= 440 && c <= 459) return GroupValue::Integer32;
    if (c >= 460 && c <= 469) return GroupValue::Real;
    if (c == 1004) return GroupValue::Binary;
    if (c >= 1010 && c <= 1059) return GroupValue::Real;
    if (c >= 1060 && c <= 1070) return GroupValue::Integer16;
    if (c == 1071) return GroupValue::Integer32;
    return GroupValue::Text;
}

// ---- Binary DXF ----

bool clsBinaryGroupReader::Recognise(std::string_view bytes) {
    return bytes.size() >= SENTINEL.size() && bytes.substr(0, SENTINEL.size()) == SENTINEL;
}

clsBinaryGroupReader::clsBinaryGroupReader(std::shared_ptr<const std::string> bytes) : m_pBytes(std::move(bytes)) {
    // Release 12 files give codes in one byte (255 then a 16-bit code for larger ones);
    // later ones in 16 bits. The first pair (0, "SECTION") tells which.
    const std::string& b = *m_pBytes;
    // The text of the first pair starts right after its code. With one-byte codes the file goes on
    // 00 53 ("S"), with 16-bit codes 00 00 53, so a second byte other than zero means short codes.
    const std::size_t at = SENTINEL.size();
    m_bShortCodes = b.size() > at + 1 && b[at] == '\0' && b[at + 1] != '\0';
}

std::string clsBinaryGroupReader::Where() const { return "at byte " + std::to_string(m_nFault); }

// Returns false both at the end of the bytes and on a fault; only a fault sets the error text,
// which is how callers tell the two apart. The value's kind follows from its code, and the members
// of the pair that the kind does not use are left empty or zero.
bool clsBinaryGroupReader::Next(GroupPair& pair) {
    const std::string& b = *m_pBytes;
    const std::size_t size = b.size();
    // Where() names the start of the pair at fault, not the byte at which reading stopped.
    m_nFault = m_nPosition;
    // Keeps the first message and moves to the end of the bytes, so that further calls return
    // false instead of reading on from the middle of a broken pair.
    auto fail = [this](const char* message) {
        if (m_strError.empty()) m_strError = message;
        m_nPosition = m_pBytes->size();
        return false;
    };
    auto take = [&](std::size_t count) -> const char* {
        // Comparing count with what is left, rather than adding it to the position, cannot
        // overflow. A count of 0 succeeds even at the very end, which empty binary data needs.
        if (m_nPosition > size || size - m_nPosition < count) return nullptr;
        const char* at = b.data() + m_nPosition;
        m_nPosition += count;
        return at;
    };
    auto u16 = [](const char* p) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
    };
    if (m_nPosition >= size) return false;

    if (m_bShortCodes) {
        const char* p = take(1);
        if (!p) return fail("group code cut off by the end of the file");
        // A single byte cannot hold codes such as 1001, so 255 announces a 16-bit code in the next
        // two bytes, the low byte first: FF E9 03 is 1001.
        if (static_cast<unsigned char>(*p) == 255) {
            const char* q = take(2);
            if (!q) return fail("group code cut off by the end of the file");
            pair.code = static_cast<std::int16_t>(u16(q));
        } else {
            pair.code = static_cast<unsigned char>(*p);
        }
    } else {
        const char* p = take(2);
        if (!p) return fail("group code cut off by the end of the file");
        pair.code = static_cast<std::int16_t>(u16(p));
    }
    if (pair.code < 0) return fail("negative group code");

    pair.text.clear();
    pair.real = 0.0;
    pair.integer = 0;
    switch (ValueKindOf(pair.code)) {
        case GroupValue::Text: {
            const std::size_t start = m_nPosition;
            // The search is bounded by the bytes that are left, so a text without its NUL is
            // reported rather than read past the end.
            const void* end = size > start ? std::memchr(b.data() + start, '\0', size - start) : nullptr;
            if (!end) return fail("text cut off by the end of the file");
            const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - (b.data() + start));
            if (length > MAX_VALUE_LENGTH) return fail("text longer than 255 bytes");
            std::string_view text(b.data() + start, length);
            if (!IsFreeText(pair.code)) text = Trimmed(text);
            pair.text.assign(text);
            m_nPosition = start + length + 1;
            break;
        }
        case GroupValue::Real: {
            const char* p = take(8);
            if (!p) return fail("real cut off by the end of the file");
            // Copied byte by byte because a value may start at any offset, where reading it
            // through a double pointer would not be allowed.
            double value;
            std::memcpy(&value, p, 8);
            if (!std::isfinite(value)) return fail("real that is no finite number");
            pair.real = value;
            break;
        }
        case GroupValue::Integer16: {
            const char* p = take(2);
            if (!p) return fail("integer cut off by the end of the file");
            // The step through int16_t restores the sign: FF FF is -1, not 65535.
            pair.integer = static_cast<std::int16_t>(u16(p));
            break;
        }
        case GroupValue::Integer32: {
            // 160-169 are 64-bit; their value is held within 32 bits.
            const std::size_t width = (pair.code >= 160 && pair.code <= 169) ? 8 : 4;
            const char* p = take(width);
            if (!p) return fail("integer cut off by the end of the file");
            std::uint64_t raw = 0;
            // The low byte comes first in the file, so the loop runs from the last byte down to
            // build the number.
            for (std::size_t i = width; i-- > 0;) raw = (raw << 8) | static_cast<unsigned char>(p[i]);
            // A 4-byte value must pass through int32_t to keep its sign: FE FF FF FF becomes -2
            // and not 4294967294. Held32 then only changes values that came in 8 bytes.
            const std::int64_t value = width == 8 ? static_cast<std::int64_t>(raw)
                                                  : static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
            pair.integer = Held32(value);
            break;
        }
        case GroupValue::Integer8: {
            const char* p = take(1);
            if (!p) return fail("integer cut off by the end of the file");
            pair.integer = *p != 0 ? 1 : 0;
            break;
        }
        case GroupValue::Binary: {
            const char* p = take(1);
            if (!p) return fail("binary data cut off by the end of the file");
            // One length byte allows up to 255 bytes of data, so the text made from it can have
            // 510 digits, more than the limit on Text values.
            const std::size_t length = static_cast<unsigned char>(*p);
            const char* q = take(length);
            if (!q) return fail("binary data cut off by the end of the file");
            // As text DXF writes it: hexadecimal digits.
            pair.text = Hex(std::string_view(q, length));
            break;
        }
    }
    return true;
}

// ---- Text DXF ----

clsTextGroupReader::clsTextGroupReader(std::shared_ptr<const std::string> bytes) : m_pBytes(std::move(bytes)) {
    m_Lines.OpenBytes(m_pBytes);
    m_Lines.SetMaxLineLength(MAX_VALUE_LENGTH);
    // A byte-order mark some writers put first is no part of the first code.
    if (m_pBytes->compare(0, 3, "\xEF\xBB\xBF") == 0) m_Lines.Seek(3, 0);
}

// The mark carries the line number as well as the offset, since a line cannot be told from an
// offset without counting again; Where() would name a wrong line after a seek otherwise.
void clsTextGroupReader::Seek(const GroupMark& mark) { m_Lines.Seek(mark.offset, mark.line); }

std::string clsTextGroupReader::Where() const { return "on line " + std::to_string(m_Lines.Line()); }

// Moves to the end so that later reads stop, but hands the current line number on, so that Where()
// still names the line at fault.
bool clsTextGroupReader::Fail(const char* message) {
    if (m_strError.empty()) m_strError = message;
    m_Lines.Seek(m_pBytes->size(), m_Lines.Line());
    return false;
}

// False without an error means that the lines have run out; a line over the limit is a fault. Next
// turns the first case into an error only when a value was due.
bool clsTextGroupReader::ReadLine(bool raw) {
    if (m_Lines.ReadLine(raw)) return true;
    if (m_Lines.TooLong()) return Fail("line longer than 255 characters");
    return false;
}

// A pair is two lines, the code and its value. The code has to be parsed before the value is read,
// because it decides whether the value line keeps its blanks.
bool clsTextGroupReader::Next(GroupPair& pair) {
    if (!ReadLine(false)) return false;
    // Blank lines after the last pair end the file as well as its end does.
    if (m_Lines.Text().empty() && m_pBytes->find_first_not_of(" \t\r\n", m_Lines.Position()) == std::string::npos) {
        m_Lines.Seek(m_pBytes->size(), m_Lines.Line());
        return false;
    }
    if (!dxfparse::IsInteger(m_Lines.Text())) return Fail("group code that is no number");
    const std::int32_t code = dxfparse::ParseInteger(m_Lines.Text());
    // Codes must fit the 16-bit field they go into; 40000 is refused here instead of wrapping to a
    // negative code.
    if (code < 0 || code > INT16_MAX) return Fail("group code that is no number");
    pair.code = static_cast<std::int16_t>(code);
    if (!ReadLine(IsFreeText(pair.code))) {
        // An overlong value line has already set its own error, which stays; otherwise the file
        // ended between a code and its value.
        if (m_strError.empty()) m_strError = "value missing at the end of the file";
        return false;
    }
    const std::string& value = m_Lines.Text();
    pair.text.clear();
    pair.real = 0.0;
    pair.integer = 0;
    switch (ValueKindOf(pair.code)) {
        case GroupValue::Text:
        case GroupValue::Binary: pair.text = value; break;
        case GroupValue::Real:
            pair.real = dxfparse::ParseReal(value);
            if (!std::isfinite(pair.real)) return Fail("real that is no finite number");
            break;
        // Held at the 16-bit limits, so a written 70000 becomes 32767. A binary file cannot hold
        // such a value in the first place.
        case GroupValue::Integer16: pair.integer = Held16(dxfparse::ParseInteger(value)); break;
        case GroupValue::Integer32: pair.integer = Held32(dxfparse::ParseInteger(value)); break;
        case GroupValue::Integer8: pair.integer = dxfparse::ParseInteger(value) != 0 ? 1 : 0; break;
    }
    return true;
}

// ---- Drawings ----

namespace {

struct Block {
    TableRecord record;
    GroupMark at;  // its BLOCK entity
};

// What NextEntity may do next. NextBlock sets BlockHead, where the BLOCK entity itself is due;
// reading it leads to BlockBody, and ENDBLK to BlockDone. StartEntities sets Entities, or Done
// when the drawing has no such section. In None, BlockDone and Done no entity is given.
enum class Phase { None, BlockHead, BlockBody, BlockDone, Entities, Done };

// One open drawing: the reader over its bytes, what Scan kept, and a cursor for each list. The
// functions outside the class move the cursors and the phase directly. Blocks and entities share
// one reader and one m_PairAt, so only one of the two walks can be under way at a time.
class clsDrawing {
public:
    clsDrawing(std::shared_ptr<const std::string> bytes, bool binary) {
        if (binary)
            m_pReader = std::make_unique<clsBinaryGroupReader>(bytes);
        else
            m_pReader = std::make_unique<clsTextGroupReader>(bytes);
        m_Info.kind = binary ? KIND_BINARY_DXF : KIND_TEXT_DXF;
    }

    bool Scan(HeaderRecord* header);
    bool ReadEntity(EntityHeader* header, EntityData* data);

    DrawingInfo m_Info;
    HeaderRecord m_Header;
    std::vector<TableRecord> m_Layers;
    std::vector<TableRecord> m_Applications;
    std::unordered_map<std::string, std::size_t> m_ApplicationIndex;  // upper-cased name: first index
    std::vector<Block> m_Blocks;
    std::size_t m_nLayer = 0, m_nApplication = 0, m_nBlock = 0;
    bool m_bHaveEntities = false;
    GroupMark m_Entities;
    Phase m_Phase = Phase::None;
    std::vector<ExtendedItem> m_Extended;
    std::size_t m_nExtended = 0;
    std::string m_strError;

    std::unique_ptr<clsGroupReader> m_pReader;
    GroupPair m_Pair;  // the pair read last
    // Where m_Pair starts. It must be taken before the pair is read, as blocks and entities are
    // found again by seeking to it.
    GroupMark m_PairAt;

private:
    // Passes over comments (code 999). The mark is taken anew on each turn, so m_PairAt points at
    // the pair returned and not at a comment before it. The end of the file counts as an error
    // here, since callers use this where more pairs must follow.
    bool Read() {
        for (;;) {
            m_PairAt = m_pReader->Mark();
            if (!m_pReader->Next(m_Pair)) return Fail(m_pReader->Error().empty() ? "unexpected end of the file" : "");
            if (m_Pair.code != 999) return true;
        }
    }
    // An empty message stands for the reader's own error. Only the first fault is kept, with its
    // place added; a later one would mostly be a consequence of it.
    bool Fail(const std::string& message) {
        if (m_strError.empty()) {
            m_strError = message.empty() ? m_pReader->Error() : message;
            m_strError += " " + m_pReader->Where();
        }
        return false;
    }
    bool IsZero(std::string_view name) const { return m_Pair.code == 0 && m_Pair.text == name; }
    // Reads at least one pair, so a call made on a code 0 pair leaves it behind and stops at the
    // next one.
    bool SkipToZero() {
        do {
            if (!Read()) return false;
        } while (m_Pair.code != 0);
        return true;
    }
    bool ScanHeader();
    bool ScanTables();
    bool ScanBlocks();
    void AddExtended(std::vector<ExtendedItem>& items);
};

// Walks the sections in whatever order they come. Each branch has to leave m_Pair on the section's
// ENDSEC, since the step after it reads on from there. The caller's header is written only when
// the whole scan succeeds.
bool clsDrawing::Scan(HeaderRecord* header) {
    if (!Read()) return false;
    for (;;) {
        if (IsZero("EOF")) break;
        if (!IsZero("SECTION")) return Fail("section expected");
        if (!Read()) return false;
        if (m_Pair.code != 2) return Fail("section name expected");
        const std::string name = m_Pair.text;
        bool ok = true;
        if (name == "HEADER") {
            ok = ScanHeader();
        } else if (name == "TABLES") {
            ok = ScanTables();
        } else if (name == "BLOCKS") {
            ok = ScanBlocks();
        } else {
            if (name == "ENTITIES") {
                // Taken after the section's name has been read, so the mark stands on the type
                // pair of the first entity, or on ENDSEC when the section is empty.
                m_Entities = m_pReader->Mark();
                m_bHaveEntities = true;
            }
            // Entities are read when asked for; other sections are not wanted.
            do {
                if (!SkipToZero()) return false;
            } while (!IsZero("ENDSEC"));
        }
        if (!ok) return false;
        // After ENDSEC: the next section or EOF; a file that simply ends there is taken.
        m_PairAt = m_pReader->Mark();
        // Calls the reader directly because Read would report the end of the file as an error, and
        // here it is a valid end.
        if (!m_pReader->Next(m_Pair)) {
            if (!m_pReader->Error().empty()) return Fail("");
            break;
        }
        if (m_Pair.code == 999 && !Read()) return false;
    }
    m_Info.layers = static_cast<std::int32_t>(m_Layers.size());
    m_Info.applicationNames = static_cast<std::int32_t>(m_Applications.size());
    m_Info.blocks = static_cast<std::int32_t>(m_Blocks.size());
    if (header) *header = m_Header;
    return true;
}

bool clsDrawing::ScanHeader() {
    if (!Read()) return false;
    while (!IsZero("ENDSEC")) {
        if (m_Pair.code == 0) return Fail("header variable expected");
        if (m_Pair.code != 9) {
            if (!Read()) return false;
            continue;
        }
        const bool handling = m_Pair.text == "$HANDLING";
        // Takes the groups of one variable. The loop ends on the next variable's code 9 or on a
        // code 0, and leaves that pair in m_Pair for the outer loop to judge.
        for (;;) {
            if (!Read()) return false;
            if (m_Pair.code == 0 || m_Pair.code == 9) break;
            if (handling && m_Pair.code == 70) m_Header.handling = Held16(m_Pair.integer);
        }
    }
    return true;
}

bool clsDrawing::ScanTables() {
    if (!Read()) return false;
    for (;;) {
        if (IsZero("ENDSEC")) return true;
        if (!IsZero("TABLE")) return Fail("table expected");
        if (!Read()) return false;
        // A table without a name pair gets an empty name: its entries are still walked, but none
        // is kept.
        const std::string table = m_Pair.code == 2 ? m_Pair.text : std::string();
        // The table's own groups, then its entries up to ENDTAB.
        while (m_Pair.code != 0)
            if (!Read()) return false;
        while (!IsZero("ENDTAB")) {
            if (IsZero("ENDSEC") || IsZero("EOF")) return Fail("table without its end");
            const bool layer = table == "LAYER" && IsZero("LAYER");
            const bool application = table == "APPID" && IsZero("APPID");
            TableRecord record;
            // Entries of every table go through this loop, as it is also what moves on to the next
            // code 0. Only those of LAYER and APPID are stored afterwards.
            for (;;) {
                if (!Read()) return false;
                if (m_Pair.code == 0) break;
                if (m_Pair.code == 2) record.name = m_Pair.text;
                if (m_Pair.code == 62) record.colour = Held16(m_Pair.integer);
                if (m_Pair.code == 70) record.flags = static_cast<std::uint8_t>(m_Pair.integer);
            }
            if (layer) m_Layers.push_back(std::move(record));
            if (application) {
                // Must run before the record is moved from, and before the push, while the size is
                // still the new record's index. emplace leaves an existing key alone, so of two
                // names that differ only in case the first one keeps its index.
                m_ApplicationIndex.emplace(Upper(record.name), m_Applications.size());
                m_Applications.push_back(std::move(record));
            }
        }
        if (!SkipToZero()) return false;
    }
}

bool clsDrawing::ScanBlocks() {
    if (!Read()) return false;
    for (;;) {
        if (IsZero("ENDSEC")) return true;
        if (!IsZero("BLOCK")) return Fail("block expected");
        Block block;
        // m_Pair is the BLOCK pair at this point; the reads below move m_PairAt on, so the mark
        // has to be saved first.
        block.at = m_PairAt;
        for (;;) {
            if (!Read()) return false;
            if (m_Pair.code == 0) break;
            if (m_Pair.code == 2) block.record.name = m_Pair.text;
            if (m_Pair.code == 70) block.record.flags = static_cast<std::uint8_t>(m_Pair.integer);
        }
        // Its entities up to ENDBLK, and ENDBLK's own groups.
        while (!IsZero("ENDBLK")) {
            // Without this check a block that lacks ENDBLK would swallow the next block or run on
            // into the sections after it.
            if (IsZero("ENDSEC") || IsZero("EOF") || IsZero("BLOCK")) return Fail("block without its end");
            if (!SkipToZero()) return false;
        }
        if (!SkipToZero()) return false;
        m_Blocks.push_back(std::move(block));
    }
}

// Turns the pair in m_Pair into an item, or completes the item before it when the pair is a
// point's Y or Z.
void clsDrawing::AddExtended(std::vector<ExtendedItem>& items) {
    const std::int16_t code = m_Pair.code;
    // A point's Y and Z follow its X as groups of their own.
    if (code >= 1020 && code <= 1033) {
        // The last digit tells which point a coordinate belongs to: 1021 and 1031 both give 1011.
        // The value joins the item before only if that item has this code; a Y or Z without its X
        // becomes an item of its own, with the value in real.
        const std::int16_t base = static_cast<std::int16_t>(1010 + (code - 1010) % 10);
        if (!items.empty() && items.back().code == base) {
            (code < 1030 ? items.back().point.y : items.back().point.z) = m_Pair.real;
            return;
        }
    }
    ExtendedItem item;
    item.code = code;
    switch (ValueKindOf(code)) {
        case GroupValue::Real:
            if (code >= 1010 && code <= 1013)
                item.point.x = m_Pair.real;
            else
                item.real = m_Pair.real;
            break;
        case GroupValue::Text:
        case GroupValue::Binary: item.text = m_Pair.text; break;
        default: item.integer = m_Pair.integer; break;
    }
    if (code == 1001) {
        // Relies on the application names gathered when the drawing was opened. The index is the
        // name's place in the order NextApplicationName gives; a name that is not in the table
        // keeps the item's default index.
        const auto found = m_ApplicationIndex.find(Upper(item.text));
        if (found != m_ApplicationIndex.end())
            item.applicationIndex = static_cast<std::int16_t>(std::min<std::size_t>(found->second, INT16_MAX));
    }
    items.push_back(std::move(item));
}

// Reads the entity whose type pair is m_Pair, leaving the next entity's type pair in m_Pair.
bool clsDrawing::ReadEntity(EntityHeader* header, EntityData* data) {
    // Everything is gathered in locals and handed over at the end, so a fault halfway leaves the
    // caller's records as they were.
    EntityHeader h;
    EntityData d;
    h.type = EntityTypeOf(m_Pair.text);
    // An INSERT that gives no scale factors has the scale 1; the zero default would shrink it to
    // nothing.
    if (h.type == ENTITY_INSERT) d.g41 = d.g42 = 1.0;
    // The extended data belongs to the entity read last, so callers must fetch it before they ask
    // for the next entity.
    m_Extended.clear();
    m_nExtended = 0;
    // Set by the first 1001 group. From then on codes of 1000 and above are extended data, while
    // smaller ones are still taken as the entity's own; extended codes before any 1001 are
    // dropped.
    bool extended = false;
    for (;;) {
        if (!Read()) return false;
        const std::int16_t code = m_Pair.code;
        if (code == 0) break;
        if (code == 1001) extended = true;
        if (extended && code >= 1000) {
            AddExtended(m_Extended);
            continue;
        }
        DrawingPoint* point = nullptr;
        // The last digit picks the point and the tens pick the axis: 11 is p11.x, 21 is p11.y and
        // 31 is p11.z. Codes ending in 4 to 9 name no point kept here and fall through to the
        // switch, which ignores them.
        if (code >= 10 && code <= 33) {
            DrawingPoint* points[] = {&d.p10, &d.p11, &d.p12, &d.p13};
            const int which = code % 10;
            if (which <= 3) point = points[which];
        }
        if (point) {
            (code < 20 ? point->x : code < 30 ? point->y : point->z) = m_Pair.real;
            continue;
        }
        switch (code) {
            case 1: d.g1 = m_Pair.text; break;
            case 2: d.g2 = m_Pair.text; break;
            case 3: d.g3 = m_Pair.text; break;
            case 5: {
                // Hexadecimal digits, the last 16 of them kept, most significant first.
                std::uint64_t value = 0;
                bool valid = !m_Pair.text.empty();
                for (char ch : m_Pair.text) {
                    const int c = std::toupper(static_cast<unsigned char>(ch));
                    if (c >= '0' && c <= '9')
                        value = (value << 4) | static_cast<std::uint64_t>(c - '0');
                    else if (c >= 'A' && c <= 'F')
                        value = (value << 4) | static_cast<std::uint64_t>(c - 'A' + 10);
                    else
                        valid = false;
                }
                // One character that is no hexadecimal digit voids the whole handle, as does an
                // empty text; the handle then reads as zero.
                if (!valid) value = 0;
                // Fills from the last byte back, so that the most significant byte comes first:
                // "1A3" puts A3 in byte 7 and 01 in byte 6. EntityHeader::LowHandle depends on
                // this order.
                for (int i = 7; i >= 0; --i, value >>= 8) h.handle[static_cast<std::size_t>(i)] = value & 0xFF;
                break;
            }
            case 8: h.layer = m_Pair.text; break;
            case 40: d.g40 = m_Pair.real; break;
            case 41: d.g41 = m_Pair.real; break;
            case 42: d.g42 = m_Pair.real; break;
            // Angles are written in degrees and handed out in radians: 90 becomes about 1.5708.
            case 50: d.g50 = m_Pair.real * RADIANS_PER_DEGREE; break;
            case 51: d.g51 = m_Pair.real * RADIANS_PER_DEGREE; break;
            case 66: d.g66 = Held16(m_Pair.integer); break;
            case 70: d.g70 = Held16(m_Pair.integer); break;
            case 72: d.g72 = Held16(m_Pair.integer); break;
            case 73: d.g73 = Held16(m_Pair.integer); break;
            default: break;
        }
    }
    h.hasExtendedData = m_Extended.empty() ? 0 : 1;
    if (header) *header = std::move(h);
    if (data) *data = std::move(d);
    return true;
}

// Slots run from 1 to MAX_DRAWINGS. Slot 0 stays empty because handle 0 means failure, and in
// ReadError the last failed open.
struct Toolkit {
    bool initialised = false;
    bool dwgReader = false;
    bool dxfReader = false;
    DrawingInfo info[MAX_DRAWINGS + 1];
    std::unique_ptr<clsDrawing> drawings[MAX_DRAWINGS + 1];
    std::string openError;
};

Toolkit& Kit() {
    static Toolkit kit;
    return kit;
}

// Gives null for a handle out of range and for a slot whose drawing is closed; the functions below
// turn that into a return of 0.
clsDrawing* DrawingOf(std::int16_t handle) {
    if (handle < 1 || handle > MAX_DRAWINGS) return nullptr;
    return Kit().drawings[handle].get();
}

}  // namespace

// The table handed out is the toolkit's own array, indexed by handle. It lives as long as the
// program, and opening and closing drawings change it in place, so a caller can keep the pointer.
// Calling this again leaves open drawings alone.
std::int16_t Initialise(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const DrawingInfo** table) {
    Toolkit& kit = Kit();
    kit.initialised = true;
    if (table) *table = kit.info;
    return 1;
}

std::int16_t EnableDWGReader() {
    if (!Kit().initialised) return 0;
    Kit().dwgReader = true;
    return 1;
}

std::int16_t EnableDXFReader() {
    if (!Kit().initialised) return 0;
    Kit().dxfReader = true;
    return 1;
}

// Returns the new handle, or 0 with the reason in openError. A slot is filled only after a full
// scan has succeeded, so a failed open uses up no handle.
std::int16_t OpenDrawingBytes(std::string bytes, HeaderRecord* header) {
    Toolkit& kit = Kit();
    kit.openError.clear();
    if (!kit.initialised) {
        kit.openError = "the toolkit is not initialised";
        return 0;
    }
    // No reader of DWG files is built in: a DWG drawing cannot be opened.
    if (bytes.size() >= 4 && bytes.compare(0, 4, "AC10") == 0) {
        kit.openError = "DWG drawings cannot be read";
        return 0;
    }
    if (!kit.dxfReader) {
        kit.openError = "the DXF reader is not enabled";
        return 0;
    }
    // Takes the lowest free slot, so the number of a closed drawing is given out again; a handle
    // kept after CloseDrawing may later mean another drawing.
    std::int16_t handle = 1;
    while (handle <= MAX_DRAWINGS && kit.drawings[handle]) ++handle;
    if (handle > MAX_DRAWINGS) {
        kit.openError = "too many drawings open";
        return 0;
    }
    // Has to look at the bytes before the next statement moves them away.
    const bool binary = clsBinaryGroupReader::Recognise(bytes);
    auto drawing = std::make_unique<clsDrawing>(std::make_shared<const std::string>(std::move(bytes)), binary);
    if (!drawing->Scan(header)) {
        // The drawing is destroyed on return, so its error is copied to where ReadError(0) finds
        // it.
        kit.openError = drawing->m_strError;
        return 0;
    }
    // Copied first, since the drawing pointer is empty after the move below.
    kit.info[handle] = drawing->m_Info;
    kit.drawings[handle] = std::move(drawing);
    return handle;
}

std::int16_t OpenDrawing(const std::string& path, HeaderRecord* header) {
    Toolkit& kit = Kit();
    std::string bytes;
    if (platform::sys::readWholeFile(path, bytes) != 0) {
        kit.openError = "the drawing cannot be read";
        return 0;
    }
    return OpenDrawingBytes(std::move(bytes), header);
}

std::int16_t StartLayers(std::int16_t handle) {
    clsDrawing* d = DrawingOf(handle);
    if (!d) return 0;
    d->m_nLayer = 0;
    return 1;
}

// Returns 0 at the end of the list just as for a bad handle, and sets no error. Layers come in the
// order of the file, and StartLayers begins again.
std::int16_t NextLayer(std::int16_t handle, TableRecord* record) {
    clsDrawing* d = DrawingOf(handle);
    if (!d || !record || d->m_nLayer >= d->m_Layers.size()) return 0;
    *record = d->m_Layers[d->m_nLayer++];
    return 1;
}

std::int16_t StartApplicationNames(std::int16_t handle) {
    clsDrawing* d = DrawingOf(handle);
    if (!d) return 0;
    d->m_nApplication = 0;
    return 1;
}

std::int16_t NextApplicationName(std::int16_t handle, TableRecord* record) {
    clsDrawing* d = DrawingOf(handle);
    if (!d || !record || d->m_nApplication >= d->m_Applications.size()) return 0;
    *record = d->m_Applications[d->m_nApplication++];
    return 1;
}

// Resets the phase too, so no entity can be read until NextBlock has chosen a block.
std::int16_t StartBlocks(std::int16_t handle) {
    clsDrawing* d = DrawingOf(handle);
    if (!d) return 0;
    d->m_nBlock = 0;
    d->m_Phase = Phase::None;
    return 1;
}

// Moves no reader; it only sets the mark and the phase, and NextEntity does the seek. A walk over
// the ENTITIES section that is still under way is given up by this.
std::int16_t NextBlock(std::int16_t handle, TableRecord* record) {
    clsDrawing* d = DrawingOf(handle);
    if (!d || !record || d->m_nBlock >= d->m_Blocks.size()) return 0;
    const Block& block = d->m_Blocks[d->m_nBlock++];
    *record = block.record;
    // The next entity is the block's BLOCK entity.
    d->m_PairAt = block.at;
    d->m_Phase = Phase::BlockHead;
    return 1;
}

// Makes the first NextEntity after it return the block's first inner entity, whether or not the
// caller has read the BLOCK entity. It does not rewind: called in the middle of a block, it
// returns 1 and reading goes on from there.
std::int16_t StartBlockEntities(std::int16_t handle) {
    clsDrawing* d = DrawingOf(handle);
    if (!d) return 0;
    if (d->m_Phase == Phase::BlockHead) {
        // The BLOCK entity was not asked for: read past it.
        EntityHeader header;
        EntityData data;
        if (NextEntity(handle, &header, &data) == 0) return 0;
    }
    if (d->m_Phase != Phase::BlockBody) return 0;
    return 1;
}

// May be called before the block's last entity. The block cursor is untouched, so NextBlock goes
// on with the following block.
std::int16_t EndBlockEntities(std::int16_t handle) {
    clsDrawing* d = DrawingOf(handle);
    if (!d) return 0;
    d->m_Phase = Phase::None;
    return 1;
}

std::int16_t StartEntities(std::int16_t handle) {
    clsDrawing* d = DrawingOf(handle);
    if (!d) return 0;
    d->m_Extended.clear();
    if (!d->m_bHaveEntities) {
        // A drawing without an ENTITIES section counts as an empty one: the start succeeds and the
        // first NextEntity returns 0 with no error.
        d->m_Phase = Phase::Done;
        return 1;
    }
    d->m_PairAt = d->m_Entities;
    d->m_Phase = Phase::Entities;
    return 1;
}

// Returns 1 with an entity, or 0 at the end, on a fault or when the phase allows none; an error
// text in ReadError marks the fault. ENDBLK is itself returned as an entity, and the call after it
// gives 0.
std::int16_t NextEntity(std::int16_t handle, EntityHeader* header, EntityData* data) {
    clsDrawing* d = DrawingOf(handle);
    if (!d) return 0;
    const Phase phase = d->m_Phase;
    if (phase != Phase::BlockHead && phase != Phase::BlockBody && phase != Phase::Entities) return 0;
    // Each call starts at its entity's type pair: after a seek, or after the previous entity.
    d->m_pReader->Seek(d->m_PairAt);
    bool read = d->m_pReader->Next(d->m_Pair);
    while (read && d->m_Pair.code == 999) read = d->m_pReader->Next(d->m_Pair);
    // An entity has to begin with a code 0 pair. The message is put together here because these
    // pairs were read without clsDrawing::Read, which would have recorded the error.
    if (!read || d->m_Pair.code != 0) {
        if (d->m_strError.empty())
            d->m_strError = (d->m_pReader->Error().empty() ? std::string("entity expected") : d->m_pReader->Error()) +
                            " " + d->m_pReader->Where();
        d->m_Phase = Phase::Done;
        return 0;
    }
    const std::string& name = d->m_Pair.text;
    if (phase == Phase::Entities && (name == "ENDSEC" || name == "EOF")) {
        d->m_Phase = Phase::Done;
        return 0;
    }
    if (phase == Phase::BlockBody && (name == "ENDSEC" || name == "EOF" || name == "BLOCK")) {
        d->m_Phase = Phase::BlockDone;
        return 0;
    }
    if (phase == Phase::BlockHead && name != "BLOCK") {
        d->m_Phase = Phase::BlockDone;
        return 0;
    }
    // Must be worked out before ReadEntity: name refers to m_Pair.text, which holds the next
    // entity's type afterwards.
    const bool endOfBlock = name == "ENDBLK";
    if (!d->ReadEntity(header, data)) {
        d->m_Phase = Phase::Done;
        return 0;
    }
    // Both tests use the phase from before the call, so reading the BLOCK entity moves on by one
    // step only.
    if (phase == Phase::BlockHead) d->m_Phase = Phase::BlockBody;
    if (phase == Phase::BlockBody && endOfBlock) d->m_Phase = Phase::BlockDone;
    return 1;
}

// A percentage of the way from the start of the ENTITIES section to the end of the file: with a
// start of 1000, an end of 5000 and the next entity at 3000 it is 50. Block walks give 0. Done
// gives 100, also when a fault ended the reading.
std::int16_t EntityProgress(std::int16_t handle) {
    clsDrawing* d = DrawingOf(handle);
    if (!d) return 0;
    if (d->m_Phase == Phase::Done) return 100;
    const std::uint64_t start = d->m_Entities.offset;
    const std::uint64_t end = d->m_pReader->Length();
    const std::uint64_t at = d->m_PairAt.offset;
    // Also keeps the unsigned subtractions below from wrapping and the divisor from being 0.
    if (d->m_Phase != Phase::Entities || end <= start || at <= start) return 0;
    return static_cast<std::int16_t>(std::min<std::uint64_t>(100, (at - start) * 100 / (end - start)));
}

// Rewinds to the first item, so the same entity's data can be walked more than once; 0 also tells
// that the entity has none.
std::int16_t StartExtendedData(std::int16_t handle) {
    clsDrawing* d = DrawingOf(handle);
    if (!d) return 0;
    d->m_nExtended = 0;
    return d->m_Extended.empty() ? 0 : 1;
}

std::int16_t NextExtendedData(std::int16_t handle, ExtendedItem* item) {
    clsDrawing* d = DrawingOf(handle);
    if (!d || !item || d->m_nExtended >= d->m_Extended.size()) return 0;
    *item = d->m_Extended[d->m_nExtended++];
    return 1;
}

// Handle 0 asks for the reason of the last failed open, any other for the first fault met in that
// drawing. The text is empty when there was none or the handle is not open.
std::string ReadError(std::int16_t handle) {
    if (handle == 0) return Kit().openError;
    clsDrawing* d = DrawingOf(handle);
    return d ? d->m_strError : std::string();
}

std::int16_t CloseDrawing(std::int16_t handle) {
    if (!DrawingOf(handle)) return 0;
    Kit().drawings[handle].reset();
    // Clears the entry in the table that Initialise handed out, so the caller no longer sees the
    // closed drawing's counts.
    Kit().info[handle] = DrawingInfo();
    return 1;
}

// Closes every drawing and switches the readers off as well, so Initialise and EnableDXFReader are
// both needed again before the next open.
std::int16_t ShutDown() {
    Toolkit& kit = Kit();
    for (auto& drawing : kit.drawings) drawing.reset();
    for (auto& info : kit.info) info = DrawingInfo();
    kit.initialised = kit.dwgReader = kit.dxfReader = false;
    kit.openError.clear();
    return 1;
}

}  // namespace dwgkit
