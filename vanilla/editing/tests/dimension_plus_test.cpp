// The dimension form's plus, rectangle and square cards on the real main window, engine and
// document: the dimension made from clicks on the map control, the card's fields, options
// and buttons operated, and the taps, symbols and rectangles read back from the document
// against right-angle arithmetic; the undo step of a plus with a symbol; the rectangle
// declined by the tolerance check; the square card through a recording stand-in of the
// dimension; the numeric fields in a "." and a "," locale.
#include <gtest/gtest.h>

#include <QComboBox>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/units/UNITS.h"
#include "phrasebook/TYPECONV.h"
#include "platform/com/object.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "platform/vb/tests/vb_testing.h"
#include "platform/win/loop.h"
#include "platform/win/metrics.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/editing/tests/dimension_testing.h"
#include "vanilla/editing/frmTolerance.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/services/frmMsgBox.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/tests/proxy_document.h"

// Named: the unity build joins this file with others that have names of their own.
namespace dimension_plus_test {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace vbt = platform::vb::testing;
namespace win = platform::win;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

constexpr std::int32_t kPolyline = 0xA0000;
constexpr std::int32_t kSymbol = 0xB0000;
constexpr std::int32_t kUndoPlus = -14;

struct XY {
    double x, y;
    bool operator==(const XY&) const = default;
};

// The dimension: 30 m east and 40 m north, 50 m long, so that every right angle off it lands
// on whole millimetres. Seen from A to B, left is (-0.8, 0.6) and right (0.8, -0.6).
constexpr XY A{10000, 10000}, B{40000, 50000};

class PlusCard : public dimension_testing::DimensionCardTest {
protected:
    explicit PlusCard(vb::Locale locale = vbt::dotLocale()) : locale_(std::move(locale)) {}
    void SetUp() override {
        // Pinned before anything reads it: the number conversions keep the first read.
        pinned_.emplace(locale_);
        SetUpWindow("DEFINE VECTOR Peg\r\nCIRCLE 0,0 1\r\nEND\r\n",
                    {"0, ''", "-15, 'No tap'", "-24, 'Rectangle declined'"});
        // A view of 400 by 300 pixels over the dimension.
        window_->tvxView().Move(0, 0, 6000, 4500);
        window_->View().call("ZoomTo", {Variant(1000.0), Variant(25000.0), Variant(30000.0)});
        win::MessageLoop::useManualClock(true);
    }
    void TearDown() override {
        win::MessageLoop::useManualClock(false);
        DimensionCardTest::TearDown();
        pinned_.reset();
    }
    // The suite runs in a process of its own; run with others, the first read may have been
    // another locale's.
    bool LocaleTaken() const { return phrasebook::TypeConversion().decimalSeparator() == locale_.decimalSeparator; }

