// The pen-plotter import module under test: registered in the test's store, its settings
// file written by the test, made by program ID and handed plot files the test writes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "modules/common/tests/import_module_testing.h"

namespace pptest {

// Pens 1 to 3 pure red, green and blue (entries 9, 13, 17), pen 4 unreadable (black), pen 5
// the first red step (entry 6); line types 0 to 2.
inline const std::string kSettings =
    "[General]\nRotation=0\n[Pens]\n1=FF\n2=FF00\n3=FF0000\n4=GG\n5=3F\n[LineTypes]\n0=0\n1=1\n2=2\n";

// Plotter units to micro-units with the default plot scale, from the absolute origin.
constexpr double SCALE = 31250.0;
constexpr double ORIGIN = 1e11;
inline std::pair<double, double> P(double x, double y) { return {x * SCALE + ORIGIN, y * SCALE + ORIGIN}; }
// The engine keeps points to the millimetre (1000 micro-units); a plotter unit is 31 times that.
constexpr double STEP = 1000.0;
inline ::testing::AssertionResult Same(const std::vector<std::pair<double, double>>& actual,
                                       const std::vector<std::pair<double, double>>& expected) {
    return importtest::SamePoints(actual, expected, STEP);
}

// The settings file where the module finds it without one beside it: the data folder.
inline void WriteSettings(const std::string& text) { importtest::WriteFile(importtest::Home("penplot_in.ini"), text); }

struct Importer {
    // The settings are written first: the importer reads them when it is made.
    explicit Importer(const std::string& settings = kSettings) {
        if (!settings.empty()) WriteSettings(settings);
        EXPECT_EQ(importtest::RegisterModule(PENPLOT_IN_MODULE), S_OK);
        filter = importtest::CreateFilter("PENPLOT_IN");
        EXPECT_NE(filter, nullptr);
    }
    ~Importer() {
        if (filter) filter->Release();
    }
    Importer(const Importer&) = delete;
    Importer& operator=(const Importer&) = delete;

    // The plot written to the data folder under that name and imported into the sink.
    HRESULT Import(const std::string& plot, importtest::RecordingSink& sink, const std::string& name = "plot.hpg") {
        const std::string path = importtest::WriteFile(importtest::Home(name), plot);
        return filter->Import(path.c_str(), sink.Unknown());
    }

    IMapImportFilter* filter = nullptr;
};

// The layer rows the filter sent, by the name they carry.
inline std::vector<std::string> LayerNames(const importtest::RecordingSink& sink) {
    std::vector<std::string> names;
    for (const std::string& row : sink.queries) {
        if (row.rfind("TableName=2;", 0) != 0) continue;
        const std::size_t at = row.find(";Name=");
        const std::size_t end = row.find(';', at + 1);
        names.push_back(row.substr(at + 6, end - at - 6));
    }
    return names;
}

}  // namespace pptest
