/*
 * Builds an error dialog, wraps its text and sizes its button row. createControls makes the
 * controls and wires their events, then Form_Load clears the last answer, translates the captions
 * and centres the form. Setting the description's caption raises its Change event, whose handler
 * measures words with TextWidth and writes the wrapped text back, with Reflowing stopping the
 * recursion. A button click passes the button's tag out through Choice and the form's tag, then
 * hides the form, so the caller can still read it. Call ArrangeButtons once the buttons have their
 * final widths, as it places them from those.
 */
#include "vanilla/services/frmStdErr.h"

#include <cmath>
#include <memory>
#include <string_view>

#include "phrasebook/TRANSLATOR.h"
#include "platform/forms/app.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/vb/interaction.h"
#include "platform/win/metrics.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmStdErr::frmStdErr(forms::Module& module) : Form("frmStdErr", module) {}

void frmStdErr::createControls() {
    setCaption("Error");
    Move(forms::kOmitted, forms::kOmitted, 6600, 3900);
    c_.picIcon = &add<forms::PictureBox>("picIcon");
    c_.picIcon->Move(120, 120, 480, 480);
    // Set before drawIcon asks for hDC, so that the drawing goes to the persistent bitmap and
    // survives a repaint.
    c_.picIcon->setAutoRedraw(true);
    drawIcon();
    c_.lblMessage = &add<forms::Label>("lblMessage");
    c_.lblMessage->setCaption(
        "An error has occurred in the application. Please report this to your system administrator.");
    c_.lblMessage->Move(855, 120, 5500, 615);
    c_.lblMessage->setWordWrap(true);
    c_.lblMessage->DblClick = [this] { lblMessage_DblClick(); };
    c_.Label2 = &add<forms::Label>("Label2");
    c_.Label2->setCaption("Error:       ");
    c_.Label2->Move(120, 855, 735, 255);
    c_.lblDescription = &add<forms::Label>("lblDescription");
    c_.lblDescription->setAutoSize(true);
    c_.lblDescription->Move(855, 855, 5500, 255);
    c_.lblDescription->Change = [this] { lblDescription_Change(); };

    c_.pnlBottomStuff = &add<forms::PictureBox>("pnlBottomStuff");
    c_.pnlBottomStuff->Move(0, 1800, 6480, 1575);
    // An etched rule along the top of the lower area: a shadow line over a highlight line.
    c_.linTopOfDetail = &addArray<forms::LineShape>("linTopOfDetail", c_.pnlBottomStuff);
    // Element 0 comes with the array. Its X1 and X2 are set before Load(1), because the highlight
    // sets neither and relies on taking them from here.
    forms::LineShape& shadow = (*c_.linTopOfDetail)(0);
    shadow.setBorderColor(static_cast<std::int32_t>(0x80000010u));
    shadow.setX1(0);
    shadow.setX2(6480);
    forms::LineShape& highlight = c_.linTopOfDetail->Load(1);
    highlight.setBorderColor(static_cast<std::int32_t>(0x80000014u));
    highlight.setY1(15);
    highlight.setY2(15);
    // A control added to an array with Load starts hidden, as in VB.
    highlight.setVisible(true);
    c_.Label3 = &add<forms::Label>("Label3", c_.pnlBottomStuff);
    c_.Label3->setCaption("Module:    ");
    c_.Label3->Move(120, 120, 855, 255);
    c_.lblModule = &add<forms::Label>("lblModule", c_.pnlBottomStuff);
    c_.lblModule->Move(1095, 120, 5200, 255);
    c_.Label1 = &add<forms::Label>("Label1", c_.pnlBottomStuff);
    c_.Label1->setCaption("Routine:");
    c_.Label1->Move(120, 435, 855, 255);
    c_.lblRoutine = &add<forms::Label>("lblRoutine", c_.pnlBottomStuff);
    c_.lblRoutine->Move(1095, 435, 5200, 255);

    c_.Panel3D2 = &add<forms::PictureBox>("Panel3D2", c_.pnlBottomStuff);
    c_.Panel3D2->Move(0, 870, 6480, 615);
    c_.cmd = &addArray<forms::CommandButton>("cmd", c_.Panel3D2);
    forms::CommandButton& first = (*c_.cmd)(0);
    first.setCaption(kDesignCaption);
    first.Move(kRowLeft, 120, 855, 375);
    // One handler serves the whole array, including buttons loaded later; the index tells it which
    // was clicked.
    c_.cmd->handle(&forms::CommandButton::Click, [this](std::int16_t index) { cmd_Click(index); });
}

