# dolm_add_subsystem(<name> [DEPENDS <libs>...])
# Builds src/<name>/ (recursively) as the static library dolm_<name>. Headers are included from
# src/ by path, e.g. #include "dsp/Vec4.h".
function(dolm_add_subsystem name)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/src/${name}/*.cpp"
        "${PROJECT_SOURCE_DIR}/src/${name}/*.h")
    set(target dolm_${name})
    if(NOT sources MATCHES "\\.cpp")
        # Nothing to compile (yet): a header-only subsystem.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${target} INTERFACE dolm_framework ${ARG_DEPENDS})
        return()
    endif()
    add_library(${target} STATIC ${sources})
    set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target} PUBLIC dolm_framework ${ARG_DEPENDS})
    target_compile_options(${target} PRIVATE ${DOLM_WARNING_FLAGS})
endfunction()
