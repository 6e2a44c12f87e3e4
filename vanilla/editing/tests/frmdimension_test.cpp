// The dimension form's frame on the real main window, engine and document: the Signal words,
// the cards behind the tab strip and Ctrl+Tab, the constrainer made, retargeted and
// re-updated (seen through a recording stand-in of the dimension), the enabling of every
// card's buttons, the common apply rule, Reverse and Delete, the close request by unload mode,
// and a dimension made from two taps by mouse messages to the map control.
#include "vanilla/editing/frmDimension.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/units/UNITS.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/com/object.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/packages.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "platform/win/keystate.h"
#include "platform/win/loop.h"
#include "platform/win/metrics.h"
#include "platform/window/host.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/tests/proxy_document.h"

namespace frmdimension_test {
namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using Calls = std::vector<std::string>;

constexpr std::int32_t kPolylineClass = 0xA0000;
constexpr std::int32_t kDimensionClass = 0x290000;
constexpr std::int32_t kNetworkDimensionClass = 0x410000;

// An engine object as the program reaches it, its calls of interest logged as "Member"; the
// constrainer a dimension makes is handed out as one too, logging into the same list.
class Recording final : public ProxyDocument<Recording> {
public:
    Recording(com::Ptr<com::IDispatch> real, Calls& log) : ProxyDocument(real), real_(std::move(real)), log_(log) {}
    std::optional<com::HRESULT> Intercept(const std::string& name, com::DISPPARAMS*, com::VARIANT* result) {
        if (name == "CreateConstrainer") {
            log_.push_back(name);
            const Late made = ENGINECALL::ObjectOf(Late(real_).call("CreateConstrainer"));
            auto constrainer = com::make_object<Recording>(com::Ptr<com::IDispatch>::retain_raw(made.object()), log_);
            if (result) Variant::adopt(static_cast<com::IDispatch*>(constrainer.detach())).detach(result);
            return com::S_OK;
        }
        if (name == "SetTarget" || name == "ReUpdate" || name == "Reverse" || name == "Del" || name == "ResetPlusInfo")
            log_.push_back(name);
        return std::nullopt;
    }

private:
    com::Ptr<com::IDispatch> real_;
    Calls& log_;
};

class DimensionForm : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        makeUnitsLibraryOnce();
        OpenWindowDocument();
        // A view of 400 by 300 pixels at 1:1250 about (50000, 50000).
        window_->tvxView().Move(0, 0, 6000, 4500);
        window_->Show();
        View().call("ZoomTo", {Variant(1250.0), Variant(50000.0), Variant(50000.0)});
        Document().call("TapsClear");
        m::DocumentReadOnly = false;
        m::ClosingDown = false;
        // The dimensions' display sets, which the active-dimension marking writes.
        m::DimensionColour = Variant(std::int32_t{0x0000FF00});
        m::ActiveDimensionColour = Variant(std::int32_t{0x000000FF});
        m::SetupClassProperties();
    }
    void TearDown() override {
        // The form lets its dimension go before the document does, as at the program's end.
        m::ClosingDown = true;
        if (D().loaded()) D().Unload();
        m::ClosingDown = false;
        m::TargetDimension = {};
        m::DocumentReadOnly = false;
        m::OpMode = 0;
        MainWindowTest::TearDown();
    }
    static frmDimension& D() { return forms::ThisModule().instance<frmDimension>(); }
    static Late Document() { return Late(m::MapDocument); }
    Late View() { return window_->View(); }
    static double Number(const Late& object, const char* name) { return vb::CDbl(object.get(name)); }
    static std::int32_t Id(const Late& feature) { return vb::CLng(feature.get("ID")); }
    // A dimension of the document between two taps (mode 0: floating ends where no feature is).
    static Late MakeDimension(double x1, double y1, double x2, double y2) {
        return MakeDimensionThrough({{x1, y1}, {x2, y2}}, 0);
    }
    static Late MakeDimensionThrough(const std::vector<std::pair<double, double>>& taps, std::int32_t mode) {
        Document().call("TapsClear");
        for (const auto& [x, y] : taps) Document().call("TapAt", {Variant(x), Variant(y), Variant(0.0)});
        Late made = ENGINECALL::ObjectOf(Document().call("CreateDimension", {Variant(mode)}));
        Document().call("TapsClear");
        return made;
    }
    // A polyline of area 1 through the points.
    static Late MakeLine(const std::vector<std::pair<double, double>>& points) {
        const Variant made = Document().call("NewFeature", {Variant(kPolylineClass)});
        const Late line = ENGINECALL::ObjectOf(made);
        for (const auto& [x, y] : points) line.call("AppendPoint", {Variant(x), Variant(y), Variant(0.0)});
        line.put("AreaID", Variant(std::int32_t{1}));
        Document().call("AddFeature", {made});
        return line;
    }
    // The dimension handed over with "Target", as its senders do.
    static void Target(const Late& dimension) {
        m::TargetDimension = dimension;
        D().Signal().setText("Target");
        m::TargetDimension = {};
    }
    static Late Recorded(const Late& dimension, Calls& log) {
        auto proxy = com::make_object<Recording>(com::Ptr<com::IDispatch>::retain_raw(dimension.object()), log);
        return Late(com::Ptr<com::IDispatch>::retain_raw(proxy.get()));
    }
    static std::string SelectedTab() {
        const forms::PackageItem* tab = D().Tabs().SelectedItem();
        return tab ? tab->Tag() : std::string();
    }
    // A key pressed where the form's focus is (the form itself when none of its controls has it).
    static void Key(int key, Qt::KeyboardModifiers modifiers) {
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus && focus->window() == D().widget()->window() ? focus : D().widget()->window();
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
    }
};

