# Helpers shared by every folder's CMakeLists.txt.

# zd_library(NAME SOURCES... [DEPS libs...]): one library per source folder. Static in the
# release build the programs ship from; shared in the sanitized build, where every one of the
# hundred-odd test programs would otherwise carry its own instrumented copy of the engine.
if(ZD_SANITIZE)
  set(ZD_LIBRARY_TYPE SHARED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
else()
  set(ZD_LIBRARY_TYPE STATIC)
endif()
function(zd_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} ${ZD_LIBRARY_TYPE} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# zd_test(NAME SOURCES... [DEPS libs...]): one GoogleTest suite, registered with CTest.
# Every suite links zd_test_main, which installs the headless backend and pins the locale.
function(zd_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zd_test_main GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Listing a suite's tests starts a sanitized binary; a busy machine can take seconds for it.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES ENVIRONMENT "ZD_TEST_TMP=${CMAKE_BINARY_DIR}/test_tmp")
endfunction()
