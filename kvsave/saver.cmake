# The compositor (compositor/, no X11, part of kvsave_core) and the saver program (saver/).

target_sources(kvsave_core PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/compositor/RectList.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/compositor/OffscreenWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/compositor/SceneWnd.cpp)
# Only the platform's interface headers: the compositor draws through platform::Window.

savers_add_test(kvsave_compositor_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/compositor/tests/RectListTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/compositor/tests/SceneWndTest.cpp
  LIBS kvsave_core)

# kvpack render plays scenes through the compositor in a headless window.
if(TARGET kvpack)
  target_link_libraries(kvpack PRIVATE platform_base)
endif()

# The shell's logic: switches, settings, pacing, timer thread, dialog, saver window.
add_library(kvsave_shell STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/saver/CommandLine.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/saver/ConfigDialog.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/saver/FrameTimer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/saver/SaverWindow.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/saver/Settings.cpp)
target_link_libraries(kvsave_shell PUBLIC kvsave_appended platform Threads::Threads)

add_executable(kvsave ${CMAKE_CURRENT_SOURCE_DIR}/saver/main.cpp)
target_link_libraries(kvsave PRIVATE kvsave_shell)
if(WIN32)
  # kvsave.scr: string 1 (the slot kvpack rewrites), the icon and the version.
  target_link_libraries(kvsave PRIVATE winmm)
  savers_windows_saver(kvsave ${CMAKE_CURRENT_SOURCE_DIR}/saver/kvsave.rc kvsave sprites 206020 e04040)
endif()

savers_add_test(kvsave_saver_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/saver/tests/CommandLineTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/saver/tests/SettingsTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/saver/tests/ConfigDialogTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/saver/tests/FrameTimerTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/saver/tests/SaverWindowTest.cpp
  LIBS kvsave_shell)

savers_add_fuzzer(kvsave_cmdline_fuzzer
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/saver/fuzz/CommandLineFuzzer.cpp
  LIBS kvsave_shell)
