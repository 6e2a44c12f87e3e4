// The toolbar's input: presses, drags and releases on the drawing surface, the hot entry
// and the pointer leaving the bar, repeating push buttons, latching toggles, the embedded
// combo and spin controls, and the events of both families.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "panelkit/FACES.h"
#include "panelkit/OBBUTTONS.h"
#include "panelkit/OBTOOLBAR.h"
#include "platform/com/connpt.h"
#include "platform/com/runtime.h"
#include "platform/forms/app.h"
#include "platform/forms/control.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace panelkit {

namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

namespace {

constexpr std::int32_t kMouseExitMs = 50;

// A mouse position as the entries measure it: an Integer, halves to even.
std::int16_t mouseInteger(float v) { return static_cast<std::int16_t>(std::nearbyint(v)); }

bool pressesLikePush(const Button& b) { return b.ControlType() == bsPush || b.ControlType() == bsMenuItem; }

// The tip before the first "|": the rest is the status-line text.
std::string shownTipText(const std::string& tip) {
    const auto bar = tip.find('|');
    return bar == std::string::npos ? tip : tip.substr(0, bar);
}

Variant eventArgument(const ButtonPtr& b) { return Variant::adopt(faceOf(b).detach()); }
Variant eventArgument(std::int16_t v) { return Variant(v); }
Variant eventArgument(float v) {
    Variant r;
    r.vt = com::VT_R4;
    r.fltVal = v;
    return r;
}

}  // namespace

template <class... A>
bool ObToolbar::fire(const forms::Event<A...>& event, std::int32_t id, std::type_identity_t<A>... args) {
    const std::weak_ptr<char> alive = alive_;
    event.raise(indexOrNone(), args...);
    if (alive.expired()) return false;
    if (!events_) return true;
    com::EventArgs sinkArgs;
    (sinkArgs.value(eventArgument(args)), ...);
    ++firing_;
    events_->fire(id, sinkArgs);
    if (alive.expired()) return false;
    --firing_;
    return true;
}

bool ObToolbar::fireClick(const ButtonPtr& b) {
    return DeprecatedMode ? fire(Click, 13) : fire(BarClick, 1, b);
}

void ObToolbar::inputParts() {
    const std::weak_ptr<char> alive = alive_;
    picBar_->MouseDown = [this](std::int16_t b, std::int16_t s, float x, float y) { picBarMouseDown(b, s, x, y); };
    picBar_->MouseMove = [this](std::int16_t b, std::int16_t s, float x, float y) { picBarMouseMove(b, s, x, y); };
    picBar_->MouseUp = [this](std::int16_t b, std::int16_t s, float x, float y) { picBarMouseUp(b, s, x, y); };
    picBar_->DblClick = [this] { picBarDblClick(); };
    // The timers outlive an unloaded bar on its form (and may go before it when the form
    // unloads): a tick looks first, and stops its timer once the bar has gone.
    const auto timer = [&](const char* name, void (ObToolbar::*tick)()) {
        auto& t = form_.add<forms::Timer>(Name() + name, this);
        t.setEnabled(false);
        t.Tick = [this, alive, tick, &t] {
            if (alive.expired()) t.setEnabled(false);
            else (this->*tick)();
        };
        return &t;
    };
    tmrRepeater_ = timer("_tmrRepeater", &ObToolbar::tmrRepeaterTick);
    timMouseExit_ = timer("_timMouseExit", &ObToolbar::timMouseExitTick);
    timMouseExit_->setInterval(kMouseExitMs);
    tmrFlash_ = timer("_tmrFlash", &ObToolbar::flashEnd);
    tmrFlash_->setInterval(kRepeatFlashMs);
}

