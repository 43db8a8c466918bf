# The player: motion, datagrams and the command line join reelix_core; the window, the
# socket, the settings, the dialog and the application form reelix_saver on the platform
# layer (no X11 in either); the program `reelix` adds the X11 backend.
set(REELIX_DIR ${CMAKE_CURRENT_LIST_DIR})

target_sources(reelix_core PRIVATE
  ${REELIX_DIR}/player/Motion.cpp
  ${REELIX_DIR}/net/HandoffMessage.cpp
  ${REELIX_DIR}/net/HandoffRouter.cpp
  ${REELIX_DIR}/app/CommandLine.cpp
)

savers_add_test(reelix_motion_tests
  SOURCES ${REELIX_DIR}/player/tests/MotionTests.cpp ${REELIX_DIR}/net/tests/MessageTests.cpp
          ${REELIX_DIR}/net/tests/RouterTests.cpp
          ${REELIX_DIR}/app/tests/CommandLineTests.cpp
  LIBS reelix_core)

# The bundled sample: where the build leaves it, and where an install puts it.
include(GNUInstallDirs)
if(WIN32)
  # The Linux build (SAVERS_HOST_BUILD) draws and packs it; scripts/build-windows makes it.
  set(SAVERS_HOST_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH "A Linux build folder with kvpack")
  set(REELIX_SAMPLE_RLX ${SAVERS_HOST_BUILD}/reelix/sample/sample.rlx)
endif()
if(NOT DEFINED REELIX_SAMPLE_RLX)
  set(REELIX_SAMPLE_RLX ${CMAKE_BINARY_DIR}/reelix/sample/sample.rlx)
endif()
get_filename_component(reelix_sample_name ${REELIX_SAMPLE_RLX} NAME)

add_library(reelix_saver STATIC
  ${REELIX_DIR}/app/Settings.cpp
  ${REELIX_DIR}/app/ConfigDlg.cpp
  ${REELIX_DIR}/app/PlayerApp.cpp
  ${REELIX_DIR}/player/PlayerWnd.cpp
  ${REELIX_DIR}/net/HandoffSocket.cpp
)
target_link_libraries(reelix_saver PUBLIC reelix_core platform_base platform_dialogs)
if(NOT WIN32)
  target_compile_definitions(reelix_saver PRIVATE
    REELIX_SAMPLE_BUILD="${REELIX_SAMPLE_RLX}"
    REELIX_SAMPLE_INSTALL="${CMAKE_INSTALL_FULL_DATADIR}/reelix/${reelix_sample_name}")
endif()

if(WIN32)
  # reelix.scr carries the sample inside (data resource 200), so a fresh install plays it.
  add_executable(reelix WIN32 ${REELIX_DIR}/app/main.cpp)
  target_link_libraries(reelix PRIVATE reelix_saver platform)
  if(NOT EXISTS ${REELIX_SAMPLE_RLX})
    message(FATAL_ERROR "reelix.scr carries the sample animation, which the Linux build "
                        "${SAVERS_HOST_BUILD} (SAVERS_HOST_BUILD) makes; it has none at ${REELIX_SAMPLE_RLX}: "
                        "build reelix_sample there first, as scripts/build-windows does")
  endif()
  set(REELIX_SAMPLE_RESOURCE "200 RCDATA \"${REELIX_SAMPLE_RLX}\"")
  configure_file(${REELIX_DIR}/app/reelix.rc.in ${CMAKE_CURRENT_BINARY_DIR}/reelix.rc @ONLY)
  savers_windows_saver(reelix ${CMAKE_CURRENT_BINARY_DIR}/reelix.rc reelix sprites 202040 40c0f0)
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/reelix.rc APPEND PROPERTY OBJECT_DEPENDS ${REELIX_SAMPLE_RLX})
else()
  add_executable(reelix ${REELIX_DIR}/app/main.cpp)
  target_link_libraries(reelix PRIVATE reelix_saver platform)
  add_dependencies(reelix reelix_sample)
endif()

savers_add_test(reelix_saver_tests
  SOURCES ${REELIX_DIR}/player/tests/PlayerWndTests.cpp ${REELIX_DIR}/net/tests/SocketTests.cpp
          ${REELIX_DIR}/app/tests/AppTests.cpp
  LIBS reelix_saver)
if(NOT WIN32) # kills a process in the middle of its saves
  target_sources(reelix_saver_tests PRIVATE ${REELIX_DIR}/app/tests/KillSaveTests.cpp)
  target_include_directories(reelix_saver_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/tests)
endif()
