/*
 * Feeds NTF files to clsNTFReader and checks the area, the features and the notices that come out.
 * Some files lie in the test data folder; the others are put together from small record builders
 * that follow the column layout, so that a test can damage a single field. The fixture owns a
 * document, an area and a private folder; its Import opens a file, attaches a listener for the
 * time of the reading and passes on the reader's result, 0 or -1. The features stay with the
 * reader unless they are taken, so the tests look at them while the reader still exists.
 */
#include "core/exchange/NTFREAD.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/AREA.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/PROGRESS.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/sys/sys.h"

namespace {

const std::string DATA = NTF_TESTDATA;
// Document coordinates are in micro-units while the file counts millimetres, so a field of 12345
// is expected as 12345 * MM from the section origin.
constexpr double M = 1e6;        // micro-units per metre
constexpr double MM = 1000.0;    // per millimetre
constexpr BinaryAngle QUARTER = 0x40000000;
constexpr double POINT_HEIGHT = 440972.222222;

// ---- Writing records to the column layout ----

std::string Num(long long v, int width) {
    // Digits filled with zeros and without a sign: Num(8, 5) gives 00008. Signed columns go
    // through Co, where Co(-42, 8) gives -0000042.
    std::string digits = std::to_string(v < 0 ? -v : v);
    return std::string(width > static_cast<int>(digits.size()) ? width - digits.size() : 0, '0') + digits;
}
// A coordinate: sign position, then width - 1 digits.
std::string Co(long long v, int width) { return (v < 0 ? "-" : "0") + Num(v, width - 1); }
// Fills with blanks or cuts, so that the columns after it stay in place whatever the length of the
// text.
std::string Pad(const std::string& s, std::size_t width) { return (s + std::string(width, ' ')).substr(0, width); }
// The mark before % is 0 on the last line of a record and 1 when a 00 line carries it on. A
// builder that adds such a line has to pass 1 for the line before.
std::string Rec(const std::string& data, char mark = '0') { return data + mark + "%\r\n"; }

std::string Volume(char level = '2', const char* version = "0200") {
    return Rec("01" + Pad("TEST", 20) + std::string(20, ' ') + "20260101" + "1200" + "01" + level + version + "V \\");
}
// The section header; a negative scale leaves out the third line.
std::string Section(const std::string& ref, long long ox, long long oy, long long scale,
                    const long long bounds[4] = nullptr, char xyUnit = '2', int xyLen = 8) {
    // Width, unit and multiplier come first for X and Y, then for Z, and the three origin fields
    // follow. The record builders below write coordinates 8 columns wide whatever xyLen says, so
    // another width is of use only for a file that is meant to fail.
    std::string text = Rec("07" + Pad(ref, 10) + "21" + Num(xyLen, 5) + xyUnit + Num(1, 10) + Num(xyLen, 5) + "2" +
                               Num(1, 10) + Co(ox, 10) + Co(oy, 10) + Num(0, 10),
                           '1');
    std::string second = "00";
    for (int i = 0; i < 4; ++i) second += Num(bounds ? bounds[i] : 0, 10);
    second += Num(0, 5) + Num(0, 5) + "00000000" + "20260101" + "20260101";
    // The mark follows the scale: a scale of 0 still gets its third line, while a negative one
    // ends the header with this line.
    text += Rec(second, scale >= 0 ? '1' : '0');
    if (scale >= 0) text += Rec("00" + std::string(20, ' ') + "00000000" + Num(scale, 9));
    return text;
}
std::string Layer(int code, const std::string& name) { return Rec("05" + Num(code, 4) + std::string(30, ' ') + name); }
std::string PointRecord(int id, int code, long long x, long long y) {
    return Rec("15" + Num(id, 6) + "OR" + Num(0, 6) + Num(code, 4) + "  260101 000000") +
           Rec("21" + Num(id, 6) + "1" + Num(1, 4) + Co(x, 8) + Co(y, 8) + " ");
}
std::string NameRecord(int id, const std::string& text, char position = '0') {
    // Three records make one name: the text with its length, then font, height, position code and
    // angle, then the insertion point. The length has two columns, so the text has to stay under
    // 100 characters.
    return Rec("11" + Num(id, 6) + Num(4, 4) + Num(static_cast<long long>(text.size()), 2) + text + "  260101 000000") +
           Rec("12" + Num(2, 4) + Num(20, 3) + position + Num(0, 4)) +
           Rec("21" + Num(id, 6) + "1" + Num(1, 4) + Co(10, 8) + Co(20, 8) + " ");
}
// A line record whose geometry claims the count given and holds the points given.
std::string LineRecord(int id, int count, const std::vector<std::pair<long long, long long>>& points) {
    // The count is written as given and not taken from the points, so a test can claim more than
    // there are. No line break is made, so at most three points fit into 80 columns.
    std::string text = Rec("23" + Num(id, 6) + std::string(8, ' ') + Num(1, 4) + "  260101 000000");
    std::string geometry = "21" + Num(id, 6) + "2" + Num(count, 4);
    for (const auto& [x, y] : points) geometry += Co(x, 8) + Co(y, 8) + " ";
    return text + Rec(geometry);
}
// The number of lines is 9 whatever file the record closes. The reader accepts that, as the tests
// with files of other lengths show.
const std::string END = Rec("99  END OF TRANSFER          9 LINES USED ");

// ---- What the reader announced ----

struct Row {
    std::string table;
    std::string text;
    std::int32_t length;
    std::int32_t id;
};

// Notices pile up over the readings of a test. A test that reads in a loop and looks at rows has
// to reset this first, or it finds the rows of earlier passes as well.
struct Heard {
    // Borrowed pointers: the reader destroys the features left in its list, so these must not be
    // followed once the reader is gone.
    std::vector<clsDrawnObject*> features;
    std::vector<Row> rows;
    std::vector<std::int16_t> percents;
    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<Heard*>(context);
        if (code == IMPORT_NOTIFY_NEW_FEATURE) {
            auto* notice = static_cast<clsNewFeatureNotice*>(parameter);
            EXPECT_EQ(notice->flag, 0);
            self->features.push_back(notice->feature);
        } else if (code == IMPORT_NOTIFY_ATTRIBUTES) {
            auto* block = static_cast<clsAttributeBlock*>(parameter);
            self->rows.push_back({block->table, block->text, block->length, block->id});
        } else if (code == PROGRESS_NOTICE) {
            self->percents.push_back(*static_cast<std::int16_t*>(parameter));
        }
    }
    std::vector<std::string> RowsOf(const char* table, std::int32_t id) const {
        std::vector<std::string> texts;
        for (const Row& row : rows)
            if (row.table == table && row.id == id) texts.push_back(row.text);
        return texts;
    }
};

