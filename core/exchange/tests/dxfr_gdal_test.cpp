// The engine's DXF reader against GDAL's DXF driver: drawings GDAL writes, the shared
// drawings and a file of our writer read by both, and our writer's files read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/exchange/DXFW.h"
#include "core/exchange/tests/dxfr_testing.h"
#include "core/exchange/tests/ogr_testing.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/testing/testing.h"

namespace dxfr_gdal_test {

using dxfrtest::ReaderDocument;
using dxfrtest::ReadSetup;
using dxfrtest::Result;
using ogrtest::OgrFeature;
using Points = std::vector<std::pair<double, double>>;

// The engine holds coordinates in micro-units, so dividing by M gives the metres OGR reports:
// 150.25 m is held as 150250000.
constexpr double M = 1e6;
// The first member leaves heights unread; the second is the scale from the drawing's units to the
// engine's, so a 10 in the file is placed at 10 * M.
const ReadSetup METRES{false, M, nullptr, nullptr};

// One feature as both sides can say it, in metres.
struct Shape {
    std::string layer;
    // Stays empty for an arc, which is compared by its circle instead. A text has one point here,
    // its insertion point.
    Points points;
    std::string text;
    bool arc = false;
    // Filled in when arc is true, in metres like the points.
    double cx = 0, cy = 0, radius = 0;
};

// Appends to out and clears nothing, so the points of an exploded symbol's members follow one
// another in one list.
void AddPoints(const clsDrawnObject* f, Points& out) {
    for (std::int32_t i = 0; i < f->GetCount(); ++i) {
        clsDPoint p;
        f->GetPoint(i, &p);
        out.emplace_back(p.x / M, p.y / M);
    }
    // OGR closes a closed line with its first point again.
    if (f->IsClosed() && f->GetCount() > 0) out.push_back(out.front());
}

// Our features as shapes: a symbol of a block gives its members placed, texts their point.
std::vector<Shape> OursOf(const Result& r) {
    // Layer names come from the notices sent during the read, not from the features. A row with
    // the id 0x7fffffff defines a layer; another id assigns that feature to one. substr(5) drops
    // the "Name=" in front, so "Name=ROADS" is kept as "ROADS".
    std::map<std::int32_t, std::string> layerOf;
    for (const dxfrtest::Row& row : r.notices.Of("Layers"))
        if (row.id != 0x7fffffff) layerOf[row.id] = row.text.substr(5);
    std::vector<Shape> out;
    for (const auto& f : r.features) {
        Shape s;
        // A feature without a layer row gets an empty name here, because operator[] adds the
        // entry.
        s.layer = layerOf[f->GetID()];
        if (auto* arc = dynamic_cast<clsCircularArc*>(f.get())) {
            s.arc = true;
            s.cx = arc->GetCentre().x / M;
            s.cy = arc->GetCentre().y / M;
            s.radius = arc->GetRadius() / M;
        } else if (auto* text = dynamic_cast<clsText*>(f.get())) {
            clsDPoint p;
            text->GetInsertionPoint(&p);
            s.points = {{p.x / M, p.y / M}};
            s.text = text->GetText();
        } else if (auto* symbol = dynamic_cast<clsSymbol*>(f.get());
                   symbol && symbol->GetShape() && symbol->GetShape()->GetFeatureCount() > 0) {
            // The exploded members and their list belong to this code: a member is deleted once
            // its points are copied, and the list after the loop. A null list gives a shape
            // without points. A symbol with no shape, or with a shape of no features, doesn't come
            // here and gives its own points in the last branch.
            clsList* members = symbol->Explode();
            for (std::int32_t i = 0; members && i < members->GetCount(); ++i) {
                clsDrawnObject* m = nullptr;
                members->GetAt(i, &m);
                AddPoints(m, s.points);
                delete m;
            }
            delete members;
        } else {
            AddPoints(f.get(), s.points);
        }
        // One shape per feature, in the order of r.features. The round trip test relies on this
        // when it pairs shapes and features by index.
        out.push_back(std::move(s));
    }
    return out;
}

// OGR's features, leaving out the attribute texts (ours are attribute rows).
std::vector<OgrFeature> OgrOf(const std::string& path, const Result& r) {
    // The values of the attribute rows. OGR gives attributes as text features too, and these
    // values are how they are recognised below.
    std::vector<std::string> values;
    for (const dxfrtest::Row& row : r.notices.Of("DXF")) {
        std::size_t at = 0;
        // A row is a run of KEY=value pairs separated by \x01: "NAME=High St\x01TYPE=A road" gives
        // "High St" and "A road". The last pair has no separator, so its end is the row's size and
        // the next start lies past it, which ends the loop.
        while (at < row.text.size()) {
            std::size_t end = row.text.find('\x01', at);
            if (end == std::string::npos) end = row.text.size();
            const std::string pair = row.text.substr(at, end - at);
            // Without an "=" find gives npos, npos + 1 wraps to 0, and the whole pair is taken as
            // the value.
            values.push_back(pair.substr(pair.find('=') + 1));
            at = end + 1;
        }
    }
    std::vector<OgrFeature> out;
    for (OgrFeature& f : ogrtest::ReadWithOgr(path)) {
        // The match is by the string alone. A drawing used here must therefore not have a text of
        // its own that equals one of its attribute values, or that text would be left out of OGR's
        // side.
        const auto text = f.fields.find("Text");
        if (text != f.fields.end() && std::find(values.begin(), values.end(), text->second) != values.end()) continue;
        out.push_back(std::move(f));
    }
    return out;
}

// Ours equal OGR's: per layer the same points in the same order, within a millimetre (OGR
// gives an insert's members as one feature, ours one feature each), the same texts, and
// arcs on their circle within the chord tolerance. With the counts too where no block is
// exploded.
void ExpectSame(const std::vector<Shape>& ours, const std::vector<OgrFeature>& ogr, const std::string& label,
                bool sameCount = true) {
    // A failed ASSERT leaves this function but not the test that called it, so the caller's later
    // checks still run.
    if (sameCount) {
        ASSERT_EQ(ours.size(), ogr.size()) << label;
    }
    // Points are joined per layer before they are compared, so it doesn't matter how either side
    // divides a layer into features. The order within a layer still counts.
    std::map<std::string, Points> ourPoints, ogrPoints;
    std::map<std::string, std::vector<std::string>> ourTexts, ogrTexts;
    std::vector<const Shape*> arcs;
    std::vector<const OgrFeature*> ogrArcs;
    for (const Shape& s : ours) {
        // Arcs are set aside before the maps are touched. A layer that holds nothing but arcs thus
        // gets no entry in ourPoints, and its OGR lines must get none in ogrPoints.
        if (s.arc) {
            arcs.push_back(&s);
            continue;
        }
        auto& points = ourPoints[s.layer];
        points.insert(points.end(), s.points.begin(), s.points.end());
        if (!s.text.empty()) ourTexts[s.layer].push_back(s.text);
    }
    for (const OgrFeature& o : ogr) {
        const std::string layer = o.fields.count("Layer") ? o.fields.at("Layer") : "";
        // OGR's arcs are lines whose every point lies on one of our arcs' circles.
        const auto onCircle = [&](const Shape* a) {
            // The tolerance is one hundredth of the radius: for a radius of 20 m a point may lie
            // up to 0.2 m off the circle.
            return std::all_of(o.points.begin(), o.points.end(), [&](const auto& p) {
                return std::fabs(std::hypot(p.first - a->cx, p.second - a->cy) - a->radius) < a->radius * 0.01;
            });
        };
        // More than two points are asked for because a short line could have both ends on a circle
        // by chance, and because all_of is true for an empty list.
        if (o.points.size() > 2 && std::any_of(arcs.begin(), arcs.end(), onCircle)) {
            ogrArcs.push_back(&o);
            continue;
        }
        auto& points = ogrPoints[layer];
        points.insert(points.end(), o.points.begin(), o.points.end());
        if (o.fields.count("Text")) ogrTexts[layer].push_back(o.fields.at("Text"));
    }
    EXPECT_EQ(ourTexts, ogrTexts) << label;
    // With equal sizes, finding our layers among OGR's in the loop proves that both sides have the
    // same set of layers.
    ASSERT_EQ(ourPoints.size(), ogrPoints.size()) << label;
    for (const auto& [layer, points] : ourPoints) {
        ASSERT_TRUE(ogrPoints.count(layer)) << label << " " << layer;
        // ExpectPoints takes a feature, so the layer's joined points are wrapped in one made up
        // for the call.
        ogrtest::ExpectPoints(OgrFeature{layer, {}, label + " " + layer, ogrPoints[layer]}, points);
    }
    ASSERT_EQ(arcs.size(), ogrArcs.size()) << label;
    // Arcs are paired by position, the first of ours with OGR's first, so both readers must give
    // them in the same order.
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        const Shape& s = *arcs[i];
        EXPECT_EQ(s.layer, ogrArcs[i]->fields.count("Layer") ? ogrArcs[i]->fields.at("Layer") : "") << label;
        for (const auto& [x, y] : ogrArcs[i]->points)
            EXPECT_NEAR(std::hypot(x - s.cx, y - s.cy), s.radius, s.radius * 0.01) << label << " " << i;
    }
}

