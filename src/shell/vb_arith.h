#pragma once
// The original language's integer division: both operands rounded to whole numbers (halves to even),
// then divided with the fraction dropped (towards zero).

#include <cmath>

namespace morvane {

inline long roundHalfEven(double v) { return std::lrint(v); }  // the default rounding mode is to nearest-even

inline long IntDiv(double numerator, double denominator) {
    long d = roundHalfEven(denominator);
    return d == 0 ? 0 : roundHalfEven(numerator) / d;
}

}  // namespace morvane
