// The drawing toolkit: the calls the CAD drawing import module reads a drawing through. A
// drawing is opened by path; its tables (layers, application names, blocks) and its entity
// list are then walked one record at a time, results being 16-bit with 0 for failure or the
// end. Text DXF and binary DXF are read here, both through group-code readers that give the
// same code and value pairs, so both kinds yield the same records. DWG files keep a slot of
// their own: no reader serves it yet, so opening one answers 0.
//
// The tables are per process, as the import module expects: one import at a time.
#pragma once

#include "core/exchange/DXFLINE.h"
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dwgkit {

// Drawings open at once; handles run from 1 to this.
inline constexpr std::int16_t MAX_DRAWINGS = 8;
// The longest text value (a text DXF line, a binary DXF string) read; a longer one fails.
inline constexpr std::size_t MAX_VALUE_LENGTH = 255;

// Release 12 entity type numbers.
enum EntityType : std::int16_t {
    ENTITY_UNKNOWN = 0,
    ENTITY_LINE = 1,
    ENTITY_POINT = 2,
    ENTITY_CIRCLE = 3,
    ENTITY_SHAPE = 4,
    ENTITY_TEXT = 7,
    ENTITY_ARC = 8,
    ENTITY_TRACE = 9,
    ENTITY_SOLID = 11,
    ENTITY_BLOCK = 12,
    ENTITY_ENDBLK = 13,
    ENTITY_INSERT = 14,
    ENTITY_ATTDEF = 15,
    ENTITY_ATTRIB = 16,
    ENTITY_SEQEND = 17,
    ENTITY_POLYLINE = 19,
    ENTITY_VERTEX = 20,
    ENTITY_3DLINE = 21,
    ENTITY_3DFACE = 22,
    ENTITY_DIMENSION = 23,
    ENTITY_VIEWPORT = 24,
    // Types of later releases (LWPOLYLINE, MTEXT, ...), read past by the converters.
    ENTITY_LATER = 100,
};

// The type number of a DXF entity name; ENTITY_LATER for a name release 12 does not know.
std::int16_t EntityTypeOf(std::string_view name);

enum DrawingKind : std::uint8_t { KIND_DWG = 0, KIND_TEXT_DXF = 1, KIND_BINARY_DXF = 2 };

// The information record of an open drawing, indexed by its handle in the table Initialise
// hands back (entry 0 stands for no drawing).
struct DrawingInfo {
    std::uint8_t kind = KIND_DWG;
    std::int32_t blocks = 0;
    std::int32_t layers = 0;
    std::int32_t applicationNames = 0;
};

// The drawing header, filled when the drawing is opened.
struct HeaderRecord {
    std::int16_t handling = 0;  // $HANDLING: non-zero when entities carry handles
};

// One record buffer for the three tables: a layer fills erased, colour and name; an
// application name its name; a block flags, name and erased.
struct TableRecord {
    std::uint8_t erased = 0;
    std::int16_t colour = 7;  // DXF group 62
    std::uint8_t flags = 0;   // DXF group 70 (blocks: 1 anonymous, 4 external reference)
    std::string name;
};

inline constexpr std::uint8_t BLOCK_ANONYMOUS = 1;
inline constexpr std::uint8_t BLOCK_EXTERNAL = 4;

struct DrawingPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct EntityHeader {
    std::int16_t type = ENTITY_UNKNOWN;
    std::int16_t layerIndex = -1;  // DWG only; -1 in a DXF drawing
    std::string layer = "0";       // DXF
    std::array<std::uint8_t, 8> handle{};  // most significant byte first; all 0 without one
    std::uint8_t hasExtendedData = 0;
    // The low four bytes of the handle, most significant first.
    std::uint32_t LowHandle() const;
};

// The values of an entity by DXF group, as in the file (no units applied); angles in
// radians. Groups an entity does not carry keep the defaults below.
struct EntityData {
    DrawingPoint p10, p11, p12, p13;
    double g40 = 0.0;
    double g41 = 0.0;  // INSERT: X scale, 1 when absent
    double g42 = 0.0;  // INSERT: Y scale, 1 when absent; VERTEX: bulge
    double g50 = 0.0;
    double g51 = 0.0;
    std::int16_t g66 = 0;
    std::int16_t g70 = 0;
    std::int16_t g72 = 0;
    std::int16_t g73 = 0;
    std::string g1, g2, g3;
    std::int16_t blockIndex = -1;  // INSERT: the block's index in the block table (DWG)
};

// One item of an entity's extended data.
struct ExtendedItem {
    std::int16_t code = 0;
    std::string text;                     // 1000, 1003 and the other text codes; 1001: the name
    std::int16_t applicationIndex = -1;   // 1001: the name's index in the application names
    double real = 0.0;                    // 1040-1042
    std::int32_t integer = 0;             // 1070, 1071
    DrawingPoint point;                   // 1010-1013
};

// Buffer settings (the import module passes 4, 4096, 1, 4096); non-zero on success, also
// when already initialised. *table receives the information records by drawing handle
// (MAX_DRAWINGS + 1 entries).
std::int16_t Initialise(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                        const DrawingInfo** table);
std::int16_t EnableDWGReader();
std::int16_t EnableDXFReader();

// The drawing's handle, 0 when it cannot be opened or read (a DWG file among those). The
// tables are read here; entities are read as they are asked for.
std::int16_t OpenDrawing(const std::string& path, HeaderRecord* header);
// The same over bytes in memory (tests and fuzzing).
std::int16_t OpenDrawingBytes(std::string bytes, HeaderRecord* header);

std::int16_t StartLayers(std::int16_t handle);
std::int16_t NextLayer(std::int16_t handle, TableRecord* record);
std::int16_t StartApplicationNames(std::int16_t handle);
std::int16_t NextApplicationName(std::int16_t handle, TableRecord* record);
// Blocks in table order. In a DXF drawing the next entity after a block record is its
// BLOCK entity (its base point in p10); between StartBlockEntities and EndBlockEntities
// come the block's entities, ENDBLK the last.
std::int16_t StartBlocks(std::int16_t handle);
std::int16_t NextBlock(std::int16_t handle, TableRecord* record);
std::int16_t StartBlockEntities(std::int16_t handle);
std::int16_t EndBlockEntities(std::int16_t handle);
// The drawing's entity list.
std::int16_t StartEntities(std::int16_t handle);
// 0 when none is left, or when the drawing cannot be read further (ReadError says why).
std::int16_t NextEntity(std::int16_t handle, EntityHeader* header, EntityData* data);
// Percentage (0-100) of the entity list read.
std::int16_t EntityProgress(std::int16_t handle);
// The extended data of the entity NextEntity gave last.
std::int16_t StartExtendedData(std::int16_t handle);
std::int16_t NextExtendedData(std::int16_t handle, ExtendedItem* item);
// Why the last read of the drawing failed, with its line (text) or byte offset (binary);
// empty when nothing failed.
std::string ReadError(std::int16_t handle);
std::int16_t CloseDrawing(std::int16_t handle);
std::int16_t ShutDown();

// ---- Group-code readers (the toolkit reads with them; tests and fuzzing reach them too) ----

// A group code and its value. Texts are kept as read; numbers are parsed by the reader
// (the text form of a number is kept in text too).
struct GroupPair {
    std::int16_t code = 0;
    std::string text;
    double real = 0.0;
    std::int32_t integer = 0;
};

// Where a pair starts: its byte offset and, in a text file, the number of the line before it.
struct GroupMark {
    std::uint64_t offset = 0;
    std::int32_t line = 0;
};

// What the value of a group code is, by DXF's ranges.
enum class GroupValue { Text, Real, Integer16, Integer32, Integer8, Binary };
GroupValue ValueKindOf(std::int16_t code);

class clsGroupReader {
public:
    virtual ~clsGroupReader() = default;
    // False at the end of the bytes or on a fault (Error() then says which).
    virtual bool Next(GroupPair& pair) = 0;
    // Where the next pair starts, to come back to with Seek.
    virtual GroupMark Mark() const = 0;
    virtual void Seek(const GroupMark& mark) = 0;
    virtual std::uint64_t Length() const = 0;
    // Where the fault lies: "line 12" or "byte 40".
    virtual std::string Where() const = 0;
    const std::string& Error() const { return m_strError; }

protected:
    std::string m_strError;
};

// Binary DXF: the 22-byte sentinel, then pairs of a 16-bit little-endian code and a value
// typed by the code (zero-ended text, 8-byte real, 16-, 32- or 64-bit integer, binary
// chunk of a length byte).
class clsBinaryGroupReader final : public clsGroupReader {
public:
    static constexpr std::string_view SENTINEL{"AutoCAD Binary DXF\r\n\x1a\0", 22};
    // True when the bytes start with the sentinel.
    static bool Recognise(std::string_view bytes);

    explicit clsBinaryGroupReader(std::shared_ptr<const std::string> bytes);
    bool Next(GroupPair& pair) override;
    GroupMark Mark() const override { return {m_nPosition, 0}; }
    void Seek(const GroupMark& mark) override { m_nPosition = mark.offset; }
    std::uint64_t Length() const override { return m_pBytes->size(); }
    std::string Where() const override;

private:
    std::shared_ptr<const std::string> m_pBytes;
    std::uint64_t m_nPosition = SENTINEL.size();
    std::uint64_t m_nFault = 0;  // where the pair read last began
    bool m_bShortCodes = false;  // release 12: codes in one byte
};

// Text DXF: a code line and a value line, each at most MAX_VALUE_LENGTH characters, read
// through the engine's DXF line level and its typed reads.
class clsTextGroupReader final : public clsGroupReader {
public:
    explicit clsTextGroupReader(std::shared_ptr<const std::string> bytes);
    bool Next(GroupPair& pair) override;
    GroupMark Mark() const override { return {m_Lines.Position(), m_Lines.Line()}; }
    void Seek(const GroupMark& mark) override;
    std::uint64_t Length() const override { return m_Lines.Length(); }
    std::string Where() const override;
    // The number of the last line read.
    std::int32_t Line() const { return m_Lines.Line(); }

private:
    bool ReadLine(bool raw);
    bool Fail(const char* message);
    std::shared_ptr<const std::string> m_pBytes;
    clsDXFLineReader m_Lines;
};

}  // namespace dwgkit
