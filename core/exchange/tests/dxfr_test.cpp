// The engine's DXF reader into an area of the current document: the file and its sections,
// the header's extents and handles, layers, IDs, blocks as shapes and inserts as symbols or
// copies, the reader's options, and malformed files.
#include "core/exchange/DXFR.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/exchange/DXFCOLOR.h"
#include "core/exchange/tests/dxfr_testing.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/INFOBLK.h"
#include "orbel/COREVAR.h"

namespace dxfr_test {

using dxfrtest::ReaderDocument;
using dxfrtest::Result;
using dxfrtest::ReadSetup;
using dxftest::Dxf;
using dxftest::Section;

// The closing pair of the drawings below. By itself it is too short to be read, which the tiny
// file case uses.
const std::string END = Dxf({{0, "EOF"}});
constexpr double M = 1e6;  // micro-units per metre
// Drawings in metres, read into micro-units as the engine reads them.
const ReadSetup METRES{false, M, nullptr, nullptr};
// A comment that brings a short drawing past the 50 bytes a file must hold.
const std::string PAD = Dxf({{999, std::string(60, '-')}});

std::string Entities(const std::string& body) { return PAD + Section("ENTITIES", body) + END; }
// With a null handle group 5 is left out, and the feature's ID is then up to the reader.
// std::to_string writes six decimals, so 1 becomes "1.000000"; the infinite extent case looks for
// that string.
std::string Line(double x1, double y1, double x2, double y2, const char* handle = nullptr, const char* layer = "0") {
    std::vector<std::pair<int, std::string>> pairs{{0, "LINE"}, {8, layer}};
    if (handle) pairs.push_back({5, handle});
    pairs.insert(pairs.end(), {{10, std::to_string(x1)}, {20, std::to_string(y1)}, {11, std::to_string(x2)},
                               {21, std::to_string(y2)}});
    return Dxf(pairs);
}
// Has no group 8, so the reader has to put the feature on layer "0" itself.
std::string Point(double x, double y, const char* handle = nullptr) {
    std::vector<std::pair<int, std::string>> pairs{{0, "POINT"}};
    if (handle) pairs.push_back({5, handle});
    pairs.insert(pairs.end(), {{10, std::to_string(x)}, {20, std::to_string(y)}});
    return Dxf(pairs);
}
std::string Header(double x1, double y1, double x2, double y2) {
    return Section("HEADER", Dxf({{9, "$EXTMIN"}, {10, std::to_string(x1)}, {20, std::to_string(y1)}, {9, "$EXTMAX"},
                                  {10, std::to_string(x2)}, {20, std::to_string(y2)}}));
}
// The members are entity text from the helpers above, and bx and by are the block's base point.
// The tests pass 1 as flags for the blocks whose names start with "*".
std::string Block(const std::string& name, int flags, const std::string& members, double bx = 0, double by = 0) {
    return Dxf({{0, "BLOCK"}, {2, name}, {70, std::to_string(flags)}, {10, std::to_string(bx)}, {20, std::to_string(by)}}) +
           members + Dxf({{0, "ENDBLK"}});
}
// Attributes need group 66 in the insert to announce them and a SEQEND to close them, so both are
// written only when attribs isn't empty. The layer is SIGNS in either case.
std::string Insert(const std::string& name, double x, double y, const std::string& attribs = "",
                   const char* handle = nullptr) {
    std::vector<std::pair<int, std::string>> pairs{{0, "INSERT"}, {2, name}, {8, "SIGNS"}};
    if (handle) pairs.push_back({5, handle});
    pairs.insert(pairs.end(), {{10, std::to_string(x)}, {20, std::to_string(y)}});
    if (!attribs.empty()) pairs.push_back({66, "1"});
    std::string text = Dxf(pairs);
    if (!attribs.empty()) text += attribs + Dxf({{0, "SEQEND"}});
    return text;
}
std::string Attrib(const std::string& tag, const std::string& value) {
    return Dxf({{0, "ATTRIB"}, {2, tag}, {1, value}});
}
// The whole report as the reader words it, line breaks included, since the tests compare it for
// equality.
std::string ErrorAt(long line, const std::string& message) {
    return "Error reading DXF on or before line " + std::to_string(line) + ":\n" + message + "\n";
}
// The line number of the first line holding the text.
long LineOf(const std::string& text, const std::string& needle) {
    // The needle must occur in the text, as the loop runs up to its position. Lines count from 1,
    // and the first occurrence is the one found.
    const std::size_t at = text.find(needle);
    long line = 1;
    for (std::size_t i = 0; i < at; ++i) line += text[i] == '\n';
    return line;
}

class DXFReaderTest : public ::testing::Test {
protected:
    // New for every test, with its own document, so shapes and options from one test aren't seen
    // by another.
    ReaderDocument document;
};

TEST_F(DXFReaderTest, FileSectionsAndHeader) {
    const std::string tables = Section("TABLES", "");
    const std::string entities = Section("ENTITIES", "");
    // One character more than a line may hold by default, as the line length test shows with 254
    // and 255.
    const std::string longName = std::string(255, 'L');
    const std::string longLine = PAD + Section("ENTITIES", Line(0, 0, 1, 1, nullptr, longName.c_str())) + END;
    struct Case {
        const char* label;
        std::string text;
        std::int32_t read;
        std::string report;  // empty: none
        std::int16_t size;   // the area's characteristic size after the read (it starts at 7)
    };
    const std::vector<Case> cases{
        {"only EOF", PAD + END, 0, "", 7},
        {"header after tables", PAD + tables + Section("HEADER", "") + END, -1,
         ErrorAt(LineOf(PAD + tables + Section("HEADER", ""), "HEADER") , "Section in incorrect order"), 7},
        {"entities twice", PAD + entities + entities + END, -1,
         ErrorAt(static_cast<long>(LineOf(PAD + entities + entities, "ENTITIES") + 6), "Section type aready read"), 7},
        {"no section", PAD + Dxf({{0, "TABLE"}}) + END, -1, ErrorAt(4, "Can't find start of section"), 7},
        {"unknown section", PAD + Section("STUFF", "") + END, -1, ErrorAt(6, "Unrecognised section type"), 7},
        {"extents 1000 x 500", PAD + Header(0, 0, 1000, 500) + END, 0, "", -4},
        {"extents 4e9", PAD + Header(0, 0, 4e9, 1) + END, 0, "", 0},
        {"extents past the range", PAD + Header(0, 0, 1e17, 1) + END, 0, "", 1},
        {"equal extents", PAD + Header(5, 5, 5, 5) + END, 0, "", 7},
        {"line of 255 characters", longLine, -1,
         ErrorAt(LineOf(longLine, longName), "Error reading section ENTITIES"), 7},
        {"infinite extent", PAD + Header(0, 0, 1, 1).replace(Header(0, 0, 1, 1).find("1.000000"), 8, "inf") + END, -1,
         "", 7},
    };
    for (const Case& c : cases) {
        clsArea* area = document.NewArea();
        // A starting value that shows whether the read changed the size: it stays 7 where there
        // are no extents, where they are equal and where the read fails.
        area->SetCharacteristicSize(7);
        // The cases write to the same file name one after another, which is why the sheet name
        // below is the same for each of them.
        const std::string path = dxftest::WriteFile(document.PathIn("sections.dxf"), c.text);
        const Result r = dxfrtest::ReadFile(document.doc, area, path);
        EXPECT_EQ(r.read, c.read) << c.label;
        if (c.read == 0) {
            EXPECT_TRUE(r.reports.empty()) << c.label << ": " << r.Report();
        } else {
            // A failed read must report exactly once.
            EXPECT_EQ(r.reports.size(), 1u) << c.label;
        }
        // In a failing case an empty expectation means that the wording isn't compared; the single
        // report is still required above.
        if (!c.report.empty()) {
            EXPECT_EQ(r.Report(), c.report) << c.label;
        }
        EXPECT_EQ(area->GetCharacteristicSize(), c.size) << c.label;
        EXPECT_EQ(area->GetSheetName(), "sections.dxf") << c.label;  // ".DXF" is cut only as written
    }
    // Under 50 bytes: nothing to read, nothing said.
    const Result tiny = document.Read(END, {}, "TINY.DXF");
    // Open succeeds on the short file and the read then fails, unlike the file that isn't there,
    // where Open itself returns -1.
    EXPECT_EQ(tiny.open, 0);
    EXPECT_EQ(tiny.read, -1);
    EXPECT_TRUE(tiny.reports.empty());
    EXPECT_EQ(tiny.name, "TINY");
    // Either separator ends the folder; the name is cut at its first ".DXF".
    EXPECT_EQ(document.Read(PAD + END, {}, "old\\PLAN.DXF.BAK").name, "PLAN");
    // A file that is not there.
    clsDXFReader reader(false, 1.0);
    EXPECT_EQ(reader.Open(document.PathIn("missing.dxf").string().c_str(), 0, nullptr), -1);
}

TEST_F(DXFReaderTest, HandlesLayersAndTheInfoBlock) {
    const std::string header =
        Section("HEADER", Dxf({{9, "$HANDLING"}, {70, "1"}, {9, "$HANDSEED"}, {5, "3fF"}}));
    // ROADS sets colour, line style and flags, while WATER has nothing but a name and so shows the
    // defaults.
    const std::string layers = Section(
        "TABLES", Dxf({{0, "TABLE"}, {2, "LAYER"}, {70, "2"}, {0, "LAYER"}, {2, "ROADS"}, {62, "-3"}, {6, "DASHED"},
                       {70, "1"}, {0, "LAYER"}, {2, "WATER"}, {0, "ENDTAB"}}));
    clsArea* area = document.NewArea();
    const std::string path = dxftest::WriteFile(
        document.PathIn("handles.dxf"),
        PAD + header + layers +
            Section("ENTITIES", Line(0, 0, 1, 1, "2aF", "ROADS") + Point(5, 5, "12-G") + Line(1, 1, 2, 2, "A0", "NEW")) +
            END);
    const Result r = dxfrtest::ReadFile(document.doc, area, path);
    ASSERT_EQ(r.read, 0) << r.Report();
    // Handles are hexadecimal in either case and are read up to the first character that isn't a
    // hex digit: "2aF" gives 687 and "12-G" gives 18.
    EXPECT_EQ(r.IDs(), (std::vector<std::int32_t>{0x2AF, 0x12, 0xA0}));
    // The reader leaves the header's handle settings on the area as an info block: $HANDLING in
    // byteValue and $HANDSEED, 3fF or 1023, in longValue.
    auto* info = dynamic_cast<clsDXFInfoBlock*>(area->GetInfoBlocks());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->byteValue, 1);
    EXPECT_EQ(info->longValue, 0x3FF);
    const auto rows = r.notices.Of("Layers");
    const std::string sep = "\x01";
    // Two definitions from the table, one row that puts the line on ROADS, then a definition and
    // an assignment each for layer 0 and for NEW: 2 + 1 + 2 + 2 = 7.
    ASSERT_EQ(rows.size(), 7u);
    // Colour -3: hidden, with colour 3's RGB; the line style is always 15; bit 0 locks.
    EXPECT_EQ(rows[0].text, "Name=ROADS" + sep + "Visible=0" + sep + "Color=" + std::to_string(DXFColourToRGB(3)) +
                                sep + "LineStyle=15" + sep + "Locked=1");
    // This id marks a row that defines a layer; a row that puts a feature on a layer has the
    // feature's ID.
    EXPECT_EQ(rows[0].id, 0x7fffffff);
    EXPECT_EQ(rows[1].text, "Name=WATER" + sep + "Visible=1" + sep + "Color=0" + sep + "LineStyle=15");
    EXPECT_EQ(rows[2].text, "Name=ROADS");
    EXPECT_EQ(rows[2].id, 0x2AF);
    // The point named no layer, so layer 0 is defined when the point is met, before the row that
    // assigns it.
    EXPECT_EQ(rows[3].text, "Name=0" + sep + "Visible=1" + sep + "Color=0" + sep + "LineStyle=15");
    EXPECT_EQ(rows[4].id, 0x12);
    // A layer met first on a feature is defined then, black, visible, unlocked.
    EXPECT_EQ(rows[5].text, "Name=NEW" + sep + "Visible=1" + sep + "Color=0" + sep + "LineStyle=15");
    EXPECT_EQ(rows[6].id, 0xA0);
    // Every feature is the area's, with its size and the file's time, announced as placed.
    ASSERT_EQ(r.notices.announced.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The same objects in the same order, not copies.
        EXPECT_EQ(r.notices.announced[i], r.At(i));
        EXPECT_EQ(r.At(i)->GetAreaID(), area->GetAreaID());
        EXPECT_NE(r.At(i)->GetTimestamp().GetValue(), 0u);
    }
}

