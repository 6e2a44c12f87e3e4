// Attribute and property maps: loading from the settings file, the map-file rules, and the
// lookup of an attribute text.
#include "core/storage/ATTRMAP.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"

using stgtest::PathIn;
using stgtest::QuietReports;
using stgtest::SetFileBytes;

namespace {

// A current document with four property sets, and no map set before or after each test.
class AttributeMaps : public testing::Test {
protected:
    // The cache is freed before the document is put in place, so no map set loaded earlier can
    // answer for this one.
    void SetUp() override {
        FreeAttributeMapCache();
        const std::int32_t sets[] = {1, 2, 5, 9};
        // The IDs have gaps on purpose. A map line's values go to the sets by position, so the
        // third value belongs to set 5, not to a set 3.
        m_Doc.GetPropertyMap()->SetSize(4, sets);
        m_pPrevious = GetCoreApp()->SetDoc(&m_Doc);
    }
    // m_Doc dies with the fixture, so the application must be given its previous document back
    // before that.
    void TearDown() override {
        FreeAttributeMapCache();
        GetCoreApp()->SetDoc(m_pPrevious);
    }

    // Writes the settings file with a [Mappings] section of the given lines.
    static std::string Settings(const std::string& lines) {
        // The key under [Other] would show up as a map or a report if keys outside the section
        // asked for were read.
        const std::string path = PathIn("doc.ini");
        SetFileBytes(path, "[Other]\nX=1\n[Mappings]\n" + lines);
        return path;
    }

    clsCoreDoc m_Doc;
    clsCoreDoc* m_pPrevious = nullptr;
};

// "set:what" for each entry: "ref 1A" for a reference, "filler", "default" for the initial
// default, "other" otherwise.
std::vector<std::string> Describe(const clsPropertyList* list) {
    std::vector<std::string> out;
    if (!list) return {"<none>"};
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
        std::int32_t id = 0;
        const clsProperty* p = list->GetAt(i, &id);
        std::string what = "other";
        if (p->IsReference()) {
            // "ref ", at most eight hexadecimal digits and the terminator take 13 bytes.
            char hex[16];
            std::snprintf(hex, sizeof hex, "ref %X", static_cast<unsigned>(p->GetReference()));
            what = hex;
        } else if (p->GetLineThickness() == 0 && p->GetLineStyleOnly() == 0 && p->GetFillStyle() == 15 &&
                   p->IsVisible() && p->IsHitable() && p->IsSelectable() && !p->IsLocked() && !p->IsSnapRequired() &&
                   p->GetNodeBitmap() == 0 && p->GetNearNodeBitmap() == 0 && p->GetFarNodeBitmap() == 0 &&
                   p->GetSequence() == 63 && !p->IsNull()) {
            // Filler and initial default agree in all the attributes tested above and differ in
            // colour alone. An entry with any other colour stays "other".
            if (p->GetColor() == 0xff00ffu) what = "filler";
            if (p->GetColor() == 0u) what = "default";
        }
        out.push_back(std::to_string(id) + ":" + what);
    }
    return out;
}

// The list expected wherever no map line and no "*" line applies: one initial default for each
// property set of the fixture.
const std::vector<std::string> kDefault = {"1:default", "2:default", "5:default", "9:default"};

// Gives an empty list both without a map set and for a set without maps, so a test that cares
// about the difference has to ask GetAttributeMapSet itself.
std::vector<std::string> MapNames() {
    std::vector<std::string> names;
    clsAttributeMapSet* set = GetAttributeMapSet();
    for (std::int32_t i = 0; set && i < set->GetMapCount(); ++i) names.push_back(set->GetMap(i)->GetName());
    return names;
}

}  // namespace

