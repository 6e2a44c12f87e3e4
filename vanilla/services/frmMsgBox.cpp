#include "vanilla/services/frmMsgBox.h"

#include <algorithm>
#include <vector>

#include "phrasebook/TRANSLATOR.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/vb/strings.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;

namespace {

// The buttons of (style AND 15), in index order.
std::vector<int> buttonsOfStyle(int buttons) {
    switch (buttons) {
    case 1: return {0, 6};
    case 2: return {1, 2, 3};
    case 3: return {4, 5, 6};
    case 4: return {4, 5};
    case 5: return {2, 6};
    case 7: return {4, 5, 6, 7};
    case 8: return {4, 5, 7};
    default: return {0};
    }
}

// The icon of (style AND 240); -1 none.
int iconOfStyle(int icon) {
    switch (icon) {
    case 16: return 0;
    case 32: return 1;
    case 48: return 2;
    case 64: return 3;
    case 96: return -1;
    default: return 4;
    }
}

// The characters of a text, one string each (a character may take several bytes).
std::vector<std::string> messageCharacters(std::string_view text) {
    std::vector<std::string> out;
    for (char ch : text) {
        if (out.empty() || (static_cast<unsigned char>(ch) & 0xC0) != 0x80) out.emplace_back();
        out.back() += ch;
    }
    return out;
}

// A text without line breaks of its own and longer than 59 characters, broken into lines of
// at most 60 by carriage returns: at the last space of each window, else hard after it.
std::string WrappedAtSixty(std::string_view text) {
    if (text.find_first_of("\r\n") != std::string_view::npos) return std::string(text);
    std::vector<std::string> t = messageCharacters(text);
    auto L = static_cast<std::int64_t>(t.size());
    if (L <= 59) return std::string(text);
    // Positions count from 1.
    const auto at = [&](std::int64_t position) -> std::string& { return t[static_cast<std::size_t>(position - 1)]; };
    std::int64_t start = 1, limit = 60, i = 60;
    while (i < L) {
        while (i >= start && at(i) != " ") --i;
        if (i == start - 1) {
            t.insert(t.begin() + limit, "\r");
            ++L;
            i = limit;
        } else {
            at(i) = "\r";
        }
        start = i + 1;
        limit = i + 60;
        i = limit;
    }
    std::string out;
    for (const std::string& c : t) out += c;
    return out;
}

// The main window: the registered main form, else frmTrevast, loaded when it is not.
forms::Form& MessageMainWindow() {
    if (TREVAST_MODULE::CurrentMainForm) return *TREVAST_MODULE::CurrentMainForm;
    return forms::ThisModule().instance<frmTrevast>();
}

// The splash window when it is loaded and visible (looking never loads it).
forms::Form* VisibleSplashWindow() {
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i) {
        forms::Form& f = loaded.Item(i);
        if (f.Name() == "frmSplash" && f.loaded() && f.Visible()) return &f;
    }
    return nullptr;
}

}  // namespace

frmMsgBox::frmMsgBox(forms::Module& module) : Form("frmMsgBox", module) {}

void frmMsgBox::createControls() {
    c_.cmdButton = &addArray<forms::CommandButton>("cmdButton");
    forms::CommandButton& first = (*c_.cmdButton)(0);
    first.Move(120, 1200, 915, 375);
    first.setFontName("Arial");
    first.setFontSize(8.25);
    first.setCaption(kCaptions[0]);
    for (std::int16_t i = 1; i < kButtons; ++i) {
        forms::CommandButton& b = c_.cmdButton->Load(i);
        b.setLeft(120 + i * 1115);
        b.setCaption(kCaptions[static_cast<std::size_t>(i)]);
    }
    c_.cmdButton->handle(&forms::CommandButton::Click, [this](std::int16_t index) { cmdButton_Click(index); });
    c_.cmdButton->handle(&forms::CommandButton::KeyPress,
                         [this](std::int16_t, std::int16_t& keyAscii) { AnswerByKey(keyAscii); });

    c_.picIcon = &addArray<forms::PictureBox>("picIcon");
    (*c_.picIcon)(0).Move(120, 120, 480, 480);
    (*c_.picIcon)(0).setAutoRedraw(true);
    for (std::int16_t i = 1; i < kIcons; ++i) c_.picIcon->Load(i);
    c_.picIcon->handle(&forms::PictureBox::GotFocus, [this](std::int16_t) { focusFirstButton(); });
    drawIcons();

    c_.labMessage = &add<forms::Label>("labMessage");
    c_.labMessage->setFontName("Arial");
    c_.labMessage->setFontSize(8.25);
    c_.labMessage->Move(120, 120);
    c_.labMessage->setAutoSize(true);

    Signal().GotFocus = [this] { focusFirstButton(); };
}

