#include "cues.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelvor::soundgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// sin(x) by range reduction and a Taylor polynomial: exact enough for 16-bit samples and
// the same on every machine, unlike the library's.
double Sine(double x) {
    x -= kTwoPi * std::floor(x / kTwoPi);  // 0 .. 2 pi
    if (x > kPi) x -= kTwoPi;              // -pi .. pi
    if (x > kPi / 2) x = kPi - x;          // -pi/2 .. pi/2
    if (x < -kPi / 2) x = -kPi - x;
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int k = 1; k <= 9; ++k) {
        term *= -x2 / ((2.0 * k) * (2.0 * k + 1.0));
        sum += term;
    }
    return sum;
}

// One partial of a note: a frequency ratio to the note, a level, a decay time.
struct Partial {
    double ratio;
    double level;
    double decaySeconds;
};

// A struck or sung note: start and length in seconds, frequency, level, attack and the
// partials that make its colour.
struct Note {
    double start;
    double length;
    double frequency;
    double level;
    double attackSeconds;
    std::vector<Partial> partials;
};

// A soft bell: a fundamental with a little of the octave and the twelfth, each dying away.
std::vector<Partial> Chime(double decay) {
    return {{1.0, 1.0, decay}, {2.0, 0.35, decay * 0.5}, {3.0, 0.12, decay * 0.3}};
}

// A mellow tone that holds, as from a mallet on wood.
std::vector<Partial> Mallet(double decay) {
    return {{1.0, 1.0, decay}, {4.0, 0.08, decay * 0.15}};
}

// A plain tone with a touch of the octave, for warnings.
std::vector<Partial> Reed(double decay) {
    return {{1.0, 1.0, decay}, {2.0, 0.30, decay}, {3.0, 0.10, decay}};
}

struct Cue {
    double seconds;
    std::vector<Note> notes;
};

Cue CueOf(int n) {
    switch (n) {
        case 1:  // the renumbering panel opens: a light rising pair
            return {0.45,
                    {{0.00, 0.40, 659.26, 0.40, 0.004, Chime(0.18)},
                     {0.09, 0.36, 880.00, 0.40, 0.004, Chime(0.18)}}};
        case 2:  // a simulated minute: a short, quiet tick
            return {0.08, {{0.00, 0.08, 1318.51, 0.22, 0.001, Mallet(0.012)}}};
        case 3:  // a penalty: two falling tones
            return {0.55,
                    {{0.00, 0.22, 440.00, 0.42, 0.008, Reed(0.20)},
                     {0.22, 0.33, 329.63, 0.42, 0.008, Reed(0.20)}}};
        case 4:  // a neighbour station asks: a double knock-knock
            return {0.42,
                    {{0.00, 0.16, 987.77, 0.36, 0.003, Mallet(0.06)},
                     {0.16, 0.26, 987.77, 0.36, 0.003, Mallet(0.06)}}};
        case 5:  // a point failure: a low falling three-note figure
            return {0.70,
                    {{0.00, 0.20, 392.00, 0.40, 0.006, Reed(0.12)},
                     {0.18, 0.20, 311.13, 0.40, 0.006, Reed(0.12)},
                     {0.36, 0.34, 261.63, 0.40, 0.006, Reed(0.16)}}};
        case 6:  // a notice: one clear bell
            return {0.80, {{0.00, 0.80, 1046.50, 0.38, 0.003, Chime(0.30)}}};
        case 7:  // a new train: a rising major triad
            return {0.60,
                    {{0.00, 0.30, 523.25, 0.32, 0.005, Chime(0.16)},
                     {0.10, 0.30, 659.26, 0.32, 0.005, Chime(0.16)},
                     {0.20, 0.40, 783.99, 0.32, 0.005, Chime(0.20)}}};
        case 8:  // a local post at work: a warm mallet fifth
            return {0.40,
                    {{0.00, 0.40, 587.33, 0.34, 0.004, Mallet(0.12)},
                     {0.00, 0.40, 880.00, 0.18, 0.004, Mallet(0.10)}}};
        default:
            return {0.0, {}};
    }
}

// Adds one note into the mix. Each partial decays by a constant factor per sample; a
// short linear attack and a release over the note's last 15 ms keep it free of clicks.
void AddNote(std::vector<double>& mix, const Note& note) {
    const int first = static_cast<int>(note.start * kSampleRate);
    const int count = static_cast<int>(note.length * kSampleRate);
    const int attack = std::max(1, static_cast<int>(note.attackSeconds * kSampleRate));
    const int release = std::min(count, static_cast<int>(0.015 * kSampleRate));
    for (const Partial& p : note.partials) {
        const double frequency = note.frequency * p.ratio;
        if (frequency >= kSampleRate / 2.0) continue;
        // exp(-1 / (decay x rate)) to second order: the same everywhere.
        const double d = 1.0 / (p.decaySeconds * kSampleRate);
        const double factor = 1.0 - d + d * d / 2.0;
        double level = note.level * p.level;
        for (int i = 0; i < count && first + i < static_cast<int>(mix.size()); ++i) {
            double envelope = level;
            if (i < attack) envelope *= static_cast<double>(i) / attack;
            if (i >= count - release) envelope *= static_cast<double>(count - i) / release;
            const double t = static_cast<double>(i) / kSampleRate;
            mix[static_cast<std::size_t>(first + i)] += envelope * Sine(kTwoPi * frequency * t);
            level *= factor;
        }
    }
}

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

std::vector<std::int16_t> SynthesiseCue(int n) {
    const Cue cue = CueOf(n);
    std::vector<double> mix(static_cast<std::size_t>(cue.seconds * kSampleRate), 0.0);
    for (const Note& note : cue.notes)
        AddNote(mix, note);
    std::vector<std::int16_t> samples;
    samples.reserve(mix.size());
    for (double v : mix) {
        const double scaled = std::floor(std::clamp(v, -1.0, 1.0) * 32767.0 + 0.5);
        samples.push_back(static_cast<std::int16_t>(std::clamp(scaled, -32767.0, 32767.0)));
    }
    return samples;
}

std::vector<std::uint8_t> WavFile(const std::vector<std::int16_t>& samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    PutLittleEndian(out, 36 + dataBytes, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLittleEndian(out, 16, 4);               // size of the format chunk
    PutLittleEndian(out, 1, 2);                // PCM
    PutLittleEndian(out, 1, 2);                // mono
    PutLittleEndian(out, kSampleRate, 4);      // samples per second
    PutLittleEndian(out, kSampleRate * 2, 4);  // bytes per second
    PutLittleEndian(out, 2, 2);                // bytes per sample frame
    PutLittleEndian(out, 16, 2);               // bits per sample
    PutTag(out, "data");
    PutLittleEndian(out, dataBytes, 4);
    for (std::int16_t s : samples)
        PutLittleEndian(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

std::string CueFileName(int n) {
    return "zv" + std::to_string(n) + ".wav";
}

}  // namespace kelvor::soundgen
