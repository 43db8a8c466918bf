# Text (FreeType + fontconfig), dialogs (FLTK 1.3) and OpenGL (GLX, EGL) of the platform layer.
# Included by platform/CMakeLists.txt after core.cmake, which defines platform_base.

set(PLATFORM_UI_DIR ${CMAKE_CURRENT_LIST_DIR})

# --- text
pkg_check_modules(PLATFORM_FT REQUIRED IMPORTED_TARGET freetype2 fontconfig)
add_library(platform_text STATIC ${PLATFORM_UI_DIR}/text/font.cpp)
target_include_directories(platform_text PUBLIC ${PLATFORM_UI_DIR}/include)
target_link_libraries(platform_text PUBLIC platform_base PRIVATE PkgConfig::PLATFORM_FT)

# --- dialogs
pkg_check_modules(PLATFORM_X11 REQUIRED IMPORTED_TARGET x11)
find_path(FLTK_INCLUDE FL/Fl.H REQUIRED)
find_library(FLTK_LIBRARY fltk REQUIRED)
add_library(platform_dialogs STATIC
  ${PLATFORM_UI_DIR}/dialogs/dialog.cpp
  ${PLATFORM_UI_DIR}/dialogs/fltk_dialog.cpp
  ${PLATFORM_UI_DIR}/dialogs/fltk_file_chooser.cpp
  ${PLATFORM_UI_DIR}/dialogs/fltk_message_box.cpp
  ${PLATFORM_UI_DIR}/dialogs/fltk_widgets.cpp)
target_include_directories(platform_dialogs PUBLIC ${PLATFORM_UI_DIR}/include PRIVATE ${FLTK_INCLUDE})
target_link_libraries(platform_dialogs PUBLIC platform_base PRIVATE platform_text ${FLTK_LIBRARY} PkgConfig::PLATFORM_X11)

add_executable(platform_dialog_demo ${PLATFORM_UI_DIR}/dialogs/dialog_demo.cpp)
target_link_libraries(platform_dialog_demo PRIVATE platform_dialogs)

# --- OpenGL
pkg_check_modules(PLATFORM_GL REQUIRED IMPORTED_TARGET gl egl wayland-egl)
# The portable parts and EGL (also on Wayland) in gl/; GLX, which needs an X window, with
# the X11 backend.
add_library(platform_gl STATIC
  ${PLATFORM_UI_DIR}/gl/egl_context.cpp
  ${PLATFORM_UI_DIR}/gl/egl_wayland.cpp
  ${PLATFORM_UI_DIR}/gl/gl_pixels.cpp
  ${PLATFORM_UI_DIR}/x11/glx_context.cpp)
target_include_directories(platform_gl PUBLIC ${PLATFORM_UI_DIR}/include)
target_link_libraries(platform_gl PUBLIC platform_base PkgConfig::PLATFORM_GL PRIVATE PkgConfig::PLATFORM_X11)

# --- tests
savers_add_test(platform_text_test SOURCES ${PLATFORM_UI_DIR}/ui_tests/text_test.cpp LIBS platform_text)
savers_add_test(platform_dialog_test SOURCES ${PLATFORM_UI_DIR}/ui_tests/dialog_model_test.cpp LIBS platform_dialogs)
savers_add_test(platform_gl_test SOURCES ${PLATFORM_UI_DIR}/ui_tests/gl_headless_test.cpp LIBS platform_gl)
if(SAVERS_TESTS)
  # Under Xvfb: the demo dialog shows, takes typed text and answers Enter.
  add_test(NAME platform_dialog_xvfb COMMAND bash ${PLATFORM_UI_DIR}/ui_tests/dialog_xvfb.sh
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(platform_dialog_xvfb PROPERTIES LABELS e2e SKIP_RETURN_CODE 77
                       TIMEOUT 120 ENVIRONMENT "SAVERS_BUILD_DIR=${CMAKE_BINARY_DIR}")
  # Under Xvfb: a GLX context on a window of the X11 backend draws and reads back.
  add_executable(platform_glx_check ${PLATFORM_UI_DIR}/ui_tests/glx_check.cpp)
  target_link_libraries(platform_glx_check PRIVATE platform_gl platform_x11)
  set_target_properties(platform_glx_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME platform_glx_xvfb COMMAND bash ${PLATFORM_UI_DIR}/ui_tests/glx_xvfb.sh
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(platform_glx_xvfb PROPERTIES LABELS e2e SKIP_RETURN_CODE 77
                       TIMEOUT 120 ENVIRONMENT "SAVERS_BUILD_DIR=${CMAKE_BINARY_DIR}")
endif()
