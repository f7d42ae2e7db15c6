/*
 * Tries a key name against the named keys, then F keys, keypad digits and single characters; a
 * name that fits none gives nullopt.
 */
#include "shell/keys.h"

#include <array>
#include <charconv>

namespace kelvor {

std::optional<int> VirtualKeyByName(std::string_view name) {
    struct Named {
        std::string_view name;
        int code;
    };
    // The size must match the list: a spare entry would have an empty name and give code 0 for an
    // empty input.
    static constexpr std::array<Named, 15> kNamed = {{
        {"Escape", vk::Escape},
        {"Esc", vk::Escape},
        {"Space", vk::Space},
        {"Left", vk::Left},
        {"Up", vk::Up},
        {"Right", vk::Right},
        {"Down", vk::Down},
        {"Enter", vk::Return},
        {"Return", vk::Return},
        {"Tab", vk::Tab},
        {"Backspace", vk::Back},
        {"Delete", vk::Delete},
        {"KP+", vk::Add},
        {"KP-", vk::Subtract},
        {"Plus", vk::Add},
    }};
    for (const Named& n : kNamed) {
        if (n.name == name) return n.code;
    }
    const auto number = [](std::string_view digits) -> std::optional<int> {
        int value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The digits must be used up to the end, so "F1x" is refused.
        if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        return value;
    };
    // The length check leaves a lone "F" to the letters below; "F12" gives 112 + 12 - 1 = 123.
    if (name.size() >= 2 && name[0] == 'F') {
        const auto n = number(name.substr(1));
        if (n && *n >= 1 && *n <= 12) return vk::F1 + *n - 1;
    }
    if (name.size() == 3 && name.substr(0, 2) == "KP" && name[2] >= '0' && name[2] <= '9') {
        return vk::Numpad0 + (name[2] - '0');
    }
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return vk::Digit0 + (name[0] - '0');
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return vk::LetterA + (name[0] - 'A');
    // Case is ignored for single letters only: "a" and "A" both give 65.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return vk::LetterA + (name[0] - 'a');
    return std::nullopt;
}

}  // namespace kelvor
