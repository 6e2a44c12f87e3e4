#include "vanilla/editing/frmSymbolCreateEdit.h"

#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmSymbolCreateEdit::frmSymbolCreateEdit(forms::Module& module) : Form("frmSymbolCreateEdit", module) {}

forms::ComboBox& frmSymbolCreateEdit::cmbShapes() { return touch(), *c_.cmbShapes; }
forms::OptionButton& frmSymbolCreateEdit::optOutline() { return touch(), *c_.optOutline; }
forms::OptionButton& frmSymbolCreateEdit::optBitmap() { return touch(), *c_.optBitmap; }
forms::OptionButton& frmSymbolCreateEdit::optShowAll() { return touch(), *c_.optShowAll; }
forms::PictureBox& frmSymbolCreateEdit::picSymbol() { return touch(), *c_.picSymbol; }
forms::Frame& frmSymbolCreateEdit::frmScale() { return touch(), *c_.frmScale; }
forms::TextBox& frmSymbolCreateEdit::txtHorizontal() { return touch(), *c_.txtHorizontal; }
forms::TextBox& frmSymbolCreateEdit::txtVertical() { return touch(), *c_.txtVertical; }
forms::HostedControl& frmSymbolCreateEdit::spnHoriz() { return touch(), *c_.spnHoriz; }
forms::HostedControl& frmSymbolCreateEdit::spnVert() { return touch(), *c_.spnVert; }
forms::TextBox& frmSymbolCreateEdit::txtWidth() { return touch(), *c_.txtWidth; }
forms::TextBox& frmSymbolCreateEdit::txtHeight() { return touch(), *c_.txtHeight; }
forms::Label& frmSymbolCreateEdit::lblUnits(int index) { return touch(), *c_.lblUnits.at(static_cast<std::size_t>(index)); }
forms::CheckBox& frmSymbolCreateEdit::chkUniform() { return touch(), *c_.chkUniform; }
forms::Frame& frmSymbolCreateEdit::frmOrient() { return touch(), *c_.frmOrient; }
forms::PictureBox& frmSymbolCreateEdit::picRotate() { return touch(), *c_.picRotate; }
forms::HostedControl& frmSymbolCreateEdit::spnRotate() { return touch(), *c_.spnRotate; }
forms::CommandButton& frmSymbolCreateEdit::cmdOrientate() { return touch(), *c_.cmdOrientate; }
forms::CommandButton& frmSymbolCreateEdit::cmdOrientateScale() { return touch(), *c_.cmdOrientateScale; }
forms::CommandButton& frmSymbolCreateEdit::cmdApply() { return touch(), *c_.cmdApply; }
forms::CommandButton& frmSymbolCreateEdit::cmdClose() { return touch(), *c_.cmdClose; }

