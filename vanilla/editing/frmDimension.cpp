/*
 * Drives a tabbed tool window that works on one dimension at a time. Words written to the Signal
 * control reach Signal_Change, which brings a card forward, takes a new target or refreshes what
 * is shown; the buttons go through ApplyCurrentCard or directly to a card's own apply method.
 * Dimension, Constrainer and CurrentCard are the shared state, and refreshing or enabling does
 * nothing until both a dimension and a card are set. Modified and Fresh decide whether an Apply
 * goes through. ShowingCard and ConvertingUnits are raised for the length of one operation and
 * change how nested calls behave.
 */
#include "vanilla/editing/frmDimension.h"

#include <string>

#include "lib/units/UNITS.h"
#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/forms/packages.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/win/metrics.h"
#include "vanilla/editing/VERIFY_MODULE.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/NUMCHECK_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using platform::com::Late;
using platform::com::Variant;

namespace {

constexpr std::int16_t kUnknownCardStyle = 64;
constexpr std::int16_t kKeyTab = 9;
constexpr std::int16_t kShiftMask = 1;
constexpr std::int16_t kCtrlMask = 2;

// Dimensions are compared by this ID, as two handles may stand for the same one. Callers check
// that the handle is set before they ask.
std::int32_t DimensionId(const Late& feature) {
    return ENGINECALL::Engine([&] { return vb::CLng(feature.get("ID")); });
}

// Clears the flag however the handler ends.
struct RaisedFlag {
    explicit RaisedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    // The flag is lowered to false, not put back to its earlier value, so two of these must not be
    // nested on one flag. Copying is deleted because a copy's end would lower the flag early.
    ~RaisedFlag() { flag_ = false; }
    RaisedFlag(const RaisedFlag&) = delete;
    RaisedFlag& operator=(const RaisedFlag&) = delete;
    bool& flag_;
};

}  // namespace

frmDimension::frmDimension(forms::Module& module) : Form("frmDimension", module) {}

bool frmDimension::FieldIsNumber(forms::Control& field, const char* name) {
    return NUMCHECK_MODULE::CheckNumericInput(field, false, NUMCHECK_MODULE::kNoLimit, NUMCHECK_MODULE::kNoLimit, true,
                                              name);
}

void frmDimension::RefreshLengthField(forms::HostedControl& edit) {
    // Outside a units change the typed length is replaced by zero. During one, the text is read in
    // the old units and passed on in millimetres: 2.5 typed in metres becomes 2500, which is then
    // written in the new units.
    const double value = ConvertingUnits ? Units().FromGivenDistanceUnits(EditText(edit), PreviousDistanceUnits) : 0;
    setEditText(edit, Units().FromMillimetersTxt(value));
}

double frmDimension::FieldNumber(forms::HostedControl& edit) {
    return phrasebook::TypeConversion().xval(Variant::from_utf8(EditText(edit)));
}

units::cUnitsFunctions& frmDimension::Units() { return CONFIG_MODULE::UnitsLibrary(); }

bool frmDimension::IsNetworkDimension(const Late& dimension) {
    constexpr std::int32_t kNetworkDimensionClassID = 0x410000;
    // This call is not wrapped here; UpdateCardState makes it inside its own Engine block.
    return vb::CBool(dimension.call("IsKindOf", {Variant(kNetworkDimensionClassID)}));
}

// ---- life cycle ----

