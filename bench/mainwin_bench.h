// The program's main window for a bench: the engine registered and the window loaded over it,
// its document the main module's; the document tables, the window and the control go at exit,
// before the engine's own statics do.
#pragma once

#include <cstdlib>

#include "platform/com/runtime.h"
#include "platform/forms/form.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/startup/TREVAST_MODULE.h"

extern "C" platform::com::HRESULT DllRegisterServer();

inline void LoadBenchMainWindow() {
    namespace com = platform::com;
    namespace forms = platform::forms;
    com::CoInitialize(nullptr);
    if (DllRegisterServer() != com::S_OK) std::abort();
    forms::ThisModule().instance<frmTrevast>().Load();
    if (!TREVAST_MODULE::MapDocument) std::abort();
    std::atexit([] {
        DBMGR_MODULE::CloseDocumentTables();
        forms::ThisModule().instance<frmTrevast>().Unload();
        com::CoUninitialize();
    });
}
