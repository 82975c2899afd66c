# The resource chain unpacks ".zin" archives with zlib.
find_package(ZLIB REQUIRED)
target_link_libraries(fennimoor_classlib PUBLIC ZLIB::ZLIB)
