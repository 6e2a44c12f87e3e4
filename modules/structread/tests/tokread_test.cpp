// The token reader: the lexer, the flags and keyword lists, logical lines (continuation,
// comments, line numbers), DEFINE and its substitution, INCLUDE, and long lines and tokens.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "modules/structread/TOKREAD.h"
#include "modules/structread/tests/structread_testing.h"
#include "platform/sys/sys.h"

using namespace structread;
using structread_testing::writeFile;

namespace {

// The cast is there because HRESULT is signed while %X reads an unsigned value. 'E' and eight
// digits, as in E80040001, need 10 bytes with the terminator, so 16 are enough.
std::string hexCode(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "E%08X", static_cast<unsigned>(hr));
    return text;
}

// A token as one word: L-12, D3.5, S<text>, K<text> (K0:<TEXT> for keyword 0), or the code.
std::string describe(const TRToken& token, HRESULT hr) {
    // The code is looked at first, so the token of a failed call is never read.
    if (FAILED(hr)) return hexCode(hr);
    if (token.type == ttKeyword)
        return token.keywordIndex < 0 ? "K" + std::string(token.text)
                                      : "K" + std::to_string(token.keywordIndex) + ":" + token.text;
    if (token.type == ttValue) {
        if (token.value.Type == CV_LONG) return "L" + std::to_string(token.value.Value.Long);
        if (token.value.Type == CV_DOUBLE) {
            char text[64];
            // Seventeen significant digits tell any two doubles apart, and %g drops trailing
            // zeros, so 3.5 gives "D3.5" and 2147483648 prints in full, without an exponent.
            std::snprintf(text, sizeof text, "D%.17g", token.value.Value.Double);
            return text;
        }
        return "S" + std::string(token.value.GetText());
    }
    if (token.type == ttUpTo) return "U" + std::string(token.text);
    return "?";
}

// The tokens of the reader's current line up to its end or the first error.
std::vector<std::string> tokensOf(clsTokenReader& reader, std::int32_t flags = trAnonKeywordsOk,
                                  const char* list = "") {
    // The end of the line is not listed, but an error is, as the last word. Stopping there matters
    // because a failed call consumes nothing, so asking again would list the same error. The guard
    // caps the list at 100 words should the reader stop moving forward.
    std::vector<std::string> out;
    for (int guard = 0; guard < 100; ++guard) {
        TRToken token;
        HRESULT hr = reader.NextToken(&token, flags, list);
        if (SUCCEEDED(hr) && token.type == ttEOLN) break;
        out.push_back(describe(token, hr));
        if (FAILED(hr)) break;
    }
    return out;
}

// Writes the text to a real file and opens it. next() folds line, end and error into one string,
// while last keeps the raw code for tests that compare codes. The open is checked with EXPECT
// because gtest's ASSERT macros return from the function and cannot stand in a constructor.
struct LineReader {
    explicit LineReader(const std::string& text, const std::string& name = "t.txt") {
        path = writeFile(name, text);
        EXPECT_EQ(reader.Open(path.c_str()), S_OK);
    }
    // The next logical line as the reader holds it, or "<end>".
    std::string next(std::int32_t* line = nullptr) {
        last = reader.NextLine(line, nullptr);
        // Tested ahead of the other outcomes, so that running out of lines is not taken for an
        // empty line.
        if (last == TR_S_NOMORELINES) return "<end>";
        if (FAILED(last)) return hexCode(last);
        return reader.GetLine();
    }
    std::string path;
    clsTokenReader reader;
    HRESULT last = S_OK;
};

}  // namespace

