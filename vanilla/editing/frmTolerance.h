// The tolerance window: a survey measurement or a construction that is out of tolerance is
// shown on the card of its kind of check, and the user goes on with it or not. The nine cards
// are picture boxes stacked at the window's corner; a word in the Signal box brings one to the
// front, fits the window to it and centres it over aForm. Every end of the window leaves an
// answer in the main module's ToleranceAccepted: a button its own, the close box and an unload
// while shown Cancel, so an earlier Accept never answers a later check.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace platform::forms {
class Module;
}

class frmTolerance : public platform::forms::Form {
public:
    explicit frmTolerance(platform::forms::Module& module);

    // The words that bring a card to the front, in the order of the cards.
    static constexpr std::array<std::string_view, 9> CardNames = {
        "Intersection", "Centroid", "Plus", "Baseline", "Rectangle", "Alignment", "General", "Offset", "Parallel"};

    // The card a word brings to the front (compared in upper case); null for any other word.
    platform::forms::PictureBox* Card(std::string_view word);
    // The word of the card in front: the one last brought there, at load the one on top of
    // the stack (the parallel card).
    std::string CurrentCard();
    // A card's button by name ("Command11", "cmdExbApply", ...); 9 when there is none.
    platform::forms::CommandButton& Button(std::string_view name);

    // The alignment card's values, filled by the caller before the card is selected, and
    // their unit captions.
    platform::forms::Label& alignmentLabel();
    platform::forms::Label& measurementLabel();
    platform::forms::Label& differenceLabel();
    platform::forms::Label& alignmentDistanceLabel();
    platform::forms::Label& measuredDistanceLabel();
    platform::forms::Label& diffDistanceLabel();

    // The answers every button gives before it hides the window.
    static void AcceptTolerance();
    static void RejectTolerance();
    // Fits the window to the card, centres it over aForm (the general card 210 twips higher)
    // and brings the card to the front.
    void ShowToleranceCard(platform::forms::PictureBox& card);
    // The three unit captions name the current distance unit.
    void RefreshToleranceUnits();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    std::array<platform::forms::PictureBox*, CardNames.size()> cards_{};
    std::size_t front_ = CardNames.size() - 1;
    platform::forms::Label* alignmentLabel_ = nullptr;
    platform::forms::Label* measurementLabel_ = nullptr;
    platform::forms::Label* differenceLabel_ = nullptr;
    platform::forms::Label* alignmentDistanceLabel_ = nullptr;
    platform::forms::Label* measuredDistanceLabel_ = nullptr;
    platform::forms::Label* diffDistanceLabel_ = nullptr;
};
