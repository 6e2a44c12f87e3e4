/*
 * Exercises the TVX_ entry points against a TransferDocument, a fixture with an export transfer
 * open, and checks their answers, the notices collected in d.heard and the messages reported.
 * Handles are plain numbers that GetFormatDll() resolves, so many tests turn a number back into
 * its object or try numbers that should resolve to nothing. Many entry points answer -1 for
 * success and 0 for failure. The first groups call the engine directly; the TvxCaller tests go
 * through the separately loaded C module and compare the text it writes line by line.
 */
#include "core/exchange/TVX.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/exchange/IMEXPDLL.h"
#include "core/exchange/tests/tvx_testing.h"
#include "core/storage/tests/storage_testing.h"
#include "orbel/COMUTIL.h"
#include "platform/com/bstr.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"
#include "platform/sys/library.h"

namespace {

using tvxtest::Heard;
using tvxtest::TransferDocument;

// Notice codes as d.heard records them. PROGRESS is the import code, yet it is also the one heard
// during these export transfers.
constexpr std::int32_t ROWS = EXPORT_NOTIFY_ROWS;
constexpr std::int32_t AREA = EXPORT_NOTIFY_AREA;
constexpr std::int32_t PROGRESS = IMPORT_NOTIFY_PROGRESS;

}  // namespace

// ---- The transfer, progress, errors and names ----

TEST(TvxTransfer, ProgressIsScaledClampedTruncatedAndMaskable) {
    TransferDocument d;
    struct Case {
        double fraction;
        std::int32_t sent;
    };
    // The fraction is held between 0 and 1, multiplied by 100 and cut, not rounded: 0.999 gives
    // 99.9 and so 99, 1.7 gives 100. Not-a-number has no place in the range and is sent as 0.
    for (const Case& c : std::vector<Case>{{0.5, 50}, {1.7, 100}, {-0.2, 0}, {0.999, 99}, {std::nan(""), 0}}) {
        d.heard.clear();
        EXPECT_EQ(TVX_Progress(c.fraction), -1);
        EXPECT_EQ(d.heard, (std::vector<Heard>{{PROGRESS, "", c.sent}})) << c.fraction;
    }
    // The weight multiplies the fraction: 0.5 * 0.5 * 100 is sent as 25.
    GetFormatDll()->SetProgressWeight(0.5);
    d.heard.clear();
    TVX_Progress(0.5);
    EXPECT_EQ(d.heard, (std::vector<Heard>{{PROGRESS, "", 25}}));
    // The object behind GetFormatDll() outlives the document, so a weight left at 0.5 could reach
    // later tests.
    GetFormatDll()->SetProgressWeight(1.0);

    // Masking stops the notice, not the call: progress still answers -1 while nothing is heard.
    EXPECT_EQ(TVX_SetNotificationMask(TVX_MASK_PROGRESS), TVX_MASK_PROGRESS);
    d.heard.clear();
    EXPECT_EQ(TVX_Progress(0.5), -1);
    EXPECT_TRUE(d.heard.empty());
}

TEST(TvxTransfer, SmallEntryPointsAnswerAsTheyStand) {
    TransferDocument d;
    EXPECT_EQ(TVX_Version(), 2);
    EXPECT_EQ(TVX_GetError(), 0);
    EXPECT_EQ(TVX_SetNotificationMask(48), 48);
    EXPECT_EQ(TVX_GetNotificationMask(), 48);

    // Names: exact case only; shapes by the dictionary's name.
    EXPECT_EQ(TVX_GetAreaByName("North"), d.northID);
    EXPECT_EQ(TVX_GetAreaByName("South"), d.southID);
    EXPECT_EQ(TVX_GetAreaByName("north"), TVX_NO_AREA);
    EXPECT_EQ(TVX_GetAreaByName(nullptr), TVX_NO_AREA);
    // A shape's number says nothing by itself, so ShapeOf turns it back into the engine's pointer
    // for the comparison.
    EXPECT_EQ(GetFormatDll()->ShapeOf(TVX_GetShapeByName("Mast")), d.mast);
    EXPECT_EQ(TVX_GetShapeByName("Mast"), TVX_GetShapeByName("Mast"));  // one number per shape
    EXPECT_EQ(TVX_GetShapeByName("Pylon"), 0u);

    // A reading transfer is never open: every one of its entry points fails.
    EXPECT_EQ(TVX_CreateArea(nullptr), TVX_NO_AREA);
    // A good handle, so that the failures below come from the kind of transfer and not from an
    // unknown feature.
    const TVX_HANDLE f = d.Handle(d.northID, 13);
    ASSERT_NE(f, 0u);
    // The answers differ in type, handles and flags, and are cast to one type so that a single
    // comparison with zeros covers them. TVX_CreateArea is tested apart because its failure value
    // is TVX_NO_AREA.
    const std::vector<std::int32_t> failed{
        static_cast<std::int32_t>(TVX_CreateShape(nullptr)), TVX_DeleteShape(f),
        static_cast<std::int32_t>(TVX_CreateFeature(nullptr)), TVX_FeatureSetPoints(f, 0, 1, nullptr),
        TVX_FeatureSetPointsEllipticalArc(f, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9), TVX_AreaAddFeature(f),
        TVX_ShapeAddFeature(TVX_GetShapeByName("Mast"), f), TVX_FeatureExplode(f), TVX_SetAttributes("T", "A=1"),
        TVX_SetFeatureAttributes(f, "T", "A=1"), TVX_CompoundAddFeature(f, f)};
    EXPECT_EQ(failed, std::vector<std::int32_t>(failed.size(), 0));
}