void ObToolbar::copyFrom(const forms::Control& from) {
    UserControl::copyFrom(from);
    const auto& other = static_cast<const ObToolbar&>(from);
    const auto copy = [](auto& to, const auto& source) {
        if (source.indexed()) to.setIndexed(source.indexed());
    };
    copy(BarClick, other.BarClick);
    copy(BarDropDown, other.BarDropDown);
    copy(BarChange, other.BarChange);
    copy(BarSpinUp, other.BarSpinUp);
    copy(BarSpinDown, other.BarSpinDown);
    copy(BarChanged, other.BarChanged);
    copy(BarSizeChanged, other.BarSizeChanged);
    copy(BarMouseDown, other.BarMouseDown);
    copy(BarMouseUp, other.BarMouseUp);
    copy(MouseDown, other.MouseDown);
    copy(MouseMove, other.MouseMove);
    copy(MouseUp, other.MouseUp);
    copy(Click, other.Click);
    copy(Change, other.Change);
    copy(SpinUp, other.SpinUp);
    copy(SpinDown, other.SpinDown);
    copy(changed, other.changed);
    copy(SizeChanged, other.SizeChanged);
}

// The parts may have gone already (a form ends its controls latest first): none is touched.
void ObToolbar::endInput() {
    alive_.reset();
    mPressed_.reset();
    hotEntry(nullptr);
    flashing_.reset();
}

forms::Timer& ObToolbar::tmrRepeater() {
    parts();
    return *tmrRepeater_;
}

forms::Timer& ObToolbar::timMouseExit() {
    parts();
    return *timMouseExit_;
}

// ---- the mouse on the surface ----

ButtonPtr ObToolbar::ButtonAt(std::int16_t x, std::int16_t y) const {
    for (const auto& e : buttons_->entries())
        if (e->Visible() && e->Contains(x, y)) return e;
    return nullptr;
}

// The painter's hot entry is the bar's, so that an entry redrawn alone looks as it does
// when the whole bar is painted.
void ObToolbar::hotEntry(ButtonPtr b) {
    mHot_ = std::move(b);
    if (painter_) painter_->hot = mHot_.get();
}

void ObToolbar::forgetHot() {
    const auto hot = mHot_;
    hotEntry(nullptr);
    hot->EdgeDrawing = false;
    RedrawButton(*hot);
}

void ObToolbar::picBarMouseDown(std::int16_t button, std::int16_t shift, float x, float y) {
    const std::int16_t ix = mouseInteger(x), iy = mouseInteger(y);
    bool handled = false, ended = false;
    const auto entries = buttons_->entries();  // a handler may change the list
    for (const auto& e : entries) {
        const bool inside = e->Contains(ix, iy);
        if (e->Visible() && e->Enabled()) {
            if (pressesLikePush(*e)) {
                if (inside && !e->IsDown) {
                    handled = true;
                    e->IsDown = true;
                    mPressed_ = e;
                    RedrawButton(*e);
                    if (!DeprecatedMode &&
                        !fire(BarMouseDown, 8, ButtonPtr(e), button, shift, x - e->Left, y - e->Top))
                        return;
                    if (e->IsRepeater()) {
                        startRepeat(e->InitialRepeatDelay());
                        mCurrent_ = e;
                        if (!fire(Click, 13)) return;
                    }
                } else if (!inside && e->IsDown) {
                    e->IsDown = false;
                    RedrawButton(*e);
                }
            } else if (e->ControlType() == bsToggle && inside) {
                handled = true;
                e->IsDown = true;
                mPressed_ = e;
                RedrawButton(*e);
            } else if (e->ControlType() == bsPanel && inside) {
                handled = true;
                mCurrent_ = e;
                if (!fireClick(e)) return;
            }
        }
        // Whatever its state, the first entry under the pointer that is not whitespace ends it.
        if (inside && !e->IsWhitespace()) {
            ended = true;
            break;
        }
    }
    if (!ended && !handled) {
        mCurrent_.reset();
        fire(MouseDown, 10, button, shift, x, y);
    }
}

