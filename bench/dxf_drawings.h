// The drawings the DXF import benches read: 200 small files (each 40 lines, 4 closed
// polylines of 12 vertices, 4 texts and 8 points on two of three layers, metres, random with a fixed
// seed) in a folder of the run's own, and GDAL's DXF driver reading them into memory, the
// reference the benches compare with.
#pragma once

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/loop_clock.h"
#include "platform/sys/sys.h"

inline constexpr int DXF_DRAWINGS = 200;

// How many entities of each kind a drawing holds.
struct DxfCounts {
    int lines, polylines, texts, points;
};

// A drawing's text: lines on "Roads", closed 12-vertex polylines and points on "Water", texts
// on `textLayer` (one of the three layers the table lists), at places `where` draws.
inline std::string DxfDrawingText(std::mt19937& random, std::uniform_real_distribution<double>& where,
                                  const DxfCounts& counts, const char* textLayer) {
    std::string text;
    const auto pair = [&text](int code, const std::string& value) {
        text += std::to_string(code);
        text += '\n';
        text += value;
        text += '\n';
    };
    const auto at = [&](int x, int y) {
        pair(x, std::to_string(where(random)));
        pair(y, std::to_string(where(random)));
    };
    pair(0, "SECTION");
    pair(2, "TABLES");
    pair(0, "TABLE");
    pair(2, "LAYER");
    for (const char* layer : {"Roads", "Water", "Names"}) {
        pair(0, "LAYER");
        pair(2, layer);
        pair(62, "3");
        pair(6, "CONTINUOUS");
    }
    pair(0, "ENDTAB");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "ENTITIES");
    for (int i = 0; i < counts.lines; ++i) {
        pair(0, "LINE");
        pair(8, "Roads");
        at(10, 20);
        at(11, 21);
    }
    for (int i = 0; i < counts.polylines; ++i) {
        pair(0, "POLYLINE");
        pair(8, "Water");
        pair(66, "1");
        pair(70, "1");
        for (int v = 0; v < 12; ++v) {
            pair(0, "VERTEX");
            pair(8, "Water");
            at(10, 20);
        }
        pair(0, "SEQEND");
    }
    for (int i = 0; i < counts.texts; ++i) {
        pair(0, "TEXT");
        pair(8, textLayer);
        at(10, 20);
        pair(40, "5.0");
        pair(1, "NAME " + std::to_string(i));
    }
    for (int i = 0; i < counts.points; ++i) {
        pair(0, "POINT");
        pair(8, "Water");
        at(10, 20);
    }
    pair(0, "ENDSEC");
    pair(0, "EOF");
    return text;
}

struct DxfDrawings {
    explicit DxfDrawings(const std::string& name)
        : folder(platform::sys::tempFolder() / (name + "_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder / "symbols");
        for (const char* symbols : {"orbelgis.sym", "markers.sym", "template.sym"})
            std::ofstream(folder / "symbols" / symbols, std::ios::binary);
        std::mt19937 random(20261230);
        std::uniform_real_distribution<double> where(0.0, 1000.0);
        for (int f = 0; f < DXF_DRAWINGS; ++f) {
            const std::string text = DxfDrawingText(random, where, {40, 4, 4, 8}, "Roads");
            const std::filesystem::path path = (folder / "d").concat(std::to_string(f)).concat(".dxf");
            std::ofstream(path, std::ios::binary) << text;
            files.push_back(path.string());
        }
    }
    ~DxfDrawings() { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
    std::vector<std::string> files;
};

// Every feature of each file read with its geometry by GDAL's DXF driver, kept until the file
// is closed; the number read, -1 when a file does not open.
inline std::int64_t ReadDrawingsWithGdal(const std::vector<std::string>& files) {
    std::int64_t features = 0;
    for (const std::string& file : files) {
        GDALDatasetH ds = GDALOpenEx(file.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
        if (!ds) return -1;
        std::vector<OGRFeatureH> kept;
        OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
        OGR_L_ResetReading(layer);
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) kept.push_back(f);
        features += static_cast<std::int64_t>(kept.size());
        for (OGRFeatureH f : kept) OGR_F_Destroy(f);
        GDALClose(ds);
    }
    return features;
}

// The reference benchmark's body: GDAL reading the drawings each iteration; the seconds an
// iteration took, for the ratio of the benchmark that follows.
inline double RunGdalReference(benchmark::State& state, const std::vector<std::string>& files) {
    GDALAllRegister();
    std::int64_t features = 0;
    LoopClock clock;
    for (auto _ : state) {
        features = ReadDrawingsWithGdal(files);
        if (features < 0) {
            state.SkipWithError("open");
            return 0;
        }
    }
    state.counters["files"] = DXF_DRAWINGS;
    state.counters["features"] = static_cast<double>(features);
    return clock.PerIteration(state);
}