    static Late Document() { return Late(m::MapDocument); }
    static std::int32_t TapCount() { return vb::CLng(Document().get("TapCount")); }
    static XY Tap(std::int32_t index) {
        const Late tap = ENGINECALL::ObjectOf(Document().call("TapsRetrieve", {Variant(index)}));
        return {vb::CDbl(tap.get("X")), vb::CDbl(tap.get("Y"))};
    }
    static XY Point(const Late& feature, std::int32_t index) {
        const Late p = ENGINECALL::ObjectOf(feature.call("Points", {Variant(index)}));
        return {vb::CDbl(p.get("X")), vb::CDbl(p.get("Y"))};
    }
    static Late Undo() { return ENGINECALL::ObjectOf(Document().get("Undo")); }
    static std::int32_t UndoSerial() { return vb::CLng(Undo().get("Serial")); }
    static std::int32_t PlusCount(frmDimension& form) { return vb::CLng(form.Dimension.call("GetPlusCount")); }
    // The line A to B joined from taps, then clicks on its two ends (snapped to its vertices)
    // and Taps > Dimension: the form opens on the dimension between them, the card in front.
    frmDimension& Dimension(const char* word) {
        for (XY p : {A, B}) Document().call("TapAt", {Variant(p.x), Variant(p.y), Variant(0.0)});
        window_->MenuEntry("mnuTapsJoin").Click.raise(-1);
        Document().put("TapSnappingModes", Variant(std::int32_t{2}));
        for (XY p : {A, B}) mainwin_testing::ClickMapAt(*window_, p.x, p.y);
        EXPECT_EQ(TapCount(), 2);
        window_->MenuEntry("mnuTapsDimension").Click.raise(-1);
        Document().put("TapSnappingModes", Variant(std::int32_t{1}));
        frmDimension& form = Form();
        EXPECT_TRUE(form.loaded() && form.Dimension);
        EXPECT_EQ(TapCount(), 0);
        form.FillShapeLists();
        form.Signal().setText(word);
        return form;
    }
    // Polylines of the document made since `before` of them were there.
    static std::vector<Late> NewLines(std::size_t before) {
        std::vector<Late> lines = mainwin_testing::DocumentFeatures(Document(), kPolyline);
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
        return lines;
    }
    static std::size_t Lines() { return mainwin_testing::DocumentFeatures(Document(), kPolyline).size(); }
    static std::vector<Late> Symbols() { return mainwin_testing::DocumentFeatures(Document(), kSymbol); }
    // The rectangle's four corners in its order.
    static std::vector<XY> Corners(const Late& line) {
        std::vector<XY> corners;
        for (std::int32_t i = 0; i < vb::CLng(line.get("Count")); ++i) corners.push_back(Point(line, i));
        return corners;
    }
    static void Press(forms::CommandButton& button) { button.setValue(true); }
    static void Type(forms::HostedControl& field, const std::string& text) { frmDimension::setEditText(field, text); }
    platform::ui::ScriptedPrompter& Boxes() { return platform::testing::scriptedPrompter(); }
    // Modal forms answered: the tolerance window as given, message boxes by the prompter.
    void Answer(bool acceptTolerance) {
        forms::setModalShowHook([acceptTolerance](forms::Form& shown) {
            if (auto* t = dynamic_cast<frmTolerance*>(&shown))
                return t->Button(acceptTolerance ? "Command5" : "Command6").setValue(true);  // the rectangle card
            if (auto* box = dynamic_cast<frmMsgBox*>(&shown)) return vanilla_testing::answerMessageBoxByPrompter(*box);
            ADD_FAILURE() << "unexpected modal form " << shown.Name();
            shown.Hide();
        });
    }

