# The loader demonstration: a loading frame that starts as the game does, with its own descriptions
# packed with the game's items into its own archive, FennimoorDemo.bin, next to the program.
# sprite_tests runs it end to end under SDL's offscreen driver.
set(loader_demo_archive ${CMAKE_BINARY_DIR}/bin/FennimoorDemo.bin)
set(loader_demo_descriptions ${CMAKE_CURRENT_SOURCE_DIR}/demo/descriptions)
file(GLOB loader_demo_description_files CONFIGURE_DEPENDS ${loader_demo_descriptions}/*.txt)
file(GLOB loader_demo_texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/text/*.txt)
set(loader_demo_pack_arguments --output ${loader_demo_archive}
  --manifest ${CMAKE_BINARY_DIR}/FennimoorDemo.manifest.txt)
foreach(text ${loader_demo_texts})
  list(APPEND loader_demo_pack_arguments --texts ${text})
endforeach()
foreach(folder ${CMAKE_SOURCE_DIR}/data/descriptions ${CMAKE_BINARY_DIR}/archive-items
    ${loader_demo_descriptions})
  list(APPEND loader_demo_pack_arguments --items ${folder})
endforeach()
# The game's archive is made first: its generators have then written every item. (The demo's
# descriptions are checked by its end-to-end test, which loads them: the description checker
# knows only the game's own top file and sound table.)
add_custom_command(OUTPUT ${loader_demo_archive}
  COMMAND fennimoor_packer ${loader_demo_pack_arguments}
  DEPENDS fennimoor_packer ${loader_demo_description_files} ${CMAKE_BINARY_DIR}/bin/Fennimoor.bin
  COMMENT "Packing FennimoorDemo.bin"
  VERBATIM)
add_custom_target(loader_demo_archive DEPENDS ${loader_demo_archive})
add_dependencies(loader_demo_archive fennimoor_archive)

add_executable(loader_demo ${CMAKE_CURRENT_SOURCE_DIR}/demo/LoaderDemo.cpp)
target_include_directories(loader_demo PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(loader_demo PRIVATE fennimoor_sprite stage_demo_resources)
add_dependencies(loader_demo loader_demo_archive)
