// The program's one random-number generator.
#include "core/random.h"

#include <chrono>
#include <random>

namespace programRandom {
namespace {
std::mt19937 generator;
}

void seed(std::uint64_t value) {
    generator.seed(static_cast<std::mt19937::result_type>(value ^ (value >> 32)));
}

void seedFromClock() {
    seed(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

float fromBits(std::uint32_t bits) {
    // The top 24 bits of a draw, scaled by 2^-24: exactly representable as a float, so
    // no rounding can carry the largest value up to 1.0 (as uniform_real_distribution<float>
    // can).
    constexpr float Step = 1.0f / 16777216.0f;
    return static_cast<float>(bits >> 8) * Step;
}

float next() {
    return fromBits(static_cast<std::uint32_t>(generator()));
}

} // namespace programRandom
