# reelix_core: frame bitmap, palettes, the animation file and its LZW frames (no X11).
# The player adds its own sources to this target with target_sources.
add_library(reelix_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/gfx/ColourPalette.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gfx/FrameBitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/anim/MemBlock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/anim/ChunkReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/anim/Lzw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/anim/Animation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/anim/AnimationWriter.cpp
)
target_include_directories(reelix_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})

savers_add_test(reelix_gfx_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx/tests/GfxTests.cpp LIBS reelix_core)
savers_add_test(reelix_anim_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/anim/tests/LzwTests.cpp ${CMAKE_CURRENT_LIST_DIR}/anim/tests/AnimationTests.cpp
  LIBS reelix_core)
