/*
 * Shows the text editor window, which creates new text features at a tap on the map or changes an
 * existing one. Other code steers it by writing a word into its signal control: "EDIT" loads the
 * target feature, "CREATE" and "CREATEONESHOT" prepare for new text. The controls hold the working
 * values; Apply gathers them into one settings record and writes that to a feature through the
 * engine. Feature, EditMode, OneShot and Dirty decide which path Apply takes, so a mode must be
 * set up before Apply runs. Heights are shown in the user's unit but stored in millimetres.
 */
#include "vanilla/editing/frmTextCreateEdit.h"

#include <cmath>
#include <memory>

#include "lib/string/STRING_MODULE.h"
#include "lib/units/UNITS.h"
#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "platform/dao/dao.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/RECODE_MODULE.h"
#include "vanilla/editing/frmDescText.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/NUMCHECK_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TEXTIP_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
namespace dao = platform::dao;
namespace m = TREVAST_MODULE;
using platform::com::Late;
using platform::com::Variant;

namespace {
constexpr std::int32_t kTextClass = 0x3E0000;
constexpr const char* kTextPlacement = "CreateEditText";
// Both limits are in millimetres. GatherSettings converts them to the display unit before
// checking, so with metres the box accepts 0.1 to 1000.
constexpr double kLeastTextHeight = 100;
constexpr double kGreatestTextHeight = 1000000;

units::cUnitsFunctions& TextUnits() { return CONFIG_MODULE::UnitsLibrary(); }

// A member of a feature read through the engine; a failure reads as Empty.
Variant FeatureValue(const Late& feature, const char* name) {
    // Swallowing the failure lets LoadFeatureStyle fill the form even when one property cannot be
    // read; its callers turn the Empty into 0 or an empty text.
    try {
        return ENGINECALL::Engine([&] { return feature.get(name); });
    } catch (const vb::VbError&) {
        return Variant();
    }
}

Late Document() { return Late(m::MapDocument); }

// Without a map, or when the engine fails, the count is 0, which CreateFeature treats the same as
// "no tap dropped".
std::int32_t TapCount() {
    if (!m::MapDocument) return 0;
    try {
        return vb::CLng(ENGINECALL::Engine([] { return Document().get("TapCount"); }));
    } catch (const vb::VbError&) {
        return 0;
    }
}
}  // namespace

frmTextCreateEdit::frmTextCreateEdit(forms::Module& module) : Form("frmTextCreateEdit", module) {}

