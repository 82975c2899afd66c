# The image tests write their PNG and JPEG fixtures with the same libraries the decoders use.
target_link_libraries(${name} PRIVATE PkgConfig::LIBPNG JPEG::JPEG)