TEST_F(DXFReaderTest, IdsCountFromTwoUntilAHandleSwitchesHandlesOn) {
    // None of the three entities has a handle and there is no header, so the reader numbers them
    // itself.
    const Result counted = document.Read(Entities(Line(0, 0, 1, 1) + Point(2, 2) + Point(3, 3)));
    ASSERT_EQ(counted.read, 0);
    EXPECT_EQ(counted.IDs(), (std::vector<std::int32_t>{2, 3, 4}));

    // No $HANDLING, but the first entity has a handle: handles come on and stay on.
    const std::string text = Entities(Line(0, 0, 1, 1, "1F") + Point(2, 2));
    const Result handled = document.Read(text);
    EXPECT_EQ(handled.read, -1);
    // The line was placed before the point failed, and the failure doesn't take it back.
    EXPECT_EQ(handled.IDs(), (std::vector<std::int32_t>{0x1F}));  // what came before stays
    // A handle may stand anywhere in an entity, so its absence is known only when the next entity
    // or the section's end is reached. After POINT come two pairs of coordinates, 4 lines, and
    // then the ENDSEC pair, 2 more: 6 lines further.
    EXPECT_EQ(handled.Report(), ErrorAt(static_cast<long>(LineOf(text, "POINT") + 6),
                                        "Expected handle for entity was not found"));
}