void ObToolbar::picBarMouseMove(std::int16_t button, std::int16_t shift, float x, float y) {
    const std::int16_t ix = mouseInteger(x), iy = mouseInteger(y);
    if (!mMouseInside_) {
        mMouseInside_ = true;
        timMouseExit().setEnabled(true);
    }
    std::string tip;
    if (!mPressed_) {
        if (mHot_ && !mHot_->Contains(ix, iy)) forgetHot();
        if (mHot_) {
            tip = shownTipText(mHot_->ToolTipText());
        } else if (const auto b = ButtonAt(ix, iy)) {
            tip = shownTipText(b->ToolTipText());
            if (b->ReactsToMouseMove()) {
                hotEntry(b);
                b->EdgeDrawing = true;
                RedrawButton(*b);
            }
        }
    }
    if (tip != picBar().ToolTipText()) picBar().setToolTipText(tip);
    if (!mPressed_) {
        mCurrent_.reset();
        fire(MouseMove, 11, button, shift, x, y);
        return;
    }
    const auto e = mPressed_;
    const bool inside = e->Contains(ix, iy);
    if (pressesLikePush(*e)) {
        const bool was = e->IsDown;
        e->IsDown = inside;
        if (!inside) e->EdgeDrawing = false;
        if (was != inside) RedrawButton(*e);
        if (e->IsRepeater() && inside != repeatRunning()) {
            if (inside) startRepeat(tmrRepeater().Interval());
            else stopRepeat();
        }
    } else if (e->ControlType() == bsToggle) {
        if (inside && !e->IsDown) {
            e->IsDown = true;
            RedrawButton(*e);
        } else if (!inside && e->IsDown) {
            e->IsDown = e->Value();
            e->EdgeDrawing = false;
            RedrawButton(*e);
        }
    }
}

void ObToolbar::picBarMouseUp(std::int16_t button, std::int16_t shift, float x, float y) {
    stopRepeat();
    lastButton_ = button, lastShift_ = shift, lastX_ = x, lastY_ = y;
    if (!mPressed_) {
        mCurrent_.reset();
        if (DeprecatedMode) fire(MouseUp, 12, button, shift, x, y);
        else fire(BarMouseUp, 9, ButtonPtr(), button, shift, x, y);
        return;
    }
    // The press ends whatever follows; the widgets let go of the pointer themselves.
    const auto e = std::exchange(mPressed_, nullptr);
    const bool inside = e->Contains(mouseInteger(x), mouseInteger(y));
    if (pressesLikePush(*e)) {
        e->IsDown = false;
        RedrawButton(*e);
        if (!inside) return;
        mCurrent_ = e;
        if (!e->IsRepeater() && !fireClick(e)) return;
        if (!DeprecatedMode) fire(BarMouseUp, 9, ButtonPtr(e), button, shift, x - e->Left, y - e->Top);
    } else if (e->ControlType() == bsToggle) {
        if (inside) e->Value(!e->Value());
        e->IsDown = e->Value();
        RedrawButton(*e);
        if (!inside) return;
        mCurrent_ = e;
        fireClick(e);
    }
}

// A second press where the last release was.
void ObToolbar::picBarDblClick() { picBarMouseDown(lastButton_, lastShift_, lastX_, lastY_); }

// ---- repeating, and the pointer leaving ----

bool ObToolbar::repeatRunning() const {
    return (tmrRepeater_ && tmrRepeater_->Enabled()) || (tmrFlash_ && tmrFlash_->Enabled());
}

void ObToolbar::stopRepeat() {
    if (!tmrRepeater_) return;
    tmrRepeater_->setEnabled(false);
    tmrFlash_->setEnabled(false);
    flashing_.reset();
}

void ObToolbar::startRepeat(std::int32_t interval) {
    auto& t = tmrRepeater();
    t.setInterval(std::max<std::int32_t>(interval, 1));
    t.setEnabled(true);
}

// The entry shows up for a moment before each repeat: a short timer of its own, so that
// nothing else runs inside the tick and a bar unloaded meanwhile is simply not touched.
void ObToolbar::tmrRepeaterTick() {
    tmrRepeater().setEnabled(false);
    if (!mPressed_) return;
    mCurrent_ = mPressed_;
    if (!mPressed_->IsDown) {
        repeatEvents(0);
        return;
    }
    flashing_ = mPressed_;
    flashing_->IsDown = false;
    RedrawButton(*flashing_);
    tmrFlash_->setInterval(kRepeatFlashMs);
    tmrFlash_->setEnabled(true);
}

