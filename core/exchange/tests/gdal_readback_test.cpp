// The writers' files read back by an independent reader: GDAL's OGR drivers for DXF and NTF.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/exchange/DXFW.h"
#include "core/exchange/NOTICES.h"
#include "core/exchange/NTF2W.h"
#include "core/exchange/tests/export_testing.h"
#include "core/exchange/tests/ogr_testing.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"

namespace exporttest {
namespace {

using ogrtest::ExpectPoints;
using ogrtest::GdalErrors;
using ogrtest::OgrFeature;
using ogrtest::ReadWithOgr;

// Every point on the circle, within a millimetre.
void ExpectOnCircle(const OgrFeature& f, double cx, double cy, double radius) {
    // Requiring more than 8 points stops a bare chord from passing, since its two ends also lie on
    // the circle.
    ASSERT_GT(f.points.size(), 8u) << f.wkt;
    for (const auto& [x, y] : f.points) EXPECT_NEAR(std::hypot(x - cx, y - cy), radius, 0.001) << f.wkt;
}

// The layer table, and each feature's layer as each writer asks for it: the DXF writer
// table after table from "?", the NTF writer the "LAYERS" rows.
struct LayerAnswers {
    std::map<std::int32_t, std::string> layerOf;  // feature ID -> layer name
    std::vector<std::string> layers;
    bool dxf = true;
    // The writers ask for rows through this one callback, and it fills the request in place. An ID
    // of 0x7fffffff asks for the whole layer table, any other ID for that feature's layer.
    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code != EXPORT_NOTIFY_ROWS) return;
        auto* self = static_cast<LayerAnswers*>(context);
        auto* request = static_cast<clsRowsRequest*>(parameter);
        if (request->id == 0x7fffffff) {
            // Codes run from 10 in table order, so the second layer gets 11. The literal is split
            // after \x01 because the C of CODE is a hex digit and would otherwise become part of
            // the escape.
            for (std::size_t i = 0; i < self->layers.size(); ++i)
                request->rows.push_back("NAME=" + self->layers[i] + "\x01" "CODE=" + std::to_string(10 + i));
            return;
        }
        const auto it = self->layerOf.find(request->id);
        // The DXF writer first asks with "?" and is given "LAYERS". When it asks again after that
        // table, the cleared name tells it there are no more.
        if (self->dxf && request->table != "?") {
            request->table.clear();
            return;
        }
        if (self->dxf) request->table = "LAYERS";
        // A feature without a layer gets no row, though a DXF request has its table name set by
        // now.
        if (it == self->layerOf.end()) return;
        // Finds the layer's position so that the feature's code agrees with the one in the layer
        // table.
        std::size_t index = 0;
        while (index < self->layers.size() && self->layers[index] != it->second) ++index;
        request->rows.push_back("NAME=" + it->second + "\x01" "CODE=" + std::to_string(10 + index));
    }
};

// Each test gets a new document and an empty set of answers, which it fills before writing.
class GdalReadBack : public ::testing::Test {
protected:
    ExportDocument document;
    LayerAnswers answers;
};

}  // namespace