class DXFReaderGdal : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for every test, so options set on this document don't reach
    // the next one.
    ReaderDocument document;
};

TEST_F(DXFReaderGdal, TheSharedDrawingsReadAsGdalReadsThem) {
    // Both options must be set before the reads. Exploding gives the members of a block as
    // features with points, as OGR does, and true arcs give clsCircularArc objects, which OursOf
    // needs to fill in a circle.
    document.doc.SetExplodeDXFBlocks(true);
    document.doc.SetUseTrueArcs(true);
    for (const char* name : {"lines.dxf", "blocks.dxf", "arcs.dxf"}) {
        const std::string path = (platform::testing::testData() / "dxf" / name).string();
        const Result r = dxfrtest::ReadFile(document.doc, document.NewArea(), path, METRES);
        ASSERT_EQ(r.read, 0) << name << ": " << r.Report();
        ExpectSame(OursOf(r), OgrOf(path, r), name, std::string(name) != "blocks.dxf");
        if (std::string(name) == "blocks.dxf") {
            const auto rows = r.notices.Of("DXF");
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].text, "SPECIES=Oak");
        }
    }
}

// Polylines, closed lines, texts, arcs, symbols and an attribute block, written by our writer.
class OurDrawing {
public:
    // The IDs given here, 1 to 6, are the keys of layerOf and rowsOf, and the order of features is
    // the order in which they are written. The tests use both: feature 3 is r.At(2) after the
    // read.
    explicit OurDrawing(clsCoreDoc& doc) : m_Doc(doc) {
        cross = new clsVectorShape("CROSS");
        cross->AddElement(exporttest::NewPolyline(1, {{-1, 0}, {1, 0}}));
        cross->AddElement(exporttest::NewPolyline(2, {{0, -1}, {0, 1}}));
        shapes.Add(cross);
        features.emplace_back(exporttest::NewPolyline(1, {{100, 200}, {150.25, 200.5}, {175, 260}}));
        features.emplace_back(exporttest::NewPolyline(2, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true));
        clsTextStyle style;
        style.fontSize = 2 * M;
        features.emplace_back(new clsText(3, "Church", "", exporttest::At(50, 60), 0, style));
        features.emplace_back(new clsSymbol(4, exporttest::At(300, 400), cross, 2.0, 2.0, 0));
        features.emplace_back(new clsCircularArc(5, exporttest::At(500, 500), 20 * M, 0, 0x40000000u));
        features.emplace_back(exporttest::NewPolyline(6, {{700, 700}, {710, 700}, {710, 710}}));
        layerOf = {{1, "ROADS"}, {2, "ROADS"}, {3, "NAMES"}, {4, "SIGNS"}, {5, "ARCS"}, {6, "FENCES"}};
        // Feature 6 alone has an attribute table, so one "DXF" row is expected when the file is
        // read back.
        rowsOf[6] = {{"Survey", "NAME=High St\x01TYPE=A road"}};
    }
    std::string Write(const std::string& path) {
        clsDXFWriter writer(false, true, false, 1e-6, 3);
        // EXPECT is used because this function returns a value, and the ASSERT macros work only in
        // functions that return void.
        EXPECT_TRUE(writer.Open(path.c_str()));
        // The handler must be in place before BeginFeatures, since the writer asks it for layers
        // and rows. The pointer passed here comes back to Callback as its context and is also the
        // key for RemoveHandler.
        writer.AddHandler(this, &Callback);
        bool ok = writer.BeginFeatures(&m_Doc, &shapes, static_cast<std::int32_t>(features.size()));
        // The call stands left of && so that a feature is still written after an earlier one
        // failed, while ok keeps the failure.
        for (auto& f : features) ok = writer.WriteFeature(f.get()) && ok;
        ok = writer.Finish() && ok;
        EXPECT_TRUE(ok);
        writer.RemoveHandler(this);
        // The file is closed before its path is returned, so a reader finds it complete.
        writer.Close();
        return path;
    }

