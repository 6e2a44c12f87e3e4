// dBASE tables: 100,000 rows of six fields written through the layer (a dBASE folder, a
// table made through the table list, add_new/update) and read back, against shapelib's DBF
// API on its own and GDAL/OGR's shapefile driver (a table-only layer) doing the same.
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>
#include <shapefil.h>

#include <filesystem>
#include <string>

#include "bench/scratch_folder.h"
#include "platform/com/variant.h"
#include "platform/dao/dao.h"

namespace {

namespace fs = std::filesystem;
namespace dao = platform::dao;
using platform::com::Variant;

// Each of the three benchmarks empties its own scratch subfolder, writes kRows rows whose values
// derive from the row index, closes the table, reopens it and visits six fields of each row. All
// of that happens inside the timed loop, so folder cleanup, table creation and closing count
// towards the result as well. The sums exist only to keep the reads from being optimised away: the
// layer adds up variant type tags and the other two add up first characters, so the totals are not
// comparable.
constexpr int kRows = 100000;

// Removing the folder first lets each run create its table from nothing; remove_all accepts a path
// that does not exist yet. The result has no trailing separator, so callers add "/Rows.dbf"
// themselves.
std::string fresh_folder(const std::string& name) {
    const fs::path f = benchFolder("bench_dbf") / name;
    fs::remove_all(f);
    fs::create_directories(f);
    return f.string();
}

void BM_Dbf_Layer(benchmark::State& state) {
    for (auto _ : state) {
        const std::string dir = fresh_folder("layer");
        auto db = dao::Engine::instance().open(dir, dao::OpenFlags{false, false, "dBase IV;"});
        dao::TableDef t("Rows");
        // The order of these calls fixes the positions 0 to 5 that the write and read loops use.
        t.add_field("Id", dao::FieldType::Long)
            .add_field("Name", dao::FieldType::Text, 20)
            .add_field("Area", dao::FieldType::Double)
            .add_field("Code", dao::FieldType::Integer)
            .add_field("Ok", dao::FieldType::Boolean)
            .add_field("Kind", dao::FieldType::Text, 8);
        db->tables().append(t);
        auto rs = db->open_recordset("Rows");
        // The two constant texts are converted once, so the row loop does not pay for a UTF-8
        // conversion per row.
        const Variant name = Variant::from_utf8("feature"), kind = Variant::from_utf8("road");
        for (int i = 0; i < kRows; ++i) {
            rs->add_new();
            rs->fields().at(0).set_value(Variant(i));
            rs->fields().at(1).set_value(name);
            rs->fields().at(2).set_value(Variant(i * 0.5));
            // The remainder stays within 0 to 999, so the narrowing loses nothing. Row 12345 gets
            // Id 12345, Area 6172.5, Code 345 and Ok false.
            rs->fields().at(3).set_value(Variant(static_cast<std::int16_t>(i % 1000)));
            rs->fields().at(4).set_value(Variant(i % 2 == 0));
            rs->fields().at(5).set_value(kind);
            rs->update();
        }
        rs->close();
        db->close();
        auto again = dao::Engine::instance().open(dir, dao::OpenFlags{false, true, "dBase IV;"});
        // The table was appended as "Rows", so this open relies on the name lookup ignoring case.
        auto back = again->open_recordset("rows");
        double sum = 0;
        for (; !back->eof(); back->move_next())
            for (int f = 0; f < 6; ++f) sum += back->fields().at(f).value().vt;
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Dbf_Shapelib(benchmark::State& state) {
    for (auto _ : state) {
        const std::string file = fresh_folder("shapelib") + "/Rows.dbf";
        DBFHandle h = DBFCreateEx(file.c_str(), "UTF-8");
        // Widths count characters: 11 holds any signed 32-bit value with its sign, and 6 holds any
        // 16-bit one. The 24,15 of Area leaves eight places before the decimal point, and the
        // largest value written is 49999.5.
        DBFAddField(h, "Id", FTInteger, 11, 0);
        DBFAddField(h, "Name", FTString, 20, 0);
        DBFAddField(h, "Area", FTDouble, 24, 15);
        DBFAddField(h, "Code", FTInteger, 6, 0);
        DBFAddField(h, "Ok", FTLogical, 1, 0);
        DBFAddField(h, "Kind", FTString, 8, 0);
        for (int i = 0; i < kRows; ++i) {
            // Writing to the index equal to the current record count appends a record, so rows
            // must be written in ascending order. The five writes that follow fill in the same
            // record.
            DBFWriteIntegerAttribute(h, i, 0, i);
            DBFWriteStringAttribute(h, i, 1, "feature");
            DBFWriteDoubleAttribute(h, i, 2, i * 0.5);
            DBFWriteIntegerAttribute(h, i, 3, i % 1000);
            DBFWriteLogicalAttribute(h, i, 4, i % 2 == 0 ? 'T' : 'F');
            DBFWriteStringAttribute(h, i, 5, "road");
        }
        // Closing writes out the last pending record and the final header, which the reopen below
        // depends on.
        DBFClose(h);
        h = DBFOpen(file.c_str(), "rb");
        double sum = 0;
        for (int i = 0; i < DBFGetRecordCount(h); ++i)
            for (int f = 0; f < 6; ++f) sum += static_cast<double>(DBFReadStringAttribute(h, i, f)[0]);
        DBFClose(h);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Dbf_Ogr(benchmark::State& state) {
    // Driver registration stays outside the timed loop.
    GDALAllRegister();
    for (auto _ : state) {
        const std::string file = fresh_folder("ogr") + "/Rows.dbf";
        GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
        GDALDatasetH ds = GDALCreate(driver, file.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
        // wkbNone makes the shapefile driver write the attribute table without any geometry file.
        OGRLayerH layer = GDALDatasetCreateLayer(ds, "Rows", nullptr, wkbNone, nullptr);
        // The order gives the field indexes used below. Ok is carried as a one-character string, T
        // or F.
        const struct {
            const char* name;
            OGRFieldType type;
            int width;
        } fields[] = {{"Id", OFTInteger, 11}, {"Name", OFTString, 20}, {"Area", OFTReal, 24},
                      {"Code", OFTInteger, 6}, {"Ok", OFTString, 1},   {"Kind", OFTString, 8}};
        for (const auto& f : fields) {
            OGRFieldDefnH d = OGR_Fld_Create(f.name, f.type);
            OGR_Fld_SetWidth(d, f.width);
            OGR_L_CreateField(layer, d, TRUE);
            // The layer keeps its own copy of the definition, so the handle is still ours to free.
            OGR_Fld_Destroy(d);
        }
        for (int i = 0; i < kRows; ++i) {
            // The feature takes its fields from the layer definition, so all fields must exist by
            // now. CreateFeature does not take ownership, hence the destroy at the end of each
            // pass.
            OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
            OGR_F_SetFieldInteger(feature, 0, i);
            OGR_F_SetFieldString(feature, 1, "feature");
            OGR_F_SetFieldDouble(feature, 2, i * 0.5);
            OGR_F_SetFieldInteger(feature, 3, i % 1000);
            OGR_F_SetFieldString(feature, 4, i % 2 == 0 ? "T" : "F");
            OGR_F_SetFieldString(feature, 5, "road");
            if (OGR_L_CreateFeature(layer, feature) != OGRERR_NONE) state.SkipWithError("OGR refused a row");
            OGR_F_Destroy(feature);
        }
        // Closing flushes the table to disk; the layer handle dies with the dataset and is fetched
        // again after the reopen.
        GDALClose(ds);
        ds = GDALOpenEx(file.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
        layer = GDALDatasetGetLayer(ds, 0);
        double sum = 0;
        OGR_L_ResetReading(layer);
        while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
            // The returned text belongs to the feature, so its first character is read before the
            // feature is destroyed.
            for (int f = 0; f < 6; ++f) sum += static_cast<double>(OGR_F_GetFieldAsString(feature, f)[0]);
            OGR_F_Destroy(feature);
        }
        GDALClose(ds);
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(BM_Dbf_Layer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Dbf_Shapelib)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Dbf_Ogr)->Unit(benchmark::kMillisecond)->Iterations(1);
