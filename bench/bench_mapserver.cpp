// RenderView of the sample's whole view (1000 x 1000 pixels) from a second process through
// the local-server link, against the same render called in process (the reference), in one
// run. Both leave the metafile and the area list on the session clipboard. The link's time
// carries "x in process" (its time / the reference's).
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/qt_app.h"
#include "bench/timed_body.h"
#include "core/automation/OASERVER.h"
#include "core/automation/tests/mapserver_peer.h"
#include "core/document/COREDOC.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/maphost/SAMPLE.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"
#include "platform/gdi/dc.h"
#include "platform/win/clipboard.h"

namespace com = platform::com;
namespace fs = std::filesystem;
namespace gdi = platform::gdi;
namespace win = platform::win;
using mapserver_peer::NoSystemClipboard;
using mapserver_peer::WholeWindow;

namespace {

constexpr int kSize = 1000;

NoSystemClipboard systemClipboard;

// The sample as the current document of this process, shown whole in a view.
clsCoreView* OpenSampleView(const fs::path& working) {
    BenchGuiApp();
    win::setSystemClipboardForTests(&systemClipboard);
    if (!maphost::PrepareWorkingCopy(ORBEL_SAMPLE_FOLDER, working)) return nullptr;
    auto* doc = new clsCoreDoc;
    GetCoreApp()->SetDoc(doc);
    if (!maphost::OpenSample(*doc)) return nullptr;
    auto* view = new clsCoreView;  // kept to the end: its going would take the document
    view->SetClientSize(kSize, kSize);
    view->SetDocument(doc);
    maphost::ShowWholeDocument(*view);
    return view;
}

[[noreturn]] void Serve(const fs::path& working) {
    if (!OpenSampleView(working) || !IsMapServerPublished()) _exit(1);
    BenchGuiApp().exec();
    _exit(0);
}

clsCoreView* localView = nullptr;
com::Ptr<IMapServer> remoteServer;
double inProcessSeconds = 0;

void BM_RenderViewInProcess(benchmark::State& state) {
    if (!localView) return state.SkipWithError("the sample did not open");
    bool done = true;
    inProcessSeconds = Timed(state, [&] {
        clsCoreView::clsViewRequest request = WholeWindow(*localView, kSize, kSize);
        clsCoreView::clsPenRecord pen;
        done = localView->RenderView(&request, {}, &pen) && done;
    });
    if (!done) state.SkipWithError("RenderView failed");
}

void BM_RenderViewThroughLink(benchmark::State& state) {
    if (!localView || !remoteServer) return state.SkipWithError("no map server in the other process");
    HRESULT hr = S_OK;
    const double seconds = Timed(state, [&] {
        clsCoreView::clsViewRequest request = WholeWindow(*localView, kSize, kSize);
        const clsCoreView::clsOutputRequest output;
        clsMapServerPen pen;
        const HRESULT one = remoteServer->RenderView(&request, &output, &pen);
        if (FAILED(one)) hr = one;
    });
    if (FAILED(hr)) return state.SkipWithError("RenderView through the link failed");
    if (inProcessSeconds > 0) state.counters["x in process"] = seconds / inProcessSeconds;
}

}  // namespace

BENCHMARK(BM_RenderViewInProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderViewThroughLink)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    char home[] = "/tmp/bench-mapserver-XXXXXX";
    if (!mkdtemp(home)) return 1;
    setenv("ORBEL_HOME", home, 1);
    const fs::path folder = home;
    const pid_t child = fork();
    if (child == 0) Serve(folder / "server");
    DescribeMapServer();
    // The child publishes first; this process's own settings read then finds it served.
    for (int i = 0; i < 1000 && !remoteServer; ++i) {
        if (FAILED(CoCreateInstance(CLSID_MapServer, nullptr, com::CLSCTX_LOCAL_SERVER, IID_IMapServer,
                                    remoteServer.put_void())))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    localView = OpenSampleView(folder / "client");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    remoteServer = {};
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    std::_Exit(0);
}
