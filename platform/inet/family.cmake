# The internet stand-in performs its requests with libcurl.
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(fennimoor_platform PUBLIC PkgConfig::CURL)