TEST(TvxTransfer, ErrorsShowTheTextAsItStands) {
    TransferDocument d;
    stgtest::QuietReports quiet;
    // The percent signs must arrive untouched. Were the text used as a format, %s and %n would
    // reach for arguments that nobody passed.
    EXPECT_EQ(TVX_SendError("100% of %s %n done", -1), 1);
    EXPECT_EQ(TVX_SendError("just a note", 0), 1);
    // A null text is still reported, as an empty message.
    EXPECT_EQ(TVX_SendError(nullptr, 1), 1);
    EXPECT_EQ(stgtest::Messages(quiet), (std::vector<std::string>{"100% of %s %n done", "just a note", ""}));
}

TEST(TvxTransfer, InfoBlockEntryPointsActOnlyOnAContainer) {
    TransferDocument d;
    // The south area carries the container kind of info block, which these entry points need; the
    // cast fails the test early if the fixture changes.
    auto* info = dynamic_cast<clsInfoBlocks*>(d.south->GetInfoBlocks());
    ASSERT_NE(info, nullptr);
    // Two blocks, so that removing number 7 below can be seen to leave number 0 in place.
    info->SetBlock(0, 4);
    info->SetBlock(7, 4);

    // Longer than the 80-byte buffer used for reading back: 79 characters and the terminator fit,
    // the rest is cut.
    const std::string longName(100, 'N');
    EXPECT_EQ(TVX_InfoSetType(d.southID, longName.c_str(), 0x1234), -1);
    EXPECT_EQ(info->TypeCode(), 0x1234);
    char name[80];
    // The filling shows that the terminator comes from the entry point and was not there by
    // chance.
    std::memset(name, '#', sizeof name);
    std::uint16_t code = 0;
    EXPECT_EQ(TVX_InfoGetType(d.southID, name, &code), -1);
    EXPECT_EQ(std::string(name), std::string(79, 'N'));
    EXPECT_EQ(code, 0x1234);
    TVX_InfoSetType(d.southID, "NTF", 7);
    std::memset(name, '#', sizeof name);
    EXPECT_EQ(TVX_InfoGetType(d.southID, name, nullptr), -1);  // the name only
    EXPECT_STREQ(name, "NTF");

    EXPECT_EQ(TVX_InfoRemoveBlock(d.southID, 7), -1);
    EXPECT_EQ(info->GetBlockNumbers(), (std::vector<std::uint16_t>{0}));

    // No container, another kind of info block, no area: nothing done and nothing made.
    d.north->SetInfoBlocks(new clsDXFInfoBlock);
    // North now has an info block that is no container, and 0x7FFFFFF0 is the number of no area;
    // both must fail alike.
    for (const std::int32_t area : {d.northID, 0x7FFFFFF0}) {
        EXPECT_EQ(TVX_InfoSetType(area, "X", 1), 0);
        EXPECT_EQ(TVX_InfoGetType(area, name, &code), 0);
        EXPECT_EQ(TVX_InfoRemoveBlock(area, 0), 0);
    }
    // The DXF block is still there: a failed call does not replace it with a container.
    EXPECT_EQ(d.north->GetInfoBlocks()->GetType(), DXF_INFO_TYPE);
    // An area without any info block; the failed call must not make one on the way.
    clsArea* bare = d.Area(5, 0, 0, 10);
    EXPECT_EQ(TVX_InfoSetType(bare->GetAreaID(), "X", 1), 0);
    EXPECT_EQ(bare->GetInfoBlocks(), nullptr);
}

// ---- Handles ----

TEST(TvxHandles, StaleAndForgedNumbersAnswerFailureAndTouchNothing) {
    // Declared outside the block so that the numbers outlive the transfer that gave them.
    TVX_HANDLE iterator = 0, feature = 0, walk = 0, shapes = 0;
    {
        TransferDocument d;
        iterator = TVX_NamedExportListIterator(d.list.c_str());
        ASSERT_NE(iterator, 0u);
        std::int32_t kind = -1;
        feature = TVX_FeaturesNext(iterator, &kind);
        ASSERT_NE(feature, 0u);
        walk = TVX_FLArea(d.northID);
        shapes = TVX_ShapesIterator();
        ASSERT_NE(walk, 0u);

        // Numbers of another kind, or one the table never gave, find nothing.
        for (const TVX_HANDLE forged : {feature, walk, iterator + 1, iterator ^ 0x01000000u, 0xFFFFFFFFu, 0u})
            EXPECT_EQ(TVX_FeaturesNext(forged, &kind), 0u) << forged;
        // A failed call sets the kind to 0, so a caller cannot mistake the kind of an earlier
        // feature for a new one.
        EXPECT_EQ(kind, 0);
        // Flipping bit 24 keeps the slot but changes the generation part of the number, as if the
        // slot had been used again.
        for (const TVX_HANDLE forged : {iterator, walk, feature ^ 0x01000000u, 0x7FFFFFFFu}) {
            TVX_FeatureHeader h{};
            h.kind = TVX_KIND_TEXT;
            EXPECT_EQ(TVX_FeatureGetDesc(forged, &h), 0) << forged;
            EXPECT_EQ(h.featureID, 0);
        }
        // Both are iterators, but one over features does not serve as one over shapes, and each
        // kind has its own function to end it.
        EXPECT_EQ(TVX_ShapesNext(iterator), 0u);
        EXPECT_EQ(TVX_FeaturesEnd(walk), 0);
        EXPECT_EQ(TVX_ShapesEnd(iterator), 0);

        // An ended iterator is gone; ending it again fails.
        EXPECT_EQ(TVX_FeaturesEnd(iterator), -1);
        EXPECT_EQ(TVX_FeaturesNext(iterator, &kind), 0u);
        EXPECT_EQ(TVX_FeaturesEnd(iterator), 0);
        // A second iterator, because the first has been ended and one must be open when the
        // transfer goes.
        iterator = TVX_NamedExportListIterator(d.list.c_str());
        ASSERT_NE(iterator, 0u);
        // The transfer ends here with the iterator, walk and shapes walk still open.
    }
    // After the transfer (and in the next one) the old numbers are nobody's.
    TransferDocument again;
    // The old numbers are tried while a new transfer is open, so they meet live tables that might
    // have used the same slots again.
    std::int32_t kind = -1;
    EXPECT_EQ(TVX_FeaturesNext(iterator, &kind), 0u);
    EXPECT_EQ(TVX_ShapesNext(shapes), 0u);
    EXPECT_EQ(TVX_FLGetFeature(walk, again.northID, 11, &kind), 0u);
    EXPECT_EQ(TVX_FeatureGetPoints(feature, 0, 1, nullptr), 0);
    EXPECT_EQ(TVX_FeaturesEnd(iterator), 0);
    // TVX_FLEnd writes through the pointer on success. A copy is passed to show that a failed call
    // leaves the caller's number as it was.
    TVX_HANDLE old = walk;
    EXPECT_EQ(TVX_FLEnd(&old), 0);
    EXPECT_EQ(old, walk);
    // None of the failed calls left an iterator behind.
    EXPECT_EQ(GetFormatDll()->GetIterators()->size(), 0u);
}

