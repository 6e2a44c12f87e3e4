// A bar's entries in order, keyed by Command (any case); gaps and separators have no key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "panelkit/BUTTON.h"

namespace panelkit {

// The optional arguments of ObButtons::Add and their defaults.
struct AddOptions {
    bool Value = false;
    bool Enabled = true;
    bool Visible = true;
    std::string SizingText{};
    bool isMaxWidth = false;
    float MinValue = 0, MaxValue = 100, ClickChange = 1, RepeatChange = 1, DPChange = 1;
    platform::com::Variant Width{std::int32_t{16}};
    platform::com::Variant Height{std::int32_t{15}};
    std::int16_t RepeatDelay = 0;
    std::int16_t InitialRepeatDelay = 0;
};

class ObButtons : public std::enable_shared_from_this<ObButtons> {
public:
    static ObButtonsPtr create() { return ObButtonsPtr(new ObButtons); }

    OwnerPtr OwnerBar() const { return owner_.lock(); }
    void OwnerBar(const OwnerPtr& bar) { owner_ = bar; }

    // A new entry appended under Command; a Command already there (any case) raises 20000
    // before any embedded control is handed out.
    ButtonPtr Add(ControlTypes type, const std::string& command, const std::string& caption,
                  const std::string& image, const std::string& toolTipText,
                  const AddOptions& options = {});
    ButtonPtr AddGap() { return addUnkeyed(bsGap); }
    ButtonPtr AddSeparator() { return addUnkeyed(bsSeparator); }
    // By position (1-based) or Command; none when absent.
    ButtonPtr item(const VARIANT& indexKey) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }
    // By position or Command; the bar is not told. An absent one raises as the collection.
    void Remove(const VARIANT& indexKey);
    // 1-based position of this very entry, -1 when absent.
    std::int32_t GetButtonIndex(const Button* b) const;
    const std::vector<ButtonPtr>& entries() const { return entries_; }
    // Every entry's Caption, in order, through the property.
    void SetAllCaptions(const std::string& text);
    // The collection's late-bound face (one while anyone holds it; it holds the collection).
    platform::com::Ptr<platform::com::IDispatch> dispatch();

private:
    friend class ObButtonsFace;
    ObButtons() = default;
    ButtonPtr addUnkeyed(ControlTypes type);
    std::int32_t find(const VARIANT& indexKey) const;  // 0-based, -1 none

    std::vector<ButtonPtr> entries_;
    std::vector<std::string> keys_;  // per entry; empty: no key
    std::weak_ptr<ButtonOwner> owner_;
    platform::com::IDispatch* face_ = nullptr;
};

}  // namespace panelkit
