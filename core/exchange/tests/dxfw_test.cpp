/*
 * Runs the DXF writer on small documents and checks the text it leaves on disk. The fixture opens
 * a writer, attaches a listener, runs the given export, closes the writer and returns the file's
 * text; helpers then cut that text into groups, sections and entities for comparing. The listener
 * stands in for the program that answers the writer's requests for layer and attribute rows, and
 * it records the progress and area notices sent on the way. An export by features must go
 * BeginFeatures, WriteFeature, Finish, while WriteArea does the whole run in one call. The last
 * tests make file calls fail and check the answers, the report and the clean-up.
 */
#include "core/exchange/DXFW.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/exchange/NOTICES.h"
#include "core/exchange/tests/export_testing.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/PROGRESS.h"
#include "core/storage/TVXFILE.h"
#include "platform/sys/faults.h"
#include "platform/testing/testing.h"

namespace exporttest {
namespace {

// A binary angle counts a full turn as 2^32, so 0x40000000 is 90 degrees and comes out as "90.00";
// 0x80000000 is 180.
constexpr BinaryAngle QUARTER_TURN = 0x40000000;
// The one report a failed export may make. The scripted prompter is given this exact text, so a
// change of wording in the writer has to be made here too.
const char* const DXF_ERROR = "Error occurred while generating DXF file.\nCheck there is sufficient space on target drive.";

// ---- The file as groups and entities ----

struct DxfGroup {
    // Held as a number, so the padding of the code's line is lost: "  0" and "0" both give 0.
    // Tests that care about padding search the raw text instead.
    int code;
    std::string value;
    // Lets whole group lists be compared, and is what std::find and std::search use on the header.
    bool operator==(const DxfGroup& o) const { return code == o.code && value == o.value; }
};
using Groups = std::vector<DxfGroup>;

// Makes a failed comparison print groups as "10=5.000" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const DxfGroup& g) { return out << g.code << "=" << g.value; }

// Takes the lines two by two, code then value. The pairing has no way to catch up after a stray
// line: a value landing in a code's place makes std::stoi throw or give a wrong code, which fails
// the test.
Groups GroupsOf(const std::string& text) {
    const std::vector<std::string> lines = LinesOf(text);
    Groups groups;
    // The bound i + 1 drops an odd last line, and an empty text gives no groups.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) groups.push_back({std::stoi(lines[i]), lines[i + 1]});
    return groups;
}

// The groups of the named section, between its name and its ENDSEC.
Groups SectionOf(const Groups& groups, const std::string& name) {
    for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
        // Both groups must match side by side, since the section's name is the group straight
        // after its opening.
        if (!(groups[i] == DxfGroup{0, "SECTION"} && groups[i + 1] == DxfGroup{2, name})) continue;
        Groups out;
        // Starts past the two opening groups. Without an ENDSEC the rest of the file is returned,
        // so a cut-off section shows up as a longer list.
        for (std::size_t j = i + 2; j < groups.size() && !(groups[j] == DxfGroup{0, "ENDSEC"}); ++j)
            out.push_back(groups[j]);
        return out;
    }
    // A missing section looks the same as an empty one, so a test that expects emptiness does not
    // prove the section is there.
    return {};
}

// One record of a section: a group of code 0 and what follows up to the next code 0. Table
// entries, BLOCK and ENDBLK have the same form as drawn entities, so they are read as entities
// too.
struct Entity {
    std::string type;
    Groups groups;  // after the type
    // The value of the n-th group of that code, "-" when there is none.
    std::string Value(int code, int n = 0) const {
        // The count goes down only on groups of the wanted code, because && stops before n-- for
        // the others. Value(10, 1) passes the first group 10 and returns the second.
        for (const DxfGroup& g : groups)
            if (g.code == code && n-- == 0) return g.value;
        return "-";
    }
    // Relies on "-" standing for absence; a group whose value really is "-" would count as
    // missing.
    bool Has(int code) const { return Value(code) != "-"; }
};

// Every code 0 opens a new entity and the other groups go to the latest one. Groups ahead of the
// first code 0 have no owner and are dropped.
std::vector<Entity> EntitiesOf(const Groups& section) {
    std::vector<Entity> out;
    for (const DxfGroup& g : section) {
        if (g.code == 0)
            out.push_back({g.value, {}});
        else if (!out.empty())
            out.back().groups.push_back(g);
    }
    return out;
}

std::vector<std::string> TypesOf(const std::vector<Entity>& entities) {
    std::vector<std::string> types;
    for (const Entity& e : entities) types.push_back(e.type);
    return types;
}

// ---- The listener ----

struct DxfListener {
    // The answer to the request for the layer table, one string per row, with the attributes
    // parted by the character 1.
    std::vector<std::string> layers;
    // Per feature: the tables in the order they are walked, each with its row (none when empty).
    std::map<std::int32_t, std::vector<std::pair<std::string, std::string>>> tables;
    // Answers every request with the table it was asked for.
    bool stuck = false;
    // The table names in the feature requests, in order. The request for the layer table returns
    // earlier and is not recorded here.
    std::vector<std::string> asked;
    std::vector<std::int16_t> percents;
    std::vector<std::int32_t> areas;