    // Declared before features and so destroyed after them: the dictionary still exists when the
    // symbol that uses cross is deleted.
    clsShapeDictionary shapes{"test"};
    clsVectorShape* cross;
    std::vector<std::unique_ptr<clsDrawnObject>> features;
    std::map<std::int32_t, std::string> layerOf;
    std::map<std::int32_t, std::vector<std::pair<std::string, std::string>>> rowsOf;

private:
    // The layer table, then each feature's tables one after another from "?".
    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code != EXPORT_NOTIFY_ROWS) return;
        auto* self = static_cast<OurDrawing*>(context);
        auto* request = static_cast<clsRowsRequest*>(parameter);
        // This id asks for the layer table, not for a feature. One row is given per entry of
        // layerOf, so ROADS is sent twice, for features 1 and 2.
        if (request->id == 0x7fffffff) {
            for (const auto& [id, layer] : self->layerOf) request->rows.push_back("NAME=" + layer);
            return;
        }
        std::vector<std::pair<std::string, std::string>> list{{"Layers", "NAME=" + self->layerOf[request->id]}};
        for (const auto& row : self->rowsOf[request->id]) list.push_back(row);
        // The request names the table served last, and the answer is the one after it. For feature
        // 6 "?" gives Layers, Layers gives Survey, and Survey gives the end. An unknown name also
        // leads to the end.
        std::size_t next = 0;
        if (request->table != "?") {
            next = list.size();
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].first == request->table) next = i + 1;
        }
        if (next >= list.size()) {
            // An empty table name tells the writer that the feature has no more tables.
            request->table.clear();
            return;
        }
        request->table = list[next].first;
        request->rows.push_back(list[next].second);
    }
    clsCoreDoc& m_Doc;
};

