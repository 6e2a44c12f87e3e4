// Random edits, each transaction recorded as the document's editing operations record theirs:
// undoing every transaction gives every feature and the set of keys back exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/document/tests/world_snapshot.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/objects_testing.h"
#include "orbel/DXFORM.h"

namespace undo_random {
namespace {

// The area the memory world is built with and the one Held searches, so both must use this
// constant or a snapshot would find no features.
constexpr std::int32_t AREA = 7;

using world_snapshot::World;

// Owns one document and its memory world, and takes every random choice from one generator, so a
// failing seed replays the same edits when run again with the same standard library.
class Editor {
public:
    explicit Editor(unsigned seed) : m_Random(seed) {
        // Size 0 sets no limit, so no transaction is dropped and UndoAll can reach the start. The
        // six features added next get no undo record and form the state to come back to.
        m_Doc.GetUndoManager().SetStackSize(0);
        for (int i = 0; i < 6; ++i) Add(false);
    }

    // Keyed by area and id, so a deleted feature shows as a missing key and a replaced one as a
    // changed state under the same key.
    World Snapshot() {
        World world;
        for (clsDrawnObject* f : Held())
            world[{f->GetAreaID(), f->GetID()}] = world_snapshot::StateOf(f);
        return world;
    }

    void Transaction() {
        clsUndoManager& undo = m_Doc.GetUndoManager();
        m_Doc.BeginOperation(100);
        undo.Begin(10201);
        // Gives one to three edits. They share a transaction, so edits to the same feature must be
        // reversed newest first.
        const int edits = 1 + Pick(3);
        for (int i = 0; i < edits; ++i) Edit();
        undo.End();
        m_Doc.EndOperation();
    }

    void UndoAll() {
        // Undo answers 0 after undoing a transaction and a negative code on an empty stack, which
        // ends the loop.
        while (m_Doc.GetUndoManager().Undo() == 0) {
        }
    }

    clsCoreDoc& Doc() { return m_Doc; }

private:
    // Gives 0 to n - 1, so n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Random); }
    clsDPoint Point() { return P(Pick(2000), Pick(2000)); }

    std::vector<clsDrawnObject*> Held() {
        std::vector<clsDrawnObject*> held;
        // Ascending ids keep the order, and so the picks, independent of pointer values. A run
        // adds at most 6 + 40 * 3 = 126 features, well below the bound.
        for (std::int32_t id = 1; id < 400; ++id)
            if (clsDrawnObject* f = m_Doc.TryFindFeature(id, AREA, nullptr)) held.push_back(f);
        return held;
    }
    // Null once deletes have emptied the document; Edit then adds a feature instead.
    clsDrawnObject* AnyHeld() {
        std::vector<clsDrawnObject*> held = Held();
        return held.empty() ? nullptr : held[static_cast<std::size_t>(Pick(static_cast<int>(held.size())))];
    }

    clsDrawnObject* Make() {
        switch (Pick(4)) {
            case 0: {
                std::vector<clsDPoint> points(static_cast<std::size_t>(2 + Pick(6)));
                for (auto& p : points) p = Point();
                return new clsPolyline(0, static_cast<std::int32_t>(points.size()), points.data(), Pick(2) == 0);
            }
            case 1: {
                const clsDPoint c = Point();
                const double r = 10 + Pick(50);
                // c has already been through P, so it is divided by 1000 before P is applied
                // again. The ring is a right triangle that repeats c as its last point, which
                // makes the four points of the range.
                const clsDPoint ring[] = {c, P(c.x / 1000 + r, c.y / 1000), P(c.x / 1000 + r, c.y / 1000 + r), c};
                const clsRingRange rings[] = {clsRingRange(0, 4)};
                return new clsNTPolygon(0, rings, 1, 4, ring);
            }
            case 2:
                return new clsText(0, "label", Point());
            default:
                return new clsSymbol(0, Point());
        }
    }

    // Returns void because ASSERT_EQ needs that. A failed assert leaves only this function, so the
    // test itself looks for failures after each seed.
    void Add(bool undoable) {
        clsDrawnObject* f = Make();
        f->SetTimestamp(clsTimestamp(static_cast<std::uint32_t>(1000000 + Pick(1000000))));
        ASSERT_EQ(AddToDoc(m_Doc, m_World, f), DOC_DONE);
        if (undoable) m_Doc.GetUndoManager().Add(new clsAddUndo(&m_Doc, f));
    }

