/*
 * Builds a window of nine stacked cards from a table, brings forward the card a signal word asks
 * for and records the user's answer in TREVAST_MODULE::ToleranceAccepted. createControls turns
 * kCards into picture boxes, labels and buttons and keeps pointers to them, so the accessors call
 * touch() before they dereference one. Signal_Change is the way in: it passes the word to Card and
 * the card found to ShowToleranceCard, which needs aForm set to place the window. A button click,
 * the close box or an unload then settles the answer.
 */
#include "vanilla/editing/frmTolerance.h"

#include <string>

#include "lib/units/UNITS.h"
#include "phrasebook/TRANSLATOR.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;

namespace {

// The click handler uses accepts alone to choose between AcceptTolerance and RejectTolerance, so a
// caption such as "Equate" or "OK" can change freely, while name must stay what Button is asked
// for.
struct ButtonDesign {
    const char* name;
    const char* caption;
    bool accepts;
};

// Rows that give one message string leave the other two pointers null by aggregate initialization,
// and that is what stops the label loop in createControls.
struct CardDesign {
    const char* name;
    std::array<const char*, 3> message;  // label captions, one a line; null past the last
    std::array<ButtonDesign, 2> buttons;  // a null name: no second button
};

// In the order of frmTolerance::CardNames.
constexpr std::array<CardDesign, frmTolerance::CardNames.size()> kCards = {{
    {"intersectionToleranceCard",
     {"The intersecting angle is less than the minimum permitted value of 30 degrees."},
     {{{"Command11", "Accept", true}, {"Command9", "Cancel", false}}}},
    {"centroidToleranceCard",
     {"The triangle of error is out of tolerance."},
     {{{"Command13", "Accept", true}, {"Command12", "Cancel", false}}}},
    {"plusToleranceCard",
     {"The limitations for Plus measurements have been exceeded."},
     {{{"Command1", "Accept", true}, {"Command2", "Cancel", false}}}},
    {"baselineToleranceCard",
     {"Base line extension > 1/3 base length."},
     {{{"cmdExbApply", "Accept", true}, {"cmdExbApplyAndClose", "Cancel", false}}}},
    {"rectangleToleranceCard",
     {"Offset side > baseline."},
     {{{"Command5", "Accept", true}, {"Command6", "Cancel", false}}}},
    {"alignmentToleranceCard",
     {"The alignment is not within tolerance.", "Do you wish to equate the measurement",
      "and continue, or cancel the operation ?"},
     {{{"Command3", "Equate", true}, {"Command4", "Cancel", false}}}},
    {"generalToleranceCard",
     {"This measurement is Out of Tolerance."},
     {{{"Command10", "OK", true}, {nullptr, nullptr, false}}}},
    {"offsetToleranceCard",
     {"Offset distance exceeds tolerance."},
     {{{"cmdExaApply", "Accept", true}, {"cmdExaApplyAndClose", "Cancel", false}}}},
    {"parallelToleranceCard",
     {"Parallel offset exceeds tolerance."},
     {{{"Command7", "Accept", true}, {"Command8", "Cancel", false}}}},
}};

// Zero-based positions in kCards, CardNames and cards_ alike. If the rows are reordered these two
// must follow, or the value rows and the 210 twip lift go to another card.
constexpr std::size_t kAlignment = 5;
constexpr std::size_t kGeneral = 6;

// Twips. A card of one message: the text over its buttons; the alignment card adds two lines
// of question and the three values between them.
constexpr double kCardWidth = 4815;
constexpr double kMargin = 120;
constexpr double kLine = 255;
constexpr double kMessageHeight = 495;  // two lines: the intersection's message wraps
constexpr double kButtonWidth = 1215, kButtonHeight = 375;
constexpr double kButtonGap = 225;
// 120 + 3 * 255 + 150 = 1035 twips, just under the three message lines.
constexpr double kValuesTop = kMargin + 3 * kLine + 150;
constexpr double kValueRow = 300;

// Gives 1035 + 3 * 300 + 150 = 2085 twips for the alignment card and 120 + 495 + 180 = 795 for the
// others.
double ButtonsTop(std::size_t card) {
    return card == kAlignment ? kValuesTop + 3 * kValueRow + 150 : kMargin + kMessageHeight + 180;
}

}  // namespace

frmTolerance::frmTolerance(forms::Module& module) : Form("frmTolerance", module) {}

