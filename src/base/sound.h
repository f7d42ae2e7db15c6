// The system's sounds: "zv" + n + ".wav" from the program directory.
#pragma once

namespace kelvor {

struct Sim;

// The sound numbers.
enum class Sound : int {
    RenumberPanel = 1,
    Minute = 2,
    Penalty = 3,
    NeighbourRequest = 4,
    PointFailure = 5,
    Notice = 6,
    NewTrain = 7,
    LocalPostActive = 8,
};

// Plays the sound asynchronously, only when sound is on (settings byte 5), the settings
// panel is hidden and the file exists.
void PlaySound(Sim& sim, int n);
inline void PlaySound(Sim& sim, Sound s) {
    PlaySound(sim, static_cast<int>(s));
}

}  // namespace kelvor
