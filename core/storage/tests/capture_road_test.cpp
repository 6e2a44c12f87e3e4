// Capture in a stored document: lines and polygons made from taps go into the document's
// own world (the native dataset of the default data source), undo gives back the document
// as it was, and an update, a reopen and a restore give every feature back. Captured lines
// edited by taps do the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/storage/tests/document_testing.h"

using namespace doctest_fixture;

namespace capture_road {
namespace {

clsDPoint Mm(double x, double y) { return clsDPoint(x * 1000, y * 1000); }

void Tap(clsCoreDoc& doc, const std::vector<clsDPoint>& points) {
    doc.ClearTaps(0x7fffffff);
    for (const clsDPoint& p : points) ASSERT_EQ(doc.TapAt(p, clsDSize(1000, 1000)), 0);
}

// The geometry and class of every feature, by key order: what equal captures must share.
std::vector<std::string> Shapes(TestDocument& d) {
    std::vector<std::string> out;
    const Picture picture = TakePicture(d);
    for (const auto& feature : picture.features) {
        clsDrawnObject* f =
            d->GetWorldDataSource()->FindFeature(std::get<1>(feature), std::get<0>(feature), nullptr);
        if (!f) continue;
        std::string text = std::to_string(f->GetClassID()) + (f->IsClosed() ? " closed" : " open");
        for (std::int32_t i = 0; i < f->GetCount(); ++i) {
            clsDPoint p;
            f->GetPoint(i, &p);
            text += " " + std::to_string(p.x) + "," + std::to_string(p.y);
        }
        out.push_back(text);
    }
    return out;
}

struct Capture {
    const char* what;
    std::vector<clsDPoint> taps;
    std::int32_t (*make)(clsCoreDoc&, std::int32_t);
    std::int32_t classID;
    bool closed;
};

std::int32_t Polyline(clsCoreDoc& doc, std::int32_t n) { return doc.TapsToPolyline(n); }
std::int32_t Polygon(clsCoreDoc& doc, std::int32_t n) { return doc.TapsToNTPolygon(n); }

const Capture kCaptures[] = {
    {"open line", {Mm(0, 0), Mm(10, 0), Mm(10, 10)}, Polyline, CLASSID_POLYLINE, false},
    {"closed line", {Mm(20, 0), Mm(30, 0), Mm(30, 10), Mm(20, 0)}, Polyline, CLASSID_POLYLINE, true},
    {"polygon", {Mm(40, 0), Mm(50, 0), Mm(50, 10), Mm(40, 10)}, Polygon, CLASSID_NT_POLYGON, true},
};

// For each kind of storage: a new document filled by `fill`, updated, then opened and
// restored in a second document, which must show every feature as the first did.
template <class Fill>
void ExpectStoredRoundTrip(Fill fill) {
    for (const char* type : {"filesystem", "qdf"}) {
        SCOPED_TRACE(type);
        stgtest::QuietReports quiet;
        ResetHome();
        DocumentSettings settings{type, "filesystem", "", true};
        Picture stored;
        std::vector<std::string> shapes;
        {
            TestDocument d(settings);
            ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
            fill(d);
            if (::testing::Test::HasFatalFailure()) return;
            ASSERT_TRUE(d->UpdateDocument("", true));
            stored = TakePicture(d);
            shapes = Shapes(d);
        }
        TestDocument again(settings);
        ASSERT_TRUE(again->OpenDocument(DocumentPath().c_str()));
        ASSERT_TRUE(again->RestoreState());
        ExpectSamePicture(TakePicture(again), stored);
        EXPECT_EQ(Shapes(again), shapes);
    }
}

}  // namespace

TEST(CaptureRoad, TapsBecomeStoredFeaturesThatUndoAndReopen) {
    ExpectStoredRoundTrip([](TestDocument& d) {
        clsUndoManager& undo = d->GetUndoManager();
        for (const Capture& c : kCaptures) {
            SCOPED_TRACE(c.what);
            const Picture before = TakePicture(d);
            const std::vector<std::string> shapesBefore = Shapes(d);
            Tap(d.doc(), c.taps);
            const std::int32_t transactions = undo.GetCount();
            ASSERT_EQ(c.make(d.doc(), static_cast<std::int32_t>(c.taps.size())), DOC_DONE);
            EXPECT_EQ(undo.GetCount(), transactions + 1);
            const std::vector<std::string> made = Shapes(d);
            ASSERT_EQ(made.size(), shapesBefore.size() + 1);
            // The base area takes it: no host answered the placement.
            const Picture after = TakePicture(d);
            for (const auto& feature : after.features) EXPECT_EQ(std::get<0>(feature), SYSTEM_AREA_ID);
            // Undo gives back every feature as it was. The areas keep their grown
            // bounds and counters: an ID handed out is not handed out again.
            ASSERT_EQ(undo.Undo(), 0);
            Picture undone = TakePicture(d);
            undone.areaRecords.clear();
            Picture expected = before;
            expected.areaRecords.clear();
            ExpectSamePicture(undone, expected);
            // The same taps again make an equal feature.
            ASSERT_EQ(c.make(d.doc(), static_cast<std::int32_t>(c.taps.size())), DOC_DONE);
            EXPECT_EQ(Shapes(d), made);
        }
        const std::vector<std::string> shapes = Shapes(d);
        ASSERT_EQ(shapes.size(), 3u);
        // The closed line lost its repeated last tap.
        EXPECT_NE(shapes[1].find(" closed"), std::string::npos);
    });
}

namespace {

// One edit by taps: the taps, then the edit; its answer.
struct TapEdit {
    const char* what;
    std::vector<clsDPoint> taps;
    std::int32_t (*edit)(clsCoreDoc&);
};

const TapEdit kTapEdits[] = {
    {"split near a tap", {Mm(30, 0.2)},
     [](clsCoreDoc& doc) {
         clsDrawnObject* made = nullptr;
         return doc.TapsSplitNear(1, &made);
     }},
    {"insert a vertex", {Mm(10, 0.2)}, [](clsCoreDoc& doc) { return doc.TapsInsertPoints(1, false) == 1 ? 0 : -1; }},
    {"delete a vertex", {Mm(20, 0)}, [](clsCoreDoc& doc) { return doc.TapsDeletePoints(1); }},
    {"merge taps onto an end", {Mm(0, 20), Mm(-10, 20), Mm(-10, 30)},
     [](clsCoreDoc& doc) { return doc.TapsToPolylineAndMerge(3); }},
    {"join two lines", {Mm(40, 0), Mm(40, 10)}, [](clsCoreDoc& doc) { return doc.TapsMerge(2); }},
};

}  // namespace

TEST(CaptureRoad, CapturedLinesEditedByTapsUndoRedoAndReopen) {
    ExpectStoredRoundTrip([](TestDocument& d) {
        clsUndoManager& undo = d->GetUndoManager();
        for (const auto& line : {std::vector<clsDPoint>{Mm(0, 0), Mm(20, 0), Mm(40, 0)},
                                 std::vector<clsDPoint>{Mm(40, 10), Mm(60, 10)},
                                 std::vector<clsDPoint>{Mm(0, 20), Mm(40, 20)}}) {
            Tap(d.doc(), line);
            ASSERT_EQ(d->TapsToPolyline(static_cast<std::int32_t>(line.size())), DOC_DONE);
        }
        for (const TapEdit& e : kTapEdits) {
            SCOPED_TRACE(e.what);
            Picture before = TakePicture(d);
            before.areaRecords.clear();
            Tap(d.doc(), e.taps);
            const std::int32_t transactions = undo.GetCount();
            ASSERT_EQ(e.edit(d.doc()), DOC_DONE);
            EXPECT_EQ(undo.GetCount(), transactions + 1);
            const std::vector<std::string> edited = Shapes(d);
            ASSERT_EQ(undo.Undo(), 0);
            Picture undone = TakePicture(d);
            undone.areaRecords.clear();
            ExpectSamePicture(undone, before);
            // The same taps again give an equal result.
            Tap(d.doc(), e.taps);
            ASSERT_EQ(e.edit(d.doc()), DOC_DONE);
            EXPECT_EQ(Shapes(d), edited);
        }
        // The split made a fourth line and the join took one away again.
        const auto open = [](const std::vector<clsDPoint>& points) {
            std::string text = std::to_string(CLASSID_POLYLINE) + " open";
            for (const clsDPoint& p : points) text += " " + std::to_string(p.x) + "," + std::to_string(p.y);
            return text;
        };
        EXPECT_EQ(Shapes(d), (std::vector<std::string>{
                                 open({Mm(0, 0), Mm(10, 0), Mm(30, 0)}),
                                 open({Mm(60, 10), Mm(40, 10), Mm(40, 0), Mm(30, 0)}),
                                 open({Mm(-10, 30), Mm(-10, 20), Mm(0, 20), Mm(40, 20)}),
                             }));
    });
}

}  // namespace capture_road
