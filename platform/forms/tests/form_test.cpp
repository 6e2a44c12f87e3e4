// Forms: the life cycle and its events, the Forms collection, geometry in twips, late
// binding, the signal box, owners.
#include <cmath>
#include <filesystem>
#include <string>
#include <type_traits>
#include <utility>

#include <QCloseEvent>
#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QMouseEvent>

#include "forms_testing.h"
#include "platform/forms/usercontrol.h"
#include "platform/testing/testing.h"
#include "platform/vb/error.h"
#include "platform/window/window.h"

namespace formstest {
namespace {

// A form that logs every event; Load sets Tag as the components' forms do.
class frmLog : public Form {
public:
    frmLog(Module& m, Log& log, std::string name = "frmLog") : Form(std::move(name), m), log_(log) {}
    std::int16_t refuse = 0;        // Cancel answered by QueryUnload
    std::int16_t refuseUnload = 0;  // Cancel answered by Unload
    std::function<void()> onResize;

protected:
    void createControls() override { log_.push_back("controls"); }
    void Form_Initialize() override { log_.push_back("Initialize"); }
    void Form_Load() override {
        log_.push_back("Load");
        setTag("CANCEL");
    }
    void Form_Resize() override {
        log_.push_back("Resize");
        if (onResize) onResize();
    }
    void Form_Activate() override { log_.push_back("Activate"); }
    void Form_Deactivate() override { log_.push_back("Deactivate"); }
    void Form_GotFocus() override { log_.push_back("GotFocus"); }
    void Form_QueryUnload(std::int16_t& cancel, std::int16_t mode) override {
        log_.push_back("QueryUnload " + std::to_string(mode));
        cancel = refuse;
    }
    void Form_Unload(std::int16_t& cancel) override {
        log_.push_back("Unload");
        cancel = refuseUnload;
    }

private:
    Log& log_;
};

using FormLifeTest = FormsTest;

// A form that counts its client area's paints.
class frmPaints : public Form {
public:
    explicit frmPaints(Module& m) : Form("frmPaints", m) {}
    int paints = 0;

protected:
    void Form_Paint() override { ++paints; }
};

TEST_F(FormLifeTest, EachPaintOfTheClientAreaRaisesPaint) {
    frmPaints f(module);
    f.Move(0, 0, 3000, 2000);
    f.Show();
    doEvents();
    const int before = f.paints;
    f.clientWidget()->repaint();
    EXPECT_EQ(f.paints, before + 1);
    f.Unload();
}

TEST_F(FormLifeTest, FirstTouchLoadsOnceThenShowRaisesResizeActivateGotFocus) {
    frmLog f(module, log);
    EXPECT_FALSE(f.loaded());
    EXPECT_EQ(f.Tag(), "CANCEL");  // the touch loads
    EXPECT_EQ(f.Caption(), "frmLog");
    f.Show();
    f.Show();  // already shown and active: nothing
    EXPECT_EQ(log, (Log{"Initialize", "controls", "Load", "Resize", "Activate", "GotFocus"}));
    EXPECT_TRUE(f.Visible());
}

TEST_F(FormLifeTest, CloseBoxUnloadsWithModeZeroUnlessRefused) {
    frmLog f(module, log);
    f.Show();
    f.refuse = 1;
    log.clear();
    f.widget()->close();
    EXPECT_EQ(log, (Log{"QueryUnload 0"}));
    EXPECT_TRUE(f.loaded());
    EXPECT_TRUE(f.widget()->isVisible());

    f.refuse = 0;
    f.refuseUnload = 1;  // Unload's own Cancel refuses too
    log.clear();
    f.widget()->close();
    EXPECT_EQ(log, (Log{"QueryUnload 0", "Unload"}));
    EXPECT_TRUE(f.loaded());

    f.refuseUnload = 0;
    log.clear();
    f.widget()->close();
    EXPECT_EQ(log, (Log{"QueryUnload 0", "Unload"}));
    EXPECT_FALSE(f.loaded());
    EXPECT_EQ(f.widget(), nullptr);
}

TEST_F(FormLifeTest, CodeUnloadGivesModeOneDestroysControlsAndATouchReloads) {
    frmLog f(module, log);
    f.setTag("OK");
    TextBox& signal = f.Signal();
    QPointer<QWidget> box = signal.widget();
    log.clear();
    EXPECT_TRUE(f.Unload());
    EXPECT_EQ(log, (Log{"QueryUnload 1", "Unload"}));
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(module.Forms().Count(), 0);
    log.clear();
    // Reading Tag reloads: Load runs again (Initialize does not) and sets it again.
    EXPECT_EQ(f.Tag(), "CANCEL");
    EXPECT_EQ(log, (Log{"controls", "Load"}));
    EXPECT_TRUE(f.Unload());
    EXPECT_TRUE(f.Unload());  // an unloaded form unloads quietly
}

TEST_F(FormLifeTest, FormsInLoadOrderPerModuleAndLiveWhileWalked) {
    platform::vb::AppObject otherApp("/tmp/forms_other_module.so");
    Module other(otherApp);
    frmLog a(module, log, "frmA"), b(module, log, "frmB"), c(module, log, "frmC"), x(other, log, "frmX");
    c.Load();
    a.Load();
    x.Load();
    b.Load();
    ASSERT_EQ(module.Forms().Count(), 3);
    EXPECT_EQ(module.Forms().Item(0).Name(), "frmC");
    EXPECT_EQ(module.Forms().Item(1).Name(), "frmA");
    EXPECT_EQ(module.Forms().Item(2).Name(), "frmB");
    EXPECT_EQ(other.Forms().Count(), 1);
    // Unloading all but one while walking re-examines the same index after an unload.
    std::int16_t i = 0;
    while (i < module.Forms().Count()) {
        Form& f = module.Forms().Item(i);
        if (f.Name() != "frmA") f.Unload();
        else ++i;
    }
    ASSERT_EQ(module.Forms().Count(), 1);
    EXPECT_EQ(module.Forms().Item(0).Name(), "frmA");
    EXPECT_THROW(module.Forms().Item(1), platform::vb::VbError);
    EXPECT_GE(doEvents(), 2);  // frmA and frmX (and any other test's forms) are open
}

TEST_F(FormLifeTest, DefaultInstanceIsOneObjectThatLoadsOnTouch) {
    struct frmMain : Form {
        explicit frmMain(Module& m) : Form("frmMain", m) {}
    };
    frmMain& f = module.instance<frmMain>();
    EXPECT_EQ(&f, &module.instance<frmMain>());
    EXPECT_FALSE(f.loaded());
    f.setCaption("Main");
    EXPECT_TRUE(f.loaded());
    EXPECT_EQ(module.Forms().Count(), 1);
}

TEST_F(FormLifeTest, SizeSetInsideResizeRaisesItAgain) {
    frmLog f(module, log);
    f.Show();
    int depth = 0;
    f.onResize = [&] {
        if (++depth == 1) f.setWidth(6000);
    };
    log.clear();
    f.setWidth(5000);
    EXPECT_EQ(log, (Log{"Resize", "Resize"}));
    EXPECT_EQ(f.Width(), 6000);
    log.clear();
    f.setWidth(6000);  // no change, no event
    EXPECT_TRUE(log.empty());
}

TEST_F(FormLifeTest, TwipsAreKeptAsSetAndRoundedOnlyForTheWidget) {
    frmLog f(module, log);
    struct Case {
        double twips;
        int pixels;
    };
    for (Case c : {Case{2800, 187}, Case{1440, 96}, Case{15, 1}, Case{7, 0}, Case{8, 1}, Case{4807.5, 321}}) {
        f.Move(0, 0, c.twips, 3000);
        EXPECT_EQ(f.Width(), c.twips);
        EXPECT_EQ(f.widget()->frameGeometry().width(), c.pixels) << c.twips;
    }
    // The frame is what the window manager adds (nothing offscreen): only a difference.
    f.Move(0, 0, 4800, 3600);
    EXPECT_EQ(f.Width() - f.ScaleWidth(), f.widget()->frameGeometry().width() * 15 - f.widget()->width() * 15);
    f.setScaleMode(vbPixels);
    EXPECT_EQ(f.ScaleWidth(), f.widget()->width());
    EXPECT_THROW(f.setScaleMode(2), platform::vb::VbError);
}

TEST_F(FormLifeTest, SavePictureWritesTheWindowAsAPngFile) {
    frmLog f(module, log);
    const std::filesystem::path file = platform::testing::testHome() / "form.png";
    std::string error;
    EXPECT_TRUE(f.SavePicture(file, &error)) << error;  // the call loads the form
    f.Move(0, 0, 4800, 3600);
    f.Show(ShowMode::Modeless);
    ASSERT_TRUE(f.SavePicture(file, &error)) << error;
    const QImage picture(QString::fromStdString(file.string()), "PNG");
    EXPECT_EQ(picture.size(), f.widget()->size());
    EXPECT_FALSE(f.SavePicture(platform::testing::testHome() / "missing" / "form.png", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    f.Unload();
}

TEST_F(FormLifeTest, OwnerChangeKeepsVisibilityAndGeometry) {
    frmLog owner(module, log, "frmOwner"), owned(module, log, "frmOwned");
    owner.Show();
    owned.Move(1500, 1500, 3000, 2400);
    owned.Show();
    const QRect before = owned.widget()->geometry();
    owned.setOwner(&owner);
    EXPECT_EQ(owned.owner(), &owner);
    EXPECT_EQ(owned.widget()->parentWidget(), owner.widget());
    EXPECT_TRUE(owned.widget()->isWindow());
    EXPECT_TRUE(owned.widget()->isVisible());
    EXPECT_EQ(owned.widget()->geometry(), before);
    owned.setOwner(nullptr);
    EXPECT_EQ(owned.widget()->parentWidget(), nullptr);
    EXPECT_TRUE(owned.widget()->isVisible());
    // A hidden form stays hidden.
    owned.Hide();
    owned.setOwner(&owner);
    EXPECT_FALSE(owned.widget()->isVisible());
    // Unloading the owner leaves the owned form without one, its window alive once the
    // owner's has gone.
    owner.Unload();
    EXPECT_EQ(owned.owner(), nullptr);
    doEvents();
    ASSERT_NE(owned.widget(), nullptr);
    EXPECT_EQ(owned.widget()->parentWidget(), nullptr);
    owned.Show();
    EXPECT_TRUE(owned.Visible());
}

TEST_F(FormLifeTest, OwnerAttributeOfTheFormsWindowHandle) {
    namespace win = platform::win;
    frmLog a(module, log, "frmA"), b(module, log, "frmB"), c(module, log, "frmC");
    const win::HWND ha = a.hWnd(), hb = b.hWnd(), hc = c.hWnd();
    ASSERT_NE(ha, 0u);
    EXPECT_NE(ha, hb);
    EXPECT_TRUE(win::IsWindow(hb));
    EXPECT_EQ(win::GetWindowLong(hb, win::GWL_HWNDPARENT), 0);
    // Setting answers the owner it had; reading gives the owner's handle.
    EXPECT_EQ(win::SetWindowLong(hb, win::GWL_HWNDPARENT, ha), 0);
    EXPECT_EQ(b.owner(), &a);
    EXPECT_EQ(b.widget()->parentWidget(), a.widget());
    EXPECT_EQ(b.widget()->windowType(), Qt::Dialog);  // what the X server takes an owner for
    EXPECT_EQ(win::GetWindowLong(hb, win::GWL_HWNDPARENT), static_cast<std::intptr_t>(ha));
    EXPECT_EQ(win::SetWindowLong(hb, win::GWL_HWNDPARENT, hc), static_cast<std::intptr_t>(ha));
    EXPECT_EQ(b.owner(), &c);
    // Owners cannot loop: c may not be owned by b, which it owns, nor by itself.
    win::SetWindowLong(hc, win::GWL_HWNDPARENT, hb);
    win::SetWindowLong(hc, win::GWL_HWNDPARENT, hc);
    EXPECT_EQ(c.owner(), nullptr);
    // A handle that is no form's window leaves the form without an owner.
    EXPECT_EQ(win::SetWindowLong(hb, win::GWL_HWNDPARENT, 0x7fff0001), static_cast<std::intptr_t>(hc));
    EXPECT_EQ(b.owner(), nullptr);
    EXPECT_EQ(b.widget()->parentWidget(), nullptr);
    EXPECT_EQ(b.widget()->windowType(), Qt::Window);
    // The handle ends with the load; a new load has a new one.
    a.Unload();
    EXPECT_FALSE(win::IsWindow(ha));
    EXPECT_EQ(win::GetWindowLong(ha, win::GWL_HWNDPARENT), 0);
    EXPECT_NE(a.hWnd(), ha);
}

TEST_F(FormLifeTest, OwnedFormOutlivesItsOwnersWidget) {
    for (const bool destroy : {false, true}) {
        auto owner = std::make_unique<frmLog>(module, log, "frmOwner");
        frmLog owned(module, log, "frmOwned");
        owner->Show();
        owned.Show(ShowMode::Modeless, owner.get());
        if (destroy) owner.reset();
        else owner->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(owned.loaded());
        EXPECT_EQ(owned.widget()->parentWidget(), nullptr) << destroy;
        EXPECT_TRUE(owned.widget()->isVisible()) << destroy;
    }
}

TEST_F(FormLifeTest, SetFocusActivatesAShownFormOnly) {
    frmLog a(module, log, "frmA"), b(module, log, "frmB");
    EXPECT_EQ(errorOf([&] { a.SetFocus(); }), 5);  // hidden
    a.Show();
    b.Show();
    log.clear();
    a.SetFocus();
    EXPECT_EQ(log, (Log{"Deactivate", "Activate", "GotFocus"}));
}

// --- modal shows ---

// The modal-show hook for one test.
struct ModalHook {
    explicit ModalHook(ModalShowHook hook) : previous(setModalShowHook(std::move(hook))) {}
    ~ModalHook() { setModalShowHook(std::move(previous)); }
    ModalShowHook previous;
};

TEST_F(FormLifeTest, ModalShowReturnsWhenTheFormHidesOrUnloads) {
    for (const bool unload : {false, true}) {
        SCOPED_TRACE(unload ? "unload" : "hide");
        frmLog f(module, log);
        std::vector<Form*> opened;
        ModalHook hook([&](Form& shown) {
            opened.push_back(&shown);
            EXPECT_TRUE(shown.widget()->isVisible());
            EXPECT_TRUE(shown.widget()->isModal());
            // The loop is not running yet: the close is seen by its first turn.
            platform::win::MessageLoop::post([&shown, unload] { unload ? (void)shown.Unload() : shown.Hide(); });
        });
        f.Show(ShowMode::Modal);
        EXPECT_EQ(opened, std::vector<Form*>{&f});
        EXPECT_EQ(f.loaded(), !unload);
        if (!unload) {
            EXPECT_FALSE(f.widget()->isVisible());
            EXPECT_EQ(f.Tag(), "CANCEL");  // a hidden form keeps its values
            // The show is over: a modeless show of the same form is modeless.
            f.Show();
            EXPECT_FALSE(f.widget()->isModal());
        }
    }
}

TEST_F(FormLifeTest, ModalShowOfAShownFormRaises400AndNestedShowsUnwindInOrder) {
    frmLog outer(module, log, "frmOuter"), inner(module, log, "frmInner");
    outer.Show();
    EXPECT_EQ(errorOf([&] { outer.Show(ShowMode::Modal); }), platform::vb::err::AlreadyShown);
    outer.Hide();

    Log order;
    ModalHook hook([&](Form& shown) {
        order.push_back("up " + shown.Name());
        if (&shown == &outer) {
            inner.Show(ShowMode::Modal);  // nests inside the outer show
            order.push_back("inner returned");
            EXPECT_EQ(errorOf([&] { outer.Show(ShowMode::Modal); }), platform::vb::err::AlreadyShown);
            outer.Hide();
        } else {
            shown.Hide();
        }
    });
    outer.Show(ShowMode::Modal);
    EXPECT_EQ(order, (Log{"up frmOuter", "up frmInner", "inner returned"}));
}

TEST_F(FormLifeTest, ModalShowByNameTakesTheStyle) {
    frmLog f(module, log);
    int shows = 0;
    ModalHook hook([&](Form& shown) {
        ++shows;
        shown.Hide();
    });
    f.call("Show", {Variant(std::int16_t(1))});
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(errorOf([&] { f.call("Show", {Variant(std::int16_t(2))}); }), platform::vb::err::InvalidCall);
    f.call("Show", {Variant(std::int16_t(0))});
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(f.Visible());
}

// --- the signal box ---

class frmSignal : public Form {
public:
    frmSignal(Module& m, Log& log) : Form("frmSignal", m), log_(log) {}

protected:
    void Signal_Change() override {
        std::string word = Signal().Text();
        log_.push_back("Change '" + word + "' tag '" + Signal().Tag() + "'");
        if (word.empty()) return;
        if (word == "OUTER") Signal().setText("INNER");  // a nested write, handled at once
        log_.push_back("acted " + word);
        Signal().setText("");
    }

private:
    Log& log_;
};

using SignalTest = FormsTest;

TEST_F(SignalTest, WriteRunsChangeBeforeReturningNestedAndTwice) {
    frmSignal f(module, log);
    f.Signal().setTag("param");
    f.Signal().setText("REFORMAT");
    EXPECT_EQ(log, (Log{"Change 'REFORMAT' tag 'param'", "acted REFORMAT", "Change '' tag 'param'"}));
    log.clear();
    f.Signal().setText("REFORMAT");  // the box was cleared: the same word is handled again
    EXPECT_EQ(log.size(), 3u);
    log.clear();
    f.Signal().setText("OUTER");
    EXPECT_EQ(log, (Log{"Change 'OUTER' tag 'param'", "Change 'INNER' tag 'param'", "acted INNER",
                        "Change '' tag 'param'", "acted OUTER"}));
    // Late-bound from another component, as broadcasts reach it.
    log.clear();
    f.object("Signal").put("Text", Variant::from_utf8("ExecuteCommand"));
    EXPECT_EQ(log.front(), "Change 'ExecuteCommand' tag 'param'");
    EXPECT_FALSE(f.Signal().Visible());
}

// A form knows its controls' names as members, whatever their case, as a late-bound face of
// the form asks before it reaches one.
TEST_F(SignalTest, AFormKnowsItsControlsByName) {
    frmSignal f(module, log);
    f.Signal();
    EXPECT_TRUE(f.hasMember("Signal"));
    EXPECT_TRUE(f.hasMember("signal"));
    EXPECT_FALSE(f.hasMember("txtMissing"));
    EXPECT_EQ(&f.object("SIGNAL"), &f.Signal());
}

TEST_F(SignalTest, FormWithoutSignalBoxAndUncaughtErrors) {
    struct frmNoSignal : Form {
        explicit frmNoSignal(Module& m) : Form("frmNoSignal", m) {}
        bool hasSignalBox() const override { return false; }
    };
    frmNoSignal bare(module);
    const auto signalError = [](Form& form) {
        try {
            form.Signal();
        } catch (const platform::vb::VbError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(signalError(bare), 438);
    // A control of another kind under the name is no signal box either.
    struct frmLabelSignal : Form {
        explicit frmLabelSignal(Module& m) : Form("frmLabelSignal", m) {}
        bool hasSignalBox() const override { return false; }
        void createControls() override { add<Label>("Signal"); }
    };
    frmLabelSignal labelled(module);
    EXPECT_EQ(signalError(labelled), 438);
    // An error a handler lets out goes to the report, not to the writer.
    frmSignal f(module, log);
    std::vector<int> reported;
    auto old = setUncaughtErrorHandler([&](const platform::vb::VbError& e) { reported.push_back(e.number()); });
    f.Signal().Change = [] { platform::vb::raise(5); };
    f.Signal().setText("X");
    EXPECT_EQ(reported, (std::vector<int>{5}));
    setUncaughtErrorHandler(std::move(old));
    EXPECT_EQ(uncaughtReportText(platform::vb::VbError(5)), "Run-time error '5':\n\nInvalid procedure call or argument");
}

}  // namespace
}  // namespace formstest

// --- user controls ---
namespace formstest {
namespace {

// A small user control: a caption and a colour kept in the bag, an event of its own.
class ctlSwatch : public UserControl {
public:
    using UserControl::UserControl;
    std::string caption;
    std::int32_t colour = 0;
    Event<std::int32_t> ColourPicked;
    Log* log = nullptr;

    void pick(std::int32_t c) {
        colour = c;
        PropertyChanged("Colour");
        ColourPicked.raise(indexOrNone(), c);
    }
    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<ctlSwatch>(index); }
    std::string typeName() const override { return "ctlSwatch"; }

protected:
    void UserControl_InitProperties() override {
        log->push_back("InitProperties");
        caption = Extender().Name();
    }
    void UserControl_ReadProperties(const PropertyBag& bag) override {
        log->push_back("ReadProperties");
        caption = fromVariant<std::string>(bag.ReadProperty("Caption", Variant::from_utf8("")));
        colour = fromVariant<std::int32_t>(bag.ReadProperty("Colour", Variant(std::int32_t(0xFFFFFF))));
    }
    void UserControl_WriteProperties(PropertyBag& bag) override {
        log->push_back("WriteProperties");
        bag.WriteProperty("Caption", Variant::from_utf8(caption), Variant::from_utf8(""));
        bag.WriteProperty("Colour", Variant(colour), Variant(std::int32_t(0xFFFFFF)));
    }
    void UserControl_MouseDown(std::int16_t b, std::int16_t, float x, float y) override {
        log->push_back("MouseDown " + std::to_string(b) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    }
    void UserControl_MouseUp(std::int16_t b, std::int16_t, float, float) override {
        log->push_back("MouseUp " + std::to_string(b));
    }
    void UserControl_Click() override { log->push_back("Click"); }
    void UserControl_DblClick() override { log->push_back("DblClick"); }
    void UserControl_Hide() override { log->push_back("Hide"); }
};

using UserControlTest = FormsTest;

TEST_F(UserControlTest, PropertyBagRoundTripWithDefaultsNotWritten) {
    frmBare f(module, "frmHost");
    f.Load();
    auto& sw = f.add<ctlSwatch>("swPen");
    sw.log = &log;
    sw.initNew();
    EXPECT_EQ(sw.caption, "swPen");
    sw.colour = 0xFFFFFF;  // the default: not written
    PropertyBag bag;
    sw.save(bag);
    EXPECT_EQ(bag.count(), 1u);
    EXPECT_TRUE(bag.holds("caption"));  // names in any case
    EXPECT_FALSE(bag.holds("Colour"));

    std::vector<std::int32_t> picked;
    sw.ColourPicked = [&](std::int32_t c) { picked.push_back(c); };
    sw.pick(0x0000FF);
    EXPECT_TRUE(sw.changed("colour"));
    PropertyBag second;
    sw.save(second);
    EXPECT_FALSE(sw.changed());
    EXPECT_EQ(second.count(), 2u);
    EXPECT_EQ(picked, (std::vector<std::int32_t>{0x0000FF}));

    auto& copy = f.add<ctlSwatch>("swCopy");
    copy.log = &log;
    copy.load(second);
    EXPECT_EQ(copy.caption, "swPen");
    EXPECT_EQ(copy.colour, 0x0000FF);
    EXPECT_EQ(log, (Log{"InitProperties", "WriteProperties", "WriteProperties", "ReadProperties"}));
    // Missing names read as their defaults.
    EXPECT_EQ(fromVariant<std::int32_t>(PropertyBag().ReadProperty("Colour", Variant(std::int32_t(7)))), 7);
}

TEST_F(UserControlTest, AmbientAndExtender) {
    frmBare f(module, "frmHost");
    f.Load();
    f.setScaleMode(vbPixels);
    auto& sw = f.add<ctlSwatch>("swPen");
    EXPECT_TRUE(sw.Ambient().UserMode);
    EXPECT_FALSE(sw.Ambient().FontName.empty());
    sw.Extender().Move(10, 20, 30, 40);  // in the form's scale: pixels
    EXPECT_EQ(sw.widget()->geometry(), QRect(10, 20, 30, 40));
    EXPECT_EQ(&sw.Extender().Parent(), &f);
    sw.Extender().setTag("pen");
    EXPECT_EQ(fromVariant<std::string>(f.Controls("swPen").get("Tag")), "pen");
    sw.put("Align", Variant(std::int16_t(1)));
    EXPECT_EQ(sw.Align(), 1);
    EXPECT_THROW(sw.setAlign(9), platform::vb::VbError);
    EXPECT_THROW(sw.Extender().Index(), platform::vb::VbError);
}

TEST_F(UserControlTest, OwnSurfaceInputAndHide) {
    frmBare f(module, "frmHost");
    f.Load();
    auto& sw = f.add<ctlSwatch>("swPen");
    sw.log = &log;
    const auto mouse = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(2, 3), sw.widget()->mapToGlobal(QPointF(2, 3)), Qt::LeftButton, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(sw.widget(), &e);
    };
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    sw.setVisible(false);
    sw.setVisible(false);
    EXPECT_EQ(log, (Log{"MouseDown 1 30 45", "MouseUp 1", "Click", "DblClick", "MouseUp 1", "Hide"}));
}


// --- keys and text metrics ---

// Three buttons (OK the default, Cancel the cancel button), a text box and a label; every
// click and KeyPress goes to the log.
class frmKeys : public Form {
public:
    frmKeys(Module& m, Log& log) : Form("frmKeys", m), log_(log) {}
    CommandButton *ok = nullptr, *cancel = nullptr, *other = nullptr;
    TextBox* txt = nullptr;
    Label* lbl = nullptr;

protected:
    void createControls() override {
        const auto button = [&](const char* name, double left) {
            CommandButton& b = add<CommandButton>(name);
            b.Move(left, 120, 900, 375);
            b.Click = [this, name] { log_.push_back(std::string(name) + " Click"); };
            b.KeyPress = [this, name](std::int16_t& k) { log_.push_back(std::string(name) + " KeyPress " + std::to_string(k)); };
            return &b;
        };
        ok = button("cmdOK", 120);
        cancel = button("cmdCancel", 1200);
        other = button("cmdOther", 2280);
        ok->setDefault(true);
        cancel->setCancel(true);
        txt = &add<TextBox>("txt");
        txt->Move(120, 600, 2000, 300);
        lbl = &add<Label>("lbl");
        lbl->setAutoSize(true);
    }
    void Form_KeyPress(std::int16_t& k) override { log_.push_back("Form KeyPress " + std::to_string(k)); }

private:
    Log& log_;
};

void pressKey(QWidget* target, Qt::Key key, const char* text = "") {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
    QCoreApplication::sendEvent(target, &e);
}

using FormKeysTest = FormsTest;

// A form's window handle is what the win:: calls take; a control's native window id is of
// a type of its own, so handing one where the other belongs does not compile.
TEST_F(FormKeysTest, FormHandlesAndNativeWindowIdsDoNotMix) {
    namespace win = platform::win;
    using platform::forms::Control;
    using platform::forms::NativeWindowId;
    static_assert(std::is_same_v<decltype(std::declval<platform::forms::Form&>().hWnd()), win::HWND>);
    static_assert(std::is_same_v<decltype(std::declval<const Control&>().nativeWindowId()), NativeWindowId>);
    static_assert(!std::is_convertible_v<NativeWindowId, win::HWND>);
    static_assert(!std::is_convertible_v<win::HWND, NativeWindowId>);
    static_assert(!std::is_convertible_v<std::int32_t, NativeWindowId>);
    static_assert(!std::is_invocable_v<decltype(win::IsWindow), NativeWindowId>);
    static_assert(!std::is_invocable_v<decltype(win::SendMessage), NativeWindowId, std::uint32_t, std::uintptr_t,
                                       std::intptr_t>);
    static_assert(!std::is_invocable_v<decltype(win::GetWindowLong), NativeWindowId, int>);
    static_assert(std::is_invocable_v<decltype(win::IsWindow), win::HWND>);

    frmKeys f(module, log);
    f.Show();
    EXPECT_TRUE(win::IsWindow(f.hWnd()));
    ASSERT_NE(f.txt->widget(), nullptr);
    EXPECT_EQ(static_cast<std::int32_t>(f.txt->nativeWindowId()), static_cast<std::int32_t>(f.txt->widget()->winId()));
    EXPECT_NE(static_cast<std::int32_t>(f.txt->nativeWindowId()), 0);
}

TEST_F(FormKeysTest, EnterAndEscapePressTheDefaultAndCancelButtonsAndKeysReachOneHandler) {
    frmKeys f(module, log);
    f.Show();
    // From the text box: Enter is the default button's, Escape the cancel button's.
    f.txt->SetFocus();
    pressKey(f.txt->widget(), Qt::Key_Return);
    pressKey(f.txt->widget(), Qt::Key_Escape);
    EXPECT_EQ(log, (Log{"cmdOK Click", "cmdCancel Click"}));
    // On a focused button Enter presses that button; a letter is the button's KeyPress only.
    log.clear();
    f.other->SetFocus();
    pressKey(f.other->widget(), Qt::Key_Enter);
    pressKey(f.other->widget(), Qt::Key_N, "n");
    EXPECT_EQ(log, (Log{"cmdOther KeyPress 13", "cmdOther Click", "cmdOther KeyPress 110"}));
    // One default button per form; a hidden one takes no Enter.
    f.other->setDefault(true);
    EXPECT_FALSE(f.ok->Default());
    f.other->setVisible(false);
    f.txt->SetFocus();
    log.clear();
    pressKey(f.txt->widget(), Qt::Key_Return);
    EXPECT_TRUE(log.empty());
    // A button counts by its own Visible: inside a hidden container it still takes Enter
    // and Escape, as a tabbed dialog's buttons on a page not shown do; the keys of a box
    // inside a picture box reach the form past it.
    auto& page = f.add<PictureBox>("picPage");
    auto& shown = f.add<PictureBox>("picShown");
    f.txt->setContainer(shown);
    f.other->setVisible(true);
    f.other->setContainer(page);
    f.cancel->setContainer(page);
    page.setVisible(false);
    f.txt->SetFocus();
    pressKey(f.txt->widget(), Qt::Key_Return);
    pressKey(f.txt->widget(), Qt::Key_Escape);
    EXPECT_EQ(log, (Log{"cmdOther Click", "cmdCancel Click"}));
    log.clear();
    // With no control focused the form itself takes the character.
    struct frmTyped : Form {
        frmTyped(Module& m, Log& l) : Form("frmTyped", m), log(l) {}
        void Form_KeyPress(std::int16_t& k) override { log.push_back("Form KeyPress " + std::to_string(k)); }
        Log& log;
    } typed(module, log);
    typed.Show();
    pressKey(typed.widget(), Qt::Key_Y, "y");
    EXPECT_EQ(log, (Log{"Form KeyPress 121"}));
}

TEST_F(FormKeysTest, TextWidthAndHeightInTheFormsFontAndLabelLinesAtEveryBreak) {
    frmKeys f(module, log);
    f.Load();
    f.setFontName("Arial");
    f.setFontSize(8.25);
    const double one = f.TextWidth("Yes to All");
    EXPECT_GT(one, 0);
    EXPECT_EQ(std::fmod(one, 15.0), 0.0);  // whole pixels
    // The widest line counts; every kind of break starts a line.
    EXPECT_EQ(f.TextWidth("ab\r\nYes to All\rc"), one);
    const double line = f.TextHeight("x");
    EXPECT_EQ(f.TextHeight(""), line);
    EXPECT_EQ(f.TextHeight("a\rb\nc\r\nd"), 4 * line);
    f.setFontBold(true);
    EXPECT_GT(f.TextWidth("Yes to All"), one);
    f.setScaleMode(vbPixels);
    f.setFontBold(false);
    EXPECT_EQ(f.TextWidth("Yes to All"), one / 15);
    EXPECT_EQ(errorOf([&] { f.setFontSize(0); }), 380);
    // A label shows a line per break, CR alone included.
    f.lbl->setCaption("first");
    const double single = f.lbl->Height();
    for (const char* text : {"first\rsecond", "first\nsecond", "first\r\nsecond"}) {
        f.lbl->setCaption(text);
        EXPECT_GT(f.lbl->Height(), 1.5 * single) << text;
        EXPECT_LT(f.lbl->Height(), 2.5 * single) << text;
    }
}

// A label fills itself with its BackColor only with BackStyle 1; as made, its container's
// colour shows through. A new element of an array takes the style.
TEST_F(FormKeysTest, ALabelsBackStyleDecidesWhetherItsColourShows) {
    struct frmSwatches : Form {
        explicit frmSwatches(Module& m) : Form("frmSwatches", m) {}
        void createControls() override {
            boxes = &addArray<Label>("lblBox");
            (*boxes)(0).Move(0, 0, 300, 300);
            (*boxes)(0).setBackColor(0x0000FF);
        }
        ControlArray<Label>* boxes = nullptr;
    } f(module);
    f.Show();
    Label& box = (*f.boxes)(0);
    // What the form shows there, its own background included.
    const auto centre = [&f](Label& l) {
        const QPoint at = l.widget()->mapTo(f.widget(), QPoint(5, 5));
        return QColor(f.widget()->grab().toImage().pixel(at)).rgb() & 0xFFFFFFu;
    };
    EXPECT_EQ(box.BackStyle(), 0);
    EXPECT_NE(centre(box), 0xFF0000u);
    box.setBackStyle(1);
    EXPECT_EQ(centre(box), 0xFF0000u);  // 0x0000FF is red
    Label& next = f.boxes->Load(1);
    EXPECT_EQ(next.BackStyle(), 1);
    EXPECT_EQ(f.boxes->Item(1).get("BackStyle").iVal, 1);
    EXPECT_EQ(errorOf([&] { box.setBackStyle(2); }), 380);
    EXPECT_EQ(box.BackStyle(), 1);
}

}  // namespace
}  // namespace formstest
