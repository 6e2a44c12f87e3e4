// Forms and the controls' common part. A `Module` per component holds its loaded forms in
// load order, its App and its default instances. A `Form` is a top-level widget built by
// code: its controls are made by `createControls` at each load and destroyed by `Unload`;
// every member that touches an unloaded form loads it first (Initialize once, then Load).
// Positions are twips at 15 per pixel, kept as set and rounded only for the widget.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/forms/export.h"
#include "platform/forms/object.h"
#include "platform/vb/interaction.h"
#include "platform/win/window.h"

class QWidget;

namespace platform::gdi {
class BitmapObject;
}

namespace platform::forms {

class Canvas;

class Form;
class Control;
class ControlArrayBase;
class TextBox;
class Menu;

inline constexpr int kTwipsPerPixel = 15;
enum ScaleModeValue : std::int16_t { vbUser = 0, vbTwips = 1, vbPixels = 3 };

// How an owner's scale lands on pixels: pixel = (unit - left) * pixels / units on each axis,
// kept as a ratio so that twips (1 pixel per 15) divide exactly as before.
struct CanvasScale {
    double left = 0, top = 0;
    double xPixels = 1, xUnits = kTwipsPerPixel;
    double yPixels = 1, yUnits = kTwipsPerPixel;
};

// The scale of a form or a picture box: twips, pixels or the user's four numbers. The owner
// hands in its client size in pixels where an answer depends on it.
class PLATFORM_FORMS_API ScaleState {
public:
    // 0 user (set by Scale or by writing ScaleLeft, ScaleTop, ScaleWidth or ScaleHeight,
    // starting from the scale in use), 1 twips, 3 pixels; another mode raises 380.
    std::int16_t mode() const { return mode_; }
    void setMode(std::int16_t m, int pixelsW, int pixelsH);
    double left() const { return mode_ == vbUser ? user_[0] : 0; }
    double top() const { return mode_ == vbUser ? user_[1] : 0; }
    double width(int pixelsW) const;
    double height(int pixelsH) const;
    void setLeft(double v, int pixelsW, int pixelsH);
    void setTop(double v, int pixelsW, int pixelsH);
    // A width or height of 0 raises 380; a negative height makes y grow upwards.
    void setWidth(double v, int pixelsW, int pixelsH);
    void setHeight(double v, int pixelsW, int pixelsH);
    // Scale (x1, y1)-(x2, y2): the top left corner is (x1, y1), the bottom right (x2, y2).
    void scale(double x1, double y1, double x2, double y2);
    // Scale with no arguments: back to twips.
    void reset() { mode_ = vbTwips; }
    // Twips per unit for the controls inside: those of a user scale are placed in twips.
    double childTwipsPerUnit() const { return mode_ == vbPixels ? kTwipsPerPixel : 1; }
    CanvasScale canvasScale(int pixelsW, int pixelsH) const;

private:
    void toUser(int pixelsW, int pixelsH);
    std::int16_t mode_ = vbTwips;
    // ScaleLeft, ScaleTop, ScaleWidth, ScaleHeight while the scale is the user's.
    double user_[4] = {0, 0, 1, 1};
};

// A Move argument left out (any real position, negative ones included, is taken as given).
inline constexpr double kOmitted = -1.0e300;
enum class ShowMode { Modeless = 0, Modal = 1 };
enum UnloadModeValue : std::int16_t { vbFormControlMenu = 0, vbFormCode = 1 };
enum WindowStateValue : std::int16_t { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };

// The loaded forms of one component, in load order; live while walked (an unload moves the
// later ones down). Indexes from 0; a bad index raises 9.
class PLATFORM_FORMS_API FormsCollection : public Object {
public:
    FormsCollection();
    ~FormsCollection() override;
    FormsCollection(const FormsCollection&) = delete;
    FormsCollection& operator=(const FormsCollection&) = delete;
    std::string typeName() const override { return "Object"; }
    std::int16_t Count() const { return static_cast<std::int16_t>(forms_.size()); }
    Form& Item(std::int16_t index) const;
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }

private:
    friend class Form;
    std::vector<Form*> forms_;
};

