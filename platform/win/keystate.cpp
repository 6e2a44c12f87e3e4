/*
 * Answers whether a key is down by asking the one installed source, through a shared lookup that
 * also checks the left and right keys behind Shift, Ctrl and Alt. Without a source each reading is
 * false.
 */
#include "platform/win/keystate.h"

namespace platform::win {

namespace {

// Installed at start-up and read on the UI thread.
std::unique_ptr<KeyStateSource>& installed() {
    static std::unique_ptr<KeyStateSource> source;
    return source;
}

bool inRange(int vk) { return vk >= 0 && vk < 256; }

template <class Read>
bool readKey(int vk, Read read) {
    // Codes outside 0 to 255 never reach the source.
    if (!inRange(vk)) return false;
    // The sides count towards the general key, not the reverse: with only VK_LSHIFT pressed in a
    // KeyStateTable, VK_SHIFT reads down; with only VK_SHIFT pressed, VK_LSHIFT reads up.
    if (read(vk)) return true;
    switch (vk) {
    case VK_SHIFT: return read(VK_LSHIFT) || read(VK_RSHIFT);
    case VK_CONTROL: return read(VK_LCONTROL) || read(VK_RCONTROL);
    case VK_MENU: return read(VK_LMENU) || read(VK_RMENU);
    default: return false;
    }
}

}  // namespace

std::unique_ptr<KeyStateSource> installKeyStateSource(std::unique_ptr<KeyStateSource> source) {
    // After the swap the parameter holds the former source, so the caller receives its ownership.
    installed().swap(source);
    return source;
}

bool keyDown(int vk) {
    KeyStateSource* s = installed().get();
    return s && readKey(vk, [s](int k) { return s->keyDown(k); });
}

bool asyncKeyDown(int vk) {
    KeyStateSource* s = installed().get();
    return s && readKey(vk, [s](int k) { return s->asyncKeyDown(k); });
}

// -32768 is 0x8000 in 16 bits: bit 15 alone.
std::int16_t GetKeyState(int vk) { return keyDown(vk) ? std::int16_t(-32768) : std::int16_t(0); }

std::int16_t GetAsyncKeyState(int vk) { return asyncKeyDown(vk) ? std::int16_t(-32768) : std::int16_t(0); }

KeyStateTable& KeyStateTable::press(int vk) {
    if (inRange(vk)) down_.set(static_cast<std::size_t>(vk));
    return *this;
}

KeyStateTable& KeyStateTable::release(int vk) {
    if (inRange(vk)) down_.reset(static_cast<std::size_t>(vk));
    return *this;
}

bool KeyStateTable::keyDown(int vk) { return inRange(vk) && down_.test(static_cast<std::size_t>(vk)); }

}  // namespace platform::win
