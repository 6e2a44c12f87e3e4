// Both renderer modules added to a view's real renderer collection and driven by the engine's
// draw loop: a small road map with cased roads, a railway of two bands with its texts, a
// bank line of dashes and spikes and boxed labels, as the golden picture, the same twice.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/exchange/MODMAN.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/TEXT.h"
#include "core/view/COREAPP.h"
#include "core/view/FMAP.h"
#include "core/view/RENDERER.h"
#include "core/view/RENDERER_EXT.h"
#include "core/view/tests/renderer_draw_testing.h"
#include "modules/common/tests/renderer_testing.h"
#include "platform/gdi/image_qt.h"
#include "platform/testing/golden.h"

namespace renderer_golden_test {

namespace com = platform::com;
namespace gdi = platform::gdi;
using renderdraw::Px;

// The set each feature's own property is put in by Styled and the one DrawMap filters on. The two
// have to agree, as the style numbers are carried by the properties of this set.
constexpr std::int32_t SET = 2;
constexpr CLSID CLSID_StandardExternalRenderer{0x3453E3BD, 0xF3CC, 0xE150,
                                               {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};
constexpr CLSID CLSID_OSRenderer{0x60B4AD30, 0xAED3, 0x7D5A, {0x95, 0xE0, 0x7A, 0x58, 0xD1, 0x5A, 0x2E, 0xE1}};

// The features pick these styles by number: 1 and 2 for the roads, 3 for the railway, 4 for the
// labels. The collection is given this file with the range 0 to 1000, so a number in the file and
// a number on a feature are the same. Renumbering a style here means changing the calls in the
// test as well.
const char* const kStandard =
    "Begin STYLE THICKLINE 1 'Main road'\n LINECOLOR = 0x00C0FF\n LINETHICKNESS = 6\n EDGETHICKNESS = 2\nEnd\n"
    "Begin STYLE THICKLINE 2 'Minor road'\n LINECOLOR = 0xFFFFFF\n LINETHICKNESS = 3\n EDGECOLOR = 0x404040\nEnd\n"
    "Begin STYLE MULTIBANDLINE 3 'Railway'\n"
    " Begin BAND\n  OFFSET = 3\n  Begin SEGMENT\n   LENGTH = 10\n  End\n End\n"
    " Begin BAND\n  OFFSET = -3\n"
    "  Begin SEGMENT\n   THICKNESS = 3\n   LENGTH = 60\n   TEXT = 'Rail'\n   TEXTCOLOR = 0xFF0000\n  End\n"
    "  Begin SEGMENT\n   COLOR = 0x808080\n   THICKNESS = 3\n   LENGTH = 20\n  End\n"
    " End\n"
    "End\n"
    "Begin STYLE BOXEDTEXT 4 'Label'\n BACKGROUNDCOLOR = 0xE0FFFF\n BORDERCOLOR = 0x008000\nEnd\n";

// Style 1 here does not clash with style 1 of the other file, because this file is added with the
// range 2000 to 2999: the bank line asks for 2001, which is 2000 + 1. The three spikes take the
// directions 0, 1 and 2, so one line shows each of them.
const char* const kOther =
    "Begin STYLE MULTIPECK 1 'Top of slope'\n"
    " Begin DASH\n  LENGTH = 3\n End\n"
    " Begin SPIKE\n  LENGTH = 1.5\n  DIRECTION = 0\n End\n"
    " Begin GAP\n  LENGTH = 1\n End\n"
    " Begin SPIKE\n  LENGTH = 1\n  DIRECTION = 1\n End\n"
    " Begin DASH\n  LENGTH = 2\n End\n"
    " Begin SPIKE\n  LENGTH = 1\n  DIRECTION = 2\n End\n"
    " Begin GAP\n  LENGTH = 1\n End\n"
    "End\n";

class StyledMap : public ::testing::Test {
protected:
    // The modules are registered before the manager gets its entries. ASSERT_EQ ends the set-up at
    // the first module that fails, and the test body is then not run.
    void SetUp() override {
        ASSERT_EQ(rendertest::RegisterModule(STRUCTREAD_MODULE), S_OK);
        ASSERT_EQ(rendertest::RegisterModule(STDRENDER_MODULE), S_OK);
        ASSERT_EQ(rendertest::RegisterModule(SURVSTYLES_MODULE), S_OK);
        // DrawMap asks the collection for its renderers by the names given here,
        // "StandardExternalRenderer" and "OSRenderer", so the strings must match in both places.
        GetModuleManager()->AddModule("Renderer", 1, "STDRENDER", 0, "StandardExternalRenderer",
                                      CLSID_StandardExternalRenderer);
        GetModuleManager()->AddModule("Renderer", 2, "ALTSTYLES", 0, "OSRenderer", CLSID_OSRenderer);
        // A variable that outlives the fixture, set here so that each test starts from the same
        // value.
        RendererObjectCounter = 1;
    }
    // The module manager is shared beyond this fixture, so its entries are taken out again after
    // each test.
    void TearDown() override { GetModuleManager()->RemoveAll(); }

    // A feature with its own property of set 2 in that style.
    template <class T>
    T* Styled(std::unique_ptr<T> object, std::uint32_t style, std::uint32_t colour = 0, std::int16_t thickness = 0) {
        const std::int32_t ids[] = {SET};
        // The set needs its one slot before GetProperties can be asked for property 0 of it.
        object->GetPropertyRef()->SetSize(1, ids);
        clsProperty* own = object->GetProperties(SET, 0);
        *own = renderdraw::Prop(colour, PROPERTY_NO_FILL, thickness);
        // Set after the assignment above, which replaces the whole property and would overwrite a
        // style set earlier.
        own->SetStyle(style);
        // Taken before the move empties the pointer. It stays good while the fixture lives, since
        // a growing vector moves the owners and not the features.
        T* raw = object.get();
        objects.push_back(std::move(object));
        return raw;
    }
    clsPolyline* Line(std::vector<clsDPoint> points, std::uint32_t style, std::uint32_t colour = 0,
                      std::int16_t thickness = 0) {
        // Numbered from the features already held, so the first gets 1 and the sixth, the label
        // "A40", gets 6. The number is read before Styled adds the feature.
        const auto id = static_cast<std::int32_t>(objects.size() + 1);
        return Styled(std::make_unique<clsPolyline>(id, static_cast<std::int32_t>(points.size()), points.data(), false),
                      style, colour, thickness);
    }
    clsText* Label(const char* text, double x, double y, std::uint32_t style) {
        // The first point is given twice, then the box runs 40 to the right and 14 towards smaller
        // y. "A40" at (40, 130) spans x 40 to 80 and y 116 to 130.
        const clsDPoint box[5] = {Px(x, y), Px(x, y), Px(x + 40, y), Px(x + 40, y - 14), Px(x, y - 14)};
        clsTextStyle textStyle;
        textStyle.fontSize = FONT_SIZE_SCALE;
        const auto id = static_cast<std::int32_t>(objects.size() + 1);
        return Styled(std::make_unique<clsText>(0, id, 5, box, Rectangle(box, 5), text, "Arial", 0, textStyle, 0.0, 0),
                      style);
    }

    // The whole map drawn once on a fresh scene through the draw loop.
    std::unique_ptr<renderdraw::Scene> DrawMap() {
        auto scene = std::make_unique<renderdraw::Scene>();
        scene->renderer.SetPropertyFilter(SET, 0);
        clsRendererCollection& renderers = *scene->renderer.GetRendererCollection();
        std::int32_t count = 0;
        // The files are written anew on each call with the same text, and must be there before Add
        // is given their paths.
        const std::string standard = rendertest::WriteStyles("RENDERER.CFG", kStandard);
        const std::string other = rendertest::WriteStyles("SLOPES.CFG", kOther);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. If Add fails, the drawing still goes on.
        EXPECT_EQ(renderers.Add(com::BStr::from_utf8("StandardExternalRenderer").get(),
                                com::BStr::from_utf8(standard).get(), 0, 1000, &count),
                  S_OK);
        EXPECT_EQ(renderers.Add(com::BStr::from_utf8("OSRenderer").get(), com::BStr::from_utf8(other).get(), 2000,
                                2999, &count),
                  S_OK);
        scene->renderer.Begin();
        // Features are drawn in the order the test added them, so reordering its calls can change
        // the picture.
        for (const auto& object : objects) scene->renderer.DrawObject(object.get());
        scene->renderer.End();
        return scene;
    }

    // Owns the features for both drawings; the index order is also the drawing order.
    std::vector<std::unique_ptr<clsDrawnObject>> objects;
};

TEST_F(StyledMap, RoadsRailwayBankAndLabelsAsTheGoldenPictureTwiceTheSame) {
    Line({Px(10, 150), Px(120, 140), Px(250, 160), Px(390, 120)}, 1);
    // Both minor roads start on a vertex of the main road, here (120, 140) and next (250, 160), so
    // the picture includes junctions of cased lines.
    Line({Px(120, 140), Px(140, 60), Px(200, 20)}, 2);
    Line({Px(250, 160), Px(260, 290)}, 2);
    Line({Px(10, 60), Px(100, 90), Px(220, 90), Px(390, 250)}, 3);
    Line({Px(20, 270), Px(150, 230), Px(220, 280)}, 2001, 0x204080, -1);
    Label("A40", 40, 130, 4);
    Label("Mill", 300, 40, 4);
    const auto first = DrawMap();
    EXPECT_TRUE(platform::testing::matchesGolden(qimage(first->canvas->surface()), "renderers_styled_map"));
    // A new scene but the same features, so anything the first drawing left behind in them or in
    // the modules would show up as a difference.
    const auto second = DrawMap();
    int differing = 0;
    // Each unequal pixel adds 1, so a failure reports how many differ and not just that some do.
    for (int y = 0; y < renderdraw::kHeight; ++y)
        for (int x = 0; x < renderdraw::kWidth; ++x) differing += first->At(x, y) != second->At(x, y);
    EXPECT_EQ(differing, 0);
}

}  // namespace renderer_golden_test
