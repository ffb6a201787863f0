// Checked 16-bit arithmetic.
#include "core/int16.h"

#include "core/program_error.h"

#include <cmath>
#include <limits>

namespace int16 {
namespace {

constexpr long long Min = std::numeric_limits<Value>::min();
constexpr long long Max = std::numeric_limits<Value>::max();
constexpr const char *OutOfRange = "the result lies outside the range -32768 to 32767";

Value checked(long long exact) {
    if (exact < Min || exact > Max)
        throw OverflowError(OutOfRange);
    return static_cast<Value>(exact);
}

} // namespace

Value add(int a, int b) {
    return checked(static_cast<long long>(a) + b);
}

Value subtract(int a, int b) {
    return checked(static_cast<long long>(a) - b);
}

Value multiply(int a, int b) {
    return checked(static_cast<long long>(a) * b);
}

Value fromDouble(double value) {
    // nearbyint rounds in the current rounding mode, which the program leaves at its
    // default, round-to-nearest with ties to even.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= static_cast<double>(Min) && rounded <= static_cast<double>(Max)))
        throw OverflowError(OutOfRange);
    return static_cast<Value>(rounded);
}

} // namespace int16
