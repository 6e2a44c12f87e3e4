/*
 * Shows the position, layer, serial number and last change of one symbol in a dialog, and writes
 * an edited position or layer back as a single undo step. Loading copies the symbol into the
 * controls and clears PositionChanged and LayerChanged; the controls' events set them again, and
 * applying acts on them. Other parts of the program reach the open window by writing a word into
 * its Signal box, which can reload it, refresh its units or layers, or close it. The Edit button
 * hands the symbol to the symbol dialog, and SymbolFormOwner records which window that dialog
 * serves, so that signals and closing are passed on to it.
 */
#include "vanilla/editing/frmSymbolEnquiry.h"

#include <algorithm>
#include <string>

#include "lib/units/UNITS.h"
#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "vanilla/editing/OBEDIT_MODULE.h"
#include "vanilla/editing/frmSymbolCreateEdit.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/NUMCHECK_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using STDFMT_MODULE::StdFmtMsg;

namespace symbol_enquiry {

// ---- the window's own ----

constexpr const char* kPlacement = "SymbolEnqForm";
// The ClassID a feature must have to be shown here; LoadSymbolEnquiry marks the window for closing
// on another one.
constexpr std::int32_t kSymbolClass = 0xB0000;
constexpr std::int32_t kUndoChangeSymbol = -7;
// An elevation of this value is none.
constexpr double kNoElevation = 1e308;
// An east text longer than this widens the position boxes.
constexpr std::size_t kWidenBeyond = 8;
constexpr double kFormRightMargin = 150;

// The design layout, twips.
constexpr double kMargin = 120;
// The right edge of the frame is at 120 + 4080 = 4200. The layer list, the read-outs and the last
// button are laid out to end there too, so a change here moves more than the frame.
constexpr double kFrameWidth = 4080;
constexpr double kFrameHeight = 1500;
constexpr double kCaptionWidth = 1000;
constexpr double kFieldLeft = 1200;
constexpr double kFieldWidth = 1500;
constexpr double kFieldHeight = 315;
constexpr double kUnitsGap = 90;
constexpr double kUnitsWidth = 1100;
// The layer list and the read-outs below the frame.
constexpr double kValueLeft = 1560;
constexpr double kValueCaptionWidth = 1380;
constexpr double kRowHeight = 375;
constexpr double kButtonWidth = 1250;
constexpr double kButtonHeight = 375;
constexpr double kClientWidth = kMargin + kFrameWidth + kFormRightMargin;

units::cUnitsFunctions& Units() { return CONFIG_MODULE::UnitsLibrary(); }
double XVal(const std::string& text) { return phrasebook::TypeConversion().xval(Variant::from_utf8(text)); }

// A null container puts the label on the form itself; otherwise left and top count from the
// container's corner.
forms::Label& MakeCaption(forms::Form& form, const char* name, forms::Control* container, const char* text,
                          double left, double top, double width) {
    auto& label = form.add<forms::Label>(name, container);
    label.setCaption(text);
    label.Move(left, top, width, 255);
    return label;
}

}  // namespace symbol_enquiry

namespace se = symbol_enquiry;

frmSymbolEnquiry::frmSymbolEnquiry(forms::Module& module) : frmEnquiry(module, "SymbolEnquiry") {}

// The comma operator runs touch() before the pointer in c_ is read, and that order must stay. The
// form's own code below mostly uses c_ directly, once createControls has filled it.
forms::Frame& frmSymbolEnquiry::Frame3D1() { return touch(), *c_.Frame3D1; }
forms::HostedControl& frmSymbolEnquiry::xField() { return touch(), *c_.xField; }
forms::HostedControl& frmSymbolEnquiry::yField() { return touch(), *c_.yField; }
forms::HostedControl& frmSymbolEnquiry::zField() { return touch(), *c_.zField; }
forms::Label& frmSymbolEnquiry::lblUnits(std::int16_t index) { return touch(), (*c_.lblUnits)(index); }
forms::ComboBox& frmSymbolEnquiry::cmbLayer() { return touch(), *c_.cmbLayer; }
forms::Label& frmSymbolEnquiry::lblID() { return touch(), *c_.lblID; }
forms::Label& frmSymbolEnquiry::lblTimestamp() { return touch(), *c_.lblTimestamp; }
forms::CommandButton& frmSymbolEnquiry::cmdEdit() { return touch(), *c_.cmdEdit; }
forms::CommandButton& frmSymbolEnquiry::cmdApply() { return touch(), *c_.cmdApply; }
forms::CommandButton& frmSymbolEnquiry::cmdApplyClose() { return touch(), *c_.cmdApplyClose; }

