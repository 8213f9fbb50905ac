# veltrix_add_library(<name> [STANDALONE] SOURCES ... LIBS ...)
# One folder's share of a layer library: a static library of its own that
# the layer library (veltrix_core or veltrix_ui) lists; programs and tests
# link the layer libraries. STANDALONE marks a library outside the layers
# (the simulated hardware, the demo session). Headers are included as
# "device/device.h", never by bare name.
#
# Each part is its own archive rather than an object library gathered into
# one: every AUTOMOC target compiles a file named mocs_compilation.cpp, and an
# archive built from several of them by the Makefile generator keeps only one.
function(veltrix_add_library name)
  cmake_parse_arguments(ARG "STANDALONE" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# veltrix_add_test(<name> SOURCES ... LIBS ... [LAUNCHER command...])
# One Qt Test executable registered with CTest; widgets render offscreen and
# the settings folder points into the build tree so tests never touch $HOME.
# LAUNCHER runs the test through a command (a script that gives it a display
# and bus of its own).
function(veltrix_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LAUNCHER" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}>)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}.config;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt: each
# area keeps its tests, benchmarks, tools or simulated part in its own folder.
function(veltrix_add_subfolders)
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${entries})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
