// Keys as the keyboard commands receive them: virtual key codes and a modifier state.
#pragma once

#include <optional>
#include <string_view>

#include "base/modifiers.h"

namespace kelvor {

// The virtual key codes the commands tell apart.
namespace vk {
inline constexpr int Back = 8;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Delete = 46;
inline constexpr int Digit0 = 48;     // '0'..'9' are 48..57
inline constexpr int LetterA = 65;    // 'A'..'Z' are 65..90
inline constexpr int Numpad0 = 96;    // 96..105
inline constexpr int Add = 107;       // keypad +
inline constexpr int Subtract = 109;  // keypad -
inline constexpr int F1 = 112;        // F1..F12 are 112..123
inline constexpr int F2 = F1 + 1;
inline constexpr int F3 = F1 + 2;
inline constexpr int F4 = F1 + 3;
inline constexpr int F5 = F1 + 4;
inline constexpr int F6 = F1 + 5;
inline constexpr int F7 = F1 + 6;
inline constexpr int F8 = F1 + 7;
inline constexpr int F9 = F1 + 8;
inline constexpr int F10 = F1 + 9;
inline constexpr int F11 = F1 + 10;
inline constexpr int F12 = F1 + 11;
}  // namespace vk

// A key name of the runner's scripts ("F1".."F12", "Escape", "Space", "Up", "0".."9",
// "KP0".."KP9", "KP+", "KP-", "A".."Z", ...) as its virtual key code.
std::optional<int> VirtualKeyByName(std::string_view name);

}  // namespace kelvor
