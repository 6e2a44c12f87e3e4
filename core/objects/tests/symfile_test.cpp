/*
 * Puts symbol file text on disk, reads it into a clsShapeDictionary and compares the return codes,
 * the shapes and the text written back with literals. The fixture carries the round trip: ReadText
 * queues the expected message boxes and then reads, WriteText saves a dictionary and returns the
 * bytes, and Elements and Points unpack the shapes in between. Message boxes go to a scripted
 * prompter, so an expectation has to be queued before the read that raises it. The later tests
 * work on the file itself: definitions appended and removed in place, and writes that fail midway.
 * Those tests also list the folder, so a stray file there makes them fail.
 */
#include "core/objects/SYMFILE.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/objects/CIRCARC.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROXYSHP.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/BMPFILE.h"
#include "core/view/tests/renderer_draw_testing.h"
#include "platform/gdi/dib.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
using platform::testing::testHome;

namespace {

// An expected report: the line and the code.
using Reported = std::pair<int, std::int32_t>;

// The helpers keep no state between calls; what passes from a write to a read is the file on disk.
// ReadText defaults to lib.sym and WriteText to out.sym, so saving a dictionary does not overwrite
// the text it was read from.
class SymbolFileTest : public DocumentTest {
protected:
    // The test's own folder, so that a look at its files sees only what the test made.
    static std::filesystem::path Folder() {
        // PathOf comes through here on each call, which works because create_directories accepts a
        // folder that is already there.
        const auto folder = testHome() / "symbols";
        std::filesystem::create_directories(folder);
        return folder;
    }
    static std::filesystem::path PathOf(const char* name) { return Folder() / name; }

