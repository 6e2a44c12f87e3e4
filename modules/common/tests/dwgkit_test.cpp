// The drawing toolkit over text and binary DXF: the records of a drawing in the order the
// CAD drawing import walks them, the BLOCK entity after each block record, extended data,
// both binary code widths, the readers' limits and faults, and drawings written by a
// generator of its own (checked by GDAL's ogrinfo) giving the same records in both kinds.
#include "modules/common/DWGKIT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/testing.h"

namespace dwgkit_test {

using namespace dwgkit;

// ---- Drawings written pair by pair ----

struct Pair {
    // The value is kept as text for every kind of code. TextDXF writes it as it stands, and
    // BinaryDXF converts it to the form its code calls for, so both files come from one list.
    int code;
    std::string value;
};
using Pairs = std::vector<Pair>;

std::string TextDXF(const Pairs& pairs) {
    std::string out;
    for (const Pair& p : pairs) {
        char code[16];
        std::snprintf(code, sizeof code, "%3d\n", p.code);
        out += code + p.value + "\n";
    }
    return out;
}

// Binary DXF with codes in two bytes (later releases) or one (release 12).
std::string BinaryDXF(const Pairs& pairs, bool shortCodes = false) {
    std::string out(clsBinaryGroupReader::SENTINEL);
    // The bytes of a number are copied in the order of the machine. Binary DXF is little-endian,
    // so this writer suits little-endian machines.
    auto put = [&out](const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); };
    for (const Pair& p : pairs) {
        const auto code = static_cast<std::uint16_t>(p.code);
        // In the one-byte form codes below 255 take a single byte. Larger ones follow an 0xFF mark
        // in two bytes, so 1001 is written as FF E9 03.
        if (shortCodes && code < 255) {
            out.push_back(static_cast<char>(code));
        } else {
            if (shortCodes) out.push_back('\xff');
            put(&code, 2);
        }
        // The toolkit's own classification picks the width of the value, since a binary file
        // carries no type or length for numbers. One value written too wide or too narrow would
        // put all groups after it out of step.
        switch (ValueKindOf(static_cast<std::int16_t>(p.code))) {
            case GroupValue::Real: {
                // std::stod accepts "nan", which the NaN case relies on, but throws for "1e999".
                // That is why the overflowing real is tested in text form alone.
                const double v = std::stod(p.value);
                put(&v, 8);
                break;
            }
            case GroupValue::Integer16: {
                const auto v = static_cast<std::int16_t>(std::stoi(p.value));
                put(&v, 2);
                break;
            }
            case GroupValue::Integer32: {
                const auto v = static_cast<std::int32_t>(std::stol(p.value));
                put(&v, 4);
                break;
            }
            case GroupValue::Integer8: out.push_back(static_cast<char>(std::stoi(p.value))); break;
            case GroupValue::Binary: {
                std::string bytes;
                // Two hex digits make one byte, and a length byte goes before them: "0AFF" is
                // written as 02 0A FF. A single digit left at the end is dropped.
                for (std::size_t i = 0; i + 1 < p.value.size(); i += 2)
                    bytes.push_back(static_cast<char>(std::stoi(p.value.substr(i, 2), nullptr, 16)));
                out.push_back(static_cast<char>(bytes.size()));
                out += bytes;
                break;
            }
            // The terminator is appended as a string of length 1, because appending the literal
            // "\0" would stop at its null and add nothing.
            case GroupValue::Text: out += p.value + std::string(1, '\0'); break;
        }
    }
    return out;
}

// The section's name and its closing ENDSEC are added here, so the body holds just what lies
// between them and a fault case can leave out an inner end without losing the outer one.
Pairs Section(const std::string& name, const Pairs& body) {
    Pairs out{{0, "SECTION"}, {2, name}};
    out.insert(out.end(), body.begin(), body.end());
    out.push_back({0, "ENDSEC"});
    return out;
}

