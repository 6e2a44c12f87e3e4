/*
 * Carries a form from loading through showing, input, layout and drawing to unloading, on top of
 * Qt widgets. Most public members start with touch(), which may run Load, and Load builds the
 * widgets, joins the form to its module's collection and creates the controls. Qt's events reach
 * the form through its two widget classes until detach() cuts the link. Handlers run through
 * guarded() and may unload the form, so the code after one tests loaded_ again before it uses the
 * widgets. A single active-form pointer, shared by all forms, decides who gets Activate and
 * Deactivate.
 */
#include "platform/forms/form.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QWidget>

#include "platform/forms/app.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/forms_internal.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/objects.h"
#include "platform/sys/sys.h"
#include "platform/win/window.h"
#include "platform/window/host.h"
#include "platform/window/window.h"

namespace platform::forms {

// --- modules ---

namespace {
// Owns one Module for each application object; the mutex covers both the lookup and the creation.
struct Modules {
    std::mutex mutex;
    std::map<vb::AppObject*, std::unique_ptr<Module>> byApp;
    std::vector<Module*> all;
};
Modules& modules() {
    static Modules* m = new Modules;  // lives to the end: forms may unload late
    return *m;
}
}  // namespace

// The first call for an application makes its Module. The constructor runs with the lock held, so
// it must not come back here. The reference outlives the lock because the Module is on the heap
// and its entry stays in the map.
Module& Module::of(const void* address) {
    vb::AppObject& app = vb::appOf(address);
    Modules& m = modules();
    std::lock_guard lock(m.mutex);
    auto& slot = m.byApp[&app];
    if (!slot) {
        slot = std::make_unique<Module>(app);
    }
    return *slot;
}

Module::~Module() {
    // Default instances go first: their forms unload while the collection is still here.
    defaults_.clear();
}

namespace detail {
// Each collection adds itself when it is made and removes itself when it goes, so a walk over this
// list meets live collections only.
std::vector<FormsCollection*>& allCollections() {
    static std::vector<FormsCollection*> v;
    return v;
}
}  // namespace detail

std::int16_t openFormCount() {
    std::size_t n = 0;
    for (FormsCollection* c : detail::allCollections()) n += static_cast<std::size_t>(c->Count());
    // Capped to what a 16-bit Integer holds: 40000 open forms would read as 32767 and not as a
    // negative number.
    return static_cast<std::int16_t>(std::min<std::size_t>(n, 32767));
}

// --- the Forms collection ---

FormsCollection::FormsCollection() { detail::allCollections().push_back(this); }
FormsCollection::~FormsCollection() {
    auto& all = detail::allCollections();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Counts from 0 in the order of loading, since Load appends; unloading a form moves the later ones
// down by one.
Form& FormsCollection::Item(std::int16_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= forms_.size()) vb::raise(vb::err::Subscript);
    return *forms_[static_cast<std::size_t>(index)];
}

const MemberMap& FormsCollection::classMembers() {
    static const MemberMap table(&Object::classMembers(), {
        {"Count", getter<&FormsCollection::Count>},
        {.name = "Item", .object = [](Object& o, Args a) -> Object* {
             return &static_cast<FormsCollection&>(o).Item(fromVariant<std::int16_t>(argument(a, 0)));
         }},
    });
    return table;
}

// --- scales ---

void ScaleState::setMode(std::int16_t m, int pixelsW, int pixelsH) {
    // Asking for the user mode keeps the visible scale and only fixes its numbers. Leaving it
    // needs no clearing, because toUser writes all four numbers anew.
    if (m == vbUser) return toUser(pixelsW, pixelsH);
    if (m != vbTwips && m != vbPixels) vb::raise(vb::err::InvalidProperty);
    mode_ = m;
}

// In user mode the extent is the stored number whatever the window's size: a width of 100 stays
// 100 when the window grows, and each unit covers more pixels.
double ScaleState::width(int pixelsW) const {
    return mode_ == vbUser ? user_[2] : pixelsW * double(kTwipsPerPixel) / childTwipsPerUnit();
}

double ScaleState::height(int pixelsH) const {
    return mode_ == vbUser ? user_[3] : pixelsH * double(kTwipsPerPixel) / childTwipsPerUnit();
}

// A user scale starts from the one in use, so writing one of its numbers keeps the others.
void ScaleState::toUser(int pixelsW, int pixelsH) {
    // Already in user mode the four numbers stand, so setting Left and then Width keeps both.
    if (mode_ == vbUser) return;
    user_[0] = user_[1] = 0;
    // Both extents are taken before mode_ changes; in user mode width() and height() would only
    // give back user_ itself.
    user_[2] = width(pixelsW), user_[3] = height(pixelsH);
    // An empty owner has no extent to start from: a unit a pixel, never a division by zero.
    if (user_[2] == 0) user_[2] = 1;
    if (user_[3] == 0) user_[3] = 1;
    mode_ = vbUser;
}

void ScaleState::setLeft(double v, int pixelsW, int pixelsH) {
    toUser(pixelsW, pixelsH);
    user_[0] = v;
}

void ScaleState::setTop(double v, int pixelsW, int pixelsH) {
    toUser(pixelsW, pixelsH);
    user_[1] = v;
}

void ScaleState::setWidth(double v, int pixelsW, int pixelsH) {
    // Checked before toUser, so a refused value changes neither the mode nor the numbers. A
    // negative extent is accepted and turns the axis round.
    if (v == 0 || !std::isfinite(v)) vb::raise(vb::err::InvalidProperty);
    toUser(pixelsW, pixelsH);
    user_[2] = v;
}

void ScaleState::setHeight(double v, int pixelsW, int pixelsH) {
    if (v == 0 || !std::isfinite(v)) vb::raise(vb::err::InvalidProperty);
    toUser(pixelsW, pixelsH);
    user_[3] = v;
}

// Takes two opposite corners. scale(0, 100, 200, 0) stores left 0, top 100, width 200 and height
// -100, so y falls from 100 at the top edge to 0 at the bottom.
void ScaleState::scale(double x1, double y1, double x2, double y2) {
    const double w = x2 - x1, h = y2 - y1;
    if (w == 0 || h == 0 || !std::isfinite(w) || !std::isfinite(h)) vb::raise(vb::err::InvalidProperty);
    user_[0] = x1, user_[1] = y1, user_[2] = w, user_[3] = h;
    mode_ = vbUser;
}

// Gives units per pixel as a pair of numbers for each axis. The twips mode passes both branches
// and keeps the defaults of CanvasScale.
CanvasScale ScaleState::canvasScale(int pixelsW, int pixelsH) const {
    CanvasScale s;
    if (mode_ == vbPixels) {
        s.xUnits = s.yUnits = 1;
    } else if (mode_ == vbUser) {
        // The client pixels span the scale; an empty owner still divides by one.
        s.left = user_[0], s.top = user_[1];
        s.xPixels = std::max(1, pixelsW), s.xUnits = user_[2];
        s.yPixels = std::max(1, pixelsH), s.yUnits = user_[3];
    }
    return s;
}

// --- the form's widgets ---

// The client area: the form's drawing surface, when it has one, under the controls.
class FormClient : public QWidget {
public:
    // With tracking on, moves arrive while no button is down, as MouseMove needs.
    explicit FormClient(Form& form) : form_(&form) { setMouseTracking(true); }
    void detach() { form_ = nullptr; }

protected:
    void mousePressEvent(QMouseEvent* e) override { mouse(0, *e); }
    void mouseMoveEvent(QMouseEvent* e) override { mouse(1, *e); }
    void mouseReleaseEvent(QMouseEvent* e) override { mouse(2, *e); }
    // `kind` is 0 for a press, 1 for a move and 2 for a release, the numbers clientMouse switches
    // on.
    void mouse(int kind, const QMouseEvent& m) {
        if (!form_ || !form_->loaded()) return;
        form_->clientMouse(kind, detail::mouseButtonOf(m), detail::shiftOf(m.modifiers()), m.position().x(),
                           m.position().y());
    }
    void paintEvent(QPaintEvent*) override {
        if (!form_) return;
        // What was drawn earlier is put back from the surface first. The painter ends with this
        // block, before the Paint handler runs.
        if (form_->surface_) {
            QPainter p(this);
            p.drawImage(0, 0, qimage(form_->surface_->image));
        }
        if (form_->loaded()) form_->guarded([this] { form_->Form_Paint(); });
    }

private:
    Form* form_;
};

// The top-level window of a form. It holds the client area and, once a menu needs it, the menu
// bar, and it turns window events into calls on the form.
class FormWidget : public QWidget {
public:
    explicit FormWidget(Form& form) : form_(&form) {
        // Always a FormClient, which detach() relies on for its cast; as a child it is deleted
        // together with this widget.
        client = new FormClient(form);
        client->setParent(this);
        client->setAutoFillBackground(true);
    }
    QWidget* client;
    // Stays null until detail::menuBarOf is first called for the form.
    QMenuBar* bar = nullptr;
    // Null once the form let the widget go: it may outlive the form until the loop deletes it.
    Form* form() const { return form_; }
    // Cuts both widgets off, so events that still arrive before the deletion find no form.
    void detach() {
        form_ = nullptr;
        static_cast<FormClient*>(client)->detach();
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        // The close box unloads (QueryUnload mode 0) unless refused; never a plain hide.
        e->ignore();
        if (form_) form_->closeFromControlMenu();
    }
    void resizeEvent(QResizeEvent*) override {
        if (!form_) return;
        // The client area is laid out first, because checkResize compares its size and not the
        // window's.
        form_->layoutClient();
        form_->checkResize();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // The form sees the key first; true means it was used up and Qt does nothing more with it.
        if (form_ && form_->keyPressed(e->key(), detail::keyAsciiOf(*e))) return;
        QWidget::keyPressEvent(e);
    }
    void changeEvent(QEvent* e) override {
        // Qt sends this event when the window gains activation as well as when it loses it; only
        // the loss is passed on.
        if (form_ && e->type() == QEvent::ActivationChange && !isActiveWindow()) form_->windowDeactivated();
        QWidget::changeEvent(e);
    }

private:
    Form* form_;
};

// Keys on their way to a form's focused widget: the form's KeyDown comes first. Installed
// on the application once, it acts on the first receiver only (the focus widget), not again
// as an unused key goes up to the parents.
class KeyPreviewFilter : public QObject {
public:
    static void install() {
        static KeyPreviewFilter* filter = [] {
            auto* f = new KeyPreviewFilter;
            QCoreApplication::instance()->installEventFilter(f);
            return f;
        }();
        (void)filter;
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) return false;
        QWidget* focus = QApplication::focusWidget();
        // With a focus widget only that one counts; without one, only the window itself. A parent
        // that receives the same unused key is let through here, so KeyDown is not raised twice.
        if (focus ? w != focus : w != w->window()) return false;
        auto* top = dynamic_cast<FormWidget*>(w->window());
        if (!top) return false;
        // True when no control has the focus; the form then gets KeyDown even with KeyPreview off.
        const bool atForm = w == top || w == top->client;
        const auto* k = static_cast<QKeyEvent*>(e);
        Form* form = top->form();
        return form && form->keyDown(k->key(), int(k->modifiers()), atForm);
    }
};