std::string frmSymbolEnquiry::FieldText(forms::HostedControl& field) { return OBEDIT_MODULE::Text(field); }

void frmSymbolEnquiry::setFieldText(forms::HostedControl& field, const std::string& text) {
    OBEDIT_MODULE::SetText(field, text);
}

// Builds the controls from top to bottom, with top carrying the running height, and ends by sizing
// the form to what was placed. The events wired here just set flags or call the button handlers.
void frmSymbolEnquiry::createControls() {
    setCaption("Symbol");
    c_.Frame3D1 = &add<forms::Frame>("Frame3D1");
    c_.Frame3D1->setCaption("Position");
    c_.Frame3D1->Move(se::kMargin, se::kMargin, se::kFrameWidth, se::kFrameHeight);
    c_.lblUnits = &addArray<forms::Label>("lblUnits", c_.Frame3D1);
    const char* captions[] = {"East:", "North:", "Elevation:"};
    const char* names[] = {"xField", "yField", "zField"};
    // Addresses of the three pointers, so that one loop can create the fields and store each in
    // its own member.
    forms::HostedControl** fields[] = {&c_.xField, &c_.yField, &c_.zField};
    for (std::int16_t i = 0; i < 3; ++i) {
        const double top = 300 + i * 390;
        se::MakeCaption(*this, (std::string("lblPosition") + std::to_string(i)).c_str(), c_.Frame3D1, captions[i], se::kMargin,
                top + 30, se::kCaptionWidth);
        auto& field = add<forms::HostedControl>(names[i], c_.Frame3D1,
                                                [] { return m::MakeFormControl("ObEdit.ObEdit"); });
        field.setTypeName("ObEdit");
        field.Move(se::kFieldLeft, top, se::kFieldWidth, se::kFieldHeight);
        // Any change of a position marks the position for Apply.
        field.ObjectEvent = [this](const std::string& event, std::vector<Variant>&) {
            if (vb::StrComp(event, "Change", vb::CompareMethod::Text) == 0) PositionChanged = true;
        };
        *fields[i] = &field;
        // The label array starts with element 0; 1 and 2 are loaded from it. A loaded element
        // needs its own container, position and visibility, which are set for all three alike. The
        // dashes stand until RefreshSymbolEnquiryUnits writes the unit.
        forms::Label& units = i == 0 ? (*c_.lblUnits)(0) : c_.lblUnits->Load(i);
        units.setContainer(*c_.Frame3D1);
        units.setCaption("----------");
        units.Move(se::kFieldLeft + se::kFieldWidth + se::kUnitsGap, top + 30, se::kUnitsWidth, 255);
        units.setVisible(true);
    }

    double top = se::kMargin + se::kFrameHeight + 120;
    se::MakeCaption(*this, "lblLayer", nullptr, "Layer:", se::kMargin, top + 30, se::kValueCaptionWidth);
    // Style 2 is a drop-down list: a layer can be picked but not typed.
    c_.cmbLayer = &add<forms::ComboBox>("cmbLayer", nullptr, std::int16_t{2});
    const double valueWidth = se::kMargin + se::kFrameWidth - se::kValueLeft;
    c_.cmbLayer->Move(se::kValueLeft, top, valueWidth, se::kFieldHeight);
    c_.cmbLayer->Click = [this] { LayerChanged = true; };
    top += se::kRowHeight + 60;
    se::MakeCaption(*this, "lblSerial", nullptr, "Serial Number:", se::kMargin, top, se::kValueCaptionWidth);
    c_.lblID = &se::MakeCaption(*this, "lblID", nullptr, "", se::kValueLeft, top, valueWidth);
    top += se::kRowHeight;
    se::MakeCaption(*this, "lblChanged", nullptr, "Last Changed:", se::kMargin, top, se::kValueCaptionWidth);
    c_.lblTimestamp = &se::MakeCaption(*this, "lblTimestamp", nullptr, "", se::kValueLeft, top, valueWidth);
    top += se::kRowHeight + 60;

    const auto button = [&](const char* name, const char* caption, double left) {
        auto& b = add<forms::CommandButton>(name);
        b.setCaption(caption);
        b.Move(left, top, se::kButtonWidth, se::kButtonHeight);
        return &b;
    };
    c_.cmdEdit = button("cmdEdit", "Edit...", se::kMargin);
    c_.cmdApply = button("cmdApply", "Apply", se::kMargin + se::kButtonWidth + 165);
    // The doubled ampersand shows as one; a single one would mark an access key. The third button
    // starts at 120 + 2 * 1415 = 2950 and ends at 4200, level with the frame.
    c_.cmdApplyClose = button("cmdApplyClose", "Apply && Close", se::kMargin + 2 * (se::kButtonWidth + 165));
    c_.cmdEdit->Click = [this] { cmdEdit_Click(); };
    c_.cmdApply->Click = [this] { cmdApply_Click(); };
    c_.cmdApplyClose->Click = [this] { cmdApplyClose_Click(); };
    // This is the size wanted for the client area, 4350 by 3480 with the constants above.
    // Form_Load adds the borders to it.
    Move(forms::kOmitted, forms::kOmitted, se::kClientWidth, top + se::kButtonHeight + se::kMargin);
}

