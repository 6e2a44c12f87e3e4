/*
 * Turns the map's current selection into a named shape through one SelectionToSymbol call on the
 * map document. The name is held only in the caption of lblName: Form_Load blanks it, a double
 * click edits it, and DefineShapeFromSelection reads it back, checks it and capitalises it before
 * the engine sees it. Create closes the window only when that method returns true, while Cancel
 * closes it without calling the engine. Loading and unloading share one placement key for the
 * window position.
 */
#include "vanilla/editing/frmShapeDefinition.h"

#include <string>

#include "phrasebook/TRANSLATOR.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TEXTIP_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using platform::com::Late;
using platform::com::Variant;

namespace {
// Form_Load reads the position under this key and Form_Unload writes it, so both must go on using
// the same text.
constexpr const char* kShapeDefinitionPlacement = "ShapeDefinition";
constexpr std::int16_t kShapeExclamation = 48;
constexpr std::int16_t kShapeInformation = 64;
// The engine's answer for a name its shape dictionary already holds.
constexpr std::int32_t kShapeExists = 2;
// The name label's caption before a name is entered.
const std::string kNoShapeName(20, ' ');
}  // namespace

frmShapeDefinition::frmShapeDefinition(forms::Module& module) : Form("frmShapeDefinition", module) {}

// The comma runs touch() before the pointer is read; the pointers in c_ are null until
// createControls has set them.
forms::Label& frmShapeDefinition::lblName() { return touch(), *c_.lblName; }
forms::OptionButton& frmShapeDefinition::optHotpointCentre() { return touch(), *c_.optHotpointCentre; }
forms::OptionButton& frmShapeDefinition::optHotpointTap() { return touch(), *c_.optHotpointTap; }
forms::CommandButton& frmShapeDefinition::cmdCreate() { return touch(), *c_.cmdCreate; }
forms::CommandButton& frmShapeDefinition::cmdCancel() { return touch(), *c_.cmdCancel; }

// The frame has to be made before its two option buttons, which take it as their container. Their
// positions count from the frame's corner: the first option's top of 300 lies inside a frame that
// itself starts at 600.
void frmShapeDefinition::createControls() {
    setCaption("Define Shape");
    Move(forms::kOmitted, forms::kOmitted, 4215, 2730);
    c_.Label1 = &add<forms::Label>("Label1");
    c_.Label1->setCaption("Name:");
    c_.Label1->Move(120, 195, 735, 255);
    c_.lblName = &add<forms::Label>("lblName");
    c_.lblName->Move(900, 150, 3060, 315);
    c_.lblName->setBackStyle(1);
    c_.lblName->setBackColor(static_cast<std::int32_t>(0x80000005u));  // a field's window colour
    c_.Frame3D1 = &add<forms::Frame>("Frame3D1");
    c_.Frame3D1->setCaption("Hotpoint Position");
    c_.Frame3D1->Move(120, 600, 3840, 1020);
    c_.optHotpointCentre = &add<forms::OptionButton>("optHotpointCentre", c_.Frame3D1);
    c_.optHotpointCentre->setCaption("Selection Centre");
    c_.optHotpointCentre->Move(240, 300, 3000, 255);
    // One option is chosen from the start, so the hot point is the selection's centre unless the
    // user picks the tap.
    c_.optHotpointCentre->setValue(true);
    c_.optHotpointTap = &add<forms::OptionButton>("optHotpointTap", c_.Frame3D1);
    c_.optHotpointTap->setCaption("Tap position");
    c_.optHotpointTap->Move(240, 630, 3000, 255);
    c_.cmdCreate = &add<forms::CommandButton>("cmdCreate");
    c_.cmdCreate->setCaption("Create");
    c_.cmdCreate->Move(1440, 1800, 1155, 375);
    c_.cmdCreate->setDefault(true);
    c_.cmdCancel = &add<forms::CommandButton>("cmdCancel");
    c_.cmdCancel->setCaption("Cancel");
    c_.cmdCancel->Move(2805, 1800, 1155, 375);
    c_.cmdCancel->setCancel(true);

    c_.lblName->DblClick = [this] { lblName_DblClick(); };
    c_.cmdCreate->Click = [this] {
        if (DefineShapeFromSelection()) Unload();
    };
    c_.cmdCancel->Click = [this] { Unload(); };
}

void frmShapeDefinition::Form_Load() {
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    // Set after the translation, so the blank caption is what stays. Trimmed, its twenty spaces
    // are an empty name, which Create refuses.
    lblName().setCaption(kNoShapeName);
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
    std::string further;
    m::Position(*this, kShapeDefinitionPlacement, further);
}

void frmShapeDefinition::Form_Unload(std::int16_t&) {
    m::SavePosition(*this, kShapeDefinitionPlacement, "");
    TOPMOST_MODULE::HideTopmost(*this);
}

// No word of its own: a broadcast word is only read.
void frmShapeDefinition::Signal_Change() { m::UnhandledSignal("frmShapeDefinition", *this); }

// The caption is trimmed first, so the blank placeholder is offered as an empty text and not as
// twenty spaces. The label changes only when TextIP returns true; otherwise the earlier name
// stays.
void frmShapeDefinition::lblName_DblClick() {
    std::string format = "M";
    Variant name = Variant::from_utf8(vb::Trim(lblName().Caption()));
    if (TEXTIP_MODULE::TextIP("Edit Name", format, 1, 100, name, c_.lblName)) lblName().setCaption(vb::CStr(name));
}

// Positions count from 1, so Mid from 2 is everything after the first character: "old OAK" becomes
// "Old oak". Later words get no capital, and a one-letter name has an empty tail.
std::string frmShapeDefinition::ShapeName(const std::string& entered) {
    return vb::UCase(vb::Left(entered, 1)) + vb::LCase(vb::Mid(entered, 2));
}

// Each refusal shows its message and returns false, which keeps the window open. The two name
// checks come before the engine call, so a bad name never reaches the document.
bool frmShapeDefinition::DefineShapeFromSelection() {
    std::string name = vb::Trim(lblName().Caption());
    if (name.empty()) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("A name must be entered for the new shape"), kShapeExclamation);
        return false;
    }
    // The symbol file holds one definition line per name: a typed line break would split it.
    if (name.find_first_of("\r\n") != std::string::npos) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("A shape name must be on one line"), kShapeExclamation);
        return false;
    }
    // From here on only the capitalised name is used, for the engine and for the closing message,
    // so "tree" and "TREE" both ask for "Tree".
    name = ShapeName(name);
    const bool useTap = VALUE_MODULE::GetCheck(optHotpointTap());
    std::int32_t status = vb::CLng(ENGINECALL::Engine([&] {
        return Late(m::MapDocument).call("SelectionToSymbol", {Variant::from_utf8(name), Variant(useTap)});
    }));
    // This status has its own message and must be tested before the general non-zero test, which
    // would otherwise hand it to the standard error handler.
    if (status == kShapeExists) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Sorry, a shape with that name already exists"), kShapeExclamation);
        return false;
    }
    if (status != 0) {
        m::StandardErrorHandler(status);
        return false;
    }
    m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Shape '^1' defined.", {Variant::from_utf8(name)}), kShapeInformation);
    // Sent only after a status of 0, when the shape exists. The symbol window answers this word by
    // filling its shape list again.
    m::Broadcast("REFRESHSHAPES");
    return true;
}
