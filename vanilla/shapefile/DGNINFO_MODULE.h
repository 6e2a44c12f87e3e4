// The link between features imported from design files and their external attribute
// database: the database and its link configuration (the DGN file table and the rulebase
// tables), the element mapping of a feature's layer record and the tag-set log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dao/dao.h"

namespace DGNINFO_MODULE {

// The external attribute database; unset while it is not open.
extern std::shared_ptr<platform::dao::Database> ExtAttrDB;
// The application's current external-database path (the data source's database).
extern std::string ExtAttrDBPath;

// A rulebase table and its index on (primary key, secondary key).
struct RulebaseTable {
    std::string name;
    std::string index = "RBpri_secIDX";
};
// Where the link's keys lie in the external attribute database. Read from [DGN] at each
// opening: DgnFileTable, DgnFileIndex, DgnFileNameField, DgnPrimaryField, RulebaseTables
// (their count), RulebaseTable1.. and RulebaseIndex1.., RulebaseFSCField.
struct LinkConfiguration {
    std::string fileTable = "DgnFiles";
    std::string fileIndex = "DgnFileNameIDX";
    std::string fileNameField = "DGN_FILENAME";
    std::string primaryField = "RB_PRMRY";
    std::vector<RulebaseTable> rulebaseTables;
    std::string fscField = "RB_FSC";
};
extern LinkConfiguration Link;
// The count of rulebase tables configured.
std::int32_t RulebaseTableCount();

// Opens the database at `path` as the external attribute database and reads the link
// configuration. A database that will not open leaves none open (False); nothing is shown.
bool OpenExtAttrDB(const std::string& path);
// Closes it and forgets the path.
void CloseExtAttrDB();
// Whether `name` (case-blind) is the DGN file table or a rulebase table: the tables that
// an imported file's tag sets must never write into.
bool IsLinkTable(const std::string& name);

// The layer of a DGN-imported feature from its element's layer record (tokens as the
// Layers table takes them, the NAME or CODE first): the layer is made from the record when
// the document has none of that name or code, then the feature's row is moved onto it.
void MapDGNElementToLayer(const std::string& fields, std::int32_t featureID);

// The tag sets recorded since start, one field list each.
extern std::vector<std::string> TagSets;
// Records a tag set and appends it to TAGSET.LOG in the home folder: one line, the tokens
// separated by "; ".
void LogDGNTagSet(const std::string& fields);

}  // namespace DGNINFO_MODULE
