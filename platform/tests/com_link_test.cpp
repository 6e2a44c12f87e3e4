// The local-server link against a serving process (link_helper): records across, the UI
// loops of both sides, failures, and what the server accepts from a peer.
#include <QApplication>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "link_fake.h"
#include "platform/com/callfilter.h"
#include "platform/com/classreg.h"
#include "platform/com/factory.h"
#include "platform/com/runtime.h"
#include "platform/sys/sys.h"
#include "platform/win/loop.h"
#include "platform/window/host.h"

extern char** environ;

using namespace link_fake;
using namespace std::chrono_literals;

namespace com_link_test {

namespace fs = std::filesystem;

QApplication& app() {
    static int argc = 1;
    static char name[] = "platform_link_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        auto* made = new QApplication(argc, argv);
        platform::win::installQtLoopHost();
        return made;
    }();
    return *a;
}

fs::path socketPath() { return platform::sys::dataFolder() / "run" / CLSID_FakeServer.to_string(); }

// A serving process for one test; killed and reaped at the end.
class Helper {
public:
    explicit Helper(std::vector<std::string> args = {}) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> all{LINK_HELPER};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, LINK_HELPER, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string said;
        pollfd p{out[0], POLLIN, 0};
        for (auto end = std::chrono::steady_clock::now() + 20s; pid_ > 0 && said.find('\n') == std::string::npos &&
                                                                  std::chrono::steady_clock::now() < end;) {
            if (::poll(&p, 1, 100) <= 0) continue;
            char c[64];
            ssize_t n = ::read(out[0], c, sizeof c);
            if (n <= 0) break;
            said.append(c, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        ready_ = said.rfind("ready", 0) == 0;
    }
    ~Helper() { kill(); }
    bool ready() const { return ready_; }
    // Asks the helper to end its loop and exit; its exit status (-1 when it had to be killed).
    int stop() {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        kill();
        return -1;
    }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

Ptr<IFakeServer> createFake(HRESULT* result = nullptr) {
    Ptr<IFakeServer> fake;
    HRESULT hr = CoCreateInstance(CLSID_FakeServer, nullptr, CLSCTX_LOCAL_SERVER, IID_IFakeServer, fake.put_void());
    if (result) *result = hr;
    return fake;
}

std::array<std::uint32_t, 2> control(IFakeServer* fake, std::uint32_t what, std::uint32_t arg = 0,
                                     HRESULT* result = nullptr) {
    std::uint8_t command[8], answer[8] = {};
    putLe32(command, what);
    putLe32(command + 4, arg);
    HRESULT hr = fake->Control(command, answer);
    if (result) *result = hr;
    return {le32(answer), le32(answer + 4)};
}

// Releases travel one way: the server's count settles shortly after.
std::uint32_t objectsOnceSettled(IFakeServer* fake, std::uint32_t want) {
    std::uint32_t now = control(fake, kCounts)[1];
    for (auto end = std::chrono::steady_clock::now() + 5s; now != want && std::chrono::steady_clock::now() < end;)
        now = control(fake, kCounts)[1];
    return now;
}

class Link : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        describe();
        RemoteProxy::set_call_timeout(10s);
    }
    void TearDown() override { RemoteProxy::set_call_timeout(30s); }
};

