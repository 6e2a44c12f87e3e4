/*
 * Turns pen strokes and touch gestures on the application's windows into WM_PENEVENT messages, and
 * answers the C functions through which a window reads the ink and symbols behind them. A marked
 * press opens a collection in FilterPenInput, the window claims it with DoDefaultPenInput while
 * handling that press, moves add points, and the release ends it as a replayed mouse tap or as ink
 * with a possible symbol. Gestures skip the ink: their symbol is posted to the message loop. All
 * state sits in one Service without a lock, so the calls must come from one thread.
 */
#include "platform/pen/pen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include <QApplication>
#include <QGestureEvent>
#include <QPinchGesture>
#include <QSwipeGesture>
#include <QTapAndHoldGesture>

#include "platform/win/loop.h"
#include "platform/win/metrics.h"
#include "platform/window/widget.h"
#include "platform/window/window.h"

namespace platform::pen {

namespace {

namespace win = platform::win;

struct Stroke {
    bool down = true;
    std::vector<PenPoint> points;
};

struct PenData {
    std::vector<Stroke> strokes;
};

// The two lists run in parallel. A hot spot is empty when the symbol came from a stroke and set
// when it came from a gesture.
struct Result {
    std::vector<SYV> symbols;
    std::vector<std::optional<PenPoint>> hotSpots;  // one per symbol
};

// What an HRC stands for. The ink is shared, so pen data taken from a context outlives it. An
// empty result means that the stroke was not recognised.
struct Context {
    std::shared_ptr<const PenData> ink;  // none for a gesture
    std::optional<Result> result;
};

// Handles of each kind live in their own range, so that one kind is never taken for another;
// numbers are not used again.
constexpr std::uintptr_t PEN_DATA_BASE = 0x10000000, CONTEXT_BASE = 0x20000000, RESULT_BASE = 0x30000000;

template <class T>
class HandleTable {
public:
    // The first handle is base + 1, so 0 is never one and can mean "none". The bases lie
    // 0x10000000 apart, which leaves each kind 268,435,455 numbers before it reaches the next
    // base.
    explicit HandleTable(std::uintptr_t base) : next_(base + 1) {}
    std::uintptr_t add(T value) {
        const std::uintptr_t h = next_++;
        items_.emplace(h, std::move(value));
        return h;
    }
    // The pointer leads into the map and stays valid while other entries come and go, but not
    // after its own is removed.
    T* find(std::uintptr_t h) {
        const auto it = items_.find(h);
        return it == items_.end() ? nullptr : &it->second;
    }
    // False for a handle that is unknown or already removed, which lets the Destroy functions
    // report a second call.
    bool remove(std::uintptr_t h) { return items_.erase(h) != 0; }
    int size() const { return static_cast<int>(items_.size()); }
    void clear() { items_.clear(); }

private:
    std::uintptr_t next_;
    std::map<std::uintptr_t, T> items_;
};

// The pen's stroke from its press: kept for the window it went to, and the window's own once
// the window takes it (DoDefaultPenInput).
struct Collection {
    // Points are kept in screen pixels, the press first, so there is at least one from the start.
    win::HWND window = 0;
    std::vector<PenPoint> points;
    bool taken = false;
};

struct Service {
    bool running = false;
    HandleTable<std::shared_ptr<const PenData>> penData{PEN_DATA_BASE};
    HandleTable<Context> contexts{CONTEXT_BASE};
    HandleTable<Result> results{RESULT_BASE};
    std::optional<Collection> collection;
    QObject* gestureFilter = nullptr;
};

// Built at the first call and shared by everything here, the exported functions included.
Service& service() {
    static Service s;
    return s;
}

bool IsPenMessage(std::intptr_t extraInfo) {
    // Only the masked bits must match; the rest of the value may carry anything.
    return (extraInfo & win::PEN_MESSAGE_SIGNATURE_MASK) == win::PEN_MESSAGE_SIGNATURE;
}

// Mouse messages carry client coordinates. Screen coordinates keep the points of a stroke
// comparable even if the window moves under it.
PenPoint ScreenPointOf(win::HWND window, std::intptr_t lParam) {
    win::POINT p{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
    win::ClientToScreen(window, &p);
    return {p.x, p.y};
}

// The context goes to the window for the length of its pen events.
void SendToWindow(win::HWND window, Context context, bool withInk) {
    // Sends PE_ENDDATA if there is ink, then PE_RESULT, and drops the context. The HRC is
    // therefore good only inside these messages; a window that wants to keep something must take
    // pen data or results from it.
    Service& s = service();
    const HRC hrc = s.contexts.add(std::move(context));
    if (withInk && win::IsWindow(window)) win::SendMessage(window, WM_PENEVENT, PE_ENDDATA, static_cast<std::intptr_t>(hrc));
    // Asked again, because handling the first message may have destroyed the window.
    if (win::IsWindow(window)) win::SendMessage(window, WM_PENEVENT, PE_RESULT, static_cast<std::intptr_t>(hrc));
    // Does no harm if the window already destroyed the context with DestroyHRC.
    s.contexts.remove(hrc);
}

// Whether the stroke stayed within the double-click distance of its press: a tap, no ink.
bool IsTap(const std::vector<PenPoint>& points) {
    // Each point is measured, not just the last, so a stroke that wanders off and returns to its
    // start is still ink.
    for (const PenPoint& p : points)
        if (std::abs(p.x - points.front().x) > win::GetSystemMetrics(win::SM_CXDOUBLECLK) ||
            std::abs(p.y - points.front().y) > win::GetSystemMetrics(win::SM_CYDOUBLECLK))
            return false;
    return true;
}

// The way back from ScreenPointOf, worked out when the message is sent and so for the window's
// position at that moment.
std::intptr_t ClientLParam(win::HWND window, PenPoint screen) {
    win::POINT p{screen.x, screen.y};
    win::ScreenToClient(window, &p);
    return win::MAKELPARAM(p.x, p.y);
}

void EndCollection() {
    Service& s = service();
    // Moved out and cleared before anything is sent, since a handler may come back into this
    // service and start or drop a collection.
    Collection c = std::move(*s.collection);
    s.collection.reset();
    if (IsTap(c.points)) {
        // A tap of the pen is the window's again, as plain mouse input: it taps as the mouse does.
        win::SendMessage(c.window, win::WM_LBUTTONDOWN, win::MK_LBUTTON, ClientLParam(c.window, c.points.front()));
        // The press just sent may have closed the window.
        if (win::IsWindow(c.window))
            win::SendMessage(c.window, win::WM_LBUTTONUP, 0, ClientLParam(c.window, c.points.back()));
        return;
    }
    auto ink = std::make_shared<PenData>();
    // The points are copied, not moved, as the recogniser still needs them below.
    ink->strokes.push_back({true, c.points});
    Context context{ink, std::nullopt};
    // The ink is sent whether or not a symbol is found; an unknown stroke just has no result.
    if (const std::optional<char> symbol = RecogniseStroke(c.points))
        context.result = Result{{SymbolOfCharacter(*symbol)}, {std::nullopt}};
    SendToWindow(c.window, std::move(context), true);
}

// Input marked as the pen's, before it reaches its window: a window that took the pen's
// stroke sees no more of it as mouse input.
bool FilterPenInput(win::HWND window, const win::Message& m, std::intptr_t extraInfo) {
    // True swallows the message, false lets it go on to the window.
    Service& s = service();
    if (!IsPenMessage(extraInfo)) return false;
    const bool ours = s.collection && s.collection->taken && s.collection->window == window;
    switch (m.id) {
    case win::WM_LBUTTONDOWN:
        // Opened before the press goes on, because the window claims the stroke from inside its
        // handler for that press. Any collection left over is replaced.
        s.collection = Collection{window, {ScreenPointOf(window, m.lParam)}, false};
        return false;
    case win::WM_MOUSEMOVE:
        // Until the window has claimed the stroke, moves reach it as mouse input and are not
        // recorded.
        if (!ours) return false;
        s.collection->points.push_back(ScreenPointOf(window, m.lParam));
        return true;
    case win::WM_LBUTTONUP:
        // A stroke nobody claimed ends here unused, and its release stays ordinary mouse input.
        if (!ours) {
            s.collection.reset();
            return false;
        }
        s.collection->points.push_back(ScreenPointOf(window, m.lParam));
        EndCollection();
        return true;
    // Other marked messages are held back too while the window owns the stroke.
    default: return ours;
    }
}

// Qt's touch gestures on our windows become recognised characters at the gesture's end.
class GestureFilter : public QObject {
public:
    explicit GestureFilter(QObject* parent) : QObject(parent) {}

    static void Grab(QWidget* w) {
        // Qt sends touch input only to widgets that accept it, and the gestures are recognised
        // from that input.
        w->setAttribute(Qt::WA_AcceptTouchEvents);
        for (Qt::GestureType type : {Qt::PinchGesture, Qt::TapAndHoldGesture, Qt::SwipeGesture}) w->grabGesture(type);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // Every event of the application passes here: only two kinds are looked at.
        if (event->type() != QEvent::Show && event->type() != QEvent::Gesture) return false;
        auto* window = dynamic_cast<win::Window*>(object);
        // A window without a handle has no address for a pen message yet.
        if (!window || !window->handle()) return false;
        // Catches windows created after the service started; StartPenService handles those that
        // exist by then. False lets the show go on.
        if (event->type() == QEvent::Show) {
            Grab(window);
            return false;
        }
        if (event->type() != QEvent::Gesture) return false;
        auto* e = static_cast<QGestureEvent*>(event);
        for (QGesture* g : e->gestures()) {
            // Gestures still under way are accepted too, otherwise Qt would offer them to a parent
            // widget and their end would not arrive here.
            e->accept(g);
            if (g->state() != Qt::GestureFinished) continue;
            std::optional<char> symbol;
            QPointF screen = g->hotSpot();
            if (auto* pinch = qobject_cast<QPinchGesture*>(g)) {
                symbol = SymbolOfPinch(pinch->totalScaleFactor());
                screen = pinch->centerPoint();
            } else if (auto* hold = qobject_cast<QTapAndHoldGesture*>(g)) {
                symbol = 'O';
                screen = hold->position();
            } else if (qobject_cast<QSwipeGesture*>(g)) {
                symbol = 'V';
            }
            // Reached by a pinch that changed the size too little to mean anything.
            if (!symbol) continue;
            // Cut to whole pixels and turned into client coordinates, so a hot spot is relative to
            // the window while ink points are on the screen.
            win::POINT p{static_cast<std::int32_t>(screen.x()), static_cast<std::int32_t>(screen.y())};
            win::ScreenToClient(window->handle(), &p);
            DeliverSymbol(window->handle(), *symbol, {p.x, p.y});
        }
        return true;
    }
};

// Null for an unknown handle. The ink is shared with its context and other handles, so callers
// must only read it in spite of the cast.
PenData* PenDataOf(HPENDATA h) {
    auto* p = service().penData.find(h);
    return p ? const_cast<PenData*>(p->get()) : nullptr;
}

}  // namespace

bool PenServiceRunning() { return service().running; }

// Can be called again at no cost. It fails while there is no QApplication, and a later call may
// then succeed.
bool StartPenService() {
    Service& s = service();
    if (s.running) return true;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return false;
    s.gestureFilter = new GestureFilter(app);
    app->installEventFilter(s.gestureFilter);
    // These windows may be shown already and would send no further Show event to be caught by the
    // filter.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* window = dynamic_cast<win::Window*>(w); window && window->handle()) GestureFilter::Grab(window);
    win::SetPenInputFilter(FilterPenInput);
    s.running = true;
    return true;
}

// Takes the input filter away first, so no pen message arrives during the rest. The handle tables
// are left alone: windows can still read and destroy what they hold.
void StopPenService() {
    Service& s = service();
    if (!s.running) return;
    win::SetPenInputFilter({});
    if (s.gestureFilter) {
        QCoreApplication::instance()->removeEventFilter(s.gestureFilter);
        delete s.gestureFilter;
        s.gestureFilter = nullptr;
    }
    s.collection.reset();
    s.running = false;
}

// Knows one shape, a V drawn from either side. The points (0,0), (10,20), (20,0) have their bottom
// in the middle, arms 20 high and x 10 between 0 and 20, so they give 'V'.
std::optional<char> RecogniseStroke(const std::vector<PenPoint>& points) {
    constexpr std::int32_t ARM = 12;      // least height of each arm
    constexpr std::int32_t WOBBLE = 3;    // a hand's unsteadiness along an arm
    if (points.size() < 3) return std::nullopt;
    // Screen y grows downwards: the V's bottom is the greatest y.
    const auto bottom = std::max_element(points.begin(), points.end(),
                                         [](const PenPoint& a, const PenPoint& b) { return a.y < b.y; });
    const PenPoint& first = points.front();
    const PenPoint& last = points.back();
    // A lowest point at either end means a plain line with a single arm.
    if (bottom == points.begin() || bottom == points.end() - 1) return std::nullopt;
    if (bottom->y - first.y < ARM || bottom->y - last.y < ARM) return std::nullopt;
    // Strictly between, so a line drawn down and back up over itself is no V.
    const bool between = (first.x < bottom->x && bottom->x < last.x) || (last.x < bottom->x && bottom->x < first.x);
    if (!between) return std::nullopt;
    // Down all the way to the bottom, then up all the way.
    for (auto it = points.begin() + 1; it != points.end(); ++it) {
        // The step that arrives at the bottom still counts as going down. The tolerance applies to
        // each step: 3 pixels the wrong way pass, 4 refuse the stroke.
        const bool descending = it <= bottom;
        const std::int32_t step = it->y - (it - 1)->y;
        if (descending ? step < -WOBBLE : step > WOBBLE) return std::nullopt;
    }
    return 'V';
}

// Scales between 0.8 and 1.25 mean nothing, so a slight pinch gives no symbol. The limits mirror
// each other, 1 / 0.8 = 1.25. Zero and negative scales are refused as well.
std::optional<char> SymbolOfPinch(double totalScale) {
    if (totalScale >= 1.25) return '+';
    if (totalScale > 0 && totalScale <= 0.8) return '-';
    return std::nullopt;
}

void DeliverSymbol(win::HWND window, char character, PenPoint hotSpot) {
    // Posted, so the window's handler runs from the message loop and not inside Qt's gesture
    // event. The window may be gone by then, which SendToWindow checks.
    win::MessageLoop::post([window, character, hotSpot] {
        SendToWindow(window, Context{nullptr, Result{{SymbolOfCharacter(character)}, {hotSpot}}}, false);
    });
}

// Counts what has not been destroyed yet, including a context whose messages are being handled
// right now.
int LiveHandleCount() {
    Service& s = service();
    return s.penData.size() + s.contexts.size() + s.results.size();
}

}  // namespace platform::pen

namespace pen = platform::pen;

extern "C" {

int DestroyHRC(pen::HRC hrc) { return pen::service().contexts.remove(hrc) ? 1 : pen::PEN_ERROR; }

// Guides and alphabets are for handwriting, which this service does not read.
int SetGuideHRC(pen::HRC hrc, void*, std::uint32_t) { return pen::service().contexts.find(hrc) ? 1 : pen::PEN_ERROR; }

int GetGuideHRC(pen::HRC, void*, std::uint32_t*) { return pen::PEN_ERROR; }

int SetAlphabetHRC(pen::HRC hrc, std::int32_t, std::uint8_t*) {
    return pen::service().contexts.find(hrc) ? 1 : pen::PEN_ERROR;
}

// Claims the stroke for the window. This works once per stroke, between its press and its release,
// and only for the window that got the press; from then on FilterPenInput keeps the pen's
// messages.
int DoDefaultPenInput(platform::win::HWND window, std::uint32_t eventRef) {
    auto& s = pen::service();
    // The 32-bit value is widened with its sign, so one with the top bit set becomes a negative
    // intptr_t and not a large positive number.
    if (!s.running || !pen::IsPenMessage(static_cast<std::int32_t>(eventRef))) return pen::PEN_ERROR;
    if (!s.collection || s.collection->window != window || s.collection->taken) return pen::PEN_ERROR;
    s.collection->taken = true;
    return pen::PCMR_OK;
}

// Each call makes a new handle on the same ink, to be destroyed by the caller. A gesture has no
// ink and gives 0.
pen::HPENDATA CreatePenDataHRC(pen::HRC hrc) {
    auto& s = pen::service();
    const pen::Context* c = s.contexts.find(hrc);
    if (!c || !c->ink) return 0;
    return s.penData.add(c->ink);
}

std::int32_t DestroyPenData(pen::HPENDATA penData) { return pen::service().penData.remove(penData) ? 1 : 0; }

std::int32_t IsPenEvent(std::uint32_t message, std::intptr_t extraInfo) {
    namespace win = platform::win;
    const bool mouse = message == win::WM_LBUTTONDOWN || message == win::WM_LBUTTONUP ||
                       message == win::WM_MOUSEMOVE || message == win::WM_RBUTTONDOWN ||
                       message == win::WM_RBUTTONUP;
    return pen::service().running && mouse && pen::IsPenMessage(extraInfo) ? 1 : 0;
}

// The points are pixels already.
std::int32_t MetricScalePenData(pen::HPENDATA penData, std::uint32_t) { return pen::PenDataOf(penData) ? 1 : 0; }

// Writes a 32-bit count to the buffer: the strokes, or the points of all strokes together. An
// unknown flag leaves the buffer untouched.
int GetPenDataAttributes(pen::HPENDATA penData, void* buffer, std::uint32_t flags) {
    const pen::PenData* d = pen::PenDataOf(penData);
    if (!d || !buffer) return pen::PEN_ERROR;
    std::uint32_t value = 0;
    if (flags == pen::GPA_STROKES) {
        value = static_cast<std::uint32_t>(d->strokes.size());
    } else if (flags == pen::GPA_POINTS) {
        for (const pen::Stroke& s : d->strokes) value += static_cast<std::uint32_t>(s.points.size());
    } else {
        return pen::PEN_ERROR;
    }
    std::memcpy(buffer, &value, sizeof value);
    return 1;
}

// Copies up to count points from the given index and returns how many. With 5 points, index 3 and
// count 10, it copies 2. An index past the end gives 0, while a bad stroke or handle is an error.
int GetPointsFromPenData(pen::HPENDATA penData, std::uint32_t stroke, std::uint32_t point, std::uint32_t count,
                         void* points) {
    const pen::PenData* d = pen::PenDataOf(penData);
    if (!d || stroke >= d->strokes.size() || (count && !points)) return pen::PEN_ERROR;
    const auto& all = d->strokes[stroke].points;
    if (point >= all.size()) return 0;
    const std::size_t n = std::min<std::size_t>(count, all.size() - point);
    std::memcpy(points, all.data() + point, n * sizeof(pen::PenPoint));
    return static_cast<int>(n);
}

// As above but for one stroke: its number of points, or whether the pen was down.
int GetStrokeAttributes(pen::HPENDATA penData, std::uint32_t stroke, void* buffer, std::uint32_t option) {
    const pen::PenData* d = pen::PenDataOf(penData);
    if (!d || !buffer || stroke >= d->strokes.size()) return pen::PEN_ERROR;
    std::uint32_t value = 0;
    if (option == pen::GSA_POINTS) value = static_cast<std::uint32_t>(d->strokes[stroke].points.size());
    else if (option == pen::GSA_DOWN) value = d->strokes[stroke].down ? 1 : 0;
    else return pen::PEN_ERROR;
    std::memcpy(buffer, &value, sizeof value);
    return 1;
}

int GetResultsHRC(pen::HRC hrc, std::uint32_t, pen::HRCRESULT* results, std::uint32_t count) {
    auto& s = pen::service();
    const pen::Context* c = s.contexts.find(hrc);
    if (!c || (count && !results)) return pen::PEN_ERROR;
    // A context that is valid but has no recognised symbol gives 0, not an error.
    if (!c->result || count == 0) return 0;
    // The result is copied under a handle of its own, so it outlives the context and must be
    // destroyed with DestroyHRCRESULT.
    results[0] = s.results.add(*c->result);
    return 1;
}

int GetSymbolsHRCRESULT(pen::HRCRESULT result, std::uint32_t first, pen::SYV* symbols, std::uint32_t count) {
    const pen::Result* r = pen::service().results.find(result);
    if (!r || (count && !symbols)) return pen::PEN_ERROR;
    if (first >= r->symbols.size()) return 0;
    // Limits the copy to what is left from first, so a caller may read the symbols piece by piece.
    const std::size_t n = std::min<std::size_t>(count, r->symbols.size() - first);
    std::copy_n(r->symbols.begin() + first, n, symbols);
    return static_cast<int>(n);
}

// Converts up to the first symbol that is not a character and reports how far it got. The return
// is 1 only if every symbol was converted and there was at least one. No closing zero is written
// to text.
std::int32_t SymbolToCharacter(pen::SYV* symbols, int count, char* text, int* converted) {
    int n = 0;
    if (symbols && text) {
        while (n < count && (symbols[n] & pen::SYV_CLASS_MASK) == pen::SYV_CHARACTER_CLASS) {
            text[n] = static_cast<char>(symbols[n] & 0xFF);
            ++n;
        }
    }
    if (converted) *converted = n;
    return n > 0 && n == count ? 1 : 0;
}

int DestroyHRCRESULT(pen::HRCRESULT result) { return pen::service().results.remove(result) ? 1 : pen::PEN_ERROR; }

int GetHotspotsHRCRESULT(pen::HRCRESULT result, std::uint32_t symbol, void* points, std::uint32_t count) {
    const pen::Result* r = pen::service().results.find(result);
    if (!r || (count && !points)) return pen::PEN_ERROR;
    // Gives 0 for a symbol without a place, as one from a stroke is. Otherwise a single point is
    // written, however large count is.
    if (symbol >= r->hotSpots.size() || !r->hotSpots[symbol] || count == 0) return 0;
    std::memcpy(points, &*r->hotSpots[symbol], sizeof(pen::PenPoint));
    return 1;
}

// Asking for the system flags also starts the service, so a program that checks for pen support
// gets it. If the start fails, the flags are 0 and the call still succeeds.
std::intptr_t GetPenMiscInfo(std::uintptr_t index, std::intptr_t value) {
    if (index != pen::PMI_SYSFLAGS || !value) return pen::PEN_ERROR;
    const std::uint16_t flags = pen::StartPenService() ? pen::PEN_SYSFLAG_REQUIRED : 0;
    // The value is an address, and exactly two bytes are written there.
    std::memcpy(reinterpret_cast<void*>(value), &flags, sizeof flags);
    return 0;
}

}  // extern "C"
