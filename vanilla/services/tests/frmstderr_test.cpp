#include "vanilla/services/frmStdErr.h"

#include <QColor>
#include <QImage>

#include "vanilla/services/tests/vanilla_testing.h"

namespace {

using FrmStdErrTest = vanilla_testing::AppTest;

TEST_F(FrmStdErrTest, ControlsAsDesigned) {
    frmStdErr d(platform::forms::ThisModule());
    d.Load();
    // Loading gives it the application's title.
    EXPECT_EQ(d.Caption(), platform::vb::App().Title());
    const struct {
        std::string control, caption;
    } labels[] = {
        {"lblMessage", "An error has occurred in the application. Please report this to your system administrator."},
        {"Label2", "Error:       "},
        {"Label3", "Module:    "},
        {"Label1", "Routine:"},
        {"lblDescription", ""},
        {"lblModule", ""},
        {"lblRoutine", ""},
    };
    for (const auto& l : labels)
        EXPECT_EQ(platform::forms::fromVariant<std::string>(d.Controls(l.control).get("Caption")), l.caption)
            << l.control;
    EXPECT_EQ(d.Label2().Left(), 120);
    EXPECT_EQ(d.lblDescription().Left(), 855);
    EXPECT_EQ(d.cmd().Count(), 1);
    EXPECT_EQ(d.cmd()(0).Caption(), frmStdErr::kDesignCaption);
    EXPECT_EQ(d.cmd()(0).Width(), 855);
    EXPECT_EQ(d.cmd()(0).Height(), 375);
    EXPECT_EQ(d.cmd()(0).Container(), &d.Panel3D2());
    EXPECT_EQ(d.Panel3D2().Container(), &d.pnlBottomStuff());
    EXPECT_EQ(d.linTopOfDetail().Count(), 2);
    // The exclamation icon: a black mark on a yellow disc.
    EXPECT_EQ(d.picIcon().Width(), 480);
    const QImage& icon = d.picIcon().image();
    EXPECT_EQ(icon.pixelColor(16, 3), QColor(255, 255, 0));
    EXPECT_EQ(icon.pixelColor(16, 10), QColor(0, 0, 0));
    EXPECT_EQ(icon.pixelColor(16, 21), QColor(255, 255, 0));
    EXPECT_EQ(icon.pixelColor(16, 24), QColor(0, 0, 0));
    d.Unload();
}

}  // namespace
