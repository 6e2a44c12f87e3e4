// The auto-save: after each completed undoable operation, and every ten seconds while it is
// enabled, the document's undo serial and the clock decide whether a quick auto-save (a
// checkpoint, or a save without checkpoints) or, every few times, a full save is due; the
// main window's job runner then starts it after asking the user when [General] QueryAutoSave
// says so.
#pragma once

#include <cstdint>

#include "platform/com/variant.h"

namespace AUTOSAVE_MODULE {

// What the checks remember: the last AutoSaveEnabled read as an integer (-1 true, 0 false);
// the auto-saves decided since the last full save, modulo AutoSaveFullCount; the checks since
// the last auto-save that saw the undo serial rise; the serial seen at the last check (32
// bits, so that a long session keeps counting past 32767).
struct AutoSaveRecord {
    std::int16_t Enabled = 0;
    std::int16_t FullCounter = 0;
    std::int16_t ChangeCount = 0;
    std::int32_t LastSerial = 0;
};
extern AutoSaveRecord AutoSaveState;
// The last auto-save (or reset of the counters); 0 at start.
extern platform::com::DATE LastAutoSaveTime;

// The check's period, the delay of a decided auto-save and of a postponed one.
inline constexpr std::int32_t CheckIntervalMs = 10000;
inline constexpr std::int32_t AutoSaveDelayMs = 1200;
inline constexpr std::int32_t PostponeDelayMs = 200;

// The check. `reset` (after a save or a checkpoint) only restarts the counts from now;
// `resetFull` (after a full save) restarts the run of quick saves before the next full one.
// Otherwise, with the configuration's AutoSaveEnabled (a change arms or removes the periodic
// check), schedules a quick or full auto-save when AutoSaveTime minutes or AutoSaveCount
// changes have gone by. Any failure ends it silently (no document, AutoSaveFullCount 0).
void InitAutoSave(bool reset, bool resetFull);
// A period above 0 makes the check a periodic job of that period; 0 or less removes it.
void SetAutoSaveCheckInterval(std::int32_t periodMs);
// True when the auto-save may go ahead: without asking when [General] QueryAutoSave is 0 (or
// begins with no number), else when the user answers OK.
bool QueryAutoSave();

// The jobs as the main window's runner runs them: the check, skipped while a delicate
// operation is open, and a quick or full auto-save, which waits 200 ms more while a message
// box is open, the program yields or a delicate operation is open; while it saves, the main
// window's "Msg" panel says which save runs, emptied when it ends.
void RunAutoSaveCheck();
void RunAutoSaveJob(std::int16_t kind);

}  // namespace AUTOSAVE_MODULE
