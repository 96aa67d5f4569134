# Installs the build tree BUILD_DIR into a fresh PREFIX and checks that the
# program and its manual page land where the README says and work from there.
# With RENDER set, the installed page is also formatted by man(1), which must
# succeed without warnings; without man the script says so and the test that
# asks for the rendering is reported as skipped.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${out}${err}")
endif()

set(program "${PREFIX}/bin/zonal")
set(page "${PREFIX}/share/man/man1/zonal.1")
foreach(file IN ITEMS "${program}" "${page}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# The installed program runs on its own: without an argument it says how to
# call it and ends with status 1. (execute_process hands the line back with its
# CR LF already turned into LF.)
execute_process(COMMAND "${program}" RESULT_VARIABLE status OUTPUT_VARIABLE out
  ERROR_VARIABLE err INPUT_FILE /dev/null)
if(NOT status EQUAL 1 OR NOT out MATCHES "^Need name of data file on command line\\.\r?\n$")
  message(FATAL_ERROR "installed program: status ${status}, output '${out}${err}'")
endif()

if(RENDER)
  find_program(MAN man)
  if(NOT MAN)
    message(STATUS "man not found: rendering not checked")
    return()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env MANWIDTH=80 LC_ALL=C.UTF-8
      "${MAN}" --warnings -l "${page}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "man -l ${page}: status ${status}\n${err}")
  endif()
  foreach(heading IN ITEMS NAME SYNOPSIS DESCRIPTION "FILE FORMAT" "EXIT STATUS" FILES)
    if(NOT out MATCHES "\n${heading}\n")
      message(FATAL_ERROR "rendered page lacks the section ${heading}:\n${out}")
    endif()
  endforeach()
  if(NOT out MATCHES "zonal - reduce")
    message(FATAL_ERROR "rendered page lacks its name line:\n${out}")
  endif()
endif()
