# platform_wayland (wayland/): the Wayland backend, beside platform_x11 in one binary.
# The client code of each protocol is generated with wayland-scanner at build time.
set(PLATFORM_WAYLAND_DIR ${CMAKE_CURRENT_LIST_DIR})

pkg_check_modules(PLATFORM_WAYLAND REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_SCANNER_FROM_PC wayland-scanner wayland_scanner)
find_program(WAYLAND_SCANNER NAMES wayland-scanner HINTS ${WAYLAND_SCANNER_FROM_PC})
if(NOT WAYLAND_SCANNER)
  message(FATAL_ERROR "platform: wayland-scanner is missing (Debian: libwayland-dev); the Wayland backend needs it")
endif()
if(NOT WAYLAND_PROTOCOLS_DIR OR NOT EXISTS ${WAYLAND_PROTOCOLS_DIR})
  message(FATAL_ERROR "platform: wayland-protocols is missing (Debian: wayland-protocols); the Wayland backend needs it")
endif()

set(PLATFORM_WAYLAND_GEN ${CMAKE_BINARY_DIR}/generated/wayland)
file(MAKE_DIRECTORY ${PLATFORM_WAYLAND_GEN})
# wayland_protocol(XML VAR): the generated client header and code of XML, appended to VAR.
function(wayland_protocol xml var)
  if(NOT EXISTS ${xml})
    message(FATAL_ERROR "platform: the Wayland protocol ${xml} is missing (Debian: wayland-protocols 1.31 or later)")
  endif()
  get_filename_component(name ${xml} NAME_WE)
  set(out ${PLATFORM_WAYLAND_GEN}/${name})
  add_custom_command(
    OUTPUT ${out}-client.h ${out}-protocol.c
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${out}-client.h
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${out}-protocol.c
    DEPENDS ${xml}
    COMMENT "wayland-scanner ${name}")
  set(${var} ${${var}} ${out}-client.h ${out}-protocol.c PARENT_SCOPE)
endfunction()

set(PLATFORM_WAYLAND_PROTOCOL_SOURCES)
foreach(xml
    ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml
    ${WAYLAND_PROTOCOLS_DIR}/stable/viewporter/viewporter.xml
    ${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-output/xdg-output-unstable-v1.xml
    ${WAYLAND_PROTOCOLS_DIR}/staging/fractional-scale/fractional-scale-v1.xml
    ${PLATFORM_WAYLAND_DIR}/wlr-layer-shell-unstable-v1.xml)
  wayland_protocol(${xml} PLATFORM_WAYLAND_PROTOCOL_SOURCES)
endforeach()

add_library(platform_wayland STATIC
  ${PLATFORM_WAYLAND_PROTOCOL_SOURCES}
  ${PLATFORM_WAYLAND_DIR}/wayland_display.cpp
  ${PLATFORM_WAYLAND_DIR}/wayland_window.cpp)
target_include_directories(platform_wayland PRIVATE ${PLATFORM_WAYLAND_GEN})
target_link_libraries(platform_wayland PUBLIC platform_base PRIVATE PkgConfig::PLATFORM_WAYLAND)

# The scale arithmetic, without a compositor: none we can run here offers fractional scales.
savers_add_test(platform_wayland_scale_test
  SOURCES ${PLATFORM_WAYLAND_DIR}/tests/scale_test.cpp
  LIBS platform_base)

if(SAVERS_TESTS)
  # For the tests under a headless sway: a pointer device for its seat, a window of one colour.
  set(test_protocols ${PLATFORM_WAYLAND_GEN}/xdg-shell-client.h ${PLATFORM_WAYLAND_GEN}/xdg-shell-protocol.c)
  wayland_protocol(${PLATFORM_WAYLAND_DIR}/tests/wlr-virtual-pointer-unstable-v1.xml test_protocols)
  add_executable(wayland_test_client ${PLATFORM_WAYLAND_DIR}/tests/test_client.cpp ${test_protocols})
  target_include_directories(wayland_test_client PRIVATE ${PLATFORM_WAYLAND_GEN})
  target_link_libraries(wayland_test_client PRIVATE PkgConfig::PLATFORM_WAYLAND)
  set_target_properties(wayland_test_client PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # A proxy that tells its clients an output is unplugged: no headless sway can unplug one.
  add_executable(wayland_test_unplug_proxy ${PLATFORM_WAYLAND_DIR}/tests/unplug_proxy.cpp)
  set_target_properties(wayland_test_unplug_proxy PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  savers_add_test(platform_wayland_unplug_proxy_test SOURCES ${PLATFORM_WAYLAND_DIR}/tests/unplug_proxy_test.cpp)
  add_dependencies(platform_wayland_unplug_proxy_test wayland_test_unplug_proxy)
endif()
