# One folder is one subject and one target. Its CMakeLists.txt is a call of one of the functions here.

# Adds every folder with a CMakeLists.txt at or below the given ones.
function(velmar_add_folders)
    foreach(root IN LISTS ARGN)
        file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${root}/CMakeLists.txt)
        foreach(list IN LISTS lists)
            cmake_path(GET list PARENT_PATH folder)
            add_subdirectory(${folder})
        endforeach()
    endforeach()
endfunction()

# velmar_library(<name> [USES <target>...] [TEST_USES <target>...] [FUZZERS <name>...] [BENCHMARKS <name>...])
#
# The folder's sources become a static library. The sources in the same folder under tests/unit become
# <name>_test, tests/fuzz/<name>.cpp becomes fuzz_<name> and bench/host/<name>.cpp becomes bench_<name>.
# All three also link the fake machine and TEST_USES.
function(velmar_library name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "USES;TEST_USES;FUZZERS;BENCHMARKS")
    file(GLOB sources CONFIGURE_DEPENDS *.cpp)
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_USES})

    set(harness ${name} ${ARG_TEST_USES} fake_machine)
    if(VELMAR_FLAVOR STREQUAL host)
        velmar_unit_tests(${name} ${harness})
    elseif(VELMAR_FLAVOR STREQUAL fuzz)
        foreach(fuzzer IN LISTS ARG_FUZZERS)
            add_executable(fuzz_${fuzzer} EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tests/fuzz/${fuzzer}.cpp)
            target_link_libraries(fuzz_${fuzzer} PRIVATE ${harness} -fsanitize=fuzzer)
        endforeach()
    else()
        foreach(benchmark IN LISTS ARG_BENCHMARKS)
            add_executable(bench_${benchmark} EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/host/${benchmark}.cpp)
            target_link_libraries(bench_${benchmark} PRIVATE ${harness} benchmark_main benchmark)
        endforeach()
    endif()
endfunction()

function(velmar_unit_tests name)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/unit/${folder}/*.cpp)
    if(tests)
        add_executable(${name}_test ${tests})
        target_compile_options(${name}_test PRIVATE -O0) # Assertion macros are slow to optimise and gain nothing.
        target_link_libraries(${name}_test PRIVATE ${ARGN} test_main)
        gtest_discover_tests(${name}_test TEST_PREFIX ${name}. DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                             PROPERTIES TIMEOUT 600)
    endif()
endfunction()

# velmar_tool(<name> [USES <target>...]): the folder's sources become a host program that the build runs.
function(velmar_tool name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "USES")
    file(GLOB sources CONFIGURE_DEPENDS *.cpp)
    add_executable(${name} EXCLUDE_FROM_ALL ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_USES})
endfunction()
