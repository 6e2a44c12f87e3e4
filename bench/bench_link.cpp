// Calls through the local-server link (Ping; a 64-byte in-out record with an 8-byte in and
// a 10-byte in-out record) against a bare QLocalSocket echo of the same frame bytes, both
// served by one child process on its Qt loop.
#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/com/classreg.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/remote.h"

using namespace platform::com;

namespace {

constexpr CLSID CLSID_Bench{0x7C1D2E30, 0x4A51, 0x4B62, {0x8D, 0x02, 0x6B, 0x21, 0x32, 0x43, 0x54, 0x01}};
constexpr IID IID_IBench{0x7C1D2E30, 0x4A51, 0x4B62, {0x8D, 0x02, 0x6B, 0x21, 0x32, 0x43, 0x54, 0x02}};

// The layout is the contract: IUnknown fills slots 0 to 2, so Render is slot 3 and Ping slot 4.
// BenchProxy and describe() both use those numbers, so reordering or inserting a method means
// changing all three.
class IBench : public IUnknown {
public:
    virtual HRESULT Render(std::uint8_t* view64, const std::uint8_t* mode8, std::uint8_t* options10) = 0;
    virtual HRESULT Ping() = 0;

protected:
    // Not virtual and not public, so nobody can delete through the interface; lifetime goes
    // through Release.
    ~IBench() = default;
};

class BenchProxy final : public RemoteProxyOf<IBench> {
public:
    using RemoteProxyOf::RemoteProxyOf;
    HRESULT Render(std::uint8_t* view64, const std::uint8_t* mode8, std::uint8_t* options10) override {
        // Slot, record order and sizes must agree with the entry describe() registers for
        // IID_IBench.
        return call(3, {out_record(view64, 64), in_record(mode8, 8), out_record(options10, 10)});
    }
    HRESULT Ping() override { return call(4, {}); }
};

class BenchServer final : public ObjectBase<BenchServer, IBench> {
public:
    static InterfaceMap interface_map() {
        static constexpr InterfaceEntry map[] = {own<BenchServer, IBench>(IID_IBench)};
        return map;
    }
    HRESULT Render(std::uint8_t* view64, const std::uint8_t*, std::uint8_t*) override {
        // Flips one bit so the in-out record comes back changed: 0 becomes 1 on one call and 0
        // again on the next.
        view64[0] ^= 1;
        return S_OK;
    }
    HRESULT Ping() override { return S_OK; }
};

class BenchFactory final : public ObjectBase<BenchFactory, IClassFactory> {
public:
    static InterfaceMap interface_map() {
        static constexpr InterfaceEntry map[] = {own<BenchFactory, IClassFactory>(IID_IClassFactory)};
        return map;
    }
    HRESULT CreateInstance(IUnknown*, REFIID iid, void** out) override {
        // The temporary pointer drops its reference at the end of the statement, so the one
        // QueryInterface hands out is what keeps the new object alive.
        return make_object<BenchServer>()->QueryInterface(iid, out);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

// Run in both processes, since the child needs invoke to serve a call and the parent needs
// make_proxy to issue one.
void describe() {
    RemoteInterface d;
    d.iid = IID_IBench;
    // One inner list per method, starting at slot 3: Render's three records, then none for Ping.
    d.members = {{{RecordKind::InOut, 64}, {RecordKind::In, 8}, {RecordKind::InOut, 10}}, {}};
    // Any slot other than 4 is taken as Render, with r in the order of the declared records.
    d.invoke = [](IUnknown* itf, std::uint16_t slot, std::span<const RecordRef> r) -> HRESULT {
        auto* b = static_cast<IBench*>(itf);
        if (slot == 4) return b->Ping();
        return b->Render(static_cast<std::uint8_t*>(r[0].data), static_cast<std::uint8_t*>(r[1].data),
                         static_cast<std::uint8_t*>(r[2].data));
    };
    d.make_proxy = [](RemoteBinding b) -> IUnknown* { return static_cast<IBench*>(new BenchProxy(std::move(b))); };
    RemoteInterface::describe(std::move(d));
}

std::string echoPath() { return (std::filesystem::path(getenv("ORBEL_HOME")) / "echo").string(); }

// The child: the published class and an echo server that sends back what it reads.
[[noreturn]] void serve() {
    // QCoreApplication keeps a reference to argc and uses argv, so these locals must outlive it.
    int argc = 1;
    char name[] = "bench_link_server";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    describe();
    Ptr<BenchFactory> factory = make_object<BenchFactory>();
    DWORD cookie = 0;
    // _exit skips the exit handlers and stdio buffers inherited from the parent through fork.
    if (FAILED(LocalClassRegistry::publish(CLSID_Bench, factory.get(), REGCLS_MULTIPLEUSE, cookie))) _exit(1);
    QLocalServer echo;
    if (!echo.listen(QString::fromStdString(echoPath()))) _exit(1);
    QObject::connect(&echo, &QLocalServer::newConnection, [&] {
        // One signal can stand for several waiting clients, so the queue is drained until it gives
        // null.
        while (QLocalSocket* s = echo.nextPendingConnection())
            QObject::connect(s, &QLocalSocket::readyRead, s, [s] { s->write(s->readAll()); });
    });
    app.exec();
    _exit(0);
}

// Request frame sizes of the link's calls.
constexpr int kPingRequest = 14;
// 96 bytes in all: Ping's 14 plus the three records.
constexpr int kRenderRequest = 14 + 64 + 8 + 10;

void BM_LinkPing(benchmark::State& state) {
    Ptr<IBench> b;
    // Activation happens before the loop, so only the calls themselves are timed.
    if (FAILED(CoCreateInstance(CLSID_Bench, nullptr, CLSCTX_LOCAL_SERVER, IID_IBench, b.put_void())))
        return state.SkipWithError("no server");
    for (auto _ : state) benchmark::DoNotOptimize(b->Ping());
}

void BM_LinkRender64(benchmark::State& state) {
    Ptr<IBench> b;
    if (FAILED(CoCreateInstance(CLSID_Bench, nullptr, CLSCTX_LOCAL_SERVER, IID_IBench, b.put_void())))
        return state.SkipWithError("no server");
    std::uint8_t view[64] = {}, mode[8] = {}, options[10] = {};
    for (auto _ : state) benchmark::DoNotOptimize(b->Render(view, mode, options));
}

// The same bytes each way as the link's frame, through a blocking QLocalSocket.
void echoRoundTrips(benchmark::State& state, int request) {
    QLocalSocket s;
    s.connectToServer(QString::fromStdString(echoPath()));
    if (!s.waitForConnected(5000)) return state.SkipWithError("no echo server");
    QByteArray out(request, '\x5a');
    for (auto _ : state) {
        s.write(out);
        s.waitForBytesWritten(5000);
        // A stream socket may deliver the reply in pieces, say 60 bytes and then 36 of 96, so the
        // sizes are summed up to the request's length.
        qint64 got = 0;
        while (got < request && s.waitForReadyRead(5000)) got += s.read(request).size();
    }
}

void BM_EchoPing(benchmark::State& state) { echoRoundTrips(state, kPingRequest); }
void BM_EchoRender64(benchmark::State& state) { echoRoundTrips(state, kRenderRequest); }

}  // namespace

BENCHMARK(BM_LinkPing);
BENCHMARK(BM_EchoPing);
BENCHMARK(BM_LinkRender64);
BENCHMARK(BM_EchoRender64);

int main(int argc, char** argv) {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char home[] = "/tmp/bench-link-XXXXXX";
    if (!mkdtemp(home)) return 1;
    // Set before the fork so that the child inherits it and both sides build the same echo path.
    setenv("ORBEL_HOME", home, 1);
    pid_t child = fork();
    // The fork precedes any Qt object, so each process creates its own application; serve() never
    // returns here.
    if (child == 0) serve();
    describe();
    // Ready once both sockets answer.
    for (int i = 0; i < 500; ++i) {
        // The child publishes the class before it listens, so the echo socket's presence implies
        // the class is published too. The wait is at most 500 sleeps of 10 ms, about 5 s.
        if (std::filesystem::exists(std::filesystem::path(home) / "echo")) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int qargc = 1;
    char name[] = "bench_link";
    char* qargv[] = {name, nullptr};
    QCoreApplication app(qargc, qargv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The child's event loop has no quit of its own; it is reaped before its folder is deleted.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::filesystem::remove_all(home);
    return 0;
}
