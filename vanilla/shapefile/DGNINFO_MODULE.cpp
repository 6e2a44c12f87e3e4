/*
 * Keeps at most one external attribute database open, together with the link configuration read
 * from the INI file's DGN section on each opening. IsLinkTable and RulebaseTableCount answer from
 * that configuration, so they reflect the last OpenExtAttrDB call, even a failed one, and closing
 * does not reset them. The layer mapping and the tag-set log use neither.
 */
#include "vanilla/shapefile/DGNINFO_MODULE.h"

#include "platform/vb/convert.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/ATTRREC_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace DGNINFO_MODULE {

namespace dao = platform::dao;
namespace vb = platform::vb;

std::shared_ptr<dao::Database> ExtAttrDB;
std::string ExtAttrDBPath;
LinkConfiguration Link;
std::vector<std::string> TagSets;

namespace {

// More rulebase tables than this are taken to be a mistyped count.
constexpr double kMostRulebaseTables = 256;

// A key that is present but blank also gives the default, because the value is tested after
// trimming.
std::string Setting(const std::string& key, const std::string& otherwise) {
    const std::string value = vb::Trim(INIFILE_MODULE::GetINIFileString("DGN", key, otherwise));
    return value.empty() ? otherwise : value;
}

LinkConfiguration ReadLinkConfiguration() {
    LinkConfiguration link;
    link.fileTable = Setting("DgnFileTable", link.fileTable);
    link.fileIndex = Setting("DgnFileIndex", link.fileIndex);
    link.fileNameField = Setting("DgnFileNameField", link.fileNameField);
    link.primaryField = Setting("DgnPrimaryField", link.primaryField);
    link.fscField = Setting("RulebaseFSCField", link.fscField);
    const double count = vb::Val(Setting("RulebaseTables", "0"));
    // A gap in the numbering is skipped and does not end the loop: with a count of 3 and only
    // RulebaseTable1 and RulebaseTable3 set, two entries result.
    for (int i = 1; i <= count && i <= kMostRulebaseTables; ++i) {
        RulebaseTable table;
        table.name = Setting("RulebaseTable" + std::to_string(i), "");
        if (table.name.empty()) continue;
        table.index = Setting("RulebaseIndex" + std::to_string(i), table.index);
        link.rulebaseTables.push_back(std::move(table));
    }
    return link;
}

}  // namespace

std::int32_t RulebaseTableCount() { return static_cast<std::int32_t>(Link.rulebaseTables.size()); }

bool OpenExtAttrDB(const std::string& path) {
    CloseExtAttrDB();
    Link = ReadLinkConfiguration();
    try {
        ExtAttrDB = dao::Engine::instance().open(path);
    } catch (const dao::Error&) {
        ExtAttrDB.reset();
        return false;
    }
    // Set only once the open has succeeded; after a failure the path stays empty, as
    // CloseExtAttrDB left it.
    ExtAttrDBPath = path;
    return true;
}

void CloseExtAttrDB() {
    if (ExtAttrDB && ExtAttrDB->is_open()) ExtAttrDB->close();
    ExtAttrDB.reset();
    ExtAttrDBPath.clear();
}

bool IsLinkTable(const std::string& name) {
    const auto same = [&](const std::string& table) {
        return vb::StrComp(name, table, vb::CompareMethod::Text) == 0;
    };
    if (same(Link.fileTable)) return true;
    for (const RulebaseTable& table : Link.rulebaseTables)
        if (same(table.name)) return true;
    return false;
}

void MapDGNElementToLayer(const std::string& fields, std::int32_t featureID) {
    // The definition is taken as the Layers table takes any: a layer of that name or code
    // already there keeps its row.
    std::string definition = fields;
    LAYERS_MODULE::AddToLayersTable(definition);
    // Runs second because the layer must exist before the feature can move onto it, and takes the
    // fields as given, not the copy handed to AddToLayersTable.
    ATTRREC_MODULE::SetFeatureLayerFromFields(fields, featureID);
}

void LogDGNTagSet(const std::string& fields) {
    // Kept in memory first, so a log file that cannot be opened still leaves the set in TagSets.
    TagSets.push_back(fields);
    const std::string line = vb::Replace(fields, TREVAST_MODULE::Separator, "; ");
    const std::int16_t file = vb::FreeFile();
    vb::Open(TREVAST_MODULE::HomeDir + "TAGSET.LOG", vb::OpenMode::Append, file);
    try {
        vb::Print(file, line);
    } catch (...) {
        // The file number is released before the error goes on to the caller; otherwise the log
        // would stay open.
        vb::Close(file);
        throw;
    }
    vb::Close(file);
}

}  // namespace DGNINFO_MODULE