// Each case becomes a one-line file, read as a logical line and then split into tokens. The number
// rows show where a number ends: 1.2.3 is 1.2, a lone "." and 3, and 1e5 has no exponent.
// 2147483648 is one above the largest 32-bit value and so comes back as a double.
TEST(TokenReader, Lexer) {
    struct Case {
        const char* line;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"'ab' 'cd'", {"Sabcd"}},  // joined
        {"'ab'  \t'cd''e'", {"Sabcde"}},
        {"'ab' \"cd\"", {"Sab", "Scd"}},  // another quote character: two strings
        {"'it\\'s' \"say \\\"hi\\\"\"", {"Sit's", "Ssay \"hi\""}},
        // A doubled escape is one backslash, also before a quote that ends the string.
        {"'ends\\\\' 'x'", {"Sends\\x"}},
        {"'a\\\\\\'b'", {"Sa\\'b"}},
        {"'a\\\\\"' \"\\\\\"", {"Sa\\\"", "S\\"}},
        {"-12 +7 3.5 1.2.3", {"L-12", "L7", "D3.5", "D1.2", "K.", "L3"}},
        {"2147483647 2147483648 -2147483648 -3000000000", {"L2147483647", "D2147483648", "L-2147483648", "D-3000000000"}},
        {"0x1F -0x10 0XfF 0x", {"L31", "L-16", "L255", "E80040001"}},
        {"1e5", {"L1", "Ke5"}},
        {"12abc _x9 a.b", {"L12", "Kabc", "K_x9", "Ka", "K.", "Kb"}},
        {"key = value, 5", {"Kkey", "K=", "Kvalue", "K,", "L5"}},
        {"- 1", {"E80040001"}},  // a sign alone
        {"-A", {"E80040001"}},   // a sign before a letter is no number
        {"'open", {"E80040001"}},
        {"ok 'open", {"Kok", "E80040001"}},
    };
    for (const Case& c : cases) {
        LineReader r(std::string(c.line) + "\n");
        // The logical line must equal the text as written, escapes included, so that the next
        // check concerns the token scan alone. tokensOf works on the line loaded here.
        ASSERT_EQ(r.next(), c.line);
        EXPECT_EQ(tokensOf(r.reader), c.tokens) << c.line;
    }
}

// The first character of a list is its separator, so ",#,//" holds "#" and "//", and indexes count
// from 0. A listed word matches in any letter case and comes back in capitals, while an unlisted
// one keeps its spelling. With no flags, a null list and an empty one fail with different codes.
// trUpTo with a null list takes the rest of the line without its trailing blank.
TEST(TokenReader, FlagsAndKeywordLists) {
    struct Case {
        const char* line;
        std::int32_t flags;
        const char* list;
        std::string first;
    };
    const Case cases[] = {
        {"'s'", trKeywordOnly, "|A", "E80040002"},
        {"5", trKeywordOnly, "|A", "E80040002"},
        {"name", trValueOnly, "|A", "E80040002"},
        {"name", trValueOnly | trAnonKeywordsOk, "", "Kname"},
        {"name", 0, nullptr, "E80040002"},  // no list at all
        {"name", 0, "", "E80040001"},       // a list without keywords
        {"define x", trKeywordOnly, "|DEFINE|INCLUDE", "K0:DEFINE"},
        {"Include 'x'", trKeywordOnly, "|DEFINE|INCLUDE", "K1:INCLUDE"},
        {"DEFINED x", trKeywordOnly, "|DEFINE|INCLUDE", "E80040001"},  // whole words only
        {"//x", 0, ",#,//", "K1://"},      // another separator; a prefix for other characters
        {"beGIN", trAnonKeywordsOk, "|Begin|End", "K0:BEGIN"},
        {"Ending", trAnonKeywordsOk, "|Begin|End", "KEnding"},
        {"rest of  it ", trUpTo, nullptr, "Urest of  it"},
        {"'q' 5", trUpTo, "|A", "U"},  // a list: nothing before the first token
    };
    for (const Case& c : cases) {
        // After a first word, so that the line is no directive or comment.
        LineReader r("p " + std::string(c.line) + "\n");
        r.next();
        TRToken token;
        // Steps over the leading p, so that the call under test starts at the case's own text.
        r.reader.NextToken(&token, trAnonKeywordsOk, "");
        HRESULT hr = r.reader.NextToken(&token, c.flags, c.list);
        EXPECT_EQ(describe(token, hr), c.first) << c.line << " / " << c.flags;
        // The rest of the line is fetched with trUpTo and no list, and must be the whole case
        // text. describe takes the token by reference, so it sees what the inner call stored.
        if (FAILED(hr)) {
            // Nothing is consumed by a failure.
            EXPECT_EQ(describe(token, r.reader.NextToken(&token, trAnonKeywordsOk | trUpTo, nullptr)),
                      "U" + std::string(c.line));
        }
    }
    // A null token is refused even when a line is loaded, and a reader that was never opened
    // answers both calls with a syntax error, not with an end of lines.
    LineReader r("x\n");
    r.next();
    EXPECT_EQ(r.reader.NextToken(nullptr, 0, ""), E_INVALIDARG);
    clsTokenReader closed;
    TRToken token;
    EXPECT_EQ(closed.NextToken(&token, 0, ""), TR_E_SYNTAX);
    EXPECT_EQ(closed.NextLine(nullptr, nullptr), TR_E_SYNTAX);
}