void frmDimension::Form_Load() {
    // Member initializers run once, when the form object is constructed, so a later load has to
    // reset this state by hand.
    Refreshes = 0;
    Dimension = {};
    Constrainer = {};
    CurrentCard = nullptr;
    SymbolIndexAtDropDown = 0;
    ConvertingUnits = ShowingCard = false;
    // The fields are first shown in the units of the load: a first UNITS converts from them.
    CurrentDistanceUnits = PreviousDistanceUnits = Units().GetDistanceUnits();
    // The form must see keys before the focused control does, or Form_KeyDown would miss Ctrl+Tab
    // inside a field.
    setKeyPreview(true);
    setLoadDefaults();
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    // Clearing first keeps a further load from adding the tabs twice.
    ResetCards();
    // The name must match the card's control name exactly: ShowCard compares it with card.Name(),
    // and Tabs_Click looks the control up by it.
    RegisterCard("divideCard", "Divide");
    RegisterCard("bilaterationCard", "Bilateration");
    RegisterCard("parallelCard", "Parallel");
    RegisterCard("attributesCard", "Attributes");
    // The doubled ampersand shows as one; a single one would mark an access key.
    RegisterCard("chainOffsetCard", "Chain && Offset");
    RegisterCard("plusCard", "Plus");
    RegisterCard("rectangleCard", "Rectangle");
    FillDivideLineLayers();
    FillShapeLists();
    // The defaults and the lists' first selections are no edit of the user's.
    Modified = BearingEdited = LengthEdited = Fresh = false;
    std::string further;
    m::Position(*this, "Dimension", further);
    // No dimension is held yet, so this lays out and shows the card without refreshing it or
    // setting Fresh.
    ShowCard(attributesCard());
}

void frmDimension::Form_Activate() { ShowUnitsCaptions(); }

void frmDimension::Form_Resize() {
    // ShowCard moves the form itself; a resize raised by that move is stopped by ShowingCard.
    if (CurrentCard) ShowCard(*CurrentCard);
}

void frmDimension::Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) {
    // The close box, and an unload from code while the application keeps running, hide the window
    // instead, so the form stays loaded with its state. Other unloads go on to Form_Unload.
    if (unloadMode == forms::vbFormControlMenu || (unloadMode == forms::vbFormCode && !m::ClosingDown)) {
        cancel = 1;
        TOPMOST_MODULE::HideTopmost(*this);
    }
}

void frmDimension::Form_Unload(std::int16_t&) {
    m::SavePosition(*this, "Dimension", "");
    Late none;
    Late held = Dimension;
    // The marking is the document's; a dimension already gone leaves nothing to unmark.
    vb::resumeNext([&] { VERIFY_MODULE::MarkActiveDimension(held, none); });
    Dimension = {};
    Constrainer = {};
    CurrentCard = nullptr;
    TOPMOST_MODULE::HideTopmost(*this);
}

// ---- the words ----

void frmDimension::Signal_Change() {
    const std::string word = vb::UCase(Signal().Text());
    // Emptying the box at the end of this method can raise Change again. That nested call ends
    // here, before it could write to the box once more.
    if (word.empty()) {
        m::UnhandledSignal("Dimension", *this);
        return;
    }
    if (word == "ATTRIBUTES")
        ShowCard(attributesCard());
    else if (word == "CHAIN")
        ShowCard(chainOffsetCard());
    else if (word == "PLUS")
        ShowCard(plusCard());
    else if (word == "RECTANGLE")
        ShowCard(rectangleCard());
    else if (word == "PARALLEL")
        ShowCard(parallelCard());
    else if (word == "DIVIDE")
        ShowCard(divideCard());
    else if (word == "CHECKS")
        ShowCard(checksCard());
    else if (word == "BILATERATION")
        ShowCard(bilaterationCard());
    else if (word == "UNITS")
        UnitsChanged();
    else if (word == "SETMENUENABLE") {
        // No menu of this form's to follow.
    } else if (word == "UPDATE CHECK VALUES")
        UpdateCheckValues();
    else if (word == "REFRESH") {
        ++Refreshes;
        // The state comes first because on the divide card it sets an option; the refresh then
        // fills the fields and clears the edit flags.
        UpdateCardState();
        RefreshCurrentCard();
    } else if (word == "READONLY")
        UpdateCardState();
    else if (word == "UPDATE") {
        // The empty handle means that no other dimension is marked in its place; Dimension itself
        // stays held.
        Late none;
        VERIFY_MODULE::MarkActiveDimension(Dimension, none);
    } else if (word == "TARGET") {
        // The target has to be settled first, since both calls after it read Dimension and the
        // bilateration card also asks Constrainer.
        TargetChanged();
        UpdateCardState();
        RefreshCurrentCard();
    } else if (word == "FREEPENDING")
        FreePending();
    else if (word == "REFRESHLAYERS")
        FillDivideLineLayers();
    else if (word == "REFRESHSHAPES")
        FillShapeLists();
    else
        m::UnhandledSignal("Dimension", *this);
    // Emptied, so that the same word written again (two undone measurements) acts again.
    Signal().setText("");
}

