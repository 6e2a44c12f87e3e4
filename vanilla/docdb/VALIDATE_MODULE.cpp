#include "vanilla/docdb/VALIDATE_MODULE.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/com/late.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace VALIDATE_MODULE {

namespace dao = platform::dao;
namespace vb = platform::vb;
namespace com = platform::com;
using com::Variant;

std::string ValidateLogFile;
bool ValidateChangesLogged = false;
DBMGR_MODULE::DatabasePtr CoreFeatureDB{};
std::int32_t ValidationTotal = 0;
std::set<std::int32_t> UncheckedAreas;

namespace validate_detail {

constexpr std::int16_t kInformation = 64;
constexpr std::int16_t kExclamation = 48;
// The general sort order: core.mdb holds numbers only, so no language's order is wanted.
constexpr const char* kGeneralLocale = ";LANGID=0x0809;CP=1252;COUNTRY=0";
constexpr const char* kFeaturesTable = "Features";
constexpr const char* kCoreIndex = "Index1";
constexpr const char* kFeatureIndex = "FeatureIDIDX";
constexpr const char* kBuildTag = "VALIDATE_MODULE::BuildCoreFeatureDatabase";
constexpr const char* kCheckTag = "VALIDATE_MODULE::Check";

using AREAS_MODULE::LoadedArea;
using AREAS_MODULE::LoadedAreas;

std::unique_ptr<dao::Recordset> OpenFeatureTable(std::int32_t areaID) {
    return AREAS_MODULE::AreaTableDatabase(areaID).open_recordset(AREAS_MODULE::AreaTableName(areaID));
}

long AreaRowCount(std::int32_t areaID) {
    auto table = OpenFeatureTable(areaID);
    const long n = table->record_count();
    table->close();
    return n;
}

// The percentage as a whole number (halves to even), at most 100; a total of 0 counts as done.
void ShowValidateProgress(long done, long total) {
    double percent = total > 0 ? static_cast<double>(done) * 100.0 / static_cast<double>(total) : 100.0;
    if (percent > 100.0) percent = 100.0;
    PLEASEWAIT_MODULE::PleaseWaitProgress(static_cast<std::int16_t>(std::nearbyint(percent)));
}

// Runs a check inside one transaction, committed whatever happens: every change stands as
// it was made, as without one, but the files are locked once instead of once per row.
template <class Body>
void InOneTransaction(Body body) {
    TREVAST_MODULE::ObBeginTrans(kCheckTag);
    try {
        body();
    } catch (...) {
        vb::resumeNext([] { TREVAST_MODULE::ObCommitTrans(kCheckTag); });
        throw;
    }
    TREVAST_MODULE::ObCommitTrans(kCheckTag);
}

bool DatabaseIsOpen(const DBMGR_MODULE::DatabasePtr& db) { return db && db->is_open(); }

void CloseCoreFeatureDB() {
    if (CoreFeatureDB) vb::resumeNext([] { CoreFeatureDB->close(); });
    CoreFeatureDB.reset();
}

void OpenCoreFeatureDB() {
    if (!DatabaseIsOpen(CoreFeatureDB)) CoreFeatureDB = dao::Engine::instance().open(CoreFeatureDBPath());
}

// The engine's SQL literal of a path, for IN 'path'.
std::string PathLiteral(const std::string& path) {
    std::string out = "'";
    for (const char c : path) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Writes core's rows through two kept statements: one of kBatch rows (what a statement costs
// of its own, several times a row's, is paid once per batch) and one of a single row for
// the rest of an area's ids.
constexpr std::size_t kBatch = 16;
class Inserts {
public:
    explicit Inserts(dao::Database& core) {
        std::string declared = "PARAMETERS pArea Long", rows;
        for (std::size_t i = 0; i < kBatch; ++i) {
            names_[i] = 'p' + std::to_string(i);
            declared += ", ";
            declared += names_[i];
            declared += " Long";
            rows += i ? " UNION ALL SELECT pArea, " : "SELECT pArea, ";
            rows += names_[i];
        }
        batch_ = core.query(declared + "; INSERT INTO Features (AreaID, FeatureID) " + rows);
        one_ = core.query(
            "PARAMETERS pArea Long, p0 Long; INSERT INTO Features (AreaID, FeatureID) VALUES (pArea, p0)");
    }
    void write(std::int32_t areaID, const std::vector<std::int32_t>& ids) {
        batch_->set_param("pArea", Variant(areaID));
        one_->set_param("pArea", Variant(areaID));
        std::size_t at = 0;
        for (; at + kBatch <= ids.size(); at += kBatch) {
            for (std::size_t i = 0; i < kBatch; ++i) batch_->set_param(names_[i], Variant(ids[at + i]));
            batch_->execute();
        }
        for (; at < ids.size(); ++at) {
            one_->set_param("p0", Variant(ids[at]));
            one_->execute();
        }
    }

private:
    std::array<std::string, kBatch> names_;
    std::unique_ptr<dao::Query> batch_, one_;
};

// Copies the engine's ids of one area into Features through `insert`; False when they cannot
// be read (the area is then left out of both checks, and nothing of it is written). The ids
// are read first and written in order, each once.
bool CopyAreaFeatureIDs(Inserts& insert, std::int32_t areaID, long& written, long total) {
    std::vector<std::int32_t> read;
    try {
        const com::Late ids = ENGINECALL::Engine([&] {
            const com::Late document(TREVAST_MODULE::MapDocument);
            return ENGINECALL::ObjectOf(document.call("AreaFIDs", {Variant(areaID)}));
        });
        // No list: the engine holds no feature of the area.
        if (!ids) return true;
        std::int32_t id = 0, count = 0;
        // Next is looked up once: the list answers it for every id.
        com::DISPID next = 0;
        const auto nextID = [&] {
            return vb::CLng(ids.invoke(next, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, {}, nullptr));
        };
        ENGINECALL::Engine([&] {
            ids.call("First");
            next = ids.id_of("Next");
            id = nextID();
            count = vb::CLng(ids.get("Count"));
        });
        read.reserve(static_cast<std::size_t>(std::max(count, 0)));
        for (std::int32_t i = 0; i < count; ++i) {
            read.push_back(id);
            ++written;
            if (written % 50 == 0) ShowValidateProgress(written, total);
            ENGINECALL::Engine([&] { id = nextID(); });
        }
    } catch (const vb::VbError&) {
        return false;
    }
    // An id the engine gave twice is one row of core.
    std::sort(read.begin(), read.end());
    read.erase(std::unique(read.begin(), read.end()), read.end());
    try {
        insert.write(areaID, read);
    } catch (const vb::VbError&) {
        return false;
    }
    return true;
}

// What SQLite answers for a walk: one text of an item per row walked, joined with ","s (no
// rows: Null), so that the rows come as one answer instead of a copy each. `walked` is the
// select of the rows in the walk's order (group_concat keeps a sub-query's order: SQLite never
// merges an ordered sub-query into an aggregate), `found` the select of the other side's ids.
// A row found is an empty item, any other its FeatureID as the run time reads it as a Long (a
// text that is no number raises there, as it did in the walk), a Null "N".
std::string WalkText(const std::string& found, const std::string& walked) {
    return "SELECT group_concat(CASE WHEN FeatureID IN (" + found +
           ") THEN '' ELSE Nz(CLng(FeatureID), 'N') END, ',') FROM (" + walked + ")";
}

// The items of a walk's text in order.
class RowItems {
public:
    RowItems(dao::Database& db, const std::string& sql, std::span<const Variant> parameters) {
        auto answer = db.open_recordset(sql, dao::Database::Kind::Dynaset, dao::Database::None, parameters);
        const Variant joined = answer->fields().at(0).value();
        answer->close();
        if (VALUE_MODULE::IsNullOrEmpty(joined)) return;
        text_ = vb::CStr(joined);
        more_ = true;
    }
    bool next(std::string_view& item) {
        if (!more_) return false;
        const std::size_t end = std::min(text_.find(',', at_), text_.size());
        item = std::string_view(text_).substr(at_, end - at_);
        more_ = end < text_.size();
        at_ = end + 1;
        return true;
    }

private:
    std::string text_;
    std::size_t at_ = 0;
    bool more_ = false;
};

// A FeatureID item; a Null one is the run time's error for a Null read as a Long.
std::int32_t ItemID(std::string_view item) {
    if (item == "N") vb::raise(vb::err::InvalidNull);
    std::int32_t id = 0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), id);
    if (error != std::errc() || end != item.data() + item.size()) vb::raise(vb::err::TypeMismatch);
    return id;
}

