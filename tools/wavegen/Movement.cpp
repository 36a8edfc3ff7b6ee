#include "Movement.h"

#include <algorithm>
#include <cmath>

namespace dolm::wavegen
{
namespace
{
constexpr double pi = 3.14159265358979323846;

/** Sum of independent first-order walks, one value per wavelet. Each part starts in its
    stationary spread, so the first wavelets move like the rest. */
template <size_t parts>
std::vector<double> walk (Random& random, int count, const std::array<MovementPart, parts>& model)
{
    std::vector<double> sum ((size_t) count, 0.0);
    for (const auto& part : model)
    {
        const double innovation = part.deviation * std::sqrt (1.0 - part.correlation * part.correlation);
        double x = part.deviation * random.boundedGaussian();
        for (int i = 0; i < count; ++i)
        {
            if (i > 0)
                x = part.correlation * x + innovation * random.boundedGaussian();
            sum[(size_t) i] += x;
        }
    }
    return sum;
}

/** A sine of the sway's deviation whose phase advances by 2 pi / period per wavelet, jittered. */
void addSway (Random& random, std::vector<double>& values, const Sway& sway)
{
    double phase = 2.0 * pi * random.uniform();
    for (auto& v : values)
    {
        v += std::sqrt (2.0) * sway.deviation * std::sin (phase);
        phase += 2.0 * pi / sway.periodWavelets + sway.phaseJitter * random.boundedGaussian();
    }
}

/** Shifts the pitch track so the arithmetic mean frequency over the averaged wavelets is nominal. */
void centrePitch (std::vector<double>& cents)
{
    const int count = (int) cents.size(), first = 4, last = count - 5;
    if (last < first)
        return;
    double mean = 0.0;
    for (int i = first; i <= last; ++i)
        mean += std::pow (2.0, cents[(size_t) i] / 1200.0);
    const double shift = 1200.0 * std::log2 (mean / (last - first + 1));
    for (auto& c : cents)
        c -= shift;
}
} // namespace

std::vector<WaveletMovement> recordedMovement (Random& random, int count)
{
    auto cents = walk (random, count, pitchMovementCents);
    addSway (random, cents, pitchSwayCents);
    centrePitch (cents);
    const auto level = walk (random, count, levelMovementDb);
    const auto breath = walk (random, count, breathMovementDb);

    std::vector<WaveletMovement> result ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        auto& m = result[(size_t) i];
        m.cents = cents[(size_t) i];
        m.levelDb = level[(size_t) i];
        m.breathDb = breath[(size_t) i];
        // The vowel anchors hold their table's formants exactly; the wavelets between them scatter.
        const bool anchor = i % ((count - 1) / (vowelCount - 1)) == 0;
        for (auto& scale : m.formantScale)
        {
            const double scatter = std::clamp (formantScatter * random.gaussian(), -formantScatterLimit, formantScatterLimit);
            scale = anchor ? 1.0 : 1.0 + scatter;
        }
    }
    return result;
}
} // namespace dolm::wavegen
