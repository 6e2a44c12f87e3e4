// The survey log export of 100,000 observations of the document database (stations, target
// heights, backsights and observations in the order a total station records them) through
// frmSDRLogExport::ExportLog, its question answered No. In the same run the same lines are
// written with fmt::format (std::format's library: this compiler's standard library has no
// <format>) into a file from the same values, read beforehand. The second
// checks both files line for line and reports the ratio of the two. Offscreen unless a
// platform is set.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/mainwin_bench.h"
#include "bench/scratch_folder.h"
#include "bench/timed_body.h"
#include "platform/dao/dao.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/host/frmSDRLogExport.h"

namespace {

namespace dao = platform::dao;
namespace forms = platform::forms;

constexpr std::int32_t kObservations = 100000;
constexpr double kNoValue = 1E+308;

// A row as the export reads it; NaN stands for Null.
struct Row {
    std::int16_t type;
    std::int32_t station, point;
    double vertical, horizontal, distance, height;
    std::string description;
};

std::vector<Row>& Rows() {
    static std::vector<Row> rows;
    return rows;
}

std::string Folder() { return benchFolder("bench_sdr_log").string() + "/"; }

std::string Literal(double v) {
    return std::isnan(v) ? std::string("NULL") : fmt::format("{:.17g}", v);
}

// The program and its observations, made once: per station a set-up, a target height and a
// backsight, then 47 observations; a tenth of them without a distance.
frmSDRLogExport& Export() {
    static frmSDRLogExport& form = []() -> frmSDRLogExport& {
        OpenBenchProgram(Folder());
        std::mt19937 random(106);
        std::uniform_real_distribution<double> angle(0, 6.2831852), length(1000, 400000), coordinate(1E+6, 5E+8);
        const double null = std::nan("");
        auto& rows = Rows();
        for (std::int32_t n = 0; n < kObservations; ++n) {
            const std::int32_t station = n / 50 + 1;
            switch (n % 50) {
            case 0:
                rows.push_back({2, 0, station, coordinate(random), coordinate(random), kNoValue, 1500, ""});
                break;
            case 1: rows.push_back({3, 0, 0, null, null, null, length(random) / 100, ""}); break;
            case 2: rows.push_back({7, station, station + 1, angle(random), angle(random), null, null, ""}); break;
            default:
                rows.push_back({9, station, n, angle(random), angle(random), n % 10 == 0 ? null : length(random), null,
                                n % 3 == 0 ? std::string("kerb") : std::string()});
            }
        }
        dao::Database& db = *DBMGR_MODULE::TrevastDB;
        dao::Workspace& workspace = dao::Engine::instance().workspace();
        workspace.begin();
        for (std::int32_t station = 1; station <= kObservations / 50; station += 2)
            db.execute(fmt::format("INSERT INTO Stations (AreaID, FeatureID, StationID, Reference) "
                                   "VALUES (1, {0}, {0}, 'Station {0}')",
                                   station));
        for (const Row& r : rows)
            db.execute(fmt::format("INSERT INTO Observations (Type, StationID, PointID, Vertical, Horizontal, "
                                   "distance, Height, Description) VALUES ({}, {}, {}, {}, {}, {}, {}, {})",
                                   r.type, r.station, r.point, Literal(r.vertical), Literal(r.horizontal),
                                   Literal(r.distance), Literal(r.height),
                                   r.description.empty() ? "NULL" : "'" + r.description + "'"));
        workspace.commit();
        frmSDRLogExport& dialog = forms::ThisModule().instance<frmSDRLogExport>();
        dialog.Load();
        dialog.FileName().setCaption(Folder() + "export.sdr");
        std::atexit([] { forms::ThisModule().instance<frmSDRLogExport>().Unload(); });
        return dialog;
    }();
    return form;
}

// The fields with fmt::format, as the export's formatters give them.
std::string Number4(std::int32_t n) { return n < 0 ? fmt::format("-{:04d}", -n) : fmt::format("{:04d}", n); }
std::string Padded(const std::string& text, std::size_t width) { return fmt::format("{:<{}.{}}", text, width, width); }
std::string Angle10(double radians) {
    const double degrees = radians * 180 / 3.1415926;
    return Padded(degrees < 0 ? fmt::format("-{:08.4f}", -degrees) : fmt::format("{:08.4f}", degrees), 10);
}
std::string Dist10(double millimetres) {
    if (std::isnan(millimetres) || millimetres == kNoValue) return std::string(10, ' ');
    const double millions = millimetres / 1E+9;
    return Padded(fmt::format("{:.3f}", (millions - std::nearbyint(millions)) * 1E+6), 10);
}
std::string Text16(const std::string& text) { return Padded(text, 16); }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double& ExportMs() {
    static double ms = 0;
    return ms;
}

void BM_SdrLog_Export(benchmark::State& state) {
    frmSDRLogExport& dialog = Export();
    const double seconds = Timed(state, [&] {
        BenchBoxes()->expect(7, "Do you want to delete the Observations now?");
        dialog.ExportLog();
    });
    if (BenchBoxes()->pending() != 0) state.SkipWithError("the question was not asked");
    ExportMs() = seconds * 1000;
    state.counters["ms"] = ExportMs();
    state.SetItemsProcessed(state.iterations() * kObservations);
}
BENCHMARK(BM_SdrLog_Export)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same lines with fmt::format; the stations' references looked up in a table read first.
void BM_SdrLog_StdFormat(benchmark::State& state) {
    Export();
    const std::string path = Folder() + "format.sdr";
    std::vector<std::string> references(kObservations / 50 + 2);
    for (std::int32_t station = 1; station <= kObservations / 50; station += 2)
        references[static_cast<std::size_t>(station)] = fmt::format("Station {}", station);
    const double seconds = Timed(state, [&] {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (const Row& r : Rows()) {
            std::string line;
            switch (r.type) {
            case 2:
                line = fmt::format("02TP{}{}{}{}{}", Number4(r.point), Dist10(r.vertical), Dist10(r.horizontal),
                                   Dist10(r.distance), Dist10(r.height));
                if (!references[static_cast<std::size_t>(r.point)].empty())
                    line += Text16(references[static_cast<std::size_t>(r.point)]);
                break;
            case 3: line = fmt::format("03TP{}", Dist10(r.height)); break;
            case 7:
                line = fmt::format("07TP{}{}{}{}", Number4(r.station), Number4(r.point), Angle10(r.vertical),
                                   Angle10(r.horizontal));
                break;
            default:
                line = fmt::format("09F1{}{}{}{}{}{}", Number4(r.station), Number4(r.point), Dist10(r.distance),
                                   Angle10(r.vertical), Angle10(r.horizontal), Text16(r.description));
            }
            out << line << "\r\n";
        }
        out.close();
    });
    // Both files line for line, after the export's three header lines.
    const std::string exported = ReadFile(Folder() + "export.sdr"), formatted = ReadFile(path);
    std::size_t at = 0;
    for (int header = 0; header < 3 && at != std::string::npos; ++header) at = exported.find("\r\n", at) + 2;
    if (exported.size() - at != formatted.size()) {
        state.SkipWithError("the files differ in length");
    } else {
        std::size_t differing = 0;
        bool lineDiffers = false;
        for (std::size_t i = 0; i < formatted.size(); ++i) {
            lineDiffers = lineDiffers || formatted[i] != exported[at + i];
            if (formatted[i] == '\n') {
                differing += lineDiffers ? 1 : 0;
                lineDiffers = false;
            }
        }
        state.counters["differing_lines"] = static_cast<double>(differing);
    }
    const double ms = seconds * 1000;
    state.counters["ms"] = ms;
    if (ExportMs() > 0 && ms > 0) state.counters["export_ratio"] = ExportMs() / ms;
    state.SetItemsProcessed(state.iterations() * kObservations);
}
BENCHMARK(BM_SdrLog_StdFormat)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
