// The dimension form: the tool window of survey construction on one dimension. Nine cards
// stand behind one tab strip (seven with a tab; the checks card comes forward by its word,
// the square card never does); each card reads the user's values and hands them, in
// millimetres and radians, to the dimension, its constrainer or the document. The frame
// here shows the cards, answers the Signal words, enables the buttons, applies the current
// card by the common rule and hides the window when it is closed; frmDimension_CONTROLS.cpp
// makes the controls; each card's work lives in its own file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/late.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"
#include "platform/forms/packages.h"

namespace platform::forms {
class Module;
}
namespace units {
class cUnitsFunctions;
}

class frmDimension : public platform::forms::Form {
public:
    explicit frmDimension(platform::forms::Module& module);

    // ---- the data model ----

    // The card in front; none before the first card is shown.
    platform::forms::Control* CurrentCard = nullptr;
    // The dimension worked on; none before the first TARGET and after FREEPENDING dropped it.
    platform::com::Late Dimension;
    // Made for the dimension at the first TARGET, retargeted at later ones.
    platform::com::Late Constrainer;
    // A field of the current card changed since its last refresh or apply.
    bool Modified = false;
    bool BearingEdited = false;
    bool LengthEdited = false;
    // A card has just come forward for a dimension: one Apply goes through without an edit.
    bool Fresh = false;
    // symbolChoice's ListIndex when that list was last dropped down.
    std::int16_t SymbolIndexAtDropDown = 0;
    // The distance units the typed values were last shown in (those of the load until the
    // first UNITS), and those of the last UNITS.
    std::int16_t PreviousDistanceUnits = 0;
    std::int16_t CurrentDistanceUnits = 0;
    // True only while a UNITS word is handled: the refreshes re-express typed values.
    bool ConvertingUnits = false;
    // Guards ShowCard against the nested call that selecting a tab makes.
    bool ShowingCard = false;

    // How many REFRESH words the form took since it was loaded.
    int Refreshes = 0;

    // ---- the frame ----

    // A tab whose text is the caption through the message formatter, tagged with the card's
    // control name.
    void RegisterCard(const std::string& name, const std::string& caption);
    void ResetCards();
    void ShowCard(platform::forms::Control& card);
    void RefreshCurrentCard();
    // The enabling of the current card's controls.
    void UpdateCardState();
    // Modified or fresh applies the current card, else a beep.
    void ApplyCurrentCard();
    void ShowUnitsCaptions();
    // The Signal words TARGET, FREEPENDING and UNITS.
    void TargetChanged();
    void FreePending();
    void UnitsChanged();
    // The tab strip's click: the card whose name is the selected tab's Tag.
    void Tabs_Click();
    // Ctrl+Tab and Ctrl+Shift+Tab, wrapping; true when the key was taken.
    bool CycleTabs(std::int16_t keyCode, std::int16_t shift);
    // Every card's Reverse and Delete, whatever the index.
    void cmdReverse_Click(std::int16_t index);
    void cmdDelete_Click(std::int16_t index);
    // The Apply and Apply && Close buttons of the cards.
    void cmdAttributesApply_Click();
    void cmdAttributesApplyAndClose_Click();
    void cmdChainOffsetApplyAndClose_Click();
    void cmdBilaterationApply_Click();
    void cmdBilaterationApplyClose_Click();
    void cmdDivideApply_Click();
    void cmdDivideApplyClose_Click();
    void cmdApplyParallel_Click();
    void cmdApplyCloseParallel_Click();
    void plusApplyButton_Click();
    void plusApplyCloseButton_Click();
    void rectangleApplyButton_Click();
    void rectangleApplyCloseButton_Click();
    void cmdSquareApply_Click();
    void cmdSquareApplyClose_Click();
    void Command1_Click();
    // A change of a card's field: modified (with bedLength and bedBearing their own flag).
    void FieldChanged();

    // ---- chain and offset (frmDimension_CHAINOFFSET.cpp) ----

    bool ValidateChainOffsetInput();
    void ApplyChainOffset();
    void RefreshChainOffsetCard();
    // "From Tap": chainage, offset and side of the first tap.
    void cmdInverseCO_Click();
    // The tie-out: the ground measurement typed over alignmentLabel.
    void EnterGroundMeasurement();
    // The three symbol lists (dividePointChoice, symbolChoice, cboPlusSymbol).
    void FillShapeLists();
    void AddDocumentShapes(platform::forms::ListControl& list);
    void cmdChainOffsetApply_Click();
    // The card's own events beyond "a change sets modified"; made at load.
    void wireChainOffsetCard();

