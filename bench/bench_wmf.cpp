// Playing a Windows metafile of 50,000 records (about 2 MB: filled polygons in sixteen
// colours) into a 2000 x 2000 memory device context, against libwmf's wmf2gd rendering the
// same file at that size. wmf2gd runs as a program; its start-up (the same run on a metafile
// with nothing in it) is timed apart and subtracted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/scratch_folder.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/tests/wmf_writer.h"
#include "platform/gdi/wmf.h"

namespace gdi = platform::gdi;

namespace {

// Logical side of the scene; on kSide pixels that is 5 units a pixel.
constexpr int kUnits = 10000;
constexpr int kSide = 2000;
constexpr int kRecords = 50000;

// Builds the same drawing on every call. With empty set, only the window, the null pen and the end
// record are written, which leaves wmf2gd little but its start-up to do.
wmf_writer::Writer scene(bool empty) {
    wmf_writer::Writer w;
    w.windowOrg(0, 0).windowExt(kUnits, kUnits);
    w.pen(gdi::PS_NULL, 0, 0).select(0);
    // Counts the records written so far: origin, extent, pen and its selection.
    int records = 4;
    if (!empty) {
        // The pen took object slot 0, so brush i sits in slot 1 + i. Brush 2, for example, is
        // RGB(32, 223, 194). The sixteen creations and selections bring the count to 36.
        for (int i = 0; i < 16; ++i, records += 2)
            w.brush(gdi::BS_SOLID, gdi::RGB(i * 16, 255 - i * 16, (i * 97) % 256)).select(1 + i);
        std::uint32_t seed = 12345;
        // The unsigned product wraps by design. The shift drops the low bits, which repeat after
        // short periods in a generator of this kind.
        auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
        // Stops at 49,999 so that the end record makes 50,000. From 36 on, that is 499 brush
        // changes, at each multiple of 100, and 49,464 polygons.
        while (records < kRecords - 1) {
            if (records % 100 == 0) {
                w.select(1 + static_cast<int>(next() % 16));
            } else {
                const int cx = static_cast<int>(next() % kUnits), cy = static_cast<int>(next() % kUnits);
                std::vector<gdi::PointL> pts;
                // Vertices lie from -150 to +149 units round the centre, a box of about 60 pixels.
                // Coordinates thus run from -150 to 10,148, partly outside the window but within a
                // metafile's 16 bits.
                for (int k = 0; k < 8; ++k)
                    pts.push_back({cx + static_cast<int>(next() % 300) - 150, cy + static_cast<int>(next() % 300) - 150});
                w.poly(gdi::META_POLYGON, pts);
            }
            ++records;
        }
    }
    w.eof();
    return w;
}

struct Files {
    std::vector<std::uint8_t> bytes;  // the metafile, no placeable header
    std::string big, empty;           // placeable files for wmf2gd
    std::string fontMap;
};

// Written once, on the first call; both benchmarks call it ahead of their loops, so generating the
// scene is not timed.
const Files& files() {
    static const Files f = [] {
        Files out;
        const auto w = scene(false);
        out.bytes = w.bytes();
        const auto folder = benchFolder("bench_wmf");
        out.big = (folder / "big.wmf").string();
        out.empty = (folder / "empty.wmf").string();
        const auto write = [](const std::string& path, const std::vector<std::uint8_t>& b) {
            // The temporary stream closes at the end of the statement, so the file is complete
            // before wmf2gd opens it.
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                        static_cast<std::streamsize>(b.size()));
        };
        write(out.big, w.placeable({0, 0, kUnits, kUnits}, 1440));
        write(out.empty, scene(true).placeable({0, 0, kUnits, kUnits}, 1440));
        out.fontMap = (folder / "Fontmap").string();
        std::ofstream(out.fontMap) << wmf_writer::libwmfFontMap();
        return out;
    }();
    return f;
}

void BM_PlayMetaFile(benchmark::State& state) {
    const Files& f = files();
    const gdi::Handle mf = gdi::SetMetaFileBitsEx(static_cast<std::uint32_t>(f.bytes.size()), f.bytes.data());
    auto dc = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateCompatibleBitmap(nullptr, kSide, kSide);
    dc->SelectObject(bitmap);
    // The mode comes first because extents are ignored in the default MM_TEXT. The scene sets a
    // window but no viewport, so its size in pixels comes from the viewport set here.
    dc->SetMapMode(gdi::MM_ANISOTROPIC);
    dc->SetWindowExtEx(kUnits, kUnits);
    dc->SetViewportExtEx(kSide, kSide);
    for (auto _ : state) {
        if (!dc->PlayMetaFile(mf)) state.SkipWithError("the metafile did not play");
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(f.bytes.size());
    state.counters["records"] = kRecords;
    // The context goes first: a bitmap still selected into one cannot be deleted.
    dc.reset();
    gdi::DeleteObject(bitmap);
    gdi::DeleteMetaFile(mf);
}
BENCHMARK(BM_PlayMetaFile)->Unit(benchmark::kMillisecond);

// Wall-clock seconds of one run, shell included, or -1 when the command fails; a real duration is
// not negative, so callers test for below zero.
double runWmf2gd(const std::string& file) {
    const std::string out = file + ".png";
    const std::string command = "wmf2gd --wmf-gs-fontmap='" + files().fontMap + "' --maxwidth=" + std::to_string(kSide) + " --maxheight=" + std::to_string(kSide) +
                                " --maxsize -o '" + out + "' '" + file + "' >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const auto end = std::chrono::steady_clock::now();
    return status == 0 ? std::chrono::duration<double>(end - start).count() : -1;
}

void BM_Wmf2gd(benchmark::State& state) {
    const Files& f = files();
    if (std::system("command -v wmf2gd >/dev/null 2>&1") != 0) {
        state.SkipWithError("wmf2gd (libwmf-bin) is not installed");
        return;
    }
    double startup = 0;
    for (auto _ : state) {
        // Each iteration times its own empty run, so the start-up subtracted was measured right
        // beside the full one.
        const double empty = runWmf2gd(f.empty), big = runWmf2gd(f.big);
        if (empty < 0 || big < 0) {
            state.SkipWithError("wmf2gd failed");
            break;
        }
        startup += empty;
        // With 0.05 s empty and 0.45 s full, 0.40 s is recorded. Noise could make the empty run
        // the longer one, hence the floor at zero.
        state.SetIterationTime(std::max(big - empty, 0.0));
    }
    // The sum is divided by the iterations when reported: 0.25 s over 5 shows as 50.
    state.counters["startup_ms"] = benchmark::Counter(startup * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Wmf2gd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
