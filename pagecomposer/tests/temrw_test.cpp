// Plot template files: what the writer puts in them (against golden files, byte for byte,
// and line by line for the cases that matter), what the reader takes back from files written
// by hand, the round trip through the template's Save and Open, and what a damaged or hostile
// file may not do.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "pagecomposer/ELLIPSE.h"
#include "pagecomposer/LINEGRAPH.h"
#include "pagecomposer/METATEXT.h"
#include "pagecomposer/NARROW.h"
#include "pagecomposer/PAGE.h"
#include "pagecomposer/PICTURE.h"
#include "pagecomposer/PLOTGRID.h"
#include "pagecomposer/PTEMPLATE.h"
#include "pagecomposer/SCALEBAR.h"
#include "pagecomposer/TEMRW.h"
#include "pagecomposer/TEXTGR.h"
#include "pagecomposer/VIEWFRAME.h"
#include "pagecomposer/tests/pagecomposer_testing.h"
#include "modules/structread/STRUCTREAD.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/faults.h"
#include "platform/sys/folder.h"
#include "platform/sys/memfile.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"
#include "platform/vb/datetime.h"

using namespace pagecomposer;
using platform::com::Ptr;
namespace fs = std::filesystem;

namespace {

std::string filePath(const std::string& name) { return (platform::testing::testHome() / name).string(); }

std::string fileBytes(const std::string& path) {
    std::string bytes;
    platform::sys::readWholeFile(path, bytes);
    return bytes;
}

// Splits at CR LF and drops the line ends. A blank line in the middle is kept as an empty string,
// but the CR LF at the end of the bytes adds no last empty line: "A\r\n\r\nB\r\n" gives "A", ""
// and "B". A lone LF stays inside its line.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) end = bytes.size();
        out.push_back(bytes.substr(at, end - at));
        // Steps over the two characters of CR LF. After a last line with no CR LF this lands past
        // the size, which is what ends the loop.
        at = end + 2;
    }
    return out;
}

// The lines of the object descriptions, after the page and grid blocks.
std::vector<std::string> objectLines(const std::string& bytes) {
    std::vector<std::string> all = linesOf(bytes);
    auto it = std::find(all.begin(), all.end(), "# Object descriptions (in draw order)");
    // The marker line itself is left out by the + 1. Bytes without the marker give an empty list,
    // so a test that searches the result then fails instead of reading past the end.
    return it == all.end() ? std::vector<std::string>{} : std::vector<std::string>(it + 1, all.end());
}

// Ends lines with LF alone, so expected text in the tests can be written with \n although the
// files themselves use CR LF.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// A plain metafile of 30 bytes: the header, one SaveDC record and the end record.
std::vector<std::uint8_t> ThirtyByteMetafile() {
    // Sizes in a metafile count 16-bit words, low byte first. The header is 18 bytes and the two
    // records are 6 bytes each, which makes 30 bytes or the 15 words stated in the header.
    return {1, 0, 9, 0, 0, 3, 15, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0,  // header: 15 words, largest record 3
            3, 0, 0, 0, 0x1E, 0,                                    // SaveDC
            3, 0, 0, 0, 0, 0};                                      // end
}

// A decimal comma for the C library and the C++ streams while it lives.
class CommaLocale {
public:
    // The name of the old locale is copied into a string at once, because a later call of
    // setlocale may overwrite the buffer that the pointer refers to.
    CommaLocale() : m_OldC(std::setlocale(LC_ALL, nullptr)) {
        struct Comma : std::numpunct<char> {
            char do_decimal_point() const override { return ','; }
        };
        // The locale takes ownership of the new facet and deletes it with its last copy. A locale
        // built this way has no name, so it does not bring the C library along; that needs the
        // setlocale calls below.
        m_OldGlobal = std::locale::global(std::locale(std::locale::classic(), new Comma));
        // Takes the first of these locales that the system has installed. With none of them
        // installed the C library keeps its decimal point, and just the C++ streams are put to the
        // test.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name)) break;
    }
    // The C++ locale goes back first, because setting a named global locale also sets the C one.
    // The saved C locale is then restored last and has the final word.
    ~CommaLocale() {
        std::locale::global(m_OldGlobal);
        std::setlocale(LC_ALL, m_OldC.c_str());
    }
    // A copy would restore the old locales a second time, perhaps in the middle of another scope.
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

private:
    std::string m_OldC;
    std::locale m_OldGlobal;
};

class TemplateFile : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, and keeps the module's registration function
    // for SetUp to call before the single tests. It has to succeed first, since reading a template
    // needs the structured file reader of that module.
    static void SetUpTestSuite() {
        std::string error;
        auto* module = platform::com::ModuleLoader::load(STRUCTREAD_MODULE, &error);
        ASSERT_NE(module, nullptr) << error;
        s_register = module->function<HRESULT (*)()>("DllRegisterServer");
    }
    void SetUp() override {
        // Every test has a registry of its own.
        ASSERT_TRUE(s_register && s_register() == S_OK);
        // The golden files contain this time, so it has to stand still. The day 31 cannot be
        // mistaken for a month, the hour 9 shows the leading zero in "09:05", and the 30 seconds
        // must not round the minute up.
        platform::vb::pinClock(platform::vb::DateSerial(2026, 12, 31) + platform::vb::TimeSerial(9, 5, 30));
    }
    // Runs after a failed test too, so the pinned time does not reach tests outside this fixture.
    void TearDown() override { platform::vb::pinClock(std::nullopt); }

    // The template saved under the name, and the file's bytes.
    std::string save(PlotTemplate& tpl, const std::string& name) {
        const std::string path = filePath(name);
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value. After a
        // failed save the test goes on with whatever bytes the path holds.
        EXPECT_TRUE(tpl.Save(&path));
        return fileBytes(path);
    }
    // A new template opened on the file; null when the read fails.
    Ptr<PlotTemplate> open(const std::string& name) {
        // Reads into a template of its own, so nothing of the template that wrote the file can
        // show up in what is read back.
        auto tpl = PlotTemplate::Create();
        if (!tpl->Open(filePath(name))) return nullptr;
        return tpl;
    }
    // A file of the text (lines ended by LF) opened as a template.
    Ptr<PlotTemplate> read(const std::string& text, const std::string& name = "hand.lpt") {
        // The text goes into the file unchanged, with no CR added, so the handwritten cases also
        // show that the reader takes lines ended by LF alone.
        EXPECT_EQ(platform::sys::replaceFileAtomically(filePath(name), text), 0);
        return open(name);
    }

    static HRESULT (*s_register)();
};
HRESULT (*TemplateFile::s_register)() = nullptr;

// Hands the graphic back under its own type, so that a setter of that kind can be chained to the
// call. The callers keep using the pointer after adding but do not delete it.
template <class T>
T* add(PlotTemplate& tpl, T* graphic) {
    EXPECT_TRUE(tpl.AddGraphic(graphic, true));
    return graphic;
}