void frmDimension::TargetChanged() {
    Late target = m::TargetDimension;
    bool changed = false;
    if (target) {
        changed = !Dimension || DimensionId(Dimension) != DimensionId(target);
        // Marking needs the old and the new dimension, so it comes before the assignment.
        VERIFY_MODULE::MarkActiveDimension(Dimension, target);
        Dimension = target;
    }
    ENGINECALL::Engine([&] {
        // A new dimension retargets an existing constrainer or has one created; the same
        // dimension, or no target at all, has the existing one recalculated. Holding 12, a target
        // of 12 leads to ReUpdate, and a target of 15 to SetTarget with the area and ID of 15.
        if (changed && Constrainer)
            Constrainer.call("SetTarget", {Dimension.get("AreaID"), Dimension.get("ID")});
        else if (changed)
            Constrainer = ENGINECALL::ObjectOf(Dimension.call("CreateConstrainer"));
        else if (Constrainer)
            Constrainer.call("ReUpdate");
    });
}

void frmDimension::FreePending() {
    if (!Dimension) return;
    const Late pending = m::TargetDimension;
    // When the pending dimension is the held one, both handles are dropped and the window is
    // hidden. Otherwise the held dimension stays, and the constrainer and card are brought up to
    // date around it.
    if (pending && DimensionId(pending) == DimensionId(Dimension)) {
        Constrainer = {};
        Dimension = {};
        TOPMOST_MODULE::HideTopmost(*this);
        return;
    }
    if (Constrainer) ENGINECALL::Engine([&] { Constrainer.call("ReUpdate"); });
    UpdateCardState();
    RefreshCurrentCard();
}

void frmDimension::UnitsChanged() {
    {
        RaisedFlag converting(ConvertingUnits);
        CurrentDistanceUnits = Units().GetDistanceUnits();
        ShowUnitsCaptions();
        RefreshCurrentCard();
    }
    // This moves on after the refresh, which still needs the old units to read the typed text. Set
    // earlier, RefreshLengthField would read and write in the same units and leave the number
    // unchanged.
    PreviousDistanceUnits = CurrentDistanceUnits;
}

void frmDimension::ShowUnitsCaptions() {
    // A distance label on a new card has to join this list to follow a units change.
    for (forms::Label* label : {&lengthUnitsLabel(), &alignmentUnitsLabel(), &chainUnitsLabel(), &offsetUnitsLabel(),
                                &plusUnitsLabel(), &parallelUnitsLabel(), &rectUnitsLabel(), &lblTargetLenUnits(),
                                &lblOtherLenUnits()})
        Units().SetDistanceUnitsLabel(*label);
    for (forms::Label* label : {&bearingUnitsLabel(), &lblTargetBearingUnits(), &lblOtherBearingUnits()})
        Units().SetAngleUnitsLabel(*label);
}

// ---- the cards ----

void frmDimension::RegisterCard(const std::string& name, const std::string& caption) {
    // The tag, not the caption, ties a tab to its card, because the caption passes through the
    // formatter and may differ from the name.
    Tabs().Tabs().Add(0, {}, STDFMT_MODULE::StdFmtMsg(caption)).setTag(name);
}

void frmDimension::ResetCards() { Tabs().Tabs().Clear(); }

