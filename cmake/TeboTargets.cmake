# SPDX-License-Identifier: GPL-3.0-or-later
# Folder conventions, so adding a file never means editing a list:
#   src/*.cpp        the folder's library (with the folder's headers, for moc)
#   tests/*_test.cpp GoogleTest cases, one test program per folder
#   tests/*_qtest.cpp Qt Test classes (widgets, headless), one test program per folder that
#                    runs the class named on its command line, one ctest per file
#   include/         the folder's include root, holding its headers under the folder's own
#                    path ("base/settings.h", "store/ui/sortdialogs.h")

# The layers of TEBOWIN, lowest first. A library may link only libraries of lower layers, so
# no include climbs back up; folders are added in this order, so a library named before it is
# built is one of a higher layer.
set(TEBO_LAYERS teboutil base store card output views biorhythm phone frame apps store_ui card_ui
    output_ui apps_ui frame_ui views_ui biorhythm_ui phone_ui)

# tebo_library(NAME [SHARED] [LAYER L] LINKS ...): the folder's library from src/*.cpp, with
# include/ as its public include root. With a LAYER from TEBO_LAYERS, linking a library of the
# same or a higher layer stops the configuration.
function(tebo_library name)
  cmake_parse_arguments(ARG "SHARED" "LAYER" "LINKS" ${ARGN})
  if(ARG_LAYER)
    list(FIND TEBO_LAYERS ${ARG_LAYER} level)
    if(level LESS 0)
      message(FATAL_ERROR "${name}: unknown layer ${ARG_LAYER}")
    endif()
    math(EXPR level "${level} + 1")  # from 1, so a level is never false
    foreach(link ${ARG_LINKS})
      if(link MATCHES "::")
        continue()
      endif()
      if(NOT TARGET ${link})
        message(FATAL_ERROR "${name} (layer ${ARG_LAYER}) links ${link}, which is not built yet: "
                            "the layers go ${TEBO_LAYERS}")
      endif()
      get_target_property(link_level ${link} TEBO_LAYER_LEVEL)
      if(link_level AND NOT link_level LESS level)
        message(FATAL_ERROR "${name} (layer ${ARG_LAYER}) links ${link} of the same or a higher "
                            "layer: the layers go ${TEBO_LAYERS}")
      endif()
    endforeach()
  endif()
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
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  if(ARG_LAYER)
    set_target_properties(${name} PROPERTIES TEBO_LAYER_LEVEL ${level})
  endif()
endfunction()

