# The layer III decoder tests compare against libmpg123 (a test-only oracle).
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
target_link_libraries(${name} PRIVATE PkgConfig::MPG123)
# The S3M loader tests build their modules with the sound generator's writer.
target_link_libraries(${name} PRIVATE soundgen_core)
