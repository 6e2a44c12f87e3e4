// The toolbar control: its entries, their layout and painting, the current-button
// interface of older hosts, reactions to entry changes, copying state between bars, the
// manager link and persistence. Mouse input and the embedded controls' events are the
// input unit's; it hands out the embedded controls, hosted form controls unless a factory is set.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "panelkit/OBTOOLBAR_LAYOUT.h"
#include "panelkit/OBTOOLBAR_PAINT.h"
#include "platform/forms/controls.h"
#include "platform/forms/usercontrol.h"

namespace platform::com {
class ConnectionPoint;
class EventArgs;
}
namespace platform::forms {
class HostedControl;
}

namespace panelkit {

class ObToolbar;
class ObToolbarFace;

// The toolbar manager as a bar sees it.
class IToolbarManager {
public:
    virtual ~IToolbarManager() = default;
    virtual void UnderNewManagement(ObToolbar& bar) = 0;
};

class ObToolbar : public platform::forms::UserControl, private LayoutHost {
public:
    ObToolbar(platform::forms::Form& form, std::string name, platform::forms::Control* container);
    ~ObToolbar() override;
    std::string typeName() const override { return "ObToolbar"; }
    std::unique_ptr<platform::forms::Control> cloneElement(std::int16_t index) const override {
        return cloneAs<ObToolbar>(index);
    }

    bool DeprecatedMode = true;

    ObToolbarLayout& layout() { return layout_; }
    ObToolbarPainter& painter();
    const ObButtonsPtr& buttons() const { return buttons_; }
    std::int16_t buttonCount() const { return static_cast<std::int16_t>(buttons_->Count()); }

    ButtonPtr AddGap() { return buttons_->AddGap(); }
    ButtonPtr AddSeparator() { return buttons_->AddSeparator(); }
    ButtonPtr AddPushButton(const std::string& Command, const std::string& Image = {},
                            const std::string& Text = {}, const std::string& Tip = {},
                            std::int16_t InitialRepeatDelay = 0, std::int16_t RepeatDelay = 0,
                            std::int16_t Width = 16, std::int16_t Height = 15);
    ButtonPtr AddToggleButton(const std::string& Command, const std::string& Image = {},
                              const std::string& Text = {}, const std::string& Tip = {},
                              std::int16_t Width = 16, std::int16_t Height = 15);
    ButtonPtr AddPanel(const std::string& Command, const std::string& SizingText,
                       bool isMaxWidth = false, const std::string& Tip = {});
    ButtonPtr AddCombo(const std::string& Command, const std::string& SizingText, const std::string& Tip);
    ButtonPtr AddMenuItem(const std::string& Command, const std::string& Image = {},
                          const std::string& Text = {}, const std::string& Tip = {});
    ButtonPtr AddSpin(const std::string& Command, float minVal = 0, float maxVal = 100,
                      float ClickChange = 1, float RepeatChange = 1, float DPChange = 10,
                      const std::string& Tip = {});
    // Removes position 1 until none is left; lays nothing out, leaves embedded controls.
    void ClearButtons();
    void Reset();

    // The current button.
    std::int16_t buttonIndex() const;
    void buttonIndex(std::int16_t n);
    std::int16_t ButtonType() const;
    std::int32_t ButtonListIndex() const;
    std::string ButtonTooltip() const;
    void ButtonTooltip(const std::string& tip);
    std::int16_t PushButtonFlags() const;
    void PushButtonFlags(std::int16_t flags);
    bool ButtonEnabled() const;
    void ButtonEnabled(bool enabled);
    std::string PushButtonCaption() const;
    void PushButtonCaption(const std::string& caption);
    platform::com::Variant ButtonTag() const;
    const ButtonPtr& current() const { return mCurrent_; }

    void ButtonChanged(Button& changed, const std::string& property, const platform::com::Variant& oldValue);
    void ButtonAdded(Button& added);
    // Another bar's state, entry by entry; 91 past this bar's last entry.
    void CopyStateFrom(ObToolbar& fromBar);
    // The same from a bar reached by late binding, laying out after each entry at most once.
    void CopyStateFromObToolbarAsObject(platform::com::IDispatch* fromBar);

    IToolbarManager* Manager() const { return manager_.get(); }
    void Manager(std::shared_ptr<IToolbarManager> manager);
    // The part of a before t (case-sensitive); a keeps the rest, t included.
    static std::string Token3(std::string& a, std::string_view t);

