// The DXF parser: ASCII drawing exchange files (group-code and value lines) read section by
// section into layers and entities, handed to whoever reads through a small output
// interface. Blocks are kept by the parser; an INSERT of a block defined in the file becomes
// the block's members, copied, scaled, turned and moved (exploded); an INSERT of a shape the
// map has already becomes one symbol entity naming it. The parser knows nothing of
// documents or sinks: the DXF import module reads with it, and the engine can.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/exchange/DXFLINE.h"
#include "core/export.h"
#include "orbel/DPOINT.h"
#include "platform/sys/file.h"

inline constexpr std::uint32_t DXF_NO_HANDLE = 0x7fffffff;

// One entity as the map takes it: coordinates already multiplied by the unit factor.
struct clsDXFEntity {
    enum class Kind { Polyline, Symbol, Arc, Text };
    Kind kind = Kind::Symbol;
    std::string layer = "0";
    std::uint32_t handle = DXF_NO_HANDLE;
    bool hasHandle = false;
    // Extended entity data: the application name and its 1000 values.
    bool hasExtended = false;
    std::string application;
    std::vector<std::string> extended;

    std::vector<clsDPoint> points;  // Polyline
    bool closed = false;
    clsDPoint position;            // Symbol, Text, Arc centre
    double radius = 0.0;           // Arc
    BinaryAngle start = 0;
    std::uint32_t sweep = 0;       // 0: a full turn
    std::string text;              // Text
    double height = 0.0;
    BinaryAngle angle = 0;         // Text, Symbol
    std::int32_t hAlignment = 0;
    std::int32_t vAlignment = 1;
    bool italic = false;
    bool underline = false;
    double scaleX = 1.0;           // Symbol
    double scaleY = 1.0;
    std::string block;             // Symbol of a block: its name; empty for the default shape
};

// A block definition met in the BLOCKS section (for outputs that keep blocks themselves).
struct clsDXFBlock {
    std::string name;
    clsDPoint base = clsDPoint(0.0, 0.0);
    std::int32_t flags = 0;
};

// An INSERT (for outputs that keep blocks themselves). Inside a block definition the point
// is already relative to the block's base point.
struct clsDXFInsert {
    std::string name;
    std::string layer = "0";
    std::uint32_t handle = DXF_NO_HANDLE;
    bool hasHandle = false;
    clsDPoint at = clsDPoint(0.0, 0.0);
    double scaleX = 1.0;
    double scaleY = 1.0;
    BinaryAngle angle = 0;
    bool attributesFollow = false;
    // The tag=value pairs of its ATTRIBs, in file order.
    std::vector<std::string> attributes;
    bool inBlocksSection = false;
};

// A layer table entry.
struct clsDXFLayer {
    std::string name;
    std::int32_t colour = 7;
    std::string lineType;
    std::int32_t flags = 0;
};

class ORBEL_API IDXFParserOutput {
public:
    virtual ~IDXFParserOutput() = default;
    virtual void Layer(const clsDXFLayer& layer) = 0;
    // The HEADER's extents gave a characteristic size.
    virtual void CharacteristicSize(std::int16_t size) = 0;
    // An entity to place. `first` is set for the first of an INSERT's exploded members and
    // for every entity read on its own; `attributes` are the tag=value pairs of an INSERT's
    // ATTRIBs, given with its first member (or its symbol). False ends the reading with
    // *message.
    virtual bool Entity(const clsDXFEntity& entity, bool first, const std::vector<std::string>& attributes,
                        std::string* message) = 0;
    // Whether the map already has a shape of that name (a block of that name is then skipped
    // and its INSERTs use that shape).
    virtual bool HasShape(const std::string& name) = 0;
    virtual void Progress(std::uint64_t position, std::uint64_t length) = 0;

    // The HEADER's $HANDLING (0 when absent) and $HANDSEED, once the section is read.
    virtual void Header(std::int32_t /*handling*/, std::uint32_t /*seed*/) {}
    // A section was read to its ENDSEC ("BLOCKS", "ENTITIES", ...).
    virtual void SectionDone(const std::string& /*name*/) {}

    // True: blocks and inserts are handed over below and the parser keeps none; entities
    // between a BeginBlock that answered true and its EndBlock are the block's members.
    virtual bool KeepsBlocks() { return false; }
    // True when the block's members are wanted; false reads past them.
    virtual bool BeginBlock(const clsDXFBlock& /*block*/) { return false; }
    virtual void EndBlock() {}
    // False ends the reading with *message.
    virtual bool Insert(const clsDXFInsert& /*insert*/, std::string* /*message*/) { return true; }
};

// An entity of a block, given relative to the block's base point, placed as an INSERT places
// it: scaled, turned (degrees) about the base, then moved to the insertion point.
ORBEL_API void PlaceDXFEntity(clsDXFEntity& entity, const clsDPoint& at, double scaleX, double scaleY, double rotation);

