/*
 * Shows the layer, serial number and last change of one polygon and moves it to another layer on
 * request. Loading fetches the feature, fills the layer list and then displays, in that order
 * because the display selects an entry of the list. A pick only sets LayerChanged; the move waits
 * for ApplyPolygonLayerChange. Signal words reach the same methods through TakeEnquiryWord.
 */
#include "vanilla/editing/frmPolygonEnquiry.h"

#include <string>

#include "phrasebook/TRANSLATOR.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;

namespace {
constexpr std::int32_t kEnquiredPolygonClass = 0x940000;
// The line enquiry uses the same key, so both kinds share one saved position.
constexpr const char* kPolygonPlacement = "Enquiry";
constexpr const char* kTitle = "Polygon Feature";
}  // namespace

frmPolygonEnquiry::frmPolygonEnquiry(forms::Module& module) : frmEnquiry(module, "PolygonEnquiry") {}

void frmPolygonEnquiry::createControls() {
    setCaption(kTitle);
    Move(forms::kOmitted, forms::kOmitted, 4800, 2160);
    rows_ = AddFeatureRows();
    // The feature rows fill the top 1200 twips, so a top of 1260 leaves a gap of 60.
    const ApplyButtons buttons = AddApplyButtons(1260, [this] { ApplyPolygonLayerChange(); });
    c_.cmdApply = buttons.cmdApply;
    c_.cmdApplyClose = buttons.cmdApplyClose;
    rows_.cmbLayer->Click = [this] { LayerChanged = true; };
}

forms::ComboBox& frmPolygonEnquiry::cmbLayer() { return touch(), *rows_.cmbLayer; }
forms::Label& frmPolygonEnquiry::lblID() { return touch(), *rows_.lblID; }
forms::Label& frmPolygonEnquiry::lblTimestamp() { return touch(), *rows_.lblTimestamp; }
forms::CommandButton& frmPolygonEnquiry::cmdApply() { return touch(), *c_.cmdApply; }
forms::CommandButton& frmPolygonEnquiry::cmdApplyClose() { return touch(), *c_.cmdApplyClose; }

void frmPolygonEnquiry::Form_Load() {
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
    std::string further;
    m::Position(*this, kPolygonPlacement, further);
    LoadPolygonFeature();
}

void frmPolygonEnquiry::LoadPolygonFeature() {
    Feature = FeatureToShow();
    LayerChanged = false;
    ClosePending = false;
    // An unloaded window is used again for a later enquiry, so this is still true from its last
    // unload; left set, signals would only be emptied.
    Unloading = false;
    LoadPolygonLayerList();
    // The area's name is the user's: the title so built is not translated again.
    if (Feature) setCaption(TitleInArea(kTitle, Feature));
    ShowPolygonFeature();
}

void frmPolygonEnquiry::LoadPolygonLayerList() { FillLayerList(*rows_.cmbLayer, Feature); }

void frmPolygonEnquiry::SetPolygonEnquiryEditable() {
    EnableUnlessReadOnly(Feature, {c_.cmdApply, c_.cmdApplyClose, rows_.cmbLayer});
}

void frmPolygonEnquiry::ShowPolygonFeature() {
    SetPolygonEnquiryEditable();
    if (!Feature) return;
    // Only a mark is set here; when a signal word led to this display, TakeEnquiryWord does the
    // unloading afterwards.
    if (vb::CLng(ENGINECALL::Engine([&] { return Feature.get("ClassID"); })) != kEnquiredPolygonClass) {
        ClosePending = true;
        return;
    }
    SelectFeatureLayer(*rows_.cmbLayer, Feature);
    rows_.lblTimestamp->setCaption(TimestampText(Feature));
    // Unlike the other enquiries the serial number stays readable on the constructions layer.
    rows_.lblID->setCaption(SerialNumberText(Feature, true));
    // Cleared after the selection, which can raise Click as setting a list index does in VB and
    // would then pass for the user's pick.
    LayerChanged = false;
}

void frmPolygonEnquiry::ApplyPolygonLayerChange() {
    if (!Feature || !LayerChanged) return;
    // Read before any redisplay, which would select the feature's present layer again.
    const std::int32_t newLayer = SelectedLayer(*rows_.cmbLayer);
    std::int32_t oldLayer = 0;
    // A locked feature or a move the layer rules forbid: their message, and the real layer shown.
    if (!MayChange(Feature, newLayer, oldLayer)) {
        ShowPolygonFeature();
        return;
    }
    // Picking the layer the feature is already on also sets LayerChanged, but causes no recode.
    if (newLayer != oldLayer) {
        MoveToLayer(Feature, newLayer);
        // A word handled during the recode may have unloaded the window and let the feature go.
        if (!Feature) {
            LayerChanged = false;
            return;
        }
    }
    ShowPolygonFeature();
    // Still needed, since ShowPolygonFeature returns before its own reset when the class is no
    // longer the polygon's.
    LayerChanged = false;
}

void frmPolygonEnquiry::Form_Unload(std::int16_t& cancel) {
    // Set before the feature is let go, and the block runs once per load; a repeated unload only
    // saves the position and calls the base.
    if (!Unloading) {
        Unloading = true;
        TOPMOST_MODULE::HideTopmost(*this);
        Feature = {};
    }
    m::SavePosition(*this, kPolygonPlacement, "");
    frmEnquiry::Form_Unload(cancel);
}

void frmPolygonEnquiry::Signal_Change() {
    // ClosePending goes in by reference, so a mark set by the display during the word is seen. The
    // empty last entry leaves UNITS out, as no measured value is shown.
    TakeEnquiryWord({"PgonEnqForm", ClosePending, Unloading, [this] { ShowPolygonFeature(); },
                     [this] { LoadPolygonLayerList(); }, [this] { SetPolygonEnquiryEditable(); }, {}});
}
