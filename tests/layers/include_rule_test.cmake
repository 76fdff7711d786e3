# cmake -DSW_CHECKER=<check_includes.cmake> -DSW_WORK=<scratch folder> -P include_rule_test.cmake
#
# Runs the include check over a small tree once per case: the file named includes the header
# given, and the check must refuse it with the words given, or accept it (no words).

cmake_minimum_required(VERSION 3.25)

set(cases
  "src/tags/a.cpp|../library/track.h|climbs with ../"
  "tests/a.cpp|../src/tags/byte_source.h|climbs with ../"
  "src/tags/a.cpp|library/track.h|src/tags may not use src/library"
  "src/text/a.cpp|platform/paths.h|src/text may not use src/platform"
  "src/window/a.cpp|platform/files.h|changes files"
  "src/cli/a.cpp|platform/files.h|changes files"
  "src/window/a.cpp|tags/byte_source.h|is not a public header of src/tags"
  "src/library/a.cpp|tags/byte_source.h|is not a public header of src/tags"
  "src/library/a.cpp|platform/files.h|"
  "src/window/a.cpp|platform/paths.h|"
  "src/tags/a.cpp|byte_source.h|"
  "tests/a.cpp|tags/byte_source.h|")

set(headers
  src/library/include/library/track.h src/platform/include/platform/paths.h
  src/platform/include-writing/platform/files.h src/tags/include/tags/id3v2.h
  src/tags/byte_source.h)

set(failed "")
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 include)
  list(LENGTH parts count)
  set(expected "")
  if(count GREATER 2)
    list(GET parts 2 expected)
  endif()

  file(REMOVE_RECURSE ${SW_WORK})
  foreach(header ${headers})
    file(WRITE ${SW_WORK}/${header} "#pragma once\n")
  endforeach()
  file(WRITE ${SW_WORK}/${file} "#include <string>\n\n#include \"${include}\"\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSW_ROOT=${SW_WORK} -P ${SW_CHECKER}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

  if(expected STREQUAL "" AND NOT result EQUAL 0)
    list(APPEND failed "${file} including \"${include}\" was refused:\n${output}")
  elseif(NOT expected STREQUAL "")
    string(FIND "${output}" "${expected}" at)
    if(result EQUAL 0 OR at EQUAL -1)
      list(APPEND failed "${file} including \"${include}\": wanted \"${expected}\", got:\n${output}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${SW_WORK})

if(failed)
  list(JOIN failed "\n" text)
  message(FATAL_ERROR "${text}")
endif()
