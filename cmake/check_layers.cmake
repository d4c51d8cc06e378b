# Fails when a file of src/ includes a header of a folder above its own in the layer order
# (cmake/Layers.cmake), or lies in a folder that has no place in it. Every library shares
# the src/ include root, so linking alone cannot catch such an include.
#   cmake -DROOT=<checkout> [-DSTAMP=<file touched when all is well>] -P cmake/check_layers.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<checkout> [-DSTAMP=<file>] -P check_layers.cmake")
endif()

set(rank 0)
foreach(folder IN LISTS MORVANE_LAYER_FOLDERS)
  set(rank_of_${folder} ${rank})
  math(EXPR rank "${rank} + 1")
endforeach()

file(GLOB source_folders LIST_DIRECTORIES true RELATIVE ${ROOT}/src ${ROOT}/src/*)
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/src/*.cpp ${ROOT}/src/*.hpp ${ROOT}/src/*.h)
list(SORT sources)

# The line of the file on which `text` first stands.
function(line_of file text out)
  file(READ ${file} content)
  string(FIND "${content}" "${text}" at)
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks count)
  math(EXPR line "${count} + 1")
  set(${out} ${line} PARENT_SCOPE)
endfunction()

set(faults 0)
foreach(source IN LISTS sources)
  string(REGEX REPLACE "^src/([^/]+)/.*" "\\1" folder "${source}")
  if(NOT DEFINED rank_of_${folder})
    message(NOTICE "${source}: src/${folder}/ has no place in the layer order (cmake/Layers.cmake)")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  # What this folder may include: the folders before it, and itself.
  list(SUBLIST MORVANE_LAYER_FOLDERS 0 ${rank_of_${folder}} allowed)
  list(APPEND allowed ${folder})
  list(JOIN allowed ", " allowed)

  file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(include IN LISTS includes)
    string(REGEX MATCH "\"(([^\"/]+)/[^\"]*)\"" quoted "${include}")
    set(header "${CMAKE_MATCH_1}")
    set(target "${CMAKE_MATCH_2}")
    # A quoted header from outside src/ is none of ours.
    if(NOT target IN_LIST source_folders OR target STREQUAL folder)
      continue()
    endif()
    if(NOT DEFINED rank_of_${target} OR rank_of_${target} GREATER rank_of_${folder})
      line_of(${ROOT}/${source} "${include}" line)
      message(NOTICE "${source}:${line}: \"${header}\" runs back up the layers: "
        "${folder} may include only ${allowed}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "The layer order of src/ is broken ${faults} time(s). The order and its rule are in "
    "cmake/Layers.cmake: a folder includes only itself and the folders before it.")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