    // ---- bilateration (frmDimension_BILATERATION.cpp) ----

    bool ValidateBilaterationInput();
    void ApplyBilateration();
    void RefreshBilaterationCard();
    void optTargetKnown_Click(std::int16_t index);
    void optOtherKnown_Click(std::int16_t index);
    void wireBilaterationCard();

    // ---- attributes and checks (frmDimension_ATTRIBUTES.cpp) ----

    void RefreshAttributeCard();
    void ApplyAttributes();
    void RefreshChecksCard();
    // A dimension's bearing as the cards show it; a network dimension has none ("n/a").
    static std::string BearingText(const platform::com::Late& dimension);
    // The ground measurement typed over labGroundMeasurement, and its difference from the
    // dimension's length.
    void EnterCheckMeasurement();
    // The dimension's check of the type, the caption of the check shown while it runs and put
    // back when the engine reports an error.
    void RunCheck(std::int32_t checkType, const char* caption);
    void Command11_Click();
    void Command14_Click();
    // The word UPDATE CHECK VALUES: the last instrument check's error and side.
    void UpdateCheckValues();
    platform::forms::Label& labAlignmentLength();
    platform::forms::Label& labGroundMeasurement();
    platform::forms::Label& labErrorType();
    platform::forms::Label& labError();
    platform::forms::Label& labLocation();
    platform::forms::CommandButton& Command11();
    platform::forms::CommandButton& Command14();

    // ---- divide and parallel (frmDimension_DIVIDE.cpp) ----

    bool ValidateDivideInput();
    void ApplyDivide();
    void RefreshDivideCard();
    void FillDivideLineLayers();
    bool ValidateParallelInput();
    void ApplyParallel();
    void RefreshParallelCard();
    // The divide card's number of units and the division lines' layer (item data: its id).
    platform::forms::HostedControl& bedUnits();
    platform::forms::ComboBox& divideLineChoice();
    // The parallel card's offset and side.
    platform::forms::HostedControl& parallelOffsetField();
    platform::forms::OptionButton& parallelSideLeft();
    platform::forms::OptionButton& parallelSideRight();

    // ---- plus, rectangle and square (frmDimension_PLUS.cpp) ----

    bool ValidatePlusInput();
    void ApplyPlus();
    void RefreshPlusCard();
    bool ValidateRectangleInput();
    void ApplyRectangle();
    void RefreshRectangleCard();
    void RefreshSquareCard();
    void ApplySquare();
    void cmdPlusReset_Click();
    // "use selected point": the width and the side come from the tap instead.
    void useSelectedChoice_Click();
    // The cards' own events beyond "a change sets modified"; made at load.
    void wirePlusCards();
    // The plus card's controls.
    platform::forms::HostedControl& measurementField();
    platform::forms::Frame& fraPlusSide();
    platform::forms::OptionButton& plusSideLeft();
    platform::forms::OptionButton& plusSideRight();
    platform::forms::Label& lblPlusCount();
    platform::forms::Label& lblPlusTotal();
    // The rectangle card's controls.
    platform::forms::HostedControl& widthField();
    platform::forms::Frame& fmeSide();
    platform::forms::OptionButton& rectangleSideLeft();
    platform::forms::OptionButton& rectangleSideRight();
    // The square card's controls.
    platform::forms::OptionButton& squareToSelf();
    platform::forms::OptionButton& squareToAlignment();
    platform::forms::Frame& fraApplyTo();
    platform::forms::OptionButton& applySquareToAll();
    platform::forms::OptionButton& applySquareToDim();

    // ---- the controls ----

    platform::forms::TabStrip& Tabs();
    // The cards, by the name RegisterCard tags their tab with.
    platform::forms::PictureBox& attributesCard();
    platform::forms::PictureBox& squareCard();
    platform::forms::PictureBox& chainOffsetCard();
    platform::forms::PictureBox& plusCard();
    platform::forms::PictureBox& rectangleCard();
    platform::forms::PictureBox& parallelCard();
    platform::forms::PictureBox& divideCard();
    platform::forms::PictureBox& checksCard();
    platform::forms::PictureBox& bilaterationCard();
    // One button of each per card, at the card's index.
    platform::forms::ControlArray<platform::forms::CommandButton>& cmdDelete();
    platform::forms::ControlArray<platform::forms::CommandButton>& cmdReverse();

