# The JUCE modules are compiled exactly once, into dolm_framework. Everything else (engine
# libraries, the plug-in, the renderer, tests, benchmarks) links this library and sees the
# module headers and definitions through its interface, so no target recompiles JUCE.

add_library(dolm_framework STATIC "${CMAKE_CURRENT_LIST_DIR}/framework_unit.cpp")

target_link_libraries(dolm_framework
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_audio_devices
        juce::juce_dsp
        juce::juce_gui_extra
    PUBLIC
        $<$<PLATFORM_ID:Linux>:juce::pkgconfig_JUCE_IMG_LINUX_DEPS>
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

target_compile_definitions(dolm_framework PUBLIC
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# FFTW halves the room convolution's cost at 512-sample blocks. The framework's "shared" mode
# would dlopen the unversioned name libfftw3f.so, which only the development package provides,
# and fall back silently without it; the "static" mode binds the FFTW symbols at link time
# instead, so the library found here is the one used.
option(DOLM_USE_FFTW "Let the convolution use FFTW on Linux" ON)
if(DOLM_USE_FFTW AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_library(DOLM_FFTW_LIBRARY fftw3f)
    if(DOLM_FFTW_LIBRARY)
        target_compile_definitions(dolm_framework PUBLIC JUCE_DSP_USE_STATIC_FFTW=1)
        target_link_libraries(dolm_framework PUBLIC ${DOLM_FFTW_LIBRARY})
        message(STATUS "Convolution FFT: FFTW (${DOLM_FFTW_LIBRARY})")
    else()
        message(STATUS "Convolution FFT: JUCE fallback (libfftw3f not found)")
    endif()
endif()

# Re-export what the private module links brought in (include paths, module definitions), without
# re-exporting the module sources themselves.
target_include_directories(dolm_framework INTERFACE
    $<TARGET_PROPERTY:dolm_framework,INCLUDE_DIRECTORIES>)
target_compile_definitions(dolm_framework INTERFACE
    $<TARGET_PROPERTY:dolm_framework,COMPILE_DEFINITIONS>)
set_target_properties(dolm_framework PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

set(DOLM_WARNING_FLAGS -Wall -Wextra -Wno-dangling-pointer)
