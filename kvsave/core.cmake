# kvsave_core: images, palettes and dithering (dib/), sprites (sprite/), the scene document
# and its archive (scene/). No X11; the compositor adds its sources to the same target.
set(kvsave_scene_sources
  ${CMAKE_CURRENT_LIST_DIR}/dib/PackedDib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dib/DIB.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dib/DIB8BPP.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dib/Halftone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sprite/Sprite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sprite/SpriteList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene/Archive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene/KvsaveDoc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene/Windows1252.cpp)
add_library(kvsave_core STATIC ${kvsave_scene_sources})
target_include_directories(kvsave_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kvsave_core PUBLIC platform_base)

# The patchable slot and the reading of the program's own file; linked by the player.
add_library(kvsave_appended STATIC ${CMAKE_CURRENT_LIST_DIR}/scene/AppendedScene.cpp)
target_link_libraries(kvsave_appended PUBLIC kvsave_core)

savers_add_test(kvsave_dib_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dib/tests/DibTest.cpp ${CMAKE_CURRENT_LIST_DIR}/dib/tests/HalftoneTest.cpp
  LIBS kvsave_core)
savers_add_test(kvsave_sprite_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sprite/tests/SpriteTest.cpp
  LIBS kvsave_core)
savers_add_test(kvsave_scene_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene/tests/SceneTest.cpp
  LIBS kvsave_core)

# kvpack, the authoring tool (it also makes the Windows savers on Linux; kvpack.exe makes
# them on Windows). Its logic lives in kvpack_lib for the tests.
set(kvpack_lib_sources
  ${CMAKE_CURRENT_LIST_DIR}/kvpack/Description.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kvpack/ImageFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kvpack/SaverFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kvpack/WindowsStrings.cpp)
add_library(kvpack_lib STATIC ${kvpack_lib_sources})
target_link_libraries(kvpack_lib PUBLIC kvsave_core platform_tool)
add_executable(kvpack
  ${CMAKE_CURRENT_LIST_DIR}/kvpack/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kvpack/Commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kvpack/BuildCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kvpack/PackCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kvpack/ExtractCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kvpack/InfoCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kvpack/RenderCommand.cpp)
target_link_libraries(kvpack PRIVATE kvpack_lib)
if(WIN32)
  return()
endif()
find_package(PNG REQUIRED)
target_link_libraries(kvpack_lib PUBLIC PNG::PNG)

if(SAVERS_TESTS)
  # A stand-in player that reads its appended scene, for the kvpack tests.
  add_executable(kvsave_scene_probe ${CMAKE_CURRENT_LIST_DIR}/scene/tests/ScenePlayerProbe.cpp)
  target_link_libraries(kvsave_scene_probe PRIVATE kvsave_appended)
  set_target_properties(kvsave_scene_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
savers_add_test(kvpack_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/kvpack/tests/KvpackTest.cpp
  LIBS kvpack_lib)
if(SAVERS_TESTS)
  add_dependencies(kvpack_test kvsave_scene_probe kvpack)
endif()
