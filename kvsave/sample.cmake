# The sample saver: a generator draws the pictures and writes the description, and
# kvpack turns them and the player into <build>/bin/kvsave-sample.
# On Windows the Linux build's generator and kvpack (SAVERS_HOST_BUILD, a Linux build
# folder) make bin/kvsave-sample.scr from the player kvsave.scr.
if(WIN32)
  set(SAVERS_HOST_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH "A Linux build folder with kvpack")
  set(_kvpack ${SAVERS_HOST_BUILD}/bin/kvpack)
  set(_generator ${SAVERS_HOST_BUILD}/sample/kvsave-sample-gen)
  set(_tool_dependencies ${_kvpack} ${_generator})
  set(_sample_saver ${CMAKE_BINARY_DIR}/bin/kvsave-sample.scr)
  if(NOT EXISTS ${_kvpack} OR NOT EXISTS ${_generator})
    message(FATAL_ERROR "kvsave-sample.scr is made by the Linux kvpack and sample generator, which "
                        "${SAVERS_HOST_BUILD} (SAVERS_HOST_BUILD) lacks: build them there first, as "
                        "scripts/build-windows does")
  endif()
else()
  set(_kvpack $<TARGET_FILE:kvpack>)
  set(_generator $<TARGET_FILE:kvsave-sample-gen>)
  set(_tool_dependencies kvpack kvsave-sample-gen)
  set(_sample_saver ${CMAKE_BINARY_DIR}/bin/kvsave-sample)
endif()
if(NOT WIN32)
  add_executable(kvsave-sample-gen ${CMAKE_CURRENT_LIST_DIR}/sample/SampleScene.cpp)
  target_link_libraries(kvsave-sample-gen PRIVATE kvsave_core)
  set_target_properties(kvsave-sample-gen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/sample)
endif()

set(_sample_dir ${CMAKE_BINARY_DIR}/sample/kvsave)
add_custom_command(
  OUTPUT ${_sample_saver}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_sample_dir}
  COMMAND ${_generator} ${_sample_dir}
  COMMAND ${_kvpack} build ${_sample_dir}/sample.txt -o ${_sample_saver}
          --player $<TARGET_FILE:kvsave>
  DEPENDS kvsave ${_tool_dependencies}
  COMMENT "Making the sample saver kvsave-sample"
  VERBATIM)
add_custom_target(kvsave_sample ALL DEPENDS ${_sample_saver})
