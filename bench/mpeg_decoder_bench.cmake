# The decoder benchmark compares with libmpg123 in the same run.
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
target_link_libraries(${name} PRIVATE PkgConfig::MPG123)