// The cast gives null when the graphic of that name is of another kind, so a test of the result
// checks name and kind together. Without a type argument the plain graphic is returned.
template <class T = clsGraphic>
T* find(PlotTemplate& tpl, const std::string& name) {
    return dynamic_cast<T*>(tpl.FindGraphic(name));
}

// A template with every kind, most values away from their defaults. Added from the bottom,
// so that the file lists them from the north arrow down to the rectangle.
Ptr<PlotTemplate> EveryKind(const std::string& picturePath) {
    auto tpl = pagecomposer_testing::openTemplate();
    clsPage& page = *tpl->GetPage();
    page.SetPaperType(8);  // A3
    page.SetPortrait(false);
    page.SetPaperColour(0xF0F0F0);
    page.SetLeftMargin(12.5);
    clsPlotGrid& grid = *tpl->GetGrid();
    grid.SetUnits(unInches);
    // The interval is given in millimetres whatever the unit: 25.4 / 4 is 6.35 mm, a quarter of an
    // inch.
    grid.SetInterval(25.4 / 4);
    grid.SetMajorCount(4);
    grid.SetStyle(glsDotted);

    auto* rect = add(*tpl, new clsRectGraphic(Rectangle(10, 20, 30, 40), "Frame"));
    // The values stand in the order line, text, fore, back and shadow colour, then line style and
    // fill style. Red is the low byte, so 0x0000FF is red and 0xFFFF00 further down has no red in
    // it.
    rect->GetStyle() = GraphicStyle{0x0000FF, 0, 0x00FF00, 0xFFFFFF, 0x808080, 103, fsHatchCross};

    auto* text = add(*tpl, new clsTextGraphic(Rectangle(50, 20, 60, 15), "Title"));
    text->GetStyle() = GraphicStyle{0, 0x800000, kNoColour, kNoColour, kNoColour, lsSolid, fsTransparent};
    text->SetText("Plan of the \"Old Mill\"\nsheet 1 of 2, scale as shown");
    text->SetFontSpec("Arial, 12, B");
    text->SetTextAlign(taLeft);

    auto* meta = add(*tpl, new clsMetaTextGraphic(Rectangle(50, 40, 60, 10), "Date"));
    meta->SetText("<DATE>");
    meta->SetMetaTextServer("Tags.DateServer.1");

    // Created before the scale bar and the north arrow, because both need the pointer as their
    // target.
    auto* view = add(*tpl, new clsViewFrameGraphic(Rectangle(120, 20, 150, 100), "Main"));
    view->SetViewScale(2500);
    view->SetViewBinding(pvbMainview);
    view->GetViewGrid().SetMapOrigin(1000.0, 2000.5);
    view->GetViewGrid().SetAnnotationFlags(gasLeft | gasBottom);
    view->GetViewGrid().SetAnnotationMask("#.###");
    view->GetViewGrid().SetStyle(glsLine);

    auto* picture = add(*tpl, new clsPictureGraphic(Rectangle(10, 70, 30, 30), "Logo"));
    picture->SetScaleMode(smIsotropic);
    EXPECT_TRUE(picture->LoadImage(picturePath));

    auto* ellipse = add(*tpl, new clsEllipseGraphic(Rectangle(10, 110, 40, 20), "Pond"));
    ellipse->GetStyle().FillStyle = fsSolid;
    ellipse->GetStyle().BackColour = 0xFFFF00;

    // The same three points serve for the open line and for the closed area, so the two graphics
    // differ in being closed and not in their geometry.
    std::vector<clsDPoint> track = {{60, 110, UNASSIGNED_DOUBLE, 0}, {70, 125, UNASSIGNED_DOUBLE, 0},
                                    {85, 118, UNASSIGNED_DOUBLE, 0}};
    auto* line = add(*tpl, new clsLineGraphic(std::string("Track")));
    line->SetPoints(track.data(), 3);
    auto* area = add(*tpl, new clsLineGraphic(std::string("Field")));
    area->SetPoints(track.data(), 3);
    area->Close();

    auto* bar = add(*tpl, new clsScalebarGraphic(Rectangle(120, 125, 80, 12), "Bar"));
    bar->SetScalebarStyle(sbBar | sbAbove);
    bar->SetUnits(unKm);
    bar->SetDivisions(0.5);
    // The bar lies above the view and so comes earlier in the file. Its section names 'Main'
    // before the section of that view, and the reader can bind the target only after it has read
    // further.
    bar->SetTarget(view);

    auto* arrow = add(*tpl, new clsNorthArrowGraphic(Rectangle(250, 125, 20, 20), "North"));
    arrow->SetNorthArrowOutline(false);
    arrow->SetTarget(view);
    return tpl;
}

// The picture has to be on disk before EveryKind runs, because EveryKind loads it by its path.
std::string WriteMetafile(const std::string& name) {
    const std::vector<std::uint8_t> bytes = ThirtyByteMetafile();
    const std::string path = filePath(name);
    EXPECT_EQ(platform::sys::replaceFileAtomically(path, std::string(bytes.begin(), bytes.end())), 0);
    return path;
}

// The golden file testdata/plot/NAME: equal byte for byte, or written when ORBEL_UPDATE_GOLDEN
// is set.
::testing::AssertionResult MatchesGoldenFile(const std::string& bytes, const std::string& name) {
    const fs::path golden = fs::path(PAGECOMPOSER_TESTDATA) / "plot" / name;
    // The value has to begin with 1; with "0" or "yes" the comparison still runs. In update mode
    // the result is success without comparing, so such a run proves nothing about the writer.
    if (const char* update = std::getenv("ORBEL_UPDATE_GOLDEN"); update && *update == '1') {
        fs::create_directories(golden.parent_path());
        // Binary mode keeps the CR LF as written; text mode would change line ends on Windows.
        std::ofstream(golden, std::ios::binary) << bytes;
        return ::testing::AssertionSuccess();
    }
    const std::string expected = fileBytes(golden.string());
    // The bytes decide. The split into lines below only serves the message, which could not see a
    // difference in the last line end.
    if (expected == bytes) return ::testing::AssertionSuccess();
    const auto a = linesOf(expected), b = linesOf(bytes);
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return ::testing::AssertionFailure() << name << " differs at line " << i + 1 << ": golden \""
                                         << (i < a.size() ? a[i] : "<end>") << "\", written \""
                                         << (i < b.size() ? b[i] : "<end>") << "\"";
}

}  // namespace

// ---- the writer ----

