# Build helpers shared by every module folder.

add_library(tavlin_options INTERFACE)
target_compile_options(tavlin_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Wimplicit-fallthrough -Wformat=2)
if(TAVLIN_WERROR)
  target_compile_options(tavlin_options INTERFACE -Werror)
endif()
if(TAVLIN_SANITIZE)
  target_compile_options(tavlin_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(tavlin_options INTERFACE -fsanitize=address,undefined)
endif()
if(TAVLIN_FUZZ)
  # Coverage for libFuzzer in every library; the fuzzer's own main is linked
  # into the fuzz targets alone.
  target_compile_options(tavlin_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# tavlin_library(name SOURCES ... [DEPS ...]): one static library of a module
# folder; "src/" is the include root, so headers are named "module/file.h".
function(tavlin_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC tavlin_options ${A_DEPS})
endfunction()

# tavlin_test(name SOURCES ... [DEPS ...]): one GoogleTest executable of a
# module, registered with CTest. Tests run headless with a private settings
# directory so that nothing outside the build tree is touched.
function(tavlin_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE tavlin_options ${A_DEPS} GTest::gmock GTest::gtest_main)
  set(home ${CMAKE_CURRENT_BINARY_DIR}/${name}_home)
  file(MAKE_DIRECTORY ${home})
  # Each run gets a temporary directory of its own (TMPDIR; short, for the
  # socket paths some tests make there), removed when it ends, so that
  # nothing a test writes there is left.
  add_test(NAME ${name}
           COMMAND sh -c "d=$(mktemp -d /tmp/tavlin.XXXXXX) || exit 1; TMPDIR=$d \"$0\" \"$@\"; s=$?; rm -rf \"$d\"; exit $s"
                   $<TARGET_FILE:${name}>
           WORKING_DIRECTORY ${home})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TAVLIN_HOME=${home}"
    TIMEOUT 600)
endfunction()

# tavlin_module(name [DEPS ...] [TEST_DEPS ...]): the usual module folder, a
# library `tavlin_<name>` of its *.cpp files and a test executable
# `<name>_test` of its *_test.cpp files.
function(tavlin_module name)
  cmake_parse_arguments(A "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(sources)
    tavlin_library(tavlin_${name} SOURCES ${sources} DEPS ${A_DEPS})
  else()
    # A module still being started: headers only.
    add_library(tavlin_${name} INTERFACE)
    target_include_directories(tavlin_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(tavlin_${name} INTERFACE tavlin_options ${A_DEPS})
  endif()
  if(tests)
    tavlin_test(${name}_test SOURCES ${tests} DEPS tavlin_${name} ${A_TEST_DEPS})
  endif()
endfunction()
