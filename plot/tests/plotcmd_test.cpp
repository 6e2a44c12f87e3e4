// The programs' command lines: Command() and its parse as each other's inverse, each case
// started as a child process from an argument list, never through a shell; the viewer's and
// the print program's options read from the words.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <string>
#include <vector>

#include "plot/PLOTCMD.h"

namespace {

// What one run of the echo program reported: its first line is the joined command, the others are
// the words parsed back out of it. Both stay empty when the program prints nothing.
struct Echoed {
    std::string command;
    std::vector<std::string> words;
};

// Each line of the echo is "<bytes>:<text>", so nothing is lost to a line's end.
Echoed Echo(const std::vector<std::string>& arguments) {
    QStringList list;
    // The size goes along with the data, so an empty argument still becomes an entry of the list
    // and UTF-8 text is decoded as a whole.
    for (const std::string& a : arguments) list << QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
    QProcess child;
    child.start(PLOT_COMMAND_ECHO, list);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns one. After a timeout the test is marked failed and whatever arrived is
    // still parsed.
    EXPECT_TRUE(child.waitForFinished(30000));
    const QByteArray out = child.readAllStandardOutput();
    std::vector<std::string> lines;
    // Lengths count bytes, so the walk runs over the raw QByteArray. For "3:a:b\n0:\n" the colon
    // is at 1 and the length 3, which gives "a:b"; the next record starts at 1+1+3+1 = 6, is
    // empty, and the walk ends at 9.
    for (qsizetype at = 0; at < out.size();) {
        const qsizetype colon = out.indexOf(':', at);
        if (colon < 0) break;
        const std::size_t length = std::stoul(out.mid(at, colon - at).toStdString());
        lines.push_back(out.mid(colon + 1, static_cast<qsizetype>(length)).toStdString());
        // The last 1 steps over the single line-end byte that follows each text.
        at = colon + 1 + static_cast<qsizetype>(length) + 1;
    }
    Echoed e;
    // Without this check front() and begin() + 1 would be undefined on output with no records.
    if (!lines.empty()) {
        e.command = lines.front();
        e.words.assign(lines.begin() + 1, lines.end());
    }
    return e;
}

}  // namespace

