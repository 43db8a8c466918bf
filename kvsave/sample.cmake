# The sample saver: a generator draws the pictures and writes the description, and
# kvpack turns them and the player into <build>/bin/kvsave-sample.
if(NOT TARGET kvsave_core OR NOT TARGET kvpack)
  return()
endif()

add_executable(kvsave-sample-gen ${CMAKE_CURRENT_LIST_DIR}/sample/SampleScene.cpp)
target_link_libraries(kvsave-sample-gen PRIVATE kvsave_core)
set_target_properties(kvsave-sample-gen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/sample)

if(TARGET kvsave)
  set(_sample_dir ${CMAKE_BINARY_DIR}/sample/kvsave)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/bin/kvsave-sample
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_sample_dir}
    COMMAND $<TARGET_FILE:kvsave-sample-gen> ${_sample_dir}
    COMMAND $<TARGET_FILE:kvpack> build ${_sample_dir}/sample.txt -o ${CMAKE_BINARY_DIR}/bin/kvsave-sample
            --player $<TARGET_FILE:kvsave>
    DEPENDS kvsave-sample-gen kvpack kvsave
    COMMENT "Making the sample saver kvsave-sample"
    VERBATIM)
  add_custom_target(kvsave_sample ALL DEPENDS ${CMAKE_BINARY_DIR}/bin/kvsave-sample)
endif()
