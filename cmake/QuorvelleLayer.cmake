# One static library per layer folder; every .cpp below the folder belongs to it, so adding a file
# needs no build edit. Headers are included as "core/files/InputFile.h" from the repository root.
# LINKS are the layers and libraries a layer's headers expose; PRIVATE_LINKS stay inside the layer.
function(quorvelle_layer name)
    cmake_parse_arguments(ARG "" "" "LINKS;PRIVATE_LINKS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# One test program per layer from tests/<layer>/**/*.cpp; WIDGETS gives it the widget test main.
function(quorvelle_layer_tests layer)
    cmake_parse_arguments(ARG "WIDGETS" "" "LINKS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp)
    if(NOT sources)
        return()
    endif()
    set(target quorvelle_${layer}_tests)
    add_executable(${target} ${sources})
    if(ARG_WIDGETS)
        set(test_main quorvelle_widget_test_main)
    else()
        set(test_main quorvelle_test_main)
    endif()
    target_link_libraries(${target} PRIVATE ${test_main} quorvelle_test_support ${ARG_LINKS} GTest::gtest GTest::gmock)
    # A layer's shared test helpers sit at the top of its test folder.
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${layer})
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    add_dependencies(${target} quorvelle_test_prefix)
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QUORVELLE_TEST_PREFIX=${QUORVELLE_TEST_PREFIX_DIR};QT_QPA_PLATFORM=offscreen"
                   TIMEOUT 120)
endfunction()
