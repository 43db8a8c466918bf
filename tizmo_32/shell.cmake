# The saver shell and the program (shell/), on the platform layer.
add_library(tizmo_32_settings STATIC shell/Settings.cpp)
target_link_libraries(tizmo_32_settings PUBLIC tizmo_32_core platform_base)

add_library(tizmo_32_shell STATIC shell/Resources.cpp shell/ScrnSav.cpp shell/TizmoSavWnd.cpp shell/Program.cpp)
target_link_libraries(tizmo_32_shell PUBLIC tizmo_32_settings platform)

add_executable(tizmo_32_saver shell/main.cpp)
target_link_libraries(tizmo_32_saver PRIVATE tizmo_32_shell)
set_target_properties(tizmo_32_saver PROPERTIES OUTPUT_NAME tizmo_32)
if(WIN32)
  # tizmo_32.scr: string 1, the icon and the version; exactly the seven figure functions exported.
  target_link_options(tizmo_32_saver PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/resources/tizmo_32.def)
  savers_windows_saver(tizmo_32_saver ${CMAKE_CURRENT_SOURCE_DIR}/resources/tizmo_32.rc tizmo_32 stereo 2040a0 f0e060)
endif()

if(NOT WIN32) # the tests set up XDG folders and X displays
  savers_add_test(tizmo_32_shell_tests SOURCES tests/shell_test.cpp LIBS tizmo_32_shell)
  target_include_directories(tizmo_32_shell_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/tests)
endif()
