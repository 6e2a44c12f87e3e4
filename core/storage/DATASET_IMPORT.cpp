// What every dataset class shares for making areas and importing files into them: the area
// request to the listeners, and the driver that takes a file through raster lists, zip
// members, import modules, the NTF reader and the image tiler.
#include <memory>
#include <string>

#include "core/document/COREDOC.h"
#include "core/exchange/IMPSINK.h"
#include "core/exchange/NTFREAD.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/storage/DATASET.h"
#include "core/storage/DLDREAD.h"
#include "core/storage/RASTER.h"
#include "core/storage/TVXFILE.h"
#include "core/storage/ZFILE.h"
#include "core/view/COREAPP.h"
#include "core/view/IMAGEIO.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/COREVAR.h"
#include "platform/sys/sys.h"

namespace {

// What an import made and the dataset did not take is destroyed: the dataset takes a feature
// by removing it from the list or by holding it (it finds it by its key).
void DestroyUntaken(clsDataset* dataset, clsList* features) {
    if (!features) return;
    const std::int32_t n = features->GetCount();
    for (std::int32_t i = 0; i < n; ++i) {
        clsDrawnObject* feature = nullptr;
        features->GetAt(i, &feature);
        if (!feature) continue;
        if (dataset->FindFeatureResident(feature->GetID(), feature->GetAreaID(), nullptr) == feature) continue;
        // Going, it may still ask for what the document lends (a raster its tile cache).
        feature->AddHandler(dataset, clsDataset::GetNotifyCallback());
        delete feature;
    }
    features->RemoveAll();
}

}  // namespace

std::int32_t clsDataset::CreateAreaObject(const char* fileName, const char* sheetName, std::int32_t areaID,
                                          clsArea** area, bool* created) {
    if (area) *area = nullptr;
    if (created) *created = false;
    const std::string file = fileName ? fileName : "";
    const std::string sheet = sheetName ? sheetName : "";

    clsAreaCreateRequest request{areaID, file, sheet, nullptr, false};
    bool stop = false;
    GetNotifyCallback()(DSN_CREATE_AREA, &request, this, this, &stop);

    clsArea* answer = request.answer;
    bool built = false;
    if (!answer) {
        answer = new clsArea(file, areaID, false);
        answer->SetSheetName(sheet);
        built = true;
    }

    clsCoreDoc* doc = GetCurrentDoc();
    if (!(doc ? doc->GetPreDatasetVB() : true)) {
        // The document may refuse the area by clearing the notice's value.
        clsAreaNotice notice{sheet, areaID};
        stop = false;
        GetNotifyCallback()(TVX_NOTICE_AREA_WITHOUT_ID, &notice, this, this, &stop);
        if (notice.areaID == 0) {
            if (built) answer->Release();
            answer = nullptr;
        }
    }

    if (area) *area = answer;
    if (created) *created = built;
    if (!answer) return DS_FAILED;
    // Nobody to hand it to: it is not kept.
    if (!area && built) answer->Release();
    return DS_OK;
}

std::string clsDataset::GetAreaNameForFile(const char* path) {
    std::string name = path ? path : "";
    if (!ContainsNoCase(name, ".ntf")) return name;
    clsNTFReader reader;
    if (reader.Open(name.c_str(), 0) == 0) {
        name = reader.ReadSectionReference();
        reader.Close();
    }
    return name;
}

std::string clsDataset::ResolveCatalogue(const char* path, clsNamedValueArray* options, clsArea* area) {
    std::string file;
    if (!path) return file;
    clsRasterListReader reader;
    if (reader.Open(path, 0) && reader.NextTile() == 0) {
        if (options) reader.WriteTileOptions(*options);
        if (area) area->SetNote(reader.GetNote());
        file = reader.GetTileFilePath();
    }
    return file;
}

std::int32_t clsDataset::ImportIntoArea(const char* path, clsNamedValueArray* options, clsArea* area,
                                        clsPropertyList* propertyMap) {
    if (!path || !area) return DS_FAILED;
    clsNamedValueArray localOptions;
    if (!options) options = &localOptions;
    std::string file = path;

    clsCoreDoc* doc = GetCurrentDoc();
    const bool raster = area->GetTileKind() == AREA_TILE_RASTER;
    if (ContainsNoCase(file, ".icf") || (raster && doc && doc->GetDLDRastersAreICFs())) {
        file = ResolveCatalogue(file.c_str(), options, area);
        if (file.empty()) return DS_FAILED;
    }
    if (raster) return ImportRaster(file.c_str(), options, area);

    clsExtractedFile extracted;
    if (IsZipFile(file.c_str())) {
        if (!clsZipFile::Extract(file.c_str(), 0, extracted.Path())) return DS_FAILED;
        file = extracted.Path();
    }

    std::int32_t result = ImportWithModule(file.c_str(), options, area, propertyMap);
    if (result != DS_OK) {
        if (!IsKindOf(DSCLASS_RASTER)) {
            if (ContainsNoCase(file, ".ntf")) {
                clsNTFReader reader;
                if (reader.OpenWithProgress(file.c_str(), 0) == 0) {
                    reader.AddHandler(this, GetNotifyCallback());
                    const std::int32_t read = reader.ReadIntoArea(doc, area);
                    reader.RemoveHandler(this);
                    std::unique_ptr<clsList> features(reader.TakeCreatedFeatures());
                    result = AddImportedFeatures(features.get(), area);
                    // A file the reader could not read to its end is a failed import: the
                    // features before the fault are kept, the caller decides on the area.
                    if (read != 0 && result == DS_OK) result = DS_FAILED;
                    DestroyUntaken(this, features.get());
                }
            }
        } else {
            result = ImportRaster(file.c_str(), options, area);
        }
    }
    return result;
}

std::int32_t clsDataset::ImportWithModule(const char* path, clsNamedValueArray* options, clsArea* area,
                                          clsPropertyList* propertyMap) {
    if (!path || !area) return DS_FAILED;
    // The sink is ours whatever its reference count: filters must not keep it.
    std::unique_ptr<clsImportSink> sink(new clsImportSink);
    sink->SetFileName(path);
    area->SetFileName(sink->GetFileTitle());
    sink->AddHandler(this, GetNotifyCallback());
    std::int32_t result = sink->RunImport(area, options, propertyMap);
    sink->RemoveHandler(this);
    if (result != 0) return result;
    sink->ReleaseCreatedObjects();
    result = AddImportedFeatures(sink->GetCreatedObjects(), area);
    DestroyUntaken(this, sink->GetCreatedObjects());
    return result;
}

std::int32_t clsDataset::ImportRaster(const char* path, clsNamedValueArray* options, clsArea* area) {
    clsImageFile image;
    if (!image.CreateLibraryObject()) return DS_FAILED;
    std::int32_t result = image.ReadBoundsFile(path, options);
    if (result != 0) return result;
    image.AddHandler(this, GetNotifyCallback());
    result = image.TileRaster(GetCurrentDoc(), clsHandlerPair{this, GetNotifyCallback()}, area, options);
    image.RemoveHandler(this);
    if (result != 0) return result;
    clsList rasters(static_cast<std::int16_t>(sizeof(clsDrawnObject*)), nullptr);
    for (clsRaster* raster : image.GetRasters()) {
        clsDrawnObject* drawn = raster;
        rasters.Add(&drawn);
    }
    result = AddImportedFeatures(&rasters, area);
    DestroyUntaken(this, &rasters);
    return result;
}
