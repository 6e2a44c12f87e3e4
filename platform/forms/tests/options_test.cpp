// Option buttons in their containers' groups, a control moved into another container, and
// the vertical scroll bar.
#include <QAbstractButton>
#include <QScrollBar>

#include "forms_testing.h"
#include "platform/forms/scrollbar.h"

namespace formstest {
namespace {

// Three buttons and an array in one frame, two buttons on the form, a second frame empty.
class frmOptions : public Form {
public:
    // The log is held by reference, so it must outlive the form.
    frmOptions(Module& m, Log& log) : Form("frmOptions", m), log_(log) {}
    Frame *fraOne = nullptr, *fraTwo = nullptr;
    PictureBox* picBox = nullptr;
    // Ordered by name, which fixes the order in which setOnes reports the buttons.
    std::map<std::string, OptionButton*> opt;
    ControlArray<OptionButton>* optArr = nullptr;

protected:
    void createControls() override {
        fraOne = &add<Frame>("fraOne");
        fraTwo = &add<Frame>("fraTwo");
        picBox = &add<PictureBox>("picBox");
        // The second argument is the container; the two buttons added without one stand on the
        // form itself and make a separate group.
        for (const char* name : {"optF1", "optF2", "optF3"}) opt[name] = &add<OptionButton>(name, fraOne);
        for (const char* name : {"optM1", "optM2"}) opt[name] = &add<OptionButton>(name);
        // The name is copied into the handler, because the loop's own binding is gone by the time
        // a Click arrives.
        for (auto& [name, o] : opt) o->Click = [this, n = name] { log_.push_back(n); };
        optArr = &addArray<OptionButton>("optArr", fraOne);
        // One handler serves the whole array and is told the index, so elements loaded later
        // report through it too.
        optArr->handle(&OptionButton::Click, [this](std::int16_t i) { log_.push_back("optArr(" + std::to_string(i) + ")"); });
    }

private:
    Log& log_;
};

class OptionsTest : public FormsTest {};

// Names each set button followed by a blank, the named ones first and then the array's by index.
// Two groups with one button set each give, for example, "optM1 optArr(2) ".
std::string setOnes(frmOptions& f) {
    std::string on;
    for (auto& [name, o] : f.opt)
        if (o->Value()) on += name + " ";
    // Indexes can have gaps once an element is unloaded, so each one is asked for before it is
    // read.
    for (std::int16_t i = 0; i <= f.optArr->UBound(); ++i)
        if (f.optArr->exists(i) && (*f.optArr)(i).Value()) on += "optArr(" + std::to_string(i) + ") ";
    return on;
}

// Each step sets one button true, by code or by a click; which buttons are set afterwards and
// which Click the step raised.
TEST_F(OptionsTest, ButtonsOfOneContainerExcludeEachOther) {
    frmOptions f(module, log);
    f.Load();
    f.Show();
    // Element 0 comes with the array; 1 and 2 are loaded here and join the frame's group beside
    // optF1 to optF3.
    f.optArr->Load(1);
    f.optArr->Load(2);
    struct Step {
        const char* button;
        int element;  // of optArr when button is null
        bool click;
        const char* on;
        Log clicks;
    };
    // The steps build on each other, so their order matters. With optF3 and optM1 set, setting
    // optArr(2) clears optF3, since both are in fraOne, and leaves optM1 on the form alone. Only
    // optArr(2) is logged: a button that is cleared by another raises no Click.
    const Step steps[] = {
        {"optF1", 0, false, "optF1 ", {"optF1"}},
        {"optF1", 0, false, "optF1 ", {}},  // already set: nothing
        {"optM2", 0, true, "optF1 optM2 ", {"optM2"}},
        {"optF3", 0, true, "optF3 optM2 ", {"optF3"}},
        {"optF3", 0, true, "optF3 optM2 ", {}},  // a click on the set button
        {"optM1", 0, false, "optF3 optM1 ", {"optM1"}},
        {nullptr, 2, false, "optM1 optArr(2) ", {"optArr(2)"}},
        {nullptr, 0, true, "optM1 optArr(0) ", {"optArr(0)"}},
        {"optF2", 0, false, "optF2 optM1 ", {"optF2"}},
        {nullptr, 1, true, "optM1 optArr(1) ", {"optArr(1)"}},
    };
    for (const Step& s : steps) {
        // Emptied for each step, so a Click left over from an earlier one cannot satisfy this one.
        log.clear();
        OptionButton& b = s.button ? *f.opt[s.button] : (*f.optArr)(static_cast<std::int16_t>(s.element));
        const std::string which = s.button ? s.button : "optArr(" + std::to_string(s.element) + ")";
        if (s.click) {
            b.setVisible(true);
            // Goes in through Qt's button, so the state travels from the widget to Value; setValue
            // below takes the opposite way.
            static_cast<QAbstractButton*>(b.widget())->click();
        } else {
            b.setValue(true);
        }
        EXPECT_EQ(setOnes(f), s.on) << which << (s.click ? " clicked" : " set");
        EXPECT_EQ(log, s.clicks) << which;
        // Value and the Qt button must agree after every step, also for the buttons that were
        // cleared without being touched.
        for (auto& [name, o] : f.opt)
            EXPECT_EQ(static_cast<QAbstractButton*>(o->widget())->isChecked(), o->Value()) << name;
    }
}

// A button moved into another frame leaves its old group for the new one; a frame or a
// picture box hold controls, anything else raises 425.
TEST_F(OptionsTest, SetContainerMovesAButtonToAnotherGroup) {
    frmOptions f(module, log);
    f.Load();
    f.Show();
    OptionButton& moved = *f.opt["optF2"];
    f.opt["optF1"]->setValue(true);
    // Moved before the container changes, to show that Left and Top carry over as numbers into the
    // new container.
    moved.Move(120, 240);
    moved.setContainer(*f.fraTwo);
    EXPECT_EQ(moved.Container(), f.fraTwo);
    EXPECT_EQ(moved.widget()->parentWidget(), f.fraTwo->clientArea());
    // Qt hides a widget when it is given a new parent, so the move has to show it again.
    EXPECT_TRUE(moved.widget()->isVisibleTo(f.fraTwo->widget()));
    EXPECT_EQ(moved.Left(), 120);
    EXPECT_EQ(moved.Top(), 240);
    moved.setValue(true);
    EXPECT_TRUE(f.opt["optF1"]->Value()) << "the old group keeps its button";
    // Setting optF3 clears optF1 in the old group, while the moved button, now in fraTwo, keeps
    // its value.
    f.opt["optF3"]->setValue(true);
    EXPECT_TRUE(moved.Value()) << "the new group is its own";
    EXPECT_FALSE(f.opt["optF1"]->Value());
    // The form is a valid target as well, and a control directly on it reports a null container.
    moved.setContainer(f);
    EXPECT_EQ(moved.Container(), nullptr);
    f.opt["optM1"]->setValue(true);
    EXPECT_FALSE(moved.Value()) << "now one of the form's own";
    moved.setContainer(*f.picBox);
    EXPECT_EQ(moved.widget()->parentWidget(), f.picBox->clientArea());

    // A second loaded form supplies targets that are of a permitted kind but belong to someone
    // else.
    frmBare other(module, "frmOther");
    other.Load();
    Frame& foreign = other.add<Frame>("fraForeign");
    EXPECT_EQ(errorOf([&] { moved.setContainer(*f.opt["optM1"]); }), 425) << "a button holds nothing";
    EXPECT_EQ(errorOf([&] { moved.setContainer(foreign); }), 425) << "another form's frame";
    EXPECT_EQ(errorOf([&] { moved.setContainer(other); }), 425) << "another form";
    EXPECT_EQ(errorOf([&] { f.fraOne->setContainer(*f.fraOne); }), 425) << "itself";
    // With fraTwo inside fraOne, putting fraOne into fraTwo would close a ring of parents.
    f.fraTwo->setContainer(*f.fraOne);
    EXPECT_EQ(errorOf([&] { f.fraOne->setContainer(*f.fraTwo); }), 425) << "one it holds";
    // None of the refused moves has changed where the button is.
    EXPECT_EQ(moved.Container(), f.picBox);
}

// Elements come and go at run time; the one the array was created with stays.
TEST_F(OptionsTest, ArrayElementsLoadAndUnload) {
    frmOptions f(module, log);
    f.Load();
    // Load returns the new element, which takes its container from the array and starts out unset.
    OptionButton& one = f.optArr->Load(1);
    EXPECT_EQ(one.Container(), f.fraOne);
    EXPECT_FALSE(one.Value());
    EXPECT_TRUE(IsElementLoaded(*f.optArr, 1));
    f.optArr->Unload(1);
    EXPECT_FALSE(IsElementLoaded(*f.optArr, 1));
    // An index no element could have is answered with false, not with an error.
    EXPECT_FALSE(IsElementLoaded(*f.optArr, -3));
    EXPECT_TRUE(IsElementLoaded(*f.optArr, 0));
    // Element 0 was not made by Load, so Unload refuses it with 362.
    EXPECT_EQ(errorOf([&] { f.optArr->Unload(0); }), 362);
    (*f.optArr)(0).setValue(true);
    // The single entry also shows that loading and unloading raised no Click.
    EXPECT_EQ(log, (Log{"optArr(0)"}));
}

class frmScroll : public Form {
public:
    frmScroll(Module& m, Log& log) : Form("frmScroll", m), log_(log) {}
    VScrollBar* vsb = nullptr;

protected:
    void createControls() override {
        vsb = &add<VScrollBar>("vsbRows");
        // Reads Value inside the handler, so the log shows that the new value is already in place
        // when Change runs.
        vsb->Change = [this] { log_.push_back("Change " + std::to_string(vsb->Value())); };
    }

private:
    Log& log_;
};

// Min, Max, Value and the steps, the bar running either way; 380 for what lies outside.
TEST_F(OptionsTest, ScrollBarRangeAndValues) {
    frmScroll f(module, log);
    f.Load();
    f.Show();
    auto* bar = static_cast<QScrollBar*>(f.vsb->widget());
    EXPECT_EQ(f.vsb->Max(), 32767);
    struct Case {
        std::int16_t min, max, value;
        int error;  // of setting value
        std::int16_t after;
    };
    // All cases run on one bar, so a refused value leaves what the case before had set: 101 in
    // 0..100 raises 380 and 50 stays. In 100..0 both ends are valid, and 101 is still outside. In
    // 5..5 only 5 is accepted.
    const Case cases[] = {
        {0, 100, 50, 0, 50},      {0, 100, 101, 380, 50},  {0, 100, -1, 380, 50},
        {100, 0, 0, 0, 0},        {100, 0, 100, 0, 100},   {100, 0, 101, 380, 100},
        {-32768, 32767, -32768, 0, -32768}, {5, 5, 5, 0, 5}, {5, 5, 4, 380, 5},
    };
    for (const Case& c : cases) {
        // The ends are set one at a time, so the bar passes through mixed ranges: going from
        // 0..100 to 100..0 it is 100..100 in between.
        f.vsb->setMin(c.min);
        f.vsb->setMax(c.max);
        if (c.error == 0) log.clear();
        EXPECT_EQ(errorOf([&] { f.vsb->setValue(c.value); }), c.error) << c.min << ".." << c.max << " " << c.value;
        EXPECT_EQ(f.vsb->Value(), c.after);
        EXPECT_EQ(bar->value(), c.after);
        // A Qt slider needs its minimum below its maximum, so a reversed range shows as an
        // inverted bar, with the same number as its value.
        EXPECT_EQ(bar->invertedAppearance(), c.max < c.min);
    }
    // The last case left the value at 5, which 0..10 contains and 0..3 does not.
    f.vsb->setMin(0);
    f.vsb->setMax(10);
    EXPECT_EQ(f.vsb->Value(), 5);
    f.vsb->setMax(3);
    EXPECT_EQ(f.vsb->Value(), 3) << "a range that leaves the value out takes its end";
    // Steps run from 1 to 32767; zero and negative ones raise 380.
    for (auto [v, e] : {std::pair<std::int16_t, int>{1, 0}, {32767, 0}, {0, 380}, {-1, 380}}) {
        EXPECT_EQ(errorOf([&] { f.vsb->setSmallChange(v); }), e) << v;
        EXPECT_EQ(errorOf([&] { f.vsb->setLargeChange(v); }), e) << v;
    }
    // The two refused values came last and have not replaced 32767.
    EXPECT_EQ(f.vsb->SmallChange(), 32767);
    // A write by name reaches the Qt bar and is held to the same range check as a direct call: 9
    // is outside 0..3.
    f.Controls("vsbRows").put("LargeChange", Variant(std::int16_t{4}));
    EXPECT_EQ(bar->pageStep(), 4);
    EXPECT_EQ(errorOf([&] { f.Controls("vsbRows").put("Value", Variant(std::int16_t{9})); }), 380);
}

// Change follows a change from code, a page click and the end of a drag, never the drag's moves.
TEST_F(OptionsTest, ScrollBarChangeEvents) {
    frmScroll f(module, log);
    f.Load();
    f.Show();
    auto* bar = static_cast<QScrollBar*>(f.vsb->widget());
    // The value stays 0 inside the wider range, so none of these settings adds a Change to the
    // log.
    f.vsb->setMax(100);
    f.vsb->setLargeChange(10);
    f.vsb->setSmallChange(2);
    f.vsb->setValue(20);
    // Setting the value it already has raises nothing.
    f.vsb->setValue(20);
    EXPECT_EQ(log, (Log{"Change 20"}));
    log.clear();
    // A page adds LargeChange, 20 + 10 = 30, and a single step takes off SmallChange, 30 - 2 = 28;
    // each raises one Change.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(log, (Log{"Change 30", "Change 28"}));
    log.clear();
    // While the slider is held, its moves stay silent. Letting go raises a single Change with the
    // final 70, and 60 is never reported.
    bar->setSliderDown(true);
    bar->setSliderPosition(60);
    bar->setSliderPosition(70);
    EXPECT_TRUE(log.empty());
    bar->setSliderDown(false);
    EXPECT_EQ(log, (Log{"Change 70"}));
    EXPECT_EQ(f.vsb->Value(), 70);
}

}  // namespace
}  // namespace formstest
