#include "vanilla/services/TEXTIP_MODULE.h"

#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "platform/forms/app.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "platform/win/metrics.h"
#include "vanilla/attribforms/frmPopupIP.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TEXTIP_MODULE {

std::int16_t TextIPFlags = 0;
std::string TextIPAllowed;
std::string TextIPExcluded;
double TextIPMinimum = kNoLimit;
double TextIPMaximum = kNoLimit;

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;

// The characters of codes 1 to 255, made here when start-up has not made them yet.
const std::string& TextIPAllCharacters() {
    if (SCREEN_MODULE::AllCharacters.empty())
        for (int code = 1; code <= 255; ++code) SCREEN_MODULE::AllCharacters += vb::Chr(code);
    return SCREEN_MODULE::AllCharacters;
}

// Twips per pixel as start-up measured them, else the screen's own.
double TextIPTwipsX() {
    const auto t = SCREEN_MODULE::ScreenTwipsPerPixelX;
    return t > 0 ? t : forms::Screen().TwipsPerPixelX();
}
double TextIPTwipsY() {
    const auto t = SCREEN_MODULE::ScreenTwipsPerPixelY;
    return t > 0 ? t : forms::Screen().TwipsPerPixelY();
}

bool isKind(const forms::Control& c, const char* typeName) {
    return vb::StrComp(c.typeName(), typeName, vb::CompareMethod::Text) == 0;
}

// A control's default value: a label's Caption, a text box's or an ObEdit's Text, a spin
// button's Value; other controls their Value, Text or Caption, whichever they have.
com::Variant TextIPControlValue(forms::Control& c) {
    if (auto* label = dynamic_cast<forms::Label*>(&c)) return com::Variant::from_utf8(label->Caption());
    if (auto* box = dynamic_cast<forms::TextBox*>(&c)) return com::Variant::from_utf8(box->Text());
    if (isKind(c, "ObSpin")) return c.get("Value");
    for (const char* name : {"Value", "Text", "Caption"})
        if (c.hasMember(name)) return c.get(name);
    return {};
}

com::Variant TextIPTargetValue(const TextIPTarget& target) {
    return target.variable ? com::Variant(*target.variable) : TextIPControlValue(*target.control);
}

void TextIPBadFormat() {
    platform::win::MessageBeep(0);
    TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(kBadFormatMessage), 0);
}

// Reads the format's codes into the shared settings and the edit box; the format is
// consumed. After an error the rest is passed over.
void TextIPReadFormat(std::string& format, frmPopupIP& panel) {
    forms::HostedControl& edit = panel.bedIP();
    while (!format.empty()) {
        const char code = format[0];
        if (code == '$') {
            if (format.size() < 2 || format[1] != '[' || !ParseTextIPFormat(format)) {
                TextIPBadFormat();
                break;
            }
            continue;
        }
        format.erase(0, 1);
        switch (code) {
        case 'N':
            TextIPFlags |= kNumeric;
            TextIPAllowed = "0123456789-" + phrasebook::TypeConversion().decimalSeparator();
            edit.put("CharSet", com::Variant(kCharSetNumeric));
            continue;
        case 'I':
            TextIPFlags |= kNumeric | kIntegerOnly;
            TextIPAllowed = "0123456789-";
            edit.put("CharSet", com::Variant(kCharSetNumeric));
            continue;
        case 'U':
            TextIPFlags |= kForceUpper;
            continue;
        case 'L':
            TextIPFlags |= kForceLower;
            continue;
        case 'M':
            edit.put("MultiLine", com::Variant(true));
            edit.put("ScrollBars", com::Variant(std::int32_t{2}));
            continue;
        case 'S':
            continue;
        default:
            break;
        }
        TextIPBadFormat();
        break;
    }
    format.clear();
}