    std::int32_t WindowHandle() const { return static_cast<std::int32_t>(nativeWindowId()); }
    bool SuppressRedraw() const { return suppressRedraw_; }
    // Storing anything but true paints the bar at once.
    void SuppressRedraw(bool suppress);
    // Repaints the surface now; InvalidatePicBar leaves it to the next paint.
    void Refresh();
    void InvalidatePicBar();

    void RedrawButton(const Button& b);
    void paintBar();
    // The embedded combo and spin controls, from the input unit; without a factory the bar
    // hosts the form controls' combo box and spin control, made by their ProgIDs.
    using EmbeddedFactory = std::function<EmbeddedPtr(ControlTypes, const std::string& sizingText)>;
    void setEmbeddedFactory(EmbeddedFactory f) { factory_ = std::move(f); }
    platform::forms::PictureBox& picBar();

    // The bar's late-bound face (one while anyone holds it; it goes dead with the bar), and
    // what the bar's entries and collection hold of it.
    platform::com::Ptr<platform::com::IDispatch> dispatch();
    OwnerPtr entryOwner() const;

protected:
    // A bar loaded into a control array copies the element's event handlers, as the
    // array's handlers promise.
    void copyFrom(const platform::forms::Control& from) override;
    void sizeChanged() override;
    void UserControl_ReadProperties(const platform::forms::PropertyBag& bag) override;
    void UserControl_WriteProperties(platform::forms::PropertyBag& bag) override;

private:
    friend class ObToolbarFace;
    class Owner;
    double controlWidth() const override;
    double controlHeight() const override;
    void setControlWidth(double w) override;
    void setControlHeight(double h) override;
    double ScaleFactorX() const override;
    double ScaleFactorY() const override { return ScaleFactorX(); }
    TextSize textExtent(const std::string& text) const override;
    void paint() override { paintBar(); }
    void drawBorders() override;
    // Draws on the surface (target, through buffer, width x height pixels) and marks the
    // rectangle the drawing answers for the surface's next repaint.
    using SurfaceDrawing = std::function<platform::gdi::RectL(platform::gdi::DeviceContext& target,
                                                              platform::gdi::DeviceContext& buffer,
                                                              std::int32_t width, std::int32_t height)>;
    void drawOnSurface(const SurfaceDrawing& draw);
    const Button& currentOrRaise(const char* description) const;
    void releaseFace();
    void parts();

    platform::forms::Form& form_;
    std::shared_ptr<Owner> owner_;
    ObButtonsPtr buttons_;
    ObToolbarLayout layout_;
    platform::forms::PictureBox* picBar_ = nullptr;
    platform::forms::PictureBox* picBuffer_ = nullptr;
    platform::forms::ImageList* iml_ = nullptr;
    platform::forms::PictureClip* clp_ = nullptr;
    std::unique_ptr<ObToolbarPainter> painter_;
    ButtonPtr mCurrent_;
    std::shared_ptr<IToolbarManager> manager_;
    EmbeddedFactory factory_;
    platform::gdi::Handle font_ = 0;
    bool suppressRedraw_ = false;
    ObToolbarFace* face_ = nullptr;

    // ---- input: the mouse on the surface, the repeat and pointer-exit timers, the
    // embedded controls and the events (OBTOOLBAR_INPUT.cpp) ----
public:
    // The events in dispatch-id order, 1 to 18. The older family (DeprecatedMode) names no
    // entry: the current button tells it. Each reaches the C++ handler, then the sinks of
    // the bar's face. The size events are declared and never raised.
    platform::forms::Event<ButtonPtr> BarClick, BarDropDown;
    platform::forms::Event<ButtonPtr, float> BarChange, BarSpinUp, BarSpinDown, BarChanged;
    platform::forms::Event<float, float> BarSizeChanged;
    platform::forms::Event<ButtonPtr, std::int16_t, std::int16_t, float, float> BarMouseDown, BarMouseUp;
    platform::forms::Event<std::int16_t, std::int16_t, float, float> MouseDown, MouseMove, MouseUp;
    platform::forms::Event<> Click;
    platform::forms::Event<float> Change, SpinUp, SpinDown, changed;
    platform::forms::Event<float, float> SizeChanged;
    // The sinks of the bar's face; none when null.
    void setEventPoint(platform::com::ConnectionPoint* point) { events_ = point; }

