// The component list filled from a 2,000-row COMPNTS.MDB (the form loaded: the database
// opened, the data control refreshed, the grid filled and its columns sized to their widest
// cells), against a QTableWidget filled with the same rows read through a prepared SQLite
// statement and sized the same way. Offscreen unless a platform is set.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>

#include "bench/qt_widget_app.h"
#include "bench/scratch_folder.h"
#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "vanilla/services/frmComponents.h"
#include "vanilla/services/tests/components_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace dao = platform::dao;
namespace forms = platform::forms;

// Both benchmarks are held to this count: the form aborts on any other, and the table is built
// from the file's own COUNT(*).
constexpr int kRows = 2000;

// The folder holding COMPNTS.MDB, made once for the run.
const std::string& ProgramFolder() {
    // The initializer of a static local runs once, so whichever benchmark is called first builds
    // the database and the other reads the same file.
    static const std::string folder = [] {
        const std::string f = benchFolder("bench_components").string() + "/";
        auto db = dao::Engine::instance().create(f + "COMPNTS.MDB");
        components_testing::CreateComponentsTable(*db);
        // One transaction around the loop lets the 2,000 inserts commit together.
        dao::Engine::instance().workspace().begin();
        for (int i = 0; i < kRows; ++i) {
            // 7919 shares no factor with 2000, so the remainders run through 0 to 1999 once each,
            // out of order: i = 1 gives 1919, i = 2 gives 1838. Names stay distinct and the rows
            // are not stored in name order.
            const std::string n = std::to_string(i * 7919 % kRows);
            db->execute("INSERT INTO Components VALUES ('Module" + n + "', '/opt/orbel/lib/libmodule" + n +
                        ".so', '4.1." + n + ".0', #2001/02/03#, 'InProcServer', '{0F1E2D3C-4B5A-6978-" + n + "}')");
        }
        dao::Engine::instance().workspace().commit();
        db->close();
        namespace m = TREVAST_MODULE;
        m::HomeDir = f;
        m::ExeDir = f;
        m::tmpDir = f;
        m::MainIniPath = f + "ORBELGIS.INI";
        m::ProgramDirReadOnly = false;
        return f;
    }();
    return folder;
}

void BM_frmComponents(benchmark::State& state) {
    // Qt needs its application object before the first widget is made.
    BenchWidgetApp();
    ProgramFolder();
    frmComponents& form = forms::ThisModule().instance<frmComponents>();
    // The same form object is loaded again on every pass. Unloading it and draining its events
    // happen with the clock stopped, so each timed Load starts from an unloaded form.
    for (auto _ : state) {
        form.Load();
        benchmark::DoNotOptimize(form.grdComponents().Columns().Item(std::int16_t(5)).Width());
        state.PauseTiming();
        if (form.grdComponents().ApproxCount() != kRows) std::abort();
        form.Unload();
        forms::doEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_frmComponents)->Unit(benchmark::kMillisecond);

void BM_QTableWidget(benchmark::State& state) {
    BenchWidgetApp();
    const std::string path = ProgramFolder() + "COMPNTS.MDB";
    for (auto _ : state) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
        sqlite3_stmt* count = nullptr;
        // The count is read first because the table is created at its full height, before the rows
        // are stepped through.
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM Components", -1, &count, nullptr);
        sqlite3_step(count);
        const int rows = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT ModuleName, ModulePath, Version, Date, COMType, COMInfo FROM Components "
                           "ORDER BY ModuleName",
                           -1, &select, nullptr);
        QWidget parent;
        auto* table = new QTableWidget(rows, sqlite3_column_count(select), &parent);
        QStringList headings;
        for (int c = 0; c < table->columnCount(); ++c) headings << QString::fromUtf8(sqlite3_column_name(select, c));
        table->setHorizontalHeaderLabels(headings);
        table->verticalHeader()->hide();
        // The table owns the items set into it, so deleting it frees all 12,000 cells.
        for (int r = 0; sqlite3_step(select) == SQLITE_ROW; ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                table->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(
                                         reinterpret_cast<const char*>(sqlite3_column_text(select, c)))));
        // SQLite refuses to close a connection that still has an unfinalized statement.
        sqlite3_finalize(select);
        sqlite3_close(db);
        // Each column 1.2 times its widest text, heading included.
        const QFontMetrics metrics(table->font());
        for (int c = 0; c < table->columnCount(); ++c) {
            int widest = metrics.horizontalAdvance(headings[c]);
            for (int r = 0; r < rows; ++r) widest = std::max(widest, metrics.horizontalAdvance(table->item(r, c)->text()));
            // A widest text of 101 pixels gives 121.2, set as 121.
            table->setColumnWidth(c, static_cast<int>(std::lround(1.2 * widest)));
        }
        benchmark::DoNotOptimize(table->columnWidth(5));
        state.PauseTiming();
        // The parent is destroyed at the end of the pass, after timing resumes. Deleting the table
        // here takes it out of the parent, so freeing its cells is not timed.
        delete table;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QTableWidget)->Unit(benchmark::kMillisecond);

}  // namespace