TEST_F(GdalReadBack, DxfOfEveryKind) {
    clsShapeDictionary shapes("test");
    auto* cross = new clsVectorShape("Cross");
    // The shape is a line one metre to each side of its origin. Placed at (300, 400) with scale 1
    // it must read back from (299, 400) to (301, 400).
    cross->AddElement(NewPolyline(1, {{-1, 0}, {1, 0}}));
    shapes.Add(cross);
    std::vector<std::unique_ptr<clsDrawnObject>> features;
    features.emplace_back(NewPolyline(1, {{100, 200}, {150.25, 200.5}, {175, 260}}));
    features.emplace_back(NewPolyline(2, {{10, 20}, {30, 40}}));
    features.emplace_back(NewPolyline(3, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true));
    clsTextStyle style;
    style.fontSize = 2 * METRE;
    features.emplace_back(new clsText(4, "Church", "", At(50, 60), 0, style));
    features.emplace_back(new clsSymbol(5, At(300, 400), cross, 1.0, 1.0, 0));
    // Angles are fractions of a 32-bit full turn, so 0x40000000 is a quarter. The next arc has 0
    // for both angles and must come out as a full circle.
    features.emplace_back(new clsCircularArc(6, At(500, 500), 20 * METRE, 0, 0x40000000u));
    features.emplace_back(new clsCircularArc(7, At(600, 500), 5 * METRE, 0, 0));
    answers.layers = {"Roads", "Names", "Symbols", "Arcs"};
    answers.layerOf = {{1, "Roads"}, {2, "Roads"}, {3, "Roads"}, {4, "Names"}, {5, "Symbols"}, {6, "Arcs"}, {7, "Arcs"}};

    const std::string path = ExportDocument::PathIn("all.dxf").string();
    {
        clsDXFWriter writer(false, true, false, 1e-6, 3);
        ASSERT_TRUE(writer.Open(path.c_str()));
        // Added before BeginFeatures, so the layer answers are there from the first request. The 7
        // passed below is the number of features written.
        writer.AddHandler(&answers, &LayerAnswers::Callback);
        ASSERT_TRUE(writer.BeginFeatures(&document.doc, &shapes, 7));
        for (auto& f : features) ASSERT_TRUE(writer.WriteFeature(f.get()));
        ASSERT_TRUE(writer.Finish());
        // The file is closed and the writer destroyed before OGR opens the same path.
        writer.Close();
    }
    const std::vector<OgrFeature> read = ReadWithOgr(path);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(GdalErrors().empty()) << GdalErrors().front();
    ASSERT_EQ(read.size(), 7u);
    std::vector<std::string> layers;
    // A feature read without a Layer field shows up as "?" in the comparison instead of throwing
    // from at().
    for (const OgrFeature& f : read) layers.push_back(f.fields.count("Layer") ? f.fields.at("Layer") : "?");
    // Layer names come back in upper case, and the features in the order they were written.
    EXPECT_EQ(layers, (std::vector<std::string>{"ROADS", "ROADS", "ROADS", "NAMES", "SYMBOLS", "ARCS", "ARCS"}));
    ExpectPoints(read[0], {{100, 200}, {150.25, 200.5}, {175, 260}});
    ExpectPoints(read[1], {{10, 20}, {30, 40}});
    // The closed polyline was made with four points; the fifth read back repeats the first.
    ExpectPoints(read[2], {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    ExpectPoints(read[3], {{50, 60}});
    EXPECT_EQ(read[3].fields.at("Text"), "Church");
    // The symbol's block, placed at its point.
    ExpectPoints(read[4], {{299, 400}, {301, 400}});
    // A quarter arc from east to north, whichever way it is walked, and a full circle.
    ExpectOnCircle(read[5], 500, 500, 20);
    std::vector<std::pair<double, double>> ends{read[5].points.front(), read[5].points.back()};
    // Puts the end with the larger x first, so (520, 500) comes before (500, 520) whichever way
    // the arc was written.
    if (ends[0].first < ends[1].first) std::swap(ends[0], ends[1]);
    ExpectPoints(OgrFeature{"", {}, read[5].wkt, ends}, {{520, 500}, {500, 520}});
    ExpectOnCircle(read[6], 600, 500, 5);
}

TEST_F(GdalReadBack, NtfOfEveryKind) {
    // The sheet covers 1000 metres from (400000, 200000), which takes in all the sample features.
    clsArea* area = document.Area(0x00030001, 400000, 200000, 1000);
    area->SetSheetName("TQ4020");
    AddSampleFeatures(document, area);
    answers.layers = {"Roads", "Names"};
    // Symbol 3 is left out on purpose of the table: it gets no row, so its code 0030 below does
    // not come from these layers.
    answers.layerOf = {{1, "Roads"}, {2, "Roads"}, {4, "Names"}};
    // With this off the callback leaves the table name alone and answers each request directly,
    // without the "?" exchange.
    answers.dxf = false;

    const std::string path = ExportDocument::PathIn("all.ntf").string();
    {
        clsNTFWriter writer(false, 0.001);
        ASSERT_TRUE(writer.Open(path.c_str()));
        writer.AddHandler(&answers, &LayerAnswers::Callback);
        ASSERT_TRUE(writer.WriteArea(&document.doc, area->GetAreaID()));
        writer.Close();
    }
    const std::vector<OgrFeature> read = ReadWithOgr(path);
    // The pointers lead into read, which is const and outlives the map. A layer missing from the
    // file gives an empty list here, so the size checks fail cleanly before anything is indexed.
    std::map<std::string, std::vector<const OgrFeature*>> byLayer;
    for (const OgrFeature& f : read) byLayer[f.layer].push_back(&f);
    ASSERT_EQ(byLayer["GENERIC_LINE"].size(), 2u);
    ASSERT_EQ(byLayer["GENERIC_POINT"].size(), 1u);
    ASSERT_EQ(byLayer["GENERIC_NAME"].size(), 1u);
    ASSERT_EQ(byLayer["FEATURE_CLASSES"].size(), 2u);

    const OgrFeature& line = *byLayer["GENERIC_LINE"][0];
    EXPECT_EQ(line.fields.at("LINE_ID"), "1");
    // Roads is the first layer, so its code 10 is written as four digits, 0010. Names follows with
    // 0011.
    EXPECT_EQ(line.fields.at("FEAT_CODE"), "0010");
    EXPECT_EQ(line.fields.at("TILE_REF"), "TQ4020");
    ExpectPoints(line, {{400010, 200020}, {400110.5, 200020.25}, {400200, 200300}});
    const OgrFeature& closed = *byLayer["GENERIC_LINE"][1];
    EXPECT_EQ(closed.fields.at("LINE_ID"), "2");
    ExpectPoints(closed, {{400500, 200500}, {400600, 200500}, {400600, 200600}, {400500, 200500}});
    const OgrFeature& point = *byLayer["GENERIC_POINT"][0];
    EXPECT_EQ(point.fields.at("POINT_ID"), "3");
    EXPECT_EQ(point.fields.at("FEAT_CODE"), "0030");
    // The symbol was made with angle 0x40000000, a quarter of a full turn, which reads back as 90
    // degrees.
    EXPECT_EQ(point.fields.at("OR"), "90.0");
    ExpectPoints(point, {{400700.125, 200800}});
    const OgrFeature& name = *byLayer["GENERIC_NAME"][0];
    EXPECT_EQ(name.fields.at("TEXT"), "Church");
    EXPECT_EQ(name.fields.at("FONT"), "2");
    EXPECT_EQ(name.fields.at("TEXT_HT"), "2.4");  // height code 24: 12 points
    ExpectPoints(name, {{400900, 200900}});
    EXPECT_EQ(byLayer["FEATURE_CLASSES"][0]->fields.at("FC_NAME"), "Roads");
    EXPECT_EQ(byLayer["FEATURE_CLASSES"][0]->fields.at("FEAT_CODE"), "0010");
    EXPECT_EQ(byLayer["FEATURE_CLASSES"][1]->fields.at("FC_NAME"), "Names");
    EXPECT_EQ(byLayer["FEATURE_CLASSES"][1]->fields.at("FEAT_CODE"), "0011");
}

}  // namespace exporttest