// The words whatever their case; the REFRESH count starts again at a new load.
TEST_F(DimensionForm, RefreshInAnyCaseRenewsTheDisplay) {
    frmDimension& form = D();
    form.Load();
    for (const char* word : {"Refresh", "REFRESH", "refresh", "FreePending", "Refreshed"}) form.Signal().setText(word);
    EXPECT_EQ(form.Refreshes, 3);
    // Two undone measurements in a row refresh twice.
    form.Signal().setText("Refresh");
    form.Signal().setText("Refresh");
    EXPECT_EQ(form.Refreshes, 5);
    m::ClosingDown = true;
    form.Unload();
    m::ClosingDown = false;
    form.Load();
    EXPECT_EQ(form.Refreshes, 0);
}

// TARGET takes the dimension the caller put in TargetDimension, whatever the word's case; an
// unload lets it go and takes its marking off.
TEST_F(DimensionForm, TargetTakesTheCallersFeature) {
    frmDimension& form = D();
    form.Load();
    const Late dimension = MakeDimension(49900, 49900, 50100, 50000);
    ASSERT_TRUE(dimension);
    m::TargetDimension = dimension;
    form.Signal().setText("target");
    m::TargetDimension = {};
    ASSERT_TRUE(form.Dimension);
    EXPECT_EQ(Id(form.Dimension), Id(dimension));
    EXPECT_TRUE(form.Constrainer);
    EXPECT_EQ(form.Signal().Text(), "");
    m::ClosingDown = true;
    form.Unload();
    m::ClosingDown = false;
    EXPECT_FALSE(form.Dimension);
    EXPECT_FALSE(form.Constrainer);
    form.Load();
    EXPECT_FALSE(form.Dimension);
}