TEST(TvxHandles, ADocumentThatGoesEndsItsTransfer) {
    // On the heap, so that it can be deleted while its transfer is still open.
    auto* doc = new clsCoreDoc;
    doc->BeginExporting();
    const TVX_HANDLE iterator = TVX_ShapesIterator();
    ASSERT_NE(iterator, 0u);
    EXPECT_NE(TVX_ShapesNext(iterator), 0u);  // its default shape
    delete doc;  // with the transfer open
    // GetFormatDll() stays when the document goes. Had it kept the pointer, the calls below would
    // work on freed memory.
    EXPECT_EQ(GetFormatDll()->GetDoc(), nullptr);
    EXPECT_EQ(GetFormatDll()->GetState(), TRANSFER_NONE);
    EXPECT_EQ(TVX_ShapesNext(iterator), 0u);
    // Looking up names needs no transfer but does need a document, and there is none now.
    EXPECT_EQ(TVX_GetAreaByName("North"), TVX_NO_AREA);
    EXPECT_EQ(TVX_GetShapeByName("Default"), 0u);
}

TEST(TvxHandles, OutsideATransferTheReadOutAnswersNothing) {
    TransferDocument d;
    // Taken while the transfer is open, so that it was a good number before the end.
    const TVX_HANDLE feature = d.Handle(d.northID, 13);
    // Ends the transfer but keeps the document, unlike the test above; that is why area names are
    // still found below.
    d.doc.EndExporting();
    std::int32_t kind = -1;
    EXPECT_EQ(TVX_ShapesIterator(), 0u);
    EXPECT_EQ(TVX_NamedExportListIterator(d.list.c_str()), 0u);
    EXPECT_EQ(TVX_FLArea(d.northID), 0u);
    EXPECT_EQ(TVX_TryFindFeature(d.northID, 13, &kind), 0u);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(TVX_GetAttributesSize("T"), 0);
    EXPECT_EQ(TVX_FeatureGetPoints(feature, 0, 1, nullptr), 0);
    // Names do not need a transfer.
    EXPECT_EQ(TVX_GetAreaByName("North"), d.northID);
    EXPECT_TRUE(d.heard.empty());
}

// ---- Iterators and walks ----

TEST(TvxIterators, ListWalkEndsAtTheFirstMissingFeature) {
    TransferDocument d;
    const TVX_HANDLE iterator = TVX_NamedExportListIterator(d.list.c_str());
    ASSERT_NE(iterator, 0u);
    std::vector<std::pair<std::int32_t, std::int32_t>> seen;  // id, kind
    std::int32_t kind = -1;
    while (const TVX_HANDLE f = TVX_FeaturesNext(iterator, &kind)) seen.emplace_back(GetFormatDll()->FeatureOf(f)->GetID(), kind);
    // Five features come out, texts, symbols, polylines and arcs as kinds 1, 2, 3 and 5, in the
    // order of the list and across both areas.
    EXPECT_EQ(seen, (std::vector<std::pair<std::int32_t, std::int32_t>>{{11, 1}, {12, 2}, {13, 3}, {14, 5}, {21, 3}}));
    EXPECT_EQ(kind, 0);
    // Ended, it stays ended: feature 13 after the missing 99 is never reached.
    EXPECT_EQ(TVX_FeaturesNext(iterator, &kind), 0u);
    // Running to the end does not close an iterator: its number stays good until it is ended, so
    // ending it here still succeeds.
    EXPECT_EQ(TVX_FeaturesEnd(iterator), -1);

    // A list that cannot be opened gives no iterator; the transfer's own list has no name.
    EXPECT_EQ(TVX_NamedExportListIterator((d.list + ".missing").c_str()), 0u);
    EXPECT_EQ(TVX_NamedExportListIterator(nullptr), 0u);
    EXPECT_EQ(TVX_ExportListIterator(), 0u);
    // Even a good area or feature gets no iterator from these two.
    EXPECT_EQ(TVX_AreaFeaturesIterator(d.northID), 0u);
    EXPECT_EQ(TVX_CompoundFeaturesIterator(d.Handle(d.northID, 11)), 0u);
    EXPECT_TRUE(GetFormatDll()->GetIterators()->empty());
}

