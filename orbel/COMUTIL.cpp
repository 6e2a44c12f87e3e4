/*
 * Collects helpers for COM and OLE controls: interface pointers, optional VARIANT arguments,
 * dates, key state, ambient properties, coordinates and wide text. Many of them take null input
 * and turn it into a failure code or a default, so callers can chain them without tests of their
 * own. The pixel conversions share two global resolutions, which are read from the display on
 * first use and then kept. Conversions to 32-bit coordinates go through one helper that truncates
 * and saturates.
 */
#include "orbel/COMUTIL.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/com/bstr.h"
#include "platform/com/oledate.h"
#include "platform/win/display.h"
#include "platform/win/keystate.h"

// ---- Interface pointers ----

HRESULT SafeQueryInterface(IUnknown* object, REFIID iid, void** out) {
    // Clearing the output here means a caller that tests the pointer instead of the result still
    // sees null.
    if (!object) {
        if (out) *out = nullptr;
        return E_FAIL;
    }
    return object->QueryInterface(iid, out);
}

ULONG SafeAddRef(IUnknown* object) { return object ? object->AddRef() : 0; }

// Fills one slot of out for each id up to GUID_NULL or the end of the list, so out needs that much
// room. A tolerant call leaves null where an interface is refused and succeeds if at least one was
// obtained; otherwise the first refusal undoes the whole call. An empty list gives E_FAIL.
HRESULT QueryInterfaces(IUnknown* object, void** out, bool tolerant, std::initializer_list<IID> ids) {
    std::int32_t slot = 0;
    bool obtained = false;
    for (const IID& iid : ids) {
        if (iid == GUID_NULL) break;
        const HRESULT hr = SafeQueryInterface(object, iid, &out[slot]);
        if (SUCCEEDED(hr) && out[slot]) {
            obtained = true;
        } else {
            out[slot] = nullptr;
            if (!tolerant) {
                std::int32_t rest = slot + 1;
                // The slots not yet reached are nulled too, so the caller finds no stale pointers.
                // If the second of three ids is refused, slots 1 and 2 are nulled here and slot 0
                // is released and nulled by the next call.
                for (auto it = ids.begin() + rest; it != ids.end() && *it != GUID_NULL; ++it) out[rest++] = nullptr;
                ReleaseInterfaceArray(out, slot);
                // A query that reports success but yields null must not be passed on as success.
                return FAILED(hr) ? hr : E_NOINTERFACE;
            }
        }
        ++slot;
    }
    return obtained ? S_OK : E_FAIL;
}

ULONG ReleaseInterfaceArray(void** array, std::int32_t count) {
    ULONG highest = 0;
    if (!array) return 0;
    for (std::int32_t i = 0; i < count; ++i) {
        // Every interface begins with IUnknown's slots.
        auto* object = static_cast<IUnknown*>(array[i]);
        // Cleared before Release, so code that runs during the release and looks at the array does
        // not find a pointer that may be dying.
        array[i] = nullptr;
        if (object) {
            // The result is the largest count left by these releases: counts of 0, 2 and 1 give 2.
            const ULONG left = object->Release();
            if (left > highest) highest = left;
        }
    }
    return highest;
}

HRESULT CheckedRead(ISequentialStream* stream, void* buffer, ULONG size) {
    if (!stream || !buffer) return E_FAIL;
    ULONG read = 0;
    const HRESULT hr = stream->Read(buffer, size, &read);
    if (FAILED(hr)) return hr;
    // A stream may report success for a short read at its end, so the byte count decides. The
    // bytes that did arrive have still been consumed.
    return read < size ? E_FAIL : hr;
}

// ---- Optional VARIANT arguments ----

bool VariantIsMissing(const VARIANT& value) { return value.vt == VT_EMPTY || value.vt == VT_ERROR; }

namespace {

// The shared road of the three converters; set(v, x) stores x in v, get(v) reads it.
template <class T, class Set, class Get>
bool VariantToNumber(VARIANT* value, T defaultValue, T* out, VARTYPE type, Set set, Get get) {
    // A null pointer or a failed conversion leaves this default in place: out receives it, but the
    // function answers false.
    T result = defaultValue;
    bool ok = false;
    // An omitted optional argument arrives as VT_ERROR. The default is then also stored in the
    // caller's VARIANT, and the answer is true.
    if (value && VariantIsMissing(*value)) {
        VariantClear(value);
        // VariantClear has left the type empty, so the type must be set to match the member that
        // set writes.
        value->vt = type;
        set(*value, defaultValue);
        ok = true;
    } else if (value && SUCCEEDED(VariantChangeType(value, value, 0, type))) {
        // The conversion happened in place, so the caller's VARIANT now has the requested type as
        // well.
        result = get(*value);
        ok = true;
    }
    if (out) *out = result;
    return ok;
}

}  // namespace

