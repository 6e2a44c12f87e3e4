// 10,000 one-vertex edits of a polyline in a document, each its own undo transaction (Begin,
// a point record, the vertex moved, End), then all of them undone; against Qt's QUndoStack
// with a command that moves a vertex of a point list and puts it back, in the same run. The
// engine's side also tells the document's listeners of every transaction and of every
// vertex moved, as editing does.
#include <benchmark/benchmark.h>

#include <QList>
#include <QPointF>
#include <QUndoCommand>
#include <QUndoStack>

#include <vector>

#include "bench/loop_clock.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/memory_world.h"
#include "core/view/COREAPP.h"

namespace {

constexpr int kEdits = 10000;
constexpr int kVertices = 100;
constexpr std::int32_t MOVE_NODE = 10102;

double g_qtSeconds = 0.0;  // per iteration, left by the reference

std::vector<clsDPoint> Vertices() {
    std::vector<clsDPoint> points;
    for (int i = 0; i < kVertices; ++i) points.emplace_back(i * 1000.0, (i % 2) * 1000.0);
    return points;
}

// Where edit i puts its vertex.
clsDPoint Target(int i) { return clsDPoint((i % kVertices) * 1000.0 + 7000.0, (i % 13) * 1000.0); }

class MoveVertex : public QUndoCommand {
public:
    MoveVertex(QList<QPointF>* points, int index, QPointF to)
        : m_points(points), m_index(index), m_from((*points)[index]), m_to(to) {}
    void redo() override { (*m_points)[m_index] = m_to; }
    void undo() override { (*m_points)[m_index] = m_from; }

private:
    QList<QPointF>* m_points;
    int m_index;
    QPointF m_from;
    QPointF m_to;
};

void BM_QUndoStack(benchmark::State& state) {
    QList<QPointF> points;
    for (const clsDPoint& p : Vertices()) points.append(QPointF(p.x, p.y));
    const QList<QPointF> original = points;
    LoopClock clock;
    for (auto _ : state) {
        QUndoStack stack;
        stack.setUndoLimit(0);
        for (int i = 0; i < kEdits; ++i) {
            const clsDPoint to = Target(i);
            stack.push(new MoveVertex(&points, i % kVertices, QPointF(to.x, to.y)));
        }
        while (stack.canUndo()) stack.undo();
        benchmark::DoNotOptimize(points.data());
    }
    g_qtSeconds = clock.PerIteration(state);
    if (points != original) state.SkipWithError("the points did not come back");
    state.SetItemsProcessed(state.iterations() * kEdits);
}

void BM_UndoManager(benchmark::State& state) {
    clsCoreDoc doc;
    memworld::MemoryWorld world{doc};
    clsCoreDoc* previous = GetCoreApp()->SetDoc(&doc);
    const std::vector<clsDPoint> vertices = Vertices();
    auto* line = new clsPolyline(0, kVertices, vertices.data(), false);
    line->SetAreaID(world.GetDefaultArea());
    doc.AddFeature(line);
    clsUndoManager& undo = doc.GetUndoManager();
    undo.SetStackSize(0);
    LoopClock clock;
    for (auto _ : state) {
        for (int i = 0; i < kEdits; ++i) {
            const std::int32_t index = i % kVertices;
            clsDPoint old;
            line->GetPoint(index, &old);
            undo.Begin(MOVE_NODE);
            undo.Add(new clsPointUndo(&doc, line, old, index));
            clsFeaturePointRef to;
            to.Set(Target(i), line->GetAreaID(), line->GetID(), index);
            line->MovePointTo(to);
            undo.End();
        }
        while (undo.Undo() == 0) {}
    }
    const double seconds = clock.PerIteration(state);
    for (int i = 0; i < kVertices; ++i) {
        clsDPoint p;
        line->GetPoint(i, &p);
        if (!(p == vertices[static_cast<std::size_t>(i)])) state.SkipWithError("the line did not come back");
    }
    state.SetItemsProcessed(state.iterations() * kEdits);
    if (g_qtSeconds > 0.0) state.counters["x_qt"] = seconds / g_qtSeconds;
    GetCoreApp()->SetDoc(previous);
}

}  // namespace

BENCHMARK(BM_QUndoStack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoManager)->Unit(benchmark::kMillisecond);