    // Static, because the writer takes a plain function; the listener itself comes back as the
    // context given to AddHandler. The answer to a rows request is written into the request: its
    // table name and its rows.
    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<DxfListener*>(context);
        if (code == PROGRESS_NOTICE) self->percents.push_back(*static_cast<std::int16_t*>(parameter));
        if (code == EXPORT_NOTIFY_AREA) self->areas.push_back(static_cast<clsAreaNotice*>(parameter)->areaID);
        if (code != EXPORT_NOTIFY_ROWS) return;
        auto* request = static_cast<clsRowsRequest*>(parameter);
        // This id marks the request for the document's layers rather than the rows of a feature.
        if (request->id == 0x7fffffff) {
            EXPECT_EQ(request->table, "LAYERS");
            for (const std::string& row : self->layers) request->rows.push_back(row);
            return;
        }
        self->asked.push_back(request->table);
        if (self->stuck) {
            // The second request then asks for "STUCK" and gets the same name back, which the
            // writer must notice to end its walk.
            request->table = "STUCK";
            return;
        }
        // The map's operator[] makes an empty list for a feature with no tables, so such a feature
        // ends the walk at its first request.
        const auto& list = self->tables[request->id];
        std::size_t next = 0;
        // "?" asks for the first table, any other name for the one after it. With Layers, Survey
        // and Notes, "?" gives index 0, "Layers" gives 1, and "Notes" gives 3, past the end. An
        // unknown name also starts at the end.
        if (request->table != "?") {
            next = list.size();
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].first == request->table) next = i + 1;
        }
        if (next >= list.size()) {
            // An empty table name tells the writer that there are no more tables.
            request->table.clear();
            return;
        }
        request->table = list[next].first;
        // With an empty row text the table is named but brings no rows, so the writer has to go on
        // and ask for the next.
        if (!list[next].second.empty()) request->rows.push_back(list[next].second);
    }
};

// Shared by the tests below. The listener outlives each writer made in Export, and what it has
// recorded builds up over several exports until a test clears it.
class DxfWriterTest : public ::testing::Test {
protected:
    // A writer with the document's options, listened to; the file's text once it is done.
    std::string Export(const std::function<bool(clsDXFWriter&)>& run, bool writeZ = false, bool upper = true,
                       bool handles = false, bool expected = true) {
        {
            // The writer lives in a block of its own, so it is closed and destroyed before the
            // state folder is checked for leftovers.
            clsDXFWriter writer(writeZ, upper, handles, 1e-6, 3);
            EXPECT_TRUE(writer.Open(path.c_str()));
            writer.AddHandler(&listener, &DxfListener::Callback);
            // The run's answer is compared with what the test expects, so a test of failure passes
            // false for expected and still gets the file's text.
            EXPECT_EQ(run(writer), expected);
            writer.RemoveHandler(&listener);
            writer.Close();
        }
        EXPECT_TRUE(ExportDocument::StateEntries().empty());
        return FileText(path);
    }
    // The features one by one.
    std::string ExportFeatures(const std::vector<clsDrawnObject*>& features, bool writeZ = false) {
        return Export(
            [&](clsDXFWriter& w) {
                bool ok = w.BeginFeatures(&document.doc, nullptr, static_cast<std::int32_t>(features.size()));
                // The call stands before && ok, so the remaining features are still offered after
                // one fails; the failure is kept in ok. Finish is called in the same way whatever
                // came before.
                for (clsDrawnObject* f : features) ok = w.WriteFeature(f) && ok;
                return w.Finish() && ok;
            },
            writeZ);
    }
    // The usual way in for tests that look at entities alone. Handles are off, so the expected
    // groups hold no code 5.
    std::vector<Entity> EntitiesWritten(const std::vector<clsDrawnObject*>& features, bool writeZ = false) {
        return EntitiesOf(SectionOf(GroupsOf(ExportFeatures(features, writeZ)), "ENTITIES"));
    }

    ExportDocument document;
    DxfListener listener;
    std::string path = ExportDocument::PathIn("out.dxf").string();
};

}  // namespace

TEST_F(DxfWriterTest, FileIsHeaderTablesBlocksEntitiesAndEof) {
    clsPolyline line(4, 2, std::vector<clsDPoint>{At(10, 20), At(30, 60)}.data(), false);
    const std::string text = ExportFeatures({&line});
    const Groups groups = GroupsOf(text);
    std::vector<std::string> sections;
    for (std::size_t i = 0; i + 1 < groups.size(); ++i)
        if (groups[i] == DxfGroup{0, "SECTION"}) sections.push_back(groups[i + 1].value);
    EXPECT_EQ(sections, (std::vector<std::string>{"HEADER", "TABLES", "BLOCKS", "ENTITIES"}));
    EXPECT_EQ(groups.back(), (DxfGroup{0, "EOF"}));
    // Thirteen characters: the code padded to three places, CR LF, "SECTION" and the next CR. The
    // parsed groups would not show the padding or the line ends.
    EXPECT_EQ(text.substr(0, 13), "  0\r\nSECTION\r");

    // The header carries the bounds of what was written, scaled to metres.
    EXPECT_EQ(SectionOf(groups, "HEADER"),
              (Groups{{9, "$ACADVER"}, {1, "AC1009"}, {9, "$EXTMIN"}, {10, "10.000"}, {20, "20.000"},
                      {9, "$EXTMAX"}, {10, "30.000"}, {20, "60.000"}, {9, "$LIMMIN"}, {10, "10.000"},
                      {20, "20.000"}, {9, "$LIMMAX"}, {10, "30.000"}, {20, "60.000"}}));

    // The line types, each definition as it stands.
    const std::vector<std::string> lines = LinesOf(text);
    std::vector<std::string> names;
    // The name stands three lines after the "  0": the type, the line of code 2, then the name.
    for (std::size_t i = 0; i + 3 < lines.size(); ++i)
        if (lines[i] == "  0" && lines[i + 1] == "LTYPE") names.push_back(lines[i + 3]);
    EXPECT_EQ(names, (std::vector<std::string>{"CONTINUOUS", "DASHED", "DASHDOT", "DOT", "HIDDEN"}));
    // Compared as raw text because the padding differs between definitions: code 3 is written " 3"
    // here and "  3" for DOT, which parsing would hide.
    EXPECT_NE(text.find("CONTINUOUS\r\n 70\r\n0\r\n 3\r\nSolid line\r\n 72\r\n65\r\n 73\r\n0\r\n 40\r\n0.00\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("DOT\r\n 70\r\n0\r\n  3\r\n...............................................\r\n 72\r\n65\r\n"
                        " 73\r\n2\r\n 40\r\n0.25\r\n 49\r\n0.00\r\n 49\r\n-0.25\r\n"),
              std::string::npos);
}

