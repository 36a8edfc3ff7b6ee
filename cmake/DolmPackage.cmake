# The Debian package, made by CPack from the install rules (cmake/DolmInstall.cmake):
#
#   cmake -S . -B build-deb -DCMAKE_INSTALL_PREFIX=/usr -DDOLM_BUILD_TESTS=OFF -DDOLM_BUILD_BENCHMARKS=OFF
#   cmake --build build-deb -j2 --target package        ->  build-deb/dolm_<version>_<arch>.deb
#
# Build it with the prefix /usr: the product looks for its content where the build says it lies.
# Runtime dependencies are computed by dpkg-shlibdeps from the binaries. Package name, version
# and maintainer follow the project and the changelog (assets/linux/changelog).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dolm)
set(CPACK_PACKAGE_VENDOR Morvellan)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "polyphonic singing-voice instrument (VST3, LV2, application)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Dolm sings MIDI notes with the recorded pitch periods of two singers. It
morphs between vowels, blends pitches and dynamics layers, places the voices
in stereo and runs them through a room and a reverb.
.
This package holds the VST3 and LV2 plug-ins, the Dolm application with its
own audio and MIDI settings, the command-line renderer dolm-render, and the
singer material and factory presets they share.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
# Installed with DESTDIR, so the install code sees the real prefix (not the staging folder, which
# may lie below a home directory and would look like a per-user install).
set(CPACK_SET_DESTDIR ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DOLM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://morvellan.com")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON) # the programs here, the plug-ins' libraries by their install code

include(CPack)