// The left side is taken by value and extended, so the named sections in SmallDrawing stay
// unchanged when they are joined.
Pairs operator+(Pairs a, const Pairs& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Layers, application names, three blocks (one anonymous, one an external reference) and
// entities, with handles and extended data.
Pairs SmallDrawing() {
    // $HANDLING is what the opened header reports as handling=1; a drawing without this section
    // reports 0.
    const Pairs header = Section("HEADER", {{9, "$ACADVER"}, {1, "AC1009"}, {9, "$HANDLING"}, {70, "1"},
                                            {9, "$HANDSEED"}, {5, "FF"}});
    // The LTYPE table is there to be passed over: it has no place in the counts, which must come
    // to 3 layers and 2 application names. ROADS has colour -3, and the sign has to reach the
    // record.
    const Pairs tables = Section("TABLES", {
        {0, "TABLE"}, {2, "LTYPE"}, {70, "1"},
        {0, "LTYPE"}, {2, "CONTINUOUS"}, {70, "0"}, {3, "Solid line"},
        {0, "ENDTAB"},
        {0, "TABLE"}, {2, "LAYER"}, {70, "3"},
        {0, "LAYER"}, {2, "0"}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"},
        {0, "LAYER"}, {2, "WALLS"}, {70, "0"}, {62, "1"}, {6, "CONTINUOUS"},
        {0, "LAYER"}, {2, "ROADS"}, {70, "4"}, {62, "-3"}, {6, "CONTINUOUS"},
        {0, "ENDTAB"},
        {0, "TABLE"}, {2, "APPID"}, {70, "2"},
        {0, "APPID"}, {2, "ACAD"}, {70, "0"},
        {0, "APPID"}, {2, "SURVEY"}, {70, "0"},
        {0, "ENDTAB"},
    });
    // The entities in the blocks carry no group 5, so their handles must read as zeros and not
    // keep one from an earlier entity. The base points differ from block to block, which ties each
    // BLOCK entity to its own record.
    const Pairs blocks = Section("BLOCKS", {
        {0, "BLOCK"}, {8, "0"}, {2, "TREE"}, {70, "0"}, {10, "1.5"}, {20, "2.5"}, {30, "0.0"}, {3, "TREE"},
        {0, "CIRCLE"}, {8, "0"}, {10, "1.5"}, {20, "2.5"}, {30, "0.0"}, {40, "0.75"},
        {0, "LINE"}, {8, "WALLS"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "1"}, {31, "0"},
        {0, "ENDBLK"}, {8, "0"},
        {0, "BLOCK"}, {8, "0"}, {2, "*U1"}, {70, "1"}, {10, "0"}, {20, "0"}, {30, "0"},
        {0, "POINT"}, {8, "0"}, {10, "3"}, {20, "4"}, {30, "0"},
        {0, "ENDBLK"}, {8, "0"},
        {0, "BLOCK"}, {8, "0"}, {2, "SITE"}, {70, "4"}, {10, "-7.25"}, {20, "8"}, {30, "0"}, {1, "site.dwg"},
        {0, "ENDBLK"}, {8, "0"},
    });
    // The extended data of the first line covers the special cases: an application that is not in
    // the table, one in another case, text with blanks at both ends, and a point spread over three
    // groups that must come back as one item. A 999 comment stands between two entities and must
    // leave no trace.
    const Pairs entities = Section("ENTITIES", {
        {0, "LINE"}, {5, "1A2B"}, {8, "WALLS"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "10"}, {21, "5"}, {31, "0"},
        {1001, "SURVEY"}, {1000, "north wall"}, {1003, "ROADS"}, {1040, "2.5"}, {1010, "1"}, {1020, "2"},
        {1030, "3"}, {1070, "12"}, {1001, "NOSUCHAPP"}, {1000, " padded "}, {1001, "survey"},
        {0, "TEXT"}, {5, "1A2C"}, {8, "ROADS"}, {10, "2"}, {20, "8"}, {30, "0"}, {40, "1.2"}, {1, "  Main Street"},
        {50, "90"}, {72, "1"}, {73, "2"}, {11, "3"}, {21, "9"}, {31, "0"},
        {999, "a comment between groups"},
        {0, "INSERT"}, {5, "1A2D"}, {8, "0"}, {66, "1"}, {2, "TREE"}, {10, "20"}, {20, "20"}, {30, "0"},
        {50, "45"},
        {0, "ATTRIB"}, {5, "1A2E"}, {8, "0"}, {10, "20"}, {20, "20"}, {30, "0"}, {40, "1"}, {1, "oak"},
        {2, "KIND"}, {70, "0"},
        {0, "SEQEND"}, {5, "1A2F"}, {8, "0"},
        {0, "POLYLINE"}, {5, "FFFFFFFF12345678"}, {8, "WALLS"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "0"},
        {70, "1"}, {40, "0.5"}, {41, "0.25"},
        {0, "VERTEX"}, {8, "WALLS"}, {10, "0"}, {20, "0"}, {30, "0"}, {42, "1"},
        {0, "VERTEX"}, {8, "WALLS"}, {10, "5"}, {20, "0"}, {30, "0"}, {42, "-0.5"}, {40, "0.1"}, {41, "0.2"},
        {0, "SEQEND"}, {8, "WALLS"},
        {0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"},
        {0, "ARC"}, {8, "0"}, {10, "6"}, {20, "6"}, {30, "0"}, {40, "1.5"}, {50, "30"}, {51, "120"},
    });
    return header + tables + blocks + entities + Pairs{{0, "EOF"}};
}

// ---- Records as text, walked as the CAD drawing import walks them ----

std::string Num(double v) {
    // Seventeen significant digits tell any two different doubles apart, so comparing the texts is
    // as strict as comparing the values. The price is that 0.1 prints as 0.10000000000000001.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}
std::string Pt(const DrawingPoint& p) { return "(" + Num(p.x) + "," + Num(p.y) + "," + Num(p.z) + ")"; }

// The eight bytes are printed in stored order with two digits each, so a handle is always 16
// digits wide: 1A2B becomes 0000000000001A2B.
std::string HandleText(const EntityHeader& h) {
    std::string out;
    char buffer[4];
    for (std::uint8_t b : h.handle) {
        std::snprintf(buffer, sizeof buffer, "%02X", b);
        out += buffer;
    }
    return out;
}

// The tests search these lines for parts such as " p10=" and "40=1.2 ", so a change of labels,
// order or blanks here has to be made in the expectations too. Every field is printed, whether or
// not the entity kind uses it, which brings leftovers from an earlier entity to light.
std::string EntityLine(const EntityHeader& h, const EntityData& d) {
    std::ostringstream out;
    out << "entity " << h.type << " layer=" << h.layer << " index=" << h.layerIndex << " handle=" << HandleText(h)
        << " xdata=" << int(h.hasExtendedData) << " p10=" << Pt(d.p10) << " p11=" << Pt(d.p11) << " p12=" << Pt(d.p12)
        << " p13=" << Pt(d.p13) << " 40=" << Num(d.g40) << " 41=" << Num(d.g41) << " 42=" << Num(d.g42)
        << " 50=" << Num(d.g50) << " 51=" << Num(d.g51) << " 66=" << d.g66 << " 70=" << d.g70 << " 72=" << d.g72
        << " 73=" << d.g73 << " 1=[" << d.g1 << "] 2=[" << d.g2 << "] 3=[" << d.g3 << "] block=" << d.blockIndex;
    return out.str();
}

void ExtendedLines(std::int16_t handle, std::vector<std::string>& out) {
    // An entity without extended data is a normal case and adds no lines.
    if (StartExtendedData(handle) == 0) return;
    // One item is used for the whole list, so NextExtendedData has to reset the fields it does not
    // fill. After the 1040 item with real=2.5, for instance, the point that follows must show
    // real=0.
    ExtendedItem item;
    while (NextExtendedData(handle, &item) != 0)
        out.push_back("  xdata " + std::to_string(item.code) + " [" + item.text + "] app=" +
                      std::to_string(item.applicationIndex) + " real=" + Num(item.real) +
                      " int=" + std::to_string(item.integer) + " pt=" + Pt(item.point));
}

// The toolkit set up as the import module sets it up, shut down at the end of each test.
class DwgKit : public ::testing::Test {
protected:
    void SetUp() override {
        // Initialise comes first because the enabling calls belong to an initialised toolkit. It
        // also hands back the table of drawing information that the tests index by handle.
        ASSERT_NE(Initialise(4, 4096, 1, 4096, &m_pInfo), 0);
        ASSERT_NE(EnableDWGReader(), 0);
        ASSERT_NE(EnableDXFReader(), 0);
    }
    // GoogleTest calls this even when SetUp or the test body failed, so each test starts from a
    // toolkit that is shut down. Drawings a test leaves open are dropped here as well.
    void TearDown() override { ShutDown(); }

    // Every record of the drawing, in the order the import reads them; empty when it does not open.
    std::vector<std::string> Records(std::int16_t handle, const HeaderRecord& header) {
        std::vector<std::string> out;
        // This is a reference into the toolkit's table, not a copy. Closing the drawing clears the
        // entry, so the counts have to be used while the handle is open.
        const DrawingInfo& info = m_pInfo[handle];
        out.push_back("info layers=" + std::to_string(info.layers) + " apps=" + std::to_string(info.applicationNames) +
                      " blocks=" + std::to_string(info.blocks) + " handling=" + std::to_string(header.handling));
        TableRecord record;
        // Each list is started before it is read. The counts drive the loops, and for the layers
        // one more call must return 0, so a count that is too low fails as surely as one that is
        // too high.
        EXPECT_NE(StartLayers(handle), 0);
        for (int i = 0; i < info.layers; ++i) {
            EXPECT_NE(NextLayer(handle, &record), 0);
            out.push_back("layer " + record.name + " colour=" + std::to_string(record.colour) +
                          " erased=" + std::to_string(record.erased));
        }
        EXPECT_EQ(NextLayer(handle, &record), 0);
        EXPECT_NE(StartApplicationNames(handle), 0);
        for (int i = 0; i < info.applicationNames; ++i) {
            EXPECT_NE(NextApplicationName(handle, &record), 0);
            out.push_back("app " + record.name);
        }
        EntityHeader h;
        EntityData d;
        EXPECT_NE(StartBlocks(handle), 0);
        for (int i = 0; i < info.blocks; ++i) {
            EXPECT_NE(NextBlock(handle, &record), 0);
            out.push_back("block " + record.name + " flags=" + std::to_string(record.flags));
            // Between NextBlock and StartBlockEntities one NextEntity call gives the BLOCK entity
            // itself, which carries the base point. Once the block's list has been started that
            // entity is no longer offered.
            EXPECT_NE(NextEntity(handle, &h, &d), 0);
            out.push_back(EntityLine(h, d));
            EXPECT_NE(StartBlockEntities(handle), 0);
            while (NextEntity(handle, &h, &d) != 0) {
                out.push_back(EntityLine(h, d));
                ExtendedLines(handle, out);
                // ENDBLK is recorded and then ends the walk, so the list is closed without asking
                // for an entity behind it.
                if (h.type == ENTITY_ENDBLK) break;
            }
            // The block's list has to be closed before the next block or the drawing's own
            // entities are read, since NextEntity serves whichever list is open.
            EndBlockEntities(handle);
        }
        EXPECT_NE(StartEntities(handle), 0);
        int last = 0;
        // The same call now reads the drawing's entity list, because StartEntities has made that
        // the open one.
        while (NextEntity(handle, &h, &d) != 0) {
            const int progress = EntityProgress(handle);
            // Progress may stand still between two entities but must not go back, and 100 is the
            // upper limit.
            EXPECT_GE(progress, last);
            EXPECT_LE(progress, 100);
            last = progress;
            out.push_back(EntityLine(h, d));
            ExtendedLines(handle, out);
        }
        // A drawing without entities has to reach 100 as well, since the loop above may not run at
        // all.
        EXPECT_EQ(EntityProgress(handle), 100);
        EXPECT_EQ(ReadError(handle), "");
        return out;
    }

    // Opens, walks and closes a drawing held in memory. A refused drawing has no handle, so its
    // reason is asked for under handle 0, and the empty list returned tells the caller that there
    // is nothing to index.
    std::vector<std::string> RecordsOf(std::string bytes) {
        HeaderRecord header;
        const std::int16_t handle = OpenDrawingBytes(std::move(bytes), &header);
        EXPECT_NE(handle, 0) << ReadError(0);
        if (handle == 0) return {};
        auto out = Records(handle, header);
        EXPECT_NE(CloseDrawing(handle), 0);
        return out;
    }

    // The same walk for a drawing on disk, so its result can be compared line by line with that of
    // RecordsOf or of another file.
    std::vector<std::string> RecordsOfFile(const std::filesystem::path& path) {
        HeaderRecord header;
        const std::int16_t handle = OpenDrawing(path.string(), &header);
        EXPECT_NE(handle, 0) << path << ": " << ReadError(0);
        if (handle == 0) return {};
        auto out = Records(handle, header);
        CloseDrawing(handle);
        return out;
    }

    // The toolkit owns this table; the fixture just keeps the address that Initialise gave it. The
    // index is the drawing's handle.
    const DrawingInfo* m_pInfo = nullptr;
};

// With a start position of 0, rfind can match at the very beginning only, so this tests for a
// prefix without searching the rest of the line.
bool Starts(const std::string& line, const std::string& head) { return line.rfind(head, 0) == 0; }

TEST_F(DwgKit, RecordsComeInTableOrderWithEachBlocksEntityAfterItsRecord) {
    const auto records = RecordsOf(TextDXF(SmallDrawing()));
    ASSERT_FALSE(records.empty());
    // Heads of the records, in order.
    std::vector<std::string> heads;
    // Entity lines are cut before their fields. Lines without " p10=" are kept whole, because find
    // then returns npos and substr goes to the end.
    for (const auto& r : records) heads.push_back(r.substr(0, r.find(" p10=")));
    // The position in this list is also the index used below: 7 and 16 are the BLOCK entities of
    // TREE and SITE, 32 is the polyline and 34 its second vertex. A record added to SmallDrawing
    // before them shifts these numbers.
    const std::vector<std::string> expected = {
        "info layers=3 apps=2 blocks=3 handling=1",
        "layer 0 colour=7 erased=0",
        "layer WALLS colour=1 erased=0",
        "layer ROADS colour=-3 erased=0",
        "app ACAD",
        "app SURVEY",
        "block TREE flags=0",
        "entity 12 layer=0 index=-1 handle=0000000000000000 xdata=0",
        "entity 3 layer=0 index=-1 handle=0000000000000000 xdata=0",
        "entity 1 layer=WALLS index=-1 handle=0000000000000000 xdata=0",
        "entity 13 layer=0 index=-1 handle=0000000000000000 xdata=0",
        "block *U1 flags=1",
        "entity 12 layer=0 index=-1 handle=0000000000000000 xdata=0",
        "entity 2 layer=0 index=-1 handle=0000000000000000 xdata=0",
        "entity 13 layer=0 index=-1 handle=0000000000000000 xdata=0",
        "block SITE flags=4",
        "entity 12 layer=0 index=-1 handle=0000000000000000 xdata=0",
        "entity 13 layer=0 index=-1 handle=0000000000000000 xdata=0",
        "entity 1 layer=WALLS index=-1 handle=0000000000001A2B xdata=1",
        "  xdata 1001 [SURVEY] app=1 real=0 int=0 pt=(0,0,0)",
        "  xdata 1000 [north wall] app=-1 real=0 int=0 pt=(0,0,0)",
        "  xdata 1003 [ROADS] app=-1 real=0 int=0 pt=(0,0,0)",
        "  xdata 1040 [] app=-1 real=2.5 int=0 pt=(0,0,0)",
        "  xdata 1010 [] app=-1 real=0 int=0 pt=(1,2,3)",
        "  xdata 1070 [] app=-1 real=0 int=12 pt=(0,0,0)",
        "  xdata 1001 [NOSUCHAPP] app=-1 real=0 int=0 pt=(0,0,0)",
        "  xdata 1000 [ padded ] app=-1 real=0 int=0 pt=(0,0,0)",
        "  xdata 1001 [survey] app=1 real=0 int=0 pt=(0,0,0)",
        "entity 7 layer=ROADS index=-1 handle=0000000000001A2C xdata=0",
        "entity 14 layer=0 index=-1 handle=0000000000001A2D xdata=0",
        "entity 16 layer=0 index=-1 handle=0000000000001A2E xdata=0",
        "entity 17 layer=0 index=-1 handle=0000000000001A2F xdata=0",
        "entity 19 layer=WALLS index=-1 handle=FFFFFFFF12345678 xdata=0",
        "entity 20 layer=WALLS index=-1 handle=0000000000000000 xdata=0",
        "entity 20 layer=WALLS index=-1 handle=0000000000000000 xdata=0",
        "entity 17 layer=WALLS index=-1 handle=0000000000000000 xdata=0",
        "entity 100 layer=0 index=-1 handle=0000000000000000 xdata=0",
        "entity 8 layer=0 index=-1 handle=0000000000000000 xdata=0",
    };
    EXPECT_EQ(heads, expected);

    // The BLOCK entities' base points, and the fields each kind carries.
    auto find = [&records](const std::string& head) {
        // The first match is returned. If there is none the result is an empty string, so the
        // expectation that follows fails and nothing is read out of range. The blank at the end of
        // "entity 1 " style heads keeps type 1 from matching 12 or 16.
        for (const auto& r : records)
            if (Starts(r, head)) return r;
        return std::string();
    };
    EXPECT_NE(records[7].find("p10=(1.5,2.5,0)"), std::string::npos) << records[7];
    EXPECT_NE(records[16].find("p10=(-7.25,8,0)"), std::string::npos) << records[16];
    const std::string text = find("entity 7 ");
    EXPECT_NE(text.find("p10=(2,8,0) p11=(3,9,0)"), std::string::npos) << text;
    EXPECT_NE(text.find("40=1.2 "), std::string::npos);
    // Angles arrive in radians although DXF gives degrees, so 90 becomes about 1.5708. All 17
    // digits are compared, so the toolkit's conversion has to round to the same double as this
    // expression.
    EXPECT_NE(text.find("50=" + Num(90 * 3.14159265358979323846 / 180)), std::string::npos) << text;
    EXPECT_NE(text.find("72=1 73=2 1=[  Main Street]"), std::string::npos) << text;
    const std::string insert = find("entity 14 ");
    EXPECT_NE(insert.find("41=1 42=1 "), std::string::npos) << "scales default to 1: " << insert;
    EXPECT_NE(insert.find("66=1 "), std::string::npos);
    EXPECT_NE(insert.find("2=[TREE]"), std::string::npos);
    EXPECT_NE(find("entity 16 ").find("1=[oak] 2=[KIND]"), std::string::npos);
    const std::string polyline = find("entity 19 ");
    // The polyline gives no group 42 and shows 0, while the insert above shows 1 for the same
    // field: the default depends on the entity kind.
    EXPECT_NE(polyline.find("40=0.5 41=0.25 42=0 "), std::string::npos) << polyline;
    EXPECT_NE(polyline.find("70=1 "), std::string::npos);
    // The second vertex has its own widths and bulge, and they must replace those of the vertex
    // before it, which had a bulge of 1 and no widths.
    EXPECT_NE(records[34].find("p10=(5,0,0) p11=(0,0,0) p12=(0,0,0) p13=(0,0,0) 40=0.10000000000000001 "
                               "41=0.20000000000000001 42=-0.5"),
              std::string::npos)
        << records[34];
    const std::string arc = find("entity 8 ");
    EXPECT_NE(arc.find("50=" + Num(30 * 3.14159265358979323846 / 180) + " 51=" +
                       Num(120 * 3.14159265358979323846 / 180)),
              std::string::npos)
        << arc;
}

TEST_F(DwgKit, HandlesKeepEightBytesMostSignificantFirst) {
    EntityHeader h;
    h.handle = {0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78};
    // The low handle is the last four of the eight bytes, put together with the most significant
    // first. The upper four are ignored, so two long handles can share one low handle.
    EXPECT_EQ(h.LowHandle(), 0x12345678u);
    const auto records = RecordsOf(TextDXF(SmallDrawing()));
    // Record 32 is read next, so a list that is too short has to stop the test here.
    ASSERT_GT(records.size(), 32u);
    EXPECT_NE(records[32].find("handle=FFFFFFFF12345678"), std::string::npos);
}

TEST_F(DwgKit, TextAndBinaryOfOneDrawingGiveTheSameRecords) {
    const Pairs drawing = SmallDrawing();
    const auto text = RecordsOf(TextDXF(drawing));
    ASSERT_FALSE(text.empty());
    // First with codes in two bytes, then with codes in one byte. Both are compared with the
    // records of the text form, so the three readings have to agree in every field.
    EXPECT_EQ(RecordsOf(BinaryDXF(drawing)), text);
    EXPECT_EQ(RecordsOf(BinaryDXF(drawing, true)), text);
    // Line ends of any kind.
    std::string crlf;
    // Each line feed becomes a carriage return and line feed. The text values must not keep the
    // extra character, or layer and block names would differ.
    for (char c : TextDXF(drawing)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(RecordsOf(crlf), text);
    // A byte-order mark before the first code; blank lines after the last pair.
    Pairs unended = drawing;
    // The EOF pair is taken off so that the blank lines come straight after the last group. The
    // reader then has to find the end of the drawing by itself and must not take a blank line for
    // a group code.
    unended.pop_back();
    EXPECT_EQ(RecordsOf("\xEF\xBB\xBF" + TextDXF(unended) + "\n  \r\n\n"), text);
}

TEST_F(DwgKit, InformationRecordGivesTheKind) {
    HeaderRecord header;
    // Both drawings stay open together, so each must have its own handle and its own entry in the
    // table.
    const std::int16_t text = OpenDrawingBytes(TextDXF(SmallDrawing()), &header);
    const std::int16_t binary = OpenDrawingBytes(BinaryDXF(SmallDrawing()), &header);
    ASSERT_NE(text, 0);
    ASSERT_NE(binary, 0);
    EXPECT_NE(text, binary);
    EXPECT_EQ(m_pInfo[text].kind, KIND_TEXT_DXF);
    EXPECT_EQ(m_pInfo[binary].kind, KIND_BINARY_DXF);
    EXPECT_EQ(m_pInfo[binary].blocks, 3);
    CloseDrawing(text);
    // Closing clears the entry of this drawing, while the other one stays open and is closed on
    // its own below.
    EXPECT_EQ(m_pInfo[text].blocks, 0);
    // The null record shows that a closed handle is turned down before the output pointer is used.
    EXPECT_EQ(NextLayer(text, nullptr), 0);
    CloseDrawing(binary);
}

TEST_F(DwgKit, BlockEntitiesCanBeReadWithoutTheirBlockEntity) {
    HeaderRecord header;
    const std::int16_t handle = OpenDrawingBytes(TextDXF(SmallDrawing()), &header);
    ASSERT_NE(handle, 0);
    TableRecord record;
    EntityHeader h;
    EntityData d;
    ASSERT_NE(StartBlocks(handle), 0);
    ASSERT_NE(NextBlock(handle, &record), 0);
    // Here the block's entities are started without reading the BLOCK entity first. It must then
    // be left out, and the list begins with the circle, not with type 12.
    ASSERT_NE(StartBlockEntities(handle), 0);
    std::vector<int> types;
    while (NextEntity(handle, &h, &d) != 0) types.push_back(h.type);
    EXPECT_EQ(types, (std::vector<int>{ENTITY_CIRCLE, ENTITY_LINE, ENTITY_ENDBLK}));
    EndBlockEntities(handle);
    // After the list has been closed NextEntity must return 0. It does not fall through to the
    // drawing's own entities, which need StartEntities first.
    EXPECT_EQ(NextEntity(handle, &h, &d), 0) << "no entity list is open";
    // A block record skipped whole: the next one still starts at its own BLOCK entity.
    ASSERT_NE(NextBlock(handle, &record), 0);
    // *U1 is passed over without reading anything from it, so this second call lands on SITE. The
    // base point x of -7.25 proves that the entity read next belongs to SITE and is not left over
    // from the skipped block.
    ASSERT_NE(NextBlock(handle, &record), 0);
    ASSERT_NE(NextEntity(handle, &h, &d), 0);
    EXPECT_EQ(h.type, ENTITY_BLOCK);
    EXPECT_EQ(d.p10.x, -7.25);
    // SITE is the third and last block record.
    EXPECT_EQ(NextBlock(handle, &record), 0);
    CloseDrawing(handle);
}

TEST_F(DwgKit, DrawingWithoutTablesOrBlocksGoesStraightToItsEntities) {
    // Three short drawings: entities with EOF, entities without it, and an empty header section
    // alone. The counts must all be 0, and the walk in Records still starts each list, so starting
    // an empty list has to succeed.
    for (const Pairs& drawing : {Section("ENTITIES", {{0, "POINT"}, {10, "1"}, {20, "2"}}) + Pairs{{0, "EOF"}},
                                 // No EOF: the file ends after the last section.
                                 Section("ENTITIES", {{0, "POINT"}, {10, "1"}, {20, "2"}}),
                                 Section("HEADER", {}) + Pairs{{0, "EOF"}}}) {
        const auto records = RecordsOf(TextDXF(drawing));
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records[0], "info layers=0 apps=0 blocks=0 handling=0");
        // The information line and at most one point: the drawing that has just a header gives one
        // record, the other two give two.
        EXPECT_LE(records.size(), 2u);
    }
}

// Bytes that are no drawing the toolkit can read: nothing opens, and the reason is told.
TEST_F(DwgKit, FaultsRefuseTheDrawing) {
    // The longest text allowed is 255, so these two names stand on either side of the limit.
    const std::string longName(256, 'N');
    const std::string fitting(255, 'N');
    const Pairs okay = SmallDrawing();
    std::string cutText = TextDXF(okay);
    // Half of the text file is cut away, wherever that falls, so the case asks for a refusal
    // without fixing where the reader notices it.
    cutText.resize(cutText.size() / 2);
    // This is still the whole file; the case in the table takes the last 30 bytes off. EOF, ENDSEC
    // and group 51 use up 25 of them, so the cut leaves 3 of the 8 bytes of the real in group 50.
    std::string cutBinary = BinaryDXF(okay);
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "unexpected end"},
        {"DWG", std::string("AC1009") + std::string(64, '\0'), "DWG"},
        {"release 13 DWG", std::string("AC1012") + std::string(64, '\0'), "DWG"},
        {"not a drawing", "hello\nworld\n", "group code that is no number on line 1"},
        {"no section", "  0\nHELLO\n", "section expected"},
        {"code no number", "  0\nSECTION\nabc\nHEADER\n", "group code that is no number"},
        {"text cut in half", cutText, ""},
        {"binary cut", cutBinary.substr(0, cutBinary.size() - 30), "cut off by the end of the file"},
        {"binary value cut", BinaryDXF(Section("ENTITIES", {{0, "POINT"}, {10, "1"}})).substr(0, 40), "cut off"},
        {"line of 256", TextDXF(Section("TABLES", {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, longName},
                                                   {0, "ENDTAB"}})),
         "line longer than 255 characters on line 12"},
        {"binary text of 256", BinaryDXF(Section("TABLES", {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, longName},
                                                           {0, "ENDTAB"}})),
         "text longer than 255 bytes at byte"},
        {"real no number", TextDXF(Section("ENTITIES", {{0, "POINT"}, {10, "1e999"}})), "no finite number on line 8"},
        {"binary NaN", BinaryDXF(Section("ENTITIES", {{0, "POINT"}, {10, "nan"}})), "no finite number"},
        {"block without end", TextDXF(Section("BLOCKS", {{0, "BLOCK"}, {2, "A"}, {0, "LINE"}})), "block without its end"},
        {"table without end", TextDXF(Section("TABLES", {{0, "TABLE"}, {2, "LAYER"}})), "table without its end"},
        {"section unnamed", TextDXF(Pairs{{0, "SECTION"}, {8, "X"}}), "section name expected"},
        {"value missing", "  0\nSECTION\n  2\n", "value missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeaderRecord header;
        // The faults must come out when the drawing is opened, not during the walk, so a handle
        // other than 0 means that the file has been read through.
        EXPECT_EQ(OpenDrawingBytes(c.bytes, &header), 0);
        EXPECT_NE(ReadError(0), "");
        // No handle exists after a refusal, so the message is kept under 0. It is read straight
        // after the failed call, before the next case opens another drawing.
        EXPECT_NE(ReadError(0).find(c.reason), std::string::npos) << ReadError(0);
    }
    // 255 characters and bytes still read, in both kinds.
    const Pairs table = Section("TABLES", {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, fitting}, {0, "ENDTAB"}});
    for (const std::string& bytes : {TextDXF(table), BinaryDXF(table)}) {
        const auto records = RecordsOf(bytes);
        // One information line and one layer; the walk of the missing entities adds nothing.
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[1], "layer " + fitting + " colour=7 erased=0");
    }
}