// The index found in CardNames is used directly in cards_, which holds only because createControls
// fills cards_ in the same order.
forms::PictureBox* frmTolerance::Card(std::string_view word) {
    touch();
    const std::string upper = vb::UCase(word);
    for (std::size_t i = 0; i < CardNames.size(); ++i)
        if (vb::UCase(CardNames[i]) == upper) return cards_[i];
    return nullptr;
}

// Reads the index that ShowToleranceCard stored, not the real stacking order: a card raised by a
// direct ZOrder call would go unnoticed here.
std::string frmTolerance::CurrentCard() {
    touch();
    return std::string(CardNames[front_]);
}

forms::CommandButton& frmTolerance::Button(std::string_view name) {
    touch();
    // The lookup covers controls of other classes too, so the name of a label or a card fails the
    // cast and raises a type mismatch.
    auto* button = dynamic_cast<forms::CommandButton*>(&Controls(name));
    if (!button) vb::raise(vb::err::TypeMismatch);
    return *button;
}

forms::Label& frmTolerance::alignmentLabel() { return touch(), *alignmentLabel_; }
forms::Label& frmTolerance::measurementLabel() { return touch(), *measurementLabel_; }
forms::Label& frmTolerance::differenceLabel() { return touch(), *differenceLabel_; }
forms::Label& frmTolerance::alignmentDistanceLabel() { return touch(), *alignmentDistanceLabel_; }
forms::Label& frmTolerance::measuredDistanceLabel() { return touch(), *measuredDistanceLabel_; }
forms::Label& frmTolerance::diffDistanceLabel() { return touch(), *diffDistanceLabel_; }

// Both can be static because the answer lives in the module, where it outlasts the window being
// hidden or unloaded.
void frmTolerance::AcceptTolerance() { TREVAST_MODULE::ToleranceAccepted = true; }
void frmTolerance::RejectTolerance() { TREVAST_MODULE::ToleranceAccepted = false; }

void frmTolerance::createControls() {
    setCaption("");
    for (std::size_t i = 0; i < kCards.size(); ++i) {
        const CardDesign& design = kCards[i];
        forms::PictureBox& card = add<forms::PictureBox>(design.name);
        const double buttonsTop = ButtonsTop(i);
        // Leaves 180 twips below the buttons: 795 + 375 + 180 = 1350 for a plain card, 2640 for
        // the alignment card.
        card.Move(0, 0, kCardWidth, buttonsTop + kButtonHeight + kMargin + 60);
        cards_[i] = &card;
        // The size test has to come first: the alignment message fills all three entries and has
        // no null to stop at.
        for (std::size_t line = 0; line < design.message.size() && design.message[line]; ++line) {
            forms::Label& text = add<forms::Label>(std::string(design.name) + "Message" + std::to_string(line + 1), &card);
            text.setCaption(design.message[line]);
            text.setAlignment(2);
            text.setWordWrap(true);
            if (i == kAlignment) text.Move(kMargin, kMargin + line * kLine, kCardWidth - 2 * kMargin, kLine);
            else text.Move(kMargin, kMargin + 60, kCardWidth - 2 * kMargin, kMessageHeight);
        }
        const bool pair = design.buttons[1].name != nullptr;
        // Two buttons are centred as a pair: (4815 - 2430 - 225) / 2 = 1080 for the first, and
        // 1080 + 1215 + 225 = 2520 for the second. A single button starts at 1800.
        double left = pair ? (kCardWidth - 2 * kButtonWidth - kButtonGap) / 2 : (kCardWidth - kButtonWidth) / 2;
        for (const ButtonDesign& b : design.buttons) {
            if (!b.name) continue;
            forms::CommandButton& button = add<forms::CommandButton>(b.name, &card);
            button.setCaption(b.caption);
            button.Move(left, buttonsTop, kButtonWidth, kButtonHeight);
            left += kButtonWidth + kButtonGap;
            // The handler outlives this loop, so it captures the flag by value.
            const bool accepts = b.accepts;
            button.Click = [this, accepts] {
                if (accepts) AcceptTolerance();
                else RejectTolerance();
                TOPMOST_MODULE::HideTopmost(*this);
            };
        }
    }
    // The alignment card's rows: a title, the value in metres (right-justified, so the decimal
    // places line up) and the unit caption, which reads dashes until the window is loaded.
    forms::PictureBox& alignment = *cards_[kAlignment];
    // Each row carries the addresses of two member pointers, so one loop can make the labels and
    // also fill the members that the accessors dereference.
    const struct {
        const char* title;
        const char* value;
        const char* units;
        forms::Label** valueLabel;
        forms::Label** unitsLabel;
    } rows[] = {
        {"Alignment:", "alignmentLabel", "alignmentDistanceLabel", &alignmentLabel_, &alignmentDistanceLabel_},
        {"Map Measurement:", "measurementLabel", "measuredDistanceLabel", &measurementLabel_, &measuredDistanceLabel_},
        {"Difference:", "differenceLabel", "diffDistanceLabel", &differenceLabel_, &diffDistanceLabel_},
    };
    double top = kValuesTop;
    for (const auto& row : rows) {
        forms::Label& title = add<forms::Label>(std::string(row.value) + "Title", &alignment);
        title.setCaption(row.title);
        title.Move(360, top, 1635, kLine);
        forms::Label& value = add<forms::Label>(row.value, &alignment);
        value.setAlignment(1);
        value.Move(2040, top, 1215, kLine);
        *row.valueLabel = &value;
        forms::Label& units = add<forms::Label>(row.units, &alignment);
        units.setCaption("----------");
        units.Move(3375, top, 1320, kLine);
        *row.unitsLabel = &units;
        top += kValueRow;
    }
    // The last card made is on top of the stack; the window fits it until a word picks one.
    front_ = kCards.size() - 1;
    // The extra 150 and 510 twips are a fixed allowance for the window's frame; ShowToleranceCard
    // measures the frame itself.
    forms::PictureBox& front = *cards_[front_];
    Move(forms::kOmitted, forms::kOmitted, front.Width() + 150, front.Height() + 510);
}

