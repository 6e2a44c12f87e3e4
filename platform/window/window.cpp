/*
 * Implements window handles on top of Qt widgets. Qt events become messages posted to the loop;
 * deliver() gives a message to windowProc and, if that leaves it unhandled, to defaultProc.
 * Drawing goes into a retained image that paintEvent copies to the screen, while invalid areas
 * gather in an update region until one posted paint turn sends WM_PAINT. Focus, capture, window
 * order and timers are shared through g(), which has no lock. A procedure may destroy its own
 * window while answering, so much of the code keeps the handle and looks it up again after a send.
 */
#include "platform/window/window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <utility>

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QProxyStyle>
#include <QScrollBar>
#include <QTabletEvent>

#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/syscolours.h"
#include "platform/sys/clock.h"
#include "platform/sys/sys.h"
#include "platform/win/handle_table.h"
#include "platform/win/keystate.h"
#include "platform/win/loop.h"
#include "platform/win/metrics.h"
#include "platform/win/timers.h"
#include "platform/window/window_internal.h"

namespace platform::win {

namespace {

constexpr int kScrollBarSize = 16;  // SM_CXVSCROLL, SM_CYHSCROLL

// State shared by all windows. Nothing here is locked; the values below that are atomic or stand
// under gNativeLock are kept apart for that reason.
struct Globals {
    std::map<std::string, std::shared_ptr<WindowClass>> classes;  // by lower-case name
    // A live window stands either here or in its parent's children list, and SetParent moves it
    // from one to the other. Position in the list is the stacking order that GetWindow and
    // WindowFromPoint go by.
    std::vector<HWND> topOrder;                                   // top-level windows, front first
    HWND focus = 0;
    HWND capture = 0;
    HWND hover = 0;  // the window the pointer was last over
    bool paintPosted = false;
    // Timer ids belong to the window, so two windows can both have a timer 1; the pair keeps them
    // apart. destroyTree stops and removes the entries of a window that goes away.
    std::map<std::pair<HWND, std::uintptr_t>, std::uintptr_t> timers;  // window timer -> thread timer
    std::bitset<256> keys;                                             // as of the message handled
    // The last press, for double clicks.
    HWND lastDownWindow = 0;
    std::uint32_t lastDownMessage = 0;
    std::uint64_t lastDownTime = 0;
    QPoint lastDownScreen;
};

Globals& g() {
    static Globals s;
    return s;
}

// Says whether g().capture is set, in a form that can be read without touching g(). SetCapture and
// ReleaseCapture change the two together, so capture must not be cleared by plain assignment.
std::atomic<bool> gCaptureHeld{false};
std::atomic<std::uint64_t> gInputQueued{0};
// The extra information of the input message being delivered, and the pen service's filter.
std::intptr_t gMessageExtraInfo = 0;
PenInputFilter gPenInputFilter;
// Guards gNativeIds, the native ids of shown top-level windows by handle. ShowWindow adds an entry
// on the xcb platform; hiding or destroying the window removes it.
std::mutex gNativeLock;
std::vector<std::pair<HWND, std::uint32_t>> gNativeIds;

// The offscreen platform has no pointer grabs and no stacking of top-level windows.
bool offscreen() {
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

QRect toQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// QRect::right() is the last pixel inside, one less than a RECT's right, so the far sides are
// computed from width and height. {10, 20, 110, 100} becomes a QRect at (10, 20) of 100 by 80 and
// comes back unchanged.
RECT toRect(const QRect& q) {
    return {q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
}

// The brush of a class: a number from 1 to 31 is a system colour plus one.
void fillWithBrush(gdi::DeviceContext& dc, HBRUSH brush, const RECT& r) {
    // A class brush of 6 means system colour 5. The solid brush made for it lives only for this
    // fill, while a real brush handle stays with its owner.
    if (brush > 0 && brush <= 31) {
        const gdi::Handle solid = gdi::CreateSolidBrush(gdi::GetSysColor(static_cast<int>(brush - 1)));
        dc.FillRect(r, solid);
        gdi::DeleteObject(solid);
        return;
    }
    dc.FillRect(r, brush);
}

// Codes outside 1 to 255 are ignored, so the 0 that stands for an unknown key sets no bit.
void setKeyBit(int vk, bool down) {
    if (vk > 0 && vk < 256) g().keys.set(static_cast<std::size_t>(vk), down);
}

// The key state a Qt event shows: buttons and modifiers.
void takeKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    setKeyBit(VK_LBUTTON, buttons & Qt::LeftButton);
    setKeyBit(VK_RBUTTON, buttons & Qt::RightButton);
    setKeyBit(VK_MBUTTON, buttons & Qt::MiddleButton);
    setKeyBit(VK_SHIFT, mods & Qt::ShiftModifier);
    setKeyBit(VK_CONTROL, mods & Qt::ControlModifier);
    setKeyBit(VK_MENU, mods & Qt::AltModifier);
}


// The character of WM_CHAR: Ctrl with a letter gives 1-26, as the keyboard driver does.
int charOfKeyEvent(const QKeyEvent& e) {
    const int key = e.key();
    const auto mods = e.modifiers();
    // Ctrl+C gives 3. With Alt held as well the event's text is used instead, since AltGr can be
    // reported as Ctrl with Alt and has to give the character that was typed.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return key - Qt::Key_A + 1;
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
    }
    const QString text = e.text();
    if (text.isEmpty()) return 0;
    // toUcs4 joins surrogate pairs, so a character beyond the basic plane arrives as one code
    // point. Of a longer text only the first character counts. Control characters and 127 give 0,
    // which keyEvent takes as no WM_CHAR.
    const char32_t c = text.toUcs4().value(0);
    return c >= 32 && c != 127 ? static_cast<int>(c) : 0;
}

struct CursorEntry {
    int id = 0;
    bool shared = true;
    // A module cursor's picture (alpha from its mask) and hot spot.
    QImage picture;
    int hotX = 0;
    int hotY = 0;
};

// The table holds plain pointers. The entries are owned by the static lists inside the two
// LoadCursor functions, which only grow, so a pointer found here stays valid.
HandleTable<CursorEntry>& cursors() {
    static HandleTable<CursorEntry> t;
    return t;
}

HCURSOR gCurrentCursor = 0;

QCursor shapeOf(HCURSOR c) {
    // Handle 0 and unknown handles give a blank cursor, which is how SetCursor(0) hides the
    // pointer. The picture is tested before the id, because a module cursor's id is a number
    // within its module and may equal that of a system shape.
    const CursorEntry* e = cursors().find(c);
    if (!e) return Qt::BlankCursor;
    if (!e->picture.isNull()) return QCursor(QPixmap::fromImage(e->picture), e->hotX, e->hotY);
    switch (e->id) {
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    default: return Qt::ArrowCursor;
    }
}

}  // namespace

// Letters, digits and function keys are consecutive in both numberings, so an offset is enough: F5
// gives VK_F1 + 4. A key without an entry gives 0; keyEvent then sends no WM_KEYDOWN or WM_KEYUP
// for it, though its text may still make a WM_CHAR.
int vkOfQtKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    default: return 0;
    }
}

// ---- the window's own state ----

class ScrollBarWidget;

// What the handle table points at: createWindow registers this object's address, and fromHandle
// casts back to it to reach the widget q. Changes made through handles are written here first, and
// placeWidget and layout then carry them to Qt.
struct Window::Private : WindowTarget {
    explicit Private(Window* w) : q(w) {}

    Window* q;
    std::shared_ptr<WindowClass> cls;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    HWND parent = 0;
    HWND owner = 0;
    std::vector<HWND> children;  // front first
    bool systemOwned = false;
    std::intptr_t id = 0;  // GWL_ID: a child's number in its parent's notifications
    bool enabled = true;
    bool shown = false;
    QPoint pos;    // in the parent's client area, or on the screen
    QSize size;    // the whole window
    // layout compares the new client size with this one to decide whether the image must be
    // rebuilt, and works out from it what the window gained.
    QSize client;  // as last laid out
    // In client coordinates, and kept within the client area by invalidate and layout. While it is
    // not empty the window is due a WM_PAINT.
    QRegion update;
    // Set once some invalidation since the last paint has asked for erasing. BeginPaint turns it
    // into a WM_ERASEBKGND.
    bool erase = false;
    // Owns the device contexts given out by BeginPaint and GetDC. EndPaint and ReleaseDC end one
    // by erasing its entry, and DestroyWindow clears whatever is left.
    std::map<HDC, std::unique_ptr<gdi::DeviceContext>> dcs;
    // While this is above 0, flushLiveDrawing shows the window's drawing from time to time without
    // waiting for ReleaseDC.
    std::size_t windowDcs = 0;  // GetDC device contexts among them
    std::chrono::steady_clock::time_point lastFlush;
    // Indexed by SB_HORZ and SB_VERT, so a bar number from a caller must pass validBar first. The
    // position is the one the window set; the Qt widget follows it and does not write its own
    // value back.
    struct Bar {
        int minimum = 0;
        int maximum = 100;
        int position = 0;
        bool shown = false;
        QScrollBar* widget = nullptr;
        int trackPosition = 0;
    } bars[2];

