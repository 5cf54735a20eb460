# Build switches shared by every target.
option(QV_WERROR "Treat compiler warnings as errors" OFF)
option(QV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QV_FUZZ "Build the libFuzzer targets (needs Clang)" OFF)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wshadow=local)
endif()
if(QV_WERROR)
  add_compile_options(-Werror)
endif()

# Floating-point results that tests compare exactly must not depend on the optimiser.
add_compile_options(-ffp-contract=off)

if(QV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QV_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QV_FUZZ needs Clang")
endif()
if(QV_FUZZ)
  # Coverage for the fuzzers in every library they reach; the fuzz targets themselves link the driver.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Every module's sources are the .cpp files of its folder; adding a file needs no edit here.
function(qv_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per test folder, registered with CTest case by case.
include(GoogleTest)
function(qv_test_dir name dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT found)
    return()
  endif()
  add_executable(${name} ${found})
  target_link_libraries(${name} PRIVATE GTest::gtest_main ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE QV_TEST_DATA_DIR="${dir}/fixtures"
                                             QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Tests that start the program itself share its single-instance lock: ctest runs them one at a time.
  set(lock "")
  if(name IN_LIST QV_PROGRAM_TEST_DIRS)
    set(lock RESOURCE_LOCK quelvar_instance)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy;MESA_SHADER_CACHE_DISABLE=true"
                       ${lock})
endfunction()
