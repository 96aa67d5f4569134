# The include check must fail on an include of a folder that the including
# folder does not link (a copy of src/ gets one such line in optics/), and on
# an include that closes a circle within a folder (safe output files, which
# the line writer builds on, including the line writer).
function(check_fails name file line pattern)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(COPY ${SOURCE_DIR}/src DESTINATION ${WORK_DIR})
  file(APPEND ${WORK_DIR}/src/${file} "${line}\n")
  execute_process(COMMAND ${SOURCE_DIR}/scripts/check-includes ${WORK_DIR}/src
    RESULT_VARIABLE status OUTPUT_VARIABLE out)
  file(REMOVE_RECURSE ${WORK_DIR})
  if(status EQUAL 0)
    message(FATAL_ERROR "the include check passed ${name}")
  endif()
  if(NOT out MATCHES "${pattern}")
    message(FATAL_ERROR "the include check did not name ${name}: ${out}")
  endif()
endfunction()

check_fails("a wrong include" optics/far_field.cpp "#include \"text/format_real.h\""
  "optics/far_field.cpp:[0-9]+: optics may not include text/")
check_fails("an include circle" runtime/safe_output_file.cpp "#include \"runtime/line_writer.h\""
  "includes form a circle through:.*runtime/line_writer")
