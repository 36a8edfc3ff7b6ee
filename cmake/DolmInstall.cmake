# Installation layout (Linux):
#   plug-ins   per-user prefix (~/.local):  ~/.vst3/Dolm.vst3, ~/.lv2/Dolm.lv2
#              system prefix (/usr/local):  <prefix>/lib/vst3/Dolm.vst3, <prefix>/lib/lv2/Dolm.lv2
#   content    <prefix>/share/Morvellan/Dolm (singer material, factory presets)
#   programs   <prefix>/bin/dolm-render, <prefix>/bin/Dolm (standalone)
# A prefix below the user's home counts as a per-user install.

set(DOLM_CONTENT_DIR "${PROJECT_BINARY_DIR}/content")

install(TARGETS dolm-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(DOLM_BUILD_PLUGIN)
    install(CODE "
        set(home \"\$ENV{HOME}\")
        set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
        if(home AND prefix MATCHES \"^\${home}/\")
            set(vst3_dest \"\${home}/.vst3\")
            set(lv2_dest \"\${home}/.lv2\")
        else()
            set(vst3_dest \"\${prefix}/${CMAKE_INSTALL_LIBDIR}/vst3\")
            set(lv2_dest \"\${prefix}/${CMAKE_INSTALL_LIBDIR}/lv2\")
        endif()
        file(INSTALL \"$<TARGET_GENEX_EVAL:Dolm_VST3,$<TARGET_PROPERTY:Dolm_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>\" DESTINATION \"\${vst3_dest}\" USE_SOURCE_PERMISSIONS)
        file(INSTALL \"$<TARGET_GENEX_EVAL:Dolm_LV2,$<TARGET_PROPERTY:Dolm_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>\" DESTINATION \"\${lv2_dest}\" USE_SOURCE_PERMISSIONS)
    ")
    install(TARGETS Dolm_Standalone RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(DIRECTORY "${DOLM_CONTENT_DIR}/Morvellan" DESTINATION ${CMAKE_INSTALL_DATADIR} OPTIONAL)
