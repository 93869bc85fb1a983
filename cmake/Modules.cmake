# Helpers that keep each module's CMakeLists to a few lines.

function(printtevol_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    -Wnon-virtual-dtor -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wshadow=local)
  endif()
  # GCC 12 at -O3 reports overlaps that cannot happen inside std::string (GCC bug 105329).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(PRINTTEVOL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # Release builds keep their assertions.
  target_compile_options(${target} PRIVATE -UNDEBUG)
endfunction()

# printtevol_module(<name> DEPS <targets...> PRIVATE <targets...>): a static library of
# every .cpp in the current folder, exposing src/ as its include root. DEPS are the
# targets its headers include; PRIVATE the ones only its .cpp files use.
function(printtevol_module name)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE})
    printtevol_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# printtevol_tests(<name> [LABEL unit|interop|process] DEPS <targets...>): one GoogleTest
# executable of every .cpp in the current folder, registered with CTest under its label
# (`ctest -L unit`): unit tests take seconds in all; interop tests read our files back
# with outside checkers (poppler, qpdf, LibreOffice, Chromium) or the SQLCipher peer;
# process tests run the built program as the application does. The Windows program's
# tests, run under Wine, are labelled windows. Tests find their inputs through the
# definitions below.
# POSIX_ONLY names files that drive POSIX processes (fork, the Node.js peer) and are left
# out of the Windows program's tests.
function(printtevol_tests name)
  cmake_parse_arguments(T "" "LABEL" "DEPS;POSIX_ONLY" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(WIN32)
    foreach(file IN LISTS T_POSIX_ONLY)
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    PT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PT_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    PT_CORPUS_DIR="${PROJECT_SOURCE_DIR}/../shared/corpus"
    PT_BINARY_DIR="${PROJECT_BINARY_DIR}"
    PT_PROGRAM="$<TARGET_FILE:printtevol>")
  printtevol_warnings(${name})
  if(CMAKE_CROSSCOMPILING)
    # Under Wine each start costs a second: one run per program, all its cases inside.
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES LABELS windows)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES LABELS ${T_LABEL})
  endif()
endfunction()
