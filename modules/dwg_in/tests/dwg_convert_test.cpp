// What each drawing entity becomes: the objects and rows of small drawings, blocks as vector
// shapes with their base points, inserts placed or exploded, placeholders, identifiers, the
// attribute, attribute definition and extended data rows, and the limit tags.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/SHAPE.h"
#include "modules/dwg_in/tests/dwg_testing.h"

using namespace dwgtest;

namespace {

std::vector<std::string> Described(const Imported& imported) {
    std::vector<std::string> out;
    for (clsDrawnObject* o : imported.objects) out.push_back(Describe(o));
    return out;
}

Pairs At(double x, double y, int code = 10) {
    return {{code, N(x)}, {code + 10, N(y)}, {code + 20, "0"}};
}
Pairs Join(std::initializer_list<Pairs> parts) {
    Pairs out;
    for (const Pairs& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
std::string Vertex(double x, double y, const Pairs& more = {}) {
    return Entity("VERTEX", Join({{{8, "0"}}, At(x, y), more}));
}
std::string Polyline(int flags, const std::string& vertices, const Pairs& more = {}) {
    return Entity("POLYLINE", Join({{{8, "0"}, {66, "1"}}, At(0, 0), {{70, std::to_string(flags)}}, more})) +
           vertices + Entity("SEQEND", {{8, "0"}});
}
std::string Insert(const std::string& block, double x, double y, const Pairs& more = {}) {
    return Entity("INSERT", Join({{{8, "0"}, {2, block}}, At(x, y), more}));
}

const std::vector<Option> kPlainUnits = {};

}  // namespace

TEST_F(DrawingModule, EachEntityBecomesItsObject) {
    struct Case {
        const char* name;
        std::string entities;
        std::vector<std::string> objects;
    };
    const Case cases[] = {
        {"line", Line("0", 1, 2, 3, 4), {"polyline open (1 2) (3 4)"}},
        {"point", Entity("POINT", Join({{{8, "0"}}, At(5, 6)})), {"symbol"}},
        {"circle: start 0, sweep 0", Entity("CIRCLE", Join({{{8, "0"}}, At(1, 1), {{40, "2"}}})),
         {"arc (1 1) r=2 start=0 sweep=0"}},
        // 350 to 10 degrees: start -10 degrees, sweep 20 degrees, as binary angles.
        {"arc across east", Entity("ARC", Join({{{8, "0"}}, At(0, 0), {{40, "3"}, {50, "350"}, {51, "10"}}})),
         {"arc (0 0) r=3 start=-119304647 sweep=238609294"}},
        {"text", Entity("TEXT", Join({{{8, "0"}}, At(2, 3), {{40, "1.5"}, {1, "Mill"}, {50, "30"}, {72, "1"}, {73, "3"}}})),
         {"text 'Mill' (2 3) h=1.5 a=357913941 align=1,3"}},
        {"text of height 0: 96 units; right, bottom",
         Entity("TEXT", Join({{{8, "0"}}, At(2, 3), {{40, "0"}, {1, "T"}, {72, "2"}, {73, "1"}}})),
         {"text 'T' (2 3) h=96 a=0 align=2,0"}},
        {"text middle and baseline give 1", Entity("TEXT", Join({{{8, "0"}}, At(2, 3), {{1, "M"}, {72, "4"}, {73, "2"}}})),
         {"text 'M' (2 3) h=96 a=0 align=0,1"}},
        {"text at the origin is not made", Entity("TEXT", Join({{{8, "0"}}, At(0, 0), {{40, "1"}, {1, "O"}}})), {}},
        {"solid: corners 1, 2, 4, 3",
         Entity("SOLID", Join({{{8, "0"}}, At(0, 0, 10), At(1, 0, 11), At(0, 1, 12), At(1, 1, 13)})),
         {"polyline closed (0 0) (1 0) (1 1) (0 1)"}},
        {"open polyline", Polyline(0, Vertex(0, 0) + Vertex(4, 0) + Vertex(4, 3)), {"polyline open (0 0) (4 0) (4 3)"}},
        {"closed polyline without bulges", Polyline(1, Vertex(0, 0) + Vertex(4, 0) + Vertex(4, 3)),
         {"polyline closed (0 0) (4 0) (4 3)"}},
        {"a spline frame point adds nothing", Polyline(0, Vertex(0, 0) + Vertex(9, 9, {{70, "16"}}) + Vertex(4, 0)),
         {"polyline open (0 0) (4 0)"}},
        // Widths 2 then 0: a triangle with its base of width 2 at the first vertex.
        {"widths 2 and 0", Polyline(0, Vertex(0, 0, {{40, "2"}}) + Vertex(10, 0, {{40, "0"}})),
         {"polyline closed (0 1) (10 0) (0 -1)"}},
        // 0 then 2: the points change places first.
        {"widths 0 and 2", Polyline(0, Vertex(0, 0, {{40, "0"}}) + Vertex(10, 0, {{40, "2"}})),
         {"polyline closed (10 -1) (0 0) (10 1)"}},
        {"vertical, widths 2 and 0", Polyline(0, Vertex(0, 0, {{40, "2"}}) + Vertex(0, 10, {{40, "0"}})),
         {"polyline closed (-1 0) (0 10) (1 0)"}},
        {"the polyline's default widths", Polyline(0, Vertex(0, 0) + Vertex(10, 0), {{40, "4"}, {41, "4"}}),
         {"polyline open (0 0) (10 0)"}},
        {"entities without a conversion", Entity("DIMENSION", {{8, "0"}}) + Entity("3DFACE", {{8, "0"}}) +
                                              Entity("SHAPE", {{8, "0"}}) + Entity("TRACE", {{8, "0"}}),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Imported imported = ImportText(Drawing(c.entities), kPlainUnits);
        EXPECT_EQ(imported.result, S_OK);
        std::vector<std::string> got = Described(imported);
        // A point's shape is the document's default: only its kind is compared.
        for (std::string& g : got)
            if (g.rfind("symbol '", 0) == 0 && c.objects.size() == 1 && c.objects[0] == "symbol") g = "symbol";
        EXPECT_EQ(got, c.objects);
    }
}

TEST_F(DrawingModule, CoordinatesRadiiAndHeightsTakeTheUnitsFactor) {
    const std::string path = importtest::WriteFile(
        Home("units.dxf"),
        Drawing(Entity("LINE", {{8, "0"}, {10, "1"}, {20, "2"}, {30, "5"}, {11, "3"}, {21, "4"}, {31, "6"}}) +
                Entity("CIRCLE", Join({{{8, "0"}}, At(1, 1), {{40, "2"}}})) +
                Entity("TEXT", Join({{{8, "0"}}, At(2, 3), {{1, "T"}}}))));
    // Heights are taken from the drawing whatever READZ says.
    const Imported imported = ImportFile(path, {{"UNITS", Double(1000.0)}, {"READZ", Byte(0)}});
    ASSERT_EQ(imported.result, S_OK);
    EXPECT_EQ(Described(imported), (std::vector<std::string>{"polyline open (0.001 0.002) (0.003 0.004)",
                                                              "arc (0.001 0.001) r=0.002 start=0 sweep=0",
                                                              "text 'T' (0.002 0.003) h=0.096 a=0 align=0,1"}));
    ASSERT_EQ(imported.objects.size(), 3u);
    clsDPoint end;
    imported.objects[0]->GetPoint(1, &end);
    EXPECT_DOUBLE_EQ(end.z, 6000.0);
    // Every object carries the drawing file's modification time.
    const auto written = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(std::filesystem::last_write_time(path)).time_since_epoch());
    for (clsDrawnObject* o : imported.objects)
        EXPECT_EQ(o->GetTimestamp().GetValue(), static_cast<std::uint32_t>(written.count()));
}

TEST_F(DrawingModule, BulgesBecomeArcsOfPoints) {
    // A half circle (bulge 1) from (0, 0) to (10, 0): 11 points, the first on the start
    // vertex, then the end vertex, all on the circle about (5, 0).
    const Imported half = ImportText(Drawing(Polyline(0, Vertex(0, 0, {{42, "1"}}) + Vertex(10, 0))), kPlainUnits);
    ASSERT_EQ(half.fields.size(), 1u);
    auto p = half.fields[0].points;
    for (auto& [x, y] : p) x /= 1e6, y /= 1e6;
    ASSERT_EQ(p.size(), 13u);
    // Positions are kept to the millimetre.
    EXPECT_TRUE(importtest::SamePoints({p[0], p[1]}, {{0, 0}, {0, 0}}, 1e-3));
    EXPECT_TRUE(importtest::SamePoints({p.back()}, {{10, 0}}, 1e-3));
    for (const auto& [x, y] : p) EXPECT_NEAR(std::hypot(x - 5, y), 5.0, 1e-3);
    // Counter-clockwise for a positive bulge: below the chord going east.
    EXPECT_LT(p[6].second, -4.9);
    const Imported negative = ImportText(Drawing(Polyline(0, Vertex(0, 0, {{42, "-1"}}) + Vertex(10, 0))), kPlainUnits);
    ASSERT_EQ(negative.fields.size(), 1u);
    EXPECT_GT(negative.fields[0].points[6].second, 4.9e6);

    // A closed polyline whose last vertex has a bulge ends with the closing arc and the first
    // vertex again. A quarter bulge (tan 22.5 degrees) is a 90 degree arc: 6 points.
    const std::string closing = Vertex(0, 0) + Vertex(10, 0) + Vertex(10, 10, {{42, N(std::tan(PI / 8))}});
    const Imported closed = ImportText(Drawing(Polyline(1, closing)), kPlainUnits);
    ASSERT_EQ(closed.fields.size(), 1u);
    auto q = closed.fields[0].points;
    for (auto& [x, y] : q) x /= 1e6, y /= 1e6;
    EXPECT_TRUE(closed.fields[0].closed);
    ASSERT_EQ(q.size(), 3u + 6u + 1u);
    EXPECT_TRUE(importtest::SamePoints({q[2], q[3], q.back()}, {{10, 10}, {10, 10}, {0, 0}}, 1e-3));
    for (std::size_t i = 3; i < q.size(); ++i) EXPECT_NEAR(std::hypot(q[i].first - 10, q[i].second), 10.0, 1e-3);
    // Without the closed flag the bulge of the last vertex goes nowhere.
    const Imported open = ImportText(Drawing(Polyline(0, closing)), kPlainUnits);
    ASSERT_EQ(open.fields.size(), 1u);
    EXPECT_EQ(open.fields[0].points.size(), 3u);
}

TEST_F(DrawingModule, BlocksBecomeShapesWithTheirBasePointsAndInsertsSymbols) {
    const std::string blocks = Block("TREE", 1, 1, 0,
                                     Entity("CIRCLE", Join({{{8, "0"}, {5, "20"}}, At(1, 1), {{40, "0.5"}}})) +
                                         Line("0", 1, 0, 1, 2, {{5, "21"}}));
    const Imported imported = ImportText(
        Drawing(Insert("TREE", 10, 20, {{41, "2"}, {42, "3"}, {50, "90"}, {5, "30"}}) + Line("0", 0, 0, 1, 1, {{5, "31"}}),
                blocks),
        kPlainUnits);
    ASSERT_EQ(imported.result, S_OK);
    ASSERT_EQ(imported.objects.size(), 2u);
    EXPECT_EQ(Describe(imported.objects[0]), "symbol 'TREE' (10 20) x2 y3 a=1073741824");
    EXPECT_EQ(imported.objects[0]->GetID(), 0x30);
    clsShape* shape = static_cast<clsSymbol*>(imported.objects[0])->GetShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetFeatureCount(), 2);
    EXPECT_DOUBLE_EQ(shape->GetAnchor().x, 1e6);
    EXPECT_DOUBLE_EQ(shape->GetAnchor().y, 1e6);
    // The shape went into the document under its name.
    IUnknown* known = nullptr;
    EXPECT_EQ(imported.sink->GetShape("TREE", &known), S_OK);
    if (known) known->Release();

    // A second drawing's block of that name is not defined: its inserts use the document's
    // shape, whose two elements stay.
    const Imported again = ImportText(
        Drawing(Insert("TREE", 5, 5), Block("TREE", 0, 0, 0, Line("0", 0, 0, 9, 9) + Line("0", 9, 9, 0, 0) +
                                                                  Line("0", 0, 0, 0, 9))),
        kPlainUnits, "again.dxf");
    ASSERT_EQ(again.result, S_OK);
    ASSERT_EQ(again.objects.size(), 1u);
    EXPECT_EQ(static_cast<clsSymbol*>(again.objects[0])->GetShape(), shape);
    EXPECT_EQ(shape->GetFeatureCount(), 2);
}

TEST_F(DrawingModule, AnInsertBeforeItsBlockIsFilledByTheLaterDefinition) {
    // OUTER inserts INNER, defined after it: the placeholder becomes INNER itself, with
    // INNER's elements and base point, so every insert of INNER agrees.
    const std::string blocks =
        Block("OUTER", 0, 0, 0, Insert("INNER", 2, 2)) + Block("INNER", 5, 5, 0, Line("0", 5, 5, 6, 6));
    const Imported imported =
        ImportText(Drawing(Insert("OUTER", 0, 0) + Insert("INNER", 1, 1), blocks), kPlainUnits);
    ASSERT_EQ(imported.result, S_OK);
    ASSERT_EQ(imported.objects.size(), 2u);
    clsShape* inner = static_cast<clsSymbol*>(imported.objects[1])->GetShape();
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(inner->GetName(), "INNER");
    EXPECT_EQ(inner->GetFeatureCount(), 1);
    EXPECT_DOUBLE_EQ(inner->GetAnchor().x, 5e6);
    clsShape* outer = static_cast<clsSymbol*>(imported.objects[0])->GetShape();
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->GetFeatureCount(), 1);
    const clsFeatureList* members = outer->GetFeatureList();
    clsDrawnObject* member = nullptr;
    members->GetAt(0, &member);
    ASSERT_TRUE(member && member->IsKindOf(CLASSID_SYMBOL));
    EXPECT_EQ(static_cast<clsSymbol*>(member)->GetShape(), inner);
}

