#include "vanilla/attribforms/IPSUPP_MODULE.h"

#include "phrasebook/TYPECONV.h"
#include "platform/com/runtime.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"
#include "vanilla/attribforms/frmPopupIP.h"
#include "vanilla/services/TEXTIP_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"

namespace IPSUPP_MODULE {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace ip = TEXTIP_MODULE;

// Named: the folder's sources are built as one unit.
namespace popup_state {

com::Variant& ResultValue() {
    static com::Variant value;
    return value;
}
std::int16_t numericFlags = 0;
std::int16_t dateFlags = 0;

// A limit as the panel bounds it: a number, else none.
double LimitOf(const VARIANT& limit) {
    const VARIANT& v = limit.vt == (com::VT_BYREF | com::VT_VARIANT) ? *limit.pvarVal : limit;
    return vb::IsNumeric(com::Variant(v)) ? vb::CDbl(v) : ip::kNoLimit;
}

// The panel afresh for one value: the TextIP rules emptied, one line, no check of its own.
frmPopupIP& FreshPanel(std::int16_t flags, double minimum, double maximum, bool multiLine) {
    ip::TextIPFlags = flags;
    ip::TextIPAllowed.clear();
    ip::TextIPExcluded.clear();
    ip::TextIPMinimum = minimum;
    ip::TextIPMaximum = maximum;
    frmPopupIP& panel = forms::ThisModule().instance<frmPopupIP>();
    forms::HostedControl& edit = panel.bedIP();
    panel.CancelWord = "Cancel";
    panel.Check = nullptr;
    edit.put("MultiLine", com::Variant(multiLine));
    edit.put("ScrollBars", com::Variant(std::int32_t{multiLine ? 2 : 0}));
    return panel;
}

// Centred on the point, modal, then unloaded; the entry is read before the panel goes.
std::string Show(std::int16_t x, std::int16_t y, frmPopupIP& form, std::string* entry) {
    // Whatever ends the show, the panel goes with the call.
    struct Unloader {
        frmPopupIP& form;
        ~Unloader() {
            if (form.loaded()) form.Unload();
        }
    } unloader{form};
    form.setLeft(x - form.Width() / 2);
    form.setTop(y - form.Height() / 2);
    TOPMOST_MODULE::ShowTopmostModal(form);
    // Closed through its frame it is unloaded, and a fresh load says "Cancel".
    if (!form.loaded()) return "Cancel";
    if (entry) *entry = form.EditText();
    return form.Result;
}

// Shows the panel and, on OK, keeps its entry (trimmed when asked) as the result value.
std::string ShowAndKeep(std::int16_t x, std::int16_t y, frmPopupIP& panel, bool trim) {
    std::string entry;
    const std::string word = Show(x, y, panel, &entry);
    if (word == "OK") ResultValue() = com::Variant::from_utf8(trim ? vb::Trim(entry) : entry);
    return word;
}

}  // namespace popup_state

using popup_state::ResultValue;

com::Ptr<com::IUnknown> MakePopupEdit() {
    com::Ptr<com::IUnknown> control;
    if (com::Runtime::create_by_progid("ObEdit.ObEdit", nullptr, com::IID_IUnknown,
                                       reinterpret_cast<void**>(control.put())) != com::S_OK)
        control = {};
    return control;
}

com::Variant PopupResult() { return ResultValue(); }

void ReturnValue(const com::VARIANT& value) { ResultValue() = com::Variant(value); }

bool NumericFlagSet(std::int16_t mask) { return (popup_state::numericFlags & mask) != 0; }
bool DateFlagSet(std::int16_t mask) { return (popup_state::dateFlags & mask) != 0; }

std::string ShowPopupAt(std::int16_t x, std::int16_t y, frmPopupIP& form) { return popup_state::Show(x, y, form, nullptr); }

std::string PopupText(std::int16_t x, std::int16_t y, const VARIANT& value, std::int16_t maxLength) {
    frmPopupIP& panel = popup_state::FreshPanel(0, ip::kNoLimit, maxLength, maxLength > kLongestShortText);
    panel.setEditText(vb::CStr(value));
    panel.Signal().setText("SHOW");
    return popup_state::ShowAndKeep(x, y, panel, false);
}

std::string PopupNumeric(std::int16_t x, std::int16_t y, const VARIANT& value, const VARIANT& minimum,
                         const VARIANT& maximum, std::int16_t flags) {
    ResultValue() = com::Variant(value);
    popup_state::numericFlags = flags;
    const std::int16_t rules = (flags & kWholeNumbers) ? ip::kNumeric | ip::kIntegerOnly : ip::kNumeric;
    frmPopupIP& panel =
        popup_state::FreshPanel(rules, popup_state::LimitOf(minimum), popup_state::LimitOf(maximum), false);
    const phrasebook::TypeConversion conversion;
    panel.setEditText(conversion.XFormat(value));
    panel.CancelWord = "CANCEL";
    panel.Signal().setText("SHOW");
    // Both limits bound the entry; the flags say which of them the panel shows.
    panel.lblMinLabel().setVisible(NumericFlagSet(kShowMinimum));
    panel.lblMinVal().setVisible(NumericFlagSet(kShowMinimum));
    panel.lblMinVal().setCaption(conversion.XFormat(minimum));
    panel.lblMaxLabel().setVisible(NumericFlagSet(kShowMaximum));
    panel.lblMaxVal().setVisible(NumericFlagSet(kShowMaximum));
    panel.lblMaxVal().setCaption(conversion.XFormat(maximum));
    return popup_state::ShowAndKeep(x, y, panel, true);
}

std::string PopupDate(std::int16_t x, std::int16_t y, const VARIANT& value, std::int16_t flags) {
    ResultValue() = com::Variant(value);
    popup_state::dateFlags = flags;
    const com::Variant given(value);
    const com::Variant date = com::Variant::from_date(vb::IsDate(given) ? vb::CDate(given) : vb::Date());
    const phrasebook::TypeConversion conversion;
    std::string text = conversion.XFormat(date, conversion.ShortDateWithFourDigitYear());
    if (DateFlagSet(kWithTime)) text += " " + conversion.XFormat(date, "hh:nn");
    frmPopupIP& panel = popup_state::FreshPanel(0, ip::kNoLimit, ip::kNoLimit, false);
    panel.Check = [](const std::string& entry) { return vb::IsDate(com::Variant::from_utf8(entry)); };
    panel.setEditText(text);
    panel.Signal().setText("SHOW");
    return popup_state::ShowAndKeep(x, y, panel, true);
}

}  // namespace IPSUPP_MODULE