void ObToolbar::flashEnd() {
    tmrFlash_->setEnabled(false);
    const auto e = std::exchange(flashing_, nullptr);
    if (!e || e != mPressed_) return;  // the press ended meanwhile
    e->IsDown = true;
    RedrawButton(*e);
    repeatEvents(kRepeatFlashMs);
}

// Click and BarClick in both families; the next repeat keeps the schedule of the ticks.
void ObToolbar::repeatEvents(std::int32_t elapsed) {
    const auto e = mPressed_;
    if (!fire(Click, 13) || !fire(BarClick, 1, ButtonPtr(e))) return;
    if (mPressed_ != e) return;  // a handler ended the press
    startRepeat(e->RepeatDelay() - elapsed);
}

void ObToolbar::timMouseExitTick() {
    if (forms::PointerOver(picBar())) return;
    timMouseExit_->setEnabled(false);
    if (!mMouseInside_) return;
    mMouseInside_ = false;
    if (mHot_) forgetHot();
}

// ---- the embedded controls ----

namespace {

// An element of the bar's hosted arrays as entries hold it. The form owns the control: one
// gone with its form (its window with it) answers 91 instead of being reached.
class HostedElement final : public forms::Object {
public:
    explicit HostedElement(forms::HostedControl& c) : control_(&c), window_(c) {}
    std::string typeName() const override { return window_ ? control_->typeName() : "Nothing"; }

protected:
    bool unlistedMember(std::string_view name, Use use, forms::Args args, const Variant* value,
                        Variant& result) override {
        if (!window_) vb::raise(vb::err::ObjectNotSet);
        if (use == Use::put) control_->put(name, *value, args);
        else result = use == Use::get ? control_->get(name, args) : control_->call(name, args);
        return true;
    }
    bool hasUnlistedMember(std::string_view name) const override { return window_ && control_->hasMember(name); }

private:
    forms::HostedControl* control_;
    forms::WidgetWatch window_;
};

com::Ptr<com::IUnknown> createByProgId(const char* progId) {
    com::Ptr<com::IUnknown> object;
    if (FAILED(com::Runtime::create_by_progid(progId, nullptr, com::IID_IUnknown, object.put_void()))) return {};
    return object;
}

}  // namespace

EmbeddedPtr ObToolbar::hostedElement(ControlTypes type) {
    const bool combo = type == bsCombo;
    auto*& array = combo ? cboArray_ : spnArray_;
    if (!array) {
        array = &form_.addArray<forms::HostedControl>(Name() + (combo ? "_cbo" : "_spn"), &picBar());
        (*array)(0).setTypeName(combo ? "ObCombo" : "ObSpin");
        routeHostedEvents(*array, combo);
    }
    const auto n = static_cast<std::int16_t>((combo ? cbo_ : spn_).size());
    forms::HostedControl* control = nullptr;
    if (n == 0) {
        control = &(*array)(0);
        const char* progId = combo ? kComboProgId : kSpinProgId;
        if (!control->object()) control->create([progId] { return createByProgId(progId); });
    } else {
        // A new element copies element 0, its control made the same way.
        control = array->exists(n) ? &(*array)(n) : &array->Load(n);
    }
    if (!control->object()) {
        if (n > 0) array->Unload(n);
        vb::raise(429);  // the control's library is not registered, or would not load
    }
    auto element = std::make_shared<HostedElement>(*control);
    // A bar's combo offers its entries only: a typed field would show an entry's item-text
    // commands (a layer's line sample) as they are.
    if (combo) element->put("Style", Variant(std::int32_t{2}));
    return element;
}

void ObToolbar::routeHostedEvents(forms::ControlArray<forms::HostedControl>& array, bool combo) {
    const std::weak_ptr<char> alive = alive_;
    array.handle(&forms::HostedControl::ObjectEvent,
                 [this, alive, combo](std::int16_t index, const std::string& name, std::vector<Variant>& args) {
                     if (alive.expired()) return;
                     if (combo) {
                         if (name == "DropDown") cboDropDown(index);
                         else if (name == "Click") cboClick(index);
                         return;
                     }
                     const float v = args.empty() ? 0.0f : vb::CSng(args[0]);
                     if (name == "Change") spnChange(index, v);
                     else if (name == "SpinUp") spnSpinUp(index, v);
                     else if (name == "SpinDown") spnSpinDown(index, v);
                     else if (name == "Changed") spnChanged(index, v);
                 });
}