TEST_F(DxfWriterTest, LayerRowsBecomeTheLayerTable) {
    // The literal is split after \x01 because a hex escape takes every hex digit that follows:
    // "\x01COLOR" would swallow the C. V and L are not hex digits, so the other places need no
    // split.
    listener.layers = {
        "NAME=Road works (old)\x01" "COLOR=255\x01VISIBLE=0\x01LOCKED=1",
        "NAME=" + std::string("abcdefghij") + "klmnopqrst" + "uvwxyzABCD" + "EFGHIJKLMN",
        "NAME=Paths\x01LINESTYLE=19",
        "NAME=Fence\x01LINESTYLE=7",
        "COLOR=5",  // no name: counted, not written
        "NAME=a&b/c\x01" "COLOR=16777215\x01VISIBLE=1\x01LOCKED=0",
    };
    struct Case {
        const char* name;
        const char* flags;
        const char* colour;
        const char* lineType;  // "-": none
    };
    // Names are put in upper case, each character other than a letter or digit becomes an
    // underscore, and 30 characters are kept: "Road works (old)" gives ROAD_WORKS__OLD_, and the
    // 40-letter name stops at its second D. A locked layer has flag 1. VISIBLE=0 makes the colour
    // number negative, the DXF way of turning a layer off. A row without a line style gets no
    // group 6.
    const Case cases[] = {
        {"ROAD_WORKS__OLD_", "1", "-1", "-"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCD", "0", "7", "-"},
        {"PATHS", "0", "7", "DASHDOT"},
        {"FENCE", "0", "7", "CONTINUOUS"},
        {"A_B_C", "0", "7", "-"},
    };
    const Groups tables = SectionOf(GroupsOf(ExportFeatures({})), "TABLES");
    std::vector<Entity> entries;
    for (const Entity& e : EntitiesOf(tables))
        if (e.type == "LAYER") entries.push_back(e);
    // Six rows give five entries, as the nameless one is skipped. The assertion also keeps the
    // indexing of cases below in range.
    ASSERT_EQ(entries.size(), std::size(cases));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].Value(2), cases[i].name);
        EXPECT_EQ(entries[i].Value(70), cases[i].flags) << cases[i].name;
        EXPECT_EQ(entries[i].Value(62), cases[i].colour) << cases[i].name;
        EXPECT_EQ(entries[i].Value(6), cases[i].lineType) << cases[i].name;
    }
    // The table's count is that of the rows.
    bool counted = false;
    // Stays false when there is no layer table at all, so a missing table fails as well as a wrong
    // count.
    for (const Entity& e : EntitiesOf(tables))
        if (e.type == "TABLE" && e.Value(2) == "LAYER") counted = e.Value(70) == "6";
    EXPECT_TRUE(counted);

    // Without upper-case names, names go as they are.
    listener.layers = {"NAME=Road works (old)"};
    // The third argument of Export turns upper case off; blanks and brackets then stay in the name
    // too.
    const std::string text = Export([&](clsDXFWriter& w) { return w.BeginFeatures(&document.doc, nullptr, 0) && w.Finish(); },
                                    false, false);
    EXPECT_NE(text.find("LAYER\r\n  2\r\nRoad works (old)\r\n"), std::string::npos);
}

