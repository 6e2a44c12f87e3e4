// The colour palette over a swatch of a form of the test's own: the box table as the form
// lays it out, a box's click, the colour dialog's answer and its cancel, and the palette as
// drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "platform/forms/app.h"
#include "platform/forms/commondialog.h"
#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "platform/com/late.h"
#include "platform/gdi/image.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/win/resources.h"
#include "vanilla/mainwin/frmBitmaps.h"
#include "vanilla/mainwin/frmColorPalette.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace forms = platform::forms;
namespace ui = platform::ui;

// An opener's form with the swatch whose colour the palette edits.
class frmSwatchOwner : public forms::Form {
public:
    explicit frmSwatchOwner(forms::Module& module) : Form("frmSwatchOwner", module) {}
    // The label pointer is null until createControls has run. The comma operator runs touch()
    // first and only then dereferences the pointer.
    forms::Label& swatch() { return touch(), *swatch_; }

protected:
    void createControls() override {
        swatch_ = &add<forms::Label>("lblSwatch");
        swatch_->Move(120, 120, 375, 375);
        // None of the sixteen palette boxes has this colour, so a box's write to the swatch always
        // shows. A later Load puts it back, which the dialog test counts on at its end.
        swatch_->setBackColor(0x123456);
    }

private:
    forms::Label* swatch_ = nullptr;
};

class ColourPalette : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        owner = std::make_unique<frmSwatchOwner>(forms::ThisModule());
        owner->Load();
        // ColourTarget is a plain pointer into the owner's form, so it can be set only once Load
        // has made the swatch.
        TREVAST_MODULE::ColourTarget = &owner->swatch();
    }
    // The order matters: the palette goes first, then the target is cleared while the label it
    // points to still exists, and only then is the owner unloaded and destroyed. Otherwise
    // ColourTarget would dangle.
    void TearDown() override {
        if (Palette().loaded()) Palette().Unload();
        TREVAST_MODULE::ColourTarget = nullptr;
        owner->Unload();
        owner.reset();
        MainWindowTest::TearDown();
    }
    frmColorPalette& Palette() { return forms::ThisModule().instance<frmColorPalette>(); }
    std::unique_ptr<frmSwatchOwner> owner;
};

TEST_F(ColourPalette, EachBoxGivesItsColourAndCloses) {
    // Boxes are numbered down each column, 480 apart both ways. Box i from 0 to 11 has left 1080 +
    // 480 * (i / 2) and top 120 + 480 * (i % 2), so box 7 is at 2520, 600. Boxes 12 to 15 fill the
    // two columns to the left of these. Colours carry red in the low byte, so 0x0000FF is red.
    struct Case {
        std::int16_t index;
        double left, top;
        std::int32_t colour;
    } cases[] = {
        {12, 120, 120, 0xFFFFFF}, {13, 120, 600, 0xC0C0C0}, {14, 600, 120, 0x808080}, {15, 600, 600, 0x000000},
        {0, 1080, 120, 0x0000FF}, {1, 1080, 600, 0x000080}, {2, 1560, 120, 0x00FFFF}, {3, 1560, 600, 0x008080},
        {4, 2040, 120, 0x00FF00}, {5, 2040, 600, 0x008000}, {6, 2520, 120, 0xFFFF00}, {7, 2520, 600, 0x808000},
        {8, 3000, 120, 0xFF0000}, {9, 3000, 600, 0x800000}, {10, 3480, 120, 0xFF00FF}, {11, 3480, 600, 0x800080},
    };
    for (const Case& c : cases) {
        // Resetting the swatch means the check after the click passes only if this very click
        // wrote the colour.
        owner->swatch().setBackColor(0x123456);
        // A click unloads the palette, so each pass shows it again and fetches its box afresh; the
        // box reference is not used after the click.
        Palette().Show();
        forms::Label& box = Palette().lblColorBox()(c.index);
        EXPECT_EQ(box.Left(), c.left) << c.index;
        EXPECT_EQ(box.Top(), c.top) << c.index;
        EXPECT_EQ(box.Width(), 375) << c.index;
        EXPECT_EQ(box.Height(), 375) << c.index;
        EXPECT_EQ(box.BackColor(), c.colour) << c.index;
        box.Click.raise(c.index);
        EXPECT_EQ(owner->swatch().BackColor(), c.colour) << c.index;
        EXPECT_FALSE(Palette().loaded()) << c.index;
    }
    // Close leaves the colour as it was.
    Palette().Show();
    // Box 10 stands in the rightmost column, at 3480, so Close lies beyond that column's left
    // edge.
    EXPECT_GT(Palette().cmdClose().Left(), Palette().lblColorBox()(10).Left());
    EXPECT_EQ(Palette().cmdCustom().Top(), 600);
    Palette().cmdClose().setValue(true);
    EXPECT_FALSE(Palette().loaded());
    // This is the colour of box 11, the last case of the loop.
    EXPECT_EQ(owner->swatch().BackColor(), 0x800080);
}