    // The attributes card.
    platform::forms::HostedControl& bedLength();
    platform::forms::HostedControl& bedBearing();
    platform::forms::Label& lengthUnitsLabel();
    platform::forms::Label& bearingUnitsLabel();
    platform::forms::OptionButton& optMoveNode();
    platform::forms::OptionButton& optMoveFeature();
    platform::forms::OptionButton& optRotateFeature();
    platform::forms::CommandButton& cmdAttributesApply();
    platform::forms::CommandButton& cmdAttributesApplyAndClose();
    // The square card.
    platform::forms::CommandButton& cmdSquareApply();
    platform::forms::CommandButton& cmdSquareApplyClose();
    // The chain and offset card.
    platform::forms::Label& lblChain();
    platform::forms::HostedControl& chainEdit();
    platform::forms::Label& chainUnitsLabel();
    platform::forms::Frame& fraOffset();
    platform::forms::HostedControl& offsetEdit();
    platform::forms::Label& offsetUnitsLabel();
    platform::forms::Frame& fraFrom();
    platform::forms::OptionButton& chainFromStart();
    platform::forms::OptionButton& chainFromEnd();
    platform::forms::Frame& Frame1();
    platform::forms::OptionButton& chainLeftSide();
    platform::forms::OptionButton& chainRightSide();
    platform::forms::Label& lblSymbol();
    platform::forms::ComboBox& symbolChoice();
    platform::forms::CommandButton& cmdInverseCO();
    platform::forms::Label& lblAlignment();
    platform::forms::Label& alignmentLabel();
    platform::forms::Label& alignmentUnitsLabel();
    platform::forms::CommandButton& cmdChainOffsetApply();
    platform::forms::CommandButton& cmdChainOffsetApplyAndClose();
    // The plus card.
    platform::forms::ComboBox& cboPlusSymbol();
    platform::forms::Label& plusUnitsLabel();
    platform::forms::CommandButton& plusApplyButton();
    platform::forms::CommandButton& plusApplyCloseButton();
    platform::forms::CommandButton& cmdPlusReset();
    // The rectangle card.
    platform::forms::CheckBox& useSelectedChoice();
    platform::forms::Label& rectUnitsLabel();
    platform::forms::CommandButton& rectangleApplyButton();
    platform::forms::CommandButton& rectangleApplyCloseButton();
    // The parallel card.
    platform::forms::Label& parallelUnitsLabel();
    platform::forms::CommandButton& cmdApplyParallel();
    platform::forms::CommandButton& cmdApplyCloseParallel();
    // The divide card.
    platform::forms::OptionButton& optPointsOnLine();
    platform::forms::OptionButton& optDivisionLines();
    platform::forms::ComboBox& dividePointChoice();
    platform::forms::CommandButton& cmdDivideApply();
    platform::forms::CommandButton& cmdDivideApplyClose();
    // The checks card.
    platform::forms::CommandButton& Command1();
    // The bilateration card.
    platform::forms::Frame& fraTargetDimension();
    platform::forms::ControlArray<platform::forms::OptionButton>& optTargetKnown();
    platform::forms::HostedControl& bedLenTarget();
    platform::forms::Label& lblTargetLenUnits();
    platform::forms::HostedControl& bedBearingTarget();
    platform::forms::Label& lblTargetBearingUnits();
    platform::forms::Frame& fraSecondDimension();
    platform::forms::ControlArray<platform::forms::OptionButton>& optOtherKnown();
    platform::forms::HostedControl& bedLenOther();
    platform::forms::Label& lblOtherLenUnits();
    platform::forms::HostedControl& bedBearingOther();
    platform::forms::Label& lblOtherBearingUnits();
    platform::forms::Frame& fraEffect();
    platform::forms::OptionButton& BilMoveNode();
    platform::forms::OptionButton& BilMoveFeature();
    platform::forms::OptionButton& BilRotateFeature();
    platform::forms::CheckBox& chkCycle();
    platform::forms::CommandButton& cmdBilaterationApply();
    platform::forms::CommandButton& cmdBilaterationApplyClose();