std::vector<clsDrawnObject*> Created(const clsNTFReader& reader) {
    std::vector<clsDrawnObject*> out;
    const clsList* list = reader.GetCreatedFeatures();
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
        clsDrawnObject* feature = nullptr;
        list->GetAt(i, &feature);
        out.push_back(feature);
    }
    return out;
}

std::vector<clsDPoint> PointsOf(const clsDrawnObject* feature) {
    std::vector<clsDPoint> points(static_cast<std::size_t>(feature->GetCount()));
    for (std::int32_t i = 0; i < feature->GetCount(); ++i) feature->GetPoint(i, &points[static_cast<std::size_t>(i)]);
    return points;
}

// A document with an area; files of the test are written into a private folder.
struct NtfReaderTest : ::testing::Test {
    NtfReaderTest() : area(new clsArea("sheet.ntf", 0x00020003, false)) {
        folder = std::filesystem::temp_directory_path() /
                 ("ntfread_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    ~NtfReaderTest() override {
        area->Release();
        std::error_code ec;
        // The form with an error code reports a failed removal without throwing, which matters
        // inside a destructor.
        std::filesystem::remove_all(folder, ec);
    }
    std::string Write(const std::string& content, const char* name = "file.ntf") {
        const std::string path = (folder / name).string();
        // Binary mode keeps \r\n as written, also on platforms that would translate it. The
        // temporary stream closes at the end of the statement, so the file is complete before its
        // path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Opens the file, listens and reads it into the area.
    std::int32_t Import(clsNTFReader& reader, const std::string& path) {
        // Open is expected to succeed for damaged and even empty files; damage shows in the result
        // of ReadIntoArea.
        EXPECT_EQ(reader.Open(path.c_str(), 0), 0);
        reader.AddHandler(&heard, Heard::Callback);
        const std::int32_t result = reader.ReadIntoArea(&doc, area);
        reader.RemoveHandler(&heard);
        return result;
    }

    clsCoreDoc doc;
    clsArea* area;
    Heard heard;
    std::filesystem::path folder;
};

}  // namespace

TEST_F(NtfReaderTest, ReadsASheetOfEveryFeatureKind) {
    auto* trees = new clsVectorShape("Trees");
    // The shape has to be in the dictionary before the import, because the reader looks it up by
    // layer name when it makes the symbol.
    doc.GetShapeDictionary()->Add(trees);
    clsNTFReader reader;
    const std::string path = DATA + "/sheet.ntf";
    ASSERT_EQ(Import(reader, path), 0);

    // A 1000 m square sheet at the section origin.
    EXPECT_EQ(area->GetSheetName(), "  TQ4020  ");
    const Rectangle sheet = area->GetSheetBounds();
    EXPECT_DOUBLE_EQ(sheet.MinX(), 400000 * M);
    EXPECT_DOUBLE_EQ(sheet.MinY(), 200000 * M);
    EXPECT_DOUBLE_EQ(sheet.Width(), 1000 * M);
    EXPECT_DOUBLE_EQ(sheet.Height(), 1000 * M);
    EXPECT_EQ(area->GetCharacteristicSize(), -2);

    const std::vector<clsDrawnObject*> features = Created(reader);
    ASSERT_EQ(features.size(), 5u);
    EXPECT_EQ(heard.features, features);
    platform::sys::FileStatus status;
    // The features carry the time of the file's last change, so the expected value is taken from
    // the same path.
    ASSERT_EQ(platform::sys::fileStatus(path, status), 0);
    for (clsDrawnObject* f : features) {
        EXPECT_EQ(f->GetAreaID(), 0x00020003);
        EXPECT_EQ(f->GetCharSize(), -2);
        EXPECT_EQ(f->GetTimestamp().GetValue(), static_cast<std::uint32_t>(status.modified));
    }

    auto* text = dynamic_cast<clsText*>(features[0]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetID(), 1);
    EXPECT_EQ(text->GetText(), "Church");
    EXPECT_EQ(text->GetFontCode(), 2);
    clsTextStyle style;
    text->GetTextStyle(&style);
    EXPECT_DOUBLE_EQ(style.fontSize, 12 * POINT_HEIGHT);
    EXPECT_EQ(style.vAlignment, 2);
    EXPECT_EQ(style.hAlignment, 1);
    EXPECT_EQ(style.angle, QUARTER);
    clsDPoint at;
    text->GetInsertionPoint(&at);
    EXPECT_DOUBLE_EQ(at.x, 400000 * M + 12345 * MM);
    EXPECT_DOUBLE_EQ(at.y, 200000 * M + 67890 * MM);

    // The layer name is cut at its colon, and names the shape.
    auto* tree = dynamic_cast<clsSymbol*>(features[1]);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetHeldShape(), trees);
    EXPECT_EQ(tree->GetAngle(), QUARTER / 2);
    // A code without a feature class: the default shape.
    auto* plain = dynamic_cast<clsSymbol*>(features[2]);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetHeldShape(), nullptr);
    EXPECT_DOUBLE_EQ(PointsOf(plain)[0].x, 400000 * M - 42 * MM);

    // The last point repeats the first: closed, one point fewer.
    ASSERT_TRUE(features[3]->IsKindOf(CLASSID_POLYLINE));
    EXPECT_TRUE(features[3]->IsClosed());
    EXPECT_EQ(features[3]->GetCount(), 3);
    // Coordinates after a break before an X and before a Y are read whole.
    const std::vector<clsDPoint> river = PointsOf(features[4]);
    ASSERT_EQ(river.size(), 6u);
    EXPECT_FALSE(features[4]->IsClosed());
    for (std::size_t i = 0; i < river.size(); ++i) {
        EXPECT_DOUBLE_EQ(river[i].x, 400000 * M + 100.0 * static_cast<double>(i) * MM) << i;
        EXPECT_DOUBLE_EQ(river[i].y, 200000 * M + 50.0 * static_cast<double>(i) * MM) << i;
    }

    // Layer definitions: names cut at ":" and "\", a long name cut at 100 characters
    // before its last (the continuation mark) is dropped.
    const std::vector<std::string> expected = {"Name=Roads\x01" "Code=1", "Name=Trees\x01" "Code=2",
                                               "Name=Rivers\x01" "Code=3",
                                               "Name=" + std::string(99, 'L') + "\x01" "Code=5"};
    EXPECT_EQ(heard.RowsOf("Layers", 0x7fffffff), expected);
    // A feature's own row holds the code without a name. Codes 4 and 9 come through although no
    // layer definition above has them.
    const std::pair<std::int32_t, const char*> layerOf[] = {{1, "Code=4"}, {2, "Code=2"}, {3, "Code=9"},
                                                           {4, "Code=1"}, {5, "Code=3"}};
    for (const auto& [id, row] : layerOf) EXPECT_EQ(heard.RowsOf("Layers", id), std::vector<std::string>{row}) << id;
}

