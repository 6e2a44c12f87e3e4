/*
 * Steers the view of one plot frame from a toolbar window. Toolbar clicks become command words,
 * which RunNavigationCommand carries out on Target or forwards to the main window; words from
 * outside arrive as the text of Signal and are handled in Signal_Change. Target comes from the
 * main window's shared reference at load and again on SETTARGET. The position mode (centre, origin
 * or grid) has no field of its own: it is read from the toolbar's function states. Code that
 * changes the scale must bring ScrollStep up to date as well as the panels.
 */
#include "plot/frmNavigate.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "panelkit/OBTOOLBAR.h"
#include "panelkit/OBTOOLBAR_PAINT.h"
#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "panelkit/barkit/OBCTRLSWORKSPACE.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "platform/win/metrics.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmAreaPicker.h"
#include "plot/frmCoords.h"
#include "plot/frmMainView.h"
#include "plot/frmScale.h"

namespace plot {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using namespace pagecomposer;
using panelkit::ObToolbar;

namespace {

barkit::ObctrlsLibrary& Library() { return barkit::globalLibrary(); }

// kNoValue stands for a missing frame, a failed read and a value the frame reports as absent, so
// callers need one test. The constant is returned on failure because the getter may have written
// to the variable.
double Read(IPlotGraphic* frame, com::HRESULT (IPlotGraphic::*get)(double*)) {
    double value = frmNavigate::kNoValue;
    if (!frame || FAILED((frame->*get)(&value))) return frmNavigate::kNoValue;
    return value;
}

// What each position mode shows and offers.
struct ModeText {
    const char* picture;
    // Stands in the panel when the position has no value. For the grid that is the state LOCKGRID
    // asks for by writing kNoValue.
    const char* withoutValue;
    const char* positionTip;
    const char* pickupTip;
    const char* pickup;
    // The title EnterPosition gives the coordinates dialog.
    const char* caption;
};
const ModeText& TextOf(frmNavigate::PositionMode mode) {
    static constexpr ModeText kCentre{"4.5", "------ ------ ", "View Centre", "Pickup View Centre (Switchable)",
                                      "VFPICKUPCENTRE", "Centre"};
    static constexpr ModeText kOrigin{"4.6", "------ ------ ", "View Origin", "Pickup View Origin (Switchable)",
                                      "VFPICKUPORG", "Origin"};
    static constexpr ModeText kGrid{"4.7", "<Locked To View> ", "Grid Origin", "Pickup Grid Origin (Switchable)",
                                    "VFPICKUPGRID", "Grid Origin"};
    switch (mode) {
    case frmNavigate::pmCentre: return kCentre;
    case frmNavigate::pmOrigin: return kOrigin;
    // The grid is the fallback here as it is in CurrentMode.
    default: return kGrid;
    }
}

std::string PositionText(double east, double north) {
    return frmCoords::MetresText(east) + "E " + frmCoords::MetresText(north) + "N ";
}

}  // namespace

frmNavigate::frmNavigate(forms::Module& module) : Form("frmNavigate", module) {}

frmNavigate::~frmNavigate() = default;

void frmNavigate::Register() {
    SHELL_MODULE::RegisterDesignerForm(frmMainView::kNavigationForm,
                                       [](forms::Module& module) { return std::make_unique<frmNavigate>(module); });
}

forms::ControlArray<ObToolbar>& frmNavigate::bar() { return touch(), *bar_; }
forms::Menu& frmNavigate::mnuMapScales() { return touch(), *mnuMapScales_; }
forms::ControlArray<forms::Menu>& frmNavigate::mnuMapScale() { return touch(), *mnuMapScale_; }

void frmNavigate::createControls() {
    setCaption("");
    Move(forms::kOmitted, forms::kOmitted, 10500, 1200);
    bar_ = &addArray<ObToolbar>("bar");
    bar_->handle(&ObToolbar::Click, [this](std::int16_t index) { bar_Click(index); });
    mnuMapScales_ = &addMenu("mnuMapScales", "MapScales");
    // Hidden as a menu of the window; the MAPSCALE command pops it up.
    mnuMapScales_->setVisible(false);
    mnuMapScale_ = &addArray<forms::Menu>("mnuMapScale", mnuMapScales_);
    (*mnuMapScale_)(0).setCaption("<scalelist>");
    mnuMapScale_->handle(&forms::Menu::Click, [this](std::int16_t index) { mnuMapScale_Click(index); });
    // At zero, the first entry BuildScaleMenu adds reuses element 0, which already exists, instead
    // of loading a new one.
    scaleEntries_ = 0;
    resizing_ = false;
}

void frmNavigate::Form_Load() {
    SHELL_MODULE::SetMainWindowOwner(*this);
    frmMainView* main = SHELL_MODULE::MainView();
    // Target must be set before InitNavigator, which reads the scale, name and position from it.
    Target = main ? main->SharedGraphic : com::Ptr<IPlotGraphic>();
    InitNavigator();
    if (main) main->NavigationOpen = true;
}

void frmNavigate::InitNavigator() {
    BuildScaleMenu();
    // The bars are set up before the function states, which belong to their buttons. The origin
    // mode is then set before RefreshNavigator and UpdatePositionTips, as both work from the
    // current mode. The grid lock starts disabled because the grid mode is off.
    Library().ObTSetup(*this, kBarSet, "");
    SetState("SHOWORIGIN", true);
    SetEnabled("LockGrid", false);
    ComputeScrollStep();
    RefreshNavigator();
    UpdatePositionTips();
}

void frmNavigate::Form_Resize() {
    // A resize can come before the bars have been set up.
    if (!bar_ || !bar_->exists(0)) return;
    ObToolbar& toolbar = (*bar_)(0);
    if (toolbar.buttonCount() < 1 || resizing_) return;
    // Fitting the window below resizes it again from inside this handler; the flag stops that from
    // recursing. The catch lets the line that clears the flag be reached after an exception.
    resizing_ = true;
    try {
        toolbar.Move(0, 0, std::max(ScaleWidth(), 15.0));
        toolbar.layout().UpdateLayout();
        // The width is set and the layout updated first, since the ideal depth depends on how the
        // buttons fall. A window 1200 high with a client height of 800 and a toolbar of 500 then
        // becomes 1200 - 800 + 500 = 900.
        toolbar.setHeight(std::max<double>(toolbar.layout().IdealDepth, 15));
        // Exactly as high as the toolbar: the frame and the caption, then the bar.
        Move(Left(), Top(), Width(), Height() - ScaleHeight() + toolbar.Height());
    } catch (const std::exception&) {
    }
    resizing_ = false;
}

void frmNavigate::Form_KeyPress(std::int16_t& keyAscii) {
    platform::win::MessageBeep(0);
    // A zero code cancels the key, so a typed character gets a beep and nothing else.
    keyAscii = 0;
}

void frmNavigate::Form_Unload(std::int16_t&) {
    frmMainView* main = SHELL_MODULE::MainView();
    if (main) {
        // Exceptions are held here and around the bars, so that the steps after them, which
        // release Target and clear NavigationOpen, still run.
        try {
            main->Signal().setText("RESETTOOL");
        } catch (const std::exception&) {
        }
    }
    try {
        Library().ObTUnloadBars(*this);
        Library().ObTReleaseBars(*this);
    } catch (const std::exception&) {
    }
    Target.reset();
    if (main) main->NavigationOpen = false;
    SHELL_MODULE::ReleaseMainWindowOwner(*this);
}

void frmNavigate::Signal_Change() {
    const std::string word = vb::UCase(Signal().Text());
    // Emptying the signal at the end changes its text again; that second call stops here.
    if (word.empty()) return;
    // Words that come while no frame is held are dropped.
    if (Target) {
        if (word == "REFRESHXY") {
            ShowCursorPosition();
        } else if (word == "REFRESH") {
            RefreshNavigator();
            ComputeScrollStep();
        } else if (word == "SETTOOLSTATE") {
            SyncToolState();
        }
    }
    // Stands outside the test for a held frame, because this word is how a window without one gets
    // it. With nothing shared, Target becomes empty.
    if (word == "SETTARGET") {
        frmMainView* main = SHELL_MODULE::MainView();
        Target = main ? main->SharedGraphic : com::Ptr<IPlotGraphic>();
        ComputeScrollStep();
        RefreshNavigator();
        setTag("");
    }
    // Emptied after handling, so the same word sent twice in a row is a change of text both times.
    Signal().setText("");
}

void frmNavigate::bar_Click(std::int16_t index) {
    if (!Target || !bar_->exists(index)) return;
    ObToolbar& toolbar = (*bar_)(index);
    std::string command;
    std::int16_t value = 0;
    try {
        command = vb::CStr(toolbar.ButtonTag());
        // Gives 1 for type 10 with bit 0x80 set, otherwise 0: flags 0x81 give 1, flags 0x01 give
        // 0. An exception while reading the button drops the click.
        value = toolbar.ButtonType() == 10 && (toolbar.PushButtonFlags() & 0x80) != 0 ? 1 : 0;
    } catch (const std::exception&) {
        return;
    }
    RunNavigationCommand(command, value);
}

void frmNavigate::RunNavigationCommand(const std::string& command, std::int16_t value) {
    if (!Target) return;
    // Words are compared in upper case, so a button tag may be written in any case. A word that
    // matches nothing below is ignored.
    const std::string word = vb::UCase(command);
    // The directions are multiples of ScrollStep, with north and east positive: SCROLLUP adds one
    // step to the north.
    static constexpr struct {
        const char* word;
        double dx, dy;
    } kScrolls[] = {{"SCROLLUP", 0, 1}, {"SCROLLDOWN", 0, -1}, {"SCROLLLEFT", -1, 0}, {"SCROLLRIGHT", 1, 0}};
    static constexpr struct {
        const char* word;
        double angle;
    } kRotations[] = {{"ROTATIONZERO", 0}, {"ROTATIONNINETY", 90}, {"ROTATIONONEEIGHTY", 180},
                      {"ROTATIONTWOSEVENTY", 270}};
    if (word == "VFPANTOANDDISPLAYSINGLEAREA") return PanToSingleArea();
    if (word == "DEBUGZOOM") {
        SetScale(1000);
        SetScale(500);
        SetScale(2000);
        return;
    }
    // The scale is the denominator of 1:n, so zooming in from 1:1000 means 500.
    if (word == "ZOOMIN") return SetScale(Scale() / 2);
    if (word == "ZOOMOUT") return SetScale(Scale() * 2);
    if (word == "FROMSERVER") {
        // kNoValue in both coordinates is the mark for no fixed centre, the same one Read reports
        // for an absent value.
        MoveViewCentre(kNoValue, kNoValue);
        if (frmMainView* main = SHELL_MODULE::MainView())
            if (auto control = com::Ptr<IPageComposer>::query(main->pcView().object(), IID_IPageComposer))
                control->Refresh();
        return RefreshNavigator();
    }
    if (word == "CENTRE" || word == "SHOWALL") {
        Target->ShowSelectedAreas(word == "CENTRE" ? com::VARIANT_TRUE : com::VARIANT_FALSE);
        // Showing the areas may change the scale, so the step is measured again before the panels
        // are refreshed.
        ComputeScrollStep();
        return RefreshNavigator();
    }
    if (word == "VFCLEARMASK") {
        Target->ClearMask();
        return RefreshNavigator();
    }
    for (const auto& scroll : kScrolls)
        if (word == scroll.word) return ScrollView(scroll.dx, scroll.dy);
    if (word == "SHOWORIGIN" || word == "SHOWCENTRE" || word == "SHOWGRIDORIGIN") return SwitchMode(word);
    if (word == "LOCKGRID") return SetGridOrigin(kNoValue, kNoValue);
    if (word == "MAPSCALE") return PopupMenu(mnuMapScales());
    if (word == "MAPPOS") return EnterPosition();
    if (word == "VFPICKUPPOS") {
        // One pickup button serves three modes. The word is chosen in the same order as in
        // CurrentMode, and SyncToolState maps the three words back to that button.
        const char* pickup = State("ShowCentre")   ? "VFPICKUPCENTRE"
                             : State("ShowOrigin") ? "VFPICKUPORG"
                                                   : "VFPICKUPGRID";
        return Forward(pickup, value);
    }
    if (word == "VFDRAGSCROLL" || word == "VFZOOMMARQUEE" || word == "VFMASKMARQUEE") return Forward(word, value);
    if (word == "SHOWPROPS") return ShowProperties();
    for (const auto& rotation : kRotations)
        if (word == rotation.word) return SetRotation(rotation.angle);
    if (word == "ROTATELEFT" || word == "ROTATERIGHT") {
        double angle = 0;
        // Without the current angle there is nothing to add to, so the frame is left alone. The
        // sum may leave the range: 3 - 5 = -2, which SetRotation turns into 358.
        if (FAILED(Target->get_ViewRotation(&angle))) return;
        return SetRotation(word == "ROTATELEFT" ? angle + 5 : angle - 5);
    }
}

void frmNavigate::Forward(const std::string& command, std::int16_t value) {
    frmMainView* main = SHELL_MODULE::MainView();
    if (!main) return;
    main->CommandText = command;
    main->CommandFlag = value;
    // The value goes with it, so that the main window's "SetToolState" that follows keeps
    // the button as it was pressed rather than a value some earlier writer left.
    main->CommandValue = com::Variant(value);
    // Must come last: the change of this text is what sets the command off, and the text, flag and
    // value have to be in place by then.
    main->Signal().setText("ExecuteCommand");
}

// Returns 0 when there is no frame or the read fails; ComputeScrollStep then gives a step of 0.
double frmNavigate::Scale() {
    std::int32_t scale = 0;
    if (!Target || FAILED(Target->get_ViewScale(&scale))) return 0;
    return scale;
}

void frmNavigate::ComputeScrollStep() {
    const com::Ptr<IPageshow> view = MainPlotView();
    double at2 = 0, at0 = 0;
    if (!view || !Target || FAILED(view->get_ToPaperX(2.0, &at2)) || FAILED(view->get_ToPaperX(0.0, &at0))) return;
    // The difference of the two points removes the view's offset and leaves the paper length of
    // 2.0 view units, which the scale turns into map units. From 0.01 to 0.03 at 1:1000 the step
    // is 0.02 * 1000 = 20. When a read fails, the earlier step stays.
    ScrollStep = (at2 - at0) * Scale();
}

void frmNavigate::ScrollView(double dx, double dy) {
    if (dx == 0 && dy == 0) return;
    const Position centre = GetViewCentre();
    // SetViewCentre takes east before north, while the methods of this class take north first.
    // With a step of 20, SCROLLUP moves a north of 500 to 520.
    if (centre.HasValue() && Target) Target->SetViewCentre(centre.east + dx * ScrollStep, centre.north + dy * ScrollStep);
    ShowViewPosition();
}

void frmNavigate::SetScale(double scale) {
    if (!Target) return;
    scale = std::clamp(scale, kLeastScale, kMostScale);
    // The limits are applied before the rounding to a whole scale. Halves go to the even
    // neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    Target->put_ViewScale(static_cast<std::int32_t>(com::round_half_even(scale)));
    ComputeScrollStep();
    RefreshNavigator();
}

void frmNavigate::SetRotation(double angle) {
    // Infinities and NaN are refused, since fmod has no usable remainder for them.
    if (!Target || !std::isfinite(angle)) return;
    // The remainder at once: a frame's rotation may be too large for steps of 360 to move.
    if (angle < 0) {
        // fmod keeps the sign: -450 gives -90 and then 270. For -360 the remainder is a negative
        // zero, which the addition of 0.0 makes positive.
        angle = std::fmod(angle, 360.0);
        if (angle < 0) angle += 360;
        angle += 0.0;  // no negative zero
    }
    if (angle > 360) {
        angle = std::fmod(angle, 360.0);
        // A full turn from above stays a full turn: 720 gives 360, as 360 itself is left
        // unchanged, while 725 gives 5.
        if (angle == 0) angle = 360;
    }
    Target->put_ViewRotation(angle);
    RefreshNavigator();
}

// The buttons' states are the record of the mode; neither centre nor origin down means the grid.
frmNavigate::PositionMode frmNavigate::CurrentMode() {
    if (State("ShowCentre")) return pmCentre;
    if (State("ShowOrigin")) return pmOrigin;
    return pmGridOrigin;
}

frmNavigate::Position frmNavigate::GetViewCentre() {
    // Y goes first because a Position is built north first, then east.
    return {Read(Target.get(), &IPlotGraphic::get_ViewCentreY), Read(Target.get(), &IPlotGraphic::get_ViewCentreX)};
}

frmNavigate::Position frmNavigate::GetViewOrigin() {
    Position origin = GetViewCentre();
    const double scale = Scale();
    // The origin is the lower left corner: the centre less half the frame's size in map units. A
    // centre north of 1000, a height of 0.2 and a scale of 500 give 1000 - 0.2 * 500 / 2 = 950. A
    // missing coordinate is left as kNoValue, or the subtraction would turn it into a plausible
    // number.
    if (origin.north != kNoValue) origin.north -= Read(Target.get(), &IPlotGraphic::get_Height) * scale / 2;
    if (origin.east != kNoValue) origin.east -= Read(Target.get(), &IPlotGraphic::get_Width) * scale / 2;
    return origin;
}

frmNavigate::Position frmNavigate::GetGridOrigin() {
    return {Read(Target.get(), &IPlotGraphic::get_ViewGridOriginY),
            Read(Target.get(), &IPlotGraphic::get_ViewGridOriginX)};
}

void frmNavigate::MoveViewCentre(double north, double east) {
    if (Target) Target->SetViewCentre(east, north);
    ShowViewPosition();
}

void frmNavigate::MoveViewOrigin(double north, double east) {
    const double scale = Scale();
    // The reverse of GetViewOrigin: 950 + 0.2 * 500 / 2 = 1000. The frame stores its centre, so an
    // origin has to be converted before it is written.
    MoveViewCentre(north + Read(Target.get(), &IPlotGraphic::get_Height) * scale / 2,
                   east + Read(Target.get(), &IPlotGraphic::get_Width) * scale / 2);
}

void frmNavigate::SetGridOrigin(double north, double east) {
    if (Target) Target->SetViewGridOrigin(east, north);
    ShowViewPosition();
}

void frmNavigate::SwitchMode(const std::string& mode) {
    // The three states are set together so that just the chosen mode is down; CurrentMode depends
    // on that. The mode must be in upper case, as RunNavigationCommand passes it.
    SetState("SHOWORIGIN", mode == "SHOWORIGIN");
    SetState("SHOWCENTRE", mode == "SHOWCENTRE");
    SetState("SHOWGRIDORIGIN", mode == "SHOWGRIDORIGIN");
    SetEnabled("LockGrid", mode == "SHOWGRIDORIGIN");
    // A pickup in progress belonged to the previous mode's point, so its button is released.
    SetState("VFPICKUPPOS", false);
    UpdatePositionTips();
    ShowViewPosition();
}

void frmNavigate::RefreshNavigator() {
    if (!Target) return;
    com::BStr name;
    Target->get_Name(name.receive());
    setCaption("Setup: " + name.utf8());
    // The cast drops the decimals std::to_string would write for a double: "1:500" and not
    // "1:500.000000".
    Status("MapScale", "1:" + std::to_string(static_cast<std::int64_t>(Scale())));
    double rotation = 0;
    Target->get_ViewRotation(&rotation);
    Status("MapRotation", vb::CStr(com::Variant(rotation)) + " degs");
    std::int16_t mask = 0;
    Target->get_HasMask(&mask);
    SetEnabled("VfClearMask", mask != 0);
    ViewBindingConstants binding = pvbDocument;
    // An unreadable binding is taken as one to the main view, which disables the single-area
    // button below.
    if (FAILED(Target->get_ViewBinding(&binding))) binding = pvbMainview;
    SetEnabled("VFPANTOANDDISPLAYSINGLEAREA", binding == pvbDocument);
    ShowCursorPosition();
    ShowViewPosition();
}

std::string frmNavigate::WithPicture(const std::string& text, const std::string& picture) {
    // The closing NUL is built with a count because a "\0" literal would append nothing.
    return text + std::string(panelkit::kPanelImageMarker) + picture + std::string(1, '\0');
}

void frmNavigate::ShowViewPosition() {
    const PositionMode mode = CurrentMode();
    const Position at = mode == pmCentre ? GetViewCentre() : mode == pmOrigin ? GetViewOrigin() : GetGridOrigin();
    const ModeText& text = TextOf(mode);
    Status("MapPos", WithPicture(at.HasValue() ? PositionText(at.east, at.north) : text.withoutValue, text.picture));
}

void frmNavigate::ShowCursorPosition() {
    if (!Target) return;
    frmMainView* main = SHELL_MODULE::MainView();
    CoordinatePair paper{main ? main->MouseX : 0, main ? main->MouseY : 0};
    CoordinatePair map{kNoValue, kNoValue};
    // A failed conversion may have written part of the pair, so both values are put back. The test
    // below looks at x alone.
    if (FAILED(Target->PaperToMap(&paper, &map))) map = {kNoValue, kNoValue};
    Status("MapCurXY", WithPicture(map.x != kNoValue ? PositionText(map.x, map.y) : "------ ------ E/N", "3.1"));
}

// The tips depend on the mode alone, so they are updated when it is set and not on each refresh.
void frmNavigate::UpdatePositionTips() {
    const ModeText& text = TextOf(CurrentMode());
    Library().ObSetButtonTip(this, "MapPos", text.positionTip);
    Library().ObSetButtonTip(this, "VfPickupPos", text.pickupTip);
}

void frmNavigate::SyncToolState() {
    frmMainView* main = SHELL_MODULE::MainView();
    if (!main) return;
    const std::string command = main->CommandText;
    bool down = false;
    try {
        down = vb::CInt(main->CommandValue) != 0;
    } catch (const std::exception&) {
        return;  // a value that is no number says nothing of the tool
    }
    // A pickup word sets the shared pickup button when it fits the mode on show. A word that
    // doesn't fit, like other commands, sets the function of its own name, so a pickup for another
    // mode does not press the button.
    const std::string upper = vb::UCase(command);
    if (upper == "VFPICKUPORG" && !State("SHOWCENTRE"))
        SetState("VFPICKUPPOS", down);
    else if (upper == "VFPICKUPCENTRE" && State("SHOWCENTRE"))
        SetState("VFPICKUPPOS", down);
    else if (upper == "VFPICKUPGRID" && State("SHOWGRIDORIGIN"))
        SetState("VFPICKUPPOS", down);
    else
        SetState(command, down);
}

void frmNavigate::BuildScaleMenu() {
    frmMainView* main = SHELL_MODULE::MainView();
    std::string scales =
        SHELL_MODULE::ReadSetting("Navigation", "MapScales", kDefaultScales, main ? main->SettingsFile : "PLOTCFG.INI");
    const auto addEntry = [this](const std::string& caption) {
        // scaleEntries_ is both the count and the next index. "500, abc,1000" gives "500" at 0 and
        // "1000" at 1, drops "abc", and puts the entry for another scale at 2.
        forms::Menu& entry = scaleEntries_ == 0 ? (*mnuMapScale_)(0) : mnuMapScale_->Load(scaleEntries_);
        entry.setCaption(caption);
        entry.setVisible(true);
        entry.setEnabled(true);
        ++scaleEntries_;
    };
    while (!scales.empty()) {
        // NextToken takes the token off the front of the list, which is what ends the loop.
        const std::string item = vb::Trim(SHELL_MODULE::NextToken(scales, ","));
        if (vb::IsNumeric(com::Variant::from_utf8(item))) addEntry(item);
    }
    addEntry(kOtherScale);
}

void frmNavigate::mnuMapScale_Click(std::int16_t index) {
    if (!mnuMapScale_->exists(index)) return;
    const std::string caption = (*mnuMapScale_)(index).Caption();
    const com::Variant text = com::Variant::from_utf8(caption);
    // The caption itself is the data: one that reads as a number is the scale to set, and another
    // opens the dialog.
    if (vb::IsNumeric(text)) {
        double scale = 0;
        try {
            scale = vb::CDbl(text);
        } catch (const std::exception&) {
            return;
        }
        SetScale(scale);
    } else {
        EnterScale();
    }
}

void frmNavigate::EnterScale() {
    if (!Target) return;
    frmScale dialog(module());
    dialog.Load();
    SHELL_MODULE::CentreForm(dialog, *this);
    dialog.txtScale().setText(std::to_string(static_cast<std::int64_t>(Scale())));
    dialog.Show(forms::ShowMode::Modal, this);
    // The dialog may have been closed and unloaded while it was modal, so loaded() is asked before
    // its tag and text are read. One that was merely hidden is unloaded at the end.
    if (dialog.loaded() && dialog.Tag() == "OK") {
        // Read as the dialog read it when it let OK be pressed, so the scale written is the
        // one it accepted (a point read alone would take "1.000" for 1).
        if (const std::optional<double> scale = frmScale::ScaleValue(dialog.txtScale().Text())) {
            Target->put_ViewScale(static_cast<std::int32_t>(com::round_half_even(*scale)));
            RefreshNavigator();
        }
    }
    if (dialog.loaded()) dialog.Unload();
}

void frmNavigate::EnterPosition() {
    if (!Target) return;
    // Read once, before the dialog opens, so the coordinates are written back to the same kind of
    // point they were read from.
    const PositionMode mode = CurrentMode();
    const Position at = mode == pmCentre ? GetViewCentre() : mode == pmOrigin ? GetViewOrigin() : GetGridOrigin();
    // Without a position there is nothing to start from; a grid locked to the view, for one, opens
    // no dialog.
    if (!at.HasValue()) return;
    frmCoords dialog(module());
    dialog.Load();
    SHELL_MODULE::CentreForm(dialog, *this);
    dialog.setCaption(TextOf(mode).caption);
    dialog.txtEast().setText(frmCoords::MetresText(at.east));
    dialog.txtNorth().setText(frmCoords::MetresText(at.north));
    dialog.Show(forms::ShowMode::Modal, this);
    if (dialog.loaded() && dialog.Tag() == "OK") {
        const std::optional<double> east = frmCoords::MapUnits(dialog.txtEast().Text());
        const std::optional<double> north = frmCoords::MapUnits(dialog.txtNorth().Text());
        // Both coordinates must be readable, or neither is written.
        if (east && north) {
            if (mode == pmCentre)
                MoveViewCentre(*north, *east);
            else if (mode == pmOrigin)
                MoveViewOrigin(*north, *east);
            else
                SetGridOrigin(*north, *east);
        }
    }
    if (dialog.loaded()) dialog.Unload();
}

void frmNavigate::PanToSingleArea() {
    frmMainView* main = SHELL_MODULE::MainView();
    if (!main || !bar_->exists(0)) return;
    ObToolbar& toolbar = (*bar_)(0);
    const panelkit::ButtonPtr button = toolbar.buttons()->item(com::Variant::from_utf8("VFPANTOANDDISPLAYSINGLEAREA"));
    // The bar's setup may hold no such button, and then there is no corner to place the picker at.
    if (!button) return;
    // The button's lower left corner, from the bar's client area to the screen, in twips.
    int x = button->Left, y = button->Top + button->Height;
    // Converts x and y in place, in pixels. The factors below turn them into twips: 100 pixels at
    // 15 twips each are 1500.
    forms::ClientToScreen(toolbar, x, y);
    frmAreaPicker picker(module());
    const bool chosen = picker.Popup(main->PlotServer.get(), Target.get(), static_cast<double>(x) * main->TwipsPerPixelX,
                                     static_cast<double>(y) * main->TwipsPerPixelY);
    if (picker.loaded()) picker.Unload();
    if (chosen) {
        ComputeScrollStep();
        RefreshNavigator();
    }
}

void frmNavigate::ShowProperties() {
    frmMainView* main = SHELL_MODULE::MainView();
    if (!main || !Target) return;
    com::BStr name;
    Target->get_Name(name.receive());
    // One properties dialog per frame name: when one is found, no second is opened.
    if (SHELL_MODULE::FindPropertiesDialog(name.utf8())) return;
    // Lends the frame to the new dialog, which picks it up from here while it loads, as
    // frmMetaProps does. The reference is therefore set before Show and cleared after it, also
    // when opening the dialog throws.
    main->SharedGraphic = Target;
    try {
        if (forms::Form* dialog = SHELL_MODULE::NewDesignerForm("frmViewProps")) {
            dialog->setTag(SHELL_MODULE::PropertiesTag(name.utf8()));
            dialog->Show(forms::ShowMode::Modeless, main);
        }
    } catch (const std::exception&) {
    }
    main->SharedGraphic.reset();
    main->PropsDialog = nullptr;
}

com::Ptr<IPageshow> frmNavigate::MainPlotView() {
    frmMainView* main = SHELL_MODULE::MainView();
    return main ? main->View() : com::Ptr<IPageshow>();
}

void frmNavigate::Status(const std::string& panel, const std::string& text) {
    Library().StatusMsg(this, panel, text, false);
}

// The states are kept by the toolbar library under this form and the function's name; the form
// holds no copy that could differ from the buttons.
bool frmNavigate::State(const std::string& function) { return Library().ObGetFunctionState(this, function); }

void frmNavigate::SetState(const std::string& function, bool down) {
    Library().ObSetFunctionState(this, function, down);
}

void frmNavigate::SetEnabled(const std::string& function, bool enabled) {
    Library().ObSetFunctionEnabled(this, function, enabled);
}

}  // namespace plot
