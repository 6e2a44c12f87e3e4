// The main window's services: its menus hidden, looked up, switched off and on, the click
// that selects, the create/edit forms, the locked-layer test of the selection, the rulebase
// layer, the options pages, the separators, the checks at opening, GPS and the gazetteer
// build's table.
#include "vanilla/mainwin/frmTrevast.h"

#include <array>
#include <charconv>
#include <functional>

#include "lib/string/STRING_MODULE.h"
#include "phrasebook/TYPECONV.h"
#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/forms/controls.h"
#include "platform/forms/menubar.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/window/window.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/editing/frmSymbolCreateEdit.h"
#include "vanilla/editing/frmTextCreateEdit.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/frmComponents.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace vb = platform::vb;
namespace dao = platform::dao;
using com::Variant;

namespace {

// These are services of the main window that act on its menus, the map view and selection, the
// text and symbol forms, the layer tables, the GPS extension and a gazetteer table. The hiding of
// menus goes through WalkMenus, which gives the entries in display order, and work on the map goes
// through ENGINECALL::Engine. The gazetteer methods form a sequence: OpenGazetteerTable, then
// AddGazetteerRecord for each row, then CloseGazetteerTable, sharing the database, the recordset
// and the three field names.
constexpr std::int16_t kCritical = 16;
constexpr std::int16_t kInformation = 64;
// The engine's class of texts.
constexpr std::int32_t kTextClassID = 0x3E0000;

// Every menu entry of the form in the order the menus show them: each top-level menu, then
// its items, depth first.
void WalkMenus(forms::Form& form, const std::function<void(forms::Menu&)>& visit) {
    // A std::function, because the lambda has to call itself by name. It captures by reference,
    // which holds since it runs only during this call.
    const std::function<void(forms::Menu&)> walk = [&](forms::Menu& menu) {
        visit(menu);
        for (forms::Menu* item : menu.items()) walk(*item);
    };
    forms::ControlsCollection& controls = form.Controls();
    for (std::int16_t i = 0; i < controls.Count(); ++i) {
        auto* menu = dynamic_cast<forms::Menu*>(&controls.Item(i));
        // Items found among the controls are passed over: the walk reaches them from their
        // top-level menu, and visiting them here would break the order that
        // HideRedundantSeparators depends on.
        if (menu && menu->topLevel()) walk(*menu);
    }
}

// A number as data files write it: optional blanks, a sign, digits with "," between
// thousands, a "." and an exponent; nothing else.
bool IsEnglishNumber(std::string_view text) {
    // Commas and blanks are dropped wherever they stand, so "1,234.5" is read as 1234.5.
    std::string digits;
    for (char c : text)
        if (c != ',' && c != ' ') digits += c;
    // std::from_chars takes a minus sign but no plus, so one leading plus is removed first.
    if (!digits.empty() && digits.front() == '+') digits.erase(0, 1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be used up: "12abc" gives 12 but stops at the "a", and so is refused.
    return !digits.empty() && error == std::errc() && end == digits.data() + digits.size();
}

}  // namespace

// DisableMenus, EnableMenus and the accessors use these pointers without a test, so this must have
// run before them.
void frmTrevast::createServiceControls() {
    mnuGPS_ = &MenuEntry("mnuGPS");
    createInterfaceControls();
    mnuHelp_ = &MenuEntry("mnuHelp");
}

forms::Menu& frmTrevast::mnuFile() {
    touch();
    return *mnuFile_;
}

forms::Menu& frmTrevast::mnuGPS() {
    touch();
    return *mnuGPS_;
}

forms::Menu& frmTrevast::mnuHelp() {
    touch();
    return *mnuHelp_;
}

void frmTrevast::HideMenuEntry(forms::Menu& entry) {
    // An entry that refuses to be hidden stays visible, and the walk over the other menus goes on.
    try {
        entry.setVisible(false);
    } catch (const vb::VbError&) {
    }
}

void frmTrevast::HideAllMenus() {
    WalkMenus(*this, [](forms::Menu& menu) { HideMenuEntry(menu); });
}

bool frmTrevast::TopMenuExists(const std::string& caption) {
    const forms::HMENU bar = forms::GetMenu(*this);
    // An invalid menu handle gives -1, so the loop does not run and the answer is false.
    const int count = forms::GetMenuItemCount(bar);
    for (int i = 0; i < count; ++i) {
        // Room for 99 characters and the closing null; a longer caption is cut and does not match.
        std::array<char, 100> buffer{};
        const int length =
            forms::GetMenuStringA(bar, static_cast<unsigned>(i), buffer.data(), static_cast<int>(buffer.size()),
                                  forms::MF_BYPOSITION);
        if (std::string(buffer.data(), static_cast<std::size_t>(length)) == caption) return true;
    }
    return false;
}

void frmTrevast::SelectAtMouseUp() {
    namespace win = platform::win;
    // Reset before the distance test, so that a drag ends here as well and not only a click.
    DragMode = 0;
    win::POINT pointer{};
    win::GetCursorPos(&pointer);
    // GetCursorPos gives screen coordinates, while the comparison needs them relative to the map
    // control.
    win::ScreenToClient(static_cast<win::HWND>(tvxView().controlWindow()), &pointer);
    const std::int32_t dx = std::abs(static_cast<std::int32_t>(pointer.x) - TapX);
    const std::int32_t dy = std::abs(static_cast<std::int32_t>(pointer.y) - TapY);
    // The pointer must stay within both tolerances to count as a click. With a tolerance of 4, a
    // release 3 pixels away selects and one 4 pixels away does not.
    if (dx >= dragToleranceX || dy >= dragToleranceY) return;
    const com::Late view = View();
    if (!view) return;
    ENGINECALL::Engine([&] {
        // Buffering is on only for this change and its repaint. The point tested is where the
        // button went down, not where it was released, and a click on nothing clears the
        // selection.
        view.put("DoubleBuffer", Variant(true));
        if (!vb::CBool(view.call("SelectAt", {Variant(TapX), Variant(TapY)}))) view.call("DeselectAll");
        view.call("Paint", {Variant(std::int32_t{-1})});
        view.put("DoubleBuffer", Variant(false));
    });
}

void frmTrevast::ShowSymbolCreate(forms::Form& owner) {
    // The owner is recorded before the form is shown, and the command word goes to the form last.
    SymbolFormOwner = &owner;
    frmSymbolCreateEdit& form = forms::ThisModule().instance<frmSymbolCreateEdit>();
    TOPMOST_MODULE::ShowTopmost(form);
    form.Signal().setText("Create");
}

void frmTrevast::ShowTextCreate(forms::Form& owner, bool oneShot) {
    TextFormOwner = &owner;
    TREVAST_MODULE::TextEditorOpener = &owner;
    frmTextCreateEdit& form = forms::ThisModule().instance<frmTextCreateEdit>();
    TOPMOST_MODULE::ShowTopmost(form);
    // The form's instance is shared, so a position left by an earlier ShowTextCreateAt is dropped
    // here.
    form.HasOneShotPosition = false;
    form.Signal().setText(oneShot ? "CreateOneShot" : "Create");
}

void frmTrevast::ShowTextEdit(forms::Form& owner) {
    TextFormOwner = &owner;
    TREVAST_MODULE::TextEditorOpener = &owner;
    frmTextCreateEdit& form = forms::ThisModule().instance<frmTextCreateEdit>();
    TOPMOST_MODULE::ShowTopmost(form);
    form.Signal().setText("Edit");
}

void frmTrevast::EditTextAt(double x, double y) {
    namespace m = TREVAST_MODULE;
    const com::Late view = View();
    if (!view || !m::MapDocument) return;
    // The square six pixels wide about the point, in map units.
    com::Late texts;
    ENGINECALL::Engine([&] {
        // The map position of pixel 6 less that of the left edge is the width of six pixels. With
        // Left at 1000 and half a unit to a pixel, d is 1003 - 1000 = 3, and the square starts 1.5
        // units before x.
        const double d = vb::CDbl(view.call("ToMapX", {Variant(std::int32_t{6})})) - vb::CDbl(view.get("Left"));
        texts = ENGINECALL::ObjectOf(com::Late(m::MapDocument)
                                         .call("FeaturesIn", {Variant(x - d / 2), Variant(y - d / 2), Variant(d),
                                                              Variant(d), Variant(std::int32_t{2})}));
        if (texts) texts.call("SelectByClass", {Variant(kTextClassID)});
    });
    // Only a single text is edited: with none, or with several in the square, nothing happens.
    if (!texts || vb::CLng(ENGINECALL::Engine([&] { return texts.get("Count"); })) != 1) return;
    // The engine's collection rewinds with First and hands its feature with Next.
    const com::Late feature = ENGINECALL::Engine([&] {
        texts.call("First");
        return ENGINECALL::ObjectOf(texts.call("Next"));
    });
    if (!feature) return;
    // Set before the form is shown, since ShowTextEdit is given only the owner and not the
    // feature.
    m::TargetFeature = feature;
    ENGINECALL::Engine([&] {
        view.call("BlinkFeature", {feature.get("AreaID"), feature.get("ID"), Variant(std::int32_t{10}),
                                   Variant(std::int32_t{6})});
    });
    ShowTextEdit(*this);
}

// Both arguments are accepted and ignored.
void frmTrevast::ResetPointerModes(const Variant&, const Variant&) {
    DragMode = 0;
    PenModeFlag = false;
}

bool frmTrevast::OptionsExtensionAvailable() { return true; }

// The layer's name is the number in LastRBFSC as text, such as "57". The layer is looked up by
// that name and added when the lookup gives 0; the PerLayer row is completed for a layer that
// existed already as well.
std::int32_t frmTrevast::GetLayerForRBFSC() {
    const std::string name = std::to_string(LastRBFSC);
    std::int32_t layerID = LAYERS_MODULE::GetLayerByName(name);
    if (layerID == 0) {
        std::string definition = "Name=" + name;
        LAYERS_MODULE::AddToLayersTable(definition);
        // The new row is current in the Layers table.
        layerID = vb::CLng(DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable)["LayerID"].value());
    }
    // Without a forms database there is no PerLayer table to complete.
    if (FORMMGR_MODULE::FormsDB) {
        const std::unique_ptr<dao::Recordset> perLayer = FORMMGR_MODULE::FormsDB->open_recordset("PerLayer");
        // A seek works through the current index, so this must be set first.
        perLayer->set_index("LayerNameIDX");
        if (!perLayer->seek("=", Variant::from_utf8(name))) {
            perLayer->add_new();
            (*perLayer)["layerName"].set_value(Variant::from_utf8(name));
            (*perLayer)["FormName"].set_value(Variant::from_utf8(name));
            perLayer->update();
        }
        perLayer->close();
    }
    return layerID;
}

