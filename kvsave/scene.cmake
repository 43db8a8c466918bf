# kvsave_core: images, palettes and dithering (dib/), sprites (sprite/), the scene document
# and its archive (scene/). No X11; the compositor adds its sources to the same target.
add_library(kvsave_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/dib/Dib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dib/DIB.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dib/DIB8BPP.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dib/Halftone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sprite/Random.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sprite/Sprite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sprite/SpriteList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene/Archive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene/KvsaveDoc.cpp)
target_include_directories(kvsave_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})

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