// Builds the controls in code and stores their pointers in c_, parents before the children placed
// in them. wireControls comes last because its handlers use those pointers, and because the
// starting captions and values set here should not run them.
void frmTextCreateEdit::createControls() {
    setCaption("Create Text");
    // Room for the text and the lower panel below it.
    Move(forms::kOmitted, forms::kOmitted, 4560, 5400);
    auto& label = add<forms::Label>("Label2");
    label.setCaption("Text:");
    label.Move(120, 120, 1000, 255);
    c_.lblText = &add<forms::Label>("lblText");
    c_.lblText->setWordWrap(true);
    c_.lblText->setAutoSize(true);
    c_.lblText->Move(120, 360, 4200, 255);
    c_.pnlLower = &add<forms::Frame>("pnlLower");
    c_.pnlLower->Move(0, 615, 4440, 4300);
    forms::Frame* lower = c_.pnlLower;
    c_.Label1 = &add<forms::Label>("Label1", lower);
    c_.Label1->setCaption("Abbreviation:");
    c_.Label1->Move(120, 60, 1100, 255);
    c_.lblAbbr = &add<forms::Label>("lblAbbr", lower);
    c_.lblAbbr->Move(1260, 60, 1500, 255);
    c_.chkNoAbbr = &add<forms::CheckBox>("chkNoAbbr", lower);
    c_.chkNoAbbr->setCaption("Ignore Abbreviation");
    c_.chkNoAbbr->Move(2400, 40, 1980, 255);
    c_.Frame3D1 = &add<forms::Frame>("Frame3D1", lower);
    c_.Frame3D1->setCaption("Text Type");
    c_.Frame3D1->Move(120, 360, 2160, 600);
    c_.optTextType = &addArray<forms::OptionButton>("optTextType", c_.Frame3D1);
    (*c_.optTextType)(0).setCaption("Standard");
    (*c_.optTextType)(0).Move(90, 240, 1020, 255);
    (*c_.optTextType)(0).setValue(true);
    // Element 0 is there with the array, while element 1 has to be loaded. A loaded element starts
    // hidden, hence the explicit setVisible.
    forms::OptionButton& free = c_.optTextType->Load(1);
    free.setCaption("Free-Form");
    free.Move(1110, 240, 1020, 255);
    free.setVisible(true);
    c_.chkRetainStyle = &add<forms::CheckBox>("chkRetainStyle", lower);
    c_.chkRetainStyle->setCaption("Retain Style");
    c_.chkRetainStyle->Move(2400, 420, 1300, 255);
    c_.chkUCase = &add<forms::CheckBox>("chkUCase", lower);
    c_.chkUCase->setCaption("Upper Case");
    c_.chkUCase->Move(2400, 700, 1300, 255);
    c_.frmCategory = &add<forms::Frame>("frmCategory", lower);
    c_.frmCategory->setCaption("Category");
    c_.frmCategory->Move(120, 1020, 4200, 1320);
    c_.cboCategory = &add<forms::ComboBox>("cboCategory", c_.frmCategory, std::int16_t{2});
    c_.cboCategory->Move(90, 240, 4020, 315);
    auto& fontLabel = add<forms::Label>("Label3", c_.frmCategory);
    fontLabel.setCaption("Font:");
    fontLabel.Move(90, 600, 600, 255);
    c_.cboFont = &add<forms::ComboBox>("cboFont", c_.frmCategory, std::int16_t{2});
    c_.cboFont->Move(720, 570, 3390, 315);
    c_.Label5 = &add<forms::Label>("Label5", c_.frmCategory);
    c_.Label5->setCaption("Text Height:");
    c_.Label5->Move(90, 960, 1000, 255);
    c_.txtHeight = &add<forms::TextBox>("txtHeight", c_.frmCategory);
    c_.txtHeight->Move(1140, 930, 1200, 315);
    c_.spnHeight = &addArray<forms::HostedControl>("spnHeight", c_.frmCategory);
    const auto spin = [] { return TREVAST_MODULE::MakeFormControl("ObSpin.ObSpin"); };
    (*c_.spnHeight)(0).setTypeName("ObSpin");
    (*c_.spnHeight)(0).create(spin);
    (*c_.spnHeight)(0).Move(2370, 930, 255, 315);
    forms::HostedControl& spin1 = c_.spnHeight->Load(1);
    // Creates the hosted spin control only if loading the element has not already supplied one, so
    // that it is never made twice.
    if (!spin1.object()) spin1.create(spin);
    spin1.Move(2655, 930, 255, 315);
    spin1.setVisible(true);
    c_.lblUnits = &add<forms::Label>("lblUnits", c_.frmCategory);
    c_.lblUnits->setCaption("mm");
    c_.lblUnits->Move(2970, 960, 600, 255);
    c_.frmOAndA = &add<forms::Frame>("frmOAndA", lower);
    c_.frmOAndA->setCaption("Orientation And Alignment");
    c_.frmOAndA->Move(120, 2400, 4200, 1260);
    c_.picRotate = &add<forms::PictureBox>("picRotate", c_.frmOAndA);
    c_.picRotate->Move(90, 240, 2295, 900);
    c_.spnRotate = &add<forms::HostedControl>("spnRotate", c_.frmOAndA, spin);
    c_.spnRotate->setTypeName("ObSpin");
    c_.spnRotate->Move(2415, 240, 255, 900);
    c_.cmdToTaps = &add<forms::CommandButton>("cmdToTaps", c_.frmOAndA);
    c_.cmdToTaps->setCaption("Orientate To Taps");
    c_.cmdToTaps->Move(2730, 240, 1380, 400);
    c_.picAlign = &add<forms::PictureBox>("picAlign", c_.frmOAndA);
    c_.picAlign->Move(2730, 690, 1155, 450);
    c_.cmdApply = &add<forms::CommandButton>("cmdApply", lower);
    c_.cmdApply->setCaption("Apply");
    c_.cmdApply->Move(1800, 3780, 1200, 375);
    c_.cmdClose = &add<forms::CommandButton>("cmdClose", lower);
    c_.cmdClose->setCaption("Close");
    c_.cmdClose->Move(3120, 3780, 1200, 375);
    wireControls();
}

