// Messages and timers through the platform's loop, on the manual clock: window timers,
// posts from workers, sends inside handlers, thread timers run by Qt's own loop, and the
// injected live input and busy cursor of offscreen runs.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/sys/clock.h"
#include "platform/win/timers.h"
#include "platform/window/tests/window_testing.h"

using namespace wintest;

namespace {

class Timers : public Windows {
protected:
    void SetUp() override {
        Windows::SetUp();
        MessageLoop::useManualClock(true);
        start_ = platform::sys::tickCount64();
    }
    void TearDown() override {
        Windows::TearDown();
        MessageLoop::useManualClock(false);
    }
    std::uint64_t now() const { return platform::sys::tickCount64() - start_; }

private:
    std::uint64_t start_ = 0;
};

// Lets Qt's own loop run (no pumpOnce) until done or a real second passed.
void runQtUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 1000) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

}  // namespace

TEST_F(Timers, WindowTimersTickRestartAndDieInTheirHandler) {
    const HWND h = make();
    std::vector<std::string> ticks;
    onMessage = [&](HWND hw, const Message& m, bool& handled) {
        handled = m.id == WM_TIMER;
        if (handled) {
            ticks.push_back(std::to_string(m.wParam) + "@" + std::to_string(now()));
            if (m.wParam == 2) KillTimer(hw, 2);  // kill in its own handler
        }
        return std::intptr_t{0};
    };
    EXPECT_EQ(SetTimer(h, 1, 30), 1u);
    EXPECT_EQ(SetTimer(h, 2, 20), 2u);
    MessageLoop::advance(60);
    EXPECT_EQ(ticks, (std::vector<std::string>{"2@20", "1@30", "1@60"}));
    // The same id restarts with the new period, counted from now.
    ticks.clear();
    EXPECT_EQ(SetTimer(h, 1, 50), 1u);
    MessageLoop::advance(100);
    EXPECT_EQ(ticks, (std::vector<std::string>{"1@110", "1@160"}));
    // A loop that did not run for a while gets one tick, not a backlog.
    ticks.clear();
    platform::sys::advanceManualClock(500);
    MessageLoop::pumpOnce();
    EXPECT_EQ(ticks.size(), 1u);
    EXPECT_TRUE(KillTimer(h, 1));
    EXPECT_FALSE(KillTimer(h, 1));
    MessageLoop::advance(200);
    EXPECT_EQ(ticks.size(), 1u);
    // Destroying the window stops its timers.
    SetTimer(h, 3, 10);
    DestroyWindow(h);
    made.clear();
    MessageLoop::advance(50);
    EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(Timers, WorkersPostInOrderAndSendsRunInsideHandlers) {
    const HWND a = make();
    const HWND b = make();
    drain();
    std::vector<std::string> seen;
    onMessage = [&](HWND hw, const Message& m, bool& handled) {
        handled = m.id >= WM_USER;
        if (!handled) return std::intptr_t{0};
        seen.push_back((hw == a ? "a" : "b") + std::to_string(m.id - WM_USER));
        // A synchronous send inside a handler runs at once, re-entering the procedure.
        if (hw == a && m.id == WM_USER + 1) return SendMessage(b, WM_USER + 100, 0, 0) + 1;
        return std::intptr_t{static_cast<std::intptr_t>(m.id - WM_USER)};
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < 50; ++i) PostMessage(w == 0 ? a : b, WM_USER + 1000 + i, 0, 0);
        });
    for (auto& t : workers) t.join();
    EXPECT_TRUE(MessageLoop::inputPending());
    drain();
    std::vector<std::string> fromA, fromB;
    for (const auto& s : seen) (s[0] == 'a' ? fromA : fromB).push_back(s);
    ASSERT_EQ(fromA.size(), 50u);
    ASSERT_EQ(fromB.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(fromA[static_cast<std::size_t>(i)], "a" + std::to_string(1000 + i));
        EXPECT_EQ(fromB[static_cast<std::size_t>(i)], "b" + std::to_string(1000 + i));
    }
    seen.clear();
    EXPECT_EQ(SendMessage(a, WM_USER + 1, 0, 0), 101);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b100"}));
    // A send from another thread waits for the loop's thread to deliver it.
    std::intptr_t answer = 0;
    std::thread worker([&] { answer = SendMessage(b, WM_USER + 7, 0, 0); });
    runQtUntil([&] { return answer != 0; });
    worker.join();
    EXPECT_EQ(answer, 7);
}