    // Element n of the cbo (spn) array, n counting the controls handed out so far; a combo
    // is as wide as TextExample and "WWW" in the bar's font.
    EmbeddedPtr GetNewCombo(const std::string& TextExample);
    EmbeddedPtr GetNewSpin();
    // The events of element index of cbo and spn, as the host routes them; an element
    // whose Tag names no entry raises nothing.
    void cboDropDown(std::int16_t index);
    void cboClick(std::int16_t index);
    void spnChange(std::int16_t index, float Value);
    void spnSpinUp(std::int16_t index, float Change);
    void spnSpinDown(std::int16_t index, float Change);
    void spnChanged(std::int16_t index, float Value);

    // The surface's input, in its pixels, and the timers' ticks.
    void picBarMouseDown(std::int16_t button, std::int16_t shift, float x, float y);
    void picBarMouseMove(std::int16_t button, std::int16_t shift, float x, float y);
    void picBarMouseUp(std::int16_t button, std::int16_t shift, float x, float y);
    void picBarDblClick();
    void tmrRepeaterTick();
    void timMouseExitTick();
    platform::forms::Timer& tmrRepeater();
    platform::forms::Timer& timMouseExit();
    // How long a repeating button shows up before each repeat's events, in milliseconds.
    static constexpr std::int32_t kRepeatFlashMs = 10;
    // The registered names of the controls the bar hosts.
    static constexpr const char* kComboProgId = "ObCombo.ObCombo";
    static constexpr const char* kSpinProgId = "ObSpin.ObSpin";

    bool PointInBar(float x, float y);
    // Each element from index 0 up onto the entry at the position in its Tag; ends at the
    // first missing element.
    static void MoveControlsToButtons(const std::vector<EmbeddedPtr>& controls, const ObButtons& entries);
    const std::vector<EmbeddedPtr>& cbo() const { return cbo_; }
    const std::vector<EmbeddedPtr>& spn() const { return spn_; }
    const ButtonPtr& pressed() const { return mPressed_; }
    const ButtonPtr& hot() const { return mHot_; }
    bool mouseInside() const { return mMouseInside_; }

private:
    void inputParts();
    void endInput();
    void flashEnd();
    bool repeatRunning() const;
    void stopRepeat();
    void startRepeat(std::int32_t interval);
    void hotEntry(ButtonPtr b);
    void forgetHot();
    ButtonPtr ButtonAt(std::int16_t x, std::int16_t y) const;
    ButtonPtr ButtonFromControl(const EmbeddedPtr& control) const;
    ButtonPtr embeddedEntry(const std::vector<EmbeddedPtr>& controls, std::int16_t index);
    EmbeddedPtr handOut(ControlTypes type, const std::string& sizingText);
    // Without a factory: the next element of the cbo or spn array of hosted controls, the
    // arrays made at first need on the surface; their events reach the cbo and spn handlers.
    EmbeddedPtr hostedElement(ControlTypes type);
    void routeHostedEvents(platform::forms::ControlArray<platform::forms::HostedControl>& array, bool combo);
    void repeatEvents(std::int32_t elapsed);
    // The C++ handler, then the sinks; false once a handler has ended the bar.
    template <class... A>
    bool fire(const platform::forms::Event<A...>& event, std::int32_t id, std::type_identity_t<A>... args);
    // A click in the family in use: Click, or BarClick with the entry.
    bool fireClick(const ButtonPtr& b);
    void spinEvent(std::int16_t index, float v, const platform::forms::Event<float>& older, std::int32_t olderId,
                   const platform::forms::Event<ButtonPtr, float>& newer, std::int32_t newerId);

public:
    // Whether the sinks are being called (one may let go of the bar's last reference).
    bool firing() const { return firing_ > 0; }

private:
    int firing_ = 0;
    ButtonPtr flashing_;

    ButtonPtr mPressed_, mHot_;
    bool mMouseInside_ = false;
    std::int16_t lastButton_ = 0, lastShift_ = 0;
    float lastX_ = 0, lastY_ = 0;
    std::vector<EmbeddedPtr> cbo_, spn_;
    platform::forms::ControlArray<platform::forms::HostedControl>* cboArray_ = nullptr;
    platform::forms::ControlArray<platform::forms::HostedControl>* spnArray_ = nullptr;
    std::int16_t mComboCount_ = 0, mSpinCount_ = 0;
    platform::forms::Timer* tmrRepeater_ = nullptr;
    platform::forms::Timer* timMouseExit_ = nullptr;
    platform::forms::Timer* tmrFlash_ = nullptr;
    platform::com::ConnectionPoint* events_ = nullptr;
    // Gone with the bar: what a handler that unloads the bar leaves the running code to see.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace panelkit
