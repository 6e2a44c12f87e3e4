// The structurer and the polygon split, in a current document with area 2. Noding of random
// lines is checked against GEOS.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/FLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/STRCTRER.h"
#include "core/objects/tests/objects_testing.h"

namespace {

using XY = std::pair<double, double>;
using Coords = std::vector<XY>;

// Coordinates of the tables are in metres: stored points are whole millimetres.
constexpr double U = 1.0e6;

// Multiplies by the given scale: U for tables in metres, so 5 becomes 5e6, and 1.0 for coordinates
// that are already in stored units, such as those from RandomLines.
std::vector<clsDPoint> ToPoints(const Coords& line, double scale) {
    std::vector<clsDPoint> out;
    for (const XY& p : line) out.emplace_back(p.first * scale, p.second * scale);
    return out;
}

// Reads the points back by index and divides by the scale. A polygon gives the points of its rings
// one after another in a single list, so ring boundaries are lost and tests that care about them
// check GetRingCount as well. Whole metres divide back without error, which is why the tables can
// be compared with plain equality.
Coords ToLine(const clsDrawnObject* object, double scale = U) {
    Coords out;
    for (std::int32_t i = 0; i < object->GetCount(); ++i) {
        clsDPoint p;
        object->GetPoint(i, &p);
        out.emplace_back(p.x / scale, p.y / scale);
    }
    return out;
}

// Every held feature: key -> (points, closed).
using Snapshot = std::map<std::pair<std::int32_t, std::int32_t>, std::pair<Coords, bool>>;


// What the document's listeners hear of operations: (notification, code) in order, and the
// features recorded as changed when the outermost one ends.
struct OperationLog {
    // The log's own address is both the key it is removed by and the context handed to Hear. That
    // address must stay the same while it is registered, hence the deleted copy operations. The
    // document must outlive the log, since the destructor calls it.
    explicit OperationLog(clsCoreDoc* d) : doc(d) { doc->AddHandler(this, Hear); }
    ~OperationLog() { doc->RemoveHandler(this); }
    OperationLog(const OperationLog&) = delete;
    OperationLog& operator=(const OperationLog&) = delete;

    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<OperationLog*>(context);
        // The code has to be tested before the parameter is read, because what the parameter
        // points to depends on the notification. For these two it is an operation code.
        if (code != NOTIFY_OPERATION_BEGUN && code != NOTIFY_OPERATION_ENDED) return;
        self->heard.emplace_back(code, *static_cast<const std::int32_t*>(parameter));
        if (code != NOTIFY_OPERATION_ENDED) return;
        // The changed features are listed as copies: the live feature is found by key.
        const clsFeatureList& changed = self->doc->GetChangedFeatures();
        // Changed features come first and new ones after them, an order
        // OneUndoRestoresTheSplitPolygon relies on. A feature the document no longer holds under
        // its key would be recorded as null.
        for (std::int32_t i = 0; i < changed.GetCount(); ++i) {
            clsDrawnObject* copy = nullptr;
            changed.GetAt(i, &copy);
            self->changed.push_back(self->doc->TryFindFeature(copy->GetID(), copy->GetAreaID(), nullptr));
        }
        const clsFeatureList& made = self->doc->GetNewFeatures();
        for (std::int32_t i = 0; i < made.GetCount(); ++i) {
            clsDrawnObject* f = nullptr;
            made.GetAt(i, &f);
            self->changed.push_back(f);
        }
    }
    // What a single outermost operation sounds like: begun and ended with the same code and
    // nothing in between. Comparing the whole log with this also rules out a nested operation that
    // announces itself.
    static std::vector<std::pair<std::int32_t, std::int32_t>> Bracket(std::int32_t operation) {
        return {{NOTIFY_OPERATION_BEGUN, operation}, {NOTIFY_OPERATION_ENDED, operation}};
    }

    clsCoreDoc* doc;
    std::vector<std::pair<std::int32_t, std::int32_t>> heard;
    std::vector<const clsDrawnObject*> changed;
};

// Takes the first `allowed` new features; then either refuses the next as a read-only area
// does, or fails it as a taken key does.
class RefusingDoc : public clsCoreDoc {
public:
    static constexpr std::int32_t READ_ONLY_AREA = memworld::MemoryWorld::READ_ONLY_AREA;
    // Counts down by one for each accepted feature. At zero, which is also the starting value, the
    // next call to AssignFeatureUndoable is turned into one that cannot succeed.
    std::int32_t allowed = 0;
    bool fail = false;
    std::int32_t AssignFeatureUndoable(clsDrawnObject* feature, clsDrawnObject* parent, std::int32_t undoLabel,
                                       std::int32_t flag) override {
        if (allowed > 0) {
            --allowed;
            return clsCoreDoc::AssignFeatureUndoable(feature, parent, undoLabel, flag);
        }
        // The feature's key is changed and the base class is then left to react, so the real
        // refusal paths run. The failing variant needs a feature already held under area 2, ID 1;
        // the refusing one needs READ_ONLY_AREA to exist in the document's world.
        if (fail) {
            feature->SetAreaID(2);
            feature->SetID(1);
        } else {
            feature->SetAreaID(READ_ONLY_AREA);
        }
        return clsCoreDoc::AssignFeatureUndoable(feature, parent, undoLabel, flag);
    }
};

