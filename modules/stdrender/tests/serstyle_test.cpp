// What the standard renderer's THICKLINE, BOXEDTEXT and MULTIBANDLINE styles draw, call by
// call on a recording device context, and which of their sections load.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "modules/common/tests/renderer_testing.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/syscolours.h"

namespace serstyle_test {

namespace com = platform::com;
namespace gdi = platform::gdi;
using rendertest::Load;
using rendertest::Polyline;
using rendertest::Recording;
using rendertest::RenderObject;
using rendertest::WriteStyles;
using Calls = std::vector<std::string>;

// The body must bring its own indentation and line ends, since only the Begin and End lines are
// added here. In Band the OFFSET line is written ahead of the segments.
std::string Segment(const std::string& body) { return "  Begin SEGMENT\n" + body + "  End\n"; }
std::string Band(const std::string& body) { return " Begin BAND\n" + body + " End\n"; }
// The header has no fourth item, so these styles load without a name.
std::string MultiBand(int number, const std::string& bands) {
    return "Begin STYLE MULTIBANDLINE " + std::to_string(number) + "\n" + bands + "End\n";
}

// One file holds styles 1 to 13, and the drawing cases pick theirs by number. The lengths are
// chosen against the polylines: 1000 outlasts a 20-pixel corner, so one colour covers it, while 10
// changes colour along the way. Style 10 has only lengths of zero or less, and style 12 asks for
// 30000 / 0.000001 pieces, far above MAX_BAND_PIECES.
const std::string kStyles =
    "Begin STYLE THICKLINE 1\nEnd\n"
    "Begin STYLE THICKLINE 2\n LINETHICKNESS = 2.7\n EDGETHICKNESS = -1.9\nEnd\n"
    "Begin STYLE THICKLINE 3\n LINECOLOR = 0x80000005\n EDGECOLOR = 0xFF00\nEnd\n"
    "Begin STYLE BOXEDTEXT 4 'Label'\n TEXTCOLOR = 0\n BACKGROUNDCOLOR = 0xFFFF\n BORDERCOLOR = 0xFF0000\nEnd\n" +
    MultiBand(5, Band(Segment("   COLOR = 0xFF\n   THICKNESS = 2\n   LENGTH = 1000\n"))) +
    MultiBand(6, Band(Segment("   COLOR = 0xFF\n   LENGTH = 10\n") + Segment("   COLOR = 0xFF00\n   LENGTH = 10\n"))) +
    MultiBand(7, Band(Segment("   LENGTH = 100\n   TEXT = 'Banks'\n   TEXTCOLOR = 0xFF\n"))) +
    MultiBand(8, Band(" OFFSET = 2\n" + Segment("   LENGTH = 1000\n"))) +
    MultiBand(9, Band(" OFFSET = -2\n" + Segment("   LENGTH = 1000\n   THICKNESS = 1.9\n")) +
                     Band(Segment("   COLOR = 0xFF00\n   LENGTH = 1000\n"))) +
    MultiBand(10, Band(Segment("   COLOR = 0xFF\n   THICKNESS = 2\n   LENGTH = 0\n") + Segment("   LENGTH = -5\n"))) +
    MultiBand(11, Band("")) +
    MultiBand(12, Band(Segment("   COLOR = 0xFF\n   LENGTH = 0.000001\n"))) +
    MultiBand(13, Band(" OFFSET = 2\n" + Segment("   LENGTH = 100000\n")));

class StandardStyles : public ::testing::Test {
protected:
    // The modules are registered before the renderer is made, because it is looked up by the
    // program name that the registration writes. A failed ASSERT here keeps the test body from
    // running with a null renderer.
    void SetUp() override {
        ASSERT_EQ(rendertest::RegisterModule(STRUCTREAD_MODULE), S_OK);
        ASSERT_EQ(rendertest::RegisterModule(STDRENDER_MODULE), S_OK);
        renderer = rendertest::MakeRenderer("StandardExternalRenderer");
        ASSERT_TRUE(renderer);
        ASSERT_EQ(Load(renderer.get(), WriteStyles("styles.cfg", kStyles)), S_OK);
    }
    // One Draw on a fresh recording; what it drew. The device context holds the pen, brush
    // and font it held before: no object of the draw is left selected.
    Calls Draw(RenderObject* object, std::int32_t styleID) {
        Recording recording;
        // The handles are taken before the draw and compared after it. A style that deleted its
        // pen or font while it was still selected, or forgot to select the old one back, would
        // show up here.
        const gdi::Handle pen = recording.dc().GetCurrentObject(gdi::OBJ_PEN);
        const gdi::Handle font = recording.dc().GetCurrentObject(gdi::OBJ_FONT);
        renderer->put_hDC(recording.handle());
        // The drawn object serves as its own transform. Draw answers E_FAIL while none is set.
        renderer->putref_Transform(object);
        EXPECT_EQ(renderer->Draw(object, styleID, nullptr), S_OK);
        EXPECT_EQ(recording.dc().GetCurrentObject(gdi::OBJ_PEN), pen);
        EXPECT_EQ(recording.dc().GetCurrentObject(gdi::OBJ_FONT), font);
        // The transform is taken back so that the renderer does not keep the object beyond this
        // call.
        renderer->putref_Transform(nullptr);
        return recording.Calls();
    }

