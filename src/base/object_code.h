// Object codes: kind x 1000 + index names every element of the track model; route texts
// and links are sequences of such codes.
#pragma once

namespace kelvor {

// Object code kinds (code / 1000).
enum class CodeKind : int {
    kNone = 0,
    kSignal = 1,
    kShuntSignal = 2,
    kLineBlock = 3,
    kTrackSection = 4,
    kStationTrack = 5,
    kLineTrack = 6,
    kSiding = 7,
    kRoutePoint = 8,
};
constexpr CodeKind KindOf(int code) {
    const int k = code / 1000;
    return code > 0 && k >= 1 && k <= 8 ? static_cast<CodeKind>(k) : CodeKind::kNone;
}
constexpr int IndexOf(int code) {
    return code % 1000;
}

}  // namespace kelvor