// Gives the progress of every 100th row examined up to `examined`, as a walk that counted
// each row would have given it.
void ShowHundredsUpTo(long& shown, long examined, long total) {
    for (long next = (shown / 100 + 1) * 100; next <= examined; next += 100) ShowValidateProgress(next, total);
    shown = examined;
}

}  // namespace validate_detail

using namespace validate_detail;

std::string CoreFeatureDBPath() { return TREVAST_MODULE::HomeDir + "core.mdb"; }

void ValidateLogPath() { ValidateLogFile = TREVAST_MODULE::HomeDir + "validate.log"; }

void ResetValidateLog() {
    ValidateLogPath();
    std::error_code ec;
    const std::filesystem::path log = platform::sys::fromText(ValidateLogFile);
    if (!std::filesystem::remove(log, ec) && ec && std::filesystem::exists(log))
        vb::Err().Raise(vb::err::PathFileAccess, "VALIDATE_MODULE", {});
    ValidateChangesLogged = false;
}

void LogValidateLine(std::string_view text) {
    std::ofstream out(platform::sys::fromText(ValidateLogFile), std::ios::app | std::ios::binary);
    if (out) {
        out << text << "\r\n";
        out.close();
    }
    if (!out) vb::Err().Raise(vb::err::PathFileAccess, "VALIDATE_MODULE", {});
    ValidateChangesLogged = true;
}

