// State blobs from hosts' projects: the first byte picks the form (odd: preset-manager form, even:
// host form), the rest is the blob.

#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    dolm::fuzz::readAndCheckState (data + 1, size - 1, (data[0] & 1) != 0);
    return 0;
}
