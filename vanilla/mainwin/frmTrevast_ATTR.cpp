// The attribute records the map control hands over while the engine imports a file or builds
// the gazetteer (layers, state flags, feature codes, gazetteer rows, DGN links and tag
// records), its requests for layer records while it exports, and the rulebase feature code
// of a DGN link.
#include "vanilla/mainwin/frmTrevast.h"

#include <cstdint>
#include <memory>
#include <string>

#include "lib/string/STRING_MODULE.h"
#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/ATTRREC_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/shapefile/DGNINFO_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Variant;

namespace {

// The letters and digits of a name read from a file, as table and field names take them.
std::string StripNonAlphaNum(const std::string& text) { return stringlib::RemoveNonAlpha(text, "0123456789"); }

// The next token of a record: its name upper-cased and its value.
bool NextToken(std::string& fields, std::string& name, Variant& value) {
    // The loops that call this end when the text is used up, so each token read must shorten
    // fields. That is why callers work on a copy of the record and not on the engine's own string.
    if (fields.empty()) return false;
    std::int16_t number = 0;
    FEATURES_MODULE::ParseFieldToken(fields, name, value, number, TREVAST_MODULE::Separator);
    return true;
}

// Text comparison ignores case, so the token names in a file may be written in upper, lower or
// mixed case.
bool Is(const std::string& name, const char* wanted) {
    return vb::StrComp(name, wanted, vb::CompareMethod::Text) == 0;
}

}  // namespace

// Answers two kinds of request. A name starting with "?" walks the list of record types: "?" is
// answered with "?LAYERS", and "?LAYERS" with "?", which ends the walk. A plain "LAYERS" asks for
// records. After the rewrite, "?LAYERS" can reach the code below only when the engine sent a bare
// "?"; a walk that has just ended returns at the name test.
void frmTrevast::tvxView_AttrRecordRead(std::string& attName, std::int32_t& lpFieldsList, std::int32_t& featureID) {
    if (!attName.empty() && attName[0] == '?') {
        const std::string rest = vb::UCase(attName.substr(1));
        if (rest.empty())
            attName = "?LAYERS";
        else if (rest == "LAYERS")
            attName = "?";
    }
    const std::string name = vb::UCase(attName);
    if (name != "LAYERS" && name != "?LAYERS") return;
    // The engine passes its list as a 32-bit value; when no object comes of it there is nowhere to
    // put records, and the request is left unanswered.
    const com::Late list = EventObject(lpFieldsList);
    if (!list) return;
    // NoID asks for the layers table itself, read straight into the list. Any other id asks for
    // the record of that one feature, which is added as a single text.
    if (featureID == DBMGR_MODULE::NoID) {
        ATTRREC_MODULE::ReadRecordFields(DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable), list);
        return;
    }
    const std::string record = ATTRREC_MODULE::ExportAttrRecord(featureID);
    list.call("Add", {Variant::from_utf8(record)});
}

// Picks the handler by record name, ignoring case; a name not listed here is passed over without
// error. featureID is a reference to the caller's variable, so the linkage branches can tell the
// engine which feature the record belongs to by assigning it.
void frmTrevast::tvxView_AttrRecord(std::string& attName, std::string& fields, std::int32_t& featureID) {
    const std::string name = vb::UCase(attName);
    if (name == "LAYERS") {
        if (featureID == DBMGR_MODULE::NoID)
            LAYERS_MODULE::AddToLayersTable(fields);
        else if (TREVAST_MODULE::CreateFrammeLayers != 0)
            DGNINFO_MODULE::MapDGNElementToLayer(fields, featureID);
        else
            ATTRREC_MODULE::SetFeatureLayerFromFields(fields, featureID);
    } else if (name == "FREE-ENDS") {
        AttrRecordFreeEnds(fields, featureID);
    } else if (name == "NTF") {
        // InStr's position, 0 when missing: then the characters from the tenth on.
        const std::size_t at = fields.find("FEAT_CODE=");
        // The key is ten characters long, so a match at 5 puts the code at 15. "FEAT_CODE=3001"
        // matches at 0, from becomes 10 and the code is "3001". A record that ends before that
        // point gives an empty code, which is still passed on.
        const std::size_t from = at == std::string::npos ? 9 : at + 10;
        const std::string code = from < fields.size() ? fields.substr(from, 4) : std::string();
        ATTRREC_MODULE::SetFeatureLayerFromFields(code, featureID);
    } else if (name == "GAZETTEER") {
        // After one record fails to be added, the rest of the run is skipped here. Nothing in this
        // handler clears the flag again.
        if (GazetteerStop) return;
        bool added = false;
        AddGazetteerRecord(fields, added);
        if (!added) GazetteerStop = true;
    } else if (name == "DGN_LINKAGE") {
        // Of the whole linkage only FeatureID is used. If it occurs more than once the last value
        // wins, and without it the caller's id stays as it was.
        std::string list = fields, token;
        Variant value;
        while (NextToken(list, token, value))
            if (Is(token, "FeatureID")) featureID = vb::CLng(value);
    } else if (name == "FRAMME_LINKAGE") {
        AttrRecordFrammeLinkage(fields, featureID);
    } else if (name == "DGN_TAGSET") {
        if (TREVAST_MODULE::LogTagsets != 0) DGNINFO_MODULE::LogDGNTagSet(fields);
    } else if (name == "DGN_TAGRECORD") {
        AttrRecordDgnTagRecord(fields, featureID);
    }
}

