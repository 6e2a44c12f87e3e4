/*
 * Runs the symbol window in two modes: creating symbols with a chosen shape, scale and angle, or
 * editing one existing symbol feature. Words arriving in Signal_Change switch the mode: EDIT takes
 * the target feature into EditedSymbol and loads its values, CREATE lets it go and resets scales
 * and angle. The combo box, the percent fields and SymbolAngle hold the pending values, and
 * ChangedFlag tells whether an edit has something to write. Apply then follows EditMode, either to
 * CreateSymbols or to an undoable change of the feature. Engine calls go through
 * ENGINECALL::Engine.
 */
#include "vanilla/editing/frmSymbolCreateEdit.h"

#include <string>
#include <system_error>

#include "lib/units/UNITS.h"
#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/RECODE_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/NUMCHECK_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Variant;

namespace {

constexpr const char* kPlacement = "CreateSymbol";
constexpr const char* kNoShapes = "<No Shapes Defined>";

Variant Text(const std::string& s) { return Variant::from_utf8(s); }

// The names other commands place as instruments and sketches: never offered.
bool ReservedShape(const std::string& name) {
    // The whole name is compared without regard to case: "photo" is reserved, "Photo2" is not.
    for (const char* reserved : {"Station", "Photo", "Sketch", "Image", "Laser"})
        if (vb::StrComp(name, reserved, vb::CompareMethod::Text) == 0) return true;
    return false;
}

// Whether the dictionary holds the name as an outline (else as a bitmap) shape; a shape the
// dictionary does not know is neither.
bool ShapeIs(bool outline, const std::string& name) {
    // A missing dictionary and a VbError both end as false, so a caller can ask about any text,
    // even the placeholder row of an empty list.
    try {
        const com::Late shapes = frmSymbolCreateEdit::ShapeDictionary();
        if (!shapes) return false;
        return vb::CBool(ENGINECALL::Engine([&] {
            return outline ? shapes.call("IsOutline", {Text(name)}) : shapes.call("IsBitmap", {Text(name)});
        }));
    } catch (const vb::VbError&) {
        return false;
    }
}

double XVal(const std::string& text) { return phrasebook::TypeConversion().xval(Text(text)); }

}  // namespace

// Without an open document the result is an empty Late, which callers must test before they call
// anything on it.
com::Late frmSymbolCreateEdit::ShapeDictionary() {
    if (!m::MapDocument) return {};
    return com::Late(ENGINECALL::Engine([] { return com::Late(m::MapDocument).call("ShapeDictionary", {Variant(std::int32_t{1})}); }));
}

// Gives 0 when the spinner has no object behind it. That 0 is no real limit, so a caller must test
// object() before it caps a value with it.
float frmSymbolCreateEdit::SpinMaximum(forms::HostedControl& spin) {
    return spin.object() ? vb::CSng(spin.get("MaxValue")) : 0;
}

frmSymbolCreateEdit::frmSymbolCreateEdit(forms::Module& module) : Form("frmSymbolCreateEdit", module) {}