TEST(TvxIterators, ShapesAndTheMembersOfVectorShapesOnly) {
    TransferDocument d;
    const TVX_HANDLE shapes = TVX_ShapesIterator();
    ASSERT_NE(shapes, 0u);
    std::vector<std::string> names;
    std::vector<TVX_HANDLE> handles;
    while (const TVX_HANDLE s = TVX_ShapesNext(shapes)) {
        handles.push_back(s);
        names.push_back(GetFormatDll()->ShapeOf(s)->GetNameRef());
    }
    // The shape without a definition is listed as well; only the walk over its members is refused.
    EXPECT_EQ(names, (std::vector<std::string>{"Default", "Ghost", "Mast"}));
    // Stops the test here if the count is wrong, since the lines below index into the list.
    ASSERT_EQ(handles.size(), 3u);
    EXPECT_EQ(TVX_ShapeFeaturesIterator(handles[1]), 0u);  // an unresolved shape has no members
    const TVX_HANDLE members = TVX_ShapeFeaturesIterator(handles[2]);
    ASSERT_NE(members, 0u);
    std::vector<std::int32_t> kinds;
    std::int32_t kind = -1;
    while (TVX_FeaturesNext(members, &kind)) kinds.push_back(kind);
    // The mast holds a polyline first and a text second.
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{3, 1}));
    EXPECT_EQ(TVX_ShapeFeaturesIterator(d.Handle(d.northID, 12)), 0u);  // a feature is no shape
    EXPECT_EQ(TVX_ShapesEnd(shapes), -1);
    EXPECT_EQ(TVX_FeaturesEnd(members), -1);
}

TEST(TvxIterators, AnIteratorKeepsItsShapeAfterTheDictionaryLetsGo) {
    TransferDocument d;
    const TVX_HANDLE members = TVX_ShapeFeaturesIterator(TVX_GetShapeByName("Mast"));
    ASSERT_NE(members, 0u);
    // The dictionary gives up the shape while the iterator is open. Unless the iterator holds the
    // shape itself, the next step would read a freed object.
    d.doc.GetShapeDictionary()->Remove(d.mast);
    std::int32_t kind = -1;
    EXPECT_NE(TVX_FeaturesNext(members, &kind), 0u);
    EXPECT_EQ(kind, TVX_KIND_POLYLINE);
}

TEST(TvxWalks, AreaWalkFindsTheAreasFeaturesAndEndsThroughTheCallersHandle) {
    TransferDocument d;
    EXPECT_EQ(TVX_FLArea(0x7FFFFFF0), 0u);
    // Not const, because TVX_FLEnd sets the caller's handle to zero.
    TVX_HANDLE walk = TVX_FLArea(d.northID);
    ASSERT_NE(walk, 0u);
    struct Case {
        std::int32_t area, id, kind;
        bool found;
    };
    // A walk is bound to its area: feature 21 exists in the south, but the walk over the north
    // does not find it. Number 99 does not exist at all, and both failures leave kind at 0.
    for (const Case& c : std::vector<Case>{{d.northID, 11, 1, true}, {d.northID, 12, 2, true}, {d.northID, 13, 3, true},
                                           {d.northID, 14, 5, true}, {d.southID, 21, 0, false}, {d.northID, 99, 0, false}}) {
        std::int32_t kind = -1;
        const TVX_HANDLE f = TVX_FLGetFeature(walk, c.area, c.id, &kind);
        EXPECT_EQ(f != 0, c.found) << c.id;
        EXPECT_EQ(kind, c.kind) << c.id;
        if (f) {
            // Asking for the feature by another way gives the same number, so callers may compare
            // handles to compare features.
            EXPECT_EQ(f, d.Handle(c.area, c.id));  // one number per feature
        }
    }
    EXPECT_EQ(TVX_FLEnd(nullptr), 0);
    EXPECT_EQ(TVX_FLEnd(&walk), -1);
    EXPECT_EQ(walk, 0u);
    EXPECT_TRUE(GetFormatDll()->GetWalks()->empty());

    // This search needs no walk and reaches either area.
    std::int32_t kind = -1;
    EXPECT_EQ(TVX_TryFindFeature(d.southID, 21, &kind), d.Handle(d.southID, 21));
    EXPECT_EQ(kind, TVX_KIND_POLYLINE);
    // Collects the reports, to show that a feature which is not there is an ordinary answer and
    // raises no message.
    stgtest::QuietReports quiet;
    EXPECT_EQ(TVX_TryFindFeature(d.southID, 22, &kind), 0u);
    EXPECT_EQ(kind, 0);
    EXPECT_TRUE(quiet.Texts().empty());
}

// ---- Read-out ----