TEST_F(DXFReaderGdal, OurWritersFileReadsAsGdalReadsItAndAsItWasWritten) {
    OurDrawing drawing(document.doc);
    const std::string path = drawing.Write(document.PathIn("ours.dxf").string());
    // Without true arcs feature 5 would come back as a polyline and fail the class comparison
    // below.
    document.doc.SetUseTrueArcs(true);
    const Result r = dxfrtest::ReadFile(document.doc, document.NewArea(), path, METRES);
    ASSERT_EQ(r.read, 0) << r.Report();
    // OGR explodes every insert; ours explodes the anonymous block the attributes made.
    ExpectSame(OursOf(r), OgrOf(path, r), "ours.dxf", false);

    // The round trip: the same features on the same layers, the attribute texts kept.
    ASSERT_EQ(r.features.size(), drawing.features.size());
    const std::vector<Shape> ours = OursOf(r);
    // Features are compared by index, so the reader must place them in the order in which they
    // were written.
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const clsDrawnObject* written = drawing.features[i].get();
        EXPECT_EQ(ours[i].layer, drawing.layerOf[written->GetID()]) << i;
        EXPECT_EQ(r.At(i)->GetClassID(), written->GetClassID()) << i;
        // This leaves the polylines. An arc has no points in its shape, a symbol may give its
        // members' points, and a text has just its insertion point.
        if (!ours[i].arc && !dynamic_cast<const clsSymbol*>(written) && !dynamic_cast<const clsText*>(written)) {
            Points expected;
            AddPoints(written, expected);
            ogrtest::ExpectPoints(OgrFeature{"", {}, "", ours[i].points}, expected);
        }
    }
    EXPECT_EQ(dynamic_cast<clsText*>(r.At(2))->GetText(), "Church");
    auto* symbol = dynamic_cast<clsSymbol*>(r.At(3));
    ASSERT_NE(symbol, nullptr);
    // The shape's name has gone through the file as the name of a block.
    EXPECT_STREQ(symbol->GetShape()->GetName(), "CROSS");
    EXPECT_DOUBLE_EQ(symbol->GetScaleX(), 2.0);
    const auto rows = r.notices.Of("DXF");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "NAME=High St\x01TYPE=A road");
    // The row carries the ID of the polyline that came out of the attribute block, so the
    // attributes stay tied to their feature.
    EXPECT_EQ(rows[0].id, r.At(5)->GetID());
}