TEST_F(DxfWriterTest, VectorAndBitmapShapesBecomeBlocks) {
    clsShapeDictionary shapes("test");
    auto* star = new clsVectorShape("*Star");
    star->AddElement(NewPolyline(1, {{0, 0}, {1, 1}, {2, 0}}));
    auto* tree = new clsVectorShape("Tree");
    tree->AddElement(new clsCircularArc(2, At(0, 0), 0.5 * METRE, 0, 0));
    tree->AddElement(new clsNTPolygon(3));
    // The expected group 1 for this shape is "PIC", with nothing left of the ".v2.bmp" in its file
    // name.
    auto* picture = new clsBitmapShape("Pic");
    picture->SetFileName("pic.v2.bmp");
    shapes.Add(star);
    shapes.Add(tree);
    shapes.Add(picture);
    shapes.Add(new clsUnresolvedShape("Ghost"));

    const std::string text = Export(
        [&](clsDXFWriter& w) { return w.BeginFeatures(&document.doc, &shapes, 0) && w.Finish(); }, false, true, true);
    const std::vector<Entity> blocks = EntitiesOf(SectionOf(GroupsOf(text), "BLOCKS"));
    // In the dictionary's order; the unresolved shape and the polygon are left out.
    EXPECT_EQ(TypesOf(blocks), (std::vector<std::string>{"BLOCK", "ENDBLK", "BLOCK", "POLYLINE", "VERTEX", "VERTEX",
                                                         "VERTEX", "SEQEND", "ENDBLK", "BLOCK", "CIRCLE", "ENDBLK"}));
    struct Case {
        const char* name;
        const char* flags;
        const char* file;
    };
    // The flags add up as in DXF: 1 for an anonymous block, whose name starts with an asterisk, 4
    // for an external reference, 64 for a referenced block. The bitmap has 64 + 4 = 68.
    const Case cases[] = {{"*STAR", "1", "-"}, {"PIC", "68", "PIC"}, {"TREE", "64", "-"}};
    // The blocks are compared with the dictionary as it stands, not with the order of adding:
    // Star, Tree and Pic were added, but Pic, Star and Tree come out.
    std::vector<std::string> order, dictionary;
    for (const Entity& e : blocks)
        if (e.type == "BLOCK") order.push_back(e.Value(2));
    for (std::int32_t i = 0; i < shapes.GetCount(); ++i) {
        std::string name = shapes.ShapeAt(i)->GetNameRef();
        // The cast to unsigned char is needed because std::toupper is undefined for negative
        // values, which a plain char can hold.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name != "GHOST") dictionary.push_back(name);
    }
    EXPECT_EQ(order, dictionary);
    for (const Entity& e : blocks) {
        if (e.type != "BLOCK") continue;
        EXPECT_EQ(e.Value(8), "0");
        EXPECT_EQ(e.Value(3), e.Value(2));
        EXPECT_EQ(e.Value(10), "0.000");
        EXPECT_EQ(e.Value(20), "0.000");
        // Matched by name, so the order of the cases does not matter. A block with no case would
        // pass unchecked here, but the comparison of the order above has already caught it.
        for (const Case& c : cases)
            if (e.Value(2) == c.name) {
                EXPECT_EQ(e.Value(70), c.flags) << c.name;
                EXPECT_EQ(e.Value(1), c.file) << c.name;
            }
    }
    // Members go on layer 0 with handles of their own, never their IDs.
    std::vector<std::string> handles;
    // Each record takes the next number in hex, ENDBLK and SEQEND included. The polyline with ID 1
    // is the fourth record and has handle 4; the circle with ID 2 is the eleventh and has b.
    for (const Entity& e : blocks) {
        EXPECT_EQ(e.Value(8), "0");
        handles.push_back(e.Value(5));
    }
    EXPECT_EQ(handles, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c"}));
}

TEST_F(DxfWriterTest, AreaExportNumbersNewHandlesFromTheAreaAndPatchesTheSeed) {
    clsArea* area = document.Area(0x00030001, 0, 0, 1000);
    document.Add(NewPolyline(5, {{1, 1}, {2, 2}, {3, 1}}), area->GetAreaID());
    // 73 is 0x49, the first number free for records that are not features. The three vertices and
    // the SEQEND take 49 to 4c, while the polyline keeps its own ID, 5.
    area->SetNextFeatureID(73);
    ASSERT_EQ(area->PeekNextFeatureID(), 73u);

    const std::string text = Export(
        [&](clsDXFWriter& w) { return w.WriteArea(&document.doc, area->GetAreaID(), nullptr); }, false, true, true);
    const Groups groups = GroupsOf(text);
    const Groups header = SectionOf(groups, "HEADER");
    // The seed must be the first unused handle: 0x49 + 4 = 0x4d, as eight hex digits. It depends
    // on how many handles the entities took, so it is known only after they are written.
    const Groups seed{{9, "$HANDLING"}, {70, "1"}, {9, "$HANDSEED"}, {5, "0000004d"}};
    // A search for the run of groups, so the four must stand together and in this order, wherever
    // they are in the header.
    EXPECT_NE(std::search(header.begin(), header.end(), seed.begin(), seed.end()), header.end());
    std::vector<std::string> handles;
    for (const Entity& e : EntitiesOf(SectionOf(groups, "ENTITIES"))) handles.push_back(e.type + " " + e.Value(5));
    EXPECT_EQ(handles, (std::vector<std::string>{"POLYLINE 5", "VERTEX 49", "VERTEX 4a", "VERTEX 4b", "SEQEND 4c"}));

    // Every area: never handles, whatever the writer was built with.
    const std::string all = Export(
        [&](clsDXFWriter& w) { return w.WriteArea(&document.doc, clsDXFWriter::ALL_AREAS, nullptr); }, false, true,
        true);
    EXPECT_EQ(all.find("$HANDLING"), std::string::npos);
    // The padded code finds a handle group but not a value line that is just "5".
    EXPECT_EQ(all.find("\r\n  5\r\n"), std::string::npos);
    // Guards the two checks above, which an empty file would pass as well.
    EXPECT_NE(all.find("POLYLINE"), std::string::npos);

    // A missing area: false, nothing written, nothing reported.
    clsDXFWriter writer(false, true, true, 1e-6, 3);
    ASSERT_TRUE(writer.Open(path.c_str()));
    EXPECT_FALSE(writer.WriteArea(&document.doc, 0x00030009, nullptr));
    writer.Close();
    // The path still held the previous export, so the empty text also shows that the old contents
    // are gone.
    EXPECT_EQ(FileText(path), "");
}

TEST_F(DxfWriterTest, EachFeatureKindGivesItsEntities) {
    clsPolyline two(1, 2, std::vector<clsDPoint>{At(1, 2), At(3, 4)}.data(), false);
    std::unique_ptr<clsPolyline> three(NewPolyline(2, {{0, 0}, {5, 0}, {5, 5}}));
    std::unique_ptr<clsPolyline> closed(NewPolyline(3, {{0, 0}, {5, 0}, {5, 5}}, true));
    clsVectorShape* shape = new clsVectorShape("Church");
    // Declared before the symbols and so destroyed after them: the hold on the shape lasts as long
    // as they do.
    ShapeHold held(shape);
    clsSymbol plain(4, At(7, 8), shape, 1.0, 1.0, 0);
    clsSymbol turned(5, At(7, 8), shape, 2.0, 3.0, QUARTER_TURN);
    clsTextStyle style;
    style.fontSize = 2.345 * METRE;
    style.angle = QUARTER_TURN;
    style.vAlignment = TEXT_VALIGN_DESCENDER;
    style.hAlignment = TEXT_HALIGN_RIGHT;
    clsText text(6, "High Street", "", At(10, 11), 0, style);
    // The last angle is a sweep, not an end: a start of 90 and a sweep of 180 degrees give 90.000
    // and 270.000 in groups 50 and 51. The circle below has 0 for both.
    clsCircularArc arc(7, At(20, 30), 4 * METRE, QUARTER_TURN, 0x80000000u);
    clsCircularArc circle(8, At(20, 30), 2.5 * METRE, 0, 0);
    // A kind with no entity of its own. WriteFeature must still answer true for it, since the
    // export is expected to succeed.
    clsNTPolygon polygon(9);

    const std::vector<Entity> entities =
        EntitiesWritten({&two, three.get(), closed.get(), &plain, &turned, &text, &arc, &circle, &polygon});
    // The indexes used below follow from this list: the open polyline takes 1 to 5, the closed one
    // 6 to 10, the symbols 11 and 12, then text, arc and circle. A polyline of two points becomes
    // a single LINE.
    EXPECT_EQ(TypesOf(entities), (std::vector<std::string>{"LINE", "POLYLINE", "VERTEX", "VERTEX", "VERTEX", "SEQEND",
                                                           "POLYLINE", "VERTEX", "VERTEX", "VERTEX", "SEQEND", "INSERT",
                                                           "INSERT", "TEXT", "ARC", "CIRCLE"}));
    EXPECT_EQ(entities[0].groups, (Groups{{8, "0"}, {10, "1.000"}, {20, "2.000"}, {11, "3.000"}, {21, "4.000"}}));
    EXPECT_EQ(entities[1].groups, (Groups{{8, "0"}, {66, "1"}, {70, "0"}}));
    EXPECT_EQ(entities[3].groups, (Groups{{8, "0"}, {10, "5.000"}, {20, "0.000"}}));
    EXPECT_EQ(entities[6].Value(70), "1");
    // Scales of 1 and an angle of 0 are the DXF defaults, so groups 41, 42 and 50 are left out;
    // the turned symbol has all three.
    EXPECT_EQ(entities[11].groups, (Groups{{8, "0"}, {2, "CHURCH"}, {10, "7.000"}, {20, "8.000"}}));
    EXPECT_EQ(entities[12].groups, (Groups{{8, "0"},
                                           {2, "CHURCH"},
                                           {10, "7.000"},
                                           {20, "8.000"},
                                           {41, "2.000"},
                                           {42, "3.000"},
                                           {50, "90.00"}}));
    // The position is written twice. In DXF, an aligned text is placed by its second point, groups
    // 11 and 21, once group 72 or 73 is not 0. The height goes with two decimals, 2.345 as 2.35.
    EXPECT_EQ(entities[13].groups, (Groups{{8, "0"},
                                           {10, "10.000"},
                                           {20, "11.000"},
                                           {40, "2.35"},
                                           {1, "High Street"},
                                           {50, "90.00"},
                                           {73, "1"},
                                           {72, "2"},
                                           {11, "10.000"},
                                           {21, "11.000"}}));
    EXPECT_EQ(entities[14].groups, (Groups{{8, "0"}, {10, "20.000"}, {20, "30.000"}, {40, "4.000"}, {50, "90.000"},
                                           {51, "270.000"}}));
    EXPECT_EQ(entities[15].groups, (Groups{{8, "0"}, {10, "20.000"}, {20, "30.000"}, {40, "2.500"}}));
}

TEST_F(DxfWriterTest, TextAlignmentsMapToDxfCodes) {
    struct Case {
        std::int32_t vertical, horizontal;
        const char* dxfVertical;
        const char* dxfHorizontal;
    };
    // Group 73 has the vertical and group 72 the horizontal alignment. The mid-ascender alignment
    // goes out as 0, the same as the baseline.
    const Case cases[] = {{TEXT_VALIGN_DESCENDER, TEXT_HALIGN_LEFT, "1", "0"},
                          {TEXT_VALIGN_BASELINE, TEXT_HALIGN_CENTRE, "0", "1"},
                          {TEXT_VALIGN_MID_ASCENDER, TEXT_HALIGN_RIGHT, "0", "2"},
                          {TEXT_VALIGN_TOP, TEXT_HALIGN_LEFT, "3", "0"}};
    std::vector<std::unique_ptr<clsText>> texts;
    std::vector<clsDrawnObject*> features;
    for (const Case& c : cases) {
        clsTextStyle style;
        style.vAlignment = c.vertical;
        style.hAlignment = c.horizontal;
        // CR and LF are replaced one for one, which is why the expected value has two blanks
        // between A and B. The list of unique pointers keeps the texts alive while features holds
        // plain pointers to them.
        texts.push_back(std::make_unique<clsText>(1, "A\r\nB", "", At(0, 0), 0, style));
        features.push_back(texts.back().get());
    }
    const std::vector<Entity> entities = EntitiesWritten(features);
    ASSERT_EQ(entities.size(), std::size(cases));
    for (std::size_t i = 0; i < entities.size(); ++i) {
        EXPECT_EQ(entities[i].Value(73), cases[i].dxfVertical) << i;
        EXPECT_EQ(entities[i].Value(72), cases[i].dxfHorizontal) << i;
        // A line end in a text would end its value's line: it goes as a blank.
        EXPECT_EQ(entities[i].Value(1), "A  B");
    }
}

TEST_F(DxfWriterTest, HeightsAreWrittenOnlyWhenAskedAndKnown) {
    // The third point is given no height, and its vertex must go without group 30 instead of with
    // a made-up 0.
    clsPolyline line(1, 3, std::vector<clsDPoint>{At(0, 0, 5), At(1, 0, 6), At(1, 1)}.data(), false);
    clsVectorShape* shape = new clsVectorShape("Post");
    ShapeHold held(shape);
    clsSymbol onGround(2, At(3, 3, 0), shape, 1.0, 1.0, 0);
    clsSymbol raised(3, At(3, 3, 2), shape, 1.0, 1.0, 0);
    const std::string text = ExportFeatures({&line, &onGround, &raised}, true);
    const Groups groups = GroupsOf(text);
    const std::vector<Entity> entities = EntitiesOf(SectionOf(groups, "ENTITIES"));
    // One POLYLINE, three VERTEX, one SEQEND and two INSERT, so the symbols are at 5 and 6.
    ASSERT_EQ(entities.size(), 7u);
    EXPECT_EQ(entities[1].Value(30), "5.000");
    EXPECT_EQ(entities[2].Value(30), "6.000");
    EXPECT_FALSE(entities[3].Has(30));
    EXPECT_FALSE(entities[5].Has(30));  // a symbol at height 0
    EXPECT_EQ(entities[6].Value(30), "2.000");
    // The extent has its Z, the limits never.
    const Groups h = SectionOf(groups, "HEADER");
    EXPECT_NE(std::find(h.begin(), h.end(), DxfGroup{30, "0.000"}), h.end());
    std::size_t limits = 0;
    for (std::size_t i = 0; i < h.size(); ++i)
        if (h[i].value == "$LIMMIN") limits = i;
    // Only groups 10 and 20 fit between the two names, so a group 30 among the limits would push
    // $LIMMAX further on. If $LIMMIN were missing, limits would stay 0 and this would fail too.
    EXPECT_EQ(h[limits + 3].value, "$LIMMAX");

    const std::string flat = ExportFeatures({&line});
    EXPECT_EQ(flat.find("\r\n 30\r\n"), std::string::npos);
}

TEST_F(DxfWriterTest, FeatureWithAttributesBecomesBlockInsertAndAttribs) {
    std::unique_ptr<clsPolyline> line(NewPolyline(9, {{100, 200}, {110, 200}, {110, 210}}));
    clsDPoint origin;
    // Taken before the export, because the expected block and insert positions are worked out from
    // it.
    line->CopyOrigin(&origin);
    const clsTimestamp stamp = line->GetTimestamp();
    // The walk goes through all three: the layer table gives the layer ROADS, the first other
    // table gives the attributes, and the rows of a later one are passed over.
    listener.tables[9] = {{"Layers", "NAME=Roads"}, {"Survey", "NAME=High St\x01TYPE=A road"},
                          {"Notes", "REMARK=second row, not written"}};

    const Groups groups = GroupsOf(ExportFeatures({line.get()}));
    const std::vector<Entity> blocks = EntitiesOf(SectionOf(groups, "BLOCKS"));
    ASSERT_EQ(TypesOf(blocks),
              (std::vector<std::string>{"BLOCK", "POLYLINE", "VERTEX", "VERTEX", "VERTEX", "SEQEND", "ENDBLK"}));
    // A block made for this one feature. Its flags are 65 = 64 + 1, referenced and anonymous.
    EXPECT_EQ(blocks[0].groups, (Groups{{8, "0"}, {2, "*DYNX00000001"}, {10, "0.000"}, {20, "0.000"}, {70, "65"}}));
    EXPECT_EQ(blocks[1].Value(8), "ROADS");
    // A vertex in the block is the point less the feature's origin, in metres. With an origin of
    // (100, 200), the point (110, 210) would be written as 10.000 10.000. The INSERT at the origin
    // then puts it back in its place.
    auto relative = [&](int i, double x, double y) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f %.3f", x - origin.x / METRE, y - origin.y / METRE);
        EXPECT_EQ(blocks[i].Value(10) + " " + blocks[i].Value(20), text);
    };
    relative(2, 100, 200);
    relative(3, 110, 200);
    relative(4, 110, 210);

    const std::vector<Entity> entities = EntitiesOf(SectionOf(groups, "ENTITIES"));
    ASSERT_EQ(TypesOf(entities), (std::vector<std::string>{"INSERT", "ATTRIB", "ATTRIB", "SEQEND"}));
    char x[32], y[32], below[32];
    std::snprintf(x, sizeof x, "%.3f", origin.x / METRE);
    std::snprintf(y, sizeof y, "%.3f", origin.y / METRE);
    // Each further attribute goes 0.22 lower than the one before, a little more than the text
    // height of 0.200, so the lines do not overlap.
    std::snprintf(below, sizeof below, "%.3f", origin.y / METRE - 0.22);
    EXPECT_EQ(entities[0].groups, (Groups{{8, "ROADS"}, {66, "1"}, {2, "*DYNX00000001"}, {10, x}, {20, y}}));
    EXPECT_EQ(entities[1].groups,
              (Groups{{8, "0"}, {10, x}, {20, y}, {40, "0.200"}, {2, "NAME"}, {1, "High St"}, {70, "0"}}));
    EXPECT_EQ(entities[2].groups,
              (Groups{{8, "0"}, {10, x}, {20, below}, {40, "0.200"}, {2, "TYPE"}, {1, "A road"}, {70, "0"}}));
    EXPECT_EQ(entities[3].Value(8), "0");

    // The feature itself never moved.
    clsDPoint first;
    line->GetPoint(0, &first);
    EXPECT_DOUBLE_EQ(first.x, 100 * METRE);
    // The coordinates relative to the origin must not leave a trace on the caller's polyline,
    // neither in its points nor in its timestamp.
    EXPECT_EQ(line->GetTimestamp().GetValue(), stamp.GetValue());
}