    // Binary mode keeps the line ends as given, which matters because the tests mix \r\n, \n and
    // \r on purpose. The stream is a temporary, so it is flushed and closed at the end of the
    // statement, before a reader opens the path. A file already there is replaced.
    static void Put(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    // Reads in binary, so line ends compare byte for byte. A file that cannot be opened gives an
    // empty string, which then shows up as a mismatch in the caller's comparison.
    static std::string Get(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    // Queues a box for each report, then reads the text into the dictionary.
    static std::int32_t ReadText(const std::string& text, clsShapeDictionary& dictionary,
                                 const std::vector<Reported>& reports = {}, clsShapeDictionary* fallback = nullptr,
                                 const char* fileName = "lib.sym") {
        // The path is rewritten on each call, so a test may read several texts in turn under the
        // default name.
        const auto path = PathOf(fileName);
        Put(path, text);
        for (const auto& [line, code] : reports)
            scriptedPrompter().expect(1, "line " + std::to_string(line) + ":\n " + SymbolFileMessage(code));
        clsSymbolFile file;
        EXPECT_TRUE(file.Open(path.string(), clsSymbolFile::modeRead));
        const std::int32_t result = file.Read(&dictionary, fallback);
        // Boxes still pending are reports that never came. The return value can't show this, since
        // it holds just the first error of the file.
        EXPECT_EQ(scriptedPrompter().pending(), 0u) << text;
        return result;
    }

    // The dictionary as the writer gives it.
    static std::string WriteText(clsShapeDictionary& dictionary, const char* fileName = "out.sym") {
        const auto path = PathOf(fileName);
        clsSymbolFile file;
        // Without modeNoTruncate the old contents are replaced; the append tests add that flag to
        // keep them.
        EXPECT_TRUE(file.Open(path.string(), clsSymbolFile::modeCreate | clsSymbolFile::modeWrite));
        EXPECT_TRUE(file.Write(&dictionary));
        // Closed before Get, so that the finished text is at the path when it is read back.
        file.Close();
        return Get(path);
    }

    // The text with its time line masked.
    static std::string Masked(std::string text) {
        // Two writes may fall in different seconds, so their time lines can differ. The pattern
        // stops before \r or \n, which leaves the line end in the comparison.
        return std::regex_replace(text, std::regex("# Written [^\r\n]*"), "# Written (time)");
    }

    // Null both for a name that is not in the dictionary and for a shape of another kind. Elements
    // accepts that null, so the two can be chained without a check between them.
    static clsVectorShape* Vector(clsShapeDictionary& dictionary, const char* name) {
        return dynamic_cast<clsVectorShape*>(dictionary.Find(name));
    }

    // A null shape gives an empty list, so a missing definition fails a size check instead of
    // crashing the test. Entries for which GetAt answers other than 0 are left out. The pointers
    // are borrowed: the shape keeps its elements, so they are good only while it lives.
    static std::vector<clsDrawnObject*> Elements(clsVectorShape* shape) {
        std::vector<clsDrawnObject*> out;
        for (std::int32_t i = 0; shape && i < shape->Elements().GetCount(); ++i) {
            clsDrawnObject* element = nullptr;
            if (shape->Elements().GetAt(i, &element) == 0) out.push_back(element);
        }
        return out;
    }

    // Copies the points out in document units, that is after the file's unit scale was applied:
    // 10,20 read in millimetres comes out as 10000,20000.
    static std::vector<clsDPoint> Points(const clsDrawnObject* element) {
        std::vector<clsDPoint> out;
        for (std::int32_t i = 0; i < element->GetCount(); ++i) {
            clsDPoint p;
            element->GetPoint(i, &p);
            out.push_back(p);
        }
        return out;
    }

    // A 2 x 2 bitmap file.
    static void PutBitmap(const std::filesystem::path& path) {
        // A row of a DIB is padded to a multiple of four bytes. Two pixels of 24 bits take 6
        // bytes, padded to 8, and two rows make the 16 bytes assigned below; a change of size or
        // depth has to change that number too.
        platform::gdi::Dib dib;
        dib.header.biWidth = 2;
        dib.header.biHeight = 2;
        dib.header.biBitCount = 24;
        dib.bits.assign(16, 0x40);
        // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper only;
        // the calling test goes on.
        ASSERT_TRUE(platform::gdi::writeBmpFile(path, dib));
    }
};

// A symbol file whose lines fail after a number of them, as on a full disk.
class FailingSymbolFile : public clsSymbolFile {
public:
    // Takes the number of lines to let through: with 3, three calls of PutLine succeed and the
    // fourth fails.
    explicit FailingSymbolFile(int goodLines) : m_nLeft(goodLines) {}

protected:
    // The counter goes down on failing calls as well and stays at or below zero, so once a line
    // has failed the later ones fail too. A full disk does not recover halfway, and the callers
    // must cope with that.
    std::int32_t PutLine(const char* text) override {
        if (m_nLeft-- <= 0) return clsLineFile::WRITE_FAILED;
        return clsSymbolFile::PutLine(text);
    }

private:
    // Lines still let through; negative once more than one line was refused.
    int m_nLeft;
};

// A directory iterator gives entries in no set order, so the names are sorted to compare with a
// fixed list. Subfolders are listed but not entered.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// ---- Statements and their errors ----

TEST_F(SymbolFileTest, StatementsAnswerTheirCodesOnTheirLines) {
    // At 1100 characters this goes past what the reader takes as one line. The rewrite, by
    // contrast, copies longer lines whole, as a later test shows.
    const std::string longLine(1100, '1');
    struct Case {
        std::string text;
        std::int32_t result;  // the first error, or SYMFILE_END
        std::vector<Reported> reports;
    } cases[] = {
        {"# OrbelGIS symbol file v4.0\r\n# Written now\r\n#\r\n\r\nUNITS     mm\r\nFONTUNITS mm\r\n", SYMFILE_END, {}},
        {"define vector Tree\r\n0,0\r\nEND\r\n", SYMFILE_BAD_ARGUMENTS, {{1, SYMFILE_BAD_ARGUMENTS}}},
        {"DEFINE VECTOR Tree\r\nDEFINE VECTOR Bush\r\nEND\r\n", SYMFILE_NESTED_DEFINE, {{2, SYMFILE_NESTED_DEFINE}}},
        {"ARC 0,0 1 0 90\r\n", SYMFILE_OUTSIDE_DEFINITION, {{1, SYMFILE_OUTSIDE_DEFINITION}}},
        {"END\r\n", SYMFILE_OUTSIDE_DEFINITION, {{1, SYMFILE_OUTSIDE_DEFINITION}}},
        {"0,0\r\n1,1\r\nBREAK\r\n", SYMFILE_END, {}},
        {"DEFINE VECTOR T\r\nPOLYLINE\r\n0,0\r\nSTYLE 0x0 1 0 0\r\n1,1\r\nEND\r\n", SYMFILE_OUTSIDE_DEFINITION,
         {{4, SYMFILE_OUTSIDE_DEFINITION}}},
        {"DEFINE VECTOR T\r\nSTYLE 0xFF0000 2 3 6\r\nEND\r\n", SYMFILE_END, {}},
        {"DEFINE VECTOR T\r\nSTYLE 0x1000000 2 3 6\r\nEND\r\n", SYMFILE_BAD_STYLE, {{2, SYMFILE_BAD_STYLE}}},
        {"DEFINE VECTOR T\r\nSTYLE 0x0 2 5 6\r\nEND\r\n", SYMFILE_BAD_STYLE, {{2, SYMFILE_BAD_STYLE}}},
        {"DEFINE VECTOR T\r\nSTYLE 0x0 2 3 7\r\nEND\r\n", SYMFILE_BAD_STYLE, {{2, SYMFILE_BAD_STYLE}}},
        {"DEFINE VECTOR T\r\nSTYLE 0x0 2 15 15\r\nEND\r\n", SYMFILE_END, {}},
        {"DEFINE VECTOR T\r\nSTYLE\r\nEND\r\n", SYMFILE_END, {}},
        {"DEFINE VECTOR T\r\nSTYLE 0x0 2 3\r\nEND\r\n", SYMFILE_BAD_ARGUMENTS, {{2, SYMFILE_BAD_ARGUMENTS}}},
        {"DEFINE VECTOR T\r\nSTYLE2 0x0 0x0 0x0 1 0 31\r\nEND\r\n", SYMFILE_END, {}},
        {"DEFINE VECTOR T\r\nSTYLE2 0x0 0x0 0x0 1 0 32\r\nEND\r\n", SYMFILE_BAD_STYLE, {{2, SYMFILE_BAD_STYLE}}},
        {"STYLE 0x0 1 0 0\r\n", SYMFILE_OUTSIDE_DEFINITION, {{1, SYMFILE_OUTSIDE_DEFINITION}}},
        {"UNITS FURLONGS\r\n", SYMFILE_BAD_UNITS, {{1, SYMFILE_BAD_UNITS}}},
        {"UNITS 0\r\n", SYMFILE_BAD_UNITS, {{1, SYMFILE_BAD_UNITS}}},
        {"UNITS\r\n", SYMFILE_BAD_ARGUMENTS, {{1, SYMFILE_BAD_ARGUMENTS}}},
        {"FONTUNITS MM@25.5\r\n", SYMFILE_BAD_UNITS, {{1, SYMFILE_BAD_UNITS}}},
        {"FONTUNITS 2@100\r\n", SYMFILE_BAD_UNITS, {{1, SYMFILE_BAD_UNITS}}},
        {"FONTUNITS\r\n", SYMFILE_BAD_ARGUMENTS, {{1, SYMFILE_BAD_ARGUMENTS}}},
        {"BASELINE 5,5 5,5\r\n", SYMFILE_BAD_ARGUMENTS, {{1, SYMFILE_BAD_ARGUMENTS}}},
        {"BASELINE 0,0 0,10\r\n", SYMFILE_END, {}},
        {"# a\r\n" + longLine + "\r\n", SYMFILE_LINE_TOO_LONG, {{2, SYMFILE_LINE_TOO_LONG}}},
        {"INTERNAL 0,0 x\r\n", SYMFILE_UNSUPPORTED, {{1, SYMFILE_UNSUPPORTED}}},
        {"VECTOR\r\n", SYMFILE_MALFORMED, {{1, SYMFILE_MALFORMED}}},
        {"12 13\r\n", SYMFILE_MALFORMED, {{1, SYMFILE_MALFORMED}}},
        {"DEFINE VECTOR T\r\nTEXT 0,0 1 2 0 1 0\r\nEND\r\n", SYMFILE_BAD_ARGUMENTS, {{2, SYMFILE_BAD_ARGUMENTS}}},
        {"DEFINE VECTOR T\r\nINSERT 0,0 1 1\r\nEND\r\n", SYMFILE_BAD_ARGUMENTS, {{2, SYMFILE_BAD_ARGUMENTS}}},
        {"DEFINE VECTOR T\r\nARC 0,0 1 0\r\nEND\r\n", SYMFILE_BAD_ARGUMENTS, {{2, SYMFILE_BAD_ARGUMENTS}}},
        {"DEFINE VECTOR T\r\nTRANSPARENT\r\nEND\r\n", SYMFILE_BAD_ARGUMENTS, {{2, SYMFILE_BAD_ARGUMENTS}}},
        {"ATTR 'height'\r\n", SYMFILE_BAD_ARGUMENTS, {{1, SYMFILE_BAD_ARGUMENTS}}},
        {"USE Tree\r\n", -1, {{1, -1}}},
        {"VALUE 3\r\n", -1, {{1, -1}}},
        {"DEFINE VECTOR\r\nEND\r\n", -1, {{1, -1}}},
        {"DEFINE PROXY P\r\nIF _SCALE ~ 5 USE Tree\r\nEND\r\n", SYMFILE_BAD_ARGUMENTS, {{2, SYMFILE_BAD_ARGUMENTS}}},
        {"DEFINE PROXY P\r\nIF Nobody < 5 USE Tree\r\nEND\r\n", SYMFILE_BAD_ARGUMENTS, {{2, SYMFILE_BAD_ARGUMENTS}}},
        {"DEFINE PROXY P\r\nIF _SCALE IN 5 USE Tree\r\nEND\r\n", SYMFILE_BAD_ARGUMENTS, {{2, SYMFILE_BAD_ARGUMENTS}}},
        {"DEFINE PROXY P\r\nIF _SCALE < 5\r\nEND\r\n", SYMFILE_BAD_ARGUMENTS, {{2, SYMFILE_BAD_ARGUMENTS}}},
        {"DEFINE VECTOR T\r\nPOLYGON 1\r\nEND\r\n", SYMFILE_BAD_ARGUMENTS, {{2, SYMFILE_BAD_ARGUMENTS}}},
        {"DEFINE VECTOR T\r\nPOLYGON 1 3\r\n0,0\r\n1\r\n", SYMFILE_BAD_ARGUMENTS, {{4, SYMFILE_BAD_ARGUMENTS}}},
        {"DEFINE VECTOR T\r\nPOLYGON 1 3\r\n0,0\r\n", SYMFILE_BAD_ARGUMENTS, {{3, SYMFILE_BAD_ARGUMENTS}}},
        // Numbers that are no numbers, or overflow once scaled, make nothing.
        {"DEFINE VECTOR T\r\nARC nan,0 1 0 90\r\nEND\r\n", SYMFILE_BAD_ARGUMENTS, {{2, SYMFILE_BAD_ARGUMENTS}}},
        {"DEFINE VECTOR T\r\nTEXT 0,0 1 inf 0 1 0 'x'\r\nEND\r\n", SYMFILE_BAD_ARGUMENTS, {{2, SYMFILE_BAD_ARGUMENTS}}},
        {"DEFINE VECTOR T\r\nINSERT 0,1e306 1 1 0 T\r\nEND\r\n", SYMFILE_BAD_ARGUMENTS, {{2, SYMFILE_BAD_ARGUMENTS}}},
        {"inf,1\r\n", SYMFILE_MALFORMED, {{1, SYMFILE_MALFORMED}}},
        {"UNITS 1" + std::string(400, '0') + "\r\n", SYMFILE_BAD_UNITS, {{1, SYMFILE_BAD_UNITS}}},
        {"DEFINE PROXY P\r\nIF _SCALE < nan USE Tree\r\nEND\r\n", SYMFILE_BAD_ARGUMENTS, {{2, SYMFILE_BAD_ARGUMENTS}}},
        // Every bad statement is reported, each with its own line.
        {"UNITS FURLONGS\r\nINTERNAL\r\nDEFINE VECTOR T\r\nARC 1\r\n0,0\r\nEND\r\nREMARK\r\nARCS\r\n",
         SYMFILE_BAD_UNITS,
         {{1, SYMFILE_BAD_UNITS}, {2, SYMFILE_UNSUPPORTED}, {4, SYMFILE_BAD_ARGUMENTS}, {8, SYMFILE_OUTSIDE_DEFINITION}}},
    };
    for (const Case& c : cases) {
        // A fresh dictionary for each row: many rows define T or P, and a name already taken would
        // be read and dropped, which would change what the row tests.
        clsShapeDictionary dictionary("Lib");
        EXPECT_EQ(ReadText(c.text, dictionary, c.reports), c.result) << c.text;
    }
}

// The reader takes a line only when its line end is there. The unfinished DEFINE at the end is
// dropped without an error, so the result is still SYMFILE_END and no Bush appears.
TEST_F(SymbolFileTest, AHeaderOnlyFileAddsNothingAndALastLineWithoutLineEndIsNotRead) {
    clsShapeDictionary dictionary("Lib");
    EXPECT_EQ(ReadText("# OrbelGIS symbol file v4.0\r\n#\r\n\r\n", dictionary), SYMFILE_END);
    EXPECT_EQ(dictionary.GetCount(), 0);
    EXPECT_EQ(ReadText("DEFINE VECTOR Tree\r\nEND\r\nDEFINE VECTOR Bush", dictionary), SYMFILE_END);
    EXPECT_NE(dictionary.Find("Tree"), nullptr);
    EXPECT_EQ(dictionary.Find("Bush"), nullptr);
}

// The point is always 10,20 and the default unit is the millimetre at 1000 document units. CM
// gives 10 x 10000 = 100000, and a bare 2 means two millimetres, so 10 x 2000 = 20000. The
// FONTUNITS rows leave the points at the default scale, which shows that the two settings are
// independent. MM@2500 multiplies 1000 by 2500 to 2500000.
TEST_F(SymbolFileTest, UnitsScalePointsAndFontSizes) {
    struct Case {
        const char* units;
        double unitScale;
        double fontScale;
        clsDPoint point;  // of the point line 10,20
    } cases[] = {
        {"UNITS CM", 10000.0, SYMFILE_DEFAULT_FONT_UNIT_SCALE, clsDPoint(100000, 200000)},
        {"UNITS 2", 2000.0, SYMFILE_DEFAULT_FONT_UNIT_SCALE, clsDPoint(20000, 40000)},
        {"units inches", 25400.0, SYMFILE_DEFAULT_FONT_UNIT_SCALE, clsDPoint(254000, 508000)},
        {"UNITS M", 1e6, SYMFILE_DEFAULT_FONT_UNIT_SCALE, clsDPoint(1e7, 2e7)},
        {"FONTUNITS MM@2500", 1000.0, 2500000.0, clsDPoint(10000, 20000)},
        {"FONTUNITS pts", 1000.0, 25400.0 / 72.0, clsDPoint(10000, 20000)},
    };
    for (const Case& c : cases) {
        clsShapeDictionary dictionary("Lib");
        // No BREAK or CLOSE follows the points: END finishes an open polyline as well as the
        // definition.
        const std::string text = std::string(c.units) + "\r\nDEFINE VECTOR T\r\nPOLYLINE\r\n10,20\r\n30,40\r\nEND\r\n";
        const auto path = PathOf("units.sym");
        Put(path, text);
        // ReadText is not used here because its file object is gone when it returns, and the two
        // scales have to be asked of that object after the read.
        clsSymbolFile file;
        ASSERT_TRUE(file.Open(path.string(), clsSymbolFile::modeRead));
        EXPECT_EQ(file.Read(&dictionary), SYMFILE_END) << c.units;
        EXPECT_DOUBLE_EQ(file.GetUnitScale(), c.unitScale) << c.units;
        // The scale for points is 25400 / 72, about 352.78, which has no exact binary value; hence
        // a tolerance instead of equality.
        EXPECT_NEAR(file.GetFontUnitScale(), c.fontScale, 1e-6) << c.units;
        const auto elements = Elements(Vector(dictionary, "T"));
        // Fatal, since the next line takes the first element and would go past the end of an empty
        // list.
        ASSERT_EQ(elements.size(), 1u) << c.units;
        const clsDPoint first = Points(elements[0]).at(0);
        EXPECT_DOUBLE_EQ(first.x, c.point.x) << c.units;
        EXPECT_DOUBLE_EQ(first.y, c.point.y) << c.units;
    }
}

TEST_F(SymbolFileTest, DefineFormsMakeTheirKindsAndATakenNameIsPassedOver) {
    clsShapeDictionary dictionary("Lib");
    // Names are matched without regard to case, so "tree" and "ANY" at the end are taken. The late
    // "tree" has two circles and the first one has one, so the element count tells which of them
    // was kept.
    const std::string text =
        "DEFINE VECTOR Tree\r\nCIRCLE 0,0 5\r\nEND\r\n"
        "DEFINE Big Tree\r\nCIRCLE 0,0 5\r\nEND\r\n"
        "DEFINE TEMPLATE Hedge\r\nEND\r\n"
        "DEFINE BITMAP Pic\r\nEND\r\n"
        "DEFINE PROXY Any\r\nEND\r\n"
        "DEFINE VARIABLE Zoom\r\nVALUE 2.5\r\nEND\r\n"
        // Taken: read and dropped, no error, a proxy's rules too.
        "DEFINE VECTOR tree\r\nCIRCLE 0,0 9\r\nCIRCLE 0,0 8\r\nEND\r\n"
        "DEFINE PROXY ANY\r\nUSE Tree\r\nIF _SCALE > 2 USE Tree\r\nEND\r\n";
    EXPECT_EQ(ReadText(text, dictionary), SYMFILE_END);
    ASSERT_NE(dictionary.Find("Tree"), nullptr);
    EXPECT_EQ(dictionary.Find("Tree")->GetClassID(), CLASSID_VECTOR_SHAPE);
    EXPECT_EQ(Elements(Vector(dictionary, "Tree")).size(), 1u);
    // Without a kind word, all that follows DEFINE is the name, with its space.
    ASSERT_NE(dictionary.Find("Big Tree"), nullptr);
    EXPECT_STREQ(dictionary.Find("Big Tree")->GetName(), "Big Tree");
    EXPECT_EQ(dictionary.Find("Hedge")->GetClassID(), CLASSID_TEMPLATE_SHAPE);
    EXPECT_EQ(dictionary.Find("Pic")->GetClassID(), CLASSID_BITMAP_SHAPE);
    EXPECT_EQ(dictionary.Find("Any")->GetClassID(), CLASSID_PROXY_SHAPE);
    // Rules are attached after the whole file is read. The two rules of the dropped ANY must
    // therefore go with it; matched by name alone they would land on the first Any, which has
    // none.
    EXPECT_EQ(static_cast<clsProxyShape*>(dictionary.Find("Any"))->GetRuleCount(), 0);
    // A variable is no shape: it goes to the document's shape variables, not into the dictionary.
    const clsVariant zoom = m_pDoc->GetShapeVariables()->Get("Zoom");
    ASSERT_EQ(zoom.GetType(), CV_DOUBLE);
    EXPECT_EQ(zoom.Value.Double, 2.5);
}

TEST_F(SymbolFileTest, ElementsCarryStyleIdsAndTemplateAttributes) {
    clsShapeDictionary dictionary("Lib");
    // One element for each form. STYLE2 comes before the polyline it applies to, and the numbers
    // after POLYGON 2 are the point counts of the two rings, so exactly 4 + 3 = 7 point lines must
    // follow. The text label holds an apostrophe, so its end can't be taken from the first quote
    // after the opening one.
    const std::string text =
        "DEFINE VECTOR Tree\r\n"
        "STYLE2 0xFF 0xFF00 0x0 3 2 5\r\n"
        "POLYLINE\r\n0,0\r\n10,0\r\n10,10\r\nCLOSE\r\n"
        "STYLE\r\n"
        "POLYGON 2 4 3\r\n0,0\r\n10,0\r\n10,10\r\n0,10\r\n2,2\r\n4,2\r\n3,4\r\n"
        "ARC 5,5 3 0 90\r\n"
        "TEXT 1,2 7 2.5 90 1 2 'Bob's shed'\r\n"
        "END\r\n"
        "DEFINE TEMPLATE Fence\r\nBASELINE 0,0 0,10\r\nATTR 'height' 2 m\r\nPOLYLINE\r\n0,0\r\n0,10\r\nEND\r\n";
    EXPECT_EQ(ReadText(text, dictionary), SYMFILE_END);
    const auto elements = Elements(Vector(dictionary, "Tree"));
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[0]->GetClassID(), CLASSID_POLYLINE);
    EXPECT_TRUE(elements[0]->IsClosed());
    // CLOSE sets the closed flag and does not repeat the first point, so three point lines stay
    // three points.
    EXPECT_EQ(Points(elements[0]).size(), 3u);
    // The style hangs on the element as the property filed under SYMFILE_PROPERTY_SET. The numbers
    // of STYLE2 0xFF 0xFF00 0x0 3 2 5 arrive in order: line colour, fill colour, a third colour
    // not checked here, thickness, line style, fill style.
    const clsProperty* style = elements[0]->GetPropertyRef()->Find(SYMFILE_PROPERTY_SET);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetColor(), 0xFFu);
    EXPECT_EQ(style->GetFillForeColor(), 0xFF00u);
    EXPECT_EQ(style->GetLineThickness(), 3);
    EXPECT_EQ(style->GetLineStyleOnly(), 2);
    EXPECT_EQ(style->GetFillStyle(), 5);
    EXPECT_EQ(style->GetSequence(), PROPERTY_ANY_SEQUENCE);
    EXPECT_TRUE(style->IsVisible() && style->IsHitable() && style->IsSelectable());
    ASSERT_EQ(elements[1]->GetClassID(), CLASSID_NT_POLYGON);
    const auto* polygon = static_cast<const clsNTPolygon*>(elements[1]);
    ASSERT_EQ(polygon->GetRingCount(), 2);
    // All rings share one point list. Ring 0 holds points 0 to 3, so ring 1 starts at index 4 and
    // its three points end at index 6.
    EXPECT_EQ(polygon->GetRing(1).first, 4);
    EXPECT_EQ(polygon->GetRing(1).count, 3);
    ASSERT_EQ(elements[2]->GetClassID(), CLASSID_CIRCULAR_ARC);
    // Both start at values other than the expected ones, so a GetAngles that wrote nothing would
    // be noticed.
    BinaryAngle start = 1;
    std::uint32_t sweep = 0;
    static_cast<const clsCircularArc*>(elements[2])->GetAngles(&start, &sweep);
    EXPECT_EQ(start, 0);
    // A full turn is 2^32 in binary angles, so 90 degrees is a quarter of it, 0x40000000.
    EXPECT_EQ(sweep, 0x40000000u);
    ASSERT_EQ(elements[3]->GetClassID(), CLASSID_TEXT);
    const auto* label = static_cast<const clsText*>(elements[3]);
    EXPECT_EQ(label->GetText(), "Bob's shed");
    EXPECT_EQ(label->GetFontCode(), 7);
    EXPECT_DOUBLE_EQ(label->GetFontSize(), 2.5 * SYMFILE_DEFAULT_FONT_UNIT_SCALE);
    EXPECT_EQ(label->GetAngle(), BINARY_ANGLE_NORTH);
    EXPECT_EQ(label->GetHAlignment(), 2);
    // Each element has its own ID.
    EXPECT_NE(elements[0]->GetID(), elements[1]->GetID());