TEST(TvxReadOut, DescriptionOfAnotherKindWritesNothing) {
    TransferDocument d;
    struct Case {
        std::int32_t id, kind;
    };
    // Each case asks for a record that does not fit the feature, such as an arc's record for
    // symbol 12. The last two use kinds that have no record to fill: OTHER, and 4.
    for (const Case& c : std::vector<Case>{{11, TVX_KIND_POLYLINE}, {13, TVX_KIND_TEXT}, {12, TVX_KIND_ARC},
                                           {14, TVX_KIND_OTHER}, {13, 4}}) {
        TVX_TextDesc text;
        std::memset(&text, 0x5A, sizeof text);
        text.header.kind = c.kind;
        // Copied after the kind is set, so the comparison covers the whole record as the entry
        // point received it.
        const TVX_TextDesc before = text;
        EXPECT_EQ(TVX_FeatureGetDesc(d.Handle(d.northID, c.id), &text.header), 0) << c.id;
        EXPECT_EQ(std::memcmp(&text, &before, sizeof text), 0) << c.id;
    }
    // A null record is refused for a good handle and a bad one alike.
    EXPECT_EQ(TVX_FeatureGetDesc(d.Handle(d.northID, 13), nullptr), 0);
    EXPECT_EQ(TVX_FeatureGetDesc(0, nullptr), 0);
}

TEST(TvxReadOut, PolylinePointsStopAtTheCapacityAndTheCountTellsAll) {
    TransferDocument d;
    const TVX_HANDLE f = d.Handle(d.northID, 13);
    // Room for five points although the record will promise only four; the fifth catches a write
    // past the capacity.
    double points[5 * 3];
    std::fill(std::begin(points), std::end(points), -1.0);
    TVX_PolylineDesc desc{};
    desc.header.kind = TVX_KIND_POLYLINE;
    desc.capacity = 4;
    desc.points = points;
    ASSERT_EQ(TVX_FeatureGetDesc(f, &desc.header), -1);
    // The count is that of the whole line, not of the points copied, so a caller can tell that its
    // buffer was too short.
    EXPECT_EQ(desc.pointCount, 10);
    EXPECT_EQ(desc.closed, 0);
    std::vector<double> metres;
    // Four points of three numbers each, turned from engine units into metres.
    for (int i = 0; i < 12; ++i) metres.push_back(points[i] / exporttest::METRE);
    EXPECT_EQ(metres, (std::vector<double>{1000, 2000, 0, 2000, 2001, 5, 3000, 2002, 10, 4000, 2003, 15}));
    // The first number of the fifth point still holds its filling, so copying stopped at the
    // capacity.
    EXPECT_EQ(points[12], -1.0);

    // The automation form reads the same record without copying points.
    std::fill(std::begin(points), std::end(points), -1.0);
    // Cleared so that the 10 expected below must come from this call and not from the one before.
    desc.pointCount = 0;
    platform::com::Variant time;
    ASSERT_EQ(TVX_VBFeatureGetDesc(f, &desc.header, &time), -1);
    EXPECT_EQ(desc.pointCount, 10);
    EXPECT_EQ(points[0], -1.0);
    EXPECT_EQ(time.vt, VT_DATE);

    // Points from an index on, up to the count or the last point.
    double some[4 * 3] = {};
    // The line has ten points, so from index 8 only two are left although four were asked for.
    EXPECT_EQ(TVX_FeatureGetPoints(f, 8, 4, some), 2);
    EXPECT_EQ(some[0], 9000 * exporttest::METRE);
    EXPECT_EQ(some[3], 10000 * exporttest::METRE);
    // An empty count and a negative index both copy nothing.
    EXPECT_EQ(TVX_FeatureGetPoints(f, 0, 0, some), 0);
    EXPECT_EQ(TVX_FeatureGetPoints(f, -1, 2, some), 0);
    EXPECT_EQ(TVX_FeatureGetPoints(d.Handle(d.northID, 11), 0, 1, some), 0);  // a text has no such points
}

TEST(TvxReadOut, TimestampIsAnAutomationDateOfTheFeaturesTime) {
    TransferDocument d;
    // Begins as a valid but different date, so a call that wrote nothing would not pass.
    platform::com::Variant time = platform::com::Variant::from_date(1.0);
    ASSERT_EQ(TVX_VBFeatureGetTimestamp(d.Handle(d.northID, 12), &time), -1);
    EXPECT_EQ(time.vt, VT_DATE);
    EXPECT_EQ(time.date, TimeToOleDate(tvxtest::FEATURE_TIME));
    EXPECT_EQ(TVX_VBFeatureGetTimestamp(0, &time), 0);
    EXPECT_EQ(TVX_VBFeatureGetTimestamp(d.Handle(d.northID, 12), nullptr), 0);
}