void BuildCoreFeatureDatabase() {
    DeleteCoreFeatureDatabase();
    UncheckedAreas.clear();

    // An area whose table cannot be read contributes no rows and is checked in neither
    // direction.
    std::vector<LoadedArea> areas;
    vb::resumeNext([&] { areas = LoadedAreas(); });
    long total = 0;
    for (const LoadedArea& area : areas)
        if (!vb::resumeNext([&] { total += AreaRowCount(area.id); })) UncheckedAreas.insert(area.id);

    // core.mdb that cannot be made or filled stops the validation here: a check against an
    // empty core would take every row for one the engine lacks.
    CoreFeatureDB = dao::Engine::instance().create(CoreFeatureDBPath(), kGeneralLocale);
    dao::TableDef table(kFeaturesTable);
    table.add_field("AreaID", dao::FieldType::Long);
    table.add_field("FeatureID", dao::FieldType::Long);
    CoreFeatureDB->tables().append(table);
    Inserts insert(*CoreFeatureDB);

    PLEASEWAIT_MODULE::PleaseWaitBegin(STDFMT_MODULE::StdFmtMsg("Creating database of core features"));

    // One transaction: a commit per row would write the file 100,000 times over.
    TREVAST_MODULE::ObBeginTrans(kBuildTag);
    try {
        long written = 0;
        for (const LoadedArea& area : areas) {
            if (UncheckedAreas.contains(area.id)) continue;
            if (!CopyAreaFeatureIDs(insert, area.id, written, total)) UncheckedAreas.insert(area.id);
        }
        // The index is built once the rows are in: kept up row by row (with the checks of
        // its keys) it cost more than the rows themselves.
        CoreFeatureDB->tables().find(kFeaturesTable).append_index(
            dao::IndexDef::make(kCoreIndex, "AreaID;FeatureID", true, true));
        TREVAST_MODULE::ObCommitTrans(kBuildTag);
    } catch (...) {
        vb::resumeNext([] { TREVAST_MODULE::ObRollback(kBuildTag); });
        throw;
    }
    CloseCoreFeatureDB();
}

void CheckDatabaseAgainstCore() {
    // With the document database closed there is nothing to check against.
    if (!DatabaseIsOpen(DBMGR_MODULE::TrevastDB)) vb::raise(vb::err::ObjectNotSet);
    OpenCoreFeatureDB();

    std::vector<LoadedArea> areas;
    for (LoadedArea& area : LoadedAreas())
        if (!UncheckedAreas.contains(area.id)) areas.push_back(std::move(area));
    ValidationTotal = 0;
    for (const LoadedArea& area : areas) ValidationTotal += static_cast<std::int32_t>(AreaRowCount(area.id));

    PLEASEWAIT_MODULE::PleaseWaitCaption(STDFMT_MODULE::StdFmtMsg("Checking Database against Core"));
    const std::string core = PathLiteral(CoreFeatureDBPath());
    long examined = 0, shown = 0;
    InOneTransaction([&] {
        for (const LoadedArea& area : areas) {
            // SQLite tells which rows core lacks, in the table's stored order (by rowid, as
            // the table walks without an index). Only those rows are looked at here, through
            // the table (found by their unique FeatureID); the items before each count for the
            // progress.
            const std::array<Variant, 1> key{Variant(area.id)};
            const std::string name = dao::quote_name(AREAS_MODULE::AreaTableName(area.id));
            RowItems items(AREAS_MODULE::AreaTableDatabase(area.id),
                           WalkText("SELECT FeatureID FROM Features IN " + core + " WHERE AreaID = ?",
                                    "SELECT FeatureID FROM " + name + " ORDER BY rowid"),
                           key);
            std::unique_ptr<dao::Recordset> table;
            for (std::string_view item; items.next(item); ++examined) {
                if (item.empty()) continue;
                const std::int32_t featureID = ItemID(item);
                if (COMPOUND_MODULE::FeatureIsCompound(area.id, featureID)) continue;
                ShowHundredsUpTo(shown, examined, ValidationTotal);
                if (!table) {
                    table = OpenFeatureTable(area.id);
                    table->set_index(kFeatureIndex);
                }
                if (table->seek("=", Variant(featureID))) {
                    const Variant flags = (*table)["StateFlags"].value();
                    const bool deleted = !VALUE_MODULE::IsNullOrEmpty(flags) && (vb::CLng(flags) & 0x8000) != 0;
                    if (!deleted) {
                        LogValidateLine("Feature " + std::to_string(featureID) + " in Area " +
                                        std::to_string(area.id) + " (" + area.name +
                                        ") found in database but not in core. Removed.");
                        table->remove();
                    }
                }
                ShowValidateProgress(examined, ValidationTotal);
            }
            if (table) table->close();
            ShowHundredsUpTo(shown, examined, ValidationTotal);
        }
    });
    CloseCoreFeatureDB();
}