class PLATFORM_FORMS_API Module {
public:
    explicit Module(vb::AppObject& app) : app_(&app) {}
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    // The module of the component holding `address` (one per component).
    static Module& of(const void* address);

    vb::AppObject& App() const { return *app_; }
    FormsCollection& Forms() { return forms_; }

    // The default instance of F, made on first use (F takes a Module&); it loads when touched.
    template <class F>
    F& instance() {
        auto& slot = defaults_[std::type_index(typeid(F))];
        if (!slot) slot = std::make_unique<F>(*this);
        return static_cast<F&>(*slot);
    }

private:
    vb::AppObject* app_;
    FormsCollection forms_;
    std::unordered_map<std::type_index, std::unique_ptr<Form>> defaults_;
};

namespace {
// The calling component's module (internal linkage, so each component finds its own).
[[maybe_unused]] inline Module& ThisModule() { return Module::of(&vb::moduleAnchor); }
}  // namespace

// A flat list of a form's controls in creation order, menu items included; Item by index
// (from 0; 9 when out of range) or by name (730-like "Control not found": 9 too).
class PLATFORM_FORMS_API ControlsCollection : public Object {
public:
    explicit ControlsCollection(Form& form) : form_(form) {}
    std::string typeName() const override { return "Object"; }
    std::int16_t Count() const;
    Control& Item(std::int16_t index) const;
    Control& Item(std::string_view name) const;
    Control& operator()(std::string_view name) const { return Item(name); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }

private:
    Form& form_;
};

class CommandButton;

namespace detail {
void relayout(Form& form);
std::vector<CommandButton*> buttonsOf(Form& form);
}

class PLATFORM_FORMS_API Form : public Object {
public:
    Form(std::string name, Module& module);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    std::string typeName() const override { return name_; }
    const std::string& Name() const { return name_; }
    Module& module() const { return module_; }

    // --- life cycle ---
    bool loaded() const { return loaded_; }
    void Load();    // Load statement: loads when not loaded
    // Unload statement: QueryUnload(mode 1), then Unload; false when either refused.
    bool Unload();
    // Modal: shows the form and runs the loop until it hides or unloads (400 when it is
    // shown already); the modal-show hook runs once it is up.
    void Show(ShowMode mode = ShowMode::Modeless, Form* owner = nullptr);
    void Hide();

    // --- members (each loads the form when it is not loaded) ---
    std::string Caption();
    void setCaption(const std::string& caption);
    std::string Tag();
    void setTag(const std::string& tag);
    double Left();
    double Top();
    double Width();   // outer, twips
    double Height();
    void setLeft(double v);
    void setTop(double v);
    void setWidth(double v);
    void setHeight(double v);
    void Move(double left, double top = kOmitted, double width = kOmitted, double height = kOmitted);
    double ScaleWidth();   // the client area in ScaleMode units
    double ScaleHeight();
    void setScaleWidth(double v);
    void setScaleHeight(double v);
    std::int16_t ScaleMode();
    void setScaleMode(std::int16_t mode);
    // The form's scale as a picture box's (ScaleState): writing ScaleWidth or ScaleHeight,
    // ScaleLeft or ScaleTop makes it the user's. Controls on a form with a user scale are
    // placed in twips.
    double ScaleLeft();
    double ScaleTop();
    void setScaleLeft(double v);
    void setScaleTop(double v);
    void Scale(double x1, double y1, double x2, double y2);
    void Scale();
    // The border style the form is designed with (designBorderStyle): 0 none, no caption.
    std::int16_t BorderStyle() const { return designBorderStyle(); }
    // Whether Form_KeyDown sees a key before the focused control (false at each load).
    bool KeyPreview() const { return keyPreview_; }
    void setKeyPreview(bool preview) { keyPreview_ = preview; }
    // The form's own graphics, on its client area under its controls and in its scale; the
    // surface is made at the first use and goes with the form's window.
    Canvas& canvas();
    // Printed text in the form's font, at CurrentX, CurrentY.
    void Print(std::string_view text);
    void Cls();
    bool Visible();
    void setVisible(bool v);
    bool Enabled();
    void setEnabled(bool v);
    // vbNormal 0, vbMinimized 1, vbMaximized 2 (another value raises 380).
    std::int16_t WindowState();
    void setWindowState(std::int16_t state);
    ControlsCollection& Controls();
    Control& Controls(std::string_view name) { return Controls().Item(name); }
    // The form's hidden signal box; a form without one raises 438.
    TextBox& Signal();
    // Shows a menu as a pop-up and returns once it closes (its item's Click has run).
    void PopupMenu(Menu& menu);
    // Repaints the form and its controls at once.
    void Refresh();
    // The window's pixels as it renders them, its controls and hosted controls' windows
    // included, written as a PNG file; false, with the reason, when the form is not loaded or
    // the file cannot be written.
    bool SavePicture(const std::filesystem::path& file, std::string* error = nullptr);
    // The owner (null none); a form keeps its visibility and geometry when it changes.
    Form* owner() const { return owner_; }
    void setOwner(Form* owner);
    // The window's handle while loaded (a touch loads it; 0 once it cannot load). Its owner
    // attribute (GWL_HWNDPARENT through Get/SetWindowLong) is the owner's handle; setting a
    // handle that is no loaded form's window clears the owner. The win:: calls take it; a
    // control's native window id is of another type and finds no window there.
    platform::win::HWND hWnd();
    // Activates the form (5 when it is hidden or disabled); brings it to the front (0) or
    // sends it to the back (1).
    void SetFocus();
    void ZOrder(std::int16_t position = 0);