// The cards in the order of their tabs, the checks and square cards without one; a card word
// brings its card forward alone, the form sized around it on the tab strip's client area.
TEST_F(DimensionForm, TheCardsStandBehindTheirTabs) {
    frmDimension& form = D();
    form.Load();
    forms::PackageCollection& tabs = form.Tabs().Tabs();
    std::vector<std::string> tags, captions;
    for (const auto& tab : tabs.items()) {
        tags.push_back(tab->Tag());
        captions.push_back(vb::CStr(tab->get("Caption")));
    }
    EXPECT_EQ(tags, (std::vector<std::string>{"divideCard", "bilaterationCard", "parallelCard", "attributesCard",
                                              "chainOffsetCard", "plusCard", "rectangleCard"}));
    EXPECT_EQ(captions[4], "Chain && Offset");
    EXPECT_EQ(SelectedTab(), "attributesCard") << "the load shows the attributes card";
    EXPECT_TRUE(form.Visible());
    // The load's defaults: from the start, on the right, both lengths known, the feature
    // moved, no cycling; none of them an edit.
    EXPECT_TRUE(form.chainFromStart().Value());
    EXPECT_TRUE(form.chainRightSide().Value());
    EXPECT_TRUE(form.optTargetKnown()(0).Value());
    EXPECT_TRUE(form.optOtherKnown()(0).Value());
    EXPECT_TRUE(form.BilMoveFeature().Value());
    EXPECT_EQ(form.chkCycle().Value(), 0);
    EXPECT_FALSE(form.Modified || form.Fresh);
    struct Case {
        const char* word;
        forms::PictureBox& (frmDimension::*card)();
        const char* tab;  // the tab selected after the word
    };
    const Case cases[] = {
        {"Chain", &frmDimension::chainOffsetCard, "chainOffsetCard"},
        {"BILATERATION", &frmDimension::bilaterationCard, "bilaterationCard"},
        {"checks", &frmDimension::checksCard, "bilaterationCard"},
        {"Divide", &frmDimension::divideCard, "divideCard"},
        {"Parallel", &frmDimension::parallelCard, "parallelCard"},
        {"Plus", &frmDimension::plusCard, "plusCard"},
        {"Rectangle", &frmDimension::rectangleCard, "rectangleCard"},
        {"Attributes", &frmDimension::attributesCard, "attributesCard"},
    };
    // By the index of their Delete and Reverse buttons.
    const std::vector<forms::PictureBox*> all = {&form.attributesCard(), &form.squareCard(), &form.chainOffsetCard(),
                                                 &form.plusCard(),       &form.rectangleCard(), &form.parallelCard(),
                                                 &form.checksCard(),     &form.divideCard(),   &form.bilaterationCard()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        form.Signal().setText(c.word);
        forms::PictureBox& card = (form.*c.card)();
        EXPECT_EQ(form.CurrentCard, &card);
        EXPECT_EQ(SelectedTab(), c.tab);
        for (forms::PictureBox* other : all) {
            EXPECT_EQ(other->Visible(), other == &card) << other->Name();
            EXPECT_EQ(other->Enabled(), other == &card) << other->Name();
        }
        EXPECT_DOUBLE_EQ(card.Left(), form.Tabs().ClientLeft());
        EXPECT_DOUBLE_EQ(card.Top(), form.Tabs().ClientTop());
        EXPECT_DOUBLE_EQ(form.Tabs().ClientWidth(), card.Width());
        EXPECT_DOUBLE_EQ(form.ScaleWidth(), form.Tabs().Width());
    }
    // A click on a tab shows its card: from code, and by the user's press on the tab.
    form.Tabs().setSelectedItem(tabs.Item(std::int16_t{1}));
    EXPECT_EQ(form.CurrentCard, &form.divideCard());
    QTabBar* bar = form.Tabs().tabBar();
    const QPoint plus = bar->tabRect(5).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(plus), bar->mapToGlobal(QPointF(plus)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    EXPECT_EQ(form.CurrentCard, &form.plusCard());
    EXPECT_EQ(SelectedTab(), "plusCard");
    // A resize lays the form out around its card again.
    const double width = form.Width(), height = form.Height();
    form.Move(form.Left(), form.Top(), width + 3000, height + 1500);
    forms::doEvents();
    EXPECT_DOUBLE_EQ(form.Width(), width);
    EXPECT_DOUBLE_EQ(form.Height(), height);
    EXPECT_EQ(form.CurrentCard, &form.plusCard());
    // One button of each array on every card, at the card's index.
    for (std::int16_t i = 0; i <= 8; ++i) {
        EXPECT_EQ(form.cmdDelete()(i).Container(), all[i]) << i;
        EXPECT_EQ(form.cmdReverse()(i).Container(), all[i]) << i;
        EXPECT_EQ(form.cmdDelete()(i).Caption(), "Delete");
    }
}

// Ctrl+Tab steps to the next tab and Ctrl+Shift+Tab to the previous one, wrapping at both
// ends; the key is swallowed, a plain Tab is not the form's.
TEST_F(DimensionForm, CtrlTabWrapsRoundTheTabs) {
    frmDimension& form = D();
    form.Load();
    form.Signal().setText("Rectangle");
    struct Case {
        Qt::KeyboardModifiers modifiers;
        const char* tab;
    };
    const Case cases[] = {
        {Qt::ControlModifier, "divideCard"},                            // last to first
        {Qt::ControlModifier, "bilaterationCard"},
        {Qt::ControlModifier | Qt::ShiftModifier, "divideCard"},
        {Qt::ControlModifier | Qt::ShiftModifier, "rectangleCard"},     // first to last
        {Qt::ControlModifier | Qt::ShiftModifier, "plusCard"},
        {Qt::NoModifier, "plusCard"},
    };
    for (const Case& c : cases) {
        Key(Qt::Key_Tab, c.modifiers);
        EXPECT_EQ(SelectedTab(), c.tab);
        EXPECT_EQ(form.CurrentCard->Name(), c.tab);
    }
    std::int16_t key = 9;
    EXPECT_TRUE(form.CycleTabs(key, 2));
    EXPECT_FALSE(form.CycleTabs(key, 0));
    EXPECT_FALSE(form.CycleTabs(65, 2));
}

// The frame's edge cases on one dimension held: the same dimension again only re-updates the
// constrainer, another one retargets it; FreePending of another feature keeps the form and
// re-updates, of the held one drops both and hides the form; UPDATE only unmarks; an unknown
// word changes nothing; a refresh or enabling without a dimension does nothing.
TEST_F(DimensionForm, TargetFreePendingAndTheOtherWords) {
    frmDimension& form = D();
    form.Load();
    Calls log;
    const Late first = Recorded(MakeDimension(49900, 49900, 50100, 50000), log);
    const Late second = Recorded(MakeDimension(49800, 50100, 50000, 50200), log);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // Without a dimension the card's buttons keep their state.
    form.cmdAttributesApply().setEnabled(false);
    form.Signal().setText("READONLY");
    form.Signal().setText("Refresh");
    EXPECT_FALSE(form.cmdAttributesApply().Enabled());
    struct Case {
        const char* what;
        std::function<void()> act;
        Calls calls;
        std::optional<std::int32_t> held;  // the id of the dimension held afterwards, none when dropped
        bool visible;
    };
    const std::int32_t a = Id(first), b = Id(second);
    const Case cases[] = {
        // The new dimension's marking resets its plus information.
        {"the first Target makes a constrainer", [&] { Target(first); }, {"ResetPlusInfo", "CreateConstrainer"}, a, true},
        {"the same dimension re-updates it", [&] { Target(first); }, {"ResetPlusInfo", "ReUpdate"}, a, true},
        {"another one retargets it", [&] { Target(second); }, {"ResetPlusInfo", "SetTarget"}, b, true},
        {"UPDATE only takes the marking off", [&] { form.Signal().setText("Update"); }, {}, b, true},
        {"Target with none re-updates", [&] { Target(Late()); }, {"ReUpdate"}, b, true},
        {"FreePending of another feature re-updates",
         [&] {
             m::TargetDimension = first;
             form.Signal().setText("FreePending");
             m::TargetDimension = {};
         },
         {"ReUpdate"}, b, true},
        {"an unknown word changes nothing", [&] { form.Signal().setText("NoSuchWord"); }, {}, b, true},
        {"FreePending of the held one drops it",
         [&] {
             m::TargetDimension = second;
             form.Signal().setText("FreePending");
             m::TargetDimension = {};
         },
         {}, std::nullopt, false},
        {"FreePending without a dimension does nothing",
         [&] {
             m::TargetDimension = first;
             form.Signal().setText("FreePending");
             m::TargetDimension = {};
         },
         {}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        c.act();
        EXPECT_EQ(log, c.calls);
        EXPECT_EQ(bool(form.Dimension), c.held.has_value());
        if (c.held && form.Dimension) {
            EXPECT_EQ(Id(form.Dimension), *c.held);
        }
        EXPECT_EQ(form.Visible(), c.visible);
        EXPECT_EQ(form.Signal().Text(), "");
    }
    EXPECT_TRUE(form.loaded());
    EXPECT_FALSE(form.Constrainer);
}

// The enabling by the document's mode and the dimension's kind, for every card: writable or
// read-only, a plain or a network dimension, internal to one feature or not.
TEST_F(DimensionForm, TheButtonsFollowTheModeAndTheDimensionsKind) {
    MakeLine({{49000, 49000}, {49500, 49000}, {49500, 49500}});
    MakeLine({{49500, 49500}, {49500, 50000}});
    const Late internal = MakeDimensionThrough({{49000, 49000}, {49500, 49000}}, 0);
    const Late external = MakeDimension(50200, 50200, 50400, 50300);
    const Late network = MakeDimensionThrough({{49000, 49000}, {49500, 49000}, {49500, 49500}, {49500, 50000}}, 0x18);
    ASSERT_TRUE(internal);
    ASSERT_TRUE(external);
    ASSERT_TRUE(network);
    ASSERT_TRUE(vb::CBool(internal.get("IsFeatureInternal")));
    ASSERT_FALSE(vb::CBool(external.get("IsFeatureInternal")));
    ASSERT_TRUE(vb::CBool(network.call("IsKindOf", {Variant(kNetworkDimensionClass)})));
    ASSERT_FALSE(vb::CBool(internal.call("IsKindOf", {Variant(kNetworkDimensionClass)})));
    ASSERT_TRUE(vb::CBool(internal.call("IsKindOf", {Variant(kDimensionClass)})));
    frmDimension& form = D();
    form.Load();
    using Buttons = std::vector<forms::Control*>;
    struct Card {
        const char* word;
        std::int16_t index;
        Buttons writable;  // enabled exactly when the document is writable
    };
    const Card cards[] = {
        {"Square", 1, {&form.cmdSquareApply(), &form.cmdSquareApplyClose()}},
        {"Chain", 2, {&form.cmdInverseCO(), &form.cmdChainOffsetApply(), &form.cmdChainOffsetApplyAndClose()}},
        {"Plus", 3, {&form.plusApplyButton(), &form.plusApplyCloseButton(), &form.cmdPlusReset()}},
        {"Rectangle", 4, {&form.rectangleApplyButton(), &form.rectangleApplyCloseButton()}},
        {"Parallel", 5, {&form.cmdApplyParallel(), &form.cmdApplyCloseParallel()}},
        {"Divide", 7, {&form.cmdDivideApply(), &form.cmdDivideApplyClose()}},
        {"Bilateration", 8, {}},
        {"Attributes", 0, {}},
    };
    struct Kind {
        const char* name;
        const Late* dimension;
        bool network, internal;
    };
    const Kind kinds[] = {{"plain, internal", &internal, false, true},
                          {"plain, external", &external, false, false},
                          {"network", &network, true, false}};
    for (const Kind& kind : kinds)
        for (const bool readOnly : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (readOnly ? ", read-only" : ", writable"));
            m::DocumentReadOnly = false;
            Target(*kind.dimension);
            m::DocumentReadOnly = readOnly;
            for (const Card& card : cards) {
                SCOPED_TRACE(card.word);
                // Everything enabled first, so that what the enabling leaves shows.
                for (forms::Control* c : card.writable) c->setEnabled(!readOnly);
                if (std::string(card.word) == "Square") {
                    // No word brings it forward: shown as the frame shows a card.
                    form.ShowCard(form.squareCard());
                } else {
                    form.Signal().setText(card.word);
                }
                form.Signal().setText("READONLY");
                for (forms::Control* c : card.writable) EXPECT_EQ(c->Enabled(), !readOnly) << c->Name();
                EXPECT_EQ(form.cmdReverse()(card.index).Enabled(), !readOnly);
                EXPECT_EQ(form.cmdDelete()(card.index).Enabled(), !readOnly);
                EXPECT_FALSE(form.Modified);
            }
            // The attributes card: its fields and options need a plain dimension, moving or
            // turning the feature one that is not internal, its Apply buttons a writable
            // document too.
            const bool plain = !kind.network;
            EXPECT_EQ(form.bedLength().Enabled(), plain);
            EXPECT_EQ(form.bedBearing().Enabled(), plain);
            EXPECT_EQ(form.optMoveNode().Enabled(), plain);
            EXPECT_EQ(form.optMoveFeature().Enabled(), !kind.internal);
            EXPECT_EQ(form.optRotateFeature().Enabled(), !kind.internal);
            EXPECT_EQ(form.cmdAttributesApply().Enabled(), plain && !readOnly);
            EXPECT_EQ(form.cmdAttributesApplyAndClose().Enabled(), plain && !readOnly);
            // The divide card: division lines need a plain dimension; points on the line are
            // chosen again.
            form.optDivisionLines().setValue(true);
            form.Signal().setText("Divide");
            EXPECT_EQ(form.optDivisionLines().Enabled(), plain);
            EXPECT_TRUE(form.optPointsOnLine().Value());
            // The bilateration card: its Apply buttons only where the constrainer offers
            // bilateration, on a plain dimension of a writable document.
            form.Signal().setText("Bilateration");
            const bool applicable = vb::CBool(
                form.Constrainer.call("ApplicableConstraint", {Variant(std::int32_t{1})}));
            EXPECT_EQ(form.cmdBilaterationApply().Enabled(), applicable && plain && !readOnly);
            EXPECT_EQ(form.cmdBilaterationApplyClose().Enabled(), applicable && plain && !readOnly);
        }
}

// The common apply rule: a card just brought forward for a dimension applies once without an
// edit; after that only an edit lets Apply through, else a beep.
TEST_F(DimensionForm, ApplyNeedsAnEditOrAFreshCard) {
    // The parallel card's offset is the form controls' edit box.
    ASSERT_NO_FATAL_FAILURE(mainwin_testing::RegisterServerModule(FORMWIDGETS_MODULE_FILE));
    frmDimension& form = D();
    form.Load();
    Target(MakeDimension(49900, 49900, 50100, 50000));
    form.Signal().setText("Parallel");
    EXPECT_TRUE(form.Fresh);
    const auto beeps = [] { return win::beepCount(); };
    std::int32_t before = beeps();
    form.cmdApplyParallel().setValue(true);
    EXPECT_EQ(beeps(), before) << "fresh: applied";
    EXPECT_FALSE(form.Fresh);
    form.cmdApplyParallel().setValue(true);
    EXPECT_EQ(beeps(), before + 1) << "nothing changed: a beep";
    form.optDivisionLines().setValue(true);  // a change of any card's option
    EXPECT_TRUE(form.Modified);
    before = beeps();
    form.cmdApplyParallel().setValue(true);
    EXPECT_EQ(beeps(), before);
    // A refresh clears the edit flags.
    form.LengthEdited = form.BearingEdited = true;
    form.Signal().setText("Refresh");
    EXPECT_FALSE(form.Modified || form.LengthEdited || form.BearingEdited);
    // The checks card has no apply: its Close hides the form.
    form.Signal().setText("Checks");
    form.Command1().setValue(true);
    EXPECT_FALSE(form.Visible());
    // The form's caption is the card's as its refresh sets it.
    form.Signal().setText("Rectangle");
    EXPECT_EQ(form.Caption(), "Dimension - Rectangle");
}

// The Apply buttons card by card, on a card neither fresh nor edited: those that follow the
// common rule beep; the plus and square Apply, and the rectangle's with "use selected point"
// ticked, apply directly. Apply && Close hides the form after the apply.
TEST_F(DimensionForm, TheApplyButtonsCardByCard) {
    // The cards' numeric fields are the form controls' edit box.
    ASSERT_NO_FATAL_FAILURE(mainwin_testing::RegisterServerModule(FORMWIDGETS_MODULE_FILE));
    frmDimension& form = D();
    form.Load();
    Target(MakeDimension(49900, 49900, 50100, 50000));
    struct Case {
        const char* word;  // null: the square card, which no word brings forward
        forms::CommandButton& (frmDimension::*button)();
        bool ticked;  // "use selected point"
        int beeps;
        bool hides;
        const char* told = nullptr;  // the engine's error reported by an apply that ran
    };
    const Case cases[] = {
        {"Attributes", &frmDimension::cmdAttributesApply, false, 1, false},
        {"Parallel", &frmDimension::cmdApplyParallel, false, 1, false},
        {"Parallel", &frmDimension::cmdApplyCloseParallel, false, 1, true},
        {"Divide", &frmDimension::cmdDivideApply, false, 1, false},
        {"Divide", &frmDimension::cmdDivideApplyClose, false, 1, true},
        {"Plus", &frmDimension::plusApplyButton, false, 0, false},
        {"Plus", &frmDimension::plusApplyCloseButton, false, 1, true},
        {"Rectangle", &frmDimension::rectangleApplyButton, false, 1, false},
        {"Rectangle", &frmDimension::rectangleApplyButton, true, 0, false, "(-15)"},
        {"Rectangle", &frmDimension::rectangleApplyCloseButton, false, 1, true},
        {"Rectangle", &frmDimension::rectangleApplyCloseButton, true, 0, true, "(-15)"},
        {"Bilateration", &frmDimension::cmdBilaterationApply, false, 1, false},
        {nullptr, &frmDimension::cmdSquareApply, false, 0, false, "(-1)"},
        {nullptr, &frmDimension::cmdSquareApplyClose, false, 1, true},
        {"Checks", &frmDimension::Command1, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word ? c.word : "Square") + " " + (form.*c.button)().Name());
        if (c.word)
            form.Signal().setText(c.word);
        else
            form.ShowCard(form.squareCard());
        // Units the divide card's check lets through (its refresh writes 0).
        frmDimension::setEditText(form.bedUnits(), "2");
        form.useSelectedChoice().setValue(c.ticked ? 1 : 0);
        form.Fresh = form.Modified = false;
        ASSERT_TRUE(form.Visible());
        // No tap left by the plus card for the selected point.
        Document().call("TapsClear");
        const std::int32_t before = win::beepCount();
        if (c.told) answerNextMessage(1, c.told);
        (form.*c.button)().setValue(true);
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(win::beepCount() - before, c.beeps);
        EXPECT_EQ(form.Visible(), !c.hides);
    }
}