void CheckCoreAgainstDatabase() {
    OpenCoreFeatureDB();
    std::vector<LoadedArea> areas = LoadedAreas();
    if (areas.empty()) {
        CloseCoreFeatureDB();
        PLEASEWAIT_MODULE::PleaseWaitEnd();
        return;
    }
    PLEASEWAIT_MODULE::PleaseWaitCaption(STDFMT_MODULE::StdFmtMsg("Checking Core against Database"));
    const std::string core = PathLiteral(CoreFeatureDBPath());
    long examined = 0, shown = 0;
    InOneTransaction([&] {
        for (const LoadedArea& area : areas) {
            if (UncheckedAreas.contains(area.id)) continue;
            dao::Database& db = AREAS_MODULE::AreaTableDatabase(area.id);
            const std::string name = dao::quote_name(AREAS_MODULE::AreaTableName(area.id));
            auto table = OpenFeatureTable(area.id);
            table->set_index(kFeatureIndex);
            // Core's ids of the area in order, read inside the transaction: SQLite tells which
            // the table lacks, the rows are added here.
            const std::array<Variant, 1> key{Variant(area.id)};
            RowItems items(db,
                           WalkText("SELECT FeatureID FROM " + name,
                                    "SELECT FeatureID FROM Features IN " + core +
                                        " WHERE AreaID = ? ORDER BY FeatureID"),
                           key);
            for (std::string_view item; items.next(item); ++examined) {
                if (item.empty()) continue;
                ShowHundredsUpTo(shown, examined, ValidationTotal);
                const std::int32_t featureID = ItemID(item);
                table->add_new();
                (*table)["FeatureID"].set_value(Variant(featureID));
                (*table)["LayerID"].set_value(Variant(LAYERS_MODULE::ConstructionsLayerID));
                table->update();
                LogValidateLine("Feature " + std::to_string(featureID) + " in area " + std::to_string(area.id) + " (" +
                                area.name + ") found in core but not in database. Added.");
                ShowValidateProgress(examined, ValidationTotal);
            }
            table->close();
            ShowHundredsUpTo(shown, examined, ValidationTotal);
        }
    });
    PLEASEWAIT_MODULE::PleaseWaitEnd();
    CloseCoreFeatureDB();
}

void DeleteCoreFeatureDatabase() {
    CloseCoreFeatureDB();
    const std::filesystem::path core = platform::sys::fromText(CoreFeatureDBPath());
    std::error_code ec;
    if (!std::filesystem::remove(core, ec) && ec && std::filesystem::exists(core))
        vb::Err().Raise(vb::err::PathFileAccess, "VALIDATE_MODULE", {});
}

void ValidateDocument() {
    auto report = [](const std::string& description) {
        TREVAST_MODULE::MsgBoxSub(
            STDFMT_MODULE::StdFmtMsg("An error has occurred in ValidateDocument: ^1", {Variant::from_utf8(description)}),
            kExclamation);
    };
    // A closed document database: nothing is opened, nothing changed, not even the last log.
    if (!DatabaseIsOpen(DBMGR_MODULE::TrevastDB)) {
        report(vb::VbError(vb::err::ObjectNotSet).description());
        return;
    }
    try {
        ResetValidateLog();
        BuildCoreFeatureDatabase();
        CheckDatabaseAgainstCore();
        CheckCoreAgainstDatabase();
        DeleteCoreFeatureDatabase();
    } catch (const vb::VbError& e) {
        vb::resumeNext([] { PLEASEWAIT_MODULE::PleaseWaitEnd(); });
        vb::resumeNext([] { DeleteCoreFeatureDatabase(); });
        UncheckedAreas.clear();
        report(e.description());
        return;
    }
    UncheckedAreas.clear();
    if (ValidateChangesLogged)
        TREVAST_MODULE::MsgBoxSub(
            STDFMT_MODULE::StdFmtMsg("Changes have been made to synchronise the core and database.^nSee '^1' for details",
                                     {Variant::from_utf8(ValidateLogFile)}),
            kInformation);
    else
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("No errors detected. Core and Database synchronized."),
                                  kInformation);
}

}  // namespace VALIDATE_MODULE
