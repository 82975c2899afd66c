# The Ogg Vorbis reader decodes through libvorbisfile and asks libvorbis for a stream's block
# sizes.
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile vorbis)
target_link_libraries(fennimoor_sound PUBLIC PkgConfig::VORBISFILE)
