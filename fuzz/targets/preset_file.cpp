// Preset files: the bytes are checked as a preset file's content, then saved as a user preset,
// scanned into the library, read back and, when valid, applied as a preset load applies them.

#include "support/FuzzSupport.h"

#include "presets/PresetFormat.h"

#include <cstring>

using namespace dolm;

namespace
{
void checkUnwrap (const uint8_t* data, size_t size)
{
    const auto payload = unwrapPresetData (data, size);
    const bool wrapped = size >= 4 && std::memcmp (data, PresetFormat::magic, 4) == 0;
    if (! payload)
        return;

    if (wrapped)
    {
        const int32_t stated = (int32_t) ((uint32_t) data[12] | ((uint32_t) data[13] << 8)
                                          | ((uint32_t) data[14] << 16) | ((uint32_t) data[15] << 24));
        DOLM_FUZZ_CHECK (size > PresetFormat::headerSize && (size_t) stated == size);
        DOLM_FUZZ_CHECK (payload->data == data + PresetFormat::headerSize && payload->size == size - PresetFormat::headerSize);
    }
    else
    {
        DOLM_FUZZ_CHECK (size == PresetFormat::rawSize && payload->data == data && payload->size == size);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    checkUnwrap (data, size);
    if (size == 0)
        return 0; // writing no bytes would remove the file

    auto& library = fuzz::scratchLibrary();
    const int root = library.getRootUserCategoryIndex();
    const auto file = library.getRootUserFolder().getChildFile ("Fuzz.dolmpreset");
    if (! file.replaceWithData (data, size))
        return 0;

    const auto bytes = readPresetFileBytes (file);
    DOLM_FUZZ_CHECK (bytes && bytes->matches (data, size));

    // Listed exactly when valid; a listed preset reads back whole and loads.
    DOLM_FUZZ_CHECK (library.scanCategory (root, false));
    const auto* category = library.getCategory (root);
    DOLM_FUZZ_CHECK (category != nullptr);
    const bool valid = unwrapPresetData (data, size).has_value();
    DOLM_FUZZ_CHECK (category->presets.size() == (valid ? 1u : 0u));
    if (! valid)
        return 0;

    const auto listed = library.readPresetFile (root, 0);
    DOLM_FUZZ_CHECK (listed && listed->matches (data, size));
    const auto payload = unwrapPresetData (*listed);
    DOLM_FUZZ_CHECK (payload.has_value());
    fuzz::readAndCheckState (payload->data, payload->size, true);
    return 0;
}