TEST_F(Link, RecordsCrossByteForByteWhileTheCallerHandlesNoUiEvent) {
    Helper helper;
    ASSERT_TRUE(helper.ready());
    HRESULT hr = E_FAIL;
    Ptr<IFakeServer> fake = createFake(&hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(fake);

    std::uint8_t view[64], mode[8], options[10];
    for (int i = 0; i < 64; ++i) view[i] = static_cast<std::uint8_t>(i * 7 + 1);
    for (int i = 0; i < 8; ++i) mode[i] = static_cast<std::uint8_t>(0x80 + i);
    for (int i = 0; i < 10; ++i) options[i] = static_cast<std::uint8_t>(0xA0 + i);
    std::uint8_t wantView[64], wantMode[8], wantOptions[10];
    std::memcpy(wantView, view, 64);
    std::memcpy(wantMode, mode, 8);
    std::memcpy(wantOptions, options, 10);
    renderRecords(wantView, wantMode, wantOptions);

    // Posted before the call, handled only after it.
    bool ran = false;
    platform::win::MessageLoop::post([&] { ran = true; });
    EXPECT_EQ(fake->Render(view, mode, options), S_OK);
    EXPECT_FALSE(ran);
    EXPECT_EQ(std::memcmp(view, wantView, 64), 0);
    EXPECT_EQ(std::memcmp(mode, wantMode, 8), 0);
    EXPECT_EQ(std::memcmp(options, wantOptions, 10), 0);
    EXPECT_EQ(fake->Ping(), S_OK);
    EXPECT_FALSE(ran);
    for (int i = 0; i < 50 && !ran; ++i) platform::win::MessageLoop::pumpOnce();
    EXPECT_TRUE(ran);

    // IUnknown is the proxy's own: counts, identity, described interfaces only.
    EXPECT_EQ(fake->AddRef(), 2u);
    EXPECT_EQ(fake->Release(), 1u);
    Ptr<IUnknown> same = Ptr<IUnknown>::query(fake.get(), IID_IUnknown);
    EXPECT_TRUE(same);
    EXPECT_FALSE(Ptr<IUnknown>::query(fake.get(), IID_IClassFactory));

    // Through the class object: one more object on the server, gone with its proxy.
    Ptr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_FakeServer, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory, factory.put_void()),
              S_OK);
    Ptr<IFakeServer> second;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IFakeServer, second.put_void()), S_OK);
    Ptr<IUnknown> undescribed;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, undescribed.put_void()), E_NOINTERFACE);
    EXPECT_EQ(control(fake.get(), kCounts)[1], 2u);
    second.reset();
    EXPECT_EQ(objectsOnceSettled(fake.get(), 1), 1u);
}

TEST_F(Link, ServerAnswersInsideItsNestedLoop) {
    Helper helper;
    ASSERT_TRUE(helper.ready());
    Ptr<IFakeServer> nester = createFake();
    Ptr<IFakeServer> caller = createFake();
    ASSERT_TRUE(nester && caller);
    std::array<std::uint32_t, 2> nested{};
    HRESULT nestResult = E_FAIL;
    std::thread t([&] { nested = control(nester.get(), kNest, 8000, &nestResult); });
    bool inside = false;
    for (auto end = std::chrono::steady_clock::now() + 8s; !inside && std::chrono::steady_clock::now() < end;)
        inside = control(caller.get(), kNestDepth)[0] == 1;
    EXPECT_TRUE(inside);
    EXPECT_EQ(caller->Ping(), S_OK);
    control(caller.get(), kUnnest);
    t.join();
    EXPECT_EQ(nestResult, S_OK);
    EXPECT_EQ(nested[0], 2u);  // Ping and Unnest, both served inside
    EXPECT_EQ(nested[1], 1u);
}

