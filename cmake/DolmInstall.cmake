# Installation layout (Linux):
#   plug-ins   per-user prefix (~/.local):  ~/.vst3/Dolm.vst3, ~/.lv2/Dolm.lv2
#              system prefix (/usr/local, /usr):  <prefix>/lib/vst3/Dolm.vst3, <prefix>/lib/lv2/Dolm.lv2
#   content    <prefix>/share/Morvellan/Dolm (singer material, factory presets)
#   programs   <prefix>/bin/dolm-render, <prefix>/bin/Dolm (standalone)
#   desktop    <prefix>/share/applications, metainfo, icons/hicolor; manual pages in share/man;
#              licence file and changelog in share/doc/dolm
# A prefix below the user's home counts as a per-user install. The plug-in folders are "lib" on
# every prefix, as hosts look for them (not the multiarch library folder GNUInstallDirs picks for
# /usr on Debian).

set(DOLM_CONTENT_DIR "${PROJECT_BINARY_DIR}/content")

# Folders are created with the usual modes, whatever the umask of the machine that installs or
# packages.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS dolm-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(DOLM_BUILD_PLUGIN)
    install(CODE "
        set(home \"\$ENV{HOME}\")
        set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
        if(home AND prefix MATCHES \"^\${home}/\")
            set(vst3_dest \"\${home}/.vst3\")
            set(lv2_dest \"\${home}/.lv2\")
        else()
            set(vst3_dest \"\${prefix}/lib/vst3\")
            set(lv2_dest \"\${prefix}/lib/lv2\")
        endif()
        file(INSTALL \"$<TARGET_GENEX_EVAL:Dolm_VST3,$<TARGET_PROPERTY:Dolm_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>\" DESTINATION \"\${vst3_dest}\" USE_SOURCE_PERMISSIONS)
        file(INSTALL \"$<TARGET_GENEX_EVAL:Dolm_LV2,$<TARGET_PROPERTY:Dolm_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>\" DESTINATION \"\${lv2_dest}\" USE_SOURCE_PERMISSIONS)
        # install(TARGETS) strips programs on request (cmake --install --strip, CPack); the
        # plug-ins' libraries are copied as files, so they are stripped here.
        if(CMAKE_INSTALL_DO_STRIP)
            file(GLOB_RECURSE plugin_libraries \"\$ENV{DESTDIR}\${vst3_dest}/Dolm.vst3/*.so\" \"\$ENV{DESTDIR}\${lv2_dest}/Dolm.lv2/*.so\")
            foreach(library IN LISTS plugin_libraries)
                execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${library}\" COMMAND_ERROR_IS_FATAL ANY)
            endforeach()
        endif()
    ")
    install(TARGETS Dolm_Standalone RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(DIRECTORY "${DOLM_CONTENT_DIR}/Morvellan" DESTINATION ${CMAKE_INSTALL_DATADIR} OPTIONAL)

# Desktop integration (cmake/DolmDesktop.cmake) and the icon in every size of the icon theme.
if(DOLM_BUILD_PLUGIN)
    install(FILES "${DOLM_LINUX_DIR}/${DOLM_APP_ID}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES "${DOLM_LINUX_DIR}/${DOLM_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
if(TARGET dolm_app_icon)
    foreach(size IN LISTS DOLM_APP_ICON_SIZES)
        install(FILES "${DOLM_APP_ICON_DIR}/app_icon_${size}.png" RENAME "${DOLM_APP_ID}.png"
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    install(FILES "${DOLM_APP_ICON_DIR}/app_icon.svg" RENAME "${DOLM_APP_ID}.svg"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
install(FILES ${DOLM_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${DOLM_LINUX_DIR}/copyright" "${DOLM_LINUX_DIR}/changelog.gz"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dolm)
