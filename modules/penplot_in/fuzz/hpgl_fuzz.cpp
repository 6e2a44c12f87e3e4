// Plot streams through the whole interpreter, into a sink that takes every object and row.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/exchange/IMPSINK.h"
#include "modules/penplot_in/HPGLIMP.h"
#include "platform/sys/sys.h"

namespace {

struct Dummy final : IUnknown {
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

struct AcceptingSink final : IMapImportSink, IMapImportStatus {
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IMapImportStatus) *out = static_cast<IMapImportStatus*>(this);
        else *out = static_cast<IMapImportSink*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Query(clsNamedValue* values) override {
        // Read every row to its end, as the sink does.
        while (values && values->GetName()) ++values;
        return S_OK;
    }
    HRESULT CreateObject(CLSID, REFIID, void** out, const clsTrevastObjectState* state) override {
        // Touch what the record points to, so a bad count or address shows.
        if (state && state->stateType == CLSID_MapPolyline) {
            const auto* line = reinterpret_cast<const clsPolylineStateView*>(state);
            volatile double sum = 0.0;
            for (std::int32_t i = 0; i < line->count; ++i) sum = sum + line->points[i].x;
        }
        *out = &object;
        return S_OK;
    }
    HRESULT AddObject(IUnknown*, const char*) override { return S_OK; }
    HRESULT SetAreaDetails(const clsImportAreaDetails*) override { return S_OK; }
    HRESULT GetShape(const char*, IUnknown**) override { return E_FAIL; }
    HRESULT Notify(clsNamedValue) override { return S_OK; }
    HRESULT SetProgress(std::int16_t percent) override { return percent >= 0 && percent <= 100 ? S_OK : E_FAIL; }
    HRESULT ShowStatus(const char*) override { return S_OK; }
    HRESULT ReportMessage(const char*, std::int32_t) override { return S_OK; }

    // The polyline record's head and point fields.
    struct clsPolylineStateView {
        clsTrevastObjectState header;
        clsDPoint* points;
        std::int32_t count;
    };
    Dummy object;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One line type and a few pens, in a settings file beside a module folder of our own,
    // removed when the run ends.
    struct Folder {
        Folder() : path(platform::sys::tempFolder() / ("hpgl_fuzz_" + std::to_string(getpid()))) {
            std::filesystem::create_directories(path);
            std::ofstream(path / "penplot_in.ini")
                << "[General]\nMaxPrologue=2048\n[Pens]\n1=FF\n2=FF00\n3=FF0000\n[LineTypes]\n0=0\n1=1\n";
        }
        ~Folder() {
            std::error_code error;
            std::filesystem::remove_all(path, error);
        }
        std::filesystem::path path;
    };
    static const Folder folder;
    std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!stream && size == 0) stream = std::tmpfile();
    if (!stream) return 0;
    AcceptingSink sink;
    auto* importer = new penplot::HPGLImporter(folder.path.string());
    importer->AddRef();
    importer->ImportStream(stream, size, static_cast<IMapImportSink*>(&sink));
    importer->Release();
    std::fclose(stream);
    return 0;
}