// In this and the following accessors the comma operator runs touch() before the pointer in c_ is
// read. The pointers are only filled by createControls, so the order matters. Code inside the form
// uses c_ directly.
forms::Label& frmTextCreateEdit::lblText() { return touch(), *c_.lblText; }
forms::Label& frmTextCreateEdit::lblAbbr() { return touch(), *c_.lblAbbr; }
forms::CheckBox& frmTextCreateEdit::chkNoAbbr() { return touch(), *c_.chkNoAbbr; }
forms::CheckBox& frmTextCreateEdit::chkRetainStyle() { return touch(), *c_.chkRetainStyle; }
forms::CheckBox& frmTextCreateEdit::chkUCase() { return touch(), *c_.chkUCase; }
forms::ComboBox& frmTextCreateEdit::cboFont() { return touch(), *c_.cboFont; }
forms::ComboBox& frmTextCreateEdit::cboCategory() { return touch(), *c_.cboCategory; }
forms::Frame& frmTextCreateEdit::frmCategory() { return touch(), *c_.frmCategory; }
forms::ControlArray<forms::OptionButton>& frmTextCreateEdit::optTextType() { return touch(), *c_.optTextType; }
forms::Frame& frmTextCreateEdit::Frame3D1() { return touch(), *c_.Frame3D1; }
forms::TextBox& frmTextCreateEdit::txtHeight() { return touch(), *c_.txtHeight; }
forms::Label& frmTextCreateEdit::lblUnits() { return touch(), *c_.lblUnits; }
forms::ControlArray<forms::HostedControl>& frmTextCreateEdit::spnHeight() { return touch(), *c_.spnHeight; }
forms::Frame& frmTextCreateEdit::frmOAndA() { return touch(), *c_.frmOAndA; }
forms::PictureBox& frmTextCreateEdit::picRotate() { return touch(), *c_.picRotate; }
forms::HostedControl& frmTextCreateEdit::spnRotate() { return touch(), *c_.spnRotate; }
forms::CommandButton& frmTextCreateEdit::cmdToTaps() { return touch(), *c_.cmdToTaps; }
forms::PictureBox& frmTextCreateEdit::picAlign() { return touch(), *c_.picAlign; }
forms::CommandButton& frmTextCreateEdit::cmdApply() { return touch(), *c_.cmdApply; }
forms::CommandButton& frmTextCreateEdit::cmdClose() { return touch(), *c_.cmdClose; }
forms::Frame& frmTextCreateEdit::pnlLower() { return touch(), *c_.pnlLower; }

// The nine alignment positions are numbered column by column: the column, index / 3, is the
// horizontal alignment. Index 7 gives column 2 and row 1.
std::int16_t frmTextCreateEdit::HAlignOf(std::int16_t index) { return static_cast<std::int16_t>(index / 3); }

std::int16_t frmTextCreateEdit::VAlignOf(std::int16_t index) {
    // The three rows stand for the vertical values 0, 2 and 3; the value 1 is never produced here.
    static constexpr std::int16_t rows[] = {0, 2, 3};
    // Adding 3 before the second remainder keeps a negative index inside the table: -1 gives -1,
    // then 2, and so the last row.
    return rows[((index % 3) + 3) % 3];
}

// Inverse of HAlignOf and VAlignOf: horizontal 2 with vertical 3 gives 3 * 2 + 2 = 8, and 8 leads
// back to 2 and 3. Values outside the known ones fall into the middle column or row, so vertical 1
// shares row 1 with vertical 2 and comes back as 2.
std::int16_t frmTextCreateEdit::AlignIndexOf(std::int16_t hAlign, std::int16_t vAlign) {
    const int column = hAlign == 0 ? 0 : hAlign == 2 ? 2 : 1;
    const int row = vAlign == 0 ? 0 : vAlign == 3 ? 2 : 1;
    return static_cast<std::int16_t>(3 * column + row);
}