// The exclamation icon: a black "!" on a yellow disc, 32 pixels across.
void frmStdErr::drawIcon() {
    namespace gdi = platform::gdi;
    gdi::DeviceContext* dc = gdi::DeviceContext::fromHandle(c_.picIcon->hDC());
    if (!dc) return;
    const gdi::Handle yellow = gdi::CreateSolidBrush(gdi::RGB(255, 255, 0));
    const gdi::Handle black = gdi::CreateSolidBrush(gdi::RGB(0, 0, 0));
    const gdi::Handle pen = gdi::CreatePen(0, 1, gdi::RGB(0, 0, 0));
    // The previous brush and pen are kept so they can go back before the new ones are deleted: GDI
    // does not delete an object that is still selected.
    const gdi::Handle oldBrush = dc->SelectObject(yellow);
    const gdi::Handle oldPen = dc->SelectObject(pen);
    dc->Ellipse(0, 0, 32, 32);
    dc->SelectObject(black);
    // The bar and the dot both span x 14 to 18, centred on 16, the middle of the 32 pixel disc.
    dc->Rectangle(14, 6, 18, 20);
    dc->Ellipse(14, 22, 18, 26);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    for (gdi::Handle h : {yellow, black, pen}) gdi::DeleteObject(h);
}

void frmStdErr::Form_Load() {
    // The form can be loaded again after an earlier answer, which must not pass for a new one.
    Choice.clear();
    Reflowing = false;
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    platform::win::MessageBeep(0);
    // Centred on the screen, not on the main window.
    forms::ScreenObject& screen = forms::Screen();
    Move((screen.Width() - Width()) / 2, (screen.Height() - Height()) / 2);
    // Set after the translation, so the application's title replaces the designed "Error" caption.
    setCaption(platform::vb::App().Title());
}

void frmStdErr::Form_Unload(std::int16_t&) { TOPMOST_MODULE::HideTopmost(*this); }

void frmStdErr::cmd_Click(std::int16_t index) {
    Choice = cmd()(index).Tag();
    setTag(Choice);
    // 36 is Yes/No (4) plus the question icon (32), and 7 is No. On No the dialog stays open with
    // "X" already in Choice and the tag; the next click overwrites both.
    if (Choice == "X" &&
        TREVAST_MODULE::MsgBoxFn(STDFMT_MODULE::StdFmtMsg("Are you sure that you wish to exit Trevast?"), 36) == 7)
        return;
    Hide();
}

void frmStdErr::ArrangeButtons() {
    auto& buttons = cmd();
    // The last element stands at the row's left edge; each earlier one to its right.
    double left = kRowLeft;
    for (std::int16_t i = buttons.UBound(); i >= buttons.LBound(); --i) {
        // Indexes in a control array may have gaps.
        if (!buttons.exists(i)) continue;
        forms::CommandButton& button = buttons(i);
        button.setLeft(left);
        left += button.Width() + kButtonGap;
    }
    // Swaps the gap after the last button for a right margin equal to the left one. With 15 twips
    // to a pixel, seven buttons of 855 end at left = 6915, so needed is 6885 and a strip of 6480
    // grows by 405.
    const double needed = left - kButtonGap + kRowLeft;
    const double extra = needed - c_.Panel3D2->Width();
    // The row can widen the dialog but does not shrink it.
    if (extra <= 0) return;
    c_.Panel3D2->setWidth(c_.Panel3D2->Width() + extra);
    c_.pnlBottomStuff->setWidth(c_.pnlBottomStuff->Width() + extra);
    for (std::int16_t i = c_.linTopOfDetail->LBound(); i <= c_.linTopOfDetail->UBound(); ++i)
        if (c_.linTopOfDetail->exists(i)) (*c_.linTopOfDetail)(i).setX2((*c_.linTopOfDetail)(i).X2() + extra);
    // Wider by as much on both sides: still centred on the screen.
    Move(Left() - extra / 2, Top(), Width() + extra);
}

