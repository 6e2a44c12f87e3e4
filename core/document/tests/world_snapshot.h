// What the random edit tests compare: every feature the document's world holds, by key, with
// its class, closed flag, time stamp, bounds and packed points (the bytes a store would keep);
// and their fixture.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/PACKCOORD.h"
#include "core/objects/tests/objects_testing.h"
#include "orbel/DRECT.h"

namespace world_snapshot {

struct State {
    std::int32_t classID;
    bool closed;
    std::uint32_t timestamp;
    std::vector<std::uint8_t> packed;
    std::vector<clsDPoint> points;
    // The bounds stored with the points, whose origin is the position of most kinds: a move
    // records it, its undo goes back to it.
    double bounds[4];
    bool SameBounds(const State& other) const { return std::equal(bounds, bounds + 4, other.bounds); }
    bool operator==(const State& other) const {
        return classID == other.classID && closed == other.closed && timestamp == other.timestamp &&
               packed == other.packed && SameBounds(other);
    }
    // The same but for points that may each be off by up to `tolerance` in x and y.
    bool Near(const State& other, double tolerance) const {
        if (classID != other.classID || closed != other.closed || timestamp != other.timestamp ||
            points.size() != other.points.size())
            return false;
        for (std::size_t i = 0; i < points.size(); ++i)
            if (std::abs(points[i].x - other.points[i].x) > tolerance ||
                std::abs(points[i].y - other.points[i].y) > tolerance)
                return false;
        return true;
    }
};
using World = std::map<std::pair<std::int32_t, std::int32_t>, State>;

inline std::vector<clsDPoint> VerticesOf(const clsDrawnObject* f) {
    std::vector<clsDPoint> points(static_cast<std::size_t>(f->GetCount()));
    for (std::int32_t i = 0; i < f->GetCount(); ++i) f->GetPoint(i, &points[static_cast<std::size_t>(i)]);
    return points;
}

inline std::vector<std::uint8_t> Packed(std::vector<clsDPoint> points) {
    std::uint8_t* stream = EncodeCoordinateStream(points.data(), static_cast<std::int32_t>(points.size()));
    std::vector<std::uint8_t> bytes;
    if (stream) {
        bytes.assign(stream, stream + PackedStreamBlockSize(stream));
        FreePackedStream(stream);
    }
    return bytes;
}

inline State StateOf(const clsDrawnObject* f) {
    std::vector<clsDPoint> points = VerticesOf(f);
    std::vector<std::uint8_t> packed = Packed(points);
    Rectangle r;
    if (const clsPointList* list = f->GetGeometry()->GetList()) list->CopyBounds(&r);
    return State{f->GetClassID(), f->IsClosed(), f->GetTimestamp().GetValue(), std::move(packed), std::move(points),
                 {r.MinX(), r.MinY(), r.Width(), r.Height()}};
}

// Every feature of the memory world's plane.
inline std::vector<clsDrawnObject*> HeldFeatures(clsCoreDoc* doc) {
    struct Walk {
        std::vector<clsDrawnObject*> found;
    } walk;
    doc->GetWorldDataSource()->ForEachFeature(
        [](clsDrawnObject* f, void* context) -> std::int32_t {
            static_cast<Walk*>(context)->found.push_back(f);
            return 0;
        },
        &walk, memworld::Plane(), -1);
    return walk.found;
}

inline World Snapshot(clsCoreDoc* doc) {
    World world;
    for (clsDrawnObject* f : HeldFeatures(doc)) world[{f->GetAreaID(), f->GetID()}] = StateOf(f);
    return world;
}

inline bool NearlyEqual(const World& a, const World& b, double tolerance) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !i->second.Near(j->second, tolerance)) return false;
    return true;
}

// The first difference between two snapshots, for the failure message.
inline std::string Difference(const World& now, const World& before) {
    for (const auto& [key, state] : before) {
        auto it = now.find(key);
        const std::string name = std::to_string(key.first) + "," + std::to_string(key.second);
        if (it == now.end()) return name + " missing";
        if (it->second.classID != state.classID) return name + " class";
        if (it->second.closed != state.closed) return name + " closed flag";
        if (it->second.timestamp != state.timestamp) return name + " timestamp";
        if (it->second.packed != state.packed) {
            double worst = 0.0;
            for (std::size_t i = 0; i < state.points.size() && i < it->second.points.size(); ++i)
                worst = std::max({worst, std::abs(state.points[i].x - it->second.points[i].x),
                                  std::abs(state.points[i].y - it->second.points[i].y)});
            return name + " points of class " + std::to_string(state.classID) + " off by " + std::to_string(worst) +
                   ", " + std::to_string(state.points.size()) + " then, " + std::to_string(it->second.points.size()) +
                   " now";
        }
        if (!it->second.SameBounds(state))
            return name + " bounds of class " + std::to_string(state.classID) + " at (" +
                   std::to_string(it->second.bounds[0]) + ", " + std::to_string(it->second.bounds[1]) + "), was (" +
                   std::to_string(state.bounds[0]) + ", " + std::to_string(state.bounds[1]) + ")";
    }
    for (const auto& entry : now)
        if (!before.count(entry.first))
            return std::to_string(entry.first.first) + "," + std::to_string(entry.first.second) + " left over";
    return "none";
}

// The fixture of the random edit tests: property sets 2 and 3, the default selection, every
// undo step kept, and a seeded choice.
class RandomEditTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        const std::int32_t sets[] = {2, 3};
        m_pDoc->GetPropertyMap()->SetSize(2, sets);
        m_pDoc->MakeDefaultSelection();
        m_pDoc->GetUndoManager().SetStackSize(0);
    }
    // 0 to n - 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Random); }
    // A walk over the points of a grid of `grid` metres, `cells` cells across: from one of
    // them, minCount to minCount + spread - 1 points, each a neighbour of the one before in
    // one of four directions but never the one before that, so that lines cross and share
    // vertices.
    std::vector<clsDPoint> GridWalk(int minCount, int spread, int grid, int cells) {
        std::vector<clsDPoint> points{M(grid * Pick(cells + 1), grid * Pick(cells + 1))};
        const int count = minCount + Pick(spread);
        const double end = grid * cells * 1e6;
        while (static_cast<int>(points.size()) < count) {
            clsDPoint next = points.back();
            const double step = grid * 1e6 * (Pick(2) ? 1 : -1);
            (Pick(2) ? next.x : next.y) += step;
            if (next.x < 0 || next.y < 0 || next.x > end || next.y > end) continue;
            if (points.size() >= 2 && next == points[points.size() - 2]) continue;
            points.push_back(next);
        }
        return points;
    }
    // A new round: the seed taken, every feature, undo step and tap gone.
    void StartRound(unsigned seed) {
        m_Random.seed(seed);
        for (clsDrawnObject* f : HeldFeatures(m_pDoc)) m_pDoc->DestroyFeature(f->GetAreaID(), f->GetID());
        m_pDoc->GetUndoManager().ClearTransactions();
        m_pDoc->ClearTaps();
    }

    std::mt19937 m_Random;
};

}  // namespace world_snapshot