// The attributes card's Apply && Close checks the length and then the bearing: a value that
// is not a number is told, by the field's name, and the form stays; numbers let it close.
TEST_F(DimensionForm, ApplyAndCloseChecksTheAttributesFirst) {
    ASSERT_NO_FATAL_FAILURE(mainwin_testing::RegisterServerModule(FORMWIDGETS_MODULE_FILE));
    frmDimension& form = D();
    form.Load();
    ASSERT_TRUE(form.bedLength().object()) << "the form controls' edit box";
    Target(MakeDimension(49900, 49900, 50100, 50000));
    form.Signal().setText("Attributes");
    struct Case {
        const char *length, *bearing;
        const char* told;  // the field named in the message, none when it closes
    };
    const Case cases[] = {
        {"abc", "30", "'Length' input value is not numeric"},
        {"12.5", "north", "'Bearing' input value is not numeric"},
        {"12.5", "30", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.length) + " " + c.bearing);
        frmDimension::setEditText(form.bedLength(), c.length);
        frmDimension::setEditText(form.bedBearing(), c.bearing);
        EXPECT_TRUE(form.LengthEdited && form.BearingEdited);
        if (c.told) answerNextMessage(1, c.told);
        form.cmdAttributesApplyAndClose().setValue(true);
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(form.Visible(), c.told != nullptr);
    }
}