void frmDimension::ShowCard(forms::Control& card) {
    if (ShowingCard) return;
    {
        RaisedFlag showing(ShowingCard);
        forms::TabStrip& tabs = Tabs();
        tabs.Move(0, 0);
        // The strip is sized so that its client area equals the card: its own size less its client
        // size is the border. A card 4000 wide in a strip 5000 wide with a client width of 4900
        // gives 4000 + 100 = 4100.
        tabs.Move(0, 0, card.Width() + tabs.Width() - tabs.ClientWidth(), card.Height() + tabs.Height() - tabs.ClientHeight());
        const double frameWidth = Width() - ScaleWidth(), frameHeight = Height() - ScaleHeight();
        // The form is then fitted around the strip, keeping its place on the screen, and the card
        // goes to the client corner, which is known only after the strip has its size.
        Move(Left(), Top(), tabs.Width() + 2 * tabs.Left() + frameWidth, tabs.Height() + 2 * tabs.Top() + frameHeight);
        card.Move(tabs.ClientLeft(), tabs.ClientTop());
        // Showing the current card again, as Form_Resize does, must not hide it.
        if (CurrentCard && CurrentCard != &card) {
            CurrentCard->setVisible(false);
            CurrentCard->setEnabled(false);
        }
        // The strip is raised before the card; in the other order it would cover the card.
        tabs.ZOrder(0);
        card.setVisible(true);
        card.setEnabled(true);
        card.ZOrder(0);
        // The click this raises finds the guard set.
        for (const auto& tab : tabs.Tabs().items())
            if (tab->Tag() == card.Name()) {
                // A card without a tab matches no tag, so the strip keeps its former selection.
                if (tabs.SelectedItem() != tab.get()) tabs.setSelectedItem(*tab);
                break;
            }
        // Set before the refresh below, which picks its work by CurrentCard.
        CurrentCard = &card;
    }
    TOPMOST_MODULE::ShowTopmost(*this);
    if (Dimension) {
        RefreshCurrentCard();
        UpdateCardState();
        // Both calls above leave Modified false, so without Fresh the first Apply on this card
        // would just beep.
        Fresh = true;
    }
}

void frmDimension::Tabs_Click() {
    const forms::PackageItem* tab = Tabs().SelectedItem();
    if (!tab || ShowingCard) return;
    ShowCard(Form::Controls(tab->Tag()));
}

bool frmDimension::CycleTabs(std::int16_t keyCode, std::int16_t shift) {
    if (keyCode != kKeyTab || (shift & kCtrlMask) == 0) return false;
    forms::TabStrip& tabs = Tabs();
    forms::PackageCollection& all = tabs.Tabs();
    const std::int16_t count = all.Count();
    // With no tabs the key still counts as taken, so it does not move the focus instead.
    if (count == 0) return true;
    // The limits follow the collection's own base. With base 1 and seven tabs they are 1 and 7:
    // forward from 7 goes to 1, and backward from 1 goes to 7. No selection counts as the first
    // tab.
    const std::int16_t first = all.base(), last = static_cast<std::int16_t>(all.base() + count - 1);
    const forms::PackageItem* selected = tabs.SelectedItem();
    std::int16_t at = selected ? all.indexOf(*selected) : first;
    if (shift & kShiftMask)
        at = at <= first ? last : static_cast<std::int16_t>(at - 1);
    else
        at = at >= last ? first : static_cast<std::int16_t>(at + 1);
    // Selecting the tab raises its click, and Tabs_Click then shows the card.
    tabs.setSelectedItem(all.Item(at));
    return true;
}

void frmDimension::Form_KeyDown(std::int16_t& keyCode, std::int16_t shift) {
    // A zero key code tells the form that the key is used up, so the focused control does not get
    // it.
    if (CycleTabs(keyCode, shift)) keyCode = 0;
}

void frmDimension::setCardCaption(const char* caption) { setCaption(STDFMT_MODULE::StdFmtMsg(caption)); }

void frmDimension::RefreshCurrentCard() {
    if (!Dimension || !CurrentCard) return;
    if (isCurrent(attributesCard()))
        RefreshAttributeCard();
    else if (isCurrent(squareCard()))
        RefreshSquareCard();
    else if (isCurrent(chainOffsetCard()))
        RefreshChainOffsetCard();
    else if (isCurrent(plusCard()))
        RefreshPlusCard();
    else if (isCurrent(rectangleCard()))
        RefreshRectangleCard();
    else if (isCurrent(parallelCard()))
        RefreshParallelCard();
    else if (isCurrent(divideCard()))
        RefreshDivideCard();
    else if (isCurrent(checksCard()))
        RefreshChecksCard();
    else if (isCurrent(bilaterationCard()))
        RefreshBilaterationCard();
    // Filling the fields raises their change events, which set these flags, so they are cleared
    // last.
    Modified = BearingEdited = LengthEdited = false;
}

