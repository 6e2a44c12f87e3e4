#include "vanilla/startup/AUTOSAVE_MODULE.h"

#include <string>

#include "platform/com/late.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/SAVE_MODULE.h"
#include "vanilla/startup/SCHEDULER_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace AUTOSAVE_MODULE {

namespace com = platform::com;
namespace vb = platform::vb;
namespace sj = SCHEDULER_MODULE;

AutoSaveRecord AutoSaveState;
com::DATE LastAutoSaveTime = 0;

namespace {

// The serial of the document's last undo transaction; 91 without a document.
std::int32_t UndoSerial() {
    if (!TREVAST_MODULE::MapDocument) vb::raise(vb::err::ObjectNotSet);
    return ENGINECALL::Engine([] {
        const com::Late manager(com::Late(TREVAST_MODULE::MapDocument).get("Undo"));
        if (!manager) vb::raise(vb::err::ObjectNotSet);
        return vb::CLng(manager.get("serial"));
    });
}

// A setting of the loaded configuration set. Before one is loaded (or without the key) the
// check ends quietly: it runs after every operation and must not ask each time.
com::Variant Setting(std::string_view key) {
    const CONFIG_MODULE::KeyValue* entry =
        CONFIG_MODULE::ConfigCollection ? CONFIG_MODULE::ConfigCollection->Find(key) : nullptr;
    if (!entry) vb::raise(vb::err::InvalidCall);
    return entry->Value();
}

void Restart(std::int32_t serial) {
    AutoSaveState.ChangeCount = 0;
    AutoSaveState.LastSerial = serial;
    LastAutoSaveTime = vb::Now();
}

void Check(bool reset, bool resetFull) {
    AutoSaveRecord& state = AutoSaveState;
    const std::int32_t serial = UndoSerial();
    if (resetFull) state.FullCounter = 0;
    if (reset) {
        Restart(serial);
        return;
    }
    const std::int16_t enabled = vb::CInt(Setting("AutoSaveEnabled"));
    if (enabled != state.Enabled) {
        state.Enabled = enabled;
        if (enabled != 0) {
            SetAutoSaveCheckInterval(CheckIntervalMs);
            Restart(serial);
        } else {
            SetAutoSaveCheckInterval(0);
        }
    }
    if (state.Enabled != -1) return;
    // One change per check however many operations it saw; an undo lowers the serial and
    // counts nothing.
    if (serial != state.LastSerial) {
        if (serial > state.LastSerial && state.ChangeCount < 32767) ++state.ChangeCount;
        state.LastSerial = serial;
    }
    const std::int64_t minutes = vb::DateDiff("n", LastAutoSaveTime, vb::Now());
    if (static_cast<double>(minutes) < vb::CDbl(Setting("AutoSaveTime")) &&
        state.ChangeCount < vb::CDbl(Setting("AutoSaveCount")))
        return;
    const std::int32_t fullCount = vb::CLng(Setting("AutoSaveFullCount"));
    if (fullCount == 0) vb::raise(vb::err::DivisionByZero);
    state.FullCounter = static_cast<std::int16_t>((state.FullCounter + 1) % fullCount);
    // A save still waiting takes this one in; the count of saves has moved on all the same.
    if (!sj::IsJobScheduled(sj::SJAUTOSAVEQUICK) && !sj::IsJobScheduled(sj::SJAUTOSAVEFULL))
        sj::SJAdd(com::Variant(AutoSaveDelayMs), state.FullCounter == 0 ? sj::SJAUTOSAVEFULL : sj::SJAUTOSAVEQUICK);
    Restart(serial);
}

}  // namespace

void InitAutoSave(bool reset, bool resetFull) {
    try {
        Check(reset, resetFull);
    } catch (const vb::VbError&) {
        // The check is no reason to disturb the user; the next one tries again.
    }
}

void SetAutoSaveCheckInterval(std::int32_t periodMs) {
    if (periodMs >= 1)
        sj::SJAdd(com::Variant(-periodMs), sj::SJAUTOSAVECHECK);
    else
        sj::SJRemove(sj::SJAUTOSAVECHECK);
}

bool QueryAutoSave() {
    if (vb::Val(INIFILE_MODULE::GetINIFileString("General", "QueryAutoSave", "1")) == 0) return true;
    constexpr std::int16_t kOKCancelQuestion = 1 + 32;
    constexpr std::int16_t kOK = 1;
    const std::int16_t answer = TREVAST_MODULE::MsgBoxFn(
        STDFMT_MODULE::StdFmtMsg("About to Auto-Save. Press OK to continue,^nor Cancel to abort."), kOKCancelQuestion);
    SCREEN_MODULE::OrbelDoEvents();
    return answer == kOK;
}

void RunAutoSaveCheck() {
    // A delicate operation skips this period's check; the periodic job comes round again.
    if (TREVAST_MODULE::DelicateOperationLevel != 0) return;
    InitAutoSave(false, false);
}

void RunAutoSaveJob(std::int16_t kind) {
    // A save never starts inside a message box, a yield or a delicate operation: it waits for
    // them to end.
    if (TREVAST_MODULE::InMsgBox || TREVAST_MODULE::InDoEvents || TREVAST_MODULE::DelicateOperationLevel != 0) {
        sj::SJAdd(com::Variant(PostponeDelayMs), kind);
        return;
    }
    // A declined or failed save counts for the minutes as a done one.
    struct Stamp {
        ~Stamp() { LastAutoSaveTime = vb::Now(); }
    } stamp;
    if (!QueryAutoSave()) return;
    const bool quick = kind == sj::SJAUTOSAVEQUICK;
    TREVAST_MODULE::StatusMsg(TREVAST_MODULE::CurrentMainForm, "Msg",
                              STDFMT_MODULE::StdFmtMsg(quick ? "Auto-Saving (quick)" : "Auto-Save Changes (full)"),
                              false);
    // The panel is emptied also when the save fails, so that no stale "saving" stays shown.
    struct Clear {
        ~Clear() { TREVAST_MODULE::StatusMsg(TREVAST_MODULE::CurrentMainForm, "Msg", "", false); }
    } clear;
    if (quick) {
        SAVE_MODULE::AutoSave();
    } else {
        std::string message;
        SAVE_MODULE::SaveDocument(message);
    }
}

}  // namespace AUTOSAVE_MODULE
