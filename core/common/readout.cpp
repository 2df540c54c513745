/*
 * Formats stepper positions as fixed-point text using integers only. For position 7, divisor 3 and
 * 2 decimals: scale is 100, 700/3 gives q 233 with r 1, no rounding, so the result is "2.33".
 */
#include "core/common/readout.h"

#include <cstdlib>

namespace corvane {

std::string updownClick(int position, int divisor, int width, int decimals)
{
    // Integer arithmetic in place of extended precision: exact for every divisor, and the
    // text never depends on the locale.
    long long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const long long num = static_cast<long long>(position) * scale;
    // A divisor of zero is treated as 1.
    const long long den = divisor == 0 ? 1 : divisor;
    long long q = std::llabs(num) / std::llabs(den);
    const long long r = std::llabs(num) % std::llabs(den);
    // Rounds half away from zero: for -1/4 with 1 decimal, num is -10, q 2, r 2, and 4 >= 4 lifts
    // q to 3, giving "-0.3".
    if (2 * r >= std::llabs(den))
        ++q;
    // A result that rounds to zero carries no sign, so it is "0.0" and never "-0.0".
    const bool negative = (num < 0) != (den < 0) && q != 0;

    std::string text = std::to_string(q / scale);
    if (decimals > 0) {
        std::string frac = std::to_string(q % scale);
        // Pads the fraction with leading zeros: q % scale of 5 with 2 decimals gives ".05".
        text += '.' + std::string(decimals - frac.size(), '0') + frac;
    }
    if (negative)
        text.insert(text.begin(), '-');
    if (static_cast<int>(text.size()) < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

std::string integer_readout(int position)
{
    return std::to_string(position);
}

} // namespace corvane
