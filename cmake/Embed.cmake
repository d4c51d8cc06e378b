# morvane_embed_files(<out-var> NAMESPACE ns FILES f... NAMES n... [BROTLI])
# Generates a C++ source that defines one `std::string_view ns::name()` per file.
function(morvane_embed_files out_var)
  cmake_parse_arguments(EMBED "BROTLI" "NAMESPACE" "FILES;NAMES" ${ARGN})
  set(out ${CMAKE_BINARY_DIR}/generated/${out_var}.cpp)
  set(args --namespace ${EMBED_NAMESPACE} --out ${out})
  if(EMBED_BROTLI)
    list(APPEND args --brotli)
  endif()
  foreach(file name IN ZIP_LISTS EMBED_FILES EMBED_NAMES)
    list(APPEND args ${name}=${file})
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND morvane-embed ${args}
    DEPENDS morvane-embed ${EMBED_FILES}
    COMMENT "Embedding ${out_var}"
    VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()