    // An ObEdit's Text ("" without its control) and setting it.
    static std::string EditText(platform::forms::HostedControl& edit);
    // A typed length as a card's refresh leaves it: zero, or during a units change the typed
    // value re-expressed in the new units.
    void RefreshLengthField(platform::forms::HostedControl& edit);
    static void setEditText(platform::forms::HostedControl& edit, const std::string& text);
    // What the cards share: a field that must hold a number, without limits (the message names
    // it); a field's text read as a number; the units library they convert through; whether a
    // dimension is a network one.
    static bool FieldIsNumber(platform::forms::Control& field, const char* name);
    static double FieldNumber(platform::forms::HostedControl& edit);
    static units::cUnitsFunctions& Units();
    static bool IsNetworkDimension(const platform::com::Late& dimension);
    static constexpr std::int32_t kBilaterationConstraint = 1;

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_KeyDown(std::int16_t& keyCode, std::int16_t shift) override;
    void Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    // The card's caption, through the message formatter, as the form's caption.
    void setCardCaption(const char* caption);
    // The card in front is this one.
    bool isCurrent(const platform::forms::Control& card) const { return CurrentCard == &card; }
    // The cards and their controls (frmDimension_CONTROLS.cpp).
    void createAttributesCard();
    void createSquareCard();
    void createChainOffsetCard();
    void createPlusCard();
    void createRectangleCard();
    void createParallelCard();
    void createDivideCard();
    void createChecksCard();
    void createBilaterationCard();
    // The load defaults of the options.
    void setLoadDefaults();
    // Every field, option, check box and list sets modified when it changes.
    void wireChanges();
    platform::forms::PictureBox& makeCard(const char* name);
    platform::forms::HostedControl& makeEdit(const char* name, platform::forms::Control* container, double left,
                                             double top, double width);
    void makeCardButtons(platform::forms::Control& card, std::int16_t index, double top);