void frmTextCreateEdit::wireControls() {
    c_.cmdApply->Click = [this] { cmdApply_Click(); };
    c_.cmdClose->Click = [this] { Unload(); };
    c_.lblText->DblClick = [this] { lblText_DblClick(); };
    // The text label wraps and grows with its content, so the panel below has to follow its lower
    // edge. With one line that is 360 + 255 = 615, the panel's starting position.
    c_.lblText->Change = [this] { c_.pnlLower->setTop(c_.lblText->Top() + c_.lblText->Height()); };
    // An abbreviation comes only with a standard text, index 0. Changing the type therefore drops
    // the current one, and free-form text leaves the label disabled.
    c_.optTextType->handle(&forms::OptionButton::Click, [this](std::int16_t index) {
        c_.lblAbbr->setCaption("");
        c_.lblAbbr->setEnabled(index == 0);
    });
    c_.lblAbbr->Change = [this] { c_.chkNoAbbr->setEnabled(!c_.lblAbbr->Caption().empty()); };
    // Grey shows that the abbreviation is ignored. The tick counts as a change only while there is
    // an abbreviation, since otherwise GatherSettings returns the same text either way.
    c_.chkNoAbbr->Click = [this] {
        c_.lblAbbr->setForeColor(c_.chkNoAbbr->Value() != 0 ? 0x808080 : 0);
        if (!c_.lblAbbr->Caption().empty()) Dirty = true;
    };
    c_.chkRetainStyle->Click = [this] { chkRetainStyle_Click(); };
    // The item data carries the category number from the table, not the list position. With no row
    // selected nothing is applied.
    c_.cboCategory->Click = [this] {
        const std::int16_t index = c_.cboCategory->ListIndex();
        if (index >= 0) ApplyCategory(c_.cboCategory->ItemData(index));
    };
    c_.cboFont->Click = [this] { Dirty = true; };
    c_.chkUCase->Click = [this] { Dirty = true; };
}

// Fonts are listed before the categories because applying a category selects its font in that
// list. Feature is emptied here, so the form has to be loaded before a signal word gives it a
// feature.
void frmTextCreateEdit::Form_Load() {
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    InitStyleControls();
    c_.cboFont->Clear();
    m::LoadFontList(*c_.cboFont, true);
    FillCategories();
    ApplyReadOnlyState();
    VALUE_MODULE::SelectListText(*c_.cboCategory, "Miscellaneous");
    TextEntered = false;
    TOPMOST_MODULE::StayOnTop(*this, m::CurrentMainForm);
    std::string further;
    m::Position(*this, kTextPlacement, further);
    Feature = {};
}

// Clears the mode and the one-shot position along with the feature, so that a later opening does
// not start in the old mode or place text at a position left from an earlier request.
void frmTextCreateEdit::Form_Unload(std::int16_t&) {
    m::TextEditorOpener = nullptr;
    m::SavePosition(*this, kTextPlacement, "");
    TOPMOST_MODULE::HideTopmost(*this);
    Feature = {};
    EditMode = false;
    OneShot = false;
    HasOneShotPosition = false;
}

// Takes one command word, compared without regard to case, and clears the control at the end so
// the same word can be sent again. The Change that clearing may raise stops at the empty check.
// LastSignal keeps the word as it was sent.
void frmTextCreateEdit::Signal_Change() {
    const std::string word = Signal().Text();
    if (word.empty()) return;
    LastSignal = word;
    const std::string upper = vb::UCase(word);
    if (upper == "EDIT") {
        // Must come before Feature is replaced: a confirmed prompt applies the pending changes to
        // the feature still held.
        CommitPrompt();
        setCaption(STDFMT_MODULE::StdFmtMsg("Edit Text"));
        (*c_.optTextType)(1).setValue(true);
        // The sender has to set TargetFeature before it sends "EDIT", because the feature is
        // picked up at this moment.
        Feature = m::TargetFeature;
        BeginEdit();
    } else if (upper == "CREATE" || upper == "CREATEONESHOT") {
        CommitPrompt();
        const bool oneShot = upper == "CREATEONESHOT";
        setCaption(STDFMT_MODULE::StdFmtMsg(oneShot ? "Create Text" : "Create Text Feature(s)"));
        (*c_.optTextType)(0).setValue(true);
        Feature = {};
        OneShot = oneShot;
        ResetForNext();
    } else if (upper == "UNITS") {
        RefreshStyleUnits();
    } else if (upper == "REFRESH") {
        // Reads the feature again, so the form's values, including changes not yet applied, give
        // way to those of the feature. In create mode there is nothing to reload.
        if (EditMode) BeginEdit();
    } else if (upper == "READONLY") {
        ApplyReadOnlyState();
    } else {
        m::UnhandledSignal("CreateEditText", *this);
    }
    Signal().setText("");
}

// Asks only when there are changes and a feature to receive them; text being prepared for a new
// feature is dropped without a question. Any answer but 6 leaves the feature as it is.
void frmTextCreateEdit::CommitPrompt() {
    if (!Dirty || !Feature) return;
    if (m::MsgBoxFn(STDFMT_MODULE::StdFmtMsg("Commit changes to current feature?"), 36) == 6) cmdApply_Click();
}