TEST_F(DxfWriterTest, SymbolWithAttributesInsertsItsShapeBlock) {
    clsVectorShape* shape = new clsVectorShape("Well");
    ShapeHold held(shape);
    clsSymbol symbol(3, At(5, 6), shape, 2.0, 2.0, QUARTER_TURN);
    listener.tables[3] = {{"Data", "Depth=12"}};
    const Groups groups = GroupsOf(ExportFeatures({&symbol}));
    // A symbol already refers to a block, so its attributes hang on an INSERT of that block and no
    // extra one is made. No dictionary was passed either, which leaves the section empty.
    EXPECT_TRUE(EntitiesOf(SectionOf(groups, "BLOCKS")).empty());
    const std::vector<Entity> entities = EntitiesOf(SectionOf(groups, "ENTITIES"));
    ASSERT_EQ(TypesOf(entities), (std::vector<std::string>{"INSERT", "ATTRIB", "SEQEND"}));
    EXPECT_EQ(entities[0].groups, (Groups{{8, "0"},
                                          {66, "1"},
                                          {2, "WELL"},
                                          {10, "5.000"},
                                          {20, "6.000"},
                                          {41, "2.000"},
                                          {42, "2.000"},
                                          {50, "90.00"}}));
    // The attribute's name is put in upper case as a tag; its value goes as it is.
    EXPECT_EQ(entities[1].Value(2), "DEPTH");
    EXPECT_EQ(entities[1].Value(1), "12");
}