// As the comma orders it, touch() runs before the pointer set by createControls is read. The
// methods further down read c_ directly and so need the controls to exist already.
forms::ComboBox& frmSymbolCreateEdit::cmbShapes() { return touch(), *c_.cmbShapes; }
forms::OptionButton& frmSymbolCreateEdit::optOutline() { return touch(), *c_.optOutline; }
forms::OptionButton& frmSymbolCreateEdit::optBitmap() { return touch(), *c_.optBitmap; }
forms::OptionButton& frmSymbolCreateEdit::optShowAll() { return touch(), *c_.optShowAll; }
forms::PictureBox& frmSymbolCreateEdit::picSymbol() { return touch(), *c_.picSymbol; }
forms::Frame& frmSymbolCreateEdit::frmScale() { return touch(), *c_.frmScale; }
forms::TextBox& frmSymbolCreateEdit::txtHorizontal() { return touch(), *c_.txtHorizontal; }
forms::TextBox& frmSymbolCreateEdit::txtVertical() { return touch(), *c_.txtVertical; }
forms::HostedControl& frmSymbolCreateEdit::spnHoriz() { return touch(), *c_.spnHoriz; }
forms::HostedControl& frmSymbolCreateEdit::spnVert() { return touch(), *c_.spnVert; }
forms::TextBox& frmSymbolCreateEdit::txtWidth() { return touch(), *c_.txtWidth; }
forms::TextBox& frmSymbolCreateEdit::txtHeight() { return touch(), *c_.txtHeight; }
// Index 0 is the unit beside the width, 1 the one beside the height. at() checks the bounds, and a
// negative index turns into a huge size_t that fails the same check.
forms::Label& frmSymbolCreateEdit::lblUnits(int index) { return touch(), *c_.lblUnits.at(static_cast<std::size_t>(index)); }
forms::CheckBox& frmSymbolCreateEdit::chkUniform() { return touch(), *c_.chkUniform; }
forms::Frame& frmSymbolCreateEdit::frmOrient() { return touch(), *c_.frmOrient; }
forms::PictureBox& frmSymbolCreateEdit::picRotate() { return touch(), *c_.picRotate; }
forms::HostedControl& frmSymbolCreateEdit::spnRotate() { return touch(), *c_.spnRotate; }
forms::CommandButton& frmSymbolCreateEdit::cmdOrientate() { return touch(), *c_.cmdOrientate; }
forms::CommandButton& frmSymbolCreateEdit::cmdOrientateScale() { return touch(), *c_.cmdOrientateScale; }
forms::CommandButton& frmSymbolCreateEdit::cmdApply() { return touch(), *c_.cmdApply; }
forms::CommandButton& frmSymbolCreateEdit::cmdClose() { return touch(), *c_.cmdClose; }

