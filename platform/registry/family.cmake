# The registry keeps its keys and values in an SQLite store file.
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
target_link_libraries(fennimoor_platform PUBLIC PkgConfig::SQLITE3)