void frmSymbolCreateEdit::createControls() {
    setCaption("Symbol");
    Move(forms::kOmitted, forms::kOmitted, 6300, 5400);
    const auto spinner = [&](const char* name, forms::Control* frame) {
        auto& spin = add<forms::HostedControl>(name, frame, [] { return TREVAST_MODULE::MakeFormControl("ObSpin.ObSpin"); });
        spin.setTypeName("ObSpin");
        return &spin;
    };
    const auto label = [&](const char* name, forms::Control* frame, const char* caption, double left, double top,
                           double width) {
        forms::Label& l = add<forms::Label>(name, frame);
        l.setCaption(caption);
        l.Move(left, top, width, 255);
        return &l;
    };

    forms::Frame& shape = add<forms::Frame>("fraShape");
    shape.setCaption("Shape");
    shape.Move(120, 60, 2700, 4620);
    c_.cmbShapes = &add<forms::ComboBox>("cmbShapes", &shape, std::int16_t{2});
    c_.cmbShapes->Move(120, 300, 2460);
    c_.optOutline = &add<forms::OptionButton>("optOutline", &shape);
    c_.optOutline->setCaption("Outline");
    c_.optOutline->Move(120, 720, 2460, 255);
    c_.optBitmap = &add<forms::OptionButton>("optBitmap", &shape);
    c_.optBitmap->setCaption("Bitmap");
    c_.optBitmap->Move(120, 1000, 2460, 255);
    c_.optShowAll = &add<forms::OptionButton>("optShowAll", &shape);
    c_.optShowAll->setCaption("Show All");
    c_.optShowAll->Move(120, 1280, 2460, 255);
    c_.picSymbol = &add<forms::PictureBox>("picSymbol", &shape);
    c_.picSymbol->Move(120, 1620, 2460, 2880);

    c_.frmScale = &add<forms::Frame>("frmScale");
    c_.frmScale->setCaption("Scale");
    c_.frmScale->Move(2940, 60, 3240, 2160);
    label("lblHorizontal", c_.frmScale, "Horizontal:", 120, 330, 960);
    c_.txtHorizontal = &add<forms::TextBox>("txtHorizontal", c_.frmScale);
    c_.txtHorizontal->Move(1140, 300, 840, 315);
    c_.txtHorizontal->setText("100");
    c_.spnHoriz = spinner("spnHoriz", c_.frmScale);
    c_.spnHoriz->Move(1980, 300, 255, 315);
    label("lblHPercent", c_.frmScale, "%", 2280, 330, 300);
    label("lblVertical", c_.frmScale, "Vertical:", 120, 750, 960);
    c_.txtVertical = &add<forms::TextBox>("txtVertical", c_.frmScale);
    c_.txtVertical->Move(1140, 720, 840, 315);
    c_.txtVertical->setText("100");
    c_.spnVert = spinner("spnVert", c_.frmScale);
    c_.spnVert->Move(1980, 720, 255, 315);
    label("lblVPercent", c_.frmScale, "%", 2280, 750, 300);
    label("lblWidth", c_.frmScale, "Width:", 120, 1170, 960);
    c_.txtWidth = &add<forms::TextBox>("txtWidth", c_.frmScale);
    c_.txtWidth->Move(1140, 1140, 1095, 315);
    label("lblHeight", c_.frmScale, "Height:", 120, 1590, 960);
    c_.txtHeight = &add<forms::TextBox>("txtHeight", c_.frmScale);
    c_.txtHeight->Move(1140, 1560, 1095, 315);
    auto& units = addArray<forms::Label>("lblUnits", c_.frmScale);
    for (std::int16_t i = 0; i < 2; ++i) {
        forms::Label& unit = i == 0 ? units(0) : units.Load(i);
        unit.setCaption("-----");
        unit.Move(2280, i == 0 ? 1170 : 1590, 840, 255);
        c_.lblUnits[static_cast<std::size_t>(i)] = &unit;
    }
    c_.chkUniform = &add<forms::CheckBox>("chkUniform", c_.frmScale);
    c_.chkUniform->setCaption("Uniform Scaling");
    c_.chkUniform->Move(120, 1860, 2880, 255);

    c_.frmOrient = &add<forms::Frame>("frmOrient");
    c_.frmOrient->setCaption("Orientation");
    c_.frmOrient->Move(2940, 2280, 3240, 2400);
    c_.picRotate = &add<forms::PictureBox>("picRotate", c_.frmOrient);
    c_.picRotate->Move(120, 300, 2640, 1140);
    c_.spnRotate = spinner("spnRotate", c_.frmOrient);
    c_.spnRotate->Move(2820, 300, 255, 1140);
    c_.cmdOrientate = &add<forms::CommandButton>("cmdOrientate", c_.frmOrient);
    c_.cmdOrientate->setCaption("Orientate To Taps");
    c_.cmdOrientate->Move(120, 1500, 3000, 375);
    c_.cmdOrientateScale = &add<forms::CommandButton>("cmdOrientateScale", c_.frmOrient);
    c_.cmdOrientateScale->setCaption("Orientate && Scale To Taps");
    c_.cmdOrientateScale->Move(120, 1920, 3000, 375);

    c_.cmdApply = &add<forms::CommandButton>("cmdApply");
    c_.cmdApply->setCaption("Apply");
    c_.cmdApply->Move(3660, 4800, 1200, 375);
    c_.cmdClose = &add<forms::CommandButton>("cmdClose");
    c_.cmdClose->setCaption("Close");
    c_.cmdClose->Move(4980, 4800, 1200, 375);
    wireScaleControls();
}

void frmSymbolCreateEdit::Form_Load() {}

void frmSymbolCreateEdit::Form_Unload(std::int16_t&) { EditedSymbol = {}; }

void frmSymbolCreateEdit::Signal_Change() {
    const std::string word = Signal().Text();
    if (word.empty()) return;
    LastSignal = word;
    Signal().setText("");
}
