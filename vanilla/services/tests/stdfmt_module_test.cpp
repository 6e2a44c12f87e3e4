#include "vanilla/services/STDFMT_MODULE.h"

#include <memory>

#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/tests/lrt_fixture.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

using platform::com::Variant;
using STDFMT_MODULE::StdFmtMsg;

// A translator over a small language database, German active.
std::shared_ptr<phrasebook::Translator> germanTranslator() {
    phrasebook_testing::LrtContents contents;
    contents.rows = {
        {"unknown configuration set '^1'", "Unknown Configuration Set '^1'", "Unbekannter Konfigurationssatz '^1'",
         std::nullopt},
        {"&ignore", "&Ignore", "&Ignorieren", std::nullopt},
    };
    auto translator = std::make_shared<phrasebook::Translator>();
    translator->setDatabaseName(phrasebook_testing::makeLrt("ORBELGIS.LRT", contents));
    return translator;
}

class StdFmtMsgTest : public vanilla_testing::AppTest {};

TEST_F(StdFmtMsgTest, TranslatesWhenATranslatorIsLoadedThenFills) {
    const Variant name = Variant::from_utf8("Survey");
    const struct {
        const char* f;
        std::string untranslated, translated;
    } cases[] = {
        {"Unknown Configuration Set '^1'", "Unknown Configuration Set 'Survey'",
         "Unbekannter Konfigurationssatz 'Survey'"},
        {"&Ignore", "&Ignore", "&Ignorieren"},          // no placeholders: translated only
        {"Set ^1 not held", "Set Survey not held", "Set Survey not held"},  // not in the database
    };
    for (const auto& c : cases) EXPECT_EQ(StdFmtMsg(c.f, {name}), c.untranslated) << c.f;

    phrasebook::activeLanguage() = "German";
    TREVAST_MODULE::AppTranslator = germanTranslator();
    for (const auto& c : cases) EXPECT_EQ(StdFmtMsg(c.f, {name}), c.translated) << c.f;
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_F(StdFmtMsgTest, MissingArgumentsCountOnlyUpToTheLastGiven) {
    // A missing argument below the last one given prints empty.
    EXPECT_EQ(StdFmtMsg("^1-^2-^3", {Variant(std::int32_t(1)), Variant::missing(), Variant(2.5)}), "1--2.5");
    // A placeholder past the last argument given is the formatter's fault: its box, then "".
    boxes().expect(1, "^2");
    EXPECT_EQ(StdFmtMsg("^1 of ^2", {Variant(std::int32_t(1)), Variant::missing()}), "");
    EXPECT_EQ(boxes().boxes().back().icon, platform::ui::Icon::Information);
}

}  // namespace