    // The card's numbers typed, read and shown in the user's decimal style: 2.5 m in it, and
    // the refreshed zero and the total the card writes.
    void NumbersInTheUsersStyle(const char* twoAndAHalf, const char* zero, const char* total) {
        frmDimension& form = Dimension("Plus");
        EXPECT_EQ(frmDimension::EditText(form.measurementField()), zero);
        Type(form.measurementField(), twoAndAHalf);
        Press(form.plusApplyButton());
        // 2.5 m to the left of B.
        EXPECT_EQ(Tap(0), (XY{38000, 51500}));
        EXPECT_EQ(form.lblPlusTotal().Caption(), total);
        // What the card wrote reads back as what it is.
        Type(form.measurementField(), total);
        form.plusSideRight().setValue(true);
        Press(form.plusApplyButton());
        // Off B-(38000, 51500), heading (-0.8, 0.6): right is (0.6, 0.8).
        EXPECT_EQ(Tap(0), (XY{39500, 53500}));
        form.Signal().setText("Rectangle");
        Type(form.widthField(), twoAndAHalf);
        form.rectangleSideRight().setValue(true);
        const std::size_t before = Lines();
        Press(form.rectangleApplyButton());
        const std::vector<Late> made = NewLines(before);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(Corners(made[0]), (std::vector<XY>{A, B, {42000, 48500}, {12000, 8500}}));
    }

private:
    vb::Locale locale_;
    std::optional<vbt::PinnedLocale> pinned_;
};

class PlusCardInACommaLocale : public PlusCard {
protected:
    PlusCardInACommaLocale() : PlusCard(vbt::commaLocale()) {}
};

// ---- plus ----

// Each plus turns at right angles off the current leg at the leg's end, on the side chosen;
// the first leg is the dimension. A negative measurement goes to the other side; 0 places its
// point on the leg's end and leaves the leg as it was. The count and the total (of the
// measurements' sizes) follow; Apply goes again and again without an edit.
TEST_F(PlusCard, PlusPointsTurnAtRightAnglesOffTheLeg) {
    frmDimension& form = Dimension("Plus");
    ASSERT_EQ(form.cboPlusSymbol().Text(), "Tap");
    ASSERT_TRUE(form.plusSideLeft().Value()) << "the load's choice";
    const struct {
        const char* typed;
        bool left;
        XY at;
        const char *count, *total;
    } steps[] = {
        // From B off A-B: 5 m to the left.
        {"5", true, {36000, 53000}, "1", "05.000"},
        // Off B-(36000, 53000), heading (-0.8, 0.6): left is (-0.6, -0.8), and -3 m goes right.
        {"-3", true, {37800, 55400}, "2", "08.000"},
        // Heading (0.6, 0.8): 2 m to the right, (0.8, -0.6).
        {"2", false, {39400, 54200}, "3", "10.000"},
        // Nothing to go: on the leg's end, counted, the leg kept.
        {"0", true, {39400, 54200}, "4", "10.000"},
        // Still off (37800, 55400)-(39400, 54200), heading (0.8, -0.6): 1 m left, (0.6, 0.8).
        {"1", true, {40000, 55000}, "5", "11.000"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.typed);
        Type(form.measurementField(), s.typed);
        (s.left ? form.plusSideLeft() : form.plusSideRight()).setValue(true);
        EXPECT_TRUE(form.Modified);
        const std::int32_t taps = TapCount();
        Press(form.plusApplyButton());
        ASSERT_EQ(TapCount(), taps + 1);
        EXPECT_EQ(Tap(0), s.at);
        EXPECT_EQ(form.lblPlusCount().Caption(), s.count);
        EXPECT_EQ(form.lblPlusTotal().Caption(), s.total);
        EXPECT_FALSE(form.Modified);
    }
    // No edit: the same 1 m to the left once more, off the leg just made, heading (0.6, 0.8).
    const std::int32_t beeps = win::beepCount();
    Press(form.plusApplyButton());
    EXPECT_EQ(win::beepCount(), beeps);
    EXPECT_EQ(Tap(0), (XY{39200, 55600}));
    EXPECT_EQ(form.lblPlusCount().Caption(), "6");
    EXPECT_TRUE(Symbols().empty()) << "\"Tap\" makes taps only";
}

// "Tap" opens no undo step; a shape leaves its symbol at the plus point in one "Plus
// Measurement" step, which one undo takes back with the leg's move.
TEST_F(PlusCard, AShapeMakesASymbolInOneUndoStep) {
    frmDimension& form = Dimension("Plus");
    Type(form.measurementField(), "5");
    const std::int32_t serial = UndoSerial();
    Press(form.plusApplyButton());
    EXPECT_EQ(UndoSerial(), serial) << "no step for a tap";
    EXPECT_EQ(PlusCount(form), 1);

    VALUE_MODULE::SelectListText(form.cboPlusSymbol(), "Peg");
    ASSERT_EQ(form.cboPlusSymbol().Text(), "Peg");
    form.plusSideRight().setValue(true);
    Type(form.measurementField(), "4");
    Press(form.plusApplyButton());
    EXPECT_EQ(vb::CLng(Undo().get("Tag")), kUndoPlus);
    std::int32_t tag = kUndoPlus;
    EXPECT_EQ(UNDO_MODULE::UndoTagToText(tag), "Plus Measurement");
    const std::vector<Late> symbols = Symbols();
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(vb::CStr(symbols[0].get("ShapeName")), "Peg");
    // Off B-(36000, 53000), heading (-0.8, 0.6): 4 m right is (0.6, 0.8).
    EXPECT_EQ(Point(symbols[0], 0), (XY{38400, 56200}));
    EXPECT_EQ(PlusCount(form), 2);
    EXPECT_EQ(form.lblPlusTotal().Caption(), "09.000");

    Undo().call("Undo");
    EXPECT_TRUE(Symbols().empty());
    EXPECT_EQ(PlusCount(form), 1) << "the leg's move went back with the symbol";
    // So the next plus turns off the first leg again. (The undo refreshed the card: the
    // field is back at zero.)
    EXPECT_EQ(frmDimension::EditText(form.measurementField()), "00.000");
    VALUE_MODULE::SelectListText(form.cboPlusSymbol(), "Tap");
    Type(form.measurementField(), "4");
    Press(form.plusApplyButton());
    EXPECT_EQ(Tap(0), (XY{38400, 56200}));
}

// Reset starts the pluses again from the dimension's last segment, the card showing none; the
// refresh puts the field back to zero, re-expressed during a units change.
TEST_F(PlusCard, ResetAndRefresh) {
    frmDimension& form = Dimension("Plus");
    EXPECT_EQ(form.Caption(), "Dimension - Plus");
    EXPECT_EQ(frmDimension::EditText(form.measurementField()), "00.000");
    EXPECT_EQ(form.lblPlusCount().Caption(), "0");
    EXPECT_EQ(form.lblPlusTotal().Caption(), "00.000");
    Type(form.measurementField(), "5");
    Press(form.plusApplyButton());
    Press(form.plusApplyButton());
    ASSERT_EQ(form.lblPlusCount().Caption(), "2");
    Press(form.cmdPlusReset());
    EXPECT_EQ(form.lblPlusCount().Caption(), "0");
    EXPECT_EQ(form.lblPlusTotal().Caption(), "00.000");
    EXPECT_EQ(frmDimension::EditText(form.measurementField()), "00.000");
    Type(form.measurementField(), "5");
    Press(form.plusApplyButton());
    EXPECT_EQ(Tap(0), (XY{36000, 53000})) << "off A-B again";

    Type(form.measurementField(), "2.5");
    Units().SetDistanceUnits(units::DISTANCE_MILLIMETERS);
    form.Signal().setText("Units");
    EXPECT_EQ(frmDimension::EditText(form.measurementField()), "2500");
    EXPECT_EQ(form.lblPlusTotal().Caption(), "5000");
}

// Apply && Close checks the field first and then follows the common rule: it needs an edit
// (dropping the symbol list down is one) or a card just shown; it hides the form.
TEST_F(PlusCard, ApplyAndCloseNeedsAnEditOrAFreshCard) {
    frmDimension& form = Dimension("Plus");
    Type(form.measurementField(), "5");
    form.Fresh = form.Modified = false;
    std::int32_t beeps = win::beepCount();
    Press(form.plusApplyCloseButton());
    EXPECT_EQ(win::beepCount(), beeps + 1);
    EXPECT_EQ(TapCount(), 0);
    EXPECT_FALSE(form.Visible());
    form.Signal().setText("Plus");
    Type(form.measurementField(), "5");
    beeps = win::beepCount();
    Press(form.plusApplyCloseButton());
    EXPECT_EQ(win::beepCount(), beeps);
    EXPECT_EQ(TapCount(), 1);
    EXPECT_FALSE(form.Visible());
    form.Signal().setText("Plus");
    form.Fresh = form.Modified = false;
    auto* list = static_cast<QComboBox*>(form.cboPlusSymbol().widget());
    list->showPopup();
    list->hidePopup();
    EXPECT_TRUE(form.Modified);
    Type(form.measurementField(), "5");
    Press(form.plusApplyCloseButton());
    EXPECT_EQ(win::beepCount(), beeps);
    EXPECT_EQ(TapCount(), 2);
}

// ---- rectangle ----

// The rectangle on A-B: its corners A, B, then B and A moved square off the dimension by the
// width on the side chosen; a good result clears modified.
TEST_F(PlusCard, RectangleCornersAreSquareOffTheDimension) {
    frmDimension& form = Dimension("Rectangle");
    EXPECT_EQ(form.Caption(), "Dimension - Rectangle");
    EXPECT_EQ(frmDimension::EditText(form.widthField()), "00.000");
    ASSERT_TRUE(form.rectangleSideLeft().Value()) << "the load's choice";
    EXPECT_EQ(form.useSelectedChoice().Value(), 0);
    const struct {
        const char* typed;
        bool left;
        std::vector<XY> corners;
    } cases[] = {
        {"10", true, {A, B, {32000, 56000}, {2000, 16000}}},
        {"2.5", false, {A, B, {42000, 48500}, {12000, 8500}}},
        {"-5", false, {A, B, {36000, 53000}, {6000, 13000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(form.widthField(), c.typed);
        (c.left ? form.rectangleSideLeft() : form.rectangleSideRight()).setValue(true);
        const std::size_t before = Lines();
        Press(form.rectangleApplyButton());
        const std::vector<Late> made = NewLines(before);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_TRUE(vb::CBool(made[0].get("ClosedFlag")));
        EXPECT_EQ(Corners(made[0]), c.corners);
        EXPECT_FALSE(form.Modified);
    }
}

// "use selected point": the width field and the side frame are disabled, and Apply makes the
// rectangle through the tap without reading the width; unticked, both come back.
TEST_F(PlusCard, TheSelectedPointGivesWidthAndSide) {
    frmDimension& form = Dimension("Rectangle");
    Type(form.widthField(), "not a number");
    form.Modified = false;
    form.useSelectedChoice().setValue(1);
    EXPECT_FALSE(form.widthField().Enabled());
    EXPECT_FALSE(form.fmeSide().Enabled());
    EXPECT_TRUE(form.Modified);
    // 5 m right of B, clicked on the map; the tap where the pointer is, then put exactly there.
    mainwin_testing::ClickMapAt(*window_, 44000, 47000);
    ASSERT_EQ(TapCount(), 1);
    Document().call("TapsClear");
    Document().call("TapAt", {Variant(44000.0), Variant(47000.0), Variant(0.0)});
    const std::size_t before = Lines();
    Press(form.rectangleApplyButton());
    EXPECT_EQ(Boxes().pending(), 0u);
    const std::vector<Late> made = NewLines(before);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Corners(made[0]), (std::vector<XY>{A, B, {44000, 47000}, {14000, 7000}}));
    EXPECT_EQ(TapCount(), 0);
    // Without a tap the engine's error is reported; nothing is made.
    answerNextMessage(1, "No tap");
    Press(form.rectangleApplyButton());
    EXPECT_EQ(Boxes().pending(), 0u);
    EXPECT_EQ(Lines(), before + 1);

    form.useSelectedChoice().setValue(0);
    EXPECT_TRUE(form.widthField().Enabled());
    EXPECT_TRUE(form.fmeSide().Enabled());
}

// Declined at the tolerance check, the rectangle is not made and the card stays modified, so
// that Apply goes again without an edit; accepted, it is made.
TEST_F(PlusCard, ADeclinedRectangleKeepsTheCardModified) {
    frmDimension& form = Dimension("Rectangle");
    Type(form.widthField(), "10");
    HOOKS_MODULE::ToleranceCheckAnswer = false;
    const std::size_t before = Lines();
    Answer(false);
    answerNextMessage(1, "Rectangle declined");
    Press(form.rectangleApplyButton());
    EXPECT_EQ(Boxes().pending(), 0u);
    EXPECT_EQ(Lines(), before);
    EXPECT_TRUE(form.Modified);
    Answer(true);
    const std::int32_t beeps = win::beepCount();
    Press(form.rectangleApplyButton());
    EXPECT_EQ(win::beepCount(), beeps);
    EXPECT_EQ(Lines(), before + 1);
    EXPECT_FALSE(form.Modified);
}

// ---- the fields' checks ----

// A field that is no number is named in the message and nothing is made; a width of 0 beeps
// and is refused. The plus card's Apply && Close checks first and stays; the rectangle's
// closes after its Apply whatever came of it.
TEST_F(PlusCard, FieldsThatAreNoNumberOrZeroAreRefused) {
    frmDimension& form = Dimension("Plus");
    const struct {
        const char* word;
        forms::HostedControl& (frmDimension::*field)();
        forms::CommandButton& (frmDimension::*button)();
        const char *typed, *told;
        bool hides;
    } cases[] = {
        {"Plus", &frmDimension::measurementField, &frmDimension::plusApplyButton, "abc",
         "'Offset' input value is not numeric", false},
        {"Plus", &frmDimension::measurementField, &frmDimension::plusApplyCloseButton, "",
         "'Offset' input value is not numeric", false},
        {"Rectangle", &frmDimension::widthField, &frmDimension::rectangleApplyButton, "1x",
         "'Width' input value is not numeric", false},
        {"Rectangle", &frmDimension::widthField, &frmDimension::rectangleApplyButton, "0",
         "Width field must be non-zero!", false},
        {"Rectangle", &frmDimension::widthField, &frmDimension::rectangleApplyCloseButton, "0.000",
         "Width field must be non-zero!", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + c.typed);
        form.Signal().setText(c.word);
        ASSERT_TRUE(form.Visible());
        Type((form.*c.field)(), c.typed);
        const std::size_t lines = Lines();
        const std::int32_t beeps = win::beepCount();
        answerNextMessage(1, c.told);
        Press((form.*c.button)());
        EXPECT_EQ(Boxes().pending(), 0u);
        EXPECT_GT(win::beepCount(), beeps);
        EXPECT_EQ(TapCount(), 0);
        EXPECT_EQ(Lines(), lines);
        EXPECT_EQ(form.Visible(), !c.hides);
    }
}

TEST_F(PlusCard, TypedNumbersInADotLocale) {
    if (!LocaleTaken()) GTEST_SKIP() << "the number conversions read another locale first";
    NumbersInTheUsersStyle("2.5", "00.000", "02.500");
}

TEST_F(PlusCardInACommaLocale, TypedNumbersInACommaLocale) {
    if (!LocaleTaken()) GTEST_SKIP() << "the number conversions read another locale first";
    NumbersInTheUsersStyle("2,5", "00,000", "02,500");
}

// ---- square ----

// The dimension as the card reaches it: the squaring members logged with their square type
// and answered 0; IsKindOf answered as a network dimension when asked to.
class SquareRecorder final : public ProxyDocument<SquareRecorder> {
public:
    SquareRecorder(com::Ptr<com::IDispatch> real, std::vector<std::string>& log, bool network)
        : ProxyDocument(std::move(real)), log_(log), network_(network) {}
    std::optional<com::HRESULT> Intercept(const std::string& name, com::DISPPARAMS* params, com::VARIANT* result) {
        if (name == "IsKindOf" && network_) {
            if (result) Variant(true).detach(result);
            return com::S_OK;
        }
        if (name != "SquareToSelf" && name != "SquareToAlignment") return std::nullopt;
        const Variant type = params && params->cArgs > 0 ? Variant(params->rgvarg[0]) : Variant();
        log_.push_back(name + " " + std::to_string(vb::CLng(type)));
        if (result) Variant(std::int32_t{0}).detach(result);
        return com::S_OK;
    }

private:
    std::vector<std::string>& log_;
    bool network_;
};

// Shown by the frame (no tab brings it): on a plain dimension "Complete feature" is chosen
// and the frame "Apply To" disabled; on a network one the frame is enabled and the choice
// kept. Apply squares to itself or to the alignment, the complete feature as True (-1).
TEST_F(PlusCard, TheSquareCardSquaresTheFeature) {
    frmDimension& form = Dimension("Plus");
    EXPECT_TRUE(form.squareToSelf().Value()) << "the load's choice";
    EXPECT_TRUE(form.applySquareToDim().Value()) << "the load's choice";
    const Late real = form.Dimension;
    const struct {
        const char* name;
        bool network, self, whole;
        const char* logged;
    } cases[] = {
        {"plain: the complete feature", false, true, true, "SquareToSelf -1"},
        {"network, marked segments, to itself", true, true, false, "SquareToSelf 0"},
        {"network, complete feature, to the alignment", true, false, true, "SquareToAlignment -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        auto proxy = com::make_object<SquareRecorder>(com::Ptr<com::IDispatch>::retain_raw(real.object()), log,
                                                      c.network);
        form.Dimension = Late(com::Ptr<com::IDispatch>::retain_raw(proxy.get()));
        form.applySquareToDim().setValue(true);
        form.ShowCard(form.squareCard());
        EXPECT_EQ(form.Caption(), "Dimension - Square");
        EXPECT_EQ(form.fraApplyTo().Enabled(), c.network);
        EXPECT_EQ(form.applySquareToAll().Value(), !c.network);
        (c.self ? form.squareToSelf() : form.squareToAlignment()).setValue(true);
        (c.whole ? form.applySquareToAll() : form.applySquareToDim()).setValue(true);
        Press(form.cmdSquareApply());
        EXPECT_EQ(log, (std::vector<std::string>{c.logged}));
        form.Dimension = real;
    }
}

// ---- pictures ----

// The plus card after two pluses: the field at zero after the refresh, the count and total.
TEST_F(PlusCard, ThePlusCardsPicture) {
    frmDimension& form = Dimension("Plus");
    Type(form.measurementField(), "5");
    Press(form.plusApplyButton());
    Type(form.measurementField(), "-3");
    Press(form.plusApplyButton());
    form.RefreshPlusCard();
    Units().SetDistanceUnitsLabel(form.plusUnitsLabel());
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(form.plusCard().widget()),
                                                 "dimension_plus_card"));
}

}  // namespace dimension_plus_test
