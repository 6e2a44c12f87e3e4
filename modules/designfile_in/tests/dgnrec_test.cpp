// The host records, driven element by element through the record builder over generated
// design files, into a sink that records every row.
#include "modules/designfile_in/DGNREC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "modules/common/tests/dgn_fixture.h"

using dgnfixture::Bytes;
using dgnfixture::Look;
using dgnfixture::Writer;
using designfile::clsDGNRecordBuilder;

namespace {

// Each row as "name:kind=value" fields: T text, L long, S short, D real, I identifier pair.
using Row = std::vector<std::string>;

// Stores rows as text so that one EXPECT_EQ on a row checks field names, types, values and order
// together. The sink is a member of Import, so its reference count is a constant and Release never
// deletes it.
class RecordingSink final : public IMapImportSink {
public:
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // Walks the array up to the first value without a name, so no count is passed. The texts are
    // copied, so a stored row does not depend on the caller's array afterwards.
    HRESULT Query(clsNamedValue* values) override {
        Row row;
        for (; values && values->GetName(); ++values) {
            std::string field = std::string(values->GetName()) + ":";
            switch (values->GetType()) {
                case CV_TEXT:
                case CV_TEXT2: field += std::string("T=") + values->GetText(); break;
                case CV_LONG: field += "L=" + std::to_string(values->Value.Long); break;
                case CV_SHORT: field += "S=" + std::to_string(values->Value.Short); break;
                case CV_DOUBLE: field += "D=" + std::to_string(values->Value.Double); break;
                case CV_WORD: {
                    std::int32_t pair[2];
                    std::memcpy(pair, values->Value.Raw, sizeof pair);
                    field += "I=" + std::to_string(pair[0]) + "," + std::to_string(pair[1]);
                    break;
                }
                default: field += "?"; break;
            }
            row.push_back(field);
        }
        // Stopping at a missing name does not prove a proper end, so the type of that last value
        // is checked too. A null array gives -1 here and is not dereferenced.
        EXPECT_EQ(values ? values->GetType() : -1, CV_EMPTY) << "a row ends with an empty value";
        rows.push_back(row);
        // The row is stored before the answer is chosen, so a refused row still shows up in rows.
        // With refuseLevels at 1 the first level row gets E_FAIL and the next one S_OK; other rows
        // do not use up the count.
        return refuseLevels > 0 && !row.empty() && row[0] == "TableName:L=1" ? (--refuseLevels, E_FAIL) : S_OK;
    }
    HRESULT CreateObject(CLSID, REFIID, void**, const clsTrevastObjectState*) override { return E_NOTIMPL; }
    HRESULT AddObject(IUnknown*, const char*) override { return E_NOTIMPL; }
    HRESULT SetAreaDetails(const clsImportAreaDetails*) override { return E_NOTIMPL; }
    HRESULT GetShape(const char*, IUnknown**) override { return E_FAIL; }
    HRESULT Notify(clsNamedValue) override { return S_OK; }

    // The rows whose first field is this one.
    std::vector<Row> Of(const std::string& first) const {
        std::vector<Row> out;
        for (const Row& r : rows)
            if (!r.empty() && r[0] == first) out.push_back(r);
        return out;
    }
    std::vector<Row> rows;
    int refuseLevels = 0;
};

// Gives type letter and value of the first field with this name, such as "L=12". The colon is part
// of the comparison, so "ID" does not match "ID1:L=1". An absent field gives "(none)", which
// differs from an empty text, "T=".
std::string Field(const Row& row, const std::string& name) {
    for (const std::string& f : row)
        if (f.compare(0, name.size() + 1, name + ":") == 0) return f.substr(name.size() + 1);
    return "(none)";
}

// Cuts the file into elements by their own lengths: the second 16-bit word counts the words after
// the first four bytes, so a count of 16 makes 4 + 2 * 16 = 36 bytes. The walk ends at the 0xFFFF
// marker or at an element that would run past the end, which is left out. A length is at least 4,
// so the loop always advances.
std::vector<Bytes> Split(const Bytes& all) {
    std::vector<Bytes> elements;
    for (std::size_t at = 0; at + 4 <= all.size();) {
        const std::size_t length = 4 + 2 * dgn::GetWord(all.data() + at + 2);
        if (dgn::GetWord(all.data() + at) == 0xFFFF || at + length > all.size()) break;
        elements.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at), all.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return elements;
}

// The importer's two passes as far as the records go: level names and tag sets first, the
// tag sets sent, then every graphic element a feature (numbered from 1) with its linkages
// and every tag value recorded, and the flush at the end.
struct Import {
    // The builder is constructed from settings and symbology and is handed the sink, so all three
    // are declared ahead of it and outlive it. Tests change settings after construction but before
    // Run.
    designfile::clsDGNSettings settings;
    designfile::clsLevelSymbology symbology;
    RecordingSink sink;
    clsDGNRecordBuilder records{settings, symbology};