// The widgets of a loaded form and its window handle, which lives as long as they do.
struct Form::Widgets : win::WindowTarget {
    // Registers the handle when the object is made, so hWnd has a value as soon as w_ is set.
    // Copying is forbidden because two objects would unregister the same handle.
    explicit Widgets(Form& f) : form(f), handle(win::registerWindowTarget(this)) {}
    ~Widgets() override {
        if (handle) win::unregisterWindowTarget(handle);
    }
    Widgets(const Widgets&) = delete;
    Widgets& operator=(const Widgets&) = delete;

    // A form takes no window messages of its own.
    std::intptr_t deliver(std::uint32_t, std::uintptr_t, std::intptr_t) override { return 0; }
    std::intptr_t deliverFromOtherThread(std::uint32_t, std::uintptr_t, std::intptr_t) override { return 0; }
    bool ownerWindow(win::HWND& owner) override {
        // Reports 0 both for a form without an owner and for an owner that has no widgets now.
        owner = form.owner_ && form.owner_->w_ ? form.owner_->w_->handle : 0;
        return true;
    }
    bool setOwnerWindow(win::HWND owner, win::HWND& previous) override {
        // The old owner must be read before setOwner replaces it.
        ownerWindow(previous);
        // A handle that belongs to no form gives null here, which clears the owner.
        auto* other = dynamic_cast<Widgets*>(win::windowTarget(owner));
        form.setOwner(other ? &other->form : nullptr);
        return true;
    }

