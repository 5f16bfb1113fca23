# programator_test(<name> <level> <sources...>)
# level: unit (core only, no GUI), gui (widgets, offscreen), e2e (widgets + devsim on a pty).
# The level becomes the test's label, whatever folder the test sits in.
# Without PROGRAMATOR_UNIX_TOOLS there is no simulator, and the e2e tests are left out.
function(programator_test name level)
    if(level STREQUAL "e2e" AND NOT PROGRAMATOR_UNIX_TOOLS)
        return()
    endif()
    add_executable(${name} ${ARGN})
    add_test(NAME ${name} COMMAND ${name})
    # Whatever the programs under test record in the user's data folder (the history, its
    # spool) lands in the build tree, not in the home of whoever runs the tests.
    set(data_home "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/tests/data-home")
    if(level STREQUAL "unit")
        target_link_libraries(${name} PRIVATE programator_testsupport_core)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${data_home}" LABELS unit)
        return()
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${data_home}")
    # Windows and tools run by a test record nothing into the user's own history, even when the
    # user's environment names a store (a server the workshop shares, say).
    target_link_libraries(${name} PRIVATE programator_testsupport_nohistory)
    if(level STREQUAL "e2e")
        target_link_libraries(${name} PRIVATE programator_testsupport_devsim)
        set_tests_properties(${name} PROPERTIES LABELS e2e TIMEOUT 600)
        add_dependencies(${name} programator-devsim)
    else()
        target_link_libraries(${name} PRIVATE programator_testsupport_ui)
        set_tests_properties(${name} PROPERTIES LABELS gui)
    endif()
endfunction()
