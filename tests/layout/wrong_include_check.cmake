# The include check must fail on an include of a folder that the including
# folder does not build on: a copy of src/ gets one such line in optics/.
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${SOURCE_DIR}/src DESTINATION ${WORK_DIR})
file(APPEND ${WORK_DIR}/src/optics/far_field.cpp "#include \"text/format_real.h\"\n")
execute_process(COMMAND ${SOURCE_DIR}/scripts/check-includes ${WORK_DIR}/src
  RESULT_VARIABLE status OUTPUT_VARIABLE out)
file(REMOVE_RECURSE ${WORK_DIR})
if(status EQUAL 0)
  message(FATAL_ERROR "the include check passed a wrong include")
endif()
if(NOT out MATCHES "optics/far_field.cpp:[0-9]+: optics may not include text/")
  message(FATAL_ERROR "the include check did not name the wrong include: ${out}")
endif()
