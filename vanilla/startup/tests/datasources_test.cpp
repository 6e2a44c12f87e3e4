// Data-source activation and restore on the engine's document with its Default source and
// three tile sources: the states text byte for byte, what each source keeps, and the errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vb/error.h"
#include "vanilla/startup/tests/edition_testing.h"

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Variant;

// What the tests set and compare for one source. The states text carries just two of the three,
// written as id|active|visible: a hidden but active source 2 gives "2|1|0". Enablement is not in
// the text, so activation has to leave it alone for a restore to bring back the full state.
struct State {
    bool visible, active, enabled;
    bool operator==(const State&) const = default;
};

// Lets a failed comparison print the three flags by name instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const State& s) {
    return out << "{visible " << s.visible << ", active " << s.active << ", enabled " << s.enabled << "}";
}

class DataSources : public edition_testing::EditionTest {
protected:
    void SetUp() override {
        EditionTest::SetUp();
        Connect({{"MAP:Base", 0, 0, 1000}, {"MAP:Roads", 0, 0, 1000}, {"AERIAL:Photo", 0, 0, 2000}});
        names = SourceNames();
        // The case tables hold four states and are indexed by position in names, so a different
        // number of sources would read past them. A fatal failure in SetUp keeps the test body
        // from running.
        ASSERT_EQ(names.size(), 4u);
    }
    void Set(const std::string& name, const State& s) {
        Source(name).call("SetState", {Variant(s.visible), Variant(s.active), Variant(s.enabled), Variant(true)});
    }
    State Get(const std::string& name) {
        const com::Late source = Source(name);
        return {vb::CBool(source.get("Visible")), vb::CBool(source.get("Active")), vb::CBool(source.get("Enabled"))};
    }
    // Read once the tile sources are connected, in the document's order, which is also the order
    // of the entries in the states text.
    std::vector<std::string> names;
};

TEST_F(DataSources, TheSourcesKeepTheirOrderAndIds) {
    EXPECT_EQ(names, (std::vector<std::string>{"Default", "MAP:Base", "MAP:Roads", "AERIAL:Photo"}));
    EXPECT_EQ(SourceID("Default"), 0);
    EXPECT_EQ(SourceID("MAP:Base"), 1);
    EXPECT_EQ(SourceID("MAP:Roads"), 2);
    EXPECT_EQ(SourceID("AERIAL:Photo"), 3);
}

