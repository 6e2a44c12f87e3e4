// The messages the published-window helper answers.
#pragma once

#include <cstdint>

namespace win_window_messages {

constexpr std::uint32_t kAdd = 0x8001;        // answers wParam + lParam
constexpr std::uint32_t kCallBack = 0x8002;   // sends kAnswerBack(0, lParam) to window wParam, answers 10 x its answer
constexpr std::uint32_t kAnswerBack = 0x8003;
constexpr std::uint32_t kHang = 0x8004;       // sleeps lParam ms, answers 1
constexpr std::uint32_t kQuit = 0x8005;       // ends the helper, answers 7
constexpr std::uint32_t kOnUiThread = 0x8006;  // answers 1 when delivered on the helper's main thread
constexpr std::uint32_t kSettingChanges = 0x8007;     // answers how many WM_SETTINGCHANGE it got
constexpr std::uint32_t kLastSettingWParam = 0x8008;  // answers the last one's wParam
constexpr std::uint32_t kLastSettingLParam = 0x8009;  // answers the last one's lParam

}  // namespace win_window_messages