TEST(TvxReadOut, AutomationPointArrays) {
    TransferDocument d;
    const TVX_HANDLE f = d.Handle(d.northID, 13);
    struct Case {
        LONG lower;
        ULONG elements;
        std::int32_t count, answer;
        std::vector<double> firstX;  // x of each element in turn (0: left alone)
    };
    // The array's lower bound is the index of the first point wanted, and the answer is the index
    // after the last one copied: from 1, three points give 4; from 8, only points 8 and 9 exist,
    // so the answer is 10. A count larger than the array, 3 into 2 elements, copies nothing and
    // answers 0.
    for (const Case& c : std::vector<Case>{{1, 3, 3, 4, {2000, 3000, 4000}},
                                           {0, 3, 3, 3, {1000, 2000, 3000}},
                                           {0, 5, 2, 2, {1000, 2000, 0, 0, 0}},
                                           {0, 2, 3, 0, {0, 0}},
                                           {8, 4, 4, 10, {9000, 10000, 0, 0}}}) {
        SAFEARRAY* array = nullptr;
        // Built step by step because one element is a whole point of three doubles, 24 bytes.
        // Element size and bounds must be set before SafeArrayAllocData, which works out the
        // memory from them.
        ASSERT_EQ(SafeArrayAllocDescriptor(1, &array), S_OK);
        array->cbElements = 3 * sizeof(double);
        array->rgsabound[0] = {c.elements, c.lower};
        ASSERT_EQ(SafeArrayAllocData(array), S_OK);
        // The index argument has no effect: 12345 lies far past the ten points, and the points
        // still follow the lower bound.
        EXPECT_EQ(TVX_VBFeatureGetPoints(f, 12345, c.count, &array), c.answer) << c.lower << " " << c.count;
        std::vector<double> xs;
        for (ULONG i = 0; i < c.elements; ++i)
            xs.push_back(static_cast<double*>(array->pvData)[3 * i] / exporttest::METRE);
        EXPECT_EQ(xs, c.firstX) << c.lower << " " << c.count;
        SafeArrayDestroy(array);
    }

    stgtest::QuietReports quiet;
    // A null array, a null pointer to the array and an array of single doubles are all turned away
    // with the same message.
    SAFEARRAY* none = nullptr;
    EXPECT_EQ(TVX_VBFeatureGetPoints(f, 0, 1, &none), 0);
    EXPECT_EQ(TVX_VBFeatureGetPoints(f, 0, 1, nullptr), 0);
    SAFEARRAY* narrow = SafeArrayCreateVector(VT_R8, 0, 4);  // elements of one double
    EXPECT_EQ(TVX_VBFeatureGetPoints(f, 0, 1, &narrow), 0);
    SafeArrayDestroy(narrow);
    // A descriptor set up by hand whose upper bound passes the 32-bit range.
    SAFEARRAY noBounds{};
    noBounds.cDims = 1;
    noBounds.cbElements = 24;
    // Two elements from 0x7FFFFFFF on end at 0x80000000, one more than a LONG can hold, so the
    // upper bound cannot be told. The array lives on the stack and is not passed to
    // SafeArrayDestroy.
    noBounds.rgsabound[0] = {2, 0x7FFFFFFF};
    SAFEARRAY* unreadable = &noBounds;
    EXPECT_EQ(TVX_VBFeatureGetPoints(f, 0, 1, &unreadable), 0);
    EXPECT_EQ(stgtest::Messages(quiet), (std::vector<std::string>{"Bad VB array handle", "Bad VB array handle",
                                                                  "Bad VB array handle", "Can't get VB array bounds"}));
}

TEST(TvxReadOut, TextComesAsItsBytesInAByteLengthString) {
    TransferDocument d;
    // Eight bytes: a two-byte UTF-8 letter, a control character and a byte that is not valid
    // UTF-8. Any conversion to wide characters would change the length or the content.
    const std::string bytes = "Caf\xC3\xA9 \x01\xFF";
    d.text->SetText(bytes.c_str());
    BSTR s = SysAllocString(u"old");  // freed by the entry point
    ASSERT_EQ(TVX_VBTextGetText(d.Handle(d.northID, 11), &s), -1);
    // The length is counted in bytes; the string's 16-bit units hold the text's bytes packed, not
    // widened.
    ASSERT_EQ(SysStringByteLen(s), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s), bytes.size()), bytes);
    // Not a text: the string is left as it was.
    BSTR kept = s;
    EXPECT_EQ(TVX_VBTextGetText(d.Handle(d.northID, 13), &s), 0);
    // Compares the pointers: the string was neither freed nor replaced, so it can still be freed
    // once below.
    EXPECT_EQ(s, kept);
    SysFreeString(s);
    // A null string is accepted too, as there is nothing to free first.
    BSTR empty = nullptr;
    EXPECT_EQ(TVX_VBTextGetText(d.Handle(d.northID, 11), &empty), -1);
    SysFreeString(empty);
}

// ---- Attribute rows ----

TEST(TvxAttributes, RowsAreAskedOnceForAFeatureWhateverTheTable) {
    TransferDocument d;
    const TVX_HANDLE f11 = d.Handle(d.northID, 11), f12 = d.Handle(d.northID, 12), f21 = d.Handle(d.southID, 21);
    // The cache begins with no feature: the first no-feature request answers the empty list.
    EXPECT_EQ(TVX_GetAttributesSize("Roads"), 0);
    EXPECT_TRUE(d.heard.empty());

    // The row the listener gives for feature 11, its fields parted by the byte 1. A size is one
    // pointer for each row plus each row with its terminator: here 17 characters and 1.
    const std::string row11 = "TABLE=Roads\x01ID=11";
    EXPECT_EQ(TVX_GetFeatureAttributesSize(f11, "Roads"), static_cast<std::int32_t>(sizeof(char*) + row11.size() + 1));
    // The table has changed but the feature has not, so the row fetched for Roads is answered
    // again. The cache goes by the feature alone.
    EXPECT_EQ(TVX_GetFeatureAttributesSize(f11, "Rivers"), static_cast<std::int32_t>(sizeof(char*) + row11.size() + 1));
    EXPECT_EQ(TVX_GetFeatureAttributesSize(f12, "Rivers"), static_cast<std::int32_t>(sizeof(char*) + 19));
    EXPECT_EQ(TVX_GetFeatureAttributesSize(f21, "Rivers"), static_cast<std::int32_t>(sizeof(char*) + 19));
    // Two rows, hence two pointers; "TABLE=All", the byte 1 and "ID=2147483647" take 24 bytes with
    // the terminator, and "TABLE=All" takes 10.
    EXPECT_EQ(TVX_GetAttributesSize("All"), static_cast<std::int32_t>(2 * sizeof(char*) + 24 + 10));
    // The area notice comes before the rows and only when the area differs from the last one, so
    // North is heard once for features 11 and 12. The second request for 11 is not heard at all. A
    // request without a feature sends 0x7FFFFFFF as its number and no area notice.
    EXPECT_EQ(d.heard, (std::vector<Heard>{{AREA, "North", d.northID},
                                           {ROWS, "Roads", 11},
                                           {ROWS, "Rivers", 12},
                                           {AREA, "South", d.southID},
                                           {ROWS, "Rivers", 21},
                                           {ROWS, "All", 0x7FFFFFFF}}));

    // The block: a pointer per row, then the rows.
    std::vector<char> block(TVX_GetAttributesSize("All"));
    ASSERT_EQ(TVX_GetAttributes("All", block.data()), 2);
    // The pointers at the front point into the block itself, so the rows can be read only while
    // the block stays where it was filled.
    auto* rows = reinterpret_cast<char**>(block.data());
    EXPECT_EQ(rows[0], block.data() + 2 * sizeof(char*));
    EXPECT_STREQ(rows[0], "TABLE=All\x01ID=2147483647");
    EXPECT_STREQ(rows[1], "TABLE=All");
    // The last terminator is the last byte of the block: the size asked for is exact.
    EXPECT_EQ(rows[1] + std::strlen(rows[1]) + 1, block.data() + block.size());
    // Adding 1 << 24 keeps the slot and raises the generation, so the number no longer matches
    // what the slot holds.
    EXPECT_EQ(TVX_GetFeatureAttributesSize(f11 + (1u << 24), "Roads"), 0);  // a stale generation of its slot
}