    // The thickness on each side: 1 for WS_BORDER plus 2 for WS_EX_CLIENTEDGE, so 3 with both.
    int border() const {
        return ((style & WS_BORDER) ? 1 : 0) + ((exStyle & WS_EX_CLIENTEDGE) ? 2 : 0);
    }
    QPoint clientOrigin() const { return {border(), border()}; }
    // A 100 by 80 window with both borders and a vertical bar has a client area 100 - 6 - 16 = 78
    // wide and 80 - 6 = 74 high. A window smaller than its frame gets 0, not a negative size.
    QSize clientSize() const {
        const int b = border();
        const int w = size.width() - 2 * b - (bars[SB_VERT].shown ? kScrollBarSize : 0);
        const int h = size.height() - 2 * b - (bars[SB_HORZ].shown ? kScrollBarSize : 0);
        return {std::max(0, w), std::max(0, h)};
    }
    QRect clientRect() const { return QRect(QPoint(0, 0), clientSize()); }

    std::intptr_t deliver(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    std::intptr_t deliverFromOtherThread(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        // By handle: the window may be gone by the time the loop's thread gets to it.
        const HWND window = q->handle_;
        // The caller waits until the loop's thread has set the answer. That wait keeps the promise
        // alive for the lambda, which holds it by reference. The loop's own thread must not come
        // here, as it would wait for itself.
        std::promise<std::intptr_t> answer;
        auto future = answer.get_future();
        MessageLoop::post([&answer, window, message, wParam, lParam] {
            answer.set_value(SendMessage(window, message, wParam, lParam));
        });
        return future.get();
    }

    bool topLevel() const override { return !(style & WS_CHILD); }

    void forgetHandle() { q->handle_ = 0; }
    void placeWidget();
    void layout(bool notify);
    void invalidate(const QRegion& r, bool eraseToo);
    void showNow(const QRegion& clientRegion);
    void postInput(HWND target, std::vector<Message> messages, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods,
                   int keyVk, bool keyDown, std::intptr_t extraInfo = 0);
    void mouseEvent(QMouseEvent* e, std::intptr_t extraInfo = 0);
    void tabletEvent(QTabletEvent* e);
    void keyEvent(QKeyEvent* e);
    // The buttons whose press this widget has seen and whose release it has not.
    Qt::MouseButtons pressesSeen;
    OverlayPainter overlay;
};

std::intptr_t Window::Private::deliver(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    const Message m{message, wParam, lParam};
    // A procedure has to set this to true for its answer to count. Otherwise the answer is dropped
    // and the default procedure runs and gives its own.
    bool handled = false;
    // Either may destroy the window; the object stays until the loop deletes it.
    const std::intptr_t r = q->windowProc(m, handled);
    return handled ? r : q->defaultProc(m);
}

namespace {

// Null for a dead handle and also for a live target of another kind, such as the desktop, so
// callers need just one test. The pointer should not be relied on across a send; look the handle
// up again.
Window::Private* priv(HWND h) {
    Window* w = Window::fromHandle(h);
    return w ? &w->d() : nullptr;
}

// Sends to a window: the procedure, then the default one.
std::intptr_t send(HWND h, std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
    Window::Private* p = priv(h);
    return p ? p->deliver(message, wParam, lParam) : 0;
}

void paintTurn();

void schedulePaint() {
    // However many invalidations come before the turn runs, they share one posted paint.
    if (g().paintPosted) return;
    g().paintPosted = true;
    MessageLoop::post(paintTurn);
}

}  // namespace

// ---- registry of our windows (for the paint turn and walks) ----

namespace {

// Filled by the constructor and emptied by the destructor, so it also holds windows that have no
// handle yet or no longer have one. paintPending tests for that.
std::vector<Window*>& allWindows() {
    static std::vector<Window*> v;
    return v;
}

void paintPending() {
    // Handles first: painting may create or destroy windows.
    std::vector<HWND> due;
    for (Window* w : allWindows()) {
        Window::Private& p = w->d();
        // A hidden window is passed over but keeps its update region; ShowWindow schedules a turn
        // when it finds one there.
        if (w->handle() && !p.update.isEmpty() && p.shown && w->isVisible()) due.push_back(w->handle());
    }
    for (HWND h : due) {
        Window::Private* p = priv(h);
        // A procedure that ran earlier in this turn may have destroyed this window, or had it
        // painted already through UpdateWindow.
        if (!p || p->update.isEmpty()) continue;
        send(h, WM_PAINT);
        // A procedure that painted without BeginPaint leaves nothing for the next turn.
        if (Window::Private* after = priv(h)) {
            after->update = QRegion();
            after->erase = false;
        }
    }
}

}  // namespace

namespace {
void paintTurn() {
    // Cleared before painting, so that an invalidation made by a paint procedure can post the next
    // turn. Cleared afterwards, it would hold that post back.
    g().paintPosted = false;
    paintPending();
}
}  // namespace

// ---- Window ----

Window::Window() : surface_(std::make_shared<gdi::BitmapObject>()), d_(std::make_unique<Private>(this)) {
    // These two attributes promise Qt that paintEvent fills the widget itself, so Qt does not
    // clear the background first and the picture does not flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking Qt reports moves only while a button is down, and windows would miss
    // WM_MOUSEMOVE and WM_SETCURSOR between clicks.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    allWindows().push_back(this);
}

Window::~Window() {
    if (handle_) DestroyWindow(handle_);
    auto& all = allWindows();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Window* Window::fromHandle(HWND window) {
    WindowTarget* t = windowTarget(window);
    // The cast yields null both for an unknown handle and for a target that is not a Window's,
    // which is how handles of other layers are told apart.
    auto* p = dynamic_cast<Private*>(t);
    return p ? p->q : nullptr;
}

const QImage& Window::clientImage() const {
    return qimage(surface_->image);
}

std::intptr_t Window::windowProc(const Message& m, bool& handled) {
    if (handler_) return handler_(handle_, m, handled);
    handled = false;
    return 0;
}

std::intptr_t Window::defaultProc(const Message& m) {
    Private& p = *d_;
    switch (m.id) {
    // Fills the clip box of the device context, which under BeginPaint bounds the invalid part.
    // The answer 1 means erased. A class without a brush answers 0, and BeginPaint then reports
    // fErase as true.
    case WM_ERASEBKGND: {
        auto* dc = gdi::DeviceContext::fromHandle(static_cast<HDC>(m.wParam));
        if (!dc || !p.cls || p.cls->background == 0) return 0;
        RECT box;
        dc->GetClipBox(&box);
        fillWithBrush(*dc, p.cls->background, box);
        return 1;
    }
    // Even with nothing drawn in between, the pair erases the background if that is due, empties
    // the update region and shows the result.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(handle_, &ps);
        EndPaint(handle_, &ps);
        return 0;
    }
    case WM_SETCURSOR:
        // Acts only over the client area and only if the class has a cursor. Otherwise the current
        // cursor stays and the answer is 0.
        if (LOWORD(static_cast<std::uintptr_t>(m.lParam)) == HTCLIENT && p.cls && p.cls->cursor) {
            SetCursor(p.cls->cursor);
            return 1;
        }
        return 0;
    default: return 0;
    }
}

bool Window::createWindow(std::string_view className, std::uint32_t style, std::uint32_t exStyle, int x, int y,
                          int width, int height, HWND parent, HWND owner) {
    // These tests come before anything is registered or listed, so a refusal has nothing to undo.
    // Refused are a window that already has a handle, an unregistered class, and a child whose
    // parent is not a live Window.
    if (handle_) return false;
    auto it = g().classes.find(sys::lowerAscii(std::string(className)));
    if (it == g().classes.end()) return false;
    Window* parentWindow = nullptr;
    if (style & WS_CHILD) {
        parentWindow = fromHandle(parent);
        if (!parentWindow) return false;
    }
    Private& p = *d_;
    p.cls = it->second;
    // The two bits are taken out because shown and enabled hold that state from here on.
    // GetWindowLong puts them back into the style it reports.
    p.style = style & ~(WS_VISIBLE | WS_DISABLED);
    p.exStyle = exStyle;
    p.enabled = !(style & WS_DISABLED);
    p.pos = {x, y};
    p.size = {std::max(0, width), std::max(0, height)};
    p.bars[SB_HORZ].shown = style & WS_HSCROLL;
    p.bars[SB_VERT].shown = style & WS_VSCROLL;
    handle_ = registerWindowTarget(&p);
    if (!handle_) return false;
    if (parentWindow) {
        p.parent = parent;
        setParent(parentWindow);
        // The front of the list is the top of the stack, and Qt likewise puts a newly added child
        // above its siblings.
        parentWindow->d().children.insert(parentWindow->d().children.begin(), handle_);
    } else {
        p.owner = IsWindow(owner) ? owner : 0;
        g().topOrder.insert(g().topOrder.begin(), handle_);
        // A pop-up draws its own frame, if any: none from the window manager.
        if (style & WS_POPUP) setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    }
    setEnabled(p.enabled);
    p.placeWidget();
    // Builds the client image without a WM_SIZE, since WM_CREATE has to be the first message. The
    // WM_SIZE follows by hand further down.
    p.layout(false);
    for (int bar : {SB_HORZ, SB_VERT})
        if (p.bars[bar].shown) scrollBarWidget(handle_, bar);
    qimage(surface_->image).fill(0xFFFFFFFFu);
    if (send(handle_, WM_CREATE) == -1) {
        DestroyWindow(handle_);
        return false;
    }
    // The procedure may have destroyed the window during WM_CREATE without answering -1;
    // DestroyWindow then cleared the handle.
    if (!handle_) return false;
    send(handle_, WM_SIZE, 0, MAKELPARAM(p.client.width(), p.client.height()));
    p.invalidate(QRegion(p.clientRect()), true);
    if (style & WS_VISIBLE) ShowWindow(handle_, SW_SHOWNA);
    return handle_ != 0;
}

// pos counts from the corner of the parent's client area, but Qt places a child from the corner of
// the parent widget, so the parent's border is added. Position (0, 0) in a parent with a 1 pixel
// border lands at (1, 1).
void Window::Private::placeWidget() {
    if (Window* pw = Window::fromHandle(parent))
        q->setGeometry(QRect(pw->d().clientOrigin() + pos, size));
    else
        q->setGeometry(QRect(pos, size));
}

// Lays out the bars and the client image after a change of size or bars.
void Window::Private::layout(bool notify) {
    const QSize now = clientSize();
    const int b = border();
    for (int bar : {SB_HORZ, SB_VERT}) {
        Bar& s = bars[bar];
        // A bar has no widget until barWidget makes one, and barWidget calls layout again to place
        // it.
        if (!s.widget) continue;
        s.widget->setVisible(s.shown);
        if (bar == SB_VERT)
            s.widget->setGeometry(size.width() - b - kScrollBarSize, b, kScrollBarSize, now.height());
        else
            s.widget->setGeometry(b, size.height() - b - kScrollBarSize, now.width(), kScrollBarSize);
    }
    // Only a new client size, or the lack of an image, goes further. A move or a repeated call
    // ends here and sends no WM_SIZE.
    if (now == client && !qimage(q->surface_->image).isNull()) return;
    const QSize before = client;
    client = now;
    QImage& image = qimage(q->surface_->image);
    // At least 1 by 1, because a QImage with a side of 0 is null and cannot be painted on. The old
    // pixels stay at the top left and the rest starts white.
    QImage next(std::max(1, now.width()), std::max(1, now.height()), QImage::Format_RGB32);
    next.fill(0xFFFFFFFFu);
    if (!image.isNull()) {
        QPainter painter(&next);
        painter.drawImage(0, 0, image);
    }
    image = std::move(next);
    // The class's redraw styles make a change of that dimension repaint everything; else
    // only what the window gained.
    const std::uint32_t cs = cls ? cls->style : 0;
    // Growing from 100 by 80 to 120 by 80 invalidates just the 20 new columns; with CS_HREDRAW it
    // invalidates all 120. Without the redraw styles a smaller size gains nothing, and the pending
    // region is cut to what is left of the client area.
    QRegion gained = QRegion(clientRect()).subtracted(QRegion(QRect(QPoint(0, 0), before)));
    if (((cs & CS_HREDRAW) && now.width() != before.width()) || ((cs & CS_VREDRAW) && now.height() != before.height()))
        gained = QRegion(clientRect());
    update &= QRegion(clientRect());
    if (!gained.isEmpty()) invalidate(gained, true);
    // Comes last, when the image and the update region already fit the new size, because the
    // procedure may draw, resize again or destroy the window.
    if (notify && q->handle_) send(q->handle_, WM_SIZE, 0, MAKELPARAM(now.width(), now.height()));
}

void Window::Private::invalidate(const QRegion& r, bool eraseToo) {
    // Clipped first, so a region wholly outside the client area neither changes the update region
    // nor posts a paint turn.
    const QRegion add = r & QRegion(clientRect());
    if (add.isEmpty()) return;
    update |= add;
    // Once asked for, erasing stays due until the window is painted or validated, even if later
    // invalidations do not ask for it.
    erase = erase || eraseToo;
    schedulePaint();
}

// Shows part of the retained image now, without a loop turn.
void Window::Private::showNow(const QRegion& clientRegion) {
    // The region moves from client to widget coordinates by the border. repaint runs paintEvent at
    // once, and that merely copies retained pixels: the procedure gets no WM_PAINT from here.
    if (!q->isVisible()) return;
    q->repaint(clientRegion.translated(clientOrigin()));
}

void Window::paintEvent(QPaintEvent* e) {
    Private& p = *d_;
    QPainter painter(this);
    const QPoint o = p.clientOrigin();
    painter.setClipRegion(e->region());
    // The overlay draws on a copy of the client pixels. The retained image stays free of it, so
    // the next paint starts from the plain picture and the overlay never piles up on itself.
    if (p.overlay) {
        auto layer = std::make_shared<gdi::BitmapObject>();
        layer->image = gdi::toImage(qimage(surface_->image).copy(QRect(QPoint(0, 0), p.client)));
        {
            // The inner scope ends the device context before the layer's image is read.
            auto dc = gdi::DeviceContext::onSurface(layer);
            p.overlay(dc->handle());
        }
        painter.drawImage(o, qimage(layer->image));
    } else {
        painter.drawImage(o, qimage(surface_->image), QRect(QPoint(0, 0), p.client));
    }
    const QRect outer = rect();
    if (p.style & WS_BORDER) {
        painter.setPen(Qt::black);
        // A one pixel pen draws a rectangle one pixel wider and higher than its stated size, hence
        // the -1 on the right and at the bottom.
        painter.drawRect(outer.adjusted(0, 0, -1, -1));
    }
    if (p.exStyle & WS_EX_CLIENTEDGE) {
        // Sunken: dark grey and black above and left, white and light grey below and right.
        const int b = (p.style & WS_BORDER) ? 1 : 0;
        // Its rings' corners are the outermost pixels inside the border (right and bottom
        // inclusive), so the last column and row are drawn too.
        const QRect r1 = outer.adjusted(b, b, -b, -b);
        const QRect r2 = r1.adjusted(1, 1, -1, -1);
        auto edge = [&](const QRect& r, QColor tl, QColor br) {
            painter.setPen(tl);
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(br);
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
        };
        edge(r1, QColor(128, 128, 128), QColor(255, 255, 255));
        edge(r2, QColor(0, 0, 0), QColor(192, 192, 192));
    }
    // With both bars shown, a 16 by 16 square at their meeting corner belongs neither to the
    // client image nor to a bar widget, so it is filled here.
    if (p.bars[SB_HORZ].shown && p.bars[SB_VERT].shown)
        painter.fillRect(QRect(o + QPoint(p.client.width(), p.client.height()), QSize(kScrollBarSize, kScrollBarSize)),
                         QColor(192, 192, 192));
}

// ---- input: Qt events become queued messages ----

void Window::Private::postInput(HWND target, std::vector<Message> messages, Qt::MouseButtons buttons,
                                Qt::KeyboardModifiers mods, int keyVk, bool keyDown, std::intptr_t extraInfo) {
    // The messages of one event travel in one post and are delivered together, in order. The list
    // must not be empty, as its first entry is read. Buttons and modifiers travel along and are
    // applied at delivery, so a procedure sees the keys as they were when the event happened and
    // not as they are by now.
    ++gInputQueued;
    MessageLoop::post([target, messages = std::move(messages), buttons, mods, keyVk, keyDown, extraInfo] {
        Private* p = priv(target);
        if (!p) return;
        takeKeyState(buttons, mods);
        if (keyVk) setKeyBit(keyVk, keyDown);
        // A disabled window gets no mouse input but still gets WM_KEYDOWN, WM_KEYUP and WM_CHAR.
        // The first message decides for the whole list. The key state above is updated either way.
        if (!p->enabled && !(messages.front().id >= WM_KEYDOWN && messages.front().id <= WM_CHAR)) return;
        for (const Message& m : messages) {
            // The procedure may have destroyed the window while handling the previous message of
            // this same event.
            if (!IsWindow(target)) return;
            // The pen service keeps the input a window handed it.
            if (extraInfo && gPenInputFilter && m.id != WM_SETCURSOR && gPenInputFilter(target, m, extraInfo)) continue;
            // Put back after the send, because a procedure can run a loop of its own and so have
            // other input delivered before it returns.
            const std::intptr_t outer = std::exchange(gMessageExtraInfo, extraInfo);
            send(target, m.id, m.wParam, m.lParam);
            gMessageExtraInfo = outer;
        }
    });
}

void Window::Private::mouseEvent(QMouseEvent* e, std::intptr_t extraInfo) {
    // Under capture every mouse message goes to the capturing window, in its coordinates.
    HWND target = q->handle_;
    Window* tw = q;
    if (g().capture && g().capture != target) {
        if (Window* c = Window::fromHandle(g().capture)) {
            target = g().capture;
            tw = c;
        }
    }
    Private& tp = tw->d();
    const QPoint global = e->globalPosition().toPoint();
    // The event's own position is relative to q, which need not be the target, so the way leads
    // over screen coordinates. Under capture, or over the border, the result can be negative or
    // lie beyond the client area.
    const QPoint local = tw->mapFromGlobal(global) - tp.clientOrigin();
    const Qt::MouseButtons buttons = e->buttons();
    const Qt::KeyboardModifiers mods = e->modifiers();
    std::uintptr_t mk = 0;
    if (buttons & Qt::LeftButton) mk |= MK_LBUTTON;
    if (buttons & Qt::RightButton) mk |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) mk |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) mk |= MK_SHIFT;
    if (mods & Qt::ControlModifier) mk |= MK_CONTROL;
    const std::intptr_t lParam = MAKELPARAM(local.x(), local.y());

    std::uint32_t id = 0;
    auto buttonBase = [](Qt::MouseButton b) -> std::uint32_t {
        switch (b) {
        case Qt::LeftButton: return WM_LBUTTONDOWN;
        case Qt::RightButton: return WM_RBUTTONDOWN;
        case Qt::MiddleButton: return WM_MBUTTONDOWN;
        default: return 0;
        }
    };
    switch (e->type()) {
    case QEvent::MouseMove:
        // Forgets buttons that are no longer down although their release did not arrive here, so
        // that a later double click is not taken for a repeat of an old press.
        pressesSeen &= buttons;
        id = WM_MOUSEMOVE;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        id = buttonBase(e->button());
        // Buttons other than left, right and middle have no message here and end the event without
        // posting anything.
        if (!id) return;
        // Qt hands the second press of a double click over as the double click alone; one
        // that follows its own press (as QTest sends them) is that press again.
        if (e->type() == QEvent::MouseButtonDblClick && (pressesSeen & e->button())) return;
        pressesSeen |= e->button();
        // A second press of the same button on the same window within the double-click
        // time and area is a double click, for classes that ask for them.
        Globals& s = g();
        const std::uint64_t now = sys::tickCount64();
        const QPoint delta = global - s.lastDownScreen;
        // The positions are compared on the screen. On each axis the second press may be off by
        // half the system's double-click size in either direction.
        const bool twice = s.lastDownWindow == target && s.lastDownMessage == id &&
                           now - s.lastDownTime <= GetDoubleClickTime() &&
                           std::abs(delta.x()) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                           std::abs(delta.y()) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        if (twice && tp.cls && (tp.cls->style & CS_DBLCLKS)) {
            // Down, up and double-click messages follow each other for each button, for the left
            // one 0x201, 0x202 and 0x203; a release likewise adds 1. Forgetting the window makes a
            // third quick press a plain one, which can begin a new pair.
            id += 2;  // the DBLCLK message of that button
            s.lastDownWindow = 0;
        } else {
            s.lastDownWindow = target;
            s.lastDownMessage = id;
            s.lastDownTime = now;
            s.lastDownScreen = global;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        pressesSeen &= ~e->button();
        id = buttonBase(e->button());
        if (!id) return;
        id += 1;
        break;
    default: return;
    }
    std::vector<Message> messages;
    // WM_SETCURSOR goes ahead of the mouse message, with the window in wParam and the hit code and
    // message id in lParam. Under capture it is left out, so mouse movement does not change the
    // capturing window's cursor.
    if (!g().capture) messages.push_back({WM_SETCURSOR, target, MAKELPARAM(HTCLIENT, static_cast<int>(id))});
    messages.push_back({id, mk, lParam});
    // SetCursor puts its shape on this window when nothing holds the capture, so it has to be
    // known before the posted messages run.
    g().hover = target;
    postInput(target, std::move(messages), buttons, mods, 0, false, extraInfo);
}