double frmStdErr::TextWidth(const std::string& text) {
    touch();
    // Measured in the description's font, which the form's own takes for the purpose.
    const forms::Label& font = *c_.lblDescription;
    // Overwrites the form's own font and leaves it changed. Copying at every call keeps the
    // measurement right if the label's font is altered.
    setFontName(font.FontName());
    setFontSize(font.FontSize());
    setFontBold(font.FontBold());
    setFontItalic(font.FontItalic());
    return Form::TextWidth(text);
}

// Breaks the description at single spaces into lines that fit between the description's
// left edge and a right margin as wide as the "Error:" caption's left margin. Each line keeps
// its trailing space; lines are joined by line feeds alone.
void frmStdErr::lblDescription_Change() {
    // The setCaption at the end raises Change again; without this test the handler would call
    // itself without end.
    if (Reflowing) return;
    Reflowing = true;
    // Clears the flag on any way out, also when a measurement throws; otherwise later descriptions
    // would stay unwrapped.
    struct Cleared {
        bool& flag;
        ~Cleared() { flag = false; }
    } cleared{Reflowing};
    const double available = std::nearbyint(ScaleWidth() - c_.lblDescription->Left() - c_.Label2->Left());
    std::string source = c_.lblDescription->Caption();
    std::string line, result;
    while (!source.empty()) {
        std::string word;
        const std::size_t space = source.find(' ');
        if (space == std::string::npos) {
            word = source;
            source.clear();
        } else {
            word = source.substr(0, space);
            source.erase(0, space + 1);
        }
        // If "found" no longer fits, "No area found" becomes "No area ", a line feed and "found ".
        // Two spaces in a row yield an empty word, which adds its own space, so the spacing
        // survives.
        if (TextWidth(line + " " + word) > available) {
            result += line + '\n';
            line = word + " ";
        } else {
            line += word + " ";
        }
    }
    result += line;
    c_.lblDescription->setCaption(result);
}

void frmStdErr::lblMessage_DblClick() {
    // The title bar and borders, which Height counts and ScaleHeight does not.
    const double frame = Height() - ScaleHeight();
    // The message's top (120) serves again as the bottom margin: a description 255 high gives 855
    // + 255 + 120 = 1230 inside the frame, which ends above pnlBottomStuff at 1800.
    setHeight(frame + c_.lblDescription->Top() + c_.lblDescription->Height() + c_.lblMessage->Top());
}

// In these accessors the comma operator runs touch() before c_ is read. The pointers are null
// until createControls has filled them.
forms::PictureBox& frmStdErr::picIcon() { return touch(), *c_.picIcon; }
forms::Label& frmStdErr::lblMessage() { return touch(), *c_.lblMessage; }
forms::Label& frmStdErr::Label2() { return touch(), *c_.Label2; }
forms::Label& frmStdErr::lblDescription() { return touch(), *c_.lblDescription; }
forms::PictureBox& frmStdErr::pnlBottomStuff() { return touch(), *c_.pnlBottomStuff; }
forms::Label& frmStdErr::Label3() { return touch(), *c_.Label3; }
forms::Label& frmStdErr::lblModule() { return touch(), *c_.lblModule; }
forms::Label& frmStdErr::Label1() { return touch(), *c_.Label1; }
forms::Label& frmStdErr::lblRoutine() { return touch(), *c_.lblRoutine; }
forms::PictureBox& frmStdErr::Panel3D2() { return touch(), *c_.Panel3D2; }
forms::ControlArray<forms::CommandButton>& frmStdErr::cmd() { return touch(), *c_.cmd; }
forms::ControlArray<forms::LineShape>& frmStdErr::linTopOfDetail() { return touch(), *c_.linTopOfDetail; }