TEST_F(NtfReaderTest, SectionScaleGivesSheetAndCharacteristicSize) {
    const long long bounds[4] = {0, 0, 2000, 2000};
    // The scales 1250, 2500 and 10000 each stand for a known sheet side. 5000 does not, so the
    // side is 0 and the size is -3, the same as when there is neither scale nor bounds. With scale
    // 0 or no scale line the bounds give the size, but the side stays 0.
    struct Case {
        long long scale;  // -1: no third line
        const long long* bounds;
        double side;
        std::int16_t charSize;
    } cases[] = {
        {1250, nullptr, 500 * M, -3},
        {2500, nullptr, 1000 * M, -2},
        {10000, nullptr, 5000 * M, 1},
        {5000, nullptr, 0, -3},
        {0, bounds, 0, 2},       // log2(4000 m / 1000 m)
        {-1, bounds, 0, 2},      // no scale line: the bounds decide
        {-1, nullptr, 0, -3},    // nothing to go by
    };
    for (const Case& c : cases) {
        clsNTFReader reader;
        const std::string path = Write(Volume() + Section("S", -123, 7, c.scale, c.bounds) +
                                       PointRecord(1, 1, 0, 0) + END);
        ASSERT_EQ(Import(reader, path), 0) << c.scale;
        // The cases read into the same area one after another, so a side of 0 also shows that the
        // sheet of the case before has been replaced.
        const Rectangle sheet = area->GetSheetBounds();
        EXPECT_DOUBLE_EQ(sheet.MinX(), -123 * M) << c.scale;
        EXPECT_DOUBLE_EQ(sheet.MinY(), 7 * M) << c.scale;
        EXPECT_DOUBLE_EQ(sheet.Width(), c.side) << c.scale;
        EXPECT_EQ(area->GetCharacteristicSize(), c.charSize) << c.scale;
        ASSERT_EQ(Created(reader).size(), 1u);
        EXPECT_EQ(Created(reader)[0]->GetCharSize(), c.charSize) << c.scale;
    }
}