    // A new fixture is built for each test, so styles loaded in one test do not reach the next.
    com::Ptr<IExternalRenderer> renderer;
};

// The height of the renderer's text font template on the device.
int TemplateHeight() {
    // The height is measured instead of written as a number because it depends on the font the
    // platform picks. The negative lfHeight asks for a character height of 12, while tmHeight is
    // the height of the whole cell and can be larger.
    auto dc = gdi::DeviceContext::memory();
    gdi::LogFont lf;
    lf.lfHeight = -12;
    lf.lfWeight = 400;
    lf.lfFaceName = "Arial";
    const gdi::Handle font = gdi::CreateFontIndirect(lf);
    const gdi::Handle old = dc->SelectObject(font);
    gdi::TextMetric metric;
    dc->GetTextMetrics(metric);
    // The old font goes back first, as a font must not be deleted while a device context has it
    // selected.
    dc->SelectObject(old);
    gdi::DeleteObject(font);
    return metric.tmHeight;
}

TEST_F(StandardStyles, EachTypeDrawsItsPensPointsAndTexts) {
    // Style 3 gives its line colour as 0x80000005. The high bit marks a system colour and the low
    // part is its index, here 5, so the expected pen colour is asked of the system.
    const std::string window = rendertest::Hex(gdi::GetSysColor(5));
    // A label on a band at y = 0 starts half its height above the band. The division drops the
    // remainder: a height of 15 gives -7.
    const std::string up = std::to_string(-(TemplateHeight() / 2));
    // Align 6 is centred text, so the x of a label is the middle of its piece: 50 for the piece
    // from 0 to 100. TEXTCOLOR 0xFF prints as #0000FF and is red, because a GDI colour has red in
    // its low byte.
    const std::string label = "'Banks' #0000FF on #FFFFFF opaque align 6";
    const std::vector<std::int32_t> corner = {0, 0, 10, 0, 10, 10};
    std::vector<std::int32_t> long_line;
    // The points lie one pixel apart from 0,0 to 2047,0, which makes 2047 edges.
    for (int i = 0; i < 2048; ++i) long_line.insert(long_line.end(), {i, 0});
    struct Case {
        const char* name;
        std::int32_t style;
        std::vector<std::int32_t> points;
        bool closed;
        Calls calls;
    };
    // Style 2 truncates 2.7 to 2 and -1.9 to -1, so the edge pen is 2 + 1 = 3 wide. In the closed
    // band a 10-long segment ends exactly on a corner and leaves a zero-length line there. On the
    // diagonal it reaches 10 - 7.07 = 2.93, truncated to 2,2, and the next colour takes the rest.
    // A positive offset lies to the left of the direction of travel: 2 moves the corner 10,0 to
    // 12,-2, and -2 moves it to 8,2.
    const Case cases[] = {
        {"THICKLINE defaults: a 3-pixel red line on a 4-pixel black edge", 1, corner, false,
         {"pen 4 #000000", "polyline 0,0 10,0 10,10", "pen 3 #0000FF", "polyline 0,0 10,0 10,10"}},
        {"widths truncated toward zero and added as magnitudes", 2, {0, 0, 20, 0}, false,
         {"pen 3 #000000", "polyline 0,0 20,0", "pen 2 #0000FF", "polyline 0,0 20,0"}},
        {"a closed polyline adds its closing edge; a system colour", 3, corner, true,
         {"pen 4 #00FF00", "polyline 0,0 10,0 10,10", "line 10,10 0,0", "pen 3 " + window, "polyline 0,0 10,0 10,10",
          "line 10,10 0,0"}},
        {"a segment longer than the polyline draws it in its colour alone", 5, corner, false,
         {"pen 2 #0000FF", "line 0,0 10,0", "line 10,0 10,10"}},
        {"segments take turns along the band", 6, {0, 0, 30, 0}, false,
         {"pen 0 #0000FF", "line 0,0 10,0", "pen 0 #00FF00", "line 10,0 20,0", "pen 0 #0000FF", "line 20,0 30,0"}},
        {"a closed band walks its closing edge too", 6, {0, 0, 10, 0, 10, 10}, true,
         {"pen 0 #0000FF", "line 0,0 10,0", "line 10,0 10,0", "pen 0 #00FF00", "line 10,0 10,10", "line 10,10 10,10",
          "pen 0 #0000FF", "line 10,10 2,2", "pen 0 #00FF00", "line 2,2 0,0"}},
        // Each piece longer than the text's width + 10 carries it; the 30-pixel piece does not.
        {"segment texts on the pieces long enough", 7, {0, 0, 200, 0, 200, 30}, false,
         {"pen 0 #000000", "line 0,0 100,0", "text 50," + up + " " + label, "pen 0 #000000", "line 100,0 200,0",
          "text 150," + up + " " + label, "line 200,0 200,0", "pen 0 #000000", "line 200,0 200,30"}},
        {"an offset band runs beside the polyline", 8, corner, false,
         {"pen 0 #000000", "line 0,-2 12,-2", "line 12,-2 12,10"}},
        {"bands in file order, the second on the polyline itself", 9, corner, false,
         {"pen 1 #000000", "line 0,2 8,2", "line 8,2 8,10", "pen 0 #00FF00", "line 0,0 10,0", "line 10,0 10,10"}},
        {"a band that cannot advance draws the polyline in its first colour", 10, {0, 0, 30, 0}, false,
         {"pen 2 #0000FF", "polyline 0,0 30,0"}},
        {"a band without segments draws nothing", 11, corner, false, {}},
        {"a pattern too fine to walk draws the polyline whole", 12, {0, 0, 30000, 0}, false,
         {"pen 0 #0000FF", "polyline 0,0 30000,0"}},
    };
    // The whole call list is compared, so an extra call, a missing one or a changed order fails
    // the case named in the trace.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = Polyline(c.points, c.closed);
        EXPECT_EQ(Draw(line.get(), c.style), c.calls);
    }
    // An offset band of more points than an offset buffer takes lies on the polyline.
    auto many = Polyline(long_line);
    // Style 13 has an offset of 2, so y would be -2 if the offset were applied. Its segment of
    // 100000 outlasts the polyline, which leaves a single pen.
    const Calls drawn = Draw(many.get(), 13);
    // One pen call and 2047 lines make 2048. The check must stop the test on a mismatch, since
    // index 2047 is read below.
    ASSERT_EQ(drawn.size(), 2048u);
    EXPECT_EQ(drawn[1], "line 0,0 1,0");
    EXPECT_EQ(drawn[2047], "line 2046,0 2047,0");
}

