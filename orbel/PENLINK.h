// The link to the pen services (handwriting and pen strokes on pen computers). Their library
// is never linked at build time: InitPen binds its functions by name, and every slot of the
// table stays callable when the library or a function is missing. Callers consult
// PenAvailable before they use a slot.
#pragma once

#include <cstdint>

#include "orbel/export.h"
#include "platform/pen/pen.h"
#include "platform/win/window.h"

// ---- Types of the pen interface: plain handles and integers ----
using HRC = std::uintptr_t;        // recognition context; 0 is none
using HRCRESULT = std::uintptr_t;  // recognition result
using HPENDATA = std::uintptr_t;   // pen data (ink)
using SYV = std::uint32_t;         // symbol value
using ALC = std::int32_t;          // alphabet code
using PenBool = std::int32_t;
using PenWParam = std::uintptr_t;
using PenLParam = std::intptr_t;
using PenLResult = std::intptr_t;

// The pen control message and its codes for reading the ink and setting the ink mode.
inline constexpr std::uint32_t WM_PENCTL = 902;
inline constexpr std::uintptr_t HE_GETINKHANDLE = 9;
inline constexpr std::uintptr_t HE_SETINKMODE = 10;

// The pen event message of a window and its codes; the attributes of pen data and strokes
// the link reads (the pen service's numbers).
inline constexpr std::uint32_t WM_PENEVENT = platform::pen::WM_PENEVENT;
inline constexpr std::uintptr_t PE_ENDDATA = platform::pen::PE_ENDDATA;
inline constexpr std::uintptr_t PE_RESULT = platform::pen::PE_RESULT;
inline constexpr std::uint32_t GPA_STROKES = platform::pen::GPA_STROKES;
inline constexpr std::uint32_t GSA_POINTS = platform::pen::GSA_POINTS;
inline constexpr std::uint32_t GSA_DOWN = platform::pen::GSA_DOWN;
// A point of pen data (screen pixels) or a hot spot (client pixels).
using PenPoint = platform::pen::PenPoint;

// One slot per pen function, with that function's arguments. Structures of the pen
// interface (guides, points, attribute buffers) travel as untyped addresses.
struct ORBEL_CORE_API PenLinkSlots {
    int (*DestroyHRC)(HRC hrc);
    int (*SetGuideHRC)(HRC hrc, void* guide, std::uint32_t firstVisible);
    int (*GetGuideHRC)(HRC hrc, void* guide, std::uint32_t* firstVisible);
    int (*DoDefaultPenInput)(platform::win::HWND window, std::uint32_t eventRef);
    HPENDATA (*CreatePenDataHRC)(HRC hrc);
    PenBool (*DestroyPenData)(HPENDATA penData);
    PenBool (*IsPenEvent)(std::uint32_t message, PenLParam extraInfo);
    PenBool (*MetricScalePenData)(HPENDATA penData, std::uint32_t scale);
    int (*GetPenDataAttributes)(HPENDATA penData, void* buffer, std::uint32_t flags);
    int (*GetPointsFromPenData)(HPENDATA penData, std::uint32_t stroke, std::uint32_t point,
                                std::uint32_t count, void* points);
    int (*GetStrokeAttributes)(HPENDATA penData, std::uint32_t stroke, void* buffer, std::uint32_t option);
    int (*SetAlphabetHRC)(HRC hrc, ALC alphabet, std::uint8_t* alphabetFlags);
    int (*GetResultsHRC)(HRC hrc, std::uint32_t type, HRCRESULT* results, std::uint32_t count);
    int (*GetSymbolsHRCRESULT)(HRCRESULT result, std::uint32_t first, SYV* symbols, std::uint32_t count);
    PenBool (*SymbolToCharacter)(SYV* symbols, int count, char* text, int* converted);
    int (*DestroyHRCRESULT)(HRCRESULT result);
    int (*GetHotspotsHRCRESULT)(HRCRESULT result, std::uint32_t symbol, void* points, std::uint32_t count);
    PenLResult (*GetPenMiscInfo)(PenWParam index, PenLParam value);
};

// Process-wide; false until InitPen has run and found pen services.
extern ORBEL_CORE_API std::uint8_t PenAvailable;
// Every slot holds PenWinNotLinked until InitPen binds it.
extern ORBEL_CORE_API PenLinkSlots PenLinkTable;

// Binds the table and decides PenAvailable (never when NO_PEN is set); returns PenAvailable.
// While the pen metric (SM_PENWINDOWS) says there is no pen, or NO_PEN is set, nothing is
// loaded and every slot is the unavailable stub.
ORBEL_CORE_API bool InitPen();
// Back to the state before InitPen: every slot PenWinNotLinked, PenAvailable false.
// InitPen starts from here.
ORBEL_CORE_API void UnlinkPen();

// What a slot does before InitPen: tells the user the link is not made, returns 0.
ORBEL_CORE_API int PenWinNotLinked();
// What a slot does when its function could not be bound: tells the user, returns 0.
ORBEL_CORE_API int PenWinUnavailable();

// The ink of a pen edit window; 0 while the pen is unavailable or for no window.
ORBEL_CORE_API HPENDATA PenGetInkHandle(platform::win::HWND penEdit);
// True when the pen edit window accepts the ink mode.
ORBEL_CORE_API bool PenSetInkMode(platform::win::HWND penEdit, int mode);
// Destroys a recognition context through the link; nothing while the pen is unavailable
// or for no context.
ORBEL_CORE_API void PenDestroyHRC(HRC hrc);
