// The DXF parser over drawings written by the tests: sections, the header's extents, the
// layer table, handles, lines, texts, polylines, arcs and blocks.
#include "core/exchange/DXFPARSE.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/exchange/tests/dxf_testing.h"

// Named, as the tests share a unity build with others of this folder.
namespace dxfparse_test {

using dxftest::Dxf;
using dxftest::Section;
using Kind = clsDXFEntity::Kind;

// Keeps a copy of each thing the parser hands over, in the order it comes, so a test can look at
// the whole result once Read has returned.
struct Recorder final : IDXFParserOutput {
    void Layer(const clsDXFLayer& layer) override { layers.push_back(layer); }
    void CharacteristicSize(std::int16_t size) override { sizes.push_back(size); }
    bool Entity(const clsDXFEntity& e, bool first, const std::vector<std::string>& attributes, std::string*) override {
        entities.push_back(e);
        // Runs parallel to entities: firsts[i] belongs to entities[i]. When an insert is exploded,
        // its first member comes with true and the next with false.
        firsts.push_back(first);
        // An entity without attributes leaves the last list in place. Otherwise the symbol that
        // follows the exploded insert in the insert test would wipe out NAME=Mill before the test
        // could look. The parameter hides the field, hence this->.
        if (!attributes.empty()) this->attributes = attributes;
        return true;
    }
    // The one name the map is said to have a shape for. An insert of that block must come out as a
    // single symbol and not be exploded.
    bool HasShape(const std::string& name) override { return name == "MAPSHAPE"; }
    void Progress(std::uint64_t, std::uint64_t) override { ++progress; }

    std::vector<clsDXFLayer> layers;
    std::vector<std::int16_t> sizes;
    std::vector<clsDXFEntity> entities;
    std::vector<bool> firsts;
    std::vector<std::string> attributes;
    int progress = 0;
};

// Reads the text; the recorder, and the reader's message ("" when it read to EOF).
std::pair<Recorder, std::string> ReadText(const std::string& text, clsDXFParserOptions options = {}) {
    // The options come by value, so a caller can pass a temporary or nothing at all. The recorder
    // is returned after a failure too, which lets a test check what was delivered before the
    // reading stopped.
    clsDXFParser reader(options);
    reader.OpenBytes(text);
    Recorder out;
    const bool ok = reader.Read(out);
    return {std::move(out), ok ? std::string() : reader.Message()};
}

// Closes the drawing with EOF, so it has to be the last piece of a text; a BLOCKS section goes in
// front of it. Without the EOF the parser would look for another section and fail.
std::string Entities(const std::string& body) { return Section("ENTITIES", body) + Dxf({{0, "EOF"}}); }


// Any section may be absent, but those present must keep their order and not repeat, and the two
// mistakes have different messages. A fault between sections gives a message of its own, while a
// fault inside one gives "Error reading section" and the section's name.
TEST(DXFParser, SectionsComeOnceInTheirOrderAndEndAtEOF) {
    const std::string header = Section("HEADER", "");
    const std::string tables = Section("TABLES", "");
    const std::string entities = Section("ENTITIES", "");
    const std::string eof = Dxf({{0, "EOF"}});
    struct Case {
        const char* label;
        std::string text;
        const char* message;
    };
    // The CLASSES and OBJECTS bodies hold entries that yield no error, so they are passed over up
    // to their ENDSEC. The last two cases fail inside a section already begun, which is why their
    // messages name it.
    const Case cases[] = {
        {"EOF alone", eof, ""},
        {"sections left out", header + entities + eof, ""},
        {"every section", header + Section("CLASSES", Dxf({{0, "CLASS"}, {1, "X"}})) + tables + Section("BLOCKS", "") +
                              entities + Section("OBJECTS", Dxf({{0, "DICTIONARY"}})) + eof,
         ""},
        {"header after tables", tables + header + eof, "Section in incorrect order"},
        {"entities twice", entities + entities + eof, "Section type aready read"},
        {"unknown section", Section("THINGS", "") + eof, "Unrecognised section type"},
        {"no section", Dxf({{0, "LINE"}}), "Can't find start of section"},
        {"no EOF", entities, "Can't find start of section"},
        {"empty file", "", "Can't find start of section"},
        {"SECTION without its name", Dxf({{0, "SECTION"}, {3, "ENTITIES"}}), "Can't find start of section"},
        {"a table not ended", Dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}}), "Error reading section TABLES"},
        {"header ended by another entity", Dxf({{0, "SECTION"}, {2, "HEADER"}, {0, "LINE"}}) + eof, "Error reading section HEADER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ReadText(c.text).second, c.message);
    }
}

