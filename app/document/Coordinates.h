#ifndef ZELM_COORDINATES_H
#define ZELM_COORDINATES_H

#include <cmath>

// Canvas coordinates are doubles that the document and the canvases often
// truncate to int. Values read from a file may be anything ("nan", "1e300"),
// and truncating those is undefined; every such value goes through here.
namespace Coordinates {

inline constexpr double Limit = 1e7;

// A finite value within +-Limit: NaN becomes 0, the rest is clamped.
inline double sane(double v)
{
    if (!std::isfinite(v))
        return std::isnan(v) ? 0.0 : (v > 0 ? Limit : -Limit);
    return v < -Limit ? -Limit : (v > Limit ? Limit : v);
}

// Truncated toward zero, safely.
inline int trunc(double v)
{
    return int(sane(v));
}

// An angle read from a file: a non-finite one turns nothing.
inline double saneAngle(double degrees)
{
    return std::isfinite(degrees) ? std::fmod(degrees, 360.0) : 0.0;
}

}

#endif
