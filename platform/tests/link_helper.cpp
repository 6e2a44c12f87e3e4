// The serving process of the link's tests: publishes the fake server and runs the Qt loop
// until killed, or until its parent is gone.
#include <QApplication>
#include <QTimer>
#include <QThread>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/com/classreg.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/win/loop.h"
#include "platform/window/host.h"
#include "link_fake.h"

using namespace link_fake;

namespace {

// Filled in by the registration in main; the kRevoke command and the end of main both use it.
DWORD cookie = 0;
// Set in a signal handler, hence the type; the timer in main reads it, since quitting Qt from the
// handler itself is not allowed there.
volatile sig_atomic_t stopAsked = 0;
// Calls received, without the two commands that merely ask for figures.
std::uint32_t calls = 0;
// How many kNest loops are running inside each other now.
int depth = 0;
// One flag for every depth: it stays true after an inner loop ends, so the outer loops end on it
// too.
bool unnest = false;

// The served object. Its state is in the variables above, so all instances share one set of
// counters.
class FakeServer final : public ObjectBase<FakeServer, IFakeServer> {
public:
    static InterfaceMap interface_map() {
        static constexpr InterfaceEntry map[] = {own<FakeServer, IFakeServer>(IID_IFakeServer)};
        return map;
    }
    HRESULT Render(std::uint8_t* view64, const std::uint8_t* mode8, std::uint8_t* options10) override {
        ++calls;
        // The call is counted first and then refused if it did not arrive on the application's
        // thread.
        if (QThread::currentThread() != qApp->thread()) return E_UNEXPECTED;
        renderRecords(view64, mode8, options10);
        return S_OK;
    }
    HRESULT Ping() override {
        ++calls;
        return S_OK;
    }
    HRESULT Control(const std::uint8_t* command, std::uint8_t* answer) override {
        // Two little-endian numbers: the bytes 03 00 00 00 F4 01 00 00 mean kNest for 500 ms.
        std::uint32_t what = le32(command), arg = le32(command + 4);
        // Asking for figures must not change them.
        if (what != kCounts && what != kNestDepth) ++calls;
        std::uint32_t a = 0, b = 0;
        switch (what) {
        case kCounts:
            a = calls;
            b = static_cast<std::uint32_t>(remote::served_object_count());
            break;
        case kHang: std::this_thread::sleep_for(std::chrono::milliseconds(arg)); break;
        case kNest: {
            // This call is already counted, so the difference holds just what was served inside:
            // two pings and the kUnnest give 3.
            std::uint32_t before = calls;
            ++depth;
            unnest = false;
            auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(arg);
            while (!unnest && std::chrono::steady_clock::now() < end) {
                // Sleeps briefly when nothing was waiting, so that the loop does not spin.
                if (!platform::win::MessageLoop::pumpOnce()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            --depth;
            a = calls - before;
            b = unnest ? 1 : 0;
            break;
        }
        case kUnnest: unnest = true; break;
        // Leaves before the answer is written, as an unknown command does.
        case kRevoke: return CoRevokeClassObject(cookie);
        case kNestDepth: a = static_cast<std::uint32_t>(depth); break;
        default: return E_INVALIDARG;
        }
        putLe32(answer, a);
        putLe32(answer + 4, b);
        return S_OK;
    }
};

// Makes a new server for each request; locking it has no effect.
class FakeFactory final : public ObjectBase<FakeFactory, IClassFactory> {
public:
    static InterfaceMap interface_map() {
        static constexpr InterfaceEntry map[] = {own<FakeFactory, IClassFactory>(IID_IClassFactory)};
        return map;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        // The temporary pointer gives up its reference at the end of the statement, so the object
        // lives on only if the query succeeded.
        return make_object<FakeServer>()->QueryInterface(iid, out);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before QApplication is built, which picks its platform then; a value already
    // set is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    platform::win::installQtLoopHost();
    // Stops one short of the end, so an option always has a value after it.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--peer-uid") == 0) remote::set_peer_uid_for_tests(std::atol(argv[i + 1]));
    // Described before the class is registered, so a caller finds the interface ready.
    describe();
    Ptr<FakeFactory> factory = make_object<FakeFactory>();
    HRESULT hr = CoRegisterClassObject(CLSID_FakeServer, factory.get(), CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    std::printf("%s\n", SUCCEEDED(hr) ? "ready" : "failed");
    // Output to a pipe is buffered in blocks; without the flush a waiting parent would not see the
    // line.
    std::fflush(stdout);
    if (FAILED(hr)) return 1;
    // Never outlive the test that started us.
    // SIGTERM ends the loop cleanly, so that leak checks run at exit.
    pid_t parent = ::getppid();
    ::signal(SIGTERM, [](int) { stopAsked = 1; });
    // Looks every 50 ms; a changed parent id means that the parent has gone.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [parent] {
        if (::getppid() != parent || stopAsked) QCoreApplication::quit();
    });
    watch.start(50);
    int rc = app.exec();
    CoRevokeClassObject(cookie);
    return rc;
}