    auto* fence = dynamic_cast<clsTemplateShape*>(dictionary.Find("Fence"));
    ASSERT_NE(fence, nullptr);
    // The baseline runs from 0,0 to 0,10 in millimetres, so its end lies at 10 x 1000 = 10000.
    EXPECT_EQ(fence->GetAnchorSegment().GetEnd().y, 10000.0);
    EXPECT_EQ(fence->GetAnchorSegment().GetEnd().x, 0.0);
    const auto fenceElements = Elements(fence);
    ASSERT_EQ(fenceElements.size(), 1u);
    // The attribute goes to the element that follows its ATTR line. The quoted name and the rest
    // of the line are joined by a bar, so 'height' 2 m becomes "height|2 m".
    EXPECT_EQ(fence->GetElementAttribute(fenceElements[0]), "height|2 m");
}

TEST_F(SymbolFileTest, InsertsFindShapesDefinedLaterOrInTheFallback) {
    // Declared before the dictionary and so destroyed after it: rock outlives the Garden whose
    // insert holds it. Add hands rock to the fallback, and nothing here deletes it.
    clsShapeDictionary fallback("Fallback");
    auto* rock = new clsVectorShape("Rock");
    fallback.Add(rock);
    clsShapeDictionary dictionary("Lib");
    const std::string text =
        "DEFINE VECTOR Garden\r\nSTYLE 0xFF 1 0 0\r\n"
        "INSERT 1,2 2 3 90 Tree\r\nINSERT 0,0 1 1 0 Rock\r\nINSERT 0,0 1 1 0 Nowhere\r\nEND\r\n"
        "DEFINE VECTOR Tree\r\nCIRCLE 0,0 5\r\nEND\r\n";
    EXPECT_EQ(ReadText(text, dictionary, {}, &fallback), SYMFILE_END);
    const auto elements = Elements(Vector(dictionary, "Garden"));
    ASSERT_EQ(elements.size(), 3u);
    const auto* tree = static_cast<const clsSymbol*>(elements[0]);
    // Compared by address: the symbol must hold the dictionary's own Tree, not a copy.
    EXPECT_EQ(tree->GetHeldShape(), dictionary.Find("Tree"));
    EXPECT_EQ(tree->GetScaleX(), 2.0);
    EXPECT_EQ(tree->GetScaleY(), 3.0);
    EXPECT_EQ(tree->GetAngle(), BINARY_ANGLE_NORTH);
    // Inserted symbols carry no colour of their own; the style keeps its own.
    EXPECT_TRUE(HasHighByte(tree->GetPropertyRef()->Find(SYMFILE_PROPERTY_SET)->GetColor()));
    EXPECT_EQ(static_cast<const clsSymbol*>(elements[1])->GetHeldShape(), rock);
    const clsShape* nowhere = static_cast<const clsSymbol*>(elements[2])->GetHeldShape();
    ASSERT_NE(nowhere, nullptr);
    EXPECT_EQ(nowhere->GetClassID(), CLASSID_UNRESOLVED_SHAPE);
    EXPECT_STREQ(nowhere->GetName(), "Nowhere");
    // Bounds were computed once the shapes were settled: the tree's circle reaches 2 x 5 mm.
    EXPECT_GT(dictionary.Find("Garden")->GetBounds().Width(), 0.0);
    // The placeholder never reaches the dictionary, so writing meets none.
    const std::string written = WriteText(dictionary);
    // An unresolved insert is written by its name, so saving does not lose it. Scales and angle
    // get three decimals, and END follows directly because this is Garden's last element.
    EXPECT_NE(written.find("  INSERT 0,0 1.000 1.000 0.000 Nowhere\r\nEND\r\n"), std::string::npos) << written;
}

TEST_F(SymbolFileTest, RulesAreAttachedAfterTheFileWithRangesInOrder) {
    clsShapeDictionary dictionary("Lib");
    // Any comes first in the file, so its rules name shapes that do not exist yet when they are
    // read. The range is given backwards as (10000,2500) and has to come out as 2500 to 10000.
    // "Nothing Here" matches no shape; its rule is dropped without a report.
    const std::string text =
        "DEFINE PROXY Any\r\n"
        "IF _SCALE IN (10000,2500) USE Small Tree\r\n"
        "IF _SCALE >= 10000 USE Tree\r\n"
        "USE Nothing Here\r\n"
        "USE Tree\r\n"
        "END\r\n"
        "DEFINE VECTOR Tree\r\nCIRCLE 0,0 5\r\nEND\r\n"
        "DEFINE VECTOR Small Tree\r\nCIRCLE 0,0 2\r\nEND\r\n";
    EXPECT_EQ(ReadText(text, dictionary), SYMFILE_END);
    auto* proxy = dynamic_cast<clsProxyShape*>(dictionary.Find("Any"));
    ASSERT_NE(proxy, nullptr);
    ASSERT_EQ(proxy->GetRuleCount(), 3);  // the rule to a shape defined nowhere is dropped
    // Filled anew by each GetRule, which answers 0 on success. The rules keep the order of the
    // file, so the last USE Tree moves up to index 2 once the rule before it is dropped.
    clsShapeRule rule;
    ASSERT_EQ(proxy->GetRule(0, &rule), 0);
    EXPECT_EQ(rule.shape, dictionary.Find("Small Tree"));
    EXPECT_EQ(rule.condition.GetOpCode(), SHAPE_OP_IN);
    EXPECT_EQ(rule.condition.GetLow(), 2500.0);
    EXPECT_EQ(rule.condition.GetHigh(), 10000.0);
    ASSERT_EQ(proxy->GetRule(1, &rule), 0);
    EXPECT_EQ(rule.condition.GetOpCode(), SHAPE_OP_GE);
    // A condition with one operand keeps it as the low value.
    EXPECT_EQ(rule.condition.GetLow(), 10000.0);
    ASSERT_EQ(proxy->GetRule(2, &rule), 0);
    // A USE without IF is a rule without a condition.
    EXPECT_EQ(rule.condition.GetOpCode(), SHAPE_OP_NONE);
    // Above zero only if the bounds were worked out after the rules were attached, since the
    // circles they depend on stand below the proxy in the file.
    EXPECT_GT(proxy->GetBounds().Width(), 0.0);
}

TEST_F(SymbolFileTest, RuleShapeNamesAreKeptWhole) {
    // At 120 characters the name is far longer than the others in these tests. If the rule line
    // cut it, it would match no shape and the rule would be dropped, so GetRule would not answer
    // 0.
    const std::string name(120, 'N');
    clsShapeDictionary dictionary("Lib");
    const std::string text = "DEFINE VECTOR " + name + "\r\nEND\r\nDEFINE PROXY Any\r\nIF _SCALE < 5 USE " + name +
                             "\r\nEND\r\n";
    EXPECT_EQ(ReadText(text, dictionary), SYMFILE_END);
    clsShapeRule rule;
    ASSERT_EQ(static_cast<clsProxyShape*>(dictionary.Find("Any"))->GetRule(0, &rule), 0);
    EXPECT_EQ(rule.shape->GetNameRef(), name);
}

TEST_F(SymbolFileTest, ShapesThatWouldContainThemselvesAreRefused) {
    struct Case {
        std::string text;
        int line;
    } cases[] = {
        {"DEFINE VECTOR A\r\nINSERT 0,0 1 1 0 A\r\nEND\r\n", 2},
        // Found only once the file is read: the later link is the one refused.
        {"DEFINE VECTOR A\r\nINSERT 0,0 1 1 0 B\r\nEND\r\nDEFINE VECTOR B\r\nINSERT 0,0 1 1 0 A\r\nEND\r\n", 2},
        {"DEFINE PROXY P\r\nUSE V\r\nEND\r\nDEFINE VECTOR V\r\nINSERT 0,0 1 1 0 P\r\nEND\r\n", 2},
        {"DEFINE PROXY P\r\nUSE P\r\nEND\r\n", 2},
        {"DEFINE PROXY P\r\nUSE Q\r\nEND\r\nDEFINE PROXY Q\r\nIF _SCALE > 1 USE P\r\nEND\r\n", 5},
    };
    for (const Case& c : cases) {
        clsShapeDictionary dictionary("Lib");
        EXPECT_EQ(ReadText(c.text, dictionary, {{c.line, SYMFILE_CIRCULAR}}), SYMFILE_CIRCULAR) << c.text;
        // Every shape goes with the dictionary (the leak check of the sanitizer build sees to it).
    }
}

// ---- A bad statement loses only the rest of its definition ----

TEST_F(SymbolFileTest, ABadLineLosesOnlyTheRestOfItsDefinition) {
    clsShapeDictionary dictionary("Lib");
    const std::string text =
        "DEFINE VECTOR First\r\nCIRCLE 0,0 1\r\nARC 0,0 1\r\nCIRCLE 0,0 2\r\nEND\r\n"
        "DEFINE VECTOR Second\r\nCIRCLE 0,0 3\r\nCIRCLE 0,0 4\r\nEND\r\n";
    EXPECT_EQ(ReadText(text, dictionary, {{3, SYMFILE_BAD_ARGUMENTS}}), SYMFILE_BAD_ARGUMENTS);
    EXPECT_EQ(Elements(Vector(dictionary, "First")).size(), 1u);
    EXPECT_EQ(Elements(Vector(dictionary, "Second")).size(), 2u);
    // Saving writes both back, nothing shorter.
    const std::string written = WriteText(dictionary);
    EXPECT_NE(written.find("DEFINE VECTOR Second"), std::string::npos);
    // A polygon short of points ends at its definition's END, and the next one is read.
    clsShapeDictionary cut("Cut");
    const std::string shortPolygon =
        "DEFINE VECTOR Short\r\nCIRCLE 0,0 1\r\nPOLYGON 1 3\r\n0,0\r\nEND\r\n"
        "DEFINE VECTOR Next\r\nCIRCLE 0,0 3\r\nEND\r\n";
    EXPECT_EQ(ReadText(shortPolygon, cut, {{5, SYMFILE_BAD_ARGUMENTS}}), SYMFILE_BAD_ARGUMENTS);
    EXPECT_EQ(Elements(Vector(cut, "Short")).size(), 1u);
    EXPECT_EQ(Elements(Vector(cut, "Next")).size(), 1u);
}

TEST_F(SymbolFileTest, AMissingBitmapGetsThePlaceholderAndKeepsItsName) {
    clsShapeDictionary dictionary("Lib");
    // The file has to exist before the read; otherwise Found would raise a second, unexpected box.
    PutBitmap(PathOf("found.bmp"));
    const std::string text =
        "DEFINE BITMAP Lost\r\nTRANSPARENT 0xFF\r\nEXTERNAL 1,1 missing.bmp\r\nEND\r\n"
        "DEFINE BITMAP Found\r\nTRANSPARENT 0xFF00\r\nEXTERNAL 1,0 found.bmp\r\nEND\r\n"
        "DEFINE VECTOR After\r\nCIRCLE 0,0 1\r\nEND\r\n";
    const auto path = PathOf("bitmaps.sym");
    Put(path, text);
    // Queued by hand because the reader needs its bitmap folder set, which ReadText does not do.
    // EXTERNAL is the third line of the text.
    scriptedPrompter().expect(1, "line 3:\n " + std::string(SymbolFileMessage(SYMFILE_BITMAP_NOT_FOUND)));
    clsSymbolFile file;
    // Set before Read: EXTERNAL gives bare file names, and this is the folder they are looked up
    // in.
    file.SetBitmapFolder(Folder().string());
    ASSERT_TRUE(file.Open(path.string(), clsSymbolFile::modeRead));
    // Unlike a bad statement, a missing bitmap does not cost the definition: Lost stays in the
    // dictionary, the later definitions are read, and the code is still returned as the first
    // error.
    EXPECT_EQ(file.Read(&dictionary), SYMFILE_BITMAP_NOT_FOUND);
    file.Close();

    auto* lost = dynamic_cast<clsBitmapShape*>(dictionary.Find("Lost"));
    ASSERT_NE(lost, nullptr);
    ASSERT_NE(lost->GetBitmap(), nullptr);
    EXPECT_EQ(lost->GetBitmap()->GetRect().Width(), 8);
    EXPECT_EQ(lost->GetFileName(), "missing.bmp");
    auto* found = dynamic_cast<clsBitmapShape*>(dictionary.Find("Found"));
    ASSERT_NE(found, nullptr);
    ASSERT_NE(found->GetBitmap(), nullptr);
    EXPECT_EQ(found->GetBitmap()->GetRect().Width(), 2);
    // The hot spot 1,0 becomes the origin of the bitmap, so its left edge lies at -1.
    EXPECT_EQ(found->GetBitmap()->GetRect().Left(), -1);
    EXPECT_EQ(found->GetBitmap()->GetTransparentColour(), 0xFF00u);
    EXPECT_NE(dictionary.Find("After"), nullptr);

    const std::string written = WriteText(dictionary);
    EXPECT_NE(written.find("DEFINE BITMAP Found\r\n  TRANSPARENT 0xFF00\r\n  EXTERNAL 1,0 found.bmp\r\nEND\r\n"),
              std::string::npos);
    EXPECT_NE(written.find("DEFINE BITMAP Lost\r\n  TRANSPARENT 0xFF\r\n  EXTERNAL 1,1 missing.bmp\r\nEND\r\n"),
              std::string::npos)
        << written;
}

TEST_F(SymbolFileTest, AMissingBitmapDrawsTheQuestionMarkAndIsWrittenBackAsRead) {
    const std::string text = "DEFINE BITMAP Lost\r\nTRANSPARENT 0xFF\r\nEXTERNAL 3,2 gone.bmp\r\nEND\r\n";
    clsShapeDictionary dictionary("Lib");
    const auto path = PathOf("gone.sym");
    Put(path, text);
    scriptedPrompter().expect(1, "line 3:\n " + std::string(SymbolFileMessage(SYMFILE_BITMAP_NOT_FOUND)));
    {
        // The file object ends with this block, so what follows works on the dictionary alone,
        // without the reader.
        clsSymbolFile file;
        file.SetBitmapFolder(Folder().string());
        ASSERT_TRUE(file.Open(path.string(), clsSymbolFile::modeRead));
        EXPECT_EQ(file.Read(&dictionary), SYMFILE_BITMAP_NOT_FOUND);
    }
    clsShape* lost = dictionary.Find("Lost");
    ASSERT_NE(lost, nullptr);

    // Its cell is the 8 x 8 bitmap moved by the hot spot.
    const clsLRect cell = static_cast<clsBitmapShape*>(lost)->GetBitmap()->GetRect();
    EXPECT_EQ(cell.Left(), -3);
    EXPECT_EQ(cell.Top(), -2);
    EXPECT_EQ(cell.Width(), 8);
    EXPECT_EQ(cell.Height(), 8);

    // Drawn on a grey canvas: black and white over an 8 x 8 cell, white where a row's bit is
    // set, and nothing else changed.
    renderdraw::Scene scene;
    const platform::gdi::Colour grey = platform::gdi::RGB(128, 128, 128);
    const platform::gdi::Handle brush = platform::gdi::CreateSolidBrush(grey);
    scene.canvas->FillRect({0, 0, renderdraw::kWidth, renderdraw::kHeight}, brush);
    platform::gdi::DeleteObject(brush);
    // A reference of the test's own, held over the life of the symbol below and given back by
    // ReleaseAndDestroy at the end of the test.
    lost->CoreAddRef();
    {
        clsSymbol symbol(0, renderdraw::Px(100, 100), lost, 1.0, 1.0);
        scene.renderer.DrawSymbol(&symbol, nullptr);
    }
    // Both start at the far edge, and any touched pixel pulls them in, which gives the top left
    // corner of the drawing. If nothing was drawn they stay there and the checks below fail.
    int left = renderdraw::kWidth, top = renderdraw::kHeight;
    for (int y = 0; y < renderdraw::kHeight; ++y)
        for (int x = 0; x < renderdraw::kWidth; ++x)
            if (scene.At(x, y) != grey) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    // The view puts the symbol's point within a pixel of (100, 100).
    EXPECT_NEAR(left, 100 - 3, 1);
    EXPECT_NEAR(top, 100 - 2, 1);
    static const std::uint8_t rows[8] = {0x7C, 0x66, 0x06, 0x0C, 0x18, 0x00, 0x18, 0x18};
    std::string drawn, expected;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const platform::gdi::Colour c = scene.At(left + x, top + y);
            // A colour that is neither white nor black becomes '?', which the expected text never
            // holds, so a blended or scaled pixel fails the comparison.
            drawn += c == gdi_testing::kWhite ? 'o' : c == gdi_testing::kBlack ? '.' : '?';
            // The highest bit of a row is its leftmost pixel: x = 0 takes bit 7 and x = 7 takes
            // bit 0.
            expected += (rows[y] >> (7 - x)) & 1 ? 'o' : '.';
        }
        drawn += '\n';
        expected += '\n';
    }
    // Compared as text with a line for each row, so a failure prints both pictures.
    EXPECT_EQ(drawn, expected);
    // 64 is the 8 x 8 cell; all other pixels of the canvas must still be grey.
    EXPECT_EQ(scene.Count(grey), renderdraw::kWidth * renderdraw::kHeight - 64);

    // The definition goes back as it was read: name, transparent colour, hot spot and file.
    const std::string written = WriteText(dictionary);
    EXPECT_NE(written.find("DEFINE BITMAP Lost\r\n  TRANSPARENT 0xFF\r\n  EXTERNAL 3,2 gone.bmp\r\nEND\r\n"),
              std::string::npos)
        << written;
    // Pairs with the CoreAddRef above. It comes after the writing, which still needs the shape.
    clsShape::ReleaseAndDestroy(lost);
}

