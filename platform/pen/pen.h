// The pen service: the least pen system the map control's pen link binds by name. A pen's
// strokes (Qt's tablet events, which the window layer turns into mouse messages marked as
// the pen's) become pen data once a window takes them with DoDefaultPenInput; a stroke shaped
// as a V and Qt's touch gestures become recognised symbols. Both reach the window as its pen
// event message: PE_ENDDATA with the ink, then PE_RESULT; a gesture brings PE_RESULT alone.
// The lParam of that message is the recognition context, valid while the message is handled.
// A stroke that never leaves the double-click distance of its press is a tap, no ink: the
// window gets it back as a plain press and release.
// Every call runs on the UI thread. The calls under the pen system's names are C functions,
// for the link that looks them up by name; the namespace holds what our own code and the tests
// use.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pen/export.h"
#include "platform/win/window.h"

namespace platform::pen {

using HRC = std::uintptr_t;        // recognition context; 0 is none
using HRCRESULT = std::uintptr_t;  // recognition result
using HPENDATA = std::uintptr_t;   // pen data (ink)
using SYV = std::uint32_t;         // symbol value

// The window's pen event message and its two codes.
inline constexpr std::uint32_t WM_PENEVENT = 0x388;
inline constexpr std::uintptr_t PE_ENDDATA = 11;
inline constexpr std::uintptr_t PE_RESULT = 15;

// GetPenMiscInfo's index of the system flags, and the flag that says the service runs.
inline constexpr std::uintptr_t PMI_SYSFLAGS = 11;
inline constexpr std::uint16_t PEN_SYSFLAG_REQUIRED = 4;

// A symbol that stands for a character carries this class above its character code.
inline constexpr SYV SYV_CHARACTER_CLASS = 0x00010000;
inline constexpr SYV SYV_CLASS_MASK = 0xFFFF0000;
inline constexpr SYV SymbolOfCharacter(char c) { return SYV_CHARACTER_CLASS | static_cast<unsigned char>(c); }

// GetPenDataAttributes: the number of strokes, or of points in all strokes (a 32-bit count).
inline constexpr std::uint32_t GPA_STROKES = 1;
inline constexpr std::uint32_t GPA_POINTS = 2;
// GetStrokeAttributes: the stroke's number of points, or whether it was drawn with the pen
// down (1 or 0), as a 32-bit value.
inline constexpr std::uint32_t GSA_POINTS = 1;
inline constexpr std::uint32_t GSA_DOWN = 2;

// What the calls answer: 1 done (or a count), 0 nothing there, negative a bad handle or
// argument. DoDefaultPenInput answers PCMR_OK when it took the input.
inline constexpr int PEN_ERROR = -1;
inline constexpr int PCMR_OK = 0;

// A point of pen data or a hot spot: screen pixels for ink, client pixels for hot spots.
struct PenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PenPoint&, const PenPoint&) = default;
};

// Whether the service runs: started by the first question for the system flags in a GUI
// process (the pen link asks it in InitPen).
PLATFORM_PEN_API bool PenServiceRunning();
// Starts it (false without a GUI application) or stops it (pen input under way is dropped).
PLATFORM_PEN_API bool StartPenService();
PLATFORM_PEN_API void StopPenService();

// The character a single stroke of screen points shows: 'V' for a V (down to a lowest point
// and up again, both arms at least 12 pixels high, the point between the ends); nothing else
// is recognised.
PLATFORM_PEN_API std::optional<char> RecogniseStroke(const std::vector<PenPoint>& points);
// The symbol of a finished pinch by its total scale: '+' spreading to 1.25 or more, '-'
// closing to 0.8 or less, nothing between.
PLATFORM_PEN_API std::optional<char> SymbolOfPinch(double totalScale);

// Hands a recognised character to the window as its pen event (PE_RESULT), with the hot spot
// in client pixels, on the message loop's next turn. What the Qt gestures come to; tests call
// it directly.
PLATFORM_PEN_API void DeliverSymbol(platform::win::HWND window, char character, PenPoint hotSpot);

// Pen data, contexts and results alive now (tests: nothing may leak).
PLATFORM_PEN_API int LiveHandleCount();

}  // namespace platform::pen

// The pen system's calls, under their names.
extern "C" {
PLATFORM_PEN_API int DestroyHRC(platform::pen::HRC hrc);
PLATFORM_PEN_API int SetGuideHRC(platform::pen::HRC hrc, void* guide, std::uint32_t firstVisible);
PLATFORM_PEN_API int GetGuideHRC(platform::pen::HRC hrc, void* guide, std::uint32_t* firstVisible);
PLATFORM_PEN_API int DoDefaultPenInput(platform::win::HWND window, std::uint32_t eventRef);
PLATFORM_PEN_API platform::pen::HPENDATA CreatePenDataHRC(platform::pen::HRC hrc);
PLATFORM_PEN_API std::int32_t DestroyPenData(platform::pen::HPENDATA penData);
PLATFORM_PEN_API std::int32_t IsPenEvent(std::uint32_t message, std::intptr_t extraInfo);
PLATFORM_PEN_API std::int32_t MetricScalePenData(platform::pen::HPENDATA penData, std::uint32_t scale);
PLATFORM_PEN_API int GetPenDataAttributes(platform::pen::HPENDATA penData, void* buffer, std::uint32_t flags);
PLATFORM_PEN_API int GetPointsFromPenData(platform::pen::HPENDATA penData, std::uint32_t stroke, std::uint32_t point,
                                          std::uint32_t count, void* points);
PLATFORM_PEN_API int GetStrokeAttributes(platform::pen::HPENDATA penData, std::uint32_t stroke, void* buffer,
                                         std::uint32_t option);
PLATFORM_PEN_API int SetAlphabetHRC(platform::pen::HRC hrc, std::int32_t alphabet, std::uint8_t* alphabetFlags);
PLATFORM_PEN_API int GetResultsHRC(platform::pen::HRC hrc, std::uint32_t type, platform::pen::HRCRESULT* results,
                                   std::uint32_t count);
PLATFORM_PEN_API int GetSymbolsHRCRESULT(platform::pen::HRCRESULT result, std::uint32_t first,
                                         platform::pen::SYV* symbols, std::uint32_t count);
PLATFORM_PEN_API std::int32_t SymbolToCharacter(platform::pen::SYV* symbols, int count, char* text, int* converted);
PLATFORM_PEN_API int DestroyHRCRESULT(platform::pen::HRCRESULT result);
PLATFORM_PEN_API int GetHotspotsHRCRESULT(platform::pen::HRCRESULT result, std::uint32_t symbol, void* points,
                                          std::uint32_t count);
PLATFORM_PEN_API std::intptr_t GetPenMiscInfo(std::uintptr_t index, std::intptr_t value);
}
