// The dimension form's controls: the tab strip, the nine cards (picture boxes without a
// border, laid out over the strip's client area by ShowCard) and every control on them, with
// their captions; cmdDelete and cmdReverse are control arrays with one button per card at the
// card's index. The load defaults of the options and the common "a change sets modified"
// wiring live here too.
#include <string>

#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/forms/packages.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/editing/OBEDIT_MODULE.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
using platform::com::Variant;

namespace {

// A card's size in twips; the form is sized around the one in front.
constexpr double kCardWidth = 8400;
// Every vertical position at a card's foot follows from this: the button row starts at 3360 - 375
// - 120 = 2865, and the tab strip is 3360 + 420 = 3780 high. Lowering it moves the buttons up
// towards the fields, which stand at fixed tops.
constexpr double kCardHeight = 3360;
// The step from one row of fields to the next. On the checks card rows 0 to 4 stand at 180, 555,
// 930, 1305 and 1680, so the last one ends at 1935, well above the button row.
constexpr double kCardRow = 375;
// Edits are placed 30 twips above the label of their row so that both share a centre line: an edit
// at 150 has its middle at 150 + 157.5 = 307.5, and a label at 180 has it at 180 + 127.5 = 307.5.
// Changing this height or the next one breaks that match unless the tops change too.
constexpr double kCardEditHeight = 315;
// Also the height of option buttons and check boxes, so they line up with edits by the same 30
// twip rule.
constexpr double kCardLabelHeight = 255;
// With the gap of 90 the buttons of the foot row repeat every 1305 twips: Apply at 120, Apply &&
// Close at 1425, Reverse at 2730 and Delete at 4035, which ends at 5250. The factors 2 and 3 in
// makeCardButtons rely on the first two places being kept for the card's own buttons.
constexpr double kCardButtonWidth = 1215;
constexpr double kCardButtonHeight = 375;
// The row of Apply, Apply && Close, Reverse and Delete at a card's foot.
constexpr double kCardButtonTop = kCardHeight - kCardButtonHeight - 120;

}  // namespace

// ---- accessors ----