// ---- Writing ----

TEST_F(SymbolFileTest, WriteReadWriteOfEveryKindGivesTheSameText) {
    // Needed by both reads below; without it EXTERNAL would report a missing bitmap and the result
    // would not be SYMFILE_END.
    PutBitmap(PathOf("pic.bmp"));
    // Zoom is defined before the proxy because a condition on an unknown variable is refused. Rock
    // is inserted in Tree before it is defined, so late links take part in the round trip too.
    const std::string text =
        "UNITS mm\r\nFONTUNITS mm\r\nDEFINE VARIABLE Zoom\r\nVALUE 5\r\nEND\r\n"
        "DEFINE VECTOR Tree\r\n"
        "POLYLINE\r\n0,0\r\n10,0\r\n10,10\r\nCLOSE\r\n"
        "POLYLINE\r\n1,1\r\n2,3\r\nBREAK\r\n"
        "STYLE2 0xFF 0xFF00 0xFF0000 3 2 5\r\n"
        "POLYGON 2 4 3\r\n0,0\r\n10,0\r\n10,10\r\n0,10\r\n2,2\r\n4,2\r\n3,4\r\n"
        "ARC 5,5 3 -45 90\r\nCIRCLE -5,5 2\r\n"
        "TEXT 1,2 7 2.5 90 1 2 'Bob's shed'\r\n"
        "INSERT 1,2 2 3 45 Rock\r\n"
        "END\r\n"
        "DEFINE VECTOR Rock\r\nCIRCLE 0,0 1\r\nEND\r\n"
        "DEFINE TEMPLATE Fence\r\nBASELINE 0,0 0,10\r\nATTR 'height' 2 m\r\nPOLYLINE\r\n0,0\r\n0,10\r\nBREAK\r\n"
        "CIRCLE 0,5 1\r\nEND\r\n"
        "DEFINE BITMAP Pic\r\nTRANSPARENT 0xFF\r\nEXTERNAL 1,1 pic.bmp\r\nEND\r\n"
        "DEFINE TEMPLATE Bare\r\nEND\r\n"
        "DEFINE PROXY Any\r\nIF Zoom IN (1,2) USE Tree\r\nIF Zoom > 3 USE Rock\r\nUSE Tree\r\nEND\r\n";
    clsShapeDictionary first("Lib");
    {
        const auto path = PathOf("lib.sym");
        Put(path, text);
        // Opened by hand, as the bitmap folder has to be set before Read.
        clsSymbolFile file;
        file.SetBitmapFolder(Folder().string());
        ASSERT_TRUE(file.Open(path.string(), clsSymbolFile::modeRead));
        ASSERT_EQ(file.Read(&first), SYMFILE_END);
    }
    // Saved under a name of its own, since the second read takes this output as its input.
    const std::string once = WriteText(first, "once.sym");
    clsShapeDictionary second("Lib2");
    {
        clsSymbolFile file;
        file.SetBitmapFolder(Folder().string());
        ASSERT_TRUE(file.Open(PathOf("once.sym").string(), clsSymbolFile::modeRead));
        ASSERT_EQ(file.Read(&second), SYMFILE_END);
    }
    const std::string twice = WriteText(second, "twice.sym");
    // The two written texts are compared, not the first one with the input: the writer has its own
    // layout, so an angle read as -45 goes out as -45.000 and indents are added.
    EXPECT_EQ(Masked(once), Masked(twice));

    // The writer's lines as they stand.
    for (const char* line : {
             "# OrbelGIS symbol file v4.0\r\n", "# Units are mm, font size in plot mm\r\n#\r\n\r\nUNITS     mm\r\n"
             "FONTUNITS mm\r\n\r\n",
             "DEFINE VECTOR Tree\r\n  POLYLINE\r\n    0,0\r\n    10,0\r\n    10,10\r\n  CLOSE\r\nBREAK\r\n  POLYLINE\r\n"
             "    1,1\r\n    2,3\r\nBREAK\r\n  STYLE2 0xFF 0xFF00 0xFF0000 3 2 5\r\n  POLYGON 2 4 3\r\n",
             "  ARC 5,5 3 -45.000 90.000\r\n", "  CIRCLE -5,5 2\r\n", "  TEXT 1,2 7 2.500 90.000 1 2 'Bob's shed'\r\n",
             "BREAK\r\n  INSERT 1,2 2.000 3.000 45.000 Rock\r\nEND\r\n\r\n",
             "DEFINE TEMPLATE Fence\r\n  BASELINE 0,0 0,10\r\n  ATTR 'height' 2 m\r\n  POLYLINE\r\n",
             "DEFINE BITMAP Pic\r\n  TRANSPARENT 0xFF\r\n  EXTERNAL 1,1 pic.bmp\r\nEND\r\n\r\n",
             // An anchor whose ends meet would not read back: no BASELINE line.
             "DEFINE TEMPLATE Bare\r\nEND\r\n\r\n",
             "DEFINE PROXY Any\r\n  IF Zoom IN (1.000000,2.000000) USE Tree\r\n  IF Zoom > 3.000000 USE Rock\r\n"
             "  USE Tree\r\nEND\r\n\r\n",
         }) {
        // The fragments may stand anywhere in the text, so their order is not tested, but the
        // lines within one must follow each other exactly.
        EXPECT_NE(once.find(line), std::string::npos) << line;
    }
    // Checks the time line that Masked hides above: weekday, month, day padded with a space or
    // not, time and year.
    EXPECT_TRUE(std::regex_search(once, std::regex("\r\n# Written [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] "
                                                   "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\r\n")));
}

