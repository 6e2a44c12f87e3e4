// The on-screen keyboard of pen computers: an outside program, skbwrap (with or without ".exe",
// whatever its case) in the program folder, started once per request with the request as
// its one argument ("GET_TYPE,0,<main INI path>" ...). It answers through the section [SKB]
// of the main INI file, deleted before each request; the request waits for its key SUCCESS,
// for about three seconds of the run time's clock, letting events run meanwhile. The only
// state kept here is the keyboard's last position, [Dialogs] SKB (top "," left, in twips).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::forms {
class Form;
}

namespace SKB_MODULE {

// A screen position in pixels.
struct SKBPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// What SKBGetType answers: the keyboard's layout as the text of its code, or kSKBNone when
// the keyboard program reports that no keyboard is shown (its TYPE "SKB_NONE").
inline constexpr const char* kSKBNone = "0";
inline constexpr const char* kSKBFull = "256";
inline constexpr const char* kSKBBasic = "512";
inline constexpr const char* kSKBNumPad = "1024";

// Just under three seconds, in days; the run time's clock counts whole seconds.
inline constexpr double kSKBReplyLimit = 3.47220120602286E-05;

inline constexpr const char* kSKBTimedOutMessage = "Timed out waiting for SKB to return.";
inline constexpr const char* kSKBNoPenServicesMessage =
    "OrbelGIS is unable to load the On-Screen Keyboard, as Pen Services are not installed on this machine.";

// Shows the keyboard: at its remembered place (else at the map control's corner) when none is
// shown, else re-applies its current layout. Any error ends in kSKBNoPenServicesMessage.
// The calling form is not used.
void ShowSoftKeyboard(platform::forms::Form* caller = nullptr);

// The requests. A keyboard program that is not there raises 53; one that cannot be started
// raises 5. A request that gets no reply says so
// (kSKBTimedOutMessage) and reads the reply keys as their defaults.
std::string SKBGetType();
void SKBSetType(std::string_view type);  // "FULL", "BASIC" or "NUMPAD"
// Hiding remembers the keyboard's present position first.
void SKBSetVisible(bool show);
void SKBShowAt(SKBPosition position, std::string_view type);
// The keyboard window's position: the first two numbers of [SKB] POSITION (default 0, 0).
SKBPosition SKBGetExtent();

// The remembered position in pixels; (-1, -1) when [Dialogs] SKB holds no two numbers (or
// numbers beyond any screen position).
SKBPosition SKBSavedPosition();

// Waits for [SKB] SUCCESS; kSKBTimedOutMessage (exclamation icon) when it does not come.
void SKBWaitForReply();

// The keyboard program of the program folder; empty when there is none.
std::string SKBProgramPath();

}  // namespace SKB_MODULE
