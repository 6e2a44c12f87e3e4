/*
 * Pins down the data source record: its defaults, the setters that an assigned source ID locks,
 * the settings a copy takes over, and its stored form byte for byte. Records pass through a block
 * file in both directions by way of Written and ReadInto. MakeRoads fills a record whose stored
 * form is ROADS_BYTES, so the same bytes serve the write, the read and, cut or altered, the
 * damaged input. MakeRoads sets the source ID last, because the guarded setters refuse once it is
 * assigned. The last test leaves the record aside and checks the byte, short, long and
 * counted-string encodings directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/document/COREDOC.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/BLKFILE.h"
#include "core/storage/DATASRC.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"

using platform::testing::scriptedPrompter;
using stgtest::CurrentDocument;
using stgtest::FileBytes;
using stgtest::PathIn;
using stgtest::SetFileBytes;

namespace {

std::string Written(const clsDatasource& record) {
    return stgtest::BlockFileBytes("record.bin", [&](clsBlockFile& block) { return record.WriteTo(block); });
}

// False means that the record was refused, which the test of damaged records relies on.
bool ReadInto(clsDatasource& record, const std::string& bytes) {
    return stgtest::ReadThroughBlockFile("record.bin", bytes,
                                         [&](clsBlockFile& block) { return record.ReadFrom(block); });
}

// A file whose writes fail.
class FailingFile : public File {
public:
    // Write has no result to report through, so it fails by throwing. The test expects a false
    // result from WriteTo, not an exception that passes through it.
    void Write(const void*, std::uint32_t) override { throw platform::sys::FileException(platform::sys::FileException::diskFull); }
    std::uint64_t GetPosition() const override { return 0; }
    std::uint64_t Seek(std::int64_t, SeekPosition) override { return 0; }
};

// A record named "Roads" with area number 1 taken, in the stored field order's terms.
void MakeRoads(clsDatasource& record) {
    // A failed ASSERT returns from this helper, not from the test that called it, and it compiles
    // here because the function returns void.
    ASSERT_TRUE(record.SetSourceName("Roads"));
    ASSERT_TRUE(record.SetConnectString("C"));
    ASSERT_TRUE(record.SetMetrics(DSTYPE_NATIVE, 0xFFFF, 4));
    // The three zeros ask for the default scales, which is why the stored bytes hold 1 and twice
    // 2000000000 instead of zeros.
    ASSERT_TRUE(record.SetRenderMetrics(0, 0, 0, 200));
    std::uint32_t number = 0;
    // Taking number 1 shrinks the free range from 1..65534 to 2..65534, the single range found in
    // the stored bytes.
    ASSERT_TRUE(record.TakeAreaNumber(&number));
    ASSERT_EQ(number, 1u);
    // Active is off while visible stays on, so the last two stored bytes differ and a swap of the
    // two flags would show.
    record.SetActive(false);
    // The two bytes of the ID differ, so the stored 02 01 proves that the low byte comes first.
    ASSERT_TRUE(record.SetSourceID(0x0102));
}

// The length 58 has to be given, since the text holds zero bytes and a string built from the
// pointer alone would end at the first of them. The literal before "C" is closed first, because C
// is a hexadecimal digit and would otherwise become part of the \x00 escape. Some tests below
// address bytes by offset: the name length is at 2 and 3, and the free range starts at 26.
const std::string ROADS_BYTES = std::string(
    "\x02\x01"                  // source ID
    "\x05\x00Roads"             // name
    "\x00\x00"                  // description
    "\x01\x00" "C"              // connection string
    "\x01\x00\x00\x00"          // one free range of area numbers
    "\xFE\xFF\x00\x00"          // upper bound 65534
    "\x01\x00\x00\x00"          // lower bound 1
    "\x02\x00\x00\x00\xFE\xFF\x00\x00"  // 2 to 65534
    "\x01\x00\x00\x00"          // type
    "\xFF\xFF"                  // attributes
    "\x04\x00"                  // capabilities
    "\x01\x00\x00\x00"          // minimum scale
    "\x00\x94\x35\x77"          // maximum scale 2000000000
    "\x00\x94\x35\x77"          // overview scale
    "\xC8\x00"                  // priority 200
    "\x01"                      // visible
    "\x00",                     // active
    58);

}  // namespace

TEST(Datasource, Defaults) {
    clsDatasource record;
    EXPECT_TRUE(record.MayBeChanged());
    EXPECT_EQ(record.GetSourceName(), "");
    // 0xFFFF is the value before a source ID is assigned, and it goes together with MayBeChanged
    // being true.
    EXPECT_EQ(record.GetSourceID(), 0xFFFF);
    EXPECT_FALSE(record.HasParentSource());
    EXPECT_EQ(record.GetAttributeDatabase(), "Attribs.mdb");
    EXPECT_EQ(record.GetType(), -1);
    EXPECT_EQ(record.GetAttributes(), 0xFFFF);
    EXPECT_EQ(record.GetCapabilities(), 0);
    EXPECT_EQ(record.GetMinScale(), 1);
    EXPECT_EQ(record.GetMaxScale(), 2000000000);
    EXPECT_EQ(record.GetOverviewScale(), 2000000000);
    EXPECT_EQ(record.GetPriority(), 128);
    EXPECT_TRUE(record.IsVisible());
    EXPECT_TRUE(record.IsActive());
    EXPECT_TRUE(record.IsEnabled());
    EXPECT_FALSE(record.GetPropertyOverride());
    EXPECT_TRUE(record.IsDepthOrdered());
    EXPECT_EQ(record.GetOverrideMask(), 0u);
    // The numbers run from 1 to 65534, so neither 0 nor 0xFFFF is handed out as an area number.
    EXPECT_EQ(record.GetAreaNumbers().GetLowerBound(), 1u);
    EXPECT_EQ(record.GetAreaNumbers().GetUpperBound(), 65534u);
}

TEST(Datasource, DepthOrderedIsOffWhileTheSettingSuppressesIt) {
    // The setting comes from the current document, so the document has to stand before the record
    // is made and asked. Without it the answer is true, as Defaults shows.
    CurrentDocument doc("[General]\nSuppressDepthOrderRedraw=1\n");
    clsDatasource record;
    EXPECT_FALSE(record.IsDepthOrdered());
}

TEST(Datasource, AnAssignedSourceIDLocksTheGuardedSetters) {
    clsDatasource record;
    ASSERT_TRUE(record.SetSourceName("Base"));
    ASSERT_TRUE(record.SetSourceID(7));
    EXPECT_FALSE(record.MayBeChanged());

    // The ID locks itself too: once 7 is assigned, 8 is refused.
    EXPECT_FALSE(record.SetSourceID(8));
    EXPECT_FALSE(record.SetSourceName("Other"));
    EXPECT_FALSE(record.SetConnectString("x"));
    EXPECT_FALSE(record.SetType(DSTYPE_DEMAND_VECTOR));
    EXPECT_FALSE(record.SetMetrics(DSTYPE_DEMAND_VECTOR, 1, 1));
    EXPECT_FALSE(record.SetRenderMetrics(5, 6, 7, 8));
    EXPECT_FALSE(record.SetAttributeDatabase("other.mdb"));
    // A refused setter must leave its field alone as well as return false, so the values from
    // before are checked here.
    EXPECT_EQ(record.GetSourceID(), 7);
    EXPECT_EQ(record.GetSourceName(), "Base");
    EXPECT_EQ(record.GetConnectString(), "");
    EXPECT_EQ(record.GetType(), -1);
    EXPECT_EQ(record.GetMinScale(), 1);
    EXPECT_EQ(record.GetPriority(), 128);
    EXPECT_EQ(record.GetAttributeDatabase(), "Attribs.mdb");

    // Attributes, capabilities and the parent source ID have no guard and still change after the
    // source ID is assigned.
    record.SetAttributes(3);
    record.SetCapabilities(5);
    record.SetParentSourceID(2);
    EXPECT_EQ(record.GetAttributes(), 3);
    EXPECT_EQ(record.GetCapabilities(), 5);
    EXPECT_TRUE(record.HasParentSource());
}

TEST(Datasource, RenderMetricsTakeDefaultsForZeroAndOrderMinimumAndMaximum) {
    struct Case {
        std::int32_t min, max, overview;
        std::int16_t priority;
        std::int32_t wantMin, wantMax, wantOverview;
    };
    // Zero stands for the default of a scale: 1 for the minimum, 2000000000 for the maximum and
    // the overview. A minimum above the maximum is swapped, so 5000 and 100 come back as 100 and
    // 5000. The overview scale takes no part in that ordering: 7 stays 7. The priority has no
    // default here, so 0 and -3 are kept as given.
    const Case cases[] = {
        {0, 0, 0, 5, 1, 2000000000, 2000000000},
        {5000, 100, 0, 1, 100, 5000, 2000000000},
        {10, 20, 30, -3, 10, 20, 30},
        {0, 0, 7, 0, 1, 2000000000, 7},
    };
    for (const Case& c : cases) {
        clsDatasource record;
        ASSERT_TRUE(record.SetRenderMetrics(c.min, c.max, c.overview, c.priority));
        EXPECT_EQ(record.GetMinScale(), c.wantMin);
        EXPECT_EQ(record.GetMaxScale(), c.wantMax);
        EXPECT_EQ(record.GetOverviewScale(), c.wantOverview);
        EXPECT_EQ(record.GetPriority(), c.priority);
    }
}

TEST(Datasource, CopySettingsTakesTheDisplaySettingsOnly) {
    clsDatasource source;
    MakeRoads(source);
    source.SetEnabled(false);
    source.SetDepthOrdered(false);
    // The mask and the override flag are set to values other than the defaults, so the checks
    // below can tell that they were left behind and not just equal by chance.
    source.SetOverrideMask(0xF0);
    source.SetPropertyOverride(true);

    clsDatasource copy(&source);
    // The source is locked by its ID 0x0102. The copy may be changed because it does not take the
    // ID over.
    EXPECT_TRUE(copy.MayBeChanged());
    EXPECT_EQ(copy.GetSourceName(), "");
    EXPECT_EQ(copy.GetType(), DSTYPE_NATIVE);
    EXPECT_EQ(copy.GetCapabilities(), 4);
    EXPECT_EQ(copy.GetPriority(), 200);
    EXPECT_FALSE(copy.IsActive());
    EXPECT_FALSE(copy.IsEnabled());
    EXPECT_FALSE(copy.IsDepthOrdered());
    EXPECT_EQ(copy.GetOverrideMask(), 0u);
    EXPECT_FALSE(copy.GetPropertyOverride());
    // The copy starts with its own area numbers: 1 is free here although the source has used it.
    EXPECT_FALSE(copy.GetAreaNumbers().IsUsed(1));
}

TEST(Datasource, StoredRecordGoldenBytes) {
    clsDatasource record;
    MakeRoads(record);
    EXPECT_EQ(Written(record), ROADS_BYTES);

    clsDatasource unnamed;
    const std::string bytes = Written(unnamed);
    // Two bytes of unassigned source ID, then name, description and connection string, each stored
    // as a zero count of two bytes: 2 + 3 * 2 = 8.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\xFF\xFF\x00\x00\x00\x00\x00\x00", 8));
    clsDatasource back;
    // The name given first proves that an empty stored name replaces the old one and is not
    // skipped.
    ASSERT_TRUE(back.SetSourceName("was named"));
    ASSERT_TRUE(ReadInto(back, bytes));
    EXPECT_EQ(back.GetSourceName(), "");
}

// The override table, the group-ID stream and the liveness token are kept beside the record:
// written, the record has its bytes of before; read over, they stay.
TEST(Datasource, WhatIsKeptBesideTheRecordIsNeitherWrittenNorRead) {
    clsDatasource record;
    MakeRoads(record);
    EXPECT_EQ(record.GetPropertyOverrides(), nullptr);
    clsPropertyList properties;
    // A single property set with the ID 4, the ID that SetMask and GetMask use below.
    const std::int32_t sets[] = {4};
    properties.SetSize(1, sets);
    clsPropertyOverrides& table = record.MakePropertyOverrides(&properties);
    EXPECT_EQ(&record.MakePropertyOverrides(nullptr), &table) << "made once";
    ASSERT_TRUE(table.SetMask(4, omColor));
    // The stream is a bare count of 5 with no IDs after it.
    record.SetGroupIDStream(std::string("\x05\x00", 2));
    EXPECT_EQ(Written(record), ROADS_BYTES);

    // The record already has a source ID, yet it can be read over: ReadFrom is not held back by
    // the guard that stops the setters.
    ASSERT_TRUE(ReadInto(record, ROADS_BYTES));
    EXPECT_EQ(record.GetPropertyOverrides(), &table);
    EXPECT_EQ(table.GetMask(4), static_cast<std::uint32_t>(omColor));
    EXPECT_EQ(record.GetGroupIDCount(), 5);
}

TEST(Datasource, TheGroupIDCountIsTheStreamsFirstShort) {
    struct Case {
        const char* name;
        std::string stream;
        std::int16_t count;
    };
    // The count is read low byte first, so 07 01 gives 0x0107, which is 263. It is not compared
    // with the IDs that follow: that stream holds none. One byte is too few for a count and gives
    // 0.
    const Case cases[] = {
        {"no stream", "", 0},
        {"too short to read", std::string("\x07", 1), 0},
        {"a count", std::string("\x07\x01", 2), 0x107},
        {"a count and its IDs", std::string("\x02\x00\x01\x00\x02\x00", 6), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsDatasource record;
        // The empty case sets no stream at all, so it covers a record on which SetGroupIDStream
        // was not called.
        if (!c.stream.empty()) record.SetGroupIDStream(c.stream);
        EXPECT_EQ(record.GetGroupIDCount(), c.count);
    }
}

TEST(Datasource, ReadingKeepsTheFieldsThatAreNotStored) {
    clsDatasource record;
    ASSERT_TRUE(ReadInto(record, ROADS_BYTES));
    EXPECT_EQ(record.GetSourceID(), 0x0102);
    EXPECT_EQ(record.GetSourceName(), "Roads");
    EXPECT_EQ(record.GetConnectString(), "C");
    EXPECT_EQ(record.GetType(), DSTYPE_NATIVE);
    EXPECT_EQ(record.GetCapabilities(), 4);
    EXPECT_EQ(record.GetPriority(), 200);
    EXPECT_FALSE(record.IsActive());
    EXPECT_TRUE(record.GetAreaNumbers().IsUsed(1));
    EXPECT_FALSE(record.GetAreaNumbers().IsUsed(2));

    // Written with everything on, read into a record with everything off.
    clsDatasource written;
    written.SetEnabled(true);
    written.SetPropertyOverride(true);
    written.SetDepthOrdered(true);
    clsDatasource reader;
    reader.SetEnabled(false);
    reader.SetPropertyOverride(false);
    reader.SetDepthOrdered(false);
    reader.SetParentSourceID(4);
    reader.SetOverrideMask(0x30);
    // The writer has the three flags on, no parent source and a zero mask. Were one of these five
    // fields stored, the read would overwrite what the reader was given.
    ASSERT_TRUE(ReadInto(reader, Written(written)));
    EXPECT_FALSE(reader.IsEnabled());
    EXPECT_FALSE(reader.GetPropertyOverride());
    EXPECT_FALSE(reader.IsDepthOrdered());
    EXPECT_EQ(reader.GetParentSourceID(), 4);
    EXPECT_EQ(reader.GetOverrideMask(), 0x30u);
}

TEST(Datasource, ReadingLooksTheAttributeDatabaseUpInTheRegistrationFile) {
    // Roads names a database, Rivers has a section without DBPath. The two records below cover
    // both cases.
    SetFileBytes(PathIn("DSENROL.INI"), "[Roads]\r\nType=1\r\nDBPath=roads.mdb\r\n[Rivers]\r\nType=1\r\n");
    CurrentDocument doc("[Connections]\nRegistry=" + PathIn("DSENROL.INI") + "\n");

    clsDatasource roads;
    ASSERT_TRUE(roads.SetAttributeDatabase("old.mdb"));
    // This record had no name before, so the section is found by the name that was just read.
    ASSERT_TRUE(ReadInto(roads, ROADS_BYTES));
    EXPECT_EQ(roads.GetAttributeDatabase(), "roads.mdb");

    clsDatasource rivers;
    ASSERT_TRUE(rivers.SetSourceName("Rivers"));
    ASSERT_TRUE(rivers.SetAttributeDatabase("old.mdb"));
    const std::string bytes = Written(rivers);
    ASSERT_TRUE(ReadInto(rivers, bytes));
    // A section without DBPath gives the default and does not leave the earlier "old.mdb" in
    // place.
    EXPECT_EQ(rivers.GetAttributeDatabase(), "Attribs.mdb");
}

TEST(Datasource, WithoutARegistrationFileTheAttributeDatabaseIsTheDefault) {
    CurrentDocument doc("[General]\n");
    clsDatasource record;
    ASSERT_TRUE(record.SetAttributeDatabase("old.mdb"));
    // The stored form has no field for the attribute database, so reading settles it anew, and the
    // earlier value is lost even when nothing can be looked up.
    ASSERT_TRUE(ReadInto(record, ROADS_BYTES));
    EXPECT_EQ(record.GetAttributeDatabase(), "Attribs.mdb");
}

TEST(Datasource, ADamagedRecordChangesNothing) {
    std::string negativeName = ROADS_BYTES;
    negativeName[3] = '\x80';  // name length -32763
    std::string badPool = ROADS_BYTES;
    badPool[26] = '\x00';  // the range starts at 0, below the lower bound
    const std::string cases[] = {
        ROADS_BYTES.substr(0, ROADS_BYTES.size() - 1),  // no active flag
        ROADS_BYTES.substr(0, 30),
        ROADS_BYTES.substr(0, 1),
        negativeName,
        badPool,
    };
    // Reading is all or nothing. The first case lacks just its last byte, so its name and source
    // ID are readable. A reader that assigned fields as it went would leave "Roads" and 0x0102
    // behind instead of the values checked here.
    for (const std::string& bytes : cases) {
        clsDatasource record;
        ASSERT_TRUE(record.SetSourceName("Kept"));
        ASSERT_TRUE(record.SetAttributeDatabase("kept.mdb"));
        std::uint32_t number = 0;
        ASSERT_TRUE(record.TakeAreaNumber(&number));
        EXPECT_FALSE(ReadInto(record, bytes)) << bytes.size();
        EXPECT_EQ(record.GetSourceName(), "Kept");
        EXPECT_EQ(record.GetSourceID(), 0xFFFF);
        EXPECT_EQ(record.GetAttributeDatabase(), "kept.mdb");
        EXPECT_TRUE(record.GetAreaNumbers().IsUsed(1));
        EXPECT_TRUE(record.IsActive());
    }
}

TEST(Datasource, AFailedWriteIsReported) {
    // Both messages are scripted before the write, since one failure is reported twice: by the
    // record and by the block file.
    scriptedPrompter().expect(1, "Error writing datasource to file.");
    scriptedPrompter().expect(1, "Buffered bytes could not be written");  // the block file's own
    clsDatasource record;
    ASSERT_TRUE(record.SetSourceName("Roads"));
    FailingFile failing;
    {
        clsBlockFile block(&failing, 16);  // a small buffer, so the record goes out while written
        EXPECT_FALSE(record.WriteTo(block));
    }

    // A text a counted string cannot hold is refused before anything is written.
    scriptedPrompter().expect(1, "Error writing datasource to file.");
    clsDatasource longName;
    // The count of a string is a signed 16-bit number, so 32767 bytes is the limit and 40000 is
    // over it.
    ASSERT_TRUE(longName.SetSourceName(std::string(40000, 'n')));
    File file;
    ASSERT_TRUE(file.Open(PathIn("long.bin"), File::modeCreate | File::modeReadWrite));
    {
        clsBlockFile block(&file);
        EXPECT_FALSE(longName.WriteTo(block));
    }
    file.Close();
    // The file is empty, without even the source ID that comes first in the stored order, so the
    // lengths are checked ahead of the first field.
    EXPECT_EQ(FileBytes(PathIn("long.bin")), "");
}

TEST(FieldEncodings, CountedStringsAndNumbersRoundTrip) {
    const std::string path = PathIn("fields.bin");
    File file;
    ASSERT_TRUE(file.Open(path, File::modeCreate | File::modeReadWrite));
    {
        clsBlockFile block(&file);
        WriteByte(block, 0xAB);
        WriteShort(block, -2);
        WriteLong(block, -3);
        EXPECT_TRUE(WriteCountedString(block, ""));
        EXPECT_TRUE(WriteCountedString(block, std::string(32767, 'x')));
        // One byte over the limit is refused and leaves nothing behind, neither count nor text:
        // the size below has no share for it.
        EXPECT_FALSE(WriteCountedString(block, std::string(32768, 'x')));
        WriteBytes(block, "end", 3);
        // The buffered bytes have to reach the file before it is closed and read back.
        block.Flush();
    }
    file.Close();
    const std::string bytes = FileBytes(path);
    ASSERT_EQ(bytes.size(), 1u + 2 + 4 + 2 + 2 + 32767 + 3);
    // Low byte first throughout: AB, then -2 as FE FF, -3 as FD FF FF FF, the empty string as 00
    // 00, and the count 32767 as FF 7F.
    EXPECT_EQ(bytes.substr(0, 11), std::string("\xAB\xFE\xFF\xFD\xFF\xFF\xFF\x00\x00\xFF\x7F", 11));

    ASSERT_TRUE(file.Open(path, File::modeRead));
    clsBlockFile block(&file);
    std::uint8_t b = 0;
    std::int16_t s = 0;
    std::int32_t l = 0;
    std::string empty = "was";
    std::string longest;
    EXPECT_TRUE(ReadByte(block, &b));
    EXPECT_TRUE(ReadShort(block, &s));
    EXPECT_TRUE(ReadLong(block, &l));
    EXPECT_TRUE(ReadCountedString(block, &empty));
    EXPECT_TRUE(ReadCountedString(block, &longest));
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(l, -3);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(longest, std::string(32767, 'x'));
    // A string that cannot be read in full must leave its target as it was.
    std::string cut = "kept";
    EXPECT_FALSE(ReadCountedString(block, &cut));  // "en" counts 28261 bytes; one follows
    EXPECT_EQ(cut, "kept");
}