forms::TabStrip& frmDimension::Tabs() { return touch(), *c_.Tabs; }
// All these accessors have one form: the comma runs touch() to its end before the pointer in c_ is
// read, so whatever touch() changes in c_ is already seen by the dereference. The create and wire
// methods in this file read c_ directly instead, because they run while the pointers are still
// being filled in.
forms::PictureBox& frmDimension::attributesCard() { return touch(), *c_.attributesCard; }
forms::PictureBox& frmDimension::squareCard() { return touch(), *c_.squareCard; }
forms::PictureBox& frmDimension::chainOffsetCard() { return touch(), *c_.chainOffsetCard; }
forms::PictureBox& frmDimension::plusCard() { return touch(), *c_.plusCard; }
forms::PictureBox& frmDimension::rectangleCard() { return touch(), *c_.rectangleCard; }
forms::PictureBox& frmDimension::parallelCard() { return touch(), *c_.parallelCard; }
forms::PictureBox& frmDimension::divideCard() { return touch(), *c_.divideCard; }
forms::PictureBox& frmDimension::checksCard() { return touch(), *c_.checksCard; }
forms::PictureBox& frmDimension::bilaterationCard() { return touch(), *c_.bilaterationCard; }
// The index is the card's: 0 attributes, 1 square, 2 chain and offset, 3 plus, 4 rectangle, 5
// parallel, 6 checks, 7 divide, 8 bilateration. The same numbers hold for cmdReverse, and they are
// what the click handlers receive.
forms::ControlArray<forms::CommandButton>& frmDimension::cmdDelete() { return touch(), *c_.cmdDelete; }
forms::ControlArray<forms::CommandButton>& frmDimension::cmdReverse() { return touch(), *c_.cmdReverse; }
forms::HostedControl& frmDimension::bedLength() { return touch(), *c_.bedLength; }
forms::HostedControl& frmDimension::bedBearing() { return touch(), *c_.bedBearing; }
forms::Label& frmDimension::lengthUnitsLabel() { return touch(), *c_.lengthUnitsLabel; }
forms::Label& frmDimension::bearingUnitsLabel() { return touch(), *c_.bearingUnitsLabel; }
forms::OptionButton& frmDimension::optMoveNode() { return touch(), *c_.optMoveNode; }
forms::OptionButton& frmDimension::optMoveFeature() { return touch(), *c_.optMoveFeature; }
forms::OptionButton& frmDimension::optRotateFeature() { return touch(), *c_.optRotateFeature; }
forms::CommandButton& frmDimension::cmdAttributesApply() { return touch(), *c_.cmdAttributesApply; }
forms::CommandButton& frmDimension::cmdAttributesApplyAndClose() { return touch(), *c_.cmdAttributesApplyAndClose; }
forms::CommandButton& frmDimension::cmdSquareApply() { return touch(), *c_.cmdSquareApply; }
forms::CommandButton& frmDimension::cmdSquareApplyClose() { return touch(), *c_.cmdSquareApplyClose; }
forms::OptionButton& frmDimension::squareToSelf() { return touch(), *c_.squareToSelf; }
forms::OptionButton& frmDimension::squareToAlignment() { return touch(), *c_.squareToAlignment; }
forms::Frame& frmDimension::fraApplyTo() { return touch(), *c_.fraApplyTo; }
forms::OptionButton& frmDimension::applySquareToAll() { return touch(), *c_.applySquareToAll; }
forms::OptionButton& frmDimension::applySquareToDim() { return touch(), *c_.applySquareToDim; }
forms::Label& frmDimension::lblChain() { return touch(), *c_.lblChain; }
forms::HostedControl& frmDimension::chainEdit() { return touch(), *c_.chainEdit; }
forms::Label& frmDimension::chainUnitsLabel() { return touch(), *c_.chainUnitsLabel; }
forms::Frame& frmDimension::fraOffset() { return touch(), *c_.fraOffset; }
forms::HostedControl& frmDimension::offsetEdit() { return touch(), *c_.offsetEdit; }
forms::Label& frmDimension::offsetUnitsLabel() { return touch(), *c_.offsetUnitsLabel; }
forms::Frame& frmDimension::fraFrom() { return touch(), *c_.fraFrom; }
forms::OptionButton& frmDimension::chainFromStart() { return touch(), *c_.chainFromStart; }
forms::OptionButton& frmDimension::chainFromEnd() { return touch(), *c_.chainFromEnd; }
// The Side frame of the chain and offset card, holding chainLeftSide and chainRightSide.
// RefreshChainOffsetCard enables the frame as well as both options, since a disabled frame would
// keep its children from taking input.
forms::Frame& frmDimension::Frame1() { return touch(), *c_.Frame1; }
forms::OptionButton& frmDimension::chainLeftSide() { return touch(), *c_.chainLeftSide; }
forms::OptionButton& frmDimension::chainRightSide() { return touch(), *c_.chainRightSide; }
forms::Label& frmDimension::lblSymbol() { return touch(), *c_.lblSymbol; }
forms::ComboBox& frmDimension::symbolChoice() { return touch(), *c_.symbolChoice; }
forms::CommandButton& frmDimension::cmdInverseCO() { return touch(), *c_.cmdInverseCO; }
forms::Label& frmDimension::lblAlignment() { return touch(), *c_.lblAlignment; }
forms::Label& frmDimension::alignmentLabel() { return touch(), *c_.alignmentLabel; }
forms::Label& frmDimension::alignmentUnitsLabel() { return touch(), *c_.alignmentUnitsLabel; }
forms::CommandButton& frmDimension::cmdChainOffsetApply() { return touch(), *c_.cmdChainOffsetApply; }
forms::CommandButton& frmDimension::cmdChainOffsetApplyAndClose() { return touch(), *c_.cmdChainOffsetApplyAndClose; }
forms::ComboBox& frmDimension::cboPlusSymbol() { return touch(), *c_.cboPlusSymbol; }
forms::Label& frmDimension::plusUnitsLabel() { return touch(), *c_.plusUnitsLabel; }
forms::CommandButton& frmDimension::plusApplyButton() { return touch(), *c_.plusApplyButton; }
forms::CommandButton& frmDimension::plusApplyCloseButton() { return touch(), *c_.plusApplyCloseButton; }
forms::CommandButton& frmDimension::cmdPlusReset() { return touch(), *c_.cmdPlusReset; }
forms::HostedControl& frmDimension::measurementField() { return touch(), *c_.measurementField; }
forms::Frame& frmDimension::fraPlusSide() { return touch(), *c_.fraPlusSide; }
forms::OptionButton& frmDimension::plusSideLeft() { return touch(), *c_.plusSideLeft; }
forms::OptionButton& frmDimension::plusSideRight() { return touch(), *c_.plusSideRight; }
forms::Label& frmDimension::lblPlusCount() { return touch(), *c_.lblPlusCount; }
forms::Label& frmDimension::lblPlusTotal() { return touch(), *c_.lblPlusTotal; }
forms::CheckBox& frmDimension::useSelectedChoice() { return touch(), *c_.useSelectedChoice; }
forms::Label& frmDimension::rectUnitsLabel() { return touch(), *c_.rectUnitsLabel; }
forms::CommandButton& frmDimension::rectangleApplyButton() { return touch(), *c_.rectangleApplyButton; }
forms::CommandButton& frmDimension::rectangleApplyCloseButton() { return touch(), *c_.rectangleApplyCloseButton; }
forms::HostedControl& frmDimension::widthField() { return touch(), *c_.widthField; }
forms::Frame& frmDimension::fmeSide() { return touch(), *c_.fmeSide; }
forms::OptionButton& frmDimension::rectangleSideLeft() { return touch(), *c_.rectangleSideLeft; }
forms::OptionButton& frmDimension::rectangleSideRight() { return touch(), *c_.rectangleSideRight; }
forms::Label& frmDimension::parallelUnitsLabel() { return touch(), *c_.parallelUnitsLabel; }
forms::CommandButton& frmDimension::cmdApplyParallel() { return touch(), *c_.cmdApplyParallel; }
forms::CommandButton& frmDimension::cmdApplyCloseParallel() { return touch(), *c_.cmdApplyCloseParallel; }
forms::HostedControl& frmDimension::parallelOffsetField() { return touch(), *c_.parallelOffsetField; }
forms::OptionButton& frmDimension::parallelSideLeft() { return touch(), *c_.parallelSideLeft; }
forms::OptionButton& frmDimension::parallelSideRight() { return touch(), *c_.parallelSideRight; }
forms::OptionButton& frmDimension::optPointsOnLine() { return touch(), *c_.optPointsOnLine; }
forms::OptionButton& frmDimension::optDivisionLines() { return touch(), *c_.optDivisionLines; }
forms::ComboBox& frmDimension::dividePointChoice() { return touch(), *c_.dividePointChoice; }
forms::CommandButton& frmDimension::cmdDivideApply() { return touch(), *c_.cmdDivideApply; }
forms::CommandButton& frmDimension::cmdDivideApplyClose() { return touch(), *c_.cmdDivideApplyClose; }
forms::HostedControl& frmDimension::bedUnits() { return touch(), *c_.bedUnits; }
forms::ComboBox& frmDimension::divideLineChoice() { return touch(), *c_.divideLineChoice; }
// The checks card's Close button, standing where the other cards have Apply.
forms::CommandButton& frmDimension::Command1() { return touch(), *c_.Command1; }
forms::Label& frmDimension::labAlignmentLength() { return touch(), *c_.labAlignmentLength; }
forms::Label& frmDimension::labGroundMeasurement() { return touch(), *c_.labGroundMeasurement; }
forms::Label& frmDimension::labErrorType() { return touch(), *c_.labErrorType; }
forms::Label& frmDimension::labError() { return touch(), *c_.labError; }
forms::Label& frmDimension::labLocation() { return touch(), *c_.labLocation; }
// Captioned "Check Shot" on the checks card; Command14 below it is "Shoot A Straight". The names
// carry no hint of this, so look at createChecksCard before reusing either.
forms::CommandButton& frmDimension::Command11() { return touch(), *c_.Command11; }
forms::CommandButton& frmDimension::Command14() { return touch(), *c_.Command14; }
forms::Frame& frmDimension::fraTargetDimension() { return touch(), *c_.fraTargetDimension; }
// Element 0 stands for a known length and element 1 for a known bearing, as in optOtherKnown;
// knownPair in createBilaterationCard sets both up alike.
forms::ControlArray<forms::OptionButton>& frmDimension::optTargetKnown() { return touch(), *c_.optTargetKnown; }
forms::HostedControl& frmDimension::bedLenTarget() { return touch(), *c_.bedLenTarget; }
forms::Label& frmDimension::lblTargetLenUnits() { return touch(), *c_.lblTargetLenUnits; }
forms::HostedControl& frmDimension::bedBearingTarget() { return touch(), *c_.bedBearingTarget; }
forms::Label& frmDimension::lblTargetBearingUnits() { return touch(), *c_.lblTargetBearingUnits; }
forms::Frame& frmDimension::fraSecondDimension() { return touch(), *c_.fraSecondDimension; }
forms::ControlArray<forms::OptionButton>& frmDimension::optOtherKnown() { return touch(), *c_.optOtherKnown; }
forms::HostedControl& frmDimension::bedLenOther() { return touch(), *c_.bedLenOther; }
forms::Label& frmDimension::lblOtherLenUnits() { return touch(), *c_.lblOtherLenUnits; }
forms::HostedControl& frmDimension::bedBearingOther() { return touch(), *c_.bedBearingOther; }
forms::Label& frmDimension::lblOtherBearingUnits() { return touch(), *c_.lblOtherBearingUnits; }
forms::Frame& frmDimension::fraEffect() { return touch(), *c_.fraEffect; }
forms::OptionButton& frmDimension::BilMoveNode() { return touch(), *c_.BilMoveNode; }
forms::OptionButton& frmDimension::BilMoveFeature() { return touch(), *c_.BilMoveFeature; }
forms::OptionButton& frmDimension::BilRotateFeature() { return touch(), *c_.BilRotateFeature; }
forms::CheckBox& frmDimension::chkCycle() { return touch(), *c_.chkCycle; }
forms::CommandButton& frmDimension::cmdBilaterationApply() { return touch(), *c_.cmdBilaterationApply; }
forms::CommandButton& frmDimension::cmdBilaterationApplyClose() { return touch(), *c_.cmdBilaterationApplyClose; }