void frmDimension::ApplyCurrentCard() {
    if (!Modified && !Fresh) {
        platform::win::MessageBeep(0);
        return;
    }
    // The checks card has nothing to apply and passes silently through the last test; any other
    // card missing from this chain brings up the error message.
    if (isCurrent(attributesCard()))
        ApplyAttributes();
    else if (isCurrent(squareCard()))
        ApplySquare();
    else if (isCurrent(chainOffsetCard()))
        ApplyChainOffset();
    else if (isCurrent(plusCard()))
        ApplyPlus();
    else if (isCurrent(rectangleCard()))
        ApplyRectangle();
    else if (isCurrent(parallelCard()))
        ApplyParallel();
    else if (isCurrent(divideCard()))
        ApplyDivide();
    else if (isCurrent(bilaterationCard()))
        ApplyBilateration();
    else if (!isCurrent(checksCard()))
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Internal Error: Unknown Dim card"), kUnknownCardStyle);
    Fresh = false;
}

void frmDimension::UpdateCardState() {
    if (!Dimension || !CurrentCard) return;
    const bool writable = !m::DocumentReadOnly;
    bool network = false, internal = false, bilateration = false;
    // The engine is asked for everything before a control is touched, so an error raised here
    // leaves the buttons as they were. The two narrower questions are put just for the cards that
    // use them.
    ENGINECALL::Engine([&] {
        network = IsNetworkDimension(Dimension);
        if (isCurrent(attributesCard())) internal = vb::CBool(Dimension.get("IsFeatureInternal"));
        if (isCurrent(bilaterationCard()) && Constrainer)
            bilateration = vb::CBool(
                Constrainer.call("ApplicableConstraint", {Variant(std::int32_t{kBilaterationConstraint})}));
    });
    // The index is the card's fixed place in both button arrays and must agree with the one its
    // buttons were made with.
    const auto both = [&](std::int16_t index, bool enabled) {
        cmdReverse()(index).setEnabled(enabled);
        cmdDelete()(index).setEnabled(enabled);
    };
    if (isCurrent(attributesCard())) {
        for (forms::Control* c : std::initializer_list<forms::Control*>{&bedLength(), &bedBearing(), &optMoveNode(),
                                                                        &optMoveFeature(), &optRotateFeature()})
            c->setEnabled(!network);
        optMoveFeature().setEnabled(!internal);
        optRotateFeature().setEnabled(!internal);
        cmdAttributesApply().setEnabled(writable && !network);
        cmdAttributesApplyAndClose().setEnabled(writable && !network);
        both(0, writable);
    } else if (isCurrent(squareCard())) {
        cmdSquareApply().setEnabled(writable);
        cmdSquareApplyClose().setEnabled(writable);
        both(1, writable);
    } else if (isCurrent(chainOffsetCard())) {
        cmdInverseCO().setEnabled(writable);
        cmdChainOffsetApply().setEnabled(writable);
        cmdChainOffsetApplyAndClose().setEnabled(writable);
        both(2, writable);
    } else if (isCurrent(plusCard())) {
        plusApplyButton().setEnabled(writable);
        plusApplyCloseButton().setEnabled(writable);
        cmdPlusReset().setEnabled(writable);
        both(3, writable);
    } else if (isCurrent(rectangleCard())) {
        rectangleApplyButton().setEnabled(writable);
        rectangleApplyCloseButton().setEnabled(writable);
        both(4, writable);
    } else if (isCurrent(parallelCard())) {
        cmdApplyParallel().setEnabled(writable);
        cmdApplyCloseParallel().setEnabled(writable);
        both(5, writable);
    } else if (isCurrent(divideCard())) {
        optDivisionLines().setEnabled(!network);
        // Points are chosen again at each update, so a network dimension is not left with the
        // disabled division lines selected.
        optPointsOnLine().setValue(true);
        cmdDivideApply().setEnabled(writable);
        cmdDivideApplyClose().setEnabled(writable);
        both(7, writable);
    } else if (isCurrent(bilaterationCard())) {
        const bool apply = bilateration && !network && writable;
        cmdBilaterationApply().setEnabled(apply);
        cmdBilaterationApplyClose().setEnabled(apply);
        both(8, writable);
    }
    // Setting an option above can count as a change of the card, and enabling controls is no edit.
    Modified = false;
}

