// The modifier state of a key or a click: 1 Shift, 2 Alt, 4 Ctrl, 0 none.
#pragma once

namespace kelvor {

inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;
// A mouse button held while a key is pressed: no key command answers such a key.
inline constexpr int kMouseButtonHeld = 8;

}  // namespace kelvor
