# platform_base: everything without X11 (src/: the portable loop, images, PNG, profiles,
# host switches; posix/: files, sockets, time, processes of Linux; headless/: memory
# windows); platform_x11 (x11/): the X11 backend.
set(PLATFORM_CORE_DIR ${CMAKE_CURRENT_LIST_DIR})

# platform_version: <platform/version.h>, the project's version for every --version.
configure_file(${PLATFORM_CORE_DIR}/include/platform/version.h.in ${CMAKE_BINARY_DIR}/generated/platform/version.h @ONLY)
add_library(platform_version INTERFACE)
target_include_directories(platform_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

add_library(platform_base STATIC
  ${PLATFORM_CORE_DIR}/headless/headless.cpp
  ${PLATFORM_CORE_DIR}/src/dib.cpp
  ${PLATFORM_CORE_DIR}/src/file.cpp
  ${PLATFORM_CORE_DIR}/src/host.cpp
  ${PLATFORM_CORE_DIR}/src/backend.cpp
  ${PLATFORM_CORE_DIR}/src/image.cpp
  ${PLATFORM_CORE_DIR}/src/loop.cpp
  ${PLATFORM_CORE_DIR}/src/monitors.cpp
  ${PLATFORM_CORE_DIR}/src/png_common.cpp
  ${PLATFORM_CORE_DIR}/src/profile.cpp
  ${PLATFORM_CORE_DIR}/src/rand15.cpp
  ${PLATFORM_CORE_DIR}/src/setting_options.cpp
  ${PLATFORM_CORE_DIR}/src/text_encoding.cpp
  ${PLATFORM_CORE_DIR}/src/socket_address.cpp)
target_include_directories(platform_base PUBLIC ${PLATFORM_CORE_DIR}/include)
target_link_libraries(platform_base PUBLIC Threads::Threads platform_version)

if(WIN32)
  # The system services, windows, dialogs and text of Windows.
  include(${PLATFORM_CORE_DIR}/win32/win32.cmake)
  # platform_tool for kvpack.exe and rlx.exe: CLI11 is headers only, and the Linux copy
  # serves, seen through a folder of its own (the rest of /usr/include is Linux's).
  find_path(SAVERS_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/cli11)
  file(CREATE_LINK ${SAVERS_CLI11_INCLUDE}/CLI ${CMAKE_BINARY_DIR}/cli11/CLI SYMBOLIC)
  add_library(platform_tool STATIC ${PLATFORM_CORE_DIR}/tool/tool.cpp)
  target_include_directories(platform_tool SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/cli11)
  target_link_libraries(platform_tool PUBLIC platform_base shell32)
  return()
endif()

# The system services of Linux (posix/), and PNG through libpng.
pkg_check_modules(PLATFORM_PNG REQUIRED IMPORTED_TARGET libpng)
target_sources(platform_base PRIVATE
  ${PLATFORM_CORE_DIR}/posix/file.cpp
  ${PLATFORM_CORE_DIR}/posix/local_channel.cpp
  ${PLATFORM_CORE_DIR}/posix/loop_wait.cpp
  ${PLATFORM_CORE_DIR}/posix/process.cpp
  ${PLATFORM_CORE_DIR}/posix/profile_store.cpp
  ${PLATFORM_CORE_DIR}/posix/ticks.cpp
  ${PLATFORM_CORE_DIR}/posix/time.cpp
  ${PLATFORM_CORE_DIR}/posix/udp.cpp
  ${PLATFORM_CORE_DIR}/src/png.cpp
  ${PLATFORM_CORE_DIR}/src/resolver.cpp)
target_link_libraries(platform_base PRIVATE PkgConfig::PLATFORM_PNG)

# platform_tool (tool/): the command-line conventions of kvpack and rlx, on CLI11.
find_package(CLI11 REQUIRED)
add_library(platform_tool STATIC ${PLATFORM_CORE_DIR}/tool/tool.cpp)
target_link_libraries(platform_tool PUBLIC platform_base CLI11::CLI11)

# platform_x11 (x11/): the X11 backend; Display::open (src/display_open.cpp) chooses X11
# or Wayland (wayland/) when the program starts.
include(${PLATFORM_CORE_DIR}/wayland/wayland.cmake)
pkg_check_modules(PLATFORM_XLIB REQUIRED IMPORTED_TARGET x11 xext xrandr xinerama gl)
add_library(platform_x11 STATIC
  ${PLATFORM_CORE_DIR}/src/display_open.cpp
  ${PLATFORM_CORE_DIR}/x11/x11_display.cpp
  ${PLATFORM_CORE_DIR}/x11/x11_host.cpp
  ${PLATFORM_CORE_DIR}/x11/x11_window.cpp)
target_link_libraries(platform_x11 PUBLIC platform_base platform_wayland PRIVATE PkgConfig::PLATFORM_XLIB)
add_executable(platform_x11_demo ${PLATFORM_CORE_DIR}/x11/demo.cpp)
target_link_libraries(platform_x11_demo PRIVATE platform_x11)

savers_add_test(platform_base_test
  SOURCES
    ${PLATFORM_CORE_DIR}/tests/dib_test.cpp
    ${PLATFORM_CORE_DIR}/tests/image_test.cpp
    ${PLATFORM_CORE_DIR}/tests/loop_test.cpp
    ${PLATFORM_CORE_DIR}/tests/file_test.cpp
    ${PLATFORM_CORE_DIR}/tests/profile_test.cpp
    ${PLATFORM_CORE_DIR}/tests/host_test.cpp
    ${PLATFORM_CORE_DIR}/tests/setting_options_test.cpp
    ${PLATFORM_CORE_DIR}/tests/headless_test.cpp
    ${PLATFORM_CORE_DIR}/tests/udp_test.cpp
    ${PLATFORM_CORE_DIR}/tests/local_channel_test.cpp
    ${PLATFORM_CORE_DIR}/tests/misc_test.cpp
    ${PLATFORM_CORE_DIR}/tests/monitors_test.cpp
    ${PLATFORM_CORE_DIR}/tests/backend_test.cpp
  LIBS platform_base)

if(SAVERS_TESTS)
  # Under Xvfb: the three window kinds, input, focus loss, claim, capture, warp.
  add_test(NAME platform_x11_xvfb COMMAND bash ${PLATFORM_CORE_DIR}/tests/x11_xvfb.sh
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(platform_x11_xvfb PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120
                       ENVIRONMENT "SAVERS_BUILD_DIR=${CMAKE_BINARY_DIR}")
endif()
