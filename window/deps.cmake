# The window layer decodes PNG with libpng (which needs zlib) and JPEG with libjpeg (API 62).
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
find_package(JPEG REQUIRED)
target_link_libraries(fennimoor_window PUBLIC PkgConfig::LIBPNG PkgConfig::ZLIB JPEG::JPEG)
