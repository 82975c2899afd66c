# Resources embedded in the platform test program: the stand-in pictures of data/resources and two
# small "FILE" resources written here.
set(resource_fixtures ${CMAKE_CURRENT_BINARY_DIR}/resource-fixtures)
file(WRITE ${resource_fixtures}/greeting.txt "Hello from the program's own resources")
file(WRITE ${resource_fixtures}/empty.txt "")
fennimoor_embed_resources(platform_test_resources
  ICON 102 ${CMAKE_SOURCE_DIR}/data/resources/icon102.png
  CURSOR 104 ${CMAKE_SOURCE_DIR}/data/resources/cursor104.png
  CURSOR 106 ${CMAKE_SOURCE_DIR}/data/resources/cursor106.png
  HOTSPOTS ${CMAKE_SOURCE_DIR}/data/resources/hotspots.txt
  FILE greeting ${resource_fixtures}/greeting.txt
  FILE empty ${resource_fixtures}/empty.txt)
target_link_libraries(${name} PRIVATE platform_test_resources)