class StructurerTest : public DocumentTest {
protected:
    // The scale defaults to metres; callers with random lines pass 1.0. The returned pointer is
    // the held feature itself, so a test can look at it again after the structurer has shortened
    // it.
    clsPolyline* AddLine(const Coords& line, bool closed = false, double scale = U) {
        const std::vector<clsDPoint> p = ToPoints(line, scale);
        return Held(new clsPolyline(0, static_cast<std::int32_t>(p.size()), p.data(), closed));
    }
    // Rings are added in the order given, and the tests put the outer ring first and the holes
    // after it.
    clsNTPolygon* AddPolygon(const std::vector<Coords>& rings, double scale = U) {
        auto* polygon = new clsNTPolygon();
        for (const Coords& ring : rings) {
            const std::vector<clsDPoint> p = ToPoints(ring, scale);
            polygon->AddRingPoints(p.data(), static_cast<std::int32_t>(p.size()));
        }
        return Held(polygon);
    }
    // The held features, each with its points.
    std::vector<clsDrawnObject*> Features() const {
        std::vector<clsDrawnObject*> out;
        // Looks up keys one by one, so the result is in ascending ID order and covers area 2 with
        // IDs up to 1000. Features in another area, such as the read-only one, do not appear here
        // and must be checked through their own pointer or GetFeatureCount.
        for (std::int32_t id = 1; id <= 1000; ++id)
            if (clsDrawnObject* f = m_pDoc->TryFindFeature(id, 2, nullptr)) out.push_back(f);
        return out;
    }
    // Keeps the key, the points and the closed flag, so two equal snapshots mean the same features
    // under the same IDs, not just the same shapes. Ring counts are not part of it.
    Snapshot Take() const {
        Snapshot s;
        for (clsDrawnObject* f : Features()) s[{f->GetAreaID(), f->GetID()}] = {ToLine(f), f->IsClosed()};
        return s;
    }
    // Sorting by coordinates makes the result independent of which piece got which ID, so expected
    // lists must be written in the same lexicographic order.
    std::vector<Coords> SortedLines(double scale = U) const {
        std::vector<Coords> out;
        for (clsDrawnObject* f : Features()) out.push_back(ToLine(f, scale));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Returns void because ASSERT_EQ needs that. A failed assertion leaves this helper but not the
    // calling test, which goes on with its own checks.
    void Structure(const std::vector<clsDrawnObject*>& features, double tolerance) {
        clsFeatureList list;
        for (clsDrawnObject* f : features) list.Add(f);
        ASSERT_EQ(m_pDoc->StructureFeatures(&list, tolerance), DOC_DONE);
    }
};

// ---- Structurer ----

struct StructureCase {
    const char* name;
    std::vector<Coords> lines;
    std::vector<bool> closed;
    double tolerance;
    std::vector<Coords> expected;  // every feature afterwards, sorted
};

// Checks the geometry left after structuring, including how short ends are dropped. The limit is
// strict: an end of length 1 goes at tolerance 2 but stays at tolerance 1. Length is measured
// along the line, so the end (-2,1), (-1,0), (0,0) counts as about 2.41 and goes at tolerance 3.
TEST_F(StructurerTest, TableOfCases) {
    const std::vector<StructureCase> cases = {
        {"overshoot below the tolerance is cut",
         {{{0, -5}, {0, 10}}, {{-1, 0}, {10, 0}}},
         {false, false},
         2.0,
         {{{0, -5}, {0, 0}}, {{0, 0}, {0, 10}}, {{0, 0}, {10, 0}}}},
        {"overshoot of exactly the tolerance stays",
         {{{0, -5}, {0, 10}}, {{-1, 0}, {10, 0}}},
         {false, false},
         1.0,
         {{{-1, 0}, {0, 0}}, {{0, -5}, {0, 0}}, {{0, 0}, {0, 10}}, {{0, 0}, {10, 0}}}},
        {"overshoot along several vertices is cut",
         {{{0, -5}, {0, 10}}, {{-2, 1}, {-1, 0}, {10, 0}}},
         {false, false},
         3.0,
         {{{0, -5}, {0, 0}}, {{0, 0}, {0, 10}}, {{0, 0}, {10, 0}}}},
        {"end overshoot is cut",
         {{{0, -5}, {0, 10}}, {{-10, 0}, {1, 0}}},
         {false, false},
         2.0,
         {{{-10, 0}, {0, 0}}, {{0, -5}, {0, 0}}, {{0, 0}, {0, 10}}}},
        {"a line crossing two others gives three features",
         {{{0, 0}, {30, 0}}, {{10, -5}, {10, 5}}, {{20, -5}, {20, 5}}},
         {false, false, false},
         0.0,
         {{{0, 0}, {10, 0}},
          {{10, -5}, {10, 0}},
          {{10, 0}, {10, 5}},
          {{10, 0}, {20, 0}},
          {{20, -5}, {20, 0}},
          {{20, 0}, {20, 5}},
          {{20, 0}, {30, 0}}}},
        {"a closed line crossed twice opens at the first crossing",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, -5}, {5, 15}}},
         {true, false},
         0.0,
         {{{5, -5}, {5, 0}},
          {{5, 0}, {5, 10}},
          {{5, 0}, {10, 0}, {10, 10}, {5, 10}},
          {{5, 10}, {0, 10}, {0, 0}, {5, 0}},
          {{5, 10}, {5, 15}}}},
        {"three lines through one point cut each line once",
         {{{-5, 0}, {5, 0}}, {{0, -5}, {0, 5}}, {{-5, -5}, {5, 5}}},
         {false, false, false},
         0.0,
         {{{-5, -5}, {0, 0}},
          {{-5, 0}, {0, 0}},
          {{0, -5}, {0, 0}},
          {{0, 0}, {0, 5}},
          {{0, 0}, {5, 0}},
          {{0, 0}, {5, 5}}}},
        {"a line ending on another splits only the other",
         {{{0, 0}, {10, 0}}, {{5, 0}, {5, 5}}},
         {false, false},
         0.0,
         {{{0, 0}, {5, 0}}, {{5, 0}, {5, 5}}, {{5, 0}, {10, 0}}}},
        {"a line crossing itself is cut at the crossing",
         {{{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, -5}}},
         {false},
         0.0,
         {{{0, 0}, {5, 0}}, {{5, 0}, {5, -5}}, {{5, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 0}}}},
    };
    for (const StructureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh document, so features of the previous row cannot be found or cut.
        // Tearing down first and setting up last leaves the fixture in the state that gtest's own
        // TearDown expects after the loop.
        TearDown();
        SetUp();
        std::vector<clsDrawnObject*> lines;
        for (std::size_t i = 0; i < c.lines.size(); ++i) lines.push_back(AddLine(c.lines[i], c.closed[i]));
        // The table's tolerance is in metres like its coordinates, while the document works in
        // stored units.
        Structure(lines, c.tolerance * U);
        EXPECT_EQ(SortedLines(), c.expected);
        // Holds for the loop of the self-crossing line too: it starts and ends at (5,0) with that
        // point stored twice, and is still an open line.
        for (clsDrawnObject* f : Features()) EXPECT_FALSE(f->IsClosed());
    }
}

