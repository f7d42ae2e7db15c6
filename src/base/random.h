// The one random generator of a run: uniform draws from 0..n - 1, repeatable for a seed.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

namespace kelvor {

class Random {
  public:
    void Seed(std::uint32_t seed) { engine_.seed(seed); }

    // A uniform draw from 0..n - 1 (0 when n is 0). Computed without the standard
    // distributions, whose results differ between libraries, so a seed gives the same run
    // everywhere.
    std::uint32_t Draw(std::uint32_t n) {
        if (n == 0) return 0;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(engine_()) * n) >> 32);
    }

    // The generator's whole state, so that a restored situation draws on as the saved run
    // would have: the words of the engine's text form (its state words and its position).
    static constexpr std::size_t kStateWords = std::mt19937::state_size + 1;
    std::array<std::uint32_t, kStateWords> State() const {
        std::ostringstream text;
        text << engine_;
        // The words are taken back out of the text directly: a stream that parses them
        // costs a periodic save more than all the rest of its image.
        const std::string form = std::move(text).str();
        const char* at = form.data();
        const char* const end = form.data() + form.size();
        std::array<std::uint32_t, kStateWords> words{};
        for (std::uint32_t& w : words) {
            while (at < end && *at == ' ')
                ++at;
            at = std::from_chars(at, end, w).ptr;
        }
        return words;
    }
    // False, with the generator unchanged, when the words are no state of the engine.
    bool SetState(const std::array<std::uint32_t, kStateWords>& words) {
        std::ostringstream text;
        for (const std::uint32_t w : words)
            text << w << ' ';
        std::istringstream in(text.str());
        std::mt19937 engine;
        in >> engine;
        if (!in) return false;
        engine_ = engine;
        return true;
    }

  private:
    std::mt19937 engine_{1};
};

}  // namespace kelvor