// The steps build on each other: the size is corrected first, the captions are translated, and the
// position is restored last, because loading the symbol may have widened the form.
void frmSymbolEnquiry::Form_Load() {
    // The design size is the client area's: the borders come on top.
    Move(forms::kOmitted, forms::kOmitted, Width() + (Width() - ScaleWidth()), Height() + (Height() - ScaleHeight()));
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
    InitSymbolEnquiry();
    std::string further;
    m::Position(*this, se::kPlacement, further);
}

// Sets the state for the feature to be shown. The text for an unknown elevation and the layer list
// must be ready before LoadSymbolEnquiry, which writes the one and selects in the other.
void frmSymbolEnquiry::InitSymbolEnquiry() {
    Feature = FeatureToShow();
    ApplyInProgress = false;
    FormClosed = false;
    CloseOnSignal = false;
    UnknownElevationText = StdFmtMsg("Unknown");
    FillSymbolLayerCombo();
    if (Feature) {
        setCaption(TitleInArea(StdFmtMsg("Symbol"), Feature));
    }
    // Positions are changed only in capture mode.
    const bool capture = m::OpMode == 3;
    for (forms::HostedControl* field : {c_.xField, c_.yField, c_.zField}) field->setEnabled(capture);
    LoadSymbolEnquiry();
    RefreshSymbolEnquiryUnits();
}

void frmSymbolEnquiry::FillSymbolLayerCombo() { FillLayerList(*c_.cmbLayer, Feature); }

// Copies the symbol into the controls, replacing whatever was typed and not applied. The buttons
// are set first, so they are brought up to date even when there is nothing to load.
void frmSymbolEnquiry::LoadSymbolEnquiry() {
    SetSymbolEnquiryButtons();
    // During an apply a signal may ask for a reload while the symbol is half changed. Returning
    // here keeps the typed values until ApplySymbolEnquiry has finished with them.
    if (!Feature || ApplyInProgress) return;
    const Late symbol = Feature;
    // A feature of another class is not shown. The window is not unloaded from inside the load;
    // the flag lets Signal_Change do it once its own work is done.
    if (vb::CLng(ENGINECALL::Engine([&] { return symbol.get("ClassID"); })) != se::kSymbolClass) {
        CloseOnSignal = true;
        return;
    }
    SelectFeatureLayer(*c_.cmbLayer, symbol);
    const phrasebook::TypeConversion conversion;
    const Variant stamp = ENGINECALL::Engine([&] { return symbol.get("Timestamp"); });
    c_.lblTimestamp->setCaption(conversion.XFormat(stamp, conversion.ShortDateWithFourDigitYear()) + " " +
                                conversion.XFormat(stamp, "Long Time"));
    c_.lblID->setCaption(SerialNumberText(symbol));
    double x = 0, y = 0, z = 0;
    // The three coordinates are read in one engine call, in millimetres, and converted to the
    // distance unit afterwards.
    ENGINECALL::Engine([&] {
        x = vb::CDbl(symbol.get("OriginX"));
        y = vb::CDbl(symbol.get("OriginY"));
        z = vb::CDbl(symbol.get("OriginZ"));
    });
    setFieldText(*c_.xField, se::Units().FromMillimetersTxt(x));
    setFieldText(*c_.yField, se::Units().FromMillimetersTxt(y));
    if (FieldText(*c_.xField).size() > se::kWidenBeyond) WidenPositions();
    setFieldText(*c_.zField, z != se::kNoElevation ? se::Units().FromMillimetersTxt(z) : UnknownElevationText);
    // The flags are cleared last because filling the fields and selecting the layer can raise the
    // same events as the user's input. Cleared earlier, they could report a change nobody made.
    PositionChanged = false;
    LayerChanged = false;
}

