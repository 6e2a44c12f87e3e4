#include "core/view/FMAP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/view/COREAPP.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/ui/prompter.h"

namespace gdi = platform::gdi;
namespace ui = platform::ui;

TEST(FontMap, CodesNamesAndNewCodes) {
    clsFontMap map;
    EXPECT_STREQ(map.GetFontName(5), "Roman");
    EXPECT_STREQ(map.GetPhysicalFontName(5), "Times New Roman");
    EXPECT_EQ(map.FindFontCode("Arial"), 0);
    EXPECT_EQ(map.FindFontCode("roman"), -1);
    EXPECT_EQ(map.GetPhysicalFontCode("TIMES NEW ROMAN"), -1);

    EXPECT_EQ(map.MapFont(NEW_FONT_CODE, "Sans", "Arial"), 2);
    EXPECT_EQ(map.MapFont(10, "Mono", "Courier New"), 10);
    EXPECT_EQ(map.MapFont(NEW_FONT_CODE, "Serif", "Times New Roman"), 11);
    EXPECT_EQ(map.FindFontCode("sans"), 2);
    EXPECT_EQ(map.GetPhysicalFontCode("courier new"), 10);

    // Remapping a code replaces its entry; the first match in code order wins.
    map.MapFont(2, "Mono", "Arial");
    EXPECT_STREQ(map.GetFontName(2), "Mono");
    EXPECT_EQ(map.FindFontCode("MONO"), 2);
    map.RemoveFontCode(2);
    map.RemoveFontCode(77);
    EXPECT_EQ(map.FindFontCode("Mono"), 10);

    std::vector<std::string> names;
    map.GetLogicalFonts(&names);
    EXPECT_EQ(names, (std::vector<std::string>{"Roman", "Mono", "Serif"}));
}

// A definition measures what the drawing surface measures with the same font at size 1000:
// the UTF-8 text decoded the same way, one device unit FONT_SIZE_SCALE map units.
TEST(FontMap, DefinitionMeasuresAsTheDrawingSurface) {
    clsFontMap map;
    map.MapFont(3, "Sans", "Arial");
    const std::string texts[] = {"Hello, World", "caf\xC3\xA9", "\xE9t\xE9", "a\xC3", "", " "};
    for (std::int32_t code : {-1, 3}) {
        const clsFontDef* font = map.GetDefaultFont(code);
        ASSERT_NE(font, nullptr);
        ASSERT_TRUE(font->IsMeasured());
        auto dc = gdi::DeviceContext::memory();
        gdi::LogFont lf;
        lf.lfHeight = 1000;
        lf.lfFaceName = font->GetPhysicalName();
        const gdi::Handle handle = gdi::CreateFontIndirect(lf);
        ASSERT_NE(handle, 0);
        const gdi::Handle old = dc->SelectObject(handle);
        gdi::TextMetric tm;
        ASSERT_TRUE(dc->GetTextMetrics(tm));
        EXPECT_DOUBLE_EQ(font->GetBaseMetrics().height, tm.tmHeight * FONT_SIZE_SCALE);
        EXPECT_EQ(font->GetBaseMetrics().breakChar, tm.tmBreakChar);
        for (const std::string& text : texts) {
            const clsDSize size = font->MeasureText(text, 1000);
            EXPECT_NEAR(size.Width(), dc->GetTextExtentPoint(text).cx * FONT_SIZE_SCALE, 1e-3) << text;
            EXPECT_DOUBLE_EQ(size.Height(), tm.tmHeight * FONT_SIZE_SCALE);
        }
        dc->SelectObject(old);
        gdi::DeleteObject(handle);
    }
}

TEST(FontMap, ScaledMetricsAndCharacterCodes) {
    clsFontMap map;
    const clsFontDef* font = map.GetDefaultFont(-1);
    ASSERT_NE(font, nullptr);
    // The default text's scaled size 200 is a height of 200 x FONT_SIZE_SCALE map units.
    const clsFontMetrics m = font->GetMetrics(200);
    EXPECT_NEAR(m.height, 200 * FONT_SIZE_SCALE, 1e-6);
    EXPECT_NEAR(m.ascent + m.descent, m.height, 1e-6);
    EXPECT_DOUBLE_EQ(m.averageCharWidth, font->GetBaseMetrics().averageCharWidth / 5);
    EXPECT_EQ(m.breakChar, font->GetBaseMetrics().breakChar);

    const double perUnit = 200 * font->GetWidthFactor();
    // U+00E9 as UTF-8 and as a lone byte both take the width of code 233.
    EXPECT_DOUBLE_EQ(font->MeasureText("\xC3\xA9", 200).Width(), font->GetCharWidth(233) * perUnit);
    EXPECT_DOUBLE_EQ(font->MeasureText("\xE9", 200).Width(), font->GetCharWidth(233) * perUnit);
    EXPECT_NE(font->GetCharWidth(233), font->GetCharWidth(0xC3) + font->GetCharWidth(0xA9));
    // Above U+00FF: the average character width.
    EXPECT_DOUBLE_EQ(font->MeasureText("\xE2\x82\xAC", 200).Width(), m.averageCharWidth);
    // An empty text has no width and the full height.
    EXPECT_EQ(font->MeasureText("", 200).Width(), 0.0);
    EXPECT_DOUBLE_EQ(font->MeasureText("", 200).Height(), m.height);

    EXPECT_EQ(CountTextCharacters("caf\xC3\xA9"), 4u);
    EXPECT_EQ(CountTextCharacters("\xE9t\xE9"), 3u);
    EXPECT_EQ(CountTextCharacters("\xE2\x82\xAC!"), 2u);
}

TEST(FontMap, MissingDefaultIsReported) {
    clsFontMap map;
    map.MapFont(4, "Sans", "Arial");
    EXPECT_EQ(map.GetDefaultFont(9), map.GetDefaultFont(-1));
    map.RemoveFontCode(-1);
    EXPECT_EQ(map.GetDefaultFont(4)->GetLogicalName(), "Sans");
    ui::ScopedScriptedPrompter prompter;
    prompter->expect(ui::IDOK,
                     "Font mapper unable to get default font definition to measure text with.\n"
                     "In file: FMAP At line: 254");
    EXPECT_EQ(map.GetDefaultFont(9), nullptr);
    EXPECT_EQ(prompter->pending(), 0u);
}

TEST(FontMap, CurrentDocumentsMapIsMadeOnFirstUse) {
    ASSERT_NE(GetCoreApp(), nullptr);
    clsCoreDoc* previous = GetCoreApp()->SetDoc(nullptr);
    EXPECT_EQ(GetCurrentFontMap(), nullptr);
    {
        clsCoreDoc doc;
        GetCoreApp()->SetDoc(&doc);
        clsFontMap* map = GetCurrentFontMap();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map, doc.GetFontMap());
        EXPECT_EQ(map->GetCount(), 1u);
    }
    EXPECT_EQ(GetCurrentFontMap(), nullptr);
    GetCoreApp()->SetDoc(previous);
}
