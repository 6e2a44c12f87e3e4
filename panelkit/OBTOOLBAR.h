// The toolbar control: its entries, their layout and painting, the current-button
// interface of older hosts, reactions to entry changes, copying state between bars, the
// manager link and persistence. Mouse input and the embedded controls' events are the
// input unit's; it hands out the embedded controls through setEmbeddedFactory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "panelkit/OBTOOLBAR_LAYOUT.h"
#include "panelkit/OBTOOLBAR_PAINT.h"
#include "platform/forms/controls.h"
#include "platform/forms/usercontrol.h"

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

    std::int32_t WindowHandle() const { return hWnd(); }
    bool SuppressRedraw() const { return suppressRedraw_; }
    // Storing anything but true paints the bar at once.
    void SuppressRedraw(bool suppress);
    // Repaints the surface now; InvalidatePicBar leaves it to the next paint.
    void Refresh();
    void InvalidatePicBar();

    void RedrawButton(const Button& b);
    void paintBar();
    // The embedded combo and spin controls, from the input unit.
    using EmbeddedFactory = std::function<EmbeddedPtr(ControlTypes, const std::string& sizingText)>;
    void setEmbeddedFactory(EmbeddedFactory f) { factory_ = std::move(f); }
    platform::forms::PictureBox& picBar();

    // The bar's late-bound face (one while anyone holds it; it goes dead with the bar), and
    // what the bar's entries and collection hold of it.
    platform::com::Ptr<platform::com::IDispatch> dispatch();
    OwnerPtr entryOwner() const;

protected:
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
};

}  // namespace panelkit