// Writes the state flags of one area row. The recordset is shared and stays open, so its current
// row carries over from one call to the next, and a repeated record for the same feature needs no
// new seek.
void frmTrevast::AttrRecordFreeEnds(const std::string& fields, std::int32_t featureID) {
    if (fields.empty()) return;
    dao::Recordset& table = DBMGR_MODULE::Opened(AREAS_MODULE::OpenAreaTableRs);
    // Reading a field without a current row is an error in DAO, so the row is tested before
    // FeatureID is compared.
    const bool onRow = !table.bof() && !table.eof();
    if (!onRow || vb::CLng(table["FeatureID"].value()) != featureID) {
        table.set_index("FeatureIDIDX");
        if (!table.seek("=", Variant(featureID))) {
            // A failed Seek leaves DAO's current record undefined. Moving to the first row gives
            // the next call a row it can read; on an empty table MoveFirst would itself raise an
            // error, hence the count.
            if (table.record_count() > 0) table.move_first();
            return;
        }
    }
    // Converted before the edit, so that a text that is no number leaves no edit pending.
    const Variant flags(vb::CDbl(Variant::from_utf8(fields)));
    table.edit();
    table["StateFlags"].set_value(flags);
    table.update();
}

// Takes the feature id, area and link number from the record, makes sure the external database for
// that area has been dealt with, then looks up the feature code. A number missing from the record
// counts as 0.
void frmTrevast::AttrRecordFrammeLinkage(const std::string& fields, std::int32_t& featureID) {
    std::string list = fields, token;
    Variant value;
    std::int32_t areaID = 0, secondary = 0;
    while (NextToken(list, token, value)) {
        if (Is(token, "FeatureID"))
            featureID = vb::CLng(value);
        else if (Is(token, "AreaID"))
            areaID = vb::CLng(value);
        else if (Is(token, "RB_Secondary"))
            secondary = vb::CLng(value);
    }
    // Links tend to arrive in runs for one area, and FrammeAreaID saves asking the document for
    // the path again. The path is compared as well, so two areas that share a database do not
    // reopen it.
    if (areaID != FrammeAreaID) {
        const com::Late document(TREVAST_MODULE::MapDocument);
        const std::string path =
            vb::CStr(ENGINECALL::Engine([&] { return document.call("DBPathForArea", {Variant(areaID)}); }));
        if (path != FrammeDBPath) {
            FrammeDBPath = path;
            DGNINFO_MODULE::ExtAttrDBPath = path;
            // The document's own attribute database holds no links.
            if (vb::StrComp(path, "Attribs.mdb", vb::CompareMethod::Text) != 0) DGNINFO_MODULE::OpenExtAttrDB(path);
        }
        // Set last: if the lookup of the path raises an error, the area does not count as handled
        // and the next link asks again.
        FrammeAreaID = areaID;
    }
    if (!DGNINFO_MODULE::ExtAttrDB || !DGNINFO_MODULE::ExtAttrDB->is_open()) return;
    // Codes from 0 up count as found, and -1 means none. GetLayerForRBFSC takes no arguments;
    // FindRB_FSC leaves its result in LastRBFSC and LastRBTable.
    std::int32_t fsc = -1;
    FindRB_FSC(secondary, areaID, fsc);
    if (fsc >= 0) GetLayerForRBFSC();
}