TEST_F(AttributeMaps, TheSectionsKeysLoadInOrderPassingOverEmptyValuesAndFilesThatDoNotOpen) {
    // One file ends its lines with LF and the next with CR LF; both must give a clean map name.
    SetFileBytes(PathIn("roads.map"), "ROADS\nCODE\n");
    SetFileBytes(PathIn("rivers.map"), "RIVERS\r\nCLASS\r\n");
    SetFileBytes(PathIn("props.map"), "* -> 1A\n");
    // The last character of the folder path is cut off because the settings lines put their own
    // slash or backslash after $app.
    SetAppFolder(PathIn("").substr(0, PathIn("").size() - 1));
    const std::string missing = PathIn("missing.map");
    // Keys that fill far more than 2,048 characters, then a value far longer than 256.
    std::string manyKeys;
    // The 150 names have 25 letters and one to three digits, 4,090 characters together. Their
    // values are empty, so none of them may load a map or cause a report.
    for (int i = 0; i < 150; ++i) manyKeys += "PassedOverAttributeMapKey" + std::to_string(i) + "=\n";
    // Two nested folders of 200 characters make the value longer than 400 characters while each
    // single name stays within what file systems commonly allow.
    const std::string deep = PathIn(std::string(200, 'd').c_str()) + "/" + std::string(200, 'e');
    std::filesystem::create_directories(deep);
    SetFileBytes(deep + "/far.map", "FAR\nCODE\n");
    struct Case {
        const char* name;
        std::string lines;  // of [Mappings]; none: no such section
        bool loaded;
        std::vector<std::string> maps;
        std::vector<std::string> reports;
        bool propertiesRead;
    };
    // A map file that does not open is reported but does not make the load fail, and the maps
    // after it still load. The key "properties" is known in any case of letters. With no keys in
    // the section the answer is false, yet a map set with the default property list exists
    // afterwards.
    const Case cases[] = {
        {"empty value", "Roads=" + PathIn("roads.map") + "\nEmpty=\nRivers=" + PathIn("rivers.map") + "\n", true,
         {"ROADS", "RIVERS"}, {}, false},
        {"missing attribute map", "Roads=" + missing + "\nRivers=" + PathIn("rivers.map") + "\n", true, {"RIVERS"},
         {"Failed to load attribute map: " + missing}, false},
        {"missing property map", "properties=" + missing + "\nRoads=" + PathIn("roads.map") + "\n", true, {"ROADS"},
         {"Failed to load property map: " + missing}, false},
        {"$app and the property map", "Roads=$app/roads.map\nPROPERTIES=$app\\props.map\n", true, {"ROADS"}, {}, true},
        {"long key list and value", manyKeys + "Far=" + deep + "/far.map\n", true, {"FAR"}, {}, false},
        {"no keys", "", false, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the maps of the previous case would still be loaded, and the new settings
        // would not be read.
        FreeAttributeMapCache();
        const std::string settings = Settings(c.lines);
        QuietReports reports;
        EXPECT_EQ(LoadPropertyMap(settings.c_str(), nullptr), c.loaded);
        EXPECT_EQ(MapNames(), c.maps);
        // Collects the expected texts found within the reports. This alone would overlook an
        // unexpected report, which is why the number of reports is compared as well.
        std::vector<std::string> heard;
        for (const std::string& text : reports.Texts())
            for (const std::string& expected : c.reports)
                if (text.find(expected) != std::string::npos) heard.push_back(expected);
        EXPECT_EQ(heard, c.reports);
        EXPECT_EQ(reports.Texts().size(), c.reports.size());
        // MapNames cannot tell a missing set from an empty one, and the line further down needs
        // the set.
        ASSERT_NE(GetAttributeMapSet(), nullptr);
        // The "*" line of props.map holds one style, 1A. It goes to the first property set, and
        // the other three get the filler.
        const std::vector<std::string> expected =
            c.propertiesRead ? std::vector<std::string>{"1:ref 1A", "2:filler", "5:filler", "9:filler"} : kDefault;
        EXPECT_EQ(Describe(GetAttributeMapSet()->GetPropertyMap().GetDefault()), expected);
    }
    // The folder is not part of the fixture, so it is cleared here for the tests that follow.
    SetAppFolder("");
}

TEST_F(AttributeMaps, AnotherSectionCanBeNamed) {
    SetFileBytes(PathIn("roads.map"), "ROADS\nCODE\n");
    const std::string settings = PathIn("doc.ini");
    // The [Mappings] section is there but empty, so a load that ignored the name given would find
    // no map.
    SetFileBytes(settings, "[Mappings]\n[Mine]\nRoads=" + PathIn("roads.map") + "\n");
    EXPECT_TRUE(LoadPropertyMap(settings.c_str(), "Mine"));
    EXPECT_EQ(MapNames(), std::vector<std::string>{"ROADS"});
}

TEST_F(AttributeMaps, PropertyMapLinesGiveOneEntryPerPropertySet) {
    // Values may have spaces around them. An empty value takes up no place: "1A,,3F" gives 3F to
    // the second set. A value that cannot be used does take its place, as the lines for 8 and 9
    // show.
    SetFileBytes(PathIn("props.map"),
                 "5 -> 1A,,3F\n"
                 "6 -> 1, 2 ,3,4,5\n"
                 "5 -> 99\n"            // the first list for 5 stays
                 "8 -> zz,2\n"          // not hexadecimal: the filler in its place
                 "9 -> 0,2\n"           // style 0 names no style
                 "-3 -> 4\n"
                 "x -> 7\n"             // no number: passed over
                 "just a comment\n"
                 "10 ->\n");
    clsPropertyListMap map;
    EXPECT_EQ(Describe(map.GetDefault()), kDefault);
    ASSERT_TRUE(map.Load(PathIn("props.map")));
    struct Case {
        std::int32_t number;
        std::vector<std::string> list;
    };
    // The fifth value for 6 is dropped, since there are four property sets. Number 10 has a line
    // without values and so gets fillers, while 0 and 7 have no usable line and get the default
    // list.
    const Case cases[] = {
        {5, {"1:ref 1A", "2:ref 3F", "5:filler", "9:filler"}},
        {6, {"1:ref 1", "2:ref 2", "5:ref 3", "9:ref 4"}},
        {8, {"1:filler", "2:ref 2", "5:filler", "9:filler"}},
        {9, {"1:filler", "2:ref 2", "5:filler", "9:filler"}},
        {-3, {"1:ref 4", "2:filler", "5:filler", "9:filler"}},
        {10, {"1:filler", "2:filler", "5:filler", "9:filler"}},
        {0, kDefault},
        {7, kDefault},
        {5, {"1:ref 1A", "2:ref 3F", "5:filler", "9:filler"}},  // again, from the cache
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(Describe(map.Lookup(c.number)), c.list);
    }
    // A file that cannot be opened is told by the answer, not by an exception.
    EXPECT_FALSE(map.Load(PathIn("missing.map")));

    SetFileBytes(PathIn("default.map"), "* -> 2B\n* -> 3C\n");  // the last default wins
    clsPropertyListMap withDefault;
    ASSERT_TRUE(withDefault.Load(PathIn("default.map")));
    // 5 has no line of its own here, so it gets the "*" list: 3C for the first set and fillers for
    // the rest.
    EXPECT_EQ(Describe(withDefault.Lookup(5)), (std::vector<std::string>{"1:ref 3C", "2:filler", "5:filler", "9:filler"}));
}

TEST_F(AttributeMaps, AttributeMapFilesGiveNumbersForValuesWithoutRegardToCase) {
    // Long enough to show that neither the line nor the value is cut at a small fixed length.
    std::string longValue(3000, 'v');
    SetFileBytes(PathIn("roads.map"),
                 " Roads \n"
                 " Code\n"
                 "A -> 5\n"
                 "b->6\n"
                 "a -> 9\n"             // the first entry stays
                 "* -> 8\n"
                 "no arrow here\n"
                 "C -> seven\n"         // no number: passed over
                 "  spaced value  ->  -12  \n" +
                     longValue + " -> 44\n" +
                     "last -> 3");  // no line end
    clsAttributeMap map;
    // The first line of the file gives the map's name and the second its field name, both without
    // the spaces around them and in their own case.
    ASSERT_TRUE(map.Load(PathIn("roads.map")));
    EXPECT_EQ(map.GetName(), "Roads");
    EXPECT_EQ(map.GetFieldName(), "Code");
    EXPECT_EQ(map.GetDefault(), 8);
    struct Case {
        std::string value;
        std::int32_t number;
    };
    // "a" gives 5 since the line "A -> 5" came before "a -> 9". "c" gives 8, because its own line
    // has no number and it falls back to the "*" line, as the empty value does. Only the outer
    // spaces of "spaced value" are dropped.
    const Case cases[] = {{"A", 5},  {"a", 5},   {"B", 6},           {"c", 8},          {"", 8},
                          {"a", 5},  {"LAST", 3}, {"spaced value", -12}, {longValue, 44}, {"zz", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 20));
        EXPECT_EQ(map.Lookup(c.value), c.number);
    }

    SetFileBytes(PathIn("plain.map"), "PLAIN\nCODE\n1 -> 1\n");
    clsAttributeMap plain;
    ASSERT_TRUE(plain.Load(PathIn("plain.map")));
    // Without a "*" line an unknown value gives the marker for no default rather than a number
    // that could be mistaken for an entry.
    EXPECT_EQ(plain.Lookup("2"), ATTRIBUTE_MAP_NO_DEFAULT);
    EXPECT_FALSE(clsAttributeMap().Load(PathIn("missing.map")));
}

