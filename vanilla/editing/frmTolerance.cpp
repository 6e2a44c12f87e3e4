#include "vanilla/editing/frmTolerance.h"

#include <string>

#include "platform/vb/strings.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmTolerance::frmTolerance(forms::Module& module) : Form("frmTolerance", module) {}

forms::Frame* frmTolerance::Card(std::string_view name) {
    touch();
    for (std::size_t i = 0; i < CardNames.size(); ++i)
        if (platform::vb::StrComp(CardNames[i], name, platform::vb::CompareMethod::Text) == 0) return cards_[i];
    return nullptr;
}

forms::Label& frmTolerance::alignmentLabel() { return touch(), *alignmentLabel_; }
forms::Label& frmTolerance::measurementLabel() { return touch(), *measurementLabel_; }
forms::Label& frmTolerance::differenceLabel() { return touch(), *differenceLabel_; }
forms::CommandButton& frmTolerance::cmdAccept() { return touch(), *cmdAccept_; }
forms::CommandButton& frmTolerance::cmdReject() { return touch(), *cmdReject_; }

void frmTolerance::createControls() {
    setCaption("Tolerance");
    Move(forms::kOmitted, forms::kOmitted, 5175, 2475);
    for (std::size_t i = 0; i < CardNames.size(); ++i) {
        forms::Frame& card = add<forms::Frame>("fra" + std::string(CardNames[i]));
        card.setCaption(std::string(CardNames[i]));
        card.Move(120, 120, 4815, 1575);
        card.setVisible(false);
        cards_[i] = &card;
    }
    // The alignment card: the measured length, the map's and their difference, in metres.
    forms::Frame& alignment = *Card("Alignment");
    const char* captions[] = {"Alignment:", "Map Measurement:", "Difference:"};
    forms::Label** values[] = {&alignmentLabel_, &measurementLabel_, &differenceLabel_};
    const char* names[] = {"alignmentLabel", "measurementLabel", "differenceLabel"};
    for (int row = 0; row < 3; ++row) {
        forms::Label& caption = add<forms::Label>(std::string("lblAlignment") + std::to_string(row), &alignment);
        caption.setCaption(captions[row]);
        caption.Move(240, 360 + row * 360, 1815, 255);
        forms::Label& value = add<forms::Label>(names[row], &alignment);
        value.Move(2160, 360 + row * 360, 1695, 255);
        value.setAlignment(1);  // right-justified, so the decimal places line up
        *values[row] = &value;
    }
    cmdAccept_ = &add<forms::CommandButton>("cmdAccept");
    cmdAccept_->setCaption("&Accept");
    cmdAccept_->Move(1320, 1920, 1215, 375);
    cmdAccept_->setDefault(true);
    cmdReject_ = &add<forms::CommandButton>("cmdReject");
    cmdReject_->setCaption("&Reject");
    cmdReject_->Move(2640, 1920, 1215, 375);
    cmdReject_->setCancel(true);
    cmdAccept_->Click = [this] { Close(true); };
    cmdReject_->Click = [this] { Close(false); };
}

void frmTolerance::Form_Load() { currentCard_.clear(); }

void frmTolerance::Form_QueryUnload(std::int16_t&, std::int16_t unloadMode) {
    if (unloadMode == forms::vbFormControlMenu) TREVAST_MODULE::ToleranceAccepted = false;
}

void frmTolerance::Close(bool accepted) {
    TREVAST_MODULE::ToleranceAccepted = accepted;
    Hide();
}

void frmTolerance::Signal_Change() {
    const std::string word = Signal().Text();
    if (word.empty()) return;
    if (forms::Frame* card = Card(word)) {
        for (forms::Frame* other : cards_) other->setVisible(other == card);
        card->ZOrder(0);
        for (std::size_t i = 0; i < CardNames.size(); ++i)
            if (cards_[i] == card) currentCard_ = std::string(CardNames[i]);
    } else {
        TREVAST_MODULE::UnhandledSignal("frmTolerance", *this);
    }
    Signal().setText("");
}