// Version 1.10 and the fixed form end their records with CR when column 63 is blank; the
// fixed form also breaks coordinate lists by the column count. Version 1.10 keeps its
// scale in six columns.
TEST_F(NtfReaderTest, CarriageReturnEndsRecordsOfOldVersionsAndFixedForm) {
    struct Case {
        const char* file;
        std::size_t points;
        double dx, dy;  // millimetres per point
        double side;
        std::int16_t charSize;
    } cases[] = {
        {"v110.ntf", 5, 10, 20, 1000 * M, -2},
        {"fixed.ntf", 6, 10, -10, 500 * M, -3},
    };
    for (const Case& c : cases) {
        clsNTFReader reader;
        ASSERT_EQ(Import(reader, DATA + "/" + c.file), 0) << c.file;
        EXPECT_DOUBLE_EQ(area->GetSheetBounds().Width(), c.side) << c.file;
        EXPECT_EQ(area->GetCharacteristicSize(), c.charSize) << c.file;
        ASSERT_EQ(Created(reader).size(), 1u) << c.file;
        const std::vector<clsDPoint> points = PointsOf(Created(reader)[0]);
        ASSERT_EQ(points.size(), c.points) << c.file;
        // Checked from the sheet's origin, so the table needs no more than the step between
        // points: in fixed.ntf each point lies 10 mm right of and 10 mm below the one before.
        const clsDPoint origin = area->GetSheetBounds().Origin();
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_DOUBLE_EQ(points[i].x, origin.x + c.dx * static_cast<double>(i) * MM) << c.file << i;
            EXPECT_DOUBLE_EQ(points[i].y, origin.y + c.dy * static_cast<double>(i) * MM) << c.file << i;
        }
    }
}

