// The shared progress dialog of long operations: a message, a bar from 0 to 100 and an
// optional Cancel button. The operations run without pumping messages, so every change is
// repainted at once and Cancel is polled: a check reads whether the left mouse button is down
// now over the button's own window, and a press once seen stays latched until the next
// PleaseWaitBegin. There is no nesting: a second Begin reuses the open dialog, the first End
// closes it. Begin, Caption, Progress and End end silently at the first error of a step.
#pragma once

#include <cstdint>
#include <string_view>

namespace PLEASEWAIT_MODULE {

// A press of Cancel has been seen since the last PleaseWaitBegin.
extern bool PleaseWaitCancelled;

// Opens the dialog (or reuses the open one) with the message and the bar at 0; clears the latch.
void PleaseWaitBegin(std::string_view message);
// Replaces the message.
void PleaseWaitCaption(std::string_view message);
// Moves the bar (above 100 shows 100; below 0 is passed on as it is) and polls for Cancel.
void PleaseWaitProgress(std::int16_t percent);
// Shows or hides the Cancel button; the window's height follows from the layout lines.
void PleaseWaitShowCancel(bool show);
// True once Cancel has been pressed.
bool PleaseWaitCancelCheck();
// Closes the dialog and repaints what lay behind it; nothing without a dialog.
void PleaseWaitEnd();

}  // namespace PLEASEWAIT_MODULE
