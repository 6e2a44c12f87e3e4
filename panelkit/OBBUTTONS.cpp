/*
 * Keeps a toolbar's entries in two parallel vectors, the buttons and their keys, where the same
 * position in both describes one entry. Lookups and removals turn a text key or a one-based number
 * into a zero-based position through find. Adding an entry sets up its button first, then appends
 * to both vectors, and tells the owner bar last, so the bar can already find the new entry in the
 * list.
 */
#include "panelkit/OBBUTTONS.h"

#include "platform/forms/object.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace panelkit {

namespace vb = platform::vb;
using platform::com::Variant;
using platform::forms::toVariant;

namespace {

bool isText(const VARIANT& v) { return (v.vt & platform::com::VT_TYPEMASK) == VT_BSTR; }

}  // namespace

// Returns a zero-based position, or -1 when nothing matches. Text is compared with the keys
// without regard to case, and digits held in a string are still treated as a key, not a position.
std::int32_t ObButtons::find(const VARIANT& indexKey) const {
    if (isText(indexKey)) {
        const auto key = vb::CStr(indexKey);
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (!keys_[i].empty() && vb::StrComp(keys_[i], key, vb::CompareMethod::Text) == 0)
                return static_cast<std::int32_t>(i);
        return -1;
    }
    std::int32_t position = 0;
    try {
        position = vb::CLng(indexKey);
    } catch (const vb::VbError&) {
        return -1;
    }
    // With three entries, 1 gives 0 and 3 gives 2, while 0 and 4 give -1.
    return position >= 1 && position <= Count() ? position - 1 : -1;
}

ButtonPtr ObButtons::item(const VARIANT& indexKey) const {
    const auto i = find(indexKey);
    return i < 0 ? nullptr : entries_[static_cast<std::size_t>(i)];
}

void ObButtons::Remove(const VARIANT& indexKey) {
    const auto i = find(indexKey);
    if (i < 0) vb::raise(isText(indexKey) ? vb::err::InvalidCall : vb::err::Subscript);
    // Both vectors must lose the same position, or every later key would name the wrong button.
    entries_.erase(entries_.begin() + i);
    keys_.erase(keys_.begin() + i);
}

// Matches by object identity and answers one-based, so a found result can be passed back to item
// as a number.
std::int32_t ObButtons::GetButtonIndex(const Button* b) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].get() == b) return static_cast<std::int32_t>(i) + 1;
    return -1;
}

void ObButtons::SetAllCaptions(const std::string& text) {
    const auto all = entries_;  // a bar reacting to a caption may change the list
    for (const auto& b : all) b->Caption(text);
}

ButtonPtr ObButtons::Add(ControlTypes type, const std::string& command, const std::string& caption,
                         const std::string& image, const std::string& toolTipText,
                         const AddOptions& o) {
    // Before an embedded control is handed out: a refused entry must leave none behind
    // tagged with another entry's Command.
    if (item(Variant::from_utf8(command)))
        throw vb::VbError(vb::err::App, "ObToolbar", "Duplicate Command already on toolbar");
    // An empty command gets past the duplicate check because find skips empty keys, so several
    // entries may share it.
    auto b = std::make_shared<Button>();
    b->Buttons(shared_from_this());
    b->ControlType(type);
    b->Caption(caption);
    b->Command(command);
    b->Image(image);
    b->ToolTipText(toolTipText);
    b->Value(o.Value);
    b->IsDown = o.Value;
    b->Enabled(o.Enabled);
    b->Visible(o.Visible);
    b->SizingText(o.SizingText);
    b->isMaxWidth(o.isMaxWidth);
    const auto width = vb::CInt(o.Width), height = vb::CInt(o.Height);
    b->Width = width;
    b->Height = height;
    b->RepeatDelay(o.RepeatDelay);
    b->InitialRepeatDelay(o.InitialRepeatDelay);
    b->buttonWidth(width);
    b->buttonHeight(height);
    const auto bar = OwnerBar();
    if (type == bsCombo || type == bsSpin) {
        // Only combo and spin entries need a bar, which creates their embedded control; other
        // types can be added without one.
        if (!bar) vb::raise(vb::err::ObjectNotSet);
        auto control = type == bsCombo ? bar->GetNewCombo(o.SizingText) : bar->GetNewSpin();
        if (!control) vb::raise(vb::err::ObjectNotSet);
        b->PlaceholderFor(control);
        control->put("Tag", Variant::from_utf8(command));
        control->put("Visible", toVariant(o.Visible));
        control->put("ToolTipText", Variant::from_utf8(toolTipText));
        if (type == bsSpin) {
            control->put("MinValue", toVariant(o.MinValue));
            control->put("MaxValue", toVariant(o.MaxValue));
            control->put("ClickChange", toVariant(o.ClickChange));
            control->put("RepeatChange", toVariant(o.RepeatChange));
            control->put("DPChange", toVariant(o.DPChange));
        }
    }
    // Errors raised above leave both vectors as they were.
    entries_.push_back(b);
    keys_.push_back(command);
    b->OwnerBar(bar);
    if (bar) bar->ButtonAdded(*b);
    return b;
}

// The empty key means the entry can be reached by position only, never by text.
ButtonPtr ObButtons::addUnkeyed(ControlTypes type) {
    auto b = std::make_shared<Button>();
    b->Buttons(shared_from_this());
    b->ControlType(type);
    entries_.push_back(b);
    keys_.emplace_back();
    b->OwnerBar(OwnerBar());
    if (auto bar = OwnerBar()) bar->ButtonAdded(*b);
    return b;
}

}  // namespace panelkit
