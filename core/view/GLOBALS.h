// Engine-wide settings and names: the two core globals, the type names of the drawn
// object classes, the settings readers and the current document's storages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/export.h"
#include "core/view/INTERRUPT.h"

// Indexes of the core globals that decide how a drawn object (a shape) destroyed while
// referenced is reported.
inline constexpr std::int32_t ReferenceReportMode = 0;
inline constexpr std::int32_t ShapeReferenceReportMode = 1;
inline constexpr std::int32_t CORE_GLOBAL_COUNT = 2;

// Their values: every one reported; the first reported, then the mode moves to
// REFERENCE_REPORT_NONE; none (so is any other value).
inline constexpr std::int32_t REFERENCE_REPORT_ALL = 0;
inline constexpr std::int32_t REFERENCE_REPORT_FIRST = 1;
inline constexpr std::int32_t REFERENCE_REPORT_NONE = 2;

// Settings 0 and 1 (0 at start); other indexes read 0.
ORBEL_API std::int32_t GetCoreGlobal(std::int32_t index);
// Other indexes are ignored.
ORBEL_API void SetCoreGlobal(std::int32_t index, std::int32_t value);

// The type name of a drawn-object class ID ("Polyline" for 0xA0000); "<Unknown>" for IDs
// without one.
ORBEL_API const char* DrawnObjectTypeName(std::int32_t classID);

// Set by the view around its search for what a tap hit: datasets that answer only drawing
// queries answer any query meanwhile.
ORBEL_API bool TapInProgress();
ORBEL_API void SetTapInProgress(bool on);

// ---- Settings ----

// The engine's trace word, process-wide, set from the settings file's [Debug] keys by the
// document's settings loader.
inline constexpr std::uint16_t TRACE_OLE = 1;          // OLETrace: automation calls
inline constexpr std::uint16_t TRACE_OLE_ARGS = 2;     // OLETraceArgs: with their arguments
inline constexpr std::uint16_t TRACE_PAGING = 4;       // Paging: quadrants paged, data sets freed
inline constexpr std::uint16_t TRACE_STORAGE = 8;      // Storage: documents created and opened
inline constexpr std::uint16_t TRACE_NO_TRACING = 16;  // NoTracing
extern ORBEL_API std::uint16_t CoreTraceFlags;

class clsStorage;

// The integer under the key, taken as a signed 16-bit value (70000 reads 4464); the default
// when the key is missing or its text does not start with a number. Without a file the
// current document's settings file is read; without either, the default.
ORBEL_API std::int16_t ReadProfileInt(const char* section, const char* key, std::int16_t defaultValue,
                                      const char* file = nullptr);

// Longest value taken from the settings file; a longer one is cut before its macros expand.
inline constexpr std::size_t CONFIG_VALUE_MAX = 766;

// The text under the key, cut to CONFIG_VALUE_MAX bytes, then with every "$tmp" replaced by
// the temporary folder (TMP, else TEMP, else "c:\"), every "$app" by the application folder
// and every "$cur" by the working directory. A missing key gives the default. With no
// default (null) the entry is mandatory: an empty result is reported. Without a file the
// current document's settings file is read; without either, the default.
ORBEL_API std::string GetConfigString(const char* section, const char* key, const char* defaultValue,
                                      const char* file = nullptr);

// The working directory; empty when it cannot be read or does not fit the 600-character
// buffer the engine reads it into (what "$cur" and "$app" stand for).
inline constexpr std::size_t WORKING_FOLDER_MAX = 600;
ORBEL_API std::string GetWorkingFolder();

// The folder "$app" stands for: the working directory when the document was given its
// settings file. Kept only while there is a core application; empty without one.
ORBEL_API void SetAppFolder(const std::string& folder);
ORBEL_API std::string GetAppFolder();

// The current document's work storage (may be none), document storage and read-only flag;
// false without a current document or when it has no document storage. Any out argument
// may be null.
ORBEL_API bool GetDocumentStorages(clsStorage** work, clsStorage** document, bool* readOnly);
inline bool GetCurrentDocStorages(clsStorage** work, clsStorage** document, bool* readOnly) {
    return GetDocumentStorages(work, document, readOnly);
}

// The entry read as text (GetConfigString with an empty default, so never mandatory) and
// converted as strtod does: the leading number, 0.0 when there is none; an empty text gives
// the default.
ORBEL_API double ReadProfileDouble(const char* section, const char* key, double defaultValue,
                                   const char* file = nullptr);

// ---- Engine utilities ----

// The names the engine's callers know the interrupt keys and the pause by.
inline void ParseInterruptKeys(const char* text) { ParseInterruptKeycodes(text); }
inline bool IsInterruptKeyDown() { return IsInterruptRequested(); }
inline void PauseWithMessages(std::uint32_t milliseconds) { Wait(milliseconds); }

// The engine's string in one shared buffer of CORE_STRING_BUFFER characters, overwritten by
// the next call (copy it first); null when the string is missing or empty.
ORBEL_API const char* LoadResourceString(std::int32_t id);

// The drawn-object constructors and the import sink take its answer as a flag: never set.
inline std::int32_t ReturnFalse(const void*) { return 0; }

// ---- The current application and document, neutral without them ----

class clsCompactionQueue;
class clsGdiSurface;
class clsProperty;
class clsShape;
class clsShapeDictionary;
class clsDimensionList;
class clsDrawnObject;
class clsFeature;
class clsDPoint;

ORBEL_API clsCompactionQueue* GetCurrentPointBufferPool();
// The application's reference surface over the display (text measuring, resolution).
ORBEL_API clsGdiSurface* GetAppSurface();
// The application's serial counter raised by one; -1 without an application.
ORBEL_API std::int32_t NextSerialNumber();
ORBEL_API const clsProperty* FindCurrentClassProperty(std::int32_t classID, std::int32_t set);
// 0 without an application (or a class without a list), else 1.
ORBEL_API std::int32_t SetCurrentClassProperty(std::int32_t classID, std::int32_t set, const clsProperty* property);
ORBEL_API void BeginCurrentDbTransaction();
ORBEL_API void CommitCurrentDbTransaction();
ORBEL_API clsShape* FindMarkerShapeInCurrentDoc(const char* name);
ORBEL_API clsShapeDictionary* GetCurrentDocShapes();
ORBEL_API clsDimensionList* GetCurrentDimensionList();
ORBEL_API bool CurrentDocUsesTrueArcs();
// The factor between micro-units and the automation interface's units (always answers).
ORBEL_API double GetUnitFactorValue();
ORBEL_API void UpdateCurrentDocViews();
// The document's circle and arc makers; null without a document.
ORBEL_API clsFeature* NewCircleForCurrentDoc(const clsDPoint& centre, double radius);
ORBEL_API clsFeature* NewArcForCurrentDoc(const clsDPoint& centre, double radius, std::int32_t start,
                                          std::int32_t end, std::uint8_t shorter);