// True means that the selection may be changed; that is also the answer without a document or with
// nothing selected. The search stops at the first feature on a locked layer.
bool frmTrevast::ModifySelectionOK(bool showMessage) {
    if (!TREVAST_MODULE::MapDocument) return true;
    const com::Late document(TREVAST_MODULE::MapDocument);
    bool locked = false;
    ENGINECALL::Engine([&] {
        const com::Late selection = ENGINECALL::ObjectOf(document.get("Selection"));
        // This leaves only the lambda, with locked still false.
        if (!selection) return;
        const std::int32_t count = vb::CLng(selection.get("Count"));
        // The engine's First rewinds; each Next then gives a feature.
        selection.call("First");
        for (std::int32_t i = 0; i < count && !locked; ++i) {
            const com::Late feature = ENGINECALL::ObjectOf(selection.call("Next"));
            if (!feature) break;
            const std::int32_t areaID = vb::CLng(feature.get("AreaID"));
            const std::int32_t featureID = vb::CLng(feature.get("ID"));
            std::int32_t layerID = FEATURES_MODULE::GetFeatureLayer(feature, featureID, areaID);
            locked = LAYERS_MODULE::LayerIsLocked(layerID) != 0;
        }
    });
    if (locked && showMessage)
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("At least one of the features in the selection is on a "
                                                           "Locked layer, and cannot be moved."),
                                  kCritical);
    return !locked;
}