    Import() {
        records.SetSink(&sink);
        records.ResetLevels();
    }
    void Run(const Writer& w, bool flush = true) {
        const std::vector<Bytes> elements = Split(w.Contents());
        for (const Bytes& e : elements) {
            const auto view = dgn::clsElementView::FromBytes(e.data(), e.size());
            if (view.Type() == dgn::APPLICATION && view.Level() == 6) records.TakeLevelNames(view);
            if (view.Type() == dgn::APPLICATION && view.Level() == 24) records.ReadTagSetDefinition(view);
        }
        // Sending waits for the end of the first pass, since a later definition can take over an
        // earlier set; sent at once, the earlier one would get a row of its own.
        records.SendTagSets();
        std::int32_t feature = 1;
        for (const Bytes& e : elements) {
            const auto view = dgn::clsElementView::FromBytes(e.data(), e.size());
            switch (view.Type()) {
                case dgn::TAG_VALUE: records.RecordTagValue(view); break;
                case dgn::LINE:
                case dgn::LINE_STRING:
                case dgn::TEXT: {
                    std::uint16_t word = 0;
                    view.Symbology(word);
                    symbology.SetWord(view.Level(), word);  // level symbology off: the element's own
                    // Linkages come first because the layer look-up row from FeatureAdded carries
                    // the line style and feature number read from them. ParseLinkages is not told
                    // which feature this is; the next call supplies that.
                    records.ParseLinkages(view);
                    records.FeatureAdded(feature++, view.Level());
                    break;
                }
                default: break;
            }
        }
        // Incomplete tag records go out here. With flush false they stay in the builder, where a
        // test can look at them.
        if (flush) records.FlushTagRecords();
    }
};

Look Linked(std::vector<Bytes> linkages, int level = 1) {
    Look look;
    look.level = level;
    look.linkages = std::move(linkages);
    return look;
}

// The fields are name, tag ID, prompt, type, then the default as text, integer and real. Type 1 is
// a text and type 4 a real, so Area defaults to 1.5. Having two tags lets a case leave a record
// half filled.
const std::vector<Writer::TagDef> PARCEL = {{"Owner", 1, "Who", 1, "nobody"}, {"Area", 2, "Size", 4, "", 0, 1.5}};

}  // namespace

