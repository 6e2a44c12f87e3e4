/*
 * Carries values between attribute records and form controls: formats them for display, checks and
 * converts what was typed, fills and matches lists, and runs the helpers beside a field. The type
 * code iptype runs through it: 0 is text, 1 and 2 whole numbers, 3 a real number, 4 a date, 5 a
 * date with time. Lists use IndexType as well, which tells whether a record stores an item's key
 * (0), its mnemonic (1) or its text (-1). Look-ups read ListData through the attribute manager's
 * AttribsDB and come back empty while that is not open.
 */
#include "vanilla/attribforms/FGSUPP_MODULE.h"

#include <algorithm>
#include <cmath>

#include "phrasebook/TYPECONV.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/scrollbar.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/imagefile.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FGSUPP_PICTURES.h"
#include "vanilla/attribforms/IPSUPP_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"

namespace FGSUPP_MODULE {

void FG_ShowCard(platform::forms::Control& card, platform::forms::Control* previous,
                 platform::forms::Control* scrollBar) {
    namespace forms = platform::forms;
    // The card stops at the left edge of a visible scroll bar; without one the width is omitted
    // from the move. The lower bound of 0 keeps a bar left of the origin from giving a negative
    // width.
    const double width = scrollBar && scrollBar->Visible() ? std::max(0.0, scrollBar->Left()) : forms::kOmitted;
    card.Move(0, 0, width);
    card.setVisible(true);
    card.ZOrder(0);
    // The old card is hidden after the new one is up, so one of them is visible throughout.
    // Showing the same card again must not hide it, hence the comparison.
    if (previous && previous != &card) previous->setVisible(false);
}

// Named: the folder's sources are built as one unit.
namespace fgsupp_values {

namespace forms = platform::forms;
namespace vb = platform::vb;
using platform::com::Variant;

// The reading half of a pair with SetShownValue, which must know the same kinds of control. Any
// other kind reads as the empty text, which FG_BadValue then accepts.
std::string ShownValue(const forms::Control& c) {
    if (auto* text = dynamic_cast<const forms::TextBox*>(&c)) return text->Text();
    if (auto* combo = dynamic_cast<const forms::ComboBox*>(&c)) return combo->Text();
    if (auto* label = dynamic_cast<const forms::Label*>(&c)) return label->Caption();
    if (auto* option = dynamic_cast<const forms::OptionButton*>(&c)) return option->Caption();
    if (auto* check = dynamic_cast<const forms::CheckBox*>(&c)) return check->Caption();
    if (auto* frame = dynamic_cast<const forms::Frame*>(&c)) return frame->Caption();
    return {};
}

// Text for a text box or drop-down, else the caption.
void SetShownValue(forms::Control& c, const std::string& value) {
    // Returns at the first kind that fits; a control of none of these kinds is left as it is,
    // without an error.
    if (auto* text = dynamic_cast<forms::TextBox*>(&c)) return text->setText(value);
    if (auto* combo = dynamic_cast<forms::ComboBox*>(&c)) return combo->setText(value);
    if (auto* label = dynamic_cast<forms::Label*>(&c)) return label->setCaption(value);
    if (auto* option = dynamic_cast<forms::OptionButton*>(&c)) return option->setCaption(value);
    if (auto* check = dynamic_cast<forms::CheckBox*>(&c)) return check->setCaption(value);
    if (auto* frame = dynamic_cast<forms::Frame*>(&c)) return frame->setCaption(value);
}

// A stored list value as the look-ups compare it: Null is key 0 or the empty text, and a
// mnemonic stands for its item.
Variant ListValue(const VARIANT& fld, std::int16_t IndexType, std::int32_t ListID);

// The column of the first row of a look-up in the list, "" without one (or a Null).
std::string LookUp(const char* sql, const char* column, std::int32_t ListID, const Variant& key) {
    // The statement must have two placeholders, the list first and the key second. When several
    // rows match, the first one the database returns decides, as the callers' statements set no
    // order.
    if (!ATTRMGR_MODULE::AttribsDB) return {};
    const Variant parameters[] = {Variant(ListID), key};
    const auto rows = ATTRMGR_MODULE::AttribsDB->open_recordset(sql, platform::dao::Database::Kind::Snapshot,
                                                                platform::dao::Database::ReadOnlyOption, parameters);
    if (rows->eof()) return {};
    const Variant value = (*rows)[column].value();
    return value.vt == platform::com::VT_NULL ? std::string() : vb::CStr(value);
}

// A whole part rounded down, as the limits and values compare. The whole numbers' limits are
// read as the run time converts (a limit that is no number raises); the real type's through
// the locale-free reader.
double Whole(double x) { return std::floor(x); }

// The reason the value is bad, "" when it is not.
std::string Reason(const std::string& value, std::int16_t iptype, const VARIANT& LLimit, const VARIANT& ULimit) {
    // Limits are read only by the types that use them: text takes ULimit as its longest length,
    // dates take neither, and an unknown type accepts everything.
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
            // Asked before the conversion, so text that is no number gets its own message instead
            // of being judged by whatever number could be read from it.
            if (!vb::IsNumeric(text)) return STDFMT_MODULE::StdFmtMsg("Please enter a valid number");
            const double number = conversion.xval(text);
            // A fraction fails because rounding down changes it: 2.5 becomes 2. An entry such as
            // 2.0 passes.
            if (number != Whole(number)) return STDFMT_MODULE::StdFmtMsg("Only integer values are allowed");
            // The limits are rounded down too and are themselves allowed. With limits 1 and 10.9,
            // the values 1 and 10 pass and 11 is refused.
            if (Whole(number) < Whole(vb::CDbl(LLimit)) || Whole(number) > Whole(vb::CDbl(ULimit)))
                return STDFMT_MODULE::StdFmtMsg("Value should be between ^1 and ^2", {Variant(LLimit), Variant(ULimit)});
            return {};
        }
        case 3: {
            if (!vb::IsNumeric(text)) return STDFMT_MODULE::StdFmtMsg("Please enter a valid number");
            const double number = conversion.XDbl(text);
            // Both limits are allowed values and are compared with their fractions, unlike those
            // of whole numbers.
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
    // Emptied before anything can fail, so the items of another list do not stay behind. An error
    // part way through ends the filling quietly and keeps the items added so far.
    ListCtrl.Clear();
    try {
        if (!ATTRMGR_MODULE::AttribsDB) return;
        const Variant list[] = {Variant(ListID)};
        // Order is a reserved word in SQL, so the column of that name needs its brackets.
        const auto rows = ATTRMGR_MODULE::AttribsDB->open_recordset(
            "SELECT Key,Item FROM ListData WHERE ListID=? ORDER BY [Order]", platform::dao::Database::Kind::Snapshot,
            platform::dao::Database::ReadOnlyOption, list);
        for (; !rows->eof(); rows->move_next()) {
            const Variant item = (*rows)["Item"].value();
            ListCtrl.AddItem(item.vt == platform::com::VT_NULL ? std::string() : vb::CStr(item));
            // NewIndex is where the item just added landed, which in a sorted list need not be the
            // end. The key must be attached before the next item is added.
            ListCtrl.setItemData(ListCtrl.NewIndex(), vb::CLng((*rows)["Key"].value()));
        }
    } catch (const std::exception&) {
    }
}

std::string FG_Token(std::string& a, std::string_view t) {
    // Splits at the first delimiter and takes both the token and the delimiter off the text:
    // "Arial,1,0" with "," returns "Arial" and leaves "1,0".
    const std::size_t at = a.find(t);
    if (at == std::string::npos) {
        // The last token has no delimiter after it: the whole rest is returned and the text is
        // left empty, so further calls return the empty text.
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
    // An option button's own Tag holds the value it stands for, as FG_RefreshOption reads it, so
    // the field's name comes from the container of the group.
    const std::string field = option && c.Container() ? c.Container()->Tag() : c.Tag();
    const std::string value = ShownValue(c);
    // An empty field passes for every type; whether a value is required is not decided here.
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
            // The whole entry is selected, so that typing replaces the value that was refused.
            text->setSelStart(0);
            text->setSelLength(static_cast<std::int32_t>(value.size()));
        } else if (auto* combo = dynamic_cast<platform::forms::ComboBox*>(&c)) {
            combo->SetFocus();
        }
    } catch (const vb::VbError&) {
    }
    return true;
}

// Turns a stored value into the text a control shows. Null, an unknown type and a value that
// cannot be converted all give the empty text, so the caller cannot tell them apart.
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
                // The year is written with four digits, so the text can be read back without
                // guessing the century.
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
    // An empty field is stored as Null, the counterpart of FG_Format showing Null as the empty
    // text.
    if (t.empty()) return Variant::null();
    try {
        switch (iptype) {
            case 0:
            case 1:
            case 2:
            case 3:
                // Numbers stay text here; turning them into the field's own type is left to
                // whoever stores the value.
                return Variant::from_utf8(t);
            case 4:
            case 5: {
                const Variant text = Variant::from_utf8(t);
                // Text that is no date becomes Null, just like an empty field. Check with
                // FG_BadValue first, or a mistyped date is lost without a word.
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

namespace forms = platform::forms;
using fgsupp_values::LookUp;
using fgsupp_values::SetShownValue;

// The opposite of FG_MnemonicForItem. An unknown mnemonic gives the empty text, which
// FG_RefreshList then treats as an item not in the list.
std::string FG_ItemForMnemonic(std::int32_t ListID, const std::string& mnemonic) {
    return LookUp("SELECT Item FROM ListData WHERE ListID=? AND Mnemonic=?", "Item", ListID, Variant::from_utf8(mnemonic));
}

std::string FG_MnemonicForItem(std::int32_t ListID, const std::string& item) {
    return LookUp("SELECT Mnemonic FROM ListData WHERE ListID=? AND Item=?", "Mnemonic", ListID, Variant::from_utf8(item));
}

Variant fgsupp_values::ListValue(const VARIANT& fld, std::int16_t IndexType, std::int32_t ListID) {
    // A value may arrive as a reference to another Variant; the one behind it is used, as
    // otherwise the test for Null would miss a Null there.
    const VARIANT& v = fld.vt == (platform::com::VT_BYREF | platform::com::VT_VARIANT) ? *fld.pvarVal : fld;
    if (v.vt == platform::com::VT_NULL) return IndexType == 0 ? Variant(std::int32_t{0}) : Variant::from_utf8("");
    if (IndexType == 1) return Variant::from_utf8(FG_ItemForMnemonic(ListID, vb::CStr(v)));
    return Variant(v);
}

void FG_RefreshList(forms::ListControl& ListCtrl, const VARIANT& fld, bool editable, std::int16_t IndexType,
                    std::int32_t ListID) {
    const Variant value = fgsupp_values::ListValue(fld, IndexType, ListID);
    const bool byKey = IndexType == 0;
    // Converted only when matching by key: a mnemonic's item or plain text need not be a number,
    // and the conversion would raise.
    const std::int32_t key = byKey ? vb::CLng(value) : 0;
    const std::string text = byKey ? std::string() : vb::CStr(value);
    for (std::int16_t i = 0; i < ListCtrl.ListCount(); ++i) {
        // The first match wins when a key or text occurs more than once.
        if (byKey ? ListCtrl.ItemData(i) == key : ListCtrl.List(i) == text) {
            ListCtrl.setListIndex(i);
            return;
        }
    }
    if (editable) {
        // A value that is not in the list is still shown in an editable drop-down. The selection
        // is cleared first and the text set last, so the text is what remains. When matching by
        // key the text is empty, so the box goes blank.
        ListCtrl.setListIndex(-1);
        if (auto* combo = dynamic_cast<forms::ComboBox*>(&ListCtrl)) combo->setText(text);
    } else if (ListCtrl.ListCount() > 0 && ListCtrl.ListIndex() != 0) {
        // A list that cannot be edited falls back to its first item, so after a value without a
        // match the control shows something other than what is stored. An empty list stays as it
        // is.
        ListCtrl.setListIndex(0);
    }
}

Variant FG_CommitList(forms::ListControl& ListCtrl, std::int16_t IndexType, std::int32_t ListID) {
    const std::string text = ListCtrl.Text();
    if (IndexType == -1) return Variant::from_utf8(text);
    if (IndexType == 0) {
        std::int32_t key = -1;
        // The loop does not stop at a match, so among items of the same text the last one's key is
        // stored. Text that is in no item gives -1.
        for (std::int16_t i = 0; i < ListCtrl.ListCount(); ++i)
            if (ListCtrl.List(i) == text) key = ListCtrl.ItemData(i);
        return Variant(key);
    }
    // An item that has no mnemonic, or is not in the list, is stored as the empty text.
    return Variant::from_utf8(FG_MnemonicForItem(ListID, text));
}

void FG_RefreshOption(forms::OptionButton& OptCtrl, const VARIANT& fld, std::int16_t IndexType, std::int32_t ListID) {
    const Variant value = fgsupp_values::ListValue(fld, IndexType, ListID);
    // By key, the button's Tag is read as a number, so "3" matches a stored 3; otherwise the
    // caption must equal the item's text exactly.
    const bool matches = IndexType == 0
                             ? vb::CDbl(value) == phrasebook::TypeConversion().xval(Variant::from_utf8(OptCtrl.Tag()))
                             : vb::CStr(value) == OptCtrl.Caption();
    // Only ever switched on: call it for every button of the group and the matching one turns the
    // others off. If none matches, the group keeps its old choice.
    if (matches) OptCtrl.setValue(true);
}

void FG_SetFont(forms::Control& c, const std::string& Font) {
    std::string rest = Font;
    const std::string name = FG_Token(rest, ",");
    // Takes the next token off the text at every call. A missing or non-numeric one reads as 0, so
    // a shortened font text means the remaining styles are off.
    const auto flag = [&rest] { return vb::Val(FG_Token(rest, ",")) != 0; };
    // The order of these declarations is the order of the parts in the text and must not change.
    // "Arial,1,0,0,0,255" gives Arial, bold on, the other three off, and 255 left over as the
    // colour.
    const bool bold = flag(), italic = flag(), underline = flag(), strikethru = flag();
    // From here a property the control refuses leaves the others as they were.
    try {
        // Converted before any property is touched, so a colour out of range leaves the whole font
        // as it was.
        const std::int32_t colour = vb::CLng(Variant(vb::Val(rest)));
        // Properties are set only where they differ, which spares the control needless changes.
        if (c.FontName() != name) c.setFontName(name);
        if (c.FontBold() != bold) c.setFontBold(bold);
        if (c.FontItalic() != italic) c.setFontItalic(italic);
        if (c.ForeColor() != colour) c.setForeColor(colour);
        if (c.FontUnderline() != underline) c.setFontUnderline(underline);
        if (c.FontStrikethru() != strikethru) c.setFontStrikethru(strikethru);
    } catch (const std::exception&) {
    }
}

void SetControlPicture(forms::Control& c, const platform::gdi::Image& picture) {
    // Controls that are neither a picture box nor an image are passed over without an error.
    if (auto* box = dynamic_cast<forms::PictureBox*>(&c)) box->setPicture(picture);
    else if (auto* image = dynamic_cast<forms::Image*>(&c)) image->setPicture(picture);
}

void FG_LoadBmp(forms::Control& c, const std::string& bmp) {
    try {
        platform::gdi::ImageFile file;
        platform::gdi::Dib pixels;
        // A file that cannot be opened or read leaves the control with the picture it had.
        if (!file.open(bmp) || !file.readAll(pixels)) return;
        SetControlPicture(c, platform::gdi::dibToImage(pixels));
    } catch (const std::exception&) {
    }
}

void FG_NextAutoIncMode(std::int16_t Index, std::int16_t MyIndex, forms::Control& AutoIncCtrl,
                        const std::string& TableName, const std::string& fieldName) {
    // Callers pass the index that was chosen and their own, and only the matching one acts;
    // FG_DateStamp, FG_Spin and FG_FloatIP begin with the same test.
    if (Index != MyIndex) return;
    const std::string mode = ATTRMGR_MODULE::AM_GetFieldAttribute(TableName, fieldName);
    // Goes round from A (count up) to D (count down) to C (copy) and back to A, the letters
    // AM_CopyRecord reads. Any other flag stays as it is.
    const std::string next = mode == "A" ? "D" : mode == "D" ? "C" : mode == "C" ? "A" : mode;
    // An unchanged flag is not written. That matters for a field without one: its mode is the
    // empty text, which AM_SetFieldAttribute refuses with an error.
    if (next != mode) ATTRMGR_MODULE::AM_SetFieldAttribute(TableName, fieldName, next);
    SetControlPicture(AutoIncCtrl, FG_AutoIncPicture(next));
}

void FG_ShowScroll(forms::VScrollBar& SBar, std::int32_t minVal, std::int32_t maxVal) {
    forms::Form& frm = SBar.Parent();
    // The form is widened before the bar is placed, because the bar's left edge is worked out from
    // the new inner width.
    frm.setWidth(frm.Width() + SBar.Width() + 1);
    SBar.setTop(0);
    SBar.setLeft(frm.ScaleWidth() - SBar.Width());
    SBar.setHeight(frm.ScaleHeight());
    // A scroll bar works in 16 bits; a limit beyond 32767 raises here, before the plain cast of
    // minVal further down could cut it short.
    SBar.setMin(vb::CInt(Variant(minVal)));
    SBar.setMax(vb::CInt(Variant(maxVal)));
    // Subtracted as doubles, since the difference of two 32-bit limits may not fit in 32 bits.
    const double range = static_cast<double>(maxVal) - minVal;
    // A step of 0 would make the bar's arrows do nothing, so 1 is the least. For a range of 100
    // the steps are 25 and 10; for a range of 3 both are 1.
    const auto step = [](double part) { return vb::CInt(Variant(std::max(1.0, std::round(part)))); };
    SBar.setLargeChange(step(range / 4));
    SBar.setSmallChange(step(range / 10));
    SBar.setValue(static_cast<std::int16_t>(minVal));
    SBar.setVisible(true);
    SBar.ZOrder(0);
}

void FG_HideScroll(forms::VScrollBar& SBar) { SBar.setVisible(false); }

void FG_DateStamp(std::int16_t Index, std::int16_t MyIndex, forms::Control& parent, bool DateOnly) {
    if (Index != MyIndex) return;
    const Variant now = Variant::from_date(DateOnly ? vb::Date() : vb::Now());
    // The choice of 4 or 5 must agree with the value above: 4 formats the date alone and 5 adds
    // the time.
    SetShownValue(parent, FG_Format(now, DateOnly ? 4 : 5));
}

void FG_Spin(std::int16_t Index, std::int16_t MyIndex, forms::TextBox& parent, const VARIANT& delta,
             std::int32_t MinV, std::int32_t MaxV) {
    if (Index != MyIndex) return;
    const phrasebook::TypeConversion conversion;
    // A fraction in the box is rounded away before the step is added: "12.4" with a delta of 1
    // gives 13.
    const double number = std::round(conversion.xval(Variant::from_utf8(parent.Text())));
    const std::int32_t sum = vb::CLng(Variant(number + vb::CDbl(delta)));
    // A step past a limit stops at it: 100 plus 1 with a maximum of 100 stays 100. Should MinV be
    // above MaxV, MaxV wins.
    const std::int32_t kept = std::min(MaxV, std::max(MinV, sum));
    parent.setText(conversion.XFormat(Variant(kept)));
    parent.Refresh();
}

void FG_FloatIP(std::int16_t Index, std::int16_t MyIndex, forms::Control& parent, std::int16_t iptype,
                const VARIANT& LLimit, const VARIANT& ULimit) {
    if (Index != MyIndex || iptype < 0 || iptype > 5) return;
    namespace ips = IPSUPP_MODULE;
    forms::Form& frm = parent.Parent();
    // The popup is given the middle of the control. With the form at 100, the control at 20 and 60
    // wide, x is 100 + 20 + 30 = 150.
    const std::int16_t x = vb::CInt(Variant(frm.Left() + parent.Left() + parent.Width() / 2));
    const std::int16_t y = vb::CInt(Variant(frm.Top() + parent.Top() + parent.Height() / 2));
    const Variant start = Variant::from_utf8(ShownValue(parent));
    const phrasebook::TypeConversion conversion;
    std::string answer;
    switch (iptype) {
        case 0:
            answer = ips::PopupText(x, y, start, vb::CInt(ULimit));
            break;
        case 1:
        case 2:
            // The limits go in as whole numbers here and as reals for type 3, so that the popup
            // works to the same kind of limit as the field.
            answer = ips::PopupNumeric(x, y, start, Variant(vb::CLng(LLimit)), Variant(vb::CLng(ULimit)), ips::kWholeNumbers);
            break;
        case 3:
            answer = ips::PopupNumeric(x, y, start, Variant(conversion.XDbl(LLimit)), Variant(conversion.XDbl(ULimit)), 0);
            break;
        default:
            answer = ips::PopupDate(x, y, start, iptype == 5 ? ips::kWithTime : 0);
            break;
    }
    // Any other answer leaves the field as it was; the popup's result is read only after an OK.
    if (answer != "OK") return;
    const Variant result = ips::PopupResult();
    std::string text;
    if (iptype == 0) {
        text = vb::CStr(result);
    } else if (iptype <= 3) {
        text = conversion.XFormat(result);
    } else {
        const Variant date = Variant::from_date(vb::CDate(result));
        // Built the same way as in FG_Format, so a date picked in the popup looks like one loaded
        // from the record.
        text = conversion.XFormat(date, conversion.ShortDateWithFourDigitYear());
        if (iptype == 5) text += " " + conversion.XFormat(date, "Long Time");
    }
    SetShownValue(parent, text);
}

}  // namespace FGSUPP_MODULE