TEST_F(NtfReaderTest, NameContinuedByA00LineIsReadOnlyOnImport) {
    {
        clsNTFReader reader;
        ASSERT_EQ(Import(reader, DATA + "/namecont.ntf"), 0);
        ASSERT_EQ(Created(reader).size(), 1u);
        EXPECT_EQ(dynamic_cast<clsText&>(*Created(reader)[0]).GetText(), "Mill");
    }
    // A fresh reader on the same file: ReadText answers -1 where the import above succeeded, so a
    // change to how one of them handles a continued name must not be assumed for the other.
    clsNTFReader reader;
    ASSERT_EQ(reader.Open((DATA + "/namecont.ntf").c_str(), 0), 0);
    EXPECT_EQ(reader.ReadText(&doc), -1);
}

// The writer splits long texts over a continuation line: the text then holds the break
// characters and lacks as many characters at its end.
TEST_F(NtfReaderTest, SplitNameKeepsTheBreakCharacters) {
    std::string letters;
    for (int i = 0; i < 70; ++i) letters += static_cast<char>('A' + i % 26);
    clsNTFReader reader;
    ASSERT_EQ(Import(reader, DATA + "/splitname.ntf"), 0);
    ASSERT_EQ(Created(reader).size(), 1u);
    // The name is 70 letters long, and 70 characters are taken in a row: 63 letters, the six
    // characters 1, %, CR, LF, 0 and 0, and then one more letter.
    EXPECT_EQ(dynamic_cast<clsText&>(*Created(reader)[0]).GetText(), letters.substr(0, 63) + "1%\r\n00" + letters[63]);
}

TEST_F(NtfReaderTest, ReadTextGivesGazetteerRows) {
    const double previous = GetUnitFactor();
    // The unit factor is global, so it is saved and put back. Positions are divided by it:
    // 400012345000 micro-units over 1000 give 400012345.000000.
    SetUnitFactor(1000.0);
    clsNTFReader reader;
    ASSERT_EQ(reader.Open((DATA + "/sheet.ntf").c_str(), 0), 0);
    reader.AddHandler(&heard, Heard::Callback);
    EXPECT_EQ(reader.ReadText(&doc), 0);
    reader.RemoveHandler(&heard);
    SetUnitFactor(previous);
    EXPECT_TRUE(heard.features.empty());
    ASSERT_EQ(heard.rows.size(), 1u);
    // Each of the three fields ends with \x01, the last one included. The literals are split
    // because the digits after \x01 would otherwise be read as part of the escape.
    const std::string row = "Church\x01" "400012345.000000\x01" "200067890.000000\x01";
    EXPECT_EQ(heard.rows[0].table, "Gazetteer");
    EXPECT_EQ(heard.rows[0].text, row);
    EXPECT_EQ(heard.rows[0].length, static_cast<std::int32_t>(row.size()));
    EXPECT_EQ(heard.rows[0].id, 0x7fffffff);
}

TEST_F(NtfReaderTest, SectionReferenceNamesTheFileAndKeepsThePosition) {
    // An empty reference still fills its ten columns with blanks, and the reader then answers with
    // the file's absolute path. A file without a section header gives Error, the same answer as a
    // reader that has no file.
    const std::string blank = Write(Volume() + Section("", 0, 0, 2500) + END, "blank.ntf");
    const std::string none = Write(Volume() + PointRecord(1, 1, 0, 0) + END, "none.ntf");
    const std::pair<std::string, std::string> cases[] = {
        {DATA + "/sheet.ntf", "TQ4020"},
        {blank, std::filesystem::absolute(blank).string()},
        {none, "Error"},
    };
    for (const auto& [path, expected] : cases) {
        clsNTFReader reader;
        ASSERT_EQ(reader.Open(path.c_str(), 0), 0);
        EXPECT_EQ(reader.ReadSectionReference(), expected);
    }
    // Asked in the middle of a reading, it leaves the position where it was.
    clsNTFReader reader;
    EXPECT_EQ(reader.ReadSectionReference(), "Error");  // no file
    ASSERT_EQ(reader.Open((DATA + "/sheet.ntf").c_str(), 0), 0);
    EXPECT_EQ(reader.ReadSectionReference(), "TQ4020");
    // Had the call before moved the position, records would be missing from this reading; the five
    // features show that it did not.
    EXPECT_EQ(reader.ReadIntoArea(&doc, area), 0);
    EXPECT_EQ(Created(reader).size(), 5u);
}

