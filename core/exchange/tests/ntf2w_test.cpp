/*
 * Exports small documents through clsNTFWriter and compares the finished file with the expected
 * text, mostly column by column. The fixture owns the document, the area to export and a listener;
 * its Export opens a writer on one fixed path, attaches the listener, runs the calls a test passes
 * in, closes the writer and hands back the file's lines. The listener both feeds the writer, by
 * answering its requests for layer rows, and records its progress and area notices. Two tests also
 * read the result back with clsNTFReader, and the last one lets the writes and flushes of an
 * export fail in turn.
 */
#include "core/exchange/NTF2W.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/exchange/NOTICES.h"
#include "core/exchange/NTFREAD.h"
#include "core/exchange/tests/export_testing.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/PROGRESS.h"
#include "core/storage/TVXFILE.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/sys/faults.h"
#include "platform/testing/testing.h"

namespace exporttest {
namespace {

const char* const NTF_ERROR = "Error occurred while generating NTF file.\nCheck there is sufficient space on target drive.";
// 1 January 2021, 12:00 UTC, and a day later.
constexpr std::uint32_t NEW_YEAR = 1609502400;
constexpr std::uint32_t NEXT_DAY = NEW_YEAR + 86400;

// Plays the document's part for the writer: the rows set here decide which layers and feature
// codes reach the file. A test has to fill them before it exports, because the writer asks for
// them while it runs.
struct NtfListener {
    std::vector<std::string> layers;
    // Per feature: the rows of its layer.
    std::map<std::int32_t, std::vector<std::string>> rows;
    std::vector<std::int16_t> percents;
    std::vector<std::int32_t> areas;

    // The type behind parameter depends on the code, so a cast may only stand behind its own
    // check: a 16-bit percent, an area notice or a rows request. Other codes pass without effect.
    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<NtfListener*>(context);
        if (code == PROGRESS_NOTICE) self->percents.push_back(*static_cast<std::int16_t*>(parameter));
        if (code == EXPORT_NOTIFY_AREA) {
            EXPECT_EQ(static_cast<clsAreaNotice*>(parameter)->name, "");
            self->areas.push_back(static_cast<clsAreaNotice*>(parameter)->areaID);
        }
        if (code != EXPORT_NOTIFY_ROWS) return;
        auto* request = static_cast<clsRowsRequest*>(parameter);
        EXPECT_EQ(request->table, "LAYERS");
        // The ID 0x7fffffff asks for the layer table as a whole. A feature without an entry in
        // rows gets an empty one from the map, so the writer receives no row and falls back to
        // code 0030.
        const std::vector<std::string>& answer = request->id == 0x7fffffff ? self->layers : self->rows[request->id];
        for (const std::string& row : answer) request->rows.push_back(row);
    }
};

class NtfWriterTest : public ::testing::Test {
protected:
    NtfWriterTest() { area = document.Area(0x00030001, 400000, 200000, 1000); }