struct clsDXFParserOptions {
    double scale = 1.0;      // multiplied into every coordinate, radius and height
    bool readZ = true;
    bool trueArcs = false;   // circles and arcs as arcs, else as polylines
    clsDPoint translation = clsDPoint(0.0, 0.0);
    // The longest value line read; a longer one fails the read.
    std::size_t maxLineLength = 254;
};

class ORBEL_API clsDXFParser {
public:
    explicit clsDXFParser(const clsDXFParserOptions& options);
    // Options may change until Read.
    clsDXFParserOptions& Options() { return m_Options; }
    // The input's length in bytes.
    std::uint64_t Length() const { return m_Reader.Length(); }
    ~clsDXFParser();
    clsDXFParser(const clsDXFParser&) = delete;
    clsDXFParser& operator=(const clsDXFParser&) = delete;

    // False when the file cannot be opened.
    bool Open(const std::string& path);
    // The same over bytes in memory (tests, and callers that hold the file already).
    void OpenBytes(std::string bytes);
    // True when the drawing was read to its EOF; false with Message() and Line() otherwise.
    bool Read(IDXFParserOutput& output);
    const std::string& Message() const { return m_strMessage; }
    std::int32_t Line() const { return m_Reader.Line(); }
    // Entities of types the parser does not know (LWPOLYLINE, MTEXT, ...), read past.
    std::int32_t Skipped() const { return m_nSkipped; }
    // The report text of a failure: "Error reading DXF on or before line %ld:\n%s\n".
    std::string ErrorText() const;

    // Nesting of INSERTs inside blocks deeper than this is not followed, nor a block that
    // inserts itself on the way down; one INSERT gives at most MAX_EXPLODED features.
    static constexpr int MAX_BLOCK_DEPTH = 16;
    static constexpr std::size_t MAX_EXPLODED = 100000;
    // Coordinates (after scaling) at or beyond this are refused as no place on a map.
    static constexpr double MAX_ORDINATE = 1e18;

private:
    struct Block {
        clsDPoint base;
        std::int32_t flags = 0;
        std::vector<clsDXFEntity> members;
        // INSERTs among the members: the member index they stand before, and the insert.
        struct Nested {
            std::size_t before;
            std::string name;
            clsDPoint at;
            double sx, sy, rotation;
        };
        std::vector<Nested> inserts;
    };

    // Line level.
    bool ReadLine(bool raw);
    bool ReadPair(bool rawText = false);
    // The value, or 0 with the bad-number mark set when it is no finite number within range.
    double Checked(double value) const;
    double Real() const;
    double X() const;
    double Y() const;
    double Z() const;
    std::uint32_t Handle() const;
    bool Fail(const std::string& message);

    // Sections.
    bool FindSection();
    bool ReadHeader();
    std::int32_t Integer() const;
    bool ReadTables();
    bool ReadLayerTable();
    bool SkipTable();
    bool SkipSection();
    bool ReadEntities();
    bool ReadEntity();
    bool SkipEntity();

    // Entities.
    bool ReadCommon(clsDXFEntity& e);  // one group of 5, 8 or 1001; true when it was one
    bool ReadExtended(clsDXFEntity& e);
    bool ReadLineEntity(clsDXFEntity& e);
    bool ReadPoint(clsDXFEntity& e, bool vertex);
    bool ReadCircle(clsDXFEntity& e, bool arc);
    bool ReadText(clsDXFEntity& e);
    bool ReadPolyline(clsDXFEntity& e);
    bool ReadBlock();
    bool ReadEndBlock();
    bool ReadInsert();
    bool Place(clsDXFEntity& e, bool first = true, const std::vector<std::string>& attributes = {});
    clsDPoint Relative(const clsDPoint& p) const;
    void Explode(const std::string& name, const clsDPoint& at, double sx, double sy, double rotation,
                 std::vector<const void*>& path, std::vector<clsDXFEntity>* out) const;

    clsDXFParserOptions m_Options;
    clsDXFLineReader m_Reader;

    IDXFParserOutput* m_pOutput = nullptr;
    std::int32_t m_nSkipped = 0;
    std::int16_t m_nCode = 0;
    std::string m_strMessage;

    bool m_bInBlock = false;
    bool m_bInBlocksSection = false;
    Block* m_pBlock = nullptr;  // the block being defined, none when skipped
    // With an output that keeps blocks: whether its members are wanted, and its base point.
    bool m_bOutputBlock = false;
    clsDPoint m_OutputBase = clsDPoint(0.0, 0.0);
    // The blocks of this file by name.
    std::map<std::string, std::unique_ptr<Block>> m_Blocks;
    bool m_bHeld = false;  // the current pair is to be read again
    mutable bool m_bBadNumber = false;
};

