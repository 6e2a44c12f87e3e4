#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orbel/PENLINK.h"
#include "platform/sys/library.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"
#include "platform/win/display.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

// Puts NO_PEN back as it was.
class NoPenVariable {
public:
    // The optional keeps "not set" apart from a set value, so the destructor can unset the
    // variable again where a plain string would leave it defined.
    NoPenVariable() : saved_(platform::sys::getEnv("NO_PEN")) {}
    ~NoPenVariable() {
        if (saved_) platform::sys::setEnv("NO_PEN", *saved_);
        else platform::sys::unsetEnv("NO_PEN");
    }

private:
    std::optional<std::string> saved_;
};

// Sets the pen metric for one test, as on a pen computer, and puts the display back.
class PenMetric {
public:
    // Installing a display source hands back the one it replaces. That one is owned here until the
    // destructor reinstalls it, so guards of this kind must be undone in reverse order, as scopes
    // do.
    explicit PenMetric(int penWindows) {
        platform::win::DisplayProfile profile;
        profile.penWindows = penWindows;
        previous_ = platform::win::installDisplaySource(std::make_unique<platform::win::FixedDisplay>(profile));
    }
    ~PenMetric() { platform::win::installDisplaySource(std::move(previous_)); }

private:
    std::unique_ptr<platform::win::DisplaySource> previous_;
};

// Calls every slot of the table once, in binding order, with harmless arguments, and
// collects the results as integers.
std::vector<std::intmax_t> CallEverySlot() {
    // These buffers give the slots valid places to write to, and they outlive the calls made in
    // the return statement.
    std::uint32_t firstVisible = 0;
    HRCRESULT results[1] = {};
    SYV symbols[1] = {};
    char text[4] = {};
    int converted = 0;
    std::uint8_t alphabetFlags[32] = {};
    const PenLinkSlots& t = PenLinkTable;
    // Elements of a braced list are evaluated left to right, which fixes the order of the calls.
    // Braces also reject narrowing, hence the cast on the one result that needs it.
    return {
        t.DestroyHRC(1),
        t.SetGuideHRC(1, nullptr, 0),
        t.GetGuideHRC(1, nullptr, &firstVisible),
        t.DoDefaultPenInput(0, 0),
        static_cast<std::intmax_t>(t.CreatePenDataHRC(1)),
        t.DestroyPenData(1),
        t.IsPenEvent(0x201, 0),
        t.MetricScalePenData(1, 0),
        t.GetPenDataAttributes(1, nullptr, 0),
        t.GetPointsFromPenData(1, 0, 0, 0, nullptr),
        t.GetStrokeAttributes(1, 0, nullptr, 0),
        t.SetAlphabetHRC(1, 0, alphabetFlags),
        t.GetResultsHRC(1, 0, results, 1),
        t.GetSymbolsHRCRESULT(1, 0, symbols, 1),
        t.SymbolToCharacter(symbols, 1, text, &converted),
        t.DestroyHRCRESULT(1),
        t.GetHotspotsHRCRESULT(1, 0, nullptr, 0),
        t.GetPenMiscInfo(11, 0),
    };
}

// Must equal the number of entries in CallEverySlot. A slot added there without raising this fails
// the size check below.
constexpr std::size_t PEN_SLOT_COUNT = 18;

// Counts all boxes recorded so far, so call it only while the test has shown none, and once per
// test.
void ExpectEverySlotShows(const char* text) {
    auto& prompter = scriptedPrompter();
    for (std::size_t i = 0; i < PEN_SLOT_COUNT; ++i) prompter.expect(ui::IDOK, text);
    const auto answers = CallEverySlot();
    ASSERT_EQ(answers.size(), PEN_SLOT_COUNT);
    for (auto answer : answers) EXPECT_EQ(answer, 0);
    ASSERT_EQ(prompter.boxes().size(), PEN_SLOT_COUNT);
    for (const auto& box : prompter.boxes()) {
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, "Orbel PenWindows Support");
        EXPECT_EQ(box.buttons, ui::Buttons::OK);
        EXPECT_EQ(box.icon, ui::Icon::None);
    }
}

// The link is process-wide: every test starts and ends before InitPen.
class PenLink : public ::testing::Test {
protected:
    // Unlinking first removes whatever an earlier test left in the table and in PenAvailable.
    // Unlinking afterwards keeps a forced PenAvailable from leaking out.
    void SetUp() override { UnlinkPen(); }
    void TearDown() override { UnlinkPen(); }
};

}  // namespace