// With default options a value of 254 characters is the longest accepted. One more fails the
// section it stands in rather than being cut short.
TEST(DXFParser, TheReportNamesTheLineAndAValueLineOf255CharactersFails) {
    const std::string long254(254, 'A');
    const std::string long255(255, 'A');
    EXPECT_EQ(ReadText(Entities(Dxf({{0, "TEXT"}, {1, long254}}))).second, "");
    clsDXFParser reader({});
    // Line 1 "0", 2 SECTION, 3 "2", 4 ENTITIES, 5 "0", 6 TEXT, 7 "1", 8 the long value.
    reader.OpenBytes(Entities(Dxf({{0, "TEXT"}, {1, long255}})));
    Recorder out;
    ASSERT_FALSE(reader.Read(out));
    EXPECT_EQ(reader.Line(), 8);
    // ErrorText puts the line number in front of the text and ends both parts with a newline.
    EXPECT_EQ(reader.ErrorText(), "Error reading DXF on or before line 8:\nError reading section ENTITIES\n");
}

// The size is worked out from $EXTMIN and $EXTMAX together with the caller's scale. Collecting the
// calls in a list also shows how often it is announced: once for a real extent, not at all when
// the two corners are equal.
TEST(DXFParser, HeaderExtentsGiveTheCharacteristicSize) {
    struct Case {
        double minX, minY, maxX, maxY, scale;
        std::vector<std::int16_t> sizes;
    };
    const Case cases[] = {
        {0, 0, 1000, 500, 1, {-4}},           // log2(1e-6) rounds to -20
        {0, 0, 4e9, 1, 1, {0}},               // log2(4) = 2
        {0, 0, 1000, 1000, 1e6, {-2}},        // a kilometre in micro-units
        {0, 0, 1e12, 0, 1, {1}},              // held at 1
        {5, 5, 5, 5, 1, {}},                  // equal: nothing said
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxX);
        // $ACADVER before and $LIMMAX after the extents must not disturb them. $LIMMAX uses the
        // same codes 10 and 20, so if its 1e20 were taken for the maximum, even the drawing with
        // equal corners would be given a size.
        const std::string header = Section(
            "HEADER", Dxf({{9, "$ACADVER"}, {1, "AC1009"}, {9, "$EXTMIN"}, {10, std::to_string(c.minX)},
                           {20, std::to_string(c.minY)}, {30, "0"}, {9, "$EXTMAX"}, {10, std::to_string(c.maxX)},
                           {20, std::to_string(c.maxY)}, {9, "$LIMMAX"}, {10, "1e20"}, {20, "1e20"}}));
        clsDXFParserOptions options;
        options.scale = c.scale;
        const auto [out, message] = ReadText(header + Dxf({{0, "EOF"}}), options);
        EXPECT_EQ(message, "");
        EXPECT_EQ(out.sizes, c.sizes);
    }
}