// ---- the edit fields ----

std::string frmDimension::EditText(forms::HostedControl& edit) { return OBEDIT_MODULE::Text(edit); }

// Text set by code takes the same route as any other change of the control: the Change handlers
// installed below do not ask who made it, so a caller filling a field must expect any Change event
// the control raises to count as an edit.
void frmDimension::setEditText(forms::HostedControl& edit, const std::string& text) {
    OBEDIT_MODULE::SetText(edit, text);
}

// ---- making them ----

namespace {

// Positions are relative to the container, not to the form, so a label moved into a frame needs
// new coordinates. An empty caption is normal here: the unit labels are made blank and get their
// text later. The returned reference is to a control kept by the form, which is why callers may
// store its address in c_.
forms::Label& MakeLabel(forms::Form& form, const char* name, forms::Control* container, const char* caption,
                        double left, double top, double width) {
    auto& label = form.add<forms::Label>(name, container);
    label.setCaption(caption);
    label.Move(left, top, width, kCardLabelHeight);
    return label;
}

// Captions follow the rule that a single ampersand marks an access key, so "Apply && Close" is
// displayed with one ampersand. The default width fits the foot row; the two wide buttons of the
// checks card pass their own.
forms::CommandButton& MakeButton(forms::Form& form, const char* name, forms::Control* container, const char* caption,
                                 double left, double top, double width = kCardButtonWidth) {
    auto& button = form.add<forms::CommandButton>(name, container);
    button.setCaption(caption);
    button.Move(left, top, width, kCardButtonHeight);
    return button;
}

// Options exclude one another within their container, so the container passed here decides the
// group. Two independent choices on one card need two frames, as on the square card; with the card
// as container for both, choosing in one pair would clear the other.
forms::OptionButton& MakeOption(forms::Form& form, const char* name, forms::Control* container, const char* caption,
                                double left, double top, double width) {
    auto& option = form.add<forms::OptionButton>(name, container);
    option.setCaption(caption);
    option.Move(left, top, width, kCardLabelHeight);
    return option;
}

// The frame is both a border and the group for the options made inside it. Its children have to be
// created with it as their container, so it must be made before them.
forms::Frame& MakeFrame(forms::Form& form, const char* name, forms::Control* container, const char* caption,
                        double left, double top, double width, double height) {
    auto& frame = form.add<forms::Frame>(name, container);
    frame.setCaption(caption);
    frame.Move(left, top, width, height);
    return frame;
}

}  // namespace

// Each card starts in the same place, hidden and disabled, so that none is in front and none of
// its controls can take the focus or an access key until the card is shown. Code that brings a
// card forward has to undo both settings. The card has no container argument and so lies on the
// form itself, not inside the tab strip.
forms::PictureBox& frmDimension::makeCard(const char* name) {
    auto& card = add<forms::PictureBox>(name);
    card.Move(0, 0, kCardWidth, kCardHeight);
    card.setVisible(false);
    card.setEnabled(false);
    return card;
}

// Makes an edit field around a hosted object instead of a native text box. Its events therefore
// arrive by name through ObjectEvent and its text goes through EditText and setEditText.
forms::HostedControl& frmDimension::makeEdit(const char* name, forms::Control* container, double left, double top,
                                             double width) {
    // The object is supplied by a factory and not built on this line. The lambda captures nothing,
    // so it stays valid even if the host calls it after makeEdit has returned.
    auto& edit = add<forms::HostedControl>(name, container, [] { return TREVAST_MODULE::MakeFormControl("ObEdit.ObEdit"); });
    edit.setTypeName("ObEdit");
    edit.Move(left, top, width, kCardEditHeight);
    return edit;
}

// Apply and Apply && Close are the card's own; Reverse and Delete are the arrays' elements at
// the card's index.
void frmDimension::makeCardButtons(forms::Control& card, std::int16_t index, double top) {
    // Shared by both arrays so that Reverse and Delete are treated alike. The captions are not set
    // here: a loaded element takes them from element 0, which createControls has captioned
    // beforehand.
    const auto place = [&](forms::ControlArray<forms::CommandButton>& array, double left) {
        // Element 0 exists as soon as the array is added, so it is only fetched; any other index
        // has to be loaded first. Loading an index that is already there is an error in a control
        // array, so this may run just once for each card.
        forms::CommandButton& button = index == 0 ? array(0) : array.Load(index);
        // Element 0 lies on the attributes card, so an element loaded from it must be given its
        // own card. This comes before Move because the coordinates are read relative to the
        // container.
        button.setContainer(card);
        button.Move(left, top, kCardButtonWidth, kCardButtonHeight);
        // A loaded control array element starts out hidden, whatever element 0 shows. Without this
        // line only the attributes card would have its Reverse and Delete buttons.
        button.setVisible(true);
    };
    // 120 + 2 * 1305 = 2730, the third place in the row; Delete then takes the fourth at 120 + 3 *
    // 1305 = 4035.
    place(*c_.cmdReverse, 120 + 2 * (kCardButtonWidth + 90));
    place(*c_.cmdDelete, 120 + 3 * (kCardButtonWidth + 90));
}

