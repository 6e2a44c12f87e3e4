/*
 * Turns bar descriptions from the configuration file into toolbars on a host form, docks them
 * along its edges and moves them in and out of palette windows. A bar's Tag holds its settings as
 * text, which building, floating and showing read and partly rewrite. ObTSetup registers each bar
 * with the toolbar manager, tags it, builds it and then lays out the form; ObTFloat does the same
 * with a second bar inside a palette. Scans walk the manager by position and leave the bar they
 * reach in the current workspace, which also holds the manager and file names, so InitialiseBARKIT
 * comes before setup.
 */
#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "panelkit/barkit/OBCTRLSLIBRARY_internal.h"

#include <optional>
#include <set>

#include "panelkit/FACES.h"
#include "panelkit/OBTOOLBAR.h"
#include "panelkit/barkit/BARCONFIG.h"
#include "panelkit/barkit/FRMTOOLPALETTE.h"
#include "phrasebook/TRANSLATOR.h"
#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"

namespace barkit {

namespace {

// Kept outside the workspaces, so pushing or popping one does not change it and every library
// object in the process sees the same value.
bool gFloatingMenuDisabled = false;

// A copy of the error's number and text, so a caller can still report them after the shared error
// object has been cleared.
struct Failure {
    std::int32_t number;
    std::string description;
};

// Runs a statement as "On Error Resume Next" would: the run-time or late-bound failure it
// ends with, or none.
std::optional<Failure> attempt(const std::function<void()>& statement) {
    if (vb::resumeNext(statement)) return std::nullopt;
    // The fields are copied before Clear, because e refers to the one shared error object and
    // would lose them. Clearing it keeps a handled failure from being taken for a new one by later
    // code that looks at Err.
    vb::ErrObject& e = vb::Err();
    Failure f{e.Number(), e.Description};
    e.Clear();
    return f;
}

// Wraps a face as a late-call argument. No object becomes an object variant holding null, not an
// empty variant, so the callee still receives an argument of object type.
com::Variant objectVariant(const DispatchPtr& object) {
    if (!object) {
        com::Variant v;
        v.vt = VT_DISPATCH;
        v.pdispVal = nullptr;
        return v;
    }
    // The temporary copy adds a reference and detach hands exactly that one to the variant; the
    // caller's pointer keeps its own.
    return com::Variant::adopt(DispatchPtr(object).detach());
}

// The result is borrowed: it stays usable only while something else keeps the bar alive. Callers
// test for null, since a listed object need not be one of our bars.
ObToolbar* barBehind(const DispatchPtr& face) {
    return face ? panelkit::implementationOf<ObToolbar>(face.get(), panelkit::CLSID_ObToolbar) : nullptr;
}

// A palette the bar lives on; none for a bar on a host form.
frmToolPalette* paletteOf(ObToolbar& bar) {
    // The name is tested first and the cast second, so a form that merely shares the name still
    // yields null.
    if (bar.Parent().Name() != "frmToolPalette") return nullptr;
    return dynamic_cast<frmToolPalette*>(&bar.Parent());
}

// The type name check is what makes the static_cast valid; a control of another kind in the array
// raises TypeMismatch instead.
ObToolbar& asBar(forms::Control& c) {
    if (c.typeName() != "ObToolbar") vb::raise(vb::err::TypeMismatch);
    return static_cast<ObToolbar&>(c);
}

// Element i of frm's `bar` array, none past the last one.
ObToolbar* barElement(forms::Form& frm, std::int16_t i) {
    forms::ControlArrayBase& bars = frm.controlArray("bar");
    return bars.exists(i) ? &asBar(bars.Item(i)) : nullptr;
}

// Rounds halves to the even neighbour before the range test, so 2.5 gives 2 and 3.5 gives 4. The
// test sees the rounded value: 32767.4 passes as 32767, while 32767.5 becomes 32768 and raises
// Overflow.
std::int16_t toInt16(double v) {
    const double r = com::round_half_even(v);
    if (r < -32768 || r > 32767) vb::raise(vb::err::Overflow);
    return static_cast<std::int16_t>(r);
}


}  // namespace

bool floatingMenuDisabled() { return gFloatingMenuDisabled; }

// The default workspace starts out as the current one, both pointers sharing one object, so values
// set before any push are the ones PopWorkspace falls back to.
ObctrlsLibrary::ObctrlsLibrary()
    : default_(std::make_shared<ObctrlsWorkspace>()), current_(default_) {
    twipsX_ = static_cast<std::int32_t>(com::round_half_even(forms::Screen().TwipsPerPixelX()));
    twipsY_ = static_cast<std::int32_t>(com::round_half_even(forms::Screen().TwipsPerPixelY()));
}

// The face is released first, then the current workspace drops its references to outside objects,
// since others may keep that workspace alive after the library. palettes_ is destroyed only after
// this body, so the palettes' back pointers are cleared here, before they could dangle.
ObctrlsLibrary::~ObctrlsLibrary() {
    releaseFace();
    current_->shellApplication = {};
    current_->toolbarManager = {};
    current_->aBar = {};
    current_->scanForm = nullptr;
    for (auto& p : palettes_) p->barLibrary = nullptr;
}

// ---- configuration, workspace values ----

std::string ObctrlsLibrary::BarsConfigFile() const { return current_->configFile; }
void ObctrlsLibrary::BarsConfigFile(const std::string& file) { current_->configFile = file; }
std::string ObctrlsLibrary::BarsBitmapsDir() const { return current_->bitmapsDir; }
void ObctrlsLibrary::BarsBitmapsDir(const std::string& dir) { current_->bitmapsDir = dir; }

// Writes into whichever workspace is current, so after a push it sets up the pushed one and leaves
// the default as it was. Each call makes a fresh translator; an empty lngfile leaves its database
// name unset.
void ObctrlsLibrary::InitialiseBARKIT(com::IDispatch* TBM, const std::string& BarsCfgFile,
                                      const std::string& BarsBmpsDir, const std::string& lngfile) {
    ObctrlsWorkspace& ws = *current_;
    ws.toolbarManager = DispatchPtr::retain_raw(TBM);
    ws.configFile = BarsCfgFile;
    ws.bitmapsDir = BarsBmpsDir;
    ws.translator = std::make_shared<phrasebook::Translator>();
    if (!lngfile.empty()) ws.translator->setDatabaseName(lngfile);
}

void ObctrlsLibrary::ShellApplicationObject(com::IDispatch* ShellApp) {
    if (!ShellApp) throw vb::VbError(vb::err::App, vb::App().Title(), "Invalid application object");
    current_->shellApplication = DispatchPtr::retain_raw(ShellApp);
}

DispatchPtr ObctrlsLibrary::aBar() const { return current_->aBar; }
void ObctrlsLibrary::aBar(DispatchPtr bar) { current_->aBar = std::move(bar); }
float ObctrlsLibrary::aSpinDown() const { return current_->aSpinDown; }
void ObctrlsLibrary::aSpinDown(float v) { current_->aSpinDown = v; }
float ObctrlsLibrary::aSpinUp() const { return current_->aSpinUp; }
void ObctrlsLibrary::aSpinUp(float v) { current_->aSpinUp = v; }
void ObctrlsLibrary::ObTDisableFloatingMenu() { gFloatingMenuDisabled = true; }
void ObctrlsLibrary::ObTEnableFloatingMenu() { gFloatingMenuDisabled = false; }

com::Variant ObctrlsLibrary::ShellValue() const {
    // The shell members read and write the application object on each call and cache nothing, so a
    // change made on the host's side shows at once.
    return com::Late(current_->shellApplication).get("aValue");
}
void ObctrlsLibrary::ShellValue(const com::Variant& v) { com::Late(current_->shellApplication).put("aValue", v); }
std::string ObctrlsLibrary::ShellString() const {
    return vb::CStr(com::Late(current_->shellApplication).get("aString"));
}
void ObctrlsLibrary::ShellString(const std::string& v) {
    com::Late(current_->shellApplication).put("aString", com::Variant::from_utf8(v));
}
std::int16_t ObctrlsLibrary::ShellCmdFlag() const {
    return vb::CInt(com::Late(current_->shellApplication).get("aCmdFlag"));
}
void ObctrlsLibrary::ShellCmdFlag(std::int16_t v) {
    com::Late(current_->shellApplication).put("aCmdFlag", com::Variant(v));
}

std::string ObctrlsLibrary::GetConfigValue(const std::string& section, const std::string& item,
                                           const std::string& def) {
    // The file name is taken from the current workspace at each call, so the same request can
    // reach another file after PushWorkspace.
    return barkit::GetConfigValue(current_->configFile, section, item, def);
}
std::int16_t ObctrlsLibrary::SetConfigValue(const std::string& section, const std::string& Key,
                                            const std::string& Value) {
    return barkit::SetConfigValue(current_->configFile, section, Key, Value);
}
std::int16_t ObctrlsLibrary::ClearConfigSection(const std::string& section) {
    return barkit::ClearConfigSection(current_->configFile, section);
}
bool ObctrlsLibrary::GetIconSetNumber(const std::string& iconSetName, std::int16_t& iconSetNumber) {
    return barkit::GetIconSetNumber(current_->configFile, iconSetName, iconSetNumber);
}

// The context borrows raw pointers to the translator and application object that the workspace
// owns. It is made afresh for each build and must not be kept beyond it.
BuildContext ObctrlsLibrary::buildContext() const {
    BuildContext c;
    c.configFile = current_->configFile;
    c.bitmapsDir = current_->bitmapsDir;
    c.translator = current_->translator.get();
    c.application = current_->shellApplication.get();
    return c;
}

// ---- workspaces ----

void ObctrlsLibrary::PushWorkspace(WorkspacePtr ws) {
    // The outgoing workspace is saved before ws takes its place. ws must not be null, as the other
    // members dereference current_ without a test. Pushing A and then B leaves the default and A
    // on the stack with B current; two pops bring back A and then the default.
    stack_.push_back(current_);
    current_ = std::move(ws);
}

void ObctrlsLibrary::PopWorkspace() {
    if (stack_.empty()) {
        SystemMessage("Workspace stack underflow. Restoring default workspace.");
        current_ = default_;
        return;
    }
    current_ = stack_.back();
    stack_.pop_back();
}

// ---- bar properties ----

com::Variant ObctrlsLibrary::ObTGetProp(Bar& tb, const std::string& Key, const com::Variant& dv) {
    // A value found in the tag comes back as text, whereas dv is returned with whatever type the
    // caller gave it.
    const auto v = GetBarProperty(tb.Tag(), Key);
    return v ? com::Variant::from_utf8(*v) : dv;
}

void ObctrlsLibrary::ObTSetProp(Bar& tb, const std::string& Key, const com::Variant& v) {
    setProp(tb, Key, vb::CStr(v));
}

std::string ObctrlsLibrary::prop(Bar& tb, const std::string& key, const std::string& def) {
    return GetBarProperty(tb.Tag(), key).value_or(def);
}

void ObctrlsLibrary::setProp(Bar& tb, const std::string& key, const std::string& value) {
    // SetBarProperty yields the whole tag text anew, so the tag has to be replaced as one. A
    // floated bar has its own copy of the text, and a change made here does not reach the other
    // copy.
    tb.setTag(SetBarProperty(tb.Tag(), key, value));
}

std::string ObctrlsLibrary::ObTBarName(Bar& aBar) { return prop(aBar, "Name", ""); }

// Answers from the tag, not from the control: a bar marked visible but floating reads as visible
// although its docked control is hidden. A missing entry counts as No, and case does not matter.
bool ObctrlsLibrary::ObTIsVisible(Bar& tb) { return vb::UCase(prop(tb, "Visible", "No")) == "YES"; }

// ---- the manager ----

std::int32_t ObctrlsLibrary::managerCount() const {
    // Asked of the manager each time, so loops that call this again see bars added or removed
    // meanwhile.
    return vb::CLng(com::Late(current_->toolbarManager).get("Count"));
}

DispatchPtr ObctrlsLibrary::managerItem(std::int32_t position) const {
    const com::Variant v = com::Late(current_->toolbarManager).call("ItemAsObject", {com::Variant(position)});
    // The variant gives up its reference when this returns, so the face is retained separately. A
    // position that yields no object gives an empty pointer.
    return com::Late(v).object() ? DispatchPtr::retain_raw(com::Late(v).object()) : DispatchPtr();
}

ObToolbar* ObctrlsLibrary::currentBar() const { return barBehind(current_->aBar); }

void ObctrlsLibrary::AddBar(Bar& tb) {
    // step remembers how far the statement got, for the message: 1 means obtaining the face
    // failed, 2 that the manager refused the bar.
    int step = 1;
    const auto failed = attempt([&] {
        const DispatchPtr face = tb.dispatch();
        step = 2;
        com::Late(current_->toolbarManager).call("Add", {objectVariant(face)});
    });
    if (failed) SystemMessage("BARKIT: Error in AddBar line " + std::to_string(step) + " " + failed->description);
}

// ---- building ----

void ObctrlsLibrary::ObTSetup(Form& frm, const std::string& barSet, const std::string& excludeBars) {
    // Everything runs as one guarded statement: the first failure ends the whole setup, so later
    // bars are not built and the closing layout is skipped, while bars already built stay.
    const auto failed = attempt([&] {
        // Changes the current directory of the whole process, not just of this call.
        vb::ChDir(current_->bitmapsDir);
        // Element 0 exists from the form's design, so it is hidden first; if no entry ends up
        // using it, no blank bar remains on show.
        if (ObToolbar* first = barElement(frm, 0)) first->setVisible(false);
        const std::string section = barSet + ".Toolbars";
        const std::int16_t count = GetConfigCount(current_->configFile, section, "BarCount", "0");
        // A count outside 0 to 20 is reported and nothing is built, which also bounds the number
        // of controls loaded below.
        if (count < 0 || count > 20) {
            const com::Variant args[] = {com::Variant(count)};
            HostMessage(current_->shellApplication.get(), "Toolbar configuration error. BarCount=^1", args, 1);
            return;
        }
        // n counts the bars built, i the entries read. When Bar1 is excluded, Bar2 becomes element
        // 1, so the array has no gap; layoutBars depends on that, because it stops at the first
        // missing element.
        std::int16_t n = 0;
        for (std::int16_t i = 0; i < count; ++i) {
            const std::string props =
                barkit::GetConfigValue(current_->configFile, section, "Bar" + std::to_string(i), "");
            bool excluded = false;
            // Names are matched in square brackets, so excluding [Draw] does not also exclude
            // DrawTools. With "Name=Draw;Home=Top" the name runs from offset 5 to the semicolon at
            // 9, giving Draw; without a semicolon it runs to the end. The comparison is
            // case-sensitive.
            if (!excludeBars.empty()) {
                const auto at = props.find("Name=");
                if (at != std::string::npos) {
                    const auto from = at + 5;
                    const auto to = props.find(';', from);
                    const std::string name = props.substr(from, to == std::string::npos ? std::string::npos : to - from);
                    excluded = excludeBars.find("[" + name + "]") != std::string::npos;
                }
            }
            if (props.empty() || excluded) continue;
            forms::ControlArrayBase& bars = frm.controlArray("bar");
            // The first bar reuses the design-time element 0, and the following ones are loaded as
            // new elements.
            ObToolbar& bar = asBar(n > 0 ? bars.Load(n) : bars.Item(0));
            AddBar(bar);
            bar.setTag(props);
            BuildBarFromTag(bar, false);
            ++n;
        }
        layoutBars(frm);
    });
    if (failed) SystemMessage("Error In ObtSetup Line= " + failed->description);
}

// Rebuilds a bar from nothing but its tag. Missing entries count as Home TOP, Visible NO and State
// DOCKED, so a bar with an empty tag is built hidden.
void ObctrlsLibrary::BuildBarFromTag(Bar& tb, bool isPalette) {
    tb.Reset();
    // Layout is held back while the entries are added, so the bar is arranged once at the end and
    // not after each entry.
    tb.layout().SuppressLayout(true);
    const std::string home = vb::UCase(prop(tb, "Home", "TOP"));
    const std::string visible = vb::UCase(prop(tb, "Visible", "NO"));
    const std::string state = vb::UCase(prop(tb, "State", "DOCKED"));
    const bool floating = state == "FLOATING";
    // The host's bar and the palette's copy can carry the same tag, and this test shows only one
    // of them. With Visible=Yes and State=Floating the host's bar stays hidden and the palette's
    // is shown.
    tb.setVisible(visible == "YES" && ((state == "DOCKED" && !isPalette) || (floating && isPalette)));
    tb.setAlign(0);
    // A floating palette is horizontal whatever its Home says. Elsewhere Home decides, and an
    // unknown Home leaves the direction untouched.
    if (isPalette && floating) tb.layout().setVertical(false);
    else if (home == "TOP" || home == "BOTTOM") tb.layout().setVertical(false);
    else if (home == "LEFT" || home == "RIGHT") tb.layout().setVertical(true);
    // The temporary face lives until the end of this statement, which keeps the raw pointer valid
    // for the whole build.
    BuildBarFromProperties(tb.dispatch().get(), buildContext());
    tb.layout().SuppressLayout(false);
}

void ObctrlsLibrary::ObTBuildBar(Bar& tb, const std::string& barName, bool isPalette) {
    (void)isPalette;
    tb.Reset();
    // Built by name, without reading the tag, so visibility and direction are not set here as
    // BuildBarFromTag would set them.
    BuildBarDirect(tb.dispatch().get(), barName, buildContext());
    tb.layout().UpdateLayout();
    layoutBars(tb.Parent());
    // Signalled last, so that a host reacting to the text finds the bars already in their new
    // places.
    tb.Parent().Signal().setText("RebuiltBar");
}

void ObctrlsLibrary::ObTRebuildBar(Bar& tb) {
    BuildBarFromTag(tb, false);
    // BuildBarFromTag may just have hidden the bar because of its tag, so both the tag and the
    // control are set to visible afterwards.
    setProp(tb, "Visible", "Yes");
    tb.setVisible(true);
    tb.Parent().Signal().setText("RebuiltBar");
}

void ObctrlsLibrary::ObTCopyBarState(Bar& fromBar, Bar& toBar) {
    const auto failed = attempt([&] { toBar.CopyStateFromObToolbarAsObject(fromBar.dispatch().get()); });
    // A type mismatch is passed over in silence; other failures are shown but not raised, so
    // ObTFloat still goes on to show its palette with the bar as built.
    if (failed && failed->number != vb::err::TypeMismatch) {
        const com::Variant args[] = {com::Variant(failed->number)};
        HostMessage(current_->shellApplication.get(),
                    "Problem while restoring bar state: '^1'.^nMay have been caused by editing BARS.INI while running.",
                    args, 1);
    }
}

// ---- floating, showing, forgetting ----

void ObctrlsLibrary::SetOwnerWindow(Form& child, Form& owner) { child.setOwner(&owner); }

void ObctrlsLibrary::ObTFloat(Form& theForm, Bar& theToolBar) {
    // The host's bar is kept, hidden, and a second bar in a new palette takes over. It is hidden
    // before the signal so that a host that lays out again in response gives its space away.
    theToolBar.setVisible(false);
    theForm.Signal().setText("REFORMAT");
    current_->aBar = theToolBar.dispatch();

    // Palettes closed since the last float go now, never from inside their own unload.
    std::erase_if(palettes_, [](const auto& p) { return !p->loaded(); });
    // Held through unique_ptr so that a palette keeps its address when the vector grows; the
    // reference below and other pointers to it rely on that.
    palettes_.push_back(std::make_unique<frmToolPalette>(forms::ThisModule()));
    frmToolPalette& palette = *palettes_.back();
    // Ties the palette to its host: form scans and ObTUnloadBars find floated bars through this
    // pointer.
    palette.targetForm = &theForm;
    palette.barLibrary = this;
    // Floated through a workspace: the palette's own calls later act on that workspace.
    if (current_ != default_) palette.workspace = current_;
    palette.setCaption(prop(theToolBar, "Name", ""));

    // Must come before the tag is copied below. With the old state in its tag the palette's bar
    // would be built as docked, and so hidden.
    setProp(theToolBar, "State", "Floating");
    ObToolbar& floated = palette.bar();
    floated.setTag(theToolBar.Tag());
    AddBar(floated);
    BuildBarFromTag(floated, true);

    const std::string pos = prop(theToolBar, "FloatPos", "");
    if (!pos.empty()) {
        // A part the text lacks leaves that part of the window as it is.
        double v[4] = {forms::kOmitted, forms::kOmitted, forms::kOmitted, forms::kOmitted};
        // Reads up to four comma-separated numbers. "100,200" sets the first two and leaves the
        // size alone. In "100,,300" the empty middle part still counts and is read as 0, so only
        // parts missing at the end are omitted. Text after a fourth number is ignored.
        std::string rest = pos;
        for (double& x : v) {
            if (rest.empty()) break;
            const auto comma = rest.find(',');
            x = vb::Val(rest.substr(0, comma));
            rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
        }
        palette.Move(v[0], v[1], v[2], v[3]);
    }
    // Has to follow the build, which begins with Reset and would discard the copied state.
    ObTCopyBarState(theToolBar, floated);
    palette.Show(forms::ShowMode::Modeless);
    SetOwnerWindow(palette, theForm);
    // A host without an application object has nobody to tell.
    if (current_->shellApplication)
        com::Late(current_->shellApplication).call("Broadcast", {com::Variant::from_utf8("REFRESHTOOLBAR")});
}

void ObctrlsLibrary::ObTSetVisible(Form& f, Bar& tb, bool v) {
    // The tag decides whether there is anything to do; when it already agrees with v, neither the
    // bar nor the signal is touched.
    const bool shown = vb::UCase(prop(tb, "Visible", "")) == "YES";
    if (shown == v) return;
    const bool floating = prop(tb, "State", "") == "Floating";
    if (v) {
        if (floating) {
            // Set before floating, because ObTFloat copies the tag and the palette's bar is shown
            // only if it says Yes.
            setProp(tb, "Visible", "Yes");
            ObTFloat(f, tb);
        } else {
            tb.setVisible(true);
        }
    } else if (floating) {
        const std::string name = prop(tb, "Name", "");
        // Uses the workspace's single scan, so a scan the caller has in progress loses its place.
        ObTBeginScan(nullptr);
        while (OBTNextScan().vt != VT_EMPTY) {
            ObToolbar* bar = currentBar();
            // The hidden bar on the host has the same name, so IsFloating is what singles out the
            // palette's copy.
            if (!bar || !current_->IsFloating || prop(*bar, "Name", "") != name) continue;
            if (frmToolPalette* palette = paletteOf(*bar)) {
                // Tagged before Unload, so that the mark is already there while the palette
                // closes.
                palette->setTag("DONTDOCK");
                palette->Unload();
            }
            // The walk ends here because the unload may have changed the list it was stepping
            // through.
            break;
        }
    } else {
        tb.setVisible(false);
    }
    // Written before the signal, so that a host answering it reads the new setting.
    setProp(tb, "Visible", v ? "Yes" : "No");
    f.Signal().setText("REFORMAT");
}

void ObctrlsLibrary::ObTUnloadBars(Form& f) {
    const com::Late manager(current_->toolbarManager);
    // Goes from the last position down, since a removal shifts only the positions above it, which
    // have been visited. Going up would skip the bar after each one removed.
    for (std::int32_t i = managerCount(); i >= 1; --i) {
        ObToolbar* bar = barBehind(managerItem(i));
        if (bar && &bar->Parent() == &f) manager.call("Remove", {com::Variant(i)});
    }
    // Only host forms have palettes floated from them, so a palette is finished once its own bars
    // are off the list.
    if (f.Name() == "frmToolPalette") return;
    // A palette whose unload keeps its bar listed is passed over, so the walk ends.
    std::set<frmToolPalette*> closed;
    for (std::int32_t i = managerCount(); i >= 1;) {
        ObToolbar* bar = barBehind(managerItem(i));
        frmToolPalette* palette = bar ? paletteOf(*bar) : nullptr;
        if (palette && palette->targetForm == &f && closed.insert(palette).second) {
            palette->setTag("DONTDOCK");
            palette->Unload();
            // An unload can take bars off the list, so the walk restarts from the new end: with
            // five listed, closing the palette at 4 may leave four, and the walk goes on from 4.
            i = managerCount();
        } else {
            --i;
        }
    }
}

// ---- layout ----

void ObctrlsLibrary::ObTLayout(Form& frm, std::int16_t& vl, std::int16_t& vt, std::int16_t& vr,
                               std::int16_t& vb) {
    // The bars are placed before the results are narrowed, so an Overflow reaches the caller with
    // the layout already done. At 15 twips to the pixel the limit of 32767 is passed beyond 2184
    // pixels.
    const FreeArea free = layoutBars(frm);
    vl = toInt16(free.l);
    vt = toInt16(free.t);
    vr = toInt16(free.r);
    vb = toInt16(free.b);
}

// The rectangle is kept in 32 bits while the bars take their space, so that a client area
// past 16 bits still gets its bars laid out; only ObTLayout's results are 16-bit.
ObctrlsLibrary::FreeArea ObctrlsLibrary::layoutBars(Form& frm) {
    // l, t, r and b bound the space still free, and each bar takes its share in array order. In a
    // 12000 by 9000 area a top bar 400 high leaves t at 400; a left bar 600 wide is then 8600
    // high, and a further top bar starts at 600 and is 11400 wide.
    std::int32_t l = 0, t = 0;
    std::int32_t r = static_cast<std::int32_t>(com::round_half_even(frm.ScaleWidth()));
    std::int32_t b = static_cast<std::int32_t>(com::round_half_even(frm.ScaleHeight()));
    int lefts = 0, rights = 0, bottoms = 0;
    // Ends at the first missing element, or at the first bar that fails; the space taken up to
    // then still counts.
    for (std::int16_t i = 0;; ++i) {
        bool more = true;
        const auto failed = attempt([&] {
            ObToolbar* bar = barElement(frm, i);
            if (!bar) {
                more = false;
                return;
            }
            // Leaves only the guarded statement, so a hidden bar takes no space and the walk goes
            // on with the next.
            if (!bar->Visible()) return;
            // A Home other than the four edges leaves the bar where it is and takes no space.
            const std::string home = vb::UCase(prop(*bar, "Home", "Top"));
            auto& lay = bar->layout();
            auto flags = [&](std::int32_t edge) {
                lay.setBorderFlags1(6);
                lay.setBorderFlags2(0);
                lay.setEdgeFlags2(0);
                lay.setEdgeFlags1(edge);
            };
            // The bits reflect bars placed earlier, as the counts are raised only after placing. A
            // top bar that follows one left bar gets 2 + 1 + 0 = 3.
            const std::int32_t leftBit = lefts ? 1 : 0, rightBit = rights ? 4 : 0, bottomBit = bottoms ? 8 : 0;
            // The length first: the ideal depth follows the lines the bar needs at it.
            if (home == "TOP" || home == "BOTTOM") {
                const bool top = home == "TOP";
                flags(top ? 2 + leftBit + rightBit : bottomBit + leftBit + rightBit);
                lay.setVertical(false);
                bar->setWidth(r - l);
                bar->setHeight(lay.IdealDepth);
                bar->setLeft(l);
                const double height = bar->Height();
                if (top) {
                    bar->setTop(t);
                    bar->ZOrder(0);
                    t += static_cast<std::int32_t>(com::round_half_even(height));
                } else {
                    const bool sketch = vb::UCase(prop(*bar, "Name", "")) == "SKETCH";
                    // Bottom bars sit one pixel lower than the free edge. With b 9000, height 400
                    // and 15 twips to the pixel, the top is 8615 and b becomes 8600; the next such
                    // bar gets top 8215 and touches the first. The bar named SKETCH is set against
                    // the form's lower edge instead, whatever bottom bars came before.
                    bar->setTop(sketch ? frm.ScaleHeight() - height : b - height + twipsY_);
                    b = static_cast<std::int32_t>(com::round_half_even(bar->Top())) - twipsY_;
                    ++bottoms;
                }
            } else if (home == "LEFT" || home == "RIGHT") {
                const bool right = home == "RIGHT";
                flags(2 + bottomBit + (right ? rightBit : leftBit));
                lay.setVertical(true);
                bar->setHeight(b - t);
                bar->setWidth(lay.IdealDepth);
                bar->setTop(t);
                const auto width = static_cast<std::int32_t>(com::round_half_even(bar->Width()));
                if (right) {
                    bar->setLeft(r - bar->Width());
                    r -= width;
                    ++rights;
                } else {
                    bar->setLeft(l);
                    l += width;
                    ++lefts;
                }
            }
        });
        if (failed || !more) break;
    }
    // Gives back the pixel taken off after the last bottom bar: in the example above, b goes from
    // 8200 to 8215, the top of that bar.
    if (bottoms > 0) b += twipsY_;
    // One pixel comes off the right side in every case, even without a bar there: 12000 becomes
    // 11985.
    r -= twipsX_;
    return {l, t, r, b};
}

// ---- scans ----

void ObctrlsLibrary::ObTBeginScan(Form* f) {
    // Stands before the first position; nothing is looked up until OBTNextScan. A null form means
    // the bars of all forms.
    current_->scanIndex = 0;
    current_->scanForm = f;
}

void ObctrlsLibrary::ObTBeginScanFunction(Form* f, const std::string& fn) {
    current_->scanFunction = fn;
    ObTBeginScan(f);
}

com::Variant ObctrlsLibrary::OBTNextScan() {
    ObctrlsWorkspace& ws = *current_;
    for (;;) {
        // Positions that do not match are stepped over inside this loop. Past the end the index
        // stays beyond the count, so a further call gives empty again unless bars were added.
        ++ws.scanIndex;
        if (ws.scanIndex > managerCount()) {
            ws.aBar = {};
            return {};
        }
        ws.aBar = managerItem(ws.scanIndex);
        ObToolbar* bar = barBehind(ws.aBar);
        frmToolPalette* palette = bar ? paletteOf(*bar) : nullptr;
        // -1 and 0 are the Visual Basic values for True and False.
        ws.IsFloating = bar && bar->Parent().Name() == "frmToolPalette" ? -1 : 0;
        // A scan limited to a form accepts bars standing on it and bars in palettes floated from
        // it. Without a form, a listed object that is not our own bar also gets through, which is
        // why users of currentBar test for null.
        if (ws.scanForm && (!bar || &bar->Parent() != ws.scanForm) &&
            !(palette && palette->targetForm == ws.scanForm))
            ws.aBar = {};
        if (ws.aBar) return com::Variant(true);
    }
}

bool ObctrlsLibrary::ObTNextScanFunction() {
    for (;;) {
        if (OBTNextScan().vt == VT_EMPTY) return false;
        ObToolbar* bar = currentBar();
        if (!bar) continue;
        const auto entry = bar->buttons()->item(com::Variant::from_utf8(current_->scanFunction));
        if (!entry) continue;
        // Makes the found entry the bar's current button, so that the button members called next
        // act on it. The scan then moves on to the next bar, so a bar comes up once.
        bar->buttonIndex(entry->Index());
        return true;
    }
}

}  // namespace barkit
