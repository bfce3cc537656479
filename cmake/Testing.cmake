# Helpers shared by every test directory.

# veld_add_gtest(NAME SOURCES src... [LIBS lib...] [LABELS label...])
# A GoogleTest executable whose cases are registered one by one with CTest.
function(veld_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_LABELS}" ${T_PROPERTIES})
endfunction()

# veld_add_fuzzer(NAME SOURCES src... [LIBS lib...] [SEEDS dir] [SEED_TARGET exe]
#                 [SECONDS n] [MAX_LEN n])
# Built only in the fuzz build; CTest runs it for a bounded time and fails on a finding.
# SEED_TARGET names an executable that is run first as `exe DIR` to write seed inputs.
function(veld_add_fuzzer name)
  cmake_parse_arguments(F "" "SEEDS;SECONDS;MAX_LEN;SEED_TARGET" "SOURCES;LIBS" ${ARGN})
  if(NOT VELD_FUZZ)
    return()
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS 60)
  endif()
  if(NOT F_MAX_LEN)
    set(F_MAX_LEN 65536)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  if(F_SEED_TARGET)
    set(F_SEEDS ${CMAKE_CURRENT_BINARY_DIR}/${name}-seeds)
    add_test(NAME ${name}_seeds COMMAND $<TARGET_FILE:${F_SEED_TARGET}> ${F_SEEDS})
    set_tests_properties(${name}_seeds PROPERTIES FIXTURES_SETUP ${name}_seeds LABELS "fuzz")
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
            $<TARGET_FILE:${name}> -max_total_time=${F_SECONDS} -max_len=${F_MAX_LEN}
            -print_final_stats=1 -rss_limit_mb=4096 ${corpus} ${F_SEEDS})
  set_tests_properties(${name} PROPERTIES LABELS "fuzz" TIMEOUT 600)
  if(F_SEED_TARGET)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${name}_seeds)
  endif()
  file(MAKE_DIRECTORY ${corpus})
endfunction()
