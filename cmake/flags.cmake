# Compiler and linker settings of the three flavours.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_OPTIMIZE_DEPENDENCIES ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# Every include is written from the root of the tree; generated files mirror it in the build folder.
include_directories(${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})

add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers -ffp-contract=off -fno-pie
                    -fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)
add_link_options(-no-pie)
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
    add_compile_options(-Wno-restrict) # GCC 12 sees overlaps in plain std::string concatenation.
endif()

set(SANITIZERS -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
if(VELMAR_FLAVOR STREQUAL image)
    add_compile_options(-O2 -g -fcf-protection=none)
elseif(VELMAR_FLAVOR STREQUAL host)
    add_compile_options(-Og -g1 -Wno-maybe-uninitialized -D_GLIBCXX_ASSERTIONS ${SANITIZERS})
    add_link_options(-fuse-ld=mold ${SANITIZERS})
    enable_testing()
    find_package(GTest REQUIRED)
    include(GoogleTest)
elseif(VELMAR_FLAVOR STREQUAL fuzz)
    add_compile_options(-O1 -gline-tables-only -w -D_GLIBCXX_ASSERTIONS -fsanitize=fuzzer-no-link ${SANITIZERS})
    add_link_options(-fuse-ld=mold ${SANITIZERS})
else()
    message(FATAL_ERROR "Unknown VELMAR_FLAVOR '${VELMAR_FLAVOR}'")
endif()