// Only the Apply button is locked; the other controls stay usable for viewing. If the state cannot
// be determined, the feature counts as read-only.
void frmTextCreateEdit::ApplyReadOnlyState() {
    bool readOnly = false;
    try {
        readOnly = RECODE_MODULE::IsReadOnlyFeature(Feature);
    } catch (const vb::VbError&) {
        readOnly = true;
    }
    c_.cmdApply->setEnabled(!readOnly);
}

// In edit mode Apply writes only when something changed and leaves the window open. Otherwise it
// creates a feature, and a one-shot request ends with the window closing.
void frmTextCreateEdit::cmdApply_Click() {
    if (EditMode) {
        if (Dirty) UpdateFeature();
        return;
    }
    CreateFeature();
    if (OneShot) Unload();
}

// Collects what both Apply paths need from the controls. Callers must look at ok before using the
// rest: with a height that is not a number the function returns early, with the font size, angle
// and alignment not filled in.
frmTextCreateEdit::TextSettings frmTextCreateEdit::GatherSettings() {
    TextSettings s;
    s.text = vb::Trim(c_.lblText->Caption());
    // An abbreviation replaces the full text unless the user ticked to ignore it: with "Road" and
    // "RD" the feature shows "RD".
    if (!c_.lblAbbr->Caption().empty() && c_.chkNoAbbr->Value() == 0) s.text = c_.lblAbbr->Caption();
    s.upperCase = c_.chkUCase->Value() != 0;
    s.fontName = c_.cboFont->Text();
    const std::string height = c_.txtHeight->Text();
    if (!vb::IsNumeric(Variant::from_utf8(height))) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(
                         "Please ensure that you have entered a numeric value for the text height, you have entered: ^1",
                         {Variant::from_utf8(height)}),
                     48);
        c_.txtHeight->SetFocus();
        c_.txtHeight->setSelStart(0);
        c_.txtHeight->setSelLength(static_cast<std::int32_t>(height.size()));
        return s;
    }
    units::cUnitsFunctions& u = TextUnits();
    s.fontSize = u.ToMillimeters(phrasebook::TypeConversion().xval(Variant::from_utf8(height)));
    s.angle = Angle;
    s.hAlign = HAlignOf(AlignIndex);
    s.vAlign = VAlignOf(AlignIndex);
    // The limits are converted to the display unit because the check looks at the box itself,
    // which holds the number as typed, not the millimetres in fontSize.
    s.ok = NUMCHECK_MODULE::CheckNumericInput(*c_.txtHeight, false, u.FromMillimeters(kLeastTextHeight),
                                              u.FromMillimeters(kGreatestTextHeight), true, "Height");
    return s;
}

// Creates one text feature at the tap and returns false, after a message, when the input is
// incomplete. An engine failure is passed on to the caller, with the form's values and Dirty left
// as they were.
bool frmTextCreateEdit::CreateFeature() {
    const TextSettings s = GatherSettings();
    if (!s.ok) return false;
    if (s.text.empty()) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Please enter a text string before pressing 'Apply'"), 64);
        return false;
    }
    // A one-shot request without a tap places the text at the position it carried, on a tap
    // of its own that goes again afterwards.
    bool ownTap = false;
    // MoveToTap below needs a tap to take its position from, so one must exist before the feature
    // is made.
    if (TapCount() == 0) {
        if (!OneShot || !HasOneShotPosition || !m::MapDocument) {
            m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Please drop a tap to indicate text alignment position"), 64);
            return false;
        }
        ENGINECALL::Engine(
            [&] { Document().call("TapAt", {Variant(OneShotX), Variant(OneShotY), Variant(1E+308)}); });
        ownTap = true;
    }
    try {
        ENGINECALL::Engine([&] {
            const Late feature = ENGINECALL::ObjectOf(Document().call("NewFeature", {Variant(kTextClass)}));
            feature.call("MoveToTap");
            feature.put("Text", Variant::from_utf8(s.upperCase ? vb::UCase(s.text) : s.text));
            feature.put("FontName", Variant::from_utf8(s.fontName));
            feature.put("FontSize", Variant(s.fontSize));
            feature.put("Angle", Variant(s.angle));
            feature.put("VAlign", Variant(std::int32_t{s.vAlign}));
            feature.put("HAlign", Variant(std::int32_t{s.hAlign}));
            feature.call("EndChange");
        });
    } catch (const vb::VbError&) {
        // The tap made here has to go on the failure path too; otherwise the next Apply would
        // count it as one the user dropped.
        if (ownTap) ENGINECALL::Engine([] { Document().call("TapsClearLast"); });
        throw;
    }
    if (ownTap) ENGINECALL::Engine([] { Document().call("TapsClearLast"); });
    // When creating in series the used tap is removed, so the next text needs a new one.
    // ResetForNext keeps text, font and height, which lets the same text be placed again with
    // another tap.
    if (!OneShot) {
        ResetForNext();
        ENGINECALL::Engine([] { Document().call("TapsClearLast"); });
    }
    Dirty = false;
    return true;
}

