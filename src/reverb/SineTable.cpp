/*
 * Fills one sine cycle scaled to 0..1, with an extra entry that repeats the first.
 */
#include "reverb/ModCombLine4.h"

#include <cmath>

namespace dolm
{
SineTable::SineTable() : values ((size_t) size + 1)
{
    for (int i = 0; i < size; ++i)
        values[(size_t) i] = 0.5f + 0.5f * std::sin (2.0f * 3.14159265f * (float) i / (float) size);
    values[(size_t) size] = values[0];
}
} // namespace dolm