TEST(TvxAttributes, MaskBitsSilenceTheirNoticesOnly) {
    struct Case {
        std::uint16_t mask;
        std::vector<std::int32_t> codes;
    };
    // Each mask is tried against the same three notices. The bits for added features, attributes
    // and created areas silence none of them, while 0xFFFF silences all three.
    for (const Case& c : std::vector<Case>{{0, {PROGRESS, AREA, ROWS}},
                                           {TVX_MASK_PROGRESS, {AREA, ROWS}},
                                           {TVX_MASK_ROWS, {PROGRESS, AREA}},
                                           {TVX_MASK_AREA_CHANGE, {PROGRESS, ROWS}},
                                           {TVX_MASK_ROWS | TVX_MASK_AREA_CHANGE, {PROGRESS}},
                                           {TVX_MASK_FEATURE_ADDED | TVX_MASK_ATTRIBUTES | TVX_MASK_AREA_CREATED,
                                            {PROGRESS, AREA, ROWS}},
                                           {0xFFFF, {}}}) {
        // A new document for each case, so that the area and the rows have not been asked for yet.
        TransferDocument d;
        TVX_SetNotificationMask(c.mask);
        TVX_Progress(0.25);
        const TVX_HANDLE f = d.Handle(d.northID, 13);
        // This one request raises both the area notice and the rows notice; taking the handle
        // before it raises neither.
        TVX_GetFeatureAttributesSize(f, "Roads");
        std::vector<std::int32_t> codes;
        for (const Heard& h : d.heard) codes.push_back(h.code);
        EXPECT_EQ(codes, c.codes) << c.mask;
        // A silenced request still counts as made: the next one for the feature asks nothing.
        d.heard.clear();
        // No block is passed, as only the asking matters here.
        TVX_GetFeatureAttributes(f, "Roads", nullptr);
        EXPECT_TRUE(d.heard.empty());
    }
}

// ---- A format library built apart ----

namespace {

// Gives the tests the functions of tvx_caller.c as strings. The module is opened at run time and
// told the engine's path, so it reaches the entry points by name as a foreign format library
// would.
class Caller {
public:
    // EXPECT and not ASSERT, because GoogleTest's fatal checks return from the function and cannot
    // be used in a constructor.
    Caller() : m_Module(TVX_CALLER_MODULE) { EXPECT_TRUE(m_Module.isOpen()) << m_Module.error(); }
    std::string Missing() {
        std::vector<char> out(4096);
        // The function is found by name, so the compiler cannot compare this signature with the C
        // one; a change there must be repeated here by hand. An engine that is not found answers
        // -1 and fails the check as well.
        const int n = m_Module.function<int (*)(const char*, char*, size_t)>("tvx_caller_missing")(ORBEL_ENGINE, out.data(), out.size());
        EXPECT_EQ(n, 0);
        return out.data();
    }
    // textBuffer may be at most 256 and capacity at most 16. Beyond that the module refuses and
    // the text comes back empty, which the callers notice by the number of lines.
    std::string ReadList(const std::string& list, unsigned textBuffer, int capacity) {
        std::vector<char> out(8192);
        m_Module.function<int (*)(const char*, const char*, unsigned, int, char*, size_t)>("tvx_caller_read_list")(
            ORBEL_ENGINE, list.c_str(), textBuffer, capacity, out.data(), out.size());
        return out.data();
    }
    // nameBuffer may be at most 64, the size of the module's own name array.
    std::string ReadShapes(unsigned nameBuffer) {
        std::vector<char> out(4096);
        m_Module.function<int (*)(const char*, unsigned, char*, size_t)>("tvx_caller_read_shapes")(
            ORBEL_ENGINE, nameBuffer, out.data(), out.size());
        return out.data();
    }

private:
    platform::sys::NativeLibrary m_Module;
};

// Keeps only lines closed by a line feed: "a\nb" gives just "a". A last line cut off by a full
// buffer is therefore missing from the result.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Must match put_header in tvx_caller.c in wording, order (left, top, bottom, right) and decimals,
// since the two are compared as text.
std::string Bounds(const clsDrawnObject* feature) {
    Rectangle r;
    feature->GetBounds(&r);
    char text[160];
    const double m = exporttest::METRE;
    std::snprintf(text, sizeof text, "bounds=%.2f,%.2f,%.2f,%.2f 3d=%d", r.MinX() / m, r.MaxY() / m, r.MinY() / m,
                  r.MaxX() / m, feature->Is3D() ? -1 : 0);
    return text;
}

// The beginning of a line for a feature read with success. The time is a literal, so it must
// follow the time the fixture gives its features.
std::string Head(std::int32_t kind, const clsDrawnObject* f) {
    return "ok=-1 kind=" + std::to_string(kind) + " id=" + std::to_string(f->GetID()) + " area=" +
           std::to_string(f->GetAreaID()) + " time=1700000000 cs=" + std::to_string(f->GetCharSize()) + " " + Bounds(f);
}

}  // namespace

