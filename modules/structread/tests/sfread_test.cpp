// The structured file reader on small files: sections skipped and entered, the item rule,
// SeekKey, bookmarks, ResetSection and the faults it no longer has.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "modules/structread/SFREAD.h"
#include "modules/structread/tests/structread_testing.h"

using namespace structread;
using structread_testing::writeFile;

namespace {

// An item as text: name=value, name= for no value, =value for no name; texts quoted.
std::string describeItem(const clsNamedValue& item) {
    std::string value;
    switch (item.Type) {
        case CV_EMPTY: break;
        case CV_TEXT: value = "'" + std::string(item.GetText()) + "'"; break;
        case CV_LONG: value = std::to_string(item.Value.Long); break;
        case CV_DOUBLE: {
            char text[32];
            std::snprintf(text, sizeof text, "%g", item.Value.Double);
            value = text;
            break;
        }
        // A type not listed prints as "?", which matches no expected text and so fails the test
        // that meets it.
        default: value = "?";
    }
    // A null Name is a valid item, a value standing alone; it must be tested before it is made
    // into a string.
    return (item.Name ? item.Name : "") + std::string("=") + value;
}

// Writes the given text to a file and opens it, so that a test can compare a whole element, type
// and items, as one string.
struct FileReader {
    explicit FileReader(const std::string& text) {
        path = writeFile("s.txt", text);
        EXPECT_EQ(reader.Open(path.c_str()), S_OK);
    }
    // The next element: its type and items, "B ..." for a header, "E" for an end, "K ..."
    // for items, "<eof>", or the failure's code.
    std::string next() {
        std::int32_t type = etNone;
        last = reader.MoveNext(&type);
        if (FAILED(last)) {
            char text[16];
            // The code is negative as a signed number; cast to unsigned it prints as eight hex
            // digits, so TR_E_SYNTAX reads "E80040001". An End without items is a bare "E", so the
            // two cannot be confused.
            std::snprintf(text, sizeof text, "E%08X", static_cast<unsigned>(last));
            return text;
        }
        std::string out = type == etSubSection ? "B" : type == etEndSection ? "E" : type == etEOF ? "<eof>" : "K";
        std::int32_t count = 0;
        reader.Count(&count);
        for (std::int32_t i = 0; i < count; ++i) {
            clsNamedValue item;
            EXPECT_EQ(reader.GetElement(i, &item), S_OK);
            out += " " + describeItem(item);
        }
        return out;
    }
    std::string path;
    clsStructuredFileReader reader;
    HRESULT last = S_OK;
};

const char* const kSmall = "Begin A\n  x = 1\nEnd\ny = 2\n";

}  // namespace

TEST(StructuredFileReader, ASectionNotEnteredIsSkipped) {
    FileReader r(kSmall);
    // Without EnterSection the next move passes over the body and its End, so neither x = 1 nor
    // "E" is seen.
    EXPECT_EQ(r.next(), "B A=");
    EXPECT_EQ(r.next(), "K y=2");
    EXPECT_EQ(r.next(), "<eof>");
}

TEST(StructuredFileReader, AnEnteredSectionEndsUntilItIsLeft) {
    FileReader r(kSmall);
    EXPECT_EQ(r.next(), "B A=");
    EXPECT_EQ(r.reader.EnterSection(), S_OK);
    EXPECT_EQ(r.next(), "K x=1");
    EXPECT_EQ(r.next(), "E");
    // Inside an entered section the reader stays at the End and repeats it. A caller that loops on
    // MoveNext must call LeaveSection to get on to y = 2.
    EXPECT_EQ(r.next(), "E");
    EXPECT_EQ(r.reader.LeaveSection(), S_OK);
    EXPECT_EQ(r.next(), "K y=2");
    EXPECT_EQ(r.next(), "<eof>");
    // No section is entered at this point, so there is none to leave.
    EXPECT_EQ(r.reader.LeaveSection(), E_FAIL);
    EXPECT_EQ(r.reader.EnterSection(), E_FAIL);  // not on a header
}

