// Key and mouse-button state as the engine reads it: "down when the message being handled
// was sent" (GetKeyState) and "down now" (GetAsyncKeyState). Without a window system
// nothing is down; the GUI installs a source that reads the real state, tests install a
// KeyStateTable.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>

#include "platform/win/export.h"

namespace platform::win {

// Virtual-key codes (the numbers of the original platform).
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;  // Alt
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_LSHIFT = 0xA0;
inline constexpr int VK_RSHIFT = 0xA1;
inline constexpr int VK_LCONTROL = 0xA2;
inline constexpr int VK_RCONTROL = 0xA3;
inline constexpr int VK_LMENU = 0xA4;
inline constexpr int VK_RMENU = 0xA5;

class PLATFORM_WIN_API KeyStateSource {
public:
    virtual ~KeyStateSource() = default;
    // Down as of the message being handled.
    virtual bool keyDown(int vk) = 0;
    // Down now, read without handling any message.
    virtual bool asyncKeyDown(int vk) { return keyDown(vk); }
};

// Installs a source (null: back to "nothing down") and returns the one it replaces.
PLATFORM_WIN_API std::unique_ptr<KeyStateSource> installKeyStateSource(std::unique_ptr<KeyStateSource> source);

// Codes 0-255; anything else is never down. Shift, Ctrl and Alt are down when either the
// key itself or its left or right key is reported down.
PLATFORM_WIN_API bool keyDown(int vk);
PLATFORM_WIN_API bool asyncKeyDown(int vk);

// The original calls: bit 15 set (a negative value) while the key is down. The toggle bit
// and the "pressed since the last call" bit are never set.
PLATFORM_WIN_API std::int16_t GetKeyState(int vk);
PLATFORM_WIN_API std::int16_t GetAsyncKeyState(int vk);

// A source whose keys the caller presses and releases; one state serves both readings.
class PLATFORM_WIN_API KeyStateTable : public KeyStateSource {
public:
    KeyStateTable& press(int vk);
    KeyStateTable& release(int vk);
    void releaseAll() { down_.reset(); }
    bool keyDown(int vk) override;

private:
    std::bitset<256> down_;
};

}  // namespace platform::win
