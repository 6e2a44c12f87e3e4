/*
 * Adds and clears rows of the Stations table and deletes a station's Observations rows, keeping
 * the map's undo object informed along the way. A row is found by its AreaID and FeatureID pair,
 * while observations hang on the StationID stored in that row. Adding and clearing work through
 * the shared StationsTable recordset, so a failed add or edit drops its pending row before the
 * error travels on. Deleting observations uses queries of its own and leaves that recordset alone.
 */
#include "vanilla/host/STATIONS_MODULE.h"

#include <array>
#include <string>

#include "platform/com/late.h"
#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace STATIONS_MODULE {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Late;
using com::Variant;
using DBMGR_MODULE::Opened;

namespace {

// Fetched afresh from the current map document on each call; callers hold the result in a local so
// that all their calls reach the same undo object.
Late StationsUndoManager() {
    return ENGINECALL::Engine([] { return Late(Late(TREVAST_MODULE::MapDocument).get("Undo")); });
}

// The next provisional station number: one below the lowest when that is negative, else -1.
std::int32_t StationsNextProvisionalID(dao::Database& db) {
    // A dynaset reads on the handle's connection, so a row added in the open transaction counts.
    auto lowest = db.open_recordset("SELECT MIN(StationID) AS Lowest FROM Stations", dao::Database::Kind::Dynaset);
    // MIN over an empty table still yields one row, holding Null, so Null and a missing row both
    // have to lead to -1.
    const Variant value = lowest->eof() ? Variant() : (*lowest)["Lowest"].value();
    lowest->close();
    if (value.vt == com::VT_NULL || value.vt == com::VT_EMPTY) return -1;
    const std::int32_t smallest = vb::CLng(value);
    // A lowest of -3 gives -4; a lowest of 0 or 12 gives -1, as no provisional number is in use
    // then.
    return smallest < 0 ? smallest - 1 : -1;
}

// The index has to be chosen before the seek, and the key values follow its column order, area
// first. On true the found row is the recordset's current one, which the caller then reads and
// edits.
bool StationsSeek(dao::Recordset& stations, std::int32_t areaID, std::int32_t featureID) {
    stations.set_index("FeatureUIDIDX");
    return stations.seek("=", Variant(areaID), Variant(featureID));
}

}  // namespace

void AddToStations(std::int32_t areaID, std::int32_t featureID) {
    dao::Database& db = Opened(DBMGR_MODULE::TrevastDB);
    dao::Recordset& stations = Opened(DBMGR_MODULE::StationsTable);
    // Worked out before add_new, so no row is pending on the shared recordset while the query
    // runs.
    const std::int32_t stationID = StationsNextProvisionalID(db);
    stations.add_new();
    try {
        auto set = [&](const char* field, const Variant& value) { stations[field].set_value(value); };
        set("AreaID", Variant(areaID));
        set("FeatureID", Variant(featureID));
        set("StationID", Variant(stationID));
        set("Reference", Variant::from_utf8(" "));
        set("Comments", Variant::from_utf8(" "));
        for (const char* field : {"InstrumentHeight", "BackSightBearing", "BackSightMeasuredBearing", "PrismHeight",
                                  "HorizontalReading", "VerticalReading", "SlopeDistanceReading", "Adjustment",
                                  "TrueBearing", "HorizontalDistance", "VerticalDistance"})
            set(field, Variant(0.0));
        for (const char* field : {"BackSightAreaID", "BackSightFtrID"}) set(field, Variant(std::int32_t{0}));
        set("AdjustmentDirection", Variant(std::int32_t{0}));
        for (const char* field : {"BackSightGotReading", "GotReading"}) set(field, Variant(false));
        // Takes the place of a plain update() here: the filled row is handed over still pending,
        // so every field must be set before this.
        UNDO_MODULE::AddNewRecordUpdate(db, stations);
    } catch (...) {
        // The recordset is shared, so a half-filled row left pending would get in the way of its
        // next user.
        DBMGR_MODULE::DropPendingRow(stations);
        throw;
    }
    // In any other state the row stays added, but the undo object gets no entry for it.
    if (UNDO_MODULE::GetUndoState() != 1) return;
    // For area 4 and feature 17 this is AreaID=4, the separator, then FeatureID=17.
    const std::string text = "AreaID=" + std::to_string(areaID) + TREVAST_MODULE::Separator +
                             "FeatureID=" + std::to_string(featureID);
    const Late undo = StationsUndoManager();
    ENGINECALL::Engine(
        [&] { undo.call("AddAsTransaction", {Variant(TagCreateStation), Variant::from_utf8(text)}); });
}