    // A writer made as the document makes it, listened to; the file's lines once it is done.
    std::vector<std::string> Export(const std::function<bool(clsNTFWriter&)>& run, bool heights = false,
                                    bool expected = true) {
        {
            // The factor 1.0 / 1000 turns document units into the file's millimetres: a point
            // 42000 units left of the origin comes out as -0000042.
            clsNTFWriter writer(heights, 1.0 / 1000);
            EXPECT_TRUE(writer.Open(path.c_str()));
            writer.AddHandler(&listener, &NtfListener::Callback);
            EXPECT_EQ(run(writer), expected);
            writer.RemoveHandler(&listener);
            writer.Close();
        }
        return LinesOf(FileText(path));
    }
    // The features as the export by IDs writes them: file header, the area's section, each.
    std::vector<std::string> ExportFeatures(const std::vector<clsDrawnObject*>& features, bool heights = false) {
        return Export(
            [&](clsNTFWriter& w) {
                bool ok = w.BeginFeatures(&document.doc, static_cast<std::int32_t>(features.size())) &&
                          w.BeginArea(&document.doc, area);
                // After a failed call no further feature is written, yet Finish below still runs,
                // because it stands first in its condition. The result is true only if each step
                // succeeded.
                for (clsDrawnObject* f : features) ok = ok && w.WriteFeature(f);
                return w.Finish() && ok;
            },
            heights);
    }
    // The lines after the section header (and before the volume termination).
    std::vector<std::string> RecordsOf(const std::vector<std::string>& lines) {
        // Meant for exports that have a section: the first line collected has to be the 07 line,
        // because skip starts at 1. One or two 00 lines after it belong to the header as well.
        std::vector<std::string> out;
        bool section = false;
        for (const std::string& line : lines) {
            if (line.compare(0, 2, "07") == 0) section = true;
            if (!section || line.compare(0, 2, "99") == 0) continue;
            out.push_back(line);
        }
        // The section header's lines go.
        std::size_t skip = 1;
        while (skip < out.size() && out[skip].compare(0, 2, "00") == 0 && skip < 3) ++skip;
        out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(skip));
        return out;
    }

    ExportDocument document;
    clsArea* area = nullptr;
    NtfListener listener;
    std::string path = ExportDocument::PathIn("out.ntf").string();
};

// "%0*d" of the value.
std::string Digits(long long v, int width) {
    // Fields are filled with zeros but never cut: Digits(2500, 9) gives 000002500, and a value
    // longer than its width keeps its digits. The sign is dropped, so the tests write negative
    // fields out in full.
    std::string text = std::to_string(v < 0 ? -v : v);
    return std::string(width > static_cast<int>(text.size()) ? width - text.size() : 0, '0') + text;
}

}  // namespace

TEST_F(NtfWriterTest, FileHeaderHoldsItsFixedRecordsAndTheLayers) {
    // The literals have to be split after \x01: a hex escape takes in the hex digits that follow
    // it, and the C of CODE is one.
    listener.layers = {"NAME=Roads\x01" "CODE=12", "NAME=Drains\x01" "CODE=-5", "NAME=Zero\x01" "CODE=0",
                       "NAME=Big\x01" "CODE=12000", "CODE=7", "NAME=Wide\x01" "CODE=65548"};
    const std::vector<std::string> lines =
        Export([&](clsNTFWriter& w) { return w.BeginFeatures(&document.doc, 0) && w.Finish(); });
    // Four fixed records, three of the six layers and the termination. CODE=0, CODE=12000 and the
    // row without a name give no line.
    ASSERT_EQ(lines.size(), 8u);

    const std::string& volume = lines[0];
    ASSERT_EQ(volume.size(), 66u);
    EXPECT_EQ(volume.substr(0, 42), "01ORBELCORE V2.0      " + std::string(20, ' '));
    EXPECT_EQ(volume.substr(42, 12).find_first_not_of("0123456789"), std::string::npos) << volume.substr(42, 12);
    EXPECT_EQ(volume.substr(54), "012" "0200" "V \\0%");

    EXPECT_EQ(lines[1], "02FIELD COLLECTION    DEFAULT_02.00       19920515" + std::string(20, ' ') + "000000001%");
    EXPECT_EQ(lines[2], "00USER DEFINED        00000000" + std::string(20, ' ') + "00000000030%");
    EXPECT_EQ(lines[3], "40OR004R4,1 ORIENTATION\\ORIENTATION FROM GRID EAST (ANTI-CLOCKWISE)\\0%");
    // Codes are 16-bit (65548 is 12), negatives count back from 10000, and those no
    // four-digit field takes are left out.
    EXPECT_EQ(lines[4], "050012" + std::string(30, ' ') + "Roads0%");
    EXPECT_EQ(lines[5], "059995" + std::string(30, ' ') + "Drains0%");
    EXPECT_EQ(lines[6], "050012" + std::string(30, ' ') + "Wide0%");
    // No section: the termination counts the lines before it and nothing is patched.
    EXPECT_EQ(lines[7], "99  END OF TRANSFER " + std::string(9, ' ') + "7 LINES USED 0%");
}

