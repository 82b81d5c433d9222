# Test helpers. Windows tests run under Wine through the cross-compiling
# emulator: scripts/wine-run.sh runs an .exe in the build tree's own prefix.
include(GoogleTest)
if(WIN32)
  set(WINE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix of the test run")
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh")
endif()

# add_unit_test(name SOURCES ... LIBS ...): one GoogleTest program whose
# cases ctest lists one by one.
function(add_unit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "WINEPREFIX=${WINE_PREFIX}" LABELS unit)
endfunction()