TEST_F(SymbolFileTest, TwoPolylinesOfOneStyleGetOneStyleLine) {
    clsShapeDictionary dictionary("Lib");
    auto* shape = new clsVectorShape("Pair");
    dictionary.Add(shape);
    clsPropertyList list;
    // A list with a single slot, for the property set in which the file format keeps its style.
    const std::int32_t ids[1] = {SYMFILE_PROPERTY_SET};
    list.SetSize(1, ids);
    // 0xFF, 1, 0 and 15 come back in the expected STYLE2 line as line colour, thickness, line
    // style and fill style.
    clsProperty red(0xFF, 1, 0, 15, 0, 0, 0, clsPropertyFlags{});
    // The null mark is cleared on the entry that Set returns, the one in the list, not on red
    // itself.
    list.Set(SYMFILE_PROPERTY_SET, &red)->SetNull(false);
    for (int i = 1; i <= 2; ++i) {
        const clsDPoint points[2] = {P(0, i), P(5, i)};
        auto* line = new clsPolyline(i, 2, points, false);
        // Both lines get the same list, so the style in force already fits the second one: a BREAK
        // separates them and no further STYLE2 is written. With i = 1 the points go out as 0,1 and
        // 5,1.
        line->SetProperties(list);
        shape->AddElement(line);
    }
    const std::string written = WriteText(dictionary);
    EXPECT_NE(written.find("DEFINE VECTOR Pair\r\n  STYLE2 0xFF 0xFF000000 0xFF000000 1 0 15\r\n  POLYLINE\r\n    0,1\r\n    5,1\r\n"
                           "BREAK\r\n  POLYLINE\r\n    0,2\r\n    5,2\r\nEND\r\n"),
              std::string::npos)
        << written;
}

