# The layers of the core. Each folder is a static library that compiles against an include
# tree of its own, holding its own headers and those of the layers below it that it may use,
# and nothing else: an include that runs back up names a header that is not there, and the
# build stops. The tree is made of links to the headers, remade when a header is added.
#
#   codalith_layer(NAME FOLDER dir USES lower-layer...)
#
# USES names the layers directly below; what they may use, this one may use too.

set(CODALITH_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)
set(CODALITH_LAYERS "")

function(codalith_layer name)
  cmake_parse_arguments(L "" "FOLDER" "USES" ${ARGN})
  # The folders this layer may include from: its own and those of everything it uses.
  set(folders ${L_FOLDER})
  foreach(use ${L_USES})
    list(APPEND folders ${CODALITH_LAYER_FOLDERS_${use}})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(CODALITH_LAYER_FOLDERS_${name} ${folders} PARENT_SCOPE)

  set(tree ${CODALITH_LAYER_ROOT}/${name})
  file(REMOVE_RECURSE ${tree})
  foreach(folder ${folders})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    file(MAKE_DIRECTORY ${tree}/${folder})
    foreach(header ${headers})
      get_filename_component(leaf ${header} NAME)
      file(CREATE_LINK ${header} ${tree}/${folder}/${leaf} SYMBOLIC)
    endforeach()
  endforeach()

  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${L_FOLDER}/*.cc)
  list(FILTER sources EXCLUDE REGEX ".*_main\\.cc$")
  add_library(codalith_${name} STATIC ${sources})
  target_include_directories(codalith_${name} PRIVATE ${tree})
  foreach(use ${L_USES})
    target_link_libraries(codalith_${name} PUBLIC codalith_${use})
  endforeach()
  codalith_warnings(codalith_${name})
  set(CODALITH_LAYERS ${CODALITH_LAYERS} codalith_${name} PARENT_SCOPE)
endfunction()
