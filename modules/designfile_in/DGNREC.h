// The DGN importer's host records: level and layer-lookup records, one record per attribute
// linkage, tag set definitions and the tag records of tagged elements, each handed to the
// import sink's Query as a row of named values ended by an empty one. Tag values are held
// until their element's association linkage names its feature.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/exchange/IMPSINK.h"
#include "modules/common/DGNFMT.h"
#include "modules/designfile_in/DGNSET.h"
#include "orbel/COREVAR.h"

namespace designfile {

inline constexpr std::int32_t NO_AREA = 0x7FFFFFFF;

// One row for Query: named values with names and texts of their own, the empty end added
// when it goes.
class clsRecordRow {
public:
    clsRecordRow& Long(const char* name, std::int32_t value);
    clsRecordRow& Short(const char* name, std::int32_t value);  // the low 16 bits
    clsRecordRow& Real(const char* name, double value);
    clsRecordRow& Text(const char* name, const std::string& value);
    clsRecordRow& Identifier(const char* name, std::int32_t area, std::int32_t feature);
    // The sink's result; E_FAIL without a sink.
    HRESULT Send(IMapImportSink* sink);
    const std::vector<clsNamedVariant>& Values() const { return m_Values; }

private:
    std::vector<clsNamedVariant> m_Values;
};

// The levels of one import: used, named and registered flags, names and comments.
struct LevelEntry {
    bool used = false, named = false, registered = false;
    std::string name, comment;
};

struct TagValue {
    std::int32_t type = 0;  // 1 string, 3 long, 4 real
    std::string text;
    std::int32_t integer = 0;
    double real = 0.0;
};

struct TagSet {
    std::int32_t id = 0;
    std::string name;
    std::map<std::uint16_t, dgn::TagDefinition> tags;  // by tag ID
};

struct TagRecord {
    std::int32_t associationID = 0;
    std::int32_t tagSetID = 0;
    std::optional<std::int32_t> feature;
    std::map<std::uint16_t, TagValue> values;  // by tag ID
    bool sent = false;
};

class clsDGNRecordBuilder {
public:
    // Reads the colour table and ImportAttributes of the settings and the words of the level
    // symbology as they stand at each record.
    clsDGNRecordBuilder(const clsDGNSettings& settings, const clsLevelSymbology& symbology)
        : m_Settings(settings), m_Symbology(symbology) {}

    // Where rows go during one import (not held beyond it; none: rows are dropped).
    void SetSink(IMapImportSink* sink) { m_pSink = sink; }
    void SetAreaID(std::int32_t area) { m_nAreaID = area; }

    // ---- levels ----
    // Names "<No Name> DGN:n", all flags clear.
    void ResetLevels();
    LevelEntry& Level(std::int32_t level) { return m_Levels[static_cast<std::size_t>(level & 63)]; }
    // The level names of a type-66 level-6 element; true when it was one.
    void TakeLevelNames(const dgn::clsElementView& element);
    // Sends the level's record unless its name is empty; the level counts as registered when
    // the sink took it (a result that is not negative).
    bool SendLevel(std::int32_t level);

    // ---- features ----
    // A feature added to the sink on this level: its level's record when the level is not
    // registered yet, the records of the linkages parsed since the last feature, then its
    // layer-lookup record.
    void FeatureAdded(std::int32_t feature, std::int32_t level);
    void SendLayerLookup(std::int32_t feature, std::int32_t level);

    // ---- linkages ----
    // Appends the element's linkages (with ImportAttributes 0: none).
    void ParseLinkages(const dgn::clsElementView& element);
    // One record per linkage in order (an association names its feature instead), then the
    // list is emptied. The UDLS number is 0 first; the FRAMME feature number carries over.
    void ReportLinkages(std::int32_t feature);
    const std::vector<dgn::Linkage>& Linkages() const { return m_Linkages; }
    std::int32_t UDLS() const { return m_nUDLS; }
    std::int32_t FrammeFeatureNumber() const { return m_nFrammeFeature; }

    // ---- tags ----
    // A tag set definition (type 66, level 24). One without an association linkage has no
    // ID: it is passed over, its tags with it.
    void ReadTagSetDefinition(const dgn::clsElementView& element);
    // A tag value (type 37); one whose set the file has not defined is dropped at once.
    void RecordTagValue(const dgn::clsElementView& element);
    void Associate(std::int32_t associationID, std::int32_t feature);
    void SendTagSets();
    // Every tag record with a feature and not sent yet goes, missing values empty; then the
    // list is emptied.
    void FlushTagRecords();

    const std::map<std::int32_t, TagSet>& TagSets() const { return m_TagSets; }
    const std::map<std::pair<std::int32_t, std::int32_t>, TagRecord>& TagRecords() const { return m_TagRecords; }

private:
    bool Attributes() const { return m_Settings.ImportAttributes != 0; }
    void SendTagRecordIfComplete(TagRecord& record);
    void SendTagRecord(TagRecord& record);

    const clsDGNSettings& m_Settings;
    const clsLevelSymbology& m_Symbology;
    IMapImportSink* m_pSink = nullptr;
    std::int32_t m_nAreaID = NO_AREA;

    std::array<LevelEntry, 64> m_Levels{};
    std::vector<dgn::Linkage> m_Linkages;
    std::int32_t m_nUDLS = 0;
    std::int32_t m_nFrammeFeature = 0;

    std::map<std::int32_t, TagSet> m_TagSets;  // by set ID
    std::map<std::int32_t, std::int32_t> m_Associations;  // association ID to feature
    std::map<std::pair<std::int32_t, std::int32_t>, TagRecord> m_TagRecords;  // (association, set)
};

}  // namespace designfile