TEST_F(NtfWriterTest, SectionHeaderTakesItsWidthAndScaleFromTheSheet) {
    struct Case {
        double x, y, size;  // the sheet, metres
        double reach;       // the features' farthest offset from the origin, metres
        const char* origin;
        int xyLen;
        int scale;  // 0: no third line
    };
    // The width is a sign column plus the digits of the reach in millimetres, and 8 at the least:
    // 750 m is 750000, six digits, and still gets 8. 9999.999 m is 9999999, seven digits, so 8;
    // 10000 m is 10000000, so 9; 100000 m needs 10. The scale goes by the sheet's size: 500, 1000
    // and 5000 m have one, 750 m has none and so no third line.
    const Case cases[] = {
        {400000, 200000, 1000, 1000, "0000400000" "0000200000", 8, 2500},
        {400000.4, 200000.6, 750, 750, "0000400000" "0000200001", 8, 0},
        {-123, 10, 500, 9999.999, "-000000123" "0000000010", 8, 1250},
        {0, 0, 5000, 10000, "0000000000" "0000000000", 9, 10000},
        {0, 0, 5000, 99999.999, "0000000000" "0000000000", 9, 10000},
        {0, 0, 5000, 100000, "0000000000" "0000000000", 10, 10000},
    };
    area->SetSheetName("TQ4020 sheet");
    for (const Case& c : cases) {
        area->SetSheetBounds(Rectangle(c.x * METRE, c.y * METRE, c.size * METRE, c.size * METRE));
        const double ox = std::round(c.x), oy = std::round(c.y);
        // The bounds start at the rounded origin, because the file's coordinates count from there:
        // 400000.4 becomes 400000 and 200000.6 becomes 200001. The reach sits in the width, and
        // the height of 1 m is too small to decide.
        area->SetFeatureBounds(Rectangle(ox * METRE, oy * METRE, c.reach * METRE, 1 * METRE));
        const std::vector<std::string> lines = ExportFeatures({});
        ASSERT_GE(lines.size(), 7u);
        const std::string& first = lines[4];
        EXPECT_EQ(first, "07TQ4020 she21" + Digits(c.xyLen, 5) +
                             "2" + Digits(1, 10) + Digits(c.xyLen, 5) + "2" + Digits(1, 10) + c.origin +
                             Digits(0, 10) + "1%")
            << c.size << " " << c.reach;
        EXPECT_EQ(lines[5].substr(0, 60), "00" + std::string(40, '0') + std::string(10, '0') + "00000000");
        EXPECT_EQ(lines[5].substr(60, 16), "0000000000000000") << "no feature: no date";
        // The mark before % is 1 when another line of the same record follows and 0 on its last
        // line, so it has to agree with whether the scale line is there.
        EXPECT_EQ(lines[5].substr(76), c.scale ? "1%" : "0%");
        if (c.scale)
            EXPECT_EQ(lines[6], "00" + std::string(20, ' ') + "00000000" + Digits(c.scale, 9) + "0%");
        else
            EXPECT_EQ(lines[6].substr(0, 2), "99");
    }
}