TEST_F(StandardStyles, ABoxedTextIsCentredInItsMeasuredBox) {
    // "Banks" measures 40 x 16 in a 16-pixel cell.
    auto text = com::make_object<RenderObject>("Banks", 100, 50, rendertest::ArialFont(16));
    // The text starts at 100 - 40 / 2 = 80 and 50 - 16 / 2 = 42 and would end at 120,58. The box
    // adds 2 pixels on the left and right and 1 above and below, giving 78,41,122,59. The frame
    // comes after the filled text, so the fill cannot cover it.
    EXPECT_EQ(Draw(text.get(), 4), (Calls{"text 80,42 'Banks' #000000 on #00FFFF opaque align 0 box 78,41,122,59",
                                         "frame 78,41,122,59 #FF0000"}));
    // The font's own escapement is used; the box stays level.
    auto turned = com::make_object<RenderObject>("Banks", 100, 50, rendertest::ArialFont(16, 900));
    // The escapement counts tenths of a degree, so 900 is a quarter turn. Position and box equal
    // those of the level text.
    const Calls calls = Draw(turned.get(), 4);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "text 80,42 'Banks' #000000 on #00FFFF opaque align 0 esc 900 box 78,41,122,59");
}

TEST_F(StandardStyles, SectionsThatDoNotReadFailTheLoad) {
    const std::string segment = Segment("   LENGTH = 1\n");
    std::string hundredBands, hundredOneBands, hundredOneSegments;
    // This is exactly MAX_BANDS, which must still load. One more band, or 101 segments in one
    // band, must fail, so both sides of the band limit are held.
    for (int i = 0; i < 100; ++i) hundredBands += Band(segment);
    hundredOneBands = hundredBands + Band(segment);
    std::string segments;
    for (int i = 0; i < 101; ++i) segments += segment;
    hundredOneSegments = Band(segments);
    struct Case {
        const char* name;
        std::string file;
        HRESULT result;
    };
    // The S_OK rows keep the reader from being too strict: a whole number is accepted for a real
    // property, and nested section names match in any case like the type and the properties.
    const Case cases[] = {
        {"a property line in a MULTIBANDLINE", MultiBand(1, " OFFSET = 1\n"), E_FAIL},
        {"a nested section of a band other than SEGMENT", MultiBand(1, Band("  Begin BAND\n  End\n")), E_FAIL},
        {"a nested section of a MULTIBANDLINE other than BAND", MultiBand(1, segment), E_FAIL},
        {"a nested section in a THICKLINE", "Begin STYLE THICKLINE 1\n Begin BAND\n End\nEnd\n", E_FAIL},
        {"a nested section in a segment", MultiBand(1, Band("  Begin SEGMENT\n   Begin X\n   End\n  End\n")), E_FAIL},
        {"a TEXT that is not quoted", MultiBand(1, Band(Segment("   TEXT = 5\n"))), E_FAIL},
        {"a line without a keyword", "Begin STYLE BOXEDTEXT 1\n 5\nEnd\n", E_FAIL},
        {"a 16-bit or real value where a real is asked for", MultiBand(1, Band(" OFFSET = 2.5\n" + Segment("   THICKNESS = 3\n"))),
         S_OK},
        {"100 bands", MultiBand(1, hundredBands), S_OK},
        {"a 101st band", MultiBand(1, hundredOneBands), E_FAIL},
        {"a 101st segment", MultiBand(1, hundredOneSegments), E_FAIL},
        {"keywords in any case", "Begin STYLE BoxedText 1\n textcolor = 1\nEnd\n" + MultiBand(2, " begin band\n  begin segment\n  end\n end\n"),
         S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file gets a new renderer, so a failed load leaves nothing behind for the next case.
        auto fresh = rendertest::MakeRenderer("StandardExternalRenderer");
        EXPECT_EQ(Load(fresh.get(), WriteStyles("one.cfg", c.file)), c.result);
    }
}

}  // namespace serstyle_test
