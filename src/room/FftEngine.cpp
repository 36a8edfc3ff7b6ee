/*
 * Reports the name of the FFT backend that RealFft was built on.
 */
#include "room/FftEngine.h"

#include "room/RealFft.h"

namespace dolm
{
const char* activeFftEngine()
{
    return RealFft::engineName();
}
} // namespace dolm
