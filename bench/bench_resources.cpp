// The resource monitor's RefreshFigures, 10,000 times (the memory figures read from the
// kernel's meminfo, the free space of the chosen mount point, five labels formatted through
// the message formatter), against the same two reads done directly 10,000 times: one read of
// /proc/meminfo picking out the four figures, one statvfs of the mount point. The ratio of
// the two is the window's own overhead. Offscreen unless a platform is set.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/qt_widget_app.h"
#include "bench/scratch_folder.h"
#include "platform/forms/drivelist.h"
#include "platform/forms/form.h"
#include "vanilla/services/frmResourcesFree.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace forms = platform::forms;

constexpr int kRefreshes = 10000;

frmResourcesFree& ResourcesWindow() {
    static frmResourcesFree* window = [] {
        BenchWidgetApp();
        namespace m = TREVAST_MODULE;
        const std::string folder = benchFolder("bench_resources").string() + "/";
        m::HomeDir = m::ExeDir = m::tmpDir = folder;
        m::MainIniPath = folder + "ORBELGIS.INI";
        frmResourcesFree& w = forms::ThisModule().instance<frmResourcesFree>();
        w.Load();
        std::atexit([] {
            forms::FormsCollection& loaded = forms::ThisModule().Forms();
            while (loaded.Count() > 0) loaded.Item(static_cast<std::int16_t>(loaded.Count() - 1)).Unload();
        });
        return &w;
    }();
    return *window;
}

// The four figures of meminfo in kB, read and picked out by hand.
std::uint64_t DirectMeminfo() {
    char buffer[8192];
    const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0) return 0;
    buffer[n] = 0;
    std::uint64_t sum = 0;
    for (const char* key : {"MemTotal:", "MemAvailable:", "SwapTotal:", "SwapFree:"})
        if (const char* at = std::strstr(buffer, key)) sum += std::strtoull(at + std::strlen(key), nullptr, 10);
    return sum;
}

void BM_RefreshFigures(benchmark::State& state) {
    frmResourcesFree& w = ResourcesWindow();
    for (auto _ : state) {
        w.RefreshFigures();
        benchmark::DoNotOptimize(w.labFreeSpace().Caption().size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefreshFigures)->Iterations(kRefreshes)->Unit(benchmark::kMicrosecond);

void BM_DirectMeminfoAndStatvfs(benchmark::State& state) {
    const std::string drive = ResourcesWindow().Drive1().Drive();
    for (auto _ : state) {
        struct statvfs st {};
        const int failed = ::statvfs(drive.c_str(), &st);
        benchmark::DoNotOptimize(DirectMeminfo() + (failed ? 0 : st.f_bavail * st.f_frsize));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectMeminfoAndStatvfs)->Iterations(kRefreshes)->Unit(benchmark::kMicrosecond);

}  // namespace
