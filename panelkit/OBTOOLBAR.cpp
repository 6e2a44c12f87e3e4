/*
 * Runs a toolbar made of a collection of entries, a layout that places them and a painter that
 * draws them. Entries report back through the Owner object: ButtonAdded makes the new entry
 * current and measures, while ButtonChanged measures, redraws one entry or does nothing, depending
 * on the property. Drawing goes through drawOnSurface, which lends the painter the visible surface
 * and a hidden buffer and then marks the drawn rectangle for repaint. The child controls are made
 * by parts() on first need, so code that touches them calls it first or checks picBar_. The older
 * interface works on mCurrent_, and the copy methods pair two bars' entries by position.
 */
#include "panelkit/OBTOOLBAR.h"

#include "panelkit/FACES.h"
#include "platform/com/late.h"
#include "platform/forms/form.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/syscolours.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "platform/vb/strings.h"

namespace panelkit {

namespace forms = platform::forms;
namespace gdi = platform::gdi;
namespace vb = platform::vb;
using platform::com::Variant;

namespace {

// Raises the application error number with "ObToolbar" as its source; the current-button accessors
// and the refusal of a Command change end here.
[[noreturn]] void fail(const std::string& description) {
    throw vb::VbError(vb::err::App, "ObToolbar", description);
}

}  // namespace

// What the entries hold of their bar: gone with it, so they never reach a dead bar.
class ObToolbar::Owner final : public ButtonOwner {
public:
    explicit Owner(ObToolbar& bar) : bar_(bar) {}
    void ButtonChanged(Button& b, const std::string& p, const Variant& old) override {
        bar_.ButtonChanged(b, p, old);
    }
    void ButtonAdded(Button& b) override { bar_.ButtonAdded(b); }
    platform::com::Ptr<platform::com::IDispatch> lateBound() override { return bar_.dispatch(); }
    EmbeddedPtr GetNewCombo(const std::string& sizingText) override { return bar_.GetNewCombo(sizingText); }
    EmbeddedPtr GetNewSpin() override { return bar_.GetNewSpin(); }

private:
    ObToolbar& bar_;
};

// Members are built in the order the class declares them, so buttons_ must stay declared before
// layout_, which is handed the collection here. Owner only stores the reference to the bar, so it
// can be made while the bar is still under construction.
ObToolbar::ObToolbar(forms::Form& form, std::string name, forms::Control* container)
    : UserControl(form, std::move(name), container),
      form_(form),
      owner_(std::make_shared<Owner>(*this)),
      buttons_(ObButtons::create()),
      layout_(*this, buttons_) {
    // The collection learns its owner before the first entry can be added, so reports about
    // entries have somewhere to go.
    buttons_->OwnerBar(owner_);
    gdi::LogFont lf;
    // A negative height asks GDI for the height of the characters without the internal leading: 9
    // points * 96 / 72 = 12 pixels.
    lf.lfHeight = -12;  // Arial 9 points at 96 pixels an inch
    lf.lfFaceName = "Arial";
    font_ = gdi::CreateFontIndirect(lf);
}

ObToolbar::~ObToolbar() {
    // Takes the bar apart in dependency order. Input ends first, so no mouse or timer work meets a
    // half-cleared bar. The manager is told before releaseFace, because a manager can identify the
    // bar by its late-bound object.
    endInput();
    if (manager_) manager_->UnderNewManagement(*this);
    releaseFace();
    // The entries first: each holds the collection, which holds them.
    mCurrent_.reset();
    while (buttons_->Count() > 0) buttons_->Remove(Variant(1));
    // Dropped only after the entries are gone, so the owner is still there while they are being
    // removed.
    owner_.reset();
    // GDI will not delete a font that is still selected into a device context; textExtent and
    // drawOnSurface therefore put the old font back after each use.
    gdi::DeleteObject(font_);
}

// Makes the child controls once, at first need. picBar_ is both the first control made and the
// guard, so a nested call returns at once, even though the later parts may not exist yet.
void ObToolbar::parts() {
    if (picBar_) return;
    picBar_ = &form_.add<forms::PictureBox>(Name() + "_picBar", this);
    picBar_->setScaleMode(forms::vbPixels);
    picBar_->Paint = [this] { paintBar(); };
    picBuffer_ = &form_.add<forms::PictureBox>(Name() + "_picBuffer", this);
    picBuffer_->setScaleMode(forms::vbPixels);
    // The buffer is never shown: it keeps its own image, so an entry can be composed there before
    // it reaches the visible surface.
    picBuffer_->setAutoRedraw(true);
    picBuffer_->setVisible(false);
    iml_ = &form_.add<forms::ImageList>(Name() + "_iml", this);
    // Magenta marks the transparent pixels of the images. The value reads the same in
    // red-green-blue and blue-green-red order.
    iml_->setMaskColor(0xFF00FF);
    clp_ = &form_.add<forms::PictureClip>(Name() + "_clp", this);
    painter_ = std::make_unique<ObToolbarPainter>(layout_, *iml_, *clp_);
    inputParts();
    // Resizes that came before the surface existed stopped halfway in sizeChanged, so the new
    // controls get their size here.
    sizeChanged();
}

OwnerPtr ObToolbar::entryOwner() const { return owner_; }

forms::PictureBox& ObToolbar::picBar() {
    parts();
    return *picBar_;
}

ObToolbarPainter& ObToolbar::painter() {
    parts();
    return *painter_;
}

double ObToolbar::ScaleFactorX() const {
    // Pixels when the container counts in pixels; the screen's twips per pixel otherwise.
    return scale() == forms::kTwipsPerPixel ? 1 : forms::kTwipsPerPixel;
}

// Width() * scale() is the width in twips; dividing by the twips per pixel gives pixels, and the
// factor turns them into the layout's unit. At 15 twips per pixel, a container counting in pixels
// (scale 15) with width 100 gives 100 * 15 / 15 * 1 = 100; one counting in twips (scale 1) with
// width 1500 gives 1500 / 15 * 15 = 1500.
double ObToolbar::controlWidth() const { return Width() * scale() / forms::kTwipsPerPixel * ScaleFactorX(); }
double ObToolbar::controlHeight() const { return Height() * scale() / forms::kTwipsPerPixel * ScaleFactorY(); }

// The exact inverse of controlWidth, so a width read and stored again does not move. Position and
// height stay as they are; Move leads on to sizeChanged when the size really differs.
void ObToolbar::setControlWidth(double w) {
    Move(Left(), Top(), w / ScaleFactorX() * forms::kTwipsPerPixel / scale(), Height());
}

void ObToolbar::setControlHeight(double h) {
    Move(Left(), Top(), Width(), h / ScaleFactorY() * forms::kTwipsPerPixel / scale());
}

// Measures in a memory device context, so the layout can ask for text sizes before the surface
// exists. The result is in pixels, in the same font that drawOnSurface selects.
TextSize ObToolbar::textExtent(const std::string& text) const {
    const auto dc = gdi::DeviceContext::memory();
    const auto old = dc->SelectObject(font_);
    const auto size = dc->GetTextExtentPoint(text);
    dc->SelectObject(old);
    return {size.cx, size.cy};
}

// The layout hears of the new size even when there is no surface yet; the rest waits until parts()
// calls this again.
void ObToolbar::sizeChanged() {
    layout_.controlResized();
    if (!picBar_) return;
    picBar_->Move(0, 0, Width() * scale(), Height() * scale());
    const double w = picBar_->ScaleWidth(), h = picBar_->ScaleHeight();
    // Keeps the buffer outside the visible area and 10 pixels larger than the surface each way.
    // For a surface of 200 x 30 it lies at -220, -50 and measures 210 x 40, so its right and
    // bottom edges end at -10.
    picBuffer_->Move((-w - 20) * forms::kTwipsPerPixel, (-h - 20) * forms::kTwipsPerPixel,
                     (w + 10) * forms::kTwipsPerPixel, (h + 10) * forms::kTwipsPerPixel);
    layout_.surfaceResized(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
}

// Draws the whole bar and marks all of it. A hidden bar returns before drawOnSurface, so it does
// not create the child controls just to paint.
void ObToolbar::paintBar() {
    if (!Visible()) return;
    drawOnSurface([this](gdi::DeviceContext& target, gdi::DeviceContext& buffer, std::int32_t w, std::int32_t h) {
        painter_->paint(target, buffer, w, h);
        return gdi::RectL{0, 0, w, h};
    });
}

// The surface keeps what is drawn on it and shows it only when its window repaints, so
// whatever the bar draws there, one entry or all of them, is marked for that repaint:
// otherwise the screen keeps an entry's earlier looks until something else repaints it.
void ObToolbar::drawOnSurface(const SurfaceDrawing& draw) {
    parts();
    auto* target = gdi::DeviceContext::fromHandle(picBar_->hDC());
    auto* buffer = gdi::DeviceContext::fromHandle(picBuffer_->hDC());
    // Without both device contexts nothing is drawn and nothing is marked for repaint.
    if (!target || !buffer) return;
    // Only the buffer gets the bar's font; a drawing that writes text straight to the target would
    // use whatever font is selected there.
    const auto old = buffer->SelectObject(font_);
    // Read anew for each drawing, so a change of the system colours shows the next time anything
    // is drawn.
    painter_->backColour = gdi::GetSysColor(gdi::COLOR_BTNFACE);
    const gdi::RectL drawn = draw(*target, *buffer, static_cast<std::int32_t>(picBar_->ScaleWidth()),
                                  static_cast<std::int32_t>(picBar_->ScaleHeight()));
    buffer->SelectObject(old);
    // The rectangle's right and bottom are exclusive, while Invalidate is called with a width and
    // a height: left 10 and right 34 become a width of 24.
    picBar_->Invalidate(drawn.left, drawn.top, drawn.right - drawn.left, drawn.bottom - drawn.top);
}

void ObToolbar::SuppressRedraw(bool suppress) {
    suppressRedraw_ = suppress;
    if (!suppress) paintBar();
}

// The surface keeps what was drawn and raises no paint of its own, so the bar draws first.
void ObToolbar::Refresh() {
    paintBar();
    picBar_->Refresh();
}

// Draws nothing itself. It invalidates the control, and the later paint() call runs paintBar.
void ObToolbar::InvalidatePicBar() {
    parts();
    Invalidate(0, 0, static_cast<int>(picBar_->ScaleWidth()), static_cast<int>(picBar_->ScaleHeight()));
}

void ObToolbar::drawBorders() {
    drawOnSurface([this](gdi::DeviceContext& target, gdi::DeviceContext&, std::int32_t w, std::int32_t h) {
        painter_->DrawBorders(target, w, h);
        return gdi::RectL{0, 0, w, h};
    });
}

// Marks only the rectangle DrawButton returns, so a change to one entry does not repaint its
// neighbours.
void ObToolbar::RedrawButton(const Button& b) {
    drawOnSurface([this, &b](gdi::DeviceContext& target, gdi::DeviceContext& buffer, std::int32_t w, std::int32_t h) {
        return painter_->DrawButton(target, buffer, b, w, h);
    });
}

namespace {

// Value false, Enabled and Visible true, spin values 0, 100, 1, 1, 1, size 16 x 15.
AddOptions options(const std::string& sizingText = {}, bool maxWidth = false) {
    AddOptions o;
    o.SizingText = sizingText;
    o.isMaxWidth = maxWidth;
    return o;
}

}  // namespace

// The caption also serves as the sizing text, which the toggle variant does not do. Note the
// argument order: these methods take Image before Text, while the collection's Add takes Text
// before Image.
ButtonPtr ObToolbar::AddPushButton(const std::string& Command, const std::string& Image,
                                   const std::string& Text, const std::string& Tip,
                                   std::int16_t InitialRepeatDelay, std::int16_t RepeatDelay,
                                   std::int16_t Width, std::int16_t Height) {
    auto o = options(Text);
    o.Width = Variant(Width);
    o.Height = Variant(Height);
    o.RepeatDelay = RepeatDelay;
    o.InitialRepeatDelay = InitialRepeatDelay;
    return buttons_->Add(bsPush, Command, Text, Image, Tip, o);
}

ButtonPtr ObToolbar::AddToggleButton(const std::string& Command, const std::string& Image,
                                     const std::string& Text, const std::string& Tip,
                                     std::int16_t Width, std::int16_t Height) {
    auto o = options();
    o.Width = Variant(Width);
    o.Height = Variant(Height);
    return buttons_->Add(bsToggle, Command, Text, Image, Tip, o);
}

// A panel starts without caption or image; its sizing text travels only in the options.
ButtonPtr ObToolbar::AddPanel(const std::string& Command, const std::string& SizingText,
                              bool isMaxWidth, const std::string& Tip) {
    return buttons_->Add(bsPanel, Command, "", "", Tip, options(SizingText, isMaxWidth));
}

ButtonPtr ObToolbar::AddCombo(const std::string& Command, const std::string& SizingText,
                              const std::string& Tip) {
    return buttons_->Add(bsCombo, Command, "", "", Tip, options(SizingText));
}

ButtonPtr ObToolbar::AddMenuItem(const std::string& Command, const std::string& Image,
                                 const std::string& Text, const std::string& Tip) {
    return buttons_->Add(bsMenuItem, Command, Text, Image, Tip, options());
}

// Replaces all five spin values of the default options. A call that leaves DPChange out therefore
// gets the 10 declared in the header, not the options' own 1.
ButtonPtr ObToolbar::AddSpin(const std::string& Command, float minVal, float maxVal,
                             float ClickChange, float RepeatChange, float DPChange,
                             const std::string& Tip) {
    auto o = options();
    o.MinValue = minVal;
    o.MaxValue = maxVal;
    o.ClickChange = ClickChange;
    o.RepeatChange = RepeatChange;
    o.DPChange = DPChange;
    return buttons_->Add(bsSpin, Command, "", "", Tip, o);
}

void ObToolbar::ClearButtons() {
    while (buttons_->Count() > 0) buttons_->Remove(Variant(1));
}

// Entries go before the images, so no listed entry is left naming an image already removed.
// parts() comes before iml_ is used because the image list is made there.
void ObToolbar::Reset() {
    ClearButtons();
    parts();
    auto& images = iml_->ListImages();
    while (images.Count() > 0) images.Remove(Variant(1));
}

std::int16_t ObToolbar::buttonIndex() const { return mCurrent_ ? mCurrent_->Index() : -1; }

// Positions count from 1. Any other number clears the current button instead of raising: with
// three entries, 0 and 4 both leave none, and buttonIndex() then answers -1.
void ObToolbar::buttonIndex(std::int16_t n) {
    mCurrent_ = n >= 1 && n <= buttons_->Count() ? buttons_->item(Variant(n)) : nullptr;
}

// The common check of the current-button interface. It returns a const entry, so the setters call
// it only for the error and then write through mCurrent_.
const Button& ObToolbar::currentOrRaise(const char* description) const {
    if (!mCurrent_) fail(description);
    return *mCurrent_;
}

// Translates the entry's type into the numbers 10 to 40 of the older interface, where push and
// toggle buttons share 10. A type without a number, such as a menu item, shows a message and
// answers 0 without raising.
std::int16_t ObToolbar::ButtonType() const {
    const auto& b = currentOrRaise("Attempted to Get ButtonType without current button");
    switch (b.ControlType()) {
    case bsPush:
    case bsToggle: return 10;
    case bsPanel: return 20;
    case bsSpin: return 30;
    case bsCombo: return 40;
    default:
        vb::MsgBox("ButtonType: Unsupported button type " + std::to_string(b.ControlType()));  // OK only
        return 0;
    }
}

std::int32_t ObToolbar::ButtonListIndex() const {
    const auto& b = currentOrRaise("Attempted to Get ButtonListIndex without current button");
    if (b.ControlType() != bsCombo) return 0;
    const auto combo = b.PlaceholderFor();
    // A combo entry with no embedded control raises 91, unlike an entry that is no combo, which
    // answers 0.
    if (!combo) vb::raise(vb::err::ObjectNotSet);
    return vb::CLng(combo->get("ListIndex"));
}

std::string ObToolbar::ButtonTooltip() const {
    // At design time a missing current button gives an empty tip, so reading the property there
    // does not raise; at run time it is an error.
    if (!mCurrent_ && !Ambient().UserMode) return {};
    return currentOrRaise("Attempted to Get ButtonToolTip without current button").ToolTipText();
}

void ObToolbar::ButtonTooltip(const std::string& tip) {
    currentOrRaise("Attempted to Set ButtonToolTip without current button");
    mCurrent_->ToolTipText(tip);
}

std::int16_t ObToolbar::PushButtonFlags() const {
    return currentOrRaise("Attempted to Get PushButtonFlags without current button").Value() ? 128 : 0;
}

// Only bit 128 counts: 130 presses the button, 127 releases it, and the other bits are dropped.
void ObToolbar::PushButtonFlags(std::int16_t flags) {
    currentOrRaise("Attempted to Let PushButtonFlags without current button");
    mCurrent_->Value((flags & 128) != 0);
}

bool ObToolbar::ButtonEnabled() const {
    return currentOrRaise("Attempted to get ButtonEnabled without current button").Enabled();
}

void ObToolbar::ButtonEnabled(bool enabled) {
    currentOrRaise("Attempted to Let ButtonEnabled without current button");
    mCurrent_->Enabled(enabled);
}

std::string ObToolbar::PushButtonCaption() const {
    return currentOrRaise("Attempted to Get PushButtonCaption without current button").Caption();
}

void ObToolbar::PushButtonCaption(const std::string& caption) {
    currentOrRaise("Attempted to Let PushButtonCaption without current button");
    mCurrent_->Caption(caption);
}

// The tag is the entry's Command. Unlike the other getters here it does not raise without a
// current button but answers an empty Variant.
Variant ObToolbar::ButtonTag() const {
    return mCurrent_ ? Variant::from_utf8(mCurrent_->Command()) : Variant();
}

// Measuring comes before redrawing, so the entry is drawn at its new place. A property not named
// here has an effect only if it left the entry's layout dirty.
void ObToolbar::ButtonChanged(Button& changed, const std::string& property, const Variant&) {
    if (property == "Command") fail("Cant change Button.Command");
    if (changed.LayoutDirty()) layout_.MeasureButtons();
    if (property == "Value" || property == "Enabled" || property == "Caption" || property == "Image" ||
        property == "Progress" || property == "TextColor")
        RedrawButton(changed);
    else if (property == "Visible")
        layout_.MeasureButtons();
}

void ObToolbar::ButtonAdded(Button& added) {
    // The new entry becomes the current one, so a host of the older interface can add a button and
    // set its properties straight away.
    mCurrent_ = added.shared_from_this();
    layout_.MeasureButtons();
}

// Pairs entries by position and goes by this bar's types: toggles, panels and combos take over
// their state, and every pair copies Enabled. If this bar has 3 entries and the other 5, the first
// 3 are copied before the fourth raises; entries this bar has beyond the other's count stay
// untouched.
void ObToolbar::CopyStateFrom(ObToolbar& fromBar) {
    for (std::int32_t i = 1; i <= fromBar.buttons_->Count(); ++i) {
        const auto mine = buttons_->item(Variant(i));
        if (!mine) vb::raise(vb::err::ObjectNotSet);
        const auto theirs = fromBar.buttons_->item(Variant(i));
        const auto t = mine->ControlType();
        if (t == bsToggle || t == bsPanel || t == bsCombo) mine->CopyStateFrom(*theirs);
        mine->Enabled(theirs->Enabled());
    }
}

void ObToolbar::CopyStateFromObToolbarAsObject(platform::com::IDispatch* fromBar) {
    if (!fromBar) vb::raise(vb::err::ObjectNotSet);
    const platform::com::Late from(fromBar);
    const auto count = vb::CLng(from.get("buttonCount"));
    // The bar's default member is its collection, whose default member is its item.
    const platform::com::Late entries(from.invoke(platform::com::DISPID_VALUE, platform::com::DISPATCH_PROPERTYGET, {}, nullptr));
    for (std::int32_t i = 1; i <= count; ++i) {
        const auto mine = buttons_->item(Variant(i));
        if (!mine) vb::raise(vb::err::ObjectNotSet);
        const Variant index(i);
        const platform::com::Late theirs(
            entries.invoke(platform::com::DISPID_VALUE, platform::com::DISPATCH_PROPERTYGET, {&index, 1}, nullptr));
        // One entry at a time: what it asks to lay out waits as pending.
        layout_.mLayoutSuppressed = true;
        // The suppression must be lifted on the error path too, or the layout would stay switched
        // off after a failed copy.
        try {
            const auto t = mine->ControlType();
            if (t == bsToggle || t == bsPanel || t == bsCombo) mine->CopyStateFrom(buttonArgument(theirs.object()));
            mine->Enabled(vb::CBool(theirs.get("Enabled")));
        } catch (...) {
            layout_.mLayoutSuppressed = false;
            throw;
        }
        layout_.mLayoutSuppressed = false;
    }
}

// The old manager is told while it is still stored, and only then replaced. A null manager just
// detaches the bar.
void ObToolbar::Manager(std::shared_ptr<IToolbarManager> manager) {
    if (manager_) manager_->UnderNewManagement(*this);
    manager_ = std::move(manager);
}

// With a = "x=1;y=2" and t = ";", InStr gives 4, the result is "x=1" and a becomes ";y=2". Without
// t in a, the whole text is returned and a is emptied. If a starts with t, the result is empty and
// a stays the same, so a caller that loops must strip the separator itself.
std::string ObToolbar::Token3(std::string& a, std::string_view t) {
    const auto p = vb::InStr(a, t);
    if (p == 0) return std::exchange(a, {});
    std::string head = vb::Left(a, p - 1);
    a = vb::Mid(a, p);
    return head;
}

// Properties missing from the bag fall back to horizontal and wrap style 0. The defaults must
// match those in UserControl_WriteProperties, because a property bag leaves out values equal to
// their default.
void ObToolbar::UserControl_ReadProperties(const forms::PropertyBag& bag) {
    layout_.Vertical = vb::CBool(bag.ReadProperty("Vertical", Variant(false)));
    layout_.LineWrapStyle =
        static_cast<LineWrapStyleConstants>(vb::CLng(bag.ReadProperty("LineWrapStyle", Variant(std::int32_t{0}))));
}

void ObToolbar::UserControl_WriteProperties(forms::PropertyBag& bag) {
    bag.WriteProperty("Vertical", Variant(layout_.Vertical), Variant(false));
    bag.WriteProperty("LineWrapStyle", Variant(static_cast<std::int32_t>(layout_.LineWrapStyle)),
                      Variant(std::int32_t{0}));
}

}  // namespace panelkit