TEST_F(ColourPalette, TheColourDialogStartsFromTheTargetsColour) {
    // The answer is queued beforehand because the dialog is asked and answered inside the button's
    // setValue.
    boxes().expectColorDialog(ui::ColorDialogAnswer::choose(0x3366CC));
    Palette().Show();
    Palette().cmdCustom().setValue(true);
    ASSERT_EQ(boxes().colorDialogs().size(), 1u);
    const ui::ColorDialogRequest& asked = boxes().colorDialogs()[0];
    EXPECT_EQ(asked.title, "Extended Colours");
    EXPECT_EQ(asked.color, 0x123456u);
    EXPECT_TRUE(asked.startFromColor);
    EXPECT_TRUE(asked.customOpen);
    EXPECT_EQ(owner->swatch().BackColor(), 0x3366CC);
    EXPECT_FALSE(Palette().loaded());

    // A cancel gives the colour back as it was.
    boxes().expectColorDialog(ui::ColorDialogAnswer::cancel());
    Palette().Show();
    Palette().cmdCustom().setValue(true);
    // An unchanged colour alone would also fit a dialog that never opened; the emptied queue shows
    // that the cancel was really used.
    EXPECT_EQ(boxes().pendingColorDialogs(), 0u);
    EXPECT_EQ(owner->swatch().BackColor(), 0x3366CC);
    EXPECT_FALSE(Palette().loaded());

    // An opener that went while the palette was up is left alone.
    Palette().Show();
    owner->Unload();
    Palette().lblColorBox()(3).Click.raise(3);
    EXPECT_FALSE(Palette().loaded());
    owner->Load();
    TREVAST_MODULE::ColourTarget = &owner->swatch();

    // The target is taken again when the palette comes up for another opener.
    TREVAST_MODULE::ColourTarget = nullptr;
    Palette().Show();
    Palette().lblColorBox()(12).Click.raise(12);
    // The palette came up with no target, so the white of box 12 goes nowhere. The swatch shows
    // its starting colour, not 0x3366CC, because the owner was reloaded above.
    EXPECT_EQ(owner->swatch().BackColor(), 0x123456);
}

TEST_F(ColourPalette, ThePaletteAsDrawn) {
    Palette().Show();
    // Pending events are handled before the picture is grabbed, so that outstanding painting can
    // take place.
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(Palette().widget()),
                                                 "colour_palette"));
}

// The picture holder: every named picture, drawn, of its table's size, held as the form's
// module resources; it is never shown.
class PictureHolder : public mainwin_testing::MainWindowTest {};

TEST_F(PictureHolder, HoldsEveryNamedPicture) {
    const char* const names[] = {
        "picSymPalEdit", "picRaster", "imgCheck", "picDontUseGPS", "picToggleselectionGesture", "picCards",
        "picClosedrightangleGesture", "picTriangle", "picJoinGesture", "picArc", "imgTickBox", "imgDunnoBox",
        "imgDragFrom", "picHelpGesture", "imgPadlockOld", "imgSrcTypes", "picDrawtools", "picUseGps",
        "picDimension", "picMenuItem", "picLine", "picArea", "picCutGesture", "picMenu", "picFloatingviewGesture",
        "imgAcceptBox", "imgNoDrag", "imgDimE", "imgDimD", "imgCheckBox", "picCloseGesture", "picText",
        "imgChain", "picDeleteGesture", "picVertexfilterGesture", "imgClkFace", "picUndoGesture", "imgNone",
        "picDimensionGesture", "imgCheckBoxOld", "picVCR", "imgDragTo", "imgRejectBox", "pictoolbar",
        "picCopyGesture", "picPoint", "imgFeatureClasses", "picMergeGesture", "imgPadlock"};
    frmBitmaps& holder = forms::ThisModule().instance<frmBitmaps>();
    holder.Load();
    EXPECT_FALSE(holder.Visible());
    // Only the count is compared with the table here; the names themselves are looked up one by
    // one further down.
    ASSERT_EQ(frmBitmaps::kHeldPictureCount, std::size(names));
    const platform::win::HINSTANCE module = platform::win::GetModuleHandle(frmBitmaps::kResourceModule);
    ASSERT_NE(module, 0u);
    // A set drops duplicates, so two pictures sharing a resource id would leave it smaller than
    // the list of names.
    std::set<int> ids;
    for (std::size_t i = 0; i < frmBitmaps::kHeldPictureCount; ++i) {
        const frmBitmaps::HeldPicture& held = frmBitmaps::kHeldPictures[i];
        ids.insert(held.id);
        EXPECT_TRUE(platform::win::findBitmapResource(module, held.id).has_value()) << held.name;
    }
    EXPECT_EQ(ids.size(), std::size(names));
    for (const char* name : names) {
        const std::string n = name;
        forms::Control& control = holder.Controls(n);
        // rfind with position 0 tests the prefix only: "imgCheck" must be an Image, "pictoolbar" a
        // PictureBox.
        EXPECT_EQ(control.typeName(), n.rfind("img", 0) == 0 ? "Image" : "PictureBox") << n;
        const platform::gdi::Image& picture = holder.Picture(n);
        ASSERT_FALSE(picture.isNull()) << n;
        EXPECT_GE(picture.width(), 13) << n;
        EXPECT_GE(picture.height(), 13) << n;
    }
    // The strips hold their icons side by side; list controls take them as picture objects.
    EXPECT_EQ(holder.Picture("IMGSRCTYPES").width(), 5 * 16);
    EXPECT_EQ(holder.Picture("imgFeatureClasses").height(), 15);
    EXPECT_EQ(holder.Picture("imgTickBox").width(), 13);
    const platform::com::Variant strip = holder.PictureObject("imgSrcTypes");
    // The variant's type must be known before pdispVal is read, hence the assertion that stops the
    // test.
    ASSERT_EQ(strip.vt, platform::com::VT_DISPATCH);
    // Picture objects measure in hundredths of a millimetre, 2540 to the inch: 80 * 2540 / 96 is
    // 2116.67. CLng would round that to 2117, so Width itself already drops the fraction.
    EXPECT_EQ(platform::vb::CLng(platform::com::Late(strip.pdispVal).get("Width")), 2116);  // 80 pixels at 96 dpi
    EXPECT_THROW(holder.Picture("picNoSuchThing"), platform::vb::VbError);
    // An unknown name throws from Picture, but PictureObject answers it with an empty variant.
    EXPECT_EQ(holder.PictureObject("picNoSuchThing").vt, platform::com::VT_EMPTY);
    holder.Unload();
}

}  // namespace
