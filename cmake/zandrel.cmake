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

# The sanitized build is the one CI compiles, and most of its time went into reading the same
# headers and compiling the same inline code again for every file of the tests. There the test
# programs and their support libraries compile their sources in batches (unity builds of
# ZD_UNITY_BATCH files), and the test programs share one precompiled header of GoogleTest and the
# standard library (zd_test_main's). Names local to a test file must differ from those of the
# other files of its program. The release build compiles every file on its own, so a file that
# leans on another's includes still fails there.
if(ZD_SANITIZE)
  option(ZD_UNITY_BUILD "Compile the sanitized build in batches with a precompiled test header" ON)
  set(ZD_UNITY_BATCH 8 CACHE STRING "Source files a unity batch holds at most")
else()
  set(ZD_UNITY_BUILD OFF)
endif()

# zd_unity(TARGET): compiles the target's sources in batches when the build does.
function(zd_unity target)
  if(ZD_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZD_UNITY_BATCH})
    # A batch includes its sources as a source includes headers, so GCC warns of a test deriving
    # from a fixture in an anonymous namespace as it would for a header's; here it is the test's
    # own source's.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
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
  zd_unity(${name})
  if(ZD_UNITY_BUILD)
    # zd_test_main, a static library, compiles the header as position-independent code, and GCC
    # takes a precompiled header only into code compiled the same way.
    target_compile_options(${name} PRIVATE -fPIC)
    target_precompile_headers(${name} REUSE_FROM zd_test_main)
  endif()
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