TEST_F(Windows, BroadcastsReachTopLevelWindowsOnlyAndWaitBoundedFromWorkers) {
    const HWND top = make();
    const HWND popup = make(WS_POPUP | WS_VISIBLE, 30, 30);
    const HWND child = make(WS_CHILD | WS_VISIBLE, 20, 20, top);
    drain();
    log.clear();
    const char section[] = "windows";
    const auto sectionParam = reinterpret_cast<std::intptr_t>(section);
    std::uintptr_t result = 99;
    EXPECT_EQ(SendMessageTimeout(HWND_BROADCAST, WM_SETTINGCHANGE, 0, sectionParam, SMTO_ABORTIFHUNG, 1000, &result), 1);
    EXPECT_EQ(result, 0u);
    for (HWND h : {top, popup}) {
        ASSERT_EQ(messagesOf(h, WM_SETTINGCHANGE).size(), 1u) << h;
        EXPECT_EQ(messagesOf(h, WM_SETTINGCHANGE)[0].lParam, sectionParam);
    }
    EXPECT_TRUE(messagesOf(child, WM_SETTINGCHANGE).empty());
    // A child made top-level is reached from then on.
    SetParent(child, 0);
    made.push_back(child);
    EXPECT_EQ(SendMessageTimeout(HWND_BROADCAST, WM_SETTINGCHANGE, 0, 0, SMTO_NORMAL, 1000, nullptr), 1);
    EXPECT_EQ(messagesOf(child, WM_SETTINGCHANGE).size(), 1u);

    // From a worker the loop's thread delivers, here.
    log.clear();
    std::thread::id deliveredOn;
    onMessage = [&](HWND, const Message& m, bool& handled) {
        handled = m.id == WM_USER + 4;
        if (m.id == WM_SETTINGCHANGE) deliveredOn = std::this_thread::get_id();
        return std::intptr_t{handled ? 9 : 0};
    };
    std::atomic<bool> done{false};
    std::intptr_t sent = 0;
    std::thread worker([&] {
        sent = SendMessageTimeout(HWND_BROADCAST, WM_SETTINGCHANGE, 7, 0, SMTO_NORMAL, 5000, nullptr);
        done = true;
    });
    runQtUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    for (HWND h : {top, popup, child}) {
        ASSERT_EQ(messagesOf(h, WM_SETTINGCHANGE).size(), 1u) << h;
        EXPECT_EQ(messagesOf(h, WM_SETTINGCHANGE)[0].wParam, 7u);
    }
    // One window, answered in time from a worker...
    done = false;
    worker = std::thread([&] {
        sent = SendMessageTimeout(top, WM_USER + 4, 0, 0, SMTO_NORMAL, 5000, &result);
        done = true;
    });
    runQtUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(result, 9u);
    // ...and not, while the loop's thread is busy: 0 after the time-out, and the window still
    // gets the message when the loop runs.
    std::thread([&] { sent = SendMessageTimeout(top, WM_USER + 4, 0, 0, SMTO_NORMAL, 100, &result); }).join();
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(messagesOf(top, WM_USER + 4).size(), 1u);
    drain();
    EXPECT_EQ(messagesOf(top, WM_USER + 4).size(), 2u);
}

TEST_F(Timers, ThreadTimersFireFromQtsOwnLoop) {
    int fired = 0;
    const std::uintptr_t id = platform::win::startThreadTimer(10, [&](std::uintptr_t) { ++fired; });
    ASSERT_NE(id, 0u);
    platform::sys::advanceManualClock(10);
    runQtUntil([&] { return fired > 0; });  // no pumpOnce
    EXPECT_EQ(fired, 1);
    platform::win::killThreadTimer(id);
    // Posted work too.
    bool ran = false;
    MessageLoop::post([&] { ran = true; });
    runQtUntil([&] { return ran; });
    EXPECT_TRUE(ran);
}

TEST_F(Windows, OffscreenLiveInputReadsTheInjectedState) {
    ASSERT_FALSE(liveInputFromServer());
    injectedKeys().press(VK_ESCAPE);
    EXPECT_TRUE(GetAsyncKeyState(VK_ESCAPE) < 0);
    EXPECT_FALSE(GetKeyState(VK_ESCAPE) < 0) << "no message said so";
    injectedKeys().release(VK_ESCAPE);
    EXPECT_FALSE(GetAsyncKeyState(VK_ESCAPE) < 0);
    setInjectedCursorPos({321, 123});
    POINT p{};
    EXPECT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p, (POINT{321, 123}));
    EXPECT_EQ(cursorPos(), (POINT{321, 123}));
}

TEST_F(Windows, BusyCursorFromAWorkerButNeverUnderCapture) {
    const HWND h = make();
    drain();
    std::thread([] { showBusyCursorFromAnyThread(true); }).join();
    EXPECT_TRUE(busyCursorShown());
    std::thread([] { showBusyCursorFromAnyThread(false); }).join();
    EXPECT_FALSE(busyCursorShown());
    SetCapture(h);
    std::thread([] { showBusyCursorFromAnyThread(true); }).join();
    EXPECT_FALSE(busyCursorShown());
    ReleaseCapture();
    drain();
}

TEST_F(Timers, WatchedDescriptorsAreServedByQtsOwnLoop) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int calls = 0;
    std::uint64_t id = 0;
    id = MessageLoop::watchReadable(fds[0], [&] {
        char b[8];
        (void)!::read(fds[0], b, sizeof b);
        if (++calls == 2) MessageLoop::removeWatch(id);  // from inside its own callback
    });
    ASSERT_NE(id, 0u);
    for (int round = 1; round <= 3; ++round) {
        ASSERT_EQ(::write(fds[1], "x", 1), 1);
        runQtUntil([&] { return calls >= round; });
    }
    // The third byte found no watch; a turn leaves it alone too.
    MessageLoop::pumpOnce();
    EXPECT_EQ(calls, 2);
    ::close(fds[0]);
    ::close(fds[1]);
}
