// One toolbar entry: its content and state, the geometry the layout gives it, and the
// questions the layout, the painter and the mouse handling ask it. Every change of a
// notifying property reaches the owner bar's ButtonChanged.
//
// Ownership: the collection holds its entries, each entry holds its collection (a cycle
// that removal ends); the owner bar and the embedded control are held weakly, so a read
// gives a live object or none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "panelkit/OBBUTTON.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace platform::forms {
class Object;
}

namespace panelkit {

enum ControlTypes : std::int32_t {
    bsGap = 1,
    bsSeparator = 2,
    bsBreak = 3,
    bsPush = 4,
    bsToggle = 5,
    bsPanel = 6,
    bsMenuItem = 7,
    bsPlaceholder = 1000,
    bsCombo = 1001,
    bsSpin = 1002,
};

class Button;
class ObButtons;
using ButtonPtr = std::shared_ptr<Button>;
using ObButtonsPtr = std::shared_ptr<ObButtons>;
using EmbeddedPtr = std::shared_ptr<platform::forms::Object>;

// What a bar offers its entries and its collection.
class ButtonOwner {
public:
    virtual ~ButtonOwner() = default;
    virtual void ButtonChanged(Button& changed, const std::string& property,
                               const platform::com::Variant& oldValue) = 0;
    virtual void ButtonAdded(Button& added) = 0;
    // The embedded controls handed out for combo and spin entries (late-bound objects).
    virtual EmbeddedPtr GetNewCombo(const std::string& sizingText) = 0;
    virtual EmbeddedPtr GetNewSpin() = 0;
    // The bar's late-bound face; none for a bar that has no face.
    virtual platform::com::Ptr<platform::com::IDispatch> lateBound() { return {}; }
};
using OwnerPtr = std::shared_ptr<ButtonOwner>;

class Button : public ObButton, public std::enable_shared_from_this<Button> {
public:
    Button();
    ~Button() override;

    // Public fields: read and written directly, no notification.
    std::int16_t MinWidth = 0;
    bool EdgeDrawing = false;
    bool mLayoutDirty = true;
    std::int16_t textX = 0, textY = 0;
    std::int16_t TextWidth = 0, textHeight = 0;
    std::int16_t ImageX = 0, ImageY = 0;
    std::int16_t Top = 0, Width = 0, Height = 0, Left = 0;
    std::int16_t VisibleWidth = 0, VisibleHeight = 0;
    std::int16_t GroundsTop = 0, GroundsLeft = 0, GroundsWidth = 0, GroundsHeight = 0;
    bool IsHighlighted = false;
    bool IsDown = false;

    // Set by the layout, read by the layout and the painter.
    bool HiddenAtLineEnd = false;
    bool EndsLine = false;
    bool OnLastLine = false;

    OwnerPtr OwnerBar() const { return owner_.lock(); }
    void OwnerBar(const OwnerPtr& bar) { owner_ = bar; }
    std::int32_t Right() const { return Left + Width; }
    void Right(std::int32_t v) { Width = static_cast<std::int16_t>(v - Left); }
    std::int32_t Bottom() const { return Top + Height; }
    void Bottom(std::int32_t v) { Height = static_cast<std::int16_t>(v - Top); }
    std::int32_t GroundsRight() const { return GroundsLeft + GroundsWidth; }
    void GroundsRight(std::int32_t v) { GroundsWidth = static_cast<std::int16_t>(v - GroundsLeft); }
    std::int32_t GroundsBottom() const { return GroundsTop + GroundsHeight; }
    void GroundsBottom(std::int32_t v) { GroundsHeight = static_cast<std::int16_t>(v - GroundsTop); }
    bool LayoutDirty() const { return mLayoutDirty; }
    // Only false is accepted: true raises 20000.
    void LayoutDirty(bool v);
    ObButtonsPtr Buttons() const { return collection_; }
    void Buttons(ObButtonsPtr c) { collection_ = std::move(c); }