TEST(StructuredFileReader, LeavingASectionEarlySkipsTheRestOfIt) {
    // The inner section has an End of its own, so skipping has to count nested headers: stopping
    // at the first End would answer c = 3 instead of "after".
    const char* text = "Begin Outer\n a = 1\n Begin Inner\n  b = 2\n End\n c = 3\nEnd\nafter\n";
    FileReader r(text);
    EXPECT_EQ(r.next(), "B Outer=");
    r.reader.EnterSection();
    EXPECT_EQ(r.next(), "K a=1");
    EXPECT_EQ(r.reader.LeaveSection(), S_OK);
    EXPECT_EQ(r.next(), "K after=");
    // Left while standing on a header not entered: its body and the rest go.
    FileReader nested(text);
    nested.next();
    nested.reader.EnterSection();
    nested.next();
    EXPECT_EQ(nested.next(), "B Inner=");
    // Two End lines have to go by here, first Inner's and then Outer's.
    EXPECT_EQ(nested.reader.LeaveSection(), S_OK);
    EXPECT_EQ(nested.next(), "K after=");
}

TEST(StructuredFileReader, SectionWordsAndTheItemRule) {
    struct Case {
        const char* line;
        std::string element;
    };
    // A name takes the value that follows it, with or without an equals sign. Without the sign the
    // value is listed a second time as an item of its own: "k 'v' w" gives k='v', ='v' and w=,
    // while "b = 3" gives b=3 alone. Commas only separate. After an equals sign a bare word is a
    // syntax error, and a line that ends there fails with E_FAIL.
    const Case cases[] = {
        {"Begin, STYLE, MULTIBANDLINE, 12, 'Main roads'", "B STYLE= MULTIBANDLINE=12 =12 ='Main roads'"},
        {"begin x", "B x="},
        {"name = 'text', 5 , 2.5", "K name='text' =5 =2.5"},
        {"| a", "K |= a="},
        {"a b = 3 c", "K a= b=3 c="},
        {"k 'v' w", "K k='v' ='v' w="},
        {"-4, 0x10", "K =-4 =16"},
        {", lead", "K lead="},
        {"key = value", "E80040001"},
        {"key =", "E80004005"},
        {"ok 'open", "E80040001"},
    };
    for (const Case& c : cases) {
        FileReader r(std::string(c.line) + "\n");
        EXPECT_EQ(r.next(), c.element) << c.line;
    }
    // Items before a failure are kept.
    FileReader r("a 1 key = value\n");
    r.next();
    std::int32_t count = 0;
    r.reader.Count(&count);
    // The two are a=1 and =1, both from "a 1"; "key" is not counted because its value failed.
    EXPECT_EQ(count, 2);
    FileReader end("END of it\n");
    std::int32_t type = 0;
    EXPECT_EQ(end.reader.MoveNext(&type), S_OK);
    // The word is matched in any case, and the words after it do not stop the line from being an
    // End.
    EXPECT_EQ(type, etEndSection);
}

TEST(StructuredFileReader, AnEndAtTheTopLevelIsAnsweredOnce) {
    FileReader r("a\nEnd\nb\n");
    EXPECT_EQ(r.next(), "K a=");
    // With no section entered, the End does not repeat: the next move goes on to b.
    EXPECT_EQ(r.next(), "E");
    EXPECT_EQ(r.next(), "K b=");
    EXPECT_EQ(r.next(), "<eof>");
}

