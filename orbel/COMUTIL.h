// Helpers of the engine's COM and automation code: null-safe interface calls, optional
// VARIANT arguments, automation dates, the modifier keys, ambient properties, pixel and
// HIMETRIC conversions and wide text.
#pragma once

#include <cstdint>
#include <ctime>
#include <initializer_list>

#include "orbel/COREVAR.h"
#include "orbel/export.h"
#include "platform/com/com.h"
#include "platform/com/site.h"
#include "platform/com/stream.h"
#include "platform/com/variant.h"

// ---- Interface pointers ----

// The object's QueryInterface; E_FAIL and a null out value for a null object.
ORBEL_CORE_API HRESULT SafeQueryInterface(IUnknown* object, REFIID iid, void** out);
// AddRef, or 0 for null.
ORBEL_CORE_API ULONG SafeAddRef(IUnknown* object);
// Releases what the variable holds (if anything) and clears it; the count left, 0 for none.
template <class T>
ULONG SafeRelease(T*& pointer) {
    T* object = pointer;
    pointer = nullptr;
    return object ? object->Release() : 0;
}
// Asks for each ID in turn (up to GUID_NULL or the end of the list) into the next slot of
// out. Without tolerance a refusal clears the remaining slots, releases what was obtained
// and returns the refusal; with it the others are still asked for. S_OK when at least one
// interface was obtained, else E_FAIL.
ORBEL_CORE_API HRESULT QueryInterfaces(IUnknown* object, void** out, bool tolerant, std::initializer_list<IID> ids);
// Releases and clears every entry; the highest count left among them.
ORBEL_CORE_API ULONG ReleaseInterfaceArray(void** array, std::int32_t count);

// Reads exactly size bytes: E_FAIL for a null stream or buffer or a short read, the
// stream's failure as it is, else the read's result.
ORBEL_CORE_API HRESULT CheckedRead(ISequentialStream* stream, void* buffer, ULONG size);

// ---- Optional VARIANT arguments ----

// VT_EMPTY, or VT_ERROR whatever its code: an optional argument that was not passed.
ORBEL_CORE_API bool VariantIsMissing(const VARIANT& value);
// A missing argument becomes the default (the VARIANT is set to it); otherwise the VARIANT
// is changed in place to VT_I4, VT_I2 or VT_R8. False, with the default in out, when that
// fails. out may be null.
ORBEL_CORE_API bool VariantToLong(VARIANT* value, std::int32_t defaultValue, std::int32_t* out);
ORBEL_CORE_API bool VariantToShort(VARIANT* value, std::int16_t defaultValue, std::int16_t* out);
ORBEL_CORE_API bool VariantToDouble(VARIANT* value, double defaultValue, double* out);

// ---- Dates ----

// The automation date of a time in seconds since 1970, read as local time; 0 gives 0.0
// (and so does a time the C library cannot represent).
ORBEL_CORE_API double TimeToOleDate(std::time_t time);
// The local calendar time of an automation date through mktime; 0.0 gives 0, a date that
// cannot be represented -1.
ORBEL_CORE_API std::time_t OleDateToTime(double date);

// ---- Keys and ambient properties ----

// 1 Shift, 2 Ctrl, 4 Alt, as the key state of the message being handled has them. The bits
// are the Shift argument that control events hand to scripts, so they stay as they are.
ORBEL_CORE_API std::int16_t GetShiftState();
// Reads the container's UserMode; E_FAIL, and the flag unchanged, without a client site.
ORBEL_CORE_API HRESULT GetAmbientUserMode(IOleObject* control, bool* userMode);
// True when UserMode is false or cannot be read.
ORBEL_CORE_API bool IsDesignMode(IOleObject* control);

// ---- Pixels and HIMETRIC ----

// Pixels per logical inch of the screen; 0 until first read.
extern ORBEL_CORE_API double ScreenPixelsPerInchX;
extern ORBEL_CORE_API double ScreenPixelsPerInchY;
ORBEL_CORE_API void InitScreenResolution();
// pixels x 2540 / resolution and back, truncated (saturating at the 32-bit range).
ORBEL_CORE_API std::int32_t PixelsToHimetricX(std::int32_t pixels);
ORBEL_CORE_API std::int32_t PixelsToHimetricY(std::int32_t pixels);
ORBEL_CORE_API std::int32_t HimetricToPixelsX(std::int32_t himetric);
ORBEL_CORE_API std::int32_t HimetricToPixelsY(std::int32_t himetric);
ORBEL_CORE_API void PixelRectToHimetric(RECTL* out, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
ORBEL_CORE_API void HimetricRectToPixels(RECTL* out, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

// A window position (x in the low 16 bits, y in the high 16 bits, each signed, in pixels)
// in the container's units through the site's IOleControlSite. False when the site has
// none or cannot transform.
ORBEL_CORE_API bool TransformCoordsToContainer(IOleClientSite* site, std::uint32_t packedPoint, POINTF* container);

// ---- Wide text ----

// The UTF-8 form of a wide text in at most size bytes, terminator included, cut at a whole
// character; the bytes written before the terminator. A null text gives "" and 0.
ORBEL_CORE_API std::int32_t WideToAnsiN(char* buffer, const OLECHAR* wide, std::int32_t size);
// The whole text into a buffer the caller sized for the wide length plus one: text that
// needs more bytes as UTF-8 is cut at a whole character. Returns the buffer.
ORBEL_CORE_API char* WideToAnsi(const OLECHAR* wide, char* buffer);
// The characters of a wide text before its terminator; 0 for a null text. The buffer
// WideToAnsi wants is one more.
ORBEL_CORE_API std::int32_t WideStrLen(const OLECHAR* wide);