// Builds in three stages that cannot be swapped: the strip and the two button arrays, then the
// cards, which load elements into those arrays, then the wiring, which dereferences pointers from
// several cards. Options given a value inside a create method are set before wireChanges, so those
// defaults do not count as edits. The choices in setLoadDefaults are not made here.
void frmDimension::createControls() {
    // A starting title only; a card's refresh may replace it, as RefreshChainOffsetCard does with
    // "Dimension - Chain & Offset".
    setCaption("Dimension");
    // The form sees key presses before the control with the focus does, which lets it handle keys
    // typed in any card's field.
    setKeyPreview(true);
    c_.Tabs = &add<forms::TabStrip>("Tabs");
    // The strip is larger than a card, 8460 by 3780 against 8400 by 3360, leaving room for the
    // tabs and the border around the client area.
    c_.Tabs->Move(0, 0, kCardWidth + 60, kCardHeight + 420);
    // addArray brings element 0 into being, so its caption can be set at once. That must happen
    // before the first card beyond index 0 is made, or the loaded buttons would copy a blank or
    // default caption.
    c_.cmdDelete = &addArray<forms::CommandButton>("cmdDelete");
    (*c_.cmdDelete)(0).setCaption("Delete");
    c_.cmdReverse = &addArray<forms::CommandButton>("cmdReverse");
    (*c_.cmdReverse)(0).setCaption("Reverse");
    // In the order of the indexes, so that each Load copies element 0's captions.
    createAttributesCard();
    // The calls follow the card indexes 1 to 8, which is why the checks card, index 6, comes
    // before the divide card, index 7. A new card needs the next free index and its call in the
    // matching place.
    createSquareCard();
    createChainOffsetCard();
    createPlusCard();
    createRectangleCard();
    createParallelCard();
    createChecksCard();
    createDivideCard();
    createBilaterationCard();
    // Runs only when all the cards exist, since it takes controls from the attributes, chain and
    // offset, plus, rectangle, divide and bilateration cards. Called earlier it would dereference
    // pointers that have not been set.
    wireChanges();
    // Adds only the DropDown handler of symbolChoice, which remembers the selected index as the
    // list opens. The Change and Click handlers that wireChanges has just given the same list stay
    // in place.
    wireChainOffsetCard();
    wireBilaterationCard();
    wirePlusCards();
}

void frmDimension::createAttributesCard() {
    // The assignment stores the card's address in c_ and yields it for the dereference, so the
    // member and the local reference name the same control. The other card methods open in the
    // same way.
    forms::PictureBox& card = *(c_.attributesCard = &makeCard("attributesCard"));
    // Labels with a fixed caption get no pointer in c_, as nothing addresses them afterwards; the
    // unit labels do, because their text depends on the current units.
    MakeLabel(*this, "lblLength", &card, "Length:", 120, 180, 900);
    c_.bedLength = &makeEdit("bedLength", &card, 1080, 150, 1800);
    c_.lengthUnitsLabel = &MakeLabel(*this, "lengthUnitsLabel", &card, "", 2940, 180, 900);
    MakeLabel(*this, "lblBearing", &card, "Bearing:", 120, 180 + kCardRow, 900);
    c_.bedBearing = &makeEdit("bedBearing", &card, 1080, 150 + kCardRow, 1800);
    c_.bearingUnitsLabel = &MakeLabel(*this, "bearingUnitsLabel", &card, "", 2940, 180 + kCardRow, 900);
    // The three options form one group through this frame. The last one ends at 3600 + 1700 =
    // 5300, just inside the frame's width of 5400, so a longer caption needs a wider frame.
    forms::Frame& effect = MakeFrame(*this, "fraAttributesEffect", &card, "Effect", 120, 960, 5400, 600);
    c_.optMoveNode = &MakeOption(*this, "optMoveNode", &effect, "Move Point", 120, 270, 1600);
    c_.optMoveFeature = &MakeOption(*this, "optMoveFeature", &effect, "Move Feature", 1860, 270, 1600);
    c_.optRotateFeature = &MakeOption(*this, "optRotateFeature", &effect, "Rotate Feature", 3600, 270, 1700);
    // Until the first refresh selects the dimension's own effect.
    c_.optMoveFeature->setValue(true);
    c_.cmdAttributesApply = &MakeButton(*this, "cmdAttributesApply", &card, "Apply", 120, kCardButtonTop);
    c_.cmdAttributesApplyAndClose =
        &MakeButton(*this, "cmdAttributesApplyAndClose", &card, "Apply && Close", 120 + kCardButtonWidth + 90, kCardButtonTop);
    // The handlers capture the form by its address, so the form must stay where it is for as long
    // as its controls can raise events.
    c_.cmdAttributesApply->Click = [this] { cmdAttributesApply_Click(); };
    c_.cmdAttributesApplyAndClose->Click = [this] { cmdAttributesApplyAndClose_Click(); };
    // Element 0 of both arrays lives on this card.
    (*c_.cmdReverse)(0).setContainer(card);
    (*c_.cmdDelete)(0).setContainer(card);
    // For index 0 nothing is loaded: the two existing elements are placed and shown.
    makeCardButtons(card, 0, kCardButtonTop);
}

void frmDimension::createSquareCard() {
    forms::PictureBox& card = *(c_.squareCard = &makeCard("squareCard"));
    // Two frames of 4020 fill the card: this one runs from 120 to 4140, the next from 4260 to
    // 8280, which leaves the same margin of 120 on the right. Being separate containers, they let
    // "Square To" and "Apply To" each keep a choice of their own.
    forms::Frame& squareTo = MakeFrame(*this, "fraSquareTo", &card, "Square To", 120, 60, 4020, 600);
    c_.squareToSelf = &MakeOption(*this, "squareToSelf", &squareTo, "Self", 120, 270, 1400);
    c_.squareToAlignment = &MakeOption(*this, "squareToAlignment", &squareTo, "External Alignment", 1620, 270, 2300);
    // Unlike the frame beside it, this one is kept in c_ because it has an accessor and can be
    // reached after the card is built.
    c_.fraApplyTo = &MakeFrame(*this, "fraApplyTo", &card, "Apply To", 4260, 60, 4020, 600);
    c_.applySquareToAll = &MakeOption(*this, "applySquareToAll", c_.fraApplyTo, "Complete feature", 120, 270, 1900);
    c_.applySquareToDim = &MakeOption(*this, "applySquareToDim", c_.fraApplyTo, "Marked Segments", 2100, 270, 1800);
    // The controls are made at every load: these are the load's choices.
    c_.squareToSelf->setValue(true);
    c_.applySquareToDim->setValue(true);
    c_.cmdSquareApply = &MakeButton(*this, "cmdSquareApply", &card, "Apply", 120, kCardButtonTop);
    c_.cmdSquareApplyClose =
        &MakeButton(*this, "cmdSquareApplyClose", &card, "Apply && Close", 120 + kCardButtonWidth + 90, kCardButtonTop);
    c_.cmdSquareApply->Click = [this] { cmdSquareApply_Click(); };
    c_.cmdSquareApplyClose->Click = [this] { cmdSquareApplyClose_Click(); };
    makeCardButtons(card, 1, kCardButtonTop);
}