TEST_F(TemplateFile, WritesTheGoldenFilesInAnyLocale) {
    auto empty = pagecomposer_testing::openTemplate();
    const std::string emptyBytes = save(*empty, "empty.lpt");
    EXPECT_TRUE(MatchesGoldenFile(emptyBytes, "empty.lpt"));
    const std::vector<std::string> lines = linesOf(emptyBytes);
    // Guards the index 2 below: without the ASSERT a file that is too short would be read out of
    // range.
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[2], "# 31/12/26 09:05");
    EXPECT_EQ(lines.back(), "# Object descriptions (in draw order)");
    // linesOf drops line ends, so the check of the last line above cannot tell whether the file
    // ends in CR LF. This one can.
    EXPECT_TRUE(emptyBytes.ends_with("(in draw order)\r\n"));

    auto every = EveryKind(WriteMetafile("logo.wmf"));
    const std::string everyBytes = save(*every, "every.lpt");
    EXPECT_TRUE(MatchesGoldenFile(everyBytes, "every-kind.lpt"));
    // The picture's 30 bytes: a line of 28 and one of the 2 left, just before the picture.
    const std::string objects = joined(objectLines(everyBytes));
    // A byte takes two hex digits, so 28 bytes fill 56 digits and the last 2 bytes give '0000'.
    // The section carries a generated name and not logo.wmf, and the search also fixes the one
    // blank line between the two sections.
    EXPECT_NE(objects.find("Begin File '00000001.WMF' 30\n"
                           "    '0100090000030F0000000000030000000000030000001E0003000000'\n"
                           "    '0000'\nEnd\n\nBegin Picture 'Logo'\n"),
              std::string::npos)
        << objects;

    {
        // Made inside a block so that the old locale is back before the test ends. The two
        // templates are the ones saved above, so a difference in the bytes can come only from the
        // locale.
        CommaLocale comma;
        char buffer[16];
        // Shows in a failure message whether the C library really took the comma: "1,5" if one of
        // the locales was installed, "1.5" if not.
        std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
        EXPECT_EQ(save(*empty, "empty-comma.lpt"), emptyBytes) << "the C library writes " << buffer;
        EXPECT_EQ(save(*every, "every-comma.lpt"), everyBytes);
    }
}

