// The tolerance window: a measurement that does not agree with the map within tolerance is
// shown on the card of its kind of check, and the user accepts or rejects it. So far its cards
// as named pages (a word in the Signal box shows the card of that name, the others hidden),
// the alignment card's three labels, and the two buttons whose close sets the main module's
// ToleranceAccepted; what the other cards show comes with the construction checks.
#pragma once

#include <array>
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

    // The cards by the words that show them.
    static constexpr std::array<std::string_view, 9> CardNames = {
        "Baseline", "Offset", "Plus", "Rectangle", "General", "Alignment", "Intersection", "Centroid", "Parallel"};

    // The card of that name ("fra" and the word); null for a word that names none.
    platform::forms::Frame* Card(std::string_view name);
    // The name of the card shown; empty while none is (at load).
    const std::string& CurrentCard() const { return currentCard_; }

    platform::forms::Label& alignmentLabel();
    platform::forms::Label& measurementLabel();
    platform::forms::Label& differenceLabel();
    platform::forms::CommandButton& cmdAccept();
    platform::forms::CommandButton& cmdReject();

protected:
    void createControls() override;
    void Form_Load() override;
    // The close box rejects the measurement.
    void Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) override;
    void Signal_Change() override;

private:
    void Close(bool accepted);

    std::array<platform::forms::Frame*, CardNames.size()> cards_{};
    platform::forms::Label* alignmentLabel_ = nullptr;
    platform::forms::Label* measurementLabel_ = nullptr;
    platform::forms::Label* differenceLabel_ = nullptr;
    platform::forms::CommandButton* cmdAccept_ = nullptr;
    platform::forms::CommandButton* cmdReject_ = nullptr;
    std::string currentCard_;
};
