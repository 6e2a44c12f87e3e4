// The grid control: a 1,000 x 20 grid filled cell by cell and painted once in a 1200 x 800
// window, against a QTableWidget given the same texts item by item and grabbed once.
// Offscreen unless a platform is set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <QApplication>
#include <QTableWidget>

#include "obctrls/OBGRID.h"
#include "platform/win/loop.h"
#include "platform/window/control.h"
#include "platform/window/host.h"
#include "platform/window/window.h"

namespace com = platform::com;
namespace win = platform::win;

namespace {

constexpr int kRows = 1000;
constexpr int kCols = 20;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;

// Made on the first call and never deleted. argc and argv are static because QApplication keeps
// references to them for as long as it lives.
QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_obgrid";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // The platform plugin is chosen while QApplication is constructed, so the variable has to
        // be set before that.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        win::installQtLoopHost();
        FormWidgetsAttach();
        std::atexit(FormWidgetsDetach);  // before the resource table it registered in goes
        return a;
    }();
    return *app;
}

std::string CellText(int r, int c) {
    return "r" + std::to_string(r) + " c" + std::to_string(c);
}

// An empty class table is enough, as the grid is made directly through CreateControl and not
// looked up by class.
com::ModuleState& Module() {
    static com::ModuleState m{std::span<const com::ModuleClass>{}};
    return m;
}

void BM_ObGridFillAndPaint(benchmark::State& state) {
    App();
    for (auto _ : state) {
        com::IUnknown* unknown = nullptr;
        CreateControl<ObGrid>(Module(), nullptr, &unknown);
        // The downcast goes through IOleObject, so it is valid only while CreateControl hands back
        // the IUnknown of that base.
        auto grid = com::Ptr<ObGrid>::adopt(static_cast<ObGrid*>(static_cast<com::IOleObject*>(unknown)));
        win::ControlContainer container(kWidth, kHeight, win::ContainerUnits::pixels);
        container.embed(grid->identity());
        grid->SetSize(kRows, kCols);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) grid->SetCellText(r, c, CellText(r, c));
        // Invalidating only marks the area. UpdateWindow paints it at once, inside the timed
        // iteration; no message loop runs here to do it later.
        win::InvalidateRect(grid->window(), nullptr, true);
        win::UpdateWindow(grid->window());
        benchmark::DoNotOptimize(grid->Rows());
        container.remove();
    }
}
BENCHMARK(BM_ObGridFillAndPaint)->Unit(benchmark::kMillisecond);

// Building, showing and destroying the table are timed too, as creating and embedding the control
// are above. The table owns its items and deletes them at the end of each iteration.
void BM_QTableWidgetFillAndGrab(benchmark::State& state) {
    App();
    for (auto _ : state) {
        QTableWidget table(kRows, kCols);
        table.resize(kWidth, kHeight);
        table.show();
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                table.setItem(r, c, new QTableWidgetItem(QString::fromStdString(CellText(r, c))));
        const QPixmap picture = table.grab();
        benchmark::DoNotOptimize(picture.width());
    }
}
BENCHMARK(BM_QTableWidgetFillAndGrab)->Unit(benchmark::kMillisecond);

}  // namespace
