// The other-styles renderer as the engine meets it: its registration, its MULTIPECK sections,
// what its patterns draw at the device's pixels per millimetre, call by call on a recording
// device context, the usage flags, and the guarded cases (overflow, no direction).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modules/common/tests/renderer_testing.h"
#include "platform/registry/registry.h"
#include "platform/win/display.h"

namespace osstyle_test {

namespace com = platform::com;
namespace gdi = platform::gdi;
using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::Key;
using rendertest::Load;
using rendertest::Polyline;
using rendertest::Recording;
using rendertest::RenderObject;
using rendertest::WriteStyles;
using Calls = std::vector<std::string>;

// The class identifier with its braces, as the registry holds it. The registration test uses it
// both as a key name under CLSID and as the expected value under Modules and Categories.
constexpr const char* kClsid = "{60B4AD30-AED3-7D5A-95E0-7A58D15A2EE1}";

// Wraps a body in one element section. The body must bring its own line ends, since End follows it
// directly; an empty body leaves the element to its defaults.
std::string Element(const char* kind, const std::string& body) {
    return std::string(" Begin ") + kind + "\n" + body + " End\n";
}
// std::to_string writes a double in fixed notation with six decimals: 2 becomes 2.000000, and
// 1e308 comes out as 309 digits before the point, not as an exponent.
std::string Dash(double length) { return Element("DASH", "  LENGTH = " + std::to_string(length) + "\n"); }
std::string Gap(double length) { return Element("GAP", "  LENGTH = " + std::to_string(length) + "\n"); }
// DIRECTION goes out as a whole number because the reader refuses a real one. ANGLE is fixed at
// 45, yet the expected strokes stand at right angles to the line, which shows that the angle is
// read but not drawn.
std::string Spike(double length, int direction) {
    return Element("SPIKE", "  LENGTH = " + std::to_string(length) + "\n  DIRECTION = " + std::to_string(direction) +
                                "\n  ANGLE = 45\n");
}
std::string MultiPeck(int number, const std::string& body) {
    return "Begin STYLE MULTIPECK " + std::to_string(number) + "\n" + body + "End\n";
}

// The style numbers the cases refer to. Styles 2, 3, 4 and 6 differ in the spike's direction alone
// (0, 1, 2 and the unknown 5). Style 7 has spikes without any advance along the line, and style 8
// has a dash that still fits a double but overflows once it is scaled to pixels.
const std::string kStyles = MultiPeck(1, Dash(2) + Gap(1)) + MultiPeck(2, Dash(2) + Spike(1, 0)) +
                            MultiPeck(3, Dash(2) + Spike(1, 1)) + MultiPeck(4, Dash(2) + Spike(1, 2)) +
                            MultiPeck(5, Dash(3) + Gap(1)) + MultiPeck(6, Dash(2) + Spike(1, 5)) +
                            MultiPeck(7, Spike(1, 0) + Spike(1, 2)) + MultiPeck(8, Dash(1e308) + Gap(1)) +
                            MultiPeck(9, Dash(0.0000001) + Gap(0.0000001));

class OtherStyles : public ::testing::Test {
protected:
    // The display has to be in place before a renderer gets a device context, because that is when
    // it measures pixels per millimetre. The section reader's module is registered as well, since
    // styles are loaded through it.
    void SetUp() override {
        // 400 pixels over 100 millimetres each way: 4 pixels a millimetre.
        previous = platform::win::installDisplaySource(
            std::make_unique<platform::win::FixedDisplay>(platform::win::DisplayProfile{400, 400, 102, 102, 0}));
        ASSERT_EQ(rendertest::RegisterModule(STRUCTREAD_MODULE), S_OK);
        ASSERT_EQ(rendertest::RegisterModule(SURVSTYLES_MODULE), S_OK);
        renderer = rendertest::MakeRenderer("OSRenderer");
        ASSERT_TRUE(renderer);
        ASSERT_EQ(Load(renderer.get(), WriteStyles("styles.cfg", kStyles)), S_OK);
    }
    // Puts back the display SetUp replaced, so the fixed resolution does not leak into other
    // tests. GoogleTest runs this even when an assertion stops SetUp halfway.
    void TearDown() override { platform::win::installDisplaySource(std::move(previous)); }