TEST_F(NtfWriterTest, LinesPointsAndNamesWriteTheirRecords) {
    // The records hold calendar dates, which depend on the time zone. Pinned to UTC, 1609502400 is
    // written as 210101.
    platform::testing::PinnedZone zone("UTC");
    listener.rows[5] = {"NAME=Roads\x01" "CODE=12"};
    listener.rows[6] = {"NAME=Drains\x01" "CODE=-5"};
    listener.rows[7] = {"NAME=Zero\x01" "CODE=0"};
    listener.rows[8] = {"CODE=44"};  // no name: the default code
    const double x0 = 400000, y0 = 200000;
    const std::vector<clsDPoint> corners{At(x0 + 1, y0 + 2), At(x0 + 3, y0 + 2), At(x0 + 3, y0 + 4),
                                         clsDPoint(x0 * METRE - 42000, (y0 + 4) * METRE)};
    auto closed = std::make_unique<clsPolyline>(5, 4, corners.data(), true);
    // Two points marked as closed make no ring: the writer gives them the count 0002 and does not
    // repeat the first point.
    std::unique_ptr<clsPolyline> closedTwo(NewPolyline(6, {{x0 + 1, y0 + 1}, {x0 + 2, y0 + 2}}, true));
    clsVectorShape* shape = new clsVectorShape("Mast");
    ShapeHold held(shape);
    clsSymbol symbol(7, At(x0 + 10, y0 + 20), shape, 1.0, 1.0, 0x40000000);
    clsTextStyle style;
    style.fontSize = TWELVE_POINTS;
    style.vAlignment = TEXT_VALIGN_MID_ASCENDER;
    style.hAlignment = TEXT_HALIGN_CENTRE;
    style.angle = 0x20000000;  // 45 degrees
    clsText text(8, "Church", "", At(x0 + 0.5, y0 + 0.25), 3, style);
    clsCircularArc arc(9, At(x0, y0), METRE, 0, 0);  // counted, not written
    for (clsDrawnObject* f : std::vector<clsDrawnObject*>{closed.get(), closedTwo.get(), &symbol, &text, &arc})
        f->SetTimestamp(clsTimestamp(NEW_YEAR));
    // The newest date sits on the fourth of five features, so the section dates come out right
    // only if the writer compares them and does not simply take the first or last feature's.
    text.SetTimestamp(clsTimestamp(NEXT_DAY));

    const std::vector<std::string> lines =
        ExportFeatures({closed.get(), closedTwo.get(), &symbol, &text, &arc});
    // The section dates are the newest feature's.
    EXPECT_EQ(lines[5].substr(60, 16), "2021010220210102");
    const std::vector<std::string> records = RecordsOf(lines);
    // A coordinate pair takes 17 columns: 8, 8 and a blank. The 13 columns of the head and three
    // pairs make 64; the fourth X brings the line to 72, and its Y would pass column 80, so the
    // break falls between X and Y. The symbol's code is 0 and the text's row has no name, so both
    // get 0030. The symbol's quarter turn is written as 900 tenths of a degree.
    const std::vector<std::string> expected = {
        "23000005        0012  210101 0000000%",
        // Closed: the first point again at the end.
        "2100000520005" "00001000" "00002000 " "00003000" "00002000 " "00003000" "00004000 " "-0000042" "1%",
        "00" "00004000 " "00001000" "00002000 " "0%",
        "23000006        9995  210101 0000000%",
        "2100000620002" "00001000" "00001000 " "00002000" "00002000 " "0%",
        "15000007OR0009000030  210101 0000000%",
        "2100000710001" "00010000" "00020000 " "0%",
        "1100000800300" "6Church  210102 0000000%",
        "12" "0003" "024" "5" "0450" "0%",
        "2100000810001" "00000500" "00000250 " "0%",
    };
    EXPECT_EQ(records, expected);
    const std::string count = std::to_string(lines.size() - 1);
    EXPECT_EQ(lines.back(), "99  END OF TRANSFER " + std::string(10 - count.size(), ' ') + count + " LINES USED 0%");
}

}  // namespace exporttest