    Form& form;
    FormWidget* top = nullptr;
    win::HWND handle = 0;
};

Form::Form(std::string name, Module& module) : name_(std::move(name)), module_(module) {}

Form::~Form() {
    // Going away without the events (the object ends with its component).
    if (detail::activeForm() == this) detail::activeForm() = nullptr;
    // Qt deletes child windows with their parent, so forms owned by this one are let go while its
    // window still stands.
    for (FormsCollection* c : detail::allCollections())
        for (Form* f : c->forms_)
            if (f->owner_ == this) f->dropOwner();
    if (loaded_) {
        auto& v = module_.Forms().forms_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        // Controls go before the window that holds their widgets, and the handle goes last.
        destroyControls();
        delete w_->top;
        w_.reset();
    }
}

// Null while the form has no widgets, that is, before a load and after an unload.
QWidget* Form::widget() const { return w_ ? w_->top : nullptr; }
QWidget* Form::clientWidget() const { return w_ ? w_->top->client : nullptr; }
double Form::twipsPerUnit() const { return scale_.childTwipsPerUnit(); }

void Form::Load() {
    // The loading_ test stops a second start: a handler that runs during the load may use a member
    // whose touch() leads back here.
    if (loaded_ || loading_) return;
    loading_ = true;
    win::installQtLoopHost();
    if (!initialized_) {
        // Set before the handler runs. Initialize comes once in the life of the object, so loading
        // again after an unload does not raise it.
        initialized_ = true;
        guarded([&] { Form_Initialize(); });
    }
    // The design values come back at each load.
    caption_ = name_;
    tag_.clear();
    scale_ = ScaleState();
    fontName_ = "MS Sans Serif";
    fontSize_ = 8.25;
    bold_ = italic_ = false;
    owner_ = nullptr;
    shownSinceLoad_ = false;
    w_ = std::make_unique<Widgets>(*this);
    keyPreview_ = false;
    w_->top = new FormWidget(*this);
    if (designBorderStyle() == 0) w_->top->setWindowFlag(Qt::FramelessWindowHint);
    w_->top->setWindowTitle(QString::fromStdString(caption_));
    KeyPreviewFilter::install();
    // The form counts as loaded and is in the collection before its controls exist, so members
    // used while creating them find the widgets and do not start another load.
    loaded_ = true;
    module_.Forms().forms_.push_back(this);
    applyGeometry();
    // The starting size is recorded so that only a later change counts as a resize.
    lastClientW_ = w_->top->client->width();
    lastClientH_ = w_->top->client->height();
    if (hasSignalBox()) {
        // Made ahead of createControls, so it is the first entry in the list of controls.
        TextBox& s = add<TextBox>("Signal");
        s.setVisible(false);
        s.Change = [this] { Signal_Change(); };
    }
    guarded([&] { createControls(); });
    // Cleared before Form_Load, so a size set in that handler raises Resize.
    loading_ = false;
    guarded([&] { Form_Load(); });
}

// The form owns its controls in the order they were made; destroyControls and the Enter and Escape
// search depend on that order.
void Form::adopt(std::unique_ptr<Control> c) { controls_.push_back(std::move(c)); }
void Form::adoptArray(std::unique_ptr<ControlArrayBase> a) { arrays_.push_back(std::move(a)); }

void Form::destroyControls() {
    arrays_.clear();
    // Children before their containers: the latest made first.
    while (!controls_.empty()) controls_.pop_back();
}

bool Form::Unload() { return unloadAs(vbFormCode); }

void Form::closeFromControlMenu() { unloadAs(vbFormControlMenu); }

// Raises QueryUnload with the mode, then Unload; a nonzero cancel from either keeps the form. The
// result says whether the form ended up unloaded, and a form that was not loaded counts as done.
bool Form::unloadAs(std::int16_t mode) {
    if (!loaded_) return true;
    std::int16_t cancel = 0;
    guarded([&] { Form_QueryUnload(cancel, mode); });
    // The handler may itself have unloaded the form through a nested call. Then the work is
    // finished and the answer is true; a plain refusal gives false.
    if (cancel != 0 || !loaded_) return !loaded_;
    guarded([&] { Form_Unload(cancel); });
    if (cancel != 0 || !loaded_) return !loaded_;
    // Cleared before anything is taken down, so events set off by the steps below, and another
    // Unload, return at once.
    loaded_ = false;
    auto& v = module_.Forms().forms_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (detail::activeForm() == this) detail::activeForm() = nullptr;
    for (FormsCollection* c : detail::allCollections())
        for (Form* f : c->forms_)
            if (f->owner_ == this) f->dropOwner();
    // Kept in a local, since w_ is reset before the widget itself can go.
    FormWidget* top = w_->top;
    top->hide();
    destroyControls();
    // The canvas goes before the surface it draws on, and both before the widgets its scale
    // callback reads.
    canvas_.reset();
    surface_.reset();
    w_.reset();
    // The widget may be inside its own close event: it goes once the loop runs.
    top->detach();
    top->deleteLater();
    return true;
}

