# The core library's layers, and what each target may include.
#
# Every layer is a static library, sorrelwright_<layer>, built from src/<layer>:
#   src/<layer>/include/<layer>/          public headers: any layer above and the front ends
#   src/<layer>/include-writing/<layer>/  public headers that change files: the layers above only
#   src/<layer>/*.h                       inner headers, beside their sources, included by name
# A target sees a layer's public headers only through linking it, so an include that climbs a
# layer, reaches into another layer's inner headers or, from a front end, into the writing
# headers, does not compile. cmake/check_includes.cmake refuses "../" in any include.

# sw_layer(<layer> SOURCES <file>... [LINKS <target>...])
function(sw_layer layer)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
  set(root ${PROJECT_SOURCE_DIR}/src/${layer})
  list(TRANSFORM arg_SOURCES PREPEND ${root}/)
  file(GLOB headers CONFIGURE_DEPENDS ${root}/*.h ${root}/include/${layer}/*.h
       ${root}/include-writing/${layer}/*.h)
  add_library(sorrelwright_${layer} STATIC ${arg_SOURCES} ${headers})
  target_include_directories(sorrelwright_${layer} PUBLIC ${root}/include)
  if(EXISTS ${root}/include-writing)
    target_include_directories(sorrelwright_${layer} PUBLIC ${root}/include-writing)
  endif()
  target_link_libraries(sorrelwright_${layer} PUBLIC ${arg_LINKS})
  add_dependencies(sorrelwright_${layer} sorrelwright_include_check)
endfunction()

# sw_front_view(<name> <layer>...): an interface target that links the library and shows a
# front end the public headers of the layers named, without their writing headers.
function(sw_front_view name)
  add_library(${name} INTERFACE)
  foreach(layer ${ARGN})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src/${layer}/include)
  endforeach()
  target_link_libraries(${name} INTERFACE $<LINK_ONLY:sorrelwright_library>)
endfunction()

# Every include of src/, tests/, fuzz/, bench/ and tools/ checked before the layers build.
file(GLOB_RECURSE SW_ALL_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
     ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h
     ${PROJECT_SOURCE_DIR}/fuzz/*.cpp ${PROJECT_SOURCE_DIR}/fuzz/*.h
     ${PROJECT_SOURCE_DIR}/bench/*.cpp ${PROJECT_SOURCE_DIR}/bench/*.h
     ${PROJECT_SOURCE_DIR}/tools/*.cpp ${PROJECT_SOURCE_DIR}/tools/*.h)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/include_check.stamp
  COMMAND ${CMAKE_COMMAND} -DSW_ROOT=${PROJECT_SOURCE_DIR} -P
          ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/include_check.stamp
  DEPENDS ${SW_ALL_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
  COMMENT "Checking the includes"
  VERBATIM)
add_custom_target(sorrelwright_include_check DEPENDS ${CMAKE_BINARY_DIR}/include_check.stamp)