TEST_F(Link, FailuresGiveTheirCodes) {
    const struct {
        const char* what;
        std::function<HRESULT()> run;
        HRESULT expected;
    } cases[] = {
        {"killed server",
         [] {
             Helper helper;
             Ptr<IFakeServer> fake = createFake();
             if (!fake) return E_FAIL;
             helper.kill();
             return fake->Ping();
         },
         RPC_E_DISCONNECTED},
        {"revoked class",
         [] {
             Helper helper;
             Ptr<IFakeServer> fake = createFake();
             if (!fake) return E_FAIL;
             HRESULT revoked = E_FAIL;
             control(fake.get(), kRevoke, 0, &revoked);
             if (revoked != S_OK || fs::exists(socketPath())) return E_FAIL;
             HRESULT hr = S_OK;
             createFake(&hr);
             return hr;
         },
         CO_E_SERVER_EXEC_FAILURE},
        {"no server",
         [] {
             HRESULT hr = S_OK;
             createFake(&hr);
             return hr;
         },
         CO_E_SERVER_EXEC_FAILURE},
        {"stale socket, server gone",
         [] {
             {
                 Helper helper;
                 helper.kill();
             }
             HRESULT hr = S_OK;
             createFake(&hr);
             return hr;
         },
         CO_E_SERVER_EXEC_FAILURE},
        {"hung server, time-out",
         [] {
             Helper helper;
             Ptr<IFakeServer> fake = createFake();
             if (!fake) return E_FAIL;
             RemoteProxy::set_call_timeout(300ms);
             HRESULT hr = S_OK;
             control(fake.get(), kHang, 3000, &hr);
             RemoteProxy::set_call_timeout(10s);
             return hr;
         },
         RPC_E_CALL_CANCELED},
        {"hung server, the call filter cancels",
         [] {
             Helper helper;
             Ptr<IFakeServer> fake = createFake();
             if (!fake) return E_FAIL;
             Ptr<CallFilter> filter = make_object<CallFilter>(false, true, 200);
             CallFilterScope scope(filter.get());
             HRESULT hr = S_OK;
             control(fake.get(), kHang, 3000, &hr);
             return hr;
         },
         RPC_E_CALL_CANCELED},
        {"peer of another user",
         [] {
             Helper helper({"--peer-uid", std::to_string(::getuid() + 1)});
             HRESULT hr = S_OK;
             createFake(&hr);
             return hr;
         },
         RPC_E_DISCONNECTED},
    };
    for (const auto& c : cases) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.run(), c.expected) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 8s) << c.what;
    }
    EXPECT_EQ(static_cast<std::uint32_t>(CO_E_SERVER_EXEC_FAILURE), 0x80080005u);
}

// ---- what the server takes from a peer, on a bare socket ----

