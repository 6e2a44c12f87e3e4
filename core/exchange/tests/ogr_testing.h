// Files read back by an independent reader in tests: every feature of every layer as
// GDAL's OGR drivers (DXF, NTF) read it, and what GDAL reported meanwhile.
#pragma once

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ogrtest {

struct OgrFeature {
    std::string layer;  // the OGR layer
    std::map<std::string, std::string> fields;
    std::string wkt;
    std::vector<std::pair<double, double>> points;  // every vertex, parts in order
};

inline void CollectPoints(OGRGeometryH g, std::vector<std::pair<double, double>>& out) {
    if (!g) return;
    if (const int parts = OGR_G_GetGeometryCount(g); parts > 0) {
        for (int i = 0; i < parts; ++i) CollectPoints(OGR_G_GetGeometryRef(g, i), out);
        return;
    }
    for (int i = 0; i < OGR_G_GetPointCount(g); ++i) out.emplace_back(OGR_G_GetX(g, i), OGR_G_GetY(g, i));
}

// What GDAL reported while it read.
inline std::vector<std::string>& GdalErrors() {
    static std::vector<std::string> errors;
    return errors;
}

// Every feature of every layer of the file, as OGR reads it.
inline std::vector<OgrFeature> ReadWithOgr(const std::string& path) {
    GDALAllRegister();
    GdalErrors().clear();
    CPLPushErrorHandler([](CPLErr, CPLErrorNum, const char* message) { GdalErrors().push_back(message); });
    std::vector<OgrFeature> out;
    GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    EXPECT_NE(ds, nullptr) << path;
    if (!ds) return out;
    for (int l = 0; l < GDALDatasetGetLayerCount(ds); ++l) {
        OGRLayerH layer = GDALDatasetGetLayer(ds, l);
        OGR_L_ResetReading(layer);
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            OgrFeature feature;
            feature.layer = OGR_L_GetName(layer);
            for (int i = 0; i < OGR_F_GetFieldCount(f); ++i)
                if (OGR_F_IsFieldSetAndNotNull(f, i))
                    feature.fields[OGR_Fld_GetNameRef(OGR_F_GetFieldDefnRef(f, i))] = OGR_F_GetFieldAsString(f, i);
            if (OGRGeometryH g = OGR_F_GetGeometryRef(f)) {
                char* wkt = nullptr;
                OGR_G_ExportToWkt(g, &wkt);
                feature.wkt = wkt ? wkt : "";
                CPLFree(wkt);
                CollectPoints(g, feature.points);
            }
            out.push_back(std::move(feature));
            OGR_F_Destroy(f);
        }
    }
    GDALClose(ds);
    CPLPopErrorHandler();
    return out;
}

// The points, in metres, within a millimetre of those expected.
inline void ExpectPoints(const OgrFeature& f, const std::vector<std::pair<double, double>>& expected) {
    ASSERT_EQ(f.points.size(), expected.size()) << f.wkt;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(f.points[i].first, expected[i].first, 0.001) << f.wkt;
        EXPECT_NEAR(f.points[i].second, expected[i].second, 0.001) << f.wkt;
    }
}

}  // namespace ogrtest