TEST(StructuredFileReader, BadDirectivesAreTold) {
    // DEFINE wants a bare name, so the quoted one fails with TR_E_DEFINE; that costs only its own
    // line, and b is read next.
    FileReader r("a\nDEFINE 'x' 1\nb\nINCLUDE 'missing.txt'\nc\n");
    EXPECT_EQ(r.next(), "K a=");
    EXPECT_EQ(r.next(), "E80040003");
    EXPECT_EQ(r.next(), "K b=");
    EXPECT_EQ(r.next(), "E80040004");
    EXPECT_EQ(r.next(), "<eof>");  // the failed include left no file to read
    std::int32_t type = 0;
    FileReader q("INCLUDE 'missing.txt'\n");
    // The result is ignored on purpose, since the point is the type: a file whose only line is a
    // failed include ends up at etEOF.
    q.reader.InternalMoveNext(&type);
    EXPECT_EQ(type, etEOF);
}

TEST(StructuredFileReader, SeekKey) {
    FileReader r("first 1\nBegin Style\n  inner 2\nEnd\nsecond 3\nBegin other\nEnd\n");
    // The key is compared with the first name of an element without regard to case, and a section
    // header counts by the name after Begin.
    EXPECT_EQ(r.reader.SeekKey("STYLE"), S_OK);
    EXPECT_EQ(r.reader.GetElementType(), etSubSection);
    EXPECT_EQ(r.reader.SeekKey("Second"), S_OK);  // after an item line and a section
    EXPECT_EQ(r.next(), "B other=");
    EXPECT_EQ(r.reader.SeekKey("inner"), E_FAIL);  // only inside a section
    // "first" lies before the place reached by the earlier searches, so a search is not limited to
    // what follows the current element.
    EXPECT_EQ(r.reader.SeekKey("first"), S_OK);
    EXPECT_EQ(r.next(), "B Style=");
    clsStructuredFileReader unopened;
    EXPECT_EQ(unopened.SeekKey("x"), E_FAIL);
}

TEST(StructuredFileReader, BookmarkRoundTrip) {
    FileReader r("top\nBegin A\n  x = 1\n  y = 2\nEnd\nz\n");
    r.next();
    EXPECT_EQ(r.next(), "B A=");
    const std::string mark = r.reader.GetBookmark();
    // A bookmark is the line number, counted from 1, and the byte offset of the line's start:
    // "top" and its line feed take 4 bytes. The header takes 8 more, which gives "3 12" for x = 1.
    EXPECT_EQ(mark, "2 4");
    r.reader.EnterSection();
    EXPECT_EQ(r.next(), "K x=1");
    EXPECT_EQ(r.next(), "K y=2");
    EXPECT_EQ(r.reader.PutBookmark(mark.c_str()), S_OK);
    EXPECT_EQ(r.reader.GetElementType(), etSubSection);
    // No EnterSection was called after the bookmark was set, yet the body is read and not skipped.
    EXPECT_EQ(r.next(), "K x=1");
    EXPECT_EQ(r.reader.GetBookmark(), "3 12");
    for (const char* bad : {"", "2", "a b", "2 4 6", "2,4", "-1 0"}) {
        // A mark must be exactly two numbers, not negative, with a blank between them. A malformed
        // one is refused before anything moves, so the bookmark stays at "3 12".
        EXPECT_EQ(r.reader.PutBookmark(bad), E_INVALIDARG) << bad;
        EXPECT_EQ(r.reader.GetBookmark(), "3 12");
    }
    // This mark is well formed but points past the end of the file, hence E_FAIL and not
    // E_INVALIDARG.
    EXPECT_EQ(r.reader.PutBookmark("9 9999"), E_FAIL);
}

TEST(StructuredFileReader, ResetSectionReadsTheFirstLineAgain) {
    FileReader r("Begin A\n  x = 1\n  y = 2\nEnd\n");
    // Nothing has been entered yet, so there is no section start to return to.
    EXPECT_EQ(r.reader.ResetSection(), E_FAIL);
    r.next();
    r.reader.EnterSection();
    r.next();
    r.next();
    // Two items have been read by now; the reset goes back to the line after the header, not to
    // the header itself.
    EXPECT_EQ(r.reader.ResetSection(), S_OK);
    EXPECT_EQ(r.next(), "K x=1");
    EXPECT_EQ(r.next(), "K y=2");
    EXPECT_EQ(r.next(), "E");
}