void frmDimension::createChainOffsetCard() {
    forms::PictureBox& card = *(c_.chainOffsetCard = &makeCard("chainOffsetCard"));
    c_.lblChain = &MakeLabel(*this, "lblChain", &card, "Chain:", 120, 180, 900);
    c_.chainEdit = &makeEdit("chainEdit", &card, 1080, 150, 1800);
    c_.chainUnitsLabel = &MakeLabel(*this, "chainUnitsLabel", &card, "", 2940, 180, 700);
    c_.fraFrom = &MakeFrame(*this, "fraFrom", &card, "From", 3720, 60, 1800, 600);
    // ApplyChainOffset and cmdInverseCO_Click read only this option: selected means 0, anything
    // else means 1, the end. With neither option selected the chainage would thus be taken from
    // the end, so setLoadDefaults selects the start. Both options are made without a caption here.
    c_.chainFromStart = &MakeOption(*this, "chainFromStart", c_.fraFrom, "", 180, 270, 700);
    c_.chainFromEnd = &MakeOption(*this, "chainFromEnd", c_.fraFrom, "", 960, 270, 700);
    c_.fraOffset = &MakeFrame(*this, "fraOffset", &card, "Offset", 120, 720, 2880, 660);
    c_.offsetEdit = &makeEdit("offsetEdit", c_.fraOffset, 120, 270, 1800);
    c_.offsetUnitsLabel = &MakeLabel(*this, "offsetUnitsLabel", c_.fraOffset, "", 1980, 300, 800);
    c_.Frame1 = &MakeFrame(*this, "Frame1", &card, "Side", 3120, 720, 2400, 660);
    // Left is side 0 for the engine and right is side 1. ApplyChainOffset tests this option alone,
    // so an empty pair would count as right; cmdInverseCO_Click goes the other way and selects
    // left for 0 and right for any other value.
    c_.chainLeftSide = &MakeOption(*this, "chainLeftSide", c_.Frame1, "Left", 120, 270, 1000);
    c_.chainRightSide = &MakeOption(*this, "chainRightSide", c_.Frame1, "Right", 1200, 270, 1000);
    c_.lblSymbol = &MakeLabel(*this, "lblSymbol", &card, "Symbol:", 120, 1470, 900);
    c_.symbolChoice = &add<forms::ComboBox>("symbolChoice", &card, std::int16_t{2});
    c_.symbolChoice->Move(1080, 1440, 2520, kCardEditHeight);
    // Fills the chain, the offset and the side from the first tap, measured from the end chosen in
    // the From frame. It only fills the fields; applying them is still a separate step. With no
    // tap the fields are left as they were.
    c_.cmdInverseCO = &MakeButton(*this, "cmdInverseCO", &card, "From Tap", 3720, 1410);
    c_.lblAlignment = &MakeLabel(*this, "lblAlignment", &card, "Alignment:", 120, 2010, 900);
    // Doubles as a display and as an input: it shows the ground measurement in the current units,
    // and a double click on it opens the entry. "Not Set" is also what RefreshChainOffsetCard
    // writes when the stored measurement is not above 0.
    c_.alignmentLabel = &MakeLabel(*this, "alignmentLabel", &card, "Not Set", 1080, 2010, 1800);
    // Right-aligned, so that the figure stands against the unit label that follows it at 2940.
    c_.alignmentLabel->setAlignment(1);
    c_.alignmentUnitsLabel = &MakeLabel(*this, "alignmentUnitsLabel", &card, "", 2940, 2010, 700);
    c_.cmdChainOffsetApply = &MakeButton(*this, "cmdChainOffsetApply", &card, "Apply", 120, kCardButtonTop);
    c_.cmdChainOffsetApplyAndClose =
        &MakeButton(*this, "cmdChainOffsetApplyAndClose", &card, "Apply && Close", 120 + kCardButtonWidth + 90, kCardButtonTop);
    c_.cmdInverseCO->Click = [this] { cmdInverseCO_Click(); };
    // The only way on this card to enter a ground measurement, as no button is made for it.
    c_.alignmentLabel->DblClick = [this] { EnterGroundMeasurement(); };
    c_.cmdChainOffsetApply->Click = [this] { cmdChainOffsetApply_Click(); };
    c_.cmdChainOffsetApplyAndClose->Click = [this] { cmdChainOffsetApplyAndClose_Click(); };
    makeCardButtons(card, 2, kCardButtonTop);
}

void frmDimension::createPlusCard() {
    forms::PictureBox& card = *(c_.plusCard = &makeCard("plusCard"));
    MakeLabel(*this, "lblMeasurement", &card, "Offset:", 120, 180, 900);
    c_.measurementField = &makeEdit("measurementField", &card, 1080, 150, 1800);
    c_.plusUnitsLabel = &MakeLabel(*this, "plusUnitsLabel", &card, "", 2940, 180, 700);
    c_.fraPlusSide = &MakeFrame(*this, "fraPlusSide", &card, "Side", 3720, 60, 2400, 600);
    c_.plusSideLeft = &MakeOption(*this, "plusSideLeft", c_.fraPlusSide, "Left", 120, 270, 1000);
    c_.plusSideRight = &MakeOption(*this, "plusSideRight", c_.fraPlusSide, "Right", 1200, 270, 1000);
    forms::Frame& measurements = MakeFrame(*this, "fraMeasurements", &card, "Measurements", 120, 720, 6000, 600);
    MakeLabel(*this, "lblPlusCountCaption", &measurements, "Count:", 120, 270, 700);
    // The count and the total are plain labels and cannot be typed into. The count starts at "0"
    // while the total starts blank.
    c_.lblPlusCount = &MakeLabel(*this, "lblPlusCount", &measurements, "0", 840, 270, 1200);
    MakeLabel(*this, "lblPlusTotalCaption", &measurements, "Total:", 2160, 270, 700);
    c_.lblPlusTotal = &MakeLabel(*this, "lblPlusTotal", &measurements, "", 2880, 270, 1800);
    MakeLabel(*this, "lblPlusSymbol", &card, "Symbol:", 120, 1470, 900);
    // One of the two lists that FillShapeLists fills alike and sets to "Tap"; symbolChoice is the
    // other. Its change handlers come from wireChanges.
    c_.cboPlusSymbol = &add<forms::ComboBox>("cboPlusSymbol", &card, std::int16_t{2});
    c_.cboPlusSymbol->Move(1080, 1440, 2520, kCardEditHeight);
    // The controls are made at every load: this is the load's choice.
    c_.plusSideLeft->setValue(true);
    c_.cmdPlusReset = &MakeButton(*this, "cmdPlusReset", &card, "Reset", 3720, 1410);
    c_.plusApplyButton = &MakeButton(*this, "plusApplyButton", &card, "Apply", 120, kCardButtonTop);
    c_.plusApplyCloseButton =
        &MakeButton(*this, "plusApplyCloseButton", &card, "Apply && Close", 120 + kCardButtonWidth + 90, kCardButtonTop);
    c_.plusApplyButton->Click = [this] { plusApplyButton_Click(); };
    c_.plusApplyCloseButton->Click = [this] { plusApplyCloseButton_Click(); };
    c_.cmdPlusReset->Click = [this] { cmdPlusReset_Click(); };
    makeCardButtons(card, 3, kCardButtonTop);
}

