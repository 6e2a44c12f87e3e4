#include "orbel/PENLINK.h"

#include "platform/sys/library.h"
#include "platform/sys/sys.h"
#include "platform/ui/prompter.h"
#include "platform/win/metrics.h"

namespace {

constexpr const char* PEN_CAPTION = "Orbel PenWindows Support";

// The pen services' library: the platform's pen service, which the engine keeps loaded.
constexpr const char* PEN_LIBRARY = "libplatform_pen.so";

// GetPenMiscInfo index of the system flags; an answer of 0 with flags lacking this bit
// means no pen.
constexpr PenWParam PMI_SYSFLAGS = 11;
constexpr std::uint16_t PEN_SYSFLAG_REQUIRED = 4;

// The system metric SM_PENWINDOWS: 0 while the platform has no pen services.
int PenWindowsMetric() { return platform::win::GetSystemMetrics(platform::win::SM_PENWINDOWS); }

// The two stubs in the shape of each slot.
template <class Slot>
struct PenStub;
template <class R, class... A>
struct PenStub<R (*)(A...)> {
    static R NotLinked(A...) { return static_cast<R>(PenWinNotLinked()); }
    static R Unavailable(A...) { return static_cast<R>(PenWinUnavailable()); }
};

template <class Slot>
constexpr Slot NotLinkedStub(Slot) { return &PenStub<Slot>::NotLinked; }
template <class Slot>
constexpr Slot UnavailableStub(Slot) { return &PenStub<Slot>::Unavailable; }

// The pen functions in the order InitPen binds them.
#define PEN_FUNCTIONS(X)                                                                        \
    X(DestroyHRC) X(SetGuideHRC) X(GetGuideHRC) X(DoDefaultPenInput) X(CreatePenDataHRC)       \
    X(DestroyPenData) X(IsPenEvent) X(MetricScalePenData) X(GetPenDataAttributes)              \
    X(GetPointsFromPenData) X(GetStrokeAttributes) X(SetAlphabetHRC) X(GetResultsHRC)          \
    X(GetSymbolsHRCRESULT) X(SymbolToCharacter) X(DestroyHRCRESULT) X(GetHotspotsHRCRESULT)    \
    X(GetPenMiscInfo)

constexpr PenLinkSlots NotLinkedTable() {
    PenLinkSlots table{};
#define PEN_NOT_LINKED(name) table.name = NotLinkedStub(table.name);
    PEN_FUNCTIONS(PEN_NOT_LINKED)
#undef PEN_NOT_LINKED
    return table;
}

// Opened on the first InitPen that finds a pen and never unloaded (the table points into
// it); tried again by a later InitPen while it cannot be opened.
platform::sys::NativeLibrary* PenLibrary() {
    static auto* library = new platform::sys::NativeLibrary;
    if (!library->isOpen()) library->open(PEN_LIBRARY);
    return library->isOpen() ? library : nullptr;
}

// The function of that name from the library, else the unavailable stub.
template <class Slot>
void Bind(platform::sys::NativeLibrary* library, const char* name, Slot& slot) {
    void* address = library ? library->symbol(name) : nullptr;
    slot = address ? reinterpret_cast<Slot>(address) : UnavailableStub(slot);
}

}  // namespace

std::uint8_t PenAvailable = 0;
PenLinkSlots PenLinkTable = NotLinkedTable();

int PenWinNotLinked() {
    platform::ui::messageBox("Call to PENWIN32 runtime link made without calling InitPen().", PEN_CAPTION,
                             platform::ui::MB_OK);
    return 0;
}

int PenWinUnavailable() {
    platform::ui::messageBox("Unavailable penwindows function called.", PEN_CAPTION, platform::ui::MB_OK);
    return 0;
}

void UnlinkPen() {
    PenLinkTable = NotLinkedTable();
    PenAvailable = 0;
}

bool InitPen() {
    UnlinkPen();
    // Any value, even an empty one, turns pen input off: the service is not even asked, so it
    // never starts.
    PenAvailable = PenWindowsMetric() != 0 && !platform::sys::getEnv("NO_PEN");

    // Without pen services nothing is loaded: every slot answers that it is unavailable.
    platform::sys::NativeLibrary* library = PenAvailable ? PenLibrary() : nullptr;
#define PEN_BIND(name) Bind(library, #name, PenLinkTable.name);
    PEN_FUNCTIONS(PEN_BIND)
#undef PEN_BIND

    if (PenAvailable) {
        std::uint16_t flags = 0;
        if (PenLinkTable.GetPenMiscInfo(PMI_SYSFLAGS, reinterpret_cast<PenLParam>(&flags)) == 0 &&
            (flags & PEN_SYSFLAG_REQUIRED) == 0)
            PenAvailable = 0;
    }
    return PenAvailable != 0;
}

HPENDATA PenGetInkHandle(platform::win::HWND penEdit) {
    if (!PenAvailable || penEdit == 0) return 0;
    return static_cast<HPENDATA>(platform::win::SendMessage(penEdit, WM_PENCTL, HE_GETINKHANDLE, 0));
}

bool PenSetInkMode(platform::win::HWND penEdit, int mode) {
    return platform::win::SendMessage(penEdit, WM_PENCTL, HE_SETINKMODE, mode) != 0;
}

void PenDestroyHRC(HRC hrc) {
    if (PenAvailable && hrc != 0) PenLinkTable.DestroyHRC(hrc);
}
