// What the caption-less pop-ups and the dialogs with cards need of a form: no border, a key
// seen before the focused control, a deactivation whatever window takes over, screen points
// of a control; and how a tree with images, a tab strip and a slider look together.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "forms_testing.h"
#include "platform/forms/app.h"
#include "platform/forms/packages.h"
#include "platform/forms/slider.h"
#include "platform/gdi/image_qt.h"
#include "platform/testing/golden.h"
#include "platform/win/loop.h"

namespace formstest {
namespace {

using FormPopupTest = FormsTest;

// Several of these can share one log, so each entry starts with the form's name. The border is a
// plain member that the tests set before the form loads; left alone it is 0, no border.
struct frmPopup : Form {
    frmPopup(Module& m, Log& log, std::string name = "frmPopup") : Form(std::move(name), m), log_(log) {}
    std::int16_t border = 0;
    TextBox* txt = nullptr;

protected:
    std::int16_t designBorderStyle() const override { return border; }
    void createControls() override {
        txt = &add<TextBox>("txtWidth");
        txt->Move(150, 150, 1500, 300);
        txt->KeyPress = [this](std::int16_t& a) { log_.push_back(name() + " txt KeyPress " + std::to_string(a)); };
    }
    void Form_Deactivate() override { log_.push_back(name() + " Deactivate"); }
    void Form_KeyDown(std::int16_t& code, std::int16_t shift) override {
        log_.push_back(name() + " KeyDown " + std::to_string(code) + " " + std::to_string(shift));
        // The code comes by reference, so clearing it here tells the caller that the key is used
        // up. 9 is Tab and a shift of 2 is Ctrl alone.
        if (code == 9 && shift == 2) code = 0;  // Ctrl+Tab: the form's own
    }

private:
    const std::string& name() const { return Name(); }
    Log& log_;
};

// Delivers the key straight to the widget and returns once it is handled, so the log can be
// checked at once. The text is what makes a character: without it, as for Ctrl+Tab, there is only
// a key.
void press(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &e);
}

TEST_F(FormPopupTest, ABorderlessModalFormStandsAtItsScreenTwips) {
    frmPopup f(module, log);
    // These starting values differ from the expected ones, so the test fails if the hook never
    // runs.
    QRect shown;
    bool frameless = false;
    std::int16_t border = -1;
    // The hook runs while the modal form is up and stands in for the user. It reads the window's
    // state there and then hides the form, which is what lets the modal Show return.
    const ModalShowHook previous = setModalShowHook([&](Form& up) {
        shown = up.widget()->geometry();
        frameless = up.widget()->windowFlags().testFlag(Qt::FramelessWindowHint);
        border = fromVariant<std::int16_t>(up.get("BorderStyle"));
        up.Hide();
    });
    f.Move(1500, 750, 3000, 1500);
    f.Show(ShowMode::Modal);
    // The hook holds references to this test's locals, so the previous one is put back before they
    // go.
    setModalShowHook(previous);
    EXPECT_TRUE(frameless);
    EXPECT_EQ(border, 0);
    // At 15 twips to the pixel, 1500, 750, 3000 and 1500 become 100, 50, 200 and 100.
    EXPECT_EQ(shown, QRect(100, 50, 200, 100)) << "no frame: the window is where its twips say";
    frmPopup framed(module, log, "frmFramed");
    framed.border = 2;
    framed.Load();
    EXPECT_FALSE(framed.widget()->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(FormPopupTest, KeyPreviewGivesTheFormTheKeyFirst) {
    frmPopup f(module, log);
    f.Show();
    QApplication::setActiveWindow(f.widget());
    f.txt->widget()->setFocus();
    QApplication::processEvents();
    // The rest depends on the text box really having the focus, so the test stops here if it has
    // not.
    ASSERT_EQ(QApplication::focusWidget(), f.txt->widget());
    QWidget* edit = QApplication::focusWidget();
    press(edit, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(log, (Log{"frmPopup txt KeyPress 97"})) << "without KeyPreview the form sees nothing";
    log.clear();
    f.put("KeyPreview", Variant(true));
    press(edit, Qt::Key_A, Qt::NoModifier, "a");
    press(edit, Qt::Key_Tab, Qt::ControlModifier);
    // The first key gives both entries: KeyDown carries the key code 65 of the A key, KeyPress the
    // character 97 of the small letter. Ctrl+Tab ends at the form, which clears its code.
    EXPECT_EQ(log, (Log{"frmPopup KeyDown 65 0", "frmPopup txt KeyPress 97", "frmPopup KeyDown 9 2"}))
        << "a key code set to 0 takes the key";
    EXPECT_EQ(QApplication::focusWidget(), edit) << "Ctrl+Tab moved no focus";
    f.Unload();
    f.Load();
    EXPECT_FALSE(f.KeyPreview()) << "false again at each load";
}

TEST_F(FormPopupTest, DeactivateOnceWhicheverWindowTakesOver) {
    frmPopup a(module, log, "frmA"), b(module, log, "frmB");
    // Both forms get a frame before they are first shown; the default would make them borderless.
    a.border = b.border = 2;
    a.Show();
    QApplication::setActiveWindow(a.widget());
    QApplication::processEvents();
    // Drops what showing and activating the first form logged, so only its loss of activation is
    // compared.
    log.clear();
    b.Show();
    QApplication::setActiveWindow(b.widget());
    QApplication::processEvents();
    EXPECT_EQ(log, (Log{"frmA Deactivate"})) << "another form";
    log.clear();
    // A bare Qt widget that no Form object owns, so the loss has to be noticed without another
    // form becoming active.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    EXPECT_EQ(log, (Log{"frmB Deactivate"})) << "a window that is no form";
    log.clear();
    QApplication::setActiveWindow(b.widget());
    QApplication::processEvents();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    EXPECT_EQ(log, Log{}) << "once per loss: it was not the active form again";
}

TEST_F(FormPopupTest, AControlsClientPointOnTheScreen) {
    frmPopup f(module, log);
    f.border = 2;
    f.Move(0, 0, 4000, 3000);
    f.Show();
    int x = 5, y = 7;
    // The point is converted in place: x and y go in as client pixels of the control and come out
    // as screen pixels.
    ASSERT_TRUE(ClientToScreen(*f.txt, x, y));
    const QPoint at = f.txt->widget()->mapToGlobal(QPoint(5, 7));
    EXPECT_EQ(QPoint(x, y), at);
    int px = 0, py = 0;
    ParentClientToScreen(*f.txt, px, py);
    // The same point by another way: the parent's client origin on the screen, plus the control's
    // position in its parent, plus the offset of 5, 7.
    EXPECT_EQ(QPoint(x, y), QPoint(px, py) + f.txt->widget()->pos() + QPoint(5, 7));
}

TEST_F(FormPopupTest, ATreeWithImagesATabStripAndASliderLookAsTheGolden) {
    frmBare f(module);
    f.Load();
    f.setCaption("Layers");
    auto& iml = f.add<ImageList>("iml");
    // Makes a 16 by 16 picture with a diagonal from 3,3 to 12,12, so that a swapped colour or a
    // mirrored image would show in the golden.
    auto picture = [](QRgb fill, QRgb mark) {
        QImage i(16, 16, QImage::Format_RGB32);
        i.fill(fill);
        for (int k = 3; k < 13; ++k) i.setPixel(k, k, mark);
        return platform::gdi::toImage(i);
    };
    iml.add("L1", picture(qRgb(200, 40, 40), qRgb(255, 255, 255)));
    iml.add("G7", picture(qRgb(40, 40, 200), qRgb(255, 255, 0)));
    auto& ts = f.add<TabStrip>("tabCards");
    auto& tv = f.add<TreeView>("tvwLayers");
    auto& sld = f.add<Slider>("sldPriority");
    tv.setImageList(&iml);
    // The first "G7" is the node's own key, the last one names the picture in the image list. The
    // nodes below share the picture "L1" but have keys of their own.
    TreeNode& group = tv.addNode(nullptr, TreeView::tvwLast, "G7", "Roads", "G7");
    tv.addNode(&group, TreeView::tvwChild, "L1a", "Motorways", "L1");
    tv.addNode(&group, TreeView::tvwChild, "L1b", "Lanes", "L1");
    tv.addNode(nullptr, TreeView::tvwLast, "L1c", "Buildings", "L1");
    // Opened so that the two child nodes and their images are in the picture as well.
    group.setExpanded(true);
    ts.Tabs().Add(0, "gen", "General");
    ts.Tabs().Add(0, "sty", "Style");
    sld.setMax(10);
    sld.setTickFrequency(1);
    sld.setValue(4);
    f.Move(0, 0, 6000, 4500);
    ts.Move(150, 150, 5550, 3300);
    // The tree is placed by the strip's client area, so the strip must have its final size first.
    // Both are controls of the form; the strip does not contain the tree.
    tv.Move(ts.ClientLeft() + 60, ts.ClientTop() + 60, 3000, 2400);
    // The strip ends at 150 + 3300 = 3450 twips, so the slider at 3600 stays clear of it.
    sld.Move(150, 3600, 5550, 450);
    f.Show();
    // Lets pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(f.widget()),
                                                 "forms_tree_tabs_slider"));
}

}  // namespace
}  // namespace formstest
