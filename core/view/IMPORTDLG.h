// The import dialog: an "open file" dialog that also asks for the data source to receive the
// file, whether to open it read-only and whether to add its names to the gazetteer. Exported
// as plain C functions so that a host can declare and call them directly. The dialog goes
// through the installed prompter (platform/ui): its extra controls are the data-source combo
// and the check boxes "Read Only" (first) and "Add to Gazetteer" (second).
#pragma once

#include <cstdint>

#include "core/export.h"

// Answers of the three dialog entry points.
inline constexpr std::int32_t IMPORT_FILE_CHOSEN = -1;
inline constexpr std::int32_t IMPORT_CANCELLED = 0;
inline constexpr std::int32_t IMPORT_FAILED = 1;  // the dialog could not be shown or answered

// Flag bits of the in/out flags word besides the caller's own open-file flags.
inline constexpr std::uint32_t IMPORT_FLAG_READ_ONLY = 0x1;
inline constexpr std::uint32_t IMPORT_FLAG_ADD_TO_GAZETTEER = 0x100000;
// Bits every dialog adds to the caller's flags (explorer style, hook, template, no
// standard read-only box); they come back in the flags of a chosen file.
inline constexpr std::uint32_t IMPORT_DIALOG_FLAGS = 0x80000 | 0x20 | 0x40 | 0x4;

// Messages the hook answers.
inline constexpr std::uint32_t IMPORT_WM_INITDIALOG = 0x0110;
inline constexpr std::uint32_t IMPORT_WM_DESTROY = 0x0002;

// The name handed back when a file was chosen with no data source selected.
inline constexpr const char* IMPORT_DEFAULT_SOURCE = "Default";

extern "C" {

// Shows the dialog. The filter is "description|pattern|" pairs (the final "|" may be left
// out); the filter index (from 1) goes in and the chosen one comes back. The data-source list
// is "|"-separated pairs of a name and an optional description; a name whose data source in
// the current document has attributes exactly 3 is left out, any other (also one the
// document does not know) is offered as "name (description)" or the name alone. The initial
// index selects an item (none when past them). The buffers are emptied first; on a chosen
// file they receive the path, its file name and the chosen data source's name (or "Default"),
// each cut to the buffer's size - 1 characters and always terminated. The flags come back as
// the dialog's flags with bit 0 for "Read Only" and bit 0x100000 for "Add to Gazetteer"; a
// cancelled dialog leaves them as given. Null labels take the standard ones. Answers
// IMPORT_FILE_CHOSEN, IMPORT_CANCELLED or IMPORT_FAILED (also for a path that does not fit
// the file buffer).
ORBEL_API std::int32_t ShowImportDialog3(void* owner, const char* title, const char* filter, std::int16_t* filterIndex,
                                         const char* sourceList, std::int16_t sourceIndex, const char* initialFolder,
                                         std::uint32_t* flags, char* file, std::uint16_t fileSize, char* fileTitle,
                                         std::uint16_t fileTitleSize, char* source, std::uint16_t sourceSize,
                                         const char* readOnlyLabel, const char* gazetteerLabel,
                                         const char* sourceLabel);
// With the labels "&Read Only", "&Add to Gazetteer" and "&Import to Datasource:".
ORBEL_API std::int32_t ShowImportDialog2(void* owner, const char* title, const char* filter, std::int16_t* filterIndex,
                                         const char* sourceList, std::int16_t sourceIndex, const char* initialFolder,
                                         std::uint32_t* flags, char* file, std::uint16_t fileSize, char* fileTitle,
                                         std::uint16_t fileTitleSize, char* source, std::uint16_t sourceSize);
// The filter index by value: the chosen one is not handed back.
ORBEL_API std::int32_t ShowImportDialog(void* owner, const char* title, const char* filter, std::int16_t filterIndex,
                                        const char* sourceList, std::int16_t sourceIndex, const char* initialFolder,
                                        std::uint32_t* flags, char* file, std::uint16_t fileSize, char* fileTitle,
                                        std::uint16_t fileTitleSize, char* source, std::uint16_t sourceSize);
// The dialog's hook. The dialog handle is the one a dialog of this module passes while it is
// up: IMPORT_WM_INITDIALOG fills its extra controls (answers 1), IMPORT_WM_DESTROY takes
// their results (answers 0). Any other message, or a handle that is no open import dialog,
// answers 0.
ORBEL_API std::intptr_t FileOpenHook(void* dialog, std::uint32_t message, std::uintptr_t wParam,
                                     std::intptr_t lParam);

}  // extern "C"