namespace {
ModalShowHook& modalShowHook() {
    static ModalShowHook hook;
    return hook;
}
}  // namespace

// Hands back the hook that was in place, so a caller can restore it later.
ModalShowHook setModalShowHook(ModalShowHook hook) {
    std::swap(modalShowHook(), hook);
    return hook;
}

void Form::Show(ShowMode mode, Form* owner) {
    touch();
    if (!loaded_) return;  // Load unloaded it
    // Only a modal show is refused for a visible form; a modeless one goes on and just activates
    // it.
    if (mode == ShowMode::Modal && w_->top->isVisible()) vb::raise(vb::err::AlreadyShown);
    if (owner && owner != this) setOwner(owner);
    if (mode == ShowMode::Modal) showModal();
    else showWindow();
}

// On the first show after a load the handlers come in the order Resize, Activate, GotFocus. Later
// shows skip this Resize and go straight to activate().
void Form::showWindow() {
    if (!w_->top->isVisible()) {
        w_->top->show();
        // Showing delivers events at once, and a handler they reach may unload the form.
        if (!loaded_) return;
        if (!shownSinceLoad_) {
            shownSinceLoad_ = true;
            // The first show always raises Resize, after Load.
            lastClientW_ = w_->top->client->width();
            lastClientH_ = w_->top->client->height();
            guarded([&] { Form_Resize(); });
            if (!loaded_) return;
        }
    }
    activate();
}

// Returns only when the form is hidden or unloaded. Until then it keeps running doEvents(), so
// other events are still handled.
void Form::showModal() {
    const auto up = [this] { return loaded_ && w_->top->isVisible(); };
    // Modality is taken when the window is shown; it goes again once the show ends, so a
    // later modeless show of the same form is modeless.
    w_->top->setWindowModality(Qt::ApplicationModal);
    // A destructor does this so that it also happens when a handler throws. An unloaded form is
    // skipped, as its widgets are gone.
    struct Modeless {
        Form& f;
        ~Modeless() {
            if (f.loaded_) f.w_->top->setWindowModality(Qt::NonModal);
        }
    } restore{*this};
    showWindow();
    // A handler run by showWindow may already have hidden or unloaded the form; then neither the
    // hook nor the waiting loop runs. A hook that hides the form ends the wait at once.
    if (up() && modalShowHook()) {
        const ModalShowHook hook = modalShowHook();  // the hook may replace itself
        hook(*this);
    }
    while (up()) doEvents();
}

// The pointer changes before any handler runs. Going from form A to form B raises A's Deactivate,
// then B's Activate and GotFocus. If A's handler activates a third form or unloads B, the tests
// stop the rest of B's events.
void Form::activate() {
    Form*& active = detail::activeForm();
    if (active == this) return;
    Form* previous = active;
    active = this;
    if (previous) previous->guarded([&] { previous->Form_Deactivate(); });
    if (!loaded_ || active != this) return;
    guarded([&] { Form_Activate(); });
    if (!loaded_ || active != this) return;
    guarded([&] { Form_GotFocus(); });
}

void Form::windowDeactivated() {
    Form*& active = detail::activeForm();
    // When another form took over through activate(), the pointer has already moved on, so
    // Deactivate is not raised a second time for the same change.
    if (active != this || !loaded_) return;
    // Cleared first, so the next activate() of this form raises Activate again.
    active = nullptr;
    guarded([&] { Form_Deactivate(); });
}

bool Form::keyDown(int qtKey, int modifiers, bool focusIsForm) {
    // With KeyPreview off, a key meant for a control passes by without KeyDown.
    if (!loaded_ || (!keyPreview_ && !focusIsForm)) return false;
    auto code = static_cast<std::int16_t>(win::vkOfQtKey(qtKey));
    // A key without a virtual code raises no KeyDown and goes on to its receiver.
    if (code == 0) return false;
    const auto shift = detail::shiftOf(Qt::KeyboardModifiers(modifiers));
    guarded([&] { Form_KeyDown(code, shift); });
    // The handler gets the code by reference and swallows the key by setting it to 0. An unloaded
    // form also ends the key here, since the widget it was meant for belonged to that form.
    return !loaded_ || code == 0;
}

// The form stays loaded with its controls and values. Hiding also ends the wait in showModal, as
// the window is no longer visible.
void Form::Hide() {
    touch();
    if (!loaded_) return;
    w_->top->hide();
    if (detail::activeForm() == this) detail::activeForm() = nullptr;
}

void Form::dropOwner() {
    owner_ = nullptr;
    // Its window is no longer a child of the owner's, which goes now.
    if (w_) detail::reparentTopLevel(w_->top, nullptr);
}

void Form::setOwner(Form* owner) {
    touch();
    if (owner == this) return;
    // The owner is loaded too, because its window has to exist to become the parent.
    if (owner) owner->touch();
    // Owners cannot go round in a loop: an owner this form already owns is refused.
    for (Form* up = owner; up; up = up->owner_)
        if (up == this) return;
    // Reached only for an owner outside this form's own chain. If B owns A, making A the owner of
    // B walks from A to B, meets this form and returns with nothing changed.
    owner_ = owner;
    detail::reparentTopLevel(w_->top, owner ? owner->widget() : nullptr);
}

win::HWND Form::hWnd() {
    touch();
    // 0 when a handler unloaded the form during the load that touch() started.
    return w_ ? w_->handle : 0;
}

void Form::SetFocus() {
    touch();
    if (!loaded_) return;
    // A hidden or disabled window cannot take the focus; the caller gets an error and the active
    // form stays as it is.
    if (!w_->top->isVisible() || !w_->top->isEnabled()) vb::raise(vb::err::InvalidCall);
    w_->top->raise();
    w_->top->activateWindow();
    activate();
}