namespace {

namespace gdi = platform::gdi;

// Filled shapes of one colour, without an outline of another.
struct IconInk {
    IconInk(gdi::DeviceContext& dc, gdi::Colour colour)
        : dc(dc), brush(gdi::CreateSolidBrush(colour)), pen(gdi::CreatePen(0, 1, colour)),
          oldBrush(dc.SelectObject(brush)), oldPen(dc.SelectObject(pen)) {}
    ~IconInk() {
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
        gdi::DeleteObject(brush);
        gdi::DeleteObject(pen);
    }
    IconInk(const IconInk&) = delete;
    IconInk& operator=(const IconInk&) = delete;
    gdi::DeviceContext& dc;
    gdi::Handle brush, pen, oldBrush, oldPen;
};

// A disc of one colour filling the icon.
void iconDisc(gdi::DeviceContext& dc, gdi::Colour colour) {
    IconInk ink(dc, colour);
    dc.Ellipse(0, 0, 32, 32);
}

// One bold glyph centred on the icon.
void iconGlyph(gdi::DeviceContext& dc, std::string_view text, gdi::Colour colour) {
    const gdi::Handle font = gdi::CreateFont(-24, 0, 0, 0, gdi::FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    if (!font) return;
    const gdi::Handle old = dc.SelectObject(font);
    dc.SetBkMode(gdi::TRANSPARENT);
    dc.SetTextColor(colour);
    const gdi::Size size = dc.GetTextExtentPoint(text);
    dc.TextOut((32 - size.cx) / 2, (32 - size.cy) / 2, text);
    dc.SelectObject(old);
    gdi::DeleteObject(font);
}

}  // namespace

// The five icons, 32 pixels across: stop, question, exclamation, information and the
// program's own.
void frmMsgBox::drawIcons() {
    for (std::int16_t i = 0; i < kIcons; ++i) {
        forms::PictureBox& box = (*c_.picIcon)(i);
        box.setAutoRedraw(true);
        gdi::DeviceContext* dc = gdi::DeviceContext::fromHandle(box.hDC());
        if (!dc) continue;
        const gdi::Colour white = gdi::RGB(255, 255, 255), black = gdi::RGB(0, 0, 0);
        switch (i) {
        case 0: {
            IconInk red(*dc, gdi::RGB(204, 0, 0));
            const gdi::PointL octagon[] = {{10, 0}, {22, 0}, {31, 9}, {31, 22}, {22, 31}, {10, 31}, {0, 22}, {0, 9}};
            dc->Polygon(octagon, 8);
            IconInk bar(*dc, white);
            dc->Rectangle(6, 13, 26, 19);
            break;
        }
        case 1:
            iconDisc(*dc, gdi::RGB(0, 153, 0));
            iconGlyph(*dc, "?", white);
            break;
        case 2: {
            iconDisc(*dc, gdi::RGB(255, 255, 0));
            IconInk mark(*dc, black);
            dc->Rectangle(14, 6, 18, 20);
            dc->Ellipse(14, 22, 18, 26);
            break;
        }
        case 3: {
            iconDisc(*dc, gdi::RGB(0, 0, 204));
            IconInk mark(*dc, white);
            dc->Ellipse(14, 6, 18, 10);
            dc->Rectangle(14, 12, 18, 26);
            break;
        }
        default: {
            // A folded map sheet: a white page with a blue road and a green field.
            IconInk page(*dc, white);
            dc->Rectangle(3, 3, 29, 29);
            IconInk field(*dc, gdi::RGB(0, 153, 0));
            const gdi::PointL land[] = {{4, 4}, {16, 4}, {10, 16}, {4, 20}};
            dc->Polygon(land, 4);
            IconInk road(*dc, gdi::RGB(0, 0, 204));
            const gdi::PointL line[] = {{4, 26}, {14, 18}, {20, 20}, {28, 8}};
            dc->Polyline(line, 4);
            IconInk frame(*dc, black);
            const gdi::PointL border[] = {{3, 3}, {28, 3}, {28, 28}, {3, 28}, {3, 3}};
            dc->Polyline(border, 5);
            break;
        }
        }
    }
}

void frmMsgBox::Form_Load() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
}

