# zelm_add_test(NAME SOURCES... LIBS... [NETWORK] [TIMEOUT seconds])
# A QtTest program run by CTest offscreen, with a private HOME and
# XDG folders. NETWORK tests open sockets: each runs in a network namespace of
# its own that holds only loopback (tests/support/netns-run), so broadcasts
# loop back to the fake peers and nothing leaves the machine. Because every
# such test has its own namespace, tests on the fixed ports 6038 and 6775 can
# still run in parallel.
set(ZELM_TEST_RUNNER ${CMAKE_SOURCE_DIR}/tests/support/run-test)
set(ZELM_NETNS_RUNNER ${CMAKE_SOURCE_DIR}/tests/support/netns-run)

function(zelm_add_test name)
    cmake_parse_arguments(ARG "NETWORK" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    if(ARG_NETWORK)
        add_test(NAME ${name}
                 COMMAND ${ZELM_NETNS_RUNNER} ${ZELM_TEST_RUNNER} $<TARGET_FILE:${name}>)
        set_tests_properties(${name} PROPERTIES LABELS network)
    else()
        add_test(NAME ${name} COMMAND ${ZELM_TEST_RUNNER} $<TARGET_FILE:${name}>)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZELM_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data")
endfunction()