# tebo_tests(PREFIX LINKS ...): the folder's tests from tests/*_test.cpp and tests/*_qtest.cpp.
# The Qt Test files make one program, PREFIX_qtests, each registering its class with
# TEBO_QTEST(Class) (testsupport/ui/qtest.h); each file stays a test of its own, PREFIX_FILE,
# that runs its class. One program per folder rather than per file keeps the statically linked
# libraries and their debugging information in build/bin once per folder.
function(tebo_tests prefix)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  set(environment "QT_QPA_PLATFORM=offscreen;TEBO_BIN=${CMAKE_BINARY_DIR}/bin")
  # The part of testsupport that builds records comes with the store: linked where a test of
  # the folder includes it.
  set(support tebo_testsupport)
  file(GLOB test_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  # Read here for their includes and classes, so a change to them configures anew.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${test_files})
  foreach(file ${test_files})
    file(STRINGS ${file} store_include REGEX "^#include \"testsupport/store/")
    if(store_include)
      set(support tebo_testsupport_store)
      break()
    endif()
  endforeach()
  file(GLOB gtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(gtests)
    add_executable(${prefix}_tests ${gtests})
    target_link_libraries(${prefix}_tests PRIVATE ${ARG_LINKS} ${support} GTest::gtest_main GTest::gmock)
    # Labelled "logic": the sanitizer run picks these by label.
    gtest_discover_tests(${prefix}_tests DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS logic ENVIRONMENT "${environment}")
  endif()
  file(GLOB qtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_qtest.cpp)
  if(qtests)
    add_executable(${prefix}_qtests ${qtests})
    target_link_libraries(${prefix}_qtests PRIVATE ${ARG_LINKS} ${support} tebo_qtest_main)
  endif()
  foreach(file ${qtests})
    get_filename_component(base ${file} NAME_WE)
    file(STRINGS ${file} registration REGEX "^TEBO_QTEST\\([A-Za-z0-9_]+\\)")
    if(NOT registration MATCHES "^TEBO_QTEST\\(([A-Za-z0-9_]+)\\)$")
      message(FATAL_ERROR "${file}: one line TEBO_QTEST(Class) names the file's test class")
    endif()
    add_test(NAME ${prefix}_${base} COMMAND ${prefix}_qtests ${CMAKE_MATCH_1})
    set_tests_properties(${prefix}_${base} PROPERTIES ENVIRONMENT "${environment}")
  endforeach()
endfunction()

# tebo_version_info(TARGET DESCRIPTION text [WANTS flags] [PARAMETERS text] [VERSION v]
#                   [COMPANY text] [COPYRIGHT text]): the program's version keys in the section
# of its executable that the registration of extension applications reads without running it
# (teboutil/versioninfo.h). WANTS is the sixteen "1"/"0" characters of the data it wants on its
# command line ("ＴＢＷパラメータ"), PARAMETERS its fixed parameters ("アプリパラメータ").
function(tebo_version_info target)
  cmake_parse_arguments(ARG "" "DESCRIPTION;WANTS;PARAMETERS;VERSION;COMPANY;COPYRIGHT" "" ${ARGN})
  if(NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "tebo_version_info(${target}): DESCRIPTION is missing")
  endif()
  if(NOT DEFINED ARG_WANTS)
    set(ARG_WANTS "0000000000000000")
  endif()
  if(NOT ARG_WANTS MATCHES "^[01][01][01][01][01][01][01][01][01][01][01][01][01][01][01][01]$")
    message(FATAL_ERROR "tebo_version_info(${target}): WANTS is sixteen 1 or 0 characters")
  endif()
  if(NOT ARG_VERSION)
    set(ARG_VERSION ${PROJECT_VERSION})
  endif()
  if(NOT ARG_COMPANY)
    set(ARG_COMPANY "TEBO/Win developers")
  endif()
  if(NOT ARG_COPYRIGHT)
    set(ARG_COPYRIGHT "Copyright (C) 2026 TEBO/Win developers")
  endif()
  set(pairs "")
  foreach(pair "CompanyName;${ARG_COMPANY}" "FileDescription;${ARG_DESCRIPTION}"
               "FileVersion;${ARG_VERSION}" "LegalCopyright;${ARG_COPYRIGHT}"
               "アプリパラメータ;${ARG_PARAMETERS}" "ＴＢＷパラメータ;${ARG_WANTS}")
    list(GET pair 0 key)
    list(LENGTH pair n)
    set(value "")
    if(n GREATER 1)
      list(GET pair 1 value)
    endif()
    foreach(text key value)
      string(REPLACE "\\" "\\\\" ${text} "${${text}}")
      string(REPLACE "\"" "\\\"" ${text} "${${text}}")
    endforeach()
    # A literal after each "\0", so a text starting with a digit does not join the escape.
    string(APPEND pairs "    \"${key}\\0\" \"${value}\\0\"\n")
  endforeach()
  # Two version blocks in one section would leave the reader the first one it meets.
  get_target_property(own_sources ${target} SOURCES)
  foreach(file ${own_sources})
    if(NOT IS_ABSOLUTE ${file})
      set(file ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endif()
    if(EXISTS ${file})
      file(STRINGS ${file} macro_lines REGEX "^TEBO_VERSION_INFO")
      if(macro_lines)
        message(FATAL_ERROR "${target}: ${file} carries TEBO_VERSION_INFO as well; "
                            "its version keys come from tebo_version_info() alone")
      endif()
    endif()
  endforeach()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_versioninfo.cpp)
  file(GENERATE OUTPUT ${source} CONTENT
"// Made by tebo_version_info() from ${CMAKE_CURRENT_LIST_FILE}.
#include \"teboutil/versioninfo.h\"

static const char tebo_version_info_[] __attribute__((section(TEBO_VERSION_SECTION), used)) =
    TEBO_VERSION_MARKER \"\\0\"
${pairs}    \"\";
")
  target_sources(${target} PRIVATE ${source})
  target_link_libraries(${target} PRIVATE teboutil)
endfunction()
