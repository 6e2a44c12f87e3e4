/*
 * Holds a toolbar entry's state and tells the owner bar about changes. A setter stores the new
 * value first, marks the layout dirty where it may depend on that value, and then sends the bar
 * the property's name and old value, so ButtonChanged already reads the new one. An error from the
 * bar goes on to the setter's caller, and Command puts its old text back first. CopyStateFrom uses
 * the same setters, so the target's bar hears of the copied properties.
 */
#include "panelkit/BUTTON.h"

#include "panelkit/OBBUTTONS.h"
#include "platform/forms/object.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"

namespace panelkit {

namespace vb = platform::vb;
using platform::com::Variant;
using platform::forms::toVariant;

namespace {

[[noreturn]] void incompatible(const std::string& description) {
    throw vb::VbError(vb::err::App, "ObToolbar.Button.CopyStateFrom", description);
}

}  // namespace

Button::Button() { Class_Initialize(); }

Button::~Button() = default;

// Runs from the constructor, when no bar is set yet, so these setters notify nobody. Called again
// on an entry that has a bar, it announces Visible and Enabled, while the progress and the text
// colour change silently.
void Button::Class_Initialize() {
    Visible(true);
    Enabled(true);
    mLayoutDirty = true;
    progress_ = -1;
    textColor_ = 14;
}

void Button::notify(const char* property, const Variant& oldValue) {
    // Without a living bar the change is kept and nobody is told.
    if (auto bar = owner_.lock()) bar->ButtonChanged(*this, property, oldValue);
}

void Button::LayoutDirty(bool v) {
    if (v) throw vb::VbError(vb::err::App, "Button", "Can Only Set LayoutDirty=False");
    mLayoutDirty = false;
}

void Button::Value(bool v) {
    const bool old = value_;
    value_ = v;
    IsDown = v;
    notify("Value", toVariant(old));
}

void Button::ControlType(ControlTypes v) {
    const auto old = type_;
    type_ = v;
    mLayoutDirty = true;
    notify("ControlType", Variant(static_cast<std::int32_t>(old)));
}

void Button::Command(const std::string& v) {
    std::string old = std::exchange(command_, v);
    try {
        notify("Command", toVariant(old));
    } catch (...) {
        // A refused change must not leave the Command and the collection's key apart.
        command_ = std::move(old);
        throw;
    }
}

void Button::ToolTipText(const std::string& v) {
    const std::string old = std::exchange(toolTip_, v);
    notify("ToolTipText", toVariant(old));
}

void Button::Enabled(bool v) {
    const bool old = std::exchange(enabled_, v);
    notify("Enabled", toVariant(old));
}

void Button::TextColor(std::int32_t v) {
    const auto old = std::exchange(textColor_, v);
    notify("TextColor", toVariant(old));
}

void Button::Visible(bool v) {
    const bool old = std::exchange(visible_, v);
    mLayoutDirty = true;
    notify("Visible", toVariant(old));
}

void Button::Caption(const std::string& v) {
    const std::string old = std::exchange(caption_, v);
    // A panel is sized by its SizingText, not by what it shows.
    if (type_ != bsPanel) mLayoutDirty = true;
    notify("Caption", toVariant(old));
}

void Button::Image(const std::string& v) {
    const std::string old = std::exchange(image_, v);
    mLayoutDirty = true;
    notify("Image", toVariant(old));
}

void Button::SizingText(const std::string& v) {
    const std::string old = std::exchange(sizingText_, v);
    mLayoutDirty = true;
    notify("SizingText", toVariant(old));
}

void Button::isMaxWidth(bool v) {
    const bool old = std::exchange(maxWidth_, v);
    mLayoutDirty = true;
    notify("IsMaxWidth", toVariant(old));
}

void Button::Progress(std::int16_t v) {
    // Clamping comes before the comparison: at 100, a new 150 becomes 100 and returns without a
    // notice; -7 becomes -1.
    const auto clamped = static_cast<std::int16_t>(std::clamp<int>(v, -1, 100));
    if (clamped == progress_) return;
    const auto old = std::exchange(progress_, clamped);
    notify("Progress", toVariant(old));
}

std::int16_t Button::Index() const {
    if (!collection_)
        throw vb::VbError(vb::err::App, "Button", "Not a member of a ObButtons collection");
    return static_cast<std::int16_t>(collection_->GetButtonIndex(this));
}

bool Button::ReactsToMouseMove() const {
    return enabled_ && (type_ == bsPush || type_ == bsToggle || type_ == bsMenuItem);
}

bool Button::ExpandsToFitDepth() const { return IsWhitespace() || type_ == bsMenuItem; }

void Button::CopyStateFrom(Button& source) {
    // Checked before any setter runs, so a source of another type or Command leaves this entry
    // untouched.
    if (source.type_ != type_ || source.command_ != command_) incompatible("Incompatible source button");
    Image(source.image_);
    Caption(source.caption_);
    Width = source.Width;
    Height = source.Height;
    MinWidth = source.Width;
    isMaxWidth(source.maxWidth_);
    Value(source.value_);
    Visible(source.visible_);
    Enabled(source.enabled_);
    // Value above has set IsDown to the copied value, so the source's own pressed state has to
    // follow it.
    IsDown = source.IsDown;
    ToolTipText(source.toolTip_);
    // Types below 1000 have no embedded control, so their copy is complete here.
    if (type_ < bsPlaceholder) return;
    const auto mine = PlaceholderFor();
    const auto theirs = source.PlaceholderFor();
    if (type_ == bsCombo) {
        if (!mine || !theirs) vb::raise(vb::err::ObjectNotSet);
        mine->call("Clear");
        const auto count = vb::CLng(theirs->get("ListCount"));
        for (std::int32_t i = 0; i < count; ++i) {
            const Variant index(i);
            mine->call("AddItem", {theirs->get("List", {index})});
            // The new item need not land at position i, for example in a sorted list, so NewIndex
            // says where its ItemData belongs.
            mine->put("ItemData", theirs->get("ItemData", {index}), {mine->get("NewIndex")});
        }
        const auto listIndex = theirs->get("ListIndex");
        // -1 means no selection, which the cleared list already has.
        if (vb::CLng(listIndex) != -1) mine->put("ListIndex", listIndex);
    } else if (type_ == bsSpin) {
        if (!mine || !theirs) vb::raise(vb::err::ObjectNotSet);
        mine->put("Value", theirs->get("Value"));
    } else {
        // Reached by a bare bsPlaceholder, after the common state above has already been copied.
        incompatible("Don't know how to copy contained control style " + std::to_string(type_));
    }
}

}  // namespace panelkit
