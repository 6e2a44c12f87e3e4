// Reading DXF text into an area of the current document with the engine's DXF reader: what
// the reader announced (features, layer and attribute rows, progress), what it reported, and
// the features it made (deleted with the result).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/exchange/DXFR.h"
#include "core/exchange/NOTICES.h"
#include "core/exchange/tests/dxf_testing.h"
#include "core/exchange/tests/export_testing.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/storage/PROGRESS.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/testing/recorded_reports.h"

namespace dxfrtest {

struct Row {
    std::string table;
    std::string text;
    std::int32_t id;
};

struct Notices {
    std::vector<Row> rows;
    std::vector<clsDrawnObject*> announced;
    std::vector<std::int16_t> progress;

    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<Notices*>(context);
        if (code == IMPORT_NOTIFY_ATTRIBUTES) {
            const auto* block = static_cast<const clsAttributeBlock*>(parameter);
            self->rows.push_back({block->table, block->text, block->id});
        } else if (code == IMPORT_NOTIFY_NEW_FEATURE) {
            self->announced.push_back(static_cast<const clsNewFeatureNotice*>(parameter)->feature);
        } else if (code == PROGRESS_NOTICE) {
            self->progress.push_back(*static_cast<const std::int16_t*>(parameter));
        }
    }
    // The rows of one table, in order.
    std::vector<Row> Of(const std::string& table) const {
        std::vector<Row> out;
        for (const Row& r : rows)
            if (r.table == table) out.push_back(r);
        return out;
    }
};

struct Result {
    std::int32_t open = -1;
    std::int32_t read = -1;
    std::vector<std::string> reports;
    Notices notices;
    std::vector<std::unique_ptr<clsDrawnObject>> features;
    std::int32_t skipped = 0;
    std::string name;

    clsDrawnObject* At(std::size_t i) const { return i < features.size() ? features[i].get() : nullptr; }
    std::vector<std::int32_t> IDs() const {
        std::vector<std::int32_t> ids;
        for (const auto& f : features) ids.push_back(f->GetID());
        return ids;
    }
    // The first report without the place the reporter adds after it.
    std::string Report() const {
        if (reports.empty()) return std::string();
        const std::string& text = reports.front();
        return text.substr(0, text.find("\nIn file: "));
    }
};

// The reader's settings for one read.
struct ReadSetup {
    bool readZ = false;
    double scale = 1.0;
    const clsNamedValueArray* options = nullptr;
    std::function<void(clsDXFReader&)> before;
};

// Reads the file into the area with the document listening as well.
inline Result ReadFile(clsCoreDoc& doc, clsArea* area, const std::string& path, const ReadSetup& setup = {}) {
    Result result;
    platform::testing::RecordedReports reports;
    clsDXFReader reader(setup.readZ, setup.scale);
    reader.AddHandler(&result.notices, &Notices::Callback);
    reader.AddHandler(static_cast<clsNotifyObject*>(&doc), clsNotifyObject::GetNotifyCallback());
    if (setup.before) setup.before(reader);
    result.open = reader.Open(path.c_str(), 0, setup.options);
    if (result.open == 0) result.read = reader.Read(&doc, area);
    reader.GetName(&result.name);
    reader.Close();
    result.skipped = reader.GetSkippedCount();
    clsList* taken = reader.TakeCreatedFeatures();
    for (std::int32_t i = 0; i < taken->GetCount(); ++i) {
        clsDrawnObject* f = nullptr;
        taken->GetAt(i, &f);
        result.features.emplace_back(f);
    }
    delete taken;
    reader.RemoveHandler(static_cast<clsNotifyObject*>(&doc));
    reader.RemoveHandler(&result.notices);
    result.reports = reports.Texts();
    return result;
}

// A document to read into: a fresh area for each read.
class ReaderDocument : public exporttest::ExportDocument {
public:
    clsArea* NewArea() { return world.MakeArea(m_nNext++); }
    Result Read(const std::string& text, const ReadSetup& setup = {}, const char* name = "drawing.dxf") {
        const std::string path = dxftest::WriteFile(PathIn(name), text);
        return ReadFile(doc, NewArea(), path, setup);
    }

private:
    std::uint16_t m_nNext = 10;
};

}  // namespace dxfrtest
