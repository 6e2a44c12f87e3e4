/*
 * Turns what the importer parses from design elements into rows of named values and hands them to
 * the sink's Query. ParseLinkages gathers linkages until FeatureAdded supplies the feature they
 * belong to; reporting them also sets the UDLS and FRAMME numbers that the layer-lookup row then
 * carries. Tag values wait in m_TagRecords, keyed by association and set, until an association
 * linkage gives their feature and the set's tags have their values. A tag set must be read before
 * its values, and FlushTagRecords comes last to send what is still incomplete.
 */
#include "modules/designfile_in/DGNREC.h"

#include <cstdio>

#include "modules/common/IMPKIT.h"

namespace designfile {

// Send passes the vector's storage to Query as one array, so a larger clsNamedVariant would put
// the second and later values at the wrong offsets.
static_assert(sizeof(clsNamedVariant) == sizeof(clsNamedValue), "a row is read as an array of named values");

// ---- rows ----

clsRecordRow& clsRecordRow::Long(const char* name, std::int32_t value) {
    m_Values.emplace_back(name, MakeLongVariant(value));
    return *this;
}

// The cast goes through the unsigned 16-bit type, so flags with the top bit set keep their bit
// pattern: 40000 is stored as -25536.
clsRecordRow& clsRecordRow::Short(const char* name, std::int32_t value) {
    m_Values.emplace_back(name, MakeShortVariant(static_cast<std::int16_t>(static_cast<std::uint16_t>(value))));
    return *this;
}

clsRecordRow& clsRecordRow::Real(const char* name, double value) {
    m_Values.emplace_back(name, MakeDoubleVariant(value));
    return *this;
}

clsRecordRow& clsRecordRow::Text(const char* name, const std::string& value) {
    m_Values.emplace_back(name, MakeOwnedTextVariant(value.c_str()));
    return *this;
}

clsRecordRow& clsRecordRow::Identifier(const char* name, std::int32_t area, std::int32_t feature) {
    // The helper's result is itself a named value; just its variant part is taken, and the row
    // adds the name again as its own.
    const clsNamedValue pair = impkit::IdentifierValue(name, area, feature);
    m_Values.emplace_back(name, static_cast<const clsVariant&>(pair));
    return *this;
}

HRESULT clsRecordRow::Send(IMapImportSink* sink) {
    if (!sink) return E_FAIL;
    // The empty value ends the array for the reader. It is added before data() is taken, since
    // growing the vector can move its storage, and removed afterwards so that the row can be
    // extended or sent again.
    m_Values.emplace_back();
    const HRESULT result = sink->Query(m_Values.data());
    m_Values.pop_back();
    return result;
}

// ---- levels ----

void clsDGNRecordBuilder::ResetLevels() {
    for (std::size_t i = 0; i < m_Levels.size(); ++i) {
        m_Levels[i] = LevelEntry{};
        m_Levels[i].name = "<No Name> DGN:" + std::to_string(i);
    }
}

void clsDGNRecordBuilder::TakeLevelNames(const dgn::clsElementView& element) {
    // Levels the element does not list keep the placeholder name from ResetLevels.
    for (const dgn::LevelName& n : dgn::ReadLevelNames(element)) {
        LevelEntry& entry = Level(n.level);
        entry.name = n.name;
        entry.comment = n.comment;
        entry.named = true;
    }
}

// Level() masks the number to 0..63 and the Code sent is masked alike, so level 64 shares the
// entry and code of level 0.
bool clsDGNRecordBuilder::SendLevel(std::int32_t level) {
    LevelEntry& entry = Level(level);
    if (entry.name.empty()) return false;
    const DerivedSymbology d = Derive(m_Symbology.Word(level), m_Settings.Colours);
    clsRecordRow row;
    row.Long("TableName", 1)
        .Text("Name", entry.name)
        .Long("Code", level & 63)
        .Long("Color", static_cast<std::int32_t>(d.colour))
        .Long("LineStyle", d.style)
        .Long("LineThickness", 0);
    // A refused row leaves the level unregistered, so FeatureAdded tries again with the next
    // feature on it.
    if (row.Send(m_pSink) < 0) return false;
    entry.registered = true;
    return true;
}

// ---- features ----

void clsDGNRecordBuilder::FeatureAdded(std::int32_t feature, std::int32_t level) {
    LevelEntry& entry = Level(level);
    entry.used = true;
    if (!entry.registered) SendLevel(level);
    // Must come before the lookup row, which carries the UDLS and FRAMME numbers set here.
    ReportLinkages(feature);
    SendLayerLookup(feature, level);
}

void clsDGNRecordBuilder::SendLayerLookup(std::int32_t feature, std::int32_t level) {
    const DerivedSymbology d = Derive(m_Symbology.Word(level), m_Settings.Colours);
    clsRecordRow row;
    row.Long("TableName", 2)
        .Identifier("ID", m_nAreaID, feature)
        .Long("Code", level & 63)
        .Long("Color", static_cast<std::int32_t>(d.colour))
        .Long("FrammeColor", d.colourIndex)
        .Long("Style", d.style)
        .Long("FrammeStyle", d.dgnStyle)
        .Long("Weight", d.weight)
        .Long("UDLS", m_nUDLS)
        .Long("FeatureNumber", m_nFrammeFeature);
    row.Send(m_pSink);
}

// ---- linkages ----

void clsDGNRecordBuilder::ParseLinkages(const dgn::clsElementView& element) {
    if (!Attributes()) return;
    // Adds to the list rather than replacing it, so linkages of several elements can gather before
    // one feature takes them.
    for (dgn::Linkage& l : dgn::WalkLinkages(element)) m_Linkages.push_back(std::move(l));
}

namespace {

// Two digits per byte, high half first: bytes 0x3F 0x0A give 3F0A.
std::string Hexadecimal(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * bytes.size());
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

}  // namespace

void clsDGNRecordBuilder::ReportLinkages(std::int32_t feature) {
    m_nUDLS = 0;
    std::vector<dgn::Linkage> linkages = std::move(m_Linkages);
    m_Linkages.clear();
    // A feature number in the linkage wins. Without one the old number stays if m_nUDLS is nonzero
    // and otherwise drops to 0: after number 12, a linkage with line style 7 and no feature number
    // leaves 12, one without a line style resets it.
    const auto frammeFeature = [&](const dgn::Linkage& l) {
        if (l.hasFeatureNumber) m_nFrammeFeature = l.featureNumber;
        else if (m_nUDLS == 0) m_nFrammeFeature = 0;
    };
    for (const dgn::Linkage& l : linkages) {
        clsRecordRow row;
        switch (l.kind) {
            case dgn::GENERIC:
                // Set before the call below, which tests it.
                m_nUDLS = l.userID == dgn::USER_LINE_STYLE ? l.lineStyle : 0;
                frammeFeature(l);
                row.Text("RecordType", "DGN_LINKAGE")
                    .Long("FeatureID", feature)
                    .Long("AreaID", m_nAreaID)
                    .Short("LinkageType", 1)
                    .Short("ClassAndFlags", l.classAndFlags)
                    .Short("UserID", l.userID)
                    .Text("UserData", Hexadecimal(l.userData));
                row.Send(m_pSink);
                break;
            case dgn::DATABASE:
            case dgn::DMRS:
                // The feature goes under ID1 in this row, not under FeatureID as in the generic
                // and FRAMME rows.
                row.Text("RecordType", "DGN_LINKAGE")
                    .Long("ID1", feature)
                    .Long("AreaID", m_nAreaID)
                    .Short("LinkageType", l.kind)
                    .Short("EntityNumber", l.entityNumber)
                    .Long("MSLink", l.msLink)
                    .Short("ClassAndFlags", l.classAndFlags);
                if (l.kind == dgn::DATABASE) row.Short("PrimaryID", l.userID).Short("SecondaryID", l.secondaryID);
                else row.Short("Type", l.type).Short("ReuseCounter", l.reuseCounter);
                row.Send(m_pSink);
                break;
            case dgn::ASSOCIATION:
                // Sends no linkage row, but may send tag records that were waiting for this
                // feature.
                Associate(l.associationID, feature);
                break;
            case dgn::FRAMME:
                frammeFeature(l);
                row.Text("RecordType", "FRAMME_LINKAGE")
                    .Long("FeatureID", feature)
                    .Long("AreaID", m_nAreaID)
                    .Short("LinkageType", 5)
                    .Short("ClassAndFlags", l.classAndFlags)
                    .Short("UserID", l.userID)
                    .Long("RB_Secondary", l.frammeSecondary);
                row.Send(m_pSink);
                break;
            default:
                break;
        }
    }
}

// ---- tags ----

void clsDGNRecordBuilder::ReadTagSetDefinition(const dgn::clsElementView& element) {
    if (!Attributes()) return;
    dgn::TagSetDefinition definition;
    if (!dgn::ReadTagSetDefinition(element, definition)) return;
    std::optional<std::int32_t> id;
    // The first association linkage gives the set its ID; later ones are ignored. Tag values are
    // matched to sets by this ID, not by definition.number.
    for (const dgn::Linkage& l : dgn::WalkLinkages(element))
        if (l.kind == dgn::ASSOCIATION) {
            id = l.associationID;
            break;
        }
    if (!id) return;
    TagSet set;
    // A set already filed under definition.number is continued and moved to the new ID. With a set
    // under 7, a definition numbered 7 with association 9 leaves one set under 9 holding the tags
    // of both.
    if (auto filed = m_TagSets.find(definition.number); filed != m_TagSets.end()) {
        set = std::move(filed->second);  // keeps its name
        m_TagSets.erase(filed);
    } else {
        set.name = definition.name;
    }
    set.id = *id;
    // A tag ID the set already holds is replaced by the newer definition.
    for (dgn::TagDefinition& tag : definition.tags) set.tags[tag.id] = std::move(tag);
    m_TagSets[*id] = std::move(set);
}

void clsDGNRecordBuilder::RecordTagValue(const dgn::clsElementView& element) {
    if (!Attributes()) return;
    dgn::TagValueElement value;
    if (!dgn::ReadTagValue(element, value)) return;
    if (!m_TagSets.count(value.tagSetID)) return;
    // An element tagged from two sets gets two records, each completed and sent separately.
    const std::pair<std::int32_t, std::int32_t> key{value.associationID, value.tagSetID};
    auto it = m_TagRecords.find(key);
    if (it == m_TagRecords.end()) {
        TagRecord record;
        record.associationID = value.associationID;
        record.tagSetID = value.tagSetID;
        // If the association was reported before this value was read, the feature is known at
        // once; otherwise Associate fills it in later.
        if (auto a = m_Associations.find(value.associationID); a != m_Associations.end()) record.feature = a->second;
        it = m_TagRecords.emplace(key, std::move(record)).first;
    }
    // A value of another type is not held, so its tag still counts as missing. A second value for
    // the same tag replaces the first.
    if (value.type == 1 || value.type == 3 || value.type == 4) {
        TagValue v;
        v.type = value.type;
        v.text = value.text;
        v.integer = value.integer;
        v.real = value.real;
        it->second.values[value.tagID] = std::move(v);
    }
    SendTagRecordIfComplete(it->second);
}

void clsDGNRecordBuilder::Associate(std::int32_t associationID, std::int32_t feature) {
    // An ID already filed keeps its first feature; tag values read later look it up here.
    m_Associations.emplace(associationID, feature);
    for (auto& [key, record] : m_TagRecords) {
        // Sending changes just the record's flag and removes nothing from the map, so the loop can
        // go on safely.
        if (key.first != associationID || record.sent) continue;
        record.feature = feature;
        SendTagRecordIfComplete(record);
    }
}

void clsDGNRecordBuilder::SendTagSets() {
    if (!Attributes()) return;
    for (const auto& [id, set] : m_TagSets) {
        clsRecordRow row;
        row.Text("RecordType", "DGN_TAGSET")
            .Long("TagSetID", set.id)
            .Text("TagSetName", set.name)
            .Long("TagCount", static_cast<std::int32_t>(set.tags.size()));
        // Five values per tag follow the four of the set, and TagCount tells the reader how many
        // such groups to expect: two tags make 14 values before the end marker.
        for (const auto& [tagID, tag] : set.tags) {
            row.Text("TagName", tag.name).Long("TagID", tagID).Text("TagPrompt", tag.prompt);
            switch (tag.type) {
                case 1: row.Text("TagType", "String").Text("TagDefault", tag.text); break;
                case 3: row.Text("TagType", "Long").Long("TagDefault", tag.integer); break;
                case 4: row.Text("TagType", "Real").Real("TagDefault", tag.real); break;
                // An unknown type still adds both values, which keeps the groups of five aligned.
                default: row.Text("TagType", "").Text("TagDefault", ""); break;
            }
        }
        row.Send(m_pSink);
    }
}

void clsDGNRecordBuilder::SendTagRecordIfComplete(TagRecord& record) {
    if (record.sent || !record.feature) return;
    const auto set = m_TagSets.find(record.tagSetID);
    if (set == m_TagSets.end()) return;
    std::size_t held = 0;
    // Counts just the values whose tag the set defines. With tags 1, 2 and 3 defined and values
    // for 1, 2 and 9, held is 2 and the record waits. A set without tags is complete at once.
    for (const auto& [tagID, value] : record.values) held += set->second.tags.count(tagID);
    if (held == set->second.tags.size()) SendTagRecord(record);
}

void clsDGNRecordBuilder::SendTagRecord(TagRecord& record) {
    const auto set = m_TagSets.find(record.tagSetID);
    if (set == m_TagSets.end() || !record.feature) return;
    clsRecordRow row;
    row.Text("RecordType", "DGN_TAGRECORD")
        .Long("FeatureID", *record.feature)
        .Long("TagSetID", set->second.id)
        .Text("TagSetName", set->second.name);
    // Walks the set's tags, not the values, so the row has one column per defined tag in tag ID
    // order, and values of undefined tags are left out.
    for (const auto& [tagID, tag] : set->second.tags) {
        const auto given = record.values.find(tagID);
        const TagValue* v = given != record.values.end() ? &given->second : nullptr;
        // Stored in the tag's own type; a value of another type gives that type's empty value.
        switch (tag.type) {
            case 3: row.Long(tag.name.c_str(), v && v->type == 3 ? v->integer : 0); break;
            case 4: row.Real(tag.name.c_str(), v && v->type == 4 ? v->real : 0.0); break;
            default: row.Text(tag.name.c_str(), v && v->type == 1 ? v->text : std::string()); break;
        }
    }
    row.Send(m_pSink);
    // Set whatever Query returned, so a refused record is not sent a second time.
    record.sent = true;
}

void clsDGNRecordBuilder::FlushTagRecords() {
    // Records whose association was never reported have no feature to name and are discarded by
    // the clear.
    for (auto& [key, record] : m_TagRecords)
        if (!record.sent && record.feature) SendTagRecord(record);
    m_TagRecords.clear();
}

}  // namespace designfile
