/*
 * Keeps one reference-counted font set. The first User builds it from the embedded resources and
 * the last one destroys it. get falls back to a plain font of the requested height whenever the
 * set or the chosen typeface is missing.
 */
#include "editor/widgets/EditorFonts.h"

#include "resources/Resources.h"

#include <array>

namespace dolm
{
namespace
{
struct FontSet
{
    FontSet()
    {
        const auto regular = makeTypeface (ResourceNames::fontRegular);
        // Slots 0 and 1 share one typeface object.
        typefaces = { regular, regular, makeTypeface (ResourceNames::fontMonoSemiBold) };
    }

    static juce::Typeface::Ptr makeTypeface (const char* resourceName)
    {
        const auto resource = lookupResource (resourceName);
        if (! resource.isValid())
            return {};
        return juce::Typeface::createSystemTypefaceFor (resource.data, resource.size);
    }

    std::array<juce::Typeface::Ptr, 3> typefaces;
};

// Message thread only, like the editors that use it.
std::unique_ptr<FontSet> fontSet;
int userCount = 0;
} // namespace

EditorFonts::User::User()
{
    if (userCount++ == 0)
        fontSet = std::make_unique<FontSet>();
}

EditorFonts::User::~User()
{
    if (--userCount == 0)
        fontSet.reset();
}

juce::Font EditorFonts::get (int which, float height)
{
    if (fontSet != nullptr)
        if (auto typeface = fontSet->typefaces[(size_t) juce::jlimit (0, 2, which)])
            return juce::Font (typeface).withHeight (height);
    return juce::Font (height);
}

int EditorFonts::getUserCount()
{
    return userCount;
}
} // namespace dolm