TEST(DgnRecords, StatedCases) {
    struct Case {
        const char* what;
        std::function<void(Writer&)> write;
        std::function<void(const RecordingSink&)> check;
        std::int16_t importAttributes = 1;
    };
    const Case cases[] = {
        {"a DMRS linkage of MSLINK 70000 reports MSLink 70000 keyed ID1",
         [](Writer& w) { w.Line({0, 0}, {1, 1}, Linked({dgnfixture::DmrsLinkage(9, 0x20, 3, 70000, 2)})); },
         [](const RecordingSink& s) {
             const auto rows = s.Of("RecordType:T=DGN_LINKAGE");
             ASSERT_EQ(rows.size(), 1u);
             // The arguments come back as Type 9, ClassAndFlags 0x20 = 32, EntityNumber 3, MSLink
             // 70000 and ReuseCounter 2. 70000 needs more than 16 bits: its low word alone would
             // be 4464.
             EXPECT_EQ(rows[0], (Row{"RecordType:T=DGN_LINKAGE", "ID1:L=1", "AreaID:L=2147483647", "LinkageType:S=4",
                                     "EntityNumber:S=3", "MSLink:L=70000", "ClassAndFlags:S=32", "Type:S=9",
                                     "ReuseCounter:S=2"}));
         }},
        {"a line-style linkage gives UDLS 12; an ordinary one after it resets UDLS to 0",
         [](Writer& w) {
             w.Line({0, 0}, {1, 1}, Linked({dgnfixture::LineStyleLinkage(12)}));
             // This line starts with the same line-style linkage, so the 0 expected for it must
             // come from the linkage that follows, not from a fresh start per element.
             w.Line({0, 0}, {1, 1}, Linked({dgnfixture::LineStyleLinkage(12), dgnfixture::UserLinkage(0x4444, {1, 2})}));
         },
         [](const RecordingSink& s) {
             const auto layers = s.Of("TableName:L=2");
             ASSERT_EQ(layers.size(), 2u);
             EXPECT_EQ(Field(layers[0], "UDLS"), "L=12");
             EXPECT_EQ(Field(layers[1], "UDLS"), "L=0");
         }},
        {"a feature without linkages reports the FRAMME feature number the last one left",
         [](Writer& w) {
             w.Line({0, 0}, {1, 1}, Linked({dgnfixture::FrammeLinkage(77, 5)}));
             w.Line({0, 0}, {1, 1});
         },
         [](const RecordingSink& s) {
             const auto layers = s.Of("TableName:L=2");
             ASSERT_EQ(layers.size(), 2u);
             // The number is kept in the builder from one feature to the next, but the linkage is
             // not repeated: there is a single FRAMME_LINKAGE row for the two features.
             EXPECT_EQ(Field(layers[0], "FeatureNumber"), "L=5");
             EXPECT_EQ(Field(layers[1], "FeatureNumber"), "L=5");
             const auto framme = s.Of("RecordType:T=FRAMME_LINKAGE");
             ASSERT_EQ(framme.size(), 1u);
             EXPECT_EQ(framme[0], (Row{"RecordType:T=FRAMME_LINKAGE", "FeatureID:L=1", "AreaID:L=2147483647",
                                       "LinkageType:S=5", "ClassAndFlags:S=16", "UserID:S=32", "RB_Secondary:L=77"}));
         }},
        {"a tag value before its element is held until the association linkage",
         [](Writer& w) {
             // Set number 1 has the ID 50, and each tag names the association 60, the set's ID and
             // its own tag ID and type. With both values in, the record lacks nothing but its
             // feature.
             w.TagSet(1, "Parcel", PARCEL, 50);
             w.Tag(60, 50, 1, 1, "Smith");
             w.Tag(60, 50, 2, 4, "", 0, 12.25);
             w.Line({0, 0}, {1, 1});  // feature 1, no tags
             w.Line({0, 0}, {1, 1}, Linked({dgnfixture::AssociationLinkage(60)}));  // feature 2
         },
         [](const RecordingSink& s) {
             const auto tags = s.Of("RecordType:T=DGN_TAGRECORD");
             ASSERT_EQ(tags.size(), 1u);
             EXPECT_EQ(tags[0], (Row{"RecordType:T=DGN_TAGRECORD", "FeatureID:L=2", "TagSetID:L=50",
                                     "TagSetName:T=Parcel", "Owner:T=Smith", "Area:D=12.250000"}));
             // Sent at the association, before that feature's layer-lookup record.
             std::size_t tag = 0, lookup = 0;
             // Both positions start at 0, so a missing look-up row also fails the comparison
             // below, as no index is less than 0.
             for (std::size_t i = 0; i < s.rows.size(); ++i) {
                 if (s.rows[i][0] == "RecordType:T=DGN_TAGRECORD") tag = i;
                 if (s.rows[i][0] == "TableName:L=2" && Field(s.rows[i], "ID") == "I=2147483647,2") lookup = i;
             }
             EXPECT_LT(tag, lookup);
         }},
        {"an incomplete tag record goes at the end with its missing values empty",
         [](Writer& w) {
             w.TagSet(1, "Parcel", PARCEL, 50);
             w.Line({0, 0}, {1, 1}, Linked({dgnfixture::AssociationLinkage(60)}));
             w.Tag(60, 50, 1, 1, "Jones");
         },
         [](const RecordingSink& s) {
             const auto tags = s.Of("RecordType:T=DGN_TAGRECORD");
             ASSERT_EQ(tags.size(), 1u);
             EXPECT_EQ(Field(tags[0], "Owner"), "T=Jones");
             // The missing real goes out as 0, not as the 1.5 that PARCEL gives as the default.
             EXPECT_EQ(Field(tags[0], "Area"), "D=0.000000");
             EXPECT_EQ(s.rows.back(), tags[0]);  // the flush
         }},
        {"a tag record whose element never arrives is never sent",
         [](Writer& w) {
             w.TagSet(1, "Parcel", PARCEL, 50);
             // Both tags of association 61 get values, so the record is complete; what holds it
             // back, even at the flush, is that the line below links to 60 and not 61.
             w.Tag(61, 50, 1, 1, "Nobody");
             w.Tag(61, 50, 2, 4, "", 0, 1.0);
             w.Line({0, 0}, {1, 1}, Linked({dgnfixture::AssociationLinkage(60)}));
         },
         [](const RecordingSink& s) { EXPECT_TRUE(s.Of("RecordType:T=DGN_TAGRECORD").empty()); }},
        {"ImportAttributes 0: no linkage, tag set or tag record; levels and look-ups still",
         [](Writer& w) {
             w.TagSet(1, "Parcel", PARCEL, 50);
             w.Line({0, 0}, {1, 1}, Linked({dgnfixture::AssociationLinkage(60), dgnfixture::DmrsLinkage(0, 0, 1, 2, 0),
                                            dgnfixture::FrammeLinkage(1, 3)}, 7));
             w.Tag(60, 50, 1, 1, "Smith");
         },
         [](const RecordingSink& s) {
             EXPECT_TRUE(s.Of("RecordType:T=DGN_LINKAGE").empty());
             EXPECT_TRUE(s.Of("RecordType:T=FRAMME_LINKAGE").empty());
             EXPECT_TRUE(s.Of("RecordType:T=DGN_TAGSET").empty());
             EXPECT_TRUE(s.Of("RecordType:T=DGN_TAGRECORD").empty());
             ASSERT_EQ(s.Of("TableName:L=1").size(), 1u);
             ASSERT_EQ(s.Of("TableName:L=2").size(), 1u);
             EXPECT_EQ(Field(s.Of("TableName:L=2")[0], "FeatureNumber"), "L=0");
         },
         0},
    };
    // Writer and Import are built anew for each case, because the builder carries the feature
    // number, tag sets and pending tag records from one element to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Writer w;
        w.Start();
        c.write(w);
        w.End();
        Import import;
        import.settings.ImportAttributes = c.importAttributes;
        import.Run(w);
        c.check(import.sink);
    }
}

