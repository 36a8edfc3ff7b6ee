#pragma once

#include "SingerModel.h"

#include <complex>
#include <vector>

namespace dolm::wavegen
{
/** The vocal tract of one wavelet, full band.

    Resonances: the vowel's five formants, then further resonances above F5 up to beyond the
    file's band (one per `higherFormantSpacing`, bandwidths growing with frequency), all in
    cascade, so the spectrum keeps falling with the source above F5 instead of ending there.

    Levels: a cascade fixes its peak levels implicitly, and a truncated one loses the low-
    frequency tails of the resonances it leaves out (tens of dB at 5 kHz). A smooth level
    correction (in dB, linear over log frequency) therefore sets them explicitly:
      - at the harmonic nearest each formant, the loud source through the tract lands at the
        formant's level relative to F1 (the levels are those of singers singing out, so they
        hold for the loud layer; the soft layers come out darker through their own source);
      - at each resonance above F5 the tract's gain equals its gain at F5, so there the
        spectrum falls with the source slope.
    Two formants sharing their nearest harmonic cannot be set apart; the lower one sets it. */
class VocalTract
{
public:
    /** loudSourceDb[h]: level of harmonic h of the loud layer's source (h = 1 .. size - 1). */
    VocalTract (Singer singer, const Formants& formants, const std::vector<double>& loudSourceDb, double f0);

    std::complex<double> operator() (double frequency) const;

    /** The resonances alone (no level correction), unity gain at 0 Hz. */
    std::complex<double> resonances (double frequency) const;

    /** The level correction in dB at a frequency. */
    double correctionDb (double frequency) const;

private:
    std::vector<double> poleFrequency, poleBandwidth;
    std::vector<double> anchorHz, anchorDb; // the correction's breakpoints, ascending
};
} // namespace dolm::wavegen