// Only the top-level menus are switched, so their items keep their own enabled state and
// EnableMenus has nothing to restore.
void frmTrevast::DisableMenus() {
    for (forms::Menu* menu : {mnuFile_, mnuEdit_, mnuView_, mnuOptions_, mnuTools_, mnuTaps_, mnuTrace_, mnuGPS_,
                              mnuHelp_})
        menu->setEnabled(false);
    MenusDisabled = true;
}

void frmTrevast::EnableMenus() {
    for (forms::Menu* menu : {mnuFile_, mnuEdit_, mnuView_, mnuOptions_, mnuTools_, mnuTaps_, mnuTrace_, mnuGPS_,
                              mnuHelp_})
        menu->setEnabled(true);
    MenusDisabled = false;
}

void frmTrevast::ShowOptionsPage(const std::string& word) {
    if (TREVAST_MODULE::MapDocument)
        ENGINECALL::Engine([] { com::Late(TREVAST_MODULE::MapDocument).call("Busy", {Variant(true)}); });
    // An instance already running is used before a new one is loaded.
    com::Ptr<com::IDispatch> options = ShellExtensionManager().GetInstance("Options");
    // Quietly: without the extension the page is not opened, and nothing said.
    if (!options) options = ShellExtensionManager().Load("Options", true);
    if (!options) return;
    com::Late(options).call("Activate", {Variant::from_utf8(word)});
}