// Turns one tag record into a row of the table named after its tag set. Token order matters:
// TagSetName opens the table and starts the row, so tag values that come before it are dropped.
// Errors are swallowed step by step, so one bad value does not stop the import.
void frmTrevast::AttrRecordDgnTagRecord(const std::string& fields, std::int32_t& featureID) {
    const std::shared_ptr<dao::Database> database = DGNINFO_MODULE::ExtAttrDB;
    std::unique_ptr<dao::Recordset> table;
    std::string tableName;
    std::string list = fields, token;
    Variant value;
    while (NextToken(list, token, value)) {
        if (Is(token, "FeatureID")) {
            // A value that cannot be converted leaves the id the engine passed in.
            vb::resumeNext([&] { featureID = vb::CLng(value); });
        } else if (Is(token, "TagSetID")) {
        } else if (Is(token, "TagSetName")) {
            vb::resumeNext([&] { tableName = StripNonAlphaNum(vb::CStr(value)); });
            // A file names its tag sets: none may write into the link's own tables.
            if (tableName.empty() || DGNINFO_MODULE::IsLinkTable(tableName)) return;
            const bool opened = vb::resumeNext([&] {
                // Raised inside resumeNext, a missing database takes the same path as a table that
                // will not open: opened becomes false.
                if (!database || !database->is_open()) throw vb::VbError(91);
                table = database->open_recordset(tableName, dao::Database::Kind::Table);
                table->add_new();
            });
            if (!opened) {
                // The table may have opened and only add_new failed. Dropping it here keeps the
                // block after the loop from writing to a recordset without a new row.
                table.reset();
                break;
            }
        } else if (table) {
            // "Pipe No 7" becomes the field PipeNo7. Each value has its own resumeNext, so a tag
            // without a matching column loses just that value. TagSetID has an empty branch above
            // and so is not stored as a field.
            const std::string field = StripNonAlphaNum(token);
            vb::resumeNext([&] { (*table)[field].set_value(value); });
        }
    }
    if (table) {
        // Written after the loop because the FeatureID token may follow TagSetName. It also means
        // that a tag called AreaID cannot override the area being loaded.
        vb::resumeNext([&] { (*table)["FeatureID"].set_value(Variant(featureID)); });
        vb::resumeNext([&] { (*table)["AreaID"].set_value(Variant(IMPORT_MODULE::LoadedArea)); });
        vb::resumeNext([&] { table->update(); });
        vb::resumeNext([&] { table->close(); });
    }
    // Without a tag set name there is no form to assign. With one, the form is assigned even if
    // the table could not be opened or the row not stored.
    if (tableName.empty()) return;
    vb::resumeNext(
        [&] { FORMMGR_MODULE::SetFormNameForFeature(com::Late(), IMPORT_MODULE::LoadedArea, featureID, tableName); });
}

// Finds the feature code in two steps: the area's file name gives a primary number, then that
// number and the link number are sought in the rulebase tables. fsc is -1 unless a row is found,
// and a miss leaves LastRBFSC and LastRBTable from the previous hit.
void frmTrevast::FindRB_FSC(std::int32_t linkNumber, std::int32_t areaID, std::int32_t& fsc) {
    fsc = -1;
    const std::shared_ptr<dao::Database> database = DGNINFO_MODULE::ExtAttrDB;
    if (!database || !database->is_open()) return;
    const DGNINFO_MODULE::LinkConfiguration& link = DGNINFO_MODULE::Link;
    try {
        const com::Late document(TREVAST_MODULE::MapDocument);
        if (!document) return;
        const com::Late area =
            ENGINECALL::ObjectOf(ENGINECALL::Engine([&] { return document.get("Area", {Variant(areaID)}); }));
        if (!area) return;
        std::string file = vb::CStr(ENGINECALL::Engine([&] { return area.get("FileName"); }));
        // Lower-cases the last three characters: "PLANT.DGN" has nine, so stem is 6 and the result
        // "PLANT.dgn". A name of three characters or fewer is lowered whole.
        const std::size_t stem = file.size() > 3 ? file.size() - 3 : 0;
        file = file.substr(0, stem) + vb::LCase(file.substr(stem));

        std::int32_t primary = 0;
        {
            const std::unique_ptr<dao::Recordset> files = database->open_recordset(link.fileTable);
            files->set_index(link.fileIndex);
            if (!files->seek("=", Variant::from_utf8(file))) return;
            primary = vb::CLng((*files)[link.primaryField].value());
            files->close();
        }
        // The tables are tried in the order of the configuration and the first hit wins. Each
        // index must cover two fields, primary number first and link number second, to match the
        // seek.
        for (const DGNINFO_MODULE::RulebaseTable& rulebase : link.rulebaseTables) {
            const std::unique_ptr<dao::Recordset> table = database->open_recordset(rulebase.name);
            table->set_index(rulebase.index);
            if (table->seek("=", Variant(primary), Variant(linkNumber))) {
                fsc = vb::CLng((*table)[link.fscField].value());
                LastRBFSC = fsc;
                LastRBTable = rulebase.name;
                return;
            }
            table->close();
        }
    } catch (const vb::VbError&) {
        // A VbError from the engine or the database counts as not found. Exceptions of other types
        // pass on to the caller.
        fsc = -1;
    }
}