// A case builds on a fresh template and passes when its expected lines occur in the saved file one
// directly after the other. A line that must be absent is tested by listing its neighbours as
// adjacent.
TEST_F(TemplateFile, WriterCases) {
    struct Case {
        const char* what;
        std::function<void(PlotTemplate&)> build;
        std::vector<std::string> expected;  // lines that follow each other in the file
    };
    const Case cases[] = {
        {"A4 landscape, white, 20 mm margins",
         [](PlotTemplate& t) { t.GetPage()->SetPortrait(false); },
         {"Begin PageNew", "    Page 9 0 White  \\", "        20.000 20.000 20.000 20.000", "End"}},
        {"user paper",
         [](PlotTemplate& t) { t.GetPage()->SetPaperExtent(500, 700); },
         {"    Page 256 500.000 700.000 White  \\"}},
        {"the page grid in its units",
         [](PlotTemplate& t) {
             // 2500000 mm divided by 1000000 mm per kilometre is 2.5, hence "2.500" in the file.
             // The 10 after it is the major count, left at its default.
             t.GetGrid()->SetUnits(unKm);
             t.GetGrid()->SetInterval(2500000);
         },
         {"Begin Grid", "    Grid Grey unKilometres gsLine gsHeavy \\", "        2.500 10", "End"}},
        {"colours outside the table",
         [](PlotTemplate& t) {
             // A colour without a name is written in hex. Of 0x01000000 just the low 24 bits are
             // written, which gives 0x0 and not the name Black: the name is looked up for the full
             // value, before the high byte is dropped.
             auto* r = pagecomposer_testing::addRect(t, "R", 0, 0);
             r->GetStyle().LineColour = 0x00123456;
             r->GetStyle().ShadowColour = 0x01000000;
         },
         {"Begin Rectangle 'R'", "    Linestyle 0x123456 lsSolid", "    Shadow 0x0"}},
        {"styles outside the table",
         [](PlotTemplate& t) {
             // Styles without a name are written as plain decimal numbers, here 105 for the line
             // and 9 for fsBrindle, while the colours beside them still get their names.
             auto* r = pagecomposer_testing::addRect(t, "R", 0, 0);
             r->GetStyle() = GraphicStyle{0, 0, 0xFF, 0xFFFFFF, kNoColour, 105, fsBrindle};
         },
         {"    Linestyle Black 105", "    Fillstyle Red White 9"}},
        {"no line, no fill and no shadow",
         [](PlotTemplate& t) {
             // The missing back colour alone suppresses the Fillstyle line, although fore colour
             // and solid fill are set. Position 1,2 and size 3 by 4 give the corners (1,2),
             // (1+3,2), (4,2+4) and (1,6), anticlockwise from the lower left.
             auto* r = pagecomposer_testing::addRect(t, "R", 1, 2, 3, 4);
             r->GetStyle() = GraphicStyle{kNoColour, 0, 0xFF, kNoColour, kNoColour, lsSolid, fsSolid};
         },
         {"Begin Rectangle 'R'", "    Rectangle 1.000,2.000 \\", "        4.000,2.000 \\", "        4.000,6.000 \\",
          "        1.000,6.000", "End"}},
        {"a text with an apostrophe and a line feed",
         [](PlotTemplate& t) {
             // In the file the apostrophe becomes a backslash and an apostrophe, and the line feed
             // a backslash and an n. The doubled backslashes in the expected line belong to the
             // C++ literal. With no font set, the Textstyle line ends in an empty string.
             auto* g = add(t, new clsTextGraphic(Rectangle(0, 0, 10, 10), "T"));
             g->SetText("It's\n");
         },
         {"    Textstyle taCentre Black ''", "    Text 'It\\'s\\n'", "End"}},
        {"120 characters in three pieces",
         [](PlotTemplate& t) {
             // A piece holds at most 56 characters, so 120 splits into 56, 56 and 8. A piece that
             // is followed by another ends in a blank and a backslash, and the next one is
             // indented by eight blanks.
             auto* g = add(t, new clsTextGraphic(Rectangle(0, 0, 10, 10), "T"));
             g->SetText(std::string(120, 'x'));
         },
         {"    Text '" + std::string(56, 'x') + "' \\", "        '" + std::string(56, 'x') + "' \\",
          "        '" + std::string(8, 'x') + "'", "End"}},
        {"an escape is never cut",
         [](PlotTemplate& t) {
             // Escaped, the text is 55 + 2 + 1 = 58 characters long. A cut at 56 would part the
             // backslash from its apostrophe, so the first piece stops at 55 and the escape moves
             // whole into the second.
             auto* g = add(t, new clsTextGraphic(Rectangle(0, 0, 10, 10), "T"));
             g->SetText(std::string(55, 'x') + "'y");
         },
         {"    Text '" + std::string(55, 'x') + "' \\", "        '\\'y'"}},
        {"carriage returns and tabs dropped",
         [](PlotTemplate& t) { add(t, new clsTextGraphic(Rectangle(0, 0, 10, 10), "T"))->SetText("a\r\tb"); },
         {"    Textstyle taCentre Black ''", "    Text 'ab'", "End"}},
        {"a text empty once escaped writes no Text line",
         [](PlotTemplate& t) { add(t, new clsTextGraphic(Rectangle(0, 0, 10, 10), "E"))->SetText("\r\t"); },
         {"    Textstyle taCentre Black ''", "End"}},
        {"a polyline of one point writes only its style",
         [](PlotTemplate& t) {
             // One point makes no line, so no Polyline keyword is written. The expected End
             // directly after Linestyle proves that it is absent.
             auto* g = add(t, new clsLineGraphic(std::string("L")));
             const clsDPoint p(1, 1, UNASSIGNED_DOUBLE, 0);
             g->SetPoints(&p, 1);
         },
         {"Begin Polyline 'L'", "    Linestyle Black lsSolid", "End"}},
        {"a closed polyline of three points",
         [](PlotTemplate& t) {
             // Closing the line changes the keyword from Polyline to Polygon. The first point is
             // not repeated at the end, and coordinates keep three decimals and their sign.
             auto* g = add(t, new clsLineGraphic(std::string("L")));
             const clsDPoint p[3] = {{0, 0, UNASSIGNED_DOUBLE, 0}, {10, 0, UNASSIGNED_DOUBLE, 0},
                                     {5, -5.25, UNASSIGNED_DOUBLE, 0}};
             g->SetPoints(p, 3);
             g->Close();
         },
         {"    Polygon 0.000,0.000 \\", "        10.000,0.000 \\", "        5.000,-5.250", "End"}},
        {"an ellipse turned by 90 degrees",
         [](PlotTemplate& t) { add(t, new clsEllipseGraphic(Rectangle(0, 0, 10, 20), "E")); },
         {"    Ellipse 5.000,10.000 10.000 5.000 90.000"}},
        {"a view grid without origin",
         [](PlotTemplate& t) { add(t, new clsViewFrameGraphic(Rectangle(0, 0, 50, 50), "V")); },
         {"    View 1250 0", "    ViewGrid 'none', 'none' 0 '.##', '.##'",
          "        Grid Grey unMetres gsHidden gsHidden \\", "            10.000 0", "End"}},
        {"a scale bar without target",
         [](PlotTemplate& t) { add(t, new clsScalebarGraphic(Rectangle(0, 0, 50, 10), "S")); },
         {"    Scalebar sbTextAndBar 10.000 unMetres ''", "End"}},
        {"a meta-text frame without a server writes no MetaText line",
         [](PlotTemplate& t) { add(t, new clsMetaTextGraphic(Rectangle(0, 0, 50, 10), "M"))->SetText("<X>"); },
         {"    Text '<X>'", "End"}},
        {"a picture without an image",
         [](PlotTemplate& t) { add(t, new clsPictureGraphic(Rectangle(0, 0, 5, 5), "P")); },
         {"        0.000,5.000", "    Picture smAnisotropic", "End"}},
        {"a north arrow without a letter",
         [](PlotTemplate& t) { add(t, new clsNorthArrowGraphic(Rectangle(0, 0, 5, 5), "N"))->SetNorthArrowLetter(""); },
         {"    NorthArrow '' 1 ''", "End"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto tpl = pagecomposer_testing::openTemplate();
        c.build(*tpl);
        const std::vector<std::string> lines = linesOf(save(*tpl, "case" + std::to_string(++n) + ".lpt"));
        // Looks for the expected lines as one unbroken run anywhere in the file; the end iterator
        // means that they were not found, and the message then shows the whole file.
        auto at = std::search(lines.begin(), lines.end(), c.expected.begin(), c.expected.end());
        EXPECT_NE(at, lines.end()) << joined(lines);
    }
}

TEST_F(TemplateFile, AForeignKindIsReportedAndLeftOut) {
    auto tpl = pagecomposer_testing::openTemplate();
    pagecomposer_testing::addRect(*tpl, "Below", 0, 0);
    // A graphic kind of the test library that the writer has no section for.
    auto* foreign = new pagecomposer_testing::RecordingGraphic("Alien", Rectangle(0, 0, 5, 5));
    ASSERT_TRUE(tpl->AddGraphic(foreign, true));
    // The answer has to be set up before the save, because the message box comes up while the file
    // is being written. The save itself still succeeds, which the helper checks.
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "Unknown type of graphic!");
    const std::string bytes = save(*tpl, "foreign.lpt");
    ASSERT_EQ(platform::testing::scriptedPrompter().boxes().size(), 1u);
    EXPECT_EQ(bytes.find("Alien"), std::string::npos);
    EXPECT_NE(bytes.find("Begin Rectangle 'Below'"), std::string::npos);
}

// ---- the reader ----

TEST_F(TemplateFile, ReadsBackWhatItWrote) {
    auto tpl = EveryKind(WriteMetafile("logo.wmf"));
    // Values the file keeps only in part.
    auto* text = find<clsTextGraphic>(*tpl, "Title");
    // The tab and the carriage return are lost on writing and the line feed survives, so
    // "tab\there\r\nnext" comes back as "tabhere\nnext".
    text->SetText("tab\there\r\nnext");
    // The high byte 0x01 is not written, so the colour comes back as 0xABCDEF.
    find(*tpl, "Frame")->GetStyle().ForeColour = 0x01ABCDEF;
    const std::string first = save(*tpl, "first.lpt");

    auto back = open("first.lpt");
    ASSERT_TRUE(back);
    // Reading fills the template with graphics, yet this must not count as a change the user has
    // to save.
    EXPECT_FALSE(back->IsSaveNeeded());
    // An ASSERT, because the loop below indexes both lists with the same number.
    ASSERT_EQ(back->GetGraphics()->GetCount(), tpl->GetGraphics()->GetCount());
    for (std::int32_t i = 0; i < tpl->GetGraphics()->GetCount(); ++i)
        EXPECT_EQ(back->GetGraphics()->At(i)->GetName(), tpl->GetGraphics()->At(i)->GetName());
    EXPECT_EQ(find<clsTextGraphic>(*back, "Title")->GetText(), "tabhere\nnext");
    EXPECT_EQ(find(*back, "Frame")->GetStyle().ForeColour, 0xABCDEFu);
    // The text colour was 0 and comes back as kNoColour, since a rectangle's section has no line
    // that could hold it. The other values survive, apart from the high byte dropped from the fore
    // colour.
    EXPECT_EQ(find(*back, "Frame")->GetStyle(),
              (GraphicStyle{0x0000FF, kNoColour, 0xABCDEF, 0xFFFFFF, 0x808080, 103, fsHatchCross}));
    const clsPage& page = *back->GetPage();
    EXPECT_EQ(page.GetPaperType(), 8);
    EXPECT_FALSE(page.IsPortrait());
    EXPECT_EQ(page.GetPaperColour(), 0xF0F0F0u);
    EXPECT_DOUBLE_EQ(page.GetLeftMargin(), 12.5);
    EXPECT_EQ(back->GetGrid()->GetUnits(), unInches);
    // Compared with a tolerance because the value goes through inches: 6.35 mm is written as 0.25
    // and multiplied by 25.4 again on reading.
    EXPECT_NEAR(back->GetGrid()->GetInterval(), 6.35, 1e-9);
    EXPECT_EQ(back->GetGrid()->GetStyle(), glsDotted);
    EXPECT_EQ(back->GetGrid()->GetMajorCount(), 4);

    auto* view = find<clsViewFrameGraphic>(*back, "Main");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetViewScale(), 2500);
    EXPECT_EQ(view->GetViewBinding(), pvbMainview);
    EXPECT_DOUBLE_EQ(view->GetViewGrid().GetMapOrigin().y, 2000.5);
    EXPECT_EQ(view->GetViewGrid().GetAnnotationFlags(), gasLeft | gasBottom);
    EXPECT_EQ(view->GetViewGrid().GetAnnotationMask(), "#.###");
    auto* bar = find<clsScalebarGraphic>(*back, "Bar");
    // Compares pointers: the bar must refer to the view of the template just read, not to a copy
    // or to the view in the template that was saved.
    EXPECT_EQ(bar->GetTarget(), view);
    EXPECT_EQ(bar->GetScalebarStyle(), sbBar | sbAbove);
    EXPECT_EQ(bar->GetScalebarUnits(), unKm);
    EXPECT_DOUBLE_EQ(bar->GetScalebarDivisions(), 0.5);
    auto* arrow = find<clsNorthArrowGraphic>(*back, "North");
    EXPECT_EQ(arrow->GetTarget(), view);
    EXPECT_FALSE(arrow->GetNorthArrowOutline());
    EXPECT_EQ(find<clsMetaTextGraphic>(*back, "Date")->GetMetaTextServer(), "Tags.DateServer.1");
    auto* picture = find<clsPictureGraphic>(*back, "Logo");
    ASSERT_TRUE(picture->GetImage());
    // The picture's file is not needed for this: the bytes come from the File section inside the
    // template.
    EXPECT_EQ(picture->GetImage()->GetBits(), ThirtyByteMetafile());
    EXPECT_EQ(picture->GetScaleMode(), smIsotropic);
    auto* ellipse = find<clsEllipseGraphic>(*back, "Pond");
    EXPECT_EQ(ellipse->GetAngle(), find<clsEllipseGraphic>(*tpl, "Pond")->GetAngle());
    EXPECT_TRUE(find(*back, "Field")->IsClosed());
    EXPECT_FALSE(find(*back, "Track")->IsClosed());

    // What was read writes the same file again.
    EXPECT_EQ(save(*back, "second.lpt"), first);
}