TEST_F(DwgKit, CallsNeedTheToolkitAndAnOpenDrawing) {
    HeaderRecord header;
    EXPECT_EQ(OpenDrawing((platform::testing::testHome() / "missing.dxf").string(), &header), 0);
    EXPECT_EQ(OpenDrawing(platform::testing::testHome().string(), &header), 0) << "a folder";
    // Handles outside the table on both sides, and one that no drawing has been opened under. Each
    // call has to return 0 for them instead of indexing the table.
    for (std::int16_t handle : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{MAX_DRAWINGS + 1}, std::int16_t{3}}) {
        EXPECT_EQ(StartLayers(handle), 0);
        EXPECT_EQ(StartEntities(handle), 0);
        // Null outputs are passed on purpose here: the handle has to be checked before anything is
        // written.
        EXPECT_EQ(NextEntity(handle, nullptr, nullptr), 0);
        EXPECT_EQ(EntityProgress(handle), 0);
        EXPECT_EQ(CloseDrawing(handle), 0);
    }
    // Initialising twice succeeds; after shutting down nothing opens until it is initialised.
    const DrawingInfo* table = nullptr;
    EXPECT_NE(Initialise(4, 4096, 1, 4096, &table), 0);
    // A second Initialise must hand out the same table, since pointers kept from the first call
    // are still in use.
    EXPECT_EQ(table, m_pInfo);
    const std::string drawing = TextDXF(SmallDrawing());
    std::vector<std::int16_t> handles;
    // The loop takes every handle there is. The checks after it ask for MAX_DRAWINGS different
    // values, none of them 0, so a handle given out twice or a refusal would show.
    for (int i = 0; i < MAX_DRAWINGS; ++i) handles.push_back(OpenDrawingBytes(drawing, &header));
    EXPECT_EQ(std::set<std::int16_t>(handles.begin(), handles.end()).size(), std::size_t(MAX_DRAWINGS));
    EXPECT_EQ(std::count(handles.begin(), handles.end(), 0), 0);
    EXPECT_EQ(OpenDrawingBytes(drawing, &header), 0) << "all handles in use";
    // Shutting down succeeds with all these drawings open, and their handles are dead afterwards,
    // as the next line shows with the first of them.
    EXPECT_NE(ShutDown(), 0);
    EXPECT_EQ(StartLayers(handles[0]), 0);
    EXPECT_EQ(OpenDrawingBytes(drawing, &header), 0);
    ASSERT_NE(Initialise(4, 4096, 1, 4096, &table), 0);
    // Initialising again does not bring back the readers that were enabled before the shutdown;
    // each has to be enabled anew.
    EXPECT_EQ(OpenDrawingBytes(drawing, &header), 0) << "the DXF reader is not enabled";
    EnableDXFReader();
    // This drawing is left open, and TearDown shuts the toolkit down with it.
    EXPECT_NE(OpenDrawingBytes(drawing, &header), 0);
}

