// The program's main window for a bench: the engine registered and the window loaded over it,
// its document the main module's; the document tables, the window and the control go at exit,
// before the engine's own statics do.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "platform/com/runtime.h"
#include "platform/forms/form.h"
#include "platform/ui/prompter.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/frmMsgBox.h"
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
