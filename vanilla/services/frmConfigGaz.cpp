/*
 * Runs the two-page gazetteer dialog, with createControls wiring the controls to the private
 * methods. On the configuration page a database path leads to LoadTables, a chosen table to
 * SelectTable and its proposed fields, and ApplySettings checks the choice before it writes the
 * INI entries. On the build page ChooseBuildFiles turns the dialog's result into buildFolder_ and
 * fileList_, CountFiles derives the number, and Build passes all three on through TREVAST_MODULE
 * before it signals the main form. fromBuildPage_ remembers which page a visit began on, so that
 * ApplyClose and the close box know whether to go back or unload. Each database access opens the
 * file exclusively for a short time and closes it again, so one step must have let go before the
 * next opens it.
 */
#include "vanilla/services/frmConfigGaz.h"

#include <algorithm>
#include <memory>

#include "phrasebook/TRANSLATOR.h"
#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "vanilla/attribforms/FGSUPP_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace dao = platform::dao;
namespace vb = platform::vb;
using platform::com::Variant;

namespace {

// The page numbers are also the indexes in the panPage control array. ShowPage takes the page that
// is not asked for as the one to hide, so it relies on there being exactly two.
constexpr std::int16_t kConfigPage = 0, kBuildPage = 1;
constexpr std::int16_t kStyleCritical = 16, kStyleExclamation = 48, kStyleInformation = 64;
// The attribute bits of the tables a listing for the user skips.
constexpr std::int32_t kSystemTableMask = static_cast<std::int32_t>(0x80000002u);

// A database opened exclusively and read-only, closed however the step ends.
class GazDatabase {
public:
    // A failed open throws from here and leaves no object. Callers therefore create it in an inner
    // try block of its own, which lets them treat a failed open apart from an error in the later
    // work.
    explicit GazDatabase(const std::string& path) {
        dao::OpenFlags flags;
        flags.exclusive = true;
        flags.read_only = true;
        db_ = dao::Engine::instance().open(path, flags);
    }
    ~GazDatabase() { close(); }
    GazDatabase(const GazDatabase&) = delete;
    GazDatabase& operator=(const GazDatabase&) = delete;
    dao::Database& operator*() const { return *db_; }
    dao::Database* operator->() const { return db_.get(); }
    // May be called more than once: the is_open test makes the destructor's call do nothing after
    // an explicit close. Callers close early so that the exclusive hold ends before they change
    // lists or show a message.
    void close() {
        if (db_ && db_->is_open()) db_->close();
    }

private:
    std::shared_ptr<dao::Database> db_;
};

// A label shows "&" as an access key: the file and database texts are shown as they are.
std::string GazShownText(const std::string& text) {
    // Doubling each "&" makes the label draw one: "R&D.mdb" becomes "R&&D.mdb" and is shown as
    // "R&D.mdb". The result is for captions only and must not be used as a path.
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

// The marks ^1, ^2 and so on in the text stand for the entries of args in order, so a reworded
// message has to keep its marks in step with the arguments passed.
std::string GazMessage(std::string_view text, std::initializer_list<Variant> args = {}) {
    return STDFMT_MODULE::StdFmtMsg(text, args);
}

}  // namespace

frmConfigGaz::frmConfigGaz(forms::Module& module) : Form("frmConfigGaz", module) {}

// Fills c_, whose pointers are null until this has run. Page 0 is the first element of panPage and
// page 1 is loaded from it; every control of a page is given that page as its container, so it
// shows and hides with it.
void frmConfigGaz::createControls() {
    setCaption("Gazetteer Setup");
    c_.panPage = &addArray<forms::PictureBox>("panPage");
    forms::PictureBox& config = (*c_.panPage)(kConfigPage);
    config.Move(0, 0, 6060, 3180);
    forms::PictureBox& build = c_.panPage->Load(kBuildPage);
    build.Move(0, 0, 6060, 2580);

    // The top passed in is that of the row; the label sits 45 units lower than the box beside it
    // so that the texts line up. A row at 120 puts its label at 165.
    const auto label = [this](const char* name, forms::Control& page, double top, const char* caption) {
        forms::Label& l = add<forms::Label>(name, &page);
        l.Move(120, top + 45, 1500, 255);
        l.setCaption(caption);
        return &l;
    };

    // The configuration page.
    label("Label1", config, 120, "Database:");
    c_.txtDatabase = &add<forms::TextBox>("txtDatabase", &config);
    c_.txtDatabase->Move(1680, 120, 3000, 315);
    c_.cmdBrowse = &add<forms::CommandButton>("cmdBrowse", &config);
    c_.cmdBrowse->Move(4800, 120, 1140, 315);
    c_.cmdBrowse->setCaption("Browse...");
    c_.cmdNew = &add<forms::CommandButton>("cmdNew", &config);
    c_.cmdNew->Move(4800, 495, 1140, 315);
    c_.cmdNew->setCaption("New...");
    label("Label2", config, 900, "Table:");
    c_.cboTable = &add<GazDropDownList>("cboTable", &config);
    c_.cboTable->Move(1680, 900, 3000, 315);
    c_.cboFieldName = &addArray<GazDropDownList>("cboFieldName", &config);
    const char* const fieldLabels[] = {"Text Field Name:", "X Field Name:", "Y Field Name:"};
    const char* const fieldLabelNames[] = {"Label3", "Label4", "Label5"};
    (*c_.cboFieldName)(0).Click = [this] { UpdateGazButtons(); };
    for (std::int16_t i = 0; i < 3; ++i) {
        // The three rows are 420 apart: 1320, 1740 and 2160. Element 0 of the list array exists
        // already and only 1 and 2 are loaded.
        const double top = 1320 + 420 * i;
        label(fieldLabelNames[i], config, top, fieldLabels[i]);
        GazDropDownList& list = i == 0 ? (*c_.cboFieldName)(0) : c_.cboFieldName->Load(i);
        list.Move(1680, top, 3000, 315);
        // Elements loaded into a control array start out hidden, so lists 1 and 2 would not appear
        // without this.
        list.setVisible(true);
    }
    c_.cmdApply = &add<forms::CommandButton>("cmdApply", &config);
    c_.cmdApply->Move(2400, 2640, 1140, 375);
    c_.cmdApply->setCaption("Apply");
    c_.cmdApplyClose = &add<forms::CommandButton>("cmdApplyClose", &config);
    c_.cmdApplyClose->Move(3660, 2640, 1500, 375);
    c_.cmdApplyClose->setCaption("Apply && Close");

    // The build page.
    label("Label6", build, 120, "Gazetteer Database:");
    c_.lblDatabase = &add<forms::Label>("lblDatabase", &build);
    c_.lblDatabase->Move(1680, 165, 4260, 255);
    label("Label7", build, 570, "Filename:");
    c_.lblFilename = &add<forms::Label>("lblFilename", &build);
    c_.lblFilename->Move(1680, 615, 3000, 255);
    c_.cmdBrowse2 = &add<forms::CommandButton>("cmdBrowse2", &build);
    c_.cmdBrowse2->Move(4800, 570, 1140, 315);
    c_.cmdBrowse2->setCaption("Browse...");
    label("Label8", build, 1020, "Files:");
    c_.lblNoFiles = &add<forms::Label>("lblNoFiles", &build);
    c_.lblNoFiles->Move(1680, 1065, 1500, 255);
    c_.chkBuildAll = &add<forms::CheckBox>("chkBuildAll", &build);
    c_.chkBuildAll->Move(120, 1440, 4500, 315);
    c_.chkBuildAll->setCaption("Build from all files in directory");
    c_.cmdGazConfig = &add<forms::CommandButton>("cmdGazConfig", &build);
    c_.cmdGazConfig->Move(120, 2040, 1140, 375);
    c_.cmdGazConfig->setCaption("Configure");
    c_.cmdBuild = &add<forms::CommandButton>("cmdBuild", &build);
    c_.cmdBuild->Move(3540, 2040, 1140, 375);
    c_.cmdBuild->setCaption("Build");
    c_.cmdClose = &add<forms::CommandButton>("cmdClose", &build);
    c_.cmdClose->Move(4800, 2040, 1140, 375);
    c_.cmdClose->setCaption("Close");

    c_.cdlFile = &add<forms::CommonDialog>("cdlFile");

    // The names in the lists belong to the database typed before, so any change of the path drops
    // them. This also disables Apply until a table and fields are chosen again.
    c_.txtDatabase->Change = [this] {
        EmptyLists();
        UpdateGazButtons();
    };
    c_.cmdBrowse->Click = [this] { BrowseDatabase("Select Database"); };
    c_.cmdNew->Click = [this] { BrowseDatabase("Create New Database"); };
    c_.cboTable->Click = [this] { SelectTable(); };
    c_.cmdApply->Click = [this] { ApplySettings(); };
    c_.cmdApplyClose->Click = [this] { ApplyClose(); };
    c_.lblFilename->Click = [this] { ChooseBuildFiles(); };
    c_.cmdBrowse2->Click = [this] { ChooseBuildFiles(); };
    // With no files chosen there is no folder or extension to count by, so the tick is then only
    // remembered in the box and read by the next CountFiles.
    c_.chkBuildAll->Click = [this] {
        if (!fileList_.empty()) CountFiles();
    };
    c_.cmdGazConfig->Click = [this] { Configure(); };
    c_.cmdBuild->Click = [this] { Build(); };
    c_.cmdClose->Click = [this] { Unload(); };

    build.setVisible(false);
}

// Each accessor calls touch() before it reads its pointer from c_, and so do the public methods
// that use the controls. A new accessor has to keep that order.
forms::ControlArray<forms::PictureBox>& frmConfigGaz::panPage() {
    touch();
    return *c_.panPage;
}
forms::TextBox& frmConfigGaz::txtDatabase() {
    touch();
    return *c_.txtDatabase;
}
forms::CommandButton& frmConfigGaz::cmdBrowse() {
    touch();
    return *c_.cmdBrowse;
}
forms::CommandButton& frmConfigGaz::cmdNew() {
    touch();
    return *c_.cmdNew;
}
GazDropDownList& frmConfigGaz::cboTable() {
    touch();
    return *c_.cboTable;
}
forms::ControlArray<GazDropDownList>& frmConfigGaz::cboFieldName() {
    touch();
    return *c_.cboFieldName;
}
forms::CommandButton& frmConfigGaz::cmdApply() {
    touch();
    return *c_.cmdApply;
}
forms::CommandButton& frmConfigGaz::cmdApplyClose() {
    touch();
    return *c_.cmdApplyClose;
}
forms::Label& frmConfigGaz::lblDatabase() {
    touch();
    return *c_.lblDatabase;
}
forms::Label& frmConfigGaz::lblFilename() {
    touch();
    return *c_.lblFilename;
}
forms::CommandButton& frmConfigGaz::cmdBrowse2() {
    touch();
    return *c_.cmdBrowse2;
}
forms::Label& frmConfigGaz::lblNoFiles() {
    touch();
    return *c_.lblNoFiles;
}
forms::CheckBox& frmConfigGaz::chkBuildAll() {
    touch();
    return *c_.chkBuildAll;
}
forms::CommandButton& frmConfigGaz::cmdGazConfig() {
    touch();
    return *c_.cmdGazConfig;
}
forms::CommandButton& frmConfigGaz::cmdBuild() {
    touch();
    return *c_.cmdBuild;
}
forms::CommandButton& frmConfigGaz::cmdClose() {
    touch();
    return *c_.cmdClose;
}
forms::CommonDialog& frmConfigGaz::cdlFile() {
    touch();
    return *c_.cdlFile;
}

void frmConfigGaz::Form_Load() {
    namespace m = TREVAST_MODULE;
    // Each load starts afresh, on the configuration page.
    fieldsLoaded_ = false;
    fromBuildPage_ = false;
    buildFolder_.clear();
    fileList_.clear();
    fileCount_ = 0;
    page_ = kConfigPage;
    forms::PictureBox& config = (*c_.panPage)(kConfigPage);
    // Width less ScaleWidth is what the window frame takes, and adding the page's width makes the
    // inside fit the page. With a frame of 120 and a page of 6060 the form becomes 6180 wide.
    setWidth(Width() - ScaleWidth() + config.Width());
    setHeight(Height() - ScaleHeight() + config.Height());
    // Translation comes before LoadSettings, while the stored database, table and field names are
    // not yet in the controls.
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    LoadSettings();
    std::string further;
    m::Position(*this, "GazetteerSetup", further);
}

void frmConfigGaz::Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) {
    // The close box on a visit from the build page goes back to that page.
    if (unloadMode == forms::vbFormControlMenu && fromBuildPage_) {
        // A set cancel keeps the form loaded. Nothing is stored on this way back, since
        // ApplySettings is not called. The flag is cleared below, so the next use of the close box
        // does end the dialog.
        cancel = 1;
        ShowPage(kBuildPage);
        fromBuildPage_ = false;
    }
}