TEST_F(NtfReaderTest, LevelThreeSuppressesTheLayerOfEachFeature) {
    for (char level : {'2', '3'}) {
        // Without this, the rows heard at level 2 would still be there when level 3 is checked.
        heard = Heard();
        clsNTFReader reader;
        ASSERT_EQ(Import(reader, Write(Volume(level) + Layer(1, "Roads") + Section("S", 0, 0, 2500) +
                                       PointRecord(5, 1, 0, 0) + END)),
                  0);
        // The layer definition is announced at both levels; it is the row of the single feature
        // that level 3 leaves out.
        EXPECT_EQ(heard.RowsOf("Layers", 0x7fffffff), std::vector<std::string>{"Name=Roads\x01" "Code=1"});
        EXPECT_EQ(heard.RowsOf("Layers", 5).size(), level == '2' ? 1u : 0u) << level;
    }
}

// Geometry 22 carries heights, millimetres times the Z multiplier; a break may come before
// a Z field too.
TEST_F(NtfReaderTest, TriplesGiveHeights) {
    const std::string point = Rec("15" + Num(1, 6) + "OR" + Num(0, 6) + Num(1, 4) + "  260101 000000") +
                              Rec("22" + Num(1, 6) + "1" + Num(1, 4) + Co(1, 8) + Co(2, 8) + " " + Co(-3, 8) + " ");
    // The break falls right before the second Z, so the first geometry line ends with mark 1 and
    // the 00 line holds nothing but that height, 9 mm.
    const std::string line = Rec("23" + Num(2, 6) + std::string(8, ' ') + Num(1, 4) + "  260101 000000") +
                             Rec("22" + Num(2, 6) + "2" + Num(2, 4) + Co(4, 8) + Co(5, 8) + " " + Co(6, 8) + " " +
                                     Co(7, 8) + Co(8, 8) + " ",
                                 '1') +
                             Rec("00" + Co(9, 8) + " ");
    clsNTFReader reader;
    ASSERT_EQ(Import(reader, Write(Volume() + Section("S", 0, 0, 2500) + point + line + END)), 0);
    ASSERT_EQ(Created(reader).size(), 2u);
    const std::vector<clsDPoint> symbol = PointsOf(Created(reader)[0]);
    ASSERT_EQ(symbol.size(), 1u);
    EXPECT_DOUBLE_EQ(symbol[0].y, 2 * MM);
    EXPECT_DOUBLE_EQ(symbol[0].z, -3 * MM);
    const std::vector<clsDPoint> points = PointsOf(Created(reader)[1]);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[0].z, 6 * MM);
    EXPECT_DOUBLE_EQ(points[1].x, 7 * MM);
    EXPECT_DOUBLE_EQ(points[1].z, 9 * MM);
}

// Position codes beyond 8 are outside the format: they align as code 0.
TEST_F(NtfReaderTest, PositionCodeGivesTheAlignments) {
    // Each pair is the vertical and then the horizontal alignment. The code is three times the
    // horizontal value plus the vertical one: 7 is 3 * 2 + 1 and gives {1, 2}.
    const std::pair<char, std::pair<int, int>> cases[] = {
        {'0', {0, 0}}, {'2', {2, 0}}, {'7', {1, 2}}, {'8', {2, 2}}, {'9', {0, 0}}, {'X', {0, 0}}, {' ', {0, 0}}};
    for (const auto& [code, alignment] : cases) {
        clsNTFReader reader;
        ASSERT_EQ(Import(reader, Write(Volume() + Section("S", 0, 0, 2500) + NameRecord(1, "Ab", code) + END)), 0);
        ASSERT_EQ(Created(reader).size(), 1u);
        // A cast to a reference throws when the feature is of another kind, so the test fails here
        // instead of going on with a null pointer.
        const auto& text = dynamic_cast<clsText&>(*Created(reader)[0]);
        EXPECT_EQ(text.GetVAlignment(), alignment.first) << code;
        EXPECT_EQ(text.GetHAlignment(), alignment.second) << code;
    }
}