// The texts are written by hand so that they can hold what the writer does not produce: numbers
// for names, the old page line, wrong token counts, nesting. A case states whether opening
// succeeds and, if so, what the template must then hold.
TEST_F(TemplateFile, ReaderCases) {
    // The page and grid blocks a file may hold, names given as numbers.
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        std::function<void(PlotTemplate&)> check;
    };
    std::string points = "Begin Polyline 'Long'\nPolyline";
    // One point to a line, the coordinates being i and i % 7. A trailing backslash carries the
    // statement on to the next line; the last point, 499, has none, and there the statement ends.
    for (int i = 0; i < 500; ++i) points += " " + std::to_string(i) + "," + std::to_string(i % 7) + (i < 499 ? " \\\n" : "\n");
    points += "End\n";
    const Case cases[] = {
        {"user paper of a standard size is that paper",
         "Begin PageNew\nPage 256 210.000 297.000 0xffffff \\\n 10 11 12 13\nEnd\n", true,
         [](PlotTemplate& t) {
             // Type 256 stands for a user size, but 210 by 297 is recognised as paper 9 in
             // portrait. The four margins follow the colour, and the fourth, 13, is the bottom
             // one.
             EXPECT_EQ(t.GetPage()->GetPaperType(), 9);
             EXPECT_TRUE(t.GetPage()->IsPortrait());
             EXPECT_DOUBLE_EQ(t.GetPage()->GetBottomMargin(), 13);
         }},
        {"the old page line",
         "Begin Page\nPage 0xff 500 700 1 2 3 4\nEnd\n", true,
         [](PlotTemplate& t) {
             // The old line has no paper type: colour, width, height and four margins. 500 by 700
             // matches no standard size, so the type becomes user paper.
             EXPECT_EQ(t.GetPage()->GetPaperType(), kUserPaper);
             EXPECT_DOUBLE_EQ(t.GetPage()->GetPaperWidth(), 500);
             EXPECT_EQ(t.GetPage()->GetPaperColour(), 0xFFu);
             EXPECT_DOUBLE_EQ(t.GetPage()->GetLeftMargin(), 1);
         }},
        {"a grid with a unit and a style that are no such thing keeps them",
         "Begin Grid\nGrid 0xff 9 7 2 \\\n 3.5 -4\nEnd\n", true,
         [](PlotTemplate& t) {
             // 9 is no unit and 7 is no style, so those two keep what the grid had, while the
             // other values on the same line are still taken. A major count of -4 is read as 4.
             EXPECT_EQ(t.GetGrid()->GetColour(), 0xFFu);
             EXPECT_EQ(t.GetGrid()->GetUnits(), unMm);
             EXPECT_EQ(t.GetGrid()->GetStyle(), glsLine);
             EXPECT_EQ(t.GetGrid()->GetMajorStyle(), glsHeavy);
             EXPECT_DOUBLE_EQ(t.GetGrid()->GetInterval(), 3.5);
             EXPECT_EQ(t.GetGrid()->GetMajorCount(), 4);
         }},
        {"a Fillstyle of two tokens is no fill; no Linestyle is no line",
         "Begin Rectangle 'R'\nFillstyle 0xff 1\nEnd\n", true,
         [](PlotTemplate& t) {
             // Leaving out Linestyle means no line rather than the default line, so a style read
             // from a file starts out with no colours set.
             EXPECT_EQ(find(t, "R")->GetStyle(),
                       (GraphicStyle{kNoColour, kNoColour, kNoColour, kNoColour, kNoColour, 0, 0}));
         }},
        {"headers and keywords in lower case",
         "begin text 't'\ntextstyle 0 0xff 'Arial, 9'\ntext 'hello'\nrectangle 0,0 9,0 9,9 0,9\nend\n", true,
         [](PlotTemplate& t) {
             auto* g = find<clsTextGraphic>(t, "t");
             ASSERT_TRUE(g);
             EXPECT_EQ(g->GetText(), "hello");
             EXPECT_EQ(g->GetFontSpec(), "Arial, 9");
             EXPECT_EQ(g->GetTextAlign(), taLeft);
             EXPECT_EQ(g->GetStyle().TextColour, 0xFFu);
         }},
        {"corners given clockwise are put anticlockwise",
         "Begin Rectangle 'R'\nRectangle 0,9 9,9 9,0 0,0\nEnd\n", true,
         [](PlotTemplate& t) {
             // The file gives the upper left corner first and goes clockwise. After reading,
             // corner 0 is the lower left one and corner 2 lies opposite to it.
             auto* r = find<clsRectGraphic>(t, "R");
             EXPECT_DOUBLE_EQ(r->Corner(0).x, 0);
             EXPECT_DOUBLE_EQ(r->Corner(0).y, 0);
             EXPECT_DOUBLE_EQ(r->Corner(2).y, 9);
         }},
        {"Legend and unknown sections are skipped whole",
         "Begin Legend 'L'\nBegin Rectangle 'Inner'\nEnd\nEnd\nBegin Gadget\nLinestyle 1 1\nEnd\n"
         "Begin Rectangle 'After'\nEnd\n",
         true,
         [](PlotTemplate& t) { EXPECT_EQ(pagecomposer_testing::drawOrder(t), std::vector<std::string>{"After"}); }},
        {"a scale bar names a later view in another case; another names none",
         "Begin Scalebar 'S'\nScalebar 1 0 3 'main'\nEnd\nBegin Scalebar 'Lost'\nScalebar 1 0 3 'nowhere'\nEnd\n"
         "Begin Rectangle 'main'\nEnd\nBegin View 'MAIN'\nView 5000 2\nEnd\n",
         true,
         [](PlotTemplate& t) {
             // The target is looked up once later sections are known and without regard to case.
             // The rectangle 'main' matches the spelling exactly and is passed over, since it is
             // not a view.
             auto* bar = find<clsScalebarGraphic>(t, "S");
             ASSERT_TRUE(bar);
             EXPECT_EQ(bar->GetTarget(), find(t, "MAIN"));
             EXPECT_EQ(bar->GetScalebarUnits(), unKm);
             EXPECT_EQ(find<clsScalebarGraphic>(t, "Lost")->GetTarget(), nullptr);
             EXPECT_EQ(find<clsViewFrameGraphic>(t, "MAIN")->GetViewBinding(), pvbSelection);
         }},
        {"a polygon of two points stays open",
         "Begin Polyline 'P'\nPolygon 0,0 5,5\nEnd\n", true,
         [](PlotTemplate& t) {
             // Closing needs at least three points. Both points are kept, but the line is left
             // open.
             auto* line = find<clsLineGraphic>(t, "P");
             EXPECT_EQ(line->GetPointCount(), 2);
             EXPECT_FALSE(line->IsClosed());
         }},
        {"a polyline of 500 points", points, true,
         [](PlotTemplate& t) {
             auto* line = find<clsLineGraphic>(t, "Long");
             ASSERT_EQ(line->GetPointCount(), 500);
             EXPECT_DOUBLE_EQ(line->GetPoints()[499].x, 499);
             EXPECT_DOUBLE_EQ(line->GetPoints()[499].y, 499 % 7);
         }},
        {"an ellipse in degrees; lines that do not fit change nothing",
         "Begin Ellipse 'E'\nEllipse 1,2 3 4 -270\nEllipse 1 2 3\nEllipse 1,2 x 4 5\nNorthArrow 'N' 1 ''\nEnd\n", true,
         [](PlotTemplate& t) {
             // -270 degrees is the same direction as 90, a quarter turn, and 0x40000000 is a
             // quarter of 2^32. The later Ellipse lines and the NorthArrow line do not fit here
             // and are passed over without failing the read.
             auto* e = find<clsEllipseGraphic>(t, "E");
             EXPECT_EQ(e->GetAngle(), 0x40000000);
             EXPECT_DOUBLE_EQ(e->GetRadiusB(), 4);
         }},
        {"a Picture naming a file no section wrote has no image",
         "Begin Picture 'P'\nPicture 0 'absent.wmf'\nEnd\n", true,
         [](PlotTemplate& t) {
             // A missing image does not fail the read, and the scale mode on the same line is
             // still taken.
             auto* p = find<clsPictureGraphic>(t, "P");
             EXPECT_EQ(p->GetImage(), nullptr);
             EXPECT_EQ(p->GetScaleMode(), smClip);
         }},
        {"an unnamed graphic takes its kind's name", "Begin Rectangle\nEnd\nBegin Polyline\nEnd\n", true,
         [](PlotTemplate& t) {
             EXPECT_EQ(pagecomposer_testing::drawOrder(t), (std::vector<std::string>{"Rect", "Line"}));
         }},
        {"names the file holds twice, in any case, are made unique",
         "Begin Rectangle 'box'\nEnd\nBegin Rectangle 'BOX'\nEnd\nBegin Rectangle 'Box1'\nEnd\n", true,
         [](PlotTemplate& t) {
             // 'box' and 'BOX' clash, and it is the earlier one that gets a number. 'box1' is
             // already taken by 'Box1' further down in the file, so the result is "box2".
             EXPECT_EQ(pagecomposer_testing::drawOrder(t), (std::vector<std::string>{"box2", "BOX", "Box1"}));
         }},
        {"only the header", "# Orbel GIS Printing Template File\nDefine Black 0x0\n", true,
         [](PlotTemplate& t) {
             // With no sections in the file the page and the grid keep their defaults: paper 9 and
             // an interval of 5.
             EXPECT_EQ(t.GetGraphics()->GetCount(), 0);
             EXPECT_EQ(t.GetPage()->GetPaperType(), 9);
             EXPECT_DOUBLE_EQ(t.GetGrid()->GetInterval(), 5);
         }},
        {"an End at the outer level fails", "Begin Rectangle 'R'\nEnd\nEnd\n", false, nullptr},
        {"a section inside a graphic fails", "Begin Rectangle 'R'\nBegin Text 'T'\nEnd\nEnd\n", false, nullptr},
        {"a line at the outer level fails", "Linestyle 1 1\n", false, nullptr},
        {"a broken string fails", "Begin Text 'T'\nText 'open\nEnd\n", false, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto tpl = read(c.text, "case" + std::to_string(++n) + ".lpt");
        EXPECT_EQ(tpl != nullptr, c.ok);
        // A failed read gives a null template, and the failing cases have no check, so both have
        // to be tested before the call.
        if (tpl && c.check) c.check(*tpl);
    }
}