void Window::Private::tabletEvent(QTabletEvent* e) {
    // The pen moves the pointer as the mouse does; its messages say they come from the pen.
    QEvent::Type type = QEvent::MouseMove;
    if (e->type() == QEvent::TabletPress) type = QEvent::MouseButtonPress;
    else if (e->type() == QEvent::TabletRelease) type = QEvent::MouseButtonRelease;
    // With position, buttons and modifiers copied over, a pen press with the left button becomes a
    // WM_LBUTTONDOWN. The signature passed along becomes the message's extra information, and its
    // being nonzero is what makes postInput ask the pen filter.
    QMouseEvent mouse(type, e->position(), e->globalPosition(), e->button(), e->buttons(), e->modifiers(),
                      e->pointingDevice());
    mouseEvent(&mouse, PEN_MESSAGE_SIGNATURE);
}

void Window::Private::keyEvent(QKeyEvent* e) {
    // Keys follow the focus kept in g(), whichever widget Qt gave the event to. This window takes
    // them itself only if no live window has the focus.
    const HWND target = g().focus && IsWindow(g().focus) ? g().focus : q->handle_;
    const int vk = vkOfQtKey(e->key());
    const bool down = e->type() == QEvent::KeyPress;
    std::vector<Message> messages;
    // The low bits are a repeat count of 1, and bit 30 says that the key was down already.
    const std::uint32_t repeat = 1u | (e->isAutoRepeat() ? (1u << 30) : 0u);
    if (down) {
        if (vk) messages.push_back({WM_KEYDOWN, static_cast<std::uintptr_t>(vk), static_cast<std::intptr_t>(repeat)});
        // One press can give two messages, the key first: A without Shift gives WM_KEYDOWN with 65
        // and then WM_CHAR with 97.
        if (const int c = charOfKeyEvent(*e)) messages.push_back({WM_CHAR, static_cast<std::uintptr_t>(c), static_cast<std::intptr_t>(repeat)});
    } else if (vk && !e->isAutoRepeat()) {
        // Qt's releases between auto-repeats are left out, so a held key appears as repeated
        // WM_KEYDOWN with one WM_KEYUP at the end. The two top bits say that the key was down and
        // is now going up.
        messages.push_back({WM_KEYUP, static_cast<std::uintptr_t>(vk), static_cast<std::intptr_t>(0xC0000001u)});
    }
    if (messages.empty()) return;
    postInput(target, std::move(messages), QGuiApplication::mouseButtons(), e->modifiers(), vk, down);
}