namespace exporttest {

TEST_F(NtfWriterTest, NameTextsBreakAtTheirColumnAndLongOnesAreCut) {
    platform::testing::PinnedZone zone("UTC");
    std::string letters;
    for (int i = 0; i < 120; ++i) letters += static_cast<char>('A' + i % 26);
    const std::string tail = "  210101 0000000%";
    struct Case {
        std::size_t length;
        std::vector<std::string> lines;  // the name record's
    };
    // Type, ID, code and length take 14 columns, and the mark and % take two, so a line of 80 has
    // room for 64 letters. After 55 letters 9 columns are left, too few for the date and time. The
    // 120 letters are cut to 99, which gives 64 on the first line and 35 on the second.
    const Case cases[] = {
        {6, {"1100000100300" "6" + letters.substr(0, 6) + tail}},
        // Fewer than 15 columns left for the tail: it goes to a line of its own.
        {55, {"1100000100305" "5" + letters.substr(0, 55) + "1%", "00" + tail}},
        {70, {"1100000100307" "0" + letters.substr(0, 64) + "1%", "00" + letters.substr(64, 6) + tail}},
        // The length field takes two digits.
        {120, {"1100000100309" "9" + letters.substr(0, 64) + "1%", "00" + letters.substr(64, 35) + tail}},
    };
    for (const Case& c : cases) {
        clsText text(1, letters.substr(0, c.length).c_str(), At(400000, 200000));
        text.SetTimestamp(clsTimestamp(NEW_YEAR));
        std::vector<std::string> records = RecordsOf(ExportFeatures({&text}));
        // Drops the position and geometry records that follow the name record. Should there be too
        // few lines, the empty strings added here make the comparison fail.
        records.resize(c.lines.size());
        EXPECT_EQ(records, c.lines) << c.length;
    }
}

TEST_F(NtfWriterTest, FeatureCodesComeFromTheLayerRow) {
    struct Case {
        std::vector<std::string> rows;
        const char* code;
    };
    // Code 0, a code of more than four digits, a row without a name and no row at all lead to the
    // default 0030. Of several rows with a name the first one counts.
    const Case cases[] = {
        {{"NAME=Roads\x01" "CODE=17"}, "0017"},
        {{"NAME=Drains\x01" "CODE=-5"}, "9995"},
        {{"NAME=Zero\x01" "CODE=0"}, "0030"},
        {{}, "0030"},
        {{"CODE=17"}, "0030"},  // not a layer row
        {{"NAME=Big\x01" "CODE=12000"}, "0030"},
        {{"NAME=First\x01" "CODE=18", "NAME=Second\x01" "CODE=19"}, "0018"},
    };
    std::unique_ptr<clsPolyline> line(NewPolyline(4, {{400001, 200001}, {400002, 200002}}));
    for (const Case& c : cases) {
        listener.rows[4] = c.rows;
        const std::vector<std::string> records = RecordsOf(ExportFeatures({line.get()}));
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records[0].substr(16, 4), c.code) << c.code;
    }
}

TEST_F(NtfWriterTest, HeightsGiveThreeDimensionalGeometryWhenAskedAndKnown) {
    clsVectorShape* shape = new clsVectorShape("Mast");
    ShapeHold held(shape);
    clsSymbol flat(1, At(400001, 200002), shape, 1.0, 1.0, 0);
    clsSymbol raised(2, At(400001, 200002, 12.5), shape, 1.0, 1.0, 0);
    // One known height is enough to make the whole line three-dimensional, so its record becomes
    // type 22 with a height column for both points.
    const std::vector<clsDPoint> points{At(400001, 200001, 3), At(400002, 200001)};
    clsPolyline line(3, 2, points.data(), false);
    ASSERT_TRUE(line.Is3D());

    std::vector<std::string> records = RecordsOf(ExportFeatures({&flat, &raised, &line}, true));
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[1], "2100000110001" "00001000" "00002000 " "0%");
    EXPECT_EQ(records[3], "2200000210001" "00001000" "00002000 " "00012500 " "0%");
    // A point of a three-dimensional line without a height leaves its field blank.
    EXPECT_EQ(records[5], "2200000320002" "00001000" "00001000 " "00003000 " "00002000" "00001000 " "         " "0%");

    records = RecordsOf(ExportFeatures({&raised, &line}, false));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].substr(0, 2), "21");
    EXPECT_EQ(records[3].substr(0, 2), "21");
}