TEST_F(DXFReaderTest, OptionsOfTheLineLengthAndTheCoordinates) {
    // The layer name makes one line of exactly n characters.
    const auto withName = [](std::size_t n) {
        return Entities(Line(0, 0, 1, 1, nullptr, std::string(n, 'N').c_str()));
    };
    // The last member of ReadSetup is a function that gets the reader, here to change its limit.
    // It captures n by value because it outlives this call.
    const auto maxLine = [](std::size_t n) { return ReadSetup{false, 1.0, nullptr, [n](clsDXFReader& r) { r.SetMaxLineLength(n); }}; };
    // The default limit is 254 characters, and a line of exactly the limit is still accepted. The
    // same holds for the limit of 255 set below.
    EXPECT_EQ(document.Read(withName(254)).read, 0);
    const Result unset = document.Read(withName(255));
    EXPECT_EQ(unset.read, -1);
    EXPECT_EQ(document.Read(withName(255), maxLine(255)).read, 0);
    const Result past = document.Read(withName(256), maxLine(255));
    EXPECT_EQ(past.read, -1);
    EXPECT_EQ(past.Report(), unset.Report());  // the same message on the same line

    // The engine's "TRANSLATE" and the constructor's scale; a caller's own pair wins.
    clsNamedValueArray options;
    clsNamedValue translate("TRANSLATE", CV_POINT);
    // The translation is in micro-units, so it is added after scaling and is not scaled itself.
    translate.Value.Point = clsDPoint(100 * M, 200 * M);
    options.SetValue(translate);
    const std::string text = Entities(Line(1, 2, 3, 4));
    // Needs at least one feature, so the reads below are asserted before it is used.
    const auto firstPoint = [](const Result& r) {
        clsDPoint p;
        r.At(0)->GetPoint(0, &p);
        return p;
    };
    const Result engine = document.Read(text, ReadSetup{false, M, &options, nullptr});
    ASSERT_EQ(engine.read, 0);
    // x is 1 * M + 100 * M = 101 * M, and y is 2 * M + 200 * M = 202 * M.
    EXPECT_DOUBLE_EQ(firstPoint(engine).x, 101 * M);
    EXPECT_DOUBLE_EQ(firstPoint(engine).y, 202 * M);
    const Result caller = document.Read(
        text, ReadSetup{false, M, &options, [](clsDXFReader& r) { r.SetCoordinateTransform(2 * M, clsDPoint(-5 * M, 7 * M)); }});
    ASSERT_EQ(caller.read, 0);
    // The caller's pair replaces both the constructor's scale and TRANSLATE: x is 1 * 2M - 5M =
    // -3M, and y is 2 * 2M + 7M = 11M. Had TRANSLATE still counted, x would be 97M.
    EXPECT_DOUBLE_EQ(firstPoint(caller).x, -3 * M);
    EXPECT_DOUBLE_EQ(firstPoint(caller).y, 11 * M);
}

