#pragma once

#include <cstddef>
#include <cstdint>

namespace dolm
{
/** A block of compiled-in bytes. An unknown name gives {nullptr, 0}. */
struct Resource
{
    const void* data = nullptr;
    std::size_t size = 0;

    bool isValid() const noexcept { return data != nullptr && size > 0; }
};

/** The 31-multiplier hash of a resource name (bytes taken as signed chars, 32-bit wrap-around).
    The compiled resource table is keyed by this value. */
uint32_t resourceNameHash (const char* name) noexcept;

/** Looks up an embedded resource by name ("normal_drp", "COSINE_MAXED_cwv", ...).
    Thread-safe and allocation-free; a null, empty or unknown name gives size 0. */
Resource lookupResource (const char* name) noexcept;

namespace ResourceNames
{
    inline constexpr const char* defaultState = "default_state";
    inline constexpr const char* fontRegular = "OverpassRegular_ttf";
    inline constexpr const char* fontSemiBold = "OverpassSemiBold_ttf";
    inline constexpr const char* fontMonoSemiBold = "OverpassMonoSemiBold_ttf";
    inline constexpr const char* appIcon = "app_icon_64_png"; // the application icon at 64 px
} // namespace ResourceNames
} // namespace dolm