// Where the panel opens: at the lower right corner of the near control, overlapping it by
// 10 pixels across and 5 down, moved to its left or above it where the screen ends; without
// a near control centred on the active form (on the screen when no form is active).
void TextIPPlace(frmPopupIP& panel, forms::Control* nearControl, forms::Control* offsetControl) {
    const double tx = TextIPTwipsX(), ty = TextIPTwipsY();
    const double width = panel.Width(), height = panel.Height();
    forms::ScreenObject& screen = forms::Screen();
    double left = 0, top = 0;
    if (nearControl) {
        int ox = 0, oy = 0;
        forms::ParentClientToScreen(*nearControl, ox, oy);
        left = nearControl->Left() + ox * tx + nearControl->Width() - 10 * tx;
        top = nearControl->Top() + oy * ty + nearControl->Height() - 5 * ty;
        if (offsetControl) {
            left += offsetControl->Left();
            top += offsetControl->Top();
        }
        if (left + width > screen.Width()) left = left - width + 20 * tx - nearControl->Width();
        if (top + height > screen.Height()) top = top - height + 10 * ty - nearControl->Height();
    } else if (forms::Form* active = screen.ActiveForm(); active && active != &panel) {
        left = (active->Width() - width) / 2 + active->Left();
        top = (active->Height() - height) / 2 + active->Top();
    } else {
        left = (screen.Width() - width) / 2;
        top = (screen.Height() - height) / 2;
    }
    panel.Move(left, top);
}

// The confirmed value into the target; false for a control of a kind that takes none.
bool TextIPWriteBack(const TextIPTarget& target, const com::Variant& value) {
    if (target.variable) {
        *target.variable = value;
        return true;
    }
    forms::Control& c = *target.control;
    if (auto* label = dynamic_cast<forms::Label*>(&c)) {
        label->setCaption(vb::CStr(value));
        return true;
    }
    if (auto* box = dynamic_cast<forms::TextBox*>(&c)) {
        box->setText(vb::CStr(value));
        return true;
    }
    if (isKind(c, "ObEdit")) {
        c.put("Text", com::Variant::from_utf8(vb::CStr(value)));
        return true;
    }
    if (isKind(c, "ObSpin")) {
        c.put("Value", value);
        return true;
    }
    return false;
}

}  // namespace

bool ParseTextIPFormat(std::string& format) {
    std::string rest = format.substr(format.rfind("$[", 0) == 0 ? 2 : 0);
    bool negated = false;
    if (!rest.empty() && rest[0] == '!') {
        negated = true;
        rest.erase(0, 1);
    }
    // The first "]" without a backslash before it; one in the first place closes an empty set.
    std::size_t close = std::string::npos;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (rest[i] == ']' && (i == 0 || rest[i - 1] != '\\')) {
            close = i;
            break;
        }
    if (close == std::string::npos) return false;
    const std::string set = rest.substr(0, close);
    format = rest.substr(close + 1);

    const std::string& all = TextIPAllCharacters();
    const std::int32_t count = vb::Len(set);
    std::int32_t appended = 0;  // characters this group has appended so far
    bool range = false;
    for (std::int32_t i = 1; i <= count; ++i) {
        std::string ch = vb::Mid(set, i, 1);
        if (ch == "\\" && i < count) {
            ch = vb::Mid(set, ++i, 1);
        } else if (ch == "-") {
            range = true;
            continue;
        }
        TextIPAllowed += ch;
        ++appended;
        if (!range) continue;
        range = false;
        // A dash with nothing of the group before it marks no range.
        if (appended < 2) continue;
        const std::int32_t length = vb::Len(TextIPAllowed);
        const std::int32_t a = vb::Asc(vb::Mid(TextIPAllowed, length - 1, 1));
        const std::int32_t b = vb::Asc(vb::Mid(TextIPAllowed, length, 1));
        // A range running backwards ends the walk.
        if (b < a || a < 1) break;
        TextIPAllowed = vb::Left(TextIPAllowed, length - 2) + vb::Mid(all, a, b - a + 1);
        appended = appended - 2 + (b - a + 1);
    }
    if (negated) {
        TextIPExcluded += TextIPAllowed;
        TextIPAllowed.clear();
    }
    return true;
}