// Blocks become the document's vector shapes; inserts symbols of them, or copies of an
// anonymous block's members.
TEST_F(DXFReaderTest, BlocksAndInserts) {
    clsShapeDictionary* shapes = document.doc.GetVectorShapes();
    // The shape is in the document before the read and has no members, so a member found in it
    // later could only have come from the file.
    auto* mast = new clsVectorShape("MAST");
    shapes->Add(mast);
    // OUTER stands before LATER on purpose, so that its insert names a block not yet defined.
    // LATER has the base point 10, 10, which is also where its line starts.
    const std::string blocks = Section(
        "BLOCKS",
        Block("OUTER", 0, Insert("LATER", 1, 1)) + Block("LATER", 0, Line(10, 10, 12, 10), 10, 10) +
            Block("MAST", 0, Line(0, 0, 5, 5)) + Block("*DYNX1", 1, Line(0, 0, 1, 0)) +
            Block("*U2", 1, Line(0, 0, 0, 1) + Point(0, 2)));
    const std::string entities = Section(
        "ENTITIES", Insert("NOWHERE", 1, 1, Attrib("A", "1")) + Insert("MAST", 3, 3) +
                        Insert("*DYNX1", 100, 0, Attrib("NAME", "Oak") + Attrib("AGE", "40")) +
                        Insert("*DYNX1", 200, 0, Attrib("NAME", "Elm")) + Insert("OUTER", 7, 7) + Insert("*U2", 50, 50));
    const Result r = document.Read(PAD + blocks + entities + END, METRES);
    ASSERT_EQ(r.read, 0) << r.Report();

    // The undefined insert gives nothing; the one of MAST uses the document's shape (the
    // file's block of that name was read past).
    auto* symbol = dynamic_cast<clsSymbol*>(r.At(0));
    // The first feature is the insert of MAST, although NOWHERE stands before it in the file.
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->GetShape(), mast);
    EXPECT_EQ(mast->GetFeatureCount(), 0);
    // Both inserts of the dynamic block give its member, moved; each with its own ID and rows.
    ASSERT_GE(r.features.size(), 4u);
    clsDPoint a, b;
    r.At(1)->GetPoint(0, &a);
    r.At(2)->GetPoint(0, &b);
    EXPECT_TRUE(r.At(1)->IsKindOf(CLASSID_POLYLINE));
    EXPECT_TRUE(r.At(2)->IsKindOf(CLASSID_POLYLINE));
    // The member starts at 0, 0, so after the move its first point is the insertion point.
    EXPECT_DOUBLE_EQ(a.x, 100 * M);
    EXPECT_DOUBLE_EQ(b.x, 200 * M);
    EXPECT_NE(r.At(1)->GetID(), r.At(2)->GetID());
    const auto attributes = r.notices.Of("DXF");
    // Two rows for the two dynamic inserts. The attribute of NOWHERE gives none, since there is no
    // feature to hold it.
    ASSERT_EQ(attributes.size(), 2u);
    // The literal is split because a hex escape takes as many hex digits as follow: in "\x01AGE"
    // the A would become part of the escape.
    EXPECT_EQ(attributes[0].text, "NAME=Oak\x01" "AGE=40");
    EXPECT_EQ(attributes[0].id, r.At(1)->GetID());
    EXPECT_EQ(attributes[1].text, "NAME=Elm");
    EXPECT_EQ(attributes[1].id, r.At(2)->GetID());
    // OUTER's member is a symbol on LATER, defined after it: resolved once BLOCKS ended.
    auto* outer = dynamic_cast<clsSymbol*>(r.At(3));
    ASSERT_NE(outer, nullptr);
    clsShape* outerShape = outer->GetShape();
    ASSERT_NE(outerShape, nullptr);
    EXPECT_STREQ(outerShape->GetName(), "OUTER");
    clsDrawnObject* member = nullptr;
    // GetAt hands the member out through the pointer; the shape keeps it, so nothing is deleted
    // here.
    static_cast<clsVectorShape*>(outerShape)->Elements().GetAt(0, &member);
    auto* inner = dynamic_cast<clsSymbol*>(member);
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(inner->GetHeldShape(), nullptr);
    // An insert whose block couldn't be resolved holds a CLASSID_UNRESOLVED_SHAPE instead, as the
    // next test shows. The class therefore proves that LATER was found.
    EXPECT_EQ(inner->GetHeldShape()->GetClassID(), CLASSID_VECTOR_SHAPE);
    EXPECT_STREQ(inner->GetHeldShape()->GetName(), "LATER");
    // LATER's member is relative to its base point, and its bounds are computed.
    clsDrawnObject* later = nullptr;
    static_cast<clsVectorShape*>(inner->GetHeldShape())->Elements().GetAt(0, &later);
    clsDPoint p;
    later->GetPoint(0, &p);
    // The line starts at 10, 10 in the file; less the base point that is 0, 0.
    EXPECT_DOUBLE_EQ(p.x, 0.0);
    EXPECT_FALSE(inner->GetHeldShape()->GetBounds().IsEmpty());
    // An anonymous block that is not dynamic stays a symbol while explode is off.
    auto* u2 = dynamic_cast<clsSymbol*>(r.At(4));
    ASSERT_NE(u2, nullptr);
    EXPECT_STREQ(u2->GetShape()->GetName(), "*U2");
    // The file's blocks went to the document; the dynamic one, exploded, did not.
    EXPECT_NE(shapes->Find("OUTER"), nullptr);
    EXPECT_NE(shapes->Find("LATER"), nullptr);
    EXPECT_NE(shapes->Find("*U2"), nullptr);
    EXPECT_EQ(shapes->Find("*DYNX1"), nullptr);
    // Six inserts, of which NOWHERE gives nothing and the others one feature each.
    EXPECT_EQ(r.features.size(), 5u);
}

