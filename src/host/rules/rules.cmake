# The host's pure rules (assets, grants, address scope, context): no GTK, so the unit tests
# build them whether or not the host is built.
include_guard(GLOBAL)

# The header's two outside addresses are built into the interface; the host opens in the
# browser only addresses its patterns admit, so each address must fall within its pattern.
set(MORVANE_SUPPORT_ADDRESS "https://ko-fi.com/morvane" CACHE STRING
  "Address of the header's support link")
set(MORVANE_COMMUNITY_ADDRESS "https://discord.gg/morvane" CACHE STRING
  "Address of the header's community link")
set(MORVANE_SUPPORT_ADDRESS_PATTERN "https://ko-fi.com/*" CACHE STRING
  "Addresses the header's support link may open in the browser")
set(MORVANE_COMMUNITY_ADDRESS_PATTERN "https://discord.gg/*" CACHE STRING
  "Addresses the header's community link may open in the browser")

# The host's pattern rule: "*" stands for any run of characters, everything else is literal.
function(morvane_require_address_in_pattern address_variable pattern_variable)
  string(REGEX REPLACE "[][^$.|?+(){}\\\\]" "\\\\\\0" expression "${${pattern_variable}}")
  string(REPLACE "*" ".*" expression "${expression}")
  if(NOT "${${address_variable}}" MATCHES "^${expression}$")
    message(FATAL_ERROR "${address_variable} \"${${address_variable}}\" is not admitted by "
      "${pattern_variable} \"${${pattern_variable}}\": the window host would refuse to open it")
  endif()
endfunction()
morvane_require_address_in_pattern(MORVANE_SUPPORT_ADDRESS MORVANE_SUPPORT_ADDRESS_PATTERN)
morvane_require_address_in_pattern(MORVANE_COMMUNITY_ADDRESS MORVANE_COMMUNITY_ADDRESS_PATTERN)

# One library, compiled once for the host and its unit tests alike.
file(GLOB rule_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/host/rules/*.cpp)
add_library(morvane_host_rules STATIC ${rule_sources})
target_link_libraries(morvane_host_rules PUBLIC morvane_core)
# The asset table is brotli-packed.
target_link_libraries(morvane_host_rules PUBLIC PkgConfig::BROTLI)
target_compile_definitions(morvane_host_rules PRIVATE
  "MORVANE_SUPPORT_ADDRESS_PATTERN=\"${MORVANE_SUPPORT_ADDRESS_PATTERN}\""
  "MORVANE_COMMUNITY_ADDRESS_PATTERN=\"${MORVANE_COMMUNITY_ADDRESS_PATTERN}\"")