bool VariantToLong(VARIANT* value, std::int32_t defaultValue, std::int32_t* out) {
    return VariantToNumber(value, defaultValue, out, VT_I4, [](VARIANT& v, std::int32_t x) { v.lVal = x; },
                           [](const VARIANT& v) { return v.lVal; });
}

// The narrower type makes more values fail: 40000 is above 32767, so it does not convert to VT_I2,
// and the default comes back with false.
bool VariantToShort(VARIANT* value, std::int16_t defaultValue, std::int16_t* out) {
    return VariantToNumber(value, defaultValue, out, VT_I2, [](VARIANT& v, std::int16_t x) { v.iVal = x; },
                           [](const VARIANT& v) { return v.iVal; });
}

bool VariantToDouble(VARIANT* value, double defaultValue, double* out) {
    return VariantToNumber(value, defaultValue, out, VT_R8, [](VARIANT& v, double x) { v.dblVal = x; },
                           [](const VARIANT& v) { return v.dblVal; });
}

// ---- Dates ----

double TimeToOleDate(std::time_t time) {
    // Zero maps to zero in both directions, although the two zero points lie 25569 days apart;
    // this keeps an unset value unset. A failed conversion also gives 0.0.
    if (time == 0) return 0.0;
    return platform::com::ole_date_from_time(time).value_or(0.0);
}

std::time_t OleDateToTime(double date) {
    if (date == 0.0) return 0;
    // Failure is -1 here, which keeps it distinct from the 0 given for an empty date.
    return platform::com::time_from_ole_date(date).value_or(static_cast<std::time_t>(-1));
}

// ---- Keys and ambient properties ----

std::int16_t GetShiftState() {
    using namespace platform::win;
    // GetKeyState sets the top bit while a key is down, which makes the result negative; the
    // toggle bit does not matter. Shift with Alt gives 1 + 4 = 5.
    std::int16_t state = 0;
    if (GetKeyState(VK_SHIFT) < 0) state |= 1;
    if (GetKeyState(VK_CONTROL) < 0) state |= 2;
    if (GetKeyState(VK_MENU) < 0) state |= 4;
    return state;
}

HRESULT GetAmbientUserMode(IOleObject* control, bool* userMode) {
    IOleClientSite* site = nullptr;
    // GetClientSite can succeed and still hand back null when the control has no site, so both are
    // checked.
    if (!control || FAILED(control->GetClientSite(&site)) || !site) return E_FAIL;
    platform::com::Variant value;
    HRESULT hr = site->GetAmbientProperty(DISPID_AMBIENT_USERMODE, &value);
    // Released before the result is examined, so the reference from GetClientSite is given back on
    // failure too.
    SafeRelease(site);
    if (SUCCEEDED(hr)) hr = value.change_type(VT_BOOL);
    if (SUCCEEDED(hr) && userMode) *userMode = value.boolVal != 0;
    return hr;
}

bool IsDesignMode(IOleObject* control) {
    bool userMode = false;
    // On failure userMode keeps its false, so a control without a site, or whose site does not
    // answer, counts as being in design mode.
    GetAmbientUserMode(control, &userMode);
    return !userMode;
}

// ---- Pixels and HIMETRIC ----

double ScreenPixelsPerInchX = 0;
double ScreenPixelsPerInchY = 0;

// Sets both axes at once. Since ResolutionX and ResolutionY call this only while their value is 0,
// a later change of display resolution takes effect only when this is called again.
void InitScreenResolution() {
    const auto profile = platform::win::displayProfile();
    ScreenPixelsPerInchX = profile.dpiX;
    ScreenPixelsPerInchY = profile.dpiY;
}