TEST_F(DxfWriterTest, RowsAreAskedTableAfterTable) {
    clsPolyline line(1, 2, std::vector<clsDPoint>{At(0, 0), At(1, 1)}.data(), false);
    struct Case {
        std::vector<std::pair<std::string, std::string>> tables;
        bool stuck;
        std::vector<std::string> asked;
        const char* layer;
    };
    // Each case gives the tables, whether the listener is stuck, the names the writer must ask
    // for, and the layer that results. With nothing to find, the walk ends after "?" and the layer
    // is 0.
    const Case cases[] = {
        {{}, false, {"?"}, "0"},
        {{{"LAYERS", "NAME=Rivers"}}, false, {"?", "LAYERS"}, "RIVERS"},
        // Tables that answer nothing are walked over; a layer table is known by its name.
        {{{"Empty", ""}, {"OS_Layers_2", "NAME=Hedges"}}, false, {"?", "Empty", "OS_Layers_2"}, "HEDGES"},
        // A listener that keeps answering the same table does not hold the export.
        {{}, true, {"?", "STUCK"}, "0"},
    };
    for (const Case& c : cases) {
        listener.tables[1] = c.tables;
        listener.stuck = c.stuck;
        listener.asked.clear();
        const std::vector<Entity> entities = EntitiesWritten({&line});
        EXPECT_EQ(listener.asked, c.asked);
        ASSERT_EQ(entities.size(), 1u);
        // A layer row alone does not count as attributes, so the line stays a plain LINE without
        // block or INSERT.
        EXPECT_EQ(entities[0].type, "LINE");
        EXPECT_EQ(entities[0].Value(8), c.layer);
    }
}

