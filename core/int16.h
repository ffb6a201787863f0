// Checked 16-bit arithmetic: every whole number of the program's state lives in -32768..32767.
#pragma once

#include <cstdint>

namespace int16 {

using Value = std::int16_t;

// Each throws OverflowError when the exact result lies outside -32768..32767.
Value add(int a, int b);
Value subtract(int a, int b);
Value multiply(int a, int b);

// Takes a double to the nearest whole number, halfway cases to the even one
// (32.5 -> 32, 27.5 -> 28); throws OverflowError outside the 16-bit range or for NaN.
Value fromDouble(double value);

} // namespace int16