TEST_F(DrawingModule, AnonymousBlocksExplodeIntoTheirElements) {
    // Each import under a name of its own: a block named like a document shape is not defined.
    const auto anonymous = [](const std::string& name) {
        return Block(name, 0, 0, 1, Line("0", 0, 0, 1, 0, {{5, "40"}}) + Line("0", 0, 0, 0, 1, {{5, "41"}}));
    };
    const auto drawing = [&](const std::string& name) {
        return Drawing(Insert(name, 1000, 2000, {{8, "ROADS"}, {5, "50"}}), anonymous(name), {{"ROADS", 1}});
    };
    // Without the option an anonymous block is placed as a symbol.
    {
        const Imported placed = ImportText(drawing("*U1"));
        ASSERT_EQ(placed.result, S_OK);
        ASSERT_EQ(placed.objects.size(), 1u);
        EXPECT_EQ(Describe(placed.objects[0]).rfind("symbol '*U1' (1000 2000)", 0), 0u) << Describe(placed.objects[0]);
    }
    // With it the elements are moved to the insertion point, on the insert's layer, with the
    // identifiers they had in the block; the emptied shape is not added.
    const Imported exploded = ImportText(drawing("*U2"), {{"EXPLODEDXFBLOCKS", Byte(1)}}, "exploded.dxf");
    ASSERT_EQ(exploded.result, S_OK);
    EXPECT_EQ(Described(exploded), (std::vector<std::string>{"polyline open (1000 2000) (1001 2000)",
                                                              "polyline open (1000 2000) (1000 2001)"}));
    ASSERT_EQ(exploded.objects.size(), 2u);
    EXPECT_EQ(exploded.objects[0]->GetID(), 0x40);
    EXPECT_EQ(exploded.objects[1]->GetID(), 0x41);
    EXPECT_EQ(exploded.LayerOf(exploded.objects[0]), "ROADS");
    EXPECT_EQ(exploded.LayerOf(exploded.objects[1]), "ROADS");
    IUnknown* shape = nullptr;
    EXPECT_EQ(exploded.sink->GetShape("*U2", &shape), E_FAIL);

    // Scaled and turned about the block's origin before the move.
    const Imported turned = ImportText(Drawing(Insert("*U3", 1, 1, {{41, "2"}, {42, "2"}, {50, "90"}}), anonymous("*U3")),
                                       {{"EXPLODEDXFBLOCKS", Byte(1)}}, "turned.dxf");
    ASSERT_EQ(turned.result, S_OK);
    ASSERT_EQ(turned.fields.size(), 2u);
    EXPECT_TRUE(importtest::SamePoints(turned.fields[0].points, {{1e6, 1e6}, {1e6, 3e6}}));
}