int connectRaw() {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = socketPath().string();
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string frame(std::uint32_t object, std::uint16_t slot, const std::string& records, std::uint32_t callId = 1) {
    std::string f(14, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(f.data());
    putLe32(p, static_cast<std::uint32_t>(10 + records.size()));
    putLe32(p + 4, callId);
    putLe32(p + 8, object);
    p[12] = static_cast<std::uint8_t>(slot);
    p[13] = static_cast<std::uint8_t>(slot >> 8);
    return f + records;
}

// Bytes until `want` arrived or the peer closed (empty then), within 5 s.
std::string readRaw(int fd, std::size_t want) {
    std::string got;
    pollfd p{fd, POLLIN, 0};
    for (auto end = std::chrono::steady_clock::now() + 5s; got.size() < want && std::chrono::steady_clock::now() < end;) {
        if (::poll(&p, 1, 50) <= 0) continue;
        char buf[256];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return {};
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

std::uint32_t createRaw(int fd) {
    std::string iid(16, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(iid.data());
    putLe32(p, IID_IFakeServer.Data1);
    p[4] = static_cast<std::uint8_t>(IID_IFakeServer.Data2);
    p[5] = static_cast<std::uint8_t>(IID_IFakeServer.Data2 >> 8);
    p[6] = static_cast<std::uint8_t>(IID_IFakeServer.Data3);
    p[7] = static_cast<std::uint8_t>(IID_IFakeServer.Data3 >> 8);
    std::memcpy(p + 8, IID_IFakeServer.Data4.data(), 8);
    std::string f = frame(0, 3, iid, 7);
    if (::send(fd, f.data(), f.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(f.size())) return 0;
    std::string reply = readRaw(fd, 16);
    if (reply.size() != 16) return 0;
    auto* r = reinterpret_cast<const std::uint8_t*>(reply.data());
    return le32(r) == 12 && le32(r + 4) == 7 && le32(r + 8) == 0 ? le32(r + 12) : 0;
}

bool closedWithoutReply(int fd) {
    std::string got = readRaw(fd, 1);
    return got.empty();
}

TEST_F(Link, MalformedFramesCloseTheConnectionWithoutACall) {
    Helper helper;
    ASSERT_TRUE(helper.ready());
    Ptr<IFakeServer> fake = createFake();
    ASSERT_TRUE(fake);
    const std::string mode(8, '\x01');
    const struct {
        const char* what;
        std::function<std::string(std::uint32_t id)> bytes;
    } cases[] = {
        {"in record too short", [&](std::uint32_t id) { return frame(id, 3, std::string(64 + 8 + 9, 'x')); }},
        {"in record too long", [&](std::uint32_t id) { return frame(id, 5, std::string(9, 'x')); }},
        {"records on Ping", [&](std::uint32_t id) { return frame(id, 4, "x"); }},
        {"unknown slot", [&](std::uint32_t id) { return frame(id, 6, ""); }},
        {"QueryInterface slot", [&](std::uint32_t id) { return frame(id, 0, std::string(16, '\0')); }},
        {"unknown object", [&](std::uint32_t id) { return frame(id + 100, 4, ""); }},
        {"class object, other slot", [&](std::uint32_t) { return frame(0, 4, ""); }},
        {"shorter than a header", [&](std::uint32_t) { return std::string("\x04\0\0\0abcd", 8); }},
        {"65 KiB frame", [&](std::uint32_t id) { return frame(id, 3, std::string(65 * 1024, 'x')); }},
    };
    for (const auto& c : cases) {
        int fd = connectRaw();
        ASSERT_GE(fd, 0) << c.what;
        std::uint32_t id = createRaw(fd);
        EXPECT_NE(id, 0u) << c.what;
        std::string bytes = c.bytes(id);
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        EXPECT_TRUE(closedWithoutReply(fd)) << c.what;
        ::close(fd);
    }
    // No call reached an object, and the refused connections left none behind.
    std::array<std::uint32_t, 2> counts = control(fake.get(), kCounts);
    EXPECT_EQ(counts[0], 0u);
    EXPECT_EQ(counts[1], 1u);
}

TEST_F(Link, DroppedClientLeavesNoObject) {
    Helper helper;
    ASSERT_TRUE(helper.ready());
    Ptr<IFakeServer> fake = createFake();
    ASSERT_TRUE(fake);
    int fd = connectRaw();
    ASSERT_GE(fd, 0);
    EXPECT_NE(createRaw(fd), 0u);
    EXPECT_NE(createRaw(fd), 0u);
    EXPECT_EQ(control(fake.get(), kCounts)[1], 3u);
    ::close(fd);
    EXPECT_EQ(objectsOnceSettled(fake.get(), 1), 1u);
    // The first proxy's object goes with its release, its connection with it.
    fake.reset();
    Ptr<IFakeServer> last = createFake();
    ASSERT_TRUE(last);
    EXPECT_EQ(objectsOnceSettled(last.get(), 1), 1u);
    // The server ends cleanly (leak-checked in sanitizer builds) with a client still connected.
    EXPECT_EQ(helper.stop(), 0);
    EXPECT_EQ(last->Ping(), RPC_E_DISCONNECTED);
}

// Publication in this process: the socket folder is the user's alone, a stale socket is
// replaced, revocation removes it.
class Factory final : public ObjectBase<Factory, IClassFactory> {
public:
    static InterfaceMap interface_map() {
        static constexpr InterfaceEntry map[] = {own<Factory, IClassFactory>(IID_IClassFactory)};
        return map;
    }
    HRESULT CreateInstance(IUnknown*, REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

TEST_F(Link, PublicationReplacesAStaleSocketAndRevocationRemovesIt) {
    fs::path run = platform::sys::dataFolder() / "run";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::all);  // too open: closed again at publication
    {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::string path = socketPath().string();
        std::memcpy(addr.sun_path, path.c_str(), path.size());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);  // the file stays, nobody behind it
    }
    Ptr<Factory> factory = make_object<Factory>();
    DWORD cookie = 0;
    ASSERT_EQ(LocalClassRegistry::publish(CLSID_FakeServer, factory.get(), REGCLS_MULTIPLEUSE, cookie), S_OK);
    EXPECT_EQ(fs::status(run).permissions() & fs::perms::all, fs::perms::owner_all);
    int fd = connectRaw();
    EXPECT_GE(fd, 0);
    if (fd >= 0) ::close(fd);
    EXPECT_EQ(LocalClassRegistry::revoke(cookie), S_OK);
    EXPECT_FALSE(fs::exists(socketPath()));
}

}  // namespace com_link_test
