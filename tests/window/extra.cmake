# The image tests write their PNG and JPEG fixtures with the same libraries the decoders use.
target_link_libraries(${name} PRIVATE PkgConfig::LIBPNG JPEG::JPEG)
# The program's own cursors, so the window layer's cursor globals load as in the program.
fennimoor_embed_resources(window_test_resources
  CURSOR 104 ${CMAKE_SOURCE_DIR}/data/resources/cursor104.png
  CURSOR 106 ${CMAKE_SOURCE_DIR}/data/resources/cursor106.png
  HOTSPOTS ${CMAKE_SOURCE_DIR}/data/resources/hotspots.txt)
target_link_libraries(${name} PRIVATE window_test_resources)
# The end-to-end test runs the demonstration program.
add_dependencies(${name} window_demo)