TEST_F(DXFReaderTest, ABlockNeverHoldsItself) {
    // SELF inserts itself; A and B insert each other, B defined after A.
    const std::string blocks =
        Section("BLOCKS", Block("SELF", 0, Line(0, 0, 1, 1) + Insert("SELF", 1, 1)) + Block("A", 0, Insert("B", 0, 0)) +
                              Block("B", 0, Insert("A", 0, 0)));
    const Result r = document.Read(PAD + blocks + Section("ENTITIES", Insert("SELF", 0, 0) + Insert("A", 5, 5)) + END,
                                   METRES);
    ASSERT_EQ(r.read, 0) << r.Report();
    clsShapeDictionary* shapes = document.doc.GetVectorShapes();
    // The shape held by the first symbol among a block's members. Other members, such as SELF's
    // line, are passed over. Null means that the block isn't there or has no symbol, so the tests
    // assert the result before they use it.
    const auto heldBy = [&](const char* name) -> clsShape* {
        auto* shape = dynamic_cast<clsVectorShape*>(shapes->Find(name));
        if (!shape) return nullptr;
        for (std::int32_t i = 0; i < shape->Elements().GetCount(); ++i) {
            clsDrawnObject* element = nullptr;
            shape->Elements().GetAt(i, &element);
            if (auto* symbol = dynamic_cast<clsSymbol*>(element)) return symbol->GetHeldShape();
        }
        return nullptr;
    };
    ASSERT_NE(heldBy("SELF"), nullptr);
    // While SELF is being read it isn't defined yet, and resolving the insert afterwards would
    // make the shape hold itself.
    EXPECT_EQ(heldBy("SELF")->GetClassID(), CLASSID_UNRESOLVED_SHAPE);
    // B takes A as it is defined; A's insert of B, waiting for B, would close the circle and
    // stays unresolved.
    ASSERT_NE(heldBy("A"), nullptr);
    ASSERT_NE(heldBy("B"), nullptr);
    // Pointer equality: B holds the dictionary's own A, not a copy of it.
    EXPECT_EQ(heldBy("B"), shapes->Find("A"));
    EXPECT_EQ(heldBy("A")->GetClassID(), CLASSID_UNRESOLVED_SHAPE);
    // The two inserts among the entities are placed even though their blocks have an insert inside
    // that stays unresolved.
    EXPECT_EQ(r.features.size(), 2u);
}