    // Draws once on a fresh recording and returns its calls. Each use also checks that the
    // renderer puts back the pen and brush it found selected, on failed draws too. The transform
    // is cleared at the end so that the renderer keeps no reference to the caller's object.
    Calls Draw(RenderObject* object, std::int32_t styleID, const clsRenderAttributes& attributes,
               HRESULT expected = S_OK) {
        Recording recording;
        const gdi::Handle pen = recording.dc().GetCurrentObject(gdi::OBJ_PEN);
        const gdi::Handle brush = recording.dc().GetCurrentObject(gdi::OBJ_BRUSH);
        renderer->put_hDC(recording.handle());
        renderer->putref_Transform(object);
        EXPECT_EQ(renderer->Draw(object, styleID, &attributes), expected);
        EXPECT_EQ(recording.dc().GetCurrentObject(gdi::OBJ_PEN), pen);
        EXPECT_EQ(recording.dc().GetCurrentObject(gdi::OBJ_BRUSH), brush);
        renderer->putref_Transform(nullptr);
        return recording.Calls();
    }

    std::unique_ptr<platform::win::DisplaySource> previous;
    com::Ptr<IExternalRenderer> renderer;
};

// A negative thickness is in pixels and a positive one in millimetres: -2 gives a pen of 2, while
// 1 gives a pen of 4 at this display's scale.
clsRenderAttributes Attributes(std::int32_t thickness = -2) {
    clsRenderAttributes a;
    a.lineColour = 0x0000FF;
    a.lineThickness = thickness;
    return a;
}

TEST_F(OtherStyles, PatternsWalkInMillimetresAcrossVertices) {
    const std::string pen = "pen 2 #0000FF geometric";
    struct Case {
        const char* name;
        std::int32_t style;
        std::vector<std::int32_t> points;
        Calls calls;
    };
    // At 4 pixels a millimetre, dash 2 and gap 1 are 8 and 4 pixels, so strokes start every 12. A
    // pattern without a gap draws the polyline whole, and its dashes then only space the spikes:
    // one every 8 pixels, 4 long. Y grows downwards, so left of a line running right is negative
    // y. In the vertex case the path is 48 pixels long and the fourth dash starts exactly there,
    // hence the last stroke without length.
    const Case cases[] = {
        {"dash 2, gap 1 along 20 mm", 1, {0, 0, 80, 0},
         {pen, "line 0,0 8,0", "line 12,0 20,0", "line 24,0 32,0", "line 36,0 44,0", "line 48,0 56,0", "line 60,0 68,0",
          "line 72,0 80,0"}},
        {"no gap: the whole line, then spikes to the left", 2, {0, 0, 20, 0},
         {pen, "polyline 0,0 20,0", "line 8,0 8,-4", "line 16,0 16,-4"}},
        {"spikes to the right", 3, {0, 0, 20, 0}, {pen, "polyline 0,0 20,0", "line 8,0 8,4", "line 16,0 16,4"}},
        {"strokes across the line take turns", 4, {0, 0, 20, 0},
         {pen, "polyline 0,0 20,0", "line 8,4 8,-4", "line 16,-4 16,4"}},
        {"a dash cut by a vertex goes on along the next edge", 5, {0, 0, 8, 0, 8, 40},
         {pen, "line 0,0 8,0", "line 8,0 8,4", "line 8,8 8,20", "line 8,24 8,36", "line 8,40 8,40"}},
        {"spikes on a downward edge stand at right angles to it", 2, {0, 0, 0, 12},
         {pen, "polyline 0,0 0,12", "line 0,8 4,8"}},
        {"a spike of another direction draws nothing", 6, {0, 0, 20, 0}, {pen, "polyline 0,0 20,0"}},
        {"the default style: the whole line and no walk", 0, {0, 0, 20, 0}, {pen, "polyline 0,0 20,0"}},
        {"only spikes: the whole line, no walk", 7, {0, 0, 20, 0}, {pen, "polyline 0,0 20,0"}},
        {"a pattern too fine to walk draws nothing beyond the whole line", 9, {0, 0, 20, 0}, {}},
        {"no edge of any length: no direction, nothing walked", 2, {5, 5, 5, 5}, {pen, "polyline 5,5 5,5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = Polyline(c.points);
        EXPECT_EQ(Draw(line.get(), c.style, Attributes()), c.calls);
    }
}

TEST_F(OtherStyles, ThePenComesFromTheLayersThicknessAndColourAlone) {
    auto line = Polyline({0, 0, 20, 0});
    struct Case {
        std::int32_t thickness;
        const char* pen;
    };
    const Case cases[] = {{-2, "pen 2 #0000FF geometric"}, {1, "pen 4 #0000FF geometric"}, {2, "pen 8 #0000FF geometric"},
                          {0, "pen 0 #0000FF geometric"}};
    // The first recorded call is the pen. Thickness 2 means 2 millimetres, so 8 pixels; 0 is
    // passed on as 0 and not raised to 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thickness);
        const Calls calls = Draw(line.get(), 2, Attributes(c.thickness));
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0], c.pen);
    }
    // A second colour, a fill and a pen style on the layer change nothing.
    clsRenderAttributes busy = Attributes();
    busy.fillForeColour = 0x00FF00;
    busy.fillBackColour = 0xFF0000;
    busy.fillStyle = 3;
    busy.penStyle = 1;
    EXPECT_EQ(Draw(line.get(), 2, busy), Draw(line.get(), 2, Attributes()));
}