TEST_F(DxfWriterTest, ProgressCountsTheWrittenKindsAndAreasAreNoticed) {
    std::unique_ptr<clsPolyline> a(NewPolyline(1, {{0, 0}, {1, 1}}));
    std::unique_ptr<clsPolyline> b(NewPolyline(2, {{0, 0}, {1, 1}}));
    std::unique_ptr<clsPolyline> c(NewPolyline(3, {{0, 0}, {1, 1}}));
    std::unique_ptr<clsPolyline> first(NewPolyline(4, {{0, 0}, {1, 1}}));
    clsNTPolygon polygon(5);
    // The writers' last area is the process's: a first export makes it known.
    first->SetAreaID(0x00050001);
    ExportFeatures({first.get()});
    listener.percents.clear();
    listener.areas.clear();

    a->SetAreaID(2);
    polygon.SetAreaID(7);
    b->SetAreaID(2);
    c->SetAreaID(3);
    // The areas come as 2, 7, 2, 3. The polygon writes nothing, so its 7 is not noticed, and the
    // second 2 is no change after the first: the notices are 2 and 3.
    ExportFeatures({a.get(), &polygon, b.get(), c.get()});
    // 4 expected, 3 written: the polygon is not counted. The joining tells 100 again.
    EXPECT_EQ(listener.percents, (std::vector<std::int16_t>{25, 50, 75, 100}));
    EXPECT_EQ(listener.areas, (std::vector<std::int32_t>{2, 3}));

    listener.percents.clear();
    Export([&](clsDXFWriter& w) {
        return w.BeginFeatures(&document.doc, nullptr, 3) && w.WriteFeature(a.get()) && w.WriteFeature(b.get()) &&
               w.WriteFeature(a.get()) && w.Finish();
    });
    // Percentages are cut, not rounded: 2 of 3 gives 66. The second 100 comes from Finish.
    EXPECT_EQ(listener.percents, (std::vector<std::int16_t>{33, 66, 100, 100}));

    // No total: 100 at once.
    listener.percents.clear();
    Export([&](clsDXFWriter& w) {
        return w.BeginFeatures(&document.doc, nullptr, 0) && w.WriteFeature(a.get()) && w.Finish();
    });
    EXPECT_EQ(listener.percents, (std::vector<std::int16_t>{100, 100}));
}