// ---- Drawings written by a generator of their own ----

std::string RunCommand(const std::string& command) {
    // The command runs in a shell, and its error output is joined to the normal output so that a
    // failed check can print it. If popen fails the pointer is null, pclose is not called and the
    // result is an empty string. The exit status is not passed on, so callers judge by what the
    // command produced.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    std::string out;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    return out;
}

// A python that has the DXF library; empty when none has.
std::string PythonWithEzdxf() {
    // The first interpreter that can import the library is taken. std::system returns 0 just when
    // the import succeeded, so a missing python and a missing library are treated alike.
    for (const char* python : {"python3", "/usr/bin/python3"})
        if (std::system((std::string(python) + " -c 'import ezdxf' >/dev/null 2>&1").c_str()) == 0) return python;
    return {};
}

TEST_F(DwgKit, GeneratedDrawingsReadAlikeInBothKindsAndAsGdalReadsThem) {
    const std::string python = PythonWithEzdxf();
    // The generator needs a library that a machine may lack, so the test is skipped there and does
    // not fail.
    if (python.empty()) GTEST_SKIP() << "python3-ezdxf is missing";
    const auto folder = platform::testing::testHome() / "drawings";
    std::filesystem::create_directories(folder);
    // DWGKIT_FIXTURE_SCRIPT is a string literal that the build must define; it joins the quotes on
    // both sides when compiled. Script and folder are in single quotes so that the shell keeps
    // paths with blanks together.
    const std::string made = RunCommand(python + " '" DWGKIT_FIXTURE_SCRIPT "' '" + folder.string() + "'");
    // RunCommand does not report failure, so the presence of an output file tells whether the
    // generator ran. Its output is printed if the file is missing.
    ASSERT_TRUE(std::filesystem::exists(folder / "drawing_bin.dxf")) << made;
    // ogrinfo is optional: without it the comparison of text and binary and the checks on the
    // generator's content still run.
    const bool haveOgr = std::system("command -v ogrinfo >/dev/null 2>&1") == 0;

    for (const char* name : {"drawing", "drawing2000"}) {
        SCOPED_TRACE(name);
        const auto text = RecordsOfFile(folder / (std::string(name) + ".dxf"));
        ASSERT_FALSE(text.empty());
        // The text file's records serve as the measure for the binary one, so the checks below
        // need to look at one list only.
        EXPECT_EQ(RecordsOfFile(folder / (std::string(name) + "_bin.dxf")), text);

        // What the generator was given.
        auto has = [&text](const std::string& head) {
            // Heads are matched as prefixes, so the fields after them, such as the erased flag of
            // a layer, are left open.
            return std::any_of(text.begin(), text.end(), [&](const std::string& r) { return Starts(r, head); });
        };
        EXPECT_TRUE(has("layer WALLS colour=1"));
        EXPECT_TRUE(has("layer ROADS colour=3"));
        EXPECT_TRUE(has("app SURVEY"));
        EXPECT_TRUE(has("app PLOTTER"));
        EXPECT_TRUE(has("  xdata 1000 [north wall]"));
        EXPECT_TRUE(has("  xdata 1003 [ROADS]"));
        EXPECT_TRUE(has("  xdata 1010 [] app=-1 real=0 int=0 pt=(1,2,3)"));
        EXPECT_TRUE(has("  xdata 1000 [pen 2]"));
        std::vector<std::string> blocks;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (Starts(text[i], "block ")) {
                // The name starts at index 6, behind "block ", and ends at the next blank: in
                // "block TREE flags=0" that blank is at 10, which gives 4 characters.
                blocks.push_back(text[i].substr(6, text[i].find(' ', 6) - 6));
                // The line after a block record is read next, so the list must not end here.
                ASSERT_LT(i + 1, text.size());
                EXPECT_TRUE(Starts(text[i + 1], "entity 12 ")) << text[i + 1];
            }
        // The blocks are looked up by name in any order, and others may be present, since a
        // generator can write blocks of its own.
        for (const char* block : {"TREE", "HOUSE", "GATE"})
            EXPECT_NE(std::find(blocks.begin(), blocks.end(), block), blocks.end()) << block;
        const auto tree = std::find(text.begin(), text.end(), "block TREE flags=0");
        ASSERT_NE(tree, text.end());
        // Counting from the block record, 1 is its BLOCK entity with the base point, 2 the circle,
        // 3 the line and 4 the ENDBLK.
        EXPECT_NE(tree[1].find("p10=(1,2,0)"), std::string::npos) << tree[1];
        EXPECT_TRUE(Starts(tree[2], "entity 3 ")) << tree[2];
        EXPECT_TRUE(Starts(tree[3], "entity 1 ")) << tree[3];
        EXPECT_TRUE(Starts(tree[4], "entity 13 ")) << tree[4];
        EXPECT_TRUE(has("entity 15 ")) << "the attribute definition";
        EXPECT_TRUE(has("entity 16 ")) << "the attribute";

        // Every feature GDAL finds in the text drawing comes from an entity of its entity
        // list with the same handle and layer.
        if (!haveOgr) continue;
        const std::string ogr = RunCommand("ogrinfo -al -q '" + (folder / (std::string(name) + ".dxf")).string() + "'");
        std::smatch m;
        std::string rest = ogr;
        int features = 0;
        // The first group takes the layer and the second the handle of one feature. The part
        // between them skips whole property lines and is lazy, so it stops at the nearest handle
        // and does not run on into a later feature.
        const std::regex feature(R"(Layer \(String\) = (\S+)\s+(?:\S.*\n\s+)*?EntityHandle \(String\) = ([0-9A-F]+))");
        while (std::regex_search(rest, m, feature)) {
            ++features;
            // ogrinfo prints handles without leading zeros, while HandleText prints 16 digits, so
            // 1A2B gets 12 zeros in front before the two are compared.
            const std::string handle = std::string(16 - m[2].length(), '0') + m[2].str();
            // Layer and handle are copied out of the match, because m points into rest and loses
            // its hold when rest is replaced at the end of the loop.
            const std::string layer = m[1];
            EXPECT_TRUE(std::any_of(text.begin(), text.end(), [&](const std::string& r) {
                // The blanks around both parts make them match as whole words, so layer 0 is not
                // found in a longer name that starts with 0.
                return r.find(" layer=" + layer + " ") != std::string::npos &&
                       r.find(" handle=" + handle + " ") != std::string::npos;
            })) << layer << " " << handle;
            rest = m.suffix();
        }
        // Without a lower limit a pattern that matches nothing would let the loop pass without a
        // single comparison.
        EXPECT_GE(features, 10) << ogr;
    }
}

}  // namespace dwgkit_test