void frmConfigGaz::Form_Unload(std::int16_t&) {
    // The key has to be the same one Form_Load gives to Position, or the saved place would not be
    // found again.
    TREVAST_MODULE::SavePosition(*this, "GazetteerSetup", "");
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmConfigGaz::Signal_Change() {
    const std::string word = Signal().Text();
    // Emptying the signal at the end of this method is itself a change, and this test ends that
    // second call at once. The emptying is needed so that the same word sent twice running counts
    // as a change both times.
    if (word.empty()) return;
    if (word == "CONFIG") ShowPage(kConfigPage);
    else if (word == "BUILD") ShowPage(kBuildPage);
    else TREVAST_MODULE::UnhandledSignal("", *this);
    Signal().setText("");
}

// Swaps the pages and records the one in front, but leaves the form's size alone; Form_Load and
// Configure fit the size themselves.
void frmConfigGaz::ShowPage(std::int16_t page) {
    forms::ControlArray<forms::PictureBox>& pages = *c_.panPage;
    FGSUPP_MODULE::FG_ShowCard(pages(page), &pages(page == kConfigPage ? kBuildPage : kConfigPage), nullptr);
    page_ = page;
}

void frmConfigGaz::EmptyLists() {
    c_.cboTable->Clear();
    for (std::int16_t i = 0; i < 3; ++i) (*c_.cboFieldName)(i).Clear();
}

// Shows the stored settings without opening the database: each list receives just the one stored
// name, not the choices the database offers. Those come only with LoadTables and SelectTable.
void frmConfigGaz::LoadSettings() {
    touch();
    namespace ini = INIFILE_MODULE;
    const std::string database = ini::GetINIFileString("Gazetteer", "Database", "");
    const std::string table = ini::GetINIFileString("Gazetteer", "Table", "");
    const std::string fields[3] = {ini::GetINIFileString("Gazetteer", "TextFieldName", ""),
                                   ini::GetINIFileString("Gazetteer", "XFieldName", ""),
                                   ini::GetINIFileString("Gazetteer", "YFieldName", "")};
    c_.lblDatabase->setCaption(GazShownText(database));
    // Set before the lists are filled, because the Change handler of this box empties them.
    c_.txtDatabase->setText(database);
    c_.cboTable->Clear();
    c_.cboTable->AddItem(table);
    for (std::int16_t i = 0; i < 3; ++i) {
        (*c_.cboFieldName)(i).Clear();
        (*c_.cboFieldName)(i).AddItem(fields[i]);
    }
    if (c_.cboTable->ListCount() > 0) {
        VALUE_MODULE::SelectListText(*c_.cboTable, table);
        for (std::int16_t i = 0; i < 3; ++i)
            if ((*c_.cboFieldName)(i).ListCount() > 0) VALUE_MODULE::SelectListText((*c_.cboFieldName)(i), fields[i]);
    }
    UpdateGazButtons();
    // Without a loaded gazetteer extension this step is skipped. The method is called by its name
    // at run time, so a rename in the extension would not show up when this file is compiled.
    if (auto gazetteer = ShellExtensionManager().GetInstance(kExtensionName))
        platform::com::Late(std::move(gazetteer)).call("Refresh");
}

void frmConfigGaz::BrowseDatabase(const std::string& title) {
    forms::CommonDialog& dialog = *c_.cdlFile;
    dialog.setDialogTitle(GazMessage(title));
    dialog.setDefaultExt("mdb");
    dialog.setFilter("Microsoft Access Database|*.mdb");
    dialog.setCancelError(true);
    dialog.setInitDir(INIFILE_MODULE::GetINIFileString("General", "DefaultFilePath", ""));
    // The untranslated title doubles as the switch between choosing and creating. It must match
    // the text passed by the cmdNew handler exactly: if only one of the two is reworded, New no
    // longer creates a database.
    const bool creating = title == "Create New Database";
    // The same dialog control serves ChooseBuildFiles, which turns on multiple selection. Clearing
    // the flags keeps that from carrying over to the choice of a single database.
    dialog.setFlags(0);
    try {
        dialog.ShowOpen();
    } catch (const vb::VbError& e) {
        if (e.number() == vb::err::CdlCancel) return;
        throw;
    }
    const std::string chosen = dialog.FileName();
    if (chosen.empty()) return;
    // The path goes into the box first because LoadTables reads it from there, and a new database
    // has to be created before its tables can be listed.
    c_.txtDatabase->setText(chosen);
    if (creating) CreateGazDatabase(chosen);
    LoadTables();
}

// Makes a database with one table whose fields suit the dialog: SelectTable proposes Text for the
// name and the two double fields X and Y for the co-ordinates. Errors end here with a message and
// are not passed to the caller.
void frmConfigGaz::CreateGazDatabase(const std::string& path) {
    std::shared_ptr<dao::Database> db;
    try {
        db = dao::Engine::instance().create(path, ";LANGID=0x0809;CP=1252;COUNTRY=0");
        db->close();
        db = dao::Engine::instance().open(path);
        dao::TableDef table("Gazetteer");
        table.add_field("Text", dao::FieldType::Text, 255);
        table.add_field("X", dao::FieldType::Double);
        table.add_field("Y", dao::FieldType::Double);
        db->tables().append(table);
        db->close();
    } catch (const vb::VbError& e) {
        TREVAST_MODULE::MsgBoxSub(GazMessage("An error has occurred in CreateGazDatabase: ^1",
                                             {Variant::from_utf8(e.description())}),
                                  kStyleExclamation);
        // db is still null when the creation itself failed, and may be closed already when the
        // second open failed; both are tested before closing.
        if (db && db->is_open()) db->close();
    }
}

// Replaces the table list by the tables of the database named in the box and selects the first
// one. An empty path changes nothing. A file that is not found has its own plain message and
// empties the lists.
void frmConfigGaz::LoadTables() {
    touch();
    const std::string path = c_.txtDatabase->Text();
    if (path.empty()) return;
    try {
        std::unique_ptr<GazDatabase> db;
        try {
            db = std::make_unique<GazDatabase>(path);
        } catch (const dao::Error& e) {
            if (e.number() != dao::err::FileNotFound) throw;
            TREVAST_MODULE::MsgBoxSub(GazMessage("OrbelGIS could not access the specified database."),
                                      kStyleInformation);
            EmptyLists();
            return;
        }
        EmptyLists();
        dao::TableList tables = (*db)->tables();
        for (int i = 0; i < tables.count(); ++i) {
            const dao::TableDef table = tables.at(i);
            // A table is listed only when none of the masked bits is set: attributes of 0 pass,
            // while 2 is enough to leave the table out.
            if ((table.attributes & kSystemTableMask) == 0) c_.cboTable->AddItem(table.name);
        }
        // Closed before a table is selected, because selecting one leads to SelectTable, which
        // opens the same file exclusively again.
        db->close();
        if (c_.cboTable->ListCount() > 0) c_.cboTable->setListIndex(0);
        UpdateGazButtons();
    } catch (const vb::VbError& e) {
        TREVAST_MODULE::MsgBoxSub(GazMessage("An error has occured while attempting to open database '^1': \\n'^2'.",
                                             {Variant::from_utf8(path), Variant::from_utf8(e.description())}),
                                  kStyleExclamation);
    }
}

// Fills the three field lists from the selected table and proposes a choice. Errors are not
// reported here; whatever happens, the buttons are brought up to date with what the lists hold.
void frmConfigGaz::SelectTable() {
    // Cleared first, so that a return or an error before the lists are filled leaves ApplySettings
    // without a claim that the fields are known. It is set again only once all fields have been
    // added.
    fieldsLoaded_ = false;
    const std::string path = c_.txtDatabase->Text();
    if (path.empty()) return UpdateGazButtons();
    try {
        std::unique_ptr<GazDatabase> db;
        try {
            db = std::make_unique<GazDatabase>(path);
        } catch (const dao::Error& e) {
            if (e.number() == dao::err::FileNotFound) return UpdateGazButtons();
            throw;
        }
        for (std::int16_t i = 0; i < 3; ++i) (*c_.cboFieldName)(i).Clear();
        {
            std::unique_ptr<dao::Recordset> table = (*db)->open_recordset(c_.cboTable->Text(), dao::Database::Kind::Table);
            dao::FieldList fields = table->fields();
            for (int f = 0; f < fields.count(); ++f) {
                const dao::Field field = fields.at(f);
                // Every field goes into all three lists, whatever its type, so the user can
                // overrule the proposal. The lists get the same items in the same order, which is
                // why an index in the X list can be used below to rule out that field in the Y
                // list.
                for (std::int16_t i = 0; i < 3; ++i) {
                    GazDropDownList& list = (*c_.cboFieldName)(i);
                    list.AddItem(field.name());
                    // The type is stored with the item just added, so that the proposal below can
                    // search by type without the table, which is closed by then.
                    list.setItemData(list.NewIndex(), static_cast<std::int32_t>(field.type()));
                }
            }
            fieldsLoaded_ = true;
            table->close();
        }
        db->close();
        // Propose the first text field for the name and the first two double fields for X and Y.
        const auto firstOfType = [](GazDropDownList& list, std::int32_t type, std::int16_t notAt) -> std::int16_t {
            for (std::int16_t i = 0; i < list.ListCount(); ++i)
                if (list.ItemData(i) == type && i != notAt) return i;
            return -1;
        };
        GazDropDownList& text = (*c_.cboFieldName)(0);
        GazDropDownList& x = (*c_.cboFieldName)(1);
        GazDropDownList& y = (*c_.cboFieldName)(2);
        if (const std::int16_t i = firstOfType(text, kTextType, -1); i >= 0) text.setListIndex(i);
        if (const std::int16_t i = firstOfType(x, kDoubleType, -1); i >= 0) x.setListIndex(i);
        // Leaving out the field taken for X gives Y the second double field. For fields Text, X, Y
        // of types 10, 7, 7 the indexes become 0, 1 and 2; with a single double field nothing is
        // selected for Y and Apply stays disabled.
        if (const std::int16_t i = firstOfType(y, kDoubleType, x.ListIndex()); i >= 0) y.setListIndex(i);
        UpdateGazButtons();
    } catch (const vb::VbError&) {
        UpdateGazButtons();
    }
}

// Apply needs the path, the table and all three field names, while Build depends only on the file
// list. Methods that change any of these call this afterwards.
void frmConfigGaz::UpdateGazButtons() {
    touch();
    bool complete = !c_.txtDatabase->Text().empty() && !c_.cboTable->Text().empty();
    for (std::int16_t i = 0; i < 3; ++i) complete = complete && !(*c_.cboFieldName)(i).Text().empty();
    c_.cmdApply->setEnabled(complete);
    c_.cmdApplyClose->setEnabled(complete);
    c_.cmdBuild->setEnabled(!fileList_.empty());
}

// All checks run before the first write, so a refused field leaves the stored settings as they
// were. The result tells ApplyClose whether it may leave the page.
bool frmConfigGaz::ApplySettings() {
    touch();
    const std::string database = c_.txtDatabase->Text();
    const std::string table = c_.cboTable->Text();
    if (fieldsLoaded_) {
        if (!CheckFieldType((*c_.cboFieldName)(0), "Text", true)) return false;
        if (!CheckFieldType((*c_.cboFieldName)(1), "X", false)) return false;
        if (!CheckFieldType((*c_.cboFieldName)(2), "Y", false)) return false;
    }
    // Names the fields were never loaded for are written as they stand: readers quote them.
    namespace ini = INIFILE_MODULE;
    ini::SetINIFileString("Gazetteer", "Database", database);
    ini::SetINIFileString("Gazetteer", "Table", table);
    ini::SetINIFileString("Gazetteer", "TextFieldName", (*c_.cboFieldName)(0).Text());
    ini::SetINIFileString("Gazetteer", "XFieldName", (*c_.cboFieldName)(1).Text());
    ini::SetINIFileString("Gazetteer", "YFieldName", (*c_.cboFieldName)(2).Text());
    return true;
}

// Opens the database afresh for each field and looks up the type by name. A database that cannot
// be opened or a field of the wrong type is reported to the user; an empty path, or an error while
// reading the table, gives false without a message.
bool frmConfigGaz::CheckFieldType(forms::ComboBox& fieldList, std::string_view kind, bool wantText) {
    touch();
    const std::string fieldName = fieldList.Text();
    const std::string path = c_.txtDatabase->Text();
    if (path.empty()) return false;
    std::unique_ptr<GazDatabase> db;
    try {
        db = std::make_unique<GazDatabase>(path);
    } catch (const vb::VbError&) {
        TREVAST_MODULE::MsgBoxSub(
            GazMessage("OrbelGIS cannot open database '^1'. Please select an alternative Gazetteer database.",
                       {Variant::from_utf8(path)}),
            kStyleInformation);
        return false;
    }
    try {
        std::unique_ptr<dao::Recordset> table = (*db)->open_recordset(c_.cboTable->Text(), dao::Database::Kind::Table);
        const auto type = static_cast<std::int32_t>(table->fields().find(fieldName).type());
        // Table and database are closed before the type is judged, so the file is not held
        // exclusively while a message waits for the user.
        table->close();
        db->close();
        if (wantText) {
            if (type == kTextType) return true;
            TREVAST_MODULE::MsgBoxSub(
                GazMessage("The field specified as containing the Gazetteer text is not a text field."),
                kStyleCritical);
            return false;
        }
        // Wider than the proposal in SelectTable, which looks for doubles only: a Long or Integer
        // co-ordinate field is accepted when the user picks it.
        if (type == kDoubleType || type == kLongType || type == kIntegerType) return true;
        TREVAST_MODULE::MsgBoxSub(
            GazMessage("The field specified as containing the ^1 co-ordinate of the text feature is not a numeric field.",
                       {Variant::from_utf8(std::string(kind))}),
            kStyleCritical);
        return false;
    } catch (const vb::VbError&) {
        return false;
    }
}

void frmConfigGaz::ApplyClose() {
    // A refused setting keeps the page open, so the user can correct it after the message.
    if (!ApplySettings()) return;
    if (fromBuildPage_) {
        fromBuildPage_ = false;
        ShowPage(kBuildPage);
        // The build page shows the database name in a label of its own, which is filled only by
        // LoadSettings.
        LoadSettings();
    } else {
        Unload();
    }
}

void frmConfigGaz::Configure() {
    // Makes ApplyClose and the close box lead back to the build page instead of ending the dialog.
    fromBuildPage_ = true;
    ShowPage(kConfigPage);
    forms::PictureBox& page = (*c_.panPage)(kConfigPage);
    setHeight(Height() - ScaleHeight() + page.Height());
    setWidth(Width() - ScaleWidth() + page.Width());
}

// fileList_ keeps the plain text, while the caption has its "&" doubled. WildcardText and
// CountFiles take the list apart and must work on fileList_, not on the caption.
void frmConfigGaz::SetFileList(const std::string& text) {
    fileList_ = text;
    c_.lblFilename->setCaption(GazShownText(text));
}

void frmConfigGaz::ChooseBuildFiles() {
    forms::CommonDialog& dialog = *c_.cdlFile;
    dialog.setDialogTitle(GazMessage("Select File For Gazetteer Build"));
    dialog.setDefaultExt("ntf");
    dialog.setFilter("NTF Files|*.ntf");
    dialog.setFlags(forms::CommonDialog::cdlOFNExplorer | forms::CommonDialog::cdlOFNAllowMultiselect);
    // Emptied so that a cancelled dialog, which raises no error here, gives an empty result. The
    // earlier choice of files then stays in force.
    dialog.setFileName("");
    dialog.setMaxFileSize(32767);
    // BrowseDatabase turns this on for the same dialog control, so it has to be turned off again
    // here.
    dialog.setCancelError(false);
    dialog.setInitDir(INIFILE_MODULE::GetINIFileString("General", "DefaultFilePath", ""));
    bool tooMany = false;
    try {
        dialog.ShowOpen();
    } catch (const vb::VbError& e) {
        if (e.number() != vb::err::CdlBufferTooSmall) throw;
        // Too long a selection is treated like no selection: the previous folder and list stay,
        // and the message follows below.
        tooMany = true;
    }
    const std::string result = tooMany ? std::string() : dialog.FileName();
    if (!result.empty()) {
        std::vector<std::string> parts;
        std::string::size_type from = 0;
        for (;;) {
            // With several files chosen the dialog returns the folder and then the bare names,
            // parted by null characters; a single file comes as one full path. The last part has
            // no null after it and ends the loop.
            const auto nul = result.find('\0', from);
            parts.push_back(result.substr(from, nul == std::string::npos ? std::string::npos : nul - from));
            if (nul == std::string::npos) break;
            from = nul + 1;
        }
        if (parts.size() == 1) {
            const auto sep = result.find_last_of("/\\");
            buildFolder_ = sep == std::string::npos ? std::string() : result.substr(0, sep);
        } else {
            buildFolder_ = parts.front();
        }
        // The folder, or the single path, comes first without quotes and each further name is
        // quoted. Folder C:\maps with a.ntf and b.ntf becomes C:\maps "a.ntf" "b.ntf", the form
        // that WildcardText and CountFiles rely on.
        std::string list = parts.front();
        for (std::size_t i = 1; i < parts.size(); ++i) list += " \"" + parts[i] + "\"";
        SetFileList(list);
    }
    if (tooMany)
        TREVAST_MODULE::MsgBoxSub(GazMessage("Too many files selected. Try selecting in smaller batches, or "
                                             "processing the entire directory."),
                                  kStyleInformation);
    CountFiles();
    UpdateGazButtons();
}

std::string frmConfigGaz::WildcardText() const {
    // The extension is sought in the names, after the folder: a folder may hold a "." too.
    std::string::size_type start = 0;
    // The folder is skipped only when the list really begins with it. Once Build has replaced the
    // list by a pattern it does not, and the search starts at 0.
    if (!buildFolder_.empty() && fileList_.compare(0, buildFolder_.size(), buildFolder_) == 0)
        start = buildFolder_.size();
    const auto dot = fileList_.find('.', start);
    if (dot == std::string::npos) return "*";
    const auto quote = fileList_.find('"', dot);
    // The extension ends at the closing quote, or at the end of the text for a single path. For
    // C:\maps.v2 "a.ntf" "b.ntf" the search starts at 10, finds the dot at 13 and the quote at 17,
    // and the result is *.ntf.
    return "*" + fileList_.substr(dot, quote == std::string::npos ? std::string::npos : quote - dot);
}

void frmConfigGaz::CountFiles() {
    touch();
    double count = 0;
    if (c_.chkBuildAll->Value() == 1) {
        // The first Dir call starts the search with the pattern and the calls without arguments
        // continue it, until an empty name marks the end.
        for (std::string name = vb::Dir(buildFolder_ + "/" + WildcardText()); !name.empty(); name = vb::Dir()) ++count;
    } else {
        // Each quoted name has two quotes, so four quotes mean two files. A single path has none
        // and would count as 0, which the next line corrects to 1.
        count = static_cast<double>(std::count(fileList_.begin(), fileList_.end(), '"') / 2);
        if (count == 0 && !fileList_.empty()) count = 1;
    }
    fileCount_ = count;
    c_.lblNoFiles->setCaption(vb::CStr(Variant(count)));
    UpdateGazButtons();
}

// Does nothing without a file list. Otherwise it hands over folder, files and count and closes the
// dialog; the build itself is started by the signal to the main form.
void frmConfigGaz::Build() {
    if (fileList_.empty()) return;
    // For a whole folder the list becomes a pattern such as *.ntf. The pattern is worked out from
    // the chosen names before they are replaced.
    if (c_.chkBuildAll->Value() == 1) SetFileList(WildcardText());
    namespace m = TREVAST_MODULE;
    m::GazBuildPath = buildFolder_;
    m::GazBuildFiles = fileList_;
    // Read back from the label, so its caption has to stay a plain number as CountFiles writes it.
    m::GazBuildFileCount = vb::Val(c_.lblNoFiles->Caption());
    TOPMOST_MODULE::HideTopmost(*this);
    // When no main form is current, the module's own frmTrevast instance receives the signal. The
    // three build values are set before it is sent, so they are in place for whatever handles it.
    forms::Form& main = m::CurrentMainForm ? *m::CurrentMainForm : forms::ThisModule().instance<frmTrevast>();
    main.Signal().setText("BUILD_GAZETTEER");
    Unload();
}