TEST_F(DrawingModule, ADynamicBlockOfOneElementWithAttributesExplodes) {
    const std::string one = Block("*DYN7", 0, 0, 1, Line("0", 0, 0, 1, 0));
    const std::string two = Block("*dyn8", 0, 0, 1, Line("0", 0, 0, 1, 0) + Line("0", 0, 0, 0, 1));
    struct Case {
        const char* name;
        std::string drawing;
        std::vector<std::string> kinds;
    };
    const Case cases[] = {
        {"one element, attributes follow", Drawing(Insert("*DYN7", 0, 0, {{66, "1"}}), one), {"polyline"}},
        {"no attributes", Drawing(Insert("*DYN7", 0, 0), one), {"symbol"}},
        {"two elements", Drawing(Insert("*dyn8", 0, 0, {{66, "1"}}), two), {"symbol"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Imported imported = ImportText(c.drawing, kPlainUnits);
        ASSERT_EQ(imported.result, S_OK);
        std::vector<std::string> kinds;
        for (clsDrawnObject* o : imported.objects) kinds.push_back(Describe(o).substr(0, Describe(o).find(' ')));
        EXPECT_EQ(kinds, c.kinds);
    }
}

TEST_F(DrawingModule, ObjectsAreNumberedByTheirHandlesOrByTheCounter) {
    const std::string entities = Line("0", 0, 0, 1, 1, {{5, "1A"}}) + Line("0", 0, 0, 2, 2, {{5, "FF"}});
    const Imported handled = ImportText(Drawing(entities));
    ASSERT_EQ(handled.objects.size(), 2u);
    EXPECT_EQ(handled.objects[0]->GetID(), 0x1A);
    EXPECT_EQ(handled.objects[1]->GetID(), 0xFF);
    // Without $HANDLING the process-wide counter numbers them, on from any earlier import.
    const Imported counted = ImportText(Drawing(entities, "", {}, false), {}, "counted.dxf");
    ASSERT_EQ(counted.objects.size(), 2u);
    EXPECT_GE(counted.objects[0]->GetID(), 1);
    EXPECT_EQ(counted.objects[1]->GetID(), counted.objects[0]->GetID() + 1);
}

TEST_F(DrawingModule, AttributesDefinitionsAndExtendedDataAreSentAsRows) {
    const std::string blocks =
        Block("SIGN", 0, 0, 0, Entity("ATTDEF", Join({{{8, "0"}}, At(0, 0), {{1, "none"}, {2, "TEXT"}, {3, "Sign text"}}})));
    const std::string entities =
        Insert("SIGN", 3, 3, {{66, "1"}, {5, "60"}}) +
        Entity("ATTRIB", Join({{{8, "0"}, {5, "61"}}, At(3, 3), {{1, "Stop"}, {2, "TEXT"}}})) + Entity("SEQEND", {{8, "0"}}) +
        Line("0", 0, 0, 1, 1, {{5, "62"}, {1001, "ORBEL"}, {1000, "first"}, {1003, "LAYER7"}, {1040, "2.5"}, {1000, "second"}}) +
        // Extended data on an entity without a conversion, and on a text at the origin, sends
        // nothing.
        Entity("DIMENSION", {{8, "0"}, {5, "63"}, {1001, "ORBEL"}, {1000, "dim"}}) +
        Entity("TEXT", Join({{{8, "0"}, {5, "64"}}, At(0, 0), {{1, "x"}, {1001, "ORBEL"}, {1000, "origin"}}}));
    const Imported imported = ImportText(Drawing(entities, blocks, {}, true, {"ORBEL"}));
    ASSERT_EQ(imported.result, S_OK);
    EXPECT_EQ(imported.Rows("DXF-ATTDEF"), (std::vector<std::string>{"Prompt=Sign text\x01TEXT=none"}));
    EXPECT_EQ(imported.Rows("DXF-ATTR"), (std::vector<std::string>{"TEXT=Stop"}));
    EXPECT_EQ(imported.Rows("DXF-EE"), (std::vector<std::string>{"<anon>=first\x01" "AppName=LAYER7\x01<anon>=second"}));
}

TEST_F(DrawingModule, LimitTagsSkipTheEntitiesOutsideThemFromThenOn) {
    const std::string entities =
        Line("0", 50, 0, 60, 0) +
        Entity("ATTRIB", Join({{{8, "0"}}, At(0, 0), {{1, "100.5"}, {2, "minx"}}})) +
        Line("0", 100, 0, 200, 0) + Line("0", 100.5, 0, 200, 0) +
        Entity("ATTRIB", Join({{{8, "0"}}, At(0, 0), {{1, "150"}, {2, "MaxY"}}})) +
        Entity("POINT", Join({{{8, "0"}}, At(120, 150)})) + Entity("POINT", Join({{{8, "0"}}, At(120, 150.5)})) +
        Polyline(0, Vertex(101, 0) + Vertex(99, 0) + Vertex(102, 0)) + Line("0", 101, 1, 102, 1);
    const Imported imported = ImportText(Drawing(entities), kPlainUnits);
    ASSERT_EQ(imported.result, S_OK);
    std::vector<std::string> got = Described(imported);
    for (std::string& g : got)
        if (g.rfind("symbol", 0) == 0) g = g.substr(g.find('('), g.find(')') - g.find('(') + 1);
    // The polyline with a vertex outside is dropped whole; its remaining vertices are read
    // past and the line after it is made.
    EXPECT_EQ(got, (std::vector<std::string>{"polyline open (50 0) (60 0)", "polyline open (100.5 0) (200 0)", "(120 150)",
                                              "polyline open (101 1) (102 1)"}));
    EXPECT_EQ(imported.Rows("DXF-ATTR"), (std::vector<std::string>{"minx=100.5", "MaxY=150"}));
}

TEST_F(DrawingModule, ABlockNeverPlacesItselfDirectlyOrThroughOthers) {
    // SELF inserts itself twice; LOOPA inserts LOOPB (defined later), which inserts LOOPA.
    const std::string blocks = Block("SELF", 0, 0, 0, Line("0", 0, 0, 1, 1) + Insert("SELF", 1, 1) + Insert("SELF", 2, 2)) +
                               Block("LOOPA", 0, 0, 0, Line("0", 0, 0, 1, 0) + Insert("LOOPB", 1, 1)) +
                               Block("LOOPB", 0, 0, 0, Line("0", 0, 0, 0, 1) + Insert("LOOPA", 1, 1));
    const Imported imported =
        ImportText(Drawing(Insert("SELF", 0, 0) + Insert("LOOPA", 0, 0) + Insert("LOOPB", 0, 0), blocks));
    ASSERT_EQ(imported.result, S_OK);
    ASSERT_EQ(imported.objects.size(), 3u);
    const std::vector<int> counts = {1, 2, 1};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<clsSymbol*>(imported.objects[i])->GetShape()->GetFeatureCount(), counts[i]) << i;
}
