// The readout rule: a stepper's position as the decimal text shown beside it and copied
// verbatim into the game's configuration.
#pragma once

#include <string>

namespace corvane {

// position / divisor in fixed-point with `decimals` digits, "." as the point, rounded half
// away from zero, blank-padded on the left to `width` characters.
std::string updownClick(int position, int divisor, int width, int decimals);

// The three size steppers show their position as a plain integer.
std::string integer_readout(int position);

} // namespace corvane