// Twelve pixels have room for one stroke, at 8; the next would stand at 16. The turn-taking of
// strokes across the line must therefore start afresh in each draw.
TEST_F(OtherStyles, ARedrawGivesTheSameStrokesWhateverWasDrawnBefore) {
    // One stroke across: a flag kept from draw to draw would turn it over the second time.
    auto line = Polyline({0, 0, 12, 0});
    const Calls first = Draw(line.get(), 4, Attributes());
    EXPECT_EQ(first, (Calls{"pen 2 #0000FF geometric", "polyline 0,0 12,0", "line 8,4 8,-4"}));
    EXPECT_EQ(Draw(line.get(), 4, Attributes()), first);
}

// 1e308 millimetres times 4 pixels is above the largest double, about 1.8e308. The renderer sees
// the overflow flag after the style has drawn and turns the result into E_FAIL.
TEST_F(OtherStyles, AnOverflowEndsTheDrawingAndTheDrawFails) {
    auto line = Polyline({0, 0, 80, 0, 80, 80});
    const Calls calls = Draw(line.get(), 8, Attributes(), E_FAIL);
    // Nothing past the overflow is drawn, and the next draw starts clean.
    for (const std::string& call : calls) EXPECT_EQ(call.find("line "), std::string::npos) << call;
    // The path is 160 pixels long and strokes start every 12, at 0, 12 and so on up to 156. That
    // makes 14 strokes, and the pen is the fifteenth call.
    EXPECT_EQ(Draw(line.get(), 1, Attributes()).size(), 15u);
}

