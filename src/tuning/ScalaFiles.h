#pragma once

// Readers of the two Scala tuning files: ".scl" scales and ".kbm" keyboard mappings.
//
// Both take the file's text and either fill their result or leave it untouched and give one line
// saying what is wrong (nothing is half read). Any thread; they allocate.

#include <string>
#include <vector>

namespace dolm
{
/** A ".scl" scale: the pitches of degrees 1..n in cents above degree 0 (1/1). The last one is
    the period after which the scale repeats (usually the octave, 1200 cents). */
struct ScalaScale
{
    std::string description;
    std::vector<double> cents;

    int size() const noexcept { return (int) cents.size(); }
    double period() const noexcept { return cents.empty() ? 1200.0 : cents.back(); }

    /** Cents of any degree, counting whole periods up or down (degree 0 is 0 cents). */
    double degreeCents (int degree) const noexcept;
};

/** A ".kbm" keyboard mapping: which scale degree each key plays and which key sounds at which
    frequency. The mapping pattern repeats every `size` keys, each repetition `octaveDegree`
    degrees higher; size 0 plays consecutive degrees on consecutive keys. */
struct KeyboardMapping
{
    static constexpr int unmapped = -1;

    int size = 0;
    int firstKey = 0, lastKey = 127; // keys outside stay in equal temperament
    int middleKey = 60;              // plays the pattern's first entry (degree 0 for size 0)
    int referenceKey = 69;
    double referenceFrequency = 440.0;
    int octaveDegree = 0;            // degrees per pattern repetition; 0: the scale's size
    std::vector<int> degrees;        // `size` entries, `unmapped` for a silent key

    /** The standard mapping: degree 0 on middle C, consecutive keys, A4 (69) at `a4` Hz. */
    static KeyboardMapping standard (double a4 = 440.0);
};

/** Sizes beyond these are refused as absurd rather than read. */
namespace ScalaLimits
{
    inline constexpr int maxDegrees = 1024;
    inline constexpr double maxCents = 12000.0;     // no degree more than ten octaves away
    inline constexpr double minPeriodCents = 1.0;
    inline constexpr double minFrequency = 1.0, maxFrequency = 20000.0;
    inline constexpr size_t maxFileBytes = 1 << 20;
} // namespace ScalaLimits

/** Reads ".scl" text. Returns an empty string on success, otherwise one line naming the problem
    (and `scale` is unchanged). */
std::string readScalaScale (const std::string& text, ScalaScale& scale);

/** Reads ".kbm" text, like readScalaScale. */
std::string readKeyboardMapping (const std::string& text, KeyboardMapping& mapping);
} // namespace dolm