    struct Controls {
        platform::forms::TabStrip* Tabs = nullptr;
        platform::forms::PictureBox* attributesCard = nullptr;
        platform::forms::PictureBox* squareCard = nullptr;
        platform::forms::PictureBox* chainOffsetCard = nullptr;
        platform::forms::PictureBox* plusCard = nullptr;
        platform::forms::PictureBox* rectangleCard = nullptr;
        platform::forms::PictureBox* parallelCard = nullptr;
        platform::forms::PictureBox* divideCard = nullptr;
        platform::forms::PictureBox* checksCard = nullptr;
        platform::forms::PictureBox* bilaterationCard = nullptr;
        platform::forms::ControlArray<platform::forms::CommandButton>* cmdDelete = nullptr;
        platform::forms::ControlArray<platform::forms::CommandButton>* cmdReverse = nullptr;
        platform::forms::HostedControl* bedLength = nullptr;
        platform::forms::HostedControl* bedBearing = nullptr;
        platform::forms::Label* lengthUnitsLabel = nullptr;
        platform::forms::Label* bearingUnitsLabel = nullptr;
        platform::forms::OptionButton* optMoveNode = nullptr;
        platform::forms::OptionButton* optMoveFeature = nullptr;
        platform::forms::OptionButton* optRotateFeature = nullptr;
        platform::forms::CommandButton* cmdAttributesApply = nullptr;
        platform::forms::CommandButton* cmdAttributesApplyAndClose = nullptr;
        platform::forms::CommandButton* cmdSquareApply = nullptr;
        platform::forms::CommandButton* cmdSquareApplyClose = nullptr;
        platform::forms::Label* lblChain = nullptr;
        platform::forms::HostedControl* chainEdit = nullptr;
        platform::forms::Label* chainUnitsLabel = nullptr;
        platform::forms::Frame* fraOffset = nullptr;
        platform::forms::HostedControl* offsetEdit = nullptr;
        platform::forms::Label* offsetUnitsLabel = nullptr;
        platform::forms::Frame* fraFrom = nullptr;
        platform::forms::OptionButton* chainFromStart = nullptr;
        platform::forms::OptionButton* chainFromEnd = nullptr;
        platform::forms::Frame* Frame1 = nullptr;
        platform::forms::OptionButton* chainLeftSide = nullptr;
        platform::forms::OptionButton* chainRightSide = nullptr;
        platform::forms::Label* lblSymbol = nullptr;
        platform::forms::ComboBox* symbolChoice = nullptr;
        platform::forms::CommandButton* cmdInverseCO = nullptr;
        platform::forms::Label* lblAlignment = nullptr;
        platform::forms::Label* alignmentLabel = nullptr;
        platform::forms::Label* alignmentUnitsLabel = nullptr;
        platform::forms::CommandButton* cmdChainOffsetApply = nullptr;
        platform::forms::CommandButton* cmdChainOffsetApplyAndClose = nullptr;
        platform::forms::ComboBox* cboPlusSymbol = nullptr;
        platform::forms::Label* plusUnitsLabel = nullptr;
        platform::forms::CommandButton* plusApplyButton = nullptr;
        platform::forms::CommandButton* plusApplyCloseButton = nullptr;
        platform::forms::CommandButton* cmdPlusReset = nullptr;
        platform::forms::CheckBox* useSelectedChoice = nullptr;
        platform::forms::Label* rectUnitsLabel = nullptr;
        platform::forms::CommandButton* rectangleApplyButton = nullptr;
        platform::forms::CommandButton* rectangleApplyCloseButton = nullptr;
        platform::forms::Label* parallelUnitsLabel = nullptr;
        platform::forms::CommandButton* cmdApplyParallel = nullptr;
        platform::forms::CommandButton* cmdApplyCloseParallel = nullptr;
        platform::forms::OptionButton* optPointsOnLine = nullptr;
        platform::forms::OptionButton* optDivisionLines = nullptr;
        platform::forms::ComboBox* dividePointChoice = nullptr;
        platform::forms::CommandButton* cmdDivideApply = nullptr;
        platform::forms::CommandButton* cmdDivideApplyClose = nullptr;
        platform::forms::CommandButton* Command1 = nullptr;
        platform::forms::Frame* fraTargetDimension = nullptr;
        platform::forms::ControlArray<platform::forms::OptionButton>* optTargetKnown = nullptr;
        platform::forms::HostedControl* bedLenTarget = nullptr;
        platform::forms::Label* lblTargetLenUnits = nullptr;
        platform::forms::HostedControl* bedBearingTarget = nullptr;
        platform::forms::Label* lblTargetBearingUnits = nullptr;
        platform::forms::Frame* fraSecondDimension = nullptr;
        platform::forms::ControlArray<platform::forms::OptionButton>* optOtherKnown = nullptr;
        platform::forms::HostedControl* bedLenOther = nullptr;
        platform::forms::Label* lblOtherLenUnits = nullptr;
        platform::forms::HostedControl* bedBearingOther = nullptr;
        platform::forms::Label* lblOtherBearingUnits = nullptr;
        platform::forms::Frame* fraEffect = nullptr;
        platform::forms::OptionButton* BilMoveNode = nullptr;
        platform::forms::OptionButton* BilMoveFeature = nullptr;
        platform::forms::OptionButton* BilRotateFeature = nullptr;
        platform::forms::CheckBox* chkCycle = nullptr;
        platform::forms::CommandButton* cmdBilaterationApply = nullptr;
        platform::forms::CommandButton* cmdBilaterationApplyClose = nullptr;
        // The plus, rectangle and square cards.
        platform::forms::HostedControl* measurementField = nullptr;
        platform::forms::Frame* fraPlusSide = nullptr;
        platform::forms::OptionButton* plusSideLeft = nullptr;
        platform::forms::OptionButton* plusSideRight = nullptr;
        platform::forms::Label* lblPlusCount = nullptr;
        platform::forms::Label* lblPlusTotal = nullptr;
        platform::forms::HostedControl* widthField = nullptr;
        platform::forms::Frame* fmeSide = nullptr;
        platform::forms::OptionButton* rectangleSideLeft = nullptr;
        platform::forms::OptionButton* rectangleSideRight = nullptr;
        platform::forms::OptionButton* squareToSelf = nullptr;
        platform::forms::OptionButton* squareToAlignment = nullptr;
        platform::forms::Frame* fraApplyTo = nullptr;
        platform::forms::OptionButton* applySquareToAll = nullptr;
        platform::forms::OptionButton* applySquareToDim = nullptr;
        // The checks card.
        platform::forms::Label* labAlignmentLength = nullptr;
        platform::forms::Label* labGroundMeasurement = nullptr;
        platform::forms::Label* labErrorType = nullptr;
        platform::forms::Label* labError = nullptr;
        platform::forms::Label* labLocation = nullptr;
        platform::forms::CommandButton* Command11 = nullptr;
        platform::forms::CommandButton* Command14 = nullptr;
        // The divide and parallel cards.
        platform::forms::HostedControl* bedUnits = nullptr;
        platform::forms::ComboBox* divideLineChoice = nullptr;
        platform::forms::HostedControl* parallelOffsetField = nullptr;
        platform::forms::OptionButton* parallelSideLeft = nullptr;
        platform::forms::OptionButton* parallelSideRight = nullptr;
    } c_;
};