TEST_F(NtfWriterTest, IdsAndLongLinesKeepTheirFieldsInTheirColumns) {
    std::vector<clsDPoint> points;
    // The points run in rows of 100 and do not come back to where a piece starts. That matters for
    // the reading below, because the reader takes a last point equal to the first as a closed line
    // and drops it.
    for (int i = 0; i < 10001; ++i) points.push_back(At(400000 + i % 100, 200000 + i / 100));
    clsPolyline line(1234567, static_cast<std::int32_t>(points.size()), points.data(), false);
    const std::vector<std::string> records = RecordsOf(ExportFeatures({&line}));
    // The first 13 columns hold the type and the ID, and on a geometry record the count. 10001
    // points give 9999 in the first piece and 3 in the second: the two left over and, before them,
    // point 9998 again.
    std::vector<std::string> heads;
    for (const std::string& r : records)
        if (r.compare(0, 2, "23") == 0 || r.compare(0, 2, "21") == 0) heads.push_back(r.substr(0, 13));
    // Six digits of the ID; the count field takes 9999, the rest follows from the last point.
    EXPECT_EQ(heads, (std::vector<std::string>{"23234567     ", "2123456729999", "23234567     ", "2123456720003"}));
    for (const std::string& r : records) EXPECT_LE(r.size(), 80u);

    // Our reader takes the pieces back as lines that meet where they were cut.
    {
        clsNTFReader reader;
        ASSERT_EQ(reader.Open(path.c_str(), 0), 0);
        ASSERT_EQ(reader.ReadIntoArea(&document.doc, area), 0);
        const clsList* created = reader.GetCreatedFeatures();
        ASSERT_EQ(created->GetCount(), 2);
        clsDrawnObject* first = nullptr;
        clsDrawnObject* second = nullptr;
        created->GetAt(0, &first);
        created->GetAt(1, &second);
        EXPECT_EQ(first->GetCount(), 9999);
        EXPECT_EQ(second->GetCount(), 3);
        clsDPoint a, b;
        first->GetPoint(9998, &a);
        second->GetPoint(0, &b);
        EXPECT_EQ(a, b);
        EXPECT_EQ(a, points[9998]);
    }
}

TEST_F(NtfWriterTest, ProgressAndAreaNoticesFollowTheFeatures) {
    std::unique_ptr<clsPolyline> a(NewPolyline(1, {{400001, 200001}, {400002, 200002}}));
    std::unique_ptr<clsPolyline> b(NewPolyline(2, {{400001, 200001}, {400002, 200002}}));
    // An arc leaves no record but still counts as a feature, which is why 66 is heard below. It
    // shares the area of the feature before it, so it brings no area notice.
    clsCircularArc arc(3, At(400001, 200001), METRE, 0, 0);
    // The writers' last area is the process's: a first export makes it known.
    a->SetAreaID(0x00050001);
    ExportFeatures({a.get()});
    listener.percents.clear();
    listener.areas.clear();

    a->SetAreaID(2);
    arc.SetAreaID(2);
    b->SetAreaID(3);
    ExportFeatures({a.get(), &arc, b.get()});
    // One, two and three of three features, cut to whole percents. An area is announced when the
    // ID changes from one feature to the next, so area 2 is heard once for its two features.
    EXPECT_EQ(listener.percents, (std::vector<std::int16_t>{33, 66, 100}));
    EXPECT_EQ(listener.areas, (std::vector<std::int32_t>{2, 3}));

    // No total: 100 from the first feature on.
    listener.percents.clear();
    // With a total of 0 there is no share to work out; 100 is heard once and not repeated for the
    // second feature.
    Export([&](clsNTFWriter& w) {
        return w.BeginFeatures(&document.doc, 0) && w.BeginArea(&document.doc, area) && w.WriteFeature(a.get()) &&
               w.WriteFeature(b.get()) && w.Finish();
    });
    EXPECT_EQ(listener.percents, (std::vector<std::int16_t>{100}));
}