TEST_F(TemplateFile, ABrokenSectionDiscardsEveryLaterGraphic) {
    ASSERT_EQ(platform::sys::replaceFileAtomically(
                  filePath("broken.lpt"),
                  "Begin View 'V'\nEnd\nBegin Scalebar 'S'\nScalebar 0 1 2 'v'\nEnd\n"
                  "Begin NorthArrow 'Broken'\nNorthArrow 'N' 1 'V'\nBegin X\nEnd\nEnd\n"
                  "Begin Grid\nGrid 0xff 0 1 1 2 3\nEnd\nBegin Rectangle 'B'\nEnd\n"),
              0);
    // Runs the template reader directly on a structured file reader, because a template throws
    // everything away on failure and the partial result would not be visible. Creating the object
    // works through the registration made in SetUp.
    Ptr<structread::IStructuredFileReader> reader;
    ASSERT_EQ(platform::com::Runtime::create(structread::CLSID_StructuredFileReader, platform::com::CLSCTX_INPROC_SERVER,
                                             nullptr, structread::IID_IStructuredFileReader, reader.put_void()),
              S_OK);
    ASSERT_EQ(reader->Open(filePath("broken.lpt").c_str()), S_OK);
    clsPage page;
    clsPlotGrid grid;
    clsGraphicList graphics;
    // The list has to own what the reader appends, since no template is there to delete it.
    graphics.SetOwnsGraphics(true);
    EXPECT_FALSE(clsTemplateReader(reader.get()).Read(&page, &grid, &graphics));
    // What came before the broken section stays for the caller to discard, its targets bound.
    ASSERT_EQ(graphics.GetCount(), 2);
    EXPECT_EQ(graphics.At(0)->GetName(), "V");
    EXPECT_EQ(dynamic_cast<clsScalebarGraphic*>(graphics.At(1))->GetTarget(), graphics.At(0));
    // Still the default colour and not 0xFF: the Grid section comes after the broken one and was
    // not applied.
    EXPECT_EQ(grid.GetColour(), 0xC0C0C0u);

    // The template drops all of it, and what it held before.
    auto tpl = pagecomposer_testing::openTemplate();
    pagecomposer_testing::addRect(*tpl, "Old", 0, 0);
    EXPECT_FALSE(tpl->Open(filePath("broken.lpt")));
    // A failed open leaves the template closed and without a graphic list, so a caller must not go
    // on using the one it had before.
    EXPECT_FALSE(tpl->IsOpen());
    EXPECT_EQ(tpl->GetGraphics(), nullptr);
}