void frmSymbolCreateEdit::createControls() {
    setCaption("Symbol");
    Move(forms::kOmitted, forms::kOmitted, 6300, 5400);
    // The spinner is a hosted control made by the factory given here. Its object can be absent,
    // which is why the code that sets or reads a spinner tests object() first.
    const auto spinner = [&](const char* name, forms::Control* frame) {
        auto& spin = add<forms::HostedControl>(name, frame, [] { return TREVAST_MODULE::MakeFormControl("ObSpin.ObSpin"); });
        spin.setTypeName("ObSpin");
        return &spin;
    };
    // Makes the fixed captions of the Scale frame, whose pointers are not kept, all with the same
    // height of 255.
    const auto label = [&](const char* name, forms::Control* frame, const char* caption, double left, double top,
                           double width) {
        forms::Label& l = add<forms::Label>(name, frame);
        l.setCaption(caption);
        l.Move(left, top, width, 255);
        return &l;
    };

    forms::Frame& shape = add<forms::Frame>("fraShape");
    shape.setCaption("Shape");
    shape.Move(120, 60, 2700, 4620);
    c_.cmbShapes = &add<forms::ComboBox>("cmbShapes", &shape, std::int16_t{2});
    c_.cmbShapes->Move(120, 300, 2460);
    c_.optOutline = &add<forms::OptionButton>("optOutline", &shape);
    c_.optOutline->setCaption("Outline");
    c_.optOutline->Move(120, 720, 2460, 255);
    c_.optBitmap = &add<forms::OptionButton>("optBitmap", &shape);
    c_.optBitmap->setCaption("Bitmap");
    c_.optBitmap->Move(120, 1000, 2460, 255);
    c_.optShowAll = &add<forms::OptionButton>("optShowAll", &shape);
    c_.optShowAll->setCaption("Show All");
    c_.optShowAll->Move(120, 1280, 2460, 255);
    // Every shape is offered until the user narrows the list.
    c_.optShowAll->setValue(true);
    c_.picSymbol = &add<forms::PictureBox>("picSymbol", &shape);
    c_.picSymbol->Move(120, 1620, 2460, 2880);
    // The preview is asked for in pixels.
    c_.picSymbol->setScaleMode(3);

    c_.frmScale = &add<forms::Frame>("frmScale");
    c_.frmScale->setCaption("Scale");
    c_.frmScale->Move(2940, 60, 3240, 2160);
    label("lblHorizontal", c_.frmScale, "Horizontal:", 120, 330, 960);
    c_.txtHorizontal = &add<forms::TextBox>("txtHorizontal", c_.frmScale);
    c_.txtHorizontal->Move(1140, 300, 840, 315);
    c_.txtHorizontal->setText("100");
    c_.spnHoriz = spinner("spnHoriz", c_.frmScale);
    c_.spnHoriz->Move(1980, 300, 255, 315);
    label("lblHPercent", c_.frmScale, "%", 2280, 330, 300);
    label("lblVertical", c_.frmScale, "Vertical:", 120, 750, 960);
    c_.txtVertical = &add<forms::TextBox>("txtVertical", c_.frmScale);
    c_.txtVertical->Move(1140, 720, 840, 315);
    c_.txtVertical->setText("100");
    c_.spnVert = spinner("spnVert", c_.frmScale);
    c_.spnVert->Move(1980, 720, 255, 315);
    label("lblVPercent", c_.frmScale, "%", 2280, 750, 300);
    label("lblWidth", c_.frmScale, "Width:", 120, 1170, 960);
    c_.txtWidth = &add<forms::TextBox>("txtWidth", c_.frmScale);
    c_.txtWidth->Move(1140, 1140, 1095, 315);
    label("lblHeight", c_.frmScale, "Height:", 120, 1590, 960);
    c_.txtHeight = &add<forms::TextBox>("txtHeight", c_.frmScale);
    c_.txtHeight->Move(1140, 1560, 1095, 315);
    auto& units = addArray<forms::Label>("lblUnits", c_.frmScale);
    for (std::int16_t i = 0; i < 2; ++i) {
        // Element 0 comes with the control array and only the later one is loaded. Tops 1170 and
        // 1590 line the two up with the Width and Height captions.
        forms::Label& unit = i == 0 ? units(0) : units.Load(i);
        unit.setCaption("-----");
        unit.Move(2280, i == 0 ? 1170 : 1590, 840, 255);
        c_.lblUnits[static_cast<std::size_t>(i)] = &unit;
    }
    c_.chkUniform = &add<forms::CheckBox>("chkUniform", c_.frmScale);
    c_.chkUniform->setCaption("Uniform Scaling");
    c_.chkUniform->Move(120, 1860, 2880, 255);

    c_.frmOrient = &add<forms::Frame>("frmOrient");
    c_.frmOrient->setCaption("Orientation");
    c_.frmOrient->Move(2940, 2280, 3240, 2400);
    c_.picRotate = &add<forms::PictureBox>("picRotate", c_.frmOrient);
    c_.picRotate->Move(120, 300, 2640, 1140);
    c_.spnRotate = spinner("spnRotate", c_.frmOrient);
    c_.spnRotate->Move(2820, 300, 255, 1140);
    c_.cmdOrientate = &add<forms::CommandButton>("cmdOrientate", c_.frmOrient);
    c_.cmdOrientate->setCaption("Orientate To Taps");
    c_.cmdOrientate->Move(120, 1500, 3000, 375);
    c_.cmdOrientateScale = &add<forms::CommandButton>("cmdOrientateScale", c_.frmOrient);
    // The doubled ampersand shows as a single "&"; one alone would mark the next character as an
    // access key.
    c_.cmdOrientateScale->setCaption("Orientate && Scale To Taps");
    c_.cmdOrientateScale->Move(120, 1920, 3000, 375);

    c_.cmdApply = &add<forms::CommandButton>("cmdApply");
    c_.cmdApply->setCaption("Apply");
    c_.cmdApply->Move(3660, 4800, 1200, 375);
    c_.cmdClose = &add<forms::CommandButton>("cmdClose");
    c_.cmdClose->setCaption("Close");
    c_.cmdClose->Move(4980, 4800, 1200, 375);

    // The handlers are attached after optShowAll was preset above, so that preset does not fill
    // the list while controls are still being made. All three options share one handler, because
    // AddShapeIfShown reads which of them is chosen.
    for (forms::OptionButton* option : {c_.optOutline, c_.optBitmap, c_.optShowAll})
        option->Click = [this] { FillShapeList(); };
    c_.cmbShapes->Click = [this] { cmbShapes_Click(); };
    c_.cmdApply->Click = [this] { cmdApply_Click(); };
    c_.cmdClose->Click = [this] { cmdClose_Click(); };
    wireScaleControls();
}

