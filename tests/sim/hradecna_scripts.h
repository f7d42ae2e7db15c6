// Runner script pieces that the Hradečná script tests share.
#pragma once

namespace kelvor::test {

// The evening freight 51100 from Lipník over the train routes of each station into track 1
// of Hradečná, where it ends and turns into 51101 (a run that starts at 21:38 with no other
// trains); the script stands at 22:24.
inline constexpr const char* kRun51100IntoHradecnaTrack1 =
    "until 21:41:00\ntrain 51100 AT 3001\n"
    "click left 97 166\nclick left 200 159\nuntil 21:44:00\n"
    "click left 228 166\nclick left 329 159\nuntil 21:50:00\n"
    "click left 582 166\nclick left 676 159\nuntil 21:53:00\n"
    "click left 704 166\nclick left 114 400\nuntil 21:58:00\n"
    "click left 239 407\nclick left 329 400\nuntil 22:02:00\n"
    "click left 357 407\nclick left 438 400\nuntil 22:06:00\n"
    "click left 559 407\nclick left 649 400\nuntil 22:24:00\n";

// Shunting routes at Hradečná by their middle clicks: from track 1 by ES1 to the headshunt
// E5, from P1 by ELP1 to the headshunt E3, and from E3 onto track 1.
inline constexpr const char* kShuntTrack1ToE5 = "click middle 677 407\nclick middle 747 381\n";
inline constexpr const char* kShuntP1ToE3 = "click middle 620 414\nclick middle 545 419\n";
inline constexpr const char* kShuntE3ToTrack1 = "click middle 555 424\nclick middle 649 400\n";

}  // namespace kelvor::test