bool Window::event(QEvent* e) {
    Private& p = *d_;
    // Before createWindow and after destruction there is no window to send messages to, so the
    // event takes Qt's ordinary course.
    if (!handle_) return QWidget::event(e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        p.mouseEvent(static_cast<QMouseEvent*>(e));
        e->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        p.keyEvent(static_cast<QKeyEvent*>(e));
        e->accept();
        return true;
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        // Accepted, so Qt makes no mouse event of it as well.
        p.tabletEvent(static_cast<QTabletEvent*>(e));
        e->accept();
        return true;
    case QEvent::FocusIn:
        // When SetFocus itself moved Qt's focus, g().focus already names this window and nothing
        // is posted. For a focus change that began in Qt, SetFocus runs from the loop and not
        // inside Qt's event. The conditions are tested again there, as the window may be gone by
        // then or have the focus already.
        if (g().focus != handle_) {
            ++gInputQueued;
            const HWND h = handle_;
            MessageLoop::post([h] {
                if (IsWindow(h) && GetFocus() != h) SetFocus(h);
            });
        }
        return QWidget::event(e);
    case QEvent::Resize:
        // The window manager resized a top-level window.
        if (!(p.style & WS_CHILD) && static_cast<QResizeEvent*>(e)->size() != p.size) {
            // SetWindowPos stores the new size before it moves the widget, so the resize event it
            // causes finds no difference here and the layout is not done twice.
            p.size = static_cast<QResizeEvent*>(e)->size();
            p.layout(true);
        }
        return QWidget::event(e);
    default: return QWidget::event(e);
    }
}

// ---- scroll bars ----

// A click in the trough pages, whatever the desktop style says.
class PagingStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_ScrollBar_LeftClickAbsolutePosition || hint == SH_ScrollBar_MiddleClickAbsolutePosition)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

// Turns Qt's slider actions into WM_HSCROLL and WM_VSCROLL codes for the owner and leaves the
// position to it. After a step or a release the widget returns to the stored position, so a window
// that ignores the messages keeps its bar where it was.
class ScrollBarWidget : public QScrollBar {
public:
    ScrollBarWidget(Qt::Orientation o, Window* owner, int bar) : QScrollBar(o, owner), owner_(owner), bar_(bar) {
        static PagingStyle* style = new PagingStyle;  // for the life of the process
        setStyle(style);
        setFocusPolicy(Qt::NoFocus);
        setTracking(false);
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { onAction(action); });
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        gesture_ = true;
        QScrollBar::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Read before the base class handles the release, which ends the drag and so loses whether
        // the thumb was held.
        const bool thumb = isSliderDown();
        const int track = sliderPosition();
        QScrollBar::mouseReleaseEvent(e);
        // gesture_ ties a release to a press seen here, so one SB_ENDSCROLL follows each press and
        // release. After a drag the final SB_THUMBPOSITION comes before it.
        if (!gesture_) return;
        gesture_ = false;
        if (thumb) post(SB_THUMBPOSITION, track);
        post(SB_ENDSCROLL, 0);
        // The bar shows what the window set, not where Qt moved it.
        const Window::Private::Bar& b = owner_->d().bars[bar_];
        setValue(b.position);
        setSliderPosition(b.position);
    }

private:
    void onAction(int action) {
        int code = -1;
        switch (action) {
        case SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case SliderSingleStepSub: code = SB_LINEUP; break;
        case SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case SliderPageStepSub: code = SB_PAGEUP; break;
        case SliderToMinimum: code = SB_TOP; break;
        case SliderToMaximum: code = SB_BOTTOM; break;
        // Returns without the reset below, so the thumb stays under the pointer while it is
        // dragged.
        case SliderMove: post(SB_THUMBTRACK, sliderPosition()); return;
        default: return;
        }
        post(code, 0);
        setSliderPosition(owner_->d().bars[bar_].position);  // the window moves it
    }
    void post(int code, int position) {
        const HWND h = owner_->handle();
        if (!h) return;
        const std::uint32_t message = bar_ == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
        // The low word holds the code and the high word the low 16 bits of the position:
        // SB_THUMBTRACK, which is 5, at 300 gives 0x012C0005.
        const std::uintptr_t wParam = static_cast<std::uintptr_t>(code & 0xFFFF) |
                                      (static_cast<std::uintptr_t>(position & 0xFFFF) << 16);
        ++gInputQueued;
        MessageLoop::post([h, message, wParam] { send(h, message, wParam, 0); });
    }

    Window* owner_;
    int bar_;
    bool gesture_ = false;
};

