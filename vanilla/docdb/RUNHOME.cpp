#include "vanilla/docdb/RUNHOME.h"

#include <filesystem>
#include <fstream>
#include <string_view>
#include <utility>
#include <vector>

#include "core/view/maphost/SAMPLE.h"
#include "platform/com/factory.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/ini/ini.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/library.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "userkeeper/USERKEEPER_MODULE.h"
#include "vanilla/docdb/BARSGEN.h"
#include "vanilla/docdb/MDBGEN.h"
#include "vanilla/docdb/REFPROPS_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"

namespace RUNHOME {

namespace fs = std::filesystem;
namespace com = platform::com;

namespace {

bool Failed(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// An INI file as its sections and keys in order, written whole.
class IniText {
public:
    void Set(std::string_view section, std::string_view key, std::string value) {
        auto& keys = SectionOf(section);
        for (auto& entry : keys)
            if (platform::sys::equalsNoCase(entry.first, key)) {
                entry.second = std::move(value);
                return;
            }
        keys.emplace_back(std::string(key), std::move(value));
    }
    std::string Text() const {
        std::string text;
        for (const auto& [name, keys] : sections_) {
            text += "[" + name + "]\r\n";
            for (const auto& [key, value] : keys) text += key + "=" + value + "\r\n";
        }
        return text;
    }
    bool Write(const fs::path& file, std::string* error) const {
        std::string reason;
        if (platform::sys::replaceFileAtomically(file, Text(), &reason) != 0)
            return Failed(error, "cannot write " + file.string() + ": " + reason);
        return true;
    }

private:
    std::vector<std::pair<std::string, std::string>>& SectionOf(std::string_view section) {
        for (auto& entry : sections_)
            if (platform::sys::equalsNoCase(entry.first, section)) return entry.second;
        sections_.emplace_back(std::string(section), std::vector<std::pair<std::string, std::string>>{});
        return sections_.back().second;
    }
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections_;
};

std::string ReplacedAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The sample's settings name its files from the current folder ("$app"); the program's
// main INI file names them where the working copy lies, since the program's own "$app" is its
// folder.
IniText SampleSettings(const std::string& workingCopy) {
    IniText ini;
    const std::string settings = workingCopy + maphost::SAMPLE_SETTINGS;
    std::string folder = workingCopy;
    folder.pop_back();
    for (const std::string& section : platform::ini::sectionNames(settings))
        for (const std::string& key : platform::ini::keyNames(settings, section))
            ini.Set(section, key, ReplacedAll(platform::ini::readString(settings, section, key), "$app", folder));
    return ini;
}

bool WriteMainIni(const std::string& program, std::string* error) {
    IniText ini = SampleSettings(WorkingCopyFolder(program));
    // The document the main window opens: the working copy, never the tree's sample, since
    // opening writes its working state beside it and capture writes the document.
    ini.Set("General", "DocumentName", DocumentPath(program));
    // The start-up options are prepared but not asked, so that the run opens the sample
    // without waiting on a modal dialog; a run after an unclean exit still asks.
    ini.Set("General", "QueryRestoreState", "0");
    ini.Set("Paths", "Databases", DatabasesFolder(program));
    ini.Set("Paths", "State", StateFolder(program));
    // A new document's forms and attribute databases are copies of the templates'.
    ini.Set("Paths", "InitialCustomDBs", DatabasesFolder(program));
    // The engine reads this file and reports new areas to the program only with 0.
    ini.Set("Compatibility", "PreDatasetVB", "0");
    // The run captures: its windows offer the capture menus.
    ini.Set("Functionality", "Mode", "CAPTURE");
    // GPS is named but off: every opening otherwise stops on the warning that it is not set up.
    ini.Set("Shell Extensions", "Gps", "OrbelGPS.Gps, gps");
    ini.Set("General", "GPS", "0");
    // The View menu's gazetteer and database viewer, beside the program.
    ini.Set("Shell Extensions", "Gazetteer", "Orbel.Gazetteer");
    ini.Set("Shell Extensions", "Tablebrowse", "Orbel.Tablebrowse");
    ini.Set("Connections", "Registry", program + "DSENROL.INI");
    // The one listed component the generator registers: the component check records the
    // engine's file at the first opening.
    ini.Set("COMPONENTS", "Engine", "TREVAST.OCX");
    // The DXF import module beside the program: the engine's registry and the import dialog's
    // filters take it from here, so File > Import reads the drawing beside the sample.
    ini.Set("Modules", "Import.1", "DRAWEX_IN");
    // File > Build Gazetteer fills this table from the sample's place names.
    ini.Set("Gazetteer", "Database", GazetteerPath(program));
    ini.Set("Gazetteer", "Table", GazetteerTable);
    ini.Set("Gazetteer", "TextFieldName", "Name");
    ini.Set("Gazetteer", "XFieldName", "East");
    ini.Set("Gazetteer", "YFieldName", "North");
    return ini.Write(program + "ORBELGIS.INI", error);
}

bool WriteSmallInis(const std::string& program, std::string* error) {
    IniText language;
    language.Set("Language", "ActiveLanguage", "English");
    IniText keeper;
    keeper.Set("Database", "Database", UserDatabasePath(program));
    // One native source that new documents connect; its areas may be edited.
    IniText sources;
    const char* source = RegisteredSourceName;
    sources.Set(source, "Type", "1");
    sources.Set(source, "Description", "Sample map data");
    sources.Set(source, "Connect", source);
    sources.Set(source, "ReadOnly", "0");
    sources.Set(source, "ID", "Auto");
    sources.Set(source, "Attributes", std::to_string(EditableAttributes));
    sources.Set(source, "Capabilities", "15");
    sources.Set(source, "AutoConnect", "1");
    sources.Set(source, "Scales", "1,2E9,2E9");
    sources.Set(source, "Priority", "128");
    sources.Set(source, "Private", "0");
    return language.Write(program + "LANGUAGE.INI", error) && keeper.Write(program + "USERKEEPER.INI", error) &&
           sources.Write(program + "DSENROL.INI", error);
}

bool MakeTemplates(const std::string& program, std::string* error) {
    const std::string folder = DatabasesFolder(program);
    std::error_code failed;
    fs::create_directories(folder, failed);
    if (failed) return Failed(error, "cannot make " + folder + ": " + failed.message());
    for (const char* file : {"EMPTY.MDB", "TREVAST.MDB", "CONFIG.MDB", "ATTRIBS.MDB", "FORMS.MDB"})
        fs::remove(folder + file, failed);
    try {
        MDBGEN::MakeTemplateDatabases(folder);
        // A result of 0 is no error: its row has no message, so a finished import or drawing
        // reports nothing.
        auto config = platform::dao::Engine::instance().open(folder + "CONFIG.MDB");
        auto errors = config->open_recordset("Errors");
        errors->add_new();
        (*errors)["ErrorNumber"].set_value(com::Variant(std::int32_t{0}));
        (*errors)["ErrorMessage"].set_value(com::Variant::from_utf8(""));
        errors->update();
        config->close();
        // The installation's forms: each of the engine's kinds enquired in its built-in form.
        auto forms = platform::dao::Engine::instance().open(folder + "FORMS.MDB");
        auto perClass = forms->open_recordset("PerClass");
        for (const auto& [classID, form] : SampleClassForms) {
            perClass->add_new();
            (*perClass)["ClassID"].set_value(com::Variant(classID));
            (*perClass)["FormName"].set_value(com::Variant::from_utf8(form));
            perClass->update();
        }
        perClass->close();
        forms->close();
    } catch (const platform::vb::VbError& e) {
        return Failed(error, "cannot make the template databases: " + e.description());
    }
    return true;
}

bool CopyWorkingDatabases(const std::string& program, std::string* error) {
    const std::string folder = DatabasesFolder(program);
    std::error_code failed;
    // The document's working databases, until opening a document copies them itself.
    const std::string state = StateFolder(program);
    for (const char* file : {"TREVAST.MDB", "CONFIG.MDB", "ATTRIBS.MDB", "FORMS.MDB"}) {
        fs::copy_file(folder + file, state + file, fs::copy_options::overwrite_existing, failed);
        if (failed) return Failed(error, "cannot copy " + folder + file + ": " + failed.message());
    }
    // The home's start-up configuration, whose layers a new document starts from.
    fs::copy_file(folder + "CONFIG.MDB", program + "CONFIG.MDB", fs::copy_options::overwrite_existing, failed);
    if (failed) return Failed(error, "cannot copy " + folder + "CONFIG.MDB: " + failed.message());
    return true;
}

// The component check's record beside the program (start-up copies it to the temporary folder
// when the program folder is read-only), empty: the first opening records what it finds
// without a question.
bool MakeComponentsRecord(const std::string& program, std::string* error) {
    const std::string path = program + "COMPNTS.MDB";
    std::error_code failed;
    fs::remove(path, failed);
    try {
        MDBGEN::MakeComponentsDatabase(path);
    } catch (const platform::vb::VbError& e) {
        return Failed(error, "cannot make " + path + ": " + e.description());
    }
    return true;
}

// A translator's database: English alone, with no translations, so that the texts show as
// written. Start-up opens ORBELGIS.LRT from the program's folder, the units library
// UNITS.LRT from there too.
bool MakeTranslationDatabase(const std::string& path, std::string* error) {
    namespace dao = platform::dao;
    std::error_code failed;
    fs::remove(path, failed);
    try {
        auto db = dao::Engine::instance().create(path);
        dao::TableDef languages("Languages");
        languages.add_field("Language", dao::FieldType::Text, 50).add_field("LanguageID", dao::FieldType::Long);
        db->tables().append(languages);
        dao::TableDef translations("StringTranslations");
        translations.add_field("SearchString", dao::FieldType::Text, 255)
            .add_field("LanguageID1", dao::FieldType::Memo)
            .add_field("LanguageID2", dao::FieldType::Memo)
            .add_field("LanguageID3", dao::FieldType::Memo)
            .add_index(dao::IndexDef::make("StringIDX", "SearchString"));
        db->tables().append(translations);
        auto rs = db->open_recordset("Languages");
        rs->add_new();
        (*rs)["Language"].set_value(com::Variant::from_utf8("English"));
        (*rs)["LanguageID"].set_value(com::Variant(std::int32_t{1}));
        rs->update();
        rs->close();
        db->close();
    } catch (const platform::vb::VbError& e) {
        return Failed(error, "cannot make " + path + ": " + e.description());
    }
    return true;
}

// The sample's place names beside the working copy and the empty gazetteer table they fill:
// its text and positions, no index, so that every name is added.
bool MakeGazetteer(const std::string& program, const std::string& sampleFolder, std::string* error) {
    namespace dao = platform::dao;
    const fs::path from = fs::path(sampleFolder) / SamplePlacesFolder;
    const std::string to = PlacesFolder(program);
    std::error_code failed;
    fs::remove_all(to, failed);
    fs::create_directories(to, failed);
    if (failed) return Failed(error, "cannot make " + to + ": " + failed.message());
    for (const auto& entry : fs::directory_iterator(from, failed)) {
        if (!entry.is_regular_file()) continue;
        fs::copy_file(entry.path(), to + entry.path().filename().string(), fs::copy_options::overwrite_existing, failed);
        if (failed) return Failed(error, "cannot copy " + entry.path().string() + ": " + failed.message());
    }
    if (failed) return Failed(error, "cannot list " + from.string() + ": " + failed.message());
    const std::string path = GazetteerPath(program);
    fs::remove(path, failed);
    try {
        auto db = dao::Engine::instance().create(path);
        dao::TableDef table(GazetteerTable);
        table.add_field("Name", dao::FieldType::Text, 255)
            .add_field("East", dao::FieldType::Double)
            .add_field("North", dao::FieldType::Double);
        db->tables().append(table);
        db->close();
    } catch (const platform::vb::VbError& e) {
        return Failed(error, "cannot make " + path + ": " + e.description());
    }
    return true;
}

// The login's database with its one user, whose password does not expire.
bool MakeUserDatabase(const std::string& program, std::string* error) {
    const std::string path = UserDatabasePath(program);
    std::error_code failed;
    fs::remove(path, failed);
    std::string reason;
    if (!userkeeper::CreateUserDatabase(path, &reason) ||
        !userkeeper::AddUser(path, SampleUserName, SamplePassword, false, platform::vb::Now(), &reason))
        return Failed(error, "cannot make the user database " + path + ": " + reason);
    return true;
}

// The engine's own registration, looked up in the engine's library: the support libraries of
// the process answer to the same entry name, and which one a plain call reaches depends on
// the order of a program's link.
bool RegisterEngine() {
    platform::sys::NativeLibrary engine("liborbel.so");
    const auto entry = engine.isOpen() ? engine.function<com::DllRegisterServerFunction>("DllRegisterServer") : nullptr;
    return entry && SUCCEEDED(entry());
}

// Opens the working copy through the engine's map control, by member name as the program
// reaches it, and gives the document's own data source (area 1's) the Attributes that lets
// its areas be edited; the engine's default is read-only. The copy's working state goes
// afterwards, so that the program opens the document as a user's first start does. The
// engine's version text comes back for the state folder's VERSION.INF.
// The program's colouring sets: by layer, flags and deletions. Its own import gives a new
// feature a reference in each, and a row of its area's table naming the feature's layer.
constexpr std::int32_t kByLayerSet = 100, kFlagsSet = 2, kDeletionsSet = 102;
// The sample's styles become layers after the start-up configuration's own.
std::int32_t SampleLayerID(std::uint32_t style) { return 100 + static_cast<std::int32_t>(style); }

// The feature rows the sample's features get: feature ID and layer.
using FeatureRows = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Gives every feature of the opened sample the program's references for the layer of its
// style, so that the main window colours it by layer as it colours what it made itself.
FeatureRows GiveSampleReferences(const com::Late& document) {
    FeatureRows rows;
    // The sheet is a kilometre square at the origin in the engine's micro-units; the search
    // reaches half a kilometre beyond it, within the engine's 32-bit coordinates.
    const com::Late found(document.call("FeaturesIn", {com::Variant(-5e8), com::Variant(-5e8), com::Variant(2e9),
                                                       com::Variant(2e9), com::Variant(std::int32_t{0x7FFFFFFF})}));
    if (!found) return rows;
    found.call("First");
    const com::Variant none(std::int32_t{0});
    while (true) {
        const com::Variant next = found.call("Next");
        if (next.vt != com::VT_DISPATCH && next.vt != com::VT_UNKNOWN) break;
        const com::Late feature(next);
        if (!feature) break;
        const com::Late own(ENGINECALL::ObjectOf(feature.call(
            "GetProperty", {com::Variant(std::int32_t{maphost::SAMPLE_PROPERTY_SET}), com::Variant(std::int16_t{63})})));
        const auto style = own ? static_cast<std::uint32_t>(platform::vb::CLng(own.get("Reference"))) : 0u;
        bool known = false;
        for (const maphost::SampleStyleRow& row : maphost::SampleStyles()) known = known || row.id == style;
        if (!known) continue;
        const std::int32_t layer = REFPROPS_MODULE::MakeRef(REFPROPS_MODULE::RefLayer, SampleLayerID(style));
        feature.call("SetReferenceProperties",
                     {com::Variant(kByLayerSet), com::Variant(layer), com::Variant(kFlagsSet), com::Variant(layer),
                      com::Variant(kDeletionsSet),
                      com::Variant(REFPROPS_MODULE::MakeRef(REFPROPS_MODULE::RefDeletion, 0)), none, none, none,
                      none});
        // Touched, so that its quadrant is written with the new references.
        feature.call("Touch");
        rows.emplace_back(platform::vb::CLng(feature.get("ID")), SampleLayerID(style));
    }
    return rows;
}

// The document database the sample carries: the start-up configuration's layers, a layer
// for each style and a row for each feature of area 1.
bool WriteCarriedDatabase(const std::string& program, const std::string& path, const FeatureRows& rows,
                          std::string* error) {
    std::error_code failed;
    fs::copy_file(DatabasesFolder(program) + "TREVAST.MDB", path, fs::copy_options::overwrite_existing, failed);
    if (failed) return Failed(error, "cannot copy the document database to " + path + ": " + failed.message());
    try {
        auto& engine = platform::dao::Engine::instance();
        auto database = engine.open(path);
        {
            auto configuration = engine.open(DatabasesFolder(program) + "CONFIG.MDB", {.read_only = true});
            auto from = configuration->open_recordset("Layers");
            auto to = database->open_recordset("Layers");
            for (; !from->eof(); from->move_next()) {
                to->add_new();
                for (int i = 0; i < from->fields().count(); ++i) {
                    const platform::dao::Field field = from->fields().at(i);
                    platform::dao::Field target = (*to)[field.name()];
                    // The configuration's layer numbers stay: the program knows its layers by them.
                    if (target.attributes() & platform::dao::FieldDef::AutoIncrement)
                        target.claim_number(field.value());
                    else
                        target.set_value(field.value());
                }
                to->update();
            }
        }
        const auto value = [](std::int64_t n) { return std::to_string(n); };
        for (const maphost::SampleStyleRow& style : maphost::SampleStyles()) {
            const bool filled = style.fill != 15;
            const std::int32_t colour = static_cast<std::int32_t>(style.colour);
            const std::int32_t fillColour = filled ? colour : -16777216;
            database->execute(
                "INSERT INTO Layers (LayerID, Name, Code, Visible, Selectable, Hitable, Locked, SnapRequired, "
                "Enquirable, Color, FillBackcolor, FillForecolor, OutlineStyle, FillStyle, LineThickness, Export, "
                "MinVisScale, MaxVisScale, Style, Priority, Pseudo, SystemLayer) VALUES (" +
                value(SampleLayerID(style.id)) + ", '" + style.name + "', " + value(SampleLayerID(style.id)) +
                ", -1, -1, -1, 0, 0, -1, " + value(colour) + ", " + value(fillColour) + ", " + value(fillColour) +
                ", 0, " + value(style.fill) + ", " + value(style.thickness) + ", -1, 0, 0, 0, " +
                value(style.priority) + ", 0, 0)");
        }
        for (const auto& [featureID, layerID] : rows)
            database->execute("INSERT INTO Area0x00000001 (FeatureID, LayerID, StateFlags) VALUES (" +
                              value(featureID) + ", " + value(layerID) + ", 0)");
    } catch (const platform::vb::VbError& e) {
        return Failed(error, "cannot fill the document database " + path + ": " + e.description());
    }
    return true;
}

bool MakeSampleEditable(const std::string& program, const std::string& workingCopy, std::string& version,
                        std::string* error) {
    com::CoInitialize(nullptr);
    std::string reason;
    {
        com::CLSID clsid{};
        com::Ptr<com::IUnknown> control;
        if (!RegisterEngine()) {
            reason = "cannot register the engine";
        } else if (const com::HRESULT hr = com::CLSIDFromProgID(u"OrbelView.OrbelView.1", &clsid); hr != com::S_OK) {
            reason = "the engine's map control is not registered (" + std::to_string(hr) + ")";
        } else if (const com::HRESULT made = com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER,
                                                                   com::IID_IUnknown, reinterpret_cast<void**>(control.put()));
                   made != com::S_OK) {
            reason = "cannot make the engine's map control (" + std::to_string(made) + ")";
        } else {
            try {
                const com::Late face(com::Ptr<com::IDispatch>::query(control.get(), com::IID_IDispatch));
                const com::Late view(face.get("View"));
                const com::Late document(view.get("Document"));
                version = platform::vb::CStr(document.get("Version"));
                document.call("SetIniFileName", {com::Variant::from_utf8(workingCopy + maphost::SAMPLE_SETTINGS)});
                // The sample's own set, to read each feature's style, and the program's.
                for (const std::int32_t set : {maphost::SAMPLE_PROPERTY_SET, kFlagsSet, kByLayerSet, kDeletionsSet})
                    document.call("RegisterPropertySet", {com::Variant(set)});
                document.call("CommitPropertySets");
                const std::string path = workingCopy + maphost::SAMPLE_DOCUMENT;
                document.call("OpenDocument", {com::Variant::from_utf8(path)});
                const com::Late source(document.call("DatasourceFor", {com::Variant(std::int32_t{1})}));
                if (!source) {
                    reason = "the document " + path + " did not open";
                } else {
                    source.put("Attributes", com::Variant(EditableAttributes));
                    const std::string carried = CarriedDatabasePath(program);
                    if (WriteCarriedDatabase(program, carried, GiveSampleReferences(document), &reason))
                        document.call("UpdateDocument", {com::Variant::from_utf8(carried)});
                }
            } catch (const com::ComError& e) {
                reason = "the engine failed on the working copy: " + e.description();
            }
        }
    }
    com::CoUninitialize();
    if (!reason.empty()) return Failed(error, reason);
    return true;
}

}  // namespace

bool MakeRunHome(const std::string& programFolder, const std::string& sampleFolder, std::string* error) {
    const std::string program = WithSeparator(platform::sys::absolutePath(programFolder).string());
    const std::string working = WorkingCopyFolder(program);
    const fs::path start = fs::current_path();
    // The copy is entered so that the sample's settings find its files; we go back after.
    std::string version;
    bool made = MakeTemplates(program, error) &&
                maphost::PrepareWorkingCopy(platform::sys::absolutePath(sampleFolder), working, error) &&
                MakeSampleEditable(program, working, version, error);
    std::error_code failed;
    fs::current_path(start, failed);
    if (!made) return false;
    // The engine's working state of that open goes: the program's state folder starts empty
    // but for the working databases.
    const std::string state = StateFolder(program);
    fs::remove_all(state, failed);
    fs::create_directories(state, failed);
    if (failed) return Failed(error, "cannot make " + state + ": " + failed.message());
    // The state was written by this program's engine: the opening does not ask about the version.
    if (!(std::ofstream(state + "VERSION.INF", std::ios::binary) << version << "\r\n"))
        return Failed(error, "cannot write " + state + "VERSION.INF");
    // The toolbars' configuration and bitmaps lie with the databases, where the main window
    // looks for them.
    return CopyWorkingDatabases(program, error) && BARSGEN::WriteDefaultToolbars(DatabasesFolder(program), error) &&
           MakeUserDatabase(program, error) && MakeGazetteer(program, sampleFolder, error) &&
           MakeTranslationDatabase(program + "ORBELGIS.LRT", error) &&
           MakeTranslationDatabase(program + "UNITS.LRT", error) &&
           MakeComponentsRecord(program, error) && WriteMainIni(program, error) && WriteSmallInis(program, error);
}

}  // namespace RUNHOME