void frmSymbolCreateEdit::Form_Load() {
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    InitSymbolForm();
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
    std::string further;
    m::Position(*this, kPlacement, further);
    // The window starts without a symbol. Until EDIT supplies one, OfferCommit, LoadEditedSymbol
    // and UpdateEditedSymbol return at once.
    EditedSymbol = {};
}

// The form lets go of the edited feature here and clears the shared owner pointer in frmTrevast,
// so neither is held after the window has gone.
void frmSymbolCreateEdit::Form_Unload(std::int16_t&) {
    frmTrevast::SymbolFormOwner = nullptr;
    EditedSymbol = {};
    TOPMOST_MODULE::HideTopmost(*this);
    m::SavePosition(*this, kPlacement, "");
}

// One word is handled per change, whatever its case, while LastSignal keeps it as it was sent. The
// text is cleared at the end so that the same word can arrive as a change again; the empty text
// this leaves is ignored by the test at the top.
void frmSymbolCreateEdit::Signal_Change() {
    const std::string word = Signal().Text();
    if (word.empty()) return;
    LastSignal = word;
    const std::string upper = vb::UCase(word);
    if (upper == "EDIT") {
        // Must come before EditedSymbol and EditMode are replaced: a commit writes the pending
        // values into the old symbol and chooses its path by the old mode.
        OfferCommit();
        setCaption(STDFMT_MODULE::StdFmtMsg("Edit Symbol"));
        EditedSymbol = m::TargetFeature;
        EditMode = true;
        VALUE_MODULE::SetCheck(*c_.chkUniform, 0);
        // The list is filled before the symbol is loaded, because loading selects the symbol's
        // shape among its rows.
        FillShapeList();
        LoadEditedSymbol();
    } else if (upper == "CREATE") {
        if (!Visible()) Show();
        OfferCommit();
        setCaption(STDFMT_MODULE::StdFmtMsg("Create Symbol(s)"));
        EditedSymbol = {};
        EditMode = false;
        VALUE_MODULE::SetCheck(*c_.chkUniform, 1);
        ResetSymbolScales();
    } else if (upper == "UNITS") {
        RefreshSymbolUnits();
    } else if (upper == "REFRESHSHAPES") {
        FillShapeList();
    } else if (upper == "REFRESH") {
        // Reloading takes the stored values again and clears ChangedFlag, so pending edits give
        // way to what the feature now holds. In create mode the fields are left as they are.
        if (EditMode) LoadEditedSymbol();
    } else if (upper == "READONLY") {
        ApplyReadOnlyState();
    } else {
        m::UnhandledSignal("frmSymbolCreateEdit", *this);
    }
    Signal().setText("");
}

// Asks only when a symbol is being edited and something about it has changed, so nothing is asked
// after CREATE, which leaves EditedSymbol empty.
void frmSymbolCreateEdit::OfferCommit() {
    if (!EditedSymbol || !ChangedFlag) return;
    // These are the VB message box values: 4 + 32 asks Yes or No with a question icon, and 6 is
    // the answer Yes. Any other answer writes nothing.
    if (m::MsgBoxFn(STDFMT_MODULE::StdFmtMsg("Commit changes to current symbol?"), 4 + 32) == 6) cmdApply_Click();
}

