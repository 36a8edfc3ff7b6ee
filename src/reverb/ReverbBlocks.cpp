#include "reverb/ReverbBlocks.h"

#include <algorithm>
#include <cstddef>

namespace dolm
{
void PreDelay4::setDelayImmediately (Vec4 delaySamples) noexcept
{
    taps[0].setDelay (delaySamples, line);
    taps[1].setDelay (delaySamples, line);
    tapGain[activeTap] = Vec4 (1.0f);
    tapGain[1 - activeTap] = Vec4 (0.0f);
    crossfadeRemaining = 0;
}

void PreDelay4::startCrossfade (Vec4 delaySamples) noexcept
{
    activeTap = 1 - activeTap;
    taps[activeTap].setDelay (delaySamples, line);
    tapGain[activeTap] = Vec4 (0.0f);
    crossfadeRemaining = crossfadeLength;
}

template <int count>
void CombLine4::runSideBySide (CombLine4* combs, const Vec4* x, Vec4* sum, int n) noexcept
{
    constexpr auto size = (std::size_t) count;
    FixedTap4::Cursor reads[size];
    CombFeedback4 feedback[size];
    Vec4 state[size];
    Vec4* frames[size];
    int write[size], length[size];
    for (int j = 0; j < count; ++j)
    {
        reads[j] = combs[j].tap.cursor (combs[j].line);
        feedback[j] = combs[j].feedback;
        state[j] = combs[j].state;
        frames[j] = combs[j].line.frameData();
        write[j] = combs[j].line.getWriteIndex();
        length[j] = combs[j].line.getLength();
    }

    for (int i = 0; i < n;)
    {
        // A run ends where any comb's read or write position reaches its line's end.
        int run = n - i;
        for (int j = 0; j < count; ++j)
            run = std::min (run, std::min (reads[j].readsUntilWrap(), length[j] - write[j]));

        for (int k = 0; k < run; ++k)
        {
            const Vec4 in = x[i + k];
            Vec4 total = sum[i + k];
           #pragma GCC unroll 8
            for (int j = 0; j < count; ++j)
            {
                const Vec4 r = reads[j].interpolate (reads[j].current (k));
                state[j] = feedback[j].onePlusK * r - feedback[j].k * state[j];
                frames[j][write[j] + k] = feedback[j].gain * (state[j] + in);
                total += state[j];
            }
            sum[i + k] = total;
        }

        for (int j = 0; j < count; ++j)
        {
            reads[j].advance (run);
            write[j] += run;
            if (write[j] == length[j])
                write[j] = 0;
        }
        i += run;
    }

    for (int j = 0; j < count; ++j)
    {
        combs[j].tap.resumeFrom (reads[j]);
        combs[j].state = state[j];
        combs[j].line.setWriteIndex (write[j]);
    }
}

void CombLine4::processAddingSideBySide (CombLine4* combs, int count, const Vec4* x, Vec4* sum, int n) noexcept
{
    // At most three combs per loop: their twelve read pointers still fit the registers (four
    // or five combs in one loop measured slower). Four combs go as two pairs.
    for (int j = 0; j < count;)
    {
        const int rest = count - j;
        const int group = rest == 4 ? 2 : std::min (rest, 3);
        if (group == 3)
            runSideBySide<3> (combs + j, x, sum, n);
        else if (group == 2)
            runSideBySide<2> (combs + j, x, sum, n);
        else
            runSideBySide<1> (combs + j, x, sum, n);
        j += group;
    }
}

namespace
{
/** Runs `step` over samples 0..n-1 of a line with one fixed tap, in runs in which neither the
    tap's reads nor the line's write index wrap, so that the read and write pointers stay in
    registers. step (j, readBehind) reads the tap with readBehind (input of sample j), works out
    its outputs and returns the frame to write for sample j. Reads and writes keep sample order:
    a short delay reads frames written earlier in the same run, as a sample at a time would. */
template <typename Step>
void runThroughLine (FixedTap4& tap, DelayLine4& line, int n, Step&& step) noexcept
{
    FixedTap4::Cursor reads = tap.cursor (line);
    Vec4* frames = line.frameData();
    const int length = line.getLength();
    int write = line.getWriteIndex();
    for (int i = 0; i < n;)
    {
        const int run = std::min (n - i, std::min (reads.readsUntilWrap(), length - write));
        for (int k = 0; k < run; ++k)
        {
            auto readBehind = [&reads, k] (Vec4 x) noexcept
            {
                return reads.interpolate (select (reads.wholeIsZero, x, reads.current (k)));
            };
            frames[write + k] = step (i + k, readBehind);
        }
        reads.advance (run);
        write += run;
        if (write == length)
            write = 0;
        i += run;
    }
    tap.resumeFrom (reads);
    line.setWriteIndex (write);
}
} // namespace

void PreDelay4::processBlock (Vec4* samples, int n) noexcept
{
    if (crossfadeRemaining > 0)
    {
        for (int i = 0; i < n; ++i)
            samples[i] = process (samples[i]);
        return;
    }

    runThroughLine (taps[activeTap], line, n, [samples] (int j, auto&& readBehind) noexcept
    {
        const Vec4 x = samples[j];
        samples[j] = readBehind (x);
        return x;
    });
}

void Allpass4::processBlock (const Vec4* x, Vec4* out, int n) noexcept
{
    const Vec4 g = coefficient;
    runThroughLine (tap, line, n, [x, out, g] (int j, auto&& readBehind) noexcept
    {
        const Vec4 in = x[j];
        const Vec4 r = readBehind (in);
        const Vec4 w = in + g * r;
        out[j] = r - g * w;
        return w;
    });
}

void PreDelay4::clear() noexcept
{
    line.clear();
    taps[0].restart (line);
    taps[1].restart (line);
}
} // namespace dolm