// Gives the three fields one common width, twice that of the longest text, and moves the unit
// captions along. With a longest text of 1000 twips the fields become 2000 wide and the captions
// start at 1200 + 2000 + 90 = 3290.
void frmSymbolEnquiry::WidenPositions() {
    double widest = 0;
    for (forms::HostedControl* field : {c_.xField, c_.yField, c_.zField})
        widest = std::max(widest, TextWidth(FieldText(*field)));
    const double width = 2 * widest;
    forms::HostedControl* fields[] = {c_.xField, c_.yField, c_.zField};
    double right = 0;
    for (std::int16_t i = 0; i < 3; ++i) {
        forms::Label& units = (*c_.lblUnits)(i);
        // The gap must be measured before the field gets its new width, or the caption would not
        // keep its distance.
        const double gap = units.Left() - (fields[i]->Left() + fields[i]->Width());
        fields[i]->setWidth(width);
        units.setLeft(fields[i]->Left() + width + gap);
        right = std::max(right, units.Left() + units.Width());
    }
    // The frame keeps its inner margin right of the captions, the form its own right of the frame.
    forms::Frame& frame = *c_.Frame3D1;
    const double inner = frame.Width() - (se::kFieldLeft + se::kFieldWidth + se::kUnitsGap + se::kUnitsWidth);
    frame.setWidth(std::max(frame.Width(), right + inner));
    const double client = frame.Left() + frame.Width() + se::kFormRightMargin;
    // Just the missing client width is added to the outer width, so the borders keep their share.
    // The form is not narrowed here.
    if (client > ScaleWidth()) setWidth(Width() + client - ScaleWidth());
}

// The layer list is locked together with the buttons, so a layer cannot be picked for a symbol in
// a read-only area.
void frmSymbolEnquiry::SetSymbolEnquiryButtons() {
    EnableUnlessReadOnly(Feature, {c_.cmdApply, c_.cmdApplyClose, c_.cmdEdit, c_.cmbLayer});
}

// Changes the captions alone. After a change of unit the numbers must be loaded again as well, as
// the UNITS signal does.
void frmSymbolEnquiry::RefreshSymbolEnquiryUnits() {
    for (std::int16_t i = 0; i < 3; ++i) se::Units().SetDistanceUnitsLabel((*c_.lblUnits)(i));
}

// Checks everything first, then moves the symbol and changes its layer inside one undo group.
// Without a symbol or a pending change it does nothing, so no empty undo step arises.
void frmSymbolEnquiry::ApplySymbolEnquiry() {
    if (!Feature || !(PositionChanged || LayerChanged)) return;
    const Late symbol = Feature;
    const std::int32_t newLayer = SelectedLayer(*c_.cmbLayer);
    std::int32_t oldLayer = 0;
    // MayChange also fills oldLayer, which is compared with the new layer further down. On a
    // refusal the symbol's own values are loaded again and the typed ones dropped.
    if (!MayChange(symbol, newLayer, oldLayer)) {
        LoadSymbolEnquiry();
        return;
    }
    using NUMCHECK_MODULE::CheckNumericInput;
    using NUMCHECK_MODULE::kNoLimit;
    // A failed check leaves the text and the change flags as they are, so the user can correct the
    // number and apply again.
    if (!CheckNumericInput(*c_.xField, false, kNoLimit, kNoLimit, true, "East")) return;
    if (!CheckNumericInput(*c_.yField, false, kNoLimit, kNoLimit, true, "North")) return;
    // The word for an unknown elevation, in upper or lower case, is accepted in place of a number.
    // It skips the numeric check and is written back as kNoElevation, so moving such a symbol does
    // not give it an elevation.
    const bool keepElevation =
        vb::StrComp(FieldText(*c_.zField), UnknownElevationText, vb::CompareMethod::Text) == 0;
    if (!keepElevation && !CheckNumericInput(*c_.zField, false, kNoLimit, kNoLimit, true, "Elevation")) return;

    // The move and the recode are one step, closed whatever the symbol makes of the change.
    UndoGroup group(se::kUndoChangeSymbol);
    // From here on LoadSymbolEnquiry returns early. Otherwise a refresh triggered by the move
    // would overwrite the fields and clear LayerChanged in the middle of the apply.
    ApplyInProgress = true;
    bool gone = false;
    if (PositionChanged) {
        const double x = se::Units().ToMillimeters(se::XVal(FieldText(*c_.xField)));
        const double y = se::Units().ToMillimeters(se::XVal(FieldText(*c_.yField)));
        const double z = keepElevation ? se::kNoElevation : se::Units().ToMillimeters(se::XVal(FieldText(*c_.zField)));
        ENGINECALL::Engine([&] {
            symbol.call("BeginChange");
            symbol.call("MovePointTo", {Variant(x), Variant(y), Variant(z), Variant(std::int32_t{0})});
            symbol.call("EndChange");
        });
        // The change can end with Feature emptied. The local copy in symbol is used for the calls,
        // while Feature is tested here and again after the layer change to learn whether there is
        // still something to show.
        gone = !Feature;
    }
    if (!gone) {
        if (newLayer != oldLayer) MoveToLayer(symbol, newLayer);
        if (Feature) {
            // The flag must be cleared before the load, which would otherwise return without
            // reading the symbol's new values.
            ApplyInProgress = false;
            LoadSymbolEnquiry();
        }
    }
    group.close();
    PositionChanged = false;
    LayerChanged = false;
}

