/*
 * Keeps named layer schemes in the configuration database, each as a row in LayerSchemes and a
 * table of its own with a copy of the Layers rows. LayerSchemeTableName gives the table's name
 * everywhere, so row and table are tied by name alone. Creating and deleting change both within
 * one transaction, while saving replaces only the table. The schemes can also be carried over to
 * the start-up database, replacing the ones there.
 */
#include "vanilla/themes/SCHEMES_MODULE.h"

#include <memory>
#include <string>
#include <vector>

#include "lib/string/STRING_MODULE.h"
#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace SCHEMES_MODULE {

namespace dao = platform::dao;
using platform::com::Variant;

// One statement for all rows: the default scheme becomes current and every other stops being so.
// With no default row, none is current afterwards.
void ResetCurrentLayerScheme() { DBMGR_MODULE::ConfigDB->execute("UPDATE LayerSchemes SET IsCurrent = IsDefault"); }

// The names in one text, each followed by \x01: schemes Day and Night give "Day\x01Night\x01". No
// schemes give an empty text.
std::string GetLayerSchemes() {
    std::string names;
    auto schemes = DBMGR_MODULE::ConfigDB->open_recordset("SELECT Name FROM LayerSchemes", dao::Database::Kind::Snapshot,
                                                          dao::Database::None);
    for (; !schemes->eof(); schemes->move_next()) {
        const Variant name((*schemes)["Name"].value());
        if (name.vt == platform::com::VT_BSTR) names += platform::vb::CStr(name);
        names += '\x01';
    }
    schemes->close();
    return names;
}

// For "Day" this is "LayerScheme: Day", or "[LayerScheme: Day]" when bracketed. The plain form is
// the one to look up among the tables or to pass to quote_name.
std::string LayerSchemeTableName(const std::string& name, bool bracketed) {
    return bracketed ? "[LayerScheme: " + name + "]" : "LayerScheme: " + name;
}

// Goes through every scheme's table, so that a layer renamed in the document is still found by its
// new name in the schemes.
void RenameLayerInSchemes(const std::string& oldName, const std::string& newName) {
    std::string schemes = GetLayerSchemes();
    while (!schemes.empty()) {
        // Token2 also takes the name off the front of schemes, which is what ends the loop.
        const std::string scheme = stringlib::Token2(schemes, "\x01");
        const std::string table = dao::quote_name(LayerSchemeTableName(scheme, false));
        // Rows already under the new name go first, so that the renamed row does not end up beside
        // another of that name. [NewName] is no column, so the engine takes it as a parameter, set
        // on the next line.
        auto remove = DBMGR_MODULE::ConfigDB->query("DELETE FROM " + table + " WHERE Name = [NewName]");
        remove->set_param("NewName", Variant::from_utf8(newName));
        remove->execute();
        auto rename = DBMGR_MODULE::ConfigDB->query("UPDATE " + table + " SET Name = [NewName] WHERE Name = [OldName]");
        rename->set_param("NewName", Variant::from_utf8(newName));
        rename->set_param("OldName", Variant::from_utf8(oldName));
        rename->execute();
    }
}

