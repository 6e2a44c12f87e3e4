/*
 * Checks the error dialog in two ways: loaded on its own without being shown, and opened modally
 * through ShowStdErr. The first tests read the design, the position and the re-flowed description
 * straight from a local form, which they load and unload themselves. The modal ones must set up
 * their answer first, because ShowStdErr returns only after a button has closed the dialog. The
 * callback given to answerModal therefore does the measuring and the pressing while the dialog is
 * open, and the letter that comes back is checked afterwards.
 */
#include "vanilla/services/frmStdErr.h"

#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

#include <QColor>
#include <QImage>

#include "platform/forms/app.h"
#include "platform/gdi/image_qt.h"
#include "platform/win/metrics.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

using FrmStdErrTest = vanilla_testing::AppTest;

TEST_F(FrmStdErrTest, ControlsAsDesigned) {
    frmStdErr d(platform::forms::ThisModule());
    d.Load();
    // Loading gives it the application's title.
    EXPECT_EQ(d.Caption(), platform::vb::App().Title());
    const struct {
        std::string control, caption;
    } labels[] = {
        {"lblMessage", "An error has occurred in the application. Please report this to your system administrator."},
        {"Label2", "Error:       "},
        {"Label3", "Module:    "},
        {"Label1", "Routine:"},
        {"lblDescription", ""},
        {"lblModule", ""},
        {"lblRoutine", ""},
    };
    // Looks each control up by name and reads its caption as a variant, so the names are tested
    // along with the texts.
    for (const auto& l : labels)
        EXPECT_EQ(platform::forms::fromVariant<std::string>(d.Controls(l.control).get("Caption")), l.caption)
            << l.control;
    EXPECT_EQ(d.Label2().Left(), 120);
    EXPECT_EQ(d.lblDescription().Left(), 855);
    // The design holds a single button; the row for several letters is built only when ShowStdErr
    // is given them.
    EXPECT_EQ(d.cmd().Count(), 1);
    EXPECT_EQ(d.cmd()(0).Caption(), frmStdErr::kDesignCaption);
    EXPECT_EQ(d.cmd()(0).Width(), 855);
    EXPECT_EQ(d.cmd()(0).Height(), 375);
    EXPECT_EQ(d.cmd()(0).Container(), &d.Panel3D2());
    EXPECT_EQ(d.Panel3D2().Container(), &d.pnlBottomStuff());
    EXPECT_EQ(d.linTopOfDetail().Count(), 2);
    // The exclamation icon: a black mark on a yellow disc.
    EXPECT_EQ(d.picIcon().Width(), 480);
    // Four points down column 16: disc above the mark, the stroke, the gap below it, then the dot.
    const QImage& icon = qimage(d.picIcon().image());
    EXPECT_EQ(icon.pixelColor(16, 3), QColor(255, 255, 0));
    EXPECT_EQ(icon.pixelColor(16, 10), QColor(0, 0, 0));
    EXPECT_EQ(icon.pixelColor(16, 21), QColor(255, 255, 0));
    EXPECT_EQ(icon.pixelColor(16, 24), QColor(0, 0, 0));
    d.Unload();
}

// The lines of a re-flowed description.
std::vector<std::string> stdErrLines(const std::string& text) {
    // The blank before each break stays on its line, and a break at the very end adds no empty
    // line: "a \nb " gives "a " and "b ".
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line, '\n')) lines.push_back(line);
    return lines;
}

TEST_F(FrmStdErrTest, LoadBeepsAndCentresOnTheScreenUnderTheApplicationTitle) {
    platform::vb::App().setTitle("Orbel Test Title");
    // A running count, so the test compares it with its value just before loading.
    const std::int32_t beeps = platform::win::beepCount();
    frmStdErr d(platform::forms::ThisModule());
    d.Load();
    EXPECT_EQ(platform::win::beepCount(), beeps + 1);
    EXPECT_EQ(d.Caption(), "Orbel Test Title");
    const auto& screen = platform::forms::Screen();
    EXPECT_DOUBLE_EQ(d.Left(), (screen.Width() - d.Width()) / 2);
    EXPECT_DOUBLE_EQ(d.Top(), (screen.Height() - d.Height()) / 2);
    d.Unload();
}

