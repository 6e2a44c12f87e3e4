// The progress window: a heading, the current message, a progress bar below it and a Cancel
// button that shows only when the operation can be cancelled. It lays itself out whenever the
// message changes or the window is resized: the bar 25 twips below the message and the window
// 170 twips below the bar (and below the Cancel button while that shows). The two invisible
// lines mark the bottom of the inner area with and without the button; the progress services
// size the window from them.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace panelkit {
class ObProgressBar;
}
namespace platform::forms {
class Module;
}

class frmPleaseWait : public platform::forms::Form {
public:
    explicit frmPleaseWait(platform::forms::Module& module);

    // The controls, made at each load (each touches the form first).
    platform::forms::Label& Label1();
    platform::forms::Label& lblMessage();
    panelkit::ObProgressBar& panProgress();
    platform::forms::CommandButton& cmdCancel();
    platform::forms::LineShape& linCancelVisible();
    platform::forms::LineShape& linCancelHidden();

    // Places the bar below the message and sizes the window to it; does nothing when it is
    // running already (the height it sets raises Resize again).
    void PleaseWaitLayout();

    // Outer height less inner height, in whole pixels (the inner height is whole pixels, the
    // outer one as set).
    double FrameHeight();

    // The gaps of the layout, in twips.
    static constexpr double kBarGap = 25;
    static constexpr double kBottomGap = 170;

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(std::int16_t& cancel) override;

private:
    bool laying_ = false;
    struct Made {
        platform::forms::Label* Label1 = nullptr;
        platform::forms::Label* lblMessage = nullptr;
        panelkit::ObProgressBar* panProgress = nullptr;
        platform::forms::CommandButton* cmdCancel = nullptr;
        platform::forms::LineShape* linCancelVisible = nullptr;
        platform::forms::LineShape* linCancelHidden = nullptr;
    } c_;
};
