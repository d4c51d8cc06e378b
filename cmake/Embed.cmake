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

# The checkout this file lives in: the program's project and the fuzz targets' include it.
get_filename_component(MORVANE_EMBED_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The embedding tool, built for the build machine (without any sanitizer) and run at build time.
function(morvane_add_embed_tool)
  add_executable(morvane-embed ${MORVANE_EMBED_ROOT}/tools/embed/embed_main.cpp)
  target_link_libraries(morvane-embed PRIVATE PkgConfig::BROTLI)
  set_target_properties(morvane-embed PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endfunction()

# The backend's message catalogues, English and Ukrainian.
function(morvane_embed_catalogues out_var)
  morvane_embed_files(${out_var}
    NAMESPACE morvane::embedded
    FILES ${MORVANE_EMBED_ROOT}/i18n/en.json ${MORVANE_EMBED_ROOT}/i18n/uk.json
    NAMES catalogue_en catalogue_uk)
  set(${out_var} ${${out_var}} PARENT_SCOPE)
endfunction()