namespace {

// The scheme names of a LayerSchemes table.
std::vector<std::string> SchemeNames(dao::Database& database) {
    std::vector<std::string> names;
    auto schemes = database.open_recordset("SELECT Name FROM LayerSchemes", dao::Database::Kind::Snapshot,
                                           dao::Database::None);
    for (; !schemes->eof(); schemes->move_next()) {
        const Variant name((*schemes)["Name"].value());
        // A Null name is passed over, as no table name can be made from it.
        if (name.vt == platform::com::VT_BSTR) names.push_back(platform::vb::CStr(name));
    }
    schemes->close();
    return names;
}

// A file name as an SQL text.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    // Doubles each apostrophe, so that one in a folder name does not end the text early: it's.mdb
    // becomes 'it''s.mdb'.
    for (const char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

// Works in two stages: the start-up database is opened and cleared of its schemes, then closed,
// and the document's database writes its own rows and tables into that file.
void SaveColourSchemesToStartupDB() {
    dao::Database& document = DBMGR_MODULE::Opened(DBMGR_MODULE::ConfigDB);
    const std::vector<std::string> schemes = SchemeNames(document);
    const std::string startup = Quoted(DBMGR_MODULE::StartupConfigPath);
    {
        std::shared_ptr<dao::Database> standard = dao::Engine::instance().workspace().open(DBMGR_MODULE::StartupConfigPath);
        // Closes the start-up database at the end of the block, also when a statement throws, and
        // before the copies below write to the same file. resumeNext keeps an error in closing
        // from leaving the destructor.
        struct Close {
            std::shared_ptr<dao::Database>& database;
            ~Close() { platform::vb::resumeNext([&] { database->close(); }); }
        } close{standard};
        // The tables of the start-up database's own schemes, and of the names about to come.
        std::vector<std::string> gone = SchemeNames(*standard);
        // A name in both lists comes up twice; the check before each drop covers that, and names
        // that have no table.
        gone.insert(gone.end(), schemes.begin(), schemes.end());
        for (const std::string& name : gone)
            if (standard->tables().contains(LayerSchemeTableName(name, false)))
                standard->execute("DROP TABLE " + dao::quote_name(LayerSchemeTableName(name, false)));
        standard->execute("DELETE FROM LayerSchemes");
    }
    // Run on the document's database, each copy names the start-up file for itself.
    document.execute("INSERT INTO LayerSchemes IN " + startup + " SELECT * FROM LayerSchemes");
    for (const std::string& name : schemes) {
        const std::string table = dao::quote_name(LayerSchemeTableName(name, false));
        // A scheme without a table is carried over as its row only.
        if (!document.tables().contains(LayerSchemeTableName(name, false))) continue;
        // SELECT INTO creates its target and fails if the table is there already, hence the drops
        // above.
        document.execute("SELECT * INTO " + table + " IN " + startup + " FROM " + table);
    }
}

namespace {

// Whether a LayerSchemes row has that name (the name bound, never spliced into the text).
bool SchemeExists(const std::string& name) {
    // Fills the one ? in the query.
    const Variant given[] = {Variant::from_utf8(name)};
    auto row = DBMGR_MODULE::Opened(DBMGR_MODULE::ConfigDB)
                   .open_recordset("SELECT Name FROM LayerSchemes WHERE Name = ?", dao::Database::Kind::Dynaset,
                                   dao::Database::None, given);
    const bool found = !row->eof();
    row->close();
    return found;
}

// The scheme's table replaced by a copy of the Layers rows, inside the caller's transaction.
void CopyLayersInto(const std::string& name) {
    dao::Database& config = DBMGR_MODULE::Opened(DBMGR_MODULE::ConfigDB);
    const std::string table = LayerSchemeTableName(name, false);
    // The old copy has to go first, since SELECT INTO makes the table itself. A new scheme usually
    // has none yet.
    if (config.tables().contains(table)) config.execute("DROP TABLE " + dao::quote_name(table));
    // Runs on the database that holds Layers and names the configuration file as the target, so
    // the rows cross from one to the other in a single statement.
    LAYERS_MODULE::LayersDatabase().execute("SELECT * INTO " + dao::quote_name(table) + " IN " +
                                            Quoted(DBMGR_MODULE::ConfigPath) + " FROM Layers");
}

// The body in one transaction of the default workspace, rolled back on a failure.
template <class F>
void InTransaction(const char* tag, F&& body) {
    // Outside the try: if the transaction does not start, there is nothing to roll back.
    TREVAST_MODULE::ObBeginTrans(tag);
    try {
        body();
        // Inside the try, so a failing commit is rolled back as well.
        TREVAST_MODULE::ObCommitTrans(tag);
    } catch (...) {
        // An error in the rollback is swallowed, so that the caller gets the one that caused it.
        platform::vb::resumeNext([&] { TREVAST_MODULE::ObRollback(tag); });
        throw;
    }
}

constexpr std::int16_t kExclamation = 48;

}  // namespace

// Returns an empty name and locked 0 when no scheme is current. Locked is given as a Basic truth
// value, -1 or 0.
std::string GetCurrentLayerScheme(std::int16_t& locked) {
    locked = 0;
    std::string name;
    auto current = DBMGR_MODULE::Opened(DBMGR_MODULE::ConfigDB)
                       .open_recordset("SELECT Name, IsLocked FROM LayerSchemes WHERE IsCurrent",
                                       dao::Database::Kind::Dynaset, dao::Database::None);
    if (!current->eof()) {
        const Variant value((*current)["Name"].value());
        if (value.vt == platform::com::VT_BSTR) name = platform::vb::CStr(value);
        const Variant lock((*current)["IsLocked"].value());
        // Null is tested before CBool gets the value, and counts as not locked.
        locked = lock.vt != platform::com::VT_NULL && platform::vb::CBool(lock) ? std::int16_t{-1} : std::int16_t{0};
    }
    current->close();
    return name;
}

// One update over all rows keeps at most the named scheme current and touches no other lock. With
// Day current and locked, SetLayerScheme("Night", false) leaves Day locked but not current, and
// Night current and unlocked. A name without a row leaves no scheme current.
void SetLayerScheme(const std::string& name, bool locked) {
    auto update = DBMGR_MODULE::Opened(DBMGR_MODULE::ConfigDB)
                      .query("UPDATE LayerSchemes SET IsCurrent = (Name = [SchemeName]), "
                             "IsLocked = IIf(Name = [SchemeName], [Locked], IsLocked)");
    update->set_param("SchemeName", Variant::from_utf8(name));
    update->set_param("Locked", Variant(locked));
    update->execute();
}

// Returns false after a message if the name is taken. The new scheme is neither current, default
// nor locked; SetLayerScheme makes it current.
bool NewLayerScheme(const std::string& name) {
    if (SchemeExists(name)) {
        TREVAST_MODULE::MsgBoxSub("Layer scheme '" + name + "' already exists.", kExclamation);
        return false;
    }
    // Row and table come together: if copying the layers fails, the row is rolled back too.
    InTransaction("SCHEMES::NewLayerScheme", [&] {
        auto insert = DBMGR_MODULE::Opened(DBMGR_MODULE::ConfigDB)
                          .query("INSERT INTO LayerSchemes (Name, IsCurrent, IsDefault, IsLocked) "
                                 "VALUES ([SchemeName], False, False, False)");
        insert->set_param("SchemeName", Variant::from_utf8(name));
        insert->execute();
        CopyLayersInto(name);
    });
    return true;
}

// Overwrites the scheme's stored layers with the present ones; its row in LayerSchemes and the
// flags there stay as they are.
void SaveLayerScheme(const std::string& name) {
    InTransaction("SCHEMES::SaveLayerScheme", [&] { CopyLayersInto(name); });
}

// Refuses the current scheme with a message and returns false. Otherwise it returns true, also
// when no row had that name.
bool DeleteLayerScheme(const std::string& name) {
    std::int16_t locked = 0;
    const std::string current = GetCurrentLayerScheme(locked);
    // Compared without regard to case, so "DAY" is refused while "Day" is current. With no current
    // scheme, nothing is refused.
    if (!current.empty() && platform::vb::UCase(current) == platform::vb::UCase(name)) {
        TREVAST_MODULE::MsgBoxSub("Cannot delete the current layer scheme", kExclamation);
        return false;
    }
    InTransaction("SCHEMES::DeleteLayerScheme", [&] {
        dao::Database& config = DBMGR_MODULE::Opened(DBMGR_MODULE::ConfigDB);
        auto remove = config.query("DELETE FROM LayerSchemes WHERE Name = [SchemeName]");
        remove->set_param("SchemeName", Variant::from_utf8(name));
        remove->execute();
        const std::string table = LayerSchemeTableName(name, false);
        // A scheme may have no table, and dropping a missing one would fail and roll back the
        // deleted row.
        if (config.tables().contains(table)) config.execute("DROP TABLE " + dao::quote_name(table));
    });
    return true;
}

}  // namespace SCHEMES_MODULE