// ---- what the file keeps that it used to lose ----

TEST_F(TemplateFile, EveryScalebarStyleSurvivesSaveAndReopen) {
    auto tpl = pagecomposer_testing::openTemplate();
    // A style is put into the name of its bar, "S0" to "S6", so the lookup after reading pairs a
    // value with the bar it was set on whatever the order in the file.
    for (std::int32_t style = 0; style <= 6; ++style)
        add(*tpl, new clsScalebarGraphic(Rectangle(0, 0, 50, 10), "S" + std::to_string(style)))
            ->SetScalebarStyle(style);
    save(*tpl, "bars.lpt");
    auto back = open("bars.lpt");
    ASSERT_TRUE(back);
    for (std::int32_t style = 0; style <= 6; ++style)
        EXPECT_EQ(find<clsScalebarGraphic>(*back, "S" + std::to_string(style))->GetScalebarStyle(), style);
}

TEST_F(TemplateFile, NamesAndTextsOfAnyCharactersReadBackEqual) {
    auto tpl = pagecomposer_testing::openTemplate();
    // A backslash at the very end is the hard case: written undoubled it would escape the closing
    // apostrophe, and the string would run on past its end.
    auto* view = add(*tpl, new clsViewFrameGraphic(Rectangle(0, 0, 50, 50), "O'Brien's \\"));
    view->GetViewGrid().SetAnnotationMask("#'\\");
    auto* text = add(*tpl, new clsTextGraphic(Rectangle(0, 0, 50, 50), "ends in \\"));
    std::string long_text;
    // Every seventh character is a line feed; the others run through a, b, backslash, apostrophe
    // and double quote by i % 5. The pattern repeats only after 35 characters, so over 5000
    // characters the escapes meet the cuts between pieces at many different places.
    for (int i = 0; i < 5000; ++i) long_text += "ab\\'\"\n"[i % 7 == 6 ? 5 : i % 5];
    text->SetText(long_text);
    text->SetFontSpec("Font 'quoted', 10");
    auto* bar = add(*tpl, new clsScalebarGraphic(Rectangle(0, 0, 50, 10), "bar \\'"));
    // The file refers to the view by its name, so the target is found only if the name is escaped
    // and read back the same way in both sections.
    bar->SetTarget(view);
    auto* meta = add(*tpl, new clsMetaTextGraphic(Rectangle(0, 0, 50, 10), "\"m\""));
    meta->SetMetaTextServer("It's.Server\\");
    save(*tpl, "names.lpt");

    auto back = open("names.lpt");
    ASSERT_TRUE(back);
    EXPECT_EQ(pagecomposer_testing::drawOrder(*back), pagecomposer_testing::drawOrder(*tpl));
    auto* backText = find<clsTextGraphic>(*back, "ends in \\");
    ASSERT_TRUE(backText);
    EXPECT_EQ(backText->GetText(), long_text);
    EXPECT_EQ(backText->GetFontSpec(), "Font 'quoted', 10");
    auto* backView = find<clsViewFrameGraphic>(*back, "O'Brien's \\");
    ASSERT_TRUE(backView);
    EXPECT_EQ(backView->GetViewGrid().GetAnnotationMask(), "#'\\");
    EXPECT_EQ(find<clsScalebarGraphic>(*back, "bar \\'")->GetTarget(), backView);
    EXPECT_EQ(find<clsMetaTextGraphic>(*back, "\"m\"")->GetMetaTextServer(), "It's.Server\\");
}

TEST_F(TemplateFile, EmbeddedFilesStayInTheReadsOwnFolder) {
    // Twelve digits make 6 bytes, the length stated in the File lines below and the size looked
    // for in the check of /tmp/x.
    const std::string hex = "'010009000003'";
    const fs::path outside = platform::testing::testHome() / "x";
    const fs::path tmp = platform::sys::tempFolder();
    for (const char* name : {"../x", "/tmp/x", "a\\\\b", ".hidden", "sub/x", ""}) {
        SCOPED_TRACE(name);
        const std::string text = std::string("Begin File '") + name + "' 6\n" + hex + "\nEnd\n" +
                                 "Begin Picture 'P'\nPicture 0 '" + name + "'\nEnd\n";
        // A refused name costs the embedded file and the picture's image, not the whole read: the
        // template still opens and the picture is there.
        auto tpl = read(text);
        ASSERT_TRUE(tpl);
        EXPECT_EQ(find<clsPictureGraphic>(*tpl, "P")->GetImage(), nullptr);
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_FALSE(fs::exists(tmp / "x"));  // beside the read's folder
        // The name /tmp/x may belong to something else on the machine, so only a regular file of
        // exactly 6 bytes counts as written by the test. The first test also keeps file_size from
        // throwing when nothing is there.
        EXPECT_FALSE(fs::is_regular_file(fs::path("/tmp/x")) && fs::file_size("/tmp/x") == 6);
    }
    // A picture line pulls in nothing from elsewhere, whatever it names.
    auto tpl = read("Begin Picture 'P'\nPicture 0 '/etc/hostname'\nEnd\nBegin Picture 'Q'\nPicture 0 '" +
                    WriteMetafile("mine.wmf") + "'\nEnd\n");
    ASSERT_TRUE(tpl);
    EXPECT_EQ(find<clsPictureGraphic>(*tpl, "P")->GetImage(), nullptr);
    // This path leads to an existing metafile that loads well in EveryKind, so the missing image
    // comes from the reader not following the path and not from a bad file.
    EXPECT_EQ(find<clsPictureGraphic>(*tpl, "Q")->GetImage(), nullptr);
    // Whatever a read embedded is gone once it ends.
    std::vector<platform::sys::FolderEntry> left;
    platform::sys::listFolder(tmp, left);
    // Entries starting with "lpt" are taken for the folders of a read. The reads above have ended
    // by now, whether they kept their embedded file or not.
    for (const auto& entry : left) EXPECT_FALSE(entry.name.starts_with("lpt")) << entry.name;
}

