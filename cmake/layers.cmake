# The core library's layers, and what each target may include.
#
# Every layer is a static library, sorrelwright_<layer>, built from src/<layer>. Its own sources
# see all of src/<layer>; a target that links it sees only the headers named PUBLIC_HEADERS, and
# only through the layers it links. The include folders are made of links in the build folder
# (layers/), so an include that climbs a layer, or reaches into another layer's inner headers,
# fails to compile.

set(SW_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)

# Links `folder`/<prefix>/<header> to src/<prefix>/<header> for every header given.
function(sw_link_headers folder prefix)
  file(MAKE_DIRECTORY ${folder}/${prefix})
  foreach(header ${ARGN})
    set(source ${PROJECT_SOURCE_DIR}/src/${prefix}/${header})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "No header ${prefix}/${header}")
    endif()
    file(CREATE_LINK ${source} ${folder}/${prefix}/${header} SYMBOLIC)
  endforeach()
endfunction()

# sw_layer(<layer> SOURCES <file>... PUBLIC_HEADERS <file>... [LINKS <target>...])
function(sw_layer layer)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PUBLIC_HEADERS;LINKS")
  set(inner ${SW_LAYER_ROOT}/${layer}-inner)
  set(public ${SW_LAYER_ROOT}/${layer})
  file(REMOVE_RECURSE ${inner} ${public})
  file(MAKE_DIRECTORY ${inner})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${inner}/${layer} SYMBOLIC)
  sw_link_headers(${public} ${layer} ${arg_PUBLIC_HEADERS})
  list(TRANSFORM arg_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/${layer}/)
  add_library(sorrelwright_${layer} STATIC ${arg_SOURCES})
  target_include_directories(sorrelwright_${layer} PRIVATE ${inner} INTERFACE ${public})
  target_link_libraries(sorrelwright_${layer} PUBLIC ${arg_LINKS})
endfunction()

# sw_front_view(<name> <layer>/<header>...): an interface target that links the library and
# shows a front end only the headers named (its own folder it sees whole; see sw_front_end).
function(sw_front_view name)
  set(folder ${SW_LAYER_ROOT}/${name})
  file(REMOVE_RECURSE ${folder})
  foreach(path ${ARGN})
    get_filename_component(prefix ${path} DIRECTORY)
    get_filename_component(header ${path} NAME)
    sw_link_headers(${folder} ${prefix} ${header})
  endforeach()
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${folder})
  target_link_libraries(${name} INTERFACE $<LINK_ONLY:sorrelwright_library>)
endfunction()

# A front end's own sources see their folder src/<front> whole, and the rest through `view`;
# `scope` PUBLIC passes both on to what links `target`.
function(sw_front_end target front view scope)
  set(inner ${SW_LAYER_ROOT}/${front}-inner)
  file(REMOVE_RECURSE ${inner})
  file(MAKE_DIRECTORY ${inner})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${front} ${inner}/${front} SYMBOLIC)
  target_include_directories(${target} ${scope} ${inner})
  target_link_libraries(${target} ${scope} ${view})
endfunction()