TEST_F(AttributeMaps, MapAttributeFindsTheFieldOnlyAsAWholePairName) {
    SetFileBytes(PathIn("roads.map"), "ROADS\nCODE\n7 -> 5\nmain -> 6\n");
    SetFileBytes(PathIn("rivers.map"), "RIVERS\nClass\nbig -> 6\n* -> 5\n");
    // Same name as the first map but for case, with another field. Both maps must stay reachable
    // under the one name.
    SetFileBytes(PathIn("roads2.map"), "roads\nKIND\nlane -> 6\n");
    // A lookup takes two steps: CODE=7 gives 5 in roads.map, and 5 gives the list with 1A here.
    // CODE=main gives 6, which has two styles.
    SetFileBytes(PathIn("props.map"), "5 -> 1A\n6 -> 2B,2C\n");
    const std::string settings = Settings("Roads=" + PathIn("roads.map") + "\nRivers=" + PathIn("rivers.map") +
                                          "\nRoads2=" + PathIn("roads2.map") + "\nProperties=" + PathIn("props.map") + "\n");
    // Starts as true so that the call is seen to write false.
    bool found = true;
    EXPECT_EQ(MapAttribute("ROADS", "CODE=7", &found), nullptr);  // nothing loaded yet
    EXPECT_FALSE(found);
    ASSERT_TRUE(LoadPropertyMap(settings.c_str(), nullptr));

    const std::vector<std::string> five = {"1:ref 1A", "2:filler", "5:filler", "9:filler"};
    const std::vector<std::string> six = {"1:ref 2B", "2:ref 2C", "5:filler", "9:filler"};
    struct Case {
        const char* map;
        std::string text;
        bool found;
        std::vector<std::string> list;
    };
    // Pairs are separated by the byte 1; a space does not separate them. The text after \x01
    // stands in a literal of its own because C is a hexadecimal digit: "\x01CODE" would mean the
    // byte 1C followed by "ODE". The found flag tells whether the field is there, not whether its
    // value has an entry, so "CODE=" and "CODE=99" are found and still give the default list.
    const Case cases[] = {
        {"ROADS", std::string("LAYER=ROADS\x01") + "CODE=7", true, five},
        {"ROADS", "AREACODE=5", false, kDefault},
        {"ROADS", std::string("AREACODE=5\x01") + "code=7", true, five},
        {"roads", "CODE=main", true, six},
        {"Roads", std::string("CODE=MAIN\x01") + "NAME=High St", true, six},
        {"ROADS", "CODE=99", true, kDefault},      // no entry, no "*" line: the property default
        {"ROADS", "CODEX=7", false, kDefault},
        {"ROADS", "CODE", false, kDefault},
        {"ROADS", std::string("NAME=x CODE=7"), false, kDefault},
        {"ROADS", std::string("CODE7\x01") + "CODE=7", true, five},
        {"ROADS", "CODE=", true, kDefault},
        {"ROADS", "KIND=lane", true, six},          // the second map of that name
        {"ROADS", "CODE=7", true, five},            // back to the first
        {"RIVERS", "CODE=7", false, kDefault},
        {"RIVERS", "CLASS=BIG", true, six},
        {"RIVERS", "class=small", true, five},      // the map's "*" number
        {"OTHER", "CODE=7", false, kDefault},
        {"ROADS", "", false, kDefault},
    };
    for (const Case& c : cases) {
        // The brackets make the first sum a std::string; without them two character pointers would
        // be added, which does not compile.
        SCOPED_TRACE(c.map + (" " + c.text));
        // Set to the opposite of the expected answer, so a call that leaves the flag alone fails.
        found = !c.found;
        EXPECT_EQ(Describe(MapAttribute(c.map, c.text.c_str(), &found)), c.list);
        EXPECT_EQ(found, c.found);
    }
}