TEST_F(TemplateFile, EmbeddedFileDataLinesThatDoNotFitAreSkipped) {
    const auto bytes = ThirtyByteMetafile();
    std::string data;
    // Turns a byte into two upper case digits, high half first: 0x1E gives "1E".
    for (std::uint8_t b : bytes) {
        static constexpr char digits[] = "0123456789ABCDEF";
        data += digits[b >> 4];
        data += digits[b & 15];
    }
    // The data is cut after 30 digits, or 15 bytes, and lines that do not fit are put between the
    // halves: one digit, no digits at all, lower case digits, and a number that is no string. The
    // stated length of 30 counts the good bytes alone.
    const std::string text = "Begin File 'A.WMF' 30\n'" + data.substr(0, 30) + "'\n'0'\n'zz'\n'abcd'\n7\n" +
                             "'" + data.substr(30) + "'\nEnd\nBegin Picture 'P'\nPicture 2 'A.WMF'\nEnd\n";
    auto tpl = read(text);
    ASSERT_TRUE(tpl);
    auto* picture = find<clsPictureGraphic>(*tpl, "P");
    ASSERT_TRUE(picture->GetImage());
    // One byte taken from a line in between would shift the second half, so equality shows that
    // those lines added nothing.
    EXPECT_EQ(picture->GetImage()->GetBits(), bytes);
}

// ---- a failed write ----

TEST_F(TemplateFile, AWriteCutAtAnyLineLeavesTheOldFile) {
    auto tpl = EveryKind(WriteMetafile("logo.wmf"));
    const std::string path = filePath("plan.lpt");
    const std::string old = save(*tpl, "plan.lpt");
    // Makes the template differ from the saved file, so that a save that went through by mistake
    // would show in the bytes.
    pagecomposer_testing::addRect(*tpl, "Added", 0, 0);
    ASSERT_TRUE(tpl->IsSaveNeeded());
    // The loop below expects a fault for every n up to this number, so it must not exceed the
    // number of writes that a save makes.
    const auto lines = static_cast<int>(linesOf(old).size()) + 6;  // the new rectangle's lines
    for (int n = 1; n <= lines; ++n) {
        SCOPED_TRACE(n);
        platform::sys::FaultPlan plan;
        // The n-th write fails, and only writes count. Going through n therefore breaks the save
        // once at each place from the header to the new rectangle.
        plan.failAt = n;
        plan.kinds = platform::sys::fileCallBit(platform::sys::FileCall::write);
        plan.cut = true;
        plan.crash = false;
        // Lasts until the end of this round, so the faults do not add up and the save after the
        // loop runs without them. Whether the fault struck is read from the guard's plan, not from
        // the local one.
        platform::sys::ScopedFaults faults(plan);
        EXPECT_FALSE(tpl->Save());
        EXPECT_TRUE(faults.plan.faulted);
        // The change must still count as unsaved, or the user could close the template and lose
        // it.
        EXPECT_TRUE(tpl->IsSaveNeeded());
        EXPECT_EQ(fileBytes(path), old);
    }
    std::vector<platform::sys::FolderEntry> entries;
    platform::sys::listFolder(platform::testing::testHome(), entries);
    // Looked at once after the loop, so a temporary file left by one of the failed saves is enough
    // to fail the test.
    for (const auto& entry : entries) EXPECT_FALSE(entry.name.ends_with(".tmp")) << "left behind: " << entry.name;
    // With room on the disk the new file replaces the old one.
    EXPECT_TRUE(tpl->Save());
    EXPECT_FALSE(tpl->IsSaveNeeded());
    EXPECT_NE(fileBytes(path).find("Begin Rectangle 'Added'"), std::string::npos);
}

// Needs neither the registry nor the pinned clock. The time in the header may therefore differ
// between the two writes, which is why the results are compared by length and not by content.
TEST(TemplateWriter, StopsAtTheNextCheckpointAfterAFailedLine) {
    class FailingFile : public platform::sys::MemoryFile {
    public:
        void Write(const void* buffer, std::uint32_t count) override {
            // Fails exactly one write, before a byte of it is stored, and accepts later ones. If
            // the second rectangle is missing, it is because the writer stopped and not because
            // the file refused. With failAt left at 0 no write fails, since the count starts at 1.
            if (++writes == failAt) throw platform::sys::FileException(platform::sys::FileException::diskFull);
            MemoryFile::Write(buffer, count);
        }
        int writes = 0;
        int failAt = 0;
    };
    clsPage page;
    clsPlotGrid grid;
    clsGraphicList graphics;
    graphics.SetOwnsGraphics(true);
    graphics.Append(new clsRectGraphic(Rectangle(0, 0, 1, 1), "A"));
    graphics.Append(new clsRectGraphic(Rectangle(0, 0, 1, 1), "B"));
    // A first run without a failure, made to count the writes and to get the full length to
    // compare with.
    FailingFile whole;
    EXPECT_TRUE(clsTemplateWriter(whole).Write(page, grid, graphics));
    const std::string all(whole.data.begin(), whole.data.end());
    // A corner line of the first rectangle fails: its block is finished, the next one never
    // begun. The last eight lines are the second rectangle's.
    FailingFile cut;
    // The last 8 writes belong to B, and the 8 before them to A: Begin, Linestyle, four corners,
    // End and a blank line. Twelve before the last is A's second corner.
    cut.failAt = whole.writes - 12;
    EXPECT_FALSE(clsTemplateWriter(cut).Write(page, grid, graphics));
    const std::string part = cut.Text();
    EXPECT_NE(part.find("Begin Rectangle 'A'"), std::string::npos);
    EXPECT_TRUE(part.ends_with("End\r\n\r\n"));
    EXPECT_EQ(part.find("Begin Rectangle 'B'"), std::string::npos);
    // The missing parts are B's whole block and the failed corner line: 8 blanks, "1.000,0.000"
    // with 11 characters, a blank with a backslash, and CR LF, which is 8 + 11 + 2 + 2 = 23.
    EXPECT_EQ(part.size(), all.size() - all.substr(all.find("Begin Rectangle 'B'")).size() - 23);
}