TEST_F(NtfWriterTest, AreaExportIsReadBackByTheReader) {
    listener.layers = {"NAME=Roads\x01" "CODE=12", "NAME=Names\x01" "CODE=40"};
    area->SetSheetName("TQ4020");
    AddSampleFeatures(document, area);
    document.Add(NewPolyline(5, {{1, 1}, {2, 2}}));  // another area: left out
    for (std::int32_t id : {1, 2}) listener.rows[id] = {"NAME=Roads\x01" "CODE=12"};
    listener.rows[4] = {"NAME=Names\x01" "CODE=40"};

    Export([&](clsNTFWriter& w) { return w.WriteArea(&document.doc, area->GetAreaID()); });

    struct Heard {
        std::vector<std::string> rows;
        static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
            if (code != IMPORT_NOTIFY_ATTRIBUTES) return;
            auto* block = static_cast<clsAttributeBlock*>(parameter);
            static_cast<Heard*>(context)->rows.push_back(std::to_string(block->id) + " " + block->text);
        }
    } heard;
    // Starts with a different origin and size, so the sheet checked below can only come from the
    // file.
    clsArea* into = document.Area(0x00030002, 0, 0, 1);
    clsNTFReader reader;
    ASSERT_EQ(reader.Open(path.c_str(), 0), 0);
    reader.AddHandler(&heard, &Heard::Callback);
    ASSERT_EQ(reader.ReadIntoArea(&document.doc, into), 0);
    reader.RemoveHandler(&heard);
    // The name comes back with the blanks that fill its ten columns. The file holds no sheet
    // width; the 1000 m follow from the scale 2500 in the section header.
    EXPECT_EQ(into->GetSheetName(), "TQ4020    ");
    EXPECT_EQ(into->GetSheetBounds().Width(), 1000 * METRE);
    EXPECT_EQ(heard.rows, (std::vector<std::string>{"2147483647 Name=Roads\x01" "Code=12", "2147483647 Name=Names\x01" "Code=40",
                                                    "1 Code=12", "2 Code=12", "3 Code=30", "4 Code=40"}));

    const clsList* created = reader.GetCreatedFeatures();
    ASSERT_EQ(created->GetCount(), 4);
    for (std::int32_t i = 0; i < created->GetCount(); ++i) {
        clsDrawnObject* copy = nullptr;
        created->GetAt(i, &copy);
        clsDrawnObject* original = document.doc.TryFindFeature(copy->GetID(), area->GetAreaID(), nullptr);
        ASSERT_NE(original, nullptr) << copy->GetID();
        EXPECT_EQ(copy->GetClassID(), original->GetClassID());
        EXPECT_EQ(copy->IsClosed(), original->IsClosed());
        ASSERT_EQ(copy->GetCount(), original->GetCount()) << copy->GetID();
        for (std::int32_t k = 0; k < copy->GetCount(); ++k) {
            clsDPoint p, q;
            copy->GetPoint(k, &p);
            original->GetPoint(k, &q);
            // 1000 units are one millimetre, the step of the file's coordinates.
            EXPECT_NEAR(p.x, q.x, 1000) << copy->GetID();
            EXPECT_NEAR(p.y, q.y, 1000) << copy->GetID();
        }
    }
    clsDrawnObject* symbol = nullptr;
    created->GetAt(2, &symbol);
    ASSERT_EQ(symbol->GetClassID(), CLASSID_SYMBOL);
    EXPECT_EQ(static_cast<clsSymbol*>(symbol)->GetAngle(), 0x40000000);
    clsDrawnObject* text = nullptr;
    created->GetAt(3, &text);
    EXPECT_EQ(static_cast<clsText*>(text)->GetText(), "Church");
    EXPECT_EQ(static_cast<clsText*>(text)->GetFontCode(), 2);
}

