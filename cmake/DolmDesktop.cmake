# The desktop's side of the product, made from the readable sources in assets/linux:
#   com.morvellan.dolm.desktop        the application menu's entry for the Standalone
#   com.morvellan.dolm.metainfo.xml   its description for software centres (AppStream)
#   Dolm.1.gz, dolm-render.1.gz       manual pages, from Markdown by go-md2man
#   copyright, changelog.gz           the package's licence file and changelog
# The icon they name is rendered by tools/artgen (cmake/DolmResources.cmake). The version comes
# from project(); the release date from the newest entry of assets/linux/changelog, whose version
# must be the project's.

set(DOLM_APP_ID com.morvellan.dolm)
set(DOLM_LINUX_SOURCES "${PROJECT_SOURCE_DIR}/assets/linux")
set(DOLM_LINUX_DIR "${PROJECT_BINARY_DIR}/linux")
file(MAKE_DIRECTORY "${DOLM_LINUX_DIR}")

# The changelog's newest entry: "dolm (<version>) ..." and " -- <maintainer>  <RFC 2822 date>".
file(STRINGS "${DOLM_LINUX_SOURCES}/changelog" changelog_lines)
list(GET changelog_lines 0 changelog_head)
string(REGEX REPLACE "^dolm \\(([^)]*)\\).*" "\\1" DOLM_CHANGELOG_VERSION "${changelog_head}")
if(NOT DOLM_CHANGELOG_VERSION STREQUAL PROJECT_VERSION)
    message(WARNING "assets/linux/changelog starts with version ${DOLM_CHANGELOG_VERSION}, the project is "
                    "${PROJECT_VERSION}: add an entry for this version before packaging it")
endif()
list(FILTER changelog_lines INCLUDE REGEX "^ -- ")
list(GET changelog_lines 0 changelog_trailer)
string(REGEX MATCH "^ -- (.*>)  [A-Za-z]+, ([0-9]+) ([A-Za-z]+) ([0-9]+)" matched "${changelog_trailer}")
set(DOLM_PACKAGE_MAINTAINER "${CMAKE_MATCH_1}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_3}" month_index)
math(EXPR month "${month_index} + 1" OUTPUT_FORMAT DECIMAL)
string(LENGTH "${month}" month_digits)
string(LENGTH "${CMAKE_MATCH_2}" day_digits)
set(month_text "${month}")
set(day_text "${CMAKE_MATCH_2}")
if(month_digits EQUAL 1)
    set(month_text "0${month}")
endif()
if(day_digits EQUAL 1)
    set(day_text "0${day_text}")
endif()
set(DOLM_RELEASE_DATE "${CMAKE_MATCH_4}-${month_text}-${day_text}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${DOLM_LINUX_SOURCES}/changelog")

configure_file("${DOLM_LINUX_SOURCES}/${DOLM_APP_ID}.desktop.in" "${DOLM_LINUX_DIR}/${DOLM_APP_ID}.desktop" @ONLY)
configure_file("${DOLM_LINUX_SOURCES}/${DOLM_APP_ID}.metainfo.xml.in" "${DOLM_LINUX_DIR}/${DOLM_APP_ID}.metainfo.xml" @ONLY)

# The licence file: the written part, then the typefaces' licence in the copyright format's
# layout (text lines indented by one space, empty lines as " .").
file(READ "${DOLM_LINUX_SOURCES}/copyright" copyright_text)
file(STRINGS "${PROJECT_SOURCE_DIR}/assets/fonts/OFL.txt" ofl_lines)
string(APPEND copyright_text "\nLicense: OFL-1.1\n")
foreach(line IN LISTS ofl_lines)
    if(line STREQUAL "")
        string(APPEND copyright_text " .\n")
    else()
        string(APPEND copyright_text " ${line}\n")
    endif()
endforeach()
file(CONFIGURE OUTPUT "${DOLM_LINUX_DIR}/copyright" CONTENT "${copyright_text}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${DOLM_LINUX_SOURCES}/copyright" "${PROJECT_SOURCE_DIR}/assets/fonts/OFL.txt")

# Compressed as Debian wants documentation: gzip -9 without a name or time stamp.
set(DOLM_LINUX_DOCS "${DOLM_LINUX_DIR}/changelog.gz")
add_custom_command(OUTPUT "${DOLM_LINUX_DIR}/changelog.gz"
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" "${DOLM_LINUX_SOURCES}/changelog" "${DOLM_LINUX_DIR}/changelog.gz"
    DEPENDS "${DOLM_LINUX_SOURCES}/changelog"
    VERBATIM)

find_program(DOLM_GO_MD2MAN go-md2man)
set(DOLM_MAN_PAGES)
if(DOLM_GO_MD2MAN)
    foreach(page Dolm dolm-render)
        configure_file("${DOLM_LINUX_SOURCES}/${page}.1.md" "${DOLM_LINUX_DIR}/${page}.1.md" @ONLY)
        add_custom_command(OUTPUT "${DOLM_LINUX_DIR}/${page}.1.gz"
            COMMAND sh -c "\"$0\" -in \"$1\" | gzip -9n > \"$2\"" "${DOLM_GO_MD2MAN}"
                    "${DOLM_LINUX_DIR}/${page}.1.md" "${DOLM_LINUX_DIR}/${page}.1.gz"
            DEPENDS "${DOLM_LINUX_DIR}/${page}.1.md"
            COMMENT "Manual page ${page}(1)"
            VERBATIM)
        list(APPEND DOLM_MAN_PAGES "${DOLM_LINUX_DIR}/${page}.1.gz")
    endforeach()
else()
    message(STATUS "go-md2man not found (scripts/deps.sh installs it): no manual pages")
endif()
add_custom_target(dolm_desktop_files ALL DEPENDS ${DOLM_LINUX_DOCS} ${DOLM_MAN_PAGES})
if(TARGET dolm_app_icon)
    add_dependencies(dolm_desktop_files dolm_app_icon)
endif()
