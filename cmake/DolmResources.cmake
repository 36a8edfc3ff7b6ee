# Embedded resources. Every resource is produced at build time from a readable source:
#  - assets/resources/<name>.<ext>.txt  -> <name>.<ext> by dolm-resgen (numbers to little-endian words)
#  - files listed in DOLM_GENERATED_RESOURCES by their own generators (tools/)
#  - fonts committed as they are (assets/fonts)
# JUCE's binary-data builder names each resource after its file name with '.' turned into '_'.

set(DOLM_RESOURCE_DIR "${PROJECT_BINARY_DIR}/resources")
file(MAKE_DIRECTORY "${DOLM_RESOURCE_DIR}")

file(GLOB DOLM_RESOURCE_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/resources/*.txt")
set(DOLM_RESOURCE_FILES)
foreach(src IN LISTS DOLM_RESOURCE_SOURCES)
    get_filename_component(fname "${src}" NAME)
    string(REGEX REPLACE "\\.txt$" "" outname "${fname}")
    set(out "${DOLM_RESOURCE_DIR}/${outname}")
    add_custom_command(OUTPUT "${out}"
        COMMAND dolm-resgen "${src}" "${out}"
        DEPENDS dolm-resgen "${src}"
        COMMENT "Resource ${outname}"
        VERBATIM)
    list(APPEND DOLM_RESOURCE_FILES "${out}")
endforeach()

list(APPEND DOLM_RESOURCE_FILES
    "${PROJECT_SOURCE_DIR}/assets/fonts/OverpassRegular.ttf"
    "${PROJECT_SOURCE_DIR}/assets/fonts/OverpassSemiBold.ttf"
    "${PROJECT_SOURCE_DIR}/assets/fonts/OverpassMonoSemiBold.ttf")

# Generators in tools/ append their outputs (with the custom commands that make them) here.
set(DOLM_GENERATED_RESOURCES "" CACHE INTERNAL "")

# Room impulse responses, synthesised by tools/irgen.
set(DOLM_ROOM_NAMES home_office bright_room large_room studio small_booth)
set(DOLM_ROOM_FILES)
foreach(room IN LISTS DOLM_ROOM_NAMES)
    list(APPEND DOLM_ROOM_FILES "${DOLM_RESOURCE_DIR}/${room}.wav")
endforeach()
if(TARGET dolm-irgen)
    add_custom_command(OUTPUT ${DOLM_ROOM_FILES}
        COMMAND dolm-irgen "${DOLM_RESOURCE_DIR}"
        DEPENDS dolm-irgen
        COMMENT "Synthesising room impulse responses"
        VERBATIM)
    list(APPEND DOLM_RESOURCE_FILES ${DOLM_ROOM_FILES})
endif()

# Editor artwork, rendered by tools/artgen from assets/art: every image of the artwork catalogue
# as <name>.png (design size) and <name>2x.png (double size), embedded as <name>_png and
# <name>2x_png.
if(TARGET dolm-artgen)
    set(DOLM_ART_CATALOGUE "${PROJECT_SOURCE_DIR}/src/editor/ArtworkCatalogue.h")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${DOLM_ART_CATALOGUE}")
    file(STRINGS "${DOLM_ART_CATALOGUE}" art_rows REGEX "^ *{ \"[A-Za-z0-9_]+\", [0-9]+, [0-9]+ },")
    set(DOLM_ART_FILES)
    foreach(row IN LISTS art_rows)
        string(REGEX REPLACE "^ *{ \"([A-Za-z0-9_]+)\".*" "\\1" art_name "${row}")
        list(APPEND DOLM_ART_FILES "${DOLM_RESOURCE_DIR}/art/${art_name}.png"
                                   "${DOLM_RESOURCE_DIR}/art/${art_name}2x.png")
    endforeach()
    file(GLOB DOLM_ART_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/art/*")
    # In sanitizer builds the generator is instrumented too; the framework's process-lifetime
    # singletons must not fail the build as leaks, and reports must not turn into an exit code.
    add_custom_command(OUTPUT ${DOLM_ART_FILES}
        COMMAND "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0 TSAN_OPTIONS=exitcode=0
                $<TARGET_FILE:dolm-artgen> render "${PROJECT_SOURCE_DIR}/assets/art"
                "${PROJECT_SOURCE_DIR}/assets/fonts" "${DOLM_RESOURCE_DIR}/art"
        DEPENDS dolm-artgen ${DOLM_ART_SOURCES} "${DOLM_ART_CATALOGUE}"
        COMMENT "Rendering the editor artwork"
        VERBATIM)
    list(APPEND DOLM_RESOURCE_FILES ${DOLM_ART_FILES})
endif()

# The application icon, rendered by tools/artgen from assets/art/app_icon.svg: app_icon_<size>.png
# for each size the generator lists (appIconSizes in tools/artgen/AppIcon.h) and the filled-in
# app_icon.svg, installed into the icon theme (cmake/DolmInstall.cmake); the 64 px image is
# embedded as app_icon_64_png for the Standalone's window.
set(DOLM_APP_ICON_DIR "${DOLM_RESOURCE_DIR}/icon")
set(DOLM_APP_ICON_HEADER "${PROJECT_SOURCE_DIR}/tools/artgen/AppIcon.h")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${DOLM_APP_ICON_HEADER}")
file(STRINGS "${DOLM_APP_ICON_HEADER}" icon_sizes_line REGEX "appIconSizes\\[\\] = {")
string(REGEX MATCHALL "[0-9]+" DOLM_APP_ICON_SIZES "${icon_sizes_line}")
set(DOLM_APP_ICON_FILES "${DOLM_APP_ICON_DIR}/app_icon.svg")
foreach(size IN LISTS DOLM_APP_ICON_SIZES)
    list(APPEND DOLM_APP_ICON_FILES "${DOLM_APP_ICON_DIR}/app_icon_${size}.png")
endforeach()
if(TARGET dolm-artgen)
    add_custom_command(OUTPUT ${DOLM_APP_ICON_FILES}
        COMMAND "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0 TSAN_OPTIONS=exitcode=0
                $<TARGET_FILE:dolm-artgen> icon "${PROJECT_SOURCE_DIR}/assets/art" "${DOLM_APP_ICON_DIR}"
        DEPENDS dolm-artgen "${PROJECT_SOURCE_DIR}/assets/art/app_icon.svg" "${PROJECT_SOURCE_DIR}/assets/art/palette.txt"
        COMMENT "Rendering the application icon"
        VERBATIM)
    add_custom_target(dolm_app_icon DEPENDS ${DOLM_APP_ICON_FILES})
    list(APPEND DOLM_RESOURCE_FILES "${DOLM_APP_ICON_DIR}/app_icon_64.png")
endif()

# Like juce_add_binary_data (same generator, same names and lookup), but the inputs may be produced
# by the build itself, and the table is regenerated whenever one of them changes.
function(dolm_add_binary_data target)
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/binarydata_${target}")
    file(MAKE_DIRECTORY "${folder}")
    list(LENGTH ARGN count)
    set(outputs "${folder}/BinaryData.h")
    foreach(index RANGE 1 ${count})
        list(APPEND outputs "${folder}/BinaryData${index}.cpp")
    endforeach()
    string(REPLACE ";" "\n" listing "${ARGN}")
    file(WRITE "${folder}/input_file_list" "${listing}\n")
    add_custom_command(OUTPUT ${outputs}
        COMMAND juce::juceaide binarydata BinaryData BinaryData.h "${folder}" "${folder}/input_file_list"
        DEPENDS ${ARGN} "${folder}/input_file_list"
        COMMENT "Embedding ${count} resources"
        VERBATIM)
    add_library(${target} STATIC ${outputs})
    target_include_directories(${target} INTERFACE "${folder}")
    target_compile_definitions(${target} INTERFACE JUCE_TARGET_HAS_BINARY_DATA=1)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
endfunction()

dolm_add_binary_data(dolm_binary_data ${DOLM_RESOURCE_FILES})
if(TARGET dolm_app_icon)
    # The icon's rule belongs to dolm_app_icon; built first, it is not run a second time here.
    add_dependencies(dolm_binary_data dolm_app_icon)
endif()
