#include "vanilla/editing/frmTextCreateEdit.h"

#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmTextCreateEdit::frmTextCreateEdit(forms::Module& module) : Form("frmTextCreateEdit", module) {}

void frmTextCreateEdit::createControls() {
    setCaption("Text");
    txtText_ = &add<forms::TextBox>("txtText");
    txtText_->Move(120, 120, 4000, 315);
}

forms::TextBox& frmTextCreateEdit::txtText() {
    touch();
    return *txtText_;
}

void frmTextCreateEdit::Form_Unload(std::int16_t&) { Feature = {}; }

void frmTextCreateEdit::Signal_Change() {
    const std::string word = Signal().Text();
    if (word.empty()) return;
    LastSignal = word;
    Signal().setText("");
    if (word == "Edit") {
        Feature = TREVAST_MODULE::TargetFeature;
        std::string text;
        // A feature without a text of its own (or a value no text) shows none.
        try {
            if (Feature) text = platform::vb::CStr(ENGINECALL::Engine([&] { return Feature.get("Text"); }));
        } catch (const platform::vb::VbError&) {
            text.clear();
        }
        txtText_->setText(text);
    } else if (word == "Create" || word == "CreateOneShot") {
        Feature = {};
        txtText_->setText("");
    }
}
