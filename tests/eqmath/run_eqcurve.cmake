# Runs veltrix-eq-curve on a good and a bad fixture.
execute_process(COMMAND ${TOOL} INPUT_FILE ${FIXTURES}/bands.txt
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "good fixture: exit ${rc}: ${err}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
list(LENGTH lines count)
if(NOT count EQUAL 767)
  message(FATAL_ERROR "expected 767 lines, got ${count}")
endif()
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[0-9.e+-]+\t-?[0-9.e+-]+$")
    message(FATAL_ERROR "malformed line: ${line}")
  endif()
endforeach()
list(GET lines 0 first)
if(NOT first MATCHES "^10\\.1[0-9]*\t")
  message(FATAL_ERROR "first grid point should be 10.1 Hz: ${first}")
endif()

execute_process(COMMAND ${TOOL} INPUT_FILE ${FIXTURES}/badline.txt
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 1 OR NOT err MATCHES "line 2" OR NOT out STREQUAL "")
  message(FATAL_ERROR "bad fixture: exit ${rc}, stderr '${err}', stdout size not empty")
endif()

# --fit: the bands in the input format, then the figures on '#' lines.
execute_process(COMMAND ${TOOL} --fit ${FIXTURES}/profiles/exact-five.txt --bank 5
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(bands 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^0 [0-9]+ -?[0-9]+\\.[0-9] [0-9]+\\.[0-9] [01]$")
    math(EXPR bands "${bands} + 1")
  elseif(NOT line MATCHES "^# ")
    message(FATAL_ERROR "--fit: unexpected line: ${line}")
  endif()
endforeach()
if(NOT rc EQUAL 0 OR NOT bands EQUAL 5 OR NOT out MATCHES "# rms error: 0\\.0")
  message(FATAL_ERROR "--fit: exit ${rc}, ${bands} bands: ${out}${err}")
endif()

# --export: parametric text of the bands read.
execute_process(COMMAND ${TOOL} --export INPUT_FILE ${FIXTURES}/bands.txt
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^Preamp: -?[0-9.]+ dB\nFilter 1: O")
  message(FATAL_ERROR "--export: exit ${rc}: ${out}${err}")
endif()

# A bad profile: the line and why, nothing on standard output; a bad bank: usage.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/bad-profile.txt "Preamp: -1 dB\nFilter 1: ON PK Fc 100 Hz Gain x dB Q 1\n")
execute_process(COMMAND ${TOOL} --fit ${CMAKE_CURRENT_BINARY_DIR}/bad-profile.txt
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 1 OR NOT err MATCHES "line 2: \"x\" is not a number" OR NOT out STREQUAL "")
  message(FATAL_ERROR "bad profile: exit ${rc}, stderr '${err}', stdout '${out}'")
endif()
execute_process(COMMAND ${TOOL} --fit ${FIXTURES}/profiles/exact-five.txt --bank 7
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "--bank 7: exit ${rc}")
endif()
