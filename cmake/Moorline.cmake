# Compiler settings shared by every target of the project.
option(MOORLINE_WERROR "Treat warnings as errors" ON)
add_library(moorline_warnings INTERFACE)
target_compile_options(moorline_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(MOORLINE_WERROR)
    target_compile_options(moorline_warnings INTERFACE -Werror)
endif()
# GCC 12 reports false positives inside libstdc++'s std::string when it inlines concatenations
# at -O2 and above (GCC bugs 105329, 105651); these checks are left to the sanitizer build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(moorline_warnings INTERFACE -Wno-array-bounds -Wno-stringop-overflow
                           -Wno-stringop-overread -Wno-restrict)
endif()

if(MOORLINE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(MOORLINE_FUZZ)
    # Everything is instrumented for coverage; only the *_fuzz executables link libFuzzer's main.
    # Undefined behaviour stops the run like a crash does, so that a fuzz run that meets it
    # cannot end "clean".
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# moorline_test(NAME SOURCES... LIBS ...): one GoogleTest executable registered with ctest.
function(moorline_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    # Every program links one profile; tests print everything unless they name another.
    if(NOT T_LIBS MATCHES "moorline_profile_")
        list(APPEND T_LIBS moorline_profile_verbose)
    endif()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock moorline_test_main
                                          moorline_warnings)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # Tests find the programs and the source tree (fixtures) through these definitions.
    target_compile_definitions(${name} PRIVATE MOORLINE_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
                               MOORLINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # A test that calls GTEST_SKIP exits 0; ctest counts it as skipped, not passed, by the line
    # GoogleTest prints for it.
    set(properties SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    if(T_LABELS)
        list(APPEND properties LABELS "${T_LABELS}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()

# moorline_fuzz(NAME SOURCES... LIBS ... [MAX_LEN bytes] [DICT file]): a libFuzzer target when
# fuzzing is on; always a replay executable that runs every input in tests/fuzz/corpus/NAME as a
# ctest case. MAX_LEN (the largest input libFuzzer makes; its default is 4096 bytes) fits the
# files the target reads, DICT (in tests/fuzz/dict) gives their tokens; scripts/test passes both
# from build-fuzz/fuzz/NAME.flags.
function(moorline_fuzz name)
    cmake_parse_arguments(F "" "MAX_LEN;DICT" "SOURCES;LIBS" ${ARGN})
    if(NOT F_LIBS MATCHES "moorline_profile_")
        list(APPEND F_LIBS moorline_profile_verbose)
    endif()
    list(APPEND F_SOURCES ${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzLayout.cpp)
    list(APPEND F_LIBS moorline_testsupport)
    add_executable(${name}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/ReplayMain.cpp)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS} moorline_warnings)
    set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME fuzz_corpus_${name}
             COMMAND ${name}_replay ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
    if(MOORLINE_FUZZ)
        add_executable(${name}_fuzz ${F_SOURCES})
        target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${name}_fuzz PRIVATE ${F_LIBS})
        set_target_properties(${name}_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
        set(flags "")
        if(F_MAX_LEN)
            string(APPEND flags " -max_len=${F_MAX_LEN}")
        endif()
        if(F_DICT)
            string(APPEND flags " -dict=${PROJECT_SOURCE_DIR}/tests/fuzz/dict/${F_DICT}")
        endif()
        file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.flags "${flags}\n")
    endif()
endfunction()

include(GoogleTest)

# One precompiled header for the whole tree. nlohmann/json is parsed by most translation units;
# a precompiled header per target (about a hundred of them) cost as much to build as it saved,
# so every target that uses the foundation reuses the single one built here. A header
# precompiled with other options is refused (-Winvalid-pch), so only targets with the project's
# warning options share it, and not those built against Qt (they compile with -fPIC).
set(moorline_pch_source ${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeader.cpp)
function(moorline_add_precompiled_header)
    add_library(moorline_pch OBJECT ${moorline_pch_source})
    target_link_libraries(moorline_pch PRIVATE nlohmann_json::nlohmann_json moorline_warnings)
    target_precompile_headers(moorline_pch PRIVATE <nlohmann/json.hpp> <string> <vector>
                              <optional>)
endfunction()

# Sets MOORLINE_LINKS_<target> to USES_COMMON, QT or NONE: what the target's link closure
# within the project holds (Qt wins).
function(moorline_link_closure target)
    if(DEFINED MOORLINE_LINKS_${target})
        return()
    endif()
    set(kind NONE)
    if(target STREQUAL "moorline_common")
        set(kind USES_COMMON)
    endif()
    get_target_property(type ${target} TYPE)
    set(items)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${target} LINK_LIBRARIES)
        if(direct)
            list(APPEND items ${direct})
        endif()
    endif()
    get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
    if(iface)
        list(APPEND items ${iface})
    endif()
    foreach(item ${items})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(item MATCHES "^Qt6?::")
            set(kind QT)
        elseif(TARGET ${item})
            get_target_property(imported ${item} IMPORTED)
            if(NOT imported)
                moorline_link_closure(${item})
                if(MOORLINE_LINKS_${item} STREQUAL "QT")
                    set(kind QT)
                elseif(MOORLINE_LINKS_${item} STREQUAL "USES_COMMON" AND kind STREQUAL "NONE")
                    set(kind USES_COMMON)
                endif()
            endif()
        endif()
    endforeach()
    set(MOORLINE_LINKS_${target} ${kind} CACHE INTERNAL "")
endfunction()

function(moorline_collect_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        moorline_collect_targets(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once, after every target is defined.
function(moorline_share_precompiled_header)
    moorline_collect_targets(${PROJECT_SOURCE_DIR} targets)
    foreach(target ${targets})
        unset(MOORLINE_LINKS_${target} CACHE)
    endforeach()
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(target STREQUAL "moorline_pch" OR NOT type MATCHES
                                              "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
            continue()
        endif()
        moorline_link_closure(${target})
        get_target_property(direct ${target} LINK_LIBRARIES)
        if(MOORLINE_LINKS_${target} STREQUAL "USES_COMMON" AND direct MATCHES "moorline_warnings")
            target_precompile_headers(${target} REUSE_FROM moorline_pch)
        endif()
    endforeach()
endfunction()