TEST_F(FrmStdErrTest, TheDescriptionIsReflowedIntoLinesThatFit) {
    frmStdErr d(platform::forms::ThisModule());
    d.Load();
    // The room for a line: the inner width less the description's left edge, less a right margin
    // as wide as Label2's left one. With the designed 855 and 120, an inner width of 6000 leaves
    // 5025.
    const double available = std::nearbyint(d.ScaleWidth() - d.lblDescription().Left() - d.Label2().Left());
    std::string dozens;
    // Gives "longerword0 word1 word2 longerword3" and so on, with single blanks and no breaks, so
    // the lines can be joined back and compared with the text.
    for (int i = 0; i < 48; ++i) dozens += std::string(i ? " " : "") + (i % 3 ? "word" : "longerword") + std::to_string(i);
    const std::string tooWide(300, 'W');
    // A word that is too wide isn't split; it gets a break in front of it, even at the very start.
    // Every word is followed by a blank, the last one too, while an empty text stays empty.
    const struct {
        const char* what;
        std::string text;
        std::optional<std::string> shown;  // none: check the rules only
    } cases[] = {
        {"several dozen words", dozens, std::nullopt},
        {"one word too wide", tooWide, "\n" + tooWide + " "},
        {"a short text", "Disk full", "Disk full "},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Setting the caption is enough to start the re-flow, so reading it back gives the broken
        // text. The Reflowing flag must be down again by then.
        d.lblDescription().setCaption(c.text);
        EXPECT_FALSE(d.Reflowing);
        const std::string shown = d.lblDescription().Caption();
        if (c.shown) {
            EXPECT_EQ(shown, *c.shown);
            continue;
        }
        const std::vector<std::string> lines = stdErrLines(shown);
        // Guards the loop below: with hardly any breaks, its rules would be met without testing
        // much.
        ASSERT_GT(lines.size(), 3u);
        std::string words;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            ASSERT_FALSE(line.empty());
            EXPECT_EQ(line.back(), ' ') << i;
            EXPECT_LE(d.TextWidth(line), available) << line;
            // Each line takes as many words as fit: the next line's first word would not.
            if (i + 1 < lines.size()) {
                const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
                EXPECT_GT(d.TextWidth(line + " " + next), available) << line;
            }
            // Breaks are added after the blanks and replace nothing, so the lines joined together
            // give back the text plus its final blank.
            words += line;
        }
        EXPECT_EQ(words, c.text + " ");
    }
    d.Unload();
}

TEST_F(FrmStdErrTest, DoubleClickOnTheMessageFitsTheHeightToTheDescription) {
    frmStdErr d(platform::forms::ThisModule());
    d.Load();
    d.lblDescription().setCaption("First\nSecond\nThird");
    // What the title bar and borders add to the inner height; it has to be kept when the height is
    // worked out from the controls.
    const double frame = d.Height() - d.ScaleHeight();
    d.lblMessage().DblClick.raise(-1);
    // The dialog ends below the description with a margin equal to the gap above the message. With
    // a frame of 400, a description at 900 that is 600 high and a message at 120, the height is
    // 2020.
    EXPECT_DOUBLE_EQ(d.Height(), frame + d.lblDescription().Top() + d.lblDescription().Height() + d.lblMessage().Top());
    d.Unload();
}