// ---- Appending and removing definitions ----

TEST_F(SymbolFileTest, AppendedDefinitionsAreRemovedFirstOneFirst) {
    const auto path = PathOf("lib.sym");
    // The text names no units and ends right after the END of Rock, so whatever the append adds
    // can be told from it byte for byte.
    const std::string original =
        "# OrbelGIS symbol file v4.0\r\n\r\nDEFINE VECTOR Tree\r\n  CIRCLE 0,0 1\r\nEND\r\n\r\n"
        "DEFINE VECTOR Rock\r\n  CIRCLE 0,0 2\r\nEND\r\n";
    Put(path, original);
    clsShapeDictionary dictionary("Lib");
    auto* tree = new clsVectorShape("Tree");
    dictionary.Add(tree);
    // A different drawing from the circle in the file, which tells the old Tree from the appended
    // one in the checks below.
    const clsDPoint points[2] = {P(0, 0), P(3, 4)};
    tree->AddElement(new clsPolyline(1, 2, points, false));
    {
        clsSymbolFile file;
        // modeNoTruncate keeps the text already in the file; without it, opening for writing would
        // replace it.
        ASSERT_TRUE(file.Open(path.string(), clsSymbolFile::modeWrite | clsSymbolFile::modeCreate |
                                                 clsSymbolFile::modeNoTruncate));
        ASSERT_TRUE(file.BeginAppend(&dictionary, "Tree", tree));
        file.Close();
    }
    const std::string appended = Get(path);
    // Appending must leave what was there untouched, so the old text has to be an exact prefix of
    // the new one.
    ASSERT_EQ(appended.substr(0, original.size()), original);
    // The block carries its own UNITS and FONTUNITS lines, so its numbers hold whatever units the
    // text above has set. The marker line with the name goes before them.
    EXPECT_TRUE(std::regex_search(appended, std::regex("END\r\n# Tree Appended [0-9]{2}/[0-9]{2}/[0-9]{2} "
                                                       "[0-9]{2}:[0-9]{2}\r\nUNITS     mm\r\nFONTUNITS mm\r\n"
                                                       "DEFINE VECTOR Tree\r\n  POLYLINE\r\n    0,0\r\n    3,4\r\n"
                                                       "END\r\n\r\n$")))
        << appended;

    // The first definition of the name goes; the appended one stays.
    clsSymbolFile rewriter;
    // The file now has two definitions of Tree, and a reader keeps the first and passes over the
    // second. Removing the first one is what makes the appended one count.
    EXPECT_TRUE(rewriter.RewriteSymbolFile(path.string(), "Tree"));
    const std::string once = Get(path);
    EXPECT_EQ(once.find("CIRCLE 0,0 1"), std::string::npos);
    EXPECT_NE(once.find("DEFINE VECTOR Rock"), std::string::npos);
    EXPECT_NE(once.find("# Tree Appended"), std::string::npos);
    // Then the appended one, with its marker and unit lines.
    EXPECT_TRUE(rewriter.RewriteSymbolFile(path.string(), "Tree"));
    // The blank lines before and after the old Tree both stay, hence two in a row after the
    // heading. At the end, the blank line written after the appended END stays as well.
    EXPECT_EQ(Get(path), "# OrbelGIS symbol file v4.0\r\n\r\n\r\nDEFINE VECTOR Rock\r\n  CIRCLE 0,0 2\r\nEND\r\n\r\n");
    // None left: false, the file as it was, no temporary left behind.
    const std::string before = Get(path);
    EXPECT_FALSE(rewriter.RewriteSymbolFile(path.string(), "Tree"));
    EXPECT_EQ(Get(path), before);
    for (const std::string& name : FilesIn(Folder())) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    // A file that is not there.
    EXPECT_FALSE(rewriter.RewriteSymbolFile(PathOf("none.sym").string(), "Tree"));
}

