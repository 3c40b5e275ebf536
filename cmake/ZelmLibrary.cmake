# zelm_shared_library(NAME SOURCES... QT Core Network ...)
# One of the three shared libraries: version 0.1.0, SONAME lib<NAME>.so.0,
# linking only Qt and the C library. Headers are found through the library's
# own folder. Installed with the program.
function(zelm_shared_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;QT" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES
        VERSION 0.1.0
        SOVERSION 0
        CXX_VISIBILITY_PRESET default)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(component IN LISTS ARG_QT)
        target_link_libraries(${name} PUBLIC Qt6::${component})
    endforeach()
    # Installed into <prefix>/lib, which the program's $ORIGIN/../lib RPATH
    # names; no headers or development links: only the program uses them.
    install(TARGETS ${name} LIBRARY DESTINATION lib NAMELINK_SKIP)
endfunction()