TEST_F(AttributeMaps, MapsAreReadOnceUntilTheCacheIsFreed) {
    SetFileBytes(PathIn("roads.map"), "ROADS\nCODE\n7 -> 5\n");
    SetFileBytes(PathIn("props.map"), "5 -> 1A\n");
    const std::string settings = Settings("Roads=" + PathIn("roads.map") + "\nProperties=" + PathIn("props.map") + "\n");
    const std::vector<std::string> first = {"1:ref 1A", "2:filler", "5:filler", "9:filler"};
    const std::vector<std::string> second = {"1:ref 2B", "2:filler", "5:filler", "9:filler"};
    bool found = false;
    ASSERT_TRUE(LoadPropertyMap(settings.c_str(), nullptr));
    EXPECT_EQ(Describe(MapAttribute("ROADS", "CODE=7", &found)), first);

    // Both files change together: after a true reload 7 leads to 6 and 6 to 2B, so the result
    // tells old maps from new ones at once.
    SetFileBytes(PathIn("roads.map"), "ROADS\nCODE\n7 -> 6\n");
    SetFileBytes(PathIn("props.map"), "6 -> 2B\n");
    // The second load answers true but does not read the files again.
    EXPECT_TRUE(LoadPropertyMap(settings.c_str(), nullptr));
    EXPECT_EQ(Describe(MapAttribute("ROADS", "CODE=7", &found)), first);

    // After this there is no set at all, and a lookup gives null instead of the default list until
    // the next load.
    FreeAttributeMapCache();
    EXPECT_EQ(GetAttributeMapSet(), nullptr);
    EXPECT_EQ(MapAttribute("ROADS", "CODE=7", &found), nullptr);
    ASSERT_TRUE(LoadPropertyMap(settings.c_str(), nullptr));
    EXPECT_EQ(Describe(MapAttribute("ROADS", "CODE=7", &found)), second);
    EXPECT_TRUE(found);
}