TEST_F(SymbolFileTest, ANameAcrossLinesIsNotAppended) {
    const auto path = PathOf("lib.sym");
    const std::string original = "# OrbelGIS symbol file v4.0\r\n\r\nDEFINE VECTOR Rock\r\n  CIRCLE 0,0 2\r\nEND\r\n";
    Put(path, original);
    clsShapeDictionary dictionary("Lib");
    // The three kinds of break: \r\n, a lone \n and a lone \r. Written out, the rest of such a
    // name would stand on a line of its own and be read as a statement, as with the second DEFINE
    // VECTOR Rock here.
    for (const char* name : {"Tree\r\nDEFINE VECTOR Rock", "Tree\nEND", "Tree\r"}) {
        auto* tree = new clsVectorShape(name);
        dictionary.Add(tree);
        const clsDPoint points[2] = {P(0, 0), P(3, 4)};
        tree->AddElement(new clsPolyline(1, 2, points, false));
        clsSymbolFile file;
        ASSERT_TRUE(file.Open(path.string(), clsSymbolFile::modeWrite | clsSymbolFile::modeNoTruncate));
        EXPECT_FALSE(file.BeginAppend(&dictionary, name, tree)) << name;
        file.Close();
        // Checked after Close, so that neither the refused append nor the closing has changed a
        // byte.
        EXPECT_EQ(Get(path), original) << name;
    }
}