void frmDimension::createRectangleCard() {
    forms::PictureBox& card = *(c_.rectangleCard = &makeCard("rectangleCard"));
    forms::Frame& width = MakeFrame(*this, "fraWidth", &card, "Width", 120, 60, 3480, 660);
    c_.widthField = &makeEdit("widthField", &width, 120, 270, 1800);
    c_.rectUnitsLabel = &MakeLabel(*this, "rectUnitsLabel", &width, "", 1980, 300, 1300);
    // Kept apart from the width frame so that the side options form their own group, and stored in
    // c_ so that the whole group can be addressed at once.
    c_.fmeSide = &MakeFrame(*this, "fmeSide", &card, "Side", 3720, 60, 2400, 660);
    c_.rectangleSideLeft = &MakeOption(*this, "rectangleSideLeft", c_.fmeSide, "Left", 120, 300, 1000);
    c_.rectangleSideRight = &MakeOption(*this, "rectangleSideRight", c_.fmeSide, "Right", 1200, 300, 1000);
    c_.useSelectedChoice = &add<forms::CheckBox>("useSelectedChoice", &card);
    c_.useSelectedChoice->setCaption("use selected point");
    c_.useSelectedChoice->Move(120, 900, 2400, kCardLabelHeight);
    // The controls are made at every load: these are the load's choices.
    c_.rectangleSideLeft->setValue(true);
    // Set before wireChanges gives the box its Click handler, so clearing it here cannot mark the
    // form as changed.
    c_.useSelectedChoice->setValue(0);
    c_.rectangleApplyButton = &MakeButton(*this, "rectangleApplyButton", &card, "Apply", 120, kCardButtonTop);
    c_.rectangleApplyCloseButton =
        &MakeButton(*this, "rectangleApplyCloseButton", &card, "Apply && Close", 120 + kCardButtonWidth + 90, kCardButtonTop);
    c_.rectangleApplyButton->Click = [this] { rectangleApplyButton_Click(); };
    c_.rectangleApplyCloseButton->Click = [this] { rectangleApplyCloseButton_Click(); };
    makeCardButtons(card, 4, kCardButtonTop);
}

void frmDimension::createParallelCard() {
    forms::PictureBox& card = *(c_.parallelCard = &makeCard("parallelCard"));
    forms::Frame& offset = MakeFrame(*this, "fraParallelOffset", &card, "Offset", 120, 60, 2880, 660);
    c_.parallelOffsetField = &makeEdit("parallelOffsetField", &offset, 120, 270, 1800);
    c_.parallelUnitsLabel = &MakeLabel(*this, "parallelUnitsLabel", &offset, "", 1980, 300, 800);
    // No frame here: the two options lie directly on the card. They are the only options that do,
    // so they still exclude each other; any further option on this card needs a frame of its own
    // or it would join this pair.
    MakeLabel(*this, "lblParallelSide", &card, "Side:", 3120, 330, 600);
    c_.parallelSideLeft = &MakeOption(*this, "parallelSideLeft", &card, "Left", 3720, 330, 1000);
    c_.parallelSideRight = &MakeOption(*this, "parallelSideRight", &card, "Right", 4800, 330, 1000);
    // Left at every load, before the clicks count as edits.
    c_.parallelSideLeft->setValue(true);
    c_.cmdApplyParallel = &MakeButton(*this, "cmdApplyParallel", &card, "Apply", 120, kCardButtonTop);
    c_.cmdApplyCloseParallel =
        &MakeButton(*this, "cmdApplyCloseParallel", &card, "Apply && Close", 120 + kCardButtonWidth + 90, kCardButtonTop);
    c_.cmdApplyParallel->Click = [this] { cmdApplyParallel_Click(); };
    c_.cmdApplyCloseParallel->Click = [this] { cmdApplyCloseParallel_Click(); };
    // This field is wired here and left out of the lists in wireChanges. The hosted control
    // reports all its events through this one handler, so the name is compared first, without
    // regard to case, and anything but Change is ignored.
    c_.parallelOffsetField->ObjectEvent = [this](const std::string& event, std::vector<Variant>&) {
        if (vb::StrComp(event, "Change", vb::CompareMethod::Text) == 0) FieldChanged();
    };
    // Installed after Left was selected above; the other way round, that default would itself call
    // FieldChanged.
    for (forms::OptionButton* side : {c_.parallelSideLeft, c_.parallelSideRight}) side->Click = [this] { FieldChanged(); };
    makeCardButtons(card, 5, kCardButtonTop);
}

