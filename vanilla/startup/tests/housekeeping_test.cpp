#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/DelicateOperation.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/services/clsDatasources.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace m = TREVAST_MODULE;
using Heard = std::vector<std::string>;

// A window that notes, in a log it shares with the others, each word its Signal box takes;
// one made without a box stands for a window that has none.
class HearingForm : public forms::Form {
public:
    HearingForm(const std::string& caption, Heard& log, bool box = true)
        : Form("frmHearing", forms::ThisModule()), log_(log), box_(box) {
        Load();
        setCaption(caption);
    }
    ~HearingForm() override { Unload(); }

protected:
    bool hasSignalBox() const override { return box_; }
    void Signal_Change() override {
        const std::string word = platform::vb::UCase(Signal().Text());
        if (word.empty()) return;
        log_.push_back(Caption() + " " + word);
        Signal().setText("");
    }

private:
    Heard& log_;
    bool box_;
};

using HousekeepingTest = docdb_testing::DocDbTest;

// Every window in load order, then every extension; a window without a box is named and the
// walk goes on; a word sent twice is heard twice.
TEST_F(HousekeepingTest, BroadcastTellsEveryWindowInOrderThenTheExtensions) {
    Heard heard;
    const auto first = std::make_unique<HearingForm>("First", heard);
    const auto boxless = std::make_unique<HearingForm>("Boxless", heard, false);
    const auto last = std::make_unique<HearingForm>("Last", heard);
    const auto sink = host_testing::LoadFake("DocSink");
    const auto gps = host_testing::LoadFake("Gps");
    for (const auto& fake : {sink, gps}) fake->onSignal = [&heard](const std::string& w) { heard.push_back("ext " + w); };

    for (int time = 0; time < 2; ++time) platform::testing::scriptedPrompter().expect(1, "Boxless Has No signal box");
    m::Broadcast("TapsMenu");
    m::Broadcast("TapsMenu");
    EXPECT_EQ(platform::testing::scriptedPrompter().pending(), 0u);
    EXPECT_EQ(heard, (Heard{"First TAPSMENU", "Last TAPSMENU", "ext TapsMenu", "ext TapsMenu", "First TAPSMENU",
                            "Last TAPSMENU", "ext TapsMenu", "ext TapsMenu"}));
    EXPECT_EQ(sink->calls.back(), "Signal TapsMenu|");
    EXPECT_EQ(platform::testing::scriptedPrompter().boxes().back().style(), 0u);
}

// A window that a word unloads is not told again; the windows after it still are.
TEST_F(HousekeepingTest, BroadcastPassesOverAWindowAnEarlierOneUnloaded) {
    Heard heard;
    const auto first = std::make_unique<HearingForm>("First", heard);
    const auto second = std::make_unique<HearingForm>("Second", heard);
    const auto third = std::make_unique<HearingForm>("Third", heard);
    first->Signal().Change = [&] { second->Unload(); };
    m::Broadcast("Units");
    EXPECT_EQ(heard, Heard{"Third UNITS"});
}

// The level's edge cases, each a script of steps from 0: S start, E end, O an object made and
// let go, H an object held to the script's end; the level after it and the messages shown.
TEST_F(HousekeepingTest, DelicateOperationLevelCountsAndResetsBelowNought) {
    const struct {
        const char* steps;
        std::int16_t level;
        int messages;
    } cases[] = {
        {"SSE", 1, 0},   {"SSEE", 0, 0}, {"SSEEE", 0, 1}, {"SSEEES", 1, 1},
        {"E", 0, 1},     {"O", 0, 0},    {"SOE", 0, 0},   {"H", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        m::DelicateOperationLevel = 0;
        for (int i = 0; i < c.messages; ++i)
            platform::testing::scriptedPrompter().expect(1, "Invalid 'Delicate Operation' Level. Reset to 0.");
        com::Ptr<com::IDispatch> held;
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
                case 'S': m::StartDelicateOperation(); break;
                case 'E': m::EndDelicateOperation(); break;
                case 'O':
                case 'H': {
                    com::Ptr<com::IDispatch> made;
                    ASSERT_EQ(CreateProgramObject("OrbelGIS.DelicateOperation", com::IID_IDispatch,
                                                  reinterpret_cast<void**>(made.put())),
                              com::S_OK);
                    EXPECT_EQ(m::DelicateOperationLevel, 1 + (c.steps[0] == 'S' ? 1 : 0));
                    if (*step == 'H') held = made;
                    break;
                }
            }
        }
        EXPECT_EQ(m::DelicateOperationLevel, c.level);
        EXPECT_EQ(platform::testing::scriptedPrompter().pending(), 0u);
        if (c.messages) {
            EXPECT_EQ(platform::testing::scriptedPrompter().boxes().back().style(), 48u);
        }
    }
}

