// Printing one A4 page of 100,000 polylines (2-20 vertices) and 1,000 texts through the
// printer device context to the PDF printer, against the same primitives drawn with QPainter
// on a QPdfWriter directly, in the same run.
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/print/job.h"
#include "platform/sys/sys.h"

namespace fs = std::filesystem;
namespace gdi = platform::gdi;
namespace print = platform::print;

namespace {

// 210 mm / 25.4 x 600 is 4960.6 and 297 mm gives 7015.7, each rounded to the nearest pixel.
constexpr int kWidth = 4961;  // A4 at 600 dpi
constexpr int kHeight = 7016;
constexpr int kLines = 100000;
constexpr int kTexts = 1000;

// The polylines lie end to end in points, and counts says how many vertices each one takes, so the
// counts must add up to the size of points. textAt and texts run in parallel.
struct Page {
    std::vector<gdi::PointL> points;
    std::vector<int> counts;
    std::vector<gdi::PointL> textAt;
    std::vector<std::string> texts;
};

const Page& page() {
    static const Page p = [] {
        Page page;
        // The fixed seed gives the same page on each run of a build, and both benchmarks draw this
        // one copy.
        std::mt19937 random(20261231);
        std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1), n(2, 20), step(-60, 60);
        for (int i = 0; i < kLines; ++i) {
            const int count = n(random);
            gdi::PointL at{x(random), y(random)};
            for (int k = 0; k < count; ++k) {
                page.points.push_back(at);
                // Steps of up to 60 pixels, 2.54 mm, on each axis. The walk is not held to the
                // sheet, so a line begun near an edge may run off it.
                at = {at.x + step(random), at.y + step(random)};
            }
            page.counts.push_back(count);
        }
        for (int i = 0; i < kTexts; ++i) {
            page.textAt.push_back({x(random), y(random)});
            page.texts.push_back("Parcel " + std::to_string(i) + " Orbel");
        }
        return page;
    }();
    return p;
}

// The run's own data folder, removed when the program ends.
struct Scratch {
    // The process id keeps runs at the same time out of each other's folder.
    fs::path path = fs::temp_directory_path() / ("bench_print." + std::to_string(::getpid()));
    Scratch() {
        fs::create_directories(path);
        platform::sys::setEnv("ORBEL_HOME", path.string());
    }
    ~Scratch() {
        // With an error code remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& folder() {
    static const Scratch scratch;
    return scratch.path;
}

// QGuiApplication keeps references to argc and argv, hence the statics. The platform must be in
// the environment before it is constructed; one already set is left alone.
void app() {
    if (QGuiApplication::instance()) return;
    static int argc = 1;
    static char name[] = "bench_print";
    static char* argv[] = {name, nullptr};
    if (!platform::sys::getEnv("QT_QPA_PLATFORM")) platform::sys::setEnv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
}

void PrinterDeviceContext(benchmark::State& state) {
    app();
    const std::string out = (folder() / "ours.pdf").string();
    const Page& p = page();
    // A negative height asks for the character height without internal leading: 60 pixels, the
    // size setPixelSize gives the reference. The font outlives each pass's context and is deleted
    // after the loop.
    const gdi::Handle font = gdi::CreateFont(-60, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (auto _ : state) {
        auto dc = print::CreateDC({}, "Orbel PDF", {}, nullptr);
        print::DOCINFO info;
        info.lpszDocName = "bench";
        info.lpszOutput = out.c_str();
        print::StartDoc(*dc, info);
        print::StartPage(*dc);
        const gdi::PointL* at = p.points.data();
        for (const int n : p.counts) {
            // Nothing checks the end of points here; the walk relies on the counts.
            dc->Polyline(at, n);
            at += n;
        }
        dc->SelectObject(font);
        dc->SetBkMode(gdi::TRANSPARENT);
        for (int i = 0; i < kTexts; ++i) dc->TextOut(p.textAt[i].x, p.textAt[i].y, p.texts[i]);
        print::EndPage(*dc);
        if (print::EndDoc(*dc) <= 0) state.SkipWithError("the job failed");
    }
    gdi::DeleteObject(font);
}

void QtPdfWriter(benchmark::State& state) {
    app();
    const QString out = QString::fromStdString((folder() / "qt.pdf").string());
    const Page& p = page();
    for (auto _ : state) {
        QPdfWriter writer(out);
        // At 600 dpi with no margins, one painter unit is one pixel of the page and the origin is
        // the sheet's corner, so the same coordinates serve both benchmarks.
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        const gdi::PointL* at = p.points.data();
        QPolygonF line;
        for (const int n : p.counts) {
            line.clear();
            // The half moves a whole coordinate to the centre of its pixel: 100 becomes 100.5.
            for (int k = 0; k < n; ++k) line << QPointF(at[k].x + 0.5, at[k].y + 0.5);
            painter.drawPolyline(line);
            at += n;
        }
        QFont f("Liberation Sans");
        f.setPixelSize(60);
        painter.setFont(f);
        // TextOut by default places the top of the text at the point, drawText its baseline, so y
        // goes down 54 of the 60 pixels.
        for (int i = 0; i < kTexts; ++i)
            painter.drawText(QPointF(p.textAt[i].x, p.textAt[i].y + 54), QString::fromStdString(p.texts[i]));
        painter.end();
    }
}

}  // namespace

BENCHMARK(PrinterDeviceContext)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(QtPdfWriter)->Unit(benchmark::kMillisecond)->Iterations(3);
