// A current document whose world holds one native data set (connected through the world, as
// a document connects its data sources) with one area, resident from the start, and the
// two-point lines a benchmark puts into it in the order given.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/scratch_storage.h"
#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/DATASRC.h"
#include "core/storage/NATIVEDS.h"
#include "core/storage/QUADTREE.h"
#include "core/storage/WORLDDS.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS_LIST.h"

class NativeAreaDocument {
public:
    explicit NativeAreaDocument(const std::string& name) : storage(name) {
        doc = new clsCoreDoc;
        m_pPrevious = GetCoreApp()->SetDoc(doc);
        world = dynamic_cast<clsWorldDataset*>(doc->GetWorldDataSource());
        if (!world) return;
        auto* source = new clsDatasource;
        source->SetSourceName("Bench");
        source->SetConnectString("Native");
        source->SetType(DSTYPE_NATIVE);
        if (world->Connect(source) != DS_OK) {
            delete source;
            return;
        }
        const std::uint16_t sourceID = source->GetSourceID();
        if (world->CreateArea("bench", sourceID, ANY_AREA_NUMBER, &areaID) != DS_OK) return;
        native = dynamic_cast<clsNativeDataset*>(world->FindDatasetOfSource(sourceID));
        tree = native ? native->GetQuadtree() : nullptr;
        // Resident from the start: nothing is paged out while the lines go in.
        if (tree) tree->SuspendTrim();
    }
    ~NativeAreaDocument() {
        if (tree) tree->ResumeTrim();
        GetCoreApp()->SetDoc(m_pPrevious);
        delete doc;
    }
    NativeAreaDocument(const NativeAreaDocument&) = delete;
    NativeAreaDocument& operator=(const NativeAreaDocument&) = delete;

    // The lines go in as one import, IDs from 1; false when the area could not be made or
    // took them not. The document knows property set 2 at the lines' sequence, so the
    // property test of a query runs in full and passes.
    bool AddLines(const std::vector<std::pair<clsDPoint, clsDPoint>>& lines) {
        std::vector<std::vector<clsDPoint>> runs;
        runs.reserve(lines.size());
        for (const auto& [a, b] : lines) runs.push_back({a, b});
        return AddPolylines(runs);
    }
    // The same for polylines of any number of vertices.
    bool AddPolylines(const std::vector<std::vector<clsDPoint>>& lines) {
        if (!tree || lines.empty()) return false;
        clsList created(static_cast<std::int16_t>(sizeof(clsDrawnObject*)), nullptr);
        created.Reserve(static_cast<std::int32_t>(lines.size()));
        std::int32_t id = 0;
        for (const std::vector<clsDPoint>& points : lines) {
            clsDrawnObject* line =
                new clsPolyline(++id, static_cast<std::int32_t>(points.size()), points.data(), false);
            line->SetAreaID(areaID);
            created.Add(&line);
        }
        clsDrawnObject* sample = nullptr;
        created.GetAt(0, &sample);
        doc->SetCurrentSequence(2, sample->GetEffectiveProperty(2)->GetSequence());
        const bool ok = native->AddImportedFeatures(&created, native->GetArea(areaID)) == DS_OK;
        for (std::int32_t i = 0; i < created.GetCount(); ++i) {
            clsDrawnObject* left = nullptr;
            created.GetAt(i, &left);
            delete left;
        }
        return ok;
    }

    ScratchStorage storage;
    clsCoreDoc* doc = nullptr;
    clsWorldDataset* world = nullptr;
    clsNativeDataset* native = nullptr;
    clsQuadtree* tree = nullptr;
    std::int32_t areaID = 0;

private:
    clsCoreDoc* m_pPrevious = nullptr;
};

// The benchmark's fixture (holding a NativeAreaDocument named `area`), made at the first call
// and kept to the end of the run; its scratch file goes at exit.
template <class Fixture>
Fixture& LivingFixture() {
    static Fixture* fixture = new Fixture();
    static const int removeAtExit = std::atexit([] { std::filesystem::remove(fixture->area.storage.path); });
    (void)removeAtExit;
    return *fixture;
}
