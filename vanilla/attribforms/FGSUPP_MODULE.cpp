#include "vanilla/attribforms/FGSUPP_MODULE.h"

#include <algorithm>
#include <cmath>

#include "phrasebook/TYPECONV.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"

namespace FGSUPP_MODULE {

void FG_ShowCard(platform::forms::Control& card, platform::forms::Control* previous,
                 platform::forms::Control* scrollBar) {
    namespace forms = platform::forms;
    const double width = scrollBar && scrollBar->Visible() ? std::max(0.0, scrollBar->Left()) : forms::kOmitted;
    card.Move(0, 0, width);
    card.setVisible(true);
    card.ZOrder(0);
    if (previous && previous != &card) previous->setVisible(false);
}

// Named: the folder's sources are built as one unit.
namespace fgsupp_values {

namespace forms = platform::forms;
namespace vb = platform::vb;
using platform::com::Variant;

std::string ShownValue(const forms::Control& c) {
    if (auto* text = dynamic_cast<const forms::TextBox*>(&c)) return text->Text();
    if (auto* combo = dynamic_cast<const forms::ComboBox*>(&c)) return combo->Text();
    if (auto* label = dynamic_cast<const forms::Label*>(&c)) return label->Caption();
    if (auto* option = dynamic_cast<const forms::OptionButton*>(&c)) return option->Caption();
    if (auto* check = dynamic_cast<const forms::CheckBox*>(&c)) return check->Caption();
    if (auto* frame = dynamic_cast<const forms::Frame*>(&c)) return frame->Caption();
    return {};
}

// A whole part rounded down, as the limits and values compare. The whole numbers' limits are
// read as the run time converts (a limit that is no number raises); the real type's through
// the locale-free reader.
double Whole(double x) { return std::floor(x); }

// The reason the value is bad, "" when it is not.
std::string Reason(const std::string& value, std::int16_t iptype, const VARIANT& LLimit, const VARIANT& ULimit) {
    const phrasebook::TypeConversion conversion;
    const Variant text = Variant::from_utf8(value);
    switch (iptype) {
        case 0: {
            const double most = Whole(vb::CDbl(ULimit));
            if (static_cast<double>(value.size()) > most)
                return STDFMT_MODULE::StdFmtMsg("Text field is limited to ^1 characters", {Variant(ULimit)});
            return {};
        }
        case 1:
        case 2: {
            if (!vb::IsNumeric(text)) return STDFMT_MODULE::StdFmtMsg("Please enter a valid number");
            const double number = conversion.xval(text);
            if (number != Whole(number)) return STDFMT_MODULE::StdFmtMsg("Only integer values are allowed");
            if (Whole(number) < Whole(vb::CDbl(LLimit)) || Whole(number) > Whole(vb::CDbl(ULimit)))
                return STDFMT_MODULE::StdFmtMsg("Value should be between ^1 and ^2", {Variant(LLimit), Variant(ULimit)});
            return {};
        }
        case 3: {
            if (!vb::IsNumeric(text)) return STDFMT_MODULE::StdFmtMsg("Please enter a valid number");
            const double number = conversion.XDbl(text);
            if (number < conversion.XDbl(LLimit) || number > conversion.XDbl(ULimit))
                return STDFMT_MODULE::StdFmtMsg("Value should be between ^1 and ^2", {Variant(LLimit), Variant(ULimit)});
            return {};
        }
        case 4:
        case 5:
            return vb::IsDate(text) ? std::string() : STDFMT_MODULE::StdFmtMsg("Please enter a valid date representation");
        default:
            return {};
    }
}

}  // namespace fgsupp_values

using fgsupp_values::Reason;
using fgsupp_values::ShownValue;
namespace vb = platform::vb;
using platform::com::Variant;

void FG_LoadPicklist(platform::forms::ListControl& ListCtrl, std::int32_t ListID) {
    ListCtrl.Clear();
    try {
        if (!ATTRMGR_MODULE::AttribsDB) return;
        const Variant list[] = {Variant(ListID)};
        const auto rows = ATTRMGR_MODULE::AttribsDB->open_recordset(
            "SELECT Key,Item FROM ListData WHERE ListID=? ORDER BY [Order]", platform::dao::Database::Kind::Snapshot,
            platform::dao::Database::ReadOnlyOption, list);
        for (; !rows->eof(); rows->move_next()) {
            const Variant item = (*rows)["Item"].value();
            ListCtrl.AddItem(item.vt == platform::com::VT_NULL ? std::string() : vb::CStr(item));
            ListCtrl.setItemData(ListCtrl.NewIndex(), vb::CLng((*rows)["Key"].value()));
        }
    } catch (const std::exception&) {
    }
}

std::string FG_Token(std::string& a, std::string_view t) {
    const std::size_t at = a.find(t);
    if (at == std::string::npos) {
        std::string whole;
        whole.swap(a);
        return whole;
    }
    std::string token = a.substr(0, at);
    a.erase(0, at + t.size());
    return token;
}

bool FG_BadValue(platform::forms::Control& c, std::int16_t iptype, const VARIANT& LLimit, const VARIANT& ULimit) {
    const bool option = dynamic_cast<platform::forms::OptionButton*>(&c) != nullptr;
    const std::string field = option && c.Container() ? c.Container()->Tag() : c.Tag();
    const std::string value = ShownValue(c);
    if (value.empty()) return false;
    const std::string reason = Reason(value, iptype, LLimit, ULimit);
    if (reason.empty()) return false;
    constexpr unsigned kInformation = 64;
    vb::MsgBox(STDFMT_MODULE::StdFmtMsg("Field: '^1'^n^2", {Variant::from_utf8(field), Variant::from_utf8(reason)}),
               kInformation);
    // The user is taken back to the field; a control that cannot take the focus stays as it is.
    try {
        if (auto* text = dynamic_cast<platform::forms::TextBox*>(&c)) {
            text->SetFocus();
            text->setSelStart(0);
            text->setSelLength(static_cast<std::int32_t>(value.size()));
        } else if (auto* combo = dynamic_cast<platform::forms::ComboBox*>(&c)) {
            combo->SetFocus();
        }
    } catch (const vb::VbError&) {
    }
    return true;
}

std::string FG_Format(const VARIANT& v, std::int16_t iptype) {
    try {
        if (v.vt == platform::com::VT_NULL) return {};
        const phrasebook::TypeConversion conversion;
        constexpr int kSunday = 1, kFirstJanuary = 1;
        switch (iptype) {
            case 0:
            case 1:
            case 2:
            case 3:
                return vb::CStr(v);
            case 4:
                return conversion.XFormat(v, conversion.ShortDateWithFourDigitYear(), kSunday, kFirstJanuary);
            case 5:
                return conversion.XFormat(v, conversion.ShortDateWithFourDigitYear(), kSunday, kFirstJanuary) + " " +
                       conversion.XFormat(v, "Long Time");
            default:
                return {};
        }
    } catch (const std::exception&) {
        return {};
    }
}

Variant FG_Variant(std::string_view t, std::int16_t iptype) {
    if (t.empty()) return Variant::null();
    try {
        switch (iptype) {
            case 0:
            case 1:
            case 2:
            case 3:
                return Variant::from_utf8(t);
            case 4:
            case 5: {
                const Variant text = Variant::from_utf8(t);
                if (!vb::IsDate(text)) return Variant::null();
                return Variant::from_date(vb::CDate(text));
            }
            default:
                return Variant::null();
        }
    } catch (const std::exception&) {
        return Variant::null();
    }
}

}  // namespace FGSUPP_MODULE
