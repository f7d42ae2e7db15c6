// The one random generator of a run: uniform draws from 0..n - 1, repeatable for a seed.
#pragma once

#include <cstdint>
#include <random>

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

  private:
    std::mt19937 engine_{1};
};

}  // namespace kelvor