TEST_F(NtfWriterTest, AllAreasGoInOneUnknownSectionAndAMissingAreaWritesNothing) {
    document.Add(NewPolyline(1, {{400001, 200001}, {400002, 200002}}), area->GetAreaID());
    document.Add(NewPolyline(2, {{1, 1}, {2, 2}}));
    const std::vector<std::string> lines =
        Export([&](clsNTFWriter& w) { return w.WriteArea(&document.doc, clsNTFWriter::ALL_AREAS); });
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[4].substr(0, 12), "07UNKNOWN   ");
    std::size_t records = 0;
    for (const std::string& line : lines) records += line.compare(0, 2, "23") == 0;
    EXPECT_EQ(records, 2u);

    clsNTFWriter writer(false, 0.001);
    ASSERT_TRUE(writer.Open(path.c_str()));
    EXPECT_FALSE(writer.WriteArea(&document.doc, 0x00030009));
    writer.Close();
    // The path still held the export made above, so the empty text shows that nothing of it is
    // left and that the refused area added nothing.
    EXPECT_EQ(FileText(path), "");
    clsNTFWriter unopened(false, 0.001);
    EXPECT_FALSE(unopened.Open(ExportDocument::PathIn("missing/out.ntf").string().c_str()));
    EXPECT_FALSE(unopened.WriteFeature(nullptr));
    EXPECT_FALSE(unopened.Finish());
}

TEST_F(NtfWriterTest, FailingDeviceAtEveryWriteAnswersFalseAndReportsOnce) {
    for (std::int32_t id = 1; id <= 400; ++id) {
        std::vector<clsDPoint> points;
        for (int k = 0; k < 10; ++k) points.push_back(At(400000 + id, 200000 + k));
        document.Add(new clsPolyline(id, 10, points.data(), false), area->GetAreaID());
    }
    int counted = 0;
    platform::sys::ScopedFaults* faulting = nullptr;
    auto runs = [&](bool byArea) {
        // byArea is copied because the outer call has ended by the time the writer runs this
        // function. What is captured by reference lives as long as the test.
        return [&, byArea](clsNTFWriter& w) {
            bool ok = false;
            if (byArea) {
                ok = w.WriteArea(&document.doc, area->GetAreaID());
            } else {
                ok = w.BeginFeatures(&document.doc, 400) && w.BeginArea(&document.doc, area);
                for (std::int32_t id = 1; id <= 400 && ok; ++id)
                    ok = w.WriteFeature(document.doc.TryFindFeature(id, area->GetAreaID(), nullptr));
                ok = w.Finish() && ok;
            }
            // Read before Export closes the writer, so calls made by Close are not in the number.
            // Each failAt up to it then hits a call made inside this function, where the failure
            // can still turn the result false.
            if (faulting) counted = faulting->plan.counted;
            return ok;
        };
    };
    const unsigned kinds = platform::sys::fileCallBit(platform::sys::FileCall::write) |
                           platform::sys::fileCallBit(platform::sys::FileCall::flush);
    for (const bool byArea : {true, false}) {
        {
            // This run lets nothing fail. It only counts the writes and flushes, and that number
            // sets how many failing runs follow.
            platform::sys::FaultPlan plan;
            plan.kinds = kinds;
            platform::sys::ScopedFaults faults(plan);
            faulting = &faults;
            Export(runs(byArea));
            // Cleared before faults goes out of scope. It also keeps the failing runs below from
            // changing counted, which is the limit of their loop.
            faulting = nullptr;
        }
        ASSERT_GT(counted, 5) << "the export fills the buffer several times";
        for (int call = 1; call <= counted; ++call) {
            platform::sys::FaultPlan plan;
            plan.kinds = kinds;
            plan.failAt = call;
            plan.crash = false;
            platform::sys::ScopedFaults faults(plan);
            platform::testing::scriptedPrompter().expect(1, NTF_ERROR);
            Export(runs(byArea), false, false);
            EXPECT_TRUE(faults.plan.faulted) << call;
            EXPECT_EQ(platform::testing::scriptedPrompter().pending(), 0u) << call;
        }
    }
}

}  // namespace exporttest
