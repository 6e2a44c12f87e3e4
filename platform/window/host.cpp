/*
 * Joins Qt's event loop to MessageLoop and answers what the keys, the pointer and the busy cursor
 * are doing at this moment. installQtLoopHost hands over two objects: a key-state source, and a
 * loop host whose wake() queues run(), which does the ready work and then arms one timer for the
 * next due time. Live questions go to a private xcb connection, opened at the first question;
 * without one they read the injected keys and position, which gInjectedLock guards. A peek at
 * pending events shares the peeking_ flag with run(), so that work falling due during the peek is
 * put off.
 */
#include "platform/window/host.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include "platform/sys/sys.h"
#include "platform/win/loop.h"
#include "platform/window/widget.h"
#include "platform/window/window_internal.h"

namespace platform::win {

namespace {

// ---- live input from the X server ----

// A private connection of our own: any thread may read through it while the loop's thread
// is blocked, and Qt's connection is never touched off its thread.
class XServer {
public:
    // The connection is tried once, at the first call, and the outcome is kept: after a failed
    // open every later call returns null as well. C++ makes the initialisation of a local static
    // thread-safe, so first calls from two threads still open one connection. Null is also the
    // answer when Qt runs on another platform plugin than xcb.
    static XServer* instance() {
        static XServer* server = [] {
            if (QGuiApplication::platformName() != QLatin1String("xcb")) return static_cast<XServer*>(nullptr);
            auto* s = new XServer;
            if (!s->open()) {
                delete s;
                return static_cast<XServer*>(nullptr);
            }
            return s;
        }();
        return server;
    }

    // Each call is a round trip to the server. Mouse buttons are not in the keymap, so they are
    // read from the pointer's mask instead.
    bool keyDown(int vk) {
        std::lock_guard guard(lock_);
        if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON) {
            auto* reply = xcb_query_pointer_reply(conn_, xcb_query_pointer(conn_, root_), nullptr);
            if (!reply) return false;
            const std::uint16_t mask = reply->mask;
            std::free(reply);
            if (vk == VK_LBUTTON) return mask & XCB_BUTTON_MASK_1;
            // X numbers the middle button 2 and the right button 3, so the right button is the one
            // left for the last return.
            if (vk == VK_MBUTTON) return mask & XCB_BUTTON_MASK_2;
            return mask & XCB_BUTTON_MASK_3;
        }
        auto* keymap = xcb_query_keymap_reply(conn_, xcb_query_keymap(conn_), nullptr);
        if (!keymap) return false;
        bool down = false;
        // One virtual key can stand for several keysyms, and a keysym can sit on several keycodes;
        // one of them being down is enough.
        for (xcb_keysym_t sym : keysymsOf(vk)) {
            xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, sym);
            // The list ends with XCB_NO_SYMBOL and is null when no key carries the keysym. The
            // keymap holds one bit per keycode: keycode 38 is byte 4, bit 6.
            for (xcb_keycode_t* c = codes; c && *c != XCB_NO_SYMBOL; ++c)
                if (keymap->keys[*c / 8] & (1 << (*c % 8))) down = true;
            std::free(codes);
        }
        std::free(keymap);
        return down;
    }

    // Gives root-window coordinates. On failure x and y keep the values the caller put in.
    bool pointer(int& x, int& y) {
        std::lock_guard guard(lock_);
        auto* reply = xcb_query_pointer_reply(conn_, xcb_query_pointer(conn_, root_), nullptr);
        if (!reply) return false;
        x = reply->root_x;
        y = reply->root_y;
        std::free(reply);
        return true;
    }

    // The watch cursor (the cursor font's glyph 150) on the windows, or their own back.
    void setCursor(const std::vector<std::uint32_t>& windows, bool busy) {
        std::lock_guard guard(lock_);
        // The cursor is made at the first busy request and kept for later ones. The font is needed
        // just to create it, so it is closed again at once.
        if (busy && !watch_) {
            const xcb_font_t font = xcb_generate_id(conn_);
            xcb_open_font(conn_, font, 6, "cursor");
            watch_ = xcb_generate_id(conn_);
            xcb_create_glyph_cursor(conn_, watch_, font, font, 150, 151, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF);
            xcb_close_font(conn_, font);
        }
        // With no cursor of its own a window shows its parent's, until its own is set again.
        const std::uint32_t value = busy ? watch_ : static_cast<std::uint32_t>(XCB_CURSOR_NONE);
        // All requests go out before the first answer is awaited, so ten windows cost about one
        // round trip instead of ten.
        std::vector<xcb_void_cookie_t> asked;
        for (std::uint32_t w : windows)
            asked.push_back(xcb_change_window_attributes_checked(conn_, w, XCB_CW_CURSOR, &value));
        for (xcb_void_cookie_t c : asked)
            if (xcb_generic_error_t* e = xcb_request_check(conn_, c)) {
                // A window that went meanwhile: the others still change.
                sys::debugOutput("busy cursor: the X server refused a window (error " +
                                 std::to_string(e->error_code) + ")\n");
                std::free(e);
            }
    }

private:
    // On false, instance() deletes the object and live input falls back to the injected state.
    bool open() {
        conn_ = xcb_connect(nullptr, nullptr);
        if (!conn_ || xcb_connection_has_error(conn_)) return false;
        const xcb_setup_t* setup = xcb_get_setup(conn_);
        root_ = xcb_setup_roots_iterator(setup).data->root;
        symbols_ = xcb_key_symbols_alloc(conn_);
        return symbols_ != nullptr;
    }

