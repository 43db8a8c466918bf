# The Windows side of the platform layer (included by core.cmake, which made platform_base):
# the system services, platform_win32 (GDI windows), platform_gl (WGL), platform_text (GDI
# fonts) and platform_dialogs (Win32 dialogs from the same templates).
set(PLATFORM_WIN32_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "The Win32 backend")

target_sources(platform_base PRIVATE
  ${PLATFORM_WIN32_DIR}/local_channel.cpp
  ${PLATFORM_WIN32_DIR}/loop_wait.cpp
  ${PLATFORM_WIN32_DIR}/png.cpp
  ${PLATFORM_WIN32_DIR}/process.cpp
  ${PLATFORM_WIN32_DIR}/registry.cpp
  ${PLATFORM_WIN32_DIR}/resource.cpp
  ${PLATFORM_CORE_DIR}/src/resolver.cpp
  ${PLATFORM_WIN32_DIR}/udp.cpp
  ${PLATFORM_WIN32_DIR}/system.cpp
  ${PLATFORM_WIN32_DIR}/ticks.cpp)
# PNG through the Windows Imaging Component (windowscodecs, over COM).
target_link_libraries(platform_base PUBLIC winmm ws2_32 windowscodecs ole32 uuid)

add_library(platform_win32 STATIC ${PLATFORM_WIN32_DIR}/display.cpp ${PLATFORM_WIN32_DIR}/window.cpp)
target_link_libraries(platform_win32 PUBLIC platform_base gdi32 user32)

# OpenGL 1.1 through WGL on the windows above.
add_library(platform_gl STATIC ${PLATFORM_WIN32_DIR}/wgl_context.cpp ${PLATFORM_CORE_DIR}/gl/gl_pixels.cpp)
target_link_libraries(platform_gl PUBLIC platform_base opengl32 gdi32 user32)

add_library(platform_text STATIC ${PLATFORM_WIN32_DIR}/text.cpp)
target_link_libraries(platform_text PUBLIC platform_base gdi32)

add_library(platform_dialogs STATIC ${PLATFORM_CORE_DIR}/dialogs/dialog.cpp ${PLATFORM_WIN32_DIR}/dialog.cpp)
target_link_libraries(platform_dialogs PUBLIC platform_base comdlg32 gdi32 user32)

# A saver program: NAME.scr for the GUI subsystem, with its resource script, whose icon
# ICON.ico is drawn at build time (make_icon.py PATTERN COLOUR COLOUR), and the saver
# manifest (saver.manifest: DPI aware).
find_program(SAVERS_PYTHON3 python3 REQUIRED)
function(savers_windows_saver target rc icon pattern colour1 colour2)
  set_target_properties(${target} PROPERTIES SUFFIX ".scr")
  target_link_options(${target} PRIVATE -mwindows)
  set(ico ${CMAKE_CURRENT_BINARY_DIR}/${icon}.ico)
  add_custom_command(OUTPUT ${ico}
                     COMMAND ${SAVERS_PYTHON3} ${PLATFORM_WIN32_DIR}/make_icon.py ${ico} ${pattern} ${colour1} ${colour2}
                     DEPENDS ${PLATFORM_WIN32_DIR}/make_icon.py VERBATIM)
  target_sources(${target} PRIVATE ${rc} ${PLATFORM_WIN32_DIR}/saver_manifest.rc)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ico})
  set_source_files_properties(${PLATFORM_WIN32_DIR}/saver_manifest.rc PROPERTIES
                              OBJECT_DEPENDS ${PLATFORM_WIN32_DIR}/saver.manifest)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

savers_add_test(platform_base_test
  SOURCES
    ${PLATFORM_CORE_DIR}/tests/image_test.cpp
    ${PLATFORM_CORE_DIR}/tests/headless_test.cpp
    ${PLATFORM_CORE_DIR}/tests/monitors_test.cpp
    ${PLATFORM_CORE_DIR}/tests/udp_test.cpp
    ${PLATFORM_WIN32_DIR}/tests/win32_test.cpp
  LIBS platform_base platform_win32 platform_dialogs)