TEST(DgnRecords, LevelAndLayerLookupRecords) {
    Writer w;
    w.Start();
    w.LevelNames({{3, "Roads"}, {4, ""}});
    Look look;
    look.level = 3;
    look.colour = 9;
    look.style = 2;
    look.weight = 5;
    w.Line({0, 0}, {1, 1}, look);
    w.Line({0, 0}, {1, 1}, look);
    look.level = 4;  // named empty: no level record
    w.Line({0, 0}, {1, 1}, look);
    look.level = 5;
    w.Line({0, 0}, {1, 1}, look);
    w.End();
    Import import;
    import.settings.Colours[9] = 0x00AA55;
    import.sink.refuseLevels = 1;  // the first level record is refused: level 3 is offered again
    import.Run(w);
    const auto levels = import.sink.Of("TableName:L=1");
    // Level 3 refused, level 3 again with the second line, then level 5; level 4 sends none.
    ASSERT_EQ(levels.size(), 3u);
    // Colour index 9 is looked up in the table, giving 0x00AA55 = 43605, and style 2 becomes 241.
    // The element's weight of 5 does not reach the level row.
    EXPECT_EQ(levels[0], (Row{"TableName:L=1", "Name:T=Roads", "Code:L=3", "Color:L=43605", "LineStyle:L=241",
                              "LineThickness:L=0"}));
    EXPECT_EQ(levels[1], levels[0]);
    EXPECT_EQ(Field(levels[2], "Name"), "T=<No Name> DGN:5");
    EXPECT_TRUE(import.records.Level(3).registered);
    EXPECT_FALSE(import.records.Level(4).registered);
    EXPECT_TRUE(import.records.Level(4).used);
    const auto lookups = import.sink.Of("TableName:L=2");
    // Each of the four features has a look-up row, even where its level row was refused or not
    // sent. The raw colour 9 and style 2 stand beside the mapped values.
    ASSERT_EQ(lookups.size(), 4u);
    EXPECT_EQ(lookups[0], (Row{"TableName:L=2", "ID:I=2147483647,1", "Code:L=3", "Color:L=43605", "FrammeColor:L=9",
                               "Style:L=241", "FrammeStyle:L=2", "Weight:L=5", "UDLS:L=0", "FeatureNumber:L=0"}));
    EXPECT_EQ(Field(lookups[3], "ID"), "I=2147483647,4");
}

