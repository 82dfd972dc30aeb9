# Helpers shared by every folder's CMakeLists.txt.

# zd_folder(FOLDER [USES folders...] [FILE name USES folders...]...): adds a source folder of
# src. The USES lists are the graph of which folder may include which: a folder uses the folders
# it names (declared on lines before it) and all those use, and a FILE of it named here uses
# more. CMake ignores them; the include-layer test (tests/layers) holds every file to them.
macro(zd_folder folder)
  add_subdirectory(${folder})
endmacro()

# zd_library(NAME SOURCES... [DEPS PUBLIC libs... PRIVATE libs...]): one library per source
# folder. A dependency is PUBLIC when the library's headers include it, so that whoever uses
# those headers gets it too, and PRIVATE otherwise: programs and tests list the libraries they
# call themselves (the include-layer test checks both kinds). Static in the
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
    list(GET ARG_DEPS 0 first)
    if(NOT first MATCHES "^(PUBLIC|PRIVATE)$")
      message(FATAL_ERROR "zd_library(${name}): DEPS start with PUBLIC or PRIVATE")
    endif()
    target_link_libraries(${name} ${ARG_DEPS})
  endif()
endfunction()

# zd_test(NAME SOURCES... [DEPS libs...]): one GoogleTest suite, registered with CTest.
# Every suite links zd_test_main, which installs the headless backend and pins the locale.
# CTest runs each suite as one test: a sanitized program takes about half a second of processor
# time to start, which for some 1,700 cases started one by one is more than the cases take. With
# -DZD_TEST_CASES=ON every case is a test of its own instead (ctest -R on a case's name).
option(ZD_TEST_CASES "Register every test case with CTest instead of every suite" OFF)
function(zd_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zd_test_main GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  if(ZD_TEST_CASES)
    # Listing a suite's tests starts a sanitized binary; a busy machine can take seconds for it.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES ENVIRONMENT "ZD_TEST_TMP=${CMAKE_BINARY_DIR}/test_tmp")
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "ZD_TEST_TMP=${CMAKE_BINARY_DIR}/test_tmp")
  endif()
endfunction()

# zd_help(NAME PROGRAM_DIR COMMENT): compiles the pages of the calling help folder, with their
# project NAME.hhp, into PROGRAM_DIR/NAME.chm beside the program; the target is NAME_help.
# chmcmd reads the pages beside its project and writes into the folder it runs in: it works on a
# copy of the pages in the build folder, and a failed compile leaves no old file to install.
function(zd_help name program_dir comment)
  find_program(CHMCMD chmcmd REQUIRED)
  file(GLOB help_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.htm
       ${CMAKE_CURRENT_SOURCE_DIR}/*.css ${CMAKE_CURRENT_SOURCE_DIR}/${name}.*)
  set(help_work ${CMAKE_CURRENT_BINARY_DIR}/pages)
  set(help_file ${program_dir}/${name}.chm)
  add_custom_command(
    OUTPUT ${help_file}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${help_work} ${name}.chm
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR} ${help_work}
    COMMAND ${CHMCMD} --no-html-scan pages/${name}.hhp
    COMMAND ${CMAKE_COMMAND} -E copy ${name}.chm ${help_file}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DEPENDS ${help_sources}
    COMMENT ${comment}
    VERBATIM)
  add_custom_target(${name}_help DEPENDS ${help_file})
endfunction()