    // The form's font (what TextWidth and TextHeight measure with); sizes in points.
    std::string FontName() const { return fontName_; }
    void setFontName(const std::string& name) { fontName_ = name; }
    double FontSize() const { return fontSize_; }
    void setFontSize(double size);
    bool FontBold() const { return bold_; }
    void setFontBold(bool b) { bold_ = b; }
    bool FontItalic() const { return italic_; }
    void setFontItalic(bool i) { italic_ = i; }
    // The text in the form's font and ScaleMode units: the width of its widest line, the
    // height of all its lines (a line break is CR LF, CR or LF alone).
    double TextWidth(std::string_view text);
    double TextHeight(std::string_view text);

    // A control array by name (9 when there is none).
    ControlArrayBase& controlArray(std::string_view name);

    // The widgets, without touching: null while unloaded.
    QWidget* widget() const;
    QWidget* clientWidget() const;

    // Twips per unit of the form's scale (1 twips, 15 pixels).
    double twipsPerUnit() const;

    static const MemberMap& classMembers();

    // --- building (inside createControls) ---
    // A control of type C named `name` inside `container` (the form when null).
    template <class C, class... A>
    C& add(std::string name, Control* container = nullptr, A&&... extra) {
        auto c = std::make_unique<C>(*this, std::move(name), container, std::forward<A>(extra)...);
        C& ref = *c;
        adopt(std::move(c));
        return ref;
    }
    // A control array whose element 0 is made now.
    template <class C>
    auto& addArray(std::string name, Control* container = nullptr);
    Menu& addMenu(std::string name, std::string caption, Menu* parent = nullptr);

    // What the form's code sees of the close box (tests drive it through the widget).
    void closeFromControlMenu();

protected:
    const MemberMap& members() const override { return classMembers(); }
    // A control or control array by name, as the form's members (so a late-bound face of the
    // form knows their names too).
    Object* memberObject(std::string_view name) override;
    bool hasUnlistedMember(std::string_view name) const override;

    // Builds the controls at each load, before Form_Load.
    virtual void createControls() {}
    // Whether the form has the signal box (true unless a form says otherwise).
    virtual bool hasSignalBox() const { return true; }
    // 0 no border and no caption (a pop-up); 2 the sizable window every other form has.
    virtual std::int16_t designBorderStyle() const { return 2; }

