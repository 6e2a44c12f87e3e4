/*
 * Checks how clsTvxFile writes and reads area records, area lists, file information and view
 * states, down to the byte. Expected bytes are put together with a small builder and compared with
 * what ContentBody returns for a write, so a mistake shared by writer and reader still shows.
 * Round trips then wrap such bytes with ContentStream, open them through clsTvxFile::OpenForRead
 * and compare the objects read with the ones written. Other tests feed cut, oversized or extended
 * records, or make the stream fail, and check the result, the reports and what is still handed
 * out. An object that a read hands out belongs to the test, even when the read returned false.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/AREA.h"
#include "core/objects/PREGION.h"
#include "core/objects/tests/area_testing.h"
#include "core/storage/INFOBLK.h"
#include "core/storage/TVXFILE.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREVIEW.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/sys/memfile.h"

namespace {

using platform::sys::FileException;
using platform::sys::MemoryFile;
using stgtest::Bytes;
using stgtest::ContentBody;
using stgtest::ContentStream;
using stgtest::Messages;
using stgtest::NO_AREA;

// Little-endian bytes built by hand, independent of the content file's own writers.
struct Out {
    Bytes b;
    Out& U8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // Copies the value's bytes as they lie in memory, so the result is little-endian on a
    // little-endian host. I32 and F64 work the same way.
    Out& U16(std::uint16_t v) { return Raw(&v, 2); }
    Out& I32(std::int32_t v) { return Raw(&v, 4); }
    Out& F64(double v) { return Raw(&v, 8); }
    // A 16-bit length comes first, then the characters with no terminator, so "S1" takes 4 bytes.
    // A text over 65535 characters would have its length cut by the cast.
    Out& Str(const std::string& s) {
        U16(static_cast<std::uint16_t>(s.size()));
        return Raw(s.data(), s.size());
    }
    // Five doubles, 40 bytes in all: the origin, an unassigned third value, then width and height.
    // The sizes are stored, not the far corner.
    Out& Rect(double x, double y, double w, double h) { return F64(x).F64(y).F64(UNASSIGNED_DOUBLE).F64(w).F64(h); }
    Out& Fill(std::size_t n, std::uint8_t v) {
        b.insert(b.end(), n, v);
        return *this;
    }
    // Returns the builder like the other calls, so a whole record can be written as one chain in
    // field order.
    Out& Raw(const void* p, std::size_t n) {
        const auto* c = static_cast<const std::uint8_t*>(p);
        b.insert(b.end(), c, c + n);
        return *this;
    }
};

// Deletes the areas a test reads.
struct AreaHolder {
    std::vector<clsArea*> areas;
    // Also runs when a failed ASSERT leaves the test early, so areas already collected are still
    // deleted.
    ~AreaHolder() {
        for (clsArea* a : areas) delete a;
    }
};

// Area 5 of "A.DAT" without a pool: fields 1 to 16 as the golden record below has them.
std::unique_ptr<clsArea> PlainArea(bool withPool) {
    auto area = std::make_unique<clsArea>("A.DAT", 5, withPool);
    area->SetSheetName("S1");
    area->SetScale(2500);
    // The two variants reach their next feature ID differently. With a pool, taking two IDs uses
    // up 1 and 2, so the next is 3; without one the number is simply set to 42. The golden records
    // rely on both values.
    if (withPool) {
        std::uint32_t id = 0;
        area->GetFeatureIDPool()->TakeNext(&id);
        area->GetFeatureIDPool()->TakeNext(&id);
    } else {
        area->SetNextFeatureID(42);
    }
    area->SetSheetBounds(Rectangle(10, 20, 300, 400));
    area->SetFeatureBounds(Rectangle(11, 21, 30, 40));
    area->SetTimestamp(clsTimestamp(1234));
    area->SetAnnotation("T", 2, 3, 1.5, 0.25);
    area->SetDrawsOutlineAndGrid(false);
    return area;
}

// Builds the part of an area record that comes before the file information. The fixed values
// repeat those set in PlainArea, so the two functions must change together. The caller passes the
// next feature ID that fits the variant, 42 or 3, and appends the rest of the record.
Out PlainHead(std::int32_t id, bool pool, std::int32_t next) {
    Out o;
    o.Str("A.DAT").Str("S1").I32(id).U8(0).U8(pool ? 1 : 0).I32(2500).I32(next);
    o.Rect(10, 20, 300, 400).Rect(11, 21, 30, 40);
    o.I32(0);  // empty coverage: no rings
    o.I32(1234).Str("T").U16(2).U16(3).F64(1.5).F64(0.25);
    return o;
}

TEST(TvxAreaRecord, GoldenBytesWithAndWithoutPool) {
    {
        std::unique_ptr<clsArea> area = PlainArea(false);
        Out o = PlainHead(5, false, 42);
        o.I32(0).I32(0).U8(0);  // no file information, block word, outline byte
        EXPECT_EQ(ContentBody([&](clsTvxFile& f) { return f.WriteArea(area.get()); }), o.b);
    }
    {
        std::unique_ptr<clsArea> area = PlainArea(true);
        Out o = PlainHead(5, true, 3);
        // The pool follows the block word: one free range 3 .. 0x7fffffff.
        o.I32(0).I32(0).I32(1).I32(0x7fffffff).I32(1).I32(3).I32(0x7fffffff).U8(0);
        EXPECT_EQ(ContentBody([&](clsTvxFile& f) { return f.WriteArea(area.get()); }), o.b);
    }
}

// Compares getters instead of bytes, and adds what the golden records lack: a coverage that is not
// empty and a pool with a gap.
TEST(TvxAreaRecord, RoundTripKeepsEveryField) {
    for (bool withPool : {false, true}) {
        SCOPED_TRACE(withPool);
        std::unique_ptr<clsArea> area = PlainArea(withPool);
        clsPolyRegion square(std::string_view("1 4 0,0 0,0 0,100 100,100 100,0"));
        // If the text failed to parse, the coverage would be empty and the comparison further down
        // would pass without testing anything.
        ASSERT_FALSE(square.IsEmpty());
        area->GetCoverage().Assign(square);
        // Taking 10 out of the free range 3 .. 0x7fffffff splits it in two, 3 .. 9 and 11 ..
        // 0x7fffffff. That is why 10 must read back as used and 11 as free.
        if (withPool) area->GetFeatureIDPool()->Take(10);
        std::unique_ptr<MemoryFile> stream =
            ContentStream(ContentBody([&](clsTvxFile& f) { return f.WriteArea(area.get()); }));

        clsArea* read = nullptr;
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(stream.get());
        ASSERT_TRUE(file);
        // EXPECT and not ASSERT, because a return at this point would leak an area that was handed
        // out before it reaches the unique_ptr.
        EXPECT_TRUE(file->ReadArea(&read));
        std::unique_ptr<clsArea> back(read);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetFileName(), "A.DAT");
        EXPECT_EQ(back->GetSheetName(), "S1");
        EXPECT_EQ(back->GetAreaID(), 5);
        EXPECT_FALSE(back->IsSystemArea());
        EXPECT_EQ(back->HasFeatureIDPool(), withPool);
        EXPECT_EQ(back->GetScale(), 2500);
        EXPECT_EQ(back->PeekNextFeatureID(), area->PeekNextFeatureID());
        // The maximum is derived from origin and height: 20 + 400 = 420.
        EXPECT_EQ(back->GetSheetBounds().MaxY(), 420);
        EXPECT_EQ(back->GetFeatureBounds().MinX(), 11);
        EXPECT_EQ(back->GetCoverage().AsString(), square.AsString());
        EXPECT_EQ(back->GetTimestamp().GetValue(), 1234u);
        EXPECT_EQ(AnnotationOf(*back), (AreaAnnotation{"T", 2, 3, 1.5, 0.25}));
        EXPECT_EQ(back->GetInfoBlocks(), nullptr);
        EXPECT_FALSE(back->GetDrawsOutlineAndGrid());
        if (withPool) {
            EXPECT_TRUE(back->GetFeatureIDPool()->IsUsed(10));
            EXPECT_TRUE(back->GetFeatureIDPool()->IsUsed(2));
            EXPECT_FALSE(back->GetFeatureIDPool()->IsUsed(11));
        }
        // Nothing left over: the reader took exactly what the writer wrote.
        EXPECT_EQ(file->GetPosition(), stream->data.size());
    }
}

// One object of each file-information type, with its record after the type.
struct InfoCase {
    const char* name;
    std::uint32_t type;
    // Makes a new object on each call, and the caller must see to its deletion. A plain function
    // pointer is enough, since none of the makers captures anything.
    clsTypeTag* (*make)();
    // The expected bytes after the 32-bit type; the type itself is put in front by the test.
    Bytes fields;
};

clsTypeTag* MakeDxf() {
    auto* dxf = new clsDXFInfoBlock;
    dxf->byteValue = 9;
    dxf->longValue = -2;
    return dxf;
}

// Each array gets its own fill byte and each number its own value, so that swapped or shifted
// fields cannot compare equal.
clsTypeTag* MakeLegacy() {
    auto* legacy = new clsLegacyFileInfo;
    legacy->code = 0x1234;
    std::memset(legacy->head, 0xA1, sizeof legacy->head);
    std::memset(legacy->body, 0xB2, sizeof legacy->body);
    std::memset(legacy->valueA, 0xC3, sizeof legacy->valueA);
    std::memset(legacy->valueB, 0xD4, sizeof legacy->valueB);
    legacy->byteA = 5;
    legacy->byteB = 6;
    legacy->timestamp.SetValue(777);
    return legacy;
}

clsTypeTag* MakeBlocks() {
    auto* blocks = new clsInfoBlocks;
    blocks->SetTypeName("NTF");
    blocks->SetTypeCode(0x8001);
    // SetBlock returns the memory of the new block, here 2 bytes, which the caller fills. Block 7
    // is set before block 3 on purpose: the expected record lists 3 first, so the order written is
    // by number and not by insertion. Block 3 covers the empty block.
    std::memcpy(blocks->SetBlock(7, 2), "hi", 2);
    blocks->SetBlock(3, 0);
    return blocks;
}

// A legacy object owned by the test run (for writers that only borrow it).
clsTypeTag* MakeLegacyHeld() {
    static std::unique_ptr<clsTypeTag> held(MakeLegacy());
    return held.get();
}

std::vector<InfoCase> InfoCases() {
    std::vector<InfoCase> cases;
    // No object is written as type 0 with no fields. The cast gives the lambda the return type
    // clsTypeTag*; with a bare nullptr it would not convert to the function pointer.
    cases.push_back({"none", 0, [] { return static_cast<clsTypeTag*>(nullptr); }, {}});
    cases.push_back({"dxf", DXF_INFO_TYPE, MakeDxf, Out().U8(9).I32(-2).b});
    cases.push_back({"legacy", LEGACY_INFO_TYPE, MakeLegacy,
                     Out().U16(0x1234).Fill(8, 0xA1).Fill(246, 0xB2).Fill(4, 0xC3).Fill(4, 0xD4).U8(5).U8(6).I32(777).b});
    cases.push_back({"blocks", INFO_BLOCKS_TYPE, MakeBlocks,
                     Out().Str("NTF").U16(0x8001).I32(2).I32(3).U16(0).I32(7).U16(2).Raw("hi", 2).b});
    return cases;
}

// The object read equals the one written, field by field.
void ExpectSameInfo(clsTypeTag* want, clsTypeTag* got) {
    if (!want) {
        EXPECT_EQ(got, nullptr);
        return;
    }
    ASSERT_NE(got, nullptr);
    // The types are compared first, then the class of the wanted object picks the branch. Each
    // branch casts the read object to the same class and stops if that fails, before any field is
    // touched.
    ASSERT_EQ(got->GetType(), want->GetType());
    if (auto* w = dynamic_cast<clsDXFInfoBlock*>(want)) {
        auto* g = dynamic_cast<clsDXFInfoBlock*>(got);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->byteValue, w->byteValue);
        EXPECT_EQ(g->longValue, w->longValue);
    } else if (auto* w = dynamic_cast<clsLegacyFileInfo*>(want)) {
        auto* g = dynamic_cast<clsLegacyFileInfo*>(got);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->code, w->code);
        EXPECT_EQ(0, std::memcmp(g->head, w->head, sizeof w->head));
        EXPECT_EQ(0, std::memcmp(g->body, w->body, sizeof w->body));
        EXPECT_EQ(0, std::memcmp(g->valueA, w->valueA, sizeof w->valueA));
        EXPECT_EQ(0, std::memcmp(g->valueB, w->valueB, sizeof w->valueB));
        EXPECT_EQ(g->byteA, w->byteA);
        EXPECT_EQ(g->byteB, w->byteB);
        EXPECT_EQ(g->timestamp.GetValue(), w->timestamp.GetValue());
    } else {
        auto* w2 = dynamic_cast<clsInfoBlocks*>(want);
        auto* g = dynamic_cast<clsInfoBlocks*>(got);
        ASSERT_TRUE(w2 && g);
        EXPECT_EQ(g->TypeName(), w2->TypeName());
        EXPECT_EQ(g->TypeCode(), w2->TypeCode());
        // Must hold before the loop, which looks up every wanted number in both containers.
        ASSERT_EQ(g->GetBlockNumbers(), w2->GetBlockNumbers());
        for (std::uint16_t n : w2->GetBlockNumbers()) {
            std::uint16_t ws = 0, gs = 0;
            const std::uint8_t* wd = w2->GetBlock(n, &ws);
            const std::uint8_t* gd = g->GetBlock(n, &gs);
            // Equal sizes are required before memcmp, which would otherwise read past the end of a
            // shorter block.
            ASSERT_EQ(gs, ws);
            EXPECT_EQ(0, std::memcmp(gd, wd, ws));
        }
    }
}

TEST(TvxAreaRecord, FileInformationGoldenBytesAndRoundTripInAnArea) {
    for (const InfoCase& c : InfoCases()) {
        SCOPED_TRACE(c.name);
        clsTypeTag* info = c.make();
        Out want;
        want.I32(static_cast<std::int32_t>(c.type)).Raw(c.fields.data(), c.fields.size());
        // Written on its own first, while the test still holds the object; from SetInfoBlocks on,
        // the area owns it.
        EXPECT_EQ(ContentBody([&](clsTvxFile& f) { return f.WriteFileInfo(info); }), want.b);

        std::unique_ptr<clsArea> area = PlainArea(false);
        area->SetInfoBlocks(info);  // the area deletes it
        std::unique_ptr<MemoryFile> stream =
            ContentStream(ContentBody([&](clsTvxFile& f) { return f.WriteArea(area.get()); }));
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(stream.get());
        clsArea* read = nullptr;
        EXPECT_TRUE(file->ReadArea(&read));
        std::unique_ptr<clsArea> back(read);
        ASSERT_TRUE(back);
        // The written object can still be used here because its area lives until the end of the
        // loop pass.
        ExpectSameInfo(info, back->GetInfoBlocks());
        EXPECT_FALSE(back->GetDrawsOutlineAndGrid());
        EXPECT_EQ(file->GetPosition(), stream->data.size());
    }
}

// The old layout has a count and then only a 16-bit size and the data for each block. Numbers are
// not stored but given by position, so the sizes 1, 0 and 3 become blocks 0, 1 and 2. Name and
// code are absent too and read as empty and 0.
TEST(TvxAreaRecord, OldNumberedBlocksAreReadInOrderFromZero) {
    Out o;
    o.I32(static_cast<std::int32_t>(TVX_OLD_INFO_BLOCKS_TYPE)).I32(3);
    o.U16(1).Raw("a", 1).U16(0).U16(3).Raw("xyz", 3);
    std::unique_ptr<MemoryFile> stream = ContentStream(o.b);
    std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(stream.get());
    clsTypeTag* info = nullptr;
    EXPECT_TRUE(file->ReadFileInfo(&info));
    std::unique_ptr<clsTypeTag> owner(info);
    auto* blocks = dynamic_cast<clsInfoBlocks*>(info);
    ASSERT_TRUE(blocks);
    EXPECT_EQ(blocks->GetType(), INFO_BLOCKS_TYPE);
    EXPECT_EQ(blocks->TypeName(), "");
    EXPECT_EQ(blocks->TypeCode(), 0);
    EXPECT_EQ(blocks->GetBlockNumbers(), (std::vector<std::uint16_t>{0, 1, 2}));
    std::uint16_t size = 0;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(blocks->GetBlock(2, &size)), 3), "xyz");
    blocks->GetBlock(1, &size);
    EXPECT_EQ(size, 0);
    // Read only: written back it is an ordinary container.
    Bytes again = ContentBody([&](clsTvxFile& f) { return f.WriteFileInfo(info); });
    ASSERT_GE(again.size(), 4u);
    EXPECT_EQ(Bytes(again.begin(), again.begin() + 4), Out().I32(static_cast<std::int32_t>(INFO_BLOCKS_TYPE)).b);
}

// Records that must be refused, with the area (if any) and the report they give.
TEST(TvxAreaRecord, DamagedFileInformationIsRefused) {
    // The cut records stop inside their fields: the dxf one has 3 of its 5 bytes, the legacy one
    // 102 of 270. The number 0x10000 and the old count 0x10001 lie just past what 16-bit block
    // numbers can hold, since 0x10001 blocks counted from zero would end at number 0x10000.
    struct Case {
        const char* name;
        Bytes bytes;
        // Whether an object is handed out despite the failure. Only the unknown type gives none,
        // and it is also the only case with a report.
        bool object;
        const char* report;
    } cases[] = {
        {"unknown type", Out().I32(0x123).b, false, "unknown file info type"},
        {"cut dxf", Out().I32(DXF_INFO_TYPE).U8(1).U16(0).b, true, nullptr},
        {"cut legacy", Out().I32(LEGACY_INFO_TYPE).U16(1).Fill(100, 0).b, true, nullptr},
        {"negative block count", Out().I32(INFO_BLOCKS_TYPE).Str("").U16(0).I32(-1).b, true, nullptr},
        {"block number past 16 bits", Out().I32(INFO_BLOCKS_TYPE).Str("").U16(0).I32(1).I32(0x10000).U16(0).b, true,
         nullptr},
        {"block longer than the stream", Out().I32(TVX_OLD_INFO_BLOCKS_TYPE).I32(1).U16(50).Raw("ab", 2).b, true,
         nullptr},
        {"old count past 16 bits", Out().I32(TVX_OLD_INFO_BLOCKS_TYPE).I32(0x10001).b, true, nullptr},
        {"huge count, short stream", Out().I32(INFO_BLOCKS_TYPE).Str("").U16(0).I32(0x7fffffff).b, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stgtest::QuietReports quiet;
        std::unique_ptr<MemoryFile> stream = ContentStream(c.bytes);
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(stream.get());
        clsTypeTag* info = nullptr;
        EXPECT_FALSE(file->ReadFileInfo(&info));
        // Takes over a partly read object, so it is freed although the read failed.
        std::unique_ptr<clsTypeTag> owner(info);
        EXPECT_EQ(info != nullptr, c.object);
        if (c.report) {
            EXPECT_EQ(Messages(quiet), std::vector<std::string>{c.report});
        } else {
            EXPECT_TRUE(quiet.Texts().empty());
        }
    }
}

// The type has already gone into the stream when the writer refuses the object, so the 4 type
// bytes are expected along with the report.
TEST(TvxAreaRecord, FileInformationOfAnotherTypeIsWrittenAsTypeAndRefused) {
    stgtest::QuietReports quiet;
    clsInfoBlock other(0x123);
    EXPECT_EQ(ContentBody([&](clsTvxFile& f) { return f.WriteFileInfo(&other); }, false), Out().I32(0x123).b);
    EXPECT_EQ(Messages(quiet), std::vector<std::string>{"Error writing file-info to file"});
}

// A handler that records the notice and answers with a chosen ID (NO_AREA: leave it).
struct NoticeSeen {
    int calls = 0;
    std::string name;
    std::int32_t proposed = 0;
    std::int32_t answer = NO_AREA;
    static void Handle(std::int32_t code, void* data, void*, void* context, bool*) {
        // Other notices reach the same handler and must not count as calls.
        if (code != TVX_NOTICE_AREA_WITHOUT_ID) return;
        auto* self = static_cast<NoticeSeen*>(context);
        auto* notice = static_cast<clsAreaNotice*>(data);
        ++self->calls;
        self->name = notice->name;
        // The proposed ID is kept before the answer overwrites it, as both use the same field of
        // the notice.
        self->proposed = notice->areaID;
        if (self->answer != NO_AREA) notice->areaID = self->answer;
    }
};

// A set system byte makes the reader propose ID 1; otherwise the proposal is NO_AREA. What stands
// in the notice after the handler ran becomes the area's ID, so an answer of 77 gives area 77.
// With no handler the proposal itself is used, which can leave the area at NO_AREA.
TEST(TvxAreaRecord, AreaWithoutIDTakesTheIDOfTheNotice) {
    struct Case {
        const char* name;
        std::uint8_t systemByte;
        bool handler;
        std::int32_t answer;
        std::int32_t proposed;
        std::int32_t id;
        bool system;
    } cases[] = {
        {"system byte, no handler", 1, false, NO_AREA, 1, 1, true},
        {"system byte, handler leaves it", 1, true, NO_AREA, 1, 1, true},
        {"plain, handler gives 77", 0, true, 77, NO_AREA, 77, false},
        {"plain, no handler", 0, false, NO_AREA, NO_AREA, NO_AREA, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<clsArea> area = PlainArea(false);
        Bytes record = ContentBody([&](clsTvxFile& f) { return f.WriteArea(area.get()); });
        // Field 3 follows the two counted strings "A.DAT" and "S1"; field 4 after it.
        const std::size_t idAt = 2 + 5 + 2 + 2;
        const Bytes noID = Out().I32(NO_AREA).b;
        // Overwrites the 4 bytes of the ID at offset 11 in place, so all other fields keep their
        // positions. The system byte follows at offset 15.
        std::copy(noID.begin(), noID.end(), record.begin() + idAt);
        record[idAt + 4] = c.systemByte;
        std::unique_ptr<MemoryFile> stream = ContentStream(record);
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(stream.get());
        NoticeSeen seen;
        seen.answer = c.answer;
        if (c.handler) file->AddHandler(&NoticeSeen::Handle, &seen);
        clsArea* read = nullptr;
        EXPECT_TRUE(file->ReadArea(&read));
        std::unique_ptr<clsArea> back(read);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetAreaID(), c.id);
        EXPECT_EQ(back->IsSystemArea(), c.system);
        if (c.handler) {
            EXPECT_EQ(seen.calls, 1);
            EXPECT_EQ(seen.name, "A.DAT");
            EXPECT_EQ(seen.proposed, c.proposed);
        }
        // The file was declared before the handler's data and outlives it, so the handler is
        // removed while its context still exists.
        if (c.handler) file->RemoveHandler(&seen);
    }
}

TEST(TvxAreaRecord, RequiredExtensionEndsTheAreaQuietlyButHandsItOut) {
    std::unique_ptr<clsArea> area = PlainArea(false);
    Out o = PlainHead(5, false, 42);
    // The block word carries the extension flag and, in its low bits, the 2 that matches the two
    // content bytes after it. Without TVX_BLOCK_OPTIONAL the reader has to give up there. The
    // fields before it are already in the area, which is why the scale can be checked.
    o.I32(0).I32(static_cast<std::int32_t>(TVX_BLOCK_EXTENSION | 2)).U16(0).U8(1);
    stgtest::QuietReports quiet;
    std::unique_ptr<MemoryFile> stream = ContentStream(o.b);
    std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(stream.get());
    clsArea* read = nullptr;
    EXPECT_FALSE(file->ReadArea(&read));
    std::unique_ptr<clsArea> back(read);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetScale(), 2500);
    EXPECT_TRUE(quiet.Texts().empty());
}

TEST(TvxAreaList, RoundTripAndDamage) {
    std::unique_ptr<clsArea> first = PlainArea(false);
    std::unique_ptr<clsArea> second = PlainArea(true);
    second->SetSheetName("S2");
    clsList given(sizeof(clsArea*), nullptr);
    clsArea* a = first.get();
    // The list's elements are the pointers themselves, passed by address. One variable can serve
    // both calls because Add copies the pointer; the areas stay owned by the unique_ptrs.
    given.Add(&a);
    a = second.get();
    given.Add(&a);
    const Bytes list = ContentBody([&](clsTvxFile& f) { return f.WriteAreas(&given); });
    ASSERT_GE(list.size(), 8u);
    // A list starts with its 32-bit count and ends with a block word of 0. The damaged variants
    // are made by replacing one or the other.
    EXPECT_EQ(Bytes(list.begin(), list.begin() + 4), Out().I32(2).b);
    EXPECT_EQ(Bytes(list.end() - 4, list.end()), Out().I32(0).b);

    struct Case {
        const char* name;
        Bytes bytes;
        bool ok;
        std::int32_t areas;
    };
    // Drops the closing block word and the last 26 bytes of the second area, which then ends
    // inside its file information type. That area still joins the list, with its pool, because the
    // pool flag stands earlier in the record.
    Bytes cut(list.begin(), list.end() - 30);
    Bytes required = Bytes(list.begin(), list.end() - 4);
    const Bytes ext = Out().I32(static_cast<std::int32_t>(TVX_BLOCK_EXTENSION | 1)).U8(0).b;
    required.insert(required.end(), ext.begin(), ext.end());
    Bytes optional = Bytes(list.begin(), list.end() - 4);
    const Bytes opt = Out().I32(static_cast<std::int32_t>(TVX_BLOCK_EXTENSION | TVX_BLOCK_OPTIONAL | 1)).U8(0).b;
    optional.insert(optional.end(), opt.begin(), opt.end());
    // The count promises far more areas than follow. After the two real ones only the 4 bytes of
    // the block word are left, too few for a third, so the read fails with two areas in the list.
    Bytes huge = list;
    const Bytes many = Out().I32(0x7fffffff).b;
    std::copy(many.begin(), many.end(), huge.begin());
    const Case cases[] = {
        {"whole", list, true, 2},
        {"second area cut short", cut, false, 2},
        {"required list extension", required, false, 2},
        {"optional list extension", optional, true, 2},
        {"count larger than the areas stored", huge, false, 2},
        {"negative count", Out().I32(-1).I32(0).b, false, 0},
        {"empty list", Out().I32(0).I32(0).b, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MemoryFile> stream = ContentStream(c.bytes);
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(stream.get());
        clsList areas(sizeof(clsArea*), nullptr);
        EXPECT_EQ(file->ReadAreas(&areas), c.ok);
        // Collects every area before the count is asserted, so none leaks if the count is wrong.
        AreaHolder held;
        for (std::int32_t i = 0; i < areas.GetCount(); ++i) {
            clsArea* r = nullptr;
            areas.GetAt(i, &r);
            held.areas.push_back(r);
        }
        ASSERT_EQ(areas.GetCount(), c.areas);
        if (c.areas == 2) {
            EXPECT_EQ(held.areas[0]->GetSheetName(), "S1");
            EXPECT_EQ(held.areas[1]->GetSheetName(), "S2");
            EXPECT_TRUE(held.areas[1]->HasFeatureIDPool());
        }
    }
}

TEST(TvxAreaRecord, WriteFailuresAreReported) {
    std::unique_ptr<clsArea> area = PlainArea(true);
    clsList given(sizeof(clsArea*), nullptr);
    clsArea* a = area.get();
    given.Add(&a);
    clsCoreView view;
    struct Case {
        const char* name;
        std::function<bool(clsTvxFile&)> write;
        const char* report;
    } cases[] = {
        {"area", [&](clsTvxFile& f) { return f.WriteArea(area.get()); }, "Error writing area details to file."},
        {"area list", [&](clsTvxFile& f) { return f.WriteAreas(&given); }, "Error writing areas to file."},
        {"view state", [&](clsTvxFile& f) { return f.WriteViewState(&view); }, "Error writing view state to file."},
        {"file information", [&](clsTvxFile& f) { return f.WriteFileInfo(MakeLegacyHeld()); },
         "Error writing file-info to file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stgtest::QuietReports quiet;
        auto plan = std::make_shared<stgtest::FaultPlan>();
        stgtest::FaultyFile stream(plan);
        ASSERT_TRUE(stream.Open(stgtest::PathIn("tvxarea.bin"),
                                platform::sys::File::modeCreate | platform::sys::File::modeReadWrite));
        {
            std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&stream);
            ASSERT_TRUE(file);
            // Fill the buffer nearly up, so that the record itself meets the failing stream.
            const std::vector<std::uint8_t> filler(clsTvxFile::BUFFER_SIZE - TVX_HEADER_SIZE - 8, 0);
            file->Write(filler.data(), static_cast<std::uint32_t>(filler.size()));
            // Counts from the writes made so far, so the very next write to the stream fails,
            // whatever was written while the file was set up.
            plan->failAt = plan->writes + 1;
            EXPECT_FALSE(c.write(*file));
            // The list adds its own report after its area's.
            ASSERT_FALSE(quiet.Texts().empty());
            EXPECT_EQ(Messages(quiet).back(), c.report);
            // The faults are switched off before the file object is destroyed at the end of this
            // block, so its cleanup does not meet the failing stream.
            plan->failAt = 0;
            plan->dead = false;
        }
    }
}

TEST(TvxViewState, RoundTripAndZoomOutOfRange) {
    struct Case {
        const char* name;
        double zoom;
        double expectZoom;
    } cases[] = {
        {"ordinary", 2.5, 2.5},
        {"too large", 1e31, 7.0},
        {"too small", 1e-31, 7.0},
        {"not a number", std::nan(""), 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes golden = Out().F64(100).F64(200).F64(3).F64(c.zoom).I32(0).b;
        clsCoreView source;
        source.MoveReferencePoint(clsDPoint(100, 200, 3), 0);
        source.SetZoom(c.zoom);
        // Holds for the ordinary case only; a NaN differs from everything. The bytes written for
        // the other zooms are not compared.
        if (c.zoom == c.expectZoom) {
            EXPECT_EQ(ContentBody([&](clsTvxFile& f) { return f.WriteViewState(&source); }), golden);
        }
        std::unique_ptr<MemoryFile> stream = ContentStream(golden);
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(stream.get());
        clsCoreView view;
        // Sets a known zoom beforehand. A stored zoom that is out of range must leave this 7.0 in
        // place, while the read still succeeds and the reference point is taken over.
        view.SetZoom(7.0);
        EXPECT_TRUE(file->ReadViewState(&view));
        EXPECT_EQ(view.GetZoom(), c.expectZoom);
        EXPECT_EQ(view.GetReferencePoint().x, 100);
        EXPECT_EQ(view.GetReferencePoint().y, 200);
        EXPECT_EQ(view.GetReferencePoint().z, 3);
    }
}

// Both records contain a complete reference point: the first loses the block word and 2 bytes of
// the zoom, the second has all four values and then a required extension. As x must still be 1
// afterwards, the reader may change the view only once the whole record has been accepted.
TEST(TvxViewState, DamagedRecordLeavesTheViewAlone) {
    const Bytes whole = Out().F64(100).F64(200).F64(3).F64(2.0).I32(0).b;
    const Bytes required = Out().F64(100).F64(200).F64(3).F64(2.0).I32(static_cast<std::int32_t>(TVX_BLOCK_EXTENSION | 1)).U8(0).b;
    for (const Bytes& bytes : {Bytes(whole.begin(), whole.end() - 6), required}) {
        std::unique_ptr<MemoryFile> stream = ContentStream(bytes);
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(stream.get());
        clsCoreView view;
        view.SetZoom(7.0);
        view.MoveReferencePoint(clsDPoint(1, 1), 0);
        EXPECT_FALSE(file->ReadViewState(&view));
        EXPECT_EQ(view.GetZoom(), 7.0);
        EXPECT_EQ(view.GetReferencePoint().x, 1);
    }
}

}  // namespace