TEST_F(PenLink, BeforeInitPenEverySlotSaysTheLinkIsNotMade) {
    EXPECT_EQ(PenAvailable, 0);
    ExpectEverySlotShows("Call to PENWIN32 runtime link made without calling InitPen().");
}

TEST_F(PenLink, WithoutPenServicesEverySlotIsUnavailable) {
    NoPenVariable keep;
    // With the variable gone, the refusal has to come from the display reporting no pen, not from
    // NO_PEN.
    platform::sys::unsetEnv("NO_PEN");
    EXPECT_FALSE(InitPen());
    EXPECT_EQ(PenAvailable, 0);
    ExpectEverySlotShows("Unavailable penwindows function called.");
}

TEST_F(PenLink, NoPenSetToAnyValueKeepsThePenOff) {
    NoPenVariable keep;
    for (const char* value : {"1", ""}) {
        platform::sys::setEnv("NO_PEN", value);
        EXPECT_FALSE(InitPen()) << '"' << value << '"';
        EXPECT_EQ(PenAvailable, 0);
    }
    // A second InitPen leaves a complete table behind.
    ExpectEverySlotShows("Unavailable penwindows function called.");
}

TEST_F(PenLink, UnavailablePenNeverReachesTheLink) {
    // Any slot called here would show a box the prompter refuses.
    const platform::win::HWND window = 0x00100001;  // forged: no window has it
    for (bool initialised : {false, true}) {
        UnlinkPen();
        if (initialised) InitPen();
        EXPECT_EQ(PenGetInkHandle(window), 0u);
        EXPECT_EQ(PenGetInkHandle(0), 0u);
        PenDestroyHRC(1);
        PenDestroyHRC(0);
    }
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
}

TEST_F(PenLink, DestroyHRCGoesThroughTheLinkOnlyForAContext) {
    InitPen();
    PenAvailable = 1;  // as on a pen computer
    PenDestroyHRC(0);
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
    scriptedPrompter().expect(ui::IDOK, "Unavailable penwindows function called.");
    PenDestroyHRC(7);
    EXPECT_EQ(scriptedPrompter().boxes().size(), 1u);
}

TEST_F(PenLink, InkCallsGetNoAnswerWhileNoWindowExists) {
    const platform::win::HWND window = 0x00100001;  // forged: no window has it
    InitPen();
    // The flag no longer holds the calls back, so the absence of a box shows that they give up
    // before the table when there is no such window.
    PenAvailable = 1;
    EXPECT_EQ(PenGetInkHandle(window), 0u);
    EXPECT_EQ(PenGetInkHandle(0), 0u);
    EXPECT_FALSE(PenSetInkMode(window, 1));
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
}

TEST_F(PenLink, WithoutAPenNothingIsLoaded) {
    NoPenVariable keep;
    // The counter runs for the whole process, so only its change since this point means anything.
    const auto opens = platform::sys::NativeLibrary::openCount();
    for (bool noPen : {false, true}) {
        noPen ? platform::sys::setEnv("NO_PEN", "1") : platform::sys::unsetEnv("NO_PEN");
        EXPECT_FALSE(InitPen());
    }
    EXPECT_EQ(platform::sys::NativeLibrary::openCount(), opens);
    ExpectEverySlotShows("Unavailable penwindows function called.");
}

TEST_F(PenLink, WithAPenMetricTheLibraryIsLookedUpAndItsAbsenceTurnsThePenOff) {
    NoPenVariable keep;
    platform::sys::unsetEnv("NO_PEN");
    // NO_PEN is cleared and the metric installed before InitPen, as either one alone could end it
    // before the library lookup counted below.
    PenMetric pen(1);
    const auto opens = platform::sys::NativeLibrary::openCount();
    // The system flags are asked through the unbound slot, which says so; no flags, no pen.
    scriptedPrompter().expect(ui::IDOK, "Unavailable penwindows function called.");
    EXPECT_FALSE(InitPen());
    EXPECT_EQ(PenAvailable, 0);
    // One attempt to open is counted even though the library is absent.
    EXPECT_EQ(platform::sys::NativeLibrary::openCount(), opens + 1);
}
