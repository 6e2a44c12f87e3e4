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

bool MakeDatabases(const std::string& program, std::string* error) {
    const std::string folder = DatabasesFolder(program);
    std::error_code failed;
    fs::create_directories(folder, failed);
    if (failed) return Failed(error, "cannot make " + folder + ": " + failed.message());
    for (const char* file : {"EMPTY.MDB", "TREVAST.MDB", "CONFIG.MDB", "ATTRIBS.MDB"}) fs::remove(folder + file, failed);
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
    } catch (const platform::vb::VbError& e) {
        return Failed(error, "cannot make the template databases: " + e.description());
    }
    // The document's working databases, until opening a document copies them itself.
    const std::string state = StateFolder(program);
    for (const char* file : {"TREVAST.MDB", "CONFIG.MDB", "ATTRIBS.MDB"}) {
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
bool MakeSampleEditable(const std::string& workingCopy, std::string& version, std::string* error) {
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
                const std::string path = workingCopy + maphost::SAMPLE_DOCUMENT;
                document.call("OpenDocument", {com::Variant::from_utf8(path)});
                const com::Late source(document.call("DatasourceFor", {com::Variant(std::int32_t{1})}));
                if (!source) {
                    reason = "the document " + path + " did not open";
                } else {
                    source.put("Attributes", com::Variant(EditableAttributes));
                    document.call("UpdateDocument", {com::Variant::from_utf8("")});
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
    bool made = maphost::PrepareWorkingCopy(platform::sys::absolutePath(sampleFolder), working, error) &&
                MakeSampleEditable(working, version, error);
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
    return MakeDatabases(program, error) && BARSGEN::WriteDefaultToolbars(DatabasesFolder(program), error) &&
           MakeUserDatabase(program, error) && MakeTranslationDatabase(program + "ORBELGIS.LRT", error) &&
           MakeTranslationDatabase(program + "UNITS.LRT", error) &&
           MakeComponentsRecord(program, error) && WriteMainIni(program, error) && WriteSmallInis(program, error);
}

}  // namespace RUNHOME