TEST(DgnRecords, LinkageRecordsOfEveryKind) {
    Writer w;
    w.Start();
    w.Line({0, 0}, {1, 1},
           Linked({dgnfixture::UserLinkage(0x0101, {}),
                   dgnfixture::UserLinkage(0x0ABC, {0x00, 0x1F, 0xA0, 0xFF, 0x7E, 0x01}),
                   dgnfixture::DatabaseLinkage(dgn::USER_DATABASE_B, 11, 12, 65535)}));
    w.End();
    Import import;
    import.Run(w);
    const auto rows = import.sink.Of("RecordType:T=DGN_LINKAGE");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Field(rows[0], "UserData"), "T=");  // four bytes: no user data
    // 0x0ABC is 2748, and the six bytes become twelve hex digits with leading zeros kept. The
    // fifth, 0x7E, sits at byte 8 behind the four-byte header and is the 126 expected as feature
    // number below; a little-endian word there would give 382.
    EXPECT_EQ(rows[1], (Row{"RecordType:T=DGN_LINKAGE", "FeatureID:L=1", "AreaID:L=2147483647", "LinkageType:S=1",
                            "ClassAndFlags:S=16", "UserID:S=2748", "UserData:T=001FA0FF7E01"}));
    // Database linkages are keyed ID1, user linkages FeatureID. The MSLink of 65535 stays
    // positive; as a signed 16-bit number it would be -1.
    EXPECT_EQ(rows[2], (Row{"RecordType:T=DGN_LINKAGE", "ID1:L=1", "AreaID:L=2147483647", "LinkageType:S=2",
                            "EntityNumber:S=12", "MSLink:L=65535", "ClassAndFlags:S=16", "PrimaryID:S=14664",
                            "SecondaryID:S=11"}));
    // The generic linkage of six bytes set the FRAMME feature number from its byte at 8.
    EXPECT_EQ(Field(import.sink.Of("TableName:L=2")[0], "FeatureNumber"), "L=126");
    EXPECT_TRUE(import.records.Linkages().empty());
}

TEST(DgnRecords, TagSetsFiledByNumberThenByID) {
    Writer w;
    w.Start();
    // The first set is filed under its ID 7; the second names 7 as its number, so it takes
    // that set over under its own ID 90, keeping the first one's name.
    w.TagSet(1, "First", {{"A", 1, "pa", 1, "x"}}, 7);
    // Tag A is in both definitions: the later prompt "again" and default "y" win, and TagCount is
    // 2, not 3. B is written first here, yet A leads in the row.
    w.TagSet(7, "Second", {{"B", 2, "pb", 3, "", 42}, {"A", 1, "again", 1, "y"}}, 90);
    w.TagSet(3, "NoID", {{"C", 1, "", 1, ""}}, 0);  // no association: no set
    w.Tag(5, 404, 1, 1, "lost");                   // no such set: dropped
    w.End();
    Import import;
    import.Run(w, false);
    ASSERT_EQ(import.records.TagSets().size(), 1u);
    const auto sets = import.sink.Of("RecordType:T=DGN_TAGSET");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], (Row{"RecordType:T=DGN_TAGSET", "TagSetID:L=90", "TagSetName:T=First", "TagCount:L=2",
                            "TagName:T=A", "TagID:L=1", "TagPrompt:T=again", "TagType:T=String", "TagDefault:T=y",
                            "TagName:T=B", "TagID:L=2", "TagPrompt:T=pb", "TagType:T=Long", "TagDefault:L=42"}));
    // Run skipped the flush, so an empty list means that the value for set 404 was never filed,
    // not that it was flushed away.
    EXPECT_TRUE(import.records.TagRecords().empty());
}