void DeleteBacksight(std::int32_t areaID, std::int32_t featureID) {
    const Late undo = StationsUndoManager();
    // Stands before the try: if Begin fails no group was opened, and "end" must not be called.
    ENGINECALL::Engine([&] { undo.call("Begin", {Variant(TagDeleteBacksight)}); });
    try {
        // The serialiser gets copies, so the seek below uses the caller's pair whatever happens to
        // these.
        std::int32_t area = areaID, id = featureID;
        // Taken before the map and the row are changed, so the undo text cannot show the cleared
        // state.
        const std::string text = UNDO_MODULE::SerialiseFeature(area, id);
        ENGINECALL::Engine(
            [&] { undo.call("AddAsTransaction", {Variant(TagDeleteBacksight), Variant::from_utf8(text)}); });
        dao::Database& db = Opened(DBMGR_MODULE::TrevastDB);
        dao::Recordset& stations = Opened(DBMGR_MODULE::StationsTable);
        if (StationsSeek(stations, areaID, featureID)) {
            const Variant backArea = stations["BackSightAreaID"].value();
            const Variant backID = stations["BackSightFtrID"].value();
            // Null is tested first because CLng raises an error on it. Both parts must be
            // non-zero: a new row holds 0 and 0, and a pair such as 4 and 0 also counts as no
            // back-sight.
            const bool hasBackSight = backArea.vt != com::VT_NULL && backID.vt != com::VT_NULL &&
                                      vb::CLng(backArea) != 0 && vb::CLng(backID) != 0;
            if (hasBackSight) {
                // A back-sight the map no longer holds leaves only the fields to clear.
                ENGINECALL::Engine([&] {
                    const Late backSight = ENGINECALL::ObjectOf(Late(TREVAST_MODULE::MapDocument)
                                                                    .call("TryFindFeature", {backArea, backID}));
                    if (backSight) backSight.call("Del");
                });
            }
            // Comes before the first field is set, as DAO accepts changes only on a row in edit
            // mode. It runs even without a back-sight feature, so stale fields are cleared too.
            UNDO_MODULE::EditRecord(db, stations);
            try {
                auto set = [&](const char* field, const Variant& value) { stations[field].set_value(value); };
                for (const char* field : {"BackSightBearing", "PrismHeight", "Adjustment"}) set(field, Variant(0.0));
                for (const char* field : {"BackSightAreaID", "BackSightFtrID"}) set(field, Variant(std::int32_t{0}));
                set("BackSightGotReading", Variant(false));
                set("AdjustmentDirection", Variant(std::int32_t{0}));
                // The station keeps its number: its observations are found by it afterwards.
                stations.update();
            } catch (...) {
                // Drops the edit first; the outer handler then closes the undo group.
                DBMGR_MODULE::DropPendingRow(stations);
                throw;
            }
        }
    } catch (...) {
        // An error from "end" is swallowed here so that the first error is the one the caller
        // sees. On the normal path below, an error from "end" does reach the caller.
        vb::resumeNext([&] { ENGINECALL::Engine([&] { undo.call("end"); }); });
        throw;
    }
    ENGINECALL::Engine([&] { undo.call("end"); });
}

// Works in two steps: the symbol's pair gives the StationID, and that number selects the
// observations.
void DeleteStationObservations(std::int32_t areaID, std::int32_t featureID) {
    dao::Database& db = Opened(DBMGR_MODULE::TrevastDB);
    // Fills the two question marks in order, area then feature.
    const std::array<Variant, 2> key{Variant(areaID), Variant(featureID)};
    auto station = db.open_recordset("SELECT StationID FROM Stations WHERE AreaID = ? AND FeatureID = ?",
                                     dao::Database::Kind::Dynaset, 0, key);
    // Empty stands for no row and Null for a row without a number. The value is copied out before
    // the recordset closes.
    const Variant stationID = station->eof() ? Variant() : (*station)["StationID"].value();
    station->close();
    if (stationID.vt == com::VT_EMPTY) return;
    // The station number as stored, whatever its size; a Null one names no observations.
    if (stationID.vt == com::VT_NULL) return;
    // The number goes in as a declared Long parameter, never as SQL text; when nothing matches, no
    // rows are deleted.
    auto remove = db.query("PARAMETERS [pStationID] Long; DELETE FROM Observations WHERE StationID = [pStationID]");
    remove->set_param("pStationID", Variant(vb::CLng(stationID)));
    remove->execute();
}

}  // namespace STATIONS_MODULE