    void Edit() {
        clsUndoManager& undo = m_Doc.GetUndoManager();
        clsDrawnObject* f = AnyHeld();
        const int kind = f ? Pick(7) : 0;
        switch (kind) {
            case 0:
                Add(true);
                break;
            case 1:  // delete
                // One record is made while f is in the document and one after it is out. Undo runs
                // them in reverse, so the reinsert record acts first.
                undo.Add(new clsDeleteUndo(&m_Doc, f));
                f->NotifyRemoved();
                ASSERT_EQ(m_Doc.RemoveFromWorld(f), DOC_DONE);
                undo.Add(new clsReinsertUndo(&m_Doc, f));
                break;
            case 2: {  // move the whole object
                clsDPoint position;
                f->GetPosition(&position);
                // The old position has to be read and recorded before MoveTo overwrites it.
                undo.Add(new clsPointUndo(&m_Doc, f, position, UNDO_WHOLE_OBJECT));
                f->MoveTo(Point());
                break;
            }
            case 3: {  // move one vertex, as the feature's move-point operation does
                const std::int32_t vertex = Pick(f->GetCount());
                clsDPoint old;
                f->GetPoint(vertex, &old);
                undo.Add(new clsPointUndo(&m_Doc, f, old, vertex));
                clsFeaturePointRef to;
                to.Set(Point(), f->GetAreaID(), f->GetID(), vertex);
                static_cast<clsFeature*>(f)->MovePointTo(to);
                break;
            }
            case 4: {  // replaced by another object under the same key
                // Recorded before the removal. f is still read afterwards for its key, which the
                // new polyline must share for undo to have something to swap back.
                undo.Add(new clsFeatureReplaceUndo(&m_Doc, f, 0));
                ASSERT_EQ(m_Doc.RemoveFromWorld(f), DOC_DONE);
                const clsDPoint points[] = {Point(), Point(), Point()};
                auto* replacement = new clsPolyline(f->GetID(), 3, points, false);
                replacement->SetAreaID(f->GetAreaID());
                ASSERT_EQ(m_Doc.AddToWorld(replacement), DOC_DONE);
                break;
            }
            case 5: {  // open or close the polylines among a few features
                clsFeatureList list;
                const bool closed = f->IsClosed();
                for (int i = 0; i < 3; ++i) {
                    clsDrawnObject* g = i == 0 ? f : AnyHeld();
                    // The record holds a single old flag for the whole list, so only polylines
                    // that share it may join. With none, the edit does nothing and records
                    // nothing.
                    if (g->GetClassID() == CLASSID_POLYLINE && g->IsClosed() == closed) list.Add(g);
                }
                if (list.GetCount() == 0) break;
                undo.Add(new clsClosedFlagUndo(&m_Doc, &list, closed, nullptr));
                for (std::int32_t i = 0; i < list.GetCount(); ++i) {
                    clsDrawnObject* g = nullptr;
                    list.GetAt(i, &g);
                    g->SetClosed(!closed);
                }
                break;
            }
            default: {  // flip a few features about a vertical line
                clsFeatureList list;
                list.Add(f);
                list.Add(AnyHeld());
                const double pivot = P(Pick(2000), 0).x;
                // Maps x to 2 * pivot - x and keeps y: with pivot 300, x = 100 goes to 500, and a
                // second flip brings it back to 100.
                const clsTransform flip(-1, 0, 0, 1, 2 * pivot, 0);
                undo.Add(new clsTransformUndo(&m_Doc, &list, nullptr, &flip));
                for (std::int32_t i = 0; i < list.GetCount(); ++i) {
                    clsDrawnObject* g = nullptr;
                    list.GetAt(i, &g);
                    g->Transform(flip, NOTIFY_TRANSFORMED);
                }
                break;
            }
        }
    }

    std::mt19937 m_Random;
    clsCoreDoc m_Doc;
    // Built from m_Doc, so it must stay declared after it.
    memworld::MemoryWorld m_World{m_Doc, AREA};
};

}  // namespace

TEST(UndoRandomEdits, UndoingEveryTransactionGivesTheWorldBackExactly) {
    for (unsigned seed = 1; seed <= 500; ++seed) {
        Editor editor(seed);
        const World before = editor.Snapshot();
        // A generator of its own, so drawing the count of 1 to 40 does not shift the editor's
        // sequence.
        std::mt19937 count(seed);
        const int transactions = 1 + static_cast<int>(count() % 40);
        for (int t = 0; t < transactions; ++t) editor.Transaction();
        editor.UndoAll();
        const World after = editor.Snapshot();
        // Equal sizes, with every old key found below, prove that the key sets are the same.
        ASSERT_EQ(after.size(), before.size()) << "seed " << seed;
        for (const auto& [key, state] : before) {
            auto it = after.find(key);
            ASSERT_NE(it, after.end()) << "seed " << seed << ": key " << key.first << "," << key.second << " missing";
            EXPECT_EQ(it->second.classID, state.classID) << "seed " << seed << " key " << key.second;
            EXPECT_EQ(it->second.closed, state.closed) << "seed " << seed << " key " << key.second;
            EXPECT_EQ(it->second.timestamp, state.timestamp) << "seed " << seed << " key " << key.second;
            EXPECT_EQ(it->second.packed, state.packed) << "seed " << seed << " key " << key.second;
            EXPECT_TRUE(it->second.SameBounds(state)) << "seed " << seed << " key " << key.second;
        }
        // Stops at the first bad seed, after all its differences are reported, and also catches
        // asserts that failed inside Editor.
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace undo_random
