# SPDX-License-Identifier: GPL-3.0-or-later
# Configures the graph of layers/ with each fault and checks that the layer check stops exactly
# the faulty ones with its reason: cmake -DWORK=DIR -P layer_check.cmake
cmake_minimum_required(VERSION 3.25)
set(cases "none|" "back_edge|logic_low \\(layer base\\) links logic_high \\(layer store\\)"
    "widgets_through|logic_high \\(layer store\\) links Qt6::Widgets through helper"
    "no_layer|unlayered has no layer")
set(failures 0)
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 fault)
  list(GET parts 1 reason)
  set(dir ${WORK}/${fault})
  file(REMOVE_RECURSE ${dir})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/layers -B ${dir}
                          -DFAULT=${fault}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " err "${err}")
  if(reason STREQUAL "")
    if(NOT result EQUAL 0)
      message(SEND_ERROR "${fault}: the sound graph was refused: ${err}")
    endif()
  elseif(result EQUAL 0)
    message(SEND_ERROR "${fault}: the fault was let through")
  elseif(NOT err MATCHES "${reason}")
    message(SEND_ERROR "${fault}: refused for another reason: ${err}")
  endif()
endforeach()