void frmSymbolCreateEdit::FillShapeList() {
    forms::ComboBox& list = *c_.cmbShapes;
    // The text is kept before the list is cleared, so that the same shape can be selected again
    // after the refill.
    const std::string shown = list.Text();
    list.Clear();
    try {
        const com::Late shapes = frmSymbolCreateEdit::ShapeDictionary();
        if (shapes) {
            // Next takes no index and gives one name per call, so the dictionary is walked exactly
            // Count times and in its own order.
            const std::int32_t count = vb::CLng(ENGINECALL::Engine([&] { return shapes.get("Count"); }));
            for (std::int32_t i = 0; i < count; ++i)
                AddShapeIfShown(vb::CStr(ENGINECALL::Engine([&] { return shapes.call("Next"); })));
        }
    } catch (const vb::VbError&) {
        // A dictionary the engine cannot walk lists what it gave so far.
    }
    // Counts the rows left after filtering: with Bitmap chosen and only outline shapes present,
    // the list is empty and gets the placeholder. The placeholder is no shape name, so Apply is
    // disabled with it.
    const bool any = list.ListCount() > 0;
    if (!any) list.AddItem(STDFMT_MODULE::StdFmtMsg(kNoShapes));
    c_.cmdApply->setEnabled(any);
    c_.cmdClose->setEnabled(any);
    VALUE_MODULE::SelectListText(list, shown);
}

// Show All is tested first, which spares an engine call for each name; the other two choices ask
// the dictionary about the name. Reserved names are dropped under all three options.
void frmSymbolCreateEdit::AddShapeIfShown(const std::string& name) {
    bool shown = false;
    if (c_.optShowAll->Value())
        shown = true;
    else if (c_.optBitmap->Value())
        shown = ShapeIs(false, name);
    else if (c_.optOutline->Value())
        shown = ShapeIs(true, name);
    if (shown && !ReservedShape(name)) c_.cmbShapes->AddItem(name);
}

// Takes up a newly picked shape. Only an outline shape can be turned or scaled here, so for a
// bitmap, an unknown name or the placeholder row the orientation and scale controls are disabled.
void frmSymbolCreateEdit::cmbShapes_Click() {
    const std::string name = c_.cmbShapes->Text();
    ShapeIsOutline = ShapeIs(true, name);
    for (forms::Control* control :
         {static_cast<forms::Control*>(c_.picRotate), static_cast<forms::Control*>(c_.spnRotate),
          static_cast<forms::Control*>(c_.cmdOrientate), static_cast<forms::Control*>(c_.cmdOrientateScale),
          static_cast<forms::Control*>(c_.txtHorizontal), static_cast<forms::Control*>(c_.txtVertical),
          static_cast<forms::Control*>(c_.spnHoriz), static_cast<forms::Control*>(c_.spnVert),
          static_cast<forms::Control*>(c_.chkUniform), static_cast<forms::Control*>(c_.txtHeight),
          static_cast<forms::Control*>(c_.txtWidth)})
        control->setEnabled(ShapeIsOutline);
    // Each pick starts again from angle 0 and marks the form as changed. Code that selects a shape
    // for an existing symbol must therefore set the angle and clear ChangedFlag afterwards, as
    // LoadEditedSymbol does.
    SymbolAngle = 0;
    ShowShapePreview(name);
    BuildShapeOutline(name);
    ChangedFlag = true;
    SyncScaleFields(4);
}

// The shape, size and background are handed to the view first, and only then is the finished
// picture read from the control, so the two steps cannot be swapped. Without a view, control or
// document the box keeps its present picture.
void frmSymbolCreateEdit::ShowShapePreview(const std::string& name) {
    forms::PictureBox& box = *c_.picSymbol;
    try {
        ENGINECALL::Engine([&] {
            const com::Late view = m::MainMapView();
            const com::Late control = m::MainMapControl();
            if (!view || !control || !m::MapDocument) return;
            const std::int32_t background = vb::CLng(com::Late(m::MapDocument).get("BackgroundColor"));
            // The size asked for is 20 pixels less than the box each way: a box 160 pixels wide
            // asks for 140.
            view.call("SetShapePictureInfo",
                      {Variant(static_cast<std::int32_t>(box.ScaleWidth() - 20)),
                       Variant(static_cast<std::int32_t>(box.ScaleHeight() - 20)), Variant(std::int16_t{10}),
                       Variant(background), Text(name), Variant(std::int32_t{1})});
            box.setPicture(m::ImageOfPicture(control.get("ShapePicture")));
        });
    } catch (const vb::VbError&) {
        // A shape the engine cannot draw leaves the preview empty.
        box.setPicture({});
    }
}