void Form::ZOrder(std::int16_t position) {
    touch();
    if (!loaded_) return;
    // 0 brings the window to the front; any other value sends it to the back.
    if (position == 0) w_->top->raise();
    else w_->top->lower();
}

// --- keys ---

std::vector<CommandButton*> detail::buttonsOf(Form& form) {
    // In the order of creation, which decides between two Default or two Cancel buttons.
    std::vector<CommandButton*> out;
    for (auto& c : form.controls_)
        if (auto* b = dynamic_cast<CommandButton*>(c.get())) out.push_back(b);
    return out;
}

// Handles a key that reached the window unused. The form's KeyPress comes first when no control
// has the focus, then Enter or Escape looks for a button. True tells the widget that the key is
// used up.
bool Form::keyPressed(int key, int keyAscii) {
    if (!loaded_) return false;
    QWidget* focus = w_->top->focusWidget();
    if (!focus || focus == w_->top || focus == w_->top->client) {
        if (keyAscii != 0) {
            auto ascii = static_cast<std::int16_t>(keyAscii);
            guarded([&] { Form_KeyPress(ascii); });
            // A handler drops the character by setting it to 0. After an unload nothing is left to
            // act on, so the key ends here as well.
            if (!loaded_ || ascii == 0) return true;
        }
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!enter && key != Qt::Key_Escape) return false;
    CommandButton* target = nullptr;
    for (CommandButton* b : detail::buttonsOf(*this)) {
        // A button counts by its own Visible and Enabled, as the language has it: a default
        // button on a hidden page of a tabbed form still takes Enter.
        const bool usable = b->widget() && b->Visible() && b->Enabled();
        if (!usable) continue;
        // Enter on a focused button presses that one, as the system's buttons do.
        if (enter && b->widget() == focus) {
            target = b;
            break;
        }
        // The first match is kept while the loop goes on, because a focused button later in the
        // list still wins for Enter. With OK as the default and Cancel focused, Enter presses
        // Cancel; Escape takes the first usable button marked Cancel.
        if (!target && (enter ? b->Default() : b->Cancel())) target = b;
    }
    if (!target) return false;
    target->Click.raise(target->indexOrNone());
    return true;
}

// --- the font ---

namespace {
QFont qtFont(const std::string& name, double size, bool bold, bool italic) {
    QFont f(QString::fromStdString(name));
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}
// The lines of a text, at CR LF, CR or LF.
std::vector<QString> linesOf(std::string_view text) {
    QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The pair is replaced first; otherwise its CR and LF would each end a line. "a", CR LF, "b",
    // CR gives three lines, the last one empty. An empty text is one line, so its height is that
    // of one line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList parts = t.split(QLatin1Char('\n'));
    return {parts.begin(), parts.end()};
}
}  // namespace

void Form::setFontSize(double size) {
    if (size <= 0) vb::raise(vb::err::InvalidProperty);
    fontSize_ = size;
}

double Form::TextWidth(std::string_view text) {
    touch();
    const QFontMetrics metrics(qtFont(fontName_, fontSize_, bold_, italic_));
    int widest = 0;
    // The widest line counts, not the sum of them.
    for (const QString& line : linesOf(text)) widest = std::max(widest, metrics.horizontalAdvance(line));
    const CanvasScale sc = scale_.canvasScale(w_->top->client->width(), w_->top->client->height());
    // Pixels become units of the current scale: 80 pixels on a scale of 100 units across 400
    // pixels give 20. The absolute value keeps the result positive when a user scale runs
    // backwards.
    return std::abs(widest * sc.xUnits / sc.xPixels);
}

double Form::TextHeight(std::string_view text) {
    touch();
    const QFontMetrics metrics(qtFont(fontName_, fontSize_, bold_, italic_));
    const auto lines = static_cast<int>(linesOf(text).size());
    const CanvasScale sc = scale_.canvasScale(w_->top->client->width(), w_->top->client->height());
    return std::abs(lines * metrics.height() * sc.yUnits / sc.yPixels);
}

// Turns a pixel position into scale units. With left 10 and width 100 across 200 pixels, pixel 50
// gives 10 + 50 * 100 / 200 = 35. The sign is kept, so a reversed scale counts the other way.
void Form::clientMouse(int kind, std::int16_t button, std::int16_t shift, double pixelX, double pixelY) {
    const CanvasScale sc = scale_.canvasScale(w_->top->client->width(), w_->top->client->height());
    const auto x = static_cast<float>(sc.left + pixelX * sc.xUnits / sc.xPixels);
    const auto y = static_cast<float>(sc.top + pixelY * sc.yUnits / sc.yPixels);
    guarded([&] {
        if (kind == 0) Form_MouseDown(button, shift, x, y);
        else if (kind == 1) Form_MouseMove(button, shift, x, y);
        else Form_MouseUp(button, shift, x, y);
    });
}

// --- geometry ---

using detail::pixels;

void Form::applyGeometry() {
    QWidget* top = w_->top;
    const QRect frame = top->frameGeometry(), inner = top->geometry();
    // The form's size includes the frame, while Qt's setGeometry takes the inner area. With 8
    // pixels of border on each side, a form 400 pixels wide at 100 gets an inner area 384 wide at
    // 108.
    const int extraW = frame.width() - inner.width(), extraH = frame.height() - inner.height();
    top->setGeometry(pixels(left_) + (inner.x() - frame.x()), pixels(top_) + (inner.y() - frame.y()),
                     std::max(0, pixels(width_) - extraW), std::max(0, pixels(height_) - extraH));
    layoutClient();
}