void frmDimension::createChecksCard() {
    forms::PictureBox& card = *(c_.checksCard = &makeCard("checksCard"));
    // A row each: the caption's label on the left, the value right-aligned beside it.
    const auto value = [&](const char* labelName, const char* label, const char* name, const char* caption, int row) {
        // The row number sets the height of both labels: row 3, the error, stands at 180 + 3 * 375
        // = 1305. The left label ends at 120 + 2040 = 2160, which leaves 60 before the value at
        // 2220.
        MakeLabel(*this, labelName, &card, label, 120, 180 + row * kCardRow, 2040);
        forms::Label& shown = MakeLabel(*this, name, &card, caption, 2220, 180 + row * kCardRow, 1800);
        shown.setAlignment(1);
        // The address outlives the lambda because the label belongs to the form and not to this
        // call; the callers store it in c_.
        return &shown;
    };
    // The captions given here are only what shows before real values are written; "0000.000" is
    // not a measured length.
    c_.labAlignmentLength = value("lblAlignmentLength", "Length of Alignment:", "labAlignmentLength", "0000.000", 0);
    c_.labGroundMeasurement =
        value("lblGroundMeasurement", "Ground Measurement:", "labGroundMeasurement", "Not Set   ", 1);
    c_.labErrorType = value("lblErrorType", "Perform:", "labErrorType", " Measure A Distance", 2);
    c_.labError = value("lblError", "Error:", "labError", " 000.000", 3);
    c_.labLocation = value("lblLocation", "Point Location:", "labLocation", "In Line", 4);
    c_.Command11 = &MakeButton(*this, "Command11", &card, "Check Shot", 4560, 150, 1815);
    // One button height and a gap of 90 below Check Shot: 150 + 375 + 90 = 615.
    c_.Command14 = &MakeButton(*this, "Command14", &card, "Shoot A Straight", 4560, 150 + kCardButtonHeight + 90, 1815);
    // This card has nothing to apply, so Close takes the first place in the row and the second, at
    // 1425, stays empty, while Reverse and Delete keep the positions they have on the other cards.
    c_.Command1 = &MakeButton(*this, "Command1", &card, "Close", 120, kCardButtonTop);
    c_.Command1->Click = [this] { Command1_Click(); };
    c_.Command11->Click = [this] { Command11_Click(); };
    c_.Command14->Click = [this] { Command14_Click(); };
    // Calls EnterCheckMeasurement, not the EnterGroundMeasurement behind the similar label of the
    // chain and offset card.
    c_.labGroundMeasurement->DblClick = [this] { EnterCheckMeasurement(); };
    // Index 6 although the divide card's method follows in the file with 7; the numbers are fixed
    // by these calls, not by the order of the controls on the form.
    makeCardButtons(card, 6, kCardButtonTop);
}

void frmDimension::createDivideCard() {
    forms::PictureBox& card = *(c_.divideCard = &makeCard("divideCard"));
    MakeLabel(*this, "lblUnits", &card, "Number of Equal Units:", 120, 180, 2000);
    c_.bedUnits = &makeEdit("bedUnits", &card, 2160, 150, 1200);
    // The group for the two kinds of division. Their Click handlers come from wireChanges, while
    // the number of units and the layer list are wired at the end of this method.
    forms::Frame& kind = MakeFrame(*this, "fraDivideKind", &card, "Create", 120, 600, 5400, 600);
    c_.optPointsOnLine = &MakeOption(*this, "optPointsOnLine", &kind, "Points on line", 120, 270, 2400);
    c_.optDivisionLines = &MakeOption(*this, "optDivisionLines", &kind, "Division lines", 2700, 270, 2400);
    // Points on the line at every load, before the clicks count as edits.
    c_.optPointsOnLine->setValue(true);
    MakeLabel(*this, "lblDividePoint", &card, "Symbol:", 120, 1470, 900);
    c_.dividePointChoice = &add<forms::ComboBox>("dividePointChoice", &card, std::int16_t{2});
    c_.dividePointChoice->Move(1080, 1440, 2520, kCardEditHeight);
    MakeLabel(*this, "lblDivideLine", &card, "Layer:", 120, 1470 + kCardRow, 900);
    c_.divideLineChoice = &add<forms::ComboBox>("divideLineChoice", &card, std::int16_t{2});
    // One row below the symbol list: 1440 + 375 = 1815, ending at 2130 and so clear of the button
    // row at 2865.
    c_.divideLineChoice->Move(1080, 1440 + kCardRow, 2520, kCardEditHeight);
    c_.cmdDivideApply = &MakeButton(*this, "cmdDivideApply", &card, "Apply", 120, kCardButtonTop);
    c_.cmdDivideApplyClose =
        &MakeButton(*this, "cmdDivideApplyClose", &card, "Apply && Close", 120 + kCardButtonWidth + 90, kCardButtonTop);
    c_.cmdDivideApply->Click = [this] { cmdDivideApply_Click(); };
    c_.cmdDivideApplyClose->Click = [this] { cmdDivideApplyClose_Click(); };
    c_.bedUnits->ObjectEvent = [this](const std::string& event, std::vector<Variant>&) {
        if (vb::StrComp(event, "Change", vb::CompareMethod::Text) == 0) FieldChanged();
    };
    // Both events are needed: picking an entry from a combo box raises Click, whereas Change
    // reports typed text. With Change alone a pick from the list would go unnoticed.
    c_.divideLineChoice->Change = [this] { FieldChanged(); };
    c_.divideLineChoice->Click = [this] { FieldChanged(); };
    makeCardButtons(card, 7, kCardButtonTop);
}