TEST_F(SymbolFileTest, RewriteThinsBlankRunsAndCopiesLongLinesWhole) {
    const auto path = PathOf("lib.sym");
    // 1504 characters, more than the 1100 the reader refuses as one line; a rewrite must still
    // carry it over whole.
    const std::string longRemark = "REM " + std::string(1500, 'x');
    Put(path, "DEFINE VECTOR Tree\r\nEND\r\n\r\n\r\n\r\n\r\n" + longRemark + "\r\n  \tDEFINE VECTOR Rock\r\nEND\r\n");
    clsSymbolFile rewriter;
    EXPECT_TRUE(rewriter.RewriteSymbolFile(path.string(), "Tree"));
    // Of the four blank lines after Tree two remain. The blanks and the tab before DEFINE VECTOR
    // Rock are copied as they stand.
    EXPECT_EQ(Get(path), "\r\n\r\n" + longRemark + "\r\n  \tDEFINE VECTOR Rock\r\nEND\r\n");
}

TEST_F(SymbolFileTest, AFailedWriteLeavesTheOldFileByteForByte) {
    const auto path = PathOf("lib.sym");
    // The line ends are mixed on purpose (\r\n, \n\r and \n): a file copied line by line would
    // hardly keep them, so equality shows that the old file was not touched.
    const std::string original = "DEFINE VECTOR Tree\r\n  CIRCLE 0,0 1\r\nEND\r\n\n\rDEFINE VECTOR Rock\nEND\n";
    clsShapeDictionary dictionary("Lib");
    dictionary.Add(new clsVectorShape("Bush"));
    // 0 fails on the very first line, 3 and 9 after some text has already gone out.
    for (int good : {0, 3, 9}) {
        // Put back each time, so that every round starts from the same bytes.
        Put(path, original);
        FailingSymbolFile file(good);
        ASSERT_TRUE(file.Open(path.string(), clsSymbolFile::modeCreate | clsSymbolFile::modeWrite));
        EXPECT_FALSE(file.Write(&dictionary)) << good;
        file.Close();
        // Checked after Close: closing after a failed write must not put the partial text in place
        // of the old file.
        EXPECT_EQ(Get(path), original) << good;
        // Nothing but the symbol file may be left, so a temporary with any name would be noticed.
        EXPECT_EQ(FilesIn(Folder()), std::vector<std::string>{"lib.sym"}) << good;
    }
    // A rewrite that fails midway leaves it too.
    for (int good : {0, 1}) {
        // The rewrite puts out its lines through the same PutLine, so the counter stops it as
        // well.
        FailingSymbolFile file(good);
        EXPECT_FALSE(file.RewriteSymbolFile(path.string(), "Tree")) << good;
        EXPECT_EQ(Get(path), original) << good;
        EXPECT_EQ(FilesIn(Folder()), std::vector<std::string>{"lib.sym"}) << good;
    }
    // A sound write replaces it, keeping its permissions, and one left to the destructor too.
    const auto ownOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    // Set to owner read and write, so that the check at the end can tell kept permissions from
    // those a newly made file might get.
    std::filesystem::permissions(path, ownOnly);
    {
        // No Close here: the block's end destroys the object, and that has to finish the
        // replacement just as Close does.
        clsSymbolFile file;
        ASSERT_TRUE(file.Open(path.string(), clsSymbolFile::modeCreate | clsSymbolFile::modeWrite));
        EXPECT_TRUE(file.Write(&dictionary));
    }
    EXPECT_NE(Get(path).find("DEFINE VECTOR Bush\r\nEND\r\n"), std::string::npos);
    EXPECT_EQ(FilesIn(Folder()), std::vector<std::string>{"lib.sym"});
    // The new text takes the place of the old file, yet the permissions must be those set before
    // the write.
    EXPECT_EQ(std::filesystem::status(path).permissions(), ownOnly);
}
