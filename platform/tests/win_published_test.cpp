// Windows published to other processes: a helper process of its own publishes a window and
// answers messages; this process sends to it, is sent back to while it waits, sees the
// handle go stale when the helper is killed, and broadcasts to it with a time-out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/sys.h"
#include "platform/win/loop.h"
#include "platform/win/window.h"
#include "win_window_messages.h"

extern char** environ;

using namespace platform::win;
using namespace win_window_messages;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace win_published_test {

fs::path publishedFolder() { return platform::sys::dataFolder() / "run" / "windows"; }
fs::path handleFile(HWND h) { return publishedFolder() / std::to_string(h); }

// A window of this process; it answers kAnswerBack with lParam + 1 and notes the thread and
// the last message. A child one is passed over by broadcasts.
class TestWindow final : public WindowTarget {
public:
    explicit TestWindow(bool child = false) : child_(child) {}
    std::intptr_t deliver(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        ++delivered;
        thread = std::this_thread::get_id();
        last = {message, wParam, lParam};
        return message == kAnswerBack ? lParam + 1 : 0;
    }
    std::intptr_t deliverFromOtherThread(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        return deliver(message, wParam, lParam);
    }
    bool topLevel() const override { return !child_; }
    int delivered = 0;
    std::thread::id thread;
    struct {
        std::uint32_t message = 0;
        std::uintptr_t wParam = 0;
        std::intptr_t lParam = 0;
    } last;

private:
    bool child_;
};

// The helper process, killed and reaped at the end; its handle is what it printed.
class Helper {
public:
    explicit Helper(std::vector<std::string> env = {}, std::string mode = {}) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) vars.emplace_back(*e);
        vars.insert(vars.end(), env.begin(), env.end());
        std::vector<char*> envp;
        for (std::string& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string path = WIN_WINDOW_HELPER;
        char* argv[] = {path.data(), mode.empty() ? nullptr : mode.data(), nullptr};
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string said;
        pollfd p{out[0], POLLIN, 0};
        for (auto end = std::chrono::steady_clock::now() + 20s;
             pid_ > 0 && said.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end;) {
            if (::poll(&p, 1, 100) <= 0) continue;
            char c[64];
            const ssize_t n = ::read(out[0], c, sizeof c);
            if (n <= 0) break;
            said.append(c, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        handle_ = static_cast<HWND>(std::strtoul(said.c_str(), nullptr, 10));
    }
    ~Helper() { kill(); }
    HWND handle() const { return handle_; }
    pid_t pid() const { return pid_; }
    // Whether it exited by itself within a few seconds.
    bool exited() {
        for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    HWND handle_ = 0;
};

std::string readSocketName(HWND h) {
    std::ifstream in(handleFile(h));
    std::string head, pid, name;
    std::getline(in, head);
    std::getline(in, pid);
    std::getline(in, name);
    return name;
}

int connectRaw(const fs::path& p) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, p.c_str(), p.native().size());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class WinPublished : public ::testing::Test {
protected:
    void TearDown() override {
        setWindowPeerUidForTests(-1);
        if (local_) unregisterWindowTarget(local_);
    }
    HWND own() {
        if (!local_) local_ = registerWindowTarget(&window_);
        return local_;
    }
    TestWindow window_;
    HWND local_ = 0;
};

TEST_F(WinPublished, OwnWindowKeepsOneHandleOfItsOwnRangeUntilWithdrawn) {
    const HWND local = own();
    const HWND published = PublishWindow(local);
    ASSERT_NE(published, 0u);
    EXPECT_NE(published, local);
    EXPECT_EQ(PublishWindow(local), published);
    EXPECT_EQ(PublishWindow(published), published);
    EXPECT_LE(published, 0x7FFFFFFFu);  // a positive 32-bit long
    EXPECT_EQ(std::to_string(published), std::to_string(std::stoul(std::to_string(published))));

    // In its own process the published handle is the window itself.
    EXPECT_TRUE(IsWindow(published));
    EXPECT_EQ(SendMessage(published, kAnswerBack, 0, 4), 5);
    EXPECT_EQ(GetWindowProcessId(published), ::getpid());
    EXPECT_EQ(GetWindowProcessId(local), ::getpid());

    // The handle file lies in a folder only the user may open.
    struct stat st{};
    ASSERT_EQ(::stat(publishedFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::exists(handleFile(published)));

    WithdrawWindow(published);
    EXPECT_FALSE(fs::exists(handleFile(published)));
    EXPECT_FALSE(IsWindow(published));
    EXPECT_TRUE(IsWindow(local));
    EXPECT_EQ(GetWindowProcessId(published), 0);

    // A new publication ends with the window.
    const HWND again = PublishWindow(local);
    ASSERT_NE(again, 0u);
    unregisterWindowTarget(local);
    local_ = 0;
    EXPECT_FALSE(fs::exists(handleFile(again)));
    EXPECT_FALSE(IsWindow(again));
    EXPECT_EQ(PublishWindow(local), 0u);
}

TEST_F(WinPublished, LocalHandlesNeverTakeThePublishedRange) {
    // Through more than every generation of one slot: the handles wrap below bit 30.
    TestWindow w;
    HWND previous = 0;
    for (int i = 0; i < 2100; ++i) {
        const HWND h = registerWindowTarget(&w);
        ASSERT_NE(h, 0u);
        ASSERT_EQ(h & 0xC0000000u, 0u) << h;
        if (previous != h) {
            EXPECT_FALSE(IsWindow(previous));
        }
        unregisterWindowTarget(h);
        previous = h;
    }
}

TEST_F(WinPublished, AnotherProcessAnswersAndIsSentBackToWhileTheSenderWaits) {
    Helper helper;
    const HWND remote = helper.handle();
    ASSERT_NE(remote, 0u);
    EXPECT_TRUE(IsWindow(remote));
    EXPECT_EQ(GetWindowProcessId(remote), helper.pid());
    EXPECT_EQ(SendMessage(remote, kAdd, 2, 40), 42);
    EXPECT_EQ(SendMessage(remote, kAdd, 0, -7), -7);
    EXPECT_FALSE(PostMessage(remote, kAdd, 1, 1));  // posting stays within a process

    // The helper sends back to this process's window while this thread waits in its send;
    // the window procedure runs on this (the loop's) thread.
    const HWND mine = PublishWindow(own());
    ASSERT_NE(mine, 0u);
    EXPECT_EQ(SendMessage(remote, kCallBack, mine, 5), 60);
    EXPECT_EQ(window_.delivered, 1);
    EXPECT_EQ(window_.thread, std::this_thread::get_id());

    EXPECT_EQ(SendMessage(remote, kQuit, 0, 0), 7);
    EXPECT_TRUE(helper.exited());
    // It withdrew its window as it ended.
    EXPECT_FALSE(fs::exists(handleFile(remote)));
    EXPECT_FALSE(IsWindow(remote));
}

TEST_F(WinPublished, AQtOwnerDeliversOnItsUserInterfaceThread) {
    Helper helper({"QT_QPA_PLATFORM=offscreen"}, "--qt");
    const HWND remote = helper.handle();
    ASSERT_NE(remote, 0u);
    EXPECT_EQ(SendMessage(remote, kOnUiThread, 0, 0), 1);
    const HWND mine = PublishWindow(own());
    EXPECT_EQ(SendMessage(remote, kCallBack, mine, 1), 20);
    EXPECT_EQ(SendMessage(remote, kQuit, 0, 0), 7);
    EXPECT_TRUE(helper.exited());
    EXPECT_FALSE(fs::exists(handleFile(remote)));
}

TEST_F(WinPublished, KilledOwnerLeavesAStaleHandleThatIsForgotten) {
    Helper helper;
    const HWND remote = helper.handle();
    ASSERT_NE(remote, 0u);
    ASSERT_EQ(SendMessage(remote, kAdd, 1, 1), 2);
    helper.kill();
    ASSERT_TRUE(fs::exists(handleFile(remote)));  // a killed process removes nothing
    EXPECT_EQ(SendMessage(remote, kAdd, 1, 1), 0);
    EXPECT_FALSE(fs::exists(handleFile(remote)));
    EXPECT_FALSE(IsWindow(remote));
    EXPECT_EQ(GetWindowProcessId(remote), 0);
}

TEST_F(WinPublished, OwnerKilledDuringTheSendAnswersZero) {
    Helper helper;
    const HWND remote = helper.handle();
    ASSERT_NE(remote, 0u);
    std::thread killer([pid = helper.pid()] {
        std::this_thread::sleep_for(200ms);
        ::kill(pid, SIGKILL);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendMessage(remote, kHang, 0, 20000), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    killer.join();
    helper.kill();
    EXPECT_FALSE(IsWindow(remote));
    EXPECT_FALSE(fs::exists(handleFile(remote)));
}

TEST_F(WinPublished, ForgedHandlesAndGarbageFilesFindNothing) {
    Helper helper;  // makes the folder and a live socket
    ASSERT_NE(helper.handle(), 0u);
    const std::string liveSocket = readSocketName(helper.handle());
    ASSERT_FALSE(liveSocket.empty());
    struct Case {
        const char* what;
        std::optional<std::string> text;  // none: no file
        bool removed;      // forgotten as stale
    };
    const Case cases[] = {
        {"no file", std::nullopt, false},
        {"empty", "", false},
        {"other text", "hello\n", false},
        {"no socket line", "orbel-window\n123\n", false},
        {"pid not a number", "orbel-window\n12x\n" + liveSocket + "\n", false},
        {"socket outside the folder", "orbel-window\n1\n../windows/" + liveSocket + "\n", false},
        {"hidden socket name", "orbel-window\n1\n.x\n", false},
        {"trailing bytes", "orbel-window\n1\n" + liveSocket + "\nmore", false},
        {"nobody listens", "orbel-window\n999999\nw1.deadbeef\n", true},
    };
    HWND forged = 0x40000123u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++forged;
        if (c.text) std::ofstream(handleFile(forged), std::ios::binary) << *c.text;
        EXPECT_EQ(SendMessage(forged, kAdd, 1, 1), 0);
        EXPECT_FALSE(IsWindow(forged));
        EXPECT_EQ(GetWindowProcessId(forged), 0);
        if (c.text) {
            EXPECT_EQ(fs::exists(handleFile(forged)), !c.removed);
        }
    }
    // A live owner asked for a handle it never published: the file is a leftover.
    const HWND leftover = 0x40000200u;
    std::ofstream(handleFile(leftover)) << "orbel-window\n" << helper.pid() << "\n" << liveSocket << "\n";
    EXPECT_EQ(SendMessage(leftover, kAdd, 1, 1), 0);
    EXPECT_FALSE(fs::exists(handleFile(leftover)));

    // Handles outside the published range are this process's only.
    for (HWND h : {0u, 1u, 0x3FFFFFFFu, 0x80000001u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(IsWindow(h)) << h;
        EXPECT_EQ(SendMessage(h, kAdd, 1, 1), 0) << h;
    }
    // The helper is unharmed.
    EXPECT_EQ(SendMessage(helper.handle(), kAdd, 3, 4), 7);
}

TEST_F(WinPublished, HalfWrittenRequestsAndDroppedPeersLeaveTheOwnerServing) {
    Helper helper;
    const HWND remote = helper.handle();
    ASSERT_NE(remote, 0u);
    const fs::path socket = publishedFolder() / readSocketName(remote);
    // A peer that says part of a request and hangs up, one that says garbage, one that keeps
    // silent and open.
    const int cut = connectRaw(socket);
    ASSERT_GE(cut, 0);
    ASSERT_EQ(::write(cut, "\x52\x57\x42", 3), 3);
    ::close(cut);
    const int garbage = connectRaw(socket);
    ASSERT_GE(garbage, 0);
    const std::string junk(32, '\xAB');
    ASSERT_EQ(::write(garbage, junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
    char reply[16];
    EXPECT_EQ(::read(garbage, reply, sizeof reply), 0);  // dropped without an answer
    ::close(garbage);
    const int silent = connectRaw(socket);
    ASSERT_GE(silent, 0);
    EXPECT_EQ(SendMessage(remote, kAdd, 20, 22), 42);
    ::close(silent);
    EXPECT_EQ(SendMessage(remote, kAdd, 1, 2), 3);
}

TEST_F(WinPublished, PeersOfAnotherUserAreRefused) {
    // This process takes the helper for another user's: it says nothing to it.
    {
        Helper helper;
        ASSERT_NE(helper.handle(), 0u);
        setWindowPeerUidForTests(static_cast<long>(::getuid()) + 1);
        EXPECT_EQ(SendMessage(helper.handle(), kAdd, 1, 1), 0);
        EXPECT_FALSE(IsWindow(helper.handle()));
        setWindowPeerUidForTests(-1);
        EXPECT_TRUE(fs::exists(handleFile(helper.handle())));  // the owner lives: not forgotten
        EXPECT_EQ(SendMessage(helper.handle(), kAdd, 1, 1), 2);
    }
    // The helper takes this process for another user's: it answers nothing.
    Helper refusing({"ORBEL_WIN_HELPER_PEER_UID=" + std::to_string(::getuid() + 1)});
    ASSERT_NE(refusing.handle(), 0u);
    EXPECT_EQ(SendMessage(refusing.handle(), kAdd, 1, 1), 0);
    EXPECT_FALSE(IsWindow(refusing.handle()));
    EXPECT_EQ(GetWindowProcessId(refusing.handle()), 0);
    EXPECT_TRUE(fs::exists(handleFile(refusing.handle())));
}

}  // namespace win_published_test

namespace win_published_test {

std::chrono::milliseconds since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

TEST_F(WinPublished, BroadcastReachesTheTopLevelWindowsHereAndThePublishedOnesElsewhere) {
    Helper helper;
    ASSERT_NE(helper.handle(), 0u);
    // Two top-level windows here, one of them published (reached once, as the window it is),
    // and a child, which a broadcast passes over.
    TestWindow second, child(true);
    ASSERT_NE(PublishWindow(own()), 0u);
    const HWND secondHandle = registerWindowTarget(&second);
    const HWND childHandle = registerWindowTarget(&child);
    // A handle file its owner left behind when it was killed.
    const HWND stale = 0x40000321u;
    std::ofstream(handleFile(stale)) << "orbel-window\n999999\nw1.deadbeef\n";

    const char section[] = "windows";
    const auto sectionParam = reinterpret_cast<std::intptr_t>(section);
    std::uintptr_t result = 99;
    EXPECT_EQ(SendMessageTimeout(HWND_BROADCAST, WM_SETTINGCHANGE, 3, sectionParam, SMTO_ABORTIFHUNG, 1000, &result), 1);
    EXPECT_EQ(result, 0u);
    for (TestWindow* w : {&window_, &second}) {
        EXPECT_EQ(w->delivered, 1);
        EXPECT_EQ(w->last.message, WM_SETTINGCHANGE);
        EXPECT_EQ(w->last.wParam, 3u);
        EXPECT_EQ(w->last.lParam, sectionParam);
    }
    EXPECT_EQ(child.delivered, 0);
    EXPECT_EQ(SendMessage(helper.handle(), kSettingChanges, 0, 0), 1);
    EXPECT_EQ(SendMessage(helper.handle(), kLastSettingWParam, 0, 0), 3);
    // The section name's pointer means nothing there: the helper is told "something changed".
    EXPECT_EQ(SendMessage(helper.handle(), kLastSettingLParam, 0, 0), 0);
    EXPECT_FALSE(fs::exists(handleFile(stale)));

    // Without a result to fill, and with nobody else left: still answered.
    helper.kill();
    EXPECT_EQ(SendMessageTimeout(HWND_BROADCAST, WM_SETTINGCHANGE, 0, 0, SMTO_NORMAL, 1000, nullptr), 1);
    EXPECT_EQ(window_.delivered, 2);
    unregisterWindowTarget(secondHandle);
    unregisterWindowTarget(childHandle);
}

TEST_F(WinPublished, OneWindowWithATimeOutAnswersWhetherItWasAnsweredInTime) {
    Helper helper;
    const HWND remote = helper.handle();
    ASSERT_NE(remote, 0u);
    const HWND mine = PublishWindow(own());
    ASSERT_NE(mine, 0u);
    struct Case {
        const char* what;
        HWND window;
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        std::intptr_t sent;
        std::uintptr_t result;
    };
    const Case cases[] = {
        {"another process's window", remote, kAdd, 2, 40, 1, 42},
        {"sent back to while waiting", remote, kCallBack, mine, 5, 1, 60},
        {"a window here", local_, kAnswerBack, 0, 4, 1, 5},
        {"a window here by its published handle", mine, kAnswerBack, 0, 6, 1, 7},
        {"no window", 0, kAdd, 1, 1, 0, 0},
        {"a forged published handle", 0x40000999u, kAdd, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uintptr_t result = 99;
        EXPECT_EQ(SendMessageTimeout(c.window, c.message, c.wParam, c.lParam, SMTO_NORMAL, 5000, &result), c.sent);
        EXPECT_EQ(result, c.result);
    }

    // SMTO_BLOCK: the sender delivers nothing while it waits, so the helper's send back to it
    // keeps the helper from answering in time; the send back is delivered afterwards.
    const int before = window_.delivered;
    std::uintptr_t result = 99;
    EXPECT_EQ(SendMessageTimeout(remote, kCallBack, mine, 5, SMTO_BLOCK, 300, &result), 0);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(window_.delivered, before);
    for (auto end = std::chrono::steady_clock::now() + 10s;
         window_.delivered == before && std::chrono::steady_clock::now() < end;) {
        if (!MessageLoop::runReady()) std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(window_.delivered, before + 1);
    EXPECT_EQ(SendMessage(remote, kAdd, 1, 2), 3);  // the helper serves on
}

TEST_F(WinPublished, AChildThatNeverAnswersCostsAtMostTheTimeOut) {
    Helper deaf({}, "--deaf");  // three windows, never served
    Helper helper;
    ASSERT_NE(deaf.handle(), 0u);
    ASSERT_NE(helper.handle(), 0u);

    auto start = std::chrono::steady_clock::now();
    std::uintptr_t result = 99;
    EXPECT_EQ(SendMessageTimeout(deaf.handle(), kAdd, 1, 1, SMTO_ABORTIFHUNG, 300, &result), 0);
    EXPECT_EQ(result, 0u);
    EXPECT_GE(since(start), 300ms);
    EXPECT_LT(since(start), 2300ms);
    EXPECT_TRUE(fs::exists(handleFile(deaf.handle())));  // it lives: not forgotten

    // Without SMTO_ABORTIFHUNG each of its windows has the whole time-out...
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendMessageTimeout(HWND_BROADCAST, WM_SETTINGCHANGE, 0, 0, SMTO_NORMAL, 300, &result), 1);
    EXPECT_GE(since(start), 900ms);
    // ...with it, the process is passed over once one time-out has passed.
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendMessageTimeout(HWND_BROADCAST, WM_SETTINGCHANGE, 0, 0, SMTO_ABORTIFHUNG, 1000, &result), 1);
    EXPECT_LT(since(start), 3000ms);
    EXPECT_EQ(SendMessage(helper.handle(), kSettingChanges, 0, 0), 2);
}

}  // namespace win_published_test