TEST_F(DXFReaderTest, ExplodingCopiesTheBlockIntoEveryInsert) {
    // With this set an insert of an anonymous block gives features of its own, where the test
    // before last got a symbol for *U2.
    document.doc.SetExplodeDXFBlocks(true);
    const std::string blocks = Section("BLOCKS", Block("*U7", 1, Line(0, 0, 1, 0) + Point(0, 1)));
    // Groups 41 and 42 are the scales in x and y, and group 50 is the rotation in degrees.
    const std::string turned = Dxf({{0, "INSERT"}, {2, "*U7"}, {8, "SIGNS"}, {10, "10"}, {20, "0"}, {41, "2"},
                                    {42, "2"}, {50, "90"}});
    const Result r = document.Read(PAD + blocks + Section("ENTITIES", Insert("*U7", 0, 10) + turned) + END, METRES);
    ASSERT_EQ(r.read, 0) << r.Report();
    // Two inserts of a block with two members give 2 * 2 features; the first insert's come first,
    // so index 2 starts the second.
    ASSERT_EQ(r.features.size(), 4u);
    clsDPoint end;
    r.At(0)->GetPoint(1, &end);
    // The line's end is 1, 0 in the block and the insertion point 0, 10, which gives 1, 10.
    EXPECT_DOUBLE_EQ(end.x, 1 * M);
    EXPECT_DOUBLE_EQ(end.y, 10 * M);
    // Scaled by 2 and turned a quarter about the insertion point.
    r.At(2)->GetPoint(1, &end);
    // The end 1, 0 becomes 2, 0 by the scale and 0, 2 by the turn; added to 10, 0 that is 10, 2.
    // The turn isn't exact in floating point, so 1e3 micro-units, a millimetre, are allowed.
    EXPECT_NEAR(end.x, 10 * M, 1e3);
    EXPECT_NEAR(end.y, 2 * M, 1e3);
    std::vector<std::int32_t> ids = r.IDs();
    // adjacent_find compares neighbours only, so equal IDs have to be brought together first.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());  // no ID twice
    for (const auto& f : r.features) EXPECT_EQ(f->GetAreaID(), r.At(0)->GetAreaID());
    EXPECT_EQ(document.doc.GetVectorShapes()->Find("*U7"), nullptr);
}