// Reverse swaps the dimension's ends and re-updates the constrainer; Delete takes the marking
// off and deletes it, and the main window's FreePending then lets the form drop it and hide.
TEST_F(DimensionForm, ReverseAndDelete) {
    frmDimension& form = D();
    form.Load();
    const Late made = MakeDimension(49900, 49900, 50100, 50000);
    Calls log;
    Target(Recorded(made, log));
    form.Signal().setText("Plus");
    const auto end = [&](std::int32_t i) {
        return std::pair(vb::CDbl(made.call("PointX", {Variant(i)})), vb::CDbl(made.call("PointY", {Variant(i)})));
    };
    const auto start = end(0);
    log.clear();
    form.cmdReverse()(3).setValue(true);
    EXPECT_EQ(log, (Calls{"Reverse", "ReUpdate"}));
    EXPECT_EQ(end(1), start);
    log.clear();
    form.cmdDelete()(3).setValue(true);
    EXPECT_EQ(log, (Calls{"Del"}));
    for (int i = 0; i < 3; ++i) forms::doEvents();
    EXPECT_FALSE(form.Dimension) << "the freed dimension is let go";
    EXPECT_FALSE(form.Visible());
    EXPECT_TRUE(form.loaded());
}

// Undoing the dimension's making takes it out of the document while the form holds it (the
// form, its enquiry form, only hides): the next dimension handed over is taken all the same.
TEST_F(DimensionForm, ADimensionUndoneUnderTheFormGivesWayToTheNext) {
    m::TargetDimension = MakeDimension(49900, 49900, 50100, 50000);
    std::int32_t area = vb::CLng(m::TargetDimension.get("AreaID")), id = Id(m::TargetDimension);
    frmDimension& form = D();
    form.Load();
    form.setTag(m::EnquiryTag(area, id));
    form.Signal().setText("Target");
    m::TargetDimension = {};
    form.Signal().setText("Bilateration");
    ASSERT_TRUE(form.Dimension);
    Late(Document().get("Undo")).call("Undo");
    for (int i = 0; i < 3; ++i) forms::doEvents();
    EXPECT_FALSE(form.Visible()) << "the enquiry form of the freed dimension is closed";
    EXPECT_TRUE(form.loaded());
    const Late next = MakeDimension(49800, 50100, 50000, 50200);
    ASSERT_TRUE(next);
    Target(next);
    ASSERT_TRUE(form.Dimension);
    EXPECT_EQ(Id(form.Dimension), Id(next));
    ASSERT_TRUE(form.Constrainer);
    form.Signal().setText("Refresh");
    EXPECT_TRUE(form.cmdReverse()(8).Enabled());
}

