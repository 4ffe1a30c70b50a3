# Helpers that give every tolvan library and test the same shape.

function(tolvan_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(TOLVAN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Every executable: in a sanitizer build, LeakSanitizer's suppressions for
# system libraries (cmake/lsan.supp) are compiled in, and libraries stay loaded
# until exit so the leak check can name them (cmake/lsan_hooks.cpp); in a
# ThreadSanitizer build, its suppressions for system libraries (cmake/tsan.supp,
# cmake/tsan_hooks.cpp). The program started by hand, the tests and the programs
# they start all check the same way, without any environment.
function(tolvan_sanitizer_hooks target)
  if(TARGET tolvan_lsan_hooks)
    target_link_libraries(${target} PRIVATE tolvan_lsan_hooks)
    # Exported, so libraries loaded later (Mesa's driver loader) call ours.
    target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
  endif()
  if(TARGET tolvan_tsan_hooks)
    target_link_libraries(${target} PRIVATE tolvan_tsan_hooks)
  endif()
endfunction()

# tolvan_library(<name> [SOURCES ...] [DEPS ...])
# One static library per source folder, target tolvan_<name> (alias tolvan::<name>).
# Headers are included from src/, as "<folder>/<file>.h". A folder without
# sources yet is an interface library, so dependents can already name it.
function(tolvan_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  set(target tolvan_${name})
  if(A_SOURCES)
    add_library(${target} STATIC ${A_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${A_DEPS})
    tolvan_warnings(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
  add_library(tolvan::${name} ALIAS ${target})
endfunction()

# tolvan_test(<name> SOURCES ... [DEPS ...] [LABEL <label>] [RUN_SERIAL])
# One GoogleTest executable per library, test_<name>, labelled <name> (or <label>)
# in CTest. A label is one word: the discovered tests' properties cannot carry a
# list, and `ctest -L` takes a regular expression, so `-L app` also runs app-model.
# Tests that need a display read DISPLAY from the environment (scripts/test.sh
# starts Xvfb when there is none). Every test program links the shared helpers
# (tests/support), whose main runs the tests in the tests' git environment.
function(tolvan_test name)
  cmake_parse_arguments(A "RUN_SERIAL" "LABEL" "SOURCES;DEPS" ${ARGN})
  set(target test_${name})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE tolvan::${name} ${A_DEPS} tolvan_test_support GTest::gmock)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    TOLVAN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TOLVAN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  tolvan_warnings(${target})
  tolvan_sanitizer_hooks(${target})
  set(label ${name})
  if(A_LABEL)
    set(label ${A_LABEL})
  endif()
  set(props LABELS ${label})
  if(A_RUN_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES ${props} TIMEOUT 300)
endfunction()

# tolvan_fuzz(<name> SOURCES ... [DEPS ...])
# One libFuzzer target per reader of outside input, fuzz_<name>, built only with
# TOLVAN_FUZZ. Its seed inputs are fuzz/corpus/<name>/; scripts/fuzz.sh runs it.
function(tolvan_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  set(target fuzz_${name})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_DEPS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  tolvan_warnings(${target})
  tolvan_sanitizer_hooks(${target})
  add_dependencies(fuzz_targets ${target})
endfunction()