class StdErrShownTest : public vanilla_testing::AppTest {
protected:
    // Copies of the measurements, since the dialog has closed by the time the test can compare
    // them.
    struct Row {
        std::string tags;
        std::vector<double> lefts, rights;
        double strip = 0, panel = 0, dialog = 0, offCentre = 0;
    };
    // Shows the dialog for `letters`, keeps its row of buttons and presses `index`.
    std::string showAndPress(const std::string& letters, std::int16_t index) {
        // Only registered here; it runs once ShowStdErr below has opened the dialog. The button is
        // pressed last because that closes it.
        answerModal<frmStdErr>([this, index](frmStdErr& d) {
            row = {};
            auto& cmd = d.cmd();
            for (std::int16_t i = cmd.LBound(); i <= cmd.UBound(); ++i) {
                row.tags += cmd(i).Tag();
                row.lefts.push_back(cmd(i).Left());
                row.rights.push_back(cmd(i).Left() + cmd(i).Width());
            }
            row.strip = d.Panel3D2().Width();
            row.panel = d.pnlBottomStuff().Width();
            row.dialog = d.ScaleWidth();
            // How far the left edge is from the centred position; 0 means centred.
            row.offCentre = d.Left() - (platform::forms::Screen().Width() - d.Width()) / 2;
            cmd(index).setValue(true);
        });
        return TREVAST_MODULE::ShowStdErr("M", "R", "", letters);
    }
    Row row;
};

TEST_F(StdErrShownTest, EveryButtonStandsInsideTheStripFirstLetterRightmost) {
    const struct {
        std::string letters;
        bool widens;
    } cases[] = {{"I", false}, {"XDI", false}, {"RICXDRICXD", true}};
    // Each run presses the last letter, which is never X, so no exit question gets in the way:
    // "XDI" presses index 2 and returns "I".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letters);
        EXPECT_EQ(showAndPress(c.letters, static_cast<std::int16_t>(c.letters.size() - 1)),
                  c.letters.substr(c.letters.size() - 1));
        EXPECT_EQ(row.tags, c.letters);
        // The last button at the designed left edge, the others in order to its right.
        EXPECT_DOUBLE_EQ(row.lefts.back(), frmStdErr::kRowLeft);
        for (std::size_t i = 1; i < row.lefts.size(); ++i)
            EXPECT_DOUBLE_EQ(row.lefts[i - 1], row.rights[i] + frmStdErr::kButtonGap);
        // From here the row must fit the strip, the strip the panel and the panel the dialog; a
        // strip widened alone would be cut off by its containers.
        EXPECT_GE(row.lefts.back(), 0);
        EXPECT_LE(row.rights.front(), row.strip);
        EXPECT_LE(row.strip, row.panel);
        EXPECT_LE(row.panel, row.dialog);
        EXPECT_DOUBLE_EQ(row.offCentre, 0);
        // A widened strip ends as far beyond the rightmost button as the leftmost one stands in
        // from the left; a row that fits keeps the designed 6480.
        if (c.widens) EXPECT_DOUBLE_EQ(row.strip, row.rights.front() + frmStdErr::kRowLeft);
        else EXPECT_DOUBLE_EQ(row.strip, 6480);
    }
}

TEST_F(StdErrShownTest, ExitIsConfirmedFirst) {
    // No keeps the dialog open with X chosen; Ignore then answers. Yes closes it with X.
    const std::string question = "Are you sure that you wish to exit Trevast?";
    answerModal<frmStdErr>([&](frmStdErr& d) {
        // The question opens inside the press on the next line, so its answer has to be waiting
        // already. 7 is No and 6 is Yes.
        answerNextMessage(7, question);
        d.cmd()(0).setValue(true);
        EXPECT_TRUE(d.Visible());
        EXPECT_EQ(d.Choice, "X");
        d.cmd()(1).setValue(true);
    });
    EXPECT_EQ(TREVAST_MODULE::ShowStdErr("M", "R", "", "XI"), "I");
    EXPECT_EQ(TREVAST_MODULE::MsgBoxAnswer, 7);
    answerModal<frmStdErr>([&](frmStdErr& d) {
        answerNextMessage(6, question);
        d.cmd()(0).setValue(true);
    });
    EXPECT_EQ(TREVAST_MODULE::ShowStdErr("M", "R", "", "XI"), "X");
    EXPECT_EQ(TREVAST_MODULE::MsgBoxAnswer, 6);
    // Yes and No with the question icon, whichever box asked.
    if (boxes().boxes().empty()) EXPECT_EQ(TREVAST_MODULE::MsgBoxStyle, 36);
    else EXPECT_EQ(boxes().boxes().back().style() & 0xFFu, 36u);
}

}  // namespace