// Each failure ends the reading with -1; what was read before stays in the list.
TEST_F(NtfReaderTest, DamagedFilesEndTheReadingWithMinusOne) {
    // The point in this head is whole, so a case built on it keeps one feature. The cases with a
    // section header of their own, and the empty file, keep none.
    const std::string head = Volume() + Section("S", 0, 0, 2500) + PointRecord(1, 1, 5, 5);
    // The cases below cut these records at the first 12 or 21 they find, so the ID, code, text and
    // date before that place must not contain such a pair.
    const std::string name = NameRecord(2, "Ab");
    const std::string point = PointRecord(2, 1, 0, 0);
    // A line of one point has the same first and last point, so it counts as closed and no point
    // remains. The count of 9999 makes the reader run on to the end of the file. A field width of
    // 1 leaves no column for digits beside the sign.
    struct Case {
        const char* what;
        std::string content;
        std::size_t kept;
    } cases[] = {
        {"no termination record", head, 1},
        {"name without its position", head + name.substr(0, name.find("12")) + END, 1},
        {"point without its geometry", head + point.substr(0, point.find("21")) + END, 1},
        {"line whose only point closes it", head + LineRecord(3, 1, {{1, 1}}) + END, 1},
        {"line without points", head + LineRecord(3, 0, {}) + END, 1},
        {"count beyond the points there are", head + LineRecord(3, 9999, {{1, 1}, {2, 2}}), 1},
        {"record cut short", head + point.substr(0, 20), 1},
        {"XY unit 1", Volume() + Section("S", 0, 0, 2500, nullptr, '1') + PointRecord(1, 1, 0, 0) + END, 0},
        {"field width 1", Volume() + Section("S", 0, 0, 2500, nullptr, '2', 1) + PointRecord(1, 1, 0, 0) + END, 0},
        {"empty file", "", 0},
    };
    for (const Case& c : cases) {
        clsNTFReader reader;
        EXPECT_EQ(Import(reader, Write(c.content)), -1) << c.what;
        EXPECT_EQ(Created(reader).size(), c.kept) << c.what;
    }
}

// A record's columns come from its own line: a short line reads blank past its end and
// leaves the next record whole; a line that is no record's is skipped alone. A coordinate
// cut by a line end fails.
TEST_F(NtfReaderTest, ShortLinesKeepToTheirOwnColumns) {
    const std::string head = Volume() + Section("S", 0, 0, 2500);
    const std::string point = PointRecord(1, 1, 5, 5);
    // The line ends after the code, without date and time. Its orientation, 900 tenths of a
    // degree, is the quarter turn checked at the end of the test.
    const std::string shortPoint = Rec("15" + Num(1, 6) + "OR" + Num(900, 6) + Num(1, 4)) +
                                   point.substr(point.find("21"));
    struct Case {
        const char* what;
        std::string content;
        std::int32_t result;
        std::size_t kept;
        const char* layer;  // the layer row expected, if any
    } cases[] = {
        {"point line without its date", head + shortPoint + END, 0, 1, nullptr},
        {"blank line", head + "\r\n" + point + END, 0, 1, nullptr},
        {"line starting with blanks", head + "  x\r\n" + point + END, 0, 1, nullptr},
        // Counted as digits, ";" after "1" would make a name record.
        {"descriptor of other characters", head + "1;" + Num(3, 6) + "\r\n" + point + END, 0, 1, nullptr},
        {"layer line without an end-of-record character",
         head + "05" + Num(1, 4) + std::string(30, ' ') + "Roads\r\n" + point + END, 0, 1, "Name=Roads\x01" "Code=1"},
        {"section line without its datum",
         Volume() + Rec("07" + Pad("S", 10) + "21" + Num(8, 5) + "2" + Num(1, 10) + Num(8, 5) + "2" + Num(1, 10) +
                        Co(0, 10) + Co(0, 10)) +
             point + END,
         0, 1, nullptr},
        {"coordinate cut by the line end",
         head + Rec("23" + Num(2, 6) + std::string(8, ' ') + Num(1, 4) + "  260101 000000") + "21" + Num(2, 6) + "2" +
             Num(2, 4) + Co(1, 8) + Co(2, 8) + " 0001\r\n" + "00" + Co(4, 8) + " 0%\r\n" + END,
         -1, 0, nullptr},
    };
    for (const Case& c : cases) {
        heard = Heard();
        clsNTFReader reader;
        EXPECT_EQ(Import(reader, Write(c.content)), c.result) << c.what;
        ASSERT_EQ(Created(reader).size(), c.kept) << c.what;
        // The case that fails keeps nothing, so there is no first feature to look at.
        if (c.kept) {
            EXPECT_DOUBLE_EQ(PointsOf(Created(reader)[0])[0].x, 5 * MM) << c.what;
            EXPECT_EQ(heard.RowsOf("Layers", 1), std::vector<std::string>{"Code=1"}) << c.what;
        }
        if (c.layer) {
            EXPECT_EQ(heard.RowsOf("Layers", 0x7fffffff), std::vector<std::string>{c.layer}) << c.what;
        }
    }
    // The short point line still gives its orientation.
    clsNTFReader reader;
    ASSERT_EQ(Import(reader, Write(head + shortPoint + END)), 0);
    ASSERT_EQ(Created(reader).size(), 1u);
    EXPECT_EQ(dynamic_cast<clsSymbol&>(*Created(reader)[0]).GetAngle(), QUARTER);
}