void Form::layoutClient() {
    if (!w_) return;
    FormWidget* top = w_->top;
    int barH = 0;
    if (top->bar) {
        // The bar takes up room only while at least one of its menus is visible; with all of them
        // hidden the client area gets the whole window.
        bool any = false;
        for (QAction* a : top->bar->actions()) any = any || a->isVisible();
        top->bar->setVisible(any);
        if (any) {
            barH = top->bar->sizeHint().height();
            top->bar->setGeometry(0, 0, top->width(), barH);
        }
    }
    top->client->setGeometry(0, barH, top->width(), std::max(0, top->height() - barH));
    // Done at every layout, so the drawing surface matches the client area before a Resize handler
    // draws.
    growSurface();
}

void Form::checkResize() {
    if (!loaded_ || loading_) return;
    QWidget* c = w_->top->client;
    // The client area is what counts: a menu bar that appears changes its height and so raises
    // Resize, while the window keeps its size.
    if (c->width() == lastClientW_ && c->height() == lastClientH_) return;
    // Recorded before the handler runs. A handler that sets the same size again finds no
    // difference, which ends the recursion.
    lastClientW_ = c->width();
    lastClientH_ = c->height();
    // The size may be set again inside the handler: that raises Resize again.
    guarded([&] { Form_Resize(); });
}

double Form::Left() { touch(); return left_; }
double Form::Top() { touch(); return top_; }
double Form::Width() { touch(); return width_; }
double Form::Height() { touch(); return height_; }
void Form::setLeft(double v) { Move(v); }
// These setters call touch() themselves because they pass current values on to Move, and loading
// may still set those. setLeft passes only its own value and leaves the call to Move.
void Form::setTop(double v) { touch(); Move(left_, v); }
void Form::setWidth(double v) { touch(); Move(left_, top_, v); }
void Form::setHeight(double v) { touch(); Move(left_, top_, width_, v); }

void Form::Move(double left, double top, double width, double height) {
    touch();
    if (!loaded_) return;
    // kOmitted marks an argument that was left out and is let through; other negative sizes are
    // refused before any field changes. Left and top may be negative, for a window partly off the
    // screen.
    if ((width < 0 && width != kOmitted) || (height < 0 && height != kOmitted)) vb::raise(vb::err::InvalidProperty);
    left_ = left;
    if (top != kOmitted) top_ = top;
    if (width != kOmitted) width_ = width;
    if (height != kOmitted) height_ = height;
    applyGeometry();
    // Qt holds back the resize event of a hidden widget, so the size is checked here too. If the
    // event already came, the recorded size matches and nothing more is raised.
    checkResize();
}

double Form::ScaleWidth() { touch(); return scale_.width(w_->top->client->width()); }
double Form::ScaleHeight() { touch(); return scale_.height(w_->top->client->height()); }
void Form::setScaleWidth(double v) { touch(); scale_.setWidth(v, w_->top->client->width(), w_->top->client->height()); }
void Form::setScaleHeight(double v) { touch(); scale_.setHeight(v, w_->top->client->width(), w_->top->client->height()); }
double Form::ScaleLeft() { touch(); return scale_.left(); }
double Form::ScaleTop() { touch(); return scale_.top(); }
void Form::setScaleLeft(double v) { touch(); scale_.setLeft(v, w_->top->client->width(), w_->top->client->height()); }
void Form::setScaleTop(double v) { touch(); scale_.setTop(v, w_->top->client->width(), w_->top->client->height()); }
void Form::Scale(double x1, double y1, double x2, double y2) { touch(); scale_.scale(x1, y1, x2, y2); }
// Without corners the scale goes back to its starting state, the mode included.
void Form::Scale() { touch(); scale_.reset(); }
std::int16_t Form::ScaleMode() { touch(); return scale_.mode(); }
void Form::setScaleMode(std::int16_t mode) {
    touch();
    scale_.setMode(mode, w_->top->client->width(), w_->top->client->height());
}

// --- graphics ---

Canvas& Form::canvas() {
    touch();
    if (!w_) vb::raise(vb::err::InvalidCall);
    if (!canvas_) {
        // Made at the first use, so a form that draws nothing holds no bitmap. It starts as a
        // single pixel in the window's colour, and growSurface brings it to size.
        surface_ = std::make_shared<gdi::BitmapObject>();
        QImage first(1, 1, QImage::Format_RGB32);
        first.fill(w_->top->client->palette().color(QPalette::Window));
        qimage(surface_->image) = first;
        // The canvas gets a callback and not a fixed scale, so a later change of mode or size
        // applies to what is drawn next.
        canvas_ = std::make_unique<Canvas>(surface_, [this] {
            return scale_.canvasScale(w_ ? w_->top->client->width() : 1, w_ ? w_->top->client->height() : 1);
        });
        // Has to come after canvas_ is set, because growSurface tells the canvas about the new
        // image.
        growSurface();
    }
    return *canvas_;
}

// The surface follows the client area; what was drawn stays where it was.
void Form::growSurface() {
    if (!surface_ || !w_) return;
    const QWidget* client = w_->top->client;
    // At least one pixel each way, so an empty client area still has an image to draw on.
    const int w = std::max(1, client->width()), h = std::max(1, client->height());
    QImage& now = qimage(surface_->image);
    if (now.width() == w && now.height() == h) return;
    // Shrinking cuts as well: a surface 300 wide that goes to 200 and back to 300 has only
    // background in its last 100 columns.
    QImage next(w, h, QImage::Format_RGB32);
    next.fill(client->palette().color(QPalette::Window));
    {
        QPainter p(&next);
        p.drawImage(0, 0, now);
    }
    // The painter above has ended by now, as it must before its image is moved. The bitmap object
    // stays the same with a new image inside, so the canvas is told.
    now = std::move(next);
    canvas_->surfaceChanged(surface_);
}

