#include "VocalTract.h"

#include <algorithm>
#include <cmath>

namespace dolm::wavegen
{
namespace
{
using Complex = std::complex<double>;

/** The highest resonance placed: far enough above the band that its low-frequency tail shapes
    the top octave the way the resonances beyond it would. */
constexpr double highestResonance = 26000.0;

double decibels (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-300)); }
} // namespace

VocalTract::VocalTract (Singer singer, const Formants& formants, const std::vector<double>& loudSourceDb, double f0)
{
    for (size_t k = 0; k < 5; ++k)
    {
        poleFrequency.push_back (formants.frequency[k]);
        poleBandwidth.push_back (formants.bandwidth[k]);
    }
    for (double f = formants.frequency[4] + higherFormantSpacing (singer); f < highestResonance; f += higherFormantSpacing (singer))
    {
        poleFrequency.push_back (f);
        poleBandwidth.push_back (higherFormantBandwidth (f));
    }

    // Formant breakpoints sit on the harmonic nearest each formant, so each sets its own level.
    const int harmonics = (int) loudSourceDb.size() - 1;
    struct Target { int harmonic; double levelDb; };
    std::vector<Target> targets;
    for (size_t k = 0; k < 5; ++k)
    {
        const int h = std::clamp ((int) std::lround (formants.frequency[k] / f0), 1, harmonics);
        if (targets.empty() || h > targets.back().harmonic)
            targets.push_back ({ h, formants.levelDb[k] });
    }
    for (const auto& t : targets)
    {
        anchorHz.push_back (t.harmonic * f0);
        anchorDb.push_back (0.0);
    }
    const size_t firstHigher = anchorHz.size();
    for (size_t p = 5; p < poleFrequency.size(); ++p)
        if (poleFrequency[p] > anchorHz.back() + 100.0)
        {
            anchorHz.push_back (poleFrequency[p]);
            anchorDb.push_back (0.0);
        }

    auto loudLevel = [&] (size_t i)
    {
        return loudSourceDb[(size_t) targets[i].harmonic] + decibels (std::abs (resonances (anchorHz[i]))) + anchorDb[i];
    };
    // The formant breakpoints are independent of each other; F1 is the reference and keeps 0 dB.
    const double reference = loudLevel (0);
    for (size_t i = 1; i < firstHigher; ++i)
        anchorDb[i] += targets[i].levelDb - (loudLevel (i) - reference);
    // Above F5 each breakpoint sets the tract's gain at its resonance; the gain wanted there
    // follows the gain at the top of the formant region (the stronger of F4 and F5, often one
    // peak in the male voice), which depends a little on the first breakpoint above F5: iterate.
    const size_t top = formants.levelDb[3] > formants.levelDb[4] ? 3 : 4;
    const double f5 = formants.frequency[4], topHz = formants.frequency[top], topQ = topHz / formants.bandwidth[top];
    const double resonancesAtTop = decibels (std::abs (resonances (topHz)));
    std::vector<double> wantedAboveTop (anchorHz.size()), resonancesAt (anchorHz.size());
    for (size_t i = firstHigher; i < anchorHz.size(); ++i)
    {
        const double f = anchorHz[i];
        resonancesAt[i] = decibels (std::abs (resonances (f)));
        wantedAboveTop[i] = decibels (f / higherFormantBandwidth (f) / topQ)
                            + higherFormantTiltDb (singer) * std::max (0.0, std::log2 (f / f5) - 1.0 / 3.0);
    }
    for (int iteration = 0; iteration < 30; ++iteration)
    {
        const double atTop = resonancesAtTop + correctionDb (topHz);
        for (size_t i = firstHigher; i < anchorHz.size(); ++i)
            anchorDb[i] = atTop + wantedAboveTop[i] - resonancesAt[i];
    }
}

Complex VocalTract::resonances (double f) const
{
    Complex r = 1.0;
    for (size_t k = 0; k < poleFrequency.size(); ++k)
    {
        const double fk = poleFrequency[k];
        r *= fk * fk / Complex (fk * fk - f * f, f * poleBandwidth[k]);
    }
    return r;
}

double VocalTract::correctionDb (double f) const
{
    if (f <= anchorHz.front())
        return anchorDb.front();
    if (f >= anchorHz.back())
        return anchorDb.back();
    const size_t k = (size_t) (std::upper_bound (anchorHz.begin(), anchorHz.end(), f) - anchorHz.begin()) - 1;
    const double w = std::log (f / anchorHz[k]) / std::log (anchorHz[k + 1] / anchorHz[k]);
    return (1.0 - w) * anchorDb[k] + w * anchorDb[k + 1];
}

Complex VocalTract::operator() (double f) const
{
    return resonances (f) * std::pow (10.0, correctionDb (f) / 20.0);
}
} // namespace dolm::wavegen
