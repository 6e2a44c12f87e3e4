/*
 * Builds a print request from four choices and passes it to the plot viewer as separate arguments.
 * Init fills the lists when the form loads. Each click on an orientation reloads the template
 * list, because the orientation is also the section name read from the configuration file, and
 * each list change goes through UpdateUI, which decides whether OK is enabled. The copies box and
 * the spin control mirror each other. cmdOK_Click then runs in a fixed order: settle the copies,
 * change the default printer, count the views, find the template file, launch, unload.
 */
#include "vanilla/startup/frmSelectTemplate.h"
#include "vanilla/startup/frmDetailSheet.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "phrasebook/TRANSLATOR.h"
#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "platform/ini/ini.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/win/metrics.h"
#include "platform/win/window.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/LOGIN_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

namespace {

constexpr std::int16_t kExclamation = 48;
constexpr float kFewestCopies = 1, kMostCopies = 100;

// A hosted control's event arguments by position, as values.
float SpinValue(const std::vector<Variant>& args) { return args.empty() ? 0 : vb::CSng(args[0]); }

// Whether a text reads as a number (blanks round it allowed).
bool IsNumber(const std::string& text) {
    // A VbError raised while converting counts as "not a number", so txtCopies_Validate can beep
    // and restore the old value instead of failing.
    try {
        return vb::IsNumeric(Variant::from_utf8(text));
    } catch (const vb::VbError&) {
        return false;
    }
}

}  // namespace

frmSelectTemplate::frmSelectTemplate(forms::Module& module) : Form("frmSelectTemplate", module) {}

// The comma runs touch() before the pointer is followed. The pointers in c_ are null until
// createControls has filled them, so the order matters in all these accessors.
forms::ComboBox& frmSelectTemplate::cmbTemplate() { return touch(), *c_.cmbTemplate; }
forms::ComboBox& frmSelectTemplate::cmbPrinter() { return touch(), *c_.cmbPrinter; }
forms::OptionButton& frmSelectTemplate::optLandscape() { return touch(), *c_.optLandscape; }
forms::OptionButton& frmSelectTemplate::optPortrait() { return touch(), *c_.optPortrait; }
forms::TextBox& frmSelectTemplate::txtCopies() { return touch(), *c_.txtCopies; }
forms::HostedControl& frmSelectTemplate::spnCopies() { return touch(), *c_.spnCopies; }
forms::CommandButton& frmSelectTemplate::cmdOK() { return touch(), *c_.cmdOK; }

void frmSelectTemplate::createControls() {
    setCaption("Print Template");
    Move(forms::kOmitted, forms::kOmitted, 4860, 2940);
    const auto label = [&](const char* name, const char* caption, double top) {
        forms::Label& l = add<forms::Label>(name);
        l.setCaption(caption);
        l.Move(120, top, 1380, 255);
    };
    label("lblTemplate", "Template:", 180);
    c_.cmbTemplate = &add<forms::ComboBox>("cmbTemplate", nullptr, std::int16_t{2});
    c_.cmbTemplate->Move(1560, 120, 3060);
    label("lblPrinter", "Printer/Plotter:", 660);
    c_.cmbPrinter = &add<forms::ComboBox>("cmbPrinter", nullptr, std::int16_t{2});
    c_.cmbPrinter->Move(1560, 600, 3060);
    label("lblOrientation", "Orientation:", 1140);
    c_.optLandscape = &add<forms::OptionButton>("optLandscape");
    c_.optLandscape->setCaption("Landscape");
    c_.optLandscape->Move(1560, 1110, 1440, 285);
    c_.optPortrait = &add<forms::OptionButton>("optPortrait");
    c_.optPortrait->setCaption("Portrait");
    c_.optPortrait->Move(3120, 1110, 1440, 285);
    label("lblCopies", "No. of Copies:", 1560);
    c_.txtCopies = &add<forms::TextBox>("txtCopies");
    c_.txtCopies->Move(1560, 1500, 615, 315);
    c_.txtCopies->setText("1");
    // The spin control is made by a factory and may have no object behind it, so every use of its
    // properties, here and in txtCopies_Validate, first tests object().
    c_.spnCopies = &add<forms::HostedControl>("spnCopies", nullptr,
                                              [] { return TREVAST_MODULE::MakeFormControl("ObSpin.ObSpin"); });
    c_.spnCopies->setTypeName("ObSpin");
    c_.spnCopies->Move(2175, 1500, 255, 315);
    if (c_.spnCopies->object()) {
        c_.spnCopies->put("MinValue", Variant(kFewestCopies));
        c_.spnCopies->put("MaxValue", Variant(kMostCopies));
        // Set after the limits so that the value falls inside them. No event handler is attached
        // yet, which is why the box's matching "1" is written separately above.
        c_.spnCopies->put("Value", Variant(kFewestCopies));
    }
    c_.cmdOK = &add<forms::CommandButton>("cmdOK");
    c_.cmdOK->setCaption("OK");
    c_.cmdOK->Move(3420, 2040, 1200, 375);
    c_.cmdOK->setEnabled(false);

    c_.optLandscape->Click = [this] { LoadTemplates(); };
    c_.optPortrait->Click = [this] { LoadTemplates(); };
    c_.cmbTemplate->Click = [this] { UpdateUI(); };
    c_.cmbPrinter->Click = [this] { UpdateUI(); };
    // Event names are compared without regard to case, and other events of the control are
    // ignored. The first argument carries the new value; with no arguments SpinValue gives 0.
    c_.spnCopies->ObjectEvent = [this](const std::string& event, std::vector<Variant>& args) {
        if (vb::StrComp(event, "Change", vb::CompareMethod::Text) == 0) spnCopies_Change(SpinValue(args));
    };
    c_.cmdOK->Click = [this] { cmdOK_Click(); };
}