// Must run after the other entries have been shown or hidden, because hidden ones are treated as
// absent. In "Open", "-", a hidden entry, "-", "Exit", the second separator follows the first
// directly and is hidden.
void frmTrevast::HideRedundantSeparators() {
    bool afterSeparator = false, afterTitle = false;
    WalkMenus(*this, [&](forms::Menu& item) {
        if (!item.Visible()) return;
        if (item.Caption() == "-") {
            if (afterSeparator || afterTitle) HideMenuEntry(item);
            afterSeparator = true;
        } else {
            afterSeparator = false;
        }
        // Whether the entry is a menu's title is told by its caption in the window's menu bar; a
        // separator coming next would stand at the top of that menu.
        afterTitle = TopMenuExists(item.Caption());
    });
}

void frmTrevast::OnFeatureChanged(const com::Late& feature) {
    namespace m = TREVAST_MODULE;
    std::int32_t areaID = 0, featureID = 0;
    bool isText = false;
    ENGINECALL::Engine([&] {
        areaID = vb::CLng(feature.get("AreaID"));
        featureID = vb::CLng(feature.get("ID"));
        // The class is asked for only when texts are to be updated, which spares the engine a call
        // on other changes.
        if (m::AddTextOnUpdate) isText = vb::CBool(feature.call("IsKindOf", {Variant(kTextClassID)}));
    });
    // The text's record is updated before the change is announced, so that whoever is notified
    // finds it current.
    if (isText) FEATURES_MODULE::UpdateTextRecord(feature);
    m::NotifyFeatureChanged({}, areaID, featureID);
}

bool frmTrevast::componentsEntryExists() {
    dao::OpenFlags flags;
    flags.read_only = true;
    const std::shared_ptr<dao::Database> db = dao::Engine::instance().open(frmComponents::DatabasePath(), flags);
    std::unique_ptr<dao::Recordset> rows;
    // The database is opened just for this question, so it is closed here before the error goes on
    // to the caller.
    try {
        rows = db->open_recordset(frmComponents::kComponentsQuery, dao::Database::Kind::Snapshot);
    } catch (...) {
        db->close();
        throw;
    }
    // In DAO a recordset is empty when it stands at its beginning and its end at once.
    const bool found = !(rows->bof() && rows->eof());
    rows->close();
    db->close();
    return found;
}

bool frmTrevast::attribEntryExists() {
    // A missing forms database is an error here and not a false, which would mean that it holds no
    // forms.
    if (!FORMMGR_MODULE::FormsDB) vb::raise(vb::err::ObjectNotSet);
    const std::unique_ptr<dao::Recordset> rows = FORMMGR_MODULE::FormsDB->open_recordset(
        "SELECT DISTINCT FormName FROM FormNames ORDER BY FormName", dao::Database::Kind::Snapshot);
    const bool found = !(rows->bof() && rows->eof());
    rows->close();
    return found;
}

void frmTrevast::EnableGps() {
    namespace m = TREVAST_MODULE;
    // GPS has to pass three tests: the extension is named in the INI file, the setting is exactly
    // "1", and the module can be loaded. The first is made before the setting is read, so its
    // message also appears when GPS is switched off; a setting other than "1" ends the method
    // silently.
    if (INIFILE_MODULE::GetINIFileString("Shell Extensions", "Gps", "").empty()) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("The GPS shell extension is not defined in the Shell Extensions "
                                              "section of the INI file.  Because of this GPS will NOT be enabled.  "
                                              "Please consult the User manual."),
                     kCritical);
        m::GPSEnabled = false;
        return;
    }
    m::GPSEnabled = INIFILE_MODULE::GetINIFileString("General", "GPS", "0") == "1";
    if (!m::GPSEnabled) return;
    m::GPSEnabled = ShellExtensionManager().CanBeLoaded("Gps");
    if (!m::GPSEnabled)
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("You have attempted to enable GPS functionality, but the Orbel GIS GPS "
                                              "module has not been installed."),
                     kInformation);
    // Sent only after all the tests have passed.
    if (m::GPSEnabled) m::GPSMessage("INIT");
}