TEST(TokenReader, LogicalLinesAndTheirNumbers) {
    LineReader r("# comment\n"
             "  ; another\n"
             "// and another\n"
             "\n"
             "a # not a comment\n"
             "KEY \\\n"
             "  VALUE\n"
             "   \t\n"
             "x\\\n"
             "\\\n"
             "y\n"
             "last");
    std::int32_t line = 0;
    EXPECT_EQ(r.next(&line), "a # not a comment");
    EXPECT_EQ(line, 5);
    // The blank before the mark and the two that start the next line are all kept, which makes
    // three.
    EXPECT_EQ(r.next(&line), "KEY   VALUE");
    EXPECT_EQ(line, 7);  // the number of its last physical line
    EXPECT_EQ(r.next(&line), "xy");  // the next line goes where the mark stood
    EXPECT_EQ(line, 11);
    EXPECT_EQ(r.next(&line), "last");
    EXPECT_EQ(line, 12);
    // The end can be asked for repeatedly, and it leaves the current line empty.
    EXPECT_EQ(r.next(), "<end>");
    EXPECT_EQ(r.reader.GetLine(), std::string());
    EXPECT_EQ(r.next(), "<end>");
}

// Names are replaced in any letter case, but only as whole words outside quotes: WIDTH becomes 12,
// while Width2 and both quoted forms stay. A value loses the blanks around it and keeps those
// inside. A DEFINE with nothing after it is passed over without an error.
TEST(TokenReader, DefineAndSubstitution) {
    LineReader r("DEFINE width 12\n"
             "size = WIDTH, Width2 'WIDTH' \"width\"\n"
             "define WIDTH 13\n"
             "w = width\n"
             "DEFINE text  two  words \n"
             "t = text\n"
             "DEFINE\n"
             "q = 'a\\tb' '\\q' 'c\\\\d' 'e\\'f'\n");
    EXPECT_EQ(r.next(), "size = 12, Width2 'WIDTH' \"width\"");
    EXPECT_EQ(r.next(), "w = 12");  // the first definition stands
    EXPECT_EQ(r.next(), "t = two  words");
    // Other escapes are already resolved in the logical line: \t is a real tab here and the
    // unknown \q a question mark. An escaped quote has to stay escaped, or the token scan would
    // end the string early.
    EXPECT_EQ(r.next(), "q = 'a\tb' '?' 'c\\\\d' 'e\\'f'");  // doubled escapes are left to the scan
    EXPECT_EQ(r.next(), "<end>");
}

// DEFINE wants a plain word as its name and INCLUDE a quoted string. A file that cannot be found
// gives the same code as a malformed INCLUDE.
TEST(TokenReader, BadDirectives) {
    struct Case {
        const char* text;
        HRESULT code;
    };
    const Case cases[] = {
        {"DEFINE 'x' 1\n", TR_E_DEFINE},
        {"DEFINE 5 1\n", TR_E_DEFINE},
        {"INCLUDE name\n", TR_E_INCLUDE},
        {"INCLUDE 5\n", TR_E_INCLUDE},
        {"INCLUDE\n", TR_E_INCLUDE},
        {"INCLUDE 'missing.txt'\n", TR_E_INCLUDE},
        {"INCLUDE '/dev/zero'\n", TR_E_INCLUDE},  // only regular files are read
    };
    for (const Case& c : cases) {
        LineReader r(c.text);
        r.next();
        EXPECT_EQ(r.last, c.code) << c.text;
    }
    // A bad DEFINE leaves the file open: reading goes on after it.
    LineReader r("DEFINE 'x' 1\nnext\n");
    EXPECT_EQ(r.next(), hexCode(TR_E_DEFINE));
    EXPECT_EQ(r.next(), "next");
}

