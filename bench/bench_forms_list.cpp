// A list box: 10,000 items added, then ListIndex walked over every one of them (a Click
// each), against the same on a plain QListWidget (addItem, setCurrentRow with its signal
// connected). Offscreen unless a platform is set.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <QListWidget>

#include "bench/qt_widget_app.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

using namespace platform::forms;

namespace {

// Must not exceed 32767, because BM_ListBox walks the rows with a 16-bit index that could never
// reach a larger bound.
constexpr int kItems = 10000;

const std::vector<std::string>& texts() {
    static const std::vector<std::string> t = [] {
        std::vector<std::string> v;
        // 7919 shares no factor with 10000, so every number from 0 to 9999 comes up exactly once,
        // in scattered order: i = 1 gives 7919, i = 2 gives 5838.
        for (int i = 0; i < kItems; ++i) v.push_back("Item " + std::to_string(i * 7919 % kItems));
        return v;
    }();
    return t;
}

struct frmBench : Form {
    explicit frmBench(Module& m) : Form("frmBench", m) {}
};

void BM_ListBox(benchmark::State& state) {
    BenchWidgetApp();
    // Each of these is built on the one before it, so the reverse order of destruction takes the
    // form down first.
    platform::vb::AppObject app("/tmp/bench_forms_list.so");
    Module module(app);
    frmBench form(module);
    form.Load();
    long clicks = 0;
    ListBox& list = form.add<ListBox>("lstItems");
    list.Click = [&] { ++clicks; };
    for (auto _ : state) {
        for (const std::string& t : texts()) list.AddItem(t);
        for (std::int16_t i = 0; i < kItems; ++i) list.setListIndex(i);
        benchmark::DoNotOptimize(list.ListIndex());
        // Emptied off the clock, so that every iteration adds to an empty list.
        state.PauseTiming();
        list.Clear();
        state.ResumeTiming();
    }
    // A total over all iterations, since the count is not reset between them.
    state.counters["clicks"] = static_cast<double>(clicks);
}
BENCHMARK(BM_ListBox)->Unit(benchmark::kMillisecond);

void BM_QListWidget(benchmark::State& state) {
    BenchWidgetApp();
    QWidget parent;
    long clicks = 0;
    // Owned by the parent widget, which deletes it on leaving the function.
    auto* list = new QListWidget(&parent);
    QObject::connect(list, &QListWidget::currentRowChanged, list, [&](int) { ++clicks; });
    for (auto _ : state) {
        // The conversion to QString is part of the measured time.
        for (const std::string& t : texts()) list->addItem(QString::fromStdString(t));
        for (int i = 0; i < kItems; ++i) list->setCurrentRow(i);
        benchmark::DoNotOptimize(list->currentRow());
        state.PauseTiming();
        list->clear();
        state.ResumeTiming();
    }
    state.counters["clicks"] = static_cast<double>(clicks);
}
BENCHMARK(BM_QListWidget)->Unit(benchmark::kMillisecond);

}  // namespace
