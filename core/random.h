// The program's one random-number generator: uniform single-precision values in [0, 1).
#pragma once

#include <cstdint>

namespace programRandom {

void seed(std::uint64_t value);
void seedFromClock();
// Never returns 1.0: a draw is a whole number of 2^-24 steps below 1.
float next();
// The value of one raw 32-bit draw of the generator: its top 24 bits, as 2^-24 steps.
float fromBits(std::uint32_t bits);

} // namespace programRandom