EmbeddedPtr ObToolbar::handOut(ControlTypes type, const std::string& sizingText) {
    // Elements are never unloaded while the bar lives: each hand-out loads the next one.
    if (!factory_) {
        auto control = hostedElement(type);
        (type == bsCombo ? cbo_ : spn_).push_back(control);
        return control;
    }
    auto control = factory_(type, sizingText);
    if (!control) vb::raise(vb::err::ObjectNotSet);
    (type == bsCombo ? cbo_ : spn_).push_back(control);
    return control;
}

EmbeddedPtr ObToolbar::GetNewCombo(const std::string& TextExample) {
    auto control = handOut(bsCombo, TextExample);
    control->put("Width", Variant(static_cast<std::int32_t>(textExtent(TextExample + "WWW").cx)));
    ++mComboCount_;
    return control;
}

EmbeddedPtr ObToolbar::GetNewSpin() {
    auto control = handOut(bsSpin, {});
    ++mSpinCount_;
    return control;
}

ButtonPtr ObToolbar::ButtonFromControl(const EmbeddedPtr& control) const {
    if (!control) return nullptr;
    return buttons_->item(Variant::from_utf8(vb::CStr(control->get("Tag"))));
}

ButtonPtr ObToolbar::embeddedEntry(const std::vector<EmbeddedPtr>& controls, std::int16_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= controls.size()) return nullptr;
    auto b = ButtonFromControl(controls[static_cast<std::size_t>(index)]);
    if (b) mCurrent_ = b;
    return b;
}

void ObToolbar::cboDropDown(std::int16_t index) {
    if (const auto b = embeddedEntry(cbo_, index)) fire(BarDropDown, 2, ButtonPtr(b));
}

void ObToolbar::cboClick(std::int16_t index) {
    if (const auto b = embeddedEntry(cbo_, index)) fireClick(b);
}

// A spin's event: the older family's with the value alone, the newer's with the entry.
void ObToolbar::spinEvent(std::int16_t index, float v, const forms::Event<float>& older, std::int32_t olderId,
                          const forms::Event<ButtonPtr, float>& newer, std::int32_t newerId) {
    if (const auto b = embeddedEntry(spn_, index)) DeprecatedMode ? fire(older, olderId, v) : fire(newer, newerId, b, v);
}

void ObToolbar::spnChange(std::int16_t index, float Value) { spinEvent(index, Value, Change, 14, BarChange, 3); }
void ObToolbar::spnSpinUp(std::int16_t index, float Change) { spinEvent(index, Change, SpinUp, 15, BarSpinUp, 4); }
void ObToolbar::spnSpinDown(std::int16_t index, float Change) {
    spinEvent(index, Change, SpinDown, 16, BarSpinDown, 5);
}
void ObToolbar::spnChanged(std::int16_t index, float Value) { spinEvent(index, Value, changed, 17, BarChanged, 6); }

// ---- the two private queries ----

bool ObToolbar::PointInBar(float x, float y) {
    auto& pic = picBar();
    return 0 <= x && x < pic.Left() + pic.Width() && 0 <= y && y < pic.Top() + pic.Height();
}

void ObToolbar::MoveControlsToButtons(const std::vector<EmbeddedPtr>& controls, const ObButtons& entries) {
    for (const auto& control : controls) {
        if (!control) break;
        const auto b = entries.item(Variant(vb::CInt(control->get("Tag"))));
        if (!b) vb::raise(vb::err::ObjectNotSet);
        control->put("Left", Variant(static_cast<std::int32_t>(b->Left)));
        control->put("Top", Variant(static_cast<std::int32_t>(b->Top)));
        control->put("Width", Variant(static_cast<std::int32_t>(b->Width)));
    }
}

}  // namespace panelkit