void frmMsgBox::Signal_Change() {
    const std::string word = vb::UCase(Signal().Text());
    if (word.empty()) return;
    if (word == "REFRESH")
        LayoutMessage();
    else
        TREVAST_MODULE::UnhandledSignal("MsgBoxForm", *this);
    Signal().setText("");
}

void frmMsgBox::LayoutMessage() {
    namespace m = TREVAST_MODULE;
    // 1. The text, wrapped.
    m::MsgBoxText = WrappedAtSixty(m::MsgBoxText);
    forms::Label& label = *c_.labMessage;
    label.setCaption(m::MsgBoxText);

    // 2. The caption: the title, else the main window's up to its first "-".
    if (!m::MsgBoxTitle.empty()) {
        setCaption(m::MsgBoxTitle);
    } else {
        const std::string main = MessageMainWindow().Caption();
        const std::int32_t dash = vb::InStr(main, "-");
        setCaption(dash > 0 ? vb::Trim(vb::Left(main, dash - 1)) : main);
    }

    // 3. The buttons of the style.
    const auto style = static_cast<std::int64_t>(m::MsgBoxStyle);
    ButtonShown.fill(false);
    for (std::int16_t i = 0; i < kButtons; ++i) (*c_.cmdButton)(i).setVisible(false);
    const std::vector<int> shown = buttonsOfStyle(static_cast<int>(style & 15));
    for (int i : shown) ButtonShown[static_cast<std::size_t>(i)] = true;
    const auto n = static_cast<double>(shown.size());

    // 4. The icon.
    for (std::int16_t i = 0; i < kIcons; ++i) (*c_.picIcon)(i).setVisible(false);
    const int k = iconOfStyle(static_cast<int>(style & 240));
    forms::PictureBox* icon = k >= 0 ? &(*c_.picIcon)(static_cast<std::int16_t>(k)) : nullptr;
    if (icon) icon->setVisible(true);

    // 5. The button row.
    const forms::CommandButton& button0 = (*c_.cmdButton)(0);
    const double H = button0.Height();
    const double P = button0.Width() + 200;
    const double R = n * P;

    // 6 and 7. The size and the inner layout.
    const double labelW = label.Width(), labelH = label.Height();
    double buttonTop = 0;
    if (!icon) {
        setWidth(std::max(R, labelW) + 240);
        setHeight(labelH + H + 650);
        label.Move(120, 120);
        buttonTop = label.Top() + labelH + 120;
    } else {
        const double Wi = icon->Width(), Hi = icon->Height();
        label.Move(Wi + 240, 120);
        icon->Move(120, 120);
        setWidth(std::max(Wi + labelW + 120, R) + 360);
        const double frame = Height() - ScaleHeight();
        setHeight(std::max(labelH, Hi) + H + 360 + frame);
        if (labelH < Hi) label.setTop(icon->Top() + (Hi - labelH) / 2);
        else if (labelH > Hi) icon->setTop(icon->Top() + (labelH - Hi) / 2);
        buttonTop = std::max(labelH, Hi) + 240;
    }

    // 8. The place: centred on the splash window, else under the main window's middle.
    if (forms::Form* splash = VisibleSplashWindow()) {
        Move(splash->Left() + splash->Width() / 2 - Width() / 2, splash->Top() + splash->Height() / 2 - Height() / 2);
    } else {
        forms::Form& main = MessageMainWindow();
        Move(main.Left() + main.Width() / 2 - Width() / 2, main.Top() + 2 * main.Height() / 3 - Height() / 2);
    }

    // 9. The row, centred on the dialog's outer width.
    FocusButton = -1;
    int j = 0;
    for (std::int16_t i = 0; i < kButtons; ++i) {
        if (!ButtonShown[static_cast<std::size_t>(i)]) continue;
        if (FocusButton == -1) FocusButton = i;
        forms::CommandButton& b = (*c_.cmdButton)(i);
        b.setVisible(true);
        b.setTop(buttonTop);
        b.setLeft(Width() / 2 - R / 2 + j * P + 100);
        ++j;
    }
}

