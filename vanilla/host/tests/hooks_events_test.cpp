// The feature hooks as the map control's own events reach them through the main window: new
// features made as the user makes them and from taps, then changed by the engine; their areas
// and rows are read back from the area tables with sqlite3 and the attribute sink's calls from
// the registered sink's log.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/vb/convert.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

class HookEvents : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        makeUnitsLibraryOnce();
        OpenWindowDocument();
        document = Late(m::MapDocument);
        const Late made(document.call("NewAreaIn", {Variant::from_utf8("Survey"), Variant(std::int32_t{0}),
                                                    Variant(std::int32_t{65535})}));
        ASSERT_TRUE(made);
        survey = vb::CLng(made.get("AreaID"));
        AREAS_MODULE::SetCurrentArea(survey);
        ASSERT_EQ(AREAS_MODULE::GetCurrentArea(), survey);
        host_testing::RegisterScriptedSinks({"AttribSink"}, "AttribSink.* answer=0");
    }
    void TearDown() override {
        host_testing::UnloadAll({"AttribSink"});
        if (AREAS_MODULE::GetCurrentArea() != 1) AREAS_MODULE::SetCurrentArea(1);
        document = {};
        MainWindowTest::TearDown();
    }
    // The StateFlags of the feature's row in its area's table; none without a row.
    static std::optional<std::int32_t> RowFlags(std::int32_t area, std::int32_t id) {
        const std::string out = docdb_testing::sqlite3_cli(
            DBMGR_MODULE::TrevastPath,
            "SELECT StateFlags FROM " + AREAS_MODULE::AreaTableName(area) + " WHERE FeatureID = " + std::to_string(id));
        if (out.empty()) return std::nullopt;
        return std::stoi(out);
    }
    void Tap(double x, double y) { document.call("TapAt", {Variant(x), Variant(y), Variant(0.0)}); }
    // A line through the points, made as the user makes one: no area given.
    Late NewLine(std::initializer_list<std::array<double, 2>> points) {
        const Variant made = document.call("NewFeature", {Variant(std::int32_t{0xA0000})});
        const Late line = ENGINECALL::ObjectOf(made);
        for (const auto& p : points) line.call("AppendPoint", {Variant(p[0]), Variant(p[1]), Variant(0.0)});
        document.call("AddFeature", {made});
        return line;
    }
    Late document;
    std::int32_t survey = 0;
};

// The current area takes the user's new features, a dimension goes into area 1 whatever the
// current area; each gets its row there, marked new.
TEST_F(HookEvents, NewFeaturesGoIntoTheirAreasWithANewRow) {
    struct Case {
        const char* name;
        std::function<Late()> make;
        bool intoSurvey;
    };
    const Case cases[] = {
        {"a symbol", [&] { return host_testing::NewSymbol(document, 0, 1200, 1200); }, true},
        {"a line", [&] { return NewLine({{1000, 1000}, {1100, 1050}}); }, true},
        {"a dimension from two taps",
         [&] {
             document.call("TapsClear");
             Tap(2000, 2000);
             Tap(2300, 2400);
             const Late made = ENGINECALL::ObjectOf(document.call("CreateDimension", {Variant(std::int32_t{0})}));
             document.call("TapsClear");
             return made;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Late made = c.make();
        ASSERT_TRUE(made);
        const std::int32_t area = vb::CLng(made.get("AreaID"));
        EXPECT_EQ(area, c.intoSurvey ? survey : 1);
        const std::optional<std::int32_t> flags = RowFlags(area, vb::CLng(made.get("ID")));
        ASSERT_TRUE(flags);
        EXPECT_NE(*flags & FEATURES_MODULE::FlagNew, 0);
    }
}

// The engine's edits of a line mark its row modified, and each rewrite tells the attribute
// sink the area and feature. (In area 1: the engine checks some edits against a writable
// region it keeps for no other area of a native document.)
TEST_F(HookEvents, EditsRewriteTheRowAndTellTheAttributeSink) {
    const Variant made = document.call("NewFeature", {Variant(std::int32_t{0xA0000})});
    const Late line = ENGINECALL::ObjectOf(made);
    for (const double x : {1000.0, 1100.0, 1200.0})
        line.call("AppendPoint", {Variant(x), Variant(x == 1100.0 ? 1050.0 : 1000.0), Variant(0.0)});
    line.put("AreaID", Variant(std::int32_t{1}));
    document.call("AddFeature", {made});
    const std::int32_t id = vb::CLng(line.get("ID"));
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"a point moved", [&] { line.call("MovePointTo", {Variant(1150.0), Variant(1080.0), Variant(0.0),
                                                          Variant(std::int32_t{1})}); }},
        {"closed", [&] { line.call("Close"); }},
        {"a point added", [&] { line.call("AppendPoint", {Variant(1300.0), Variant(1100.0), Variant(0.0)}); }},
        {"moved", [&] { line.call("TranslateBy", {Variant(5.0), Variant(0.0)}); }},
    };
    const std::string told = "AttribSink Fire UpdateTrigger 1 " + std::to_string(id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FEATURES_MODULE::SetFeatureFlags(Late(), 1, id, 0);
        host_testing::SinkLog();
        c.edit();
        const std::optional<std::int32_t> flags = RowFlags(1, id);
        ASSERT_TRUE(flags);
        EXPECT_NE(*flags & FEATURES_MODULE::FlagModified, 0);
        EXPECT_NE(host_testing::SinkLog().find(told + "\n"), std::string::npos);
    }
}

}  // namespace