TEST_F(NtfReaderTest, OpenFailsOnAMissingFile) {
    clsNTFReader reader;
    EXPECT_EQ(reader.Open((folder / "missing.ntf").string().c_str(), 0), -1);
    EXPECT_EQ(reader.OpenWithProgress((folder / "missing.ntf").string().c_str(), 0), -1);
    // After a failed Open the reader has no file, and both ways of reading answer -1 instead of an
    // empty success.
    EXPECT_EQ(reader.ReadIntoArea(&doc, area), -1);
    EXPECT_EQ(reader.ReadText(&doc), -1);
}

// Taken features are the caller's; the ones left are the reader's to destroy.
TEST_F(NtfReaderTest, TakenFeaturesChangeHands) {
    clsNTFReader reader;
    ASSERT_EQ(Import(reader, DATA + "/sheet.ntf"), 0);
    clsList* taken = reader.TakeCreatedFeatures();
    ASSERT_EQ(taken->GetCount(), 5);
    EXPECT_EQ(reader.GetCreatedFeatures()->GetCount(), 0);
    for (std::int32_t i = 0; i < taken->GetCount(); ++i) {
        clsDrawnObject* feature = nullptr;
        taken->GetAt(i, &feature);
        // Deleting the features here is right only because the reader has given them up; one still
        // in its list would be destroyed a second time.
        delete feature;
    }
    delete taken;
}

TEST_F(NtfReaderTest, ProgressCoversTwoThirdsOverTheFile) {
    std::string content = Volume() + Section("S", 0, 0, 2500);
    for (int i = 1; i <= 200; ++i) content += PointRecord(i, 1, i, i);
    content += END;
    clsNTFReader reader;
    // Import will not do here, because it opens the file with Open and this test is about
    // OpenWithProgress.
    ASSERT_EQ(reader.OpenWithProgress(Write(content).c_str(), 0), 0);
    reader.AddHandler(&heard, Heard::Callback);
    EXPECT_EQ(reader.ReadIntoArea(&doc, area), 0);
    reader.RemoveHandler(&heard);
    ASSERT_GT(heard.percents.size(), 10u);
    // Strictly rising, so a percent that has not changed must not be announced again.
    for (std::size_t i = 1; i < heard.percents.size(); ++i) EXPECT_GT(heard.percents[i], heard.percents[i - 1]);
    // Reading the whole file covers two thirds of the range, about 66.7 percent, so the last whole
    // value is 65 or 66 and not 100.
    EXPECT_GE(heard.percents.back(), 65);
    EXPECT_LE(heard.percents.back(), 66);
}