// A polygon takes part in the crossing but is not cut into pieces. The line meets the outer ring
// at (5,0) and the hole at (5,2). The second point lies on the hole's closing edge from (8,2) back
// to (2,2), so it is appended at the end of that ring and the start vertex stays where it was.
TEST_F(StructurerTest, PolygonOnlyGetsTheCrossingsAsVertices) {
    clsNTPolygon* polygon = AddPolygon({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {2, 8}, {8, 8}, {8, 2}}});
    clsPolyline* line = AddLine({{5, -5}, {5, 5}});
    Structure({polygon, line}, 0.0);
    EXPECT_EQ(ToLine(polygon),
              (Coords{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {2, 2}, {2, 8}, {8, 8}, {8, 2}, {5, 2}}));
    EXPECT_EQ(polygon->GetRingCount(), 2);
    EXPECT_EQ(polygon->GetRing(0).count, 5);
    // The line is cut at y 0 and y 2, giving -5 to 0, 0 to 2 and 2 to 5; with the polygon that
    // makes four features.
    EXPECT_EQ(SortedLines().size(), 4u);  // the polygon and the line in three
}

TEST_F(StructurerTest, ReceiverAnsweringOneSplitsOnlyTheFirst) {
    clsPolyline* first = AddLine({{0, 0}, {10, 0}});
    clsPolyline* second = AddLine({{5, -5}, {5, 5}});
    std::vector<std::vector<std::int32_t>> asked;
    // Captures nothing and reaches the test's vector through the context pointer. The request
    // arrives holding STRUCTURE_SPLIT_BOTH, and the handler answers by overwriting that same
    // field.
    auto answer = [](std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code != NOTIFY_DOCUMENT_REQUEST) return;
        auto* request = static_cast<clsDocumentRequest*>(parameter);
        static_cast<std::vector<std::vector<std::int32_t>>*>(context)->push_back(*request->words);
        EXPECT_EQ(request->operation, STRUCTURE_SPLIT_BOTH);
        // Bit 1 stands for the first feature of the pair and bit 2 for the second, so 1 cuts the
        // first and spares the second.
        request->operation = 1;
    };
    m_pDoc->AddHandler(&asked, answer);
    Structure({first, second}, 0.0);
    m_pDoc->RemoveHandler(&asked);
    ASSERT_EQ(asked.size(), 1u);  // one question for the pair
    // The question names the pair as area and ID of the first feature, then area and ID of the
    // second. That order gives the answer's bits their meaning.
    EXPECT_EQ(asked[0], (std::vector<std::int32_t>{2, first->GetID(), 2, second->GetID()}));
    // The original keeps the last part of the line, from the cut to its end; the part before the
    // cut, (0,0) to (5,0), becomes the new feature. With the uncut second line that makes three.
    EXPECT_EQ(ToLine(first), (Coords{{5, 0}, {10, 0}}));
    EXPECT_EQ(ToLine(second), (Coords{{5, -5}, {5, 5}}));
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 3);
}

TEST_F(StructurerTest, PiecesLookLikeTheirLine) {
    clsPolyline* line = AddLine({{0, 0}, {10, 0}});
    clsPolyline* other = AddLine({{5, -5}, {5, 5}});
    const std::int32_t sets[] = {3};
    // The look is put on one of the two lines only, so the count at the end shows both that pieces
    // inherit it and that the other line's pieces do not pick it up.
    line->GetPropertyRef()->SetSize(1, sets);
    clsProperty styled;
    styled.SetStyle(77);
    line->GetPropertyRef()->Set(3, &styled);
    Structure({line, other}, 0.0);
    std::int32_t styledPieces = 0;
    for (clsDrawnObject* f : Features()) {
        // Find may return null for a feature without an entry for 3, as the pieces of the other
        // line may be, so the pointer is tested first.
        const clsProperty* look = f->GetPropertyRef()->Find(3);
        if (look && look->GetStyle() == 77) ++styledPieces;
    }
    // The shortened line and the piece cut from it.
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 4);
    EXPECT_EQ(styledPieces, 2);
}