std::string frmMsgBox::AccessKeyOf(std::string_view caption) {
    const std::int32_t length = vb::Len(caption);
    std::int64_t p = 0;
    std::string key;
    // Each round moves to the next "&" (or back to the start when there is none): a caption
    // of escaped ampersands alone could send the walk round for ever, so it is bounded.
    for (std::int32_t round = 0; round <= length + 1; ++round) {
        p = vb::InStr(p + 1, caption, "&") + 1;
        key = p <= length ? vb::Mid(caption, p, 1) : std::string();
        if (key == "&") key.clear();
        if (!key.empty() || p >= length) break;
    }
    return vb::UCase(key);
}

void frmMsgBox::AnswerByKey(std::int16_t keyAscii) {
    const std::string typed = vb::UCase(vb::ChrW(static_cast<std::uint16_t>(keyAscii)));
    TREVAST_MODULE::MsgBoxAnswer = -1;
    // Yes to All (7) has no key.
    for (std::int16_t i = 0; i < kButtons - 1; ++i) {
        if (!ButtonShown[static_cast<std::size_t>(i)]) continue;
        if (AccessKeyOf((*c_.cmdButton)(i).Caption()) != typed) continue;
        TREVAST_MODULE::MsgBoxAnswer = kAnswers[static_cast<std::size_t>(i)];
        TOPMOST_MODULE::HideTopmost(*this);
        return;
    }
}

void frmMsgBox::cmdButton_Click(std::int16_t index) {
    TREVAST_MODULE::MsgBoxAnswer = kAnswers[static_cast<std::size_t>(index)];
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmMsgBox::focusFirstButton() {
    if (FocusButton < 0 || !c_.cmdButton->exists(FocusButton)) return;
    forms::CommandButton& b = (*c_.cmdButton)(FocusButton);
    // A button not on the screen (the dialog hidden) cannot take the focus.
    if (Visible() && b.Visible() && b.Enabled()) b.SetFocus();
}

void frmMsgBox::Form_Activate() { focusFirstButton(); }
void frmMsgBox::Form_GotFocus() { focusFirstButton(); }
void frmMsgBox::Form_KeyPress(std::int16_t& keyAscii) { AnswerByKey(keyAscii); }
void frmMsgBox::Form_Unload(std::int16_t&) { TOPMOST_MODULE::HideTopmost(*this); }

forms::ControlArray<forms::CommandButton>& frmMsgBox::cmdButton() { return touch(), *c_.cmdButton; }
forms::ControlArray<forms::PictureBox>& frmMsgBox::picIcon() { return touch(), *c_.picIcon; }
forms::Label& frmMsgBox::labMessage() { return touch(), *c_.labMessage; }
