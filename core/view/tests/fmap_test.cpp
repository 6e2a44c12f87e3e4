#include "core/view/FMAP.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/tests/symbol_files.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "core/view/SURFACE.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"

namespace ui = platform::ui;

TEST(FontMap, CodesNamesAndNewCodes) {
    clsFontMap map;
    EXPECT_STREQ(map.GetFontName(5), "Roman");
    EXPECT_STREQ(map.GetPhysicalName(5), "Times New Roman");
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

// A definition measures what the application's reference surface measures with the same
// font at height 1000: the UTF-8 text decoded the same way, widths and height in map units.
TEST(FontMap, DefinitionMeasuresAsTheReferenceSurface) {
    clsFontMap map;
    map.MapFont(3, "Sans", "Arial");
    clsGdiSurface* surface = GetAppSurface();
    ASSERT_NE(surface, nullptr);
    const std::string texts[] = {"Hello, World", "caf\xC3\xA9", "\xE9t\xE9", "a\xC3", "", " "};
    for (std::int32_t code : {-1, 3}) {
        const clsFontDef* font = map.GetDefaultFont(code);
        ASSERT_NE(font, nullptr);
        ASSERT_TRUE(font->IsMeasured());
        SurfaceFontDescription description;
        description.face = map.GetPhysicalName(code);
        description.height = 1000;
        surface->SetFont(description);
        const clsFontMetrics tm = surface->GetTextMetrics();
        ASSERT_GT(tm.height, 0.0);
        EXPECT_DOUBLE_EQ(font->GetBaseMetrics().height, tm.height);
        EXPECT_EQ(font->GetBaseMetrics().breakChar, tm.breakChar);
        for (const std::string& text : texts) {
            const clsDSize size = clsFontMap::MeasureString(font, text, 1000);
            EXPECT_NEAR(size.Width(), surface->MeasureText(text.c_str()).cx, 1e-3) << text;
            EXPECT_DOUBLE_EQ(size.Height(), tm.height);
        }
    }
}

TEST(FontMap, ScaledMetricsAndCharacterCodes) {
    clsFontMap map;
    const clsFontDef* font = map.GetDefaultFont(-1);
    ASSERT_NE(font, nullptr);
    const clsFontMetrics base = font->GetBaseMetrics();
    const clsFontMetrics m = clsFontMap::GetScaledMetrics(font, 200);
    EXPECT_DOUBLE_EQ(m.height, base.height / 5);
    EXPECT_NEAR(m.ascent + m.descent, m.height, 1e-6);
    EXPECT_DOUBLE_EQ(m.averageCharWidth, base.averageCharWidth / 5);
    EXPECT_EQ(m.breakChar, base.breakChar);
    // The surface's text scale 1250 makes a measuring-font unit 12500 map units at height 1000.
    EXPECT_DOUBLE_EQ(font->GetWidthFactor(), 12.5);

    const double perUnit = 200 * font->GetWidthFactor();
    // U+00E9 as UTF-8 and as a lone byte both take the width of code 233.
    EXPECT_DOUBLE_EQ(clsFontMap::MeasureString(font, "\xC3\xA9", 200).Width(), font->GetCharWidth(233) * perUnit);
    EXPECT_DOUBLE_EQ(clsFontMap::MeasureString(font, "\xE9", 200).Width(), font->GetCharWidth(233) * perUnit);
    EXPECT_NE(font->GetCharWidth(233), font->GetCharWidth(0xC3) + font->GetCharWidth(0xA9));
    // Above U+00FF: the average character width.
    EXPECT_DOUBLE_EQ(clsFontMap::MeasureString(font, "\xE2\x82\xAC", 200).Width(), m.averageCharWidth);
    // An empty text has no width and the full height.
    EXPECT_EQ(clsFontMap::MeasureString(font, "", 200).Width(), 0.0);
    EXPECT_DOUBLE_EQ(clsFontMap::MeasureString(font, "", 200).Height(), m.height);
    // No entry measures nothing.
    EXPECT_EQ(clsFontMap::MeasureString(nullptr, "abc", 200).Width(), 0.0);
    EXPECT_EQ(clsFontMap::GetScaledMetrics(nullptr, 200).height, 0.0);

    EXPECT_EQ(CountTextCharacters("caf\xC3\xA9"), 4u);
    EXPECT_EQ(CountTextCharacters("\xE9t\xE9"), 3u);
    EXPECT_EQ(CountTextCharacters("\xE2\x82\xAC!"), 2u);
}

TEST(FontMap, RemappingFreesTheOldEntryAndMeasuresTheNewFace) {
    clsFontMap map;
    map.MapFont(3, "Label", "Courier New");
    const double mono = clsFontMap::MeasureString(map.GetDefaultFont(3), "iiii", 1000).Width();
    // The old entry goes (ASan sees a leak or a use of it); the new face is measured afresh.
    map.MapFont(3, "Label", "Arial");
    EXPECT_EQ(map.GetCount(), 2u);
    EXPECT_STREQ(map.GetPhysicalName(3), "Arial");
    EXPECT_LT(clsFontMap::MeasureString(map.GetDefaultFont(3), "iiii", 1000).Width(), mono);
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

// Each naming of the settings file gives the document a new map, measured after the
// reference surface takes the file's text scale; the same file measures the same again.
TEST(FontMap, NamingTheSettingsFileRebuildsTheMapAtItsTextScale) {
    const auto write = [](const char* name, const char* general) {
        const std::string path = (platform::testing::testHome() / name).string();
        std::ofstream(path, std::ios::binary) << symtest::WithSymbolFiles(general);
        return path;
    };
    const std::string normal = write("normal.ini", "[General]\ntextNormScale=1250\n");
    const std::string doubled = write("doubled.ini", "[General]\ntextNormScale=2500\n");
    // Restored also when an assertion ends the test early: the next tests measure at 1250
    // and must not find this document current once it is gone.
    struct Scope {
        clsCoreDoc doc;
        clsCoreDoc* previous = GetCoreApp()->SetDoc(&doc);
        ~Scope() {
            GetCoreApp()->SetDoc(previous);
            GetCoreApp()->SetTextNormScale(1250.0f);
        }
    } scope;
    clsCoreDoc& doc = scope.doc;
    const auto width = [&] {
        return clsFontMap::MeasureString(doc.GetFontMap()->GetDefaultFont(-1), "Orbel map", 200).Width();
    };
    doc.SetIniFileName(normal.c_str());
    const double first = width();
    ASSERT_GT(first, 0.0);
    doc.GetFontMap()->MapFont(4, "Sans", "Arial");

    doc.SetIniFileName(doubled.c_str());
    EXPECT_EQ(GetAppSurface()->GetTextScale(), 2500.0f);
    EXPECT_STREQ(doc.GetFontMap()->GetFontName(4), "Roman");  // a new map
    EXPECT_DOUBLE_EQ(width(), 2 * first);

    doc.SetIniFileName(normal.c_str());
    EXPECT_EQ(width(), first);
}
