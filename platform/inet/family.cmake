# The internet stand-in performs its requests with libcurl, opened at the first request: only its
# headers are needed to build.
pkg_check_modules(CURL REQUIRED libcurl)
target_include_directories(fennimoor_platform PRIVATE ${CURL_INCLUDE_DIRS})
target_link_libraries(fennimoor_platform PUBLIC ${CMAKE_DL_LIBS})