TEST_F(StructurerTest, WithExistingCutsByFeaturesItMayNotChange) {
    // An existing line in a read-only area, another writable one, and the new line.
    ASSERT_NE(m_pWorld->MakeArea(memworld::MemoryWorld::READ_ONLY_AREA), nullptr);
    const std::vector<clsDPoint> fixed = ToPoints({{5, -5}, {5, 5}}, U);
    auto* locked = new clsPolyline(0, 2, fixed.data(), false);
    // The area has to be set before the feature is added, because it is part of the key under
    // which the document holds it.
    locked->SetAreaID(memworld::MemoryWorld::READ_ONLY_AREA);
    ASSERT_EQ(AddToDoc(*m_pDoc, *m_pWorld, locked), DOC_DONE);
    clsPolyline* existing = AddLine({{8, -5}, {8, 5}});
    clsPolyline* line = AddLine({{0, 0}, {10, 0}});
    clsFeatureList list;
    // Only the new line is listed. The two vertical lines must be found by the document itself,
    // which is what separates this call from StructureFeatures.
    list.Add(line);
    ASSERT_EQ(m_pDoc->StructureFeaturesWithExisting(&list, 0.0), DOC_DONE);
    EXPECT_EQ(ToLine(locked), (Coords{{5, -5}, {5, 5}}));
    EXPECT_EQ(ToLine(existing), (Coords{{8, 0}, {8, 5}}));
    // The read-only line still cuts the new one at x 5 although it is not changed itself. The new
    // line falls into 0 to 5, 5 to 8 and 8 to 10 and keeps the last. The six features are these
    // three, two halves of the writable line and the locked one.
    EXPECT_EQ(ToLine(line), (Coords{{8, 0}, {10, 0}}));
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 6);  // the line in three, the writable one in two
}

TEST(StructurerAnswers, DecisionAndExchangedBits) {
    // Indexed by the four-bit answer. Bits 4 and 8 count like bits 1 and 2, so the decision is the
    // low pair joined with the high pair: 6 is 2 and 4, which gives 2 and 1, hence 3.
    const std::int32_t decisions[16] = {0, 1, 2, 3, 1, 1, 3, 3, 2, 3, 2, 3, 3, 3, 3, 3};
    for (std::int32_t a = 0; a < 16; ++a) {
        EXPECT_EQ(StructureDecision(a), decisions[a]) << a;
        const std::int32_t d = StructureDecision(SwapPairAnswer(a));
        // Exchanging the pair must exchange the two decision bits and change nothing else. Answer
        // 4 decides 1, cut the first; swapped, it must decide 2, cut the second.
        EXPECT_EQ(d, ((decisions[a] & 1) << 1) | ((decisions[a] & 2) >> 1)) << a;
    }
}

TEST_F(StructurerTest, ListenersHearTheOperationAndEachPieceCut) {
    clsPolyline* line = AddLine({{0, 0}, {30, 0}});
    AddLine({{10, -5}, {10, 5}});
    AddLine({{20, -5}, {20, 5}});
    struct Notice {
        const clsFeature* source;
        std::int32_t first;
        std::int32_t count;
        std::uint8_t closed;
        clsFeature* piece;
        // Has to be taken inside the handler, since the piece is trimmed after the announcement
        // and would show two points later.
        std::int32_t pieceCount;  // the piece's points when it is announced
    };
    std::vector<Notice> notices;
    // Registered on the long line alone, so the cuts of the two cross lines do not appear among
    // the notices.
    line->AddHandler(&notices, [](std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code != NOTIFY_POINTS_HANDED_OVER) return;
        const auto* r = static_cast<const clsFeatureHandOverRecord*>(parameter);
        static_cast<std::vector<Notice>*>(context)->push_back(
            {r->object, r->first, r->count, r->closed, r->second, r->second ? r->second->GetCount() : -1});
    });
    std::vector<const clsDrawnObject*> changed;
    {
        // The log lives in its own block so that it is unregistered before the later checks; its
        // list of changed features is copied out first.
        OperationLog log(m_pDoc);
        Structure(Features(), 0.0);
        EXPECT_EQ(log.heard, OperationLog::Bracket(OPERATION_STRUCTURE));
        changed = log.changed;
    }
    line->RemoveHandler(&notices);
    // The line is cut at x 10 and 20: each piece is announced with the place it came from
    // (vertex index and segments in the line as it then is) before it is trimmed.
    ASSERT_EQ(notices.size(), 2u);
    // The line itself is not shortened until its pieces are made, so the second piece is counted
    // from the line's original start: vertex 1, one segment.
    const std::int32_t firsts[] = {0, 1};
    const Coords pieces[] = {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}};
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(notices[k].source, line);
        EXPECT_EQ(notices[k].first, firsts[k]);
        EXPECT_EQ(notices[k].count, 1);
        EXPECT_EQ(notices[k].closed, 0);
        // The piece starts as a copy of the line with the crossings found so far as vertices: 0,
        // 10, 30 for the first and 0, 10, 20, 30 for the second.
        EXPECT_EQ(notices[k].pieceCount, 3 + static_cast<std::int32_t>(k));  // the whole line so far
        ASSERT_NE(notices[k].piece, nullptr);
        EXPECT_TRUE(m_pDoc->HoldsFeature(notices[k].piece));
        EXPECT_EQ(ToLine(notices[k].piece), pieces[k]);
    }
    EXPECT_EQ(ToLine(line), (Coords{{20, 0}, {30, 0}}));
    // Every feature changed or made is reported at the end of the operation.
    const std::vector<clsDrawnObject*> held = Features();
    // The log lists changed features before new ones while Features goes by ID, so both lists are
    // sorted before they are compared. Seven is three parts of the long line and two of each cross
    // line.
    std::vector<const clsDrawnObject*> all(held.begin(), held.end());
    std::sort(all.begin(), all.end());
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(all.size(), 7u);
    EXPECT_EQ(changed, all);
}