TEST(TvxCaller, EveryEntryPointIsExportedUnderItsPlainName) {
    TransferDocument d;
    Caller caller;
    EXPECT_EQ(caller.Missing(), "");
}

TEST(TvxCaller, ReadsEveryRecordThroughTheHeadersLayout) {
    TransferDocument d;
    Caller caller;
    char width[32];
    // Width and font size are taken from the engine's object and printed with the module's format,
    // so the test checks that they are passed on, not how they are computed.
    std::snprintf(width, sizeof width, "%.2f", d.text->GetTextWidth());
    char font[32];
    std::snprintf(font, sizeof font, "%.2f", d.text->GetFontSize());
    // 64 bytes and 16 points are enough for every feature of the list, so nothing is cut here.
    const std::vector<std::string> lines = Lines(caller.ReadList(d.list, 64, 16));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], Head(1, d.text) + " text='Church Lane' length=11 at=100.00,200.00 angle=45.00 align=3,2,0 font=" +
                            font + " width=" + width + " code=2 u=-1 s=0");
    EXPECT_EQ(lines[1], Head(2, d.symbol) + " name='' length=0 scale=2.00,0.50 angle=90.00 at=300.00,400.00");
    // Each point has its height as a third number; the closed line below has no heights, so its
    // points are printed as pairs.
    EXPECT_EQ(lines[2], Head(3, d.polyline) +
                            " closed=0 count=10 points=1000,2000,0;2000,2001,5;3000,2002,10;4000,2003,15;5000,2004,20;"
                            "6000,2005,25;7000,2006,30;8000,2007,35;9000,2008,40;10000,2009,45");
    EXPECT_EQ(lines[3], Head(5, d.arc) + " centre=500.00,600.00 radius=50.00 angles=90.00,135.00");
    // The closed line counts three points: the first is not repeated at the end, the flag alone
    // tells that it closes.
    EXPECT_EQ(lines[4], Head(3, d.closed) + " closed=-1 count=3 points=1100,100;1200,100;1200,200");

    // Short buffers: the text is cut and terminated, the length tells all; no buffer copies
    // nothing; a 10-point line into 4 points.
    const std::vector<std::string> cut = Lines(caller.ReadList(d.list, 7, 4));
    ASSERT_EQ(cut.size(), 5u);
    // Seven bytes hold the six letters of "Church" and the terminator, while length still gives
    // the 11 of the whole text.
    EXPECT_NE(cut[0].find(" text='Church' length=11 "), std::string::npos) << cut[0];
    EXPECT_NE(cut[2].find(" count=10 points=1000,2000,0;2000,2001,5;3000,2002,10;4000,2003,15"), std::string::npos) << cut[2];
    EXPECT_EQ(cut[2].find("5000,2004,20"), std::string::npos) << cut[2];
    // Sizes of zero: the text gets a null buffer and the line a capacity of 0, yet length and
    // count are still told.
    const std::vector<std::string> none = Lines(caller.ReadList(d.list, 0, 0));
    ASSERT_EQ(none.size(), 5u);
    EXPECT_NE(none[0].find(" text='' length=11 "), std::string::npos) << none[0];
    EXPECT_NE(none[2].find(" count=10 points="), std::string::npos) << none[2];
}

TEST(TvxCaller, ReadsShapeRecordsAndMembers) {
    TransferDocument d;
    Caller caller;
    const Rectangle b = d.mast->GetBounds();
    char bounds[128];
    const double m = exporttest::METRE;
    std::snprintf(bounds, sizeof bounds, "bounds=%.2f,%.2f,%.2f,%.2f", b.MinX() / m, b.MaxY() / m, b.MinY() / m,
                  b.MaxX() / m);
    // The default shape has an iterator but no members, so its list is empty; the unresolved one
    // has no iterator and reads "none". The mast's "31" is a polyline and then a text.
    EXPECT_EQ(Lines(caller.ReadShapes(64)),
              (std::vector<std::string>{"ok=-1 name='Default' length=7 anchor=0.00,0.00 bounds=0.00,0.00,0.00,0.00 members=",
                                        "ok=-1 name='Ghost' length=5 anchor=0.00,0.00 bounds=0.00,0.00,0.00,0.00 members=none",
                                        "ok=-1 name='Mast' length=4 anchor=0.00,0.00 " + std::string(bounds) + " members=31"}));
    // Three bytes hold "Ma" and the terminator; the length stays 4. The first 25 characters reach
    // just past the length.
    EXPECT_EQ(Lines(caller.ReadShapes(3))[2].substr(0, 25), "ok=-1 name='Ma' length=4 ");
    // The module ended its iterators itself, those over members included; the transfer is still
    // open and has not cleared them.
    EXPECT_TRUE(GetFormatDll()->GetIterators()->empty());
}
