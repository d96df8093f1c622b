# One static library per source folder; the sources are picked up by glob so
# that adding a file needs no edit here.
set(CONTARIOS_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# ---- Build speed ---------------------------------------------------------------
# Precompiled headers: the Qt, standard and platform headers that nearly every
# file includes are parsed once per build, not once per file. Every library
# reuses the header compiled for contarios_pch, every test program the one for
# contarios_test_pch. GCC takes a precompiled header only where the macros it
# was made with are defined alike, so the two owners are made with the fewest
# (Qt Core's, and GoogleTest's for the tests): every user defines those and
# maybe more. A folder's own headers stay out, so a change to them rebuilds
# only the files that include them.
option(CONTARIOS_PCH "Use precompiled headers" ON)
# Unity builds: the sources of a library or test program are compiled a few
# at a time as one file, which saves parsing the headers they share. Names in
# anonymous namespaces and `static` functions must then differ between the
# files of one folder. A file that cannot share a batch (it defines macros
# others must not see, or clashes with a name it cannot change) is left out
# with SKIP_UNITY_BUILD_INCLUSION, by its name in the folder:
#   contarios_library(lookup DIR lookup DEPS db SKIP_UNITY_BUILD_INCLUSION finder.cpp)
option(CONTARIOS_UNITY "Compile each library's sources in batches" ON)
set(CONTARIOS_UNITY_BATCH 8 CACHE STRING "Sources compiled together in a unity build")

set(_contarios_pch_dir ${CMAKE_CURRENT_LIST_DIR}/pch)
# The headers of the precompiled header must be found by every user should
# the compiler ever read them as text (it does when it cannot use the
# precompiled form); their definitions stay with the modules that use them.
set(_contarios_pch_includes)
foreach(_qt Core Gui Widgets Sql)
  list(APPEND _contarios_pch_includes $<TARGET_PROPERTY:Qt6::${_qt},INTERFACE_INCLUDE_DIRECTORIES>)
endforeach()

if(CONTARIOS_PCH)
  # Written only when it changes, so that configuring again rebuilds nothing.
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/contarios_pch.cpp CONTENT "// Owner of the shared precompiled header.\n")
  add_library(contarios_pch STATIC ${CMAKE_BINARY_DIR}/contarios_pch.cpp)
  target_include_directories(contarios_pch PRIVATE ${PROJECT_SOURCE_DIR}/src ${_contarios_pch_includes})
  target_link_libraries(contarios_pch PRIVATE Qt6::Core)
  target_precompile_headers(contarios_pch PRIVATE ${_contarios_pch_dir}/contarios_pch.h)
endif()

# Makes `target` use the shared precompiled header of `owner`, and with UNITY
# compile its sources in batches.
function(_contarios_speed target owner)
  cmake_parse_arguments(ARG "UNITY" "DIR" "SKIP" ${ARGN})
  if(CONTARIOS_PCH)
    target_include_directories(${target} SYSTEM PRIVATE ${_contarios_pch_includes})
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
  if(CONTARIOS_UNITY AND ARG_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${CONTARIOS_UNITY_BATCH})
    # The warning is about types of a header seen by several files; the
    # files of a batch are no headers.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    foreach(_file IN LISTS ARG_SKIP)
      get_filename_component(_file ${ARG_DIR}/${_file} ABSOLUTE)
      set_source_files_properties(${_file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
endfunction()

function(contarios_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;SKIP_UNITY_BUILD_INCLUSION" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h ${ARG_DIR}/*.ui ${ARG_DIR}/*.qrc)
  list(FILTER _srcs INCLUDE REGEX "\\.cpp$")
  if(NOT _srcs)
    # A folder with nothing built yet still links as a name.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h ${ARG_DIR}/*.ui ${ARG_DIR}/*.qrc)
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${CONTARIOS_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  _contarios_speed(${name} contarios_pch UNITY DIR ${ARG_DIR} SKIP ${ARG_SKIP_UNITY_BUILD_INCLUSION})
endfunction()

# One test program per test folder; empty folders are skipped.
function(contarios_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;SKIP_UNITY_BUILD_INCLUSION" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_compile_options(${name} PRIVATE ${CONTARIOS_WARNINGS})
  target_link_libraries(${name} PRIVATE test_support ${ARG_DEPS})
  _contarios_speed(${name} contarios_test_pch UNITY DIR ${ARG_DIR} SKIP ${ARG_SKIP_UNITY_BUILD_INCLUSION})
  # Tests of one program share their fixture databases (same names on the
  # test PostgreSQL server), so they take turns; programs run side by side.
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" RESOURCE_LOCK ${name}
    DISCOVERY_TIMEOUT 60
    # Listing the tests when CTest runs, not after every link, keeps a
    # rebuild from starting each relinked test program.
    DISCOVERY_MODE PRE_TEST)
endfunction()

# The test programs' precompiled-header owner (called where GoogleTest is found).
function(contarios_test_pch)
  if(CONTARIOS_PCH)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/contarios_test_pch.cpp CONTENT "// Owner of the tests' precompiled header.\n")
    add_library(contarios_test_pch STATIC ${CMAKE_BINARY_DIR}/contarios_test_pch.cpp)
    target_include_directories(contarios_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/src ${_contarios_pch_includes})
    target_link_libraries(contarios_test_pch PRIVATE Qt6::Core GTest::gtest GTest::gmock)
    target_precompile_headers(contarios_test_pch PRIVATE ${_contarios_pch_dir}/contarios_test_pch.h)
  endif()
endfunction()