// The states in the document's order: Default, MAP:Base, MAP:Roads, AERIAL:Photo.
TEST_F(DataSources, ActivationAndRestoreByCase) {
    const State on{true, true, true};
    // A source can be named by its name or by its id, and an empty value takes up no place. The
    // text records the states before activation; after lists what activation makes of them. A
    // named source becomes visible and active, the others become inactive, and enablement stays as
    // it was in both.
    struct Case {
        const char* what;
        std::vector<State> before;
        Variant first, second, third;
        const char* text;
        std::vector<State> after;
    } const cases[] = {
        {"one name: that source alone stays active, the others keep visibility and enablement",
         {on, on, on, on}, Variant::from_utf8("MAP:Roads"), Variant::from_utf8(""), Variant::from_utf8(""),
         "0|1|1;1|1|1;2|1|1;3|1|1",
         {{true, false, true}, {true, false, true}, on, {true, false, true}}},
        {"a hidden source that is named becomes visible",
         {on, {true, false, true}, {false, true, true}, {false, false, true}}, Variant::from_utf8("AERIAL:Photo"),
         Variant::from_utf8(""), Variant::from_utf8(""), "0|1|1;1|0|1;2|1|0;3|0|0",
         {{true, false, true}, {true, false, true}, {false, false, true}, on}},
        {"a name and an id; disabled sources stay disabled, hidden ones hidden",
         {{false, true, false}, {true, false, false}, {false, true, true}, {false, true, false}},
         Variant::from_utf8("MAP:Base"), Variant(std::int32_t{3}), Variant::from_utf8(""), "0|1|0;1|0|1;2|1|0;3|1|0",
         {{false, false, false}, {true, true, false}, {false, false, true}, {true, true, false}}},
        {"three names",
         {{false, false, true}, {false, false, true}, {false, false, true}, on}, Variant::from_utf8("Default"),
         Variant::from_utf8("MAP:Base"), Variant::from_utf8("MAP:Roads"), "0|0|0;1|0|0;2|0|0;3|1|1",
         {on, on, on, {true, false, true}}},
        {"no name: every source inactive", {on, on, {false, true, true}, on}, Variant::from_utf8(""), Variant(),
         Variant::from_utf8(""), "0|1|1;1|1|1;2|1|0;3|1|1",
         {{true, false, true}, {true, false, true}, {false, false, true}, {true, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three flags of each source are written, so nothing carries over from the case
        // before.
        for (std::size_t i = 0; i < names.size(); ++i) Set(names[i], c.before[i]);
        std::string text = m::ActivateDataSources(c.first, c.second, c.third);
        EXPECT_EQ(text, c.text);
        for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Get(names[i]), c.after[i]) << names[i];
        // The text is passed by reference and emptied once used, so restoring with the same
        // variable again does nothing.
        m::RestoreDataSourceStates(text);
        EXPECT_EQ(text, "");
        for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Get(names[i]), c.before[i]) << names[i];
        // An empty text changes nothing.
        std::string empty;
        m::RestoreDataSourceStates(empty);
        for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Get(names[i]), c.before[i]) << names[i];
    }
    // The short form names one source.
    for (const std::string& name : names) Set(name, {true, true, true});
    // With one name the other two places count as empty, so Base stays active and Roads goes
    // inactive while remaining visible.
    EXPECT_EQ(m::ActivateDataSource(Variant::from_utf8("MAP:Base")), "0|1|1;1|1|1;2|1|1;3|1|1");
    EXPECT_EQ(Get("MAP:Base"), (State{true, true, true}));
    EXPECT_EQ(Get("MAP:Roads"), (State{true, false, true}));
}

// An unknown name raises before anything changes; an unknown id, or one that is no number,
// raises with the sources before it already restored.
TEST_F(DataSources, UnknownSourcesRaise) {
    for (const std::string& name : names) Set(name, {true, true, true});
    EXPECT_THROW(m::ActivateDataSources(Variant::from_utf8("Nowhere"), Variant::from_utf8(""), Variant::from_utf8("")),
                 vb::VbError);
    // Base still being active shows that the name was looked up first; otherwise the sources not
    // named would already be inactive.
    EXPECT_EQ(Get("MAP:Base"), (State{true, true, true}));

    // The entries are applied from left to right: 1 turns Base inactive and hidden, 77 matches no
    // source and raises, and the entry for 2 is never applied, so Roads keeps its state.
    std::string text = "1|0|0;77|1|1;2|0|0";
    EXPECT_THROW(m::RestoreDataSourceStates(text), vb::VbError);
    EXPECT_EQ(Get("MAP:Base"), (State{false, false, true})) << "restored before the unknown id";
    EXPECT_EQ(Get("MAP:Roads"), (State{true, true, true})) << "not reached";

    std::string notANumber = "x|0|0";
    EXPECT_THROW(m::RestoreDataSourceStates(notANumber), vb::VbError);
}

// Connects no tile sources, so the document has its Default source alone.
class OneDataSource : public edition_testing::EditionTest {};

TEST_F(OneDataSource, TheStatesTextHasNoSeparator) {
    std::string text = m::ActivateDataSource(Variant::from_utf8("Default"));
    // The semicolon stands between entries and not after each one, so a single source gives a text
    // without it, and the restore must cope with that.
    EXPECT_EQ(text, "0|1|1");
    m::RestoreDataSourceStates(text);
    EXPECT_TRUE(text.empty());
}

}  // namespace
