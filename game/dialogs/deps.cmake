# Replies of the high-score service are XML, read with libxml2.
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
target_link_libraries(fennimoor_dialogs PUBLIC PkgConfig::LIBXML2)
