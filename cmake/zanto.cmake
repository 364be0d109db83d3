# What the folders' CMakeLists.txt files share.

# zanto_export_headers(TARGET FOLDER): TARGET's users, and TARGET's own sources, include its
# headers as "FOLDER/name.h", and see no other folder of the tree through it. Each target's
# include directory holds a link to its own folder only, so an include of a folder that the
# target does not link is an error at compile time.
function(zanto_export_headers target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  elseif(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