// A layer that leaves out its colour and flags gets 7 and 0. Water follows Roads, which has -3 and
// 1, so this also shows that nothing is carried over from the entry before.
TEST(DXFParser, LayerEntriesAreGivenInOrderWithTheirDefaults) {
    // The LTYPE table has entries of the same form and must yield no layers. The 70 straight after
    // the LAYER table's name belongs to the table, not to the first layer.
    const std::string tables = Section(
        "TABLES", Dxf({{0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "DOT"}, {0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"},
                       {70, "2"}, {0, "LAYER"}, {2, "Roads"}, {62, "-3"}, {6, "DOT"}, {70, "1"}, {0, "LAYER"},
                       {2, "Water"}, {0, "ENDTAB"}}));
    const auto [out, message] = ReadText(tables + Dxf({{0, "EOF"}}));
    EXPECT_EQ(message, "");
    ASSERT_EQ(out.layers.size(), 2u);
    EXPECT_EQ(out.layers[0].name, "Roads");
    // The sign of the colour is handed on as it stands in the file.
    EXPECT_EQ(out.layers[0].colour, -3);
    EXPECT_EQ(out.layers[0].lineType, "DOT");
    EXPECT_EQ(out.layers[0].flags, 1);
    EXPECT_EQ(out.layers[1].name, "Water");
    EXPECT_EQ(out.layers[1].colour, 7);
    EXPECT_EQ(out.layers[1].flags, 0);
}

// Digits may be in either case, and characters that are no hexadecimal digits do not fail the
// entity: "12-G" gives 0x12.
TEST(DXFParser, HandlesAreHexadecimalDigitsWhateverElseTheLineHolds) {
    const auto [out, message] = ReadText(Entities(
        Dxf({{0, "POINT"}, {5, "2aF"}, {8, "A"}, {0, "POINT"}, {5, "12-G"}, {0, "POINT"}, {10, "1"}})));
    EXPECT_EQ(message, "");
    ASSERT_EQ(out.entities.size(), 3u);
    EXPECT_EQ(out.entities[0].handle, 0x2AFu);
    EXPECT_EQ(out.entities[0].layer, "A");
    EXPECT_EQ(out.entities[1].handle, 0x12u);
    // A missing handle is told by hasHandle, not by a value of the handle. The entity also falls
    // back to layer "0", not to the "A" of an earlier point.
    EXPECT_FALSE(out.entities[2].hasHandle);
    EXPECT_EQ(out.entities[2].layer, "0");
}

// A caller's longest line, and an offset added to every X and Y after the scale (once: a
// block's members stay relative to its base point, which the offset moves with the insert).
TEST(DXFParser, TheLongestLineAndTheOffsetAreTheCallersOptions) {
    clsDXFParserOptions longer;
    longer.maxLineLength = 255;
    EXPECT_EQ(ReadText(Entities(Dxf({{0, "TEXT"}, {1, std::string(255, 'A')}})), longer).second, "");
    clsDXFParser reader(longer);
    reader.OpenBytes(Entities(Dxf({{0, "TEXT"}, {1, std::string(256, 'A')}})));
    Recorder none;
    ASSERT_FALSE(reader.Read(none));
    EXPECT_EQ(reader.ErrorText(), "Error reading DXF on or before line 8:\nError reading section ENTITIES\n");

    // The scale comes first, then the offset: the circle's x is 1 * 10 + 100 = 110 and its y is 2
    // * 10 - 50 = -30. The radius is a length, so it is only scaled, to 40.
    clsDXFParserOptions moved;
    moved.scale = 10.0;
    moved.translation = clsDPoint(100.0, -50.0);
    const std::string blocks = Section("BLOCKS", Dxf({{0, "BLOCK"}, {2, "B"}, {10, "1"}, {20, "1"}, {0, "POINT"},
                                                       {10, "2"}, {20, "1"}, {0, "ENDBLK"}}));
    const auto [out, message] = ReadText(
        blocks + Section("ENTITIES", Dxf({{0, "CIRCLE"}, {10, "1"}, {20, "2"}, {30, "3"}, {40, "4"}, {0, "INSERT"},
                                          {2, "B"}, {10, "5"}, {20, "5"}})) +
            Dxf({{0, "EOF"}}),
        [&] {
            // True arcs keep the circle as one entity with a position and a radius to check;
            // otherwise it would come as a polyline of points.
            clsDXFParserOptions o = moved;
            o.trueArcs = true;
            return o;
        }());
    ASSERT_EQ(message, "");
    ASSERT_EQ(out.entities.size(), 2u);
    EXPECT_EQ(out.entities[0].position.x, 110.0);
    EXPECT_EQ(out.entities[0].position.y, -30.0);
    EXPECT_EQ(out.entities[0].position.z, 30.0);  // heights are not moved
    EXPECT_EQ(out.entities[0].radius, 40.0);
    // The member lies (2 - 1) * 10 = 10 from the base and the insert is at 5 * 10 + 100 = 150.
    // Adding the offset to the member as well would give 260.
    EXPECT_EQ(out.entities[1].position.x, 160.0);  // 10 right of the base, inserted at 150
    EXPECT_EQ(out.entities[1].position.y, 0.0);
}

// A LINE comes out as a polyline of two points and a POINT as a symbol. Spaces around a number are
// ignored, so " 1.5 " at scale 1000 gives 1500.
TEST(DXFParser, LinesAndPointsAreScaledAndZIsReadOnlyWhenAsked) {
    const std::string text =
        Entities(Dxf({{0, "LINE"}, {10, " 1.5 "}, {20, "2"}, {30, "3"}, {11, "4"}, {21, "5"}, {31, "6"}, {0, "POINT"},
                      {10, "7"}, {20, "8"}, {30, "9"}}));
    for (const bool z : {true, false}) {
        SCOPED_TRACE(z);
        clsDXFParserOptions options;
        options.scale = 1000.0;
        options.readZ = z;
        const auto [out, message] = ReadText(text, options);
        ASSERT_EQ(out.entities.size(), 2u);
        const clsDXFEntity& line = out.entities[0];
        EXPECT_EQ(line.kind, Kind::Polyline);
        ASSERT_EQ(line.points.size(), 2u);
        EXPECT_EQ(line.points[0].x, 1500.0);
        EXPECT_EQ(line.points[1].y, 5000.0);
        // A height not asked for is marked unassigned rather than set to 0, so it can't be
        // mistaken for a real height of zero.
        EXPECT_EQ(line.points[1].z, z ? 6000.0 : UNASSIGNED_DOUBLE);
        EXPECT_EQ(out.entities[1].kind, Kind::Symbol);
        EXPECT_EQ(out.entities[1].position.x, 7000.0);
        EXPECT_EQ(out.entities[1].position.z, z ? 9000.0 : UNASSIGNED_DOUBLE);
    }
}

TEST(DXFParser, TextControlCodesAndJustification) {
    struct Case {
        std::string value;
        std::string text;
        bool underline;
    };
    // The underline flag is the state at the end of the text: "%%uAB%%u" turns it on and off again
    // and gives false, while "%%UAB" leaves it on. Codes work in either case, "%%%" gives one
    // percent sign, and an unknown or unfinished code stays as written. Spaces in a text are kept,
    // unlike those around numbers.
    const Case cases[] = {
        {"%%uAB%%u", "AB", false},
        {"%%UAB", "AB", true},
        {"50%%%", "50%", false},
        {"%%1", "%%1", false},
        {"%%c10 %%d %%p1 %%oX%%O", "#10 ' +-1 X", false},
        {"  spaced  ", "  spaced  ", false},
        {"%%", "%%", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Code 51 is the slant in degrees; 15 is enough for the text to count as italic in every
        // case.
        const auto [out, message] = ReadText(Entities(Dxf({{0, "TEXT"}, {1, c.value}, {40, "2.5"}, {51, "15"}})));
        ASSERT_EQ(out.entities.size(), 1u);
        EXPECT_EQ(out.entities[0].text, c.text);
        EXPECT_EQ(out.entities[0].underline, c.underline);
        EXPECT_TRUE(out.entities[0].italic);
        EXPECT_EQ(out.entities[0].height, 2.5);
    }
    // Justified with a second point: placed there; without one, at the first.
    struct Place {
        const char* h;
        const char* v;
        bool second;
        std::int32_t hAlignment, vAlignment;
        double x;
    };
    // The horizontal code passes through for 0, 1 and 2, and 4 becomes 0. The vertical code 0
    // becomes 1, 1 becomes 0, and 3 stays. With both codes 0 the text stays at the first point, x
    // = 1, even though a second is given; the other justified texts move to x = 9 if they have
    // one.
    const Place places[] = {{"0", "0", true, 0, 1, 1.0}, {"1", "0", true, 1, 1, 9.0}, {"2", "3", true, 2, 3, 9.0},
                            {"4", "1", true, 0, 0, 9.0}, {"1", "0", false, 1, 1, 1.0}};
    for (const Place& p : places) {
        SCOPED_TRACE(std::string(p.h) + p.v);
        std::vector<std::pair<int, std::string>> pairs = {{0, "TEXT"}, {1, "T"}, {10, "1"}, {20, "1"}, {72, p.h}, {73, p.v}};
        if (p.second) pairs.insert(pairs.end(), {{11, "9"}, {21, "9"}});
        const auto [out, message] = ReadText(Entities(Dxf(pairs)));
        ASSERT_EQ(out.entities.size(), 1u);
        EXPECT_EQ(out.entities[0].hAlignment, p.hAlignment);
        EXPECT_EQ(out.entities[0].vAlignment, p.vAlignment);
        EXPECT_EQ(out.entities[0].position.x, p.x);
    }
}

// The polyline's layer and closed flag come from its own head, while its points come from the
// VERTEX entities up to SEQEND.
TEST(DXFParser, PolylinesDropSplineFramePointsAndNeedVertices) {
    const std::string vertices = Dxf({{0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "VERTEX"}, {10, "5"}, {20, "5"}, {70, "16"},
                                      {0, "VERTEX"}, {10, "1"}, {20, "0"}, {0, "VERTEX"}, {10, "1"}, {20, "1"},
                                      {0, "SEQEND"}, {1001, "APP"}, {1000, "x"}});
    const auto [out, message] = ReadText(Entities(Dxf({{0, "POLYLINE"}, {8, "P"}, {66, "1"}, {70, "1"}}) + vertices));
    EXPECT_EQ(message, "");
    ASSERT_EQ(out.entities.size(), 1u);
    EXPECT_TRUE(out.entities[0].closed);
    EXPECT_EQ(out.entities[0].layer, "P");
    // Four vertices are given and the second, flagged 16, is dropped. The next point's x is
    // therefore 1, not the 5 of the frame point.
    ASSERT_EQ(out.entities[0].points.size(), 3u);
    EXPECT_EQ(out.entities[0].points[1].x, 1.0);
    // The extended data stands after SEQEND, so it belongs to that entity and must not be credited
    // to the polyline.
    EXPECT_FALSE(out.entities[0].hasExtended);

    // Only frame points: nothing; a LINE among the vertices fails the section.
    EXPECT_TRUE(ReadText(Entities(Dxf({{0, "POLYLINE"}, {0, "VERTEX"}, {70, "16"}, {0, "SEQEND"}}))).first.entities.empty());
    // The SEQEND that follows does not rescue it: the first entity that is no vertex ends the
    // reading.
    EXPECT_EQ(ReadText(Entities(Dxf({{0, "POLYLINE"}, {0, "LINE"}, {0, "SEQEND"}}))).second, "Error reading section ENTITIES");
}

// The same drawing is read twice: with true arcs each curve stays one entity, and by default each
// becomes a polyline.
TEST(DXFParser, ArcsSweepFromStartToEndAndCirclesCloseAsPolylines) {
    const std::string arc = Entities(Dxf({{0, "ARC"}, {10, "0"}, {20, "0"}, {40, "10"}, {50, "350"}, {51, "10"},
                                          {0, "CIRCLE"}, {10, "5"}, {20, "5"}, {40, "2"}}));
    clsDXFParserOptions options;
    options.trueArcs = true;
    const auto [arcs, message] = ReadText(arc, options);
    ASSERT_EQ(arcs.entities.size(), 2u);
    EXPECT_EQ(arcs.entities[0].kind, Kind::Arc);
    EXPECT_EQ(arcs.entities[0].start, DegreesToBinaryAngle(350));
    // From 350 to 10 degrees the arc runs forward through zero, a sweep of 20 degrees and not 340
    // back. The expected value is exactly one binary unit less than 20 degrees.
    EXPECT_EQ(arcs.entities[0].sweep, static_cast<std::uint32_t>(DegreesToBinaryAngle(20)) - 1u);
    // A sweep of 0 stands for the full circle, so code that uses it must not take it for an empty
    // arc.
    EXPECT_EQ(arcs.entities[1].sweep, 0u);
    EXPECT_EQ(arcs.entities[1].radius, 2.0);

    const auto [lines, message2] = ReadText(arc);
    ASSERT_EQ(lines.entities.size(), 2u);
    const clsDXFEntity& open = lines.entities[0];
    EXPECT_EQ(open.kind, Kind::Polyline);
    EXPECT_FALSE(open.closed);
    ASSERT_GE(open.points.size(), 2u);
    // The number of points is bounded, not fixed, so the test leaves the choice of step to the
    // parser.
    EXPECT_LE(open.points.size(), 32u);
    // The points run from start to end: the first is near (9.848, -1.736), at -10 degrees, and the
    // last has y near 1.736.
    EXPECT_NEAR(open.points.front().x, 10 * std::cos(-10 * M_PI / 180), 1e-6);
    EXPECT_NEAR(open.points.front().y, 10 * std::sin(-10 * M_PI / 180), 1e-6);
    EXPECT_NEAR(open.points.back().y, 10 * std::sin(10 * M_PI / 180), 1e-6);
    const clsDXFEntity& circle = lines.entities[1];
    EXPECT_TRUE(circle.closed);
    EXPECT_LE(circle.points.size(), 64u);
    // Each point must lie on the circle itself; the chords between them may cut inside.
    for (const clsDPoint& p : circle.points) EXPECT_NEAR(std::hypot(p.x - 5, p.y - 5), 2.0, 1e-9);
}

TEST(DXFParser, InsertsExplodeTheirBlocksScaledTurnedAndMoved) {
    // B's line runs from its base (1, 1) one unit east; A holds an insert of B, defined later.
    const std::string blocks = Section(
        "BLOCKS", Dxf({{0, "BLOCK"}, {2, "A"}, {70, "0"}, {10, "0"}, {20, "0"}, {0, "INSERT"}, {2, "B"}, {10, "0"},
                       {20, "10"}, {0, "POINT"}, {10, "3"}, {20, "0"}, {0, "ENDBLK"}, {0, "BLOCK"}, {2, "B"}, {10, "1"},
                       {20, "1"}, {0, "LINE"}, {10, "1"}, {20, "1"}, {11, "2"}, {21, "1"}, {0, "ENDBLK"},
                       {0, "BLOCK"}, {2, "MAPSHAPE"}, {0, "POINT"}, {0, "ENDBLK"}, {0, "BLOCK"}, {2, "XREF"},
                       {70, "4"}, {0, "POINT"}, {0, "ENDBLK"}}));
    // The first insert scales by 2, turns by 90 degrees and carries two attributes, announced by
    // code 66 and ended by SEQEND. NOWHERE has no block and XREF is flagged 4; both yield nothing
    // and neither is an error.
    const std::string entities = Section(
        "ENTITIES", Dxf({{0, "INSERT"}, {5, "A1"}, {8, "Ins"}, {2, "A"}, {10, "100"}, {20, "0"}, {41, "2"}, {42, "2"},
                         {50, "90"}, {66, "1"}, {0, "ATTRIB"}, {2, "NAME"}, {1, "Mill"}, {0, "ATTRIB"}, {2, "NO"},
                         {1, "7"}, {0, "SEQEND"}, {0, "INSERT"}, {2, "NOWHERE"}, {10, "1"}, {0, "INSERT"}, {2, "XREF"},
                         {0, "INSERT"}, {2, "MAPSHAPE"}, {10, "4"}, {20, "5"}, {41, "3"}}));
    // A names B before B is defined, so the names in inserts can be resolved only when the BLOCKS
    // section has been read.
    const auto [out, message] = ReadText(blocks + entities + Dxf({{0, "EOF"}}));
    EXPECT_EQ(message, "");
    // A's members: B's line (in A at (0, 10)), then A's point; then the symbol of the map's shape.
    ASSERT_EQ(out.entities.size(), 3u);
    const clsDXFEntity& line = out.entities[0];
    ASSERT_EQ(line.points.size(), 2u);
    // (0, 10) + (0, 0)..(1, 0), scaled 2 and turned a quarter: (100 - 20, 0)..(100 - 20, 2).
    EXPECT_NEAR(line.points[0].x, 80.0, 1e-9);
    // Scaling comes before turning and moving: the line's start (0, 10) becomes (0, 20), then
    // (-20, 0), then (80, 0).
    EXPECT_NEAR(line.points[0].y, 0.0, 1e-9);
    EXPECT_NEAR(line.points[1].x, 80.0, 1e-9);
    EXPECT_NEAR(line.points[1].y, 2.0, 1e-9);
    // The block's line names no layer of its own and takes the insert's, not the default "0".
    EXPECT_EQ(line.layer, "Ins");
    // Only the first member gets the insert's handle; the point after it has none, so two entities
    // don't share one handle.
    EXPECT_EQ(line.handle, 0xA1u);
    EXPECT_TRUE(out.firsts[0]);
    const clsDXFEntity& point = out.entities[1];
    // The point (3, 0) doubles to (6, 0), turns to (0, 6) and moves to (100, 6).
    EXPECT_NEAR(point.position.x, 100.0, 1e-9);
    EXPECT_NEAR(point.position.y, 6.0, 1e-9);
    EXPECT_FALSE(point.hasHandle);
    EXPECT_FALSE(out.firsts[1]);
    // Each attribute is passed as its tag, an equals sign and its value, in file order.
    EXPECT_EQ(out.attributes, (std::vector<std::string>{"NAME=Mill", "NO=7"}));
    // MAPSHAPE is also defined as a block holding a point, but the shape takes precedence. The
    // symbol keeps the block's name and the insert's own scale for whoever draws it.
    const clsDXFEntity& symbol = out.entities[2];
    EXPECT_EQ(symbol.kind, Kind::Symbol);
    EXPECT_EQ(symbol.block, "MAPSHAPE");
    EXPECT_EQ(symbol.position.x, 4.0);
    EXPECT_EQ(symbol.scaleX, 3.0);
}

// Flag 1 on a block does not stop it from being exploded, unlike flag 4. The attribute travels
// beside the member and does not replace its text, which stays "Lab".
TEST(DXFParser, ADynamicBlocksOneMemberTakesTheAttributes) {
    const std::string text =
        Section("BLOCKS", Dxf({{0, "BLOCK"}, {2, "*DYNX00000001"}, {70, "1"}, {10, "0"}, {20, "0"}, {0, "TEXT"},
                               {1, "Lab"}, {0, "ENDBLK"}})) +
        Entities(Dxf({{0, "INSERT"}, {2, "*DYNX00000001"}, {66, "1"}, {0, "ATTRIB"}, {2, "ROAD"}, {1, "A1"},
                      {0, "SEQEND"}}));
    const auto [out, message] = ReadText(text);
    EXPECT_EQ(message, "");
    ASSERT_EQ(out.entities.size(), 1u);
    EXPECT_EQ(out.entities[0].text, "Lab");
    EXPECT_EQ(out.attributes, std::vector<std::string>{"ROAD=A1"});
}

TEST(DXFParser, BlocksThatInsertThemselvesEndAndMisplacedBlocksFail) {
    // A inserts itself twice: followed once only, so reading ends.
    const std::string cyclic =
        Section("BLOCKS", Dxf({{0, "BLOCK"}, {2, "A"}, {0, "POINT"}, {0, "INSERT"}, {2, "A"}, {0, "INSERT"}, {2, "A"},
                               {0, "ENDBLK"}})) +
        Entities(Dxf({{0, "INSERT"}, {2, "A"}}));
    const auto [out, message] = ReadText(cyclic);
    EXPECT_EQ(message, "");
    // The one entity is the point from the outer insert. The two inserts inside A add nothing, as
    // A is already being exploded; following them would never end.
    EXPECT_EQ(out.entities.size(), 1u);
    EXPECT_EQ(ReadText(Entities(Dxf({{0, "BLOCK"}, {2, "A"}}))).second, "Error reading section ENTITIES");
    // An ENDBLK needs an open BLOCK before it, and in the next check a BLOCK may not begin until
    // the last one has ended.
    EXPECT_EQ(ReadText(Section("BLOCKS", Dxf({{0, "ENDBLK"}})) + Dxf({{0, "EOF"}})).second, "Error reading section BLOCKS");
    EXPECT_EQ(ReadText(Section("BLOCKS", Dxf({{0, "BLOCK"}, {2, "A"}, {0, "BLOCK"}, {2, "B"}})) + Dxf({{0, "EOF"}})).second,
              "Error reading section BLOCKS");
    // An insert whose attributes run into another entity.
    EXPECT_EQ(ReadText(Entities(Dxf({{0, "INSERT"}, {2, "A"}, {66, "1"}, {0, "LINE"}}))).second,
              "Error reading section ENTITIES");
}

// A fault in the extended data never fails the entity. The rest of that data is given up, and the
// ordinary codes after it are still read, as the coordinates checked below show.
TEST(DXFParser, ExtendedDataKeepsWhatCameBeforeABreakInItsForm) {
    const auto [out, message] = ReadText(Entities(
        Dxf({{0, "LINE"}, {1001, "ROADS"}, {1002, "{"}, {1000, "A1"}, {1000, "main"}, {1002, "}"}, {11, "4"},
             {0, "POINT"}, {1001, "OTHER"}, {1000, "lost"}, {10, "2"}, {0, "POINT"}, {1001, "X"}, {1002, "{"},
             {1000, "v"}, {1040, "1.5"}, {20, "3"}})));
    EXPECT_EQ(message, "");
    ASSERT_EQ(out.entities.size(), 3u);
    EXPECT_EQ(out.entities[0].application, "ROADS");
    EXPECT_EQ(out.entities[0].extended, (std::vector<std::string>{"A1", "main"}));
    EXPECT_EQ(out.entities[0].points[1].x, 4.0);
    EXPECT_EQ(out.entities[1].application, "OTHER");
    // The string came without an opening brace, so it is dropped, but the application's name was
    // already read and stays.
    EXPECT_TRUE(out.entities[1].extended.empty());
    EXPECT_EQ(out.entities[1].position.x, 2.0);
    // The 1040 inside the braces breaks the form: "v", read before it, is kept and 1.5 is not
    // added.
    EXPECT_EQ(out.entities[2].extended, std::vector<std::string>{"v"});
    EXPECT_EQ(out.entities[2].position.y, 3.0);
}

// Each kind of line end must count as one. If a pair such as "\n\r" were taken for two, empty
// lines would come between codes and values and the pairs would slip.
TEST(DXFParser, LineEndsOfEveryKindAndProgressEvery750Lines) {
    std::string body;
    for (int i = 0; i < 200; ++i) body += Dxf({{0, "POINT"}, {10, std::to_string(i)}});
    std::string text = Entities(body);
    for (const char* end : {"\r\n", "\n\r", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        std::string converted;
        for (char c : text) converted += c == '\n' ? std::string(end) : std::string(1, c);
        const auto [out, message] = ReadText(converted);
        EXPECT_EQ(message, "");
        EXPECT_EQ(out.entities.size(), 200u);
        // One report shows that progress is counted in lines, not entities or bytes: the text is
        // longer than 750 lines but shorter than 1500.
        EXPECT_EQ(out.progress, 1);  // 807 lines
    }
    // The last line may lack its end.
    EXPECT_EQ(ReadText("0\nEOF").second, "");
}

// The range is checked on the scaled value, so the same number may pass or fail with the caller's
// scale. At 1e6, 1e13 becomes 1e19 and fails, while 1e11 becomes 1e17 and passes.
TEST(DXFParser, NumbersThatAreNoPlaceOnAMapFailTheSection) {
    clsDXFParserOptions options;
    options.scale = 1e6;
    // "-1e400" is too large for a double, so it has to be refused just as the infinities are.
    for (const char* value : {"nan", "inf", "-1e400", "1e13"}) {
        SCOPED_TRACE(value);
        const auto [out, message] = ReadText(Entities(Dxf({{0, "LINE"}, {10, value}, {20, "1"}})), options);
        EXPECT_EQ(message, "Error reading section ENTITIES");
        // The failing line itself is not delivered, not even with its good coordinate.
        EXPECT_TRUE(out.entities.empty());
    }
    // A block's member scaled out of range.
    const std::string scaled =
        Section("BLOCKS", Dxf({{0, "BLOCK"}, {2, "B"}, {0, "POINT"}, {10, "1000"}, {0, "ENDBLK"}})) +
        Entities(Dxf({{0, "INSERT"}, {2, "B"}, {41, "1e17"}}));
    // The member is in range in its block, at 1000 * 1e6 = 1e9, and only the insert's factor takes
    // it to 1e26. The check must therefore be made again on exploding, and the error names
    // ENTITIES, not BLOCKS.
    EXPECT_EQ(ReadText(scaled, options).second, "Error reading section ENTITIES");
    EXPECT_EQ(ReadText(Entities(Dxf({{0, "LINE"}, {10, "1e11"}})), options).second, "");
}

}  // namespace dxfparse_test