TEST_F(DXFReaderTest, EntitiesBecomeTheirFeatures) {
    // Runs from 350 through 0 to 10 degrees, so the end angle is smaller than the start and the
    // sweep must come out as 20, not as -340.
    const std::string arc = Dxf({{0, "ARC"}, {10, "0"}, {20, "0"}, {40, "5"}, {50, "350"}, {51, "10"}});
    const std::string circle = Dxf({{0, "CIRCLE"}, {10, "1"}, {20, "1"}, {40, "2"}});
    const std::string text = Dxf({{0, "TEXT"}, {10, "1"}, {20, "2"}, {11, "8"}, {21, "9"}, {40, "3"}, {72, "2"},
                                  {1, " %%uAb%%u 50%%% %%1"}});
    // Closed by flag 1. The second of its four vertices has flag 16, which marks a control point
    // of a spline frame, and is left out, so three points remain.
    const std::string polyline = Dxf({{0, "POLYLINE"}, {70, "1"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "VERTEX"},
                                      {10, "1"}, {20, "0"}, {70, "16"}, {0, "VERTEX"}, {10, "1"}, {20, "1"},
                                      {0, "VERTEX"}, {10, "0"}, {20, "1"}, {0, "SEQEND"}});
    const std::string lw = Dxf({{0, "LWPOLYLINE"}, {90, "2"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}});
    const std::string body = arc + circle + text + polyline + lw + Point(4, 4);

    document.doc.SetUseTrueArcs(true);
    const Result arcs = document.Read(Entities(body), METRES);
    ASSERT_EQ(arcs.read, 0) << arcs.Report();
    ASSERT_EQ(arcs.features.size(), 5u);
    // The LWPOLYLINE is counted as skipped, and the point after it is still read.
    EXPECT_EQ(arcs.skipped, 1);
    auto* a = dynamic_cast<clsCircularArc*>(arcs.At(0));
    ASSERT_NE(a, nullptr);
    BinaryAngle start = 0;
    std::uint32_t sweep = 0;
    a->GetAngles(&start, &sweep);
    EXPECT_EQ(sweep, static_cast<std::uint32_t>(DegreesToBinaryAngle(20.0)) - 1u);
    auto* c = dynamic_cast<clsCircularArc*>(arcs.At(1));
    ASSERT_NE(c, nullptr);
    c->GetAngles(&start, &sweep);
    // A sweep of 0 stands for the full circle.
    EXPECT_EQ(sweep, 0u);
    auto* t = dynamic_cast<clsText*>(arcs.At(2));
    ASSERT_NE(t, nullptr);
    // The underline codes %%u disappear, %%% becomes one percent sign, and the unknown %%1 stays
    // as written. The leading space is kept too.
    EXPECT_EQ(t->GetText(), " Ab 50% %%1");
    clsDPoint at;
    t->GetPosition(&at);
    auto* line = arcs.At(3);
    EXPECT_TRUE(line->IsKindOf(CLASSID_POLYLINE));
    EXPECT_TRUE(line->IsClosed());
    EXPECT_EQ(line->GetCount(), 3);
    auto* symbol = dynamic_cast<clsSymbol*>(arcs.At(4));
    ASSERT_NE(symbol, nullptr);
    // A POINT has no block of its own, so its symbol takes the document's default shape.
    EXPECT_EQ(symbol->GetShape(), document.doc.GetDefaultShape());

    // The same drawing again, now with the arc and the circle turned into polylines: the arc open
    // with at most 32 points, the circle closed with at most 64.
    document.doc.SetUseTrueArcs(false);
    const Result points = document.Read(Entities(body), METRES);
    ASSERT_EQ(points.read, 0);
    EXPECT_TRUE(points.At(0)->IsKindOf(CLASSID_POLYLINE));
    EXPECT_FALSE(points.At(0)->IsClosed());
    EXPECT_LE(points.At(0)->GetCount(), 32);
    EXPECT_TRUE(points.At(1)->IsClosed());
    EXPECT_LE(points.At(1)->GetCount(), 64);
}

