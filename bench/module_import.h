// An import module timed through the import sink: the module registered and chosen by the
// sink, a new current document to import into, and the file imported into a bare area once
// per iteration. The benches of the import modules share it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/loop_clock.h"
#include "core/document/COREDOC.h"
#include "core/exchange/IMPSINK.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/AREA.h"
#include "core/view/COREAPP.h"
#include "platform/com/loader.h"
#include "platform/sys/library.h"
#include "platform/ui/prompter.h"

// A new current document (a single file, its work in a state folder) in folder, its files
// named after stem.
class ImportDocument {
public:
    ImportDocument(const std::filesystem::path& folder, const std::string& stem) {
        namespace fs = std::filesystem;
        const fs::path state = folder / (stem + "_state");
        fs::remove_all(state);
        fs::remove(folder / (stem + ".doc"));
        fs::create_directories(state);
        const std::string ini = (folder / (stem + ".ini")).string();
        std::ofstream(ini) << "[Paths]\nSymbols=" << (folder / "symbols").string() << "\nState=" << state.string()
                           << "\n[General]\nDocumentStorageType=qdf\nWorkStorageType=filesystem\n"
                              "CheckpointStorageType=filesystem\n[Compatibility]\nPreDatasetVB=0\n";
        doc = std::make_unique<clsCoreDoc>();
        m_pPrevious = GetCoreApp()->SetDoc(doc.get());
        doc->SetIniFileName(ini.c_str());
        created = doc->CreateDocument((folder / (stem + ".doc")).string().c_str());
    }
    ~ImportDocument() {
        doc.reset();
        GetCoreApp()->SetDoc(m_pPrevious);
    }
    ImportDocument(const ImportDocument&) = delete;
    ImportDocument& operator=(const ImportDocument&) = delete;

    std::unique_ptr<clsCoreDoc> doc;
    bool created = false;

private:
    clsCoreDoc* m_pPrevious = nullptr;
};

struct ModuleImportTimes {
    double perIteration = 0;  // seconds of the import calls alone; 0 when the run was skipped
    std::int64_t objects = 0;  // objects the last import made
};

// Imports file through the module at modulePath, registered as name with clsid, once per
// iteration; the document lives in folder under stem.
inline ModuleImportTimes TimeModuleImport(benchmark::State& state, const char* modulePath, const char* name,
                                          const CLSID& clsid, const std::filesystem::path& folder,
                                          const std::string& stem, const std::string& file) {
    ModuleImportTimes times;
    platform::ui::installPrompter(std::make_unique<platform::ui::BatchPrompter>());
    platform::sys::NativeLibrary* module = platform::com::ModuleLoader::load(modulePath);
    auto reg = module ? module->function<HRESULT (*)()>("DllRegisterServer") : nullptr;
    if (!reg || reg() != S_OK) {
        state.SkipWithError("module");
        return times;
    }
    GetModuleManager()->RemoveAll();
    GetModuleManager()->AddModule("Import", 1, name, 0, name, clsid);
    ImportDocument d(folder, stem);
    if (!d.created) {
        state.SkipWithError("document");
        return times;
    }
    CallClock clock;
    for (auto _ : state) {
        clsArea area("bench", 0x10002, true);
        clsImportSink sink;
        sink.SetFileName(file.c_str());
        clock.Start();
        const auto result = sink.RunImport(&area, nullptr, nullptr);
        clock.Stop();
        if (result != 0) {
            GetModuleManager()->RemoveAll();
            state.SkipWithError("import");
            return times;
        }
        times.objects = sink.GetCreatedObjects()->GetCount();
    }
    GetModuleManager()->RemoveAll();
    times.perIteration = clock.PerIteration(state);
    return times;
}