void frmSymbolCreateEdit::LoadEditedSymbol() {
    if (!EditedSymbol) return;
    // The symbol's shape may be of either kind, so a list narrowed to outlines or bitmaps might
    // not contain it.
    if (!c_.optShowAll->Value()) c_.optShowAll->setValue(true);
    double angle = 0, scaleX = 1, scaleY = 1;
    std::string shape;
    // All four values are read into locals before the shape, angle or scale fields are touched, so
    // a failing read cannot leave the form showing half of one symbol and half of another.
    try {
        ENGINECALL::Engine([&] {
            shape = vb::CStr(EditedSymbol.get("ShapeName"));
            angle = vb::CDbl(EditedSymbol.get("Angle"));
            scaleX = vb::CDbl(EditedSymbol.get("ScaleX"));
            scaleY = vb::CDbl(EditedSymbol.get("ScaleY"));
        });
    } catch (const vb::VbError&) {
        // A feature that is no symbol (or was deleted) loads nothing.
        return;
    }
    // The shape is selected before the angle and scales are set, because the click handler of the
    // list puts SymbolAngle back to 0.
    VALUE_MODULE::SelectListText(*c_.cmbShapes, shape);
    SymbolAngle = CONFIG_MODULE::UnitsLibrary().NormAngle(angle, 0, 360);
    DrawRotationIndicator();
    // Unequal scales cannot be uniform, so the tick is taken away; equal ones leave it as it was.
    if (scaleX != scaleY) VALUE_MODULE::SetCheck(*c_.chkUniform, 0);
    // The feature stores a factor and the form shows a percentage: a ScaleX of 1.5 becomes 150,
    // and Apply divides by 100 again.
    if (c_.spnHoriz->object()) c_.spnHoriz->put("Value", Variant(static_cast<float>(scaleX * 100)));
    if (c_.spnVert->object()) c_.spnVert->put("Value", Variant(static_cast<float>(scaleY * 100)));
    // Cleared last, since selecting a shape can set it; values just loaded are not an edit.
    ChangedFlag = false;
}

// Puts the form back to angle 0 and 100 percent, which is a factor of 1 on both axes. ChangedFlag
// is cleared after the spinners are set, so the reset itself does not count as a change.
void frmSymbolCreateEdit::ResetSymbolScales() {
    SymbolAngle = 0;
    DrawRotationIndicator();
    if (c_.spnHoriz->object()) c_.spnHoriz->put("Value", Variant(100.0F));
    if (c_.spnVert->object()) c_.spnVert->put("Value", Variant(100.0F));
    ChangedFlag = false;
}

void frmSymbolCreateEdit::ApplyReadOnlyState() {
    c_.cmdApply->setEnabled(!RECODE_MODULE::IsReadOnlyFeature(EditedSymbol));
}

// The vertical field is checked only when the horizontal one has passed. No limits are given to
// the check; zero and the spinner maximum are dealt with in separate steps.
bool frmSymbolCreateEdit::ScalesValid() {
    return NUMCHECK_MODULE::CheckNumericInput(*c_.txtHorizontal, false, NUMCHECK_MODULE::kNoLimit, NUMCHECK_MODULE::kNoLimit, true, "H. Scale") &&
           NUMCHECK_MODULE::CheckNumericInput(*c_.txtVertical, false, NUMCHECK_MODULE::kNoLimit, NUMCHECK_MODULE::kNoLimit, true, "V. Scale");
}

// A zero on either axis is enough to refuse, so 100 by 0 is turned down. The message is shown
// here, and callers simply stop on false.
bool frmSymbolCreateEdit::ScalesNonZero() {
    if (XVal(c_.txtHorizontal->Text()) != 0 && vb::Val(c_.txtVertical->Text()) != 0) return true;
    m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Scale values must be non-zero!"), 48);
    return false;
}