// The close request: the close box always hides the form; the program's unload hides it
// unless the application closes its forms itself, when it unloads and lets the dimension go.
TEST_F(DimensionForm, TheCloseRequestByUnloadMode) {
    struct Case {
        const char* what;
        bool closingDown;
        bool closeBox;
        bool unloaded;
    };
    const Case cases[] = {
        {"the close box", false, true, false},
        {"the close box while closing down", true, true, false},
        {"the program's unload", false, false, false},
        {"the program's unload while closing down", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmDimension& form = D();
        form.Load();
        Target(MakeDimension(49900, 49900, 50100 + 10 * (&c - cases), 50000));
        form.Signal().setText("Attributes");
        ASSERT_TRUE(form.Visible());
        m::ClosingDown = c.closingDown;
        if (c.closeBox)
            form.closeFromControlMenu();
        else
            form.Unload();
        m::ClosingDown = false;
        EXPECT_EQ(form.loaded(), !c.unloaded);
        if (form.loaded()) {
            EXPECT_FALSE(form.Visible());
            EXPECT_TRUE(form.Dimension) << "held while hidden";
        }
    }
    // The enquiry forms of the dimension's area closed by the application take the form too.
    frmDimension& form = D();
    form.Load();
    form.setTag("Enq0x00000000:00000001");
    m::CloseEnquiryForms();
    EXPECT_FALSE(form.loaded());
}

// UNITS re-expresses the cards in the new distance unit: the unit captions follow, the
// refresh runs while converting, and the units become the previous ones afterwards. Before
// the first UNITS the previous units are those the form was loaded in, whatever they are, so
// that values typed in feet are not read as metres; an activation writes the captions too.
TEST_F(DimensionForm, UnitsChangeTheCaptions) {
    units::cUnitsFunctions& units = CONFIG_MODULE::UnitsLibrary();
    const std::int16_t kept = units.GetDistanceUnits();
    units.SetDistanceUnits(units::DISTANCE_FEET);
    frmDimension& form = D();
    form.Load();
    EXPECT_EQ(form.PreviousDistanceUnits, units::DISTANCE_FEET);
    EXPECT_EQ(form.CurrentDistanceUnits, units::DISTANCE_FEET);
    const std::int16_t other = units::DISTANCE_METERS;
    units.SetDistanceUnits(other);
    form.Signal().setText("Units");
    forms::Label probe(form, "probe", nullptr);
    units.SetDistanceUnitsLabel(probe);
    for (forms::Label* label : {&form.chainUnitsLabel(), &form.lengthUnitsLabel(), &form.lblOtherLenUnits(),
                                &form.rectUnitsLabel()})
        EXPECT_EQ(label->Caption(), probe.Caption()) << label->Name();
    units.SetAngleUnitsLabel(probe);
    EXPECT_EQ(form.lblTargetBearingUnits().Caption(), probe.Caption());
    EXPECT_EQ(form.CurrentDistanceUnits, other);
    EXPECT_EQ(form.PreviousDistanceUnits, other);
    EXPECT_FALSE(form.ConvertingUnits);
    // An activation of the form writes the captions again.
    units.SetDistanceUnits(units::DISTANCE_FEET);
    window_->SetFocus();
    forms::doEvents();
    form.SetFocus();
    forms::doEvents();
    units.SetDistanceUnitsLabel(probe);
    EXPECT_EQ(form.offsetUnitsLabel().Caption(), probe.Caption());
    units.SetDistanceUnits(kept);
}

// As a user works: two taps by mouse messages on two vertices of a line, Taps > Dimension
// (and the key D) makes the dimension and opens the form on it, tagged as its enquiry form.
TEST_F(DimensionForm, ADimensionFromTwoTapsOpensTheForm) {
    m::OpMode = 3;
    // At 1:100 a pixel is about a quarter of a metre; the line's vertices far apart on the view.
    View().call("ZoomTo", {Variant(100.0), Variant(50000.0), Variant(50000.0)});
    MakeLine({{49000, 49500}, {50500, 50600}, {50900, 49200}});
    // As the configuration sets it: a tap near a vertex lands on it, elsewhere where it is.
    Document().put("TapSnappingModes", Variant(std::int32_t{3}));
    const auto hwnd = static_cast<win::HWND>(window_->tvxView().controlWindow());
    ASSERT_TRUE(win::IsWindow(hwnd));
    win::MessageLoop::useManualClock(true);
    const auto click = [&](double x, double y) { mainwin_testing::ClickMapAt(*window_, x, y); };
    struct Case {
        const char* how;
        std::pair<double, double> from, to;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"the menu", {49000, 49500}, {50500, 50600}, [&] { window_->MenuEntry("mnuTapsDimension").click(); }},
        {"the key D", {50500, 50600}, {50900, 49200}, [&] {
             std::vector<Variant> args{Variant(std::int16_t{'D'})};
             window_->tvxView_ObjectEvent("KeyPress", args);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        click(c.from.first, c.from.second);
        click(c.to.first, c.to.second);
        ASSERT_EQ(vb::CLng(Document().get("TapCount")), 2);
        c.make();
        EXPECT_EQ(vb::CLng(Document().get("TapCount")), 0);
        EXPECT_FALSE(m::TargetDimension);
        frmDimension& form = D();
        ASSERT_TRUE(form.loaded());
        ASSERT_TRUE(form.Dimension);
        EXPECT_TRUE(form.Visible());
        EXPECT_TRUE(form.Constrainer);
        EXPECT_NEAR(vb::CDbl(form.Dimension.call("PointX", {Variant(std::int32_t{0})})), c.from.first, 1e-6);
        EXPECT_NEAR(vb::CDbl(form.Dimension.call("PointY", {Variant(std::int32_t{1})})), c.to.second, 1e-6);
        std::int32_t area = vb::CLng(form.Dimension.get("AreaID")), id = Id(form.Dimension);
        EXPECT_EQ(form.Tag(), m::EnquiryTag(area, id));
    }
    win::MessageLoop::useManualClock(false);
}

// The form on its tabbed cards as it opens on a dimension.
TEST_F(DimensionForm, TheFormLooksAsItsGoldens) {
    frmDimension& form = D();
    form.Load();
    form.Move(0, 0);
    Target(MakeDimension(49900, 49900, 50100, 50000));
    for (const char* word : {"Attributes", "Rectangle"}) {
        form.Signal().setText(word);
        forms::doEvents();
        const std::string name = std::string("dimension_form_") + vb::LCase(word);
        EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(form.widget()), name)) << name;
    }
}

}  // namespace
}  // namespace frmdimension_test
