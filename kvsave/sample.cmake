# The sample saver: a generator draws the pictures and writes the description, and
# kvpack turns them and the player into <build>/bin/kvsave-sample.
# On Windows the Linux build's kvpack makes bin/kvsave-sample.scr from the player kvsave.scr.
if(WIN32)
  find_program(SAVERS_HOST_KVPACK kvpack HINTS ${CMAKE_SOURCE_DIR}/build/bin NO_CMAKE_FIND_ROOT_PATH)
  set(_kvpack ${SAVERS_HOST_KVPACK})
  set(_kvpack_dependency ${SAVERS_HOST_KVPACK})
  set(_sample_saver ${CMAKE_BINARY_DIR}/bin/kvsave-sample.scr)
else()
  set(_kvpack $<TARGET_FILE:kvpack>)
  set(_kvpack_dependency kvpack)
  set(_sample_saver ${CMAKE_BINARY_DIR}/bin/kvsave-sample)
endif()
if(NOT TARGET kvsave_core OR NOT _kvpack)
  return()
endif()

add_executable(kvsave-sample-gen ${CMAKE_CURRENT_LIST_DIR}/sample/SampleScene.cpp)
target_link_libraries(kvsave-sample-gen PRIVATE kvsave_core)
set_target_properties(kvsave-sample-gen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/sample)

if(TARGET kvsave)
  set(_sample_dir ${CMAKE_BINARY_DIR}/sample/kvsave)
  add_custom_command(
    OUTPUT ${_sample_saver}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_sample_dir}
    COMMAND kvsave-sample-gen ${_sample_dir}
    COMMAND ${_kvpack} build ${_sample_dir}/sample.txt -o ${_sample_saver}
            --player $<TARGET_FILE:kvsave>
    DEPENDS kvsave-sample-gen kvsave ${_kvpack_dependency}
    COMMENT "Making the sample saver kvsave-sample"
    VERBATIM)
  add_custom_target(kvsave_sample ALL DEPENDS ${_sample_saver})
endif()
