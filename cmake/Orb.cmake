# Build helpers shared by every folder.
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/OrbResources.cmake)

# GoogleTest: the packaged library natively; built from the packaged source for i386.
macro(orb_find_test_frameworks)
    find_package(Threads REQUIRED)
    if(NOT ORB_TESTS)
        # A tree for running the programs only: no test frameworks.
    elseif(ORB_I386)
        set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
        set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
        add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
        if(NOT TARGET GTest::gtest_main)
            add_library(GTest::gtest ALIAS gtest)
            add_library(GTest::gtest_main ALIAS gtest_main)
            add_library(GTest::gmock ALIAS gmock)
        endif()
    else()
        find_package(GTest REQUIRED)
        find_package(benchmark REQUIRED)
    endif()
endmacro()

# orb_add_subdirectories(DIR...): adds the folders that have a CMakeLists.txt, so that a folder
# joins the build by carrying one.
# Without ORB_TESTS (a tree for running the programs only) the tests and benchmarks are left out.
function(orb_add_subdirectories)
    foreach(dir IN LISTS ARGN)
        if(NOT ORB_TESTS AND dir MATCHES "^(tests|bench|testing)$")
            continue()
        endif()
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            add_subdirectory(${dir})
        endif()
    endforeach()
endfunction()

# orb_test(NAME SOURCES src... [LIBS lib...] [ENV VAR=VALUE...] [LOCK RESOURCE]): one GoogleTest program whose cases
# ctest lists one by one. Cases run in parallel, so each makes its own ORB_ROOT (testing/TempRoot.h).
function(orb_test name)
    cmake_parse_arguments(T "" "LOCK" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} orb_testing GTest::gmock GTest::gtest_main Threads::Threads)
    # The variables are set by running the cases through "cmake -E env": the ENVIRONMENT test property
    # would keep only the first of several, as gtest_discover_tests splits its property values.
    if(T_ENV)
        set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${T_ENV})
    endif()
    # LOCK names a resource the cases share with other tests (ctest runs them one at a time).
    if(T_LOCK)
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES RESOURCE_LOCK ${T_LOCK})
    else()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    endif()
endfunction()

# orb_bench_release(TARGET): the timed code of a benchmark is optimised and without assertions whatever
# the tree's build type, so that its figures are release figures.
function(orb_bench_release target)
    target_compile_options(${target} PRIVATE -O2)
    target_compile_definitions(${target} PRIVATE NDEBUG)
endfunction()

# orb_bench(NAME SOURCES src... [LIBS lib...]): one Google Benchmark program (native tree only).
function(orb_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    if(ORB_I386)
        return()
    endif()
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
    orb_bench_release(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# orb_relocate_tree_paths(): every definition of a target that names a path below the build tree or the
# checkout ("${CMAKE_BINARY_DIR}/x", $<TARGET_FILE:t>, a resource's ORB_FILE) becomes
# orbtest::BuildTreePath("x") or orbtest::SourceTreePath("x") (testing/TreePaths.h), resolved when the
# program runs. Objects then do not depend on where the checkout lies, and the compiler cache serves a
# clone in any folder. Called once, after every folder was added.
function(orb_relocate_tree_paths)
    set(pending ${CMAKE_SOURCE_DIR})
    set(targets "")
    while(pending)
        list(POP_FRONT pending dir)
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        list(APPEND pending ${subdirs})
        list(APPEND targets ${here})
    endwhile()
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        get_target_property(definitions ${target} COMPILE_DEFINITIONS)
        if(NOT definitions)
            continue()
        endif()
        set(relocated "")
        set(changed FALSE)
        foreach(definition IN LISTS definitions)
            if(definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=\"(.*)\"$")
                set(name ${CMAKE_MATCH_1})
                set(value ${CMAKE_MATCH_2})
                string(FIND "${value}" "${CMAKE_BINARY_DIR}/" in_build)
                string(FIND "${value}" "${CMAKE_SOURCE_DIR}/" in_source)
                if(value STREQUAL CMAKE_BINARY_DIR OR in_build EQUAL 0)
                    file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} ${value})
                    set(definition "${name}=orbtest::BuildTreePath(\"${relative}\")")
                    set(changed TRUE)
                elseif(value STREQUAL CMAKE_SOURCE_DIR OR in_source EQUAL 0)
                    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${value})
                    set(definition "${name}=orbtest::SourceTreePath(\"${relative}\")")
                    set(changed TRUE)
                elseif(value MATCHES "^\\$<TARGET_FILE(_DIR)?:[^>]+>$" OR value MATCHES "^\\$<TARGET_PROPERTY:[^,>]+,ORB_FILE>$")
                    set(definition
                        "${name}=orbtest::BuildTreePath(\"$<PATH:RELATIVE_PATH,${value},${CMAKE_BINARY_DIR}>\")")
                    set(changed TRUE)
                endif()
            endif()
            list(APPEND relocated "${definition}")
        endforeach()
        if(changed AND NOT target STREQUAL "orb_testing")
            set_target_properties(${target} PROPERTIES COMPILE_DEFINITIONS "${relocated}")
            target_compile_options(${target} PRIVATE -include testing/TreePaths.h)
            set_property(TARGET ${target} APPEND PROPERTY LINK_LIBRARIES orb_testing)
            if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
                set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_LIBRARIES orb_testing)
            endif()
        endif()
    endforeach()
endfunction()