    // Letters map to the unshifted keysym, so 'A' gives 'a' (0x61) whether or not Shift is down.
    // Function keys run in step: VK_F1 + 3 gives 0xFFC1. An unknown key gives an empty list, which
    // keyDown reports as up.
    static std::vector<xcb_keysym_t> keysymsOf(int vk) {
        if (vk >= 'A' && vk <= 'Z') return {static_cast<xcb_keysym_t>('a' + (vk - 'A'))};
        if (vk >= '0' && vk <= '9') return {static_cast<xcb_keysym_t>(vk)};
        if (vk >= VK_F1 && vk < VK_F1 + 24) return {static_cast<xcb_keysym_t>(0xFFBE + (vk - VK_F1))};
        switch (vk) {
        case VK_BACK: return {0xFF08};
        case VK_TAB: return {0xFF09};
        case VK_RETURN: return {0xFF0D, 0xFF8D};
        case VK_ESCAPE: return {0xFF1B};
        case VK_SPACE: return {0x20};
        case VK_PRIOR: return {0xFF55};
        case VK_NEXT: return {0xFF56};
        case VK_END: return {0xFF57};
        case VK_HOME: return {0xFF50};
        case VK_LEFT: return {0xFF51};
        case VK_UP: return {0xFF52};
        case VK_RIGHT: return {0xFF53};
        case VK_DOWN: return {0xFF54};
        case VK_INSERT: return {0xFF63};
        case VK_DELETE: return {0xFFFF};
        // The plain modifier codes join the left and the right key; the L and R codes below name
        // one side.
        case VK_SHIFT: return {0xFFE1, 0xFFE2};
        case VK_LSHIFT: return {0xFFE1};
        case VK_RSHIFT: return {0xFFE2};
        case VK_CONTROL: return {0xFFE3, 0xFFE4};
        case VK_LCONTROL: return {0xFFE3};
        case VK_RCONTROL: return {0xFFE4};
        case VK_MENU: return {0xFFE9, 0xFFEA};
        case VK_LMENU: return {0xFFE9};
        case VK_RMENU: return {0xFFEA};
        default: return {};
        }
    }

    // Held for the whole of each public call, as threads share the connection, the symbol table
    // and the cursor made on first need.
    std::mutex lock_;
    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_key_symbols_t* symbols_ = nullptr;
    xcb_cursor_t watch_ = 0;
};

// ---- injected state (offscreen) ----

std::mutex gInjectedLock;
POINT gInjectedPos;

KeyStateTable& injected() {
    static KeyStateTable t;
    return t;
}

// GetKeyState as of the message handled; GetAsyncKeyState now.
class QtKeyState : public KeyStateSource {
public:
    // The range is checked before the index is used, so codes outside 1 to 255 count as up.
    bool keyDown(int vk) override { return vk > 0 && vk < 256 && detail::messageKeyState().test(static_cast<std::size_t>(vk)); }
    bool asyncKeyDown(int vk) override {
        if (XServer* x = XServer::instance()) return x->keyDown(vk);
        std::lock_guard guard(gInjectedLock);
        return injected().keyDown(vk);
    }
};

// ---- the loop host ----