TEST_F(DxfWriterTest, OpenFailsWithoutItsFilesAndLeavesNothing) {
    {
        // Neither Finish nor Close is called in this block; the destructor alone has to clear the
        // private folder away.
        clsDXFWriter writer(false, true, false, 1e-6, 3);
        ASSERT_TRUE(writer.Open(path.c_str()));
        // The temporary files live in a private folder of the state folder while it is open.
        const std::vector<std::string> entries = ExportDocument::StateEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].substr(0, 3), "DXF");
        EXPECT_TRUE(std::filesystem::exists(ExportDocument::StateFolder() / entries[0] / "DXB"));
        EXPECT_TRUE(std::filesystem::exists(ExportDocument::StateFolder() / entries[0] / "DXE"));
    }
    EXPECT_TRUE(ExportDocument::StateEntries().empty());

    clsDXFWriter writer(false, true, false, 1e-6, 3);
    // The folder for the output does not exist, so the file cannot be made.
    EXPECT_FALSE(writer.Open(ExportDocument::PathIn("missing/out.dxf").string().c_str()));
    // After a failed opening the writer must turn features down with false.
    EXPECT_FALSE(writer.WriteFeature(nullptr));
    // The output, the private folder, the two temporaries: each one failing fails the opening.
    for (int call = 1; call <= 8; ++call) {
        platform::sys::FaultPlan plan;
        plan.failAt = (call + 1) / 2;
        plan.kinds = platform::sys::fileCallBit(platform::sys::FileCall::create);
        plan.cut = call % 2 == 0;  // made, then failed all the same
        plan.crash = false;
        platform::sys::ScopedFaults faults(plan);
        EXPECT_FALSE(writer.Open(path.c_str())) << call;
        // Equality shows that Open stops at the first failure and creates nothing more. The same
        // writer is used in each round, so a failed opening must leave it fit for another.
        EXPECT_EQ(faults.plan.counted, plan.failAt);
        EXPECT_TRUE(ExportDocument::StateEntries().empty()) << call;
    }
    EXPECT_FALSE(writer.Finish());
    // Without the state folder there is nowhere to make the private one, so the opening fails
    // although the output path is good.
    std::filesystem::remove_all(ExportDocument::StateFolder());
    EXPECT_FALSE(writer.Open(path.c_str()));
}

TEST_F(DxfWriterTest, FailingDeviceAtEveryWriteAnswersFalseReportsOnceAndLeavesNoTemporary) {
    clsArea* area = document.Area(0x00030001, 0, 0, 1000);
    // 300 polylines of ten points give enough text to fill the buffers more than once, so that
    // writes fail in the middle of the export and not just at its end.
    for (std::int32_t id = 1; id <= 300; ++id) {
        std::vector<clsDPoint> points;
        for (int k = 0; k < 10; ++k) points.push_back(At(id, k));
        document.Add(new clsPolyline(id, 10, points.data(), false), area->GetAreaID());
    }
    // The calls counted when the export is done (closing flushes files already written out).
    int counted = 0;
    // Set only during the counting run, so that the failing runs leave the count alone.
    platform::sys::ScopedFaults* faulting = nullptr;
    auto runs = [&](bool byArea) {
        // byArea is captured by value because it is a parameter of the outer lambda and is gone
        // when the inner one runs. The other names refer to the test's locals, which live on.
        return [&, byArea](clsDXFWriter& w) {
            bool ok = false;
            if (byArea) {
                ok = w.WriteArea(&document.doc, area->GetAreaID(), nullptr);
            } else {
                ok = w.BeginFeatures(&document.doc, nullptr, 300);
                for (std::int32_t id = 1; id <= 300 && ok; ++id)
                    ok = w.WriteFeature(document.doc.TryFindFeature(id, area->GetAreaID(), nullptr));
                // Finish runs even after a failed write, and its answer cannot turn an earlier
                // false into true.
                ok = w.Finish() && ok;
            }
            if (faulting) counted = faulting->plan.counted;
            return ok;
        };
    };
    for (const bool byArea : {true, false}) {
        const unsigned kinds = platform::sys::fileCallBit(platform::sys::FileCall::write) |
                               platform::sys::fileCallBit(platform::sys::FileCall::flush);
        int calls = 0;
        {
            // With no failAt set, this run is there to count the write and flush calls and to give
            // the good file; it is expected to succeed.
            platform::sys::FaultPlan plan;
            plan.kinds = kinds;
            platform::sys::ScopedFaults faults(plan);
            faulting = &faults;
            Export(runs(byArea), false, true, true);
            faulting = nullptr;
            calls = counted;
        }
        const std::string whole = FileText(path);
        ASSERT_GT(calls, 8) << "the export fills the buffers several times";
        // Every counted call is failed once, each time in a fresh export to the same path.
        for (int call = 1; call <= calls; ++call) {
            platform::sys::FaultPlan plan;
            plan.kinds = kinds;
            plan.failAt = call;
            plan.crash = false;
            platform::sys::ScopedFaults faults(plan);
            // One report is scripted per failing run. Nothing pending afterwards means that it was
            // shown.
            platform::testing::scriptedPrompter().expect(1, DXF_ERROR);
            Export(runs(byArea), false, true, true, false);
            // Shows that the run really reached the call meant to fail; otherwise the count and
            // this run would not match.
            EXPECT_TRUE(faults.plan.faulted) << call;
            EXPECT_EQ(platform::testing::scriptedPrompter().pending(), 0u) << call;
        }
        // A new export after the failures writes the whole file again.
        Export(runs(byArea), false, true, true);
        // The whole text must be equal, so no handle, buffer or other state of a failed export may
        // carry over into the next one.
        EXPECT_EQ(FileText(path), whole);
    }
}

}  // namespace exporttest