TEST(CommandLine, CommandAndItsParseGiveBackEveryArgumentAsSent) {
    struct Case {
        std::vector<std::string> sent;
        std::string command;
    };
    // A word is quoted only if it is empty or holds a space, a tab or a quote, and a quote inside
    // is doubled. A backslash is plain text, even before the closing quote, and non-ASCII letters
    // alone need no quoting.
    const Case cases[] = {
        {{}, ""},
        {{"/D", "/C", "2"}, "/D /C 2"},
        {{"/home/jo/My Templates/A4 plan.lpt", "/N"}, "\"/home/jo/My Templates/A4 plan.lpt\" /N"},
        {{"/tmp/the \"old\" mill.lpt"}, "\"/tmp/the \"\"old\"\" mill.lpt\""},
        {{"/M", "USER=jo smith"}, "/M \"USER=jo smith\""},
        {{"a", "", "b"}, "a \"\" b"},
        {{""}, "\"\""},
        {{"C:\\plots\\", "/S", "2500"}, "C:\\plots\\ /S 2500"},
        {{"C:\\my plots\\"}, "\"C:\\my plots\\\""},
        {{"\"", "\"\""}, "\"\"\"\" \"\"\"\"\"\""},
        {{"/srv/Pläne/Übersicht Süd.lpt", "USER=Jörg"}, "\"/srv/Pläne/Übersicht Süd.lpt\" USER=Jörg"},
        {{"tab\there"}, "\"tab\there\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Echoed e = Echo(c.sent);
        EXPECT_EQ(e.command, c.command);
        EXPECT_EQ(e.words, c.sent);
    }
}

// SplitCommand is called in this process, on strings that need not come from the joining side,
// such as one whose quote is never closed.
TEST(CommandLine, TheParseReadsQuotesWhereverTheyStand) {
    struct Case {
        std::string command;
        std::vector<std::string> words;
    };
    // Quotes switch quoting on and off inside a word, so ab"c d"e is the one word "abc de". In
    // four quotes in a row the first opens, the middle pair stands for one quote and the last
    // closes.
    const Case cases[] = {
        {"   ", {}},
        {"  a   b  ", {"a", "b"}},
        {"ab\"c d\"e", {"abc de"}},
        {"\"open to the end", {"open to the end"}},
        {"\"\"\"\"", {"\""}},
        {"x \"\"", {"x", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(plot::SplitCommand(c.command), c.words);
    }
}

TEST(CommandLine, TheViewerTakesWhatTheMainProgramSends) {
    // The template path begins with a slash as the switches do, yet it must be taken as the path,
    // while an unknown /Q further down is refused.
    plot::PageshowOptions o;
    std::string error;
    ASSERT_TRUE(plot::ParsePageshowArguments(
        {"/home/jo/plans/A4 P.lpt", "/C", "2", "/M", "USER=jo smith", "/N", "/S", "2500"}, o, &error))
        << error;
    EXPECT_EQ(o.templatePath, "/home/jo/plans/A4 P.lpt");
    EXPECT_FALSE(o.askTemplate);
    EXPECT_EQ(o.copies, 2);
    EXPECT_EQ(o.userName, "jo smith");
    EXPECT_EQ(o.scale, 2500);

    // A fresh object, so nothing set by the first parse can satisfy these checks. The lower-case
    // words show that neither the switches nor the USER key depend on case.
    plot::PageshowOptions d;
    ASSERT_TRUE(plot::ParsePageshowArguments({"/d", "/nosplash", "/m", "user=", "--screenshot", "s.png"}, d, &error));
    EXPECT_TRUE(d.askTemplate);
    EXPECT_TRUE(d.templatePath.empty());
    EXPECT_EQ(d.userName, "");
    EXPECT_EQ(d.screenshot, "s.png");

    // Refused are a switch lacking its value, a value that is not a whole number of zero or more,
    // an unknown switch and a second template.
    const std::vector<std::vector<std::string>> bad = {
        {"/C"}, {"/C", "two"}, {"/C", "-1"}, {"/C", "1.5"}, {"/S", "x"}, {"/S", "-3"}, {"/M"},
        {"/Q"}, {"a.lpt", "b.lpt"}, {"--screenshot"},
    };
    for (const auto& words : bad) {
        plot::PageshowOptions b;
        EXPECT_FALSE(plot::ParsePageshowArguments(words, b, &error)) << words.front();
        EXPECT_FALSE(error.empty());
    }
}

TEST(CommandLine, ThePrintProgramTakesATemplateAScaleACentreAndItsSwitches) {
    std::string error;
    plot::PagespoolOptions o;
    // Words are read by position: template, scale, then centre x and y. The -12 must count as a
    // coordinate and not as a switch.
    ASSERT_TRUE(plot::ParsePagespoolArguments({"/srv/plan.lpt", "1250", "401000.5", "-12", "/fit", "/LOG"}, o, &error))
        << error;
    EXPECT_EQ(o.templatePath, "/srv/plan.lpt");
    EXPECT_EQ(o.scale, 1250);
    EXPECT_EQ(o.centreX, 401000.5);
    EXPECT_EQ(o.centreY, -12);
    EXPECT_TRUE(o.fit);
    EXPECT_TRUE(o.log);

    plot::PagespoolOptions alone;
    ASSERT_TRUE(plot::ParsePagespoolArguments({"plan.lpt"}, alone, &error));
    EXPECT_FALSE(alone.scale || alone.centreX || alone.fit || alone.log);

    // A centre needs both coordinates, a scale must be above zero, and nan and inf are refused
    // although number parsers commonly accept them. A switch alone does not replace the template.
    const std::vector<std::vector<std::string>> bad = {
        {}, {"/LOG"}, {""}, {"plan.lpt", "0"}, {"plan.lpt", "big"}, {"plan.lpt", "1250", "5"},
        {"plan.lpt", "1250", "5", "y"}, {"plan.lpt", "1250", "1", "2", "3"}, {"plan.lpt", "/ZOOM"},
        {"plan.lpt", "nan"}, {"plan.lpt", "1250", "inf", "0"},
    };
    for (const auto& words : bad) {
        plot::PagespoolOptions b;
        // The first row has no words, and back() on an empty vector is undefined.
        EXPECT_FALSE(plot::ParsePagespoolArguments(words, b, &error)) << (words.empty() ? "" : words.back());
    }
}
