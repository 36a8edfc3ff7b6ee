#pragma once

// The two generated singers: pitch grids, effort per dynamics layer, the vowel path and the
// formant targets. Shared by the generator and by the tests that analyse its output, so both
// always agree on what the material is meant to contain. Plain C++, no framework.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace dolm::wavegen
{
enum class Singer
{
    female, // "tovira": soprano/alto
    male    // "kad": bass/baritone with a singer's formant
};

constexpr std::array<Singer, 2> allSingers { Singer::female, Singer::male };

inline const char* setName (Singer s) { return s == Singer::female ? "tovira" : "kad"; }

/** Pitch steps per singer; step 1 is the lowest. */
inline int stepCount (Singer s) { return s == Singer::female ? 12 : 13; }

constexpr int layerCount = 3;

/** Pitch grid: the female singer from G#3 up in steps of 2.5 semitones (207.7 .. 1017 Hz), the
    male singer from E2 up in steps of 2.25 semitones (82.4 .. 392 Hz). The female step 4
    (320 Hz) stays above the male step 11 (302 Hz), so the Mixed list falls strictly. */
inline double stepMidiNote (Singer s, int step)
{
    return s == Singer::female ? 56.0 + 2.5 * (step - 1) : 40.0 + 2.25 * (step - 1);
}

inline double stepFrequency (Singer s, int step)
{
    return 440.0 * std::pow (2.0, (stepMidiNote (s, step) - 69.0) / 12.0);
}

/** Where the "Mixed" list passes from the female to the male singer: her step 4 (320 Hz) above
    his step 11 (302 Hz). */
constexpr int mixedJoinFemaleStep = 4, mixedJoinMaleStep = 11;

/** Effort as the LF model's Rd: loud (layer 3) 0.6, medium 1.1, soft (layer 1) 2.0; the female
    voice about 0.3 higher (a laxer phonation): 0.8, 1.4, 2.4. */
inline double effortRd (Singer s, int layer)
{
    const double rd = layer >= 3 ? 0.6 : (layer == 2 ? 1.1 : 2.0);
    return s == Singer::female ? rd + (layer >= 3 ? 0.2 : (layer == 2 ? 0.3 : 0.4)) : rd;
}

/** Breath (aspiration noise) level relative to the voiced source in the 2-6 kHz band, where
    breath is strongest (dB). */
inline double aspirationDb (int layer) { return layer >= 3 ? -22.0 : (layer == 2 ? -17.0 : -12.0); }

/** Spacing of the vocal tract's resonances above F5: about one per kHz for a male tract of
    17.5 cm, a little wider for the shorter female tract. */
inline double higherFormantSpacing (Singer s) { return s == Singer::female ? 1150.0 : 1000.0; }

/** How the resonances above F5 fall beyond their own losses, in dB per octave from a third of an
    octave above F5 on. The male F5 stands in the singer's formant, lifted by F3 and F4 close
    beside it; the resonances further up stand alone and fall away from that peak. */
inline double higherFormantTiltDb (Singer s) { return s == Singer::female ? -4.0 : -12.0; }

/** Bandwidth of a resonance above F5: wall and radiation losses grow with frequency. */
inline double higherFormantBandwidth (double frequency) { return 250.0 * std::pow (frequency / 5000.0, 1.5); }

/** RMS level of a whole file before the loader's per-position gain (linear, full scale 1). */
inline double layerRms (int layer) { return layer >= 3 ? 0.12 : (layer == 2 ? 0.07 : 0.04); }

/** The movement a sustained sung glide carries from wavelet to wavelet (see `Movement.h`). Each
    quantity is a sum of independent parts, each a first-order random walk along the wavelets:
    `correlation` is how much of a part carries over to the next wavelet (0: a fresh value every
    wavelet), `deviation` its standard deviation. */
struct MovementPart
{
    double correlation, deviation;
};

/** Pitch, in cents: a slow drift over many wavelets and the cycle's own jitter (0.5 %)... */
constexpr std::array<MovementPart, 2> pitchMovementCents { { { 0.85, 15.0 }, { 0.0, 9.0 } } };

/** ... and the singer's slight tremor: a sway back and forth about every `periodWavelets`
    wavelets, its phase wandering by `phaseJitter` radians (standard deviation) per wavelet. */
struct Sway
{
    double deviation, periodWavelets, phaseJitter;
};
constexpr Sway pitchSwayCents { 30.0, 6.0, 0.25 };

/* "Voice Fluctuation" at 1 lets about a fifth of the pitch movement through: a vowel moving
   among a few neighbouring wavelets wanders by a few cents wherever it lies on the path, since
   the sway swings within any few wavelets; at 0 nothing gets through. */

/** Level (shimmer), in dB: a slow swell and a quicker flicker. */
constexpr std::array<MovementPart, 2> levelMovementDb { { { 0.85, 0.5 }, { 0.3, 0.6 } } };

/** Breath level against its layer's value, in dB. */
constexpr std::array<MovementPart, 1> breathMovementDb { { { 0.5, 1.5 } } };

/** Formant frequencies scatter independently per formant and wavelet by this fraction (standard
    deviation), held within `formantScatterLimit`. */
constexpr double formantScatter = 0.01;
constexpr double formantScatterLimit = 0.025;

/** Wavelets per file: the vowel path walked in 64 equal steps, 16 per segment. */
constexpr int waveletsPerFile = 65;

/** The vowel path, in order from vowel position 0 to 1: u - o - a - e - i. */
constexpr int vowelCount = 5;
constexpr std::array<const char*, vowelCount> vowelPath { "u", "o", "a", "e", "i" };

inline double anchorPosition (int vowel) { return (double) vowel / (vowelCount - 1); }
inline double vowelPositionOfWavelet (int index) { return (double) index / (waveletsPerFile - 1); }
inline int waveletOfAnchor (int vowel) { return vowel * (waveletsPerFile - 1) / (vowelCount - 1); }

struct Formants
{
    std::array<double, 5> frequency {}; // Hz
    std::array<double, 5> bandwidth {}; // Hz
    std::array<double, 5> levelDb {};   // level of each formant peak, F1 = 0 dB
};

namespace tables
{
    // Sung-vowel formants (frequency, bandwidth, level) of the classical voice parts, in path order.
    // The female front vowels follow measurements of sung soprano and alto vowels rather than the
    // classical table, whose "e" and "i" lie so close in F2 (100 Hz) that both are heard as "eh":
    // "i" has its F2 well above 2 kHz, 600-650 Hz above "e", whose F2 stands well above its F3.
    struct Vowel { std::array<double, 5> f, b, a; };
    using VoicePart = std::array<Vowel, vowelCount>;

    inline const VoicePart soprano {{
        { { 325, 700, 2700, 3800, 4950 }, { 50, 60, 170, 180, 200 }, { 0, -16, -35, -40, -60 } },   // u
        { { 450, 800, 2830, 3800, 4950 }, { 70, 80, 100, 130, 135 }, { 0, -11, -22, -22, -50 } },   // o
        { { 800, 1150, 2900, 3900, 4950 }, { 80, 90, 120, 130, 140 }, { 0, -6, -32, -20, -50 } },   // a
        { { 430, 2000, 2800, 3650, 4950 }, { 60, 100, 120, 150, 200 }, { 0, -14, -26, -38, -56 } }, // e
        { { 280, 2650, 3300, 4000, 4950 }, { 60, 90, 100, 120, 120 }, { 0, -10, -20, -26, -44 } },  // i
    }};
    inline const VoicePart alto {{
        { { 325, 700, 2530, 3500, 4950 }, { 50, 60, 170, 180, 200 }, { 0, -12, -30, -40, -64 } },
        { { 450, 800, 2830, 3500, 4950 }, { 70, 80, 100, 130, 135 }, { 0, -9, -16, -28, -55 } },
        { { 800, 1150, 2800, 3500, 4950 }, { 80, 90, 120, 130, 140 }, { 0, -4, -20, -36, -60 } },
        { { 450, 1850, 2650, 3350, 4950 }, { 60, 80, 120, 150, 200 }, { 0, -14, -28, -35, -60 } },
        { { 310, 2450, 3100, 3800, 4950 }, { 50, 90, 120, 150, 200 }, { 0, -14, -22, -30, -60 } },
    }};
    inline const VoicePart bass {{
        { { 350, 600, 2400, 2675, 2950 }, { 40, 80, 100, 120, 120 }, { 0, -20, -32, -28, -36 } },
        { { 400, 750, 2400, 2600, 2900 }, { 40, 80, 100, 120, 120 }, { 0, -11, -21, -20, -40 } },
        { { 600, 1040, 2250, 2450, 2750 }, { 60, 70, 110, 120, 130 }, { 0, -7, -9, -9, -20 } },
        { { 400, 1620, 2400, 2800, 3100 }, { 40, 80, 100, 120, 120 }, { 0, -12, -9, -12, -18 } },
        { { 250, 1750, 2600, 3050, 3340 }, { 60, 90, 100, 120, 120 }, { 0, -30, -16, -22, -28 } },
    }};
    inline const VoicePart tenor {{
        { { 350, 600, 2700, 2900, 3300 }, { 40, 60, 100, 120, 120 }, { 0, -20, -17, -14, -26 } },
        { { 400, 800, 2600, 2800, 3000 }, { 40, 80, 100, 120, 120 }, { 0, -10, -12, -12, -26 } },
        { { 650, 1080, 2650, 2900, 3250 }, { 80, 90, 120, 130, 140 }, { 0, -6, -7, -8, -22 } },
        { { 400, 1700, 2600, 3200, 3580 }, { 70, 80, 100, 120, 120 }, { 0, -14, -12, -14, -20 } },
        { { 290, 1870, 2800, 3250, 3540 }, { 40, 90, 100, 120, 120 }, { 0, -15, -18, -20, -30 } },
    }};

    /** The male singer's formant: F3..F5 drawn together around 2.8 kHz, where their peaks merge
        into one strong cluster. */
    constexpr std::array<double, 3> singersFormantCentre { 2550.0, 2800.0, 3050.0 };
    constexpr double singersFormantPull = 0.6;
} // namespace tables

/** The female F5 lies at most this far below F4 (dB). */
constexpr double femaleF5BelowF4Db = 6.0;

/** Formants of the singer at vowel position 0..1 (path u-o-a-e-i) and fundamental f0.

    The voice part follows the pitch across the singer's range: the female singer moves from alto
    values at her lowest step to soprano values at her highest, the male singer from bass values
    half-way towards tenor values (a bass-baritone). Between anchors, frequencies are interpolated
    geometrically, bandwidths and levels linearly. Where the pitch would sit above them, F1 is
    raised to f0 + 50 Hz and F2 to 2 f0 + 50 Hz, as singers do. */
inline Formants vowelFormants (Singer singer, double vowelPosition, double f0)
{
    using namespace tables;
    const double v = std::clamp (vowelPosition, 0.0, 1.0) * (vowelCount - 1);
    const int k = std::min ((int) v, vowelCount - 2);
    const double w = v - k;

    const bool female = singer == Singer::female;
    const double low = stepFrequency (singer, 1), high = stepFrequency (singer, stepCount (singer));
    const double range = std::clamp (std::log (f0 / low) / std::log (high / low), 0.0, 1.0);
    const VoicePart& lowPart = female ? alto : bass;
    const VoicePart& highPart = female ? soprano : tenor;
    const double partBlend = female ? range : 0.5 * range;

    Formants out;
    for (int i = 0; i < 5; ++i)
    {
        auto at = [&] (int vowel, auto field)
        {
            return (1.0 - partBlend) * field (lowPart[(size_t) vowel])[(size_t) i]
                   + partBlend * field (highPart[(size_t) vowel])[(size_t) i];
        };
        auto freq = [] (const Vowel& x) { return x.f; };
        auto bw = [] (const Vowel& x) { return x.b; };
        auto lvl = [] (const Vowel& x) { return x.a; };

        out.frequency[(size_t) i] = std::exp ((1.0 - w) * std::log (at (k, freq)) + w * std::log (at (k + 1, freq)));
        out.bandwidth[(size_t) i] = (1.0 - w) * at (k, bw) + w * at (k + 1, bw);
        out.levelDb[(size_t) i] = (1.0 - w) * at (k, lvl) + w * at (k + 1, lvl);
    }

    if (! female)
        for (int i = 2; i < 5; ++i)
        {
            auto& f = out.frequency[(size_t) i];
            f += singersFormantPull * (singersFormantCentre[(size_t) i - 2] - f);
        }

    // The female tables place F5 at 4.95 kHz for every vowel, 44..64 dB below F1: far darker than
    // sung voices, whose level keeps falling smoothly from F4. F5 is kept within a few dB of F4.
    if (female)
        out.levelDb[4] = std::max (out.levelDb[4], out.levelDb[3] - femaleF5BelowF4Db);

    out.frequency[0] = std::max (out.frequency[0], f0 + 50.0);
    out.frequency[1] = std::max (out.frequency[1], 2.0 * f0 + 50.0);
    for (int i = 1; i < 5; ++i) // keep the formants in order and apart
        out.frequency[(size_t) i] = std::max (out.frequency[(size_t) i], out.frequency[(size_t) i - 1] + 100.0);
    return out;
}

/** The loader's per-position gains a file receives: one per voice type that lists it (Mixed,
    Male, Female; highest pitch first in each list). */
inline std::vector<double> loaderGains (Singer singer, int step)
{
    static constexpr std::array<double, 20> mixed { 0.6, 0.7, 0.8, 0.9, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0,
                                                    1.0, 1.0, 1.0, 1.0, 1.2, 1.5, 2.0, 2.2, 2.5, 2.7 };
    static constexpr std::array<double, 13> male { 0.6, 0.7, 0.8, 0.85, 0.9, 0.95, 1.0, 1.2, 1.5, 2.0, 2.2, 2.5, 2.7 };
    static constexpr std::array<double, 12> female { 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.3, 1.6, 1.9, 2.2, 2.5 };

    std::vector<double> gains;
    if (singer == Singer::female)
    {
        gains.push_back (female[(size_t) (12 - step)]);
        if (step >= 4)
            gains.push_back (mixed[(size_t) (12 - step)]);
    }
    else
    {
        gains.push_back (male[(size_t) (13 - step)]);
        if (step <= 11)
            gains.push_back (mixed[(size_t) (20 - step)]);
    }
    return gains;
}

/** The largest loader gain a file receives: its peaks stay below full scale / this gain, so that
    no position saturates when the loader applies its gain. */
inline double largestLoaderGain (Singer singer, int step)
{
    const auto gains = loaderGains (singer, step);
    return *std::max_element (gains.begin(), gains.end());
}

/** The gain a file is levelled for: the geometric mean of the loader gains it receives. A file
    shared by two voice types then sounds as far above the target level in one as below it in the
    other (at most 2 dB), and each type's keyboard stays even. */
inline double levellingGain (Singer singer, int step)
{
    double logSum = 0.0;
    const auto gains = loaderGains (singer, step);
    for (double g : gains)
        logSum += std::log (g);
    return std::exp (logSum / (double) gains.size());
}

/** Natural loudness of the vowels against "a" (dB), interpolated linearly along the path. Every
    wavelet is levelled to it, so a vowel sounds equally loud at every pitch; without this, the
    vowels whose formants a harmonic happens to hit stand out by several dB from note to note. */
inline double vowelLevelDb (double vowelPosition)
{
    static constexpr std::array<double, vowelCount> anchorsDb { -4.0, -1.5, 0.0, -1.0, -2.5 }; // u o a e i
    const double v = std::clamp (vowelPosition, 0.0, 1.0) * (vowelCount - 1);
    const int k = std::min ((int) v, vowelCount - 2);
    return anchorsDb[(size_t) k] + (v - k) * (anchorsDb[(size_t) k + 1] - anchorsDb[(size_t) k]);
}
} // namespace dolm::wavegen