TEST_F(DXFReaderGdal, DrawingsGdalWritesReadAsGdalReadsThem) {
    const std::string json = document.PathIn("drawing.geojson").string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before ogr2ogr reads it.
    std::ofstream(json) << R"({"type": "FeatureCollection", "features": [
{"type": "Feature", "properties": {"Layer": "ROADS"}, "geometry": {"type": "LineString", "coordinates": [[1000, 2000, 10], [1100.5, 2050.25, 12.5], [1200, 2000, 15]]}},
{"type": "Feature", "properties": {"Layer": "ROADS"}, "geometry": {"type": "LineString", "coordinates": [[1000, 2100], [1100, 2100]]}},
{"type": "Feature", "properties": {"Layer": "WELLS"}, "geometry": {"type": "Point", "coordinates": [1500, 2500, 3.25]}},
{"type": "Feature", "properties": {"Layer": "WELLS"}, "geometry": {"type": "LineString", "coordinates": [[1300, 2300, 1], [1310, 2310, 2]]}},
{"type": "Feature", "properties": {"Layer": "WELLS"}, "geometry": {"type": "Point", "coordinates": [1600, 2600, 4]}}
]})";
    const std::string dxf = document.PathIn("gdal.dxf").string();
    // Needs ogr2ogr on the path and a POSIX shell, for the quotes and /dev/null.
    const std::string command = "ogr2ogr -q -f DXF '" + dxf + "' '" + json + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const Result r = dxfrtest::ReadFile(document.doc, document.NewArea(), dxf, ReadSetup{true, M, nullptr, nullptr});
    ASSERT_EQ(r.read, 0) << r.Report();
    // The 2D line is an LWPOLYLINE: skipped, and counted.
    EXPECT_EQ(r.skipped, 1);
    std::vector<OgrFeature> ogr = OgrOf(dxf, r);
    // The 2D line: its first coordinate has two numbers.
    std::erase_if(ogr, [](const OgrFeature& f) {
        // Takes the text between the last "(" and the next "," or ")". A line that starts "1000
        // 2100," gives "1000 2100" with one space and is removed; the point "1500 2500 3.25" has
        // two and stays.
        const std::size_t open = f.wkt.find_last_of('(');
        const std::string first = f.wkt.substr(open + 1, f.wkt.find_first_of(",)", open) - open - 1);
        return std::count(first.begin(), first.end(), ' ') < 2;
    });
    const std::vector<Shape> ours = OursOf(r);
    ExpectSame(ours, ogr, "gdal.dxf");
    std::map<std::string, int> perLayer;
    for (const Shape& s : ours) ++perLayer[s.layer];
    EXPECT_EQ(perLayer, (std::map<std::string, int>{{"ROADS", 1}, {"WELLS", 3}}));
    // Heights, with Z read.
    clsDPoint p;
    // Point 1 is the second vertex of the ROADS line, whose height is 12.5 in the GeoJSON.
    r.At(0)->GetPoint(1, &p);
    EXPECT_NEAR(p.z / M, 12.5, 0.001);
    // The skipped 2D line leaves no gap, so the second feature is the first WELLS point.
    r.At(1)->GetPoint(0, &p);
    EXPECT_NEAR(p.z / M, 3.25, 0.001);
    // The file's handles are the IDs.
    for (const auto& f : r.features) EXPECT_GT(f->GetID(), 0x10);
}

}  // namespace dxfr_gdal_test
