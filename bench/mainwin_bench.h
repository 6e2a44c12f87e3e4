// The program's main window for a bench: the engine registered and the window loaded over it,
// its document the main module's; the document tables, the window and the control go at exit,
// before the engine's own statics do.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/docdb_bench.h"
#include "bench/qt_widget_app.h"
#include "bench/scratch_folder.h"
#include "core/document/tests/symbol_files.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/forms/form.h"
#include "platform/ui/prompter.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/frmMsgBox.h"
#include "vanilla/startup/TREVAST_MODULE.h"

extern "C" platform::com::HRESULT OrbelRegisterEngine();

inline void LoadBenchMainWindow() {
    namespace com = platform::com;
    namespace forms = platform::forms;
    com::CoInitialize(nullptr);
    if (OrbelRegisterEngine() != com::S_OK) std::abort();
    forms::ThisModule().instance<frmTrevast>().Load();
    if (!TREVAST_MODULE::MapDocument) std::abort();
    std::atexit([] {
        DBMGR_MODULE::CloseDocumentTables();
        forms::ThisModule().instance<frmTrevast>().Unload();
        com::CoUninitialize();
    });
}

// The scripted prompter a bench installed for the application's message boxes.
inline platform::ui::ScriptedPrompter*& BenchBoxes() {
    static platform::ui::ScriptedPrompter* boxes = nullptr;
    return boxes;
}

// The application message box answered by the bench's scripted prompter, as the tests answer
// it; an unexpected one ends the run.
inline void AnswerBenchMessageBox(platform::forms::Form& shown) {
    namespace m = TREVAST_MODULE;
    auto* box = dynamic_cast<frmMsgBox*>(&shown);
    if (!box) return shown.Hide();
    int answer = 0;
    try {
        answer = BenchBoxes()->messageBox(platform::ui::MessageBoxRequest::fromStyle(
            m::MsgBoxText, box->Caption(), static_cast<unsigned>(m::MsgBoxStyle)));
    } catch (const platform::ui::UnexpectedPrompt&) {
        std::fprintf(stderr, "unexpected message: %s\n", m::MsgBoxText.c_str());
        std::abort();
    }
    for (std::int16_t i = 0; i < frmMsgBox::kButtons; ++i)
        if (box->ButtonShown[static_cast<std::size_t>(i)] && frmMsgBox::kAnswers[static_cast<std::size_t>(i)] == answer) {
            box->cmdButton()(i).setValue(true);
            return;
        }
    box->Hide();
}

// The application's message boxes answered by a new scripted prompter (BenchBoxes) from now
// on; other modal forms are hidden.
inline void InstallBenchBoxes() {
    auto scripted = std::make_unique<platform::ui::ScriptedPrompter>();
    BenchBoxes() = scripted.get();
    platform::ui::installPrompter(std::move(scripted));
    platform::forms::setModalShowHook(AnswerBenchMessageBox);
}

// The program as after loading a set "Default" of the default values, so that settings read
// and the databases' opening load nothing.
inline void LoadBenchDefaultConfigSet() {
    CONFIG_MODULE::ConfigCollection = std::make_unique<CONFIG_MODULE::KeyValueCollection>();
    for (CONFIG_MODULE::KeyValue& entry : CONFIG_MODULE::DefaultEntries())
        CONFIG_MODULE::ConfigCollection->Add(std::move(entry));
    CONFIG_MODULE::CurrentConfigSet = "Default";
}

// The program as a bench runs it, made once by the caller: the document databases in the home
// folder with the default configuration set and the system layers, the main window loaded
// with its message boxes answered by a scripted prompter (BenchBoxes), and a new engine
// document under docs/bench.doc whose settings are the home's core.ini plus `settings`.
inline void OpenBenchProgram(const std::string& home, const std::string& settings = {}) {
    namespace com = platform::com;
    namespace fs = std::filesystem;
    BenchWidgetApp();
    InstallBenchBoxes();
    OpenBenchDocumentTables(home);
    LoadBenchDefaultConfigSet();
    LAYERS_MODULE::InitLayersTable();
    LAYERS_MODULE::FindSystemLayers();

    LoadBenchMainWindow();
    for (const char* folder : {"symbols", "bitmaps", "corestate", "docs"}) fs::create_directories(home + folder);
    for (const std::string& name : symtest::SystemBitmapFiles()) symtest::WriteOnePixelBmp(home + "bitmaps/" + name);
    for (const char* name : {"orbelgis.sym", "markers.sym", "template.sym"})
        std::ofstream(home + "symbols/" + name, std::ios::binary);
    std::ofstream(home + "sources.ini");
    std::ofstream(home + "core.ini") << "[Paths]\nSymbols=" << home << "symbols\nBitmaps=" << home
                                     << "bitmaps\nState=" << home << "corestate\n[Connections]\nRegistry=" << home
                                     << "sources.ini\n[Compatibility]\nPreDatasetVB=0\n"
                                     << settings;
    const com::Late document(TREVAST_MODULE::MapDocument);
    document.call("SetIniFileName", {com::Variant::from_utf8(home + "core.ini")});
    document.call("CreateDocument", {com::Variant::from_utf8(home + "docs/bench.doc")});
}

// The program for a bench that works at taps, made once by the caller in a home of its own
// under the bench's scratch folder: the extension manager made before the window, so that it
// outlives the window's unload at exit (the taps' relay would first make it after); the
// program (OpenBenchProgram); and the units library, which the taps' distance read-out opens
// at the first tap, made at once (the build tree has no translations for it).
inline void OpenTapsBenchProgram(const char* bench) {
    const std::string folder = benchFolder(bench).string() + "/";
    std::filesystem::create_directories(folder + "home");
    setenv("ORBEL_HOME", (folder + "home").c_str(), 1);
    ShellExtensionManager();
    OpenBenchProgram(folder);
    BenchBoxes()->expect(1, "UNITS.LRT");
    CONFIG_MODULE::UnitsLibrary();
}