    // Events, raised by our code in the language's order.
    virtual void Form_Initialize() {}
    virtual void Form_Load() {}
    virtual void Form_Resize() {}
    virtual void Form_Activate() {}
    // The client area was painted (after its surface was drawn).
    virtual void Form_Paint() {}
    virtual void Form_Deactivate() {}
    virtual void Form_GotFocus() {}
    // A typed character while no control of the form has the focus.
    virtual void Form_KeyPress(std::int16_t& keyAscii) { (void)keyAscii; }
    // A key pressed (its virtual-key code) while no control has the focus, or before the
    // focused control sees it when KeyPreview is on; a key code set to 0 takes the key.
    virtual void Form_KeyDown(std::int16_t& keyCode, std::int16_t shift) { (void)keyCode, (void)shift; }
    // The mouse over the client area where no control takes it (lightweight Line and Shape
    // controls let it through): button, shift, and the point in the form's scale. Move comes
    // with no button held too.
    virtual void Form_MouseDown(std::int16_t button, std::int16_t shift, float x, float y) { (void)button, (void)shift, (void)x, (void)y; }
    virtual void Form_MouseMove(std::int16_t button, std::int16_t shift, float x, float y) { (void)button, (void)shift, (void)x, (void)y; }
    virtual void Form_MouseUp(std::int16_t button, std::int16_t shift, float x, float y) { (void)button, (void)shift, (void)x, (void)y; }
    virtual void Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) { (void)cancel, (void)unloadMode; }
    virtual void Form_Unload(std::int16_t& cancel) { (void)cancel; }
    virtual void Signal_Change() {}

    // A touch: loads the form when it is not loaded.
    void touch() {
        if (!loaded_) Load();
    }

private:
    friend class Control;
    friend class ControlArrayBase;
    friend class ControlsCollection;
    friend class FormWidget;
    friend class FormClient;
    friend class KeyPreviewFilter;
    friend void detail::relayout(Form& form);
    friend std::vector<CommandButton*> detail::buttonsOf(Form& form);
    template <class C> friend class ControlArray;
    struct Widgets;

    void adopt(std::unique_ptr<Control> c);
    void showWindow();
    void showModal();
    void adoptArray(std::unique_ptr<ControlArrayBase> a);
    void destroyControls();
    // The close box or code: false when refused.
    bool unloadAs(std::int16_t mode);
    void checkResize();
    void activate();
    void applyGeometry();
    void layoutClient();
    // The owner unloads or ends: the form keeps its window, owned by none.
    void dropOwner();
    // A key the form's controls left: the form's KeyPress, then Enter and Escape for the
    // default and cancel buttons; true when it was used.
    bool keyPressed(int key, int keyAscii);
    // A mouse event of the client area (0 down, 1 move, 2 up) to the form's handler.
    void clientMouse(int kind, std::int16_t button, std::int16_t shift, double pixelX, double pixelY);
    template <class F>
    void guarded(F&& f) {
        runGuarded(std::forward<F>(f));
    }

    std::string name_;
    Module& module_;
    bool initialized_ = false;
    bool loaded_ = false;
    bool loading_ = false;
    bool shownSinceLoad_ = false;
    std::unique_ptr<Widgets> w_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<std::unique_ptr<ControlArrayBase>> arrays_;
    ControlsCollection controlsCollection_{*this};
    Form* owner_ = nullptr;
    // Kept as set (twips).
    double left_ = 0, top_ = 0, width_ = 4800, height_ = 3600;
    // The form's window lost the activation while it was the active form.
    void windowDeactivated();
    // Form_KeyDown for a key bound for `focus`; true when the handler took it.
    bool keyDown(int qtKey, int modifiers, bool focusIsForm);
    bool keyPreview_ = false;
    ScaleState scale_;
    std::shared_ptr<gdi::BitmapObject> surface_;
    std::unique_ptr<Canvas> canvas_;
    void growSurface();
    std::string caption_, tag_;
    std::string fontName_ = "MS Sans Serif";
    double fontSize_ = 8.25;
    bool bold_ = false, italic_ = false;
    int lastClientW_ = -1, lastClientH_ = -1;
};

// The number of loaded forms of every module.
PLATFORM_FORMS_API std::int16_t openFormCount();

// Runs when a modal form is up, before the modal loop; tests answer the form from it (set
// values, click, hide) so that no modal show waits on a user. Returns the hook it replaces.
using ModalShowHook = std::function<void(Form&)>;
PLATFORM_FORMS_API ModalShowHook setModalShowHook(ModalShowHook hook);

}  // namespace platform::forms
