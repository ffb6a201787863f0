// The program's one random-number generator: uniform single-precision values in [0, 1).
#pragma once

#include <cstdint>

namespace programRandom {

void seed(std::uint64_t value);
void seedFromClock();
// Never returns 1.0: a draw is a whole number of 2^-24 steps below 1.
float next();

} // namespace programRandom
