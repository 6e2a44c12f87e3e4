#include "vanilla/editing/frmTextCreateEdit.h"

#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmTextCreateEdit::frmTextCreateEdit(forms::Module& module) : Form("frmTextCreateEdit", module) {}

void frmTextCreateEdit::createControls() {
    setCaption("Create Text");
    auto& label = add<forms::Label>("Label2");
    label.setCaption("Text:");
    label.Move(120, 120, 1000, 255);
    c_.lblText = &add<forms::Label>("lblText");
    c_.lblText->setWordWrap(true);
    c_.lblText->setAutoSize(true);
    c_.lblText->Move(120, 360, 4200, 255);
    c_.pnlLower = &add<forms::Frame>("pnlLower");
    c_.pnlLower->Move(0, 615, 4440, 4300);
    forms::Frame* lower = c_.pnlLower;
    c_.Label1 = &add<forms::Label>("Label1", lower);
    c_.Label1->setCaption("Abbreviation:");
    c_.Label1->Move(120, 60, 1100, 255);
    c_.lblAbbr = &add<forms::Label>("lblAbbr", lower);
    c_.lblAbbr->Move(1260, 60, 1500, 255);
    c_.chkNoAbbr = &add<forms::CheckBox>("chkNoAbbr", lower);
    c_.chkNoAbbr->setCaption("Ignore Abbreviation");
    c_.chkNoAbbr->Move(2820, 40, 1560, 255);
    c_.Frame3D1 = &add<forms::Frame>("Frame3D1", lower);
    c_.Frame3D1->setCaption("Text Type");
    c_.Frame3D1->Move(120, 360, 2040, 600);
    c_.optTextType = &addArray<forms::OptionButton>("optTextType", c_.Frame3D1);
    (*c_.optTextType)(0).setCaption("Standard");
    (*c_.optTextType)(0).Move(90, 240, 900, 255);
    (*c_.optTextType)(0).setValue(true);
    forms::OptionButton& free = c_.optTextType->Load(1);
    free.setCaption("Free-Form");
    free.Move(1020, 240, 960, 255);
    free.setVisible(true);
    c_.chkRetainStyle = &add<forms::CheckBox>("chkRetainStyle", lower);
    c_.chkRetainStyle->setCaption("Retain Style");
    c_.chkRetainStyle->Move(2280, 420, 1300, 255);
    c_.chkUCase = &add<forms::CheckBox>("chkUCase", lower);
    c_.chkUCase->setCaption("Upper Case");
    c_.chkUCase->Move(2280, 700, 1300, 255);
    c_.frmCategory = &add<forms::Frame>("frmCategory", lower);
    c_.frmCategory->setCaption("Category");
    c_.frmCategory->Move(120, 1020, 4200, 1320);
    c_.cboCategory = &add<forms::ComboBox>("cboCategory", c_.frmCategory, std::int16_t{2});
    c_.cboCategory->Move(90, 240, 4020, 315);
    auto& fontLabel = add<forms::Label>("Label3", c_.frmCategory);
    fontLabel.setCaption("Font:");
    fontLabel.Move(90, 600, 600, 255);
    c_.cboFont = &add<forms::ComboBox>("cboFont", c_.frmCategory, std::int16_t{2});
    c_.cboFont->Move(720, 570, 3390, 315);
    c_.Label5 = &add<forms::Label>("Label5", c_.frmCategory);
    c_.Label5->setCaption("Text Height:");
    c_.Label5->Move(90, 960, 1000, 255);
    c_.txtHeight = &add<forms::TextBox>("txtHeight", c_.frmCategory);
    c_.txtHeight->Move(1140, 930, 1200, 315);
    c_.spnHeight = &addArray<forms::HostedControl>("spnHeight", c_.frmCategory);
    const auto spin = [] { return TREVAST_MODULE::MakeFormControl("ObSpin.ObSpin"); };
    (*c_.spnHeight)(0).setTypeName("ObSpin");
    (*c_.spnHeight)(0).create(spin);
    (*c_.spnHeight)(0).Move(2370, 930, 255, 315);
    forms::HostedControl& spin1 = c_.spnHeight->Load(1);
    if (!spin1.object()) spin1.create(spin);
    spin1.Move(2655, 930, 255, 315);
    spin1.setVisible(true);
    c_.lblUnits = &add<forms::Label>("lblUnits", c_.frmCategory);
    c_.lblUnits->setCaption("mm");
    c_.lblUnits->Move(2970, 960, 600, 255);
    c_.frmOAndA = &add<forms::Frame>("frmOAndA", lower);
    c_.frmOAndA->setCaption("Orientation And Alignment");
    c_.frmOAndA->Move(120, 2400, 4200, 1260);
    c_.picRotate = &add<forms::PictureBox>("picRotate", c_.frmOAndA);
    c_.picRotate->Move(90, 240, 2295, 900);
    c_.spnRotate = &add<forms::HostedControl>("spnRotate", c_.frmOAndA, spin);
    c_.spnRotate->setTypeName("ObSpin");
    c_.spnRotate->Move(2415, 240, 255, 900);
    c_.cmdToTaps = &add<forms::CommandButton>("cmdToTaps", c_.frmOAndA);
    c_.cmdToTaps->setCaption("Orientate To Taps");
    c_.cmdToTaps->Move(2730, 240, 1380, 400);
    c_.picAlign = &add<forms::PictureBox>("picAlign", c_.frmOAndA);
    c_.picAlign->Move(2730, 690, 1155, 450);
    c_.cmdApply = &add<forms::CommandButton>("cmdApply", lower);
    c_.cmdApply->setCaption("Apply");
    c_.cmdApply->Move(1800, 3780, 1200, 375);
    c_.cmdClose = &add<forms::CommandButton>("cmdClose", lower);
    c_.cmdClose->setCaption("Close");
    c_.cmdClose->Move(3120, 3780, 1200, 375);
}