namespace {

QScrollBar* barWidget(Window::Private& p, int bar) {
    Window::Private::Bar& b = p.bars[bar];
    // Made when first needed, with the range and position stored so far, and then kept even while
    // the bar is hidden. The Window is its Qt parent and deletes it.
    if (!b.widget) {
        b.widget = new ScrollBarWidget(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, p.q, bar);
        b.widget->setRange(b.minimum, b.maximum);
        b.widget->setValue(b.position);
        b.widget->raise();
        p.layout(false);
    }
    return b.widget;
}

bool validBar(int bar) {
    return bar == SB_HORZ || bar == SB_VERT;
}

}  // namespace

QScrollBar* scrollBarWidget(HWND window, int bar) {
    Window::Private* p = priv(window);
    if (!p || !validBar(bar) || !p->bars[bar].shown) return nullptr;
    return barWidget(*p, bar);
}

bool SetScrollRange(HWND window, int bar, int minimum, int maximum, bool) {
    Window::Private* p = priv(window);
    if (!p || !validBar(bar) || minimum > maximum) return false;
    Window::Private::Bar& b = p->bars[bar];
    b.minimum = minimum;
    b.maximum = maximum;
    // A stored position of 80 becomes 50 when the range changes to 0 to 50.
    b.position = std::clamp(b.position, minimum, maximum);
    // A range whose ends are equal hides the bar and any other shows it. Either change alters the
    // client size, so the layout below may send WM_SIZE.
    const bool show = minimum != maximum;
    QScrollBar* w = barWidget(*p, bar);
    w->setRange(minimum, maximum);
    w->setValue(b.position);
    if (show != b.shown) {
        b.shown = show;
        p->layout(true);
    }
    return true;
}

bool GetScrollRange(HWND window, int bar, int* minimum, int* maximum) {
    Window::Private* p = priv(window);
    if (!p || !validBar(bar)) return false;
    if (minimum) *minimum = p->bars[bar].minimum;
    if (maximum) *maximum = p->bars[bar].maximum;
    return true;
}

int SetScrollPos(HWND window, int bar, int position, bool) {
    Window::Private* p = priv(window);
    if (!p || !validBar(bar)) return 0;
    Window::Private::Bar& b = p->bars[bar];
    const int old = b.position;
    b.position = std::clamp(position, b.minimum, b.maximum);
    // While the user holds the thumb the widget is left alone and only the stored position
    // changes; the release then brings the widget to it.
    if (b.widget && !b.widget->isSliderDown()) {
        b.widget->setValue(b.position);
        b.widget->setSliderPosition(b.position);
    }
    return old;
}

int GetScrollPos(HWND window, int bar) {
    Window::Private* p = priv(window);
    return p && validBar(bar) ? p->bars[bar].position : 0;
}

bool ShowScrollBar(HWND window, int bar, bool show) {
    Window::Private* p = priv(window);
    if (!p || !(validBar(bar) || bar == SB_BOTH)) return false;
    bool changed = false;
    for (int b : {SB_HORZ, SB_VERT}) {
        if (bar != SB_BOTH && bar != b) continue;
        // Makes sure the widget exists even if the bar is to be hidden. With SB_BOTH the layout
        // still runs once, after both flags are set.
        barWidget(*p, b);
        if (p->bars[b].shown != show) {
            p->bars[b].shown = show;
            changed = true;
        }
    }
    if (changed) p->layout(true);
    return true;
}

// ---- classes ----

bool RegisterClass(const WindowClass& wc) {
    if (wc.name.empty()) return false;
    const std::string key = sys::lowerAscii(wc.name);
    // A name that is taken, in whatever case, is refused and the earlier class stays as it is.
    if (g().classes.count(key)) return false;
    g().classes[key] = std::make_shared<WindowClass>(wc);
    return true;
}

std::intptr_t GetClassLong(HWND window, int index) {
    Window::Private* p = priv(window);
    if (!p || !p->cls) return 0;
    if (index == GCL_HCURSOR) return p->cls->cursor;
    if (index == GCL_HBRBACKGROUND) return p->cls->background;
    return 0;
}

std::intptr_t SetClassLong(HWND window, int index, std::intptr_t value) {
    Window::Private* p = priv(window);
    if (!p || !p->cls) return 0;
    // Windows share the class object, so a cursor or brush set through one window holds for all
    // windows of that class. The answer is the previous value.
    if (index == GCL_HCURSOR) return std::exchange(p->cls->cursor, static_cast<HCURSOR>(value));
    if (index == GCL_HBRBACKGROUND) return std::exchange(p->cls->background, static_cast<HBRUSH>(value));
    return 0;
}

// ---- creation and destruction ----

HWND CreateWindowEx(std::uint32_t exStyle, std::string_view className, std::uint32_t style, int x, int y, int width,
                    int height, HWND parent, HWND owner, Window::Handler handler) {
    // Standard classes may have a widget of their own; for other names a plain Window is made.
    // Marking it systemOwned is what makes DestroyWindow delete the object later.
    Window* w = detail::makeStandardWindow(className);
    if (!w) w = new Window;
    w->d().systemOwned = true;
    w->setHandler(std::move(handler));
    if (!w->createWindow(className, style, exStyle, x, y, width, height, parent, owner)) {
        // Deletion is deferred, as the object may already have gone through DestroyWindow after a
        // refused WM_CREATE. Qt accepts a second deleteLater on the same object.
        w->deleteLater();
        return 0;
    }
    return w->handle();
}

std::intptr_t DefWindowProc(HWND window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    Window* w = Window::fromHandle(window);
    return w ? w->defaultProc({message, wParam, lParam}) : 0;
}

namespace {

// A parent hears WM_DESTROY before its children and WM_NCDESTROY after them. For parent P with
// child C the order is WM_DESTROY to P, WM_DESTROY to C, WM_NCDESTROY to C, WM_NCDESTROY to P. The
// lookup is repeated after each step because a procedure may itself destroy the window. The
// widgets are only collected here, and DestroyWindow finishes them.
void destroyTree(HWND h, std::vector<Window*>& gone) {
    Window::Private* p = priv(h);
    if (!p) return;
    send(h, WM_DESTROY);
    p = priv(h);
    if (!p) return;
    // Walks a copy, since a procedure that destroys a child takes it out of the list being read.
    for (HWND c : std::vector<HWND>(p->children)) destroyTree(c, gone);
    p = priv(h);
    if (!p) return;
    send(h, WM_NCDESTROY);
    p = priv(h);
    if (!p) return;
    gone.push_back(p->q);
    for (auto it = g().timers.begin(); it != g().timers.end();) {
        if (it->first.first == h) {
            killThreadTimer(it->second);
            it = g().timers.erase(it);
        } else {
            ++it;
        }
    }
    // No shared state may go on naming the window once its handle is gone. ReleaseCapture also
    // lets go of Qt's mouse grab, and it finds the widget by handle, so it has to run before the
    // handle is unregistered.
    if (g().focus == h) g().focus = 0;
    if (g().capture == h) ReleaseCapture();
    if (g().hover == h) g().hover = 0;
    if (g().lastDownWindow == h) g().lastDownWindow = 0;
    unregisterWindowTarget(h);
}

}  // namespace

bool DestroyWindow(HWND window) {
    Window::Private* p = priv(window);
    if (!p) return false;
    // The window is hidden and out of its parent's list and the top-level order before any
    // procedure hears WM_DESTROY, so a walk over the windows from there no longer meets it.
    p->q->hide();
    p->shown = false;
    if (Window::Private* pp = priv(p->parent)) {
        auto& c = pp->children;
        c.erase(std::remove(c.begin(), c.end(), window), c.end());
    }
    auto& top = g().topOrder;
    top.erase(std::remove(top.begin(), top.end(), window), top.end());
    {
        std::lock_guard guard(gNativeLock);
        gNativeIds.erase(std::remove_if(gNativeIds.begin(), gNativeIds.end(), [&](const auto& e) { return e.first == window; }),
                         gNativeIds.end());
    }
    std::vector<Window*> gone;
    destroyTree(window, gone);
    for (Window* w : gone) {
        // The messages are all sent by now. Clearing the handle keeps ~Window from destroying the
        // window a second time, and also lets a Window that belongs to other code be created
        // again.
        Window::Private& d = w->d();
        d.dcs.clear();
        d.windowDcs = 0;
        d.children.clear();
        d.update = QRegion();
        d.forgetHandle();
        if (d.systemOwned)
            w->deleteLater();
        else if (w->parentWidget())
            w->setParent(nullptr);  // its owner deletes it, not the parent widget
    }
    return true;
}

// ---- geometry, visibility, relations ----