TEST(TokenReader, IncludeReadsFromTheIncludingFilesFolder) {
    writeFile("d/sub/inc.txt", "# included\ninner 1\n\ninner 2\n");
    writeFile("d/sub/deeper.txt", "deepest\n");
    writeFile("d/sub/two.txt", "INCLUDE 'deeper.txt'\n");
    LineReader r("first\nINCLUDE 'sub\\inc.txt'\nafter\nINCLUDE \"sub/two.txt\"\nend\n", "d/main.txt");
    // Compared again after the last line: reading includes must leave the process in the folder it
    // was in, since relative paths elsewhere depend on it.
    const auto folderBefore = platform::sys::currentFolder();
    std::vector<std::pair<std::string, std::int32_t>> lines;
    for (;;) {
        std::int32_t line = 0;
        std::string text = r.next(&line);
        if (text == "<end>") break;
        lines.emplace_back(text, line);
    }
    const std::vector<std::pair<std::string, std::int32_t>> expected = {
        {"first", 1}, {"inner 1", 2}, {"inner 2", 4}, {"after", 3}, {"deepest", 1}, {"end", 5}};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(platform::sys::currentFolder(), folderBefore);
    // An absolute name stands as it is.
    std::string absolute = writeFile("elsewhere/abs.txt", "absolute\n");
    LineReader a("INCLUDE '" + absolute + "'\n", "d/a.txt");
    EXPECT_EQ(a.next(), "absolute");
}

// Self-inclusion must end in an error, not in endless nesting. Unlike a bad DEFINE, it leaves the
// reader closed, and closing it again still succeeds.
TEST(TokenReader, AFileThatIncludesItselfFails) {
    LineReader r("INCLUDE 'self.txt'\n", "self.txt");
    EXPECT_EQ(r.next(), hexCode(TR_E_INCLUDE));
    EXPECT_FALSE(r.reader.IsOpen());
    EXPECT_EQ(r.reader.Close(), S_OK);
    // A chain of exactly the limit is read.
    for (int i = 0; i < MAX_INCLUDE_DEPTH; ++i)
        writeFile("chain" + std::to_string(i) + ".txt", "INCLUDE 'chain" + std::to_string(i + 1) + ".txt'\n");
    // Each earlier file includes the next one, and this one ends the chain. With a limit of 3
    // there would be three includes across four files.
    writeFile("chain" + std::to_string(MAX_INCLUDE_DEPTH) + ".txt", "bottom\n");
    clsTokenReader chain;
    ASSERT_EQ(chain.Open((platform::testing::testHome() / "chain0.txt").c_str()), S_OK);
    EXPECT_EQ(chain.NextLine(nullptr, nullptr), S_OK);
    EXPECT_STREQ(chain.GetLine(), "bottom");
}

// The lengths are large so that a cut at some buffer size would show: three values of 900 and two
// blanks already make a line of 2702 characters.
TEST(TokenReader, LongLinesAndTokensAreKeptWhole) {
    const std::string word(3000, 'w');
    const std::string longText(5000, 't');
    const std::string value(900, 'v');
    LineReader r("DEFINE big " + value + "\n"
             "big big big\n"
             "'" + longText + "' " + word + "\n"
             "x \\\n" + std::string(2000, 'c') + "\n");
    EXPECT_EQ(r.next(), value + " " + value + " " + value);
    // The 3 covers two quotes and the blank between the tokens, 8003 characters in all.
    EXPECT_EQ(r.next().size(), longText.size() + word.size() + 3);
    EXPECT_EQ(tokensOf(r.reader), (std::vector<std::string>{"S" + longText, "K" + word}));
    EXPECT_EQ(r.next(), "x " + std::string(2000, 'c'));
}

TEST(TokenReader, OpenCloseAndSeekLine) {
    LineReader r("one\ntwo\nthree\n");
    EXPECT_EQ(r.reader.Open(r.path.c_str()), E_FAIL);  // already open
    std::int32_t line = 0, offset = 0;
    r.next();
    ASSERT_EQ(r.reader.NextLine(&line, &offset), S_OK);
    EXPECT_EQ(line, 2);
    // "one" and its newline take 4 bytes, so the second line starts at offset 4. Number and offset
    // form the pair that SeekLine takes.
    EXPECT_EQ(offset, 4);
    r.next();
    ASSERT_EQ(r.reader.SeekLine(2, 4), S_OK);
    ASSERT_EQ(r.reader.NextLine(&line, &offset), S_OK);
    EXPECT_STREQ(r.reader.GetLine(), "two");
    EXPECT_EQ(line, 2);
    EXPECT_EQ(r.reader.Close(), S_OK);
    EXPECT_EQ(r.reader.SeekLine(1, 0), E_FAIL);
    clsTokenReader other;
    EXPECT_EQ(other.Open((platform::testing::testHome() / "nothing.txt").c_str()), E_FAIL);
}
