# The drawing stand-in renders text with FreeType and finds faces through fontconfig.
pkg_check_modules(FREETYPE2 REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(fennimoor_platform PUBLIC PkgConfig::FREETYPE2 PkgConfig::FONTCONFIG)