TEST_F(StructurerTest, APieceTheDocumentDoesNotTakeLeavesEveryFeatureAsItWas) {
    struct Case {
        const char* name;
        // Two of the four new pieces come from the long line and one from each cross line, so 3
        // lets all but the last in. That row needs the most undone: three pieces taken out and all
        // lines restored.
        std::int32_t allowed;  // pieces taken before the one that is not
        bool fail;
        std::int32_t pending;  // refused pieces stay the document's
    };
    const Case cases[] = {
        {"the first piece refused", 0, false, 1},
        {"a piece refused after one was taken", 1, false, 1},
        {"the last piece refused", 3, false, 1},
        {"a piece failed after one was taken", 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        // Stands in for SetUp, which would bring its own document. The previous current document
        // is kept in m_pPrevious, as the fixture's TearDown needs it.
        auto* doc = new RefusingDoc;
        m_pDoc = doc;
        m_pWorld = std::make_unique<memworld::MemoryWorld>(*doc);
        m_pWorld->MakeArea(RefusingDoc::READ_ONLY_AREA);
        m_pPrevious = GetCoreApp()->SetDoc(doc);
        // Four pieces: the line in three, each cross line in two.
        AddLine({{0, 0}, {30, 0}});
        AddLine({{10, -5}, {10, 5}});
        AddLine({{20, -5}, {20, 5}});
        clsUndoManager& undo = doc->GetUndoManager();
        // An empty step with a code of its own. If rolling back went one step too far, or left the
        // failed step behind, the count and code checked at the end would differ.
        undo.Begin(99);  // an earlier step, which must stay
        undo.End();
        const Snapshot before = Take();
        doc->allowed = c.allowed;
        doc->fail = c.fail;
        {
            OperationLog log(doc);
            // The helper also asserts DOC_DONE: the call reports success although a piece was not
            // taken and all changes were rolled back. Callers cannot tell the two outcomes apart
            // by the return value.
            Structure(Features(), 0.0);
            // Both notifications come even when the operation is rolled back, so listeners that
            // wait for the end are not left waiting.
            EXPECT_EQ(log.heard, OperationLog::Bracket(OPERATION_STRUCTURE));
        }
        EXPECT_EQ(Take(), before);
        EXPECT_EQ(doc->GetFeatureCount(), 3);
        // A refused piece remains with the document as pending, while a failed one does not. This
        // is the visible difference between the two ways of not taking a feature.
        EXPECT_EQ(doc->GetPendingCount(), c.pending);
        EXPECT_FALSE(undo.IsTransactionOpen());
        ASSERT_EQ(undo.GetCount(), 1);
        EXPECT_EQ(undo.GetCurrentCode(), 99);
    }
}

TEST_F(StructurerTest, RefusedArgumentsChangeNothing) {
    clsPolyline* a = AddLine({{0, 0}, {10, 0}});
    clsPolyline* b = AddLine({{5, -5}, {5, 5}});
    clsFeatureList list;
    list.Add(a);
    list.Add(b);
    const Snapshot before = Take();
    struct Case {
        const char* name;
        bool withList;
        double tolerance;
    };
    const Case cases[] = {
        {"no list", false, 0.0},
        {"a negative tolerance", true, -1.0},
        {"a tolerance that is no number", true, std::numeric_limits<double>::quiet_NaN()},
        {"an infinite tolerance", true, std::numeric_limits<double>::infinity()},
    };
    using Run = std::int32_t (clsCoreDoc::*)(clsFeatureList*, double);
    // Both entry points share signature and argument rules, so the same cases run through a member
    // pointer.
    for (Run run : {&clsCoreDoc::StructureFeatures, &clsCoreDoc::StructureFeaturesWithExisting}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            OperationLog log(m_pDoc);
            EXPECT_EQ((m_pDoc->*run)(c.withList ? &list : nullptr, c.tolerance), DOC_FAILED);
            // The arguments are refused before the operation begins: nothing is announced and no
            // undo step is made, unlike a rolled back operation, which is still announced.
            EXPECT_TRUE(log.heard.empty());
            EXPECT_EQ(Take(), before);
            EXPECT_EQ(m_pDoc->GetUndoManager().GetCount(), 0);
        }
    }
}

