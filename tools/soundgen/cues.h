// The eight sound cues of the simulator, synthesised from sines with envelopes: mono
// 16-bit PCM at 22050 Hz, each shorter than a second. The synthesis uses only basic
// floating-point arithmetic (no library sine or exponential), so every build on every
// machine produces the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvor::soundgen {

inline constexpr int kSampleRate = 22050;
inline constexpr int kCueCount = 8;

// The samples of cue n (1..8); empty for any other n.
std::vector<std::int16_t> SynthesiseCue(int n);

// A complete WAV file (RIFF, PCM, mono, 16-bit, kSampleRate) of the samples.
std::vector<std::uint8_t> WavFile(const std::vector<std::int16_t>& samples);

// "zv" + n + ".wav".
std::string CueFileName(int n);

}  // namespace kelvor::soundgen