void frmDimension::createBilaterationCard() {
    forms::PictureBox& card = *(c_.bilaterationCard = &makeCard("bilaterationCard"));
    // Prepares a pair of length and bearing options, used for both dimensions so that the indexes
    // mean the same in each. The array must be fresh, holding only element 0, because element 1 is
    // loaded here.
    const auto knownPair = [&](forms::ControlArray<forms::OptionButton>& known) {
        known(0).setCaption("Length:");
        known(0).Move(120, 270, 1000, kCardLabelHeight);
        // The new element copies element 0, so it arrives with the caption "Length:", in the same
        // place and hidden. The next three lines replace the caption, move it one row down to 270
        // + 375 = 645 and show it.
        forms::OptionButton& bearing = known.Load(1);
        bearing.setCaption("Bearing:");
        bearing.Move(120, 270 + kCardRow, 1000, kCardLabelHeight);
        bearing.setVisible(true);
    };
    c_.fraTargetDimension = &MakeFrame(*this, "fraTargetDimension", &card, "Target Dimension", 120, 60, 4020, 1020);
    // The array gets the frame as its container, so its options form a group of their own. With
    // both arrays directly on the card, choosing a known value for one dimension would clear the
    // choice for the other.
    c_.optTargetKnown = &addArray<forms::OptionButton>("optTargetKnown", c_.fraTargetDimension);
    knownPair(*c_.optTargetKnown);
    // Each edit stands beside the option that names it: 240 against 270, and 615 against 645 for
    // the bearing, which is the usual 30 twips that centre the two.
    c_.bedLenTarget = &makeEdit("bedLenTarget", c_.fraTargetDimension, 1140, 240, 1600);
    c_.lblTargetLenUnits = &MakeLabel(*this, "lblTargetLenUnits", c_.fraTargetDimension, "", 2820, 270, 1100);
    c_.bedBearingTarget = &makeEdit("bedBearingTarget", c_.fraTargetDimension, 1140, 240 + kCardRow, 1600);
    c_.lblTargetBearingUnits = &MakeLabel(*this, "lblTargetBearingUnits", c_.fraTargetDimension, "", 2820, 270 + kCardRow, 1100);
    c_.fraSecondDimension = &MakeFrame(*this, "fraSecondDimension", &card, "Second Dimension", 4260, 60, 4020, 1020);
    c_.optOtherKnown = &addArray<forms::OptionButton>("optOtherKnown", c_.fraSecondDimension);
    knownPair(*c_.optOtherKnown);
    c_.bedLenOther = &makeEdit("bedLenOther", c_.fraSecondDimension, 1140, 240, 1600);
    c_.lblOtherLenUnits = &MakeLabel(*this, "lblOtherLenUnits", c_.fraSecondDimension, "", 2820, 270, 1100);
    c_.bedBearingOther = &makeEdit("bedBearingOther", c_.fraSecondDimension, 1140, 240 + kCardRow, 1600);
    c_.lblOtherBearingUnits = &MakeLabel(*this, "lblOtherBearingUnits", c_.fraSecondDimension, "", 2820, 270 + kCardRow, 1100);
    // Spans both dimension frames above it, 120 to 8280, as the effect is chosen once for the
    // whole card. The options are the same three as on the attributes card, but they are separate
    // controls with a separate choice.
    c_.fraEffect = &MakeFrame(*this, "fraEffect", &card, "Effect", 120, 1140, 8160, 600);
    c_.BilMoveNode = &MakeOption(*this, "BilMoveNode", c_.fraEffect, "Move Point", 120, 270, 1600);
    c_.BilMoveFeature = &MakeOption(*this, "BilMoveFeature", c_.fraEffect, "Move Feature", 1860, 270, 1600);
    c_.BilRotateFeature = &MakeOption(*this, "BilRotateFeature", c_.fraEffect, "Rotate Feature", 3600, 270, 1700);
    c_.chkCycle = &add<forms::CheckBox>("chkCycle", &card);
    c_.chkCycle->setCaption("Cycle Solutions");
    c_.chkCycle->Move(120, 1860, 2400, kCardLabelHeight);
    c_.cmdBilaterationApply = &MakeButton(*this, "cmdBilaterationApply", &card, "Apply", 120, kCardButtonTop);
    c_.cmdBilaterationApplyClose =
        &MakeButton(*this, "cmdBilaterationApplyClose", &card, "Apply && Close", 120 + kCardButtonWidth + 90, kCardButtonTop);
    c_.cmdBilaterationApply->Click = [this] { cmdBilaterationApply_Click(); };
    c_.cmdBilaterationApplyClose->Click = [this] { cmdBilaterationApplyClose_Click(); };
    // One handler serves the whole array and is told which element was clicked, 0 for length and 1
    // for bearing. These clicks do not go through the list in wireChanges, so whatever a click
    // should cause has to happen in the handler.
    c_.optTargetKnown->handle(&forms::OptionButton::Click, [this](std::int16_t index) { optTargetKnown_Click(index); });
    c_.optOtherKnown->handle(&forms::OptionButton::Click, [this](std::int16_t index) { optOtherKnown_Click(index); });
    makeCardButtons(card, 8, kCardButtonTop);
}

// Goes through the accessors, so the controls must exist and, once createControls is done, be
// wired as well. A Click raised by one of these settings therefore reaches FieldChanged or the two
// known-option handlers, unlike the defaults set inside the create methods.
void frmDimension::setLoadDefaults() {
    chainFromStart().setValue(true);
    // Right is the default on this card, whereas the plus, rectangle and parallel cards start with
    // left.
    chainRightSide().setValue(true);
    // Gives each dimension a known length to start with, so that neither pair is left without a
    // choice.
    optTargetKnown()(0).setValue(true);
    optOtherKnown()(0).setValue(true);
    BilMoveFeature().setValue(true);
    chkCycle().setValue(0);
}

// Gives the controls named here their common reaction, FieldChanged. Assigning a handler replaces
// the one before it, so a control wired in its own card method, such as parallelOffsetField,
// bedUnits or divideLineChoice, must not be added to these lists without merging the two handlers.
void frmDimension::wireChanges() {
    c_.cmdReverse->handle(&forms::CommandButton::Click, [this](std::int16_t index) { cmdReverse_Click(index); });
    c_.cmdDelete->handle(&forms::CommandButton::Click, [this](std::int16_t index) { cmdDelete_Click(index); });
    c_.Tabs->Click = [this] { Tabs_Click(); };
    // The flag is optional: a null pointer means that only the common reaction is wanted. A
    // pointer that is given is kept in the handler for later events, so it has to point to a
    // member of the form and never to a local variable.
    const auto onEditChange = [this](forms::HostedControl& edit, bool* flag) {
        edit.ObjectEvent = [this, flag](const std::string& event, std::vector<Variant>&) {
            // Events other than Change leave both the form's state and the flag untouched.
            if (vb::StrComp(event, "Change", vb::CompareMethod::Text) != 0) return;
            FieldChanged();
            // Set after FieldChanged has returned, so during that call the flag still holds its
            // former value.
            if (flag) *flag = true;
        };
    };
    // Length and bearing have a flag each, so that it can be told later which of the two fields
    // was edited; the general reaction alone could not tell them apart.
    onEditChange(*c_.bedLength, &LengthEdited);
    onEditChange(*c_.bedBearing, &BearingEdited);
    // These six need no record of their own and pass a null flag.
    for (forms::HostedControl* edit : {c_.chainEdit, c_.offsetEdit, c_.bedLenTarget, c_.bedBearingTarget,
                                       c_.bedLenOther, c_.bedBearingOther})
        onEditChange(*edit, nullptr);
    // Listed here are options whose click does nothing but mark a change. optMoveFeature and
    // optPointsOnLine already have their load values by now, so setting those did not pass through
    // this handler.
    for (forms::OptionButton* option : {c_.optMoveNode, c_.optMoveFeature, c_.optRotateFeature, c_.chainFromStart,
                                        c_.chainFromEnd, c_.chainLeftSide, c_.chainRightSide, c_.optPointsOnLine,
                                        c_.optDivisionLines, c_.BilMoveNode, c_.BilMoveFeature, c_.BilRotateFeature})
        option->Click = [this] { FieldChanged(); };
    for (forms::CheckBox* box : {c_.useSelectedChoice, c_.chkCycle}) box->Click = [this] { FieldChanged(); };
    // The handlers do not tell a user's pick from a selection made in code. FillShapeLists clears
    // and selects in these same three lists, so any Click or Change it sets off runs FieldChanged
    // too; code that refills them has to allow for that.
    for (forms::ComboBox* list : {c_.symbolChoice, c_.cboPlusSymbol, c_.dividePointChoice}) {
        list->Change = [this] { FieldChanged(); };
        list->Click = [this] { FieldChanged(); };
    }
}
