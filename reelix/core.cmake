# reelix_core: frame bitmap, palettes, the animation file and its LZW frames (no X11).
# The player adds its own sources to this target with target_sources.
set(reelix_file_sources
  ${CMAKE_CURRENT_LIST_DIR}/gfx/ColourPalette.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gfx/FrameBitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/anim/MemBlock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/anim/ChunkReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/anim/Lzw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/anim/Animation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/anim/AnimationWriter.cpp
)
add_library(reelix_core STATIC ${reelix_file_sources})
target_include_directories(reelix_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(reelix_core PUBLIC platform_base)

savers_add_test(reelix_gfx_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx/tests/GfxTests.cpp LIBS reelix_core)
savers_add_test(reelix_anim_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/anim/tests/LzwTests.cpp ${CMAKE_CURRENT_LIST_DIR}/anim/tests/AnimationTests.cpp
  LIBS reelix_core)

# The rlx tool: info, extract and create (PNG through the platform's codec on both systems;
# GIF through giflib, which the Windows build has not: there it reads GIF with GifDecode.cpp,
# also built here to be checked against giflib).
if(WIN32)
  set(rlx_codecs ${CMAKE_CURRENT_LIST_DIR}/rlx/ImageCodecsNone.cpp)
else()
  set(rlx_codecs ${CMAKE_CURRENT_LIST_DIR}/rlx/ImageCodecs.cpp)
endif()
add_library(rlx_lib STATIC
  ${rlx_codecs}
  ${CMAKE_CURRENT_LIST_DIR}/rlx/GifDecode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rlx/ImageFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rlx/PngFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rlx/Quantize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rlx/Pack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rlx/Commands.cpp
)
target_include_directories(rlx_lib PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(rlx_lib PUBLIC reelix_core platform_tool)
add_executable(rlx ${CMAKE_CURRENT_LIST_DIR}/rlx/main.cpp)
target_link_libraries(rlx PRIVATE rlx_lib)
if(WIN32)
  # The Windows saver takes the sample a Linux build made (SAVERS_HOST_BUILD, saver.cmake).
  return()
endif()
pkg_check_modules(REELIX_PNG REQUIRED IMPORTED_TARGET libpng)
find_path(REELIX_GIF_INCLUDE gif_lib.h REQUIRED)
find_library(REELIX_GIF_LIBRARY gif REQUIRED)
target_include_directories(rlx_lib PUBLIC ${REELIX_GIF_INCLUDE})
target_link_libraries(rlx_lib PUBLIC PkgConfig::REELIX_PNG ${REELIX_GIF_LIBRARY})
install(TARGETS rlx RUNTIME DESTINATION bin)

# The bundled sample: drawn by make_sample, packed by rlx. The saver finds it through
# REELIX_SAMPLE_RLX (also a global property) and an install puts it in share/reelix.
add_executable(make_sample ${CMAKE_CURRENT_LIST_DIR}/sample/make_sample.cpp)
target_link_libraries(make_sample PRIVATE rlx_lib)
set_target_properties(make_sample PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/reelix/sample)
set(REELIX_SAMPLE_RLX ${CMAKE_BINARY_DIR}/reelix/sample/sample.rlx)
set(REELIX_SAMPLE_FRAMES 36)
set(reelix_sample_pngs)
foreach(i RANGE 0 35)
  string(LENGTH "${i}" n)
  if(n EQUAL 1)
    set(i "0${i}")
  endif()
  list(APPEND reelix_sample_pngs ${CMAKE_BINARY_DIR}/reelix/sample/frames/frame-${i}.png)
endforeach()
add_custom_command(OUTPUT ${REELIX_SAMPLE_RLX}
  COMMAND make_sample ${CMAKE_BINARY_DIR}/reelix/sample/frames ${REELIX_SAMPLE_FRAMES}
  COMMAND rlx create -o ${REELIX_SAMPLE_RLX} --fps 20 --ping-pong --name "Torus" ${reelix_sample_pngs}
  DEPENDS make_sample rlx
  COMMENT "Drawing and packing the reelix sample animation"
  VERBATIM)
add_custom_target(reelix_sample ALL DEPENDS ${REELIX_SAMPLE_RLX})
set_property(GLOBAL PROPERTY REELIX_SAMPLE_RLX ${REELIX_SAMPLE_RLX})
include(GNUInstallDirs)
install(FILES ${REELIX_SAMPLE_RLX} DESTINATION ${CMAKE_INSTALL_DATADIR}/reelix)
savers_add_test(reelix_rlx_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rlx/tests/RlxTests.cpp ${CMAKE_CURRENT_LIST_DIR}/rlx/tests/GifDecodeTests.cpp
  LIBS rlx_lib)
