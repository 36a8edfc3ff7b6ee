/*
 * Builds the three reverb network configurations as per-lane tables of times in seconds, gains,
 * width values and coefficients, and serves them by index. Each makeType function fills one
 * ReverbTypeConfig: Type Two starts from Type One, and Types Two and Three share one base comb
 * set. Fields a type leaves unset keep the struct's zero defaults. reverbConfiguration builds all
 * three on its first call and hands out references to them.
 */
#include "reverb/ReverbConfigurations.h"

using std::size_t;

namespace dolm
{
namespace
{
    using Lanes = ReverbTypeConfig::Lanes;

    constexpr std::array<Lanes, 5> sharedErDelay { {
        { 0.0043f, 0.0215f, 0.0225f, 0.0268f },
        { 0.027f, 0.0298f, 0.0458f, 0.0485f },
        { 0.0572f, 0.0587f, 0.0595f, 0.0612f },
        { 0.0707f, 0.0708f, 0.0726f, 0.0741f },
        { 0.0753f, 0.0797f, 0.0f, 0.0f } } };

    constexpr std::array<Lanes, 5> sharedErGain { {
        { 0.741f, 0.704f, 0.491f, 0.379f },
        { 0.38f, 0.346f, 0.289f, 0.272f },
        { 0.192f, 0.193f, 0.217f, 0.181f },
        { 0.18f, 0.181f, 0.176f, 0.142f },
        { 0.167f, 0.134f, 0.0f, 0.0f } } };

    // The base comb set of "Type Two" and "Type Three".
    constexpr std::array<Lanes, 5> baseCombs { {
        { 0.051043f, 0.054671f, 0.061655f, 0.069138f },
        { 0.076848f, 0.083923f, 0.091315f, 0.099161f },
        { 0.107052f, 0.114308f, 0.122834f, 0.130181f },
        { 0.138118f, 0.145601f, 0.154036f, 0.161655f },
        { 0.170726f, 0.178526f, 0.186689f, 0.195533f } } };

    constexpr Lanes modDelay { 0.0223f, 0.0227f, 0.0229f, 0.0233f };

    /** Alternating-sign width values: lane-tap i = 4 * vector + lane gets
        (-1)^(i+1) * (base + spread * i / last). */
    void fillWidthDb (ReverbTypeConfig& c, float base, float spread)
    {
        // With Type One's five tap vectors, count is 20 and the divisor is 19, so lane-tap 0 gets
        // -2.9 and lane-tap 19 gets +3.6 (2.9 + 0.7); with erTapCount 0 the loop does not run.
        const int count = c.erTapCount * 4;
        for (int i = 0; i < count; ++i)
        {
            const float sign = (i % 2 == 0) ? -1.0f : 1.0f;
            c.erWidthDb[(size_t) (i / 4)][(size_t) (i % 4)] = sign * (base + spread * (float) i / (float) (count - 1));
        }
    }

    // Takes the vector by value, so the table passed in stays unchanged while every lane of the
    // copy shifts by the same offset.
    Lanes plus (Lanes v, float offset)
    {
        for (auto& x : v)
            x += offset;
        return v;
    }

    ReverbTypeConfig makeTypeOne()
    {
        ReverbTypeConfig c;
        c.erTapCount = 5;
        c.erDelay = sharedErDelay;
        c.erGain = sharedErGain;
        fillWidthDb (c, 2.9f, 0.7f);
        c.allpass1Delay = { 0.0126f, 0.0373333f, 0.0126f, 0.0373333f };
        c.allpass1Coefficient = { -0.707f, 0.707f, -0.707f, 0.707f };
        c.combCount = 5;
        c.combDelayLeft = { { { 0.051043f, 0.055144f, 0.061655f, 0.069611f },
                              { 0.076848f, 0.084396f, 0.091315f, 0.099634f },
                              { 0.107052f, 0.114781f, 0.122834f, 0.130654f },
                              { 0.138118f, 0.146074f, 0.154036f, 0.162128f },
                              { 0.170726f, 0.178999f, 0.186689f, 0.196006f } } };
        c.combDelayRight = { { { 0.051516f, 0.054671f, 0.062128f, 0.069138f },
                               { 0.077321f, 0.083923f, 0.091788f, 0.099161f },
                               { 0.107525f, 0.114308f, 0.123307f, 0.130181f },
                               { 0.138591f, 0.145601f, 0.154509f, 0.161655f },
                               { 0.171199f, 0.178526f, 0.187162f, 0.195533f } } };
        c.outScale = 0.1f;
        c.modDelay = modDelay;
        return c;
    }

    ReverbTypeConfig makeTypeTwo()
    {
        // Type Two changes only the width values and the comb delays; it keeps Type One's tap
        // count, reflection tables, allpass, outScale and modDelay.
        ReverbTypeConfig c = makeTypeOne();
        fillWidthDb (c, 2.8f, 0.5f);
        c.combDelayLeft = baseCombs;
        // Each right-channel comb is the matching left one lengthened by 0.00043 s in every lane.
        for (size_t k = 0; k < 5; ++k)
            c.combDelayRight[k] = plus (baseCombs[k], 0.00043f);
        return c;
    }

    ReverbTypeConfig makeTypeThree()
    {
        ReverbTypeConfig c;
        c.erTapCount = 2;
        c.erDelay[0] = { 0.0199f, 0.0354f, 0.0389f, 0.0414f };
        c.erDelay[1] = { 0.0699f, 0.0796f, 0.0f, 0.0f };
        c.erGain[0] = { 1.02f, 0.818f, 0.635f, 0.719f };
        c.erGain[1] = { 0.267f, 0.242f, 0.0f, 0.0f };
        fillWidthDb (c, 2.9f, 0.2f);
        c.allpass1Delay = { 0.0077f, 0.0051f, 0.0077f, 0.0051f };
        c.allpass1Coefficient = { 0.707f, -0.707f, 0.707f, -0.707f };
        // Only four comb vectors are filled, so the fifth on each side stays zero from the
        // struct's defaults, as do erDelay and erGain beyond index 1.
        c.combCount = 4;
        for (size_t k = 0; k < 4; ++k)
        {
            c.combDelayLeft[k] = baseCombs[k];
            c.combDelayRight[k] = plus (baseCombs[k], 0.0003225f);
        }
        c.outScale = 0.125f;
        c.modDelay = modDelay;
        return c;
    }

} // namespace

const ReverbTypeConfig& reverbConfiguration (int index) noexcept
{
    // A function-local static, so the array is built once on the first call, and the language runs
    // that initialisation only once even if threads race; its order matches indices 0, 1 and 2.
    static const std::array<ReverbTypeConfig, numReverbConfigurations> configurations { makeTypeOne(), makeTypeTwo(),
                                                                                         makeTypeThree() };
    // Any index outside 0..numReverbConfigurations-1, including negative ones, falls back to Type
    // One.
    return configurations[(size_t) (index >= 0 && index < numReverbConfigurations ? index : 0)];
}
} // namespace dolm