// The order matters: the text must be numeric before it is compared with the maximum, and the zero
// test and the final reading come after capping, so they see the values that will be used.
void frmSymbolCreateEdit::CreateSymbolsFromForm() {
    if (!ScalesValid()) return;
    // A value above the spinner's maximum is not refused: the user is told and the field is
    // lowered to the limit. With a maximum of 500, an entry of 800 becomes 500 and gives a factor
    // of 5. Without a spinner object there is no limit, and the entry stands.
    const auto capAt = [](forms::TextBox& box, forms::HostedControl& spin, const char* warning) {
        const float maximum = SpinMaximum(spin);
        if (!spin.object() || !(maximum < static_cast<float>(XVal(box.Text())))) return;
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(warning, {Variant(maximum)}), 48);
        box.setText(vb::CStr(Variant(maximum)));
    };
    capAt(*c_.txtHorizontal, *c_.spnHoriz,
          "The horizontal scale value is greater than the maximum defined in the INI file.  At the moment this is set to ^1.");
    capAt(*c_.txtVertical, *c_.spnVert,
          "The vertical scale value is greater than the maximum defined in the INI file.  At the moment this is set to ^1.");
    if (!ScalesNonZero()) return;
    const std::string shape = c_.cmbShapes->Text();
    const double scaleX = XVal(c_.txtHorizontal->Text()) / 100;
    const double scaleY = XVal(c_.txtVertical->Text()) / 100;
    std::int32_t status = m::CreateSymbols(shape, scaleX, scaleY, SymbolAngle);
    m::StandardErrorHandler(status);
}

// Writes shape, scales and angle to the feature as one undo item. Nothing is written when a scale
// is refused or no document is open, and ChangedFlag then stays set, so Apply can be tried again.
void frmSymbolCreateEdit::UpdateEditedSymbol() {
    if (!EditedSymbol) return;
    if (!ScalesValid() || !ScalesNonZero()) return;
    const std::string shape = c_.cmbShapes->Text();
    const double scaleX = XVal(c_.txtHorizontal->Text()) / 100;
    const double scaleY = XVal(c_.txtVertical->Text()) / 100;
    if (!m::MapDocument) return;
    ENGINECALL::Engine([&] {
        // The calls nest: the undo item is begun outside, BeginChange and EndChange enclose the
        // four values inside it, and the item is ended last.
        const com::Late undo(com::Late(m::MapDocument).get("Undo"));
        undo.call("Begin", {Variant(std::int32_t{-7})});
        // The undo item is closed whatever the symbol makes of the values.
        try {
            EditedSymbol.call("BeginChange");
            EditedSymbol.put("ShapeName", Text(shape));
            EditedSymbol.put("ScaleX", Variant(scaleX));
            EditedSymbol.put("ScaleY", Variant(scaleY));
            EditedSymbol.put("Angle", Variant(SymbolAngle));
            EditedSymbol.call("EndChange");
        } catch (...) {
            // The item is ended here because the normal End below is skipped by the rethrow; each
            // path thus ends it once. The error travels on, so the line that clears ChangedFlag is
            // reached only if the Engine call returns normally.
            undo.call("End");
            throw;
        }
        undo.call("End");
    });
    ChangedFlag = false;
}

// The text is parsed only after it has passed as a number, and zero is accepted.
bool frmSymbolCreateEdit::IsNonNegativeNumber(const std::string& text) {
    return NUMCHECK_MODULE::ValidateNumber(text, false, NUMCHECK_MODULE::kNoLimit, NUMCHECK_MODULE::kNoLimit, false, "") && XVal(text) >= 0;
}

// In create mode each press creates again with the values shown, changed or not. In edit mode a
// press without a pending change does nothing, which avoids an empty undo item.
void frmSymbolCreateEdit::cmdApply_Click() {
    if (!EditMode)
        CreateSymbolsFromForm();
    else if (ChangedFlag)
        UpdateEditedSymbol();
}

void frmSymbolCreateEdit::cmdClose_Click() { Unload(); }