TEST_F(OtherStyles, TheStyleAnswersItsUsageFlags) {
    IRendererStyles* styles = nullptr;
    ASSERT_EQ(renderer->get_Styles(&styles), S_OK);
    std::int32_t count = 0;
    styles->get_Count(&count);
    for (std::int32_t i = 0; i < count; ++i) {
        com::IDispatch* item = nullptr;
        ASSERT_EQ(styles->Item(i, &item), S_OK);
        IRendererStyle2* usage = nullptr;
        ASSERT_EQ(item->QueryInterface(IID_IRendererStyle2, reinterpret_cast<void**>(&usage)), S_OK);
        clsStyleUsage flags;
        EXPECT_EQ(usage->GetUsage(&flags), S_OK);
        EXPECT_EQ(std::vector<std::int16_t>(flags.flags, flags.flags + 6), (std::vector<std::int16_t>{1, 1, 1, 0, 0, 0}));
        usage->Release();
        item->Release();
    }
    // Nine sections from the file and the default style, which answers the same flags although it
    // has no elements.
    EXPECT_EQ(count, 10);
    styles->Release();
    // Texts are not its business.
    auto text = com::make_object<RenderObject>("A", 1, 1, rendertest::ArialFont());
    Draw(text.get(), 1, Attributes(), E_FAIL);
}

// A section that does not read fails the whole load instead of being skipped. The limit is tested
// on both sides, at 100 and 101 elements, and the last case shows that LENGTH may be left out and
// keywords may be in any case.
TEST_F(OtherStyles, MultiPeckSectionsLoadOnlyAsTheyShould) {
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += Dash(1);
    struct Case {
        const char* name;
        std::string file;
        HRESULT result;
    };
    const Case cases[] = {
        {"100 elements", MultiPeck(1, hundred), S_OK},
        {"a 101st element", MultiPeck(1, hundred + Gap(1)), E_FAIL},
        {"a line in the body", MultiPeck(1, " LENGTH = 1\n"), E_FAIL},
        {"an unknown element", MultiPeck(1, Element("DOT", "")), E_FAIL},
        {"an ANGLE on a dash", MultiPeck(1, Element("DASH", "  ANGLE = 1\n")), E_FAIL},
        {"a real DIRECTION", MultiPeck(1, Element("SPIKE", "  DIRECTION = 1.5\n")), E_FAIL},
        {"a text LENGTH", MultiPeck(1, Element("GAP", "  LENGTH = 'x'\n")), E_FAIL},
        {"a section inside an element", MultiPeck(1, Element("SPIKE", "  Begin X\n  End\n")), E_FAIL},
        {"another renderer's type", "Begin STYLE THICKLINE 1\nEnd\n", E_FAIL},
        {"defaults and any case", MultiPeck(1, " begin dash\n end\n begin Spike\n end\n"), S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new renderer for each case, so that no styles from an earlier load can influence the
        // result.
        auto fresh = rendertest::MakeRenderer("OSRenderer");
        EXPECT_EQ(Load(fresh.get(), WriteStyles("one.cfg", c.file)), c.result);
    }
}

TEST_F(OtherStyles, RegistersItsClassAndCategoryAndKeepsTheSharedKeys) {
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "OSRenderer.1")->getString(), "OSRenderer Class");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "OSRenderer\\CurVer")->getString(), "OSRenderer.1");
    const std::string cls = std::string("CLSID\\") + kClsid;
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\TypeLib")->getString(), "{102D881F-181A-BF86-95E0-7A58D15A2EE1}");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\InprocServer32")->getString("ThreadingModel"), "Apartment");
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules\\ALTSTYLES")->getString("OSRenderer"), kClsid);
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Categories\\Renderer")->getString("OSRenderer"), kClsid);
    // The renderer holds a module lock for as long as it lives, so the last reference is given up
    // before the module is unregistered.
    renderer = nullptr;
    ASSERT_EQ(rendertest::UnregisterModule(SURVSTYLES_MODULE), S_OK);
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, "OSRenderer.1"));
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, cls));
    EXPECT_FALSE(Key::exists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules\\ALTSTYLES"));
    // These two keys are marked NoRemove in the script because other modules share them. ALTSTYLES
    // carries no such mark and goes with the module.
    for (const char* kept : {"SOFTWARE\\Orbel\\Modules", "SOFTWARE\\Orbel\\Categories"})
        EXPECT_TRUE(Key::exists(HKEY_LOCAL_MACHINE, kept)) << kept;
}

}  // namespace osstyle_test
