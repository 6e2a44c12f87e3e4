/*
 * Checks the binary feature records that clsTvxFile writes and reads, mainly by writing an object
 * to bytes with RecordOf, changing or cutting those bytes where a test needs it, and reading them
 * back through ReadRecord. The builders at the top supply objects whose coordinates and state are
 * known, so that a test can compare bytes at fixed offsets or fields of the object read. A failed
 * read may still hand out an object, so tests start from a null pointer and delete whatever comes
 * back. The text tests depend on the process-wide RemeasurePagedText, and one dimension test on
 * the application's current document; both are put back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/ANNOT.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DIM.h"
#include "core/objects/DIMGRID.h"
#include "core/objects/DIM_NET.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/USEROBJ.h"
#include "core/objects/tests/memory_world.h"
#include "core/storage/RASTER.h"
#include "core/storage/TVXFILE.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "platform/sys/bytes.h"
#include "platform/sys/memfile.h"

namespace {

using platform::sys::MemoryFile;
using stgtest::RecordOf;

// A stream whose reads past its end fail as a device error does, not as an end of file.
class FailingTail : public MemoryFile {
public:
    // Throws when a non-empty read starts at or after the end. A zero-length read there still goes
    // to the base class, and so does a read that starts inside the data but asks for more than is
    // left.
    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        if (count > 0 && pos >= data.size()) throw platform::sys::FileException(platform::sys::FileException::hardIO);
        return MemoryFile::Read(buffer, count);
    }
};

// Reads one record (class ID first, as a feature list does) from the bytes; with failingTail
// a read past them throws.
bool ReadRecord(const std::vector<std::uint8_t>& record, clsDrawnObject** out, std::int32_t areaID = 7,
                bool failingTail = false) {
    // Both streams are declared before the reader that gets a pointer to one of them, so they are
    // destroyed after it. The reader is destroyed on return, which means that work it does on
    // closing is finished when the caller looks at the object.
    FailingTail failing;
    MemoryFile plain;
    MemoryFile& stream = failingTail ? failing : plain;
    // These ten bytes come before the record so that OpenForRead accepts the stream and the next
    // read starts at the record's class ID.
    stream.data.assign(TVX_HEADER, TVX_HEADER + 8);
    stream.data.push_back(0x00);
    stream.data.push_back(0x02);
    stream.data.insert(stream.data.end(), record.begin(), record.end());
    std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(&stream);
    // Here and on the next failure the caller's pointer is not touched, which is why callers set
    // it to null first.
    if (!file) return false;
    std::int32_t classID = 0;
    // ReadFeature takes the class ID as an argument, so it has to be taken off the stream here.
    // The area ID does not come from the stream but from the caller.
    if (!file->ReadI32(classID)) return false;
    return file->ReadFeature(areaID, classID, out);
}

// Points are kept at precision 3 (steps of 1000); the test points lie on that grid and off
// zero, so what is written first is what the object holds.
std::vector<clsDPoint> Square(double x, double y, double side) {
    // The corners run around the square from its lowest x and y, so index 2 is the one opposite
    // the start: Square(1000, 2000, 64000) has (65000, 66000) there.
    return {clsDPoint(x, y), clsDPoint(x + side, y), clsDPoint(x + side, y + side), clsDPoint(x, y + side)};
}

// Builds square rings in a row that do not touch: sides are 5000 and starts 10000 apart, so ring 0
// covers x from 1000 to 6000 and ring 1 starts at 11000. Three rings give 12 points and the table
// (0, 4), (4, 4), (8, 4).
clsNTPolygon* PolygonOfRings(std::int32_t rings) {
    std::vector<clsDPoint> points;
    std::vector<clsRingRange> table;
    for (std::int32_t i = 0; i < rings; ++i) {
        // The ring's first index is the number of points so far, so the table entry must be added
        // before the ring's own points.
        table.emplace_back(static_cast<std::int32_t>(points.size()), 4);
        for (const clsDPoint& p : Square(i * 10000.0 + 1000.0, 1000.0, 5000.0)) points.push_back(p);
    }
    return new clsNTPolygon(31, table.data(), rings, static_cast<std::int32_t>(points.size()), points.data());
}

// Sets the process-wide switch for one scope.
class Remeasure {
public:
    // The old value is saved in the initializer list, before the body overwrites it. Nested scopes
    // therefore unwind to the value each of them found.
    explicit Remeasure(bool on) : m_bWas(RemeasurePagedText) { RemeasurePagedText = on; }
    ~Remeasure() { RemeasurePagedText = m_bWas; }
    // A copy would write the saved value back a second time, possibly after another scope had set
    // the switch.
    Remeasure(const Remeasure&) = delete;
    Remeasure& operator=(const Remeasure&) = delete;

private:
    bool m_bWas;
};

// Gives weight, italic and underline set values so that a reader which drops one of them is
// noticed. Strikeout stays as clsTextStyle's constructor leaves it; the test of the style's bytes
// sets that one.
clsTextStyle SampleStyle() {
    clsTextStyle style;
    style.angle = 0x10000000;
    style.vAlignment = TEXT_VALIGN_BASELINE;
    style.hAlignment = TEXT_HALIGN_LEFT;
    style.fontSize = 2.5;
    style.fontWeight = 700;
    style.italic = 1;
    style.underline = 1;
    return style;
}

// A text as read from a store: insertion point and corners as given, not laid out.
clsText* StoredText(std::int32_t id, const std::vector<clsDPoint>& points) {
    // The rectangle is computed from the whole list of points, so an insertion point that lies far
    // from the corners widens it.
    return new clsText(3, id, static_cast<std::int32_t>(points.size()), points.data(),
                       Rectangle(points.data(), static_cast<std::int32_t>(points.size())), "Main Street", "", 0,
                       SampleStyle(), 0.0, -3);
}

// A raster whose tiles carry raster numbers 40, 41, ...; the last tile's is 39 + tiles.
clsRaster* RasterOfTiles(std::int32_t tiles) {
    // The image size, tile size, scales and tile heights differ from one another, so two fields
    // swapped in the record would show. Tile i is 200 + i high, which also tells the tiles apart.
    auto corners = Square(1000.0, 2000.0, 64000.0);
    auto* raster = new clsRaster(32, 4, corners.data(), "photo.bmp");
    raster->SetImageSize(640, 480);
    raster->SetTileSize(256, 256);
    raster->GetScaleList().push_back(1);
    raster->GetScaleList().push_back(4);
    for (std::int32_t i = 0; i < tiles; ++i)
        raster->AddTile(new clsRasterTile(256, 200 + i, static_cast<std::int16_t>(i), 1, 4,
                                          static_cast<std::int16_t>(40 + i), static_cast<std::int16_t>(i)));
    return raster;
}

// Points of unattached references: a dimension read without its targets stays whole.
clsFeaturePointRef Floating(double x, double y) {
    clsFeaturePointRef ref;
    // With the three identifiers unassigned, the reference names no target and stands on its
    // coordinates alone, so no document is needed to read it back.
    ref.Set(clsDPoint(x, y), UNASSIGNED_LONG, UNASSIGNED_LONG, UNASSIGNED_LONG);
    return ref;
}

// Lines of both kinds, a limit and an extent, and every stored field away from its default.
template <class D>
D* WithGridAndState(D* dimension) {
    // The limit is set before the extent because it bounds it: the larger offset of 15000 lies
    // within the limit of 20000 here and is kept as given.
    clsDimensionGrid& grid = dimension->GetGrid();
    grid.SetLimit(-50000.0, 90000.0, -20000.0, 20000.0);
    grid.SetExtent(-10000.0, -5000.0, 15000.0, 60000.0);
    // The lines are added out of order on purpose of the check: the grid holds them sorted, so
    // -2000, 0, 3000 is the order to expect after reading.
    for (double offset : {3000.0, -2000.0, 0.0}) grid.SetParallels(offset, 0.0);
    for (double chainage : {25000.0, 10000.0}) grid.SetPerpendiculars(chainage, 0.0);
    dimension->SetGridExtentVisible(1);
    dimension->SetMadeReferenceMeasurement(true);
    // This is not the distance between the references: the plain dimension built with this helper
    // spans 40000, from x 1000 to 41000. A reader that measured anew instead of taking the stored
    // value would give other bytes.
    dimension->SetGroundMeasurement(41000.0);
    dimension->SetEffect(DIM_EFFECT_MOVE_FEATURE);
    return dimension;
}

// The object is made by a function and not held, because the test runs each case twice and deletes
// what it made both times.
struct RoundTripCase {
    const char* name;
    std::function<clsDrawnObject*()> make;
};

// Writes an object, reads it, writes the result and compares the two byte strings. A field that
// the reader dropped would come back as its default and change the second string, so the objects
// carry values away from the defaults. The few getters checked cover what the bytes alone would
// not show, such as the area ID.
TEST(FeatureRecord, WriteReadWriteGivesTheSameBytesForEveryClassWithALayout) {
    const std::vector<RoundTripCase> cases = {
        {"open polyline",
         [] {
             auto pts = Square(1500.0, -2000.0, 3000.0);
             return new clsPolyline(11, 4, pts.data(), false);
         }},
        {"closed polyline with 3D points",
         [] {
             std::vector<clsDPoint> pts = {clsDPoint(1000, 2000, 5000), clsDPoint(100000, 2000, 6000), clsDPoint(100000, 100000, 7000)};
             return new clsPolyline(12, 3, pts.data(), true);
         }},
        {"one-point polyline",
         [] {
             clsDPoint p(42000.0, 43000.0);
             return new clsPolyline(13, 1, &p, false);
         }},
        {"circular arc",
         [] { return new clsCircularArc(14, clsDPoint(50000.0, 60000.0), 20000.0, 0x10000000, 0x60000000u); }},
        {"full circle", [] { return new clsCircularArc(15, clsDPoint(-50000.0, 60000.0), 7000.0, 0, 0u); }},
        {"NT polygon of 64 rings", [] { return PolygonOfRings(64); }},
        {"NT polygon of 65 rings", [] { return PolygonOfRings(65); }},
        {"symbol of a missing shape",
         [] {
             auto* shape = new clsUnresolvedShape("NoSuchShape");
             auto* symbol = new clsSymbol(21, clsDPoint(10000.0, 20000.0), shape, 2.0, 0.5, 0x20000000);
             return symbol;
         }},
        {"laid-out text",
         [] {
             return new clsText(3, 22, clsDPoint(30000.0, 40000.0), "Main Street", "", 0, SampleStyle(), 0.0, -3);
         }},
        {"annotation",
         [] {
             const clsDPoint at(15000.0, 25000.0);
             return new clsAnnotation(3, 23, 1, &at, Rectangle(at, 0.0, 0.0), "Bridge", "", 0, SampleStyle(), 0.0,
                                      -3, clsObjectKey(3, 11), ANNOTATION_DEFAULT_FLAGS, clsDPoint(2000.0, -1000.0));
         }},
        {"raster without tiles", [] { return RasterOfTiles(0); }},
        {"raster of 3 tiles", [] { return RasterOfTiles(3); }},
        {"dimension",
         [] {
             return WithGridAndState(new clsDimension(33, Floating(1000.0, 1000.0), Floating(41000.0, 1000.0)));
         }},
        {"network dimension base",
         [] {
             return WithGridAndState(new clsNetworkDimensionBase(34, Floating(1000.0, 1000.0),
                                                                 Floating(5000.0, 1000.0), Floating(9000.0, 1000.0)));
         }},
        {"network dimension",
         [] {
             auto* dimension = WithGridAndState(new clsNetworkDimension(
                 35, {Floating(1000.0, 1000.0), Floating(5000.0, 1000.0), Floating(9000.0, 1000.0)}));
             auto pts = Square(1000.0, 1000.0, 8000.0);
             dimension->GetGeometry()->Create(4, pts.data());
             return dimension;
         }},
    };
    // The cases hold with the switch on as well, because the text case got its corners from the
    // layout in the first place; laying it out again from the same insertion point must give the
    // same bytes.
    for (const bool remeasure : {false, true})
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(remeasure ? "remeasured" : "stored corners");
        // The switch must stay set until the record has been read, so the guard lives to the end
        // of the pass.
        const Remeasure setting(remeasure);
        clsDrawnObject* original = c.make();
        original->SetMarkupFilter(0x1234);
        original->SetClientData(99);
        original->SetTimestamp(clsTimestamp(1700000000u));
        // Starts as the opposite of what is expected, so the check below also shows that RecordOf
        // set it.
        bool answered = false;
        const std::vector<std::uint8_t> first = RecordOf(original, &answered);
        EXPECT_TRUE(answered);
        // Four bytes are the class ID alone; a record has to hold more than that.
        ASSERT_GT(first.size(), 4u);

        clsDrawnObject* read = nullptr;
        ASSERT_TRUE(ReadRecord(first, &read));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetClassID(), original->GetClassID());
        // The area is the default argument of ReadRecord, not the one the object was built with:
        // the text case was built in area 3 and still comes back in area 7.
        EXPECT_EQ(read->GetAreaID(), 7);
        EXPECT_EQ(read->GetID(), original->GetID());
        EXPECT_EQ(read->GetMarkupFilter(), 0x1234);
        EXPECT_EQ(read->GetClientData(), 99);
        EXPECT_EQ(read->GetTimestamp().GetValue(), 1700000000u);
        const std::vector<std::uint8_t> second = RecordOf(read);
        EXPECT_EQ(second.size(), first.size());
        // The form with four iterators stops at the end of the shorter string, so records of
        // different length can be compared. If the second were merely longer, the first would
        // still match to its end; the size check above catches that case.
        const auto diff = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
        EXPECT_TRUE(diff.first == first.end()) << "first difference at byte " << (diff.first - first.begin());
        // A raster with tiles but no tile cache says so as it goes.
        stgtest::QuietReports quiet;
        delete read;
        delete original;
    }
}

// Reads the name straight from the bytes and then from the symbol read. The symbol keeps two
// answers apart: the shape to draw with, which falls back to the default, and the shape it holds,
// which still carries the stored name, so that writing the symbol again does not lose it.
TEST(FeatureRecord, ASymbolOfAMissingShapeDrawsTheDefaultAndKeepsTheName) {
    const char name[] = "GoneShape";
    auto* shape = new clsUnresolvedShape(name);
    auto* symbol = new clsSymbol(5, clsDPoint(1.0, 2.0), shape, 1.0, 1.0);
    const std::vector<std::uint8_t> record = RecordOf(symbol);
    // The counted name follows the head (seven fields, 26 bytes) and the position point.
    const std::size_t at = 26 + 24;
    // Guards the indexing below. The name has 9 characters without its terminator, so the record
    // must be longer than 50 + 2 + 9 = 61 bytes.
    ASSERT_GT(record.size(), at + 2 + sizeof name - 1);
    // Compares the low byte of the 16-bit count, which comes first and is enough for a length of
    // 9.
    EXPECT_EQ(record[at], sizeof name - 1);
    EXPECT_EQ(std::string(record.begin() + at + 2, record.begin() + at + 2 + sizeof name - 1), name);

    clsDrawnObject* read = nullptr;
    ASSERT_TRUE(ReadRecord(record, &read));
    auto* back = static_cast<clsSymbol*>(read);
    EXPECT_EQ(back->GetShape(), GetDefaultShape());
    ASSERT_NE(back->GetHeldShape(), nullptr);
    EXPECT_STREQ(back->GetHeldShape()->GetName(), name);
    delete read;
    delete symbol;
}

TEST(FeatureRecord, AClassWithoutALayoutWritesNothingAndClassZeroOrUnknownReadsNothing) {
    auto* user = new clsUserObject();
    // Starts true because false is expected, so the check fails if RecordOf leaves the flag alone.
    bool answered = true;
    EXPECT_TRUE(RecordOf(user, &answered).empty());
    EXPECT_FALSE(answered);
    delete user;

    // Declared outside the loop, so the count of reports at the end covers both class IDs
    // together.
    stgtest::QuietReports quiet;
    for (std::int32_t classID : {0, 0x7A0000}) {
        SCOPED_TRACE(classID);
        MemoryFile stream;
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&stream);
        // A pointer value that is not null and is not dereferenced: finding null afterwards shows
        // that ReadFeature cleared the result itself on failure.
        clsDrawnObject* out = reinterpret_cast<clsDrawnObject*>(1);
        EXPECT_FALSE(file->ReadFeature(1, classID, &out));
        EXPECT_EQ(out, nullptr);
    }
    // Only class ID 0 is reported.
    EXPECT_EQ(quiet.Texts().size(), 1u);
}

// Replaces the zero block word at the end of a record with one that announces four more bytes. The
// two words differ in the bit 0x40000000: with it the reader passes over the bytes and succeeds,
// without it the read fails. The object was complete by then, so it is handed out in both cases
// and the caller has to delete it.
TEST(FeatureRecord, TheBlockWordSkipsAnOptionalExtensionAndFailsAfterAnotherWithTheObjectHandedOut) {
    auto pts = Square(1000.0, 1000.0, 1000.0);
    auto* polyline = new clsPolyline(8, 4, pts.data(), false);
    const std::vector<std::uint8_t> record = RecordOf(polyline);
    delete polyline;
    struct Case {
        std::uint32_t word;
        bool ok;
    };
    for (const Case c : {Case{0xC0000004u, true}, Case{0x80000004u, false}}) {
        SCOPED_TRACE(c.word);
        // Drops the last four bytes, the record's own block word, so that the new word takes its
        // place.
        std::vector<std::uint8_t> changed(record.begin(), record.end() - 4);
        // The word goes out low byte first: 0xC0000004 becomes 04 00 00 C0. Its low part, 4, is
        // the number of 0xEE bytes added after it.
        for (int i = 0; i < 4; ++i) changed.push_back(static_cast<std::uint8_t>(c.word >> (8 * i)));
        for (int i = 0; i < 4; ++i) changed.push_back(0xEE);
        stgtest::QuietReports quiet;
        clsDrawnObject* read = nullptr;
        EXPECT_EQ(ReadRecord(changed, &read), c.ok);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetID(), 8);
        // Passing over the extension is silent; the failure makes one report.
        EXPECT_EQ(quiet.Texts().size(), c.ok ? 0u : 1u);
        delete read;
    }
}

// Compares the written tail with the expected bytes. A property reference is stored as a pair of
// its ID and a value: the one built from 0x55 keeps that value, and a default property is stored
// as 0.
TEST(FeatureRecord, PropertyReferencesAreKeptAndPlainPropertiesComeBackAsDefaults) {
    auto pts = Square(1000.0, 1000.0, 1000.0);
    auto* polyline = new clsPolyline(9, 4, pts.data(), false);
    const std::int32_t ids[] = {1, 2};
    polyline->GetPropertyRef()->SetSize(2, ids);
    const clsProperty reference(0x55u);
    // Entries are set by position counted from 1, which in this test happens to equal the IDs
    // given to SetSize.
    polyline->GetPropertyRef()->Set(1, &reference);
    const clsProperty plain;
    polyline->GetPropertyRef()->Set(2, &plain);
    const std::vector<std::uint8_t> record = RecordOf(polyline);
    // The tail: count 2, (1, 0x55), (2, 0), block word 0.
    const std::vector<std::uint8_t> tail = {2, 0, 1, 0, 0, 0, 0x55, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The tail is 2 + 2 * 8 + 4 = 22 bytes; a shorter record would make the start iterator below
    // invalid.
    ASSERT_GE(record.size(), tail.size());
    EXPECT_EQ(std::vector<std::uint8_t>(record.end() - static_cast<std::ptrdiff_t>(tail.size()), record.end()),
              tail);
    delete polyline;
}

// Fixes the place of each field. Angle, vertical and horizontal alignment take four bytes each
// from offset 0, the font size is a double at 16, the weight four bytes at 24, and italic,
// underline and strikeout one byte each from 28. That leaves bytes 12 to 15 and byte 31 reserved.
TEST(FeatureRecord, TheTextStyleIsThirtyTwoBytesWithItsReservedBytesZero) {
    clsTextStyle style;
    style.angle = 0x40000000;
    style.vAlignment = 3;
    style.hAlignment = 2;
    style.fontSize = 1.5;
    style.fontWeight = 700;
    style.italic = 1;
    style.underline = 0;
    style.strikeout = 1;
    MemoryFile stream;
    {
        // The writer is destroyed at the end of this block, before the bytes are looked at, so
        // nothing it does on closing can come after the comparison.
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&stream);
        file->WriteTextStyle(style);
    }
    // Values are stored low byte first: 700 is 0x2BC and gives BC 02 00 00, and the double 1.5
    // ends in F8 3F.
    const std::vector<std::uint8_t> expected = {0, 0, 0, 0x40, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                                0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0xBC, 2, 0, 0, 1, 0, 1, 0};
    ASSERT_EQ(stream.data.size(), TVX_HEADER_SIZE + 32);
    EXPECT_EQ(std::vector<std::uint8_t>(stream.data.begin() + TVX_HEADER_SIZE, stream.data.end()), expected);

    // Reserved bytes set by another writer are not looked at.
    stream.data[TVX_HEADER_SIZE + 12] = 0x77;
    // One byte from each reserved area is changed, so the fields read below must equal the ones
    // written.
    stream.data[TVX_HEADER_SIZE + 31] = 0x77;
    // The stream still stands where the writer left it; opening starts with the header, so it goes
    // back to the beginning.
    stream.pos = 0;
    std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(&stream);
    ASSERT_TRUE(file);
    clsTextStyle back;
    ASSERT_TRUE(file->ReadTextStyle(&back));
    EXPECT_EQ(back.angle, style.angle);
    EXPECT_EQ(back.vAlignment, 3);
    EXPECT_EQ(back.hAlignment, 2);
    EXPECT_EQ(back.fontSize, 1.5);
    EXPECT_EQ(back.fontWeight, 700);
    EXPECT_EQ(back.italic, 1);
    EXPECT_EQ(back.underline, 0);
    EXPECT_EQ(back.strikeout, 1);
    // The stream holds one style, so a second read finds no bytes and must answer false.
    EXPECT_FALSE(file->ReadTextStyle(&back));
}

}  // namespace

namespace {

// Cuts each record after every length from 4 bytes up to one less than the whole and reads the
// piece twice, once from a stream that ends and once from one that throws. Both must come back as
// false, so an exception from the stream may not leave ReadFeature.
TEST(FeatureRecord, EveryCutShortRecordAnswersFalseWithoutHarm) {
    auto pts = Square(1000.0, 1000.0, 2000.0);
    std::vector<clsDrawnObject*> objects = {new clsPolyline(1, 4, pts.data(), true), PolygonOfRings(3),
                                            new clsCircularArc(2, clsDPoint(9000.0, 9000.0), 4000.0, 0, 0x40000000u),
                                            new clsSymbol(3, clsDPoint(1000.0, 2000.0), new clsUnresolvedShape("Cut"),
                                                          1.0, 1.0),
                                            StoredText(4, Square(1000.0, 1000.0, 3000.0)), RasterOfTiles(2),
                                            WithGridAndState(new clsNetworkDimension(
                                                5, {Floating(1000.0, 1000.0), Floating(9000.0, 1000.0)}))};
    stgtest::QuietReports quiet;
    for (clsDrawnObject* object : objects) {
        SCOPED_TRACE(object->GetClassID());
        const std::vector<std::uint8_t> record = RecordOf(object);
        // Starting at 4 keeps the class ID whole, so the failure falls within the record and not
        // in ReadRecord's own first read. The full length is left out because it would succeed.
        for (std::size_t cut = 4; cut < record.size(); ++cut) {
            const std::vector<std::uint8_t> part(record.begin(), record.begin() + cut);
            clsDrawnObject* read = nullptr;
            EXPECT_FALSE(ReadRecord(part, &read)) << cut;
            // The pointer may be null or an object filled in part, depending on where the cut
            // fell; deleting covers both.
            delete read;
            // A device that fails where the bytes end: an object already built still reaches
            // the caller (the leak check of the sanitizer build sees one that does not).
            read = nullptr;
            EXPECT_FALSE(ReadRecord(part, &read, 7, true)) << cut;
            delete read;
        }
        delete object;
    }
}

}  // namespace

namespace {

// A shape name must fit its 16-bit count: the longest one is stored, a longer one makes the
// whole record fail with nothing written (and is never cut to fit).
TEST(FeatureRecord, AShapeNameTooLongForItsCountFailsTheWholeRecord) {
    struct Case {
        std::size_t length;
        bool written;
    };
    for (const Case c : {Case{TVX_STRING_MAX, true}, Case{TVX_STRING_MAX + 1, false}}) {
        SCOPED_TRACE(c.length);
        const std::string name(c.length, 'N');
        auto* symbol = new clsSymbol(6, clsDPoint(1000.0, 2000.0), new clsUnresolvedShape(name.c_str()), 1.0, 1.0);
        stgtest::QuietReports quiet;
        // Starts as the opposite of the expected answer for both cases.
        bool answered = !c.written;
        const std::vector<std::uint8_t> record = RecordOf(symbol, &answered);
        EXPECT_EQ(answered, c.written);
        // An empty record means that not even the class ID was left behind, so a file being
        // written would not hold a head without its body.
        EXPECT_EQ(record.empty(), !c.written);
        EXPECT_EQ(quiet.Texts().size(), c.written ? 0u : 1u);
        if (c.written) {
            clsDrawnObject* read = nullptr;
            ASSERT_TRUE(ReadRecord(record, &read));
            ASSERT_NE(static_cast<clsSymbol*>(read)->GetHeldShape(), nullptr);
            // The full string is compared, so a name that lost its last character would be
            // noticed.
            EXPECT_EQ(static_cast<clsSymbol*>(read)->GetHeldShape()->GetNameRef(), name);
            delete read;
        }
        delete symbol;
    }
}

}  // namespace

namespace {

// Stored corners that no layout would give: kept as they are by default, laid out anew from
// the insertion point with the switch on; text, font and style the same either way.
TEST(FeatureRecord, ATextKeepsItsStoredCornersUnlessItIsToBeRemeasured) {
    // The first point is the insertion point and the four after it are the corners. They lie some
    // 60000 to the right of it and 50000 above, where no layout of this text would put them, so
    // stored and measured corners cannot be mistaken for each other.
    std::vector<clsDPoint> points = {clsDPoint(30000.0, 40000.0)};
    for (const clsDPoint& p : Square(90000.0, 90000.0, 7000.0)) points.push_back(p);
    clsText* original = StoredText(24, points);
    const std::vector<std::uint8_t> record = RecordOf(original);
    // Built from the insertion point alone, with the same text and style, so its corners come from
    // the layout. It is the standard for the pass with the switch on.
    clsText* fresh = new clsText(3, 25, points[0], "Main Street", "", 0, SampleStyle(), 0.0, -3);

    for (const bool remeasure : {false, true}) {
        SCOPED_TRACE(remeasure);
        const Remeasure setting(remeasure);
        clsDrawnObject* read = nullptr;
        ASSERT_TRUE(ReadRecord(record, &read));
        ASSERT_EQ(read->GetClassID(), CLASSID_TEXT);
        auto* text = static_cast<clsText*>(read);
        EXPECT_EQ(text->GetText(), "Main Street");
        EXPECT_STREQ(text->GetFontName(), original->GetFontName());
        EXPECT_EQ(text->GetFontCode(), original->GetFontCode());
        clsTextStyle want;
        clsTextStyle got;
        original->GetTextStyle(&want);
        text->GetTextStyle(&got);
        EXPECT_EQ(got.angle, want.angle);
        EXPECT_EQ(got.vAlignment, want.vAlignment);
        EXPECT_EQ(got.hAlignment, want.hAlignment);
        EXPECT_EQ(got.fontSize, want.fontSize);
        EXPECT_EQ(got.fontWeight, want.fontWeight);
        EXPECT_EQ(got.italic, want.italic);
        EXPECT_EQ(got.underline, want.underline);
        EXPECT_EQ(got.strikeout, want.strikeout);
        clsDPoint insertion;
        text->GetInsertionPoint(&insertion);
        EXPECT_EQ(insertion.x, 30000.0);
        EXPECT_EQ(insertion.y, 40000.0);
        const clsText* expected = remeasure ? fresh : original;
        // Corners are numbered from 1, and GetCorner answers 0 on success.
        for (std::int32_t corner = 1; corner <= 4; ++corner) {
            SCOPED_TRACE(corner);
            clsDPoint a;
            clsDPoint b;
            ASSERT_EQ(text->GetCorner(corner, &a), 0);
            ASSERT_EQ(expected->GetCorner(corner, &b), 0);
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
        }
        // With the switch on the corners have moved, so the bytes can match only in the pass that
        // keeps them.
        if (!remeasure) {
            EXPECT_EQ(RecordOf(read), record);
        }
        delete read;
    }
    delete fresh;
    delete original;
}

// The target is checked by its key, since no object with that key exists in this test. The
// position flags and the offset have to survive together.
TEST(FeatureRecord, AnAnnotationComesBackWithItsTargetPositionAndStyle) {
    const clsDPoint at(15000.0, 25000.0);
    auto* original = new clsAnnotation(3, 26, 1, &at, Rectangle(at, 0.0, 0.0), "Bridge", "", 0, SampleStyle(), 0.0,
                                       -3, clsObjectKey(3, 11), 0x0021u, clsDPoint(2000.0, -1000.0));
    clsDrawnObject* read = nullptr;
    ASSERT_TRUE(ReadRecord(RecordOf(original), &read));
    ASSERT_EQ(read->GetClassID(), CLASSID_ANNOTATION);
    auto* back = static_cast<clsAnnotation*>(read);
    EXPECT_EQ(back->GetText(), "Bridge");
    EXPECT_TRUE(back->GetTargetKey() == clsObjectKey(3, 11));
    clsDPoint offset;
    // The call returns the flags and fills in the offset, so it must come before the two checks on
    // it.
    EXPECT_EQ(back->GetPositionFlags(&offset), 0x0021u);
    EXPECT_EQ(offset.x, 2000.0);
    EXPECT_EQ(offset.y, -1000.0);
    EXPECT_TRUE(back->GetFontItalic());
    EXPECT_TRUE(back->IsUnderline());
    EXPECT_EQ(back->GetFontWeight(), 700);
    EXPECT_FALSE(back->IsMarkedDeleted());
    delete read;
    delete original;
}

}  // namespace

namespace {

// Counts and lengths come from the stream: one far larger than the bytes that follow fails
// the record on those bytes, without first reserving what it claims.
TEST(FeatureRecord, ACountLargerThanTheStreamFailsWithoutReservingIt) {
    struct Case {
        const char* name;
        std::int32_t classID;
        std::vector<std::int32_t> geometry;  // count, byte length
        bool withRings;
    };
    const std::vector<Case> cases = {
        {"ring count", CLASSID_NT_POLYGON, {0, 0}, true},
        {"packed geometry length", CLASSID_POLYLINE, {2, 0x7FFFFFFF}, false},
        {"one-point geometry length", CLASSID_POLYLINE, {1, 0x7FFFFFFF}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> record;
        // Appends a value low byte first, so 0x7FFFFFFF becomes FF FF FF 7F. The shift is done on
        // the unsigned value, which keeps the sign out of it.
        auto put = [&record](std::int32_t v) {
            for (int i = 0; i < 4; ++i) record.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        };
        put(c.classID);
        // The class ID and these 22 zero bytes make up the 26 bytes of a record's head.
        record.resize(record.size() + 22, 0);  // the head
        for (std::int32_t v : c.geometry) put(v);
        if (c.withRings) {
            record.resize(record.size() + 40, 0);  // the bounds
            // The count claims 0x7FFFFFFF rings, but only the two numbers that follow are there.
            put(0x7FFFFFFF);
            put(0);
            put(4);
        }
        clsDrawnObject* read = nullptr;
        EXPECT_FALSE(ReadRecord(record, &read));
        delete read;
    }
}

}  // namespace

namespace {

// With 3 tiles the number read is that of the last one, 39 + 3 = 42. Without tiles there is none
// to take, and the raster keeps the number it got when the reader built it.
TEST(RasterRecord, TheRasterNumberIsTheLastTilesOrTheOneItWasBuiltWith) {
    for (const std::int32_t tiles : {0, 3}) {
        SCOPED_TRACE(tiles);
        clsRaster* original = RasterOfTiles(tiles);
        const std::vector<std::uint8_t> record = RecordOf(original);
        // Taken after the original was built and right before the read, because building a raster
        // in between would use up the number.
        const std::int16_t next = clsRaster::GetRasterSequence();
        clsDrawnObject* read = nullptr;
        ASSERT_TRUE(ReadRecord(record, &read));
        auto* raster = static_cast<clsRaster*>(read);
        EXPECT_EQ(raster->GetRasterNumber(), tiles ? 39 + tiles : next);
        EXPECT_EQ(raster->GetImagePath(), "photo.bmp");
        EXPECT_EQ(raster->GetImageWidth(), 640);
        EXPECT_EQ(raster->GetImageHeight(), 480);
        EXPECT_EQ(raster->GetTileWidth(), 256);
        EXPECT_EQ(raster->GetScaleList(), (std::vector<std::int32_t>{1, 4}));
        ASSERT_EQ(raster->GetTileList().size(), static_cast<std::size_t>(tiles));
        // Tiles have to come back in the order they were added, since position i is compared with
        // tile i.
        for (std::int32_t i = 0; i < tiles; ++i) {
            const clsRasterTile* tile = raster->GetTileList()[static_cast<std::size_t>(i)];
            EXPECT_EQ(tile->GetTileIndex(), i);
            EXPECT_EQ(tile->GetColumn(), i);
            EXPECT_EQ(tile->GetRow(), 1);
            EXPECT_EQ(tile->GetHeight(), 200 + i);
            EXPECT_EQ(tile->GetScaleFactor(), 4);
        }
        clsDPoint corner;
        ASSERT_EQ(raster->GetCount(), 4);
        // Points are counted from 0 here, so 2 is the corner opposite the start: (1000 + 64000,
        // 2000 + 64000).
        raster->GetPoint(2, &corner);
        EXPECT_EQ(corner.x, 65000.0);
        EXPECT_EQ(corner.y, 66000.0);
        // Stands before the deletes because destroying a raster that has tiles makes reports.
        stgtest::QuietReports quiet;
        delete read;
        delete original;
    }
}

// The grid's lines go out from its last to its first and come back in the grid's own order;
// a line the stored limit leaves out is still a line of the grid read.
TEST(DimensionGridRecord, LinesAreWrittenLastToFirstAndReadBackInOrder) {
    clsDimensionGrid grid;
    grid.SetLimit(-50000.0, 90000.0, -20000.0, 20000.0);
    for (double offset : {3000.0, -2000.0, 0.0, 19000.0}) grid.SetParallels(offset, 0.0);
    grid.SetPerpendiculars(25000.0, 0.0);
    grid.SetPerpendiculars(10000.0, 0.0);
    // Narrows the limit after the lines are in place, which leaves the parallel at 19000 outside
    // it. The extent set next asks for an offset of 15000 and ends up at the new limit, 10000.
    grid.SetLimit(-50000.0, 90000.0, -20000.0, 10000.0);
    grid.SetExtent(-10000.0, -5000.0, 15000.0, 60000.0);
    MemoryFile stream;
    {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&stream);
        EXPECT_TRUE(file->WriteGrid(grid));
    }
    // Values at byte offsets after the file header.
    auto f64 = [&stream](std::size_t at) {
        // Takes eight bytes, low byte first, and uses their bits as a double.
        return std::bit_cast<double>(platform::sys::getLE64(stream.data.data() + TVX_HEADER_SIZE + at));
    };
    auto i32 = [&stream](std::size_t at) {
        return static_cast<std::int32_t>(platform::sys::getLE32(stream.data.data() + TVX_HEADER_SIZE + at));
    };
    // Extent and limit take 64 bytes, then come a count with 4 offsets and a count with 2
    // chainages: 120 bytes. The check must stop the test on a mismatch, because the helpers read
    // at fixed offsets without looking at the size.
    ASSERT_EQ(stream.data.size(), TVX_HEADER_SIZE + 64 + 4 + 4 * 8 + 4 + 2 * 8);
    // Extent: larger offset, first chainage, smaller offset, last chainage; the limit as set.
    EXPECT_EQ(f64(0), 10000.0);
    EXPECT_EQ(f64(8), -5000.0);
    EXPECT_EQ(f64(16), -10000.0);
    EXPECT_EQ(f64(24), 60000.0);
    EXPECT_EQ(f64(32), -50000.0);
    EXPECT_EQ(f64(56), 10000.0);
    EXPECT_EQ(i32(64), 4);
    std::vector<double> offsets;
    for (std::size_t i = 0; i < 4; ++i) offsets.push_back(f64(68 + 8 * i));
    EXPECT_EQ(offsets, (std::vector<double>{19000.0, 3000.0, 0.0, -2000.0}));
    // The second count follows the four offsets: 68 + 4 * 8 = 100.
    EXPECT_EQ(i32(100), 2);

    stream.pos = 0;
    std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(&stream);
    ASSERT_TRUE(file);
    clsDimensionGrid back;
    ASSERT_TRUE(file->ReadGrid(&back));
    // Collects the positions in the list's own order; a grid without such lines may give a null
    // list, which yields an empty result.
    auto positions = [](const clsSortedList* lines) {
        std::vector<double> out;
        for (std::int32_t i = 0; lines && i < lines->GetCount(); ++i) {
            clsGridLineEntry entry{0, 0.0};
            lines->GetAt(i, &entry);
            out.push_back(entry.position);
        }
        return out;
    };
    EXPECT_EQ(positions(back.GetParallels()), (std::vector<double>{-2000.0, 0.0, 3000.0, 19000.0}));
    EXPECT_EQ(positions(back.GetPerpendiculars()), (std::vector<double>{10000.0, 25000.0}));
    EXPECT_EQ(back.GetExtentAcrossA(), 10000.0);
    EXPECT_EQ(back.GetExtentAlongMax(), 60000.0);
    double limit[4] = {};
    // The values come out in the order SetLimit takes them, so the last is the larger offset.
    back.GetLimit(&limit[0], &limit[1], &limit[2], &limit[3]);
    EXPECT_EQ(limit[3], 10000.0);
    // Nothing more to read: the grid stays as it was.
    EXPECT_FALSE(file->ReadGrid(&back));
    // Four parallels and two perpendiculars: the failed read neither cleared the grid nor added to
    // it.
    EXPECT_EQ(back.GetLineCount(), 6);
}

// The end mark is written as the format has it and not looked at on reading.
TEST(DimensionRecord, AnEndMarkOtherThanTheUsualOneStillReads) {
    auto* dimension = new clsDimension(36, Floating(1000.0, 1000.0), Floating(9000.0, 1000.0));
    std::vector<std::uint8_t> record = RecordOf(dimension);
    // End mark, property count (none), block word.
    const std::size_t at = record.size() - 10;
    ASSERT_EQ(std::vector<std::uint8_t>(record.begin() + static_cast<std::ptrdiff_t>(at),
                                        record.begin() + static_cast<std::ptrdiff_t>(at + 4)),
              (std::vector<std::uint8_t>{0xF0, 0xF0, 0, 0}));
    // Changes the lowest and the highest byte, so the mark becomes 12 F0 00 80.
    record[at] = 0x12;
    record[at + 3] = 0x80;
    clsDrawnObject* read = nullptr;
    ASSERT_TRUE(ReadRecord(record, &read));
    EXPECT_EQ(read->GetClassID(), CLASSID_DIMENSION);
    EXPECT_EQ(static_cast<clsDimension*>(read)->GetRefCount(), 2);
    delete read;
    delete dimension;
}

// A dimension read joins the current document's dimensions and finds its targets again
// when the content file closes.
TEST(DimensionRecord, ADimensionReadJoinsTheDocumentsDimensionsAndItsTargets) {
    // Needs a document because the reader files the dimension there and looks up its targets
    // there. The target is therefore added before the dimension is written or read.
    clsCoreDoc* doc = new clsCoreDoc;
    auto* world = new memworld::MemoryWorld(*doc);
    // The reader takes the document from the application, so the new one is made current first and
    // the old one kept for the end.
    clsCoreDoc* previous = GetCoreApp()->SetDoc(doc);
    auto pts = Square(1000.0, 1000.0, 8000.0);
    auto* target = new clsPolyline(0, 4, pts.data(), false);
    target->SetAreaID(2);
    ASSERT_EQ(doc->AddFeature(target), 0);
    auto* original = new clsDimension(0, clsFeaturePointRef(pts[0], target), clsFeaturePointRef(pts[2], target));
    original->SetAreaID(2);
    original->SetID(900);
    const std::vector<std::uint8_t> record = RecordOf(original);
    // Deleted before the read, so the list and target checks below concern the dimension that came
    // from the bytes.
    delete original;

    clsDrawnObject* read = nullptr;
    // Read into area 2, the area that the target and the original belong to.
    ASSERT_TRUE(ReadRecord(record, &read, 2));
    auto* dimension = static_cast<clsDimension*>(read);
    clsDimensionList* list = doc->GetDimensionList();
    EXPECT_TRUE(list->Contains(dimension));
    EXPECT_FALSE(dimension->IsMarkedDeleted());
    EXPECT_EQ(dimension->GetRef(0).GetObject(), target);
    // The second reference was made at pts[2], and the link to that vertex has to come back, not
    // just the target.
    EXPECT_EQ(dimension->GetRef(1).GetVertexIndex(), 2);

    // Taken off the list before it is deleted, or the list would keep a pointer to freed memory.
    list->Remove(static_cast<clsDrawnObject*>(dimension));
    delete read;
    // The order matters: the application lets go of the document first, then the world built on it
    // is deleted, and the document last.
    GetCoreApp()->SetDoc(previous);
    delete world;
    delete doc;
}

// Counts from the stream that the bytes after them cannot hold fail on those bytes.
TEST(RasterRecord, ScaleAndTileCountsLargerThanTheStreamFailWithoutReservingThem) {
    clsRaster* raster = RasterOfTiles(0);
    // With no scales and no tiles the record has two zero counts in a row, which puts the tile
    // count exactly four bytes after the scale count.
    raster->GetScaleList().clear();
    const std::vector<std::uint8_t> record = RecordOf(raster);
    // Head, the counted path, four corners, four sizes: then the scale count and tile count.
    const std::size_t scales = 26 + 2 + 9 + 4 * 24 + 16;
    for (const std::size_t at : {scales, scales + 4}) {
        SCOPED_TRACE(at);
        std::vector<std::uint8_t> changed(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(at));
        for (const std::uint8_t b : {0xFF, 0xFF, 0xFF, 0x7F}) changed.push_back(b);
        // When the scale count is the one replaced, the cut also took the tile count, so a zero
        // one is put back after it.
        if (at == scales) changed.insert(changed.end(), 4, 0);
        // Some bytes follow the count, so the reader can start on entries but runs out long before
        // the number claimed.
        changed.insert(changed.end(), 24, 0x11);
        clsDrawnObject* read = nullptr;
        EXPECT_FALSE(ReadRecord(changed, &read));
        // The raster was already built when the count failed, so it is handed out and must be
        // deleted here.
        ASSERT_NE(read, nullptr);
        stgtest::QuietReports quiet;
        delete read;
    }
    delete raster;
}

}  // namespace
