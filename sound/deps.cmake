# The Ogg Vorbis reader decodes through libvorbisfile.
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
target_link_libraries(fennimoor_sound PUBLIC PkgConfig::VORBISFILE)
