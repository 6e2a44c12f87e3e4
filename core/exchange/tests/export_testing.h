// What the writers' tests share: the current document with its world in memory and its state
// folder in the test home, features made at whole metres, and the files the writers leave.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/tests/symbol_files.h"
#include "core/objects/AREA.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/memory_world.h"
#include "core/view/COREAPP.h"
#include "platform/testing/testing.h"

namespace exporttest {

namespace fs = std::filesystem;

constexpr double METRE = 1e6;  // micro-units

inline clsDPoint At(double x, double y) { return clsDPoint(x * METRE, y * METRE); }
inline clsDPoint At(double x, double y, double z) { return clsDPoint(x * METRE, y * METRE, z * METRE); }

// A polyline through the points, in metres.
inline clsPolyline* NewPolyline(std::int32_t id, std::initializer_list<std::pair<double, double>> points,
                                bool closed = false) {
    std::vector<clsDPoint> p;
    for (const auto& [x, y] : points) p.push_back(At(x, y));
    return new clsPolyline(id, static_cast<std::int32_t>(p.size()), p.data(), closed);
}

inline std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text's lines without their CR LF.
inline std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Holds one core reference on a shape until the end of the test.
class ShapeHold {
public:
    explicit ShapeHold(clsShape* shape) : m_pShape(shape) { m_pShape->CoreAddRef(); }
    ~ShapeHold() { clsShape::ReleaseAndDestroy(m_pShape); }
    ShapeHold(const ShapeHold&) = delete;
    ShapeHold& operator=(const ShapeHold&) = delete;

private:
    clsShape* m_pShape;
};

// The core application's current document for one test: its world in memory (area 1 and
// the default area 2) and the state folder "state" in the test home, named by its settings.
class ExportDocument {
public:
    ExportDocument() {
        fs::create_directories(StateFolder());
        const fs::path ini = platform::testing::testHome() / "export.ini";
        std::ofstream(ini) << symtest::WithSymbolFiles("[Paths]\nState=" + StateFolder().string() + "\n");
        doc.SetIniFileName(ini.string().c_str());
        m_pPrevious = GetCoreApp()->SetDoc(&doc);
    }
    ~ExportDocument() { GetCoreApp()->SetDoc(m_pPrevious); }
    ExportDocument(const ExportDocument&) = delete;
    ExportDocument& operator=(const ExportDocument&) = delete;

    static fs::path StateFolder() { return platform::testing::testHome() / "state"; }
    static fs::path PathIn(const char* name) { return platform::testing::testHome() / name; }
    // What the state folder holds: the writers leave nothing there.
    static std::vector<std::string> StateEntries() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(StateFolder())) names.push_back(entry.path().filename());
        return names;
    }

    // The area, made with the sheet given in metres (its feature bounds as wide).
    clsArea* Area(std::int32_t areaID, double x, double y, double size) {
        clsArea* area = world.MakeArea(areaID);
        area->SetSheetBounds(Rectangle(x * METRE, y * METRE, size * METRE, size * METRE));
        area->SetFeatureBounds(Rectangle(x * METRE, y * METRE, size * METRE, size * METRE));
        return area;
    }
    // Stores the feature in the area; the document owns it from then on.
    template <class T>
    T* Add(T* feature, std::int32_t areaID = memworld::MemoryWorld::DEFAULT_AREA) {
        feature->SetAreaID(areaID);
        EXPECT_EQ(doc.AddFeature(feature, nullptr), 0);
        return feature;
    }

    clsCoreDoc doc;
    memworld::MemoryWorld world{doc};

private:
    clsCoreDoc* m_pPrevious = nullptr;
};

// The font size whose scaled size gives 12 points.
constexpr double TWELVE_POINTS = 240 * 22048.6111111;

// One feature of each kind the NTF writer writes, in the area (its sheet at 400 km, 200 km):
// line 1, closed line 2, symbol 3 turned a quarter, text 4 "Church" in font 2 at 12 points.
inline void AddSampleFeatures(ExportDocument& document, clsArea* area) {
    const std::int32_t id = area->GetAreaID();
    document.Add(NewPolyline(1, {{400010, 200020}, {400110.5, 200020.25}, {400200, 200300}}), id);
    document.Add(NewPolyline(2, {{400500, 200500}, {400600, 200500}, {400600, 200600}}, true), id);
    clsVectorShape* shape = new clsVectorShape("Mast");
    document.doc.GetShapeDictionary()->Add(shape);
    document.Add(new clsSymbol(3, At(400700.125, 200800), shape, 1.0, 1.0, 0x40000000), id);
    clsTextStyle style;
    style.fontSize = TWELVE_POINTS;
    document.Add(new clsText(4, "Church", "", At(400900, 200900), 2, style), id);
}

}  // namespace exporttest
