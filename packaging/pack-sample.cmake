# Install step: packs the sample scene behind the player as installed, into the hack folder.
set(player "$ENV{DESTDIR}${SAVERS_PLAYER}")
set(sample "$ENV{DESTDIR}${SAVERS_SAMPLE}")
get_filename_component(dir "${sample}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
message(STATUS "Packing: ${sample}")
execute_process(COMMAND "${SAVERS_KVPACK}" build "${SAVERS_SAMPLE_DESCRIPTION}" -o "${sample}" --player "${player}"
                OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "kvpack could not pack ${sample}")
endif()
