#include "voice/BreathAndBody.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace dolm
{
void BreathAndBody::setSampleRate (double newRate) noexcept
{
    if (newRate > 0.0 && std::isfinite (newRate))
        rate = newRate;
    resetBreathFilter();
}

void BreathAndBody::startNote (RandomSource& shared) noexcept
{
    // The noise runs on a generator of the voice's own, so that which values reach which voice
    // never depends on how the host cuts the blocks of notes sounding together.
    breathRandom.seedFrom (shared);
    body[0] = body[1] = {};
    bodyControl = {};
    resetBreathFilter();
}

void BreathAndBody::resetBreathFilter() noexcept
{
    const double k = std::tan (juce::MathConstants<double>::pi * 7000.0 / rate);
    const double norm = 1.0 / (1.0 + juce::MathConstants<double>::sqrt2 * k + k * k);
    breathB0 = (float) norm;
    breathB1 = (float) (-2.0 * norm);
    breathB2 = (float) norm;
    breathA1 = (float) (2.0 * (k * k - 1.0) * norm);
    breathA2 = (float) ((1.0 - juce::MathConstants<double>::sqrt2 * k + k * k) * norm);
    breath = {};
}

void BreathAndBody::beginBodyInterval (float noteFrequency, int interval) noexcept
{
    // A peaking filter at the note's frequency (at most 10 kHz), Body -12..+12 dB.
    const float f0 = juce::jmin (noteFrequency, 10000.0f);
    const float w0 = (float) (2.0 * juce::MathConstants<double>::pi / rate) * f0;
    const float A = bodyGain;
    const float alpha = std::sin (w0), cosine = std::cos (w0);
    const float inverseA0 = 1.0f / (1.0f + alpha / A);
    const float target[4] = { (1.0f + alpha * A) * inverseA0, -2.0f * cosine * inverseA0, // b0, b1 (= a1)
                              (1.0f - alpha * A) * inverseA0, (1.0f - alpha / A) * inverseA0 }; // b2, a2

    // Coefficients move in straight lines from the last control point to this one's.
    auto& c = bodyControl;
    const float perSample = 1.0f / (float) interval;
    for (int k = 0; k < 4; ++k)
    {
        if (! c.started)
            c.coefficient[k] = target[k];
        c.step[k] = c.started ? (target[k] - c.coefficient[k]) * perSample : 0.0f;
    }
    c.started = true;
    c.left = interval;
}

void BreathAndBody::process (Input in, float* left, float* right, int start, int count, float bodyAmount, int interval) noexcept
{
    bodyGain = (float) std::sqrt (std::pow (10.0, (24.0 * bodyAmount - 12.0) / 20.0));

    const int end = start + count;
    for (int j0 = start; j0 < end;)
    {
        if (bodyControl.left == 0)
            beginBodyInterval (in.frequency[j0], interval);

        const int run = juce::jmin (end - j0, bodyControl.left);
        filterRun (in, left, right, j0, run);
        bodyControl.left -= run;
        j0 += run;
    }
}

void BreathAndBody::filterRun (Input in, float* left, float* right, int j0, int run) noexcept
{
    // States and coefficients in locals: the output stores cannot touch them.
    auto& random = breathRandom;
    float noise1 = breath.s1, noise2 = breath.s2;
    float left1 = body[0].s1, left2 = body[0].s2, right1 = body[1].s1, right2 = body[1].s2;
    const float nb0 = breathB0, na1 = breathA1, na2 = breathA2;
    const float noiseC1 = breathB1 - breathA1 * breathB0, noiseC2 = breathB2 - breathA2 * breathB0;
    float b0 = bodyControl.coefficient[0], b1 = bodyControl.coefficient[1];
    float b2 = bodyControl.coefficient[2], a2 = bodyControl.coefficient[3];
    const float db0 = bodyControl.step[0], db1 = bodyControl.step[1];
    const float db2 = bodyControl.step[2], da2 = bodyControl.step[3];

    for (int j = j0; j < j0 + run; ++j)
    {
        b0 += db0;
        b1 += db1;
        b2 += db2;
        a2 += da2;

        const float r = (float) (random.nextUInt32() & 0xffffffu) * (2.0f / 16777215.0f) - 1.0f; // -1..1

        // Transposed direct form II with the output folded into the state updates, so that
        // each state depends on the previous sample through one product and one sum.
        const float noise = nb0 * r + noise1;
        const float noiseNext1 = noiseC1 * r - na1 * noise1 + noise2;
        noise2 = noiseC2 * r - na2 * noise1;
        noise1 = noiseNext1;

        // Body: a1 equals b1.
        const float wl = in.left[j], wr = in.right[j];
        const float xl = wl + 0.01f * std::abs (wl) * noise;
        const float xr = wr + 0.01f * std::abs (wr) * noise;
        const float c1 = b1 * (1.0f - b0), c2 = b2 - a2 * b0;
        const float yl = b0 * xl + left1;
        const float yr = b0 * xr + right1;
        const float leftNext1 = c1 * xl - b1 * left1 + left2;
        const float rightNext1 = c1 * xr - b1 * right1 + right2;
        left2 = c2 * xl - a2 * left1;
        right2 = c2 * xr - a2 * right1;
        left1 = leftNext1;
        right1 = rightNext1;

        left[j] += yl;
        if (right != nullptr)
            right[j] += yr;
    }

    bodyControl.coefficient[0] = b0;
    bodyControl.coefficient[1] = b1;
    bodyControl.coefficient[2] = b2;
    bodyControl.coefficient[3] = a2;
    breath = { noise1, noise2 };
    body[0] = { left1, left2 };
    body[1] = { right1, right2 };
}
} // namespace dolm