    bool Value() const override { return value_; }
    void Value(bool v) override;
    EmbeddedPtr PlaceholderFor() const { return placeholder_.lock(); }
    void PlaceholderFor(const EmbeddedPtr& control) { placeholder_ = control; }
    ControlTypes ControlType() const { return type_; }
    void ControlType(ControlTypes v);
    std::string Command() const override { return command_; }
    // A bar refuses the change: the old Command is back before the error goes on.
    void Command(const std::string& v) override;
    std::string ToolTipText() const override { return toolTip_; }
    void ToolTipText(const std::string& v) override;
    bool Enabled() const override { return enabled_; }
    void Enabled(bool v) override;
    std::int32_t TextColor() const override { return textColor_; }
    void TextColor(std::int32_t v) override;
    bool Visible() const override { return visible_; }
    void Visible(bool v) override;
    std::string Caption() const override { return caption_; }
    void Caption(const std::string& v) override;
    std::string Image() const override { return image_; }
    void Image(const std::string& v) override;
    std::string SizingText() const override { return sizingText_; }
    void SizingText(const std::string& v) override;
    bool isMaxWidth() const { return maxWidth_; }
    void isMaxWidth(bool v);
    // 1-based position in the collection; 20000 outside one.
    std::int16_t Index() const;

    bool Contains(std::int16_t x, std::int16_t y) const {
        return Left <= x && x < Left + Width && Top <= y && y < Top + Height;
    }
    bool ReactsToMouseMove() const;
    bool ExpandsToFitDepth() const;
    bool SuppressesAtLineEnd() const { return IsWhitespace(); }
    // The state of the like entry of another bar; 20000 for another kind or Command.
    void CopyStateFrom(Button& source);
    std::int16_t HasImage() const { return image_.empty() || image_ == "-1.-1" ? 0 : -1; }
    std::int16_t HasText() const { return caption_.empty() ? 0 : -1; }
    void Class_Initialize();
    bool IsWhitespace() const { return type_ == bsGap || type_ == bsSeparator; }
    // RepeatDelay when none of its own is set.
    std::int16_t InitialRepeatDelay() const { return initialDelay_ == 0 ? repeatDelay_ : initialDelay_; }
    void InitialRepeatDelay(std::int16_t v) { initialDelay_ = v; }
    std::int16_t RepeatDelay() const { return repeatDelay_; }
    void RepeatDelay(std::int16_t v) { repeatDelay_ = v; }
    bool IsRepeater() const { return repeatDelay_ > 0; }
    bool VisibleWhenVertical() const { return type_ != bsPanel && type_ != bsCombo; }
    bool ShouldBeDisplayed(bool barIsVertical) const {
        return visible_ && (!barIsVertical || VisibleWhenVertical()) && !HiddenAtLineEnd;
    }
    std::int16_t Progress() const { return progress_; }
    // Clamped to -1 ... 100; the stored value again tells nobody.
    void Progress(std::int16_t v);
    std::int16_t buttonWidth() const { return VisibleWidth; }
    void buttonWidth(std::int16_t v) { VisibleWidth = v; }
    std::int16_t buttonHeight() const { return VisibleHeight; }
    void buttonHeight(std::int16_t v) { VisibleHeight = v; }

    // The entry's late-bound face: one per entry while anyone holds it, and it holds the entry.
    platform::com::Ptr<platform::com::IDispatch> dispatch();

private:
    friend class ButtonFace;
    void notify(const char* property, const platform::com::Variant& oldValue);

    ControlTypes type_{};
    std::string command_, caption_, image_, sizingText_, toolTip_;
    bool value_ = false, enabled_ = true, visible_ = true, maxWidth_ = false;
    std::int32_t textColor_ = 14;
    std::int16_t progress_ = -1, initialDelay_ = 0, repeatDelay_ = 0;
    ObButtonsPtr collection_;
    std::weak_ptr<ButtonOwner> owner_;
    std::weak_ptr<platform::forms::Object> placeholder_;
    platform::com::IDispatch* face_ = nullptr;
};

}  // namespace panelkit