void Form::Print(std::string_view text) {
    Canvas& c = canvas();
    c.Print(text, detail::logFontOf(fontName_, fontSize_, bold_, italic_, false, false), c.ForeColor());
    // The text goes to the surface; update() then has Qt paint the surface to the screen when
    // events are next handled.
    w_->top->client->update();
}

void Form::Cls() {
    Canvas& c = canvas();
    // The client area's own colour, as an OLE colour (red in the low byte).
    const QColor back = w_->top->client->palette().color(QPalette::Window);
    // Red 0xF0, green 0xE0 and blue 0xD0 give 0xD0E0F0. It replaces any back colour set on the
    // canvas before, so the cleared form matches its window.
    c.setBackColor((back.blue() << 16) | (back.green() << 8) | back.red());
    c.Cls();
    w_->top->client->update();
}

std::string Form::Caption() { touch(); return caption_; }
void Form::setCaption(const std::string& caption) {
    touch();
    caption_ = caption;
    if (w_) w_->top->setWindowTitle(QString::fromStdString(caption));
}
std::string Form::Tag() { touch(); return tag_; }
void Form::setTag(const std::string& tag) { touch(); tag_ = tag; }
bool Form::Visible() { touch(); return w_ && w_->top->isVisible(); }
// Goes through Show and Hide, so setting True also activates the form and raises their events.
void Form::setVisible(bool v) {
    if (v) Show();
    else Hide();
}
bool Form::Enabled() { touch(); return w_ && w_->top->isEnabled(); }
void Form::setEnabled(bool v) { touch(); if (w_) w_->top->setEnabled(v); }

std::int16_t Form::WindowState() {
    touch();
    if (!w_) return vbNormal;
    // Tested before the maximized state, since a window minimized from full size can report both.
    if (w_->top->isMinimized()) return vbMinimized;
    return w_->top->isMaximized() ? vbMaximized : vbNormal;
}
void Form::setWindowState(std::int16_t state) {
    touch();
    if (state < vbNormal || state > vbMaximized) vb::raise(vb::err::InvalidProperty);
    if (!w_) return;
    // Only the two size states are replaced; other flags, such as the active one, stay.
    const Qt::WindowStates kept = w_->top->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    w_->top->setWindowState(kept | (state == vbMinimized   ? Qt::WindowMinimized
                                    : state == vbMaximized ? Qt::WindowMaximized
                                                           : Qt::WindowNoState));
}

ControlsCollection& Form::Controls() { touch(); return controlsCollection_; }

TextBox& Form::Signal() {
    touch();
    // As a late-bound Signal would fail: no member, whatever else the form holds by that name.
    for (auto& c : controls_)
        if (sys::equalsNoCase(c->Name(), "Signal"))
            if (auto* box = dynamic_cast<TextBox*>(c.get())) return *box;
    vb::raise(vb::err::MemberNotFound);
}

Object* Form::memberObject(std::string_view name) {
    touch();
    // Arrays are searched first, so a name held by both an array and a single control gives the
    // array.
    for (auto& a : arrays_)
        if (sys::equalsNoCase(a->Name(), name)) return a.get();
    for (auto& c : controls_)
        if (sys::equalsNoCase(c->Name(), name)) return c.get();
    return nullptr;
}

// Does not call touch(), so asking never loads the form; the answer covers the controls that exist
// now.
bool Form::hasUnlistedMember(std::string_view name) const {
    for (const auto& a : arrays_)
        if (sys::equalsNoCase(a->Name(), name)) return true;
    for (const auto& c : controls_)
        if (sys::equalsNoCase(c->Name(), name)) return true;
    return false;
}

void Form::Refresh() {
    touch();
    // Paints before it returns, unlike update(), which waits for the event loop.
    if (w_) w_->top->repaint();
}