TEST_F(DXFReaderTest, MalformedFilesEndWithAMessageAndKeepWhatWasPlaced) {
    // Three entities, which is the upper bound for the features of the shortened files below.
    const std::string good = Entities(Line(0, 0, 1, 1) + Point(2, 2) +
                                      Dxf({{0, "POLYLINE"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "VERTEX"},
                                           {10, "1"}, {20, "1"}, {0, "SEQEND"}}));
    struct Case {
        const char* label;
        std::string text;
        std::string message;
    };
    // A case with an empty message is held only to the checks on the number of reports and on the
    // IDs, and may end either way. In the last case the line and the insert in block B both have
    // the handle A.
    const std::vector<Case> cases{
        {"letters for a group code", Entities(Dxf({{0, "LINE"}}) + "ab\n1\n" + Line(0, 0, 1, 1)), ""},
        {"no ENDSEC", PAD + Dxf({{0, "SECTION"}, {2, "ENTITIES"}}) + Line(0, 0, 1, 1) + END,
         "Error reading section ENTITIES"},
        {"POLYLINE without SEQEND", Entities(Dxf({{0, "POLYLINE"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}}) + Point(1, 1)),
         "Error reading section ENTITIES"},
        {"BLOCK among entities", Entities(Block("B", 0, "")), "Error reading section ENTITIES"},
        // Two members of one key: the second, an insert waiting for its block, is dropped.
        {"members of one handle",
         PAD + Section("BLOCKS", Block("B", 0, Line(0, 0, 1, 1, "A") + Insert("LATER", 1, 1, Attrib("T", "v"), "A")) +
                                     Block("LATER", 0, Line(0, 0, 2, 2, "C"))) +
             Section("ENTITIES", Insert("B", 5, 5, "", "D")) + END,
         ""},
    };
    for (const Case& c : cases) {
        const Result r = document.Read(c.text);
        EXPECT_NE(r.reports.size(), 2u) << c.label;
        if (!c.message.empty()) {
            EXPECT_EQ(r.read, -1) << c.label;
            EXPECT_NE(r.Report().find(c.message), std::string::npos) << c.label << ": " << r.Report();
        }
        // Counted IDs start at 2 and the handles used here are larger, so an ID of 0 or 1 would
        // mean a feature placed without one.
        for (const auto& f : r.features) EXPECT_GT(f->GetID(), 1) << c.label;
    }
    // Cut anywhere, the file reads what it can: a message or success, never more features.
    for (std::size_t cut = 0; cut < good.size(); cut += 50) {
        const Result r = document.Read(good.substr(0, cut));
        EXPECT_LE(r.features.size(), 3u) << cut;
        // A feature is announced exactly when it is placed, so an entity broken off by the cut
        // must show up in neither count.
        EXPECT_EQ(r.notices.announced.size(), r.features.size()) << cut;
        if (r.read != 0) {
            EXPECT_LE(r.reports.size(), 1u) << cut;
        }
    }
    // One POLYLINE of 100,000 vertices.
    std::string many = Dxf({{0, "POLYLINE"}});
    // The pairs are written out directly, and each vertex has its own x, from 0 to 99999.
    for (int i = 0; i < 100000; ++i) many += "0\nVERTEX\n10\n" + std::to_string(i) + "\n20\n1\n";
    many += Dxf({{0, "SEQEND"}});
    const Result big = document.Read(Entities(many));
    ASSERT_EQ(big.read, 0) << big.Report();
    ASSERT_EQ(big.features.size(), 1u);
    // No vertex is lost or merged, however long the line grows.
    EXPECT_EQ(big.At(0)->GetCount(), 100000);
    EXPECT_FALSE(big.notices.progress.empty());
    EXPECT_LE(big.notices.progress.back(), 66);
}

}  // namespace dxfr_test