// At 32767 a start overflows, the level stays and no object is made.
TEST_F(HousekeepingTest, StartAtTheTopOverflowsAndTheLevelStays) {
    m::DelicateOperationLevel = 32767;
    try {
        m::StartDelicateOperation();
        ADD_FAILURE() << "no overflow";
    } catch (const platform::vb::VbError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    EXPECT_EQ(m::DelicateOperationLevel, 32767);
    com::Ptr<com::IDispatch> made;
    EXPECT_TRUE(com::FAILED(
        CreateProgramObject("orbelgis.DelicateOperation", com::IID_IDispatch, reinterpret_cast<void**>(made.put()))));
    EXPECT_FALSE(made);
    EXPECT_EQ(m::DelicateOperationLevel, 32767);
}

// Marks of the open document: the GPS position mark stays while GPS is on, and only then.
TEST_F(HousekeepingTest, ClearMarkersSparesOnlyTheGpsMarkWhileGpsIsOn) {
    OpenDocumentWithLayers();
    const com::Late document = map->Document();
    const auto marksLeft = [&] {
        std::string left;
        const com::Late markers = ENGINECALL::ObjectOf(document.get("Markers"));
        markers.call("First");
        for (std::int32_t s; (s = platform::vb::CLng(markers.call("Next"))) != -1;)
            left += (left.empty() ? "" : " ") + std::string(s == m::GPSMarkSerial ? "gps" : "other");
        return left;
    };
    const struct {
        int marks;
        bool gps;
        const char* left;
    } cases[] = {{3, true, "gps"}, {3, false, ""}, {0, true, ""}, {1, true, "gps"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.marks) + (c.gps ? " gps" : " no gps"));
        m::GPSMarkSerial = 0;
        for (int i = 0; i < c.marks; ++i) {
            const std::int32_t serial = platform::vb::CLng(
                document.call("MarkAt", {com::Variant(100.0 + i), com::Variant(100.0)}));
            if (i == c.marks / 2) m::GPSMarkSerial = serial;
        }
        m::GPSEnabled = c.gps;
        const std::int32_t serial = m::GPSMarkSerial;
        m::ClearMarkers();
        EXPECT_EQ(marksLeft(), c.left);
        EXPECT_EQ(m::GPSMarkSerial, serial);
        document.call("UnmarkRange", {com::Variant(std::int32_t{1}), com::Variant(std::int32_t{0x7FFFFFFF})});
    }
    m::GPSMarkSerial = 0;
}

TEST_F(HousekeepingTest, SelectionCountIsTheSelectionsSize) {
    OpenDocumentWithLayers();
    const com::Late document = map->Document();
    EXPECT_EQ(m::SelectionCount(), 0);
    const com::Late a = host_testing::NewSymbol(document, 0, 100, 100);
    const com::Late b = host_testing::NewSymbol(document, 0, 200, 100);
    ASSERT_TRUE(a && b);
    for (const com::Late& feature : {a, b})
        document.call("SelectFeature", {feature.get("AreaID"), feature.get("ID")});
    EXPECT_EQ(m::SelectionCount(), 2);
}

}  // namespace