bool Form::SavePicture(const std::filesystem::path& file, std::string* error) {
    touch();
    if (!w_) {
        if (error) *error = "the form " + name_ + " is not loaded";
        return false;
    }
    // Qt renders the window with its child widgets into the picture, so the form need not be
    // visible on the screen.
    const QImage picture = w_->top->grab().toImage();
    if (picture.isNull() || !picture.save(QString::fromStdString(file.string()), "PNG")) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// The form owns the array, so the reference holds only until the form unloads. An unknown name
// raises the subscript error.
ControlArrayBase& Form::controlArray(std::string_view name) {
    touch();
    for (auto& a : arrays_)
        if (sys::equalsNoCase(a->Name(), name)) return *a;
    vb::raise(vb::err::Subscript);
}

Menu& Form::addMenu(std::string name, std::string caption, Menu* parent) {
    touch();
    Menu& m = add<Menu>(std::move(name), parent);
    m.setCaption(caption);
    return m;
}

QMenuBar* detail::menuBarOf(Form& form) {
    // The form must have its widgets, as widget() is null without them. The cast holds because
    // Load makes no other kind of window.
    auto* top = static_cast<FormWidget*>(form.widget());
    if (!top->bar) {
        top->bar = new QMenuBar(top);
        // Keeps the bar inside the window on every platform, where layoutClient places it and
        // takes its height off the client area.
        top->bar->setNativeMenuBar(false);
    }
    return top->bar;
}

// For changes that can alter the bar's height: the layout comes first, then Resize if the client
// area changed.
void detail::relayout(Form& form) { form.layoutClient(); form.checkResize(); }

// --- controls collection ---

std::int16_t ControlsCollection::Count() const {
    form_.touch();
    // Includes the hidden Signal box when the form has one.
    return static_cast<std::int16_t>(form_.controls_.size());
}

Control& ControlsCollection::Item(std::int16_t index) const {
    form_.touch();
    if (index < 0 || static_cast<std::size_t>(index) >= form_.controls_.size()) vb::raise(vb::err::Subscript);
    return *form_.controls_[static_cast<std::size_t>(index)];
}

Control& ControlsCollection::Item(std::string_view name) const {
    form_.touch();
    // With several controls of one name, the first one made is returned.
    for (auto& c : form_.controls_)
        if (sys::equalsNoCase(c->Name(), name)) return *c;
    throw vb::VbError(730, {}, "Control '" + std::string(name) + "' not found");
}

const MemberMap& ControlsCollection::classMembers() {
    static const MemberMap table(&Object::classMembers(), {
        {"Count", getter<&ControlsCollection::Count>},
        {.name = "Item", .object = [](Object& o, Args a) -> Object* {
             auto& c = static_cast<ControlsCollection&>(o);
             const Variant& key = argument(a, 0);
             // A string is always taken as a name, even "1"; any other type is converted to a
             // 16-bit index from 0.
             if (key.vt == VT_BSTR) return &c.Item(fromVariant<std::string>(key));
             return &c.Item(fromVariant<std::int16_t>(key));
         }},
    });
    return table;
}

const MemberMap& Form::classMembers() {
    // Built once, at the first call, and linked to the table of Object. Members with arguments or
    // without a plain getter have small functions that unpack the variants.
    static const MemberMap table(&Object::classMembers(), {
        {"Name", [](Object& o, Args) { return toVariant(static_cast<Form&>(o).Name()); }},
        {"Caption", getter<&Form::Caption>, putter<&Form::setCaption>},
        {"Tag", getter<&Form::Tag>, putter<&Form::setTag>},
        {"Left", getter<&Form::Left>, putter<&Form::setLeft>},
        {"Top", getter<&Form::Top>, putter<&Form::setTop>},
        {"Width", getter<&Form::Width>, putter<&Form::setWidth>},
        {"Height", getter<&Form::Height>, putter<&Form::setHeight>},
        {"ScaleWidth", getter<&Form::ScaleWidth>, putter<&Form::setScaleWidth>},
        {"ScaleHeight", getter<&Form::ScaleHeight>, putter<&Form::setScaleHeight>},
        {"ScaleMode", getter<&Form::ScaleMode>, putter<&Form::setScaleMode>},
        {"BorderStyle", getter<&Form::BorderStyle>},
        {"KeyPreview", getter<&Form::KeyPreview>, putter<&Form::setKeyPreview>},
        {"ScaleLeft", getter<&Form::ScaleLeft>, putter<&Form::setScaleLeft>},
        {"ScaleTop", getter<&Form::ScaleTop>, putter<&Form::setScaleTop>},
        {.name = "Scale", .call = [](Object& o, Args a) {
             auto& form = static_cast<Form&>(o);
             if (a.empty()) {
                 form.Scale();
             } else {
                 // Either no argument, which resets the scale, or all four corner numbers; any
                 // other count is an error.
                 if (a.size() != 4) vb::raise(vb::err::InvalidCall);
                 form.Scale(fromVariant<double>(a[0]), fromVariant<double>(a[1]), fromVariant<double>(a[2]),
                            fromVariant<double>(a[3]));
             }
             return Variant();
         }},
        {.name = "Print", .call = [](Object& o, Args a) {
             static_cast<Form&>(o).Print(fromVariant<std::string>(argument(a, 0)));
             return Variant();
         }},
        {.name = "Cls", .call = [](Object& o, Args) { static_cast<Form&>(o).Cls(); return Variant(); }},
        {"CurrentX", [](Object& o, Args) { return toVariant(static_cast<Form&>(o).canvas().CurrentX()); },
         [](Object& o, Args, const Variant& v) { static_cast<Form&>(o).canvas().setCurrentX(fromVariant<double>(v)); }},
        {"CurrentY", [](Object& o, Args) { return toVariant(static_cast<Form&>(o).canvas().CurrentY()); },
         [](Object& o, Args, const Variant& v) { static_cast<Form&>(o).canvas().setCurrentY(fromVariant<double>(v)); }},
        {"Visible", getter<&Form::Visible>, putter<&Form::setVisible>},
        {"Enabled", getter<&Form::Enabled>, putter<&Form::setEnabled>},
        {"FontName", getter<&Form::FontName>, putter<&Form::setFontName>},
        {"FontSize", getter<&Form::FontSize>, putter<&Form::setFontSize>},
        {"FontBold", getter<&Form::FontBold>, putter<&Form::setFontBold>},
        {"FontItalic", getter<&Form::FontItalic>, putter<&Form::setFontItalic>},
        {.name = "TextWidth", .call = [](Object& o, Args a) {
             return toVariant(static_cast<Form&>(o).TextWidth(fromVariant<std::string>(argument(a, 0))));
         }},
        {.name = "TextHeight", .call = [](Object& o, Args a) {
             return toVariant(static_cast<Form&>(o).TextHeight(fromVariant<std::string>(argument(a, 0))));
         }},
        {.name = "Show", .call = [](Object& o, Args a) {
             // Show [style]: 0 modeless, 1 modal, any other style 5.
             ShowMode mode = ShowMode::Modeless;
             if (hasArgument(a, 0)) {
                 const auto style = fromVariant<std::int16_t>(a[0]);
                 // Checked before the cast, so ShowMode holds only its two known values. Without a
                 // style the form is shown modeless.
                 if (style != 0 && style != 1) vb::raise(vb::err::InvalidCall);
                 mode = static_cast<ShowMode>(style);
             }
             static_cast<Form&>(o).Show(mode);
             return Variant();
         }},
        {.name = "Hide", .call = method<&Form::Hide>},
        {.name = "Controls", .object = [](Object& o, Args a) -> Object* {
             auto& c = static_cast<Form&>(o).Controls();
             // Without an argument the caller gets the collection itself; with one, the control it
             // names, by the same rule as the collection's own Item.
             if (a.empty()) return &c;
             const Variant& key = a[0];
             if (key.vt == VT_BSTR) return &c.Item(fromVariant<std::string>(key));
             return &c.Item(fromVariant<std::int16_t>(key));
         }},
    });
    return table;
}

}  // namespace platform::forms