class QtLoopHost : public LoopHost {
public:
    QtLoopHost() {
        // Single shot, because run() works out a new wait each time it ends.
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { run(); });
    }
    // A notifier given to deleteLater has already left the map, so none is deleted twice.
    ~QtLoopHost() override {
        for (auto& [fd, notifier] : notifiers_) delete notifier;
    }

    bool processEvents() override {
        detail::flushLiveDrawing();
        // The count of queued input before and after tells whether Qt's events brought any,
        // whatever else Qt handled in between.
        const std::uint64_t before = detail::inputQueuedCount();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return detail::inputQueuedCount() != before;
    }

    // A look: Qt's waiting events become queued messages, but nothing queued runs.
    bool eventsPending() override {
        detail::flushLiveDrawing();
        const std::uint64_t before = detail::inputQueuedCount();
        // While this is set, run() starts no work, even if a queued wake or the timer fires inside
        // processEvents.
        peeking_ = true;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        peeking_ = false;
        return detail::inputQueuedCount() != before;
    }

    // One notifier per watched descriptor. A notifier may be dropped from inside its own
    // signal (the watch removed in its callback): it is disabled and deleted later.
    void watchesChanged() override {
        const std::vector<int> fds = MessageLoop::watchedDescriptors();
        // First the notifiers whose descriptor is no longer watched go, then new descriptors get
        // one; those that stay keep theirs.
        for (auto it = notifiers_.begin(); it != notifiers_.end();) {
            if (std::find(fds.begin(), fds.end(), it->first) == fds.end()) {
                it->second->setEnabled(false);
                it->second->deleteLater();
                it = notifiers_.erase(it);
            } else {
                ++it;
            }
        }
        for (int fd : fds) {
            if (notifiers_.count(fd)) continue;
            auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
            QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { MessageLoop::serveReadable(); });
            notifiers_[fd] = notifier;
        }
    }

    void wake() override {
        // Many wakes before the next run() collapse into one queued call: just the first finds the
        // flag clear.
        if (scheduled_.exchange(true)) return;
        // timer_ is the context object, so run() executes on the timer's thread, whichever thread
        // asked.
        QMetaObject::invokeMethod(&timer_, [this] { run(); }, Qt::QueuedConnection);
    }

private:
    void run() {
        // Cleared before the work, so that a wake made while runReady is busy queues another run
        // instead of being lost.
        scheduled_ = false;
        if (peeking_) {
            // Inside a look: run on the next turn of Qt's loop.
            timer_.start(0);
            return;
        }
        MessageLoop::runReady();
        const std::int64_t next = MessageLoop::millisecondsToNextTimer();
        // A negative wait means that no timer is pending, and 0 fires on the next turn. QTimer
        // takes an int, hence the cap.
        if (next >= 0)
            timer_.start(static_cast<int>(std::min<std::int64_t>(next, 0x7FFFFFFF)));
        else
            timer_.stop();
    }

    QTimer timer_;
    std::map<int, QSocketNotifier*> notifiers_;
    std::atomic<bool> scheduled_{false};
    bool peeking_ = false;
};

bool gInstalled = false;
std::atomic<bool> gBusyShown{false};

}  // namespace

// Sets the flag first, then gives the key-state source and the loop host away. The flag is a plain
// bool, so calls must come from one thread.
void installQtLoopHost() {
    if (gInstalled) return;
    gInstalled = true;
    installKeyStateSource(std::make_unique<QtKeyState>());
    installLoopHost(std::make_unique<QtLoopHost>());
}

// The first call may itself open the connection.
bool liveInputFromServer() {
    return XServer::instance() != nullptr;
}

POINT cursorPos() {
    // These zeros are the answer when the server's query fails.
    int x = 0, y = 0;
    detail::liveCursorPos(x, y);
    return {x, y};
}

KeyStateTable& injectedKeys() {
    return injected();
}

void setInjectedCursorPos(POINT screen) {
    std::lock_guard guard(gInjectedLock);
    gInjectedPos = screen;
}

void showBusyCursorFromAnyThread(bool show) {
    if (show && detail::captureHeld()) return;  // a drag keeps its own cursor
    // A repeated request ends here without traffic to the server. A show refused above because of
    // a capture did not change the flag, so the matching hide also ends here if nothing was shown
    // before.
    if (gBusyShown.exchange(show) == show) return;
    // Goes straight to the server, so the cursor changes even while the loop's thread is blocked.
    if (XServer* x = XServer::instance()) x->setCursor(detail::topLevelNativeIds(), show);
    if (!show) {
        // The windows' own cursors come back on the loop's thread, where Qt sets them.
        MessageLoop::post([] {
            for (HWND h : topLevelWindows())
                if (Window* w = Window::fromHandle(h)) w->setCursor(w->cursor());
        });
    }
}

bool busyCursorShown() {
    return gBusyShown;
}

namespace detail {

// False comes just from a failed server query; the injected position is always an answer.
bool liveCursorPos(int& x, int& y) {
    if (XServer* s = XServer::instance()) return s->pointer(x, y);
    std::lock_guard guard(gInjectedLock);
    x = gInjectedPos.x;
    y = gInjectedPos.y;
    return true;
}

}  // namespace detail

}  // namespace platform::win
