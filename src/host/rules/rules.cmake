# The host's pure rules (assets, grants, address scope, context): no GTK, so the unit tests
# build them whether or not the host is built.
set(MORVANE_SUPPORT_ADDRESS_PATTERN "https://ko-fi.com/*" CACHE STRING
  "Addresses the header's support link may open in the browser")
set(MORVANE_COMMUNITY_ADDRESS_PATTERN "https://discord.gg/*" CACHE STRING
  "Addresses the header's community link may open in the browser")

function(morvane_add_host_rules target)
  file(GLOB rule_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/host/rules/*.cpp)
  target_sources(${target} PRIVATE ${rule_sources})
  target_compile_definitions(${target} PRIVATE
    "MORVANE_SUPPORT_ADDRESS_PATTERN=\"${MORVANE_SUPPORT_ADDRESS_PATTERN}\""
    "MORVANE_COMMUNITY_ADDRESS_PATTERN=\"${MORVANE_COMMUNITY_ADDRESS_PATTERN}\"")
endfunction()
