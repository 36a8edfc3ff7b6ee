#include "GlottalPulse.h"

#include <algorithm>
#include <cmath>

namespace dolm::wavegen
{
namespace
{
constexpr double pi = 3.14159265358979323846;
}

GlottalPulse::GlottalPulse (double rd)
{
    // Fant's regression from Rd to the time-domain parameters (in periods).
    rd = std::clamp (rd, 0.3, 2.7);
    const double rap = (-1.0 + 4.8 * rd) / 100.0;
    const double rkp = (22.4 + 11.8 * rd) / 100.0;
    const double rgp = rkp / (4.0 * (0.11 * rd / (0.5 + 1.2 * rkp) - rap));
    tp = 1.0 / (2.0 * rgp);
    te = tp * (1.0 + rkp);
    ta = rap;
    wg = pi / tp;

    // Return phase: epsilon * ta = 1 - exp (-epsilon * (1 - te)).
    const double closed = 1.0 - te;
    epsilon = 1.0 / ta;
    for (int i = 0; i < 100; ++i)
        epsilon = (1.0 - std::exp (-epsilon * closed)) / ta;

    // Open phase E0 exp (alpha t) sin (wg t), with E(te) = -1 and zero net flow over the period.
    const double returnArea = -(1.0 / (epsilon * ta))
                              * ((1.0 - std::exp (-epsilon * closed)) / epsilon - closed * std::exp (-epsilon * closed));
    auto netFlow = [&] (double a)
    {
        const double gain = -1.0 / (std::exp (a * te) * std::sin (wg * te));
        const double open = (std::exp (a * te) * (a * std::sin (wg * te) - wg * std::cos (wg * te)) + wg) / (a * a + wg * wg);
        return gain * open + returnArea;
    };

    // The net flow falls as alpha grows; bisect between a bracket found by widening.
    double lo = -10.0, hi = 10.0;
    while (netFlow (lo) < 0.0 && lo > -1000.0) lo *= 2.0;
    while (netFlow (hi) > 0.0 && hi < 1000.0) hi *= 2.0;
    for (int i = 0; i < 200; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (netFlow (mid) > 0.0 ? lo : hi) = mid;
    }
    alpha = 0.5 * (lo + hi);
    e0 = -1.0 / (std::exp (alpha * te) * std::sin (wg * te));
}

double GlottalPulse::operator() (double t) const noexcept
{
    t -= std::floor (t);
    if (t <= te)
        return e0 * std::exp (alpha * t) * std::sin (wg * t);
    return -(1.0 / (epsilon * ta)) * (std::exp (-epsilon * (t - te)) - std::exp (-epsilon * (1.0 - te)));
}
} // namespace dolm::wavegen
