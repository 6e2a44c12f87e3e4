// The fixture generator judged by GDAL's DGN driver: what it writes opens in ogrinfo with the
// element types, levels, colours and coordinates it was given.
#include "modules/common/tests/dgn_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/testing.h"

using dgnfixture::Look;
using dgnfixture::Writer;

namespace {

bool HaveOgrInfo() { return std::system("command -v ogrinfo >/dev/null 2>&1") == 0; }

std::string OgrInfo(const std::string& path) {
    const std::string command = "ogrinfo -al -q '" + path + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    return out;
}

struct Feature {
    int type = -1, level = -1, colour = -1;
    std::string text, geometry, rest;
};

std::vector<Feature> Features(const std::string& info) {
    std::vector<Feature> features;
    std::istringstream in(info);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            features.emplace_back();
            continue;
        }
        if (features.empty()) continue;
        Feature& f = features.back();
        if (std::regex_search(line, m, std::regex(R"(^\s+Type \(Integer\) = (\d+))"))) f.type = std::stoi(m[1]);
        else if (std::regex_search(line, m, std::regex(R"(^\s+Level \(Integer\) = (\d+))"))) f.level = std::stoi(m[1]);
        else if (std::regex_search(line, m, std::regex(R"(^\s+ColorIndex \(Integer\) = (\d+))"))) f.colour = std::stoi(m[1]);
        else if (std::regex_search(line, m, std::regex(R"(^\s+Text \(String\) = (.*))"))) f.text = m[1];
        else if (std::regex_search(line, m, std::regex(R"(^\s+((POINT|LINESTRING|POLYGON|MULTI|GEOMETRY).*))"))) f.geometry = m[1];
        else f.rest += line + "\n";
    }
    return features;
}

}  // namespace

TEST(DgnFixture, EveryKindOpensInGdal) {
    if (!HaveOgrInfo()) GTEST_SKIP() << "ogrinfo is missing";
    Writer w;
    // Master unit m of 100 subunits of 10 UORs: 1000 UORs to the unit; origin (-5000, 2000).
    w.FileHeader(100, 10, "M ", "CM", {-5000, 2000});
    w.DigitiserSetup();
    std::array<std::uint32_t, 256> colours{};
    colours[3] = 0x0000FF;
    w.ColourTable(colours);
    w.LevelSymbology({});
    w.LevelNames({{2, "Roads"}});
    Look look;
    look.level = 2;
    look.colour = 3;
    w.Line({0, 0}, {1000, 2000}, look);
    look.level = 4;
    look.colour = 7;
    w.Vertices(dgn::LINE_STRING, {{0, 0}, {1000, 0}, {1000, 1000}}, look);
    w.Vertices(dgn::SHAPE, {{0, 0}, {2000, 0}, {2000, 2000}, {0, 0}}, look);
    w.Vertices(dgn::CURVE, {{0, 0}, {0, 0}, {0, 0}, {1000, 1000}, {2000, 0}, {3000, 1000}, {3000, 1000}, {3000, 1000}}, look);
    w.Ellipse(1000, 500, 0, {5000, 5000}, look);
    w.Arc(0, 90, 1000, 1000, 0, {0, 0}, look);
    w.Text("Hello", {3000, 4000}, 600, 600, 0, 0, 0, look);
    w.TextNode(1, {0, 0}, look);
    Look component = look;
    component.complex = true;
    w.Text("Node", {1000, 1000}, 600, 600, 0, 0, 0, component);
    w.Cell("TREE", {2000, 2000}, {1, 0, 0, 1}, look);
    w.Line({2000, 2000}, {2500, 2500}, component);
    w.SharedCellDefinition("SHRD", look);
    w.SharedCell("SHRD", {1000, 1000}, {1, 0, 0, 1}, look);
    w.TagSet(1, "Parcel", {{"Owner", 1, "Who", 1, "nobody"}}, 50);
    Look linked = look;
    linked.linkages = {dgnfixture::AssociationLinkage(60), dgnfixture::DmrsLinkage(0, 0, 3, 70000, 0),
                       dgnfixture::DatabaseLinkage(dgn::USER_DATABASE_A, 1, 2, 3), dgnfixture::FrammeLinkage(4, 5),
                       dgnfixture::LineStyleLinkage(12), dgnfixture::UserLinkage(0x1234, {1, 2})};
    w.Line({0, 0}, {4000, 4000}, linked);
    w.Tag(60, 50, 1, 1, "Smith");
    Look deleted = look;
    deleted.deleted = true;
    w.Line({0, 0}, {9000, 9000}, deleted);
    w.End();
    const std::string path = w.Save(platform::testing::testHome() / "fixture" / "every.dgn");
    const std::string info = OgrInfo(path);
    const std::vector<Feature> f = Features(info);
    // OGR lists the graphic elements (components included) in file order, in master units
    // from the global origin; headers, tables, tag elements and deleted elements are no
    // features of its own, so their lengths show in the components after them.
    struct Expected {
        int type, level, colour;
        const char* text;
        const char* geometry;  // its start
    };
    const Expected expected[] = {
        {3, 2, 3, "", "LINESTRING (5 -2,6 0)"},
        {4, 4, 7, "", "LINESTRING (5 -2,6 -2,6 -1)"},
        {6, 4, 7, "", "POLYGON ((5 -2,7 -2,7 0,5 -2))"},
        {11, 4, 7, "", "LINESTRING ("},
        {15, 4, 7, "", "LINESTRING (11 3,"},   // the primary axis end, from the centre (10, 3)
        {16, 4, 7, "", "LINESTRING (6 -2,"},   // from 0 degrees round the origin (5, -2)
        {17, 4, 7, "Hello", "POINT (8 2)"},
        {17, 4, 7, "Node", "POINT (6 -1)"},    // the text node's component
        {3, 4, 7, "", "LINESTRING (7 0,7.5 0.5)"},  // the cell's component
        {3, 4, 7, "", "LINESTRING (5 -2,9 2)"},     // the linked line; the deleted one is absent
    };
    ASSERT_EQ(f.size(), std::size(expected)) << info;
    for (std::size_t i = 0; i < f.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f[i].type, expected[i].type);
        EXPECT_EQ(f[i].level, expected[i].level);
        EXPECT_EQ(f[i].colour, expected[i].colour);
        EXPECT_EQ(f[i].text, expected[i].text);
        EXPECT_EQ(f[i].geometry.rfind(expected[i].geometry, 0), 0u) << f[i].geometry;
    }
    // The colour table's index 3 is red; the linkages are read where the element puts them.
    EXPECT_NE(f[0].rest.find("c:#ff0000"), std::string::npos) << f[0].rest;
    const std::string& links = f.back().rest;
    EXPECT_NE(links.find("EntityNum (Integer) = 3"), std::string::npos) << links;
    EXPECT_NE(links.find("MSLink (Integer) = 70000"), std::string::npos) << links;
    for (const char* user : {"\"32047\"", "\"6513\"", "\"32\"", "\"31225\"", "\"4660\"", "\"0x003c\""})
        EXPECT_NE(links.find(user), std::string::npos) << user;
}
