# The layer check over a small tree: every include that runs back up is named with its
# file, line and rule, the includes that keep to the order are not, and the check fails.
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${TREE} -P ${CHECK}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with includes that run back up:\n${output}")
endif()

set(expected
  "src/extra/tool.cpp: src/extra/ has no place in the layer order"
  "src/files/names.cpp:4: \"http/message.hpp\" runs back up the layers: files may include only text, error, json, i18n, files"
  "src/json/json.hpp:3: \"i18n/translate.hpp\" runs back up the layers: json may include only text, error, json"
  "The layer order of src/ is broken 3 time(s).")
foreach(line IN LISTS expected)
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not say: ${line}\nIt said:\n${output}")
  endif()
endforeach()
foreach(kept "src/http/message.hpp" "error/app_error.hpp")
  string(FIND "${output}" "${kept}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the check refused an include that keeps to the order (${kept}):\n${output}")
  endif()
endforeach()
