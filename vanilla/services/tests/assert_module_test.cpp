#include "vanilla/services/ASSERT_MODULE.h"

#include "vanilla/services/frmStdErr.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

using ASSERT_MODULE::Assert;
using vanilla_testing::ProgramEnded;

// What the assertion dialog showed, and the letter the test chose in it.
struct Shown {
    std::string module, routine, description, letters;
};

class AssertTest : public vanilla_testing::AppTest {
protected:
    // Answers the dialog with the button of `letter`, keeping what it showed.
    void choose(const std::string& letter) {
        answerModal<frmStdErr>([this, letter](frmStdErr& d) {
            ++shows;
            shown.module = d.lblModule().Caption();
            shown.routine = d.lblRoutine().Caption();
            shown.description = d.lblDescription().Caption();
            shown.letters.clear();
            auto& cmd = d.cmd();
            for (std::int16_t i = cmd.LBound(); i <= cmd.UBound(); ++i) shown.letters += cmd(i).Tag();
            // E&xit asks first; the test answers Yes.
            if (letter == "X") answerNextMessage(6, "Are you sure that you wish to exit Trevast?");
            for (std::int16_t i = cmd.LBound(); i <= cmd.UBound(); ++i)
                if (cmd(i).Tag() == letter) return cmd(i).setValue(true);
            d.Hide();
        });
    }
    int shows = 0;
    Shown shown;
};

TEST_F(AssertTest, TrueConditionShowsNothing) {
    choose("I");
    Assert(true, "Anything: at all");
    EXPECT_EQ(shows, 0);
}

TEST_F(AssertTest, MessageSplitsAtItsFirstColon) {
    const struct {
        const char* message;
        std::string routine, description;
    } cases[] = {
        {"OpenAreaTable: no such area", "OpenAreaTable", " no such area"},  // the blank is kept
        {"OpenAreaTable", "OpenAreaTable", ""},
        {"A:b:c", "A", "b:c"},
        {":only text", "", "only text"},
        {"Trailing:", "Trailing", ""},
        {"", "", ""},
    };
    choose("I");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Assert(false, c.message);
        EXPECT_EQ(shown.module, "ASSERTION");
        EXPECT_EQ(shown.routine, c.routine);
        // No error is current: its text is empty and its number 0. The re-flowed line ends
        // with a space.
        const std::string expected = " (0) " + c.description;
        EXPECT_EQ(shown.description, c.description.empty() ? expected : expected + " ");
        EXPECT_EQ(shown.letters, "XDI");
    }
    EXPECT_EQ(shows, 6);
}

TEST_F(AssertTest, IgnoreReturnsExitAndDebugEndTheProgram) {
    for (const char* letter : {"I", "X", "D"}) {
        SCOPED_TRACE(letter);
        choose(letter);
        bool returned = false;
        const auto run = [&] {
            Assert(false, "Check: failed");
            returned = true;
        };
        if (std::string(letter) == "I") {
            run();
            EXPECT_TRUE(returned);
        } else {
            EXPECT_THROW(run(), ProgramEnded);
            EXPECT_FALSE(returned);
        }
    }
    EXPECT_EQ(shows, 3);
}

}  // namespace