void frmSymbolEnquiry::cmdApply_Click() { ApplySymbolEnquiry(); }

void frmSymbolEnquiry::cmdApplyClose_Click() {
    ApplySymbolEnquiry();
    Unload();
}

// Opens the symbol dialog on this symbol, or, when the dialog already serves this window, just
// tells it to refresh.
void frmSymbolEnquiry::cmdEdit_Click() {
    if (!Feature || !Updatable(Feature, true)) return;
    frmSymbolCreateEdit& dialog = forms::ThisModule().instance<frmSymbolCreateEdit>();
    if (frmTrevast::SymbolFormOwner == this) {
        dialog.Signal().setText("Refresh");
        return;
    }
    // Ownership is taken before the dialog is shown and signalled, so signals and closing are
    // already tied to this window by then.
    frmTrevast::SymbolFormOwner = this;
    TOPMOST_MODULE::ShowTopmost(dialog);
    // The dialog takes the symbol it edits from TargetFeature at its word.
    m::TargetFeature = Feature;
    dialog.Signal().setText("Edit");
    // TargetFeature is shared by the whole program and is filled for the length of this one
    // signal. It must be set before "Edit" is written and is emptied right after, so that no later
    // reader picks up this symbol.
    m::TargetFeature = {};
}

// Closing this window takes the symbol dialog with it when that dialog serves it. The user is
// asked first unless the program itself unloads the window, as Apply & Close does; at program
// shutdown nothing is done here.
void frmSymbolEnquiry::Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) {
    if (frmTrevast::SymbolFormOwner != this || m::ClosingDown) return;
    // 4 + 32 asks a Yes/No question with the question icon, and 7 is the answer No. Setting cancel
    // then keeps both windows open.
    if (unloadMode != forms::vbFormCode &&
        m::MsgBoxFn(StdFmtMsg("Closing the Enquiry dialog will also close^nthe Edit Symbol dialog. Continue?"),
                    4 + 32) == 7) {
        cancel = 1;
        return;
    }
    forms::ThisModule().instance<frmSymbolCreateEdit>().Unload();
}

void frmSymbolEnquiry::Form_Unload(std::int16_t& cancel) {
    // The clean-up runs once per load. The flag is set before the rest, so signals that arrive
    // during the unload are ignored by Signal_Change; InitSymbolEnquiry clears it for the next
    // load.
    if (FormClosed) return;
    FormClosed = true;
    frmEnquiry::Form_Unload(cancel);
    TOPMOST_MODULE::HideTopmost(*this);
    m::SavePosition(*this, se::kPlacement, "");
}

// Acts on the word written into the Signal box, in upper or lower case. Emptying the box runs this
// handler again, and that inner run ends at the test for an empty text.
void frmSymbolEnquiry::Signal_Change() {
    const std::string received = Signal().Text();
    if (received.empty()) return;
    const std::string word = vb::UCase(received);
    // Emptied, so that the same word written again acts again.
    Signal().setText("");
    if (FormClosed) return;
    if (word != "TARGET") LastSignal = word;
    // The known words clear CloseOnSignal first, and a load that follows sets it again if the
    // feature is no symbol. The test at the end then closes the window. Other words leave the flag
    // as it was, so a window already marked closes on them too.
    if (word == "REFRESH") {
        // The word goes on to the symbol dialog as it was received, after this window has
        // reloaded, so both show the same state of the symbol.
        CloseOnSignal = false;
        LoadSymbolEnquiry();
        if (frmTrevast::SymbolFormOwner == this)
            forms::ThisModule().instance<frmSymbolCreateEdit>().Signal().setText(received);
    } else if (word == "UNITS") {
        CloseOnSignal = false;
        RefreshSymbolEnquiryUnits();
        LoadSymbolEnquiry();
    } else if (word == "REFRESHLAYERS" || word == "REBUILD") {
        CloseOnSignal = false;
        FillSymbolLayerCombo();
        LoadSymbolEnquiry();
    } else if (word == "READONLY") {
        CloseOnSignal = false;
        SetSymbolEnquiryButtons();
    }
    if (CloseOnSignal) Unload();
}