forms::Label& frmTextCreateEdit::lblText() { return touch(), *c_.lblText; }
forms::Label& frmTextCreateEdit::lblAbbr() { return touch(), *c_.lblAbbr; }
forms::CheckBox& frmTextCreateEdit::chkNoAbbr() { return touch(), *c_.chkNoAbbr; }
forms::CheckBox& frmTextCreateEdit::chkRetainStyle() { return touch(), *c_.chkRetainStyle; }
forms::CheckBox& frmTextCreateEdit::chkUCase() { return touch(), *c_.chkUCase; }
forms::ComboBox& frmTextCreateEdit::cboFont() { return touch(), *c_.cboFont; }
forms::ComboBox& frmTextCreateEdit::cboCategory() { return touch(), *c_.cboCategory; }
forms::Frame& frmTextCreateEdit::frmCategory() { return touch(), *c_.frmCategory; }
forms::ControlArray<forms::OptionButton>& frmTextCreateEdit::optTextType() { return touch(), *c_.optTextType; }
forms::Frame& frmTextCreateEdit::Frame3D1() { return touch(), *c_.Frame3D1; }
forms::TextBox& frmTextCreateEdit::txtHeight() { return touch(), *c_.txtHeight; }
forms::Label& frmTextCreateEdit::lblUnits() { return touch(), *c_.lblUnits; }
forms::ControlArray<forms::HostedControl>& frmTextCreateEdit::spnHeight() { return touch(), *c_.spnHeight; }
forms::Frame& frmTextCreateEdit::frmOAndA() { return touch(), *c_.frmOAndA; }
forms::PictureBox& frmTextCreateEdit::picRotate() { return touch(), *c_.picRotate; }
forms::HostedControl& frmTextCreateEdit::spnRotate() { return touch(), *c_.spnRotate; }
forms::CommandButton& frmTextCreateEdit::cmdToTaps() { return touch(), *c_.cmdToTaps; }
forms::PictureBox& frmTextCreateEdit::picAlign() { return touch(), *c_.picAlign; }
forms::CommandButton& frmTextCreateEdit::cmdApply() { return touch(), *c_.cmdApply; }
forms::CommandButton& frmTextCreateEdit::cmdClose() { return touch(), *c_.cmdClose; }
forms::Frame& frmTextCreateEdit::pnlLower() { return touch(), *c_.pnlLower; }

std::int16_t frmTextCreateEdit::HAlignOf(std::int16_t index) { return static_cast<std::int16_t>(index / 3); }

std::int16_t frmTextCreateEdit::VAlignOf(std::int16_t index) {
    static constexpr std::int16_t rows[] = {0, 2, 3};
    return rows[((index % 3) + 3) % 3];
}

std::int16_t frmTextCreateEdit::AlignIndexOf(std::int16_t hAlign, std::int16_t vAlign) {
    const int column = hAlign == 0 ? 0 : hAlign == 2 ? 2 : 1;
    const int row = vAlign == 0 ? 0 : vAlign == 3 ? 2 : 1;
    return static_cast<std::int16_t>(3 * column + row);
}

void frmTextCreateEdit::Form_Load() {}

void frmTextCreateEdit::Form_Unload(std::int16_t&) { Feature = {}; }

void frmTextCreateEdit::Signal_Change() {
    const std::string word = Signal().Text();
    if (word.empty()) return;
    LastSignal = word;
    Signal().setText("");
    if (word == "Edit") {
        Feature = TREVAST_MODULE::TargetFeature;
        std::string text;
        try {
            if (Feature) text = platform::vb::CStr(ENGINECALL::Engine([&] { return Feature.get("Text"); }));
        } catch (const platform::vb::VbError&) {
            text.clear();
        }
        c_.lblText->setCaption(text);
    } else if (word == "Create" || word == "CreateOneShot") {
        Feature = {};
    }
}