// Writes the settings to the edited feature between BeginChange and EndChange. A rejected height
// is replaced in the box by the feature's own, and an empty text leaves the feature untouched.
void frmTextCreateEdit::UpdateFeature() {
    if (!Feature) return;
    const TextSettings s = GatherSettings();
    if (!s.ok) {
        c_.txtHeight->setText(TextUnits().FromMillimetersTxt(vb::CDbl(FeatureValue(Feature, "FontSize"))));
        return;
    }
    if (s.text.empty()) return;
    ENGINECALL::Engine([&] {
        Feature.call("BeginChange");
        // With the style retained only the text is written, and the upper case box has no effect
        // on it.
        if (c_.chkRetainStyle->Value() != 0) {
            Feature.put("Text", Variant::from_utf8(s.text));
        } else {
            if (TextEntered) {
                Feature.put("Text", Variant::from_utf8(s.upperCase ? vb::UCase(s.text) : s.text));
            } else if (s.upperCase != UCaseAtLoad) {
                Feature.put("Text", Variant::from_utf8(s.upperCase ? vb::UCase(s.text) : vb::LCase(s.text)));
            }
            TextEntered = false;
            Feature.put("FontSize", Variant(s.fontSize));
            Feature.put("FontName", Variant::from_utf8(s.fontName));
            Feature.put("Angle", Variant(s.angle));
            Feature.put("VAlign", Variant(std::int32_t{s.vAlign}));
            Feature.put("HAlign", Variant(std::int32_t{s.hAlign}));
        }
        Feature.call("EndChange");
    });
    Dirty = false;
}

// Double-clicking the text opens the way to enter it that fits the chosen type: the list of
// standard texts, or free input directly into the label. PickStandardText, when set, takes the
// place of the built-in picker. A cancelled pick leaves entry empty, which TakeStandardText
// ignores.
void frmTextCreateEdit::lblText_DblClick() {
    TextEntered = true;
    if ((*c_.optTextType)(0).Value()) {
        std::string entry;
        std::int32_t category = -1;
        if (PickStandardText)
            PickStandardText(*this, entry, category);
        else
            OpenStandardTextPicker(entry, category);
        TakeStandardText(entry, category);
        return;
    }
    std::string format = "M";
    if (!TEXTIP_MODULE::TextIP("Enter Text", format, 1, 100, *c_.lblText)) return;
    std::string line;
    // The label holds a single line of text, so line breaks become spaces: "A\r\nB" turns into "A
    // B". Dropping the carriage return keeps a pair from giving two spaces.
    for (const char ch : c_.lblText->Caption()) {
        if (ch == '\r') continue;
        line += ch == '\n' ? ' ' : ch;
    }
    c_.lblText->setCaption(line);
    Dirty = true;
}

void frmTextCreateEdit::OpenStandardTextPicker(std::string& entry, std::int32_t& category) {
    // The picker takes its prefix from this editor's text and hides itself at a choice.
    frmDescText& picker = forms::ThisModule().instance<frmDescText>();
    TOPMOST_MODULE::ShowTopmostModal(picker);
    // A choice only hides the picker, so its list can still be read. If it was unloaded instead,
    // nothing was chosen, and entry and category keep the caller's values.
    if (!picker.loaded()) return;
    forms::ListBox& list = picker.lbDescText();
    const std::int16_t chosen = list.ListIndex();
    if (chosen < 0) return;
    entry = list.List(chosen);
    category = list.ItemData(chosen);
}

void frmTextCreateEdit::TakeStandardText(const std::string& entry, std::int32_t category) {
    if (entry.empty() || category == frmDescText::kNoMatchData) return;
    // The abbreviation counts only with its closing bracket.
    std::string rest = entry;
    // Takes the text itself off the front of rest; the bracket is then searched only in what
    // remains. For a remainder " [RD]" the brackets are at 1 and 4, so two characters from
    // position 2 give "RD".
    const std::string text = stringlib::token(rest);
    std::string abbreviation;
    const std::size_t open = rest.find('[');
    if (open != std::string::npos) {
        const std::size_t close = rest.find(']', open + 1);
        if (close != std::string::npos) abbreviation = rest.substr(open + 1, close - open - 1);
    }
    c_.lblText->setCaption(text);
    c_.lblAbbr->setCaption(abbreviation);
    // The category brings its own font, height and case, so it is left alone while the style is
    // retained or when the entry names none.
    if (c_.chkRetainStyle->Value() == 0 && category >= 0) VALUE_MODULE::SelectListItemData(*c_.cboCategory, category);
    Dirty = true;
}

