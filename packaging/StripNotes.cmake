# Run by CPack on its staging tree, after the programs were stripped: strip leaves the
# compiler's .comment and .note sections in, which only add bytes to an installed program.
# The programs, and any shared object the package may hold (none today).
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
file(GLOB_RECURSE modules "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/lib/*.so")
list(APPEND programs ${modules})
foreach(program ${programs})
    execute_process(
        COMMAND "${CPACK_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "strip failed on ${program}")
    endif()
endforeach()
