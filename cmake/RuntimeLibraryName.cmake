# quorvelle_runtime_library_name(<variable> <pkg prefix> <library>): the name the dynamic loader knows
# <library> by (its SONAME, as "libvips.so.42"), read from the file pkg_check_modules(<pkg prefix> ...)
# resolved, so code that opens the library while running asks for the one the linker would have used.
function(quorvelle_runtime_library_name variable prefix library)
    foreach(file IN LISTS ${prefix}_LINK_LIBRARIES)
        get_filename_component(name ${file} NAME)
        if(name MATCHES "^${library}\\.so")
            execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file}
                            OUTPUT_VARIABLE headers RESULT_VARIABLE failed ERROR_QUIET)
            if(failed OR NOT headers MATCHES "\n *SONAME +([^ \n]+)")
                message(FATAL_ERROR "No SONAME could be read from ${file}.")
            endif()
            set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
            # The package's Depends name these too: nothing links them, so dpkg-shlibdeps cannot see them.
            get_filename_component(folder ${file} DIRECTORY)
            set_property(GLOBAL APPEND PROPERTY QUORVELLE_OPENED_LIBRARIES ${folder}/${CMAKE_MATCH_1})
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "${library} is not among ${prefix}_LINK_LIBRARIES: ${${prefix}_LINK_LIBRARIES}")
endfunction()