TEST_F(StructurerTest, AnAnswerServesThePairAskedTheOtherWayRound) {
    // One structurer runs twice: first over (a, b), then over (b, a), where b's segments come
    // first and the pair is asked as (b, a). The stored answer serves with its bits
    // exchanged: the feature it spared is not cut the second time, and nobody is asked again.
    struct Case {
        std::int32_t answer;
        Coords a;
        Coords b;
    };
    const Case cases[] = {
        {1, {{10, 0}, {20, 0}}, {{10, -5}, {10, 5}}},
        {2, {{0, 0}, {20, 0}}, {{10, 0}, {10, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        TearDown();
        SetUp();
        clsPolyline* a = AddLine({{0, 0}, {20, 0}});
        clsPolyline* b = AddLine({{10, -5}, {10, 5}});
        struct Asker {
            std::int32_t answer;
            std::int32_t asked = 0;
        } asker{c.answer};
        m_pDoc->AddHandler(&asker, [](std::int32_t code, void* parameter, void*, void* context, bool*) {
            if (code != NOTIFY_DOCUMENT_REQUEST) return;
            auto* self = static_cast<Asker*>(context);
            ++self->asked;
            static_cast<clsDocumentRequest*>(parameter)->operation = self->answer;
        });
        // The same object has to serve both runs, because it is what remembers the answers; a new
        // one would ask again.
        clsStructurer structurer(m_pDoc, 0.0);
        structurer.Structure({}, {a, b});
        EXPECT_EQ(ToLine(a), c.a);
        EXPECT_EQ(ToLine(b), c.b);
        // Now they meet where the first run cut one of them.
        structurer.Structure({}, {b, a});
        m_pDoc->RemoveHandler(&asker);
        EXPECT_EQ(asker.asked, 1);
        EXPECT_EQ(ToLine(a), c.a);
        EXPECT_EQ(ToLine(b), c.b);
        // Two lines and the one piece from the first run. Were the stored 1 used unexchanged for
        // (b, a), b would be cut at (10,0) and a fourth feature would appear.
        EXPECT_EQ(m_pDoc->GetFeatureCount(), 3);
    }
}

std::vector<Coords> RandomLines(std::uint64_t seed, int count, int maxPoints) {
    // A fixed seed makes a failure repeatable. Start points lie within 100 m on each axis and each
    // step moves up to 20 m either way, so lines are short, cross often and may leave the starting
    // square.
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> at(0.0, 1.0e8), step(-2.0e7, 2.0e7);
    std::uniform_int_distribution<int> points(2, maxPoints);
    std::vector<Coords> out;
    for (int i = 0; i < count; ++i) {
        // Rounds to whole millimetres, 1000 stored units, so the coordinates given to GEOS are the
        // same as those the document holds and differences can come only from the noding.
        auto mm = [](double v) { return std::round(v / 1000.0) * 1000.0; };
        Coords line{{mm(at(random)), mm(at(random))}};
        const int n = points(random);
        for (int k = 1; k < n; ++k)
            line.emplace_back(mm(line.back().first + step(random)), mm(line.back().second + step(random)));
        out.push_back(line);
    }
    return out;
}

TEST_F(StructurerTest, OneUndoRestoresEveryFeatureAndRemovesThePieces) {
    const std::vector<Coords> lines = RandomLines(7, 40, 4);
    std::vector<clsDrawnObject*> held;
    // Every fifth line is closed, and the polygon joins them below, so undo has to restore opened
    // rings and added polygon vertices as well as cut lines. The coordinates are already in stored
    // units, hence scale 1.0.
    for (std::size_t i = 0; i < lines.size(); ++i) held.push_back(AddLine(lines[i], i % 5 == 0, 1.0));
    held.push_back(AddPolygon({{{1e7, 1e7}, {9e7, 1e7}, {9e7, 9e7}, {1e7, 9e7}}}, 1.0));
    const Snapshot before = Take();
    const std::int32_t transactions = m_pDoc->GetUndoManager().GetCount();
    Structure(held, 1.0e5);
    // Makes sure the structurer cut something; otherwise the undo below would have nothing to
    // prove.
    ASSERT_GT(m_pDoc->GetFeatureCount(), static_cast<std::int32_t>(held.size()));
    ASSERT_EQ(m_pDoc->GetUndoManager().GetCount(), transactions + 1);
    // All cuts of all features must share a single step, or one Undo would restore just part of
    // them.
    EXPECT_EQ(m_pDoc->GetUndoManager().GetCurrentCode(), UNDO_STRUCTURE);
    ASSERT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
    EXPECT_EQ(m_pDoc->GetFeatureCount(), static_cast<std::int32_t>(held.size()));
    EXPECT_EQ(Take(), before);
}

// The nodes of a set of lines: every end of every piece.
std::vector<XY> EndsOf(const std::vector<Coords>& pieces) {
    std::vector<XY> out;
    for (const Coords& piece : pieces) {
        // Inner vertices are left out: they are bends of the input, not places where lines meet. A
        // piece must have at least one point, since front and back of an empty vector are
        // undefined.
        out.push_back(piece.front());
        out.push_back(piece.back());
    }
    return out;
}

std::vector<Coords> GeosNode(const std::vector<Coords>& lines) {
    // Uses a context handle of its own, which is passed to every call and must be finished last,
    // after the geometries made with it are destroyed.
    GEOSContextHandle_t h = GEOS_init_r();
    std::vector<GEOSGeometry*> parts;
    for (const Coords& line : lines) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(line.size()), 2);
        for (std::size_t i = 0; i < line.size(); ++i)
            GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), line[i].first, line[i].second);
        // The line string takes over the coordinate sequence, and the collection below takes over
        // the line strings. Only the collection and the noded result are therefore destroyed at
        // the end; destroying the parts as well would free them twice.
        parts.push_back(GEOSGeom_createLineString_r(h, seq));
    }
    GEOSGeometry* all =
        GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, parts.data(), static_cast<unsigned>(parts.size()));
    GEOSGeometry* noded = GEOSNode_r(h, all);
    std::vector<Coords> out;
    // GEOSNode_r gives null on failure. The loop then does not run and the empty result makes the
    // caller's comparison fail instead of crashing.
    for (int i = 0; noded && i < GEOSGetNumGeometries_r(h, noded); ++i) {
        // Both the sub-geometry and its sequence are borrowed from the noded geometry, so they are
        // read here and not destroyed.
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, GEOSGetGeometryN_r(h, noded, i));
        unsigned n = 0;
        GEOSCoordSeq_getSize_r(h, seq, &n);
        Coords piece;
        for (unsigned k = 0; k < n; ++k) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(h, seq, k, &x, &y);
            piece.emplace_back(x, y);
        }
        out.push_back(piece);
    }
    if (noded) GEOSGeom_destroy_r(h, noded);
    GEOSGeom_destroy_r(h, all);
    GEOS_finish_r(h);
    return out;
}

// Every point of one set lies within the tolerance of a point of the other.
::testing::AssertionResult SameNodes(std::vector<XY> a, std::vector<XY> b, double tolerance) {
    // Gives the first point of one set without a partner in the other, or null when all have one.
    // Returning a pointer is fine because both sets are parameters held by value until SameNodes
    // returns.
    auto covered = [tolerance](const std::vector<XY>& from, const std::vector<XY>& in) -> const XY* {
        for (const XY& p : from) {
            const bool near = std::any_of(in.begin(), in.end(), [&](const XY& q) {
                return std::hypot(p.first - q.first, p.second - q.second) <= tolerance;
            });
            if (!near) return &p;
        }
        return nullptr;
    };
    // Both directions are needed: the first finds nodes the structurer has too many, the second
    // finds nodes it missed. Repeated points do no harm, as each is matched on its own.
    if (const XY* p = covered(a, b))
        return ::testing::AssertionFailure() << "ours (" << p->first << ", " << p->second << ") has no GEOS node";
    if (const XY* p = covered(b, a))
        return ::testing::AssertionFailure() << "GEOS (" << p->first << ", " << p->second << ") has no node of ours";
    return ::testing::AssertionSuccess();
}

