// The bilateration card: the shared point of two dimensions fixed from a length or a bearing
// of each, through the dimension's constrainer. The target is the form's dimension, the
// second one the constrainer's only dependent; the constrainer moves the point, the feature,
// or rotates it, as the dimension's effect says, and tells how many solutions there were.
#include <cstdint>
#include <string>

#include "lib/units/UNITS.h"
#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
using platform::com::Late;
using platform::com::Variant;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace bilateration_card {
namespace {

// The engine's value for a measurement not given.
constexpr double kUnknown = 1E308;
// The undo journal names it "Bilateration".
constexpr std::int32_t kUndoBilateration = -15;
// OK, exclamation, system modal.
constexpr std::int16_t kCannotSolveStyle = 4144;
// The effects of a dimension.
constexpr std::int32_t kEffectMoveNode = 0;
constexpr std::int32_t kEffectMoveFeature = 1;
constexpr std::int32_t kEffectRotateFeature = 2;

}  // namespace
}  // namespace bilateration_card

namespace bilat = bilateration_card;

bool frmDimension::ValidateBilaterationInput() {
    // The first field that fails stops the check: one message, the focus in that field.
    if (!(optTargetKnown()(0).Value() ? FieldIsNumber(bedLenTarget(), "Target Length")
                                      : FieldIsNumber(bedBearingTarget(), "Target Bearing")))
        return false;
    return optOtherKnown()(0).Value() ? FieldIsNumber(bedLenOther(), "Second Length")
                                      : FieldIsNumber(bedBearingOther(), "Second Bearing");
}

void frmDimension::ApplyBilateration() {
    if (!Dimension) return;
    if (!ValidateBilaterationInput()) return;
    double targetLength = Units().ToMillimeters(FieldNumber(bedLenTarget()));
    double otherLength = Units().ToMillimeters(FieldNumber(bedLenOther()));
    double targetBearing = Units().ToRadians(FieldNumber(bedBearingTarget()));
    double otherBearing = Units().ToRadians(FieldNumber(bedBearingOther()));
    if (optTargetKnown()(0).Value())
        targetBearing = bilat::kUnknown;
    else
        targetLength = bilat::kUnknown;
    if (optOtherKnown()(0).Value())
        otherBearing = bilat::kUnknown;
    else
        otherLength = bilat::kUnknown;
    const std::int32_t effect = BilMoveFeature().Value() ? bilat::kEffectMoveFeature
                                : BilMoveNode().Value()  ? bilat::kEffectMoveNode
                                                         : bilat::kEffectRotateFeature;
    const std::int16_t cycle = VALUE_MODULE::GetCheck(chkCycle()) ? -1 : 0;

    // The count is 16-bit: the engine's 65535 (nothing it could try) reads as -1.
    std::int16_t solutions = -1;
    ENGINECALL::Engine([&] {
        // The effect is the user's choice: it stays stored whether or not a solution is found.
        Dimension.put("Effect", Variant(effect));
        const Late undo = ENGINECALL::ObjectOf(Late(TREVAST_MODULE::MapDocument).get("Undo"));
        undo.call("Begin", {Variant(bilat::kUndoBilateration)});
        undo.call("AddAsTransaction", {Variant(bilat::kUndoBilateration), Variant::from_utf8("")});
        try {
            if (Constrainer)
                solutions = vb::CInt(Constrainer.call("Bilateration", {Variant(targetLength), Variant(otherLength),
                                                                       Variant(targetBearing), Variant(otherBearing),
                                                                       Variant(cycle)}));
        } catch (...) {
            // A failing engine leaves no step open behind it.
            undo.call("Abort");
            undo.call("end");
            throw;
        }
        if (solutions < 1) undo.call("Abort");
        undo.call("end");
    });
    if (solutions < 1)
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Sorry, Can't solve bilateration for given values"),
                                  bilat::kCannotSolveStyle);
    RefreshCurrentCard();
    chkCycle().setEnabled(solutions >= 2);
    Modified = false;
}

void frmDimension::RefreshBilaterationCard() {
    setCaption(STDFMT_MODULE::StdFmtMsg("Dimension - Bilateration"));
    if (!Dimension) return;
    std::int32_t effect = -1;
    ENGINECALL::Engine([&] {
        setEditText(bedLenTarget(), Units().FromMillimetersTxt(vb::CDbl(Dimension.get("Length"))));
        setEditText(bedBearingTarget(), BearingText(Dimension));
        Late second;
        if (Constrainer &&
            vb::CBool(Constrainer.call("ApplicableConstraint", {Variant(kBilaterationConstraint)}))) {
            const Late dependents = ENGINECALL::ObjectOf(Constrainer.get("GetDependents"));
            if (dependents) second = ENGINECALL::ObjectOf(dependents.call("Next"));
        }
        if (second) {
            setEditText(bedLenOther(), Units().FromMillimetersTxt(vb::CDbl(second.get("Length"))));
            setEditText(bedBearingOther(), BearingText(second));
        } else {
            const std::string none = STDFMT_MODULE::StdFmtMsg("None");
            setEditText(bedLenOther(), none);
            setEditText(bedBearingOther(), none);
        }
        effect = vb::CLng(Dimension.get("Effect"));
    });
    forms::OptionButton* const options[] = {&BilMoveNode(), &BilMoveFeature(), &BilRotateFeature()};
    if (effect >= bilat::kEffectMoveNode && effect <= bilat::kEffectRotateFeature) {
        options[effect]->setValue(true);
    } else {
        for (forms::OptionButton* option : options) option->setValue(false);
    }
}

void frmDimension::optTargetKnown_Click(std::int16_t index) {
    bedLenTarget().setEnabled(index == 0);
    bedBearingTarget().setEnabled(index == 1);
    Modified = true;
}

void frmDimension::optOtherKnown_Click(std::int16_t index) {
    bedLenOther().setEnabled(index == 0);
    bedBearingOther().setEnabled(index == 1);
    Modified = true;
}

// The option arrays, the fields and "Cycle Solutions" are wired with the card's controls and
// the form's common change handling; the card has no events of its own beyond those.
void frmDimension::wireBilaterationCard() {}