// Puts a category's font, height and case into the controls. -1 means no category, and a number
// missing from the table changes nothing.
void frmTextCreateEdit::ApplyCategory(std::int32_t category) {
    if (category == -1 || !DBMGR_MODULE::ConfigDB) return;
    auto query = DBMGR_MODULE::ConfigDB->query(
        "PARAMETERS [pCategory] Long; SELECT * FROM TextCategories WHERE Category = [pCategory]");
    query->set_param("pCategory", Variant(category));
    const std::unique_ptr<dao::Recordset> rows = query->open(dao::Database::Kind::Snapshot);
    if (rows->eof()) return;
    VALUE_MODULE::SelectListText(*c_.cboFont, VALUE_MODULE::ChangeNul((*rows)["FontName"].value()));
    c_.txtHeight->setText(TextUnits().FromMillimetersTxt(vb::CDbl((*rows)["FontSize"].value())));
    const Variant caps = (*rows)["UseCaps"].value();
    VALUE_MODULE::SetCheck(*c_.chkUCase, caps.vt == platform::com::VT_NULL ? 0 : vb::CInt(caps));
    // The category's case becomes the new reference for UpdateFeature, so only a later change of
    // the box by the user alters the case of text already in the feature.
    UCaseAtLoad = c_.chkUCase->Value() != 0;
}

void frmTextCreateEdit::FillCategories() {
    if (c_.cboCategory->ListCount() > 0) c_.cboCategory->Clear();
    if (!DBMGR_MODULE::ConfigDB) return;
    try {
        const std::unique_ptr<dao::Recordset> rows = DBMGR_MODULE::ConfigDB->open_recordset(
            "TextCategories", dao::Database::Kind::Table, dao::Database::ReadOnlyOption);
        for (; !rows->eof(); rows->move_next()) {
            c_.cboCategory->AddItem(VALUE_MODULE::ChangeNul((*rows)["Name"].value()));
            const Variant number = (*rows)["Category"].value();
            // NewIndex gives the row where the item really landed, so name and number stay
            // together whatever the order of the list.
            c_.cboCategory->setItemData(c_.cboCategory->NewIndex(),
                                        number.vt == platform::com::VT_NULL ? 0 : vb::CLng(number));
        }
    } catch (const vb::VbError&) {
        // A configuration without the table lists no categories.
    }
    if (c_.cboCategory->ListCount() > 0) c_.cboCategory->setListIndex(0);
}

// Prepares for the next new text: angle and alignment go back to 0 while text, font, category and
// case stay. HeightMM follows the box only if it holds a number, else it keeps its last value.
void frmTextCreateEdit::ResetForNext() {
    c_.chkRetainStyle->setEnabled(true);
    Angle = 0;
    DrawDial();
    const std::string height = c_.txtHeight->Text();
    if (vb::IsNumeric(Variant::from_utf8(height)))
        HeightMM = TextUnits().ToMillimeters(phrasebook::TypeConversion().xval(Variant::from_utf8(height)));
    SetAlignIndex(0);
    EditMode = false;
    Dirty = false;
}

// Fills the form from the feature and switches to edit mode. The caption has to be set before
// LoadFeatureStyle, which looks up the standard text by it. Dirty is cleared last because filling
// the controls can set it through their handlers.
void frmTextCreateEdit::BeginEdit() {
    c_.chkRetainStyle->setEnabled(false);
    c_.lblText->setCaption(Feature ? VALUE_MODULE::ChangeNul(FeatureValue(Feature, "Text")) : std::string());
    c_.lblAbbr->setCaption("");
    LoadFeatureStyle();
    EditMode = true;
    Dirty = false;
}