void frmSelectTemplate::Form_Load() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    Init();
}

void frmSelectTemplate::Form_Unload(std::int16_t&) { TOPMOST_MODULE::HideTopmost(*this); }

void frmSelectTemplate::Init() {
    PrintConfigPath = TREVAST_MODULE::HomeDir + "PRINT.CFG";
    // PrintConfigPath must be set before this line: choosing the option runs its Click handler,
    // and LoadTemplates reads that path.
    c_.optLandscape->setValue(true);
    LoadPrinters();
    LoadTemplates();
    UpdateUI();
}

void frmSelectTemplate::LoadPrinters() {
    c_.cmbPrinter->Clear();
    forms::PrintersCollection& printers = forms::Printers();
    const std::int16_t count = printers.Count();
    for (std::int16_t i = 0; i < count; ++i) c_.cmbPrinter->AddItem(printers(i).DeviceName());
    // The program's printer is read for the selection before followDefault lets it change. In the
    // other order the list could show the default printer instead of the one in use.
    VALUE_MODULE::SelectListText(*c_.cmbPrinter, forms::Printer().DeviceName());
    forms::Printer().followDefault();
}

// The returned word is both the section name in PRINT.CFG and the first part of the key lookup in
// TemplateFile, so it must stay untranslated whatever language the captions use.
std::string frmSelectTemplate::Orientation() const { return c_.optLandscape->Value() ? "Landscape" : "Portrait"; }

void frmSelectTemplate::LoadTemplates() {
    const std::string section = Orientation();
    // Clearing first lets this run repeatedly, as it does during Init and on each orientation
    // click, without entries piling up.
    c_.cmbTemplate->Clear();
    std::string keys = INIFILE_MODULE::GetINIRawString(section, PrintConfigPath);
    std::string key, chosen;
    // NextNulToken takes one key at a time from the NUL-separated list. With the keys A4, Default
    // and A3, and Default=A3, the list gets A4 and A3, and "A3" is kept in chosen.
    while (INIFILE_MODULE::NextNulToken(keys, key)) {
        if (vb::UCase(key) != "DEFAULT")
            c_.cmbTemplate->AddItem(key);
        else
            chosen = vb::CStr(INIFILE_MODULE::QuilGetINIFileValue(PrintConfigPath, section, key, ""));
    }
    // The selection waits until the loop is done, because the default key may stand before the
    // entry it names. An absent or empty section leaves the list empty, nothing selected and OK
    // disabled.
    if (!chosen.empty())
        VALUE_MODULE::SelectListText(*c_.cmbTemplate, chosen);
    else if (c_.cmbTemplate->ListCount() > 0)
        c_.cmbTemplate->setListIndex(0);
    UpdateUI();
}

void frmSelectTemplate::UpdateUI() {
    // An index of -1 means that nothing is selected, so a machine without printers or an
    // orientation without templates keeps OK disabled.
    c_.cmdOK->setEnabled(c_.cmbTemplate->ListIndex() >= 0 && c_.cmbPrinter->ListIndex() >= 0);
}

void frmSelectTemplate::SetDefaultPrinter(const forms::PrinterObject& printer) {
    namespace win = platform::win;
    // The three parts are joined by commas without blanks, for example "Plotter,winspool,LPT1:".
    const std::string device = printer.DeviceName() + "," + printer.DriverName() + "," + printer.Port();
    platform::ini::WriteProfileString("windows", "device", device.c_str());
    // Systems of the Windows 95 family name the section; the others name none.
    static const char kSection[] = "windows";
    // The family is told by the top bit of the version number; the cast to unsigned makes this a
    // plain bit test even when the stored value is negative.
    const bool family95 = (static_cast<std::uint32_t>(TREVAST_MODULE::WindowsVersion) & 0x80000000u) != 0;
    std::uintptr_t result = 0;
    // The wait applies to each window in turn, so three hung windows can hold up OK for about
    // three seconds. The outcome is not examined: the profile entry is already written by then.
    win::SendMessageTimeout(win::HWND_BROADCAST, win::WM_SETTINGCHANGE, 0,
                            family95 ? reinterpret_cast<std::intptr_t>(kSection) : 0, win::SMTO_NORMAL, 1000,
                            &result);
}

