# The image tests write their PNG and JPEG fixtures with the same libraries the decoders use.
target_link_libraries(${name} PRIVATE PkgConfig::LIBPNG JPEG::JPEG)
# The end-to-end test runs the demonstration program.
add_dependencies(${name} window_demo)