// Shows the feature's style in the controls; a property that cannot be read appears as 0 or empty.
// The category is selected first, because its Click handler puts the category's font, height and
// case into the same controls, and the feature's own values must have the last word.
void frmTextCreateEdit::LoadFeatureStyle() {
    const std::string fontName = Feature ? VALUE_MODULE::ChangeNul(FeatureValue(Feature, "FontName")) : std::string();
    const Variant fontSize = Feature ? FeatureValue(Feature, "FontSize") : Variant();
    const double size = vb::IsNumeric(fontSize) ? vb::CDbl(fontSize) : 0;
    // The category of the standard text the feature shows, else the one of its font.
    try {
        auto query = DBMGR_MODULE::ConfigDB->query(
            "PARAMETERS [pText] Text; SELECT * FROM StandardText WHERE StandardText.Text = [pText]");
        // Passing the text as a parameter keeps it out of the SQL, so a text with an apostrophe,
        // such as "King's Road", needs no escaping.
        query->set_param("pText", Variant::from_utf8(c_.lblText->Caption()));
        const std::unique_ptr<dao::Recordset> rows = query->open(dao::Database::Kind::Snapshot);
        if (rows->eof()) {
            const std::string name = CategoryForFont(fontName, size, static_cast<bool>(Feature));
            VALUE_MODULE::SelectListText(*c_.cboCategory, name);
        } else {
            const Variant number = (*rows)["Category"].value();
            VALUE_MODULE::SelectListItemData(*c_.cboCategory,
                                             number.vt == platform::com::VT_NULL ? 0 : vb::CLng(number));
        }
    } catch (const vb::VbError&) {
        if (c_.cboCategory->ListCount() > 0) c_.cboCategory->setListIndex(0);
    }
    VALUE_MODULE::SelectListText(*c_.cboFont, fontName);
    c_.txtHeight->setText(TextUnits().FromMillimetersTxt(size));
    const std::string text = Feature ? VALUE_MODULE::ChangeNul(FeatureValue(Feature, "Text")) : std::string();
    // The box is ticked when upper-casing would change nothing, which also holds for an empty text
    // or one of digits such as "12".
    VALUE_MODULE::SetCheck(*c_.chkUCase, text == vb::UCase(text) ? 1 : 0);
    UCaseAtLoad = c_.chkUCase->Value() != 0;
    const Variant angle = Feature ? FeatureValue(Feature, "Angle") : Variant();
    Angle = TextUnits().NormAngle(vb::IsNumeric(angle) ? vb::CDbl(angle) : 0, 0, 360);
    DrawDial();
    const Variant h = Feature ? FeatureValue(Feature, "HAlign") : Variant();
    const Variant v = Feature ? FeatureValue(Feature, "VAlign") : Variant();
    SetAlignIndex(AlignIndexOf(static_cast<std::int16_t>(vb::IsNumeric(h) ? vb::CLng(h) : 0),
                               static_cast<std::int16_t>(vb::IsNumeric(v) ? vb::CLng(v) : 0)));
}

// Finds the category whose font and size both equal those of the feature, the size in millimetres.
// Anything else, including a missing database, gives "Miscellaneous"; if several match, the first
// row counts.
std::string frmTextCreateEdit::CategoryForFont(const std::string& fontName, double fontSize, bool hasFeature) {
    if (!hasFeature || !DBMGR_MODULE::ConfigDB) return "Miscellaneous";
    auto query = DBMGR_MODULE::ConfigDB->query("PARAMETERS [pFont] Text, [pSize] Double; SELECT * FROM TextCategories "
                                               "WHERE FontName = [pFont] AND FontSize = [pSize]");
    query->set_param("pFont", Variant::from_utf8(fontName));
    query->set_param("pSize", Variant(fontSize));
    const std::unique_ptr<dao::Recordset> rows = query->open(dao::Database::Kind::Snapshot);
    if (rows->eof()) return "Miscellaneous";
    return VALUE_MODULE::ChangeNul((*rows)["Name"].value());
}

// Retaining the style locks the controls that would change it. With a feature at hand its stored
// style is loaded again, so the locked controls show what the feature keeps and not values that
// were never applied.
void frmTextCreateEdit::chkRetainStyle_Click() {
    const bool enabled = c_.chkRetainStyle->Value() == 0;
    forms::Control* const style[] = {c_.frmOAndA, c_.cboCategory, c_.cboFont,   c_.txtHeight, c_.chkUCase,
                                     c_.frmCategory, c_.picRotate, c_.spnRotate, c_.cmdToTaps, c_.picAlign};
    for (forms::Control* control : style) control->setEnabled(enabled);
    for (std::int16_t i = 0; i <= 1; ++i) (*c_.spnHeight)(i).setEnabled(enabled);
    if (!enabled && Feature) LoadFeatureStyle();
}