void frmSelectTemplate::spnCopies_Change(float value) { c_.txtCopies->setText(vb::CStr(Variant(value))); }

// The cancel argument is left alone, so a rejected text does not stop cmdOK_Click. With a spin
// object present, the box has been put back to the last accepted value by the time it is read for
// the launch.
void frmSelectTemplate::txtCopies_Validate(bool&) {
    const std::string text = c_.txtCopies->Text();
    if (IsNumber(text) && c_.spnCopies->object()) {
        c_.spnCopies->put("Value", Variant(vb::CSng(Variant::from_utf8(text))));
        return;
    }
    platform::win::MessageBeep(0);
    if (c_.spnCopies->object()) c_.txtCopies->setText(vb::CStr(c_.spnCopies->get("Value")));
}

std::string frmSelectTemplate::TemplateFile(const std::string& orientation, const std::string& name) const {
    return vb::CStr(INIFILE_MODULE::QuilGetINIFileValue(PrintConfigPath, orientation, name, ""));
}

// Any folder in the file name is dropped and the number goes before the first dot: "plan.tpl" with
// 2 views gives "plan_2.tpl", and "plan.a.tpl" gives "plan_2.a.tpl". A name without a dot still
// gets one at the end, "plan_2.".
std::string frmSelectTemplate::TemplateVariant(const std::string& fileName, std::int32_t views) {
    const std::string name = FILEPATH_MODULE::ExtractFileName(fileName);
    const std::size_t dot = name.find('.');
    const std::string stem = name.substr(0, dot), extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    return stem + "_" + std::to_string(views) + "." + extension;
}

std::int32_t frmSelectTemplate::OpenMapViews() {
    std::int32_t views = 0;
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i) {
        forms::Form& form = loaded.Item(i);
        // Windows are counted by their class, not by name or visibility, so a loaded but hidden
        // one counts too. Other dialogs, this one included, do not.
        if (dynamic_cast<frmTrevast*>(&form) || dynamic_cast<frmDetailSheet*>(&form)) ++views;
    }
    return views;
}

// The order is fixed: the template argument first, then each switch followed by its value where it
// has one. Two copies at scale 5 without a template file give "/D", "/C", "2", "/M", "USER=...",
// "/N", "/S", "5".
std::vector<std::string> frmSelectTemplate::PageshowArguments(const std::string& templateArgument,
                                                             const std::string& copies, const std::string& user,
                                                             double scale) {
    // Each one whole: a name typed at the login cannot add switches of its own.
    return {templateArgument, "/C", copies, "/M", "USER=" + user, "/N", "/S", vb::CStr(Variant(scale))};
}

void frmSelectTemplate::cmdOK_Click() {
    namespace m = TREVAST_MODULE;
    // The copies box is validated as the focus leaves it for the button.
    bool cancel = false;
    // Called directly so that the copies text is settled before it is read further down, even when
    // OK is pressed by keyboard.
    txtCopies_Validate(cancel);
    // The chosen printer is the default from here on, whatever follows.
    const std::int16_t printer = c_.cmbPrinter->ListIndex();
    if (printer >= 0) SetDefaultPrinter(forms::Printers()(printer));
    const std::string fileName = TemplateFile(Orientation(), c_.cmbTemplate->Text());
    const std::int32_t views = OpenMapViews();
    // Val reads the leading number of the setting and nearbyint makes it whole before CLng; under
    // the usual rounding mode a half goes to the even neighbour, so "2.5" gives 2. An absent entry
    // means 3.
    const std::int32_t most = vb::CLng(
        Variant(std::nearbyint(vb::Val(INIFILE_MODULE::GetINIFileString("Tesmar Misc", "MaxPlottingViews", "3")))));
    // A count equal to the limit passes: with a limit of 3, three views are plotted and four are
    // refused. The printer chosen above stays the default even then.
    if (views > most) {
        constexpr const char* kTooManyViews =
            "The number of views exceeds the maximum for plotting please select only ^1";
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(kTooManyViews, {Variant(most)}), kExclamation);
        Unload();
        return;
    }
    std::string templateArgument = m::HomeDir + TemplateVariant(fileName, views);
    // "/D" stands in when no file exists for this number of views, which also covers a key without
    // a template file.
    if (!FILEPATH_MODULE::FileExists(templateArgument)) templateArgument = "/D";
    double scale = 0;
    // The scale stays 0 when the current main form is not a frmTrevast or has no view; the request
    // is still sent.
    if (auto* main = dynamic_cast<frmTrevast*>(m::CurrentMainForm)) {
        const com::Late view = main->View();
        if (view) scale = vb::CDbl(ENGINECALL::Engine([&] { return view.get("Zoom"); }));
    }
    // The copies text is read from the control here, so the launch has to come before Unload.
    m::LaunchPageshow(PageshowArguments(templateArgument, c_.txtCopies->Text(), LOGIN_MODULE::LoggedInUser, scale));
    Unload();
}