namespace {

constexpr double HIMETRIC_PER_INCH = 2540.0;

// Converting an out-of-range double to an integer is undefined, so such values are pinned to the
// limits and NaN becomes 0. The fraction is dropped toward zero: at 96 pixels per inch, 1 pixel is
// 26.46 and gives 26, and 26 converted back is 0.98 and gives 0.
std::int32_t TruncateToLong(double v) {
    if (std::isnan(v)) return 0;
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    if (v >= static_cast<double>(highest)) return highest;
    if (v <= static_cast<double>(lowest)) return lowest;
    return static_cast<std::int32_t>(v);
}

double ResolutionX() {
    if (ScreenPixelsPerInchX == 0) InitScreenResolution();
    return ScreenPixelsPerInchX;
}

double ResolutionY() {
    if (ScreenPixelsPerInchY == 0) InitScreenResolution();
    return ScreenPixelsPerInchY;
}

}  // namespace

std::int32_t PixelsToHimetricX(std::int32_t pixels) {
    return TruncateToLong(pixels * HIMETRIC_PER_INCH / ResolutionX());
}
std::int32_t PixelsToHimetricY(std::int32_t pixels) {
    return TruncateToLong(pixels * HIMETRIC_PER_INCH / ResolutionY());
}
std::int32_t HimetricToPixelsX(std::int32_t himetric) {
    return TruncateToLong(himetric / HIMETRIC_PER_INCH * ResolutionX());
}
std::int32_t HimetricToPixelsY(std::int32_t himetric) {
    return TruncateToLong(himetric / HIMETRIC_PER_INCH * ResolutionY());
}

// Edges are converted one by one, not as origin and size, so rectangles that share a pixel edge
// still share it afterwards.
void PixelRectToHimetric(RECTL* out, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    if (!out) return;
    *out = {PixelsToHimetricX(left), PixelsToHimetricY(top), PixelsToHimetricX(right), PixelsToHimetricY(bottom)};
}

void HimetricRectToPixels(RECTL* out, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    if (!out) return;
    *out = {HimetricToPixelsX(left), HimetricToPixelsY(top), HimetricToPixelsX(right), HimetricToPixelsY(bottom)};
}

bool TransformCoordsToContainer(IOleClientSite* site, std::uint32_t packedPoint, POINTF* container) {
    IOleControlSite* controlSite = nullptr;
    if (FAILED(SafeQueryInterface(site, IID_IOleControlSite, reinterpret_cast<void**>(&controlSite))) || !controlSite)
        return false;
    // Positions left of or above the window (a captured mouse) are negative.
    const auto x = static_cast<std::int16_t>(packedPoint & 0xFFFFu);
    // The signed cast matters: a high word of 0xFFF6 means -10, not 65526.
    const auto y = static_cast<std::int16_t>(packedPoint >> 16);
    POINTL himetric{PixelsToHimetricX(x), PixelsToHimetricY(y)};
    POINTF result{0, 0};
    const HRESULT hr =
        controlSite->TransformCoords(&himetric, &result, XFORMCOORDS_POSITION | XFORMCOORDS_HIMETRICTOCONTAINER);
    // Released before the result is checked, so both outcomes give the reference back; container
    // is written only on success.
    SafeRelease(controlSite);
    if (FAILED(hr)) return false;
    if (container) *container = result;
    return true;
}

// ---- Wide text ----

std::int32_t WideToAnsiN(char* buffer, const OLECHAR* wide, std::int32_t size) {
    if (!buffer || size <= 0) return 0;
    if (!wide) {
        buffer[0] = '\0';
        return 0;
    }
    const std::u16string_view text(wide);
    const std::size_t written =
        platform::com::utf8_from_utf16_into(text, buffer, static_cast<std::size_t>(size) - 1);
    buffer[written] = '\0';
    return static_cast<std::int32_t>(written);
}

// Counts UTF-16 units, so a character stored as a surrogate pair counts as 2.
std::int32_t WideStrLen(const OLECHAR* wide) {
    const std::size_t length = wide ? std::u16string_view(wide).size() : 0;
    return length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())
               ? std::numeric_limits<std::int32_t>::max()
               : static_cast<std::int32_t>(length);
}

// The buffer must hold one byte per UTF-16 unit plus the terminator. That same count is passed on
// as the limit, so text whose UTF-8 form needs more bytes is cut to fit.
char* WideToAnsi(const OLECHAR* wide, char* buffer) {
    if (!buffer) return buffer;
    const std::size_t length = wide ? std::u16string_view(wide).size() : 0;
    const std::size_t capacity = length + 1;
    WideToAnsiN(buffer, wide, capacity > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())
                                  ? std::numeric_limits<std::int32_t>::max()
                                  : static_cast<std::int32_t>(capacity));
    return buffer;
}
