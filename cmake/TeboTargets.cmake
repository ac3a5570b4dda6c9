# SPDX-License-Identifier: GPL-3.0-or-later
# Folder conventions, so adding a file never means editing a list:
#   src/*.cpp        the folder's library (with the folder's headers, for moc)
#   tests/*_test.cpp GoogleTest cases, one test program per folder
#   tests/*_qtest.cpp Qt Test cases (widgets, headless), one test program per file

# tebo_library(NAME [SHARED] LINKS ...): the folder's library from src/*.cpp.
function(tebo_library name)
  cmake_parse_arguments(ARG "SHARED" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  # The headers too, so moc sees the QObject classes they declare.
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/include/*.h)
  file(GLOB local_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h)
  list(APPEND sources ${headers} ${local_headers})
  if(ARG_SHARED)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# tebo_tests(PREFIX LINKS ...): the folder's tests from tests/*_test.cpp and tests/*_qtest.cpp.
function(tebo_tests prefix)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB gtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(gtests)
    add_executable(${prefix}_tests ${gtests})
    target_link_libraries(${prefix}_tests PRIVATE ${ARG_LINKS} tebo_testsupport GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${prefix}_tests DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TEBO_BIN=${CMAKE_BINARY_DIR}/bin")
  endif()
  file(GLOB qtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_qtest.cpp)
  foreach(file ${qtests})
    get_filename_component(base ${file} NAME_WE)
    add_executable(${prefix}_${base} ${file})
    target_link_libraries(${prefix}_${base} PRIVATE ${ARG_LINKS} tebo_testsupport Qt6::Test Qt6::Widgets)
    add_test(NAME ${prefix}_${base} COMMAND ${prefix}_${base})
    set_tests_properties(${prefix}_${base} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TEBO_BIN=${CMAKE_BINARY_DIR}/bin")
  endforeach()
endfunction()