bool ShowWindow(HWND window, int command) {
    Window::Private* p = priv(window);
    if (!p) return false;
    const bool was = p->shown;
    if (command == SW_HIDE) {
        p->shown = false;
        p->q->hide();
        std::lock_guard guard(gNativeLock);
        gNativeIds.erase(std::remove_if(gNativeIds.begin(), gNativeIds.end(), [&](const auto& e) { return e.first == window; }),
                         gNativeIds.end());
        return was;
    }
    p->shown = true;
    p->q->show();
    // SW_SHOWNA leaves the order alone; the other commands that show a window bring it to the
    // front, a top-level one in topOrder as well.
    if (command != SW_SHOWNA) {
        if (!(p->style & WS_CHILD)) {
            auto& top = g().topOrder;
            top.erase(std::remove(top.begin(), top.end(), window), top.end());
            top.insert(top.begin(), window);
        }
        if ((p->style & WS_CHILD) || !offscreen()) p->q->raise();
    }
    if (!(p->style & WS_CHILD) && QGuiApplication::platformName() == QLatin1String("xcb")) {
        // winId makes Qt create the native window if there is none yet, so the id is taken once
        // the window is being shown. A window already listed is not added again.
        const auto id = static_cast<std::uint32_t>(p->q->winId());
        std::lock_guard guard(gNativeLock);
        if (std::none_of(gNativeIds.begin(), gNativeIds.end(), [&](const auto& e) { return e.first == window; }))
            gNativeIds.emplace_back(window, id);
    }
    if (!p->update.isEmpty()) schedulePaint();
    return was;
}

bool IsWindowVisible(HWND window) {
    Window::Private* p = priv(window);
    if (!p) return false;
    // All ancestors must be shown too, since a shown child of a hidden parent is not visible. An
    // owner plays no part.
    for (Window::Private* a = p; a; a = priv(a->parent))
        if (!a->shown) return false;
    return true;
}

bool EnableWindow(HWND window, bool enable) {
    Window::Private* p = priv(window);
    if (!p) return false;
    const bool wasDisabled = !p->enabled;
    if (p->enabled != enable) {
        p->enabled = enable;
        p->q->setEnabled(enable);
        // The focus goes before WM_ENABLE is sent, so a window being disabled hears WM_KILLFOCUS
        // first. Enabling does not bring the focus back.
        if (!enable && g().focus == window) SetFocus(0);
        send(window, WM_ENABLE, enable ? 1 : 0);
    }
    return wasDisabled;
}

bool IsWindowEnabled(HWND window) {
    Window::Private* p = priv(window);
    return p && p->enabled;
}

bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, unsigned flags) {
    Window::Private* p = priv(window);
    if (!p) return false;
    if (!(flags & SWP_NOMOVE)) p->pos = {x, y};
    // Negative sizes count as 0 before the comparison, so asking for the size the window already
    // has causes no layout.
    const bool resize = !(flags & SWP_NOSIZE) && QSize(std::max(0, width), std::max(0, height)) != p->size;
    if (resize) p->size = {std::max(0, width), std::max(0, height)};
    p->placeWidget();
    if (!(flags & SWP_NOZORDER)) {
        std::vector<HWND>* order = nullptr;
        if (Window::Private* pp = priv(p->parent))
            order = &pp->children;
        else if (!(p->style & WS_CHILD))
            order = &g().topOrder;
        if (order) {
            // Taken out first, so the place is found in a list without the window. With order A,
            // B, C, putting C after A leaves A, B and then gives A, C, B. If insertAfter is not
            // among the siblings, the window goes to the front.
            order->erase(std::remove(order->begin(), order->end(), window), order->end());
            auto at = order->begin();
            if (insertAfter == HWND_BOTTOM) {
                at = order->end();
            } else if (insertAfter != HWND_TOP) {
                at = std::find(order->begin(), order->end(), insertAfter);
                at = at == order->end() ? order->begin() : at + 1;
            }
            const bool front = at == order->begin();
            order->insert(at, window);
            if (front && ((p->style & WS_CHILD) || !offscreen())) p->q->raise();
        }
    }
    // The WM_SIZE sent from here may destroy the window, so the two calls below go by handle and p
    // is not used again.
    if (resize) p->layout(true);
    if (flags & SWP_SHOWWINDOW) ShowWindow(window, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
    return true;
}

bool MoveWindow(HWND window, int x, int y, int width, int height, bool) {
    return SetWindowPos(window, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

// The screen position of a window's top-left corner.
QPoint screenOrigin(const Window::Private& p) {
    return p.q->mapToGlobal(QPoint(0, 0));
}

}  // namespace

bool GetWindowRect(HWND window, RECT* out) {
    Window::Private* p = priv(window);
    if (!p || !out) return false;
    *out = toRect(QRect(screenOrigin(*p), p->size));
    return true;
}

bool GetClientRect(HWND window, RECT* out) {
    Window::Private* p = priv(window);
    if (!p || !out) return false;
    *out = toRect(p->clientRect());
    return true;
}

bool ClientToScreen(HWND window, POINT* pt) {
    Window::Private* p = priv(window);
    if (!p || !pt) return false;
    const QPoint o = screenOrigin(*p) + p->clientOrigin();
    pt->x += o.x();
    pt->y += o.y();
    return true;
}

bool ScreenToClient(HWND window, POINT* pt) {
    Window::Private* p = priv(window);
    if (!p || !pt) return false;
    const QPoint o = screenOrigin(*p) + p->clientOrigin();
    pt->x -= o.x();
    pt->y -= o.y();
    return true;
}

HWND GetParent(HWND window) {
    Window::Private* p = priv(window);
    if (!p) return 0;
    if (p->style & WS_CHILD) return p->parent;
    // Only a pop-up reports its owner here. Another top-level window answers 0 even if it has one,
    // and GetWindow with GW_OWNER gives it.
    return (p->style & WS_POPUP) ? p->owner : 0;
}

HWND SetParent(HWND window, HWND parent) {
    Window::Private* p = priv(window);
    if (!p || (parent && !priv(parent)) || parent == window) return 0;
    // Also the answer on success, so a former top-level window returns 0 just as a refused call
    // does.
    const HWND old = p->parent;
    if (Window::Private* op = priv(old)) {
        auto& c = op->children;
        c.erase(std::remove(c.begin(), c.end(), window), c.end());
    } else {
        auto& top = g().topOrder;
        top.erase(std::remove(top.begin(), top.end(), window), top.end());
    }
    const bool visible = p->shown;
    if (Window::Private* np = priv(parent)) {
        p->parent = parent;
        p->style |= WS_CHILD;
        p->q->setParent(np->q);
        np->children.insert(np->children.begin(), window);
    } else {
        p->parent = 0;
        p->style &= ~WS_CHILD;
        p->q->setParent(nullptr);
        g().topOrder.insert(g().topOrder.begin(), window);
    }
    p->placeWidget();
    // Qt hides a widget whose parent changes, so one that was shown has to be shown again.
    if (visible) p->q->show();
    return old;
}

namespace {

// The desktop: a handle whose children are the top-level windows; it paints nothing.
class DesktopTarget final : public WindowTarget {
public:
    std::intptr_t deliver(std::uint32_t, std::uintptr_t, std::intptr_t) override { return 0; }
    std::intptr_t deliverFromOtherThread(std::uint32_t, std::uintptr_t, std::intptr_t) override { return 0; }
    bool topLevel() const override { return false; }  // it holds the top-level windows
};

}  // namespace

HWND GetDesktopWindow() {
    static DesktopTarget* target = new DesktopTarget;  // lives to the end, as the desktop does
    static const HWND handle = registerWindowTarget(target);
    return handle;
}

HWND GetWindow(HWND window, unsigned command) {
    // Tested before the lookup, because the desktop's target is not a Window's and priv gives null
    // for it.
    if (window && window == GetDesktopWindow())
        return command == GW_CHILD && !g().topOrder.empty() ? g().topOrder.front() : 0;
    Window::Private* p = priv(window);
    if (!p) return 0;
    if (command == GW_CHILD) return p->children.empty() ? 0 : p->children.front();
    if (command == GW_OWNER) return (p->style & WS_CHILD) ? 0 : p->owner;
    const std::vector<HWND>* order = nullptr;
    if (Window::Private* pp = priv(p->parent))
        order = &pp->children;
    else
        order = &g().topOrder;
    // The lists run from front to back, so GW_HWNDNEXT is the window behind this one and
    // GW_HWNDPREV the one in front. At either end the answer is 0.
    auto it = std::find(order->begin(), order->end(), window);
    if (it == order->end()) return 0;
    switch (command) {
    case GW_HWNDFIRST: return order->front();
    case GW_HWNDLAST: return order->back();
    case GW_HWNDNEXT: return it + 1 == order->end() ? 0 : *(it + 1);
    case GW_HWNDPREV: return it == order->begin() ? 0 : *(it - 1);
    default: return 0;
    }
}

int GetClassName(HWND window, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    Window::Private* p = priv(window);
    if (!p || !p->cls) return 0;
    // One byte is kept for the closing zero: a buffer of 5 holds "Test" of "TestClass1", and the
    // answer is 4.
    const std::size_t n = std::min<std::size_t>(p->cls->name.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, p->cls->name.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

std::intptr_t GetWindowLong(HWND window, int index) {
    Window::Private* p = priv(window);
    if (!p) {
        // A top-level window of another layer (a form) keeps its own owner.
        HWND owner = 0;
        WindowTarget* t = index == GWL_HWNDPARENT ? windowTarget(window) : nullptr;
        return t && t->ownerWindow(owner) ? owner : 0;
    }
    switch (index) {
    case GWL_STYLE: return p->style | (p->shown ? WS_VISIBLE : 0) | (p->enabled ? 0 : WS_DISABLED);
    case GWL_EXSTYLE: return p->exStyle;
    case GWL_HWNDPARENT: return (p->style & WS_CHILD) ? p->parent : p->owner;
    case -12 /* GWL_ID */: return p->id;
    default: return 0;
    }
}

std::intptr_t SetWindowLong(HWND window, int index, std::intptr_t value) {
    Window::Private* p = priv(window);
    if (p && index == -12 /* GWL_ID */) return std::exchange(p->id, value);
    if (!p && index == GWL_HWNDPARENT) {
        HWND previous = 0;
        WindowTarget* t = windowTarget(window);
        return t && t->setOwnerWindow(static_cast<HWND>(value), previous) ? previous : 0;
    }
    // For this layer's windows the index sets the owner of a top-level window and moves nothing to
    // another parent; a child is refused. A value that is not a live window is stored as no owner.
    if (!p || index != GWL_HWNDPARENT || (p->style & WS_CHILD)) return 0;
    const HWND owner = static_cast<HWND>(value);
    if (owner == window) return 0;
    return std::exchange(p->owner, IsWindow(owner) ? owner : 0);
}

std::vector<HWND> topLevelWindows() {
    std::vector<HWND> out;
    for (HWND h : g().topOrder)
        if (IsWindowVisible(h)) out.push_back(h);
    return out;
}

namespace {

HWND childAt(HWND h, const QPoint& screen) {
    Window::Private* p = priv(h);
    // The children are tried from front to back, so the topmost one under the point wins. A
    // disabled child still covers what lies behind it, and the point then goes to its parent.
    for (HWND c : p->children) {
        Window::Private* cp = priv(c);
        if (!cp || !cp->shown) continue;
        if (QRect(screenOrigin(*cp), cp->size).contains(screen)) return cp->enabled ? childAt(c, screen) : h;
    }
    return h;
}

}  // namespace

HWND WindowFromPoint(POINT screen) {
    const QPoint s(screen.x, screen.y);
    // The list holds visible windows only, front first. A disabled top-level window is passed
    // over, and the one behind it can answer.
    for (HWND h : topLevelWindows()) {
        Window::Private* p = priv(h);
        if (p->enabled && QRect(screenOrigin(*p), p->size).contains(s)) return childAt(h, s);
    }
    return 0;
}

// ---- focus and capture ----

HWND SetFocus(HWND window) {
    const HWND old = g().focus;
    if (window && (!IsWindow(window) || !IsWindowEnabled(window))) return 0;
    if (old == window) return old;
    // The new focus is stored before any message goes out, so GetFocus already gives it during
    // WM_KILLFOCUS. If that procedure moves the focus elsewhere, the test below fails and
    // WM_SETFOCUS is not sent to a window that no longer has it.
    g().focus = window;
    if (IsWindow(old)) send(old, WM_KILLFOCUS, window);
    if (window && g().focus == window) {
        send(window, WM_SETFOCUS, IsWindow(old) ? old : 0);
        // A window that handed the focus on (a combo box to its field) leaves Qt's focus
        // where it went: taking it back would bring its focus-in, and that the focus, again.
        if (g().focus == window)
            if (Window* w = Window::fromHandle(window)) w->setFocus(Qt::OtherFocusReason);
    }
    return IsWindow(old) ? old : 0;
}

HWND GetFocus() {
    return IsWindow(g().focus) ? g().focus : 0;
}

HWND SetCapture(HWND window) {
    Window* w = Window::fromHandle(window);
    if (!w) return 0;
    const HWND old = GetCapture();
    if (old && old != window)
        if (Window* ow = Window::fromHandle(old))
            if (!offscreen()) ow->releaseMouse();
    g().capture = window;
    gCaptureHeld = true;
    // Qt can only grab the mouse for a visible widget. Without a grab capture still works for
    // events that reach any Window, because mouseEvent sends them on to the capturing one.
    if (w->isVisible() && !offscreen()) w->grabMouse();
    return old;
}

bool ReleaseCapture() {
    const HWND h = g().capture;
    if (!h) return false;
    if (Window* w = Window::fromHandle(h))
        if (!offscreen()) w->releaseMouse();
    g().capture = 0;
    gCaptureHeld = false;
    return true;
}

HWND GetCapture() {
    return IsWindow(g().capture) ? g().capture : 0;
}

// ---- painting ----

bool InvalidateRect(HWND window, const RECT* rect, bool erase) {
    Window::Private* p = priv(window);
    if (!p) return false;
    if (!rect) {
        p->invalidate(QRegion(p->clientRect()), erase);
        return true;
    }
    // The corners may come in either order: left 50 and right 10 are taken as 10 to 50. A
    // rectangle without area invalidates nothing, but the call still succeeds.
    const RECT r{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom), std::max(rect->left, rect->right),
                 std::max(rect->top, rect->bottom)};
    if (r.right > r.left && r.bottom > r.top) p->invalidate(QRegion(toQRect(r)), erase);
    return true;
}

bool InvalidateRect(HWND window, double left, double top, double right, double bottom, bool erase) {
    auto side = [](double v) {
        // The fraction is cut toward zero, so 10.9 gives 10 and -0.5 gives 0. The clamp keeps huge
        // values and infinities within what the integer can hold, as converting them directly
        // would be undefined.
        return static_cast<std::int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
    };
    if (!(left == left && top == top && right == right && bottom == bottom)) return false;  // NaN names nothing
    const RECT r{side(left), side(top), side(right), side(bottom)};
    return InvalidateRect(window, &r, erase);
}

bool ValidateRect(HWND window, const RECT* rect) {
    Window::Private* p = priv(window);
    if (!p) return false;
    // Erasing stays due as long as some part is still invalid, and is dropped with the last of it.
    p->update = rect ? p->update.subtracted(QRegion(toQRect(*rect))) : QRegion();
    if (p->update.isEmpty()) p->erase = false;
    return true;
}

bool GetUpdateRect(HWND window, RECT* out, bool) {
    Window::Private* p = priv(window);
    if (!p) return false;
    if (out) *out = p->update.isEmpty() ? RECT{} : toRect(p->update.boundingRect());
    return !p->update.isEmpty();
}

bool UpdateWindow(HWND window) {
    Window::Private* p = priv(window);
    if (!p) return false;
    // Paints at once without waiting for the posted turn. If a turn is already posted, it finds
    // the region empty and skips the window.
    if (!p->update.isEmpty() && IsWindowVisible(window)) {
        send(window, WM_PAINT);
        if (Window::Private* after = priv(window)) {
            after->update = QRegion();
            after->erase = false;
        }
    }
    return true;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* ps) {
    Window::Private* p = priv(window);
    if (!p || !ps) return 0;
    // The invalid part becomes the context's clip, so drawing outside it changes nothing.
    const QRegion region = p->update & QRegion(p->clientRect());
    const gdi::PixelRegion visible = gdi::toRegion(region);
    auto dc = gdi::DeviceContext::onSurface(p->q->surface(), &visible);
    const HDC h = dc->handle();
    p->dcs[h] = std::move(dc);
    ps->hdc = h;
    ps->rcPaint = region.isEmpty() ? RECT{} : toRect(region.boundingRect());
    ps->fErase = false;
    const bool erase = p->erase;
    // Emptied before WM_ERASEBKGND goes out, so an UpdateWindow called while erasing finds nothing
    // to paint and does not start over.
    p->update = QRegion();
    p->erase = false;
    // fErase tells the painter whether the background is still its job: true if erasing was due
    // and the procedure answered 0.
    if (erase) ps->fErase = send(window, WM_ERASEBKGND, static_cast<std::uintptr_t>(h)) == 0;
    return h;
}

bool EndPaint(HWND window, const PAINTSTRUCT* ps) {
    Window::Private* p = priv(window);
    if (!p || !ps) return false;
    auto it = p->dcs.find(ps->hdc);
    if (it == p->dcs.end()) return false;
    // Read before the entry is erased, since that ends the device context. Only the painted part
    // is then shown.
    const QRegion shown = gdi::qregion(it->second->deviceClip());
    p->dcs.erase(it);
    p->showNow(shown);
    return true;
}

HDC GetDC(HWND window) {
    Window::Private* p = priv(window);
    if (!p) return 0;
    // Unlike BeginPaint this sets no clip from the update region and leaves that region as it is.
    // The drawing reaches the screen through flushLiveDrawing while the context is held, and
    // through ReleaseDC at the end.
    auto dc = gdi::DeviceContext::onSurface(p->q->surface());
    const HDC h = dc->handle();
    p->dcs[h] = std::move(dc);
    ++p->windowDcs;
    return h;
}

int ReleaseDC(HWND window, HDC dc) {
    Window::Private* p = priv(window);
    if (!p) return 0;
    auto it = p->dcs.find(dc);
    if (it == p->dcs.end()) return 0;
    p->dcs.erase(it);
    if (p->windowDcs) --p->windowDcs;
    p->showNow(QRegion(p->clientRect()));
    return 1;
}

bool SetWindowOverlay(HWND window, OverlayPainter painter) {
    Window::Private* p = priv(window);
    if (!p) return false;
    p->overlay = std::move(painter);
    p->showNow(QRegion(p->clientRect()));
    return true;
}

bool ScrollWindow(HWND window, int dx, int dy, const RECT* rect, const RECT* clip) {
    Window::Private* p = priv(window);
    if (!p) return false;
    const QRect client = p->clientRect();
    const QRect area = rect ? toQRect(*rect) & client : client;
    const QRect bounds = clip ? toQRect(*clip) & client : client;
    QImage& image = qimage(p->q->surface()->image);
    // Source and target overlap in one image, so the pixels are copied out first and drawn back
    // shifted.
    const QImage before = image.copy(area);
    // Only pixels inside both the scrolled area and the clip may change, so what moves beyond the
    // area is cut off and does not cover its neighbours.
    const QRegion changed = QRegion(area) & QRegion(bounds);
    {
        QPainter painter(&image);
        painter.setClipRegion(changed);
        painter.drawImage(area.topLeft() + QPoint(dx, dy), before);
    }
    // The update region moves with the pixels; what the pixels left is invalid.
    const QRegion moved = (p->update & QRegion(area)).translated(dx, dy) & changed;
    p->update = p->update.subtracted(changed) | moved;
    // In a client area of 100 by 80 scrolled whole by dy = -10, the pixels move up and the strip
    // is rows 70 to 79.
    const QRegion strip = changed.subtracted(QRegion(area.translated(dx, dy)));
    // Children move along only when the whole client area scrolls. With a rectangle given they
    // stay where they are.
    if (!rect)
        for (HWND c : p->children)
            if (Window::Private* cp = priv(c)) {
                cp->pos += QPoint(dx, dy);
                cp->placeWidget();
            }
    // The shifted picture is on the screen at once. The strip still shows its old pixels until a
    // paint turn redraws it.
    p->showNow(changed);
    if (!strip.isEmpty()) p->invalidate(strip, true);
    else if (!p->update.isEmpty()) schedulePaint();
    return true;
}

// ---- window timers ----

std::uintptr_t SetTimer(HWND window, std::uintptr_t id, unsigned ms) {
    if (!IsWindow(window)) return 0;
    auto& timers = g().timers;
    const auto key = std::make_pair(window, id);
    auto it = timers.find(key);
    // Setting a timer with an id that is in use passes on the running thread timer's number, and
    // the map keeps one entry for the pair.
    const std::uintptr_t reuse = it == timers.end() ? 0 : it->second;
    const std::uintptr_t thread = startThreadTimer(
        ms,
        [window, id](std::uintptr_t) {
            // The callback holds the handle and not a pointer, as the window may be gone when the
            // timer fires.
            if (IsWindow(window)) send(window, WM_TIMER, id, 0);
        },
        reuse);
    if (!thread) return 0;
    timers[key] = thread;
    return id == 0 ? 1 : id;
}

bool KillTimer(HWND window, std::uintptr_t id) {
    auto& timers = g().timers;
    auto it = timers.find({window, id});
    if (it == timers.end()) return false;
    killThreadTimer(it->second);
    timers.erase(it);
    return true;
}

// ---- cursors ----

HCURSOR LoadCursor(int id) {
    static std::map<int, HCURSOR> system;
    static std::vector<std::unique_ptr<CursorEntry>> entries;
    switch (id) {
    case IDC_ARROW:
    case IDC_WAIT:
    case IDC_CROSS:
    case IDC_SIZEWE:
    case IDC_SIZENS: break;
    default: return 0;
    }
    auto it = system.find(id);
    // A system shape gets one handle for good, so loading it again gives the same number and
    // handles can be compared.
    if (it != system.end()) return it->second;
    entries.push_back(std::make_unique<CursorEntry>(CursorEntry{id, true, {}, 0, 0}));
    const HCURSOR h = cursors().add(entries.back().get());
    system[id] = h;
    return h;
}

HCURSOR LoadCursor(HINSTANCE module, int id) {
    if (!module) return LoadCursor(id);
    static std::mutex lock;
    static std::map<std::pair<HINSTANCE, int>, HCURSOR> loaded;
    static std::vector<std::unique_ptr<CursorEntry>> entries;
    std::lock_guard guard(lock);
    auto it = loaded.find({module, id});
    // A remembered handle counts only while the table still knows it; otherwise the cursor is
    // loaded afresh.
    if (it != loaded.end() && cursors().find(it->second)) return it->second;
    const auto resource = findCursorResource(module, static_cast<unsigned>(id));
    if (!resource) return 0;
    gdi::Dib dib;
    if (!gdi::readPackedDib(resource->picture, dib)) return 0;
    // A format with alpha, so that the mask below can make pixels transparent.
    QImage picture = gdi::dibToQImage(dib).convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull()) return 0;
    gdi::Dib maskDib;
    if (!resource->mask.empty() && gdi::readPackedDib(resource->mask, maskDib)) {
        const QImage mask = gdi::dibToQImage(maskDib).convertToFormat(QImage::Format_RGB32);
        // Light mask pixels, with a grey value of 128 or more, become fully transparent. Only the
        // part that both images cover is gone through, so a mask of another size reads nothing out
        // of bounds.
        for (int y = 0; y < std::min(mask.height(), picture.height()); ++y)
            for (int x = 0; x < std::min(mask.width(), picture.width()); ++x)
                if (qGray(mask.pixel(x, y)) >= 128) picture.setPixel(x, y, 0);
    }
    entries.push_back(std::make_unique<CursorEntry>(
        CursorEntry{id, true, std::move(picture), resource->hotX, resource->hotY}));
    const HCURSOR h = cursors().add(entries.back().get());
    if (h) loaded[{module, id}] = h;
    return h;
}

bool cursorHotSpot(HCURSOR cursor, POINT* out) {
    const CursorEntry* e = cursors().find(cursor);
    if (!e || !out || e->picture.isNull()) return false;
    *out = {e->hotX, e->hotY};
    return true;
}

HCURSOR SetCursor(HCURSOR cursor) {
    // An unknown handle changes nothing and the current cursor is returned. 0 is let through and
    // leaves the pointer blank.
    if (cursor && !cursors().find(cursor)) return gCurrentCursor;
    const HCURSOR old = gCurrentCursor;
    gCurrentCursor = cursor;
    // Qt takes the shape from the widget, so it goes on the capturing window or else on the one
    // the pointer was last over. With neither, only the current cursor is remembered.
    const HWND on = GetCapture() ? GetCapture() : g().hover;
    if (Window* w = Window::fromHandle(on)) w->setCursor(shapeOf(cursor));
    return old;
}

HCURSOR GetCursor() {
    return gCurrentCursor;
}

bool DestroyCursor(HCURSOR cursor) {
    const CursorEntry* e = cursors().find(cursor);
    // The system cursors are shared: they stay.
    return e && !e->shared && cursors().remove(cursor);
}

int cursorId(HCURSOR cursor) {
    const CursorEntry* e = cursors().find(cursor);
    return e ? e->id : 0;
}

bool GetCursorPos(POINT* out) {
    if (!out) return false;
    int x = 0, y = 0;
    if (!detail::liveCursorPos(x, y)) return false;
    *out = {x, y};
    return true;
}

// ---- for the host ----

namespace detail {

std::bitset<256>& messageKeyState() {
    return g().keys;
}

bool captureHeld() {
    return gCaptureHeld;
}

std::vector<std::uint32_t> topLevelNativeIds() {
    // The ids are copied out under the lock, so the caller can go through them while windows open
    // and close.
    std::lock_guard guard(gNativeLock);
    std::vector<std::uint32_t> out;
    for (const auto& e : gNativeIds) out.push_back(e.second);
    return out;
}

void flushLiveDrawing() {
    const auto now = std::chrono::steady_clock::now();
    for (Window* w : allWindows()) {
        Window::Private& p = w->d();
        // Shows windows whose GetDC contexts are still held, so long drawing appears as it goes
        // on. Each window is shown at most once in 15 milliseconds, which keeps frequent calls
        // cheap.
        if (!p.windowDcs || now - p.lastFlush < std::chrono::milliseconds(15)) continue;
        p.lastFlush = now;
        p.showNow(QRegion(p.clientRect()));
    }
}

// The count only grows, so two readings that differ mean that input was queued in between.
std::uint64_t inputQueuedCount() {
    return gInputQueued;
}

}  // namespace detail

}  // namespace platform::win

namespace platform::win {

// The hint values are cast straight to Qt's flags in SetPenAlphabetHints, so the numbers have to
// agree.
static_assert(IMH_PREFER_NUMBERS == Qt::ImhPreferNumbers && IMH_NONE == Qt::ImhNone);

std::uint32_t InputHintsOfAlphabet(std::int32_t alphabet) {
    // Letters are bits 0 and 1 of the alphabet, digits bit 2.
    constexpr std::int32_t letters = 0x0003, digits = 0x0004;
    // Numbers are preferred only if digits are allowed and letters are not: 4 gives
    // IMH_PREFER_NUMBERS, while 5, which adds a letter bit, gives IMH_NONE. -1 has all bits set
    // and also gives IMH_NONE.
    if (alphabet == -1 || (alphabet & letters) || !(alphabet & digits)) return IMH_NONE;
    return IMH_PREFER_NUMBERS;
}

bool SetPenAlphabetHints(HWND window, std::int32_t alphabet) {
    Window* w = Window::fromHandle(window);
    if (!w) return false;
    w->setInputMethodHints(Qt::InputMethodHints(static_cast<int>(InputHintsOfAlphabet(alphabet))));
    return true;
}

std::uint32_t GetInputMethodHints(HWND window) {
    Window* w = Window::fromHandle(window);
    return w ? static_cast<std::uint32_t>(w->inputMethodHints()) : 0;
}

// Nonzero while a message that came from the pen is being delivered, and so also for messages its
// procedure sends in the meantime.
std::intptr_t GetMessageExtraInfo() { return gMessageExtraInfo; }

// postInput asks the filter about messages with extra information, apart from WM_SETCURSOR. If it
// answers true, the window does not get the message. An empty filter turns this off.
void SetPenInputFilter(PenInputFilter filter) { gPenInputFilter = std::move(filter); }

}  // namespace platform::win
