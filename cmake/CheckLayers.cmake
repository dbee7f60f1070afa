# Fails when a file in engine/ includes a header of a layer above its own.
# Layers, lowest first: core, object, render, physics and world (one layer), net.
# Run as: cmake -DSOURCE_DIR=<repo> -P CheckLayers.cmake

set(rank_core 0)
set(rank_object 1)
set(rank_render 2)
set(rank_physics 3)
set(rank_world 3)
set(rank_net 4)

execute_process(COMMAND git ls-files -- engine WORKING_DIRECTORY "${SOURCE_DIR}"
  OUTPUT_VARIABLE files RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message("not a git checkout; layering not checked")
  return()
endif()
string(REPLACE "\n" ";" files "${files}")

set(violations 0)
foreach(file ${files})
  if(NOT file MATCHES "^engine/([a-z]+)/.*\\.(h|cpp)$")
    continue()
  endif()
  set(layer ${CMAKE_MATCH_1})
  if(NOT DEFINED rank_${layer} OR NOT EXISTS "${SOURCE_DIR}/${file}")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
  foreach(line ${includes})
    string(REGEX MATCH "\"([a-z]+)/[^\"]*\"" target "${line}")
    set(other ${CMAKE_MATCH_1})
    if(DEFINED rank_${other} AND rank_${other} GREATER rank_${layer})
      message("${file}: ${layer} includes ${target} from the ${other} layer above it")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) against the engine's layer order (see engine/README.md)")
endif()