bool TextIPValid(const std::string& text) {
    const bool hasMin = TextIPMinimum != kNoLimit, hasMax = TextIPMaximum != kNoLimit;
    if (TextIPFlags & kNumeric) {
        const com::Variant entry = com::Variant::from_utf8(text);
        if (!vb::IsNumeric(entry)) return false;
        const phrasebook::TypeConversion conversion;
        if ((TextIPFlags & kIntegerOnly) && vb::InStr(text, conversion.decimalSeparator()) > 0) return false;
        const double value = conversion.xval(entry);
        if (hasMin && value < TextIPMinimum) return false;
        if (hasMax && value > TextIPMaximum) return false;
    } else {
        const double length = vb::Len(text);
        if (hasMin && length < TextIPMinimum) return false;
        if (hasMax && length > TextIPMaximum) return false;
    }
    if (!text.empty() && vb::InStr(TextIPExcluded, vb::Right(text, 1)) > 0) return false;
    return true;
}

bool TextIP(std::string_view caption, std::string& format, double minimum, double maximum, TextIPTarget target,
            forms::Control* nearControl, forms::Control* offsetControl) {
    // 1. The shared settings afresh.
    TextIPMinimum = minimum;
    TextIPMaximum = maximum;
    TextIPAllowed.clear();
    TextIPExcluded.clear();
    TextIPFlags = 0;

    frmPopupIP& panel = forms::ThisModule().instance<frmPopupIP>();
    // The panel lives for this call only, whatever ends it.
    struct Unloader {
        frmPopupIP& panel;
        ~Unloader() {
            if (panel.loaded()) panel.Unload();
        }
    } unloader{panel};

    // 2. The edit box, with the target as text (Null raises 94 here).
    forms::HostedControl& edit = panel.bedIP();
    edit.put("MultiLine", com::Variant(false));
    edit.put("ScrollBars", com::Variant(std::int32_t{0}));
    const com::Variant value = TextIPTargetValue(target);
    const std::string valueText = vb::CStr(value);
    panel.setEditText(valueText);

    // 3. Caption and the unrestricted pen alphabet.
    std::string title(caption);
    if (TREVAST_MODULE::AppTranslator) title = TREVAST_MODULE::AppTranslator->Translate(title);
    panel.setCaption(title);
    edit.put("CharSet", com::Variant(kCharSetAll));

    // 4. The format control string.
    TextIPReadFormat(format, panel);
    const bool numeric = (TextIPFlags & kNumeric) != 0;

    // 5. A third of the screen for a number, two thirds for a text.
    const double screenWidth = forms::Screen().Width();
    panel.setWidth(numeric ? screenWidth / 3 : screenWidth * 2 / 3);
    panel.Arrange();

    // 6. The initial text.
    if (numeric) {
        if (vb::IsNumeric(value)) panel.setEditText(vb::Trim(valueText));
        else panel.setEditText(minimum != kNoLimit ? vb::CStr(com::Variant(minimum)) : "0");
    } else {
        panel.setEditText(valueText);
    }

    // 7. Beside the near control.
    TextIPPlace(panel, nearControl, offsetControl);

    // 8. Limits shown and laid out, then modal above the main window.
    panel.Signal().setText("SHOW");
    TOPMOST_MODULE::ShowTopmostModal(panel);

    // 9. The value back into the target.
    bool confirmed = false;
    if (panel.loaded() && panel.Result == "OK") {
        const std::string entered = panel.EditText();
        const com::Variant result = numeric ? com::Variant(phrasebook::TypeConversion().xval(com::Variant::from_utf8(entered)))
                                            : com::Variant::from_utf8(entered);
        if (!TextIPWriteBack(target, result)) TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(kUnsupportedTargetMessage), 64);
        confirmed = true;
    }
    // 10. The panel goes (the guard unloads it).
    return confirmed;
}

}  // namespace TEXTIP_MODULE