TEST_F(StructurerTest, RandomLinesAreNodedAsGeosNodesThem) {
    // One millimetre in stored units. Moving a crossing to the nearest whole millimetre shifts it
    // by at most 500 on each axis, about 707 in all, so rounding alone stays within it.
    const double tolerance = 1000.0;
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        TearDown();
        SetUp();
        const std::vector<Coords> lines = RandomLines(seed, 60, 5);
        std::vector<clsDrawnObject*> held;
        for (const Coords& line : lines) held.push_back(AddLine(line, false, 1.0));
        Structure(held, tolerance);
        const std::vector<Coords> ours = SortedLines(1.0);
        const std::vector<Coords> geos = GeosNode(lines);
        // The node comparison ignores how often a point occurs, so a missing or doubled piece
        // between known nodes would pass it; the count catches that.
        EXPECT_EQ(ours.size(), geos.size());
        EXPECT_TRUE(SameNodes(EndsOf(ours), EndsOf(geos), tolerance));
    }
}

// ---- Polygon split ----

Coords SquareCoords(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

struct SplitCase {
    const char* name;
    // Holes in the 100 by 100 square that the test adds as the outer ring.
    std::vector<Coords> holes;
    Coords line;           // in metres
    // When false, the areas and ring counts after it are not read and are written as 0.
    bool splits;
    double sourceArea;   // square metres
    double pieceArea;
    std::int32_t sourceRings;
    std::int32_t pieceRings;
};

// The source polygon is changed in place and the other part is returned. In the rows with unequal
// parts the source keeps what lies left of the line's direction: for y = x/2 that is 7500, and the
// triangle below, 100 * 50 / 2 = 2500, becomes the piece.
TEST_F(StructurerTest, SplitTable) {
    // A crossed hole disappears as a ring and its edge joins the two outer rings. The 20 by 20
    // hole takes 200 from each part, and the uncrossed 10 by 10 hole takes 100 more from the
    // source, leaving 4700 with two rings and 4800 with one. The reach lies between 0.5 and 1.5
    // metres, as the two short lines show.
    const std::vector<SplitCase> cases = {
        {"a line across", {}, {{50, -10}, {50, 110}}, true, 5000, 5000, 1, 1},
        {"ends short of the ring by less than the reach", {}, {{50, 0.5}, {50, 99.5}}, true, 5000, 5000, 1, 1},
        {"an end short by more than the reach", {}, {{50, 1.5}, {50, 99.5}}, false, 0, 0, 0, 0},
        {"a bent line",
         {},
         {{30, -10}, {30, 50}, {70, 50}, {70, 110}},
         true,
         30 * 50 + 70 * 50,
         70 * 50 + 30 * 50,
         1,
         1},
        {"an inner point outside", {}, {{50, -10}, {50, 50}, {150, 50}, {60, 110}}, false, 0, 0, 0, 0},
        {"through a hole, another hole uncrossed",
         {SquareCoords(40, 40, 60, 60), SquareCoords(10, 10, 20, 20)},
         {{50, -10}, {50, 110}},
         true,
         5000 - 200 - 100,
         5000 - 200,
         2,
         1},
        {"a line ending in a hole", {SquareCoords(40, 40, 60, 60)}, {{50, -10}, {50, 50}}, false, 0, 0, 0, 0},
        {"an uncrossed hole on the new polygon's side",
         {SquareCoords(70, 40, 80, 60)},
         {{50, -10}, {50, 110}},
         true,
         5000,
         5000 - 200,
         1,
         2},
        {"a diagonal through two corners", {}, {{-10, -10}, {110, 110}}, true, 5000, 5000, 1, 1},
        {"through a corner and across a side", {}, {{-10, -5}, {110, 55}}, true, 7500, 2500, 1, 1},
        {"through two vertices of a hole",
         {{{50, 30}, {60, 40}, {50, 50}, {40, 40}}},
         {{50, -10}, {50, 110}},
         true,
         5000 - 100,
         5000 - 100,
         1,
         1},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::vector<Coords> rings{SquareCoords(0, 0, 100, 100)};
        rings.insert(rings.end(), c.holes.begin(), c.holes.end());
        clsNTPolygon* polygon = AddPolygon(rings);
        const Snapshot before = Take();
        const std::int32_t transactions = m_pDoc->GetUndoManager().GetCount();
        std::vector<clsDPoint> line;
        for (const XY& p : c.line) line.emplace_back(p.first * U, p.second * U);
        clsNTPolygon* piece = SplitPolygonWithLine(polygon, line.data(), static_cast<std::int32_t>(line.size()));
        // A line that does not divide the polygon must leave no trace, not even an empty undo
        // step.
        if (!c.splits) {
            EXPECT_EQ(piece, nullptr);
            EXPECT_EQ(Take(), before);
            EXPECT_EQ(m_pDoc->GetUndoManager().GetCount(), transactions);
            continue;
        }
        ASSERT_NE(piece, nullptr);
        EXPECT_TRUE(m_pDoc->HoldsFeature(piece));
        EXPECT_EQ(piece->GetAreaID(), 2);
        // Areas are in square stored units, so a square metre is U * U. The margin of a millionth
        // of a square metre is far above the rounding of a double at 5e15.
        EXPECT_NEAR(polygon->Area(0), c.sourceArea * U * U, 1e-6 * U * U);
        EXPECT_NEAR(piece->Area(0), c.pieceArea * U * U, 1e-6 * U * U);
        EXPECT_EQ(polygon->GetRingCount(), c.sourceRings);
        EXPECT_EQ(piece->GetRingCount(), c.pieceRings);
        EXPECT_FALSE(polygon->FindDefect());
        EXPECT_FALSE(piece->FindDefect());
    }
}

TEST_F(StructurerTest, ASplitTheDocumentRefusesChangesNothing) {
    // The new polygon goes to the polygon's area, whose ID pool has no ID left for it;
    // alone, and inside a caller's open transaction, which keeps its records.
    constexpr std::int32_t FULL_AREA = 3;
    for (bool insideCallersStep : {false, true}) {
        SCOPED_TRACE(insideCallersStep);
        TearDown();
        SetUp();
        clsArea* area = m_pWorld->MakeArea(FULL_AREA, true);
        ASSERT_NE(area, nullptr);
        auto* polygon = new clsNTPolygon();
        for (const Coords& ring :
             {SquareCoords(0, 0, 100, 100), SquareCoords(40, 40, 60, 60), SquareCoords(10, 10, 20, 20)}) {
            const std::vector<clsDPoint> p = ToPoints(ring, U);
            polygon->AddRingPoints(p.data(), static_cast<std::int32_t>(p.size()));
        }
        polygon->SetAreaID(FULL_AREA);
        ASSERT_EQ(m_pDoc->AssignFeatureUndoable(polygon, nullptr, UNDO_CREATE_FEATURE, 1), DOC_DONE);
        // Must come after the polygon has got its own ID from the pool. From here on no further
        // feature can be given an ID in this area, so the piece fails while the polygon stays
        // valid.
        area->GetFeatureIDPool()->RemoveAll();  // no range free
        const Coords points = ToLine(polygon);
        const std::int32_t id = polygon->GetID();
        clsUndoManager& undo = m_pDoc->GetUndoManager();
        if (insideCallersStep) undo.Begin(99);
        // Counted after Begin, so in the second round it already includes the caller's open step.
        const std::int32_t transactions = undo.GetCount();
        std::int32_t merged = 0;
        // Counts split notices on the polygon. It must stay at zero, so that listeners do not act
        // on a division that was taken back, even though the operation itself is heard to begin
        // and end.
        polygon->AddHandler(&merged, [](std::int32_t code, void*, void*, void* context, bool*) {
            if (code == NOTIFY_NTPOLYGON_MERGED) ++*static_cast<std::int32_t*>(context);
        });
        const std::vector<clsDPoint> line{clsDPoint(50 * U, -10 * U), clsDPoint(50 * U, 110 * U)};
        {
            OperationLog log(m_pDoc);
            EXPECT_EQ(SplitPolygonWithLine(polygon, line.data(), 2), nullptr);
            EXPECT_EQ(log.heard, OperationLog::Bracket(OPERATION_SPLIT_POLYGON));
        }
        polygon->RemoveHandler(&merged);
        EXPECT_EQ(merged, 0);
        EXPECT_EQ(ToLine(polygon), points);
        // ToLine joins the rings into one list, so the same points could be divided differently;
        // the ring count is checked separately.
        EXPECT_EQ(polygon->GetRingCount(), 3);
        EXPECT_EQ(polygon->GetAreaID(), FULL_AREA);
        EXPECT_EQ(polygon->GetID(), id);
        EXPECT_FALSE(polygon->FindDefect());
        EXPECT_EQ(m_pDoc->GetFeatureCount(), 1);
        EXPECT_EQ(undo.GetCount(), transactions);
        if (insideCallersStep) {
            // Closing the caller's step after the failed split shows that the rollback ended
            // neither that step nor its records: the count is unchanged and the current code is
            // still 99.
            undo.End();
            EXPECT_EQ(undo.GetCount(), transactions);
            EXPECT_EQ(undo.GetCurrentCode(), 99);
        }
    }
}

TEST_F(StructurerTest, OneUndoRestoresTheSplitPolygon) {
    clsNTPolygon* polygon =
        AddPolygon({SquareCoords(0, 0, 100, 100), SquareCoords(40, 40, 60, 60), SquareCoords(10, 10, 20, 20)});
    const Snapshot before = Take();
    // What the split announced: the operation and the pieces listed.
    std::vector<std::pair<std::int32_t, std::int32_t>> heard;
    polygon->AddHandler(&heard, [](std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code != NOTIFY_NTPOLYGON_MERGED) return;
        // The pieces pointer may be null in the record, which is noted as -1 so that it cannot be
        // mistaken for an empty list.
        const auto* record = static_cast<clsNTPolygonMergeRecord*>(parameter);
        static_cast<std::vector<std::pair<std::int32_t, std::int32_t>>*>(context)->emplace_back(
            record->operation, record->pieces ? record->pieces->GetCount() : -1);
    });
    const std::vector<clsDPoint> line{clsDPoint(50 * U, -10 * U), clsDPoint(50 * U, 110 * U)};
    clsNTPolygon* piece = nullptr;
    {
        OperationLog log(m_pDoc);
        piece = SplitPolygonWithLine(polygon, line.data(), 2);
        EXPECT_EQ(log.heard, OperationLog::Bracket(OPERATION_SPLIT_POLYGON));
        // The polygon comes from the changed list and the piece from the new list, so their order
        // is fixed by the way the log reads them.
        EXPECT_EQ(log.changed, (std::vector<const clsDrawnObject*>{polygon, piece}));
    }
    ASSERT_NE(piece, nullptr);
    polygon->RemoveHandler(&heard);
    EXPECT_EQ(heard, (std::vector<std::pair<std::int32_t, std::int32_t>>{{POLYGON_SPLIT, 1}}));
    EXPECT_EQ(m_pDoc->GetUndoManager().GetCurrentCode(), UNDO_SPLIT_POLYGON);
    ASSERT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
    EXPECT_EQ(Take(), before);
    // The snapshot does not cover rings, and the split had removed the crossed hole as a ring, so
    // its return is checked here.
    EXPECT_EQ(polygon->GetRingCount(), 3);
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 1);
}

}  // namespace
