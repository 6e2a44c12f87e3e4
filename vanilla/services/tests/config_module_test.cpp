/*
 * Tests the key and value collection by itself, then the module functions that work on the shared
 * ConfigCollection and CurrentConfigSet. The module tests cover the states before a configuration
 * is loaded: no collection, an empty one, no current set and closed databases. Expected message
 * boxes are queued before the call that shows them, and pending() at 0 proves that they appeared.
 */
#include "vanilla/services/CONFIG_MODULE.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/com/bstr.h"
#include "platform/vb/error.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

using platform::com::Variant;

CONFIG_MODULE::KeyValue Entry(const char* key, std::int32_t value) {
    CONFIG_MODULE::KeyValue entry;
    entry.Key(key);
    entry.Value(Variant(value));
    return entry;
}

// Returns the number of the VB error the call raises, or 0 if it raises none. Other exceptions
// pass through and fail the test.
std::int32_t ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const platform::vb::VbError& e) {
        return e.number();
    }
    return 0;
}

TEST(ConfigCollection, KeysAreFoundWhateverTheirCaseAndKeepTheirOrder) {
    CONFIG_MODULE::KeyValueCollection c;
    c.Add(Entry("GridVisible", 1));
    c.Add(Entry("ColourFocus", 2));
    ASSERT_NE(c.Find("gridvisible"), nullptr);
    EXPECT_EQ(c.Find("GRIDVISIBLE")->Key(), "GridVisible");
    EXPECT_EQ(c.Find("ColourFocusX"), nullptr);
    // Differs from "ColourFocus" in case alone, so it counts as a duplicate. The refused entry is
    // not kept, as the count of 2 below shows.
    EXPECT_EQ(ErrorOf([&] { c.Add(Entry("COLOURFOCUS", 3)); }), platform::vb::err::DuplicateKey);
    EXPECT_EQ(ErrorOf([&] { c.Remove("NoSuchKey"); }), platform::vb::err::InvalidCall);
    c.Remove("gridVISIBLE");
    // An entry removed and added again goes to the end: ColourFocus moves up to index 0 and the
    // new GridVisible, with value 4, takes index 1.
    c.Add(Entry("GridVisible", 4));
    ASSERT_EQ(c.Count(), 2u);
    EXPECT_EQ(c.Entries()[0].Key(), "ColourFocus");
    EXPECT_EQ(c.Entries()[1].Value().lVal, 4);
}

TEST(ConfigCollection, AValueIsHeldAsACopy) {
    CONFIG_MODULE::KeyValue entry;
    Variant text = Variant::from_utf8("before");
    entry.Value(text);
    text = Variant::from_utf8("after");
    EXPECT_EQ(platform::com::bstr_to_utf8(entry.Value().bstrVal), "before");
}

class ConfigWithoutSet : public vanilla_testing::AppTest {
protected:
    // Both are module-wide variables, so whatever a test leaves in them would reach the next one.
    void TearDown() override {
        CONFIG_MODULE::ConfigCollection.reset();
        CONFIG_MODULE::CurrentConfigSet.clear();
        vanilla_testing::AppTest::TearDown();
    }
};

TEST_F(ConfigWithoutSet, AKeyTheCollectionLacksIsReportedAndEmpty) {
    // Before any collection exists, and in an empty one.
    for (bool made : {false, true}) {
        SCOPED_TRACE(made);
        if (made) CONFIG_MODULE::ConfigCollection = std::make_unique<CONFIG_MODULE::KeyValueCollection>();
        answerNextMessage(1, "Config: 'GridVisible' not found!");
        EXPECT_EQ(CONFIG_MODULE::GetConfigProperty("GridVisible").vt, platform::com::VT_EMPTY);
    }
    EXPECT_EQ(boxes().pending(), 0u);
}

TEST_F(ConfigWithoutSet, SettingAKeyThatIsNotHeldFailsToTheCaller) {
    // Reading a missing key shows a message and gives Empty, but writing one raises an error:
    // ObjectNotSet without a collection, InvalidCall when the collection lacks the key.
    EXPECT_EQ(ErrorOf([] { CONFIG_MODULE::SetConfigProperty("GridVisible", Variant(true)); }),
              platform::vb::err::ObjectNotSet);
    CONFIG_MODULE::ConfigCollection = std::make_unique<CONFIG_MODULE::KeyValueCollection>();
    EXPECT_EQ(ErrorOf([] { CONFIG_MODULE::SetConfigProperty("GridVisible", Variant(true)); }),
              platform::vb::err::InvalidCall);
}

TEST_F(ConfigWithoutSet, CommitWithoutALoadedSetIsCancelled) {
    answerNextMessage(1, "No current config loaded. CommitConfig cancelled.");
    CONFIG_MODULE::CommitConfig();
    EXPECT_EQ(boxes().pending(), 0u);
}

TEST_F(ConfigWithoutSet, LoadingWithAnEmptyNameOrWhileTheDatabasesAreClosedLoadsNothing) {
    // The empty name is reported even though the databases are closed, so it is tested before they
    // are.
    answerNextMessage(1, "Cannot open Config Set ''");
    EXPECT_FALSE(CONFIG_MODULE::LoadConfigSet("", true));
    // Closed databases: no message at all.
    EXPECT_FALSE(CONFIG_MODULE::LoadConfigSet("Default", true));
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_TRUE(CONFIG_MODULE::CurrentConfigSet.empty());
}

}  // namespace