// Turns the first four pairs round: "12345678" gives "78563412". In a longer text the leading pair
// is the last two characters of the whole, and what follows the eighth is appended unchanged:
// "123456789A" gives "9A5634129A".
std::string frmTrevast::swapbits(const std::string& text) {
    // Extensions may hand anything: a short text has no four pairs to turn round.
    if (vb::Len(text) < 8) vb::raise(vb::err::InvalidCall);
    // The first pair comes from the text's end, as extensions have always had it.
    return vb::Right(text, 2) + vb::Mid(text, 5, 2) + vb::Mid(text, 3, 2) + vb::Mid(text, 1, 2) + vb::Mid(text, 9);
}

bool frmTrevast::PreOpenCheck() { return true; }

bool frmTrevast::OpenGazetteerTable() {
    namespace ini = INIFILE_MODULE;
    // A table still open from an earlier call is given up first, so the members never hold two.
    CloseGazetteerTable();
    GazetteerOpenError.clear();
    try {
        GazetteerDB = dao::Engine::instance().open(ini::GetINIFileString("Gazetteer", "Database", ""));
        GazetteerRecords = GazetteerDB->open_recordset(ini::GetINIFileString("Gazetteer", "Table", ""),
                                                       dao::Database::Kind::Dynaset);
    } catch (const vb::VbError& e) {
        GazetteerOpenError = e.description();
        // The database may be open although its table failed, so both are dropped; the error's
        // text has been saved before that.
        CloseGazetteerTable();
        return false;
    }
    GazTextFieldName = ini::GetINIFileString("Gazetteer", "TextFieldName", "");
    GazXFieldName = ini::GetINIFileString("Gazetteer", "XFieldName", "");
    GazYFieldName = ini::GetINIFileString("Gazetteer", "YFieldName", "");
    return true;
}

void frmTrevast::CloseGazetteerTable() {
    // The recordset is closed before its database. Each closing may fail without stopping the
    // rest, and the pointers are reset in any case, which is what GazetteerTableOpen relies on.
    vb::resumeNext([&] {
        if (GazetteerRecords && GazetteerRecords->is_open()) GazetteerRecords->close();
    });
    GazetteerRecords.reset();
    vb::resumeNext([&] {
        if (GazetteerDB && GazetteerDB->is_open()) GazetteerDB->close();
    });
    GazetteerDB.reset();
}

bool frmTrevast::GazetteerTableOpen() const { return GazetteerRecords != nullptr; }

void frmTrevast::AddGazetteerRecord(std::string& fields, bool& ok) {
    // Stays false on every early way out, so the caller learns that the record was skipped or
    // refused.
    ok = false;
    // Each call takes the next part off fields, so the text, x and y must be read in this order,
    // and the caller's string is changed.
    const std::string text = stringlib::Token2(fields, TREVAST_MODULE::Separator);
    // A name such as "1205" is left out unless pure numbers are allowed.
    if (!TREVAST_MODULE::AddPureNumerics && vb::IsNumeric(Variant::from_utf8(text))) return;
    if (!GazetteerRecords) return;
    dao::Recordset& records = *GazetteerRecords;
    try {
        // Coordinates come from data files, written in the English format whatever the locale.
        const phrasebook::TypeConversion conversion;
        const auto coordinate = [&] {
            const std::string part = stringlib::Token2(fields, TREVAST_MODULE::Separator);
            // A locale whose money separators differ reads any text as a number (0 for
            // "abc"): a record without its coordinates is refused, never put at 0.
            if (!IsEnglishNumber(part)) vb::raise(vb::err::TypeMismatch);
            return conversion.CDbl_EnglishFormat(part);
        };
        // Both coordinates are read before the row is begun, so a bad one leaves no row to undo.
        // Separate statements also keep x ahead of y.
        const double x = coordinate();
        const double y = coordinate();
        records.add_new();
        records[GazTextFieldName].set_value(Variant::from_utf8(text));
        records[GazXFieldName].set_value(Variant(x));
        records[GazYFieldName].set_value(Variant(y));
        records.update();
    } catch (const vb::VbError&) {
        // A row half made is dropped: the record is not written.
        vb::resumeNext([&] {
            // Cancelling is only right while a row is being added: a bad coordinate gets here
            // before that.
            if (records.edit_mode() != dao::EditMode::None) records.cancel_update();
        });
        return;
    }
    ok = true;
}

void frmTrevast::ShowTextCreateAt(forms::Form& owner, double x, double y) {
    // This call clears HasOneShotPosition, so the position has to be set after it.
    ShowTextCreate(owner, true);
    frmTextCreateEdit& form = forms::ThisModule().instance<frmTextCreateEdit>();
    form.HasOneShotPosition = true;
    form.OneShotX = x;
    form.OneShotY = y;
}