// ---- the buttons ----

void frmDimension::cmdReverse_Click(std::int16_t) {
    if (!Dimension) return;
    ENGINECALL::Engine([&] { Dimension.call("Reverse"); });
    // The reversal stands without a constrainer; just the recalculation and the card update depend
    // on one.
    if (!Constrainer) return;
    ENGINECALL::Engine([&] { Constrainer.call("ReUpdate"); });
    UpdateCardState();
    if (isCurrent(bilaterationCard())) RefreshCurrentCard();
}

void frmDimension::cmdDelete_Click(std::int16_t) {
    if (!Dimension) return;
    // Unmarking comes first because it needs a dimension that still exists. Dimension stays set
    // after the deletion; FreePending drops it when the pending one has the same ID.
    VERIFY_MODULE::UnmarkActiveDimension(Dimension);
    ENGINECALL::Engine([&] { Dimension.call("Del"); });
}

void frmDimension::cmdAttributesApply_Click() { ApplyCurrentCard(); }

void frmDimension::cmdAttributesApplyAndClose_Click() {
    // Input is checked before applying so that a bad field leaves the window open. A failed length
    // skips the bearing check. With nothing to apply, ApplyCurrentCard beeps and the window is
    // hidden all the same.
    if (!FieldIsNumber(bedLength(), "Length") || !FieldIsNumber(bedBearing(), "Bearing")) return;
    ApplyCurrentCard();
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmDimension::cmdChainOffsetApplyAndClose_Click() {
    if (!ValidateChainOffsetInput()) return;
    ApplyCurrentCard();
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmDimension::cmdBilaterationApply_Click() {
    // A ticked box goes past the Modified and Fresh test, so the button can be pressed repeatedly
    // without an edit in between.
    if (chkCycle().Value() == 1)
        ApplyBilateration();
    else
        ApplyCurrentCard();
}

void frmDimension::cmdBilaterationApplyClose_Click() {
    if (!ValidateBilaterationInput()) return;
    ApplyCurrentCard();
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmDimension::cmdDivideApply_Click() { ApplyCurrentCard(); }

void frmDimension::cmdDivideApplyClose_Click() {
    if (!ValidateDivideInput()) return;
    ApplyCurrentCard();
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmDimension::cmdApplyParallel_Click() { ApplyCurrentCard(); }

void frmDimension::cmdApplyCloseParallel_Click() {
    if (!ValidateParallelInput()) return;
    ApplyCurrentCard();
    TOPMOST_MODULE::HideTopmost(*this);
}

// Repeated measurements need no edit.
void frmDimension::plusApplyButton_Click() { ApplyPlus(); }

void frmDimension::plusApplyCloseButton_Click() {
    if (!ValidatePlusInput()) return;
    ApplyCurrentCard();
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmDimension::rectangleApplyButton_Click() {
    // With the selected point in use there may be no typed change to set Modified, so the common
    // test is skipped.
    if (useSelectedChoice().Value() == 1)
        ApplyRectangle();
    else
        ApplyCurrentCard();
}

void frmDimension::rectangleApplyCloseButton_Click() {
    // Going through the Apply handler keeps the choice between the two paths in one place.
    rectangleApplyButton_Click();
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmDimension::cmdSquareApply_Click() { ApplySquare(); }

void frmDimension::cmdSquareApplyClose_Click() {
    ApplyCurrentCard();
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmDimension::Command1_Click() { TOPMOST_MODULE::HideTopmost(*this); }

// This also runs when code writes to a field, which is why RefreshCurrentCard and UpdateCardState
// clear the flag at their end.
void frmDimension::FieldChanged() { Modified = true; }