void frmTolerance::Form_Load() {
    // Translated first, so the unit captions that RefreshToleranceUnits writes last are not
    // themselves run through the translator.
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
    RefreshToleranceUnits();
}

// The close box gives the same answer as Cancel; the window stays loaded for the next check.
void frmTolerance::Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) {
    // Any other reason to unload goes ahead with cancel untouched, and Form_Unload then settles
    // the answer.
    if (unloadMode != forms::vbFormControlMenu) return;
    cancel = 1;
    RejectTolerance();
    TOPMOST_MODULE::HideTopmost(*this);
}

// Unloaded while the user still sees it, the check was not accepted.
void frmTolerance::Form_Unload(std::int16_t&) {
    // Asked before the window is hidden: after a button click it is already out of sight, and the
    // answer given there must survive the unload.
    if (Visible()) RejectTolerance();
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmTolerance::ShowToleranceCard(forms::PictureBox& card) {
    forms::Form* over = TREVAST_MODULE::aForm;
    // Raised before anything is resized, so a call without aForm leaves the window and front_ as
    // they were.
    if (!over) vb::raise(vb::err::ObjectNotSet);
    const auto place = [&] {
        // Outer minus inner width is the frame: 4965 outside and 4845 inside give 120, so a 4815
        // card needs a width of 4935. Size comes before position because the centring reads the
        // new Width and Height.
        setWidth(card.Width() + (Width() - ScaleWidth()));
        setHeight(card.Height() + (Height() - ScaleHeight()));
        card.Move(0, 0);
        setLeft(over->Left() + over->Width() / 2 - Width() / 2);
        setTop(over->Top() + over->Height() / 2 - Height() / 2);
        if (&card == cards_[kGeneral]) setTop(Top() - 210);
    };
    place();
    // A window shown before may learn its frame only as it is moved again: placed once more.
    if (ScaleWidth() != card.Width() || ScaleHeight() != card.Height()) place();
    // Raising the card and storing its index belong together, or CurrentCard would name the wrong
    // one. A picture box that is not in cards_ leaves front_ unchanged.
    card.ZOrder(0);
    for (std::size_t i = 0; i < cards_.size(); ++i)
        if (cards_[i] == &card) front_ = i;
}

void frmTolerance::RefreshToleranceUnits() {
    touch();
    const units::cUnitsFunctions& library = CONFIG_MODULE::UnitsLibrary();
    for (forms::Label* label : {alignmentDistanceLabel_, measuredDistanceLabel_, diffDistanceLabel_})
        library.SetDistanceUnitsLabel(*label);
}

void frmTolerance::Signal_Change() {
    const std::string word = vb::UCase(Signal().Text());
    if (word == "UNITS") {
        RefreshToleranceUnits();
    } else if (forms::PictureBox* card = Card(word)) {
        ShowToleranceCard(*card);
    } else {
        TREVAST_MODULE::UnhandledSignal("ToleranceForm", *this);
    }
    // Emptied after the work, so the next word, even the same one again, arrives as a change of
    // the text.
    Signal().setText("");
}
