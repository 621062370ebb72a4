# The program's layers, each a static library of one folder with its sub-folders. A layer
# links only the layers below it, and its compile sees only their folders and its own:
# a library offers its folder through a folder of the build tree that holds nothing but a
# link to it, so an include of a layer above does not compile. scripts/check-layers.sh
# keeps the same order and also finds what the compiler cannot tell ("../" paths).

# The library NAME of the folder DIR of the project, linking the libraries that follow.
# Its headers are included as "<folder>/X.h"; the platform's (PLATFORM) as "<sub-folder>/X.h".
function(delivery_layer name dir)
  cmake_parse_arguments(PARSE_ARGV 2 layer "PLATFORM" "" "")
  set(path ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${path}/*.cpp ${path}/*.h ${path}/*.ui ${path}/*.qrc)
  # A layer's main.cpp starts a program that links the layer.
  list(REMOVE_ITEM sources ${path}/main.cpp)
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES AUTORCC ON)
  if(layer_PLATFORM)
    target_include_directories(${name} PUBLIC ${path})
  else()
    set(root ${CMAKE_BINARY_DIR}/layers/${name})
    get_filename_component(folder ${dir} NAME)
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${path} ${root}/${folder} SYMBOLIC)
    target_include_directories(${name} PUBLIC ${root})
  endif()
  target_link_libraries(${name} PUBLIC ${layer_UNPARSED_ARGUMENTS})
  set_property(DIRECTORY APPEND PROPERTY DELIVERY_LAYER_FOLDERS ${dir})
endfunction()

# Every layer from the bottom up, each linking the one below it. A source file of src/
# outside them stops the configuration instead of dropping out of the build.
function(delivery_layers)
  # Database, grid, dialogs, report engine, Excel, images, settings.
  delivery_layer(delivery_platform src/platform PLATFORM)
  # The schema of a new database file, for the schema tool, the restore and the tests.
  # It knows only the platform.
  delivery_layer(delivery_schema tools/mkdb delivery_platform)
  # The connection and data modules, the logged-in operator, the save transaction.
  delivery_layer(delivery_data src/data delivery_schema)
  # The base windows every area builds on.
  delivery_layer(delivery_forms src/forms delivery_data)
  delivery_layer(delivery_masterdata src/masterdata delivery_forms)
  delivery_layer(delivery_documents src/documents delivery_masterdata)
  delivery_layer(delivery_reports src/reports delivery_documents)
  delivery_layer(delivery_admin src/admin delivery_reports)
  # The menu, the main window and the start-up: the only layer that knows every window.
  delivery_layer(delivery_app src/app delivery_admin)

  get_property(folders DIRECTORY PROPERTY DELIVERY_LAYER_FOLDERS)
  set(src ${CMAKE_CURRENT_SOURCE_DIR}/src)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${src}/*.cpp ${src}/*.h ${src}/*.ui ${src}/*.qrc)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${file})
    string(REGEX MATCH "^src/[^/]+" folder ${relative})
    if(NOT folder IN_LIST folders)
      message(FATAL_ERROR "${relative} is in no layer (cmake/Layers.cmake, scripts/check-layers.sh)")
    endif()
  endforeach()
endfunction()
